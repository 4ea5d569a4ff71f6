// A property expression: "the" property of an object, or a global property.
#pragma once

#include "QVExpression.h"

class QVProperty : public QVExpression {
public:
    QVProperty() = default;
    ~QVProperty() override;

    // FIXME: the global form (a global property word, with no object after
    // it) and counts parse so far; object, text and custom properties and
    // the adjective forms record the not-implemented error at the property's
    // word and fail. The expression parser tries it speculatively, so that
    // error is usually dropped.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    // A count gives the number of units of the target chunk, as an unsigned
    // integer; a global property its value.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    // Sets the property from the value (consumed); false on failure, with
    // a value that does not convert left for the caller to report.
    bool Set(QVExecContext& context, QVExecValue& x_value);
    void Dump(std::string& r_out) const override;

private:
    // The global form: true when the word names a global property here.
    bool ParseGlobal(QVScriptPoint& point, uint32_t id);
    bool ParseArrayKey(QVScriptPoint& point);
    bool ParseToolParentheses(QVScriptPoint& point);
    // The array key's value as a name (new), null when there is no key;
    // false after error 422.
    bool EvalArrayKey(QVExecContext& context, QVNameRef& r_key);
    // "number" "of" plural ["of" chunk]: the count form.
    QVParseResult ParseCount(QVScriptPoint& point);

    // The property word's id.
    uint32_t m_propertyId { 0 };
    // "effective" preceded the property.
    bool m_effective { false };
    // The key in square brackets after the property's name, or none.
    QVExpression* m_arrayKey { nullptr };
    // The unit of a count (0 when the node is not one) and the "card" or
    // "background" word before its plural.
    uint32_t m_countUnit { 0 };
    uint32_t m_countQualifier { 0 };
    QVChunk* m_target { nullptr };
};
