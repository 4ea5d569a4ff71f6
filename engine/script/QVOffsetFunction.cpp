// The offset functions' evaluation: the operands, then the library's search
// in the function's chunk type.

#include "QVFunctionClasses.h"

#include "QVAutoValue.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVValue.h"

void QVOffsetFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    uint32_t skip = 0;
    if (!context.EvalOptionalExprAsUnsignedInteger(GetOperand(2), 0, kQVExecErrorOffsetSkip, skip))
        return;
    QVAutoValueRef sought;
    QVAutoValueRef searched;
    if (m_chunkType == kChunkTypeByte) {
        QVDataRef data = nullptr;
        if (!context.EvalExprAsData(GetOperand(0), kQVExecErrorOffsetSought, data)) return;
        sought.Reset(data);
        if (!context.EvalExprAsData(GetOperand(1), kQVExecErrorOffsetSearched, data)) return;
        searched.Reset(data);
    } else {
        QVStringRef string = nullptr;
        if (!context.EvalExprAsString(GetOperand(0), kQVExecErrorOffsetSought, string)) return;
        sought.Reset(string);
        if (!context.EvalExprAsString(GetOperand(1), kQVExecErrorOffsetSearched, string)) return;
        searched.Reset(string);
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_operation == nullptr) {
        ThrowNotImplemented(context);
        return;
    }
    uint32_t offset = 0;
    if (!m_operation(context, sought, searched, skip, m_chunkType, offset)) return;
    r_value.uintValue = offset;
    r_value.type = kQVExecValueTypeUInt;
}
