// The output hook: without a server mode every output reaches the message
// box, and the server destinations are refused. The message box's change
// hook shows its whole new text (the debugger's message-box path): without
// a user interface that is a line of the output stream, in UTF-8.

#include "QVEngineExec.h"

#include "QVVariable.h"

#include "QVValue.h"

#include <stdio.h>

namespace {

FILE* s_outputStream = nullptr;

} // namespace

void QVEngineSetOutputStream(FILE* stream)
{
    s_outputStream = stream;
}

FILE* QVEngineGetOutputStream()
{
    return s_outputStream != nullptr ? s_outputStream : stdout;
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
    return message_box != nullptr && message_box->SetWithContext(context, value, mode);
}
