// The script environment over an Active Scripting engine: made for a
// language's ProgID with the host object as a visible global-members item,
// it runs texts and reads their "result", and calls the functions they
// defined with text arguments.

#include "QVWin32ScriptEnvironment.h"

#include "QVWin32ScriptHost.h"

#include "QVString.h"
#include "QVValue.h"

#include <objbase.h>
#include <objsafe.h>

#include <stdlib.h>

namespace {

constexpr char16_t kHostItemName[] = u"__KESTROVIAN_HOST__";

class QVWin32ScriptEnvironment final : public QVScriptEnvironment {
public:
    QVWin32ScriptEnvironment(IActiveScript* engine, IActiveScriptParse32* parser,
        QVWin32ScriptHostObject* host, QVWin32ScriptSite* site)
        : m_engine(engine)
        , m_parser(parser)
        , m_host(host)
        , m_site(site)
    {
        m_site->AddRef();
    }

    void Retain() override { ++m_references; }
    void Release() override
    {
        if (--m_references == 0) delete this;
    }
    bool DefineFunction(const char* name, QVScriptFunction callback) override
    {
        return m_host->Define(name, callback);
    }
    void Run(QVStringRef script, QVStringRef& r_result) override;
    char* Call(const char* name, const char* const* arguments, uint32_t count) override;
    bool RestrictToUntrustedCode() override;
    QVStringRef CopyLastError() override;

private:
    ~QVWin32ScriptEnvironment() override
    {
        m_parser->Release();
        m_engine->Close();
        m_engine->Release();
        m_host->Release();
        m_site->Release();
    }
    // A new string of the variant's text, or null.
    static QVStringRef TextOf(VARIANT& value);
    void KeepError(const EXCEPINFO& exception);

    uint32_t m_references = 0;
    IActiveScript* m_engine;
    IActiveScriptParse32* m_parser;
    QVWin32ScriptHostObject* m_host;
    // Held only to read the errors it absorbed (the engine holds its own).
    QVWin32ScriptSite* m_site;
    std::u16string m_callError;
};

QVStringRef QVWin32ScriptEnvironment::TextOf(VARIANT& value)
{
    if (VariantChangeType(&value, &value, VARIANT_ALPHABOOL, VT_BSTR) < 0) return nullptr;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(value.bstrVal, value.bstrVal != nullptr ? SysStringLen(value.bstrVal) : 0, &text))
        return nullptr;
    return text;
}

void QVWin32ScriptEnvironment::KeepError(const EXCEPINFO& exception)
{
    if (exception.bstrDescription != nullptr)
        m_callError.assign(exception.bstrDescription, SysStringLen(exception.bstrDescription));
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

void QVWin32ScriptEnvironment::Run(QVStringRef script, QVStringRef& r_result)
{
    r_result = nullptr;
    m_site->ClearLastError();
    m_callError.clear();
    std::u16string code;
    uint32_t length = script != nullptr ? QVStringGetLength(script) : 0;
    code.resize(length);
    if (length != 0) QVStringGetChars(script, 0, length, code.data());
    // 1. The text, run as global code.
    EXCEPINFO exception = {};
    bool ran = m_parser->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0,
                   SCRIPTTEXT_ISVISIBLE, nullptr, &exception)
        >= 0;
    KeepError(exception);
    // 2. Its variable "result", read as a property of the global names.
    IDispatch* globals = nullptr;
    if (ran && m_engine->GetScriptDispatch(nullptr, &globals) >= 0 && globals != nullptr) {
        LPOLESTR names[] = { const_cast<LPOLESTR>(u"result") };
        DISPID member = DISPID_UNKNOWN;
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none = { nullptr, nullptr, 0, 0 };
        if (globals->GetIDsOfNames(&IID_NULL, names, 1, 0, &member) >= 0
            && globals->Invoke(member, &IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                   nullptr)
                >= 0)
            r_result = TextOf(value); // 3. as text
        VariantClear(&value);
        globals->Release();
    }
    // 4. Any failure: the empty string.
    if (r_result == nullptr) r_result = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

char* QVWin32ScriptEnvironment::Call(const char* name, const char* const* arguments, uint32_t count)
{
    m_callError.clear();
    // 1. The function's id among the global names.
    IDispatch* globals = nullptr;
    if (m_engine->GetScriptDispatch(nullptr, &globals) < 0 || globals == nullptr) return nullptr;
    std::u16string wide_name = QVWin32Utf8ToWide(name);
    LPOLESTR names[] = { wide_name.data() };
    DISPID member = DISPID_UNKNOWN;
    char* answer = nullptr;
    if (globals->GetIDsOfNames(&IID_NULL, names, 1, 0, &member) >= 0) {
        // 2. The arguments as texts, the last one first.
        std::vector<VARIANT> values(count);
        bool made = true;
        for (uint32_t index = 0; index < count; ++index) {
            VARIANT& value = values[count - 1 - index];
            VariantInit(&value);
            std::u16string text = QVWin32Utf8ToWide(arguments[index]);
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            made = made && value.bstrVal != nullptr;
        }
        // 3. The call, and its value as text.
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception = {};
        DISPPARAMS parameters = { values.data(), nullptr, count, 0 };
        if (made
            && globals->Invoke(member, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result,
                   &exception, nullptr)
                >= 0
            && VariantChangeType(&result, &result, VARIANT_ALPHABOOL, VT_BSTR) >= 0)
            answer = QVWin32WideToUtf8(result.bstrVal, result.bstrVal != nullptr ? SysStringLen(result.bstrVal) : 0);
        KeepError(exception);
        VariantClear(&result);
        for (VARIANT& value : values)
            VariantClear(&value);
    }
    // 4. Everything made here goes.
    globals->Release();
    return answer;
}

bool QVWin32ScriptEnvironment::RestrictToUntrustedCode()
{
    IObjectSafety* safety = nullptr;
    if (m_engine->QueryInterface(&IID_IObjectSafety, reinterpret_cast<void**>(&safety)) < 0
        || safety == nullptr)
        return false;
    constexpr DWORD kUntrusted = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    bool restricted = safety->SetInterfaceSafetyOptions(&IID_IDispatch, kUntrusted, kUntrusted) >= 0;
    safety->Release();
    return restricted;
}

QVStringRef QVWin32ScriptEnvironment::CopyLastError()
{
    const std::u16string& error = m_callError.empty() ? m_site->LastError() : m_callError;
    if (error.empty()) return nullptr;
    QVStringRef text = nullptr;
    return QVStringCreateWithChars(error.data(), uint32_t(error.size()), &text) ? text : nullptr;
}

} // namespace

QVScriptEnvironment* QVWin32ScriptEnvironmentCreate(QVStringRef language)
{
    if (language == nullptr) return nullptr;
    // 1. The language's name in UTF-16.
    std::u16string prog_id;
    prog_id.resize(QVStringGetLength(language));
    if (!prog_id.empty()) QVStringGetChars(language, 0, uint32_t(prog_id.size()), prog_id.data());
    // 2. The host object and the site that hands it out.
    auto* host = new QVWin32ScriptHostObject;
    auto* site = new QVWin32ScriptSite(host);
    // 3. The engine, its parser, the site, the host item, started.
    IActiveScript* engine = nullptr;
    IActiveScriptParse32* parser = nullptr;
    CLSID class_id;
    bool made = CLSIDFromProgID(prog_id.c_str(), &class_id) >= 0
        && CoCreateInstance(&class_id, nullptr, CLSCTX_INPROC_SERVER, &IID_IActiveScript,
               reinterpret_cast<void**>(&engine))
            >= 0
        && engine->QueryInterface(&IID_IActiveScriptParse32, reinterpret_cast<void**>(&parser)) >= 0
        && engine->SetScriptSite(site) >= 0 && parser->InitNew() >= 0
        && engine->AddNamedItem(kHostItemName, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS) >= 0
        && engine->SetScriptState(SCRIPTSTATE_STARTED) >= 0;
    // 4. The environment keeps them, or everything goes.
    QVScriptEnvironment* environment = nullptr;
    if (made) {
        environment = new QVWin32ScriptEnvironment(engine, parser, host, site);
        environment->Retain();
    } else {
        host->Release();
        if (parser != nullptr) parser->Release();
        if (engine != nullptr) {
            engine->Close();
            engine->Release();
        }
    }
    site->Release();
    return environment;
}

IDispatch* QVWin32ScriptHostObjectCreate()
{
    return new QVWin32ScriptHostObject;
}

bool QVWin32ScriptHostObjectDefine(IDispatch* host, const char* name, QVScriptFunction callback)
{
    return static_cast<QVWin32ScriptHostObject*>(host)->Define(name, callback);
}
