// The extents of text units, ordinals, counting and filling, over plain
// strings and data under the context's delimiters and string options.

#include "QVChunkMark.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVScriptPoint.h"

#include "QVAutoValue.h"
#include "QVData.h"
#include "QVLocale.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVTextChunkIterator.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>

#include <new>

namespace {

// Passed to QVStringMapIndices by MappedExtents to say which kind of unit its indexes count.
enum : uint32_t {
    kSelectorCodepoints = 1,
    kSelectorCharacters = 2,
};

constexpr QVChar kLineFeed = 0x0A;
constexpr QVChar kParagraphSeparator = 0x2029;

bool IsWhiteSpaceAt(QVStringRef text, uint32_t offset)
{
    return QVUnicodeIsWhitespace(QVStringGetCharAtIndex(text, offset));
}

// Every unit except the item gets the line delimiter, paragraphs included; DelimitedExtents
// searches for paragraph breaks by other means and ignores this result for them.
QVStringRef DelimiterOf(QVExecContext& context, uint32_t unit)
{
    return unit == kQVEngineChunkItem ? context.GetItemDelimiter() : context.GetLineDelimiter();
}

QVStringCompareOption OptionsOf(QVExecContext& context)
{
    return static_cast<QVStringCompareOption>(context.GetStringOptions());
}

// A delimiter of one unit that no comparison option matches in any other
// form (an ASCII character that is not a letter: a line feed, a comma) is
// found by a plain scan of the text's storage.
bool PlainDelimiterUnit(QVStringRef delimiter, QVChar& r_unit)
{
    // A comma or a line feed passes. The letter "x" does not, because a comparison that ignores
    // case would also have to find "X", and neither does a delimiter of two units such as ", ".
    if (QVStringGetLength(delimiter) != 1) return false;
    QVChar unit = QVStringGetCharAtIndex(delimiter, 0);
    bool letter = (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
    // The limit of 0x80 also matters to ScanForUnit, which looks for the same number among native
    // bytes: memchr keeps only the low byte of what it is given.
    if (unit >= 0x80 || letter) return false;
    r_unit = unit;
    return true;
}

// The offset of the unit in [from, end), or end when it is not there.
uint32_t ScanForUnit(QVStringRef text, uint32_t from, uint32_t end, QVChar unit)
{
    // A text held as native characters is searched bytewise; otherwise the wide units are walked.
    // The caller must keep from at or below end, since end - from is unsigned and would wrap to a
    // huge length.
    if (const QVNativeChar* bytes = QVStringGetNativeCharPtr(text)) {
        const void* found = memchr(bytes + from, static_cast<int>(unit), end - from);
        return found != nullptr ? static_cast<uint32_t>(static_cast<const QVNativeChar*>(found) - bytes)
                                : end;
    }
    const QVChar* units = QVStringGetCharPtr(text);
    if (units == nullptr) return end;
    for (uint32_t offset = from; offset < end; offset++)
        if (units[offset] == unit) return offset;
    return end;
}

// The next delimiter in [from, end): its offset and length.
bool FindDelimiter(QVStringRef text, uint32_t from, uint32_t end, QVStringRef delimiter,
    QVStringCompareOption options, QVRange& r_found)
{
    // An empty delimiter matches nowhere, so the whole range then counts as one unit.
    if (from >= end || QVStringIsEmpty(delimiter)) return false;
    QVChar unit = 0;
    if (PlainDelimiterUnit(delimiter, unit)) {
        uint32_t offset = ScanForUnit(text, from, end, unit);
        if (offset >= end) return false;
        r_found = QVRangeMake(offset, 1);
        return true;
    }
    // The general search may follow the string options, so callers step over the length reported
    // in r_found and do not assume the delimiter's own length.
    return QVStringFind(text, QVRangeMake(from, end - from), delimiter, options, &r_found);
}

// The end of the paragraph that starts at or before from: the first line
// feed or paragraph separator.
bool FindParagraphEnd(QVStringRef text, uint32_t from, uint32_t end, QVRange& r_found)
{
    const QVChar* units = QVStringGetCharPtr(text);
    for (uint32_t offset = from; offset < end; offset++) {
        // Without direct access to wide units each one is fetched through the accessor, which
        // gives the same answer at a higher cost per unit.
        QVChar unit = units != nullptr ? units[offset] : QVStringGetCharAtIndex(text, offset);
        if (unit == kLineFeed || unit == kParagraphSeparator) {
            r_found = QVRangeMake(offset, 1);
            return true;
        }
    }
    return false;
}

bool FindLineFeed(QVStringRef text, uint32_t from, uint32_t end, QVRange& r_found)
{
    // The test of from against end comes first because the length end - from is unsigned.
    uint32_t offset = 0;
    if (from >= end
        || !QVStringFirstIndexOfCharInRange(
            text, kLineFeed, QVRangeMake(from, end - from), kQVStringCompareExact, &offset))
        return false;
    r_found = QVRangeMake(offset, 1);
    return true;
}

// Lines, items and paragraphs: units separated by a delimiter.
void DelimitedExtents(QVExecContext& context, QVStringRef text, QVRange range, uint32_t end,
    uint32_t unit, uint32_t first, uint32_t count, uint32_t options, QVChunkExtents& r)
{
    // Taking the delimiter along with the unit is suppressed when a finer part is still to narrow
    // the range: that part has to work on the unit's own text alone.
    bool whole = (options & kQVChunkMarkWhole) != 0 && (options & kQVChunkMarkFiner) == 0;
    bool paragraphs = unit == kQVEngineChunkParagraph;
    QVStringRef delimiter = DelimiterOf(context, unit);
    QVStringCompareOption compare = OptionsOf(context);
    uint32_t position = range.offset;
    QVRange found;
    // Steps over one delimiter for each unit before the wanted one. In "a,b,c" with first 1 the
    // comma at 1 is found and position becomes 2, the start of "b".
    for (uint32_t skipped = 0; skipped < first; skipped++) {
        bool hit = paragraphs ? FindLineFeed(text, position, end, found)
                              : FindDelimiter(text, position, end, delimiter, compare, found);
        if (!hit) {
            // The number of delimiters the text would need before the unit could exist. For "a,b"
            // with first 4, one comma is found and the second search fails, so missing is 4 - 1 =
            // 3: "a,b,,," does have a fifth item, at offset 6.
            r.missing = first - skipped;
            position = end;
            break;
        }
        position = found.offset + found.length;
    }
    r.start = position;
    if (count == 0) {
        // An empty range sits where its first unit would begin, and asks for
        // no filling.
        r.finish = position;
        r.missing = 0;
        return;
    }
    // The end of the range stands as the finish unless the delimiter after the last wanted unit is
    // found, so asking for more units than there are takes all that remain.
    uint32_t finish = end;
    uint32_t taken = 0;
    for (uint32_t index = 0; index < count; index++) {
        if (position >= end) {
            finish = end;
            break;
        }
        bool hit = paragraphs ? FindParagraphEnd(text, position, end, found)
                              : FindDelimiter(text, position, end, delimiter, compare, found);
        if (!hit) {
            finish = end;
            break;
        }
        taken = found.length;
        // Only the last wanted unit stops before its delimiter; those between the units stay
        // inside. In "a,b,c" with first 0 and count 2 the commas at 1 and 3 are found, finish is 3
        // and the extent is "a,b".
        if (index + 1 == count) {
            finish = found.offset;
            break;
        }
        position = found.offset + found.length;
    }
    r.finish = finish;
    // The whole form picks the delimiter whose removal leaves a well-formed list. In "a,b,c" item
    // 2 grows from 2..3 to 2..4, leaving "a,c"; item 3 has nothing after it and grows from 4..5 to
    // 3..5, leaving "a,b". A unit with missing delimiters does not exist yet, so it claims none
    // before it.
    if (!whole) return;
    if (taken == 0) taken = paragraphs ? 1 : QVStringGetLength(delimiter);
    if (r.finish < end) {
        // The following delimiter goes with the unit.
        r.finish += taken;
        if (r.finish > end) r.finish = end;
    } else if (r.start > range.offset && r.missing == 0) {
        // The last unit takes the delimiter before it.
        uint32_t back = paragraphs ? 1 : QVStringGetLength(delimiter);
        // The distance to the range's start is compared before subtracting, so the extent cannot
        // reach back into text outside the range.
        r.start = r.start - range.offset >= back ? r.start - back : range.offset;
    }
}

// Words have no delimiter to pad with, so missing is left at the 0 its caller set. White space
// before the first word is passed over first, which keeps it from shifting the count.
void WordExtents(QVExecContext& context, QVStringRef text, QVRange range, uint32_t end,
    uint32_t first, uint32_t count, uint32_t mark_options, QVChunkExtents& r)
{
    bool whole = (mark_options & kQVChunkMarkWhole) != 0 && (mark_options & kQVChunkMarkFiner) == 0;
    QVStringRef line_delimiter = context.GetLineDelimiter();
    QVStringCompareOption options = OptionsOf(context);
    uint32_t position = range.offset;
    while (position < end && IsWhiteSpaceAt(text, position)) position++;
    // Running out of words ends the loop at or past end, so a first beyond the last word gives an
    // empty extent at the end of the range.
    for (uint32_t index = 0; index < first && position < end; index++)
        QVChunkSkipWord(text, line_delimiter, options, true, &position);
    // QVChunkSkipWord is given the whole text and no limit, so a word that crosses the end of the
    // range can carry position past it.
    if (position > end) position = end;
    r.start = position;
    for (uint32_t index = 0; index < count && position < end; index++)
        QVChunkSkipWord(text, line_delimiter, options, index + 1 < count, &position);
    if (position > end) position = end;
    r.finish = position;
    // Plain marking gives back the white space behind the last word; the test against start keeps
    // an empty extent from turning negative.
    if (!whole) {
        while (r.finish > r.start && IsWhiteSpaceAt(text, r.finish - 1)) r.finish--;
        return;
    }
    while (r.finish < end && IsWhiteSpaceAt(text, r.finish)) r.finish++;
    // Leading white space is taken only when the words reach the end of the range, so that one gap
    // remains between the neighbours. Cutting word 2 of "one two three" takes 4..8 and leaves "one
    // three"; cutting word 3 takes 7..13 and leaves "one two".
    if (r.finish >= end)
        while (r.start > range.offset && IsWhiteSpaceAt(text, r.start - 1)) r.start--;
}

// The range's text, a copy when the range is not all of it.
QVStringRef RangeText(QVStringRef text, QVRange range)
{
    // Either way the caller owns one reference and must release it; null means the copy failed.
    QVStringRef copy = nullptr;
    if (range.offset == 0 && range.length == QVStringGetLength(text))
        return static_cast<QVStringRef>(QVValueRetain(text));
    if (!QVStringCopySubstring(text, range, &copy)) return nullptr;
    return copy;
}

// The mapping functions work on a string from its beginning, so the range is cut out first, the
// unit indexes are mapped to offsets within that piece, and range.offset is added back at the end.
void MappedExtents(QVStringRef text, QVRange range, uint32_t unit, uint32_t first,
    uint32_t count, QVChunkExtents& r)
{
    QVStringRef part = RangeText(text, range);
    QVRange mapped = QVRangeMake(0, 0);
    bool done = false;
    if (part != nullptr) {
        QVRange wanted = QVRangeMake(first, count);
        switch (unit) {
        case kQVEngineChunkSentence:
            done = QVStringMapSentenceIndices(part, kQVDefaultLocale, wanted, &mapped);
            break;
        case kQVEngineChunkTrueWord:
            done = QVStringMapTrueWordIndices(part, kQVDefaultLocale, wanted, &mapped);
            break;
        case kQVEngineChunkCodepoint:
            done = QVStringMapIndices(part, kSelectorCodepoints, wanted, &mapped);
            break;
        default:
            done = QVStringMapIndices(part, kSelectorCharacters, wanted, &mapped);
            break;
        }
        QVValueRelease(part);
    }
    // A failed copy or mapping becomes an empty extent at the end of the range. No error is
    // raised, so callers cannot tell it from a unit that is not there.
    if (!done) mapped = QVRangeMake(range.length, 0);
    r.start = range.offset + mapped.offset;
    r.finish = r.start + mapped.length;
}

// Reads the script tokens of a text; the counter keeps bad text quiet.
class TokenReader {
public:
    explicit TokenReader(QVStringRef text)
        : m_point(text)
    {
    }
    // The next token's offset and length; false at the end or an error.
    bool Next(uint32_t& r_offset, uint32_t& r_length)
    {
        // Held only for the length of one call, so parse errors elsewhere are reported as usual
        // between calls.
        QVSpeculativeParse quiet;
        QVTokenType type;
        for (;;) {
            QVParseResult result = m_point.NextToken(type);
            // The end of a line is not the end of the tokens: reading goes on with the next line,
            // and only when there is none does it stop.
            if (result == kQVParseEndOfLine) {
                if (m_point.NextLine() != kQVParseNormal) return false;
                continue;
            }
            if (result != kQVParseNormal) return false;
            // The offset is relative to the string the reader was made with, so a caller that
            // passed a cut-out piece has to add the piece's own offset.
            r_offset = static_cast<uint32_t>(m_point.GetTokenText() - m_point.GetTextStart());
            r_length = static_cast<uint32_t>(m_point.GetTokenLength());
            return true;
        }
    }

private:
    QVScriptPoint m_point;
};

void TokenExtents(QVStringRef text, QVRange range, uint32_t first, uint32_t count, QVChunkExtents& r)
{
    // The answer for a failed copy or too few tokens is set in advance: an empty extent at the end
    // of the range.
    r.start = range.offset + range.length;
    r.finish = r.start;
    QVStringRef part = RangeText(text, range);
    if (part == nullptr) return;
    {
        TokenReader reader(part);
        uint32_t offset = 0;
        uint32_t length = 0;
        uint32_t read = 0;
        bool any = false;
        // Reads up to and including the first wanted token, so that offset and length describe it
        // when the loop ends.
        while (read < first + 1 && reader.Next(offset, length)) {
            read++;
            any = true;
        }
        if (read < first + 1) {
            // Not enough tokens: the chunk is empty at the end of the range.
            QVValueRelease(part);
            return;
        }
        (void)any;
        r.start = range.offset + offset;
        r.finish = r.start + length;
        if (count == 0) r.finish = r.start;
        // Each further token moves the finish to its own end, which keeps the text between tokens.
        // In "a b c" with first 1 and count 2 the extent goes from 2..3 to 2..5, "b c". When the
        // tokens run out early it stays at the last one read.
        for (uint32_t more = 1; more < count && reader.Next(offset, length); more++)
            r.finish = range.offset + offset + length;
    }
    QVValueRelease(part);
}

// Counting ends at the first text that does not scan as a token, so whatever follows it is not
// counted.
uint32_t CountTokens(QVStringRef text)
{
    TokenReader reader(text);
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t count = 0;
    while (reader.Next(offset, length)) count++;
    return count;
}

// Carries the counting arguments through the opaque pointer of CountCallback. It holds borrowed
// pointers and lives only as long as the call of QVChunkResolveRangeForUnit that builds it.
struct CountContext {
    QVExecContext* context;
    uint32_t unit;
    QVStringRef text;
};

uint32_t CountCallback(void* opaque, const QVRange* range)
{
    auto* count = static_cast<CountContext*>(opaque);
    return QVChunkCountUnits(*count->context, count->unit, count->text, range);
}

// The cast is unchecked: the mark must hold a string here. A mark that may hold data belongs to
// the byte functions, which go through EnsureMarkedData.
QVStringRef MarkedString(const QVMarkedText& mark)
{
    return static_cast<QVStringRef>(mark.value);
}

// Accepts the two ends in either order: start 5 and finish 2 give offset 2 and length 3.
QVRange MarkedRange(const QVMarkedText& mark)
{
    uint32_t low = mark.start < mark.finish ? mark.start : mark.finish;
    uint32_t high = mark.start < mark.finish ? mark.finish : mark.start;
    return QVRangeMake(low, high - low);
}

// Makes the marked value data (bytes are chunked as data).
bool EnsureMarkedData(QVExecContext& context, QVMarkedText& x_mark)
{
    if (x_mark.value != nullptr && QVValueGetTypeCode(x_mark.value) == kQVValueTypeCodeData)
        return true;
    QVDataRef data = nullptr;
    // A mark without a value is treated as empty text, so the caller goes on with data in any
    // case.
    if (!context.ConvertToData(x_mark.value != nullptr ? x_mark.value : kQVEmptyString, data)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // This has to be worked out while the old string is still held. A mark over the whole string
    // is stretched to the whole data, whose length may differ; a partial mark keeps its numbers,
    // now read as byte offsets, and the callers clamp them.
    bool whole = x_mark.start == 0 && x_mark.value != nullptr
        && x_mark.finish >= QVStringGetLength(MarkedString(x_mark));
    QVValueRelease(x_mark.value);
    x_mark.value = data;
    if (whole) x_mark.finish = QVDataGetLength(data);
    return true;
}

// Run before a mark is turned into a range, so that its offsets lie within the value even when
// they were set for a longer one.
void ClampMark(QVMarkedText& x_mark, uint32_t length)
{
    if (x_mark.start > length) x_mark.start = length;
    if (x_mark.finish > length) x_mark.finish = length;
}

} // namespace

QVChunkType QVEngineChunkToChunkType(uint32_t unit)
{
    switch (unit) {
    case kQVEngineChunkLine: return kQVChunkTypeLine;
    case kQVEngineChunkParagraph: return kQVChunkTypeParagraph;
    case kQVEngineChunkSentence: return kQVChunkTypeSentence;
    case kQVEngineChunkItem: return kQVChunkTypeItem;
    case kQVEngineChunkWord: return kQVChunkTypeWord;
    case kQVEngineChunkTrueWord: return kQVChunkTypeTrueWord;
    case kQVEngineChunkToken: return kQVChunkTypeToken;
    case kQVEngineChunkCharacter: return kQVChunkTypeCharacter;
    case kQVEngineChunkCodepoint: return kQVChunkTypeCodepoint;
    case kQVEngineChunkCodeunit: return kQVChunkTypeCodeunit;
    case kQVEngineChunkByte: return kQVChunkTypeByte;
    // A unit outside the list is treated as a line.
    default: return kQVChunkTypeLine;
    }
}

QVMarkedText::~QVMarkedText()
{
    QVValueRelease(value);
}

// Takes over the caller's reference to x_value without retaining it, and marks all of it: bytes
// for data, code units for a string, 0..0 for null. The old value is released first, so passing
// the value already held needs a reference of its own.
void QVMarkedText::Reset(QVValueRef x_value)
{
    QVValueRelease(value);
    value = x_value;
    start = 0;
    added = 0;
    if (value == nullptr)
        finish = 0;
    else if (QVValueGetTypeCode(value) == kQVValueTypeCodeData)
        finish = QVDataGetLength(static_cast<QVDataRef>(value));
    else
        finish = QVStringGetLength(static_cast<QVStringRef>(value));
}

// Turns a zero-based first unit and a count into offsets over the whole text, not over the range.
// The options matter only to the delimited units and words, and missing can be other than 0 only
// for the delimited ones.
void QVChunkGetExtents(QVExecContext& context, QVStringRef text, QVRange range, uint32_t unit,
    uint32_t first, uint32_t count, uint32_t options, QVChunkExtents& r_extents)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t end = range.offset + range.length;
    // The first test catches a sum that wrapped: a very large length would otherwise put the end
    // before the offset.
    if (end < range.offset || end > length) end = length;
    if (range.offset > end) range.offset = end;
    range.length = end - range.offset;
    r_extents.missing = 0;
    // With no text to search, every delimiter before the unit is missing: the third item of an
    // empty text (first 2) needs two.
    if (end == 0) {
        r_extents.start = 0;
        r_extents.finish = 0;
        r_extents.missing = count == 0 ? 0 : first;
        return;
    }
    switch (unit) {
    case kQVEngineChunkLine:
    case kQVEngineChunkItem:
    case kQVEngineChunkParagraph:
        DelimitedExtents(context, text, range, end, unit, first, count, options, r_extents);
        break;
    case kQVEngineChunkWord:
        WordExtents(context, text, range, end, first, count, options, r_extents);
        break;
    case kQVEngineChunkSentence:
    case kQVEngineChunkTrueWord:
    case kQVEngineChunkCharacter:
    case kQVEngineChunkCodepoint:
        MappedExtents(text, range, unit, first, count, r_extents);
        break;
    case kQVEngineChunkToken:
        TokenExtents(text, range, first, count, r_extents);
        break;
    // Code units and bytes are their own offsets, so no search is needed; the clamping below cuts
    // off what lies beyond the range.
    default:
        r_extents.start = range.offset + first;
        r_extents.finish = r_extents.start + count;
        break;
    }
    // These three lines give every caller the same promise: start and finish are no greater than
    // end and finish is not before start, so finish - start can be taken as an unsigned length.
    if (r_extents.start > end) r_extents.start = end;
    if (r_extents.finish > end) r_extents.finish = end;
    if (r_extents.finish < r_extents.start) r_extents.finish = r_extents.start;
}

uint32_t QVChunkCountUnits(
    QVExecContext& context, uint32_t unit, QVStringRef text, const QVRange* range)
{
    uint32_t length = QVStringGetLength(text);
    QVRange whole = QVRangeMake(0, length);
    QVRange span = range != nullptr ? *range : whole;
    if (span.length == 0 || span.offset >= length) return 0;
    // Compared by subtraction because offset + length could wrap; the line before has already made
    // sure that the offset is inside the text.
    if (span.length > length - span.offset) span.length = length - span.offset;
    QVChunkType type = QVEngineChunkToChunkType(unit);
    // Where a unit is one code unit long the span's length is the count, without a walk. The test
    // relies on the ids of character and the units finer than it being numbered from
    // kQVEngineChunkCharacter upwards.
    if (unit == kQVEngineChunkCodeunit || unit == kQVEngineChunkByte
        || (unit >= kQVEngineChunkCharacter && QVChunkTypeSimplify(text, type) == kQVChunkTypeCodeunit))
        return span.length;
    // Tokens are counted with the script scanner, as in TokenExtents, so that a count and an
    // extent agree on what a token is.
    if (unit == kQVEngineChunkToken) {
        QVStringRef part = RangeText(text, span);
        if (part == nullptr) return 0;
        uint32_t count = CountTokens(part);
        QVValueRelease(part);
        return count;
    }
    QVTextChunkIterator* iterator = QVTextChunkIteratorCreate(text, &span, type,
        context.GetLineDelimiter(), context.GetItemDelimiter(), OptionsOf(context));
    // An iterator that could not be made reads as no units, with no error recorded.
    if (iterator == nullptr) return 0;
    uint32_t count = iterator->CountChunks();
    delete iterator;
    return count;
}

// Turns the signed first and last of a script into the zero-based first and count that
// QVChunkGetExtents takes. Code units need no counting function; for other units CountCallback
// supplies the number of units in a range when the resolver asks for it.
void QVChunkResolveRangeForUnit(QVExecContext& context, uint32_t unit, int32_t first,
    int32_t last, QVStringRef text, QVRange range, uint32_t& r_first, uint32_t& r_count)
{
    r_first = 0;
    r_count = 0;
    if (unit == kQVEngineChunkCodeunit) {
        QVChunkResolveCodeunitRange(
            text, &range, first, last, kQVChunkResolveLenient, &r_first, &r_count);
        return;
    }
    CountContext count { &context, unit, text };
    QVChunkResolveRange(
        kQVChunkResolveLenient, first, last, CountCallback, &count, &range, &r_first, &r_count);
}

bool QVChunkGetOrdinalExtents(QVExecContext& context, uint32_t unit, uint32_t ordinal,
    QVValueRef value, QVRange range, uint32_t& r_first, uint32_t& r_count)
{
    // The numbered ordinals are taken without counting, so the unit need not exist: "tenth" of
    // three items gives first 9, and the extents then report what is missing.
    if (ordinal >= kQVEngineChunkFirst && ordinal <= kQVEngineChunkTenth) {
        r_first = ordinal - kQVEngineChunkFirst;
        r_count = 1;
        return true;
    }
    if (ordinal != kQVEngineChunkLast && ordinal != kQVEngineChunkMiddle
        && ordinal != kQVEngineChunkAny) {
        fputs("QVChunk: ERROR bad extents\n", stderr);
        context.Throw(kQVExecErrorBadExtents);
        return false;
    }
    uint32_t units = 0;
    // For bytes the value is data, not a string, so it must not reach the string counter; each
    // byte of the range is one unit.
    if (unit == kQVEngineChunkByte)
        units = range.length;
    else
        units = QVChunkCountUnits(context, unit, static_cast<QVStringRef>(value), &range);
    r_first = 0;
    r_count = 0;
    // Nothing to choose from is not an error: first and count stay 0 and the chunk is empty.
    if (units == 0) return true;
    r_count = 1;
    if (ordinal == kQVEngineChunkLast)
        r_first = units - 1;
    else if (ordinal == kQVEngineChunkMiddle)
        r_first = units / 2;
    else
        r_first = static_cast<uint32_t>(QVUtilRandomScaled(static_cast<int32_t>(units)));
    // Keeps the index within the units whatever the random function returns; a negative result,
    // turned unsigned, is caught here too.
    if (r_first >= units) r_first = units - 1;
    return true;
}

bool QVChunkPadDelimiters(
    QVExecContext& context, uint32_t unit, uint32_t missing, QVMarkedText& x_mark)
{
    // Lines and items are the only units filled up by inserting delimiters; for the rest a missing
    // count is ignored and the mark stays as it is.
    if (missing == 0 || (unit != kQVEngineChunkLine && unit != kQVEngineChunkItem)) return true;
    QVStringRef delimiter = DelimiterOf(context, unit);
    // The padding is made once and put in once, so that its cost is linear in
    // its length; one that no text could hold fails at once.
    // A text holds fewer than 2^31 characters.
    uint64_t grown = uint64_t { missing } * QVStringGetLength(delimiter);
    QVAutoString padding;
    // The product is taken in 64 bits so that it cannot wrap: 2^30 missing delimiters of 4 units
    // make 2^32, which 32 bits would show as 0. The limit also makes the later casts to 32 bits
    // exact.
    if (grown >= uint64_t { INT32_MAX }
        || !QVStringCreateMutable(static_cast<uint32_t>(grown), padding.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    bool built = true;
    for (uint32_t index = 0; built && index < missing; index++)
        built = QVStringAppend(padding, delimiter);
    QVAutoString mutable_text;
    if (!built || !context.ConvertToMutableString(x_mark.value, mutable_text.Out())) {
        // Only a failed append is reported here as out of memory; a failed conversion is passed on
        // without a further error.
        if (!built) context.ThrowOutOfMemory();
        return false;
    }
    // The padding goes in where the range ends, ahead of any text after it, and the mark then
    // moves behind it. "a,b" with mark 3..3 and 3 missing commas becomes "a,b,,," with mark 6..6
    // and added 3. The mark's value is replaced only once this has succeeded, so a failure leaves
    // the mark untouched.
    if (!QVStringInsert(mutable_text, x_mark.finish, padding)) {
        context.ThrowOutOfMemory();
        return false;
    }
    padding.Reset();
    QVValueRelease(x_mark.value);
    x_mark.value = mutable_text.Take();
    x_mark.start += static_cast<uint32_t>(grown);
    x_mark.finish += static_cast<uint32_t>(grown);
    // Accumulated, not set, since several parts of one chunk may each add padding;
    // QVChunkApplyFieldMark needs the total.
    x_mark.added += static_cast<int32_t>(grown);
    return true;
}

// Narrows the mark to the given units of what it already covers, so calls can be chained from
// coarse to fine. In "a b,c d" item 2 gives 4..7, and word 1 within that gives 4..5, the "c".
bool QVChunkMarkRange(QVExecContext& context, uint32_t unit, int32_t first, int32_t last,
    uint32_t options, QVMarkedText& x_mark)
{
    QVStringRef text = MarkedString(x_mark);
    ClampMark(x_mark, QVStringGetLength(text));
    QVRange range = MarkedRange(x_mark);
    uint32_t start = 0;
    uint32_t count = 0;
    QVChunkResolveRangeForUnit(context, unit, first, last, text, range, start, count);
    QVChunkExtents extents;
    QVChunkGetExtents(context, text, range, unit, start, count, options, extents);
    x_mark.start = extents.start;
    x_mark.finish = extents.finish;
    // Padding may release the string that text points to and put another in its place, so it comes
    // last and text must not be used after it.
    return (options & kQVChunkMarkFill) == 0
        || QVChunkPadDelimiters(context, unit, extents.missing, x_mark);
}

// Works as QVChunkMarkRange does, but takes first and count from an ordinal. It fails for an
// unknown ordinal, with the mark only clamped, or when filling fails.
bool QVChunkMarkOrdinal(QVExecContext& context, uint32_t unit, uint32_t ordinal, uint32_t options,
    QVMarkedText& x_mark)
{
    QVStringRef text = MarkedString(x_mark);
    ClampMark(x_mark, QVStringGetLength(text));
    QVRange range = MarkedRange(x_mark);
    uint32_t start = 0;
    uint32_t count = 0;
    if (!QVChunkGetOrdinalExtents(context, unit, ordinal, text, range, start, count)) return false;
    QVChunkExtents extents;
    QVChunkGetExtents(context, text, range, unit, start, count, options, extents);
    x_mark.start = extents.start;
    x_mark.finish = extents.finish;
    return (options & kQVChunkMarkFill) == 0
        || QVChunkPadDelimiters(context, unit, extents.missing, x_mark);
}

bool QVChunkMarkBytesRange(QVExecContext& context, int32_t first, int32_t last, QVMarkedText& x_mark)
{
    // The conversion has to come before the range is taken, because it can change the mark's
    // finish and the meaning of its offsets.
    if (!EnsureMarkedData(context, x_mark)) return false;
    auto data = static_cast<QVDataRef>(x_mark.value);
    ClampMark(x_mark, QVDataGetLength(data));
    QVRange range = MarkedRange(x_mark);
    uint32_t start = 0;
    uint32_t count = 0;
    QVChunkResolveByteRange(data, &range, first, last, kQVChunkResolveLenient, &start, &count);
    // The resolved start counts from the beginning of the range, unlike the offsets of
    // QVChunkGetExtents, so the range's offset is added here.
    x_mark.start = range.offset + start;
    x_mark.finish = x_mark.start + count;
    // The limit is the end of the range marked before, not of the data, so a byte chunk cannot
    // reach out of the part that contains it.
    ClampMark(x_mark, range.offset + range.length);
    return true;
}

bool QVChunkMarkBytesOrdinal(QVExecContext& context, uint32_t ordinal, QVMarkedText& x_mark)
{
    if (!EnsureMarkedData(context, x_mark)) return false;
    auto data = static_cast<QVDataRef>(x_mark.value);
    ClampMark(x_mark, QVDataGetLength(data));
    QVRange range = MarkedRange(x_mark);
    uint32_t start = 0;
    uint32_t count = 0;
    if (!QVChunkGetOrdinalExtents(
            context, kQVEngineChunkByte, ordinal, x_mark.value, range, start, count))
        return false;
    // A numbered ordinal may lie past the bytes there are: "tenth" over a three-byte range at 0
    // gives 9..10, which the clamp turns into the empty 3..3.
    x_mark.start = range.offset + start;
    x_mark.finish = x_mark.start + count;
    ClampMark(x_mark, range.offset + range.length);
    return true;
}

// The reading path for lines and items: one forward search from the start of the range, without
// first counting the units as QVChunkMarkRange may have to. It leaves delimiters out and fills
// nothing, so a unit that is not there reads as empty.
bool QVChunkMarkDelimitedForEval(
    QVExecContext& context, uint32_t unit, int32_t first, int32_t last, QVMarkedText& x_mark)
{
    QVStringRef text = MarkedString(x_mark);
    ClampMark(x_mark, QVStringGetLength(text));
    QVRange range = MarkedRange(x_mark);
    if (last < first) {
        // An empty range at the first unit's own position.
        QVChunkExtents extents;
        QVChunkGetExtents(context, text, range, unit,
            static_cast<uint32_t>(first < 1 ? 0 : first - 1), 0, kQVChunkMarkPlain, extents);
        x_mark.start = extents.start;
        x_mark.finish = extents.start;
        return true;
    }
    // A first index of 0 reads as 1: "item 0" is the first item.
    if (first < 1) {
        first = 1;
        if (last < first) last = first;
    }
    QVStringRef delimiter = DelimiterOf(context, unit);
    QVChar plain = 0;
    if (PlainDelimiterUnit(delimiter, plain)) {
        uint32_t end = range.offset + range.length;
        uint32_t position = range.offset;
        // Walks past first - 1 delimiters. In "a,b,c" with first and last 2 the comma at 1 moves
        // position to 2, and the loop below finds the comma at 3, which gives 2..3. When a
        // delimiter is lacking, position becomes end and the result is empty.
        for (int32_t skipped = 1; skipped < first && position < end; skipped++) {
            position = ScanForUnit(text, position, end, plain);
            position = position < end ? position + 1 : end;
        }
        uint32_t cursor = position;
        uint32_t finish = end;
        // One of the two breaks is reached at the latest when taken equals last, so taken is not
        // incremented beyond it even if last is the largest int32_t.
        for (int32_t taken = first; taken <= last; taken++) {
            uint32_t found = ScanForUnit(text, cursor, end, plain);
            if (found >= end) break;
            if (taken == last) {
                finish = found;
                break;
            }
            cursor = found + 1;
        }
        x_mark.start = position;
        x_mark.finish = finish;
        return true;
    }
    QVRange region;
    // The search takes the number of units to skip and the number to keep. Since first is at least
    // 1 here, last - first + 1 cannot overflow.
    QVStringForwardDelimitedRegion(text, range, delimiter,
        static_cast<uint32_t>(first - 1), static_cast<uint32_t>(last - first + 1), OptionsOf(context),
        &region);
    x_mark.start = region.offset;
    x_mark.finish = region.offset + region.length;
    return true;
}

// Brings a field into line with a mark made over a copy of its text. The offsets are handed out at
// once, but when padding was added they fit the field only after the same padding has been put
// into it.
bool QVChunkApplyFieldMark(QVExecContext& context, QVChunkFieldText& field, uint32_t part_id,
    const QVMarkedText& mark, uint32_t& r_start, uint32_t& r_finish)
{
    r_start = mark.start;
    r_finish = mark.finish;
    if (mark.added <= 0) return true;
    QVStringRef text = nullptr;
    if (!context.ConvertToString(mark.value, text)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // The padding is recovered as the last added units of the marked text, which rests on its
    // having been inserted at the text's end. For "a,b,,," with added 3 that is ",,,".
    uint32_t length = QVStringGetLength(text);
    uint32_t added = static_cast<uint32_t>(mark.added);
    if (added > length) added = length;
    QVStringRef padding = nullptr;
    bool made = QVStringCopySubstring(text, QVRangeMake(length - added, added), &padding);
    QVValueRelease(text);
    if (!made) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // Replacing the empty range from end to end appends the padding and leaves the field's present
    // text alone.
    uint32_t end = field.GetLength(part_id);
    bool done = field.ReplaceParagraphs(part_id, end, end, padding);
    QVValueRelease(padding);
    if (!done) context.SetStatus(kQVExecStatusError);
    return done;
}

QVTokenChunkIterator::QVTokenChunkIterator(QVStringRef x_string, const QVRange* sub_range)
    : QVTextChunkIterator(x_string, sub_range, kQVChunkTypeToken)
{
    uint32_t length = QVStringGetLength(x_string);
    QVRange whole = QVRangeMake(0, length);
    QVRange span = sub_range != nullptr ? *sub_range : whole;
    // The offset is clamped first so that length - span.offset on the next line cannot wrap.
    if (span.offset > length) span.offset = length;
    if (span.length > length - span.offset) span.length = length - span.offset;
    // The tokens are read from a piece of the string; this offset turns their positions back into
    // positions in the whole string.
    m_base = span.offset;
    m_text = RangeText(x_string, span);
    // If either the piece or the script point cannot be made, m_point stays null and Next reports
    // the end at once.
    if (m_text != nullptr) m_point = new (std::nothrow) QVScriptPoint(m_text);
}

QVTokenChunkIterator::~QVTokenChunkIterator()
{
    // The script point goes before the text it was made over.
    delete m_point;
    QVValueRelease(m_text);
}

bool QVTokenChunkIterator::Next()
{
    if (m_point == nullptr) return false;
    QVSpeculativeParse quiet;
    QVTokenType type;
    for (;;) {
        QVParseResult result = m_point->NextToken(type);
        if (result == kQVParseEndOfLine) {
            if (m_point->NextLine() != kQVParseNormal) return false;
            continue;
        }
        // Text that does not scan ends the iteration in the same way as the end of the text does.
        if (result != kQVParseNormal) return false;
        uint32_t offset = static_cast<uint32_t>(m_point->GetTokenText() - m_point->GetTextStart());
        range = QVRangeMake(m_base + offset, static_cast<uint32_t>(m_point->GetTokenLength()));
        return true;
    }
}

// The caller owns the iterator and deletes it; for tokens null means that memory ran out. Tokens
// have a class of their own because they are found by the script scanner, not by delimiters.
QVTextChunkIterator* QVExecCreateChunkIterator(QVExecContext& context, QVStringRef text, uint32_t unit)
{
    if (unit == kQVEngineChunkToken) return new (std::nothrow) QVTokenChunkIterator(text, nullptr);
    return QVTextChunkIteratorCreate(text, nullptr, QVEngineChunkToChunkType(unit),
        context.GetLineDelimiter(), context.GetItemDelimiter(), OptionsOf(context));
}

// The ranges of a token iterator made here are offsets into the whole text, not into the given
// range.
QVTextChunkIterator* QVExecCreateChunkIteratorForRange(
    QVExecContext& context, QVStringRef text, QVRange range, uint32_t unit)
{
    if (unit == kQVEngineChunkToken) return new (std::nothrow) QVTokenChunkIterator(text, &range);
    return QVTextChunkIteratorCreate(text, &range, QVEngineChunkToChunkType(unit),
        context.GetLineDelimiter(), context.GetItemDelimiter(), OptionsOf(context));
}

// Reads the options and delimiter again and then takes the next step, so a script that changes
// them inside a loop over chunks affects the units still to come. The result is that of Next:
// false once there are no more units.
bool QVExecRefreshChunkIterator(QVExecContext& context, QVTextChunkIterator& x_iterator)
{
    x_iterator.options = OptionsOf(context);
    if (x_iterator.type == kQVChunkTypeLine || x_iterator.type == kQVChunkTypeItem) {
        // The iterator's class is checked as well as its type, because only the delimited class
        // has a delimiter to replace; another class keeps what it was created with.
        if (auto* delimited = dynamic_cast<QVTextChunkIteratorDelimited*>(&x_iterator))
            delimited->SetDelimiter(x_iterator.type == kQVChunkTypeItem ? context.GetItemDelimiter()
                                                                        : context.GetLineDelimiter());
    }
    return x_iterator.Next();
}

// Does not fill or report missing delimiters: the fifth item of "a,b" is copied as an empty string
// and the call succeeds. The new string belongs to the caller.
bool QVChunkCopyText(QVExecContext& context, QVStringRef text, uint32_t unit, int32_t first,
    int32_t last, QVStringRef& r_text)
{
    QVRange whole = QVRangeMake(0, QVStringGetLength(text));
    uint32_t start = 0;
    uint32_t count = 0;
    QVChunkResolveRangeForUnit(context, unit, first, last, text, whole, start, count);
    QVChunkExtents extents;
    QVChunkGetExtents(context, text, whole, unit, start, count, kQVChunkMarkPlain, extents);
    if (!QVStringCopySubstring(
            text, QVRangeMake(extents.start, extents.finish - extents.start), &r_text)) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

// Changes x_text in place, so it must be a mutable string. For item 2 of "a,b" and the value "X",
// after gives "a,bX", before gives "a,Xb" and into gives "a,X".
bool QVChunkInsertText(QVExecContext& context, QVStringRef x_text, uint32_t unit, int32_t first,
    int32_t last, uint32_t preposition, QVStringRef value)
{
    QVRange whole = QVRangeMake(0, QVStringGetLength(x_text));
    uint32_t start = 0;
    uint32_t count = 0;
    QVChunkResolveRangeForUnit(context, unit, first, last, x_text, whole, start, count);
    QVChunkExtents extents;
    QVChunkGetExtents(context, x_text, whole, unit, start, count, kQVChunkMarkPlain, extents);
    if (extents.missing != 0 && (unit == kQVEngineChunkLine || unit == kQVEngineChunkItem)) {
        // The missing delimiters go at the chunk's position, the end of the
        // text, and the chunk moves past them.
        QVStringRef delimiter = DelimiterOf(context, unit);
        // All delimiters go in at the same offset; being identical, their order does not matter.
        // Putting "z" into "a,b" with first 3 finds 2 missing, makes "a,b,,", moves the chunk from
        // 3 to 5 and ends as "a,b,,z". If an insertion fails, those already made stay in the text.
        for (uint32_t index = 0; index < extents.missing; index++)
            if (!QVStringInsert(x_text, extents.finish, delimiter)) {
                context.ThrowOutOfMemory();
                return false;
            }
        uint32_t grown = extents.missing * QVStringGetLength(delimiter);
        extents.start += grown;
        extents.finish += grown;
    }
    bool done = true;
    switch (preposition) {
    case kQVChunkPutAfter:
        done = QVStringInsert(x_text, extents.finish, value);
        break;
    case kQVChunkPutBefore:
        done = QVStringInsert(x_text, extents.start, value);
        break;
    case kQVChunkPutInto:
        done = QVStringReplace(
            x_text, QVRangeMake(extents.start, extents.finish - extents.start), value);
        break;
    default:
        fputs("QVChunk: ERROR bad prep in gets\n", stderr);
        return true;
    }
    if (!done) context.ThrowOutOfMemory();
    return done;
}
