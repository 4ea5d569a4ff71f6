// The layout of type information values and the helpers that the foreign,
// record, handler and bridge families share with the type information family.
#pragma once

#include "QVValueInternal.h"

#include "QVForeign.h"
#include "QVForeignInline.h"
#include "QVTypeInfo.h"

#include <ffi.h>

// One cached libffi call interface of a handler type.
struct QVHandlerCallInterface {
    QVHandlerCallInterface* next;
    QVCallingConvention convention;
    ffi_cif cif;
};

// A type information value. The kind sits in bits 0-7 of the flags; handler
// types keep their foreign and variadic flags in bits 8 and 9.
struct QVTypeInfo {
    QVValue header;
    union {
        struct {
            QVCustomValueCallbacks callbacks;
            QVTypeInfoRef base;
        } custom;
        struct {
            QVRecordTypeInfoField* fields;
            uint32_t count;
        } record;
        struct {
            QVHandlerTypeInfoParameter* parameters;
            uint32_t count;
            QVTypeInfoRef return_type;
            ffi_type** layout_types; // return type first, then one per parameter
            QVHandlerCallInterface* call_interfaces;
        } handler;
        struct {
            QVNameRef domain;
            QVStringRef message;
        } error;
        struct {
            QVForeignTypeDescriptor descriptor;
            ffi_type* layout_type;
            // Set when layout_type is a structure type of this type's own.
            ffi_type* owned_structure;
        } foreign;
        struct {
            QVTypeInfoRef base;
        } optional;
        struct {
            QVNameRef name;
            QVTypeInfoRef target;
        } alias;
        struct {
            QVNameRef name;
            QVTypeInfoRef bound;
        } named;
    };
};

constexpr uint32_t kQVTypeInfoKindMask = 0xFFu;
constexpr uint32_t kQVHandlerTypeInfoFlagForeign = 1u << 8;
constexpr uint32_t kQVHandlerTypeInfoFlagVariadic = 1u << 9;

inline QVTypeInfo* QVTypeInfoBlock(QVTypeInfoRef type)
{
    return reinterpret_cast<QVTypeInfo*>(type);
}

inline QVTypeInfoKind QVTypeInfoKindOf(QVTypeInfoRef type)
{
    return QVValueTypeFlags(type) & kQVTypeInfoKindMask;
}

// The type a named type is bound to, or the type itself when it is not a
// bound named type.
inline QVTypeInfoRef QVTypeInfoFollowNamed(QVTypeInfoRef type)
{
    QVTypeInfo* block = QVTypeInfoBlock(type);
    if (QVTypeInfoKindOf(type) == kQVTypeInfoKindNamed && block->named.bound != nullptr)
        return block->named.bound;
    return type;
}

// The descriptor of a foreign type or of a named type bound to one; null for
// any other type.
inline const QVForeignTypeDescriptor* QVTypeInfoPeekForeignDescriptor(QVTypeInfoRef type)
{
    QVTypeInfoRef target = QVTypeInfoFollowNamed(type);
    if (QVTypeInfoKindOf(target) != kQVTypeInfoKindForeign) return nullptr;
    return &QVTypeInfoBlock(target)->foreign.descriptor;
}

// The libffi type of a layout code; null for codes that have none.
ffi_type* QVForeignPrimitiveTypeLayout(QVForeignPrimitiveType code);

// Throws an error through the thrower (QVErrorThrowGeneric and the like)
// with the C string as its reason; the generic form is the common one.
bool QVTypeInfoThrowReason(bool (*thrower)(QVStringRef reason), const char* reason);
bool QVTypeInfoThrowGeneric(const char* reason);
// Throws the unbound-type error for a type that failed to resolve, naming the
// named type under its aliases and optional wrappers.
bool QVTypeInfoThrowUnresolved(QVTypeInfoRef type);

// The name of a C string, and named types registered under C-string names.
bool QVTypeInfoCreateName(const char* text, QVNameRef* r_name);
bool QVTypeInfoRegisterError(
    const char* name, const char* domain, const char* message, QVTypeInfoRef* r_type);
bool QVTypeInfoRegisterForeign(
    const char* name, const QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type);
bool QVTypeInfoRegisterCustom(
    const char* name, const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type);

// Registers the value-core operations of handler values (from the records
// and handlers family's start-up step).
void QVHandlerRegisterOperations();

// A descriptor of plain native contents (nothing to finalize, copied and
// moved byte for byte) of the size, bridge type and layout, with no base and
// no promotion; the caller adds the other callbacks.
QVForeignTypeDescriptor QVForeignPlainDescriptor(
    size_t size, QVTypeInfoRef bridge, const QVForeignPrimitiveType* layout, uint32_t layout_size);

// Foreign values: the block that holds the native contents
// (QVForeignInline.h).
