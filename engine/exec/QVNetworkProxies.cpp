// The proxy settings, which the engine only stores for the scripts' own URL
// handlers to read, the URL response that those handlers leave, the
// adapters' addresses, and the proxy auto-configuration.

#include "QVNetworkProxies.h"

#include "QVErrorNumbers.h"
#include "QVGlobalProperties.h"
#include "QVNativeText.h"
#include "QVPropertyIds.h"
#include "QVVariable.h"

#include "QVExecContext.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"
#include "QVScriptEnvironment.h"
#include "QVSocketServices.h"

#include "QVAutoValue.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

using Target = QVPropertyTarget;

// Port given to an FTP proxy that is written without a colon, and the starting value before any
// proxy is set.
constexpr uint16_t kDefaultProxyPort = 80;
// Upper bound for a port. ParseWholeInteger also uses it to decide when to stop accumulating
// digits.
constexpr uint32_t kHighestPort = 65535;
constexpr const char* kProxyLanguage = "javascript";
// The global variable the scripts' URL handlers leave their response in.
constexpr const char* kUrlResultVariable = "QVurlresult";

// State shared by the property accessors, the C++ entry points and the script environment. The two
// string fields and the environment are owned references: Replace swaps the strings and
// ReleaseEnvironment drops the environment. A null string means the setting was never set or was
// cleared, and it reads back as the empty text.
struct ProxySettings {
    std::string ftpHost;
    uint16_t ftpPort = kDefaultProxyPort;
    QVStringRef httpProxy = nullptr;
    QVStringRef httpHeaders = nullptr;
    // The environment that holds the last auto-configuration script.
    QVScriptEnvironment* environment = nullptr;
};

// One instance for the whole process, built on the first call. References to it stay valid, so a
// caller may hold one while a helper changes the fields through its own call.
ProxySettings& Settings()
{
    static ProxySettings s_settings;
    return s_settings;
}

// Gives the caller a reference of its own in every case, the shared empty string included, so
// results built here can be released without asking where they came from.
QVStringRef RetainedOrEmpty(QVStringRef text)
{
    return static_cast<QVStringRef>(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

// Keeps a reference to the new text (null: none) in place of the old.
void Replace(QVStringRef& x_stored, QVStringRef text)
{
    // Retain comes before release: if the new text is the very string already stored and this
    // holds its last reference, releasing first would destroy it before it could be kept.
    QVStringRef kept = text != nullptr ? static_cast<QVStringRef>(QVValueRetain(text)) : nullptr;
    if (x_stored != nullptr) QVValueRelease(x_stored);
    x_stored = kept;
}

// A whole decimal integer with an optional sign; the empty text is 0.
bool ParseWholeInteger(const std::string& text, long long& r_value)
{
    // The value starts at 0, so the empty text succeeds with 0. A caller must not use the value
    // after a false return, since digits read before a bad character are left in it.
    r_value = 0;
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Reached with nothing left to read: at is 0 for the empty text, which is accepted, and 1 for
    // a lone "+" or "-", which is not.
    if (at == text.size()) return at == 0;
    for (; at < text.size(); at++) {
        // This check stays ahead of the cut-off below, so a long text such as "99999999x" is still
        // refused for its last character even though its value stopped growing earlier.
        if (text[at] < '0' || text[at] > '9') return false;
        // Past six digits nothing can be a port: stop counting before the
        // value could overflow.
        if (r_value > kHighestPort) continue;
        // The value is at most 65535 before this step, so at most 655359 after it. "70000" ends as
        // 70000, which is over the limit and lets the caller refuse it.
        r_value = r_value * 10 + (text[at] - '0');
    }
    // "-5" succeeds here as -5 and is turned down by the caller's range check, while "-0" passes
    // as port 0.
    if (negative) r_value = -r_value;
    return true;
}

// Rebuilds the text from the stored host and port, so the port shows even if the script left it
// out: setting "proxy" reads back as "proxy:80". Without a host the answer is empty, whatever port
// is stored.
void GetFtpProxy(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    const ProxySettings& settings = Settings();
    r_value = nullptr;
    if (settings.ftpHost.empty()) {
        r_value = RetainedOrEmpty(nullptr);
        return;
    }
    QVAutoString host;
    if (!QVStringCreateWithNativeChars(settings.ftpHost.data(), uint32_t(settings.ftpHost.size()),
            host.Out())
        || !QVStringFormat(&r_value, "%@:%d", static_cast<QVStringRef>(host), int(settings.ftpPort)))
        context.ThrowOutOfMemory();
}

// The text is converted before the settings are touched, so running out of memory leaves the old
// host and port in place.
void SetFtpProxy(QVExecContext& context, const Target&, QVStringRef value)
{
    std::string text;
    if (!QVUtilNativeText(value, text)) {
        context.ThrowOutOfMemory();
        return;
    }
    ProxySettings& settings = Settings();
    QVNetworkParseFtpProxy(text, settings.ftpHost, settings.ftpPort);
}

// The member pointer picks the field at compile time, so one getter and one setter serve both
// httpProxy and httpHeaders. Another plain text setting needs only a field and a row in kBindings.
template<QVStringRef ProxySettings::*kText>
void GetStoredText(QVExecContext&, const Target&, QVStringRef& r_value)
{
    r_value = RetainedOrEmpty(Settings().*kText);
}

// Stores the text as given, with no parsing or check, unlike the FTP proxy.
template<QVStringRef ProxySettings::*kText>
void SetStoredText(QVExecContext&, const Target&, QVStringRef value)
{
    Replace(Settings().*kText, value);
}

// Looks the global variable up at each read, so the answer follows whatever the handlers stored
// last. A missing variable, a null value and a failed conversion all give the empty text.
void GetUrlResponse(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    r_value = nullptr;
    QVVariable* result = QVGlobalVariableFind(QVNAME(kUrlResultVariable));
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    if (value == nullptr || !context.ConvertToString(value, r_value))
        r_value = RetainedOrEmpty(nullptr);
}

// The adapters' addresses, one a line; the empty text when they cannot be
// listed.
void GetNetworkInterfaces(QVExecContext&, const Target&, QVStringRef& r_value)
{
    r_value = nullptr;
    // The service is a function pointer that may be null, so it is tested before the call.
    auto interfaces = QVSocketServicesGet().interfaces;
    if (interfaces == nullptr || !interfaces(r_value)) {
        // A call that reports failure may still have filled in the text; that reference is dropped
        // before the empty text takes its place.
        if (r_value != nullptr) QVValueRelease(r_value);
        r_value = RetainedOrEmpty(nullptr);
    }
}

// Each row holds a property id, its getter and its setter. The last two rows have a null setter,
// as their values are worked out at each read and nothing is stored for them.
const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyFtpProxy, GetFtpProxy, SetFtpProxy },
    { kQVPropertyHttpProxy, GetStoredText<&ProxySettings::httpProxy>,
        SetStoredText<&ProxySettings::httpProxy> },
    { kQVPropertyHttpHeaders, GetStoredText<&ProxySettings::httpHeaders>,
        SetStoredText<&ProxySettings::httpHeaders> },
    { kQVPropertyUrlResponse, GetUrlResponse, nullptr },
    { kQVPropertyNetworkInterfaces, GetNetworkInterfaces, nullptr },
};

// These names are the contract with the script environment: the first is called from here, the
// other two are defined for the script to call, so they must match what the script side uses.
constexpr const char* kFindProxyFunction = "__FindProxyForURL";
constexpr const char* kResolveFunction = "__dnsResolve";
constexpr const char* kMyAddressFunction = "__myIpAddress";

// Clears the pointer as well as the reference, because a null environment is how the other
// functions know that no script is loaded. Calling it with none loaded does nothing.
void ReleaseEnvironment()
{
    ProxySettings& settings = Settings();
    if (settings.environment != nullptr) settings.environment->Release();
    settings.environment = nullptr;
}

// A new malloc'd copy of the string's text, or null.
char* CopyText(QVStringRef text)
{
    if (text == nullptr) return nullptr;
    std::string bytes;
    QVUtilNativeText(text, bytes);
    // The copy is made with strdup because its receivers free it; a pointer into the local string
    // would dangle on return.
    return strdup(bytes.c_str());
}

// __dnsResolve(host): the host's first address, or nothing.
char* ResolveHost(const char* const* arguments, uint32_t count)
{
    const QVSocketServices& services = QVSocketServicesGet();
    // The argument count comes from the script's call, so it is checked before the first argument
    // is read. Further arguments are ignored.
    if (count < 1 || services.resolve_to_address == nullptr) return nullptr;
    QVAutoString host;
    if (!QVStringCreateWithCString(arguments[0], host.Out())) {
        // The failure is answered with null, so the pending error is cleared here and does not
        // surface later in an unrelated operation.
        QVErrorReset();
        return nullptr;
    }
    QVAutoString address;
    if (!services.resolve_to_address(host, address.Out())) return nullptr;
    return CopyText(address);
}

// __myIpAddress(): the machine's own address.
char* MyAddress(const char* const*, uint32_t)
{
    const QVSocketServices& services = QVSocketServicesGet();
    QVAutoString address;
    if (services.primary_address == nullptr || !services.primary_address(address.Out()))
        return strdup("");
    return CopyText(address);
}

// Must run while the environment is still alive, since the error text is held there. With no error
// recorded, the result is left as it was.
void ReportScriptError(QVScriptEnvironment& environment)
{
    QVStringRef error = environment.CopyLastError();
    if (error == nullptr) return;
    char* text = CopyText(error);
    // The error came as a reference of our own and has been copied, so it is released before the
    // copy is handed over to the result.
    QVValueRelease(error);
    if (text != nullptr) QVExecSetResultToCStringAndFree(text);
}

} // namespace

// Changes its two arguments in place. "proxy:8080" gives "proxy" and 8080, and "proxy:" gives port
// 0. "proxy:80:90" takes the new host but keeps the old port, because "80:90" is not a whole
// integer.
void QVNetworkParseFtpProxy(const std::string& text, std::string& x_host, uint16_t& x_port)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        x_host = text;
        x_port = kDefaultProxyPort;
        return;
    }
    x_host = text.substr(0, colon);
    long long port = 0;
    if (ParseWholeInteger(text.substr(colon + 1), port) && port >= 0 && port <= kHighestPort)
        x_port = uint16_t(port);
}

// Goes through the same field as the httpProxy property, so the last writer wins, and the caller
// keeps its own reference.
void QVNetworkSetHttpProxy(QVStringRef proxy)
{
    Replace(Settings().httpProxy, proxy);
}

// No reference is added: the pointer holds only until the next change of the proxy, so a caller
// that needs it longer must retain it.
QVStringRef QVNetworkGetHttpProxy()
{
    return Settings().httpProxy;
}

void QVNetworkEvalHttpProxyForUrl(QVExecContext&, QVStringRef url, QVStringRef host, QVStringRef& r_proxy)
{
    r_proxy = nullptr;
    // Without an environment there is no proxy script to ask.
    QVScriptEnvironment* environment = Settings().environment;
    // The environment outlives the call that loaded it, so a two-operand call uses the script from
    // the last three-operand one.
    if (environment == nullptr) {
        r_proxy = RetainedOrEmpty(nullptr);
        return;
    }
    // These strings must stay alive and unchanged until the call returns, because the argument
    // array only points into them.
    std::string url_text;
    std::string host_text;
    QVUtilNativeText(url, url_text);
    QVUtilNativeText(host, host_text);
    const char* arguments[] = { url_text.c_str(), host_text.c_str() };
    char* answer = environment->Call(kFindProxyFunction, arguments, 2);
    if (answer != nullptr) {
        // If the answer cannot be turned into a string, the error is cleared and the fallback at
        // the end supplies the empty text.
        if (!QVStringCreateWithCString(answer, &r_proxy)) {
            QVErrorReset();
            r_proxy = nullptr;
        }
        free(answer);
    } else {
        // A script that failed or ran out of time says so in the result.
        ReportScriptError(*environment);
    }
    // Whatever went wrong above, the caller receives a string reference and never null.
    if (r_proxy == nullptr) r_proxy = RetainedOrEmpty(nullptr);
}

void QVNetworkEvalHttpProxyForUrlWithPac(QVExecContext& context, QVStringRef url,
    QVStringRef host, QVStringRef script, QVStringRef& r_proxy)
{
    ProxySettings& settings = Settings();
    // The previous script's environment goes first; a script that cannot
    // run leaves none, so later calls answer empty too.
    ReleaseEnvironment();
    // No screen means no environment can be made; like an empty script, that leaves the
    // configuration cleared.
    QVScreen* screen = QVScreenGet();
    if (script != nullptr && QVStringGetLength(script) != 0 && screen != nullptr) {
        QVAutoString language;
        if (QVStringCreateWithCString(kProxyLanguage, language.Out()))
            settings.environment = screen->CreateScriptEnvironment(language);
        else
            QVErrorReset();
    }
    if (settings.environment != nullptr) {
        // The script is downloaded code: it runs in the sandbox, with the
        // two look-ups as its only ways out.
        bool ready = settings.environment->RestrictToUntrustedCode()
            && settings.environment->DefineFunction(kResolveFunction, ResolveHost)
            && settings.environment->DefineFunction(kMyAddressFunction, MyAddress);
        // The script runs only when the restriction and both definitions succeeded. A run that
        // leaves no text counts as a failure, just like a setup that did not complete.
        QVStringRef value = nullptr;
        if (ready) settings.environment->Run(script, value);
        if (!ready || value == nullptr || QVStringGetLength(value) == 0) {
            // The error is read before the environment is released on the next line, as it would
            // be lost with it.
            if (ready) ReportScriptError(*settings.environment);
            ReleaseEnvironment();
        }
        // Also covers an empty but non-null value, which has to be released even though the script
        // was rejected.
        if (value != nullptr) QVValueRelease(value);
    }
    // Asks the new environment, or answers empty if the steps above left none.
    QVNetworkEvalHttpProxyForUrl(context, url, host, r_proxy);
}

void QVNetworkPropertiesBind()
{
    // Static so that the flag handed to the binder keeps its value between calls.
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVNetworkProperties", s_bound);
}

QVHttpProxyForUrlFunction::QVHttpProxyForUrlFunction()
    : QVOperandsFunction(kQVFunctionHttpProxyForUrl, "httpproxyforurl", 2, 3,
        kQVParseErrorAliasReference, QVParseErrorPlace::Token)
{
}

void QVHttpProxyForUrlFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    r_value = QVExecValueMakeNone();
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString url;
    QVAutoString host;
    QVAutoString script;
    QV_TRY_EXEC(context.EvalExprAsString(Operand(0), kQVExecErrorUnnumbered, url.Out()));
    QV_TRY_EXEC(context.EvalExprAsString(Operand(1), kQVExecErrorUnnumbered, host.Out()));
    // The presence of the operand decides, not its text: an empty third operand still discards the
    // loaded script and answers empty, while leaving it out keeps that script in use.
    bool with_script = Operand(2) != nullptr;
    if (with_script && !context.EvalExprAsString(Operand(2), kQVExecErrorUnnumbered, script.Out()))
        return;
    // Both branches set this to an owned string, so it is not null when it is stored.
    QVStringRef proxy = nullptr;
    if (with_script)
        QVNetworkEvalHttpProxyForUrlWithPac(context, url, host, script, proxy);
    else
        QVNetworkEvalHttpProxyForUrl(context, url, host, proxy);
    QVFunctionStoreString(proxy, r_value);
}
