// The global property table: the engine settings that scripts read and set
// without naming an object (the delimiters, the comparison options, the
// number format ...), each row an id, a value type and its accessors, read
// and written through the property dispatchers.
#pragma once

#include "QVPropertyTypes.h"
#include "QVPropertyValues.h"

#include <stdint.h>

// The rows in lookup order.
struct QVGlobalPropertyRows {
    const QVPropertyEntry* entries;
    uint32_t count;
};
QVGlobalPropertyRows QVGlobalPropertyGetRows();

// The first row with the id and the array form and, for a row with an
// effective form, the effective flag; null when the table has none.
const QVPropertyEntry* QVGlobalPropertyFind(uint32_t id, bool effective, bool array_form);

// Whether a property word written without an object names a global
// property: always for the global-only ids, and for the ids that are global
// unless an object follows.
enum class QVGlobalPropertyForm : uint8_t { NotGlobal, GlobalOnly, GlobalUnlessObject };
QVGlobalPropertyForm QVGlobalPropertyFormOf(uint32_t id);

// Reads the plain form of a global property into r_value; error 456 when
// the table has no row with a getter for it.
bool QVGlobalPropertyGet(QVExecContext& context, uint32_t id, bool effective, QVExecValue& r_value);
// Sets the plain form from the incoming value (consumed); error 448 when the
// table has no row with a setter for it. A value that does not convert is
// left for the caller to report (NotConverted).
QVPropertySetOutcome QVGlobalPropertySet(
    QVExecContext& context, uint32_t id, bool effective, QVExecValue& x_value);
