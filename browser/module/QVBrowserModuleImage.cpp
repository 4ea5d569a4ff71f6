// The browser module's image and descriptor, registered before the
// program's entry point runs, with the browser library's entries of the
// built-in foreign table filled first so that start-up binds its handlers.

#include "QVBrowser.h"

#include "QVModulesTable.h"
#include "QVScript.h"

#include <iterator>

extern "C" const uint8_t kQVModuleImage_libbrowser[];
extern "C" const uint32_t kQVModuleImage_libbrowser_length;

namespace {

// clang-format off
const QVScriptForeignTableEntry kEntries[] = {
    QVForeignEntry<&QVBrowserLibraryInitialize>,
    QVForeignEntry<&QVBrowserLibraryFinalize>,
    QVForeignEntry<&QVBrowserLibrarySetWaitFunction>,
    QVForeignEntry<&QVBrowserLibrarySetBreakWaitFunction>,
    QVForeignEntry<&QVBrowserLibraryGetRunloopCallback>,
    QVForeignEntry<&QVBrowserFactoryGet>,
    QVForeignEntry<&QVBrowserFactoryCreateBrowser>,
    QVForeignEntry<&QVBrowserRetain>,
    QVForeignEntry<&QVBrowserRelease>,
    QVForeignEntry<&QVBrowserGetNativeLayer>,
    QVForeignEntry<&QVBrowserGetBoolProperty>,
    QVForeignEntry<&QVBrowserSetBoolProperty>,
    QVForeignEntry<&QVBrowserGetStringProperty>,
    QVForeignEntry<&QVBrowserSetStringProperty>,
    QVForeignEntry<&QVBrowserGoBack>,
    QVForeignEntry<&QVBrowserGoForward>,
    QVForeignEntry<&QVBrowserGoToURL>,
    QVForeignEntry<&QVBrowserEvaluateJavaScript>,
    QVForeignEntry<&QVBrowserListGetSize>,
    QVForeignEntry<&QVBrowserListGetType>,
    QVForeignEntry<&QVBrowserListGetBoolean>,
    QVForeignEntry<&QVBrowserListGetInteger>,
    QVForeignEntry<&QVBrowserListGetDouble>,
    QVForeignEntry<&QVBrowserListGetUTF8String>,
    QVForeignEntry<&QVBrowserListGetList>,
    QVForeignEntry<&QVBrowserListGetDictionary>,
    QVForeignEntry<&QVBrowserDictionaryGetKeys>,
    QVForeignEntry<&QVBrowserDictionaryGetKeyCount>,
    QVForeignEntry<&QVBrowserDictionaryGetKey>,
    QVForeignEntry<&QVBrowserDictionaryGetType>,
    QVForeignEntry<&QVBrowserDictionaryGetBoolean>,
    QVForeignEntry<&QVBrowserDictionaryGetInteger>,
    QVForeignEntry<&QVBrowserDictionaryGetDouble>,
    QVForeignEntry<&QVBrowserDictionaryGetUTF8String>,
    QVForeignEntry<&QVBrowserDictionaryGetList>,
    QVForeignEntry<&QVBrowserDictionaryGetDictionary>,
    QVForeignEntry<&QVBrowserSetRequestHandler>,
    QVForeignEntry<&QVBrowserSetJavaScriptHandler>,
};
// clang-format on
constexpr uint32_t kFirstEntry = 392;
static_assert(std::size(kEntries) == 38, "entries 392 to 429");

QVScriptBuiltinModuleDescriptor s_descriptor = {};

struct Registration {
    Registration()
    {
        QVModulesInstallForeignEntries(kFirstEntry, kEntries, uint32_t(std::size(kEntries)));
        QVModulesRegisterLayerModule(&s_descriptor, kQVModuleImage_libbrowser,
            kQVModuleImage_libbrowser_length, nullptr, nullptr);
    }
} s_registration;

} // namespace
