// The statements that send messages and change the message path: send and
// call, dispatch, cancel, insert and remove (front and back scripts), start
// and stop (stacks in use), quit, lock and unlock, and breakpoint. Included
// by QVStatementClasses.h; their parse and run live in the built-in library
// (QVMessageStatements.cpp).
#pragma once

#include "QVAutoExpression.h"
#include "QVStatement.h"

#include <stdint.h>

#include <memory>

// Start and stop target kinds, by the statement word's target.
enum : uint32_t {
    kStartDrag = 1,
    kStartEditing = 2,
    kStartMoving = 3,
    kStartPlayer = 4,
    kStartPlaying = 5,
    kStartRecording = 6,
    kStartSession = 7,
    kStartUsing = 8,
};

// The object a statement addresses: "me", or an object chunk.
struct QVMessageTarget {
    bool is_me { false };
    QVChunk* chunk { nullptr };

    bool IsGiven() const { return is_me || chunk != nullptr; }
    void Dump(std::string& r_out) const;
    void Delete();
};

// "send" | "call" message ["to" | "of" | "on" target] ["in" delay [unit]];
// "send" "script" text "to" target; "send" | "call" message "to" "program"
// name ["with" ("reply" | event)] ["without" ["reply"] ["waiting"]].
class QVSendStatement final : public QVKeywordStatement {
public:
    explicit QVSendStatement(bool is_send)
        : QVKeywordStatement(is_send ? "send" : "call")
        , m_send(is_send)
    {
    }
    ~QVSendStatement() override;
    bool IsSend() const { return m_send; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseProgram(QVScriptPoint& point);

    QVAutoExpression m_message;
    QVAutoExpression m_program;
    QVAutoExpression m_event;
    QVAutoExpression m_delay;
    QVMessageTarget m_target;
    uint32_t m_unit { 237 };
    bool m_programForm { false };
    bool m_reply { true };
    bool m_send;
    bool m_script { false };
};

// "dispatch" ["function" | "command" | "on"] message ["to" target] ["with"
// parameters].
class QVDispatchStatement final : public QVKeywordStatement {
public:
    QVDispatchStatement()
        : QVKeywordStatement("dispatch")
    {
    }
    ~QVDispatchStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_message;
    // The message's name when it is written as a literal.
    QVNameRef m_messageName { nullptr };
    QVMessageTarget m_target;
    QVParameter* m_parameters { nullptr };
    bool m_function { false };
};

// "cancel" id.
class QVCancelStatement final : public QVKeywordStatement {
public:
    QVCancelStatement()
        : QVKeywordStatement("cancel")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_id;
    // "cancel printing" in place of a message id.
    bool m_printing { false };
};

// "insert" ["the"] "script" "of" | "on" object "into" | "onto" "front" |
// "back".
class QVInsertStatement final : public QVKeywordStatement {
public:
    QVInsertStatement()
        : QVKeywordStatement("insert")
    {
    }
    ~QVInsertStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVMessageTarget m_object;
    bool m_front { false };
};

// "remove" ["the"] "script" ["of" | "on"] object "from" "front" | "back";
// "remove" "all" word "from" "front" | "back"; "remove" group "from" card.
class QVRemoveStatement final : public QVKeywordStatement {
public:
    QVRemoveStatement()
        : QVKeywordStatement("remove")
    {
    }
    ~QVRemoveStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseList(QVScriptPoint& point);

    QVMessageTarget m_first;
    QVMessageTarget m_second;
    bool m_script { false };
    bool m_all { false };
    bool m_front { false };
};

// "start" and "library", "stop" and "release": the start/stop target kind
// (8 using, 7 session, others the object forms), then a stack object, a
// stack name or a font file.
class QVStartStopStatement : public QVKeywordStatement {
public:
    ~QVStartStopStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    uint32_t GetTarget() const { return m_target; }
    bool IsStart() const { return m_start; }

protected:
    QVStartStopStatement(const char* keyword, bool is_start, uint32_t target)
        : QVKeywordStatement(keyword)
        , m_target(target)
        , m_start(is_start)
    {
    }

private:
    QVParseResult ParseUsing(QVScriptPoint& point);
    void ExecUsing(QVExecContext& context);

    QVMessageTarget m_object;
    QVAutoExpression m_name;
    QVAutoExpression m_fontFile;
    uint32_t m_target;
    bool m_start;
    bool m_globally { false };
};

class QVStartStatement final : public QVStartStopStatement {
public:
    explicit QVStartStatement(uint32_t target)
        : QVStartStopStatement(target == 8 ? "library" : "start", true, target)
    {
    }
};

class QVStopStatement final : public QVStartStopStatement {
public:
    QVStopStatement()
        : QVStartStopStatement("stop", false, 0)
    {
    }
};

// "quit" [exit code].
class QVQuitStatement final : public QVKeywordStatement {
public:
    QVQuitStatement()
        : QVKeywordStatement("quit")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVAutoExpression m_code;
};

// "lock" and "unlock" ["the"] word: the kind of the lock table (1 colormap,
// 2 cursor, 3 error dialogs, 4 menus, 5 messages, 6 moves, 7 recent, 8
// screen, 10 clipboard), or 9 for "lock screen for visual effect" ["in"
// "rect" rectangle]; "unlock screen" may end with a visual effect.
class QVLockUnlockStatement : public QVKeywordStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    bool IsLock() const { return m_lock; }
    uint32_t GetKind() const { return m_kind; }

protected:
    explicit QVLockUnlockStatement(bool is_lock)
        : QVKeywordStatement(is_lock ? "lock" : "unlock")
        , m_lock(is_lock)
    {
    }

private:
    QVAutoExpression m_rect;
    // The effect of "unlock screen with visual effect ...".
    std::unique_ptr<QVStatement> m_effect;
    uint32_t m_kind { 0 };
    bool m_lock;
};

class QVLockStatement final : public QVLockUnlockStatement {
public:
    QVLockStatement()
        : QVLockUnlockStatement(true)
    {
    }
};

class QVUnlockStatement final : public QVLockUnlockStatement {
public:
    QVUnlockStatement()
        : QVLockUnlockStatement(false)
    {
    }
};

// "do" | "debugdo" script ["in" ("browser" | "caller" | object) | "as"
// language].
class QVDoStatement final : public QVKeywordStatement {
public:
    explicit QVDoStatement(bool is_debug)
        : QVKeywordStatement(is_debug ? "debugdo" : "do")
        , m_debug(is_debug)
    {
    }
    ~QVDoStatement() override;
    bool IsDebug() const { return m_debug; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_script;
    QVAutoExpression m_language;
    QVMessageTarget m_target;
    bool m_debug;
    bool m_browser { false };
    bool m_caller { false };
};

// "breakpoint": hands control to the debugger.
class QVBreakpointStatement final : public QVKeywordStatement {
public:
    QVBreakpointStatement()
        : QVKeywordStatement("breakpoint")
    {
    }
    void Exec(QVExecContext& context) override;
};
