// The engine's process entry: the foundation and system layer, the argument
// and environment lists, engine start-up and the main loop on fibers until
// the quit flag is set, then shutdown in reverse order.

#include "QVElevatedBroker.h"
#include "QVEngineStartup.h"
#include "QVPlatform.h"
#include "QVGlobals.h"
#include "QVMessagePath.h"
#include "QVNativeText.h"
#include "QVStandaloneStartup.h"
#include "QVWin32CommandLine.h"
#include "QVWin32MainLoop.h"

#include "QVExecContext.h"
#include "QVModeHooks.h"
#include "QVVariable.h"

#include "QVError.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The executable's own path with "/" separators; argument 0 otherwise.
std::string ExecutablePath(const char* fallback)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return fallback != nullptr ? fallback : "";
    return std::string(buffer, static_cast<size_t>(length));
}

// A failed start-up: without a user interface one line on the error
// stream, else a message box; then exit code -1.
[[noreturn]] void ReportStartupError()
{
    bool out_of_memory =
        QVErrorIsPending() && QVValueGetTypeInfo(QVErrorPeek()) == kQVOutOfMemoryErrorTypeInfo;
    QVStringRef title = nullptr;
    QVStringRef message = nullptr;
    std::string title_text = "Initialization Error";
    std::string reason = out_of_memory ? "out of memory" : "unknown reason";
    if (QVModeGetStartupErrorText(title, message)) {
        QVUtilNativeText(title, title_text);
        // The mode's fallback text gives way to a memory failure.
        std::string text;
        if (QVUtilNativeText(message, text) && !(out_of_memory && text == "unknown reason"))
            reason = text;
        QVValueRelease(title);
        QVValueRelease(message);
    }
    if (g_noUserInterface != 0)
        fprintf(stderr, "ERROR: %s: %s\n", title_text.c_str(), reason.c_str());
    else
        QVWin32ShowStartupError(title_text.c_str(), reason.c_str());
    // A project stack that did not read: where its bytes went wrong.
    const std::string& where = QVStandaloneStackReadFailure();
    if (!where.empty()) fprintf(stderr, "ERROR:   in %s\n", where.c_str());
    exit(-1);
}

// Engine start-up; memory that runs out where the C++ library allocates
// (a container, a plain new) ends it as memory running out anywhere else.
bool InitializeEngine(const QVEngineParameters& parameters)
{
    try {
        return QVEngineInitialize(parameters);
    } catch (const std::bad_alloc&) {
        return QVErrorThrowOutOfMemory();
    }
}

struct StartupRun {
    const QVEngineParameters* parameters;
    bool started;
};

void StartOnFiber(void* context)
{
    auto* run = static_cast<StartupRun*>(context);
    run->started = InitializeEngine(*run->parameters);
}

} // namespace

int main(int argc, char** argv)
{
    // The elevated broker's copy of the program runs instead of the engine:
    // nothing of the engine is set up for it.
    std::string tail;
    for (int index = 1; index < argc; index++)
        tail += (index > 1 ? " " : "") + std::string(argv[index]);
    if (QVElevatedIsSlaveArgument(tail.c_str())) return QVElevatedSlaveMain(tail.c_str());

    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize()) return -1;
    // The extension language's machine: its error types (the built-in
    // modules are read when a module is first wanted).
    if (!QVScriptInitialize()) ReportStartupError();

    // Argument 0 is the executable's path; an argument written as a
    // Windows path has slashes for its backslashes.
    std::vector<std::string> texts;
    texts.push_back(ExecutablePath(argc > 0 ? argv[0] : nullptr));
    for (int index = 1; index < argc; index++) {
        std::string text = argv[index];
        QVWin32ConvertPathArgument(text);
        texts.push_back(text);
    }
    std::vector<char*> arguments;
    for (std::string& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);

    QVEngineParameters parameters { static_cast<int32_t>(texts.size()), arguments.data(), environ };
    // Start-up and the main loop run on fibers of the reserve that
    // "stacklimit" asks for.
    StartupRun startup = { &parameters, false };
    if (!QVWin32RunOnStartupFiber(StartOnFiber, &startup)) return -1;
    if (!startup.started) ReportStartupError();
    if (!QVWin32RunMainLoop(QVEngineRunLoopIteration)) return -1;

    char marker = 0;
    QVEngineSetNativeStackMarker(&marker);
    int exit_code = QVGlobalsFinalize();
    QVScriptFinalize();
    QVSFinalize();
    QVFoundationFinalize();
    return exit_code;
}
