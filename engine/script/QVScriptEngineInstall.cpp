// What the object base asks of the script engine, answered by its handler
// lists, variables, error lists and debugger.

#include "QVScriptEngine.h"

#include "QVDebugger.h"
#include "QVPropertyValues.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"
#include "QVVariable.h"

#include "QVLayerServices.h"

namespace {

// Gives back a complete variable or null. A null initial value leaves the variable as Create made
// it; when storing a value fails, the new variable is deleted here, since the caller gets no
// pointer through which to do it.
QVVariable* MakeVariable(QVNameRef name, QVValueRef initial_value)
{
    QVVariable* variable = QVVariable::Create(name);
    if (variable != nullptr && initial_value != nullptr && !variable->SetValue(initial_value)) {
        delete variable;
        return nullptr;
    }
    return variable;
}

} // namespace

void QVScriptEngineInstall()
{
    // The braces zero the table, so a service that is not assigned below stays null.
    QVScriptServices services {};
    services.delete_handler_list = [](QVScriptHandlerList* list) { delete list; };
    services.add_execution_error
        = [](uint32_t error, QVStringRef hint) { QVExecutionErrors().AddAt(error, 0, 0, hint); };
    services.end_run = QVDebuggerEndRun;
    services.get_property = QVExecGetProperty;
    services.set_property = [](QVExecContext& context, const QVPropertyEntry& entry,
                                const QVPropertyTarget& target, QVExecValue& x_value) {
        // The several outcomes shrink to one bool: anything but Done counts as not set.
        return QVExecSetProperty(context, entry, target, x_value) == QVPropertySetOutcome::Done;
    };
    services.make_variable = MakeVariable;
    services.delete_variable = [](QVVariable* variable) { delete variable; };
    services.get_script_local_name = [](const QVScriptHandlerList& list, uint16_t index) {
        return list.GetVariableName(index);
    };
    services.get_script_local_count
        = [](const QVScriptHandlerList& list) { return list.GetVariableCount(); };
    services.get_script_local_initial_value = [](const QVScriptHandlerList& list, uint16_t index) {
        return list.GetVariableInitialValue(index);
    };
    QVScriptServicesInstall(services);
    QVObjectForgettersAdd(QVDebuggerClearBreakpoints);
}
