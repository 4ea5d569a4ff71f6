// The libraries of foreign bindings: the program's export tables, the program
// library that stands for them, the loader and security hooks, and the
// symbol lookup.

#include "QVForeignLibraries.h"

#include "QVBridges.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVForeignHandler.h"
#include "QVMemory.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <cstring>

namespace {

// The exports every program has: the type constructors of the foundation's
// types, by the names that foreign type bindings give them, and the handlers
// of the machine's built-in module.
#define QV_EXPORT(function)                                                                        \
    {                                                                                              \
#function, reinterpret_cast < void*>(&function)                                            \
    }
// Resolves the symbols and libraries that foreign bindings name. Names of the program's own
// exports are found by walking a linked list of export tables, headed by the static foundation
// table; other symbols go to the system library they were loaded from. A load by name yields the
// program library for an empty name, else what the loader hook or the path load returns, and the
// lookup tells the two sorts of library apart by pointer identity. Libraries kept for bound
// functions stay on a second list until the finalizer releases them. The lists, hooks and cached
// program library are unguarded globals.
const QVForeignProgramExport kFoundationExports[] = {
    QV_EXPORT(QVAnyTypeInfo),
    QV_EXPORT(QVNullTypeInfo),
    QV_EXPORT(QVBooleanTypeInfo),
    QV_EXPORT(QVNumberTypeInfo),
    QV_EXPORT(QVStringTypeInfo),
    QV_EXPORT(QVNameTypeInfo),
    QV_EXPORT(QVDataTypeInfo),
    QV_EXPORT(QVArrayTypeInfo),
    QV_EXPORT(QVSetTypeInfo),
    QV_EXPORT(QVListTypeInfo),
    QV_EXPORT(QVProperListTypeInfo),
    QV_EXPORT(QVForeignBoolTypeInfo),
    QV_EXPORT(QVForeignUInt8TypeInfo),
    QV_EXPORT(QVForeignSInt8TypeInfo),
    QV_EXPORT(QVForeignUInt16TypeInfo),
    QV_EXPORT(QVForeignSInt16TypeInfo),
    QV_EXPORT(QVForeignUInt32TypeInfo),
    QV_EXPORT(QVForeignSInt32TypeInfo),
    QV_EXPORT(QVForeignUInt64TypeInfo),
    QV_EXPORT(QVForeignSInt64TypeInfo),
    QV_EXPORT(QVForeignFloatTypeInfo),
    QV_EXPORT(QVForeignDoubleTypeInfo),
    QV_EXPORT(QVForeignPointerTypeInfo),
    QV_EXPORT(QVForeignUIntSizeTypeInfo),
    QV_EXPORT(QVForeignSIntSizeTypeInfo),
    QV_EXPORT(QVForeignUIntPtrTypeInfo),
    QV_EXPORT(QVForeignSIntPtrTypeInfo),
    QV_EXPORT(QVForeignNaturalUIntTypeInfo),
    QV_EXPORT(QVForeignNaturalSIntTypeInfo),
    QV_EXPORT(QVForeignNaturalFloatTypeInfo),
    QV_EXPORT(QVForeignCBoolTypeInfo),
    QV_EXPORT(QVForeignCCharTypeInfo),
    QV_EXPORT(QVForeignCUCharTypeInfo),
    QV_EXPORT(QVForeignCSCharTypeInfo),
    QV_EXPORT(QVForeignCUShortTypeInfo),
    QV_EXPORT(QVForeignCSShortTypeInfo),
    QV_EXPORT(QVForeignCUIntTypeInfo),
    QV_EXPORT(QVForeignCSIntTypeInfo),
    QV_EXPORT(QVForeignCULongTypeInfo),
    QV_EXPORT(QVForeignCSLongTypeInfo),
    QV_EXPORT(QVForeignCULongLongTypeInfo),
    QV_EXPORT(QVForeignCSLongLongTypeInfo),
    QV_EXPORT(QVForeignUIntTypeInfo),
    QV_EXPORT(QVForeignSIntTypeInfo),
    QV_EXPORT(QVObjcObjectTypeInfo),
    QV_EXPORT(QVObjcIdTypeInfo),
    QV_EXPORT(QVObjcRetainedIdTypeInfo),
    QV_EXPORT(QVObjcAutoreleasedIdTypeInfo),
    QV_EXPORT(QVScriptBuiltinRepeatCounted),
    QV_EXPORT(QVScriptBuiltinRepeatUpToCondition),
    QV_EXPORT(QVScriptBuiltinRepeatUpToIterate),
    QV_EXPORT(QVScriptBuiltinRepeatDownToCondition),
    QV_EXPORT(QVScriptBuiltinRepeatDownToIterate),
    QV_EXPORT(QVScriptBuiltinThrow),
    { nullptr, nullptr },
};
#undef QV_EXPORT

// The first record of the registry; tables registered later are linked in front of it, so they can
// shadow a foundation name.
QVForeignProgramExportTable s_foundationTable = { kFoundationExports, nullptr };
QVForeignProgramExportTable* s_exportTables = &s_foundationTable;

// A null hook means the load by path; a null access hook means permission.
QVForeignLoadLibraryCallback s_loadLibraryHook = nullptr;
QVForeignCanAccessExternalCallback s_canAccessExternalHook = nullptr;
QVForeignCanAccessDiskCallback s_canAccessDiskHook = nullptr;

// The program library: a value of a type of its own, so that no lookup
// through it can reach the system's process-wide search.
QVTypeInfoRef s_programLibraryType = nullptr;
// Made on first use and then compared by address: a library value equal to this pointer is looked
// up in the export tables instead of the system.
QVSLibraryRef s_programLibrary = nullptr;

// The libraries that bound functions come from, newest first.
struct KeptLibrary {
    // A reference owned by this record, released in QVForeignFinalizeLibraries.
    QVSLibraryRef library;
    KeptLibrary* next;
};
KeptLibrary* s_keptLibraries = nullptr;

// With no callbacks at all, the value serves purely as an identity; what it stands for is held in
// the export tables, not in the value.
const QVCustomValueCallbacks kProgramLibraryCallbacks = {
    kQVCustomValueFlagUnique,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The folder of the program's own file, with its trailing "/".
bool CopyProgramFolder(QVStringRef* r_folder)
{
    // The address of this very function identifies the loaded file that contains it, so the folder
    // does not depend on the current directory.
    QVSLibraryRef program = nullptr;
    if (!QVSLibraryCreateWithAddress(reinterpret_cast<void*>(&CopyProgramFolder), &program))
        return false;
    QVStringRef path = nullptr;
    bool copied = QVSLibraryCopyPath(program, &path);
    QVValueRelease(program);
    if (!copied) return false;
    uint32_t slash = 0;
    // The last slash ends the folder part. For "/opt/app/run" it is at index 8, and the range of 9
    // characters from 0 gives "/opt/app/". A path without a slash makes the function fail.
    bool found = QVStringLastIndexOfChar(
        path, '/', QVStringGetLength(path), kQVStringCompareExact, &slash);
    bool made = found && QVStringCopySubstring(path, QVRangeMake(0, slash + 1), r_folder);
    QVValueRelease(path);
    return made;
}

// The load without a hook: by path, a "./" name from the program's folder.
bool LoadByPath(QVStringRef name, QVSLibraryRef* r_library)
{
    // Any name not starting with "./" is passed on unchanged.
    if (!QVStringBeginsWithCString(name, "./", kQVStringCompareExact))
        return QVSLibraryCreateWithPath(name, r_library);
    QVStringRef folder = nullptr;
    if (!CopyProgramFolder(&folder)) {
        // The caller reads false without a pending error as a library that cannot be loaded, so
        // the reason the folder was not found is dropped.
        QVErrorReset();
        return false;
    }
    QVStringRef rest = nullptr;
    QVStringRef path = nullptr;
    // Skips the two characters of "./": "./libx.so" has length 9, so the range is 7 characters
    // from 2, and with the folder "/opt/app/" the path becomes "/opt/app/libx.so".
    bool made = QVStringCopySubstring(name, QVRangeMake(2, QVStringGetLength(name) - 2), &rest)
        && QVStringFormat(&path, "%@%@", folder, rest);
    // Both parts are released whether or not the path was made; rest is still null when the
    // substring failed.
    QVValueRelease(folder);
    QVValueRelease(rest);
    if (!made) return false;
    bool loaded = QVSLibraryCreateWithPath(path, r_library);
    QVValueRelease(path);
    return loaded;
}

} // namespace

void QVForeignRegisterProgramExports(QVForeignProgramExportTable* table)
{
    // Linking a listed table a second time would overwrite its next and turn the list into a loop,
    // so the whole list is checked first.
    for (QVForeignProgramExportTable* each = s_exportTables; each != nullptr; each = each->next)
        if (each == table) return;
    table->next = s_exportTables;
    s_exportTables = table;
}

void QVForeignUnregisterProgramExports(QVForeignProgramExportTable* table)
{
    // Walking the links rather than the records lets the head be removed in the same way as a
    // later table.
    for (QVForeignProgramExportTable** link = &s_exportTables; *link != nullptr;
         link = &(*link)->next) {
        if (*link == table) {
            *link = table->next;
            // Leaves the record detached, so it can be registered again.
            table->next = nullptr;
            return;
        }
    }
}

void* QVForeignLookupProgramSymbol(const char* name)
{
    for (QVForeignProgramExportTable* table = s_exportTables; table != nullptr;
         table = table->next) {
        // The first match wins, both between tables and within one; the null name ends a table.
        for (const QVForeignProgramExport* entry = table->entries; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, name) == 0) return entry->address;
    }
    return nullptr;
}

void QVForeignSetLoadLibraryCallback(QVForeignLoadLibraryCallback hook)
{
    s_loadLibraryHook = hook;
}

void QVForeignSetCanAccessExternalCallback(QVForeignCanAccessExternalCallback hook)
{
    s_canAccessExternalHook = hook;
}

bool QVForeignCanAccessExternal()
{
    return s_canAccessExternalHook == nullptr || s_canAccessExternalHook();
}

void QVForeignSetCanAccessDiskCallback(QVForeignCanAccessDiskCallback hook)
{
    s_canAccessDiskHook = hook;
}

bool QVForeignCanAccessDisk()
{
    return s_canAccessDiskHook == nullptr || s_canAccessDiskHook();
}

QVSLibraryRef QVForeignGetProgramLibrary()
{
    if (s_programLibrary != nullptr) return s_programLibrary;
    // The type is kept even when creating the value fails below, so a later call only has to retry
    // the value.
    if (s_programLibraryType == nullptr
        && !QVCustomTypeInfoCreate(
            kQVNullTypeInfo, &kProgramLibraryCallbacks, &s_programLibraryType))
        return nullptr;
    QVValueRef library = nullptr;
    if (!QVValueCreateCustom(s_programLibraryType, 0, &library)) return nullptr;
    s_programLibrary = library;
    return s_programLibrary;
}

bool QVForeignLoadLibrary(struct QVScriptModule* module, QVStringRef name, QVSLibraryRef* r_library)
{
    // The empty name is settled before the hook is consulted, so a hook cannot replace the program
    // library.
    if (QVStringGetLength(name) == 0) {
        QVSLibraryRef program = QVForeignGetProgramLibrary();
        if (program == nullptr) return false;
        *r_library = QVValueRetain(program);
        return true;
    }
    // An installed hook decides alone: when it fails, the load by path is not tried.
    if (s_loadLibraryHook != nullptr) return s_loadLibraryHook(module, name, r_library);
    return LoadByPath(name, r_library);
}

void* QVForeignLookupSymbol(QVSLibraryRef library, QVStringRef name)
{
    if (library == nullptr) return nullptr;
    if (library != s_programLibrary) return QVSLibraryLookupSymbol(library, name);
    char* utf8 = nullptr;
    // A name that cannot be converted counts as a symbol not found, with no error left pending.
    if (!QVStringConvertToUTF8String(name, &utf8)) {
        QVErrorReset();
        return nullptr;
    }
    void* address = QVForeignLookupProgramSymbol(utf8);
    QVMemoryDeallocate(utf8);
    return address;
}

void QVForeignKeepLibrary(QVSLibraryRef library)
{
    // The program library is already held by its global until finalization.
    if (library == s_programLibrary) return;
    // One reference per library is enough, however many handlers are bound from it.
    for (KeptLibrary* kept = s_keptLibraries; kept != nullptr; kept = kept->next)
        if (QVValueIsEqualTo(kept->library, library)) return;
    KeptLibrary* kept = nullptr;
    // Without the memory to note it, the library is kept all the same: its
    // reference is simply never released.
    if (!QVMemoryNew(sizeof(KeptLibrary), reinterpret_cast<void**>(&kept))) {
        // The function reports nothing to its caller, so the memory error must not stay pending.
        QVErrorReset();
        QVValueRetain(library);
        return;
    }
    *kept = KeptLibrary { QVValueRetain(library), s_keptLibraries };
    s_keptLibraries = kept;
}

void QVForeignFinalizeLibraries()
{
    QVForeignHandlerReleaseCachedValues();
    while (KeptLibrary* kept = s_keptLibraries) {
        // The head moves on before the record is freed, since next is read from the record.
        s_keptLibraries = kept->next;
        QVValueRelease(kept->library);
        QVMemoryDelete(kept);
    }
    QVValueRelease(s_programLibrary);
    // Clearing the cached pointers lets QVForeignGetProgramLibrary build a fresh library if it is
    // called again.
    s_programLibrary = nullptr;
    QVValueRelease(s_programLibraryType);
    s_programLibraryType = nullptr;
    s_loadLibraryHook = nullptr;
    s_canAccessExternalHook = nullptr;
}
