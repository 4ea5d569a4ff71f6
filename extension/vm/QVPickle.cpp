// Reading, writing and releasing pickled records by their field tables.

#include "QVPickle.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <string.h>

namespace {

// Serializes records by walking field tables: an entry gives a field's kind and byte offset, and
// Member turns the offset into a typed reference into the record. Reading, writing and releasing
// are parallel walks over the same tables, so a change to one kind's layout must be made in all
// three. Values and types are stored as a tag byte followed by a payload, with integers and
// lengths as varints. The readers leave a half-filled record behind on failure, and QVPickleRead
// then releases it in one pass, which works because counts and pointers describe only what was
// stored.
template<typename T> T& Member(void* record, size_t offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

template<typename T> const T& Member(const void* record, size_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(record) + offset);
}

// --- reading -----------------------------------------------------------------

// A varint of at most five groups whose value fits 32 bits.
bool ReadVarint(QVStreamRef stream, uint32_t* r_value)
{
    // The groups carry 7 bits, lowest first, and the high bit says that another follows. The bytes
    // AC 02 give 44 + (2 << 7) = 300.
    uint32_t value = 0;
    for (int group = 0; group < 5; group++) {
        uint8_t byte;
        if (!QVStreamReadUInt8(stream, &byte)) return false;
        // Four groups fill 28 bits, so the fifth may add only the top 4. Testing the high nibble
        // rejects both bits beyond 32 and a sixth group: FF FF FF FF 0F is the largest value,
        // 0xFFFFFFFF.
        if (group == 4 && (byte & 0xF0) != 0) return false;
        value |= static_cast<uint32_t>(byte & 0x7F) << (7 * group);
        if ((byte & 0x80) == 0) {
            *r_value = value;
            return true;
        }
    }
    return false;
}

// A count of elements that each take at least one byte: more than the bytes
// left cannot be read, so it fails before anything is allocated for it.
bool ReadCount(QVStreamRef stream, uint32_t* r_count)
{
    if (!ReadVarint(stream, r_count)) return false;
    size_t available;
    // A stream that cannot tell how much is left skips this test, and a short stream is then
    // noticed by the reads themselves.
    if (QVStreamGetAvailableForRead(stream, &available) && *r_count > available) return false;
    return true;
}

bool ReadString(QVStreamRef stream, QVStringRef* r_string)
{
    uint32_t length;
    if (!ReadCount(stream, &length)) return false;
    // The empty string is the shared constant with a new reference, so the caller can release it
    // like any other result.
    if (length == 0) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    uint8_t* bytes;
    if (!QVMemoryAllocate(length, reinterpret_cast<void**>(&bytes))) return false;
    // The length counts UTF-8 bytes, not characters. The string is built from the temporary
    // buffer, which is freed on both outcomes.
    bool done = QVStreamRead(stream, bytes, length)
        && QVStringCreateWithBytes(bytes, length, kQVStringEncodingUTF8, false, r_string);
    QVMemoryDeallocate(bytes);
    return done;
}

bool ReadName(QVStreamRef stream, QVNameRef* r_name)
{
    QVStringRef string;
    if (!ReadString(stream, &string)) return false;
    // The intermediate string is dropped even when making the name fails, so the caller owns
    // nothing on false.
    bool done = QVNameCreate(string, r_name);
    QVValueRelease(string);
    return done;
}

// Types and values nest within each other's readers, hence the declarations ahead of the
// definitions.
bool ReadTypeWithTag(QVStreamRef stream, uint8_t tag, int depth, QVTypeInfoRef* r_type);
bool ReadValueAtDepth(QVStreamRef stream, int depth, QVValueRef* r_value);

// On success the type may be null: record and error types read as no type, so callers have to
// handle that case.
bool ReadType(QVStreamRef stream, int depth, QVTypeInfoRef* r_type)
{
    uint8_t tag;
    return QVStreamReadUInt8(stream, &tag) && ReadTypeWithTag(stream, tag, depth, r_type);
}

// Hands out a new reference, so that built-in types are released in the same way as constructed
// ones.
bool BuiltinType(QVTypeInfoRef type, QVTypeInfoRef* r_type)
{
    *r_type = QVValueRetain(type);
    return true;
}

// Record and error types carry no payload and read as no type.
bool ReadTypeWithTag(QVStreamRef stream, uint8_t tag, int depth, QVTypeInfoRef* r_type)
{
    // Nested types are read at depth + 1, so this bounds the recursion that a chain of alias,
    // optional or handler tags in the stream can cause.
    if (depth > kQVPickleMaximumDepth) return false;
    switch (tag) {
    case kQVPickleValueTagAliasType: {
        QVNameRef name;
        if (!ReadName(stream, &name)) return false;
        QVTypeInfoRef target;
        if (!ReadType(stream, depth + 1, &target)) {
            QVValueRelease(name);
            return false;
        }
        bool done = QVAliasTypeInfoCreate(name, target, r_type);
        QVValueRelease(name);
        QVValueRelease(target);
        return done;
    }
    case kQVPickleValueTagNamedType: {
        QVNameRef name;
        if (!ReadName(stream, &name)) return false;
        bool done = QVNamedTypeInfoCreate(name, r_type);
        QVValueRelease(name);
        return done;
    }
    case kQVPickleValueTagOptionalType: {
        QVTypeInfoRef base;
        if (!ReadType(stream, depth + 1, &base)) return false;
        // An optional of no type is itself no type: the creation is skipped and the result is set
        // to null, which still counts as a successful read.
        bool done = base == nullptr || QVOptionalTypeInfoCreate(base, r_type);
        if (base == nullptr) *r_type = nullptr;
        QVValueRelease(base);
        return done;
    }
    case kQVPickleValueTagAnyType:
        return BuiltinType(kQVAnyTypeInfo, r_type);
    case kQVPickleValueTagNullType:
        return BuiltinType(kQVNullTypeInfo, r_type);
    case kQVPickleValueTagBooleanType:
        return BuiltinType(kQVBooleanTypeInfo, r_type);
    case kQVPickleValueTagNumberType:
        return BuiltinType(kQVNumberTypeInfo, r_type);
    case kQVPickleValueTagNameType:
        return BuiltinType(kQVNameTypeInfo, r_type);
    case kQVPickleValueTagStringType:
        return BuiltinType(kQVStringTypeInfo, r_type);
    case kQVPickleValueTagDataType:
        return BuiltinType(kQVDataTypeInfo, r_type);
    case kQVPickleValueTagArrayType:
        return BuiltinType(kQVArrayTypeInfo, r_type);
    case kQVPickleValueTagProperListType:
        return BuiltinType(kQVProperListTypeInfo, r_type);
    case kQVPickleValueTagRecordType:
    case kQVPickleValueTagErrorType:
        *r_type = nullptr;
        return true;
    case kQVPickleValueTagHandlerType: {
        uint32_t count;
        if (!ReadCount(stream, &count)) return false;
        QVHandlerTypeInfoParameter* parameters = nullptr;
        // A handler type without parameters keeps a null array, which the clean-up below accepts.
        if (count != 0
            && !QVMemoryNewArray(count, sizeof *parameters, reinterpret_cast<void**>(&parameters)))
            return false;
        bool done = true;
        uint32_t read = 0;
        for (; done && read < count; read++) {
            uint8_t mode;
            done = QVStreamReadUInt8(stream, &mode)
                && ReadType(stream, depth + 1, &parameters[read].type);
            // A mode byte above 3 is read as the in mode rather than failing the whole type.
            parameters[read].mode = mode <= 3 ? static_cast<QVHandlerTypeFieldMode>(mode)
                                              : QVHandlerTypeFieldMode(kQVHandlerTypeFieldModeIn);
            if (done && parameters[read].type == nullptr)
                parameters[read].type = QVValueRetain(kQVAnyTypeInfo);
        }
        QVTypeInfoRef result = nullptr;
        if (done) done = ReadType(stream, depth + 1, &result);
        // As with the parameters above, a result type that read as no type becomes the any type,
        // so the handler type is built from real types throughout.
        if (done && result == nullptr) result = QVValueRetain(kQVAnyTypeInfo);
        if (done)
            done = QVHandlerTypeInfoCreate(parameters, static_cast<int32_t>(count), result, r_type);
        // Runs on success and failure alike, over the full count and not just the entries read, so
        // entries that were not reached must hold null. The new handler type must therefore hold
        // references of its own.
        for (uint32_t index = 0; index < count; index++)
            QVValueRelease(parameters[index].type);
        QVMemoryDeleteArray(parameters);
        QVValueRelease(result);
        return done;
    }
    default:
        return false;
    }
}

bool ReadArrayValue(QVStreamRef stream, int depth, QVValueRef* r_value)
{
    uint32_t count;
    if (!ReadCount(stream, &count)) return false;
    QVArrayRef array;
    // The array is filled while mutable and is turned into the final value after the last pair;
    // the payload is a count followed by pairs of name and value.
    if (!QVArrayCreateMutable(&array)) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVNameRef key;
        QVValueRef element;
        if (!ReadName(stream, &key)) {
            QVValueRelease(array);
            return false;
        }
        bool done = ReadValueAtDepth(stream, depth + 1, &element);
        // Once stored, the element's reference from the reader is given up here, so the array has
        // to hold its own. The key is given up on both outcomes.
        done = done && QVArrayStoreValue(array, true, key, element);
        if (done) QVValueRelease(element);
        QVValueRelease(key);
        if (!done) {
            QVValueRelease(array);
            return false;
        }
    }
    QVArrayRef result;
    // Consumes the mutable array, so it must not be released again afterwards.
    if (!QVArrayCopyAndRelease(array, &result)) return false;
    *r_value = result;
    return true;
}

bool ReadListValue(QVStreamRef stream, int depth, QVValueRef* r_value)
{
    uint32_t count;
    if (!ReadCount(stream, &count)) return false;
    // An empty list is the shared constant; no buffer is allocated for it.
    if (count == 0) {
        *r_value = QVValueRetain(kQVEmptyProperList);
        return true;
    }
    QVValueRef* elements;
    if (!QVMemoryNewArray(count, sizeof *elements, reinterpret_cast<void**>(&elements)))
        return false;
    for (uint32_t index = 0; index < count; index++) {
        if (!ReadValueAtDepth(stream, depth + 1, &elements[index])) {
            // Only the elements before the failing one hold values, so the release stops at index.
            for (uint32_t done = 0; done < index; done++)
                QVValueRelease(elements[done]);
            QVMemoryDeleteArray(elements);
            return false;
        }
    }
    QVProperListRef list;
    // On success the list takes over the buffer and the references in it, which is why neither is
    // freed after this point. On failure both still belong to this function.
    if (!QVProperListCreateWithBuffer(elements, count, &list)) {
        for (uint32_t index = 0; index < count; index++)
            QVValueRelease(elements[index]);
        QVMemoryDeleteArray(elements);
        return false;
    }
    *r_value = list;
    return true;
}

bool ReadValueAtDepth(QVStreamRef stream, int depth, QVValueRef* r_value)
{
    // Elements of arrays and lists are read at depth + 1, while a type used as a value goes on
    // from the same depth, so values and the types inside them share one limit.
    if (depth > kQVPickleMaximumDepth) return false;
    uint8_t tag;
    if (!QVStreamReadUInt8(stream, &tag)) return false;
    switch (tag) {
    case kQVPickleValueTagNull:
        *r_value = QVValueRetain(kQVNull);
        return true;
    case kQVPickleValueTagTrue:
        *r_value = QVValueRetain(kQVTrue);
        return true;
    case kQVPickleValueTagFalse:
        *r_value = QVValueRetain(kQVFalse);
        return true;
    // Integer and real constants have separate tags but read as the same shared number, so the
    // distinction is not restored.
    case kQVPickleValueTagIntegerZero:
    case kQVPickleValueTagRealZero:
        *r_value = QVValueRetain(kQVZero);
        return true;
    case kQVPickleValueTagIntegerOne:
    case kQVPickleValueTagRealOne:
        *r_value = QVValueRetain(kQVOne);
        return true;
    case kQVPickleValueTagIntegerMinusOne:
    case kQVPickleValueTagRealMinusOne:
        *r_value = QVValueRetain(kQVMinusOne);
        return true;
    case kQVPickleValueTagPositiveInteger:
    case kQVPickleValueTagNegativeInteger: {
        uint32_t magnitude;
        if (!ReadVarint(stream, &magnitude)) return false;
        QVNumberRef number;
        bool done;
        // The sign is in the tag and the varint holds the magnitude. Up to 0x7FFFFFFF a positive
        // number fits a signed integer; above that, for example 3000000000, it is created as
        // unsigned.
        if (tag == kQVPickleValueTagPositiveInteger)
            done = magnitude <= 0x7FFFFFFFu
                ? QVNumberCreateWithInteger(static_cast<int32_t>(magnitude), &number)
                : QVNumberCreateWithUnsignedInteger(magnitude, &number);
        else if (magnitude <= 0x80000000u)
            done = QVNumberCreateWithInteger(
                static_cast<int32_t>(-static_cast<int64_t>(magnitude)), &number);
        else
            done = QVNumberCreateWithReal(-static_cast<double>(magnitude), &number);
        if (done) *r_value = number;
        return done;
    }
    case kQVPickleValueTagReal: {
        double real;
        QVNumberRef number;
        if (!QVStreamReadDouble(stream, &real) || !QVNumberCreateWithReal(real, &number))
            return false;
        *r_value = number;
        return true;
    }
    case kQVPickleValueTagName: {
        QVNameRef name;
        if (!ReadName(stream, &name)) return false;
        *r_value = name;
        return true;
    }
    case kQVPickleValueTagString: {
        QVStringRef string;
        if (!ReadString(stream, &string)) return false;
        *r_value = string;
        return true;
    }
    case kQVPickleValueTagData: {
        uint32_t length;
        if (!ReadCount(stream, &length)) return false;
        uint8_t* bytes = nullptr;
        // Empty data has no buffer: bytes stays null and is passed on with a length of 0.
        if (length != 0 && !QVMemoryAllocate(length, reinterpret_cast<void**>(&bytes)))
            return false;
        QVDataRef data;
        if (!QVStreamRead(stream, bytes, length) || !QVDataCreateWithBytes(bytes, length, &data)) {
            QVMemoryDeallocate(bytes);
            return false;
        }
        QVMemoryDeallocate(bytes);
        *r_value = data;
        return true;
    }
    case kQVPickleValueTagArray:
        return ReadArrayValue(stream, depth, r_value);
    case kQVPickleValueTagProperList:
        return ReadListValue(stream, depth, r_value);
    default:
        // Type tags are tested as a range, so every tag from the alias type to the error type must
        // be one that ReadTypeWithTag understands. The tag byte is already consumed, which is why
        // it is passed along.
        if (tag >= kQVPickleValueTagAliasType && tag <= kQVPickleValueTagErrorType) {
            QVTypeInfoRef type;
            if (!ReadTypeWithTag(stream, tag, depth, &type)) return false;
            *r_value = type != nullptr ? type : QVValueRetain(kQVNull);
            return true;
        }
        return false;
    }
}

bool ReadFields(QVStreamRef stream, const QVPickleRecordInfo* info, void* record);

// Reads one field into its place in the record. Nothing is undone here on failure; what was stored
// so far is left for the release in QVPickleRead.
bool ReadField(QVStreamRef stream, const QVPickleFieldInfo& field, void* record)
{
    switch (field.kind) {
    case kQVPickleFieldKindByte:
        return QVStreamReadUInt8(stream, &Member<uint8_t>(record, field.offset));
    case kQVPickleFieldKindInteger:
    case kQVPickleFieldKindEnumeration:
        // Enumerations share the path of integers and are stored as 32-bit values, so the record's
        // member has to be that wide. The value is not checked against a list of known ones.
        return ReadVarint(stream, &Member<uint32_t>(record, field.offset));
    case kQVPickleFieldKindValue:
        // Every field starts a new nesting count at 0.
        return ReadValueAtDepth(stream, 0, &Member<QVValueRef>(record, field.offset));
    case kQVPickleFieldKindString:
        return ReadString(stream, &Member<QVStringRef>(record, field.offset));
    case kQVPickleFieldKindName:
        return ReadName(stream, &Member<QVNameRef>(record, field.offset));
    case kQVPickleFieldKindType:
        return ReadType(stream, 0, &Member<QVTypeInfoRef>(record, field.offset));
    case kQVPickleFieldKindBytes: {
        uint32_t& count = Member<uint32_t>(record, field.count_offset);
        uint32_t length;
        if (!ReadCount(stream, &length)) return false;
        void*& block = Member<void*>(record, field.offset);
        if (!QVMemoryNewArray(length, 1, &block)) return false;
        // The count is set before the bytes arrive. That is harmless for the release, which frees
        // the block without looking at its contents.
        count = length;
        return QVStreamRead(stream, block, length);
    }
    case kQVPickleFieldKindIntegerArray:
    case kQVPickleFieldKindValueArray:
    case kQVPickleFieldKindNameArray:
    case kQVPickleFieldKindTypeArray:
    case kQVPickleFieldKindRecordArray:
    case kQVPickleFieldKindVariantArray: {
        uint32_t length;
        if (!ReadCount(stream, &length)) return false;
        // Records lie in the block by value, so their stride is the record's own size. The other
        // kinds, apart from integers, hold one pointer an element; a variant's pointer leads to a
        // separately allocated record.
        size_t element_size = field.kind == kQVPickleFieldKindIntegerArray ? sizeof(uint32_t)
            : field.kind == kQVPickleFieldKindRecordArray                  ? field.record->size
                                                                           : sizeof(void*);
        void*& block = Member<void*>(record, field.offset);
        // An empty array leaves the block pointer as it was, so it has to be null beforehand.
        if (length != 0 && !QVMemoryNewArray(length, element_size, &block)) return false;
        // Incremented from the value already there, not assigned at the end, so the record's count
        // must be 0 before reading.
        uint32_t& count = Member<uint32_t>(record, field.count_offset);
        // The count grows with each element read, so a release after a
        // failure frees exactly what was read.
        for (uint32_t index = 0; index < length; index++) {
            char* element = static_cast<char*>(block) + index * element_size;
            bool done = false;
            switch (field.kind) {
            case kQVPickleFieldKindIntegerArray:
                done = ReadVarint(stream, reinterpret_cast<uint32_t*>(element));
                if (done) count++;
                break;
            case kQVPickleFieldKindValueArray:
                done = ReadValueAtDepth(stream, 0, reinterpret_cast<QVValueRef*>(element));
                if (done) count++;
                break;
            case kQVPickleFieldKindNameArray:
                done = ReadName(stream, reinterpret_cast<QVNameRef*>(element));
                if (done) count++;
                break;
            case kQVPickleFieldKindTypeArray:
                done = ReadType(stream, 0, reinterpret_cast<QVTypeInfoRef*>(element));
                if (done) count++;
                break;
            case kQVPickleFieldKindRecordArray:
                // Counted before its fields are read, unlike the simple elements: a record that
                // fails halfway may already own values, and the release reaches it only when it is
                // counted. Its unread fields must be zero for that.
                count++;
                done = ReadFields(stream, field.record, element);
                break;
            case kQVPickleFieldKindVariantArray: {
                uint32_t number;
                if (!ReadVarint(stream, &number)) return false;
                const QVPickleRecordInfo* case_info = nullptr;
                // The case number picks the record layout. The list ends at -1, so a stored
                // 0xFFFFFFFF cannot match, and a number without a record fails before anything is
                // allocated.
                for (const QVPickleVariantCase* entry = field.variant->cases; entry->number != -1;
                     entry++)
                    if (static_cast<uint32_t>(entry->number) == number) case_info = entry->record;
                if (case_info == nullptr) return false;
                void* item;
                if (!QVMemoryNew(case_info->size, &item)) return false;
                // Zeroed so that a release after a partial read finds null pointers and zero
                // counts in the fields not reached.
                memset(item, 0, case_info->size);
                // Has to be set before the fields are read: ReleaseField finds the layout of a
                // variant again through this number.
                Member<uint32_t>(item, field.variant->case_offset) = number;
                *reinterpret_cast<void**>(element) = item;
                // The item is in the block with its number set, so from here on a failure can
                // leave it to the release.
                count++;
                done = ReadFields(stream, case_info, item);
                break;
            }
            }
            if (!done) return false;
        }
        return true;
    }
    // A kind that is not listed takes no bytes from the stream; WriteField likewise writes none
    // for it.
    default:
        return true;
    }
}

bool ReadFields(QVStreamRef stream, const QVPickleRecordInfo* info, void* record)
{
    // Fields are read in table order, and the stream holds no names or offsets, so reordering a
    // table changes the format.
    for (const QVPickleFieldInfo* field = info->fields; field->kind != kQVPickleFieldKindEnd;
         field++)
        if (!ReadField(stream, *field, record)) return false;
    return true;
}

// --- writing -----------------------------------------------------------------

bool WriteVarint(QVStreamRef stream, uint32_t value)
{
    // Five groups of 7 bits cover 32 bits, so the buffer cannot overflow.
    uint8_t bytes[5];
    size_t count = 0;
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        // The high bit is set while bits remain after the shift. For 300 the first group is 0x2C
        // with 2 left over, giving AC, then 02. The loop runs once for 0, which is written as a
        // single 00.
        bytes[count++] = value != 0 ? static_cast<uint8_t>(group | 0x80) : group;
    } while (value != 0);
    return QVStreamWrite(stream, bytes, count);
}

bool WriteString(QVStreamRef stream, QVStringRef string)
{
    char* bytes;
    uint32_t length;
    if (!QVStringConvertToUTF8(string, &bytes, &length)) return false;
    // The length is that of the converted UTF-8 bytes, as ReadString expects, and can exceed the
    // number of characters.
    bool done = WriteVarint(stream, length) && QVStreamWrite(stream, bytes, length);
    QVMemoryDeallocate(bytes);
    return done;
}

bool WriteName(QVStreamRef stream, QVNameRef name)
{
    return WriteString(stream, QVNameGetString(name));
}

bool WriteTag(QVStreamRef stream, uint8_t tag)
{
    return QVStreamWriteUInt8(stream, tag);
}

bool WriteType(QVStreamRef stream, QVTypeInfoRef type)
{
    // There is no tag for the absence of a type, so a null type fails the write instead of being
    // skipped.
    if (type == nullptr) return false;
    // The built-in types are named types of their own; they have tags.
    static const struct {
        // Points to the global rather than copying it: the table is initialized once, while the
        // global is read again on every call.
        QVTypeInfoRef* type;
        uint8_t tag;
    } builtins[] = {
        { &kQVAnyTypeInfo, kQVPickleValueTagAnyType },
        { &kQVNullTypeInfo, kQVPickleValueTagNullType },
        { &kQVBooleanTypeInfo, kQVPickleValueTagBooleanType },
        { &kQVNumberTypeInfo, kQVPickleValueTagNumberType },
        { &kQVNameTypeInfo, kQVPickleValueTagNameType },
        { &kQVStringTypeInfo, kQVPickleValueTagStringType },
        { &kQVDataTypeInfo, kQVPickleValueTagDataType },
        { &kQVArrayTypeInfo, kQVPickleValueTagArrayType },
        { &kQVProperListTypeInfo, kQVPickleValueTagProperListType },
    };
    // Has to come before the test for named types, which would otherwise write a built-in type by
    // its name.
    for (const auto& builtin : builtins)
        if (*builtin.type == type) return WriteTag(stream, builtin.tag);
    if (QVTypeInfoIsAlias(type))
        return WriteTag(stream, kQVPickleValueTagAliasType)
            && WriteName(stream, QVAliasTypeInfoGetName(type))
            && WriteType(stream, QVAliasTypeInfoGetTarget(type));
    if (QVTypeInfoIsNamed(type))
        return WriteTag(stream, kQVPickleValueTagNamedType)
            && WriteName(stream, QVNamedTypeInfoGetName(type));
    if (QVTypeInfoIsOptional(type))
        return WriteTag(stream, kQVPickleValueTagOptionalType)
            && WriteType(stream, QVOptionalTypeInfoGetBaseTypeInfo(type));
    // The tag stands alone, without the fields of the type, and reads back as no type.
    if (QVTypeInfoIsRecord(type)) return WriteTag(stream, kQVPickleValueTagRecordType);
    if (QVTypeInfoIsError(type)) return WriteTag(stream, kQVPickleValueTagErrorType);
    if (QVTypeInfoIsHandler(type)) {
        uint32_t count = QVHandlerTypeInfoGetParameterCount(type);
        // The parameter count comes first, then a mode byte and a type for each parameter, then
        // the return type, in the order in which ReadTypeWithTag takes them.
        if (!WriteTag(stream, kQVPickleValueTagHandlerType) || !WriteVarint(stream, count))
            return false;
        for (uint32_t index = 0; index < count; index++)
            if (!QVStreamWriteUInt8(
                    stream, static_cast<uint8_t>(QVHandlerTypeInfoGetParameterMode(type, index)))
                || !WriteType(stream, QVHandlerTypeInfoGetParameterType(type, index)))
                return false;
        return WriteType(stream, QVHandlerTypeInfoGetReturnType(type));
    }
    return false;
}

bool WriteValue(QVStreamRef stream, QVValueRef value)
{
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return WriteTag(stream, kQVPickleValueTagNull);
    case kQVValueTypeCodeBoolean:
        // Decided by identity with the shared kQVTrue; any other boolean value is written as
        // false.
        return WriteTag(stream, value == kQVTrue ? kQVPickleValueTagTrue : kQVPickleValueTagFalse);
    case kQVValueTypeCodeNumber: {
        auto number = static_cast<QVNumberRef>(value);
        if (QVNumberIsInteger(number)) {
            int32_t integer = QVNumberFetchAsInteger(number);
            // The three commonest small integers take the tag byte alone, with no varint after it.
            if (integer == 0) return WriteTag(stream, kQVPickleValueTagIntegerZero);
            if (integer == 1) return WriteTag(stream, kQVPickleValueTagIntegerOne);
            if (integer == -1) return WriteTag(stream, kQVPickleValueTagIntegerMinusOne);
            // Negating in unsigned arithmetic also works for the smallest integer: 0u - 0x80000000
            // is 0x80000000, whereas negating -2147483648 as int32_t would overflow.
            uint32_t magnitude = integer < 0 ? 0u - static_cast<uint32_t>(integer)
                                             : static_cast<uint32_t>(integer);
            return WriteTag(stream,
                       integer < 0 ? kQVPickleValueTagNegativeInteger
                                   : kQVPickleValueTagPositiveInteger)
                && WriteVarint(stream, magnitude);
        }
        double real = QVNumberFetchAsReal(number);
        // These comparisons are exact, so only the precise values use the short tags. Negative
        // zero compares equal to 0.0 and takes the zero tag too.
        if (real == 0.0) return WriteTag(stream, kQVPickleValueTagRealZero);
        if (real == 1.0) return WriteTag(stream, kQVPickleValueTagRealOne);
        if (real == -1.0) return WriteTag(stream, kQVPickleValueTagRealMinusOne);
        return WriteTag(stream, kQVPickleValueTagReal) && QVStreamWriteDouble(stream, real);
    }
    case kQVValueTypeCodeName:
        return WriteTag(stream, kQVPickleValueTagName)
            && WriteName(stream, static_cast<QVNameRef>(value));
    case kQVValueTypeCodeString:
        return WriteTag(stream, kQVPickleValueTagString)
            && WriteString(stream, static_cast<QVStringRef>(value));
    case kQVValueTypeCodeData: {
        auto data = static_cast<QVDataRef>(value);
        uint32_t length = QVDataGetLength(data);
        return WriteTag(stream, kQVPickleValueTagData) && WriteVarint(stream, length)
            && QVStreamWrite(stream, QVDataGetBytePtr(data), length);
    }
    case kQVValueTypeCodeArray: {
        auto array = static_cast<QVArrayRef>(value);
        // The count must equal the number of pairs that the iteration below yields, since the
        // reader relies on it to know where the array ends.
        if (!WriteTag(stream, kQVPickleValueTagArray)
            || !WriteVarint(stream, QVArrayGetCount(array)))
            return false;
        // The iteration keeps its place in position, which has to start at 0. Key and element are
        // lent and are not released here.
        uintptr_t position = 0;
        QVNameRef key;
        QVValueRef element;
        while (QVArrayIterate(array, &position, &key, &element))
            if (!WriteName(stream, key) || !WriteValue(stream, element)) return false;
        return true;
    }
    case kQVValueTypeCodeProperList: {
        auto list = static_cast<QVProperListRef>(value);
        uint32_t length = QVProperListGetLength(list);
        if (!WriteTag(stream, kQVPickleValueTagProperList) || !WriteVarint(stream, length))
            return false;
        for (uint32_t index = 0; index < length; index++)
            if (!WriteValue(stream, QVProperListFetchElementAtIndex(list, index))) return false;
        return true;
    }
    case kQVValueTypeCodeTypeInfo:
        return WriteType(stream, static_cast<QVTypeInfoRef>(value));
    // Kinds of value without a tag make the write fail; bytes already sent to the stream are not
    // taken back.
    default:
        return false;
    }
}

bool WriteFields(QVStreamRef stream, const QVPickleRecordInfo* info, const void* record);

bool WriteField(QVStreamRef stream, const QVPickleFieldInfo& field, const void* record)
{
    switch (field.kind) {
    case kQVPickleFieldKindByte:
        return QVStreamWriteUInt8(stream, Member<uint8_t>(record, field.offset));
    case kQVPickleFieldKindInteger:
    case kQVPickleFieldKindEnumeration:
        return WriteVarint(stream, Member<uint32_t>(record, field.offset));
    case kQVPickleFieldKindValue: {
        QVValueRef value = Member<QVValueRef>(record, field.offset);
        // A null pointer is written as the null value, so it reads back as kQVNull and not as a
        // null pointer. Strings and names below are treated alike, with their empty values.
        return WriteValue(stream, value != nullptr ? value : kQVNull);
    }
    case kQVPickleFieldKindString: {
        QVStringRef string = Member<QVStringRef>(record, field.offset);
        return WriteString(stream, string != nullptr ? string : kQVEmptyString);
    }
    case kQVPickleFieldKindName: {
        QVNameRef name = Member<QVNameRef>(record, field.offset);
        return WriteName(stream, name != nullptr ? name : kQVEmptyName);
    }
    case kQVPickleFieldKindType:
        // Unlike the fields above, a null type has no substitute and fails in WriteType.
        return WriteType(stream, Member<QVTypeInfoRef>(record, field.offset));
    case kQVPickleFieldKindBytes: {
        uint32_t count = Member<uint32_t>(record, field.count_offset);
        return WriteVarint(stream, count)
            && QVStreamWrite(stream, Member<void*>(record, field.offset), count);
    }
    default:
        break;
    }
    // The array kinds are recognized as a range, so they have to stay next to each other in the
    // enumeration, from the integer array to the variant array. Kinds outside it write nothing.
    if (field.kind < kQVPickleFieldKindIntegerArray || field.kind > kQVPickleFieldKindVariantArray)
        return true;
    uint32_t count = Member<uint32_t>(record, field.count_offset);
    const char* block = static_cast<const char*>(Member<void*>(record, field.offset));
    if (!WriteVarint(stream, count)) return false;
    for (uint32_t index = 0; index < count; index++) {
        bool done = false;
        switch (field.kind) {
        case kQVPickleFieldKindIntegerArray:
            done = WriteVarint(stream, reinterpret_cast<const uint32_t*>(block)[index]);
            break;
        case kQVPickleFieldKindValueArray:
            done = WriteValue(stream, reinterpret_cast<const QVValueRef*>(block)[index]);
            break;
        case kQVPickleFieldKindNameArray:
            done = WriteName(stream, reinterpret_cast<const QVNameRef*>(block)[index]);
            break;
        case kQVPickleFieldKindTypeArray:
            done = WriteType(stream, reinterpret_cast<const QVTypeInfoRef*>(block)[index]);
            break;
        case kQVPickleFieldKindRecordArray:
            // Records are stored one after another in the block, so the step is the size given by
            // the table and not that of a pointer.
            done = WriteFields(stream, field.record, block + index * field.record->size);
            break;
        case kQVPickleFieldKindVariantArray: {
            const void* item = reinterpret_cast<void* const*>(block)[index];
            // The number is taken from the item itself and written ahead of its fields, because
            // the reader needs it to choose the layout. A number that no case holds fails the
            // write.
            uint32_t number = Member<uint32_t>(item, field.variant->case_offset);
            const QVPickleRecordInfo* case_info = nullptr;
            for (const QVPickleVariantCase* entry = field.variant->cases; entry->number != -1;
                 entry++)
                if (static_cast<uint32_t>(entry->number) == number) case_info = entry->record;
            done = case_info != nullptr && WriteVarint(stream, number)
                && WriteFields(stream, case_info, item);
            break;
        }
        }
        if (!done) return false;
    }
    return true;
}

bool WriteFields(QVStreamRef stream, const QVPickleRecordInfo* info, const void* record)
{
    for (const QVPickleFieldInfo* field = info->fields; field->kind != kQVPickleFieldKindEnd;
         field++)
        if (!WriteField(stream, *field, record)) return false;
    return true;
}

// --- releasing ---------------------------------------------------------------

void ReleaseField(const QVPickleFieldInfo& field, void* record)
{
    switch (field.kind) {
    case kQVPickleFieldKindValue:
    case kQVPickleFieldKindString:
    case kQVPickleFieldKindName:
    case kQVPickleFieldKindType: {
        // These four kinds are all references to values, so one cast serves them. Clearing the
        // member makes a second release of the same record harmless.
        QVValueRef& value = Member<QVValueRef>(record, field.offset);
        QVValueRelease(value);
        value = nullptr;
        return;
    }
    case kQVPickleFieldKindBytes:
    case kQVPickleFieldKindIntegerArray: {
        void*& block = Member<void*>(record, field.offset);
        // Integers and bytes own nothing, so freeing the block is enough and the count need not be
        // consulted.
        QVMemoryDeleteArray(block);
        block = nullptr;
        Member<uint32_t>(record, field.count_offset) = 0;
        return;
    }
    case kQVPickleFieldKindValueArray:
    case kQVPickleFieldKindNameArray:
    case kQVPickleFieldKindTypeArray:
    case kQVPickleFieldKindRecordArray:
    case kQVPickleFieldKindVariantArray: {
        void*& block = Member<void*>(record, field.offset);
        uint32_t& count = Member<uint32_t>(record, field.count_offset);
        // The count is the number of elements that own something, which after a failed read can be
        // less than the block has room for.
        for (uint32_t index = 0; index < count && block != nullptr; index++) {
            if (field.kind == kQVPickleFieldKindRecordArray) {
                // Releases what the record holds, not the record: its memory is part of the block
                // and goes with it below.
                QVPickleRelease(
                    field.record, static_cast<char*>(block) + index * field.record->size);
                continue;
            }
            void* item = static_cast<void**>(block)[index];
            if (field.kind != kQVPickleFieldKindVariantArray) {
                QVValueRelease(item);
                continue;
            }
            if (item == nullptr) continue;
            // Must be read before the item is released or freed, as it is the only clue to the
            // item's layout.
            uint32_t number = Member<uint32_t>(item, field.variant->case_offset);
            for (const QVPickleVariantCase* entry = field.variant->cases; entry->number != -1;
                 entry++)
                if (static_cast<uint32_t>(entry->number) == number && entry->record != nullptr)
                    QVPickleRelease(entry->record, item);
            // Unlike the elements of a record array, a variant is an allocation of its own, freed
            // after its fields.
            QVMemoryDelete(item);
        }
        QVMemoryDeleteArray(block);
        block = nullptr;
        count = 0;
        return;
    }
    default:
        return;
    }
}

} // namespace

// The record must arrive zeroed: counts are incremented from what they hold, and after a failure
// every field is released, including those not reached. On false the fields are cleared again and
// the caller keeps only the record's own memory.
bool QVPickleRead(QVStreamRef stream, const QVPickleRecordInfo* info, void* record)
{
    if (ReadFields(stream, info, record)) return true;
    QVPickleRelease(info, record);
    return false;
}

// The record is only read, and a failure can leave part of it in the stream.
bool QVPickleWrite(QVStreamRef stream, const QVPickleRecordInfo* info, const void* record)
{
    return WriteFields(stream, info, record);
}

// Releases what the fields own and resets them, but does not free the record itself, which may lie
// inside a block or belong to the caller. ReleaseField calls back into it for nested records.
void QVPickleRelease(const QVPickleRecordInfo* info, void* record)
{
    for (const QVPickleFieldInfo* field = info->fields; field->kind != kQVPickleFieldKindEnd;
         field++)
        ReleaseField(*field, record);
}

// Reads a single tagged value without any field table; on success the caller owns the new
// reference.
bool QVPickleReadValue(QVStreamRef stream, QVValueRef* r_value)
{
    return ReadValueAtDepth(stream, 0, r_value);
}

// The counterpart for one value. It takes a real value: null pointers are replaced by kQVNull in
// WriteField only, not here.
bool QVPickleWriteValue(QVStreamRef stream, QVValueRef value)
{
    return WriteValue(stream, value);
}
