// The interface's engine-wide state as global properties: the default stack
// (read as its name, set by finding a loaded stack of that name), the default
// menu bar (a group, read by its long name), the cards of
// the card history by long id and by name, and the locks of the cursor and of
// the error dialogs, which the lock and unlock statements also set.

#include "QVInterfaceStateProperties.h"

#include "QVErrorNumbers.h"
#include "QVGlobalProperties.h"
#include "QVMessageCommands.h"
#include "QVObjectRefs.h"
#include "QVPropertyIds.h"
#include "QVVisibilityCommands.h"

#include "QVCardHistory.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVObjectRing.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

using Target = QVPropertyTarget;

// No loaded stack has the name the default stack was set to.

void GetDefaultStack(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVObject* stack = g_defaultStack.GetObject();
    if (stack == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!stack->GetNameProperty(kQVNameFormShortName, 0, r_value)) context.ThrowOutOfMemory();
}

// The name is looked for from the default stack: its own family first, then
// every loaded stack.
void SetDefaultStack(QVExecContext& context, const Target&, QVStringRef value)
{
    QVNameRef name = nullptr;
    if (!QVNameCreate(value, &name)) {
        context.ThrowOutOfMemory();
        return;
    }
    QVStack* found = QVObjectRefFindLoadedStackByName(g_defaultStack.GetObject(), name);
    QVValueRelease(name);
    if (found == nullptr) {
        context.Throw(kQVExecErrorNoSuchStack);
        return;
    }
    g_defaultStack = QVObjectHandle(found);
}

void GetDefaultMenubar(QVExecContext& context, const Target&, QVNameRef& r_value)
{
    QVObject* group = g_defaultMenubar.GetObject();
    r_value = nullptr;
    if (group == nullptr) return;
    QVStringRef name = nullptr;
    if (!group->GetNameProperty(kQVNameFormLongName, 0, name) || !QVNameCreateAndRelease(name, &r_value)) {
        if (name != nullptr) QVValueRelease(name);
        context.ThrowOutOfMemory();
    }
}

// A group of the default stack by that name, else the text read as an object
// reference, which must name a group; the screen then shows the menu bar anew.
void SetDefaultMenubar(QVExecContext& context, const Target&, QVNameRef value)
{
    QVObject* found = nullptr;
    if (auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject()))
        QVRingForEach<QVObject>(stack->ControlsRing(), [&](QVObject& control) {
            if (control.GetType() == kQVObjectTypeGroup && control.HasName(value)) found = &control;
            return found == nullptr;
        });
    if (found == nullptr) found = QVObjectRefResolveTextQuietly(context, QVNameGetString(value));
    if (found == nullptr || found->GetType() != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorNotAGroup);
        return;
    }
    g_defaultMenubar.SetObject(found);
    if (QVScreen* screen = QVScreenGet()) screen->UpdateMenubar();
}

template <uint32_t kForm> void GetRecent(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    if (!QVRecentCards().GetNamesOrIds(nullptr, kForm, r_value)) context.ThrowOutOfMemory();
}

void GetLockCursor(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.lock_cursor;
}

void SetLockCursor(QVExecContext& context, const Target&, bool value)
{
    if (value)
        QVInterfaceExecLockCursor(context);
    else
        QVInterfaceExecUnlockCursor(context);
}

void GetLockErrorDialogs(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.lock_error_dialogs;
}

// Setting it also records the running handler's object, to which an error is
// then reported.
void SetLockErrorDialogs(QVExecContext& context, const Target&, bool value)
{
    if (value)
        QVEngineLockErrorDialogs(context);
    else
        QVEngineUnlockErrorDialogs(context);
}

const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyDefaultStack, GetDefaultStack, SetDefaultStack },
    { kQVPropertyDefaultMenubar, GetDefaultMenubar, SetDefaultMenubar },
    { kQVPropertyLockCursor, GetLockCursor, SetLockCursor },
    { kQVPropertyLockErrorDialogs, GetLockErrorDialogs, SetLockErrorDialogs },
    { kQVPropertyRecentCards, GetRecent<kQVNameFormLongId>, nullptr },
    { kQVPropertyRecentNames, GetRecent<kQVNameFormShortName>, nullptr },
};

} // namespace

void QVInterfaceStatePropertiesBind()
{
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVInterfaceStateProperties", s_bound);
}
