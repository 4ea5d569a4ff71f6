// The shared operations of built-in function nodes.

#include "QVBuiltinFunction.h"

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

// Gives built-in function nodes their shared dumping, operand parsing and evaluation. A
// fixed-operand function parses into m_operands, then Eval runs the bound operation or, without
// one, evaluates the operands and records the not-implemented error. Subclasses extend the dump by
// overriding DumpArguments.
void QVBuiltinFunction::Dump(std::string& r_out) const
{
    r_out += "(function ";
    r_out += m_keyword;
    DumpArguments(r_out);
    r_out += ")";
}

void QVBuiltinFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    (void)r_value;
    context.SetPosition(GetLine(), GetColumn());
    ThrowNotImplemented(context);
}

void QVBuiltinFunction::ThrowNotImplemented(QVExecContext& context) const
{
    QVStringRef word = nullptr;
    // The word is created just for the error's hint and released after the throw; if it cannot be
    // made, the memory error is reported instead.
    if (!QVStringCreateWithCString(m_keyword, &word)) {
        context.ThrowOutOfMemory();
        return;
    }
    context.Throw(kQVScriptErrorNotImplemented, word);
    QVValueRelease(word);
}

void QVBuiltinFunction::DumpArguments(std::string& r_out) const
{
    (void)r_out;
}

QVParseResult QVPendingFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    return QVParseNotImplemented(point);
}

// The maximum is cut to the six slots of m_operands, so a maximum of 8 becomes 6 and parsing is
// not told to fill past the array.
QVFixedOperandsFunction::QVFixedOperandsFunction(uint32_t function_id, const char* keyword,
    uint32_t minimum, uint32_t maximum, uint32_t parse_error, QVParseErrorPlace place)
    : QVBuiltinFunction(function_id, keyword)
    , m_minimum(minimum)
    , m_maximum(maximum < kMaximumFixedOperands ? maximum : kMaximumFixedOperands)
    , m_parseError(parse_error)
    , m_place(place)
{
}

QVParseResult QVFixedOperandsFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    if (ParseOperands(point, the_form, m_minimum, m_maximum, m_operands.Slots()) == kQVParseNormal)
        return kQVParseNormal;
    // Word placement reports at the function's own position, which InitPoint recorded before the
    // operands moved the point on.
    if (m_place == QVParseErrorPlace::Word) {
        QVParseErrors().AddAt(m_parseError, m_line, m_column);
        return kQVParseError;
    }
    return QVCommandParseFail(point, m_parseError);
}

void QVFixedOperandsFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    if (m_operation != nullptr) {
        context.SetPosition(GetLine(), GetColumn());
        // The operation writes to a local result, so r_value stays untouched when it leaves an
        // error.
        QVExecValue result = QVExecValueMakeNone();
        m_operation(context, m_operands.Slots(), GetOperandCount(), result);
        if (context.HasError()) {
            QVExecValueRelease(result);
            return;
        }
        QVExecValueMove(result, r_value);
        return;
    }
    // Operands are evaluated for their errors alone and their values dropped; the first failure
    // stops the loop.
    for (QVExpression* operand : m_operands) {
        if (operand == nullptr) continue;
        QVExecValue value = QVExecValueMakeNone();
        operand->Eval(context, value);
        QVExecValueRelease(value);
        if (context.HasError()) break;
    }
    context.SetPosition(GetLine(), GetColumn());
    ThrowNotImplemented(context);
}

uint32_t QVFixedOperandsFunction::GetOperandCount() const
{
    uint32_t count = 0;
    // Counts up to the first empty slot, so operands must fill the slots from the front without
    // gaps.
    while (count < kMaximumFixedOperands && m_operands[count] != nullptr)
        count++;
    return count;
}

void QVFixedOperandsFunction::DumpArguments(std::string& r_out) const
{
    for (uint32_t index = 0; index < GetOperandCount(); index++) {
        r_out += " ";
        QVExpressionDump(m_operands[index], r_out);
    }
}
