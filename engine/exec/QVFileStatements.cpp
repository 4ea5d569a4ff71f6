// The stream statements: each parses its operands, evaluates them and
// calls one of the channel operations of QVFileCommands.h.

#include "QVFileStatements.h"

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

enum : uint32_t {
    // Parse errors.
    kParseCloseObject = 50,
    kParseCloseName = 51,
    kParseCloseNoToken = 52,
    kParseKillName = 210,
    kParseKillProcess = 211,
    kParseOpenCallback = 259,
    kParseOpenMode = 260,
    kParseOpenName = 261,
    kParseOpenGo = 262,
    kParseOpenForToken = 263,
    kParseOpenNoToken = 264,
    kParseReadPosition = 305,
    kParseReadAmount = 306,
    kParseReadMessage = 307,
    kParseReadName = 308,
    kParseReadTarget = 309,
    kParseReadCondition = 310,
    kParseReadFrom = 311,
    kParseReadConditionWord = 312,
    kParseReadNoTarget = 313,
    kParseSeekMode = 357,
    kParseSeekName = 358,
    kParseSeekFile = 359,
    kParseSeekPosition = 360,
    kParseSeekIn = 361,
    kParseSeekNoToken = 362,
    kParseSeekNoFileToken = 363,
    kParseReadTimeout = 449,
    kParseWritePosition = 453,
    kParseWriteData = 454,
    kParseWriteName = 455,
    kParseWriteTarget = 456,
    kParseWriteTo = 457,
    kParseWriteNoTarget = 458,
    kParseOpenEncoding = 546,
    kParseOpenEncodingBinary = 547,
    kParseOpenHost = 550,
    kParseOpenForHost = 551,
    kParseOpenFrom = 577,
    // Execution errors.
    kErrorCloseName = 107,
    kErrorCloseStack = 108,
    kErrorOpenCallback = 367,
    kErrorKillName = 278,
    kErrorKillSignal = 279,
    kErrorOpenName = 368,
    kErrorReadPosition = 471,
    kErrorReadCondition = 472,
    kErrorReadTimeout = 473,
    kErrorReadSentinel = 476,
    kErrorReadCount = 478,
    kErrorSeekName = 521,
    kErrorSeekPosition = 522,
    kErrorWriteOperand = 629,
    kErrorOpenHost = 809,
    kErrorOpenFrom = 900,
    kErrorEncodingUnknown = 842,
    kErrorEncodingUnsupported = 843,
};

// The targets of the resource-kind keyword table.
enum : uint32_t {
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
    kModeWordText = 6,
    kModeWordBinary = 7,
};

// Conditions of read, from the repeat-form table.
enum : uint32_t {
    kConditionFor = 2,
    kConditionUntil = 5,
    kConditionWith = 7,
};

// The end-of-transmission character, which also means the end of a file.
constexpr QVChar kEndOfTransmission = 4;

bool NextToken(QVScriptPoint& point)
{
    QVTokenType type;
    return point.NextToken(type) == kQVParseNormal;
}

// The id of the current token in a keyword table, or false.
bool CurrentId(QVScriptPoint& point, uint32_t table, uint32_t& r_id)
{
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
    if (unit == kQVTimeoutUnitMilliseconds) return timeout / 1000;
    if (unit == kQVTimeoutUnitTicks) return timeout / 60;
    return timeout;
}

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
    if (!point.SkipWord("in")) return kQVParseNormal;
    if (!point.ParseWholeExpression(r_timeout)) return QVCommandParseFail(point, kParseReadTimeout);
    r_unit = kQVTimeoutUnitNone;
    if (!NextToken(point)) return kQVParseNormal;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal && entry != nullptr
        && entry->type == kQVFactorTypeFunction
        && (entry->id == kQVFunctionMilliseconds || entry->id == kQVFunctionSeconds
            || entry->id == kQVFunctionTicks)) {
        r_unit = entry->id;
        return kQVParseNormal;
    }
    // "sec" and "second" are chunk words as well as units.
    if (point.TokenIs("second") || point.TokenIs("seconds") || point.TokenIs("sec")
        || point.TokenIs("secs")) {
        r_unit = kQVTimeoutUnitSeconds;
        return kQVParseNormal;
    }
    point.Backup();
    return kQVParseNormal;
}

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
    if (!isfinite(real)) return false;
    r_position = int64_t(real);
    return true;
}

bool EvalName(QVExecContext& context, QVExpression* expression, uint32_t error, QVAutoName& r_name)
{
    return context.EvalExprAsName(expression, error, r_name.Out());
}

} // namespace

QVOpenStatement::~QVOpenStatement()
{
    delete m_go;
}

QVParseResult QVOpenStatement::ParseSocket(QVScriptPoint& point)
{
    if (point.SkipWord("from") && !point.ParseWholeExpression(m_from.Out()))
        return QVCommandParseFail(point, kParseOpenFrom);
    point.SkipWord("to");
    if (!point.ParseWholeExpression(m_name.Out())) return QVCommandParseFail(point, kParseOpenName);
    for (;;) {
        if (point.SkipWord("without")) {
            // A "without" that names nothing else is noted; the parse goes on.
            if (!point.SkipWord("verification")) QVParseErrors().AddAtPoint(kParseOpenCallback, point);
            m_verify = false;
            continue;
        }
        if (!point.SkipWord("with")) break;
        if (point.SkipWord("verification")) {
            m_verify = true;
            if (point.SkipWord("for")) {
                if (!point.SkipWord("host")) return QVCommandParseFail(point, kParseOpenForHost);
                if (!point.ParseWholeExpression(m_host.Out()))
                    return QVCommandParseFail(point, kParseOpenHost);
            }
            continue;
        }
        if (m_callback != nullptr) {
            QVParseErrors().AddAtPoint(kParseOpenCallback, point);
            break;
        }
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_callback.Out()))
            return QVCommandParseFail(point, kParseOpenCallback);
    }
    return kQVParseNormal;
}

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
        if (missing) return QVCommandParseFail(point, kParseOpenNoToken);
        // Anything else is a "go" to a stack or card: "open stack x".
        m_go = new QVGoStatement();
        bool parsed;
        {
            QVSpeculativeParse quiet;
            parsed = m_go->Parse(point) == kQVParseNormal;
        }
        if (!parsed) return QVCommandParseFail(point, kParseOpenGo);
        return kQVParseNormal;
    }
    if ((m_secure || m_datagram) && m_target != kTargetSocket)
        return QVPendingStatement::Parse(point);
    if (m_target == kTargetSocket) return ParseSocket(point);
    if (m_target == kTargetPrinting || (m_elevated && m_target != kTargetProcess))
        return QVPendingStatement::Parse(point);
    point.SkipWord("to");
    if (!point.ParseWholeExpression(m_name.Out())) return QVCommandParseFail(point, kParseOpenName);
    if (point.SkipWord("for")) {
        if (!NextToken(point)) return QVCommandParseFail(point, kParseOpenForToken);
        uint32_t word = 0;
        if (!CurrentId(point, kQVKeywordTableOpenMode, word)) {
            point.Backup();
            if (!point.ParseWholeExpression(m_encoding.Out()))
                return QVCommandParseFail(point, kParseOpenEncoding);
            if (!NextToken(point) || !CurrentId(point, kQVKeywordTableOpenMode, word))
                return QVCommandParseFail(point, kParseOpenMode);
        }
        if (word == kModeWordText || word == kModeWordBinary) {
            if (word == kModeWordBinary && m_encoding != nullptr)
                return QVCommandParseFail(point, kParseOpenEncodingBinary);
            m_text = word == kModeWordText;
            if (!NextToken(point) || !CurrentId(point, kQVKeywordTableOpenMode, word))
                return QVCommandParseFail(point, kParseOpenMode);
        }
        if (word == kModeWordText || word == kModeWordBinary)
            return QVCommandParseFail(point, kParseOpenMode);
        m_mode = word;
    }
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_callback.Out()))
            return QVCommandParseFail(point, kParseOpenCallback);
    }
    return kQVParseNormal;
}

void QVOpenStatement::Exec(QVExecContext& context)
{
    if (m_go != nullptr) {
        m_go->Exec(context);
        return;
    }
    context.ClearResult();
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kErrorOpenName, name));
    if (m_target == kTargetSocket) {
        QVAutoName callback;
        QVAutoName from;
        QVAutoName host;
        if (m_callback != nullptr && !EvalName(context, m_callback, kErrorOpenCallback, callback))
            return;
        if (m_from != nullptr && !EvalName(context, m_from, kErrorOpenFrom, from)) return;
        if (m_host != nullptr && !EvalName(context, m_host, kErrorOpenHost, host)) return;
        QVSocketKind kind = m_datagram ? QVSocketKind::Datagram
            : m_secure                 ? QVSocketKind::Secure
                                       : QVSocketKind::Plain;
        QVNetworkExecOpenSocket(context, name, from, callback, host, kind,
            m_verify ? QVSocketVerify::On : QVSocketVerify::Off);
        return;
    }
    uint32_t encoding = m_text ? kQVChannelEncodingDetect : kQVChannelEncodingBinary;
    if (m_encoding != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_encoding, kErrorEncodingUnknown, text.Out()));
        if (QVStringIsEqualToCString(text, "binary", kQVStringCompareCaseless)) {
            encoding = kQVChannelEncodingBinary;
        } else {
            QVEncodingName kind = QVFilesLookupEncodingName(text, encoding);
            if (kind == QVEncodingName::Unknown) {
                context.Throw(kErrorEncodingUnknown);
                return;
            }
            if (kind == QVEncodingName::Unsupported) {
                context.Throw(kErrorEncodingUnsupported);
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

QVParseResult QVCloseStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing)) {
        if (missing) return QVCommandParseFail(point, kParseCloseNoToken);
        // A stack object; windows and visual-effect words are not built yet.
        if (!point.SkipWord({ "this", "stack" })) return QVPendingStatement::Parse(point);
        point.Backup();
        m_stack = new QVChunk();
        if (m_stack->Parse(point, kQVParseFormPlain) != kQVParseNormal)
            return QVCommandParseFail(point, kParseCloseObject);
        return kQVParseNormal;
    }
    if (m_target == kTargetPrinting) return QVPendingStatement::Parse(point);
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kParseCloseName);
    return kQVParseNormal;
}

void QVCloseStatement::Exec(QVExecContext& context)
{
    if (m_stack != nullptr) {
        QVObject* stack = nullptr;
        uint32_t part_id = 0;
        if (!m_stack->ResolveObject(context, stack, part_id) || stack == nullptr
            || stack->GetType() != kQVObjectTypeStack) {
            context.Throw(kErrorCloseStack);
            return;
        }
        QVInterfaceCloseStack(context, static_cast<QVStack*>(stack));
        return;
    }
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kErrorCloseName, name));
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

QVParseResult QVReadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("from")) return QVCommandParseFail(point, kParseReadFrom);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing))
        return QVCommandParseFail(point, missing ? kParseReadNoTarget : kParseReadTarget);
    if (m_target != kTargetStdin && !point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kParseReadName);
    if (point.SkipWord("at") && !point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kParseReadPosition);
    if (!NextToken(point)) return QVCommandParseFail(point, kParseReadCondition);
    if (!CurrentId(point, kQVKeywordTableRepeat, m_condition))
        return QVCommandParseFail(point, kParseReadConditionWord);
    if (m_condition == kConditionWith) {
        // A socket's read "with message" alone takes whatever arrives first.
        if (m_target != kTargetSocket) return QVPendingStatement::Parse(point);
        m_condition = kConditionUntil;
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kParseReadMessage);
        return kQVParseNormal;
    }
    if (m_condition == kConditionFor) {
        if (!point.ParseWholeExpression(m_amount.Out()))
            return QVCommandParseFail(point, kParseReadAmount);
        ParseUnit(point, m_unit);
    } else if (m_condition == kConditionUntil) {
        // "no" or "not" stands for no sentinel: to the end.
        if (point.SkipWord("no") || point.SkipWord("not")) {
            if (NextToken(point) && !point.TokenIs("message") && !point.TokenIs("messages"))
                point.Backup();
        } else if (!point.ParseWholeExpression(m_amount.Out())) {
            return QVCommandParseFail(point, kParseReadAmount);
        }
    } else {
        return QVCommandParseFail(point, kParseReadConditionWord);
    }
    QVParseResult timeout = ParseTimeout(point, m_timeout.Out(), m_timeoutUnit);
    if (timeout != kQVParseNormal) return timeout;
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kParseReadMessage);
    }
    return kQVParseNormal;
}

void QVReadStatement::Exec(QVExecContext& context)
{
    double timeout = kQVReadForever;
    if (m_timeout != nullptr && !context.EvalExprAsReal(m_timeout, kErrorReadTimeout, timeout))
        return;
    context.ClearResult();
    QVAutoName name;
    if (m_target != kTargetStdin && !EvalName(context, m_name, kErrorOpenName, name)) return;
    QVReadPlace place = QVReadPlace::Current;
    int64_t position = 0;
    if (m_position != nullptr && (m_target == kTargetFile || m_target == kTargetDriver)) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_position, kErrorReadPosition, text.Out()));
        if (IsEndWord(text)) {
            place = QVReadPlace::FromEnd;
        } else if (!ToPosition(context, text, position)) {
            context.SetResultToCString("error seeking in file");
            return;
        } else if (position < 0) {
            place = QVReadPlace::FromEnd;
        } else {
            place = QVReadPlace::At;
            position = position > 0 ? position - 1 : 0;
        }
    }
    if (m_target == kTargetSocket) {
        ExecSocket(context, name, m_timeout != nullptr ? TimeoutSeconds(timeout, m_timeoutUnit) : -1);
        return;
    }
    QVReadRequest request = {};
    request.unit = m_unit;
    request.timeout = timeout;
    request.timeout_unit = m_timeoutUnit;
    QVAutoString sentinel;
    if (m_condition == kConditionFor) {
        QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_amount, kErrorReadCount, request.count));
    } else if (m_condition == kConditionUntil) {
        request.until = true;
        if (m_amount != nullptr
            && !context.EvalExprAsString(m_amount, kErrorReadSentinel, sentinel.Out()))
            return;
        request.sentinel = sentinel;
    } else {
        context.Throw(kErrorReadCondition);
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

void QVReadStatement::ExecSocket(QVExecContext& context, QVNameRef name, double timeout)
{
    QVAutoName message;
    if (m_message != nullptr && !EvalName(context, m_message, kErrorWriteOperand, message)) return;
    QVSocketReadSpec spec;
    spec.timeLimit = timeout < 0 ? -1 : timeout;
    std::string sentinel;
    if (m_condition == kConditionFor) {
        QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_amount, kErrorReadCount, spec.count));
        // Items, lines and words read up to their delimiter; every other
        // unit counts bytes.
        const char* delimiter = SocketUnitDelimiter(m_unit);
        if (delimiter != nullptr) {
            spec.hasSentinel = true;
            spec.sentinel = delimiter;
            spec.sentinelLength = 1;
        }
    } else if (m_amount != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_amount, kErrorReadSentinel, text.Out()));
        if (!QVUtilNativeText(text, sentinel)) return;
        spec.hasSentinel = true;
        spec.sentinel = sentinel.data();
        spec.sentinelLength = uint32_t(sentinel.size());
    }
    QVNetworkExecReadFromSocket(context, name, spec, message);
}

QVWriteStatement::~QVWriteStatement() { }

QVParseResult QVWriteStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.ParseWholeExpression(m_data.Out()))
        return QVCommandParseFail(point, kParseWriteData);
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kParseWriteTo);
    bool missing = false;
    if (!ParseTarget(point, m_target, missing))
        return QVCommandParseFail(point, missing ? kParseWriteNoTarget : kParseWriteTarget);
    if (m_target != kTargetStdout && m_target != kTargetStderr
        && !point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kParseWriteName);
    if (point.SkipWord("at") && !point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kParseWritePosition);
    if (m_position == nullptr && point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kParseWritePosition);
    }
    // A preposition ("as") followed by a unit word sets the unit.
    if (NextToken(point)) {
        const QVKeywordEntry* entry = nullptr;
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

void QVWriteStatement::Exec(QVExecContext& context)
{
    context.ClearResult();
    QVAutoString data;
    QV_TRY_EXEC(context.EvalExprAsString(m_data, kErrorWriteOperand, data.Out()));
    if (m_target == kTargetStdout) {
        QVFilesExecWriteToStdout(context, data, m_unit);
        return;
    }
    if (m_target == kTargetStderr) {
        QVFilesExecWriteToStderr(context, data, m_unit);
        return;
    }
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kErrorWriteOperand, name));
    if (m_target == kTargetProcess) {
        QVFilesExecWriteToProcess(context, name, data, m_unit);
        return;
    }
    if (m_target == kTargetSocket) {
        QVAutoName message;
        if (m_message != nullptr && !EvalName(context, m_message, kErrorWriteOperand, message))
            return;
        QVNetworkExecWriteToSocket(context, name, data, message);
        return;
    }
    if (m_target != kTargetFile && m_target != kTargetDriver) return;
    QVWritePlace place = QVWritePlace::Current;
    int64_t position = 0;
    if (m_position != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_position, kErrorWriteOperand, text.Out()));
        if (IsEndWord(text)) {
            place = QVWritePlace::End;
        } else if (ToPosition(context, text, position)) {
            place = QVWritePlace::At;
        } else {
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
    if (!NextToken(point)) return QVCommandParseFail(point, kParseSeekNoToken);
    if (point.TokenIs("rel") || point.TokenIs("relative") || point.TokenIs("from"))
        m_relative = true;
    else if (!point.TokenIs("to"))
        return QVCommandParseFail(point, kParseSeekMode);
    if (!point.ParseWholeExpression(m_position.Out()))
        return QVCommandParseFail(point, kParseSeekPosition);
    if (!point.SkipWord("in")) return QVCommandParseFail(point, kParseSeekIn);
    if (!NextToken(point)) return QVCommandParseFail(point, kParseSeekNoFileToken);
    if (!point.TokenIs("file")) return QVCommandParseFail(point, kParseSeekFile);
    if (!point.ParseWholeExpression(m_name.Out())) return QVCommandParseFail(point, kParseSeekName);
    return kQVParseNormal;
}

void QVSeekStatement::Exec(QVExecContext& context)
{
    QVAutoName name;
    QV_TRY_EXEC(EvalName(context, m_name, kErrorSeekName, name));
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_position, kErrorSeekPosition, text.Out()));
    if (IsEndWord(text)) {
        QVFilesExecSeekToEnd(context, name);
        return;
    }
    int64_t position = 0;
    if (!ToPosition(context, text, position)) {
        context.Throw(kErrorSeekPosition);
        return;
    }
    if (m_relative)
        QVFilesExecSeekRelative(context, position, name);
    else
        QVFilesExecSeekTo(context, position, name);
}

QVKillStatement::~QVKillStatement() { }

QVParseResult QVKillStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("process")) {
        if (!point.ParseWholeExpression(m_signal.Out()))
            return QVCommandParseFail(point, kParseKillProcess);
        if (!point.SkipWord("process")) return QVCommandParseFail(point, kParseKillProcess);
    }
    if (!point.ParseWholeExpression(m_name.Out())) return QVCommandParseFail(point, kParseKillName);
    return kQVParseNormal;
}

void QVKillStatement::Exec(QVExecContext& context)
{
    QVAutoValueRef signal;
    if (m_signal != nullptr) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(m_signal, kErrorKillSignal, text.Out()));
        signal.Reset(text.Take());
    }
    QVAutoString name;
    QV_TRY_EXEC(context.EvalExprAsString(m_name, kErrorKillName, name.Out()));
    QVFilesKillProcess(context, name, signal);
}
