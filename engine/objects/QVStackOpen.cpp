// Opening and closing a stack: the mode, the open count, the window record,
// the current card and the messages sent around them, in order, and the
// modal loop. The screen is headless: the window is a record that is made,
// placed, shown, hidden and destroyed here.

#include "QVStack.h"

#include "QVCard.h"
#include "QVCardGroupMessages.h"
#include "QVCardHistory.h"
#include "QVDialogReplies.h"
#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVPredefinedNames.h"
#include "QVRedraw.h"
#include "QVScreen.h"
#include "QVStackList.h"
#include "QVStackWindow.h"

#include "QVAbortKey.h"
#include "QVExecContext.h"

#include "QVName.h"

namespace {

constexpr uint32_t kModeClosed = kQVStackModeClosed;
constexpr uint32_t kModeEditable = kQVStackModeEditable;
constexpr uint32_t kModeToplevel = kQVStackModeToplevel;
constexpr uint32_t kModeIconified = kQVStackModeIconified;
constexpr uint32_t kModeFromStyle = kQVStackModeFromStyle;
constexpr uint32_t kStateMouseTracking = 1u << 14;
constexpr uint32_t kStateSettingWindowRect = 1u << 30;
// The modal loop waits this long for an event at a time.
constexpr double kModalWaitSeconds = 10.0;

bool IsModal(uint32_t mode)
{
    return mode == kQVStackModeModal || mode == kQVStackModeSheet;
}

} // namespace

uint32_t QVStack::GetMode() const
{
    if (!IsOpen()) return kModeClosed;
    if ((m_stateFlags & kQVStackStateIconified) != 0) return kModeIconified;
    return uint32_t(m_mode);
}

void QVStack::Open()
{
    OpenInMode(m_rect, kModeFromStyle, nullptr, 0, 0);
}

bool QVStack::SendOpenMessages(bool pre_open)
{
    QVCard* card = m_currentCard;
    if (card == nullptr) return false;
    auto unchanged = [&] { return m_currentCard == card; };
    return QVCardSendMessage(*card, pre_open ? kQVNamePreOpenStack : kQVNameOpenStack, 0)
        && unchanged() && card->SendOpenBackgrounds(pre_open) && unchanged()
        && QVCardSendMessage(*card, pre_open ? kQVNamePreOpenCard : kQVNameOpenCard, 0)
        && unchanged() && card->SendOpenGroups(pre_open) && unchanged();
}

uint32_t QVStack::OpenInMode(
    const QVRectangle& reference, uint32_t mode, QVStack* owner, int32_t position, int32_t)
{
    // 1. A stack that is opening, closing or being destroyed stays as it is.
    if ((m_stateFlags & (kQVStackStateOpening | kQVStackStateClosing | kQVStackStateDestroying))
        != 0)
        return 1;
    // 2. A stack that opens no longer waits for deletion.
    QVClosedStacks().Remove(this);
    // 3 and 4. The mode: an open stack keeps its own, a closed one takes its
    // style's; a stack that can't be modified is never editable.
    if (mode == kModeFromStyle) {
        if (IsOpen())
            mode = uint32_t(m_mode);
        else
            mode = GetStyle() != 0 ? GetStyle() + 2 : kModeEditable;
    }
    if (mode == kModeEditable && IsCantModify()) mode = kModeToplevel;

    // 5. An open stack asked for its own mode again only comes to the
    // front; in another mode it is closed and reopened without messages.
    uint8_t saved_lock = g_messageLock;
    bool reopening = false;
    if (IsOpen()) {
        if (mode == uint32_t(m_mode) && owner == nullptr) {
            if ((m_stateFlags & kQVStackStateIconified) != 0)
                Uniconify();
            else if (m_window != nullptr)
                m_window->z_order = QVStackWindowNextZOrder();
            if (m_currentCard != nullptr) TakeDynamicPath(*m_currentCard);
            return 1;
        }
        g_messageLock = 1;
        reopening = true;
        Close();
    }

    // 6. A window made for another mode or owner is made again.
    if (m_window != nullptr && (m_window->mode != mode || owner != nullptr)) DestroyWindow();

    // 7 to 9. The stack takes the mode, its window and opens; one whose
    // substacks keep the open count only counts one more opening.
    m_mode = int32_t(mode);
    // 10. The window goes where the mode puts it.
    PlaceForMode(reference, mode, owner, position);
    if (EnsureWindow()) {
        m_window->mode = mode;
        if (owner != nullptr) m_window->owner = owner;
        UpdateView();
        m_window->rect = m_view.window_rect;
    }
    if (HasSubstacks() && (m_extraState & kQVStackExtraSubstackOpenCount) != 0)
        m_openCount += 1;
    else
        QVObject::Open();

    // 11 and 12. The current card, made when the stack has none, opens.
    QVCard* card = EnsureCard();
    if (card == nullptr) {
        if (reopening) g_messageLock = saved_lock;
        return 0;
    }
    QVOpenStacks().Add(this);
    card->Open();
    UpdateCardRect();

    // 15 and 16. The pre-open messages; when they fail and the card stayed
    // the same, the open is abandoned.
    m_stateFlags |= kQVStackStateOpening;
    TakeDynamicPath(*card);
    uint32_t result = 1;
    for (;;) {
        QVCard* before = m_currentCard;
        if (SendOpenMessages(true)) break;
        if (m_currentCard == before) {
            m_stateFlags &= ~(kQVStackStateActive | kStateMouseTracking | kQVStackStateOpening);
            if (reopening) g_messageLock = saved_lock;
            return 0;
        }
        // The card changed: go on with the new one.
        break;
    }
    // 17 and 18. A menu stays on its display; the window takes the
    // rectangle.
    KeepMenuOnDisplay(reference, mode);
    if (m_window != nullptr) {
        UpdateView();
        m_window->rect = m_view.window_rect;
    }

    // 19. The card the stack opened on is recorded, and the title follows
    // it.
    if (m_mode == int32_t(kModeEditable) || m_mode == int32_t(kModeToplevel))
        QVRecentCards().AddRecent(m_currentCard);
    MarkTitleDirty();
    UpdateWindowTitle();

    // 21 and 22. A visible stack shows its window; the open messages, then
    // the opening state ends.
    if (m_window != nullptr && (m_flags & kQVObjectFlagVisible) != 0) {
        m_window->visible = true;
        m_window->z_order = QVStackWindowNextZOrder();
        // A window just shown is painted whole at the next pass.
        QVRedrawMarkPending();
    }
    // A modal stack or sheet now keeps the windows behind it from input.
    QVOpenStacks().UpdateWindowEnabling(nullptr, this);
    QVCard* before = m_currentCard;
    if (!SendOpenMessages(false) && m_currentCard == before) result = 0;
    m_stateFlags &= ~kQVStackStateOpening;
    UpdateWindowTitle();
    // The mouse over the shown card takes the cursor of the tool.
    if (IsOpen() && m_window != nullptr && m_window->visible && IsMouseOverCard()) ResetCursor(false);

    // 23. A modal stack or sheet waits for events until it is closed, the
    // engine quits or the user aborts. Where a user sees the windows it
    // waits for the user. Headless no one answers a dialog: a stack with a
    // reply queued takes it as its dialog data and closes after its open
    // messages, and one that neither has a reply nor any pending message
    // that could close it closes at once (the standard error names it), so
    // a run never waits for ever.
    if (result == 1 && IsModal(mode)) {
        QVScreen* screen = QVScreenGet();
        bool user_answers = screen != nullptr && screen->UserCanAnswer();
        bool may_be_closed = screen != nullptr && screen->GetPendingMessages().GetCount() != 0;
        if (!user_answers && (QVDialogRepliesPending() || !may_be_closed)) {
            QVDialogRepliesAnswerStack(QVNameGetString(GetName()));
            Close();
        } else {
            result = RunModalLoop();
        }
    }
    if (reopening) g_messageLock = saved_lock;
    return result;
}

uint32_t QVStack::RunModalLoop()
{
    QVScreen* screen = QVScreenGet();
    uint32_t result = 1;
    while (IsOpen() && IsModal(uint32_t(m_mode)) && g_quitFlag == 0 && screen != nullptr) {
        if (screen->Wait(kModalWaitSeconds, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent)) break;
        if (QVExecCheckAbortKey()) {
            QVExecContext context;
            context.Throw(kQVExecErrorUserAbort);
            result = 0;
            break;
        }
    }
    if (result == 1) {
        if (!IsOpen()) m_mode = int32_t(kModeClosed);
    } else {
        Close();
        ReleaseIfUnused();
    }
    return result;
}

void QVStack::SendCloseMessages()
{
    QVCard* card = m_currentCard;
    if (card == nullptr) return;
    card->SendCloseGroups();
    QVCardSendMessage(*card, kQVNameCloseCard, 0);
    card->SendCloseBackgrounds();
    QVCardSendMessage(*card, kQVNameCloseStack, 0);
}

bool QVStack::IsMouseOverCard() const
{
    // The screen keeps the mouse point in the mouse stack's own coordinates.
    if (m_currentCard == nullptr || g_mouseStack.GetObject() != this) return false;
    return QVUtilRectangleContainsPoint(m_currentCard->GetRect(), g_mousePoint.x, g_mousePoint.y);
}

void QVStack::Close()
{
    // 1. A stack that is not open has nothing to close.
    if (m_openCount == 0) return;
    // 3. A close from a close handler lets the running close finish.
    if ((m_stateFlags & kQVStackStateClosing) != 0) {
        m_stateFlags &= ~kQVStackStateClosing;
        return;
    }
    // 4 and 5. Edit-group mode ends; the close messages, sent in the
    // closing state.
    StopEditingGroup();
    m_stateFlags |= kQVStackStateClosing;
    SendCloseMessages();
    // 6. The suspended focus is dropped and the current card closes.
    m_stateFlags &= ~kQVStackStateSuspendedFocus;
    if (m_currentCard != nullptr) m_currentCard->Close();
    // 7. A closed stack is no longer iconified, nor the stack under the
    // mouse.
    if ((m_stateFlags & kQVStackStateIconified) != 0) m_stateFlags &= ~kQVStackStateIconified;
    if (g_mouseStack.GetObject() == this) {
        // The busy cursor shown over the card ends with it.
        if (IsMouseOverCard()) g_busyCursor = 0;
        g_mouseStack.SetObject(nullptr);
    }
    // 8. The stack leaves the open stacks; the windows it kept from input
    // take it again.
    QVOpenStacks().Remove(this);
    QVOpenStacks().UpdateWindowEnabling(this);
    // 9. The window is hidden, or destroyed when the stack asks for it.
    if (m_window != nullptr) {
        m_window->visible = false;
        m_window->iconified = false;
        QVStackSyncNativeWindow(*this);
        if ((m_flags & kQVStackFlagDestroyWindow) != 0) DestroyWindow();
    }
    // 10. One opening fewer is counted, or the object itself closes.
    if ((m_extraState & kQVStackExtraSubstackOpenCount) != 0) {
        if (m_openCount > 0) m_openCount -= 1;
    } else {
        QVObject::Close();
    }
    // 11. The open states end; after the last close the stack's mode is
    // closed and its position free again.
    m_stateFlags &= ~(kQVStackStateActive | kQVStackStateClosing | kStateSettingWindowRect);
    if (m_openCount == 0) {
        m_mode = int32_t(kModeClosed);
        m_stateFlags &= ~kQVStackStatePositionFixed;
    }
}

// A changed font reaches the open stack's current card and its open
// substacks, and a closed stack's open substacks.
void QVStack::RedrawIfOpen(int32_t)
{
    if (IsOpen()) DirtyAll();
}

bool QVStack::RecomputeFonts(QVFont* parent_font, bool force)
{
    // A closed stack keeps no font (one is mapped for each call that needs
    // it), so a font recomputed now could only go stale before it opens;
    // its open substacks work theirs out from its attributes.
    if (!IsOpen()) {
        bool changed = GetFont() != nullptr || force;
        ReleaseFont();
        QVRingForEach<QVObject>(m_substacks, [&](QVObject& substack) {
            if (substack.IsOpen()) changed = substack.RecomputeFonts(nullptr, force) || changed;
            return true;
        });
        return changed;
    }
    // A font still to be mapped is mapped first, so that the change is
    // told against the font the stack has.
    GetFont();
    // A scaled stack's font is its effective font with the ideal-layout
    // flag, whatever its owner's.
    QVFont* scaled = nullptr;
    if (IsScaled()) {
        QVNameRef name;
        uint16_t size, style;
        GetEffectiveFontAttrs(name, size, style);
        scaled = QVFont::Create(name, size, style, true);
    }
    bool changed = QVObject::RecomputeFonts(scaled != nullptr ? scaled : parent_font, force);
    QVFontRelease(scaled);
    if (!changed) return false;
    if (m_currentCard != nullptr && m_currentCard->IsOpen())
        m_currentCard->RecomputeFonts(GetFont(), force);
    QVRingForEach<QVObject>(m_substacks, [&](QVObject& substack) {
        if (substack.IsOpen()) substack.RecomputeFonts(GetFont(), force);
        return true;
    });
    return true;
}

void QVStack::ReleaseIfUnused()
{
    QVStack* main = this;
    while (main->GetOwnerStack() != nullptr)
        main = main->GetOwnerStack();
    if (main->IsOpen() || (main->m_flags & kQVStackFlagDestroyStack) == 0) return;
    // The home stack stays for the life of the run.
    auto home_stack = QVRuntimeServicesGet().home_stack;
    if (home_stack != nullptr && home_stack() == main) return;
    bool substack_open = false;
    QVRingForEach<QVStack>(main->m_substacks, [&](QVStack& substack) {
        substack_open = substack.IsOpen();
        return !substack_open;
    });
    if (substack_open) return;
    // Queued again at the end, for the main loop to delete.
    QVClosedStacks().Remove(main);
    QVClosedStacks().Add(main);
}
