// The two process-wide lists of numbered script errors: the parse error list,
// filled while scripts compile, and the execution error list, filled while
// they run. Each failure appends one line "code,line,column" or
// "code,line,column,hint"; the engine holds no message texts for the codes.
#pragma once

#include "QVKeywordEntry.h"

#include "QVBase.h"
#include "QVObjectHandle.h"

#include <stdint.h>

class QVObject;
class QVScriptPoint;

// The handler in which the execution errors began (see
// QVExecutionErrorsNoteFailingHandler below); null while none failed.
extern QVNameRef g_executionFailingHandler;

class QVScriptErrorList {
public:
    // An addition is dropped only once more than this many lines are stored,
    // so a list holds at most one line more.
    static constexpr uint16_t kCapacity = 1024;

    enum class Kind { Parse, Execution };

    explicit constexpr QVScriptErrorList(Kind kind)
        : m_kind(kind)
    {
    }
    QVScriptErrorList(const QVScriptErrorList&) = delete;
    QVScriptErrorList& operator=(const QVScriptErrorList&) = delete;

    // At the script point's line and at the column where the token before its
    // current one began (at least 1); the hint is the current token's text.
    void AddAtPoint(uint32_t code, QVScriptPoint& point);
    // At a position, with an optional hint string (null or empty for none).
    void AddAt(uint32_t code, uint16_t line, uint16_t column, QVStringRef hint = nullptr);
    void AddAtWithNumber(uint32_t code, uint16_t line, uint16_t column, uint32_t number);
    void AddAtWithCString(uint32_t code, uint16_t line, uint16_t column, const char* hint);
    // The hint is the value's text as QVUtilValueToString gives it.
    void Add(uint32_t code, uint16_t line, uint16_t column, QVValueRef hint);
    // The common end of every addition.
    void AppendLine(uint32_t code, uint16_t line, uint16_t column, QVStringRef hint);

    // Appends the value's text as a further line, without code or position.
    void AppendText(QVValueRef value);
    // Replaces the text with a mutable copy of the string; while frozen no
    // addition reaches the list until it is cleared. The count and the first
    // position stay.
    void SetText(QVStringRef text, bool frozen);
    // An immutable copy of the text (empty when nothing was added). False
    // when memory runs out.
    bool CopyText(QVStringRef* r_text) const;
    void GetFirstPosition(uint16_t* r_line, uint16_t* r_column) const;
    // The code of the first line added since the list was cleared (the
    // error where a failure began); 0 while there is none.
    uint32_t GetFirstCode() const { return m_firstCode; }
    uint16_t GetCount() const { return m_count; }
    // Additions that reached the list (not dropped by a speculative parse or
    // a freeze), whether or not the cap let them in: how a parser tells that
    // an error was reported while it read something.
    uint32_t GetAdditionCount() const { return m_additions; }
    bool IsFrozen() const { return m_frozen; }
    // Forgets every line and the first position and unfreezes the list.
    // Clearing the execution list also forgets the object in which the last
    // execution error arose. Inline: every outermost message clears the
    // execution list, and most find nothing to clear.
    void Clear()
    {
        if (!IsClear()) ClearLines();
    }
    // Releases the text, for the script engine's shutdown (before the
    // foundation's). The list is empty afterwards.
    void Finalize();

private:
    // Nothing reached the list since it was last cleared, and for the
    // execution list no failing object or handler is recorded either.
    bool IsClear() const
    {
        return m_clear
            && (m_kind != Kind::Execution
                || (QVErrorObject.GetProxy() == nullptr && g_executionFailingHandler == nullptr));
    }
    void ClearLines();
    bool Accepts() const;
    void AppendLineAndRelease(
        uint32_t code, uint16_t line, uint16_t column, bool made, QVStringRef hint);
    bool TextIsEmpty() const;
    void NoteFirstPosition(uint16_t line, uint16_t column);

    Kind m_kind;
    QVStringRef m_text { nullptr }; // made on the first addition
    uint32_t m_firstCode { 0 };
    uint16_t m_firstLine { 0 };
    uint16_t m_firstColumn { 0 };
    uint16_t m_count { 0 };
    bool m_frozen { false };
    // Nothing reached the list since it was last cleared: clearing it again
    // has nothing to do (every outermost message clears the list).
    bool m_clear { false };
    uint32_t m_additions { 0 };
};

// The parse error list and the execution error list. Inline: every
// outermost message clears the execution list.
extern QVScriptErrorList g_parseErrorList;
extern QVScriptErrorList g_executionErrorList;
inline QVScriptErrorList& QVParseErrors()
{
    return g_parseErrorList;
}
inline QVScriptErrorList& QVExecutionErrors()
{
    return g_executionErrorList;
}

// The handler in which the execution errors began and the object whose
// script holds it: the first handler that failed since the execution list
// was cleared (clearing it forgets them). The name is borrowed; none while
// no handler failed.
void QVExecutionErrorsNoteFailingHandler(QVNameRef name, QVObject* holder);
QVNameRef QVExecutionErrorsGetFailingHandler();
QVObject* QVExecutionErrorsGetFailingObject();

// What a failed compile was: an object's own script, or text run in the
// object (the start-up script, "do" text).
enum class QVCompiledText : uint8_t { ObjectScript, TextRunInObject };

// Without a user interface, writes the first parse error of a compile that
// failed to the error output: its number, line and column and the object's
// long name. The line counts from the text's own first line: text compiled
// behind lines of a wrapper gives their number. Called once for each failed
// compile; the list is left as it is. A script read from a file behind lines
// of its own (a script-only stack's header line) also gives the file's line,
// so that the place can be found in the file.
void QVParseErrorsReportFailedCompile(const QVObject* object, QVCompiledText text,
    uint16_t wrapper_lines = 0, uint16_t file_lines_before = 0);

// Records the not-implemented error at the point's current token and answers
// the parse error: the parse of every node that this build cannot read yet.
QVParseResult QVParseNotImplemented(QVScriptPoint& point);
// The same for a node that begins at the next token: it reads that token
// first, so that it is the hint.
QVParseResult QVParseNotImplementedAtNextToken(QVScriptPoint& point);

// Releases what both lists hold; the script engine's last step at shutdown.
void QVScriptErrorListsFinalize();
