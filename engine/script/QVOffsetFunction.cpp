// The offset functions' evaluation: the operands, then the library's search
// in the function's chunk type.

#include "QVFunctionClasses.h"

#include "QVAutoValue.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVValue.h"

// Evaluates the skip first, 0 when it is absent, then the sought and the searched value, as data
// for the byte chunk type and as strings otherwise, and hands them to the library operation. Each
// value goes into its holder as soon as it is evaluated, so that an early return leaves nothing
// behind. The position is set after the operands, whose evaluation may have moved it, so that the
// operation's errors point at this function. The result gets its type last; a failed search leaves
// it none.
void QVOffsetFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    uint32_t skip = 0;
    QV_TRY_EXEC(
        context.EvalOptionalExprAsUnsignedInteger(GetOperand(2), 0, kQVExecErrorOffsetSkip, skip));
    QVAutoValueRef sought;
    QVAutoValueRef searched;
    if (m_chunkType == kChunkTypeByte) {
        QVDataRef data = nullptr;
        QV_TRY_EXEC(context.EvalExprAsData(GetOperand(0), kQVExecErrorOffsetSought, data));
        sought.Reset(data);
        QV_TRY_EXEC(context.EvalExprAsData(GetOperand(1), kQVExecErrorOffsetSearched, data));
        searched.Reset(data);
    } else {
        QVStringRef string = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(GetOperand(0), kQVExecErrorOffsetSought, string));
        sought.Reset(string);
        QV_TRY_EXEC(context.EvalExprAsString(GetOperand(1), kQVExecErrorOffsetSearched, string));
        searched.Reset(string);
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    uint32_t offset = 0;
    QV_TRY_EXEC(m_operation(context, sought, searched, skip, m_chunkType, offset));
    r_value.uintValue = offset;
    r_value.type = kQVExecValueTypeUInt;
}
