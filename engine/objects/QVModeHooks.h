// The mode hooks: the fixed answers and small actions through which the
// engine asks its build mode. This engine is built for the installer mode,
// so every hook answers or acts as an installer does.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVExpression;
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
// Adds execution error 702: this form of "do" is refused.
bool QVModeRefuseDo(QVExecContext& context);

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
