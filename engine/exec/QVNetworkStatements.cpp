// The accept, secure, load, unload and post statements: their parse, and
// their run over the network commands and the extension registry.

#include "QVNetworkStatements.h"

#include "QVCommandParsing.h"
#include "QVExtensionModules.h"
#include "QVNetworkCommands.h"

#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVAutoValue.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

enum : uint32_t {
    // Parse errors.
    kParseAccept = 4,
    kParseLoadUrl = 216,
    kParseLoadMessage = 217,
    kParseAcceptVerification = 259,
    kParsePostData = 282,
    kParsePostTo = 283,
    kParsePostUrl = 284,
    kParseUnloadSource = 433,
    kParseSecureSocket = 539,
    kParseSecureName = 540,
    kParseSecureVerification = 541,
    kParseSecureHost = 548,
    kParseSecureForHost = 549,
    kParseExtensionSource = 556,
    kParseExtensionResource = 557,
    kParseExtensionPath = 558,
    kParseExtensionResourcePath = 559,
    kParseExtensionDataOrFile = 560,
    kParseExtensionFrom = 561,
    // Execution errors.
    kErrorAccept = 4,
    kErrorLoadUrl = 288,
    kErrorLoadMessage = 289,
    kErrorPostUrl = 398,
    kErrorPostData = 399,
    kErrorSecureName = 805,
    kErrorSecureHost = 808,
    kErrorExtensionSource = 867,
    kErrorExtensionResourcePath = 868,
};

// The words of the socket table.
enum : uint32_t {
    kWordConnections = 0,
    kWordOn = 1,
    kWordPort = 2,
    kWordDatagram = 3,
    kWordSecure = 4,
};

constexpr uint32_t kHighestPort = 65535;

// The next token's id in the socket table; false (the token kept) when it
// is not one of its words.
bool NextSocketWord(QVScriptPoint& point, uint32_t& r_id)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return false;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableSocket, entry) == kQVParseNormal && entry != nullptr) {
        r_id = entry->id;
        return true;
    }
    point.Backup();
    return false;
}

bool EvalOptionalName(
    QVExecContext& context, QVExpression* expression, uint32_t error, QVAutoName& r_name)
{
    return expression == nullptr || context.EvalExprAsName(expression, error, r_name.Out());
}

} // namespace

QVAcceptStatement::~QVAcceptStatement() { }

QVParseResult QVAcceptStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    uint32_t word = 0;
    if (!NextSocketWord(point, word)) return QVCommandParseFail(point, kParseAccept);
    if (word == kWordSecure || word == kWordDatagram) {
        m_secure = word == kWordSecure;
        m_datagram = word == kWordDatagram;
        if (!NextSocketWord(point, word)) return QVCommandParseFail(point, kParseAccept);
    }
    if (word == kWordDatagram) {
        m_datagram = true;
    } else if (word != kWordConnections) {
        return QVCommandParseFail(point, kParseAccept);
    }
    if (!NextSocketWord(point, word) || word != kWordOn)
        return QVCommandParseFail(point, kParseAccept);
    if (!NextSocketWord(point, word) || word != kWordPort)
        return QVCommandParseFail(point, kParseAccept);
    if (!point.ParseWholeExpression(m_port.Out())) return QVCommandParseFail(point, kParseAccept);
    if (!point.SkipWord("with")) return QVCommandParseFail(point, kParseAccept);
    point.SkipWord("message");
    if (!point.ParseWholeExpression(m_message.Out()))
        return QVCommandParseFail(point, kParseAccept);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kParseAcceptVerification);
    } else if (point.SkipWord("without")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kParseAcceptVerification);
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVAcceptStatement::Exec(QVExecContext& context)
{
    uint32_t port = 0;
    QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_port, kErrorAccept, port));
    if (port > kHighestPort) {
        context.Throw(kErrorAccept);
        return;
    }
    QVAutoName message;
    QV_TRY_EXEC(context.EvalExprAsName(m_message, kErrorAccept, message.Out()));
    QVSocketKind kind = m_datagram ? QVSocketKind::Datagram
        : m_secure                 ? QVSocketKind::Secure
                                   : QVSocketKind::Plain;
    QVNetworkExecAcceptConnectionsOnPort(context, uint16_t(port), message, kind);
}

QVSecureStatement::~QVSecureStatement() { }

QVParseResult QVSecureStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("socket")) return QVCommandParseFail(point, kParseSecureSocket);
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kParseSecureName);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kParseSecureVerification);
        if (point.SkipWord("for")) {
            if (!point.SkipWord("host")) return QVCommandParseFail(point, kParseSecureForHost);
            if (!point.ParseWholeExpression(m_host.Out()))
                return QVCommandParseFail(point, kParseSecureHost);
        }
    }
    if (point.SkipWord("without")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kParseSecureVerification);
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVSecureStatement::Exec(QVExecContext& context)
{
    QVAutoName name;
    QV_TRY_EXEC(context.EvalExprAsName(m_name, kErrorSecureName, name.Out()));
    QVAutoName host;
    QV_TRY_EXEC(EvalOptionalName(context, m_host, kErrorSecureHost, host));
    QVNetworkExecSecureSocket(
        context, name, m_verify ? QVSocketVerify::On : QVSocketVerify::Off, host);
}

QVLoadStatement::~QVLoadStatement() { }

QVParseResult QVLoadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("extension")) return ParseExtension(point);
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out())) return QVCommandParseFail(point, kParseLoadUrl);
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kParseLoadMessage);
    }
    return kQVParseNormal;
}

QVParseResult QVLoadStatement::ParseExtension(QVScriptPoint& point)
{
    m_form = QVLoadTarget::Extension;
    if (!point.SkipWord("from")) return QVCommandParseFail(point, kParseExtensionFrom);
    if (point.SkipWord("data"))
        m_source = QVExtensionSource::Data;
    else if (!point.SkipWord("file"))
        return QVCommandParseFail(point, kParseExtensionDataOrFile);
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kParseExtensionSource);
    if (!point.SkipWord("with")) return kQVParseNormal;
    if (!point.SkipWord("resource")) return QVCommandParseFail(point, kParseExtensionResource);
    if (!point.SkipWord("path")) return QVCommandParseFail(point, kParseExtensionPath);
    if (!point.ParseWholeExpression(m_resourcePath.Out()))
        return QVCommandParseFail(point, kParseExtensionResourcePath);
    return kQVParseNormal;
}

void QVLoadStatement::Exec(QVExecContext& context)
{
    if (m_form == QVLoadTarget::Extension) {
        ExecExtension(context);
        return;
    }
    QVAutoName message;
    QV_TRY_EXEC(EvalOptionalName(context, m_message, kErrorLoadMessage, message));
    QVAutoString url;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kErrorLoadUrl, url.Out()));
    QVNetworkExecLoadUrl(context, url, message);
}

void QVLoadStatement::ExecExtension(QVExecContext& context)
{
    QVAutoString resource_path;
    if (m_resourcePath != nullptr
        && !context.EvalExprAsString(m_resourcePath, kErrorExtensionResourcePath, resource_path.Out()))
        return;
    if (m_source == QVExtensionSource::Data) {
        QVAutoData data;
        QV_TRY_EXEC(context.EvalExprAsData(m_url, kErrorExtensionSource, data.Out()));
        QVExtensionLoadFromData(context, data, resource_path);
        return;
    }
    QVAutoString path;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kErrorExtensionSource, path.Out()));
    QVExtensionLoadFromFile(context, path, resource_path);
}

QVUnloadStatement::~QVUnloadStatement() { }

QVParseResult QVUnloadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("extension"))
        m_form = QVLoadTarget::Extension;
    else
        point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kParseUnloadSource);
    return kQVParseNormal;
}

void QVUnloadStatement::Exec(QVExecContext& context)
{
    QVAutoString source;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kErrorLoadUrl, source.Out()));
    if (m_form == QVLoadTarget::Extension)
        QVExtensionUnload(context, source);
    else
        QVNetworkExecUnloadUrl(context, source);
}

QVPostStatement::~QVPostStatement() { }

QVParseResult QVPostStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.ParseWholeExpression(m_data.Out())) return QVCommandParseFail(point, kParsePostData);
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kParsePostTo);
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out())) return QVCommandParseFail(point, kParsePostUrl);
    return kQVParseNormal;
}

void QVPostStatement::Exec(QVExecContext& context)
{
    QVAutoValue<QVValueRef> data;
    QV_TRY_EXEC(context.EvalExprAsValue(m_data, kErrorPostData, data.Out()));
    QVAutoString url;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kErrorPostUrl, url.Out()));
    QVNetworkExecPostToUrl(context, data, url);
}
