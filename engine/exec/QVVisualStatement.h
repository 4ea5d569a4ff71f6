// "visual" ["effect"] name {modifier} ["with" ["sound" sound ["and"]]
// parameter {"and" parameter}]: describes a transition and queues it for
// the next card change, unlock of the screen, or hide or show with an
// effect. The name's own text is read again for modifiers when it runs.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

#include "QVBase.h"

#include <stdint.h>

#include <memory>

class QVScriptPoint;

class QVVisualStatement final : public QVKeywordStatement {
public:
    QVVisualStatement()
        : QVKeywordStatement("visual")
    {
    }
    ~QVVisualStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

    // What the statement (and the last run's reading of its name) set.
    uint32_t GetEffect() const { return m_effect; }
    uint32_t GetDirection() const { return m_direction; }
    uint32_t GetSpeed() const { return m_speed; }
    uint32_t GetImage() const { return m_image; }

private:
    // One "with" parameter: its name's text (retained), whether "id" came
    // after it, and its value. New ones go at the head.
    struct Parameter {
        std::unique_ptr<Parameter> next;
        QVStringRef name { nullptr };
        bool by_id { false };
        QVAutoExpression value;
        ~Parameter();
    };

    // What follows the keyword: the name, then its modifiers; a run reads
    // the name's text with it again.
    QVParseResult ParseBody(QVScriptPoint& point);
    QVParseResult ParseModifiers(QVScriptPoint& point);
    QVParseResult ParseWith(QVScriptPoint& point, std::unique_ptr<Parameter>& x_parameters);

    QVAutoExpression m_name;
    QVAutoExpression m_sound;
    std::unique_ptr<Parameter> m_parameters;
    uint32_t m_effect { 0 };
    uint32_t m_direction { 0 };
    uint32_t m_speed { 32 };
    uint32_t m_image { 38 };
};

// The effect that "hide", "show" and "unlock screen" may end with: "with"
// (or another word of the repeat table) ["visual"] and an effect as the
// statement above reads it. Whether such a word comes next (nothing is
// consumed).
bool QVVisualEffectClauseFollows(QVScriptPoint& point);
// Reads the clause into r_effect. A failure adds the error after the
// effect's own and leaves r_effect empty.
QVParseResult QVVisualEffectClauseParse(
    QVScriptPoint& point, uint32_t error, std::unique_ptr<QVVisualStatement>& r_effect);
