// The engine module ("com.tarnwick.engine"): what extension code calls to
// reach the scripting world: script objects (weak references to objects of
// the tree), their properties, sending and posting messages, running script
// text and logging. It asks the widget layer, through the interface below,
// which widget's handler runs.
#pragma once

#include "QVBase.h"

class QVObject;

// What the engine module asks of the widget layer; unset, no widget handler
// ever runs.
struct QVEngineWidgetServices {
    // The control hosting the widget whose handler runs (null when none or
    // when the widget has no host); r_child is true for a child widget.
    QVObject* (*current_host)(bool& r_child);
    // True while a context-free widget handler runs.
    bool (*script_access_refused)(void);
    // A post from a child widget: its owner's "On" handler of the message,
    // with the child as the event manager's target.
    void (*post_to_owner)(QVNameRef message, QVProperListRef arguments);
};
void QVEngineSetWidgetServices(const QVEngineWidgetServices* services);

QV_EXTERN_C_BEGIN

QV_API QVTypeInfoRef QVEngineScriptObjectTypeInfo(void);
QV_API void QVEngineExecResolveScriptObject(QVStringRef description, QVValueRef* r_object);
QV_API void QVEngineEvalScriptObjectExists(QVValueRef object, bool* r_exists);
QV_API void QVEngineEvalScriptObjectDoesNotExist(QVValueRef object, bool* r_missing);
QV_API void QVEngineExecGetPropertyOfScriptObject(
    QVStringRef property, QVValueRef object, QVValueRef* r_value);
QV_API void QVEngineExecSetPropertyOfScriptObject(
    QVValueRef value, QVStringRef property, QVValueRef object);
// The object's parent (an empty script object for a top-level stack or a
// parent that is gone), the part id carried over; its direct children.
QV_API void QVEngineEvalOwnerOfScriptObject(QVValueRef object, QVValueRef* r_owner);
QV_API void QVEngineEvalChildrenOfScriptObject(QVValueRef object, QVProperListRef* r_children);
QV_API QVValueRef QVEngineExecSendToScriptObject(
    bool is_function, QVStringRef message, QVValueRef object);
QV_API QVValueRef QVEngineExecSendToScriptObjectWithArguments(
    bool is_function, QVStringRef message, QVValueRef object, QVProperListRef arguments);
QV_API void QVEngineExecPostToScriptObject(QVStringRef message, QVValueRef object);
QV_API void QVEngineExecPostToScriptObjectWithArguments(
    QVStringRef message, QVValueRef object, QVProperListRef arguments);
QV_API QVValueRef QVEngineExecSend(bool is_function, QVStringRef message);
QV_API QVValueRef QVEngineExecSendWithArguments(
    bool is_function, QVStringRef message, QVProperListRef arguments);
QV_API void QVEngineExecPost(QVStringRef message);
QV_API void QVEngineExecPostWithArguments(QVStringRef message, QVProperListRef arguments);
// The object of the engine's current execution context (part id 0).
QV_API void QVEngineEvalCaller(QVValueRef* r_object);
QV_API void QVEngineEvalMessageWasHandled(bool* r_handled);
QV_API void QVEngineEvalMessageWasNotHandled(bool* r_not_handled);
QV_API QVValueRef QVEngineExecExecuteScript(QVStringRef script);
QV_API QVValueRef QVEngineExecExecuteScriptWithArguments(
    QVStringRef script, QVProperListRef arguments);
QV_API QVValueRef QVEngineExecExecuteScriptInScriptObject(QVStringRef script, QVValueRef object);
QV_API QVValueRef QVEngineExecExecuteScriptInScriptObjectWithArguments(
    QVStringRef script, QVValueRef object, QVProperListRef arguments);
QV_API void QVEngineExecLog(QVValueRef value);
QV_API void QVEngineExecLogWithValues(QVStringRef format, QVProperListRef values);
QV_API bool QVEngineAddRunloopAction(void* callback, void* context, void** r_action);
QV_API void QVEngineRemoveRunloopAction(void* action);
QV_API bool QVEngineRunloopWait();
QV_API void QVEngineRunloopBreakWait();
// The delimiters of the engine's current execution context; without one a
// tab, a line feed, a line feed and a comma.
QV_API void QVEngineEvalTheColumnDelimiter(QVStringRef* r_delimiter);
QV_API void QVEngineEvalTheRowDelimiter(QVStringRef* r_delimiter);
QV_API void QVEngineEvalTheLineDelimiter(QVStringRef* r_delimiter);
QV_API void QVEngineEvalTheItemDelimiter(QVStringRef* r_delimiter);
// The resource folder of the extension whose handler runs (empty when it
// was loaded without one); fails without an error when the running module
// is not a loaded extension.
QV_API void QVEngineEvalMyResourcesFolder(QVStringRef* r_folder);

QV_EXTERN_C_END

// A script object for the object (null: one that names nothing).
bool QVEngineScriptObjectCreate(QVObject* object, uint32_t part, QVValueRef* r_object);

// The run loop's services, which the runtime owns (the screen's run-loop
// actions, the main thread's notification queue) and installs at start-up.
// The poster queues a callback with a context, without waiting, for the
// wait's safe point; any thread may call it. With none installed no action
// is added and the break-wait does nothing.
struct QVEngineRunloopServices {
    bool (*add_action)(void* callback, void* context, void** r_action);
    void (*remove_action)(void* action);
    bool (*post_notification)(void (*callback)(void*), void* context);
};
void QVEngineSetRunloopServices(const QVEngineRunloopServices* services);

// Fills the table's engine entries; the module's initialise and finalise
// functions.
bool QVEngineModuleInstall();
bool QVEngineModuleInitialize();
void QVEngineModuleFinalize();
