// A property expression: "the" property of an object, or a global property.
#pragma once

#include "QVExpression.h"

class QVProperty : public QVExpression {
public:
    QVProperty() = default;
    ~QVProperty() override;

    // FIXME: property expressions other than counts do not parse yet; the
    // parse records the not-implemented error at the property's word and
    // fails. The expression parser tries it speculatively, so that error is
    // usually dropped.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    // A count: the number of units of the target chunk, as an unsigned
    // integer.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    void Dump(std::string& r_out) const override;

private:
    // "number" "of" plural ["of" chunk]: the count form.
    QVParseResult ParseCount(QVScriptPoint& point);

    // The unit of a count (0 when the node is not one) and the "card" or
    // "background" word before its plural.
    uint32_t m_countUnit { 0 };
    uint32_t m_countQualifier { 0 };
    QVChunk* m_target { nullptr };
};
