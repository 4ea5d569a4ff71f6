// The native code page (Windows-1252, with the five bytes it leaves undefined
// standing for the C1 controls of the same value) and its case tables, which
// every native fast path of comparison and editing uses.

#include "QVStringInternal.h"

#include <array>

namespace {

// The code units of the bytes 0x80-0x9F.
constexpr QVChar kHighControlsToUnicode[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// The same mapping the other way round, sorted by code unit: each entry holds
// the native byte in its top 8 bits and the code unit in its low 24 bits.
constexpr std::array<uint32_t, 32> MakeUnicodeToHighControls()
{
    std::array<uint32_t, 32> table {};
    for (uint32_t i = 0; i < 32; ++i)
        table[i] = ((0x80 + i) << 24) | kHighControlsToUnicode[i];
    // Insertion sort by code unit: the table is tiny and built at compile time.
    for (size_t i = 1; i < table.size(); ++i) {
        for (size_t j = i; j > 0 && (table[j - 1] & 0xFFFFFF) > (table[j] & 0xFFFFFF); --j) {
            uint32_t entry = table[j];
            table[j] = table[j - 1];
            table[j - 1] = entry;
        }
    }
    return table;
}
constexpr std::array<uint32_t, 32> kUnicodeToHighControls = MakeUnicodeToHighControls();

// Case partners within the code page: ASCII, Latin-1's letters (not the
// multiplication and division signs) and the pairs of the 0x80-0x9F block.
// Characters whose partner lies outside the code page (µ, ß, ƒ) have none.
constexpr std::array<uint8_t, 256> MakeLowercaseTable()
{
    std::array<uint8_t, 256> table {};
    for (uint32_t byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<uint8_t>(byte);
    for (uint32_t byte = 'A'; byte <= 'Z'; ++byte)
        table[byte] = static_cast<uint8_t>(byte + 0x20);
    for (uint32_t byte = 0xC0; byte <= 0xDE; ++byte) {
        if (byte != 0xD7) table[byte] = static_cast<uint8_t>(byte + 0x20);
    }
    table[0x8A] = 0x9A;
    table[0x8C] = 0x9C;
    table[0x8E] = 0x9E;
    table[0x9F] = 0xFF;
    return table;
}

constexpr std::array<uint8_t, 256> MakeUppercaseTable()
{
    std::array<uint8_t, 256> lowercase = MakeLowercaseTable();
    std::array<uint8_t, 256> table {};
    for (uint32_t byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<uint8_t>(byte);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        if (lowercase[byte] != byte) table[lowercase[byte]] = static_cast<uint8_t>(byte);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kLowercase = MakeLowercaseTable();
constexpr std::array<uint8_t, 256> kUppercase = MakeUppercaseTable();

} // namespace

const uint8_t* const kQVNativeLowercaseTable = kLowercase.data();
const uint8_t* const kQVNativeUppercaseTable = kUppercase.data();

bool QVNativeCharIsCased(uint8_t byte)
{
    return kLowercase[byte] != byte || kUppercase[byte] != byte;
}

QVNativeChar QVNativeCharLowercase(QVNativeChar byte)
{
    return static_cast<QVNativeChar>(kLowercase[static_cast<uint8_t>(byte)]);
}

QVNativeChar QVNativeCharUppercase(QVNativeChar byte)
{
    return static_cast<QVNativeChar>(kUppercase[static_cast<uint8_t>(byte)]);
}

QVChar QVUnicodeCharMapFromNative(QVNativeChar byte)
{
    uint8_t value = static_cast<uint8_t>(byte);
    if (value >= 0x80 && value <= 0x9F) return kHighControlsToUnicode[value - 0x80];
    return value;
}

void QVUnicodeCharsMapFromNative(const QVNativeChar* bytes, uint32_t count, QVChar* r_units)
{
    for (uint32_t i = 0; i < count; ++i)
        r_units[i] = QVUnicodeCharMapFromNative(bytes[i]);
}

bool QVUnicodeCharMapToNative(QVChar unit, QVNativeChar* r_byte)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        *r_byte = static_cast<QVNativeChar>(unit);
        return true;
    }
    uint32_t low = 0;
    uint32_t high = kUnicodeToHighControls.size();
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        uint32_t entry_unit = kUnicodeToHighControls[middle] & 0xFFFFFF;
        if (entry_unit == unit) {
            *r_byte = static_cast<QVNativeChar>(kUnicodeToHighControls[middle] >> 24);
            return true;
        }
        if (entry_unit < unit)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

QVNativeChar QVUnicodeCharMapToNativeLossy(QVChar unit)
{
    QVNativeChar byte;
    return QVUnicodeCharMapToNative(unit, &byte) ? byte : '?';
}
