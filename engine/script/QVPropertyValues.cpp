// The property dispatchers: calling a typed getter and making an execution
// value of what it wrote, converting an incoming value for a typed setter,
// and the enumeration, set and list conversions between them.

#include "QVPropertyValues.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVNumberForms.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNativeText.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

constexpr int16_t kNoCoordinate = INT16_MIN;
constexpr QVChar kLineFeed = u'\n';
constexpr QVChar kComma = u',';

// A code or shape outside the tables: the table itself is wrong.
[[noreturn]] void BadEntry(const QVPropertyEntry& entry)
{
    fprintf(stderr, "QVProperty: ERROR bad value type %u for property %u\n",
        static_cast<unsigned>(entry.type), static_cast<unsigned>(entry.id));
    abort();
}

void CheckGetter(const QVPropertyEntry& entry, QVPropertyGetterShape shape)
{
    if (entry.getter.shape != shape) BadEntry(entry);
}

void CheckSetter(const QVPropertyEntry& entry, QVPropertySetterShape shape)
{
    if (entry.setter.shape != shape) BadEntry(entry);
}

void StoreString(QVStringRef x_string, QVExecValue& r_value)
{
    r_value.valueRef = x_string;
    r_value.type = kQVExecValueTypeString;
}

void StoreEmpty(QVExecValue& r_value)
{
    StoreString(QVValueRetain(kQVEmptyString), r_value);
}

bool StoreCString(QVExecContext& context, const char* text, QVExecValue& r_value)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text, &string)) {
        context.ThrowOutOfMemory();
        return false;
    }
    StoreString(string, r_value);
    return true;
}

template<typename T> void StoreScalar(T number, QVExecValueType type, QVExecValue& r_value);
template<> void StoreScalar(uint32_t number, QVExecValueType type, QVExecValue& r_value)
{
    r_value.uintValue = number;
    r_value.type = type;
}
template<> void StoreScalar(int32_t number, QVExecValueType type, QVExecValue& r_value)
{
    r_value.intValue = number;
    r_value.type = type;
}

void StoreBool(bool flag, QVExecValue& r_value)
{
    r_value.boolValue = flag;
    r_value.type = kQVExecValueTypeBool;
}

void StoreDouble(double number, QVExecValue& r_value)
{
    r_value.doubleValue = number;
    r_value.type = kQVExecValueTypeDouble;
}

// The text of a value for a parser: the value converted to a string.
bool TextOf(QVExecContext& context, QVExecValue& x_value, QVStringRef& r_text)
{
    QVExecValue converted = QVExecValueMakeNone();
    if (!context.ConvertExecValue(x_value, kQVExecValueTypeString, converted)) return false;
    r_text = static_cast<QVStringRef>(converted.valueRef);
    return true;
}

// An incoming untyped value that is empty: the optional forms unset.
bool IsUnset(const QVExecValue& value)
{
    if (value.type != kQVExecValueTypeValue) return false;
    QVValueRef payload = value.valueRef;
    if (payload == nullptr) return true;
    switch (QVValueGetTypeCode(payload)) {
    case kQVValueTypeCodeNull:
        return true;
    case kQVValueTypeCodeString:
        return QVStringIsEmpty(static_cast<QVStringRef>(payload));
    case kQVValueTypeCodeName:
        return QVNameIsEmpty(static_cast<QVNameRef>(payload));
    default:
        return false;
    }
}

// A plain chunk-form code's base form; the code itself for the others.
QVPropertyType BaseOf(QVPropertyType type)
{
    switch (type) {
    case kQVPropertyTypeMixedBool:
        return kQVPropertyTypeBool;
    case kQVPropertyTypeMixedInt16:
        return kQVPropertyTypeInt16;
    case kQVPropertyTypeMixedUInt16:
        return kQVPropertyTypeUInt16;
    case kQVPropertyTypeMixedOptionalBool:
        return kQVPropertyTypeOptionalBool;
    case kQVPropertyTypeMixedOptionalInt16:
        return kQVPropertyTypeOptionalInt16;
    case kQVPropertyTypeMixedOptionalUInt8:
        return kQVPropertyTypeOptionalUInt8;
    case kQVPropertyTypeMixedOptionalUInt16:
        return kQVPropertyTypeOptionalUInt16;
    case kQVPropertyTypeMixedOptionalUInt32:
        return kQVPropertyTypeOptionalUInt32;
    case kQVPropertyTypeMixedOptionalString:
        return kQVPropertyTypeOptionalString;
    case kQVPropertyTypeMixedCustom:
        return kQVPropertyTypeCustom;
    case kQVPropertyTypeMixedEnum:
        return kQVPropertyTypeEnum;
    case kQVPropertyTypeMixedOptionalEnum:
        return kQVPropertyTypeOptionalEnum;
    case kQVPropertyTypeMixedIntegerListByCommas:
        return kQVPropertyTypeIntegerListByCommas;
    case kQVPropertyTypeMixedStringListByCommas:
        return kQVPropertyTypeStringListByCommas;
    default:
        return type;
    }
}

const QVEnumDescriptor& EnumOf(const QVPropertyEntry& entry)
{
    if (entry.typeDescriptor == nullptr) BadEntry(entry);
    return *static_cast<const QVEnumDescriptor*>(entry.typeDescriptor);
}

const QVSetDescriptor& SetOf(const QVPropertyEntry& entry)
{
    if (entry.typeDescriptor == nullptr) BadEntry(entry);
    return *static_cast<const QVSetDescriptor*>(entry.typeDescriptor);
}

const QVCustomTypeDescriptor& CustomOf(const QVPropertyEntry& entry)
{
    if (entry.typeDescriptor == nullptr) BadEntry(entry);
    return *static_cast<const QVCustomTypeDescriptor*>(entry.typeDescriptor);
}

// Makes the joined text of a list into the out value and frees the list.
template<typename Element, typename Formatter>
bool StoreList(QVExecContext& context, Element* x_elements, uint32_t count, QVChar delimiter,
    Formatter format, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    bool made = format(context, x_elements, count, delimiter, text);
    QVMemoryDeleteArray(x_elements);
    if (!made) return false;
    StoreString(text, r_value);
    return true;
}

bool StoreStringList(QVExecContext& context, QVStringRef* x_elements, uint32_t count,
    QVChar delimiter, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    bool made = QVExecFormatStringList(context, x_elements, count, delimiter, text);
    QVExecStringListRelease(x_elements, count);
    if (!made) return false;
    StoreString(text, r_value);
    return true;
}

bool StoreProperList(
    QVExecContext& context, QVProperListRef x_list, QVChar delimiter, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    bool made = QVStringCreateMutable(0, &text);
    uint32_t length = x_list != nullptr ? QVProperListGetLength(x_list) : 0;
    for (uint32_t index = 0; made && index < length; index++) {
        QVStringRef element = nullptr;
        made = context.ConvertToString(QVProperListFetchElementAtIndex(x_list, index), element)
            && (index == 0 || QVStringAppendChar(text, delimiter)) && QVStringAppend(text, element);
        QVValueRelease(element);
    }
    if (x_list != nullptr) QVValueRelease(x_list);
    if (!made) {
        QVValueRelease(text);
        context.ThrowOutOfMemory();
        return false;
    }
    StoreString(text, r_value);
    return true;
}

bool StoreFormatted(QVExecContext& context, const char* format, const int32_t* values,
    uint32_t count, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    bool made = count == 2 ? QVStringFormat(&text, format, values[0], values[1])
                           : QVStringFormat(&text, format, values[0], values[1], values[2], values[3]);
    if (!made) {
        context.ThrowOutOfMemory();
        return false;
    }
    StoreString(text, r_value);
    return true;
}

bool StoreCustom(QVExecContext& context, const QVCustomTypeDescriptor& descriptor, void* x_value,
    QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    bool made = descriptor.format(context, x_value, text);
    descriptor.free(context, x_value);
    if (!made) return false;
    StoreString(text, r_value);
    return true;
}

// A zeroed block of the custom type's size, freed with QVMemoryDelete.
void* NewCustomValue(QVExecContext& context, const QVCustomTypeDescriptor& descriptor)
{
    void* block = nullptr;
    if (!QVMemoryNew(descriptor.size != 0 ? descriptor.size : 1, &block)) {
        context.ThrowOutOfMemory();
        return nullptr;
    }
    return block;
}

// The getter's call by value type. On the getter's failure nothing is
// stored; what it handed over is released all the same.
bool GetByType(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool* x_mixed, QVExecValue& r_value)
{
    const QVPropertyGetter& getter = entry.getter;
    using Shape = QVPropertyGetterShape;
    bool mixed = false;
    auto failed = [&]() { return context.HasError(); };
    auto answerMixed = [&]() {
        if (x_mixed != nullptr) *x_mixed = mixed;
        return mixed;
    };
    switch (entry.type) {
    case kQVPropertyTypeAny: {
        CheckGetter(entry, Shape::Value);
        QVValueRef value = nullptr;
        getter.asValue(context, target, value);
        if (failed()) {
            if (value != nullptr) QVValueRelease(value);
            return false;
        }
        r_value.valueRef = value != nullptr ? value : QVValueRetain(kQVEmptyString);
        r_value.type = kQVExecValueTypeValue;
        return true;
    }
    case kQVPropertyTypeBool:
    case kQVPropertyTypeMixedBool: {
        bool flag = false;
        if (entry.type == kQVPropertyTypeBool) {
            CheckGetter(entry, Shape::Bool);
            getter.asBool(context, target, flag);
        } else {
            CheckGetter(entry, Shape::MixedBool);
            getter.asMixedBool(context, target, mixed, flag);
        }
        if (failed()) return false;
        if (!answerMixed()) StoreBool(flag, r_value);
        return true;
    }
    case kQVPropertyTypeInt16:
    case kQVPropertyTypeMixedInt16: {
        int16_t number = 0;
        if (entry.type == kQVPropertyTypeInt16) {
            CheckGetter(entry, Shape::Int16);
            getter.asInt16(context, target, number);
        } else {
            CheckGetter(entry, Shape::MixedInt16);
            getter.asMixedInt16(context, target, mixed, number);
        }
        if (failed()) return false;
        if (!answerMixed()) StoreScalar<int32_t>(number, kQVExecValueTypeInt, r_value);
        return true;
    }
    case kQVPropertyTypeInt32: {
        CheckGetter(entry, Shape::Int32);
        int32_t number = 0;
        getter.asInt32(context, target, number);
        if (failed()) return false;
        StoreScalar<int32_t>(number, kQVExecValueTypeInt, r_value);
        return true;
    }
    case kQVPropertyTypeUInt16:
    case kQVPropertyTypeMixedUInt16: {
        uint16_t number = 0;
        if (entry.type == kQVPropertyTypeUInt16) {
            CheckGetter(entry, Shape::UInt16);
            getter.asUInt16(context, target, number);
        } else {
            CheckGetter(entry, Shape::MixedUInt16);
            getter.asMixedUInt16(context, target, mixed, number);
        }
        if (failed()) return false;
        if (!answerMixed()) StoreScalar<uint32_t>(number, kQVExecValueTypeUInt, r_value);
        return true;
    }
    case kQVPropertyTypeUIntReadOnly:
    case kQVPropertyTypeUInt32:
    case kQVPropertyTypeMixedUInt:
    case kQVPropertyTypeMixedUIntAlternate: {
        uint32_t number = 0;
        if (entry.type == kQVPropertyTypeUIntReadOnly || entry.type == kQVPropertyTypeUInt32) {
            CheckGetter(entry, Shape::UInt32);
            getter.asUInt32(context, target, number);
        } else {
            CheckGetter(entry, Shape::MixedUInt32);
            getter.asMixedUInt32(context, target, mixed, number);
        }
        if (failed()) return false;
        if (!answerMixed()) StoreScalar<uint32_t>(number, kQVExecValueTypeUInt, r_value);
        return true;
    }
    case kQVPropertyTypeDouble: {
        CheckGetter(entry, Shape::Double);
        double number = 0;
        getter.asDouble(context, target, number);
        if (failed()) return false;
        StoreDouble(number, r_value);
        return true;
    }
    case kQVPropertyTypeChar: {
        CheckGetter(entry, Shape::Char);
        char character = 0;
        getter.asChar(context, target, character);
        if (failed()) return false;
        r_value.charValue = character;
        r_value.type = kQVExecValueTypeChar;
        return true;
    }
    case kQVPropertyTypeString: {
        CheckGetter(entry, Shape::String);
        QVStringRef string = nullptr;
        getter.asString(context, target, string);
        if (failed()) {
            if (string != nullptr) QVValueRelease(string);
            return false;
        }
        StoreString(string != nullptr ? string : QVValueRetain(kQVEmptyString), r_value);
        return true;
    }
    case kQVPropertyTypeData: {
        CheckGetter(entry, Shape::Data);
        QVDataRef data = nullptr;
        getter.asData(context, target, data);
        if (failed()) {
            if (data != nullptr) QVValueRelease(data);
            return false;
        }
        if (data == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        r_value.valueRef = data;
        r_value.type = kQVExecValueTypeData;
        return true;
    }
    case kQVPropertyTypeColor: {
        CheckGetter(entry, Shape::Color);
        QVExecColor color {};
        getter.asColor(context, target, color);
        if (failed()) return false;
        r_value.colorValue = color;
        r_value.type = kQVExecValueTypeColor;
        return true;
    }
    case kQVPropertyTypeRectangle: {
        CheckGetter(entry, Shape::Rectangle);
        QVExecRectangle rectangle {};
        getter.asRectangle(context, target, rectangle);
        if (failed()) return false;
        r_value.rectangleValue = rectangle;
        r_value.type = kQVExecValueTypeRectangle;
        return true;
    }
    case kQVPropertyTypePoint: {
        CheckGetter(entry, Shape::Point);
        QVExecPoint point {};
        getter.asPoint(context, target, point);
        if (failed()) return false;
        r_value.pointValue = point;
        r_value.type = kQVExecValueTypePoint;
        return true;
    }
    case kQVPropertyTypeRectangle32: {
        CheckGetter(entry, Shape::Quad);
        QVPropertyQuad quad {};
        getter.asQuad(context, target, quad);
        if (failed()) return false;
        // Stored as left, top, width and height; read as the four edges.
        int32_t edges[4] = { quad.values[0], quad.values[1], quad.values[0] + quad.values[2],
            quad.values[1] + quad.values[3] };
        return StoreFormatted(context, "%d,%d,%d,%d", edges, 4, r_value);
    }
    case kQVPropertyTypeQuadRectangleSyntax:
    case kQVPropertyTypeQuad: {
        CheckGetter(entry, Shape::Quad);
        QVPropertyQuad quad {};
        getter.asQuad(context, target, quad);
        if (failed()) return false;
        return StoreFormatted(context, "%d,%d,%d,%d", quad.values, 4, r_value);
    }
    case kQVPropertyTypePoint32: {
        CheckGetter(entry, Shape::Pair);
        QVPropertyPair pair {};
        getter.asPair(context, target, pair);
        if (failed()) return false;
        int32_t values[2] = { pair.x, pair.y };
        return StoreFormatted(context, "%d,%d", values, 2, r_value);
    }
    case kQVPropertyTypeArray: {
        CheckGetter(entry, Shape::Array);
        QVArrayRef array = nullptr;
        getter.asArray(context, target, array);
        if (failed()) {
            if (array != nullptr) QVValueRelease(array);
            return false;
        }
        if (array == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        r_value.valueRef = array;
        r_value.type = kQVExecValueTypeArray;
        return true;
    }
    case kQVPropertyTypeSet: {
        CheckGetter(entry, Shape::UInt32);
        uint32_t bits = 0;
        getter.asUInt32(context, target, bits);
        if (failed()) return false;
        return QVExecFormatSet(context, SetOf(entry), bits, r_value);
    }
    case kQVPropertyTypeEnum:
    case kQVPropertyTypeMixedEnum: {
        uint32_t value = 0;
        if (entry.type == kQVPropertyTypeEnum) {
            CheckGetter(entry, Shape::UInt32);
            getter.asUInt32(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedUInt32);
            getter.asMixedUInt32(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        return QVExecFormatEnum(context, EnumOf(entry), value, r_value);
    }
    case kQVPropertyTypeOptionalEnum:
    case kQVPropertyTypeMixedOptionalEnum: {
        uint32_t storage = 0;
        uint32_t* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalEnum) {
            CheckGetter(entry, Shape::OptionalUInt32);
            getter.asOptionalUInt32(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalUInt32);
            getter.asMixedOptionalUInt32(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        return QVExecFormatEnum(context, EnumOf(entry), *value, r_value);
    }
    case kQVPropertyTypeCustom:
    case kQVPropertyTypeMixedCustom: {
        const QVCustomTypeDescriptor& descriptor = CustomOf(entry);
        void* value = NewCustomValue(context, descriptor);
        if (value == nullptr) return false;
        if (entry.type == kQVPropertyTypeCustom) {
            CheckGetter(entry, Shape::Custom);
            getter.asCustom(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedCustom);
            getter.asMixedCustom(context, target, mixed, value);
        }
        bool stored = true;
        if (failed() || answerMixed())
            descriptor.free(context, value);
        else
            stored = StoreCustom(context, descriptor, value, r_value);
        QVMemoryDelete(value);
        return stored && !failed();
    }
    case kQVPropertyTypeOptionalBool:
    case kQVPropertyTypeMixedOptionalBool: {
        bool storage = false;
        bool* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalBool) {
            CheckGetter(entry, Shape::OptionalBool);
            getter.asOptionalBool(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalBool);
            getter.asMixedOptionalBool(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreBool(*value, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalUInt8:
    case kQVPropertyTypeMixedOptionalUInt8: {
        uint8_t storage = 0;
        uint8_t* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalUInt8) {
            CheckGetter(entry, Shape::OptionalUInt8);
            getter.asOptionalUInt8(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalUInt8);
            getter.asMixedOptionalUInt8(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreScalar<uint32_t>(*value, kQVExecValueTypeUInt, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalInt16:
    case kQVPropertyTypeMixedOptionalInt16: {
        int16_t storage = 0;
        int16_t* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalInt16) {
            CheckGetter(entry, Shape::OptionalInt16);
            getter.asOptionalInt16(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalInt16);
            getter.asMixedOptionalInt16(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreScalar<int32_t>(*value, kQVExecValueTypeInt, r_value);
        return true;
    }
    case kQVPropertyTypeMixedOptionalInt32: {
        CheckGetter(entry, Shape::MixedOptionalInt32);
        int32_t storage = 0;
        int32_t* value = &storage;
        getter.asMixedOptionalInt32(context, target, mixed, value);
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreScalar<int32_t>(*value, kQVExecValueTypeInt, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalUInt16:
    case kQVPropertyTypeMixedOptionalUInt16: {
        uint16_t storage = 0;
        uint16_t* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalUInt16) {
            CheckGetter(entry, Shape::OptionalUInt16);
            getter.asOptionalUInt16(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalUInt16);
            getter.asMixedOptionalUInt16(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreScalar<uint32_t>(*value, kQVExecValueTypeUInt, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalUInt32:
    case kQVPropertyTypeMixedOptionalUInt32: {
        uint32_t storage = 0;
        uint32_t* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalUInt32) {
            CheckGetter(entry, Shape::OptionalUInt32);
            getter.asOptionalUInt32(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalUInt32);
            getter.asMixedOptionalUInt32(context, target, mixed, value);
        }
        if (failed()) return false;
        if (answerMixed()) return true;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreScalar<uint32_t>(*value, kQVExecValueTypeUInt, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalDouble: {
        CheckGetter(entry, Shape::OptionalDouble);
        double storage = 0;
        double* value = &storage;
        getter.asOptionalDouble(context, target, value);
        if (failed()) return false;
        if (value == nullptr)
            StoreEmpty(r_value);
        else
            StoreDouble(*value, r_value);
        return true;
    }
    case kQVPropertyTypeOptionalString:
    case kQVPropertyTypeMixedOptionalString: {
        QVStringRef storage = nullptr;
        QVStringRef* value = &storage;
        if (entry.type == kQVPropertyTypeOptionalString) {
            CheckGetter(entry, Shape::OptionalString);
            getter.asOptionalString(context, target, value);
        } else {
            CheckGetter(entry, Shape::MixedOptionalString);
            getter.asMixedOptionalString(context, target, mixed, value);
        }
        QVStringRef string = value != nullptr ? *value : nullptr;
        if (failed() || answerMixed()) {
            if (string != nullptr) QVValueRelease(string);
            return !failed();
        }
        StoreString(string != nullptr ? string : QVValueRetain(kQVEmptyString), r_value);
        return true;
    }
    case kQVPropertyTypeOptionalRectangle: {
        CheckGetter(entry, Shape::OptionalRectangle);
        QVExecRectangle storage {};
        QVExecRectangle* value = &storage;
        getter.asOptionalRectangle(context, target, value);
        if (failed()) return false;
        if (value == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        r_value.rectangleValue = *value;
        r_value.type = kQVExecValueTypeRectangle;
        return true;
    }
    case kQVPropertyTypeOptionalPoint: {
        CheckGetter(entry, Shape::OptionalPoint);
        QVExecPoint storage {};
        QVExecPoint* value = &storage;
        getter.asOptionalPoint(context, target, value);
        if (failed()) return false;
        if (value == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        r_value.pointValue = *value;
        r_value.type = kQVExecValueTypePoint;
        return true;
    }
    case kQVPropertyTypeOptionalColor: {
        CheckGetter(entry, Shape::OptionalColor);
        QVExecColor storage {};
        QVExecColor* value = &storage;
        getter.asOptionalColor(context, target, value);
        if (failed()) return false;
        if (value == nullptr) {
            StoreEmpty(r_value);
            return true;
        }
        r_value.colorValue = *value;
        r_value.type = kQVExecValueTypeColor;
        return true;
    }
    case kQVPropertyTypeName: {
        CheckGetter(entry, Shape::Name);
        QVNameRef name = nullptr;
        getter.asName(context, target, name);
        if (failed()) {
            if (name != nullptr) QVValueRelease(name);
            return false;
        }
        r_value.valueRef = name != nullptr ? name : QVValueRetain(kQVEmptyName);
        r_value.type = kQVExecValueTypeName;
        return true;
    }
    case kQVPropertyTypeProperListByLines:
    case kQVPropertyTypeProperListByCommas: {
        CheckGetter(entry, Shape::ProperList);
        QVProperListRef list = nullptr;
        getter.asProperList(context, target, list);
        if (failed()) {
            if (list != nullptr) QVValueRelease(list);
            return false;
        }
        QVChar delimiter = entry.type == kQVPropertyTypeProperListByLines ? kLineFeed : kComma;
        return StoreProperList(context, list, delimiter, r_value);
    }
    case kQVPropertyTypeStringListByLines:
    case kQVPropertyTypeStringListByCommas:
    case kQVPropertyTypeMixedStringListByCommas: {
        uint32_t count = 0;
        QVStringRef* elements = nullptr;
        if (entry.type == kQVPropertyTypeMixedStringListByCommas) {
            CheckGetter(entry, Shape::MixedStringList);
            getter.asMixedStringList(context, target, mixed, count, elements);
        } else {
            CheckGetter(entry, Shape::StringList);
            getter.asStringList(context, target, count, elements);
        }
        if (failed() || answerMixed()) {
            QVExecStringListRelease(elements, count);
            return !failed();
        }
        QVChar delimiter = entry.type == kQVPropertyTypeStringListByLines ? kLineFeed : kComma;
        return StoreStringList(context, elements, count, delimiter, r_value);
    }
    case kQVPropertyTypeIntegerListByLines:
    case kQVPropertyTypeIntegerListByCommas:
    case kQVPropertyTypeMixedIntegerListByCommas:
    case kQVPropertyTypeMixedIntegerListByLines: {
        uint32_t count = 0;
        int32_t* elements = nullptr;
        bool plain = entry.type == kQVPropertyTypeIntegerListByLines
            || entry.type == kQVPropertyTypeIntegerListByCommas;
        if (plain) {
            CheckGetter(entry, Shape::IntegerList);
            getter.asIntegerList(context, target, count, elements);
        } else {
            CheckGetter(entry, Shape::MixedIntegerList);
            getter.asMixedIntegerList(context, target, mixed, count, elements);
        }
        if (failed() || answerMixed()) {
            QVMemoryDeleteArray(elements);
            return !failed();
        }
        QVChar delimiter = entry.type == kQVPropertyTypeIntegerListByLines
                || entry.type == kQVPropertyTypeMixedIntegerListByLines
            ? kLineFeed
            : kComma;
        return StoreList(context, elements, count, delimiter, QVExecFormatIntegerList, r_value);
    }
    case kQVPropertyTypeRealListByLines: {
        CheckGetter(entry, Shape::RealList);
        uint32_t count = 0;
        double* elements = nullptr;
        getter.asRealList(context, target, count, elements);
        if (failed()) {
            QVMemoryDeleteArray(elements);
            return false;
        }
        return StoreList(context, elements, count, kLineFeed, QVExecFormatRealList, r_value);
    }
    case kQVPropertyTypePointListByLines:
    case kQVPropertyTypePointListLenient: {
        CheckGetter(entry, Shape::PointList);
        uint32_t count = 0;
        QVExecPoint* elements = nullptr;
        getter.asPointList(context, target, count, elements);
        if (failed()) {
            QVMemoryDeleteArray(elements);
            return false;
        }
        return StoreList(context, elements, count, kLineFeed, QVExecFormatPointList, r_value);
    }
    case kQVPropertyTypeRaw: {
        CheckGetter(entry, Shape::Raw);
        QVExecValue value = QVExecValueMakeNone();
        getter.asRaw(context, target, value);
        if (failed()) {
            QVExecValueRelease(value);
            return false;
        }
        r_value = value;
        return true;
    }
    default:
        BadEntry(entry);
    }
}

// Converts the incoming value to the code, consuming it.
bool Convert(QVExecContext& context, QVExecValue& x_value, QVExecValueType type, QVExecValue& r_out)
{
    r_out = QVExecValueMakeNone();
    return context.ConvertExecValue(x_value, type, r_out);
}

QVPropertySetOutcome Throw(QVExecContext& context, uint32_t error)
{
    context.Throw(error);
    return QVPropertySetOutcome::Failed;
}

// Done unless the setter left a failure.
QVPropertySetOutcome AfterSetter(QVExecContext& context)
{
    return context.HasError() ? QVPropertySetOutcome::Failed : QVPropertySetOutcome::Done;
}

// A converted signed or unsigned number inside [minimum, maximum].
bool InRange(const QVExecValue& value, int64_t minimum, int64_t maximum)
{
    int64_t number = value.type == kQVExecValueTypeInt ? int64_t(value.intValue)
                                                       : int64_t(value.uintValue);
    return number >= minimum && number <= maximum;
}

// The setter's call by value type. `base` is the code whose setter shape
// and conversion apply (a chunk form's base form).
QVPropertySetOutcome SetByType(QVExecContext& context, const QVPropertyEntry& entry,
    QVPropertyType base, const QVPropertyTarget& target, QVExecValue& x_value)
{
    const QVPropertySetter& setter = entry.setter;
    using Shape = QVPropertySetterShape;
    using Outcome = QVPropertySetOutcome;
    QVExecValue converted = QVExecValueMakeNone();
    bool optional = false;
    switch (base) {
    case kQVPropertyTypeOptionalBool:
    case kQVPropertyTypeOptionalUInt8:
    case kQVPropertyTypeOptionalInt16:
    case kQVPropertyTypeOptionalUInt16:
    case kQVPropertyTypeOptionalUInt32:
    case kQVPropertyTypeOptionalDouble:
    case kQVPropertyTypeOptionalString:
    case kQVPropertyTypeOptionalRectangle:
    case kQVPropertyTypeOptionalPoint:
    case kQVPropertyTypeOptionalColor:
    case kQVPropertyTypeOptionalEnum:
        optional = true;
        break;
    default:
        break;
    }
    // An empty untyped value unsets an optional property, unconverted.
    if (optional && IsUnset(x_value)) {
        QVExecValueRelease(x_value);
        switch (base) {
        case kQVPropertyTypeOptionalBool:
            CheckSetter(entry, Shape::OptionalBool);
            setter.asOptionalBool(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalUInt8:
            CheckSetter(entry, Shape::OptionalUInt8);
            setter.asOptionalUInt8(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalInt16:
            CheckSetter(entry, Shape::OptionalInt16);
            setter.asOptionalInt16(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalUInt16:
            CheckSetter(entry, Shape::OptionalUInt16);
            setter.asOptionalUInt16(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalUInt32:
        case kQVPropertyTypeOptionalEnum:
            CheckSetter(entry, Shape::OptionalUInt32);
            setter.asOptionalUInt32(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalDouble:
            CheckSetter(entry, Shape::OptionalDouble);
            setter.asOptionalDouble(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalString:
            CheckSetter(entry, Shape::OptionalString);
            setter.asOptionalString(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalRectangle:
            CheckSetter(entry, Shape::OptionalRectangle);
            setter.asOptionalRectangle(context, target, nullptr);
            break;
        case kQVPropertyTypeOptionalPoint:
            CheckSetter(entry, Shape::OptionalPoint);
            setter.asOptionalPoint(context, target, nullptr);
            break;
        default:
            CheckSetter(entry, Shape::OptionalColor);
            setter.asOptionalColor(context, target, nullptr);
            break;
        }
        return AfterSetter(context);
    }

    switch (base) {
    case kQVPropertyTypeAny: {
        CheckSetter(entry, Shape::Value);
        if (!Convert(context, x_value, kQVExecValueTypeValue, converted)) return Outcome::NotConverted;
        setter.asValue(context, target, converted.valueRef);
        QVExecValueRelease(converted);
        return AfterSetter(context);
    }
    case kQVPropertyTypeBool:
    case kQVPropertyTypeOptionalBool: {
        if (!Convert(context, x_value, kQVExecValueTypeBool, converted)) return Outcome::NotConverted;
        if (base == kQVPropertyTypeBool) {
            CheckSetter(entry, Shape::Bool);
            setter.asBool(context, target, converted.boolValue);
        } else {
            CheckSetter(entry, Shape::OptionalBool);
            setter.asOptionalBool(context, target, &converted.boolValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeInt16:
    case kQVPropertyTypeOptionalInt16: {
        if (!Convert(context, x_value, kQVExecValueTypeInt, converted)) return Outcome::NotConverted;
        if (!InRange(converted, INT16_MIN, INT16_MAX)) return Throw(context, kQVExecErrorBadRange);
        auto number = static_cast<int16_t>(converted.intValue);
        if (base == kQVPropertyTypeInt16) {
            CheckSetter(entry, Shape::Int16);
            setter.asInt16(context, target, number);
        } else {
            CheckSetter(entry, Shape::OptionalInt16);
            setter.asOptionalInt16(context, target, &number);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeInt32: {
        CheckSetter(entry, Shape::Int32);
        if (!Convert(context, x_value, kQVExecValueTypeInt, converted)) return Outcome::NotConverted;
        setter.asInt32(context, target, converted.intValue);
        return AfterSetter(context);
    }
    case kQVPropertyTypeUInt16:
    case kQVPropertyTypeOptionalUInt16: {
        if (!Convert(context, x_value, kQVExecValueTypeUInt, converted)) return Outcome::NotConverted;
        if (!InRange(converted, 0, UINT16_MAX)) return Throw(context, kQVExecErrorBadRange);
        auto number = static_cast<uint16_t>(converted.uintValue);
        if (base == kQVPropertyTypeUInt16) {
            CheckSetter(entry, Shape::UInt16);
            setter.asUInt16(context, target, number);
        } else {
            CheckSetter(entry, Shape::OptionalUInt16);
            setter.asOptionalUInt16(context, target, &number);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeOptionalUInt8: {
        CheckSetter(entry, Shape::OptionalUInt8);
        if (!Convert(context, x_value, kQVExecValueTypeUInt, converted)) return Outcome::NotConverted;
        if (!InRange(converted, 0, UINT8_MAX)) return Throw(context, kQVExecErrorBadRange);
        auto number = static_cast<uint8_t>(converted.uintValue);
        setter.asOptionalUInt8(context, target, &number);
        return AfterSetter(context);
    }
    case kQVPropertyTypeUInt32:
    case kQVPropertyTypeOptionalUInt32: {
        if (!Convert(context, x_value, kQVExecValueTypeUInt, converted)) return Outcome::NotConverted;
        if (base == kQVPropertyTypeUInt32) {
            CheckSetter(entry, Shape::UInt32);
            setter.asUInt32(context, target, converted.uintValue);
        } else {
            CheckSetter(entry, Shape::OptionalUInt32);
            setter.asOptionalUInt32(context, target, &converted.uintValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeDouble:
    case kQVPropertyTypeOptionalDouble: {
        if (!Convert(context, x_value, kQVExecValueTypeDouble, converted))
            return Outcome::NotConverted;
        if (base == kQVPropertyTypeDouble) {
            CheckSetter(entry, Shape::Double);
            setter.asDouble(context, target, converted.doubleValue);
        } else {
            CheckSetter(entry, Shape::OptionalDouble);
            setter.asOptionalDouble(context, target, &converted.doubleValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeChar: {
        CheckSetter(entry, Shape::Char);
        if (!Convert(context, x_value, kQVExecValueTypeChar, converted)) return Outcome::NotConverted;
        setter.asChar(context, target, converted.charValue);
        return AfterSetter(context);
    }
    case kQVPropertyTypeString:
    case kQVPropertyTypeOptionalString: {
        if (!Convert(context, x_value, kQVExecValueTypeString, converted))
            return Outcome::NotConverted;
        auto string = static_cast<QVStringRef>(converted.valueRef);
        if (base == kQVPropertyTypeString) {
            CheckSetter(entry, Shape::String);
            setter.asString(context, target, string);
        } else {
            CheckSetter(entry, Shape::OptionalString);
            setter.asOptionalString(context, target, &string);
        }
        QVExecValueRelease(converted);
        return AfterSetter(context);
    }
    case kQVPropertyTypeData: {
        CheckSetter(entry, Shape::Data);
        if (!Convert(context, x_value, kQVExecValueTypeData, converted)) return Outcome::NotConverted;
        setter.asData(context, target, static_cast<QVDataRef>(converted.valueRef));
        QVExecValueRelease(converted);
        return AfterSetter(context);
    }
    case kQVPropertyTypeColor:
    case kQVPropertyTypeOptionalColor: {
        if (!Convert(context, x_value, kQVExecValueTypeColor, converted))
            return Outcome::NotConverted;
        if (base == kQVPropertyTypeColor) {
            CheckSetter(entry, Shape::Color);
            setter.asColor(context, target, converted.colorValue);
        } else {
            CheckSetter(entry, Shape::OptionalColor);
            setter.asOptionalColor(context, target, &converted.colorValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeRectangle:
    case kQVPropertyTypeOptionalRectangle: {
        if (!Convert(context, x_value, kQVExecValueTypeRectangle, converted))
            return Outcome::NotConverted;
        if (base == kQVPropertyTypeRectangle) {
            CheckSetter(entry, Shape::Rectangle);
            setter.asRectangle(context, target, converted.rectangleValue);
        } else {
            CheckSetter(entry, Shape::OptionalRectangle);
            setter.asOptionalRectangle(context, target, &converted.rectangleValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypePoint:
    case kQVPropertyTypeOptionalPoint: {
        if (!Convert(context, x_value, kQVExecValueTypePoint, converted))
            return Outcome::NotConverted;
        if (base == kQVPropertyTypePoint) {
            CheckSetter(entry, Shape::Point);
            setter.asPoint(context, target, converted.pointValue);
        } else {
            CheckSetter(entry, Shape::OptionalPoint);
            setter.asOptionalPoint(context, target, &converted.pointValue);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeRectangle32:
    case kQVPropertyTypeQuadRectangleSyntax:
    case kQVPropertyTypeQuad:
    case kQVPropertyTypePoint32: {
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        QVPropertyQuad quad {};
        QVPropertyPair pair {};
        bool read = false;
        if (base == kQVPropertyTypeRectangle32) {
            int32_t* values = quad.values;
            read = QVUtilStringToRectangle32(text, values[0], values[1], values[2], values[3]);
            // Passed as left, top, width and height.
            values[2] -= values[0];
            values[3] -= values[1];
        } else if (base == kQVPropertyTypeQuadRectangleSyntax) {
            int16_t edges[4] = {};
            read = QVUtilStringToRectangle(text, edges[0], edges[1], edges[2], edges[3]);
            for (uint32_t index = 0; index < 4; index++)
                quad.values[index] = edges[index];
        } else if (base == kQVPropertyTypeQuad) {
            int16_t numbers[4] = {};
            read = QVUtilStringToInt16Quad(text, numbers);
            for (uint32_t index = 0; index < 4; index++)
                quad.values[index] = numbers[index];
        } else {
            read = QVUtilStringToTwoIntegers(text, pair.x, pair.y);
        }
        QVValueRelease(text);
        if (!read) {
            QVErrorReset();
            return Throw(context,
                base == kQVPropertyTypePoint32 ? kQVExecErrorBadPoint : kQVExecErrorBadRectangle);
        }
        if (base == kQVPropertyTypePoint32) {
            CheckSetter(entry, Shape::Pair);
            setter.asPair(context, target, pair);
        } else {
            CheckSetter(entry, Shape::Quad);
            setter.asQuad(context, target, quad);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeArray: {
        CheckSetter(entry, Shape::Array);
        if (!Convert(context, x_value, kQVExecValueTypeArray, converted))
            return Outcome::NotConverted;
        setter.asArray(context, target, static_cast<QVArrayRef>(converted.valueRef));
        QVExecValueRelease(converted);
        return AfterSetter(context);
    }
    case kQVPropertyTypeSet: {
        CheckSetter(entry, Shape::UInt32);
        uint32_t bits = 0;
        if (!QVExecParseSet(context, SetOf(entry), x_value, bits)) return Outcome::NotConverted;
        setter.asUInt32(context, target, bits);
        return AfterSetter(context);
    }
    case kQVPropertyTypeEnum:
    case kQVPropertyTypeOptionalEnum: {
        uint32_t value = 0;
        if (!QVExecParseEnum(context, EnumOf(entry), x_value, value))
            return context.HasError() ? Outcome::Failed : Outcome::NotConverted;
        if (base == kQVPropertyTypeEnum) {
            CheckSetter(entry, Shape::UInt32);
            setter.asUInt32(context, target, value);
        } else {
            CheckSetter(entry, Shape::OptionalUInt32);
            setter.asOptionalUInt32(context, target, &value);
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeCustom: {
        CheckSetter(entry, Shape::Custom);
        const QVCustomTypeDescriptor& descriptor = CustomOf(entry);
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        void* value = NewCustomValue(context, descriptor);
        if (value == nullptr) {
            QVValueRelease(text);
            return Outcome::Failed;
        }
        bool parsed = descriptor.parse(context, text, value);
        QVValueRelease(text);
        if (parsed) setter.asCustom(context, target, value);
        descriptor.free(context, value);
        QVMemoryDelete(value);
        if (!parsed) {
            context.SetStatus(kQVExecStatusError);
            return Outcome::NotConverted;
        }
        return AfterSetter(context);
    }
    case kQVPropertyTypeName: {
        CheckSetter(entry, Shape::Name);
        if (!Convert(context, x_value, kQVExecValueTypeName, converted)) return Outcome::NotConverted;
        setter.asName(context, target, static_cast<QVNameRef>(converted.valueRef));
        QVExecValueRelease(converted);
        return AfterSetter(context);
    }
    case kQVPropertyTypeStringListByLines:
    case kQVPropertyTypeStringListByCommas: {
        CheckSetter(entry, Shape::StringList);
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        uint32_t count = 0;
        QVStringRef* elements = nullptr;
        QVChar delimiter = base == kQVPropertyTypeStringListByLines ? kLineFeed : kComma;
        bool split = QVExecParseStringList(context, text, delimiter, count, elements);
        QVValueRelease(text);
        if (!split) return Throw(context, kQVExecErrorBadList);
        setter.asStringList(context, target, count, elements);
        QVExecStringListRelease(elements, count);
        return AfterSetter(context);
    }
    case kQVPropertyTypeIntegerListByLines:
    case kQVPropertyTypeIntegerListByCommas: {
        CheckSetter(entry, Shape::UnsignedList);
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        uint32_t count = 0;
        uint32_t* elements = nullptr;
        QVChar delimiter = base == kQVPropertyTypeIntegerListByLines ? kLineFeed : kComma;
        bool split = QVExecParseUnsignedList(context, text, delimiter, count, elements);
        QVValueRelease(text);
        if (!split) return Throw(context, kQVExecErrorBadRange);
        setter.asUnsignedList(context, target, count, elements);
        QVMemoryDeleteArray(elements);
        return AfterSetter(context);
    }
    case kQVPropertyTypeRealListByLines: {
        CheckSetter(entry, Shape::RealList);
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        uint32_t count = 0;
        double* elements = nullptr;
        bool split = QVExecParseRealList(context, text, kLineFeed, count, elements);
        QVValueRelease(text);
        if (!split) return Throw(context, kQVExecErrorBadRange);
        setter.asRealList(context, target, count, elements);
        QVMemoryDeleteArray(elements);
        return AfterSetter(context);
    }
    case kQVPropertyTypePointListByLines:
    case kQVPropertyTypePointListLenient: {
        CheckSetter(entry, Shape::PointList);
        QVStringRef text = nullptr;
        if (!TextOf(context, x_value, text)) return Outcome::NotConverted;
        uint32_t count = 0;
        QVExecPoint* elements = nullptr;
        bool split = base == kQVPropertyTypePointListByLines
            ? QVExecParsePointList(context, text, kLineFeed, count, elements)
            : QVUtilStringToPointList(text, elements, count);
        QVValueRelease(text);
        if (!split) {
            QVErrorReset();
            return Throw(context, kQVExecErrorBadList);
        }
        setter.asPointList(context, target, count, elements);
        QVMemoryDeleteArray(elements);
        return AfterSetter(context);
    }
    case kQVPropertyTypeRaw:
        CheckSetter(entry, Shape::Raw);
        setter.asRaw(context, target, x_value);
        QVExecValueRelease(x_value);
        return AfterSetter(context);
    default:
        // The read-only codes have no setter shape.
        BadEntry(entry);
    }
}

} // namespace

bool QVExecGetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& r_value)
{
    QVExecValue value = QVExecValueMakeNone();
    bool mixed = false;
    if (!GetByType(context, entry, target, &mixed, value)) return false;
    if (mixed) return StoreCString(context, "mixed", r_value);
    r_value = value;
    return true;
}

QVPropertySetOutcome QVExecSetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    switch (entry.type) {
    case kQVPropertyTypeUIntReadOnly:
    case kQVPropertyTypeProperListByLines:
    case kQVPropertyTypeProperListByCommas:
    case kQVPropertyTypeMixedUInt:
    case kQVPropertyTypeMixedUIntAlternate:
    case kQVPropertyTypeMixedOptionalInt32:
    case kQVPropertyTypeMixedIntegerListByLines:
        BadEntry(entry);
    default:
        break;
    }
    return SetByType(context, entry, BaseOf(entry.type), target, x_value);
}

bool QVExecParseEnum(QVExecContext& context, const QVEnumDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_value)
{
    QVStringRef text = nullptr;
    if (!TextOf(context, x_value, text)) return false;
    for (uint32_t index = 0; index < descriptor.count; index++) {
        const QVEnumEntry& entry = descriptor.entries[index];
        if (entry.hidden == 0 && QVStringIsEqualToCString(text, entry.name, kQVStringCompareCaseless)) {
            QVValueRelease(text);
            r_value = entry.value;
            return true;
        }
    }
    QVValueRelease(text);
    context.Throw(kQVExecErrorBadEnum);
    return false;
}

bool QVExecFormatEnum(
    QVExecContext& context, const QVEnumDescriptor& descriptor, uint32_t value, QVExecValue& r_value)
{
    for (uint32_t index = 0; index < descriptor.count; index++) {
        if (descriptor.entries[index].value == value)
            return StoreCString(context, descriptor.entries[index].name, r_value);
    }
    return true;
}

bool QVExecParseSet(QVExecContext& context, const QVSetDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_bits)
{
    QVStringRef text = nullptr;
    if (!TextOf(context, x_value, text)) return false;
    uint32_t count = 0;
    QVStringRef* elements = nullptr;
    bool split = QVStringIsEmpty(text) || QVExecParseStringList(context, text, kComma, count, elements);
    QVValueRelease(text);
    if (!split) {
        context.ThrowOutOfMemory();
        return false;
    }
    uint32_t bits = 0;
    for (uint32_t element = 0; element < count; element++) {
        for (uint32_t index = 0; index < descriptor.count; index++) {
            const QVSetEntry& entry = descriptor.entries[index];
            if (QVStringIsEqualToCString(elements[element], entry.name, kQVStringCompareExact)) {
                bits |= 1u << (entry.bit % 32);
                break;
            }
        }
    }
    QVExecStringListRelease(elements, count);
    r_bits = bits;
    return true;
}

bool QVExecFormatSet(
    QVExecContext& context, const QVSetDescriptor& descriptor, uint32_t bits, QVExecValue& r_value)
{
    std::string text;
    for (uint32_t index = 0; index < descriptor.count; index++) {
        const QVSetEntry& entry = descriptor.entries[index];
        if ((bits & (1u << (entry.bit % 32))) == 0) continue;
        if (!text.empty()) text += ',';
        text += entry.name;
    }
    if (!StoreCString(context, text.c_str(), r_value)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    return true;
}

namespace {

// Joins count elements, each appended by the callback, with the delimiter.
template<typename Append>
bool Join(QVExecContext& context, uint32_t count, QVChar delimiter, Append append, QVStringRef& r_text)
{
    QVStringRef text = nullptr;
    bool made = QVStringCreateMutable(0, &text);
    for (uint32_t index = 0; made && index < count; index++)
        made = (index == 0 || QVStringAppendChar(text, delimiter)) && append(text, index);
    if (made) made = QVStringCopyAndRelease(text, &r_text);
    else if (text != nullptr) QVValueRelease(text);
    if (!made) context.ThrowOutOfMemory();
    return made;
}

} // namespace

bool QVExecFormatStringList(QVExecContext& context, const QVStringRef* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text)
{
    return Join(
        context, count, delimiter,
        [&](QVStringRef text, uint32_t index) {
            return elements[index] == nullptr || QVStringAppend(text, elements[index]);
        },
        r_text);
}

bool QVExecFormatIntegerList(QVExecContext& context, const int32_t* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text)
{
    return Join(
        context, count, delimiter,
        [&](QVStringRef text, uint32_t index) {
            return QVStringAppendFormat(text, "%d", elements[index]);
        },
        r_text);
}

bool QVExecFormatRealList(QVExecContext& context, const double* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text)
{
    return Join(
        context, count, delimiter,
        [&](QVStringRef text, uint32_t index) {
            return QVStringAppendFormat(text, "%f", elements[index]);
        },
        r_text);
}

bool QVExecFormatPointList(QVExecContext& context, const QVExecPoint* elements, uint32_t count,
    QVChar delimiter, QVStringRef& r_text)
{
    return Join(
        context, count, delimiter,
        [&](QVStringRef text, uint32_t index) {
            const QVExecPoint& point = elements[index];
            if (point.x == kNoCoordinate && point.y == kNoCoordinate) return true;
            return QVStringAppendFormat(text, "%d,%d", point.x, point.y);
        },
        r_text);
}

namespace {

// The offsets of the elements of a text split at a delimiter: every element,
// including a final empty one after a trailing delimiter.
bool SplitRanges(QVStringRef text, QVChar delimiter, std::vector<uint32_t>& r_starts)
{
    uint32_t length = QVStringGetLength(text);
    r_starts.clear();
    r_starts.push_back(0);
    uint32_t offset = 0;
    uint32_t found = 0;
    while (offset <= length
        && QVStringFirstIndexOfChar(text, delimiter, offset, kQVStringCompareExact, &found)) {
        r_starts.push_back(found + 1);
        offset = found + 1;
    }
    // The end of the last element, as if a delimiter followed it.
    r_starts.push_back(length + 1);
    return true;
}

template<typename Element> bool NewArray(uint32_t count, Element*& r_elements)
{
    void* block = nullptr;
    if (count == 0) {
        r_elements = nullptr;
        return true;
    }
    if (!QVMemoryNewArray(count, sizeof(Element), &block)) return false;
    r_elements = static_cast<Element*>(block);
    return true;
}

// Splits into native elements and reads each with the callback; a trailing
// delimiter adds no element.
template<typename Element, typename Read>
bool ParseNumbers(QVStringRef text, QVChar delimiter, Read read, uint32_t& r_count,
    Element*& r_elements)
{
    r_count = 0;
    r_elements = nullptr;
    std::string native;
    if (!QVUtilNativeText(text, native)) return false;
    if (native.empty()) return true;
    if (native.back() == static_cast<char>(delimiter)) native.pop_back();
    uint32_t count = 1;
    for (char character : native)
        count += character == static_cast<char>(delimiter) ? 1 : 0;
    Element* elements = nullptr;
    if (!NewArray(count, elements)) return false;
    size_t start = 0;
    for (uint32_t index = 0; index < count; index++) {
        size_t end = native.find(static_cast<char>(delimiter), start);
        if (end == std::string::npos) end = native.size();
        QVCharRange element(native.data() + start, static_cast<uint32_t>(end - start));
        if (!read(element, elements[index])) {
            QVMemoryDeleteArray(elements);
            return false;
        }
        start = end + 1;
    }
    r_count = count;
    r_elements = elements;
    return true;
}

bool IsBlank(const QVCharRange& element)
{
    for (uint32_t index = 0; index < element.length; index++) {
        if (element.chars[index] != ' ' && element.chars[index] != '\t') return false;
    }
    return true;
}

} // namespace

bool QVExecParseStringList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, QVStringRef*& r_elements)
{
    (void)context;
    r_count = 0;
    r_elements = nullptr;
    if (QVStringIsEmpty(text)) return true;
    std::vector<uint32_t> starts;
    SplitRanges(text, delimiter, starts);
    auto count = static_cast<uint32_t>(starts.size() - 1);
    QVStringRef* elements = nullptr;
    if (!NewArray(count, elements)) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVRange range = { starts[index], starts[index + 1] - 1 - starts[index] };
        if (!QVStringCopySubstring(text, range, &elements[index])) {
            QVExecStringListRelease(elements, index);
            return false;
        }
    }
    r_count = count;
    r_elements = elements;
    return true;
}

bool QVExecParseUnsignedList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, uint32_t*& r_elements)
{
    (void)context;
    auto read = [](const QVCharRange& element, uint32_t& r_number) {
        r_number = 0;
        if (element.length == 0) return true;
        int32_t number = 0;
        if (!QVCharRangeToInteger(element, number)) return false;
        r_number = static_cast<uint32_t>(number);
        return true;
    };
    return ParseNumbers(text, delimiter, read, r_count, r_elements);
}

bool QVExecParseRealList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, double*& r_elements)
{
    (void)context;
    auto read = [](const QVCharRange& element, double& r_number) {
        r_number = 0;
        if (element.length == 0) return true;
        QVCharRange cursor = element;
        bool done = false;
        r_number = QVUtilParseReal(cursor, 0, done, QVLeadingZero::Decimal);
        return done && cursor.length == 0;
    };
    return ParseNumbers(text, delimiter, read, r_count, r_elements);
}

bool QVExecParsePointList(QVExecContext& context, QVStringRef text, QVChar delimiter,
    uint32_t& r_count, QVExecPoint*& r_elements)
{
    (void)context;
    auto read = [](const QVCharRange& element, QVExecPoint& r_point) {
        r_point = { kNoCoordinate, kNoCoordinate };
        if (element.length == 0 || IsBlank(element)) return true;
        std::string native(element.chars, element.length);
        QVStringRef string = nullptr;
        if (!QVStringCreateWithCString(native.c_str(), &string)) return false;
        bool read = QVUtilStringToPoint(string, r_point.x, r_point.y);
        QVValueRelease(string);
        return read;
    };
    return ParseNumbers(text, delimiter, read, r_count, r_elements);
}

void QVExecStringListRelease(QVStringRef* x_elements, uint32_t count)
{
    if (x_elements == nullptr) return;
    for (uint32_t index = 0; index < count; index++) {
        if (x_elements[index] != nullptr) QVValueRelease(x_elements[index]);
    }
    QVMemoryDeleteArray(x_elements);
}
