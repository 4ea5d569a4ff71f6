// Extracting a 50 MB payload (50 deflated entries of 1 MB each) to files
// through the payload archive, beside the system's unzip (or, where it is
// missing, Python's zipfile) extracting the same archive file. Each
// iteration extracts every entry into a fresh folder.

#include "QVPayloadArchive.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int kEntryCount = 50;
constexpr size_t kEntryBytes = 1u << 20;

struct Payload {
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;
    std::string folder;
    std::string file;
};

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Text-like bytes that deflate to about a third of their size.
std::string EntryData(int seed)
{
    std::string data(kEntryBytes, '\0');
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (char& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = "etaoin shrdlu\ncmfwyp0123456789"[(state >> 16) % 30];
    }
    return data;
}

const Payload& ThePayload()
{
    static Payload payload = [] {
        Payload made;
        std::vector<uint8_t> directory;
        for (int index = 0; index < kEntryCount; ++index) {
            std::string name = "item" + std::to_string(index) + ".txt";
            std::string data = EntryData(index);
            uLongf size = compressBound(uLong(data.size()));
            std::vector<uint8_t> packed(size);
            z_stream stream {};
            deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            stream.next_in = reinterpret_cast<Bytef*>(data.data());
            stream.avail_in = uInt(data.size());
            stream.next_out = packed.data();
            stream.avail_out = uInt(packed.size());
            deflate(&stream, Z_FINISH);
            packed.resize(stream.total_out);
            deflateEnd(&stream);
            uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
            uint32_t offset = uint32_t(made.bytes.size());
            for (std::vector<uint8_t>* out : { &made.bytes, &directory }) {
                bool central = out == &directory;
                Put32(*out, central ? 0x02014B50 : 0x04034B50);
                if (central) Put16(*out, 20);
                Put16(*out, 20);
                Put16(*out, 0);
                Put16(*out, 8);
                Put32(*out, 0);
                Put32(*out, crc);
                Put32(*out, uint32_t(packed.size()));
                Put32(*out, uint32_t(data.size()));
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
                if (!central) out->insert(out->end(), packed.begin(), packed.end());
            }
            made.names.push_back(name);
        }
        uint32_t directory_offset = uint32_t(made.bytes.size());
        made.bytes.insert(made.bytes.end(), directory.begin(), directory.end());
        Put32(made.bytes, 0x06054B50);
        Put16(made.bytes, 0);
        Put16(made.bytes, 0);
        Put16(made.bytes, kEntryCount);
        Put16(made.bytes, kEntryCount);
        Put32(made.bytes, uint32_t(directory.size()));
        Put32(made.bytes, directory_offset);
        Put16(made.bytes, 0);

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

std::string FreshFolder(const char* name)
{
    std::string folder = ThePayload().folder + "/" + name;
    std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    if (system(command.c_str()) != 0) return ThePayload().folder;
    return folder;
}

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
        QVPayloadArchive* archive = nullptr;
        QVPayloadArchiveOpen(payload.bytes.data(), uint32_t(payload.bytes.size()), archive);
        for (const std::string& name : payload.names) {
            QVStringRef item = nullptr;
            QVStringCreateWithCString(name.c_str(), &item);
            FILE* file = fopen((folder + "/" + name).c_str(), "wb");
            if (file == nullptr || !QVPayloadArchiveExtractEntry(archive, item, WriteChunk, file))
                state.SkipWithError("extraction failed");
            if (file != nullptr) fclose(file);
            QVValueRelease(item);
        }
        QVPayloadArchiveClose(archive);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntryCount * int64_t(kEntryBytes));
}
BENCHMARK(BM_PayloadExtractToFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceExtractToFiles(benchmark::State& state)
{
    const Payload& payload = ThePayload();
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
