// The hook registry through which an embedding may offer handlers to the
// engine and answer its queries: a list of hook nodes, newest first, each
// with a kind and a callback table. Nothing registers a hook in this program,
// so every query answers false; the parser and the message path still ask,
// so that a registered hook would be honoured.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVObject;
class QVParameter;

enum : uint32_t {
    kQVHookKindHandlers = 0,
    kQVHookKindQueries = 1,
};

// Kind 0: handlers that the embedding provides.
struct QVHookHandlerTable {
    bool (*recognizes_handler)(QVNameRef name);
    bool (*handle_message)(QVExecContext* context, QVNameRef name, QVParameter* parameters);
};

// Kind 1: queries; the fifth may be null.
struct QVHookQueryTable {
    bool (*object)(QVObject* object, int32_t value);
    bool (*object_in_context)(QVExecContext* context, QVObject* object);
    bool (*pair)(uint32_t first, uint32_t second);
    bool (*pair_alternate)(uint32_t first, uint32_t second);
    bool (*quad)(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth);
};

// Puts a node at the head of the list; false when memory runs out.
bool QVHookRegister(uint32_t kind, const void* table);
// Removes the first node with that kind and table.
void QVHookUnregister(uint32_t kind, const void* table);
// Calls function(context, table) for each node of the kind, newest first,
// stopping at the first true.
bool QVHookForEach(
    uint32_t kind, bool (*function)(void* context, const void* table), void* context);
// Empties the list.
void QVHookListClear();

// True when a registered hook of kind 0 provides a handler of that name.
bool QVHookRecognizesHandler(QVNameRef name);
bool QVHookHandleMessage(QVExecContext* context, QVNameRef name, QVParameter* parameters);
bool QVHookQueryObject(QVObject* object, int32_t value);
bool QVHookQueryObjectInContext(QVExecContext* context, QVObject* object);
bool QVHookQueryPair(uint32_t first, uint32_t second);
bool QVHookQueryPairAlternate(uint32_t first, uint32_t second);
bool QVHookQueryQuad(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth);
