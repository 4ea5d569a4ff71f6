// The library's compress and decompress functions on 10 MB beside zlib's own
// gzip calls on the same bytes (goal: within 1.2 times zlib's time), so the
// cost of the library and filter layers above zlib shows.

#include "QVFilters.h"

#include "QVExecContext.h"

#include "QVData.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Times gzip compression and decompression of one generated text, each through the library's
// functions and through direct zlib calls. The text is built once and shared; BenchData copies or
// wraps it as a data value that the calling benchmark releases. Both decompression benchmarks
// first compress the text with the library, outside the timed loop, and abort if that fails. All
// four rates are based on the uncompressed size, so they can be compared with each other.
constexpr size_t kBenchBytes = 10u * 1024 * 1024;

// Word-like text with some noise, compressible the way stack files are.
const std::vector<uint8_t>& BenchBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        static const char* const kWords[] = { "card ", "stack ", "button ", "field ", "the ",
            "put ", "into ", "of ", "end ", "mouseUp\n" };
        // A fixed seed makes the text, and so the work for the compressor, the same in each run.
        std::mt19937 generator(7);
        std::vector<uint8_t> result;
        result.reserve(kBenchBytes);
        while (result.size() < kBenchBytes) {
            // One draw serves every choice: the low four bits select noise one time in sixteen,
            // and higher bits pick the noise byte or the word. For example 0x120 pushes the byte
            // 0x01, while 0x35 gives index 3, "field ".
            uint32_t draw = generator();
            if (draw % 16 == 0) {
                result.push_back(uint8_t(draw >> 8));
                continue;
            }
            // The size is tested for each character too, so the last word is cut where needed and
            // the result is exactly kBenchBytes long.
            for (const char* word = kWords[(draw >> 4) % 10];
                 *word != 0 && result.size() < kBenchBytes; ++word)
                result.push_back(uint8_t(*word));
        }
        return result;
    }();
    return bytes;
}

// Returns a reference the caller must release. Without the data there is nothing to measure, so
// failure ends the program.
QVDataRef BenchData()
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    QVDataRef data = nullptr;
    if (!QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)) std::abort();
    return data;
}

void BM_ZlibGzipDeflate10MB(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    for (auto _ : state) {
        z_stream stream {};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own. Setup and teardown stay inside the loop, so they count in the time.
        deflateInit2(
            &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
        // Valid only after deflateInit2, as it depends on those settings. A buffer of this size
        // lets a single Z_FINISH call complete; with a smaller one deflate could return before the
        // stream end.
        uLong bound = deflateBound(&stream, uLong(bytes.size()));
        uint8_t* out = static_cast<uint8_t*>(std::malloc(bound));
        stream.next_in = const_cast<Bytef*>(bytes.data());
        stream.avail_in = uInt(bytes.size());
        stream.next_out = out;
        stream.avail_out = uInt(bound);
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
        deflateEnd(&stream);
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ZlibGzipDeflate10MB)->Unit(benchmark::kMillisecond);

void BM_LibraryCompress10MB(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVExecContext context;
    for (auto _ : state) {
        // Starts as null in each pass, so a failed call cannot be hidden by the result of the pass
        // before.
        QVDataRef compressed = nullptr;
        QVFiltersEvalCompress(context, data, compressed);
        if (compressed == nullptr) state.SkipWithError("compress failed");
        QVValueRelease(compressed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(data);
}
BENCHMARK(BM_LibraryCompress10MB)->Unit(benchmark::kMillisecond);

void BM_ZlibGzipInflate10MB(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVExecContext context;
    QVDataRef compressed = nullptr;
    QVFiltersEvalCompress(context, data, compressed);
    if (compressed == nullptr) std::abort();
    size_t length = QVDataGetLength(data);
    for (auto _ : state) {
        z_stream stream {};
        inflateInit2(&stream, MAX_WBITS + 16);
        // The original length is known, so the output fits exactly and one Z_FINISH call can reach
        // the stream end.
        uint8_t* out = static_cast<uint8_t*>(std::malloc(length));
        stream.next_in = QVDataGetBytePtr(compressed);
        stream.avail_in = QVDataGetLength(compressed);
        stream.next_out = out;
        stream.avail_out = uInt(length);
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&stream);
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
    QVValueRelease(compressed);
    QVValueRelease(data);
}
BENCHMARK(BM_ZlibGzipInflate10MB)->Unit(benchmark::kMillisecond);

void BM_LibraryDecompress10MB(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVExecContext context;
    QVDataRef compressed = nullptr;
    QVFiltersEvalCompress(context, data, compressed);
    if (compressed == nullptr) std::abort();
    for (auto _ : state) {
        // A new null reference for each pass, as in the compress loop, while the compressed input
        // is reused unchanged.
        QVDataRef decompressed = nullptr;
        QVFiltersEvalDecompress(context, compressed, decompressed);
        if (decompressed == nullptr) state.SkipWithError("decompress failed");
        QVValueRelease(decompressed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(compressed);
    QVValueRelease(data);
}
BENCHMARK(BM_LibraryDecompress10MB)->Unit(benchmark::kMillisecond);

} // namespace
