// The records through which every property is read and set: the value type
// codes, the descriptors of enumerated, set and custom types, the target an
// accessor is called for, the typed accessor shapes, and the property entry
// and table that the global table and every object class's table are made of.
// The dispatchers that turn these typed accessors into execution values live
// in the script engine (QVPropertyValues.h); the lookup is here, beside the
// object base whose operations search the tables.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <cstddef>
#include <stdint.h>

// The value type of a property entry: what its getter writes and what its
// setter receives. Codes 6, 7, 19, 40 and 45 are not used.
enum QVPropertyType : uint32_t {
    kQVPropertyTypeAny = 0,
    kQVPropertyTypeBool = 1,
    kQVPropertyTypeInt16 = 2,
    kQVPropertyTypeInt32 = 3,
    kQVPropertyTypeUIntReadOnly = 4,
    kQVPropertyTypeUInt16 = 5,
    kQVPropertyTypeUInt32 = 8,
    kQVPropertyTypeDouble = 9,
    kQVPropertyTypeChar = 10,
    kQVPropertyTypeString = 11,
    kQVPropertyTypeData = 12,
    kQVPropertyTypeColor = 13,
    kQVPropertyTypeRectangle = 14,
    // Left, top, width and height, read and written as left, top, right and
    // bottom text.
    kQVPropertyTypeRectangle32 = 15,
    kQVPropertyTypePoint = 16,
    kQVPropertyTypePoint32 = 17,
    // Four integers read by the rectangle reader and passed unchanged.
    kQVPropertyTypeQuadRectangleSyntax = 18,
    kQVPropertyTypeQuad = 20,
    kQVPropertyTypeArray = 21,
    kQVPropertyTypeSet = 22,
    kQVPropertyTypeEnum = 23,
    kQVPropertyTypeCustom = 24,
    kQVPropertyTypeOptionalBool = 25,
    kQVPropertyTypeOptionalUInt8 = 26,
    kQVPropertyTypeOptionalInt16 = 27,
    kQVPropertyTypeOptionalUInt16 = 28,
    kQVPropertyTypeOptionalUInt32 = 29,
    kQVPropertyTypeOptionalDouble = 30,
    kQVPropertyTypeOptionalString = 31,
    kQVPropertyTypeOptionalRectangle = 32,
    kQVPropertyTypeOptionalPoint = 33,
    kQVPropertyTypeOptionalColor = 34,
    kQVPropertyTypeOptionalEnum = 35,
    kQVPropertyTypeName = 36,
    kQVPropertyTypeProperListByLines = 37,
    kQVPropertyTypeStringListByLines = 38,
    kQVPropertyTypeIntegerListByLines = 39,
    kQVPropertyTypeRealListByLines = 41,
    kQVPropertyTypePointListByLines = 42,
    kQVPropertyTypeProperListByCommas = 43,
    kQVPropertyTypeIntegerListByCommas = 44,
    kQVPropertyTypeStringListByCommas = 46,
    // The forms of field text read over a range, whose getters may answer
    // that the range has no one value.
    kQVPropertyTypeMixedBool = 47,
    kQVPropertyTypeMixedInt16 = 48,
    kQVPropertyTypeMixedUInt = 49,
    kQVPropertyTypeMixedUInt16 = 50,
    kQVPropertyTypeMixedUIntAlternate = 51,
    kQVPropertyTypeMixedOptionalBool = 52,
    kQVPropertyTypeMixedOptionalInt16 = 53,
    kQVPropertyTypeMixedOptionalInt32 = 54,
    kQVPropertyTypeMixedOptionalUInt8 = 55,
    kQVPropertyTypeMixedOptionalUInt16 = 56,
    kQVPropertyTypeMixedOptionalUInt32 = 57,
    kQVPropertyTypeMixedOptionalString = 58,
    kQVPropertyTypeMixedCustom = 59,
    kQVPropertyTypeMixedEnum = 60,
    kQVPropertyTypeMixedOptionalEnum = 61,
    kQVPropertyTypeMixedIntegerListByCommas = 62,
    kQVPropertyTypeMixedStringListByCommas = 63,
    kQVPropertyTypeMixedIntegerListByLines = 64,
    kQVPropertyTypeRaw = 65,
    kQVPropertyTypePointListLenient = 66,
};

// The level of an object table's entry: the object itself, a run of field
// text, or a paragraph.
enum QVPropertyChunkLevel : uint32_t {
    kQVPropertyLevelObject = 0,
    kQVPropertyLevelTextRun = 1,
    kQVPropertyLevelParagraph = 2,
};

struct QVEnumEntry {
    const char* name;
    uint32_t value;
    // A hidden entry is never matched by name but is still formatted.
    uint8_t hidden;
};

struct QVEnumDescriptor {
    const char* typeName;
    uint32_t count;
    const QVEnumEntry* entries;
};

struct QVSetEntry {
    const char* name;
    uint32_t bit;
};

struct QVSetDescriptor {
    const char* typeName;
    uint32_t count;
    const QVSetEntry* entries;
};

// A value type with its own text form. Parse answers false for a text that
// is not of the type, recording nothing (the caller reports it as a value
// that does not convert); format answers false after leaving a failure in
// the context; free releases what parse or a getter put into a value of the
// type (a value of `size` bytes).
struct QVCustomTypeDescriptor {
    const char* typeName;
    uint32_t size;
    bool (*parse)(QVExecContext& context, QVStringRef text, void* r_value);
    bool (*format)(QVExecContext& context, const void* value, QVStringRef& r_text);
    void (*free)(QVExecContext& context, void* value);
};

// What an accessor is called for: the object and its part id (none for a
// global property), for a text-level entry the marked object chunk, and for
// the array form of a property the key name.
struct QVPropertyTarget {
    QVObject* object { nullptr };
    uint32_t partId { 0 };
    void* chunk { nullptr };
    QVNameRef key { nullptr };
};

// Four and two 32-bit integers of the rectangle, quad and point forms.
struct QVPropertyQuad {
    int32_t values[4];
};
struct QVPropertyPair {
    int32_t x;
    int32_t y;
};

// The typed accessor shapes, one row each: the shape's name and the type of
// the accessor's last arguments. List getters allocate their array with
// QVMemoryNewArray and hand it over with its count; optional getters find
// the out pointer aimed at storage and write through it, or make it null for
// "no value"; optional setters receive null for "unset". The mixed getters
// set their flag when a range of text has no one value.
#define QV_PROPERTY_GETTER_SHAPES(X)                                                             \
    X(Value, QVValueRef& r_value)                                                                \
    X(Bool, bool& r_value)                                                                       \
    X(Int16, int16_t& r_value)                                                                   \
    X(Int32, int32_t& r_value)                                                                   \
    X(UInt16, uint16_t& r_value)                                                                 \
    X(UInt32, uint32_t& r_value)                                                                 \
    X(Double, double& r_value)                                                                   \
    X(Char, char& r_value)                                                                       \
    X(String, QVStringRef& r_value)                                                              \
    X(Data, QVDataRef& r_value)                                                                  \
    X(Color, QVExecColor& r_value)                                                               \
    X(Rectangle, QVExecRectangle& r_value)                                                       \
    X(Point, QVExecPoint& r_value)                                                               \
    X(Quad, QVPropertyQuad& r_value)                                                             \
    X(Pair, QVPropertyPair& r_value)                                                             \
    X(Array, QVArrayRef& r_value)                                                                \
    X(Custom, void* r_value)                                                                     \
    X(OptionalBool, bool*& r_value)                                                              \
    X(OptionalUInt8, uint8_t*& r_value)                                                          \
    X(OptionalInt16, int16_t*& r_value)                                                          \
    X(OptionalUInt16, uint16_t*& r_value)                                                        \
    X(OptionalUInt32, uint32_t*& r_value)                                                        \
    X(OptionalDouble, double*& r_value)                                                          \
    X(OptionalString, QVStringRef*& r_value)                                                     \
    X(OptionalRectangle, QVExecRectangle*& r_value)                                              \
    X(OptionalPoint, QVExecPoint*& r_value)                                                      \
    X(OptionalColor, QVExecColor*& r_value)                                                      \
    X(Name, QVNameRef& r_value)                                                                  \
    X(ProperList, QVProperListRef& r_value)                                                      \
    X(StringList, uint32_t& r_count, QVStringRef*& r_elements)                                   \
    X(IntegerList, uint32_t& r_count, int32_t*& r_elements)                                      \
    X(RealList, uint32_t& r_count, double*& r_elements)                                          \
    X(PointList, uint32_t& r_count, QVExecPoint*& r_elements)                                    \
    X(Raw, QVExecValue& r_value)                                                                 \
    X(MixedBool, bool& r_mixed, bool& r_value)                                                   \
    X(MixedInt16, bool& r_mixed, int16_t& r_value)                                               \
    X(MixedUInt16, bool& r_mixed, uint16_t& r_value)                                             \
    X(MixedUInt32, bool& r_mixed, uint32_t& r_value)                                             \
    X(MixedOptionalBool, bool& r_mixed, bool*& r_value)                                          \
    X(MixedOptionalUInt8, bool& r_mixed, uint8_t*& r_value)                                      \
    X(MixedOptionalInt16, bool& r_mixed, int16_t*& r_value)                                      \
    X(MixedOptionalInt32, bool& r_mixed, int32_t*& r_value)                                      \
    X(MixedOptionalUInt16, bool& r_mixed, uint16_t*& r_value)                                    \
    X(MixedOptionalUInt32, bool& r_mixed, uint32_t*& r_value)                                    \
    X(MixedOptionalString, bool& r_mixed, QVStringRef*& r_value)                                 \
    X(MixedCustom, bool& r_mixed, void* r_value)                                                 \
    X(MixedIntegerList, bool& r_mixed, uint32_t& r_count, int32_t*& r_elements)                  \
    X(MixedStringList, bool& r_mixed, uint32_t& r_count, QVStringRef*& r_elements)

#define QV_PROPERTY_SETTER_SHAPES(X)                                                             \
    X(Value, QVValueRef value)                                                                   \
    X(Bool, bool value)                                                                          \
    X(Int16, int16_t value)                                                                      \
    X(Int32, int32_t value)                                                                      \
    X(UInt16, uint16_t value)                                                                    \
    X(UInt32, uint32_t value)                                                                    \
    X(Double, double value)                                                                      \
    X(Char, char value)                                                                          \
    X(String, QVStringRef value)                                                                 \
    X(Data, QVDataRef value)                                                                     \
    X(Color, const QVExecColor& value)                                                           \
    X(Rectangle, const QVExecRectangle& value)                                                   \
    X(Point, const QVExecPoint& value)                                                           \
    X(Quad, const QVPropertyQuad& value)                                                         \
    X(Pair, const QVPropertyPair& value)                                                         \
    X(Array, QVArrayRef value)                                                                   \
    X(Custom, const void* value)                                                                 \
    X(OptionalBool, const bool* value)                                                           \
    X(OptionalUInt8, const uint8_t* value)                                                       \
    X(OptionalInt16, const int16_t* value)                                                       \
    X(OptionalUInt16, const uint16_t* value)                                                     \
    X(OptionalUInt32, const uint32_t* value)                                                     \
    X(OptionalDouble, const double* value)                                                       \
    X(OptionalString, const QVStringRef* value)                                                  \
    X(OptionalRectangle, const QVExecRectangle* value)                                           \
    X(OptionalPoint, const QVExecPoint* value)                                                   \
    X(OptionalColor, const QVExecColor* value)                                                   \
    X(Name, QVNameRef value)                                                                     \
    X(StringList, uint32_t count, const QVStringRef* elements)                                   \
    X(UnsignedList, uint32_t count, const uint32_t* elements)                                    \
    X(RealList, uint32_t count, const double* elements)                                          \
    X(PointList, uint32_t count, const QVExecPoint* elements)                                    \
    X(Raw, QVExecValue& value)

// The shapes by name, and one pointer type each.
#define QV_PROPERTY_SHAPE_ENUMERATOR(name, ...) name,
enum class QVPropertyGetterShape : uint8_t {
    None,
    QV_PROPERTY_GETTER_SHAPES(QV_PROPERTY_SHAPE_ENUMERATOR)
};
enum class QVPropertySetterShape : uint8_t {
    None,
    QV_PROPERTY_SETTER_SHAPES(QV_PROPERTY_SHAPE_ENUMERATOR)
};
#undef QV_PROPERTY_SHAPE_ENUMERATOR

#define QV_PROPERTY_GETTER_TYPE(name, ...)                                                       \
    using QVPropertyGet##name = void (*)(QVExecContext&, const QVPropertyTarget&, __VA_ARGS__);
#define QV_PROPERTY_SETTER_TYPE(name, ...)                                                       \
    using QVPropertySet##name = void (*)(QVExecContext&, const QVPropertyTarget&, __VA_ARGS__);
QV_PROPERTY_GETTER_SHAPES(QV_PROPERTY_GETTER_TYPE)
QV_PROPERTY_SETTER_SHAPES(QV_PROPERTY_SETTER_TYPE)
#undef QV_PROPERTY_GETTER_TYPE
#undef QV_PROPERTY_SETTER_TYPE

// A typed getter and the shape it has: a table row names its accessor as it
// is (or nullptr for none), and the dispatcher calls it only in the shape its
// value type demands (a row whose shape does not fit its code stops the
// process). A typed accessor given here is never null.
struct QVPropertyGetter {
#define QV_PROPERTY_GETTER_MEMBER(name, ...) QVPropertyGet##name as##name;
    union {
        void* none;
        QV_PROPERTY_GETTER_SHAPES(QV_PROPERTY_GETTER_MEMBER)
    };
#undef QV_PROPERTY_GETTER_MEMBER
    QVPropertyGetterShape shape;

    constexpr QVPropertyGetter()
        : none(nullptr)
        , shape(QVPropertyGetterShape::None)
    {
    }
    constexpr QVPropertyGetter(std::nullptr_t)
        : QVPropertyGetter()
    {
    }
#define QV_PROPERTY_GETTER_CONSTRUCTOR(name, ...)                                                \
    constexpr QVPropertyGetter(QVPropertyGet##name function)                                     \
        : as##name(function)                                                                     \
        , shape(QVPropertyGetterShape::name)                                                     \
    {                                                                                            \
    }
    QV_PROPERTY_GETTER_SHAPES(QV_PROPERTY_GETTER_CONSTRUCTOR)
#undef QV_PROPERTY_GETTER_CONSTRUCTOR
    explicit operator bool() const { return shape != QVPropertyGetterShape::None; }
};

struct QVPropertySetter {
#define QV_PROPERTY_SETTER_MEMBER(name, ...) QVPropertySet##name as##name;
    union {
        void* none;
        QV_PROPERTY_SETTER_SHAPES(QV_PROPERTY_SETTER_MEMBER)
    };
#undef QV_PROPERTY_SETTER_MEMBER
    QVPropertySetterShape shape;

    constexpr QVPropertySetter()
        : none(nullptr)
        , shape(QVPropertySetterShape::None)
    {
    }
    constexpr QVPropertySetter(std::nullptr_t)
        : QVPropertySetter()
    {
    }
#define QV_PROPERTY_SETTER_CONSTRUCTOR(name, ...)                                                \
    constexpr QVPropertySetter(QVPropertySet##name function)                                     \
        : as##name(function)                                                                     \
        , shape(QVPropertySetterShape::name)                                                     \
    {                                                                                            \
    }
    QV_PROPERTY_SETTER_SHAPES(QV_PROPERTY_SETTER_CONSTRUCTOR)
#undef QV_PROPERTY_SETTER_CONSTRUCTOR
    explicit operator bool() const { return shape != QVPropertySetterShape::None; }
};

// Whether an entry takes part in lookups with its effective flag, and
// whether it answers the property written with a key.
enum class QVPropertyEffectiveForm : uint8_t { No, Yes };
enum class QVPropertyArrayForm : uint8_t { No, Yes };

struct QVPropertyEntry {
    uint32_t id;
    // 1 for the entry that answers "the effective ...".
    uint32_t effective;
    QVPropertyType type;
    // The enumeration, set or custom descriptor of the type, or null.
    const void* typeDescriptor;
    QVPropertyGetter getter;
    QVPropertySetter setter;
    QVPropertyEffectiveForm hasEffective;
    QVPropertyArrayForm arrayForm;
    QVPropertyChunkLevel chunkLevel;
};

struct QVPropertyTable {
    const QVPropertyTable* parent;
    uint32_t count;
    const QVPropertyEntry* entries;
};

// Whether the entry answers the id and array form and, when it has an
// effective form, the effective flag.
bool QVPropertyEntryMatches(
    const QVPropertyEntry& entry, uint32_t id, bool effective, bool array_form);
// The first entry of the table, then of each parent in turn, with the id,
// array form and level asked for and, for an entry with an effective form,
// the effective flag asked for; null when there is none.
const QVPropertyEntry* QVPropertyTableFind(const QVPropertyTable* table, uint32_t id,
    bool effective, bool array_form, QVPropertyChunkLevel level);
// The same over a plain array of entries, the level not compared.
const QVPropertyEntry* QVPropertyEntriesFind(const QVPropertyEntry* entries, uint32_t count,
    uint32_t id, bool effective, bool array_form);
