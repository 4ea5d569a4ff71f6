// The field's input that needs no text editing: the mouse on its embedded
// scrollbars under the browse tool, the middle click that pastes the
// selection clipboard, and the wheel keys scrolling it (the other keys are
// QVFieldKeys.cpp's).

#include "QVField.h"

#include "QVParagraph.h"
#include "QVStyledText.h"
#include "QVTextRings.h"

#include "QVInputEvents.h"
#include "QVStack.h"

#include "QVClipboard.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <string>

namespace {

// The wheel's pseudo-keys.
enum : uint32_t {
    kKeyWheelDown = 0xFF1C,
    kKeyWheelUp = 0xFF1D,
    kKeyWheelRight = 0xFF1E,
    kKeyWheelLeft = 0xFF1F,
};
// Each wheel step scrolls this share of the text area, in percent.
constexpr int32_t kWheelStepPercent = 15;

// The standard cursors a field shows over its text.
constexpr uint32_t kCursorArrow = 1;
constexpr uint32_t kCursorIBeam = 9;

bool UnderBrowse()
{
    return QVCurrentTool() == QVTool::Browse;
}

} // namespace

// Up and left scroll back, down and right on; Shift turns a step across.
// A field without the scrollbar of the step's direction does not scroll.
bool QVField::WheelScroll(uint32_t key)
{
    bool vertical = key == kKeyWheelUp || key == kKeyWheelDown;
    const bool back = key == kKeyWheelUp || key == kKeyWheelLeft;
    if ((g_modifierState & kQVModifierShift) != 0) vertical = !vertical;
    if ((vertical ? m_vScrollbar : m_hScrollbar) == nullptr) return true;
    const int32_t size = vertical ? GetTextAreaHeight() : GetTextAreaWidth();
    const int32_t step = size * kWheelStepPercent / 100;
    if (vertical)
        VScrollBy(back ? -step : step, true);
    else
        HScrollBy(back ? -step : step, true);
    UpdateScrollbars(true);
    return true;
}

bool QVField::MouseMove(int32_t x, int32_t y)
{
    if (ScrollbarMouseMove(x, y, m_hScrollbar, m_vScrollbar)) return true;
    if (UnderBrowse()) {
        UpdateCursorForMouse(x, y);
        if (SelectionMouseMove(x, y)) return true;
    }
    return QVControl::MouseMove(x, y);
}

// Over the text of an editable field the mouse shows the I-beam, over its
// selection the arrow; elsewhere the tool's cursor again.
void QVField::UpdateCursorForMouse(int32_t x, int32_t y)
{
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr) return;
    const bool editable = (m_flags & (kQVFieldFlagLockText | kQVFieldFlagList)) == 0;
    const QVRectangle text = GetTextRect();
    const bool inside = x >= text.x && y >= text.y && x < int32_t(text.x) + text.width
        && y < int32_t(text.y) + text.height;
    if (!editable || !inside) {
        if (m_cursorOverText) stack->ResetCursor(false);
        m_cursorOverText = false;
        return;
    }
    m_cursorOverText = true;
    int32_t start = 0;
    int32_t end = 0;
    bool over_selection = false;
    if (QVFieldGetActive() == this && HasTextSelection()) {
        GetSelectedOffsets(start, end);
        const int32_t at = OffsetAtPoint(x, y);
        over_selection = start <= at && at < end;
    }
    stack->SetCursor(over_selection ? kCursorArrow : kCursorIBeam, false);
}

void QVField::MouseLeave()
{
    if (m_cursorOverText) {
        m_cursorOverText = false;
        if (QVStack* stack = QVStackOf(*this)) stack->ResetCursor(false);
    }
    QVControl::MouseLeave();
}

bool QVField::MouseDown(uint32_t button)
{
    if (UnderBrowse() && ScrollbarMouseDown(button, m_hScrollbar, m_vScrollbar)) return true;
    if (button == 1 && UnderBrowse()) return SelectionMouseDown();
    // An editable field's middle press waits for its release, which pastes.
    if (button == 2 && UnderBrowse() && TakesMiddleClickPaste()) return true;
    return QVControl::MouseDown(button);
}

bool QVField::TakesMiddleClickPaste()
{
    return IsOpen() && (m_flags & (kQVFieldFlagLockText | kQVFieldFlagList)) == 0;
}

namespace {

// A text this short goes in as if typed: each character is offered to the
// field's "keyDown" (and "keyUp"), and only those no handler took go in.
constexpr uint32_t kTypedPasteLimit = 32;

// The text of the ring, its paragraphs joined by line feeds; null when
// memory ran out.
QVStringRef RingText(QVListNode* ring)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return nullptr;
    bool made = true;
    bool first = true;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        made = (first || QVStringAppendChar(text, '\n')) && QVStringAppend(text, paragraph.GetText());
        first = false;
        return made;
    });
    if (made) return text;
    QVValueRelease(text);
    return nullptr;
}

} // namespace

// Offers a short text to "keyDown" a character at a time; answers the
// characters no handler took (all of them: the ring as it is; some: a
// plain ring of those; none: null), destroying the ring when it is not
// answered.
QVListNode* QVField::KeepTypedCharacters(QVListNode* ring)
{
    QVStringRef text = RingText(ring);
    if (text == nullptr) return ring;
    const uint32_t length = QVStringGetLength(text);
    if (length == 0 || length >= kTypedPasteLimit) {
        QVValueRelease(text);
        return ring;
    }
    std::u16string chars(length, u'\0');
    QVStringGetChars(text, 0, length, chars.data());
    std::u16string kept;
    QVObjectHandle self(this);
    for (uint32_t at = 0; at < length && self.IsValid();) {
        // A surrogate pair is one character.
        const uint32_t size = at + 1 < length && chars[at] >= 0xD800 && chars[at] < 0xDC00 ? 2 : 1;
        QVStringRef character = nullptr;
        if (!QVStringCreateWithChars(chars.data() + at, size, &character)) break;
        const bool taken = MessageWithValue(kQVNameKeyDown, character) == kQVExecStatusNormal;
        if (self.IsValid()) MessageWithValue(kQVNameKeyUp, character);
        QVValueRelease(character);
        if (!taken) kept.append(chars, at, size);
        at += size;
    }
    const bool whole = kept.size() == length;
    QVValueRelease(text);
    if (whole) return ring;
    QVParagraphRingDestroy(ring);
    if (kept.empty() || !self.IsValid()) return nullptr;
    QVStringRef rest = nullptr;
    if (!QVStringCreateWithChars(kept.data(), uint32_t(kept.size()), &rest))
        return nullptr;
    QVListNode* plain = QVStyledTextParagraphsFromText(rest, this);
    QVValueRelease(rest);
    return plain;
}

// The selection clipboard's text goes in where the middle button was
// released, styled where it is so, and the field hears "textChanged"; a
// short text is offered to "keyDown" first.
void QVField::PasteSelectionClipboardAt(int32_t x, int32_t y)
{
    auto copy = QVClipboardObjectServicesGet().copy_paragraphs;
    if (copy == nullptr || g_selectionClipboard == nullptr) return;
    QVListNode* ring = copy(*g_selectionClipboard, this);
    if (ring == nullptr) return;
    QVObjectHandle self(this);
    ring = KeepTypedCharacters(ring);
    if (ring == nullptr || !self.IsValid()) {
        QVParagraphRingDestroy(ring);
        return;
    }
    if (PasteParagraphsAt(ring, OffsetAtPoint(x, y)) && self.IsValid()) SendTextChanged();
}

bool QVField::MouseUp(uint32_t button, bool release)
{
    if (ScrollbarMouseUp(button, m_hScrollbar, m_vScrollbar)) return true;
    if (button == 1 && UnderBrowse()) return SelectionMouseUp(release);
    if (button == 2 && UnderBrowse() && TakesMiddleClickPaste()) {
        PasteSelectionClipboardAt(g_mousePoint.x, g_mousePoint.y);
        return true;
    }
    return QVControl::MouseUp(button, release);
}

bool QVField::MouseDoubleDown(uint32_t button)
{
    if (UnderBrowse() && ScrollbarDoubleDown(button, m_hScrollbar, m_vScrollbar)) return true;
    if (button == 1 && UnderBrowse() && SelectionDoubleDown()) return true;
    return QVControl::MouseDoubleDown(button);
}

bool QVField::MouseDoubleUp(uint32_t button)
{
    if (ScrollbarDoubleUp(button, m_hScrollbar, m_vScrollbar)) return true;
    if (button == 1 && UnderBrowse() && EndSelecting()) return true;
    return QVControl::MouseDoubleUp(button);
}
