// Regular-expression functions, the text filter and "merge".

#include "QVTextSearch.h"

#include "QVEngineFunctions.h"
#include "QVFilterMatchers.h"
#include "QVRegex.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVData.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVTextChunkIterator.h"
#include "QVValue.h"

#include <string.h>

#include <memory>
#include <new>
#include <vector>

namespace {

// A slot of a match: the text of the pair, or empty.
bool CreatePairText(QVStringRef text, const int32_t pair[2], QVValueRef& r_value)
{
    // The pair is a start and an end offset in units, the end exclusive: (1, 3) becomes the range
    // of 2 units from unit 1. A negative start marks a group without a match. The shared empty
    // string is retained so that the slot owns a reference, as it does for copied text.
    if (pair[0] < 0 || pair[1] < pair[0]) {
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    QVStringRef part = nullptr;
    if (!QVStringCopySubstring(
            text, QVRangeMake(uint32_t(pair[0]), uint32_t(pair[1] - pair[0])), &part))
        return false;
    r_value = part;
    return true;
}

bool CreateDecimal(uint32_t number, QVValueRef& r_value)
{
    // The number goes into the slot as decimal text, not as a number value. On failure the slot is
    // not written.
    QVStringRef string = nullptr;
    if (!QVStringFormat(&string, "%u", number)) return false;
    r_value = string;
    return true;
}

// The group whose pair the 1-based variable number receives: 1 to 49, the
// whole match for the 50th, then from 1 again.
uint32_t GroupOfVariable(uint32_t variable)
{
    return variable % kQVRegexPairCount;
}

// Compiles case-sensitively and matches the whole text; error 301 when the
// pattern does not compile.
QVRegexPattern* CompileAndMatch(
    QVExecContext& context, QVStringRef text, QVStringRef pattern, bool& r_matched)
{
    // Cleared first, so the flag is false when compiling fails as well. A null return means the
    // error is already thrown; a pattern returned with the flag false is a plain miss without an
    // error. After a match the callers read the offsets from the pattern's matches.
    r_matched = false;
    QVRegexPattern* compiled = QVRegexCompile(pattern, true);
    if (compiled == nullptr) {
        context.Throw(kQVExecErrorMatchPattern, pattern);
        return nullptr;
    }
    r_matched = QVRegexMatch(compiled, text, 0, QVStringGetLength(text));
    return compiled;
}

// Null slots are passed over, so a partly filled array can be given, provided the slots not yet
// reached hold null. Setting each slot to null afterwards keeps the caller from releasing it a
// second time.
void ReleaseSlots(QVValueRef* x_slots, uint32_t count)
{
    for (uint32_t index = 0; index < count; index++) {
        if (x_slots[index] != nullptr) QVValueRelease(x_slots[index]);
        x_slots[index] = nullptr;
    }
}

// Errors inside a merge block are not recorded: the lists are put back as
// they were when the block fails.
class QuietErrors {
public:
    QuietErrors()
    {
        // The counts and texts must be taken before the block runs, since they are what Restore
        // compares with and puts back. A frozen execution list is copied even when it counts no
        // lines, because it may hold the text of a throw.
        m_parseCount = QVParseErrors().GetAdditionCount();
        m_executionCount = QVExecutionErrors().GetAdditionCount();
        m_executionFrozen = QVExecutionErrors().IsFrozen();
        if (QVParseErrors().GetCount() != 0) (void)QVParseErrors().CopyText(m_parseText.Out());
        if (QVExecutionErrors().GetCount() != 0 || m_executionFrozen)
            (void)QVExecutionErrors().CopyText(m_executionText.Out());
    }
    void Restore()
    {
        Put(QVParseErrors(), m_parseCount, false, m_parseText);
        Put(QVExecutionErrors(), m_executionCount, m_executionFrozen, m_executionText);
    }

private:
    // A "throw" adds no line but holds its text in the list: a list that
    // is held now and was not before is put back too.
    static void Put(QVScriptErrorList& list, uint32_t count, bool was_frozen, QVStringRef text)
    {
        // With 2 additions before and 3 now, the list is put back. With 2 both times it is left
        // alone, unless it has become frozen in between, which the count alone would not show.
        if (list.GetAdditionCount() == count && (was_frozen || !list.IsFrozen())) return;
        list.Clear();
        // A null text means there was nothing to copy at the start, so the cleared list is already
        // the earlier state.
        if (text != nullptr) list.SetText(text, was_frozen);
    }

    uint32_t m_parseCount;
    uint32_t m_executionCount;
    bool m_executionFrozen;
    QVAutoString m_parseText;
    QVAutoString m_executionText;
};

// Failed concerns one block, which the merge leaves as written before going on; NotText ends the
// whole merge.
enum class BlockOutcome : uint8_t { Value, Failed, NotText };

// The value of a block's inner text as a string; a block that fails leaves
// no error behind. The block runs in a copy of the context, so a setting it
// changes (the itemDelimiter, the numberFormat ...) ends with it; it sees
// the handler's variables as the caller does.
BlockOutcome EvaluateBlock(
    QVExecContext& context, QVStringRef inner, bool script, QVStringRef& r_string)
{
    QuietErrors quiet;
    QVExecContext copy;
    copy.CopySettings(context);
    copy.RetainDelimiters();
    // The status starts as normal so that HasError below speaks of this block alone.
    copy.SetStatus(kQVExecStatusNormal);
    bool evaluated = false;
    QVAutoValueRef value;
    if (script) {
        copy.DoScriptText(inner, copy.GetLine(), copy.GetColumn());
        if (!copy.HasError()) {
            // Statements have no value of their own, so the block's value is the result the engine
            // holds after they ran. When they fail, evaluated stays false and the block counts as
            // failed.
            QVExecValue result = QVExecValueMakeNone();
            QVEngineGetResult(copy, result);
            evaluated = copy.ExecValueToValue(result, value.Out());
        }
    } else {
        evaluated = copy.EvaluateExpressionText(inner, value.Out());
    }
    if (!evaluated || copy.HasError()) {
        // The lists are put back on this path alone; after a block that succeeds they stay as the
        // block left them.
        quiet.Restore();
        return BlockOutcome::Failed;
    }
    // The conversion uses the caller's context and not the copy, so a setting changed inside the
    // block does not shape the text made here.
    return context.ConvertToString(value, r_string) ? BlockOutcome::Value : BlockOutcome::NotText;
}

// These are the numbers callers pass as chunk_type, so changing one changes what an existing call
// asks for.
enum : uint32_t {
    kOffsetLine = 61,
    kOffsetParagraph = 62,
    kOffsetSentence = 63,
    kOffsetItem = 64,
    kOffsetWord = 65,
    kOffsetTrueWord = 66,
    kOffsetToken = 67,
    kOffsetCharacter = 68,
    kOffsetCodepoint = 69,
    kOffsetCodeunit = 70,
    kOffsetByte = 71,
};

QVChunkType ChunkTypeOfOffset(uint32_t chunk_type)
{
    switch (chunk_type) {
    case kOffsetLine:
        return kQVChunkTypeLine;
    case kOffsetParagraph:
        return kQVChunkTypeParagraph;
    case kOffsetSentence:
        return kQVChunkTypeSentence;
    case kOffsetItem:
        return kQVChunkTypeItem;
    case kOffsetTrueWord:
        return kQVChunkTypeTrueWord;
    case kOffsetToken:
        return kQVChunkTypeToken;
    case kOffsetCodepoint:
        return kQVChunkTypeCodepoint;
    case kOffsetCodeunit:
        return kQVChunkTypeCodeunit;
    // Words land here, and so would a number not listed above. Bytes and characters do not come
    // this far, since QVTextChunkOffset answers them before it makes an iterator.
    default:
        return kQVChunkTypeWord;
    }
}

uint32_t ByteOffset(QVDataRef sought, QVDataRef searched, uint32_t skip)
{
    uint32_t needle = QVDataGetLength(sought);
    uint32_t length = QVDataGetLength(searched);
    // The order of the tests matters: skip is known to be below length before the subtraction,
    // which is unsigned and would otherwise wrap. An empty needle gives 0 instead of matching at
    // the first place.
    if (needle == 0 || skip >= length || needle > length - skip) return 0;
    const uint8_t* bytes = QVDataGetBytePtr(searched);
    const uint8_t* wanted = QVDataGetBytePtr(sought);
    // The offset counts from 1 after the skipped bytes: seeking "b" in "abcb" with skip 2 finds it
    // at 3 and returns 3 - 2 + 1 = 2.
    for (uint32_t at = skip; at + needle <= length; at++)
        if (memcmp(bytes + at, wanted, needle) == 0) return at - skip + 1;
    return 0;
}

uint32_t CharacterOffset(
    QVExecContext& context, QVStringRef sought, QVStringRef searched, uint32_t skip)
{
    uint32_t length = QVStringGetLength(searched);
    if (QVStringGetLength(sought) == 0) return 0;
    // The search starts after the first skip characters.
    uint32_t start = 0;
    for (uint32_t skipped = 0; skipped < skip && start < length; skipped++) {
        // Characters are graphemes, which may span several units, so the skip has to walk the
        // boundaries and cannot simply be added to the offset. A negative answer means no further
        // boundary and is taken as the end of the text.
        int32_t next = QVStringNextGraphemeBoundary(searched, start);
        start = next < 0 ? length : uint32_t(next);
    }
    if (start >= length) return 0;
    QVRange found;
    if (!QVStringFind(searched, QVRangeMake(start, length - start), sought,
            static_cast<QVStringCompareOption>(context.GetStringOptions()), &found))
        return 0;
    // The units between the start and the match are turned back into characters. For "b" in "abcb"
    // with skip 2, start is 2 and the match is at 3, so one character lies between and the result
    // is 2.
    return QVStringCountGraphemes(searched, start, found.offset - start) + 1;
}

} // namespace

bool QVTextChunkOffset(QVExecContext& context, QVValueRef sought, QVValueRef searched,
    uint32_t skip, uint32_t chunk_type, uint32_t& r_offset)
{
    r_offset = 0;
    // Only this type reads the values as data; the others cast them to strings. Neither cast is
    // checked, so the caller must have converted both values to suit the chunk type.
    if (chunk_type == kOffsetByte) {
        r_offset
            = ByteOffset(static_cast<QVDataRef>(sought), static_cast<QVDataRef>(searched), skip);
        return true;
    }
    QVStringRef needle = static_cast<QVStringRef>(sought);
    QVStringRef text = static_cast<QVStringRef>(searched);
    if (chunk_type == kOffsetCharacter) {
        r_offset = CharacterOffset(context, needle, text, skip);
        return true;
    }
    // Seeking nothing gives offset 0 and still returns true: the return value tells whether the
    // search could run, not whether it found something.
    if (QVStringGetLength(needle) == 0) return true;
    QVTextChunkIterator* iterator = QVTextChunkIteratorCreate(text, nullptr,
        ChunkTypeOfOffset(chunk_type), context.GetLineDelimiter(), context.GetItemDelimiter(),
        static_cast<QVStringCompareOption>(context.GetStringOptions()));
    if (iterator == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    bool whole = (context.GetExecFlags() & kQVExecFlagWholeMatches) != 0;
    r_offset = iterator->ChunkOffset(needle, skip, nullptr, whole);
    delete iterator;
    return true;
}

void QVTextMatchText(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVValueRef* r_slots, uint32_t slot_count, bool& r_matched)
{
    QVRegexPattern* compiled = CompileAndMatch(context, text, pattern, r_matched);
    // Either way out leaves the slots untouched, and the flag and the context tell the two cases
    // apart.
    if (compiled == nullptr || !r_matched) return;
    for (uint32_t index = 0; index < slot_count; index++) {
        // The slots must be null on entry: a value already there would be overwritten without a
        // release, and after a failure ReleaseSlots would release whatever the slots not yet
        // reached hold.
        if (!CreatePairText(text, compiled->matches[GroupOfVariable(index + 1)], r_slots[index])) {
            ReleaseSlots(r_slots, slot_count);
            context.ThrowOutOfMemory();
            return;
        }
    }
}

void QVTextMatchChunk(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVValueRef* r_slots, uint32_t slot_count, bool& r_matched)
{
    QVRegexPattern* compiled = CompileAndMatch(context, text, pattern, r_matched);
    if (compiled == nullptr || !r_matched) return;
    bool made = true;
    for (uint32_t index = 0; made && index < slot_count; index += 2) {
        // With 3 slots, the first two take group 1 and the third has no partner for an end
        // position, so it is given the empty string.
        if (index + 1 == slot_count) {
            r_slots[index] = QVValueRetain(kQVEmptyString);
            break;
        }
        // Two slots share a group: index 0 gives group 1, index 2 gives group 2.
        const int32_t* pair = compiled->matches[GroupOfVariable(index / 2 + 1)];
        if (pair[0] < 0) {
            r_slots[index] = QVValueRetain(kQVEmptyString);
            r_slots[index + 1] = QVValueRetain(kQVEmptyString);
            continue;
        }
        // Character positions: the characters before the group's first unit,
        // plus one; and the characters up to its end.
        uint32_t first = QVStringCountGraphemes(text, 0, uint32_t(pair[0])) + 1;
        uint32_t last = QVStringCountGraphemes(text, 0, uint32_t(pair[1]));
        // In "hello" a group over units 1 to 3, the end exclusive, gives 2 and 3, the places of
        // "e" and "l". A group that matched nothing at unit 2 gives 3 and 2, an end before its
        // start.
        made = CreateDecimal(first, r_slots[index]) && CreateDecimal(last, r_slots[index + 1]);
    }
    if (!made) {
        ReleaseSlots(r_slots, slot_count);
        context.ThrowOutOfMemory();
    }
}

void QVTextReplaceText(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVStringRef replacement, QVStringRef& r_string)
{
    r_string = nullptr;
    QVRegexPattern* compiled = QVRegexCompile(pattern, true);
    if (compiled == nullptr) {
        context.Throw(kQVExecErrorReplacePattern, pattern);
        return;
    }
    // Each search below is handed the rest of the text as if it were a whole one, so "^" would
    // match again at every new position. The flag stops the loop after one replacement: "^a" on
    // "aab" changes the first "a" only.
    bool anchored = QVStringGetLength(pattern) != 0 && QVStringGetCharAtIndex(pattern, 0) == '^';
    uint32_t length = QVStringGetLength(text);
    // The text's units are taken once, so that each match after the last
    // one costs no copy.
    std::vector<QVChar> units;
    QVAutoString result;
    try {
        units.resize(length);
    } catch (const std::bad_alloc&) {
        context.ThrowOutOfMemory();
        return;
    }
    QVStringGetChars(text, 0, length, units.data());
    if (!QVStringCreateMutable(length, result.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    uint32_t position = 0;
    bool made = true;
    while (made && position < length) {
        // The matcher sees the units from position on, so the offsets it reports are relative to
        // position and not to the text.
        if (!QVRegexMatchChars(compiled, units.data() + position, length - position)) break;
        int32_t start = compiled->matches[0][0];
        int32_t end = compiled->matches[0][1];
        // Position has to grow on each turn or the loop would not end, so a match without length
        // stops it.
        if (start < 0 || end <= start) break;
        // Replacing "X" by "-" in "aXbX": the first match is 1 to 2, which appends "a" and "-" and
        // moves position to 2. The next is again 1 to 2, now counted from there, which appends "b"
        // and "-" and moves position to 4, the end.
        made = QVStringAppendSubstring(result, text, QVRangeMake(position, uint32_t(start)))
            && QVStringAppend(result, replacement);
        position += uint32_t(end);
        if (anchored) break;
    }
    // What follows the last match is copied unchanged; without a match, position is still 0 and
    // this is the whole text.
    made = made && QVStringAppendSubstring(result, text, QVRangeMake(position, length - position))
        && QVStringCopy(result, &r_string);
    if (!made) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

void QVTextFilter(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVTextFilterKind kind, QVTextFilterChunk chunk, QVTextFilterMode mode, QVStringRef& r_string)
{
    r_string = nullptr;
    uint32_t options = context.GetStringOptions();
    std::unique_ptr<QVFilterMatcher> matcher;
    if (kind == QVTextFilterKind::Regex)
        matcher.reset(new (std::nothrow) QVRegexMatcher(pattern, text, nullptr, options));
    else
        matcher.reset(new (std::nothrow) QVWildcardMatcher(pattern, text, nullptr, options));
    if (matcher == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    QVAutoString error;
    if (!matcher->Compile(error.Out())) {
        context.Throw(kQVExecErrorMatchPattern, pattern);
        return;
    }
    QVStringRef delimiter = chunk == QVTextFilterChunk::Lines ? context.GetLineDelimiter()
                                                              : context.GetItemDelimiter();
    uint32_t length = QVStringGetLength(text);
    QVAutoString result;
    if (!QVStringCreateMutable(0, result.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    bool keep = mode == QVTextFilterMode::Keep;
    bool any = false;
    bool made = true;
    uint32_t start = 0;
    for (;;) {
        // Preset to the end of the text, and used as a found range only when the search succeeds.
        // An empty delimiter is not searched for, which makes the whole text a single piece.
        QVRange found = QVRangeMake(length, 0);
        bool more = QVStringGetLength(delimiter) != 0
            && QVStringFind(text, QVRangeMake(start, length - start), delimiter,
                static_cast<QVStringCompareOption>(options), &found);
        uint32_t end = more ? found.offset : length;
        // One comparison serves both modes: keeping takes the pieces that match, dropping takes
        // those that do not. If pieces 1 and 3 of "ab,cd,ae" match, keeping gives "ab,ae" and
        // dropping gives "cd".
        if (matcher->MatchRange(start, end - start) == keep) {
            // The delimiter goes before each piece taken except the first. The flag is needed
            // because the result's length cannot tell: a first piece that is empty leaves it at 0,
            // and the next one must still be set apart.
            if (any) made = made && QVStringAppend(result, delimiter);
            made = made && QVStringAppendSubstring(result, text, QVRangeMake(start, end - start));
            any = true;
        }
        // The test comes after the piece is handled, so the text behind the last delimiter is
        // matched too, even when it is empty.
        if (!more || !made) break;
        start = found.offset + found.length;
    }
    if (!made || !QVStringCopy(result, &r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

namespace {

// Splits at each range the finder gives (absolute offset and length), from
// the position on.
template<typename Finder>
bool SplitText(QVStringRef text, Finder find, std::vector<QVStringRef>& r_pieces)
{
    // Clearing does not release references, so the vector must not own pieces when it is passed
    // in.
    r_pieces.clear();
    uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    bool made = true;
    try {
        for (;;) {
            QVRange found = QVRangeMake(length, 0);
            // The finder must give a range at or after start and longer than 0; otherwise start
            // would not advance and the loop would not end.
            bool more = find(start, found);
            uint32_t end = more ? found.offset : length;
            QVStringRef piece = nullptr;
            if (!QVStringCopySubstring(text, QVRangeMake(start, end - start), &piece)) {
                made = false;
                break;
            }
            r_pieces.push_back(piece);
            // The piece is stored before this test, so a text without a delimiter, or an empty
            // one, still gives one piece.
            if (!more) break;
            start = found.offset + found.length;
        }
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (made) return true;
    for (QVStringRef piece : r_pieces)
        QVValueRelease(piece);
    r_pieces.clear();
    return false;
}

} // namespace

bool QVTextSplitAtChar(QVStringRef text, QVChar character, std::vector<QVStringRef>& r_pieces)
{
    uint32_t length = QVStringGetLength(text);
    return SplitText(
        text,
        [&](uint32_t start, QVRange& r_found) {
            // For "a,b," split at the comma, the finds at 1 and 3 give "a" and "b". The next start
            // is 4, the text's length, so nothing is looked at and the last piece is empty.
            for (uint32_t at = start; at < length; at++) {
                if (QVStringGetCharAtIndex(text, at) == character) {
                    r_found = QVRangeMake(at, 1);
                    return true;
                }
            }
            return false;
        },
        r_pieces);
}

bool QVTextSplitAtString(
    QVStringRef text, QVStringRef delimiter, std::vector<QVStringRef>& r_pieces)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t delimiter_length = QVStringGetLength(delimiter);
    return SplitText(
        text,
        [&](uint32_t start, QVRange& r_found) {
            // An empty delimiter splits nothing and returns the whole text as one piece. Start
            // equals the length when the text ends with the delimiter, and then there is nothing
            // left to search.
            if (delimiter_length == 0 || start >= length) return false;
            return QVStringFind(text, QVRangeMake(start, length - start), delimiter,
                kQVStringCompareExact, &r_found);
        },
        r_pieces);
}

void QVTextMerge(QVExecContext& context, QVStringRef text, QVStringRef& r_string)
{
    r_string = nullptr;
    QVAutoString result;
    if (!QVStringMutableCopy(text, result.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    uint32_t position = 0;
    // The length is read anew on each turn because replacing a block changes it. Two units are
    // needed to open a block, so the last one alone is not examined.
    while (position + 1 < QVStringGetLength(result)) {
        uint32_t length = QVStringGetLength(result);
        QVChar first = QVStringGetCharAtIndex(result, position);
        QVChar second = QVStringGetCharAtIndex(result, position + 1);
        bool expression = first == '[' && second == '[';
        bool script = first == '<' && second == '?';
        if (!expression && !script) {
            position++;
            continue;
        }
        // Find the block's end: the first "]]" outside inner brackets, or
        // the next "?>".
        uint32_t end = 0;
        bool closed = false;
        uint32_t depth = 0;
        for (uint32_t at = position + 2; at + 1 < length; at++) {
            QVChar unit = QVStringGetCharAtIndex(result, at);
            QVChar next = QVStringGetCharAtIndex(result, at + 1);
            if (script) {
                if (unit == '?' && next == '>') {
                    end = at + 2;
                    closed = true;
                    break;
                }
                continue;
            }
            // The depth keeps an index inside the expression from closing the block. In "[[a[1]]]"
            // the bracket at 3 raises the depth, so the "]]" at 5 is passed over and lowers it
            // again; the "]]" at 6 then closes the block, leaving "a[1]" as its inner text.
            // Brackets within quotes are counted as well.
            if (unit == ']' && next == ']' && depth == 0) {
                end = at + 2;
                closed = true;
                break;
            }
            if (unit == '[')
                depth++;
            else if (unit == ']' && depth > 0)
                depth--;
        }
        // An opening without an end is ordinary text, but only one unit is passed, since a block
        // may begin at the next. In "[[[1]]" the try at 0 finds no end, and the one at 1 finds the
        // block "[[1]]".
        if (!closed) {
            position++;
            continue;
        }
        QVRange block = QVRangeMake(position, end - position);
        QVAutoString value;
        // Four units are the opening and closing marks alone. Such a block becomes empty text
        // without being evaluated.
        if (block.length <= 4) {
            value.Reset(static_cast<QVStringRef>(QVValueRetain(kQVEmptyString)));
        } else {
            QVAutoString inner;
            if (!QVStringCopySubstring(
                    result, QVRangeMake(position + 2, block.length - 4), inner.Out())) {
                context.ThrowOutOfMemory();
                return;
            }
            BlockOutcome outcome = EvaluateBlock(context, inner, script, value.Out());
            if (outcome == BlockOutcome::NotText) {
                // A value without a text form fails the whole merge.
                context.SetStatus(kQVExecStatusError);
                return;
            }
            if (outcome == BlockOutcome::Failed) {
                value.Reset();
                // Going on behind the whole block also means that nothing inside a failed block is
                // tried as a block of its own.
                position = end;
                continue;
            }
        }
        if (!QVStringReplace(result, block, value)) {
            context.ThrowOutOfMemory();
            return;
        }
        // Position moves past the inserted value, so block marks inside a value stay text and are
        // not evaluated in turn.
        position += QVStringGetLength(value);
    }
    // The caller's result is set only here, after the last block; the earlier returns leave it
    // null.
    if (!QVStringCopy(result, &r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}
