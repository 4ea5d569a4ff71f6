// The control classes by record tag: the stack-file reader, the pickles and
// the "create" command make a control of a tag through the constructor its
// class registered. The group is the object tree's own; the classes of the
// layers above (graphics, images, fields, buttons ...) register theirs in
// their layer's install. A control or clip tag without a constructor is
// read as a kept record, so that a stack read and saved again loses nothing.
#pragma once

#include <stdint.h>

class QVControl;
class QVObject;

// A new control of the class with its defaults, not yet in any owner; null
// when memory runs out.
using QVControlConstructor = QVControl* (*)();

// Makes 'constructor' the one of the tag (a later registration replaces an
// earlier one; null takes it back, so the tag is a kept record again).
// Tags outside the control and clip tags are refused: false.
bool QVControlClassRegister(uint8_t tag, QVControlConstructor constructor);
// The constructor of the tag, null when no class registered it.
QVControlConstructor QVControlClassFind(uint8_t tag);
// Whether a class answers for the tag (and its records load as objects).
inline bool QVControlClassExists(uint8_t tag)
{
    return QVControlClassFind(tag) != nullptr;
}

// Clips are objects of their stack, not controls: their classes register a
// constructor of their own.
using QVClipConstructor = QVObject* (*)();
// Makes 'constructor' the one of the clip tag (null takes it back); false
// for a tag that is no clip's.
bool QVClipClassRegister(uint8_t tag, QVClipConstructor constructor);
// The object for a control or clip tag: a clip from its class, anything
// else as QVControlCreateForTag makes it; null for other tags or when
// memory runs out.
QVObject* QVObjectCreateForTag(uint8_t tag);
