// Extracting a 50 MB payload (50 deflated entries of 1 MB each) to files
// through the payload archive, beside the system's unzip (or, where it is
// missing, Python's zipfile) extracting the same archive file. Each
// iteration extracts every entry into a fresh folder. And opening a payload
// of 65,536 entries (ZIP64 end records) and finding every entry by its name
// through the archive's index; run_payload_lookup_bench.py runs Python 3
// building a dict of the same 65,536 names and looking each up beside it
// (goal: within three times its time).

#include "QVPayloadArchive.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The code builds two ZIP archives by hand in memory and measures reading them back. PutEntry
// grows the archive and its directory side by side; the builders then append the directory and the
// end records, so offsets are taken from the vector's size just before each part is added. Both
// archives are function statics, built on first use and shared by later runs, and each benchmark
// asks for its archive before its timed loop. The first archive is also saved to disk, because the
// reference tool needs a file while the engine reads the bytes from memory.
constexpr int kEntryCount = 50;
constexpr size_t kEntryBytes = 1u << 20;

struct Payload {
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;
    std::string folder;
    std::string file;
};

// Writes the low 16 bits, low byte first, as ZIP fields require: 0x1234 becomes 34 12. Higher bits
// are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// The low half goes first, so the signature 0x04034B50 comes out as 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One entry: its local header and data onto the archive, its directory
// record onto the directory.
void PutEntry(std::vector<uint8_t>& archive, std::vector<uint8_t>& directory, const std::string& name,
    uint32_t method, uint32_t crc, const uint8_t* packed, uint32_t packed_size, uint32_t size)
{
    // Taken before the loop, whose first pass grows the archive; the directory record must point
    // at the start of the local header.
    uint32_t offset = uint32_t(archive.size());
    // The two headers share most of their fields in the same order, so one pass writes each and
    // the central flag adds what only the directory record has. Without the name, that makes 30
    // bytes for the local header and 46 for the directory record.
    for (std::vector<uint8_t>* out : { &archive, &directory }) {
        bool central = out == &directory;
        Put32(*out, central ? 0x02014B50 : 0x04034B50);
        if (central) Put16(*out, 20);
        Put16(*out, 20);
        Put16(*out, 0);
        Put16(*out, method);
        Put32(*out, 0);
        Put32(*out, crc);
        Put32(*out, packed_size);
        Put32(*out, size);
        Put16(*out, uint16_t(name.size()));
        Put16(*out, 0);
        if (central) {
            Put16(*out, 0);
            Put16(*out, 0);
            Put16(*out, 0);
            Put32(*out, 0);
            Put32(*out, offset);
        }
        out->insert(out->end(), name.begin(), name.end());
        if (!central) out->insert(out->end(), packed, packed + packed_size);
    }
}

// Text-like bytes that deflate to about a third of their size.
std::string EntryData(int seed)
{
    std::string data(kEntryBytes, '\0');
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (char& byte : data) {
        // The generator depends only on the seed, so the data is the same in every run. The
        // character is picked from the upper bits because the low bits of such a generator repeat
        // after short periods.
        state = state * 1103515245u + 12345u;
        byte = "etaoin shrdlu\ncmfwyp0123456789"[(state >> 16) % 30];
    }
    return data;
}

// The lambda runs once, on the first call; later calls return the same payload. A caller that
// wants the building left out of its timing has to call this before its loop.
const Payload& ThePayload()
{
    static Payload payload = [] {
        Payload made;
        std::vector<uint8_t> directory;
        for (int index = 0; index < kEntryCount; ++index) {
            std::string name = "item" + std::to_string(index) + ".txt";
            std::string data = EntryData(index);
            // Room for the worst case, so that a single deflate call with Z_FINISH can complete;
            // the vector is cut to the real size afterwards.
            uLongf size = compressBound(uLong(data.size()));
            std::vector<uint8_t> packed(size);
            z_stream stream {};
            // Negative window bits give a raw deflate stream without zlib's header and checksum,
            // which is the form a ZIP entry holds.
            deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            stream.next_in = reinterpret_cast<Bytef*>(data.data());
            stream.avail_in = uInt(data.size());
            stream.next_out = packed.data();
            stream.avail_out = uInt(packed.size());
            deflate(&stream, Z_FINISH);
            packed.resize(stream.total_out);
            deflateEnd(&stream);
            // The checksum covers the data before compression, as the format asks.
            uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
            PutEntry(made.bytes, directory, name, 8, crc, packed.data(), uint32_t(packed.size()),
                uint32_t(data.size()));
            made.names.push_back(name);
        }
        uint32_t directory_offset = uint32_t(made.bytes.size());
        made.bytes.insert(made.bytes.end(), directory.begin(), directory.end());
        // The end record closes the archive: entry counts, then the directory's size and its
        // offset, and a zero comment length.
        Put32(made.bytes, 0x06054B50);
        Put16(made.bytes, 0);
        Put16(made.bytes, 0);
        Put16(made.bytes, kEntryCount);
        Put16(made.bytes, kEntryCount);
        Put32(made.bytes, uint32_t(directory.size()));
        Put32(made.bytes, directory_offset);
        Put16(made.bytes, 0);

        // A writable array, since mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/qv-payload-bench-XXXXXX";
        made.folder = mkdtemp(folder) != nullptr ? folder : "/tmp";
        made.file = made.folder + "/payload.zip";
        FILE* file = fopen(made.file.c_str(), "wb");
        if (file != nullptr) {
            fwrite(made.bytes.data(), 1, made.bytes.size(), file);
            fclose(file);
        }
        return made;
    }();
    return payload;
}

// Empties and recreates the named folder under the payload's own, so files from an earlier
// iteration are not overwritten. If the shell command fails, the payload's folder itself is
// returned.
std::string FreshFolder(const char* name)
{
    std::string folder = ThePayload().folder + "/" + name;
    std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    if (system(command.c_str()) != 0) return ThePayload().folder;
    return folder;
}

// The context is the open FILE of the entry being extracted. A short write returns false.
bool WriteChunk(void* context, const uint8_t* bytes, uint32_t length, uint32_t, uint32_t)
{
    return fwrite(bytes, 1, length, static_cast<FILE*>(context)) == length;
}

void BM_PayloadExtractToFiles(benchmark::State& state)
{
    const Payload& payload = ThePayload();
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = FreshFolder("engine");
        state.ResumeTiming();
        // Opening is inside the timed part, as the reference tool also has to open and read the
        // archive's directory.
        QVPayloadArchive* archive = nullptr;
        QVPayloadArchiveOpen(payload.bytes.data(), uint32_t(payload.bytes.size()), archive);
        for (const std::string& name : payload.names) {
            QVStringRef item = nullptr;
            QVStringCreateWithCString(name.c_str(), &item);
            FILE* file = fopen((folder + "/" + name).c_str(), "wb");
            // The null test comes first, so no extraction starts without a file to write to.
            if (file == nullptr || !QVPayloadArchiveExtractEntry(archive, item, WriteChunk, file))
                state.SkipWithError("extraction failed");
            if (file != nullptr) fclose(file);
            QVValueRelease(item);
        }
        QVPayloadArchiveClose(archive);
    }
    // The rate counts extracted bytes, not packed ones: 50 * 1048576 = 52428800 an iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * int64_t(kEntryBytes));
}
BENCHMARK(BM_PayloadExtractToFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceExtractToFiles(benchmark::State& state)
{
    const Payload& payload = ThePayload();
    // Checked once before the loop; the label records which tool the figures belong to.
    bool have_unzip = system("command -v unzip >/dev/null 2>&1") == 0;
    state.SetLabel(have_unzip ? "unzip" : "python zipfile");
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = FreshFolder("reference");
        std::string command = have_unzip
            ? "unzip -q -o '" + payload.file + "' -d '" + folder + "'"
            : "/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' '"
                + payload.file + "' '" + folder + "'";
        state.ResumeTiming();
        if (system(command.c_str()) != 0) state.SkipWithError("the reference extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * int64_t(kEntryBytes));
}
// The work is a child process's: only wall time compares.
BENCHMARK(BM_ReferenceExtractToFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr uint32_t kManyEntries = 65536;

// A payload of 65,536 stored one-byte entries "item-NNNNN.txt", with ZIP64
// end records since the end record counts at most 65,535.
const std::vector<uint8_t>& ManyEntries(std::vector<std::string>& r_names)
{
    // Declared before bytes because the initializer below fills it.
    static std::vector<std::string> names;
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> made;
        std::vector<uint8_t> directory;
        for (uint32_t index = 0; index < kManyEntries; ++index) {
            char name[32];
            snprintf(name, sizeof name, "item-%05u.txt", index);
            names.push_back(name);
            uint8_t data = uint8_t('0' + index % 10);
            uint32_t crc = uint32_t(crc32(0, &data, 1));
            PutEntry(made, directory, name, 0, crc, &data, 1, 1);
        }
        // Each name has 14 characters, so a local entry takes 30 + 14 + 1 = 45 bytes and the
        // directory starts at 65536 * 45 = 2949120.
        uint32_t directory_offset = uint32_t(made.size());
        made.insert(made.end(), directory.begin(), directory.end());
        uint32_t record = uint32_t(made.size());
        Put32(made, 0x06064B50);
        // The record's size leaves out the signature and this eight-byte size field: 2 + 2 + 4 + 4
        // + 4 * 8 = 44.
        Put32(made, 44);
        Put32(made, 0);
        Put16(made, 45);
        Put16(made, 45);
        Put32(made, 0);
        Put32(made, 0);
        // Entries on this disk, entries in all, directory size and directory offset, each as eight
        // bytes with the low half first.
        for (uint64_t value : { uint64_t(kManyEntries), uint64_t(kManyEntries), uint64_t(directory.size()),
                 uint64_t(directory_offset) }) {
            Put32(made, uint32_t(value));
            Put32(made, uint32_t(value >> 32));
        }
        // The locator, which leads a reader from the end of the archive back to the ZIP64 record.
        // Its eight-byte offset is written as record and a zero high half.
        Put32(made, 0x07064B50);
        Put32(made, 0);
        Put32(made, record);
        Put32(made, 0);
        Put32(made, 1);
        Put32(made, 0x06054B50);
        Put16(made, 0);
        Put16(made, 0);
        // 0xFFFF in both counts sends the reader to the ZIP64 record for the real number. The
        // directory's size and offset still fit in 32 bits and are given as they are.
        Put16(made, 0xFFFF);
        Put16(made, 0xFFFF);
        Put32(made, uint32_t(directory.size()));
        Put32(made, directory_offset);
        Put16(made, 0);
        return made;
    }();
    r_names = names;
    return bytes;
}

void BM_PayloadFindEveryName(benchmark::State& state)
{
    std::vector<std::string> names;
    const std::vector<uint8_t>& bytes = ManyEntries(names);
    std::vector<QVStringRef> items;
    // The name strings are made outside the timed loop, so only opening and lookup are measured.
    for (const std::string& name : names) {
        QVStringRef item = nullptr;
        QVStringCreateWithCString(name.c_str(), &item);
        items.push_back(item);
    }
    for (auto _ : state) {
        QVPayloadArchive* archive = nullptr;
        QVPayloadArchiveOpen(bytes.data(), uint32_t(bytes.size()), archive);
        // A wrong entry count would make the lookups measure something else, and a null archive
        // could not be read, so both stop the run.
        if (archive == nullptr || archive->entry_count != kManyEntries) {
            state.SkipWithError("the payload did not open whole");
            break;
        }
        QVPayloadEntryInfo info;
        for (QVStringRef item : items)
            if (!QVPayloadArchiveDescribeEntry(archive, item, info)) state.SkipWithError("a name was not found");
        QVPayloadArchiveClose(archive);
    }
    for (QVStringRef item : items) QVValueRelease(item);
    state.SetItemsProcessed(int64_t(state.iterations()) * kManyEntries);
}
BENCHMARK(BM_PayloadFindEveryName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!QVFoundationInitialize()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string command = "rm -rf '" + ThePayload().folder + "'";
    if (system(command.c_str()) != 0) return 1;
    QVFoundationFinalize();
    return 0;
}
