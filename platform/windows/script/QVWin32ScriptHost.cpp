// The host object the foreign script sees (its native functions by exact
// name, called with their arguments converted to UTF-8 in the order the
// script wrote them) and the script site, which hands the engine the host
// object by its item name and absorbs the engine's error reports, keeping
// the last one's description.

#include "QVWin32ScriptHost.h"

#include <oaidl.h>

#include <stdlib.h>
#include <string.h>

namespace {

constexpr char16_t kHostItemName[] = u"__KESTROVIAN_HOST__";

bool SameText(const char16_t* left, const char16_t* right)
{
    while (*left != 0 && *left == *right) {
        ++left;
        ++right;
    }
    return *left == *right;
}

} // namespace

std::u16string QVWin32Utf8ToWide(const char* text)
{
    if (text == nullptr || *text == 0) return std::u16string();
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 1) return std::u16string();
    std::u16string wide(size_t(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), needed);
    wide.resize(size_t(needed - 1));
    return wide;
}

char* QVWin32WideToUtf8(const char16_t* text, uint32_t length)
{
    int needed = length == 0 ? 0
                             : WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    auto* bytes = static_cast<char*>(malloc(size_t(needed > 0 ? needed : 0) + 1));
    if (bytes == nullptr) return nullptr;
    if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, int(length), bytes, needed, nullptr, nullptr);
    bytes[needed > 0 ? needed : 0] = 0;
    return bytes;
}

// The host object.

HRESULT QVWin32ScriptHostObject::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    if (IsEqualIID(interface_id, &IID_IUnknown) || IsEqualIID(interface_id, &IID_IDispatch)) {
        *r_object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *r_object = nullptr;
    return E_NOINTERFACE;
}

ULONG QVWin32ScriptHostObject::AddRef()
{
    return ++m_references;
}

ULONG QVWin32ScriptHostObject::Release()
{
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT QVWin32ScriptHostObject::GetTypeInfoCount(UINT* r_count)
{
    if (r_count == nullptr) return E_INVALIDARG;
    *r_count = 0;
    return S_OK;
}

HRESULT QVWin32ScriptHostObject::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT QVWin32ScriptHostObject::GetIDsOfNames(
    REFIID, LPOLESTR* names, UINT count, LCID, DISPID* r_ids)
{
    if (names == nullptr || r_ids == nullptr) return E_INVALIDARG;
    HRESULT status = S_OK;
    for (UINT index = 0; index < count; ++index) {
        r_ids[index] = DISPID_UNKNOWN;
        for (size_t entry = 0; names[index] != nullptr && entry < m_functions.size(); ++entry) {
            if (!SameText(m_functions[entry].name.c_str(), names[index])) continue;
            r_ids[index] = DISPID(entry);
            break;
        }
        if (r_ids[index] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
    }
    return status;
}

HRESULT QVWin32ScriptHostObject::Invoke(DISPID member, REFIID, LCID, WORD flags,
    DISPPARAMS* parameters, VARIANT* r_result, EXCEPINFO*, UINT* r_argument_error)
{
    // 1. Only method calls by position of a known function.
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    if (parameters != nullptr && parameters->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (member < 0 || size_t(member) >= m_functions.size()) return DISP_E_MEMBERNOTFOUND;
    // 2. The arguments as UTF-8, in the order the script wrote them (the
    // variants hold the last one first).
    UINT count = parameters != nullptr ? parameters->cArgs : 0;
    std::vector<char*> arguments(count, nullptr);
    HRESULT status = S_OK;
    for (UINT index = 0; index < count && status >= 0; ++index) {
        VARIANT text;
        VariantInit(&text);
        status = VariantChangeType(&text, &parameters->rgvarg[index], VARIANT_ALPHABOOL, VT_BSTR);
        if (status >= 0) {
            char* bytes = QVWin32WideToUtf8(text.bstrVal, text.bstrVal != nullptr ? SysStringLen(text.bstrVal) : 0);
            if (bytes == nullptr) status = E_OUTOFMEMORY;
            arguments[count - 1 - index] = bytes;
        }
        if (status < 0 && r_argument_error != nullptr) *r_argument_error = index;
        VariantClear(&text);
    }
    // 3. The function, and its answer as the result.
    if (status >= 0) {
        char* answer = m_functions[size_t(member)].callback(arguments.data(), count);
        if (r_result != nullptr) {
            VariantInit(r_result);
            if (answer != nullptr) {
                std::u16string wide = QVWin32Utf8ToWide(answer);
                r_result->vt = VT_BSTR;
                r_result->bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
            }
        }
        free(answer);
    }
    // 4. The argument texts go.
    for (char* argument : arguments)
        free(argument);
    return status;
}

bool QVWin32ScriptHostObject::Define(const char* name, QVScriptFunction callback)
{
    try {
        m_functions.push_back({ QVWin32Utf8ToWide(name), callback });
    } catch (...) {
        return false;
    }
    return true;
}

// The site.

QVWin32ScriptSite::QVWin32ScriptSite(QVWin32ScriptHostObject* host)
    : m_host(host)
{
    m_host->AddRef();
}

QVWin32ScriptSite::~QVWin32ScriptSite()
{
    m_host->Release();
}

HRESULT QVWin32ScriptSite::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    if (IsEqualIID(interface_id, &IID_IUnknown) || IsEqualIID(interface_id, &IID_IActiveScriptSite)) {
        *r_object = static_cast<IActiveScriptSite*>(this);
    } else if (IsEqualIID(interface_id, &IID_IActiveScriptSiteWindow)) {
        *r_object = static_cast<IActiveScriptSiteWindow*>(&m_window);
    } else {
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG QVWin32ScriptSite::AddRef()
{
    return ++m_references;
}

ULONG QVWin32ScriptSite::Release()
{
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT QVWin32ScriptSite::GetLCID(LCID* r_locale)
{
    return r_locale == nullptr ? E_POINTER : E_NOTIMPL;
}

HRESULT QVWin32ScriptSite::GetItemInfo(
    LPCOLESTR name, DWORD mask, IUnknown** r_item, ITypeInfo** r_type_info)
{
    if ((mask & SCRIPTINFO_IUNKNOWN) != 0) {
        if (r_item == nullptr) return E_INVALIDARG;
        if (name != nullptr && SameText(name, kHostItemName)) {
            *r_item = static_cast<IUnknown*>(static_cast<IDispatch*>(m_host));
            m_host->AddRef();
            return S_OK;
        }
        *r_item = nullptr;
    }
    if ((mask & SCRIPTINFO_ITYPEINFO) != 0) {
        if (r_type_info == nullptr) return E_INVALIDARG;
        *r_type_info = nullptr;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT QVWin32ScriptSite::GetDocVersionString(BSTR* r_version)
{
    return r_version == nullptr ? E_POINTER : E_NOTIMPL;
}

HRESULT QVWin32ScriptSite::OnScriptTerminate(const VARIANT*, const EXCEPINFO*)
{
    return S_OK;
}

HRESULT QVWin32ScriptSite::OnStateChange(SCRIPTSTATE)
{
    return S_OK;
}

HRESULT QVWin32ScriptSite::OnScriptError(IActiveScriptError* error)
{
    EXCEPINFO exception = {};
    if (error != nullptr && error->GetExceptionInfo(&exception) >= 0) {
        if (exception.bstrDescription != nullptr)
            m_lastError.assign(exception.bstrDescription, SysStringLen(exception.bstrDescription));
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    return S_OK;
}

HRESULT QVWin32ScriptSite::OnEnterScript()
{
    return S_OK;
}

HRESULT QVWin32ScriptSite::OnLeaveScript()
{
    return S_OK;
}

HRESULT QVWin32ScriptSite::Window::QueryInterface(REFIID interface_id, void** r_object)
{
    return Site().QueryInterface(interface_id, r_object);
}

ULONG QVWin32ScriptSite::Window::AddRef()
{
    return Site().AddRef();
}

ULONG QVWin32ScriptSite::Window::Release()
{
    return Site().Release();
}

HRESULT QVWin32ScriptSite::Window::GetWindow(HWND* r_window)
{
    // FIXME: the default or top stack's window, once the engine asks for an
    // owner; no engine here shows a dialog of its own.
    if (r_window != nullptr) *r_window = nullptr;
    return S_OK;
}

HRESULT QVWin32ScriptSite::Window::EnableModeless(BOOL)
{
    return S_OK;
}
