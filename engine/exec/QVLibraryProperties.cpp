// The file system's engine-wide properties: the default folder, the
// standard folders ("the engine folder", "the home folder" ...) and the
// file-creation mask.

#include "QVLibraryProperties.h"

#include "QVFileSystem.h"
#include "QVGlobalProperties.h"

#include "QVExecContext.h"
#include "QVPropertyTypes.h"

#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

using Target = QVPropertyTarget;

// The global property ids of these rows.
enum : uint32_t {
    kPropertyDefaultFolder = 43,
    kPropertyUmask = 130,
    kPropertyEngineFolder = 624,
    kPropertyTemporaryFolder = 625,
    kPropertyDocumentsFolder = 626,
    kPropertyDesktopFolder = 627,
    kPropertyHomeFolder = 628,
};

// A folder that cannot be found reads as empty.
template<bool (*folder)(QVExecContext&, QVStringRef&)>
void GetFolder(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVStringRef found = nullptr;
    if (folder(context, found) && found != nullptr) {
        r_value = found;
        return;
    }
    if (found != nullptr) QVValueRelease(found);
    r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void SetDefaultFolder(QVExecContext& context, const Target&, QVStringRef value)
{
    QVFilesSetDefaultFolder(context, value);
}

void GetUmask(QVExecContext& context, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(QVFilesGetUmask(context));
}

void SetUmask(QVExecContext& context, const Target&, uint16_t value)
{
    QVFilesSetUmask(context, value);
}

struct Binding {
    uint32_t id;
    QVPropertyGetter getter;
    QVPropertySetter setter;
};

const Binding kBindings[] = {
    { kPropertyDefaultFolder, GetFolder<QVFilesGetDefaultFolder>, SetDefaultFolder },
    { kPropertyUmask, GetUmask, SetUmask },
    { kPropertyEngineFolder, GetFolder<QVFilesGetEngineFolder>, nullptr },
    { kPropertyTemporaryFolder, GetFolder<QVFilesGetTemporaryFolder>, nullptr },
    { kPropertyDocumentsFolder, GetFolder<QVFilesGetDocumentsFolder>, nullptr },
    { kPropertyDesktopFolder, GetFolder<QVFilesGetDesktopFolder>, nullptr },
    { kPropertyHomeFolder, GetFolder<QVFilesGetHomeFolder>, nullptr },
};

} // namespace

void QVLibraryPropertiesBind()
{
    // The install runs again whenever a test installs the layers anew.
    static bool s_bound = false;
    if (s_bound) return;
    s_bound = true;
    for (const Binding& binding : kBindings) {
        if (QVGlobalPropertyBind(binding.id, false, false, binding.getter, binding.setter))
            continue;
        fprintf(stderr, "QVLibraryProperties: ERROR no row waits for property %u\n", binding.id);
        abort();
    }
}
