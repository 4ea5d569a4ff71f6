// Tagged values and strings through the byte streams, beside plain buffered
// fwrite and fread of the same bytes.

#include "QVByteStream.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVStackFileEncoding.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

// Four benchmarks form two pairs, each pair making the same round trip of write, rewind and read
// back, once through a memory byte stream and once through a temporary stdio file. The inputs are
// built before the timed loop and released after it, so an iteration covers opening, writing,
// reading and closing. The stdio side also builds a number or string from the bytes it reads, so
// that both halves of a pair end with value objects. main initializes the foundation before the
// first value is made and finalizes it after the last is released.
constexpr int kValueCount = 1000000;
constexpr size_t kStringBytes = 100u * 1024 * 1024;
constexpr uint32_t kStringLength = 1000;

// The number at each position holds that position, so the values run from 0 to 999999. The caller
// owns the references and gives them back through ReleaseAll.
std::vector<QVNumberRef> MakeNumbers()
{
    std::vector<QVNumberRef> numbers(kValueCount);
    for (int index = 0; index < kValueCount; index++)
        QVNumberCreateWithInteger(index, &numbers[index]);
    return numbers;
}

void ReleaseAll(std::vector<QVNumberRef>& numbers)
{
    for (QVNumberRef number : numbers)
        QVValueRelease(number);
}

void BM_TaggedValuesByteStream(benchmark::State& state)
{
    std::vector<QVNumberRef> numbers = MakeNumbers();
    for (auto _ : state) {
        QVByteStream* stream = QVByteStreamCreateMemory();
        for (QVNumberRef number : numbers)
            QVByteStreamWriteValue(number, stream);
        QVByteStreamSeekAbsolute(stream, 0);
        for (int index = 0; index < kValueCount; index++) {
            QVValueRef value = nullptr;
            QVByteStreamReadValue(value, stream);
            QVValueRelease(value);
        }
        QVByteStreamClose(&stream);
    }
    ReleaseAll(numbers);
    // A value counts as five bytes, a tag and a four-byte integer, once written and once read:
    // 1000000 * 5 * 2 = 10000000 bytes an iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * kValueCount * 5 * 2);
}
BENCHMARK(BM_TaggedValuesByteStream)->Unit(benchmark::kMillisecond);

void BM_TaggedValuesStdio(benchmark::State& state)
{
    std::vector<QVNumberRef> numbers = MakeNumbers();
    for (auto _ : state) {
        FILE* file = tmpfile();
        for (QVNumberRef number : numbers) {
            uint8_t tag = 3;
            // On a little-endian machine the swap puts the high byte first in the file: 1 becomes
            // 0x01000000 and is written as 00 00 00 01. The read loop swaps it back.
            uint32_t stored
                = __builtin_bswap32(static_cast<uint32_t>(QVNumberFetchAsInteger(number)));
            fwrite(&tag, 1, 1, file);
            fwrite(&stored, 4, 1, file);
        }
        // Stdio needs a reposition between writing and reading one stream; rewind also flushes
        // what is still buffered.
        rewind(file);
        for (int index = 0; index < kValueCount; index++) {
            uint8_t tag = 0;
            uint32_t stored = 0;
            if (fread(&tag, 1, 1, file) != 1 || fread(&stored, 4, 1, file) != 1) break;
            QVNumberRef number = nullptr;
            QVNumberCreateWithInteger(static_cast<int32_t>(__builtin_bswap32(stored)), &number);
            QVValueRelease(number);
        }
        fclose(file);
    }
    ReleaseAll(numbers);
    state.SetBytesProcessed(int64_t(state.iterations()) * kValueCount * 5 * 2);
}
BENCHMARK(BM_TaggedValuesStdio)->Unit(benchmark::kMillisecond);

QVStringRef MakeString()
{
    std::string text(kStringLength, 'x');
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), kStringLength, &string);
    return string;
}

void BM_StringsByteStream(benchmark::State& state)
{
    QVStringRef string = MakeString();
    // Integer division drops the remainder: 104857600 / 1000 gives 104857 strings.
    size_t count = kStringBytes / kStringLength;
    for (auto _ : state) {
        QVByteStream* stream = QVByteStreamCreateMemory();
        for (size_t index = 0; index < count; index++)
            QVByteStreamWriteString(string, stream, true);
        QVByteStreamSeekAbsolute(stream, 0);
        for (size_t index = 0; index < count; index++) {
            QVStringRef read = nullptr;
            QVByteStreamReadString(read, stream, true);
            QVValueRelease(read);
        }
        QVByteStreamClose(&stream);
    }
    QVValueRelease(string);
    // The rate is reckoned on the text alone, each way; the length prefixes are left out.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStringBytes) * 2);
}
BENCHMARK(BM_StringsByteStream)->Unit(benchmark::kMillisecond);

void BM_StringsStdio(benchmark::State& state)
{
    QVStringRef string = MakeString();
    size_t count = kStringBytes / kStringLength;
    std::vector<char> buffer(kStringLength);
    for (auto _ : state) {
        FILE* file = tmpfile();
        for (size_t index = 0; index < count; index++) {
            char* bytes = nullptr;
            uint32_t length = 0;
            QVStringConvertToUTF8(string, &bytes, &length);
            // The prefix has 16 bits, high byte first: 1000 is 0x03E8 and is written as 03 E8.
            // kStringLength must stay at or below 65535, or the cast would cut the length.
            uint16_t stored = __builtin_bswap16(static_cast<uint16_t>(length));
            fwrite(&stored, 2, 1, file);
            fwrite(bytes, 1, length, file);
            QVMemoryDeallocate(bytes);
        }
        rewind(file);
        for (size_t index = 0; index < count; index++) {
            uint16_t stored = 0;
            if (fread(&stored, 2, 1, file) != 1) break;
            uint32_t length = __builtin_bswap16(stored);
            // The buffer holds kStringLength bytes, which is enough because each 'x' is one byte
            // in UTF-8.
            if (fread(buffer.data(), 1, length, file) != length) break;
            QVStringRef read = nullptr;
            QVStringCreateWithBytes(
                reinterpret_cast<uint8_t*>(buffer.data()), length, 4, false, &read);
            QVValueRelease(read);
        }
        fclose(file);
    }
    QVValueRelease(string);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStringBytes) * 2);
}
BENCHMARK(BM_StringsStdio)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!QVFoundationInitialize()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVFoundationFinalize();
    return 0;
}
