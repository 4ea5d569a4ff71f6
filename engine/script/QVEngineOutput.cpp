// The output hook: without a server mode every output reaches the message
// box, and the server destinations are refused. Without a user interface the
// message box is the standard output: what a script puts there is written
// out as UTF-8 as well.

#include "QVEngineExec.h"

#include "QVGlobals.h"
#include "QVVariable.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>

namespace {

FILE* s_outputStream = nullptr;

void WriteToStandardOutput(QVValueRef value, bool line)
{
    if (g_noUserInterface == 0 || value == nullptr
        || QVValueGetTypeCode(value) != kQVValueTypeCodeString)
        return;
    FILE* stream = s_outputStream != nullptr ? s_outputStream : stdout;
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToUTF8(static_cast<QVStringRef>(value), &bytes, &count)) return;
    fwrite(bytes, 1, count, stream);
    if (line) fputc('\n', stream);
    fflush(stream);
    QVMemoryDeallocate(bytes);
}

} // namespace

void QVEngineSetOutputStream(FILE* stream)
{
    s_outputStream = stream;
}

bool QVEngineWriteOutput(QVExecContext& context, QVOutputKind kind, QVValueRef value)
{
    QVVariableMode mode;
    switch (kind) {
    case kQVOutputMessageBoxInto:
    case kQVOutputDefault:
        mode = kQVVariableModeInto;
        break;
    case kQVOutputMessageBoxAfter:
        mode = kQVVariableModeAfter;
        break;
    case kQVOutputMessageBoxBefore:
        mode = kQVVariableModeBefore;
        break;
    default:
        return false;
    }
    QVVariable* message_box = QVExecMessageBoxVariable();
    if (message_box == nullptr || !message_box->SetWithContext(context, value, mode)) return false;
    // A new text ends its line; text joined to the box continues it.
    WriteToStandardOutput(value, mode == kQVVariableModeInto);
    return true;
}
