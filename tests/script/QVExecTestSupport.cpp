// A compiled script with calls of its handlers by name.

#include "QVExecTestSupport.h"

#include "ScriptTestSupport.h"

#include "QVEngineExec.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

// Compiles script text into one handler list, then runs its handlers by name or runs loose do-text
// against it, reading answers back as UTF-8. Call and Do work on the list that Compile fills, so
// Compile comes first. Neither of them clears the error lists itself; Compile does.
bool TestScript::Compile(const char* text)
{
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    TestString script(text);
    return m_list.Parse(nullptr, script.Get());
}

std::string TestScript::Call(const char* name, const std::vector<const char*>& arguments,
    bool is_function, QVExecStatus* r_status)
{
    QVParameter* first = nullptr;
    QVParameter* last = nullptr;
    for (const char* argument : arguments) {
        auto* parameter = new QVParameter;
        TestString text(argument);
        parameter->SetValue(text.Get());
        // Keeps the arguments in order: "x", "y" makes a chain that starts at "x" and ends at "y".
        // No arguments leave the chain null.
        if (last == nullptr)
            first = parameter;
        else
            last->SetNext(parameter);
        last = parameter;
    }
    QVExecContext context(nullptr, &m_list, nullptr);
    TestString handler_name(name);
    QVNameRef key = nullptr;
    QVNameCreate(handler_name.Get(), &key);
    QVEngineCallHandler(context, QVHandlerBinding::Unbound, nullptr, first, key, 1, 1,
        QVOfferToHooks::No, is_function);
    // The key and the chain belong to this method and go once the call is over; the answer is read
    // from the result variable instead.
    QVValueRelease(key);
    QVParameterChainDelete(first);
    if (r_status != nullptr) *r_status = context.GetStatus();
    return ResultText();
}

QVExecStatus TestScript::Do(const char* text, uint16_t line, uint16_t column)
{
    QVExecContext context(nullptr, &m_list, nullptr);
    TestString script(text);
    QVEngineRunScriptText(context, script.Get(), line, column);
    return context.GetStatus();
}

std::string ValueText(QVValueRef value)
{
    QVExecContext context;
    QVStringRef string = nullptr;
    // The marker keeps a failed conversion apart from a value that converts to empty text.
    if (!context.ConvertToString(value, string)) return "<no text>";
    std::string text = StringToUtf8(string);
    QVValueRelease(string);
    return text;
}

std::string ResultText()
{
    return ValueText(QVExecResultVariable()->GetValueRef());
}

std::string GlobalText(const char* name)
{
    QVVariable* variable = QVGlobalVariableLookupCString(name);
    return variable != nullptr ? ValueText(variable->GetValueRef()) : "<none>";
}
