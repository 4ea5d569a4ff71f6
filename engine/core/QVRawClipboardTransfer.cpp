// The raw clipboard's transfer forms: drop-file blocks, HTML fragments and
// device-independent bitmaps. The decoders read outside data: offsets and
// lengths are checked against the bytes before anything is read.

#include "QVRawClipboard.h"

#include "QVAutoValue.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// The drop-files block: the offset of the paths, the drop point, the
// non-client flag and the wide flag, all 32-bit little-endian.
constexpr uint32_t kDropFilesHeaderSize = 20;
constexpr uint32_t kDropFilesWideOffset = 16;
constexpr QVChar kLineFeed = 0x0A;

constexpr uint32_t kBitmapFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kAlphaBitfields = 6;
constexpr uint32_t kMaximumPaletteBits = 8;

// A fragment's header counts bytes in ten digits; no larger offset is read.
constexpr uint32_t kOffsetDigits = 10;
// The 33-byte markers around the fragment; with the 105-byte header the
// offsets are fixed but for the fragment's length.
const char kHtmlPrefix[] = "<html><body><!--StartFragment -->";
const char kHtmlSuffix[] = "<!--EndFragment --></body></html>";
static_assert(sizeof kHtmlPrefix - 1 == 33 && sizeof kHtmlSuffix - 1 == 33, "the markers' lengths");
const char kHtmlHeaderFormat[] = "Version:0.9\r\nStartHTML:%010u\r\nEndHTML:%010u\r\n"
                                 "StartFragment:%010u\r\nEndFragment:%010u\r\n";

uint32_t Read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16)
        | (uint32_t(bytes[3]) << 24);
}

uint16_t Read16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

void Put32(std::vector<uint8_t>& x_bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) x_bytes.push_back(uint8_t(value >> shift));
}

bool MakeData(const std::vector<uint8_t>& bytes, QVDataRef& r_data)
{
    return QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &r_data);
}

// One "key:value" line of a fragment's header from the offset, which moves
// past it; false at the header's end: a line feed, carriage return or "<"
// before the colon, or the data's end before the line's (that line is not
// taken).
bool ReadHeaderLine(const uint8_t* bytes, uint32_t length, uint32_t& x_offset, std::string& r_key,
    std::string& r_value)
{
    uint32_t at = x_offset;
    const uint32_t key_start = at;
    while (at < length && bytes[at] != ':') {
        if (bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == '<') return false;
        at++;
    }
    if (at >= length) return false;
    r_key.assign(reinterpret_cast<const char*>(bytes + key_start), at - key_start);
    const uint32_t value_start = ++at;
    while (at < length && bytes[at] != '\r' && bytes[at] != '\n') at++;
    if (at >= length) return false;
    r_value.assign(reinterpret_cast<const char*>(bytes + value_start), at - value_start);
    if (bytes[at] == '\r' && at + 1 < length && bytes[at + 1] == '\n') at++;
    x_offset = at + 1;
    return true;
}

bool SameCaseless(const std::string& text, const char* name)
{
    return strcasecmp(text.c_str(), name) == 0;
}

// A header value as a whole number (the nearest integer, 0 for negative
// ones); false when it is no number.
bool ParseOffset(const std::string& value, uint32_t& r_offset)
{
    if (value.empty()) return false;
    char* end = nullptr;
    const double number = strtod(value.c_str(), &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) end++;
    if (end == nullptr || *end != '\0' || number != number) return false;
    r_offset = number <= 0 ? 0 : number >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(number + 0.5);
    return true;
}

} // namespace

bool QVRawClipboard::EncodeFileList(QVStringRef list, QVDataRef& r_data)
{
    r_data = nullptr;
    QVChar* units = nullptr;
    uint32_t count = 0;
    if (list == nullptr || !QVStringConvertToUnicode(list, &units, &count)) return false;
    std::vector<uint8_t> bytes;
    Put32(bytes, kDropFilesHeaderSize);
    for (uint32_t word = 1; word < kDropFilesHeaderSize / 4; word++)
        Put32(bytes, word == kDropFilesWideOffset / 4 ? 1 : 0);
    // Each path ends with a zero unit and the list with one more; an empty
    // line is no path.
    bool in_path = false;
    for (uint32_t index = 0; index <= count; index++) {
        bool end = index == count || units[index] == kLineFeed;
        if (end) {
            if (in_path) bytes.insert(bytes.end(), { 0, 0 });
            in_path = false;
            continue;
        }
        bytes.push_back(uint8_t(units[index]));
        bytes.push_back(uint8_t(units[index] >> 8));
        in_path = true;
    }
    bytes.insert(bytes.end(), { 0, 0 });
    QVMemoryDeallocate(units);
    return MakeData(bytes, r_data);
}

bool QVRawClipboard::DecodeFileList(QVDataRef data, QVStringRef& r_list)
{
    r_list = nullptr;
    uint32_t length = data != nullptr ? QVDataGetLength(data) : 0;
    if (length < kDropFilesHeaderSize) return false;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    uint32_t start = Read32(bytes);
    bool wide = Read32(bytes + kDropFilesWideOffset) != 0;
    if (start < kDropFilesHeaderSize || start > length) return false;
    uint32_t unit_size = wide ? 2 : 1;
    uint32_t count = (length - start) / unit_size;
    const uint8_t* paths = bytes + start;
    std::vector<QVChar> units;
    bool in_path = false;
    for (uint32_t index = 0;; index++) {
        // The list must end with an empty path inside the block.
        if (index >= count) return false;
        QVChar unit = wide ? QVChar(Read16(paths + 2 * index)) : QVUnicodeCharMapFromNative(paths[index]);
        if (unit == 0) {
            if (!in_path) break;
            in_path = false;
            continue;
        }
        if (!in_path && !units.empty()) units.push_back(kLineFeed);
        units.push_back(unit);
        in_path = true;
    }
    return QVStringCreateWithChars(units.data(), uint32_t(units.size()), &r_list);
}

bool QVRawClipboard::EncodeHtmlFragment(QVDataRef html, QVDataRef& r_data)
{
    r_data = nullptr;
    if (html == nullptr) return false;
    uint32_t length = QVDataGetLength(html);
    char header[sizeof(kHtmlHeaderFormat) + 4 * kOffsetDigits];
    uint32_t header_size = uint32_t(snprintf(header, sizeof header, kHtmlHeaderFormat, 0u, 0u, 0u, 0u));
    uint64_t start_fragment = uint64_t(header_size) + strlen(kHtmlPrefix);
    uint64_t end_fragment = start_fragment + length;
    uint64_t end_html = end_fragment + strlen(kHtmlSuffix);
    if (end_html > UINT32_MAX) return false;
    snprintf(header, sizeof header, kHtmlHeaderFormat, header_size, uint32_t(end_html),
        uint32_t(start_fragment), uint32_t(end_fragment));
    std::vector<uint8_t> bytes(header, header + header_size);
    bytes.insert(bytes.end(), kHtmlPrefix, kHtmlPrefix + strlen(kHtmlPrefix));
    const uint8_t* fragment = QVDataGetBytePtr(html);
    if (length != 0) bytes.insert(bytes.end(), fragment, fragment + length);
    bytes.insert(bytes.end(), kHtmlSuffix, kHtmlSuffix + strlen(kHtmlSuffix));
    return MakeData(bytes, r_data);
}

bool QVRawClipboard::DecodeHtmlFragment(QVDataRef data, QVDataRef& r_html)
{
    r_html = nullptr;
    const uint32_t length = data != nullptr ? QVDataGetLength(data) : 0;
    const uint8_t* bytes = length != 0 ? QVDataGetBytePtr(data) : nullptr;
    uint32_t offset = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    bool has_start = false;
    bool has_end = false;
    std::string key;
    std::string value;
    while (bytes != nullptr && ReadHeaderLine(bytes, length, offset, key, value)) {
        uint32_t number = 0;
        if (SameCaseless(key, "starthtml") && ParseOffset(value, number)) {
            start = number;
            has_start = true;
        } else if (SameCaseless(key, "endhtml") && ParseOffset(value, number)) {
            end = number;
            has_end = true;
        }
    }
    // The whole document between the two offsets, clamped to the data; the
    // fragment's own offsets are not applied.
    if (!has_start || !has_end) return QVDataCreateWithBytes(nullptr, 0, &r_html);
    if (end > length) end = length;
    if (start > end) start = end;
    return QVDataCreateWithBytes(bytes + start, end - start, &r_html);
}

bool QVRawClipboard::EncodeBitmap(QVDataRef bmp, QVDataRef& r_dib)
{
    r_dib = nullptr;
    uint32_t length = bmp != nullptr ? QVDataGetLength(bmp) : 0;
    if (length < kBitmapFileHeaderSize + kCoreHeaderSize) return false;
    const uint8_t* bytes = QVDataGetBytePtr(bmp);
    if (bytes[0] != 'B' || bytes[1] != 'M') return false;
    uint32_t header = Read32(bytes + kBitmapFileHeaderSize);
    if (header < kCoreHeaderSize || header > length - kBitmapFileHeaderSize) return false;
    return QVDataCreateWithBytes(bytes + kBitmapFileHeaderSize, length - kBitmapFileHeaderSize, &r_dib);
}

bool QVRawClipboard::DecodeBitmap(QVDataRef dib, QVDataRef& r_bmp)
{
    r_bmp = nullptr;
    uint32_t length = dib != nullptr ? QVDataGetLength(dib) : 0;
    if (length < kCoreHeaderSize) return false;
    const uint8_t* bytes = QVDataGetBytePtr(dib);
    uint32_t header = Read32(bytes);
    if (header < kCoreHeaderSize || header > length) return false;
    // The pixels follow the header, the colour masks of a bit-field bitmap
    // with the plain info header, and the palette.
    uint32_t bit_count = 0;
    uint32_t compression = 0;
    uint64_t colors = 0;
    uint32_t entry_size = 4;
    if (header == kCoreHeaderSize) {
        bit_count = Read16(bytes + 10);
        entry_size = 3;
    } else {
        if (header < 16) return false;
        bit_count = Read16(bytes + 14);
        if (header >= 20) compression = Read32(bytes + 16);
        if (header >= 36) colors = Read32(bytes + 32);
    }
    if (colors == 0 && bit_count <= kMaximumPaletteBits) colors = uint64_t(1) << bit_count;
    uint64_t masks = 0;
    if (header == kInfoHeaderSize && compression == kBitfields) masks = 12;
    if (header == kInfoHeaderSize && compression == kAlphaBitfields) masks = 16;
    uint64_t offset = uint64_t(kBitmapFileHeaderSize) + header + masks + colors * entry_size;
    uint64_t file_size = uint64_t(kBitmapFileHeaderSize) + length;
    if (offset > file_size || file_size > UINT32_MAX) return false;
    std::vector<uint8_t> file { 'B', 'M' };
    Put32(file, uint32_t(file_size));
    Put32(file, 0);
    Put32(file, uint32_t(offset));
    file.insert(file.end(), bytes, bytes + length);
    return MakeData(file, r_bmp);
}
