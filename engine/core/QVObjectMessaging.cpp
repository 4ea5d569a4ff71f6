// The object's message-path operations: each calls the runtime's through
// the table it installed.

#include "QVObject.h"

#include "QVExecContext.h"

QVObject::MessagePath QVObject::s_messagePath {};

uint32_t QVObject::Message(QVNameRef name, QVParameter* parameters, bool change_defaults, bool sent, bool forced)
{
    auto operation = s_messagePath.message;
    return operation != nullptr ? (this->*operation)(name, parameters, change_defaults, sent, forced) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::MessageWithValue(QVNameRef name, QVValueRef value)
{
    auto operation = s_messagePath.message_with_value;
    return operation != nullptr ? (this->*operation)(name, value) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::MessageWithInteger(QVNameRef name, int32_t value)
{
    auto operation = s_messagePath.message_with_integer;
    return operation != nullptr ? (this->*operation)(name, value) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::Handle(QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    auto operation = s_messagePath.handle;
    return operation != nullptr ? (this->*operation)(kind, message, parameters, passing_object) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::HandleSelf(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.handle_self;
    return operation != nullptr ? (this->*operation)(kind, name, parameters) : uint32_t(kQVExecStatusNotHandled);
}

bool QVObject::HasHandler(QVHandlerKind kind, QVNameRef name)
{
    auto operation = s_messagePath.has_handler;
    return operation != nullptr ? (this->*operation)(kind, name) : false;
}

bool QVObject::ParseScript(bool report, bool force)
{
    auto operation = s_messagePath.parse_script;
    return operation != nullptr ? (this->*operation)(report, force) : false;
}

uint32_t QVObject::ExecuteHandler(QVScriptHandler* handler, QVParameter* parameters)
{
    auto operation = s_messagePath.execute_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::ExecuteBehaviourHandler(QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    auto operation = s_messagePath.execute_behaviour_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters, use) : uint32_t(kQVExecStatusNotHandled);
}

uint32_t QVObject::RunBehaviourHandlers(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.run_behaviour_handlers;
    return operation != nullptr ? (this->*operation)(kind, name, parameters) : uint32_t(kQVExecStatusNotHandled);
}

void QVObject::SendErrorDialog()
{
    if (s_messagePath.send_error_dialog != nullptr) (this->*s_messagePath.send_error_dialog)();
}

bool QVObject::ExecuteScriptText(QVStringRef text, QVParameter* parameters, bool clear_errors)
{
    auto operation = s_messagePath.execute_script_text;
    return operation != nullptr ? (this->*operation)(text, parameters, clear_errors) : false;
}

void QVObject::EvaluateExpression(QVExecContext& context, QVStringRef text, QVValueRef& r_value)
{
    if (s_messagePath.evaluate_expression != nullptr) (this->*s_messagePath.evaluate_expression)(context, text, r_value);
}

uint32_t QVObject::Timer(QVNameRef message, QVParameter* parameters)
{
    auto operation = s_messagePath.timer;
    return operation != nullptr ? (this->*operation)(message, parameters) : uint32_t(kQVExecStatusNotHandled);
}

bool QVObject::KeyDown(QVStringRef text, uint32_t key)
{
    auto operation = s_messagePath.key_down;
    return operation != nullptr ? (this->*operation)(text, key) : false;
}

bool QVObject::KeyUp(QVStringRef text, uint32_t key)
{
    auto operation = s_messagePath.key_up;
    return operation != nullptr ? (this->*operation)(text, key) : false;
}
