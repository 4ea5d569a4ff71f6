// Benchmarks of string creation from native bytes and from UTF-16 code units,
// short (16 bytes) and long (4 KB), beside a baseline that only allocates and
// copies the same bytes, so the cost of the string layer itself shows.

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Latin text with some upper-half native characters, so that the UTF-16 input
// needs the full code page mapping and still ends up stored natively.
std::vector<char> NativeText(size_t bytes)
{
    static const char kPattern[] = "Caf\xE9 na\xEFve \x80 12 r\xE9sum\xE9 ";
    std::vector<char> text(bytes);
    for (size_t i = 0; i < bytes; ++i)
        text[i] = kPattern[i % (sizeof kPattern - 1)];
    return text;
}

std::vector<QVChar> UnicodeText(size_t units)
{
    std::vector<char> native = NativeText(units);
    std::vector<QVChar> text(units);
    for (size_t i = 0; i < units; ++i)
        text[i] = QVUnicodeCharMapFromNative(native[i]);
    return text;
}

// Times one creation function over the same text again and again.
template<typename Unit, typename Create>
void TimeCreation(benchmark::State& state, const std::vector<Unit>& text, Create create)
{
    for (auto _ : state) {
        QVStringRef string;
        if (!create(text.data(), uint32_t(text.size()), &string)) {
            state.SkipWithError("creation failed");
            break;
        }
        benchmark::DoNotOptimize(string);
        QVValueRelease(string);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// What any copy of the text costs: allocating and filling a terminated buffer.
template<typename Unit> void TimeMallocCopy(benchmark::State& state, const std::vector<Unit>& text)
{
    for (auto _ : state) {
        Unit* copy = static_cast<Unit*>(std::malloc((text.size() + 1) * sizeof(Unit)));
        std::memcpy(copy, text.data(), text.size() * sizeof(Unit));
        copy[text.size()] = 0;
        benchmark::DoNotOptimize(copy);
        std::free(copy);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_BaselineMallocCopy(benchmark::State& state)
{
    TimeMallocCopy(state, NativeText(size_t(state.range(0))));
}

void BM_StringCreateWithNativeChars(benchmark::State& state)
{
    TimeCreation(state, NativeText(size_t(state.range(0))), QVStringCreateWithNativeChars);
}

// The same bytes as UTF-16 input: 16 B is 8 code units, 4 KB is 2048.
void BM_BaselineMallocCopyUnicode(benchmark::State& state)
{
    TimeMallocCopy(state, UnicodeText(size_t(state.range(0)) / sizeof(QVChar)));
}

void BM_StringCreateWithChars(benchmark::State& state)
{
    TimeCreation(state, UnicodeText(size_t(state.range(0)) / sizeof(QVChar)), QVStringCreateWithChars);
}

// UTF-16 input that has to stay UTF-16 (one character outside the code page
// at the end): the mapping runs to the end, then the units are copied.
void BM_StringCreateWithCharsNotNative(benchmark::State& state)
{
    std::vector<QVChar> text = UnicodeText(size_t(state.range(0)) / sizeof(QVChar));
    text.back() = 0x03A9;
    TimeCreation(state, text, QVStringCreateWithChars);
}

} // namespace

BENCHMARK(BM_BaselineMallocCopy)->Arg(16)->Arg(4096);
BENCHMARK(BM_StringCreateWithNativeChars)->Arg(16)->Arg(4096);
BENCHMARK(BM_BaselineMallocCopyUnicode)->Arg(16)->Arg(4096);
BENCHMARK(BM_StringCreateWithChars)->Arg(16)->Arg(4096);
BENCHMARK(BM_StringCreateWithCharsNotNative)->Arg(16)->Arg(4096);

// ---------------------------------------------------------------------------
// Comparison, search and hashing, each beside a baseline on the same data:
// memcmp and memmem for native text, ICU's u_strCaseCompare for caseless
// comparison and u_strFindFirst for UTF-16 search.

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMegabyte = 1 << 20;

// About 1 MB of lower-case words (seeded, so every run sees the same text),
// ending in a needle that occurs nowhere else.
std::string MakeText(bool uppercase)
{
    static const char* const kWords[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy",
        "dog", "and", "then", "some", "more", "words", "of", "text", "follow" };
    std::string text;
    uint32_t seed = 12345;
    while (text.size() < kMegabyte - 16) {
        seed = seed * 1103515245u + 12345u;
        text += kWords[(seed >> 16) % 16];
        text += ' ';
    }
    text += "zebra crossing";
    if (uppercase) {
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

struct CompareData {
    std::string lower = MakeText(false);
    std::string lower_copy = lower;
    std::string upper = MakeText(true);
    std::u16string wide_lower = Widen(lower);
    std::u16string wide_upper = Widen(upper);
    QVStringRef native_lower = nullptr;
    QVStringRef native_lower_copy = nullptr;
    QVStringRef native_upper = nullptr;
    QVStringRef unicode_lower = nullptr;
    QVStringRef needle = nullptr;
    QVStringRef needle_upper = nullptr;

    CompareData()
    {
        QVStringCreateWithNativeChars(lower.data(), uint32_t(lower.size()), &native_lower);
        QVStringCreateWithNativeChars(
            lower_copy.data(), uint32_t(lower_copy.size()), &native_lower_copy);
        QVStringCreateWithNativeChars(upper.data(), uint32_t(upper.size()), &native_upper);
        QVStringUnicodeCopy(native_lower, &unicode_lower);
        QVStringCreateWithCString("zebra", &needle);
        QVStringCreateWithCString("ZEBRA", &needle_upper);
    }
};

CompareData& Data()
{
    static CompareData* s_data = new CompareData;
    return *s_data;
}

// Runs the operation over the 1 MB data and reports its throughput.
template<typename Operation> void OverText(benchmark::State& state, Operation operation)
{
    CompareData& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(operation(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.lower.size()));
}

int32_t CaseCompareICU(const std::u16string& a, const std::u16string& b)
{
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
        reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()), U_FOLD_CASE_DEFAULT, &status);
}

const UChar* FindFirstICU(const std::u16string& text, const char16_t* needle, int32_t length)
{
    return u_strFindFirst(reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
        reinterpret_cast<const UChar*>(needle), length);
}

uint32_t FirstIndexOf(QVStringRef text, QVStringRef needle, QVStringCompareOption options)
{
    uint32_t offset = 0;
    QVStringFirstIndexOf(text, needle, 0, options, &offset);
    return offset;
}

// Equality and order of two equal 1 MB native texts.

void BM_CompareExactNative(benchmark::State& state)
{
    OverText(state,
        [](CompareData& d) { return QVStringIsEqualTo(d.native_lower, d.native_lower_copy, 0); });
}
BENCHMARK(BM_CompareExactNative);

void BM_CompareExactNativeBaselineMemcmp(benchmark::State& state)
{
    OverText(state, [](CompareData& d) {
        return std::memcmp(d.lower.data(), d.lower_copy.data(), d.lower.size());
    });
}
BENCHMARK(BM_CompareExactNativeBaselineMemcmp);

void BM_CompareToExactNative(benchmark::State& state)
{
    OverText(state,
        [](CompareData& d) { return QVStringCompareTo(d.native_lower, d.native_lower_copy, 0); });
}
BENCHMARK(BM_CompareToExactNative);

// Caseless equality of a 1 MB text and its upper-case form.

void BM_CompareCaselessNative(benchmark::State& state)
{
    OverText(
        state, [](CompareData& d) { return QVStringIsEqualTo(d.native_lower, d.native_upper, 2); });
}
BENCHMARK(BM_CompareCaselessNative);

void BM_CompareCaselessBaselineICU(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return CaseCompareICU(d.wide_lower, d.wide_upper); });
}
BENCHMARK(BM_CompareCaselessBaselineICU);

// A short needle at the end of 1 MB of native text.

void BM_SearchExactNative(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return FirstIndexOf(d.native_lower, d.needle, 0); });
}
BENCHMARK(BM_SearchExactNative);

void BM_SearchExactNativeBaselineMemmem(benchmark::State& state)
{
    OverText(
        state, [](CompareData& d) { return memmem(d.lower.data(), d.lower.size(), "zebra", 5); });
}
BENCHMARK(BM_SearchExactNativeBaselineMemmem);

void BM_SearchCaselessNative(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return FirstIndexOf(d.native_lower, d.needle_upper, 2); });
}
BENCHMARK(BM_SearchCaselessNative);

// The same needle in the same text stored as UTF-16.

void BM_SearchExactUnicode(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return FirstIndexOf(d.unicode_lower, d.needle, 0); });
}
BENCHMARK(BM_SearchExactUnicode);

void BM_SearchExactUnicodeBaselineICU(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return FindFirstICU(d.wide_lower, u"zebra", 5); });
}
BENCHMARK(BM_SearchExactUnicodeBaselineICU);

void BM_SearchCaselessUnicode(benchmark::State& state)
{
    OverText(
        state, [](CompareData& d) { return FirstIndexOf(d.unicode_lower, d.needle_upper, 2); });
}
BENCHMARK(BM_SearchCaselessUnicode);

// Hashing: 1 MB, and short name-sized texts as names hash them.

void BM_HashExactNative(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return QVStringHash(d.native_lower, 0); });
}
BENCHMARK(BM_HashExactNative);

void BM_HashNativeBaselineFNV(benchmark::State& state)
{
    OverText(
        state, [](CompareData& d) { return QVHashNativeChars(d.lower.data(), d.lower.size()); });
}
BENCHMARK(BM_HashNativeBaselineFNV);

void BM_HashCaselessNative(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return QVStringHash(d.native_upper, 3); });
}
BENCHMARK(BM_HashCaselessNative);

void BM_HashCaselessUnicode(benchmark::State& state)
{
    OverText(state, [](CompareData& d) { return QVStringHash(d.unicode_lower, 3); });
}
BENCHMARK(BM_HashCaselessUnicode);

void HashName(benchmark::State& state, QVStringCompareOption options)
{
    QVStringRef name;
    QVStringCreateWithCString("mouseDoubleDown", &name);
    for (auto _ : state)
        benchmark::DoNotOptimize(QVStringHash(name, options));
    QVValueRelease(name);
}

void BM_HashCaselessName(benchmark::State& state)
{
    HashName(state, kQVStringCompareCaselessNormalized);
}
BENCHMARK(BM_HashCaselessName);

void BM_HashExactName(benchmark::State& state)
{
    HashName(state, kQVStringCompareExact);
}
BENCHMARK(BM_HashExactName);

} // namespace
