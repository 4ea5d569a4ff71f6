/* Foreign types and values: native data (C integers of every width, floating
 * numbers, booleans, pointers and fixed-layout aggregates) that the extension
 * language passes to and from native code. A foreign type is a type
 * information value of the foreign kind carrying a QVForeignTypeDescriptor; a
 * foreign value holds a foreign type and a block of native contents.
 *
 * Host sizes: native calls must match the host's ABI, so the pointer, size,
 * intptr and C long foreign types take the host's sizes (8 bytes on this
 * 64-bit host) and the matching 64-bit layout codes. This header is the one
 * place that decides it (kQVForeignPointerSize, kQVForeignSizeSize,
 * kQVForeignLongSize). Formats that are stored or exchanged keep their own
 * stated sizes; none of them is affected.
 *
 * Ownership: Create functions hand the caller a new reference; accessors lend.
 * A false result leaves one pending error unless stated otherwise. */
#pragma once

#include "QVBase.h"
#include "QVTypeInfo.h"

QV_EXTERN_C_BEGIN

enum {
    kQVForeignPointerSize = sizeof(void*),
    kQVForeignSizeSize = sizeof(size_t),
    kQVForeignLongSize = sizeof(long),
};

/* Layout codes: the primitive native types of foreign layouts. */
typedef uint8_t QVForeignPrimitiveType;
enum {
    kQVForeignPrimitiveTypeVoid = 0,
    kQVForeignPrimitiveTypeBool = 1,
    kQVForeignPrimitiveTypeUInt8 = 2,
    kQVForeignPrimitiveTypeSInt8 = 3,
    kQVForeignPrimitiveTypeUInt16 = 4,
    kQVForeignPrimitiveTypeSInt16 = 5,
    kQVForeignPrimitiveTypeUInt32 = 6,
    kQVForeignPrimitiveTypeSInt32 = 7,
    kQVForeignPrimitiveTypeUInt64 = 8,
    kQVForeignPrimitiveTypeSInt64 = 9,
    kQVForeignPrimitiveTypeFloat = 10,
    kQVForeignPrimitiveTypeDouble = 11,
    kQVForeignPrimitiveTypePointer = 12,
};

typedef struct QVForeignTypeDescriptor QVForeignTypeDescriptor;

/* The description of a foreign type. The type information made from it keeps
 * a copy, retains the type information values in it and copies the layout. */
struct QVForeignTypeDescriptor {
    size_t size; /* bytes of native contents */
    QVTypeInfoRef base;
    /* The script type that import produces and export accepts; the null type
     * when there is none. */
    QVTypeInfoRef bridge;
    const QVForeignPrimitiveType* layout;
    uint32_t layout_size;
    bool (*initialize)(void* contents);
    /* Releases whatever the contents own; must be present. */
    void (*finalize)(void* contents);
    /* Whether the contents hold a value; may be absent. */
    bool (*defined)(void* contents);
    bool (*move)(const QVForeignTypeDescriptor* descriptor, void* source, void* target);
    bool (*copy)(const QVForeignTypeDescriptor* descriptor, void* source, void* target);
    bool (*equal)(
        const QVForeignTypeDescriptor* descriptor, void* left, void* right, bool* r_equal);
    bool (*hash)(const QVForeignTypeDescriptor* descriptor, void* contents, uint32_t* r_hash);
    /* Makes a script value of the bridge type from native contents. */
    bool (*import_value)(const QVForeignTypeDescriptor* descriptor, void* contents, bool release,
        QVValueRef* r_value);
    /* Writes native contents from a script value, releasing the value after
     * success when release is set; may be absent. */
    bool (*export_value)(
        const QVForeignTypeDescriptor* descriptor, QVValueRef value, bool release, void* contents);
    bool (*describe)(
        const QVForeignTypeDescriptor* descriptor, void* contents, QVStringRef* r_description);
    /* The type a value becomes in the variable part of a variadic call, and
     * the widening of the contents in place; null type and null when none. */
    QVTypeInfoRef promoted_to;
    void (*promote)(void* contents);
};

/* Error types of foreign conversions (domain "runtime"). */
QV_API extern QVTypeInfoRef kQVForeignImportErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVForeignExportErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVForeignAggregateExportErrorTypeInfo;

/* The built-in foreign types, registered at start-up under "__builtin__."
 * names. The variables and the accessors give the same named types. */
QV_API extern QVTypeInfoRef kQVBoolTypeInfo;
QV_API extern QVTypeInfoRef kQVUInt8TypeInfo;
QV_API extern QVTypeInfoRef kQVSInt8TypeInfo;
QV_API extern QVTypeInfoRef kQVUInt16TypeInfo;
QV_API extern QVTypeInfoRef kQVSInt16TypeInfo;
QV_API extern QVTypeInfoRef kQVUInt32TypeInfo;
QV_API extern QVTypeInfoRef kQVSInt32TypeInfo;
QV_API extern QVTypeInfoRef kQVUInt64TypeInfo;
QV_API extern QVTypeInfoRef kQVSInt64TypeInfo;
QV_API extern QVTypeInfoRef kQVFloatTypeInfo;
QV_API extern QVTypeInfoRef kQVDoubleTypeInfo;
QV_API extern QVTypeInfoRef kQVPointerTypeInfo;
QV_API extern QVTypeInfoRef kQVUIntSizeTypeInfo;
QV_API extern QVTypeInfoRef kQVSIntSizeTypeInfo;
QV_API extern QVTypeInfoRef kQVUIntPtrTypeInfo;
QV_API extern QVTypeInfoRef kQVSIntPtrTypeInfo;
QV_API extern QVTypeInfoRef kQVNaturalUIntTypeInfo;
QV_API extern QVTypeInfoRef kQVNaturalSIntTypeInfo;
QV_API extern QVTypeInfoRef kQVNaturalFloatTypeInfo;
QV_API extern QVTypeInfoRef kQVCBoolTypeInfo;
QV_API extern QVTypeInfoRef kQVCCharTypeInfo;
QV_API extern QVTypeInfoRef kQVCUCharTypeInfo;
QV_API extern QVTypeInfoRef kQVCSCharTypeInfo;
QV_API extern QVTypeInfoRef kQVCUShortTypeInfo;
QV_API extern QVTypeInfoRef kQVCSShortTypeInfo;
QV_API extern QVTypeInfoRef kQVCUIntTypeInfo;
QV_API extern QVTypeInfoRef kQVCSIntTypeInfo;
QV_API extern QVTypeInfoRef kQVCULongTypeInfo;
QV_API extern QVTypeInfoRef kQVCSLongTypeInfo;
QV_API extern QVTypeInfoRef kQVCULongLongTypeInfo;
QV_API extern QVTypeInfoRef kQVCSLongLongTypeInfo;
QV_API extern QVTypeInfoRef kQVUIntTypeInfo;
QV_API extern QVTypeInfoRef kQVSIntTypeInfo;

QV_API QVTypeInfoRef QVForeignBoolTypeInfo(void);
QV_API QVTypeInfoRef QVForeignUInt8TypeInfo(void);
QV_API QVTypeInfoRef QVForeignSInt8TypeInfo(void);
QV_API QVTypeInfoRef QVForeignUInt16TypeInfo(void);
QV_API QVTypeInfoRef QVForeignSInt16TypeInfo(void);
QV_API QVTypeInfoRef QVForeignUInt32TypeInfo(void);
QV_API QVTypeInfoRef QVForeignSInt32TypeInfo(void);
QV_API QVTypeInfoRef QVForeignUInt64TypeInfo(void);
QV_API QVTypeInfoRef QVForeignSInt64TypeInfo(void);
QV_API QVTypeInfoRef QVForeignFloatTypeInfo(void);
QV_API QVTypeInfoRef QVForeignDoubleTypeInfo(void);
QV_API QVTypeInfoRef QVForeignPointerTypeInfo(void);
QV_API QVTypeInfoRef QVForeignUIntSizeTypeInfo(void);
QV_API QVTypeInfoRef QVForeignSIntSizeTypeInfo(void);
QV_API QVTypeInfoRef QVForeignUIntPtrTypeInfo(void);
QV_API QVTypeInfoRef QVForeignSIntPtrTypeInfo(void);
QV_API QVTypeInfoRef QVForeignNaturalUIntTypeInfo(void);
QV_API QVTypeInfoRef QVForeignNaturalSIntTypeInfo(void);
QV_API QVTypeInfoRef QVForeignNaturalFloatTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCBoolTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCCharTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCUCharTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCSCharTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCUShortTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCSShortTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCUIntTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCSIntTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCULongTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCSLongTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCULongLongTypeInfo(void);
QV_API QVTypeInfoRef QVForeignCSLongLongTypeInfo(void);
QV_API QVTypeInfoRef QVForeignUIntTypeInfo(void);
QV_API QVTypeInfoRef QVForeignSIntTypeInfo(void);

/* A foreign value of the type (a foreign type or a named type bound to one)
 * filled from the contents by the descriptor's copy callback. The value keeps
 * the type it was given. */
QV_API bool QVForeignValueCreate(QVTypeInfoRef type, void* contents, QVForeignValueRef* r_value);
/* The same, taking the contents over with the move callback. */
QV_API bool QVForeignValueCreateAndRelease(
    QVTypeInfoRef type, void* contents, QVForeignValueRef* r_value);
/* A foreign value filled from a script value by the export callback; false
 * without a new pending error when the type cannot be exported. */
QV_API bool QVForeignValueExport(QVTypeInfoRef type, QVValueRef value, QVForeignValueRef* r_value);
QV_API void* QVForeignValueGetContentsPtr(QVForeignValueRef value);

/* A new aggregate type for the layout string; false without a pending error
 * for a character that names no field. */
QV_API bool QVAggregateTypeInfo(const char* layout, QVTypeInfoRef* r_type);

/* The built-in type, size and alignment of a layout code; false without an
 * error for void and unknown codes. */
QV_API bool QVForeignPrimitiveTypeGetInfo(
    QVForeignPrimitiveType code, QVTypeInfoRef* r_type, size_t* r_size, size_t* r_alignment);

QV_EXTERN_C_END
