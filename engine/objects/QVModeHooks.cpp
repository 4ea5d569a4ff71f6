// The mode hooks of the installer mode.

#include "QVModeHooks.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"
#include "QVParentScript.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

// Answers the engine's mode questions, mostly with constants, and carries out a few small actions
// on stacks, the screen and the result. The hooks keep no state of their own: those that depend on
// the running engine look up the default stack, the open stacks, the screen or the runtime
// services at each call. QVModeCloneStack builds on QVModeCreateStack, so both get their stack
// from the same place.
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
    // The type is tested before the cast, and an empty string counts as no message, so the
    // fallback text is used for it.
    bool from_result = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeString
        && QVStringGetLength(static_cast<QVStringRef>(value)) != 0;
    if (!QVStringCreateWithCString("Initialization Error", &r_title)) return false;
    bool made = from_result ? QVStringCopy(static_cast<QVStringRef>(value), &r_message)
                            : QVStringCreateWithCString("unknown reason", &r_message);
    // The title already exists here, so it is released: after a false return the caller owns
    // neither text.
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
    // The behaviour is consulted one level deep and for a message handler only; its before and
    // after handlers, and its own behaviour, do not count.
    if (!handles) {
        QVParentScript* behaviour = stack->GetBehaviorParentScript();
        QVObject* parent = behaviour != nullptr ? behaviour->GetObject() : nullptr;
        handles = parent != nullptr && parent->HasHandler(kQVHandlerKindMessage, relaunch);
    }
    if (!handles) return false;
    // Written only on the way to true; otherwise the caller's name is left as it was.
    r_name = stack->GetName();
    return true;
}

// Allocation does not throw on lack of memory; the caller gets false and a null stack.
bool QVModeCreateStack(QVStack*& r_stack)
{
    r_stack = new (std::nothrow) QVStack;
    return r_stack != nullptr;
}

bool QVModeCloneStack(const QVStack& source, QVStack*& r_copy)
{
    // Cleared first and set only after the last step, so every failure leaves null rather than a
    // partly copied stack.
    r_copy = nullptr;
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) return false;
    stack->SetRectValue(source.GetRect());
    stack->SetFlagsValue(source.GetFlags());
    stack->SetScriptValue(source.GetScript());
    // The settings can fail to copy after the stack exists; it still belongs to this function then
    // and is deleted here.
    if (!stack->CopyStackSettings(source)) {
        delete stack;
        return false;
    }
    r_copy = stack;
    return true;
}

// Always returns false, after recording the error, so a caller can pass the result straight on.
bool QVModeRefuseDo(QVExecContext& context)
{
    context.Throw(702);
    return false;
}

uint32_t QVModeRefuseSave(const QVStack& stack, QVStringRef)
{
    // Looked up at each call. With no home stack service installed every stack may be saved, and
    // the path plays no part.
    auto home = QVRuntimeServicesGet().home_stack;
    if (home == nullptr || home() != &stack) return kQVModeSaveAllowed;
    QVExecSetResultToCString("can't save into installer");
    return kQVModeSaveRefused;
}

uintptr_t QVModeGetParentWindow()
{
    // Checks the type before the downcast and gives 0 for null, so a default stack that is missing
    // or has no native window falls through to the top open stack.
    auto native_of = [](const QVObject* object) -> uintptr_t {
        if (object == nullptr || object->GetType() != kQVObjectTypeStack) return 0;
        return static_cast<const QVStack*>(object)->GetNativeWindowHandle();
    };
    if (uintptr_t window = native_of(g_defaultStack.GetObject())) return window;
    return native_of(QVOpenStacks().GetTopStack());
}

void QVModeSetTextFocus(QVStack*, bool gained)
{
    if (QVScreen* screen = QVScreenGet()) screen->SetTextInputFocus(gained);
}

void QVModeConfigureIme(QVObject*, bool flag, int32_t, int32_t)
{
    // The input-method window places itself here; only a cancel reaches the
    // screen.
    if (flag) return;
    if (QVScreen* screen = QVScreenGet()) screen->CancelComposition(nullptr);
}

void QVModeResetCursors()
{
    if (QVScreen* screen = QVScreenGet()) screen->ResetCursors();
}

bool QVModeGetResourcesFolder(QVStringRef& r_folder)
{
    return QVServicesGetResourcesFolder(false, r_folder);
}

void QVModeFileDialogHook(
    QVStringRef, QVStringRef, QVStringRef, QVStringRef, uint32_t, QVStringRef& r_result)
{
    // Nulled explicitly so that the caller does not go on with whatever its variable held before.
    r_result = nullptr;
}

void QVModeFolderDialogHook(QVStringRef, QVStringRef, QVStringRef, uint32_t, QVStringRef& r_result)
{
    r_result = nullptr;
}

// This hook and those after it have empty bodies: the engine can call them at any point without
// changing state.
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
