// The stream statements over files, drivers, processes, sockets and the
// standard streams: open, close, read, write, seek and kill. Their printing
// forms, the "go" form of open and the closing of stacks are still to come:
// those parse as statements not yet built.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

// "open" ["elevated"] target ["to"] name ["for" [encoding] ["text" | "binary"] mode]
// "open" ["secure" | "datagram"] "socket" ["from" address] ["to"] name
//     ["with" ["message"] message] ["with" "verification" ["for" "host" host]]
//     ["without" "verification"]
class QVOpenStatement final : public QVPendingStatement {
public:
    QVOpenStatement()
        : QVPendingStatement("open")
    {
    }
    ~QVOpenStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_name;
    QVAutoExpression m_encoding;
    QVAutoExpression m_callback;
    QVAutoExpression m_from;
    QVAutoExpression m_host;
    // The go statement of "open stack ..." and the other go forms.
    QVGoStatement* m_go { nullptr };
    // "open printing to <device> <path> [with options <array>]".
    QVAutoExpression m_options;
    QVStringRef m_device { nullptr };
    bool m_withDialog { false };
    bool m_sheet { false };
    uint32_t m_target { 0 };
    uint32_t m_mode { 5 };
    bool m_text { true };
    bool m_elevated { false };
    bool m_secure { false };
    bool m_datagram { false };
    bool m_verify { true };

    QVParseResult ParseSocket(QVScriptPoint& point);
    QVParseResult ParsePrinting(QVScriptPoint& point);
    void ExecPrinting(QVExecContext& context);
};

// "close" target name
class QVCloseStatement final : public QVPendingStatement {
public:
    QVCloseStatement()
        : QVPendingStatement("close")
    {
    }
    ~QVCloseStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_name;
    QVChunk* m_stack { nullptr };
    uint32_t m_target { 0 };
};

// "read" "from" target [name] ["at" position] ("for" count [unit] | "until"
// sentinel) ["in" time [unit]]; a socket's read may end with "with"
// ["message"] message, or be that clause alone (whatever arrives first)
class QVReadStatement final : public QVPendingStatement {
public:
    QVReadStatement()
        : QVPendingStatement("read")
    {
    }
    ~QVReadStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_name;
    QVAutoExpression m_position;
    QVAutoExpression m_amount;
    QVAutoExpression m_timeout;
    QVAutoExpression m_message;
    uint32_t m_target { 0 };
    uint32_t m_condition { 0 };
    uint32_t m_unit { 2 };
    uint32_t m_timeoutUnit { 0 };

    // The timeout is the statement's "in" time, in seconds (negative
    // without one).
    void ExecSocket(QVExecContext& context, QVNameRef name, double timeout);
};

// "write" data "to" target [name] ["at" position | "with" ["message"] message]
// [preposition unit]
class QVWriteStatement final : public QVPendingStatement {
public:
    QVWriteStatement()
        : QVPendingStatement("write")
    {
    }
    ~QVWriteStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_data;
    QVAutoExpression m_name;
    QVAutoExpression m_position;
    QVAutoExpression m_message;
    uint32_t m_target { 0 };
    uint32_t m_unit { 2 };
};

// "seek" ("to" | "rel" | "relative" | "from") position "in" "file" name
class QVSeekStatement final : public QVKeywordStatement {
public:
    QVSeekStatement()
        : QVKeywordStatement("seek")
    {
    }
    ~QVSeekStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_position;
    QVAutoExpression m_name;
    bool m_relative { false };
};

// "kill" [signal] "process" name
class QVKillStatement final : public QVKeywordStatement {
public:
    QVKillStatement()
        : QVKeywordStatement("kill")
    {
    }
    ~QVKillStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_signal;
    QVAutoExpression m_name;
};
