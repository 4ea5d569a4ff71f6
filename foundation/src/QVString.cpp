// String values.

#include "QVValueInternal.h"

#include "QVString.h"

QVStringRef kQVEmptyString = nullptr;
QVStringRef kQVTrueString = nullptr;
QVStringRef kQVFalseString = nullptr;
QVStringRef kQVMixedString = nullptr;
QVStringRef kQVCommaString = nullptr;
QVStringRef kQVLineEndString = nullptr;
QVStringRef kQVTabString = nullptr;
QVStringRef kQVNulString = nullptr;

bool QVStringInitialize()
{
    return true;
}

void QVStringFinalize() { }

bool QVStringCreateWithChars(const QVChar*, uint32_t, QVStringRef*)
{
    return false;
}

bool QVStringCreateWithNativeChars(const QVNativeChar*, uint32_t, QVStringRef*)
{
    return false;
}

bool QVStringCreateWithCString(const char*, QVStringRef*)
{
    return false;
}

bool QVStringFormat(QVStringRef*, const char*, ...)
{
    return false;
}

bool QVStringFormatV(QVStringRef*, const char*, va_list)
{
    return false;
}
