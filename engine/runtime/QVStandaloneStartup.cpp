// The standalone start-up over the capsule reader, and the section handler
// that reads the capsule's stacks and runs its start-up script.
#include "QVStandaloneStartup.h"

#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVMessagePath.h"
#include "QVNativeText.h"
#include "QVStackFile.h"
#include "QVStackFileInternal.h"
#include "QVSystemServices.h"

#include "QVCard.h"
#include "QVModeHooks.h"
#include "QVScreen.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVWrappedScript.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

QVSectionFinder s_sectionFinder = nullptr;
std::string s_stackReadFailure;

// The section's first word: its length, or negative for the side file.
constexpr uint32_t kMinimumSectionLength = 16;

bool Fail(const char* message)
{
    QVExecSetResultToCString(message);
    return false;
}

uint32_t FailStartup(const char* message)
{
    QVExecSetResultToCString(message);
    return 2;
}

// True when the failure being reported is memory that ran out: that is the
// reason given then, not what the step would otherwise blame.
bool MemoryRanOut()
{
    QVErrorRef pending = QVErrorPeek();
    return pending != nullptr && QVValueGetTypeInfo(pending) == kQVOutOfMemoryErrorTypeInfo;
}

constexpr const char* kOutOfMemory = "out of memory";

bool ReadExactly(QVByteStream* stream, void* buffer, uint32_t length, uint32_t wanted)
{
    return length >= wanted && QVByteStreamRead(buffer, wanted, stream) == kQVStreamStatusNormal;
}

bool ReadStack(QVCapsuleSectionType type, uint32_t length, QVByteStream* stream,
    QVStringRef path, QVStack*& r_stack)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    const char* error = nullptr;
    r_stack = nullptr;
    bool script_only = type == kQVCapsuleSectionScriptOnlyMainStack
        || type == kQVCapsuleSectionScriptOnlyAuxiliaryStack;
    QVStreamStatus status = script_only
        ? QVStackFileReadScriptOnly(path, stream, length, dispatcher, r_stack, error)
        : QVStackFileRead(path, path, stream, dispatcher, r_stack, error);
    bool read = status == kQVStreamStatusNormal && r_stack != nullptr;
    s_stackReadFailure = read || script_only ? std::string() : QVStackFileDescribeReadFailure();
    return read;
}

bool KeepStartupScript(QVStandaloneContext& context, uint32_t length, QVByteStream* stream)
{
    std::string bytes;
    if (!QVStackFileReadExactly(stream, length, bytes)) return Fail("failed to read startup script");
    size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    if (context.main_stack == nullptr) return Fail("failed to read startup script");
    context.startup_script = std::move(bytes);
    context.has_startup_script = true;
    return true;
}

} // namespace

const std::string& QVStandaloneStackReadFailure()
{
    return s_stackReadFailure;
}

void QVStandaloneSetSectionFinder(QVSectionFinder finder)
{
    s_sectionFinder = finder;
}

const uint8_t* QVStandaloneFindSection(const char* name, uint32_t& r_size)
{
    r_size = 0;
    return s_sectionFinder != nullptr ? s_sectionFinder(name, r_size) : nullptr;
}

bool QVProjectCapsuleHandleSection(void* context_pointer, const uint8_t digest[16],
    QVCapsuleSectionType type, uint32_t length, QVByteStream* stream)
{
    auto& context = *static_cast<QVStandaloneContext*>(context_pointer);
    if (context.epilogue_seen) return Fail("unexpected data encountered");

    switch (type) {
    case kQVCapsuleSectionEpilogue:
        context.epilogue_seen = true;
        return true;
    case kQVCapsuleSectionPrologue: {
        uint8_t prologue[8];
        return ReadExactly(stream, prologue, length, 8) || Fail("failed to read project prologue");
    }
    case kQVCapsuleSectionDigest: {
        uint8_t stored[16];
        if (!ReadExactly(stream, stored, length, 16)) return Fail("failed to read project checksum");
        return memcmp(stored, digest, 16) == 0 || Fail("project checksum mismatch");
    }
    case kQVCapsuleSectionMainStack:
    case kQVCapsuleSectionScriptOnlyMainStack: {
        QVStack* stack = nullptr;
        if (!ReadStack(type, length, stream, QVEngineGetPath(), stack))
            return Fail("failed to read project stack");
        QVDispatcherGet()->AppendStack(stack);
        g_defaultStack.SetObject(stack);
        g_staticDefaultStack.SetObject(stack);
        if (context.main_stack == nullptr) context.main_stack = stack;
        return true;
    }
    case kQVCapsuleSectionAuxiliaryStack:
    case kQVCapsuleSectionScriptOnlyAuxiliaryStack: {
        QVStack* stack = nullptr;
        if (!ReadStack(type, length, stream, kQVEmptyString, stack))
            return Fail("failed to read auxillary stack");
        QVDispatcherGet()->AttachLoadedStack(kQVEmptyString, stack);
        return true;
    }
    case kQVCapsuleSectionStartupScript:
        return KeepStartupScript(context, length, stream);
    default:
        return Fail("unrecognized section encountered");
    }
}

void QVStandaloneRunStartupScript(QVStandaloneContext& context)
{
    if (!context.has_startup_script || context.main_stack == nullptr) return;
    context.has_startup_script = false;
    QVStringRef script = nullptr;
    if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(context.startup_script.data()),
            uint32_t(context.startup_script.size()), kQVStringEncodingNative, false, &script)) {
        QVErrorReset();
        return;
    }
    QVExecutionErrors().Clear();
    // The script runs in the main stack, which is its target.
    QVObjectHandle saved_target = g_currentTarget;
    g_currentTarget = QVObjectHandle(context.main_stack);
    bool ran = context.main_stack->ExecuteScriptText(script, nullptr, false);
    g_currentTarget = saved_target;
    QVValueRelease(script);
    // However the script ended, start-up goes on: an "exit to top" ends only
    // the script. An error nobody handled is reported, once, and not left
    // for the next report.
    if (!ran && QVExitToTopFlag != 0) {
        QVEngineNoteIdleReason("after \"exit to top\" ended the start-up script");
    } else if (!ran && QVExecutionErrors().GetCount() != 0) {
        if (g_noUserInterface != 0)
            QVMessagePathReportUnhandledError("start-up script", kQVWrappedScriptLinesBeforeBody);
        QVEngineNoteIdleReason("after an execution error stopped the start-up script");
    }
    QVExitToTopFlag = 0;
    QVExecutionErrors().Clear();
}

QVExecStatus QVStandaloneSendStartUp(bool relaunch_check)
{
    // A stack that wants one running copy hands its start to a running
    // instance when there is one, and this process ends.
    QVNameRef name = nullptr;
    if (relaunch_check && QVRelaunchToRunningInstance != nullptr && QVModeShouldRelaunch(name)
        && name != nullptr && QVRelaunchToRunningInstance(QVNameGetString(name)))
        exit(0);
    QVStack* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    if (stack == nullptr) return kQVExecStatusNotHandled;
    QVCard* card = stack->GetCurrentCard();
    QVObject* target = card != nullptr ? static_cast<QVObject*>(card) : stack;
    return target->Message(QVNAME("startUp"), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

uint32_t QVStandaloneStartup(QVDispatcher& dispatcher)
{
    s_stackReadFailure.clear();
    // 1. The folders the stack search tries.
    QVStringRef current = nullptr;
    QVServicesGetCurrentFolder(current);
    // A folder that cannot be converted is left empty.
    std::string startup_folder;
    if (!QVUtilNativeText(current, startup_folder)) QVErrorReset();
    if (current != nullptr) QVValueRelease(current);
    std::string engine_path;
    if (!QVUtilNativeText(QVEngineGetPath(), engine_path)) QVErrorReset();
    size_t slash = engine_path.rfind('/');
    std::string engine_folder = slash == std::string::npos ? std::string() : engine_path.substr(0, slash);
    QVStackFileSetSearchFolders(
        startup_folder.empty() ? nullptr : startup_folder.c_str(), engine_folder.c_str());

    // 3. The capsule's section; its first word is its length, the word
    // included, or negative for the side file. A length beyond the section
    // would read past its end: that is a corrupted installer too.
    uint32_t size = 0;
    QVErrorReset();
    const uint8_t* section = s_sectionFinder != nullptr ? s_sectionFinder(".project", size) : nullptr;
    if (section == nullptr || size < 4)
        return FailStartup(MemoryRanOut() ? kOutOfMemory : "installer corrupted");
    uint32_t length = uint32_t(section[0]) | (uint32_t(section[1]) << 8)
        | (uint32_t(section[2]) << 16) | (uint32_t(section[3]) << 24);
    bool side_file = int32_t(length) < 0;
    if (length <= kMinimumSectionLength || (!side_file && length > size))
        return FailStartup("installer corrupted");

    // 4 and 5. The reader and its input.
    QVStandaloneContext context { false, nullptr };
    QVProjectCapsule* reader = nullptr;
    if (!QVProjectCapsuleCreate(QVProjectCapsuleHandleSection, &context, reader)) return 2;
    if (side_file) {
        QVStringRef side_path = nullptr;
        bool queued = QVStringFormat(&side_path, "%@.dat", QVEngineGetPath())
            && QVProjectCapsuleFillFromFile(reader, side_path, 0, true);
        if (side_path != nullptr) QVValueRelease(side_path);
        if (!queued) {
            QVProjectCapsuleClose(reader);
            return FailStartup(MemoryRanOut() ? kOutOfMemory : "installer corrupted");
        }
    } else {
        QVProjectCapsuleFillFromMemory(reader, section + 4, length - 4, true);
    }

    // 6. Every section; a failure that left no message of its own is a
    // damaged capsule.
    QVExecSetResultToCString("");
    bool processed = QVProjectCapsuleProcess(reader);
    bool out_of_memory = !processed && MemoryRanOut();
    // A stack that failed is told within its section, which is told within
    // the project's inflated bytes.
    if (!processed && !s_stackReadFailure.empty())
        s_stackReadFailure += " of the stack section at byte "
            + std::to_string(QVProjectCapsuleGetSectionOffset(reader)) + " of the project";
    QVProjectCapsuleClose(reader);
    if (!processed) {
        if (out_of_memory) return FailStartup(kOutOfMemory);
        if (QVStackFileResultIsEmpty()) QVExecSetResultToCString("installer corrupted");
        return 2;
    }
    if (context.main_stack == nullptr) return FailStartup("failed to read project stack");

    // 7. The main stack is the default stack.
    g_staticDefaultStack.SetObject(context.main_stack);
    g_defaultStack.SetObject(context.main_stack);

    // 8. Behaviours marked during loading, and the cursors.
    // FIXME: the pre-open step, the image cache and the paint-tool images
    // join here with the stack window and the image layer.
    dispatcher.ResolvePendingBehaviors();
    QVModeResetCursors();

    // 9 and 10. The startUp message, then the main stack opens unless a
    // handler quit. The start-up script runs first, only now that every
    // section, the digest included, was read and checked; one that quit has
    // had its "shutDown": nothing more is sent.
    QVStandaloneRunStartupScript(context);
    if (g_quitFlag != 0) return 0;
    // What stopped "startUp" is noted unless a handler it ran noted more.
    uint32_t reports = QVMessagePathUnhandledErrorCount();
    std::string reason = QVEngineGetIdleReason();
    QVExecStatus status = QVStandaloneSendStartUp(true);
    if (status == kQVExecStatusError || reports != QVMessagePathUnhandledErrorCount())
        QVEngineNoteIdleReason("after an execution error stopped \"startUp\"");
    else if (status == kQVExecStatusExitToTop && reason == QVEngineGetIdleReason())
        QVEngineNoteIdleReason("after \"exit to top\" ended \"startUp\"");
    if (g_quitFlag != 0) return 0;
    reports = QVMessagePathUnhandledErrorCount();
    context.main_stack->Open();
    if (reports != QVMessagePathUnhandledErrorCount())
        QVEngineNoteIdleReason("after an execution error stopped \"openStack\"");
    return 0;
}
