// The stack's headless window: making, recreating and destroying its record,
// the window title, iconifying, and the decorations the window is made
// with.

#include "QVStackWindow.h"

#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVObjectVisitor.h"
#include "QVPredefinedNames.h"

#include "QVGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// Both counters are raised before they are returned, so the first number handed out is 1.
uint32_t g_nextWindowId = 0;
uint32_t g_nextZOrder = 0;
QVStackWindowFrameHook g_windowFrameHook = nullptr;
// Null means purely headless windows. The pointer is kept, not copied, so the services must live
// as long as they are set.
const QVStackNativeWindowServices* s_nativeWindows = nullptr;
void* g_windowFrameHookContext = nullptr;

void ReleaseTitle(QVStackWindowRecord& window)
{
    // Clearing the pointer after the release makes a second call harmless.
    if (window.title != nullptr) QVValueRelease(window.title);
    window.title = nullptr;
}

} // namespace

void QVStackSetNativeWindowServices(const QVStackNativeWindowServices* services)
{
    s_nativeWindows = services;
}

void QVStackSyncNativeWindow(QVStack& stack)
{
    QVStackWindowRecord* window = stack.GetWindow();
    // A record whose native handle is 0 has no platform window to bring up to date.
    if (s_nativeWindows != nullptr && window != nullptr && window->native != 0)
        s_nativeWindows->sync(stack, *window);
}

uint32_t QVStackWindowNextId()
{
    return ++g_nextWindowId;
}

uint32_t QVStackWindowNextZOrder()
{
    // Higher numbers are newer: a window takes one when it is made and another when it is
    // uniconified.
    return ++g_nextZOrder;
}

void QVStackWindowSetFrameHook(QVStackWindowFrameHook hook, void* context)
{
    // The hook and its context are replaced together; a null hook turns the calls off.
    g_windowFrameHook = hook;
    g_windowFrameHookContext = context;
}

bool QVStackWindowFlushFrame(const QVStack& stack, const QVStackWindowRecord& window)
{
    // The hook runs only for a window with a surface, and its answer is passed on as the
    // interruption. The test clock counts the frame either way.
    bool interrupted = g_windowFrameHook != nullptr && window.surface != nullptr
        && g_windowFrameHook(stack, *window.surface, g_windowFrameHookContext);
    QVScreenTestClockFrameDrawn();
    return interrupted;
}

namespace {

// Tells the open controls of a card that the stack's window came or is
// about to go, so that native views move into it or out of it (a view left
// in a window that goes would go with it).
class QVWindowChangeVisitor : public QVObjectVisitor {
public:
    explicit QVWindowChangeVisitor(bool attach)
        : m_attach(attach)
    {
    }
    bool OnObject(QVObject& object) override
    {
        // Closed controls are passed over without ending the visit.
        if (!object.IsOpen()) return true;
        if (m_attach)
            object.AttachWindow();
        else
            object.DetachWindow();
        return true;
    }

private:
    bool m_attach;
};

void TellCardOfWindow(QVCard* card, bool attach)
{
    if (card == nullptr) return;
    QVWindowChangeVisitor visitor(attach);
    card->VisitChildren(0, 0, visitor);
}

} // namespace

uintptr_t QVStack::GetNativeWindowHandle() const
{
    return m_window != nullptr ? m_window->native : 0;
}

bool QVStack::EnsureWindow()
{
    // A window that already exists is kept as it is, so calling this repeatedly is cheap and does
    // not refresh the record.
    if (m_window != nullptr) return true;
    // Without a user interface no window is ever made.
    if (g_noUserInterface != 0) return false;
    auto* window = new (std::nothrow) QVStackWindowRecord;
    if (window == nullptr) return false;
    window->id = QVStackWindowNextId();
    // The view must be current before its window rectangle is copied into the record.
    UpdateView();
    window->rect = m_view.window_rect;
    window->mode = uint32_t(m_mode);
    window->owner = GetOwnerStack();
    // A stack without decorations of its own gets a title bar; otherwise the title bit decides.
    window->has_title_bar = !HasDecorations() || (m_decorations & kQVDecorationTitle) != 0;
    window->resizable = (m_flags & kQVStackFlagResizable) != 0;
    window->decorations = HasDecorations() ? m_decorations : 0;
    window->z_order = QVStackWindowNextZOrder();
    window->opaque = IsOpaque();
    // The record is filled in before the native window is made from it. m_window is still null at
    // this point, so a failure leaves the stack without a window and a later call can try again.
    if (s_nativeWindows != nullptr && !s_nativeWindows->create(*this, *window)) {
        delete window;
        return false;
    }
    // The record is installed before the controls are told, so that they can reach the window's
    // handle while attaching.
    m_window = window;
    TellCardOfWindow(m_currentCard, true);
    return true;
}

void QVStack::DestroyWindow()
{
    if (m_window == nullptr) return;
    // The controls leave while the native window still exists; the record goes last because the
    // native teardown and the title release both need it.
    TellCardOfWindow(m_currentCard, false);
    if (s_nativeWindows != nullptr && m_window->native != 0) s_nativeWindows->destroy(*m_window);
    ReleaseTitle(*m_window);
    delete m_window;
    m_window = nullptr;
}

void QVStack::RecreateWindow()
{
    if (m_window == nullptr) return;
    // Visibility is saved because the record that holds it is about to be deleted.
    bool was_visible = m_window->visible;
    DestroyWindow();
    // A stack with a style goes back to that style's mode, offset by 2, so style 1 gives mode 3.
    // This comes before EnsureWindow, which copies the mode into the new record. Style 0 leaves
    // the mode alone.
    if (GetStyle() != 0) {
        m_mode = int32_t(GetStyle() + 2);
        QVOpenStacks().NoteMode(this);
    }
    // On failure the stack is left with no window, as the old one is already gone.
    if (!EnsureWindow()) return;
    m_window->mode = uint32_t(m_mode);
    // The old title went with the old record, so the new one needs its own.
    MarkTitleDirty();
    UpdateWindowTitle();
    // A window that was hidden stays hidden, and one that was shown returns only if the stack's
    // visible flag is still set.
    m_window->visible = was_visible && (m_flags & kQVObjectFlagVisible) != 0;
}

void QVStack::ReleaseWindowTitle()
{
    // The stack must have a window here; there is no null check.
    ReleaseTitle(*m_window);
}

void QVStack::UpdateWindowTitle()
{
    // The flag is cleared before the early returns, so a stack that cannot show a title is not
    // tried again after each event.
    m_stateFlags &= ~kQVStackStateTitleDirty;
    if (!IsOpen() || m_window == nullptr || QVNameIsEmpty(GetName())) return;
    QVStringRef base = m_title != nullptr && QVStringGetLength(m_title) != 0
        ? m_title
        : QVNameGetString(GetName());
    // An empty label counts as none. A real label is shown without card number or star, unless a
    // group is being edited.
    bool no_label = m_title == nullptr || QVStringGetLength(m_title) == 0;
    uint32_t cards = CountCards();
    uint32_t number = m_currentCard != nullptr ? CountPassingCards(m_currentCard) : 0;
    QVStringRef title = nullptr;
    bool made = false;
    QVStringRef group_name = nullptr;
    // Group editing takes precedence over the other forms. The group's name is handed over to this
    // method, which has to release it.
    if (IsEditingGroup() && m_editedGroup->GetNameProperty(kQVNameFormShortName, 0, group_name)) {
        made = QVStringFormat(&title, "%@ (%s \"%@\")", base, "background", group_name);
        QVValueRelease(group_name);
    } else if (no_label && m_mode == int32_t(kQVStackModeEditable))
        made = cards == 1 ? QVStringFormat(&title, "%@ *", base)
                          : QVStringFormat(&title, "%@ (%d) *", base, number);
    else if (no_label && m_mode == int32_t(kQVStackModeToplevel) && cards != 1)
        made = QVStringFormat(&title, "%@ (%d)", base, number);
    else
        made = QVStringCopy(base, &title);
    if (!made) return;
    // An equal title keeps the existing string, and the new copy is released because nothing else
    // holds it.
    if (m_window->title != nullptr
        && QVStringIsEqualTo(m_window->title, title, kQVStringCompareExact)) {
        QVValueRelease(title);
        return;
    }
    ReleaseTitle(*m_window);
    // The record takes over the reference, and ReleaseTitle gives it up later.
    m_window->title = title;
}

void QVStack::SetFullscreen(bool fullscreen)
{
    if (fullscreen == m_view.fullscreen) return;
    // Going full screen keeps the rectangle to come back to.
    if (fullscreen)
        m_savedRect = m_rect;
    else if (!m_savedRect.IsEmpty())
        m_rect = m_savedRect;
    // This has to be read before the view changes, as the comparison at the end needs the old
    // state.
    const bool was_scaled = IsScaled();
    m_view.fullscreen = fullscreen;
    UpdateView();
    // The window is made anew from the updated view; a closed stack only has its view updated.
    if (IsOpen()) RecreateWindow();
    if (IsOpen() && IsScaled() != was_scaled) RecomputeFonts();
}

void QVStack::SetFullscreenMode(uint32_t mode)
{
    if (mode == m_view.fullscreen_mode) return;
    const bool was_scaled = IsScaled();
    m_view.fullscreen_mode = mode;
    // A change of mode updates the view but does not recreate the window, even in full screen.
    UpdateView();
    if (IsOpen() && IsScaled() != was_scaled) RecomputeFonts();
}

void QVStack::SetScaleFactor(float scale)
{
    if (scale == m_view.scale_factor) return;
    m_view.scale_factor = scale;
    UpdateView();
    // The mask is rebuilt after the view so that it follows the new scale.
    UpdateWindowMaskFromShape();
}

void QVStack::EndEventUpdate()
{
    // Title changes only set the flag, so several in one event cost a single rebuild here.
    if ((m_stateFlags & kQVStackStateTitleDirty) != 0) UpdateWindowTitle();
}

void QVStack::Iconify()
{
    if ((m_stateFlags & kQVStackStateIconified) != 0) return;
    m_stateFlags |= kQVStackStateIconified;
    QVOpenStacks().NoteMode(this);
    if (m_window != nullptr) m_window->iconified = true;
    // The message goes last, so a handler already finds the stack iconified.
    if (m_currentCard != nullptr) QVCardSendMessage(*m_currentCard, kQVNameIconifyStack, 0);
}

void QVStack::Uniconify()
{
    if ((m_stateFlags & kQVStackStateIconified) == 0) return;
    m_stateFlags &= ~kQVStackStateIconified;
    QVOpenStacks().NoteMode(this);
    if (m_window != nullptr) {
        m_window->iconified = false;
        // A fresh number places the returning window above those numbered earlier.
        m_window->z_order = QVStackWindowNextZOrder();
    }
    if (m_currentCard != nullptr) QVCardSendMessage(*m_currentCard, kQVNameUniconifyStack, 0);
    MarkTitleDirty();
}

void QVStack::SetDecorations(bool present, uint16_t decorations)
{
    // This compares with the old state, so it must run before the flag is set. The bits count only
    // when decorations are present, and turning them off leaves the stored bits as they were.
    bool changed = present != HasDecorations() || (present && decorations != m_decorations);
    SetFlag(present, kQVStackFlagDecorations);
    if (present) m_decorations = decorations;
    if (!changed) return;
    if (IsOpen()) {
        RecreateWindow();
    } else if (m_window != nullptr) {
        // A new window is made with the new decorations when the stack opens.
        DestroyWindow();
    }
}

void QVStack::SetDecorationBit(uint16_t bit, bool on)
{
    // Without decorations of its own the stack starts from the window defaults, so switching one
    // bit does not lose the others. With bits 0101, turning on 0010 gives 0111.
    uint16_t decorations = HasDecorations() ? m_decorations : uint16_t(kQVDecorationsWindowDefault);
    decorations = on ? uint16_t(decorations | bit) : uint16_t(decorations & ~bit);
    SetFlagOn(kQVStackFlagDecorations);
    m_decorations = decorations;
    // An open stack's window is recreated even when the bit already had this value.
    if (IsOpen()) RecreateWindow();
}
