// The queue of visual effects.

#include "QVVisualEffect.h"

#include "QVValue.h"

namespace {

// Both pointers are null when the queue is empty. Otherwise following next from s_head ends at
// s_tail, whose next is null. Append and take change the two together.
QVVisualEffect* s_head = nullptr;
QVVisualEffect* s_tail = nullptr;

void Release(QVStringRef text)
{
    if (text != nullptr) QVValueRelease(text);
}

} // namespace

void QVVisualEffectFree(QVVisualEffect* effect)
{
    if (effect == nullptr) return;
    QVVisualEffectParameter* parameter = effect->parameters;
    while (parameter != nullptr) {
        // The link is read before the node is deleted, since it goes with the node.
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

void QVVisualEffectQueueAppend(QVVisualEffect* effect)
{
    // The counting and freeing loops stop at null, so the new tail must end the list. A chain
    // passed in would lose all but its first node.
    effect->next = nullptr;
    if (s_tail != nullptr)
        s_tail->next = effect;
    else
        s_head = effect;
    s_tail = effect;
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

QVVisualEffect* QVVisualEffectQueueTake()
{
    QVVisualEffect* head = s_head;
    s_head = nullptr;
    s_tail = nullptr;
    return head;
}

void QVVisualEffectQueueClear()
{
    // Detaching the list first leaves the queue empty before any node is freed.
    QVVisualEffect* effect = QVVisualEffectQueueTake();
    while (effect != nullptr) {
        QVVisualEffect* next = effect->next;
        QVVisualEffectFree(effect);
        effect = next;
    }
}
