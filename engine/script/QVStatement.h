// The base of every statement node, and the clause readers that several
// statements share.
#pragma once

#include "QVKeywordEntry.h"
#include "QVScriptForward.h"

#include <stdint.h>

#include <string>

class QVStatement {
public:
    QVStatement() = default;
    QVStatement(const QVStatement&) = delete;
    QVStatement& operator=(const QVStatement&) = delete;
    // A statement does not delete the statement after it: lists are deleted
    // by walking them (QVStatementChainDelete).
    virtual ~QVStatement() = default;

    // The point stands after the statement's keyword (after the name, for a
    // command call). The base records the position and reads nothing.
    virtual QVParseResult Parse(QVScriptPoint& point);
    // Runs the statement and leaves its status in the context. A statement
    // that cannot run records an execution error and leaves the status error.
    virtual void Exec(QVExecContext& context);
    // A one-line description, for tests and debugging.
    virtual void Dump(std::string& r_out) const;

    // The same position rule as expressions and parse errors.
    void InitPoint(QVScriptPoint& point);

    uint16_t GetLine() const { return m_line; }
    uint16_t GetColumn() const { return m_column; }
    QVStatement* GetNext() const { return m_next; }
    void SetNext(QVStatement* next) { m_next = next; }

protected:
    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    QVStatement* m_next { nullptr };
};

// True when the current token is "else", where command parameters and
// clause lists end.
bool QVStatementTokenIsElse(QVScriptPoint& point);

// Deletes every statement of a chain, first to last.
void QVStatementChainDelete(QVStatement* first);

// Deletes a chain of chunk nodes linked through their own next link and
// empties the head.
void QVChunkChainDelete(QVChunk*& x_head);

// Object chunks joined by "and", ending (unread) at "else", "to" or the end
// of the line; an empty line gives an empty list. Errors 391 and 398.
QVParseResult QVStatementParseObjectList(
    QVScriptPoint& point, uint32_t destination_type, QVChunk*& r_head);

// After "with": modifier key function words separated by commas, added up as
// bits (1 shift, 2 command or control, 4 option or alt). Errors 393, 396, 397.
QVParseResult QVStatementParseModifierKeys(QVScriptPoint& point, uint16_t& r_bits);

// ["in" expression [unit]]: a delay and its unit, the function id of
// "millisec" (129), "sec" (192) or "ticks" (237, also when none is given).
// Without "in" nothing is read and there is no delay. Error 392.
QVParseResult QVStatementParseDelay(QVScriptPoint& point, QVExpression*& r_delay, uint32_t& r_unit);
// An optional time unit after a duration: the function id of "millisec",
// "sec" (also the chunk word "second") or "ticks" (also when none follows;
// another token is put back).
QVParseResult QVStatementParseTimeUnit(QVScriptPoint& point, uint32_t& r_unit);
