// An operator node made by the operator factory: its id fixes its keyword
// and, through the factory, its precedence. A unary operator has only a
// right operand; "(" groups what follows until its ")".
#pragma once

#include "QVExpression.h"

enum : uint32_t {
    kQVOperatorGrouping = 1,
    kQVOperatorNot = 2,
    kQVOperatorBitNot = 3,
    kQVOperatorPower = 4,
    kQVOperatorThere = 5,
    kQVOperatorMultiply = 6,
    kQVOperatorDivide = 7,
    kQVOperatorDiv = 8,
    kQVOperatorMod = 9,
    kQVOperatorPlus = 10,
    kQVOperatorMinus = 11,
    kQVOperatorConcatenate = 12,
    kQVOperatorConcatenateWithSpace = 13,
    kQVOperatorLessThan = 14,
    kQVOperatorLessThanOrEqual = 15,
    kQVOperatorGreaterThanOrEqual = 16,
    kQVOperatorGreaterThan = 17,
    kQVOperatorContains = 18,
    kQVOperatorNotEqual = 19,
    kQVOperatorEqual = 20,
    kQVOperatorIs = 21,
    kQVOperatorBitAnd = 22,
    kQVOperatorBitXor = 23,
    kQVOperatorBitOr = 24,
    kQVOperatorAnd = 25,
    kQVOperatorOr = 26,
    kQVOperatorWrap = 27,
    kQVOperatorBegins = 28,
    kQVOperatorEnds = 29,
    kQVOperatorLast = 29,
};

class QVOperator : public QVExpression {
public:
    explicit QVOperator(uint32_t id)
        : m_id(id)
    {
    }

    // "is", "there", "begins" and "ends" read words of their own after the
    // operator; every other operator reads nothing and records its position.
    //
    // FIXME: those four forms do not parse yet (they record the
    // not-implemented error), and no operator evaluates yet: Eval is the
    // base's, which records the not-implemented execution error.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    void Dump(std::string& r_out) const override;

    uint32_t GetId() const { return m_id; }
    // The keyword the operator is written with.
    static const char* GetKeyword(uint32_t id);

private:
    uint32_t m_id;
};
