// The container commands add, subtract, multiply and divide, and combine and
// split, which turn an array into text and back.

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVLiteral.h"
#include "QVMathOperations.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVAutoExecValue.h"
#include "QVAutoValue.h"
#include "QVEngineGlobals.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

struct VerbErrors {
    // Parse: destination, keyword, source. Exec: source, destination,
    // mismatch, store.
    uint32_t parseDestination, parseKeyword, parseSource;
    uint32_t source, destination, mismatch, store;
};

// The running statements ask for their errors only where one is thrown: a
// counter's "add" runs by the million and throws none. Inline, so that the
// one error a computed source's evaluation is handed is one choice, with no
// table built.
__attribute__((always_inline)) inline VerbErrors ErrorsFor(uint32_t operation)
{
    switch (operation) {
    case kQVMathAdd:
        return { 6, 8, 7, 10, 9, 12, 11 };
    case kQVMathSubtract:
        return { 404, 406, 405, 579, 578, 581, 580 };
    case kQVMathMultiply:
        return { 252, 254, 253, 334, 333, 336, 335 };
    default:
        return { 80, 82, 81, 149, 148, 151, 150 };
    }
}

// A destination word that names no variable yet is bound as a new, empty
// variable, as any destination binds one: unless explicit variables are on
// or the word is a keyword (other than a property name) or a constant. The
// point stands on the word; it is left there.
void BindUnseenDestination(QVScriptPoint& point)
{
    QVNameRef name = point.GetTokenName();
    QVVarRef* reference = nullptr;
    if (point.FindVariable(name, reference) == kQVParseNormal) {
        QVAutoExpression found(reference);
        return;
    }
    if (QVExplicitVariablesFlag) return;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type != kQVFactorTypeProperty)
        return;
    QVAutoExpression constant;
    if (point.ParseConstant(constant.Out()) == kQVParseNormal) return;
    reference = nullptr;
    if (point.FindOrCreateVariable(name, kQVEmptyString, reference) == kQVParseNormal)
        QVAutoExpression bound(reference);
}

bool ConvertOperand(
    QVExecContext& context, QVExpression& expression, uint32_t error, QVExecValue& r_value)
{
    if (!context.EvalExpr(expression, error, r_value)) return false;
    if (context.ConvertToNumberOrArray(r_value)) return true;
    QVExecValueRelease(r_value);
    context.Throw(error);
    return false;
}

// The operation on the destination's and the source's numbers or arrays;
// false, having thrown, when they do not go together or the result fails.
bool CombineOperands(QVExecContext& context, uint32_t operation, const QVExecValue& source,
    const QVExecValue& destination, QVExecValue& r_result)
{
    if (source.type == kQVExecValueTypeArray) {
        if (destination.type != kQVExecValueTypeArray) {
            context.Throw(ErrorsFor(operation).mismatch);
            return false;
        }
        QVArrayRef array = nullptr;
        if (!QVMathArrayWithArray(context, static_cast<QVArrayRef>(destination.valueRef),
                operation, static_cast<QVArrayRef>(source.valueRef), QVMathArrayError(operation),
                array))
            return false;
        r_result = QVExecValueFromValue(array);
        return true;
    }
    if (destination.type == kQVExecValueTypeArray) {
        QVArrayRef array = nullptr;
        if (!QVMathArrayWithNumber(context, static_cast<QVArrayRef>(destination.valueRef),
                operation, source.doubleValue, array))
            return false;
        r_result = QVExecValueFromValue(array);
        return true;
    }
    double real = 0;
    bool done = QVMathScalar(context, operation, destination.doubleValue, source.doubleValue, real);
    r_result.doubleValue = real;
    r_result.type = kQVExecValueTypeDouble;
    return done;
}

// An entry with its key's text (a new reference) and its value (lent).
struct KeyedEntry {
    QVStringRef key;
    QVValueRef value;
};

// The entries in the order of their keys compared as exact text; false when
// memory for a key's text ran out. The caller releases the keys' texts.
bool SortedEntries(QVArrayRef array, std::vector<KeyedEntry>& r_entries)
{
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef value = nullptr;
    r_entries.reserve(QVArrayGetCount(array));
    while (QVArrayIterateKeys(array, &iterator, &key, &value)) {
        QVStringRef text = nullptr;
        if (!QVArrayKeyCopyString(key, &text)) return false;
        r_entries.push_back({ text, value });
    }
    std::sort(r_entries.begin(), r_entries.end(), [](const KeyedEntry& a, const KeyedEntry& b) {
        return QVStringCompareTo(a.key, b.key, kQVStringCompareExact) < 0;
    });
    return true;
}

void ReleaseKeys(std::vector<KeyedEntry>& entries)
{
    for (KeyedEntry& entry : entries)
        QVValueRelease(entry.key);
}

// Appends a key's text: an integer key's digits, with no string made.
bool AppendKey(QVStringRef text, QVArrayKey key)
{
    if (!QVArrayKeyIsInteger(key))
        return QVStringAppend(text, QVNameGetString(QVArrayKeyGetName(key)));
    QVNativeChar digits[kQVArrayKeyIntegerTextLimit];
    return QVStringAppendNativeChars(
        text, digits, QVArrayKeyFormatInteger(QVArrayKeyGetInteger(key), digits));
}

bool AppendValue(QVExecContext& context, QVStringRef text, QVValueRef value)
{
    QVAutoString part;
    if (!context.ConvertToString(value, part.Out())) {
        QVErrorReset();
        return false;
    }
    return QVStringAppend(text, part);
}

bool StoreText(QVArrayRef array, QVNameRef key, QVStringRef text)
{
    return QVArrayStoreValue(array, true, key, text);
}

QVNameRef IndexName(uint32_t index)
{
    QVAutoString text;
    QVNameRef name = nullptr;
    if (!QVStringFormat(text.Out(), "%u", index)) return nullptr;
    QVNameCreate(text, &name);
    return name;
}

// Columns of an array of column texts back into rows of cells.
bool CombineByColumn(QVExecContext& context, QVArrayRef array, QVStringRef& r_text)
{
    QVStringRef row_delimiter = context.GetRowDelimiter();
    QVStringRef column_delimiter = context.GetColumnDelimiter();
    std::vector<QVAutoArray> columns;
    uint32_t count = QVArrayGetCount(array);
    bool ok = true;
    uint32_t rows = 0;
    for (uint32_t index = 1; index <= count && ok; index++) {
        QVValueRef value = nullptr;
        QVAutoString text;
        QVArrayRef cells = nullptr;
        ok = QVArrayFetchValueAtIndex(array, index, &value) && value != nullptr
            && context.ConvertToString(value, text.Out())
            && QVStringSplit(text, row_delimiter, nullptr, context.GetStringOptions(), &cells);
        if (ok) {
            columns.emplace_back(cells);
            rows = std::max(rows, QVArrayGetCount(cells));
        }
    }
    QVAutoString result;
    ok = ok && QVStringCreateMutable(0, result.Out());
    for (uint32_t row = 1; row <= rows && ok; row++) {
        if (row > 1) ok = QVStringAppend(result, row_delimiter);
        for (size_t column = 0; column < columns.size() && ok; column++) {
            if (column > 0) ok = QVStringAppend(result, column_delimiter);
            QVValueRef cell = nullptr;
            if (ok && QVArrayFetchValueAtIndex(columns[column], row, &cell) && cell != nullptr)
                ok = AppendValue(context, result, cell);
        }
    }
    if (!ok) return false;
    r_text = result.Take();
    return true;
}

// Rows of cells into an array of column texts, keyed by column number.
bool SplitByColumn(QVExecContext& context, QVStringRef text, QVArrayRef& r_array)
{
    QVStringRef row_delimiter = context.GetRowDelimiter();
    QVStringRef column_delimiter = context.GetColumnDelimiter();
    QVStringCompareOption options = context.GetStringOptions();
    QVAutoArray rows;
    if (!QVStringSplit(text, row_delimiter, nullptr, options, rows.Out())) return false;
    std::vector<QVAutoString> columns;
    uint32_t row_count = QVArrayGetCount(rows);
    bool ok = true;
    for (uint32_t row = 1; row <= row_count && ok; row++) {
        QVValueRef line = nullptr;
        QVAutoArray cells;
        QVAutoString line_text;
        ok = QVArrayFetchValueAtIndex(rows, row, &line)
            && context.ConvertToString(line, line_text.Out())
            && QVStringSplit(line_text, column_delimiter, nullptr, options, cells.Out());
        uint32_t cell_count = ok ? QVArrayGetCount(cells) : 0;
        while (ok && columns.size() < cell_count) {
            QVAutoString column;
            ok = QVStringCreateMutable(0, column.Out());
            // A column that starts late has empty cells in the rows above:
            // the delimiters between them (the one before this row's cell
            // comes below).
            for (uint32_t above = 2; ok && above < row; above++)
                ok = QVStringAppend(column, row_delimiter);
            if (ok) columns.push_back(std::move(column));
        }
        for (size_t column = 0; column < columns.size() && ok; column++) {
            if (row > 1) ok = QVStringAppend(columns[column], row_delimiter);
            QVValueRef cell = nullptr;
            if (ok && column < cell_count
                && QVArrayFetchValueAtIndex(cells, static_cast<uint32_t>(column + 1), &cell)
                && cell != nullptr)
                ok = AppendValue(context, columns[column], cell);
        }
    }
    QVAutoArray result;
    ok = ok && QVArrayCreateMutable(result.Out());
    for (size_t column = 0; column < columns.size() && ok; column++) {
        QVAutoName key(IndexName(static_cast<uint32_t>(column + 1)));
        ok = key != nullptr && StoreText(result, key, columns[column]);
    }
    if (!ok) return false;
    r_array = result.Take();
    return true;
}

} // namespace

// Arithmetic.

QVArithmeticStatement::QVArithmeticStatement(const char* keyword, uint32_t operation)
    : QVKeywordStatement(keyword)
    , m_operation(operation)
{
}

QVArithmeticStatement::~QVArithmeticStatement()
{
    if (m_chunkDestination != nullptr)
        QVExpressionDelete(m_chunkDestination);
    else
        QVExpressionDelete(m_destination);
}

QVParseResult QVArithmeticStatement::ParseDestination(QVScriptPoint& point)
{
    // A word naming a variable (or one the script has not used yet) is the
    // variable with its keys; anything else is a chunk.
    uint32_t error = ErrorsFor(m_operation).parseDestination;
    QVTokenType type;
    if (point.PeekToken(type) == kQVParseNormal && type == kQVTokenTypeWord) {
        point.NextToken(type);
        BindUnseenDestination(point);
        QVVarRef* found = nullptr;
        bool variable = point.FindVariable(point.GetTokenName(), found) == kQVParseNormal;
        QVExpressionDelete(found);
        QVExpression* constant = nullptr;
        bool is_constant = !variable && point.ParseConstant(constant) == kQVParseNormal;
        QVExpressionDelete(constant);
        point.Backup();
        if (variable) return QVCommandParseVisibleVariable(point, error, m_destination);
        if (is_constant) return QVCommandParseFail(point, error);
    }
    // A chunk that does not parse is the verb's destination error alone.
    m_chunkDestination = new (std::nothrow) QVChunk(kQVChunkDestination);
    bool parsed = false;
    if (m_chunkDestination != nullptr) {
        QVSpeculativeParse quiet;
        parsed = m_chunkDestination->Parse(point, kQVParseFormPlain) == kQVParseNormal;
    }
    // A chunk of a value (a constant, a literal) has nowhere to keep the
    // result: only a variable's, an object's or a URL's takes it.
    if (!parsed
        || (m_chunkDestination->GetVariableRef() == nullptr
            && m_chunkDestination->HasNoObjectParts()
            && m_chunkDestination->GetUrlAddress() == nullptr))
        return QVCommandParseFail(point, error);
    if (m_chunkDestination->IsPlainVariable()) m_destination = m_chunkDestination->GetVariableRef();
    return kQVParseNormal;
}

QVParseResult QVArithmeticStatement::ParseSource(QVScriptPoint& point)
{
    if (point.ParseExpression(kQVExpressionWhole, m_source.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, ErrorsFor(m_operation).parseSource);
    // A chunk of a variable answers the variable's reference too: only the
    // reference itself is a plain read.
    QVVarRef* reference = m_source->GetVariableRef();
    if (reference != nullptr && static_cast<QVExpression*>(reference) == m_source.Get())
        m_sourceVariable = reference;
    if (m_source->IsNumberLiteral()) {
        m_sourceNumber = static_cast<QVLiteral*>(m_source.Get())->GetNumber();
        m_sourceIsNumber = true;
    }
    return kQVParseNormal;
}

QVParseResult QVArithmeticStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    VerbErrors errors = ErrorsFor(m_operation);
    bool destination_first = m_operation == kQVMathMultiply || m_operation == kQVMathDivide;
    if ((destination_first ? ParseDestination(point) : ParseSource(point)) != kQVParseNormal)
        return kQVParseError;
    // The keyword may be left out.
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return QVCommandParseFail(point, errors.parseKeyword);
    if (result == kQVParseNormal) {
        bool keyword = false;
        if (m_operation == kQVMathAdd)
            keyword = point.TokenIs("to") || point.TokenIs("rel") || point.TokenIs("relative");
        else if (m_operation == kQVMathSubtract)
            keyword = point.TokenIs("from");
        else
            keyword = point.TokenIs("by") || point.TokenIs("after") || point.TokenIs("as")
                || point.TokenIs("at") || point.TokenIs("before") || point.TokenIs("into")
                || point.TokenIs("onto") || point.TokenIs("aligned") || point.TokenIs("newest");
        if (!keyword) point.Backup();
    }
    result = destination_first ? ParseSource(point) : ParseDestination(point);
    if (result != kQVParseNormal) return result;
    // Whether the in-place way may be tried at all: told once here, so that
    // every other "add" pays one test for it.
    auto plain = [](const QVVarRef* reference) {
        return reference != nullptr && reference->GetKeyCount() == 0 && !reference->IsParameter();
    };
    m_inPlace = (m_operation == kQVMathAdd || m_operation == kQVMathSubtract)
        && plain(m_destination) && (m_sourceIsNumber || plain(m_sourceVariable));
    return kQVParseNormal;
}

// The operands are released by hand: every "add" of a counting loop runs
// here, and holders would cost a dozen instructions a run for emptying
// values the fast path never fills.
inline bool QVArithmeticStatement::AddOrSubtractInPlace(QVExecContext& context)
{
    double b = m_sourceNumber;
    if (m_sourceVariable != nullptr) {
        QVVariable* from = m_sourceVariable->ResolvePlainVariable(context);
        if (from == nullptr || from->GetExecValue().type != kQVExecValueTypeDouble) return false;
        b = from->GetExecValue().doubleValue;
    }
    QVVariable* to = m_destination->ResolvePlainVariable(context);
    if (to == nullptr || to->GetExecValue().type != kQVExecValueTypeDouble) return false;
    const double a = to->GetExecValue().doubleValue;
    const double real = m_operation == kQVMathAdd ? a + b : a - b;
    // Overflow (a result no longer finite from finite operands) is the
    // general way's to report.
    if (!std::isfinite(real) && std::isfinite(a) && std::isfinite(b)) return false;
    // The variable holds a double: the new one takes its place, and the
    // change hook runs as after any store.
    to->ReplaceDouble(real);
    to->Synchronize(context, true);
    return true;
}

void QVArithmeticStatement::Exec(QVExecContext& context)
{
    // A plain variable holding a number changed by a number literal or by
    // another such variable: no evaluation, no conversion, no call.
    if (m_inPlace && AddOrSubtractInPlace(context)) return;
    QVExecValue source = QVExecValueMakeNone();
    QVExecValue destination = QVExecValueMakeNone();
    // A number literal is its number, as the in-place way takes it.
    if (m_sourceIsNumber) {
        source.doubleValue = m_sourceNumber;
        source.type = kQVExecValueTypeDouble;
    } else {
        QV_TRY_EXEC(ConvertOperand(context, *m_source, ErrorsFor(m_operation).source, source));
    }
    // A plain variable holding a number, changed by a number: no container,
    // no conversion.
    QVVariable* direct
        = m_destination != nullptr ? m_destination->ResolvePlainVariable(context) : nullptr;
    if (direct != nullptr && direct->GetExecValue().type == kQVExecValueTypeDouble
        && source.type == kQVExecValueTypeDouble) {
        const double a = direct->GetExecValue().doubleValue;
        const double b = source.doubleValue;
        double real = 0;
        // A sum or a difference is made here, as the in-place way makes it;
        // its overflow, and every other operation, is the library's.
        bool adds = m_operation == kQVMathAdd || m_operation == kQVMathSubtract;
        if (adds) real = m_operation == kQVMathAdd ? a + b : a - b;
        if ((!adds || (!std::isfinite(real) && std::isfinite(a) && std::isfinite(b)))
            && !QVMathScalar(context, m_operation, a, b, real))
            return;
        direct->ReplaceDouble(real);
        direct->Synchronize(context, true);
        return;
    }
    if (m_destination != nullptr && m_destination->NamesOneElement()) {
        ExecOnElement(context, source);
        return;
    }
    QVExpression& target = m_destination != nullptr
        ? static_cast<QVExpression&>(*m_destination)
        : static_cast<QVExpression&>(*m_chunkDestination);
    if (!ConvertOperand(context, target, ErrorsFor(m_operation).destination, destination)) {
        QVExecValueRelease(source);
        return;
    }
    QVExecValue result = QVExecValueMakeNone();
    bool done = CombineOperands(context, m_operation, source, destination, result);
    QVExecValueRelease(source);
    QVExecValueRelease(destination);
    if (!done) {
        QVExecValueRelease(result);
        return;
    }
    if (m_destination == nullptr) {
        if (!m_chunkDestination->SetValue(context, QVPutStatement::kInto, result, false))
            context.Throw(ErrorsFor(m_operation).store);
    } else if (!m_destination->SetExecValue(context, result, kQVVariableModeInto)) {
        context.SetStatus(kQVExecStatusError);
    }
    QVExecValueRelease(result);
}

void QVArithmeticStatement::ExecOnElement(QVExecContext& context, QVExecValue& x_source)
{
    QVVarRef::Element element;
    if (!m_destination->EvalElement(context, element)) {
        QVExecValueRelease(x_source);
        if (context.HasError()) context.Throw(ErrorsFor(m_operation).destination);
        return;
    }
    // A number added to or taken from a number the array holds in its
    // entry (a counter): one search of the array, no value made.
    if (x_source.type == kQVExecValueTypeDouble && element.path == nullptr
        && (m_operation == kQVMathAdd || m_operation == kQVMathSubtract)) {
        double number = m_operation == kQVMathAdd ? x_source.doubleValue : -x_source.doubleValue;
        bool done = false;
        bool ok = element.variable->AddToElement(context, element.key, number, done);
        if (!ok) context.SetStatus(kQVExecStatusError);
        if (!ok || done) {
            QVVarRef::ReleaseElement(element);
            return;
        }
    }
    QVExecValue destination = QVExecValueMakeNone();
    QVVarRef::ReadElement(context, element, destination);
    bool read = !context.HasError();
    if (!read || !context.ConvertToNumberOrArray(destination)) {
        QVExecValueRelease(destination);
        QVExecValueRelease(x_source);
        QVVarRef::ReleaseElement(element);
        context.Throw(ErrorsFor(m_operation).destination);
        return;
    }
    QVExecValue result = QVExecValueMakeNone();
    bool done = CombineOperands(context, m_operation, x_source, destination, result);
    QVExecValueRelease(x_source);
    QVExecValueRelease(destination);
    if (done && !QVVarRef::WriteElement(context, element, result, kQVVariableModeInto))
        context.SetStatus(kQVExecStatusError);
    QVExecValueRelease(result);
    QVVarRef::ReleaseElement(element);
}

// combine and split.

QVCombineStatement::~QVCombineStatement()
{
    QVExpressionDelete(m_target);
}

QVParseResult QVCombineStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (QVCommandParseVisibleVariable(point, kQVParseErrorCombineVariable, m_target)
        != kQVParseNormal)
        return kQVParseError;
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal
        || !(point.TokenIs("with") || point.TokenIs("by") || point.TokenIs("using")
            || point.TokenIs("library")))
        return QVCommandParseFail(point, kQVParseErrorCombineWith);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCombineDelimiter);
    if (point.TokenIs("row")) {
        m_mode = kByRow;
    } else if (point.TokenIs("column")) {
        m_mode = kByColumn;
    } else {
        point.Backup();
        if (point.ParseExpression(kQVExpressionSingleFactor, m_first.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorCombineDelimiter);
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result == kQVParseNormal && point.TokenIs("and")) {
            if (point.ParseExpression(kQVExpressionSingleFactor, m_second.Out()) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorCombineDelimiter);
        } else if (result == kQVParseNormal) {
            point.Backup();
        }
    }
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    if (!point.TokenIs("as")) {
        point.Backup();
        return kQVParseNormal;
    }
    const QVKeywordEntry* entry = nullptr;
    if (m_second != nullptr || m_mode != kDelimiters || point.NextToken(type) != kQVParseNormal
        || point.LookupKeyword(kQVKeywordTableStatement, entry) != kQVParseNormal
        || !point.TokenIs("set"))
        return QVCommandParseFail(point, kQVParseErrorCombineSet);
    m_mode = kAsSet;
    return kQVParseNormal;
}

void QVCombineStatement::Exec(QVExecContext& context)
{
    QVAutoString first;
    QVAutoString second;
    if (m_mode == kByRow) {
        first = QVAutoString::Retained(context.GetRowDelimiter());
    } else if (m_mode != kByColumn) {
        QV_TRY_EXEC(context.EvalExprAsString(m_first, kQVExecErrorCombineValue, first.Out()));
        if (m_second != nullptr
            && !context.EvalExprAsString(m_second, kQVExecErrorCombineValue, second.Out()))
            return;
    }
    QVAutoValueRef value;
    bool ok = context.EvalExprAsValue(m_target, kQVExecErrorCombineValue, value.Out());
    QVAutoExecValue result;
    if (ok && m_combine) {
        QVAutoArray array;
        QVAutoString text;
        // A text that is no array combines as the empty array.
        if (!context.ConvertToArray(value, false, array.Out())) {
            QVErrorReset();
            ok = QVArrayCreateMutable(array.Out());
        }
        if (ok && m_mode == kByColumn) {
            ok = CombineByColumn(context, array, text.Out());
        } else if (ok) {
            ok = QVStringCreateMutable(0, text.Out());
            if (m_mode == kAsSet) {
                uintptr_t iterator = 0;
                QVArrayKey key {};
                QVValueRef element = nullptr;
                bool any = false;
                while (ok && QVArrayIterateKeys(array, &iterator, &key, &element)) {
                    if (any) ok = QVStringAppend(text, first);
                    ok = ok && AppendKey(text, key);
                    any = true;
                }
            } else {
                std::vector<KeyedEntry> entries;
                ok = ok && SortedEntries(array, entries);
                for (size_t index = 0; index < entries.size() && ok; index++) {
                    if (index > 0) ok = QVStringAppend(text, first);
                    if (ok && second != nullptr)
                        ok = QVStringAppend(text, entries[index].key)
                            && QVStringAppend(text, second);
                    ok = ok && AppendValue(context, text, entries[index].value);
                }
                ReleaseKeys(entries);
            }
        }
        if (ok) result.Reset(QVExecValueFromValue(text.Take()));
    } else if (ok) {
        QVAutoString text;
        QVAutoArray array;
        ok = context.ConvertToString(value, text.Out());
        if (ok && m_mode == kByColumn) {
            ok = SplitByColumn(context, text, array.Out());
        } else if (ok && m_mode == kAsSet) {
            QVAutoArray pieces;
            ok = QVStringSplit(text, first, nullptr, context.GetStringOptions(), pieces.Out())
                && QVArrayCreateMutable(array.Out());
            uint32_t count = ok ? QVArrayGetCount(pieces) : 0;
            for (uint32_t index = 1; index <= count && ok; index++) {
                QVValueRef piece = nullptr;
                QVAutoName key;
                QVAutoString piece_text;
                ok = QVArrayFetchValueAtIndex(pieces, index, &piece)
                    && context.ConvertToString(piece, piece_text.Out())
                    && QVNameCreate(piece_text, key.Out())
                    && QVArrayStoreValue(array, context.IsCaseSensitive(), key, kQVTrue);
            }
        } else if (ok) {
            ok = QVStringSplit(text, first, second, context.GetStringOptions(), array.Out());
        }
        if (ok) result.Reset(QVExecValueFromValue(array.Take()));
    }
    if (!ok) {
        QVErrorReset();
        if (context.GetStatus() != kQVExecStatusError) context.Throw(kQVExecErrorCombineValue);
        return;
    }
    if (!m_target->SetExecValue(context, result.InOut(), kQVVariableModeInto))
        context.SetStatus(kQVExecStatusError);
}
