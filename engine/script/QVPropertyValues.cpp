// The property dispatchers: calling a typed getter and making an execution
// value of what it wrote, converting an incoming value for a typed setter,
// and the enumeration, set and list conversions between them.

#include "QVPropertyValues.h"

#include "QVAutoExecValue.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVNumberForms.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNativeText.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>

#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Both coordinates at this value mark a blank entry in a point list. QVExecParsePointList writes
// the pair for a blank line and QVExecFormatPointList prints nothing for it, so blank lines
// survive a round trip. One coordinate alone at this value is still printed as a number.
constexpr int16_t kNoCoordinate = INT16_MIN;
constexpr QVChar kLineFeed = u'\n';
constexpr QVChar kComma = u',';

// A code or shape outside the tables: the table itself is wrong.
[[noreturn]] void BadEntry(const QVPropertyEntry& entry)
{
    // Prints the type and the id before it aborts, as these two lead to the faulty table row.
    // Callers rely on its not returning: they use the descriptor or record straight after the
    // test.
    fprintf(stderr, "QVProperty: ERROR bad value type %u for property %u\n",
        static_cast<unsigned>(entry.type), static_cast<unsigned>(entry.id));
    abort();
}

// The shape is the tag that tells which function member of the getter is set. Calling through
// another member would use a function pointer of the wrong type, so a mismatch stops the program
// before the call.
void CheckGetter(const QVPropertyEntry& entry, QVPropertyGetterShape shape)
{
    if (entry.getter.shape != shape) BadEntry(entry);
}

void CheckSetter(const QVPropertyEntry& entry, QVPropertySetterShape shape)
{
    if (entry.setter.shape != shape) BadEntry(entry);
}

// Takes over the caller's reference. The old content of r_value is overwritten without a release,
// so it must own nothing; the same holds for the other Store functions here.
void StoreString(QVStringRef x_string, QVExecValue& r_value)
{
    r_value.valueRef = x_string;
    r_value.type = kQVExecValueTypeString;
}

// The shared empty string is retained because the owner of r_value will release it like any other
// string.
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
    // The conversion consumes x_value, so a caller cannot go back to the original afterwards. The
    // string in r_text is a reference the caller owns; the setters receive it in a QVAutoString.
    QVExecValue converted = QVExecValueMakeNone();
    if (!context.ConvertExecValue(x_value, kQVExecValueTypeString, converted)) return false;
    r_text = static_cast<QVStringRef>(converted.valueRef);
    return true;
}

// An incoming untyped value that is empty: the optional forms unset.
bool IsUnset(const QVExecValue& value)
{
    // Emptiness counts only for an untyped value. An empty text that already has the string type
    // is not unset here: SetOptional passes it to the normal setter, where it is converted like
    // any other value.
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

// The descriptor pointer in the table has no type, so the cast relies on the row's type code being
// an enumeration. A null pointer is caught; a descriptor of another kind is not. SetOf and
// CustomOf work the same way.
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
    // The elements are freed before the result is tested, so the list is gone on success and on
    // failure alike and the caller must not touch it again. StoreStringList follows the same rule.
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
    // Unlike a list of numbers, this one also owns a reference to each string, so the release
    // needs the count and not just the array.
    QVExecStringListRelease(x_elements, count);
    if (!made) return false;
    StoreString(text, r_value);
    return true;
}

bool StoreProperList(
    QVExecContext& context, QVProperListRef x_list, QVChar delimiter, QVExecValue& r_value)
{
    // The automatic holder takes the list over at once, which releases it on every path. A null
    // list has length 0 and gives an empty string, not an error.
    QVAutoProperList list(x_list);
    QVAutoString text;
    bool made = QVStringCreateMutable(0, text.Out());
    uint32_t length = list != nullptr ? QVProperListGetLength(list) : 0;
    // The loop stops at the first element that fails. The delimiter goes in front of each element
    // but the first, so three elements get two delimiters and none trails. Any failure in here is
    // reported as out of memory.
    for (uint32_t index = 0; made && index < length; index++) {
        QVAutoString element;
        made = context.ConvertToString(QVProperListFetchElementAtIndex(list, index), element.Out())
            && (index == 0 || QVStringAppendChar(text, delimiter)) && QVStringAppend(text, element);
    }
    list.Reset();
    if (!made) {
        context.ThrowOutOfMemory();
        return false;
    }
    StoreString(text.Take(), r_value);
    return true;
}

bool StoreFormatted(QVExecContext& context, const char* format, const int32_t* values,
    uint32_t count, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    // Any count but 2 reads four values, so the array must hold exactly what the count promises:
    // FormatPair passes 2 and FormatQuad passes 4.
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
    // The descriptor frees what the value holds, whether or not the text was made, but not the
    // block itself. GetCustom allocated the block and deletes it after this returns.
    descriptor.free(context, x_value);
    if (!made) return false;
    StoreString(text, r_value);
    return true;
}

// A zeroed block of the custom type's size, freed with QVMemoryDelete.
void* NewCustomValue(QVExecContext& context, const QVCustomTypeDescriptor& descriptor)
{
    void* block = nullptr;
    // A descriptor with size 0 still gets a block of one byte, so null from this function means
    // failure and nothing else. The out-of-memory error is already thrown by then.
    if (!QVMemoryNew(descriptor.size != 0 ? descriptor.size : 1, &block)) {
        context.ThrowOutOfMemory();
        return nullptr;
    }
    return block;
}

// The getters and setters of the shape, found from the shape.
template<QVPropertyGetterShape kShape> struct GetterOf;
// These templates have no general body, so a shape without a specialization does not compile when
// it is used. The macros below make one for each name in the shape lists.
template<QVPropertySetterShape kShape> struct SetterOf;
// Ties a shape to its member by name: the shape Bool leads to QVPropertyGetter::asBool. The shape
// lists therefore stay the one place to extend, provided the new member follows the same naming.
#define QV_PROPERTY_GETTER_OF(name, ...)                                                           \
    template<> struct GetterOf<QVPropertyGetterShape::name> {                                      \
        [[maybe_unused]] static constexpr auto kMember = &QVPropertyGetter::as##name; \
    };
#define QV_PROPERTY_SETTER_OF(name, ...)                                                           \
    template<> struct SetterOf<QVPropertySetterShape::name> {                                      \
        [[maybe_unused]] static constexpr auto kMember = &QVPropertySetter::as##name; \
    };
QV_PROPERTY_GETTER_SHAPES(QV_PROPERTY_GETTER_OF)
QV_PROPERTY_SETTER_SHAPES(QV_PROPERTY_SETTER_OF)
#undef QV_PROPERTY_GETTER_OF
#undef QV_PROPERTY_SETTER_OF

// The mixed getter shapes close the list; each takes the mixed flag first.
constexpr bool IsMixed(QVPropertyGetterShape shape)
{
    // Depends on the order of the enumeration: everything from MixedBool on counts as mixed. A
    // plain shape added after MixedBool would be called with one argument too many.
    return shape >= QVPropertyGetterShape::MixedBool;
}
// Guards that order at compile time with one shape from each side of the border.
static_assert(
    !IsMixed(QVPropertyGetterShape::Raw) && IsMixed(QVPropertyGetterShape::MixedStringList));

// Calls the entry's getter, which must have the shape.
template<QVPropertyGetterShape kShape, typename... Out>
void CallGetter(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool& r_mixed, Out&... r_out)
{
    CheckGetter(entry, kShape);
    constexpr auto kMember = GetterOf<kShape>::kMember;
    // Just the mixed shapes receive the flag. For a plain shape r_mixed keeps what the caller put
    // in, which is false at each call here, so one getter template serves both kinds.
    if constexpr (IsMixed(kShape))
        (entry.getter.*kMember)(context, target, r_mixed, r_out...);
    else
        (entry.getter.*kMember)(context, target, r_out...);
}

// The type of the value a one-value setter takes.
template<typename Function> struct ValueParameter;
// Matches a setter's function pointer and picks out its third parameter. A setter with more
// parameters, such as one taking a count and an array, does not match and has to be called
// directly, as SetList and SetStringList do.
template<typename Context, typename Target, typename Value>
struct ValueParameter<void (*)(Context, Target, Value)> {
    using Type = Value;
};

// Calls the entry's setter, which must have the shape: with the value, or
// with its address when the shape takes an optional value.
template<QVPropertySetterShape kShape, typename T>
void CallSetter(
    QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target, T& value)
{
    CheckSetter(entry, kShape);
    constexpr auto kMember = SetterOf<kShape>::kMember;
    using Function = std::remove_cv_t<std::remove_reference_t<decltype(entry.setter.*kMember)>>;
    // The parameter type decides how the value is passed. With T as int16_t, a setter that takes
    // const int16_t* gets the address, which is how an optional shape tells a value from null; one
    // that takes int16_t gets the value. SetScalar can thus serve both.
    if constexpr (std::is_same_v<typename ValueParameter<Function>::Type, const T*>)
        (entry.setter.*kMember)(context, target, &value);
    else
        (entry.setter.*kMember)(context, target, value);
}

// Hands the mixed flag to the caller; true when the range has no one value.
bool AnswerMixed(bool* x_mixed, bool mixed)
{
    // The out flag is optional, so null is accepted. The answer is returned as well, which lets a
    // getter leave in the same statement without storing a value.
    if (x_mixed != nullptr) *x_mixed = mixed;
    return mixed;
}

// Writes the union-style field and its type tag together, so the two cannot disagree. The field
// and the tag are template arguments, and the pair has to match for readers of r_value to find the
// value.
template<auto kField, QVExecValueType kType, typename T>
void StoreField(const T& value, QVExecValue& r_value)
{
    r_value.*kField = value;
    r_value.type = kType;
}
// The parameter is a 32-bit integer, so this also serves the 16-bit getters by widening: an
// int16_t of -5 is stored as the int -5. StoreUInt does the same for the 8-bit and 16-bit unsigned
// types.
constexpr auto StoreInt = StoreField<&QVExecValue::intValue, kQVExecValueTypeInt, int32_t>;
constexpr auto StoreUInt = StoreField<&QVExecValue::uintValue, kQVExecValueTypeUInt, uint32_t>;
constexpr auto StoreChar = StoreField<&QVExecValue::charValue, kQVExecValueTypeChar, char>;
constexpr auto StoreColor
    = StoreField<&QVExecValue::colorValue, kQVExecValueTypeColor, QVExecColor>;
constexpr auto StoreRectangle
    = StoreField<&QVExecValue::rectangleValue, kQVExecValueTypeRectangle, QVExecRectangle>;
constexpr auto StorePoint
    = StoreField<&QVExecValue::pointValue, kQVExecValueTypePoint, QVExecPoint>;

// A value the getter handed over, or the empty value of its kind for none.
void StoreAnyValue(QVValueRef x_value, QVExecValue& r_value)
{
    // Null becomes the empty string while the type stays the untyped one. The string is retained,
    // so that the caller owns a reference either way.
    r_value.valueRef = x_value != nullptr ? x_value : QVValueRetain(kQVEmptyString);
    r_value.type = kQVExecValueTypeValue;
}
void StoreStringValue(QVStringRef x_string, QVExecValue& r_value)
{
    StoreString(x_string != nullptr ? x_string : QVValueRetain(kQVEmptyString), r_value);
}
void StoreNameValue(QVNameRef x_name, QVExecValue& r_value)
{
    // For a name, null becomes the empty name and not the empty string, because the type tag says
    // that the reference is a name.
    r_value.valueRef = x_name != nullptr ? x_name : QVValueRetain(kQVEmptyName);
    r_value.type = kQVExecValueTypeName;
}
template<QVExecValueType kType, typename Ref> void StoreOrEmpty(Ref x_value, QVExecValue& r_value)
{
    // Data and arrays have no empty constant here, so null turns into an empty string and the
    // result's type is string, not kType. A reader must not assume the type from the property
    // alone.
    if (x_value == nullptr) return StoreEmpty(r_value);
    r_value.valueRef = x_value;
    r_value.type = kType;
}

// Getters. Each calls the getter of its shape and makes an execution value
// of what it wrote; on the getter's failure nothing is stored and what it
// handed over is released all the same.
using GetFunction = bool (*)(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool* x_mixed, QVExecValue& r_value);

// Stores the getter's answer: a store of the value alone, or one that needs
// the context and the entry and can fail.
template<auto kStore, typename T>
bool StoreAnswer(
    QVExecContext& context, const QVPropertyEntry& entry, const T& value, QVExecValue& r_value)
{
    // The choice is made by signature. StoreInt can be called with a value and a result and needs
    // nothing more; FormatEnum and FormatSet need the context and the entry for their tables and
    // may fail, so their result is passed on.
    if constexpr (std::is_invocable_v<decltype(kStore), const T&, QVExecValue&>) {
        kStore(value, r_value);
        return true;
    } else {
        return kStore(context, entry, value, r_value);
    }
}

// A value of one piece: a number, a flag, a character, a colour, a
// rectangle, a point, a set or enumeration value, or four or two integers.
template<QVPropertyGetterShape kShape, typename T, auto kStore>
bool GetScalar(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    bool* x_mixed, QVExecValue& r_value)
{
    bool mixed = false;
    T value {};
    CallGetter<kShape>(context, entry, target, mixed, value);
    // The error is tested before the flag and the value, as a failed getter's answers mean
    // nothing. A mixed answer returns true with r_value untouched, and QVExecGetProperty supplies
    // the text for it.
    if (context.HasError()) return false;
    if (AnswerMixed(x_mixed, mixed)) return true;
    return StoreAnswer<kStore>(context, entry, value, r_value);
}

// The same, which the getter may leave unset (empty).
template<QVPropertyGetterShape kShape, typename T, auto kStore>
bool GetOptional(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool* x_mixed, QVExecValue& r_value)
{
    bool mixed = false;
    T storage {};
    // The getter receives a pointer to storage that it may fill, and sets the pointer to null to
    // say that the property is unset. The value is read back through the pointer and not from
    // storage, so a getter may also point it elsewhere.
    T* value = &storage;
    CallGetter<kShape>(context, entry, target, mixed, value);
    if (context.HasError()) return false;
    if (AnswerMixed(x_mixed, mixed)) return true;
    if (value != nullptr) return StoreAnswer<kStore>(context, entry, *value, r_value);
    StoreEmpty(r_value);
    return true;
}

// A foundation value the getter hands over.
template<QVPropertyGetterShape kShape, typename Ref, auto kStore>
bool GetReference(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool*, QVExecValue& r_value)
{
    bool mixed = false;
    // The holder owns whatever the getter puts into the slot, so a failing getter leaks nothing.
    // Take gives the reference to kStore, which handles null. The mixed pointer has no name
    // because these getters do not report a mixed range.
    QVAutoValue<Ref> value;
    Ref& slot = value.Out();
    CallGetter<kShape>(context, entry, target, mixed, slot);
    if (context.HasError()) return false;
    kStore(value.Take(), r_value);
    return true;
}

template<QVPropertyGetterShape kShape>
bool GetOptionalString(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool* x_mixed, QVExecValue& r_value)
{
    bool mixed = false;
    QVStringRef storage = nullptr;
    QVStringRef* value = &storage;
    CallGetter<kShape>(context, entry, target, mixed, value);
    // The string is taken into a holder before the error and the flag are tested, so it is
    // released on those paths as well. An unset pointer and a null string both end as the empty
    // string.
    QVAutoString string(value != nullptr ? *value : nullptr);
    // Two early exits share this line: an error returns false, a mixed range returns true without
    // a stored value. After an error the mixed flag is not passed on.
    if (context.HasError() || AnswerMixed(x_mixed, mixed)) return !context.HasError();
    StoreStringValue(string.Take(), r_value);
    return true;
}

// The text of four integers; stored as left, top, width and height when
// `kEdges`, and read as the four edges.
template<bool kEdges>
bool FormatQuad(QVExecContext& context, const QVPropertyEntry&, const QVPropertyQuad& value,
    QVExecValue& r_value)
{
    QVPropertyQuad quad = value;
    // Turns width and height into right and bottom. Stored as 10, 20, 30, 40, the quad prints as
    // 10,20,40,60; without kEdges the four numbers are printed as they are. The sums are made in a
    // copy, as the getter's answer is const.
    if constexpr (kEdges) {
        quad.values[2] += quad.values[0];
        quad.values[3] += quad.values[1];
    }
    return StoreFormatted(context, "%d,%d,%d,%d", quad.values, 4, r_value);
}

bool FormatPair(QVExecContext& context, const QVPropertyEntry&, const QVPropertyPair& pair,
    QVExecValue& r_value)
{
    int32_t values[2] = { pair.x, pair.y };
    return StoreFormatted(context, "%d,%d", values, 2, r_value);
}

bool FormatSet(QVExecContext& context, const QVPropertyEntry& entry, const uint32_t& bits,
    QVExecValue& r_value)
{
    return QVExecFormatSet(context, SetOf(entry), bits, r_value);
}

bool FormatEnum(QVExecContext& context, const QVPropertyEntry& entry, const uint32_t& value,
    QVExecValue& r_value)
{
    return QVExecFormatEnum(context, EnumOf(entry), value, r_value);
}

template<QVPropertyGetterShape kShape>
bool GetCustom(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    bool* x_mixed, QVExecValue& r_value)
{
    // The type's size and functions come from the descriptor, so this code handles the value as a
    // bare block: allocate zeroed, let the getter fill it, make the text, free the content, delete
    // the block.
    const QVCustomTypeDescriptor& descriptor = CustomOf(entry);
    void* value = NewCustomValue(context, descriptor);
    if (value == nullptr) return false;
    bool mixed = false;
    CallGetter<kShape>(context, entry, target, mixed, value);
    bool stored = true;
    // The content is freed exactly once: here for an error or a mixed range, otherwise inside
    // StoreCustom. The block is deleted after both branches.
    if (context.HasError() || AnswerMixed(x_mixed, mixed))
        descriptor.free(context, value);
    else
        stored = StoreCustom(context, descriptor, value, r_value);
    QVMemoryDelete(value);
    // The context is asked again because formatting may have raised an error even though a text
    // came back.
    return stored && !context.HasError();
}

template<QVChar kDelimiter>
bool GetProperList(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, bool*, QVExecValue& r_value)
{
    bool mixed = false;
    // Keeps the list owned until StoreProperList takes it over, which covers the exit on an error
    // in between.
    QVAutoProperList list;
    QVProperListRef& slot = list.Out();
    CallGetter<QVPropertyGetterShape::ProperList>(context, entry, target, mixed, slot);
    if (context.HasError()) return false;
    return StoreProperList(context, list.Take(), kDelimiter, r_value);
}

// A list joined by the delimiter: `kStore` makes its text and frees the
// elements, `kFree` frees them when nothing is stored.
template<QVPropertyGetterShape kShape, typename Element, auto kFree, auto kStore, QVChar kDelimiter>
bool GetList(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    bool* x_mixed, QVExecValue& r_value)
{
    bool mixed = false;
    uint32_t count = 0;
    Element* elements = nullptr;
    CallGetter<kShape>(context, entry, target, mixed, count, elements);
    // On an error or a mixed range nothing takes the elements, so kFree has to release them. On
    // the normal path kStore frees them, so they must not be freed here again.
    if (context.HasError() || AnswerMixed(x_mixed, mixed)) {
        kFree(elements, count);
        return !context.HasError();
    }
    return kStore(context, elements, count, kDelimiter, r_value);
}

// Ignores the count. It is there so that the function has the same form as QVExecStringListRelease
// and either can be the kFree of GetList.
template<typename Element> void FreeElements(Element* x_elements, uint32_t)
{
    QVMemoryDeleteArray(x_elements);
}
template<typename Element, auto kFormat>
bool StoreFormattedList(QVExecContext& context, Element* x_elements, uint32_t count,
    QVChar delimiter, QVExecValue& r_value)
{
    // Binds the formatter at compile time, which gives number lists a store with the same
    // parameters as StoreStringList.
    return StoreList(context, x_elements, count, delimiter, kFormat, r_value);
}

// Names one GetList instance for each shape and delimiter, so the rows of the type table can hold
// it as a plain function pointer.
template<QVPropertyGetterShape kShape, QVChar kDelimiter>
constexpr GetFunction GetStringList
    = GetList<kShape, QVStringRef, QVExecStringListRelease, StoreStringList, kDelimiter>;
// A list of integers, reals or points.
template<QVPropertyGetterShape kShape, typename Element, auto kFormat, QVChar kDelimiter>
constexpr GetFunction GetNumberList = GetList<kShape, Element, FreeElements<Element>,
    StoreFormattedList<Element, kFormat>, kDelimiter>;

bool GetRaw(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    bool*, QVExecValue& r_value)
{
    bool mixed = false;
    // The getter writes a whole execution value, type included, so no conversion follows. The
    // holder releases it on an error; Take gives it up on success.
    QVAutoExecValue value;
    CallGetter<QVPropertyGetterShape::Raw>(context, entry, target, mixed, value.InOut());
    if (context.HasError()) return false;
    r_value = value.Take();
    return true;
}

// Converts the incoming value to the code, consuming it.
bool Convert(QVExecContext& context, QVExecValue& x_value, QVExecValueType type, QVExecValue& r_out)
{
    // The result starts as none, so a failed conversion leaves nothing in it to release.
    r_out = QVExecValueMakeNone();
    return context.ConvertExecValue(x_value, type, r_out);
}

QVPropertySetOutcome Throw(QVExecContext& context, uint32_t error)
{
    // Failed means that the error is already on the context. The setters answer NotConverted when
    // the incoming value could not be turned into the wanted type.
    context.Throw(error);
    return QVPropertySetOutcome::Failed;
}

// Done unless the setter left a failure.
QVPropertySetOutcome AfterSetter(QVExecContext& context)
{
    // Setters return nothing, so the context is the one place where their failure shows. An error
    // that was pending before the call would be taken for the setter's.
    return context.HasError() ? QVPropertySetOutcome::Failed : QVPropertySetOutcome::Done;
}

// A converted signed or unsigned number inside [minimum, maximum].
bool InRange(const QVExecValue& value, int64_t minimum, int64_t maximum)
{
    // Both kinds are widened to 64 bits, so the signed and unsigned limits compare without
    // wrapping. A value that is not a signed integer is read as unsigned, so the caller must have
    // converted it to one of the two.
    int64_t number = value.type == kQVExecValueTypeInt ? int64_t(value.intValue)
                                                       : int64_t(value.uintValue);
    return number >= minimum && number <= maximum;
}

// Setters. Each converts the incoming value, consuming it, for the setter
// of its shape and calls it.
using SetFunction = QVPropertySetOutcome (*)(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value);
using Outcome = QVPropertySetOutcome;

// An optional property: an empty untyped value unsets it, unconverted;
// another is set as `kSet` sets it.
template<QVPropertySetterShape kShape, SetFunction kSet>
Outcome SetOptional(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    // Just the unset case is handled here, and the value is released by hand because no conversion
    // consumes it. The setter then gets null in place of an address, so kShape must be one whose
    // setter takes a pointer.
    if (!IsUnset(x_value)) return kSet(context, entry, target, x_value);
    QVExecValueRelease(x_value);
    CheckSetter(entry, kShape);
    (entry.setter.*SetterOf<kShape>::kMember)(context, target, nullptr);
    return AfterSetter(context);
}

// A value converted to the execution code and read from its field; a
// narrower integer must lie in the range of its type.
template<QVPropertySetterShape kShape, QVExecValueType kType, auto kField, typename T>
Outcome SetScalar(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    QVExecValue converted = QVExecValueMakeNone();
    if (!Convert(context, x_value, kType, converted)) return Outcome::NotConverted;
    using Field = std::remove_reference_t<decltype(converted.*kField)>;
    // The range test is compiled for integers narrower than the execution field. For uint8_t the
    // field is 32 bits wide, so 300 is refused with kQVExecErrorBadRange, where the cast alone
    // would have made it 44. For int32_t, bool and double the types agree or are no integers, and
    // no test is needed.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, Field>) {
        if (!InRange(converted, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
            return Throw(context, kQVExecErrorBadRange);
    }
    T value = static_cast<T>(converted.*kField);
    CallSetter<kShape>(context, entry, target, value);
    return AfterSetter(context);
}

// A foundation value, converted to the execution code and released after
// the setter.
template<QVPropertySetterShape kShape, QVExecValueType kType, typename Ref>
Outcome SetReference(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    QVExecValue converted = QVExecValueMakeNone();
    if (!Convert(context, x_value, kType, converted)) return Outcome::NotConverted;
    auto value = static_cast<Ref>(converted.valueRef);
    CallSetter<kShape>(context, entry, target, value);
    // The converted value is released right after the call, so a setter that wants to keep the
    // reference has to retain it.
    QVExecValueRelease(converted);
    return AfterSetter(context);
}

// The text readers of the four-integer and two-integer forms.
bool ReadRectangle32(QVStringRef text, QVPropertyQuad& r_quad)
{
    int32_t* values = r_quad.values;
    // Text gives four edges and the setter wants a size: 10,20,40,60 becomes 10, 20, 30, 40, the
    // reverse of FormatQuad with kEdges. After a failed read the subtraction still runs, but
    // SetFromText discards the quad.
    bool read = QVUtilStringToRectangle32(text, values[0], values[1], values[2], values[3]);
    // Passed as left, top, width and height.
    values[2] -= values[0];
    values[3] -= values[1];
    return read;
}
bool ReadRectangle(QVStringRef text, QVPropertyQuad& r_quad)
{
    // This form is read in 16 bits and then widened into the 32-bit quad. The edges are passed on
    // as edges, in step with the getter of the same type, which prints the four numbers unchanged.
    int16_t edges[4] = {};
    bool read = QVUtilStringToRectangle(text, edges[0], edges[1], edges[2], edges[3]);
    for (uint32_t index = 0; index < 4; index++)
        r_quad.values[index] = edges[index];
    return read;
}
bool ReadQuad(QVStringRef text, QVPropertyQuad& r_quad)
{
    int16_t numbers[4] = {};
    bool read = QVUtilStringToInt16Quad(text, numbers);
    for (uint32_t index = 0; index < 4; index++)
        r_quad.values[index] = numbers[index];
    return read;
}
bool ReadPair(QVStringRef text, QVPropertyPair& r_pair)
{
    return QVUtilStringToTwoIntegers(text, r_pair.x, r_pair.y);
}

// Integers read from the value's text; text that does not read is the error.
template<QVPropertySetterShape kShape, typename T, bool (*kRead)(QVStringRef, T&), uint32_t kError>
Outcome SetFromText(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return Outcome::NotConverted;
    T value {};
    bool read = kRead(text, value);
    text.Reset();
    if (!read) {
        // The reset comes before the script error is thrown, so the failed read is reported once,
        // with the error that the table row chose.
        QVErrorReset();
        return Throw(context, kError);
    }
    CallSetter<kShape>(context, entry, target, value);
    return AfterSetter(context);
}

Outcome SetSet(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    QVExecValue& x_value)
{
    // Tested before the value is converted, so a wrong table row stops the program before any work
    // is done. CallSetter repeats the test.
    CheckSetter(entry, QVPropertySetterShape::UInt32);
    uint32_t bits = 0;
    if (!QVExecParseSet(context, SetOf(entry), x_value, bits)) return Outcome::NotConverted;
    CallSetter<QVPropertySetterShape::UInt32>(context, entry, target, bits);
    return AfterSetter(context);
}

template<QVPropertySetterShape kShape>
Outcome SetEnum(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    uint32_t value = 0;
    // The parse fails in two ways. Text that matches no name has already thrown
    // kQVExecErrorBadEnum, which makes the outcome Failed; a value that gave no text without an
    // error on the context is NotConverted.
    if (!QVExecParseEnum(context, EnumOf(entry), x_value, value))
        return context.HasError() ? Outcome::Failed : Outcome::NotConverted;
    CallSetter<kShape>(context, entry, target, value);
    return AfterSetter(context);
}

Outcome SetCustom(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    CheckSetter(entry, QVPropertySetterShape::Custom);
    const QVCustomTypeDescriptor& descriptor = CustomOf(entry);
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return Outcome::NotConverted;
    void* value = NewCustomValue(context, descriptor);
    if (value == nullptr) return Outcome::Failed;
    bool parsed = descriptor.parse(context, text, value);
    text.Reset();
    if (parsed) entry.setter.asCustom(context, target, value);
    // The content is freed even when the parse failed, so a descriptor's free function has to cope
    // with a half-filled value. The block starts out zeroed, which gives it known content to work
    // on. The setter has returned by now and must have copied what it keeps.
    descriptor.free(context, value);
    QVMemoryDelete(value);
    if (!parsed) {
        context.SetStatus(kQVExecStatusError);
        return Outcome::NotConverted;
    }
    return AfterSetter(context);
}

template<QVChar kDelimiter>
Outcome SetStringList(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    CheckSetter(entry, QVPropertySetterShape::StringList);
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return Outcome::NotConverted;
    uint32_t count = 0;
    QVStringRef* elements = nullptr;
    bool split = QVExecParseStringList(context, text, kDelimiter, count, elements);
    text.Reset();
    if (!split) return Throw(context, kQVExecErrorBadList);
    // An empty text splits into no elements, and the setter is still called, with count 0 and
    // null: that is how a list is emptied. The strings are released after the call, so the setter
    // retains those it keeps.
    entry.setter.asStringList(context, target, count, elements);
    QVExecStringListRelease(elements, count);
    return AfterSetter(context);
}

// The list readers of the number and point lists.
template<QVChar kDelimiter>
bool ReadUnsignedList(
    QVExecContext& context, QVStringRef text, uint32_t& r_count, uint32_t*& r_elements)
{
    return QVExecParseUnsignedList(context, text, kDelimiter, r_count, r_elements);
}
bool ReadRealList(QVExecContext& context, QVStringRef text, uint32_t& r_count, double*& r_elements)
{
    // The delimiter is fixed here, as the real and point lists are read by lines alone; the
    // unsigned list takes it as a template argument because it exists in both forms.
    return QVExecParseRealList(context, text, kLineFeed, r_count, r_elements);
}
bool ReadPointList(
    QVExecContext& context, QVStringRef text, uint32_t& r_count, QVExecPoint*& r_elements)
{
    return QVExecParsePointList(context, text, kLineFeed, r_count, r_elements);
}
// Adapts the order of the arguments and drops the context, so that this reader fits the kRead
// parameter of SetList.
bool ReadPointListLeniently(
    QVExecContext&, QVStringRef text, uint32_t& r_count, QVExecPoint*& r_elements)
{
    return QVUtilStringToPointList(text, r_elements, r_count);
}

// A list read from the value's text; a list that does not read is the error.
template<QVPropertySetterShape kShape, typename Element,
    bool (*kRead)(QVExecContext&, QVStringRef, uint32_t&, Element*&), uint32_t kError>
Outcome SetList(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    CheckSetter(entry, kShape);
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return Outcome::NotConverted;
    uint32_t count = 0;
    Element* elements = nullptr;
    bool split = kRead(context, text, count, elements);
    text.Reset();
    if (!split) {
        // The reset is compiled just for the rows that report kQVExecErrorBadList, which are the
        // two point lists. The number lists go straight to their range error.
        if constexpr (kError == kQVExecErrorBadList) QVErrorReset();
        return Throw(context, kError);
    }
    (entry.setter.*SetterOf<kShape>::kMember)(context, target, count, elements);
    // The array belongs to this function. The setter borrows it for the length of the call and
    // must copy what it wants to keep.
    QVMemoryDeleteArray(elements);
    return AfterSetter(context);
}

Outcome SetRaw(QVExecContext& context, const QVPropertyEntry& entry, const QVPropertyTarget& target,
    QVExecValue& x_value)
{
    CheckSetter(entry, QVPropertySetterShape::Raw);
    // No conversion takes place, so the setter sees the value with its original type. It is
    // released here afterwards.
    entry.setter.asRaw(context, target, x_value);
    QVExecValueRelease(x_value);
    return AfterSetter(context);
}

// What a value type does: how its getter's answer becomes an execution
// value, and how an incoming value is converted for its setter (none for
// the read-only types). A chunk form's row sets as its plain form does.
struct TypeRecord {
    // Serves as the index key: the order of the rows in the table has no effect, as
    // IndexTypeRecords places each by this code.
    QVPropertyType type;
    GetFunction get;
    // Null marks a read-only type. QVExecSetProperty aborts on it, so a property that cannot be
    // set must be turned away before that call.
    SetFunction set;
};

using GetShape = QVPropertyGetterShape;
using SetShape = QVPropertySetterShape;

// The setters that several types share.
constexpr SetFunction kSetBool
    = SetScalar<SetShape::Bool, kQVExecValueTypeBool, &QVExecValue::boolValue, bool>;
// Two layers with the same shape: the outer one handles the empty value and the inner one converts
// and stores the rest. The shape has to be given twice, and the two must agree.
constexpr SetFunction kSetOptionalBool = SetOptional<SetShape::OptionalBool,
    SetScalar<SetShape::OptionalBool, kQVExecValueTypeBool, &QVExecValue::boolValue, bool>>;
constexpr SetFunction kSetInt16
    = SetScalar<SetShape::Int16, kQVExecValueTypeInt, &QVExecValue::intValue, int16_t>;
constexpr SetFunction kSetOptionalInt16 = SetOptional<SetShape::OptionalInt16,
    SetScalar<SetShape::OptionalInt16, kQVExecValueTypeInt, &QVExecValue::intValue, int16_t>>;
constexpr SetFunction kSetUInt16
    = SetScalar<SetShape::UInt16, kQVExecValueTypeUInt, &QVExecValue::uintValue, uint16_t>;
constexpr SetFunction kSetOptionalUInt16 = SetOptional<SetShape::OptionalUInt16,
    SetScalar<SetShape::OptionalUInt16, kQVExecValueTypeUInt, &QVExecValue::uintValue, uint16_t>>;
constexpr SetFunction kSetOptionalUInt8 = SetOptional<SetShape::OptionalUInt8,
    SetScalar<SetShape::OptionalUInt8, kQVExecValueTypeUInt, &QVExecValue::uintValue, uint8_t>>;
constexpr SetFunction kSetOptionalUInt32 = SetOptional<SetShape::OptionalUInt32,
    SetScalar<SetShape::OptionalUInt32, kQVExecValueTypeUInt, &QVExecValue::uintValue, uint32_t>>;
constexpr SetFunction kSetOptionalString = SetOptional<SetShape::OptionalString,
    SetReference<SetShape::OptionalString, kQVExecValueTypeString, QVStringRef>>;
constexpr SetFunction kSetCustom = SetCustom;
// An enumeration travels as its number through the UInt32 shape, so it needs no setter shape of
// its own; the names stay in the descriptor.
constexpr SetFunction kSetEnum = SetEnum<SetShape::UInt32>;
constexpr SetFunction kSetOptionalEnum
    = SetOptional<SetShape::OptionalUInt32, SetEnum<SetShape::OptionalUInt32>>;
constexpr SetFunction kSetIntegerListByCommas
    = SetList<SetShape::UnsignedList, uint32_t, ReadUnsignedList<kComma>, kQVExecErrorBadRange>;
constexpr SetFunction kSetStringListByCommas = SetStringList<kComma>;

// One row a type.
constexpr TypeRecord kTypeRecords[] = {
    { kQVPropertyTypeAny, GetReference<GetShape::Value, QVValueRef, StoreAnyValue>,
        SetReference<SetShape::Value, kQVExecValueTypeValue, QVValueRef> },
    { kQVPropertyTypeBool, GetScalar<GetShape::Bool, bool, StoreBool>, kSetBool },
    { kQVPropertyTypeInt16, GetScalar<GetShape::Int16, int16_t, StoreInt>, kSetInt16 },
    { kQVPropertyTypeInt32, GetScalar<GetShape::Int32, int32_t, StoreInt>,
        SetScalar<SetShape::Int32, kQVExecValueTypeInt, &QVExecValue::intValue, int32_t> },
    { kQVPropertyTypeUIntReadOnly, GetScalar<GetShape::UInt32, uint32_t, StoreUInt>, nullptr },
    { kQVPropertyTypeUInt16, GetScalar<GetShape::UInt16, uint16_t, StoreUInt>, kSetUInt16 },
    { kQVPropertyTypeUInt32, GetScalar<GetShape::UInt32, uint32_t, StoreUInt>,
        SetScalar<SetShape::UInt32, kQVExecValueTypeUInt, &QVExecValue::uintValue, uint32_t> },
    { kQVPropertyTypeDouble, GetScalar<GetShape::Double, double, StoreDouble>,
        SetScalar<SetShape::Double, kQVExecValueTypeDouble, &QVExecValue::doubleValue, double> },
    { kQVPropertyTypeChar, GetScalar<GetShape::Char, char, StoreChar>,
        SetScalar<SetShape::Char, kQVExecValueTypeChar, &QVExecValue::charValue, char> },
    { kQVPropertyTypeString, GetReference<GetShape::String, QVStringRef, StoreStringValue>,
        SetReference<SetShape::String, kQVExecValueTypeString, QVStringRef> },
    { kQVPropertyTypeData,
        GetReference<GetShape::Data, QVDataRef, StoreOrEmpty<kQVExecValueTypeData, QVDataRef>>,
        SetReference<SetShape::Data, kQVExecValueTypeData, QVDataRef> },
    { kQVPropertyTypeColor, GetScalar<GetShape::Color, QVExecColor, StoreColor>,
        SetScalar<SetShape::Color, kQVExecValueTypeColor, &QVExecValue::colorValue, QVExecColor> },
    { kQVPropertyTypeRectangle, GetScalar<GetShape::Rectangle, QVExecRectangle, StoreRectangle>,
        SetScalar<SetShape::Rectangle, kQVExecValueTypeRectangle, &QVExecValue::rectangleValue,
            QVExecRectangle> },
    { kQVPropertyTypeRectangle32, GetScalar<GetShape::Quad, QVPropertyQuad, FormatQuad<true>>,
        SetFromText<SetShape::Quad, QVPropertyQuad, ReadRectangle32, kQVExecErrorBadRectangle> },
    { kQVPropertyTypePoint, GetScalar<GetShape::Point, QVExecPoint, StorePoint>,
        SetScalar<SetShape::Point, kQVExecValueTypePoint, &QVExecValue::pointValue, QVExecPoint> },
    { kQVPropertyTypePoint32, GetScalar<GetShape::Pair, QVPropertyPair, FormatPair>,
        SetFromText<SetShape::Pair, QVPropertyPair, ReadPair, kQVExecErrorBadPoint> },
    { kQVPropertyTypeQuadRectangleSyntax,
        GetScalar<GetShape::Quad, QVPropertyQuad, FormatQuad<false>>,
        SetFromText<SetShape::Quad, QVPropertyQuad, ReadRectangle, kQVExecErrorBadRectangle> },
    { kQVPropertyTypeQuad, GetScalar<GetShape::Quad, QVPropertyQuad, FormatQuad<false>>,
        SetFromText<SetShape::Quad, QVPropertyQuad, ReadQuad, kQVExecErrorBadRectangle> },
    { kQVPropertyTypeArray,
        GetReference<GetShape::Array, QVArrayRef, StoreOrEmpty<kQVExecValueTypeArray, QVArrayRef>>,
        SetReference<SetShape::Array, kQVExecValueTypeArray, QVArrayRef> },
    { kQVPropertyTypeSet, GetScalar<GetShape::UInt32, uint32_t, FormatSet>, SetSet },
    { kQVPropertyTypeEnum, GetScalar<GetShape::UInt32, uint32_t, FormatEnum>, kSetEnum },
    { kQVPropertyTypeCustom, GetCustom<GetShape::Custom>, kSetCustom },
    { kQVPropertyTypeOptionalBool, GetOptional<GetShape::OptionalBool, bool, StoreBool>,
        kSetOptionalBool },
    { kQVPropertyTypeOptionalUInt8, GetOptional<GetShape::OptionalUInt8, uint8_t, StoreUInt>,
        kSetOptionalUInt8 },
    { kQVPropertyTypeOptionalInt16, GetOptional<GetShape::OptionalInt16, int16_t, StoreInt>,
        kSetOptionalInt16 },
    { kQVPropertyTypeOptionalUInt16, GetOptional<GetShape::OptionalUInt16, uint16_t, StoreUInt>,
        kSetOptionalUInt16 },
    { kQVPropertyTypeOptionalUInt32, GetOptional<GetShape::OptionalUInt32, uint32_t, StoreUInt>,
        kSetOptionalUInt32 },
    { kQVPropertyTypeOptionalDouble, GetOptional<GetShape::OptionalDouble, double, StoreDouble>,
        SetOptional<SetShape::OptionalDouble,
            SetScalar<SetShape::OptionalDouble, kQVExecValueTypeDouble, &QVExecValue::doubleValue,
                double>> },
    { kQVPropertyTypeOptionalString, GetOptionalString<GetShape::OptionalString>,
        kSetOptionalString },
    { kQVPropertyTypeOptionalRectangle,
        GetOptional<GetShape::OptionalRectangle, QVExecRectangle, StoreRectangle>,
        SetOptional<SetShape::OptionalRectangle,
            SetScalar<SetShape::OptionalRectangle, kQVExecValueTypeRectangle,
                &QVExecValue::rectangleValue, QVExecRectangle>> },
    { kQVPropertyTypeOptionalPoint, GetOptional<GetShape::OptionalPoint, QVExecPoint, StorePoint>,
        SetOptional<SetShape::OptionalPoint,
            SetScalar<SetShape::OptionalPoint, kQVExecValueTypePoint, &QVExecValue::pointValue,
                QVExecPoint>> },
    { kQVPropertyTypeOptionalColor, GetOptional<GetShape::OptionalColor, QVExecColor, StoreColor>,
        SetOptional<SetShape::OptionalColor,
            SetScalar<SetShape::OptionalColor, kQVExecValueTypeColor, &QVExecValue::colorValue,
                QVExecColor>> },
    { kQVPropertyTypeOptionalEnum, GetOptional<GetShape::OptionalUInt32, uint32_t, FormatEnum>,
        kSetOptionalEnum },
    { kQVPropertyTypeName, GetReference<GetShape::Name, QVNameRef, StoreNameValue>,
        SetReference<SetShape::Name, kQVExecValueTypeName, QVNameRef> },
    { kQVPropertyTypeProperListByLines, GetProperList<kLineFeed>, nullptr },
    { kQVPropertyTypeStringListByLines, GetStringList<GetShape::StringList, kLineFeed>,
        SetStringList<kLineFeed> },
    { kQVPropertyTypeIntegerListByLines,
        GetNumberList<GetShape::IntegerList, int32_t, QVExecFormatIntegerList, kLineFeed>,
        SetList<SetShape::UnsignedList, uint32_t, ReadUnsignedList<kLineFeed>,
            kQVExecErrorBadRange> },
    { kQVPropertyTypeRealListByLines,
        GetNumberList<GetShape::RealList, double, QVExecFormatRealList, kLineFeed>,
        SetList<SetShape::RealList, double, ReadRealList, kQVExecErrorBadRange> },
    { kQVPropertyTypePointListByLines,
        GetNumberList<GetShape::PointList, QVExecPoint, QVExecFormatPointList, kLineFeed>,
        SetList<SetShape::PointList, QVExecPoint, ReadPointList, kQVExecErrorBadList> },
    { kQVPropertyTypeProperListByCommas, GetProperList<kComma>, nullptr },
    { kQVPropertyTypeIntegerListByCommas,
        GetNumberList<GetShape::IntegerList, int32_t, QVExecFormatIntegerList, kComma>,
        kSetIntegerListByCommas },
    { kQVPropertyTypeStringListByCommas, GetStringList<GetShape::StringList, kComma>,
        kSetStringListByCommas },
    { kQVPropertyTypeMixedBool, GetScalar<GetShape::MixedBool, bool, StoreBool>, kSetBool },
    { kQVPropertyTypeMixedInt16, GetScalar<GetShape::MixedInt16, int16_t, StoreInt>, kSetInt16 },
    { kQVPropertyTypeMixedUInt, GetScalar<GetShape::MixedUInt32, uint32_t, StoreUInt>, nullptr },
    { kQVPropertyTypeMixedUInt16, GetScalar<GetShape::MixedUInt16, uint16_t, StoreUInt>,
        kSetUInt16 },
    { kQVPropertyTypeMixedUIntAlternate, GetScalar<GetShape::MixedUInt32, uint32_t, StoreUInt>,
        nullptr },
    { kQVPropertyTypeMixedOptionalBool, GetOptional<GetShape::MixedOptionalBool, bool, StoreBool>,
        kSetOptionalBool },
    { kQVPropertyTypeMixedOptionalInt16,
        GetOptional<GetShape::MixedOptionalInt16, int16_t, StoreInt>, kSetOptionalInt16 },
    { kQVPropertyTypeMixedOptionalInt32,
        GetOptional<GetShape::MixedOptionalInt32, int32_t, StoreInt>, nullptr },
    { kQVPropertyTypeMixedOptionalUInt8,
        GetOptional<GetShape::MixedOptionalUInt8, uint8_t, StoreUInt>, kSetOptionalUInt8 },
    { kQVPropertyTypeMixedOptionalUInt16,
        GetOptional<GetShape::MixedOptionalUInt16, uint16_t, StoreUInt>, kSetOptionalUInt16 },
    { kQVPropertyTypeMixedOptionalUInt32,
        GetOptional<GetShape::MixedOptionalUInt32, uint32_t, StoreUInt>, kSetOptionalUInt32 },
    { kQVPropertyTypeMixedOptionalString, GetOptionalString<GetShape::MixedOptionalString>,
        kSetOptionalString },
    { kQVPropertyTypeMixedCustom, GetCustom<GetShape::MixedCustom>, kSetCustom },
    { kQVPropertyTypeMixedEnum, GetScalar<GetShape::MixedUInt32, uint32_t, FormatEnum>, kSetEnum },
    { kQVPropertyTypeMixedOptionalEnum,
        GetOptional<GetShape::MixedOptionalUInt32, uint32_t, FormatEnum>, kSetOptionalEnum },
    { kQVPropertyTypeMixedIntegerListByCommas,
        GetNumberList<GetShape::MixedIntegerList, int32_t, QVExecFormatIntegerList, kComma>,
        kSetIntegerListByCommas },
    { kQVPropertyTypeMixedStringListByCommas, GetStringList<GetShape::MixedStringList, kComma>,
        kSetStringListByCommas },
    { kQVPropertyTypeMixedIntegerListByLines,
        GetNumberList<GetShape::MixedIntegerList, int32_t, QVExecFormatIntegerList, kLineFeed>,
        nullptr },
    { kQVPropertyTypeRaw, GetRaw, SetRaw },
    { kQVPropertyTypePointListLenient,
        GetNumberList<GetShape::PointList, QVExecPoint, QVExecFormatPointList, kLineFeed>,
        SetList<SetShape::PointList, QVExecPoint, ReadPointListLeniently, kQVExecErrorBadList> },
};

// The rows by type code. Building it checks that no code has two rows and
// that every code from 0 to the last has one, but for the codes the type
// list leaves out.
constexpr uint32_t kTypeCodeCount = kQVPropertyTypePointListLenient + 1;
// A code listed here must have no row. When a type is added under one of these codes, the code has
// to leave this list, or the build stops at the assertion below.
constexpr uint32_t kUnusedTypeCodes[] = { 6, 7, 19, 40, 45 };

struct TypeIndex {
    const TypeRecord* records[kTypeCodeCount] {};
    // Starts true and can only be cleared, so one fault anywhere in the building is enough to fail
    // the assertion.
    bool complete { true };
};

constexpr TypeIndex IndexTypeRecords()
{
    TypeIndex index;
    for (const TypeRecord& record : kTypeRecords) {
        // Two faults are caught here: a code past the last one, and a second row for the same
        // code. The count is taken from kQVPropertyTypePointListLenient, so that type has to keep
        // the highest code.
        if (record.type >= kTypeCodeCount || index.records[record.type] != nullptr)
            index.complete = false;
        else
            index.records[record.type] = &record;
    }
    uint32_t rows = 0;
    for (const TypeRecord* record : index.records)
        rows += record != nullptr ? 1 : 0;
    for (uint32_t code : kUnusedTypeCodes)
        if (index.records[code] != nullptr) index.complete = false;
    // Rows are unique and the unused codes have none, so the two numbers add up to the total
    // exactly when each remaining code has a row. Were there 60 codes, 5 of them unused, 55 rows
    // would be needed, and one forgotten type would leave 54.
    if (rows + std::size(kUnusedTypeCodes) != kTypeCodeCount) index.complete = false;
    return index;
}

constexpr TypeIndex kTypeIndex = IndexTypeRecords();
static_assert(kTypeIndex.complete, "each property value type has one row");

const TypeRecord& RecordOf(const QVPropertyEntry& entry)
{
    // The assertion covers the table of types, not the property tables that refer to it, so each
    // entry's code is still tested at run time before it is used as an index.
    if (entry.type >= kTypeCodeCount || kTypeIndex.records[entry.type] == nullptr) BadEntry(entry);
    return *kTypeIndex.records[entry.type];
}

} // namespace

bool QVExecGetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& r_value)
{
    // The getter works on a fresh value, so r_value stays untouched when it fails. On success
    // r_value is overwritten without a release and should own nothing beforehand.
    QVExecValue value = QVExecValueMakeNone();
    bool mixed = false;
    if (!RecordOf(entry).get(context, entry, target, &mixed, value)) return false;
    // A range without one common value answers the word "mixed" as a string, whatever type the
    // property has. Nothing was stored in value in that case, so nothing is lost by leaving it.
    if (mixed) return StoreCString(context, "mixed", r_value);
    r_value = value;
    return true;
}

QVPropertySetOutcome QVExecSetProperty(QVExecContext& context, const QVPropertyEntry& entry,
    const QVPropertyTarget& target, QVExecValue& x_value)
{
    // The read-only types have no setter shape.
    SetFunction set = RecordOf(entry).set;
    if (set == nullptr) BadEntry(entry);
    return set(context, entry, target, x_value);
}

bool QVExecParseEnum(QVExecContext& context, const QVEnumDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_value)
{
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return false;
    // The first visible entry that matches wins, without regard to case. Hidden entries are passed
    // over here, while QVExecFormatEnum does not look at the flag: a hidden value can be read as a
    // name but not set by it.
    for (uint32_t index = 0; index < descriptor.count; index++) {
        const QVEnumEntry& entry = descriptor.entries[index];
        if (entry.hidden == 0
            && QVStringIsEqualToCString(text, entry.name, kQVStringCompareCaseless)) {
            r_value = entry.value;
            return true;
        }
    }
    text.Reset();
    context.Throw(kQVExecErrorBadEnum);
    return false;
}

bool QVExecFormatEnum(
    QVExecContext& context, const QVEnumDescriptor& descriptor, uint32_t value, QVExecValue& r_value)
{
    // When several entries share a value, the first in the table gives the name. A value with no
    // entry returns true and leaves r_value as it was, which is none when the call comes from
    // QVExecGetProperty.
    for (uint32_t index = 0; index < descriptor.count; index++) {
        if (descriptor.entries[index].value == value)
            return StoreCString(context, descriptor.entries[index].name, r_value);
    }
    return true;
}

bool QVExecParseSet(QVExecContext& context, const QVSetDescriptor& descriptor,
    QVExecValue& x_value, uint32_t& r_bits)
{
    QVAutoString text;
    if (!TextOf(context, x_value, text.Out())) return false;
    uint32_t count = 0;
    QVStringRef* elements = nullptr;
    // An empty text means the empty set. It skips the split, so count stays 0 and elements null,
    // the loop does not run and the release below accepts the null array.
    bool split = QVStringIsEmpty(text) || QVExecParseStringList(context, text, kComma, count, elements);
    text.Reset();
    if (!split) {
        context.ThrowOutOfMemory();
        return false;
    }
    uint32_t bits = 0;
    for (uint32_t element = 0; element < count; element++) {
        // Names are compared exactly here, case included, unlike those of an enumeration. A name
        // that is not in the table adds no bit and raises no error, and a repeated name sets the
        // same bit again.
        for (uint32_t index = 0; index < descriptor.count; index++) {
            const QVSetEntry& entry = descriptor.entries[index];
            if (QVStringIsEqualToCString(elements[element], entry.name, kQVStringCompareExact)) {
                // With entries "a", "b" and "c" at bits 0, 1 and 2, the text "a,c" gives 1 + 4 =
                // 5. The remainder keeps the shift below the width of the integer, as a shift by
                // 32 or more is undefined.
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
    // The names come out in the order of the table, not in the order in which they were set: 5
    // gives "a,c" even if the text was "c,a". No bits give an empty string.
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
    // The callback appends one element and answers whether that worked; the first failure ends the
    // loop. The delimiter precedes each element but the first, so an element that appends nothing
    // still keeps its place.
    for (uint32_t index = 0; made && index < count; index++)
        made = (index == 0 || QVStringAppendChar(text, delimiter)) && append(text, index);
    // The working string is given up in either branch: on success the copy takes it over and
    // r_text gets the result, on failure it is released if it was made at all.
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
            // A null string counts as empty and not as a failure: "a", null and "b" joined by
            // commas give "a,,b".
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
            // Appends nothing for the blank mark, so the entry becomes an empty line and the
            // points after it keep their positions.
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
    // Collects the start of each element plus one final mark, so n elements give n + 1 numbers.
    // For "a,b" these are 0, 2 and 4; for "a," they are 0, 2 and 3, where the last element is
    // empty.
    uint32_t length = QVStringGetLength(text);
    r_starts.clear();
    r_starts.push_back(0);
    uint32_t offset = 0;
    uint32_t found = 0;
    // After a trailing delimiter the offset equals the length, which is still a valid place to
    // search from and finds nothing. Since each find moves the offset past the match, the loop
    // ends.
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
    // No elements is a success with a null array, so callers must tell failure by the result and
    // not by the pointer.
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
    // One trailing delimiter is dropped, not all of them: "1,2," has two elements, "1,2,," has
    // three with an empty last one, and "," alone has one empty element. The string list keeps its
    // trailing empty element instead.
    if (native.back() == static_cast<char>(delimiter)) native.pop_back();
    uint32_t count = 1;
    for (char character : native)
        count += character == static_cast<char>(delimiter) ? 1 : 0;
    Element* elements = nullptr;
    if (!NewArray(count, elements)) return false;
    size_t start = 0;
    for (uint32_t index = 0; index < count; index++) {
        // The last element has no delimiter after it and runs to the end of the text. Count was
        // taken from the same delimiters, so the loop stops before start can pass the end.
        size_t end = native.find(static_cast<char>(delimiter), start);
        if (end == std::string::npos) end = native.size();
        QVCharRange element(native.data() + start, static_cast<uint32_t>(end - start));
        // One element that does not read rejects the whole list. The outputs were cleared at the
        // top and are filled at the very end, so the caller gets count 0 and null and has nothing
        // to free.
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
    // An element of length 0 passes the loop at once and counts as blank.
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
    // Without this exit the split would give one empty element; an empty text has to mean an empty
    // list.
    if (QVStringIsEmpty(text)) return true;
    std::vector<uint32_t> starts;
    SplitRanges(text, delimiter, starts);
    auto count = static_cast<uint32_t>(starts.size() - 1);
    QVStringRef* elements = nullptr;
    if (!NewArray(count, elements)) return false;
    for (uint32_t index = 0; index < count; index++) {
        // Each range ends one before the next start, which leaves the delimiter out. For "a,b"
        // with the starts 0, 2 and 4 the lengths are 2 - 1 - 0 = 1 and 4 - 1 - 2 = 1.
        QVRange range = { starts[index], starts[index + 1] - 1 - starts[index] };
        if (!QVStringCopySubstring(text, range, &elements[index])) {
            // Releases the strings made so far, which are those before index, and then the array.
            // The outputs still hold 0 and null at this point.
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
    // An empty element reads as 0, so "1,,3" gives 1, 0 and 3. The number is read as signed and
    // then cast, so -1 is kept as 4294967295; the matching getter reads signed integers.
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
        // The parser works on a copy of the range and moves its start along, so a length of 0
        // afterwards shows that the whole element was used. Anything left behind the number fails
        // the element and with it the list.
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
        // Set before the test for blanks, so a blank line returns with the mark already in place.
        r_point = { kNoCoordinate, kNoCoordinate };
        if (element.length == 0 || IsBlank(element)) return true;
        // An element is a slice of the whole text with no terminator of its own, so it is copied
        // before it is handed over as a C string. The string made from it is released whether or
        // not the point could be read.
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
    // A null array is accepted, which spares the callers a test for empty lists. Null strings
    // inside the array are skipped, but count must not go beyond the entries that were filled in.
    if (x_elements == nullptr) return;
    for (uint32_t index = 0; index < count; index++) {
        if (x_elements[index] != nullptr) QVValueRelease(x_elements[index]);
    }
    QVMemoryDeleteArray(x_elements);
}
