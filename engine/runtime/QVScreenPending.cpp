// The screen's pending messages: messages that scripts send "in" a time and
// the engine's own timers, kept in one array sorted by due time, sent one
// per pass of the event wait.

#include "QVScreen.h"

#include "QVEngineUtil.h"
#include "QVObject.h"
#include "QVOpenItemTables.h"

#include "QVExecContext.h"
#include "QVParameter.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <string>

namespace {

// Keeps m_messages in due-time order from the moment of insertion, so the next work is found at
// the front. Script messages carry a nonzero id and engine timers id 0; that id decides what a
// wait without dispatch may send and what gets listed. An entry holds its name reference and
// parameter chain until Free. HandlePendingMessages moves an entry out before sending it, because
// the handler can come back into these methods and change the array, which makes indexes and entry
// references stale.
constexpr uint32_t kMaximumPendingMessages = 65534;

QVParameter* NewValueParameter(QVValueRef value)
{
    QVParameter* parameter = new QVParameter;
    parameter->SetValue(value);
    return parameter;
}

// Whether the entry's first parameter holds that very value.
bool HoldsValue(QVPendingMessage& entry, QVValueRef value)
{
    return entry.parameters != nullptr && entry.parameters->GetValueRef() == value;
}

} // namespace

// The parameter chain belongs to the entry from InsertPendingMessage on. The pointers are cleared
// after release, so a second Free on the same entry releases nothing twice.
void QVPendingMessage::Free()
{
    QVParameterChainDelete(parameters);
    parameters = nullptr;
    object.SetObject(nullptr);
    if (name != nullptr) QVValueRelease(name);
    name = nullptr;
}

void QVPendingMessageList::Insert(uint32_t index, QVPendingMessage&& entry)
{
    m_entries.insert(m_entries.begin() + index, static_cast<QVPendingMessage&&>(entry));
}

// Pass false for free when the contents have already been moved out, as HandlePendingMessages
// does; releasing here would then pull references from under the moved copy.
void QVPendingMessageList::Remove(uint32_t index, bool free)
{
    if (free) m_entries[index].Free();
    m_entries.erase(m_entries.begin() + index);
}

// The index to counts in the array as it stands after the removal: with A, B, C, Move(0, 1) first
// leaves B, C and then gives B, A, C.
void QVPendingMessageList::Move(uint32_t from, uint32_t to)
{
    if (from == to) return;
    QVPendingMessage entry = static_cast<QVPendingMessage&&>(m_entries[from]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, static_cast<QVPendingMessage&&>(entry));
}

void QVPendingMessageList::Free()
{
    for (QVPendingMessage& entry : m_entries)
        entry.Free();
    m_entries.clear();
}

void QVScreen::InsertPendingMessage(
    QVObject* object, QVNameRef name, double due_time, uint32_t id, QVParameter* parameters)
{
    uint32_t index = 0;
    // Equal due times are passed over, so messages due together go out in the order they were
    // queued: with entries due at 5, 7 and 9, a new one due at 7 goes in at index 2.
    while (index < m_messages.GetCount() && m_messages[index].due_time <= due_time)
        index++;
    QVPendingMessage entry;
    entry.object.SetObject(object);
    entry.name = QVValueRetain(name);
    entry.due_time = due_time;
    entry.parameters = parameters;
    entry.id = id;
    m_messages.Insert(index, static_cast<QVPendingMessage&&>(entry));
}

uint32_t QVScreen::AddMessage(
    QVObject* object, QVNameRef name, double due_time, QVParameter* parameters)
{
    // Ids skip 0, which marks the engine's timers, when the counter wraps.
    if (++m_lastMessageId == 0) m_lastMessageId = 1;
    InsertPendingMessage(object, name, due_time, m_lastMessageId, parameters);
    return m_lastMessageId;
}

// The message is due at once but goes behind entries that are already due. The second value counts
// only when the first is given.
uint32_t QVScreen::DelayMessage(
    QVObject* object, QVNameRef name, QVValueRef first, QVValueRef second)
{
    QVParameter* parameters = nullptr;
    if (first != nullptr) {
        parameters = NewValueParameter(first);
        if (second != nullptr) parameters->SetNext(NewValueParameter(second));
    }
    if (++m_lastMessageId == 0) m_lastMessageId = 1;
    InsertPendingMessage(object, name, QVScreenGetCurrentTime(), m_lastMessageId, parameters);
    return m_lastMessageId;
}

bool QVScreen::ScheduleMessage(QVExecContext& context, QVObject* object, QVNameRef name,
    double due_time, QVParameter* parameters)
{
    // The chain is taken over in both outcomes: the entry keeps it, or it is deleted here on
    // refusal. The count is tested before the insertion, so 65534 entries still admit one more and
    // 65535 do not.
    if (m_messages.GetCount() > kMaximumPendingMessages) {
        QVParameterChainDelete(parameters);
        return false;
    }
    uint32_t id = AddMessage(object, name, due_time, parameters);
    char text[16];
    snprintf(text, sizeof text, "%u", id);
    context.SetResultToCString(text);
    return true;
}

// Replaces pending entries of the same object and name, whatever their parameters, so repeated
// calls restart the timer instead of piling up. A delay of 250 makes it due 0.25 seconds from now.
uint32_t QVScreen::AddTimer(QVObject* object, QVNameRef name, uint32_t delay_milliseconds)
{
    CancelMessageObject(object, name, nullptr);
    InsertPendingMessage(
        object, name, QVScreenGetCurrentTime() + delay_milliseconds / 1000.0, 0, nullptr);
    return 0;
}

void QVScreen::AddTimerWithParameters(
    QVObject* object, QVValueRef value, QVNameRef name, uint32_t delay_milliseconds)
{
    // Passing the value limits the cancelling to entries that hold it, so one object can have
    // several timers of the same name, told apart by value.
    CancelMessageObject(object, name, value);
    InsertPendingMessage(object, name, QVScreenGetCurrentTime() + delay_milliseconds / 1000.0, 0,
        NewValueParameter(value));
}

void QVScreen::CancelMessageId(uint32_t id)
{
    for (uint32_t index = 0; index < m_messages.GetCount(); index++)
        if (m_messages[index].id == id) {
            m_messages.Remove(index, true);
            return;
        }
}

void QVScreen::CancelMessageObject(QVObject* object, QVNameRef name, QVValueRef value)
{
    // The walk runs backwards because Remove shifts later entries down, and a forward walk would
    // step over the one after a removal. Entries whose object no longer resolves are dropped too,
    // whatever the arguments; a null name or value matches without comparison.
    for (uint32_t index = m_messages.GetCount(); index-- > 0;) {
        QVPendingMessage& entry = m_messages[index];
        QVObject* target = entry.object.GetObject();
        bool remove = target == nullptr
            || (target == object
                && (name == nullptr || QVNameIsEqualToCaseless(entry.name, name))
                && (value == nullptr || HoldsValue(entry, value)));
        if (remove) m_messages.Remove(index, true);
    }
}

void QVScreen::CancelTimerWithParameters(QVObject* object, QVNameRef name, QVValueRef value)
{
    CancelMessageObject(object, name, value);
}

bool QVScreen::ListPendingMessages(QVExecContext& context, QVStringRef& r_list)
{
    std::string list;
    for (uint32_t index = 0; index < m_messages.GetCount(); index++) {
        const QVPendingMessage& entry = m_messages[index];
        QVObject* object = entry.object.GetObject();
        if (entry.id == 0 || object == nullptr) continue;
        QVStringRef due = nullptr;
        QVStringRef long_id = nullptr;
        bool formatted = context.FormatReal(entry.due_time, due)
            && object->GetNameProperty(kQVNameFormLongId, 0, long_id);
        if (formatted) {
            char id[16];
            snprintf(id, sizeof id, "%u", entry.id);
            if (!list.empty()) list += '\n';
            list += id;
            list += ',';
            list += QVStringGetCString(due);
            list += ',';
            list += QVStringGetCString(QVNameGetString(entry.name));
            list += ',';
            list += QVStringGetCString(long_id);
        }
        // The first string may exist although the second failed, so both are checked and released
        // before the early return, which leaves r_list unset.
        if (due != nullptr) QVValueRelease(due);
        if (long_id != nullptr) QVValueRelease(long_id);
        if (!formatted) return false;
    }
    return QVStringCreateWithCString(list.c_str(), &r_list);
}

// Moves an entry to a later time; the scan looks forward only, so due_time must not lie before the
// entries in front. With 10, 20, 30 and index 0 set to 25, the scan stops at index 2, steps back
// to 1, and the order becomes 20, 25, 30.
uint32_t QVScreen::ReschedulePendingMessage(uint32_t index, double due_time)
{
    m_messages[index].due_time = due_time;
    uint32_t count = m_messages.GetCount();
    if (index + 1 >= count) return index;
    uint32_t position = index + 1;
    while (position < count - 1 && m_messages[position].due_time <= due_time)
        position++;
    // The scan stops at the first later entry, which the moved entry goes
    // before, or at the last entry, which it goes after when not later.
    if (m_messages[position].due_time > due_time) position--;
    if (position == index) return index;
    m_messages.Move(index, position);
    return position;
}

bool QVScreen::HandlePendingMessages(double& x_now, double& x_next_deadline, bool dispatch)
{
    bool sent = false;
    for (uint32_t index = 0; index < m_messages.GetCount(); index++) {
        QVPendingMessage& entry = m_messages[index];
        if (entry.due_time > x_now) break;
        if (!dispatch && entry.id != 0) continue;
        // Only engine timers get this far without dispatch. An idle timer is put off by the idle
        // rate instead of being sent, so it does not stay due for the whole wait.
        if (!dispatch && QVNameIsEqualToCaseless(entry.name, QVNAME("idle"))) {
            ReschedulePendingMessage(index, x_now + g_properties.idle_rate / 1000.0);
            continue;
        }
        // Take the entry out first: the message may queue or cancel others.
        QVPendingMessage taken = static_cast<QVPendingMessage&&>(entry);
        m_messages.Remove(index, false);
        QVObject* object = taken.object.GetObject();
        if (object != nullptr) {
            // The handler runs with a reset execution state, and the interrupted script gets its
            // own state back afterwards.
            QVExecStateSnapshot state;
            QVUtilExecStateSave(state);
            QVUtilExecStateReset(false);
            object->Timer(taken.name, taken.parameters);
            QVUtilExecStateRestore(state);
        }
        taken.Free();
        // The handler may have taken a while, so the clock is read again before moves and socket
        // time-outs are judged by it.
        x_now = QVScreenGetCurrentTime();
        sent = true;
        break;
    }
    if (m_moves != nullptr) HandleMoves(x_now, x_next_deadline);
    double socket_deadline = QVOpenSocketCheckTimeouts(x_now);
    if (socket_deadline < x_next_deadline) x_next_deadline = socket_deadline;
    // Without dispatch, a script message at the front sets no deadline, since this wait would not
    // send it when the time came.
    if (m_messages.GetCount() != 0 && (dispatch || m_messages[0].id == 0)
        && m_messages[0].due_time < x_next_deadline)
        x_next_deadline = m_messages[0].due_time;
    return sent;
}

void QVScreen::RemovePendingMessageAt(uint32_t index, bool free)
{
    if (index < m_messages.GetCount()) m_messages.Remove(index, free);
}

bool QVScreen::HasDuePendingMessage()
{
    return m_messages.GetCount() != 0 && m_messages[0].due_time <= QVScreenGetCurrentTime();
}
