// What the object commands' units share: naming a new object, putting its
// long id into "it", and copying a stack.
#pragma once

#include "QVControl.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVObject;
class QVStack;

// The name the statement gave (none for null), through the object's setter.
void QVObjectCommandName(QVExecContext& context, QVObject& object, QVStringRef name);
// "it" gets the object's long id, seen through the part.
void QVObjectCommandPutLongId(QVExecContext& context, QVObject& object, uint32_t part);
// "clone" of a stack: a new main stack with copies of its cards.
void QVObjectCommandCloneStack(
    QVExecContext& context, QVStack& source, QVStringRef name, QVAttachVisibility visibility);
