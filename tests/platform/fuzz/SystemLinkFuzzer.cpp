// libFuzzer target of font-link values: arbitrary bytes read as one
// SystemLink registry value (a type byte, a name of up to 64 UTF-16 units
// ended by a 0 unit, then the value's data). A value taken into the table
// has a name and fallback faces without commas; any other is skipped.

#include "QVFontLink.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint32_t type = data[0] & 0x0F;
    size_t at = 1;
    std::vector<uint16_t> name;
    while (at + 1 < size && name.size() < 64) {
        uint16_t unit = 0;
        memcpy(&unit, data + at, 2);
        at += 2;
        if (unit == 0) break;
        name.push_back(unit);
    }
    name.push_back(0);
    // The rest, at an odd size too, is the value's data.
    std::vector<uint8_t> value(data + at, data + size);
    QVFontLinkAddSystemLink(
        name.data(), type, value.empty() ? nullptr : value.data(), uint32_t(value.size()));
    const auto& table = QVFontLinkGetTable();
    if (table.size() > 1) abort();
    if (!table.empty()) {
        if (type != 7 || name[0] == 0 || table[0].face.empty()) abort();
        for (const auto& face : table[0].fallbacks)
            if (face.find(',') != face.npos) abort();
    }
    QVFontLinkFinalize();
    return 0;
}
