/* Active Scripting: the interfaces between a host and a script engine that
 * is an in-process COM server (the engine, its parser, the host's site and
 * site window, and the error the engine reports), with their constants. */
#pragma once

#include "oaidl.h"

#define SCRIPTITEM_ISVISIBLE 0x2
#define SCRIPTITEM_ISSOURCE 0x4
#define SCRIPTITEM_GLOBALMEMBERS 0x8
#define SCRIPTINFO_IUNKNOWN 0x1
#define SCRIPTINFO_ITYPEINFO 0x2
#define SCRIPTTEXT_ISVISIBLE 0x2
#define SCRIPTTEXT_ISEXPRESSION 0x20
#define OLESCRIPT_E_SYNTAX ((HRESULT)0x80020101)
/* The error was reported to the site (OnScriptError) already. */
#define SCRIPT_E_REPORTED ((HRESULT)0x80020102)

typedef enum tagSCRIPTSTATE {
    SCRIPTSTATE_UNINITIALIZED = 0,
    SCRIPTSTATE_STARTED = 1,
    SCRIPTSTATE_CONNECTED = 2,
    SCRIPTSTATE_DISCONNECTED = 3,
    SCRIPTSTATE_CLOSED = 4,
    SCRIPTSTATE_INITIALIZED = 5,
} SCRIPTSTATE;

#ifdef __cplusplus
inline constexpr IID IID_IActiveScript = { 0xBB1A2AE1, 0xA4F9, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };
inline constexpr IID IID_IActiveScriptParse32 = { 0xBB1A2AE2, 0xA4F9, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };
inline constexpr IID IID_IActiveScriptSite = { 0xDB01A1E3, 0xA42B, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };
inline constexpr IID IID_IActiveScriptSiteWindow = { 0xD10F6761, 0x83E9, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };
inline constexpr IID IID_IActiveScriptError = { 0xEAE1BA61, 0xA4ED, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };

/* What the engine reports a script error with. */
struct IActiveScriptError : IUnknown {
    virtual HRESULT GetExceptionInfo(EXCEPINFO* r_exception) = 0;
    virtual HRESULT GetSourcePosition(DWORD* r_context, ULONG* r_line, LONG* r_column) = 0;
    virtual HRESULT GetSourceLineText(BSTR* r_line) = 0;

protected:
    ~IActiveScriptError() = default;
};

/* The host's side: named items, the locale and the engine's notifications. */
struct IActiveScriptSite : IUnknown {
    virtual HRESULT GetLCID(LCID* r_locale) = 0;
    virtual HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** r_item,
                                ITypeInfo** r_type_info) = 0;
    virtual HRESULT GetDocVersionString(BSTR* r_version) = 0;
    virtual HRESULT OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) = 0;
    virtual HRESULT OnStateChange(SCRIPTSTATE state) = 0;
    virtual HRESULT OnScriptError(IActiveScriptError* error) = 0;
    virtual HRESULT OnEnterScript() = 0;
    virtual HRESULT OnLeaveScript() = 0;

protected:
    ~IActiveScriptSite() = default;
};

/* The window a script's dialogs would be owned by. */
struct IActiveScriptSiteWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* r_window) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;

protected:
    ~IActiveScriptSiteWindow() = default;
};

/* The engine. */
struct IActiveScript : IUnknown {
    virtual HRESULT SetScriptSite(IActiveScriptSite* site) = 0;
    virtual HRESULT GetScriptSite(REFIID interface_id, void** r_site) = 0;
    virtual HRESULT SetScriptState(SCRIPTSTATE state) = 0;
    virtual HRESULT GetScriptState(SCRIPTSTATE* r_state) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) = 0;
    /* The dispatch of the script's global names (item names are not kept
     * apart: null or any item gives the global one). */
    virtual HRESULT GetScriptDispatch(LPCOLESTR item_name, IDispatch** r_dispatch) = 0;

protected:
    ~IActiveScript() = default;
};

/* The engine's parser. */
struct IActiveScriptParse32 : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR item_name, IUnknown* context,
                                    LPCOLESTR delimiter, DWORD_PTR source_cookie,
                                    ULONG starting_line, DWORD flags, VARIANT* r_result,
                                    EXCEPINFO* r_exception) = 0;

protected:
    ~IActiveScriptParse32() = default;
};
#endif
