/* The native libraries that foreign bindings name, and the program's own
 * exports.
 *
 * The program library stands for the program itself. Its symbols are the
 * entries of the export tables that the program registers (the foreign type
 * constructors of the foundation, and whatever the layers above add): a name
 * that no table holds is not found, whatever else the process has loaded.
 * Any other library is loaded through the loader hook that the engine
 * installs, or, without one, by path; a name that begins with "./" is taken
 * from the program's own folder by absolute path, never from the current
 * folder.
 *
 * Before a C binding loads anything, the security hook is asked whether
 * native code may be reached at all (the "external" category).
 *
 * Ownership: Load functions hand the caller a new reference to the library
 * value; Get functions lend. A false result leaves one pending error unless
 * stated otherwise. */
#pragma once

#include "QVBase.h"
#include "QVSystem.h"

QV_EXTERN_C_BEGIN

/* The module a library is loaded for; the hook may look at it. */
struct QVScriptModule;

/* One exported symbol of the program. */
typedef struct QVForeignProgramExport {
    const char* name;
    void* address;
} QVForeignProgramExport;

/* A table of exports: the entries, ended by one whose name is null. The
 * record and the entries must live as long as the program; next is the
 * registry's. */
typedef struct QVForeignProgramExportTable {
    const QVForeignProgramExport* entries;
    struct QVForeignProgramExportTable* next;
} QVForeignProgramExportTable;

/* Adds a table to the program's exports; a table registered twice is kept
 * once. Later tables are searched first. */
QV_API void QVForeignRegisterProgramExports(QVForeignProgramExportTable* table);
/* Removes a table (tests use it); a table not registered is ignored. */
QV_API void QVForeignUnregisterProgramExports(QVForeignProgramExportTable* table);
/* The address of the exported name (names compare exactly), or null. */
QV_API void* QVForeignLookupProgramSymbol(const char* name);

/* The library loader hook: (module, library name, out library) -> boolean.
 * False means the library could not be loaded. */
typedef bool (*QVForeignLoadLibraryCallback)(
    struct QVScriptModule* module, QVStringRef name, QVSLibraryRef* r_library);
/* Installs the hook, or clears it with null. */
QV_API void QVForeignSetLoadLibraryCallback(QVForeignLoadLibraryCallback hook);

/* The security hook: whether the "external" category (native code that
 * scripts reach) is allowed. Without one, everything is allowed. */
typedef bool (*QVForeignCanAccessExternalCallback)(void);
QV_API void QVForeignSetCanAccessExternalCallback(QVForeignCanAccessExternalCallback hook);
QV_API bool QVForeignCanAccessExternal(void);
/* The same for the "disk" category, which the library's file operations
 * test first. */
typedef bool (*QVForeignCanAccessDiskCallback)(void);
QV_API void QVForeignSetCanAccessDiskCallback(QVForeignCanAccessDiskCallback hook);
QV_API bool QVForeignCanAccessDisk(void);

/* The program library, made on first use; null when memory runs out (the
 * error pending). Lent. */
QV_API QVSLibraryRef QVForeignGetProgramLibrary(void);
/* An empty name gives the program library (a new reference); otherwise the
 * hook when installed, else the load by path. False with no error pending
 * when the library cannot be loaded; with an error pending when memory ran
 * out. */
QV_API bool QVForeignLoadLibrary(
    struct QVScriptModule* module, QVStringRef name, QVSLibraryRef* r_library);
/* The symbol's address in the library (the export tables for the program
 * library), or null. */
QV_API void* QVForeignLookupSymbol(QVSLibraryRef library, QVStringRef name);

/* Keeps a reference to the library until the machine shuts down, so that the
 * functions bound from it stay valid. */
QV_API void QVForeignKeepLibrary(QVSLibraryRef library);

/* Releases the kept libraries and the program library and clears both
 * hooks. */
QV_API void QVForeignFinalizeLibraries(void);

QV_EXTERN_C_END
