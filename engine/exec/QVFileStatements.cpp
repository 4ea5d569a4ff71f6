// The stream statements: each parses its operands, evaluates them and
// calls one of the channel operations of QVFileCommands.h.

#include "QVFileStatements.h"

#include "QVPrinting.h"

#include "QVCommandParsing.h"
#include "QVFileCommands.h"
#include "QVNetworkCommands.h"
#include "QVStackNavigation.h"

#include "QVStack.h"

#include "QVChunk.h"
#include "QVEngineGlobals.h"

#include "QVExpression.h"
#include "QVFunctionIds.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVSocketServices.h"

#include "QVAutoValue.h"
#include "QVNativeText.h"
#include "QVNumberForms.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <math.h>

namespace {

// The targets of the resource-kind keyword table.
enum : uint32_t {
    // These values are compared with ids copied straight out of kQVKeywordTableResource by
    // CurrentId, so each must equal the id that table gives its word. A change on one side alone
    // would send a statement to the wrong channel operation.
    kTargetFolder = 1,
    kTargetDriver = 2,
    kTargetFile = 3,
    kTargetPrinting = 5,
    kTargetProcess = 6,
    kTargetSocket = 7,
    kTargetStderr = 8,
    kTargetStdin = 9,
    kTargetStdout = 10,
};

// The words of the open-mode table that are not modes.
enum : uint32_t {
    // Both words share the kQVKeywordTableOpenMode table with the real modes, so
    // QVOpenStatement::Parse has to filter them out before it stores a word in m_mode.
    kModeWordText = 6,
    kModeWordBinary = 7,
};

// Conditions of read, from the repeat-form table.
enum : uint32_t {
    // Ids from kQVKeywordTableRepeat. QVReadStatement::Parse turns kConditionWith into
    // kConditionUntil before it returns normally, so the execution code has just "for" and "until"
    // to handle.
    kConditionFor = 2,
    kConditionUntil = 5,
    kConditionWith = 7,
};

// The end-of-transmission character, which also means the end of a file.
constexpr QVChar kEndOfTransmission = 4;

// Folds the parse result into a bool. The end of the statement and a token that cannot be read
// both give false, and callers treat the two alike. The token type is dropped, so code that needs
// it calls the point directly.
bool NextToken(QVScriptPoint& point)
{
    QVTokenType type;
    return point.NextToken(type) == kQVParseNormal;
}

// The id of the current token in a keyword table, or false.
bool CurrentId(QVScriptPoint& point, uint32_t table, uint32_t& r_id)
{
    // The lookup concerns the token already read. On a miss r_id keeps its old value and the point
    // is not moved back here, so the caller decides whether to call Backup.
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(table, entry) != kQVParseNormal || entry == nullptr) return false;
    r_id = entry->id;
    return true;
}

// The next token as a resource kind; false (nothing read) when there is
// none, with r_missing when the statement ended.
bool ParseTarget(QVScriptPoint& point, uint32_t& r_target, bool& r_missing)
{
    r_missing = !NextToken(point);
    if (r_missing) return false;
    if (CurrentId(point, kQVKeywordTableResource, r_target)) return true;
    // Puts the word back so that the caller can read it as something else: open tries it as the
    // start of a "go", and close as the start of a stack object. When the statement has ended
    // there is no token to put back, hence the earlier return.
    point.Backup();
    return false;
}

// A unit word, when one follows.
// The byte a socket read "for" a count of the unit reads up to, or null
// when the count is a count of bytes.
const char* SocketUnitDelimiter(uint32_t unit)
{
    switch (unit) {
    case kQVUnitItem:
        return ",";
    case kQVUnitLine:
        return "\n";
    case kQVUnitWord:
        return " ";
    default:
        return nullptr;
    }
}

// Seconds of an "in" time in its unit (seconds without one).
double TimeoutSeconds(double timeout, uint32_t unit)
{
    // 1500 milliseconds give 1.5 and 90 ticks also give 1.5, as there are 60 ticks to a second.
    // Just the socket read converts here; the other reads pass the raw time along with its unit.
    if (unit == kQVTimeoutUnitMilliseconds) return timeout / 1000;
    if (unit == kQVTimeoutUnitTicks) return timeout / 60;
    return timeout;
}

// Leaves x_unit alone when no unit follows, so the caller's default stands. A word that is not a
// unit is put back for the next clause: in "for 10 in 5 seconds" the "in" has to be there for
// ParseTimeout.
void ParseUnit(QVScriptPoint& point, uint32_t& x_unit)
{
    if (!NextToken(point)) return;
    uint32_t unit = 0;
    if (CurrentId(point, kQVKeywordTableUnit, unit))
        x_unit = unit;
    else
        point.Backup();
}

// "in" time ["milliseconds" | "seconds" | "ticks"].
QVParseResult ParseTimeout(QVScriptPoint& point, QVExpression*& r_timeout, uint32_t& r_unit)
{
    // Without "in" this succeeds and touches neither output. A null r_timeout is how
    // QVReadStatement::Exec later knows that no time was given.
    if (!point.SkipWord("in")) return kQVParseNormal;
    if (!point.ParseWholeExpression(r_timeout))
        return QVCommandParseFail(point, kQVParseErrorTimeoutExpression);
    r_unit = kQVTimeoutUnitNone;
    if (!NextToken(point)) return kQVParseNormal;
    const QVKeywordEntry* entry = nullptr;
    // The type is tested along with the id, so an entry of another type that happens to have an
    // equal id is not taken for a time unit.
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal && entry != nullptr
        && entry->type == kQVFactorTypeFunction
        && (entry->id == kQVFunctionMilliseconds || entry->id == kQVFunctionSeconds
            || entry->id == kQVFunctionTicks)) {
        // The keyword id itself becomes the unit, while TimeoutSeconds compares against the
        // kQVTimeoutUnit constants. The two sets of values therefore have to agree.
        r_unit = entry->id;
        return kQVParseNormal;
    }
    // "sec" and "second" are chunk words as well as units.
    if (point.TokenIs("second") || point.TokenIs("seconds") || point.TokenIs("sec")
        || point.TokenIs("secs")) {
        r_unit = kQVTimeoutUnitSeconds;
        return kQVParseNormal;
    }
    // The word belongs to a later clause. In "in 5 with message m" the "with" goes back so that
    // the read statement can find it.
    point.Backup();
    return kQVParseNormal;
}

// True for a text whose first character is the end-of-transmission character, whatever follows it,
// and for "eof" in any letter case. An empty text is not an end word. Callers test this before
// ToPosition, because "eof" is no number.
bool IsEndWord(QVStringRef text)
{
    return (QVStringGetLength(text) != 0 && QVStringGetCharAtIndex(text, 0) == kEndOfTransmission)
        || QVStringIsEqualToCString(text, "eof", kQVStringCompareCaseless);
}

// The text as a whole number of bytes; false when it is not a number.
bool ToPosition(QVExecContext& context, QVStringRef text, int64_t& r_position)
{
    double real = 0;
    bool converted = false;
    if (!context.TryConvertToReal(text, real, converted) || !converted) return false;
    // Infinity and NaN have no integer value, and converting them would be undefined, so they
    // count as not being a number.
    if (!isfinite(real)) return false;
    // The cast drops the fraction towards zero: 12.9 becomes 12 and -0.5 becomes 0.
    r_position = int64_t(real);
    return true;
}

// Evaluates a file, process, socket or message operand to a name. On false the calling statement
// stops before it reaches the channel operation.
bool EvalName(QVExecContext& context, QVExpression* expression, uint32_t error, QVAutoName& r_name)
{
    return context.EvalExprAsName(expression, error, r_name.Out());
}

} // namespace

// m_go is created by Parse and m_device is retained by ParsePrinting, both as plain pointers, so
// they must be given up by hand. Either can be null, since a statement takes one form or the
// other; delete accepts null, while the release is guarded.
QVOpenStatement::~QVOpenStatement()
{
    delete m_go;
    if (m_device != nullptr) QVValueRelease(m_device);
}

// Parses what follows the word "socket": an optional "from" address, an optional "to", the name,
// and then options in a loop. Because of the loop, verification and message clauses may come in
// either order, and a later verification clause overrides an earlier one.
QVParseResult QVOpenStatement::ParseSocket(QVScriptPoint& point)
{
    if (point.SkipWord("from") && !point.ParseWholeExpression(m_from.Out()))
        return QVCommandParseFail(point, kQVParseErrorOpenFrom);
    point.SkipWord("to");
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorOpenName);
    for (;;) {
        if (point.SkipWord("without")) {
            // A "without" that names nothing else is noted; the parse goes on.
            if (!point.SkipWord("verification"))
                QVParseErrors().AddAtPoint(kQVParseErrorCallback, point);
            m_verify = false;
            continue;
        }
        if (!point.SkipWord("with")) break;
        if (point.SkipWord("verification")) {
            m_verify = true;
            // The host is an extra to "with verification", so "with verification for host h with
            // message m" fills m_host here and goes round the loop again for the message.
            if (point.SkipWord("for")) {
                if (!point.SkipWord("host"))
                    return QVCommandParseFail(point, kQVParseErrorOpenForHost);
                if (!point.ParseWholeExpression(m_host.Out()))
                    return QVCommandParseFail(point, kQVParseErrorOpenHost);
            }
            continue;
        }
        // A non-null m_callback means a message operand has already been read. A further one is
        // recorded as an error and ends the options, so the first expression is kept.
        if (m_callback != nullptr) {
            QVParseErrors().AddAtPoint(kQVParseErrorCallback, point);
            break;
        }
        // "message" is an optional filler: "with message m" and "with m" parse alike.
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_callback.Out()))
            return QVCommandParseFail(point, kQVParseErrorCallback);
    }
    return kQVParseNormal;
}

// Picks the form of the statement from its first words. At most one of "elevated", "secure" and
// "datagram" is taken, then the resource kind decides the route: a socket and plain printing have
// their own parsers, an unknown word becomes a "go", and what remains shares the name, mode and
// message grammar below.
QVParseResult QVOpenStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("elevated"))
        m_elevated = true;
    else if (point.SkipWord("secure"))
        m_secure = true;
    else if (point.SkipWord("datagram"))
        m_datagram = true;
    bool missing = false;
    if (!ParseTarget(point, m_target, missing)) {
        if (missing) return QVCommandParseFail(point, kQVParseErrorOpenNoToken);
        // Anything else is a "go" to a stack or card: "open stack x".
        m_go = new QVGoStatement();
        bool parsed;
        {
            // The inner block ends the speculative parse before the failure below is reported, so
            // that error is raised outside its scope.
            QVSpeculativeParse quiet;
            parsed = m_go->Parse(point) == kQVParseNormal;
        }
        if (!parsed) return QVCommandParseFail(point, kQVParseErrorOpenGo);
        return kQVParseNormal;
    }
    // "secure" and "datagram" apply to sockets alone; with another kind the statement is handed to
    // QVPendingStatement. The same happens further down to "elevated" before something other than
    // a process.
    if ((m_secure || m_datagram) && m_target != kTargetSocket)
        return QVPendingStatement::Parse(point);
    if (m_target == kTargetSocket) return ParseSocket(point);
    if (m_target == kTargetPrinting && !m_elevated) return ParsePrinting(point);
    if (m_target == kTargetPrinting || (m_elevated && m_target != kTargetProcess))
        return QVPendingStatement::Parse(point);
    point.SkipWord("to");
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorOpenName);
    if (point.SkipWord("for")) {
        if (!NextToken(point)) return QVCommandParseFail(point, kQVParseErrorOpenForToken);
        uint32_t word = 0;
        // After "for" comes an optional encoding, an optional "text" or "binary", and then the
        // mode. If the first word is not in the mode table it must begin an encoding expression,
        // so it is put back, the expression is read, and a table word is then required.
        if (!CurrentId(point, kQVKeywordTableOpenMode, word)) {
            point.Backup();
            if (!point.ParseWholeExpression(m_encoding.Out()))
                return QVCommandParseFail(point, kQVParseErrorOpenEncoding);
            if (!NextToken(point) || !CurrentId(point, kQVKeywordTableOpenMode, word))
                return QVCommandParseFail(point, kQVParseErrorOpenMode);
        }
        if (word == kModeWordText || word == kModeWordBinary) {
            // An encoding describes how text is stored, so it cannot be combined with "binary". It
            // may stand before "text" or directly before the mode.
            if (word == kModeWordBinary && m_encoding != nullptr)
                return QVCommandParseFail(point, kQVParseErrorOpenEncodingBinary);
            m_text = word == kModeWordText;
            if (!NextToken(point) || !CurrentId(point, kQVKeywordTableOpenMode, word))
                return QVCommandParseFail(point, kQVParseErrorOpenMode);
        }
        // The word read after "text" or "binary" must be a real mode. This rejects "for text
        // binary", which would otherwise store kModeWordBinary in m_mode.
        if (word == kModeWordText || word == kModeWordBinary)
            return QVCommandParseFail(point, kQVParseErrorOpenMode);
        m_mode = word;
    }
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_callback.Out()))
            return QVCommandParseFail(point, kQVParseErrorCallback);
    }
    return kQVParseNormal;
}

// Handles "open printing" in three forms: bare, "with dialog" optionally followed by "as sheet",
// and "to" a device word with a path and optional "with options". A set m_device marks the last
// form, and m_name then holds the path.
QVParseResult QVOpenStatement::ParsePrinting(QVScriptPoint& point)
{
    if (point.SkipWord("to")) {
        QVTokenType type;
        // The device has to be a bare word, not an expression. Its text is retained because the
        // statement needs it at execution, long after the point has moved to other tokens; the
        // destructor releases it.
        if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
            return QVCommandParseFail(point, kQVParseErrorOpenPrintingDevice);
        m_device = static_cast<QVStringRef>(QVValueRetain(point.GetTokenString()));
        if (m_device == nullptr) return QVCommandParseFail(point, kQVParseErrorOpenPrintingDevice);
        if (!point.ParseWholeExpression(m_name.Out()))
            return QVCommandParseFail(point, kQVParseErrorOpenPrintingPath);
        if (point.SkipWord("with")) {
            if (!point.SkipWord("options") || !point.ParseWholeExpression(m_options.Out()))
                return QVCommandParseFail(point, kQVParseErrorOpenPrintingOptions);
        }
        return kQVParseNormal;
    }
    if (point.SkipWord("with")) {
        if (!point.SkipWord("dialog")) return QVCommandParseFail(point, kQVParseErrorOpenPrintingDevice);
        m_withDialog = true;
        if (point.SkipWord("as")) {
            if (!point.SkipWord("sheet"))
                return QVCommandParseFail(point, kQVParseErrorOpenPrintingDevice);
            m_sheet = true;
        }
    }
    return kQVParseNormal;
}

// Chooses between the forms ParsePrinting recognised. m_name is evaluated only in the device form,
// as the other two leave it null.
void QVOpenStatement::ExecPrinting(QVExecContext& context)
{
    if (m_device == nullptr) {
        if (m_withDialog) QVPrintingExecOpenPrintingWithDialog(context, m_sheet);
        else QVPrintingExecOpenPrinting(context);
        return;
    }
    QVAutoString path;
    QV_TRY_EXEC(context.EvalExprAsString(m_name, kQVExecErrorOpenName, path.Out()));
    // Stays null when no options were written, and is passed on as null. An evaluated array is
    // held by this method until the call returns and is then released.
    QVArrayRef options = nullptr;
    if (m_options != nullptr)
        QV_TRY_EXEC(context.EvalExprAsArray(m_options, kQVExecErrorOpenPrintingOptions, options));
    QVPrintingExecOpenPrintingToDevice(context, m_device, path, options);
    if (options != nullptr) QVValueRelease(options);
}

void QVOpenStatement::Exec(QVExecContext& context)
{
    // A "go" runs before ClearResult and before the name is evaluated, since in that form m_name
    // was never parsed.
    if (m_go != nullptr) {
        m_go->Exec(context);
        return;
    }
    context.ClearResult();
    // Printing has to branch off before the name is evaluated, because its bare and dialog forms
    // have no name.
    if (m_target == kTargetPrinting) return ExecPrinting(context);
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kQVExecErrorOpenName, name));
    if (m_target == kTargetSocket) {
        // The operands are evaluated in the order message, from, host, and before the socket call,
        // so a failure in one of them opens nothing. Operands that were not written leave their
        // names unset.
        QVAutoName callback;
        QVAutoName from;
        QVAutoName host;
        if (m_callback != nullptr
            && !EvalName(context, m_callback, kQVExecErrorCallbackMessage, callback))
            return;
        if (m_from != nullptr && !EvalName(context, m_from, kQVExecErrorOpenFrom, from)) return;
        if (m_host != nullptr && !EvalName(context, m_host, kQVExecErrorOpenHost, host)) return;
        QVSocketKind kind = m_datagram ? QVSocketKind::Datagram
            : m_secure                 ? QVSocketKind::Secure
                                       : QVSocketKind::Plain;
        QVNetworkExecOpenSocket(context, name, from, callback, host, kind,
            m_verify ? QVSocketVerify::On : QVSocketVerify::Off);
        return;
    }
    // The starting value when no encoding was written: text is detected and binary is taken as it
    // is. A written encoding replaces it below, either through the string "binary" or through the
    // lookup, which stores its answer in this variable.
    uint32_t encoding = m_text ? kQVChannelEncodingDetect : kQVChannelEncodingBinary;
    if (m_encoding != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_encoding, kQVExecErrorEncodingUnknown, text.Out()));
        if (QVStringIsEqualToCString(text, "binary", kQVStringCompareCaseless)) {
            encoding = kQVChannelEncodingBinary;
        } else {
            QVEncodingName kind = QVFilesLookupEncodingName(text, encoding);
            if (kind == QVEncodingName::Unknown) {
                context.Throw(kQVExecErrorEncodingUnknown);
                return;
            }
            // A known but unsupported encoding gets its own error, so a script can tell it from a
            // misspelt name.
            if (kind == QVEncodingName::Unsupported) {
                context.Throw(kQVExecErrorEncodingUnsupported);
                return;
            }
        }
    }
    switch (m_target) {
    case kTargetFile:
        QVFilesOpenFile(context, name, m_mode, encoding, QVOpenTarget::File);
        break;
    case kTargetDriver:
        QVFilesOpenFile(context, name, m_mode, encoding, QVOpenTarget::Device);
        break;
    case kTargetProcess:
        // m_elevated can be true here for a process alone, because Parse turned the other elevated
        // forms away.
        QVFilesOpenProcess(context, name, m_mode, encoding, m_elevated);
        break;
    default:
        break;
    }
}

QVCloseStatement::~QVCloseStatement()
{
    QVExpressionDelete(m_stack);
}

// Closes either a resource or a stack. Printing takes no operand; the other resource kinds need a
// name. Words that are neither a resource kind nor the start of a stack object go to
// QVPendingStatement.
QVParseResult QVCloseStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing)) {
        if (missing) return QVCommandParseFail(point, kQVParseErrorCloseNoToken);
        // A stack object; windows and visual-effect words are not built yet.
        if (!point.SkipWord({ "this", "stack" })) return QVPendingStatement::Parse(point);
        // The word was skipped merely to test it. It goes back because the chunk parser needs the
        // whole object, including its leading "this" or "stack".
        point.Backup();
        m_stack = new QVChunk();
        if (m_stack->Parse(point, kQVParseFormPlain) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorCloseObject);
        return kQVParseNormal;
    }
    if (m_target == kTargetPrinting) return kQVParseNormal;
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorCloseName);
    return kQVParseNormal;
}

void QVCloseStatement::Exec(QVExecContext& context)
{
    if (m_stack != nullptr) {
        QVObject* stack = nullptr;
        uint32_t part_id = 0;
        // "this" can introduce something other than a stack, so the kind of object is settled only
        // now. The static_cast below relies on the type check made here.
        if (!m_stack->ResolveObject(context, stack, part_id) || stack == nullptr
            || stack->GetType() != kQVObjectTypeStack) {
            context.Throw(kQVExecErrorCloseStack);
            return;
        }
        QVInterfaceCloseStack(context, static_cast<QVStack*>(stack));
        return;
    }
    // Must come before the name is evaluated: "close printing" has none.
    if (m_target == kTargetPrinting) return QVPrintingExecClosePrinting(context);
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kQVExecErrorCloseName, name));
    switch (m_target) {
    case kTargetFile:
    case kTargetDriver:
        QVFilesExecCloseFile(context, name);
        break;
    case kTargetProcess:
        QVFilesExecCloseProcess(context, name);
        break;
    case kTargetSocket:
        QVNetworkExecCloseSocket(context, name);
        break;
    default:
        break;
    }
}

QVReadStatement::~QVReadStatement() { }

// Parses "from", the resource, an optional "at" position, a required condition, an optional time
// and an optional message. The clauses must come in this order, since each is looked for once and
// the point only moves on.
QVParseResult QVReadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("from")) return QVCommandParseFail(point, kQVParseErrorReadFrom);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing))
        return QVCommandParseFail(
            point, missing ? kQVParseErrorReadNoTarget : kQVParseErrorReadTarget);
    if (m_target != kTargetStdin && !point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorReadName);
    if (point.SkipWord("at") && !point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kQVParseErrorReadPosition);
    if (!NextToken(point)) return QVCommandParseFail(point, kQVParseErrorReadCondition);
    // The condition is required, so a read that stops after its source fails to parse instead of
    // falling back to a default.
    if (!CurrentId(point, kQVKeywordTableRepeat, m_condition))
        return QVCommandParseFail(point, kQVParseErrorReadConditionWord);
    if (m_condition == kConditionWith) {
        // A socket's read "with message" alone takes whatever arrives first.
        if (m_target != kTargetSocket) return QVPendingStatement::Parse(point);
        // Recasts "with message m" as "until" with m_amount left null. ExecSocket then sets
        // neither a count nor a sentinel, which is the request for whatever arrives.
        m_condition = kConditionUntil;
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kQVParseErrorReadMessage);
        return kQVParseNormal;
    }
    if (m_condition == kConditionFor) {
        if (!point.ParseWholeExpression(m_amount.Out()))
            return QVCommandParseFail(point, kQVParseErrorReadAmount);
        ParseUnit(point, m_unit);
    } else if (m_condition == kConditionUntil) {
        // "no" or "not" stands for no sentinel: to the end.
        if (point.SkipWord("no") || point.SkipWord("not")) {
            // The word after "no" or "not" is consumed when it is "message" or "messages" and put
            // back otherwise. If the statement ended, NextToken is false and nothing is put back.
            // m_amount stays null, which the execution code reads as no sentinel.
            if (NextToken(point) && !point.TokenIs("message") && !point.TokenIs("messages"))
                point.Backup();
        } else if (!point.ParseWholeExpression(m_amount.Out())) {
            return QVCommandParseFail(point, kQVParseErrorReadAmount);
        }
    } else {
        return QVCommandParseFail(point, kQVParseErrorReadConditionWord);
    }
    QVParseResult timeout = ParseTimeout(point, m_timeout.Out(), m_timeoutUnit);
    if (timeout != kQVParseNormal) return timeout;
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kQVParseErrorReadMessage);
    }
    return kQVParseNormal;
}

// Works out the time, the source and the starting place, then either hands over to ExecSocket or
// fills a request for a file, driver, process or standard input.
void QVReadStatement::Exec(QVExecContext& context)
{
    // The time is evaluated before ClearResult, so its expression still sees the result left by
    // the previous statement. Without an "in" clause the value stays kQVReadForever.
    double timeout = kQVReadForever;
    if (m_timeout != nullptr
        && !context.EvalExprAsReal(m_timeout, kQVExecErrorReadTimeout, timeout))
        return;
    context.ClearResult();
    QVAutoName name;
    if (m_target != kTargetStdin && !EvalName(context, m_name, kQVExecErrorOpenName, name)) return;
    QVReadPlace place = QVReadPlace::Current;
    int64_t position = 0;
    // A position makes sense for files and drivers only. For another source it is parsed but not
    // evaluated.
    if (m_position != nullptr && (m_target == kTargetFile || m_target == kTargetDriver)) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_position, kQVExecErrorReadPosition, text.Out()));
        if (IsEndWord(text)) {
            place = QVReadPlace::FromEnd;
        } else if (!ToPosition(context, text, position)) {
            // A position that is no number is reported through the result, not thrown, so the
            // script can carry on. Seek throws in the same case.
            context.SetResultToCString("error seeking in file");
            return;
        } else if (position < 0) {
            // A negative position counts back from the end and is passed on with its sign. The end
            // word above takes the same place but leaves position at 0.
            place = QVReadPlace::FromEnd;
        } else {
            place = QVReadPlace::At;
            // Scripts count bytes from 1 and the channel from 0: "at 10" becomes offset 9 and "at
            // 1" becomes 0. Zero is kept at 0, as subtracting would turn it into -1.
            position = position > 0 ? position - 1 : 0;
        }
    }
    if (m_target == kTargetSocket) {
        // Sockets take seconds, with -1 for no limit. The parsed expression is tested instead of
        // the value, so kQVReadForever never goes through the unit conversion.
        ExecSocket(context, name, m_timeout != nullptr ? TimeoutSeconds(timeout, m_timeoutUnit) : -1);
        return;
    }
    QVReadRequest request = {};
    request.unit = m_unit;
    request.timeout = timeout;
    request.timeout_unit = m_timeoutUnit;
    // Declared outside the branches because request.sentinel refers to its text, which must last
    // until the read call below has returned.
    QVAutoString sentinel;
    if (m_condition == kConditionFor) {
        QV_TRY_EXEC(
            context.EvalExprAsUnsignedInteger(m_amount, kQVExecErrorReadCount, request.count));
    } else if (m_condition == kConditionUntil) {
        request.until = true;
        // "until" with no amount leaves the sentinel null while request.until stays true, which is
        // how a read to the end is asked for.
        if (m_amount != nullptr
            && !context.EvalExprAsString(m_amount, kQVExecErrorReadSentinel, sentinel.Out()))
            return;
        request.sentinel = sentinel;
    } else {
        context.Throw(kQVExecErrorReadCondition);
        return;
    }
    switch (m_target) {
    case kTargetFile:
    case kTargetDriver:
        QVFilesReadFromFile(context, name, place, position, request);
        break;
    case kTargetProcess:
        QVFilesReadFromProcess(context, name, request);
        break;
    case kTargetStdin:
        QVFilesReadFromStdin(context, request);
        break;
    default:
        break;
    }
}

// Builds the socket's read description from the parsed condition. The timeout is already in
// seconds, and a negative one is normalised to -1, so "in -5" means the same as no limit.
void QVReadStatement::ExecSocket(QVExecContext& context, QVNameRef name, double timeout)
{
    QVAutoName message;
    if (m_message != nullptr && !EvalName(context, m_message, kQVExecErrorWriteOperand, message))
        return;
    QVSocketReadSpec spec;
    spec.timeLimit = timeout < 0 ? -1 : timeout;
    // spec.sentinel points into this string's buffer, so it has to outlive the network call and
    // must not be changed once the pointer is taken.
    std::string sentinel;
    if (m_condition == kConditionFor) {
        QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_amount, kQVExecErrorReadCount, spec.count));
        // Items, lines and words read up to their delimiter; every other
        // unit counts bytes.
        const char* delimiter = SocketUnitDelimiter(m_unit);
        // "for 3 lines" gives a count of 3 with the one-byte sentinel "\n". For a unit without a
        // delimiter the count stands alone and no sentinel is set.
        if (delimiter != nullptr) {
            spec.hasSentinel = true;
            spec.sentinel = delimiter;
            spec.sentinelLength = 1;
        }
    } else if (m_amount != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_amount, kQVExecErrorReadSentinel, text.Out()));
        if (!QVUtilNativeText(text, sentinel)) return;
        spec.hasSentinel = true;
        spec.sentinel = sentinel.data();
        // The length travels with the pointer, so a sentinel containing a zero byte is not cut
        // short.
        spec.sentinelLength = uint32_t(sentinel.size());
    }
    QVNetworkExecReadFromSocket(context, name, spec, message);
}

QVWriteStatement::~QVWriteStatement() { }

// Parses the data, "to", the resource, an optional position or message, and an optional unit.
// Standard output and standard error are complete without a name, so an expression is not looked
// for after them.
QVParseResult QVWriteStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.ParseWholeExpression(m_data.Out()))
        return QVCommandParseFail(point, kQVParseErrorWriteData);
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kQVParseErrorWriteTo);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing))
        return QVCommandParseFail(
            point, missing ? kQVParseErrorWriteNoTarget : kQVParseErrorWriteTarget);
    if (m_target != kTargetStdout && m_target != kTargetStderr
        && !point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorWriteName);
    if (point.SkipWord("at") && !point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kQVParseErrorWritePosition);
    // A message is looked for only when no position was given, so the two clauses exclude each
    // other.
    if (m_position == nullptr && point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kQVParseErrorWritePosition);
    }
    // A preposition ("as") followed by a unit word sets the unit.
    if (NextToken(point)) {
        const QVKeywordEntry* entry = nullptr;
        // The word is consumed only if the factor table calls it a preposition. Otherwise it is
        // put back, because it may not belong to this statement.
        bool preposition = point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry != nullptr && entry->type == kQVFactorTypePreposition;
        if (!preposition) {
            point.Backup();
        } else if (NextToken(point)) {
            if (!CurrentId(point, kQVKeywordTableUnit, m_unit)) point.Backup();
        }
    }
    return kQVParseNormal;
}

// The data is evaluated first, then the name, then the message or position. Each kind of target
// leaves as soon as it is served, so the position code at the end is reached by files and drivers
// alone.
void QVWriteStatement::Exec(QVExecContext& context)
{
    context.ClearResult();
    QVAutoString data;
    QV_TRY_EXEC(context.EvalExprAsString(m_data, kQVExecErrorWriteOperand, data.Out()));
    if (m_target == kTargetStdout) {
        QVFilesExecWriteToStdout(context, data, m_unit);
        return;
    }
    if (m_target == kTargetStderr) {
        QVFilesExecWriteToStderr(context, data, m_unit);
        return;
    }
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kQVExecErrorWriteOperand, name));
    if (m_target == kTargetProcess) {
        QVFilesExecWriteToProcess(context, name, data, m_unit);
        return;
    }
    if (m_target == kTargetSocket) {
        QVAutoName message;
        if (m_message != nullptr
            && !EvalName(context, m_message, kQVExecErrorWriteOperand, message))
            return;
        QVNetworkExecWriteToSocket(context, name, data, message);
        return;
    }
    if (m_target != kTargetFile && m_target != kTargetDriver) return;
    QVWritePlace place = QVWritePlace::Current;
    int64_t position = 0;
    if (m_position != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_position, kQVExecErrorWriteOperand, text.Out()));
        if (IsEndWord(text)) {
            place = QVWritePlace::End;
        } else if (ToPosition(context, text, position)) {
            place = QVWritePlace::At;
        } else {
            // As in read, a position that is no number sets the result and writes nothing.
            context.SetResultToCString("error seeking in file");
            return;
        }
    }
    QVFilesWriteToFile(context, name, data, m_unit, place, position);
}

QVSeekStatement::~QVSeekStatement() { }

QVParseResult QVSeekStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!NextToken(point)) return QVCommandParseFail(point, kQVParseErrorSeekNoToken);
    // "rel", "relative" and "from" all mean an offset from the current place, so "seek from 10 in
    // file f" parses exactly like "seek relative 10 in file f". "to" leaves m_relative unset.
    if (point.TokenIs("rel") || point.TokenIs("relative") || point.TokenIs("from"))
        m_relative = true;
    else if (!point.TokenIs("to"))
        return QVCommandParseFail(point, kQVParseErrorSeekMode);
    if (!point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kQVParseErrorSeekPosition);
    if (!point.SkipWord("in")) return QVCommandParseFail(point, kQVParseErrorSeekIn);
    if (!NextToken(point)) return QVCommandParseFail(point, kQVParseErrorSeekNoFileToken);
    if (!point.TokenIs("file")) return QVCommandParseFail(point, kQVParseErrorSeekFile);
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorSeekName);
    return kQVParseNormal;
}

// Evaluates the file name before the position, the reverse of their order in the script.
void QVSeekStatement::Exec(QVExecContext& context)
{
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kQVExecErrorSeekName, name));
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_position, kQVExecErrorSeekPosition, text.Out()));
    // Tested before m_relative is looked at, so "seek relative eof" goes to the end just as "seek
    // to eof" does.
    if (IsEndWord(text)) {
        QVFilesExecSeekToEnd(context, name);
        return;
    }
    int64_t position = 0;
    if (!ToPosition(context, text, position)) {
        // A position that is no number stops the statement with an error here, whereas read and
        // write report it through the result.
        context.Throw(kQVExecErrorSeekPosition);
        return;
    }
    if (m_relative)
        QVFilesExecSeekRelative(context, position, name);
    else
        QVFilesExecSeekTo(context, position, name);
}

QVKillStatement::~QVKillStatement() { }

// The signal is optional and comes first. "kill process p" finds "process" at once; in "kill s
// process p" the first word is not "process", so s is read as an expression and "process" is then
// required.
QVParseResult QVKillStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("process")) {
        if (!point.ParseWholeExpression(m_signal.Out()))
            return QVCommandParseFail(point, kQVParseErrorKillProcess);
        if (!point.SkipWord("process")) return QVCommandParseFail(point, kQVParseErrorKillProcess);
    }
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorKillName);
    return kQVParseNormal;
}

void QVKillStatement::Exec(QVExecContext& context)
{
    // Stays empty when no signal was written and is passed on that way, leaving the choice of
    // signal to QVFilesKillProcess.
    QVAutoValueRef signal;
    if (m_signal != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_signal, kQVExecErrorKillSignal, text.Out()));
        // Take moves the string out of the local holder into signal, so it lives past this block
        // and up to the call at the end.
        signal.Reset(text.Take());
    }
    QVAutoString name;
    QV_TRY_EXEC(context.EvalExprAsString(m_name, kQVExecErrorKillName, name.Out()));
    QVFilesKillProcess(context, name, signal);
}
