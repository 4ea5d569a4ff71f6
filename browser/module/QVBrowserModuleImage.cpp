// The browser module's image and descriptor, registered before the
// program's entry point runs, with the browser library's entries of the
// built-in foreign table filled first so that start-up binds its handlers.

#include "QVBrowser.h"

#include "QVModulesTable.h"
#include "QVScript.h"

#include <iterator>

// Hands the browser module's image and its 38 native functions to the module table while static
// objects are being constructed. The constructor of s_registration does all the work: it installs
// the rows of kEntries from index 392 on, then registers the descriptor with the image and its
// length. It relies on kEntries and s_descriptor, which are defined above it.
extern "C" const uint8_t kQVModuleImage_libbrowser[];
extern "C" const uint32_t kQVModuleImage_libbrowser_length;

namespace {

// clang-format off
const QVModulesForeignEntryRow kEntries[] = {
    QVForeignEntryRow<&QVBrowserLibraryInitialize>,
    QVForeignEntryRow<&QVBrowserLibraryFinalize>,
    QVForeignEntryRow<&QVBrowserLibrarySetWaitFunction>,
    QVForeignEntryRow<&QVBrowserLibrarySetBreakWaitFunction>,
    QVForeignEntryRow<&QVBrowserLibraryGetRunloopCallback>,
    QVForeignEntryRow<&QVBrowserFactoryGet>,
    QVForeignEntryRow<&QVBrowserFactoryCreateBrowser>,
    QVForeignEntryRow<&QVBrowserRetain>,
    QVForeignEntryRow<&QVBrowserRelease>,
    QVForeignEntryRow<&QVBrowserGetNativeLayer>,
    QVForeignEntryRow<&QVBrowserGetBoolProperty>,
    QVForeignEntryRow<&QVBrowserSetBoolProperty>,
    QVForeignEntryRow<&QVBrowserGetStringProperty>,
    QVForeignEntryRow<&QVBrowserSetStringProperty>,
    QVForeignEntryRow<&QVBrowserGoBack>,
    QVForeignEntryRow<&QVBrowserGoForward>,
    QVForeignEntryRow<&QVBrowserGoToURL>,
    QVForeignEntryRow<&QVBrowserEvaluateJavaScript>,
    QVForeignEntryRow<&QVBrowserListGetSize>,
    QVForeignEntryRow<&QVBrowserListGetType>,
    QVForeignEntryRow<&QVBrowserListGetBoolean>,
    QVForeignEntryRow<&QVBrowserListGetInteger>,
    QVForeignEntryRow<&QVBrowserListGetDouble>,
    QVForeignEntryRow<&QVBrowserListGetUTF8String>,
    QVForeignEntryRow<&QVBrowserListGetList>,
    QVForeignEntryRow<&QVBrowserListGetDictionary>,
    QVForeignEntryRow<&QVBrowserDictionaryGetKeys>,
    QVForeignEntryRow<&QVBrowserDictionaryGetKeyCount>,
    QVForeignEntryRow<&QVBrowserDictionaryGetKey>,
    QVForeignEntryRow<&QVBrowserDictionaryGetType>,
    QVForeignEntryRow<&QVBrowserDictionaryGetBoolean>,
    QVForeignEntryRow<&QVBrowserDictionaryGetInteger>,
    QVForeignEntryRow<&QVBrowserDictionaryGetDouble>,
    QVForeignEntryRow<&QVBrowserDictionaryGetUTF8String>,
    QVForeignEntryRow<&QVBrowserDictionaryGetList>,
    QVForeignEntryRow<&QVBrowserDictionaryGetDictionary>,
    QVForeignEntryRow<&QVBrowserSetRequestHandler>,
    QVForeignEntryRow<&QVBrowserSetJavaScriptHandler>,
};
// clang-format on
constexpr uint32_t kFirstEntry = 392;
// The rows take up consecutive indexes, so a row's place in the list is its number: the first is
// 392 and the last 392 + 37 = 429. The JavaScript host module's rows start at 430, so a 39th row
// here would run into them. Inserting or reordering rows renumbers those that follow.
static_assert(std::size(kEntries) == 38, "entries 392 to 429");

// Has static storage because its address is handed to the registration, and stands above
// s_registration because objects in one file are initialized in the order of their definition.
QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVModulesInstallForeignRows(kFirstEntry, kEntries, uint32_t(std::size(kEntries)));
        // This module passes no start-up or shutdown function; the library's own initialize and
        // finalize calls are rows of the table instead.
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_libbrowser,
            kQVModuleImage_libbrowser_length, nullptr, nullptr);
    }
} s_registration;

} // namespace
