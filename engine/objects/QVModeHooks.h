// The mode hooks: the fixed answers and small actions through which the
// engine asks its build mode. This engine is built for the installer mode,
// so every hook answers or acts as an installer does.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVExpression;
class QVObject;
class QVStack;
class QVStatement;

// Hooks that answer a fixed value.
bool QVModeStoresArgumentZero();
bool QVModeKeepsCommandLine();
bool QVModeCapturesEnvironment(bool previous_result);
bool QVModeOpensListedStacks();
bool QVModeUsesLocalWindows();
bool QVModeCanOpenInMode();
bool QVModeReadsExtraStackStrings();
bool QVModeCanAccessHost(QVStringRef host);
bool QVModeSeedsRandomFromEvents();
bool QVModeStackForwarding();
bool QVModeAllowsDpiAwareness();
bool QVModeAllowsDpiScaling();
bool QVModeLegacyArrayFlag();
// A node for a statement or function id without a built-in node: none in
// this mode.
QVStatement* QVModeCreateStatement(uint32_t statement_id);
QVExpression* QVModeCreateFunction(uint32_t function_id);
// "installer", or "installer command line" without a user interface.
QVNameRef QVModeGetEnvironment();
// The title and message of a fatal start-up error (new references); false
// when memory runs out.
bool QVModeGetStartupErrorText(QVStringRef& r_title, QVStringRef& r_message);
// True, with the default stack's name, when that stack handles "relaunch".
bool QVModeShouldRelaunch(QVNameRef& r_name);

// Hooks that act.
bool QVModeCreateStack(QVStack*& r_stack);
// A new main stack with the source's rectangle, flags, script and stack
// settings, no cards yet; false (no stack) when memory runs out.
bool QVModeCloneStack(const QVStack& source, QVStack*& r_copy);
// Adds execution error 702: this form of "do" is refused.
bool QVModeRefuseDo(QVExecContext& context);
// Whether a stack may be written to a file: the installer's own main stack
// (the first top-level stack) is refused with "can't save into installer"
// in the result (status 2); any other stack gives 0.
enum : uint32_t {
    kQVModeSaveAllowed = 0,
    kQVModeSaveRefused = 2,
};
uint32_t QVModeRefuseSave(const QVStack& stack, QVStringRef path);
// The native window that dialogs belong to: the default stack's window when
// it has one, else the window of the top open stack; 0 for none.
uintptr_t QVModeGetParentWindow();
// Tells the screen that a field of the stack gained or lost the text focus.
void QVModeSetTextFocus(QVStack* stack, bool gained);
// With the flag, places the input-method window at the point (nothing to do
// here); without it, cancels the composition in the object's window.
void QVModeConfigureIme(QVObject* object, bool flag, int32_t x, int32_t y);
// The screen makes its standard cursors again.
void QVModeResetCursors();
// The "resources" folder: the folder of the default stack's file (or the
// engine's); false when there is none.
bool QVModeGetResourcesFolder(QVStringRef& r_folder);
// The system file and folder dialogs ask first: this mode leaves the result
// empty and the dialog shows.
void QVModeFileDialogHook(QVStringRef title, QVStringRef prompt, QVStringRef filter,
    QVStringRef initial, uint32_t flags, QVStringRef& r_result);
void QVModeFolderDialogHook(
    QVStringRef title, QVStringRef prompt, QVStringRef initial, uint32_t flags, QVStringRef& r_result);

// Hooks that do nothing in this mode.
void QVModeMenuAttached();
void QVModeMenuClosing();
void QVModeStackReopened();
void QVModeStackFieldsRead();
void QVModeStackCopied();
void QVModeStackRectChanged();
void QVModeStackOpened();
void QVModeStartupHook();
void QVModeWaitHook();
void QVModeTooltipShown();
void QVModeTooltipHidden();
void QVModeInflateHook();
void QVModeInternalTimer();
void QVModeFinalize();

// The names the script engine's factories call.
inline QVStatement* QVModeNewStatement(uint32_t statement_id)
{
    return QVModeCreateStatement(statement_id);
}
inline QVExpression* QVModeNewFunction(uint32_t function_id)
{
    return QVModeCreateFunction(function_id);
}
