// The scrollbar's life and behaviour: defaults and copies, the geometry of
// its bar and thumb, moving the thumb with its messages, the mouse (arrows,
// track, thumb drags, the middle-button jump) with the repeat timers, the
// keys, and the services through which fields and groups embed scrollbars.

#include "QVScrollbar.h"

#include "QVInputEvents.h"
#include "QVObjectVisitor.h"
#include "QVScrollbarServices.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"
#include "QVTheme.h"
#include "QVUtil.h"

#include "QVString.h"
#include "QVValue.h"
#include "QVValueUtil.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Implements a scrollbar control that also serves as a scale or a progress bar. Its value,
// m_thumbPosition, is turned into pixels by ComputeThumbRect, and HitPart and DragTo use that same
// rectangle to turn the mouse back into a part or a value. Mouse, timer and keyboard handlers all
// change the value through MoveThumb, which limits it, redraws, sends the script messages and has
// an owner scroll along. A press sets the held state and the shared s_mode, which TrackStep reads
// on timer ticks until MouseUp ends the press. Since messages may destroy the object, code that
// goes on after one checks a QVObjectHandle first. The services at the end let fields and groups
// create and drive scrollbars through QVControl alone.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;

// The border width a plain scrollbar takes when it opens, and the size it
// grows from.
constexpr uint8_t kOpenBorderWidth = 2;
constexpr uint16_t kNarrowSize = 16;

// The fixed thumbs' length and a scale's thumb sizes.
constexpr int32_t kFixedThumbLength = 17;
constexpr int32_t kScaleThumbLength = 30;
// Half of the scale thumb's 30, so the middle-button jump maps the mouse to the middle of the
// thumb.
constexpr int32_t kMiddleOffsetScale = 15;
// Half of the fixed thumb's 17, rounded down, for the same purpose.
constexpr int32_t kMiddleOffsetFixed = 8;

// One scrollbar is tracked at a time: the mode of its press and the thumb
// position its drag began at.
QVScrollbarMode s_mode = QVScrollbarMode::None;
// The drag is always worked out from this position, not from the last one, so rounding does not
// add up over many mouse moves.
double s_dragStart = 0.0;

constexpr uint32_t kThemeClassScale = 18;
constexpr uint32_t kThemeClassProgress = 15;
constexpr uint32_t kThemeClassSmall = 19;
constexpr uint32_t kThemeClassScrollbar = 17;

bool IsLineMode(QVScrollbarMode mode)
{
    return mode == QVScrollbarMode::LineDec || mode == QVScrollbarMode::LineInc;
}

// Coordinates are 16 bits wide. Sums are made in a wider type and limited here, as a plain cast
// could wrap a far position to the opposite side.
int16_t Clamp16(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Sizes are unsigned, so a negative result must become 0; a cast would turn it into a huge width.
uint16_t ClampSize(int64_t value)
{
    return uint16_t(std::clamp<int64_t>(value, 0, UINT16_MAX));
}

// Shrinks the rectangle on all four sides: 100 by 16 inset by 2 gives 96 by 12. A side shorter
// than twice the inset ends as 0.
QVRectangle Inset(const QVRectangle& rect, int32_t by)
{
    return { Clamp16(int32_t(rect.x) + by), Clamp16(int32_t(rect.y) + by),
        ClampSize(int32_t(rect.width) - 2 * by), ClampSize(int32_t(rect.height) - 2 * by) };
}

// The start and length of a rectangle along the bar.
struct Span {
    int32_t lead;
    int32_t length;
    int32_t Trail() const { return lead + length; }
};

// Together with Across, this lets the geometry be written once for both directions: along is the
// way the thumb travels, across is the bar's thickness.
Span Along(const QVRectangle& rect, bool horizontal)
{
    return horizontal ? Span { rect.x, rect.width } : Span { rect.y, rect.height };
}

int32_t Across(const QVRectangle& rect, bool horizontal)
{
    return horizontal ? rect.height : rect.width;
}

// A rectangle of the span along the bar and the bar's extent across it.
QVRectangle FromSpan(const QVRectangle& bar, bool horizontal, int32_t lead, int32_t length)
{
    if (horizontal) return { Clamp16(lead), bar.y, ClampSize(length), bar.height };
    return { bar.x, Clamp16(lead), bar.width, ClampSize(length) };
}

constexpr uint32_t kScrollbarFlagsDefault
    = kQVObjectFlagsDefault | kQVObjectFlagTraversalOn | kQVScrollbarFlagHorizontal;

} // namespace

QVScrollbarMode QVScrollbar::GetMode()
{
    return s_mode;
}

void QVScrollbar::SetMode(QVScrollbarMode mode)
{
    s_mode = mode;
}

QVScrollbar::QVScrollbar()
    : QVControl(kScrollbarFlagsDefault)
{
    m_rect = { 0, 0, kQVScrollbarDefaultSize, kQVScrollbarDefaultSize };
}

// The texts are shared by taking another reference, which the destructor of each copy gives back.
// The bar length and the drag's mouse position are not carried over; Open and SetRect work out the
// length anew.
QVScrollbar::QVScrollbar(const QVScrollbar& other)
    : QVControl(other)
    , m_thumbPosition(other.m_thumbPosition)
    , m_thumbSize(other.m_thumbSize)
    , m_lineInc(other.m_lineInc)
    , m_pageInc(other.m_pageInc)
    , m_startValue(other.m_startValue)
    , m_endValue(other.m_endValue)
    , m_formatWidth(other.m_formatWidth)
    , m_formatMaxDecimals(other.m_formatMaxDecimals)
    , m_formatMinDecimals(other.m_formatMinDecimals)
{
    if (other.m_startText != nullptr) m_startText = QVStringRef(QVValueRetain(other.m_startText));
    if (other.m_endText != nullptr) m_endText = QVStringRef(QVValueRetain(other.m_endText));
}

QVScrollbar::~QVScrollbar()
{
    if (m_startText != nullptr) QVValueRelease(m_startText);
    if (m_endText != nullptr) QVValueRelease(m_endText);
}

uint32_t QVScrollbar::GetType() const
{
    return kQVObjectTypeScrollbar;
}

const char* QVScrollbar::GetTypeString() const
{
    return "scrollbar";
}

bool QVScrollbar::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnScrollbar(*this);
}

// Returns null when memory runs out instead of throwing, so callers have to test the result.
QVControl* QVScrollbar::Clone()
{
    return new (std::nothrow) QVScrollbar(*this);
}

// A checked cast: null goes in and comes out as null, and an object of another type gives null as
// well.
QVScrollbar* QVScrollbarOf(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeScrollbar
        ? static_cast<QVScrollbar*>(object)
        : nullptr;
}

uint32_t QVScrollbar::GetThemeClass() const
{
    // A class set on the object itself wins over the one derived from the style.
    if (GetThemeClassValue() != 0) return GetThemeClassValue();
    if (IsScale()) return kThemeClassScale;
    if (IsProgress()) return kThemeClassProgress;
    // A small scrollbar: too short for its widget kind's full look.
    return GetWidgetKind() == kQVThemeWidgetScrollbar ? kThemeClassScrollbar : kThemeClassSmall;
}

// -- Values.

QVStringRef QVScrollbar::GetStartText() const
{
    return m_startText != nullptr ? m_startText : kQVEmptyString;
}

QVStringRef QVScrollbar::GetEndText() const
{
    return m_endText != nullptr ? m_endText : kQVEmptyString;
}

uint32_t QVScrollbar::GetStyle() const
{
    if (IsScale()) return kQVScrollbarStyleScale;
    if (IsProgress()) return kQVScrollbarStyleProgress;
    return kQVScrollbarStyleScrollbar;
}

void QVScrollbar::SetStyleValue(uint32_t style)
{
    // Both style bits are cleared before one is set, so a scrollbar is never scale and progress at
    // once. Any other style value leaves the plain scrollbar.
    m_flags &= ~(kQVScrollbarFlagScale | kQVScrollbarFlagProgress);
    if (style == kQVScrollbarStyleScale) m_flags |= kQVScrollbarFlagScale;
    if (style == kQVScrollbarStyleProgress) m_flags |= kQVScrollbarFlagProgress;
    // Showing the value belongs to scales, so the flag is dropped when the style moves away from
    // that.
    if (!IsScale()) m_flags &= ~kQVScrollbarFlagShowValue;
}

void QVScrollbar::ResetRange()
{
    m_startValue = 0.0;
    m_endValue = kQVScrollbarDefaultEnd;
    if (m_startText != nullptr) QVValueRelease(m_startText);
    if (m_endText != nullptr) QVValueRelease(m_endText);
    // Null texts stand for the default range. The pointers must be cleared after the release, or
    // the next change or the destructor would release them a second time.
    m_startText = nullptr;
    m_endText = nullptr;
    m_flags &= ~kQVScrollbarFlagRangeSet;
}

// Sets one end of the range from text and returns false, with nothing changed, when the text is
// not a number. Empty text resets both ends, not just the one named.
bool QVScrollbar::SetRangeEnd(bool start, QVStringRef text)
{
    if (QVStringIsEmpty(text)) {
        ResetRange();
        return true;
    }
    double value = 0.0;
    if (!QVUtilStringParseDouble(text, value)) return false;
    (start ? m_startValue : m_endValue) = value;
    // A range that comes out equal to the default is treated as never set: the texts and the range
    // flag are dropped.
    if (m_startValue == 0.0 && m_endValue == kQVScrollbarDefaultEnd) {
        ResetRange();
        return true;
    }
    m_flags |= kQVScrollbarFlagRangeSet;
    QVStringRef& slot = start ? m_startText : m_endText;
    if (slot != nullptr) QVValueRelease(slot);
    // The text is kept beside the number so that it reads back as it was written: "0.50" does not
    // become "0.5".
    slot = QVStringRef(QVValueRetain(text));
    return true;
}

bool QVScrollbar::SetNumberFormat(uint16_t width, uint16_t max_decimals, uint16_t min_decimals)
{
    if (width == m_formatWidth && max_decimals == m_formatMaxDecimals
        && min_decimals == m_formatMinDecimals)
        return false;
    // A number format of its own also counts as a set range, so the same flag marks it.
    m_flags |= kQVScrollbarFlagRangeSet;
    m_formatWidth = width;
    m_formatMaxDecimals = max_decimals;
    m_formatMinDecimals = min_decimals;
    return true;
}

// Returns a new string that the caller must release, or null when formatting fails.
QVStringRef QVScrollbar::FormatPosition() const
{
    QVStringRef text = nullptr;
    if (!QVUtilRealToString(
            m_thumbPosition, m_formatWidth, m_formatMaxDecimals, m_formatMinDecimals, &text))
        return nullptr;
    return text;
}

// Sets all values in one go for an embedding control, without a redraw or a message. A page step
// equals the thumb's size, and the range always starts at 0.
void QVScrollbar::SetValues(double position, double thumb_size, double line_inc, double end_value)
{
    m_thumbPosition = position;
    m_thumbSize = thumb_size;
    m_lineInc = line_inc;
    m_pageInc = thumb_size;
    m_endValue = end_value;
    m_startValue = 0.0;
}

void QVScrollbar::SetThumbPosition(double position)
{
    // Moves the thumb without messages or limits; an unchanged position costs no redraw. MoveThumb
    // is the route that tells scripts.
    if (position == m_thumbPosition) return;
    m_thumbPosition = position;
    Redraw();
}

bool QVScrollbar::IsDisabled() const
{
    if ((m_flags & kQVObjectFlagDisabled) != 0) return true;
    // Outside the Motif look, a plain scrollbar whose thumb covers the whole range has nowhere to
    // go and counts as disabled, for example a thumb of 100 in a range of 0 to 100.
    return g_properties.look_and_feel != kLookMotif && IsPlain()
        && m_thumbSize == std::fabs(m_endValue - m_startValue);
}

void QVScrollbar::Redraw()
{
    if (!IsOpen()) return;
    // An embedded bar dirties just its own rectangle, a free-standing one its effective rectangle.
    if (QVStack* stack = QVStackOf(*this))
        stack->DirtyRect(m_embedded ? m_rect : GetEffectiveRect());
}

void QVScrollbar::AfterPropertyChange()
{
    m_flags |= kQVScrollbarFlagValuesSet;
    if (!IsOpen()) return;
    // The length is worked out before the redraw because a changed format or text can alter the
    // space left for the bar.
    ComputeBarLength();
    Redraw();
}

// -- Moving the thumb.

bool QVScrollbar::SendsMessages() const
{
    return (m_stateFlags & kQVObjectStateMessagesBlocked) == 0;
}

QVExecStatus QVScrollbar::SendPosition(QVNameRef message, QVStringRef text)
{
    // Blocked messages report a normal status, so MoveThumb takes the message as handled and does
    // not try the drag message next.
    if (!SendsMessages()) return kQVExecStatusNormal;
    return MessageWithValue(message, text);
}

// Limits the position, stores it and tells scripts and the owner. For a plain bar the position is
// the thumb's leading edge, so the thumb's size is kept free at the far end: range 0 to 100 with
// thumb 20 turns 95 into 80. In a falling range from 100 to 0 the thumb extends downward, and 5
// becomes 20.
void QVScrollbar::MoveThumb(double position, QVNameRef message)
{
    const double range = std::fabs(m_endValue - m_startValue);
    // A thumb larger than the range is cut to it for good; otherwise the subtraction below could
    // put the position outside the range.
    if (m_thumbSize > range) m_thumbSize = range;
    const double size = IsPlain() ? m_thumbSize : 0.0;
    double value = position;
    if (m_endValue > m_startValue) {
        if (position < m_startValue)
            value = m_startValue;
        else if (position + size > m_endValue)
            value = m_endValue - size;
    } else {
        if (position > m_startValue)
            value = m_startValue;
        else if (position - size < m_endValue)
            value = m_endValue + size;
    }
    const bool changed = value != m_thumbPosition;
    m_thumbPosition = value;
    if (changed) MarkStackEdited(kQVPropertyThumbPosition);
    // An unchanged position ends the work, except in the line modes: pressing an arrow at the end
    // of the range still sends its message.
    if (!changed && !IsLineMode(s_mode)) return;
    // A closed or hidden bar keeps its new value but sends no message and does not scroll its
    // owner, unless the stack shows invisible objects.
    if (!IsOpen() || !((m_flags & kQVObjectFlagVisible) != 0 || StackShowsInvisibles())) return;
    if (changed) Redraw();
    QVObjectHandle self(this);
    QVStringRef text = FormatPosition();
    if (text == nullptr) return;
    QVExecStatus status = SendPosition(message, text);
    // When no handler takes the specific message, the general drag message follows, so a script
    // can handle that one alone. A message that was the drag message already is not sent twice.
    if (self.IsValid() && message != kQVNameScrollbarDrag
        && (status == kQVExecStatusPass || status == kQVExecStatusNotHandled))
        SendPosition(kQVNameScrollbarDrag, text);
    // The text is released even if a handler destroyed the scrollbar; members such as m_owner may
    // be read only after the handle is checked.
    QVValueRelease(text);
    if (self.IsValid() && m_owner != nullptr) m_owner->SyncScrollFromScrollbars();
}

// -- Geometry.

void QVScrollbar::ComputeBarLength()
{
    const bool horizontal = m_rect.height < m_rect.width;
    if ((m_flags & kQVScrollbarFlagShowValue) == 0) {
        m_barLength = horizontal ? m_rect.height : m_rect.width;
        return;
    }
    if (horizontal) {
        const int32_t label
            = g_properties.look_and_feel == kLookMotif ? MeasureText(kQVEmptyString).height : 0;
        m_barLength = ClampSize(int32_t(m_rect.height) - label);
        return;
    }
    // At least 1, because the width is a divisor below.
    const int32_t w = std::max<int32_t>(1, m_rect.width);
    uint32_t count = std::max<uint32_t>(1, m_formatWidth);
    count = std::max(count, QVStringGetLength(GetStartText()));
    // The label is as wide as the longest of the number format and the two end texts; without an
    // end text, five characters are assumed.
    count = std::max(count, m_endText == nullptr ? 5u : QVStringGetLength(GetEndText()));
    QVStringRef zero = nullptr;
    int32_t digit = 0;
    if (QVStringCreateWithCString("0", &zero)) {
        digit = MeasureText(zero).width;
        QVValueRelease(zero);
    }
    const int32_t n = int32_t(count) * digit;
    // For example, a width of 80 with a label of 40 gives 80 - (40 * 40 / 80) - 40 = 20 for the
    // bar.
    m_barLength = ClampSize(w - ((w - n) * n / w) - n);
}

QVRectangle QVScrollbar::GetBarRect() const
{
    QVRectangle bar = m_rect;
    if ((m_flags & kQVScrollbarFlagShowValue) == 0) return bar;
    // A vertical bar keeps its left side and loses width to the label. A horizontal one gives up
    // height only in the Motif look, and there the bar sits at the bottom with the label above it.
    if (!IsHorizontal()) {
        bar.width = m_barLength;
    } else if (g_properties.look_and_feel == kLookMotif) {
        bar.y = Clamp16(int32_t(bar.y) + bar.height - m_barLength);
        bar.height = m_barLength;
    }
    return bar;
}

int32_t QVScrollbar::ArrowLength() const
{
    if (IsScale()) return 0;
    const QVRectangle bar = GetBarRect();
    // Arrows are nearly square: a bar 16 thick has arrows of 15. A scale has none, so its whole
    // length is track.
    return std::max<int32_t>(0, Across(bar, IsHorizontal()) - 1);
}

// Maps a value to the thumb's rectangle in pixels. DragTo also calls it for values other than the
// current one, so it must depend on its argument and not on m_thumbPosition. Offsets and the range
// carry the same sign, so falling ranges need no separate path for the fractions.
QVRectangle QVScrollbar::ComputeThumbRect(double value) const
{
    const uint32_t look = g_properties.look_and_feel;
    const bool horizontal = IsHorizontal();
    QVRectangle bar = GetBarRect();
    // Leaves out the border before anything is measured. Only a horizontal scale goes without this
    // inset, unless it has a border in the Motif look.
    if (((m_flags & kQVObjectFlagShowBorder) != 0 && look == kLookMotif) || !IsScale()
        || !horizontal)
        bar = Inset(bar, look == kLookMacintosh ? 1 : GetBorderWidthValue());
    const double d = m_endValue - m_startValue;
    const double offset = value - m_startValue;
    const Span along = Along(bar, horizontal);

    if (IsPlain()) {
        const bool stubby
            = horizontal ? m_rect.width <= 3 * m_rect.height : m_rect.height <= 3 * m_rect.width;
        // A bar no longer than three times its thickness has no useful room for a thumb, so it
        // gets a length of 0: a bar 48 wide and 16 high qualifies. The same goes for a thumb size
        // of 0.
        if (m_thumbSize == 0.0 || stubby) return FromSpan(bar, horizontal, along.lead, 0);
    }
    if (IsScale()) {
        if (!horizontal) {
            // The thumb's own 30 pixels are taken off the travel: height 130 with value 50 in 0 to
            // 100 puts it 50 below the top. An empty range must not reach the division, so it
            // stays at the top.
            const int32_t top = d == 0.0
                ? bar.y
                : bar.y + int32_t((int32_t(bar.height) - kScaleThumbLength) * offset / d);
            return { bar.x, Clamp16(top), bar.width, uint16_t(kScaleThumbLength) };
        }
        int32_t width = 0;
        int32_t height = 0;
        if (look == kLookMotif) {
            width = kScaleThumbLength;
            height = bar.height;
        } else if (look == kLookMacintosh) {
            bar.x = Clamp16(int32_t(bar.x) + 7);
            bar.width = ClampSize(int32_t(bar.width) - 11);
            width = 15;
            height = 16;
        } else {
            // Below a height of 26 the thumb narrows in proportion: a bar 13 high gets a thumb 5
            // wide and 7 high.
            width = bar.height < 26 ? bar.height * 11 / 26 : 11;
            height = std::min<int32_t>(bar.height, 26) - 6;
        }
        const int32_t left
            = d == 0.0 ? bar.x : bar.x + int32_t((int32_t(bar.width) - width) * offset / d);
        return { Clamp16(left), bar.y, ClampSize(width), ClampSize(height) };
    }

    const int32_t a = Across(bar, horizontal);
    if (!g_properties.proportional_thumbs) {
        // The furthest position is the end less the thumb's size, so the span is shortened by it
        // to make the fraction reach 1. With length 230, arrows 15, range 0 to 100 and thumb 20,
        // value 80 starts at 15 + 183 = 198 and ends at 215, where the arrow begins.
        const double span = m_endValue > m_startValue ? d - m_thumbSize : d + m_thumbSize;
        const int32_t room = along.length - 2 * a - kFixedThumbLength;
        const int32_t lead = along.lead + a + (span == 0.0 ? 0 : int32_t(room * offset / span));
        return FromSpan(bar, horizontal, lead, kFixedThumbLength);
    }
    const int32_t track = along.lead + a;
    const int32_t length = along.length - 2 * a + 1;
    const double magnitude = std::fabs(d);
    // Covers the whole track when the thumb spans the range, and keeps an empty range away from
    // the divisions below.
    if (d == 0.0 || m_thumbSize == magnitude)
        return FromSpan(bar, horizontal, track, std::max(0, length - 1));
    // With track 15, length 201, range 0 to 100 and thumb 20, value 80 gives a lead of 15 + 160 =
    // 175 and a thumb of 40, which ends at 215.
    int32_t lead = track + int32_t(offset * length / d);
    int32_t thumb = int32_t(m_thumbSize * length / magnitude);
    const int32_t minimum
        = look == kLookMacintosh && !QVThemeIsLoaded() ? a : kQVScrollbarMinimumThumb;
    if (thumb < minimum) {
        // The lengthened thumb moves back in proportion to how far along it
        // is, so that at the end of the range it still ends at the track's.
        const double along_range = m_thumbSize + std::fabs(offset);
        // For example, with track 15, length 201, a minimum of 15 and thumb size 1 in 0 to 100,
        // value 99 gives a lead of 213 and a thumb of 2. The lead moves back by 13 to 200, and the
        // thumb of 15 ends at 215.
        lead -= int32_t(along_range * (minimum - thumb) / magnitude);
        lead = std::max(lead, track);
        thumb = minimum;
    }
    return FromSpan(bar, horizontal, lead, thumb);
}

// Tells which part lies at a point along the bar; the position across it is not looked at. Arrows
// are tested first, so they win where a thumb would overlap them.
QVScrollbarPart QVScrollbar::HitPart(int32_t along) const
{
    const bool horizontal = IsHorizontal();
    const Span bar = Along(GetBarRect(), horizontal);
    const int32_t a = ArrowLength();
    if (along < bar.lead + a) return QVScrollbarPart::DecArrow;
    if (along > bar.Trail() - a) return QVScrollbarPart::IncArrow;
    const Span thumb = Along(ComputeThumbRect(m_thumbPosition), horizontal);
    if (along < thumb.lead) return QVScrollbarPart::TrackBefore;
    if (along > thumb.Trail()) return QVScrollbarPart::TrackAfter;
    return QVScrollbarPart::Thumb;
}

// -- Life on a card.

void QVScrollbar::UpdateOrientation()
{
    // A square counts as vertical. ComputeBarLength uses the same comparison, and the two must
    // agree, since GetBarRect combines the flag with the length.
    const uint32_t horizontal
        = m_rect.height < m_rect.width ? uint32_t(kQVScrollbarFlagHorizontal) : 0u;
    m_flags = (m_flags & ~uint32_t(kQVScrollbarFlagOrientationMask)) | horizontal;
}

void QVScrollbar::Open()
{
    // Asked before QVControl::Open runs, so that the border and size defaults apply only when the
    // bar was closed until now.
    const bool first = !IsOpen();
    QVControl::Open();
    // An embedded scrollbar is as thick as its owner's scrollbar width says.
    // A narrow bar widens to the usual size, except under the theme whose
    // bars are narrow, where the usual size narrows.
    if (first && IsPlain() && !m_embedded) {
        SetBorderWidthValue(kOpenBorderWidth);
        const bool narrow_theme = QVThemeDrawingId() == kQVThemeIdSeven;
        const uint16_t from = narrow_theme ? kQVScrollbarDefaultSize : kNarrowSize;
        const uint16_t to = narrow_theme ? kNarrowSize : kQVScrollbarDefaultSize;
        // Only an exact match is changed, on either side, so a bar given another thickness keeps
        // it.
        if (m_rect.width == from) m_rect.width = to;
        if (m_rect.height == from) m_rect.height = to;
    }
    // Orientation and length come last because the lines above may have changed the sides they are
    // worked out from.
    UpdateOrientation();
    ComputeBarLength();
}

void QVScrollbar::SetRect(const QVRectangle& rect)
{
    QVControl::SetRect(rect);
    // Both follow from the sides, so they are renewed after the base class has taken the new
    // rectangle.
    UpdateOrientation();
    ComputeBarLength();
}

// -- The mouse.

void QVScrollbar::MiddleButtonJump()
{
    const bool horizontal = IsHorizontal();
    const Span bar = Along(GetBarRect(), horizontal);
    const int32_t mouse = horizontal ? g_mousePoint.x : g_mousePoint.y;
    const bool fixed = IsScale() || !g_properties.proportional_thumbs;
    const int32_t offset = IsScale()        ? kMiddleOffsetScale
        : !g_properties.proportional_thumbs ? kMiddleOffsetFixed
                                            : ArrowLength();
    double base = m_startValue;
    // With a proportional thumb the base moves by half a thumb so that its middle lands under the
    // mouse. Bar length 230, offset 15, range 0 to 100, thumb 20 and the mouse at 115 give -10 +
    // 100 * 100 / 200 = 40, and the thumb spans 40 to 60.
    if (!fixed) base += m_endValue > m_startValue ? -m_thumbSize / 2 : m_thumbSize / 2;
    const int32_t room = bar.length - 2 * offset;
    // A bar no longer than its two offsets has no room to map the mouse
    // into: the jump goes to the start.
    const double position = room <= 0
        ? m_startValue
        : base + double(mouse - bar.lead - offset) * (m_endValue - m_startValue) / room;
    MoveThumb(position, kQVNameScrollbarDrag);
    // The drag goes on from where the jump ended, so moving the mouse with the button still down
    // does not make the thumb leap.
    s_dragStart = m_thumbPosition;
    m_dragMouse = mouse;
}

bool QVScrollbar::MouseDown(uint32_t button)
{
    // A second button pressed during a press is refused, so one press cannot disturb the mode of
    // another.
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    m_stateFlags |= kQVControlStateHeld;
    if (g_properties.look_and_feel != kLookMacintosh && (m_flags & kQVObjectFlagTraversalOn) != 0
        && !IsFocused())
        if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(this);
    QVObjectHandle self(this);
    if (button == 3) {
        if (SendsMessages()) QVSendWithNumber(*this, kQVNameMouseDown, 3);
        return true;
    }
    if (button == 2) {
        QVExecStatus status = SendsMessages() ? QVSendWithNumber(*this, kQVNameMouseDown, 2)
                                              : kQVExecStatusNotHandled;
        if (!self.IsValid()) return true;
        // The jump happens only when no handler finished the message normally, so a script can
        // replace it.
        if (status != kQVExecStatusNormal) {
            m_stateFlags |= kQVScrollbarStateDragging;
            MiddleButtonJump();
        }
        return true;
    }
    // An embedded bar works as under the browse tool whatever tool is chosen, as it belongs to its
    // owner.
    const QVTool tool = m_embedded ? QVTool::Browse : QVCurrentTool();
    if (tool == QVTool::Help) return true;
    if (tool == QVTool::Pointer || tool == QVTool::Scrollbar) {
        EditMouseDown(EditStart::Click);
        return true;
    }
    if (tool != QVTool::Browse) {
        // The hold is given back because this press is not taken; otherwise the next press would
        // be refused.
        m_stateFlags &= ~kQVControlStateHeld;
        return false;
    }
    if (SendsMessages()) QVSendWithNumber(*this, kQVNameMouseDown, 1);
    if (!self.IsValid()) return true;
    // A progress bar takes no tracking: its press is the message alone.
    if (IsProgress()) {
        // Without the hold, the MouseUp that follows finds no press to end and returns false.
        m_stateFlags &= ~kQVControlStateHeld;
        return true;
    }
    const bool horizontal = IsHorizontal();
    const int32_t mouse = horizontal ? g_mousePoint.x : g_mousePoint.y;
    const bool shift = (g_modifierState & kQVModifierShift) != 0;
    switch (HitPart(mouse)) {
    case QVScrollbarPart::DecArrow:
        // Shift turns an arrow press into a jump to that end of the range; such a jump starts no
        // repeat timer.
        s_mode = shift ? QVScrollbarMode::Beginning : QVScrollbarMode::LineDec;
        break;
    case QVScrollbarPart::IncArrow:
        s_mode = shift ? QVScrollbarMode::End : QVScrollbarMode::LineInc;
        break;
    case QVScrollbarPart::TrackBefore:
        s_mode = QVScrollbarMode::PageDec;
        break;
    case QVScrollbarPart::TrackAfter:
        s_mode = QVScrollbarMode::PageInc;
        break;
    case QVScrollbarPart::Thumb:
        s_mode = QVScrollbarMode::None;
        break;
    }
    switch (s_mode) {
    case QVScrollbarMode::Beginning:
        MoveThumb(0.0, kQVNameScrollbarBeginning);
        break;
    case QVScrollbarMode::End:
        MoveThumb(m_endValue, kQVNameScrollbarEnd);
        break;
    case QVScrollbarMode::LineDec:
    case QVScrollbarMode::LineInc:
        // The first step comes at once, and this message name makes TrackStep wait for the longer
        // repeat delay before the second.
        TrackStep(kQVNameInternal);
        // The step has sent messages, so the handle is asked before the bar is drawn again.
        if (self.IsValid()) Redraw();
        break;
    case QVScrollbarMode::PageDec:
    case QVScrollbarMode::PageInc:
        TrackStep(kQVNameInternal);
        break;
    case QVScrollbarMode::None:
        m_stateFlags |= kQVScrollbarStateDragging;
        // Where the thumb and the mouse were at the press; DragTo measures the mouse's travel from
        // this pair.
        s_dragStart = m_thumbPosition;
        m_dragMouse = mouse;
        if (g_properties.look_and_feel == kLookMacintosh) Redraw();
        break;
    }
    return true;
}

bool QVScrollbar::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseUp(button, release);
    m_stateFlags &= ~kQVControlStateHeld;
    auto send_release = [&](int32_t number) {
        if (!SendsMessages()) return;
        const QVRectangle& r = m_rect;
        const bool inside = g_mousePoint.x >= r.x && g_mousePoint.x < r.x + r.width
            && g_mousePoint.y >= r.y && g_mousePoint.y < r.y + r.height;
        // The release message replaces the up message when the mouse has left the rectangle or the
        // caller asks for a release.
        QVSendWithNumber(*this, inside && !release ? kQVNameMouseUp : kQVNameMouseRelease, number);
    };
    if (button != 1) {
        if ((m_stateFlags & kQVScrollbarStateDragging) != 0) {
            m_stateFlags &= ~kQVScrollbarStateDragging;
            Redraw();
        }
        send_release(int32_t(button));
        return true;
    }
    const QVTool tool = m_embedded ? QVTool::Browse : QVCurrentTool();
    if (tool == QVTool::Browse) {
        if ((m_stateFlags & kQVScrollbarStateDragging) == 0) {
            // The mode is remembered before it is cleared, since an arrow press is the only one
            // here that needs a redraw. Clearing it also stops the repeats, because TrackStep does
            // nothing without a mode.
            const bool line = IsLineMode(s_mode);
            s_mode = QVScrollbarMode::None;
            if (line) Redraw();
        } else {
            m_stateFlags &= ~kQVScrollbarStateDragging;
            if (g_properties.look_and_feel == kLookMacintosh) Redraw();
        }
        send_release(1);
        return true;
    }
    if (tool == QVTool::Pointer || tool == QVTool::Scrollbar) {
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    return true;
}

bool QVScrollbar::MouseDoubleDown(uint32_t button)
{
    // The second press of a double click counts as a full press, so quick clicks on an arrow each
    // move the thumb.
    if (button == 1 && (m_embedded || QVCurrentTool() == QVTool::Browse)) return MouseDown(1);
    return QVControl::MouseDoubleDown(button);
}

bool QVScrollbar::MouseDoubleUp(uint32_t button)
{
    if (button == 1 && (m_embedded || QVCurrentTool() == QVTool::Browse)) return MouseUp(1, false);
    return QVControl::MouseDoubleUp(button);
}

// Turns the mouse's travel since the press into a new value. It works with the thumb's middle,
// which runs between its places at the two ends of the range, and scales that fraction to the
// range less the thumb's size.
void QVScrollbar::DragTo(int32_t x, int32_t y)
{
    if (m_startValue == m_endValue) return;
    const bool horizontal = IsHorizontal();
    const double magnitude = std::fabs(m_endValue - m_startValue);
    const double size = IsScale() ? 0.0 : std::min(m_thumbSize, magnitude);
    const bool ascending = m_endValue > m_startValue;
    const Span r0 = Along(ComputeThumbRect(s_dragStart), horizontal);
    const Span r1 = Along(ComputeThumbRect(m_startValue), horizontal);
    const Span r2
        = Along(ComputeThumbRect(ascending ? m_endValue - size : m_endValue + size), horizontal);
    int32_t travel = r2.Trail() - r1.lead - r0.length;
    // A thumb that fills the track has no travel; 1 avoids a division by zero.
    if (travel == 0) travel = 1;
    const int32_t lo = r1.lead + r0.length / 2;
    const int32_t mouse = horizontal ? x : y;
    int32_t centre = r0.lead + r0.length / 2 + (mouse - m_dragMouse);
    // The middle is held within its travel, so a mouse past the end of the bar leaves the thumb at
    // that end. Both limits use min and max because the travel may be negative.
    centre = std::max(std::min(centre, std::max(lo, lo + travel)), std::min(lo, lo + travel));
    // With travel 160, lo 35 and a middle of 115 at the press, a move of 20 gives 135 and a
    // fraction of 100 / 160 = 0.625. In 0 to 100 with thumb 20 that is position 50.
    const double fraction = double(centre - lo) / travel;
    const double span = (magnitude - size) * fraction;
    MoveThumb(ascending ? m_startValue + span : m_startValue - span, kQVNameScrollbarDrag);
}

bool QVScrollbar::MouseMove(int32_t x, int32_t y)
{
    // A drag keeps the mouse even when it has left the bar, so this comes before the tests for
    // visibility and tool.
    if ((m_stateFlags & kQVScrollbarStateDragging) != 0) {
        DragTo(x, y);
        return true;
    }
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    const QVTool tool = m_embedded ? QVTool::Browse : QVCurrentTool();
    if (tool == QVTool::Browse && IsDisabled()) return false;
    return QVControl::MouseMove(x, y);
}

// -- Repeats.

void QVScrollbar::TrackStep(QVNameRef message)
{
    // A tick left over from a press already released steps nothing: the
    // mode it would read is the next press's, perhaps on another bar.
    if ((m_stateFlags & kQVControlStateHeld) == 0) return;
    // The button is up but no release reached the bar, so the press is ended here, or the thumb
    // would run on by itself.
    if (g_mouseButtonState == 0) {
        MouseUp(1, false);
        return;
    }
    if (s_mode == QVScrollbarMode::None) return;
    // The next tick is ordered before the thumb moves, because the move's messages may destroy
    // this object. The first wait is the repeat delay, later ones the faster repeat rate.
    QVObjectAddTimer(*this, kQVNameInternal2,
        message == kQVNameInternal ? g_properties.repeat_delay : g_properties.repeat_rate);
    QVObjectHandle self(this);
    const bool horizontal = IsHorizontal();
    const int32_t mouse = horizontal ? g_mousePoint.x : g_mousePoint.y;
    const double step = IsScale() ? m_pageInc : m_pageInc - m_lineInc;
    switch (s_mode) {
    case QVScrollbarMode::LineDec:
        MoveThumb(m_thumbPosition - m_lineInc, kQVNameScrollbarLineDec);
        break;
    case QVScrollbarMode::LineInc:
        MoveThumb(m_thumbPosition + m_lineInc, kQVNameScrollbarLineInc);
        break;
    case QVScrollbarMode::PageDec:
        MoveThumb(m_thumbPosition - step, kQVNameScrollbarPageDec);
        // Once the thumb has passed the mouse the paging stops; the timer already ordered then
        // finds no mode and does nothing.
        if (self.IsValid() && mouse > Along(ComputeThumbRect(m_thumbPosition), horizontal).Trail())
            s_mode = QVScrollbarMode::None;
        break;
    case QVScrollbarMode::PageInc:
        MoveThumb(m_thumbPosition + step, kQVNameScrollbarPageInc);
        if (self.IsValid() && mouse < Along(ComputeThumbRect(m_thumbPosition), horizontal).lead)
            s_mode = QVScrollbarMode::None;
        break;
    default:
        break;
    }
    if (!self.IsValid()) return;
    QVObject* parent = GetParent();
    // MoveThumb skips its own sync when it returns early, so the parent is brought in line here as
    // well, unless the parent is a card.
    if (parent != nullptr && parent->GetType() != kQVObjectTypeCard)
        if (QVControl* owner = QVControlOf(parent)) owner->SyncScrollFromScrollbars();
}

QVExecStatus QVScrollbar::Timer(QVNameRef message, QVParameter* parameters)
{
    if (message == kQVNameInternal || message == kQVNameInternal2) {
        TrackStep(message);
        return kQVExecStatusNormal;
    }
    // Taken without any action, so it does not go on to the base class.
    if (message == kQVNameInternal3) return kQVExecStatusNormal;
    return QVControl::Timer(message, parameters);
}

// -- Keys.

bool QVScrollbar::KeyDown(QVStringRef text, uint32_t key)
{
    // Scripts see the key first, and a handled key moves nothing. With messages blocked, the key
    // works on the thumb directly.
    if (SendsMessages() && QVObject::KeyDown(text, key)) return true;
    constexpr uint32_t kKeyHome = 0xFF50;
    constexpr uint32_t kKeyPageUp = 0xFF55;
    constexpr uint32_t kKeyPageDown = 0xFF56;
    constexpr uint32_t kKeyEnd = 0xFF57;
    switch (key) {
    case kKeyHome:
        MoveThumb(0.0, kQVNameScrollbarBeginning);
        break;
    case kQVKeyLeft:
    case kQVKeyUp:
        MoveThumb(m_thumbPosition - m_lineInc, kQVNameScrollbarLineDec);
        break;
    case kQVKeyRight:
    case kQVKeyDown:
        MoveThumb(m_thumbPosition + m_lineInc, kQVNameScrollbarLineInc);
        break;
    case kKeyPageUp:
        MoveThumb(m_thumbPosition - m_pageInc, kQVNameScrollbarPageDec);
        break;
    case kKeyPageDown:
        MoveThumb(m_thumbPosition + m_pageInc, kQVNameScrollbarPageInc);
        break;
    case kKeyEnd:
        MoveThumb(m_endValue, kQVNameScrollbarEnd);
        break;
    default:
        return false;
    }
    // A mouse-up message follows a move by key, as it does after a click, so a script that acts at
    // the end of a change works for both.
    if (SendsMessages()) QVSendWithNumber(*this, kQVNameMouseUp, 1);
    return true;
}

// -- The services of embedding controls.

namespace {

QVControl* CreateEmbedded(QVControl& owner, QVScrollbarAxis axis)
{
    // The scrollbar template, if there is one, supplies the starting values through a clone;
    // otherwise a fresh object is used. Either may fail for lack of memory, which returns null.
    QVScrollbar* original = QVScrollbarOf(g_templates.scrollbar);
    QVScrollbar* scrollbar = original != nullptr ? static_cast<QVScrollbar*>(original->Clone())
                                                 : new (std::nothrow) QVScrollbar;
    if (scrollbar == nullptr) return nullptr;
    constexpr uint32_t kFromOwner = kQVObjectFlagThreeD | kQVObjectFlagDisabled;
    // Focus by traversal is switched off so that a press on the bar does not take the key focus
    // from elsewhere. The three-D and disabled flags follow the owner, and the axis decides the
    // orientation.
    uint32_t flags
        = (scrollbar->GetFlags()
              & ~(kQVObjectFlagTraversalOn | kFromOwner | kQVScrollbarFlagOrientationMask))
        | (owner.GetFlags() & kFromOwner);
    if (axis == QVScrollbarAxis::Horizontal) flags |= kQVScrollbarFlagHorizontal;
    scrollbar->SetFlagsValue(flags);
    scrollbar->SetEmbedded();
    scrollbar->SetOwner(&owner);
    return scrollbar;
}

// Copies a bar for a copied owner. Unlike CreateEmbedded it takes the opaque flag from the owner
// too and keeps the orientation of the original. A control that is not a scrollbar gives null.
QVControl* CopyEmbedded(QVControl& owner, const QVControl& control)
{
    const QVScrollbar* original = QVScrollbarOf(const_cast<QVControl*>(&control));
    if (original == nullptr) return nullptr;
    auto* scrollbar = new (std::nothrow) QVScrollbar(*original);
    if (scrollbar == nullptr) return nullptr;
    constexpr uint32_t kFromOwner
        = kQVObjectFlagThreeD | kQVObjectFlagOpaque | kQVObjectFlagDisabled;
    scrollbar->SetFlagsValue(
        (scrollbar->GetFlags() & ~kFromOwner) | (owner.GetFlags() & kFromOwner));
    scrollbar->SetEmbedded();
    scrollbar->SetOwner(&owner);
    return scrollbar;
}

// Joins a bar read from a file to its owner. It keeps its own look and takes only the disabled
// flag from the owner; the orientation is worked out again from its rectangle.
void AdoptLoaded(QVControl& owner, QVControl& control)
{
    QVScrollbar* scrollbar = QVScrollbarOf(&control);
    if (scrollbar == nullptr) return;
    scrollbar->SetFlagsValue((scrollbar->GetFlags() & ~kQVObjectFlagDisabled)
        | (owner.GetFlags() & kQVObjectFlagDisabled));
    scrollbar->SetEmbedded();
    scrollbar->SetOwner(&owner);
    scrollbar->UpdateOrientation();
}

// This and the functions below accept any control and do nothing, or return 0, when it is not a
// scrollbar.
void SetEmbeddedThumb(QVControl& control, double position)
{
    if (QVScrollbar* scrollbar = QVScrollbarOf(&control)) scrollbar->SetThumbPosition(position);
}

void SetEmbeddedValues(
    QVControl& control, double position, double thumb_size, double line_inc, double end_value)
{
    if (QVScrollbar* scrollbar = QVScrollbarOf(&control))
        scrollbar->SetValues(position, thumb_size, line_inc, end_value);
}

double GetEmbeddedThumb(const QVControl& control)
{
    const QVScrollbar* scrollbar = QVScrollbarOf(const_cast<QVControl*>(&control));
    return scrollbar != nullptr ? scrollbar->GetThumbPosition() : 0.0;
}

} // namespace

void QVScrollbarInstallServices()
{
    // The empty braces set all members to null first, so a service that is not assigned here is a
    // null pointer and not a random one.
    QVScrollbarServices services {};
    services.create_embedded = CreateEmbedded;
    services.set_thumb_position = SetEmbeddedThumb;
    services.set_values = SetEmbeddedValues;
    services.get_thumb_position = GetEmbeddedThumb;
    services.copy_embedded = CopyEmbedded;
    services.adopt_loaded = AdoptLoaded;
    QVScrollbarServicesInstall(services);
}
