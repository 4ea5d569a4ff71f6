// Small value helpers shared by the engine: emptiness and shape tests of
// values and arrays, key and string parsing, and the two legacy encodings of
// custom-property arrays.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

#include <stdint.h>

class QVObjectInputStream;
class QVObjectOutputStream;

// True for null, the empty name, empty arrays, strings and data, and an empty list.
bool QVValueIsEmpty(QVValueRef value);
bool QVValueIsArray(QVValueRef value);

// A key's integer value; keys such as "01" are not integers. Caches the
// value in the key's string.
bool QVUtilKeyToInteger(QVNameRef key, int32_t& r_integer);
// Every key an integer, the smallest 1 and no gaps. An empty array is not one.
bool QVUtilArrayIsSequence(QVArrayRef array);
bool QVUtilArrayIsIntegerRange(QVArrayRef array, int32_t& r_first);
bool QVUtilArrayJoinValues(QVArrayRef array, char delimiter, QVStringRef& r_string);
bool QVUtilArrayHasNestedArray(QVArrayRef array);
// The size of the nested form; with arrays_only, only array elements count.
uint32_t QVUtilArrayMeasureNested(QVArrayRef array, bool arrays_only);

bool QVUtilStringParseInteger(QVStringRef string, int32_t& r_integer);
bool QVUtilStringParseDouble(QVStringRef string, double& r_double);
bool QVUtilListAppendCString(QVListRef list, const char* string);
// count zero-filled UTF-16 units, freed with QVMemoryDeallocate.
bool QVUtilAllocateWideChars(uint32_t count, QVChar*& r_chars);

// The flat form in an object's main record: keys and texts, no nesting.
QVStreamStatus QVUtilArrayWriteLegacy(QVArrayRef array, QVByteStream* stream);
QVStreamStatus QVUtilArrayReadLegacy(QVArrayRef array, QVByteStream* stream);
// The nested form in an object's extended part.
QVStreamStatus QVUtilArrayWriteNested(
    QVArrayRef array, bool arrays_only, QVObjectOutputStream& stream);
QVStreamStatus QVUtilArrayReadNested(QVArrayRef array, QVObjectInputStream& stream);
