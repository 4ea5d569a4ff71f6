// What the layers below ask of the runtime: the screen and the event queue
// forget objects, the dispatcher finds stacks by name, and the installer
// finds the executable's sections.

#include "QVRuntime.h"

#include "QVDispatcher.h"
#include "QVDisplayProperties.h"
#include "QVEngineStartup.h"
#include "QVEventQueue.h"
#include "QVExtensionLibraries.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVStandaloneStartup.h"
#include "QVSystemServices.h"
#include "QVUrlForms.h"

#include "QVBuiltinLibrary.h"
#include "QVExecContext.h"
#include "QVImageReps.h"
#include "QVInstaller.h"
#include "QVObjectRefs.h"
#include "QVSecurity.h"
#include "QVValueUtil.h"
#include "QVVariable.h"

#include "QVByteStream.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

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

// Without the system services (a test's bare engine) there are no files.
QVObject* FindStackFile(QVStringRef name)
{
    return QVServicesGet() != nullptr ? QVStackFileFindStackByName(name) : nullptr;
}

QVObject* FindStackById(uint32_t id)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    return dispatcher != nullptr ? dispatcher->FindStackById(id) : nullptr;
}

QVObject* HomeStack()
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    return dispatcher != nullptr ? dispatcher->GetFirstStack() : nullptr;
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

// A substack is saved with its main stack, in the main stack's file.
bool SaveStack(QVObject& object, QVStringRef path, uint32_t version)
{
    auto* stack = static_cast<QVStack*>(&object);
    QVStack* owner = stack->GetOwnerStack();
    while (owner != nullptr) {
        stack = owner;
        owner = stack->GetOwnerStack();
    }
    return QVStackFileSave(stack, path, version) == kQVStreamStatusNormal;
}

// A stack a script made joins the dispatcher's stacks as a read one does.
void AppendStack(QVObject& stack)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher == nullptr) return;
    dispatcher->AppendStack(static_cast<QVStack*>(&stack));
}

bool ListMainStacks(QVStringRef& r_names)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr) return dispatcher->ListStackNames(r_names);
    r_names = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return true;
}

bool ListMovingControls(QVExecContext& context, QVStringRef& r_list)
{
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) return screen->ListMovingControls(context, r_list);
    r_list = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return true;
}

void AddTimer(QVObject& object, QVNameRef name, uint32_t delay_milliseconds)
{
    if (QVScreen* screen = QVScreenGet()) screen->AddTimer(&object, name, delay_milliseconds);
}

void CancelTimer(QVObject& object, QVNameRef name)
{
    if (QVScreen* screen = QVScreenGet()) screen->CancelTimerWithParameters(&object, name, nullptr);
}

// The mainStack property takes stacks out of the dispatcher's main stacks.
void DetachMainStack(QVObject& stack)
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr) dispatcher->RemoveStack(static_cast<QVStack*>(&stack));
}

void NotifyToolChanged()
{
    auto* dispatcher = dynamic_cast<QVDispatcher*>(static_cast<QVObject*>(g_dispatcher));
    if (dispatcher != nullptr) dispatcher->ForEachStackAndSubstack(QVDispatcherNotifyStackListeners, nullptr);
}

} // namespace

namespace {

// A referenced image's URL, fetched through the scripts' URL getter on
// behalf of the default stack; a result left by the getter is a failure.
bool FetchImageUrl(QVStringRef url, QVDataRef& r_data)
{
    QVExecContext context(g_defaultStack.GetObject(), nullptr, nullptr);
    QVExecSetResultToCString("");
    QVValueRef value = nullptr;
    QVUtilUrlGet(context, url, value);
    QVVariable* result = QVExecResultVariable();
    QVValueRef left = result != nullptr ? result->GetValueRef() : nullptr;
    bool done = (left == nullptr || QVValueIsEmpty(left)) && value != nullptr
        && context.ConvertToData(value, r_data);
    QVValueRelease(value);
    return done;
}

void AppendMenuStack(QVObject& stack)
{
    if (QVDispatcher* dispatcher = QVDispatcherGet())
        dispatcher->AppendMenuStack(static_cast<QVStack*>(&stack));
}

void RemoveMenuStack(QVObject& stack)
{
    if (QVDispatcher* dispatcher = QVDispatcherGet())
        dispatcher->RemoveMenuStack(static_cast<QVStack*>(&stack));
}

void SetActiveMenu(QVObject* opener)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher == nullptr) return;
    if (opener != nullptr)
        dispatcher->SetActiveMenu(opener);
    else
        dispatcher->ClearActiveMenu();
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
    QVDisplayPropertiesBind();
    QVExtensionLibrariesBindProperties();
    // The whole-file services (the file URLs) refuse while "disk" is
    // restricted.
    QVServicesDiskAccessCheck = QVSecurityCanAccessDisk;
    g_imageUrlFetcher = FetchImageUrl;
    QVStackForgettersAdd(QVEventQueueRemoveForObject);
    // The installer's payload is the executable's ".payload" section.
    QVInstallerSetSectionFinder(QVStandaloneFindSection);
    QVRuntimeServices services = QVRuntimeServicesGet();
    services.find_stack_by_name = FindStackByName;
    services.find_stack_file = FindStackFile;
    services.find_stack_by_id = FindStackById;
    services.home_stack = HomeStack;
    services.is_drag_over = [] {
        QVDispatcher* dispatcher = QVDispatcherGet();
        return dispatcher != nullptr && dispatcher->IsDragging();
    };
    services.load_stack_from_data = LoadStackFromData;
    services.destroy_stack = DestroyStack;
    services.save_stack = SaveStack;
    services.append_stack = AppendStack;
    services.detach_main_stack = DetachMainStack;
    services.url_get = QVUtilUrlGet;
    services.url_put = QVUtilUrlPut;
    services.url_is_url = QVUtilIsUrl;
    services.command_name = QVEngineGetScriptCommandName;
    services.command_arguments = QVEngineGetScriptArguments;
    services.list_main_stacks = ListMainStacks;
    services.list_moving_controls = ListMovingControls;
    services.add_timer = AddTimer;
    services.cancel_timer = CancelTimer;
    services.notify_tool_changed = NotifyToolChanged;
    services.append_menu_stack = AppendMenuStack;
    services.remove_menu_stack = RemoveMenuStack;
    services.set_active_menu = SetActiveMenu;
    services.flush_pending = QVEngineFlushPending;
    QVRuntimeServicesInstall(services);
    QVDispatcherInstallClipboardServices();
}
