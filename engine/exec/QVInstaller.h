// The installer's operations behind the "_internal" commands: the one open
// payload of the process (from the executable's ".payload" section or from a
// file), listing, describing, extracting and patching its items, and the
// system queries. Results go to "the result" and "it".
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;

// The ".payload" section's first word counts itself and the archive after it.
constexpr uint32_t kQVPayloadSectionMinimum = 17;

// With a path (the empty string or null for none) the archive is that whole
// file; without, the executable's ".payload" section. Nothing when a payload
// is open already.
void QVInstallerPayloadOpen(QVExecContext& context, QVStringRef path);
void QVInstallerPayloadClose();
bool QVInstallerPayloadIsOpen();
void QVInstallerPayloadList(QVExecContext& context);
void QVInstallerPayloadDescribe(QVExecContext& context, QVStringRef item);
// With an empty path the item's bytes go into "it". A file is written beside
// the target under a fresh name and renamed over it only once all of the item
// came out whole, so a failure leaves the target as it was.
void QVInstallerPayloadExtract(QVExecContext& context, QVStringRef item, QVStringRef path);
void QVInstallerPayloadPatch(QVExecContext& context, QVStringRef item, QVStringRef base, QVStringRef path);

// True for an item name that stays inside the folder it is extracted to:
// relative, without a drive letter, a ".." segment or a control character.
bool QVInstallerItemNameIsSafe(QVStringRef item);

// "HKCU\", "HKCR\" or "HKLM\" (caseless) and a key the user may delete.
bool QVInstallerCanDeleteRegistryKey(QVStringRef key);
// An existing file that can be deleted now.
bool QVInstallerCanDeleteFile(QVStringRef path);
void QVInstallerListTasksWithModule(QVExecContext& context, QVStringRef path);
void QVInstallerShowBalloon(QVStringRef title, QVStringRef text);

// What the installer asks of the platform; filled by QVPlatformInstall.
// Until then no process is found.
struct QVInstallerServices {
    // The lines, joined by line feeds, of the running processes that have
    // loaded the module of that native path (caseless): each its main
    // module's path and file description, "%@,%@"; false when memory ran out.
    bool (*list_tasks_with_module)(QVStringRef native_path, QVStringRef& r_lines);
    // Whether the existing file of that native path opens with delete access
    // and no sharing.
    bool (*can_delete_file)(QVStringRef native_path);
};
void QVInstallerServicesInstall(const QVInstallerServices& services);

// Where the executable's sections are found; installed by the runtime.
typedef const uint8_t* (*QVInstallerSectionFinder)(const char* name, uint32_t& r_size);
void QVInstallerSetSectionFinder(QVInstallerSectionFinder finder);
