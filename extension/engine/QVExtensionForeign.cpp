// The engine's answers to the foreign handlers' hooks.

#include "QVExtensionForeign.h"

#include "QVLayerServices.h"
#include "QVSecurity.h"

#include "QVForeignHandler.h"
#include "QVForeignLibraries.h"

void QVExtensionInstallForeignHooks()
{
    QVForeignSetCanAccessExternalCallback(QVSecurityCanLoadExternals);
    QVForeignSetNativeStackFloorVariable(&g_nativeStackFloor);
}

void QVExtensionRemoveForeignHooks()
{
    QVForeignSetNativeStackFloorVariable(nullptr);
    QVForeignFinalizeLibraries();
}
