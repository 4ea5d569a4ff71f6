// The engine's objects of interest as scripts reach them: "the target" and
// "target", and the objects a chunk expression may start from (the menu
// object, the top, click and mouse stacks, the focused object, the mouse
// control, the drag source and destination).
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
struct QVObjectRef;

// "the target": the name of the object the current message was sent to,
// empty when there is none; "target": a field's text, any other object's
// name.
void QVEngineGetTargetName(QVExecContext& context, QVStringRef& r_text);
void QVEngineGetTargetContents(QVExecContext& context, QVStringRef& r_text);

// The object reference steps of these sources (the target's is with the
// other steps, QVObjectRefs.h); error 92 when the object is gone or the
// source names none.
bool QVObjectRefEngineObject(QVExecContext& context, uint32_t source, QVObjectRef& r_ref);
bool QVObjectRefFunctionObject(QVExecContext& context, uint32_t function, QVObjectRef& r_ref);
