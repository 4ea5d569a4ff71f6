// The event queue: input and application events in a platform-neutral form,
// performed one at a time when the event wait asks for the next one. Each
// event turns into calls on the stack, card or control it targets (the key
// and mouse operations of QVObject) or into messages. Main thread only, no
// lock: other threads post through the notification queue (QVNotifyPush).
#pragma once

#include "QVObjectHandle.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;
class QVStack;

enum QVEventKind : uint32_t {
    kQVEventKindCallback = 0,
    kQVEventKindQuit = 1,
    kQVEventKindSuspend = 2,
    kQVEventKindResume = 3,
    kQVEventKindObjectMouseDown = 4,
    kQVEventKindMenuPick = 5,
    kQVEventKindWindowReshape = 6,
    kQVEventKindMouseFocus = 7,
    kQVEventKindMousePress = 8,
    kQVEventKindMouseWheel = 9,
    kQVEventKindMousePosition = 10,
    kQVEventKindKeyFocus = 11,
    kQVEventKindKeyPress = 12,
    kQVEventKindImeCompose = 13,
    kQVEventKindCustom = 20,
};

// States of a mouse press event.
enum : int32_t {
    kQVMouseReleased = 0,
    kQVMousePressed = 1,
    // Any other value: released outside the window.
};

// An event object of its own kind: the queue calls Dispatch when the event
// is performed and Destroy when its record is destroyed.
class QVCustomEvent {
public:
    virtual ~QVCustomEvent() = default;
    virtual void Destroy() = 0;
    virtual void Dispatch() = 0;
};

typedef void (*QVEventCallback)(void* context, bool dispatched);

// One queued event. The stack and object handles each hold a reference to
// the object's proxy; a proxy whose object died reads as invalid.
struct QVEvent {
    QVEvent* next { nullptr };
    QVEventKind kind { kQVEventKindCallback };
    // 0 callback
    QVEventCallback callback { nullptr };
    void* context { nullptr };
    // 4, 5: the target object; 6-13: the stack.
    QVObjectHandle target;
    QVStringRef pick_text { nullptr }; // 5, owned
    float scale { 0.0f }; // 6
    uint32_t time { 0 }; // 7-10, milliseconds
    bool flag { false }; // 7 entered, 11 gained, 12 release flushed, 13 enabled
    uint32_t modifiers { 0 }; // 8, 9, 10, 12
    int32_t state { 0 }; // 8
    int32_t button { 0 }; // 8, from 0
    int32_t delta_x { 0 }; // 9 horizontal delta, 10 x
    int32_t delta_y { 0 }; // 9 vertical delta, 10 y
    uint32_t key_code { 0 }; // 12
    uint32_t character { 0 }; // 12, 0 for none
    uint32_t caret_offset { 0 }; // 13
    uint32_t char_count { 0 }; // 13
    QVChar* chars { nullptr }; // 13, owned
    QVCustomEvent* custom { nullptr }; // 20
};

bool QVEventQueueInitialize();
// Frees every event in order; a callback event's function is first called
// with dispatched = false.
void QVEventQueueFinalize();

// Posting: each queues one event at the tail (PostCustomAtFront at the
// head), wakes a running wait and answers false when memory runs out.
bool QVEventQueuePostCallback(QVEventCallback callback, void* context);
bool QVEventQueuePostQuit();
bool QVEventQueuePostSuspend();
bool QVEventQueuePostResume();
bool QVEventQueuePostObjectMouseDown(QVObject* object);
// The text is copied.
bool QVEventQueuePostMenuPick(QVObject* object, QVStringRef text);
// Replaces the last queued reshape of the stack.
bool QVEventQueuePostWindowReshape(QVStack* stack, float scale);
bool QVEventQueuePostMouseFocus(QVStack* stack, uint32_t time, bool entered);
bool QVEventQueuePostMousePress(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t state, int32_t button);
bool QVEventQueuePostMouseWheel(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t delta_x, int32_t delta_y);
// Replaces the stack's latest mouse event when that is a position event.
bool QVEventQueuePostMousePosition(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t x, int32_t y);
bool QVEventQueuePostKeyFocus(QVStack* stack, bool gained);
bool QVEventQueuePostKeyPress(
    QVStack* stack, uint32_t modifiers, uint32_t character, uint32_t key_code);
// The characters are copied.
bool QVEventQueuePostImeCompose(
    QVStack* stack, bool enabled, uint32_t caret_offset, const QVChar* chars, uint32_t count);
// The queue takes the event object over.
bool QVEventQueuePostCustom(QVCustomEvent* event);
bool QVEventQueuePostCustomAtFront(QVCustomEvent* event);
// The shared step of the mouse posts: allocates and links the event and
// stores kind, stack and time.
bool QVEventQueueNewMouseEvent(QVEventKind kind, QVStack* stack, uint32_t time, QVEvent*& r_event);

// Consuming: false when the queue is empty, else performs the head event
// (unlinked first, so events it posts go behind the rest) and destroys it.
bool QVEventQueueDispatch();
void QVEventDispatchOne(QVEvent* event);
// Releases what the event holds and frees it; a callback is not called.
void QVEventDestroy(QVEvent* event);
// The stack of events of kinds 6 to 13, else null.
const QVObjectHandle* QVEventGetTargetProxy(const QVEvent* event);
// Drops every event of kinds 6 to 13 whose stack died or is the object.
void QVEventQueueRemoveForObject(QVObject* object);
// Keeps the events for which the predicate answers true, destroys the rest.
void QVEventQueueFilter(bool (*predicate)(void* context, const QVEvent* event), void* context);
// Discards the queued input of a "flushevents" kind (QVFlushEventsKind):
// every input event for "all", button presses or releases, key presses. A
// queued key press carries its release, so "keyUp" keeps the press and drops
// only the release. Other kinds discard nothing.
void QVEventQueueFlushInput(uint32_t kind);
// Consumes a queued press and release of the button (0 any).
bool QVEventQueueGetMouseClick(uint32_t button);
bool QVEventQueueIsEmpty();

// A code point of 0x10000 or more as two UTF-16 units (true), else one.
bool QVUtilCodepointToUtf16(uint32_t codepoint, QVChar& r_first, QVChar& r_second);

// The click count and the time of the last button release.
extern int32_t g_clickCount;
extern uint32_t g_lastReleaseTime;
