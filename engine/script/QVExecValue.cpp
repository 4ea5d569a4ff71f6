// Operations on typed values shared by every node.

#include "QVExecValue.h"

#include "QVValue.h"

void QVExecValueRelease(QVExecValue& value)
{
    if (value.type <= kQVExecValueTypeNumber) QVValueRelease(value.valueRef);
    value = QVExecValueMakeNone();
}
