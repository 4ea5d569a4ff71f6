// The text forms of fields and chunks (RTF, HTML, styled arrays, plain
// text with labels or tabs, character and line index, encoding) and the
// replacement of a range of a field's text by paragraphs.
#pragma once

#include "QVPropertyTypes.h"

#include "QVListNode.h"

#include <stdint.h>

class QVField;

// The rows, chained to the chunk's geometry rows, chained to the chunk
// rows of the field.
extern const QVPropertyTable kQVFieldTextFormPropertyTable;
extern const QVPropertyTable kQVFieldGeometryPropertyTable;

// The field a target names and its code-unit range: a chunk's marked range
// (a break counting one), or the whole text (0 to INT32_MAX) for the field
// itself. False, with the error thrown, for no field or no memory.
bool QVFieldTargetRange(QVExecContext& context, const QVPropertyTarget& target, QVField*& r_field,
    QVListNode*& r_ring, int32_t& r_start, int32_t& r_end);

// Replaces [start, end) of the card's text (code units, a break counting
// one; INT32_MAX is the end) by the ring, which the field takes over: the
// first new paragraph joins the text before the range, the last the text
// after it. False when memory runs out.
bool QVFieldReplaceRange(
    QVField& field, uint32_t card_id, int32_t start, int32_t end, QVListNode* paragraphs);
