// libFuzzer target of the registry's store: arbitrary bytes as the registry
// file, then the engine's registry operations over it (query with its type,
// list, set, delete) through the system services and the stand-in. A damaged
// file must give the operations' own answers ("can't find key", an empty
// list ...), never a crash, a leak or an uncaught exception.

#include "FuzzEngineSetup.h"

#include "QVWin32Testing.h"

#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

std::string s_file;

QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    return string;
}

void Release(QVValueRef value)
{
    if (value != nullptr) QVValueRelease(value);
}

void Query(const char* key)
{
    QVStringRef path = Text(key);
    QVValueRef value = nullptr;
    QVStringRef type = nullptr;
    QVStringRef error = nullptr;
    QVServicesQueryRegistry(path, value, type, error);
    Release(value);
    Release(type);
    Release(error);
    QVStringRef list = nullptr;
    error = nullptr;
    QVServicesListRegistry(path, list, error);
    Release(list);
    Release(error);
    Release(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart() || !QVServicesInitialize()) abort();
    s_file = "/tmp/qv-registry-fuzz-" + std::to_string(getpid());
    QVWin32SetRegistryFile(s_file.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(s_file.c_str(), "wb");
    if (file == nullptr) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    const char* const keys[] = {
        "HKEY_CURRENT_USER",
        "HKEY_CURRENT_USER\\",
        "HKEY_CURRENT_USER\\Software\\",
        "HKEY_CURRENT_USER\\Software\\a",
        "HKEY_CURRENT_USER\\Software\\a\\b",
        "HKEY_LOCAL_MACHINE\\Software\\a",
        "HKEY_LOCAL_MACHINE_64\\Software\\a",
    };
    for (const char* key : keys)
        Query(key);
    // A change rewrites the whole file from what was read.
    QVStringRef path = Text("HKEY_CURRENT_USER\\Software\\fuzz\\value");
    QVStringRef value = Text("v");
    QVStringRef error = nullptr;
    QVServicesSetRegistry(path, value, 1, error);
    Release(error);
    error = nullptr;
    QVStringRef key = Text("HKEY_CURRENT_USER\\Software\\a");
    QVServicesDeleteRegistry(key, error);
    Release(error);
    Query("HKEY_CURRENT_USER\\Software\\fuzz\\value");
    Release(path);
    Release(value);
    Release(key);
    unlink(s_file.c_str());
    return 0;
}
