// The functions about the engine and the running script: what engine this
// is and where it runs, the words of the language, the running handler's
// arguments and names, "the result", "value" and the command line. Each
// takes the running context first and gives its answer in the out argument
// (a new reference for the value kinds); a failure records its execution
// error in the context and leaves the out argument empty.
#pragma once

#include "QVErrorNumbers.h"
#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

// The fixed answers of this engine.
inline constexpr const char* kQVEngineVersion = "9.0.2";
constexpr int32_t kQVEngineBuildNumber = 15152;
inline constexpr const char* kQVEnginePlatform = "Win32";
inline constexpr const char* kQVEngineEnvironment = "installer";
inline constexpr const char* kQVEngineEnvironmentWithoutInterface = "installer command line";

void QVEngineGetVersion(QVExecContext& context, QVNameRef& r_version);
void QVEngineGetBuildNumber(QVExecContext& context, int32_t& r_build);
void QVEngineGetPlatform(QVExecContext& context, QVNameRef& r_platform);
// "installer command line" when the engine runs without a user interface.
void QVEngineGetEnvironment(QVExecContext& context, QVNameRef& r_environment);
void QVEngineGetMachine(QVExecContext& context, QVStringRef& r_machine);
void QVEngineGetProcessor(QVExecContext& context, QVNameRef& r_processor);
void QVEngineGetSystemVersion(QVExecContext& context, QVStringRef& r_version);
void QVEngineGetSysError(QVExecContext& context, uint32_t& r_error);

// True when the text converts to a real number.
void QVEngineEvalIsNumber(QVExecContext& context, QVStringRef text, bool& r_number);
// What the scripts' "getURLStatus" and "getCachedURLs" handlers leave in
// "the result", as text: the engine keeps no cache of its own.
void QVEngineGetUrlStatus(QVExecContext& context, QVStringRef url, QVStringRef& r_status);
void QVEngineGetCachedUrls(QVExecContext& context, QVStringRef& r_urls);
void QVEngineGetDnsServers(QVExecContext& context, QVStringRef& r_servers);

// The words of the language, one a line, in table order.
void QVEngineGetCommandNames(QVExecContext& context, QVStringRef& r_names);
void QVEngineGetConstantNames(QVExecContext& context, QVStringRef& r_names);
void QVEngineGetFunctionNames(QVExecContext& context, QVStringRef& r_names);
void QVEngineGetPropertyNames(QVExecContext& context, QVStringRef& r_names);

// The names of the variables in view: the globals that hold a value; the
// running handler's locals (the script's outside a handler); all of the
// handler's names, or outside a handler the script's locals and globals on
// two lines.
void QVEngineGetGlobalNames(QVExecContext& context, QVStringRef& r_names);
void QVEngineGetLocalNames(QVExecContext& context, QVStringRef& r_names);
void QVEngineGetVariableNames(QVExecContext& context, QVStringRef& r_names);

// The running handler's arguments: "param"(0) is its name, a missing one is
// empty; the count is 0 outside a handler; "the params" is the call as text
// (the name, a space or "(", the quoted arguments between commas, and ")"
// for a function), empty outside a handler.
void QVEngineGetParam(QVExecContext& context, int32_t index, QVValueRef& r_value);
void QVEngineGetParamCount(QVExecContext& context, int32_t& r_count);
void QVEngineGetParams(QVExecContext& context, QVStringRef& r_params);

// "the result", with the type its value has.
void QVEngineGetResult(QVExecContext& context, QVExecValue& r_result);
// True when the abort key was pressed while aborting was not allowed.
void QVEngineGetInterrupt(QVExecContext& context, bool& r_interrupt);

// The name of the object's owner; empty for an object without one.
void QVEngineGetOwner(QVExecContext& context, QVObject* object, QVStringRef& r_owner);

// "me": the text of the running script's object when it is a field or a
// button, else its name; empty outside an object.
void QVEngineGetMe(QVExecContext& context, QVStringRef& r_me);
// "exists": whether the object is there (a null object is not).
void QVEngineGetThereIsAnObject(QVExecContext& context, QVObject* object, bool& r_exists);

// "value": the text evaluated as one expression in the running context (so
// the handler's variables can be named), or in a fresh context of the
// object and part with the running context's settings. Empty text gives
// empty without evaluating anything; a failure adds error 618 with the text.
void QVEngineEvaluateText(QVExecContext& context, QVStringRef text, QVValueRef& r_value);
void QVEngineEvaluateTextIn(QVExecContext& context, QVStringRef text, QVObject* object,
    uint32_t part_id, QVValueRef& r_value);

// Functions kept for old scripts with fixed answers: no menus, and a
// million bytes of heap and of stack.
constexpr int32_t kQVInterfaceReportedSpace = 1000000;
void QVInterfaceGetMenus(QVExecContext& context, QVStringRef& r_menus);
void QVInterfaceGetHeapSpace(QVExecContext& context, int32_t& r_bytes);
void QVInterfaceGetStackSpace(QVExecContext& context, int32_t& r_bytes);
// True when a block of that many bytes can be had (it is freed at once).
void QVInterfaceHasMemory(QVExecContext& context, uint32_t bytes, bool& r_available);

// The command line: its first argument (the program) or empty, the array of
// the others keyed from 1, and one of them (empty when missing; 0 is error
// 862).
void QVEngineGetCommandName(QVExecContext& context, QVStringRef& r_name);
void QVEngineGetCommandArguments(QVExecContext& context, QVArrayRef& r_arguments);
void QVEngineGetCommandArgument(QVExecContext& context, uint32_t index, QVValueRef& r_argument);
