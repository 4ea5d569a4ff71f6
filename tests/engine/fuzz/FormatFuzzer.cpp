// Feeds an arbitrary format text and arbitrary arguments to format. A bad
// format or argument must fail with error 218 and no result; nothing may
// read past the end of the format.
//
// Input: the format length in UTF-16 code units (one byte), the format as
// little-endian code units, then the arguments as native text separated by
// line feeds.

#include "FuzzEngineSetup.h"
#include "QVTextFormat.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

constexpr uint32_t kMaximumArguments = 16;

void Check(bool condition)
{
    if (!condition) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1) return 0;
    size_t units = input[0];
    if (units * 2 > size - 1) units = (size - 1) / 2;
    // Exactly the format's units: a read past them is a fault the address
    // sanitizer reports.
    std::vector<QVChar> format_units(units);
    for (size_t index = 0; index < units; index++)
        format_units[index] = QVChar(input[1 + 2 * index] | (input[2 + 2 * index] << 8));
    QVStringRef format = nullptr;
    if (!QVStringCreateWithChars(format_units.data(), uint32_t(units), &format)) abort();
    std::vector<QVValueRef> arguments;
    const uint8_t* rest = input + 1 + 2 * units;
    const uint8_t* end = input + size;
    while (rest < end && arguments.size() < kMaximumArguments) {
        const uint8_t* stop = rest;
        while (stop < end && *stop != '\n')
            stop++;
        QVStringRef argument = nullptr;
        if (!QVStringCreateWithNativeChars(
                reinterpret_cast<const char*>(rest), uint32_t(stop - rest), &argument))
            abort();
        arguments.push_back(argument);
        rest = stop + 1;
    }
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef result = nullptr;
    QVTextFormat(context, format, arguments.data(), uint32_t(arguments.size()), result);
    if (result == nullptr) {
        Check(context.GetStatus() == kQVExecStatusError);
        Check(QVExecutionErrors().GetFirstCode() == kQVExecErrorFormat
            || QVExecutionErrors().GetFirstCode() == kQVExecErrorFailed);
    } else {
        Check(context.GetStatus() == kQVExecStatusNormal);
        QVValueRelease(result);
    }
    for (QVValueRef argument : arguments)
        QVValueRelease(argument);
    QVValueRelease(format);
    QVExecutionErrors().Clear();
    return 0;
}
