// The statement base and the deletion of statement and chunk chains.

#include "QVStatement.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

// Supplies the behavior a statement class inherits where it overrides nothing, and frees statement
// and chunk chains by walking their next links.
QVParseResult QVStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    return kQVParseNormal;
}

void QVStatement::Exec(QVExecContext& context)
{
    context.Throw(kQVScriptErrorNotImplemented);
}

void QVStatement::Dump(std::string& r_out) const
{
    r_out += "statement";
}

void QVStatement::InitPoint(QVScriptPoint& point)
{
    point.GetErrorPosition(&m_line, &m_column);
}

void QVStatementChainDelete(QVStatement* first)
{
    while (first != nullptr) {
        // The next link is read first, because the node that holds it is gone after the delete.
        QVStatement* next = first->GetNext();
        delete first;
        first = next;
    }
}

void QVChunkChainDelete(QVChunk*& x_head)
{
    QVChunk* chunk = x_head;
    // Cleared before the walk, so the caller's head never points at a deleted chunk.
    x_head = nullptr;
    while (chunk != nullptr) {
        QVChunk* next = chunk->GetNext();
        QVExpressionDelete(chunk);
        chunk = next;
    }
}
