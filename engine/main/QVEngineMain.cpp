// The engine's process entry: the foundation and engine start-up, the run
// loop until the quit flag is set, then shutdown in reverse order.

#include "QVDeletedObjectPool.h"
#include "QVEngineStartup.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVParentScript.h"
#include "QVPattern.h"
#include "QVPredefinedNames.h"

#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVSystem.h"
#include "QVValue.h"

extern char** environ;

int main(int argc, char** argv)
{
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults())
        return 1;
    QVUtilInitialize();
    if (!QVDeletedObjectPoolsInitialize()) return 1;

    QVEngineParameters parameters { argc, argv, environ };
    // The engine's own shutdown runs after a failed start-up too, so that
    // what the start-up made is released; the process then fails.
    bool started = QVEngineInitialize(parameters);
    if (started) {
        while (g_quitFlag == 0 && QVEngineRunLoopIteration()) { }
    }
    int exit_code = QVEngineFinalize();
    if (!started) exit_code = 1;

    QVDeletedObjectPoolsFinalize();
    QVScriptVariablesFinalize();
    QVScriptErrorListsFinalize();
    g_patternCache.Clear();
    QVParentScriptFinalize();
    QVGlobalsFinalizeDefaults();
    QVNamesFinalize();
    QVSFinalize();
    QVFoundationFinalize();
    return exit_code;
}
