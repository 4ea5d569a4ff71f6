// The output hook: without a server mode every output reaches the message
// box, and the server destinations are refused.

#include "QVEngineExec.h"

#include "QVVariable.h"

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
