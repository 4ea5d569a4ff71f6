// The statements that move between cards and stacks and open stack windows:
// go, push, pop and the window-mode statements (toplevel, modeless, palette,
// modal, sheet, drawer, pulldown, popup, option). Included by
// QVStatementClasses.h; their parse and run live in the built-in library
// (QVNavigationStatements.cpp).
#pragma once

#include "QVAutoExpression.h"
#include "QVStatement.h"

#include <stdint.h>

class QVCard;
class QVChunk;
class QVStack;
struct QVChunkPart;

// The window modes the statements name (the stack modes of the object tree),
// and the mode a stack's own style asks for.
enum : uint32_t {
    kQVWindowModeNone = 0,
    kQVWindowModeTopLevel = 1,
    kQVWindowModeModeless = 3,
    kQVWindowModePalette = 4,
    kQVWindowModeModal = 5,
    kQVWindowModeSheet = 6,
    kQVWindowModePulldown = 7,
    kQVWindowModePopup = 8,
    kQVWindowModeOption = 9,
    kQVWindowModeDrawer = 13,
    kQVWindowModeLastNamed = 15,
    kQVWindowModeFromStyle = 16,
};

// The history forms of a go part (the ids of the go destination words).
enum : uint32_t {
    kQVGoStart = 1,
    kQVGoBack = 2,
    kQVGoForth = 3,
    kQVGoFinish = 4,
    kQVGoHome = 5,
    kQVGoHelp = 7,
    kQVGoRecent = 9,
};

// "go" ["invisible"] destination ["as" mode | "in" "window" name | "in" "a"
// "new" "window"]: a card, background and stack parts (each an ordinal, an
// id or an expression), a history move, home or help, or "back" | "forth"
// "in" widget.
class QVGoStatement final : public QVKeywordStatement {
public:
    QVGoStatement()
        : QVKeywordStatement("go")
    {
    }
    ~QVGoStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

    uint32_t GetMode() const { return m_mode; }
    bool IsVisible() const { return m_visible; }

private:
    enum class Step : uint8_t { Next, Done, Failed };
    QVParseResult ParseWord(QVScriptPoint& point, const QVKeywordEntry* factor, Step& r_step);
    Step ParseObjectWord(QVScriptPoint& point, uint32_t type);
    Step ParseIn(QVScriptPoint& point);
    Step ParseAs(QVScriptPoint& point);
    Step ParseOther(QVScriptPoint& point);
    bool HasObjectPart() const;
    // A lone ordinal word waiting for its object word becomes the card part.
    bool TakePendingOrdinal();
    void ExecWidget(QVExecContext& context);
    bool FindStack(QVExecContext& context, QVStack*& r_stack, QVCard*& r_card, bool& r_home) const;
    bool FindCard(QVExecContext& context, QVStack*& x_stack, QVCard*& r_card, bool& r_history,
        int32_t& r_count) const;

    QVChunkPart* m_background { nullptr };
    // The outermost stack first, then its substack.
    QVChunkPart* m_stacks { nullptr };
    QVChunkPart* m_card { nullptr };
    QVAutoExpression m_window;
    QVChunk* m_widget { nullptr };
    uint32_t m_widgetDirection { 0 };
    uint32_t m_mode { kQVWindowModeNone };
    // An ordinal word waiting for its object word.
    uint32_t m_pendingOrdinal { 0 };
    // The type of the last object part (41 stack, 45 background, 46 card).
    uint32_t m_lastType { 0 };
    bool m_expectingObject { true };
    bool m_marked { false };
    bool m_visible { true };
    bool m_thisWindow { false };
};

// "push" "recent" ["card"] | "push" "card" | "push" card.
class QVPushStatement final : public QVKeywordStatement {
public:
    QVPushStatement()
        : QVKeywordStatement("push")
    {
    }
    ~QVPushStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_card { nullptr };
    bool m_recent { false };
};

// "pop" "card" ["before" | "after" | "into" container].
class QVPopStatement final : public QVKeywordStatement {
public:
    QVPopStatement()
        : QVKeywordStatement("pop")
    {
    }
    ~QVPopStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_destination { nullptr };
    uint32_t m_preposition { 0 };
};

// The window-mode statements ("toplevel", "modal", "palette", ...): mode-word
// ("widget" kind | stack or button) ["at" point] ["in" ("this" | "current")
// ["window" | "stack"] | "in" "window" | "stack" ["of"] ["stack"] parent]
// ["aligned" ["to"] alignment] ["with" ["properties"] properties].
class QVTopLevelStatement final : public QVKeywordStatement {
public:
    enum Mode : uint32_t {
        kTopLevel = kQVWindowModeTopLevel,
        kModeless = kQVWindowModeModeless,
        kPalette = kQVWindowModePalette,
        kModal = kQVWindowModeModal,
        kSheet = kQVWindowModeSheet,
        kPulldown = kQVWindowModePulldown,
        kPopup = kQVWindowModePopup,
        kOption = kQVWindowModeOption,
        kDrawer = kQVWindowModeDrawer,
    };

    QVTopLevelStatement(const char* keyword, uint32_t mode)
        : QVKeywordStatement(keyword)
        , m_mode(mode)
    {
    }
    ~QVTopLevelStatement() override;
    uint32_t GetMode() const { return m_mode; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_target { nullptr };
    QVAutoExpression m_widgetKind;
    QVAutoExpression m_parent;
    QVAutoExpression m_at;
    QVAutoExpression m_aligned;
    QVAutoExpression m_properties;
    uint32_t m_mode;
    bool m_thisStack { false };
};
