// The command line, drive, font, folder, registry, resource and media
// command function nodes.

#include "QVSystemFunctions.h"

#include "QVAutoValue.h"
#include "QVEngineFunctions.h"
#include "QVErrorNumbers.h"
#include "QVFileSystem.h"
#include "QVInterfaceQueries.h"
#include "QVMultimediaFunctions.h"

#include "QVContainer.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <memory>

namespace {

constexpr uint32_t kResourceOperandsMost = 6;
// Where "setresource" takes the resource's type and its id or name.
constexpr uint32_t kResourceTypeOperand = 2;
constexpr uint32_t kResourceIdOperand = 3;

// Stores a text the operation answered, or fails without a number.
void StoreAnswer(QVExecContext& context, bool answered, QVStringRef text, QVExecValue& r_value)
{
    if (!answered || context.HasError()) {
        if (text != nullptr) QVValueRelease(text);
        QVFunctionFailWithoutNumber(context);
        return;
    }
    QVFunctionStoreString(text, r_value);
}

} // namespace

// "cmdargs".

QVCommandArgumentsFunction::QVCommandArgumentsFunction()
    : QVOperandsFunction(kQVFunctionCommandArguments, "commandarguments", 0, 1,
        kQVParseErrorBadOperandExpression, QVParseErrorPlace::Word)
{
}

void QVCommandArgumentsFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (Operand(0) == nullptr) {
        QVArrayRef arguments = nullptr;
        QVEngineGetCommandArguments(context, arguments);
        if (context.HasError()) {
            if (arguments != nullptr) QVValueRelease(arguments);
            return;
        }
        QVFunctionStoreArray(arguments, r_value);
        return;
    }
    uint32_t index = 0;
    QV_TRY_EXEC(
        context.EvalExprAsUnsignedInteger(Operand(0), kQVExecErrorCommandArgumentIndex, index));
    context.SetPosition(GetLine(), GetColumn());
    QVValueRef argument = nullptr;
    QVEngineGetCommandArgument(context, index, argument);
    if (context.HasError()) {
        if (argument != nullptr) QVValueRelease(argument);
        return;
    }
    QVExecValue text = QVExecValueFromValue(argument);
    QVExecValue converted = QVExecValueMakeNone();
    if (!context.ConvertExecValue(text, kQVExecValueTypeString, converted)) {
        context.ThrowOutOfMemory();
        return;
    }
    QVFunctionStoreString(static_cast<QVStringRef>(converted.valueRef), r_value);
}

// "drivernames" and "drives".

QVDriverNamesFunction::QVDriverNamesFunction()
    : QVOperandsFunction(kQVFunctionDriverNames, "drivernames", 0, 1, kQVParseErrorDriverNames,
        QVParseErrorPlace::Token)
{
}

void QVDriverNamesFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef names = nullptr;
    bool answered = QVFilesDriverNames(context, names);
    StoreAnswer(context, answered, names, r_value);
}

QVDrivesFunction::QVDrivesFunction()
    : QVOperandsFunction(
        kQVFunctionDrives, "drives", 0, 1, kQVParseErrorSystemDrives, QVParseErrorPlace::Token)
{
}

void QVDrivesFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef drives = nullptr;
    bool answered = QVFilesDrives(context, drives);
    StoreAnswer(context, answered, drives, r_value);
}

// "fontnames" and "fontstyles".

QVFontNamesFunction::QVFontNamesFunction()
    : QVOperandsFunction(
        kQVFunctionFontNames, "fontnames", 0, 1, kQVParseErrorFontNames, QVParseErrorPlace::Token)
{
}

void QVFontNamesFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef kind = nullptr;
    if (!context.EvalOptionalExprAsString(Operand(0), kQVEmptyString, kQVExecErrorFontKind, kind))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef names = nullptr;
    QVInterfaceEvalFontNames(context, kind, names);
    QVValueRelease(kind);
    StoreAnswer(context, true, names, r_value);
}

QVFontStylesFunction::QVFontStylesFunction()
    : QVOperandsFunction(kQVFunctionFontStyles, "fontstyles", 2, 2, kQVParseErrorFontStyles,
        QVParseErrorPlace::Token)
{
}

void QVFontStylesFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef font = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(Operand(0), kQVExecErrorFontName, font));
    uint32_t size = 0;
    if (!context.EvalExprAsNonEmptyUnsignedInteger(Operand(1), kQVExecErrorFontSize, size)) {
        QVValueRelease(font);
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef styles = nullptr;
    QVInterfaceEvalFontStyles(context, font, size, styles);
    QVValueRelease(font);
    StoreAnswer(context, true, styles, r_value);
}

// "files" and "folders".

QVFilesFunction::QVFilesFunction(bool folders)
    : QVOperandsFunction(folders ? kQVFunctionFolders : kQVFunctionFiles,
        folders ? "folders" : "files", 0, 2,
        folders ? kQVParseErrorSystemFolders : kQVParseErrorSystemFiles, QVParseErrorPlace::Token)
    , m_folders(folders)
{
}

void QVFilesFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString folder;
    if (Operand(0) != nullptr
        && !context.EvalExprAsString(Operand(0),
            m_folders ? kQVExecErrorFoldersFolder : kQVExecErrorFilesFolder, folder.Out()))
        return;
    uint32_t kind_error = m_folders ? kQVExecErrorFoldersKind : kQVExecErrorFilesKind;
    QVListingDetail detail = QVListingDetail::Names;
    if (Operand(1) != nullptr) {
        QVAutoString kind;
        QV_TRY_EXEC(context.EvalExprAsString(Operand(1), kind_error, kind.Out()));
        bool detailed = QVStringIsEqualToCString(kind, "detailed", kQVStringCompareCaseless);
        bool plain = QVStringIsEmpty(kind);
        if (!detailed && !plain) {
            context.Throw(kind_error);
            return;
        }
        if (detailed) detail = QVListingDetail::Detailed;
    }
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef listing = nullptr;
    bool listed = QVFilesListFolder(context, folder,
        m_folders ? QVFolderEntries::Folders : QVFolderEntries::Files, detail, listing);
    StoreAnswer(context, listed, listing, r_value);
}

// "mcisendstring".

QVMciSendStringFunction::QVMciSendStringFunction()
    : QVOperandsFunction(kQVFunctionMciSendString, "mcisendstring", 1, 1,
        kQVParseErrorMciSendString, QVParseErrorPlace::Token)
{
}

QVParseResult QVMciSendStringFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    if (the_form) {
        InitPoint(point);
        return FailParse(point);
    }
    return QVOperandsFunction::Parse(point, kQVParseFormPlain);
}

void QVMciSendStringFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString command;
    QV_TRY_EXEC(context.EvalExprAsString(Operand(0), kQVExecErrorMciCommand, command.Out()));
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef answer = nullptr;
    bool answered = QVMultimediaMciSendString(context, command, answer);
    StoreAnswer(context, answered, answer, r_value);
}

// "queryregistry" and "setregistry".

QVQueryRegistryFunction::QVQueryRegistryFunction()
    : QVOperandsFunction(kQVFunctionQueryRegistry, "queryregistry", 1, 2,
        kQVParseErrorQueryRegistry, QVParseErrorPlace::Token)
{
}

void QVQueryRegistryFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString key;
    QV_TRY_EXEC(context.EvalExprAsString(Operand(0), kQVExecErrorRegistryKey, key.Out()));
    QVAutoValueRef value;
    if (Operand(1) == nullptr) {
        bool queried = QVRegistryQuery(context, key, value.Out());
        if (!queried || context.HasError()) {
            QVFunctionFailWithoutNumber(context);
            return;
        }
    } else {
        QVContainer* container = nullptr;
        if (!Operand(1)->EvalContainer(context, container)) {
            context.SetPosition(GetLine(), GetColumn());
            context.Throw(kQVExecErrorRegistryTypeContainer);
            return;
        }
        std::unique_ptr<QVContainer> owned(container);
        context.SetPosition(GetLine(), GetColumn());
        QVAutoString type;
        bool queried = QVRegistryQueryWithType(context, key, value.Out(), type.Out());
        if (!queried || context.HasError()) {
            QVFunctionFailWithoutNumber(context);
            return;
        }
        bool stored = container->Set(
            context, type != nullptr ? type.Get() : kQVEmptyString, kQVVariableModeInto);
        if (!stored) {
            QVFunctionFailWithoutNumber(context);
            return;
        }
    }
    // A string or data value; the function answers it as a string.
    QVExecValue answer
        = QVExecValueFromValue(value != nullptr ? value.Take() : QVValueRetain(kQVEmptyString));
    QVExecValue text = QVExecValueMakeNone();
    if (!context.ConvertExecValue(answer, kQVExecValueTypeString, text)) {
        context.ThrowOutOfMemory();
        return;
    }
    QVFunctionStoreString(static_cast<QVStringRef>(text.valueRef), r_value);
}

QVSetRegistryFunction::QVSetRegistryFunction()
    : QVOperandsFunction(kQVFunctionSetRegistry, "setregistry", 2, 3, kQVParseErrorDeleteRegistry,
        QVParseErrorPlace::Token)
{
}

void QVSetRegistryFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef texts[3] = {};
    for (uint32_t index = 0; index < 3 && Operand(index) != nullptr; index++) {
        if (!context.EvalExprAsString(Operand(index), kQVExecErrorDeleteRegistry, texts[index])) {
            for (QVStringRef text : texts)
                if (text != nullptr) QVValueRelease(text);
            return;
        }
    }
    context.SetPosition(GetLine(), GetColumn());
    bool done = false;
    bool set = texts[2] != nullptr
        ? QVRegistrySetWithType(context, texts[0], texts[1], texts[2], done)
        : QVRegistrySet(context, texts[0], texts[1], done);
    for (QVStringRef text : texts)
        if (text != nullptr) QVValueRelease(text);
    if (!set || context.HasError()) {
        QVFunctionFailWithoutNumber(context);
        return;
    }
    QVFunctionStoreBool(done, r_value);
}

// The resource functions.

QVResourceFunction::QVResourceFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
    uint32_t maximum, QVResourceOperation operation, bool needs_type_and_id)
    : QVOperandsFunction(function_id, keyword, minimum, maximum, kQVParseErrorSystemResource,
        QVParseErrorPlace::Token)
    , m_operation(operation)
    , m_needsTypeAndId(needs_type_and_id)
{
}

void QVResourceFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    // The operands are checked as strings; this platform has no resources
    // to give them to.
    bool named = true;
    for (uint32_t index = 0; index < kResourceOperandsMost && Operand(index) != nullptr; index++) {
        QVStringRef text = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(Operand(index), kQVExecErrorResourceOperand, text));
        if ((index == kResourceTypeOperand || index == kResourceIdOperand) && QVStringIsEmpty(text))
            named = false;
        QVValueRelease(text);
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_needsTypeAndId && !named) {
        context.Throw(kQVExecErrorResourceOperand);
        return;
    }
    QVStringRef answer = nullptr;
    bool answered = m_operation(context, answer);
    StoreAnswer(context, answered, answer, r_value);
}

QVCopyResourceFunction::QVCopyResourceFunction()
    : QVResourceFunction(kQVFunctionCopyResource, "copyresource", 4, 5, QVResourcesCopy)
{
}

QVDeleteResourceFunction::QVDeleteResourceFunction()
    : QVResourceFunction(kQVFunctionDeleteResource, "deleteresource", 3, 3, QVResourcesDelete)
{
}

QVGetResourceFunction::QVGetResourceFunction()
    : QVResourceFunction(kQVFunctionGetResource, "getresource", 3, 3, QVResourcesGet)
{
}

QVGetResourcesFunction::QVGetResourcesFunction()
    : QVResourceFunction(kQVFunctionGetResources, "getresources", 1, 2, QVResourcesList)
{
}

QVSetResourceFunction::QVSetResourceFunction()
    : QVResourceFunction(kQVFunctionSetResource, "setresource", 6, 6, QVResourcesSet, true)
{
}
