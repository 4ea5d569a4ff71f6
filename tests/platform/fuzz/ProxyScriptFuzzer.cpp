// libFuzzer target of the proxy-script sandbox and the JavaScript bridge's
// values: the input's first line is a proxy script, the rest the URL and
// host it is asked about. It runs untrusted with a small heap and a short
// time limit; whatever it does, the run and the call come back, and what a
// native function receives and what the call answers is valid UTF-8 text.

#include "QVWin32ScriptEnvironment.h"

#include "QVActiveScriptTesting.h"

#include "QVString.h"
#include "QVValue.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

bool ValidUtf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        unsigned char lead = *bytes++;
        int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
            : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
        if (extra < 0) return false;
        for (int step = 0; step < extra; ++step)
            if ((*bytes++ & 0xC0) != 0x80) return false;
    }
    return true;
}

char* Check(const char* const* arguments, uint32_t count)
{
    std::string joined;
    for (uint32_t index = 0; index < count; ++index) {
        if (!ValidUtf8(arguments[index])) abort();
        joined += arguments[index];
    }
    return strdup(joined.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    QVActiveScriptSetUntrustedLimits(2u * 1024 * 1024, 50);
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t line = input.find('\n');
    std::string script = input.substr(0, line);
    std::string rest = line == std::string::npos ? std::string() : input.substr(line + 1);
    size_t split = rest.find('\n');
    std::string url = rest.substr(0, split);
    std::string host = split == std::string::npos ? std::string() : rest.substr(split + 1);

    QVStringRef language = nullptr;
    if (!QVStringCreateWithCString("javascript", &language)) return 0;
    QVScriptEnvironment* environment = QVWin32ScriptEnvironmentCreate(language);
    QVValueRelease(language);
    if (environment == nullptr) abort();
    if (!environment->RestrictToUntrustedCode() || !environment->DefineFunction("__dnsResolve", Check))
        abort();
    QVStringRef text = nullptr;
    if (QVStringCreateWithNativeChars(script.data(), uint32_t(script.size()), &text)) {
        QVStringRef result = nullptr;
        environment->Run(text, result);
        if (result == nullptr) abort();
        QVValueRelease(result);
        QVValueRelease(text);
        const char* arguments[] = { url.c_str(), host.c_str() };
        char* answer = environment->Call("__FindProxyForURL", arguments, 2);
        if (answer != nullptr && !ValidUtf8(answer)) abort();
        free(answer);
    }
    environment->Release();
    return 0;
}
