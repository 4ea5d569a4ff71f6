// Opening and closing a stack: the mode, the open count, the current card
// and the messages sent around them, in order. This engine runs headless, so
// no window is made, placed or shown; the window steps come with the screen.

#include "QVStack.h"

#include "QVCard.h"
#include "QVDialogReplies.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"

#include "QVName.h"

namespace {

constexpr uint32_t kModeClosed = 0;
constexpr uint32_t kModeEditable = 1;
constexpr uint32_t kModeToplevel = 2;
constexpr uint32_t kModeModal = 5;
constexpr uint32_t kModeSheet = 6;
constexpr uint32_t kModeIconified = 12;
constexpr uint32_t kModeFromStyle = 16;
constexpr uint32_t kStateMouseTracking = 1u << 14;
constexpr uint32_t kStateSettingWindowRect = 1u << 30;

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

uint32_t QVStack::OpenInMode(const QVRectangle&, uint32_t mode, QVStack* owner, int32_t, int32_t)
{
    // 1. A stack that is opening, closing or being destroyed stays as it is.
    if ((m_stateFlags & (kQVStackStateOpening | kQVStackStateClosing | kQVStackStateDestroying))
        != 0)
        return 1;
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
            m_stateFlags &= ~kQVStackStateIconified;
            return 1;
        }
        g_messageLock = 1;
        reopening = true;
        Close();
    }

    // 7 to 9. The stack takes the mode and opens; one whose substacks keep
    // the open count only counts one more opening.
    m_mode = int32_t(mode);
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
    card->Open();

    // 15 and 16. The pre-open messages; when they fail and the card stayed
    // the same, the open is abandoned.
    m_stateFlags |= kQVStackStateOpening;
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

    // 21 and 22. The open messages, then the opening state ends.
    QVCard* before = m_currentCard;
    if (!SendOpenMessages(false) && m_currentCard == before) result = 0;
    m_stateFlags &= ~kQVStackStateOpening;
    // Modes 5 and 6 return when the stack closes. No one answers a headless
    // dialog, so it takes a queued reply as its data and closes at once.
    // FIXME: a screen that waits for events runs the modal loop instead.
    if (mode == kModeModal || mode == kModeSheet) {
        QVDialogRepliesAnswerStack(QVNameGetString(GetName()));
        Close();
    }
    if (reopening) g_messageLock = saved_lock;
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

void QVStack::Close()
{
    // 1. A stack that is not open has nothing to close.
    if (m_openCount == 0) return;
    // 3. A close from a close handler lets the running close finish.
    if ((m_stateFlags & kQVStackStateClosing) != 0) {
        m_stateFlags &= ~kQVStackStateClosing;
        return;
    }
    // 4 and 5. The close messages, sent in the closing state.
    m_stateFlags |= kQVStackStateClosing;
    SendCloseMessages();
    // 6. The suspended focus is dropped and the current card closes.
    m_stateFlags &= ~kQVStackStateSuspendedFocus;
    if (m_currentCard != nullptr) m_currentCard->Close();
    // 7. A closed stack is no longer iconified.
    if ((m_stateFlags & kQVStackStateIconified) != 0) m_stateFlags &= ~kQVStackStateIconified;
    // 10. One opening fewer is counted, or the object itself closes.
    if ((m_extraState & kQVStackExtraSubstackOpenCount) != 0) {
        if (m_openCount > 0) m_openCount -= 1;
    } else {
        QVObject::Close();
    }
    // 11. The open states end; after the last close the stack's mode is
    // closed.
    m_stateFlags &= ~(kQVStackStateActive | kQVStackStateClosing | kStateSettingWindowRect);
    if (m_openCount == 0) m_mode = int32_t(kModeClosed);
}

void QVStack::ReleaseIfUnused()
{
    // FIXME: the main stack is queued on the list of closed stacks awaiting
    // deletion once that list exists.
}
