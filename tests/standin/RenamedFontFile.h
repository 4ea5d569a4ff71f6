// A font file whose family no installed font has: a copy of DejaVu Sans with
// "DejaVu" made "Qwerty" throughout its name table (ASCII and UTF-16 names
// alike, so every record keeps its length and offset), giving the family
// "Qwerty Sans".
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace renamed_font {

inline constexpr const char* kSourceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char16_t* kFamily = u"Qwerty Sans";

inline uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int index = 0; index < size; index++) value = value << 8 | bytes.at(at + index);
    return value;
}

// Writes the renamed copy to the path; false when the source cannot be read
// or has no name table.
inline bool Write(const std::string& path)
{
    std::ifstream in(kSourceFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12) return false;
    const uint32_t tables = BigEndian(bytes, 4, 2);
    size_t start = 0, length = 0;
    for (uint32_t table = 0; table < tables; table++) {
        const size_t record = 12 + size_t(table) * 16;
        if (std::memcmp(&bytes.at(record), "name", 4) == 0) {
            start = BigEndian(bytes, record + 8, 4);
            length = BigEndian(bytes, record + 12, 4);
        }
    }
    if (length == 0 || start + length > bytes.size()) return false;
    const std::string from = "DejaVu", to = "Qwerty";
    for (size_t at = start; at + from.size() * 2 <= start + length; at++) {
        bool ascii = std::memcmp(&bytes[at], from.data(), from.size()) == 0;
        bool wide = true;
        for (size_t unit = 0; unit < from.size() && wide; unit++)
            wide = bytes[at + unit * 2] == 0 && bytes[at + unit * 2 + 1] == uint8_t(from[unit]);
        for (size_t unit = 0; unit < to.size() && (ascii || wide); unit++)
            bytes[ascii ? at + unit : at + unit * 2 + 1] = uint8_t(to[unit]);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace renamed_font
