// Foreign types and values: the built-in "__builtin__." foreign types with
// their conversions to and from script values, foreign value blocks, and
// aggregate types made from layout strings.

#include "QVTypeInfoInternal.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>

// Gives native memory contents a script-side form: each built-in type is a row of a table,
// registered at start-up into one of the globals below with shared callbacks that read the row's
// layout code. Values of these types are single blocks holding a type reference and inline
// contents, and the value operations reach the callbacks through the type's descriptor. Aggregates
// reuse the built-in types field by field, bridging to a list. The globals are null until
// QVForeignTypesInitialize fills them and null again after QVForeignTypesFinalize, so conversions,
// errors and aggregates need initialisation first.
QVTypeInfoRef kQVForeignImportErrorTypeInfo = nullptr;
QVTypeInfoRef kQVForeignExportErrorTypeInfo = nullptr;
QVTypeInfoRef kQVForeignAggregateExportErrorTypeInfo = nullptr;

QVTypeInfoRef kQVBoolTypeInfo = nullptr;
QVTypeInfoRef kQVUInt8TypeInfo = nullptr;
QVTypeInfoRef kQVSInt8TypeInfo = nullptr;
QVTypeInfoRef kQVUInt16TypeInfo = nullptr;
QVTypeInfoRef kQVSInt16TypeInfo = nullptr;
QVTypeInfoRef kQVUInt32TypeInfo = nullptr;
QVTypeInfoRef kQVSInt32TypeInfo = nullptr;
QVTypeInfoRef kQVUInt64TypeInfo = nullptr;
QVTypeInfoRef kQVSInt64TypeInfo = nullptr;
QVTypeInfoRef kQVFloatTypeInfo = nullptr;
QVTypeInfoRef kQVDoubleTypeInfo = nullptr;
QVTypeInfoRef kQVPointerTypeInfo = nullptr;
QVTypeInfoRef kQVUIntSizeTypeInfo = nullptr;
QVTypeInfoRef kQVSIntSizeTypeInfo = nullptr;
QVTypeInfoRef kQVUIntPtrTypeInfo = nullptr;
QVTypeInfoRef kQVSIntPtrTypeInfo = nullptr;
QVTypeInfoRef kQVNaturalUIntTypeInfo = nullptr;
QVTypeInfoRef kQVNaturalSIntTypeInfo = nullptr;
QVTypeInfoRef kQVNaturalFloatTypeInfo = nullptr;
QVTypeInfoRef kQVCBoolTypeInfo = nullptr;
QVTypeInfoRef kQVCCharTypeInfo = nullptr;
QVTypeInfoRef kQVCUCharTypeInfo = nullptr;
QVTypeInfoRef kQVCSCharTypeInfo = nullptr;
QVTypeInfoRef kQVCUShortTypeInfo = nullptr;
QVTypeInfoRef kQVCSShortTypeInfo = nullptr;
QVTypeInfoRef kQVCUIntTypeInfo = nullptr;
QVTypeInfoRef kQVCSIntTypeInfo = nullptr;
QVTypeInfoRef kQVCULongTypeInfo = nullptr;
QVTypeInfoRef kQVCSLongTypeInfo = nullptr;
QVTypeInfoRef kQVCULongLongTypeInfo = nullptr;
QVTypeInfoRef kQVCSLongLongTypeInfo = nullptr;
QVTypeInfoRef kQVUIntTypeInfo = nullptr;
QVTypeInfoRef kQVSIntTypeInfo = nullptr;

namespace {

// Above this limit neighbouring integers collapse to the same double, so a number could no longer
// name one integer. PrimitiveImport spells the same bound as 1 << 53 in integer form; the two must
// change together.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

// The layout codes of the types that take the host's sizes (see QVForeign.h).
constexpr QVForeignPrimitiveType kSizeUnsignedCode
    = kQVForeignSizeSize == 8 ? kQVForeignPrimitiveTypeUInt64 : kQVForeignPrimitiveTypeUInt32;
constexpr QVForeignPrimitiveType kSizeSignedCode
    = kQVForeignSizeSize == 8 ? kQVForeignPrimitiveTypeSInt64 : kQVForeignPrimitiveTypeSInt32;
// Long is chosen apart from size because the two differ on some hosts: on 64-bit Windows long has
// 4 bytes while size_t has 8, on 64-bit Linux both have 8.
constexpr QVForeignPrimitiveType kLongUnsignedCode
    = kQVForeignLongSize == 8 ? kQVForeignPrimitiveTypeUInt64 : kQVForeignPrimitiveTypeUInt32;
constexpr QVForeignPrimitiveType kLongSignedCode
    = kQVForeignLongSize == 8 ? kQVForeignPrimitiveTypeSInt64 : kQVForeignPrimitiveTypeSInt32;

// The size also serves as the field's alignment in QVForeignPrimitiveTypeGetInfo and
// QVAggregateTypeInfo. A code with no storage gives 0, which must never reach AlignUp because that
// divides by the alignment.
size_t PrimitiveSize(QVForeignPrimitiveType code)
{
    switch (code) {
    case kQVForeignPrimitiveTypeBool:
    case kQVForeignPrimitiveTypeUInt8:
    case kQVForeignPrimitiveTypeSInt8:
        return 1;
    case kQVForeignPrimitiveTypeUInt16:
    case kQVForeignPrimitiveTypeSInt16:
        return 2;
    case kQVForeignPrimitiveTypeUInt32:
    case kQVForeignPrimitiveTypeSInt32:
    case kQVForeignPrimitiveTypeFloat:
        return 4;
    case kQVForeignPrimitiveTypeUInt64:
    case kQVForeignPrimitiveTypeSInt64:
    case kQVForeignPrimitiveTypeDouble:
        return 8;
    case kQVForeignPrimitiveTypePointer:
        return kQVForeignPointerSize;
    default:
        return 0;
    }
}

// True for the signed integer codes alone. Float and double answer false although they hold
// negative numbers, so callers deal with them before asking.
bool IsSignedCode(QVForeignPrimitiveType code)
{
    return code == kQVForeignPrimitiveTypeSInt8 || code == kQVForeignPrimitiveTypeSInt16
        || code == kQVForeignPrimitiveTypeSInt32 || code == kQVForeignPrimitiveTypeSInt64;
}

// Integer contents widened to 64 bits in their own signedness.
int64_t ReadSigned(QVForeignPrimitiveType code, const void* contents)
{
    // The pointer type of each read supplies the sign extension: a byte 0xFF read as SInt8 becomes
    // -1. The default reads eight bytes, so the contents must really be that wide for a code not
    // listed here.
    switch (code) {
    case kQVForeignPrimitiveTypeSInt8:
        return *static_cast<const int8_t*>(contents);
    case kQVForeignPrimitiveTypeSInt16:
        return *static_cast<const int16_t*>(contents);
    case kQVForeignPrimitiveTypeSInt32:
        return *static_cast<const int32_t*>(contents);
    default:
        return *static_cast<const int64_t*>(contents);
    }
}

uint64_t ReadUnsigned(QVForeignPrimitiveType code, const void* contents)
{
    switch (code) {
    // A bool is read as its raw byte and is not reduced to 0 or 1.
    case kQVForeignPrimitiveTypeBool:
    case kQVForeignPrimitiveTypeUInt8:
        return *static_cast<const uint8_t*>(contents);
    case kQVForeignPrimitiveTypeUInt16:
        return *static_cast<const uint16_t*>(contents);
    case kQVForeignPrimitiveTypeUInt32:
        return *static_cast<const uint32_t*>(contents);
    default:
        return *static_cast<const uint64_t*>(contents);
    }
}

// Stores the low bytes of the value, choosing by width alone: in two's complement the same bits
// serve signed and unsigned codes, so -1 written to a one-byte code is 0xFF either way. Nothing is
// checked here; PrimitiveExport tests the range first.
void WriteInteger(QVForeignPrimitiveType code, void* contents, int64_t value)
{
    switch (PrimitiveSize(code)) {
    case 1:
        *static_cast<uint8_t*>(contents) = uint8_t(value);
        break;
    case 2:
        *static_cast<uint16_t*>(contents) = uint16_t(value);
        break;
    case 4:
        *static_cast<uint32_t*>(contents) = uint32_t(value);
        break;
    default:
        *static_cast<uint64_t*>(contents) = uint64_t(value);
        break;
    }
}

// The range a number must lie in to be exported to the code: the code's own
// range, but never beyond the integers a double holds exactly.
void ExportRange(QVForeignPrimitiveType code, double* r_minimum, double* r_maximum)
{
    // For SInt8 this gives -128 to 127 and for UInt8 0 to 255. For the 64-bit codes the clamp
    // below decides: UInt64 ends at 2^53 and SInt64 spans -2^53 to 2^53, which also keeps the
    // later cast to int64_t in range.
    size_t bits = PrimitiveSize(code) * 8;
    double minimum = IsSignedCode(code) ? -std::ldexp(1.0, int(bits) - 1) : 0.0;
    double maximum
        = IsSignedCode(code) ? std::ldexp(1.0, int(bits) - 1) - 1 : std::ldexp(1.0, int(bits)) - 1;
    *r_minimum = std::fmax(minimum, -kExactIntegerLimit);
    *r_maximum = std::fmin(maximum, kExactIntegerLimit);
}

// Meaningful for built-in descriptors, whose layout is exactly one code. An aggregate's layout may
// hold many codes or none, so aggregate callbacks walk it with VisitAggregateFields instead.
QVForeignPrimitiveType CodeOf(const QVForeignTypeDescriptor* descriptor)
{
    return descriptor->layout[0];
}

// Promotions widen the narrow contents at the start of the storage into the
// promoted representation.
template<typename Narrow, typename Wide> void Promote(void* contents)
{
    // The narrow value is copied out first because the wide one overwrites the same address. The
    // storage must have room for the wide type: a float 1.5 takes 4 bytes on entry and 8 as a
    // double on return.
    Narrow narrow;
    std::memcpy(&narrow, contents, sizeof(narrow));
    Wide wide = Wide(narrow);
    std::memcpy(contents, &wide, sizeof(wide));
}

// One row per built-in type. Several rows can share a code, as uint32, cuint, uint and naturaluint
// do, and then differ in name, global and describe text, so the code alone does not identify a
// row.
struct BuiltinForeignType {
    // The address of the global, not its value: the table is constant while the global changes at
    // initialisation and finalisation.
    QVTypeInfoRef* variable;
    const char* name;
    QVForeignPrimitiveType code;
    // The describe format; booleans describe with these two texts instead.
    const char* format;
    // Set for the bool rows and null in the others; PrimitiveDescribe reads it only for the bool
    // code.
    const char* format_false;
    // The type the value is promoted to in a variadic call, if any, and the
    // widening of the contents in place.
    QVTypeInfoRef* promoted_to;
    // Set exactly when promoted_to is set, and its wide type must have the representation of that
    // promoted type.
    void (*promote)(void* contents);
};

// In the order of registration. A type's promoted type comes before it.
const BuiltinForeignType kBuiltinTypes[] = {
    { &kQVUInt32TypeInfo, "__builtin__.uint32", kQVForeignPrimitiveTypeUInt32,
        "<foreign 32-bit unsigned integer %u>", nullptr, nullptr, nullptr },
    { &kQVSInt32TypeInfo, "__builtin__.sint32", kQVForeignPrimitiveTypeSInt32,
        "<foreign 32-bit signed integer %d>", nullptr, nullptr, nullptr },
    { &kQVDoubleTypeInfo, "__builtin__.double", kQVForeignPrimitiveTypeDouble,
        "<foreign double %lg>", nullptr, nullptr, nullptr },
    { &kQVBoolTypeInfo, "__builtin__.bool", kQVForeignPrimitiveTypeBool, "<foreign bool true>",
        "<foreign bool false>", &kQVUInt32TypeInfo, Promote<uint8_t, uint32_t> },
    { &kQVFloatTypeInfo, "__builtin__.float", kQVForeignPrimitiveTypeFloat, "<foreign float %lg>",
        nullptr, &kQVDoubleTypeInfo, Promote<float, double> },
    { &kQVUInt8TypeInfo, "__builtin__.uint8", kQVForeignPrimitiveTypeUInt8,
        "<foreign 8-bit unsigned integer %u>", nullptr, &kQVUInt32TypeInfo,
        Promote<uint8_t, uint32_t> },
    { &kQVSInt8TypeInfo, "__builtin__.sint8", kQVForeignPrimitiveTypeSInt8,
        "<foreign 8-bit signed integer %d>", nullptr, &kQVSInt32TypeInfo,
        Promote<int8_t, int32_t> },
    { &kQVUInt16TypeInfo, "__builtin__.uint16", kQVForeignPrimitiveTypeUInt16,
        "<foreign 16-bit unsigned integer %u>", nullptr, &kQVUInt32TypeInfo,
        Promote<uint16_t, uint32_t> },
    { &kQVSInt16TypeInfo, "__builtin__.sint16", kQVForeignPrimitiveTypeSInt16,
        "<foreign 16-bit signed integer %d>", nullptr, &kQVSInt32TypeInfo,
        Promote<int16_t, int32_t> },
    { &kQVUInt64TypeInfo, "__builtin__.uint64", kQVForeignPrimitiveTypeUInt64,
        "<foreign 64-bit unsigned integer %llu>", nullptr, nullptr, nullptr },
    { &kQVSInt64TypeInfo, "__builtin__.sint64", kQVForeignPrimitiveTypeSInt64,
        "<foreign 64-bit signed integer %lld>", nullptr, nullptr, nullptr },
    { &kQVUIntSizeTypeInfo, "__builtin__.uintsize", kSizeUnsignedCode,
        "<foreign unsigned size %zu>", nullptr, nullptr, nullptr },
    { &kQVSIntSizeTypeInfo, "__builtin__.sintsize", kSizeSignedCode, "<foreign signed size %zd>",
        nullptr, nullptr, nullptr },
    { &kQVUIntPtrTypeInfo, "__builtin__.uintptr", kSizeUnsignedCode,
        "<foreign unsigned intptr %zu>", nullptr, nullptr, nullptr },
    { &kQVSIntPtrTypeInfo, "__builtin__.sintptr", kSizeSignedCode, "<foreign signed intptr %zd>",
        nullptr, nullptr, nullptr },
    { &kQVPointerTypeInfo, "__builtin__.pointer", kQVForeignPrimitiveTypePointer,
        "<foreign pointer %p>", nullptr, nullptr, nullptr },
    { &kQVNaturalUIntTypeInfo, "__builtin__.naturaluint", kQVForeignPrimitiveTypeUInt32,
        "<foreign natural unsigned integer %zu>", nullptr, nullptr, nullptr },
    { &kQVNaturalSIntTypeInfo, "__builtin__.naturalsint", kQVForeignPrimitiveTypeSInt32,
        "<foreign natural signed integer %zd>", nullptr, nullptr, nullptr },
    { &kQVNaturalFloatTypeInfo, "__builtin__.naturalfloat", kQVForeignPrimitiveTypeFloat,
        "<foreign natural float %lg>", nullptr, &kQVDoubleTypeInfo, Promote<float, double> },
    { &kQVCBoolTypeInfo, "__builtin__.cbool", kQVForeignPrimitiveTypeBool, "<foreign c bool true>",
        "<foreign c bool false>", &kQVUInt32TypeInfo, Promote<uint8_t, uint32_t> },
    { &kQVCUCharTypeInfo, "__builtin__.cuchar", kQVForeignPrimitiveTypeUInt8,
        "<foreign c unsigned char %u>", nullptr, &kQVUInt32TypeInfo, Promote<uint8_t, uint32_t> },
    { &kQVCSCharTypeInfo, "__builtin__.cschar", kQVForeignPrimitiveTypeSInt8,
        "<foreign c signed char %d>", nullptr, &kQVSInt32TypeInfo, Promote<int8_t, int32_t> },
    { &kQVCCharTypeInfo, "__builtin__.cchar", kQVForeignPrimitiveTypeSInt8, "<foreign c char '%c'>",
        nullptr, &kQVSInt32TypeInfo, Promote<int8_t, int32_t> },
    { &kQVCUShortTypeInfo, "__builtin__.cushort", kQVForeignPrimitiveTypeUInt16,
        "<foreign c unsigned short %u>", nullptr, &kQVUInt32TypeInfo, Promote<uint16_t, uint32_t> },
    { &kQVCSShortTypeInfo, "__builtin__.csshort", kQVForeignPrimitiveTypeSInt16,
        "<foreign c signed short %d>", nullptr, &kQVSInt32TypeInfo, Promote<int16_t, int32_t> },
    { &kQVCUIntTypeInfo, "__builtin__.cuint", kQVForeignPrimitiveTypeUInt32,
        "<foreign c unsigned int %u>", nullptr, nullptr, nullptr },
    { &kQVCSIntTypeInfo, "__builtin__.csint", kQVForeignPrimitiveTypeSInt32,
        "<foreign c signed int %d>", nullptr, nullptr, nullptr },
    { &kQVCULongTypeInfo, "__builtin__.culong", kLongUnsignedCode, "<foreign c unsigned long %lu>",
        nullptr, nullptr, nullptr },
    { &kQVCSLongTypeInfo, "__builtin__.cslong", kLongSignedCode, "<foreign c signed long %ld>",
        nullptr, nullptr, nullptr },
    { &kQVCULongLongTypeInfo, "__builtin__.culonglong", kQVForeignPrimitiveTypeUInt64,
        "<foreign c unsigned long long %llu>", nullptr, nullptr, nullptr },
    { &kQVCSLongLongTypeInfo, "__builtin__.cslonglong", kQVForeignPrimitiveTypeSInt64,
        "<foreign c signed long long %lld>", nullptr, nullptr, nullptr },
    { &kQVUIntTypeInfo, "__builtin__.uint", kQVForeignPrimitiveTypeUInt32,
        "<foreign unsigned integer %u>", nullptr, nullptr, nullptr },
    { &kQVSIntTypeInfo, "__builtin__.sint", kQVForeignPrimitiveTypeSInt32,
        "<foreign signed integer %d>", nullptr, nullptr, nullptr },
};

// The row and the registered named type of a built-in descriptor; the
// callbacks receive only the descriptor, which lives inside the foreign type.
const BuiltinForeignType* FindBuiltin(const QVForeignTypeDescriptor* descriptor)
{
    // Compares descriptor addresses, so a copy of a descriptor finds no row. Rows whose global is
    // still null are passed over, which allows a search while registration is only partly done.
    for (const BuiltinForeignType& row : kBuiltinTypes) {
        if (*row.variable != nullptr
            && QVTypeInfoPeekForeignDescriptor(*row.variable) == descriptor)
            return &row;
    }
    // Reached for descriptors outside the table, such as an aggregate's; ErrorTypeFor has a
    // fallback for it.
    return nullptr;
}

// The type that a conversion error names: the registered named type of a
// built-in descriptor, else the foreign type that holds the descriptor.
QVTypeInfoRef ErrorTypeFor(const QVForeignTypeDescriptor* descriptor)
{
    if (const BuiltinForeignType* row = FindBuiltin(descriptor)) return *row->variable;
    // Steps back from the embedded descriptor to the start of the QVTypeInfo block around it. This
    // holds only for a descriptor stored inside a type; one built on the stack would yield a
    // meaningless address.
    const unsigned char* block = reinterpret_cast<const unsigned char*>(descriptor)
        - offsetof(QVTypeInfo, foreign.descriptor);
    return reinterpret_cast<QVTypeInfoRef>(const_cast<unsigned char*>(block));
}

// Returns false on every path, so a callback can throw and fail in one return statement. The
// "type" and "reason" keys fill the placeholders of the same names in the kErrorTypes messages,
// and the null ends the argument list.
bool ThrowConversionError(
    QVTypeInfoRef error_type, const QVForeignTypeDescriptor* descriptor, const char* reason)
{
    QVStringRef reason_string;
    if (!QVStringCreateWithCString(reason, &reason_string)) return false;
    QVErrorCreateAndThrow(
        error_type, "type", ErrorTypeFor(descriptor), "reason", reason_string, nullptr);
    // The local reference to the reason is dropped here, once the error has been created and
    // thrown.
    QVValueRelease(reason_string);
    return false;
}

// Plain contents own nothing, so there is nothing to free when a value dies.
void PlainFinalize(void*) { }

// Serves as both the move and the copy callback, since bytes without ownership need no different
// handling. A move therefore leaves the source bytes as they were. memmove allows source and
// target to overlap.
bool PlainCopy(const QVForeignTypeDescriptor* descriptor, void* source, void* target)
{
    std::memmove(target, source, descriptor->size);
    return true;
}

// A null pointer counts as undefined. AggregateImport uses this to turn a null pointer field into
// kQVNull instead of a foreign pointer value.
bool PointerDefined(void* contents)
{
    return *static_cast<void**>(contents) != nullptr;
}

bool PrimitiveEqual(
    const QVForeignTypeDescriptor* descriptor, void* left, void* right, bool* r_equal)
{
    QVForeignPrimitiveType code = CodeOf(descriptor);
    switch (code) {
    // Floating contents are compared as numbers and not as bytes: 0.0 equals -0.0, and a NaN is
    // unequal even to itself.
    case kQVForeignPrimitiveTypeFloat:
        *r_equal = *static_cast<float*>(left) == *static_cast<float*>(right);
        break;
    case kQVForeignPrimitiveTypeDouble:
        *r_equal = *static_cast<double*>(left) == *static_cast<double*>(right);
        break;
    case kQVForeignPrimitiveTypePointer:
        *r_equal = *static_cast<void**>(left) == *static_cast<void**>(right);
        break;
    default:
        *r_equal = ReadUnsigned(code, left) == ReadUnsigned(code, right);
        break;
    }
    return true;
}

bool PrimitiveHash(const QVForeignTypeDescriptor* descriptor, void* contents, uint32_t* r_hash)
{
    QVForeignPrimitiveType code = CodeOf(descriptor);
    switch (code) {
    // Every non-zero byte hashes as true, matching how PrimitiveImport and PrimitiveDescribe read
    // a bool.
    case kQVForeignPrimitiveTypeBool:
        *r_hash = QVHashBool(*static_cast<uint8_t*>(contents) != 0);
        break;
    case kQVForeignPrimitiveTypeFloat:
        *r_hash = QVHashDouble(*static_cast<float*>(contents));
        break;
    case kQVForeignPrimitiveTypeDouble:
        *r_hash = QVHashDouble(*static_cast<double*>(contents));
        break;
    case kQVForeignPrimitiveTypePointer:
        *r_hash = QVHashPointer(*static_cast<void**>(contents));
        break;
    // The 64-bit codes have cases of their own because the default branch cuts the value to 32
    // bits, which would give 1 and 2^32 + 1 the same hash.
    case kQVForeignPrimitiveTypeUInt64:
        *r_hash = QVHashUInt64(ReadUnsigned(code, contents));
        break;
    case kQVForeignPrimitiveTypeSInt64:
        *r_hash = QVHashInt64(ReadSigned(code, contents));
        break;
    default:
        if (IsSignedCode(code))
            *r_hash = QVHashInteger(int32_t(ReadSigned(code, contents)));
        else
            *r_hash = QVHashUInteger(uint32_t(ReadUnsigned(code, contents)));
        break;
    }
    return true;
}

// Turns contents into a boolean or a number and hands the caller a reference it must release. The
// unnamed flag is ignored: the contents stay untouched. Pointer types never come here, because
// RegisterBuiltin leaves their import callback null.
bool PrimitiveImport(
    const QVForeignTypeDescriptor* descriptor, void* contents, bool, QVValueRef* r_value)
{
    QVForeignPrimitiveType code = CodeOf(descriptor);
    QVNumberRef number;
    switch (code) {
    case kQVForeignPrimitiveTypeBool:
        *r_value = QVValueRetain(*static_cast<uint8_t*>(contents) != 0 ? kQVTrue : kQVFalse);
        return true;
    case kQVForeignPrimitiveTypeFloat:
        if (!QVNumberCreateWithReal(*static_cast<float*>(contents), &number)) return false;
        break;
    case kQVForeignPrimitiveTypeDouble:
        if (!QVNumberCreateWithReal(*static_cast<double*>(contents), &number)) return false;
        break;
    case kQVForeignPrimitiveTypeSInt64: {
        // Three outcomes by size: a value that fits int32 becomes an integer number, one within
        // 2^53 of zero a real, and anything further out an import error. So 5 stays an integer,
        // 3000000000 becomes a real, and 2^53 + 1 is refused.
        int64_t value = ReadSigned(code, contents);
        bool made;
        if (value >= INT32_MIN && value <= INT32_MAX)
            made = QVNumberCreateWithInteger(int32_t(value), &number);
        else if (double(value) >= -kExactIntegerLimit && double(value) <= kExactIntegerLimit
            && value >= -int64_t(1ll << 53) && value <= int64_t(1ll << 53))
            made = QVNumberCreateWithReal(double(value), &number);
        else
            return ThrowConversionError(
                kQVForeignImportErrorTypeInfo, descriptor, "numeric overflow");
        if (!made) return false;
        break;
    }
    case kQVForeignPrimitiveTypeUInt64: {
        // As for SInt64, but the integer form reaches up to UINT32_MAX, so 3000000000 stays an
        // integer here and 2^32 is the first value to become a real.
        uint64_t value = ReadUnsigned(code, contents);
        bool made;
        if (value <= UINT32_MAX)
            made = QVNumberCreateWithUnsignedInteger(uint32_t(value), &number);
        else if (value <= uint64_t(1ull << 53))
            made = QVNumberCreateWithReal(double(value), &number);
        else
            return ThrowConversionError(
                kQVForeignImportErrorTypeInfo, descriptor, "numeric overflow");
        if (!made) return false;
        break;
    }
    default:
        // The codes left are at most 32 bits wide, so the casts lose nothing and no range test is
        // needed.
        if (IsSignedCode(code)) {
            if (!QVNumberCreateWithInteger(int32_t(ReadSigned(code, contents)), &number))
                return false;
        } else if (!QVNumberCreateWithUnsignedInteger(
                       uint32_t(ReadUnsigned(code, contents)), &number)) {
            return false;
        }
        break;
    }
    *r_value = number;
    return true;
}

// Writes a script value into the contents. The value's reference is given up only when release is
// set and the export succeeds; after a failure the caller still owns it, which
// ExportAggregateField relies on. On a thrown error the contents have not been written.
bool PrimitiveExport(
    const QVForeignTypeDescriptor* descriptor, QVValueRef value, bool release, void* contents)
{
    QVForeignPrimitiveType code = CodeOf(descriptor);
    // Compared by identity with the kQVTrue singleton; any other value is stored as 0 and raises
    // no type error.
    if (code == kQVForeignPrimitiveTypeBool) {
        *static_cast<uint8_t*>(contents) = value == kQVTrue ? 1 : 0;
    } else {
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeNumber)
            return ThrowConversionError(kQVForeignExportErrorTypeInfo, descriptor, "type mismatch");
        // Integer numbers are read as doubles too, so a single range test covers both forms of
        // number.
        double number = QVNumberFetchAsReal(static_cast<QVNumberRef>(value));
        if (code == kQVForeignPrimitiveTypeDouble) {
            *static_cast<double*>(contents) = number;
        } else if (code == kQVForeignPrimitiveTypeFloat) {
            *static_cast<float*>(contents) = float(number);
        } else {
            double minimum, maximum;
            ExportRange(code, &minimum, &maximum);
            // A NaN lies in no range: it is refused like an overflow.
            if (!(number >= minimum && number <= maximum))
                return ThrowConversionError(
                    kQVForeignExportErrorTypeInfo, descriptor, "numeric overflow");
            // The range was tested before the fraction is dropped, so for UInt8 254.9 is stored as
            // 254, while 255.5 and -0.5 are refused though they would truncate to 255 and 0.
            // Truncation goes towards zero: -1.9 becomes -1.
            WriteInteger(code, contents, int64_t(std::trunc(number)));
        }
    }
    if (release) QVValueRelease(value);
    return true;
}

bool PrimitiveDescribe(
    const QVForeignTypeDescriptor* descriptor, void* contents, QVStringRef* r_description)
{
    // The row is needed for its text, as types sharing a code describe differently. The descriptor
    // must belong to a registered built-in type.
    const BuiltinForeignType* row = FindBuiltin(descriptor);
    assert(row != nullptr);
    QVForeignPrimitiveType code = CodeOf(descriptor);
    switch (code) {
    case kQVForeignPrimitiveTypeBool:
        return QVStringCreateWithCString(
            *static_cast<uint8_t*>(contents) != 0 ? row->format : row->format_false, r_description);
    // A float is widened to double because that is how a variadic call passes it.
    case kQVForeignPrimitiveTypeFloat:
        return QVStringFormat(r_description, row->format, double(*static_cast<float*>(contents)));
    case kQVForeignPrimitiveTypeDouble:
        return QVStringFormat(r_description, row->format, *static_cast<double*>(contents));
    case kQVForeignPrimitiveTypePointer:
        return QVStringFormat(r_description, row->format, *static_cast<void**>(contents));
    // The size and intptr rows arrive here when the host's size is 8 bytes, so their "%zu"
    // receives a 64-bit argument. A new row's format must match the width its code leads to in
    // this switch.
    case kQVForeignPrimitiveTypeUInt64:
        return QVStringFormat(r_description, row->format,
            static_cast<unsigned long long>(ReadUnsigned(code, contents)));
    case kQVForeignPrimitiveTypeSInt64:
        return QVStringFormat(
            r_description, row->format, static_cast<long long>(ReadSigned(code, contents)));
    default:
        // Widths up to 32 bits pass as int or unsigned int; the natural types'
        // "%zu" and "%zd" formats take a size-wide argument.
        if (std::strstr(row->format, "%z") != nullptr)
            return IsSignedCode(code)
                ? QVStringFormat(r_description, row->format, ptrdiff_t(ReadSigned(code, contents)))
                : QVStringFormat(r_description, row->format, size_t(ReadUnsigned(code, contents)));
        if (IsSignedCode(code))
            return QVStringFormat(r_description, row->format, int(ReadSigned(code, contents)));
        return QVStringFormat(r_description, row->format, unsigned(ReadUnsigned(code, contents)));
    }
}

} // namespace

namespace {

// A plain cast without a check: the caller must already know that the value is a foreign value.
QVForeignValue* ForeignBlock(QVValueRef value)
{
    return static_cast<QVForeignValue*>(value);
}

// The descriptor belongs to the value's type and is only borrowed; it stays valid while the value
// holds its reference to that type.
const QVForeignTypeDescriptor* DescriptorOf(QVValueRef value)
{
    return QVTypeInfoPeekForeignDescriptor(ForeignBlock(value)->type);
}

void ForeignValueDestroy(QVValueRef value)
{
    // The order matters: the descriptor lives inside the type, so the contents are finalised first
    // and the type is released last. Releasing it earlier could free the descriptor while its
    // finalize callback is still to be called.
    const QVForeignTypeDescriptor* descriptor = DescriptorOf(value);
    if (descriptor != nullptr && descriptor->finalize != nullptr)
        descriptor->finalize(ForeignBlock(value)->contents);
    QVValueRelease(ForeignBlock(value)->type);
}

bool ForeignValueEqual(QVValueRef value, QVValueRef other)
{
    // Types are compared by identity, so a uint32 and a cuint holding the same number are unequal.
    // The test also ensures that both contents have the size that the one descriptor states.
    if (ForeignBlock(value)->type != ForeignBlock(other)->type) return false;
    const QVForeignTypeDescriptor* descriptor = DescriptorOf(value);
    bool equal = false;
    // A type without an equal callback, or one whose callback fails, gives unequal, even when a
    // value is compared with itself.
    if (descriptor == nullptr || descriptor->equal == nullptr
        || !descriptor->equal(
            descriptor, ForeignBlock(value)->contents, ForeignBlock(other)->contents, &equal))
        return false;
    return equal;
}

// Falls back to 0 when the type has no hash callback or the callback fails. Such values all share
// one hash, which costs speed in a table but never separates equal values.
uint32_t ForeignValueHash(QVValueRef value)
{
    const QVForeignTypeDescriptor* descriptor = DescriptorOf(value);
    uint32_t hash = 0;
    if (descriptor == nullptr || descriptor->hash == nullptr
        || !descriptor->hash(descriptor, ForeignBlock(value)->contents, &hash))
        return 0;
    return hash;
}

bool ForeignValueDescribe(QVValueRef value, QVStringRef* r_description)
{
    const QVForeignTypeDescriptor* descriptor = DescriptorOf(value);
    if (descriptor != nullptr && descriptor->describe != nullptr)
        return descriptor->describe(descriptor, ForeignBlock(value)->contents, r_description);
    // Without a describe callback the value's address is all that is printed.
    return QVStringFormat(r_description, "<foreign: %p>", value);
}

// QVForeignTypesInitialize installs this table for the foreign value type code. The entries are
// positional, so they must keep the order of the fields in QVValueTypeOperations.
const QVValueTypeOperations kForeignValueOperations = {
    ForeignValueDestroy,
    nullptr,
    ForeignValueEqual,
    ForeignValueHash,
    ForeignValueDescribe,
};

// Allocates a foreign value of the type with zero-filled contents; the
// caller fills them. The type's reference is taken only once the contents
// are filled, so a failed fill just frees the block.
bool AllocateForeignValue(const QVForeignTypeDescriptor* descriptor, QVForeignValue** r_value)
{
    // The contents lie directly behind the header in the same block, so the allocation is the
    // header plus the descriptor's size and one free releases both.
    QVValueRef value;
    if (!QVValueAllocate(
            kQVValueTypeCodeForeignValue, sizeof(QVForeignValue) + descriptor->size, &value))
        return false;
    *r_value = ForeignBlock(value);
    return true;
}

// For blocks that never reached FinishForeignValue. It runs no finalize callback and releases no
// type, because a failed fill left neither contents to finalise nor a type reference to drop.
void DiscardForeignValue(QVForeignValue* value)
{
    QVMemoryDelete(value);
}

bool FinishForeignValue(QVForeignValue* value, QVTypeInfoRef type, QVForeignValueRef* r_value)
{
    // This reference is what keeps the descriptor alive for as long as the value exists;
    // ForeignValueDestroy gives it back.
    value->type = QVValueRetain(type);
    *r_value = reinterpret_cast<QVForeignValueRef>(value);
    return true;
}

// Shared by both public create functions: allocate, fill through the descriptor, then take the
// type reference. The type must be a foreign type, and r_value is written only on success.
bool CreateForeignValue(QVTypeInfoRef type, void* contents, bool move, QVForeignValueRef* r_value)
{
    const QVForeignTypeDescriptor* descriptor = QVTypeInfoPeekForeignDescriptor(type);
    assert(descriptor != nullptr);
    QVForeignValue* value;
    if (!AllocateForeignValue(descriptor, &value)) return false;
    // The move and copy callbacks have the same signature, so only the choice differs. For
    // built-in types and aggregates both are PlainCopy.
    auto fill = move ? descriptor->move : descriptor->copy;
    if (!fill(descriptor, contents, value->contents)) {
        DiscardForeignValue(value);
        return false;
    }
    return FinishForeignValue(value, type, r_value);
}

// Builds one descriptor from a table row and registers it under the row's name, storing the type
// in the row's global. Types sharing a code get separate types that run the same callbacks.
bool RegisterBuiltin(const BuiltinForeignType& row)
{
    QVForeignPrimitiveType code = row.code;
    bool is_pointer = code == kQVForeignPrimitiveTypePointer;
    // The bridge is the script type that contents convert to and from: number by default, boolean
    // for bools and null for pointers. ExportAggregateField matches elements against it.
    QVTypeInfoRef bridge = kQVNumberTypeInfo;
    if (is_pointer)
        bridge = kQVNullTypeInfo;
    else if (code == kQVForeignPrimitiveTypeBool)
        bridge = kQVBooleanTypeInfo;
    QVForeignTypeDescriptor descriptor
        = QVForeignPlainDescriptor(PrimitiveSize(code), bridge, &code, 1);
    descriptor.defined = is_pointer ? PointerDefined : nullptr;
    descriptor.equal = PrimitiveEqual;
    descriptor.hash = PrimitiveHash;
    // A pointer has no script value to convert to, so both conversions stay null. Code that uses
    // these callbacks has to test for null first, as AggregateImport and QVForeignValueExport do.
    descriptor.import_value = is_pointer ? nullptr : PrimitiveImport;
    descriptor.export_value = is_pointer ? nullptr : PrimitiveExport;
    descriptor.describe = PrimitiveDescribe;
    // The promoted type's global is read now, not later, so its row must already be registered;
    // placed after this one, it would still be null here. The null type stands for no promotion.
    descriptor.promoted_to = row.promoted_to != nullptr ? *row.promoted_to : kQVNullTypeInfo;
    descriptor.promote = row.promote;

    return QVTypeInfoRegisterForeign(row.name, &descriptor, row.variable);
}

// The %{...} names in the message are the keys passed when the error is thrown, so renaming one
// means changing the throwing function as well.
struct ForeignErrorType {
    QVTypeInfoRef* variable;
    const char* name;
    const char* message;
};

const ForeignErrorType kErrorTypes[] = {
    { &kQVForeignImportErrorTypeInfo, "tarnwick.lang.ForeignTypeImportError",
        "error importing foreign '%{type}' value: %{reason}" },
    { &kQVForeignExportErrorTypeInfo, "tarnwick.lang.ForeignTypeExportError",
        "error exporting foreign '%{type}' value: %{reason}" },
    { &kQVForeignAggregateExportErrorTypeInfo, "tarnwick.lang.ForeignAggregateExportError",
        "error exporting aggregate field %{field}: %{reason}" },
};

// Aggregates: fields laid out one after another, each at the running size
// raised to a multiple of its own size.
bool AggregateCodeForCharacter(char character, QVForeignPrimitiveType* r_code)
{
    // Letters in one group give identical fields. Where an integer letter exists in both cases,
    // lower case is unsigned and upper case signed, as with 'd' for UInt16 and 'D' for SInt16; 'b'
    // is signed and has no upper-case partner. An unknown letter returns false and leaves r_code
    // alone.
    switch (character) {
    case 'a':
        *r_code = kQVForeignPrimitiveTypeBool;
        return true;
    case 'c':
    case 'h':
        *r_code = kQVForeignPrimitiveTypeUInt8;
        return true;
    case 'b':
    case 'C':
    case 'H':
        *r_code = kQVForeignPrimitiveTypeSInt8;
        return true;
    case 'd':
    case 'i':
        *r_code = kQVForeignPrimitiveTypeUInt16;
        return true;
    case 'D':
    case 'I':
        *r_code = kQVForeignPrimitiveTypeSInt16;
        return true;
    case 'e':
    case 'f':
    case 'j':
    case 'l':
    case 'm':
    case 'o':
    case 'p':
        *r_code = kQVForeignPrimitiveTypeUInt32;
        return true;
    case 'E':
    case 'F':
    case 'J':
    case 'L':
    case 'M':
    case 'O':
    case 'P':
        *r_code = kQVForeignPrimitiveTypeSInt32;
        return true;
    case 'g':
    case 'k':
        *r_code = kQVForeignPrimitiveTypeUInt64;
        return true;
    case 'G':
    case 'K':
        *r_code = kQVForeignPrimitiveTypeSInt64;
        return true;
    case 'n':
    case 'q':
        *r_code = kQVForeignPrimitiveTypeFloat;
        return true;
    case 'N':
        *r_code = kQVForeignPrimitiveTypeDouble;
        return true;
    case 'r':
        *r_code = kQVForeignPrimitiveTypePointer;
        return true;
    default:
        return false;
    }
}

// Rounds the offset up to the next multiple of the alignment: 5 with 4 gives 8, and 8 with 4 stays
// 8. The alignment must not be 0; it need not be a power of two.
size_t AlignUp(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

// Calls the visitor with each field's index, built-in type and offset until
// it returns false.
template<typename Visitor>
bool VisitAggregateFields(const QVForeignTypeDescriptor* descriptor, Visitor visitor)
{
    // The offsets are recomputed on each walk and are not stored, so this rule must agree with the
    // size computed in QVAggregateTypeInfo. For the layout "cN" the byte lies at 0 and the double
    // at AlignUp(1, 8) = 8.
    size_t offset = 0;
    for (uint32_t i = 0; i < descriptor->layout_size; ++i) {
        QVTypeInfoRef type;
        size_t size, alignment;
        if (!QVForeignPrimitiveTypeGetInfo(descriptor->layout[i], &type, &size, &alignment))
            return false;
        offset = AlignUp(offset, alignment);
        // A false result from the visitor ends the walk and becomes the result of the walk, so
        // callers treat stopping early as failure.
        if (!visitor(i, type, offset)) return false;
        offset += size;
    }
    return true;
}

// Compares raw bytes, including the gaps between fields. Equality is therefore stricter than for
// single floats: 0.0 and -0.0 differ here. Gaps in exported values match because
// AllocateForeignValue starts with zero-filled contents and the field writes do not touch the
// gaps.
bool AggregateEqual(
    const QVForeignTypeDescriptor* descriptor, void* left, void* right, bool* r_equal)
{
    *r_equal = std::memcmp(left, right, descriptor->size) == 0;
    return true;
}

// Hashes the same bytes that AggregateEqual compares, gaps included, so equal aggregates hash
// alike. Changing one function to go field by field means changing the other.
bool AggregateHash(const QVForeignTypeDescriptor* descriptor, void* contents, uint32_t* r_hash)
{
    *r_hash = QVHashBytes(contents, descriptor->size);
    return true;
}

bool AggregateDescribe(const QVForeignTypeDescriptor*, void*, QVStringRef* r_description)
{
    return QVStringCreateWithCString("<foreign aggregate>", r_description);
}

// Builds a list with one element per field in layout order. Numbers and bools arrive as script
// values, a null pointer as kQVNull and any other pointer as a foreign pointer value. The contents
// themselves are left as they are.
bool AggregateImport(
    const QVForeignTypeDescriptor* descriptor, void* contents, bool, QVValueRef* r_value)
{
    QVProperListRef list;
    if (!QVProperListCreateMutable(&list)) return false;
    unsigned char* bytes = static_cast<unsigned char*>(contents);
    bool imported
        = VisitAggregateFields(descriptor, [&](uint32_t, QVTypeInfoRef type, size_t offset) {
              const QVForeignTypeDescriptor* field = QVTypeInfoPeekForeignDescriptor(type);
              QVValueRef element;
              // Among the field types only the pointer has no import callback, so this branch
              // handles pointer fields.
              if (field->import_value == nullptr) {
                  if (field->defined != nullptr && !field->defined(bytes + offset))
                      element = QVValueRetain(kQVNull);
                  else if (!QVForeignValueCreate(type, bytes + offset,
                               reinterpret_cast<QVForeignValueRef*>(&element)))
                      return false;
              } else if (!field->import_value(field, bytes + offset, false, &element)) {
                  return false;
              }
              bool pushed = QVProperListPushElementOntoBack(list, element);
              // The local reference is dropped whether or not the push succeeded, so a failed push
              // does not leak the element.
              QVValueRelease(element);
              return pushed;
          });
    QVProperListRef result;
    if (!imported || !QVProperListCopyAndRelease(list, &result)) {
        if (!imported) QVValueRelease(list);
        return false;
    }
    *r_value = result;
    return true;
}

// Writes one element into an aggregate field of the built-in type.
bool ExportAggregateField(QVTypeInfoRef type, QVValueRef element, void* target)
{
    const QVForeignTypeDescriptor* field = QVTypeInfoPeekForeignDescriptor(type);
    // The cases run from exact to converted: an element of the field's own type is copied byte for
    // byte, one of the bridge type is exported, and a foreign value of another type goes through
    // the shared bridge type.
    QVTypeInfoRef element_type = QVValueGetTypeInfo(element);
    if (element_type == type)
        return field->copy(
            field, QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(element)), target);
    if (element_type == field->bridge) {
        // For a pointer field the bridge value is null, stored as an all-zero pointer. It must be
        // handled here because pointer types have no export callback to call below.
        if (field->bridge == kQVNullTypeInfo) {
            std::memset(target, 0, field->size);
            return true;
        }
        return field->export_value(field, element, false, target);
    }
    if (QVValueGetTypeCode(element) == kQVValueTypeCodeForeignValue) {
        // Converts by way of a script value: a uint16 holding 200 becomes the number 200 and fits
        // a uint8 field, while 300 is refused by the export as an overflow. Pointer types have no
        // import callback, so a foreign value of another type never fills a pointer field.
        const QVForeignTypeDescriptor* source = QVTypeInfoPeekForeignDescriptor(element_type);
        if (source != nullptr && source->bridge == field->bridge && source->import_value != nullptr
            && field->export_value != nullptr) {
            QVValueRef bridged;
            if (!source->import_value(source,
                    QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(element)), false,
                    &bridged))
                return false;
            // The export releases the bridged value only when it succeeds; on failure the comma
            // expression releases it and still yields false.
            return field->export_value(field, bridged, true, target)
                || (QVValueRelease(bridged), false);
        }
    }
    // No conversion applies and nothing has been thrown; ThrowAggregateFieldError then supplies
    // "type mismatch" as the reason.
    return false;
}

// Replaces whatever error the field's conversion left pending with one that names the field,
// keeping the earlier message as the reason. Without a pending error the reason is "type
// mismatch". It returns false on every path, which ends the field walk.
bool ThrowAggregateFieldError(uint32_t field_index)
{
    QVErrorRef pending = nullptr;
    QVStringRef reason = nullptr;
    if (QVErrorCatch(&pending))
        reason = QVValueRetain(QVErrorGetMessage(pending));
    else if (!QVStringCreateWithCString("type mismatch", &reason))
        return false;
    QVValueRelease(pending);
    QVNumberRef field;
    // Fields are numbered from 1 in the message, so index 0 is reported as field 1.
    if (QVNumberCreateWithInteger(int32_t(field_index + 1), &field)) {
        QVErrorCreateAndThrow(
            kQVForeignAggregateExportErrorTypeInfo, "field", field, "reason", reason, nullptr);
        QVValueRelease(field);
    }
    QVValueRelease(reason);
    return false;
}

bool AggregateExport(
    const QVForeignTypeDescriptor* descriptor, QVValueRef value, bool release, void* contents)
{
    // A value that is not a list, or a list whose length differs from the number of fields, is
    // refused here without throwing an error. Only failures inside a field produce the aggregate
    // error.
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeProperList) return false;
    QVProperListRef list = static_cast<QVProperListRef>(value);
    if (QVProperListGetLength(list) != descriptor->layout_size) return false;
    unsigned char* bytes = static_cast<unsigned char*>(contents);
    bool exported
        = VisitAggregateFields(descriptor, [&](uint32_t index, QVTypeInfoRef type, size_t offset) {
              if (ExportAggregateField(
                      type, QVProperListFetchElementAtIndex(list, index), bytes + offset))
                  return true;
              return ThrowAggregateFieldError(index);
          });
    // Fields before the failing one have already been written, so the contents may be half filled,
    // and the value still belongs to the caller. QVForeignValueExport discards its block in this
    // case.
    if (!exported) return false;
    if (release) QVValueRelease(value);
    return true;
}

} // namespace

QVForeignTypeDescriptor QVForeignPlainDescriptor(
    size_t size, QVTypeInfoRef bridge, const QVForeignPrimitiveType* layout, uint32_t layout_size)
{
    // The zero initialisation leaves the callbacks not set below null, among them equal, hash,
    // import, export and describe; callers add the ones their type supports. The layout pointer is
    // stored as given, so the array must outlive the use of this descriptor.
    QVForeignTypeDescriptor descriptor = {};
    descriptor.size = size;
    descriptor.base = kQVNullTypeInfo;
    descriptor.bridge = bridge;
    descriptor.layout = layout;
    descriptor.layout_size = layout_size;
    descriptor.finalize = PlainFinalize;
    descriptor.move = PlainCopy;
    descriptor.copy = PlainCopy;
    descriptor.promoted_to = kQVNullTypeInfo;
    return descriptor;
}

// Makes an aggregate type from a string with one letter per field. An unknown letter fails without
// throwing an error here.
bool QVAggregateTypeInfo(const char* layout, QVTypeInfoRef* r_type)
{
    size_t count = std::strlen(layout);
    QVForeignPrimitiveType* codes = nullptr;
    // An empty layout allocates nothing: codes stays null, and the type gets size 0 and no fields.
    if (count > 0 && !QVMemoryNewArray(count, 1, reinterpret_cast<void**>(&codes))) return false;
    size_t size = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!AggregateCodeForCharacter(layout[i], &codes[i])) {
            QVMemoryDeleteArray(codes);
            return false;
        }
        size_t field_size = PrimitiveSize(codes[i]);
        // Each field is aligned to its own size before being added. "cN" goes from 0 to 1 and then
        // to AlignUp(1, 8) + 8 = 16. Every code the letters give has a non-zero size, so the
        // division in AlignUp is defined.
        size = AlignUp(size, field_size) + field_size;
    }

    QVForeignTypeDescriptor descriptor
        = QVForeignPlainDescriptor(size, kQVProperListTypeInfo, codes, uint32_t(count));
    descriptor.equal = AggregateEqual;
    descriptor.hash = AggregateHash;
    descriptor.import_value = AggregateImport;
    descriptor.export_value = AggregateExport;
    descriptor.describe = AggregateDescribe;
    bool made = QVForeignTypeInfoCreate(&descriptor, r_type);
    // The array is freed whether or not the type was made, so the finished type must not depend on
    // this memory.
    QVMemoryDeleteArray(codes);
    return made;
}

bool QVForeignTypesInitialize()
{
    // Registers in the order of the tables, which the promoted types depend on. The first failure
    // ends the work and returns false; types registered before it stay in their globals, and the
    // rest stay null.
    QVValueSetTypeOperations(kQVValueTypeCodeForeignValue, &kForeignValueOperations);
    for (const BuiltinForeignType& row : kBuiltinTypes) {
        if (!RegisterBuiltin(row)) return false;
    }
    for (const ForeignErrorType& error : kErrorTypes) {
        if (!QVTypeInfoRegisterError(error.name, "runtime", error.message, error.variable))
            return false;
    }
    return true;
}

void QVForeignTypesFinalize()
{
    // Each global is cleared after its release, so the accessors return null afterwards and
    // FindBuiltin skips the row instead of looking into a released type.
    for (const ForeignErrorType& error : kErrorTypes) {
        QVValueRelease(*error.variable);
        *error.variable = nullptr;
    }
    // Promoted types are registered first, so releasing in reverse keeps each
    // promoted type alive while the types promoted to it are released.
    for (size_t i = std::size(kBuiltinTypes); i-- > 0;) {
        QVValueRelease(*kBuiltinTypes[i].variable);
        *kBuiltinTypes[i].variable = nullptr;
    }
}

// Each accessor returns the global's current value without retaining it: the caller gets a
// borrowed reference, which is null before initialisation and after finalisation.
#define QV_FOREIGN_ACCESSOR(function, variable)                                                    \
    QVTypeInfoRef function()                                                                       \
    {                                                                                              \
        return variable;                                                                           \
    }
QV_FOREIGN_ACCESSOR(QVForeignBoolTypeInfo, kQVBoolTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUInt8TypeInfo, kQVUInt8TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSInt8TypeInfo, kQVSInt8TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUInt16TypeInfo, kQVUInt16TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSInt16TypeInfo, kQVSInt16TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUInt32TypeInfo, kQVUInt32TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSInt32TypeInfo, kQVSInt32TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUInt64TypeInfo, kQVUInt64TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSInt64TypeInfo, kQVSInt64TypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignFloatTypeInfo, kQVFloatTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignDoubleTypeInfo, kQVDoubleTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignPointerTypeInfo, kQVPointerTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUIntSizeTypeInfo, kQVUIntSizeTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSIntSizeTypeInfo, kQVSIntSizeTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUIntPtrTypeInfo, kQVUIntPtrTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSIntPtrTypeInfo, kQVSIntPtrTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignNaturalUIntTypeInfo, kQVNaturalUIntTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignNaturalSIntTypeInfo, kQVNaturalSIntTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignNaturalFloatTypeInfo, kQVNaturalFloatTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCBoolTypeInfo, kQVCBoolTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCCharTypeInfo, kQVCCharTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCUCharTypeInfo, kQVCUCharTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCSCharTypeInfo, kQVCSCharTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCUShortTypeInfo, kQVCUShortTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCSShortTypeInfo, kQVCSShortTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCUIntTypeInfo, kQVCUIntTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCSIntTypeInfo, kQVCSIntTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCULongTypeInfo, kQVCULongTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCSLongTypeInfo, kQVCSLongTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCULongLongTypeInfo, kQVCULongLongTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignCSLongLongTypeInfo, kQVCSLongLongTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignUIntTypeInfo, kQVUIntTypeInfo)
QV_FOREIGN_ACCESSOR(QVForeignSIntTypeInfo, kQVSIntTypeInfo)
#undef QV_FOREIGN_ACCESSOR

bool QVForeignValueCreate(QVTypeInfoRef type, void* contents, QVForeignValueRef* r_value)
{
    // Fills the new value through the copy callback, so the caller keeps its contents.
    return CreateForeignValue(type, contents, false, r_value);
}

bool QVForeignValueCreateAndRelease(QVTypeInfoRef type, void* contents, QVForeignValueRef* r_value)
{
    // Fills the new value through the move callback, which takes the contents over on success. For
    // plain contents that is the same byte copy, and the source bytes are not cleared.
    return CreateForeignValue(type, contents, true, r_value);
}

// Makes a foreign value straight from a script value, with the export callback writing into the
// new block. The value is passed with release false, so the caller keeps its reference whatever
// the outcome.
bool QVForeignValueExport(QVTypeInfoRef type, QVValueRef value, QVForeignValueRef* r_value)
{
    const QVForeignTypeDescriptor* descriptor = QVTypeInfoPeekForeignDescriptor(type);
    assert(descriptor != nullptr);
    // Types without an export callback, such as the pointer type, fail here without an error being
    // thrown.
    if (descriptor->export_value == nullptr) return false;
    QVForeignValue* block;
    if (!AllocateForeignValue(descriptor, &block)) return false;
    if (!descriptor->export_value(descriptor, value, false, block->contents)) {
        DiscardForeignValue(block);
        return false;
    }
    return FinishForeignValue(block, type, r_value);
}

void* QVForeignValueGetContentsPtr(QVForeignValueRef value)
{
    // Points into the value's own block, so it must not be freed separately or used after the
    // value is gone.
    return ForeignBlock(value)->contents;
}

bool QVForeignPrimitiveTypeGetInfo(
    QVForeignPrimitiveType code, QVTypeInfoRef* r_type, size_t* r_size, size_t* r_alignment)
{
    // Indexed by the layout code, so the entries must follow the numeric order of the codes, with
    // an empty slot for void at 0. It holds addresses of the globals because these are filled only
    // at initialisation.
    static QVTypeInfoRef* const kTypes[]
        = { nullptr, &kQVBoolTypeInfo, &kQVUInt8TypeInfo, &kQVSInt8TypeInfo, &kQVUInt16TypeInfo,
              &kQVSInt16TypeInfo, &kQVUInt32TypeInfo, &kQVSInt32TypeInfo, &kQVUInt64TypeInfo,
              &kQVSInt64TypeInfo, &kQVFloatTypeInfo, &kQVDoubleTypeInfo, &kQVPointerTypeInfo };
    // Both tests guard the table lookup: void would dereference the null slot and a code above the
    // pointer's would read past the end.
    if (code == kQVForeignPrimitiveTypeVoid || code > kQVForeignPrimitiveTypePointer) return false;
    *r_type = *kTypes[code];
    *r_size = PrimitiveSize(code);
    *r_alignment = PrimitiveSize(code);
    return true;
}
