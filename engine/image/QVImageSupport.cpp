// What the image control's other parts rely on: the transform of a turned
// picture, the crop of a picture and of a resize that keeps the picture's
// size, the objects that show the image (icons, inline images) and how they
// are told of changes, the filter of a resize quality, the colour table
// test of old records, and the support records' helpers.

#include "QVImage.h"

#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVImageTransform.h"
#include "QVPNGImage.h"

#include "QVObjectHandle.h"

#include "QVByteStream.h"
#include "QVData.h"
#include "QVMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

// A quality other than the two named ones falls to the default and is drawn without a filter.
uint32_t QVImageFilterForQuality(uint32_t quality)
{
    switch (quality) {
    case kQVImageQualityGood:
        return kQVGImageFilterMedium;
    case kQVImageQualityBest:
        return kQVGImageFilterHigh;
    default:
        return kQVGImageFilterNone;
    }
}

// ---- the transform of a turned picture --------------------------------------

namespace {

// The rectangle keeps its centre as it takes the new side: a side of odd
// length going to an even one moves its start one more pixel on.
int16_t KeepCentre(int16_t start, uint16_t side, uint16_t target)
{
    // The shift rounds down, so an odd difference that grows the side takes the larger half: going
    // from 10 to 15 gives -5 >> 1 = -3, and a start of 20 becomes 17. Going from 5 to 10 also
    // gives -3, but the extra pixel makes it -2 and the start becomes 18.
    const int16_t half = int16_t(int16_t(side - target) >> 1);
    const int16_t odd_to_even = (side & 1) != 0 && (target & 1) == 0 ? 1 : 0;
    return int16_t(start + half + odd_to_even);
}

} // namespace

// Works out both the matrix the picture is drawn with and the rectangle it fills. With the
// location locked the rectangle stands and the picture is scaled into it. Without the lock the
// rectangle takes the turned picture's size about its own centre.
void QVImage::ComputeRotationTransform(uint16_t angle)
{
    uint32_t w0, h0;
    GetNaturalSize(w0, h0);
    const bool locked = (m_flags & kQVImageFlagLockLocation) != 0;
    const bool flipped = m_flips != 0;
    uint32_t target_width = w0, target_height = h0;
    const bool needed
        = angle != 0 || (locked && (w0 != m_rect.width || h0 != m_rect.height)) || flipped;
    // An upright, unflipped picture that is not locked lands here even when its rectangle differs
    // from the natural size. The targets are then still w0 and h0, so the code at the end brings
    // the rectangle back to the natural size.
    if (!needed) {
        m_transformValid = false;
        m_transform = QVGAffineTransformMakeIdentity();
    } else {
        m_transformValid = true;
        uint32_t w1, h1;
        QVImageRotatedSize(w0, h0, angle, w1, h1);
        // The picture's centre goes to the origin first, so that the turn and the flips act about
        // the middle and not about a corner. Half the turned size is then added back, because the
        // turned picture's box has its own width and height.
        QVGAffineTransform t
            = QVGAffineTransformMakeTranslation(-float(w0) * 0.5f, -float(h0) * 0.5f);
        t = QVGAffineTransformRotate(t, -float(angle));
        if (flipped)
            t = QVGAffineTransformScale(t, (m_flips & kQVImageFlipHorizontal) != 0 ? -1.0f : 1.0f,
                (m_flips & kQVImageFlipVertical) != 0 ? -1.0f : 1.0f);
        t = QVGAffineTransformTranslate(t, float(w1) * 0.5f, float(h1) * 0.5f);
        // The test for zero sides guards the divisions below. A turned width of 200 in a locked
        // rectangle 100 wide gives a scale of 0.5.
        if (locked && w1 != 0 && h1 != 0) {
            t = QVGAffineTransformScale(
                t, float(m_rect.width) / float(w1), float(m_rect.height) / float(h1));
            // The targets equal the rectangle's own sides, so the adjustment at the end leaves a
            // locked rectangle alone.
            target_width = m_rect.width;
            target_height = m_rect.height;
        } else {
            target_width = w1;
            target_height = h1;
        }
        m_transform = t;
    }
    // The rectangle's sides are 16 bits wide. Without the limit a width of 70000 would wrap to
    // 4464.
    const uint16_t tw = uint16_t(std::min<uint32_t>(target_width, 65535));
    const uint16_t th = uint16_t(std::min<uint32_t>(target_height, 65535));
    if (tw != m_rect.width) {
        // The start must be worked out before the side is replaced, since KeepCentre needs the old
        // side.
        m_rect.x = KeepCentre(m_rect.x, m_rect.width, tw);
        m_rect.width = tw;
    }
    if (th != m_rect.height) {
        m_rect.y = KeepCentre(m_rect.y, m_rect.height, th);
        m_rect.height = th;
    }
}

// ---- a resize that keeps the picture's size ----------------------------------

void QVImage::BeginNaturalResize()
{
    // The natural size is kept as it is at the start of the resize. Crop and ComputeResizeCrop
    // work from these stored values and do not ask for the size again.
    GetNaturalSize(m_resizeNaturalWidth, m_resizeNaturalHeight);
    m_stateFlags |= kQVImageStateNaturalResize;
}

void QVImage::EndNaturalResize()
{
    // Only the flag goes; the stored natural size stays until the next BeginNaturalResize.
    m_stateFlags &= ~kQVImageStateNaturalResize;
}

bool QVImage::IsNaturalResizing() const
{
    return (m_stateFlags & kQVImageStateNaturalResize) != 0;
}

namespace {

// One axis of the shown area: a side dragged from its start keeps the
// picture against the far edge, cutting its first pixels when it is the
// larger.
void CropAxis(
    uint32_t natural, bool from_start, int16_t& x_start, uint16_t& x_side, int32_t& r_offset)
{
    // Take a natural side of 100 dragged from its start. With a side of 60 the offset becomes 40
    // and the last 60 pixels show. With a side of 140 and a start of 10, the start moves to 50 and
    // the side becomes 100. Dragged from the far end, only the side is cut to the smaller of the
    // two.
    const uint16_t side = x_side;
    if (natural == side) return;
    if (from_start) {
        if (natural < side)
            x_start = int16_t(x_start + side - int32_t(natural));
        else
            r_offset = int32_t(natural) - side;
    }
    x_side = uint16_t(std::min<uint32_t>(side, natural));
}

} // namespace

// Gives the part of the control the picture covers and the first source pixel shown there. The
// sizes come from BeginNaturalResize and the flag is not tested here, so that call must have come
// first.
void QVImage::ComputeResizeCrop(QVRectangle& r_rect, int32_t& r_source_x, int32_t& r_source_y)
{
    r_rect = m_rect;
    r_source_x = r_source_y = 0;
    CropAxis(m_resizeNaturalWidth, (m_stateFlags & kQVControlStateResizeLeft) != 0, r_rect.x,
        r_rect.width, r_source_x);
    CropAxis(m_resizeNaturalHeight, (m_stateFlags & kQVControlStateResizeTop) != 0, r_rect.y,
        r_rect.height, r_source_y);
}

// ---- crop --------------------------------------------------------------------

void QVImage::Crop(const QVRectangle* rect)
{
    // The size in m_rect is overwritten below, while the offsets and the final redraw still need
    // the old rectangle.
    const QVRectangle old = m_rect;
    // The picture as it shows now: at the rectangle, or unscaled while a
    // resize keeps its size.
    uint32_t shown_width = old.width, shown_height = old.height;
    if (rect == nullptr && IsNaturalResizing()) {
        shown_width = m_resizeNaturalWidth;
        shown_height = m_resizeNaturalHeight;
    }
    if (rect != nullptr) {
        // A side of zero is raised to 1, so the new bitmap has at least one pixel each way.
        m_rect.width = std::max<uint16_t>(rect->width, 1);
        m_rect.height = std::max<uint16_t>(rect->height, 1);
    }
    if (m_rep == nullptr || m_rep->GetType() == kQVImageRepTypeDrawing) return;

    int32_t source_x = 0, source_y = 0, destination_x = 0, destination_y = 0;
    uint32_t copy_width, copy_height;
    // On each axis at most one of the two offsets is set. Moving the left edge from 10 to 30 gives
    // source_x = 20, which drops 20 columns. Moving it from 30 to 10 gives destination_x = 20,
    // which leaves 20 empty columns before the picture.
    if (rect != nullptr) {
        if (old.x < rect->x)
            source_x = rect->x - old.x;
        else
            destination_x = old.x - rect->x;
        if (old.y < rect->y)
            source_y = rect->y - old.y;
        else
            destination_y = old.y - rect->y;
        copy_width = rect->width;
        copy_height = rect->height;
    } else {
        // Here m_rect already has the size the drag gave it. When the picture is smaller and the
        // left side was dragged, shown.x lies further right than m_rect.x, and the difference is
        // the empty margin before the picture.
        QVRectangle shown;
        ComputeResizeCrop(shown, source_x, source_y);
        destination_x = shown.x - m_rect.x;
        destination_y = shown.y - m_rect.y;
        copy_width = shown.width;
        copy_height = shown.height;
    }

    QVImageBitmap* locked = nullptr;
    // The copy belongs to this method, so each way out from here on has to destroy it.
    if (!CopyBitmapAtSize(shown_width, shown_height, locked)) return;
    QVImageBitmap* cropped = nullptr;
    if (!QVImageBitmapCreate(m_rect.width, m_rect.height, cropped)) {
        QVImageBitmapDestroy(locked);
        return;
    }
    // The blit need not reach the whole bitmap when the new rectangle extends past the picture, so
    // the rest has to be cleared beforehand.
    QVImageBitmapClear(cropped);
    QVImageBitmapBlit(
        locked, cropped, source_x, source_y, destination_x, destination_y, copy_width, copy_height);
    QVImageBitmapDestroy(locked);
    QVImageBitmapCheckTransparency(cropped);
    // The bitmap is destroyed here whether or not it was installed, as Flip does with its own
    // after the same call.
    const bool installed = InstallBitmap(cropped);
    QVImageBitmapDestroy(cropped);
    if (!installed) return;

    // A hot spot at the old picture's centre stays at the centre.
    uint32_t natural_width, natural_height;
    GetNaturalSize(natural_width, natural_height);
    if (m_hotX == int32_t(natural_width / 2)) m_hotX = int16_t(m_rect.width / 2);
    if (m_hotY == int32_t(natural_height / 2)) m_hotY = int16_t(m_rect.height / 2);
    // The position is set this late so that a failed copy or install returns with the old position
    // in place.
    if (rect != nullptr) {
        m_rect.x = rect->x;
        m_rect.y = rect->y;
    }
    InvalidateWithHandles(old);
    LayerChanged();
}

// ---- flips ---------------------------------------------------------------------

bool QVImage::Flip(bool horizontal)
{
    const uint8_t bit = horizontal ? kQVImageFlipHorizontal : kQVImageFlipVertical;
    // A file's picture, and a drawing, are flipped as they are drawn.
    if (m_rep == nullptr || (m_flags & kQVImageFlagFile) != 0
        || m_rep->GetType() == kQVImageRepTypeDrawing) {
        // The bit is toggled, so a second flip the same way undoes the first. No pixels change;
        // ComputeRotationTransform turns the bits into scales of -1.
        m_flips ^= bit;
        UpdateTransform();
        NotifyDependants(false);
        LayerChanged();
        return true;
    }
    // Pixels of its own are flipped as the picture shows at its rectangle.
    QVImageBitmap* bitmap = nullptr;
    if (!CopyBitmap(bitmap)) return false;
    QVImageBitmapFlip(bitmap, horizontal, !horizontal);
    // The flips are now in the pixels. A bit left set would have the transform mirror them once
    // more.
    m_flips = 0;
    const bool done = InstallBitmap(bitmap);
    QVImageBitmapDestroy(bitmap);
    return done;
}

// ---- dependants ----------------------------------------------------------------

struct QVImageDependant : QVListNode {
    // Held by handle and not by pointer: once the object is gone the handle gives null, which is
    // how the walks below recognise a dead node.
    QVObjectHandle object;
};

// Keeps at most one node for an object. One that is already listed moves to the front, and a new
// one is added there.
void QVImage::AddDependant(QVObject* object)
{
    // Nodes of objects that are gone drop out on the way.
    QVImageDependant* found = nullptr;
    QVListNode* node = m_dependants;
    // The list is a ring whose head may change as nodes are removed, so the walk goes by a count
    // taken beforehand and not by a return to the head.
    uint32_t count = GetDependantCount();
    while (count-- != 0) {
        auto* dependant = static_cast<QVImageDependant*>(node);
        // The step to the next node comes before the current one may be deleted.
        node = node->GetNext();
        QVObject* held = dependant->object.GetObject();
        if (held == nullptr) {
            delete dependant->RemoveFrom(m_dependants);
        } else if (held == object) {
            found = dependant;
            break;
        }
    }
    if (found != nullptr) {
        found->MoveToFront(m_dependants);
        return;
    }
    auto* dependant = new (std::nothrow) QVImageDependant;
    // When memory runs out the object is simply not listed, and the caller is not told.
    if (dependant == nullptr) return;
    dependant->object.SetObject(object);
    dependant->InsertFront(m_dependants);
}

// Tells each listed object still alive of the change. A node stays only if its object answers true
// and the image is not going away. The result is the answer of the last live object asked, or
// false if there was none.
bool QVImage::NotifyDependants(bool going_away)
{
    bool answer = false;
    QVListNode* node = m_dependants;
    uint32_t count = GetDependantCount();
    while (count-- != 0) {
        auto* dependant = static_cast<QVImageDependant*>(node);
        node = node->GetNext();
        QVObject* held = dependant->object.GetObject();
        bool keep = false;
        if (held != nullptr) {
            answer = held->ImageChanged(this, going_away);
            keep = answer && !going_away;
        }
        if (!keep) delete dependant->RemoveFrom(m_dependants);
    }
    return answer;
}

// Counts nodes, including those whose objects are gone, by going round the ring until the head
// comes up again. A null head means an empty list.
uint32_t QVImage::GetDependantCount()
{
    uint32_t count = 0;
    QVListNode* node = m_dependants;
    if (node == nullptr) return 0;
    do {
        count += 1;
        node = node->GetNext();
    } while (node != m_dependants);
    return count;
}

// The index counts nodes from the front. Null means either that the index is past the end or that
// the node's object is gone, so null alone does not mark the end of the list.
QVObject* QVImage::GetDependant(uint32_t index)
{
    QVListNode* node = m_dependants;
    if (node == nullptr) return nullptr;
    do {
        if (index-- == 0) return static_cast<QVImageDependant*>(node)->object.GetObject();
        node = node->GetNext();
    } while (node != m_dependants);
    return nullptr;
}

// ---- colour tables -------------------------------------------------------------

bool QVImage::ColorTableLacksBlack() const
{
    // The decrement inside the test lets the unsigned index run down to 0 without wrapping. An
    // empty table runs no step and counts as lacking black.
    for (uint32_t index = m_colorCount; index-- > 0;) {
        const QVColor& color = m_colors[index];
        if (color.red == 0 && color.green == 0 && color.blue == 0) return false;
    }
    return true;
}

// ---- support records -------------------------------------------------------------

void QVImageFrameListDestroy(QVImageBitmapFrame* frames, uint32_t count)
{
    QVImageBitmapFramesDestroy(frames, count);
}

// Turns what was written to a memory stream into a data object without copying it. The stream is
// used up by the call. On success the buffer belongs to r_data; on failure it is freed here.
bool QVImageStreamTakeData(QVByteStream* stream, QVDataRef& r_data)
{
    void* bytes = nullptr;
    size_t size = 0;
    if (QVByteStreamTakeBufferAndClose(stream, bytes, size) != kQVStreamStatusNormal) {
        QVMemoryDeallocate(bytes);
        return false;
    }
    // The size is tested first because the data object takes a 32-bit length, and the cast would
    // silently cut a larger one.
    if (size > UINT32_MAX
        || !QVDataCreateWithBytesAndRelease(
            static_cast<uint8_t*>(bytes), uint32_t(size), &r_data)) {
        QVMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

bool QVImageBitmapEncodePNGData(const QVImageBitmap* bitmap, QVDataRef& r_data)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    if (stream == nullptr) return false;
    uint32_t written = 0;
    // After a failed export the stream is still open and has to be closed here. After a good one
    // QVImageStreamTakeData closes it.
    if (!QVImageExportPNG(bitmap, nullptr, stream, written)) {
        QVByteStreamClose(&stream);
        return false;
    }
    return QVImageStreamTakeData(stream, r_data);
}

// The copy belongs to the caller, and r_copy is set only on success.
bool QVImageCopyBytes(const void* bytes, uint32_t size, uint8_t*& r_copy)
{
    uint8_t* copy = nullptr;
    void* block = nullptr;
    // At least one byte is requested, so an empty input still yields a block of its own.
    if (!QVMemoryAllocate(std::max<uint32_t>(size, 1), &block)) return false;
    copy = static_cast<uint8_t*>(block);
    // The test matters when bytes is null for an empty input, as memcpy may not be given a null
    // pointer even for zero bytes.
    if (size != 0) memcpy(copy, bytes, size);
    r_copy = copy;
    return true;
}
