// Type information values: creation and uniquing of every kind, named types
// and their binding, resolution, conformance, default values and the libffi
// call interfaces of handler types.

#include "QVTypeInfoInternal.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"

#include <cassert>
#include <cstring>

// Builds type information values and keeps them unique, so that types can be compared by
// reference. A creator fills a fresh block, retains what it refers to and interns it: an equal
// block that already exists is returned instead, except for custom, record and foreign types,
// where each creation stays separate. Named types are interned by name alone and bound to an
// unnamed type afterwards. Resolution strips aliases and optionals down to a named type and its
// binding, and conformance, handler layouts and error reports build on that. Start-up fills the
// global constants, and the conformance rules compare against those same references.
QVTypeInfoRef kQVNullTypeInfo = nullptr;
QVTypeInfoRef kQVBooleanTypeInfo = nullptr;
QVTypeInfoRef kQVNumberTypeInfo = nullptr;
QVTypeInfoRef kQVStringTypeInfo = nullptr;
QVTypeInfoRef kQVNameTypeInfo = nullptr;
QVTypeInfoRef kQVDataTypeInfo = nullptr;
QVTypeInfoRef kQVArrayTypeInfo = nullptr;
QVTypeInfoRef kQVListTypeInfo = nullptr;
QVTypeInfoRef kQVSetTypeInfo = nullptr;
QVTypeInfoRef kQVProperListTypeInfo = nullptr;
QVTypeInfoRef kQVAnyTypeInfo = nullptr;

namespace {

// The test relies on the order of the enumeration: the kinds up to the proper list are the
// built-in ones, and the any kind lies outside that run. A new kind placed before the proper list
// would count as built-in. Its one use is inside an assert, which release builds drop, hence the
// attribute.
[[maybe_unused]] bool IsBuiltinKind(QVTypeInfoKind kind)
{
    return kind <= kQVTypeInfoKindProperList || kind == kQVTypeInfoKindAny;
}

// Hashing of type information for the uniquing table: a chain of byte hashes
// starting from the kind as a 4-byte little-endian word. Values enter as the
// words that identify them (their references), not as their own hashes.
struct TypeHash {
    uint32_t value;

    explicit TypeHash(QVTypeInfoKind kind)
    {
        // Splitting the word by shifts gives the same byte sequence on hosts of either byte order.
        uint8_t bytes[4]
            = { uint8_t(kind), uint8_t(kind >> 8), uint8_t(kind >> 16), uint8_t(kind >> 24) };
        value = QVHashBytesStream(0, bytes, sizeof(bytes));
    }
    void AddWord(uint32_t word)
    {
        uint8_t bytes[4]
            = { uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24) };
        value = QVHashBytesStream(value, bytes, sizeof(bytes));
    }
    // Feeds the address itself, in the host's width and byte order, so hashes built from
    // references hold only within one run of the process. This agrees with TypeInfoEqual, which
    // compares most members by reference.
    void AddReference(const void* reference)
    {
        uintptr_t word = reinterpret_cast<uintptr_t>(reference);
        value = QVHashBytesStream(value, &word, sizeof(word));
    }
    void AddBytes(const void* bytes, size_t count)
    {
        value = QVHashBytesStream(value, bytes, count);
    }
};

// Named and alias types compare their names caselessly, so they hash the
// name's caseless key: names that differ only in case meet in one slot and
// yield one type, and hash and equality agree.
const void* CaselessIdentity(QVNameRef name)
{
    return QVNameGetCaselessSearchKey(name);
}

// Gives back what the creators retained or allocated for the kind. Anything a creator newly
// retains has to be released here under the same kind, and kinds that fall to the default hold
// nothing of their own.
void TypeInfoDestroy(QVValueRef value)
{
    QVTypeInfo* type = QVTypeInfoBlock(static_cast<QVTypeInfoRef>(value));
    switch (QVTypeInfoKindOf(static_cast<QVTypeInfoRef>(value))) {
    case kQVTypeInfoKindCustom:
        QVValueRelease(type->custom.base);
        break;
    case kQVTypeInfoKindRecord:
        for (uint32_t i = 0; i < type->record.count; ++i) {
            QVValueRelease(type->record.fields[i].name);
            QVValueRelease(type->record.fields[i].type);
        }
        QVMemoryDeleteArray(type->record.fields);
        break;
    case kQVTypeInfoKindHandler: {
        for (uint32_t i = 0; i < type->handler.count; ++i)
            QVValueRelease(type->handler.parameters[i].type);
        QVMemoryDeleteArray(type->handler.parameters);
        QVValueRelease(type->handler.return_type);
        // Only the array belongs to the handler type. Its entries point at libffi's static types
        // or at structures owned by foreign types, so they must not be freed here.
        QVMemoryDeleteArray(type->handler.layout_types);
        QVHandlerCallInterface* entry = type->handler.call_interfaces;
        while (entry != nullptr) {
            // The successor is read before the entry is freed, since the link lives inside the
            // entry.
            QVHandlerCallInterface* next = entry->next;
            QVMemoryDelete(entry);
            entry = next;
        }
        break;
    }
    case kQVTypeInfoKindError:
        QVValueRelease(type->error.domain);
        QVValueRelease(type->error.message);
        break;
    case kQVTypeInfoKindForeign: {
        QVForeignTypeDescriptor& descriptor = type->foreign.descriptor;
        QVValueRelease(descriptor.base);
        QVValueRelease(descriptor.bridge);
        QVValueRelease(descriptor.promoted_to);
        // The descriptor declares its layout const, but this array is the private copy made by
        // QVForeignTypeInfoCreate, so the cast only undoes that qualifier for freeing.
        QVMemoryDeleteArray(const_cast<QVForeignPrimitiveType*>(descriptor.layout));
        // The structure exists only when the layout did not have exactly one code. With one code,
        // layout_type points at a static libffi type and there is nothing to free.
        if (type->foreign.owned_structure != nullptr) {
            QVMemoryDeleteArray(type->foreign.owned_structure->elements);
            QVMemoryDelete(type->foreign.owned_structure);
        }
        break;
    }
    case kQVTypeInfoKindOptional:
        QVValueRelease(type->optional.base);
        break;
    case kQVTypeInfoKindAlias:
        QVValueRelease(type->alias.name);
        QVValueRelease(type->alias.target);
        break;
    case kQVTypeInfoKindNamed:
        QVValueRelease(type->named.name);
        QVValueRelease(type->named.bound);
        break;
    default:
        break;
    }
}

// Decides whether a new block may be replaced by an existing one during interning. Component types
// were interned before they were stored, so comparing references is enough and no recursion is
// needed. Whatever is equal here must also hash alike in TypeInfoHash.
bool TypeInfoEqual(QVValueRef left_value, QVValueRef right_value)
{
    QVTypeInfoRef left_ref = static_cast<QVTypeInfoRef>(left_value);
    QVTypeInfoRef right_ref = static_cast<QVTypeInfoRef>(right_value);
    QVTypeInfoKind kind = QVTypeInfoKindOf(left_ref);
    if (kind != QVTypeInfoKindOf(right_ref)) return false;
    const QVTypeInfo* left = QVTypeInfoBlock(left_ref);
    const QVTypeInfo* right = QVTypeInfoBlock(right_ref);
    switch (kind) {
    case kQVTypeInfoKindCustom:
    case kQVTypeInfoKindRecord:
    case kQVTypeInfoKindForeign:
        return false; // each creation is a type of its own
    case kQVTypeInfoKindHandler:
        // The flags must match as well, so a foreign handler type and a plain one with the same
        // signature stay two types, as do a variadic and a fixed one. The hash leaves these flags
        // out, which costs a collision but no wrong match.
        if (QVValueTypeFlags(left_ref) != QVValueTypeFlags(right_ref)
            || left->handler.count != right->handler.count
            || left->handler.return_type != right->handler.return_type)
            return false;
        for (uint32_t i = 0; i < left->handler.count; ++i) {
            if (left->handler.parameters[i].type != right->handler.parameters[i].type
                || left->handler.parameters[i].mode != right->handler.parameters[i].mode)
                return false;
        }
        return true;
    case kQVTypeInfoKindError:
        return left->error.domain == right->error.domain
            && left->error.message == right->error.message;
    case kQVTypeInfoKindOptional:
        return left->optional.base == right->optional.base;
    case kQVTypeInfoKindAlias:
        // An alias with the empty name is unique, as its hash is its address.
        return !QVNameIsEmpty(left->alias.name) && !QVNameIsEmpty(right->alias.name)
            && QVNameIsEqualToCaseless(left->alias.name, right->alias.name)
            && left->alias.target == right->alias.target;
    // The binding takes no part in equality or in the hash. That lets a named type be bound or
    // unbound long after it was interned without changing its place in the uniquing table.
    case kQVTypeInfoKindNamed:
        return !QVNameIsEmpty(left->named.name) && !QVNameIsEmpty(right->named.name)
            && QVNameIsEqualToCaseless(left->named.name, right->named.name);
    default:
        return true; // one instance per built-in kind
    }
}

// Must give equal types equal hashes. Members that TypeInfoEqual compares may be left out, but a
// member it ignores must not be mixed in, or equal types would land in different slots.
uint32_t TypeInfoHash(QVValueRef value)
{
    QVTypeInfoRef type_ref = static_cast<QVTypeInfoRef>(value);
    QVTypeInfoKind kind = QVTypeInfoKindOf(type_ref);
    const QVTypeInfo* type = QVTypeInfoBlock(type_ref);
    TypeHash hash(kind);
    switch (kind) {
    case kQVTypeInfoKindCustom:
    case kQVTypeInfoKindForeign:
        // Custom and foreign types are never equal to another block, so the address is all the
        // identity they have.
        return QVHashPointer(value);
    // Records are never equal to one another either, so their content hash merely spreads them
    // over the table and does not merge records with the same fields.
    case kQVTypeInfoKindRecord:
        hash.AddWord(type->record.count);
        for (uint32_t i = 0; i < type->record.count; ++i) {
            hash.AddReference(type->record.fields[i].name);
            hash.AddReference(type->record.fields[i].type);
        }
        break;
    case kQVTypeInfoKindHandler:
        hash.AddWord(type->handler.count);
        hash.AddReference(type->handler.return_type);
        for (uint32_t i = 0; i < type->handler.count; ++i) {
            hash.AddReference(type->handler.parameters[i].type);
            hash.AddWord(type->handler.parameters[i].mode);
        }
        break;
    case kQVTypeInfoKindError:
        hash.AddReference(type->error.domain);
        hash.AddReference(type->error.message);
        break;
    case kQVTypeInfoKindOptional:
        hash.AddReference(type->optional.base);
        break;
    case kQVTypeInfoKindAlias:
        // Must match the empty-name rule in TypeInfoEqual: such an alias is never merged, so it is
        // hashed by its own address.
        if (QVNameIsEmpty(type->alias.name)) return QVHashPointer(value);
        hash.AddReference(CaselessIdentity(type->alias.name));
        hash.AddReference(type->alias.target);
        break;
    case kQVTypeInfoKindNamed:
        hash.AddReference(CaselessIdentity(type->named.name));
        break;
    default:
        break;
    }
    return hash.value;
}

// Peels off one optional layer and describes the base. An optional of a named type Foo gives
// "<type: optional Foo>", while an optional of an unnamed type shows the address of the base, not
// of the optional itself.
bool TypeInfoDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVTypeInfoRef type = static_cast<QVTypeInfoRef>(value);
    const char* prefix = "";
    if (QVTypeInfoKindOf(type) == kQVTypeInfoKindOptional) {
        prefix = "optional ";
        type = QVTypeInfoBlock(type)->optional.base;
    }
    if (QVTypeInfoKindOf(type) == kQVTypeInfoKindNamed)
        return QVStringFormat(r_description, "<type: %s%@>", prefix,
            QVNameGetString(QVTypeInfoBlock(type)->named.name));
    return QVStringFormat(r_description, "<type: %sunnamed[%p]>", prefix, type);
}

const QVValueTypeOperations kTypeInfoOperations = {
    TypeInfoDestroy,
    nullptr,
    TypeInfoEqual,
    TypeInfoHash,
    TypeInfoDescribe,
};

// The error family creates its named error types before this family's own
// start-up step, so the operations are registered by the first creation.
bool s_operations_registered = false;

// Every kind gets a block of the same full size. The creators leave some members unwritten, such
// as the binding of a named type and a handler's list of call interfaces, and later code tests
// them for null, so the block has to start out zeroed.
bool AllocateTypeInfo(QVTypeInfoKind kind, QVTypeInfoRef* r_type)
{
    if (!s_operations_registered) {
        QVValueSetTypeOperations(kQVValueTypeCodeTypeInfo, &kTypeInfoOperations);
        s_operations_registered = true;
    }
    QVValueRef value;
    if (!QVValueAllocate(kQVValueTypeCodeTypeInfo, sizeof(QVTypeInfo), &value)) return false;
    // The kind is kept in the value's type flags. The foreign and variadic flags of handler types
    // are set in the same word later, so they have to use bits that the kind does not.
    QVValueSetTypeFlags(value, kind, true);
    *r_type = static_cast<QVTypeInfoRef>(value);
    return true;
}

// Interns a freshly built type, consuming it.
bool InternTypeInfo(QVTypeInfoRef type, QVTypeInfoRef* r_type)
{
    QVValueRef unique;
    if (!QVValueInterAndRelease(type, &unique)) return false;
    *r_type = static_cast<QVTypeInfoRef>(unique);
    return true;
}

// Shared by the plain and the foreign handler creators, which differ only in one flag. The
// parameters are copied, so the caller's array need not outlive the call. The types are not
// resolved here, so a handler type may mention named types that are still unbound.
bool CreateHandlerTypeInfo(const QVHandlerTypeInfoParameter* parameters, int32_t count,
    QVTypeInfoRef return_type, bool foreign, QVTypeInfoRef* r_type)
{
    uint32_t length = 0;
    // A negative count means that the array ends at an entry with a null type. The scan looks at
    // the type and not at the mode, so a variadic entry in such an array needs a non-null type to
    // be seen at all.
    if (count < 0) {
        while (parameters[length].type != nullptr)
            length += 1;
    } else {
        length = uint32_t(count);
    }

    bool variadic = false;
    for (uint32_t i = 0; i < length; ++i) {
        if (parameters[i].mode != kQVHandlerTypeFieldModeVariadic) continue;
        // At least one fixed parameter must precede the variadic entry, as in C. Of three entries,
        // a variadic one is accepted at index 2 (2 + 1 == 3), but refused at index 0 or 1.
        if (i == 0 || i + 1 != length)
            return QVTypeInfoThrowGeneric("Variadic parameter cannot be first, and must be last");
        variadic = true;
        // The variadic entry is dropped and survives only as a flag. With modes in, in, variadic
        // the length falls from 3 to 2, which also ends this loop, and two parameters are copied.
        length = i;
    }

    QVHandlerTypeInfoParameter* copies = nullptr;
    if (length > 0
        && !QVMemoryNewArray(
            length, sizeof(QVHandlerTypeInfoParameter), reinterpret_cast<void**>(&copies)))
        return false;
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindHandler, &type)) {
        QVMemoryDeleteArray(copies);
        return false;
    }
    // References are retained only once both allocations have succeeded, so the failure paths
    // above have just the array to free.
    for (uint32_t i = 0; i < length; ++i) {
        copies[i].type = QVValueRetain(parameters[i].type);
        copies[i].mode = parameters[i].mode;
    }
    QVTypeInfo* block = QVTypeInfoBlock(type);
    block->handler.parameters = copies;
    block->handler.count = length;
    block->handler.return_type = QVValueRetain(return_type);
    QVValueSetTypeFlags(type, kQVHandlerTypeInfoFlagForeign, foreign);
    QVValueSetTypeFlags(type, kQVHandlerTypeInfoFlagVariadic, variadic);
    // If an equal handler type exists, that one is returned, along with any layouts and call
    // interfaces it has already cached.
    return InternTypeInfo(type, r_type);
}

// Creates an unnamed type with the creator, then the named type for the name,
// and binds one to the other.
template<typename Create> bool CreateNamed(QVNameRef name, Create create, QVTypeInfoRef* r_type)
{
    QVTypeInfoRef unnamed;
    if (!create(&unnamed)) return false;
    QVTypeInfoRef named;
    // Since named types are unique by name, this may return a type that was created earlier. If it
    // is unbound, binding it now completes it for everyone who already refers to it. If it is
    // bound, the bind below fails, so a name cannot be registered twice.
    bool bound = QVNamedTypeInfoCreate(name, &named);
    if (bound && !QVNamedTypeInfoBind(named, unnamed)) {
        QVValueRelease(named);
        bound = false;
    }
    // The binding holds its own reference to the unnamed type, so the creator's reference is
    // dropped on success and on failure alike.
    QVValueRelease(unnamed);
    if (!bound) return false;
    *r_type = named;
    return true;
}

// The type a resolved type names as its base in a conformance walk: the base
// of a custom or foreign type, following a named binding first; the null
// type for every other kind.
QVTypeInfoRef BaseTypeOf(QVTypeInfoRef type)
{
    QVTypeInfoRef target = QVTypeInfoFollowNamed(type);
    switch (QVTypeInfoKindOf(target)) {
    case kQVTypeInfoKindCustom:
        return QVTypeInfoBlock(target)->custom.base;
    case kQVTypeInfoKindForeign:
        return QVTypeInfoBlock(target)->foreign.descriptor.base;
    default:
        return kQVNullTypeInfo;
    }
}

// Walks the chain of bases from the type, looking for the named type.
bool BaseChainReaches(QVTypeInfoRef type, QVTypeInfoRef named)
{
    QVTypeInfoRef current = type;
    while (current != nullptr && current != kQVNullTypeInfo) {
        if (current == named) return true;
        current = BaseTypeOf(current);
    }
    return false;
}

// Requires equal counts and pairwise equal modes. An in parameter is tested from source to target,
// an out parameter from target to source, and any other mode passes both tests. Each test goes
// through QVTypeInfoConforms, so an unbound type among the parameters gives false with an error
// thrown.
bool HandlerTypesConform(QVTypeInfoRef source_ref, QVTypeInfoRef target_ref)
{
    const QVTypeInfo* source = QVTypeInfoBlock(source_ref);
    const QVTypeInfo* target = QVTypeInfoBlock(target_ref);
    if (source->handler.count != target->handler.count) return false;
    if (!QVTypeInfoConforms(source->handler.return_type, target->handler.return_type)) return false;
    for (uint32_t i = 0; i < source->handler.count; ++i) {
        const QVHandlerTypeInfoParameter& from = source->handler.parameters[i];
        const QVHandlerTypeInfoParameter& to = target->handler.parameters[i];
        if (from.mode != to.mode) return false;
        if (from.mode != kQVHandlerTypeFieldModeOut && !QVTypeInfoConforms(from.type, to.type))
            return false;
        if (from.mode != kQVHandlerTypeFieldModeIn && !QVTypeInfoConforms(to.type, from.type))
            return false;
    }
    return true;
}

// The libffi type with which a handler passes or returns a value of the type:
// void for a return type of the null type, the layout of a foreign type passed
// by value, a pointer (a value reference or the address of one) otherwise.
// False with the unbound-type error when the type cannot be resolved.
bool HandlerSlotLayout(QVTypeInfoRef type, bool by_value, bool is_return, ffi_type** r_layout)
{
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(type, &resolved)) return QVTypeInfoThrowUnresolved(type);
    // The null type is recognised by its named type, since the resolved type here is what
    // kQVNullTypeInfo is bound to. As a parameter, the same type takes a pointer like any other
    // value.
    if (is_return && resolved.named_type == kQVNullTypeInfo)
        *r_layout = &ffi_type_void;
    else if (by_value && QVTypeInfoKindOf(resolved.type) == kQVTypeInfoKindForeign)
        *r_layout = QVTypeInfoBlock(resolved.type)->foreign.layout_type;
    else
        *r_layout = &ffi_type_pointer;
    return true;
}

// Puts the return layout in slot 0 and parameter i in slot i + 1, so two parameters need three
// slots. Only in parameters can travel by value; the other modes pass an address.
bool BuildHandlerLayoutTypes(QVTypeInfo* handler)
{
    uint32_t count = handler->handler.count;
    ffi_type** layouts;
    if (!QVMemoryNewPointerArray(count + 1, reinterpret_cast<void**>(&layouts))) return false;
    bool built = HandlerSlotLayout(handler->handler.return_type, true, true, &layouts[0]);
    for (uint32_t i = 0; built && i < count; ++i) {
        const QVHandlerTypeInfoParameter& parameter = handler->handler.parameters[i];
        built = HandlerSlotLayout(
            parameter.type, parameter.mode == kQVHandlerTypeFieldModeIn, false, &layouts[i + 1]);
    }
    if (!built) {
        QVMemoryDeleteArray(layouts);
        return false;
    }
    // The array is stored only when every slot was resolved. After a failure on an unbound type
    // nothing is cached, and a later call can succeed once that type has been bound.
    handler->handler.layout_types = layouts;
    return true;
}

// Every calling convention of the engine's design is the host's default one
// here; a number outside them is one that libffi refuses.
ffi_abi HostAbiForConvention(QVCallingConvention convention)
{
    // The range check needs the enumerators from SysV to Register to be contiguous. Outside it,
    // FFI_LAST_ABI makes ffi_prep_cif fail, and the caller turns that into an error.
    if (convention >= kQVCallingConventionSysV && convention <= kQVCallingConventionRegister)
        return FFI_DEFAULT_ABI;
    return FFI_LAST_ABI;
}

// Holds the address of a global rather than its value, so that one table serves start-up, which
// fills the globals, and shutdown, which clears them.
struct BuiltinConstant {
    QVTypeInfoRef* variable;
    const char* name;
    QVTypeInfoKind kind;
};

// The list and proper list rows are easily confused: the list kind carries the name ending in
// "stringlist", and the proper list kind the one ending in "list".
const BuiltinConstant kBuiltinConstants[] = {
    { &kQVNullTypeInfo, "tarnwick.lang.undefined", kQVTypeInfoKindNull },
    { &kQVBooleanTypeInfo, "tarnwick.lang.boolean", kQVTypeInfoKindBoolean },
    { &kQVNumberTypeInfo, "tarnwick.lang.number", kQVTypeInfoKindNumber },
    { &kQVStringTypeInfo, "tarnwick.lang.string", kQVTypeInfoKindString },
    { &kQVNameTypeInfo, "tarnwick.lang.name", kQVTypeInfoKindName },
    { &kQVDataTypeInfo, "tarnwick.lang.data", kQVTypeInfoKindData },
    { &kQVArrayTypeInfo, "tarnwick.lang.array", kQVTypeInfoKindArray },
    { &kQVListTypeInfo, "tarnwick.lang.stringlist", kQVTypeInfoKindList },
    { &kQVSetTypeInfo, "tarnwick.lang.set", kQVTypeInfoKindSet },
    { &kQVProperListTypeInfo, "tarnwick.lang.list", kQVTypeInfoKindProperList },
    { &kQVAnyTypeInfo, "tarnwick.lang.any", kQVTypeInfoKindAny },
};

// The type itself or the type a named type is bound to, which must be of the
// kind (accessors on a type of another kind are a caller's mistake).
QVTypeInfo* KindBlock(QVTypeInfoRef type, QVTypeInfoKind kind)
{
    type = QVTypeInfoFollowNamed(type);
    assert(QVTypeInfoKindOf(type) == kind);
    (void)kind;
    return QVTypeInfoBlock(type);
}

} // namespace

// A null result marks a code with no libffi type here. Codes used as structure elements need a
// mapping, because libffi reads a null element as the end of the structure.
ffi_type* QVForeignPrimitiveTypeLayout(QVForeignPrimitiveType code)
{
    switch (code) {
    case kQVForeignPrimitiveTypeVoid:
        return &ffi_type_void;
    // A bool is passed as one unsigned byte, so it shares the layout of the 8-bit unsigned
    // integer.
    case kQVForeignPrimitiveTypeBool:
    case kQVForeignPrimitiveTypeUInt8:
        return &ffi_type_uint8;
    case kQVForeignPrimitiveTypeSInt8:
        return &ffi_type_sint8;
    case kQVForeignPrimitiveTypeUInt16:
        return &ffi_type_uint16;
    case kQVForeignPrimitiveTypeSInt16:
        return &ffi_type_sint16;
    case kQVForeignPrimitiveTypeUInt32:
        return &ffi_type_uint32;
    case kQVForeignPrimitiveTypeSInt32:
        return &ffi_type_sint32;
    case kQVForeignPrimitiveTypeUInt64:
        return &ffi_type_uint64;
    case kQVForeignPrimitiveTypeSInt64:
        return &ffi_type_sint64;
    case kQVForeignPrimitiveTypeFloat:
        return &ffi_type_float;
    case kQVForeignPrimitiveTypeDouble:
        return &ffi_type_double;
    case kQVForeignPrimitiveTypePointer:
        return &ffi_type_pointer;
    default:
        return nullptr;
    }
}

// Returns false in every case, so a failing function can throw and return in one statement. If the
// message string itself cannot be created, the thrower is not called.
bool QVTypeInfoThrowReason(bool (*thrower)(QVStringRef reason), const char* reason)
{
    QVStringRef string;
    if (!QVStringCreateWithCString(reason, &string)) return false;
    thrower(string);
    QVValueRelease(string);
    return false;
}

bool QVTypeInfoThrowGeneric(const char* reason)
{
    return QVTypeInfoThrowReason(QVErrorThrowGeneric, reason);
}

// Goes through aliases and optionals as QVTypeInfoResolve does, so that the error names the type
// that lacks a binding. For an optional of an alias of an unbound type Foo, it reports Foo and not
// the wrapper.
bool QVTypeInfoThrowUnresolved(QVTypeInfoRef type)
{
    for (;;) {
        QVTypeInfoKind kind = QVTypeInfoKindOf(type);
        if (kind == kQVTypeInfoKindAlias)
            type = QVTypeInfoBlock(type)->alias.target;
        else if (kind == kQVTypeInfoKindOptional)
            type = QVTypeInfoBlock(type)->optional.base;
        else
            return QVErrorThrowUnboundType(type);
    }
}

bool QVTypeInfoCreateName(const char* text, QVNameRef* r_name)
{
    QVStringRef string;
    if (!QVStringCreateWithCString(text, &string)) return false;
    // The string is consumed only on success, so the failure path still has to release it.
    if (!QVNameCreateAndRelease(string, r_name)) {
        QVValueRelease(string);
        return false;
    }
    return true;
}

namespace {

// Runs a named creator with the name of the C string.
template<typename Create> bool WithName(const char* text, Create create)
{
    QVNameRef name;
    if (!QVTypeInfoCreateName(text, &name)) return false;
    bool made = create(name);
    QVValueRelease(name);
    return made;
}

} // namespace

bool QVTypeInfoRegisterError(
    const char* name, const char* domain, const char* message, QVTypeInfoRef* r_type)
{
    // The two calls are nested so that both names are still alive when the error type is created,
    // and each is released on the way out whatever the result.
    return WithName(name, [&](QVNameRef type_name) {
        return WithName(domain, [&](QVNameRef domain_name) {
            QVStringRef message_template;
            if (!QVStringCreateWithCString(message, &message_template)) return false;
            bool made
                = QVNamedErrorTypeInfoCreate(type_name, domain_name, message_template, r_type);
            QVValueRelease(message_template);
            return made;
        });
    });
}

bool QVTypeInfoRegisterForeign(
    const char* name, const QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type)
{
    return WithName(name, [&](QVNameRef type_name) {
        return QVNamedForeignTypeInfoCreate(type_name, descriptor, r_type);
    });
}

// Registers a custom type without a base. It uses the null type's constant as it stands at the
// time of the call, so it belongs after QVTypeInfoInitialize.
bool QVTypeInfoRegisterCustom(
    const char* name, const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type)
{
    return WithName(name, [&](QVNameRef type_name) {
        return QVNamedCustomTypeInfoCreate(type_name, kQVNullTypeInfo, callbacks, r_type);
    });
}

// Each global receives the named type, not the built-in type bound to it. Code that tests for one
// of them on a resolved type must therefore look at named_type. A failure stops at once and leaves
// the constants already made in place.
bool QVTypeInfoInitialize()
{
    for (const BuiltinConstant& constant : kBuiltinConstants) {
        bool made = WithName(constant.name, [&](QVNameRef name) {
            return CreateNamed(
                name,
                [&](QVTypeInfoRef* r_type) {
                    return QVBuiltinTypeInfoCreate(constant.kind, r_type);
                },
                constant.variable);
        });
        if (!made) return false;
    }
    return true;
}

// Gives up the one reference that each global holds. A type that other values still refer to
// outlives this call, although its global is already null.
void QVTypeInfoFinalize()
{
    for (const BuiltinConstant& constant : kBuiltinConstants) {
        QVValueRelease(*constant.variable);
        *constant.variable = nullptr;
    }
    // The value core's operation table keeps this family's record until the
    // values of the later families are gone; the next start-up registers it
    // again.
    s_operations_registered = false;
}

// Returns a reference that is not retained for the caller. Type information values report the null
// type, as they have no type constant of their own.
QVTypeInfoRef QVValueGetTypeInfo(QVValueRef value)
{
    QVValueTypeCode code = QVValueTypeCodeOf(value);
    switch (code) {
    case kQVValueTypeCodeNull:
    case kQVValueTypeCodeTypeInfo:
        return kQVNullTypeInfo;
    case kQVValueTypeCodeBoolean:
        return kQVBooleanTypeInfo;
    case kQVValueTypeCodeNumber:
        return kQVNumberTypeInfo;
    case kQVValueTypeCodeName:
        return kQVNameTypeInfo;
    case kQVValueTypeCodeString:
        return kQVStringTypeInfo;
    case kQVValueTypeCodeData:
        return kQVDataTypeInfo;
    case kQVValueTypeCodeArray:
        return kQVArrayTypeInfo;
    case kQVValueTypeCodeList:
        return kQVListTypeInfo;
    case kQVValueTypeCodeSet:
        return kQVSetTypeInfo;
    case kQVValueTypeCodeProperList:
        return kQVProperListTypeInfo;
    default:
        // Every code not listed above must belong to a value that begins with the QVTypedValue
        // layout, since the type is read straight out of it. A new value family without that
        // layout needs a case of its own.
        return static_cast<QVTypedValue*>(value)->type;
    }
}

// Gives null for any kind other than custom, so it can be asked about an arbitrary type, while
// QVCustomTypeInfoGetCallbacks asserts the kind. The pointer leads into the type's own block.
const QVCustomValueCallbacks* QVTypeInfoGetCustomCallbacks(QVTypeInfoRef type)
{
    QVTypeInfoRef target = QVTypeInfoFollowNamed(type);
    if (QVTypeInfoKindOf(target) != kQVTypeInfoKindCustom) return nullptr;
    return &QVTypeInfoBlock(target)->custom.callbacks;
}

#define QV_TYPE_INFO_ACCESSOR(function, variable)                                                  \
    QVTypeInfoRef function()                                                                       \
    {                                                                                              \
        return variable;                                                                           \
    }
// These functions read the variable at the time of the call, so they return null before start-up
// and after shutdown. The reference is not retained.
QV_TYPE_INFO_ACCESSOR(QVAnyTypeInfo, kQVAnyTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVNullTypeInfo, kQVNullTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVBooleanTypeInfo, kQVBooleanTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVNumberTypeInfo, kQVNumberTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVStringTypeInfo, kQVStringTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVNameTypeInfo, kQVNameTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVDataTypeInfo, kQVDataTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVArrayTypeInfo, kQVArrayTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVSetTypeInfo, kQVSetTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVListTypeInfo, kQVListTypeInfo)
QV_TYPE_INFO_ACCESSOR(QVProperListTypeInfo, kQVProperListTypeInfo)
#undef QV_TYPE_INFO_ACCESSOR

#define QV_TYPE_INFO_KIND_TEST(function, kind)                                                     \
    bool function(QVTypeInfoRef type)                                                              \
    {                                                                                              \
        return QVTypeInfoKindOf(type) == kind;                                                     \
    }
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsAlias, kQVTypeInfoKindAlias)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsNamed, kQVTypeInfoKindNamed)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsOptional, kQVTypeInfoKindOptional)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsRecord, kQVTypeInfoKindRecord)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsHandler, kQVTypeInfoKindHandler)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsError, kQVTypeInfoKindError)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsForeign, kQVTypeInfoKindForeign)
QV_TYPE_INFO_KIND_TEST(QVTypeInfoIsCustom, kQVTypeInfoKindCustom)
#undef QV_TYPE_INFO_KIND_TEST

bool QVBuiltinTypeInfoCreate(QVTypeInfoKind kind, QVTypeInfoRef* r_type)
{
    assert(IsBuiltinKind(kind));
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kind, &type)) return false;
    return InternTypeInfo(type, r_type);
}

// Both name and target count: the same name in any case with the same target gives one alias,
// while the same name with another target gives a second, distinct alias.
bool QVAliasTypeInfoCreate(QVNameRef name, QVTypeInfoRef target, QVTypeInfoRef* r_type)
{
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindAlias, &type)) return false;
    QVTypeInfoBlock(type)->alias.name = QVValueRetain(name);
    QVTypeInfoBlock(type)->alias.target = QVValueRetain(target);
    return InternTypeInfo(type, r_type);
}

// Returns the existing type if the name is already known, together with whatever binding it has. A
// new one starts out unbound, which lets types refer to each other by name before they are
// defined.
bool QVNamedTypeInfoCreate(QVNameRef name, QVTypeInfoRef* r_type)
{
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindNamed, &type)) return false;
    QVTypeInfoBlock(type)->named.name = QVValueRetain(name);
    return InternTypeInfo(type, r_type);
}

bool QVOptionalTypeInfoCreate(QVTypeInfoRef base, QVTypeInfoRef* r_type)
{
    // Optional of optional is collapsed, so wrapping twice gives the same type as wrapping once.
    // Only a direct optional is caught; an alias of one gets wrapped, which does no harm because
    // resolution merely sets the same flag twice.
    if (QVTypeInfoKindOf(base) == kQVTypeInfoKindOptional) {
        *r_type = QVValueRetain(base);
        return true;
    }
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindOptional, &type)) return false;
    QVTypeInfoBlock(type)->optional.base = QVValueRetain(base);
    return InternTypeInfo(type, r_type);
}

bool QVCustomTypeInfoCreate(
    QVTypeInfoRef base, const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type)
{
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindCustom, &type)) return false;
    // The callbacks are copied by value, so the caller's structure may go away after the call.
    QVTypeInfoBlock(type)->custom.callbacks = *callbacks;
    // A missing base is stored as the null type, which is the mark that ends the base walks.
    QVTypeInfoBlock(type)->custom.base = QVValueRetain(base != nullptr ? base : kQVNullTypeInfo);
    return InternTypeInfo(type, r_type);
}

// Each call makes a new type, even for identical fields, because records are never merged. The
// fields are copied and their names and types retained.
bool QVRecordTypeInfoCreate(
    const QVRecordTypeInfoField* fields, int32_t count, QVTypeInfoRef* r_type)
{
    uint32_t length = 0;
    // With a negative count the array ends at an entry with a null name, whereas handler
    // parameters end at a null type.
    if (count < 0) {
        while (fields[length].name != nullptr)
            length += 1;
    } else {
        length = uint32_t(count);
    }
    QVRecordTypeInfoField* copies = nullptr;
    if (length > 0
        && !QVMemoryNewArray(
            length, sizeof(QVRecordTypeInfoField), reinterpret_cast<void**>(&copies)))
        return false;
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindRecord, &type)) {
        QVMemoryDeleteArray(copies);
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        copies[i].name = QVValueRetain(fields[i].name);
        copies[i].type = QVValueRetain(fields[i].type);
    }
    QVTypeInfoBlock(type)->record.fields = copies;
    QVTypeInfoBlock(type)->record.count = length;
    return InternTypeInfo(type, r_type);
}

bool QVHandlerTypeInfoCreate(const QVHandlerTypeInfoParameter* parameters, int32_t count,
    QVTypeInfoRef return_type, QVTypeInfoRef* r_type)
{
    return CreateHandlerTypeInfo(parameters, count, return_type, false, r_type);
}

bool QVForeignHandlerTypeInfoCreate(const QVHandlerTypeInfoParameter* parameters, int32_t count,
    QVTypeInfoRef return_type, QVTypeInfoRef* r_type)
{
    return CreateHandlerTypeInfo(parameters, count, return_type, true, r_type);
}

// Errors with the same domain and message references share one unnamed type. Two error names can
// thus be bound to the same block and still be told apart by their named types.
bool QVErrorTypeInfoCreate(QVNameRef domain, QVStringRef message_template, QVTypeInfoRef* r_type)
{
    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindError, &type)) return false;
    QVTypeInfoBlock(type)->error.domain = QVValueRetain(domain);
    QVTypeInfoBlock(type)->error.message = QVValueRetain(message_template);
    return InternTypeInfo(type, r_type);
}

bool QVForeignTypeInfoCreate(const QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type)
{
    uint32_t count = descriptor->layout_size;
    QVForeignPrimitiveType* layout = nullptr;
    // Layout codes are one byte each, so the number of codes is also the number of bytes to copy.
    if (count > 0 && !QVMemoryNewArray(count, 1, reinterpret_cast<void**>(&layout))) return false;
    if (count > 0) std::memcpy(layout, descriptor->layout, count);

    // One layout code describes itself; several make a structure type whose
    // size and alignment libffi computes when a call interface is prepared.
    ffi_type* layout_type = nullptr;
    ffi_type* structure = nullptr;
    if (count == 1) {
        layout_type = QVForeignPrimitiveTypeLayout(layout[0]);
    } else {
        ffi_type** elements = nullptr;
        // One slot more than there are codes is reserved, because libffi finds the end of a
        // structure by a null element. For a float and a double the array holds two layouts and
        // then the null. The last slot is not written below, so the null has to come from the
        // allocation.
        if (!QVMemoryNew(sizeof(ffi_type), reinterpret_cast<void**>(&structure))
            || !QVMemoryNewPointerArray(count + 1, reinterpret_cast<void**>(&elements))) {
            QVMemoryDelete(structure);
            QVMemoryDeleteArray(layout);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i)
            elements[i] = QVForeignPrimitiveTypeLayout(layout[i]);
        // Zero size and alignment tell libffi to compute both. It writes the results into this
        // structure, so it has to be writable and owned by the type rather than constant or shared
        // with the caller.
        structure->size = 0;
        structure->alignment = 0;
        structure->type = FFI_TYPE_STRUCT;
        structure->elements = elements;
        layout_type = structure;
    }

    QVTypeInfoRef type;
    if (!AllocateTypeInfo(kQVTypeInfoKindForeign, &type)) {
        if (structure != nullptr) {
            QVMemoryDeleteArray(structure->elements);
            QVMemoryDelete(structure);
        }
        QVMemoryDeleteArray(layout);
        return false;
    }
    QVTypeInfo* block = QVTypeInfoBlock(type);
    // Copies the whole descriptor first and then replaces the members that need ownership: the
    // layout by the private copy, and the three types by retained references. The order matters,
    // since the assignment would overwrite them. A new pointer in the descriptor needs the same
    // treatment here and in TypeInfoDestroy.
    block->foreign.descriptor = *descriptor;
    block->foreign.descriptor.layout = layout;
    block->foreign.descriptor.base = QVValueRetain(descriptor->base);
    block->foreign.descriptor.bridge = QVValueRetain(descriptor->bridge);
    block->foreign.descriptor.promoted_to = QVValueRetain(descriptor->promoted_to);
    block->foreign.layout_type = layout_type;
    block->foreign.owned_structure = structure;
    return InternTypeInfo(type, r_type);
}

bool QVNamedErrorTypeInfoCreate(
    QVNameRef name, QVNameRef domain, QVStringRef message_template, QVTypeInfoRef* r_type)
{
    return CreateNamed(
        name,
        [&](QVTypeInfoRef* r_unnamed) {
            return QVErrorTypeInfoCreate(domain, message_template, r_unnamed);
        },
        r_type);
}

bool QVNamedCustomTypeInfoCreate(QVNameRef name, QVTypeInfoRef base,
    const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type)
{
    return CreateNamed(
        name,
        [&](QVTypeInfoRef* r_unnamed) {
            return QVCustomTypeInfoCreate(base, callbacks, r_unnamed);
        },
        r_type);
}

bool QVNamedForeignTypeInfoCreate(
    QVNameRef name, const QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type)
{
    return CreateNamed(
        name,
        [&](QVTypeInfoRef* r_unnamed) { return QVForeignTypeInfoCreate(descriptor, r_unnamed); },
        r_type);
}

QVNameRef QVNamedTypeInfoGetName(QVTypeInfoRef named)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    return QVTypeInfoBlock(named)->named.name;
}

bool QVNamedTypeInfoIsBound(QVTypeInfoRef named)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    return QVTypeInfoBlock(named)->named.bound != nullptr;
}

QVTypeInfoRef QVNamedTypeInfoGetBoundTypeInfo(QVTypeInfoRef named)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    return QVTypeInfoBlock(named)->named.bound;
}

// A binding is made once and cannot be replaced without unbinding first. The target is retained
// but not checked, and it may itself be a named type.
bool QVNamedTypeInfoBind(QVTypeInfoRef named, QVTypeInfoRef target)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    QVTypeInfo* block = QVTypeInfoBlock(named);
    if (block->named.bound != nullptr) {
        QVStringRef message_template;
        if (!QVStringCreateWithCString(
                "Can't bind typeinfo %{name}: already bound to %{self}", &message_template))
            return false;
        QVErrorThrowGenericWithMessage(message_template, "name", block->named.name, "self",
            QVTypeInfoKindOf(block->named.bound) == kQVTypeInfoKindNamed
                ? QVValueRef(QVNamedTypeInfoGetName(block->named.bound))
                : QVValueRef(block->named.bound),
            nullptr);
        QVValueRelease(message_template);
        return false;
    }
    block->named.bound = QVValueRetain(target);
    return true;
}

// Drops the reference to the target, which may destroy it, so references borrowed through this
// name must not be used afterwards. Unbinding a type that has no binding is an error, not a no-op.
bool QVNamedTypeInfoUnbind(QVTypeInfoRef named)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    QVTypeInfo* block = QVTypeInfoBlock(named);
    if (block->named.bound == nullptr)
        return QVTypeInfoThrowGeneric("Can't unbind typeinfo: not bound");
    QVValueRelease(block->named.bound);
    block->named.bound = nullptr;
    return true;
}

// Takes a single step to the binding and does not look through a further name or alias. The result
// is borrowed, and unlike the plain getter it throws when there is no binding.
bool QVNamedTypeInfoResolve(QVTypeInfoRef named, QVTypeInfoRef* r_target)
{
    assert(QVTypeInfoKindOf(named) == kQVTypeInfoKindNamed);
    QVTypeInfo* block = QVTypeInfoBlock(named);
    if (block->named.bound == nullptr)
        return QVTypeInfoThrowGeneric("Can't resolve typeinfo: not bound");
    *r_target = block->named.bound;
    return true;
}

QVNameRef QVAliasTypeInfoGetName(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindAlias)->alias.name;
}

QVTypeInfoRef QVAliasTypeInfoGetTarget(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindAlias)->alias.target;
}

QVTypeInfoRef QVOptionalTypeInfoGetBaseTypeInfo(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindOptional)->optional.base;
}

const QVCustomValueCallbacks* QVCustomTypeInfoGetCallbacks(QVTypeInfoRef type)
{
    return &KindBlock(type, kQVTypeInfoKindCustom)->custom.callbacks;
}

uint32_t QVRecordTypeInfoGetFieldCount(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindRecord)->record.count;
}

QVNameRef QVRecordTypeInfoGetFieldName(QVTypeInfoRef type, uint32_t index)
{
    assert(index < KindBlock(type, kQVTypeInfoKindRecord)->record.count);
    return KindBlock(type, kQVTypeInfoKindRecord)->record.fields[index].name;
}

QVTypeInfoRef QVRecordTypeInfoGetFieldType(QVTypeInfoRef type, uint32_t index)
{
    assert(index < KindBlock(type, kQVTypeInfoKindRecord)->record.count);
    return KindBlock(type, kQVTypeInfoKindRecord)->record.fields[index].type;
}

// The flags are read from the handler type behind a name, as the named type has flags of its own
// that say nothing about the handler.
bool QVHandlerTypeInfoIsForeign(QVTypeInfoRef type)
{
    return (QVValueTypeFlags(KindBlock(type, kQVTypeInfoKindHandler))
               & kQVHandlerTypeInfoFlagForeign)
        != 0;
}

bool QVHandlerTypeInfoIsVariadic(QVTypeInfoRef type)
{
    return (QVValueTypeFlags(KindBlock(type, kQVTypeInfoKindHandler))
               & kQVHandlerTypeInfoFlagVariadic)
        != 0;
}

QVTypeInfoRef QVHandlerTypeInfoGetReturnType(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindHandler)->handler.return_type;
}

// A variadic entry is not counted, since creation removes it; QVHandlerTypeInfoIsVariadic is the
// way to learn about it.
uint32_t QVHandlerTypeInfoGetParameterCount(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindHandler)->handler.count;
}

QVHandlerTypeFieldMode QVHandlerTypeInfoGetParameterMode(QVTypeInfoRef type, uint32_t index)
{
    assert(index < KindBlock(type, kQVTypeInfoKindHandler)->handler.count);
    return KindBlock(type, kQVTypeInfoKindHandler)->handler.parameters[index].mode;
}

QVTypeInfoRef QVHandlerTypeInfoGetParameterType(QVTypeInfoRef type, uint32_t index)
{
    assert(index < KindBlock(type, kQVTypeInfoKindHandler)->handler.count);
    return KindBlock(type, kQVTypeInfoKindHandler)->handler.parameters[index].type;
}

QVNameRef QVErrorTypeInfoGetDomain(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindError)->error.domain;
}

QVStringRef QVErrorTypeInfoGetMessage(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindError)->error.message;
}

const QVForeignTypeDescriptor* QVForeignTypeInfoGetDescriptor(QVTypeInfoRef type)
{
    return &KindBlock(type, kQVTypeInfoKindForeign)->foreign.descriptor;
}

// For a structure layout, the size and alignment stay zero until libffi has prepared a call
// interface that uses it.
void* QVForeignTypeInfoGetLayoutType(QVTypeInfoRef type)
{
    return KindBlock(type, kQVTypeInfoKindForeign)->foreign.layout_type;
}

// Aliases are skipped in a loop, a name is followed for one binding, and an optional is resolved
// through its base. Take an alias of an optional of a name N bound to a custom type C: the loop
// reaches the optional, the inner call yields N and C, and the optional flag is added on return.
// References in the result are borrowed.
bool QVTypeInfoResolve(QVTypeInfoRef type, QVResolvedTypeInfo* r_resolved)
{
    while (QVTypeInfoKindOf(type) == kQVTypeInfoKindAlias)
        type = QVTypeInfoBlock(type)->alias.target;

    switch (QVTypeInfoKindOf(type)) {
    case kQVTypeInfoKindNamed:
        if (QVTypeInfoBlock(type)->named.bound == nullptr)
            return QVTypeInfoThrowGeneric("Can't resolve typeinfo: not bound");
        *r_resolved = QVResolvedTypeInfo { 0, type, QVTypeInfoBlock(type)->named.bound };
        return true;
    case kQVTypeInfoKindOptional:
        if (!QVTypeInfoResolve(QVTypeInfoBlock(type)->optional.base, r_resolved)) return false;
        // Set after the recursive call, because that call writes the whole result and would clear
        // a flag set earlier.
        r_resolved->flags |= kQVResolvedTypeInfoFlagOptional;
        return true;
    default:
        *r_resolved = QVResolvedTypeInfo { 0, nullptr, type };
        return true;
    }
}

bool QVTypeInfoConforms(QVTypeInfoRef source, QVTypeInfoRef target)
{
    // Identical references conform without being resolved, so even an unbound named type conforms
    // to itself and no error is thrown. For any other pair, an unbound side gives false with an
    // error, whereas a plain mismatch gives false alone.
    if (source == target) return true;
    QVResolvedTypeInfo resolved_source;
    QVResolvedTypeInfo resolved_target;
    if (!QVTypeInfoResolve(source, &resolved_source)
        || !QVTypeInfoResolve(target, &resolved_target))
        return false;
    return QVResolvedTypeInfoConforms(&resolved_source, &resolved_target);
}

// The order of the tests is part of the rules: same name, then the null source, then the any
// target, then bridges and bases, and last handlers by structure. Unnamed types that are the same
// reference are handled by QVTypeInfoConforms before it gets here.
bool QVResolvedTypeInfoConforms(const QVResolvedTypeInfo* source, const QVResolvedTypeInfo* target)
{
    // Without the null test, two unrelated unnamed types would count as the same name.
    if (source->named_type != nullptr && source->named_type == target->named_type) return true;
    // Decided before the any rule, so the null type conforms to an optional any but not to a plain
    // one.
    if (source->named_type == kQVNullTypeInfo)
        return (target->flags & kQVResolvedTypeInfoFlagOptional) != 0;
    if (target->named_type == kQVAnyTypeInfo) return true;

    QVTypeInfoKind source_kind = QVTypeInfoKindOf(source->type);
    QVTypeInfoKind target_kind = QVTypeInfoKindOf(target->type);
    // A foreign source conforms to a foreign target with the same bridge, to the bridge type
    // itself, or to a type in its chain of bases. Two foreign types that both bridge to
    // kQVNumberTypeInfo thus conform to each other and to number. A bridge is compared by
    // reference with named types, so it must be given as a named type.
    if (source_kind == kQVTypeInfoKindForeign) {
        QVTypeInfoRef bridge = QVTypeInfoBlock(source->type)->foreign.descriptor.bridge;
        // The null type stands for having no bridge. Without this test, any two foreign types that
        // lack one would conform to each other.
        if (target_kind == kQVTypeInfoKindForeign && bridge != kQVNullTypeInfo
            && bridge == QVTypeInfoBlock(target->type)->foreign.descriptor.bridge)
            return true;
        if (bridge != kQVNullTypeInfo && target->named_type != nullptr
            && bridge == target->named_type)
            return true;
        return target->named_type != nullptr && BaseChainReaches(source->type, target->named_type);
    }

    // The opposite direction: a value of the bridge type conforms to the foreign type, as number
    // does to a foreign type that bridges to it. Foreign sources have already returned above.
    if (target_kind == kQVTypeInfoKindForeign) {
        QVTypeInfoRef bridge = QVTypeInfoBlock(target->type)->foreign.descriptor.bridge;
        if (bridge != kQVNullTypeInfo && source->named_type != nullptr
            && bridge == source->named_type)
            return true;
    }
    switch (source_kind) {
    case kQVTypeInfoKindRecord:
        return false;
    case kQVTypeInfoKindCustom:
        // The walk starts at the unnamed type behind the name, so the first link that can match is
        // its base. If Sub is bound to a custom type whose base is Base, the second step finds
        // Base.
        return target->named_type != nullptr && BaseChainReaches(source->type, target->named_type);
    case kQVTypeInfoKindHandler:
        return target_kind == kQVTypeInfoKindHandler
            && HandlerTypesConform(source->type, target->type);
    // Built-in kinds end up here after the name tests have failed, so number to string is false.
    default:
        return false;
    }
}

// Follows names and aliases as far as they go, not just for one binding as QVTypeInfoResolve does.
// Null means that there is no default, either because a name is unbound or because the kind has
// none, and no error is thrown; kQVNull is a real default value. Results are shared constants and
// are not retained for the caller.
QVValueRef QVTypeInfoGetDefault(QVTypeInfoRef type)
{
    for (;;) {
        QVTypeInfoKind kind = QVTypeInfoKindOf(type);
        if (kind == kQVTypeInfoKindAlias) {
            type = QVTypeInfoBlock(type)->alias.target;
        } else if (kind == kQVTypeInfoKindNamed) {
            type = QVTypeInfoBlock(type)->named.bound;
            if (type == nullptr) return nullptr;
        } else {
            break;
        }
    }
    switch (QVTypeInfoKindOf(type)) {
    case kQVTypeInfoKindNull:
    // An optional defaults to null whatever its base is, so an optional number gives kQVNull and
    // not zero.
    case kQVTypeInfoKindOptional:
        return kQVNull;
    case kQVTypeInfoKindBoolean:
        return kQVFalse;
    case kQVTypeInfoKindNumber:
        return kQVZero;
    case kQVTypeInfoKindName:
        return kQVEmptyName;
    case kQVTypeInfoKindString:
        return kQVEmptyString;
    case kQVTypeInfoKindData:
        return kQVEmptyData;
    case kQVTypeInfoKindArray:
        return kQVEmptyArray;
    case kQVTypeInfoKindList:
        return kQVEmptyList;
    case kQVTypeInfoKindSet:
        return kQVEmptySet;
    case kQVTypeInfoKindProperList:
        return kQVEmptyProperList;
    default:
        return nullptr;
    }
}

// Prepares a call interface on first use and caches it on the handler type for each convention.
// The result points into the cached entry, so it stays valid as long as the type does and must not
// be freed by the caller.
bool QVHandlerTypeInfoGetLayoutType(
    QVTypeInfoRef type, QVCallingConvention convention, void** r_call_interface)
{
    type = QVTypeInfoFollowNamed(type);
    assert(QVTypeInfoKindOf(type) == kQVTypeInfoKindHandler);
    QVTypeInfo* handler = QVTypeInfoBlock(type);
    for (QVHandlerCallInterface* entry = handler->handler.call_interfaces; entry != nullptr;
         entry = entry->next) {
        // Entries are matched by the convention number rather than by the libffi ABI, so two
        // conventions that map to the same ABI still get an entry each.
        if (entry->convention == convention) {
            *r_call_interface = &entry->cif;
            return true;
        }
    }

    // Layouts are built on demand and not at creation, which leaves time to bind the types the
    // handler mentions. They do not depend on the convention, so all entries share one array.
    if (handler->handler.layout_types == nullptr && !BuildHandlerLayoutTypes(handler)) return false;

    QVHandlerCallInterface* entry;
    if (!QVMemoryNew(sizeof(QVHandlerCallInterface), reinterpret_cast<void**>(&entry)))
        return false;
    // The prepared interface keeps pointers into this array, so the array must stay in place while
    // any entry exists. Slot 0 is the return type and the parameters start at the next slot.
    ffi_type** layouts = handler->handler.layout_types;
    if (ffi_prep_cif(&entry->cif, HostAbiForConvention(convention), handler->handler.count,
            layouts[0], layouts + 1)
        != FFI_OK) {
        QVMemoryDelete(entry);
        return QVTypeInfoThrowGeneric("unexpected libffi failure");
    }
    entry->convention = convention;
    // The entry is linked in only after libffi has accepted it, so a failed convention leaves
    // nothing in the cache and the next request tries again.
    entry->next = handler->handler.call_interfaces;
    handler->handler.call_interfaces = entry;
    *r_call_interface = &entry->cif;
    return true;
}
