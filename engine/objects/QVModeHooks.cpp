// The mode hooks of the installer mode.

#include "QVModeHooks.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVStack.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

bool QVModeStoresArgumentZero()
{
    return true;
}
bool QVModeKeepsCommandLine()
{
    return true;
}
bool QVModeCapturesEnvironment(bool)
{
    return true;
}
bool QVModeOpensListedStacks()
{
    return false;
}
bool QVModeUsesLocalWindows()
{
    return true;
}
bool QVModeCanOpenInMode()
{
    return true;
}
bool QVModeReadsExtraStackStrings()
{
    return false;
}
bool QVModeCanAccessHost(QVStringRef)
{
    return false;
}
bool QVModeSeedsRandomFromEvents()
{
    return false;
}
bool QVModeStackForwarding()
{
    return false;
}
bool QVModeAllowsDpiAwareness()
{
    return true;
}
bool QVModeAllowsDpiScaling()
{
    return true;
}
bool QVModeLegacyArrayFlag()
{
    return false;
}

QVStatement* QVModeCreateStatement(uint32_t)
{
    return nullptr;
}

QVExpression* QVModeCreateFunction(uint32_t)
{
    return nullptr;
}

QVNameRef QVModeGetEnvironment()
{
    return g_noUserInterface != 0 ? kQVNameInstallerCommandLine : kQVNameInstaller;
}

bool QVModeGetStartupErrorText(QVStringRef& r_title, QVStringRef& r_message)
{
    // FIXME: the message is the result variable's value when it is a string,
    // once the script engine's result variable exists.
    if (!QVStringCreateWithCString("Initialization Error", &r_title)) return false;
    if (!QVStringCreateWithCString("unknown reason", &r_message)) {
        QVValueRelease(r_title);
        return false;
    }
    return true;
}

bool QVModeShouldRelaunch(QVNameRef&)
{
    // FIXME: true when the default stack handles "relaunch", once handler
    // lookup through the message path exists.
    return false;
}

bool QVModeCreateStack(QVStack*& r_stack)
{
    r_stack = new (std::nothrow) QVStack;
    return r_stack != nullptr;
}

bool QVModeRefuseDo(QVExecContext& context)
{
    context.Throw(702);
    return false;
}

void QVModeMenuAttached() { }
void QVModeMenuClosing() { }
void QVModeStackReopened() { }
void QVModeStackFieldsRead() { }
void QVModeStackCopied() { }
void QVModeStackRectChanged() { }
void QVModeStackOpened() { }
void QVModeStartupHook() { }
void QVModeWaitHook() { }
void QVModeTooltipShown() { }
void QVModeTooltipHidden() { }
void QVModeInflateHook() { }
void QVModeInternalTimer() { }
void QVModeFinalize() { }
