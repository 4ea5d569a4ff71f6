// The installer's payload: a read-only ZIP reader over a memory image of the
// archive (central directory, ZIP64 end records, stored and deflated
// entries, CRC-32 checks; no data descriptors or multiple disks, and an
// encrypted entry is refused), and the binary delta that rebuilds a new file
// from an old one.
#pragma once

#include "QVBase.h"

#include <stddef.h>
#include <stdint.h>

class QVByteStream;

// The archive layer's last error, one for the process.
enum QVPayloadError : uint32_t {
    kQVPayloadErrorNone = 0,
    kQVPayloadErrorOutOfMemory = 1,
    kQVPayloadErrorEmptyArchive = 2,
    kQVPayloadErrorNoEndRecord = 3,
    kQVPayloadErrorEntryBeyondEndRecord = 4,
    kQVPayloadErrorBadDirectorySignature = 5,
    kQVPayloadErrorEntryDataBeyondEndRecord = 6,
    kQVPayloadErrorOffsetBeyondDirectory = 7,
    kQVPayloadErrorEntryNotFound = 8,
    kQVPayloadErrorBadLocalSignature = 9,
    kQVPayloadErrorDataBeyondArchive = 10,
    kQVPayloadErrorCrcMismatch = 11,
    // The data does not decode to exactly its declared size.
    kQVPayloadErrorInflate = 12,
    // A method other than stored or deflated, or an encrypted entry.
    kQVPayloadErrorUnsupportedMethod = 13,
    // An item name that would leave the target folder (set by the extract command).
    kQVPayloadErrorUnsafeName = 14,
};

enum : uint32_t {
    kQVPayloadMethodStored = 0,
    kQVPayloadMethodDeflated = 8,
};

// The largest entry that is extracted into memory: a declared size above it
// fails as out of memory before anything is allocated.
constexpr uint32_t kQVPayloadMemoryEntryLimit = 1u << 30;

struct QVPayloadEntry {
    QVStringRef name;
    uint32_t method;
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t local_header_offset;
    uint32_t flags;
};

// The general-purpose flag of an encrypted entry.
constexpr uint32_t kQVPayloadFlagEncrypted = 1u << 0;

// The names' index, the archive's own.
struct QVPayloadNameIndex;

struct QVPayloadArchive {
    const uint8_t* bytes; // borrowed
    uint32_t size;
    uint32_t entry_count;
    QVPayloadEntry* entries;
    QVPayloadNameIndex* index;
};

struct QVPayloadEntryInfo {
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t reserved;
};

// Unpacks little-endian fields from bytes by a format of 'I' (4 bytes) and
// 'S' (2 bytes) characters into the words; answers the bytes taken.
uint32_t QVPayloadUnpackFields(const uint8_t* bytes, const char* format, uint32_t* r_fields);

// Makes the archive record and reads its directory, clearing the last error
// first. False only when the record cannot be made: a damaged directory sets
// the last error and keeps the entries read before the damage (the caller
// decides whether that is enough).
bool QVPayloadArchiveOpen(const uint8_t* bytes, uint32_t size, QVPayloadArchive*& r_archive);
void QVPayloadArchiveClose(QVPayloadArchive* archive);

typedef bool (*QVPayloadEntryVisitor)(void* context, QVStringRef name);
// Visits the entries in directory order; false as soon as a visit answers false.
bool QVPayloadArchiveForEachEntry(
    const QVPayloadArchive* archive, QVPayloadEntryVisitor visitor, void* context);

// The entry of exactly the name, else the first whose name equals it
// caselessly and normalised, through the archive's index; null with error 8.
const QVPayloadEntry* QVPayloadArchiveFindEntry(const QVPayloadArchive* archive, QVStringRef name);
bool QVPayloadArchiveDescribeEntry(
    const QVPayloadArchive* archive, QVStringRef name, QVPayloadEntryInfo& r_info);

// Receives the entry's bytes piece by piece: offset is where they lie in the
// entry, total the entry's uncompressed size. False stops the extraction.
typedef bool (*QVPayloadChunkCallback)(
    void* context, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t total);
// Extracts the entry through the callback. A stored entry comes in one piece
// and a deflated one in pieces of at most 64 KiB; either must produce exactly
// its declared size with its CRC-32, else the extraction fails with the error.
bool QVPayloadArchiveExtractEntry(const QVPayloadArchive* archive, QVStringRef name,
    QVPayloadChunkCallback callback, void* context);
// Extracts the entry into a new block (the caller's, to free with
// QVMemoryDeallocate); on failure nothing is left allocated.
bool QVPayloadArchiveExtractToMemory(
    const QVPayloadArchive* archive, QVStringRef name, uint8_t*& r_bytes, uint32_t& r_length);

void QVPayloadSetLastError(uint32_t code);
uint32_t QVPayloadGetLastError();

// A source of delta or base bytes.
class QVPayloadReader {
public:
    virtual ~QVPayloadReader() = default;
    virtual uint32_t Size() = 0;
    // Fails, reading nothing, when fewer than count bytes remain.
    virtual bool Read(void* buffer, uint32_t count) = 0;
    bool ReadBigEndian32(uint32_t& r_word);
};

class QVPayloadMemoryReader final : public QVPayloadReader {
public:
    QVPayloadMemoryReader(const uint8_t* bytes, uint32_t size)
        : m_bytes(bytes)
        , m_size(size)
    {
    }
    uint32_t Size() override { return m_size; }
    bool Read(void* buffer, uint32_t count) override;

private:
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_position { 0 };
};

class QVPayloadWriter {
public:
    virtual ~QVPayloadWriter() = default;
    virtual bool Rewind() = 0;
    virtual bool Write(const void* bytes, uint32_t count) = 0;
    bool WriteBigEndian32(uint32_t word);
};

// Writes to a byte stream, which stays the caller's.
class QVPayloadStreamWriter final : public QVPayloadWriter {
public:
    explicit QVPayloadStreamWriter(QVByteStream& stream)
        : m_stream(stream)
    {
    }
    bool Rewind() override;
    bool Write(const void* bytes, uint32_t count) override;

private:
    QVByteStream& m_stream;
};

// Rebuilds the new file from the delta and the base and writes it. The
// delta's block lengths are checked against the delta's own size, and the new
// length against what its blocks can give, before anything is allocated.
bool QVPayloadApplyPatch(QVPayloadReader& patch, QVPayloadReader& base, QVPayloadWriter& output);
