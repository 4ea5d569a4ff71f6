// Regular expressions over the 16-bit build of the PCRE2 library, the cache
// of compiled patterns and the native wildcard matcher.

#include "QVRegex.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

// Compiles patterns with PCRE2, runs them over UTF-16 units and turns the library's error numbers
// into a small set of categories with fixed texts. QVRegexCompile looks in the cache first, and on
// a miss builds a record through QVRegexCompilePattern and puts it in slot 0. QVRegexMatch narrows
// a string to a range and passes it through QVRegexMatchChars to QVRegexExecute, which writes the
// pairs into the record. The cache and the last error text are unlocked static state shared by all
// callers. The width must be defined before pcre2.h is included, since the header picks its 16-bit
// names from it.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <stdint.h>
#include <string.h>

#include <new>

// The header only forward-declares this wrapper and the next, which keeps the PCRE2 types out of
// every file that includes it.
struct QVRegexCode {
    pcre2_code* code;
};
struct QVRegexMatchData {
    pcre2_match_data* data;
};

namespace {

// Indexed by category number, so the order must follow QVRegexCategory exactly; a new category
// needs its text at the same position.
constexpr const char* kCategoryTexts[kQVRegexCategoryCount] = {
    "",
    "internal error",
    "invalid repeat counts in {}",
    "pattern error",
    "? * + invalid",
    "unbalanced {}",
    "unbalanced []",
    "collation error - not relevant",
    "bad class",
    "bad escape sequence",
    "empty expression",
    "unbalanced ()",
    "bad range inside []",
    "expression too big",
    "failed to get memory",
    "bad back reference",
    "bad argument",
    "match failed",
};
constexpr const char* kUnknownCategoryText = "unknown error code";

// The library's compile errors and the category each is reported as; any
// other compile error is a pattern error.
struct CompileErrorCategory {
    int error;
    uint32_t category;
};
constexpr CompileErrorCategory kCompileErrors[] = {
    { PCRE2_ERROR_END_BACKSLASH, kQVRegexBadEscape },
    { PCRE2_ERROR_END_BACKSLASH_C, kQVRegexBadEscape },
    { PCRE2_ERROR_UNKNOWN_ESCAPE, kQVRegexBadEscape },
    { PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, kQVRegexBadRepeatCounts },
    { PCRE2_ERROR_QUANTIFIER_TOO_BIG, kQVRegexBadRepeatCounts },
    { PCRE2_ERROR_MISSING_SQUARE_BRACKET, kQVRegexUnbalancedBrackets },
    { PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, kQVRegexBadEscape },
    { PCRE2_ERROR_CLASS_RANGE_ORDER, kQVRegexBadRange },
    { PCRE2_ERROR_QUANTIFIER_INVALID, kQVRegexBadRepeat },
    { PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT, kQVRegexInternalError },
    { PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, kQVRegexBadClass },
    { PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING, kQVRegexCollation },
    { PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, kQVRegexUnbalancedParentheses },
    { PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, kQVRegexBadBackReference },
    { PCRE2_ERROR_NULL_PATTERN, kQVRegexBadArgument },
    { PCRE2_ERROR_BAD_OPTIONS, kQVRegexBadArgument },
    { PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, kQVRegexTooBig },
    { PCRE2_ERROR_PATTERN_TOO_LARGE, kQVRegexTooBig },
    { PCRE2_ERROR_HEAP_FAILED, kQVRegexNoMemory },
    { PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, kQVRegexUnbalancedParentheses },
    { PCRE2_ERROR_INTERNAL_CODE_OVERFLOW, kQVRegexInternalError },
    { PCRE2_ERROR_MISSING_CONDITION_CLOSING, kQVRegexUnbalancedParentheses },
    { PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, kQVRegexBadBackReference },
    { PCRE2_ERROR_BAD_RELATIVE_REFERENCE, kQVRegexBadBackReference },
    { PCRE2_ERROR_UNKNOWN_POSIX_CLASS, kQVRegexBadClass },
    { PCRE2_ERROR_INTERNAL_STUDY_ERROR, kQVRegexInternalError },
    { PCRE2_ERROR_UNICODE_NOT_SUPPORTED, kQVRegexBadArgument },
    { PCRE2_ERROR_PARENTHESES_STACK_CHECK, kQVRegexTooBig },
    { PCRE2_ERROR_CODE_POINT_TOO_BIG, kQVRegexBadEscape },
    { PCRE2_ERROR_PATTERN_TOO_COMPLICATED, kQVRegexTooBig },
    { PCRE2_ERROR_PATTERN_STRING_TOO_LONG, kQVRegexTooBig },
};

uint32_t CategoryOfCompileError(int error)
{
    for (const CompileErrorCategory& entry : kCompileErrors)
        if (entry.error == error) return entry.category;
    return kQVRegexPatternError;
}

// Each entry is owned by the cache and holds a reference to its pattern string. The most recently
// compiled pattern is in slot 0; empty slots may lie between used ones.
QVRegexPattern* s_cache[kQVRegexCacheSize] {};
// Null or one owned reference. A successful compile or match does not clear it, so it tells of the
// last failure, not of the last call.
QVStringRef s_errorText = nullptr;

// The slot a full cache frees for a new pattern value.
uint32_t HashPointer(const void* pointer)
{
    // Allocated addresses tend to share their low bits through alignment, so the higher bits are
    // mixed down before the caller takes the remainder by the cache size.
    uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return static_cast<uint32_t>(bits);
}

// A UTF-16 view of a string: the string's own buffer when it is stored so,
// else a copy the view frees.
class Utf16View {
public:
    // The view may borrow the string's own buffer, so the string must outlive it. Units() stays
    // null when the copy cannot be allocated, and callers test that before using the view.
    explicit Utf16View(QVStringRef string)
    {
        m_length = QVStringGetLength(string);
        const QVNativeChar* native = QVStringGetNativeCharPtr(string);
        if (native == nullptr) {
            m_units = QVStringGetCharPtr(string);
            return;
        }
        m_copy = new (std::nothrow) QVChar[m_length + 1];
        if (m_copy == nullptr) return;
        QVUnicodeCharsMapFromNative(native, m_length, m_copy);
        m_copy[m_length] = 0;
        m_units = m_copy;
    }
    ~Utf16View() { delete[] m_copy; }
    Utf16View(const Utf16View&) = delete;
    Utf16View& operator=(const Utf16View&) = delete;

    const QVChar* Units() const { return m_units; }
    uint32_t Length() const { return m_length; }

private:
    const QVChar* m_units { nullptr };
    QVChar* m_copy { nullptr };
    uint32_t m_length { 0 };
};

} // namespace

const char* QVRegexCategoryText(uint32_t category)
{
    return category < kQVRegexCategoryCount ? kCategoryTexts[category] : kUnknownCategoryText;
}

void QVRegexSetErrorText(uint32_t category)
{
    QVStringRef text = nullptr;
    // The new text is made before the old one is released, so a failed creation leaves the
    // previous text in place.
    if (!QVStringCreateWithCString(QVRegexCategoryText(category), &text)) return;
    if (s_errorText != nullptr) QVValueRelease(s_errorText);
    s_errorText = text;
}

QVStringRef QVRegexGetError()
{
    if (s_errorText == nullptr) return static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return static_cast<QVStringRef>(QVValueRetain(s_errorText));
}

void QVRegexPatternFree(QVRegexPattern* record)
{
    // Accepts null and half-built records: a failed compile can leave the code, the match data or
    // both unset, so each is tested by itself.
    if (record == nullptr) return;
    if (record->matchData != nullptr) {
        pcre2_match_data_free(record->matchData->data);
        delete record->matchData;
    }
    if (record->code != nullptr) {
        pcre2_code_free(record->code->code);
        delete record->code;
    }
    if (record->pattern != nullptr) QVValueRelease(record->pattern);
    delete record;
}

uint32_t QVRegexCompilePattern(QVRegexPattern& x_record, QVStringRef pattern, uint32_t flags)
{
    Utf16View units(pattern);
    if (units.Units() == nullptr) return kQVRegexNoMemory;
    // UTF mode is not among the options, so unless a pattern turns it on itself, "." takes one
    // 16-bit unit and a character outside the basic plane counts as two. Offsets are in code units
    // either way.
    uint32_t options = 0;
    if ((flags & kQVRegexCompileCaseless) != 0) options |= PCRE2_CASELESS;
    if ((flags & kQVRegexCompileMultiline) != 0) options |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // An empty pattern still needs a valid pointer.
    static const QVChar kNoUnits[1] = { 0 };
    const QVChar* start = units.Length() != 0 ? units.Units() : kNoUnits;
    pcre2_code* code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR16>(start), units.Length(), options, &error, &offset, nullptr);
    // Stored before the failure test so that a direct caller can read where a bad pattern broke.
    // QVRegexCompile frees the failed record, and a later match resets the field to -1.
    x_record.errorOffset = static_cast<int32_t>(offset);
    if (code == nullptr) return CategoryOfCompileError(error);
    // Room for 50 pairs: the whole match and groups 1 to 49. Patterns with more groups still
    // compile and match, but the further groups are not reported.
    pcre2_match_data* data = pcre2_match_data_create(kQVRegexPairCount, nullptr);
    x_record.code = new (std::nothrow) QVRegexCode { code };
    x_record.matchData = data != nullptr ? new (std::nothrow) QVRegexMatchData { data } : nullptr;
    // A raw handle whose wrapper could not be allocated is freed here, because the record does not
    // know it. A wrapper that was made stays in the record for QVRegexPatternFree.
    if (x_record.code == nullptr || x_record.matchData == nullptr) {
        if (x_record.code == nullptr) pcre2_code_free(code);
        if (x_record.matchData == nullptr && data != nullptr) pcre2_match_data_free(data);
        return kQVRegexNoMemory;
    }
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    x_record.captureCount = captures;
    return kQVRegexOk;
}

uint32_t QVRegexExecute(QVRegexPattern& x_record, const QVChar* subject, uint32_t length,
    uint32_t pair_count, int32_t (*r_pairs)[2], uint32_t flags)
{
    // Cleared before anything can fail, so every return other than kQVRegexOk leaves all pairs at
    // -1, and so do groups the library does not count.
    for (uint32_t pair = 0; pair < pair_count; pair++)
        r_pairs[pair][0] = r_pairs[pair][1] = -1;
    if (x_record.code == nullptr || x_record.matchData == nullptr) return kQVRegexBadArgument;
    uint32_t options = 0;
    if ((flags & kQVRegexExecuteNotBeginningOfLine) != 0) options |= PCRE2_NOTBOL;
    if ((flags & kQVRegexExecuteNotEndOfLine) != 0) options |= PCRE2_NOTEOL;
    static const QVChar kNoUnits[1] = { 0 };
    // An empty or null subject is still matched, through a valid pointer and length 0, so a
    // pattern such as "a*" succeeds on it.
    const QVChar* start = subject != nullptr && length != 0 ? subject : kNoUnits;
    pcre2_match_data* data = x_record.matchData->data;
    int result = pcre2_match(x_record.code->code, reinterpret_cast<PCRE2_SPTR16>(start), length, 0,
        options, data, nullptr);
    if (result == PCRE2_ERROR_NOMATCH) return kQVRegexNoMatch;
    if (result == PCRE2_ERROR_NOMEMORY) return kQVRegexNoMemory;
    if (result == PCRE2_ERROR_BADOPTION || result == PCRE2_ERROR_NULL
        || result == PCRE2_ERROR_BADMAGIC || result == PCRE2_ERROR_BADMODE
        || result == PCRE2_ERROR_BADOFFSET)
        return kQVRegexBadArgument;
    // The remaining negative results, such as an exceeded match limit, are reported as internal
    // errors and not as a plain mismatch.
    if (result < 0) return kQVRegexInternalError;
    // A count of 0 says the room was too small: every pair was filled.
    uint32_t count = result == 0 ? pair_count : static_cast<uint32_t>(result);
    // The count is the highest group that took part plus one. For "(a)|(b)", matching "a" returns
    // 2 and pair 2 keeps its -1; matching "b" returns 3 and pair 1 is unset, which the test in the
    // loop skips.
    if (count > pair_count) count = pair_count;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    for (uint32_t pair = 0; pair < count; pair++) {
        if (vector[2 * pair] == PCRE2_UNSET) continue;
        r_pairs[pair][0] = static_cast<int32_t>(vector[2 * pair]);
        r_pairs[pair][1] = static_cast<int32_t>(vector[2 * pair + 1]);
    }
    return kQVRegexOk;
}

// The returned record belongs to the cache and is valid until a later compile evicts it or the
// cache is cleared, so callers should not hold it across other compiles.
QVRegexPattern* QVRegexCompile(QVStringRef pattern, bool case_sensitive)
{
    uint8_t caseless = case_sensitive ? 0 : 1;
    // 1. a hit keeps its slot; note the highest empty slot on the way.
    int32_t empty_slot = -1;
    for (uint32_t slot = 0; slot < kQVRegexCacheSize; slot++) {
        QVRegexPattern* entry = s_cache[slot];
        if (entry == nullptr) {
            empty_slot = static_cast<int32_t>(slot);
            continue;
        }
        // Compares the string's address, not its text: equal text in two string values is compiled
        // twice. The same pattern with the other case setting is a separate entry.
        if (entry->pattern == pattern && entry->caseless == caseless) return entry;
    }
    // 2. compile a new record; a failure leaves the cache as it was.
    QVRegexPattern* record = new (std::nothrow) QVRegexPattern;
    if (record == nullptr) {
        QVRegexSetErrorText(kQVRegexNoMemory);
        return nullptr;
    }
    // The reference keeps the string alive as long as the entry, so its address cannot be reused
    // by a different pattern and give a false hit.
    record->pattern = static_cast<QVStringRef>(QVValueRetain(pattern));
    record->caseless = caseless;
    uint32_t category = QVRegexCompilePattern(
        *record, pattern, caseless != 0 ? uint32_t(kQVRegexCompileCaseless) : 0u);
    if (category != kQVRegexOk) {
        QVRegexSetErrorText(category);
        QVRegexPatternFree(record);
        return nullptr;
    }
    // 3. the slot: the highest empty one, else the pattern's hash slot,
    // whose entry goes.
    uint32_t chosen = 0;
    if (empty_slot >= 0) {
        chosen = static_cast<uint32_t>(empty_slot);
    } else {
        // The victim depends on the pattern's address, not on age, so a recently used entry can be
        // the one that goes.
        chosen = HashPointer(pattern) % kQVRegexCacheSize;
        QVRegexPatternFree(s_cache[chosen]);
        s_cache[chosen] = nullptr;
    }
    // 4. the newest pattern always sits in slot 0.
    s_cache[chosen] = s_cache[0];
    s_cache[0] = record;
    return record;
}

bool QVRegexMatchChars(QVRegexPattern* pattern, const QVChar* units, uint32_t length)
{
    pattern->errorOffset = -1;
    uint32_t category
        = QVRegexExecute(*pattern, units, length, kQVRegexPairCount, pattern->matches, 0);
    if (category == kQVRegexOk) return true;
    // A mismatch is not an error and leaves the error text alone, so the return value cannot tell
    // the two apart.
    if (category != kQVRegexNoMatch) QVRegexSetErrorText(category);
    return false;
}

bool QVRegexMatch(QVRegexPattern* pattern, QVStringRef subject, uint32_t start, uint32_t length)
{
    Utf16View units(subject);
    if (units.Units() == nullptr) {
        QVRegexSetErrorText(kQVRegexNoMemory);
        return false;
    }
    if (start > units.Length()) start = units.Length();
    // Comparing with the rest of the string avoids the overflow that start + length could have.
    // With 10 units, start 3 and length 100, the length becomes 7; a start past the end gives an
    // empty range.
    if (length > units.Length() - start) length = units.Length() - start;
    // The pointer is moved instead of passing an offset, so "^" matches at the start of the range
    // and lookbehind sees nothing before it. Matching "c" in "abcd" from start 2 gives the pair
    // (0, 1).
    return QVRegexMatchChars(pattern, units.Units() + start, length);
}

void QVRegexClearCache()
{
    // Patterns handed out earlier by QVRegexCompile are dangling after this.
    for (QVRegexPattern*& entry : s_cache) {
        QVRegexPatternFree(entry);
        entry = nullptr;
    }
    if (s_errorText != nullptr) QVValueRelease(s_errorText);
    s_errorText = nullptr;
}

const QVRegexPattern* QVRegexPeekCacheSlot(uint32_t index)
{
    // The record is lent, and an index past the end gives null.
    return index < kQVRegexCacheSize ? s_cache[index] : nullptr;
}

bool QVWildcardMatchNative(const QVNativeChar* subject, uint32_t subject_length,
    const QVNativeChar* pattern, uint32_t pattern_length, bool case_sensitive)
{
    // The case setting only adds a flag; kQVWildcardStarStopsAtNul is passed in both cases.
    uint32_t flags = kQVWildcardStarStopsAtNul | (case_sensitive ? 0 : kQVWildcardCaseless);
    return QVWildcardMatchBytes(reinterpret_cast<const uint8_t*>(subject), subject_length,
        reinterpret_cast<const uint8_t*>(pattern), pattern_length, flags);
}
