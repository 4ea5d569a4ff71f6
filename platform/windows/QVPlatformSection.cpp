// Finds a named section of the running executable through its image's
// section table.
#include "QVStandaloneStartup.h"

#include "QVWin32Sections.h"

#include "QVError.h"

#include <string.h>

const uint8_t* QVPlatformFindSection(const char* name, uint32_t& r_size)
{
    r_size = 0;
    const QV_IMAGE_SECTION* sections = nullptr;
    DWORD count = 0;
    if (!QVWin32GetModuleSections(nullptr, &sections, &count)) {
        // The start-up then says that memory ran out, not that the
        // installer is damaged.
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) QVErrorThrowOutOfMemory();
        return nullptr;
    }
    size_t length = strlen(name);
    if (length > sizeof(sections[0].Name)) return nullptr;
    for (DWORD index = 0; index < count; ++index) {
        if (memcmp(sections[index].Name, name, length) != 0) continue;
        if (sections[index].PointerToRawData == nullptr) return nullptr;
        r_size = sections[index].SizeOfRawData;
        return sections[index].PointerToRawData;
    }
    return nullptr;
}
