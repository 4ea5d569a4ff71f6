// Choosing the current tool: by its name's first three characters or by its
// number, with the state that a change of tool tidies up and the "newTool"
// message to the object whose script chose it.
#pragma once

#include "QVScriptForward.h"

#include "QVInputEvents.h"

#include "QVBase.h"

#include <stdint.h>

// The number of tools (QVInputEvents.h numbers them); their names are in
// that order.
constexpr uint32_t kQVToolCount = uint32_t(QVTool::Text) + 1;

// The tool's name ("browse", "regular polygon" ...); null past the table.
const char* QVToolName(uint32_t tool);

// Makes the tool current: with tool 0 the first tool whose name begins with
// the name's first three characters (compared exactly; a shorter name or no
// match is error 61). Choosing the current tool again changes nothing.
bool QVUtilChooseTool(QVExecContext& context, QVStringRef name, uint32_t tool);
