// The queue of visual effects.

#include "QVVisualEffectQueue.h"

#include "QVExecContext.h"

#include "QVStack.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// A trailing "very" leaves the statement with a speed of 29, below the 30 it uses for very slow,
// so a value handed over here can lie outside the range and has to be brought in.
uint32_t ClampSpeed(uint32_t speed)
{
    if (speed < kQVVisualEffectSpeedVerySlow) return kQVVisualEffectSpeedVerySlow;
    if (speed > kQVVisualEffectSpeedVeryFast) return kQVVisualEffectSpeedVeryFast;
    return speed;
}

// The queue keeps texts of its own: a text the statement evaluated may be
// a buffer that changes after it (an immutable text is shared, not copied).
QVStringRef Retain(QVStringRef text)
{
    QVStringRef copy = nullptr;
    if (text == nullptr || !QVStringCopy(text, &copy)) return nullptr;
    return copy;
}

} // namespace

bool QVInterfaceQueueVisualEffect(QVExecContext& context, QVStringRef name, QVStringRef sound,
    const QVStringRef* names, const QVStringRef* values, uint32_t count, uint32_t kind,
    uint32_t direction, uint32_t speed, uint32_t image)
{
    auto* effect = new (std::nothrow) QVVisualEffect {};
    if (effect == nullptr) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    effect->name = Retain(name);
    effect->sound = sound != nullptr && QVStringGetLength(sound) != 0 ? Retain(sound) : nullptr;
    effect->kind = kind;
    effect->direction = direction;
    effect->speed = ClampSpeed(speed);
    effect->image = image;
    // Each option goes to the head of the list, so pairs handed over as b, a end up as a, b. The
    // statement reverses its vectors before the call for this reason.
    for (uint32_t index = 0; index < count; index++) {
        auto* parameter = new (std::nothrow) QVVisualEffectParameter {};
        if (parameter == nullptr) {
            // The effect is not in the queue yet, so it is given up whole, with the options linked
            // to it so far.
            QVVisualEffectFree(effect);
            context.SetStatus(kQVExecStatusError);
            return false;
        }
        parameter->name = Retain(names[index]);
        parameter->value = Retain(values[index]);
        parameter->next = effect->parameters;
        effect->parameters = parameter;
    }
    // Appending comes last, so this call does not queue an effect that lacks some of its options.
    QVVisualEffectQueueAppend(effect);
    return true;
}

bool QVVisualEffectQueuePlay(QVStack* stack, const QVRectangle& rect)
{
    // Stays false when there is no stack, since nothing is played that could be interrupted.
    bool aborted = false;
    if (stack != nullptr)
        stack->RunVisualEffects(rect, aborted);
    else
        QVVisualEffectQueueClear();
    return aborted;
}
