// The printer-settings data and the pen styles of dash arrays: pure
// conversions, kept apart from the printer so that the data's fuzzer needs
// nothing else.

#include "QVWin32Printer.h"

#include "windows.h"
#include "winspool.h"

#include <cstring>

namespace {

// Adler-32: low starts at 1 and adds the bytes, high adds the values low takes, both modulo 65521.
// The single byte 1 gives low 2 and high 2, so 0x00020002.
uint32_t Adler32(const uint8_t* bytes, size_t size)
{
    uint32_t low = 1, high = 0;
    for (size_t index = 0; index < size; index++) {
        low = (low + bytes[index]) % 65521;
        high = (high + low) % 65521;
    }
    return (high << 16) | low;
}

void PutBigEndian(std::string& x_data, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        x_data += char((value >> shift) & 0xFF);
}

uint32_t BigEndian(const uint8_t* bytes)
{
    // The widening comes before the shift: a promoted int would have its sign bit hit by a first
    // byte of 0x80 or more.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void PutEntry(std::string& x_data, const char* tag, const void* bytes, size_t length)
{
    x_data.append(tag, 4);
    PutBigEndian(x_data, uint32_t(length));
    x_data.append(static_cast<const char*>(bytes), length);
    // The outer remainder turns a pad of 4 into none: 6 bytes get 2 zeros, 8 bytes get 0. The
    // stored length leaves the padding out, so the decoder rounds up itself.
    x_data.append((4 - length % 4) % 4, '\0');
}

} // namespace

std::string QVWin32PrinterEncodeSettings(const std::string& name, const void* record, size_t length)
{
    if (name.empty() || record == nullptr || length == 0) return {};
    std::string data = "QDCT";
    // Room for the total size and the checksum, which can be worked out only once the entries are
    // in place.
    data.append(8, '\0');
    PutEntry(data, "W32A", record, length);
    PutEntry(data, "NMEA", name.data(), name.size());
    std::string header;
    PutBigEndian(header, uint32_t(data.size()));
    PutBigEndian(
        header, Adler32(reinterpret_cast<const uint8_t*>(data.data()) + 12, data.size() - 12));
    data.replace(4, 8, header);
    return data;
}

bool QVWin32PrinterDecodeSettings(
    const void* data, size_t size, std::string& r_name, std::vector<uint8_t>& r_record)
{
    r_name.clear();
    r_record.clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The size test comes first, since the later tests read the 12 header bytes and subtract 12
    // from the size.
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "QDCT", 4) != 0
        || BigEndian(bytes + 4) != size || BigEndian(bytes + 8) != Adler32(bytes + 12, size - 12))
        return false;
    std::string name;
    std::vector<uint8_t> record;
    bool has_name = false, has_record = false;
    size_t at = 12;
    while (at < size) {
        if (size - at < 8) return false;
        const uint32_t length = BigEndian(bytes + at + 4);
        const size_t padded = (size_t(length) + 3) & ~size_t(3);
        if (padded > size - at - 8) return false;
        const uint8_t* entry = bytes + at + 8;
        // An entry with another tag is stepped over by its length; of two entries with the same
        // tag the later one wins.
        if (std::memcmp(bytes + at, "NMEA", 4) == 0) {
            name.assign(reinterpret_cast<const char*>(entry), length);
            has_name = true;
        } else if (std::memcmp(bytes + at, "W32A", 4) == 0) {
            record.assign(entry, entry + length);
            has_record = true;
        }
        at += 8 + padded;
    }
    // The record reaches the driver: it must be a record of the size this
    // system writes, exactly its own length with its driver bytes.
    if (!has_name || name.empty() || !has_record || record.size() < sizeof(DEVMODEW)) return false;
    const DEVMODEW* mode = reinterpret_cast<const DEVMODEW*>(record.data());
    if (mode->dmSize != sizeof(DEVMODEW)
        || record.size() != size_t(mode->dmSize) + mode->dmDriverExtra)
        return false;
    // The results are filled in after the last check, so a refusal leaves both empty.
    r_name = std::move(name);
    r_record = std::move(record);
    return true;
}

std::vector<uint32_t> QVWin32PrintDashPattern(
    uint16_t offset, const uint8_t* lengths, uint16_t count)
{
    uint32_t sum = 0;
    for (uint16_t index = 0; index < count; index++)
        sum += lengths[index];
    // Without this the remainder below would divide by zero, or the walk would have no length to
    // stop in.
    if (count == 0 || sum == 0) return {};
    // Whole cycles change nothing; the walk then ends within one cycle.
    uint32_t remaining = offset % (count % 2 == 0 ? sum : 2 * sum);
    uint16_t at = 0;
    bool on = true;
    while (remaining >= lengths[at]) {
        remaining -= lengths[at];
        at = uint16_t((at + 1) % count);
        on = !on;
    }
    std::vector<uint32_t> styles;
    // A pen's style array starts with a dash, so a start inside a gap needs a dash of length 0
    // first: lengths 4, 2 at offset 5 begin with 0, 1.
    if (!on) styles.push_back(0);
    styles.push_back(lengths[at] - remaining);
    for (uint16_t step = 1; step < count; step++)
        styles.push_back(lengths[(at + step) % count]);
    if (remaining != 0) styles.push_back(remaining);
    return styles;
}
