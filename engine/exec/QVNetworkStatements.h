// The network statements beside the stream ones: accept (listening
// sockets), secure (TLS on an open socket), the URL statements load,
// unload and post, and the loads and unloads of extension modules.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

// What "load" and "unload" work on: a URL or an extension module.
enum class QVLoadTarget : uint8_t { Url, Extension };
// Where "load extension" reads the module from.
enum class QVExtensionSource : uint8_t { File, Data };

// "accept" ["secure" | "datagram"] ("connections" | "datagram" ...) "on"
// "port" port "with" ["message"] message ["with" | "without" "verification"]
class QVAcceptStatement final : public QVKeywordStatement {
public:
    QVAcceptStatement()
        : QVKeywordStatement("accept")
    {
    }
    ~QVAcceptStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_port;
    QVAutoExpression m_message;
    bool m_datagram { false };
    bool m_secure { false };
    bool m_verify { false };
};

// "secure" "socket" name ["with" "verification" ["for" "host" host]]
// ["without" "verification"]
class QVSecureStatement final : public QVKeywordStatement {
public:
    QVSecureStatement()
        : QVKeywordStatement("secure")
    {
    }
    ~QVSecureStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_name;
    QVAutoExpression m_host;
    bool m_verify { true };
};

// "load" ["url"] url ["with" ["message"] message], or "load" "extension"
// "from" ("data" | "file") source ["with" "resource" "path" path]
class QVLoadStatement final : public QVKeywordStatement {
public:
    QVLoadStatement()
        : QVKeywordStatement("load")
    {
    }
    ~QVLoadStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVParseResult ParseExtension(QVScriptPoint& point);
    void ExecExtension(QVExecContext& context);

    // The URL, or the extension's data or path.
    QVAutoExpression m_url;
    QVAutoExpression m_message;
    QVAutoExpression m_resourcePath;
    QVLoadTarget m_form { QVLoadTarget::Url };
    QVExtensionSource m_source { QVExtensionSource::File };
};

// "unload" ["extension" | "url"] source
class QVUnloadStatement final : public QVKeywordStatement {
public:
    QVUnloadStatement()
        : QVKeywordStatement("unload")
    {
    }
    ~QVUnloadStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    // The URL, or the extension's name.
    QVAutoExpression m_url;
    QVLoadTarget m_form { QVLoadTarget::Url };
};

// "post" data "to" ["url"] url
class QVPostStatement final : public QVKeywordStatement {
public:
    QVPostStatement()
        : QVKeywordStatement("post")
    {
    }
    ~QVPostStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_data;
    QVAutoExpression m_url;
};
