// Text run as the one handler of a script of its own, compiled for an
// object: "do" text, expressions, and the names of messages nobody handled.

#include "QVWrappedScript.h"

#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVObjectHandle.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

std::optional<QVExecStatus> QVObjectRunWrappedScript(
    QVObject& object, const QVWrappedScript& script)
{
    QVStringRef text = nullptr;
    const char* separator = *script.parameter_names != '\0' ? " " : "";
    if (!QVStringFormat(&text, "on %s%s%s\n%@\nend %s\n", script.handler_name, separator,
            script.parameter_names, script.body, script.handler_name))
        return std::nullopt;
    QVScriptHandlerList list;
    bool parsed;
    {
        QVSpeculativeParse quiet;
        parsed = list.Parse(&object, text);
    }
    // The quiet parse records no errors; text that does not compile is
    // compiled once more, recording them, when they are to be reported.
    if (!parsed && (script.flags & kQVWrappedRunReportsParseErrors) != 0) {
        QVScriptHandlerList reported;
        reported.Parse(&object, text);
        QVParseErrorsReportFailedCompile(
            &object, QVCompiledText::TextRunInObject, kQVWrappedScriptLinesBeforeBody);
    }
    QVValueRelease(text);
    QVParseErrors().Clear();
    QVScriptHandler* handler = nullptr;
    if (!parsed
        || list.FindHandler(kQVHandlerKindMessage, QVNAME(script.handler_name), handler)
            != kQVExecStatusNormal)
        return std::nullopt;

    bool locks = (script.flags & kQVWrappedRunLockErrorDialogs) != 0;
    bool uses_script = (script.flags & kQVWrappedRunUsesScript) != 0;
    bool locked = g_properties.lock_error_dialogs;
    if (locks) g_properties.lock_error_dialogs = true;
    QVObjectHandle held(&object);
    if (uses_script) object.SetScriptDepth(object.GetScriptDepth() + 1);
    QVExecStatus status;
    {
        QVExecContext context(&object, &list, handler);
        status = handler->Exec(context, script.arguments);
    }
    if (uses_script && held.IsValid()) {
        object.SetScriptDepth(object.GetScriptDepth() - 1);
        // Once no handler of the object runs, the lists its script left
        // behind can go.
        if (QVObjectHasRetiredHandlerLists() && object.GetScriptDepth() == 0)
            QVObjectFreeRetiredHandlerLists(&object);
    }
    if (locks) g_properties.lock_error_dialogs = locked;
    return status;
}
