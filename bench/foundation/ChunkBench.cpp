// Benchmarks of text chunk iteration: the lines, items and words of a 50 MB
// text, stored natively and as UTF-16, beside plain memchr and ICU loops over
// the same data; and exact and caseless search through the whole UTF-16 text
// for a word it does not hold, the goal being caseless within three times
// exact.

#include "QVString.h"
#include "QVTextChunkIterator.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Measures how fast QVTextChunkIterator walks one large generated text and how fast
// QVStringFirstIndexOf scans it, with plain loops over the same characters as a scale. The text is
// built once on first use, wrapped as a native string, and copied from there to UTF-16, and the
// benchmarks share these three objects. CountChunks, MemchrCount, UnitsCount and SearchUnicode
// hold the timed loops, and most BM_ functions just choose the string, delimiter or option for
// them.
constexpr size_t kTextSize = 50 * 1024 * 1024;

// Lines of words and comma-separated items, like a typical script's data.
const std::string& NativeText()
{
    static const std::string text = [] {
        static const char* const kWords[] = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" };
        std::string out;
        // The loop stops after the line that crosses the target size. A line is 49 bytes (38 of
        // words, 10 of separators and the newline), so the spare 128 bytes cover the overshoot and
        // the string is not reallocated.
        out.reserve(kTextSize + 128);
        for (size_t line = 0; out.size() < kTextSize; ++line) {
            for (int word = 0; word < 8; ++word) {
                out += kWords[(line + word) % 8];
                // Words 2 and 5 are followed by a comma, so a line has two commas and three items.
                out += word % 3 == 2 ? ", " : " ";
            }
            out += '\n';
        }
        return out;
    }();
    return text;
}

QVStringRef NativeString()
{
    // Kept for the whole process, so callers must not release it.
    static QVStringRef string = [] {
        QVStringRef created = nullptr;
        QVStringCreateWithNativeChars(NativeText().data(), uint32_t(NativeText().size()), &created);
        return created;
    }();
    return string;
}

QVStringRef UnicodeString()
{
    static QVStringRef string = [] {
        QVStringRef copy = nullptr;
        // The text is plain ASCII, so the copy has as many UTF-16 units as the native text has
        // bytes, in twice the memory.
        QVStringUnicodeCopy(NativeString(), &copy);
        return copy;
    }();
    return string;
}

void CountChunks(benchmark::State& state, QVStringRef string, QVChunkType type)
{
    for (auto _ : state) {
        // A new iterator is needed for each round, since the last one has been run to its end;
        // making and destroying it is part of the time.
        std::unique_ptr<QVTextChunkIterator> iterator(
            QVTextChunkIteratorCreate(string, nullptr, type, kQVLineEndString, kQVCommaString, kQVStringCompareExact));
        uint32_t count = 0;
        while (iterator->Next())
            count += 1;
        benchmark::DoNotOptimize(count);
    }
    // The native size is used for the UTF-16 text too, so the rates compare by characters handled
    // and not by bytes of storage.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NativeText().size()));
}

// Counts delimiters and not chunks, so it gives a scale for the scanning speed and its count need
// not equal the iterator's.
void MemchrCount(benchmark::State& state, char delimiter)
{
    const std::string& text = NativeText();
    for (auto _ : state) {
        const char* cursor = text.data();
        const char* end = cursor + text.size();
        size_t count = 0;
        while (cursor < end) {
            const void* found = std::memchr(cursor, delimiter, size_t(end - cursor));
            if (found == nullptr)
                break;
            // Steps past the match. When the match is the last character the cursor equals the
            // end, and the loop stops without another search.
            cursor = static_cast<const char*>(found) + 1;
            count += 1;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void UnitsCount(benchmark::State& state, char16_t delimiter)
{
    const char16_t* units = QVStringGetCharPtr(UnicodeString());
    const char16_t* end = units + QVStringGetLength(UnicodeString());
    for (auto _ : state) {
        size_t count = 0;
        // The increment runs after a match only, so the cursor does not move beyond the end.
        for (const char16_t* cursor = units; (cursor = std::find(cursor, end, delimiter)) != end; ++cursor)
            count += 1;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NativeText().size()));
}

void BM_ChunkLinesNative(benchmark::State& state)
{
    CountChunks(state, NativeString(), kQVChunkTypeLine);
}

void BM_ChunkLinesNativeMemchr(benchmark::State& state)
{
    MemchrCount(state, '\n');
}

void BM_ChunkLinesUnicode(benchmark::State& state)
{
    CountChunks(state, UnicodeString(), kQVChunkTypeLine);
}

void BM_ChunkLinesUnicodeFind(benchmark::State& state)
{
    UnitsCount(state, u'\n');
}

void BM_ChunkItemsNative(benchmark::State& state)
{
    CountChunks(state, NativeString(), kQVChunkTypeItem);
}

void BM_ChunkItemsNativeMemchr(benchmark::State& state)
{
    MemchrCount(state, ',');
}

void BM_ChunkItemsUnicode(benchmark::State& state)
{
    CountChunks(state, UnicodeString(), kQVChunkTypeItem);
}

void BM_ChunkItemsUnicodeFind(benchmark::State& state)
{
    UnitsCount(state, u',');
}

void BM_ChunkWordsNative(benchmark::State& state)
{
    CountChunks(state, NativeString(), kQVChunkTypeWord);
}

void BM_ChunkWordsUnicode(benchmark::State& state)
{
    CountChunks(state, UnicodeString(), kQVChunkTypeWord);
}

void BM_ChunkWordsIcuBreakLoop(benchmark::State& state)
{
    const UChar* units = reinterpret_cast<const UChar*>(QVStringGetCharPtr(UnicodeString()));
    int32_t length = int32_t(QVStringGetLength(UnicodeString()));
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        // Opened inside the timed loop, as the iterator in CountChunks is, so both figures include
        // their set-up.
        UBreakIterator* iterator = ubrk_open(UBRK_WORD, "en_US", units, length, &status);
        size_t count = 0;
        for (int32_t boundary = ubrk_first(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
            // The status describes the stretch that ends at this boundary. In "gamma, " ICU also
            // stops after the comma and after the space, and both carry UBRK_WORD_NONE, so just
            // the word is counted.
            if (ubrk_getRuleStatus(iterator) != UBRK_WORD_NONE)
                count += 1;
        }
        ubrk_close(iterator);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NativeText().size()));
}

// Searches the whole UTF-16 text for a word that is not in it.
void SearchUnicode(benchmark::State& state, const char* word, QVStringCompareOption options)
{
    QVStringRef needle = nullptr;
    QVStringCreateWithCString(word, &needle);
    for (auto _ : state) {
        uint32_t offset = 0;
        // The word must be absent from the text: a match would end the search early, and the rate
        // below, worked out from the full size, would be too high.
        benchmark::DoNotOptimize(QVStringFirstIndexOf(UnicodeString(), needle, 0, options, &offset));
    }
    QVValueRelease(needle);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NativeText().size()));
}

void BM_SearchExactUnicode50MB(benchmark::State& state)
{
    // The word shares its first two letters with "zeta", which stands once in each line, so the
    // search meets a false start there about every 49 characters.
    SearchUnicode(state, "zebra", kQVStringCompareExact);
}

void BM_SearchCaselessUnicode50MB(benchmark::State& state)
{
    // The text is all lower case, so a search for capitals has to fold case to meet the same false
    // starts.
    SearchUnicode(state, "ZEBRA", kQVStringCompareCaseless);
}

} // namespace

// Three fixed rounds keep the run short, since each round goes through the full 50 MB.
BENCHMARK(BM_ChunkLinesNative)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkLinesNativeMemchr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkLinesUnicode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkLinesUnicodeFind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkItemsNative)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkItemsNativeMemchr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkItemsUnicode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkItemsUnicodeFind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkWordsNative)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkWordsUnicode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChunkWordsIcuBreakLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchExactUnicode50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchCaselessUnicode50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
