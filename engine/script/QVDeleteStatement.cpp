// The "delete" statement on variables: a whole variable, one element of an
// array, or chunks of variables' text.

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVEngineGlobals.h"

#include <algorithm>
#include <vector>

namespace {

bool TokenIsDeclarationWord(QVScriptPoint& point)
{
    return point.TokenIs("local") || point.TokenIs("global") || point.TokenIs("variable")
        || point.TokenIs("var") || point.TokenIs("constant");
}

} // namespace

QVDeleteStatement::~QVDeleteStatement()
{
    QVExpressionDelete(m_variable);
    QVChunkChainDelete(m_chunks);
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
        return QVCommandParseVisibleVariable(point, kQVParseErrorDeleteVariable, m_variable);
    }
    point.Backup();
    if (QVCommandTryVisibleVariable(point, m_variable) == kQVParseNormal) return kQVParseNormal;
    QVScriptPoint::Mark start = point.SaveMark();
    {
        QVSpeculativeParse quiet;
        if (QVStatementParseObjectList(point, kQVChunkDestination, m_chunks) == kQVParseNormal
            && m_chunks != nullptr && (m_chunks->IsVariableTextChunk() || AcceptsObjects()))
            return kQVParseNormal;
    }
    QVChunkChainDelete(m_chunks);
    point.RestoreMark(start);
    // FIXME: URLs and the session are deleted by the network commands,
    // which are still to come.
    point.NextToken(type);
    return QVParseNotImplemented(point);
}

// Every chunk must be one of a variable's text; each is marked as a whole
// unit (with its delimiter) and the ranges go, the later ones first so that
// the earlier offsets still hold.
void QVDeleteStatement::ExecChunks(QVExecContext& context)
{
    struct Marked {
        QVVarRef* variable;
        QVRange range;
    };
    std::vector<Marked> ranges;
    for (QVChunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->GetNext()) {
        if (!chunk->IsVariableTextChunk()) {
            context.Throw(kQVExecErrorMixedChunks);
            return;
        }
        QVVariableChunk marked;
        QV_TRY_EXEC(chunk->MarkVariable(context, kQVChunkMarkWhole, marked));
        uint32_t low = std::min(marked.mark.start, marked.mark.finish);
        uint32_t high = std::max(marked.mark.start, marked.mark.finish);
        ranges.push_back({ marked.variable, QVRangeMake(low, high - low) });
    }
    std::stable_sort(ranges.begin(), ranges.end(),
        [](const Marked& a, const Marked& b) { return a.range.offset > b.range.offset; });
    for (const Marked& marked : ranges)
        if (!marked.variable->DeleteRange(context, marked.range)) {
            if (!context.HasError()) context.SetStatus(kQVExecStatusError);
            return;
        }
}

void QVDeleteStatement::ExecObjects(QVExecContext& context, QVChunk*)
{
    context.Throw(kQVExecErrorMixedChunks);
}

void QVDeleteStatement::Exec(QVExecContext& context)
{
    if (m_chunks != nullptr) {
        if (m_chunks->IsVariableTextChunk())
            ExecChunks(context);
        else
            ExecObjects(context, m_chunks);
        return;
    }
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
