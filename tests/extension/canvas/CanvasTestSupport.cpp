/*
 * Builds argument values for the canvas tests and turns results and pending errors into plain C++
 * values that can be compared. The makers return owning holders, so a temporary can be passed
 * straight into a call. Describe and CatchError both read their text through Utf8, and both leave
 * no error pending behind them.
 */
#include "CanvasTestSupport.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <vector>

QVAutoProperList NumberList(std::initializer_list<double> numbers)
{
    std::vector<QVValueRef> values;
    for (double number : numbers) {
        QVNumberRef value = nullptr;
        QVNumberCreateWithReal(number, &value);
        values.push_back(value);
    }
    QVAutoProperList list;
    QVProperListCreate(values.data(), uint32_t(values.size()), list.Out());
    // The list holds its own references by now, so those from creating the numbers are given up
    // here.
    for (QVValueRef value : values)
        QVValueRelease(value);
    return list;
}

QVAutoProperList ValueList(std::initializer_list<QVValueRef> values)
{
    std::vector<QVValueRef> elements(values);
    QVAutoProperList list;
    QVProperListCreate(elements.data(), uint32_t(elements.size()), list.Out());
    return list;
}

QVAutoString Text(const char* text)
{
    QVAutoString string;
    QVStringCreateWithCString(text, string.Out());
    return string;
}

// The converted bytes belong to this function and are freed after the copy. A null string and a
// failed conversion both give "".
std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    std::string text;
    if (string != nullptr && QVStringConvertToUTF8(string, &bytes, &length)) {
        text.assign(bytes, length);
        QVMemoryDeallocate(bytes);
    }
    return text;
}

std::string Describe(QVValueRef value)
{
    QVAutoString description;
    if (!QVValueCopyDescription(value, description.Out())) {
        // Without the reset, the failure would stay pending and turn up in a later CatchError.
        QVErrorReset();
        return "";
    }
    return Utf8(description);
}

CaughtError CatchError()
{
    CaughtError caught;
    QVErrorRef error = nullptr;
    // With nothing pending the result keeps its defaults, so its message is empty.
    if (!QVErrorCatch(&error)) return caught;
    caught.pending = true;
    caught.type = QVValueGetTypeInfo(error);
    caught.message = Utf8(QVErrorGetMessage(error));
    QVValueRelease(error);
    return caught;
}
