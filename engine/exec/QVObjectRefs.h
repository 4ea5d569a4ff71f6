// The steps that resolve object references of chunk expressions against the
// object tree (stacks, cards, groups, controls), installed into the script
// engine's step table, and the test of whether a text is stack data.
#pragma once

#include "QVObjectRefSteps.h"

#include "QVBase.h"

class QVObject;
class QVStack;

// Fills the script engine's step table.
void QVObjectRefsInstall();

// Whether the text is the content of a stack file: it holds "# Quorvane ",
// or is longer than 8 characters and starts "KEST", or starts with a UTF-8
// mark followed by `script "`, or its first token is `script` followed by a
// quoted string and the end of a line or of the text.
bool QVStackTextLooksLikeStack(QVStringRef text);

// The stack built from stack text (QVStackTextLooksLikeStack), loaded and
// attached to the dispatcher but not opened; null when the text is no stack
// or does not read. Nothing is recorded.
QVObject* QVStackLoadFromText(QVStringRef text);
// The stack of that name or path: of the family of the given stack first,
// then any the dispatcher finds (loading a stack file); null, recording
// nothing, when there is none.
QVStack* QVObjectRefFindStackByName(QVObject* from, QVNameRef name);
// The same among the stacks already loaded only: no stack file is read.
QVStack* QVObjectRefFindLoadedStackByName(QVObject* from, QVNameRef name);
// The object an object text ("group 2 of card 3") names, resolved with every
// error suppressed and the context's status kept; null when it names none.
QVObject* QVObjectRefResolveTextQuietly(QVExecContext& context, QVStringRef text);

// The steps by name, for tests and other callers.
bool QVObjectRefDefaultStack(QVExecContext& context, QVObjectRef& r_ref);
bool QVObjectRefStackFromText(QVExecContext& context, QVStringRef text, QVObjectRef& r_ref);
bool QVObjectRefOwner(QVExecContext& context, QVObjectRef& x_ref);
bool QVObjectRefTarget(QVExecContext& context, QVObjectRef& r_ref);
bool QVObjectRefStackOf(QVExecContext& context, QVObjectRef& x_ref);
bool QVObjectRefStackById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id);
bool QVObjectRefStackByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name);
bool QVObjectRefSubstackById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id);
bool QVObjectRefSubstackByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name);
bool QVObjectRefCurrentCard(QVExecContext& context, QVObjectRef& x_ref);
bool QVObjectRefCardByOrdinal(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal,
    const QVObjectRefCardFilter& filter);
bool QVObjectRefCardById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id,
    const QVObjectRefCardFilter& filter);
bool QVObjectRefCardByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name,
    const QVObjectRefCardFilter& filter);
bool QVObjectRefGroupByOrdinal(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal, uint32_t layer);
bool QVObjectRefGroupById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id, bool fallback);
bool QVObjectRefGroupByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name, uint32_t layer);
