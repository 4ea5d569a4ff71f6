// The network statements beside the stream ones: accept (listening
// sockets), secure (TLS on an open socket), and the URL statements load,
// unload and post.
#pragma once

#include "QVStatementClasses.h"

#include <stdint.h>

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
    QVExpression* m_port { nullptr };
    QVExpression* m_message { nullptr };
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
    QVExpression* m_name { nullptr };
    QVExpression* m_host { nullptr };
    bool m_verify { true };
};

// "load" ["url"] url ["with" ["message"] message]; the extension form waits
// for the extension layer.
class QVLoadStatement final : public QVPendingStatement {
public:
    QVLoadStatement()
        : QVPendingStatement("load")
    {
    }
    ~QVLoadStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVExpression* m_url { nullptr };
    QVExpression* m_message { nullptr };
};

// "unload" ["url"] url; the extension form waits for the extension layer.
class QVUnloadStatement final : public QVPendingStatement {
public:
    QVUnloadStatement()
        : QVPendingStatement("unload")
    {
    }
    ~QVUnloadStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVExpression* m_url { nullptr };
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
    QVExpression* m_data { nullptr };
    QVExpression* m_url { nullptr };
};
