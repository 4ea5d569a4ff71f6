// The typed value that passes between syntax nodes, property accessors and
// the built-in library: an 8-byte payload and a type code. Codes 1 to 7 (and
// 0 with a payload) hold a reference to a foundation value; the others hold
// an unboxed scalar.
#pragma once

#include "QVBase.h"
#include "QVValue.h"
#include "QVValueCount.h"

#include <cstring>
#include <stdint.h>

enum QVExecValueType : uint32_t {
    kQVExecValueTypeNone = 0,
    kQVExecValueTypeValue = 1,
    kQVExecValueTypeBoolean = 2,
    kQVExecValueTypeString = 3,
    kQVExecValueTypeName = 4,
    kQVExecValueTypeData = 5,
    kQVExecValueTypeArray = 6,
    kQVExecValueTypeNumber = 7,
    kQVExecValueTypeUInt = 8,
    kQVExecValueTypeInt = 9,
    kQVExecValueTypeBool = 10,
    kQVExecValueTypeDouble = 11,
    kQVExecValueTypeFloat = 12,
    kQVExecValueTypeChar = 13,
    kQVExecValueTypePoint = 14,
    kQVExecValueTypeColor = 15,
    kQVExecValueTypeRectangle = 16,
};

struct QVExecPoint {
    int16_t x;
    int16_t y;
};

struct QVExecColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct QVExecRectangle {
    int16_t left;
    int16_t top;
    uint16_t width;
    uint16_t height;
};

struct QVExecValue {
    union {
        QVValueRef valueRef;
        uint32_t uintValue;
        int32_t intValue;
        bool boolValue;
        double doubleValue;
        float floatValue;
        char charValue;
        QVExecPoint pointValue;
        QVExecColor colorValue;
        QVExecRectangle rectangleValue;
    };
    QVExecValueType type;
};

static_assert(sizeof(QVExecValue) == 16, "an 8-byte payload and a 32-bit type code");

// An empty value: code 0, no payload.
inline QVExecValue QVExecValueMakeNone()
{
    QVExecValue value;
    value.valueRef = nullptr;
    value.type = kQVExecValueTypeNone;
    return value;
}

// True for the codes whose payload is a foundation value.
inline bool QVExecValueTypeIsValueRef(QVExecValueType type)
{
    return type >= kQVExecValueTypeValue && type <= kQVExecValueTypeNumber;
}

// True for the unboxed number codes: unsigned, signed, double and float.
inline bool QVExecValueTypeIsNumeric(QVExecValueType type)
{
    return type == kQVExecValueTypeUInt || type == kQVExecValueTypeInt
        || type == kQVExecValueTypeDouble || type == kQVExecValueTypeFloat;
}

// Releases the payload of codes 0 to 7, then makes the value empty.
inline void QVExecValueRelease(QVExecValue& value)
{
    if (value.type <= kQVExecValueTypeNumber && value.valueRef != nullptr)
        QVValueRelease(value.valueRef);
    value = QVExecValueMakeNone();
}

// QVExecValueRelease with the inline release, for the hottest paths.
inline void QVExecValueReleaseInline(QVExecValue& value)
{
    if (value.type <= kQVExecValueTypeNumber) QVValueReleaseInline(value.valueRef);
    value = QVExecValueMakeNone();
}

// Copies code and payload; a foundation value is copied as a new reference.
// Copies the payload and the code as the two fields they are. A value is
// mostly read just after it was written field by field; read as one 16-byte
// block, the processor cannot forward it from those two stores and waits for
// them to reach the cache.
inline void QVExecValueAssign(const QVExecValue& source, QVExecValue& r_target)
{
    uint64_t payload;
    std::memcpy(&payload, &source, sizeof payload);
    std::memcpy(&r_target, &payload, sizeof payload);
    r_target.type = source.type;
}

inline void QVExecValueCopy(const QVExecValue& source, QVExecValue& r_copy)
{
    QVExecValueAssign(source, r_copy);
    if (source.type <= kQVExecValueTypeNumber && source.valueRef != nullptr)
        QVValueRetain(source.valueRef);
}

// QVExecValueCopy with the inline retain, for the hottest paths.
inline void QVExecValueCopyInline(const QVExecValue& source, QVExecValue& r_copy)
{
    QVExecValueAssign(source, r_copy);
    if (source.type <= kQVExecValueTypeNumber && source.valueRef != nullptr)
        QVValueRetainInline(source.valueRef);
}

// Wraps a value, taking its reference, with the code its foundation type
// gives: null 0, boolean 2, string 3, name 4, data 5, array 6, number 7,
// anything else 1.
inline QVExecValue QVExecValueFromValue(QVValueRef value)
{
    // Indexed by the foundation type code, every code the header's bits can
    // hold: null, boolean, number, name, string, data, array, then any
    // other type.
    static constexpr QVExecValueType kCodes[] = { kQVExecValueTypeNone, kQVExecValueTypeBoolean,
        kQVExecValueTypeNumber, kQVExecValueTypeName, kQVExecValueTypeString, kQVExecValueTypeData,
        kQVExecValueTypeArray, kQVExecValueTypeValue, kQVExecValueTypeValue, kQVExecValueTypeValue,
        kQVExecValueTypeValue, kQVExecValueTypeValue, kQVExecValueTypeValue, kQVExecValueTypeValue,
        kQVExecValueTypeValue, kQVExecValueTypeValue };
    static_assert(sizeof(kCodes) / sizeof(kCodes[0]) == (1u << (32 - kQVValueTypeCodeShift)),
        "one entry for every type code");
    QVExecValue result;
    result.valueRef = value;
    if (value == nullptr) {
        result.type = kQVExecValueTypeNone;
        return result;
    }
    // The header's code, read inline: every returned value and every
    // literal argument passes here.
    result.type = kCodes[QVValueTypeCodeOf(value)];
    return result;
}

// Moves the payload into the target (whose old payload is released) and
// leaves the source empty.
inline void QVExecValueMove(QVExecValue& x_source, QVExecValue& r_target)
{
    QVExecValueRelease(r_target);
    QVExecValueAssign(x_source, r_target);
    x_source = QVExecValueMakeNone();
}
