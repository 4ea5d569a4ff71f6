// Custom properties of an object: a read or a write is first offered to the
// scripts as a "getprop" or "setprop" message (front scripts, then the
// object's message path); only when no handler takes it, or the handler
// passes it, is the stored value in the object's property sets read or
// written. A handler that reads or writes its own property reaches the
// stored value directly, so it does not call itself.

#include "QVObject.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVMessageCommands.h"
#include "QVMessageStatus.h"
#include "QVParameter.h"
#include "QVPropertySet.h"
#include "QVScriptHandler.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVValue.h"

namespace {

// The message and its key: the set name with the property as key, or for
// the default set the property name with the empty key.
void MessageNameAndKey(QVNameRef set, QVNameRef property, QVNameRef& r_message, QVNameRef& r_key)
{
    bool default_set = set == nullptr || QVNameIsEmpty(set);
    r_message = default_set ? property : set;
    r_key = default_set ? kQVEmptyName : property;
}

// True when the handler running in the context is the object's own handler
// for this message: it reads and writes the stored value.
bool IsOwnPropertyHandler(const QVExecContext& context, const QVObject& object, QVNameRef message)
{
    QVScriptHandler* handler = context.GetHandler();
    return handler != nullptr && context.GetObject() == &object
        && QVNameIsEqualToCaseless(handler->GetName(), message);
}

// Sends the property message with the parameters; the status it ended with.
QVExecStatus SendPropertyMessage(
    QVObject& object, QVHandlerKind kind, QVNameRef message, QVParameter* parameters)
{
    QVObjectHandle saved_default = g_defaultStack;
    QVObjectHandle stack = object.GetStack();
    if (stack.IsValid()) g_defaultStack = stack;
    QVObjectHandle self(&object);
    // The handlers' target is the object whose property is asked.
    QVObjectHandle saved_target = std::move(g_currentTarget);
    g_currentTarget = self;
    QVExecStatus status = QVUtilSendToFrontScripts(kind, message, parameters);
    if (QVMessageStatusGoesOn(status) && self.IsValid())
        status = object.Handle(kind, message, parameters, &object);
    if (saved_default.IsValid()) g_defaultStack = saved_default;
    g_currentTarget = std::move(saved_target);
    return status;
}

bool TakesStoredValue(QVExecStatus status)
{
    return status == kQVExecStatusNotHandled || status == kQVExecStatusPass;
}

} // namespace

bool QVObject::PathGetCustomProp(
    QVExecContext& context, uint32_t, QVNameRef set, QVNameRef property, QVExecValue& r_value)
{
    QVNameRef message;
    QVNameRef key;
    MessageNameAndKey(set, property, message, key);
    QVExecStatus status = kQVExecStatusNotHandled;
    if (g_messageLock == 0 && !IsOwnPropertyHandler(context, *this, message)) {
        QVParameter parameter;
        parameter.SetValue(key);
        // A handler that sets no result answers the empty value.
        context.ClearResult();
        status = SendPropertyMessage(*this, kQVHandlerKindGetProp, message, &parameter);
    }
    if (TakesStoredValue(status)) {
        QVPropertySet* found = nullptr;
        QVValueRef value = nullptr;
        QVNameRef set_name = set != nullptr ? set : kQVEmptyName;
        if (!FindPropertySet(set_name, false, found) || !found->Fetch(context, property, value)
            || value == nullptr)
            value = kQVEmptyString;
        QVExecValueRelease(r_value);
        r_value = QVExecValueFromValue(QVValueRetain(value));
        return true;
    }
    if (status != kQVExecStatusNormal) return false;
    QVExecValueRelease(r_value);
    QVExecValueCopy(QVExecResultVariable()->GetExecValue(), r_value);
    return true;
}

bool QVObject::PathSetCustomProp(
    QVExecContext& context, uint32_t, QVNameRef set, QVNameRef property, QVExecValue& x_value)
{
    QVValueRef value = nullptr;
    if (!context.ExecValueToValue(x_value, value)) return false;
    QVNameRef message;
    QVNameRef key;
    MessageNameAndKey(set, property, message, key);
    QVExecStatus status = kQVExecStatusNotHandled;
    if (g_messageLock == 0 && !IsOwnPropertyHandler(context, *this, message)) {
        QVParameter parameters[2];
        parameters[0].SetValue(key);
        parameters[0].SetNext(&parameters[1]);
        parameters[1].SetValue(value);
        status = SendPropertyMessage(*this, kQVHandlerKindSetProp, message, &parameters[0]);
        parameters[0].SetNext(nullptr);
    }
    bool stored = status == kQVExecStatusNormal;
    if (TakesStoredValue(status)) {
        QVPropertySet* found = nullptr;
        stored = EnsurePropertySet(set != nullptr ? set : kQVEmptyName, false, found)
            && found->Store(context, property, value);
    }
    QVValueRelease(value);
    return stored;
}
