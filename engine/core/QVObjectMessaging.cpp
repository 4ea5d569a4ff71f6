// The object's message-path operations: each calls the runtime's through
// the table it installed.

#include "QVObject.h"

#include "QVExecContext.h"

QVObject::MessagePath QVObject::s_messagePath {};

QVExecStatus QVObject::Message(
    QVNameRef name, QVParameter* parameters, QVMessageDefaults defaults, QVMessageOrigin origin, QVMessageDelivery delivery)
{
    auto operation = s_messagePath.message;
    return operation != nullptr ? (this->*operation)(name, parameters, defaults, origin, delivery) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::MessageWithValue(QVNameRef name, QVValueRef value)
{
    auto operation = s_messagePath.message_with_value;
    return operation != nullptr ? (this->*operation)(name, value) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::MessageWithInteger(QVNameRef name, int32_t value)
{
    auto operation = s_messagePath.message_with_integer;
    return operation != nullptr ? (this->*operation)(name, value) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::Handle(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    auto operation = s_messagePath.handle;
    return operation != nullptr ? (this->*operation)(kind, message, parameters, passing_object) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::HandleSelf(QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.handle_self;
    return operation != nullptr ? (this->*operation)(kind, name, parameters) : kQVExecStatusNotHandled;
}

bool QVObject::HasHandler(QVHandlerKind kind, QVNameRef name)
{
    auto operation = s_messagePath.has_handler;
    return operation != nullptr ? (this->*operation)(kind, name) : false;
}

bool QVObject::ParseScript(QVScriptErrorReport report, QVScriptRecompile recompile)
{
    auto operation = s_messagePath.parse_script;
    return operation != nullptr ? (this->*operation)(report, recompile) : false;
}

QVExecStatus QVObject::ExecuteHandler(QVScriptHandler* handler, QVParameter* parameters)
{
    auto operation = s_messagePath.execute_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::ExecuteBehaviourHandler(
    QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    auto operation = s_messagePath.execute_behaviour_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters, use) : kQVExecStatusNotHandled;
}

QVExecStatus QVObject::RunBehaviourHandlers(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.run_behaviour_handlers;
    return operation != nullptr ? (this->*operation)(kind, name, parameters) : kQVExecStatusNotHandled;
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

QVExecStatus QVObject::Timer(QVNameRef message, QVParameter* parameters)
{
    auto operation = s_messagePath.timer;
    return operation != nullptr ? (this->*operation)(message, parameters) : kQVExecStatusNotHandled;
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
