// The string, character and code-unit modules. Character chunks are grapheme
// clusters mapped to code-unit ranges before text is copied or replaced, so
// no operation splits a character; code-unit chunks are the UTF-16 units.
// Positions resolve strictly: out of range is "chunk index out of range".

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVChunkIndex.h"
#include "QVLocale.h"
#include "QVStringIndex.h"

namespace {

// Implements string operations twice over, for characters and for code units, from one template
// that is given a small set of unit functions. A call counts the units, resolves its 1-based or
// negative indexes against that count, maps the result to code units, and then copies, replaces or
// searches there. Edits are made on a mutable copy that is turned into a finished string and
// assigned to the target last, so a step that fails returns with the output or target as it was.
// The case-mapping locale is state kept between calls, until QVModulesReleaseTextState drops it;
// the repeat functions keep their position in a slot the caller holds.
const char kOutOfRange[] = "chunk index out of range";

// Characters or code units: their count, and the mapping of a range of them
// to code units and of a code-unit offset back.
struct Chars {
    // The total that indexes are resolved against, so -1 means the last grapheme cluster and not
    // the last code unit.
    static uint32_t Count(QVStringRef string)
    {
        return QVStringCountGraphemes(string, 0, QVStringGetLength(string));
    }
    // Widens a range of characters to the code units they cover. In "e", U+0301, "x" the range at
    // offset 1 with length 1 becomes code-unit offset 2, length 1, since the first character takes
    // two units.
    static bool Map(QVStringRef string, QVRange range, QVRange* r_units)
    {
        return QVStringMapGraphemeIndices(string, range, r_units);
    }
    // Maps an empty range at the offset because just the position matters; the length of the
    // answer is ignored. If the mapping fails the code-unit offset comes back unchanged.
    static uint32_t Unmap(QVStringRef string, uint32_t offset)
    {
        QVRange chars;
        if (!QVStringUnmapGraphemeIndices(string, QVRangeMake(offset, 0), &chars)) return offset;
        return chars.offset;
    }
};

// The same three functions as Chars with nothing to convert: a code-unit range already is its own
// mapping, so Map cannot fail and Unmap returns what it is given.
struct Codeunits {
    static uint32_t Count(QVStringRef string) { return QVStringGetLength(string); }
    static bool Map(QVStringRef, QVRange range, QVRange* r_units)
    {
        *r_units = range;
        return true;
    }
    static uint32_t Unmap(QVStringRef, uint32_t offset) { return offset; }
};

// The resolver asks for the length through a callback. Here the length has been counted
// beforehand, so the context is simply a pointer to it and the range argument goes unused.
uint32_t CountCallback(void* context, const QVRange*)
{
    return *static_cast<uint32_t*>(context);
}

} // namespace

// Resolves a 1-based range of a sequence of the given length: index 0 and
// indexes past the end fail, as does a range whose last index is one before
// its first; a range that ends further before its first is empty.
bool QVModulesResolveRange(
    int32_t first, int32_t last, uint32_t total, uint32_t* r_start, uint32_t* r_count)
{
    // Both ends are worked out in 64 bits: a negative 32-bit index added to an unsigned total
    // would otherwise wrap. start is zero-based and end is exclusive, so with a total of 5, first
    // -2 and last -1 give start 3 and end 5.
    int64_t start = first < 0 ? int64_t(first) + total : int64_t(first) - 1;
    int64_t end = last < 0 ? int64_t(last) + 1 + total : int64_t(last);
    // Picks out the backward ranges that count as empty. With a total of 5, first 4 and last 2
    // give start 3 and end 2, a difference of -1, so the result is start 3, count 0. First 4 and
    // last 3 give a difference of 0 and fall through to the strict resolver below.
    if (end - start < 0 && start >= 0 && start < total && end >= 0) {
        *r_start = static_cast<uint32_t>(start);
        *r_count = 0;
        return true;
    }
    // The remaining cases, ordinary ranges and bad indexes alike, are settled here. The address of
    // total is the context that CountCallback reads, and a refusal becomes the error raised by
    // QVModulesFail.
    if (!QVChunkResolveRange(
            kQVChunkResolveStrict, first, last, CountCallback, &total, nullptr, r_start, r_count))
        return QVModulesFail(kOutOfRange);
    return true;
}

// Resolves one index with the strict rules plus the extra positions the caller allows through
// options: OffsetAfter admits the place before the first element and OffsetBefore the place after
// the last, so that a search can cover the whole string.
bool QVModulesResolveIndex(
    int32_t index, uint32_t total, uint32_t options, uint32_t* r_start, uint32_t* r_count)
{
    if (!QVChunkResolveIndex(kQVChunkResolveStrict | options, index, CountCallback, &total, nullptr,
            r_start, r_count))
        return QVModulesFail(kOutOfRange);
    return true;
}

namespace {

// The chunk operations, written once for both kinds of unit. Units must supply Count, Map and
// Unmap; everything here is static and holds no state. Indexes arrive in units, the work on the
// string is done in code units, and positions found are turned back into units.
template<typename Units> struct Chunks {
    // The shared front half of Fetch and Store: count, resolve, map. The order matters, because
    // resolving needs the count in the same units as the indexes, and the string functions called
    // afterwards take code units. False means the caller must stop without using r_units.
    static bool Range(QVStringRef string, int32_t first, int32_t last, QVRange* r_units)
    {
        uint32_t start, count;
        if (!QVModulesResolveRange(first, last, Units::Count(string), &start, &count)) return false;
        return Units::Map(string, QVRangeMake(start, count), r_units);
    }

    static bool Index(QVStringRef string, int32_t index, QVRange* r_units)
    {
        return Range(string, index, index, r_units);
    }

    // The copied chunk is a new reference that passes to QVModulesPut, so it isn't released here.
    // When the range doesn't resolve or the copy fails, r_output is not written.
    static void Fetch(QVStringRef string, int32_t first, int32_t last, QVStringRef* r_output)
    {
        QVRange units;
        QVStringRef chunk;
        if (Range(string, first, last, &units) && QVStringCopySubstring(string, units, &chunk))
            QVModulesPut(r_output, chunk);
    }

    // Replaces the chunk of the target by the value (the empty string deletes).
    static void Store(QVStringRef value, int32_t first, int32_t last, QVStringRef* x_target)
    {
        // A target holding nothing is edited as the empty string, which has no elements, so
        // storing to its first element goes to the strict resolver with a total of 0 instead of
        // reading a null reference.
        QVStringRef target = *x_target != nullptr ? *x_target : kQVEmptyString;
        QVRange units;
        QVStringRef edited;
        // The range is resolved before the copy is made, so a bad index returns with nothing to
        // free. The units found in target are equally valid in edited, which has the same contents
        // at this point.
        if (!Range(target, first, last, &units) || !QVStringMutableCopy(target, &edited)) return;
        QVStringRef result;
        // QVStringCopyAndRelease uses up edited when it succeeds. If the replacement fails it is
        // never called, and if it fails itself the mutable copy is still owned here, so one
        // release serves both failures.
        if (!QVStringReplace(edited, units, value) || !QVStringCopyAndRelease(edited, &result)) {
            QVValueRelease(edited);
            return;
        }
        // Comes last because target is still the old string of x_target, borrowed without a
        // retain, and must stay alive until the edit is complete.
        QVModulesAssign(x_target, result);
    }

    // The 1-based position of the needle's first (or last) occurrence inside
    // the code units of the range, in units of the whole target; 0 if none.
    static uint32_t Find(bool is_last, QVStringRef needle, QVStringRef target, QVRange units)
    {
        // An empty needle is answered as not found here, before the search functions are asked, so
        // the offset functions agree on 0 for it.
        if (QVStringIsEmpty(needle)) return 0;
        uint32_t found;
        bool present = is_last
            ? QVStringLastIndexOfStringInRange(target, needle, units, kQVStringCompareExact, &found)
            : QVStringFirstIndexOfStringInRange(
                target, needle, units, kQVStringCompareExact, &found);
        // found is a zero-based code-unit offset into the whole target, even when a part was
        // searched. Looking for "x" in "e", U+0301, "x" finds offset 2; as characters that unmaps
        // to 1 and gives position 2, as code units it gives 3.
        return present ? Units::Unmap(target, found) + 1 : 0;
    }

    // A range of units given as a zero-based start and a count, -1 to the end.
    static void OffsetInRange(bool is_last, QVStringRef needle, QVStringRef target, uint32_t start,
        int32_t count, uint32_t* r_output)
    {
        uint32_t total = Units::Count(target);
        // Unlike the indexes of the other functions, a start past the end is not an error: it is
        // pulled back to the end and the search covers nothing. This must precede the next step,
        // where total - start would wrap if start were larger.
        if (start > total) start = total;
        // Any negative count means the rest of the string, and a count that is too long is cut to
        // it: with a total of 10, start 7 and count 5 give length 3. Comparing with total - start
        // avoids the overflow that start + count could have.
        uint32_t length
            = count < 0 || uint32_t(count) > total - start ? total - start : uint32_t(count);
        QVRange units;
        if (!Units::Map(target, QVRangeMake(start, length), &units)) return;
        *r_output = Find(is_last, needle, target, units);
    }

    // The whole target is searched, so its range can be given in code units directly, and units
    // matter just for the position Find returns.
    static void Offset(bool is_last, QVStringRef needle, QVStringRef target, uint32_t* r_output)
    {
        *r_output = Find(is_last, needle, target, QVRangeMake(0, QVStringGetLength(target)));
    }

    static void OffsetAfter(
        bool is_last, QVStringRef needle, int32_t after, QVStringRef target, uint32_t* r_output)
    {
        // start + count is the place just after the resolved element, and an empty range there is
        // mapped to learn its code-unit offset. Looking for "b" after 2 in "abcb" resolves to
        // start 1, count 1, searches from offset 2, finds offset 3 and answers 4, counted from the
        // start of the target.
        uint32_t start, count;
        QVRange units;
        if (!QVModulesResolveIndex(
                after, Units::Count(target), kQVChunkResolveAllowBeforeFirst, &start, &count)
            || !Units::Map(target, QVRangeMake(start + count, 0), &units))
            return;
        uint32_t length = QVStringGetLength(target);
        *r_output = Find(is_last, needle, target, QVRangeMake(units.offset, length - units.offset));
    }

    // The search runs up to the element before the index, and nearest it first.
    static void OffsetBefore(
        bool is_last, QVStringRef needle, int32_t before, QVStringRef target, uint32_t* r_output)
    {
        // The range searched ends at the start of the element, leaving the element itself out.
        // is_last is inverted because the first match, going backwards from the index, is the last
        // one in string order: for "a" before 4 in "abab", with is_last false, offsets 0 to 2 are
        // searched, the match at 2 is taken and the answer is 3.
        uint32_t start, count;
        QVRange units;
        if (!QVModulesResolveIndex(
                before, Units::Count(target), kQVChunkResolveAllowAfterLast, &start, &count)
            || !Units::Map(target, QVRangeMake(start, 0), &units))
            return;
        *r_output = Find(!is_last, needle, target, QVRangeMake(0, units.offset));
    }
};

using CharChunks = Chunks<Chars>;
using CodeunitChunks = Chunks<Codeunits>;

// Shared by both modules: the answer is a yes or no and not a position, so no unit mapping is
// involved.
bool BeginsWith(QVStringRef target, QVStringRef needle)
{
    // The call reports how much of the target matched, which has no use here.
    uint32_t matched;
    return QVStringBeginsWith(target, needle, kQVStringCompareExact, &matched);
}

bool EndsWith(QVStringRef target, QVStringRef needle)
{
    uint32_t matched;
    return QVStringEndsWith(target, needle, kQVStringCompareExact, &matched);
}

// Owned by this module once made and reused by later case mappings; null means not made yet.
QVLocaleRef s_caseLocale = nullptr;

// Case maps with the "en_US" locale, made on first use.
void CaseMapped(QVStringRef string, bool upper, QVStringRef* r_output)
{
    // A fixed locale keeps the result the same whatever language the user has set; under Turkish
    // rules, for one, "i" would not become a plain "I". If the locale can't be made, the function
    // returns before there is a copy to free.
    if (s_caseLocale == nullptr && !QVLocaleCreateWithName(QVSTR("en_US"), &s_caseLocale)) return;
    QVStringRef edited, result;
    if (!QVStringMutableCopy(string, &edited)) return;
    bool mapped
        = upper ? QVStringUppercase(edited, s_caseLocale) : QVStringLowercase(edited, s_caseLocale);
    // As in Store, edited is still owned here whichever of the two steps failed, so it is released
    // on this path alone.
    if (!mapped || !QVStringCopyAndRelease(edited, &result)) {
        QVValueRelease(edited);
        return;
    }
    QVModulesPut(r_output, result);
}

// The target (nothing as the empty string) with the source before or after.
void Put(QVStringRef source, bool before, QVStringRef* x_target)
{
    // The new string is built from the old one first and assigned afterwards, so if it can't be
    // made the target keeps its value.
    QVStringRef target = *x_target != nullptr ? *x_target : kQVEmptyString;
    QVStringRef result;
    bool made = before ? QVStringCreateWithStrings(&result, source, target)
                       : QVStringCreateWithStrings(&result, target, source);
    if (made) QVModulesAssign(x_target, result);
}

} // namespace

void QVModulesReleaseTextState(void)
{
    // The null check lets this run when no case mapping ever happened, or twice in a row. Clearing
    // the pointer afterwards makes the next CaseMapped create a fresh locale instead of using a
    // released one.
    if (s_caseLocale != nullptr) QVLocaleRelease(s_caseLocale);
    s_caseLocale = nullptr;
}

// --- whole strings ----------------------------------------------------------------

void QVStringEvalConcatenate(QVStringRef left, QVStringRef right, QVStringRef* r_output)
{
    QVStringRef result;
    if (QVStringCreateWithStrings(&result, left, right)) QVModulesPut(r_output, result);
}

void QVStringEvalConcatenateWithSpace(QVStringRef left, QVStringRef right, QVStringRef* r_output)
{
    QVStringRef result;
    if (QVStringCreateWithStringsAndSeparator(&result, ' ', left, right))
        QVModulesPut(r_output, result);
}

void QVStringExecPutStringBefore(QVStringRef source, QVStringRef* x_target)
{
    Put(source, true, x_target);
}

void QVStringExecPutStringAfter(QVStringRef source, QVStringRef* x_target)
{
    Put(source, false, x_target);
}

void QVStringExecReplace(QVStringRef pattern, QVStringRef replacement, QVStringRef* x_target)
{
    QVStringRef edited, result;
    // Replacing happens in a copy, so other holders of the original string don't see the change
    // and a failure midway leaves the target as it was.
    if (!QVStringMutableCopy(*x_target, &edited)) return;
    if (!QVStringFindAndReplace(edited, pattern, replacement, kQVStringCompareExact)
        || !QVStringCopyAndRelease(edited, &result)) {
        QVValueRelease(edited);
        return;
    }
    QVModulesAssign(x_target, result);
}

void QVStringEvalLowercaseOf(QVStringRef string, QVStringRef* r_output)
{
    CaseMapped(string, false, r_output);
}

void QVStringEvalUppercaseOf(QVStringRef string, QVStringRef* r_output)
{
    CaseMapped(string, true, r_output);
}

void QVStringEvalIsEqualTo(QVStringRef left, QVStringRef right, bool* r_output)
{
    *r_output = QVStringIsEqualTo(left, right, kQVStringCompareExact);
}

void QVStringEvalIsNotEqualTo(QVStringRef left, QVStringRef right, bool* r_output)
{
    *r_output = !QVStringIsEqualTo(left, right, kQVStringCompareExact);
}

void QVStringEvalIsLessThan(QVStringRef left, QVStringRef right, bool* r_output)
{
    *r_output = QVStringCompareTo(left, right, kQVStringCompareExact) < 0;
}

void QVStringEvalIsGreaterThan(QVStringRef left, QVStringRef right, bool* r_output)
{
    *r_output = QVStringCompareTo(left, right, kQVStringCompareExact) > 0;
}

void QVStringEvalEmpty(QVStringRef* r_output)
{
    // QVModulesPut takes over the reference it is given. The empty string is a shared constant, so
    // it is retained first; otherwise each call would use up a reference that belongs to the
    // constant.
    QVModulesPut(r_output, static_cast<QVStringRef>(QVValueRetain(kQVEmptyString)));
}

// Walks from the end to the start one grapheme cluster at a time and appends each cluster with its
// own units in their original order. "a", "e", U+0301 therefore becomes "e", U+0301, "a": the
// accent stays on its letter, where reversing code units would move it. An empty target skips the
// loop and gets an empty string.
void QVStringExecReverseCharsOf(QVStringRef* x_target)
{
    QVStringRef reversed;
    if (!QVStringCreateMutable(0, &reversed)) return;
    QVStringRef target = *x_target;
    uint32_t end = QVStringGetLength(target);
    while (end > 0) {
        int32_t previous = QVStringPreviousGraphemeBoundary(target, end);
        // No earlier boundary means the rest, down to offset 0, is one cluster; taking it as 0
        // also ends the loop.
        uint32_t start = previous < 0 ? 0 : static_cast<uint32_t>(previous);
        if (!QVStringAppendSubstring(reversed, target, QVRangeMake(start, end - start))) {
            QVValueRelease(reversed);
            return;
        }
        end = start;
    }
    QVStringRef result;
    if (!QVStringCopyAndRelease(reversed, &result)) {
        QVValueRelease(reversed);
        return;
    }
    QVModulesAssign(x_target, result);
}

// Accepts exactly one code point, which is stricter than one character: "e" with U+0301 has length
// 2 but is no surrogate pair, so it fails, as do the empty string and longer text. On failure
// r_output is not written.
void QVStringEvalCodeOfChar(QVStringRef string, uint32_t* r_output)
{
    uint32_t length = QVStringGetLength(string);
    if (length == 1) {
        *r_output = QVStringGetCharAtIndex(string, 0);
        return;
    }
    if (length == 2 && QVStringIsValidSurrogatePair(string, 0)) {
        *r_output = QVStringGetCodepointAtIndex(string, 0);
        return;
    }
    QVModulesFail("not a single code character");
}

void QVStringEvalCharWithCode(uint32_t code, QVStringRef* r_output)
{
    // Past the last code point there is no surrogate pair to make.
    if (code > 0x10FFFF) {
        QVModulesFail("code out of range");
        return;
    }
    QVChar units[2];
    uint32_t count = 1;
    if (code < 0x10000) {
        units[0] = static_cast<QVChar>(code);
    } else {
        // Splits the code into a UTF-16 surrogate pair. 0xD7C0 is 0xD800 less 0x40, which takes
        // off the 0x10000 offset after the shift. For 0x1F600 the shift gives 0x7D, so the high
        // unit is 0xD83D, and the low ten bits 0x200 give the low unit 0xDE00.
        units[0] = static_cast<QVChar>(0xD7C0 + (code >> 10));
        units[1] = static_cast<QVChar>(0xDC00 | (code & 0x3FF));
        count = 2;
    }
    QVStringRef result;
    if (QVStringCreateWithChars(units, count, &result)) QVModulesPut(r_output, result);
}

// --- characters and code units ------------------------------------------------------

#define QV_CHUNK_FUNCTIONS(PREFIX, UNIT, UNITS, CHUNKS)                                            \
    void PREFIX##EvalNumberOf##UNITS##In(QVStringRef string, uint32_t* r_output)                   \
    {                                                                                              \
        *r_output = CHUNKS::Units::Count(string);                                                  \
    }                                                                                              \
    void PREFIX##Fetch##UNIT##Of(int32_t index, QVStringRef string, QVStringRef* r_output)         \
    {                                                                                              \
        CHUNKS::Fetch(string, index, index, r_output);                                             \
    }                                                                                              \
    void PREFIX##Fetch##UNIT##RangeOf(                                                             \
        int32_t first, int32_t last, QVStringRef string, QVStringRef* r_output)                    \
    {                                                                                              \
        CHUNKS::Fetch(string, first, last, r_output);                                              \
    }                                                                                              \
    void PREFIX##FetchFirst##UNIT##Of(QVStringRef string, QVStringRef* r_output)                   \
    {                                                                                              \
        CHUNKS::Fetch(string, 1, 1, r_output);                                                     \
    }                                                                                              \
    void PREFIX##FetchLast##UNIT##Of(QVStringRef string, QVStringRef* r_output)                    \
    {                                                                                              \
        CHUNKS::Fetch(string, -1, -1, r_output);                                                   \
    }                                                                                              \
    void PREFIX##Store##UNIT##Of(QVStringRef value, int32_t index, QVStringRef* x_target)          \
    {                                                                                              \
        CHUNKS::Store(value, index, index, x_target);                                              \
    }                                                                                              \
    void PREFIX##Store##UNIT##RangeOf(                                                             \
        QVStringRef value, int32_t first, int32_t last, QVStringRef* x_target)                     \
    {                                                                                              \
        CHUNKS::Store(value, first, last, x_target);                                               \
    }                                                                                              \
    void PREFIX##StoreFirst##UNIT##Of(QVStringRef value, QVStringRef* x_target)                    \
    {                                                                                              \
        CHUNKS::Store(value, 1, 1, x_target);                                                      \
    }                                                                                              \
    void PREFIX##StoreLast##UNIT##Of(QVStringRef value, QVStringRef* x_target)                     \
    {                                                                                              \
        CHUNKS::Store(value, -1, -1, x_target);                                                    \
    }                                                                                              \
    void PREFIX##ExecDelete##UNIT##Of(int32_t index, QVStringRef* x_target)                        \
    {                                                                                              \
        CHUNKS::Store(kQVEmptyString, index, index, x_target);                                     \
    }                                                                                              \
    void PREFIX##ExecDelete##UNIT##RangeOf(int32_t first, int32_t last, QVStringRef* x_target)     \
    {                                                                                              \
        CHUNKS::Store(kQVEmptyString, first, last, x_target);                                      \
    }                                                                                              \
    void PREFIX##ExecDeleteFirst##UNIT##Of(QVStringRef* x_target)                                  \
    {                                                                                              \
        CHUNKS::Store(kQVEmptyString, 1, 1, x_target);                                             \
    }                                                                                              \
    void PREFIX##ExecDeleteLast##UNIT##Of(QVStringRef* x_target)                                   \
    {                                                                                              \
        CHUNKS::Store(kQVEmptyString, -1, -1, x_target);                                           \
    }                                                                                              \
    void PREFIX##EvalOffsetOf##UNITS(                                                              \
        bool is_last, QVStringRef needle, QVStringRef target, uint32_t* r_output)                  \
    {                                                                                              \
        CHUNKS::Offset(is_last, needle, target, r_output);                                         \
    }                                                                                              \
    void PREFIX##EvalOffsetOf##UNITS##After(                                                       \
        bool is_last, QVStringRef needle, int32_t after, QVStringRef target, uint32_t* r_output)   \
    {                                                                                              \
        CHUNKS::OffsetAfter(is_last, needle, after, target, r_output);                             \
    }                                                                                              \
    void PREFIX##EvalOffsetOf##UNITS##Before(                                                      \
        bool is_last, QVStringRef needle, int32_t before, QVStringRef target, uint32_t* r_output)  \
    {                                                                                              \
        CHUNKS::OffsetBefore(is_last, needle, before, target, r_output);                           \
    }                                                                                              \
    void PREFIX##EvalContains(QVStringRef target, QVStringRef needle, bool* r_output)              \
    {                                                                                              \
        *r_output = QVStringContains(target, needle, kQVStringCompareExact);                       \
    }                                                                                              \
    void PREFIX##EvalBeginsWith(QVStringRef target, QVStringRef needle, bool* r_output)            \
    {                                                                                              \
        *r_output = BeginsWith(target, needle);                                                    \
    }                                                                                              \
    void PREFIX##EvalEndsWith(QVStringRef target, QVStringRef needle, bool* r_output)              \
    {                                                                                              \
        *r_output = EndsWith(target, needle);                                                      \
    }

namespace {
// Inside Chunks, Units is a template parameter and can't be named from outside. This adds it as a
// member type, which the macro needs for CHUNKS::Units::Count, and inherits the chunk operations
// unchanged.
template<typename U> struct WithUnits : Chunks<U> {
    using Units = U;
};
using CharUnits = WithUnits<Chars>;
using CodeunitUnits = WithUnits<Codeunits>;
} // namespace

// The arguments are pasted into names, giving for example QVCharFetchCharRangeOf and
// QVCodeunitStoreFirstCodeunitOf. A single index n is the range n to n, first is 1 to 1 and last
// is -1 to -1: with a total of 4 the last resolves to start 3, end 4. Deleting is storing the
// empty string, so it obeys the same index rules as storing.
QV_CHUNK_FUNCTIONS(QVChar, Char, Chars, CharUnits)
QV_CHUNK_FUNCTIONS(QVCodeunit, Codeunit, Codeunits, CodeunitUnits)
#undef QV_CHUNK_FUNCTIONS

void QVCharEvalIsAmongTheCharsOf(QVStringRef needle, QVStringRef target, bool* r_output)
{
    // Counts clusters, so a letter with a combining accent is accepted as a needle while the empty
    // string is refused.
    if (Chars::Count(needle) != 1) {
        QVModulesFail("needle must be a single char");
        return;
    }
    // Compares the needle with each whole cluster in turn. "e" is not found in a target of "e",
    // U+0301, which a plain substring search could report as a match.
    uint32_t length = QVStringGetLength(target);
    uint32_t start = 0;
    while (start < length) {
        int32_t next = QVStringNextGraphemeBoundary(target, start);
        // A negative answer means no further boundary, so the last cluster runs to the end of the
        // string and the loop finishes after it.
        uint32_t end = next < 0 ? length : static_cast<uint32_t>(next);
        if (QVStringSubstringIsEqualTo(
                target, QVRangeMake(start, end - start), needle, kQVStringCompareExact)) {
            *r_output = true;
            return;
        }
        start = end;
    }
    *r_output = false;
}

void QVCharEvalNewlineCharacter(QVStringRef* r_output)
{
    QVStringRef newline = QVSTR("\n");
    // The constant is retained for the same reason as in QVStringEvalEmpty; if it couldn't be
    // made, the output is left alone.
    if (newline != nullptr)
        QVModulesPut(r_output, static_cast<QVStringRef>(QVValueRetain(newline)));
}

// start is zero-based but the answer is a 1-based position in the whole target, not relative to
// start: for "b" in "abcabc" with start 2 and count -1, the match at offset 4 gives 5.
void QVCharEvalOffsetOfCharsInRange(bool is_last, QVStringRef needle, QVStringRef target,
    uint32_t start, int32_t count, uint32_t* r_output)
{
    CharUnits::OffsetInRange(is_last, needle, target, start, count, r_output);
}

void QVCodeunitEvalOffsetOfCodeunitsInRange(bool is_last, QVStringRef needle, QVStringRef target,
    uint32_t start, int32_t count, uint32_t* r_output)
{
    CodeunitUnits::OffsetInRange(is_last, needle, target, start, count, r_output);
}

// The slot holds the offset of the next character's first code unit, so
// that nothing is held between calls and a loop left early frees nothing;
// it is empty again at the end. Each character is copied out.
bool QVCharRepeatForEachChar(void** x_iterator, QVStringRef* r_chunk, QVStringRef string)
{
    // A null slot reads as offset 0, which is how a loop begins. For "a", "e", U+0301 the slot
    // goes from null to 1 to 3, and the next call finds 3 at the length and ends. Since it is a
    // bare offset, it fits just the string it was made from, which must be the same on each call.
    uintptr_t start = reinterpret_cast<uintptr_t>(*x_iterator);
    uint32_t length = QVStringGetLength(string);
    if (start >= length) {
        *x_iterator = nullptr;
        return false;
    }
    int32_t next = QVStringNextGraphemeBoundary(string, static_cast<uint32_t>(start));
    uint32_t end = next < 0 ? length : static_cast<uint32_t>(next);
    QVStringRef chunk;
    // The slot moves on after the copy has succeeded, so a failed copy returns false with the slot
    // still at this character.
    if (!QVStringCopySubstring(
            string, QVRangeMake(static_cast<uint32_t>(start), end - uint32_t(start)), &chunk))
        return false;
    QVModulesPut(r_chunk, chunk);
    *x_iterator = reinterpret_cast<void*>(static_cast<uintptr_t>(end));
    return true;
}

// The slot holds the zero-based index of the next code unit.
bool QVCodeunitRepeatForEachCodeunit(uintptr_t* x_index, QVStringRef* r_chunk, QVStringRef string)
{
    uintptr_t index = *x_index;
    // The slot stays at the length when the loop ends, so a further call on the same string
    // returns false again, whereas QVCharRepeatForEachChar would start over from its cleared slot.
    // An empty string ends at once.
    if (index >= QVStringGetLength(string)) return false;
    QVStringRef chunk;
    // Each chunk is one UTF-16 unit, so a character outside the basic plane comes out as two
    // chunks, one for each surrogate.
    if (!QVStringCopySubstring(string, QVRangeMake(static_cast<uint32_t>(index), 1), &chunk))
        return false;
    QVModulesPut(r_chunk, chunk);
    *x_index = index + 1;
    return true;
}
