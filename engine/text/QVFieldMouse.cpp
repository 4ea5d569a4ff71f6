// The field's text cursor and mouse selection: the cursor placed at the
// insertion point (or the composition cursor), the field scrolled so that
// it shows, drawn as a line down its left edge, and taken away again (one
// field shows it at a time); a press placing the insertion point, a double
// click selecting a word and the press after it a paragraph, Shift
// extending, and the held mouse moving the selection's moving end.

#include "QVField.h"
#include "QVFieldKeys.h"

#include "QVBlock.h"
#include "QVParagraph.h"

#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVClipboard.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVTextRings.h"
#include "QVTextStyle.h"
#include "QVTheme.h"

#include "QVContext.h"
#include "QVInk.h"
#include "QVObjectDrawing.h"
#include "QVObjectHandle.h"
#include "QVPropertyIds.h"
#include "QVRectangle.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

struct CursorState {
    QVObjectHandle field;
    QVRectangle rect { 0, 0, 0, 0 };
};

CursorState& TheCursor()
{
    static CursorState s_cursor;
    return s_cursor;
}

constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
// The drag selection's tick, in milliseconds, when no sync rate is set.
constexpr uint32_t kDefaultSyncRate = 20;
// The extra flag of a menu's list, whose lines show no focus rectangle.
constexpr uint32_t kExtraFlagMenuList = 1u << 24;

int16_t Clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

bool QVField::IsCursorShown() const
{
    return TheCursor().field.GetObject() == this;
}

QVRectangle QVField::GetCursorRect() const
{
    return IsCursorShown() ? TheCursor().rect : QVRectangle { 0, 0, 0, 0 };
}

void QVField::HideCursor()
{
    CursorState& cursor = TheCursor();
    if (cursor.field.GetObject() != this) return;
    cursor.field.SetObject(nullptr);
    if (!cursor.rect.IsEmpty()) QVInvalidateWithHandles(*this, cursor.rect);
    cursor.rect = { 0, 0, 0, 0 };
}

void QVField::ShowCursor(bool scroll, bool remember)
{
    if (!IsOpen() || m_focusedParagraph == nullptr) return;
    if ((m_flags & kQVFieldFlagList) != 0) return ShowListCursor(scroll);
    // While composing the cursor stands in the composition text.
    auto locate = [&](QVParagraph*& r_paragraph, int32_t& r_index, int32_t& r_top) {
        r_paragraph = m_focusedParagraph;
        r_index = -1;
        r_top = m_focusedY;
        int32_t start = 0;
        int32_t length = 0;
        GetCompositionRange(start, length);
        if (IsComposing() && length != 0) r_paragraph = ParagraphAtOffset(start, r_index, r_top);
    };
    QVParagraph* paragraph = nullptr;
    int32_t index = -1;
    int32_t top = 0;
    locate(paragraph, index, top);
    if (paragraph == nullptr) return;
    QVRectangle rect = paragraph->GetCursorRect(index, m_fixedHeight, false, 0);
    rect.y = int16_t(rect.y - 1);
    rect.height = uint16_t(rect.height + 2);
    if (remember) QVFieldSetGoalX(rect.x);
    auto place = [&](int32_t& r_x, int32_t& r_y) {
        r_x = GetContentLeft() + rect.x;
        r_y = GetContentTop() + top + rect.y;
    };
    int32_t x = 0;
    int32_t y = 0;
    place(x, y);
    if (scroll && ScrollCaretIntoView(x, y, rect.height)) {
        locate(paragraph, index, top);
        place(x, y);
    }
    HideCursor();
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    if (!IsFocused() || locked) return;
    // Beside a selection the cursor shows, except in the Macintosh look
    // (or under a theme of that look, or theme 7), whose selections hide it.
    if (m_focusedParagraph->HasSelection()) {
        const QVThemeDrawing* theme = QVThemeGetDrawing();
        if (g_properties.look_and_feel == kLookMacintosh
            || (theme != nullptr
                && (theme->GetLookAndFeel() == kLookMacintosh
                    || theme->GetThemeId() == kQVThemeIdSeven)))
            return;
    }
    QVRectangle shown { Clamp16(x), Clamp16(y), rect.width, rect.height };
    shown = QVUtilRectangleIntersect(shown, GetTextRect());
    if (shown.IsEmpty()) return;
    CursorState& cursor = TheCursor();
    cursor.field.SetObject(this);
    cursor.rect = shown;
    QVInvalidateWithHandles(*this, shown);
}

bool QVField::ScrollCaretIntoView(int32_t x, int32_t y, int32_t height)
{
    const QVRectangle text = GetTextRect();
    const int32_t text_bottom = int32_t(text.y) + text.height;
    bool moved = false;
    if (y < text.y + 1)
        moved = VScrollBy(y - text.y - 1, true);
    else if (y + height > text_bottom)
        moved = VScrollBy(y + height - text_bottom, true);
    const int32_t left = text.x - 2 + GetMargin(QVMarginSide::Left);
    const int32_t right = int32_t(text.x) + text.width - kQVParagraphCursorWidth;
    if (x < left)
        moved = HScrollBy(x - left, true) || moved;
    else if (x > right)
        moved = HScrollBy(x - right, true) || moved;
    if (moved) UpdateScrollbars(true);
    return moved;
}

uint32_t QVField::ShowDropCaret(int32_t x, int32_t y, bool from_outside, bool allows_move, bool scroll)
{
    HideCursor();
    if (IsOpen() && m_paragraphs != nullptr) {
        int32_t index = 0;
        int32_t top = 0;
        const int32_t offset = OffsetAtPoint(x, y);
        QVParagraph* paragraph = ParagraphAtOffset(offset, index, top);
        if (paragraph != nullptr && scroll) {
            // The drop position under a mouse outside the text comes into
            // view, a step a tick.
            const QVRectangle rect = paragraph->GetCursorRect(index, m_fixedHeight, false, 0);
            if (ScrollCaretIntoView(GetContentLeft() + rect.x, GetContentTop() + top + rect.y - 1, rect.height + 2))
                paragraph = ParagraphAtOffset(offset, index, top);
        }
        if (paragraph != nullptr) {
            QVRectangle rect = paragraph->GetCursorRect(index, m_fixedHeight, false, 0);
            QVRectangle shown { Clamp16(GetContentLeft() + rect.x),
                Clamp16(GetContentTop() + top + rect.y - 1), rect.width,
                uint16_t(rect.height + 2) };
            shown = QVUtilRectangleIntersect(shown, GetTextRect());
            if (!shown.IsEmpty()) {
                CursorState& cursor = TheCursor();
                cursor.field.SetObject(this);
                cursor.rect = shown;
                QVInvalidateWithHandles(*this, shown);
            }
        }
    }
    // A drag from outside copies unless Alt is held; one from inside copies
    // with Control, else moves when its source lets it.
    const uint16_t modifiers = g_modifierState;
    if (from_outside ? (modifiers & kQVModifierOption) == 0 : (modifiers & kQVModifierControl) != 0)
        return kQVDropActionCopy;
    return allows_move ? kQVDropActionMove : kQVDropActionCopy;
}

// A list field's cursor rings its focused line across the text area: grown
// by 1 above and 2 in height in the Windows 95 look, by 2 and 4 in others.
void QVField::ShowListCursor(bool scroll)
{
    const bool windows = g_properties.look_and_feel == kLookWindows95;
    const int32_t grow = windows ? 1 : 2;
    const QVRectangle text = GetTextRect();
    auto top = [&]() { return GetContentTop() + m_focusedY - grow; };
    const int32_t height = m_focusedParagraph->GetHeight(m_fixedHeight) + 2 * grow;
    if (scroll) {
        const int32_t text_bottom = int32_t(text.y) + text.height;
        bool moved = false;
        if (top() < text.y + 1)
            moved = VScrollBy(top() - text.y - 1, true);
        else if (top() + height > text_bottom)
            moved = VScrollBy(top() + height - text_bottom, true);
        if (moved) UpdateScrollbars(true);
    }
    HideCursor();
    if (!IsFocused()) return;
    const int32_t inset = windows ? 2 : 1;
    QVRectangle shown { Clamp16(text.x + inset), Clamp16(top()),
        uint16_t(std::max(0, text.width - 2 * inset)), uint16_t(std::clamp(height, 0, 65535)) };
    shown = QVUtilRectangleIntersect(shown, GetTextRect());
    if (shown.IsEmpty()) return;
    CursorState& cursor = TheCursor();
    cursor.field.SetObject(this);
    cursor.rect = shown;
    QVInvalidateWithHandles(*this, shown);
}

void QVField::DrawCursor(QVContext& context)
{
    if (!IsCursorShown()) return;
    const QVRectangle& rect = TheCursor().rect;
    if ((m_flags & kQVFieldFlagList) != 0) return DrawListCursor(context, rect);
    if (rect.height < 2) return;
    QVObjectSetForeground(context, *this, kQVDrawForeground, false, true, false);
    context.FillRect({ rect.x, rect.y, 1, uint16_t(rect.height - 1) }, QVShapeInset::kOnEdge);
}

// The focus rectangle of a list field's focused line, when the line has
// text, outside the Macintosh look and not in a menu's list: dotted in the
// Windows 95 look, plain in others.
void QVField::DrawListCursor(QVContext& context, const QVRectangle& rect)
{
    // No ring in the Macintosh look, under a theme of that look or under
    // theme 8, nor on a menu's list.
    const QVThemeDrawing* theme = QVThemeGetDrawing();
    if (m_focusedParagraph == nullptr || m_focusedParagraph->GetLength() == 0
        || g_properties.look_and_feel == kLookMacintosh || (m_stateFlags & kExtraFlagMenuList) != 0
        || (theme != nullptr
            && (theme->GetLookAndFeel() == kLookMacintosh || theme->GetThemeId() == kQVThemeIdEight)))
        return;
    QVObjectSetForeground(context, *this, kQVDrawForeground, false, true, false);
    if (g_properties.look_and_feel != kLookWindows95) {
        context.DrawRect(rect, QVShapeInset::kInside);
        return;
    }
    // Dotted: every other pixel round the rectangle, each dot white xor
    // what it covers, so that the ring shows on the hilite as on the
    // background. The context's srcXor ink composites by the xor operator,
    // which would clear the opaque pixels it covers and leave holes; the
    // exclusion blend of white gives the xor's inversion and keeps them
    // opaque.
    context.SetForeground(context.GetWhiteColor());
    context.SetInk(kQVInkBlendExclusion);
    const int32_t right = int32_t(rect.x) + rect.width - 1;
    const int32_t bottom = int32_t(rect.y) + rect.height - 1;
    auto dot = [&](int32_t x, int32_t y) {
        if (((x + y) & 1) == 0) context.FillRect({ int16_t(x), int16_t(y), 1, 1 }, QVShapeInset::kOnEdge);
    };
    for (int32_t x = rect.x; x <= right; x++) {
        dot(x, rect.y);
        dot(x, bottom);
    }
    for (int32_t y = rect.y + 1; y < bottom; y++) {
        dot(rect.x, y);
        dot(right, y);
    }
    context.SetInk(kQVInkSrcCopy);
}

// -- Mouse selection.

namespace {

enum class Unit : uint8_t { Characters, Words, Paragraphs };

// The gesture under way: the field, the range the press selected (which
// the moving end always keeps inside), and the unit it goes by.
struct Gesture {
    QVObjectHandle field;
    int32_t anchor_start = 0;
    int32_t anchor_end = 0;
    Unit unit = Unit::Characters;
    // The double click that a next press makes a triple click of.
    QVObjectHandle double_field;
    double double_time = 0;
    // A list field's last line clicked, by the offset of its start, that a
    // Shift-click extends from; whether the press turned a line over.
    QVObjectHandle list_field;
    int32_t list_anchor = 0;
    bool list_toggled = false;
    // The link a press landed on: its field, paragraph and range, and
    // whether the mouse is still over it (its runs hilited).
    QVObjectHandle link_field;
    QVField::LinkPlace link;
    bool link_hilited = false;
};

Gesture& TheGesture()
{
    static Gesture s_gesture;
    return s_gesture;
}

QVExecStatus SendNumber(QVField& field, QVNameRef message, int32_t number)
{
    return QVSendWithNumber(field, message, number);
}

} // namespace

int32_t QVField::OffsetAtPoint(int32_t x, int32_t y)
{
    if (m_paragraphs == nullptr) return 0;
    const int32_t tx = x - GetContentLeft();
    const int32_t ty = y - GetContentTop();
    int32_t top = FirstParagraphY();
    int64_t offset = 0;
    int32_t found = 0;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        const int32_t height = paragraph.GetHeight(m_fixedHeight);
        const bool last = paragraph.GetNext() == m_paragraphs;
        if (ty < top) {
            found = int32_t(offset);
            return false;
        }
        if (ty < top + height || last) {
            int32_t index = paragraph.GetLength();
            if (ty < top + height) {
                int32_t ignored = 0;
                paragraph.IndexAtPoint(tx, ty - top, m_fixedHeight, index, ignored, false, false);
            }
            found = int32_t(std::min<int64_t>(offset + index, INT32_MAX));
            return false;
        }
        top += height;
        offset += paragraph.GetLength() + 1;
        return true;
    });
    return found;
}

namespace {

// The unit's range around an offset of the field's text.
void UnitRange(QVField& field, Unit unit, int32_t at, int32_t x, int32_t y, int32_t& r_start,
    int32_t& r_end)
{
    r_start = r_end = at;
    if (unit == Unit::Characters) return;
    int32_t index = 0;
    int32_t top = 0;
    int32_t base = 0;
    QVParagraph* paragraph = nullptr;
    paragraph = field.LocateOffset(at, index, top, base);
    if (paragraph == nullptr) return;
    if (unit == Unit::Paragraphs) {
        r_start = base;
        r_end = base + paragraph->GetLength();
        // The paragraph's break goes with it, but for the last.
        if (paragraph->GetNext() != field.GetShownParagraphs()) r_end++;
        return;
    }
    int32_t start = 0;
    int32_t end = 0;
    paragraph->IndexAtPoint(x - field.GetContentLeft(), y - field.GetContentTop() - top,
        field.GetFixedHeight(), start, end, true, false);
    if (end < start) std::swap(start, end);
    r_start = base + start;
    r_end = base + end;
}

} // namespace

void QVField::ClickAt(int32_t x, int32_t y, bool words)
{
    if ((m_flags & kQVFieldFlagNoAutoHilite) != 0) return;
    HideCursor();
    Gesture& gesture = TheGesture();
    const double now = QVScreenGetCurrentTime();
    const bool triple = !words && gesture.double_field.GetObject() == this
        && now - gesture.double_time <= g_properties.double_click_interval / 1000.0;
    gesture.double_field.SetObject(nullptr);
    if (words) {
        gesture.double_field.SetObject(this);
        gesture.double_time = now;
    }
    QVField* active = QVFieldGetActive();
    if (active != nullptr && active != this) active->Unselect();
    const Unit unit = triple ? Unit::Paragraphs : words ? Unit::Words : Unit::Characters;
    const int32_t at = OffsetAtPoint(x, y);
    int32_t start = 0;
    int32_t end = 0;
    UnitRange(*this, unit, at, x, y, start, end);
    if ((g_modifierState & kQVModifierShift) != 0 && active == this) {
        // Shift keeps the selection's far end and moves the near one.
        int32_t old_start = 0;
        int32_t old_end = 0;
        GetSelectedOffsets(old_start, old_end);
        const bool after = at >= old_start + (old_end - old_start) / 2;
        gesture.anchor_start = gesture.anchor_end = after ? old_start : old_end;
        SelectOffsets(std::min(gesture.anchor_start, at), std::max(gesture.anchor_end, at),
            at < gesture.anchor_start);
    } else {
        gesture.anchor_start = start;
        gesture.anchor_end = end;
        SelectOffsets(start, end, false);
    }
    gesture.unit = unit;
    gesture.field.SetObject(this);
    if ((m_flags & kQVObjectFlagTraversalOn) != 0) QVFieldSetActive(this);
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    ShowCursor(true, !locked);
    if (!locked) ScheduleDragTick();
}

void QVField::ExtendSelectionToPoint(int32_t x, int32_t y)
{
    Gesture& gesture = TheGesture();
    if (gesture.field.GetObject() != this || (m_flags & kQVFieldFlagNoAutoHilite) != 0) return;
    HideCursor();
    const int32_t at = OffsetAtPoint(x, y);
    int32_t start = 0;
    int32_t end = 0;
    UnitRange(*this, gesture.unit, at, x, y, start, end);
    if (start < gesture.anchor_start)
        SelectOffsets(start, gesture.anchor_end, true);
    else
        SelectOffsets(gesture.anchor_start, std::max(end, gesture.anchor_end), false);
    ShowCursor(true, true);
}

void QVField::ScheduleDragTick()
{
    QVObjectAddTimer(*this, kQVNameInternal2,
        g_properties.sync_rate != 0 ? g_properties.sync_rate : kDefaultSyncRate);
}

// While the mouse is held outside the text the selection goes on towards
// it, which scrolls the field, and so does the drop position of text
// dragged over the field; the tick stops with the gesture or the drag.
void QVField::DragTick()
{
    if (!IsOpen()) return;
    const QVRectangle text = GetTextRect();
    const int32_t x = g_mousePoint.x;
    const int32_t y = g_mousePoint.y;
    const bool outside = x < text.x || y < text.y || x >= int32_t(text.x) + text.width
        || y >= int32_t(text.y) + text.height;
    QVObjectHandle self(this);
    if (m_dropScrolling) {
        // Text dragged over the field: the drop position scrolls while the
        // mouse is outside the text, until the drag leaves or drops.
        if (g_dropTarget.GetObject() != this) {
            m_dropScrolling = false;
            return;
        }
        if (outside)
            ShowDropCaret(x, y, g_dragSource.GetObject() == nullptr,
                (g_dragSettings.allowable & kQVDragActionMove) != 0, true);
        if (self.IsValid()) ScheduleDragTick();
        return;
    }
    if (TheGesture().field.GetObject() != this || g_mouseButtonState == 0) return;
    if (outside) {
        if ((m_flags & kQVFieldFlagList) != 0)
            ListExtendToPoint(x, y);
        else
            ExtendSelectionToPoint(x, y);
    }
    if (self.IsValid()) ScheduleDragTick();
}

bool QVField::EndSelecting()
{
    Gesture& gesture = TheGesture();
    if (gesture.field.GetObject() != this) return false;
    gesture.field.SetObject(nullptr);
    QVUndoListClear();
    SendSelectionChanged();
    return true;
}

// -- List fields.

namespace {

// The line (paragraph) at an offset of the field's text, with its top and
// the offset of its start.
QVParagraph* ListLineAt(QVField& field, int32_t offset, int32_t& r_top, int32_t& r_start)
{
    int32_t index = 0;
    return field.LocateOffset(offset, index, r_top, r_start);
}

// Hilites the lines from one start offset to another (either order) and
// unhilites every other.
void HiliteRange(QVListNode* paragraphs, int32_t from, int32_t to)
{
    if (to < from) std::swap(from, to);
    int64_t start = 0;
    QVEachParagraph(paragraphs, [&](QVParagraph& paragraph) {
        const bool on = start >= from && start <= to;
        if (paragraph.IsWhollySelected() != on || paragraph.HasSelection()) paragraph.SelectWhole(on);
        start += paragraph.GetLength() + 1;
        return true;
    });
}

} // namespace

void QVField::ListClickAt(int32_t x, int32_t y)
{
    if ((m_flags & kQVFieldFlagNoAutoHilite) != 0 || m_paragraphs == nullptr) return;
    HideCursor();
    int32_t top = 0;
    int32_t start = 0;
    QVParagraph* line = ListLineAt(*this, OffsetAtPoint(x, y), top, start);
    if (line == nullptr) return;
    Gesture& gesture = TheGesture();
    const bool multiple = (m_flags & kQVFieldFlagMultipleHilites) != 0;
    const bool extend = multiple && (g_modifierState & kQVModifierShift) != 0
        && gesture.list_field.GetObject() == this;
    const bool toggle = ((g_modifierState & kQVModifierControl) != 0
                            && (m_flags & kQVFieldFlagNonContiguousHilites) != 0)
        || (m_flags & kQVFieldFlagToggleHilites) != 0;
    gesture.list_toggled = false;
    if (extend) {
        HiliteRange(m_paragraphs, gesture.list_anchor, start);
    } else if (toggle && line->IsWhollySelected()) {
        line->SelectWhole(false);
        gesture.list_toggled = true;
    } else {
        if (!multiple || !toggle) HiliteRange(m_paragraphs, start, start);
        line->SelectWhole(true);
        gesture.list_anchor = start;
        gesture.list_toggled = toggle;
    }
    gesture.list_field.SetObject(this);
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
    FocusParagraph(line, top, start);
    gesture.anchor_start = gesture.anchor_end = start;
    gesture.unit = Unit::Paragraphs;
    gesture.field.SetObject(this);
    if ((m_flags & kQVObjectFlagTraversalOn) != 0) QVFieldSetActive(this);
    Redraw();
    ShowCursor(true, false);
    ScheduleDragTick();
}

void QVField::ListExtendToPoint(int32_t x, int32_t y)
{
    Gesture& gesture = TheGesture();
    if (gesture.field.GetObject() != this || gesture.list_toggled) return;
    int32_t top = 0;
    int32_t start = 0;
    QVParagraph* line = ListLineAt(*this, OffsetAtPoint(x, y), top, start);
    if (line == nullptr || line == m_focusedParagraph) return;
    // Without multiple hilites the one hilite follows the mouse.
    const bool multiple = (m_flags & kQVFieldFlagMultipleHilites) != 0;
    HiliteRange(m_paragraphs, multiple ? gesture.list_anchor : start, start);
    FocusParagraph(line, top, start);
    Redraw();
}

void QVField::ListMoveByFunction(uint8_t code)
{
    // The point's y in the coordinates of the focused line's top.
    const int32_t line = GetEffectiveLineHeight();
    const int32_t area = GetTextAreaHeight();
    int32_t y = m_focusedY;
    switch (code) {
    case kQVFieldKeyLeft:
    case kQVFieldKeyLineUp:
        y -= 8;
        break;
    case kQVFieldKeyRight:
    case kQVFieldKeyLineDown:
        y += m_focusedParagraph->GetHeight(m_fixedHeight) + 4;
        break;
    case kQVFieldKeyPageUp:
        y += line - area;
        break;
    case kQVFieldKeyPageDown:
        y += area - line;
        break;
    case kQVFieldKeyLineStart:
        y = line;
        break;
    case kQVFieldKeyLineEnd:
        y = area - line;
        break;
    default:
        return;
    }
    QVObjectHandle self(this);
    ListClickAt(GetContentLeft(), GetContentTop() + y);
    // A key's hilite is a whole gesture: nothing goes on extending it.
    TheGesture().field.SetObject(nullptr);
    MarkStackEdited(kQVPropertyHilitedLines);
    if (self.IsValid()) SendSelectionChanged();
}

bool QVField::SetHilitedLines(const uint32_t* numbers, uint32_t count, bool redraw)
{
    if ((m_flags & kQVFieldFlagList) == 0 || !IsOpen() || m_paragraphs == nullptr) return false;
    QVParagraph* first = nullptr;
    int32_t first_top = 0;
    int32_t first_offset = 0;
    int32_t top = FirstParagraphY();
    int32_t offset = 0;
    uint32_t number = 1;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        const bool on = std::find(numbers, numbers + count, number) != numbers + count;
        if (paragraph.IsWhollySelected() != on || paragraph.HasSelection()) paragraph.SelectWhole(on);
        if (count != 0 && number == numbers[0]) {
            first = &paragraph;
            first_top = top;
            first_offset = offset;
        }
        top += paragraph.GetHeight(m_fixedHeight);
        offset += paragraph.GetLength() + 1;
        number++;
        return true;
    });
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
    if (first != nullptr) {
        FocusParagraph(first, first_top, first_offset);
        Gesture& gesture = TheGesture();
        gesture.list_field.SetObject(this);
        gesture.list_anchor = first_offset;
        if (IsCursorShown() || IsFocused()) ShowCursor(redraw, false);
    }
    Redraw();
    return true;
}

std::vector<uint32_t> QVField::GetHilitedLineNumbers() const
{
    std::vector<uint32_t> numbers;
    if ((m_flags & kQVFieldFlagList) == 0 || GetOpenCount() == 0) return numbers;
    uint32_t number = 1;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        if (paragraph.IsWhollySelected()) numbers.push_back(number);
        number++;
        return true;
    });
    return numbers;
}

bool QVField::LinkAtPoint(int32_t x, int32_t y, LinkPlace& r_link)
{
    r_link = {};
    if (m_paragraphs == nullptr) return false;
    const int32_t tx = x - GetContentLeft();
    const int32_t ty = y - GetContentTop();
    int32_t top = FirstParagraphY();
    bool found = false;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        const int32_t height = paragraph.GetHeight(m_fixedHeight);
        if (ty < top) return false;
        if (ty >= top + height) {
            top += height;
            return true;
        }
        int32_t start = 0;
        int32_t end = 0;
        paragraph.IndexAtPoint(tx, ty - top, m_fixedHeight, start, end, false, false);
        // Right of the line's end the point is over no character.
        if (end <= start || start >= paragraph.GetLength()) return false;
        QVBlock* block = paragraph.FindBlock(start, false, false);
        uint16_t style = 0;
        if (block == nullptr || !block->GetOwnTextStyle(style) || (style & kQVTextStyleLink) == 0)
            return false;
        r_link.paragraph = &paragraph;
        paragraph.GetLinkRange(block, r_link.start, r_link.end);
        found = true;
        return false;
    });
    return found;
}

namespace {

void MarkLink(QVField& field, const QVField::LinkPlace& link, bool hilited, bool visited)
{
    QVParagraph& paragraph = *link.paragraph;
    QVBlock* block = paragraph.FindBlock(link.start, false, false);
    while (block != nullptr && block->GetIndex() < link.end) {
        block->SetLinkHilited(hilited);
        if (visited) block->SetMarks(kQVBlockFlagVisited, true);
        if (block->GetNext() == paragraph.PeekBlocks()) break;
        block = block->GetNextBlock();
    }
    field.Redraw();
}

// The link's own text, or without one the text it covers.
QVStringRef LinkMessageText(const QVField::LinkPlace& link)
{
    QVBlock* block = link.paragraph->FindBlock(link.start, false, false);
    QVStringRef text = block != nullptr ? block->GetLinkText() : nullptr;
    if (text != nullptr && QVStringGetLength(text) != 0) return QVValueRetain(text);
    QVStringRef copy = nullptr;
    if (!QVStringCopySubstring(link.paragraph->GetText(),
            QVRangeMake(uint32_t(link.start), uint32_t(link.end - link.start)), &copy))
        return nullptr;
    return copy;
}

} // namespace

bool QVField::LinkMouseDown()
{
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    if (!locked && (g_modifierState & kQVModifierControl) == 0) return false;
    LinkPlace link;
    if (!LinkAtPoint(g_mousePoint.x, g_mousePoint.y, link)) return false;
    Gesture& gesture = TheGesture();
    gesture.link_field.SetObject(this);
    gesture.link = link;
    gesture.link_hilited = true;
    MarkLink(*this, link, true, false);
    return true;
}

bool QVField::SelectionMouseDown()
{
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    const bool list = (m_flags & kQVFieldFlagList) != 0;
    QVObjectHandle self(this);
    TheGesture().link_field.SetObject(nullptr);
    // A press on a link of a locked field hilites the link; an ordinary
    // field then only hears the press.
    if (LinkMouseDown() && !list) {
        SendNumber(*this, kQVNameMouseDown, 1);
        return true;
    }
    if (list) {
        ListClickAt(g_mousePoint.x, g_mousePoint.y);
        if (self.IsValid()) SendNumber(*this, kQVNameMouseDown, 1);
        return true;
    }
    if ((m_flags & kQVObjectFlagTraversalOn) != 0 && !IsFocused()
        && (m_flags & kQVFieldFlagNoAutoHilite) == 0) {
        if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusControl(this);
        if (!self.IsValid()) return true;
        if (!IsFocused()) return false;
    }
    // A press on the active field's selection may start a drag of that
    // text; the click waits for the release.
    m_textDragPending = false;
    if (!locked && QVFieldGetActive() == this && HasTextSelection()
        && (g_modifierState & kQVModifierShift) == 0) {
        int32_t start = 0;
        int32_t end = 0;
        GetSelectedOffsets(start, end);
        const int32_t at = OffsetAtPoint(g_mousePoint.x, g_mousePoint.y);
        m_textDragPending = at >= start && at < end;
    }
    if (!m_textDragPending && ((m_flags & kQVObjectFlagTraversalOn) != 0 || locked))
        ClickAt(g_mousePoint.x, g_mousePoint.y, false);
    if (!self.IsValid()) return true;
    // An editable field's press is the selection's alone.
    if (locked || (m_flags & kQVObjectFlagTraversalOn) == 0)
        SendNumber(*this, kQVNameMouseDown, 1);
    return true;
}

bool QVField::SelectionMouseUp(bool release)
{
    QVObjectHandle self(this);
    // A press on the selection that dragged nothing was a plain click.
    if (m_textDragPending) {
        m_textDragPending = false;
        ClickAt(g_mousePoint.x, g_mousePoint.y, false);
        if (!self.IsValid()) return true;
    }
    const bool ended = EndSelecting();
    if (!self.IsValid()) return true;
    Gesture& gesture = TheGesture();
    if (gesture.link_field.GetObject() == this) {
        gesture.link_field.SetObject(nullptr);
        // Released over the link it pressed: the link is visited and the
        // field hears "linkClicked" with it.
        if (!release && gesture.link_hilited) {
            gesture.link_hilited = false;
            MarkLink(*this, gesture.link, false, true);
            QVStringRef text = LinkMessageText(gesture.link);
            const QVExecStatus status
                = MessageWithValue(kQVNameLinkClicked, text != nullptr ? text : kQVEmptyString);
            QVValueRelease(text);
            if (!self.IsValid() || status == kQVExecStatusNormal) return true;
        }
    }
    const bool editable = (m_flags & kQVFieldFlagLockText) == 0
        && (m_flags & kQVObjectFlagTraversalOn) != 0 && (m_flags & kQVFieldFlagList) == 0;
    if (ended && editable && (g_modifierState & kQVModifierControl) == 0) return true;
    if ((m_flags & kQVFieldFlagList) != 0 && !ended) return false;
    SendNumber(*this, release ? kQVNameMouseRelease : kQVNameMouseUp, 1);
    return true;
}

bool QVField::SelectionMouseMove(int32_t x, int32_t y)
{
    Gesture& gesture = TheGesture();
    if (gesture.link_field.GetObject() == this && g_mouseButtonState != 0) {
        // The pressed link stays hilited while the mouse is over it.
        LinkPlace link;
        const bool over = LinkAtPoint(x, y, link) && link.paragraph == gesture.link.paragraph
            && link.start == gesture.link.start;
        if (over != gesture.link_hilited) {
            gesture.link_hilited = over;
            MarkLink(*this, gesture.link, over, false);
        }
        if ((m_flags & kQVFieldFlagList) == 0) return true;
    }
    if (TheGesture().field.GetObject() != this || g_mouseButtonState == 0) return false;
    // Moving from a press on the selection drags it, not a new selection.
    if (m_textDragPending) return true;
    if ((m_flags & kQVFieldFlagList) != 0)
        ListExtendToPoint(x, y);
    else
        ExtendSelectionToPoint(x, y);
    return true;
}

bool QVField::SelectionDoubleDown()
{
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    if (locked || (m_flags & kQVFieldFlagList) != 0
        || (g_modifierState & kQVModifierControl) != 0)
        return false;
    if ((m_flags & kQVObjectFlagTraversalOn) != 0 && QVFieldGetActive() != this) return false;
    ClickAt(g_mousePoint.x, g_mousePoint.y, true);
    return true;
}

void QVField::DragStart()
{
    if (!m_textDragPending) return;
    m_textDragPending = false;
    // The selected text goes on the drag board as styled text, to be moved
    // or copied; a drag board that takes nothing allows no drop.
    int32_t start = 0;
    int32_t end = 0;
    GetSelectedOffsets(start, end);
    QVDataRef pickle = nullptr;
    auto pickle_paragraphs = QVClipboardObjectServicesGet().pickle_paragraphs;
    bool carried = g_dragBoard != nullptr && pickle_paragraphs != nullptr && start < end
        && pickle_paragraphs(CopyOffsets(start, end), pickle);
    if (carried && g_dragBoard->Lock()) {
        g_dragBoard->Clear();
        carried = g_dragBoard->AddStyledText(pickle);
        g_dragBoard->Unlock();
    }
    QVValueRelease(pickle);
    g_dragSettings.allowable = carried ? kQVDragActionMove | kQVDragActionCopy : kQVDragActionNone;
}

uint32_t QVField::AcceptDrop(int32_t x, int32_t y)
{
    if (!IsOpen() || (m_flags & kQVFieldFlagLockText) != 0 || g_dragBoard == nullptr) return kQVDragActionNone;
    g_dragBoard->Lock();
    const bool supported = g_dragBoard->HasSupportedData();
    g_dragBoard->Unlock();
    if (!supported) return kQVDragActionNone;
    // A drag from another program has no source in the engine.
    const bool from_outside = g_dragSource.GetObject() == nullptr;
    const uint32_t action
        = ShowDropCaret(x, y, from_outside, (g_dragSettings.allowable & kQVDragActionMove) != 0, false);
    // The tick scrolls the drop position while the mouse is outside the text.
    if (!m_dropScrolling) {
        m_dropScrolling = true;
        ScheduleDragTick();
    }
    return action == kQVDropActionMove ? uint32_t(kQVDragActionMove) : uint32_t(kQVDragActionCopy);
}

void QVField::EndDropFeedback()
{
    m_dropScrolling = false;
    HideCursor();
}
