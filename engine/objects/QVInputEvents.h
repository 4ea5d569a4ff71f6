// What the card, the stack and the control base share to handle keyboard and
// mouse events: the tools in force, the keys the stack acts on, and sending
// the input messages with their numeric parameters.
#pragma once

#include "QVObject.h"

#include <stdint.h>

// The tools, by the number a script's tool names stand for.
enum class QVTool : uint32_t {
    Undefined = 0,
    Browse = 1,
    Brush = 2,
    Bucket = 3,
    Button = 4,
    Curve = 5,
    Dropper = 6,
    Eraser = 7,
    Field = 8,
    Graphic = 9,
    Help = 10,
    Image = 11,
    Lasso = 12,
    Line = 13,
    Oval = 14,
    Pencil = 15,
    Pointer = 16,
    Polygon = 17,
    Rectangle = 18,
    RegularPolygon = 19,
    RoundedRectangle = 20,
    Scrollbar = 21,
    Player = 22,
    Browser = 23,
    Select = 24,
    Spray = 25,
    Text = 26,
};

// The tool in force (the engine's "tool" setting).
QVTool QVCurrentTool();
// The tools that make a new control of their kind.
bool QVToolCreatesControls(QVTool tool);

// Key codes of the keys the stack and the controls act on.
enum : uint32_t {
    kQVKeyBackSpace = 0xFF08,
    kQVKeyReturn = 0xFF0D,
    kQVKeyEnter = 0xFF8D,
    kQVKeyLeft = 0xFF51,
    kQVKeyUp = 0xFF52,
    kQVKeyRight = 0xFF53,
    kQVKeyDown = 0xFF54,
    kQVKeyInsert = 0xFF63,
    kQVKeyDelete = 0xFFFF,
    kQVKeyCopy = 0x1004FF02,
    kQVKeyCut = 0x1004FF03,
    kQVKeyPaste = 0x1004FF04,
    kQVKeyUndo = 0x1004FF65,
};

// Bits of the modifier state.
enum : uint16_t {
    kQVModifierShift = 1u << 0,
    kQVModifierControl = 1u << 1,
    kQVModifierOption = 1u << 2,
};

// "mouseDown" and the like with the button number, and "mouseMove" with the
// point; the status of the send.
QVExecStatus QVSendWithNumber(QVObject& object, QVNameRef message, int32_t number);
QVExecStatus QVSendWithPoint(QVObject& object, QVNameRef message, int32_t x, int32_t y);

// A press on an object with a "mouseStillDown" handler starts its "idle"
// chain, which sends the message at the idle rate while the button is held.
void QVStartStillDownTimer(QVObject& target);
// The mouse entering an object with a "mouseWithin" handler (and no "idle"
// handler, whose chain serves both) starts its "idle" chain, which sends
// the message at the idle rate while the mouse stays over it.
void QVStartWithinTimer(QVObject& target);
// Marks the rectangle, grown by room for the selection handles, for redraw
// on the window of the object's stack.
void QVInvalidateWithHandles(const QVObject& object, const QVRectangle& rect);

// Queues an engine timer for the object (its timers of that name are
// cancelled first); nothing until the runtime is installed.
void QVObjectAddTimer(QVObject& object, QVNameRef name, uint32_t delay_milliseconds);
// Cancels the object's engine timers of that name.
void QVObjectCancelTimer(QVObject& object, QVNameRef name);
