// The engine's library loader for extension modules, and the script's view
// of the library mapping it consults.

#include "QVExtensionLibraries.h"

#include "QVDispatcher.h"
#include "QVErrorNumbers.h"
#include "QVPropertyIds.h"
#include "QVUrlForms.h"

#include "QVExecContext.h"
#include "QVGlobalProperties.h"

#include "QVForeignLibraries.h"

#include "QVAutoValue.h"
#include "QVError.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool IsMapped(QVStringRef name)
{
    QVDispatcher* dispatcher = QVDispatcherGet();
    return dispatcher != nullptr && dispatcher->HasLibraryMapping(name);
}

// the keslibrarymapping[name]: the stored path; a name without one, or
// with an empty one, is an error. A script always gives the key (without one
// no row is found); read without one, the row is empty and sets nothing.
void GetMapping(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    r_value = nullptr;
    if (target.key == nullptr) {
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher == nullptr
        || !dispatcher->LookupLibraryMapping(QVNameGetString(target.key), r_value))
        context.Throw(kQVExecErrorLibraryMapping);
}

// set the keslibrarymapping[name] to path: stores the path under the name.
void SetMapping(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    if (target.key == nullptr) return;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher == nullptr
        || !dispatcher->StoreLibraryMapping(QVNameGetString(target.key), value)) {
        QVErrorReset();
        context.Throw(kQVExecErrorLibraryMapping);
    }
}

} // namespace

bool QVExtensionLoadLibrary(QVScriptModule*, QVStringRef name, QVValueRef* r_library)
{
    QVValueRef library = nullptr;
    if (IsMapped(name)) {
        QVAutoString relative;
        if (!QVStringFormat(relative.Out(), "./%@", name)) {
            QVErrorReset();
            return false;
        }
        library = QVUtilLibraryLoad(relative);
    } else {
        library = QVUtilLibraryLoad(name);
    }
    if (library == nullptr) return false;
    *r_library = library;
    return true;
}

void QVExtensionLibrariesInstallHook()
{
    QVForeignSetLoadLibraryCallback(QVExtensionLoadLibrary);
}

void QVExtensionLibrariesRemoveHook()
{
    QVForeignSetLoadLibraryCallback(nullptr);
}

void QVExtensionLibrariesBindProperties()
{
    static bool s_bound = false;
    if (s_bound) return;
    s_bound = true;
    if (QVGlobalPropertyBind(kQVPropertyKesLibraryMapping, false, true, GetMapping, SetMapping))
        return;
    fprintf(stderr, "QVExtensionLibraries: ERROR no row waits for property %u\n",
        kQVPropertyKesLibraryMapping);
    abort();
}
