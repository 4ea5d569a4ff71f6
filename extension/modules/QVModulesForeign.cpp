// The foreign module's zero-terminated string types, through which foreign
// handlers take and return C text, and the Java module, whose conversions
// need a Java virtual machine that this platform never starts.
//
// A string slot holds one pointer. The buffers the types make (copies and
// exports) come from the C run time's malloc, because the finaliser frees
// with free what native code hands over as well.

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVBridges.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Chooses the unit type and the converter at compile time. UTF16 text is held in QVChar units,
// while Native and UTF8 both use char and differ in how they are converted.
enum class Encoding { Native, UTF16, UTF8 };

// A typed view of a slot: contents is the address of the slot, not of the text. Slot returns a
// reference, so one accessor serves both to read the pointer and to replace it.
template<Encoding kEncoding> struct Text {
    using Unit = std::conditional_t<kEncoding == Encoding::UTF16, QVChar, char>;

    static void*& Slot(void* contents) { return *static_cast<void**>(contents); }

    static const Unit* Units(void* contents) { return static_cast<const Unit*>(Slot(contents)); }

    // Counts units up to the terminator, not characters: a two-byte UTF-8 character counts 2. The
    // pointer must not be null; Copy, Hash and Import deal with null before they call this.
    static size_t Length(const Unit* units)
    {
        size_t length = 0;
        while (units[length] != 0)
            length++;
        return length;
    }
};

QVTypeInfoRef s_nullInZStringError = nullptr;
// Filled in the order native, UTF-16, UTF-8. The accessors below use fixed indexes, so the
// descriptor and name arrays in QVForeignModuleInitialize must keep that order.
QVTypeInfoRef s_stringTypes[3] = {};

const QVForeignPrimitiveType kPointerLayout[] = { kQVForeignPrimitiveTypePointer };

bool Initialize(void* contents)
{
    *static_cast<void**>(contents) = nullptr;
    return true;
}

// Nulls the slot after freeing, so a second call frees null, which does nothing. Import relies on
// this: a slot whose buffer it released can still be finalised.
void Finalize(void* contents)
{
    std::free(*static_cast<void**>(contents));
    *static_cast<void**>(contents) = nullptr;
}

bool Defined(void* contents)
{
    return *static_cast<void**>(contents) != nullptr;
}

// Hands the buffer on by copying the pointer alone. The source slot keeps its value, so after a
// move just one of the two may be finalised; doing both would free one buffer twice.
bool Move(const QVForeignTypeDescriptor*, void* source, void* target)
{
    *static_cast<void**>(target) = *static_cast<void**>(source);
    return true;
}

// Gives the target a buffer of its own, so that both slots can be finalised. The target's former
// pointer is overwritten without being freed, so it must own nothing beforehand.
template<Encoding kEncoding> bool Copy(const QVForeignTypeDescriptor*, void* source, void* target)
{
    using T = Text<kEncoding>;
    const typename T::Unit* units = T::Units(source);
    if (units == nullptr) {
        T::Slot(target) = nullptr;
        return true;
    }
    // The terminator is copied too: "abc" in char units has length 3 and takes (3 + 1) * 1 = 4
    // bytes. An empty string still gets a buffer of one unit and so stays distinct from null.
    size_t bytes = (T::Length(units) + 1) * sizeof(typename T::Unit);
    void* copy = std::malloc(bytes);
    if (copy == nullptr) return QVErrorThrowOutOfMemory();
    std::memcpy(copy, units, bytes);
    T::Slot(target) = copy;
    return true;
}

template<Encoding kEncoding>
bool Equal(const QVForeignTypeDescriptor*, void* left, void* right, bool* r_equal)
{
    using T = Text<kEncoding>;
    const typename T::Unit* a = T::Units(left);
    const typename T::Unit* b = T::Units(right);
    // Null equals only null. A null slot and an empty string differ here, although Import turns
    // both into the empty string.
    if (a == nullptr || b == nullptr) {
        *r_equal = a == b;
        return true;
    }
    // Stops at the first difference or at the end of a, and the last comparison decides: "ab"
    // against "abc" stops at index 2 with 0 against 'c' and is unequal. The loop cannot pass the
    // end of b, since a 0 there differs from a non-zero unit of a.
    size_t index = 0;
    while (a[index] != 0 && a[index] == b[index])
        index++;
    *r_equal = a[index] == b[index];
    return true;
}

// Hashes the units without the terminator. Slots that Equal calls equal hold the same units and so
// hash alike; null hashes to 0.
template<Encoding kEncoding>
bool Hash(const QVForeignTypeDescriptor*, void* contents, uint32_t* r_hash)
{
    using T = Text<kEncoding>;
    const typename T::Unit* units = T::Units(contents);
    *r_hash
        = units == nullptr ? 0 : QVHashBytes(units, T::Length(units) * sizeof(typename T::Unit));
    return true;
}

// Makes a string value that the caller owns; Describe releases its own. When the creation fails,
// the slot is untouched, so a buffer meant for release still belongs to the caller.
template<Encoding kEncoding>
bool Import(const QVForeignTypeDescriptor*, void* contents, bool release, QVValueRef* r_value)
{
    using T = Text<kEncoding>;
    const typename T::Unit* units = T::Units(contents);
    QVStringRef string = nullptr;
    bool made;
    if (units == nullptr) {
        made = QVStringCopy(kQVEmptyString, &string);
    } else {
        uint32_t length = static_cast<uint32_t>(T::Length(units));
        if constexpr (kEncoding == Encoding::UTF16)
            made = QVStringCreateWithChars(units, length, &string);
        else if constexpr (kEncoding == Encoding::UTF8)
            made = QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(units), length,
                kQVStringEncodingUTF8, false, &string);
        else
            made = QVStringCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(units), length, &string);
    }
    if (!made) return false;
    // A buffer handed over ends with the import.
    if (release) Finalize(contents);
    *r_value = string;
    return true;
}

// Converts into a buffer of the string library and then copies that into one from malloc, since
// the first goes back through QVMemoryDeallocate and Finalize uses free. The value is released
// only on success; after a failure the caller still holds it and the slot is unchanged.
template<Encoding kEncoding>
bool Export(const QVForeignTypeDescriptor*, QVValueRef value, bool release, void* contents)
{
    using T = Text<kEncoding>;
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeString) return false;
    auto string = static_cast<QVStringRef>(value);
    // A U+0000 inside the text would end the C string early: "a", U+0000, "b" would read back as
    // "a". Such a string is refused before anything is converted.
    uint32_t found;
    if (QVStringFirstIndexOfChar(string, 0, 0, kQVStringCompareExact, &found))
        return QVErrorCreateAndThrow(s_nullInZStringError, nullptr);

    void* converted = nullptr;
    uint32_t count = 0;
    bool done;
    if constexpr (kEncoding == Encoding::UTF16) {
        QVChar* units;
        done = QVStringConvertToUnicode(string, &units, &count);
        converted = units;
    } else if constexpr (kEncoding == Encoding::UTF8) {
        char* bytes;
        done = QVStringConvertToUTF8(string, &bytes, &count);
        converted = bytes;
    } else {
        QVNativeChar* chars;
        done = QVStringConvertToNative(string, &chars, &count);
        converted = chars;
    }
    if (!done) return false;
    // The count leaves out the terminator, so one unit is added here and written by hand below:
    // count 3 in char units allocates 4 bytes and buffer[3] becomes 0. The count is widened before
    // the addition, so where size_t is wider the sum cannot wrap in 32 bits.
    size_t bytes = (size_t(count) + 1) * sizeof(typename T::Unit);
    auto* buffer = static_cast<typename T::Unit*>(std::malloc(bytes));
    if (buffer == nullptr) {
        QVMemoryDeallocate(converted);
        return QVErrorThrowOutOfMemory();
    }
    if (count > 0) std::memcpy(buffer, converted, count * sizeof(typename T::Unit));
    buffer[count] = 0;
    QVMemoryDeallocate(converted);
    T::Slot(contents) = buffer;
    if (release) QVValueRelease(value);
    return true;
}

template<Encoding kEncoding>
bool Describe(const QVForeignTypeDescriptor* descriptor, void* contents, QVStringRef* r_text)
{
    // Import is told not to release, so describing a slot leaves its buffer in place. The
    // temporary string is released whether or not the formatting succeeds.
    QVValueRef string;
    if (!Import<kEncoding>(descriptor, contents, false, &string)) return false;
    bool done = QVStringFormat(r_text, "<foreign string \"%@\">", string);
    QVValueRelease(string);
    return done;
}

template<Encoding kEncoding> QVForeignTypeDescriptor Descriptor()
{
    // Members not assigned below stay zero. The callbacks that handle just the pointer are shared
    // by the three types; those that read or make text are instantiated per encoding.
    QVForeignTypeDescriptor descriptor = {};
    descriptor.size = sizeof(void*);
    descriptor.base = kQVNullTypeInfo;
    descriptor.bridge = kQVStringTypeInfo;
    descriptor.layout = kPointerLayout;
    descriptor.layout_size = 1;
    descriptor.initialize = Initialize;
    descriptor.finalize = Finalize;
    descriptor.defined = Defined;
    descriptor.move = Move;
    descriptor.copy = Copy<kEncoding>;
    descriptor.equal = Equal<kEncoding>;
    descriptor.hash = Hash<kEncoding>;
    descriptor.import_value = Import<kEncoding>;
    descriptor.export_value = Export<kEncoding>;
    descriptor.describe = Describe<kEncoding>;
    descriptor.promoted_to = kQVNullTypeInfo;
    return descriptor;
}

} // namespace

bool QVForeignModuleInitialize(void)
{
    // The error type doubles as the mark of a finished initialisation. This holds because a
    // failure in the loop below finalises the module, which clears the mark along with the types
    // already made.
    if (s_nullInZStringError != nullptr) return true;
    if (!QVNamedErrorTypeInfoCreate(QVNAME("com.tarnwick.foreign.NullInZStringError"),
            QVNAME("foreign"), QVSTR("cannot export char U+0000 in nul-terminated string buffer"),
            &s_nullInZStringError))
        return false;
    const QVForeignTypeDescriptor descriptors[3] = { Descriptor<Encoding::Native>(),
        Descriptor<Encoding::UTF16>(), Descriptor<Encoding::UTF8>() };
    const char* const names[3] = { "com.tarnwick.foreign.NativeCString",
        "com.tarnwick.foreign.WString", "com.tarnwick.foreign.UTF8String" };
    for (int index = 0; index < 3; index++) {
        if (!QVNamedForeignTypeInfoCreate(
                QVNAME(names[index]), &descriptors[index], &s_stringTypes[index])) {
            QVForeignModuleFinalize();
            return false;
        }
    }
    return true;
}

void QVForeignModuleFinalize(void)
{
    // Entries are nulled as they are released, so this can also run after a partial
    // initialisation, when some types were never made and are still null.
    for (QVTypeInfoRef& type : s_stringTypes) {
        QVValueRelease(type);
        type = nullptr;
    }
    QVValueRelease(s_nullInZStringError);
    s_nullInZStringError = nullptr;
}

// The three accessors lend the module's own reference without a retain. The result is null before
// initialisation and after finalisation.
QVTypeInfoRef QVNativeCStringTypeInfo(void)
{
    return s_stringTypes[0];
}

QVTypeInfoRef QVWStringTypeInfo(void)
{
    return s_stringTypes[1];
}

QVTypeInfoRef QVUTF8StringTypeInfo(void)
{
    return s_stringTypes[2];
}

// --- Java ---------------------------------------------------------------------------------

QVTypeInfoRef kQVJavaCouldNotConvertStringToJStringErrorTypeInfo = nullptr;
QVTypeInfoRef kQVJavaCouldNotConvertJStringToStringErrorTypeInfo = nullptr;
QVTypeInfoRef kQVJavaCouldNotConvertDataToJByteArrayErrorTypeInfo = nullptr;
QVTypeInfoRef kQVJavaCouldNotConvertJByteArrayToDataErrorTypeInfo = nullptr;
QVTypeInfoRef kQVJavaCouldNotGetObjectClassNameErrorTypeInfo = nullptr;
QVTypeInfoRef kQVJavaCouldNotCreateJObjectErrorTypeInfo = nullptr;

namespace {

// The row holds the address of the error variable, so initialisation and finalisation can both
// write the variable through a constant table.
struct JavaErrorRow {
    QVTypeInfoRef* variable;
    const char* name;
    const char* message;
};

const JavaErrorRow kJavaErrors[] = {
    { &kQVJavaCouldNotConvertStringToJStringErrorTypeInfo,
        "com.tarnwick.java.ConvertFromStringError", "Could not convert String to Java string" },
    { &kQVJavaCouldNotConvertJStringToStringErrorTypeInfo, "com.tarnwick.java.ConvertToStringError",
        "Could not convert Java string to String" },
    { &kQVJavaCouldNotConvertDataToJByteArrayErrorTypeInfo,
        "com.tarnwick.java.ConvertFromDataError", "Could not convert Data to Java byte array" },
    { &kQVJavaCouldNotConvertJByteArrayToDataErrorTypeInfo, "com.tarnwick.java.ConvertToDataError",
        "Could not convert Java byte array to Data" },
    { &kQVJavaCouldNotGetObjectClassNameErrorTypeInfo, "com.tarnwick.java.FetchJavaClassNameError",
        "Could not get Java object class name" },
    { &kQVJavaCouldNotCreateJObjectErrorTypeInfo, "com.tarnwick.java.CreateJObjectError",
        "Could not create JObject from Pointer" },
};

// The conversions need a running Java virtual machine; this platform's Java
// support starts none.
bool EnsureJava()
{
    return QVModulesFail("could not initialize java");
}

// Clears a pending error first, so that the error the script sees is the one for the failed
// operation and not one left by the bridge.
bool RaiseJava(QVTypeInfoRef type)
{
    if (QVErrorIsPending()) QVErrorReset();
    return QVErrorCreateAndThrow(type, nullptr);
}

} // namespace

bool QVJavaModuleInitialize(void)
{
    for (const JavaErrorRow& row : kJavaErrors) {
        // A type made earlier is kept, so a repeated call does not overwrite its reference. If a
        // later row fails, the finaliser clears all rows, the kept ones included.
        if (*row.variable != nullptr) continue;
        if (!QVNamedErrorTypeInfoCreate(
                QVNAME(row.name), QVNAME("java"), QVSTR(row.message), row.variable)) {
            QVJavaModuleFinalize();
            return false;
        }
    }
    return QVJavaCreateJavaObjectTypeInfo();
}

void QVJavaModuleFinalize(void)
{
    for (const JavaErrorRow& row : kJavaErrors) {
        QVValueRelease(*row.variable);
        *row.variable = nullptr;
    }
}

QVTypeInfoRef QVJavaObjectTypeInfo(void)
{
    return QVJavaGetObjectTypeInfo();
}

// The five conversions share one path: stop if EnsureJava fails, raise the matching error type if
// the bridge call fails, and write the output only after success.
void QVJavaStringFromJString(QVValueRef jstring, QVStringRef* r_output)
{
    QVStringRef string;
    if (!EnsureJava()) return;
    if (!QVJavaConvertJStringToStringRef(jstring, &string)) {
        RaiseJava(kQVJavaCouldNotConvertJStringToStringErrorTypeInfo);
        return;
    }
    QVModulesPut(r_output, string);
}

void QVJavaStringToJString(QVStringRef string, QVValueRef* r_output)
{
    QVValueRef jstring;
    if (!EnsureJava()) return;
    if (!QVJavaConvertStringRefToJString(string, &jstring)) {
        RaiseJava(kQVJavaCouldNotConvertStringToJStringErrorTypeInfo);
        return;
    }
    QVModulesPut(r_output, jstring);
}

void QVJavaDataFromJByteArray(QVValueRef byte_array, QVDataRef* r_output)
{
    QVDataRef data;
    if (!EnsureJava()) return;
    if (!QVJavaConvertJByteArrayToDataRef(byte_array, &data)) {
        RaiseJava(kQVJavaCouldNotConvertJByteArrayToDataErrorTypeInfo);
        return;
    }
    QVModulesPut(r_output, data);
}

void QVJavaDataToJByteArray(QVDataRef data, QVValueRef* r_output)
{
    QVValueRef byte_array;
    if (!EnsureJava()) return;
    if (!QVJavaConvertDataRefToJByteArray(data, &byte_array)) {
        RaiseJava(kQVJavaCouldNotConvertDataToJByteArrayErrorTypeInfo);
        return;
    }
    QVModulesPut(r_output, byte_array);
}

void QVJavaGetClassName(QVValueRef object, QVStringRef* r_output)
{
    QVStringRef name;
    if (!EnsureJava()) return;
    if (!QVJavaGetJObjectClassName(object, &name)) {
        RaiseJava(kQVJavaCouldNotGetObjectClassNameErrorTypeInfo);
        return;
    }
    QVModulesPut(r_output, name);
}

// Only a Java object value holds a reference to give back.
void QVJavaUnwrapJObject(QVValueRef object, void** r_pointer)
{
    // Null and values of other types give a null pointer and no error; the type is compared before
    // the value is read as a Java object.
    QVTypeInfoRef type = QVJavaGetObjectTypeInfo();
    bool java = object != nullptr && type != nullptr && QVValueGetTypeInfo(object) == type;
    *r_pointer = java ? QVJavaObjectGetObject(object) : nullptr;
}

// Unlike the conversions, this does not ask for a virtual machine first. On failure r_object is
// not written.
void QVJavaWrapJObject(void* pointer, QVValueRef* r_object)
{
    QVValueRef object;
    if (!QVJavaObjectCreate(pointer, &object)) {
        RaiseJava(kQVJavaCouldNotCreateJObjectErrorTypeInfo);
        return;
    }
    QVModulesPut(r_object, object);
}
