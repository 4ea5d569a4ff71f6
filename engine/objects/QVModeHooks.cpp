// The mode hooks of the installer mode.

#include "QVModeHooks.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVParentScript.h"
#include "QVVariable.h"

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
    // The message is what the start-up left in the result, when that is text.
    QVVariable* result = QVExecResultVariable();
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    bool from_result = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeString
        && QVStringGetLength(static_cast<QVStringRef>(value)) != 0;
    if (!QVStringCreateWithCString("Initialization Error", &r_title)) return false;
    bool made = from_result ? QVStringCopy(static_cast<QVStringRef>(value), &r_message)
                            : QVStringCreateWithCString("unknown reason", &r_message);
    if (!made) {
        QVValueRelease(r_title);
        return false;
    }
    return true;
}

bool QVModeShouldRelaunch(QVNameRef& r_name)
{
    // A default stack with a "relaunch" handler of its own, a before or
    // after handler, or one in its behaviour asks for one running copy.
    QVObject* stack = g_defaultStack.GetObject();
    if (stack == nullptr) return false;
    QVNameRef relaunch = kQVNameRelaunch;
    bool handles = stack->HasHandler(kQVHandlerKindMessage, relaunch)
        || stack->HasHandler(kQVHandlerKindBefore, relaunch)
        || stack->HasHandler(kQVHandlerKindAfter, relaunch);
    if (!handles) {
        QVParentScript* behaviour = stack->GetBehaviorParentScript();
        QVObject* parent = behaviour != nullptr ? behaviour->GetObject() : nullptr;
        handles = parent != nullptr && parent->HasHandler(kQVHandlerKindMessage, relaunch);
    }
    if (!handles) return false;
    r_name = stack->GetName();
    return true;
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
