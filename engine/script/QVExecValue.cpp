// Operations on typed values shared by every node.

#include "QVExecValue.h"

#include "QVValue.h"

// Tags an engine value with the exec type that matches its type code, so that evaluation can work
// from the tag. The reference is stored by plain assignment, with no retain call here.
QVExecValue QVExecValueFromValue(QVValueRef value)
{
    QVExecValue result;
    result.valueRef = value;
    if (value == nullptr) {
        result.type = kQVExecValueTypeNone;
        return result;
    }
    switch (QVValueGetTypeCode(value)) {
    // Shares its tag with a null pointer, but valueRef still holds the null value object here.
    case kQVValueTypeCodeNull:
        result.type = kQVExecValueTypeNone;
        break;
    case kQVValueTypeCodeBoolean:
        result.type = kQVExecValueTypeBoolean;
        break;
    case kQVValueTypeCodeNumber:
        result.type = kQVExecValueTypeNumber;
        break;
    case kQVValueTypeCodeName:
        result.type = kQVExecValueTypeName;
        break;
    case kQVValueTypeCodeString:
        result.type = kQVExecValueTypeString;
        break;
    case kQVValueTypeCodeData:
        result.type = kQVExecValueTypeData;
        break;
    case kQVValueTypeCodeArray:
        result.type = kQVExecValueTypeArray;
        break;
    // Type codes without a case above keep their reference under the general value tag.
    default:
        result.type = kQVExecValueTypeValue;
        break;
    }
    return result;
}
