// Engine start-up, the run-loop iteration and shutdown: the command-line
// options, the "$N" globals, the engine objects and the screen, the
// standalone step, the automatic shutdown of a headless engine with nothing
// open, and the finalisation that undoes start-up in reverse order.

#include "QVEngineStartup.h"

#include "QVAutoValue.h"
#include "QVDeletedObjectPool.h"
#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVEventQueue.h"
#include "QVExtensionLibraries.h"
#include "QVExternals.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVTheme.h"
#include "QVLayerServices.h"
#include "QVMessagePath.h"
#include "QVModeHooks.h"
#include "QVNotify.h"
#include "QVObject.h"
#include "QVOpenItemTables.h"
#include "QVParentScript.h"
#include "QVPattern.h"
#include "QVPredefinedNames.h"
#include "QVRedraw.h"
#include "QVSecurityServices.h"
#include "QVSystemServices.h"
#include "QVUrlForms.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"
#include "QVTooltip.h"

#include "QVButton.h"
#include "QVControls.h"
#include "QVImage.h"
#include "QVImageEditor.h"

#include "QVScreen.h"

#include "QVEngineModule.h"
#include "QVExtensionForeign.h"
#include "QVExtensionRegistry.h"
#include "QVMessageCommands.h"
#include "QVObjectCommands.h"
#include "QVPrinter.h"
#include "QVRegex.h"

#include "QVDebugger.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVLocale.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Externals queue their main-thread callbacks on the notification queue.
bool PostForExternal(void* callback, void* context, bool wait, bool at_safe_point, bool cancellable)
{
    QVNotifyOptions options = kQVNotifyPlain;
    if (wait) options = options | kQVNotifyBlock;
    if (at_safe_point) options = options | kQVNotifyAtSafePoint;
    if (cancellable) options = options | kQVNotifyCancellable;
    return QVNotifyPush(callback, context, options);
}

// The engine module's run loop: actions on the screen, and its break-wait's
// empty safe-point notification, which ends a running wait once it has run.
bool AddRunloopActionForEngineModule(void* callback, void* context, void** r_action)
{
    QVScreen* screen = QVScreenGet();
    QVRunloopAction* action = nullptr;
    if (screen == nullptr
        || !screen->AddRunloopAction(reinterpret_cast<QVRunloopCallback>(callback), context, action))
        return false;
    *r_action = action;
    return true;
}

void RemoveRunloopActionForEngineModule(void* action)
{
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->RemoveRunloopAction(static_cast<QVRunloopAction*>(action));
}

bool PostForEngineModule(void (*callback)(void*), void* context)
{
    return QVNotifyPush(reinterpret_cast<void*>(callback), context, kQVNotifyAtSafePoint);
}

const QVEngineRunloopServices kEngineModuleRunloop = { AddRunloopActionForEngineModule,
    RemoveRunloopActionForEngineModule, PostForEngineModule };

} // namespace

namespace {

// What start-up made, so that finalisation undoes exactly that.
struct StartupState {
    bool names_made { false };
    bool pools_made { false };
    bool services_initialized { false };
    bool globals_initialized { false };
};
StartupState s_made;

uint16_t s_argumentCounter = 0;
std::vector<QVStringRef> s_stacksToOpen;
std::string s_commandName;
std::string s_displayName;
uint32_t s_visualId = 0;
bool s_fontRendering = true;
bool s_sharedMemoryOff = false;
bool s_sharedMemoryOn = false;
void* (*s_parentWindowCallback)() = nullptr;
QVStringRef s_enginePath = nullptr;
QVStringRef s_engineFolder = nullptr;
QVLocaleRef s_englishLocale = nullptr;
QVLocaleRef s_systemLocale = nullptr;
QVStandaloneStartupFunction s_standaloneStartup = nullptr;
// The command name and the arguments after it (keyed 1, 2, ...), kept for
// the scripts.
QVStringRef s_scriptCommandName = nullptr;
QVArrayRef s_scriptArguments = nullptr;

void Replace(QVStringRef& x_slot, QVStringRef value)
{
    if (x_slot != nullptr) QVValueRelease(x_slot);
    x_slot = value;
}

bool SetGlobal(const char* name, QVValueRef value)
{
    QVVariable* variable = QVGlobalVariableFind(QVNAME(name));
    return variable != nullptr && variable->SetValue(value);
}

bool SetStringSetting(QVStringRef& x_slot, const char* text)
{
    QVStringRef value = nullptr;
    if (!QVStringCreateWithCString(text, &value)) return false;
    Replace(x_slot, value);
    return true;
}

// An option's value: the next argument, which must exist and must not look
// like another option.
const char* OptionValue(const QVEngineParameters& parameters, int32_t& x_index)
{
    if (x_index + 1 >= parameters.argumentCount) return nullptr;
    const char* value = parameters.arguments[x_index + 1];
    if (value[0] == '-') return nullptr;
    x_index++;
    return value;
}

bool ParseUnsigned(const char* text, uint32_t& r_value)
{
    if (*text == '\0') return false;
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 10);
    if (*end != '\0' || value > UINT32_MAX) return false;
    r_value = static_cast<uint32_t>(value);
    return true;
}

// Writes an option's failure with the engine path as its "%s".
bool Fail(const char* format)
{
    char* path = nullptr;
    if (s_enginePath == nullptr || !QVStringConvertToUTF8String(s_enginePath, &path)) {
        QVErrorReset();
        path = nullptr;
    }
    fprintf(stderr, format, path != nullptr ? path : s_commandName.c_str());
    free(path);
    return false;
}

bool Is(const char* argument, const char* short_form, const char* long_form)
{
    return strcmp(argument, short_form) == 0 || strcmp(argument, long_form) == 0;
}

// The engine folder: the application folder when given, else the folder of
// the engine path by the Windows rules.
void SetEngineFolder(QVStringRef application_folder)
{
    QVStringRef folder = nullptr;
    if (application_folder != nullptr)
        folder = static_cast<QVStringRef>(QVValueRetain(application_folder));
    else if (s_enginePath != nullptr && !QVUtilPathSplitNative(s_enginePath, &folder, nullptr))
        QVErrorReset();
    Replace(s_engineFolder, folder);
}

// Steps 6 and 7 of the options: every argument that is no option becomes a
// "$N" global and a command-line argument. False when start-up must fail.
bool ReadOptions(const QVEngineParameters& parameters, QVProperListRef arguments)
{
    for (int32_t index = 1; index < parameters.argumentCount; index++) {
        const char* argument = parameters.arguments[index];
        if (Is(argument, "-d", "-display")) {
            const char* value = OptionValue(parameters, index);
            if (value == nullptr) return Fail("%s: bad display name\n");
            s_displayName = value;
        } else if (Is(argument, "-f", "-files")) {
            QVSecurityRestrictAll();
        } else if (Is(argument, "-g", "-geometry")) {
            if (index + 1 >= parameters.argumentCount) return Fail("%s: bad geometry\n");
            index++;
        } else if (Is(argument, "-m", "-mmap")) {
            g_properties.memory_map_files = false;
        } else if (Is(argument, "-n", "-nopixmaps")) {
            g_properties.screen_no_pixmaps = true;
        } else if (Is(argument, "-x", "-xftoff")) {
            s_fontRendering = false;
        } else if (Is(argument, "-s", "-sharedoff")) {
            s_sharedMemoryOff = true;
        } else if (Is(argument, "+s", "+sharedon")) {
            s_sharedMemoryOn = true;
        } else if (Is(argument, "-u", "-ui")) {
            g_noUserInterface = 1;
        } else if (Is(argument, "-v", "-visualid")) {
            const char* value = OptionValue(parameters, index);
            if (value == nullptr || !ParseUnsigned(value, s_visualId))
                return Fail("%s: bad visual id\n");
        } else {
            // "-h" is an ordinary argument here: "$0" exists before the
            // options are read, and the usage text needs no global yet.
            QVAutoString text;
            if (!QVStringCreateWithCString(argument, text.Out())) return false;
            if (!QVEngineAddArgument(text) || !QVProperListPushElementOntoBack(arguments, text))
                return false;
        }
    }
    return true;
}

// True when no stack is open, iconified or waiting to be sent a message and
// no socket is open: a headless engine then has nothing left to do.
bool NothingIsOpen()
{
    if (g_iconifiedStackCount != 0 || g_openSocketCount != 0) return false;
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr && screen->GetPendingMessages().GetCount() != 0) return false;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher == nullptr) return true;
    return dispatcher->ForEachStackAndSubstack(
        [](QVStack* stack, void*) { return !stack->IsOpen(); }, nullptr);
}

// True when nothing can reach a script any more: no message or timer is
// pending, no event is queued or posted from another thread, no socket or
// started process is open, and either there is no user interface or the
// screen says no input can arrive at its windows (a headless desktop whose
// timed input is used up). (A running wait or a modal stack is inside a
// handler, so never seen here, at the top level.)
bool NothingCanHappen()
{
    if (g_iconifiedStackCount != 0 || g_openSocketCount != 0 || QVOpenSockets.count != 0
        || QVOpenProcesses.count != 0)
        return false;
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr && screen->GetPendingMessages().GetCount() != 0) return false;
    if (!QVEventQueueIsEmpty() || QVNotifyHasPending()) return false;
    // Asked last: the screen looks through its windows for what may come.
    return g_noUserInterface != 0 || (screen != nullptr && !screen->InputCanArrive());
}

// The one line a run that can do nothing more ends with, naming why.
void ReportNothingLeftToRun()
{
    const QVObject* main_stack = g_staticDefaultStack.GetObject();
    const char* why = QVEngineGetIdleReason();
    if (main_stack != nullptr && (main_stack->GetHandlerBits() & kQVHandlerBitParseFailed) != 0)
        why = "after the main stack's script failed to compile";
    else if (*why == '\0' && g_noUserInterface == 0)
        why = "while the open stacks wait for input that no one gives on the headless desktop";
    else if (*why == '\0')
        why = "while the open stacks wait for input that a run without a user interface never gets";
    fprintf(stderr, "%s: nothing left to run %s\n", QVMessagePathGetCommandName(), why);
}

// Sends a message without parameters to the current card of the default
// stack.
void SendToDefaultCard(const char* message)
{
    QVObject* stack = g_defaultStack.GetObject();
    QVObject* card = stack != nullptr ? stack->GetCard(0) : nullptr;
    if (card != nullptr)
        card->Message(QVNAME(message), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
}

// Keeps argument 0 and an array of the others for the scripts.
bool KeepCommandLineForScripts(int32_t argument_count, char** arguments)
{
    QVAutoString name;
    QVAutoArray array;
    if (!QVStringCreateWithCString(argument_count > 0 ? arguments[0] : "", name.Out())
        || !QVArrayCreateMutable(array.Out()))
        return false;
    Replace(s_scriptCommandName, name.Take());
    if (s_scriptArguments != nullptr) QVValueRelease(s_scriptArguments);
    s_scriptArguments = array.Take();
    for (int32_t index = 1; index < argument_count; index++) {
        QVAutoString argument;
        if (!QVStringCreateWithCString(arguments[index], argument.Out())
            || !QVArrayStoreValueAtIndex(s_scriptArguments, static_cast<uint32_t>(index), argument))
            return false;
    }
    return true;
}

// The template objects that hold the defaults of new objects.
// FIXME: the templates of the clips and players join these once their
// classes exist.
bool CreateTemplates()
{
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack)) return false;
    g_templates.stack = stack;
    g_templates.card = new QVCard;
    auto* group = new QVGroup;
    QVGroupSetTemplateDefaults(*group);
    g_templates.group = group;
    g_templates.image = new QVImage;
    g_templates.button = QVControlsMakeTemplate(kQVObjectTypeButton);
    g_templates.graphic = QVControlsMakeTemplate(kQVObjectTypeGraphic);
    g_templates.eps = QVControlsMakeTemplate(kQVObjectTypeEps);
    g_templates.scrollbar = QVControlsMakeTemplate(kQVObjectTypeScrollbar);
    g_templates.field = QVControlsMakeTemplate(kQVObjectTypeField);
    g_templates.audio_clip = QVControlsMakeTemplate(kQVObjectTypeAudioClip);
    g_templates.video_clip = QVControlsMakeTemplate(kQVObjectTypeVideoClip);
    g_templates.widget = QVControlsMakeTemplate(kQVObjectTypeWidget);
    g_templates.player = QVControlsMakeTemplate(kQVObjectTypePlayer);
    // The tool-tip stack shows the tooltips of the controls under the mouse.
    g_tooltipStack.SetObject(new QVTooltip);
    return true;
}

void DeleteTemplate(QVObject*& x_template)
{
    delete x_template;
    x_template = nullptr;
}

} // namespace

QVStringRef QVEngineGetScriptCommandName()
{
    return s_scriptCommandName;
}

QVArrayRef QVEngineGetScriptArguments()
{
    return s_scriptArguments;
}

QVStringRef QVEngineGetPath()
{
    return s_enginePath;
}

QVStringRef QVEngineGetFolder()
{
    return s_engineFolder;
}

const char* QVEngineGetDisplayName()
{
    return s_displayName.c_str();
}

uint32_t QVEngineGetVisualId()
{
    return s_visualId;
}

void* (*QVEngineGetParentWindowCallback())()
{
    return s_parentWindowCallback;
}

void QVEngineSetStandaloneStartup(QVStandaloneStartupFunction startup)
{
    s_standaloneStartup = startup;
}

bool QVEngineAddArgument(QVStringRef argument)
{
    char name[16];
    snprintf(name, sizeof name, "$%d", s_argumentCounter++);
    if (!SetGlobal(name, argument)) return false;
    s_stacksToOpen.push_back(static_cast<QVStringRef>(QVValueRetain(argument)));
    return true;
}

void QVEngineLocateSelf()
{
    QVSLibraryRef library = nullptr;
    QVStringRef path = nullptr;
    if (QVSLibraryCreateWithAddress(reinterpret_cast<void*>(&QVEngineLocateSelf), &library)
        && QVSLibraryCopyPath(library, &path))
        Replace(s_enginePath, path);
    else
        QVErrorReset();
    if (library != nullptr) QVValueRelease(library);
}

bool QVEngineInitialize(const QVEngineParameters& parameters)
{
    // 1. The arguments, the native stack marker and the parent window.
    char marker = 0;
    QVEngineSetNativeStackMarker(&marker);
    s_parentWindowCallback = parameters.parentWindowCallback;
    s_commandName = parameters.argumentCount > 0 ? parameters.arguments[0] : "";
    g_commandName = s_commandName.c_str();

    // 2. Every engine global and the predefined names; nothing restricted;
    // an empty event queue.
    if (!QVGlobalsInitializeDefaults()) return false;
    if (kQVNameEngineVersion == nullptr) {
        if (!QVNamesInitialize()) return false;
        s_made.names_made = true;
    }
    QVSecurityReset();
    if (QVSecurityServicesGet().reset != nullptr) QVSecurityServicesGet().reset();
    QVUtilInitialize();
    QVEventQueueInitialize();
    s_argumentCounter = 0;
    s_displayName.clear();
    s_visualId = 0;

    // 5. The system services, the engine path and the engine folder.
    if (!s_made.services_initialized) s_made.services_initialized = QVServicesInitialize();
    QVEngineLocateSelf();
    SetEngineFolder(parameters.applicationFolder);

    // 6. The English and the system locales.
    QVLocaleRelease(s_englishLocale);
    QVLocaleRelease(s_systemLocale);
    s_englishLocale = s_systemLocale = nullptr;
    if (!QVLocaleCreateWithName(QVSTR("en_US"), &s_englishLocale)
        || !QVLocaleCreateWithName(kQVEmptyString, &s_systemLocale)) {
        QVErrorReset();
        return false;
    }

    // 7. Argument 0 is the command name and "$0".
    QVAutoString command;
    if (!QVStringCreateWithCString(s_commandName.c_str(), command.Out())) return false;
    if (!QVSCommandLineSetName(command) || !QVEngineAddArgument(command)) return false;

    // 8 and 9. The options, "$#" (which counts "$0") and the foundation's
    // argument list (without argument 0).
    QVAutoProperList arguments;
    if (!QVProperListCreateMutable(arguments.Out())) return false;
    if (!ReadOptions(parameters, arguments) || !QVSCommandLineSetArguments(arguments)) return false;
    QVAutoValue<QVNumberRef> count;
    if (!QVNumberCreateWithInteger(s_argumentCounter, count.Out())) return false;
    if (!SetGlobal("$#", count)) return false;

    // 10. The engine objects.
    if (!QVGlobalsInitialize(
            parameters.argumentCount, parameters.arguments, parameters.environment))
        return false;

    // 11. This build does not open the listed stacks: the names stay until
    // shutdown.
    return true;
}

bool QVGlobalsInitialize(int32_t argument_count, char** arguments, char** environment)
{
    s_made.globals_initialized = true;
    // 1 and 2. The error lists and the result variables.
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    QVRegexClearCache();
    QVExecResultVariable();
    QVUtilUrlResultVariable();

    // 5 and 6. "msg" and "each"; the environment's "$" globals ("QVNOFILES"
    // restricts every category as "-f" does).
    QVExecMessageBoxVariable();
    QVExecEachVariable();
    if (!QVScriptImportEnvironment(environment)) return false;

    // 7. The command line as the scripts see it.
    if (!KeepCommandLineForScripts(argument_count, arguments)) return false;

    // 8. The deletion pools.
    if (g_currentDeletedObjectPool == nullptr) {
        if (!QVDeletedObjectPoolsInitialize()) return false;
        s_made.pools_made = true;
    }

    // 9. The template objects.
    if (!CreateTemplates()) return false;

    // 12. The string defaults.
    QVAutoString leaf;
    if (s_enginePath != nullptr && !QVUtilPathSplitPlain(s_enginePath, nullptr, leaf.Out()))
        QVErrorReset();
    bool engine_named_kes
        = leaf != nullptr && QVStringBeginsWithCString(leaf, "kes", kQVStringCompareExact);
    if (!SetStringSetting(g_properties.vc_player, "")
        || !SetStringSetting(g_properties.file_type, "ttxtTEXT")
        || !SetStringSetting(
            g_properties.stack_file_type, engine_named_kes ? "QVRDMSTK" : "KestRSTK")
        || !SetStringSetting(
            g_properties.serial_control_string, "baud=9600 parity=N data=8 stop=1"))
        return false;

    // 13. The dispatcher.
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;

    // 14. The fonts and the loaded font files.
    QVFontInitialize();

    // 15. The screen: headless without a user interface.
    QVScreen* screen = QVScreenCreate();
    g_screen = screen;
    if (g_noUserInterface == 0 && !screen->Open()) return false;
    QVThemeStartUp(g_noUserInterface == 0);

    // 16. Open the dispatcher.
    dispatcher->Open();

    // 18. The screen's features as the selector defaults.
    g_properties.system_file_selector = screen->HasFeature(1);
    g_properties.system_color_selector = screen->HasFeature(2);
    g_properties.system_print_selector = screen->HasFeature(3);

    // 20. The printer.
    QVPrinter* printer = screen->CreatePrinter();
    if (printer != nullptr) printer->Initialize();
    g_systemPrinter = printer;
    g_currentPrinter = g_systemPrinter;

    // The paint tools' brush, eraser and spray shapes, and their cursors.
    QVImagePaintShapesInitialize();

    // 21 and 22. The widget event manager is a seam here; the extension
    // registry starts empty; then the standalone start-up.
    if (!QVExtensionInitialize()) return false;
    QVExternalSetLibraryLoader(QVUtilLibraryLoad);
    QVExternalSetMainThreadPoster(PostForExternal);
    QVEngineInstallRunloopServices();
    QVExternalsInstall();
    QVExtensionInstallForeignHooks();
    QVExtensionLibrariesInstallHook();
    QVExecSetResultToCString("");
    return s_standaloneStartup == nullptr || s_standaloneStartup(*dispatcher) == 0;
}

void QVEngineInstallRunloopServices()
{
    QVEngineSetRunloopServices(&kEngineModuleRunloop);
}

uint32_t QVEngineFlushPending(uint32_t mask)
{
    if ((mask & g_pendingWork & kQVPendingWorkDeletions) != 0) {
        g_pendingWork &= ~kQVPendingWorkDeletions;
        QVDeletedObjectPoolDrain();
    }
    if ((mask & g_pendingWork & kQVPendingWorkRedraw) != 0) {
        g_pendingWork &= ~kQVPendingWorkRedraw;
        // A locked screen keeps the marks: the unlock asks again. Window
        // rectangles held while it was locked reach the windows first.
        if (!QVRedrawIsScreenLocked()) {
            for (uint32_t number = 1;; number++) {
                QVStack* stack = QVOpenStacks().GetNthStack(number);
                if (stack == nullptr) break;
                stack->FlushPendingUpdates();
                stack->PaintWindow();
                QVStackSyncNativeWindow(*stack);
            }
        }
    }
    return g_pendingWork;
}

bool QVEngineRunLoopIteration()
{
    char marker = 0;
    QVEngineSetNativeStackMarker(&marker);

    if (NothingIsOpen()) {
        SendToDefaultCard("shutDown");
        g_quitFlag = 1;
        return false;
    }
    // Open stacks that nothing can reach any more: the run ends, and says so.
    if (NothingCanHappen()) {
        ReportNothingLeftToRun();
        g_exitCode = 1;
        g_quitFlag = 1;
        return false;
    }

    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->Wait(g_maximumWait, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent);
    QVOpenStacks().EndEventUpdateAll();
    QVUtilExecStateReset(true);
    if ((g_pendingWork & kQVPendingWorkRedraw) != 0) QVEngineFlushPending(kQVPendingWorkRedraw);

    g_interruptFlag = 0;
    QVObject* traced = g_tracedObject.GetObject();
    if (traced != nullptr) {
        g_tracedObject.SetObject(nullptr);
        traced->Message(QVNAME("traceDone"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
    }
    // Closed stacks that asked to be destroyed go now, at the top level.
    if (!QVClosedStacks().IsEmpty()) {
        if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
        QVClosedStacks().DeletePending();
    }
    QVFrontScriptsPurge();
    if (screen != nullptr) screen->SendPendingSignals();
    g_defaultStack.SetObject(g_staticDefaultStack.GetObject());
    QVServicesSetAlarm(0);
    return true;
}

int32_t QVGlobalsFinalize()
{
    char marker = 0;
    QVEngineSetNativeStackMarker(&marker);
    QVDispatcher* dispatcher = QVDispatcherGet();
    QVScreen* screen = QVScreenGet();

    // 1. The extension modules scripts loaded are released.
    QVExtensionFinalize();
    QVExtensionLibrariesRemoveHook();
    QVExtensionRemoveForeignHooks();

    // 3. Close every open stack. The quit that led here no longer stops
    // handlers: the close messages run to their end.
    QVExitToTopFlag = 0;
    if (dispatcher != nullptr)
        dispatcher->ForEachStackAndSubstack(
            [](QVStack* stack, void*) {
                while (stack->IsOpen())
                    stack->Close();
                return true;
            },
            nullptr);

    // The deleted controls the undo list holds and the groups "ungroup"
    // kept go before the stacks they came from.
    QVObjectCommandsFinalize();

    // 4. No message is sent from here on; end the processes the engine
    // started.
    uint8_t saved_lock = g_messageLock;
    g_messageLock = 1;
    if (s_made.globals_initialized) QVServicesKillAllProcesses();

    // 7. The back and front scripts, then the dispatcher.
    QVMessageListsFinalize();
    if (dispatcher != nullptr) {
        dispatcher->Close();
        delete dispatcher;
        g_dispatcher = nullptr;
    }
    // Every external's library, now that no list holds one.
    QVExternalsFinalize();
    // No other thread's break-wait reaches the notification queue from here.
    QVEngineSetRunloopServices(nullptr);

    // 8. The font files scripts loaded, while the screen can unload them;
    // the template objects and the screen's close.
    QVFontFinalize();
    DeleteTemplate(g_templates.stack);
    DeleteTemplate(g_templates.card);
    DeleteTemplate(g_templates.group);
    delete g_tooltipStack.GetObject();
    if (screen != nullptr) screen->Close(true);
    QVImagePaintShapesFinalize();
    QVButtonDestroyBuiltinImages();
    DeleteTemplate(g_templates.image);
    DeleteTemplate(g_templates.button);
    DeleteTemplate(g_templates.graphic);
    DeleteTemplate(g_templates.eps);
    DeleteTemplate(g_templates.scrollbar);
    DeleteTemplate(g_templates.field);
    DeleteTemplate(g_templates.audio_clip);
    DeleteTemplate(g_templates.video_clip);
    DeleteTemplate(g_templates.widget);
    DeleteTemplate(g_templates.player);

    // 9. The deletion pools with what they still hold, the pattern cache.
    if (s_made.pools_made) {
        QVDeletedObjectPoolsFinalize();
        s_made.pools_made = false;
    }
    g_patternCache.Clear();
    QVRegexClearCache();

    // 10. The debugger's breakpoints, watches and settings, the handler
    // lists that replaced scripts left, the global variables and the error
    // lists.
    QVDebuggerFinalize();
    QVObjectFreeRetiredHandlerLists(nullptr);
    if (s_made.globals_initialized) {
        QVScriptVariablesFinalize();
        QVScriptErrorListsFinalize();
    }

    // 11. The system services.
    if (s_made.services_initialized) {
        QVServicesFinalize();
        s_made.services_initialized = false;
    }

    // 13. The screen, and the printer it made (a document printer still
    // current goes with it).
    if (g_currentPrinter != g_systemPrinter) {
        // A document job still open is abandoned: its partial file goes.
        auto* document = static_cast<QVPrinter*>(g_currentPrinter);
        document->ResetJob();
        document->Finalize();
        delete document;
    }
    if (auto* printer = static_cast<QVPrinter*>(g_systemPrinter)) {
        printer->Finalize();
        delete printer;
    }
    QVThemeUnload();
    delete screen;
    g_screen = nullptr;
    g_systemPrinter = g_currentPrinter = nullptr;

    // 14. The names of the stacks to open.
    for (QVStringRef name : s_stacksToOpen)
        QVValueRelease(name);
    s_stacksToOpen.clear();

    // 12. The engine globals' own values, the command name and arguments.
    if (s_made.globals_initialized) QVGlobalsFinalizeDefaults();
    Replace(s_scriptCommandName, nullptr);
    if (s_scriptArguments != nullptr) QVValueRelease(s_scriptArguments);
    s_scriptArguments = nullptr;

    // 15. The behaviour registry, the event queue (queued callbacks learn
    // they were cancelled), the names, the locales and the engine's paths.
    QVEventQueueFinalize();
    if (QVSecurityServicesGet().finalize != nullptr) QVSecurityServicesGet().finalize();
    if (s_made.globals_initialized) QVParentScriptFinalize();
    if (s_made.names_made) {
        QVNamesFinalize();
        s_made.names_made = false;
    }
    QVLocaleRelease(s_englishLocale);
    QVLocaleRelease(s_systemLocale);
    s_englishLocale = s_systemLocale = nullptr;
    Replace(s_engineFolder, nullptr);
    Replace(s_enginePath, nullptr);
    s_made.globals_initialized = false;
    g_messageLock = saved_lock;
    QVEngineSetNativeStackMarker(nullptr);

    // 16. The exit code the scripts set.
    return g_exitCode;
}
