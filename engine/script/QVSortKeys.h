// The keys the sort command orders by: a key computed from a value for a
// sort type (text, binary, numeric, international, dateTime) and the order
// between two keys. The object tree's card sort uses the same keys as the
// sort of lines and items.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// A computed key: a value (string or data) or a double.
struct QVSortKey {
    QVValueRef value { nullptr };
    double number { 0 };
};

// The key of the value for the sort type; a value that does not convert
// gets the key that sorts first.
QVSortKey QVSortKeyMake(QVExecContext& context, uint32_t sort_type, QVValueRef value);
// The key that sorts after every other key of the sort type.
QVSortKey QVSortKeyMakeLast(uint32_t sort_type);
bool QVSortKeyLess(uint32_t sort_type, const QVSortKey& a, const QVSortKey& b);
void QVSortKeyRelease(QVSortKey& x_key);
