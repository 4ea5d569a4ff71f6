// The shared operations of built-in function nodes.

#include "QVBuiltinFunction.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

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

QVParseResult QVPendingFunction::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    return QVParseNotImplemented(point);
}
