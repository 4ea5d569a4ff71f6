// The "put" and "get" statements.

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVFunctionCall.h"
#include "QVNativeStack.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// Matches the first word only. The optional "box" of "message box" is read by Parse after this has
// returned true.
bool TokenIsMessageBox(QVScriptPoint& point)
{
    return point.TokenIs("msg") || point.TokenIs("message");
}

// Adds the put-value error on top of whatever the expression parser recorded, so a caller can pass
// the failure on without recording anything itself.
QVParseResult ParseValue(QVScriptPoint& point, QVExpressionOptions options, QVExpression*& r_value)
{
    if (point.ParseExpression(options, r_value) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPutValue);
    return kQVParseNormal;
}

// A reference to one of its handler's own locals, with no keys: not a
// parameter, a script local, a global or one of the engine's variables.
bool IsHandlerLocal(const QVVarRef& reference)
{
    // The shortcuts in ExecIntoLocal and ExecCallIntoLocal depend on each of these tests. They
    // reach the variable by handler and index with no null check on the handler, and they replace
    // the whole variable, which would be wrong for a reference with a key such as x[1].
    return reference.GetKeyCount() == 0 && !reference.IsParameter() && !reference.IsScriptLocal()
        && reference.GetVariable() == nullptr && reference.GetHandler() != nullptr;
}

} // namespace

// The destination is a raw pointer owned by the statement. m_plainDestination and m_callValue only
// point into m_destination and m_value, so neither is deleted here.
QVPutStatement::~QVPutStatement()
{
    QVExpressionDelete(m_destination);
}

// [secure] [httponly] cookie name [for path] [on domain] [with] value
// [until expiry]: the operands are single factors.
QVParseResult QVPutStatement::ParseCookie(QVScriptPoint& point)
{
    m_form = kCookie;
    if (ParseValue(point, kQVExpressionSingleFactor, m_cookieName.Out()) != kQVParseNormal)
        return kQVParseError;
    QVTokenType type;
    // The clauses may come in any order, before or after the value, and the loop ends at the end
    // of the command or at a word that fits nowhere. In cookie "a" for "/" "b", the name is "a",
    // "for" fills the path, and "b" matches no word and so becomes the value.
    for (;;) {
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) break;
        QVAutoExpression* slot = nullptr;
        if (point.TokenIs("for"))
            slot = &m_cookiePath;
        else if (point.TokenIs("on"))
            slot = &m_cookieDomain;
        else if (point.TokenIs("until"))
            slot = &m_cookieExpiry;
        else if (point.TokenIs("with"))
            slot = &m_value;
        else if (m_value == nullptr) {
            // The token just read is the first one of the value, not a keyword, so it has to be
            // given back before the factor is parsed.
            point.Backup();
            slot = &m_value;
        } else {
            // With the value already filled, an unknown token is not part of this statement and is
            // left for the caller.
            point.Backup();
            break;
        }
        // A filled slot means a repeated clause, as in cookie "a" with "b" with "c". The test
        // comes first, so the earlier expression is not overwritten.
        if (*slot != nullptr
            || ParseValue(point, kQVExpressionSingleFactor, slot->Out()) != kQVParseNormal) {
            // ParseValue records its own failure, but a repeated clause has recorded nothing yet,
            // so its error is added here.
            if (*slot != nullptr) QVParseErrors().AddAtPoint(kQVParseErrorPutValue, point);
            return kQVParseError;
        }
    }
    if (m_value == nullptr) return QVCommandParseFail(point, kQVParseErrorPutValue);
    return kQVParseNormal;
}

QVParseResult QVPutStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Taken before the first token, because telling "new header" from a value that starts with
    // "new" reads two tokens.
    QVScriptPoint::Mark start = point.SaveMark();
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPutValue);
    bool secure = false;
    while (point.TokenIs("secure") || point.TokenIs("httponly")) {
        secure = true;
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("cookie")) {
            if (!point.TokenIs("secure") && !point.TokenIs("httponly"))
                return QVCommandParseFail(point, kQVParseErrorPutForm);
        }
    }
    if (point.TokenIs("cookie")) return ParseCookie(point);
    if (secure) return QVCommandParseFail(point, kQVParseErrorPutForm);
    if (point.TokenIs("new")) {
        if (point.NextToken(type) == kQVParseNormal && point.TokenIs("header")) {
            m_form = kNewHeader;
            return ParseValue(point, kQVExpressionCommaList, m_value.Out());
        }
        // "new" starts the value.
        point.RestoreMark(start);
    } else {
        // "unicode" may stand before "content", "markup" or an ordinary value. The token after it
        // then takes its place as the current one for the tests below.
        if (point.TokenIs("unicode")) {
            m_unicode = true;
            if (point.NextToken(type) != kQVParseNormal)
                return QVCommandParseFail(point, kQVParseErrorPutValue);
        }
        // "cookie" without "unicode" has already gone to ParseCookie, so its entry here matches
        // only after "unicode", where it gives the form error.
        static const struct {
            const char* word;
            Form form;
        } kOutputs[] = { { "header", kHeader }, { "content", kContent }, { "markup", kMarkup },
            { "binary", kBinary }, { "cookie", kCookie } };
        for (const auto& output : kOutputs) {
            if (!point.TokenIs(output.word)) continue;
            if (m_unicode
                && (output.form == kHeader || output.form == kBinary || output.form == kCookie))
                return QVCommandParseFail(point, kQVParseErrorPutForm);
            m_form = output.form;
            return ParseValue(point, kQVExpressionCommaList, m_value.Out());
        }
        // The token was none of the output words, so it belongs to the value and is given back.
        point.Backup();
    }
    QV_TRY_PARSE(ParseValue(point, kQVExpressionCommaList, m_value.Out()));

    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    // With no preposition the form stays as it was, and Store then sends the text to the default
    // output.
    if (result != kQVParseNormal) return kQVParseNormal;
    if (point.TokenIs("after"))
        m_form = kAfter;
    else if (point.TokenIs("before"))
        m_form = kBefore;
    else if (point.TokenIs("into") || point.TokenIs("onto"))
        m_form = kInto;
    else if (type == kQVTokenTypeWord && (point.TokenIs("at") || point.TokenIs("to"))) {
        // "at" and "to" are refused here with the form error. If they were given back like other
        // tokens, the statement would end normally in front of them.
        return QVCommandParseFail(point, kQVParseErrorPutForm);
    } else {
        // Another token belongs to whatever follows the statement.
        point.Backup();
        return kQVParseNormal;
    }
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPutDestination);
    // Tested before the destination is parsed as a chunk, so a variable called msg or message
    // cannot be named directly as a destination.
    if (TokenIsMessageBox(point)) {
        m_messageBox = true;
        result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        // "box" is optional. Another token is given back, while at the end of the command there is
        // nothing to give back.
        if (result == kQVParseNormal && !point.TokenIs("box")) point.Backup();
        return kQVParseNormal;
    }
    point.Backup();
    m_destination = new (std::nothrow) QVChunk(kQVChunkDestination);
    if (m_destination == nullptr
        || m_destination->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPutDestination);
    return kQVParseNormal;
}

// Three paths of their own, each reached with a jump: none pays for
// another's registers.
void QVPutStatement::Exec(QVExecContext& context)
{
    // Store sets these two flags during a run that came through ExecOther, so the first execution
    // takes the general path and later ones the shortcut. At most one of them is set.
    if (m_localDestination) {
        ExecIntoLocal(context);
        return;
    }
    if (m_localCallDestination) {
        ExecCallIntoLocal(context);
        return;
    }
    ExecOther(context);
}

__attribute__((noinline)) void QVPutStatement::ExecCallIntoLocal(QVExecContext& context)
{
    // The call below is made directly and not through EvalExpr, so the stack is checked here. When
    // it has run out, the statement takes the general path instead.
    if (QVScriptNativeStackExhausted()) {
        ExecOther(context);
        return;
    }
    // The return value stays in the engine's result variable and is not moved out, which lets the
    // local share it below.
    m_callValue->CallLeavingResult(context);
    if (context.HasError()) {
        context.Throw(kQVExecErrorPutValue);
        return;
    }
    // Looked up on each run and after the call, since the variable belongs to the running
    // execution and not to the statement.
    QVVariable* local
        = m_plainDestination->GetHandler()->GetLocalVariable(m_plainDestination->GetIndex());
    QVVariable* result = g_execResultVariable;
    if (QVExecResultKindValue == kQVExecResultPlain && local != nullptr && result != nullptr)
        [[likely]] {
        // The result stays: the local takes a share of it, unless it holds
        // that very value already (a loop putting the same return each
        // time), which it then keeps with no count moved.
        const QVExecValue& value = result->GetExecValue();
        // Sharing alone is not enough: the type must match too, or the local would keep its old
        // type for the new result.
        if (!local->HoldsShareOf(value) || local->GetExecValue().type != value.type) {
            QVExecValue copy = QVExecValueMakeNone();
            QVExecValueCopyInline(value, copy);
            local->AdoptExecValue(copy);
        }
        // Runs even when the local kept its value. A failure that recorded no error is reported as
        // running out of memory, and an error already recorded is left alone.
        if (!local->Synchronize(context, true) && !context.HasError()) context.ThrowOutOfMemory();
        return;
    }
    // Reached when the result is not of the plain kind or one of the two variables is missing. The
    // result is then taken out as a value of its own, which the local adopts or the general store
    // receives.
    QVExecValue value = QVExecValueMakeNone();
    QVHandlerCallSite::TakeFunctionResult(context, value);
    if (local == nullptr) {
        StoreOutOfLine(context, value);
        return;
    }
    local->AdoptExecValue(value);
    if (!local->Synchronize(context, true) && !context.HasError()) context.ThrowOutOfMemory();
}

__attribute__((noinline)) void QVPutStatement::ExecIntoLocal(QVExecContext& context)
{
    if (!QVScriptNativeStackExhausted()) {
        // "put ... into" a handler's local, the evaluation as EvalExpr makes
        // it: the value goes straight into the running execution's variable.
        QVExecValue value = QVExecValueMakeNone();
        m_value->Eval(context, value);
        if (context.HasError()) {
            // The evaluation may have filled the value before it failed, so it is released before
            // the error is thrown.
            QVExecValueRelease(value);
            context.Throw(kQVExecErrorPutValue);
            return;
        }
        QVVariable* local
            = m_plainDestination->GetHandler()->GetLocalVariable(m_plainDestination->GetIndex());
        // Without a variable to write to, the store goes through the reference, as on the general
        // path.
        if (local == nullptr) {
            StoreOutOfLine(context, value);
            return;
        }
        // The value goes out of scope here: nothing clears it after.
        local->AdoptExecValue(value);
        if (!local->Synchronize(context, true) && !context.HasError()) context.ThrowOutOfMemory();
        return;
    }
    ExecOther(context);
}

// Delivers an evaluated value to a chunk, a variable or an output, and on the way works out which
// shortcut later runs may take. It is inlined into ExecOther; the shortcuts reach it through
// StoreOutOfLine, which keeps its locals out of their frames.
__attribute__((always_inline)) inline void QVPutStatement::Store(
    QVExecContext& context, QVExecValue& x_value)
{
    if (m_destination != nullptr) {
        // Resolved once and then kept. A destination that is not a plain variable leaves the
        // pointer null and goes through the chunk's SetValue on each run.
        if (m_plainDestination == nullptr && m_destination->IsPlainVariable()) {
            m_plainDestination = m_destination->GetVariableRef();
            // Only "into" qualifies: "before" and "after" need the old contents, which the
            // shortcuts replace.
            if (IsHandlerLocal(*m_plainDestination) && m_form == kInto) {
                // The cast looks at the outermost node alone. If that is a function call, as in
                // put f(1) into x, the call path is chosen; put f(1) + 1 into x takes the value
                // path.
                m_callValue = dynamic_cast<QVFunctionCall*>(m_value.Get());
                m_localCallDestination = m_callValue != nullptr;
                m_localDestination = m_callValue == nullptr;
            }
        }
        QVVarRef* reference = m_plainDestination;
        if (reference == nullptr) {
            uint32_t preposition = m_form == kAfter ? kAfter
                : m_form == kBefore                 ? kBefore
                                                    : kInto;
            m_destination->SetValue(context, preposition, x_value, m_unicode);
            return;
        }
        uint32_t mode = m_form == kAfter ? kQVVariableModeAfter
            : m_form == kBefore          ? kQVVariableModeBefore
                                         : kQVVariableModeInto;
        // A destination that cannot take the value keeps its old one, and
        // the statement fails: a store that ran out of memory has recorded
        // that already.
        if (!reference->SetExecValue(context, x_value, mode) && !context.HasError())
            context.ThrowOutOfMemory();
        // The reference does not take the value over, so it is released here whether or not the
        // store succeeded.
        QVExecValueRelease(x_value);
        return;
    }
    // The value has been evaluated by now, so its side effects have happened and its own errors
    // come before this one.
    if (m_form == kHeader || m_form == kNewHeader || m_form == kContent || m_form == kMarkup
        || m_form == kBinary) {
        QVExecValueRelease(x_value);
        context.Throw(kQVExecErrorPutOutput);
        return;
    }
    QVAutoValueRef boxed;
    QVAutoString text;
    if (!context.ExecValueToValue(x_value, boxed.Out())
        || !context.ConvertToString(boxed, text.Out())) {
        context.Throw(kQVExecErrorPutConversion);
        return;
    }
    // The preposition is tested before m_messageBox, because "after msg" and "before msg" set that
    // flag as well. What is left is "into msg", and then a put with no destination.
    QVOutputKind kind = m_form == kAfter ? kQVOutputMessageBoxAfter
        : m_form == kBefore              ? kQVOutputMessageBoxBefore
        : m_messageBox                   ? kQVOutputMessageBoxInto
                                         : kQVOutputDefault;
    // Running out of memory is recorded where it happened; a refusal is
    // the output's own error.
    if (!QVEngineWriteOutput(context, kind, text) && !context.HasError())
        context.Throw(kQVExecErrorPutOutput);
}

__attribute__((noinline)) void QVPutStatement::StoreOutOfLine(
    QVExecContext& context, QVExecValue& x_value)
{
    Store(context, x_value);
}

__attribute__((noinline)) void QVPutStatement::ExecOther(QVExecContext& context)
{
    if (m_form == kCookie) {
        ExecCookie(context);
        return;
    }
    QVExecValue value = QVExecValueMakeNone();
    QV_TRY_EXEC(context.EvalExpr(*m_value, kQVExecErrorPutValue, value));
    Store(context, value);
}

void QVPutStatement::ExecCookie(QVExecContext& context)
{
    QVAutoString text;
    uint32_t expiry = 0;
    bool evaluated = context.EvalOptionalExprAsString(
        m_cookieName, kQVEmptyString, kQVExecErrorPutOutput, text.Out());
    evaluated = evaluated
        && context.EvalOptionalExprAsUnsignedInteger(
            m_cookieExpiry, 0, kQVExecErrorPutOutput, expiry);
    evaluated = evaluated
        && context.EvalOptionalExprAsString(
            m_cookiePath, kQVEmptyString, kQVExecErrorPutOutput, text.Out());
    if (evaluated)
        context.EvalOptionalExprAsString(
            m_cookieDomain, kQVEmptyString, kQVExecErrorPutOutput, text.Out());
}

void QVPutStatement::Dump(std::string& r_out) const
{
    r_out += "(put ";
    QVExpressionDump(m_value, r_out);
    switch (m_form) {
    case kAfter:
        r_out += " after ";
        break;
    case kBefore:
        r_out += " before ";
        break;
    case kInto:
        r_out += " into ";
        break;
    // Forms without a preposition close here, so a header, a cookie and a bare put are all written
    // the same way, as the value alone.
    default:
        r_out += ")";
        return;
    }
    if (m_messageBox)
        r_out += "msg";
    else
        QVExpressionDump(m_destination, r_out);
    r_out += ")";
}

QVParseResult QVGetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.ParseExpression(kQVExpressionCommaList, m_value.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorGetValue);
    return kQVParseNormal;
}

void QVGetStatement::Exec(QVExecContext& context)
{
    // The value is complete before "it" is written, so get it + 1 reads the old "it" and then
    // replaces it.
    QVExecValue value = QVExecValueMakeNone();
    QV_TRY_EXEC(context.EvalExpr(*m_value, kQVExecErrorGetEvaluate, value));
    context.SetItToExecValue(value);
}

void QVGetStatement::Dump(std::string& r_out) const
{
    r_out += "(get ";
    QVExpressionDump(m_value, r_out);
    r_out += ")";
}
