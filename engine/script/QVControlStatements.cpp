// The control structures: if, repeat, switch and try, the transfers exit,
// next, pass, break and throw, and the runner of statement lists.

#include "QVAbortKey.h"
#include "QVCommandCall.h"
#include "QVCommandParsing.h"
#include "QVEngineGlobals.h"
#include "QVExpression.h"
#include "QVNativeStack.h"
#include "QVNodeFactories.h"
#include "QVOperator.h"
#include "QVReturnQuickly.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVValue.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

// Parses and runs the script's control structures. A Parse method builds chains of statements
// through QVStatementParseBlock, which hands back the block word that ended the chain so that the
// structure can decide what follows. At run time a statement leaves a status in the context;
// ExecStatementList takes it out, resets the context to normal and returns it, and the enclosing
// structure consumes it or sets it again for its own caller. Exit to top travels apart from this,
// as QVExitToTopFlag beside a normal status. The depth below counts the try statements now
// running.
int32_t QVEngineTryDepth = 0;

namespace {

// Units of "repeat for each".
enum : uint32_t {
    kUnitByte = 1,
    kUnitChar = 2,
    kUnitCodepoint = 3,
    kUnitCodeunit = 4,
    kUnitItem = 9,
    kUnitLine = 10,
    kUnitParagraph = 11,
    kUnitToken = 14,
    kUnitSentence = 15,
    kUnitWord = 16,
    kUnitTrueword = 17,
    kUnitElement = 22,
    kUnitKey = 23,
};

// Links a statement, or the head of a chain, after the last one. A null x_last means that the list
// is empty, so the caller must start both pointers at null. After a chain is added x_last points
// at the chain's head, and the caller has to move it on to the tail before it appends again, as
// the switch parser does.
void Append(QVStatement*& x_first, QVStatement*& x_last, QVStatement* statement)
{
    if (x_last == nullptr)
        x_first = statement;
    else
        x_last->SetNext(statement);
    x_last = statement;
}

uint32_t CountStatements(QVStatement* first)
{
    uint32_t count = 0;
    for (; first != nullptr; first = first->GetNext())
        count++;
    return count;
}

// The node for the current token: a statement keyword's, server text's, or a
// command call. A block word is answered through r_word without a node.
QVParseResult CreateStatement(QVScriptPoint& point, QVTokenType type, uint32_t token_error,
    QVStatement*& r_statement, uint32_t& r_word)
{
    r_statement = nullptr;
    r_word = 0;
    if (type == kQVTokenTypeServerText) {
        r_statement = QVStatementCreate(kQVStatementServerText);
    } else if (type == kQVTokenTypeWord) {
        const QVKeywordEntry* entry = nullptr;
        // A word that is no statement keyword is taken as the name of a command, so a misspelt
        // keyword is parsed as a command call and not refused here.
        if (point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal) {
            if (entry->type != kQVStatementTypeStatement) {
                // Words such as "end", "else" or "case" belong to the structure around the block.
                // They go back as a non-zero r_word with a normal result, and callers test r_word
                // before they look at the statement.
                r_word = entry->type;
                return kQVParseNormal;
            }
            r_statement = QVStatementCreate(entry->id);
        } else {
            // A failed allocation leaves r_statement null with a normal result; ParseOne turns
            // that into statement_error.
            r_statement = new (std::nothrow) QVCommandCall(point.GetTokenName());
        }
    } else {
        return QVCommandParseFail(point, token_error);
    }
    return kQVParseNormal;
}

// Parses the statement the current token starts; null with a block word.
QVParseResult ParseOne(QVScriptPoint& point, QVTokenType type, uint32_t statement_error,
    uint32_t token_error, QVStatement*& r_statement, uint32_t& r_word)
{
    // Nested structures recurse through here: a block parses a statement, whose Parse parses a
    // block again. The check turns nesting that is too deep into a parse error before the native
    // stack runs out.
    if (QVScriptNativeStackExhausted()) return QVCommandParseFail(point, kQVParseErrorTooDeep);
    if (CreateStatement(point, type, token_error, r_statement, r_word) != kQVParseNormal)
        return kQVParseError;
    if (r_word != 0) return kQVParseNormal;
    if (r_statement == nullptr) return QVCommandParseFail(point, statement_error);
    if (r_statement->Parse(point) != kQVParseNormal) {
        // A statement that failed to parse is not linked into a list yet, so it is deleted here.
        // The second failure call adds the enclosing structure's error to the one from the
        // statement's own Parse.
        delete r_statement;
        r_statement = nullptr;
        return QVCommandParseFail(point, statement_error);
    }
    return kQVParseNormal;
}

// The variable a plain reference names, for loops that read and write it
// directly; null for any other target.
QVVariable* DirectVariable(QVExecContext& context, QVExpression* expression)
{
    QVVarRef* reference = expression->GetVariableRef();
    return reference != nullptr ? reference->ResolvePlainVariable(context) : nullptr;
}

// Stores a value into a loop variable, consuming it.
bool StoreInto(QVExecContext& context, QVExpression* variable, QVExecValue& x_value)
{
    // The expression must be a variable reference, since the result is used without a null check.
    // ParseVariable and the catch clause store nothing else in the variables that are passed here.
    QVVarRef* reference = variable->GetVariableRef();
    bool stored = reference->SetExecValue(context, x_value, kQVVariableModeInto);
    // Released whether the store worked or not, so a caller gives up its reference on both results
    // and must retain a value first if it wants to keep it.
    QVExecValueRelease(x_value);
    return stored;
}

bool StoreValue(QVExecContext& context, QVExpression* variable, QVValueRef x_value)
{
    QVExecValue value = QVExecValueFromValue(x_value);
    return StoreInto(context, variable, value);
}

bool StoreReal(QVExecContext& context, QVExpression* variable, double real)
{
    QVExecValue value;
    value.doubleValue = real;
    value.type = kQVExecValueTypeDouble;
    return StoreInto(context, variable, value);
}

// QVEngineExecStatements, which a loop's every pass runs in place.
__attribute__((always_inline)) inline QVExecStatus ExecStatementList(
    QVExecContext& context, QVStatement* first, uint32_t error)
{
    // Running a block recurses as parsing does, so the stack is checked once for each non-empty
    // list. An empty list needs no further frames and ends normally.
    if (first != nullptr && QVScriptNativeStackExhausted()) {
        context.Throw(kQVExecErrorTooDeep);
        context.SetStatus(kQVExecStatusNormal);
        return kQVExecStatusError;
    }
    for (QVStatement* statement = first; statement != nullptr; statement = statement->GetNext()) {
        // The position is set before the statement runs, so that an error thrown by it is recorded
        // at that statement. It stays on the last statement run, which is why the structures set
        // their own position again afterwards.
        context.SetPosition(statement->GetLine(), statement->GetColumn());
        statement->Exec(context);
        QVExecStatus status = context.GetStatus();
        // The status is taken out and the context put back to normal at once, so the next
        // statement starts clean. From here on the status lives in the return value, and a caller
        // that wants it in the context must set it there.
        context.SetStatus(kQVExecStatusNormal);
        if (status == kQVExecStatusNormal) {
            // Exit to top comes as a normal status with the flag raised. The list stops, but its
            // normal result looks like that of a finished list, so a caller that would go on
            // running statements has to test the flag itself.
            if (QVExitToTopFlag) return kQVExecStatusNormal;
            continue;
        }
        if (status == kQVExecStatusError) {
            if (QVExitToTopFlag) return kQVExecStatusNormal;
            // Adds the enclosing structure's error to those the statement has already recorded, so
            // the list of errors grows outwards, one entry for each level.
            context.Throw(error);
            context.SetStatus(kQVExecStatusNormal);
            return kQVExecStatusError;
        }
        // The other statuses, such as exit repeat or next repeat, skip the rest of the list and go
        // unchanged to the structure that understands them.
        return status;
    }
    return kQVExecStatusNormal;
}

// One pass of a loop's body: true while the loop goes on. The context's
// status is what the loop leaves when it ends.
__attribute__((always_inline)) inline bool RunLoopPass(QVExecContext& context, QVStatement* body)
{
    QVExecStatus status = ExecStatementList(context, body, kQVExecErrorLoopBody);
    bool go_on = false;
    // "next repeat" counts as a finished pass. A normal status with the exit flag raised does not:
    // it falls to the last branch, which ends the loop and leaves a normal status while the flag
    // carries the exit further out.
    if ((status == kQVExecStatusNormal && !QVExitToTopFlag) || status == kQVExecStatusNextRepeat) {
        context.SetStatus(kQVExecStatusNormal);
        go_on = true;
    } else if (status == kQVExecStatusExitRepeat) {
        // "exit repeat" has done its work once this loop ends, so it becomes normal here;
        // otherwise it would end an outer loop as well.
        context.SetStatus(kQVExecStatusNormal);
    } else {
        // An error, an exit from the handler or from a switch, or a pass ends the loop and stays
        // in the context for the structure outside. A "break" in a loop that stands inside a
        // switch therefore leaves both.
        context.SetStatus(status);
    }
    // Tested once per pass, after the body, and only if the loop would go on. This is what lets
    // the user stop a "repeat forever" whose body has no exit.
    if (go_on && QVExecCheckAbortKey()) {
        context.Throw(kQVExecErrorShowCardsAborted);
        return false;
    }
    return go_on;
}

// How the passes of a counted loop over a variable holding a double ended.
enum class CountedPasses : uint8_t {
    kEnded, // the variable went past the end
    kStopped, // a pass ended the loop, its status set
    kNotDouble, // the variable no longer holds a double
};

// The passes of a counted loop whose plain variable holds a double: each
// step replaces the double in place, as a store of it into the variable
// would, change hook included. A pass runs only when the stepped value is
// still within the end, so a step that does not divide the range never
// takes the variable past it.
template<bool ascending>
CountedPasses RunDoublePasses(
    QVExecContext& context, QVVariable& variable, double step, double end, QVStatement* body)
{
    for (;;) {
        const QVExecValue& held = variable.GetExecValue();
        // The variable is looked at afresh for each pass because the body may have stored
        // something else in it. Text such as "7" ends this quick path, and ExecWith goes on with
        // its general loop, which converts the value.
        if (held.type != kQVExecValueTypeDouble) return CountedPasses::kNotDouble;
        const double next = held.doubleValue + step;
        // Written as a negated comparison so that a NaN ends the loop: a comparison with NaN is
        // false, while "next > end" would also be false and the loop would run on. With step 2 and
        // end 4, a variable at 1 goes to 3 and runs; from 3 the next value is 5, so the loop ends
        // and the variable keeps 3.
        if (ascending ? !(next <= end) : !(next >= end)) return CountedPasses::kEnded;
        variable.ReplaceDouble(next);
        // ReplaceDouble changes the value in place, so the variable's change hook has to be called
        // separately, and before the body runs.
        variable.Synchronize(context, true);
        if (!RunLoopPass(context, body)) return CountedPasses::kStopped;
    }
}

// RunLoopPass as a call, for the loops that are not counted.
bool RunLoopBody(QVExecContext& context, QVStatement* body)
{
    return RunLoopPass(context, body);
}

bool IsSpace(QVChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Walks a text chunk by chunk.
class TextWalk {
public:
    // The text and the delimiter are borrowed, so the caller must keep the text alive for as long
    // as the walk. The length, the comparison options and the delimiter are read once, here;
    // changes the loop's body makes to those settings do not reach a walk that has begun.
    TextWalk(QVExecContext& context, QVStringRef text, uint32_t unit)
        : m_text(text)
        , m_unit(unit)
        , m_length(QVStringGetLength(text))
        , m_options(context.GetStringOptions())
    {
        if (unit == kUnitLine || unit == kUnitParagraph)
            m_delimiter = context.GetLineDelimiter();
        else if (unit == kUnitItem)
            m_delimiter = context.GetItemDelimiter();
        if (m_delimiter != nullptr) {
            m_delimiterLength = QVStringGetLength(m_delimiter);
            // m_single stays 0 when the delimiter is longer than one unit, and NextDelimited takes
            // 0 to mean that it must use the general search. A delimiter that is itself the
            // character 0 goes the same way.
            if (m_delimiterLength == 1) m_single = QVStringGetCharAtIndex(m_delimiter, 0);
        }
        // This has to come before m_graphemes is worked out, as that reads m_native.
        FetchStorage();
        // Characters are grapheme clusters; in native text, and in text
        // where every code unit is a character, each unit is one.
        m_graphemes = unit == kUnitChar && m_native == nullptr && !QVStringIsTrivial(text);
    }

    // The next chunk's range; false when none is left.
    bool Next(QVRange& r_range)
    {
        // The loop's body may have changed how the text is stored (reading
        // a native text as UTF-16 converts it in place, and back), which
        // frees the buffer the walk had: it is fetched again each time. The
        // characters and their count stay the same.
        FetchStorage();
        // A delimiter is set for lines, paragraphs and items; the other units leave it null and
        // are cut by spaces or by characters below.
        if (m_delimiter != nullptr) return NextDelimited(r_range);
        if (m_unit == kUnitWord || m_unit == kUnitTrueword || m_unit == kUnitToken
            || m_unit == kUnitSentence) {
            if (m_native != nullptr) return NextNativeWord(r_range);
            // Leading spaces are skipped first, so a run of spaces yields no empty chunks. In "
            // ab c" the first call gives offset 2, length 2, and leaves the position at 4; the
            // second skips the space and gives offset 5, length 1.
            while (m_position < m_length && IsSpace(CharAt(m_position)))
                m_position++;
            if (m_position >= m_length) return false;
            uint32_t start = m_position;
            while (m_position < m_length && !IsSpace(CharAt(m_position)))
                m_position++;
            r_range = QVRange { start, m_position - start };
            return true;
        }
        if (m_position >= m_length) return false;
        uint32_t size = 1;
        if (m_graphemes) {
            int32_t boundary = QVStringNextGraphemeBoundary(m_text, m_position);
            // A negative boundary means that none was found, and the rest of the text is then one
            // character. The size must not be 0, or the walk would stay where it is.
            size = (boundary < 0 ? m_length : static_cast<uint32_t>(boundary)) - m_position;
        } else if (m_unit != kUnitCodeunit && m_position + 1 < m_length) {
            // Code points keep surrogate pairs together.
            QVChar c = CharAt(m_position);
            QVChar d = CharAt(m_position + 1);
            // A high surrogate followed by a low one makes a chunk of two units, so 0xD83D 0xDE00
            // comes out whole. A surrogate without its partner is a chunk of one unit, and the
            // walk still moves on.
            if (c >= 0xD800 && c < 0xDC00 && d >= 0xDC00 && d < 0xE000) size = 2;
        }
        r_range = QVRange { m_position, size };
        m_position += size;
        return true;
    }

    // The chunk is a new string that the caller owns; the loop passes it straight to StoreValue,
    // which consumes it.
    bool Copy(const QVRange& range, QVStringRef& r_chunk)
    {
        return QVStringCopySubstring(m_text, range, &r_chunk);
    }

private:
    // A native text is walked in its own bytes: asking for its UTF-16
    // characters would convert the whole text, and every chunk copied from
    // it would then be converted back.
    void FetchStorage()
    {
        // Exactly one of the two pointers is asked for, and a non-null m_native is what marks the
        // text as native in the rest of the class.
        m_native = QVStringIsNative(m_text) ? QVStringGetNativeCharPtr(m_text) : nullptr;
        m_chars = m_native == nullptr ? QVStringGetCharPtr(m_text) : nullptr;
    }

    QVChar CharAt(uint32_t index) const
    {
        // The cast to unsigned keeps a byte of 0x80 or more from being sign-extended into a wrong
        // character.
        if (m_native != nullptr) return static_cast<unsigned char>(m_native[index]);
        // The lookup by index serves text for which no pointer to UTF-16 characters could be had.
        return m_chars != nullptr ? m_chars[index] : QVStringGetCharAtIndex(m_text, index);
    }

    // The next run of non-space bytes of a native text: the spaces are
    // below 0x80, so each is its own byte.
    bool NextNativeWord(QVRange& r_range)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_native);
        uint32_t position = m_position;
        const uint32_t length = m_length;
        while (position < length && IsSpace(bytes[position]))
            position++;
        if (position >= length) {
            // The position is written back at the end of the text too, so a further call finds
            // nothing without scanning the trailing spaces again.
            m_position = position;
            return false;
        }
        uint32_t start = position;
        while (position < length && !IsSpace(bytes[position]))
            position++;
        m_position = position;
        r_range = QVRange { start, position - start };
        return true;
    }

    // The next delimiter in the native bytes from the start: a delimiter
    // below 0x80 is the same byte in the native character set.
    uint32_t FindNative(uint32_t start) const
    {
        // NextDelimited calls this with start below m_length, so the count is at least 1. When
        // nothing is found the result is m_length, which the caller reads as "the chunk runs to
        // the end".
        const void* hit = memchr(m_native + start, static_cast<int>(m_single), m_length - start);
        return hit != nullptr ? static_cast<uint32_t>(static_cast<const QVNativeChar*>(hit) - m_native)
                              : m_length;
    }

    bool NextDelimited(QVRange& r_range)
    {
        // An empty delimiter would match everywhere without moving the position, so the whole
        // remaining text is given as one chunk. Reaching the end yields nothing, which is why a
        // closing delimiter makes no extra chunk: "a,b," gives "a" and "b", and the position is
        // then 4, the length.
        if (m_position >= m_length || m_delimiterLength == 0) {
            if (m_position >= m_length) return false;
            r_range = QVRange { m_position, m_length - m_position };
            m_position = m_length;
            return true;
        }
        uint32_t start = m_position;
        uint32_t found = m_length;
        uint32_t skip = 0;
        // A plain search for one character may stand in for the string comparison only if case
        // cannot matter. With caseless comparison the delimiter "x" must also match "X", so it
        // goes to QVStringFind, while a comma can use the quick search under either setting.
        bool uncased = (m_options & kQVStringCompareCaseless) == 0 || !IsCased(m_single);
        if (m_native != nullptr && m_single != 0 && m_single < 0x80 && uncased) {
            found = FindNative(start);
            skip = found < m_length ? 1 : 0;
        } else if (m_chars != nullptr && m_single != 0
            && (m_options & kQVStringCompareCaseless) == 0) {
            const QVChar* hit = std::find(m_chars + start, m_chars + m_length, m_single);
            found = static_cast<uint32_t>(hit - m_chars);
            skip = found < m_length ? 1 : 0;
        } else if (m_chars != nullptr && m_single != 0 && !IsCased(m_single)) {
            const QVChar* hit = std::find(m_chars + start, m_chars + m_length, m_single);
            found = static_cast<uint32_t>(hit - m_chars);
            skip = found < m_length ? 1 : 0;
        } else {
            // The general search covers delimiters of several units, those with case under
            // caseless comparison, and native text whose delimiter is not a byte below 0x80.
            QVRange hit { 0, 0 };
            if (QVStringFind(
                    m_text, QVRange { start, m_length - start }, m_delimiter, m_options, &hit)) {
                found = hit.offset;
                // The length of the match is used and not that of the delimiter, because the two
                // need not agree when the comparison is looser than unit by unit.
                skip = hit.length;
            }
        }
        // Two delimiters in a row give an empty chunk, unlike spaces between words. "a,,b" gives
        // offset 0 length 1, offset 2 length 0, and offset 3 length 1.
        r_range = QVRange { start, found - start };
        m_position = found + skip;
        return true;
    }

    static bool IsCased(QVChar c)
    {
        // Units from 0x80 upwards are all treated as if they had case. For those that have none
        // this costs a slower search but does not change what is found.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
    }

    QVStringRef m_text;
    uint32_t m_unit;
    uint32_t m_length;
    QVStringCompareOption m_options;
    QVStringRef m_delimiter { nullptr };
    uint32_t m_delimiterLength { 0 };
    QVChar m_single { 0 };
    const QVChar* m_chars { nullptr };
    const QVNativeChar* m_native { nullptr };
    bool m_graphemes { false };
    uint32_t m_position { 0 };
};

// An element as the walk met it: a number the array held in its entry is
// kept as the number, with no value made for it (value null).
struct Entry {
    QVArrayKey key;
    QVValueRef value;
    double real;
};

// The number of a key of at most nine digits (no sign), as the elements'
// order reads it; false for any other key.
bool DigitKeyNumber(QVArrayKey key, int64_t& r_number)
{
    constexpr int64_t kLargestNineDigits = 999999999;
    if (QVArrayKeyIsInteger(key)) {
        r_number = QVArrayKeyGetInteger(key);
        return r_number >= 0 && r_number <= kLargestNineDigits;
    }
    QVStringRef text = QVNameGetString(QVArrayKeyGetName(key));
    int32_t number = 0;
    uint32_t length = QVStringGetLength(text);
    // Nine digits keep the sum within 32 bits, as 999999999 is below 2147483647. Leading zeros are
    // accepted, so the name "007" and the integer 7 give the same number, and CollectEntries has
    // to look for duplicates.
    if (length == 0 || length > 9) return false;
    for (uint32_t at = 0; at < length; at++) {
        QVChar c = QVStringGetCharAtIndex(text, at);
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + (c - u'0');
    }
    r_number = number;
    return true;
}

// The entries of an array, retained, in iteration order or (for elements
// whose keys are the integers of one range, each once) in key order. The
// key order is found by placing each entry at its number's offset from the
// least: a range with a gap, or a number met twice, keeps the iteration
// order.
bool CollectEntries(QVArrayRef array, bool by_index, std::vector<Entry>& r_entries)
{
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef value = nullptr;
    double real = 0;
    r_entries.reserve(QVArrayGetCount(array));
    // A null value means that the array held a plain number, which is then in real. The test
    // avoids retaining a null and keeps the null as the mark that ExecForEach later reads.
    while (QVArrayIterateElements(array, &iterator, &key, &value, &real))
        r_entries.push_back(
            { QVArrayKeyRetain(key), value != nullptr ? QVValueRetain(value) : nullptr, real });
    if (!by_index || r_entries.empty()) return true;
    // Entries stored in key order, the commonest, are found in one pass
    // that keeps nothing.
    int64_t least = INT64_MAX;
    int64_t greatest = INT64_MIN;
    int64_t previous = 0;
    bool in_order = true;
    for (size_t index = 0; index < r_entries.size(); index++) {
        int64_t number = 0;
        // One key that is not a short number settles the matter: the entries stay in iteration
        // order. The function returns true on every path, and the order is the only thing that
        // differs.
        if (!DigitKeyNumber(r_entries[index].key, number)) return true;
        // In order means rising by exactly 1 from entry to entry, so 4, 5, 6 passes and 4, 6, 7
        // does not.
        if (index > 0 && number != previous + 1) in_order = false;
        previous = number;
        least = std::min(least, number);
        greatest = std::max(greatest, number);
    }
    if (in_order) return true;
    // With n different keys and no gap, greatest less least is n - 1. Keys 3, 1, 2 give 3 - 1 = 2,
    // which fits three entries; keys 1, 2, 4 give 3 and keep the iteration order. This also bounds
    // the offsets used to index the table below.
    if (uint64_t(greatest - least) != r_entries.size() - 1) return true;
    constexpr size_t kUnplaced = SIZE_MAX;
    std::vector<size_t> placed(r_entries.size(), kUnplaced);
    for (size_t index = 0; index < r_entries.size(); index++) {
        int64_t number = 0;
        DigitKeyNumber(r_entries[index].key, number);
        size_t& slot = placed[size_t(number - least)];
        // The range test alone lets some duplicates by: the integer 1, the name "01" and the
        // integer 3 also have 3 - 1 = 2. Here the second 1 finds slot 0 taken. When the loop
        // completes, n entries have filled n different slots, so none is left unplaced.
        if (slot != kUnplaced) return true;
        slot = index;
    }
    std::vector<Entry> sorted;
    sorted.reserve(r_entries.size());
    for (size_t index : placed)
        sorted.push_back(r_entries[index]);
    // For the keys 3, 1, 2 the table holds the indexes 1, 2, 0, and the entries come out as 1, 2,
    // 3.
    r_entries.swap(sorted);
    return true;
}

} // namespace

QVExecStatus QVEngineExecStatements(QVExecContext& context, QVStatement* first, uint32_t error)
{
    return ExecStatementList(context, first, error);
}

// Collects statements until a block word, the end of the script or an error. A normal result with
// r_word 0 means that the script ran out, and the caller decides whether that is allowed: repeat
// refuses it, while if, switch and try accept it. On an error r_first may already hold statements,
// and the caller owns them.
QVParseResult QVStatementParseBlock(QVScriptPoint& point, QVStatement*& r_first, uint32_t& r_word,
    uint32_t statement_error, uint32_t token_error, uint32_t tokenizer_error)
{
    QVStatement* last = nullptr;
    r_first = nullptr;
    r_word = 0;
    for (;;) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return QVCommandParseFail(point, tokenizer_error);
        if (result == kQVParseEndOfScript) return kQVParseNormal;
        if (result == kQVParseEndOfLine) {
            if (point.NextLine() != kQVParseNormal) return kQVParseNormal;
            // NextLine has moved on, so blank lines add nothing and the next token starts a new
            // statement.
            continue;
        }
        QVStatement* statement = nullptr;
        if (ParseOne(point, type, statement_error, token_error, statement, r_word)
            != kQVParseNormal)
            return kQVParseError;
        if (r_word != 0) return kQVParseNormal;
        Append(r_first, last, statement);
    }
}

// if

QVIfStatement::~QVIfStatement()
{
    QVStatementChainDelete(m_then);
    QVStatementChainDelete(m_else);
}

QVParseResult QVIfStatement::Parse(QVScriptPoint& point)
{
    // The lone returns are worked out once both branches are complete, so that Exec can use them
    // without looking at the branches again. They point into the two lists and own nothing.
    QVParseResult result = ParseClauses(point);
    m_thenReturn = LoneReturn(m_then);
    m_elseReturn = LoneReturn(m_else);
    return result;
}

QVParseResult QVIfStatement::ParseClauses(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.ParseExpression(kQVExpressionWhole, m_condition.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorIfCondition);
    // A borrowed second pointer to the condition, null when the condition is no operator. Exec
    // uses it to try the compiled test without a cast at each run.
    m_operatorCondition = dynamic_cast<QVOperator*>(m_condition.Get());
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    // "then" may stand on the line after the condition, with blank lines between.
    if (result == kQVParseEndOfLine) {
        if (point.NextLine() != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorIfLine);
        result = point.NextTokenSkippingLines(type);
    }
    if (result == kQVParseError) return QVCommandParseFail(point, kQVParseErrorIfTokenizer);
    if (result != kQVParseNormal || !point.TokenIs("then"))
        return QVCommandParseFail(point, kQVParseErrorIfNoThen);

    bool in_else = false;
    for (;;) {
        // Chosen anew in each round, since in_else changes between rounds. The first round fills
        // the "then" list; a second one, if "else" is met, fills the other.
        QVStatement*& list = in_else ? m_else : m_then;
        result = point.NextToken(type);
        if (result == kQVParseError) return QVCommandParseFail(point, kQVParseErrorIfTokenizer);
        if (result == kQVParseEndOfScript) return kQVParseNormal;
        if (result == kQVParseEndOfLine) {
            // A block of lines up to "end if", or (after "then") to "else".
            if (point.NextLine() != kQVParseNormal) return kQVParseNormal;
            uint32_t word = 0;
            if (QVStatementParseBlock(point, list, word, kQVParseErrorIfStatement,
                    kQVParseErrorIfToken, kQVParseErrorIfTokenizer)
                != kQVParseNormal)
                return kQVParseError;
            if (word == 0) return kQVParseNormal;
            if (word == kQVStatementTypeEnd) {
                // The "end" was consumed by the block parser, so only "if" is left to read.
                if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("if"))
                    return QVCommandParseFail(point, kQVParseErrorIfEnd);
                return kQVParseNormal;
            }
            if (word == kQVStatementTypeElse && !in_else) {
                // What follows "else" is decided by the next round: an end of line starts a block
                // that runs to "end if", while a statement on the same line is the whole branch
                // and takes no "end if".
                in_else = true;
                continue;
            }
            return QVCommandParseFail(point, kQVParseErrorIfEnd);
        }
        // One statement on the line.
        QVStatement* statement = nullptr;
        uint32_t word = 0;
        if (ParseOne(point, type, kQVParseErrorIfStatement, kQVParseErrorIfToken, statement, word)
            != kQVParseNormal)
            return kQVParseError;
        if (word != 0) return QVCommandParseFail(point, kQVParseErrorIfEnd);
        list = statement;
        // A one-line "else" closes the statement, so there is nothing more to look for.
        if (in_else) return kQVParseNormal;
        // "else" may follow on the same line or begin the next one.
        QVScriptPoint::Mark mark = point.SaveMark();
        result = point.NextToken(type);
        if (result == kQVParseEndOfLine && point.NextLine() == kQVParseNormal)
            result = point.NextTokenSkippingLines(type);
        if (result == kQVParseNormal && point.TokenIs("else")) {
            in_else = true;
            continue;
        }
        point.RestoreMark(mark);
        return kQVParseNormal;
    }
}

const QVReturnStatement* QVIfStatement::LoneReturn(const QVStatement* branch)
{
    // The exact type is compared, so a class derived from QVReturnStatement with its own way of
    // running does not qualify. A branch with a second statement does not qualify either.
    if (branch == nullptr || branch->GetNext() != nullptr
        || typeid(*branch) != typeid(QVReturnStatement))
        return nullptr;
    return static_cast<const QVReturnStatement*>(branch);
}

void QVIfStatement::Exec(QVExecContext& context)
{
    // A compiled test followed by no branch, or by a return made in place,
    // is the whole statement; it needs no frame of the block's.
    using Condition = QVCompiledExpression::Condition;
    Condition test = Condition::Undecided;
    // TestCompiledCondition gives Undecided when it cannot answer, and the test then stays open
    // for ExecBlock to evaluate in the ordinary way.
    if (m_operatorCondition != nullptr && !QVScriptNativeStackExhausted())
        test = m_operatorCondition->TestCompiledCondition(context);
    if (test != Condition::Undecided) {
        QVStatement* branch = test == Condition::True ? m_then : m_else;
        if (branch == nullptr) {
            context.SetPosition(m_line, m_column);
            context.SetStatus(kQVExecStatusNormal);
            return;
        }
        // The stack was checked above, in this same frame, as the block
        // checks it.
        const QVReturnStatement* lone = test == Condition::True ? m_thenReturn : m_elseReturn;
        // A return that cannot be made quickly gives false and falls through to ExecBlock. The
        // status is not set here after a quick return, so what the return left stands.
        if (lone != nullptr && lone->ReturnQuickly(context)) {
            context.SetPosition(m_line, m_column);
            return;
        }
    }
    // The decided test is handed on so that the condition is not evaluated a second time, which
    // would repeat its side effects.
    ExecBlock(context, test);
}

__attribute__((noinline)) void QVIfStatement::ExecBlock(
    QVExecContext& context, QVCompiledExpression::Condition test)
{
    bool condition = test == QVCompiledExpression::Condition::True;
    // Evaluates the condition only if the compiled test gave no answer. On failure the error is
    // already in the context, so the method returns without touching position or status.
    if (test == QVCompiledExpression::Condition::Undecided
        && !context.EvalExprAsTrueString(m_condition, kQVExecErrorIfCondition, condition))
        return;
    uint16_t line = m_line;
    uint16_t column = m_column;
    QVExecStatus status
        = ExecStatementList(context, condition ? m_then : m_else, kQVExecErrorIfBlock);
    // The branch has moved the position to its own statements and ExecStatementList has cleared
    // the status. Both are set again, so that an exit or an error in the branch reaches the list
    // that runs this statement.
    context.SetPosition(line, column);
    context.SetStatus(status);
}

void QVIfStatement::Dump(std::string& r_out) const
{
    r_out += "(if ";
    QVExpressionDump(m_condition, r_out);
    r_out += " then " + std::to_string(CountStatements(m_then));
    r_out += " else " + std::to_string(CountStatements(m_else)) + ")";
}

// repeat

QVRepeatStatement::~QVRepeatStatement()
{
    QVStatementChainDelete(m_body);
}

QVParseResult QVRepeatStatement::ParseVariable(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
        return QVCommandParseFail(point, kQVParseErrorRepeatVariable);
    QVVarRef* reference = nullptr;
    if (point.FindOrCreateVariable(point.GetTokenName(), kQVEmptyString, reference)
            != kQVParseNormal
        || reference == nullptr)
        return QVCommandParseFail(point, kQVParseErrorRepeatVariable);
    // The loop variable takes over the reference, and a null one was refused above, which the
    // stores during the loop rely on.
    m_loopVariable.Reset(reference);
    return kQVParseNormal;
}

QVParseResult QVRepeatStatement::ParseWith(QVScriptPoint& point)
{
    m_form = kWith;
    QVTokenType type;
    if (point.PeekToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatWith);
    QV_TRY_PARSE(ParseVariable(point));
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatAfterVariable);
    if (!point.TokenIs("=")) return QVCommandParseFail(point, kQVParseErrorRepeatEquals);
    if (point.ParseExpression(kQVExpressionWhole, m_start.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatWithStart);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatDown);
    if (point.TokenIs("down")) {
        // "down" only changes the default step. A step expression replaces this value when the
        // loop runs, and the sign of the resulting step, not the word "down", then sets the
        // direction.
        m_step = -1.0;
        if (point.NextToken(type) != kQVParseNormal
            || !(point.TokenIs("to") || point.TokenIs("rel") || point.TokenIs("relative")))
            return QVCommandParseFail(point, kQVParseErrorRepeatEnd);
    } else if (!(point.TokenIs("to") || point.TokenIs("rel") || point.TokenIs("relative"))) {
        return QVCommandParseFail(point, kQVParseErrorRepeatTo);
    }
    if (point.ParseExpression(kQVExpressionWhole, m_main.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatWithEnd);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseNormal && point.TokenIs("step")) {
        if (point.ParseExpression(kQVExpressionWhole, m_stepExpression.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorRepeatWithStart);
    } else if (result == kQVParseNormal) {
        // The token was no "step", so it is given back; Parse then drops the rest of the header
        // line.
        point.Backup();
    }
    return kQVParseNormal;
}

QVParseResult QVRepeatStatement::ParseEach(QVScriptPoint& point)
{
    m_form = kEach;
    // Maps a unit's word to its number. The numbers must agree with the kUnit constants, which
    // ExecForEach and TextWalk compare with m_unit. "segment" and "word" share 16 and so walk
    // alike.
    static const struct {
        const char* word;
        uint32_t unit;
    } kUnits[] = { { "byte", 1 }, { "bytes", 1 }, { "char", 2 }, { "character", 2 },
        { "characters", 2 }, { "chars", 2 }, { "codepoint", 3 }, { "codepoints", 3 },
        { "codeunit", 4 }, { "codeunits", 4 }, { "int1", 5 }, { "int1s", 5 }, { "int2", 6 },
        { "int2s", 6 }, { "int4", 7 }, { "int4s", 7 }, { "int8", 8 }, { "int8s", 8 }, { "item", 9 },
        { "items", 9 }, { "line", 10 }, { "lines", 10 }, { "paragraph", 11 }, { "paragraphs", 11 },
        { "real4", 12 }, { "real4s", 12 }, { "real8", 13 }, { "real8s", 13 }, { "token", 14 },
        { "tokens", 14 }, { "sentence", 15 }, { "sentences", 15 }, { "segment", 16 },
        { "segments", 16 }, { "word", 16 }, { "words", 16 }, { "trueword", 17 },
        { "truewords", 17 }, { "uint1", 18 }, { "uint1s", 18 }, { "uint2", 19 }, { "uint2s", 19 },
        { "uint4", 20 }, { "uint4s", 20 }, { "uint8", 21 }, { "uint8s", 21 }, { "element", 22 },
        { "key", 23 } };
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
    for (const auto& entry : kUnits)
        if (point.TokenIs(entry.word)) m_unit = entry.unit;
    // A unit of 0 means that the word was not in the table, so 0 must not be given to a unit.
    if (m_unit == 0) return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
    if (point.PeekToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
    QV_TRY_PARSE(ParseVariable(point));
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("in"))
        return QVCommandParseFail(point, kQVParseErrorRepeatIn);
    if (point.ParseExpression(kQVExpressionWhole, m_main.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
    return kQVParseNormal;
}

QVParseResult QVRepeatStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return QVCommandParseFail(point, kQVParseErrorRepeatTokenizer);
    // The header is bare when "repeat" is followed by nothing on its line. No form is then chosen
    // here, and the flag picks the error if there is no next line.
    bool bare = result != kQVParseNormal;
    if (!bare) {
        bool counted = false;
        if (point.TokenIs("forever")) {
            m_form = kForever;
        } else if (point.TokenIs("until") || point.TokenIs("while")) {
            m_form = point.TokenIs("until") ? kUntil : kWhile;
            if (point.ParseExpression(kQVExpressionWhole, m_main.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
        } else if (point.TokenIs("for")) {
            if (point.NextToken(type) == kQVParseNormal && point.TokenIs("each")) {
                QV_TRY_PARSE(ParseEach(point));
            } else {
                // "for" without "each" is just an optional word: "repeat for 3 times" gives the
                // token back and is parsed as the count 3, like "repeat 3 times". The word "times"
                // falls to the ignored rest of the line.
                point.Backup();
                counted = true;
            }
        } else if (point.TokenIs("with")) {
            QV_TRY_PARSE(ParseWith(point));
        } else if (point.TokenIs("each") || point.TokenIs("step") || point.TokenIs("times")) {
            fputs("Repeat: ERROR bad control form\n", stderr);
            return kQVParseError;
        } else {
            point.Backup();
            counted = true;
        }
        if (counted) {
            m_form = kCount;
            if (point.ParseExpression(kQVExpressionWhole, m_main.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorRepeatHeader);
        }
    }
    // The rest of the header line is ignored.
    if (point.NextLine() != kQVParseNormal)
        return QVCommandParseFail(
            point, bare ? kQVParseErrorRepeatBareLine : kQVParseErrorRepeatLine);
    uint32_t word = 0;
    if (QVStatementParseBlock(point, m_body, word, kQVParseErrorRepeatStatement,
            kQVParseErrorRepeatToken, kQVParseErrorRepeatEndOfScript)
        != kQVParseNormal)
        return kQVParseError;
    // Unlike the other structures, a loop has to be closed: a script that ends inside the body is
    // an error.
    if (word == 0) return QVCommandParseFail(point, kQVParseErrorRepeatEndOfScript);
    if (word != kQVStatementTypeEnd) return QVCommandParseFail(point, kQVParseErrorRepeatBlockWord);
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("repeat"))
        return QVCommandParseFail(point, kQVParseErrorRepeatEndRepeat);
    return kQVParseNormal;
}

// The variable starts a step before the start; each pass adds the step
// and runs while the result is not past the end (1 to 4 step 2 runs 1 and
// 3, and leaves 3).
void QVRepeatStatement::ExecWith(QVExecContext& context)
{
    double step = m_step;
    if (m_stepExpression != nullptr) {
        QV_TRY_EXEC(context.EvalExprAsReal(m_stepExpression, kQVExecErrorRepeatStep, step));
        // A step of 0 would leave the variable where it is and the loop without an end, so it is
        // refused before the variable is touched.
        if (step == 0) {
            context.Throw(kQVExecErrorRepeatStep);
            return;
        }
    }
    double start = 0;
    double end = 0;
    QV_TRY_EXEC(context.EvalExprAsReal(m_start, kQVExecErrorRepeatStartEnd, start));
    // The first pass adds the step again, so the variable has to start one step early: 1 to 4 step
    // 2 stores -1 first. This happens before the end value is evaluated, so an end expression that
    // reads the variable sees the early value. If no pass runs, it remains: 5 to 1 with step 1
    // leaves 4.
    if (!StoreReal(context, m_loopVariable, start - step)) {
        context.Throw(kQVExecErrorRepeatVariable);
        return;
    }
    // Evaluated once, before the first pass; changes the body makes to what the expression reads
    // do not move the end.
    QV_TRY_EXEC(context.EvalExprAsReal(m_main, kQVExecErrorRepeatStartEnd, end));
    // A plain variable (no keys, no parameter slot, no pending initialiser)
    // is read and written directly: it stays the same variable for the
    // whole loop, and while it holds a double no conversion is needed.
    QVVariable* direct = DirectVariable(context, m_loopVariable);
    if (direct != nullptr) {
        CountedPasses passes = step >= 0
            ? RunDoublePasses<true>(context, *direct, step, end, m_body)
            : RunDoublePasses<false>(context, *direct, step, end, m_body);
        // The pass that stopped the loop has already set the status, which must not be overwritten
        // with normal here.
        if (passes == CountedPasses::kStopped) return;
        if (passes == CountedPasses::kEnded) {
            context.SetStatus(kQVExecStatusNormal);
            return;
        }
    }
    // Reached when the target is no plain variable, or when the body left something other than a
    // double in it. It takes up from the variable's present value and converts it if need be, so a
    // body that stores "7" in an ascending loop with step 1 goes on at 8.
    for (;;) {
        double value = 0;
        if (direct != nullptr && direct->GetExecValue().type == kQVExecValueTypeDouble) {
            value = direct->GetExecValue().doubleValue;
        } else if (!context.EvalExprAsReal(m_loopVariable, kQVExecErrorRepeatVariable, value)) {
            return;
        }
        // The same test as in RunDoublePasses, again negated so that a NaN stops the loop.
        if (step >= 0 ? !(value + step <= end) : !(value + step >= end)) break;
        if (direct != nullptr) {
            QVExecValue next;
            next.doubleValue = value + step;
            next.type = kQVExecValueTypeDouble;
            direct->SetExecValue(context, next, nullptr, 0, kQVVariableModeInto);
            // The counted loop over a plain variable, the commonest, runs
            // its pass in place.
            QV_TRY_EXEC(RunLoopPass(context, m_body));
            continue;
        }
        if (!StoreReal(context, m_loopVariable, value + step)) {
            context.Throw(kQVExecErrorRepeatVariable);
            return;
        }
        QV_TRY_EXEC(RunLoopBody(context, m_body));
    }
    context.SetStatus(kQVExecStatusNormal);
}

// The keys are walked in an immutable copy of the array: the body may change
// the array without disturbing the walk, and the copy holds every key, so no
// key needs a reference of its own until it is stored.
void QVRepeatStatement::ExecForEachKey(QVExecContext& context, QVArrayRef array)
{
    QVArrayRef keys = nullptr;
    // Takes over the caller's reference when it succeeds. On failure the array still belongs to
    // this method, hence the release below.
    bool copied = QVArrayCopyAndRelease(array, &keys);
    if (!copied) {
        QVValueRelease(array);
        context.Throw(kQVExecErrorRepeatCount);
        return;
    }
    uintptr_t iterator = 0;
    QVArrayKey key {};
    bool go_on = true;
    // A plain variable that still holds only the text of the last integer
    // key has it rewritten for the next key of the same length.
    QVVariable* direct = DirectVariable(context, m_loopVariable);
    QVValueRef last = nullptr;
    while (go_on && QVArrayNextKey(keys, &iterator, &key)) {
        // Rewriting in place is allowed only while the variable still holds the very string made
        // for the last integer key. Once the body has stored another value, the pointer or type
        // differs and a new string is made. Going from key 10 to 11 can reuse the string, while 9
        // to 10 changes the length and cannot.
        if (direct != nullptr && last != nullptr && direct->GetExecValue().type == kQVExecValueTypeString
            && direct->GetExecValue().valueRef == last && !direct->IsLiteral()
            && QVArrayKeyRewriteString(key, static_cast<QVStringRef>(last))) {
            // The string was changed without a store into the variable, so its change hook is
            // called here.
            if (!direct->Synchronize(context, true)) {
                context.Throw(kQVExecErrorRepeatVariable);
                go_on = false;
                break;
            }
            go_on = RunLoopBody(context, m_body);
            continue;
        }
        // Forgotten before a new text is made, so that a name key's own string is not taken for
        // one that may be rewritten.
        last = nullptr;
        // An integer key's text is made for the variable, knowing its number
        // already; a name key is the name.
        QVValueRef text = nullptr;
        if (QVArrayKeyIsInteger(key)) {
            QVStringRef string = nullptr;
            if (QVArrayKeyCopyString(key, &string)) {
                QVStringSetNumericValue(string, double(QVArrayKeyGetInteger(key)));
                text = string;
            } else {
                // Clears the library's error; the null text then makes the test below throw a
                // script error in its place.
                QVErrorReset();
            }
        } else {
            // StoreValue consumes a reference, so the borrowed name is retained first.
            text = QVValueRetain(QVArrayKeyGetName(key));
        }
        // A pointer for comparison only, holding no reference: the variable owns the string once
        // it is stored.
        if (QVArrayKeyIsInteger(key)) last = text;
        if (text == nullptr || !StoreValue(context, m_loopVariable, text)) {
            context.Throw(kQVExecErrorRepeatVariable);
            go_on = false;
            break;
        }
        go_on = RunLoopBody(context, m_body);
    }
    QVValueRelease(keys);
    // If the loop was stopped, the context already holds the status of the pass or of the error.
    // Only a walk that ran to its end, an empty array included, sets normal.
    if (go_on) context.SetStatus(kQVExecStatusNormal);
}

void QVRepeatStatement::ExecForEach(QVExecContext& context)
{
    if (m_unit == kUnitKey || m_unit == kUnitElement) {
        QVAutoArray array;
        if (!context.EvalExprAsArrayOrEmpty(m_main, array.Out())) {
            context.Throw(kQVExecErrorRepeatCount);
            return;
        }
        if (m_unit == kUnitKey) {
            // Take passes the reference on, and ExecForEachKey releases it on every path.
            ExecForEachKey(context, array.Take());
            return;
        }
        std::vector<Entry> entries;
        CollectEntries(array, m_unit == kUnitElement, entries);
        // The entries hold references of their own, so the array is let go before the body runs
        // and the body may change or replace it without disturbing the walk.
        array.Reset();
        bool go_on = true;
        for (size_t index = 0; index < entries.size() && go_on; index++) {
            const Entry& entry = entries[index];
            // A null value marks an element held as a plain number. For the others a reference is
            // added for StoreValue to consume, since the entry's own is released after the loop.
            bool stored = entry.value != nullptr
                ? StoreValue(context, m_loopVariable, QVValueRetain(entry.value))
                : StoreReal(context, m_loopVariable, entry.real);
            if (!stored) {
                context.Throw(kQVExecErrorRepeatVariable);
                go_on = false;
                break;
            }
            go_on = RunLoopBody(context, m_body);
        }
        // Reached however the loop ended, because failures leave it by break and not by return. An
        // early return in the loop would leak the references of all the entries.
        for (Entry& entry : entries) {
            QVArrayKeyRelease(entry.key);
            QVValueRelease(entry.value);
        }
        if (go_on) context.SetStatus(kQVExecStatusNormal);
        return;
    }
    if (m_unit == kUnitByte) {
        QVAutoData data;
        QV_TRY_EXEC(context.EvalExprAsData(m_main, kQVExecErrorRepeatCount, data.Out()));
        uint32_t length = QVDataGetLength(data);
        bool go_on = true;
        for (uint32_t index = 0; index < length && go_on; index++) {
            QVDataRef byte = nullptr;
            if (!QVDataCreateWithBytes(QVDataGetBytePtr(data) + index, 1, &byte)
                || !StoreValue(context, m_loopVariable, byte)) {
                context.Throw(kQVExecErrorRepeatVariable);
                go_on = false;
                break;
            }
            go_on = RunLoopBody(context, m_body);
            // After the last pass the byte is stored once more, so the variable ends on it even if
            // the body changed it. A loop that was stopped keeps what the body left.
            if (go_on && index + 1 == length) {
                QVDataCreateWithBytes(QVDataGetBytePtr(data) + index, 1, &byte);
                StoreValue(context, m_loopVariable, byte);
            }
        }
        data.Reset();
        if (go_on) context.SetStatus(kQVExecStatusNormal);
        return;
    }
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_main, kQVExecErrorRepeatCount, text.Out()));
    TextWalk walk(context, text, m_unit);
    QVRange range { 0, 0 };
    // An empty text yields no first chunk, so the body does not run and the status is set to
    // normal.
    bool have = walk.Next(range);
    bool go_on = true;
    while (have && go_on) {
        QVStringRef chunk = nullptr;
        if (!walk.Copy(range, chunk) || !StoreValue(context, m_loopVariable, chunk)) {
            context.Throw(kQVExecErrorRepeatVariable);
            go_on = false;
            break;
        }
        go_on = RunLoopBody(context, m_body);
        // Kept because the next call is given the same range to write to, while the last chunk may
        // still have to be copied again.
        QVRange used = range;
        have = walk.Next(range);
        // After the last chunk the variable holds it again, whatever the body did.
        if (go_on && !have && walk.Copy(used, chunk)) StoreValue(context, m_loopVariable, chunk);
    }
    text.Reset();
    if (go_on) context.SetStatus(kQVExecStatusNormal);
}

void QVRepeatStatement::Exec(QVExecContext& context)
{
    uint16_t line = m_line;
    uint16_t column = m_column;
    switch (m_form) {
    case kWith:
        ExecWith(context);
        break;
    case kEach:
        ExecForEach(context);
        break;
    case kCount: {
        int32_t count = 0;
        QV_TRY_EXEC(context.EvalExprAsInteger(m_main, kQVExecErrorRepeatCount, count));
        // The count is fixed before the first pass, and a count of 0 or less runs none.
        for (int32_t pass = 0; pass < count; pass++)
            if (!RunLoopBody(context, m_body)) break;
        break;
    }
    case kUntil:
    case kWhile:
        for (;;) {
            bool condition = false;
            QV_TRY_EXEC(
                context.EvalExprAsTrueString(m_main, kQVExecErrorRepeatCondition, condition));
            // One test for both forms: "until" stops when the condition is true, "while" when it
            // is false. It is evaluated before the pass, so the body may not run at all.
            if (condition == (m_form == kUntil)) {
                context.SetStatus(kQVExecStatusNormal);
                break;
            }
            if (!RunLoopBody(context, m_body)) break;
        }
        break;
    default:
        // With no condition to test, the loop ends only when a pass says so: by an exit, an error,
        // another transfer or the abort key.
        while (RunLoopBody(context, m_body)) { }
        break;
    }
    context.SetPosition(line, column);
}

void QVRepeatStatement::Dump(std::string& r_out) const
{
    r_out += "(repeat " + std::to_string(m_form) + " ";
    QVExpressionDump(m_main, r_out);
    r_out += " body " + std::to_string(CountStatements(m_body)) + ")";
}

// switch

QVSwitchStatement::~QVSwitchStatement()
{
    QVStatementChainDelete(m_body);
}

QVParseResult QVSwitchStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return QVCommandParseFail(point, kQVParseErrorSwitchTokenizer);
    if (result == kQVParseNormal) {
        // The token was read only to see whether a value follows, so it is given back for the
        // expression parser.
        point.Backup();
        if (point.ParseExpression(kQVExpressionWhole, m_value.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorSwitchValue);
    }
    if (point.NextLine() != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorSwitchEnd);
    QVStatement* last = nullptr;
    uint32_t count = 0;
    for (;;) {
        QVStatement* block = nullptr;
        uint32_t word = 0;
        if (QVStatementParseBlock(point, block, word, kQVParseErrorSwitchStatement,
                kQVParseErrorSwitchToken, kQVParseErrorSwitchTokenizer)
            != kQVParseNormal) {
            // The block is not yet part of m_body, so the destructor would not find it.
            QVStatementChainDelete(block);
            return kQVParseError;
        }
        if (block != nullptr) {
            Append(m_body, last, block);
            count += CountStatements(block);
            // The whole block was linked at once and Append left the pointer on its head. It is
            // moved to the tail, or the next block would cut off the rest of this one.
            while (last->GetNext() != nullptr)
                last = last->GetNext();
        }
        if (word == 0) return kQVParseNormal;
        if (word == kQVStatementTypeCase) {
            QVAutoExpression expression;
            if (point.ParseExpression(kQVExpressionWhole, expression.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorControlCase);
            m_cases.push_back(std::move(expression));
            // The statements of all cases form one list, and a case is the number of statements
            // before it. If the first case has two statements, the second one, and then "default"
            // follows, the starts are 0 and 2 and the default is 3. Running on from a start gives
            // the fall through into later cases.
            m_caseStarts.push_back(static_cast<uint16_t>(count));
            result = point.NextToken(type);
            // The case expression has to be the last thing on its line.
            if (result == kQVParseNormal || result == kQVParseError)
                return QVCommandParseFail(point, kQVParseErrorControlCase);
        } else if (word == kQVStatementTypeDefault) {
            m_defaultStart = static_cast<int16_t>(count);
        } else if (word == kQVStatementTypeEnd) {
            if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("switch"))
                return QVCommandParseFail(point, kQVParseErrorSwitchEnd);
            return kQVParseNormal;
        } else {
            return QVCommandParseFail(point, kQVParseErrorControlCase);
        }
    }
}

void QVSwitchStatement::Exec(QVExecContext& context)
{
    uint16_t line = m_line;
    uint16_t column = m_column;
    QVAutoString value;
    // A switch without a value compares its cases with "true", so each case acts as a condition
    // and the first that gives "true" is chosen.
    if (m_value == nullptr)
        value = QVAutoString::Retained(kQVTrueString);
    else if (!context.EvalExprAsString(m_value, kQVExecErrorSwitchValue, value.Out()))
        return;
    // The default holds unless a case matches, wherever it stands among the cases. A negative
    // value means that there is none, and then nothing is run.
    int32_t start = m_defaultStart;
    for (size_t index = 0; index < m_cases.size(); index++) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_cases[index], kQVExecErrorCaseValue, text.Out()));
        if (QVStringIsEqualTo(value, text, context.GetStringOptions())) {
            start = m_caseStarts[index];
            // Case expressions are evaluated in order and the search stops at the first match, so
            // later ones have no side effects.
            break;
        }
    }
    value.Reset();
    QVExecStatus status = kQVExecStatusNormal;
    if (start >= 0) {
        QVStatement* first = m_body;
        for (int32_t skip = 0; skip < start && first != nullptr; skip++)
            first = first->GetNext();
        status = QVEngineExecStatements(context, first, kQVExecErrorSwitchBlock);
        // "break" and "exit switch" end here and become normal. Other statuses, such as an exit
        // from a loop around the switch, are passed on.
        if (status == kQVExecStatusExitSwitch) status = kQVExecStatusNormal;
    }
    context.SetPosition(line, column);
    context.SetStatus(status);
}

void QVSwitchStatement::Dump(std::string& r_out) const
{
    r_out += "(switch ";
    QVExpressionDump(m_value, r_out);
    r_out += " cases " + std::to_string(m_cases.size()) + " default "
        + std::to_string(m_defaultStart) + " body " + std::to_string(CountStatements(m_body)) + ")";
}

// try

QVTryStatement::~QVTryStatement()
{
    QVStatementChainDelete(m_try);
    QVStatementChainDelete(m_catch);
    QVStatementChainDelete(m_finally);
}

QVParseResult QVTryStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.NextLine() != kQVParseNormal) return QVCommandParseFail(point, kQVParseErrorTryEnd);
    // Points at the list being filled, and moves on to the catch and finally lists as their words
    // are met.
    QVStatement** list = &m_try;
    bool seen_catch = false;
    bool seen_finally = false;
    for (;;) {
        uint32_t word = 0;
        if (QVStatementParseBlock(point, *list, word, kQVParseErrorTryStatement,
                kQVParseErrorTryToken, kQVParseErrorTryTokenizer)
            != kQVParseNormal)
            return kQVParseError;
        QVTokenType type;
        if (word == 0) return kQVParseNormal;
        // At most one catch is accepted, and only before "finally"; the next branch refuses the
        // others.
        if (word == kQVStatementTypeCatch && !seen_catch && !seen_finally) {
            seen_catch = true;
            const QVKeywordEntry* entry = nullptr;
            QVVarRef* reference = nullptr;
            if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord
                || point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
                || point.FindOrCreateVariable(point.GetTokenName(), kQVEmptyString, reference)
                    != kQVParseNormal
                || reference == nullptr)
                return QVCommandParseFail(point, kQVParseErrorVariableName);
            m_errorVariable.Reset(reference);
            if (point.NextLine() != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorTryEnd);
            list = &m_catch;
        } else if (word == kQVStatementTypeCatch) {
            return QVCommandParseFail(point, kQVParseErrorVariableName);
        } else if (word == kQVStatementTypeFinally && !seen_finally) {
            seen_finally = true;
            if (point.NextLine() != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorTryEnd);
            list = &m_finally;
        } else if (word == kQVStatementTypeEnd) {
            if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("try"))
                return QVCommandParseFail(point, kQVParseErrorTryEnd);
            return kQVParseNormal;
        } else {
            return QVCommandParseFail(point, kQVParseErrorTryStatement);
        }
    }
}

void QVTryStatement::Exec(QVExecContext& context)
{
    if (m_try == nullptr) {
        context.SetStatus(kQVExecStatusNormal);
        return;
    }
    enum Phase { kTryPhase, kCatchPhase, kFinallyPhase };
    uint16_t line = m_line;
    uint16_t column = m_column;
    // From here on each way out must go through finish, which takes the depth down again and sets
    // the position and status.
    QVEngineTryDepth++;
    QVExecStatus saved = kQVExecStatusNormal;
    Phase phase = kTryPhase;
    QVStatement* statement = m_try;
    // The error lines a "pass" re-raised, kept while the finally list runs:
    // a try of its own there clears the list when it ends.
    QVAutoString reraised;
    auto finish = [&](QVExecStatus status) {
        QVEngineTryDepth--;
        context.SetPosition(line, column);
        context.SetStatus(status);
    };
    // Also used when there is no finally list: the statement is then null, and the next round of
    // the loop finishes with the saved status.
    auto enter_finally = [&]() {
        phase = kFinallyPhase;
        statement = m_finally;
    };
    for (;;) {
        if (statement == nullptr) {
            if (phase == kFinallyPhase) {
                // Puts back the text kept from a "pass", as the finally list may have cleared the
                // errors while running.
                if (saved == kQVExecStatusError && reraised != nullptr)
                    QVExecutionErrors().SetText(reraised, false);
                return finish(saved);
            }
            // The try or catch list ran to its end, so no error is left to report, and the finally
            // list starts with an empty error list.
            QVExecutionErrors().Clear();
            enter_finally();
            continue;
        }
        context.SetPosition(statement->GetLine(), statement->GetColumn());
        statement->Exec(context);
        QVExecStatus status = context.GetStatus();
        context.SetStatus(kQVExecStatusNormal);
        // Moved on before the status is looked at, so that the branches below can replace it with
        // the head of another list.
        statement = statement->GetNext();
        if (status == kQVExecStatusNormal) {
            if (QVExitToTopFlag) {
                saved = kQVExecStatusNormal;
                if (phase == kFinallyPhase) return finish(saved);
                QVExecutionErrors().Clear();
                enter_finally();
            }
            continue;
        }
        if (status == kQVExecStatusError) {
            // A try statement catches errors from its try list. One raised in the catch or finally
            // list ends the statement and goes to whatever encloses it.
            if (phase != kTryPhase) return finish(kQVExecStatusError);
            if (QVExitToTopFlag) return finish(kQVExecStatusNormal);
            if (m_errorVariable != nullptr) {
                QVStringRef text = nullptr;
                // The text has to be copied before the error lists are cleared below.
                if (QVExecutionErrors().CopyText(&text)) {
                    StoreValue(context, m_errorVariable, text);
                    // A failed store into the error variable must not stop the catch list from
                    // running, so its status is dropped.
                    context.SetStatus(kQVExecStatusNormal);
                }
            }
            QVParseErrors().Clear();
            QVExecutionErrors().Clear();
            if (m_catch != nullptr) {
                phase = kCatchPhase;
                statement = m_catch;
            } else {
                // Without a catch list the error ends here: saved is still normal, so the script
                // goes on after the finally list.
                enter_finally();
            }
            continue;
        }
        // "pass" in a catch list raises the error again. Its text is read back from the error
        // variable, so a change the catch list made to the variable goes out with it.
        if (status == kQVExecStatusPass && phase == kCatchPhase) {
            QVStringRef text = nullptr;
            if (m_errorVariable != nullptr) {
                QVExecValue value = QVExecValueMakeNone();
                m_errorVariable->Eval(context, value);
                QVValueRef boxed = nullptr;
                if (context.ExecValueToValue(value, boxed) && context.ConvertToString(boxed, text))
                    QVExecutionErrors().SetText(text, false);
                QVValueRelease(boxed);
                QVValueRelease(text);
            }
            QVExecutionErrors().AddAt(kQVExecErrorControlReraised, line, column);
            saved = kQVExecStatusError;
            // A copy is needed only when a finally list will run; otherwise the error list stays
            // as it is until finish.
            if (m_finally != nullptr && !QVExecutionErrors().CopyText(reraised.Out()))
                reraised.Reset();
            enter_finally();
            continue;
        }
        if (phase != kFinallyPhase) {
            // A transfer such as "exit repeat" out of the try or catch list waits while the
            // finally list runs, and is then set by finish.
            saved = status;
            enter_finally();
            continue;
        }
        QVExecutionErrors().Clear();
        return finish(kQVExecStatusNormal);
    }
}

void QVTryStatement::Dump(std::string& r_out) const
{
    r_out += "(try " + std::to_string(CountStatements(m_try)) + " catch "
        + std::to_string(CountStatements(m_catch)) + " finally "
        + std::to_string(CountStatements(m_finally)) + ")";
}

// Transfers.

QVParseResult QVExitStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorExitWord);
    auto is_top = [&point]() {
        return point.TokenIs("top") || point.TokenIs("hypercard") || point.TokenIs("quorvane")
            || point.TokenIs("supercard");
    };
    if (point.TokenIs("repeat")) {
        // The mode is stored as the very status that Exec will set, so no mapping is needed at run
        // time.
        m_mode = kQVExecStatusExitRepeat;
    } else if (point.TokenIs("switch")) {
        m_mode = kQVExecStatusExitSwitch;
    } else if (point.TokenIs("to")) {
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorExitTo);
        if (!is_top()) return QVCommandParseFail(point, kQVParseErrorExitWord);
        m_mode = kQVExecStatusExitToTop;
    } else if (is_top()) {
        m_mode = kQVExecStatusExitToTop;
    } else if (point.GetHandler() != nullptr
        && QVNameIsEqualToCaseless(point.GetTokenName(), point.GetHandler()->GetName())) {
        m_mode = kQVExecStatusExitHandler;
    } else {
        return QVCommandParseFail(point, kQVParseErrorExitWord);
    }
    return kQVParseNormal;
}

void QVExitStatement::Exec(QVExecContext& context)
{
    if (m_mode == kQVExecStatusExitToTop) {
        // The flag and not the status carries this exit. The statement lists test it after a
        // statement and stop, one level after another.
        QVExitToTopFlag = 1;
        context.SetStatus(kQVExecStatusNormal);
        return;
    }
    context.SetStatus(static_cast<QVExecStatus>(m_mode));
}

void QVExitStatement::Dump(std::string& r_out) const
{
    r_out += "(exit " + std::to_string(m_mode) + ")";
}

QVParseResult QVNextStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorNextNothing);
    if (!point.TokenIs("repeat")) return QVCommandParseFail(point, kQVParseErrorNextWord);
    return kQVParseNormal;
}

void QVNextStatement::Exec(QVExecContext& context)
{
    // Skips the rest of the body; RunLoopPass turns it into the start of the next pass.
    context.SetStatus(kQVExecStatusNextRepeat);
}

void QVNextStatement::Dump(std::string& r_out) const
{
    r_out += "(next repeat)";
}

QVParseResult QVPassStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVScriptHandler* handler = point.GetHandler();
    if (point.NextToken(type) != kQVParseNormal || handler == nullptr
        || !QVNameIsEqualToCaseless(point.GetTokenName(), handler->GetName()))
        return QVCommandParseFail(point, kQVParseErrorControlPass);
    // A private handler may not pass its message on, and this is refused while parsing and not at
    // run time.
    if (handler->IsPrivate()) return QVCommandParseFail(point, kQVParseErrorPrivatePass);
    QVParseResult result = point.NextToken(type);
    // With nothing after the name it is a plain pass; only a tokenizer error makes the statement
    // fail.
    if (result != kQVParseNormal) return result == kQVParseError ? kQVParseError : kQVParseNormal;
    if (point.TokenIs("to") || point.TokenIs("rel") || point.TokenIs("relative")) {
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorControlPass);
        m_toTop = true;
        return kQVParseNormal;
    }
    point.Backup();
    return kQVParseNormal;
}

void QVPassStatement::Exec(QVExecContext& context)
{
    // In a catch list QVTryStatement takes a plain pass to mean that the error is raised again. A
    // pass to top is not treated so there and goes out like other transfers.
    context.SetStatus(m_toTop ? kQVExecStatusPassToTop : kQVExecStatusPass);
}

void QVPassStatement::Dump(std::string& r_out) const
{
    r_out += m_toTop ? "(pass to top)" : "(pass)";
}

QVParseResult QVThrowStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.ParseExpression(kQVExpressionWhole, m_error.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorThrow);
    return kQVParseNormal;
}

void QVThrowStatement::Exec(QVExecContext& context)
{
    QVStringRef text = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_error, kQVExecErrorThrow, text));
    context.ThrowUserError(text);
    // The evaluated text belongs to this method, so it is released once the error has been thrown
    // with it.
    QVValueRelease(text);
}

void QVThrowStatement::Dump(std::string& r_out) const
{
    r_out += "(throw ";
    QVExpressionDump(m_error, r_out);
    r_out += ")";
}

void QVBreakStatement::Exec(QVExecContext& context)
{
    // The same status as "exit switch", so QVSwitchStatement ends both in one place.
    context.SetStatus(kQVExecStatusExitSwitch);
}
