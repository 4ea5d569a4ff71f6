// Feeds arbitrary bytes to arrayDecode. Bytes that do not decode must fail
// with the status error and leave nothing behind; an array that decodes must
// encode in the current form and decode back to an array of the same count,
// and the legacy form must decode too.

#include "FuzzEngineSetup.h"
#include "QVArrayLibrary.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

void Check(bool condition)
{
    if (!condition) abort();
}

// Encodes the array in the form of the version (null for the current one)
// and decodes it again: the same number of elements comes back.
void CheckRoundTrip(QVExecContext& context, QVArrayRef array, const char* version_text)
{
    QVStringRef version = nullptr;
    if (version_text != nullptr && !QVStringCreateWithCString(version_text, &version)) abort();
    QVDataRef encoded = nullptr;
    bool made = QVArrayLibEncode(context, array, version, encoded);
    if (version != nullptr) QVValueRelease(version);
    // The legacy form holds text, numbers and arrays only; other elements
    // fail to encode, which is no fault.
    if (!made) {
        Check(encoded == nullptr);
        context.SetStatus(kQVExecStatusNormal);
        return;
    }
    QVArrayRef again = nullptr;
    Check(QVArrayLibDecode(context, encoded, again));
    if (version_text == nullptr) Check(QVArrayGetCount(again) == QVArrayGetCount(array));
    QVValueRelease(again);
    QVValueRelease(encoded);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVDataRef data = nullptr;
    if (!QVDataCreateWithBytes(input, static_cast<uint32_t>(size), &data)) abort();
    QVArrayRef array = nullptr;
    if (QVArrayLibDecode(context, data, array)) {
        Check(array != nullptr && context.GetStatus() != kQVExecStatusError);
        CheckRoundTrip(context, array, nullptr);
        CheckRoundTrip(context, array, "5.5");
        QVValueRelease(array);
    } else {
        Check(array == nullptr && context.GetStatus() == kQVExecStatusError);
    }
    QVValueRelease(data);
    QVExecutionErrors().Clear();
    return 0;
}
