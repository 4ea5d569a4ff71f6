// The headless screen's record of a stack window: what the window operations
// change and what tests and the engine read back. No real window is made;
// every window gets a new id, and raising it gives it the next z-order.
#pragma once

#include "QVBase.h"
#include "QVRectangle.h"
#include "QVRedrawSurface.h"

#include <stdint.h>

#include <memory>

class QVStack;

struct QVStackWindowRecord {
    uint32_t id { 0 };
    QVRectangle rect { 0, 0, 0, 0 };
    // The title the window shows (null until one was given).
    QVStringRef title { nullptr };
    uint32_t mode { 0 };
    QVStack* owner { nullptr };
    bool visible { false };
    bool enabled { true };
    bool iconified { false };
    // Higher is nearer the front.
    uint32_t z_order { 0 };
    // What the window was made with.
    bool has_title_bar { true };
    bool resizable { true };
    uint16_t decorations { 0 };
    // Clicks pass through the window (the stack's ignoreMouseEvents).
    bool ignores_mouse { false };
    // The window's pixels are all opaque; when not, the platform's window
    // shows their transparency (a popup that is not rectangular).
    bool opaque { true };
    // The image id the window's shape was last built from (0: rectangular).
    uint32_t shape_image { 0 };
    // The platform's window behind the record (0: none).
    uintptr_t native { 0 };
    // How often the whole window was marked for redrawing.
    uint32_t dirty_all_count { 0 };
    // The bounds of the window's update region (view coordinates) and how
    // many rectangles were added to it.
    QVRectangle update_bounds { 0, 0, 0, 0 };
    uint32_t dirty_rect_count { 0 };
    // The update region holds rectangles not yet painted; painting them
    // onto the surface empties it.
    bool update_pending { false };
    uint32_t paint_count { 0 };
    // The part of the surface (device pixels) painted since the platform's
    // window last took the pixels, which it resets; a callback's frame
    // counts as all of it.
    QVRectangle unsynced_bounds { 0, 0, 0, 0 };
    // The window's pixels, made at its first paint.
    std::unique_ptr<QVHeadlessWindowSurface> surface;
    // The cursor id the window shows (0-28 the standard cursors).
    uint32_t cursor { 0 };
    // The window's opacity (255 opaque) and how often it was set.
    uint8_t opacity { 255 };
    uint32_t opacity_count { 0 };
    // How many frames were drawn through a callback in place of the stack's
    // own redraw (visual effect frames).
    uint32_t callback_updates { 0 };
};

// Called with each window surface the headless screen flushes (a visual
// effect's frames): what a test watches the frames with, answering true to
// stand for the user interrupting them. Null for none.
typedef bool (*QVStackWindowFrameHook)(
    const QVStack& stack, const QVHeadlessWindowSurface& surface, void* context);
void QVStackWindowSetFrameHook(QVStackWindowFrameHook hook, void* context);
// Hands the window's surface to the frame hook, when one is set, and lets
// the frame's time pass on the test clock; true when the hook reports an
// interruption.
bool QVStackWindowFlushFrame(const QVStack& stack, const QVStackWindowRecord& window);

// The platform's windows behind the records: made when the record is
// (false when the platform cannot make one: the stack then keeps no
// record), brought up to the record's visibility, rectangle, title and
// pixels after each paint and when the stack closes, and destroyed with the
// record. Unfilled, records stand alone.
struct QVStackNativeWindowServices {
    bool (*create)(QVStack& stack, QVStackWindowRecord& window);
    void (*sync)(QVStack& stack, QVStackWindowRecord& window);
    void (*destroy)(QVStackWindowRecord& window);
};
void QVStackSetNativeWindowServices(const QVStackNativeWindowServices* services);
// Brings the stack's platform window up to its record, when it has both.
void QVStackSyncNativeWindow(QVStack& stack);

// The next window id and the next z-order of the headless screen.
uint32_t QVStackWindowNextId();
uint32_t QVStackWindowNextZOrder();
