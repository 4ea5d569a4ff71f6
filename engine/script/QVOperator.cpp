// Operator nodes: what each reads after its word and how it evaluates.

#include "QVOperator.h"

#include "QVExecContext.h"
#include "QVMathOperations.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVValueTests.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

const char* QVOperator::GetKeyword(uint32_t id)
{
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

enum : uint32_t {
    kErrorConcatenateFail = 1,
    kErrorGroup = 239,
    kErrorIsLeft = 268,
    kErrorIsRight = 269,
    kErrorCompareLeft = 198,
    kErrorCompareRight = 199,
    // Parse errors of "is" and of "begins" / "ends".
    kErrorIsAmong = 203,
    kErrorIsType = 204,
    kErrorIsNothing = 205,
    kErrorIsNoToken = 206,
    kErrorWith = 473,
    kErrorStrictArticle = 562,
    kErrorStrictBinary = 563,
    kErrorStrictType = 564,
};

// Kinds of the "is" node.
enum : uint32_t {
    kIsAmong = 1,
    kIsNotAmong = 2,
    kIs = 3,
    kIsIn = 4,
    kIsNot = 5,
    kIsNotIn = 6,
    kIsWithin = 7,
    kIsNotWithin = 8,
    kIsStrictly = 21,
    kIsNotStrictly = 22,
};

// The plurals after "is among the".
enum : uint32_t {
    kAmongLines = 1,
    kAmongItems = 2,
    kAmongWords = 3,
    kAmongKeys = 4,
    kAmongBytes = 5,
    kAmongOther = 6,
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

struct ArithmeticErrors {
    uint32_t left;
    uint32_t right;
    uint32_t numberWithArray; // 0: the operator is commutative
};

ArithmeticErrors ErrorsFor(uint32_t id)
{
    switch (id) {
    case kQVOperatorMultiply:
        return { 594, 595, 0 };
    case kQVOperatorDivide:
        return { 375, 376, 377 };
    case kQVOperatorDiv:
        return { 155, 156, 157 };
    case kQVOperatorMod:
        return { 318, 319, 320 };
    case kQVOperatorPlus:
        return { 394, 395, 0 };
    case kQVOperatorMinus:
        return { 312, 313, 314 };
    case kQVOperatorWrap:
        return { 643, 644, 645 };
    default:
        return { 400, 401, 0 };
    }
}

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

// Evaluates the operand and converts it to a double or an array. Only the
// left operand may be absent (unary "+" and "-"): it counts as 0.
bool EvalNumberOrArray(
    QVExecContext& context, QVExpression* operand, bool left, uint32_t error, QVExecValue& r_value)
{
    if (operand == nullptr) {
        if (!left) {
            context.Throw(error);
            return false;
        }
        StoreDouble(0, r_value);
        return true;
    }
    if (!context.EvalExpr(*operand, error, r_value)) return false;
    if (context.ConvertToNumberOrArray(r_value)) return true;
    QVExecValueRelease(r_value);
    context.Throw(error);
    return false;
}

// Whether the needle is one of the delimited parts of the text.
bool IsAmongParts(
    QVExecContext& context, QVStringRef needle, QVStringRef text, QVStringRef delimiter)
{
    QVStringCompareOption options = context.GetStringOptions();
    uint32_t length = QVStringGetLength(text);
    uint32_t delimiter_length = QVStringGetLength(delimiter);
    uint32_t start = 0;
    for (;;) {
        uint32_t found = length;
        QVRange range { start, length - start };
        QVRange hit { 0, 0 };
        if (start <= length && delimiter_length != 0
            && QVStringFind(text, range, delimiter, options, &hit))
            found = hit.offset;
        if (found > length) found = length;
        if (QVStringSubstringIsEqualTo(text, QVRange { start, found - start }, needle, options))
            return true;
        if (found >= length) return false;
        start = found + (hit.length != 0 ? hit.length : delimiter_length);
    }
}

bool IsAmongWords(QVExecContext& context, QVStringRef needle, QVStringRef text)
{
    QVStringCompareOption options = context.GetStringOptions();
    uint32_t length = QVStringGetLength(text);
    uint32_t index = 0;
    auto is_space = [](QVChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (index < length) {
        while (index < length && is_space(QVStringGetCharAtIndex(text, index)))
            index++;
        uint32_t start = index;
        while (index < length && !is_space(QVStringGetCharAtIndex(text, index)))
            index++;
        if (index > start
            && QVStringSubstringIsEqualTo(text, QVRange { start, index - start }, needle, options))
            return true;
    }
    return false;
}

} // namespace

QVParseResult QVOperator::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    switch (m_id) {
    case kQVOperatorThere:
        return QVParseNotImplemented(point);
    case kQVOperatorIs:
        return ParseIs(point);
    case kQVOperatorBegins:
    case kQVOperatorEnds: {
        QVTokenType type;
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("with")) {
            QVParseErrors().AddAtPoint(kErrorWith, point);
            return kQVParseError;
        }
        return kQVParseNormal;
    }
    default:
        return kQVParseNormal;
    }
}

QVParseResult QVOperator::ParseIs(QVScriptPoint& point)
{
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kErrorIsNothing, point);
        return kQVParseError;
    }
    bool negated = false;
    if (point.TokenIs("not")) {
        negated = true;
        m_kind = kIsNot;
        if (point.NextToken(type) != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kErrorIsNothing, point);
            return kQVParseError;
        }
    }
    if (point.TokenIs("strictly")) {
        m_kind = negated ? kIsNotStrictly : kIsStrictly;
        return ParseIsStrictly(point);
    }
    if (point.TokenIs("in")) {
        m_kind = negated ? kIsNotIn : kIsIn;
        SetPrecedence(8);
        return kQVParseNormal;
    }
    if (point.TokenIs("within")) {
        m_kind = negated ? kIsNotWithin : kIsWithin;
        return kQVParseNormal;
    }
    if (point.TokenIs("a") || point.TokenIs("an")) {
        if (point.NextToken(type) != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kErrorIsNoToken, point);
            return kQVParseError;
        }
        static const struct {
            const char* word;
            uint32_t type;
        } kTypes[] = { { "color", kQVTypeWordColor }, { "date", kQVTypeWordDate },
            { "integer", kQVTypeWordInteger }, { "boolean", kQVTypeWordBoolean },
            { "logical", kQVTypeWordBoolean }, { "number", kQVTypeWordNumber },
            { "point", kQVTypeWordPoint }, { "rect", kQVTypeWordRectangle },
            { "rectangle", kQVTypeWordRectangle }, { "array", kQVTypeWordArray },
            { "ascii", kQVTypeWordAscii } };
        for (const auto& entry : kTypes) {
            if (!point.TokenIs(entry.word)) continue;
            m_typeWord = entry.type;
            if (entry.type == kQVTypeWordAscii
                && (point.NextToken(type) != kQVParseNormal || !point.TokenIs("string"))) {
                QVParseErrors().AddAtPoint(kErrorIsType, point);
                return kQVParseError;
            }
            return kQVParsePostfix;
        }
        QVParseErrors().AddAtPoint(kErrorIsType, point);
        return kQVParseError;
    }
    if (point.TokenIs("among")) {
        m_kind = negated ? kIsNotAmong : kIsAmong;
        if (point.NextToken(type) != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kErrorIsNoToken, point);
            return kQVParseError;
        }
        if (point.TokenIs("the") && point.NextToken(type) != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kErrorIsNoToken, point);
            return kQVParseError;
        }
        static const struct {
            const char* word;
            uint32_t chunk;
        } kPlurals[] = { { "lines", kAmongLines }, { "items", kAmongItems },
            { "words", kAmongWords }, { "keys", kAmongKeys }, { "bytes", kAmongBytes },
            { "characters", 0 }, { "chars", 0 }, { "paragraphs", kAmongOther },
            { "sentences", kAmongOther }, { "truewords", kAmongOther }, { "tokens", kAmongOther },
            { "codepoints", kAmongOther }, { "codeunits", kAmongOther } };
        bool known = false;
        for (const auto& entry : kPlurals) {
            if (!point.TokenIs(entry.word)) continue;
            known = true;
            m_chunkType = entry.chunk;
            if (entry.chunk == 0) m_kind = negated ? kIsNotIn : kIsIn;
            break;
        }
        if (!known) {
            QVParseErrors().AddAtPoint(kErrorIsAmong, point);
            return kQVParseError;
        }
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result == kQVParseNormal && !point.TokenIs("of")) point.Backup();
        return kQVParseNormal;
    }
    // The plain "is" and "is not": the word starts the right operand.
    point.Backup();
    return kQVParseNormal;
}

QVParseResult QVOperator::ParseIsStrictly(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kErrorStrictArticle, point);
        return kQVParseError;
    }
    if (point.TokenIs("nothing")) {
        m_typeWord = kQVTypeWordNothing;
        return kQVParsePostfix;
    }
    if (!point.TokenIs("a") && !point.TokenIs("an")) {
        QVParseErrors().AddAtPoint(kErrorStrictArticle, point);
        return kQVParseError;
    }
    if (point.NextToken(type) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kErrorStrictType, point);
        return kQVParseError;
    }
    if (point.TokenIs("binary")) {
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("string")) {
            QVParseErrors().AddAtPoint(kErrorStrictBinary, point);
            return kQVParseError;
        }
        m_typeWord = kQVTypeWordBinaryString;
        return kQVParsePostfix;
    }
    static const struct {
        const char* word;
        uint32_t type;
    } kTypes[] = { { "nothing", kQVTypeWordNothing }, { "boolean", kQVTypeWordBoolean },
        { "array", kQVTypeWordArray }, { "string", kQVTypeWordString },
        { "integer", kQVTypeWordInteger }, { "real", kQVTypeWordReal } };
    for (const auto& entry : kTypes) {
        if (point.TokenIs(entry.word)) {
            m_typeWord = entry.type;
            return kQVParsePostfix;
        }
    }
    QVParseErrors().AddAtPoint(kErrorStrictType, point);
    return kQVParseError;
}

void QVOperator::EvalArithmetic(QVExecContext& context, QVExecValue& r_value)
{
    ArithmeticErrors errors = ErrorsFor(m_id);
    QVExecValue left = QVExecValueMakeNone();
    QVExecValue right = QVExecValueMakeNone();
    if (!EvalNumberOrArray(context, m_left, true, errors.left, left)) return;
    if (!EvalNumberOrArray(context, m_right, false, errors.right, right)) {
        QVExecValueRelease(left);
        return;
    }
    bool left_array = left.type == kQVExecValueTypeArray;
    bool right_array = right.type == kQVExecValueTypeArray;
    if (m_id == kQVOperatorPower && (left_array || right_array)) {
        context.Throw(left_array ? errors.left : errors.right);
    } else if (!left_array && !right_array) {
        double result = 0;
        if (QVMathScalar(context, m_id, left.doubleValue, right.doubleValue, result))
            StoreDouble(result, r_value);
    } else if (left_array && right_array) {
        QVArrayRef result = nullptr;
        if (QVMathArrayWithArray(context, static_cast<QVArrayRef>(left.valueRef), m_id,
                static_cast<QVArrayRef>(right.valueRef), QVMathArrayError(m_id), result)) {
            QVExecValueRelease(r_value);
            r_value = QVExecValueFromValue(result);
        }
    } else if (right_array && errors.numberWithArray != 0) {
        context.Throw(errors.numberWithArray);
    } else {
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

void QVOperator::EvalComparison(QVExecContext& context, uint32_t left_error, uint32_t right_error,
    uint32_t comparison, QVExecValue& r_value)
{
    QVValueRef left = nullptr;
    QVValueRef right = nullptr;
    if (!context.EvalExprAsValue(m_left, left_error, left)) return;
    if (!context.EvalExprAsValue(m_right, right_error, right)) {
        QVValueRelease(left);
        return;
    }
    bool equality = comparison == kCompareEqual || comparison == kCompareNotEqual;
    int32_t order = 0;
    if (!QVEngineCompareValues(context, left, right, equality, order)) {
        context.Throw(left_error);
    } else {
        bool result = false;
        switch (comparison) {
        case kCompareLess:
            result = order < 0;
            break;
        case kCompareLessOrEqual:
            result = order <= 0;
            break;
        case kCompareGreaterOrEqual:
            result = order >= 0;
            break;
        case kCompareGreater:
            result = order > 0;
            break;
        case kCompareEqual:
            result = order == 0;
            break;
        default:
            result = order != 0;
            break;
        }
        StoreBool(result, r_value);
    }
    QVValueRelease(left);
    QVValueRelease(right);
}

void QVOperator::EvalIs(QVExecContext& context, QVExecValue& r_value)
{
    bool negated = m_kind == kIsNot || m_kind == kIsNotIn || m_kind == kIsNotAmong
        || m_kind == kIsNotStrictly;
    bool result = false;
    if (m_kind == kIsStrictly || m_kind == kIsNotStrictly
        || ((m_kind == kIs || m_kind == kIsNot) && m_left == nullptr)) {
        QVValueRef value = nullptr;
        if (!context.EvalExprAsValue(m_right, kErrorIsLeft, value)) return;
        if (m_kind == kIsStrictly || m_kind == kIsNotStrictly) {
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
    if (m_kind == kIs || m_kind == kIsNot) {
        EvalComparison(context, kErrorCompareLeft, kErrorCompareRight,
            m_kind == kIs ? kCompareEqual : kCompareNotEqual, r_value);
        return;
    }
    if (m_kind == kIsWithin || m_kind == kIsNotWithin) {
        context.Throw(kQVScriptErrorNotImplemented);
        return;
    }
    if ((m_kind == kIsAmong || m_kind == kIsNotAmong) && m_chunkType == kAmongKeys) {
        QVNameRef key = nullptr;
        QVArrayRef array = nullptr;
        if (!context.EvalExprAsName(m_left, kErrorIsLeft, key)) return;
        if (!context.EvalExprAsArrayOrEmpty(m_right, array)) {
            QVValueRelease(key);
            context.Throw(kErrorIsRight);
            return;
        }
        QVValueRef found = nullptr;
        result
            = QVArrayFetchValue(array, context.IsCaseSensitive(), key, &found) && found != nullptr;
        QVValueRelease(key);
        QVValueRelease(array);
        StoreBool(result != negated, r_value);
        return;
    }
    if (m_chunkType == kAmongBytes || m_chunkType == kAmongOther) {
        context.Throw(kQVScriptErrorNotImplemented);
        return;
    }
    QVStringRef left = nullptr;
    QVStringRef right = nullptr;
    if (!context.EvalExprAsString(m_left, kErrorIsLeft, left)) return;
    if (!context.EvalExprAsString(m_right, kErrorIsRight, right)) {
        QVValueRelease(left);
        return;
    }
    if (m_kind == kIsIn || m_kind == kIsNotIn) {
        result = QVStringGetLength(left) != 0
            && QVStringContains(right, left, context.GetStringOptions());
    } else if (m_chunkType == kAmongWords) {
        result = IsAmongWords(context, left, right);
    } else {
        QVStringRef delimiter
            = m_chunkType == kAmongLines ? context.GetLineDelimiter() : context.GetItemDelimiter();
        result = IsAmongParts(context, left, right, delimiter);
    }
    QVValueRelease(left);
    QVValueRelease(right);
    StoreBool(result != negated, r_value);
}

void QVOperator::Eval(QVExecContext& context, QVExecValue& r_value)
{
    switch (m_id) {
    case kQVOperatorGrouping:
        if (m_right == nullptr) {
            context.Throw(kErrorGroup);
            return;
        }
        context.EvalExpr(*m_right, kErrorGroup, r_value);
        return;
    case kQVOperatorNot: {
        bool value = false;
        if (context.EvalExprAsTrueString(m_right, 339, value)) StoreBool(!value, r_value);
        return;
    }
    case kQVOperatorBitNot: {
        uint32_t value = 0;
        if (context.EvalExprAsUnsignedInteger(m_right, 340, value)) StoreUnsigned(~value, r_value);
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
    case kQVOperatorConcatenate: {
        QVValueRef left = nullptr;
        QVValueRef right = nullptr;
        if (!context.EvalExprAsValue(m_left, 118, left)) return;
        if (!context.EvalExprAsValue(m_right, 119, right)) {
            QVValueRelease(left);
            return;
        }
        if (QVValueGetTypeCode(left) == kQVValueTypeCodeData
            && QVValueGetTypeCode(right) == kQVValueTypeCodeData) {
            QVDataRef joined = nullptr;
            if (QVDataCreateWithData(
                    &joined, static_cast<QVDataRef>(left), static_cast<QVDataRef>(right))) {
                QVExecValueRelease(r_value);
                r_value = QVExecValueFromValue(joined);
            } else {
                context.Throw(kErrorConcatenateFail);
            }
        } else {
            QVStringRef left_text = nullptr;
            QVStringRef right_text = nullptr;
            QVStringRef joined = nullptr;
            if (!context.ConvertToString(left, left_text)) {
                context.Throw(118);
            } else if (!context.ConvertToString(right, right_text)) {
                context.Throw(119);
            } else if (!QVStringCreateWithStrings(&joined, left_text, right_text)) {
                context.Throw(kErrorConcatenateFail);
            } else {
                QVExecValueRelease(r_value);
                r_value = QVExecValueFromValue(joined);
            }
            QVValueRelease(left_text);
            QVValueRelease(right_text);
        }
        QVValueRelease(left);
        QVValueRelease(right);
        return;
    }
    case kQVOperatorConcatenateWithSpace: {
        QVStringRef left = nullptr;
        QVStringRef right = nullptr;
        if (!context.EvalExprAsString(m_left, 116, left)) return;
        if (!context.EvalExprAsString(m_right, 117, right)) {
            QVValueRelease(left);
            return;
        }
        QVStringRef joined = nullptr;
        if (QVStringCreateWithStringsAndSeparator(&joined, u' ', left, right)) {
            QVExecValueRelease(r_value);
            r_value = QVExecValueFromValue(joined);
        } else {
            context.Throw(kErrorConcatenateFail);
        }
        QVValueRelease(left);
        QVValueRelease(right);
        return;
    }
    case kQVOperatorLessThan:
        EvalComparison(context, 198, 199, kCompareLess, r_value);
        return;
    case kQVOperatorLessThanOrEqual:
        EvalComparison(context, 198, 199, kCompareLessOrEqual, r_value);
        return;
    case kQVOperatorGreaterThanOrEqual:
        EvalComparison(context, 198, 199, kCompareGreaterOrEqual, r_value);
        return;
    case kQVOperatorGreaterThan:
        EvalComparison(context, 198, 199, kCompareGreater, r_value);
        return;
    case kQVOperatorNotEqual:
        EvalComparison(context, 198, 199, kCompareNotEqual, r_value);
        return;
    case kQVOperatorEqual:
        EvalComparison(context, 198, 199, kCompareEqual, r_value);
        return;
    case kQVOperatorIs:
        EvalIs(context, r_value);
        return;
    case kQVOperatorContains:
    case kQVOperatorBegins:
    case kQVOperatorEnds: {
        uint32_t left_error = m_id == kQVOperatorContains ? 120 : 649;
        uint32_t right_error = m_id == kQVOperatorContains ? 121 : 648;
        QVStringRef left = nullptr;
        QVStringRef right = nullptr;
        if (!context.EvalExprAsString(m_left, left_error, left)) return;
        if (!context.EvalExprAsString(m_right, right_error, right)) {
            QVValueRelease(left);
            return;
        }
        QVStringCompareOption options = context.GetStringOptions();
        bool result = false;
        if (m_id == kQVOperatorContains)
            result = QVStringGetLength(right) != 0 && QVStringContains(left, right, options);
        else if (m_id == kQVOperatorBegins)
            result = QVStringBeginsWith(left, right, options, nullptr);
        else
            result = QVStringEndsWith(left, right, options, nullptr);
        QVValueRelease(left);
        QVValueRelease(right);
        StoreBool(result, r_value);
        return;
    }
    case kQVOperatorBitAnd:
    case kQVOperatorBitXor:
    case kQVOperatorBitOr: {
        uint32_t left_error = m_id == kQVOperatorBitAnd ? 16
            : m_id == kQVOperatorBitXor                 ? 630
                                                        : 372;
        uint32_t a = 0;
        uint32_t b = 0;
        if (!context.EvalExprAsUnsignedInteger(m_left, left_error, a)
            || !context.EvalExprAsUnsignedInteger(m_right, left_error + 1, b))
            return;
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
        if (!context.EvalExprAsTrueString(m_left, is_and ? 14 : 370, value)) return;
        if (value == is_and && !context.EvalExprAsTrueString(m_right, is_and ? 15 : 371, value))
            return;
        StoreBool(value, r_value);
        return;
    }
    default:
        QVExpression::Eval(context, r_value);
        return;
    }
}

void QVOperator::Dump(std::string& r_out) const
{
    r_out += "(";
    r_out += m_id == kQVOperatorGrouping ? "group" : GetKeyword(m_id);
    DumpOperands(r_out);
    r_out += ")";
}
