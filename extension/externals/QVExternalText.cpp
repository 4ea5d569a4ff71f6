// Text and the calling context for the externals interfaces.

#include "QVExternalText.h"

#include "QVEngineExec.h"

#include "QVError.h"
#include "QVStringEncoding.h"

#include <cstring>

// Gives both externals interfaces the innermost script context and turns bytes into strings and
// back. A failed conversion clears the engine's error, so callers need only test the returned
// bool.
QVExecContext* QVExternalCallingContext()
{
    // The innermost context is one below the depth: at depth 3 it has index 2.
    uint16_t depth = QVEngineContextDepth();
    return depth != 0 ? QVEngineContextAt(depth - 1) : nullptr;
}

bool QVExternalStringFromBytes(const void* bytes, uint32_t count, bool utf8, QVStringRef& r_text)
{
    if (!QVStringCreateWithBytes(static_cast<const uint8_t*>(bytes), count,
            utf8 ? kQVStringEncodingUTF8 : kQVStringEncodingNative, false, &r_text)) {
        QVErrorReset();
        return false;
    }
    return true;
}

bool QVExternalStringFromCString(const char* cstring, bool utf8, QVStringRef& r_text)
{
    return cstring != nullptr
        && QVExternalStringFromBytes(cstring, uint32_t(strlen(cstring)), utf8, r_text);
}

bool QVExternalBytesOf(QVStringRef text, bool utf8, char*& r_bytes, uint32_t& r_count)
{
    // Set first, so both outputs hold defined values whatever the conversion does.
    r_bytes = nullptr;
    r_count = 0;
    bool done = utf8
        ? QVStringConvertToUTF8(text, &r_bytes, &r_count)
        : QVStringConvertToNative(text, reinterpret_cast<QVNativeChar**>(&r_bytes), &r_count);
    if (!done) QVErrorReset();
    return done;
}
