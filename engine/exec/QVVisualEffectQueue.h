// The library's side of the queue of visual effects (engine/core
// QVVisualEffect.h): the statement's node made and queued, and the queue
// played over a rectangle of the default stack.
#pragma once

#include "QVRectangle.h"
#include "QVVisualEffect.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVStack;

// Appends an effect at the tail of the queue: the name and sound retained
// (an empty sound is dropped), each option pair (names[i], values[i])
// retained, the speed brought into very slow to very fast. False, with the
// context's status an error, when memory runs out; the queue is then
// unchanged.
bool QVInterfaceQueueVisualEffect(QVExecContext& context, QVStringRef name, QVStringRef sound,
    const QVStringRef* names, const QVStringRef* values, uint32_t count, uint32_t kind,
    uint32_t direction, uint32_t speed, uint32_t image);

// Plays the queue over the rectangle (stack coordinates) of the stack's
// window and empties it (without a stack the queue is dropped); true when
// the user interrupted the effects.
bool QVVisualEffectQueuePlay(QVStack* stack, const QVRectangle& rect);
