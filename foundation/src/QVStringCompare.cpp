// String comparison, ordering, hashing and search under the comparison
// options. Two native texts take byte loops over the native case tables;
// exact comparisons involving UTF-16 take code-unit loops; everything else
// walks both texts as code points through the Unicode filter chains. Every
// answer depends only on the texts, never on how they are stored.

#include "QVString.h"

#include "QVStringInternal.h"
#include "QVUnicodeInternal.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Per-byte tables of the native code page, built once from its mappings.
struct NativeTables {
    uint8_t lower[256];
    QVChar unit[256]; // the code unit of each byte
    QVChar fold[256]; // the simple case folding of each byte, as a code unit
};

const NativeTables& Tables()
{
    static const NativeTables s_tables = [] {
        NativeTables tables;
        for (unsigned byte = 0; byte < 256; byte++) {
            tables.lower[byte] = uint8_t(QVNativeCharLowercase(QVNativeChar(byte)));
            tables.unit[byte] = QVUnicodeCharMapFromNative(QVNativeChar(byte));
            tables.fold[byte] = QVUnicodeCharMapFromNative(QVNativeChar(tables.lower[byte]));
        }
        // The micro sign has no native partner, but folds to Greek small mu.
        tables.fold[0xB5] = 0x03BC;
        return tables;
    }();
    return s_tables;
}

// A run of text: a whole string or a clamped range of one, or native
// characters from a caller. The string is kept only for whole strings, whose
// analysis may then tell what the text holds.
struct Text {
    const void* chars;
    uint32_t length;
    bool native;
    QVString* string;

    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(chars); }
    const QVChar* Units() const { return static_cast<const QVChar*>(chars); }
    QVChar UnitAt(uint32_t index) const
    {
        return native ? Tables().unit[Bytes()[index]] : Units()[index];
    }
    Text Sub(uint32_t offset, uint32_t count) const
    {
        const void* start = native ? static_cast<const void*>(Bytes() + offset)
                                   : static_cast<const void*>(Units() + offset);
        return Text { start, count, native, offset == 0 && count == length ? string : nullptr };
    }
};

Text TextOf(QVStringRef string)
{
    QVString* text = QVStringResolve(reinterpret_cast<QVString*>(string));
    return Text { text->buffer, text->length, (text->header.flags & kQVStringFlagUnicode) == 0,
        text };
}

Text TextOf(QVStringRef string, QVRange range)
{
    Text text = TextOf(string);
    QVRange clamped = QVRangeClamp(range, text.length);
    return text.Sub(clamped.offset, clamped.length);
}

Text NativeText(const QVNativeChar* bytes, uint32_t count)
{
    return Text { bytes, bytes != nullptr ? count : 0, true, nullptr };
}

bool IsCaseless(QVStringCompareOption options)
{
    return options >= kQVStringCompareCaseless;
}

// True when the text is known to hold only characters of the native code page.
bool IsNativeable(const Text& text)
{
    if (text.native) return true;
    if (text.string == nullptr) return false;
    QVStringAnalyze(text.string);
    return QVStringHasFlags(text.string, kQVStringFlagNativeable);
}

// True when the UTF-16 text holds a character outside the native code page,
// so that no native text equals it exactly.
bool HoldsNonNative(const Text& text)
{
    if (text.native) return false;
    if (text.string != nullptr) return !IsNativeable(text);
    QVNativeChar ignored;
    for (uint32_t i = 0; i < text.length; i++) {
        if (!QVUnicodeCharMapToNative(text.Units()[i], &ignored)) return true;
    }
    return false;
}

// The rejection shortcut: under exact comparison, a native text never holds a
// text with a character outside the native code page. (Caseless comparison
// cannot use it: U+212A KELVIN SIGN folds to a native "k".)
bool CantMatchInNative(const Text& haystack, const Text& needle, QVStringCompareOption options)
{
    return options == kQVStringCompareExact && haystack.native && HoldsNonNative(needle);
}

// Native text is its own NFC form, so normalising is idle when both texts
// are known to fit the native code page.
QVStringCompareOption Simplify(const Text& a, const Text& b, QVStringCompareOption options)
{
    if ((options & kQVStringCompareNormalized) && IsNativeable(a) && IsNativeable(b))
        return options & ~QVStringCompareOption(kQVStringCompareNormalized);
    return options;
}

// Native byte loops.

// Caseless block scans: the number of leading bytes, in whole strides of 64,
// in which each pair of bytes is equal or equal but for the case bit of an
// ASCII letter. What they stop at needs the case table.
constexpr uint32_t kCaselessStride = 64;

#if defined(__SSE2__)
uint32_t CaselessBlocksSSE2(const uint8_t* a, const uint8_t* b, uint32_t count)
{
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i letter_shift = _mm_set1_epi8(char(0x80 - 'a'));
    const __m128i letter_limit = _mm_set1_epi8(char(-128 + 26));
    auto block_ok = [&](uint32_t at) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        __m128i fa = _mm_or_si128(va, case_bit);
        __m128i same = _mm_cmpeq_epi8(va, vb);
        __m128i same_folded = _mm_cmpeq_epi8(fa, _mm_or_si128(vb, case_bit));
        __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(fa, letter_shift), letter_limit);
        return _mm_or_si128(same, _mm_and_si128(same_folded, letter));
    };
    uint32_t i = 0;
    for (; count - i >= kCaselessStride; i += kCaselessStride) {
        __m128i ok = _mm_and_si128(_mm_and_si128(block_ok(i), block_ok(i + 16)),
            _mm_and_si128(block_ok(i + 32), block_ok(i + 48)));
        if (_mm_movemask_epi8(ok) != 0xFFFF) break;
    }
    return i;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) uint32_t CaselessBlocksAVX2(
    const uint8_t* a, const uint8_t* b, uint32_t count)
{
    const __m256i case_bit = _mm256_set1_epi8(0x20);
    const __m256i letter_shift = _mm256_set1_epi8(char(0x80 - 'a'));
    const __m256i letter_limit = _mm256_set1_epi8(char(-128 + 26));
    auto block_ok = [&](uint32_t at) __attribute__((target("avx2")))
    {
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
        __m256i fa = _mm256_or_si256(va, case_bit);
        __m256i same = _mm256_cmpeq_epi8(va, vb);
        __m256i same_folded = _mm256_cmpeq_epi8(fa, _mm256_or_si256(vb, case_bit));
        __m256i letter = _mm256_cmpgt_epi8(letter_limit, _mm256_add_epi8(fa, letter_shift));
        return _mm256_or_si256(same, _mm256_and_si256(same_folded, letter));
    };
    uint32_t i = 0;
    for (; count - i >= kCaselessStride; i += kCaselessStride) {
        __m256i ok = _mm256_and_si256(block_ok(i), block_ok(i + 32));
        if (uint32_t(_mm256_movemask_epi8(ok)) != 0xFFFFFFFFu) break;
    }
    return i;
}
#endif

uint32_t CaselessBlocks(const uint8_t* a, const uint8_t* b, uint32_t count)
{
#if defined(__x86_64__)
    static const bool s_avx2 = __builtin_cpu_supports("avx2");
    if (s_avx2) return CaselessBlocksAVX2(a, b, count);
#endif
#if defined(__SSE2__)
    return CaselessBlocksSSE2(a, b, count);
#else
    (void)a;
    (void)b;
    (void)count;
    return 0;
#endif
}

// The index of the first byte where the texts differ, or count.
uint32_t NativeMismatch(const uint8_t* a, const uint8_t* b, uint32_t count, bool caseless)
{
    uint32_t i = 0;
    if (!caseless) {
        // memcmp finds equal blocks fastest; only a differing block is walked.
        constexpr uint32_t kBlock = 256;
        while (count - i >= kBlock && std::memcmp(a + i, b + i, kBlock) == 0)
            i += kBlock;
        while (i < count && a[i] == b[i])
            i++;
        return i;
    }
    // The vector scan passes ASCII text; a stride it stops at is checked
    // through the table, and the scan goes on after it.
    const uint8_t* lower = Tables().lower;
    while (i < count) {
        i += CaselessBlocks(a + i, b + i, count - i);
        uint32_t end = count - i < kCaselessStride ? count : i + kCaselessStride;
        for (; i < end; i++) {
            if (lower[a[i]] != lower[b[i]]) return i;
        }
    }
    return i;
}

// The number of bytes that the texts share at their ends.
uint32_t NativeSuffixMatch(
    const uint8_t* a, uint32_t a_length, const uint8_t* b, uint32_t b_length, bool caseless)
{
    const uint8_t* lower = Tables().lower;
    uint32_t limit = a_length < b_length ? a_length : b_length;
    uint32_t k = 0;
    while (k < limit) {
        uint8_t x = a[a_length - 1 - k];
        uint8_t y = b[b_length - 1 - k];
        if (caseless ? lower[x] != lower[y] : x != y) break;
        k++;
    }
    return k;
}

// Finds the first byte equal to either value.
const uint8_t* FindEitherByte(const uint8_t* p, const uint8_t* end, uint8_t first, uint8_t second)
{
    if (first == second) return static_cast<const uint8_t*>(std::memchr(p, first, size_t(end - p)));
#if defined(__SSE2__)
    const __m128i v1 = _mm_set1_epi8(char(first));
    const __m128i v2 = _mm_set1_epi8(char(second));
    while (end - p >= 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(x, v2)));
        if (mask != 0) return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    for (; p < end; p++) {
        if (*p == first || *p == second) return p;
    }
    return nullptr;
}

bool NeedleIsCased(const uint8_t* needle, uint32_t length)
{
    for (uint32_t i = 0; i < length; i++) {
        if (QVNativeCharIsCased(needle[i])) return true;
    }
    return false;
}

// The first occurrence of the needle at or after from; m >= n > 0.
bool NativeFindFrom(const uint8_t* text, uint32_t m, const uint8_t* needle, uint32_t n,
    bool caseless, uint32_t from, uint32_t* r_position)
{
    if (from > m - n) return false;
    if (!caseless) {
        const void* found = memmem(text + from, m - from, needle, n);
        if (found == nullptr) return false;
        *r_position = uint32_t(static_cast<const uint8_t*>(found) - text);
        return true;
    }
    const uint8_t* lower = Tables().lower;
    uint8_t first_lower = lower[needle[0]];
    uint8_t first_upper = uint8_t(QVNativeCharUppercase(QVNativeChar(first_lower)));
    if (lower[first_upper] != first_lower) first_upper = first_lower;
    const uint8_t* last_start = text + (m - n);
    const uint8_t* p = text + from;
    while (p <= last_start) {
        p = FindEitherByte(p, last_start + 1, first_lower, first_upper);
        if (p == nullptr) return false;
        if (NativeMismatch(p + 1, needle + 1, n - 1, true) == n - 1) {
            *r_position = uint32_t(p - text);
            return true;
        }
        p++;
    }
    return false;
}

// The native backward scan for the occurrence that ends last.
bool NativeScanBackward(const uint8_t* text, uint32_t m, const uint8_t* needle, uint32_t n,
    QVStringCompareOption options, uint32_t* r_position)
{
    if (m < n || n == 0) return false;
    bool caseless = IsCaseless(options) && NeedleIsCased(needle, n);
    const uint8_t* lower = Tables().lower;
    for (uint32_t start = m - n + 1; start-- > 0;) {
        bool first = caseless ? lower[text[start]] == lower[needle[0]] : text[start] == needle[0];
        if (first && NativeMismatch(text + start + 1, needle + 1, n - 1, caseless) == n - 1) {
            *r_position = start;
            return true;
        }
    }
    return false;
}

// Exact code-unit loops for texts of which at least one is UTF-16. Code
// points order differently from code units (U+FFFF < U+10000 but 0xFFFF >
// 0xD800), so a difference is measured between the code points there.

QVCodepoint CodepointBackingUp(const Text& text, uint32_t index)
{
    if (index >= text.length) return 0;
    QVChar unit = text.UnitAt(index);
    if (U16_IS_TRAIL(unit) && index > 0 && U16_IS_LEAD(text.UnitAt(index - 1)))
        return U16_GET_SUPPLEMENTARY(text.UnitAt(index - 1), unit);
    if (U16_IS_LEAD(unit) && index + 1 < text.length && U16_IS_TRAIL(text.UnitAt(index + 1)))
        return U16_GET_SUPPLEMENTARY(unit, text.UnitAt(index + 1));
    return unit;
}

uint32_t UnitMismatch(const Text& a, const Text& b)
{
    uint32_t limit = a.length < b.length ? a.length : b.length;
    uint32_t i = 0;
    if (!a.native && !b.native) {
        while (i < limit && a.Units()[i] == b.Units()[i])
            i++;
    } else {
        while (i < limit && a.UnitAt(i) == b.UnitAt(i))
            i++;
    }
    // A shared lead surrogate whose pair differs is not a shared code point.
    if (i > 0 && U16_IS_LEAD(a.UnitAt(i - 1))
        && ((i < a.length && U16_IS_TRAIL(a.UnitAt(i)))
            || (i < b.length && U16_IS_TRAIL(b.UnitAt(i)))))
        i--;
    return i;
}

uint32_t UnitSuffixMatch(const Text& a, const Text& b)
{
    uint32_t limit = a.length < b.length ? a.length : b.length;
    uint32_t k = 0;
    while (k < limit && a.UnitAt(a.length - 1 - k) == b.UnitAt(b.length - 1 - k))
        k++;
    // A shared trail surrogate whose lead differs is not a shared code point.
    if (k > 0 && U16_IS_TRAIL(a.UnitAt(a.length - k))
        && ((a.length > k && U16_IS_LEAD(a.UnitAt(a.length - k - 1)))
            || (b.length > k && U16_IS_LEAD(b.UnitAt(b.length - k - 1)))))
        k--;
    return k;
}

int32_t OrderAtMismatch(int32_t a_code, int32_t b_code, bool a_left, bool b_left)
{
    if (a_left && b_left) return a_code - b_code;
    return a_left ? 1 : (b_left ? -1 : 0);
}

// Whether the needle matches the text at a position without splitting a
// surrogate pair of the text at either end.
bool UnitsMatchAt(const Text& text, uint32_t position, const Text& needle)
{
    for (uint32_t j = 0; j < needle.length; j++) {
        if (text.UnitAt(position + j) != needle.UnitAt(j)) return false;
    }
    if (position > 0 && U16_IS_TRAIL(text.UnitAt(position))
        && U16_IS_LEAD(text.UnitAt(position - 1)))
        return false;
    uint32_t end = position + needle.length;
    if (end < text.length && U16_IS_TRAIL(text.UnitAt(end)) && U16_IS_LEAD(text.UnitAt(end - 1)))
        return false;
    return true;
}

bool UnitFindFrom(const Text& text, const Text& needle, uint32_t from, uint32_t* r_position)
{
    if (needle.length == 0 || text.length < needle.length) return false;
    QVChar first = needle.UnitAt(0);
    uint32_t last_start = text.length - needle.length;
    if (!text.native && !needle.native) {
        // Both UTF-16: a plain scan for the first unit, then the rest.
        const QVChar* units = text.Units();
        const QVChar* pattern = needle.Units();
        size_t rest = size_t(needle.length - 1) * sizeof(QVChar);
        for (uint32_t i = from; i <= last_start; i++) {
            if (units[i] == first && std::memcmp(units + i + 1, pattern + 1, rest) == 0
                && UnitsMatchAt(text, i, needle)) {
                *r_position = i;
                return true;
            }
        }
        return false;
    }
    for (uint32_t i = from; i <= last_start; i++) {
        if (text.UnitAt(i) == first && UnitsMatchAt(text, i, needle)) {
            *r_position = i;
            return true;
        }
    }
    return false;
}

bool UnitFindLast(const Text& text, const Text& needle, uint32_t* r_position)
{
    if (needle.length == 0 || text.length < needle.length) return false;
    for (uint32_t i = text.length - needle.length + 1; i-- > 0;) {
        if (UnitsMatchAt(text, i, needle)) {
            *r_position = i;
            return true;
        }
    }
    return false;
}

// Caseless loops without normalisation. Simple case folding maps one code
// point to one, so the texts can be walked directly instead of through a
// filter chain; the folding is the folding stage's.

QVCodepoint FoldedCodepointAt(const Text& text, uint32_t index, uint32_t* r_units)
{
    *r_units = 1;
    if (text.native) return Tables().fold[text.Bytes()[index]];
    const QVChar* units = text.Units();
    UChar32 c = units[index];
    if (c < 0x80) return QVCodepoint(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    if (U16_IS_LEAD(c) && index + 1 < text.length && U16_IS_TRAIL(units[index + 1])) {
        c = U16_GET_SUPPLEMENTARY(c, units[index + 1]);
        *r_units = 2;
    }
    return QVCodepoint(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

// Walks both texts from the given positions while their folded code points
// agree; leaves the positions after the shared part and answers the order.
int32_t FoldedWalk(const Text& a, uint32_t* x_a, const Text& b, uint32_t* x_b)
{
    uint32_t i = *x_a;
    uint32_t j = *x_b;
    int32_t order = 0;
    while (i < a.length && j < b.length) {
        uint32_t a_units;
        uint32_t b_units;
        QVCodepoint ca = FoldedCodepointAt(a, i, &a_units);
        QVCodepoint cb = FoldedCodepointAt(b, j, &b_units);
        if (ca != cb) {
            order = int32_t(ca) - int32_t(cb);
            break;
        }
        i += a_units;
        j += b_units;
    }
    *x_a = i;
    *x_b = j;
    return order != 0 ? order : OrderAtMismatch(0, 0, i < a.length, j < b.length);
}

// The first position at or after from in UTF-16 units where a code point
// folding to first may start. ASCII units fold only to ASCII, so an ASCII unit
// that does not fold to first is passed over; every other unit (including
// both halves of a surrogate pair, which are never skipped) is left to the
// full check, so the walk stays on code point boundaries.
uint32_t SkipToFoldCandidate(const QVChar* units, uint32_t from, uint32_t length, QVCodepoint first)
{
    // A first code point outside ASCII matches no ASCII unit: 0xFFFF is not one.
    QVChar lower = 0xFFFF;
    QVChar upper = 0xFFFF;
    if (first < 0x80) {
        lower = QVChar(first);
        upper = first >= 'a' && first <= 'z' ? QVChar(first - 0x20) : lower;
    }
    uint32_t i = from;
#if defined(__SSE2__)
    const __m128i want_lower = _mm_set1_epi16(short(lower));
    const __m128i want_upper = _mm_set1_epi16(short(upper));
    const __m128i above_ascii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; length - i >= 8; i += 8) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(x, want_lower), _mm_cmpeq_epi16(x, want_upper));
        __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(x, above_ascii), zero);
        int mask = _mm_movemask_epi8(_mm_or_si128(hit, _mm_xor_si128(ascii, _mm_cmpeq_epi16(zero, zero))));
        if (mask != 0) return i + uint32_t(__builtin_ctz(unsigned(mask))) / 2;
    }
#endif
    for (; i < length; i++) {
        QVChar unit = units[i];
        if (unit >= 0x80 || unit == lower || unit == upper) return i;
    }
    return length;
}

bool FoldedFindFrom(const Text& text, const Text& needle, uint32_t from, QVRange* r_found)
{
    uint32_t units;
    QVCodepoint first = FoldedCodepointAt(needle, 0, &units);
    for (uint32_t i = from; i < text.length; i += units) {
        if (!text.native) {
            i = SkipToFoldCandidate(text.Units(), i, text.length, first);
            if (i >= text.length) break;
        }
        if (FoldedCodepointAt(text, i, &units) != first) continue;
        uint32_t end = i;
        uint32_t matched = 0;
        FoldedWalk(text, &end, needle, &matched);
        if (matched == needle.length) {
            *r_found = QVRangeMake(i, end - i);
            return true;
        }
    }
    return false;
}

// The operations on texts that every public function reduces to.

int32_t CompareTexts(const Text& a, const Text& b, QVStringCompareOption options)
{
    if (a.native && b.native) {
        bool caseless = IsCaseless(options);
        uint32_t limit = a.length < b.length ? a.length : b.length;
        uint32_t i = NativeMismatch(a.Bytes(), b.Bytes(), limit, caseless);
        const QVChar* units = caseless ? Tables().fold : Tables().unit;
        return OrderAtMismatch(i < a.length ? units[a.Bytes()[i]] : 0,
            i < b.length ? units[b.Bytes()[i]] : 0, i < a.length, i < b.length);
    }
    options = Simplify(a, b, options);
    if (options == kQVStringCompareExact) {
        uint32_t i = UnitMismatch(a, b);
        return OrderAtMismatch(int32_t(CodepointBackingUp(a, i)), int32_t(CodepointBackingUp(b, i)),
            i < a.length, i < b.length);
    }
    if (options == kQVStringCompareCaseless) {
        uint32_t i = 0;
        uint32_t j = 0;
        return FoldedWalk(a, &i, b, &j);
    }
    return QVUnicodeCompare(a.chars, a.length, a.native, b.chars, b.length, b.native, options);
}

bool EqualTexts(const Text& a, const Text& b, QVStringCompareOption options)
{
    if (a.chars == b.chars && a.length == b.length && a.native == b.native) return true;
    if ((a.length == 0) != (b.length == 0)) return false;
    if (a.native && b.native)
        return a.length == b.length
            && NativeMismatch(a.Bytes(), b.Bytes(), a.length, IsCaseless(options)) == a.length;
    if (CantMatchInNative(a, b, options) || CantMatchInNative(b, a, options)) return false;
    options = Simplify(a, b, options);
    if (options == kQVStringCompareExact) {
        if (a.length != b.length) return false;
        if (!a.native && !b.native)
            return std::memcmp(a.chars, b.chars, size_t(a.length) * sizeof(QVChar)) == 0;
        return UnitMismatch(a, b) == a.length;
    }
    if (options == kQVStringCompareCaseless) {
        uint32_t i = 0;
        uint32_t j = 0;
        return FoldedWalk(a, &i, b, &j) == 0;
    }
    return QVUnicodeCompare(a.chars, a.length, a.native, b.chars, b.length, b.native, options) == 0;
}

void SharedPrefixTexts(const Text& a, const Text& b, QVStringCompareOption options,
    uint32_t* r_a_length, uint32_t* r_b_length)
{
    if (a.native && b.native) {
        uint32_t limit = a.length < b.length ? a.length : b.length;
        *r_a_length = *r_b_length
            = NativeMismatch(a.Bytes(), b.Bytes(), limit, IsCaseless(options));
        return;
    }
    options = Simplify(a, b, options);
    if (options == kQVStringCompareExact) {
        *r_a_length = *r_b_length = UnitMismatch(a, b);
        return;
    }
    if (options == kQVStringCompareCaseless) {
        *r_a_length = *r_b_length = 0;
        FoldedWalk(a, r_a_length, b, r_b_length);
        return;
    }
    QVUnicodeSharedPrefix(
        a.chars, a.length, a.native, b.chars, b.length, b.native, options, r_a_length, r_b_length);
}

void SharedSuffixTexts(const Text& a, const Text& b, QVStringCompareOption options,
    uint32_t* r_a_length, uint32_t* r_b_length)
{
    if (a.native && b.native) {
        *r_a_length = *r_b_length
            = NativeSuffixMatch(a.Bytes(), a.length, b.Bytes(), b.length, IsCaseless(options));
        return;
    }
    options = Simplify(a, b, options);
    if (options == kQVStringCompareExact) {
        *r_a_length = *r_b_length = UnitSuffixMatch(a, b);
        return;
    }
    QVUnicodeSharedSuffix(
        a.chars, a.length, a.native, b.chars, b.length, b.native, options, r_a_length, r_b_length);
}

// Search options: a one-unit needle below "A" has no case and no
// decomposition worth the filters.
QVStringCompareOption SearchOptions(
    const Text& text, const Text& needle, QVStringCompareOption options)
{
    if (needle.length == 1 && needle.UnitAt(0) < 65) return kQVStringCompareExact;
    return Simplify(text, needle, options);
}

// The first occurrence at or after from, as (offset, text units covered).
bool FindText(const Text& text, const Text& needle, QVStringCompareOption options, uint32_t from,
    QVRange* r_found)
{
    if (needle.length == 0 || from >= text.length) return false;
    uint32_t position;
    if (text.native && needle.native) {
        if (text.length < needle.length) return false;
        bool caseless = IsCaseless(options) && NeedleIsCased(needle.Bytes(), needle.length);
        if (!NativeFindFrom(text.Bytes(), text.length, needle.Bytes(), needle.length, caseless,
                from, &position))
            return false;
        *r_found = QVRangeMake(position, needle.length);
        return true;
    }
    if (CantMatchInNative(text, needle, options)) return false;
    options = SearchOptions(text, needle, options);
    if (options == kQVStringCompareExact) {
        if (!UnitFindFrom(text, needle, from, &position)) return false;
        *r_found = QVRangeMake(position, needle.length);
        return true;
    }
    if (options == kQVStringCompareCaseless) return FoldedFindFrom(text, needle, from, r_found);
    Text rest = text.Sub(from, text.length - from);
    QVRange found;
    if (!QVUnicodeFind(rest.chars, rest.length, rest.native, needle.chars, needle.length,
            needle.native, options, &found))
        return false;
    *r_found = QVRangeMake(found.offset + from, found.length);
    return true;
}

// The start of the occurrence that ends last.
bool FindLastText(
    const Text& text, const Text& needle, QVStringCompareOption options, uint32_t* r_offset)
{
    if (needle.length == 0 || text.length == 0) return false;
    if (text.native && needle.native)
        return NativeScanBackward(
            text.Bytes(), text.length, needle.Bytes(), needle.length, options, r_offset);
    if (CantMatchInNative(text, needle, options)) return false;
    options = SearchOptions(text, needle, options);
    if (options == kQVStringCompareExact) return UnitFindLast(text, needle, r_offset);
    return QVUnicodeLastIndexOf(text.chars, text.length, text.native, needle.chars, needle.length,
        needle.native, options, r_offset);
}

uint32_t CountTexts(
    const Text& text, const Text& needle, QVStringCompareOption options, QVRange* r_last)
{
    uint32_t count = 0;
    uint32_t from = 0;
    QVRange found;
    while (FindText(text, needle, options, from, &found)) {
        count++;
        if (r_last != nullptr) *r_last = found;
        from = found.offset + (found.length > 0 ? found.length : 1);
    }
    return count;
}

// A code point as a one- or two-unit UTF-16 needle, or as a native byte
// when the text is native and the code point has one.
struct CharNeedle {
    QVChar units[2];
    QVNativeChar byte;
    Text text;

    CharNeedle(QVCodepoint codepoint, bool native_text)
    {
        QVNativeChar mapped;
        if (native_text && codepoint <= 0xFFFF
            && QVUnicodeCharMapToNative(QVChar(codepoint), &mapped)) {
            byte = mapped;
            text = NativeText(&byte, 1);
            return;
        }
        uint32_t count = 0;
        if (codepoint > 0x10FFFF) codepoint = 0xFFFD;
        U16_APPEND_UNSAFE(units, count, codepoint);
        text = Text { units, count, false, nullptr };
    }
};

uint32_t FNVUnit(uint32_t hash, QVChar unit)
{
    constexpr uint32_t kPrime = 16777619u;
    // A zero high byte only multiplies, so both steps fold into one.
    if (unit < 0x100) return (hash ^ unit) * (kPrime * kPrime);
    hash = (hash ^ (unit & 0xFF)) * kPrime;
    return (hash ^ (unit >> 8)) * kPrime;
}

// A code point's UTF-16 units into the hash.
uint32_t FNVCodepoint(uint32_t hash, QVCodepoint codepoint)
{
    if (codepoint <= 0xFFFF) return FNVUnit(hash, QVChar(codepoint));
    return FNVUnit(FNVUnit(hash, U16_LEAD(codepoint)), U16_TRAIL(codepoint));
}

constexpr uint32_t kFNVOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kLongestDigitHash = 9;

// A text of one to nine ASCII digits hashes by its value, so that the numbers
// scripts use as keys fall in neighbouring buckets of the name table and
// neighbouring slots of arrays, as they were made. The value's higher bits
// are folded into its lower ones (an invertible mix: no two values collide),
// so that keys a power of two apart still spread over the buckets. Every
// comparison option leaves digits as they are, so all of them agree.
template<typename Unit> bool HashDigits(const Unit* units, uint32_t length, uint32_t& r_hash)
{
    if (length == 0 || length > kLongestDigitHash) return false;
    uint32_t value = 0;
    for (uint32_t i = 0; i < length; i++) {
        uint32_t unit = units[i];
        if (unit < '0' || unit > '9') return false;
        value = value * 10 + (unit - '0');
    }
    r_hash = value ^ (value >> 10) ^ (value >> 20);
    return true;
}

bool HashDigits(const Text& text, uint32_t& r_hash)
{
    return text.native ? HashDigits(text.Bytes(), text.length, r_hash)
                       : HashDigits(text.Units(), text.length, r_hash);
}

// Native bytes that are all ASCII, the common case of names and keys, hash
// as the tables would hash them without reading the tables: every such byte
// is its own code unit (below 0x100, so one step of FNVUnit) and folds to its
// ASCII lowercase. Eight bytes are tested and folded at a time. False, with
// no hash, when a byte is not ASCII.
bool HashAsciiBytes(const uint8_t* bytes, uint32_t length, bool caseless, uint32_t& r_hash)
{
    constexpr uint32_t kPrimeSquared = 16777619u * 16777619u;
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    uint32_t hash = kFNVOffsetBasis;
    uint32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & kHighBits) != 0) return false;
        if (caseless) {
            // With every byte below 0x80 no sum carries into the next byte:
            // the high bit says "at least 'A'" and "past 'Z'".
            uint64_t from_a = word + (0x80 - 'A') * kOnes;
            uint64_t past_z = word + (0x80 - 'Z' - 1) * kOnes;
            word |= ((from_a ^ past_z) & kHighBits) >> 2;
        }
        // Written out: the steps are a chain of multiplications, and the
        // loop's own counting would cost as much as they do.
        hash = (hash ^ uint32_t(word & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 8) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 16) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 24) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 32) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 40) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t((word >> 48) & 0xFF)) * kPrimeSquared;
        hash = (hash ^ uint32_t(word >> 56)) * kPrimeSquared;
    }
#endif
    const uint32_t fold = caseless ? 0x20u : 0u;
    uint32_t seen = 0;
    for (; i < length; i++) {
        uint32_t byte = bytes[i];
        seen |= byte;
        uint32_t unit = byte - 'A' < 26u ? byte | fold : byte;
        hash = (hash ^ unit) * kPrimeSquared;
    }
    if (seen >= 0x80) return false;
    r_hash = hash;
    return true;
}

uint32_t HashText(const Text& text, QVStringCompareOption options)
{
    uint32_t hash = kFNVOffsetBasis;
    if (HashDigits(text, hash)) return hash;
    if (text.native) {
        if (HashAsciiBytes(text.Bytes(), text.length, IsCaseless(options), hash)) return hash;
        hash = kFNVOffsetBasis;
        const QVChar* units = IsCaseless(options) ? Tables().fold : Tables().unit;
        for (uint32_t i = 0; i < text.length; i++)
            hash = FNVUnit(hash, units[text.Bytes()[i]]);
        return hash;
    }
    if (IsNativeable(text)) options &= ~QVStringCompareOption(kQVStringCompareNormalized);
    if (options == kQVStringCompareExact) {
        for (uint32_t i = 0; i < text.length; i++)
            hash = FNVUnit(hash, text.Units()[i]);
        return hash;
    }
    if (options == kQVStringCompareCaseless) {
        const QVChar* units = text.Units();
        for (uint32_t i = 0; i < text.length;) {
            QVChar unit = units[i];
            if (unit < 0x80) { // the common case, without a call
                hash = FNVUnit(hash, QVChar(unit >= 'A' && unit <= 'Z' ? unit + 0x20 : unit));
                i++;
                continue;
            }
            uint32_t count;
            hash = FNVCodepoint(hash, FoldedCodepointAt(text, i, &count));
            i += count;
        }
        return hash;
    }
    return QVUnicodeHash(text.chars, text.length, false, options);
}

} // namespace

// Code-point primitives over filter chains.

int32_t QVUnicodeCompare(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options)
{
    QVUnicodeFilterChain chain_a(a, a_length, a_native, options, false);
    QVUnicodeFilterChain chain_b(b, b_length, b_native, options, false);
    QVUnicodeFilter& fa = chain_a.Last();
    QVUnicodeFilter& fb = chain_b.Last();
    while (fa.HasData() && fb.HasData()) {
        QVCodepoint ca = fa.GetCodepoint();
        QVCodepoint cb = fb.GetCodepoint();
        if (ca != cb) return int32_t(ca) - int32_t(cb);
        fa.AdvanceCursor();
        fb.AdvanceCursor();
    }
    return OrderAtMismatch(0, 0, fa.HasData(), fb.HasData());
}

namespace {

void SharedWalk(const void* a, uint32_t a_length, bool a_native, const void* b, uint32_t b_length,
    bool b_native, QVStringCompareOption options, bool reverse, uint32_t* r_a_length,
    uint32_t* r_b_length)
{
    *r_a_length = *r_b_length = 0;
    if (a_length == 0 || b_length == 0) return;
    QVUnicodeFilterChain chain_a(a, a_length, a_native, options, reverse);
    QVUnicodeFilterChain chain_b(b, b_length, b_native, options, reverse);
    QVUnicodeFilter& fa = chain_a.Last();
    QVUnicodeFilter& fb = chain_b.Last();
    while (fa.HasData() && fb.HasData() && fa.GetCodepoint() == fb.GetCodepoint()) {
        fa.AdvanceCursor();
        fb.AdvanceCursor();
        *r_a_length = fa.SourceOffset();
        *r_b_length = fb.SourceOffset();
    }
}

// The first code point of a needle's filtered stream (its last, reversed).
QVCodepoint EdgeCodepoint(
    const void* needle, uint32_t length, bool native, QVStringCompareOption options, bool reverse)
{
    QVUnicodeFilterChain chain(needle, length, native, options, reverse);
    return chain.Last().HasData() ? chain.Last().GetCodepoint() : 0xFFFFFFFFu;
}

const void* Advance(const void* chars, bool native, uint32_t count)
{
    return native ? static_cast<const void*>(static_cast<const uint8_t*>(chars) + count)
                  : static_cast<const void*>(static_cast<const QVChar*>(chars) + count);
}

QVCodepoint FoldIfCaseless(QVCodepoint codepoint, QVStringCompareOption options)
{
    if (!IsCaseless(options)) return codepoint;
    return QVCodepoint(u_foldCase(UChar32(codepoint), U_FOLD_CASE_DEFAULT));
}

// Walks the text's filtered code points and stops at each equal to the
// target; accept(offset) decides from the source offset where it starts.
template<typename Accept>
bool WalkCandidates(const void* text, uint32_t length, bool native, QVCodepoint target,
    QVStringCompareOption options, bool reverse, Accept accept)
{
    QVUnicodeFilterChain chain(text, length, native, options, reverse);
    QVUnicodeFilter& filter = chain.Last();
    while (filter.HasData()) {
        if (filter.GetCodepoint() == target && accept(filter.SourceOffset())) return true;
        filter.AdvanceCursor();
    }
    return false;
}

} // namespace

void QVUnicodeSharedPrefix(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options, uint32_t* r_a_length,
    uint32_t* r_b_length)
{
    SharedWalk(
        a, a_length, a_native, b, b_length, b_native, options, false, r_a_length, r_b_length);
}

void QVUnicodeSharedSuffix(const void* a, uint32_t a_length, bool a_native, const void* b,
    uint32_t b_length, bool b_native, QVStringCompareOption options, uint32_t* r_a_length,
    uint32_t* r_b_length)
{
    SharedWalk(a, a_length, a_native, b, b_length, b_native, options, true, r_a_length, r_b_length);
}

bool QVUnicodeFirstIndexOfChar(const void* text, uint32_t length, bool native,
    QVCodepoint codepoint, QVStringCompareOption options, uint32_t* r_offset)
{
    return WalkCandidates(text, length, native, FoldIfCaseless(codepoint, options), options, false,
        [&](uint32_t offset) {
            *r_offset = offset;
            return true;
        });
}

bool QVUnicodeLastIndexOfChar(const void* text, uint32_t length, bool native, QVCodepoint codepoint,
    QVStringCompareOption options, uint32_t* r_offset)
{
    // The reverse walk counts from the end; the offset wanted is the start of
    // the code point, so step back over its units.
    return WalkCandidates(text, length, native, FoldIfCaseless(codepoint, options), options, true,
        [&](uint32_t from_end) {
            uint32_t units = (!native && codepoint > 0xFFFF) ? 2 : 1;
            *r_offset = length - from_end - units;
            return true;
        });
}

bool QVUnicodeFind(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, QVRange* r_found)
{
    if (length == 0 || needle_length == 0) return false;
    QVCodepoint first = EdgeCodepoint(needle, needle_length, needle_native, options, false);
    return WalkCandidates(text, length, native, first, options, false, [&](uint32_t offset) {
        uint32_t matched_text;
        uint32_t matched_needle;
        QVUnicodeSharedPrefix(Advance(text, native, offset), length - offset, native, needle,
            needle_length, needle_native, options, &matched_text, &matched_needle);
        if (matched_needle != needle_length) return false;
        *r_found = QVRangeMake(offset, matched_text);
        return true;
    });
}

bool QVUnicodeFirstIndexOf(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, uint32_t* r_offset)
{
    if (length == 0 || needle_length == 0) return false;
    if (needle_length == 1) {
        QVCodepoint unit = needle_native ? Tables().unit[*static_cast<const uint8_t*>(needle)]
                                         : *static_cast<const QVChar*>(needle);
        bool single = needle_native ? *static_cast<const uint8_t*>(needle) < 128 : unit < 0xD800;
        if (single) return QVUnicodeFirstIndexOfChar(text, length, native, unit, options, r_offset);
    }
    QVRange found;
    if (!QVUnicodeFind(text, length, native, needle, needle_length, needle_native, options, &found))
        return false;
    *r_offset = found.offset;
    return true;
}

bool QVUnicodeLastIndexOf(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, uint32_t* r_offset)
{
    if (length == 0 || needle_length == 0) return false;
    QVCodepoint last = EdgeCodepoint(needle, needle_length, needle_native, options, true);
    return WalkCandidates(text, length, native, last, options, true, [&](uint32_t from_end) {
        uint32_t end = length - from_end; // the candidate is the occurrence's last code point
        uint32_t matched_text;
        uint32_t matched_needle;
        QVUnicodeSharedSuffix(text, end, native, needle, needle_length, needle_native, options,
            &matched_text, &matched_needle);
        if (matched_needle != needle_length) return false;
        *r_offset = end - matched_text;
        return true;
    });
}

uint32_t QVUnicodeCount(const void* text, uint32_t length, bool native, const void* needle,
    uint32_t needle_length, bool needle_native, QVStringCompareOption options, QVRange* r_last)
{
    Text haystack { text, length, native, nullptr };
    Text pattern { needle, needle_length, needle_native, nullptr };
    return CountTexts(haystack, pattern, options, r_last);
}

uint32_t QVUnicodeHash(
    const void* text, uint32_t length, bool native, QVStringCompareOption options)
{
    if (native) return HashText(Text { text, length, true, nullptr }, options);
    uint32_t hash = kFNVOffsetBasis;
    if (HashDigits(static_cast<const QVChar*>(text), length, hash)) return hash;
    QVUnicodeFilterChain chain(text, length, native, options, false);
    QVUnicodeFilter& filter = chain.Last();
    while (filter.HasData()) {
        hash = FNVCodepoint(hash, filter.GetCodepoint());
        filter.AdvanceCursor();
    }
    return hash;
}

QVChar QVUnicodeNativeFoldUnit(uint8_t byte)
{
    return Tables().fold[byte];
}

// Equality and order.

bool QVStringIsEqualTo(QVStringRef string, QVStringRef other, QVStringCompareOption options)
{
    if (string == other) return true;
    return EqualTexts(TextOf(string), TextOf(other), options);
}

bool QVStringSubstringIsEqualTo(
    QVStringRef string, QVRange range, QVStringRef other, QVStringCompareOption options)
{
    return EqualTexts(TextOf(string, range), TextOf(other), options);
}

bool QVStringSubstringIsEqualToSubstring(QVStringRef string, QVRange range, QVStringRef other,
    QVRange other_range, QVStringCompareOption options)
{
    return EqualTexts(TextOf(string, range), TextOf(other, other_range), options);
}

bool QVStringSubstringIsEqualToNativeChars(QVStringRef string, QVRange range,
    const QVNativeChar* bytes, uint32_t count, QVStringCompareOption options)
{
    return EqualTexts(TextOf(string, range), NativeText(bytes, count), options);
}

bool QVStringSubstringIsEqualToCString(
    QVStringRef string, QVRange range, const char* cstring, QVStringCompareOption options)
{
    uint32_t count = cstring != nullptr ? uint32_t(std::strlen(cstring)) : 0;
    return QVStringSubstringIsEqualToNativeChars(string, range, cstring, count, options);
}

bool QVStringIsEqualToNativeChars(
    QVStringRef string, const QVNativeChar* bytes, uint32_t count, QVStringCompareOption options)
{
    return QVStringSubstringIsEqualToNativeChars(
        string, QVRangeMake(0, 0xFFFFFFFFu), bytes, count, options);
}

bool QVStringIsEqualToCString(
    QVStringRef string, const char* cstring, QVStringCompareOption options)
{
    return QVStringSubstringIsEqualToCString(string, QVRangeMake(0, 0xFFFFFFFFu), cstring, options);
}

int32_t QVStringCompareTo(QVStringRef string, QVStringRef other, QVStringCompareOption options)
{
    return CompareTexts(TextOf(string), TextOf(other), options);
}

bool QVStringCantBeEqualToNative(QVStringRef string, QVStringCompareOption options)
{
    return options == kQVStringCompareExact && HoldsNonNative(TextOf(string));
}

// Hashing.

uint32_t QVStringHash(QVStringRef string, QVStringCompareOption options)
{
    return HashText(TextOf(string), options);
}

// Prefixes and suffixes.

namespace {

bool BeginsWithText(
    const Text& text, const Text& prefix, QVStringCompareOption options, uint32_t* r_matched)
{
    if (CantMatchInNative(text, prefix, options)) return false;
    uint32_t matched_text;
    uint32_t matched_prefix;
    SharedPrefixTexts(text, prefix, options, &matched_text, &matched_prefix);
    if (matched_prefix != prefix.length) return false;
    if (r_matched != nullptr) *r_matched = matched_text;
    return true;
}

bool EndsWithText(
    const Text& text, const Text& suffix, QVStringCompareOption options, uint32_t* r_matched)
{
    if (CantMatchInNative(text, suffix, options)) return false;
    uint32_t matched_text;
    uint32_t matched_suffix;
    SharedSuffixTexts(text, suffix, options, &matched_text, &matched_suffix);
    if (matched_suffix != suffix.length) return false;
    if (r_matched != nullptr) *r_matched = matched_text;
    return true;
}

Text CStringText(const char* cstring)
{
    return NativeText(cstring, cstring != nullptr ? uint32_t(std::strlen(cstring)) : 0);
}

} // namespace

bool QVStringBeginsWith(
    QVStringRef string, QVStringRef prefix, QVStringCompareOption options, uint32_t* r_matched)
{
    return BeginsWithText(TextOf(string), TextOf(prefix), options, r_matched);
}

bool QVStringBeginsWithCString(
    QVStringRef string, const char* prefix, QVStringCompareOption options)
{
    return BeginsWithText(TextOf(string), CStringText(prefix), options, nullptr);
}

bool QVStringEndsWith(
    QVStringRef string, QVStringRef suffix, QVStringCompareOption options, uint32_t* r_matched)
{
    return EndsWithText(TextOf(string), TextOf(suffix), options, r_matched);
}

bool QVStringEndsWithCString(QVStringRef string, const char* suffix, QVStringCompareOption options)
{
    return EndsWithText(TextOf(string), CStringText(suffix), options, nullptr);
}

bool QVStringSharedPrefix(QVStringRef string, QVRange range, QVStringRef other,
    QVStringCompareOption options, uint32_t* r_length)
{
    Text text = TextOf(string, range);
    Text prefix = TextOf(other);
    uint32_t matched_text;
    uint32_t matched_other;
    SharedPrefixTexts(text, prefix, options, &matched_text, &matched_other);
    *r_length = matched_text;
    return matched_other == prefix.length;
}

bool QVStringSharedSuffix(QVStringRef string, QVRange range, QVStringRef other,
    QVStringCompareOption options, uint32_t* r_length)
{
    Text text = TextOf(string, range);
    Text suffix = TextOf(other);
    uint32_t matched_text;
    uint32_t matched_other;
    SharedSuffixTexts(text, suffix, options, &matched_text, &matched_other);
    *r_length = matched_text;
    return matched_other == suffix.length;
}

// Search.

namespace {

// The first occurrence of the needle in the clamped range of the string, and
// the start of the one that ends last; both report absolute offsets.
bool FindFirstInRange(QVStringRef string, QVRange range, const Text& needle,
    QVStringCompareOption options, QVRange* r_found)
{
    QVRange clamped = QVStringClampRange(reinterpret_cast<QVString*>(string), range);
    QVRange found;
    if (!FindText(TextOf(string, clamped), needle, options, 0, &found)) return false;
    *r_found = QVRangeMake(clamped.offset + found.offset, found.length);
    return true;
}

bool FindLastInRange(QVStringRef string, QVRange range, const Text& needle,
    QVStringCompareOption options, uint32_t* r_offset)
{
    QVRange clamped = QVStringClampRange(reinterpret_cast<QVString*>(string), range);
    uint32_t offset;
    if (!FindLastText(TextOf(string, clamped), needle, options, &offset)) return false;
    *r_offset = clamped.offset + offset;
    return true;
}

bool IsNativeStorage(QVStringRef string)
{
    return !QVStringIsUnicodeStorage(reinterpret_cast<QVString*>(string));
}

} // namespace

bool QVStringFindInRange(QVStringRef string, uint32_t start, uint32_t length, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_found)
{
    if (needle == nullptr) return false;
    return FindFirstInRange(string, QVRangeMake(start, length), TextOf(needle), options, r_found);
}

bool QVStringFindNth(QVStringRef string, QVRange range, QVStringRef needle, uint32_t n,
    QVStringCompareOption options, QVRange* r_found)
{
    if (needle == nullptr || n == 0) return false;
    QVRange clamped = QVStringClampRange(reinterpret_cast<QVString*>(string), range);
    Text text = TextOf(string, clamped);
    Text pattern = TextOf(needle);
    QVRange found;
    uint32_t from = 0;
    for (uint32_t i = 0; i < n; i++) {
        if (!FindText(text, pattern, options, from, &found)) return false;
        from = found.offset + (found.length > 0 ? found.length : 1);
    }
    *r_found = QVRangeMake(clamped.offset + found.offset, found.length);
    return true;
}

uint32_t QVStringCountInRange(QVStringRef string, QVRange range, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_last)
{
    if (needle == nullptr) return 0;
    QVRange clamped = QVStringClampRange(reinterpret_cast<QVString*>(string), range);
    QVRange last = QVRangeMake(0, 0);
    uint32_t count = CountTexts(TextOf(string, clamped), TextOf(needle), options, &last);
    if (count > 0 && r_last != nullptr)
        *r_last = QVRangeMake(clamped.offset + last.offset, last.length);
    return count;
}

bool QVStringFind(QVStringRef string, QVRange range, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_found)
{
    return QVStringFindInRange(string, range.offset, range.length, needle, options, r_found);
}

bool QVStringFirstIndexOfStringInRange(QVStringRef string, QVStringRef needle, QVRange range,
    QVStringCompareOption options, uint32_t* r_offset)
{
    QVRange found;
    if (!QVStringFindInRange(string, range.offset, range.length, needle, options, &found))
        return false;
    *r_offset = found.offset;
    return true;
}

bool QVStringFirstIndexOf(QVStringRef string, QVStringRef needle, uint32_t after,
    QVStringCompareOption options, uint32_t* r_offset)
{
    return QVStringFirstIndexOfStringInRange(
        string, needle, QVRangeMake(after, 0xFFFFFFFFu), options, r_offset);
}

bool QVStringLastIndexOfStringInRange(QVStringRef string, QVStringRef needle, QVRange range,
    QVStringCompareOption options, uint32_t* r_offset)
{
    if (needle == nullptr) return false;
    return FindLastInRange(string, range, TextOf(needle), options, r_offset);
}

bool QVStringLastIndexOf(QVStringRef string, QVStringRef needle, uint32_t before,
    QVStringCompareOption options, uint32_t* r_offset)
{
    return QVStringLastIndexOfStringInRange(
        string, needle, QVRangeMake(0, before), options, r_offset);
}

bool QVStringContains(QVStringRef string, QVStringRef needle, QVStringCompareOption options)
{
    QVRange found;
    return QVStringFindInRange(string, 0, 0xFFFFFFFFu, needle, options, &found);
}

bool QVStringSubstringContains(
    QVStringRef string, QVRange range, QVStringRef needle, QVStringCompareOption options)
{
    QVRange found;
    return QVStringFindInRange(string, range.offset, range.length, needle, options, &found);
}

uint32_t QVStringCount(
    QVStringRef string, QVRange range, QVStringRef needle, QVStringCompareOption options)
{
    return QVStringCountInRange(string, range, needle, options, nullptr);
}

// Single code points.

bool QVStringFirstIndexOfCharInRange(QVStringRef string, QVCodepoint codepoint, QVRange range,
    QVStringCompareOption options, uint32_t* r_offset)
{
    CharNeedle needle(codepoint, IsNativeStorage(string));
    QVRange found;
    if (!FindFirstInRange(string, range, needle.text, options, &found)) return false;
    *r_offset = found.offset;
    return true;
}

bool QVStringFirstIndexOfChar(QVStringRef string, QVCodepoint codepoint, uint32_t after,
    QVStringCompareOption options, uint32_t* r_offset)
{
    return QVStringFirstIndexOfCharInRange(
        string, codepoint, QVRangeMake(after, 0xFFFFFFFFu), options, r_offset);
}

bool QVStringLastIndexOfChar(QVStringRef string, QVCodepoint codepoint, uint32_t before,
    QVStringCompareOption options, uint32_t* r_offset)
{
    CharNeedle needle(codepoint, IsNativeStorage(string));
    return FindLastInRange(string, QVRangeMake(0, before), needle.text, options, r_offset);
}

uint32_t QVStringCountChar(
    QVStringRef string, QVRange range, QVCodepoint codepoint, QVStringCompareOption options)
{
    CharNeedle needle(codepoint, IsNativeStorage(string));
    return CountTexts(TextOf(string, range), needle.text, options, nullptr);
}
