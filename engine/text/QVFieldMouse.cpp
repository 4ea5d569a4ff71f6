// The field's text cursor and mouse selection: the cursor placed at the
// insertion point (or the composition cursor), the field scrolled so that
// it shows, drawn as a line down its left edge, and taken away again (one
// field shows it at a time); a press placing the insertion point, a double
// click selecting a word and the press after it a paragraph, Shift
// extending, and the held mouse moving the selection's moving end.

#include "QVField.h"
#include "QVFieldKeys.h"

#include "QVParagraph.h"

#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVTextRings.h"

#include "QVContext.h"
#include "QVObjectDrawing.h"
#include "QVObjectHandle.h"
#include "QVRectangle.h"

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
    if (scroll) {
        const QVRectangle text = GetTextRect();
        const int32_t text_bottom = int32_t(text.y) + text.height;
        bool moved = false;
        if (y < text.y + 1)
            moved = VScrollBy(y - text.y - 1, true);
        else if (y + rect.height > text_bottom)
            moved = VScrollBy(y + rect.height - text_bottom, true);
        const int32_t left = text.x - 2 + GetMargin(QVMarginSide::Left);
        const int32_t right = int32_t(text.x) + text.width - kQVParagraphCursorWidth;
        if (x < left)
            moved = HScrollBy(x - left, true) || moved;
        else if (x > right)
            moved = HScrollBy(x - right, true) || moved;
        if (moved) {
            locate(paragraph, index, top);
            place(x, y);
            UpdateScrollbars(true);
        }
    }
    HideCursor();
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    if (!IsFocused() || locked || HasTextSelection()) return;
    QVRectangle shown { Clamp16(x), Clamp16(y), rect.width, rect.height };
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
    if (rect.height < 2) return;
    QVObjectSetForeground(context, *this, kQVDrawForeground, false, true, false);
    context.FillRect({ rect.x, rect.y, 1, uint16_t(rect.height - 1) }, QVShapeInset::kOnEdge);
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

bool QVField::SelectionMouseDown()
{
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    const bool list = (m_flags & kQVFieldFlagList) != 0;
    QVObjectHandle self(this);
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
    if ((m_flags & kQVObjectFlagTraversalOn) != 0 || locked)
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
    const bool ended = EndSelecting();
    if (!self.IsValid()) return true;
    const bool editable = (m_flags & kQVFieldFlagLockText) == 0
        && (m_flags & kQVObjectFlagTraversalOn) != 0 && (m_flags & kQVFieldFlagList) == 0;
    if (ended && editable && (g_modifierState & kQVModifierControl) == 0) return true;
    if ((m_flags & kQVFieldFlagList) != 0 && !ended) return false;
    SendNumber(*this, release ? kQVNameMouseRelease : kQVNameMouseUp, 1);
    return true;
}

bool QVField::SelectionMouseMove(int32_t x, int32_t y)
{
    if (TheGesture().field.GetObject() != this || g_mouseButtonState == 0) return false;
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
