// Functions without operands.

#include "QVParameterlessFunction.h"

#include "QVExecContext.h"

#include "QVCommandParsing.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

QVParseResult QVParameterlessFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    if (ParseOperands(point, the_form, 0, 0, nullptr) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorParameterlessOperands);
    return kQVParseNormal;
}

void QVParameterlessFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (m_getter == nullptr) {
        QVBuiltinFunction::Eval(context, r_value);
        return;
    }
    QVExecValue result = QVExecValueMakeNone();
    m_getter(context, result);
    if (context.HasError()) {
        QVExecValueRelease(result);
        return;
    }
    if (m_info.resultType != kQVFunctionResultOwnType) result.type = m_info.resultType;
    QVExecValueMove(result, r_value);
}
