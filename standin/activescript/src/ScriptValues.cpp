// Values between the interpreter and variants, and the script side of
// foreign objects: a foreign object is a proxy whose properties are the
// methods its dispatch knows by name; a method calls the dispatch with the
// arguments as variants, the last one first.

#include "ScriptInternal.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qvjs {

namespace {

// Carries values both ways between the interpreter's stack and variants. A foreign interface is
// held in the engine under a slot number; wrappers keep that number under a hidden key, which
// ordinary script cannot name, and their finalizer gives the slot back. Reading a property of a
// foreign object asks its dispatch for the member and yields a function, and calling that function
// converts the arguments, invokes the member and converts the result.
constexpr const char* kSlotKey = DUK_HIDDEN_SYMBOL("slot");
constexpr const char* kMemberKey = DUK_HIDDEN_SYMBOL("member");

Engine& EngineOf(duk_context* context)
{
    return *HeapDataOf(context).engine;
}

// Finalizer of a wrapper: lets its foreign interface go.
duk_ret_t ReleaseForeign(duk_context* context)
{
    if (duk_get_prop_string(context, 0, kSlotKey))
        EngineOf(context).DropForeign(duk_get_uint(context, -1));
    return 0;
}

// Takes over the strings in the exception record and raises a script error from them, so control
// does not come back to the caller. The host's description is the message when there is one;
// otherwise the status is shown in hexadecimal.
void ThrowFailure(duk_context* context, HRESULT status, EXCEPINFO& exception)
{
    std::string message;
    if (exception.bstrDescription != nullptr) {
        std::u16string units(exception.bstrDescription, SysStringLen(exception.bstrDescription));
        message = InternalFromUnits(units.data(), units.size());
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "host call failed (0x%08X)", unsigned(status));
        message = text;
    }
    // The strings are freed before the throw because nothing after it runs. SysFreeString accepts
    // null, so fields the host left empty need no test.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    duk_push_error_object(context, DUK_ERR_ERROR, "%s", message.c_str());
    (void)duk_throw(context);
}

// Calls the foreign method bound to the running function.
duk_ret_t CallForeign(duk_context* context)
{
    Engine& engine = EngineOf(context);
    // The argument count is read before anything else is pushed, since the pushes below would be
    // counted too.
    duk_idx_t count = duk_get_top(context);
    // Slot and member come from the function object itself and not from "this", so a method taken
    // off its object and called later still reaches the right dispatch.
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, kSlotKey);
    IDispatch* dispatch = engine.Foreign(duk_get_uint(context, -1));
    duk_get_prop_string(context, -2, kMemberKey);
    DISPID member = DISPID(duk_get_int(context, -1));
    duk_pop_3(context);
    if (dispatch == nullptr) return duk_error(context, DUK_ERR_ERROR, "host object is gone");
    std::vector<VARIANT> arguments(static_cast<size_t>(count));
    // Each variant is made empty first, so the clearing loop below can run over all of them even
    // if conversion stops halfway.
    for (VARIANT& argument : arguments)
        VariantInit(&argument);
    HRESULT status = S_OK;
    // Dispatch calls expect the arguments in reverse: with three arguments, index 0 goes to
    // element 2 and index 2 to element 0. The first failed conversion ends the loop, and the call
    // is then not made.
    for (duk_idx_t index = 0; index < count && status >= 0; ++index)
        status = ToVariant(context, engine, index, &arguments[size_t(count - 1 - index)]);
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argument_error = 0;
    if (status >= 0) {
        DISPPARAMS parameters = { arguments.data(), nullptr, UINT(count), 0 };
        status = dispatch->Invoke(member, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result,
            &exception, &argument_error);
    }
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
    if (status < 0) {
        VariantClear(&result);
        ThrowFailure(context, status, exception);
    }
    // A conversion that throws must not lose the result's reference.
    struct Cleared {
        VARIANT& value;
        ~Cleared() { VariantClear(&value); }
    } cleared { result };
    PushVariant(context, engine, result);
    return 1;
}

// get(target, key, receiver) of a foreign object: its methods by name.
duk_ret_t GetForeignMember(duk_context* context)
{
    // Symbols count as strings in Duktape, so they need their own test. Returning 0 makes the
    // property read as undefined.
    if (!duk_is_string(context, 1) || duk_is_symbol(context, 1)) return 0;
    Engine& engine = EngineOf(context);
    duk_get_prop_string(context, 0, kSlotKey);
    IDispatch* dispatch = engine.Foreign(duk_get_uint(context, -1));
    duk_pop(context);
    if (dispatch == nullptr) return 0;
    duk_size_t length = 0;
    const char* key = duk_get_lstring(context, 1, &length);
    std::u16string name = UnitsFromInternal(key, length);
    LPOLESTR names[] = { name.data() };
    DISPID member = DISPID_UNKNOWN;
    // A name the dispatch does not know reads as undefined, as a missing property does, instead of
    // raising an error.
    if (dispatch->GetIDsOfNames(&IID_NULL, names, 1, 0, &member) < 0) return 0;
    PushForeignMethod(context, engine, dispatch, member);
    return 1;
}

void PushInternalText(duk_context* context, const OLECHAR* units, size_t count)
{
    std::string bytes = InternalFromUnits(units, count);
    duk_push_lstring(context, bytes.data(), bytes.size());
}

} // namespace

// Leaves a new function on the stack with a slot of its own, so it can outlive the object it was
// read from. Two reads of the same property therefore give two different functions.
void PushForeignMethod(duk_context* context, Engine& engine, IDispatch* dispatch, DISPID member)
{
    duk_push_c_function(context, CallForeign, DUK_VARARGS);
    duk_push_uint(context, engine.HoldForeign(dispatch));
    duk_put_prop_string(context, -2, kSlotKey);
    // Member identifiers are signed and may be negative, so they are stored and read back as int.
    duk_push_int(context, member);
    duk_put_prop_string(context, -2, kMemberKey);
    duk_push_c_function(context, ReleaseForeign, 1);
    duk_set_finalizer(context, -2);
}

// Slot and finalizer sit on the proxy's target, which is also what the "get" trap receives as its
// first argument.
void PushForeignObject(duk_context* context, Engine& engine, IDispatch* dispatch)
{
    duk_push_object(context); // the target, which holds the interface
    duk_push_uint(context, engine.HoldForeign(dispatch));
    duk_put_prop_string(context, -2, kSlotKey);
    duk_push_c_function(context, ReleaseForeign, 1);
    duk_set_finalizer(context, -2);
    duk_push_object(context); // the handler
    duk_push_c_function(context, GetForeignMember, 3);
    duk_put_prop_string(context, -2, "get");
    // Replaces the target and the handler on the stack with the proxy, so exactly one value is
    // left.
    duk_push_proxy(context, 0);
}

// Pushes one value, or raises a TypeError for types without a case here, such as dates, arrays and
// by-reference variants. The variant stays the caller's to clear.
void PushVariant(duk_context* context, Engine& engine, const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
        duk_push_undefined(context);
        return;
    case VT_NULL:
        duk_push_null(context);
        return;
    case VT_BOOL:
        duk_push_boolean(context, value.boolVal != 0);
        return;
    case VT_I1:
        duk_push_int(context, value.cVal);
        return;
    case VT_UI1:
        duk_push_uint(context, value.bVal);
        return;
    case VT_I2:
        duk_push_int(context, value.iVal);
        return;
    case VT_UI2:
        duk_push_uint(context, value.uiVal);
        return;
    case VT_I4:
    case VT_INT:
        duk_push_int(context, value.lVal);
        return;
    case VT_UI4:
    case VT_UINT:
        duk_push_uint(context, value.ulVal);
        return;
    // Script numbers are doubles, so 64-bit integers beyond 2^53 are rounded: 9007199254740993
    // arrives as 9007199254740992.
    case VT_I8:
        duk_push_number(context, double(value.llVal));
        return;
    case VT_UI8:
        duk_push_number(context, double(value.ullVal));
        return;
    case VT_R4:
        duk_push_number(context, double(value.fltVal));
        return;
    case VT_R8:
        duk_push_number(context, value.dblVal);
        return;
    case VT_BSTR:
        if (value.bstrVal == nullptr)
            duk_push_string(context, "");
        else
            PushInternalText(context, value.bstrVal, SysStringLen(value.bstrVal));
        return;
    // PushObjectOfDispatch gets the first try; a proxy is built just for an interface it does not
    // push.
    case VT_DISPATCH:
        if (value.pdispVal == nullptr)
            duk_push_null(context);
        else if (!PushObjectOfDispatch(context, engine, value.pdispVal))
            PushForeignObject(context, engine, value.pdispVal);
        return;
    default:
        (void)duk_error(context, DUK_ERR_TYPE_ERROR, "value of variant type %u cannot be used",
            unsigned(value.vt));
    }
}

// Overwrites the target without clearing it, so it must not hold a value that still needs
// releasing. On success the caller owns the content and must clear it. A missing argument and
// undefined both stay VT_EMPTY.
HRESULT ToVariant(duk_context* context, Engine& engine, duk_idx_t index, VARIANT* r_value)
{
    VariantInit(r_value);
    switch (duk_get_type(context, index)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
        return S_OK;
    case DUK_TYPE_NULL:
        r_value->vt = VT_NULL;
        return S_OK;
    case DUK_TYPE_BOOLEAN:
        r_value->vt = VT_BOOL;
        r_value->boolVal = duk_get_boolean(context, index) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case DUK_TYPE_NUMBER: {
        double number = duk_get_number(context, index);
        // Whole numbers that fit are integers, as the platform's engines give them.
        if (std::isfinite(number) && number == std::floor(number) && number >= -2147483648.0
            && number <= 2147483647.0 && !(number == 0 && std::signbit(number))) {
            // 3.0 becomes the integer 3, while 2147483648, 0.5 and NaN stay doubles. Negative zero
            // stays a double as well, since an integer would lose its sign.
            r_value->vt = VT_I4;
            r_value->lVal = LONG(number);
        } else {
            r_value->vt = VT_R8;
            r_value->dblVal = number;
        }
        return S_OK;
    }
    case DUK_TYPE_STRING: {
        duk_size_t length = 0;
        const char* bytes = duk_get_lstring(context, index, &length);
        // The bytes of a symbol are an internal form, so an empty string is sent in their place.
        if (duk_is_symbol(context, index)) {
            r_value->vt = VT_BSTR;
            r_value->bstrVal = SysAllocStringLen(nullptr, 0);
        } else {
            r_value->vt = VT_BSTR;
            r_value->bstrVal = BstrFromInternal(bytes, length);
        }
        return r_value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    case DUK_TYPE_OBJECT:
    case DUK_TYPE_LIGHTFUNC: {
        IDispatch* dispatch = CreateObjectDispatch(context, engine, index);
        if (dispatch == nullptr) return E_OUTOFMEMORY;
        r_value->vt = VT_DISPATCH;
        // The reference from CreateObjectDispatch passes to the variant, and clearing the variant
        // releases it.
        r_value->pdispVal = dispatch;
        return S_OK;
    }
    default: {
        // Buffers and pointers travel as their text.
        duk_dup(context, index);
        // The conversion changes the stack entry in place, so it works on the copy. The bytes
        // belong to that entry and are used before it is popped.
        duk_size_t length = 0;
        const char* bytes = duk_safe_to_lstring(context, -1, &length);
        r_value->vt = VT_BSTR;
        r_value->bstrVal = BstrFromInternal(bytes, length);
        duk_pop(context);
        return r_value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    }
}

} // namespace qvjs
