// A property expression: "the" property of an object, or a global property.
#pragma once

#include "QVExpression.h"

class QVProperty : public QVExpression {
public:
    QVProperty() = default;

    // FIXME: property expressions do not parse yet; the parse records the
    // not-implemented error at the property's word and fails. The expression
    // parser tries it speculatively, so that error is usually dropped.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    void Dump(std::string& r_out) const override;
};
