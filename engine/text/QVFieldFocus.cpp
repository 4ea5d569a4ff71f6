// The field taking and giving up the key focus: the engine's active field,
// the caret's blink timer, the whole text selected when an auto-tab field
// is tabbed into, and the messages a script sees ("openField" or "focusIn",
// then "closeField", "exitField" or "focusOut").

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVInputEvents.h"
#include "QVModeHooks.h"
#include "QVStack.h"

#include "QVGlobals.h"

#include "QVName.h"
#include "QVPredefinedNames.h"

namespace {

// The look whose fields draw no focus border of their own.
constexpr uint32_t kLookWithoutFocusBorder = 5;
constexpr uint32_t kFocusBorderWidth = 2;
constexpr uint32_t kDefaultBlinkRate = 600;

QVExecStatus Send(QVField& field, const char* message)
{
    return field.Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

QVRectangle Grown(const QVRectangle& rect, uint32_t by)
{
    const int32_t grow = int32_t(by);
    return { int16_t(rect.x - grow), int16_t(rect.y - grow), uint16_t(rect.width + 2 * grow),
        uint16_t(rect.height + 2 * grow) };
}

} // namespace

uint32_t QVField::GetFocusBorderWidth() const
{
    const bool shows = (GetLookFlags() & kQVLookFlagFocusBorderHidden) == 0;
    if (!IsFocused() || g_properties.look_and_feel == kLookWithoutFocusBorder
        || GetBorderWidthValue() == 0 || !shows)
        return 0;
    return kFocusBorderWidth;
}

bool QVField::HasSelection() const
{
    bool found = false;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        found = paragraph.GetStartIndex() != paragraph.GetEndIndex();
        return !found;
    });
    return found;
}

void QVField::Unselect()
{
    QVEachParagraph(m_paragraphs, [](QVParagraph& paragraph) {
        paragraph.ClearSelection();
        return true;
    });
    m_selectionFirst = nullptr;
    m_selectionLast = nullptr;
    Redraw();
}

void QVField::SelectAll()
{
    QVEachParagraph(m_paragraphs, [](QVParagraph& paragraph) {
        paragraph.SetSelection(0, paragraph.GetLength());
        return true;
    });
    if (m_paragraphs != nullptr) {
        m_selectionFirst = static_cast<QVParagraph*>(m_paragraphs);
        m_selectionLast = static_cast<QVParagraph*>(m_paragraphs->GetPrev());
        m_selectionFirstY = FirstParagraphY();
    }
}

void QVField::FocusIn()
{
    if (!IsOpen() || IsFocused() || (m_flags & kQVObjectFlagTraversalOn) == 0) return;
    m_stateFlags |= kQVObjectStateKeyFocus;
    QVField* active = QVFieldGetActive();
    if (active != nullptr && active != this) active->Unselect();
    QVFieldSetActive(this);
    ForgetFound();
    QVInvalidateWithHandles(*this, Grown(m_rect, GetFocusBorderWidth()));
    if ((m_flags & kQVFieldFlagList) != 0) {
        Send(*this, "focusIn");
        return;
    }
    const uint32_t rate
        = g_properties.blink_rate != 0 ? g_properties.blink_rate : kDefaultBlinkRate;
    QVObjectAddTimer(*this, QVNAME("internal"), rate);
    // A press in the field brings the focus with the mouse: only focus
    // that comes by key selects an auto-tab field's whole text.
    if ((m_flags & kQVFieldFlagAutoTab) != 0 && (m_stateFlags & kQVControlStateHeld) == 0)
        SelectAll();
    m_textChangedSinceFocus = false;
    QVModeSetTextFocus(static_cast<QVStack*>(GetStack().GetObject()), true);
    Send(*this, (m_flags & kQVFieldFlagLockText) == 0 ? "openField" : "focusIn");
}

void QVField::FocusOut()
{
    if (!IsFocused()) return;
    const uint32_t grown = GetFocusBorderWidth();
    // A composition in progress is committed as it stands.
    StopComposition(false, true);
    HideCursor();
    m_stateFlags &= ~kQVObjectStateKeyFocus;
    if ((m_flags & kQVFieldFlagList) == 0)
        QVModeSetTextFocus(static_cast<QVStack*>(GetStack().GetObject()), false);
    QVObjectHandle self(this);
    if ((m_flags & kQVFieldFlagList) != 0) {
        if (QVFieldGetActive() == this) Unselect();
        QVInvalidateWithHandles(*this, Grown(m_rect, grown));
        Send(*this, "focusOut");
        return;
    }
    QVObjectCancelTimer(*this, QVNAME("internal"));
    QVInvalidateWithHandles(*this, Grown(m_rect, grown));
    if ((m_flags & kQVFieldFlagLockText) != 0) {
        Send(*this, "focusOut");
    } else if (m_textChangedSinceFocus) {
        Send(*this, "closeField");
        if (self.IsValid() && !IsFocused()) m_textChangedSinceFocus = false;
    } else {
        Send(*this, "exitField");
    }
    if (!self.IsValid()) return;
    if (!IsFocused() && QVFieldGetActive() == this && !HasSelection()) QVFieldSetActive(nullptr);
}

QVExecStatus QVField::Timer(QVNameRef message, QVParameter* parameters)
{
    if (message == kQVNameInternal) {
        // The caret flips each blink while the field has the focus; the
        // blink stops with the focus.
        if (!IsOpen() || !IsFocused()) return kQVExecStatusNormal;
        if (IsCursorShown())
            HideCursor();
        else
            ShowCursor(false, false);
        const uint32_t rate
            = g_properties.blink_rate != 0 ? g_properties.blink_rate : kDefaultBlinkRate;
        QVObjectAddTimer(*this, kQVNameInternal, rate);
        return kQVExecStatusNormal;
    }
    if (message == kQVNameInternal2) {
        DragTick();
        return kQVExecStatusNormal;
    }
    return QVControl::Timer(message, parameters);
}

void QVField::RestartCaretBlink()
{
    QVObjectCancelTimer(*this, QVNAME("internal"));
    const uint32_t rate
        = g_properties.blink_rate != 0 ? g_properties.blink_rate : kDefaultBlinkRate;
    QVObjectAddTimer(*this, QVNAME("internal"), rate);
}
