/* The built-in foreign table: 795 entries in one array, ended by a null
 * entry, that every built-in module binds its foreign handlers and foreign
 * types to by index. Each entry adapts the machine's calling form (result
 * storage and an array of argument storage pointers) to one exported
 * function; the adapters are made from the functions' own signatures, so the
 * compiler checks every row.
 *
 * Entries of the layers above (canvas, engine, widget, browser, JavaScript)
 * are filled by those layers when they install; until then, and for every
 * entry not yet filled, a call fails with a generic error naming the index. */
#pragma once

#include "QVBase.h"
#include "QVScript.h"

QV_EXTERN_C_BEGIN

enum { kQVModulesForeignTableCount = 795 };

/* How an entry stores its result. */
typedef uint8_t QVModulesForeignEntryWidth;
enum {
    kQVModulesForeignEntryNone = 0,
    kQVModulesForeignEntryByte = 1,
    kQVModulesForeignEntryWord = 2,
    kQVModulesForeignEntryDouble = 3,
    /* No argument, no result: the entry calls straight through. */
    kQVModulesForeignEntryPassThrough = 4,
    /* Not filled: the call fails naming the index. */
    kQVModulesForeignEntryUnfilled = 5,
};

/* The table (796 elements with the null end). */
QV_API const QVScriptForeignTableEntry* QVModulesGetForeignTable(void);

/* A layer's entry together with how it stores its result and the C
 * signature of its function, so that the table can answer both for every
 * entry once the layers have installed theirs. */
typedef struct {
    QVScriptForeignTableEntry entry;
    QVModulesForeignEntryWidth width;
    const char* signature;
} QVModulesForeignEntryRow;

/* Fills entries first to first + count - 1 from a layer above; false for a
 * range outside the table. Entries filled this way have no width or
 * signature of record. */
QV_API bool QVModulesInstallForeignEntries(
    uint32_t first, const QVScriptForeignTableEntry* entries, uint32_t count);
/* As above, recording each row's width and signature with its entry. */
QV_API bool QVModulesInstallForeignRows(
    uint32_t first, const QVModulesForeignEntryRow* rows, uint32_t count);

/* The exported function an entry calls. */
QV_API const char* QVModulesGetForeignEntryName(uint32_t index);
/* How an entry stores its result: the table's own rows as it was built, a
 * layer's rows as the layer installed them, Unfilled for the rest. */
QV_API QVModulesForeignEntryWidth QVModulesGetForeignEntryWidth(uint32_t index);
/* The C signature of an entry's function (see CodeOf below), from the same
 * rows as its width, or null. */
QV_API const char* QVModulesGetForeignEntrySignature(uint32_t index);
/* Whether the entry is one of the table's own or one a layer installed. */
QV_API bool QVModulesIsForeignEntryFilled(uint32_t index);
/* Registers a layer's built-in module: the image, its initialise and
 * finalise functions and this table as its foreign table. */
QV_API void QVModulesRegisterLayerModule(QVScriptBuiltinModuleDescriptor* descriptor,
    const uint8_t* image, uint32_t image_length, bool (*initialize)(void),
    void (*finalize)(void));

QV_EXTERN_C_END

#ifdef __cplusplus

#include "QVValue.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace qv_foreign_entry {

// An argument's storage holds the value itself; for out and inout
// parameters it holds the address of the value's storage, which is the
// pointer the function takes. A C boolean is read by its byte.
template<typename T> T Load(void* storage)
{
    if constexpr (std::is_same_v<T, bool>)
        return *static_cast<const uint8_t*>(storage) != 0;
    else
        return *static_cast<T*>(storage);
}

// Results are stored by width: one byte for a boolean, the value's own
// width otherwise (integers, references, doubles).
template<typename T> void Store(void* result, T value)
{
    if constexpr (std::is_same_v<T, bool>)
        *static_cast<uint8_t*>(result) = value ? 1 : 0;
    else
        *static_cast<T*>(result) = value;
}

template<typename R> constexpr QVModulesForeignEntryWidth WidthOf(std::size_t arguments)
{
    if constexpr (std::is_void_v<R>)
        return arguments == 0 ? kQVModulesForeignEntryPassThrough : kQVModulesForeignEntryNone;
    else if constexpr (std::is_same_v<R, bool>)
        return kQVModulesForeignEntryByte;
    else if constexpr (std::is_floating_point_v<R>)
        return kQVModulesForeignEntryDouble;
    else
        return kQVModulesForeignEntryWord;
}

// The C signature in one letter a type: v nothing, b boolean, i and u 32-bit
// integers, d double, f float, r a value reference or pointer passed as it
// is, p the address of an out or inout argument's storage.
template<typename T> constexpr char CodeOf()
{
    if constexpr (std::is_void_v<T>)
        return 'v';
    else if constexpr (std::is_same_v<T, bool>)
        return 'b';
    else if constexpr (std::is_same_v<T, double>)
        return 'd';
    else if constexpr (std::is_same_v<T, float>)
        return 'f';
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 4)
        return 'i';
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
        return 'u';
    else if constexpr (
        std::is_pointer_v<
            T> && (std::is_class_v<std::remove_pointer_t<T>> || std::is_void_v<std::remove_pointer_t<T>>))
        return 'r';
    else if constexpr (std::is_pointer_v<T>)
        return 'p';
    else
        return '?';
}

template<auto F> struct Adapter;

template<typename R, typename... A, R (*F)(A...)> struct Adapter<F> {
    static constexpr QVModulesForeignEntryWidth kWidth = WidthOf<R>(sizeof...(A));
    // The result's letter, a colon, then one letter an argument.
    static constexpr char kSignature[] = { CodeOf<R>(), ':', CodeOf<A>()..., 0 };

    template<std::size_t... I>
    static void Call(void* result, void** arguments, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            (void)result;
            (void)arguments;
            F(Load<A>(arguments[I])...);
        } else {
            (void)arguments;
            Store<R>(result, F(Load<A>(arguments[I])...));
        }
    }

    static void Entry(void* result, void** arguments)
    {
        Call(result, arguments, std::index_sequence_for<A...> {});
    }
};

// A foreign type binding: the function takes nothing and answers a type
// information reference that it keeps, so the entry stores a new reference.
template<QVTypeInfoRef (*F)(void)> void TypeEntry(void* result, void**)
{
    QVTypeInfoRef type = F();
    *static_cast<QVTypeInfoRef*>(result)
        = type != nullptr ? static_cast<QVTypeInfoRef>(QVValueRetain(type)) : nullptr;
}

} // namespace qv_foreign_entry

// The entry of a handler function.
template<auto F>
inline constexpr QVScriptForeignTableEntry QVForeignEntry = &qv_foreign_entry::Adapter<F>::Entry;
template<auto F>
inline constexpr QVModulesForeignEntryWidth QVForeignEntryWidth
    = qv_foreign_entry::Adapter<F>::kWidth;
template<auto F>
inline constexpr const char* QVForeignEntrySignature = qv_foreign_entry::Adapter<F>::kSignature;
// The entry of a foreign type constructor.
template<QVTypeInfoRef (*F)(void)>
inline constexpr QVScriptForeignTableEntry QVForeignTypeEntry = &qv_foreign_entry::TypeEntry<F>;

// The rows a layer installs: a handler function's entry with its width and
// signature, and a type constructor's, which stores a reference.
template<auto F>
inline constexpr QVModulesForeignEntryRow QVForeignEntryRow
    = { QVForeignEntry<F>, QVForeignEntryWidth<F>, QVForeignEntrySignature<F> };
template<QVTypeInfoRef (*F)(void)>
inline constexpr QVModulesForeignEntryRow QVForeignTypeRow
    = { QVForeignTypeEntry<F>, kQVModulesForeignEntryWord, "r:" };

#endif
