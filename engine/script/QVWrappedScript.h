// Text run as the one handler of a script of its own, compiled for an
// object: "do" text, expressions, and the names of messages nobody handled.
#pragma once

#include "QVExecStatus.h"

#include "QVBase.h"

#include <stdint.h>

#include <optional>

class QVObject;
class QVParameter;

// What a wrapped script's run does besides running its handler.
enum QVWrappedRunFlags : uint8_t {
    kQVWrappedRunPlain = 0,
    // Error dialogs stay locked while the handler runs, so that its errors
    // reach only the caller.
    kQVWrappedRunLockErrorDialogs = 1 << 0,
    // The run counts as a use of the object's script: handler lists its
    // script leaves behind meanwhile are kept until it ends.
    kQVWrappedRunUsesScript = 1 << 1,
    // Text that does not compile is reported without a user interface
    // (QVParseErrorsReportFailedCompile).
    kQVWrappedRunReportsParseErrors = 1 << 2,
};

// The "on <name>" line that comes before the body: a position in the body is
// that many lines less than in the compiled text.
constexpr uint16_t kQVWrappedScriptLinesBeforeBody = 1;

// Text run as the one handler of a script of its own:
// "on <name> <parameter names>\n<body>\nend <name>\n".
struct QVWrappedScript {
    const char* handler_name = "message";
    const char* parameter_names = ""; // comma-separated, or none
    QVStringRef body = nullptr;
    QVParameter* arguments = nullptr;
    uint8_t flags = kQVWrappedRunPlain; // QVWrappedRunFlags
};

// Compiles the wrapped script quietly into a handler list of the object's
// own, runs its handler with the arguments and deletes the list. The
// handler's status, or none when the script does not compile; the parse
// errors are cleared either way.
std::optional<QVExecStatus> QVObjectRunWrappedScript(
    QVObject& object, const QVWrappedScript& script);
