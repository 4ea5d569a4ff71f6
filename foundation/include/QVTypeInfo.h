/* Type information values: the built-in, custom, record, handler, error,
 * foreign, optional, alias and named kinds of type, the global registry of
 * named types with their binding, resolution, the conformance test used when
 * values pass between typed slots, default values, and the libffi call
 * interfaces of handler types.
 *
 * Ownership: Create functions hand the caller a new reference to the uniqued
 * type (release it with QVValueRelease). Get functions and the constant
 * accessors lend their result. A false result leaves one pending error and
 * the out-parameter untouched. */
#pragma once

#include "QVBase.h"
#include "QVValue.h"

QV_EXTERN_C_BEGIN

struct QVForeignTypeDescriptor;

/* The kind of a type information value. Kinds 0-9 are the built-in types of
 * the value type codes of the same number. */
typedef uint32_t QVTypeInfoKind;
enum {
    kQVTypeInfoKindNull = 0,
    kQVTypeInfoKindBoolean = 1,
    kQVTypeInfoKindNumber = 2,
    kQVTypeInfoKindName = 3,
    kQVTypeInfoKindString = 4,
    kQVTypeInfoKindData = 5,
    kQVTypeInfoKindArray = 6,
    kQVTypeInfoKindList = 7,
    kQVTypeInfoKindSet = 8,
    kQVTypeInfoKindProperList = 9,
    kQVTypeInfoKindCustom = 10,
    kQVTypeInfoKindRecord = 11,
    kQVTypeInfoKindHandler = 12,
    kQVTypeInfoKindError = 14,
    kQVTypeInfoKindForeign = 251,
    kQVTypeInfoKindOptional = 252,
    kQVTypeInfoKindAlias = 253,
    kQVTypeInfoKindNamed = 254,
    kQVTypeInfoKindAny = 255,
};

/* One field of a record type. */
typedef struct QVRecordTypeInfoField {
    QVNameRef name;
    QVTypeInfoRef type;
} QVRecordTypeInfoField;

/* How a handler parameter passes its value. Variadic is accepted only as the
 * mode of the last parameter at creation; it is never stored. */
typedef uint32_t QVHandlerTypeFieldMode;
enum {
    kQVHandlerTypeFieldModeIn = 0,
    kQVHandlerTypeFieldModeOut = 1,
    kQVHandlerTypeFieldModeInOut = 2,
    kQVHandlerTypeFieldModeVariadic = 3,
};

/* One parameter of a handler type. */
typedef struct QVHandlerTypeInfoParameter {
    QVTypeInfoRef type;
    QVHandlerTypeFieldMode mode;
} QVHandlerTypeInfoParameter;

/* Calling conventions of handler call interfaces, numbered as the engine's
 * design numbers them. On this host every one of them is the host's default
 * convention, but a handler type still keeps one call interface per number. */
typedef uint32_t QVCallingConvention;
enum {
    kQVCallingConventionSysV = 1,
    kQVCallingConventionStdCall = 2,
    kQVCallingConventionThisCall = 3,
    kQVCallingConventionFastCall = 4,
    kQVCallingConventionMSCdecl = 5,
    kQVCallingConventionPascal = 6,
    kQVCallingConventionRegister = 7,
    kQVCallingConventionDefault = kQVCallingConventionMSCdecl,
};

/* The result of resolution: the concrete type, the named type it was reached
 * through (or null) and whether an optional type was passed on the way. */
typedef struct QVResolvedTypeInfo {
    uint32_t flags; /* bit 0: optional */
    QVTypeInfoRef named_type;
    QVTypeInfoRef type;
} QVResolvedTypeInfo;

enum {
    kQVResolvedTypeInfoFlagOptional = 1u << 0,
};

/* Named types bound to the built-in kinds, made at start-up. */
QV_API extern QVTypeInfoRef kQVNullTypeInfo;
QV_API extern QVTypeInfoRef kQVBooleanTypeInfo;
QV_API extern QVTypeInfoRef kQVNumberTypeInfo;
QV_API extern QVTypeInfoRef kQVStringTypeInfo;
QV_API extern QVTypeInfoRef kQVNameTypeInfo;
QV_API extern QVTypeInfoRef kQVDataTypeInfo;
QV_API extern QVTypeInfoRef kQVArrayTypeInfo;
QV_API extern QVTypeInfoRef kQVListTypeInfo;
QV_API extern QVTypeInfoRef kQVSetTypeInfo;
QV_API extern QVTypeInfoRef kQVProperListTypeInfo;
QV_API extern QVTypeInfoRef kQVAnyTypeInfo;

QV_API QVTypeInfoRef QVAnyTypeInfo(void);
QV_API QVTypeInfoRef QVNullTypeInfo(void);
QV_API QVTypeInfoRef QVBooleanTypeInfo(void);
QV_API QVTypeInfoRef QVNumberTypeInfo(void);
QV_API QVTypeInfoRef QVStringTypeInfo(void);
QV_API QVTypeInfoRef QVNameTypeInfo(void);
QV_API QVTypeInfoRef QVDataTypeInfo(void);
QV_API QVTypeInfoRef QVArrayTypeInfo(void);
QV_API QVTypeInfoRef QVSetTypeInfo(void);
QV_API QVTypeInfoRef QVListTypeInfo(void);
QV_API QVTypeInfoRef QVProperListTypeInfo(void);

/* Kind tests on the value itself, without following a named binding. */
QV_API bool QVTypeInfoIsAlias(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsNamed(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsOptional(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsRecord(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsHandler(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsError(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsForeign(QVTypeInfoRef type);
QV_API bool QVTypeInfoIsCustom(QVTypeInfoRef type);

/* Creation. Built-in, optional, handler, error, alias and named types are
 * uniqued (equal requests give one instance); every custom, record and
 * foreign creation makes a new type. */
QV_API bool QVBuiltinTypeInfoCreate(QVTypeInfoKind kind, QVTypeInfoRef* r_type);
QV_API bool QVAliasTypeInfoCreate(QVNameRef name, QVTypeInfoRef target, QVTypeInfoRef* r_type);
/* The named type of that name (names compare caselessly), unbound when new. */
QV_API bool QVNamedTypeInfoCreate(QVNameRef name, QVTypeInfoRef* r_type);
/* An optional base is returned as it is. */
QV_API bool QVOptionalTypeInfoCreate(QVTypeInfoRef base, QVTypeInfoRef* r_type);
/* The callback record is copied; base may be kQVNullTypeInfo. */
QV_API bool QVCustomTypeInfoCreate(
    QVTypeInfoRef base, const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type);
/* A count of -1 means the array ends at the first field whose name is null. */
QV_API bool QVRecordTypeInfoCreate(
    const QVRecordTypeInfoField* fields, int32_t count, QVTypeInfoRef* r_type);
/* A negative count means the array ends at the first parameter whose type is
 * null. A variadic parameter must be the last and not the first. */
QV_API bool QVHandlerTypeInfoCreate(const QVHandlerTypeInfoParameter* parameters, int32_t count,
    QVTypeInfoRef return_type, QVTypeInfoRef* r_type);
QV_API bool QVForeignHandlerTypeInfoCreate(const QVHandlerTypeInfoParameter* parameters,
    int32_t count, QVTypeInfoRef return_type, QVTypeInfoRef* r_type);
QV_API bool QVErrorTypeInfoCreate(
    QVNameRef domain, QVStringRef message_template, QVTypeInfoRef* r_type);
/* The descriptor is copied; the type keeps its own copy of the layout codes. */
QV_API bool QVForeignTypeInfoCreate(
    const struct QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type);

/* Create the unnamed type, create the named type for the name, bind it and
 * return the named type. They fail when that name is already bound. */
QV_API bool QVNamedErrorTypeInfoCreate(
    QVNameRef name, QVNameRef domain, QVStringRef message_template, QVTypeInfoRef* r_type);
QV_API bool QVNamedCustomTypeInfoCreate(QVNameRef name, QVTypeInfoRef base,
    const QVCustomValueCallbacks* callbacks, QVTypeInfoRef* r_type);
QV_API bool QVNamedForeignTypeInfoCreate(
    QVNameRef name, const struct QVForeignTypeDescriptor* descriptor, QVTypeInfoRef* r_type);

/* Named types. A named type is bound once; it may be unbound and bound again. */
QV_API QVNameRef QVNamedTypeInfoGetName(QVTypeInfoRef named);
QV_API bool QVNamedTypeInfoIsBound(QVTypeInfoRef named);
/* Null when unbound. */
QV_API QVTypeInfoRef QVNamedTypeInfoGetBoundTypeInfo(QVTypeInfoRef named);
QV_API bool QVNamedTypeInfoBind(QVTypeInfoRef named, QVTypeInfoRef target);
QV_API bool QVNamedTypeInfoUnbind(QVTypeInfoRef named);
/* Lends the bound type. */
QV_API bool QVNamedTypeInfoResolve(QVTypeInfoRef named, QVTypeInfoRef* r_target);

/* Accessors. Each follows one named binding first. Results are lent. */
QV_API QVNameRef QVAliasTypeInfoGetName(QVTypeInfoRef type);
QV_API QVTypeInfoRef QVAliasTypeInfoGetTarget(QVTypeInfoRef type);
QV_API QVTypeInfoRef QVOptionalTypeInfoGetBaseTypeInfo(QVTypeInfoRef type);
QV_API const QVCustomValueCallbacks* QVCustomTypeInfoGetCallbacks(QVTypeInfoRef type);
QV_API uint32_t QVRecordTypeInfoGetFieldCount(QVTypeInfoRef type);
QV_API QVNameRef QVRecordTypeInfoGetFieldName(QVTypeInfoRef type, uint32_t index);
QV_API QVTypeInfoRef QVRecordTypeInfoGetFieldType(QVTypeInfoRef type, uint32_t index);
QV_API bool QVHandlerTypeInfoIsForeign(QVTypeInfoRef type);
QV_API bool QVHandlerTypeInfoIsVariadic(QVTypeInfoRef type);
QV_API QVTypeInfoRef QVHandlerTypeInfoGetReturnType(QVTypeInfoRef type);
QV_API uint32_t QVHandlerTypeInfoGetParameterCount(QVTypeInfoRef type);
QV_API QVHandlerTypeFieldMode QVHandlerTypeInfoGetParameterMode(QVTypeInfoRef type, uint32_t index);
QV_API QVTypeInfoRef QVHandlerTypeInfoGetParameterType(QVTypeInfoRef type, uint32_t index);
QV_API QVNameRef QVErrorTypeInfoGetDomain(QVTypeInfoRef type);
QV_API QVStringRef QVErrorTypeInfoGetMessage(QVTypeInfoRef type);
QV_API const struct QVForeignTypeDescriptor* QVForeignTypeInfoGetDescriptor(QVTypeInfoRef type);
/* The libffi type (an ffi_type*) that describes the foreign type's layout. */
QV_API void* QVForeignTypeInfoGetLayoutType(QVTypeInfoRef type);

/* Resolution follows aliases, then one named binding, and notes optional
 * types on the way. The resolved fields are lent. */
QV_API bool QVTypeInfoResolve(QVTypeInfoRef type, QVResolvedTypeInfo* r_resolved);
/* Whether a value of the source type may fill a slot of the target type. A
 * type that cannot be resolved gives false with the error pending. */
QV_API bool QVTypeInfoConforms(QVTypeInfoRef source, QVTypeInfoRef target);
QV_API bool QVResolvedTypeInfoConforms(
    const QVResolvedTypeInfo* source, const QVResolvedTypeInfo* target);
/* The default value of the type, lent; null when the type has none. */
QV_API QVValueRef QVTypeInfoGetDefault(QVTypeInfoRef type);

/* The libffi call interface (an ffi_cif*) of the handler type for the calling
 * convention, built on first request and kept as long as the type. */
QV_API bool QVHandlerTypeInfoGetLayoutType(
    QVTypeInfoRef type, QVCallingConvention convention, void** r_call_interface);

QV_EXTERN_C_END
