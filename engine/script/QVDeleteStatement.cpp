// The "delete" statement on variables: a whole variable, or one element of
// an array.

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

namespace {

enum : uint32_t {
    kErrorVariable = 78,
};

bool TokenIsDeclarationWord(QVScriptPoint& point)
{
    return point.TokenIs("local") || point.TokenIs("global") || point.TokenIs("variable")
        || point.TokenIs("var") || point.TokenIs("constant");
}

} // namespace

QVDeleteStatement::~QVDeleteStatement()
{
    QVExpressionDelete(m_variable);
}

// "delete" ("local" | "global" | "variable" | "var" | "constant") name
// [keys], or "delete" variable [keys].
QVParseResult QVDeleteStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) {
        // FIXME: deleting the selection comes with the object tree.
        return QVParseNotImplemented(point);
    }
    if (TokenIsDeclarationWord(point)) {
        m_declared = true;
        return QVCommandParseVisibleVariable(point, kErrorVariable, m_variable);
    }
    point.Backup();
    if (QVCommandTryVisibleVariable(point, m_variable) == kQVParseNormal) return kQVParseNormal;
    // FIXME: files, folders, URLs, the session and objects are deleted by
    // the file, network and object commands, which are still to come.
    point.NextToken(type);
    return QVParseNotImplemented(point);
}

void QVDeleteStatement::Exec(QVExecContext& context)
{
    // An element goes from its array; a variable named by a declaration
    // word goes away; a plain variable is emptied.
    bool done = false;
    if (m_declared || m_variable->GetKeyCount() != 0) {
        done = m_variable->Remove(context);
    } else {
        QVExecValue empty = QVExecValueFromValue(QVValueRetain(kQVEmptyString));
        done = m_variable->SetExecValue(context, empty, kQVVariableModeInto);
        QVExecValueRelease(empty);
    }
    if (!done) context.SetStatus(kQVExecStatusError);
}
