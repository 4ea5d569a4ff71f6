// Input the dispatcher hands to a stack or an object, or to the active menu
// while one is open, and a drag from anywhere over an engine window.

#include "QVDispatcher.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVField.h"
#include "QVModeHooks.h"
#include "QVObjectPickle.h"
#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVClipboard.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVRedraw.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

namespace {

// While an object's menu is open the object takes the mouse for it, whatever
// its class does with the mouse otherwise; a stack that is the active menu
// itself (a popup) handles the mouse as its class does.
bool ActiveMenuMouseMove(QVObject& menu, int32_t x, int32_t y)
{
    return &menu == QVObject::GetMenuOpener() ? menu.QVObject::MouseMove(x, y) : menu.MouseMove(x, y);
}

bool ActiveMenuMouseDown(QVObject& menu, uint32_t button)
{
    return &menu == QVObject::GetMenuOpener() ? menu.QVObject::MouseDown(button) : menu.MouseDown(button);
}

bool ActiveMenuMouseUp(QVObject& menu, uint32_t button)
{
    return &menu == QVObject::GetMenuOpener() ? menu.QVObject::MouseUp(button, false)
                                              : menu.MouseUp(button, false);
}

} // namespace

bool QVDispatcher::StackMouseMove(QVStack* stack, int32_t x, int32_t y)
{
    if (m_activeMenu != nullptr) return ActiveMenuMouseMove(*m_activeMenu, x, y);
    return stack != nullptr && stack->MouseMove(x, y);
}

bool QVDispatcher::StackMouseDown(QVStack* stack, uint32_t button)
{
    if (m_activeMenu != nullptr) return ActiveMenuMouseDown(*m_activeMenu, button);
    if (!m_engineDrag) {
        QVDragSettingsReset();
        if (g_dragBoard != nullptr) g_dragBoard->Clear();
    }
    return stack != nullptr && stack->MouseDown(button);
}

bool QVDispatcher::ObjectMouseUp(QVObject* object, uint32_t button)
{
    if (m_activeMenu != nullptr) return ActiveMenuMouseUp(*m_activeMenu, button);
    return object != nullptr && object->MouseUp(button, false);
}

namespace {

struct WindowSearch {
    const QVStackWindowRecord* window;
    QVStack* found;
};

bool MatchWindow(QVStack* stack, void* context)
{
    auto& search = *static_cast<WindowSearch*>(context);
    if (stack->GetWindow() != search.window) return true;
    search.found = stack;
    return false;
}

// A message of the drag to an object; true when a handler took it.
bool SendDragMessage(QVObject& object, QVNameRef message)
{
    return object.Message(message, nullptr, QVMessageDefaults::Keep, QVMessageOrigin::Event,
               QVMessageDelivery::Normal)
        == kQVExecStatusNormal;
}

} // namespace

QVStack* QVDispatcher::FindStackByWindow(const QVStackWindowRecord* window) const
{
    if (window == nullptr) return nullptr;
    WindowSearch search { window, nullptr };
    ForEachStackAndSubstack(MatchWindow, &search);
    return search.found;
}

void QVDispatcher::WindowCloseRequest(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr) return;
    QVExecStatus status = card->Message(kQVNameCloseStackRequest, nullptr, QVMessageDefaults::Keep,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    if (status != kQVExecStatusNotHandled && status != kQVExecStatusPass) return;
    stack->FocusOut();
    stack->Close();
    stack->ReleaseIfUnused();
}

void QVDispatcher::WindowFocusIn(const QVStackWindowRecord* window)
{
    if (QVStack* stack = FindStackByWindow(window)) stack->FocusIn();
}

void QVDispatcher::WindowFocusOut(const QVStackWindowRecord* window)
{
    if (QVStack* stack = FindStackByWindow(window)) stack->FocusOut();
}

bool QVDispatcher::WindowMouseMove(const QVStackWindowRecord* window, int32_t x, int32_t y)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    QVPoint point = stack->ViewToStackPoint({ int16_t(x), int16_t(y) });
    // The pointer's place in the stack, which a button reads at the release
    // to tell a click inside it from a release outside.
    g_mousePoint = point;
    return StackMouseMove(stack, point.x, point.y);
}

bool QVDispatcher::WindowMouseDown(const QVStackWindowRecord* window, uint32_t button)
{
    QVStack* stack = FindStackByWindow(window);
    return stack != nullptr && StackMouseDown(stack, button);
}

bool QVDispatcher::WindowMouseUp(const QVStackWindowRecord* window, uint32_t button)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    if (m_activeMenu != nullptr) return ActiveMenuMouseUp(*m_activeMenu, button);
    return stack->MouseUp(button, false);
}

void QVDispatcher::WindowMouseLeave(const QVStackWindowRecord* window)
{
    if (QVStack* stack = FindStackByWindow(window)) stack->MouseLeave();
}

bool QVDispatcher::WindowMouseDoubleDown(const QVStackWindowRecord* window, uint32_t button)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    if (m_activeMenu != nullptr)
        return m_activeMenu == QVObject::GetMenuOpener() ? ActiveMenuMouseDown(*m_activeMenu, button)
                                                         : m_activeMenu->MouseDoubleDown(button);
    return stack->MouseDoubleDown(button);
}

bool QVDispatcher::WindowMouseDoubleUp(const QVStackWindowRecord* window, uint32_t button)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    if (m_activeMenu != nullptr)
        return m_activeMenu == QVObject::GetMenuOpener() ? ActiveMenuMouseUp(*m_activeMenu, button)
                                                         : m_activeMenu->MouseDoubleUp(button);
    return stack->MouseDoubleUp(button);
}

bool QVDispatcher::WindowKeyDown(const QVStackWindowRecord* window, QVStringRef text, uint32_t key)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    bool alt = (g_modifierState & kQVModifierOption) != 0;
    // FIXME: every stack window is redrawn with its mnemonics shown once
    // windows draw.
    if (alt && !m_altShown) m_altShown = true;
    if (m_activeMenu != nullptr) return m_activeMenu->KeyDown(text, key);
    QVObjectHandle held(stack);
    if (stack->KeyDown(text, key)) return true;
    if (!alt) return false;
    QVObject* button = QVOpenStacks().FindAccelerator(QVKeyCodeFoldCase(key));
    if (button == nullptr) return false;
    auto activate = QVButtonServicesGet().activate;
    if (activate != nullptr) activate(*button, text);
    return true;
}

bool QVDispatcher::WindowKeyUp(const QVStackWindowRecord* window, QVStringRef text, uint32_t key)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return false;
    if ((g_modifierState & kQVModifierOption) == 0 && m_altShown) m_altShown = false;
    if (m_activeMenu != nullptr) return m_activeMenu->KeyUp(text, key);
    return stack->KeyUp(text, key);
}

void QVDispatcher::WindowConfigure(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return;
    stack->SyncWindowRect(true);
    QVRedrawForceUnlockScreen();
    QVEngineFlushPending(1);
}

void QVDispatcher::WindowDragEnter(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return;
    m_dragOver = true;
    if (g_dragBoard != nullptr) g_dragBoard->PullUpdates();
    auto* mouse_stack = static_cast<QVStack*>(g_mouseStack.GetObject());
    if (mouse_stack != nullptr && mouse_stack != stack) mouse_stack->MouseLeave();
    g_mouseStack.SetObject(stack);
}

uint32_t QVDispatcher::WindowDragMove(const QVStackWindowRecord* window, int32_t x, int32_t y)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return g_dragSettings.action;
    QVPoint point = stack->ViewToStackPoint({ int16_t(x), int16_t(y) });
    // Only a real move, or a change of the modifier keys, is passed on.
    if (point.x != m_lastDragX || point.y != m_lastDragY || g_modifierState != m_lastDragModifiers) {
        m_lastDragX = point.x;
        m_lastDragY = point.y;
        m_lastDragModifiers = g_modifierState;
        stack->MouseMove(point.x, point.y);
    }
    return g_dragSettings.action;
}

void QVDispatcher::WindowDragLeave(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return;
    if (g_mouseStack.GetObject() == stack) {
        stack->MouseLeave();
        g_mouseStack.SetObject(nullptr);
    }
    if (g_dragBoard != nullptr) {
        g_dragBoard->Unlock();
        g_dragBoard->ClearExternalData();
    }
    m_dragOver = false;
}

uint32_t QVDispatcher::WindowDragDrop(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr) return kQVDragActionNone;
    uint32_t action = g_dragSettings.action;
    if (action != kQVDragActionNone) EndDrop(false);
    g_mouseStack.SetObject(stack);
    if (g_dragBoard != nullptr) g_dragBoard->Clear();
    m_dragOver = false;
    return action;
}

void QVDispatcher::WindowDragStart(const QVStackWindowRecord* window)
{
    QVStack* stack = FindStackByWindow(window);
    if (stack == nullptr || !QVModeUsesLocalWindows() || m_engineDrag || g_dragBoard == nullptr) return;
    stack->DragStart();
    QVObject* started = g_dragStartObject.GetObject();
    if (g_dragBoard->IsEmpty() || started == nullptr) {
        g_dragBoard->Clear();
    } else {
        m_engineDrag = true;
        m_dropHandled = false;
        g_dragSource.SetObject(started);
        if (QVControlOf(started) != nullptr) started->MouseLeave();
        stack->MouseLeave();
        g_dragBoard->PushUpdates(true);
        QVScreen* screen = QVScreenGet();
        // The image dragged is the image control of that id the starting
        // object finds, shown at the offset from the pointer.
        QVObject* image = g_dragSettings.image != 0 ? started->ResolveImageById(g_dragSettings.image) : nullptr;
        const QVPoint offset { g_dragSettings.image_offset_x, g_dragSettings.image_offset_y };
        g_dragSettings.action = screen != nullptr
            ? screen->DoDragDrop(nullptr, g_dragSettings.allowable, image, image != nullptr ? &offset : nullptr)
            : QVHeadlessDoDragDrop(g_dragSettings.allowable);
        EndDrop(true);
        g_dragBoard->Clear();
        g_dragBoard->PushUpdates(false);
    }
    // Whatever happened, the drag's objects are forgotten.
    g_dragSource.SetObject(nullptr);
    g_dropTarget.SetObject(nullptr);
    g_dragStartObject.SetObject(nullptr);
    m_engineDrag = false;
}

void QVDispatcher::EndDrop(bool after_engine_drag)
{
    QVObject* source = g_dragSource.GetObject();
    QVObject* target = g_dropTarget.GetObject();
    // A drag that went nowhere ends at its source.
    if (!m_dropHandled && source != nullptr && (target == nullptr || g_dragSettings.action == kQVDragActionNone)) {
        m_dropHandled = true;
        SendDragMessage(*source, kQVNameDragEnd);
        return;
    }
    if (after_engine_drag || target == nullptr) return;
    auto* field = dynamic_cast<QVField*>(target);
    auto* source_field = dynamic_cast<QVField*>(source);
    // Where the text goes is where the mouse is as it drops, whatever the
    // handlers do; a drag from a field with a selection carries that text.
    const int32_t offset = field != nullptr && field->IsOpen() ? field->OffsetAtPoint(g_mousePoint.x, g_mousePoint.y) : 0;
    int32_t start = 0;
    int32_t end = 0;
    const bool text_drag = source_field != nullptr && source_field->IsOpen() && source_field->HasTextSelection();
    if (text_drag) source_field->GetSelectedOffsets(start, end);
    const bool move = g_dragSettings.action == kQVDragActionMove;
    QVObjectHandle held_target(target);
    if (field != nullptr && field == source_field && text_drag) {
        // Within one field: a drop outside the selection moves or copies
        // the text there; one inside it changes nothing.
        const bool inside = offset >= start && offset <= end;
        const bool handled = SendDragMessage(*field, kQVNameDragDrop);
        if (inside) {
            if (held_target.IsValid()) SendDragMessage(*field, kQVNameDragEnd);
        } else if (!handled && held_target.IsValid() && g_dragBoard != nullptr) {
            QVListNode* ring = QVStyledTextCopyParagraphs(*g_dragBoard, field);
            if (move)
                field->DropParagraphs(ring, offset);
            else
                field->PasteParagraphsAt(ring, offset);
        }
        m_dropHandled = true;
        return;
    }
    // A drop onto a field takes the drag board's text where no handler
    // takes "dragDrop".
    const bool handled = SendDragMessage(*target, kQVNameDragDrop);
    const bool pasted = !handled && field != nullptr && held_target.IsValid() && g_dragBoard != nullptr
        && field->TakesPastedText()
        && field->PasteParagraphsAt(QVStyledTextCopyParagraphs(*g_dragBoard, field), offset);
    source = g_dragSource.GetObject();
    if (source == nullptr) return;
    m_dropHandled = true;
    // The text moved to another field leaves its source where the source
    // takes no "dragEnd" itself; after the target's paste the two are one
    // step to undo.
    QVObjectHandle held_source(source);
    if (!SendDragMessage(*source, kQVNameDragEnd) && text_drag && move && held_source.IsValid())
        source_field->DeleteRange(start, end, pasted);
}
