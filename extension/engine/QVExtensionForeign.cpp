// The engine's answers to the foreign handlers' hooks.

#include "QVExtensionForeign.h"

#include "QVLayerServices.h"
#include "QVSecurity.h"

#include "QVForeignHandler.h"
#include "QVForeignLibraries.h"
#include "QVScript.h"

#include "QVError.h"
#include "QVString.h"

namespace {

// Every outermost call of an extension handler meets the same floor as the
// calls into native code, so that recursion through scripts, handlers and
// native code stops with an error rather than a crash.
bool CheckNativeStack()
{
    return !QVForeignNativeStackIsExhausted()
        || QVErrorThrowGeneric(QVSTR("native stack exhausted"));
}

} // namespace

void QVExtensionInstallForeignHooks()
{
    QVForeignSetCanAccessExternalCallback(QVSecurityCanLoadExternals);
    QVForeignSetCanAccessDiskCallback(QVSecurityCanAccessDisk);
    QVForeignSetNativeStackFloorVariable(&g_nativeStackFloor);
    QVScriptSetStackCheck(CheckNativeStack);
}

void QVExtensionRemoveForeignHooks()
{
    QVScriptSetStackCheck(nullptr);
    QVForeignSetNativeStackFloorVariable(nullptr);
    QVForeignFinalizeLibraries();
}
