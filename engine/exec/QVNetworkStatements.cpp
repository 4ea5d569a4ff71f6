// The accept, secure, load, unload and post statements: their parse, and
// their run over the network commands and the extension registry.

#include "QVNetworkStatements.h"

#include "QVCommandParsing.h"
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
    // These values are compared with the ids in kQVKeywordTableSocket entries, so a change to that
    // table has to be matched here.
    kWordConnections = 0,
    kWordOn = 1,
    kWordPort = 2,
    kWordDatagram = 3,
    kWordSecure = 4,
};

// Checked before the port is narrowed to 16 bits, where 65536 would otherwise wrap to 0.
constexpr uint32_t kHighestPort = 65535;

// The next token's id in the socket table; false (the token kept) when it
// is not one of its words.
bool NextSocketWord(QVScriptPoint& point, uint32_t& r_id)
{
    QVTokenType type;
    // When no token can be read, it returns without backing up; only a token that was read and not
    // recognised is put back. In both cases the id is left untouched, so callers must test the
    // return value first.
    if (point.NextToken(type) != kQVParseNormal) return false;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableSocket, entry) == kQVParseNormal && entry != nullptr) {
        r_id = entry->id;
        return true;
    }
    point.Backup();
    return false;
}

// Treats an absent clause as success and leaves the name unset, so the caller can pass it on
// without a separate branch. False means only that evaluating a clause that is present failed.
bool EvalOptionalName(
    QVExecContext& context, QVExpression* expression, uint32_t error, QVAutoName& r_name)
{
    return expression == nullptr || context.EvalExprAsName(expression, error, r_name.Out());
}

} // namespace

QVAcceptStatement::~QVAcceptStatement() { }

// Reads an optional "secure" or "datagram", then "connections" or "datagram", then "on port", the
// port, and the message. The words only set flags; Exec turns them into a socket kind. A parse
// error in this part gives the same accept error.
QVParseResult QVAcceptStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    uint32_t word = 0;
    if (!NextSocketWord(point, word)) return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    // A leading kind word needs another table word after it. In "accept datagram connections on
    // port 80" the first word sets the flag and the second replaces it in the variable for the
    // checks below.
    if (word == kWordSecure || word == kWordDatagram) {
        m_secure = word == kWordSecure;
        m_datagram = word == kWordDatagram;
        if (!NextSocketWord(point, word))
            return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    }
    // Accepts "datagram" in the place of "connections", so "secure datagram on port" parses too
    // and sets both flags.
    if (word == kWordDatagram) {
        m_datagram = true;
    } else if (word != kWordConnections) {
        return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    }
    if (!NextSocketWord(point, word) || word != kWordOn)
        return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    if (!NextSocketWord(point, word) || word != kWordPort)
        return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    if (!point.ParseWholeExpression(m_port.Out()))
        return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    // "with" is required, but "message" after it is optional: "with message X" and "with X" parse
    // alike.
    if (!point.SkipWord("with")) return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    point.SkipWord("message");
    if (!point.ParseWholeExpression(m_message.Out()))
        return QVCommandParseFail(point, kQVParseErrorNetworkAccept);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kQVParseErrorCallback);
    } else if (point.SkipWord("without")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kQVParseErrorCallback);
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVAcceptStatement::Exec(QVExecContext& context)
{
    uint32_t port = 0;
    // The port is evaluated and checked before the message expression, so a bad port stops the
    // statement without running whatever the message expression would do.
    QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_port, kQVExecErrorNetworkAccept, port));
    if (port > kHighestPort) {
        context.Throw(kQVExecErrorNetworkAccept);
        return;
    }
    QVAutoName message;
    QV_TRY_EXEC(context.EvalExprAsName(m_message, kQVExecErrorNetworkAccept, message.Out()));
    // Datagram is tested first, so it wins when the parse set both flags.
    QVSocketKind kind = m_datagram ? QVSocketKind::Datagram
        : m_secure                 ? QVSocketKind::Secure
                                   : QVSocketKind::Plain;
    // The narrowing loses nothing, because larger ports were refused above.
    QVNetworkExecAcceptConnectionsOnPort(context, uint16_t(port), message, kind);
}

QVSecureStatement::~QVSecureStatement() { }

// Each missing piece has an error of its own, so the script's author learns which word or
// expression was expected.
QVParseResult QVSecureStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.SkipWord("socket")) return QVCommandParseFail(point, kQVParseErrorSecureSocket);
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorSecureName);
    if (point.SkipWord("with")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kQVParseErrorSecureVerification);
        // The host clause is read only after "with verification", so "for host" cannot follow
        // "without verification".
        if (point.SkipWord("for")) {
            if (!point.SkipWord("host"))
                return QVCommandParseFail(point, kQVParseErrorSecureForHost);
            if (!point.ParseWholeExpression(m_host.Out()))
                return QVCommandParseFail(point, kQVParseErrorSecureHost);
        }
    }
    if (point.SkipWord("without")) {
        if (!point.SkipWord("verification"))
            return QVCommandParseFail(point, kQVParseErrorSecureVerification);
        // The flag is cleared only here; a statement with no verification clause runs with the
        // member's initial value.
        m_verify = false;
    }
    return kQVParseNormal;
}

void QVSecureStatement::Exec(QVExecContext& context)
{
    QVAutoName name;
    QV_TRY_EXEC(context.EvalExprAsName(m_name, kQVExecErrorSecureName, name.Out()));
    QVAutoName host;
    // Without a "for host" clause the name stays unset and is passed on that way; the command
    // accepts a null host.
    QV_TRY_EXEC(EvalOptionalName(context, m_host, kQVExecErrorSecureHost, host));
    QVNetworkExecSecureSocket(
        context, name, m_verify ? QVSocketVerify::On : QVSocketVerify::Off, host);
}

QVLoadStatement::~QVLoadStatement() { }

QVParseResult QVLoadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Tested before anything else, because "extension" would otherwise be taken as the start of
    // the URL expression.
    if (point.SkipWord("extension")) return ParseExtension(point);
    // The word is optional and leaves no trace in the parsed statement, so "load url X" and "load
    // X" run the same way.
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kQVParseErrorLoadUrl);
    // Without this clause the message expression stays null, which Exec passes on as no message.
    if (point.SkipWord("with")) {
        point.SkipWord("message");
        if (!point.ParseWholeExpression(m_message.Out()))
            return QVCommandParseFail(point, kQVParseErrorLoadMessage);
    }
    return kQVParseNormal;
}

// Continues after "extension" has been consumed. The source expression goes into m_url, the field
// the URL form uses, so m_form and m_source must be consulted before that field is evaluated.
QVParseResult QVLoadStatement::ParseExtension(QVScriptPoint& point)
{
    m_form = QVLoadTarget::Extension;
    if (!point.SkipWord("from")) return QVCommandParseFail(point, kQVParseErrorExtensionFrom);
    // "data" is tried first and sets the source; otherwise "file" has to follow and the member's
    // initial source stands.
    if (point.SkipWord("data"))
        m_source = QVExtensionSource::Data;
    else if (!point.SkipWord("file"))
        return QVCommandParseFail(point, kQVParseErrorExtensionDataOrFile);
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kQVParseErrorExtensionSource);
    // The clause is optional as a whole, but once "with" is read, "resource", "path" and an
    // expression must all follow.
    if (!point.SkipWord("with")) return kQVParseNormal;
    if (!point.SkipWord("resource"))
        return QVCommandParseFail(point, kQVParseErrorExtensionResource);
    if (!point.SkipWord("path")) return QVCommandParseFail(point, kQVParseErrorExtensionPath);
    if (!point.ParseWholeExpression(m_resourcePath.Out()))
        return QVCommandParseFail(point, kQVParseErrorExtensionResourcePath);
    return kQVParseNormal;
}

void QVLoadStatement::Exec(QVExecContext& context)
{
    if (m_form == QVLoadTarget::Extension) {
        ExecExtension(context);
        return;
    }
    QVAutoName message;
    // The message is evaluated before the URL, and both must succeed before the load begins, so a
    // failing expression sends no request.
    QV_TRY_EXEC(EvalOptionalName(context, m_message, kQVExecErrorLoadMessage, message));
    QVAutoString url;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kQVExecErrorLoadUrl, url.Out()));
    QVNetworkExecLoadUrl(context, url, message);
}

// The resource path is evaluated first for either source, so a failure there stops the statement
// before the data or file expression runs.
void QVLoadStatement::ExecExtension(QVExecContext& context)
{
    QVAutoString resource_path;
    if (m_resourcePath != nullptr
        && !context.EvalExprAsString(
            m_resourcePath, kQVExecErrorExtensionResourcePath, resource_path.Out()))
        return;
    // The same expression is read as bytes for data and as text for a file path, which is why the
    // two sources are evaluated in separate branches.
    if (m_source == QVExtensionSource::Data) {
        QVAutoData data;
        QV_TRY_EXEC(context.EvalExprAsData(m_url, kQVExecErrorExtensionSource, data.Out()));
        QVExtensionLoadFromData(context, data, resource_path);
        return;
    }
    QVAutoString path;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kQVExecErrorExtensionSource, path.Out()));
    QVExtensionLoadFromFile(context, path, resource_path);
}

QVUnloadStatement::~QVUnloadStatement() { }

// Unlike load, both forms share a single source expression and a single parse error; only m_form
// tells them apart.
QVParseResult QVUnloadStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord("extension"))
        m_form = QVLoadTarget::Extension;
    else
        point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kQVParseErrorUnloadSource);
    return kQVParseNormal;
}

void QVUnloadStatement::Exec(QVExecContext& context)
{
    QVAutoString source;
    // The source is evaluated as text before the form is looked at, so a failed evaluation carries
    // the same error number for a URL and an extension.
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kQVExecErrorLoadUrl, source.Out()));
    if (m_form == QVLoadTarget::Extension)
        QVExtensionUnload(context, source);
    else
        QVNetworkExecUnloadUrl(context, source);
}

QVPostStatement::~QVPostStatement() { }

// The data expression has to end at "to", which is required; "url" after it may be left out.
QVParseResult QVPostStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (!point.ParseWholeExpression(m_data.Out()))
        return QVCommandParseFail(point, kQVParseErrorPostData);
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kQVParseErrorPostTo);
    point.SkipWord("url");
    if (!point.ParseWholeExpression(m_url.Out()))
        return QVCommandParseFail(point, kQVParseErrorPostUrl);
    return kQVParseNormal;
}

void QVPostStatement::Exec(QVExecContext& context)
{
    QVAutoValue<QVValueRef> data;
    // Evaluated as a plain value rather than a string, leaving any conversion to the post command.
    // The data expression runs before the URL expression, and a failure in either one stops the
    // post.
    QV_TRY_EXEC(context.EvalExprAsValue(m_data, kQVExecErrorPostData, data.Out()));
    QVAutoString url;
    QV_TRY_EXEC(context.EvalExprAsString(m_url, kQVExecErrorPostUrl, url.Out()));
    QVNetworkExecPostToUrl(context, data, url);
}
