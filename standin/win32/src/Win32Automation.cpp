// The automation variants of the stand-in: initialising, clearing, copying
// and converting them to text.

#include "oaidl.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns a new BSTR that the caller frees, or null when the allocation fails.
BSTR FromAscii(const char* text)
{
    size_t length = std::strlen(text);
    // With a null source the call only reserves the characters and sets the terminator; the loop
    // below fills them in.
    BSTR result = SysAllocStringLen(nullptr, UINT(length));
    if (result == nullptr) return nullptr;
    for (size_t index = 0; index < length; ++index)
        result[index] = OLECHAR(static_cast<unsigned char>(text[index]));
    return result;
}

BSTR FromReal(double value)
{
    char text[40];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 1e20 gives
    // "1E+20".
    std::snprintf(text, sizeof text, "%.15G", value);
    return FromAscii(text);
}

// The variant's text, a new BSTR; null with the reason in r_status.
BSTR TextOf(const VARIANTARG& source, USHORT flags, HRESULT& r_status)
{
    r_status = S_OK;
    // The longest integer texts, the 64-bit extremes, take 20 characters and a terminator, so 32
    // is enough.
    char text[32];
    switch (source.vt) {
    case VT_EMPTY:
        // An empty variant gives an empty string, not null, because VariantChangeType takes null
        // as failure.
        return SysAllocStringLen(nullptr, 0);
    case VT_BSTR:
        // A null BSTR counts as an empty string. Passing the stored length keeps any null
        // characters inside the text.
        return SysAllocStringLen(source.bstrVal, source.bstrVal != nullptr ? SysStringLen(source.bstrVal) : 0);
    case VT_BOOL:
        if ((flags & VARIANT_ALPHABOOL) != 0) return FromAscii(source.boolVal != 0 ? "True" : "False");
        return FromAscii(source.boolVal != 0 ? "-1" : "0");
    case VT_I1:
        std::snprintf(text, sizeof text, "%d", int(source.cVal));
        return FromAscii(text);
    case VT_UI1:
        std::snprintf(text, sizeof text, "%u", unsigned(source.bVal));
        return FromAscii(text);
    case VT_I2:
        std::snprintf(text, sizeof text, "%d", int(source.iVal));
        return FromAscii(text);
    case VT_UI2:
        std::snprintf(text, sizeof text, "%u", unsigned(source.uiVal));
        return FromAscii(text);
    case VT_I4:
    case VT_INT:
        std::snprintf(text, sizeof text, "%ld", long(source.lVal));
        return FromAscii(text);
    case VT_UI4:
    case VT_UINT:
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(source.ulVal));
        return FromAscii(text);
    case VT_I8:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(source.llVal));
        return FromAscii(text);
    case VT_UI8:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(source.ullVal));
        return FromAscii(text);
    case VT_R4:
        return FromReal(double(source.fltVal));
    case VT_R8:
        return FromReal(source.dblVal);
    case VT_DISPATCH: {
        // An object's text is that of its default value.
        if (source.pdispVal == nullptr) {
            r_status = DISP_E_TYPEMISMATCH;
            return nullptr;
        }
        DISPPARAMS none = { nullptr, nullptr, 0, 0 };
        VARIANT value;
        VariantInit(&value);
        r_status = source.pdispVal->Invoke(
            DISPID_VALUE, &IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        if (r_status < 0) return nullptr;
        // A default value that is itself an object is refused, so the recursion goes one level
        // deep and cannot loop through objects that return each other.
        BSTR result = value.vt == VT_DISPATCH ? nullptr : TextOf(value, flags, r_status);
        if (value.vt == VT_DISPATCH) r_status = DISP_E_TYPEMISMATCH;
        // The result is a separate string, so the object's value can be released here.
        VariantClear(&value);
        return result;
    }
    default:
        r_status = DISP_E_TYPEMISMATCH;
        return nullptr;
    }
}

} // namespace

extern "C" {

void WINAPI VariantInit(VARIANTARG* variant)
{
    std::memset(variant, 0, sizeof *variant);
    variant->vt = VT_EMPTY;
}

// Frees the string or drops the object reference the variant owns, then leaves it VT_EMPTY, so
// clearing twice does no harm. The variant must have been initialised, since its type decides what
// is freed.
HRESULT WINAPI VariantClear(VARIANTARG* variant)
{
    if (variant == nullptr) return E_INVALIDARG;
    if (variant->vt == VT_BSTR)
        SysFreeString(variant->bstrVal);
    else if ((variant->vt == VT_DISPATCH || variant->vt == VT_UNKNOWN) && variant->punkVal != nullptr)
        variant->punkVal->Release();
    VariantInit(variant);
    return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* r_destination, const VARIANTARG* source)
{
    if (r_destination == nullptr || source == nullptr) return E_INVALIDARG;
    if (r_destination == source) return S_OK;
    // This plain copy still shares the source's string or reference. The branches below give it
    // its own, and only then is the destination cleared, so running out of memory leaves the
    // destination as it was.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal != nullptr) {
        source->punkVal->AddRef();
    }
    VariantClear(r_destination);
    *r_destination = copy;
    return S_OK;
}

// Copies when the type already matches and otherwise converts to text only; any other target type
// is a mismatch.
HRESULT WINAPI VariantChangeType(VARIANTARG* r_destination, const VARIANTARG* source, USHORT flags,
    VARTYPE type)
{
    if (r_destination == nullptr || source == nullptr) return E_INVALIDARG;
    if (type == source->vt) return VariantCopy(r_destination, source);
    if (type != VT_BSTR) return DISP_E_TYPEMISMATCH;
    HRESULT status = S_OK;
    BSTR text = TextOf(*source, flags, status);
    // A null text with a status of S_OK means that only the allocation failed.
    if (text == nullptr) return status < 0 ? status : E_OUTOFMEMORY;
    // The text is complete before the destination is cleared, so source and destination may be the
    // same variant, and a failed conversion changes nothing.
    VariantClear(r_destination);
    r_destination->vt = VT_BSTR;
    r_destination->bstrVal = text;
    return S_OK;
}

} // extern "C"
