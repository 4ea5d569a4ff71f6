// The statement classes that the statement factory creates, one per
// statement keyword (or per family of keywords that share a class and differ
// in a setting the factory fixes).
//
// FIXME: these statements do not parse or run yet. Each class exists so that
// the factory is complete; its parse records the not-implemented error at its
// keyword, so a script that uses it fails to compile instead of appearing to
// work. Each class gains its own file as its statement is built. "break",
// "breakpoint", "redo" and "undo" already parse: they read nothing.
#pragma once

#include "QVFlaggedNode.h"
#include "QVStatement.h"

// A statement that knows its keyword. It reads nothing after the keyword.
class QVKeywordStatement : public QVStatement {
public:
    explicit QVKeywordStatement(const char* keyword)
        : m_keyword(keyword)
    {
    }

    void Dump(std::string& r_out) const override;

    const char* GetKeyword() const { return m_keyword; }

private:
    const char* m_keyword;
};

// A statement whose parse is still to come.
class QVPendingStatement : public QVKeywordStatement {
public:
    explicit QVPendingStatement(const char* keyword)
        : QVKeywordStatement(keyword)
    {
    }

    QVParseResult Parse(QVScriptPoint& point) override;
};

#define QV_PENDING_STATEMENT(ClassName, keyword)                                                   \
    class ClassName final : public QVPendingStatement {                                            \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVPendingStatement(keyword)                                                          \
        {                                                                                          \
        }                                                                                          \
    };

#define QV_BARE_STATEMENT(ClassName, keyword)                                                      \
    class ClassName final : public QVKeywordStatement {                                            \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVKeywordStatement(keyword)                                                          \
        {                                                                                          \
        }                                                                                          \
    };

// A flag that the factory fixes, and the keyword it stands for.
#define QV_FLAGGED_STATEMENT(ClassName, Accessor, on_keyword, off_keyword)                         \
    QV_FLAGGED_NODE(ClassName, QVPendingStatement, Accessor, (flag ? on_keyword : off_keyword))

QV_BARE_STATEMENT(QVBreakStatement, "break")
QV_BARE_STATEMENT(QVBreakpointStatement, "breakpoint")
QV_BARE_STATEMENT(QVRedoStatement, "redo")
QV_BARE_STATEMENT(QVUndoStatement, "undo")

QV_PENDING_STATEMENT(QVAcceptStatement, "accept")
QV_PENDING_STATEMENT(QVAddStatement, "add")
QV_PENDING_STATEMENT(QVAnswerStatement, "answer")
QV_PENDING_STATEMENT(QVAskStatement, "ask")
QV_PENDING_STATEMENT(QVAssertStatement, "assert")
QV_PENDING_STATEMENT(QVBeepStatement, "beep")
QV_PENDING_STATEMENT(QVCancelStatement, "cancel")
QV_PENDING_STATEMENT(QVChooseStatement, "choose")
QV_PENDING_STATEMENT(QVClickStatement, "click")
QV_PENDING_STATEMENT(QVCloneStatement, "clone")
QV_PENDING_STATEMENT(QVCloseStatement, "close")
QV_PENDING_STATEMENT(QVCompactStatement, "compact")
QV_PENDING_STATEMENT(QVConvertStatement, "convert")
QV_PENDING_STATEMENT(QVCreateStatement, "create")
QV_PENDING_STATEMENT(QVCropStatement, "crop")
QV_PENDING_STATEMENT(QVDeleteStatement, "delete")
QV_PENDING_STATEMENT(QVDispatchStatement, "dispatch")
QV_PENDING_STATEMENT(QVDivideStatement, "divide")
QV_PENDING_STATEMENT(QVDoMenuStatement, "domenu")
QV_PENDING_STATEMENT(QVDragStatement, "drag")
QV_PENDING_STATEMENT(QVEditStatement, "edit")
QV_PENDING_STATEMENT(QVExitStatement, "exit")
QV_PENDING_STATEMENT(QVExportStatement, "export")
QV_PENDING_STATEMENT(QVFilterStatement, "filter")
QV_PENDING_STATEMENT(QVFindStatement, "find")
QV_PENDING_STATEMENT(QVFlipStatement, "flip")
QV_PENDING_STATEMENT(QVFocusStatement, "focus")
QV_PENDING_STATEMENT(QVGetStatement, "get")
QV_PENDING_STATEMENT(QVGlobalStatement, "global")
QV_PENDING_STATEMENT(QVGoStatement, "go")
QV_PENDING_STATEMENT(QVGrabStatement, "grab")
QV_PENDING_STATEMENT(QVGroupStatement, "group")
QV_PENDING_STATEMENT(QVHideStatement, "hide")
QV_PENDING_STATEMENT(QVIfStatement, "if")
QV_PENDING_STATEMENT(QVImportStatement, "import")
QV_PENDING_STATEMENT(QVInsertStatement, "insert")
QV_PENDING_STATEMENT(QVInternalStatement, "_internal")
QV_PENDING_STATEMENT(QVKillStatement, "kill")
QV_PENDING_STATEMENT(QVLaunchStatement, "launch")
QV_PENDING_STATEMENT(QVLoadStatement, "load")
QV_PENDING_STATEMENT(QVLockStatement, "lock")
QV_PENDING_STATEMENT(QVMoveStatement, "move")
QV_PENDING_STATEMENT(QVMultiplyStatement, "multiply")
QV_PENDING_STATEMENT(QVNextStatement, "next")
QV_PENDING_STATEMENT(QVOpenStatement, "open")
QV_PENDING_STATEMENT(QVPassStatement, "pass")
QV_PENDING_STATEMENT(QVPasteStatement, "paste")
QV_PENDING_STATEMENT(QVPlaceStatement, "place")
QV_PENDING_STATEMENT(QVPopStatement, "pop")
QV_PENDING_STATEMENT(QVPostStatement, "post")
QV_PENDING_STATEMENT(QVPrintStatement, "print")
QV_PENDING_STATEMENT(QVPushStatement, "push")
QV_PENDING_STATEMENT(QVPutStatement, "put")
QV_PENDING_STATEMENT(QVQuitStatement, "quit")
QV_PENDING_STATEMENT(QVReadStatement, "read")
QV_PENDING_STATEMENT(QVRecordStatement, "record")
QV_PENDING_STATEMENT(QVRelayerStatement, "relayer")
QV_PENDING_STATEMENT(QVRemoveStatement, "remove")
QV_PENDING_STATEMENT(QVRenameStatement, "rename")
QV_PENDING_STATEMENT(QVRepeatStatement, "repeat")
QV_PENDING_STATEMENT(QVReplaceStatement, "replace")
QV_PENDING_STATEMENT(QVReplyStatement, "reply")
QV_PENDING_STATEMENT(QVRequestStatement, "request")
QV_PENDING_STATEMENT(QVResetStatement, "reset")
QV_PENDING_STATEMENT(QVResolveStatement, "resolve")
// "return" [value] ["for" ("value" | "error")]: the value becomes "the
// result" with its kind, and the status becomes return.
class QVReturnStatement final : public QVStatement {
public:
    enum Mode : uint8_t { kPlain = 0, kForValue = 1, kForError = 2 };

    ~QVReturnStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVExpression* m_value { nullptr };
    Mode m_mode { kPlain };
};
QV_PENDING_STATEMENT(QVRevertStatement, "revert")
QV_PENDING_STATEMENT(QVRotateStatement, "rotate")
QV_PENDING_STATEMENT(QVSaveStatement, "save")
QV_PENDING_STATEMENT(QVSecureStatement, "secure")
QV_PENDING_STATEMENT(QVSeekStatement, "seek")
QV_PENDING_STATEMENT(QVSelectStatement, "select")
QV_PENDING_STATEMENT(QVSetStatement, "set")
QV_PENDING_STATEMENT(QVShowStatement, "show")
QV_PENDING_STATEMENT(QVSortStatement, "sort")
QV_PENDING_STATEMENT(QVStopStatement, "stop")
QV_PENDING_STATEMENT(QVSubtractStatement, "subtract")
QV_PENDING_STATEMENT(QVSwitchStatement, "switch")
QV_PENDING_STATEMENT(QVThrowStatement, "throw")
QV_PENDING_STATEMENT(QVTryStatement, "try")
QV_PENDING_STATEMENT(QVTypeStatement, "type")
QV_PENDING_STATEMENT(QVUngroupStatement, "ungroup")
QV_PENDING_STATEMENT(QVUnloadStatement, "unload")
QV_PENDING_STATEMENT(QVUnlockStatement, "unlock")
QV_PENDING_STATEMENT(QVVisualStatement, "visual")
QV_PENDING_STATEMENT(QVWaitStatement, "wait")
QV_PENDING_STATEMENT(QVWriteStatement, "write")

QV_FLAGGED_STATEMENT(QVSendStatement, IsSend, "send", "call")
QV_FLAGGED_STATEMENT(QVCombineStatement, IsCombine, "combine", "split")
QV_FLAGGED_STATEMENT(QVLocalStatement, IsConstant, "constant", "local")
QV_FLAGGED_STATEMENT(QVDoStatement, IsDebug, "debugdo", "do")
QV_FLAGGED_STATEMENT(QVEncryptStatement, IsDecrypt, "decrypt", "encrypt")
QV_FLAGGED_STATEMENT(QVDefineStatement, IsDefine, "define", "undefine")
QV_FLAGGED_STATEMENT(QVMarkStatement, IsMark, "mark", "unmark")
QV_FLAGGED_STATEMENT(QVIncludeStatement, IsRequire, "require", "include")

// "copy"; "cut" is the same statement that also removes what it copies.
class QVCopyStatement : public QVPendingStatement {
public:
    QVCopyStatement()
        : QVPendingStatement("copy")
    {
    }
    virtual bool IsCut() const { return false; }

protected:
    explicit QVCopyStatement(const char* keyword)
        : QVPendingStatement(keyword)
    {
    }
};

class QVCutStatement final : public QVCopyStatement {
public:
    QVCutStatement()
        : QVCopyStatement("cut")
    {
    }
    bool IsCut() const override { return true; }
};

// "play" and "prepare", which loads a clip or image without playing it.
class QVPlayStatement final : public QVPendingStatement {
public:
    static constexpr uint32_t kDefaultObjectType = 46; // a card
    static constexpr uint32_t kDefaultPartForm = 28; // by expression

    explicit QVPlayStatement(bool prepare)
        : QVPendingStatement(prepare ? "prepare" : "play")
        , m_prepare(prepare)
    {
    }
    bool IsPrepare() const { return m_prepare; }
    uint32_t GetObjectType() const { return m_objectType; }
    uint32_t GetPartForm() const { return m_partForm; }

private:
    bool m_prepare;
    uint32_t m_objectType { kDefaultObjectType };
    uint32_t m_partForm { kDefaultPartForm };
};

// The array set operations "union" (1), "intersect" (3), "difference" (5)
// and "symmetric" (6).
class QVArraySetStatement final : public QVPendingStatement {
public:
    static const char* KeywordForOperation(uint32_t operation);

    explicit QVArraySetStatement(uint32_t operation)
        : QVPendingStatement(KeywordForOperation(operation))
        , m_operation(operation)
    {
    }
    uint32_t GetOperation() const { return m_operation; }

private:
    uint32_t m_operation;
};

// "enable", "disable", "hilite" and "unhilite": the boolean property they
// set (260 disabled, 469 hilite) and the value they set it to.
class QVEnableStatement final : public QVPendingStatement {
public:
    QVEnableStatement(const char* keyword, uint32_t property_id, bool value)
        : QVPendingStatement(keyword)
        , m_propertyId(property_id)
        , m_value(value)
    {
    }
    uint32_t GetPropertyId() const { return m_propertyId; }
    bool GetValue() const { return m_value; }

private:
    uint32_t m_propertyId;
    bool m_value;
};

// The window-mode statements ("toplevel", "modal", "palette", ...): the mode
// they open a stack in.
class QVTopLevelStatement final : public QVPendingStatement {
public:
    QVTopLevelStatement(const char* keyword, uint32_t mode)
        : QVPendingStatement(keyword)
        , m_mode(mode)
    {
    }
    uint32_t GetMode() const { return m_mode; }

private:
    uint32_t m_mode;
};

// "start" and "library" (start using): the start target, 0 or 8.
class QVStartStatement final : public QVPendingStatement {
public:
    explicit QVStartStatement(uint32_t target)
        : QVPendingStatement(target == 8 ? "library" : "start")
        , m_target(target)
    {
    }
    uint32_t GetTarget() const { return m_target; }

private:
    uint32_t m_target;
};

// A handler word ("on", "function", ...) met inside a handler: it never
// parses, so the handler reports the misplaced word.
class QVHandlerWordStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Dump(std::string& r_out) const override;
};

#undef QV_PENDING_STATEMENT
#undef QV_BARE_STATEMENT
#undef QV_FLAGGED_STATEMENT
