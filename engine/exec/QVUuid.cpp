// UUIDs: the record, its generators and its text form.

#include "QVUuid.h"

#include "QVMessageDigest.h"

#include "QVData.h"
#include "QVError.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>

#include <iterator>
#include <string>

namespace {

// Bits for time_hi_and_version. The mask keeps the low 12 bits and the version goes into the top
// four, so the third group of the text begins with 3, 4 or 5.
enum : uint16_t {
    kVersionMask = 0x0FFF,
    kVersionMd5 = 0x3000,
    kVersionRandom = 0x4000,
    kVersionSha1 = 0x5000,
};

// Bits for clock_seq_hi_and_reserved. The mask keeps the low six bits and the top two become
// binary 10, so the fourth group of a marked UUID begins with 8, 9, a or b.
enum : uint8_t {
    kVariantMask = 0x3F,
    kVariantRfc4122 = 0x80,
};

// Where the text's dashes stand.
constexpr uint32_t kDashes[] = { 8, 13, 18, 23 };

// Must run after the 16 bytes are in the record, since it overwrites six of their bits. It works
// on the field's number, not on its bytes, so host byte order doesn't matter: 0xABCD with version
// 0x4000 becomes 0x4BCD, and a clock byte of 0xFF becomes 0xBF.
void Mark(QVUuid& x_uuid, uint16_t version)
{
    x_uuid.time_hi_and_version = uint16_t((x_uuid.time_hi_and_version & kVersionMask) | version);
    x_uuid.clock_seq_hi_and_reserved
        = uint8_t((x_uuid.clock_seq_hi_and_reserved & kVariantMask) | kVariantRfc4122);
}

// The name as the digests take it, one byte for each code unit. An empty or zero-length name gives
// no bytes, and the digest then covers the namespace alone.
std::string NativeName(QVStringRef name)
{
    uint32_t length = QVStringGetLength(name);
    std::string bytes(length, '\0');
    if (length != 0)
        QVStringGetNativeChars(name, 0, length, reinterpret_cast<QVNativeChar*>(bytes.data()));
    return bytes;
}

// The digit's value, 0 to 15, or -1 for a unit that is no hexadecimal digit; 'c' gives 'c' - 'a' +
// 10 = 12. QVUuidParse uses the -1 as its validity test.
int HexValue(QVChar unit)
{
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

// The number of the hexadecimal digits of [start, start + count).
uint32_t HexNumber(const QVChar* units, uint32_t start, uint32_t count)
{
    // The units must have passed HexValue already, because a -1 cast to unsigned would set all the
    // bits. "4a" runs 0, 4, then 4 * 16 + 10 = 74. Eight digits fill the value, and a longer run
    // would lose its first ones.
    uint32_t value = 0;
    for (uint32_t index = start; index < start + count; ++index)
        value = (value << 4) | uint32_t(HexValue(units[index]));
    return value;
}

} // namespace

bool QVUuidGenerateRandom(QVUuid& r_uuid)
{
    QVDataRef data = nullptr;
    if (!QVSRandomData(kQVUuidByteCount, &data)) {
        // The library's error is dropped here, since the false result is the whole report and the
        // caller raises its own error. The record hasn't been touched at this point.
        QVErrorReset();
        return false;
    }
    // The record has no padding (4 + 2 + 2 + 1 + 1 + 6 = 16 bytes), so it can be filled in one
    // copy. Byte order is of no concern for random bits.
    memcpy(&r_uuid, QVDataGetBytePtr(data), kQVUuidByteCount);
    QVValueRelease(data);
    Mark(r_uuid, kVersionRandom);
    return true;
}

void QVUuidGenerateMd5(const QVUuid& name_space, QVStringRef name, QVUuid& r_uuid)
{
    uint8_t bytes[kQVUuidByteCount];
    // The namespace is hashed in network byte order, not as it lies in memory, so that hosts of
    // either byte order get the same UUID. It must go in before the name.
    QVUuidToBytes(name_space, bytes);
    std::string text = NativeName(name);
    QVMd5State state;
    QVMd5Init(state);
    QVMd5Append(state, bytes, kQVUuidByteCount);
    QVMd5Append(state, text.data(), uint32_t(text.size()));
    uint8_t digest[kQVMd5DigestLength];
    QVMd5Finish(state, digest);
    QVUuidFromBytes(digest, r_uuid);
    Mark(r_uuid, kVersionMd5);
}

void QVUuidGenerateSha1(const QVUuid& name_space, QVStringRef name, QVUuid& r_uuid)
{
    uint8_t bytes[kQVUuidByteCount];
    QVUuidToBytes(name_space, bytes);
    std::string text = NativeName(name);
    QVSha1State state;
    QVSha1Init(state);
    QVSha1Append(state, bytes, kQVUuidByteCount);
    QVSha1Append(state, text.data(), uint32_t(text.size()));
    uint8_t digest[kQVSha1DigestLength];
    QVSha1Finish(state, digest);
    // A SHA-1 digest has 20 bytes; QVUuidFromBytes reads the first 16 and the rest are dropped.
    QVUuidFromBytes(digest, r_uuid);
    Mark(r_uuid, kVersionSha1);
}

void QVUuidFormat(const QVUuid& uuid, char r_text[kQVUuidTextLength + 1])
{
    // Zero padding keeps the length fixed: 32 digits and 4 dashes make 36 characters, and the
    // terminator fills the 37th. The fields are printed as numbers, which gives the same order as
    // QVUuidToBytes.
    snprintf(r_text, kQVUuidTextLength + 1, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        static_cast<unsigned long>(uuid.time_low), unsigned(uuid.time_mid),
        unsigned(uuid.time_hi_and_version), unsigned(uuid.clock_seq_hi_and_reserved),
        unsigned(uuid.clock_seq_low), unsigned(uuid.node[0]), unsigned(uuid.node[1]),
        unsigned(uuid.node[2]), unsigned(uuid.node[3]), unsigned(uuid.node[4]),
        unsigned(uuid.node[5]));
}

bool QVUuidParse(QVStringRef text, QVUuid& r_uuid)
{
    // The exact length has to be settled first, as the fixed buffer below takes exactly that many
    // units.
    if (text == nullptr || QVStringGetLength(text) != kQVUuidTextLength) return false;
    QVChar units[kQVUuidTextLength];
    QVStringGetChars(text, 0, kQVUuidTextLength, units);
    uint32_t dash = 0;
    for (uint32_t index = 0; index < kQVUuidTextLength; ++index) {
        // The first test guards the table: after the dash at 23 the counter is 4, one past the
        // last entry. A dash in any other place falls through to HexValue and is refused there.
        if (dash < std::size(kDashes) && index == kDashes[dash]) {
            if (units[index] != '-') return false;
            ++dash;
        } else if (HexValue(units[index]) < 0) {
            return false;
        }
    }
    // The record is written once the whole text has passed, so a refused text leaves it unchanged.
    // The starts 0, 9, 14, 19 and 24 step over the dashes.
    r_uuid.time_low = HexNumber(units, 0, 8);
    r_uuid.time_mid = uint16_t(HexNumber(units, 9, 4));
    r_uuid.time_hi_and_version = uint16_t(HexNumber(units, 14, 4));
    // The fourth group is one number in the text but two fields in the record: "bf12" gives 0xBF
    // and 0x12.
    uint32_t clock = HexNumber(units, 19, 4);
    r_uuid.clock_seq_hi_and_reserved = uint8_t(clock >> 8);
    r_uuid.clock_seq_low = uint8_t(clock & 0xFF);
    for (uint32_t index = 0; index < 6; ++index)
        r_uuid.node[index] = uint8_t(HexNumber(units, 24 + index * 2, 2));
    return true;
}

void QVUuidToBytes(const QVUuid& uuid, uint8_t r_bytes[kQVUuidByteCount])
{
    // Shifts take the bytes from the number, highest first, whatever the host's order: 0x01020304
    // becomes 01 02 03 04. The node is a byte array already and is copied as it stands.
    r_bytes[0] = uint8_t(uuid.time_low >> 24);
    r_bytes[1] = uint8_t(uuid.time_low >> 16);
    r_bytes[2] = uint8_t(uuid.time_low >> 8);
    r_bytes[3] = uint8_t(uuid.time_low);
    r_bytes[4] = uint8_t(uuid.time_mid >> 8);
    r_bytes[5] = uint8_t(uuid.time_mid);
    r_bytes[6] = uint8_t(uuid.time_hi_and_version >> 8);
    r_bytes[7] = uint8_t(uuid.time_hi_and_version);
    r_bytes[8] = uuid.clock_seq_hi_and_reserved;
    r_bytes[9] = uuid.clock_seq_low;
    memcpy(r_bytes + 10, uuid.node, 6);
}

void QVUuidFromBytes(const uint8_t bytes[kQVUuidByteCount], QVUuid& r_uuid)
{
    // The casts come before the shifts because a byte would otherwise be promoted to a signed int,
    // and one of 0x80 or more shifted by 24 would reach the sign bit.
    r_uuid.time_low = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16)
        | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    r_uuid.time_mid = uint16_t((bytes[4] << 8) | bytes[5]);
    r_uuid.time_hi_and_version = uint16_t((bytes[6] << 8) | bytes[7]);
    r_uuid.clock_seq_hi_and_reserved = bytes[8];
    r_uuid.clock_seq_low = bytes[9];
    memcpy(r_uuid.node, bytes + 10, 6);
}
