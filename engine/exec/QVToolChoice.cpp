// Choosing the current tool. The tool's number is its place in the name
// table; the names are compared by their first three characters, so "bro"
// is "browse" and never "browser".

#include "QVToolChoice.h"

#include "QVSelectionList.h"

#include "QVStack.h"

#include "QVExecContext.h"
#include "QVParameter.h"

#include "QVGlobals.h"
#include "QVObject.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

constexpr uint32_t kErrorBadTool = 61;
constexpr uint32_t kComparedLength = 3;

const char* const kToolNames[kQVToolCount] = { "undefined", "browse", "brush", "bucket", "button",
    "curve", "dropper", "eraser", "field", "graphic", "help", "image", "lasso", "line", "oval",
    "pencil", "pointer", "polygon", "rectangle", "regular polygon", "rounded rectangle",
    "scrollbar", "player", "browser", "select", "spray", "text" };

bool ToolOfName(QVStringRef name, uint32_t& r_tool)
{
    if (name == nullptr || QVStringGetLength(name) < kComparedLength) return false;
    for (uint32_t tool = 0; tool < kQVToolCount; tool++) {
        bool same = true;
        for (uint32_t index = 0; same && index < kComparedLength; index++)
            same = QVStringGetCharAtIndex(name, index) == QVChar(kToolNames[tool][index]);
        if (same) {
            r_tool = tool;
            return true;
        }
    }
    return false;
}

} // namespace

uint32_t g_previousTool = uint32_t(QVTool::Browse);

const char* QVToolName(uint32_t tool)
{
    return tool < kQVToolCount ? kToolNames[tool] : nullptr;
}

bool QVUtilChooseTool(QVExecContext& context, QVStringRef name, uint32_t tool)
{
    g_previousTool = g_properties.tool;
    if (tool == uint32_t(QVTool::Undefined) && !ToolOfName(name, tool)) {
        context.Throw(kErrorBadTool);
        return false;
    }
    if (tool >= kQVToolCount) {
        context.Throw(kErrorBadTool);
        return false;
    }
    if (tool == g_properties.tool) return true;
    g_properties.tool = tool;
    // Only the pointer tool edits the selection: another tool ends it.
    if (tool != uint32_t(QVTool::Pointer) && g_selectionList != nullptr) g_selectionList->Clear(true);
    // FIXME: painting, the undo list, the focus, idle messages, menu bars
    // and players come with their own parts; the open stacks are told
    // through the stack of the object that chose.
    QVObject* default_stack = g_defaultStack.GetObject();
    if (default_stack != nullptr && default_stack->GetType() == kQVObjectTypeStack)
        static_cast<QVStack*>(default_stack)->ResetCursor(true);
    QVObject* object = context.GetObject();
    if (object == nullptr) return true;
    QVObjectHandle held(object);
    QVObject* stack = object->GetStackObject();
    if (stack != nullptr && stack->IsOpen()) stack->ToolChanged(tool);
    if (!held.IsValid()) return true;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(kToolNames[tool], &text)) {
        context.ThrowOutOfMemory();
        return false;
    }
    QVParameter parameter;
    parameter.SetValue(text);
    QVValueRelease(text);
    object->Message(QVNAME("newTool"), &parameter, QVMessageDefaults::Change, QVMessageOrigin::Sent,
        QVMessageDelivery::Normal);
    return true;
}
