// The menu commands of the interface: "domenu" runs the script of one of the
// standard menu items in the running object.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include "QVBase.h"

// The item text compared caselessly with the 32 item names, from the last to
// the first; the match's script runs in the context's object. An item that
// is not in the table puts "doMenu "<item>" not implemented" into "the
// result" and does not fail.
void QVInterfaceExecDoMenu(QVExecContext& context, QVStringRef item);

// "domenu" item.
class QVDoMenuStatement final : public QVKeywordStatement {
public:
    QVDoMenuStatement()
        : QVKeywordStatement("domenu")
    {
    }
    ~QVDoMenuStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_item;
};
