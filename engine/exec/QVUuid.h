// Universally unique identifiers: random ones (version 4) and name-based
// ones from a namespace UUID and a name, hashed with MD5 (version 3) or
// SHA-1 (version 5), their 36-character text and their 16-byte network form.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The record: the multi-byte fields hold numbers in host order; their
// big-endian bytes are what the digests see and what the text shows.
struct QVUuid {
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    uint8_t clock_seq_hi_and_reserved;
    uint8_t clock_seq_low;
    uint8_t node[6];
};

constexpr uint32_t kQVUuidByteCount = 16;
constexpr uint32_t kQVUuidTextLength = 36;

// Sixteen bytes of system random data with the version 4 and variant bits;
// false when no random data could be had.
bool QVUuidGenerateRandom(QVUuid& r_uuid);
// The name-based records: the digest of the namespace's 16 bytes and the
// name's native 8-bit characters, with the version and variant bits.
void QVUuidGenerateMd5(const QVUuid& name_space, QVStringRef name, QVUuid& r_uuid);
void QVUuidGenerateSha1(const QVUuid& name_space, QVStringRef name, QVUuid& r_uuid);

// The text, lower-case hexadecimal, into a buffer of 37 characters.
void QVUuidFormat(const QVUuid& uuid, char r_text[kQVUuidTextLength + 1]);
// Exactly 36 characters with "-" at 8, 13, 18 and 23 and hexadecimal digits
// (either case) elsewhere; the version and variant bits are not tested.
bool QVUuidParse(QVStringRef text, QVUuid& r_uuid);

void QVUuidToBytes(const QVUuid& uuid, uint8_t r_bytes[kQVUuidByteCount]);
void QVUuidFromBytes(const uint8_t bytes[kQVUuidByteCount], QVUuid& r_uuid);
