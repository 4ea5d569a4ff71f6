// A styled block: its attributes, opening and closing, cutting, the merge
// test, measures and the exchange record.

#include "QVBlock.h"

#include "QVParagraph.h"

#include "QVContext.h"

#include "QVFont.h"
#include "QVObject.h"
#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

constexpr QVChar kTab = 0x09;
constexpr QVChar kVerticalTab = 0x0B;
constexpr QVChar kLineSeparator = 0x2028;

void ReleaseIfSet(QVValueRef value)
{
    if (value != nullptr) QVValueRelease(value);
}

QVValueRef RetainIfSet(QVValueRef value)
{
    return value != nullptr ? QVValueRetain(value) : nullptr;
}

std::unique_ptr<QVBlockColor> CopyColor(const std::unique_ptr<QVBlockColor>& color)
{
    return color != nullptr ? std::make_unique<QVBlockColor>(*color) : nullptr;
}

// Two missing colours are the same, and a missing one differs from any present one. Otherwise the
// full 16-bit channels are compared.
bool SameColor(const QVBlockColor* a, const QVBlockColor* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// Keeps the high byte of each 16-bit channel under an opaque alpha byte: red 0x1234, green 0 and
// blue 0xFFFF pack to 0xFF1200FF. The low bytes are lost.
uint32_t PackColor(const QVBlockColor& color)
{
    return 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
        | uint32_t(color.blue >> 8);
}

// Multiplying by 257 repeats the byte in both halves of the channel, so 0xFF becomes 0xFFFF and
// 0x12 becomes 0x1212. The alpha byte is ignored. A colour that went through PackColor may
// therefore come back slightly changed, as 0x1234 does.
QVBlockColor UnpackColor(uint32_t packed)
{
    return { uint16_t(((packed >> 16) & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
        uint16_t((packed & 0xFF) * 257) };
}

} // namespace

QVBlock::QVBlock() = default;

// Copies the range, flags and attributes but not the open count, the font, the measured width or
// the open image. Those belong to the block that was opened, so a copy has to be opened in its own
// right, as Split does.
QVBlock::QVBlock(const QVBlock& other)
    : QVBlockBase(other)
    , m_paragraph(other.m_paragraph)
    , m_flags(other.m_flags)
    , m_index(other.m_index)
    , m_size(other.m_size)
    , m_level(other.m_level)
{
    if (other.m_atts == nullptr) return;
    const QVBlockAtts& from = *other.m_atts;
    m_atts = std::make_unique<QVBlockAtts>();
    m_atts->text_color = CopyColor(from.text_color);
    m_atts->background_color = CopyColor(from.background_color);
    // Each block releases its strings and its font name in ClearAttributes, so the copy needs a
    // reference of its own to each.
    m_atts->link_text = static_cast<QVStringRef>(RetainIfSet(from.link_text));
    m_atts->image_source = static_cast<QVStringRef>(RetainIfSet(from.image_source));
    m_atts->metadata = static_cast<QVStringRef>(RetainIfSet(from.metadata));
    m_atts->font_name = static_cast<QVNameRef>(RetainIfSet(from.font_name));
    m_atts->text_size = from.text_size;
    m_atts->text_style = from.text_style;
    m_atts->shift = from.shift;
}

QVBlock::~QVBlock()
{
    // Closing down to zero lets the last Close give back the image and the font. This has to come
    // before ClearAttributes, which destroys the record that holds the image pointer.
    while (m_openCount > 0)
        Close();
    ClearAttributes();
}

void QVBlock::SetMarks(uint32_t mask, bool on)
{
    // Attribute bits are filtered out, since the getters take such a bit as proof that the
    // attribute record exists. Those bits change through the attribute setters and
    // ClearAttributes.
    mask &= ~kQVBlockAttributeMask;
    m_flags = on ? m_flags | mask : m_flags & ~mask;
}

QVBlockAtts& QVBlock::Atts()
{
    if (m_atts == nullptr) m_atts = std::make_unique<QVBlockAtts>();
    return *m_atts;
}

void QVBlock::CleanAtts()
{
    // Call this after clearing a flag, not before: the record goes once no attribute bit is left.
    // It does not release strings, so the setters must have emptied their slot first.
    if ((m_flags & kQVBlockAttributeMask) == 0) m_atts.reset();
}

QVStringRef QVBlock::GetText() const
{
    return m_paragraph != nullptr ? m_paragraph->GetText() : kQVEmptyString;
}

// Opening and fonts.

uint16_t QVBlock::Open(QVFont* field_font)
{
    m_openCount += 1;
    // Opens are counted. The first one resolves the font and opens the image; later ones just
    // raise the count, and their field_font is not looked at.
    if (m_openCount == 1) {
        ResolveFont(field_font);
        OpenImage();
        m_width = 0;
    }
    return m_openCount;
}

void QVBlock::Close()
{
    if (m_openCount == 0) return;
    m_openCount -= 1;
    // The image and the font stay until the close that matches the first open. A close of a block
    // that is not open has already returned above.
    if (m_openCount != 0) return;
    CloseImage();
    QVFontRelease(m_font);
    m_font = nullptr;
}

void QVBlock::ResolveFont(QVFont* field_font)
{
    QVFont* font = nullptr;
    // A run with no font attribute of its own shares the field's font, taking a reference so that
    // every case can be released alike.
    if ((m_flags & kQVBlockFontMask) == 0) {
        font = field_font != nullptr ? field_font->Retain() : nullptr;
    } else {
        QVNameRef name = nullptr;
        uint16_t size = 14;
        uint16_t style = 0;
        // When some but not all font attributes are the run's own, the owner's effective ones are
        // fetched first. With only a size of 18 set, for instance, name and style come from the
        // owner and the 18 then replaces the size. Without a paragraph, the starting values above
        // fill the gaps.
        if ((m_flags & kQVBlockFontMask) != kQVBlockFontMask && m_paragraph != nullptr)
            m_paragraph->GetOwner().GetEffectiveFontAttrs(name, size, style);
        // Must follow the owner's values: it overwrites just the members the run sets itself and
        // leaves the others as they are.
        GetOwnFontMembers(name, size, style);
        // A run's font is an ideal-layout entry with the font style flags
        // of its text style word, measured for printing when the field's
        // font is.
        uint32_t flags = QVTextStyleToFontStyle(style);
        if (field_font != nullptr && QVFontIsPrinterFont(field_font)) flags |= kQVFontStylePrinter;
        font = QVFont::CreateWithFlags(name, size, flags, true);
    }
    QVFontRelease(m_font);
    m_font = font;
}

bool QVBlock::RecomputeFont(QVFont* field_font)
{
    // ResolveFont releases m_font, so the old font is held here to stay comparable afterwards.
    QVFont* previous = m_font != nullptr ? m_font->Retain() : nullptr;
    bool changed = false;
    if ((m_flags & kQVBlockFontMask) != 0) {
        ResolveFont(field_font);
        // The new font may be a different object with the same name, size and style flags. That is
        // no change, and the measured width is kept.
        changed = (previous == nullptr) != (m_font == nullptr)
            || (previous != nullptr
                && (previous->GetName() != m_font->GetName()
                    || previous->GetSize() != m_font->GetSize()
                    || previous->GetStyleFlags() != m_font->GetStyleFlags()));
    } else if (m_font != field_font) {
        // A run that follows the field's font is compared by pointer: another font object counts
        // as a change even if its attributes are equal.
        QVFontRelease(m_font);
        m_font = field_font != nullptr ? field_font->Retain() : nullptr;
        changed = true;
    }
    QVFontRelease(previous);
    if (changed) m_width = 0;
    return changed;
}

void QVBlock::OpenImage()
{
    if (!HasFlag(kQVBlockFlagImageSource) || m_paragraph == nullptr) return;
    // The run holds its image open while it is open itself; a run whose
    // image is missing keeps its source and shows as text.
    QVParagraphOwner& owner = m_paragraph->GetOwner();
    // The flag guarantees the record, so it can be read directly. A null result is stored as well,
    // and the rest of the class then treats the run as text.
    QVObject* image = owner.FindImage(m_atts->image_source);
    Atts().image = image;
    if (image != nullptr) owner.OpenRunImage(*image);
}

void QVBlock::CloseImage()
{
    if (m_atts == nullptr || m_atts->image == nullptr) return;
    QVObject* image = m_atts->image;
    // The pointer is cleared before the image is closed, so a call that comes back to this block
    // meanwhile finds no image to close a second time.
    m_atts->image = nullptr;
    if (m_paragraph != nullptr)
        m_paragraph->GetOwner().CloseRunImage(*image);
    else
        image->Close();
}

// Tells whether this run holds the given image. With clear it also drops the pointer, but without
// closing the image, so a later CloseImage leaves that image alone.
bool QVBlock::ForgetImage(QVObject* image, bool clear)
{
    if (m_atts == nullptr || m_atts->image == nullptr || m_atts->image != image) return false;
    if (clear) m_atts->image = nullptr;
    return true;
}

// Getters.

bool QVBlock::GetOwnFontName(QVNameRef& r_name) const
{
    // When the run has no name of its own, r_name is left untouched. ResolveFont relies on this in
    // all three font getters to keep the values it inherited. The name handed out is borrowed.
    if (!HasFlag(kQVBlockFlagFontName)) return false;
    r_name = m_atts->font_name;
    return true;
}

bool QVBlock::GetOwnTextSize(uint16_t& r_size) const
{
    if (!HasFlag(kQVBlockFlagTextSize)) return false;
    r_size = m_atts->text_size;
    return true;
}

bool QVBlock::GetOwnTextStyle(uint16_t& r_style) const
{
    if (!HasFlag(kQVBlockFlagTextStyle)) return false;
    r_style = m_atts->text_style;
    return true;
}

int16_t QVBlock::GetShift() const
{
    return HasFlag(kQVBlockFlagShift) ? m_atts->shift : 0;
}

QVStringRef QVBlock::GetLinkText() const
{
    return HasFlag(kQVBlockFlagLinkText) ? m_atts->link_text : nullptr;
}

QVStringRef QVBlock::GetImageSource() const
{
    return HasFlag(kQVBlockFlagImageSource) ? m_atts->image_source : nullptr;
}

QVStringRef QVBlock::GetMetadata() const
{
    // Missing metadata reads as the empty string, whereas a missing link text or image source
    // reads as null.
    return HasFlag(kQVBlockFlagMetadata) ? m_atts->metadata : kQVEmptyString;
}

const QVBlockColor* QVBlock::GetTextColor() const
{
    return HasFlag(kQVBlockFlagTextColor) ? m_atts->text_color.get() : nullptr;
}

const QVBlockColor* QVBlock::GetBackgroundColor() const
{
    return HasFlag(kQVBlockFlagBackgroundColor) ? m_atts->background_color.get() : nullptr;
}

QVCodepoint QVBlock::GetCodepoint(int32_t offset) const
{
    // The offset counts from the start of the block, while the paragraph wants a position in its
    // own text.
    return m_paragraph != nullptr ? m_paragraph->GetCodepoint(m_index + offset) : 0;
}

uint8_t QVBlock::GetOwnFontMembers(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const
{
    uint8_t mask = 0;
    if (GetOwnFontName(r_name)) mask |= kQVFontFlagOwnFont;
    if (GetOwnTextStyle(r_style)) mask |= kQVFontFlagOwnStyle;
    if (GetOwnTextSize(r_size)) mask |= kQVFontFlagOwnSize;
    return mask;
}

uint32_t QVBlock::GetMinimumFileVersion() const
{
    // The limit applies to the doubled values: 32767 gives 65534, which still fits 16 bits, and
    // 32768 gives 65536, which asks for the newer version. Doubling in 64 bits keeps a large index
    // from overflowing.
    const int64_t twice_index = 2 * int64_t(m_index);
    const int64_t twice_size = 2 * int64_t(m_size);
    return twice_index > 0xFFFF || twice_size > 0xFFFF ? kQVStackFileVersion8100
                                                       : kQVStackFileVersion2400;
}

// Setters.

void QVBlock::SetColor(
    std::unique_ptr<QVBlockColor> QVBlockAtts::*slot, uint32_t flag, const QVBlockColor* color)
{
    // Both colours share this code through the pointer to member. A null colour removes the
    // attribute, and its flag has to be cleared before CleanAtts decides whether the record can
    // go.
    if (color == nullptr) {
        if (m_atts != nullptr) (m_atts.get()->*slot).reset();
        m_flags &= ~flag;
        CleanAtts();
    } else {
        Atts().*slot = std::make_unique<QVBlockColor>(*color);
        m_flags |= flag;
    }
    // A width of 0 means "not measured"; the next GetWidth works it out again.
    m_width = 0;
}

void QVBlock::SetTextColor(const QVBlockColor* color)
{
    SetColor(&QVBlockAtts::text_color, kQVBlockFlagTextColor, color);
}

void QVBlock::SetBackgroundColor(const QVBlockColor* color)
{
    SetColor(&QVBlockAtts::background_color, kQVBlockFlagBackgroundColor, color);
}

void QVBlock::SetShift(int16_t shift)
{
    // A shift of 0 is the same as having none, so it clears the flag. A run that carries the flag
    // through this setter thus has a nonzero shift.
    if (shift == 0) {
        if (m_atts != nullptr) m_atts->shift = 0;
        m_flags &= ~kQVBlockFlagShift;
        CleanAtts();
    } else {
        Atts().shift = shift;
        m_flags |= kQVBlockFlagShift;
    }
    m_width = 0;
}

void QVBlock::SetLinkHilited(bool hilited)
{
    m_flags = hilited ? m_flags | kQVBlockFlagLinkHilited : m_flags & ~kQVBlockFlagLinkHilited;
}

bool QVBlock::SetString(QVStringRef& x_slot, uint32_t flag, QVStringRef value)
{
    QVValueRef interned = nullptr;
    // Interning comes first, so on failure the old string and its flag are still intact. It also
    // gives equal strings one shared pointer, which HasSameStyle depends on when it compares links
    // and metadata by pointer.
    if (value != nullptr && !QVValueInter(value, &interned)) return false;
    ReleaseIfSet(x_slot);
    x_slot = static_cast<QVStringRef>(interned);
    m_flags = value != nullptr ? m_flags | flag : m_flags & ~flag;
    m_width = 0;
    return true;
}

bool QVBlock::SetLinkText(QVStringRef text)
{
    // Nothing is set, so nothing needs clearing; returning here avoids making a record just to
    // drop it again.
    if (text == nullptr && m_atts == nullptr) return true;
    const bool set = SetString(Atts().link_text, kQVBlockFlagLinkText, text);
    // Also removes the record that Atts() may just have made, if the string was cleared or could
    // not be interned and no other attribute remains.
    CleanAtts();
    return set;
}

bool QVBlock::SetImageSource(QVStringRef source)
{
    if (source == nullptr && m_atts == nullptr) return true;
    // An open run gives up the old image before its source changes, then opens the one the new
    // source names. A closed run changes just the source, and its image is found at the next first
    // Open.
    if (m_openCount > 0) CloseImage();
    const bool set = SetString(Atts().image_source, kQVBlockFlagImageSource, source);
    if (set && m_openCount > 0) OpenImage();
    CleanAtts();
    return set;
}

bool QVBlock::SetMetadata(QVStringRef metadata)
{
    if (metadata == nullptr && m_atts == nullptr) return true;
    const bool set = SetString(Atts().metadata, kQVBlockFlagMetadata, metadata);
    CleanAtts();
    return set;
}

bool QVBlock::SetFontName(QVNameRef name)
{
    if (name == nullptr) {
        if (m_atts != nullptr) {
            ReleaseIfSet(m_atts->font_name);
            m_atts->font_name = nullptr;
        }
        m_flags &= ~kQVBlockFlagFontName;
        CleanAtts();
    } else {
        QVBlockAtts& atts = Atts();
        // The new name is retained before the old one is released, so setting the name the run
        // already has cannot free it in between.
        QVValueRetain(name);
        ReleaseIfSet(atts.font_name);
        atts.font_name = name;
        m_flags |= kQVBlockFlagFontName;
    }
    m_width = 0;
    return true;
}

void QVBlock::SetTextSize(uint16_t size, bool own)
{
    if (own) {
        Atts().text_size = size;
        m_flags |= kQVBlockFlagTextSize;
    } else {
        // Without own, the size argument is ignored. The old number may stay in a record kept for
        // other attributes, but it is not read while the flag is clear. SetTextStyle works the
        // same way.
        m_flags &= ~kQVBlockFlagTextSize;
        CleanAtts();
    }
    m_width = 0;
}

void QVBlock::SetTextStyle(uint16_t style, bool own)
{
    if (own) {
        Atts().text_style = style;
        m_flags |= kQVBlockFlagTextStyle;
    } else {
        m_flags &= ~kQVBlockFlagTextStyle;
        CleanAtts();
    }
    m_width = 0;
}

void QVBlock::ClearAttributes()
{
    if (m_atts != nullptr) {
        // The image is closed while the record still exists, since the pointer to it is lost with
        // the reset below. Marks outside the attribute mask survive this method.
        if (m_openCount > 0) CloseImage();
        ReleaseIfSet(m_atts->link_text);
        ReleaseIfSet(m_atts->image_source);
        ReleaseIfSet(m_atts->metadata);
        ReleaseIfSet(m_atts->font_name);
        m_atts.reset();
    }
    m_flags &= ~kQVBlockAttributeMask;
    m_width = 0;
}

// Ranges.

void QVBlock::DropEmptyImage()
{
    // An image run cut down to no characters loses all its attributes, not just the image, so no
    // empty run keeps an image open.
    if (m_size == 0 && HasFlag(kQVBlockFlagImageSource)) ClearAttributes();
}

void QVBlock::SetRange(int32_t index, int32_t size)
{
    m_index = index;
    m_size = size;
    m_width = 0;
    DropEmptyImage();
}

void QVBlock::MoveRange(int32_t delta_index, int32_t delta_size)
{
    m_index += delta_index;
    m_size += delta_size;
    // Moving a block without resizing it, as when text before it grows, keeps the measured width.
    // The caller must make sure that the block still covers the same text.
    if (delta_size == 0) return;
    m_width = 0;
    DropEmptyImage();
}

// Cuts the block in two at a position in the paragraph's text, not an offset in the block. A block
// at 10 with size 6 split at 13 keeps 10 to 13, and the returned block covers 13 to 16 with the
// same attributes.
QVBlock* QVBlock::Split(int32_t at)
{
    auto* copy = new QVBlock(*this);
    // The copy's range is set first because GetEnd still has to give the old end; shortening this
    // block earlier would leave the copy empty.
    copy->SetRange(at, GetEnd() - at);
    SetRange(m_index, at - m_index);
    // The copy starts closed, without font or image. If this block is open, the copy must be
    // opened too before it can be measured.
    if (m_openCount > 0 && m_paragraph != nullptr)
        copy->Open(m_paragraph->GetOwner().GetOwnerFont());
    // Placing the copy before the next block puts it directly after this one, in text order.
    copy->InsertBefore(GetNext());
    return copy;
}

// Decides whether two runs could be merged: same flags under the mask, same level and equal values
// for each attribute present. The ranges are not compared, so adjacency is for the caller to
// check. With ignore_transient, differences in the marks do not count.
bool QVBlock::HasSameStyle(const QVBlock& other, bool ignore_transient) const
{
    const uint32_t mask = ignore_transient ? kQVBlockStyleMask : kQVBlockStyleMaskWithMarks;
    if (((m_flags ^ other.m_flags) & mask) != 0) return false;
    // Image runs do not match even when their sources are equal, so two images side by side are
    // not taken for one run.
    if (HasFlag(kQVBlockFlagImageSource) || other.HasFlag(kQVBlockFlagImageSource)) return false;
    if (m_level != other.m_level) return false;
    const QVBlockAtts* a = m_atts.get();
    const QVBlockAtts* b = other.m_atts.get();
    // With the same attribute bits either both have a record or neither.
    if (a == nullptr || b == nullptr) return true;
    // Names and strings are compared by pointer. For the link text and metadata this works because
    // SetString stores interned values.
    if (HasFlag(kQVBlockFlagFontName) && a->font_name != b->font_name) return false;
    if (HasFlag(kQVBlockFlagTextSize) && a->text_size != b->text_size) return false;
    if (HasFlag(kQVBlockFlagTextStyle) && a->text_style != b->text_style) return false;
    if (HasFlag(kQVBlockFlagLinkText) && a->link_text != b->link_text) return false;
    if (HasFlag(kQVBlockFlagMetadata) && a->metadata != b->metadata) return false;
    if (HasFlag(kQVBlockFlagShift) && a->shift != b->shift) return false;
    if (HasFlag(kQVBlockFlagTextColor) && !SameColor(a->text_color.get(), b->text_color.get()))
        return false;
    if (HasFlag(kQVBlockFlagBackgroundColor)
        && !SameColor(a->background_color.get(), b->background_color.get()))
        return false;
    return true;
}

// Measures.

float QVBlock::MeasureRange(QVContext*, int32_t start, int32_t length) const
{
    if (length <= 0) return 0;
    // An image has one width, whatever part of the run is asked for, as long as the length is
    // positive.
    if (m_atts != nullptr && m_atts->image != nullptr) return float(m_atts->image->GetRect().width);
    QVStringRef text = GetText();
    const int32_t text_length = int32_t(QVStringGetLength(text));
    // The range is cut to the text: start 8 with length 10 in a text of 12 measures 4 characters.
    start = std::clamp(start, 0, text_length);
    length = std::min(length, text_length - start);
    if (length <= 0) return 0;
    // A closing line separator, then a closing tab, take no width here.
    int32_t last = start + length - 1;
    // The separator is tested before the tab, so a range ending in a tab and a vertical tab loses
    // both. At most one tab is dropped; an earlier one stays in the measured text.
    QVChar unit = QVStringGetCharAtIndex(text, uint32_t(last));
    if (unit == kVerticalTab || unit == kLineSeparator) length -= 1;
    if (length > 0 && QVStringGetCharAtIndex(text, uint32_t(start + length - 1)) == kTab)
        length -= 1;
    if (length <= 0 || m_paragraph == nullptr) return 0;
    return QVFontMeasureTextSubstringFloat(m_font, text, uint32_t(start), uint32_t(length),
        m_paragraph->GetOwner().GetDeviceTransform());
}

float QVBlock::GetWidth(QVContext* context)
{
    if (m_atts != nullptr && m_atts->image != nullptr) return float(m_atts->image->GetRect().width);
    // Printer widths are measured afresh and not stored, so they do not replace the width kept for
    // other contexts.
    if (context != nullptr && context->GetType() == kQVContextTypePrinter)
        return MeasureRange(context, m_index, m_size);
    // Since 0 stands for "not measured", a run whose width really is 0 is measured again at each
    // call.
    if (m_width == 0) m_width = MeasureRange(context, m_index, m_size);
    return m_width;
}

float QVBlock::GetAscent() const
{
    const int32_t shift = GetShift();
    if (m_atts != nullptr && m_atts->image != nullptr) {
        const int32_t height = m_atts->image->GetRect().height;
        // An image stands on the baseline with 2 units above it, and a positive shift lowers it:
        // height 20 and shift 4 give 18. A shift that would take the result below zero gives 0.
        return height - shift < -2 ? 0 : float(height - shift + 2);
    }
    // For text, too, a positive shift takes from the ascent what GetDescent adds to the descent;
    // neither goes below 0.
    return std::max(0.0f, QVFontGetAscent(m_font) - float(shift));
}

float QVBlock::GetDescent() const
{
    const int32_t shift = GetShift();
    if (m_atts != nullptr && m_atts->image != nullptr) return shift > 0 ? float(shift) : 0;
    return std::max(0.0f, QVFontGetDescent(m_font) + float(shift));
}

float QVBlock::GetLeading() const
{
    if (m_atts != nullptr && m_atts->image != nullptr) return 2;
    return QVFontGetLeading(m_font);
}

// Finds the first vertical tab in the block and gives the position just after it: one at 12 gives
// 13. A line separator is not a hard break here, although MeasureRange leaves out its width.
// Without a break r_after is not changed.
bool QVBlock::FindHardBreak(int32_t& r_after) const
{
    QVStringRef text = GetText();
    // The block's range may reach past the text, so the scan stops at whichever ends first.
    const int32_t end = std::min(GetEnd(), int32_t(QVStringGetLength(text)));
    for (int32_t index = m_index; index < end; index++) {
        if (QVStringGetCharAtIndex(text, uint32_t(index)) != kVerticalTab) continue;
        r_after = index + 1;
        return r_after <= GetEnd();
    }
    return false;
}

// The exchange record.

void QVBlock::ExportStyle(QVBlockStyle& r_style) const
{
    // The record is reset first, so the present bits describe this block alone. Strings and the
    // font name are put in without a retain here: they are good only as long as the block keeps
    // them. Marks and the level are not exported.
    r_style = QVBlockStyle {};
    if (const QVBlockColor* color = GetTextColor()) {
        r_style.present |= kQVBlockStyleTextColor;
        r_style.text_color = PackColor(*color);
    }
    if (const QVBlockColor* color = GetBackgroundColor()) {
        r_style.present |= kQVBlockStyleBackgroundColor;
        r_style.background_color = PackColor(*color);
    }
    if (HasFlag(kQVBlockFlagLinkText)) {
        r_style.present |= kQVBlockStyleLinkText;
        r_style.link_text = m_atts->link_text;
    }
    if (HasFlag(kQVBlockFlagImageSource)) {
        r_style.present |= kQVBlockStyleImageSource;
        r_style.image_source = m_atts->image_source;
    }
    if (HasFlag(kQVBlockFlagMetadata)) {
        r_style.present |= kQVBlockStyleMetadata;
        r_style.metadata = m_atts->metadata;
    }
    if (GetOwnFontName(r_style.font_name)) r_style.present |= kQVBlockStyleFontName;
    if (GetOwnTextStyle(r_style.text_style)) r_style.present |= kQVBlockStyleTextStyle;
    if (GetOwnTextSize(r_style.text_size)) r_style.present |= kQVBlockStyleTextSize;
    if (HasFlag(kQVBlockFlagShift)) {
        r_style.present |= kQVBlockStyleShift;
        r_style.shift = m_atts->shift;
    }
}

// Lays the attributes present in the record over those the block has; absent ones are left alone,
// so a caller wanting an exact copy must clear the block first. A false result means that at least
// one string could not be set, while the others have still been applied.
bool QVBlock::ImportStyle(const QVBlockStyle& style)
{
    const uint32_t present = style.present;
    if ((present & kQVBlockStyleTextColor) != 0) {
        const QVBlockColor color = UnpackColor(style.text_color);
        SetTextColor(&color);
    }
    if ((present & kQVBlockStyleBackgroundColor) != 0) {
        const QVBlockColor color = UnpackColor(style.background_color);
        SetBackgroundColor(&color);
    }
    bool ok = true;
    // The setter stands to the left of "&& ok" so that it runs even after an earlier one has
    // failed.
    if ((present & kQVBlockStyleLinkText) != 0) ok = SetLinkText(style.link_text) && ok;
    if ((present & kQVBlockStyleImageSource) != 0) ok = SetImageSource(style.image_source) && ok;
    if ((present & kQVBlockStyleMetadata) != 0) ok = SetMetadata(style.metadata) && ok;
    if ((present & kQVBlockStyleFontName) != 0) ok = SetFontName(style.font_name) && ok;
    if ((present & kQVBlockStyleTextStyle) != 0) SetTextStyle(style.text_style, true);
    if ((present & kQVBlockStyleTextSize) != 0) SetTextSize(style.text_size, true);
    // A shift that is present but 0 removes the block's shift, as SetShift treats 0 as none.
    if ((present & kQVBlockStyleShift) != 0) SetShift(style.shift);
    return ok;
}
