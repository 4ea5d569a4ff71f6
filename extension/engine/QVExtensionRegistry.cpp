// The loaded extensions: records newest first, each holding its module (and
// a library's shared instance), the handler table that scripts' messages are
// looked up in, rebuilt when the list changes, and the calls themselves.

#include "QVExtensionRegistry.h"

#include "QVCanvasInternal.h"

#include "QVExtensionValues.h"

#include "QVAutoValue.h"
#include "QVContainer.h"
#include "QVEngineExec.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExtensionModules.h"
#include "QVGlobalProperties.h"
#include "QVParameter.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVSystemServices.h"

#include "QVScript.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <utility>
#include <vector>

namespace {

struct QVLoadedExtension {
    QVLoadedExtension* next;
    QVNameRef name;
    QVStringRef resource_path;
    QVScriptModuleRef module;
    QVScriptInstanceRef instance;
};

QVLoadedExtension* s_loaded = nullptr;

// The handlers of the loaded libraries by name, the newest library's first;
// rebuilt on the next call once the list has changed.
std::vector<std::pair<QVAutoName, QVLoadedExtension*>> s_handlers;
bool s_handlersChanged = false;

void DestroyRecord(QVLoadedExtension* record)
{
    QVScriptReleaseInstance(record->instance);
    QVScriptReleaseModule(record->module);
    QVValueRelease(record->name);
    QVValueRelease(record->resource_path);
    delete record;
}

// The message of the pending error, caught, into "the result"; the words
// when none is pending.
void ReportFailure(QVExecContext& context, const char* words)
{
    QVErrorRef error = nullptr;
    if (QVErrorCatch(&error)) {
        context.SetResult(QVErrorGetMessage(error));
        QVValueRelease(error);
        return;
    }
    context.SetResultToCString(words);
}

bool Register(QVExecContext& context, QVScriptModuleRef module)
{
    if (!QVScriptEnsureModuleIsUsable(module)) {
        ReportFailure(context, "module is not usable");
        return false;
    }
    QVScriptInstanceRef instance = nullptr;
    if (QVScriptIsModuleALibrary(module) && !QVScriptInstantiateModule(module, &instance)) {
        QVErrorReset();
        context.SetResultToCString("could not instantiate module");
        return false;
    }
    QVNameRef name = nullptr;
    QVScriptGetNameOfModule(module, &name);
    s_loaded
        = new QVLoadedExtension { s_loaded, name, nullptr, QVScriptRetainModule(module), instance };
    s_handlersChanged = true;
    return true;
}

// Whether every support module's name begins with the main module's and ".".
bool SupportModuleNamesFit(
    QVScriptModuleRef main, QVScriptObjectRef* support, uint32_t count, QVAutoString& r_prefix)
{
    QVAutoName main_name;
    QVScriptGetNameOfModule(main, main_name.Out());
    if (!QVStringFormat(r_prefix.Out(), "%@.", QVNameGetString(main_name))) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVAutoName name;
        QVScriptGetNameOfModule(reinterpret_cast<QVScriptModuleRef>(support[index]), name.Out());
        if (!QVStringBeginsWith(
                QVNameGetString(name), r_prefix, kQVStringCompareCaselessNormalized, nullptr))
            return false;
    }
    return true;
}

void LoadModules(
    QVExecContext& context, QVAutoScriptObjectRefArrayBase& modules, QVStringRef resource_path)
{
    auto main = reinterpret_cast<QVScriptModuleRef>(modules.objects[0]);
    QVAutoString prefix;
    if (!SupportModuleNamesFit(main, modules.objects + 1, modules.count - 1, prefix)) {
        if (QVErrorIsPending()) {
            ReportFailure(context, "");
            return;
        }
        QVAutoName name;
        QVScriptGetNameOfModule(main, name.Out());
        QVAutoString message;
        if (QVStringFormat(message.Out(),
                "failed to load modules: support modules' names did not begin with '%@'",
                QVNameGetString(name)))
            context.SetResult(message);
        else
            ReportFailure(context, "");
        return;
    }
    if (!Register(context, main)) return;
    if (resource_path != nullptr) QVExtensionSetResourcePath(main, resource_path);
}

void LoadFromData(QVExecContext& context, QVDataRef data, QVStringRef resource_path)
{
    context.ClearResult();
    // Modules reach native code through their foreign handlers, so loading
    // one is allowed only where externals are.
    if (!QVSecurityCanLoadExternals()) {
        context.SetResultToCString("failed to load module");
        return;
    }
    QVAutoScriptObjectRefArrayBase modules = { nullptr, 0 };
    if (!QVScriptCreateModulesFromData(data, &modules) || modules.count == 0) {
        ReportFailure(context, "failed to load module");
        QVScriptModuleArrayFinalize(&modules);
        return;
    }
    LoadModules(context, modules, resource_path);
    // The machine's list holds no references: what no record or dependency
    // holds goes again.
    QVScriptModuleArrayFinalize(&modules);
}

void Unload(QVExecContext& context, QVStringRef text)
{
    QVExtensionUnloadByName(context, text);
}

const QVExtensionRegistryServices kRegistryServices = { LoadFromData, Unload };

void GetLoadedExtensions(QVExecContext& context, const QVPropertyTarget&, QVProperListRef& r_value)
{
    if (!QVExtensionListLoaded(&r_value)) context.ThrowOutOfMemory();
}

const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyLoadedExtensions, GetLoadedExtensions, nullptr },
};

bool RegisterBuiltin(void*, QVScriptModuleRef module)
{
    if (!QVScriptIsModuleALibrary(module) && !QVScriptIsModuleAWidget(module)) return true;
    QVExecContext* context = QVEngineContextAt(0);
    if (context != nullptr) return Register(*context, module);
    QVExecContext local(nullptr, nullptr, nullptr);
    return Register(local, module);
}

void RebuildHandlerTable()
{
    s_handlers.clear();
    for (QVLoadedExtension* record = s_loaded; record != nullptr; record = record->next) {
        if (!QVScriptIsModuleALibrary(record->module)) continue;
        QVAutoProperList names;
        if (!QVScriptListHandlerNamesOfModule(record->module, names.Out())) {
            QVErrorReset();
            continue;
        }
        for (uint32_t index = 0; index < QVProperListGetLength(names); index++) {
            auto name = static_cast<QVNameRef>(QVProperListFetchElementAtIndex(names, index));
            bool known = false;
            for (const auto& entry : s_handlers)
                known = known || QVNameIsEqualToCaseless(entry.first, name);
            if (!known)
                s_handlers.emplace_back(
                    QVAutoName(static_cast<QVNameRef>(QVValueRetain(name))), record);
        }
    }
}

QVLoadedExtension* FindHandler(QVNameRef message)
{
    if (s_handlersChanged) {
        RebuildHandlerTable();
        s_handlersChanged = false;
    }
    for (const auto& entry : s_handlers)
        if (QVNameIsEqualToCaseless(entry.first, message)) return entry.second;
    return nullptr;
}

// The arguments of one call, released when it ends.
struct Arguments {
    std::vector<QVValueRef> values;
    ~Arguments()
    {
        for (QVValueRef value : values)
            QVValueRelease(value);
    }
};

bool CallHandler(
    QVExecContext& context, QVLoadedExtension* record, QVNameRef message, QVParameter* parameters)
{
    QVAutoValue<QVTypeInfoRef> signature;
    if (!QVScriptQueryHandlerSignatureOfModule(record->module, message, signature.Out()))
        return false;
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(signature, &resolved)) return false;
    QVTypeInfoRef type = resolved.type;
    uint32_t count = QVHandlerTypeInfoGetParameterCount(type);

    Arguments arguments;
    QVParameter* parameter = parameters;
    for (uint32_t index = 0; index < count; index++, parameter = parameter->GetNext()) {
        if (parameter == nullptr) {
            context.Throw(kQVExecErrorExtensionTooFewArguments);
            return false;
        }
        if (QVHandlerTypeInfoGetParameterMode(type, index) == kQVHandlerTypeFieldModeOut) {
            arguments.values.push_back(nullptr);
            continue;
        }
        QVValueRef value = nullptr;
        if (!parameter->GetValue(context, value)) return false;
        arguments.values.push_back(value);
        if (!QVExtensionValueFromScript(
                context, QVHandlerTypeInfoGetParameterType(type, index), arguments.values.back())) {
            QVErrorReset();
            context.Throw(kQVExecErrorExtensionArgumentConversion);
            return false;
        }
    }
    if (parameter != nullptr) {
        context.Throw(kQVExecErrorExtensionTooManyArguments);
        return false;
    }

    QVValueRef result = nullptr;
    if (!QVScriptCallHandlerOfInstanceByName(
            record->instance, message, arguments.values.data(), count, &result))
        return false;
    QVAutoValueRef held_result(result);

    parameter = parameters;
    for (uint32_t index = 0; index < count; index++, parameter = parameter->GetNext()) {
        if (QVHandlerTypeInfoGetParameterMode(type, index) == kQVHandlerTypeFieldModeIn) continue;
        QVValueRef& value = arguments.values[index];
        if (value == nullptr) value = QVValueRetain(kQVNull);
        QVContainer* container = parameter->GetContainer();
        if (container == nullptr) {
            // A literal takes the value as the handler left it.
            parameter->SetValue(value);
            continue;
        }
        if (!QVExtensionValueToScript(context, value)
            || !container->Set(context, value, kQVVariableModeInto))
            return false;
    }

    QVValueRef converted = held_result.Take();
    if (converted == nullptr) converted = QVValueRetain(kQVNull);
    bool done = QVExtensionValueToScript(context, converted);
    if (done) context.SetResult(converted);
    QVValueRelease(converted);
    return done;
}

} // namespace

bool QVExtensionInitialize()
{
    QVExtensionFinalize();
    QVExtensionSetRegistryServices(&kRegistryServices);
    // Canvas images made from resource files look in the folder of the
    // extension whose code runs.
    QVCanvasSetResourceFolderHook(QVExtensionGetResourcePath);
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVExtensionRegistry", s_bound);
    return QVScriptForEachBuiltinLibraryOrWidget(RegisterBuiltin, nullptr);
}

void QVExtensionFinalize()
{
    while (QVLoadedExtension* record = s_loaded) {
        s_loaded = record->next;
        DestroyRecord(record);
    }
    s_handlers.clear();
    s_handlersChanged = false;
    QVExtensionSetRegistryServices(nullptr);
}

void QVExtensionUnloadByName(QVExecContext& context, QVStringRef text)
{
    QVAutoName name;
    if (!QVNameCreate(text, name.Out())) {
        QVErrorReset();
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVLoadedExtension** link = &s_loaded;
    while (*link != nullptr && !QVNameIsEqualToCaseless((*link)->name, name))
        link = &(*link)->next;
    if (*link == nullptr) {
        context.SetResultToCString("module not loaded");
        return;
    }
    QVLoadedExtension* record = *link;
    // The record holds the module once and a library's shared instance once
    // more; any other reference is a module that depends on it.
    uint32_t expected = record->instance != nullptr ? 2 : 1;
    if (QVScriptGetRetainCountOfModule(record->module) != expected) {
        context.SetResultToCString("module in use");
        return;
    }
    *link = record->next;
    s_handlersChanged = true;
    DestroyRecord(record);
}

namespace {

QVLoadedExtension* RecordOf(QVScriptModuleRef module)
{
    QVLoadedExtension* record = s_loaded;
    while (record != nullptr && record->module != module)
        record = record->next;
    return record;
}

} // namespace

bool QVExtensionSetResourcePath(QVScriptModuleRef module, QVStringRef path)
{
    QVLoadedExtension* record = RecordOf(module);
    QVStringRef resolved = nullptr;
    if (record == nullptr || !QVServicesResolvePath(path, resolved)) return false;
    QVValueRelease(record->resource_path);
    record->resource_path = resolved;
    return true;
}

bool QVExtensionGetResourcePath(QVScriptModuleRef module, QVStringRef* r_path)
{
    QVLoadedExtension* record = RecordOf(module);
    if (record == nullptr) return false;
    *r_path = static_cast<QVStringRef>(
        QVValueRetain(record->resource_path != nullptr ? record->resource_path : kQVEmptyString));
    return true;
}

bool QVExtensionListLoaded(QVProperListRef* r_names)
{
    QVAutoProperList names;
    if (!QVProperListCreateMutable(names.Out())) return false;
    for (QVLoadedExtension* record = s_loaded; record != nullptr; record = record->next)
        if (!QVProperListPushElementOntoBack(names, record->name)) return false;
    return QVProperListCopy(names, r_names);
}

QVExecStatus QVExtensionCallHandler(QVNameRef message, QVParameter* parameters)
{
    QVLoadedExtension* record = FindHandler(message);
    if (record == nullptr) return kQVExecStatusNotHandled;
    uint16_t depth = QVEngineContextDepth();
    QVExecContext* context = depth != 0 ? QVEngineContextAt(depth - 1) : nullptr;
    if (context == nullptr) return kQVExecStatusNotHandled;
    if (CallHandler(*context, record, message, parameters)) return kQVExecStatusNormal;
    QVExecStatus status = context->GetStatus();
    if (status != kQVExecStatusError && status != kQVExecStatusNotHandled
        && status != kQVExecStatusHandlerNotFound)
        QVExtensionThrowPendingError(*context);
    QVErrorReset();
    return kQVExecStatusError;
}

void QVExtensionThrowPendingError(QVExecContext& context)
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return;
    uint32_t depth = QVErrorGetDepth(error);
    for (uint32_t level = 0; level < depth; level++) {
        if (level == 0) {
            context.Throw(kQVExecErrorExtensionErrorDomain, QVErrorGetDomain(error));
            context.Throw(kQVExecErrorExtensionErrorDescription, QVErrorGetMessage(error));
        }
        context.Throw(kQVExecErrorExtensionErrorFile, QVErrorGetTargetAtLevel(error, level));
        context.ThrowWithNumber(kQVExecErrorExtensionErrorLine, QVErrorGetRowAtLevel(error, level));
        context.ThrowWithNumber(
            kQVExecErrorExtensionErrorColumn, QVErrorGetColumnAtLevel(error, level));
    }
    QVValueRelease(error);
}
