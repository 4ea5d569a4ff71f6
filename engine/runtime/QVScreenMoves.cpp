// Object moves: objects travelling along point lists at a speed, advanced
// on every pass of the event wait, and the run-loop actions other
// subsystems register to be called on each pass.

#include "QVScreen.h"
#include "QVControl.h"

#include "QVEngineStartup.h"
#include "QVObject.h"

#include "QVExecContext.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <math.h>

#include <new>
#include <string>

namespace {

// Where an object's top-left corner goes for its centre to be on the point.
void CornerFor(const QVObject& object, const QVPoint& point, int16_t& r_left, int16_t& r_top)
{
    QVRectangle rect = object.GetRect();
    r_left = static_cast<int16_t>(point.x - rect.width / 2);
    r_top = static_cast<int16_t>(point.y - rect.height / 2);
}

double SegmentLength(const QVPoint& from, const QVPoint& to)
{
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    return sqrt(dx * dx + dy * dy);
}

// Sets up the current segment's vector, duration and target.
void StartSegment(QVMoveState& move, const QVObject& object)
{
    const QVPoint& from = move.points[move.current_segment];
    const QVPoint& to = move.points[move.current_segment + 1];
    move.dx = double(to.x) - from.x;
    move.dy = double(to.y) - from.y;
    move.segment_duration = SegmentLength(from, to) / move.speed;
    CornerFor(object, to, move.target_left, move.target_top);
}

} // namespace

void QVScreen::UnlinkMove(QVMoveState* move)
{
    if (move->next == move) {
        m_moves = nullptr;
    } else {
        move->previous->next = move->next;
        move->next->previous = move->previous;
        if (m_moves == move) m_moves = move->next;
    }
    move->next = move->previous = nullptr;
}

bool QVScreen::PlaceObject(QVObject* object, int16_t left, int16_t top)
{
    QVRectangle rect = object->GetRect();
    if (rect.x == left && rect.y == top) return false;
    rect.x = left;
    rect.y = top;
    // A moved control redraws its old and new places and takes the groups
    // around it along to fit it.
    QVControl* control = QVControlOf(object);
    if (control != nullptr)
        control->MoveAndRedraw(rect);
    else
        object->ChangeRect(rect);
    return true;
}

void QVScreen::AddMove(
    QVObject* object, QVPoint* points, uint16_t count, double& x_duration, bool quiet)
{
    StopMove(object, false);
    QVMoveState* move = new QVMoveState;
    move->object.SetObject(object);
    move->points = points;
    move->segment_count = static_cast<uint16_t>(count - 1);
    move->current_segment = 0;
    move->quiet = quiet;
    if (m_moves == nullptr) {
        m_moves = move->next = move->previous = move;
    } else {
        move->next = m_moves;
        move->previous = m_moves->previous;
        m_moves->previous->next = move;
        m_moves->previous = move;
    }

    double length = 0.0;
    for (uint16_t index = 0; index + 1 < count; index++)
        length += SegmentLength(points[index], points[index + 1]);
    if (x_duration == 0.0) {
        double speed = g_properties.move_speed & 0xFFFF;
        move->speed = speed == 0.0 ? 1.0 : speed;
        x_duration = length / move->speed;
    } else {
        move->speed = length / x_duration;
    }
    StartSegment(*move, *object);
    int16_t left, top;
    CornerFor(*object, points[0], left, top);
    PlaceObject(object, left, top);
    move->segment_start = m_movesLocked ? m_lockTime : QVScreenGetCurrentTime();
}

void QVScreen::StopMove(QVObject* object, bool put_at_end)
{
    if (m_moves == nullptr) return;
    QVMoveState* move = m_moves;
    do {
        if (move->object.GetObject() == object && object != nullptr) {
            UnlinkMove(move);
            if (put_at_end) {
                int16_t left, top;
                CornerFor(*object, move->points[move->segment_count], left, top);
                PlaceObject(object, left, top);
            }
            delete[] move->points;
            delete move;
            return;
        }
        move = move->next;
    } while (move != m_moves);
}

bool QVScreen::ListMovingControls(QVExecContext&, QVStringRef& r_list)
{
    std::string list;
    if (m_moves != nullptr) {
        QVMoveState* move = m_moves;
        do {
            QVObject* object = move->object.GetObject();
            QVStringRef long_id = nullptr;
            if (object != nullptr && object->GetNameProperty(kQVNameFormLongId, 0, long_id)) {
                if (!list.empty()) list += '\n';
                list += QVStringGetCString(long_id);
                QVValueRelease(long_id);
            }
            move = move->next;
        } while (move != m_moves);
    }
    return QVStringCreateWithCString(list.c_str(), &r_list);
}

void QVScreen::HandleMoves(double now, double& r_next_deadline)
{
    if (m_movesLocked || m_moves == nullptr) return;
    r_next_deadline = now + (g_properties.sync_rate & 0xFFFF) / 1000.0;
    // Each move is looked at once (a move that starts a new segment may be
    // looked at again at once); moves removed on the way count as looked at.
    uint32_t remaining = 0;
    bool moved = false;
    QVMoveState* move = m_moves;
    do {
        remaining++;
        move = move->next;
    } while (move != m_moves);
    while (remaining > 0 && m_moves != nullptr) {
        QVMoveState* next = move->next;
        QVObject* object = move->object.GetObject();
        if (object == nullptr) {
            UnlinkMove(move);
            delete[] move->points;
            delete move;
            remaining--;
            move = next;
            continue;
        }
        QVRectangle rect = object->GetRect();
        int16_t left, top;
        bool finished = false;
        double overrun = 0.0;
        double elapsed = now - move->segment_start;
        if (now >= move->segment_start + move->segment_duration
            || (rect.x == move->target_left && rect.y == move->target_top)) {
            left = move->target_left;
            top = move->target_top;
            finished = true;
            overrun = now - (move->segment_start + move->segment_duration);
        } else {
            const QVPoint& from = move->points[move->current_segment];
            left = static_cast<int16_t>(
                trunc(elapsed * move->dx / move->segment_duration) + from.x - rect.width / 2);
            top = static_cast<int16_t>(
                trunc(elapsed * move->dy / move->segment_duration) + from.y - rect.height / 2);
        }
        if (PlaceObject(object, left, top)) moved = true;
        if (!finished) {
            remaining--;
            move = next;
            continue;
        }
        if (move->current_segment + 1 < move->segment_count) {
            do {
                move->current_segment++;
                StartSegment(*move, *object);
                overrun -= move->segment_duration;
            } while (overrun > 0.0 && move->current_segment + 1 < move->segment_count);
            move->segment_start = now;
            move->segment_duration = -overrun;
            if (move->segment_duration < 0.0) move->segment_duration = 0.0;
            // Looked at again at once, unless it is the head, which the next
            // pass takes.
            if (move != m_moves) continue;
            remaining--;
            move = next;
            continue;
        }
        // The last segment is done.
        UnlinkMove(move);
        bool quiet = move->quiet;
        delete[] move->points;
        delete move;
        if (!quiet && g_messageLock != 0) {
            DelayMessage(object, QVNAME("moveStopped"), nullptr, nullptr);
        } else if (!quiet) {
            // The handler may start, stop or end other moves: the walk ends
            // here and the next pass goes on with the ring as it then is.
            object->Message(QVNAME("moveStopped"), nullptr, QVMessageDefaults::Change,
                QVMessageOrigin::Event, QVMessageDelivery::Normal);
            break;
        }
        remaining--;
        move = next;
    }
    if (moved && (g_pendingWork & kQVPendingWorkRedraw) != 0)
        QVEngineFlushPending(kQVPendingWorkRedraw);
}

void QVScreen::SetLockMoves(bool lock)
{
    if (lock == m_movesLocked) return;
    double now = QVScreenGetCurrentTime();
    if (lock) {
        m_lockTime = now;
    } else if (m_moves != nullptr) {
        QVMoveState* move = m_moves;
        do {
            move->segment_start += now - m_lockTime;
            move = move->next;
        } while (move != m_moves);
    }
    m_movesLocked = lock;
}

bool QVScreen::AddRunloopAction(
    QVRunloopCallback callback, void* context, QVRunloopAction*& r_action)
{
    if (FindRunloopAction(callback, context, r_action)) {
        r_action->use_count++;
        return true;
    }
    QVRunloopAction* action
        = new (std::nothrow) QVRunloopAction { callback, context, 1, m_runloopActions };
    if (action == nullptr) return false;
    m_runloopActions = action;
    r_action = action;
    return true;
}

// While the actions run, a removed action stays linked with a use count of
// 0 and is freed once the outermost walk is over: a callback may remove any
// action, not only its own, without the walk reading freed memory.
void QVScreen::RemoveRunloopAction(QVRunloopAction* action)
{
    if (action == nullptr || action->use_count == 0) return;
    if (action->use_count >= 2) {
        action->use_count--;
        return;
    }
    if (m_runloopDepth != 0) {
        action->use_count = 0;
        return;
    }
    for (QVRunloopAction** link = &m_runloopActions; *link != nullptr; link = &(*link)->next)
        if (*link == action) {
            *link = action->next;
            delete action;
            return;
        }
}

void QVScreen::DoRunloopActions()
{
    m_runloopDepth++;
    for (QVRunloopAction* action = m_runloopActions; action != nullptr; action = action->next)
        if (action->use_count != 0) action->callback(action->context);
    if (--m_runloopDepth != 0) return;
    for (QVRunloopAction** link = &m_runloopActions; *link != nullptr;) {
        QVRunloopAction* action = *link;
        if (action->use_count != 0) {
            link = &action->next;
            continue;
        }
        *link = action->next;
        delete action;
    }
}

bool QVScreen::FindRunloopAction(
    QVRunloopCallback callback, void* context, QVRunloopAction*& r_action)
{
    for (QVRunloopAction* action = m_runloopActions; action != nullptr; action = action->next)
        if (action->use_count != 0 && action->callback == callback && action->context == context) {
            r_action = action;
            return true;
        }
    return false;
}

bool QVScreen::HasRunloopActions() const
{
    for (QVRunloopAction* action = m_runloopActions; action != nullptr; action = action->next)
        if (action->use_count != 0) return true;
    return false;
}
