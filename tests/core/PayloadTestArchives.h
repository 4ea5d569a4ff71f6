// A small ZIP writer for the payload tests: stored and deflated entries, an
// archive comment and trailing bytes, with the places of each record kept so
// that a test can damage one field.
#pragma once

#include <zlib.h>

#include <stdint.h>
#include <string>
#include <vector>

// Builds a ZIP archive in memory from a list of entries: a local header and data for each entry,
// then a directory record for each, then the end record, comment and trailing bytes. The place of
// each record is noted as it is written. A test adds one of the field offsets at the foot to a
// noted place and overwrites that field with Put16 or Put32, leaving the rest of the archive
// intact.
struct TestZipEntry {
    std::string name;
    std::string data;
    uint16_t method = 8; // 0 stored, 8 deflated, anything else written as stored
};

struct TestZip {
    std::vector<uint8_t> bytes;
    // These three lists run parallel to the entries given, so one index finds all the records of
    // an entry.
    std::vector<uint32_t> local_offsets;     // each entry's local header
    std::vector<uint32_t> data_offsets;      // each entry's data
    std::vector<uint32_t> directory_offsets; // each entry's directory record
    uint32_t end_offset = 0;                 // the end record

    // Overwrites in place, low byte first, and never grows the archive: at and at + 1 must already
    // lie within bytes.
    void Put16(uint32_t at, uint16_t value)
    {
        bytes[at] = uint8_t(value);
        bytes[at + 1] = uint8_t(value >> 8);
    }
    void Put32(uint32_t at, uint32_t value)
    {
        for (int index = 0; index < 4; ++index) bytes[at + index] = uint8_t(value >> (8 * index));
    }
};

inline std::string TestDeflate(const std::string& data)
{
    z_stream stream {};
    // Negative window bits give raw deflate data without the zlib header and checksum, which is
    // the form a ZIP entry holds.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can take, so a single call with Z_FINISH can
    // complete; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline TestZip MakeTestZip(
    const std::vector<TestZipEntry>& entries, const std::string& comment = "", const std::string& trailing = "")
{
    TestZip zip;
    auto put16 = [&](uint32_t value) {
        zip.bytes.push_back(uint8_t(value));
        zip.bytes.push_back(uint8_t(value >> 8));
    };
    // Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04.
    auto put32 = [&](uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    auto put = [&](const std::string& text) { zip.bytes.insert(zip.bytes.end(), text.begin(), text.end()); };

    // Keeps each body as written, because the directory records repeat its compressed size.
    std::vector<std::string> stored;
    for (const TestZipEntry& entry : entries) {
        // Any other method number still goes into both headers as given, with the data left
        // uncompressed.
        std::string body = entry.method == 8 ? TestDeflate(entry.data) : entry.data;
        // The checksum covers the data before compression, whatever the method.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
        zip.local_offsets.push_back(uint32_t(zip.bytes.size()));
        put32(0x04034B50);
        put16(20);
        put16(0);
        put16(entry.method);
        put16(0);
        put16(0);
        put32(crc);
        put32(uint32_t(body.size()));
        put32(uint32_t(entry.data.size()));
        put16(uint16_t(entry.name.size()));
        put16(0);
        put(entry.name);
        // The fixed part of a local header is 30 bytes, so a first entry named "a.txt" has its
        // data at 35.
        zip.data_offsets.push_back(uint32_t(zip.bytes.size()));
        put(body);
        stored.push_back(body);
    }
    uint32_t directory_start = uint32_t(zip.bytes.size());
    for (size_t index = 0; index < entries.size(); ++index) {
        const TestZipEntry& entry = entries[index];
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
        zip.directory_offsets.push_back(uint32_t(zip.bytes.size()));
        put32(0x02014B50);
        put16(20);
        put16(20);
        put16(0);
        put16(entry.method);
        put16(0);
        put16(0);
        put32(crc);
        put32(uint32_t(stored[index].size()));
        put32(uint32_t(entry.data.size()));
        put16(uint16_t(entry.name.size()));
        put16(0);
        put16(0);
        put16(0);
        put16(0);
        put32(0);
        put32(zip.local_offsets[index]);
        put(entry.name);
    }
    // Taken before the end record is written, so that it spans the directory records alone.
    uint32_t directory_size = uint32_t(zip.bytes.size()) - directory_start;
    zip.end_offset = uint32_t(zip.bytes.size());
    put32(0x06054B50);
    put16(0);
    put16(0);
    put16(uint16_t(entries.size()));
    put16(uint16_t(entries.size()));
    put32(directory_size);
    put32(directory_start);
    put16(uint16_t(comment.size()));
    put(comment);
    // The end record's comment length leaves these bytes out, so they lie beyond the end the
    // archive declares.
    put(trailing);
    return zip;
}

// Field offsets inside the records, for damaging them.
enum : uint32_t {
    // Each offset counts from the start of its own kind of record: directory_offsets[1] +
    // kTestDirCrc is the second entry's checksum in the directory. Methods, name lengths and entry
    // counts are 16 bits wide; checksums, sizes and the other offsets are 32.
    kTestLocalMethod = 8,
    kTestLocalCompressedSize = 18,
    kTestLocalNameLength = 26,
    kTestDirMethod = 10,
    kTestDirCrc = 16,
    kTestDirCompressedSize = 20,
    kTestDirUncompressedSize = 24,
    kTestDirNameLength = 28,
    kTestDirLocalOffset = 42,
    kTestEndEntriesOnDisk = 8,
    kTestEndTotalEntries = 10,
    kTestEndDirectorySize = 12,
    kTestEndDirectoryOffset = 16,
};
