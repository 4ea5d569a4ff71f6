// libFuzzer target of the command line and the relaunch text: arbitrary
// UTF-16 split as the platform splits a command line and as another
// instance's relaunch text is split, each argument then converted as the
// engine takes it. Only an argument shaped as a Windows path loses its
// backslashes; no argument is empty where the relaunch split drops them.

#include "QVWin32CommandLine.h"
#include "QVWin32Relaunch.h"

#include <shellapi.h>
#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    memcpy(text.data(), data, text.size() * 2);
    for (const std::u16string& parameter :
        QVWin32SplitRelaunchText(text.data(), uint32_t(text.size()))) {
        if (parameter.empty()) abort();
        if (QVWin32IsWindowsPath(parameter) && parameter.find(u'\\') != std::u16string::npos)
            abort();
    }
    // The command line ends at its first 0, as the platform reads it.
    std::u16string line(text.c_str());
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.c_str()), &count);
    if (arguments == nullptr) return 0;
    for (int index = 0; index < count; index++) {
        std::u16string argument(reinterpret_cast<const char16_t*>(arguments[index]));
        bool path = QVWin32IsWindowsPath(argument);
        std::u16string converted = argument;
        QVWin32ConvertPathArgument(converted);
        if (!path && converted != argument) abort();
        if (converted.size() != argument.size()) abort();
    }
    LocalFree(arguments);
    return 0;
}
