// Stack windows on the system's desktop, their messages, and the pump that
// takes the messages of a wait.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Gives stack window records their platform windows (the Windows screen
// does while it is open); the uninstall leaves records standing alone.
void QVWin32StackWindowsInstall();
void QVWin32StackWindowsUninstall();
// The messages of a stack's window: true when the window is one and the
// message was handled (its result in r_result).
bool QVWin32StackWindowProc(
    void* window, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& r_result);
class QVStack;
// The stack shown in a window, or null.
QVStack* QVWin32StackOfWindow(void* window);
// Whether the last plain press came soon and near after a double click.
bool QVWin32IsThirdClick();
// Whether the screen holds the pointer for tracking of its own; while it
// does, presses and releases in stack windows leave the capture alone, and
// the system ending the capture ends the tracking with Escape.
void QVWin32SetPointerGrabbed(bool grabbed);
bool QVWin32IsPointerGrabbed();
// The window a cursor over a stack window has its leaving checked through:
// half a second after a cursor message the window gets WM_APP, and
// QVWin32CheckMouseLeave looks again while the mouse stays over the stack
// or tells the stack it has left. Null stops the checks.
void QVWin32SetMouseLeaveWindow(void* window);
void QVWin32CheckMouseLeave();
// Whether a check is on its way.
bool QVWin32MouseLeaveCheckPending();
// The window of a stack window record (compared by address only), or null.
void* QVWin32NativeWindowOfRecord(const void* record);
// Takes one waiting message, translates a key (a stack window then gets the
// character in place of the key, with the key's code) and hands it to its
// window; false when none was waiting. r_abort tells that the message was
// the abort key and the running script is to stop. A message taken without
// dispatching that is input for a stack window is held, and the next
// dispatching call delivers the held input first, in order. first and last
// limit the messages taken (0 and 0: any).
bool QVWin32HandleOneMessage(
    bool dispatch, bool* r_abort = nullptr, uint32_t first = 0, uint32_t last = 0);
// The time (the system's milliseconds) of the message a dispatching
// QVWin32HandleOneMessage would take next; false when none is waiting.
bool QVWin32NextMessageTime(uint32_t& r_time);
// Takes the waiting key presses without dispatching them: true when one of
// them was the abort key and the scripts may be stopped (where they may not,
// the interrupt request is set); the others are held.
bool QVWin32CheckAbortKey();
// Takes every waiting message without dispatching, then drops the held
// input of the messages listed (all of it for none).
void QVWin32FlushHeldInput(const uint32_t* messages, size_t count);
// The mouse's click: takes the waiting mouse messages without dispatching
// them (held, as any input taken so), then looks in the held input for the
// first press of the button (0 any, 1 left, 2 middle, 3 right) and the
// first release of it after the press. A press found marks the button down
// in the engine's state, a release found marks it up and makes its place
// the click location; both found, both are dropped and the answer is true,
// else the held input stays as it was. r_abort tells that a message taken
// was the abort key.
bool QVWin32TakeHeldClick(uint32_t button, bool& r_abort);
// The program became active (false) or inactive (true): the palettes'
// windows go while the program is inactive and "hidePalettes" is set, and
// each palette's caption shows the program's activation.
void QVWin32UpdatePalettesOnActivation(bool deactivated);
