// A property expression: "the" property of an object (a built-in, text or
// custom property of the chunk's object), a global property, or a count.
#pragma once

#include "QVAutoExpression.h"
#include "QVAutoValue.h"
#include "QVExpression.h"

// What the built-in library evaluates for an adjective form: the value of
// the function (date, time, files ...) in the form the code selects
// (1 short, 2 abbreviated, 3 long, 4 internet, 5 effective, plus 1000 for
// English or the working area and 2000 for the system's). It records its
// own error; it is installed with the library, and until then an adjective
// form fails.
using QVAdjectiveFormEvaluator = void (*)(QVExecContext& context, uint32_t function_id, uint32_t form,
    bool effective, QVExecValue& r_value);
void QVPropertyInstallAdjectiveForms(QVAdjectiveFormEvaluator evaluator);

class QVProperty : public QVExpression {
public:
    // Both out of line, where the chunk and the variable reference are
    // complete.
    QVProperty();
    ~QVProperty() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // A count gives the number of units of the target chunk, as an unsigned
    // integer; a global property its value; a property of an object the
    // value its object answers (error 456 when it cannot).
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    // Sets the property from the value (consumed); false on failure, with
    // a value that does not convert left for the caller to report.
    bool Set(QVExecContext& context, QVExecValue& x_value);
    void Dump(std::string& r_out) const override;
    // True for a property of an object (a target chunk that is no count).
    bool HasObjectTarget() const { return m_target != nullptr && m_countUnit == 0; }

private:
    // The global form: true when the word names a global property here.
    bool ParseGlobal(QVScriptPoint& point, uint32_t id);
    // After an adjective ("long", "english", "working" ...): the function it
    // selects a form of, or "name", "id" or "owner"; r_id is the composed id.
    QVParseResult ParseAdjective(QVScriptPoint& point, uint32_t& x_id);
    // After "engine", "home" ... : the word "folder".
    QVParseResult ParseFolderWord(QVScriptPoint& point);
    bool ParseArrayKey(QVScriptPoint& point);
    bool ParseToolParentheses(QVScriptPoint& point);
    // The array key's value as a name (new), null when there is no key;
    // false after error 422.
    bool EvalArrayKey(QVExecContext& context, QVNameRef& r_key);
    // "number" "of" plural ["of" chunk]: the count form.
    QVParseResult ParseCount(QVScriptPoint& point);
    // A word that is no keyword: a custom property, named in the script or
    // by the value of a variable, with an optional key.
    QVParseResult ParseCustom(QVScriptPoint& point, bool the_form);
    // After the property's name: ["[" key "]"] ("(" | "of" | "on" | nothing
    // after "the") chunk [")"].
    QVParseResult ParseObjectPath(QVScriptPoint& point, bool the_form);
    QVParseResult ParseTarget(QVScriptPoint& point);
    // The property a chunk property names: its id, the custom name (new,
    // for id 360) and the key (new, null for none); false after error 422.
    bool ResolveName(
        QVExecContext& context, uint32_t& r_id, QVNameRef& r_custom, QVNameRef& r_key);
    void EvalChunk(QVExecContext& context, QVExecValue& r_value);
    bool SetChunk(QVExecContext& context, QVExecValue& x_value);

    // The property word's id.
    uint32_t m_propertyId { 0 };
    // For an adjective form ("the long date"), the function's id; its form
    // is the property id.
    uint32_t m_functionId { 0 };
    // "effective" preceded the property.
    bool m_effective { false };
    // The key in square brackets after the property's name, or none.
    QVAutoExpression m_arrayKey;
    // The unit of a count (0 when the node is not one) and the "card" or
    // "background" word before its plural.
    uint32_t m_countUnit { 0 };
    uint32_t m_countQualifier { 0 };
    QVAutoNode<QVChunk> m_target;
    // The custom property's name (id 360), or the variable whose value names
    // the property (id 361).
    QVAutoName m_customName;
    QVAutoNode<QVVarRef> m_variable;
};
