// Feeds arbitrary bytes to the readers that object references reach: as
// text to the stack-text test and the stack built from text (a stack that
// is read is saved again into memory and deleted), and as bytes to the
// reader of the bitmap effects' stored form (a record that is read is
// written again). Nothing may crash or leak, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "QVObjectRefs.h"

#include "QVBitmapEffects.h"
#include "QVObjectStream.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVError.h"
#include "QVString.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFF) return 0;
    uint32_t length = static_cast<uint32_t>(size);

    QVStringRef text = nullptr;
    if (QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(data), length, &text)) {
        QVExecContext context;
        QVObjectRef ref;
        if (QVStackTextLooksLikeStack(text) && QVObjectRefStackFromText(context, text, ref)) {
            QVByteStream* out = QVByteStreamCreateMemory();
            if (out != nullptr) {
                ref.object->Save(out, 0, false, 8100);
                QVByteStreamClose(&out);
            }
            delete ref.object;
        }
        QVValueRelease(text);
    }

    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, length);
    if (stream != nullptr) {
        QVBitmapEffects* effects = nullptr;
        {
            QVObjectInputStream input(stream, length, 8100);
            QVBitmapEffectsRead(effects, input);
        }
        if (effects != nullptr) {
            QVByteStream* out = QVByteStreamCreateMemory();
            if (out != nullptr) {
                QVObjectOutputStream output(out);
                if (QVBitmapEffectsWrite(effects, output) == kQVStreamStatusNormal) output.Flush();
            }
            if (out != nullptr) QVByteStreamClose(&out);
        }
        QVBitmapEffectsFree(effects);
        QVByteStreamClose(&stream);
    }

    QVDeletedObjectPoolDrain();
    QVExecutionErrors().Clear();
    QVErrorReset();
    return 0;
}
