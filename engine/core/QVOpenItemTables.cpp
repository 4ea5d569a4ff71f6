// Lookups, removal and reaping over the open-file and open-process tables.

#include "QVOpenItemTables.h"

#include "QVMemory.h"
#include "QVSystemServices.h"
#include "QVValue.h"

#include <string.h>

// Keeps open files and open processes in two growable arrays that share one entry type and the
// same append, search and remove code. An index is the only handle to an entry and shifts when an
// earlier one is removed, so a found index holds just until the next removal. Process lookups reap
// finished entries before they search; file lookups search directly.
QVOpenItemTable QVOpenFiles = {};
QVOpenItemTable QVOpenProcesses = {};

bool QVOpenItemTableAppend(QVOpenItemTable& table, const QVOpenFileEntry& entry)
{
    if (table.count == table.capacity) {
        if (table.capacity == UINT16_MAX) return false;
        // Capacity doubles from 8 and is capped at what the 16-bit field holds: 32768 doubles to
        // 65536, becomes 65535, and once that is full, appending fails.
        uint32_t capacity = table.capacity == 0 ? 8 : table.capacity * 2u;
        if (capacity > UINT16_MAX) capacity = UINT16_MAX;
        void* grown = nullptr;
        if (!QVMemoryReallocate(table.entries, sizeof(QVOpenFileEntry) * capacity, &grown))
            return false;
        table.entries = static_cast<QVOpenFileEntry*>(grown);
        table.capacity = static_cast<uint16_t>(capacity);
    }
    table.entries[table.count++] = entry;
    return true;
}

void QVOpenItemTableRemoveAt(QVOpenItemTable& table, uint32_t index)
{
    QVOpenFileEntry& entry = table.entries[index];
    // An update entry holds one stream twice; close it once.
    if (entry.input_stream != nullptr) QVByteStreamClose(&entry.input_stream);
    if (entry.output_stream != nullptr && entry.output_stream != entry.input_stream)
        QVByteStreamClose(&entry.output_stream);
    if (entry.name != nullptr) QVValueRelease(entry.name);
    // With five entries, removing index 1 moves three down; removing the last moves none.
    memmove(&table.entries[index], &table.entries[index + 1],
        sizeof(QVOpenFileEntry) * (table.count - index - 1));
    table.count -= 1;
}

bool QVOpenEntryFindByName(
    const QVOpenFileEntry* entries, uint32_t count, QVNameRef name, uint32_t& r_index)
{
    for (uint32_t index = count; index-- > 0;) {
        if (entries[index].name == name) {
            r_index = index;
            return true;
        }
    }
    return false;
}

bool QVOpenFileFind(QVNameRef name, uint32_t& r_index)
{
    return QVOpenEntryFindByName(QVOpenFiles.entries, QVOpenFiles.count, name, r_index);
}

bool QVOpenFileRemove(QVNameRef name)
{
    uint32_t index = 0;
    if (!QVOpenFileFind(name, index)) return false;
    QVOpenItemTableRemoveAt(QVOpenFiles, index);
    return true;
}

void QVOpenProcessReap()
{
    if (QVSystemInterface* services = QVServicesGet()) services->CheckProcesses();
    for (uint32_t index = 0; index < QVOpenProcesses.count;) {
        const QVOpenFileEntry& entry = QVOpenProcesses.entries[index];
        // An ended process keeps its entry until its input stream has been read to the end, so the
        // rest can still be fetched.
        bool drained = entry.input_stream == nullptr
            || QVByteStreamTell(entry.input_stream) == QVByteStreamGetSize(entry.input_stream);
        // After a removal the next entry sits at this index, so only a kept entry advances it.
        if (entry.process_id == 0 && drained)
            QVOpenItemTableRemoveAt(QVOpenProcesses, index);
        else
            index++;
    }
}

bool QVOpenProcessFind(QVNameRef name, uint32_t& r_index)
{
    QVOpenProcessReap();
    return QVOpenEntryFindByName(QVOpenProcesses.entries, QVOpenProcesses.count, name, r_index);
}
