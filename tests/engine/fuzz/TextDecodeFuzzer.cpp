// Feeds arbitrary bytes to textDecode in every encoding the function names.
// Bad input must fail with the decoding error and leave nothing behind; what
// decodes must encode again without a crash.
//
// Input: an encoding byte (an index into the names below), then the data.

#include "FuzzEngineSetup.h"
#include "QVTextCharacters.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <iterator>

namespace {

constexpr const char* kEncodingNames[] = { "ascii", "native", "cp1252", "macroman", "ISO-8859-1",
    "UTF-8", "utf16", "UTF-16BE", "utf16le", "utf32", "utf32be", "UTF-32LE" };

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
    const char* name = kEncodingNames[input[0] % std::size(kEncodingNames)];
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVDataRef data = nullptr;
    QVStringRef encoding = nullptr;
    if (!QVDataCreateWithBytes(input + 1, static_cast<uint32_t>(size - 1), &data)
        || !QVStringCreateWithCString(name, &encoding))
        abort();
    QVStringRef decoded = nullptr;
    QVTextDecode(context, data, encoding, decoded);
    if (decoded == nullptr) {
        Check(context.GetStatus() == kQVExecStatusError);
        Check(QVExecutionErrors().GetFirstCode() == kQVExecErrorDecode
            || QVExecutionErrors().GetFirstCode() == kQVExecErrorFailed);
    } else {
        Check(context.GetStatus() == kQVExecStatusNormal);
        QVDataRef encoded = nullptr;
        QVTextEncode(context, decoded, encoding, encoded);
        Check((encoded != nullptr) == (context.GetStatus() == kQVExecStatusNormal));
        if (encoded != nullptr) QVValueRelease(encoded);
        QVValueRelease(decoded);
    }
    QVValueRelease(data);
    QVValueRelease(encoding);
    QVExecutionErrors().Clear();
    return 0;
}
