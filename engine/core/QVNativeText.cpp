// Native text of strings, through the foundation's lossy native conversion.

#include "QVNativeText.h"

#include "QVObject.h"

#include "QVMemory.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

bool QVUtilNativeText(QVStringRef string, std::string& r_text)
{
    r_text.clear();
    if (string == nullptr) return true;
    QVNativeChar* chars = nullptr;
    uint32_t length = 0;
    if (!QVStringConvertToNative(string, &chars, &length)) return false;
    r_text.assign(chars, length);
    QVMemoryDeallocate(chars);
    return true;
}

std::string QVUtilObjectNameText(const QVObject& object, uint32_t form)
{
    QVStringRef name = nullptr;
    std::string text;
    if (object.GetNameProperty(form, 0, name)) QVUtilNativeText(name, text);
    if (name != nullptr) QVValueRelease(name);
    return text;
}
