// The object's virtual message-path operations: each calls the runtime's
// through the table it installed (the others are inline in QVObject.h).

#include "QVObject.h"

QVObject::MessagePath QVObject::s_messagePath {};
QVMessageSetup* g_waitingMessageSetup = nullptr;

QVExecStatus QVObject::Handle(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    return HandleOnPath(kind, message, parameters, passing_object);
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
