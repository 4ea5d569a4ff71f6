// The execution context: construction and settings, error recording, "it",
// "the result", variables by name, and script text run at run time.

#include "QVExecContext.h"

#include "QVAbortKey.h"
#include "QVAutoExpression.h"
#include "QVCommandCall.h"
#include "QVContainer.h"
#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVNativeStack.h"
#include "QVNodeFactories.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVAutoExecValue.h"
#include "QVEngineGlobals.h"
#include "QVSystemServices.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

// Gives running statements their error status, text and number settings, and access to "it", "the
// result" and variables by name. An error travels two ways: as a line in the execution error list
// and as the context's status, which EvalExpr and the text runners test after running a node. The
// result and its kind lie outside the contexts, so nested runs write the same ones. Text given at
// run time is parsed whole before it runs: an expression in this context, statements in a second
// context that starts from this one's settings and reports failure through the caller's status.
int32_t QVExecResultKindValue = kQVExecResultPlain;
QVExecContext* QVExecCurrentCallContext = nullptr;

// Do-text errors.
enum : uint32_t {
    kDoErrorAborted = 160,
    kDoErrorParse = 161,
    kDoErrorExec = 162,
    kDoErrorLine = 165,
    kDoErrorNotAWord = 166,
    kDoErrorStructureWord = 167,
    kExpressionTextError = 831,
};

// The slots keep their old pointers after the release, so the caller must overwrite them, as
// ResetSettings does, before anything reads them.
void QVExecContext::ReleaseDelimiters()
{
    if (m_itemDelimiter != nullptr) QVValueRelease(m_itemDelimiter);
    if (m_columnDelimiter != nullptr) QVValueRelease(m_columnDelimiter);
    if (m_lineDelimiter != nullptr) QVValueRelease(m_lineDelimiter);
    if (m_rowDelimiter != nullptr) QVValueRelease(m_rowDelimiter);
}

__attribute__((noinline)) void QVExecContext::ResetSettings()
{
    if (m_mayHoldDelimiters) ReleaseDelimiters();
    // A fresh context supplies the defaults, so they are written down in one place. Status,
    // object, handler and position are not settings in this sense and stay.
    QVExecContext defaults;
    m_partId = defaults.m_partId;
    m_itemDelimiter = nullptr;
    m_columnDelimiter = nullptr;
    m_lineDelimiter = nullptr;
    m_rowDelimiter = nullptr;
    m_numberFormatWidth = defaults.m_numberFormatWidth;
    m_numberFormatTrailing = defaults.m_numberFormatTrailing;
    m_numberFormatForce = defaults.m_numberFormatForce;
    m_centuryCutoff = defaults.m_centuryCutoff;
    m_stringOptions = defaults.m_stringOptions;
    m_execFlags = defaults.m_execFlags;
    m_mayHoldDelimiters = false;
    m_settingsChanged = false;
}

void QVExecContext::Replace(QVStringRef& x_slot, QVStringRef value)
{
    // Raised even when the slot already holds this very string.
    m_settingsChanged = true;
    if (x_slot == value) return;
    if (value != nullptr) {
        // The new string is retained before the old one is released. m_mayHoldDelimiters is raised
        // here but not lowered when a slot becomes null; it says that there may be something to
        // release, not that there is.
        QVValueRetain(value);
        m_mayHoldDelimiters = true;
    }
    QVValueRelease(x_slot);
    x_slot = value;
}

// Copies the delimiter pointers without taking references and overwrites this context's own
// without releasing them. The target should therefore hold none, and RetainDelimiters must follow
// if it is to own what it now points to.
void QVExecContext::CopySettings(const QVExecContext& source)
{
    m_status = source.m_status;
    m_object = source.m_object;
    m_partId = source.m_partId;
    m_parentScript = source.m_parentScript;
    m_handlerList = source.m_handlerList;
    m_handler = source.m_handler;
    m_itemDelimiter = source.m_itemDelimiter;
    m_columnDelimiter = source.m_columnDelimiter;
    m_lineDelimiter = source.m_lineDelimiter;
    m_rowDelimiter = source.m_rowDelimiter;
    m_mayHoldDelimiters = source.m_mayHoldDelimiters;
    m_numberFormatWidth = source.m_numberFormatWidth;
    m_numberFormatTrailing = source.m_numberFormatTrailing;
    m_numberFormatForce = source.m_numberFormatForce;
    m_centuryCutoff = source.m_centuryCutoff;
    m_line = source.m_line;
    m_column = source.m_column;
    m_stringOptions = source.m_stringOptions;
    // The low four flag bits come from the source and the high four stay: 0xA3 here and 0x35 in
    // the source give 0xA5.
    m_execFlags = static_cast<uint8_t>((m_execFlags & ~0x0Fu) | (source.m_execFlags & 0x0Fu));
    m_settingsChanged = true;
}

void QVExecContext::RetainDelimiters()
{
    for (QVStringRef delimiter :
        { m_itemDelimiter, m_columnDelimiter, m_lineDelimiter, m_rowDelimiter })
        if (delimiter != nullptr) QVValueRetain(delimiter);
}

void QVExecContext::Throw(uint32_t code, QVValueRef hint)
{
    if (hint != nullptr)
        QVExecutionErrors().Add(code, m_line, m_column, hint);
    else
        QVExecutionErrors().AddAt(code, m_line, m_column);
    // Set whether or not the list took the line: a frozen list drops it, yet the script must still
    // stop.
    m_status = kQVExecStatusError;
}

void QVExecContext::ThrowWithNumber(uint32_t code, uint32_t number)
{
    QVExecutionErrors().AddAtWithNumber(code, m_line, m_column, number);
    m_status = kQVExecStatusError;
}

void QVExecContext::ThrowOutOfMemory()
{
    // The foundation's out-of-memory error exists from start-up, so its
    // message is at hand when nothing more can be allocated.
    QVErrorThrowOutOfMemory();
    // The message is read from the pending error, so the reset has to come after it.
    Throw(kQVExecErrorFailed, QVErrorGetMessage(QVErrorPeek()));
    QVErrorReset();
}

void QVExecContext::ThrowUserError(QVStringRef text)
{
    QVStringRef copy = nullptr;
    if (QVStringCopy(text, &copy)) {
        // Freezing keeps the thrown text as it is: the lines that Throw would add while the error
        // passes outwards are dropped until the list is cleared. SetText makes its own copy, so
        // this one is released.
        QVExecutionErrors().SetText(copy, true);
        QVValueRelease(copy);
    } else {
        // Without memory the text is lost, but the status below still reports an error.
        QVErrorReset();
    }
    m_status = kQVExecStatusError;
}

bool QVExecContext::EvalExpr(QVExpression& expression, uint32_t code, QVExecValue& r_value)
{
    // Expressions nest through this call, so the native stack is tested before going one level
    // deeper.
    if (QVScriptNativeStackExhausted()) {
        Throw(kQVExecErrorTooDeep);
        return false;
    }
    QVExecValue value = QVExecValueMakeNone();
    expression.Eval(*this, value);
    if (HasError()) {
        QVExecValueRelease(value);
        // The caller's code lands behind the lines recorded further in, so the list reads from the
        // innermost failure outwards. r_value is not touched on failure.
        Throw(code);
        return false;
    }
    QVExecValueAssign(value, r_value);
    return true;
}

// "It".

QVVarRef* QVExecContext::GetItVariable() const
{
    return m_handler != nullptr ? m_handler->ReachItVariable() : nullptr;
}

bool QVExecContext::SetItToExecValue(QVExecValue& x_value)
{
    QVVarRef* it = GetItVariable();
    if (it == nullptr) {
        // This call takes over the value, so it has to be released even when there is no "it" to
        // hold it.
        QVExecValueRelease(x_value);
        return false;
    }
    return it->SetExecValue(*this, x_value, kQVVariableModeInto);
}

bool QVExecContext::SetItToValue(QVValueRef value)
{
    // SetItToExecValue uses up a reference and the caller keeps its own, hence the retain.
    QVExecValue typed = QVExecValueFromValue(QVValueRetain(value));
    return SetItToExecValue(typed);
}

bool QVExecContext::SetItToEmpty()
{
    return SetItToValue(kQVEmptyString);
}

// "The result".

void QVExecContext::ClearResult()
{
    QVExecResultKindValue = kQVExecResultPlain;
    if (QVVariable* result = QVExecResultVariable()) result->Clear();
}

void QVExecContext::TakeServicesResult()
{
    QVValueRef message = QVServicesPeekResult();
    if (message == nullptr) {
        ClearResult();
        return;
    }
    // The message was only peeked at, so it is stored before the services let go of it.
    SetResult(message);
    QVServicesClearResult();
}

void QVExecContext::SetResult(QVValueRef value)
{
    QVExecResultKindValue = kQVExecResultPlain;
    if (QVVariable* result = QVExecResultVariable()) result->SetValue(value);
}

// Takes over the caller's reference, where SetResult leaves it with the caller. The kind is set
// even when there is no result variable.
void QVExecContext::TakeResult(QVValueRef x_value, QVExecResultKind kind)
{
    QVExecResultKindValue = kind;
    QVVariable* result = QVExecResultVariable();
    if (result == nullptr) {
        QVValueRelease(x_value);
        return;
    }
    QVExecValue value = QVExecValueFromValue(x_value);
    result->TakeExecValue(value);
}

void QVExecContext::TakeResultExecValue(QVExecValue& x_value, QVExecResultKind kind)
{
    QVExecResultKindValue = kind;
    QVVariable* result = QVExecResultVariable();
    if (result == nullptr) {
        QVExecValueRelease(x_value);
        return;
    }
    result->TakeExecValue(x_value);
}

void QVExecContext::SetResultToCString(const char* cstring)
{
    QVExecSetResultToCString(cstring);
}

void QVExecContext::SetResultForValue(QVValueRef value)
{
    SetResult(value);
    // Must follow SetResult, which sets the kind back to plain.
    QVExecResultKindValue = kQVExecResultForValue;
}

void QVExecContext::SetResultForError(QVValueRef value)
{
    SetResult(value);
    QVExecResultKindValue = kQVExecResultForError;
}

void QVExecSetResultToCString(const char* cstring)
{
    QVExecResultKindValue = kQVExecResultPlain;
    QVVariable* result = QVExecResultVariable();
    // A failure to store the text is not a script error here: the pending error is dropped and the
    // script goes on.
    if (result != nullptr && !result->SetCString(cstring)) QVErrorReset();
}

void QVExecSetResultToCStringAndFree(char* cstring)
{
    // Stored before the memory is given back. The string must come from the allocator that
    // QVMemoryDeallocate serves.
    QVExecSetResultToCString(cstring);
    QVMemoryDeallocate(cstring);
}

void QVExecSetResultToReal(double number)
{
    QVExecResultKindValue = kQVExecResultPlain;
    if (QVVariable* result = QVExecResultVariable()) result->SetReal(number);
}

void QVExecSetResultToBoolean(bool value)
{
    QVExecResultKindValue = kQVExecResultPlain;
    if (QVVariable* result = QVExecResultVariable())
        result->SetValue(value ? kQVTrueString : kQVFalseString);
}

bool QVExecContext::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    // Outside a handler the handler list is the scope. With neither there is no variable to find,
    // and the answer is false.
    QVScriptScope* scope = m_handler;
    if (scope == nullptr) scope = m_handlerList;
    return scope != nullptr && scope->FindVariable(name, r_reference) == kQVParseNormal;
}

// Script text at run time.

bool QVExecContext::EvaluateExpressionTextTyped(QVStringRef text, QVExecValue& r_value)
{
    QVScriptPoint point(*this, text);
    QVAutoExpression expression;
    QVTokenType type;
    // The whole text must be one expression: a token left over after it, as in "1 2", fails like a
    // parse error. The status is set without an execution error line.
    if (point.ParseExpression(kQVExpressionCommaList, expression.Out()) != kQVParseNormal
        || point.NextToken(type) != kQVParseEndOfScript) {
        m_status = kQVExecStatusError;
        return false;
    }
    if (QVScriptNativeStackExhausted()) {
        Throw(kQVExecErrorTooDeep);
        return false;
    }
    QVAutoExecValue value;
    expression->Eval(*this, value.Out());
    // The parsed tree is no longer needed once evaluated and goes before the result is looked at,
    // on both paths.
    expression.Reset();
    if (HasError()) {
        Throw(kExpressionTextError);
        return false;
    }
    QVExecValueAssign(value.Take(), r_value);
    return true;
}

bool QVExecContext::EvaluateExpressionText(QVStringRef text, QVValueRef& r_value)
{
    QVExecValue value = QVExecValueMakeNone();
    if (!EvaluateExpressionTextTyped(text, value)) return false;
    if (!ExecValueToValue(value, r_value)) {
        Throw(kExpressionTextError);
        return false;
    }
    return true;
}

void QVExecStatementListDelete(QVStatement* first)
{
    QVStatementChainDelete(first);
}

namespace {

// Parses do-text into a chain of statements; errors at the caller's position.
bool ParseDoText(
    QVScriptPoint& point, QVStringRef text, uint16_t line, uint16_t column, QVStatement*& r_first)
{
    QVStatement* first = nullptr;
    QVStatement* last = nullptr;
    // Every failure leaves through here, so the statements parsed so far are deleted with it. Code
    // 0 adds no line of its own. Others are recorded at the position of the text's caller, not at
    // the place within the text.
    auto fail = [&](uint32_t code, QVValueRef hint) {
        if (code != 0) QVParseErrors().Add(code, line, column, hint);
        QVStatementChainDelete(first);
        return false;
    };
    for (;;) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return fail(0, nullptr);
        if (result == kQVParseEndOfScript) break;
        if (result == kQVParseEndOfLine) {
            QVParseResult next = point.NextLine();
            if (next == kQVParseEndOfScript) break;
            if (next != kQVParseNormal) return fail(kDoErrorLine, text);
            continue;
        }
        if (type != kQVTokenTypeWord) return fail(kDoErrorNotAWord, point.GetTokenString());
        QVStatement* statement = nullptr;
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableStatement, entry) == kQVParseNormal) {
            // Words in the statement table that only have a meaning inside a larger structure
            // cannot stand alone in such a text.
            if (entry->type != kQVStatementTypeStatement)
                return fail(kDoErrorStructureWord, point.GetTokenString());
            statement = QVStatementCreate(entry->id);
        } else {
            // A word that is not in the table is taken as a command to be called by that name.
            statement = new (std::nothrow) QVCommandCall(point.GetTokenName());
        }
        if (statement == nullptr) return fail(kDoErrorParse, text);
        // Linked into the chain before it is parsed, so that a failing Parse leaves it where the
        // clean-up finds it.
        if (last == nullptr)
            first = statement;
        else
            last->SetNext(statement);
        last = statement;
        if (statement->Parse(point) != kQVParseNormal) return fail(kDoErrorParse, text);
    }
    // Written on success alone. An empty text succeeds with a null chain, and its caller's loop
    // then does not run.
    r_first = first;
    return true;
}

} // namespace

void QVExecContext::DoScriptText(QVStringRef text, uint16_t line, uint16_t column)
{
    // A text that does itself recurses here, through no handler call: it
    // stops where a handler recursing as deep would.
    if (QVNativeStackPastRecursionLimit()) {
        QVExecutionErrors().AddAt(kQVExecErrorRecursionLimit, line, column);
        m_status = kQVExecStatusError;
        return;
    }
    QVScriptPoint point(*this, text);
    point.SetLine(line > 0 ? static_cast<uint16_t>(line - 1) : 0);
    uint8_t explicit_variables = QVExplicitVariablesFlag;
    // The flag is off just while this text is parsed, and is put back before the outcome is tested
    // so that a failed parse restores it too.
    QVExplicitVariablesFlag = 0;
    QVStatement* statements = nullptr;
    bool parsed = ParseDoText(point, text, line, column, statements);
    QVExplicitVariablesFlag = explicit_variables;
    if (!parsed) {
        QVParseErrorsReportFailedCompile(m_object, QVCompiledText::TextRunInObject);
        m_status = kQVExecStatusError;
        return;
    }

    // The new context shares the caller's delimiters, with references of its
    // own.
    QVExecContext context;
    context.CopySettings(*this);
    // CopySettings brought the caller's status along; the loop below would stop after its first
    // statement if that were not normal.
    context.m_status = kQVExecStatusNormal;
    context.RetainDelimiters();

    bool completed = true;
    while (statements != nullptr) {
        QVStatement* statement = statements;
        // Read before the statement runs and is deleted. From here on the chain holds just the
        // statements still to come.
        statements = statement->GetNext();
        // Throw records the context's position, so it has to be that of the statement about to
        // run.
        context.SetPosition(statement->GetLine(), statement->GetColumn());
        statement->Exec(context);
        delete statement;
        if (context.m_status == kQVExecStatusError) {
            // Added behind the statement's own error lines, with the position of the caller and
            // the text as hint.
            QVExecutionErrors().Add(kDoErrorExec, line, column, text);
            m_status = kQVExecStatusError;
            completed = false;
            break;
        }
        // A statement that returns or otherwise leaves the normal status ends the text, but the
        // caller's own status stays as it was.
        if (QVExitToTopFlag || context.m_status != kQVExecStatusNormal) {
            completed = false;
            break;
        }
    }
    // Deletes what an early stop left over; after a full run the chain is already null.
    QVStatementChainDelete(statements);
    // Asked after a text that ran to its end, so that a script which keeps running short texts can
    // still be interrupted.
    if (completed && QVExecCheckAbortKey()) {
        QVExecutionErrors().AddAt(kDoErrorAborted, line, column);
        m_status = kQVExecStatusError;
    }
}
