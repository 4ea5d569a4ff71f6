// The payload's ZIP reader and the binary delta. The archive is read in
// place; only the directory's names and numbers are copied. Every size and
// offset read from the archive or the delta is checked against the bytes
// that hold it before it is used or allocated for.

#include "QVPayloadArchive.h"

#include "QVByteStream.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <zlib.h>

#include <string.h>

#include <new>
#include <unordered_map>

namespace {

// Unpacked words are little-endian, so this signature lies in the archive as the bytes 50 4B 05
// 06. The other four are stored the same way.
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014B50;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSize = 20;
constexpr uint32_t kZip64EndRecordSize = 56;

constexpr const char* kEndRecordFormat = "ISSSSIIS";
constexpr const char* kDirectoryEntryFormat = "ISSSSSSIIISSSSSII";
constexpr const char* kLocalHeaderFormat = "ISSSSSIIISS";
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kDirectoryEntrySize = 46;
constexpr uint32_t kLocalHeaderSize = 30;

// Field positions in the unpacked records.
enum EndRecordField : uint32_t {
    kEndSignature,
    kEndDisk,
    kEndDirectoryDisk,
    kEndEntriesOnDisk,
    kEndTotalEntries,
    kEndDirectorySize,
    kEndDirectoryOffset,
    kEndCommentLength,
    kEndFieldCount,
};
// The enumerators follow the letters of kDirectoryEntryFormat one for one, so kDirFieldCount is
// also the number of words an unpack writes. Too small a count would let QVPayloadUnpackFields
// write past the caller's array.
enum DirectoryField : uint32_t {
    kDirSignature,
    kDirVersionMadeBy,
    kDirVersionNeeded,
    kDirFlags,
    kDirMethod,
    kDirTime,
    kDirDate,
    kDirCrc32,
    kDirCompressedSize,
    kDirUncompressedSize,
    kDirNameLength,
    kDirExtraLength,
    kDirCommentLength,
    kDirDiskStart,
    kDirInternalAttributes,
    kDirExternalAttributes,
    kDirLocalHeaderOffset,
    kDirFieldCount,
};
// These mirror kLocalHeaderFormat in the same way. Extraction uses the signature, the flags and
// the two lengths; method, sizes and CRC come from the directory entry.
enum LocalHeaderField : uint32_t {
    kLocalSignature,
    kLocalVersion,
    kLocalFlags,
    kLocalMethod,
    kLocalTime,
    kLocalDate,
    kLocalCrc32,
    kLocalCompressedSize,
    kLocalUncompressedSize,
    kLocalNameLength,
    kLocalExtraLength,
    kLocalFieldCount,
};

// The output piece of a deflated entry.
constexpr uint32_t kInflatePiece = 64u << 10;

// Successful lookups and extractions leave this untouched, so a code may be left over from an
// earlier call. It tells something only after a call has answered false, or right after
// QVPayloadArchiveOpen, which clears it.
uint32_t s_lastError = kQVPayloadErrorNone;

// Always answers false, so that a failing path can record its code and return in one statement.
bool Fail(uint32_t code)
{
    s_lastError = code;
    return false;
}

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, uint32_t length)
{
    return uint32_t(crc32_z(crc, bytes, length));
}

// Finds the end record by scanning back from the last place it can start.
bool FindEndRecord(const uint8_t* bytes, uint32_t size, uint32_t& r_position, uint32_t* r_fields)
{
    if (size < kEndRecordSize) return false;
    // The first position tried is size - 22, and the decrement inside the test lets position 0 be
    // tried too. With size 22 the loop starts at 1 and checks just position 0.
    for (uint32_t position = size - kEndRecordSize + 1; position-- > 0;) {
        QVPayloadUnpackFields(bytes + position, kEndRecordFormat, r_fields);
        if (r_fields[kEndSignature] != kEndRecordSignature) continue;
        // The signature's bytes can also occur inside a comment or in entry data, so a match
        // counts only when its numbers agree with where it lies. The comment may end before the
        // archive does, which tolerates bytes after it. A candidate that fails a test sends the
        // scan further back.
        if (uint64_t(position) + kEndRecordSize + r_fields[kEndCommentLength] > size) continue;
        if (r_fields[kEndDirectoryOffset] >= position) continue;
        if (r_fields[kEndDirectorySize] >= size) continue;
        if (r_fields[kEndEntriesOnDisk] > r_fields[kEndTotalEntries]) continue;
        // Each entry is 46 bytes and a name of at least one character.
        if (uint64_t(r_fields[kEndEntriesOnDisk]) * kDirectoryEntrySize > r_fields[kEndDirectorySize])
            continue;
        r_position = position;
        return true;
    }
    return false;
}

// Assembles the little-endian value from its highest byte down. Reading single bytes means the
// position needs no alignment.
uint64_t Read64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int index = 7; index >= 0; --index)
        value = (value << 8) | bytes[index];
    return value;
}

// When a ZIP64 locator comes right before the end record, the ZIP64 end
// record it points at holds the full counts, size and offset (a directory of
// more than 65,535 entries has only 0xFFFF in the end record); they replace
// the end record's and the ZIP64 record becomes the directory's end. False
// when the locator is there but what it points at is no ZIP64 end record
// within the archive, or its numbers do not fit this reader.
bool ReadZip64EndRecord(
    const QVPayloadArchive& archive, uint32_t& x_end_position, uint32_t* x_fields)
{
    // Answering true without a locator leaves the end record's numbers in force. This is the
    // ordinary case of an archive that is not ZIP64.
    if (x_end_position < kZip64LocatorSize) return true;
    const uint8_t* locator = archive.bytes + x_end_position - kZip64LocatorSize;
    uint32_t signature = 0;
    QVPayloadUnpackFields(locator, "I", &signature);
    if (signature != kZip64LocatorSignature) return true;
    // The locator holds the record's 64-bit offset at byte 8, after its signature and a disk
    // number. The record must end at or before the locator.
    uint64_t record = Read64(locator + 8);
    if (record + kZip64EndRecordSize > x_end_position - kZip64LocatorSize) return false;
    const uint8_t* bytes = archive.bytes + record;
    QVPayloadUnpackFields(bytes, "I", &signature);
    if (signature != kZip64EndRecordSignature) return false;
    uint64_t on_disk = Read64(bytes + 24);
    uint64_t total = Read64(bytes + 32);
    uint64_t directory_size = Read64(bytes + 40);
    uint64_t directory_offset = Read64(bytes + 48);
    // These limits make the narrowing below lossless. The record lies inside an archive whose size
    // is 32 bits, and the directory must fit between its offset and the record. Limiting the total
    // first also keeps on_disk * 46 from overflowing 64 bits.
    if (on_disk > total || total > UINT32_MAX / sizeof(QVPayloadEntry) || directory_offset >= record
        || directory_size > record - directory_offset
        || on_disk * kDirectoryEntrySize > directory_size)
        return false;
    x_fields[kEndEntriesOnDisk] = uint32_t(on_disk);
    x_fields[kEndTotalEntries] = uint32_t(total);
    x_fields[kEndDirectorySize] = uint32_t(directory_size);
    x_fields[kEndDirectoryOffset] = uint32_t(directory_offset);
    // The directory walk takes this as its limit, so no entry can run into the ZIP64 record.
    x_end_position = uint32_t(record);
    return true;
}

// Fills the entries in directory order and stops at the first damage, leaving a code in the last
// error. It answers nothing itself: entry_count tells how many entries are complete, and these
// stay usable.
void ReadDirectory(QVPayloadArchive& archive)
{
    if (archive.size == 0) {
        Fail(kQVPayloadErrorEmptyArchive);
        return;
    }
    uint32_t end_position = 0;
    uint32_t end[kEndFieldCount];
    if (!FindEndRecord(archive.bytes, archive.size, end_position, end)) {
        Fail(kQVPayloadErrorNoEndRecord);
        return;
    }
    if (!ReadZip64EndRecord(archive, end_position, end)) {
        Fail(kQVPayloadErrorNoEndRecord);
        return;
    }
    void* block = nullptr;
    // The block is sized by the total count while the loop runs to the count on this disk. Both
    // ways of finding the end have checked that the second is not larger, so the loop cannot pass
    // the block's end.
    if (end[kEndTotalEntries] != 0
        && !QVMemoryAllocate(size_t(end[kEndTotalEntries]) * sizeof(QVPayloadEntry), &block)) {
        Fail(kQVPayloadErrorOutOfMemory);
        return;
    }
    archive.entries = static_cast<QVPayloadEntry*>(block);

    uint32_t directory_offset = end[kEndDirectoryOffset];
    uint64_t position = directory_offset;
    for (uint32_t index = 0; index < end[kEndEntriesOnDisk]; ++index) {
        // The fixed part has to lie before the end record before any of it is unpacked. The
        // position is 64 bits wide so that the sums cannot wrap.
        if (position + kDirectoryEntrySize > end_position) {
            Fail(kQVPayloadErrorEntryBeyondEndRecord);
            return;
        }
        uint32_t fields[kDirFieldCount];
        QVPayloadUnpackFields(archive.bytes + position, kDirectoryEntryFormat, fields);
        if (fields[kDirSignature] != kDirectoryEntrySignature) {
            Fail(kQVPayloadErrorBadDirectorySignature);
            return;
        }
        uint64_t name_start = position + kDirectoryEntrySize;
        // The three variable parts follow the 46 fixed bytes in this order, and the next entry
        // starts after them. For an entry at 1000 with a name of 9, an extra field of 24 and no
        // comment, the next is at 1079.
        uint64_t next = name_start + fields[kDirNameLength] + fields[kDirExtraLength]
            + fields[kDirCommentLength];
        if (next > end_position) {
            Fail(kQVPayloadErrorEntryDataBeyondEndRecord);
            return;
        }
        // Local headers and data come before the directory, so neither an offset nor a compressed
        // size may exceed its start. This is a coarse test; the exact range is checked at
        // extraction, when the local header's lengths are known.
        if (fields[kDirLocalHeaderOffset] > directory_offset
            || fields[kDirCompressedSize] > directory_offset) {
            Fail(kQVPayloadErrorOffsetBeyondDirectory);
            return;
        }
        QVPayloadEntry& entry = archive.entries[archive.entry_count];
        if (!QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(archive.bytes + name_start),
                fields[kDirNameLength], &entry.name)) {
            Fail(kQVPayloadErrorOutOfMemory);
            return;
        }
        entry.method = fields[kDirMethod];
        entry.crc32 = fields[kDirCrc32];
        entry.compressed_size = fields[kDirCompressedSize];
        entry.uncompressed_size = fields[kDirUncompressedSize];
        entry.local_header_offset = fields[kDirLocalHeaderOffset];
        entry.flags = fields[kDirFlags];
        // Counted only once the name exists and the fields are filled. When creating the name
        // fails, the closing loop therefore never releases a name that was not made.
        archive.entry_count += 1;
        position = next;
    }
}

} // namespace

// Each name's entries by the name's hash, exactly and caselessly: a lookup
// costs a hash and the few entries that share it, however many there are.
struct QVPayloadNameIndex {
    std::unordered_multimap<uint32_t, uint32_t> exact;
    std::unordered_multimap<uint32_t, uint32_t> caseless;
};

namespace {

// The first entry in directory order of the hash whose name equals the name
// under the options; entry_count when none does.
uint32_t FindIndexed(const QVPayloadArchive& archive,
    const std::unordered_multimap<uint32_t, uint32_t>& map, QVStringRef name,
    QVStringCompareOption options)
{
    uint32_t found = archive.entry_count;
    // A hash can be shared by different names, so each candidate is compared in full. The map
    // promises no directory order within one hash, hence the search for the lowest position
    // instead of stopping at the first match.
    auto range = map.equal_range(QVStringHash(name, options));
    for (auto at = range.first; at != range.second; ++at)
        if (at->second < found
            && QVStringIsEqualTo(archive.entries[at->second].name, name, options))
            found = at->second;
    return found;
}

// The index only speeds up lookups, so running out of memory here is no error: archive.index stays
// null and the archive remains usable. It maps hashes to entry positions, so entries must not be
// added or moved afterwards.
void BuildIndex(QVPayloadArchive& archive)
{
    auto* index = new (std::nothrow) QVPayloadNameIndex;
    if (index == nullptr) return;
    try {
        index->exact.reserve(archive.entry_count);
        index->caseless.reserve(archive.entry_count);
        for (uint32_t entry = 0; entry < archive.entry_count; ++entry) {
            QVStringRef name = archive.entries[entry].name;
            index->exact.emplace(QVStringHash(name, kQVStringCompareExact), entry);
            // The hash must be made with the same options that the lookup passes to FindIndexed,
            // or equal names would land under different hashes and not be found.
            index->caseless.emplace(QVStringHash(name, kQVStringCompareCaselessNormalized), entry);
        }
    } catch (const std::bad_alloc&) {
        // Without an index the lookup scans the directory.
        delete index;
        return;
    }
    archive.index = index;
}

bool ExtractStored(const QVPayloadEntry& entry, const uint8_t* data,
    QVPayloadChunkCallback callback, void* context)
{
    // A stored entry is its own bytes: both sizes must be the same.
    if (entry.compressed_size != entry.uncompressed_size) return Fail(kQVPayloadErrorInflate);
    // The whole entry is at hand, so its CRC is checked before the callback sees a byte. A
    // deflated entry is checked only at its end.
    if (Crc32(0, data, entry.uncompressed_size) != entry.crc32) return Fail(kQVPayloadErrorCrcMismatch);
    return callback(context, data, entry.uncompressed_size, 0, entry.uncompressed_size);
}

// Inflates through one reused piece, so memory use does not grow with the entry. An entry of
// 150,000 bytes can arrive as 65,536, 65,536 and 18,928 bytes at offsets 0, 65,536 and 131,072.
// The piece is overwritten on the next round, so a callback must copy what it wants to keep.
bool ExtractDeflated(const QVPayloadEntry& entry, const uint8_t* data,
    QVPayloadChunkCallback callback, void* context)
{
    void* block = nullptr;
    if (!QVMemoryAllocate(kInflatePiece, &block)) return Fail(kQVPayloadErrorOutOfMemory);
    uint8_t* piece = static_cast<uint8_t*>(block);
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    // Negative window bits select raw deflate data. ZIP entries carry no zlib header or trailer,
    // and the CRC is kept in the directory instead.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        QVMemoryDeallocate(piece);
        return Fail(kQVPayloadErrorInflate);
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = entry.compressed_size;
    uint32_t produced = 0;
    uint32_t crc = Crc32(0, nullptr, 0);
    bool ok = true;
    for (;;) {
        stream.next_out = piece;
        stream.avail_out = kInflatePiece;
        int status = inflate(&stream, Z_SYNC_FLUSH);
        uint32_t length = kInflatePiece - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END) {
            // The input ran out before the stream's end, or the data is damaged.
            ok = Fail(kQVPayloadErrorInflate);
            break;
        }
        // Tested before the callback, so it never gets bytes beyond the declared size. The
        // subtraction cannot wrap, since produced never exceeds that size.
        if (length > entry.uncompressed_size - produced) {
            ok = Fail(kQVPayloadErrorInflate);
            break;
        }
        if (length != 0) {
            // A refusal by the callback stops the work without setting a code here. Whatever the
            // callback has recorded remains the last error.
            if (!callback(context, piece, length, produced, entry.uncompressed_size)) {
                ok = false;
                break;
            }
            crc = Crc32(crc, piece, length);
            produced += length;
        }
        // Size and CRC can be judged only at the stream's end, when the pieces have already been
        // handed over. The callback's consumer must drop them when the extraction answers false.
        if (status == Z_STREAM_END) {
            if (produced != entry.uncompressed_size) ok = Fail(kQVPayloadErrorInflate);
            else if (crc != entry.crc32) ok = Fail(kQVPayloadErrorCrcMismatch);
            break;
        }
    }
    inflateEnd(&stream);
    QVMemoryDeallocate(piece);
    return ok;
}

struct MemoryTarget {
    uint8_t* bytes;
    uint32_t length;
};

bool CopyToMemory(void* context, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t)
{
    auto& target = *static_cast<MemoryTarget*>(context);
    // The offset is checked first, so the subtraction in the second test cannot wrap.
    if (offset > target.length || length > target.length - offset) return Fail(kQVPayloadErrorInflate);
    memcpy(target.bytes + offset, bytes, length);
    return true;
}

} // namespace

uint32_t QVPayloadUnpackFields(const uint8_t* bytes, const char* format, uint32_t* r_fields)
{
    uint32_t taken = 0;
    for (; *format != '\0'; ++format, ++r_fields) {
        const uint8_t* field = bytes + taken;
        if (*format == 'I') {
            *r_fields = uint32_t(field[0]) | (uint32_t(field[1]) << 8) | (uint32_t(field[2]) << 16)
                | (uint32_t(field[3]) << 24);
            taken += 4;
        } else {
            *r_fields = uint32_t(field[0]) | (uint32_t(field[1]) << 8);
            taken += 2;
        }
    }
    return taken;
}

void QVPayloadSetLastError(uint32_t code)
{
    s_lastError = code;
}

uint32_t QVPayloadGetLastError()
{
    return s_lastError;
}

// True does not mean that the directory was whole. A caller that needs every entry must also look
// at QVPayloadGetLastError. The bytes are borrowed and must outlive the archive, because
// extraction reads from them.
bool QVPayloadArchiveOpen(const uint8_t* bytes, uint32_t size, QVPayloadArchive*& r_archive)
{
    r_archive = nullptr;
    void* block = nullptr;
    if (!QVMemoryAllocate(sizeof(QVPayloadArchive), &block)) return Fail(kQVPayloadErrorOutOfMemory);
    auto* archive = static_cast<QVPayloadArchive*>(block);
    *archive = QVPayloadArchive { bytes, size, 0, nullptr, nullptr };
    s_lastError = kQVPayloadErrorNone;
    ReadDirectory(*archive);
    // Runs after a damaged directory too, indexing the entries that were read.
    BuildIndex(*archive);
    r_archive = archive;
    return true;
}

void QVPayloadArchiveClose(QVPayloadArchive* archive)
{
    if (archive == nullptr) return;
    // The names are released before the block that holds their references goes. Entry pointers
    // from QVPayloadArchiveFindEntry end here as well, as they point into that block.
    for (uint32_t index = 0; index < archive->entry_count; ++index)
        QVValueRelease(archive->entries[index].name);
    delete archive->index;
    QVMemoryDeallocate(archive->entries);
    QVMemoryDeallocate(archive);
}

bool QVPayloadArchiveForEachEntry(
    const QVPayloadArchive* archive, QVPayloadEntryVisitor visitor, void* context)
{
    for (uint32_t index = 0; index < archive->entry_count; ++index)
        if (!visitor(context, archive->entries[index].name)) return false;
    return true;
}

// An exact match wins even over an earlier caseless one. With "Readme.txt" first and "README.TXT"
// second, asking for "README.TXT" finds the second and "readme.txt" the first. Both branches must
// keep this order, or the answer would depend on whether the index could be built.
const QVPayloadEntry* QVPayloadArchiveFindEntry(const QVPayloadArchive* archive, QVStringRef name)
{
    if (archive->index != nullptr) {
        uint32_t found = FindIndexed(*archive, archive->index->exact, name, kQVStringCompareExact);
        if (found == archive->entry_count)
            found = FindIndexed(
                *archive, archive->index->caseless, name, kQVStringCompareCaselessNormalized);
        if (found != archive->entry_count) return &archive->entries[found];
    } else {
        for (uint32_t index = 0; index < archive->entry_count; ++index)
            if (QVStringIsEqualTo(archive->entries[index].name, name, kQVStringCompareExact))
                return &archive->entries[index];
        for (uint32_t index = 0; index < archive->entry_count; ++index)
            if (QVStringIsEqualTo(
                    archive->entries[index].name, name, kQVStringCompareCaselessNormalized))
                return &archive->entries[index];
    }
    s_lastError = kQVPayloadErrorEntryNotFound;
    return nullptr;
}

bool QVPayloadArchiveDescribeEntry(
    const QVPayloadArchive* archive, QVStringRef name, QVPayloadEntryInfo& r_info)
{
    const QVPayloadEntry* entry = QVPayloadArchiveFindEntry(archive, name);
    if (entry == nullptr) return false;
    r_info = QVPayloadEntryInfo { entry->crc32, entry->compressed_size, entry->uncompressed_size, 0 };
    return true;
}

bool QVPayloadArchiveExtractEntry(const QVPayloadArchive* archive, QVStringRef name,
    QVPayloadChunkCallback callback, void* context)
{
    const QVPayloadEntry* entry = QVPayloadArchiveFindEntry(archive, name);
    if (entry == nullptr) return false;
    uint64_t header = entry->local_header_offset;
    // The sum is made in 64 bits; an offset near 4 GiB would wrap in 32 bits and pass the test.
    if (header + kLocalHeaderSize > archive->size) return Fail(kQVPayloadErrorDataBeyondArchive);
    uint32_t local[kLocalFieldCount];
    QVPayloadUnpackFields(archive->bytes + header, kLocalHeaderFormat, local);
    if (local[kLocalSignature] != kLocalHeaderSignature) return Fail(kQVPayloadErrorBadLocalSignature);
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // directory's, so the data can be found only through it. A header at 100 with a name of 5 and
    // an extra field of 28 puts the data at 100 + 30 + 5 + 28 = 163.
    uint64_t data_start = header + kLocalHeaderSize + local[kLocalNameLength] + local[kLocalExtraLength];
    if (data_start + entry->compressed_size > archive->size) return Fail(kQVPayloadErrorDataBeyondArchive);
    const uint8_t* data = archive->bytes + data_start;
    // An encrypted entry's data is no plain data of its method.
    if ((entry->flags & kQVPayloadFlagEncrypted) != 0
        || (local[kLocalFlags] & kQVPayloadFlagEncrypted) != 0)
        return Fail(kQVPayloadErrorUnsupportedMethod);
    switch (entry->method) {
    case kQVPayloadMethodStored:
        return ExtractStored(*entry, data, callback, context);
    case kQVPayloadMethodDeflated:
        return ExtractDeflated(*entry, data, callback, context);
    default:
        return Fail(kQVPayloadErrorUnsupportedMethod);
    }
}

// Looks the name up twice, first for the size and then to extract. The outputs are set only on
// success. Since the extraction must produce exactly the declared size, the block is then filled
// up to r_length; the extra byte is not counted.
bool QVPayloadArchiveExtractToMemory(
    const QVPayloadArchive* archive, QVStringRef name, uint8_t*& r_bytes, uint32_t& r_length)
{
    r_bytes = nullptr;
    r_length = 0;
    QVPayloadEntryInfo info;
    if (!QVPayloadArchiveDescribeEntry(archive, name, info)) return false;
    if (info.uncompressed_size > kQVPayloadMemoryEntryLimit) return Fail(kQVPayloadErrorOutOfMemory);
    void* block = nullptr;
    // One byte more, so that an empty entry has a block too.
    if (!QVMemoryAllocate(size_t(info.uncompressed_size) + 1, &block)) return Fail(kQVPayloadErrorOutOfMemory);
    MemoryTarget target { static_cast<uint8_t*>(block), info.uncompressed_size };
    if (!QVPayloadArchiveExtractEntry(archive, name, CopyToMemory, &target)) {
        QVMemoryDeallocate(block);
        return false;
    }
    r_bytes = target.bytes;
    r_length = target.length;
    return true;
}

// The delta's words are big-endian, unlike the ZIP fields. On failure r_word keeps its value.
bool QVPayloadReader::ReadBigEndian32(uint32_t& r_word)
{
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    r_word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
        | uint32_t(bytes[3]);
    return true;
}

bool QVPayloadMemoryReader::Read(void* buffer, uint32_t count)
{
    // Comparing with what remains avoids the overflow that m_position + count could have. A failed
    // read does not move the position.
    if (count > m_size - m_position) return false;
    if (count != 0) memcpy(buffer, m_bytes + m_position, count);
    m_position += count;
    return true;
}

bool QVPayloadWriter::WriteBigEndian32(uint32_t word)
{
    uint8_t bytes[4] = { uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word) };
    return Write(bytes, 4);
}

bool QVPayloadStreamWriter::Rewind()
{
    return m_stream.Seek(0, 1);
}

bool QVPayloadStreamWriter::Write(const void* bytes, uint32_t count)
{
    // An empty write succeeds without reaching the stream.
    return count == 0 || m_stream.Write(bytes, count);
}

namespace {

// The blocks of one delta, freed together.
struct PatchBlocks {
    uint8_t* base { nullptr };
    uint8_t* output { nullptr };
    uint32_t* control { nullptr };
    uint8_t* diff { nullptr };
    uint8_t* extra { nullptr };

    ~PatchBlocks()
    {
        QVMemoryDeallocate(base);
        QVMemoryDeallocate(output);
        QVMemoryDeallocate(control);
        QVMemoryDeallocate(diff);
        QVMemoryDeallocate(extra);
    }
};

template<typename T>
bool Allocate(uint64_t count, T*& r_block)
{
    void* block = nullptr;
    // One byte more, so that an empty block is a block too.
    if (!QVMemoryAllocate(size_t(count * sizeof(T)) + 1, &block)) return false;
    r_block = static_cast<T*>(block);
    return true;
}

constexpr uint32_t kDeltaHeaderSize = 16;

} // namespace

// The delta is four lengths, then the control, diff and extra blocks. Control words come in
// threes: bytes to copy, bytes to insert, and a move in the base. With base 10 20 30, diff 0 0 5
// and extra 99, the triple 3, 1, 0 gives 10 20 35 99. Failures answer false without setting the
// last error.
bool QVPayloadApplyPatch(QVPayloadReader& patch, QVPayloadReader& base, QVPayloadWriter& output)
{
    uint32_t control_length = 0;
    uint32_t diff_length = 0;
    uint32_t extra_length = 0;
    uint32_t new_length = 0;
    if (!patch.ReadBigEndian32(control_length) || !patch.ReadBigEndian32(diff_length)
        || !patch.ReadBigEndian32(extra_length) || !patch.ReadBigEndian32(new_length))
        return false;
    // The three blocks must be in the delta, and the new file can take no
    // more bytes than the diff and extra blocks give it.
    uint64_t blocks = uint64_t(control_length) + diff_length + extra_length;
    if (patch.Size() < kDeltaHeaderSize || blocks > patch.Size() - kDeltaHeaderSize) return false;
    if (new_length > uint64_t(diff_length) + extra_length) return false;

    uint32_t base_length = base.Size();
    uint32_t word_count = control_length / 4;
    PatchBlocks held;
    if (!Allocate(base_length, held.base) || !Allocate(new_length, held.output)
        || !Allocate(word_count, held.control) || !Allocate(diff_length, held.diff)
        || !Allocate(extra_length, held.extra))
        return false;
    // The base is held whole because the moves can go backwards, while a reader only goes
    // forwards. For the same reason the delta's blocks must be read in the order they are stored.
    if (!base.Read(held.base, base_length)) return false;
    for (uint32_t index = 0; index < word_count; ++index)
        if (!patch.ReadBigEndian32(held.control[index])) return false;
    if (!patch.Read(held.diff, diff_length) || !patch.Read(held.extra, extra_length)) return false;

    uint32_t new_position = 0;
    uint32_t diff_position = 0;
    uint32_t extra_position = 0;
    // Signed and 64 bits wide, since a move may put it before the base's start or past its end.
    int64_t old_position = 0;
    uint32_t next_word = 0;
    while (new_position < new_length) {
        // Each round uses up three words, so the loop ends even when triples produce nothing.
        // next_word never passes word_count, which keeps the subtraction from wrapping.
        if (word_count - next_word < 3) return false;
        uint32_t copy = held.control[next_word];
        uint32_t insert = held.control[next_word + 1];
        // The move is a signed number: the word 0xFFFFFFFC is -4.
        int32_t seek = int32_t(held.control[next_word + 2]);
        next_word += 3;
        if (copy > new_length - new_position || copy > diff_length - diff_position) return false;
        for (uint32_t index = 0; index < copy; ++index) {
            uint8_t byte = held.diff[diff_position + index];
            int64_t old = old_position + index;
            // The diff byte is added modulo 256, so 250 and 10 give 4. Where the position lies
            // outside the base, the diff byte is taken as it is.
            if (old >= 0 && old < int64_t(base_length)) byte = uint8_t(byte + held.base[old]);
            held.output[new_position + index] = byte;
        }
        new_position += copy;
        diff_position += copy;
        old_position += copy;
        if (insert <= new_length - new_position && insert <= extra_length - extra_position) {
            if (insert != 0) memcpy(held.output + new_position, held.extra + extra_position, insert);
            new_position += insert;
            extra_position += insert;
            old_position += seek;
        }
    }
    // Written in one go after the whole file is rebuilt, so a delta that is refused on the way
    // leaves the output untouched.
    return output.Write(held.output, new_length);
}
