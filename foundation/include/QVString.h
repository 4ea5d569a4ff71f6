/* String values: text stored as native (Windows-1252) bytes whenever every
 * character allows it, otherwise as UTF-16. Every position and length counts
 * code units. Ownership follows QVValue.h. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVStringRef kQVEmptyString;
QV_API extern QVStringRef kQVTrueString;
QV_API extern QVStringRef kQVFalseString;
QV_API extern QVStringRef kQVMixedString;
QV_API extern QVStringRef kQVCommaString;
QV_API extern QVStringRef kQVLineEndString;
QV_API extern QVStringRef kQVTabString;
QV_API extern QVStringRef kQVNulString;

QV_API bool QVStringCreateWithChars(const QVChar* units, uint32_t count, QVStringRef* r_string);
QV_API bool QVStringCreateWithNativeChars(const QVNativeChar* bytes, uint32_t count,
                                          QVStringRef* r_string);
QV_API bool QVStringCreateWithCString(const char* cstring, QVStringRef* r_string);

QV_API bool QVStringFormat(QVStringRef* r_string, const char* format, ...);
QV_API bool QVStringFormatV(QVStringRef* r_string, const char* format, va_list args);

QV_EXTERN_C_END
