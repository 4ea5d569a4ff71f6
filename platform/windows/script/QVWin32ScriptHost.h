// The host object and the script site of the script environments, and the
// text conversions between the native functions' UTF-8 and COM's UTF-16.
#pragma once

#include "QVScriptEnvironment.h"

#include <activscp.h>

#include <string>
#include <vector>

std::u16string QVWin32Utf8ToWide(const char* text);
// A new NUL-terminated UTF-8 text (malloc'd); null when memory runs out.
char* QVWin32WideToUtf8(const char16_t* text, uint32_t length);

class QVWin32ScriptHostObject final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* r_count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** r_info) override;
    HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
        DISPID* r_ids) override;
    HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* parameters,
        VARIANT* r_result, EXCEPINFO* r_exception, UINT* r_argument_error) override;

    bool Define(const char* name, QVScriptFunction callback);

private:
    ~QVWin32ScriptHostObject() = default;
    struct Function {
        std::u16string name;
        QVScriptFunction callback;
    };
    ULONG m_references = 1;
    std::vector<Function> m_functions;
};

class QVWin32ScriptSite final : public IActiveScriptSite {
public:
    explicit QVWin32ScriptSite(QVWin32ScriptHostObject* host);

    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetLCID(LCID* r_locale) override;
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** r_item, ITypeInfo** r_type_info) override;
    HRESULT GetDocVersionString(BSTR* r_version) override;
    HRESULT OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) override;
    HRESULT OnStateChange(SCRIPTSTATE state) override;
    HRESULT OnScriptError(IActiveScriptError* error) override;
    HRESULT OnEnterScript() override;
    HRESULT OnLeaveScript() override;

    // The description of the last error the engine reported (empty: none).
    const std::u16string& LastError() const { return m_lastError; }
    void ClearLastError() { m_lastError.clear(); }

private:
    ~QVWin32ScriptSite();
    // The second interface, whose calls go to the site.
    struct Window final : IActiveScriptSiteWindow {
        explicit Window(QVWin32ScriptSite* owner)
            : site(owner)
        {
        }
        HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetWindow(HWND* r_window) override;
        HRESULT EnableModeless(BOOL enable) override;
        QVWin32ScriptSite& Site() { return *site; }
        QVWin32ScriptSite* site;
    };
    Window m_window { this };
    ULONG m_references = 1;
    QVWin32ScriptHostObject* m_host;
    std::u16string m_lastError;
};
