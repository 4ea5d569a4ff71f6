/*
 * Records drawing calls as a tree of marks instead of painting them, then replays the tree for a
 * device. A mark lives in an arena and holds its clip and pointers to the stroke and fill records
 * current when it was drawn; once a mark uses a record, the next change of state starts a new one.
 * Layers become group marks, and the open groups form a stack whose bottom is the root made at
 * construction. Execute walks the root: marks the device can render go straight to it, and runs of
 * others are replayed into a raster. The context must outlive the replay, because its destructor
 * drops the images, patterns and memory the marks refer to.
 */
#include "QVPrintMetaContext.h"

#include "QVGraphicsContext.h"
#include "QVScreen.h"

#include <QVGraphics.h>
#include <QVString.h>
#include <QVValue.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kBlockUnit = 4096;

// Rounds up to a multiple of unit, which must not be zero: 5 with unit 4 gives 8 / 4 * 4 = 8, and
// 8 stays 8.
size_t RoundUp(size_t size, size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

bool IsEmpty(const QVRectangle& rect)
{
    return rect.width == 0 || rect.height == 0;
}

// Used to skip a colour change that changes nothing, so that marks in one colour go on sharing one
// record.
bool SameColor(const QVColor& a, const QVColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

// ---- the arena -----------------------------------------------------------------

QVPrintMarkArena::~QVPrintMarkArena()
{
    // The link to the older block lies inside the block being freed, so it is read first. No
    // destructors run for what the blocks hold; references kept in records have to be dropped
    // before this.
    while (m_newest != nullptr) {
        Block* previous = m_newest->previous;
        std::free(m_newest);
        m_newest = previous;
    }
}

namespace {
// Shared by all arenas, while the blocks are counted for each arena on its own; 0 means no limit.
uint32_t s_blockLimit = 0;
}

void QVPrintMarkArena::SetBlockLimit(uint32_t blocks)
{
    s_blockLimit = blocks;
}

// Returns zeroed memory aligned for any standard type, or null with m_exhausted set. A size of 0
// is served as 4 bytes, so null means failure and not an empty request. The memory is given back
// only when the arena goes.
void* QVPrintMarkArena::Allocate(size_t size)
{
    size = RoundUp(std::max<size_t>(size, 1), 4);
    // Only the newest block is tried; what was left in older ones stays unused.
    if (m_newest == nullptr || m_newest->free_count < size) {
        const size_t header = RoundUp(sizeof(Block), alignof(std::max_align_t));
        // A request larger than the unit gets a block of several units: 5000 bytes with a 32-byte
        // header make 5032, rounded to 8192, of which 8160 are free.
        const size_t total = RoundUp(size + header, kBlockUnit);
        // At the limit the block is treated as if malloc had failed: with a limit of 2, the third
        // block is refused.
        auto* block = s_blockLimit != 0 && m_blocks >= s_blockLimit
            ? nullptr
            : static_cast<Block*>(std::malloc(total));
        if (block == nullptr) {
            m_exhausted = true;
            return nullptr;
        }
        m_blocks++;
        block->previous = m_newest;
        // The header size is rounded up to the strictest alignment, so the first allocation in a
        // block needs no padding.
        block->next_free = reinterpret_cast<uint8_t*>(block) + header;
        block->free_count = total - header;
        m_newest = block;
    }
    // Records hold pointers and doubles: keep every allocation aligned for
    // them, not only to 4 bytes.
    uint8_t* start = m_newest->next_free;
    const size_t misalign = reinterpret_cast<uintptr_t>(start) % alignof(std::max_align_t);
    // With an alignment of 16, an allocation of 20 bytes leaves the next start at offset 20:
    // misalign is 4, pad is 12, and the record begins at 32.
    const size_t pad = misalign == 0 ? 0 : alignof(std::max_align_t) - misalign;
    // The first test did not count the padding. When size fits but size plus pad does not, the
    // block is marked full and the call repeated; that call takes a new block, where pad is 0, so
    // it goes no deeper than once.
    if (m_newest->free_count < size + pad) {
        m_newest->free_count = 0;
        return Allocate(size);
    }
    start += pad;
    m_newest->next_free = start + size;
    m_newest->free_count -= size + pad;
    // The callers rely on the zeros: a new mark has no stroke, fill, background or effects and all
    // its counts are 0 until they are set.
    std::memset(start, 0, size);
    return start;
}

// The result is non-null for an empty copy too, so callers can take null as out of memory.
void* QVPrintMarkArena::Copy(const void* bytes, size_t size)
{
    void* copy = Allocate(size);
    // With size 0 the source may be null, and memcpy must not be given a null pointer even then.
    if (copy != nullptr && size != 0) std::memcpy(copy, bytes, size);
    return copy;
}

// ---- life --------------------------------------------------------------------

QVPrintMetaContext::QVPrintMetaContext(const QVRectangle& clip)
    : m_clip(clip)
{
    // No group is open yet, so this one is linked to no parent and becomes the root.
    BeginLayer(kQVGLayerForced);
    // If the layer could not be made, m_root keeps no group: Link then drops the marks and Execute
    // has nothing to walk.
    if (m_groups != nullptr) m_root = m_groups->group;
}

QVPrintMetaContext::~QVPrintMetaContext()
{
    const QVContextServices services = QVContextServicesGet();
    // The arena frees memory without running destructors, so references are dropped by hand. Going
    // back through previous reaches the records that are no longer current but still hold a
    // pattern.
    for (QVPrintFillRecord* list : { m_fill, m_background })
        for (QVPrintFillRecord* record = list; record != nullptr; record = record->previous)
            if (record->pattern != nullptr && services.release_pattern != nullptr)
                services.release_pattern(record->pattern);
    // Each image mark took its own reference in DrawImage; the list finds them without a walk
    // through the groups.
    for (QVPrintImageMark* image = m_images; image != nullptr; image = image->next_image)
        QVGImageRelease(image->descriptor.image);
    // The nodes come from new, not from the arena. The root's node is still here, since EndLayer
    // does not remove it, as are those of layers left open.
    while (m_groups != nullptr) {
        GroupNode* next = m_groups->next;
        delete m_groups;
        m_groups = next;
    }
    std::free(m_clips);
}

// ---- state records -----------------------------------------------------------

bool QVPrintMetaContext::EnsureStroke()
{
    // A stroked mark needs a fill record as well: the replay takes the stroke's colour from it.
    if (m_stroke == nullptr && StrokeForChange() == nullptr) return false;
    return EnsureFill();
}

bool QVPrintMetaContext::EnsureFill()
{
    if (m_fill == nullptr) FillForChange(m_fill, m_fillInUse, true);
    return m_fill != nullptr;
}

// Gives a record that may be written to: the current one while no mark points to it, else a new
// one with defaults. A width of 3 used by a mark is therefore back to 0 in the record that a
// following SetDashes creates, until SetLineAttributes is called again.
QVPrintStrokeRecord* QVPrintMetaContext::StrokeForChange()
{
    if (m_stroke != nullptr && !m_strokeInUse) return m_stroke;
    auto* record = static_cast<QVPrintStrokeRecord*>(m_arena.Allocate(sizeof(QVPrintStrokeRecord)));
    if (record == nullptr) return nullptr;
    // Only the defaults that differ from the arena's zeros, or should be explicit, are set; width,
    // style and dashes start at 0.
    record->cap = kQVLineCapButt;
    record->join = kQVLineJoinBevel;
    record->miter_limit = 10.0;
    m_stroke = record;
    m_strokeInUse = false;
    return record;
}

// A fresh record takes the defaults, not the current record's values: marks
// keep the state that was current when they were drawn.
QVPrintFillRecord* QVPrintMetaContext::FillForChange(
    QVPrintFillRecord*& x_current, bool& x_in_use, bool black)
{
    // The fill and the background each have a current record and an in-use flag of their own; both
    // are changed through here.
    if (x_current != nullptr && !x_in_use) return x_current;
    auto* record = static_cast<QVPrintFillRecord*>(m_arena.Allocate(sizeof(QVPrintFillRecord)));
    if (record == nullptr) return nullptr;
    record->color = black ? GetBlackColor() : GetWhiteColor();
    // The chain is what lets the destructor find the patterns of replaced records.
    record->previous = x_current;
    x_current = record;
    x_in_use = false;
    return record;
}

void QVPrintMetaContext::SetForeground(const QVColor& color)
{
    // The comparison comes first because asking for a record to change may already replace the
    // current one.
    if (m_fill != nullptr && SameColor(m_fill->color, color)) return;
    if (QVPrintFillRecord* record = FillForChange(m_fill, m_fillInUse, true)) record->color = color;
}

void QVPrintMetaContext::SetBackground(const QVColor& color)
{
    if (m_background != nullptr && SameColor(m_background->color, color)) return;
    if (QVPrintFillRecord* record = FillForChange(m_background, m_backgroundInUse, false))
        record->color = color;
}

void QVPrintMetaContext::SetDashes(uint16_t phase, const uint8_t* lengths, uint16_t count)
{
    // The lengths are compared by content, since the record holds a copy and the caller's array
    // may be another one with the same bytes.
    if (m_stroke != nullptr && m_stroke->dash_offset == phase && m_stroke->dash_count == count
        && (count == 0 || std::memcmp(m_stroke->dashes, lengths, count) == 0))
        return;
    QVPrintStrokeRecord* record = StrokeForChange();
    if (record == nullptr) return;
    record->dash_offset = phase;
    // The count stays 0 unless the copy succeeds, so the replay does not read a missing list.
    record->dash_count = 0;
    record->dashes = nullptr;
    if (count != 0) {
        record->dashes = static_cast<uint8_t*>(m_arena.Copy(lengths, count));
        if (record->dashes != nullptr) record->dash_count = count;
    }
}

void QVPrintMetaContext::SetFillStyle(uint16_t style, QVPattern* pattern, int16_t x, int16_t y)
{
    // Tiling without a pattern means solid. The origin is cleared too, so that such calls compare
    // equal below whatever origin they came with.
    if (style == kQVFillStyleTiled && pattern == nullptr) {
        style = kQVFillStyleSolid;
        x = y = 0;
    }
    if (m_fill != nullptr && m_fill->style == style && m_fill->pattern == pattern
        && m_fill->origin_x == x && m_fill->origin_y == y)
        return;
    QVPrintFillRecord* record = FillForChange(m_fill, m_fillInUse, true);
    if (record == nullptr) return;
    const QVContextServices services = QVContextServicesGet();
    // Only a record no mark uses yet can have an old pattern here, because a new one starts with
    // null. Giving up the old reference therefore takes nothing from a recorded mark.
    if (record->pattern != pattern) {
        if (record->pattern != nullptr && services.release_pattern != nullptr)
            services.release_pattern(record->pattern);
        record->pattern = pattern != nullptr && services.retain_pattern != nullptr
            ? services.retain_pattern(pattern)
            : nullptr;
    }
    record->style = style;
    record->origin_x = x;
    record->origin_y = y;
}

void QVPrintMetaContext::GetFillStyle(
    uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y)
{
    // Before the first change there is no record, and the zeros stand for what a new one would
    // hold.
    r_style = m_fill != nullptr ? m_fill->style : 0;
    r_pattern = m_fill != nullptr ? m_fill->pattern : nullptr;
    r_x = m_fill != nullptr ? m_fill->origin_x : 0;
    r_y = m_fill != nullptr ? m_fill->origin_y : 0;
}

void QVPrintMetaContext::SetLineAttributes(
    uint16_t width, uint16_t style, uint16_t cap, uint16_t join)
{
    if (m_stroke != nullptr && m_stroke->width == width && m_stroke->style == style
        && m_stroke->cap == cap && m_stroke->join == join)
        return;
    if (QVPrintStrokeRecord* record = StrokeForChange()) {
        record->width = width;
        record->style = style;
        record->cap = cap;
        record->join = join;
    }
}

void QVPrintMetaContext::GetLineAttributes(
    uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join)
{
    // Without a record the answers match the defaults that StrokeForChange puts in a new one.
    r_width = m_stroke != nullptr ? m_stroke->width : 0;
    r_style = m_stroke != nullptr ? m_stroke->style : 0;
    r_cap = m_stroke != nullptr ? m_stroke->cap : uint16_t(kQVLineCapButt);
    r_join = m_stroke != nullptr ? m_stroke->join : uint16_t(kQVLineJoinBevel);
}

void QVPrintMetaContext::SetMiterLimit(double limit)
{
    if (m_stroke != nullptr && m_stroke->miter_limit == limit) return;
    if (QVPrintStrokeRecord* record = StrokeForChange()) record->miter_limit = limit;
}

double QVPrintMetaContext::GetMiterLimit()
{
    return m_stroke != nullptr ? m_stroke->miter_limit : 0.0;
}

// Only the pointer is kept, and it is compared by address: the gradient must stay alive and
// unchanged until the replay is done.
void QVPrintMetaContext::SetGradientFill(const QVGradientFill* gradient)
{
    if (m_fill != nullptr && m_fill->gradient == gradient) return;
    if (QVPrintFillRecord* record = FillForChange(m_fill, m_fillInUse, true))
        record->gradient = gradient;
}

// ---- marks -------------------------------------------------------------------

template<typename Mark>
Mark* QVPrintMetaContext::NewMark(QVPrintMarkKind kind, bool stroked, bool filled)
{
    // Stroked marks get both records and filled ones just the fill. Groups, images and links pass
    // false twice and need neither.
    if (stroked ? !EnsureStroke() : filled && !EnsureFill()) return nullptr;
    auto* mark = static_cast<Mark*>(m_arena.Allocate(sizeof(Mark)));
    if (mark == nullptr) return nullptr;
    mark->kind = kind;
    // The clip is copied by value, so later clip changes do not reach this mark.
    mark->clip = m_clip;
    if (stroked) {
        mark->stroke = m_stroke;
        // From here on a setter that changes something starts a new record instead of altering
        // this one under the mark.
        m_strokeInUse = true;
    }
    if (stroked || filled) {
        mark->fill = m_fill;
        m_fillInUse = true;
    }
    // The mark is not in any group yet. Callers fill it in and then call Link; if they give up
    // first, it stays in the arena and is not replayed.
    return mark;
}

// Adds the mark at the end of the innermost open group, so that following newer from first gives
// the order of drawing.
void QVPrintMetaContext::Link(QVPrintMark* mark)
{
    if (m_groups == nullptr) return;
    QVPrintGroupMark* group = m_groups->group;
    mark->older = group->last;
    mark->newer = nullptr;
    if (group->last != nullptr)
        group->last->newer = mark;
    else
        group->first = mark;
    group->last = mark;
}

// Called after NewMark, when a stroked mark is sure to have a stroke record. The replay asks only
// whether the result is zero, so an inside inset with a line width of 0 is replayed as on the
// edge.
uint16_t QVPrintMetaContext::InsetWidth(QVShapeInset inset) const
{
    return inset == QVShapeInset::kInside && m_stroke != nullptr ? m_stroke->width : 0;
}

void QVPrintMetaContext::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    auto* mark = NewMark<QVPrintLineMark>(kQVPrintMarkLine, true, false);
    if (mark == nullptr) return;
    mark->x1 = x1;
    mark->y1 = y1;
    mark->x2 = x2;
    mark->y2 = y2;
    Link(mark);
}

void QVPrintMetaContext::AddPolygon(
    const QVPoint* points, uint16_t count, bool stroked, bool closed)
{
    auto* mark = NewMark<QVPrintPolygonMark>(kQVPrintMarkPolygon, stroked, !stroked);
    if (mark == nullptr) return;
    // The points are copied because the caller's array need not last until the replay.
    mark->points = static_cast<QVPoint*>(m_arena.Copy(points, sizeof(QVPoint) * count));
    if (mark->points == nullptr && count != 0) return;
    mark->count = count;
    mark->closed = closed ? 1 : 0;
    Link(mark);
}

void QVPrintMetaContext::DrawLines(const QVPoint* points, uint16_t count, QVLineClosure closure)
{
    AddPolygon(points, count, true, closure == QVLineClosure::kClosed);
}

void QVPrintMetaContext::DrawSegments(const QVPathSegment* segments, uint16_t count)
{
    // Each segment becomes a line mark of its own, but all of them share the same stroke and fill
    // records.
    for (uint16_t index = 0; index < count; index++)
        DrawLine(segments[index].x1, segments[index].y1, segments[index].x2, segments[index].y2);
}

void QVPrintMetaContext::FillPolygon(const QVPoint* points, uint16_t count)
{
    AddPolygon(points, count, false, true);
}

void QVPrintMetaContext::DrawText(float x, int16_t y, QVStringRef string, QVFont* font,
    QVTextBackdrop backdrop, QVTextBreaking breaking, QVTextDirection direction)
{
    DrawTextWithFont(x, y, string, 0, string != nullptr ? QVStringGetLength(string) : 0, font,
        backdrop, breaking, direction);
}

// The breaking and direction only shape how a graphics context draws the
// run; the replay draws it whole, left to right.
void QVPrintMetaContext::DrawTextWithFont(float x, int16_t y, QVStringRef string, uint32_t start,
    uint32_t length, QVFont* font, QVTextBackdrop backdrop, QVTextBreaking,
    QVTextDirection direction)
{
    if (string == nullptr || length == 0 || QVStringGetLength(string) == 0) return;
    const uint32_t total = QVStringGetLength(string);
    if (start >= total) return;
    // The range is cut to the end of the string and to what the mark's 16-bit length can hold.
    // With 10 characters, start 7 and length 20, the result is 3. The subtraction cannot wrap,
    // since start is below total.
    length = std::min<uint32_t>({ length, total - start, UINT16_MAX });
    auto* mark = NewMark<QVPrintTextMark>(kQVPrintMarkText, false, true);
    if (mark == nullptr) return;
    mark->characters = static_cast<QVChar*>(m_arena.Allocate(sizeof(QVChar) * length));
    if (mark->characters == nullptr) return;
    // The characters are copied out, so the string may change or go away after the call.
    QVStringGetChars(string, start, length, mark->characters);
    mark->length = uint16_t(length);
    // The font is stored as a bare pointer with no reference taken here, so it must still be valid
    // at the replay.
    mark->font = font;
    mark->right_to_left = direction == QVTextDirection::kRightToLeft ? 1 : 0;
    // The fraction is cut off: 10.7 is recorded as 10.
    mark->x = int16_t(x);
    mark->y = y;
    // A filled backdrop needs a background colour set earlier; without one the text is recorded as
    // having no backdrop. Marking the record as used keeps a later SetBackground from recolouring
    // this text.
    if (backdrop == QVTextBackdrop::kFilled && m_background != nullptr) {
        mark->background = m_background;
        m_backgroundInUse = true;
    }
    Link(mark);
}

void QVPrintMetaContext::AddRectangle(const QVRectangle& rect, QVShapeInset inset, bool stroked)
{
    auto* mark = NewMark<QVPrintRectangleMark>(kQVPrintMarkRectangle, stroked, !stroked);
    if (mark == nullptr) return;
    mark->rect = rect;
    // For a filled rectangle the width comes from the current stroke record, if there is one, as
    // the mark itself has none.
    mark->inset_width = InsetWidth(inset);
    Link(mark);
}

void QVPrintMetaContext::DrawRect(const QVRectangle& rect, QVShapeInset inset)
{
    AddRectangle(rect, inset, true);
}

void QVPrintMetaContext::FillRect(const QVRectangle& rect, QVShapeInset inset)
{
    AddRectangle(rect, inset, false);
}

void QVPrintMetaContext::FillRects(const QVRectangle* rects, uint16_t count)
{
    for (uint16_t index = 0; index < count; index++)
        AddRectangle(rects[index], QVShapeInset::kOnEdge, false);
}

void QVPrintMetaContext::AddRoundRectangle(
    const QVRectangle& rect, uint16_t diameter, QVShapeInset inset, bool stroked)
{
    auto* mark = NewMark<QVPrintRoundRectangleMark>(kQVPrintMarkRoundRectangle, stroked, !stroked);
    if (mark == nullptr) return;
    mark->rect = rect;
    mark->corner_size = diameter;
    mark->inset_width = InsetWidth(inset);
    Link(mark);
}

void QVPrintMetaContext::DrawRoundRect(
    const QVRectangle& rect, uint16_t diameter, QVShapeInset inset)
{
    AddRoundRectangle(rect, diameter, inset, true);
}

void QVPrintMetaContext::FillRoundRect(
    const QVRectangle& rect, uint16_t diameter, QVShapeInset inset)
{
    AddRoundRectangle(rect, diameter, inset, false);
}

// The closed flag matters for stroked arcs, where it chooses between DrawSegmentArc and DrawArc at
// the replay; a filled arc goes to FillArc whatever its flags.
void QVPrintMetaContext::AddArc(const QVRectangle& rect, uint16_t start, uint16_t angle,
    QVShapeInset inset, bool stroked, uint8_t flags)
{
    auto* mark = NewMark<QVPrintArcMark>(kQVPrintMarkArc, stroked, !stroked);
    if (mark == nullptr) return;
    mark->rect = rect;
    mark->start = start;
    mark->angle = angle;
    mark->flags = flags;
    mark->inset_width = InsetWidth(inset);
    Link(mark);
}

void QVPrintMetaContext::DrawArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    AddArc(rect, start, angle, inset, true, 0);
}

void QVPrintMetaContext::DrawSegmentArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    AddArc(rect, start, angle, inset, true, kQVPrintArcClosed);
}

void QVPrintMetaContext::FillArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
{
    AddArc(rect, start, angle, inset, false, kQVPrintArcClosed);
}

void QVPrintMetaContext::AddPath(const QVPath* path, bool stroked, bool even_odd)
{
    if (path == nullptr) return;
    auto* mark = NewMark<QVPrintPathMark>(kQVPrintMarkPath, stroked, !stroked);
    if (mark == nullptr) return;
    uint32_t commands = 0, points = 0;
    path->GetCounts(commands, points);
    mark->commands = static_cast<uint8_t*>(m_arena.Copy(path->commands, commands));
    mark->points
        = static_cast<QVPathPoint*>(m_arena.Copy(path->points, sizeof(QVPathPoint) * points));
    // Copy returns null only when memory runs out, so an empty path is still recorded; the mark is
    // dropped rather than linked with missing data.
    if (mark->commands == nullptr || (mark->points == nullptr && points != 0)) return;
    mark->command_count = commands;
    mark->point_count = points;
    mark->even_odd = even_odd ? 1 : 0;
    Link(mark);
}

void QVPrintMetaContext::DrawPath(const QVPath* path)
{
    AddPath(path, true, false);
}

void QVPrintMetaContext::FillPath(const QVPath* path, QVGFillRule rule)
{
    AddPath(path, false, rule == kQVGFillRuleEvenOdd);
}

void QVPrintMetaContext::DrawImage(const QVImageDescriptor& image, int16_t sx, int16_t sy,
    uint16_t width, uint16_t height, int16_t dx, int16_t dy)
{
    if (image.image == nullptr) return;
    const QVRectangle saved = m_clip;
    QVRectangle destination {};
    destination.x = dx;
    destination.y = dy;
    destination.width = width;
    destination.height = height;
    // The clip is narrowed for the layer and the mark alike and put back at the end: a 50 by 50
    // image at 80, 10 under a clip of 100 by 100 from the origin gives 80, 10 with 20 by 50.
    m_clip = QVUtilRectangleIntersect(destination, m_clip);
    // An image mark has no ink or opacity of its own. Whenever the image is not a plain opaque
    // copy, a group around it carries both.
    const bool layer = !QVGImageIsOpaque(image.image) || m_ink != kQVInkSrcCopy || m_opacity != 255;
    if (layer) BeginLayer(kQVGLayerForced);
    if (auto* mark = NewMark<QVPrintImageMark>(kQVPrintMarkImage, false, false)) {
        mark->descriptor = image;
        // The mark takes its own reference, so the caller may release the image after the call;
        // the destructor gives it back through the m_images list.
        mark->descriptor.image = QVGImageRetain(image.image);
        mark->sx = sx;
        mark->sy = sy;
        mark->width = width;
        mark->height = height;
        mark->dx = dx;
        mark->dy = dy;
        mark->next_image = m_images;
        m_images = mark;
        Link(mark);
    }
    // Balanced even if BeginLayer ran out of memory, because it then counted the layer as
    // suppressed.
    if (layer) EndLayer();
    m_clip = saved;
}

void QVPrintMetaContext::DrawLink(QVStringRef link, const QVRectangle& rect)
{
    if (link == nullptr) return;
    auto* mark = NewMark<QVPrintLinkMark>(kQVPrintMarkLink, false, false);
    if (mark == nullptr) return;
    const uint32_t length = QVStringGetLength(link);
    // The extra byte is the terminator, already 0 from the arena.
    mark->target = static_cast<char*>(m_arena.Allocate(length + 1));
    if (mark->target == nullptr) return;
    for (uint32_t index = 0; index < length; index++) {
        const QVChar unit = QVStringGetCharAtIndex(link, index);
        // The target is plain ASCII: a unit of 0x80 or above becomes a question mark, so the
        // length stays the same.
        mark->target[index] = unit < 0x80 ? char(unit) : '?';
    }
    mark->rect = rect;
    Link(mark);
}

// The theme's drawing information has no size the recording could copy, and
// the caller's copy does not outlive the call: themed parts are not recorded.
void QVPrintMetaContext::DrawTheme(uint32_t, const QVWidgetInfo*) { }

// ---- layers and clips ---------------------------------------------------------

void QVPrintMetaContext::BeginLayer(QVGLayerForce force)
{
    // A layer with full opacity and ordinary ink, in a group without effects, would look the same
    // as no layer at all.
    const bool plain = m_opacity == 255 && (m_ink == kQVInkSrcCopy || m_ink == kQVInkBlendSrcOver)
        && (m_groups == nullptr || m_groups->group->effects == nullptr);
    if (force != kQVGLayerForced && plain && m_groups != nullptr) {
        // No group is made, but the enclosing one counts the call so that the matching EndLayer
        // does not close it by mistake.
        m_groups->suppressed++;
        return;
    }
    auto* group = NewMark<QVPrintGroupMark>(kQVPrintMarkGroup, false, false);
    auto* node = group != nullptr ? new (std::nothrow) GroupNode {} : nullptr;
    if (node == nullptr) {
        // The failure is noted and the layer counted like a suppressed one, so Begin and End calls
        // stay paired and the marks go into the enclosing group.
        m_failed = true;
        if (m_groups != nullptr) m_groups->suppressed++;
        return;
    }
    group->opacity = m_opacity;
    group->ink = m_ink;
    // Linked before the node is pushed: afterwards m_groups would be this group, and it would be
    // linked into itself.
    Link(group);
    node->group = group;
    node->next = m_groups;
    m_groups = node;
}

// False means that nothing would be visible and no layer was opened, so the caller must not call
// EndLayer. After true it must.
bool QVPrintMetaContext::BeginLayerWithEffects(
    const QVBitmapEffects* effects, const QVRectangle& rect)
{
    const QVRectangle clip = QVBitmapEffectsComputeClip(effects, rect, m_clip);
    if (IsEmpty(clip)) return false;
    GroupNode* before = m_groups;
    BeginLayer(kQVGLayerForced);
    // An unchanged top means the group could not be made; writing the effects then would put them
    // on the enclosing group.
    if (m_groups != before) {
        // The effects are kept by pointer and must last until the replay.
        m_groups->group->effects = effects;
        m_groups->group->region = rect;
        // The group mark already holds the clip from before; only what is drawn inside gets the
        // narrower one. EndLayer does not undo this, so a caller who needs the old clip saves it
        // beforehand.
        m_clip = clip;
    }
    return true;
}

void QVPrintMetaContext::EndLayer()
{
    if (m_groups == nullptr) return;
    // Suppressed layers were opened after the group they are counted on, so they end before it.
    if (m_groups->suppressed > 0) {
        m_groups->suppressed--;
        return;
    }
    // The root stays open for the replay.
    if (m_groups->next == nullptr) return;
    GroupNode* node = m_groups;
    m_groups = node->next;
    // Only the stack node goes; the group mark and its children stay in the arena for the replay.
    delete node;
}

QVContextType QVPrintMetaContext::GetType()
{
    return kQVContextTypePrinter;
}

bool QVPrintMetaContext::SetOpaqueHint(bool)
{
    return false;
}

// Saves the clip alone, not the ink, opacity, stroke or fill. The array grows by one entry when
// the depth exceeds all earlier ones and is reused otherwise.
void QVPrintMetaContext::Save()
{
    if (m_clipCount == m_clipCapacity) {
        auto* grown = static_cast<QVRectangle*>(
            std::realloc(m_clips, sizeof(QVRectangle) * (m_clipCapacity + 1)));
        // After a failed realloc the old array is still valid, so m_clips is left as it was and
        // nothing is pushed.
        if (grown == nullptr) {
            m_failed = true;
            return;
        }
        m_clips = grown;
        m_clipCapacity++;
    }
    m_clips[m_clipCount++] = m_clip;
}

void QVPrintMetaContext::Restore()
{
    // A Restore without a matching Save leaves the clip alone.
    if (m_clipCount > 0) m_clip = m_clips[--m_clipCount];
}

void QVPrintMetaContext::ClipToRect(const QVRectangle& rect)
{
    m_clip = QVUtilRectangleIntersect(m_clip, rect);
}

void QVPrintMetaContext::SetDeviceAlignedClip(const QVRectangle& rect)
{
    // Replaces the clip, so it can also widen it, unlike ClipToRect.
    m_clip = rect;
}

QVRectangle QVPrintMetaContext::GetClipBounds()
{
    return m_clip;
}

void QVPrintMetaContext::ClearClip()
{
    // Goes back to the clip that was in force when the innermost open group began, not to an
    // unlimited one.
    if (m_groups != nullptr) m_clip = m_groups->group->clip;
}

void QVPrintMetaContext::SetOrigin(int16_t, int16_t) { }
void QVPrintMetaContext::ClearOrigin() { }
// Nothing is recorded here; the replay chooses the quality for each mark by whether its fill has a
// gradient.
void QVPrintMetaContext::SetQuality(QVDrawQuality) { }

// Ink and opacity are not stored with ordinary marks. They enter the recording through BeginLayer,
// which copies them into the group, also when DrawImage calls it.
void QVPrintMetaContext::SetInk(uint8_t ink)
{
    m_ink = ink;
}

uint8_t QVPrintMetaContext::GetInk()
{
    return m_ink;
}

void QVPrintMetaContext::SetOpacity(uint8_t opacity)
{
    m_opacity = opacity;
}

uint8_t QVPrintMetaContext::GetOpacity()
{
    return m_opacity;
}

// A transparent raster of the clip's size, in card coordinates; what is drawn
// on it becomes an image mark when it is given back.
bool QVPrintMetaContext::LockGContext(QVGContext*& r_context)
{
    r_context = nullptr;
    if (IsEmpty(m_clip)) return false;
    // Paired with the Restore in UnlockGContext, so the image is placed by the clip of this moment
    // even if the clip changes in between.
    Save();
    if (!QVGContextCreate(m_clip.width, m_clip.height, kQVGHasAlpha, r_context)) {
        Restore();
        return false;
    }
    // Moves the clip's corner to the raster's origin: with a clip at 40, 30 the card point 45, 32
    // falls on pixel 5, 2.
    QVGContextTranslate(r_context, -float(m_clip.x), -float(m_clip.y));
    return true;
}

void QVPrintMetaContext::UnlockGContext(QVGContext* context)
{
    if (context == nullptr) return;
    // Must come before DrawImage below, which takes the size and position of the raster from the
    // restored clip.
    Restore();
    QVGImage* image = nullptr;
    const bool copied = QVGContextCopyImage(context, image);
    QVGContextRelease(context);
    if (!copied) return;
    QVImageDescriptor descriptor {};
    descriptor.image = image;
    descriptor.scale_x = 1.0f;
    descriptor.scale_y = 1.0f;
    DrawImage(descriptor, 0, 0, m_clip.width, m_clip.height, m_clip.x, m_clip.y);
    // DrawImage holds its own reference by now, so the one from the copy is dropped.
    QVGImageRelease(image);
}

QVGAffineTransform QVPrintMetaContext::GetDeviceTransform()
{
    return QVGAffineTransform { 1, 0, 0, 1, 0, 0 };
}

uint32_t QVPrintMetaContext::GetDepth()
{
    return 32;
}

QVColor QVPrintMetaContext::GetBlackColor()
{
    return QVContextScreenBlack();
}

QVColor QVPrintMetaContext::GetWhiteColor()
{
    return QVContextScreenWhite();
}

QVColor QVPrintMetaContext::GetGrayColor()
{
    return QVContextScreenGray();
}

// Paper is white where the screen is not a full-colour one.
QVColor QVPrintMetaContext::GetBackgroundColor()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr && screen->GetDepth() == 32 ? screen->background
                                                         : QVContextScreenWhite();
}

// ---- replay ------------------------------------------------------------------

void QVPrintMetaContext::Execute()
{
    // The root is not rendered as a mark; only its children are.
    if (m_root != nullptr) ExecuteGroup(m_root);
}

// What a mark can touch: its clip, or a group's region grown by its effects.
QVRectangle QVPrintMetaContext::BoundsOf(const QVPrintMark* mark)
{
    if (mark->kind == kQVPrintMarkGroup) {
        const auto* group = static_cast<const QVPrintGroupMark*>(mark);
        // The effects can reach beyond the region they apply to, so the region alone would make
        // the raster too small.
        if (group->effects != nullptr)
            return QVBitmapEffectsExpandRect(group->effects, group->region);
    }
    return mark->clip;
}

// Marks the device cannot render are rasterized with everything recorded
// beneath them, so the raster replaces the page there whole. A run of such
// marks in a row shares one raster over all their bounds: the page looks the
// same as with one raster each, and lines of text or layers drawn one after
// another do not each put a picture of the whole area on the page. Inside a
// group the device renders itself, what lies beneath is the group's own
// marks: the device composites the group over the page, which must not be
// in the raster a second time.
void QVPrintMetaContext::ExecuteGroup(const QVPrintGroupMark* group)
{
    const QVPrintMark* backdrop = group == m_root ? m_root->first : group->first;
    const QVPrintMark* mark = group->first;
    while (mark != nullptr) {
        if (CanRenderMark(mark)) {
            RenderMark(mark);
            mark = mark->newer;
            continue;
        }
        QVRectangle bounds {};
        const QVPrintMark* last = nullptr;
        // Collects the run up to the next mark the device can render. Marks that touch nothing are
        // passed over, so last is the final one with something to show.
        for (; mark != nullptr && !CanRenderMark(mark); mark = mark->newer) {
            const QVRectangle touched = BoundsOf(mark);
            if (IsEmpty(touched)) continue;
            // The first rectangle is taken as it is, because the zero one is only a placeholder.
            // Marks at 0, 0 and 20, 0, each 10 by 10, give 0, 0 with 30 by 10.
            bounds = last == nullptr ? touched : QVUtilRectangleUnion(bounds, touched);
            last = mark;
        }
        // The whole run was empty; mark has already moved past it, so the loop goes on.
        if (last == nullptr) continue;
        QVContext* raster = nullptr;
        if (BeginRaster(bounds, raster) && raster != nullptr) {
            // The raster starts from plain copying at full opacity, whatever state it came with.
            raster->SetInk(kQVInkSrcCopy);
            raster->SetOpacity(255);
            // Starts at the group's first mark, not at the run's. With A renderable, B and C not,
            // and D renderable, A is rendered, then A, B and C are replayed into one raster over
            // the bounds of B and C, then D is rendered on top.
            for (const QVPrintMark* child = backdrop; child != nullptr; child = child->newer)
                if (QVPrintMetaContextReplayMark(raster, child, last, bounds)) break;
        }
        // Called even when BeginRaster returned false or gave no context, so a device's EndRaster
        // has to cope with that.
        EndRaster();
    }
}

namespace {

// The caller owns the new path and must release it; null means it could not be made.
QVPath* PathOf(const QVPrintPathMark* mark)
{
    return QVPathCreate(mark->commands, mark->command_count, mark->points, mark->point_count);
}

} // namespace

// Draws one mark, with its children if it is a group, limited to bounds. Returns true once stop
// has been reached, here or deeper down, which tells the caller to draw nothing after it.
bool QVPrintMetaContextReplayMark(
    QVContext* context, const QVPrintMark* mark, const QVPrintMark* stop, const QVRectangle& bounds)
{
    const QVRectangle clip = QVUtilRectangleIntersect(mark->clip, bounds);
    if (IsEmpty(clip)) return false;
    const bool reached = mark == stop;
    if (mark->kind == kQVPrintMarkGroup) {
        const auto* group = static_cast<const QVPrintGroupMark*>(mark);
        // Set before the layer begins, so that they apply to the group as a whole when it is
        // composited.
        context->SetOpacity(group->opacity);
        context->SetInk(group->ink);
        context->SetDeviceAlignedClip(clip);
        if (group->effects == nullptr)
            context->BeginLayer(kQVGLayerForced);
        else if (!context->BeginLayerWithEffects(group->effects, group->region))
            return reached;
        // The children are drawn at full strength inside the layer; otherwise the group's opacity
        // would count twice.
        context->SetOpacity(255);
        context->SetInk(kQVInkSrcCopy);
        bool inner = false;
        for (const QVPrintMark* child = group->first; child != nullptr && !inner;
             child = child->newer)
            inner = QVPrintMetaContextReplayMark(context, child, stop, clip);
        // The layer is closed even when the stop mark was found inside it, so that the part drawn
        // so far is composited.
        context->EndLayer();
        return reached || inner;
    }
    if (const QVPrintStrokeRecord* stroke = mark->stroke) {
        if (stroke->dash_count != 0)
            context->SetDashes(stroke->dash_offset, stroke->dashes, stroke->dash_count);
        context->SetLineAttributes(stroke->width, stroke->style, stroke->cap, stroke->join);
        context->SetMiterLimit(stroke->miter_limit);
    }
    if (const QVPrintFillRecord* fill = mark->fill) {
        context->SetForeground(fill->color);
        context->SetFillStyle(fill->style, fill->pattern, fill->origin_x, fill->origin_y);
        context->SetGradientFill(fill->gradient);
    }
    const bool gradient = mark->fill != nullptr && mark->fill->gradient != nullptr;
    context->SetQuality(gradient ? kQVDrawQualityAntialiased : kQVDrawQualityNormal);
    context->SetDeviceAlignedClip(clip);
    // NewMark gives a stroke record to stroked marks only, so its presence tells how the shape is
    // to be drawn.
    const bool stroked = mark->stroke != nullptr;
    const auto inset
        = [](uint16_t width) { return width != 0 ? QVShapeInset::kInside : QVShapeInset::kOnEdge; };
    switch (mark->kind) {
    case kQVPrintMarkLine: {
        const auto* line = static_cast<const QVPrintLineMark*>(mark);
        context->DrawLine(line->x1, line->y1, line->x2, line->y2);
        break;
    }
    case kQVPrintMarkPolygon: {
        const auto* polygon = static_cast<const QVPrintPolygonMark*>(mark);
        if (stroked)
            context->DrawLines(polygon->points, polygon->count,
                polygon->closed ? QVLineClosure::kClosed : QVLineClosure::kOpen);
        else
            context->FillPolygon(polygon->points, polygon->count);
        break;
    }
    case kQVPrintMarkText: {
        const auto* text = static_cast<const QVPrintTextMark*>(mark);
        if (text->background != nullptr) context->SetBackground(text->background->color);
        QVStringRef string = nullptr;
        // Text is stored as bare characters, so a string is built for the call and released
        // afterwards; if that fails, this text alone is left out.
        if (QVStringCreateWithChars(text->characters, text->length, &string)) {
            context->DrawText(text->x, text->y, string, text->font,
                text->background != nullptr ? QVTextBackdrop::kFilled : QVTextBackdrop::kNone,
                QVTextBreaking::kInPieces,
                text->right_to_left != 0 ? QVTextDirection::kRightToLeft
                                         : QVTextDirection::kLeftToRight);
            QVValueRelease(string);
        }
        break;
    }
    case kQVPrintMarkRectangle: {
        const auto* rectangle = static_cast<const QVPrintRectangleMark*>(mark);
        if (stroked)
            context->DrawRect(rectangle->rect, inset(rectangle->inset_width));
        else
            context->FillRect(rectangle->rect, QVShapeInset::kOnEdge);
        break;
    }
    case kQVPrintMarkRoundRectangle: {
        const auto* round = static_cast<const QVPrintRoundRectangleMark*>(mark);
        if (stroked)
            context->DrawRoundRect(round->rect, round->corner_size, inset(round->inset_width));
        else
            context->FillRoundRect(round->rect, round->corner_size, QVShapeInset::kOnEdge);
        break;
    }
    case kQVPrintMarkArc: {
        const auto* arc = static_cast<const QVPrintArcMark*>(mark);
        if (!stroked)
            context->FillArc(arc->rect, arc->start, arc->angle, inset(arc->inset_width));
        else if (arc->flags & kQVPrintArcClosed)
            context->DrawSegmentArc(arc->rect, arc->start, arc->angle, inset(arc->inset_width));
        else
            context->DrawArc(arc->rect, arc->start, arc->angle, inset(arc->inset_width));
        break;
    }
    case kQVPrintMarkImage: {
        const auto* image = static_cast<const QVPrintImageMark*>(mark);
        context->DrawImage(image->descriptor, image->sx, image->sy, image->width, image->height,
            image->dx, image->dy);
        break;
    }
    case kQVPrintMarkPath: {
        const auto* path_mark = static_cast<const QVPrintPathMark*>(mark);
        if (QVPath* path = PathOf(path_mark)) {
            if (stroked)
                context->DrawPath(path);
            else
                context->FillPath(
                    path, path_mark->even_odd ? kQVGFillRuleEvenOdd : kQVGFillRuleNonZero);
            QVPathRelease(path);
        }
        break;
    }
    default:
        // Links go to the device's own document, pictures and themes are
        // not recorded.
        break;
    }
    // Kinds that draw nothing here still report whether they were the stop mark, so the caller's
    // loop ends in the right place.
    return reached;
}

// Picks the largest of 4, 2 and 1 that keeps the raster within 67,108,864 pixels. 612 by 792 gives
// 4; 5000 by 3000 would need 240 million at 4 but 60 million at 2, so it gives 2. The result is 0
// for an empty area or one too large even at 1, and callers must check for it before dividing.
uint32_t QVPrintRasterScale(const QVRectangle& bounds)
{
    constexpr uint64_t kMaxPixels = uint64_t(64) << 20;
    // The product is made in 64 bits, since area times 16 can exceed 32.
    const uint64_t area = uint64_t(bounds.width) * bounds.height;
    for (uint32_t scale : { 4u, 2u, 1u })
        if (area != 0 && area * scale * scale <= kMaxPixels) return scale;
    return 0;
}

// A single unit in one of the ranges is enough for false, and an empty text is plain. The lower
// bounds belong to the ranges and the upper ones do not: 0x0590 is refused, while 0x058F and
// 0x1E00 pass. The last range has no upper bound.
bool QVPrintTextIsPlain(const QVChar* characters, uint16_t length)
{
    for (uint16_t index = 0; index < length; index++) {
        const QVChar code = characters[index];
        if ((code >= 0x0590 && code < 0x1E00) || (code >= 0xD800 && code < 0xE000)
            || (code >= 0xFB1D && code < 0xFE00) || code >= 0xFE70)
            return false;
    }
    return true;
}
