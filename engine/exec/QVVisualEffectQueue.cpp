// The queue of visual effects.

#include "QVVisualEffectQueue.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

QVVisualEffect* s_head = nullptr;
QVVisualEffect* s_tail = nullptr;

uint32_t ClampSpeed(uint32_t speed)
{
    if (speed < kQVVisualEffectSpeedVerySlow) return kQVVisualEffectSpeedVerySlow;
    if (speed > kQVVisualEffectSpeedVeryFast) return kQVVisualEffectSpeedVeryFast;
    return speed;
}

QVStringRef Retain(QVStringRef text)
{
    return text != nullptr ? static_cast<QVStringRef>(QVValueRetain(text)) : nullptr;
}

void Release(QVStringRef text)
{
    if (text != nullptr) QVValueRelease(text);
}

void FreeEffect(QVVisualEffect* effect)
{
    QVVisualEffectParameter* parameter = effect->parameters;
    while (parameter != nullptr) {
        QVVisualEffectParameter* next = parameter->next;
        Release(parameter->name);
        Release(parameter->value);
        delete parameter;
        parameter = next;
    }
    Release(effect->name);
    Release(effect->sound);
    delete effect;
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
    for (uint32_t index = 0; index < count; index++) {
        auto* parameter = new (std::nothrow) QVVisualEffectParameter {};
        if (parameter == nullptr) {
            FreeEffect(effect);
            context.SetStatus(kQVExecStatusError);
            return false;
        }
        parameter->name = Retain(names[index]);
        parameter->value = Retain(values[index]);
        parameter->next = effect->parameters;
        effect->parameters = parameter;
    }
    if (s_tail != nullptr)
        s_tail->next = effect;
    else
        s_head = effect;
    s_tail = effect;
    return true;
}

const QVVisualEffect* QVVisualEffectQueueHead()
{
    return s_head;
}

uint32_t QVVisualEffectQueueCount()
{
    uint32_t count = 0;
    for (const QVVisualEffect* effect = s_head; effect != nullptr; effect = effect->next)
        count++;
    return count;
}

void QVVisualEffectQueuePlay(const QVRectangle&)
{
    // FIXME: the effects driver of the graphics layer plays each effect
    // over the rectangle here; until it exists they are only dropped.
    QVVisualEffectQueueClear();
}

void QVVisualEffectQueueClear()
{
    QVVisualEffect* effect = s_head;
    s_head = nullptr;
    s_tail = nullptr;
    while (effect != nullptr) {
        QVVisualEffect* next = effect->next;
        FreeEffect(effect);
        effect = next;
    }
}
