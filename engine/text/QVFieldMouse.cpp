// The field's text cursor: placed at the insertion point (or the
// composition cursor), the field scrolled so that it shows, drawn as a
// line down its left edge, and taken away again. One field shows it at a
// time.

#include "QVField.h"
#include "QVFieldKeys.h"

#include "QVParagraph.h"

#include "QVInputEvents.h"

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
