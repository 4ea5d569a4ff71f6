// Finding a property's entry in a table and its parents.

#include "QVPropertyTypes.h"

bool QVPropertyEntryMatches(
    const QVPropertyEntry& entry, uint32_t id, bool effective, bool array_form)
{
    if (entry.id != id || (entry.arrayForm == QVPropertyArrayForm::Yes) != array_form)
        return false;
    // Only an entry with an effective form tells the two apart.
    return entry.hasEffective == QVPropertyEffectiveForm::No || (entry.effective != 0) == effective;
}

const QVPropertyEntry* QVPropertyEntriesFind(const QVPropertyEntry* entries, uint32_t count,
    uint32_t id, bool effective, bool array_form)
{
    for (uint32_t index = 0; index < count; index++) {
        if (QVPropertyEntryMatches(entries[index], id, effective, array_form)) return &entries[index];
    }
    return nullptr;
}

const QVPropertyEntry* QVPropertyTableFind(const QVPropertyTable* table, uint32_t id,
    bool effective, bool array_form, QVPropertyChunkLevel level)
{
    for (; table != nullptr; table = table->parent) {
        for (uint32_t index = 0; index < table->count; index++) {
            const QVPropertyEntry& entry = table->entries[index];
            if (entry.chunkLevel == level && QVPropertyEntryMatches(entry, id, effective, array_form))
                return &entry;
        }
    }
    return nullptr;
}
