// The function factory: the node of each function id of the factor keyword
// table, with the data that each instance of the three function templates
// fixes. The checks below prove at compile time that every function word has
// exactly one node.

#include "QVBuiltinLibrary.h"
#include "QVDates.h"
#include "QVScreenQueries.h"
#include "QVTextFunctions.h"
#include "QVTextOperations.h"
#include "QVTextSearch.h"
#include "QVEngineFunctions.h"
#include "QVEngineObjects.h"
#include "QVArrayLibrary.h"
#include "QVClipboardCommands.h"
#include "QVMathFunctions.h"
#include "QVAdjectiveForms.h"
#include "QVMessageCommands.h"
#include "QVMultimediaFunctions.h"
#include "QVHostNameFunction.h"
#include "QVInterfaceQueries.h"
#include "QVNetworkCommands.h"
#include "QVNetworkProxies.h"
#include "QVSocketServices.h"
#include "QVMessageDigest.h"
#include "QVFilterFunctions.h"
#include "QVObjectCommands.h"
#include "QVObjectFunctions.h"
#include "QVSystemFunctions.h"
#include "QVSystemOperations.h"

#include "QVExecContext.h"
#include "QVFunctionClasses.h"
#include "QVNodeKeywords.h"
#include "QVOneOperandFunction.h"
#include "QVParameterlessFunction.h"
#include "QVScriptErrorNumbers.h"
#include "QVStatisticsFunction.h"
#include "QVUuidFunction.h"

#include "QVModeHooks.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Each list is sorted by function id, and an id is in at most one of them.
constexpr QVParameterlessFunctionInfo kParameterless[] = {
    { kQVFunctionAlternateLanguages, "alternatelanguages", kQVExecValueTypeString },
    { kQVFunctionBuildNumber, "buildnumber", kQVExecValueTypeInt },
    { kQVFunctionCachedUrls, "cachedurl", kQVExecValueTypeString },
    { kQVFunctionCapsLockKey, "capslockkey", kQVExecValueTypeName },
    { kQVFunctionCipherNames, "ciphernames", kQVExecValueTypeString },
    { kQVFunctionClickChar, "clickchar", kQVExecValueTypeString },
    { kQVFunctionClickCharChunk, "clickcharchunk", kQVExecValueTypeString },
    { kQVFunctionClickChunk, "clickchunk", kQVExecValueTypeString },
    { kQVFunctionClickField, "clickfield", kQVExecValueTypeString },
    { kQVFunctionClickH, "clickh", kQVExecValueTypeInt },
    { kQVFunctionClickLine, "clickline", kQVExecValueTypeString },
    { kQVFunctionClickLoc, "clickloc", kQVExecValueTypeString },
    { kQVFunctionClickStack, "clickstack", kQVExecValueTypeString },
    { kQVFunctionClickText, "clicktext", kQVExecValueTypeString },
    { kQVFunctionClickV, "clickv", kQVExecValueTypeInt },
    { kQVFunctionClipboard, "clipboard", kQVExecValueTypeName },
    { kQVFunctionColorNames, "colornames", kQVExecValueTypeString },
    { kQVFunctionCommandKey, "cmdkey", kQVExecValueTypeName },
    { kQVFunctionCommandName, "cmdname", kQVExecValueTypeString },
    { kQVFunctionCommandNames, "commandnames", kQVExecValueTypeString },
    { kQVFunctionConstantNames, "constantnames", kQVExecValueTypeString },
    { kQVFunctionControlKey, "controlkey", kQVExecValueTypeName },
    { kQVFunctionDate, "date", kQVExecValueTypeString },
    { kQVFunctionDateFormat, "dateformat", kQVExecValueTypeString },
    { kQVFunctionDiskSpace, "diskspace", kQVExecValueTypeDouble },
    { kQVFunctionDnsServers, "dnsservers", kQVExecValueTypeString },
    { kQVFunctionDragDestination, "dragdestination", kQVExecValueTypeString },
    { kQVFunctionDragSource, "dragsource", kQVExecValueTypeString },
    { kQVFunctionDropChunk, "dropchunk", kQVExecValueTypeString },
    { kQVFunctionEnvironment, "environment", kQVExecValueTypeName },
    { kQVFunctionFocusedObject, "focusedobject", kQVExecValueTypeString },
    { kQVFunctionFoundChunk, "foundchunk", kQVExecValueTypeString },
    { kQVFunctionFoundField, "foundfield", kQVExecValueTypeString },
    { kQVFunctionFoundLine, "foundline", kQVExecValueTypeString },
    { kQVFunctionFoundLoc, "foundloc", kQVExecValueTypeString },
    { kQVFunctionFoundText, "foundtext", kQVExecValueTypeString },
    { kQVFunctionFunctionNames, "functionnames", kQVExecValueTypeString },
    { kQVFunctionGlobalNames, "globalnames", kQVExecValueTypeString },
    { kQVFunctionHeapSpace, "heapspace", kQVExecValueTypeInt },
    { kQVFunctionHostName, "hostname", kQVExecValueTypeString },
    { kQVFunctionInterrupt, "interrupt", kQVExecValueTypeBool },
    { kQVFunctionKeysDown, "keysdown", kQVExecValueTypeString },
    { kQVFunctionLocalNames, "localnames", kQVExecValueTypeString },
    { kQVFunctionMachine, "machine", kQVExecValueTypeString },
    { kQVFunctionMainStacks, "mainstacks", kQVExecValueTypeString },
    { kQVFunctionMenuObject, "menubutton", kQVExecValueTypeString },
    { kQVFunctionMenus, "menus", kQVExecValueTypeString },
    { kQVFunctionMilliseconds, "millisec", kQVExecValueTypeDouble },
    { kQVFunctionMonthNames, "monthnames", kQVExecValueTypeString },
    { kQVFunctionMouseChar, "mousechar", kQVExecValueTypeString },
    { kQVFunctionMouseCharChunk, "mousecharchunk", kQVExecValueTypeString },
    { kQVFunctionMouseChunk, "mousechunk", kQVExecValueTypeString },
    { kQVFunctionMouseClick, "mouseclick", kQVExecValueTypeBool },
    { kQVFunctionMouseColor, "mousecolor", kQVExecValueTypeColor },
    { kQVFunctionMouseControl, "mousecontrol", kQVExecValueTypeString },
    { kQVFunctionMouseH, "mouseh", kQVExecValueTypeInt },
    { kQVFunctionMouseLine, "mouseline", kQVExecValueTypeString },
    { kQVFunctionMouseLoc, "mouseloc", kQVExecValueTypeString },
    { kQVFunctionMouseStack, "mousestack", kQVExecValueTypeString },
    { kQVFunctionMouseText, "mousetext", kQVExecValueTypeString },
    { kQVFunctionMouseV, "mousev", kQVExecValueTypeInt },
    { kQVFunctionMovies, "movie", kQVExecValueTypeString },
    { kQVFunctionMovingControls, "movingcontrols", kQVExecValueTypeString },
    { kQVFunctionOpenFiles, "openfiles", kQVExecValueTypeString },
    { kQVFunctionOpenProcesses, "openprocesses", kQVExecValueTypeString },
    { kQVFunctionOpenProcessIds, "openprocessids", kQVExecValueTypeString },
    { kQVFunctionOpenSockets, "opensockets", kQVExecValueTypeString },
    { kQVFunctionOpenStacks, "openstacks", kQVExecValueTypeString },
    { kQVFunctionOptionKey, "altkey", kQVExecValueTypeName },
    { kQVFunctionParams, "params", kQVExecValueTypeString },
    { kQVFunctionParamCount, "paramcount", kQVExecValueTypeInt },
    { kQVFunctionPendingMessages, "pendingmessages", kQVExecValueTypeString },
    { kQVFunctionPlatform, "platform", kQVExecValueTypeName },
    { kQVFunctionProcessId, "processid", kQVExecValueTypeInt },
    { kQVFunctionProcessor, "processor", kQVExecValueTypeName },
    { kQVFunctionPropertyNames, "propertynames", kQVExecValueTypeString },
    { kQVFunctionQTEffects, "qteffects", kQVExecValueTypeString },
    { kQVFunctionQTVersion, "qtversion", kQVExecValueTypeString },
    { kQVFunctionRecordCompressionTypes, "recordcompressiontypes", kQVExecValueTypeString },
    { kQVFunctionRecordFormats, "recordformats", kQVExecValueTypeString },
    { kQVFunctionRecordLoudness, "recordloudness", kQVExecValueTypeInt },
    { kQVFunctionResult, "result", kQVFunctionResultOwnType },
    { kQVFunctionScreenColors, "screencolors", kQVExecValueTypeDouble },
    { kQVFunctionScreenDepth, "screendepth", kQVExecValueTypeInt },
    { kQVFunctionScreenLoc, "screenloc", kQVExecValueTypeString },
    { kQVFunctionScreenName, "screenname", kQVExecValueTypeName },
    { kQVFunctionScreenType, "screentype", kQVExecValueTypeName },
    { kQVFunctionScreenVendor, "screenvendor", kQVExecValueTypeName },
    { kQVFunctionSeconds, "sec", kQVExecValueTypeDouble },
    { kQVFunctionSelectedField, "selectedfield", kQVExecValueTypeString },
    { kQVFunctionSelectedImage, "selectedimage", kQVExecValueTypeString },
    { kQVFunctionSelectedObject, "selectedgraphic", kQVExecValueTypeString },
    { kQVFunctionShiftKey, "shiftkey", kQVExecValueTypeName },
    { kQVFunctionSound, "sound", kQVExecValueTypeString },
    { kQVFunctionStacks, "stacks", kQVExecValueTypeString },
    { kQVFunctionStackSpace, "stackspace", kQVExecValueTypeInt },
    { kQVFunctionSysError, "syserror", kQVExecValueTypeUInt },
    { kQVFunctionSystemVersion, "systemversion", kQVExecValueTypeString },
    { kQVFunctionTempName, "tempname", kQVExecValueTypeString },
    { kQVFunctionTicks, "tick", kQVExecValueTypeDouble },
    { kQVFunctionTime, "time", kQVExecValueTypeString },
    { kQVFunctionVariableNames, "variablenames", kQVExecValueTypeString },
    { kQVFunctionVersion, "version", kQVExecValueTypeName },
    { kQVFunctionWaitDepth, "waitdepth", kQVExecValueTypeInt },
    { kQVFunctionWeekdayNames, "weekdaynames", kQVExecValueTypeString },
    { kQVFunctionEventCapsLockKey, "eventcapslockkey", kQVExecValueTypeName },
    { kQVFunctionEventCommandKey, "eventcommandkey", kQVExecValueTypeName },
    { kQVFunctionEventControlKey, "eventcontrolkey", kQVExecValueTypeName },
    { kQVFunctionEventOptionKey, "eventaltkey", kQVExecValueTypeName },
    { kQVFunctionEventShiftKey, "eventshiftkey", kQVExecValueTypeName },
};

// The library getters of the parameterless functions, each wrapped to fill
// the result's payload with the type code of what it gives.
void Fill(QVExecValue& r_result, QVValueRef value, QVExecValueType type)
{
    r_result.valueRef = value;
    r_result.type = value != nullptr ? type : kQVExecValueTypeNone;
}
void Call(void (*operation)(QVExecContext&, QVStringRef&), QVExecContext& context,
    QVExecValue& r_result)
{
    QVStringRef value = nullptr;
    operation(context, value);
    Fill(r_result, value, kQVExecValueTypeString);
}
void Call(void (*operation)(QVExecContext&, QVNameRef&), QVExecContext& context,
    QVExecValue& r_result)
{
    QVNameRef value = nullptr;
    operation(context, value);
    Fill(r_result, value, kQVExecValueTypeName);
}
void Call(void (*operation)(QVExecContext&, int32_t&), QVExecContext& context,
    QVExecValue& r_result)
{
    int32_t value = 0;
    operation(context, value);
    r_result.intValue = value;
    r_result.type = kQVExecValueTypeInt;
}
void Call(void (*operation)(QVExecContext&, uint32_t&), QVExecContext& context,
    QVExecValue& r_result)
{
    uint32_t value = 0;
    operation(context, value);
    r_result.uintValue = value;
    r_result.type = kQVExecValueTypeUInt;
}
void Call(void (*operation)(QVExecContext&, bool&), QVExecContext& context,
    QVExecValue& r_result)
{
    bool value = false;
    operation(context, value);
    r_result.boolValue = value;
    r_result.type = kQVExecValueTypeBool;
}
void Call(void (*operation)(QVExecContext&, double&), QVExecContext& context,
    QVExecValue& r_result)
{
    double value = 0;
    operation(context, value);
    r_result.doubleValue = value;
    r_result.type = kQVExecValueTypeDouble;
}

// An operation that answers false when memory ran out.
void Call(bool (*operation)(QVExecContext&, QVStringRef&), QVExecContext& context,
    QVExecValue& r_result)
{
    QVStringRef value = nullptr;
    if (!operation(context, value)) {
        if (value != nullptr) QVValueRelease(value);
        if (!context.HasError()) context.ThrowOutOfMemory();
        return;
    }
    Fill(r_result, value, kQVExecValueTypeString);
}
void Call(void (*operation)(QVExecContext&, QVExecValue&), QVExecContext& context,
    QVExecValue& r_result)
{
    operation(context, r_result);
}

template<auto kOperation> void Getter(QVExecContext& context, QVExecValue& r_result)
{
    Call(kOperation, context, r_result);
}

struct ParameterlessGetter {
    QVFunctionId functionId;
    QVParameterlessGetter getter;
};

// Sorted by function id.
constexpr ParameterlessGetter kParameterlessGetters[] = {
    { kQVFunctionAlternateLanguages, Getter<QVEngineGetAlternateLanguages> },
    { kQVFunctionBuildNumber, Getter<QVEngineGetBuildNumber> },
    { kQVFunctionCachedUrls, Getter<QVEngineGetCachedUrls> },
    { kQVFunctionCapsLockKey, Getter<QVInterfaceGetKey<0x80>> },
    { kQVFunctionCipherNames, QVSecurityGetCipherNames },
    { kQVFunctionClickChar, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickCharChunk, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickChunk, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickField, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickH, Getter<QVInterfaceGetClickH> },
    { kQVFunctionClickLine, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickLoc, Getter<QVInterfaceGetClickLoc> },
    { kQVFunctionClickStack, Getter<QVInterfaceGetClickStack> },
    { kQVFunctionClickText, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionClickV, Getter<QVInterfaceGetClickV> },
    { kQVFunctionClipboard, Getter<QVClipboardGetKind> },
    { kQVFunctionColorNames, Getter<QVInterfaceGetColorNames> },
    { kQVFunctionCommandKey, Getter<QVInterfaceGetKey<2>> },
    { kQVFunctionCommandName, Getter<QVEngineGetCommandName> },
    { kQVFunctionCommandNames, Getter<QVEngineGetCommandNames> },
    { kQVFunctionConstantNames, Getter<QVEngineGetConstantNames> },
    { kQVFunctionControlKey, Getter<QVInterfaceGetKey<2>> },
    { kQVFunctionDate, Getter<QVDatesEvalDate> },
    { kQVFunctionDateFormat, Getter<QVDatesEvalDateFormat> },
    { kQVFunctionDiskSpace, QVFilesGetDiskSpace },
    { kQVFunctionDnsServers, Getter<QVEngineGetDnsServers> },
    { kQVFunctionDragDestination, Getter<QVDragGetDestination> },
    { kQVFunctionDragSource, Getter<QVDragGetSource> },
    { kQVFunctionEnvironment, Getter<QVEngineGetEnvironment> },
    { kQVFunctionFocusedObject, Getter<QVInterfaceGetFocusedObject> },
    { kQVFunctionFoundChunk, Getter<QVInterfaceGetFoundChunk> },
    { kQVFunctionFoundField, Getter<QVInterfaceGetFoundField> },
    { kQVFunctionFoundLine, Getter<QVInterfaceGetFoundLine> },
    { kQVFunctionFoundLoc, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionFoundText, Getter<QVInterfaceGetFoundText> },
    { kQVFunctionFunctionNames, Getter<QVEngineGetFunctionNames> },
    { kQVFunctionGlobalNames, Getter<QVEngineGetGlobalNames> },
    { kQVFunctionHeapSpace, Getter<QVInterfaceGetHeapSpace> },
    { kQVFunctionHostName, Getter<QVNetworkGetHostName> },
    { kQVFunctionInterrupt, Getter<QVEngineGetInterrupt> },
    { kQVFunctionKeysDown, Getter<QVInterfaceGetKeysDown> },
    { kQVFunctionLocalNames, Getter<QVEngineGetLocalNames> },
    { kQVFunctionMachine, Getter<QVEngineGetMachine> },
    { kQVFunctionMainStacks, Getter<QVInterfaceGetMainStacks> },
    { kQVFunctionMenus, Getter<QVInterfaceGetMenus> },
    { kQVFunctionMilliseconds, Getter<QVDatesEvalMilliseconds> },
    { kQVFunctionMonthNames, Getter<QVDatesEvalMonthNames> },
    { kQVFunctionMouseChar, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionMouseCharChunk, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionMouseChunk, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionMouseClick, Getter<QVInterfaceGetMouseClick> },
    { kQVFunctionMouseControl, Getter<QVInterfaceGetMouseControl> },
    { kQVFunctionMouseH, Getter<QVInterfaceGetMouseH> },
    { kQVFunctionMouseLine, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionMouseLoc, Getter<QVInterfaceGetMouseLoc> },
    { kQVFunctionMouseStack, Getter<QVInterfaceGetMouseStack> },
    { kQVFunctionMouseText, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionMouseV, Getter<QVInterfaceGetMouseV> },
    { kQVFunctionMovies, Getter<QVMultimediaGetMovies> },
    { kQVFunctionMovingControls, Getter<QVInterfaceGetMovingControls> },
    { kQVFunctionOpenFiles, QVFilesGetOpenFiles },
    { kQVFunctionOpenProcesses, QVFilesGetOpenProcesses },
    { kQVFunctionOpenProcessIds, QVFilesGetOpenProcessIds },
    { kQVFunctionOpenSockets, Getter<QVNetworkGetOpenSockets> },
    { kQVFunctionOpenStacks, Getter<QVInterfaceGetOpenStacks> },
    { kQVFunctionOptionKey, Getter<QVInterfaceGetKey<4>> },
    { kQVFunctionParams, Getter<QVEngineGetParams> },
    { kQVFunctionParamCount, Getter<QVEngineGetParamCount> },
    { kQVFunctionPendingMessages, Getter<QVEngineGetPendingMessages> },
    { kQVFunctionPlatform, Getter<QVEngineGetPlatform> },
    { kQVFunctionProcessId, QVFilesGetProcessId },
    { kQVFunctionProcessor, Getter<QVEngineGetProcessor> },
    { kQVFunctionPropertyNames, Getter<QVEngineGetPropertyNames> },
    { kQVFunctionQTEffects, Getter<QVMultimediaGetQtEffects> },
    { kQVFunctionQTVersion, Getter<QVMultimediaGetQtVersion> },
    { kQVFunctionRecordCompressionTypes, Getter<QVMultimediaGetRecordCompressionTypes> },
    { kQVFunctionRecordFormats, Getter<QVMultimediaGetRecordFormats> },
    { kQVFunctionRecordLoudness, Getter<QVMultimediaGetRecordLoudness> },
    { kQVFunctionResult, Getter<QVEngineGetResult> },
    { kQVFunctionScreenColors, Getter<QVInterfaceGetScreenColors> },
    { kQVFunctionScreenDepth, Getter<QVInterfaceGetScreenDepth> },
    { kQVFunctionScreenLoc, Getter<QVInterfaceGetScreenLoc> },
    { kQVFunctionScreenName, Getter<QVInterfaceGetScreenName> },
    { kQVFunctionScreenType, Getter<QVInterfaceEvalScreenType> },
    { kQVFunctionScreenVendor, Getter<QVInterfaceEvalScreenVendor> },
    { kQVFunctionSeconds, Getter<QVDatesEvalSeconds> },
    { kQVFunctionSelectedField, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionSelectedImage, Getter<QVInterfaceGetNoFieldText> },
    { kQVFunctionSelectedObject, Getter<QVInterfaceGetSelectedObjects> },
    { kQVFunctionShiftKey, Getter<QVInterfaceGetKey<1>> },
    { kQVFunctionSound, Getter<QVMultimediaGetSound> },
    { kQVFunctionStacks, Getter<QVInterfaceGetStackFiles> },
    { kQVFunctionStackSpace, Getter<QVInterfaceGetStackSpace> },
    { kQVFunctionSysError, Getter<QVEngineGetSysError> },
    { kQVFunctionSystemVersion, Getter<QVEngineGetSystemVersion> },
    { kQVFunctionTempName, QVFilesGetTempName },
    { kQVFunctionTicks, Getter<QVDatesEvalTicks> },
    { kQVFunctionTime, Getter<QVDatesEvalTime> },
    { kQVFunctionVariableNames, Getter<QVEngineGetVariableNames> },
    { kQVFunctionVersion, Getter<QVEngineGetVersion> },
    { kQVFunctionWaitDepth, Getter<QVInterfaceGetWaitDepth> },
    { kQVFunctionWeekdayNames, Getter<QVDatesEvalWeekdayNames> },
    { kQVFunctionEventCapsLockKey, Getter<QVInterfaceGetEventKey<0x80>> },
    { kQVFunctionEventCommandKey, Getter<QVInterfaceGetEventKey<2>> },
    { kQVFunctionEventControlKey, Getter<QVInterfaceGetEventKey<2>> },
    { kQVFunctionEventOptionKey, Getter<QVInterfaceGetEventKey<4>> },
    { kQVFunctionEventShiftKey, Getter<QVInterfaceGetEventKey<1>> },
};

// The library operations of the one-operand functions, each wrapped to read
// the operand's payload and fill the result's.
void ParamOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVValueRef value = nullptr;
    QVEngineGetParam(context, operand.intValue, value);
    Fill(r_result, value, kQVExecValueTypeValue);
}

template<bool (*kDigest)(QVDataRef, QVDataRef&)>
void DigestOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVDataRef digest = nullptr;
    if (!kDigest(static_cast<QVDataRef>(operand.valueRef), digest)) {
        context.ThrowOutOfMemory();
        return;
    }
    Fill(r_result, digest, kQVExecValueTypeData);
}

template<QVSocketEnd kEnd>
void SocketAddressOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef address = nullptr;
    QVNetworkEvalAddress(context, static_cast<QVNameRef>(operand.valueRef), kEnd, address);
    Fill(r_result, address, kQVExecValueTypeString);
}

void HostAddressToNameOperation(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef name = nullptr;
    QVNetworkEvalHostAddressToName(context, static_cast<QVStringRef>(operand.valueRef), name);
    if (context.HasError()) {
        if (name != nullptr) QVValueRelease(name);
        return;
    }
    Fill(r_result, name, kQVExecValueTypeString);
}

void IsNumberOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    bool number = false;
    QVEngineEvalIsNumber(context, static_cast<QVStringRef>(operand.valueRef), number);
    r_result.boolValue = number;
    r_result.type = kQVExecValueTypeBool;
}

void UrlStatusOperation(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef status = nullptr;
    QVEngineGetUrlStatus(context, static_cast<QVStringRef>(operand.valueRef), status);
    if (status != nullptr) Fill(r_result, status, kQVExecValueTypeString);
}

struct OneOperandOperation {
    QVFunctionId functionId;
    QVOneOperandOperation operation;
};

// Sorted by function id.
constexpr OneOperandOperation kOneOperandOperations[] = {
    { kQVFunctionAbs, QVMathEvalAbs },
    { kQVFunctionAcos, QVMathEvalAcos },
    { kQVFunctionAliasReference, QVFilesOperationAliasReference },
    { kQVFunctionAsin, QVMathEvalAsin },
    { kQVFunctionAtan, QVMathEvalAtan },
    { kQVFunctionBase64Decode, QVFiltersOperationBase64Decode },
    { kQVFunctionBase64Encode, QVFiltersOperationBase64Encode },
    { kQVFunctionBidiDirection, QVTextOperationBidiDirection },
    { kQVFunctionByteToNum, QVTextOperationByteToNum },
    { kQVFunctionCeil, QVMathEvalCeil },
    { kQVFunctionCharToNum, QVTextOperationCharToNum },
    { kQVFunctionCompress, QVFiltersOperationCompress },
    { kQVFunctionCos, QVMathEvalCos },
    { kQVFunctionDecompress, QVFiltersOperationDecompress },
    { kQVFunctionEncrypt, QVSecurityOperationQvEncrypt },
    { kQVFunctionExp, QVMathEvalExp },
    { kQVFunctionExp1, QVMathEvalExp1 },
    { kQVFunctionExp10, QVMathEvalExp10 },
    { kQVFunctionExp2, QVMathEvalExp2 },
    { kQVFunctionExtents, QVArrayLibEvalExtents },
    { kQVFunctionFlushEvents, QVInterfaceOperationFlushEvents },
    { kQVFunctionFloor, QVMathEvalFloor },
    { kQVFunctionFontLanguage, QVInterfaceOperationFontLanguage },
    { kQVFunctionFontSizes, QVInterfaceOperationFontSizes },
    { kQVFunctionGlobalLoc, QVInterfaceOperationGlobalLoc },
    { kQVFunctionHasMemory, QVInterfaceOperationHasMemory },
    { kQVFunctionHostAddress, SocketAddressOperation<QVSocketEnd::Local> },
    { kQVFunctionHostAddressToName, HostAddressToNameOperation },
    { kQVFunctionIsNumber, IsNumberOperation },
    { kQVFunctionIsoToMac, QVFiltersOperationIsoToMac },
    { kQVFunctionLength, QVTextOperationLength },
    { kQVFunctionLn, QVMathEvalLn },
    { kQVFunctionLn1, QVMathEvalLn1 },
    { kQVFunctionLocalLoc, QVInterfaceOperationLocalLoc },
    { kQVFunctionLog10, QVMathEvalLog10 },
    { kQVFunctionLog2, QVMathEvalLog2 },
    { kQVFunctionLongFilePath, QVFilesOperationLongFilePath },
    { kQVFunctionMacToIso, QVFiltersOperationMacToIso },
    { kQVFunctionMd5Digest, DigestOperation<QVSecurityMd5Digest> },
    { kQVFunctionMerge, QVTextOperationMerge },
    { kQVFunctionNativeCharToNum, QVTextOperationNativeCharToNum },
    { kQVFunctionNumToChar, QVTextOperationNumToChar },
    { kQVFunctionNumToNativeChar, QVTextOperationNumToNativeChar },
    { kQVFunctionNumToCodepoint, QVTextOperationNumToCodepoint },
    { kQVFunctionNumToByte, QVTextOperationNumToByte },
    { kQVFunctionPeerAddress, SocketAddressOperation<QVSocketEnd::Peer> },
    { kQVFunctionParam, ParamOperation },
    { kQVFunctionRandom, QVMathEvalRandom },
    { kQVFunctionShell, QVFilesOperationShell },
    { kQVFunctionShortFilePath, QVFilesOperationShortFilePath },
    { kQVFunctionSin, QVMathEvalSin },
    { kQVFunctionSpecialFolderPath, QVFilesOperationSpecialFolderPath },
    { kQVFunctionSqrt, QVMathEvalSqrt },
    { kQVFunctionTan, QVMathEvalTan },
    { kQVFunctionToLower, QVTextOperationLower },
    { kQVFunctionToUpper, QVTextOperationUpper },
    { kQVFunctionTranspose, QVArrayLibEvalTranspose },
    { kQVFunctionTrunc, QVMathEvalTrunc },
    { kQVFunctionCodepointToNum, QVTextOperationCodepointToNum },
    { kQVFunctionUrlDecode, QVFiltersOperationUrlDecode },
    { kQVFunctionUrlEncode, QVFiltersOperationUrlEncode },
    { kQVFunctionUrlStatus, UrlStatusOperation },
    { kQVFunctionDeleteRegistry, QVFilesOperationDeleteRegistry },
    { kQVFunctionListRegistry, QVFilesOperationListRegistry },
    { kQVFunctionArrayDecode, QVArrayLibEvalDecode },
    { kQVFunctionRandomBytes, QVSecurityOperationRandomBytes },
    { kQVFunctionSha1Digest, DigestOperation<QVSecurityShaOneDigest> },
};

constexpr QVOneOperandFunctionInfo kOneOperand[] = {
    { kQVFunctionAbs, "abs", kQVParseErrorAbs, kQVExecValueTypeDouble, kQVExecErrorAbs,
        kQVExecValueTypeDouble },
    { kQVFunctionAcos, "acos", kQVParseErrorAcos, kQVExecValueTypeDouble, kQVExecErrorAcos,
        kQVExecValueTypeDouble },
    { kQVFunctionAliasReference, "aliasreference", kQVParseErrorAliasReference,
        kQVExecValueTypeString, kQVExecErrorAliasReference, kQVExecValueTypeString },
    { kQVFunctionAsin, "asin", kQVParseErrorAsin, kQVExecValueTypeDouble, kQVExecErrorAsin,
        kQVExecValueTypeDouble },
    { kQVFunctionAtan, "atan", kQVParseErrorAtan, kQVExecValueTypeDouble, kQVExecErrorAtan,
        kQVExecValueTypeDouble },
    { kQVFunctionBase64Decode, "base64decode", kQVParseErrorBase64Decode, kQVExecValueTypeString,
        kQVExecErrorBase64Decode, kQVExecValueTypeData },
    { kQVFunctionBase64Encode, "base64encode", kQVParseErrorBase64Encode, kQVExecValueTypeData,
        kQVExecErrorBase64Encode, kQVExecValueTypeString },
    { kQVFunctionBidiDirection, "bididirection", kQVParseErrorBidiDirection, kQVExecValueTypeString,
        kQVExecErrorBidiDirection, kQVExecValueTypeString },
    { kQVFunctionByteToNum, "bytetonum", kQVParseErrorByteToNum, kQVExecValueTypeString,
        kQVExecErrorByteToNum, kQVExecValueTypeInt },
    { kQVFunctionCeil, "ceil", kQVParseErrorCeil, kQVExecValueTypeDouble, kQVExecErrorCeil,
        kQVExecValueTypeDouble },
    { kQVFunctionCharToNum, "chartonum", kQVParseErrorCharToNum, kQVExecValueTypeValue,
        kQVExecErrorCharToNum, kQVFunctionResultOwnType },
    { kQVFunctionCompress, "compress", kQVParseErrorCompress, kQVExecValueTypeData,
        kQVExecErrorCompress, kQVExecValueTypeData },
    { kQVFunctionCos, "cos", kQVParseErrorCos, kQVExecValueTypeDouble, kQVExecErrorCos,
        kQVExecValueTypeDouble },
    { kQVFunctionDecompress, "decompress", kQVParseErrorDecompress, kQVExecValueTypeData,
        kQVExecErrorDecompress, kQVExecValueTypeData },
    { kQVFunctionEncrypt, "qvencrypt", kQVParseErrorEncrypt, kQVExecValueTypeString,
        kQVExecErrorEncrypt, kQVExecValueTypeString },
    { kQVFunctionExp, "exp", kQVParseErrorExp, kQVExecValueTypeDouble, kQVExecErrorExp,
        kQVExecValueTypeDouble },
    { kQVFunctionExp1, "exp1", kQVParseErrorExp1, kQVExecValueTypeDouble, kQVExecErrorExp1,
        kQVExecValueTypeDouble },
    { kQVFunctionExp10, "exp10", kQVParseErrorExp10, kQVExecValueTypeDouble, kQVExecErrorExp10,
        kQVExecValueTypeDouble },
    { kQVFunctionExp2, "exp2", kQVParseErrorExp2, kQVExecValueTypeDouble, kQVExecErrorExp2,
        kQVExecValueTypeDouble },
    { kQVFunctionExtents, "extents", kQVParseErrorExtents, kQVExecValueTypeArray,
        kQVExecErrorExtents, kQVExecValueTypeString },
    { kQVFunctionFlushEvents, "flushevents", kQVParseErrorFlushEvents, kQVExecValueTypeName,
        kQVExecErrorFlushEvents, kQVExecValueTypeString },
    { kQVFunctionFloor, "floor", kQVParseErrorFloor, kQVExecValueTypeDouble, kQVExecErrorFloor,
        kQVExecValueTypeDouble },
    { kQVFunctionFontLanguage, "fontlanguage", kQVParseErrorFontLanguage, kQVExecValueTypeString,
        kQVExecErrorFontLanguage, kQVExecValueTypeName },
    { kQVFunctionFontSizes, "fontsizes", kQVParseErrorFontSizes, kQVExecValueTypeString,
        kQVExecErrorFontSizes, kQVExecValueTypeString },
    { kQVFunctionGlobalLoc, "globalloc", kQVParseErrorGlobalLoc, kQVExecValueTypePoint,
        kQVExecErrorGlobalLoc, kQVExecValueTypePoint },
    { kQVFunctionHasMemory, "hasmemory", kQVParseErrorHasMemory, kQVExecValueTypeUInt,
        kQVExecErrorHasMemory, kQVExecValueTypeBool },
    { kQVFunctionHostAddress, "hostaddress", kQVParseErrorHostAddress, kQVExecValueTypeName,
        kQVExecErrorHostAddress, kQVExecValueTypeString },
    { kQVFunctionHostAddressToName, "hostaddresstoname", kQVParseErrorHostAddressToName,
        kQVExecValueTypeString, kQVExecErrorHostAddressToName, kQVExecValueTypeString },
    { kQVFunctionIsNumber, "isnumber", kQVParseErrorIsNumber, kQVExecValueTypeString,
        kQVExecErrorIsNumber, kQVExecValueTypeBool },
    { kQVFunctionIsoToMac, "isotomac", kQVParseErrorIsoToMac, kQVExecValueTypeData,
        kQVExecErrorIsoToMac, kQVExecValueTypeData },
    { kQVFunctionLength, "len", kQVParseErrorLength, kQVExecValueTypeString, kQVExecErrorLength,
        kQVExecValueTypeInt },
    { kQVFunctionLn, "ln", kQVParseErrorLn, kQVExecValueTypeDouble, kQVExecErrorLn,
        kQVExecValueTypeDouble },
    { kQVFunctionLn1, "ln1", kQVParseErrorLn1, kQVExecValueTypeDouble, kQVExecErrorLn1,
        kQVExecValueTypeDouble },
    { kQVFunctionLocalLoc, "localloc", kQVParseErrorLocalLoc, kQVExecValueTypePoint,
        kQVExecErrorLocalLoc, kQVExecValueTypePoint },
    { kQVFunctionLog10, "log10", kQVParseErrorLog10, kQVExecValueTypeDouble, kQVExecErrorLog10,
        kQVExecValueTypeDouble },
    { kQVFunctionLog2, "log2", kQVParseErrorLog2, kQVExecValueTypeDouble, kQVExecErrorLog2,
        kQVExecValueTypeDouble },
    { kQVFunctionLongFilePath, "longfilepath", kQVParseErrorLongFilePath, kQVExecValueTypeString,
        kQVExecErrorLongFilePath, kQVExecValueTypeString },
    { kQVFunctionMacToIso, "mactoiso", kQVParseErrorMacToIso, kQVExecValueTypeData,
        kQVExecErrorMacToIso, kQVExecValueTypeData },
    { kQVFunctionMd5Digest, "md5digest", kQVParseErrorMd5Digest, kQVExecValueTypeData,
        kQVExecErrorMd5Digest, kQVExecValueTypeData },
    { kQVFunctionMerge, "merge", kQVParseErrorMerge, kQVExecValueTypeString, kQVExecErrorMerge,
        kQVExecValueTypeString },
    { kQVFunctionNativeCharToNum, "nativechartonum", kQVParseErrorCharToNum, kQVExecValueTypeString,
        kQVExecErrorCharToNum, kQVExecValueTypeUInt },
    { kQVFunctionNumToChar, "numtochar", kQVParseErrorNumToChar, kQVExecValueTypeUInt,
        kQVExecErrorNumToChar, kQVFunctionResultOwnType },
    { kQVFunctionNumToNativeChar, "numtonativechar", kQVParseErrorNumToChar, kQVExecValueTypeUInt,
        kQVExecErrorNumToChar, kQVExecValueTypeString },
    { kQVFunctionNumToCodepoint, "numtocodepoint", kQVParseErrorNumToChar, kQVExecValueTypeUInt,
        kQVExecErrorNumToChar, kQVExecValueTypeString },
    { kQVFunctionNumToByte, "numtobyte", kQVParseErrorNumToByte, kQVExecValueTypeInt,
        kQVExecErrorNumToByte, kQVExecValueTypeData },
    { kQVFunctionPeerAddress, "peeraddress", kQVParseErrorPeerAddress, kQVExecValueTypeName,
        kQVExecErrorHostAddress, kQVExecValueTypeString },
    { kQVFunctionParam, "param", kQVParseErrorParam, kQVExecValueTypeInt, kQVExecErrorParam,
        kQVFunctionResultOwnType },
    { kQVFunctionRandom, "random", kQVParseErrorRandom, kQVExecValueTypeDouble, kQVExecErrorRandom,
        kQVExecValueTypeDouble },
    { kQVFunctionShell, "shell", kQVParseErrorShell, kQVExecValueTypeString, kQVExecErrorShell,
        kQVExecValueTypeString },
    { kQVFunctionShortFilePath, "shortfilepath", kQVParseErrorShortFilePath, kQVExecValueTypeString,
        kQVExecErrorShortFilePath, kQVExecValueTypeString },
    { kQVFunctionSin, "sin", kQVParseErrorSin, kQVExecValueTypeDouble, kQVExecErrorSin,
        kQVExecValueTypeDouble },
    { kQVFunctionSpecialFolderPath, "specialfolderpath", kQVParseErrorSpecialFolderPath,
        kQVExecValueTypeString, kQVExecErrorSpecialFolderPath, kQVExecValueTypeString },
    { kQVFunctionSqrt, "sqrt", kQVParseErrorSqrt, kQVExecValueTypeDouble, kQVExecErrorSqrt,
        kQVExecValueTypeDouble },
    { kQVFunctionTan, "tan", kQVParseErrorTan, kQVExecValueTypeDouble, kQVExecErrorTan,
        kQVExecValueTypeDouble },
    { kQVFunctionToLower, "lower", kQVParseErrorToLower, kQVExecValueTypeString,
        kQVExecErrorToLower, kQVExecValueTypeString },
    { kQVFunctionToUpper, "toupper", kQVParseErrorToUpper, kQVExecValueTypeString,
        kQVExecErrorToUpper, kQVExecValueTypeString },
    { kQVFunctionTranspose, "transpose", kQVParseErrorTranspose, kQVExecValueTypeArray,
        kQVExecErrorTranspose, kQVExecValueTypeArray },
    { kQVFunctionTrunc, "trunc", kQVParseErrorTrunc, kQVExecValueTypeDouble, kQVExecErrorTrunc,
        kQVExecValueTypeDouble },
    { kQVFunctionCodepointToNum, "codepointtonum", kQVParseErrorCharToNum, kQVExecValueTypeString,
        kQVExecErrorCharToNum, kQVExecValueTypeUInt },
    { kQVFunctionUrlDecode, "urldecode", kQVParseErrorUrlDecode, kQVExecValueTypeString,
        kQVExecErrorUrlDecode, kQVExecValueTypeString },
    { kQVFunctionUrlEncode, "urlencode", kQVParseErrorUrlEncode, kQVExecValueTypeString,
        kQVExecErrorUrlEncode, kQVExecValueTypeString },
    { kQVFunctionUrlStatus, "urlstatus", kQVParseErrorUrlStatus, kQVExecValueTypeString,
        kQVExecErrorUrlStatus, kQVExecValueTypeString },
    { kQVFunctionDeleteRegistry, "deleteregistry", kQVParseErrorDeleteRegistry,
        kQVExecValueTypeString, kQVExecErrorDeleteRegistry, kQVExecValueTypeBool },
    { kQVFunctionListRegistry, "listregistry", kQVParseErrorDeleteRegistry, kQVExecValueTypeString,
        kQVExecErrorDeleteRegistry, kQVExecValueTypeString },
    { kQVFunctionArrayDecode, "arraydecode", kQVParseErrorArrayDecode, kQVExecValueTypeData,
        kQVExecErrorArrayDecode, kQVExecValueTypeArray },
    { kQVFunctionRandomBytes, "randombytes", kQVParseErrorRandomBytes, kQVExecValueTypeUInt,
        kQVExecErrorRandomBytes, kQVExecValueTypeData },
    { kQVFunctionSha1Digest, "sha1digest", kQVParseErrorSha1Digest, kQVExecValueTypeData,
        kQVExecErrorSha1Digest, kQVExecValueTypeData },
};

constexpr QVStatisticsFunctionInfo kStatistics[] = {
    { kQVFunctionArithmeticMean, "arithmeticmean", kQVParseErrorArithmeticMean,
        kQVExecErrorArithmeticMean },
    { kQVFunctionAverageDeviation, "averagedeviation", kQVParseErrorArithmeticMean,
        kQVExecErrorArithmeticMean },
    { kQVFunctionGeometricMean, "geometricmean", kQVParseErrorGeometricMean,
        kQVExecErrorGeometricMean },
    { kQVFunctionHarmonicMean, "harmonicmean", kQVParseErrorHarmonicMean,
        kQVExecErrorHarmonicMean },
    { kQVFunctionMax, "max", kQVParseErrorMax, kQVExecErrorMax },
    { kQVFunctionMedian, "median", kQVParseErrorMedian, kQVExecErrorMedian },
    { kQVFunctionMin, "min", kQVParseErrorMin, kQVExecErrorMin },
    { kQVFunctionPopulationStandardDeviation, "popstddev", kQVParseErrorPopulationStandardDeviation,
        kQVExecErrorPopulationStandardDeviation },
    { kQVFunctionPopulationVariance, "populationvariance", kQVParseErrorPopulationVariance,
        kQVExecErrorPopulationVariance },
    { kQVFunctionSampleStandardDeviation, "samplestandarddeviation",
        kQVParseErrorSampleStandardDeviation, kQVExecErrorSampleStandardDeviation },
    { kQVFunctionSampleVariance, "samplevariance", kQVParseErrorSampleVariance,
        kQVExecErrorSampleVariance },
    { kQVFunctionSum, "sum", kQVParseErrorSum, kQVExecErrorSum },
};

struct StatisticsOperation {
    QVFunctionId functionId;
    QVStatisticsOperation operation;
};

// Sorted by function id.
constexpr StatisticsOperation kStatisticsOperations[] = {
    { kQVFunctionArithmeticMean, QVMathEvalStatistic<QVMathStatisticKind::Mean> },
    { kQVFunctionAverageDeviation, QVMathEvalStatistic<QVMathStatisticKind::AverageDeviation> },
    { kQVFunctionGeometricMean, QVMathEvalStatistic<QVMathStatisticKind::GeometricMean> },
    { kQVFunctionHarmonicMean, QVMathEvalStatistic<QVMathStatisticKind::HarmonicMean> },
    { kQVFunctionMax, QVMathEvalStatistic<QVMathStatisticKind::Maximum> },
    { kQVFunctionMedian, QVMathEvalStatistic<QVMathStatisticKind::Median> },
    { kQVFunctionMin, QVMathEvalStatistic<QVMathStatisticKind::Minimum> },
    { kQVFunctionPopulationStandardDeviation,
        QVMathEvalStatistic<QVMathStatisticKind::PopulationStandardDeviation> },
    { kQVFunctionPopulationVariance,
        QVMathEvalStatistic<QVMathStatisticKind::PopulationVariance> },
    { kQVFunctionSampleStandardDeviation,
        QVMathEvalStatistic<QVMathStatisticKind::SampleStandardDeviation> },
    { kQVFunctionSampleVariance, QVMathEvalStatistic<QVMathStatisticKind::SampleVariance> },
    { kQVFunctionSum, QVMathEvalStatistic<QVMathStatisticKind::Sum> },
};

template<typename Info, size_t count> constexpr bool IsSortedById(const Info (&infos)[count])
{
    for (size_t index = 1; index < count; index++) {
        if (infos[index - 1].functionId >= infos[index].functionId) return false;
    }
    return true;
}
static_assert(IsSortedById(kParameterless));
static_assert(IsSortedById(kParameterlessGetters));
static_assert(IsSortedById(kOneOperand));
static_assert(IsSortedById(kOneOperandOperations));
static_assert(IsSortedById(kStatistics));
static_assert(IsSortedById(kStatisticsOperations));

// The offset functions and the chunk type each counts in.
struct OffsetFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t chunkType;
};

constexpr OffsetFunctionInfo kOffsets[] = {
    { kQVFunctionByteOffset, "byteoffset", 71 },
    { kQVFunctionCodepointOffset, "codepointoffset", 69 },
    { kQVFunctionCodeunitOffset, "codeunitoffset", 70 },
    { kQVFunctionItemOffset, "itemoffset", 64 },
    { kQVFunctionLineOffset, "lineoffset", 61 },
    { kQVFunctionOffset, "offset", 68 },
    { kQVFunctionParagraphOffset, "paragraphoffset", 62 },
    { kQVFunctionSentenceOffset, "sentenceoffset", 63 },
    { kQVFunctionTokenOffset, "tokenoffset", 67 },
    { kQVFunctionTrueWordOffset, "truewordoffset", 66 },
    { kQVFunctionWordOffset, "wordoffset", 65 },
};
static_assert(IsSortedById(kOffsets));

struct FunctionCreator {
    QVFunctionId functionId;
    QVExpression* (*create)();
};

// A node whose constructor takes the settings that its id fixes.
template<typename Node, auto... settings> QVExpression* Make()
{
    return new (std::nothrow) Node(settings...);
}

// A fixed-operand node bound to its library operation.
template<typename Node, QVFixedOperandsOperation kOperation> QVExpression* MakeBound()
{
    auto* node = new (std::nothrow) Node();
    if (node != nullptr) node->SetOperation(kOperation);
    return node;
}

// The functions with a syntax of their own, sorted by id.
constexpr FunctionCreator kOwnSyntax[] = {
    { kQVFunctionAnnuity, MakeBound<QVAnnuityFunction, QVMathEvalAnnuity> },
    { kQVFunctionAtan2, MakeBound<QVAtan2Function, QVMathEvalAtan2> },
    { kQVFunctionBackScripts, Make<QVBackScriptsFunction, false, &Getter<QVEngineGetBackScripts>> },
    { kQVFunctionBaseConvert, MakeBound<QVBaseConvertFunction, QVMathEvalBaseConvert> },
    { kQVFunctionBinaryDecode, Make<QVBinaryDecodeFunction> },
    { kQVFunctionBinaryEncode, Make<QVBinaryEncodeFunction> },
    { kQVFunctionCommandArguments, Make<QVCommandArgumentsFunction> },
    { kQVFunctionCompound, MakeBound<QVCompoundFunction, QVMathEvalCompound> },
    { kQVFunctionCopyResource, Make<QVCopyResourceFunction> },
    { kQVFunctionDeleteResource, Make<QVDeleteResourceFunction> },
    { kQVFunctionFolders, Make<QVFilesFunction, true> },
    { kQVFunctionDriverNames, Make<QVDriverNamesFunction> },
    { kQVFunctionDrives, Make<QVDrivesFunction> },
    { kQVFunctionExists, Make<QVExistsFunction, QVEngineGetThereIsAnObject> },
    { kQVFunctionFiles, Make<QVFilesFunction, false> },
    { kQVFunctionFontNames, Make<QVFontNamesFunction> },
    { kQVFunctionFontStyles, Make<QVFontStylesFunction> },
    { kQVFunctionFormat, Make<QVFormatFunction> },
    { kQVFunctionFrontScripts, Make<QVBackScriptsFunction, true, &Getter<QVEngineGetFrontScripts>> },
    { kQVFunctionGetResource, Make<QVGetResourceFunction> },
    { kQVFunctionGetResources, Make<QVGetResourcesFunction> },
    { kQVFunctionHostNameToAddress, Make<QVHostNameToAddressFunction> },
    { kQVFunctionIntersect, Make<QVIntersectFunction> },
    { kQVFunctionKeys, Make<QVKeysFunction> },
    { kQVFunctionMatchChunk, Make<QVMatchTextFunction, true> },
    { kQVFunctionMatchText, Make<QVMatchTextFunction, false> },
    { kQVFunctionMatrixMultiply, MakeBound<QVMatrixMultiplyFunction, QVArrayLibEvalMatrixMultiply> },
    { kQVFunctionMciSendString, Make<QVMciSendStringFunction> },
    { kQVFunctionMe, Make<QVMeFunction, QVEngineGetMe> },
    { kQVFunctionMouse, Make<QVMouseFunction> },
    { kQVFunctionOwner, Make<QVOwnerFunction, QVEngineGetOwner> },
    { kQVFunctionQueryRegistry, Make<QVQueryRegistryFunction> },
    { kQVFunctionReplaceText, Make<QVReplaceTextFunction> },
    { kQVFunctionRound, MakeBound<QVRoundFunction, QVMathEvalRoundFunction> },
    { kQVFunctionScreenRect, Make<QVScreenRectFunction, false, &QVInterfaceEvalScreenRect> },
    { kQVFunctionScreenRects, Make<QVScreenRectFunction, true, &QVInterfaceEvalScreenRects> },
    { kQVFunctionSelectedButton, Make<QVSelectedButtonFunction> },
    { kQVFunctionSelectedChunk, Make<QVSelectedChunkFunction> },
    { kQVFunctionSelectedLine, Make<QVSelectedLineFunction> },
    { kQVFunctionSelectedLoc, Make<QVSelectedLocFunction> },
    { kQVFunctionSelectedText, Make<QVSelectedTextFunction> },
    { kQVFunctionSetRegistry, Make<QVSetRegistryFunction> },
    { kQVFunctionSetResource, Make<QVSetResourceFunction> },
    { kQVFunctionStatRound, MakeBound<QVStatRoundFunction, QVMathEvalStatRoundFunction> },
    { kQVFunctionTarget, Make<QVTargetFunction, QVEngineGetTargetName, QVEngineGetTargetContents> },
    { kQVFunctionTextDecode, Make<QVTextDecodeFunction> },
    { kQVFunctionTextEncode, Make<QVTextEncodeFunction> },
    { kQVFunctionTextHeightSum, Make<QVTextHeightSumFunction> },
    { kQVFunctionTopStack, Make<QVTopStackFunction> },
    { kQVFunctionUniDecode, Make<QVUniDecodeFunction> },
    { kQVFunctionUniEncode, Make<QVUniEncodeFunction> },
    { kQVFunctionValue, Make<QVValueFunction, QVEngineEvaluateText, QVEngineEvaluateTextIn> },
    { kQVFunctionWithin, Make<QVWithinFunction> },
    { kQVFunctionHttpProxyForUrl, Make<QVHttpProxyForUrlFunction> },
    { kQVFunctionArrayEncode, MakeBound<QVArrayEncodeFunction, QVArrayLibEvalEncode> },
    { kQVFunctionMessageDigest, Make<QVMessageDigestFunction> },
    { kQVFunctionControlAtLoc,
        Make<QVControlAtLocFunction, false, QVInterfaceOperationControlAtLoc> },
    { kQVFunctionControlAtScreenLoc,
        Make<QVControlAtLocFunction, true, QVInterfaceOperationControlAtScreenLoc> },
    { kQVFunctionUuid, Make<QVUuidFunction> },
    { kQVFunctionMeasureText, Make<QVMeasureTextFunction, false> },
    { kQVFunctionMeasureUnicodeText, Make<QVMeasureTextFunction, true> },
    { kQVFunctionNormalizeText, Make<QVNormalizeTextFunction> },
    { kQVFunctionCodepointProperty, Make<QVCodepointPropertyFunction> },
    { kQVFunctionVectorDotProduct, MakeBound<QVVectorDotProductFunction, QVArrayLibEvalDotProduct> },
};
static_assert(IsSortedById(kOwnSyntax));

// The template object words, which have no node in this engine: the mode hook
// is asked for them, as for every id beyond the last.
struct ModeHookFunction {
    QVFunctionId functionId;
};

constexpr ModeHookFunction kModeHookOnly[] = {
    { kQVFunctionTemplateButton },
    { kQVFunctionTemplateCard },
    { kQVFunctionTemplateField },
    { kQVFunctionTemplateGroup },
    { kQVFunctionTemplateImage },
    { kQVFunctionTemplateGraphic },
    { kQVFunctionTemplateEps },
    { kQVFunctionTemplateScrollbar },
    { kQVFunctionTemplateAudioClip },
    { kQVFunctionTemplateVideoClip },
    { kQVFunctionTemplatePlayer },
    { kQVFunctionTemplateStack },
};

template<typename Entry, size_t count>
constexpr int CountId(const Entry (&entries)[count], uint32_t function_id)
{
    int found = 0;
    for (const Entry& entry : entries)
        found += entry.functionId == function_id ? 1 : 0;
    return found;
}

// The number of lists that give the id its node: one for every function id.
constexpr int CountNodes(uint32_t function_id)
{
    return CountId(kParameterless, function_id) + CountId(kOneOperand, function_id)
        + CountId(kStatistics, function_id) + CountId(kOffsets, function_id)
        + CountId(kOwnSyntax, function_id) + CountId(kModeHookOnly, function_id);
}

// Every function word of the factor table has exactly one node, and every
// node is that of a word: an id in two lists, or one without a word, would
// be an id written twice.
constexpr bool EveryFunctionWordHasOneNode()
{
    for (const QVKeywordEntry& word : QVFactorWords) {
        if (word.type == kQVFactorTypeFunction && CountNodes(word.id) != 1) return false;
    }
    return true;
}
static_assert(EveryFunctionWordHasOneNode(), "a function word without exactly one node");

constexpr bool HasWord(uint32_t function_id)
{
    for (const QVKeywordEntry& word : QVFactorWords) {
        if (word.type == kQVFactorTypeFunction && word.id == function_id) return true;
    }
    return false;
}

template<typename Entry, size_t count> constexpr bool EachHasWord(const Entry (&entries)[count])
{
    for (const Entry& entry : entries) {
        if (!HasWord(entry.functionId)) return false;
    }
    return true;
}
static_assert(EachHasWord(kParameterless) && EachHasWord(kOneOperand) && EachHasWord(kStatistics)
        && EachHasWord(kOffsets) && EachHasWord(kOwnSyntax) && EachHasWord(kModeHookOnly),
    "a function node without a word");

// A getter is bound only to a parameterless function.
constexpr bool EachGetterIsParameterless()
{
    for (const ParameterlessGetter& bound : kParameterlessGetters) {
        if (CountId(kParameterless, bound.functionId) != 1) return false;
    }
    return true;
}
static_assert(EachGetterIsParameterless(), "a getter bound to a function with operands");

// A one-operand operation is bound only to a one-operand function.
constexpr bool EachOperationHasOneOperand()
{
    for (const OneOperandOperation& bound : kOneOperandOperations) {
        if (CountId(kOneOperand, bound.functionId) != 1) return false;
    }
    return true;
}
static_assert(EachOperationHasOneOperand(), "an operation bound to a function of another shape");

template<typename Entry, size_t count>
const Entry* FindById(const Entry (&entries)[count], uint32_t function_id)
{
    const Entry* found = std::lower_bound(std::begin(entries), std::end(entries), function_id,
        [](const Entry& entry, uint32_t key) { return entry.functionId < key; });
    return found != std::end(entries) && found->functionId == function_id ? found : nullptr;
}

} // namespace

QVExpression* QVLibraryFunctionCreate(uint32_t function_id)
{
    if (const auto* info = FindById(kParameterless, function_id)) {
        const auto* bound = FindById(kParameterlessGetters, function_id);
        return new (std::nothrow)
            QVParameterlessFunction(*info, bound != nullptr ? bound->getter : nullptr);
    }
    if (const auto* info = FindById(kOneOperand, function_id)) {
        const auto* bound = FindById(kOneOperandOperations, function_id);
        return new (std::nothrow)
            QVOneOperandFunction(*info, bound != nullptr ? bound->operation : nullptr);
    }
    if (const auto* info = FindById(kStatistics, function_id)) {
        const auto* bound = FindById(kStatisticsOperations, function_id);
        return new (std::nothrow)
            QVStatisticsFunction(*info, bound != nullptr ? bound->operation : nullptr);
    }
    if (const auto* info = FindById(kOffsets, function_id))
        return new (std::nothrow)
            QVOffsetFunction(info->functionId, info->keyword, info->chunkType, QVTextChunkOffset);
    if (const auto* creator = FindById(kOwnSyntax, function_id)) {
        if (QVExpression* function = creator->create()) return function;
    }
    // The template object words ("templatebutton" to "templatestack") and
    // every id beyond the last: the mode hook, which has nothing in this
    // engine.
    return QVModeNewFunction(function_id);
}
