// Mapping between code units and the units scripts count (characters, code
// points, true words, sentences), character boundaries, and delimited chunks.

#include "QVStringIndex.h"

#include "QVStringInternal.h"

#include "QVLocale.h"
#include "QVString.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <unicode/uchar.h>

namespace {

uint32_t Length(QVStringRef string)
{
    return QVStringGetLength(string);
}

// The code point that starts at the offset (a valid pair read as one).
QVCodepoint CodepointAt(QVStringRef string, uint32_t offset)
{
    // A surrogate that is not part of a valid pair falls through to the last return and comes back
    // as its own unit value.
    if (QVStringIsValidSurrogatePair(string, offset))
        return QVStringSurrogatesToCodepoint(QVStringGetCharAtIndex(string, offset),
                                             QVStringGetCharAtIndex(string, offset + 1));
    return QVStringGetCharAtIndex(string, offset);
}

// The code point that ends at the offset.
QVCodepoint CodepointBefore(QVStringRef string, uint32_t offset)
{
    // The offset must be at least 1, because the fallback reads the unit at offset - 1. The test
    // for 2 keeps offset - 2 from wrapping.
    if (offset >= 2 && QVStringIsValidSurrogatePair(string, offset - 2))
        return CodepointAt(string, offset - 2);
    return QVStringGetCharAtIndex(string, offset - 1);
}

// Whether the native-or-trivial fast paths apply: every code unit is a character.
bool EveryUnitIsACharacter(QVStringRef string)
{
    return QVStringIsNative(string) || QVStringIsTrivial(string);
}

// Finds the n-th occurrence (n >= 1) of the needle in [start, end).
bool FindNth(QVStringRef string, uint32_t start, uint32_t end, QVStringRef needle, uint32_t n,
             QVStringCompareOption options, QVRange* r_found)
{
    QVRange found = QVRangeMake(start, 0);
    uint32_t from = start;
    for (uint32_t i = 0; i < n; ++i) {
        // A zero-length match at the very end leaves from at end + 1. This check stops there,
        // before end - from can wrap to a huge length.
        if (from > end || !QVStringFind(string, QVRangeMake(from, end - from), needle, options, &found))
            return false;
        // The next search starts after this match, so matches do not overlap. An empty match still
        // moves on by one unit, or the same place would be found again.
        from = found.offset + (found.length != 0 ? found.length : 1);
    }
    *r_found = found;
    return true;
}

// The break-iterator segmentations: the iterator is released on every path.
class BreakIterator {
public:
    BreakIterator(QVLocaleRef locale, QVBreakIteratorKind kind, QVStringRef string)
    {
        // A null locale selects the default one. If either step fails, m_iterator ends up null, so
        // users must test get() before doing anything else.
        if (QVLocaleGetBreakIterator(locale != nullptr ? locale : kQVDefaultLocale, kind, &m_iterator)
            && !QVBreakIteratorSetText(m_iterator, string)) {
            QVBreakIteratorRelease(m_iterator);
            m_iterator = nullptr;
        }
    }
    ~BreakIterator() { QVBreakIteratorRelease(m_iterator); }
    // Copying is disabled because two objects holding the same iterator would both release it.
    BreakIterator(const BreakIterator&) = delete;
    BreakIterator& operator=(const BreakIterator&) = delete;

    QVBreakIterator* get() const { return m_iterator; }

private:
    QVBreakIterator* m_iterator = nullptr;
};

// Tells a word from the spaces and punctuation that a word iterator also reports as segments: one
// letter or digit anywhere in [start, end) is enough.
bool SegmentHoldsWordPart(QVStringRef string, uint32_t start, uint32_t end)
{
    for (uint32_t i = start; i < end;) {
        QVCodepoint codepoint = CodepointAt(string, i);
        if (QVStringCodepointIsWordPart(codepoint))
            return true;
        // A code point above U+FFFF took two units, so the step skips its low half.
        i += codepoint > 0xFFFF ? 2 : 1;
    }
    return false;
}

} // namespace

bool QVStringIsValidSurrogatePair(QVStringRef string, uint32_t index)
{
    // Native text holds single bytes and so no surrogates. The length test keeps a high surrogate
    // in the last position from being paired with whatever follows the text.
    if (QVStringIsNative(string) || index + 1 >= Length(string))
        return false;
    return QVIsHighSurrogate(QVStringGetCharAtIndex(string, index))
        && QVIsLowSurrogate(QVStringGetCharAtIndex(string, index + 1));
}

QVCodepoint QVStringSurrogatesToCodepoint(QVChar high, QVChar low)
{
    // Adding 0x40 before the shift supplies the 0x10000 offset of the supplementary planes. For
    // D83D DE00: 0x3D + 0x40 = 0x7D, shifted to 0x1F400, and the low bits 0x200 give U+1F600.
    return (((QVCodepoint(high) & 0x3FF) + 0x40) << 10) | (QVCodepoint(low) & 0x3FF);
}

// The buffer must have room for two units, since a code point from U+10000 up fills both; the
// result says how many were written.
uint32_t QVStringCodepointToSurrogates(QVCodepoint codepoint, QVChar* r_units)
{
    return QVCodepointToUnits(codepoint, r_units);
}

bool QVStringCodepointIsWordPart(QVCodepoint codepoint)
{
    // Letters come from the Unicode Alphabetic property and digits from the decimal digit
    // category. An underscore or an apostrophe is neither, so it does not make a segment a word by
    // itself.
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_ALPHABETIC) || u_charType(UChar32(codepoint)) == U_DECIMAL_DIGIT_NUMBER;
}

// Meant for loops: the offset moves past the code point just read, by 1 or 2 units. At the end of
// the text the result is false and both outputs stay untouched.
bool QVStringReadCodepointForward(QVStringRef string, uint32_t* x_offset, QVCodepoint* r_codepoint)
{
    uint32_t offset = *x_offset;
    if (offset >= Length(string))
        return false;
    // A basic string is read one unit at a time, which spares the pair test. An unpaired surrogate
    // is also delivered as a single unit.
    if (!QVStringIsBasic(string) && QVStringIsValidSurrogatePair(string, offset)) {
        *r_codepoint = CodepointAt(string, offset);
        *x_offset = offset + 2;
    } else {
        *r_codepoint = QVStringGetCharAtIndex(string, offset);
        *x_offset = offset + 1;
    }
    return true;
}

// Mirror of the forward reader: the offset stands just after the code point to read and ends up at
// its start. Passing the length of the text reads its last code point.
bool QVStringReadCodepointBackward(QVStringRef string, uint32_t* x_offset, QVCodepoint* r_codepoint)
{
    uint32_t offset = *x_offset;
    if (offset == 0 || offset > Length(string))
        return false;
    if (offset >= 2 && !QVStringIsBasic(string) && QVStringIsValidSurrogatePair(string, offset - 2)) {
        *r_codepoint = CodepointAt(string, offset - 2);
        *x_offset = offset - 2;
    } else {
        *r_codepoint = QVStringGetCharAtIndex(string, offset - 1);
        *x_offset = offset - 1;
    }
    return true;
}

// Both ends of the text count as boundaries, and so does an offset past the end. Elsewhere the
// answer depends on the code points on either side of the offset.
bool QVStringIsGraphemeClusterBoundary(QVStringRef string, uint32_t offset)
{
    if (EveryUnitIsACharacter(string) || offset == 0 || offset >= Length(string))
        return true;
    // An offset between the halves of a pair cannot start a character. This must be settled first,
    // because the lookups below would see a lone low surrogate on the right.
    if (QVStringIsValidSurrogatePair(string, offset - 1))
        return false;
    return QVUnicodeIsGraphemeBreak(CodepointBefore(string, offset), CodepointAt(string, offset));
}

// Answers -1 when no boundary lies before the end of the text; the end itself is not returned.
// With three one-unit characters, offset 1 gives 2 and offset 2 gives -1, which callers here turn
// into the length.
int32_t QVStringNextGraphemeBoundary(QVStringRef string, uint32_t offset)
{
    uint32_t length = Length(string);
    if (EveryUnitIsACharacter(string))
        return offset + 1 < length ? int32_t(offset + 1) : -1;
    uint32_t position = offset + 1;
    while (position < length && !QVStringIsGraphemeClusterBoundary(string, position))
        position += 1;
    return position < length ? int32_t(position) : -1;
}

// Unlike the forward search, this one can return the edge of the text: offset 0 is a boundary, so
// -1 means just that the search began there.
int32_t QVStringPreviousGraphemeBoundary(QVStringRef string, uint32_t offset)
{
    if (offset == 0)
        return -1;
    if (EveryUnitIsACharacter(string))
        return int32_t(offset - 1);
    uint32_t position = offset - 1;
    while (position > 0 && !QVStringIsGraphemeClusterBoundary(string, position))
        position -= 1;
    return int32_t(position);
}

// Counts the characters that start inside the clamped range. One that began before the range is
// left out, even if its tail lies inside. For A, a surrogate pair and B, units 2 to 3 hold the
// pair's low half and B, so the count is 1.
uint32_t QVStringCountGraphemes(QVStringRef string, uint32_t start, uint32_t count)
{
    QVRange range = QVRangeClamp(QVRangeMake(start, count), Length(string));
    if (EveryUnitIsACharacter(string))
        return range.length;
    uint32_t characters = 0;
    for (uint32_t i = range.offset; i < range.offset + range.length; ++i) {
        if (QVStringIsGraphemeClusterBoundary(string, i))
            characters += 1;
    }
    return characters;
}

bool QVStringMapIndices(QVStringRef string, uint32_t selector, QVRange range, QVRange* r_range)
{
    // Selector 0 means code units, 1 code points, and larger values characters. When the counted
    // unit equals a code unit the range is passed through as it is, without clamping, unlike in
    // the functions called below.
    if (selector == 0 || (selector == 1 && QVStringIsBasic(string)) || (selector > 1 && QVStringIsTrivial(string))) {
        *r_range = range;
        return true;
    }
    return selector == 1 ? QVStringMapCodepointIndices(string, range, r_range)
                         : QVStringMapGraphemeIndices(string, range, r_range);
}

// The inverse direction, from code units to the selected unit, with the same selector rules. It
// can fail where the code point version rejects a range that runs past the text.
bool QVStringUnmapIndices(QVStringRef string, uint32_t selector, QVRange range, QVRange* r_range)
{
    if (selector == 0 || (selector == 1 && QVStringIsBasic(string)) || (selector > 1 && QVStringIsTrivial(string))) {
        *r_range = range;
        return true;
    }
    return selector == 1 ? QVStringUnmapCodepointIndices(string, range, r_range)
                         : QVStringUnmapGraphemeIndices(string, range, r_range);
}

bool QVStringMapCodepointIndices(QVStringRef string, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    if (QVStringIsNative(string) || QVStringIsBasic(string)) {
        *r_range = QVRangeClamp(range, length);
        return true;
    }
    // The sum is made in 64 bits, so a huge length that means "to the end" does not wrap.
    uint64_t wanted_end = uint64_t(range.offset) + range.length;
    uint32_t start_units = 0;
    uint32_t length_units = 0;
    uint64_t codepoints = 0;
    uint32_t position = 0;
    // One pass adds up the units before the range and those inside it. For A, a surrogate pair and
    // B, the range (1, 1) adds 1 unit for A to the start and 2 for the pair to the length, giving
    // (1, 2).
    while (position < length && codepoints < wanted_end) {
        uint32_t units = QVStringIsValidSurrogatePair(string, position) ? 2 : 1;
        if (codepoints < range.offset)
            start_units += units;
        else
            length_units += units;
        codepoints += 1;
        position += units;
    }
    // The text ran out before the range began, so the result is an empty range at the end rather
    // than a failure.
    if (codepoints < range.offset) {
        *r_range = QVRangeMake(length, 0);
        return true;
    }
    *r_range = QVRangeMake(start_units, length_units);
    return true;
}

bool QVStringUnmapCodepointIndices(QVStringRef string, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    // Text that could be stored natively has no surrogate pairs either, so units and code points
    // agree. This path clamps the range, whereas the walk below refuses one that ends past the
    // text.
    if (QVStringIsNative(string) || QVStringCanBeNative(string) || QVStringIsBasic(string)) {
        *r_range = QVRangeClamp(range, length);
        return true;
    }
    uint64_t end = uint64_t(range.offset) + range.length;
    if (end > length)
        return false;
    uint32_t before = 0;
    uint32_t inside = 0;
    // A code point is counted by where it starts. A pair that the range's start cuts in two
    // therefore belongs to the part before, and one cut by the range's end to the inside. For A, a
    // pair and B, units (1, 3) give (1, 2).
    for (uint32_t position = 0; position < end;) {
        if (position < range.offset)
            before += 1;
        else
            inside += 1;
        position += QVStringIsValidSurrogatePair(string, position) ? 2 : 1;
    }
    *r_range = QVRangeMake(before, inside);
    return true;
}

bool QVStringMapGraphemeIndices(QVStringRef string, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    if (EveryUnitIsACharacter(string)) {
        *r_range = QVRangeClamp(range, length);
        return true;
    }
    uint32_t start = 0;
    // Character positions are not stored, so each call walks from the start of the text, and the
    // cost grows with the offset.
    for (uint32_t i = 0; i < range.offset; ++i) {
        int32_t next = QVStringNextGraphemeBoundary(string, start);
        if (next < 0) {
            *r_range = QVRangeMake(length, 0);
            return true;
        }
        start = uint32_t(next);
    }
    // The search returns offsets below the length, so this catches an empty text, where the loop
    // above did not run.
    if (start >= length) {
        *r_range = QVRangeMake(length, 0);
        return true;
    }
    uint32_t end = start;
    for (uint32_t i = 0; i < range.length && end < length; ++i) {
        int32_t next = QVStringNextGraphemeBoundary(string, end);
        // No further boundary means that the last character reaches to the end of the text.
        end = next < 0 ? length : uint32_t(next);
    }
    *r_range = QVRangeMake(start, end - start);
    return true;
}

bool QVStringUnmapGraphemeIndices(QVStringRef string, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    // Clamping first keeps both counts below within the text and makes a range past the end yield
    // an empty one.
    range = QVRangeClamp(range, length);
    if (QVStringIsNative(string) || QVStringCanBeNative(string) || QVStringIsTrivial(string)) {
        *r_range = range;
        return true;
    }
    *r_range = QVRangeMake(QVStringCountGraphemes(string, 0, range.offset),
                           QVStringCountGraphemes(string, range.offset, range.length));
    return true;
}

bool QVStringMapTrueWordIndices(QVStringRef string, QVLocaleRef locale, QVRange range, QVRange* r_range)
{
    BreakIterator iterator(locale, kQVBreakIteratorKindWord, string);
    if (iterator.get() == nullptr)
        return false;
    uint32_t length = Length(string);
    QVRange word = QVRangeMake(0, 0);
    // The loop runs offset + 1 times, because the first step already lands on word 0. Too few
    // words give an empty range at the end of the text.
    for (uint32_t i = 0; i <= range.offset; ++i) {
        if (!QVBreakIteratorNextTrueWord(string, iterator.get(), &word)) {
            *r_range = QVRangeMake(length, 0);
            return true;
        }
    }
    uint32_t start = word.offset;
    uint32_t end = word.offset + word.length;
    // A length of 0 runs to the last word of the text.
    for (uint32_t i = 1; range.length == 0 || i < range.length; ++i) {
        if (!QVBreakIteratorNextTrueWord(string, iterator.get(), &word))
            break;
        // The result reaches from the start of the first word to the end of the last, with the
        // separators between them. In "one, two three", words (1, 2) cover units 5 to 13, so the
        // result is (5, 9).
        end = word.offset + word.length;
    }
    *r_range = QVRangeMake(start, end - start);
    return true;
}

bool QVStringUnmapTrueWordIndices(QVStringRef string, QVLocaleRef locale, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    uint64_t end = uint64_t(range.offset) + range.length;
    if (end > length)
        return false;
    BreakIterator iterator(locale, kQVBreakIteratorKindWord, string);
    if (iterator.get() == nullptr)
        return false;
    uint32_t before = 0;
    uint32_t inside = 0;
    uint32_t previous = 0;
    // A word is counted at the boundary that ends it, so the loop starts at 1 and includes end. In
    // "one two", units (4, 3) see "one" end at 3, before the range, and "two" end at 7, inside it:
    // (1, 1).
    for (uint32_t offset = 1; offset <= length && offset <= end; ++offset) {
        if (!QVBreakIteratorIsBoundary(iterator.get(), int32_t(offset)))
            continue;
        // A word that ends after the range's start counts as inside even if it began earlier; one
        // that ends past the range is not counted.
        if (SegmentHoldsWordPart(string, previous, offset)) {
            if (offset <= range.offset)
                before += 1;
            else
                inside += 1;
        }
        // This moves on for segments without a word too, so that the next segment does not take in
        // their text.
        previous = offset;
    }
    *r_range = QVRangeMake(before, inside);
    return true;
}

bool QVStringMapSentenceIndices(QVStringRef string, QVLocaleRef locale, QVRange range, QVRange* r_range)
{
    BreakIterator iterator(locale, kQVBreakIteratorKindSentence, string);
    if (iterator.get() == nullptr)
        return false;
    uint32_t length = Length(string);
    // Offset 0 needs no move, as the text begins with sentence 0. Otherwise the iterator steps
    // over that many sentences, and a negative result means there are not so many.
    int32_t start = range.offset == 0 ? 0 : QVBreakIteratorAdvance(iterator.get(), int32_t(range.offset));
    if (start < 0) {
        *r_range = QVRangeMake(length, 0);
        return true;
    }
    // This advance continues from where the first one left the iterator, so the order of the two
    // matters. A length of 0 gives an empty range here, unlike with true words, where it runs to
    // the last word.
    int32_t end = range.length == 0 ? start : QVBreakIteratorAdvance(iterator.get(), int32_t(range.length));
    uint32_t end_offset = end < 0 ? length : uint32_t(end);
    // Guards the unsigned subtraction below against wrapping.
    if (end_offset < uint32_t(start))
        *r_range = QVRangeMake(end_offset, 0);
    else
        *r_range = QVRangeMake(uint32_t(start), end_offset - uint32_t(start));
    return true;
}

bool QVStringUnmapSentenceIndices(QVStringRef string, QVLocaleRef locale, QVRange range, QVRange* r_range)
{
    uint32_t length = Length(string);
    uint64_t end = uint64_t(range.offset) + range.length;
    if (end > length)
        return false;
    BreakIterator iterator(locale, kQVBreakIteratorKindSentence, string);
    if (iterator.get() == nullptr)
        return false;
    uint32_t before = 0;
    uint32_t inside = 0;
    // Sentences are counted by their starts, so offset 0 is included and end is not. With starts
    // at 0 and 5, units (5, 3) give (1, 1), while units (6, 2) give (2, 0), as both sentences
    // began earlier.
    for (uint32_t offset = 0; offset < end; ++offset) {
        if (!QVBreakIteratorIsBoundary(iterator.get(), int32_t(offset)))
            continue;
        if (offset < range.offset)
            before += 1;
        else
            inside += 1;
    }
    *r_range = QVRangeMake(before, inside);
    return true;
}

bool QVStringForwardDelimitedRegion(QVStringRef string, QVRange range, QVStringRef delimiter, uint32_t skip,
                                    uint32_t count, QVStringCompareOption options, QVRange* r_range)
{
    range = QVRangeClamp(range, Length(string));
    uint32_t start = range.offset;
    uint32_t end = range.offset + range.length;
    QVRange found;
    if (skip != 0) {
        // Too few delimiters to skip is not a failure: the result is an empty range at the end of
        // the searched part.
        if (!FindNth(string, start, end, delimiter, skip, options, &found)) {
            *r_range = QVRangeMake(end, 0);
            return true;
        }
        start = found.offset + found.length;
    }
    if (count == 0) {
        *r_range = QVRangeMake(0, 0);
        return true;
    }
    // The chunks keep the delimiters between them but not the one after the last. In "a,b,c" with
    // one skipped, a count of 1 gives (2, 1), "b"; a count of 2 finds no second delimiter and
    // takes the rest, (2, 3), "b,c".
    if (FindNth(string, start, end, delimiter, count, options, &found))
        *r_range = QVRangeMake(start, found.offset - start);
    else
        *r_range = QVRangeMake(start, end - start);
    return true;
}

bool QVStringDelimitedOffset(QVStringRef string, QVRange range, QVStringRef needle, QVStringRef delimiter,
                             uint32_t skip, QVStringCompareOption options, uint32_t* r_index, QVRange* r_found,
                             QVRange* r_before, QVRange* r_after)
{
    // The outputs are written near the end, after every search that can fail, so a false result
    // leaves them untouched.
    if (QVStringIsEmpty(needle))
        return false;
    range = QVRangeClamp(range, Length(string));
    uint32_t end = range.offset + range.length;
    uint32_t position = range.offset;
    bool have_last = false;
    QVRange last = QVRangeMake(range.offset, 0);
    QVRange found;

    // 1. Step past the skipped delimiters.
    for (uint32_t i = 0; i < skip; ++i) {
        if (!QVStringFind(string, QVRangeMake(position, end - position), delimiter, options, &found))
            return false;
        last = found;
        have_last = true;
        position = found.offset + found.length;
    }

    // 2. The needle's first occurrence after them.
    QVRange occurrence;
    // The search starts after the skipped delimiters, so an earlier occurrence of the needle is
    // ignored.
    if (!QVStringFind(string, QVRangeMake(position, end - position), needle, options, &occurrence))
        return false;

    // 3. The delimiters between that point and the needle.
    uint32_t counted = skip;
    // Searching up to the needle's start keeps a delimiter inside the needle from being counted.
    // In "a,b,c" with needle "c" and one skipped, the search begins at 2 and finds the delimiter
    // at 3, so the index becomes 2.
    while (position < occurrence.offset
           && QVStringFind(string, QVRangeMake(position, occurrence.offset - position), delimiter, options, &found)) {
        last = found;
        have_last = true;
        counted += 1;
        position = found.offset + (found.length != 0 ? found.length : 1);
    }

    *r_index = counted;
    if (r_found != nullptr)
        *r_found = occurrence;
    // The nearest delimiter before the needle may be one of the skipped ones. Without any, an
    // empty range at the start of the searched part stands in, as one at its end does for a
    // missing delimiter after the needle.
    if (r_before != nullptr)
        *r_before = have_last ? last : QVRangeMake(range.offset, 0);
    if (r_after != nullptr) {
        uint32_t after = occurrence.offset + occurrence.length;
        if (after < end && QVStringFind(string, QVRangeMake(after, end - after), delimiter, options, &found))
            *r_after = found;
        else
            *r_after = QVRangeMake(end, 0);
    }
    return true;
}
