// Operator nodes: what each reads after its word and how it evaluates.

#include "QVOperator.h"

#include "QVNativeStack.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVCompiledExpression.h"
#include "QVExecContext.h"
#include "QVLiteral.h"
#include "QVMathOperations.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"
#include "QVValueComparisons.h"

#include "QVEngineGlobals.h"
#include "QVOpenItemTables.h"
#include "QVSystemServices.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVTextChunkIterator.h"
#include "QVValue.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

// Parses and evaluates the script's operators as syntax nodes. Parse reads the words that belong
// to an operator and notes the form found in members that evaluation later branches on; a postfix
// result tells the parser that no right operand follows. Eval uses a compiled form of the
// expression when one can be made and otherwise evaluates the node, where arithmetic, comparisons,
// "is" and "there" have helpers of their own. An operand that fails makes the operator throw its
// own error for that side, and the helpers release the operands they hold before they return.
const char* QVOperator::GetKeyword(uint32_t id)
{
    // Indexed by operator id, so the words must stay in the order of the id constants; an id past
    // the last one gives "?", as entry 0 does.
    static const char* const kKeywords[kQVOperatorLast + 1] = {
        "?",
        "(",
        "not",
        "bitnot",
        "^",
        "there",
        "*",
        "/",
        "div",
        "mod",
        "+",
        "-",
        "&",
        "&&",
        "<",
        "<=",
        ">=",
        ">",
        "contains",
        "<>",
        "=",
        "is",
        "bitand",
        "bitxor",
        "bitor",
        "and",
        "or",
        "wrap",
        "begins",
        "ends",
    };
    return id <= kQVOperatorLast ? kKeywords[id] : "?";
}

namespace {

// Null until one is installed; until then the forms that ask about clipboard or drag data evaluate
// their key and then throw the not-implemented error.
QVPasteboardKeyTest s_pasteboardKeyTest = nullptr;

// Kinds of the "is" node.
enum : uint32_t {
    // The numbers follow no even and odd rule for negation (kIsNotAmong is 2, kIsNot is 5), so
    // EvalIs tests the negated kinds by name.
    kIsAmong = 1,
    kIsNotAmong = 2,
    kIs = 3,
    kIsIn = 4,
    kIsNot = 5,
    kIsNotIn = 6,
    kIsWithin = 7,
    kIsNotWithin = 8,
    // 9 to 20: among the keys of the drag data, the clipboard data, ...
    kIsAmongDragData = 9,
    // Six sources take two kinds each, the plain one and then the negated one: 9 + 2 * index, plus
    // 1 when negated, so the last source negated is 9 + 10 + 1 = 20.
    kIsNotAmongFullDragData = 20,
    kIsStrictly = 21,
    kIsNotStrictly = 22,
};

// The plurals after "is among the": the text chunk types, and two more.
enum : uint32_t {
    // These share m_chunkType with the text chunk types, so their values must differ from those of
    // all chunk types.
    kAmongKeys = 100,
    kAmongObjects = 101,
};

// Kinds of the "there" node and its resource words.
enum : uint32_t {
    // The kinds repeat the numbers of kIs and kIsNot without a clash, since the operator id
    // decides whether EvalThere or EvalIs reads m_kind.
    kThereIs = 3,
    kThereIsNot = 5,
    kResourceFolder = 1,
    kResourceFile = 2,
    kResourceProcess = 3,
    kResourceUrl = 4,
};

// Comparison selectors.
enum : uint32_t {
    kCompareLess,
    kCompareLessOrEqual,
    kCompareGreaterOrEqual,
    kCompareGreater,
    kCompareEqual,
    kCompareNotEqual,
};

// The errors of one arithmetic operator: for a bad left operand, for a bad right one, and for a
// number on the left of an array. Power has 0 in the last field too, but CombineArithmetic refuses
// arrays for it before that field is looked at.
struct ArithmeticErrors {
    uint32_t left;
    uint32_t right;
    uint32_t numberWithArray; // 0: the operator is commutative
};

// An id without a case of its own gets the errors of power, so a new arithmetic operator needs a
// case here or it will report the wrong numbers.
ArithmeticErrors ErrorsFor(uint32_t id)
{
    switch (id) {
    case kQVOperatorMultiply:
        return { kQVExecErrorMultiplyLeft, kQVExecErrorMultiplyRight, 0 };
    case kQVOperatorDivide:
        return { kQVExecErrorDivideLeft, kQVExecErrorDivideRight, kQVExecErrorDivideNumberByArray };
    case kQVOperatorDiv:
        return { kQVExecErrorDivLeft, kQVExecErrorDivRight, kQVExecErrorDivNumberByArray };
    case kQVOperatorMod:
        return { kQVExecErrorModLeft, kQVExecErrorModRight, kQVExecErrorModNumberByArray };
    case kQVOperatorPlus:
        return { kQVExecErrorPlusLeft, kQVExecErrorPlusRight, 0 };
    case kQVOperatorMinus:
        return { kQVExecErrorMinusLeft, kQVExecErrorMinusRight, kQVExecErrorMinusNumberByArray };
    case kQVOperatorWrap:
        return { kQVExecErrorWrapLeft, kQVExecErrorWrapRight, kQVExecErrorWrapNumberByArray };
    default:
        return { kQVExecErrorPowerLeft, kQVExecErrorPowerRight, 0 };
    }
}

// Releases what r_value held before it is overwritten, so r_value must come initialised, as none
// or as a value it owns. The other Store helpers have the same precondition.
void StoreBool(bool value, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.boolValue = value;
    r_value.type = kQVExecValueTypeBool;
}

void StoreDouble(double value, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.doubleValue = value;
    r_value.type = kQVExecValueTypeDouble;
}

void StoreUnsigned(uint32_t value, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    r_value.uintValue = value;
    r_value.type = kQVExecValueTypeUInt;
}

// The complement of a 32-bit value read as a signed one: "bitnot 0" is -1.
void StoreComplement(uint32_t value, QVExecValue& r_value)
{
    QVExecValueRelease(r_value);
    // For 5 the complement is 0xFFFFFFFA, which reads as -6. The result has the signed type,
    // unlike the results of "bitand", "bitor" and "bitxor", which stay unsigned.
    r_value.intValue = static_cast<int32_t>(~value);
    r_value.type = kQVExecValueTypeInt;
}

// QVExecContext::EvalExpr, inline for the operands of arithmetic and
// comparisons.
inline bool EvalOperand(
    QVExecContext& context, QVExpression& operand, uint32_t error, QVExecValue& r_value)
{
    // A chain of operators recurses here, as EvalExpr would.
    if (QVScriptNativeStackExhausted()) {
        context.Throw(kQVExecErrorTooDeep);
        return false;
    }
    // Evaluated into a local, so that on failure r_value keeps what it had and whatever the
    // operand left behind is released here.
    QVExecValue value = QVExecValueMakeNone();
    operand.Eval(context, value);
    if (context.HasError()) {
        QVExecValueRelease(value);
        // Thrown after the operand's own error, to name the side of the operator on which it
        // happened.
        context.Throw(error);
        return false;
    }
    QVExecValueAssign(value, r_value);
    return true;
}

// Whether the order of two operands (-1, 0 or 1) meets the comparison.
inline bool OrderMeets(int32_t order, uint32_t comparison)
{
    // A selector without a case counts as "not equal", which is how kCompareNotEqual itself is
    // handled.
    switch (comparison) {
    case kCompareLess:
        return order < 0;
    case kCompareLessOrEqual:
        return order <= 0;
    case kCompareGreaterOrEqual:
        return order >= 0;
    case kCompareGreater:
        return order > 0;
    case kCompareEqual:
        return order == 0;
    default:
        return order != 0;
    }
}

// EvalOperand for a comparison: a literal number gives its number.
inline bool EvalComparisonOperand(
    QVExecContext& context, QVExpression& operand, uint32_t error, QVExecValue& r_value)
{
    // A literal number needs no evaluation and no stack check. The payload and type are written
    // without a release, so r_value must own nothing on entry, as the fresh none values of
    // EvalComparison do.
    if (!operand.IsNumberLiteral()) return EvalOperand(context, operand, error, r_value);
    r_value.doubleValue = static_cast<QVLiteral&>(operand).GetNumber();
    r_value.type = kQVExecValueTypeDouble;
    return true;
}

// The text a literal number's operand stands for, in place of its number,
// for a comparison of text.
void LiteralTextFor(QVExpression& operand, QVExecValue& x_value)
{
    // Does nothing for operands other than literal numbers. For a literal the old content is a
    // plain double, so it can be overwritten without a release; the text is retained because
    // EvalComparison releases both typed operands after boxing them.
    if (!operand.IsNumberLiteral()) return;
    x_value.valueRef = QVValueRetain(static_cast<QVLiteral&>(operand).GetValue());
    x_value.type = kQVExecValueTypeValue;
}

// Evaluates the operand and converts it to a double or an array. Only the
// left operand may be absent (unary "+" and "-"): it counts as 0.
inline bool EvalNumberOrArray(
    QVExecContext& context, QVExpression* operand, bool left, uint32_t error, QVExecValue& r_value)
{
    // With the left operand at 0, a unary "-5" is worked out as 0 - 5. A missing right operand has
    // no such meaning and throws the operator's error.
    if (operand == nullptr) {
        if (!left) {
            context.Throw(error);
            return false;
        }
        StoreDouble(0, r_value);
        return true;
    }
    if (operand->IsNumberLiteral()) {
        StoreDouble(static_cast<QVLiteral*>(operand)->GetNumber(), r_value);
        return true;
    }
    if (!EvalOperand(context, *operand, error, r_value)) return false;
    // A double needs no conversion, so the call is skipped for it. If the conversion fails, the
    // value is released before the error is thrown and the caller has nothing of this operand to
    // free.
    if (r_value.type == kQVExecValueTypeDouble || context.ConvertToNumberOrArray(r_value))
        return true;
    QVExecValueRelease(r_value);
    context.Throw(error);
    return false;
}

// An operand of arithmetic evaluated as EvalNumberOrArray evaluates it, not
// yet converted; false after the operand's error (the operator's left or
// right one).
inline bool EvalArithmeticOperand(
    QVExecContext& context, QVExpression& operand, uint32_t id, bool left, QVExecValue& r_value)
{
    if (operand.IsNumberLiteral()) {
        StoreDouble(static_cast<QVLiteral&>(operand).GetNumber(), r_value);
        return true;
    }
    // Evaluates straight into r_value, without the local that EvalOperand uses, so r_value must
    // own nothing on entry.
    operand.Eval(context, r_value);
    if (!context.HasError()) return true;
    QVExecValueRelease(r_value);
    // The errors are looked up from the id only once the operand has failed, which keeps the
    // lookup out of the normal path.
    ArithmeticErrors errors = ErrorsFor(id);
    context.Throw(left ? errors.left : errors.right);
    return false;
}

// The conversion EvalNumberOrArray ends with, for an evaluated operand.
inline bool ConvertNumberOrArray(QVExecContext& context, uint32_t error, QVExecValue& x_value)
{
    // Releases the value on failure, so a caller has only the other operand left to free.
    if (x_value.type == kQVExecValueTypeDouble || context.ConvertToNumberOrArray(x_value))
        return true;
    QVExecValueRelease(x_value);
    context.Throw(error);
    return false;
}

// Evaluates both operands with the same typed evaluation into the holders.
// False, with both holders empty, after the failing operand's error.
template<typename Ref>
bool EvalOperands(QVExecContext& context,
    bool (QVExecContext::*eval)(QVExpression*, uint32_t, Ref&), QVExpression* left,
    uint32_t left_error, QVExpression* right, uint32_t right_error, QVAutoValue<Ref>& r_left,
    QVAutoValue<Ref>& r_right)
{
    // The right operand is not evaluated once the left one has failed, so a script sees the error
    // of the left side and no side effects of the right.
    if (!(context.*eval)(left, left_error, r_left.Out())) return false;
    if ((context.*eval)(right, right_error, r_right.Out())) return true;
    r_left.Reset();
    return false;
}

// A word of a small table and the id it stands for.
struct WordId {
    const char* word;
    uint32_t id;
};

// The id of the current token in the table, or false.
template<size_t Count>
bool FindWord(QVScriptPoint& point, const WordId (&table)[Count], uint32_t& r_id)
{
    // The first match wins and r_id is left as it was when nothing matches. Several words may
    // share an id, as "rect" and "rectangle" do.
    for (const WordId& entry : table) {
        if (point.TokenIs(entry.word)) {
            r_id = entry.id;
            return true;
        }
    }
    return false;
}

// Whether the needle is one of the chunks of the text. Tokens are the
// script's own tokens, read by a script point over the text.
bool IsAmongChunks(QVExecContext& context, QVChunkType type, QVStringRef needle, QVStringRef text)
{
    if (type == kQVChunkTypeToken) {
        // An unclosed quote or comment in the text is no error of the script.
        QVSpeculativeParse quiet;
        QVScriptPoint point(text);
        QVTokenType token;
        QVStringCompareOption options = context.GetStringOptions();
        for (;;) {
            QVParseResult result = point.NextToken(token);
            // The end of a line is not the end of the text: the search goes on with the next line
            // and gives up only when there is none.
            if (result == kQVParseEndOfLine) {
                if (point.NextLine() != kQVParseNormal) return false;
                continue;
            }
            // The end of the text and a token that cannot be read both end the search as not
            // found; the tokens before that point have been compared by then.
            if (result != kQVParseNormal) return false;
            if (QVStringIsEqualTo(point.GetTokenString(), needle, options)) return true;
        }
    }
    // Made for this one search and deleted before returning. The context's delimiters and string
    // options are passed along, so what counts as an item or a line follows the script's current
    // settings. When no iterator can be made, the needle counts as not found.
    QVTextChunkIterator* iterator = QVTextChunkIteratorCreate(text, nullptr, type,
        context.GetLineDelimiter(), context.GetItemDelimiter(), context.GetStringOptions());
    if (iterator == nullptr) return false;
    bool found = iterator->IsAmong(needle);
    delete iterator;
    return found;
}

// Whether the needle's bytes occur in the data.
bool IsAmongBytes(QVDataRef needle, QVDataRef data)
{
    uint32_t needle_length = QVDataGetLength(needle);
    uint32_t length = QVDataGetLength(data);
    // An empty needle is not found. Turning away a needle longer than the data also leaves at
    // least one offset for the loop to test.
    if (needle_length == 0 || needle_length > length) return false;
    const uint8_t* bytes = QVDataGetBytePtr(data);
    const uint8_t* wanted = QVDataGetBytePtr(needle);
    // The needle has to occur as one unbroken run. For 2 bytes sought in 5, the offsets 0 to 3 are
    // tested; the bound keeps memcmp from reading past the end.
    for (uint32_t offset = 0; offset + needle_length <= length; offset++)
        if (std::memcmp(bytes + offset, wanted, needle_length) == 0) return true;
    return false;
}

} // namespace

QVOperator::~QVOperator()
{
    // m_object is set by the object form of "there", and m_compiled by EvalCompiled; both belong
    // to this node.
    QVExpressionDelete(m_object);
    delete m_compiled;
}

// Runs at the first evaluation of an Untried node and settles its state for good: Ready with a
// compiled form, None without one. Being kept out of line, this one-time work does not weigh on
// Eval.
__attribute__((noinline)) void QVOperator::EvalCompiled(
    QVExecContext& context, QVExecValue& r_value)
{
    m_compiled = QVCompiledExpression::Compile(*this);
    m_compiledState = m_compiled != nullptr ? CompiledState::Ready : CompiledState::None;
    if (m_compiled == nullptr) {
        // The state is None by now, so later evaluations go to the uncompiled path directly and do
        // not try to compile again.
        EvalUncompiled(context, r_value);
        return;
    }
    // The operators below a compiled one are evaluated only when the
    // compiled form gives up, and then for good reason: they would give up
    // too.
    QVCompiledExpression::ForEachOperatorBelow(
        *this, [](QVOperator& below) { below.m_compiledState = CompiledState::None; });
    m_compiled->Eval(*this, context, r_value);
}

// Reads only the words that belong to the operator itself; the operands on either side are
// attached by the parser, except that "there" reads its own. kQVParseNormal means a right operand
// is to follow, kQVParsePostfix that the form is complete.
QVParseResult QVOperator::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    switch (m_id) {
    case kQVOperatorThere:
        return ParseThere(point);
    case kQVOperatorIs:
        return ParseIs(point);
    case kQVOperatorBegins:
    case kQVOperatorEnds: {
        QVTokenType type;
        // "begins" and "ends" are no operators on their own: the "with" is required, and it is
        // consumed here so that the right operand starts after it.
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("with"))
            return QVCommandParseFail(point, kQVParseErrorOperatorWith);
        return kQVParseNormal;
    }
    default:
        return kQVParseNormal;
    }
}

// Tells the forms of "is" apart by the words that follow and records the choice in m_kind,
// m_typeWord and m_chunkType. A word that opens no special form is put back, to be read again as
// the start of the right operand. The type forms return kQVParsePostfix, and EvalIs then looks for
// the tested value in m_right, with m_left null.
QVParseResult QVOperator::ParseIs(QVScriptPoint& point)
{
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result != kQVParseNormal) return QVCommandParseFail(point, kQVParseErrorIsNothing);
    bool negated = false;
    if (type == kQVTokenTypeWord && point.TokenIs("not")) {
        negated = true;
        // Set at once, so that a plain "is not" is complete when the next token turns out to start
        // its operand; the special forms below overwrite it.
        m_kind = kIsNot;
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorIsNothing);
    }
    // Only a word can be one of the forms below: a quoted literal that reads
    // "in" or "a" is the right operand of a plain "is".
    if (type != kQVTokenTypeWord) {
        // The token was read only to look at it, and belongs to the right operand.
        point.Backup();
        return kQVParseNormal;
    }
    if (point.TokenIs("strictly")) {
        m_kind = negated ? kIsNotStrictly : kIsStrictly;
        return ParseIsStrictly(point);
    }
    if (point.TokenIs("in")) {
        m_kind = negated ? kIsNotIn : kIsIn;
        // This changes the precedence the node was created with, so it takes effect only if the
        // parser looks at the precedence after Parse has returned.
        SetPrecedence(8);
        return kQVParseNormal;
    }
    if (point.TokenIs("within")) {
        m_kind = negated ? kIsNotWithin : kIsWithin;
        return kQVParseNormal;
    }
    // No new kind is set for "is a": what tells "x is a number" from "x is y" in EvalIs is the
    // missing left operand.
    if (point.TokenIs("a") || point.TokenIs("an")) {
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorIsNoToken);
        static const WordId kTypes[] = { { "color", kQVTypeWordColor }, { "date", kQVTypeWordDate },
            { "integer", kQVTypeWordInteger }, { "boolean", kQVTypeWordBoolean },
            { "logical", kQVTypeWordBoolean }, { "number", kQVTypeWordNumber },
            { "point", kQVTypeWordPoint }, { "rect", kQVTypeWordRectangle },
            { "rectangle", kQVTypeWordRectangle }, { "array", kQVTypeWordArray },
            { "ascii", kQVTypeWordAscii } };
        if (!FindWord(point, kTypes, m_typeWord))
            return QVCommandParseFail(point, kQVParseErrorIsType);
        // "ascii" takes a second word, as in "is an ascii string". The short circuit keeps the
        // other types from consuming a token that is not theirs.
        if (m_typeWord == kQVTypeWordAscii
            && (point.NextToken(type) != kQVParseNormal || !point.TokenIs("string")))
            return QVCommandParseFail(point, kQVParseErrorIsType);
        return kQVParsePostfix;
    }
    if (point.TokenIs("among")) {
        m_kind = negated ? kIsNotAmong : kIsAmong;
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorIsNoToken);
        // "the" is optional here: "among the lines of" and "among lines of" read the same. When it
        // is there, the plural must follow it on the same line.
        if (point.TokenIs("the") && point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorIsNoToken);
        static const WordId kPlurals[] = { { "lines", kQVChunkTypeLine },
            { "paragraphs", kQVChunkTypeParagraph }, { "sentences", kQVChunkTypeSentence },
            { "items", kQVChunkTypeItem }, { "truewords", kQVChunkTypeTrueWord },
            { "words", kQVChunkTypeWord }, { "tokens", kQVChunkTypeToken },
            { "characters", kQVChunkTypeCharacter }, { "chars", kQVChunkTypeCharacter },
            { "codepoints", kQVChunkTypeCodepoint }, { "codeunits", kQVChunkTypeCodeunit },
            { "bytes", kQVChunkTypeByte }, { "keys", kAmongKeys }, { "stacks", kAmongObjects },
            { "cards", kAmongObjects }, { "backgrounds", kAmongObjects },
            { "groups", kAmongObjects }, { "buttons", kAmongObjects }, { "fields", kAmongObjects },
            { "images", kAmongObjects }, { "graphics", kAmongObjects },
            { "scrollbars", kAmongObjects }, { "players", kAmongObjects },
            { "widgets", kAmongObjects }, { "controls", kAmongObjects } };
        // FindWord writes the id straight into m_chunkType. The words for objects share one id,
        // since EvalIsAmong treats them all alike.
        if (!FindWord(point, kPlurals, m_chunkType))
            return QVCommandParseFail(point, kQVParseErrorIsAmong);
        // Membership among characters becomes the "is in" search and needs no chunk iterator. It
        // is therefore a substring test: "ab" is among the characters of "cab".
        if (m_chunkType == kQVChunkTypeCharacter) m_kind = negated ? kIsNotIn : kIsIn;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        // "of" may be left out; a token that is something else is put back as the start of the
        // right operand. Only a token that was really read is backed up, not a line end.
        if (result == kQVParseNormal && !point.TokenIs("of")) point.Backup();
        if (m_chunkType == kAmongKeys) return ParseAmongPasteboardKeys(point, negated);
        return kQVParseNormal;
    }
    // The plain "is" and "is not": the word starts the right operand.
    point.Backup();
    return kQVParseNormal;
}

// "the" followed by the name of the clipboard or drag data: the keys form
// that takes no right operand. Any other word after "the" starts the right
// operand, so both words are read again.
QVParseResult QVOperator::ParseAmongPasteboardKeys(QVScriptPoint& point, bool negated)
{
    // The position in this list becomes part of m_kind, and EvalIs turns it back into a
    // QVPasteboardKeySource, so the order must match that enumeration.
    static const char* const kSources[] = { "dragdata", "clipboarddata", "rawclipboarddata",
        "rawdragdata", "fullclipboarddata", "fulldragdata" };
    // Up to two tokens are read before the form is known, so the place is marked and restored as a
    // whole instead of backing up.
    QVScriptPoint::Mark mark = point.SaveMark();
    QVTokenType type;
    if (point.NextToken(type) == kQVParseNormal && point.TokenIs("the")
        && point.NextToken(type) == kQVParseNormal) {
        for (uint32_t index = 0; index < std::size(kSources); index++) {
            if (!point.TokenIs(kSources[index])) continue;
            // "is not among the keys of the clipboardData" has index 1 and is negated: 9 + 2 * 1 +
            // 1 = 12.
            m_kind = kIsAmongDragData + 2 * index + (negated ? 1 : 0);
            return kQVParsePostfix;
        }
    }
    point.RestoreMark(mark);
    return kQVParseNormal;
}

// "there" "is" ["not"] ["a" | "an"] (resource-word factor | object): the
// node reads its whole operand, so the parser gives it no right operand.
QVParseResult QVOperator::ParseThere(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("is"))
        return QVCommandParseFail(point, kQVParseErrorThereIs);
    m_kind = kThereIs;
    QVParseResult result = point.NextToken(type);
    // "no" counts as "not", so "there is no file f" and "there is not a file f" give the same
    // node.
    if (result == kQVParseNormal && (point.TokenIs("not") || point.TokenIs("no"))) {
        m_kind = kThereIsNot;
        result = point.NextToken(type);
    }
    if (result == kQVParseNormal && (point.TokenIs("a") || point.TokenIs("an")))
        result = point.NextToken(type);
    // One check serves the reads above: each further token is read only after a normal one, so
    // result still holds the first failure.
    if (result != kQVParseNormal) return QVCommandParseFail(point, kQVParseErrorThereObject);
    static const WordId kResources[] = { { "file", kResourceFile }, { "process", kResourceProcess },
        { "folder", kResourceFolder }, { "directory", kResourceFolder }, { "url", kResourceUrl } };
    if (FindWord(point, kResources, m_resource)) {
        // A single factor is read, so in "there is a file a & b" the "& b" is not part of the
        // file's name but is left for the parser.
        if (point.ParseExpression(kQVExpressionSingleFactor, m_right) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorThereOperand);
        return kQVParsePostfix;
    }
    // The word is no resource, so it is put back and the chunk reads the object reference from its
    // first word.
    point.Backup();
    m_object = new (std::nothrow) QVChunk;
    // A chunk that fails to parse stays in m_object and is deleted with the node.
    if (m_object == nullptr || m_object->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorThereObject);
    return kQVParsePostfix;
}

namespace {

// Replaces a "file:" or "binfile:" URL by the path after its scheme; false
// (the text released) for any other text.
bool UrlToFilePath(QVStringRef& x_text)
{
    // Takes over the text it is given: it is released on each path and replaced by the new path or
    // by null. The scheme is matched without regard to case, so "FILE:/tmp/a" becomes "/tmp/a".
    static const char* const kSchemes[] = { "file:", "binfile:" };
    for (const char* scheme : kSchemes) {
        if (!QVStringBeginsWithCString(x_text, scheme, kQVStringCompareCaseless)) continue;
        uint32_t skip = static_cast<uint32_t>(strlen(scheme));
        QVStringRef path = nullptr;
        bool made = QVStringCopySubstring(
            x_text, QVRangeMake(skip, QVStringGetLength(x_text) - skip), &path);
        // Released only after the substring has been taken from it. If no substring could be made,
        // x_text becomes null and the answer is false, as for a URL of another kind.
        QVValueRelease(x_text);
        x_text = made ? path : nullptr;
        return made;
    }
    QVValueRelease(x_text);
    x_text = nullptr;
    return false;
}

} // namespace

void QVOperator::EvalThere(QVExecContext& context, QVExecValue& r_value)
{
    bool negated = m_kind == kThereIsNot;
    if (m_object != nullptr) {
        // An object that does not resolve does not exist; the failure to
        // resolve it is no error of the script's.
        QVObject* object = nullptr;
        uint32_t part_id = 0;
        bool exists = false;
        {
            // The inner block limits the quiet state to resolving the object, so that it has ended
            // before the status is reset and the answer stored.
            QVSpeculativeParse quiet;
            exists = m_object->ResolveObject(context, object, part_id) && object != nullptr;
        }
        // Resolving an object that is not there may leave the context in an error status; without
        // the reset, the script would stop instead of getting its answer.
        context.SetStatus(kQVExecStatusNormal);
        StoreBool(exists != negated, r_value);
        return;
    }
    QVStringRef path = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_right, kQVExecErrorThereEval, path));
    // A URL is there when it is a "file:" or "binfile:" URL of a file that
    // is there; no other URL is looked up.
    bool folder = m_resource == kResourceFolder;
    // On success path now holds the file's path and is looked up as a file below. On failure
    // UrlToFilePath has already released the text, so there is nothing to free here, and the
    // answer is that of something absent: false for "there is", true for "there is not".
    if (m_resource == kResourceUrl && !UrlToFilePath(path)) {
        StoreBool(negated, r_value);
        return;
    }
    bool process = m_resource == kResourceProcess;
    // Processes need the permission to start processes, files and folders the one to access the
    // disk. A refusal is not answered with false: the path is released and the context is put in
    // the error status, so r_value is not written.
    if (!(process ? QVSecurityEnsureCanStartProcess(context.GetLine(), context.GetColumn())
                  : QVSecurityEnsureCanAccessDisk(context.GetLine(), context.GetColumn()))) {
        QVValueRelease(path);
        context.SetStatus(kQVExecStatusError);
        return;
    }
    bool exists = false;
    if (process) {
        QVNameRef name = nullptr;
        uint32_t index = 0;
        QVOpenProcessReap();
        // A name that cannot be made counts as no such process, since the search is then skipped.
        exists = QVNameCreate(path, &name) && QVOpenProcessFind(name, index);
        QVValueRelease(name);
    } else {
        // Without platform services, no file or folder counts as being there. The folder flag
        // tells the two kinds apart, so a file's path does not satisfy "there is a folder".
        exists = QVServicesGet() != nullptr
            && QVServicesFileOrFolderExists(path, folder);
    }
    // A lookup that found nothing may leave an error pending, which must not outlast a test whose
    // plain answer is "no".
    QVErrorReset();
    QVValueRelease(path);
    StoreBool(exists != negated, r_value);
}

QVParseResult QVOperator::ParseIsStrictly(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorStrictArticle);
    // "nothing" is accepted without an article here, and with one through the table below; both
    // give the same type word.
    if (point.TokenIs("nothing")) {
        m_typeWord = kQVTypeWordNothing;
        return kQVParsePostfix;
    }
    if (!point.TokenIs("a") && !point.TokenIs("an"))
        return QVCommandParseFail(point, kQVParseErrorStrictArticle);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorStrictType);
    // "binary string" is two words, so it is read apart from the one-word types of the table.
    if (point.TokenIs("binary")) {
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("string"))
            return QVCommandParseFail(point, kQVParseErrorStrictBinary);
        m_typeWord = kQVTypeWordBinaryString;
        return kQVParsePostfix;
    }
    static const WordId kTypes[]
        = { { "nothing", kQVTypeWordNothing }, { "boolean", kQVTypeWordBoolean },
              { "array", kQVTypeWordArray }, { "string", kQVTypeWordString },
              { "integer", kQVTypeWordInteger }, { "real", kQVTypeWordReal } };
    if (!FindWord(point, kTypes, m_typeWord))
        return QVCommandParseFail(point, kQVParseErrorStrictType);
    return kQVParsePostfix;
}

// The quick path for "+", "-" and "*": two operands that evaluate to doubles and give a finite
// result are combined here, with no conversion and no math call. In other cases the operands
// evaluated so far go on to FinishTwoOperandArithmetic, so none is evaluated twice. Both operand
// nodes must be present, as they are dereferenced unchecked, so a unary "-" must not come this
// way. The id must be that of the node, since the finishing step goes by m_id.
template<uint32_t id>
__attribute__((noinline)) void QVOperator::EvalTwoOperandArithmetic(
    QVExecContext& context, QVExecValue& r_value)
{
    // Each operand's evaluation checks the stack itself, but the generic
    // path is the one that reports it.
    if (QVScriptNativeStackExhausted()) {
        // Nothing has been evaluated yet, so the generic path can start from the beginning.
        EvalArithmetic(context, r_value);
        return;
    }
    QVExecValue left = QVExecValueMakeNone();
    QV_TRY_EXEC(EvalArithmeticOperand(context, *m_left, id, true, left));
    QVExecValue right = QVExecValueMakeNone();
    bool right_read = false;
    // Only a left operand that is already a double lets the right one be evaluated here: other
    // values must be converted first, and a failure to convert has to come before the right side
    // runs.
    if (left.type == kQVExecValueTypeDouble) {
        QV_TRY_EXEC(EvalArithmeticOperand(context, *m_right, id, false, right));
        right_read = true;
        if (right.type == kQVExecValueTypeDouble) {
            double a = left.doubleValue;
            double b = right.doubleValue;
            double result = id == kQVOperatorPlus ? a + b
                : id == kQVOperatorMinus          ? a - b
                                                  : a * b;
            // An infinite or NaN result, such as that of 1e308 * 10, is not stored here but goes
            // on to the path whose math function deals with such cases.
            if (std::isfinite(result)) {
                StoreDouble(result, r_value);
                return;
            }
        }
    }
    FinishTwoOperandArithmetic(context, left, right, right_read, r_value);
}

// Takes over both operands and sees that they are released, here on a failure and in
// CombineArithmetic otherwise. right_read tells whether x_right already holds the evaluated right
// operand; if not, x_right must be none and is filled here.
__attribute__((noinline)) void QVOperator::FinishTwoOperandArithmetic(QVExecContext& context,
    QVExecValue& x_left, QVExecValue& x_right, bool right_read, QVExecValue& r_value)
{
    // The left operand is converted before the right one is evaluated, so
    // that its error stops the evaluation there.
    ArithmeticErrors errors = ErrorsFor(m_id);
    if (!ConvertNumberOrArray(context, errors.left, x_left)) {
        QVExecValueRelease(x_right);
        return;
    }
    // The helpers release the right operand when they fail, so only the left one is left to free.
    if ((!right_read && !EvalArithmeticOperand(context, *m_right, m_id, false, x_right))
        || !ConvertNumberOrArray(context, errors.right, x_right)) {
        QVExecValueRelease(x_left);
        return;
    }
    CombineArithmetic(context, x_left, x_right, r_value);
}

// The template is defined in this source, so the forms used elsewhere have to be instantiated
// here. Only these three ids fit its body: an id other than plus and minus is worked out as a
// product.
template void QVOperator::EvalTwoOperandArithmetic<kQVOperatorPlus>(
    QVExecContext& context, QVExecValue& r_value);
template void QVOperator::EvalTwoOperandArithmetic<kQVOperatorMinus>(
    QVExecContext& context, QVExecValue& r_value);
template void QVOperator::EvalTwoOperandArithmetic<kQVOperatorMultiply>(
    QVExecContext& context, QVExecValue& r_value);

// The general path, which also handles the unary signs through a null left operand. Each side is
// evaluated and converted before the next, so an unusable left operand stops the evaluation before
// the right one runs.
void QVOperator::EvalArithmetic(QVExecContext& context, QVExecValue& r_value)
{
    QVExecValue left = QVExecValueMakeNone();
    QVExecValue right = QVExecValueMakeNone();
    ArithmeticErrors errors = ErrorsFor(m_id);
    QV_TRY_EXEC(EvalNumberOrArray(context, m_left, true, errors.left, left));
    if (!EvalNumberOrArray(context, m_right, false, errors.right, right)) {
        QVExecValueRelease(left);
        return;
    }
    CombineArithmetic(context, left, right, r_value);
}

// Expects both operands as doubles or arrays, chooses among number with number, array with array
// and array with number, and releases both operands at the end whatever happened. r_value is
// replaced only on success.
void QVOperator::CombineArithmetic(
    QVExecContext& context, QVExecValue& left, QVExecValue& right, QVExecValue& r_value)
{
    ArithmeticErrors errors = ErrorsFor(m_id);
    bool left_array = left.type == kQVExecValueTypeArray;
    bool right_array = right.type == kQVExecValueTypeArray;
    // Power takes no arrays at all; when both operands are arrays, the left one is blamed.
    if (m_id == kQVOperatorPower && (left_array || right_array)) {
        context.Throw(left_array ? errors.left : errors.right);
    } else if (!left_array && !right_array) {
        // A finite sum, difference, product or whole quotient cannot have
        // failed: the math functions are left for the rest and for the
        // errors.
        double a = left.doubleValue;
        double b = right.doubleValue;
        double result = 0;
        bool done = false;
        // The operators without a case here (power, divide, mod and wrap) leave done false and go
        // to QVMathScalar.
        switch (m_id) {
        case kQVOperatorPlus:
            result = a + b;
            done = std::isfinite(result);
            break;
        case kQVOperatorMinus:
            result = a - b;
            done = std::isfinite(result);
            break;
        case kQVOperatorMultiply:
            result = a * b;
            done = std::isfinite(result);
            break;
        case kQVOperatorDiv:
            // A zero divisor is left to QVMathScalar. The quotient is cut toward zero: -7 div 2
            // gives trunc(-3.5), which is -3.
            if (b != 0) {
                result = std::trunc(a / b);
                done = std::isfinite(result);
            }
            break;
        default:
            break;
        }
        // When the result is already done, the math function is not called; otherwise it fills
        // result, and nothing is stored if it fails.
        if (done || QVMathScalar(context, m_id, a, b, result)) StoreDouble(result, r_value);
    } else if (left_array && right_array) {
        QVArrayRef result = nullptr;
        if (QVMathArrayWithArray(context, static_cast<QVArrayRef>(left.valueRef), m_id,
                static_cast<QVArrayRef>(right.valueRef), QVMathArrayError(m_id), result)) {
            QVExecValueRelease(r_value);
            r_value = QVExecValueFromValue(result);
        }
    } else if (right_array && errors.numberWithArray != 0) {
        // With the number on the left, 10 - a is not a - 10, so the operators whose order matters
        // refuse it. "+" and "*" have 0 here and go on to the next branch.
        context.Throw(errors.numberWithArray);
    } else {
        // The array may stand on either side, but for the operators whose order matters it is the
        // left one by now, so passing the array first keeps the meaning.
        QVExecValue& array = left_array ? left : right;
        double number = left_array ? right.doubleValue : left.doubleValue;
        QVArrayRef result = nullptr;
        if (QVMathArrayWithNumber(
                context, static_cast<QVArrayRef>(array.valueRef), m_id, number, result)) {
            QVExecValueRelease(r_value);
            r_value = QVExecValueFromValue(result);
        }
    }
    QVExecValueRelease(left);
    QVExecValueRelease(right);
}

// Tries the cheapest comparison first: two doubles are ordered as they are, then the operands are
// compared as numbers if they can be, and otherwise both are boxed for the full comparison. The
// order found, -1, 0 or 1, is turned into the answer by OrderMeets, so each comparison operator
// shares this path.
void QVOperator::EvalComparison(QVExecContext& context, uint32_t left_error, uint32_t right_error,
    uint32_t comparison, QVExecValue& r_value)
{
    bool equality = comparison == kCompareEqual || comparison == kCompareNotEqual;
    int32_t order = 0;
    bool compared = false;
    QVAutoValueRef left;
    QVAutoValueRef right;
    // The typed path dereferences both nodes, so a missing operand has to take the other branch,
    // which passes the pointers on.
    if (m_left != nullptr && m_right != nullptr) {
        // Two numbers are ordered as they are; anything else is boxed for the
        // full comparison.
        // A literal number is taken as its number; its text is boxed only
        // when the comparison is not of two numbers.
        QVExecValue typed_left = QVExecValueMakeNone();
        QVExecValue typed_right = QVExecValueMakeNone();
        QV_TRY_EXEC(EvalComparisonOperand(context, *m_left, left_error, typed_left));
        if (!EvalComparisonOperand(context, *m_right, right_error, typed_right)) {
            QVExecValueRelease(typed_left);
            return;
        }
        if (typed_left.type == kQVExecValueTypeDouble && typed_right.type == kQVExecValueTypeDouble) {
            // Two numbers, the most common case: nothing to box or release.
            order = QVEngineOrderReals(typed_left.doubleValue, typed_right.doubleValue);
            StoreBool(OrderMeets(order, comparison), r_value);
            return;
        }
        // When this answers true, the order is settled: both boxing steps are skipped and the
        // holders stay empty.
        compared = QVEngineCompareAsNumbers(context, typed_left, typed_right, equality, order);
        auto box = [&context](QVExecValue& x_typed, QVAutoValueRef& r_boxed) {
            QVExecValue boxed = QVExecValueMakeNone();
            if (!context.ConvertExecValue(x_typed, kQVExecValueTypeValue, boxed)) return false;
            r_boxed.Reset(boxed.valueRef);
            return true;
        };
        // The swap from number to text comes after the numeric comparison, which needs the number,
        // and before boxing, which would otherwise turn the number itself into the compared value.
        if (!compared) {
            LiteralTextFor(*m_left, typed_left);
            LiteralTextFor(*m_right, typed_right);
        }
        // Operands already compared count as boxed. If the left one fails, the right one is not
        // tried and counts as boxed too, so that just the left operand's error is thrown below.
        bool boxed_left = compared || box(typed_left, left);
        bool boxed_right = compared || !boxed_left || box(typed_right, right);
        // Released before the errors are looked at, so the returns below have nothing to free but
        // the holders.
        QVExecValueRelease(typed_left);
        QVExecValueRelease(typed_right);
        if (!boxed_left) {
            context.Throw(left_error);
            return;
        }
        if (!boxed_right) {
            context.Throw(right_error);
            return;
        }
    } else if (!EvalOperands(context, &QVExecContext::EvalExprAsValue, m_left, left_error,
                   m_right, right_error, left, right)) {
        return;
    }
    // A failure of the full comparison belongs to neither side and is reported with the left
    // operand's error.
    if (!compared && !QVEngineCompareValues(context, left, right, equality, order)) {
        context.Throw(left_error);
    } else {
        StoreBool(OrderMeets(order, comparison), r_value);
    }
}

// Replaces the earlier test; installing null brings back the not-implemented error.
void QVOperatorInstallPasteboardKeyTest(QVPasteboardKeyTest test)
{
    s_pasteboardKeyTest = test;
}

// Goes through the forms by m_kind. The type tests must come before the plain comparison, since "x
// is a number" and "x is y" have the same kind and differ only in the null left operand. What is
// left at the end is "is in" and "is not in".
void QVOperator::EvalIs(QVExecContext& context, QVExecValue& r_value)
{
    // The within and the clipboard and drag data kinds are not listed, because their branches work
    // out the negation themselves.
    bool negated = m_kind == kIsNot || m_kind == kIsNotIn || m_kind == kIsNotAmong
        || m_kind == kIsNotStrictly;
    bool result = false;
    if (m_kind == kIsStrictly || m_kind == kIsNotStrictly
        || ((m_kind == kIs || m_kind == kIsNot) && m_left == nullptr)) {
        QVValueRef value = nullptr;
        // The node keeps the tested value in m_right, but in the script it stands to the left of
        // "is", hence the left operand's error.
        QV_TRY_EXEC(context.EvalExprAsValue(m_right, kQVExecErrorOperatorIsLeft, value));
        if (m_kind == kIsStrictly || m_kind == kIsNotStrictly) {
            // The strict test answers directly. For QVEngineEvalIsA the answer is in result, and a
            // false return means that the test could not be made, not that the value is of another
            // type.
            result = QVEngineEvalIsStrictly(m_typeWord, value);
        } else if (!QVEngineEvalIsA(context, m_typeWord, value, result)) {
            QVValueRelease(value);
            context.Throw(kQVScriptErrorNotImplemented);
            return;
        }
        QVValueRelease(value);
        StoreBool(result != negated, r_value);
        return;
    }
    if (m_kind >= kIsAmongDragData && m_kind <= kIsNotAmongFullDragData) {
        QVNameRef key = nullptr;
        // As in the type tests, the single operand is in m_right although the script has it before
        // "is".
        QV_TRY_EXEC(context.EvalExprAsName(m_right, kQVExecErrorOperatorIsLeft, key));
        bool found = false;
        // Undoes the numbering of ParseAmongPasteboardKeys: kind 12 gives (12 - 9) / 2 = 1, the
        // second source, and the remainder 1 marks it as negated.
        auto source = QVPasteboardKeySource((m_kind - kIsAmongDragData) / 2);
        bool tested = s_pasteboardKeyTest != nullptr && s_pasteboardKeyTest(context, source, key, found);
        QVValueRelease(key);
        if (s_pasteboardKeyTest == nullptr) context.Throw(kQVScriptErrorNotImplemented);
        // A test that is installed but answers false ends the evaluation without a result, and no
        // error is added for it here.
        if (!tested) return;
        bool not_among = (m_kind - kIsAmongDragData) % 2 == 1;
        StoreBool(found != not_among, r_value);
        return;
    }
    if (m_kind == kIs || m_kind == kIsNot) {
        // Plain "is" and "is not" share the comparison and the error numbers of "=" and "<>".
        EvalComparison(context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight,
            m_kind == kIs ? kCompareEqual : kCompareNotEqual, r_value);
        return;
    }
    if (m_kind == kIsWithin || m_kind == kIsNotWithin) {
        QVExecPoint point {};
        QVExecRectangle rectangle {};
        // The point is evaluated first, and its failure keeps the rectangle from being evaluated.
        if (!context.EvalExprAsPoint(m_left, kQVExecErrorOperatorIsLeft, point)
            || !context.EvalExprAsRectangle(m_right, kQVExecErrorOperatorIsRight, rectangle))
            return;
        StoreBool(QVEngineEvalIsWithin(point, rectangle) != (m_kind == kIsNotWithin), r_value);
        return;
    }
    if (m_kind == kIsAmong || m_kind == kIsNotAmong) {
        EvalIsAmong(context, negated, r_value);
        return;
    }
    QVAutoString left;
    QVAutoString right;
    if (!EvalOperands(context, &QVExecContext::EvalExprAsString, m_left, kQVExecErrorOperatorIsLeft,
            m_right, kQVExecErrorOperatorIsRight, left, right))
        return;
    // "x is in y" asks whether y contains x.
    result
        = QVStringGetLength(left) != 0 && QVStringContains(right, left, context.GetStringOptions());
    // An empty left text counts as being in no text, so "" is in "abc" gives false and "" is not
    // in "abc" gives true.
    StoreBool(result != negated, r_value);
}

// m_chunkType decides how the operands are evaluated: a name and an array for keys, data for
// bytes, strings for the rest. Characters do not come here, since ParseIs has turned them into the
// "is in" form.
void QVOperator::EvalIsAmong(QVExecContext& context, bool negated, QVExecValue& r_value)
{
    bool result = false;
    if (m_chunkType == kAmongKeys) {
        QVNameRef key = nullptr;
        QVArrayRef array = nullptr;
        QV_TRY_EXEC(context.EvalExprAsName(m_left, kQVExecErrorOperatorIsLeft, key));
        // This evaluation takes no error number, so the right operand's error is thrown here, once
        // the key has been released.
        if (!context.EvalExprAsArrayOrEmpty(m_right, array)) {
            QVValueRelease(key);
            context.Throw(kQVExecErrorOperatorIsRight);
            return;
        }
        QVValueRef found = nullptr;
        // A key counts as present only when the fetch gives a value. Only the pointer's presence
        // is tested, and that before the array is released.
        result
            = QVArrayFetchValue(array, context.IsCaseSensitive(), key, &found) && found != nullptr;
        QVValueRelease(key);
        QVValueRelease(array);
    } else if (m_chunkType == kQVChunkTypeByte) {
        QVAutoData left;
        QVAutoData right;
        if (!EvalOperands(context, &QVExecContext::EvalExprAsData, m_left,
                kQVExecErrorOperatorIsLeft, m_right, kQVExecErrorOperatorIsRight, left, right))
            return;
        // The left operand is the needle. Since it may be longer than one byte, "among the bytes"
        // is a search for a run of bytes, just as the characters form is one for a substring.
        result = IsAmongBytes(left, right);
    } else {
        QVAutoString left;
        QVAutoString right;
        if (!EvalOperands(context, &QVExecContext::EvalExprAsString, m_left,
                kQVExecErrorOperatorIsLeft, m_right, kQVExecErrorOperatorIsRight, left, right))
            return;
        // Objects are no text chunks: a text is never among them.
        if (m_chunkType != kAmongObjects)
            result = IsAmongChunks(context, static_cast<QVChunkType>(m_chunkType), left, right);
    }
    StoreBool(result != negated, r_value);
}

// An Untried node goes through EvalCompiled once, which moves it to Ready or None, so later
// evaluations only pick between the compiled and the uncompiled path.
void QVOperator::Eval(QVExecContext& context, QVExecValue& r_value)
{
    if (m_compiledState == CompiledState::Ready)
        m_compiled->Eval(*this, context, r_value);
    else if (m_compiledState == CompiledState::Untried)
        EvalCompiled(context, r_value);
    else
        EvalUncompiled(context, r_value);
}

// Evaluates the node by its operator id, without a compiled form. A case that fails returns with
// the error in the context and stores no result, so a caller has to look at the context and not at
// r_value.
__attribute__((noinline)) void QVOperator::EvalNode(QVExecContext& context, QVExecValue& r_value)
{
    switch (m_id) {
    case kQVOperatorGrouping:
        // An empty group has no node to evaluate, and EvalExpr takes a reference, so this has to
        // be caught first.
        if (m_right == nullptr) {
            context.Throw(kQVExecErrorOperatorGroup);
            return;
        }
        context.EvalExpr(*m_right, kQVExecErrorOperatorGroup, r_value);
        return;
    case kQVOperatorNot: {
        bool value = false;
        if (context.EvalExprAsTrueString(m_right, kQVExecErrorOperatorNot, value))
            StoreBool(!value, r_value);
        return;
    }
    case kQVOperatorBitNot: {
        uint32_t value = 0;
        if (context.EvalExprAsUnsignedInteger(m_right, kQVExecErrorBitNot, value))
            StoreComplement(value, r_value);
        return;
    }
    case kQVOperatorPower:
    case kQVOperatorMultiply:
    case kQVOperatorDivide:
    case kQVOperatorDiv:
    case kQVOperatorMod:
    case kQVOperatorPlus:
    case kQVOperatorMinus:
    case kQVOperatorWrap:
        EvalArithmetic(context, r_value);
        return;
    // Both operands are evaluated as plain values, so that their types can be looked at: two data
    // values are joined as data and keep their bytes, while a mixed pair is joined as text.
    case kQVOperatorConcatenate: {
        QVAutoValueRef left;
        QVAutoValueRef right;
        if (!EvalOperands(context, &QVExecContext::EvalExprAsValue, m_left,
                kQVExecErrorConcatenateLeft, m_right, kQVExecErrorConcatenateRight, left, right))
            return;
        if (QVValueGetTypeCode(left) == kQVValueTypeCodeData
            && QVValueGetTypeCode(right) == kQVValueTypeCodeData) {
            QVDataRef joined = nullptr;
            if (QVDataCreateWithData(&joined, static_cast<QVDataRef>(left.Get()),
                    static_cast<QVDataRef>(right.Get()))) {
                QVExecValueRelease(r_value);
                r_value = QVExecValueFromValue(joined);
            } else {
                context.Throw(kQVExecErrorFailed);
            }
        } else {
            QVAutoString left_text;
            QVAutoString right_text;
            QVStringRef joined = nullptr;
            // The conversions come after both evaluations, so an error in evaluating the right
            // operand is reported before a left one that cannot become text. A failed conversion
            // is laid to its own side, a failed join to neither.
            if (!context.ConvertToString(left, left_text.Out())) {
                context.Throw(kQVExecErrorConcatenateLeft);
            } else if (!context.ConvertToString(right, right_text.Out())) {
                context.Throw(kQVExecErrorConcatenateRight);
            } else if (!QVStringCreateWithStrings(&joined, left_text, right_text)) {
                context.Throw(kQVExecErrorFailed);
            } else {
                QVExecValueRelease(r_value);
                r_value = QVExecValueFromValue(joined);
            }
        }
        return;
    }
    // The operands are evaluated as strings from the start, so two data values are joined as text
    // here and not as data as with "&".
    case kQVOperatorConcatenateWithSpace: {
        QVAutoString left;
        QVAutoString right;
        if (!EvalOperands(context, &QVExecContext::EvalExprAsString, m_left,
                kQVExecErrorConcatenateWithSpaceLeft, m_right,
                kQVExecErrorConcatenateWithSpaceRight, left, right))
            return;
        QVStringRef joined = nullptr;
        if (QVStringCreateWithStringsAndSeparator(&joined, u' ', left, right)) {
            QVExecValueRelease(r_value);
            r_value = QVExecValueFromValue(joined);
        } else {
            context.Throw(kQVExecErrorFailed);
        }
        return;
    }
    // The comparison cases differ only in the selector they pass on; they share one pair of
    // operand errors.
    case kQVOperatorLessThan:
        EvalComparison(
            context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight, kCompareLess, r_value);
        return;
    case kQVOperatorLessThanOrEqual:
        EvalComparison(context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight,
            kCompareLessOrEqual, r_value);
        return;
    case kQVOperatorGreaterThanOrEqual:
        EvalComparison(context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight,
            kCompareGreaterOrEqual, r_value);
        return;
    case kQVOperatorGreaterThan:
        EvalComparison(
            context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight, kCompareGreater, r_value);
        return;
    case kQVOperatorNotEqual:
        EvalComparison(
            context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight, kCompareNotEqual, r_value);
        return;
    case kQVOperatorEqual:
        EvalComparison(
            context, kQVExecErrorCompareLeft, kQVExecErrorCompareRight, kCompareEqual, r_value);
        return;
    case kQVOperatorIs:
        EvalIs(context, r_value);
        return;
    case kQVOperatorThere:
        EvalThere(context, r_value);
        return;
    case kQVOperatorContains:
    case kQVOperatorBegins:
    case kQVOperatorEnds: {
        // "contains" has errors of its own, while "begins with" and "ends with" share a pair.
        uint32_t left_error
            = m_id == kQVOperatorContains ? kQVExecErrorContainsLeft : kQVExecErrorBeginsEndsLeft;
        uint32_t right_error
            = m_id == kQVOperatorContains ? kQVExecErrorContainsRight : kQVExecErrorBeginsEndsRight;
        QVAutoString left;
        QVAutoString right;
        if (!EvalOperands(context, &QVExecContext::EvalExprAsString, m_left, left_error, m_right,
                right_error, left, right))
            return;
        QVStringCompareOption options = context.GetStringOptions();
        bool result = false;
        // The empty text is contained in nothing: "abc" contains "" is false, which matches "is
        // in". The other two tests make no exception for it and leave the empty text to the string
        // functions.
        if (m_id == kQVOperatorContains)
            result = QVStringGetLength(right) != 0 && QVStringContains(left, right, options);
        else if (m_id == kQVOperatorBegins)
            result = QVStringBeginsWith(left, right, options, nullptr);
        else
            result = QVStringEndsWith(left, right, options, nullptr);
        StoreBool(result, r_value);
        return;
    }
    case kQVOperatorBitAnd:
    case kQVOperatorBitXor:
    case kQVOperatorBitOr: {
        uint32_t left_error = m_id == kQVOperatorBitAnd ? kQVExecErrorBitAndLeft
            : m_id == kQVOperatorBitXor                 ? kQVExecErrorBitXorLeft
                                                        : kQVExecErrorBitOrLeft;
        uint32_t right_error = m_id == kQVOperatorBitAnd ? kQVExecErrorBitAndRight
            : m_id == kQVOperatorBitXor                  ? kQVExecErrorBitXorRight
                                                         : kQVExecErrorBitOrRight;
        uint32_t a = 0;
        uint32_t b = 0;
        // Both operands are read as unsigned 32-bit integers, and the right one is not evaluated
        // when the left one fails.
        if (!context.EvalExprAsUnsignedInteger(m_left, left_error, a)
            || !context.EvalExprAsUnsignedInteger(m_right, right_error, b))
            return;
        // For 12 and 10 these give 8 for "bitand", 6 for "bitxor" and 14 for "bitor".
        StoreUnsigned(m_id == kQVOperatorBitAnd ? (a & b)
                : m_id == kQVOperatorBitXor     ? (a ^ b)
                                                : (a | b),
            r_value);
        return;
    }
    case kQVOperatorAnd:
    case kQVOperatorOr: {
        bool is_and = m_id == kQVOperatorAnd;
        bool value = false;
        if (!context.EvalExprAsTrueString(
                m_left, is_and ? kQVExecErrorAndLeft : kQVExecErrorOrLeft, value))
            return;
        // The right operand is evaluated only when the left one has not settled the answer: a true
        // left for "and", a false left for "or". Its value then overwrites the left one and is the
        // result. For "false and x", value is false and is_and true, so x is not evaluated and
        // false is stored.
        if (value == is_and
            && !context.EvalExprAsTrueString(
                m_right, is_and ? kQVExecErrorAndRight : kQVExecErrorOrRight, value))
            return;
        StoreBool(value, r_value);
        return;
    }
    default:
        // Ids without a case of their own are left to the base class.
        QVExpression::Eval(context, r_value);
        return;
    }
}

void QVOperator::Dump(std::string& r_out) const
{
    r_out += "(";
    // The keyword of a grouping is itself "(", which would be unreadable next to the parentheses
    // that enclose each dumped operator, so a word takes its place.
    r_out += m_id == kQVOperatorGrouping ? "group" : GetKeyword(m_id);
    DumpOperands(r_out);
    r_out += ")";
}
