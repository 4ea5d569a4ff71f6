// The global property table: the engine settings that scripts read and set
// without naming an object (the delimiters, the comparison options, the
// number format ...), each row an id, a value type and its accessors, read
// and written through the property dispatchers.
#pragma once

#include "QVPropertyTypes.h"
#include "QVPropertyValues.h"

#include <stddef.h>
#include <stdint.h>

// Whether a row can be set; a read-only row's setter is always none.
enum class QVGlobalPropertyAccess : uint8_t { ReadWrite, ReadOnly };

// A row of the table: the entry, the property's words joined by "/" (the
// first names it in messages), and whether it can be set. A row with neither
// getter nor setter is one whose library operations are not built yet.
struct QVGlobalPropertyRow {
    QVPropertyEntry entry;
    const char* words;
    QVGlobalPropertyAccess access;
};

// The rows in lookup order.
struct QVGlobalPropertyRows {
    const QVGlobalPropertyRow* rows;
    uint32_t count;
};
QVGlobalPropertyRows QVGlobalPropertyGetRows();

// The first row with the id and the array form and, for a row with an
// effective form, the effective flag; null when the table has none.
const QVGlobalPropertyRow* QVGlobalPropertyFindRow(uint32_t id, bool effective, bool array_form);
const QVPropertyEntry* QVGlobalPropertyFind(uint32_t id, bool effective, bool array_form);
// Gives the first row of the id and forms, one that waits for the library's
// accessors, its getter and (for a row scripts may set) its setter; false
// when no such row waits. The library binds its rows once, at start-up.
bool QVGlobalPropertyBind(uint32_t id, bool effective, bool array_form, QVPropertyGetter getter,
    QVPropertySetter setter);
// The plain rows a layer binds, by id.
struct QVGlobalPropertyBinding {
    uint32_t id;
    QVPropertyGetter getter;
    QVPropertySetter setter;
};
// QVGlobalPropertyBind for a custom row, whose value type comes with its
// accessors: the row gets the type descriptor as well.
bool QVGlobalPropertyBindCustom(uint32_t id, QVPropertyGetter getter, QVPropertySetter setter,
    const QVCustomTypeDescriptor* custom);
// Binds each of the rows once, however often a test installs the layers
// anew (the flag remembers it). A row that waits for no accessors means the
// table and the binder disagree: the process stops, naming the binder.
void QVGlobalPropertyBindAll(
    const QVGlobalPropertyBinding* bindings, size_t count, const char* binder, bool& x_bound);
template <size_t kCount>
void QVGlobalPropertyBindAll(
    const QVGlobalPropertyBinding (&bindings)[kCount], const char* binder, bool& x_bound)
{
    QVGlobalPropertyBindAll(bindings, kCount, binder, x_bound);
}
// True for a row whose accessors are not built yet.
bool QVGlobalPropertyIsPending(const QVGlobalPropertyRow& row);

// Whether a property word written without an object names a global
// property: always for the global-only ids and for those that may take a key
// in square brackets, and for the ids that are global unless an object
// follows.
enum class QVGlobalPropertyForm : uint8_t { NotGlobal, GlobalOnly, GlobalWithKey, GlobalUnlessObject };
QVGlobalPropertyForm QVGlobalPropertyFormOf(uint32_t id);
// "tool" may be written with an empty pair of parentheses.
constexpr uint32_t kQVGlobalPropertyTool = 147;

// Reads a global property into r_value; error 456 when
// the table has no row with a getter for it, the not-implemented error 1000
// (with the property's word) for a row whose accessors are not built yet.
// A non-empty key selects the array form and is passed to the accessors.
bool QVGlobalPropertyGet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& r_value);
// Sets a global property from the incoming value (consumed); error 448 when the
// table has no row with a setter for it (a read-only row), 1000 as above. A value that does not convert is
// left for the caller to report (NotConverted).
QVPropertySetOutcome QVGlobalPropertySet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& x_value);
