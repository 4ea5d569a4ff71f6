// What the layers below ask of the platform: its system services and the
// executable's own sections, the encryption services, the installer's
// process query, the sockets, the fonts, the theme's colours and fonts, and
// the windowed screen of runs with a user interface, the media player, and
// the native layers of controls that show a native view, and the message
// windows that carry embedded browsers' events.

#include "QVPlatform.h"

#include "QVCefBrowserWin32.h"
#include "QVCustomPrinter.h"
#include "QVPrinting.h"

#include "QVRuntime.h"
#include "QVSecurityEncryption.h"
#include "QVStandaloneStartup.h"
#include "QVWin32Bitmaps.h"
#include "QVWin32DSPlayer.h"
#include "QVWin32Dialogs.h"
#include "QVWin32NativeLayer.h"
#include "QVWin32PixelScale.h"
#include "QVWin32Screen.h"
#include "QVWin32SystemClipboard.h"
#include "QVWin32WaveOutput.h"
#include "QVWin32ScriptEnvironment.h"
#include "QVWindowsFonts.h"
#include "QVWindowsSockets.h"
#include "QVWindowsTheme.h"

#include "QVRawClipboard.h"
#include "QVRunningInstances.h"
#include "QVSystemInterface.h"
#include "QVSystemServices.h"

// Defined by the Windows system services and the section reader.
QVSystemInterface* QVCreateSystemInterface();
const uint8_t* QVPlatformFindSection(const char* name, uint32_t& r_size);
// Defined by the installer's process query.
void QVWindowsInstallerInstall();

void QVPlatformInstall()
{
    QVSystemInterfaceSetFactory(QVCreateSystemInterface);
    QVStandaloneSetSectionFinder(QVPlatformFindSection);
    QVSecurityInstall();
    QVWindowsSocketsInstall();
    QVWindowsFontsInstall();
    QVWindowsThemeInstall();
    QVRelaunchToRunningInstance = QVRunningInstanceCheck;
    QVScreenSetFactory(QVWin32ScreenCreate);
    QVScreenSetScriptEnvironmentFactory(QVWin32ScriptEnvironmentCreate);
    QVPrintingSetDocumentPrinterFactory(QVCustomPrinterCreateFor);
    QVWin32DialogsInstall();
    QVPlatformPlayerSetFactory(QVWin32DSPlayerCreate);
    QVNativeLayerSetFactory(QVWin32NativeLayerCreate);
    QVWaveOutputSetFactory(QVWin32WaveOutputOpen);
    QVWin32PixelScaleInitialize();
    QVRawClipboardSetImageCompanionMaker(QVWin32ImageDataToDIBV5);
    QVWin32ClipboardInstall();
    QVCefBrowserWin32Install();
    QVRuntimeInstall();
    QVWindowsInstallerInstall();
}
