// What the layers below ask of the runtime: the screen and the event queue
// forget objects, and the dispatcher finds stacks by name.

#include "QVRuntime.h"

#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVEventQueue.h"
#include "QVStack.h"
#include "QVUrlForms.h"

#include "QVBuiltinLibrary.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

namespace {

void CancelPendingMessages(QVObject* object)
{
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->CancelMessageObject(object, nullptr, nullptr);
}

QVObject* FindStackByName(QVNameRef key)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    return dispatcher != nullptr ? dispatcher->FindStackByName(key) : nullptr;
}

// A deleted main stack leaves the dispatcher, which schedules its deletion.
void DestroyStack(QVObject& stack)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr)
        dispatcher->DestroyStack(static_cast<QVStack*>(&stack), false);
    else
        stack.ScheduleDeletion();
}

} // namespace

void QVRuntimeInstall()
{
    // The pending messages are cancelled first, as they always were: the
    // library's and the debugger's lists follow.
    QVObject::InstallMessagePath();
    QVObjectForgettersAdd(CancelPendingMessages);
    QVBuiltinLibraryInstall();
    QVStackForgettersAdd(QVEventQueueRemoveForObject);
    QVRuntimeServices services = QVRuntimeServicesGet();
    services.find_stack_by_name = FindStackByName;
    services.destroy_stack = DestroyStack;
    services.url_get = QVUtilUrlGet;
    services.url_put = QVUtilUrlPut;
    services.command_name = QVEngineGetScriptCommandName;
    services.command_arguments = QVEngineGetScriptArguments;
    QVRuntimeServicesInstall(services);
}
