// Converting values between the script form and the typed form of extension
// modules.

#include "QVExtensionValues.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"
#include "QVUtil.h"
#include "QVValueUtil.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <utility>

namespace {

using Value = QVAutoValue<QVValueRef>;

// How deeply arrays, lists and records may nest in a converted value. Each
// level recurses once, so a deeper value (a script can build one) fails
// instead of overflowing the native stack.
constexpr uint32_t kMaxNesting = 512;

bool ThrowReason(const char* reason)
{
    return QVErrorThrowGeneric(QVSTR(reason));
}

// The concrete type of a built-in named type.
bool IsBuiltin(QVTypeInfoRef concrete, QVTypeInfoRef named)
{
    return concrete == QVNamedTypeInfoGetBoundTypeInfo(named);
}

// The descriptor of a foreign value's type.
bool ForeignDescriptorOf(QVValueRef value, const QVForeignTypeDescriptor** r_descriptor)
{
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(QVValueGetTypeInfo(value), &resolved)) return false;
    *r_descriptor = QVForeignTypeInfoGetDescriptor(resolved.type);
    return true;
}

// Converts every element of an array with the conversion, copying the array
// only when an element changed; r_array gets a new reference either way.
template<typename Convert> bool MapArray(QVArrayRef array, Convert convert, Value& r_array)
{
    QVAutoValue<QVArrayRef> copy;
    uintptr_t position = 0;
    QVNameRef key = nullptr;
    QVValueRef element = nullptr;
    while (QVArrayIterate(array, &position, &key, &element)) {
        Value converted;
        if (!convert(element, converted)) return false;
        if (converted.Get() == element) continue;
        if (copy.Get() == nullptr && !QVArrayMutableCopy(array, copy.Out())) return false;
        if (!QVArrayStoreValue(copy, true, key, converted)) return false;
    }
    if (QVErrorIsPending()) return false;
    if (copy.Get() == nullptr) {
        r_array.Reset(QVValueRetain(array));
        return true;
    }
    QVArrayRef result = nullptr;
    if (!QVArrayCopyAndRelease(copy.Take(), &result)) return false;
    r_array.Reset(result);
    return true;
}

bool FinishArray(QVAutoValue<QVArrayRef>& array, Value& r_value)
{
    QVArrayRef result = nullptr;
    if (!QVArrayCopyAndRelease(array.Take(), &result)) return false;
    r_value.Reset(result);
    return true;
}

bool ToScript(QVValueRef value, Value& r_value, uint32_t depth = 0)
{
    if (depth > kMaxNesting) return ThrowReason("unrepresentable value");
    auto convert = [depth](QVValueRef element, Value& r_element) {
        return ToScript(element, r_element, depth + 1);
    };
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeBoolean:
    case kQVValueTypeCodeNumber:
    case kQVValueTypeCodeName:
    case kQVValueTypeCodeString:
    case kQVValueTypeCodeData:
        r_value.Reset(QVValueRetain(value));
        return true;
    case kQVValueTypeCodeArray:
        return MapArray(static_cast<QVArrayRef>(value), convert, r_value);
    case kQVValueTypeCodeProperList: {
        QVProperListRef list = static_cast<QVProperListRef>(value);
        QVAutoValue<QVArrayRef> array;
        if (!QVArrayCreateMutable(array.Out())) return false;
        uint32_t length = QVProperListGetLength(list);
        for (uint32_t i = 0; i < length; ++i) {
            Value element;
            if (!convert(QVProperListFetchElementAtIndex(list, i), element)
                || !QVArrayStoreValueAtIndex(array, i + 1, element))
                return false;
        }
        return FinishArray(array, r_value);
    }
    case kQVValueTypeCodeRecord: {
        QVAutoValue<QVArrayRef> array;
        if (!QVArrayCreateMutable(array.Out())) return false;
        uintptr_t position = 0;
        QVNameRef field = nullptr;
        QVValueRef field_value = nullptr;
        while (QVRecordIterate(static_cast<QVRecordRef>(value), &position, &field, &field_value)) {
            Value element;
            if (!convert(field_value, element) || !QVArrayStoreValue(array, true, field, element))
                return false;
        }
        return FinishArray(array, r_value);
    }
    case kQVValueTypeCodeForeignValue: {
        const QVForeignTypeDescriptor* descriptor = nullptr;
        if (!ForeignDescriptorOf(value, &descriptor)) return false;
        if (descriptor->bridge == kQVNullTypeInfo || descriptor->import_value == nullptr) break;
        Value imported;
        if (!descriptor->import_value(descriptor,
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)), false,
                imported.Out()))
            return false;
        return ToScript(imported, r_value, depth + 1);
    }
    default:
        break;
    }
    return ThrowReason("unrepresentable value");
}

// The rule of the any type: names become their strings, arrays are walked.
bool AnyForm(QVValueRef value, Value& r_value, uint32_t depth = 0)
{
    if (depth > kMaxNesting) return ThrowReason("cannot convert value");
    QVValueTypeCode code = QVValueGetTypeCode(value);
    if (code == kQVValueTypeCodeName) {
        r_value.Reset(QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value))));
        return true;
    }
    if (code == kQVValueTypeCodeArray)
        return MapArray(
            static_cast<QVArrayRef>(value),
            [depth](QVValueRef element, Value& r_element) {
                return AnyForm(element, r_element, depth + 1);
            },
            r_value);
    r_value.Reset(QVValueRetain(value));
    return true;
}

// The text of a value, by the context's number format.
bool ToString(QVExecContext& context, QVValueRef value, Value& r_string, bool& r_convertible)
{
    r_convertible = true;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString:
        r_string.Reset(QVValueRetain(value));
        return true;
    case kQVValueTypeCodeName:
        r_string.Reset(QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value))));
        return true;
    case kQVValueTypeCodeData: {
        QVDataRef data = static_cast<QVDataRef>(value);
        QVStringRef string = nullptr;
        if (!QVStringCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(QVDataGetBytePtr(data)),
                QVDataGetLength(data), &string))
            return false;
        r_string.Reset(string);
        return true;
    }
    case kQVValueTypeCodeBoolean:
        r_string.Reset(QVValueRetain(value == kQVTrue ? kQVTrueString : kQVFalseString));
        return true;
    case kQVValueTypeCodeNumber: {
        QVNumberRef number = static_cast<QVNumberRef>(value);
        QVStringRef string = nullptr;
        if (QVNumberIsInteger(number)) {
            int32_t integer = QVNumberFetchAsInteger(number);
            if (!QVStringFormat(&string, "%d", integer)) return false;
            QVStringSetNumericValue(string, integer);
        } else {
            uint16_t width = 0;
            uint16_t trailing = 0;
            uint16_t force = 0;
            context.GetNumberFormat(width, trailing, force);
            if (!QVUtilRealToString(QVNumberFetchAsReal(number), width, trailing, force, &string))
                return false;
        }
        r_string.Reset(string);
        return true;
    }
    case kQVValueTypeCodeArray:
    case kQVValueTypeCodeNull:
        r_string.Reset(QVValueRetain(kQVEmptyString));
        return true;
    default:
        r_convertible = false;
        return true;
    }
}

bool ToArray(QVExecContext& context, QVValueRef value, Value& r_array, bool& r_convertible)
{
    r_convertible = true;
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray) return AnyForm(value, r_array);
    Value string;
    if (!ToString(context, value, string, r_convertible)) return false;
    if (r_convertible) r_array.Reset(QVValueRetain(kQVEmptyArray));
    return true;
}

bool ConvertCore(QVExecContext& context, QVTypeInfoRef type, QVValueRef value, Value& r_value,
    bool& r_convertible);

// The first steps of the boolean and number rules: a value of the type
// stays; any other becomes text, and the empty text null when the type is
// optional. r_text is left empty when the rule is already done.
bool TextForScalar(QVExecContext& context, bool optional, QVValueRef value, QVValueTypeCode code,
    Value& r_value, Value& r_text, bool& r_convertible)
{
    r_convertible = true;
    if (QVValueGetTypeCode(value) == code) {
        r_value.Reset(QVValueRetain(value));
        return true;
    }
    Value string;
    if (!ToString(context, value, string, r_convertible)) return false;
    if (!r_convertible) return true;
    if (optional && QVStringIsEmpty(static_cast<QVStringRef>(string.Get()))) {
        r_value.Reset(QVValueRetain(kQVNull));
        return true;
    }
    r_text = std::move(string);
    return true;
}

bool ToBoolean(
    QVExecContext& context, bool optional, QVValueRef value, Value& r_value, bool& r_convertible)
{
    Value string;
    if (!TextForScalar(
            context, optional, value, kQVValueTypeCodeBoolean, r_value, string, r_convertible))
        return false;
    if (string.Get() == nullptr) return true;
    QVStringRef text = static_cast<QVStringRef>(string.Get());
    if (QVStringIsEqualToCString(text, "true", kQVStringCompareCaselessNormalized))
        r_value.Reset(QVValueRetain(kQVTrue));
    else if (QVStringIsEqualToCString(text, "false", kQVStringCompareCaselessNormalized))
        r_value.Reset(QVValueRetain(kQVFalse));
    else
        r_convertible = false;
    return true;
}

bool ToNumber(
    QVExecContext& context, bool optional, QVValueRef value, Value& r_value, bool& r_convertible)
{
    Value string;
    if (!TextForScalar(
            context, optional, value, kQVValueTypeCodeNumber, r_value, string, r_convertible))
        return false;
    if (string.Get() == nullptr) return true;
    double real = 0;
    if (!QVTypeConvertStringToReal(
            static_cast<QVStringRef>(string.Get()), &real, context.GetConvertOctals())) {
        QVErrorReset();
        r_convertible = false;
        return true;
    }
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithReal(real, &number)) return false;
    r_value.Reset(number);
    return true;
}

bool ToProperList(QVExecContext& context, QVValueRef value, Value& r_value, bool& r_convertible)
{
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeProperList) {
        r_value.Reset(QVValueRetain(value));
        return true;
    }
    Value array;
    if (!ToArray(context, value, array, r_convertible) || !r_convertible)
        return !QVErrorIsPending();
    QVArrayRef elements = static_cast<QVArrayRef>(array.Get());
    if (QVArrayIsEmpty(elements)) {
        r_value.Reset(QVValueRetain(kQVEmptyProperList));
        return true;
    }
    if (!QVUtilArrayIsSequence(elements)) {
        r_convertible = false;
        return true;
    }
    // The walk above already gave the elements the any form.
    QVProperListRef list = nullptr;
    if (!QVArrayConvertToProperList(elements, &list)) return false;
    if (list == nullptr) {
        r_convertible = false;
        return true;
    }
    r_value.Reset(list);
    return true;
}

// Keeps a record or foreign value that already has the target's concrete
// type: r_kept is set and r_value holds it.
bool KeepIfOfType(QVValueRef value, QVValueTypeCode code, const QVResolvedTypeInfo& target,
    Value& r_value, bool& r_kept)
{
    r_kept = false;
    if (QVValueGetTypeCode(value) != code) return true;
    QVResolvedTypeInfo own;
    if (!QVTypeInfoResolve(QVValueGetTypeInfo(value), &own)) return false;
    if (own.type != target.type) return true;
    r_value.Reset(QVValueRetain(value));
    r_kept = true;
    return true;
}

bool ToRecord(QVExecContext& context, const QVResolvedTypeInfo& target, QVValueRef value,
    Value& r_value, bool& r_convertible)
{
    QVTypeInfoRef record_type = target.named_type != nullptr ? target.named_type : target.type;
    bool kept = false;
    if (!KeepIfOfType(value, kQVValueTypeCodeRecord, target, r_value, kept)) return false;
    if (kept) return true;
    Value array;
    if (!ToArray(context, value, array, r_convertible) || !r_convertible)
        return !QVErrorIsPending();
    QVArrayRef elements = static_cast<QVArrayRef>(array.Get());
    uint32_t count = QVRecordTypeInfoGetFieldCount(target.type);
    if (QVArrayGetCount(elements) != count) {
        r_convertible = false;
        return true;
    }
    QVAutoValue<QVRecordRef> record;
    if (!QVRecordCreateMutable(record_type, record.Out())) return false;
    for (uint32_t i = 0; i < count; ++i) {
        QVNameRef field = QVRecordTypeInfoGetFieldName(target.type, i);
        QVValueRef element = nullptr;
        if (!QVArrayFetchValue(elements, false, field, &element) || element == nullptr) {
            r_convertible = false;
            return !QVErrorIsPending();
        }
        Value converted;
        if (!ConvertCore(context, QVRecordTypeInfoGetFieldType(target.type, i), element, converted,
                r_convertible))
            return false;
        if (!r_convertible) return true;
        if (!QVRecordStoreValue(record, field, converted)) return false;
    }
    QVRecordRef result = nullptr;
    if (!QVRecordCopyAndRelease(record.Take(), &result)) return false;
    r_value.Reset(result);
    return true;
}

bool ToForeign(QVExecContext& context, const QVResolvedTypeInfo& target, QVValueRef value,
    Value& r_value, bool& r_convertible)
{
    QVTypeInfoRef foreign_type = target.named_type != nullptr ? target.named_type : target.type;
    bool kept = false;
    if (!KeepIfOfType(value, kQVValueTypeCodeForeignValue, target, r_value, kept)) return false;
    if (kept) return true;
    const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(target.type);
    if (descriptor->bridge == kQVNullTypeInfo) {
        r_convertible = false;
        return true;
    }
    Value bridged;
    if (!ConvertCore(context, descriptor->bridge, value, bridged, r_convertible)) return false;
    if (!r_convertible) return true;
    QVForeignValueRef exported = nullptr;
    if (!QVForeignValueExport(foreign_type, bridged, &exported)) {
        r_convertible = false;
        return !QVErrorIsPending();
    }
    r_value.Reset(exported);
    return true;
}

// The converted value in r_value (a new reference) when r_convertible stays
// true; nothing when it is false.
bool ConvertCore(QVExecContext& context, QVTypeInfoRef type, QVValueRef value, Value& r_value,
    bool& r_convertible)
{
    r_convertible = true;
    QVResolvedTypeInfo target;
    if (!QVTypeInfoResolve(type, &target)) return false;
    bool optional = (target.flags & kQVResolvedTypeInfoFlagOptional) != 0;
    QVTypeInfoRef concrete = target.type;

    if (IsBuiltin(concrete, kQVAnyTypeInfo)) return AnyForm(value, r_value);
    if (IsBuiltin(concrete, kQVBooleanTypeInfo))
        return ToBoolean(context, optional, value, r_value, r_convertible);
    if (IsBuiltin(concrete, kQVNumberTypeInfo))
        return ToNumber(context, optional, value, r_value, r_convertible);
    if (IsBuiltin(concrete, kQVStringTypeInfo))
        return ToString(context, value, r_value, r_convertible);
    if (IsBuiltin(concrete, kQVDataTypeInfo)) {
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeData) {
            r_value.Reset(QVValueRetain(value));
            return true;
        }
        Value string;
        if (!ToString(context, value, string, r_convertible) || !r_convertible)
            return !QVErrorIsPending();
        QVDataRef data = nullptr;
        if (!QVDataConvertStringToData(static_cast<QVStringRef>(string.Get()), &data)) return false;
        r_value.Reset(data);
        return true;
    }
    if (IsBuiltin(concrete, kQVArrayTypeInfo))
        return ToArray(context, value, r_value, r_convertible);
    if (IsBuiltin(concrete, kQVProperListTypeInfo))
        return ToProperList(context, value, r_value, r_convertible);
    if (QVTypeInfoIsRecord(concrete))
        return ToRecord(context, target, value, r_value, r_convertible);
    if (QVTypeInfoIsForeign(concrete))
        return ToForeign(context, target, value, r_value, r_convertible);
    r_convertible = false;
    return true;
}

} // namespace

bool QVExtensionValueToScript(QVExecContext&, QVValueRef& x_value)
{
    Value converted;
    if (!ToScript(x_value, converted)) return false;
    QVValueRelease(x_value);
    x_value = converted.Take();
    return true;
}

bool QVExtensionConvertValueToType(
    QVExecContext& context, QVTypeInfoRef type, QVValueRef& x_value, bool& r_convertible)
{
    Value converted;
    if (!ConvertCore(context, type, x_value, converted, r_convertible)) return false;
    if (!r_convertible) return true;
    QVValueRelease(x_value);
    x_value = converted.Take();
    return true;
}

bool QVExtensionValueFromScript(QVExecContext& context, QVTypeInfoRef type, QVValueRef& x_value)
{
    bool convertible = false;
    if (!QVExtensionConvertValueToType(context, type, x_value, convertible)) return false;
    return convertible || ThrowReason("cannot convert value");
}
