// The two dispatchers between typed property accessors and execution values,
// and the enumeration, set and list conversions they use. A getter is called
// in the shape its entry's value type demands and what it wrote becomes an
// execution value; an incoming value is converted, range-checked or parsed
// into the setter's shape before the setter is called.
#pragma once

#include "QVPropertyTypes.h"

#include "QVBase.h"

#include <stdint.h>

// How a set went: done, failed after recording its own error (a range check
// or a parser: 453, 849, 853, 854, 855, or the setter's own), or failed
// because the incoming value did not convert, with nothing recorded, so that
// the caller records its own number. The status is 0 after both failures.
enum class QVPropertySetOutcome : uint8_t { Done, Failed, NotConverted };

// Fills r_value from the entry's getter; false, with r_value untouched and
// the getter's status left in the context, when the getter fails.
bool QVExecGetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& r_value);
// Consumes the incoming value.
QVPropertySetOutcome QVExecSetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value);

// The value of the first visible entry whose name is the value's text
// (caseless); else error 855. Consumes the value.
bool QVExecParseEnum(QVExecContext& context, const QVEnumDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_value);
// The name of the first entry with the value, hidden or not, as a string;
// r_value is not touched when no entry has it.
bool QVExecFormatEnum(
    QVExecContext& context, const QVEnumDescriptor& descriptor, uint32_t value, QVExecValue& r_value);
// The bits of the comma-separated names (case matters; unknown names are
// ignored). Consumes the value.
bool QVExecParseSet(QVExecContext& context, const QVSetDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_bits);
// The names of the set bits in entry order, joined by commas.
bool QVExecFormatSet(
    QVExecContext& context, const QVSetDescriptor& descriptor, uint32_t bits, QVExecValue& r_value);

// Lists joined by a one-character delimiter; an empty list is the empty
// string and the point (-32768, -32768) an empty element. The reals use "%f".
bool QVExecFormatStringList(QVExecContext& context, const QVStringRef* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text);
bool QVExecFormatIntegerList(QVExecContext& context, const int32_t* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text);
bool QVExecFormatRealList(QVExecContext& context, const double* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text);
bool QVExecFormatPointList(QVExecContext& context, const QVExecPoint* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text);

// Lists split at a one-character delimiter, arrays made with
// QVMemoryNewArray (null for an empty text). Strings keep every element, a
// trailing delimiter giving a final empty one; numbers read an empty
// element as 0 and a point list as (-32768, -32768), and a trailing
// delimiter adds nothing to either. False when an element does not read (or
// memory runs out), with nothing recorded: the dispatcher names the error.
bool QVExecParseStringList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, QVStringRef*& r_elements);
bool QVExecParseUnsignedList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, uint32_t*& r_elements);
bool QVExecParseRealList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, double*& r_elements);
bool QVExecParsePointList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, QVExecPoint*& r_elements);
// Releases the strings of a list and deletes its array.
void QVExecStringListRelease(QVStringRef* x_elements, uint32_t count);
