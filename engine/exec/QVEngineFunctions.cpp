// The functions about the engine and the running script.

#include "QVEngineFunctions.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVKeywordTables.h"
#include "QVNodeKeywords.h"
#include "QVParameter.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVVariable.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVSystemServices.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdlib.h>

#include <iterator>

namespace {

// A name from fixed text; out of memory leaves it null.
void MakeName(QVExecContext& context, const char* text, QVNameRef& r_name)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text, &string) || !QVNameCreateAndRelease(string, &r_name))
        context.ThrowOutOfMemory();
}

// A list made with the appender's help: false (after out of memory) leaves
// nothing behind.
template<typename Append> void BuildText(QVExecContext& context, QVStringRef& r_text, Append append)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) {
        context.ThrowOutOfMemory();
        return;
    }
    if (!append(text)) {
        QVValueRelease(text);
        context.ThrowOutOfMemory();
        return;
    }
    r_text = text;
}

// The words of one kind of a keyword table, one a line.
template<size_t kCount>
bool AppendWords(QVStringRef text, const QVKeywordEntry (&words)[kCount], uint32_t type)
{
    bool first = true;
    for (const QVKeywordEntry& word : words) {
        if (word.type != type) continue;
        if (!first && !QVStringAppendChar(text, u'\n')) return false;
        if (!QVStringAppendFormat(text, "%s", word.name)) return false;
        first = false;
    }
    return true;
}

// A list the scope builds, or the empty text when it fails without a
// recorded error (there is nothing to list).
template<typename List> void ListNames(QVExecContext& context, QVStringRef& r_names, List list)
{
    QVStringRef names = nullptr;
    if (!list(names)) {
        context.ThrowOutOfMemory();
        return;
    }
    r_names = names != nullptr ? names : static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

} // namespace

void QVEngineGetVersion(QVExecContext& context, QVNameRef& r_version)
{
    MakeName(context, kQVEngineVersion, r_version);
}

void QVEngineGetBuildNumber(QVExecContext&, int32_t& r_build)
{
    r_build = kQVEngineBuildNumber;
}

void QVEngineGetPlatform(QVExecContext& context, QVNameRef& r_platform)
{
    MakeName(context, kQVEnginePlatform, r_platform);
}

void QVEngineGetEnvironment(QVExecContext& context, QVNameRef& r_environment)
{
    MakeName(context,
        g_noUserInterface != 0 ? kQVEngineEnvironmentWithoutInterface : kQVEngineEnvironment,
        r_environment);
}

void QVEngineGetMachine(QVExecContext& context, QVStringRef& r_machine)
{
    if (!QVServicesGet()->GetMachine(r_machine)) context.ThrowOutOfMemory();
}

void QVEngineGetProcessor(QVExecContext&, QVNameRef& r_processor)
{
    r_processor = static_cast<QVNameRef>(QVValueRetain(QVServicesGet()->GetProcessor()));
}

void QVEngineGetSystemVersion(QVExecContext& context, QVStringRef& r_version)
{
    if (!QVServicesGet()->GetVersion(r_version)) context.ThrowOutOfMemory();
}

void QVEngineGetSysError(QVExecContext&, uint32_t& r_error)
{
    r_error = QVServicesGet()->GetSystemError();
}

void QVEngineGetDnsServers(QVExecContext& context, QVStringRef& r_servers)
{
    QV_TRY_EXEC(context.EnsureNetworkIsAllowed());
    if (!QVServicesGet()->GetDnsServers(r_servers)) context.ThrowOutOfMemory();
}

void QVEngineGetCommandNames(QVExecContext& context, QVStringRef& r_names)
{
    BuildText(context, r_names, [](QVStringRef text) {
        return AppendWords(text, QVStatementWords, kQVStatementTypeStatement);
    });
}

void QVEngineGetConstantNames(QVExecContext& context, QVStringRef& r_names)
{
    BuildText(context, r_names, [](QVStringRef text) {
        for (uint16_t index = 0; index < QVBuiltinConstantCount; index++) {
            if (index > 0 && !QVStringAppendChar(text, u'\n')) return false;
            if (!QVStringAppendFormat(text, "%s", QVBuiltinConstants[index].name)) return false;
        }
        return true;
    });
}

void QVEngineGetFunctionNames(QVExecContext& context, QVStringRef& r_names)
{
    BuildText(context, r_names, [](QVStringRef text) {
        return AppendWords(text, QVFactorWords, kQVFactorTypeFunction);
    });
}

void QVEngineGetPropertyNames(QVExecContext& context, QVStringRef& r_names)
{
    BuildText(context, r_names, [](QVStringRef text) {
        return AppendWords(text, QVFactorWords, kQVFactorTypeProperty);
    });
}

void QVEngineGetGlobalNames(QVExecContext& context, QVStringRef& r_names)
{
    BuildText(context, r_names, [](QVStringRef text) {
        bool first = true;
        for (QVVariable* global = QVGlobalVariableFirst(); global != nullptr;
             global = global->GetNext()) {
            if (global->IsUnset() || global->GetName() == nullptr) continue;
            if (!first && !QVStringAppendChar(text, u',')) return false;
            if (!QVStringAppend(text, QVNameGetString(global->GetName()))) return false;
            first = false;
        }
        return true;
    });
}

void QVEngineGetLocalNames(QVExecContext& context, QVStringRef& r_names)
{
    const QVScriptHandler* handler = context.GetHandler();
    const QVScriptHandlerList* list = context.GetHandlerList();
    ListNames(context, r_names, [&](QVStringRef& names) {
        if (handler != nullptr) return handler->ListLocalNames(names);
        return list == nullptr || list->ListLocalNames(names);
    });
}

void QVEngineGetVariableNames(QVExecContext& context, QVStringRef& r_names)
{
    const QVScriptHandler* handler = context.GetHandler();
    if (handler != nullptr) {
        ListNames(context, r_names,
            [&](QVStringRef& names) { return handler->ListVariableNames(true, names); });
        return;
    }
    const QVScriptHandlerList* list = context.GetHandlerList();
    QVStringRef locals = nullptr;
    QVStringRef globals = nullptr;
    bool listed = list == nullptr || (list->ListLocalNames(locals) && list->ListGlobalNames(globals));
    BuildText(context, r_names, [&](QVStringRef text) {
        return listed && (locals == nullptr || QVStringAppend(text, locals))
            && QVStringAppendChar(text, u'\n') && (globals == nullptr || QVStringAppend(text, globals));
    });
    if (locals != nullptr) QVValueRelease(locals);
    if (globals != nullptr) QVValueRelease(globals);
}

void QVEngineGetParam(QVExecContext& context, int32_t index, QVValueRef& r_value)
{
    const QVScriptHandler* handler = context.GetHandler();
    if (handler == nullptr || index < 0) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    QVValueRef value = handler->GetParameter(context, static_cast<uint32_t>(index));
    r_value = QVValueRetain(value != nullptr ? value : kQVEmptyString);
}

void QVEngineGetParamCount(QVExecContext& context, int32_t& r_count)
{
    const QVScriptHandler* handler = context.GetHandler();
    r_count = handler != nullptr ? handler->GetArgumentCount() : 0;
}

void QVEngineGetParams(QVExecContext& context, QVStringRef& r_params)
{
    const QVScriptHandler* handler = context.GetHandler();
    if (handler == nullptr) {
        r_params = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    bool function = handler->GetKind() == QVScriptHandler::kFunction;
    QVAutoString text;
    if (!QVStringCreateMutable(0, text.Out())
        || !QVStringAppend(text, QVNameGetString(handler->GetName()))
        || !QVStringAppendChar(text, function ? u'(' : u' ')) {
        context.ThrowOutOfMemory();
        return;
    }
    for (uint16_t index = 1; index <= handler->GetArgumentCount(); index++) {
        QVAutoString argument;
        if (!context.ConvertToString(handler->GetParameter(context, index), argument.Out())) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
        bool appended = (index == 1 || QVStringAppendChar(text, u','))
            && QVStringAppendChar(text, u'"') && QVStringAppend(text, argument)
            && QVStringAppendChar(text, u'"');
        if (!appended) {
            context.ThrowOutOfMemory();
            return;
        }
    }
    if (function && !QVStringAppendChar(text, u')')) {
        context.ThrowOutOfMemory();
        return;
    }
    r_params = text.Take();
}

void QVEngineGetResult(QVExecContext&, QVExecValue& r_result)
{
    QVVariable* result = QVExecResultVariable();
    if (result == nullptr || result->IsUnset()) {
        r_result.valueRef = QVValueRetain(kQVEmptyString);
        r_result.type = kQVExecValueTypeString;
        return;
    }
    QVExecValueCopy(result->GetExecValue(), r_result);
}

void QVEngineEvalIsNumber(QVExecContext&, QVStringRef text, bool& r_number)
{
    double real = 0;
    r_number = QVTypeConvertStringToReal(text, &real, false);
    QVErrorReset();
}

namespace {

// Sends a URL query to the running object, the target left as it is, and
// reads what its handler left in "the result"; the result is cleared first,
// so a query nobody answers gives the empty text.
void AskUrlHandlers(QVExecContext& context, const char* message, QVParameter* parameters,
    QVStringRef& r_text)
{
    r_text = nullptr;
    context.ClearResult();
    QVObject* object = context.GetObject();
    if (object != nullptr
        && object->Message(QVNAME(message), parameters, QVMessageDefaults::Keep,
               QVMessageOrigin::Sent, QVMessageDelivery::Normal)
            == kQVExecStatusError) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVVariable* result = QVExecResultVariable();
    QVValueRef value = result != nullptr && !result->IsUnset() ? result->GetValueRef() : nullptr;
    if (value == nullptr) {
        r_text = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!context.ConvertToString(value, r_text)) context.ThrowOutOfMemory();
}

} // namespace

void QVEngineGetUrlStatus(QVExecContext& context, QVStringRef url, QVStringRef& r_status)
{
    QVParameter parameter;
    parameter.SetValue(url);
    AskUrlHandlers(context, "getURLStatus", &parameter, r_status);
}

void QVEngineGetCachedUrls(QVExecContext& context, QVStringRef& r_urls)
{
    AskUrlHandlers(context, "getCachedURLs", nullptr, r_urls);
}

void QVEngineGetInterrupt(QVExecContext&, bool& r_interrupt)
{
    r_interrupt = g_interruptFlag != 0;
}

namespace {

// The property id of an object's "text".
constexpr uint32_t kTextProperty = 571;

} // namespace

void QVEngineGetMe(QVExecContext& context, QVStringRef& r_me)
{
    QVObject* object = context.GetObject();
    if (object == nullptr) {
        r_me = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    uint32_t type = object->GetType();
    if (type == kQVObjectTypeField || type == kQVObjectTypeButton) {
        // A control without a text of its own answers its name.
        QVExecValue text = QVExecValueMakeNone();
        if (object->GetProp(context, 0, kTextProperty, nullptr, false, text)) {
            QVExecValue converted = QVExecValueMakeNone();
            if (!context.ConvertExecValue(text, kQVExecValueTypeString, converted)) {
                context.ThrowOutOfMemory();
                return;
            }
            r_me = static_cast<QVStringRef>(converted.valueRef);
            return;
        }
        QVExecValueRelease(text);
        if (context.HasError()) return;
    }
    if (!object->GetNameProperty(kQVNameFormName, 0, r_me)) context.ThrowOutOfMemory();
}

void QVEngineGetThereIsAnObject(QVExecContext& context, QVObject* object, bool& r_exists)
{
    (void)context;
    r_exists = object != nullptr;
}

void QVEngineGetOwner(QVExecContext& context, QVObject* object, QVStringRef& r_owner)
{
    QVObject* owner = object != nullptr ? object->GetParent() : nullptr;
    // A main stack belongs to the dispatcher, which is no owner a script
    // sees: asking for it is an error.
    if (owner != nullptr && object->GetType() == kQVObjectTypeStack
        && owner->GetType() != kQVObjectTypeStack) {
        context.Throw(kQVExecErrorObjectNotFound); // a main stack has no owner a script sees
        return;
    }
    if (owner == nullptr) {
        r_owner = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    if (!owner->GetNameProperty(kQVNameFormName, 0, r_owner)) context.ThrowOutOfMemory();
}

void QVEngineEvaluateText(QVExecContext& context, QVStringRef text, QVValueRef& r_value)
{
    if (text == nullptr || QVStringGetLength(text) == 0) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    QVValueRef value = nullptr;
    if (!context.EvaluateExpressionText(text, value)) {
        if (value != nullptr) QVValueRelease(value);
        context.Throw(kQVExecErrorValueFailed, text);
        return;
    }
    r_value = value;
}

void QVEngineEvaluateTextIn(QVExecContext& context, QVStringRef text, QVObject* object,
    uint32_t part_id, QVValueRef& r_value)
{
    if (text == nullptr || QVStringGetLength(text) == 0) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    // The inner context shares the caller's delimiters with references of
    // its own, which it releases when it ends.
    QVExecContext inner(object, nullptr, nullptr);
    inner.CopySettings(context);
    inner.RetainDelimiters();
    inner.SetPartId(part_id);
    QVValueRef value = nullptr;
    object->EvaluateExpression(inner, text, value);
    if (inner.HasError()) {
        if (value != nullptr) QVValueRelease(value);
        context.Throw(kQVExecErrorValueFailed, text);
        return;
    }
    r_value = value != nullptr ? value : QVValueRetain(kQVEmptyString);
}

void QVInterfaceGetMenus(QVExecContext&, QVStringRef& r_menus)
{
    r_menus = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void QVInterfaceGetHeapSpace(QVExecContext&, int32_t& r_bytes)
{
    r_bytes = kQVInterfaceReportedSpace;
}

void QVInterfaceGetStackSpace(QVExecContext&, int32_t& r_bytes)
{
    r_bytes = kQVInterfaceReportedSpace;
}

void QVInterfaceHasMemory(QVExecContext&, uint32_t bytes, bool& r_available)
{
    void* block = malloc(bytes != 0 ? bytes : 1);
    r_available = block != nullptr;
    free(block);
}

void QVEngineGetCommandName(QVExecContext&, QVStringRef& r_name)
{
    auto command_name = QVRuntimeServicesGet().command_name;
    QVStringRef name = command_name ? command_name() : nullptr;
    r_name = static_cast<QVStringRef>(QVValueRetain(name != nullptr ? name : kQVEmptyString));
}

void QVEngineGetCommandArguments(QVExecContext& context, QVArrayRef& r_arguments)
{
    auto command_arguments = QVRuntimeServicesGet().command_arguments;
    QVArrayRef arguments = command_arguments ? command_arguments() : nullptr;
    if (arguments != nullptr) {
        r_arguments = static_cast<QVArrayRef>(QVValueRetain(arguments));
        return;
    }
    if (!QVArrayCreateMutable(&r_arguments)) context.ThrowOutOfMemory();
}

void QVEngineGetCommandArgument(QVExecContext& context, uint32_t index, QVValueRef& r_argument)
{
    if (index == 0) {
        context.Throw(kQVExecErrorCommandArgumentIndex);
        return;
    }
    auto command_arguments = QVRuntimeServicesGet().command_arguments;
    QVArrayRef arguments = command_arguments ? command_arguments() : nullptr;
    QVValueRef argument = nullptr;
    if (arguments == nullptr || !QVArrayFetchValueAtIndex(arguments, index, &argument)
        || argument == nullptr)
        argument = kQVEmptyString;
    r_argument = QVValueRetain(argument);
}
