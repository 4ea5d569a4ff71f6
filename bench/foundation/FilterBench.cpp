// Benchmarks of the data filters on 50 MB of data: base64 both ways beside a
// plain table-driven loop that writes the same text, and gzip compression and
// decompression beside zlib's own gzip streams (deflate and inflate with the
// gzip wrapper) on the same bytes, so the cost of the filter layer shows.

#include "QVData.h"
#include "QVFilter.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Each benchmark gets its input from BenchBytes, a buffer built once and shared, or from
// BenchData, which wraps a copy or view of it in a data object the benchmark must release. Input
// is prepared before the timing loop; inside it each pass produces a fresh result and frees it
// again, so allocation counts on both sides of every comparison. The decoding benchmarks first
// encode or compress that input themselves. All rates are figured from the unencoded size, which
// makes the two directions comparable.
constexpr size_t kBenchBytes = 50u * 1024 * 1024;

// Word-like text with some noise: compressible the way documents and stack
// files are, neither trivially nor not at all.
const std::vector<uint8_t>& BenchBytes()
{
    // Built on the first call and kept for the rest of the run, so whichever benchmark asks first
    // pays for it before its own loop starts. The fixed seed gives each run the same bytes.
    static const std::vector<uint8_t> bytes = [] {
        static const char* const kWords[] = { "card ", "stack ", "button ", "field ", "the ",
            "put ", "into ", "of ", "end ", "mouseUp\n" };
        std::mt19937 generator(42);
        std::vector<uint8_t> result;
        result.reserve(kBenchBytes);
        while (result.size() < kBenchBytes) {
            uint32_t draw = generator();
            // About one draw in 16 adds a noise byte taken from bits 8 to 15. The others pick a
            // word from the bits above the lowest four, which this test has already used.
            if (draw % 16 == 0) {
                result.push_back(uint8_t(draw >> 8));
                continue;
            }
            // The size is tested for each character too, so the last word may be cut short and the
            // buffer ends at exactly kBenchBytes.
            for (const char* word = kWords[(draw >> 4) % 10];
                 *word != 0 && result.size() < kBenchBytes; ++word)
                result.push_back(uint8_t(*word));
        }
        return result;
    }();
    return bytes;
}

// The caller owns the returned reference and has to release it. Failure aborts, as there is no
// benchmark state here to report it to.
QVDataRef BenchData()
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    QVDataRef data = nullptr;
    if (!QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)) std::abort();
    return data;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The baseline: the same 72-character lines, written by the most direct loop.
size_t PlainBase64Encode(const uint8_t* in, size_t count, char* out)
{
    // Writes no terminator and does not check the room in out; the caller must allow four
    // characters per group of three bytes, one line feed per 54 bytes and a padded last group.
    char* start = out;
    size_t column = 0;
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t bits = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[bits >> 18];
        *out++ = kAlphabet[(bits >> 12) & 63];
        *out++ = kAlphabet[(bits >> 6) & 63];
        *out++ = kAlphabet[bits & 63];
        // 18 groups of four make a line, that is 54 input bytes. The line feed follows a full line
        // at once, so input of exactly 54 bytes ends in one.
        if ((column += 4) == 72) {
            *out++ = '\n';
            column = 0;
        }
    }
    // One or two bytes are left over. The missing ones count as zero bits: one byte gives two
    // characters and "==", two bytes give three characters and "=". The 50 MB input leaves two.
    if (i < count) {
        uint32_t bits = uint32_t(in[i]) << 16;
        if (i + 1 < count) bits |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[bits >> 18];
        *out++ = kAlphabet[(bits >> 12) & 63];
        *out++ = i + 1 < count ? kAlphabet[(bits >> 6) & 63] : '=';
        *out++ = '=';
    }
    return size_t(out - start);
}

// The baseline decoder: skips line feeds, stops at padding.
size_t PlainBase64Decode(const char* in, size_t count, uint8_t* out)
{
    // Inverts kAlphabet into 256 entries, with -1 for any byte outside it. Built once, on the
    // first call.
    static const auto table = [] {
        std::vector<int> values(256, -1);
        for (int i = 0; i < 64; ++i)
            values[uint8_t(kAlphabet[i])] = i;
        return values;
    }();
    uint8_t* start = out;
    uint32_t bits = 0;
    int filled = 0;
    for (size_t i = 0; i < count; ++i) {
        int value = table[uint8_t(in[i])];
        // Has to come before the test for negative values: '=' is not in the alphabet either, and
        // would otherwise be skipped like a line feed instead of ending the text.
        if (in[i] == '=') break;
        if (value < 0) continue;
        bits = (bits << 6) | uint32_t(value);
        if (++filled == 4) {
            *out++ = uint8_t(bits >> 16);
            *out++ = uint8_t(bits >> 8);
            *out++ = uint8_t(bits);
            filled = 0;
            bits = 0;
        }
    }
    // A short last group holds 12 or 18 bits, of which the lowest 4 or 2 are filler. For "TWE="
    // three values give 18 bits: shifting by 10 yields 77 ('M'), and shifting by 2 yields 97 ('a')
    // once cut to a byte.
    if (filled >= 2) *out++ = uint8_t(bits >> (filled == 3 ? 10 : 4));
    if (filled == 3) *out++ = uint8_t(bits >> 2);
    return size_t(out - start);
}

void BM_PlainBase64EncodeLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    for (auto _ : state) {
        // Four characters per whole group, a line feed per 54 bytes, and 8 spare that cover the
        // padded last group. The filter allocates its result too, so this allocation stays inside
        // the timing.
        char* out = static_cast<char*>(std::malloc(bytes.size() / 3 * 4 + bytes.size() / 54 + 8));
        benchmark::DoNotOptimize(PlainBase64Encode(bytes.data(), bytes.size(), out));
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainBase64EncodeLoop)->Unit(benchmark::kMillisecond);

void BM_FiltersBase64Encode(benchmark::State& state)
{
    QVDataRef data = BenchData();
    for (auto _ : state) {
        QVStringRef text = nullptr;
        if (!QVFiltersBase64Encode(data, &text)) state.SkipWithError("encode failed");
        QVValueRelease(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(data);
}
BENCHMARK(BM_FiltersBase64Encode)->Unit(benchmark::kMillisecond);

void BM_PlainBase64DecodeLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    std::vector<char> text(bytes.size() / 3 * 4 + bytes.size() / 54 + 8);
    // The first size is an upper bound; cutting the text to the count written keeps the unused
    // tail away from the decoder.
    text.resize(PlainBase64Encode(bytes.data(), bytes.size(), text.data()));
    for (auto _ : state) {
        // Line feeds are counted as if they were text, so this is somewhat more than the decoder
        // writes; the 3 extra bytes cover the division rounding down.
        uint8_t* out = static_cast<uint8_t*>(std::malloc(text.size() / 4 * 3 + 3));
        benchmark::DoNotOptimize(PlainBase64Decode(text.data(), text.size(), out));
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainBase64DecodeLoop)->Unit(benchmark::kMillisecond);

void BM_FiltersBase64Decode(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVStringRef text = nullptr;
    if (!QVFiltersBase64Encode(data, &text)) std::abort();
    for (auto _ : state) {
        QVDataRef decoded = nullptr;
        if (!QVFiltersBase64Decode(text, &decoded)) state.SkipWithError("decode failed");
        QVValueRelease(decoded);
    }
    // Counts decoded bytes, not characters of text, to match the plain loop's figure.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(text);
    QVValueRelease(data);
}
BENCHMARK(BM_FiltersBase64Decode)->Unit(benchmark::kMillisecond);

// zlib's own gzip member (window bits 15 + 16), deflated in one finishing
// call like the filter's.
void BM_ZlibGzipDeflate(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchBytes();
    for (auto _ : state) {
        // Zeroing the stream leaves its allocator hooks null, which makes zlib use its own
        // defaults.
        z_stream stream {};
        deflateInit2(
            &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
        // Must follow deflateInit2, since the bound depends on the settings and wrapper held in
        // the stream. With this much room a single Z_FINISH call can complete, so anything but
        // Z_STREAM_END is an error.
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
BENCHMARK(BM_ZlibGzipDeflate)->Unit(benchmark::kMillisecond);

void BM_FiltersCompress(benchmark::State& state)
{
    QVDataRef data = BenchData();
    for (auto _ : state) {
        QVDataRef compressed = nullptr;
        if (!QVFiltersCompress(data, &compressed)) state.SkipWithError("compress failed");
        QVValueRelease(compressed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(data);
}
BENCHMARK(BM_FiltersCompress)->Unit(benchmark::kMillisecond);

// zlib's own gzip reader into a buffer of the known size: the fastest
// possible, since it needs no growth.
void BM_ZlibGzipInflate(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVDataRef compressed = nullptr;
    // The filter makes the input for zlib's reader, so both decompression benchmarks work on the
    // same kind of stream. Window bits of MAX_WBITS + 16 accept only the gzip format.
    if (!QVFiltersCompress(data, &compressed)) std::abort();
    size_t length = QVDataGetLength(data);
    for (auto _ : state) {
        z_stream stream {};
        inflateInit2(&stream, MAX_WBITS + 16);
        uint8_t* out = static_cast<uint8_t*>(std::malloc(length));
        stream.next_in = QVDataGetBytePtr(compressed);
        stream.avail_in = QVDataGetLength(compressed);
        stream.next_out = out;
        stream.avail_out = uInt(length);
        // Z_STREAM_END is reached only after the trailer has been read and checked, so a stream
        // cut short counts as a failure even if all the output arrived.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&stream);
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
    QVValueRelease(compressed);
    QVValueRelease(data);
}
BENCHMARK(BM_ZlibGzipInflate)->Unit(benchmark::kMillisecond);

void BM_FiltersDecompress(benchmark::State& state)
{
    QVDataRef data = BenchData();
    QVDataRef compressed = nullptr;
    if (!QVFiltersCompress(data, &compressed)) std::abort();
    for (auto _ : state) {
        QVDataRef decompressed = nullptr;
        if (!QVFiltersDecompress(compressed, &decompressed))
            state.SkipWithError("decompress failed");
        QVValueRelease(decompressed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(QVDataGetLength(data)));
    QVValueRelease(compressed);
    QVValueRelease(data);
}
BENCHMARK(BM_FiltersDecompress)->Unit(benchmark::kMillisecond);

} // namespace
