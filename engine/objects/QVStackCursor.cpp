// A stack's tool and cursor: which tool holds for its objects, the standard
// cursor of that tool, and the cursor its window shows.

#include "QVStack.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVStackWindow.h"

namespace {

enum QVTool : uint32_t {
    kToolBrowse = 1,
    kToolBrush = 2,
    kToolBucket = 3,
    kToolDropper = 6,
    kToolEraser = 7,
    kToolHelp = 10,
    kToolPencil = 15,
    kToolPointer = 16,
    kToolUnused = 23,
    kToolSpray = 25,
};

// The standard cursors the tools show (indexes into the table of the 29
// standard cursors; busy, cross, help and hand are the ones scripts name).
// The brush, spray and eraser entries are the ones their shapes replace.
enum QVToolCursor : uint32_t {
    kCursorArrow = 1,
    kCursorBrush = kQVCursorEntryBrush,
    kCursorSpray = kQVCursorEntrySpray,
    kCursorEraser = kQVCursorEntryEraser,
    kCursorBucket = 5,
    kCursorBusy = 6,
    kCursorCross = 7,
    kCursorPencil = 8,
    kCursorDropper = 10,
    kCursorHelp = 15,
    kCursorHand = 28,
};
constexpr uint32_t kStandardCursorCount = 29;

uint32_t AdjustedTool(uint32_t tool, uint32_t mode, const QVObject* object)
{
    if (tool == kToolHelp) return kToolHelp;
    if (mode != kQVStackModeEditable) return kToolBrowse;
    if (tool == kToolPointer && object != nullptr && !object->IsSelectable(false))
        return kToolBrowse;
    return tool;
}

} // namespace

uint32_t QVStack::GetTool(const QVObject* object) const
{
    return AdjustedTool(g_properties.tool, uint32_t(m_mode), object);
}

uint32_t QVStack::GetToolCursor() const
{
    // A magnifier first among the controls looks at the engine's tool as
    // it is.
    const QVObject* first = static_cast<const QVObject*>(m_controls);
    uint32_t tool = first != nullptr && first->GetType() == kQVObjectTypeMagnifier
        ? g_properties.tool
        : GetTool(this);
    switch (tool) {
    case kToolBrush: return kCursorBrush;
    case kToolBucket: return kCursorBucket;
    case kToolDropper: return kCursorDropper;
    case kToolEraser: return kCursorEraser;
    case kToolHelp: return kCursorHelp;
    case kToolPencil: return kCursorPencil;
    case kToolPointer: return kCursorArrow;
    case kToolSpray: return kCursorSpray;
    default: break;
    }
    if (tool > kToolBrowse && tool != kToolUnused) return kCursorCross;
    if (g_busyCursor != 0) return kCursorBusy;
    return g_browseCursorSet ? g_browseCursorId : kCursorHand;
}

void QVStack::SetCursor(uint32_t cursor, bool force)
{
    // Windows are local to the stack: without one there is nothing to show.
    if (m_window == nullptr) return;
    uint32_t shown = cursor;
    if (g_properties.lock_cursor && g_scriptCursorSet)
        shown = g_scriptCursorId;
    else if (g_defaultCursorId != 0)
        shown = g_defaultCursorId;
    if (!force && shown == m_cursor) return;
    m_cursor = shown;
    m_window->cursor = shown;
    if (QVScreen* screen = QVScreenGet()) screen->ShowCursorId(shown);
}

void QVStack::BeginBusyCursor()
{
    if (!IsOpen()) return;
    if (g_busyCursor != UINT8_MAX) g_busyCursor += 1;
    SetCursor(GetToolCursor(), true);
}

void QVStack::UpdateCursor()
{
    if (!IsOpen()) return;
    if (g_busyCursor != 0) g_busyCursor -= 1;
    SetCursor(GetToolCursor(), true);
}

void QVStack::ForgetStandardCursor()
{
    if (m_cursor < kStandardCursorCount) m_cursor = kQVStackNoCursor;
}
