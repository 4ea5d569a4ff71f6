// What the layers below ask of the runtime: the screen and the event queue
// forget objects, the dispatcher finds stacks by name, and the installer
// finds the executable's sections.

#include "QVRuntime.h"

#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVEventQueue.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVStandaloneStartup.h"
#include "QVUrlForms.h"

#include "QVBuiltinLibrary.h"
#include "QVInstaller.h"
#include "QVObjectRefs.h"

#include "QVByteStream.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

#include "QVString.h"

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

QVObject* FindStackById(uint32_t id)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    return dispatcher != nullptr ? dispatcher->FindStackById(id) : nullptr;
}

// Stack data given as text: read and attached to the dispatcher like a
// file, never opened.
QVObject* LoadStackFromData(const uint8_t* bytes, uint32_t length)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes, length);
    if (stream == nullptr) return nullptr;
    QVStack* stack = nullptr;
    QVStreamStatus status = QVStackFileLoadFile(kQVEmptyString, kQVEmptyString, stream, stack);
    QVByteStreamClose(&stream);
    return status == kQVStreamStatusNormal ? stack : nullptr;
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

// The mainStack property moves stacks in and out of the dispatcher's main
// stacks.
void AttachMainStack(QVObject& stack)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr) dispatcher->AppendStack(static_cast<QVStack*>(&stack));
}

void DetachMainStack(QVObject& stack)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr) dispatcher->RemoveStack(static_cast<QVStack*>(&stack));
}

QVObject* HomeStack()
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    return dispatcher != nullptr ? dispatcher->GetFirstStack() : nullptr;
}

} // namespace

void QVRuntimeInstall()
{
    // The pending messages are cancelled first, as they always were: the
    // library's and the debugger's lists follow.
    QVObject::InstallMessagePath();
    QVObjectForgettersAdd(CancelPendingMessages);
    QVBuiltinLibraryInstall();
    // Object references resolve over the stacks the dispatcher holds.
    QVObjectRefsInstall();
    QVStackForgettersAdd(QVEventQueueRemoveForObject);
    // The installer's payload is the executable's ".payload" section.
    QVInstallerSetSectionFinder(QVStandaloneFindSection);
    QVRuntimeServices services = QVRuntimeServicesGet();
    services.find_stack_by_name = FindStackByName;
    services.find_stack_by_id = FindStackById;
    services.load_stack_from_data = LoadStackFromData;
    services.destroy_stack = DestroyStack;
    services.attach_main_stack = AttachMainStack;
    services.detach_main_stack = DetachMainStack;
    services.home_stack = HomeStack;
    services.url_get = QVUtilUrlGet;
    services.url_put = QVUtilUrlPut;
    services.url_is_url = QVUtilIsUrl;
    services.command_name = QVEngineGetScriptCommandName;
    services.command_arguments = QVEngineGetScriptArguments;
    QVRuntimeServicesInstall(services);
}
