// Handler function calls.

#include "QVFunctionCall.h"

#include "QVEngineExec.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

QVParseResult QVFunctionCall::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    if (ParseParameterList(point, m_parameters) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorFunctionCallParameters, point);
        return kQVParseError;
    }
    NoteHooks();
    return kQVParseNormal;
}

void QVFunctionCall::Eval(QVExecContext& context, QVExecValue& r_value)
{
    CallHandler(context, true, m_line, m_column);
    if (context.HasError()) return;
    // The kind is read once: the copy below cannot change it.
    int32_t kind = QVExecResultKindValue;
    if (kind == kQVExecResultForError) {
        r_value.valueRef = QVValueRetain(kQVEmptyString);
        r_value.type = kQVExecValueTypeString;
        QVExecResultKindValue = kQVExecResultPlain;
        return;
    }
    QVVariable* result = QVExecResultVariable();
    if (result != nullptr) QVExecValueCopyInline(result->GetExecValue(), r_value);
    if (kind == kQVExecResultForValue) context.ClearResult();
}

void QVFunctionCall::Dump(std::string& r_out) const
{
    DumpCall("call", r_out);
}
