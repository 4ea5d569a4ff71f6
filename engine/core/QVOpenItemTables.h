// The tables of files and processes that scripts open, newest entry last.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

#include <stdint.h>

struct QVOpenFileEntry {
    QVNameRef name; // retained: the path or command as the script gave it
    uint32_t mode;
    uint32_t encoding; // file-encoding id of a text file, else 1
    QVByteStream* input_stream;
    QVByteStream* output_stream; // an update entry holds one stream in both
    uint32_t process_id; // nonzero while the process runs
    void* process_handle;
    void* reader_thread;
    int32_t exit_status;
};

struct QVOpenItemTable {
    QVOpenFileEntry* entries;
    uint16_t count;
    uint16_t capacity;
};

extern QVOpenItemTable QVOpenFiles;
extern QVOpenItemTable QVOpenProcesses;

// Appends an entry (taking over its name reference); false when memory runs out.
bool QVOpenItemTableAppend(QVOpenItemTable& table, const QVOpenFileEntry& entry);
// Closes the entry's streams, releases its name and moves later entries down.
void QVOpenItemTableRemoveAt(QVOpenItemTable& table, uint32_t index);

// Searches from the newest entry back; names are uniqued, so this is identity.
bool QVOpenEntryFindByName(
    const QVOpenFileEntry* entries, uint32_t count, QVNameRef name, uint32_t& r_index);
bool QVOpenFileFind(QVNameRef name, uint32_t& r_index);
bool QVOpenFileRemove(QVNameRef name);
void QVOpenProcessReap();
bool QVOpenProcessFind(QVNameRef name, uint32_t& r_index);
