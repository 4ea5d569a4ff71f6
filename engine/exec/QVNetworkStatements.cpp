// The accept, secure, load, unload and post statements: their parse, and
// their run over the network commands and the extension registry.

#include "QVNetworkStatements.h"

#include "QVErrorNumbers.h"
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

// The words of the socket table.
enum : uint32_t {
    kWordConnections = 0,
    kWordOn = 1,
    kWordPort = 2,
    kWordDatagram = 3,
    kWordSecure = 4,
};

constexpr uint32_t kHighestPort = 65535;

QVParseResult Failed(QVScriptPoint& point, uint32_t error)
{
    QVParseErrors().AddAtPoint(error, point);
    return kQVParseError;
}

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

QVAcceptStatement::~QVAcceptStatement()
{
    QVExpressionDelete(m_port);
    QVExpressionDelete(m_message);
}

QVParseResult QVAcceptStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    uint32_t word = 0;
    if (!NextSocketWord(point, word)) return Failed(point, kQVParseErrorNetworkAccept);
    if (word == kWordSecure || word == kWordDatagram) {
        m_secure = word == kWordSecure;
        m_datagram = word == kWordDatagram;
        if (!NextSocketWord(point, word)) return Failed(point, kQVParseErrorNetworkAccept);
    }
    if (word == kWordDatagram) {
        m_datagram = true;
    } else if (word != kWordConnections) {
        return Failed(point, kQVParseErrorNetworkAccept);
    }
    if (!NextSocketWord(point, word) || word != kWordOn)
        return Failed(point, kQVParseErrorNetworkAccept);
    if (!NextSocketWord(point, word) || word != kWordPort)
        return Failed(point, kQVParseErrorNetworkAccept);
    if (!point.ParseWholeExpression(m_port)) return Failed(point, kQVParseErrorNetworkAccept);
    if (!point.SkipWord("with")) return Failed(point, kQVParseErrorNetworkAccept);
    point.SkipWord("message");
    if (!point.ParseWholeExpression(m_message)) return Failed(point, kQVParseErrorNetworkAccept);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification")) return Failed(point, kQVParseErrorCallback);
    } else if (point.SkipWord("without")) {
        if (!point.SkipWord("verification")) return Failed(point, kQVParseErrorCallback);
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVAcceptStatement::Exec(QVExecContext& context)
{
    uint32_t port = 0;
    if (!context.EvalExprAsUnsignedInteger(m_port, kQVExecErrorNetworkAccept, port)) return;
    if (port > kHighestPort) {
        context.Throw(kQVExecErrorNetworkAccept);
        return;
    }
    QVAutoName message;
    if (!context.EvalExprAsName(m_message, kQVExecErrorNetworkAccept, message.Out())) return;
    QVSocketKind kind = m_datagram ? QVSocketKind::Datagram
        : m_secure                 ? QVSocketKind::Secure
                                   : QVSocketKind::Plain;
    QVNetworkExecAcceptConnectionsOnPort(context, uint16_t(port), message, kind);
}

QVSecureStatement::~QVSecureStatement()
{
    QVExpressionDelete(m_name);
    QVExpressionDelete(m_host);
}

QVParseResult QVSecureStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("socket")) return Failed(point, kQVParseErrorSecureSocket);
    if (!point.ParseWholeExpression(m_name)) return Failed(point, kQVParseErrorSecureName);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification")) return Failed(point, kQVParseErrorSecureVerification);
        if (point.SkipWord("for")) {
            if (!point.SkipWord("host")) return Failed(point, kQVParseErrorSecureForHost);
            if (!point.ParseWholeExpression(m_host)) return Failed(point, kQVParseErrorSecureHost);
        }
    }
    if (point.SkipWord("without")) {
        if (!point.SkipWord("verification")) return Failed(point, kQVParseErrorSecureVerification);
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVSecureStatement::Exec(QVExecContext& context)
{
    QVAutoName name;
    if (!context.EvalExprAsName(m_name, kQVExecErrorSecureName, name.Out())) return;
    QVAutoName host;
    if (!EvalOptionalName(context, m_host, kQVExecErrorSecureHost, host)) return;
    QVNetworkExecSecureSocket(
        context, name, m_verify ? QVSocketVerify::On : QVSocketVerify::Off, host);
}

QVLoadStatement::~QVLoadStatement()
{
    QVExpressionDelete(m_url);
    QVExpressionDelete(m_message);
    QVExpressionDelete(m_resourcePath);
}

QVParseResult QVLoadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("extension")) return ParseExtension(point);
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url)) return Failed(point, kQVParseErrorLoadUrl);
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message)) return Failed(point, kQVParseErrorLoadMessage);
    }
    return kQVParseNormal;
}

QVParseResult QVLoadStatement::ParseExtension(QVScriptPoint& point)
{
    m_form = QVLoadTarget::Extension;
    if (!point.SkipWord("from")) return Failed(point, kQVParseErrorExtensionFrom);
    if (point.SkipWord("data"))
        m_source = QVExtensionSource::Data;
    else if (!point.SkipWord("file"))
        return Failed(point, kQVParseErrorExtensionDataOrFile);
    if (!point.ParseWholeExpression(m_url)) return Failed(point, kQVParseErrorExtensionSource);
    if (!point.SkipWord("with")) return kQVParseNormal;
    if (!point.SkipWord("resource")) return Failed(point, kQVParseErrorExtensionResource);
    if (!point.SkipWord("path")) return Failed(point, kQVParseErrorExtensionPath);
    if (!point.ParseWholeExpression(m_resourcePath))
        return Failed(point, kQVParseErrorExtensionResourcePath);
    return kQVParseNormal;
}

void QVLoadStatement::Exec(QVExecContext& context)
{
    if (m_form == QVLoadTarget::Extension) {
        ExecExtension(context);
        return;
    }
    QVAutoName message;
    if (!EvalOptionalName(context, m_message, kQVExecErrorLoadMessage, message)) return;
    QVAutoString url;
    if (!context.EvalExprAsString(m_url, kQVExecErrorLoadUrl, url.Out())) return;
    QVNetworkExecLoadUrl(context, url, message);
}

void QVLoadStatement::ExecExtension(QVExecContext& context)
{
    QVAutoString resource_path;
    if (m_resourcePath != nullptr
        && !context.EvalExprAsString(
            m_resourcePath, kQVExecErrorExtensionResourcePath, resource_path.Out()))
        return;
    if (m_source == QVExtensionSource::Data) {
        QVAutoData data;
        if (!context.EvalExprAsData(m_url, kQVExecErrorExtensionSource, data.Out())) return;
        QVExtensionLoadFromData(context, data, resource_path);
        return;
    }
    QVAutoString path;
    if (!context.EvalExprAsString(m_url, kQVExecErrorExtensionSource, path.Out())) return;
    QVExtensionLoadFromFile(context, path, resource_path);
}

QVUnloadStatement::~QVUnloadStatement()
{
    QVExpressionDelete(m_url);
}

QVParseResult QVUnloadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("extension"))
        m_form = QVLoadTarget::Extension;
    else
        point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url)) return Failed(point, kQVParseErrorUnloadSource);
    return kQVParseNormal;
}

void QVUnloadStatement::Exec(QVExecContext& context)
{
    QVAutoString source;
    if (!context.EvalExprAsString(m_url, kQVExecErrorLoadUrl, source.Out())) return;
    if (m_form == QVLoadTarget::Extension)
        QVExtensionUnload(context, source);
    else
        QVNetworkExecUnloadUrl(context, source);
}

QVPostStatement::~QVPostStatement()
{
    QVExpressionDelete(m_data);
    QVExpressionDelete(m_url);
}

QVParseResult QVPostStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.ParseWholeExpression(m_data)) return Failed(point, kQVParseErrorPostData);
    if (!point.SkipWord("to")) return Failed(point, kQVParseErrorPostTo);
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url)) return Failed(point, kQVParseErrorPostUrl);
    return kQVParseNormal;
}

void QVPostStatement::Exec(QVExecContext& context)
{
    QVAutoValue<QVValueRef> data;
    if (!context.EvalExprAsValue(m_data, kQVExecErrorPostData, data.Out())) return;
    QVAutoString url;
    if (!context.EvalExprAsString(m_url, kQVExecErrorPostUrl, url.Out())) return;
    QVNetworkExecPostToUrl(context, data, url);
}
