// The "visual" statement: its reading of the effect's words, and the run
// that reads the name's text again for more of them and queues the effect.

#include "QVVisualStatement.h"

#include "QVVisualEffectQueue.h"

#include "QVCommandParsing.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kWordType = 30;
constexpr uint32_t kWordEffect = 1;
constexpr uint32_t kFirstDirection = 3;
constexpr uint32_t kLastDirection = 13;
constexpr uint32_t kWordVery = 29;
constexpr uint32_t kWordSlow = 31;
constexpr uint32_t kWordNormal = 32;
constexpr uint32_t kWordFast = 33;
constexpr uint32_t kFirstImage = 37;
constexpr uint32_t kLastImage = 41;
constexpr uint32_t kWordWith = 42;
constexpr uint32_t kWordSound = 43;
constexpr uint32_t kSpeedVerySlow = 30;
constexpr uint32_t kSpeedVeryFast = 34;

void Release(QVStringRef text)
{
    if (text != nullptr) QVValueRelease(text);
}

} // namespace

QVVisualStatement::Parameter::~Parameter()
{
    Release(name);
    // A long list is freed one record at a time, not by recursion.
    std::unique_ptr<Parameter> rest = std::move(next);
    while (rest != nullptr)
        rest = std::move(rest->next);
}

QVVisualStatement::~QVVisualStatement() = default;

// "visual" ["effect"] name {modifier} ["with" ...]
QVParseResult QVVisualStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    return ParseBody(point);
}

QVParseResult QVVisualStatement::ParseBody(QVScriptPoint& point)
{
    point.SkipKeyword(kQVKeywordTableVisualEffect, kWordType, kWordEffect);
    // The name's first word, when the table knows it, is the effect's kind.
    QVTokenType type;
    if (point.NextToken(type) == kQVParseNormal) {
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableVisualEffect, entry) == kQVParseNormal
            && entry->id != kWordEffect)
            m_effect = entry->id;
        point.Backup();
    }
    if (point.ParseExpression(kQVExpressionSingleFactor, m_name.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorVisualEffect);
    return ParseModifiers(point);
}

QVParseResult QVVisualStatement::ParseModifiers(QVScriptPoint& point)
{
    bool very = false;
    for (;;) {
        QVTokenType type;
        if (point.NextToken(type) != kQVParseNormal) return kQVParseNormal;
        if (type != kQVTokenTypeWord && type != kQVTokenTypeQuote) {
            point.Backup();
            return kQVParseNormal;
        }
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableVisualEffect, entry) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorVisualEffect);
        uint32_t id = entry->id;
        if (id >= kFirstDirection && id <= kLastDirection) {
            if (m_direction != 0) return QVCommandParseFail(point, kQVParseErrorVisualDirection);
            m_direction = id;
        } else if (id == kWordVery) {
            m_speed = very ? kSpeedVerySlow : kWordVery;
            very = true;
            continue;
        } else if (id == kWordSlow || id == kWordNormal) {
            m_speed = very ? kSpeedVerySlow : id;
        } else if (id == kWordFast) {
            m_speed = very ? kSpeedVeryFast : id;
        } else if (id >= kFirstImage && id <= kLastImage) {
            m_image = id;
        } else if (id == kWordWith) {
            return ParseWith(point, m_parameters);
        }
        very = false;
    }
}

QVParseResult QVVisualStatement::ParseWith(
    QVScriptPoint& point, std::unique_ptr<Parameter>& x_parameters)
{
    if (point.SkipKeyword(kQVKeywordTableVisualEffect, kWordType, kWordSound) == kQVParseNormal) {
        if (point.ParseExpression(kQVExpressionSingleFactor, m_sound.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorVisualEffect);
        if (!point.SkipWord("and")) return kQVParseNormal;
    }
    do {
        QVTokenType type;
        if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord) {
            // A malformed parameter is recorded; the statement still stands.
            QVParseErrors().AddAtPoint(kQVParseErrorVisualParameter, point);
            return kQVParseNormal;
        }
        auto parameter = std::make_unique<Parameter>();
        parameter->name = static_cast<QVStringRef>(QVValueRetain(point.GetTokenString()));
        parameter->by_id = point.SkipWord("id");
        if (point.AtStatementEnd()
            || point.ParseExpression(kQVExpressionSingleFactor, parameter->value.Out())
                != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kQVParseErrorVisualParameter, point);
            return kQVParseNormal;
        }
        parameter->next = std::move(x_parameters);
        x_parameters = std::move(parameter);
    } while (point.SkipWord("and"));
    return kQVParseNormal;
}

void QVVisualStatement::Exec(QVExecContext& context)
{
    QVStringRef name = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_name, kQVExecErrorVisualEffect, name));
    QVStringRef sound = nullptr;
    if (m_sound.Get() != nullptr
        && !context.EvalExprAsString(m_sound, kQVExecErrorVisualEffect, sound)) {
        Release(name);
        return;
    }
    // The name's text read again for modifiers ("iris close fast"): a
    // direction or speed it names wins, the statement's own stand
    // otherwise; its kind and image words count too. Its "with" parameters
    // belong to this run only.
    std::unique_ptr<Parameter> run_parameters;
    {
        // Read without the running handler: a word of the text must not
        // become a variable of the handler that runs it.
        QVSpeculativeParse quiet;
        QVScriptPoint point(name);
        QVAutoExpression saved_name(m_name.Take());
        std::unique_ptr<Parameter> saved_parameters = std::move(m_parameters);
        uint32_t direction = m_direction;
        uint32_t speed = m_speed;
        m_direction = 0;
        m_speed = kWordNormal;
        ParseBody(point);
        m_name.Reset(saved_name.Take());
        run_parameters = std::move(m_parameters);
        m_parameters = std::move(saved_parameters);
        if (m_direction == 0) m_direction = direction;
        if (m_speed == kWordNormal) m_speed = speed;
    }
    // The parameters' values, as texts; a by-id value as "id" and the text.
    std::vector<QVStringRef> names;
    std::vector<QVStringRef> values;
    bool ok = true;
    for (const std::unique_ptr<Parameter>* list : { &m_parameters, &run_parameters })
        for (const Parameter* parameter = list->get(); parameter != nullptr && ok;
             parameter = parameter->next.get()) {
            QVStringRef value = nullptr;
            ok = context.EvalExprAsString(parameter->value.Get(), kQVExecErrorVisualEffect, value);
            if (ok && parameter->by_id) {
                QVStringRef formatted = nullptr;
                ok = QVStringFormat(&formatted, "id %@", value);
                Release(value);
                value = formatted;
                if (!ok) context.SetStatus(kQVExecStatusError);
            }
            if (!ok) break;
            names.push_back(parameter->name);
            values.push_back(value);
        }
    // The queue puts each option at the front of its list: handed over in
    // the order given, they end up last first.
    std::reverse(names.begin(), names.end());
    std::reverse(values.begin(), values.end());
    if (ok)
        QVInterfaceQueueVisualEffect(context, name, sound, names.data(), values.data(),
            uint32_t(names.size()), m_effect, m_direction, m_speed, m_image);
    for (QVStringRef value : values)
        Release(value);
    Release(name);
    Release(sound);
}

bool QVVisualEffectClauseFollows(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return false;
    const QVKeywordEntry* entry = nullptr;
    bool follows = point.TokenIs("visual")
        || point.LookupKeyword(kQVKeywordTableRepeat, entry) == kQVParseNormal;
    point.Backup();
    return follows;
}

QVParseResult QVVisualEffectClauseParse(
    QVScriptPoint& point, uint32_t error, std::unique_ptr<QVVisualStatement>& r_effect)
{
    r_effect.reset();
    QVTokenType type;
    if (point.NextToken(type) == kQVParseNormal) {
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableRepeat, entry) != kQVParseNormal) point.Backup();
    }
    point.SkipWord("visual");
    auto effect = std::make_unique<QVVisualStatement>();
    if (effect->Parse(point) != kQVParseNormal) return QVCommandParseFail(point, error);
    r_effect = std::move(effect);
    return kQVParseNormal;
}
