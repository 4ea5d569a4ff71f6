// The statements of visibility, saving, selection and image editing:
// "show", "hide", "save", "compact", "select", "crop", "flip", "rotate" and
// "revert". The enable family ("enable", "disable", "hilite", "unhilite")
// and "define" are declared with the statement classes.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include <stdint.h>

#include <memory>

class QVVisualStatement;

// What "show" and "hide" name: the word's id in the show and hide table,
// or an object.
enum class QVShowKind : uint32_t {
    AllCards = 1,
    Object = 2,
    Background = 3,
    Break = 4,
    Cards = 5,
    Groups = 6,
    MarkedCards = 7,
    MenuBar = 8,
    MessageBox = 9,
    Tool = 10,
    Picture = 11,
    TaskBar = 12,
    TitleBar = 13,
    Window = 14,
};

// "show" ("all" | "marked") "cards"; "show" count ("card" | "cards");
// "show" object ["at" point] [effect]; "show" ("groups" | "menubar" | "taskbar" |
// "message" ["box"] | ...) ["at" point]; "show" ["card" | "background"]
// ("picture" | "window") ...
class QVShowStatement final : public QVKeywordStatement {
public:
    QVShowStatement()
        : QVKeywordStatement("show")
    {
    }
    ~QVShowStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    QVShowKind GetKind() const { return m_kind; }

private:
    QVParseResult ParseObject(QVScriptPoint& point);
    QVParseResult ParseAt(QVScriptPoint& point);

    QVChunk* m_object { nullptr };
    QVAutoExpression m_at;
    // "with visual effect ...": played over the object as it changes.
    std::unique_ptr<QVVisualStatement> m_effect;
    QVShowKind m_kind { QVShowKind::Object };
};

// "hide" object [effect]; "hide" ("groups" | "menubar" | "taskbar" | "message"
// ["box"] | ...); "hide" ["card" | "background"] ("picture" | "window").
class QVHideStatement final : public QVKeywordStatement {
public:
    QVHideStatement()
        : QVKeywordStatement("hide")
    {
    }
    ~QVHideStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    QVShowKind GetKind() const { return m_kind; }

private:
    QVParseResult ParseObject(QVScriptPoint& point);

    QVChunk* m_object { nullptr };
    std::unique_ptr<QVVisualStatement> m_effect;
    QVShowKind m_kind { QVShowKind::Object };
};

// "save" stack ["as" file] ["with" ("newest" "format" | "format" text)].
class QVSaveStatement final : public QVKeywordStatement {
public:
    QVSaveStatement()
        : QVKeywordStatement("save")
    {
    }
    ~QVSaveStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_stack { nullptr };
    QVAutoExpression m_file;
    QVAutoExpression m_format;
    bool m_newestFormat { false };
};

// "compact" stack.
class QVCompactStatement final : public QVKeywordStatement {
public:
    QVCompactStatement()
        : QVKeywordStatement("compact")
    {
    }
    ~QVCompactStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVChunk* m_stack { nullptr };
};

// "select" ["the"] ["text" | "empty" | ("before" | "after") ["text"]]
// ["of" | "on"] list.
class QVSelectStatement final : public QVKeywordStatement {
public:
    QVSelectStatement()
        : QVKeywordStatement("select")
    {
    }
    ~QVSelectStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    enum : uint32_t { kNoPreposition = 3 };

    QVChunk* m_list { nullptr };
    uint32_t m_preposition { kNoPreposition };
    bool m_text { false };
};

// "crop" ["image" chunk] ["to"] rectangle.
class QVCropStatement final : public QVKeywordStatement {
public:
    QVCropStatement()
        : QVKeywordStatement("crop")
    {
    }
    ~QVCropStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_image { nullptr };
    QVAutoExpression m_rect;
};

// "flip" [image] direction: "horizontal", "left" or "right" (1), "vertical",
// "up" or "down" (2).
class QVFlipStatement final : public QVKeywordStatement {
public:
    enum : uint32_t { kHorizontal = 1, kVertical = 2 };

    QVFlipStatement()
        : QVKeywordStatement("flip")
    {
    }
    ~QVFlipStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_image { nullptr };
    uint32_t m_direction { 0 };
};

// "rotate" ["image" chunk] ["by"] angle.
class QVRotateStatement final : public QVKeywordStatement {
public:
    QVRotateStatement()
        : QVKeywordStatement("rotate")
    {
    }
    ~QVRotateStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_image { nullptr };
    QVAutoExpression m_angle;
};

// "revert" [stack].
class QVRevertStatement final : public QVKeywordStatement {
public:
    QVRevertStatement()
        : QVKeywordStatement("revert")
    {
    }
    ~QVRevertStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_stack { nullptr };
};
