// Choosing the current tool. The tool's number is its place in the name
// table; the names are compared by their first three characters, so "bro"
// is "browse" and never "browser".

#include "QVToolChoice.h"

#include "QVSelectionList.h"

#include "QVErrorNumbers.h"
#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVUndoList.h"

#include "QVExecContext.h"
#include "QVParameter.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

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

const char* QVToolName(uint32_t tool)
{
    return tool < kQVToolCount ? kToolNames[tool] : nullptr;
}

bool QVUtilChooseTool(QVExecContext& context, QVStringRef name, uint32_t tool)
{
    if (tool == uint32_t(QVTool::Undefined) && !ToolOfName(name, tool)) {
        context.Throw(kQVExecErrorBadTool);
        return false;
    }
    if (tool >= kQVToolCount) {
        context.Throw(kQVExecErrorBadTool);
        return false;
    }
    if (tool == g_properties.tool) return true;
    // A gesture in progress ends; a floating image selection is put down
    // unless the select tool goes on with it.
    QVImagePaintState& paint = QVImagePaintStateGet();
    auto* painted = dynamic_cast<QVImage*>(paint.painted_image.GetObject());
    if (QVImageEditor* editor = painted != nullptr ? painted->GetEditor() : nullptr)
        editor->FinishGesture();
    g_properties.tool = tool;
    if (auto* selected = dynamic_cast<QVImage*>(paint.selected_image.GetObject());
        selected != nullptr && tool != uint32_t(QVTool::Select))
        selected->CommitSelection();
    paint.painted_image.SetObject(nullptr);
    QVUndoListClear();
    // Only the pointer tool edits the selection: another tool ends it.
    if (tool != uint32_t(QVTool::Pointer) && g_selectionList != nullptr) g_selectionList->Clear(true);
    // A focused object whose stack no longer browses it loses the focus.
    QVObject* focused = g_focusObject.GetObject();
    if (focused != nullptr) {
        QVObject* focus_stack = focused->GetStackObject();
        if (focus_stack != nullptr && focus_stack->GetType() == kQVObjectTypeStack
            && static_cast<QVStack*>(focus_stack)->GetTool(focused) != uint32_t(QVTool::Browse))
            focus_stack->FocusOut();
    }
    // The cursor of the chooser's stack (the default stack's without one)
    // follows the tool.
    QVObject* object = context.GetObject();
    QVObject* cursor_stack = object != nullptr ? object->GetStackObject() : g_defaultStack.GetObject();
    if (cursor_stack != nullptr && cursor_stack->GetType() == kQVObjectTypeStack)
        static_cast<QVStack*>(cursor_stack)->ResetCursor(true);
    // Back to browsing, the open stacks' idle messages start their wait again.
    if (tool == uint32_t(QVTool::Browse)) QVOpenStacks().RestartIdle();
    // Every open stack is told, then every stack's listeners (menu bars and
    // players come with their classes).
    QVObjectHandle held(object);
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        stack->ToolChanged(tool);
    }
    if (auto notify = QVRuntimeServicesGet().notify_tool_changed) notify();
    if (object == nullptr) return true;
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
