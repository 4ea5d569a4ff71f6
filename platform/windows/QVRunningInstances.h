// Running instances: when the default stack asks for a single running copy,
// an engine looks for other engines of the same executable that opened a
// stack of the same name, hands its command line to the first that accepts
// it, and otherwise registers itself so that later starts find it.
// Instances find each other through small ".pid" files in one folder of the
// user's local application data, each held open (without delete sharing) by
// its live owner for the owner's whole life: a file that can be deleted is
// a crashed owner's and is dropped.
#pragma once

#include "QVBase.h"

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

// The 48 bytes written to an instance's file.
constexpr uint32_t kQVInstanceRecordSize = 48;

struct QVInstanceRecord {
    uint8_t bytes[kQVInstanceRecordSize]; // identity, key digest, time, id, window, 0
    HANDLE process; // another instance's process, held while the record is; else null
};

// The relaunch hand-over message's data tag, and how long a send to another
// instance may wait for its answer.
constexpr ULONG_PTR kQVRelaunchDataTag = 1027;
constexpr UINT kQVRelaunchSendTimeoutMs = 5000;

// True when another running instance accepted this one's command line (the
// caller then ends the process); false in every other case, this instance
// registered when it could be.
bool QVRunningInstanceCheck(QVStringRef key);
// This process's record for the key. False only when the executable's path
// cannot be had.
bool QVRunningInstanceMakeRecord(QVInstanceRecord& r_record, QVStringRef key);
// The records of the other live instances of the same executable and key in
// the folder (native path); stale files are deleted on the way.
bool QVRunningInstanceFindOthers(
    const std::u16string& folder, const QVInstanceRecord& record, std::vector<QVInstanceRecord>& r_others);
// Registers this instance: its file, held open until the process ends.
bool QVRunningInstanceWriteFile(const std::u16string& folder, const QVInstanceRecord& record);
// Closes and deletes this instance's file (run at exit; nothing when none).
void QVRunningInstanceRemoveFile();
// Creates the missing folders of a native path, one level at a time; false
// at the first that cannot be made.
bool QVCreateFolderPath(const std::u16string& path);
// The native path of a shell folder id; empty when there is none.
std::u16string QVWin32GetSpecialFolderPath(int folder);
// The folder instances register in: the local application data folder (or
// the roaming one) followed by the instances' own folder; empty when there
// is none.
std::u16string QVRunningInstanceFolder();
// The file name of a record (without folder).
std::u16string QVRunningInstanceFileName(const QVInstanceRecord& record);
