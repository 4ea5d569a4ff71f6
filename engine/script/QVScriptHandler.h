// A handler: one named block of an object's script with its parameters,
// locals and constants.
//
// FIXME: only what the parser asks of a handler is here: the name, the
// kind, local variables declared at parse time and constants, and the
// lookups through which the parser finds them. Parameters, globals, the
// handler's own parse and its execution come with the handlers.
#pragma once

#include "QVKeywordEntry.h"
#include "QVNamedValueList.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVScriptHandler {
public:
    enum Kind : uint8_t {
        kCommand = 1,
        kFunction = 2,
        kGetProp = 3,
        kSetProp = 4,
        kBefore = 5,
        kAfter = 6,
    };

    QVScriptHandler(Kind kind, bool is_private);
    QVScriptHandler(const QVScriptHandler&) = delete;
    QVScriptHandler& operator=(const QVScriptHandler&) = delete;
    ~QVScriptHandler();

    Kind GetKind() const { return m_kind; }
    bool IsPrivate() const { return m_isPrivate; }
    QVNameRef GetName() const { return m_name; }
    // Takes a new reference to the name.
    void SetName(QVNameRef name);
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    void SetHandlerList(QVScriptHandlerList* handler_list) { m_handlerList = handler_list; }

    // The handler's locals, then the script's variables: Normal with a new
    // reference, else NotFound.
    QVParseResult FindVariable(QVNameRef name, QVVarRef*& r_reference);
    // Declares a local with an initial value (none: the variable starts out
    // holding its own name) and gives a reference to it.
    QVParseResult AddLocal(QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference);
    // A literal of the handler's constant of that name, else of the script's.
    QVParseResult FindConstant(QVNameRef name, QVExpression*& r_node);
    bool AddConstant(QVNameRef name, QVValueRef value);

    uint16_t GetLocalCount() const { return m_locals.GetCount(); }
    QVNameRef GetLocalName(uint16_t index) const { return m_locals.GetName(index); }
    // The initial value of a local (borrowed), or null when it has none.
    QVValueRef GetLocalInitialValue(uint16_t index) const { return m_locals.GetValue(index); }

private:
    QVScriptHandlerList* m_handlerList { nullptr };
    QVNamedValueList m_locals;
    QVNamedValueList m_constants;
    QVNameRef m_name { nullptr };
    Kind m_kind;
    bool m_isPrivate;
};
