// The hook registry and its queries.

#include "QVHooks.h"

#include <new>

namespace {

struct QVHook {
    QVHook* next;
    uint32_t kind;
    const void* table;
};

QVHook* s_hooks = nullptr;

// Asks each node of the kind with the query, newest first.
template<typename Table, typename Query> bool Ask(uint32_t kind, Query query)
{
    for (QVHook* hook = s_hooks; hook != nullptr; hook = hook->next)
        if (hook->kind == kind && query(*static_cast<const Table*>(hook->table))) return true;
    return false;
}

} // namespace

bool QVHookRegister(uint32_t kind, const void* table)
{
    auto* hook = new (std::nothrow) QVHook { s_hooks, kind, table };
    if (hook == nullptr) return false;
    s_hooks = hook;
    return true;
}

void QVHookUnregister(uint32_t kind, const void* table)
{
    for (QVHook** link = &s_hooks; *link != nullptr; link = &(*link)->next)
        if ((*link)->kind == kind && (*link)->table == table) {
            QVHook* hook = *link;
            *link = hook->next;
            delete hook;
            return;
        }
}

bool QVHookForEach(uint32_t kind, bool (*function)(void* context, const void* table), void* context)
{
    for (QVHook* hook = s_hooks; hook != nullptr; hook = hook->next)
        if (hook->kind == kind && function(context, hook->table)) return true;
    return false;
}

void QVHookListClear()
{
    while (s_hooks != nullptr) {
        QVHook* hook = s_hooks;
        s_hooks = hook->next;
        delete hook;
    }
}

bool QVHookRecognizesHandler(QVNameRef name)
{
    return Ask<QVHookHandlerTable>(kQVHookKindHandlers,
        [&](const QVHookHandlerTable& table) { return table.recognizes_handler(name); });
}

bool QVHookHandleMessage(QVExecContext* context, QVNameRef name, QVParameter* parameters)
{
    return Ask<QVHookHandlerTable>(kQVHookKindHandlers, [&](const QVHookHandlerTable& table) {
        return table.handle_message != nullptr && table.handle_message(context, name, parameters);
    });
}

bool QVHookQueryObject(QVObject* object, int32_t value)
{
    return Ask<QVHookQueryTable>(kQVHookKindQueries,
        [&](const QVHookQueryTable& table) { return table.object(object, value); });
}

bool QVHookQueryObjectInContext(QVExecContext* context, QVObject* object)
{
    return Ask<QVHookQueryTable>(kQVHookKindQueries,
        [&](const QVHookQueryTable& table) { return table.object_in_context(context, object); });
}

bool QVHookQueryPair(uint32_t first, uint32_t second)
{
    return Ask<QVHookQueryTable>(kQVHookKindQueries,
        [&](const QVHookQueryTable& table) { return table.pair(first, second); });
}

bool QVHookQueryPairAlternate(uint32_t first, uint32_t second)
{
    return Ask<QVHookQueryTable>(kQVHookKindQueries,
        [&](const QVHookQueryTable& table) { return table.pair_alternate(first, second); });
}

bool QVHookQueryQuad(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth)
{
    return Ask<QVHookQueryTable>(kQVHookKindQueries, [&](const QVHookQueryTable& table) {
        return table.quad != nullptr && table.quad(first, second, third, fourth);
    });
}
