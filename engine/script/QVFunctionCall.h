// The expression made for a word followed by "(" that is no keyword: a call
// of the handler function of that name.
#pragma once

#include "QVExpression.h"

#include "QVBase.h"

class QVFunctionCall : public QVExpression {
public:
    // Holds a new reference to the handler's name.
    explicit QVFunctionCall(QVNameRef name);
    ~QVFunctionCall() override;

    // "(" parameters ")"; error 143 after the list's own error.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    // FIXME: calling the handler comes with the handler calls of the built-in
    // library; Eval is the base's, which records the not-implemented error.
    void Dump(std::string& r_out) const override;

    QVNameRef GetName() const { return m_name; }
    QVParameter* GetParameters() const { return m_parameters; }
    uint8_t GetFlags() const { return m_flags; }

private:
    QVNameRef m_name;
    QVParameter* m_parameters { nullptr };
    uint8_t m_flags { 0 };
};
