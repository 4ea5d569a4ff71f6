// A variable reference: the expression node placed wherever a script names a
// variable, with the bracketed keys written after the name.
#pragma once

#include "QVExpression.h"

#include "QVBase.h"

class QVVarRef : public QVExpression {
public:
    // At most this many keys follow one name.
    static constexpr uint32_t kMaximumKeys = 255;

    // A local of the handler, at its index.
    QVVarRef(QVScriptHandler* handler, uint16_t index, QVNameRef name);
    // A script-local variable of the handler list, at its index.
    QVVarRef(uint16_t index, QVNameRef name);
    ~QVVarRef() override;

    // "[" expression "]" ...: the keys after the name; errors 442 and 443.
    QVParseResult ParseKeys(QVScriptPoint& point);

    // FIXME: reading and writing the variable come with the variables; Eval
    // is the base's, which records the not-implemented execution error.
    QVVarRef* GetVariableRef() override { return this; }
    void Dump(std::string& r_out) const override;

    QVScriptHandler* GetHandler() const { return m_handler; }
    uint16_t GetIndex() const { return m_index; }
    uint32_t GetKeyCount() const { return m_keyCount; }
    QVExpression* GetKey(uint32_t index) const;
    bool IsScriptLocal() const { return m_behaviourLocal; }
    bool IsParameter() const { return m_isParameter; }
    bool IsPlain() const { return m_plain; }
    QVVariable* GetVariable() const { return m_variable; }
    // The name the script wrote (kept for dumps and messages).
    QVNameRef GetName() const { return m_name; }

private:
    bool AddKey(QVExpression* key);

    QVVariable* m_variable { nullptr };
    QVScriptHandler* m_handler { nullptr };
    QVExpression* m_key { nullptr }; // the first key
    QVExpression** m_moreKeys { nullptr }; // keys after the first
    uint16_t m_index { 0 };
    uint8_t m_keyCount { 0 };
    bool m_isParameter { false };
    bool m_behaviourLocal { false };
    bool m_plain { true };
    QVNameRef m_name;
};
