// "relayer": moving a control before or after another control, or to the
// front or back of a card or group, and the statement that does it.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVChunk;
class QVExpression;

// Where the control goes relative to the target.
enum class QVRelayerRelation : uint8_t { None = 0, Before = 1, After = 2, Front = 3, Back = 4 };

// Moves the control (seen through the card of the part id) relative to the
// target: before or after a control of the same card, or to the front or
// back of that card or of a group on it. Errors 767 (front or back of what
// is no card or group), 770 (not a control), 771 (not on the same card),
// 774 (before or after what is no control), 775 (into a group inside the
// control itself), 776 (the move could not be made).
bool QVInterfaceRelayer(QVExecContext& context, QVRelayerRelation relation, QVObject* object,
    uint32_t part, QVObject* target);
// The control at a layer (from 1, counting every control, nested ones in
// their groups' places) of the card, or null.
QVObject* QVInterfaceControlAtLayer(QVObject* card, uint32_t layer);

// "relayer" object ["to" ("front" | "back") "of" | "before" | "after"]
// ("layer" number | "owner" | object).
class QVRelayerStatement final : public QVKeywordStatement {
public:
    enum class Target : uint8_t { Layer = 1, Object = 2, Owner = 3 };

    QVRelayerStatement()
        : QVKeywordStatement("relayer")
    {
    }
    ~QVRelayerStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_object { nullptr };
    QVRelayerRelation m_relation { QVRelayerRelation::None };
    Target m_target { Target::Object };
    QVAutoExpression m_layer;
    QVChunk* m_targetObject { nullptr };
};
