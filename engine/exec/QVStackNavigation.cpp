// Stack windows and card navigation: every open goes through one routine
// that keeps the debugger out of the opened stack's handlers and puts the
// default stack back after any open but a toplevel one; going to a card makes
// it current and opens its stack, in its window or in another stack's.

#include "QVStackNavigation.h"
#include "QVButton.h"

#include "QVObjectRefs.h"

#include "QVCard.h"
#include "QVCardHistory.h"
#include "QVGroup.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"

#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVVariable.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVValueUtil.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdlib.h>

#include <string>

namespace {

QVStack* AsStack(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
}

// Pulldown, popup and option.
constexpr uint32_t kMenuModeLast = 9;

bool IsMenuMode(uint32_t mode)
{
    return mode >= kQVStackModePulldown && mode <= kMenuModeLast;
}

bool IsAttachedMode(uint32_t mode)
{
    return mode == kQVStackModeSheet || mode == kQVStackModeDrawer;
}

bool IsModalMode(uint32_t mode)
{
    return mode == kQVStackModeModal || mode == kQVStackModeSheet;
}

bool ResultIsUnset()
{
    QVVariable* variable = QVExecResultVariable();
    QVValueRef result = variable != nullptr ? variable->GetValueRef() : nullptr;
    return result == nullptr || QVValueIsEqualTo(result, kQVEmptyString);
}

void ReportUnlessSet(QVExecContext& context, const char* text)
{
    if (ResultIsUnset()) context.SetResultToCString(text);
}

// The stack of the object whose script runs, or null.
QVStack* ScriptStack(QVExecContext& context)
{
    QVObject* object = context.GetObject();
    return object != nullptr ? QVStackOf(*object) : nullptr;
}

QVStack* FindStackByText(QVExecContext& context, QVStringRef text)
{
    if (text == nullptr || QVStringIsEmpty(text)) return nullptr;
    QVNameRef name = nullptr;
    if (!QVNameCreate(text, &name)) return nullptr;
    QVObject* from = ScriptStack(context);
    if (from == nullptr) from = g_defaultStack.GetObject();
    QVStack* stack = QVObjectRefFindStackByName(from, name);
    QVValueRelease(name);
    return stack;
}

// The open stack whose headless window has that id.
QVStack* FindStackByWindowId(uint32_t id)
{
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) return nullptr;
        if (stack->GetWindow() != nullptr && stack->GetWindow()->id == id) return stack;
    }
}

bool ParseWindowId(QVStringRef text, uint32_t& r_id)
{
    const char* chars = QVStringGetCString(text);
    if (chars == nullptr || *chars < '0' || *chars > '9') return false;
    char* end = nullptr;
    unsigned long value = strtoul(chars, &end, 10);
    if (end == nullptr || *end != '\0' || value > UINT32_MAX) return false;
    r_id = uint32_t(value);
    return true;
}

// The trace flag is off while a stack opens, so that the debugger does not
// step into its handlers; the debugger's context stack holds the opener.
class OpenScope {
public:
    explicit OpenScope(QVExecContext& context)
        : m_trace(QVDebuggerTraceMode)
    {
        QVEngineContextPush(context);
        QVDebuggerTraceMode = 0;
    }
    ~OpenScope()
    {
        QVEngineContextPop();
        QVDebuggerTraceMode = m_trace;
    }
    OpenScope(const OpenScope&) = delete;
    OpenScope& operator=(const OpenScope&) = delete;

private:
    uint8_t m_trace;
};

void Failed(QVExecContext& context)
{
    context.SetStatus(kQVExecStatusError);
}

bool CheckAbort()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr && screen->CheckAbortKey();
}

// Attached stacks: the parent by name, or the default stack for "this"; a
// parent that is the stack itself is none; without one, the default stack
// when it is open, else the top stack.
void OpenAttached(QVExecContext& context, QVStack& stack, QVStringRef parent_name, bool this_stack,
    uint32_t mode, uint32_t edge, uint32_t alignment)
{
    QVStack* parent = nullptr;
    bool given = false;
    if (parent_name != nullptr && !QVStringIsEmpty(parent_name)) {
        parent = FindStackByText(context, parent_name);
        if (parent == nullptr) {
            context.Throw(kQVExecErrorWindowMode, parent_name);
            return;
        }
        given = true;
    } else if (this_stack) {
        parent = AsStack(g_defaultStack.GetObject());
        given = parent != nullptr;
    }
    if (parent == &stack) {
        parent = nullptr;
        given = false;
    }
    if (given && !parent->IsOpen()) {
        context.Throw(kQVExecErrorWindowMode);
        return;
    }
    if (!given) {
        QVStack* fallback = AsStack(g_defaultStack.GetObject());
        if (fallback == nullptr || !fallback->IsOpen()) {
            QVStack* top = QVOpenStacks().GetTopStack();
            if (top != nullptr) fallback = top;
        }
        parent = fallback == &stack ? nullptr : fallback;
    }
    QVRectangle rect = parent != nullptr ? parent->GetRect() : stack.GetRect();
    QVInterfaceOpenStackWithParent(context, stack, parent, rect, mode, edge, alignment);
}

uint32_t EdgeFromWord(QVStringRef word)
{
    static const struct {
        const char* word;
        uint32_t edge;
    } kEdges[] = { { "right", kQVDrawerEdgeRight }, { "left", kQVDrawerEdgeLeft },
        { "top", kQVDrawerEdgeTop }, { "bottom", kQVDrawerEdgeBottom } };
    for (const auto& entry : kEdges)
        if (QVStringIsEqualToCString(word, entry.word, kQVStringCompareCaseless)) return entry.edge;
    return kQVDrawerEdgeNone;
}

uint32_t AlignmentFromWord(QVStringRef word)
{
    static const struct {
        const char* word;
        uint32_t alignment;
    } kAlignments[] = { { "left", kQVDrawerAlignLeft }, { "right", kQVDrawerAlignRight },
        { "top", kQVDrawerAlignTop }, { "bottom", kQVDrawerAlignBottom } };
    if (word == nullptr) return kQVDrawerAlignCenter;
    for (const auto& entry : kAlignments)
        if (QVStringIsEqualToCString(word, entry.word, kQVStringCompareCaseless))
            return entry.alignment;
    return kQVDrawerAlignCenter;
}

// The target stack takes over the window of another stack: that stack is
// suspended and closes with messages locked, and the target opens in its
// mode at its rectangle.
bool TakeOverWindow(
    QVExecContext& context, QVStack& target, QVStack& window_stack, QVCard& card, uint32_t& x_mode)
{
    g_screenLock++;
    if (IsModalMode(window_stack.GetMode())) {
        if (g_screenLock > 0) g_screenLock--;
        context.Throw(kQVExecErrorGoWindow);
        return false;
    }
    window_stack.Message(kQVNameSuspendStack, nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    target.Close();
    uint8_t lock = g_messageLock;
    g_messageLock = 1;
    uint32_t mode = window_stack.GetMode();
    QVRectangle rect = window_stack.GetRect();
    window_stack.Close();
    g_messageLock = lock;
    int32_t old_width = target.GetRect().width;
    int32_t old_height = target.GetRect().height;
    target.SetRectValue(rect);
    x_mode = mode;
    if (g_screenLock > 0) g_screenLock--;
    QVCard* current = target.GetCurrentCard() != nullptr ? target.GetCurrentCard() : &card;
    if (rect.width != old_width || rect.height != old_height) {
        QVStringRef sizes = nullptr;
        std::string text = std::to_string(rect.width) + "," + std::to_string(rect.height) + ","
            + std::to_string(old_width) + "," + std::to_string(old_height);
        if (QVStringCreateWithCString(text.c_str(), &sizes)) {
            current->MessageWithValue(kQVNameResizeStack, sizes);
            QVValueRelease(sizes);
        }
    }
    return true;
}

} // namespace

void QVInterfaceDrawerPlacement(
    QVStringRef at, QVStringRef aligned, uint32_t& r_edge, uint32_t& r_alignment)
{
    r_edge = kQVDrawerEdgeNone;
    r_alignment = kQVDrawerAlignCenter;
    if (at == nullptr) {
        if (aligned != nullptr) r_alignment = AlignmentFromWord(aligned);
        return;
    }
    uint32_t comma = 0;
    if (aligned == nullptr && QVStringFirstIndexOfChar(at, ',', 0, kQVStringCompareExact, &comma)) {
        QVStringRef edge = nullptr;
        QVStringRef alignment = nullptr;
        uint32_t length = QVStringGetLength(at);
        if (QVStringCopySubstring(at, QVRange { 0, comma }, &edge)
            && QVStringCopySubstring(at, QVRange { comma + 1, length - comma - 1 }, &alignment)) {
            r_edge = EdgeFromWord(edge);
            r_alignment = AlignmentFromWord(alignment);
        }
        if (edge != nullptr) QVValueRelease(edge);
        if (alignment != nullptr) QVValueRelease(alignment);
        return;
    }
    r_edge = EdgeFromWord(at);
    if (aligned != nullptr) r_alignment = AlignmentFromWord(aligned);
}

QVStack* QVInterfaceGetReferenceStack(QVStack* fallback)
{
    QVStack* stack = AsStack(g_defaultStack.GetObject());
    if (stack != nullptr && stack->IsOpen() && stack->IsVisible(true)) return stack;
    QVStack* top = QVOpenStacks().GetTopStack();
    if (top != nullptr && top->IsVisible(true)) return top;
    return fallback;
}

void QVInterfaceOpenStackWithParent(QVExecContext& context, QVStack& stack, QVStack* parent,
    const QVRectangle& rect, uint32_t mode, uint32_t edge, uint32_t alignment)
{
    QVObjectHandle previous_default = g_defaultStack;
    QVObjectHandle held(&stack);
    if (mode > kQVStackModeToplevel) g_screenLock = 0;
    uint32_t opened;
    {
        OpenScope scope(context);
        opened = stack.OpenInMode(rect, mode, parent, int32_t(edge), int32_t(alignment));
    }
    if (opened != 1) Failed(context);
    if (!held.IsValid()) return;
    if (mode <= kQVStackModeEditable)
        g_defaultStack = held;
    else if (previous_default.IsValid())
        g_defaultStack = previous_default;
}

QVStack* QVInterfaceFindStackOrReport(QVExecContext& context, QVStringRef name)
{
    QVStack* stack = FindStackByText(context, name);
    if (stack == nullptr) ReportUnlessSet(context, "can't find stack");
    return stack;
}

void QVInterfaceOpenStackInMode(QVExecContext& context, QVStack& stack, uint32_t mode)
{
    QVStack* reference = QVInterfaceGetReferenceStack(&stack);
    QVInterfaceOpenStackWithParent(context, stack, nullptr, reference->GetRect(), mode, 0, 0);
}

void QVInterfaceOpenStackByNameInMode(QVExecContext& context, QVStringRef name, uint32_t mode)
{
    QVStack* stack = QVInterfaceFindStackOrReport(context, name);
    if (stack != nullptr) QVInterfaceOpenStackInMode(context, *stack, mode);
}

void QVInterfaceOpenStackAsSheet(
    QVExecContext& context, QVStack& stack, QVStringRef parent_name, bool this_stack)
{
    OpenAttached(context, stack, parent_name, this_stack, kQVStackModeSheet, kQVDrawerEdgeNone,
        kQVDrawerAlignCenter);
}

void QVInterfaceOpenStackAsDrawer(QVExecContext& context, QVStack& stack, QVStringRef parent_name,
    bool this_stack, uint32_t edge, uint32_t alignment)
{
    OpenAttached(context, stack, parent_name, this_stack, kQVStackModeDrawer, edge, alignment);
}

void QVInterfacePopupButton(QVExecContext& context, QVObject& object, const QVPoint* point)
{
    QVButton* button = QVButtonOf(&object);
    if (!g_mouseStack.IsValid() || button == nullptr) {
        context.Throw(kQVExecErrorWindowModeButton);
        return;
    }
    if (point != nullptr) g_mousePoint = *point;
    QVObjectHandle held(button);
    button->SetMenuMode(kQVButtonMenuPopup);
    if (!button->FindMenu(false)) return;
    // A press still held would otherwise end on the menu's first release.
    for (uint32_t bit = 0; bit < 16; bit++) {
        if ((g_mouseButtonState & (1u << bit)) == 0) continue;
        if (QVObject* target = g_currentTarget.GetObject()) target->MouseUp(bit + 1, true);
    }
    if (held.IsValid()) button->OpenMenu(false);
}

namespace {

// An object's rectangle on the screen: its stack's rectangle is its
// window's there.
QVRectangle RectangleOnScreen(QVObject& object)
{
    QVRectangle rect = object.GetRect();
    if (QVStack* stack = QVStackOf(object)) {
        if (stack != &object) {
            rect.x = int16_t(rect.x + stack->GetRect().x);
            rect.y = int16_t(rect.y + stack->GetRect().y);
        }
    }
    return rect;
}

} // namespace

void QVInterfaceOpenStackAsMenu(
    QVExecContext& context, QVStack& stack, const QVPoint* point, uint32_t mode)
{
    QVObject* target = context.GetObject();
    if (target == nullptr) {
        context.Throw(kQVExecErrorNoTarget);
        return;
    }
    if (QVStackOf(*target) == &stack) {
        context.Throw(kQVExecErrorWindowMode);
        return;
    }
    QVScreen* screen = QVScreenGet();
    // The target holds the stack as its menu; one already open is left be.
    if (!target->OpenMenu(stack)) return;
    QVObjectHandle held(target);
    if (point != nullptr && screen != nullptr) screen->SetMouse(*point);
    QVRectangle rect = RectangleOnScreen(*target);
    QVInterfaceOpenStackWithParent(context, stack, nullptr, rect, mode, 0, 0);
    // A menu that did not open is not held open.
    if (held.IsValid() && !stack.IsOpen()) target->QVObject::CloseMenu(false, true);
    if (CheckAbort()) Failed(context);
}

namespace {

void GoCard(QVExecContext& context, QVCard* card, QVStringRef window, uint32_t mode, bool visible,
    bool this_stack)
{
    // 1. Without a card nothing happens.
    if (card == nullptr) {
        ReportUnlessSet(context, "No such card");
        return;
    }
    QVStack* target = QVStackOf(*card);
    if (target == nullptr) {
        ReportUnlessSet(context, "No such card");
        return;
    }
    QVObjectHandle held_card(card);
    QVObjectHandle held_stack(target);
    if (mode == kQVStackModeClosed) mode = kQVStackModeFromStyle;

    // 2. The menu modes need a button that can hold the menu; the others are
    // placed by the script's own stack, or the reference stack.
    QVStack* reference = nullptr;
    QVRectangle rect {};
    QVObjectHandle menu_opener;
    if (IsMenuMode(mode)) {
        QVObject* object = context.GetObject();
        if (object == nullptr || object->GetType() != kQVObjectTypeButton || !object->OpenMenu(*target)) {
            context.Throw(kQVExecErrorMenuMode);
            return;
        }
        menu_opener.SetObject(object);
        rect = RectangleOnScreen(*object);
    } else {
        QVStack* own = ScriptStack(context);
        reference = own != nullptr && own->IsOpen() ? own : QVInterfaceGetReferenceStack(target);
        rect = reference != nullptr ? reference->GetRect() : target->GetRect();
    }

    // 3. A stack whose style asks for a mode opens in it.
    bool with_window = window != nullptr || this_stack;
    uint32_t style = target->GetStyle();
    if (mode == kQVStackModeFromStyle && style >= 1 && style <= 7 && !with_window
        && !target->IsOpen())
        mode = style + 2;

    // 5. Another stack's window.
    bool took_over = false;
    if (!with_window) {
        if (mode > kQVStackModeToplevel && mode != kQVStackModeFromStyle) g_screenLock = 0;
    } else {
        QVStack* window_stack = nullptr;
        uint32_t id = 0;
        if (this_stack)
            window_stack = AsStack(g_defaultStack.GetObject());
        else if (ParseWindowId(window, id))
            window_stack = FindStackByWindowId(id);
        if (window_stack == nullptr && !this_stack) window_stack = FindStackByText(context, window);
        if (window_stack == nullptr || !window_stack->IsOpen()) {
            context.Throw(kQVExecErrorGoWindow, window);
            return;
        }
        if (window_stack != target) {
            QV_TRY_EXEC(TakeOverWindow(context, *target, *window_stack, *card, mode));
            took_over = true;
        }
    }
    if (!held_card.IsValid() || !held_stack.IsValid()) return;

    // 6. A sheet or drawer is never its own parent.
    QVStack* parent = IsAttachedMode(mode) ? reference : nullptr;
    if (parent == target) {
        context.Throw(kQVExecErrorGoWindow);
        return;
    }

    // 7. An invisible go hides the stack's window first.
    if (!visible && target->IsVisible(false)) {
        target->DestroyWindow();
        target->SetFlagOff(kQVObjectFlagVisible);
    }

    // 8. The card becomes current and the stack opens.
    bool opened;
    {
        OpenScope scope(context);
        opened = target->SetCurrentCard(card, kQVCardMoveRecord | kQVCardMoveDynamic);
        if (opened && held_stack.IsValid())
            opened = target->OpenInMode(rect, mode, parent, 0, 0) == 1;
    }
    if (!held_stack.IsValid()) return;

    // 9. A stack that took over a window is resumed.
    if (took_over)
        target->Message(kQVNameResumeStack, nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);

    // 10. A toplevel stack becomes the default stack.
    uint32_t now = target->GetMode();
    if (now == kQVStackModeEditable || now == kQVStackModeToplevel) g_defaultStack = held_stack;

    // A menu that did not open is not held open by its button.
    if (!opened) {
        if (QVObject* opener = menu_opener.GetObject()) opener->QVObject::CloseMenu(false, true);
    }

    // 11. An abort or a failed open ends with status 0.
    if (!opened || CheckAbort()) Failed(context);
}

} // namespace

void QVInterfaceGoCard(
    QVExecContext& context, QVCard* card, uint32_t mode, bool visible, bool this_stack)
{
    GoCard(context, card, nullptr, mode, visible, this_stack);
}

void QVInterfaceGoCardInWindow(
    QVExecContext& context, QVCard* card, QVStringRef window, bool visible, bool this_stack)
{
    GoCard(context, card, window, kQVStackModeFromStyle, visible, this_stack);
}

void QVInterfaceGoRecentCard(QVExecContext& context, int32_t steps)
{
    OpenScope scope(context);
    QVRecentCards().Move(int16_t(steps));
}

void QVInterfaceGoRecentEnd(QVExecContext& context, bool oldest)
{
    OpenScope scope(context);
    QVRecentCards().MoveToEnd(oldest ? QVCardHistory::End::Oldest : QVCardHistory::End::Newest);
}

QVStack* QVInterfaceGetHomeStack()
{
    auto home = QVRuntimeServicesGet().home_stack;
    return home != nullptr ? AsStack(home()) : nullptr;
}

void QVInterfaceGoHome(QVExecContext& context, QVCard* card)
{
    QVStack* stack = card != nullptr ? QVStackOf(*card) : nullptr;
    QVStack* current = AsStack(g_defaultStack.GetObject());
    if (stack != nullptr && current != nullptr && current != stack) {
        current->Close();
        current->ReleaseIfUnused();
    }
    QVInterfaceGoCard(context, card, kQVStackModeFromStyle, true, false);
}

void QVInterfacePushCurrentCard(QVExecContext& context)
{
    QVStack* stack = AsStack(g_defaultStack.GetObject());
    if (stack != nullptr) QVInterfacePushCard(context, stack->GetCurrentCard());
}

void QVInterfacePushRecentCard(QVExecContext& context)
{
    QVInterfacePushCard(context, QVRecentCards().Peek(-1));
}

void QVInterfacePushCard(QVExecContext&, QVCard* card)
{
    QVPushedCards().Push(card);
}

namespace {

// The last pushed card, or the home stack's current card.
QVCard* PopCard()
{
    QVCard* card = QVPushedCards().Pop();
    if (card != nullptr) return card;
    QVStack* home = QVInterfaceGetHomeStack();
    return home != nullptr ? home->GetCurrentCard() : nullptr;
}

} // namespace

void QVInterfacePopCard(QVExecContext& context)
{
    QVCard* card = PopCard();
    QVStack* stack = card != nullptr ? QVStackOf(*card) : nullptr;
    if (stack == nullptr) {
        Failed(context);
        return;
    }
    QVObjectHandle held(stack);
    g_defaultStack = held;
    bool opened;
    {
        OpenScope scope(context);
        opened = stack->SetCurrentCard(card, kQVCardMoveRecord);
        if (opened && held.IsValid())
            opened = stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0) == 1;
    }
    if (!opened) Failed(context);
}

bool QVInterfacePopCardToValue(QVExecContext& context, QVStringRef& r_long_id)
{
    QVCard* card = PopCard();
    if (card == nullptr) {
        Failed(context);
        return false;
    }
    if (card->GetNameProperty(kQVNameFormLongId, 0, r_long_id)) return true;
    context.ThrowOutOfMemory();
    return false;
}

namespace {

QVStack* FindMessageBox(QVExecContext& context)
{
    QVStringRef name = nullptr;
    if (!QVStringCreateWithCString("Message Box", &name)) return nullptr;
    QVStack* stack = FindStackByText(context, name);
    QVValueRelease(name);
    return stack;
}

} // namespace

void QVInterfaceShowMessageBox(QVExecContext& context)
{
    QVStack* box = FindMessageBox(context);
    if (box == nullptr) return;
    QVStack* own = ScriptStack(context);
    QVRectangle rect = own != nullptr ? own->GetRect() : box->GetRect();
    QVInterfaceOpenStackWithParent(context, *box, nullptr, rect, kQVStackModePalette, 0, 0);
}

void QVInterfaceHideMessageBox(QVExecContext& context)
{
    QVStack* box = FindMessageBox(context);
    if (box != nullptr) box->Close();
}

void QVInterfaceCloseStack(QVExecContext&, QVStack* stack)
{
    if (stack == nullptr) stack = AsStack(g_defaultStack.GetObject());
    if (stack == nullptr) return;
    stack->Close();
    stack->ReleaseIfUnused();
}

void QVInterfaceStartEditingGroup(QVExecContext& context, QVObject* group)
{
    QVStack* stack = QVStackOf(*group);
    if (stack == nullptr || stack->IsCantModify()) {
        context.Throw(kQVExecErrorCantModify);
        return;
    }
    stack->StartEditingGroup(static_cast<QVGroup*>(group));
}

void QVInterfaceStopEditingGroup(QVExecContext&, QVObject* group)
{
    QVStack* stack = QVStackOf(*group);
    if (stack != nullptr) stack->StopEditingGroup();
}

void QVInterfaceStopEditingDefaultStack(QVExecContext&)
{
    QVStack* stack = AsStack(g_defaultStack.GetObject());
    if (stack != nullptr) stack->StopEditingGroup();
}

void QVInterfaceRemoveGroupFromCard(
    QVExecContext& context, QVObject* group, uint32_t, QVObject* card)
{
    QVObject* parent = group->GetParent();
    if (parent != nullptr && parent->GetType() == kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorSharedInGroup);
        return;
    }
    static_cast<QVCard*>(card)->RemoveObject(group);
    group->SetFlagOn(kQVObjectFlagSharedGroup);
}

namespace {

QVPopupWidgetService s_popup_widget = nullptr;

} // namespace

void QVInterfaceSetPopupWidgetService(QVPopupWidgetService service)
{
    s_popup_widget = service;
}

void QVInterfacePopupWidget(
    QVExecContext& context, QVNameRef kind, const QVPoint* point, QVArrayRef properties)
{
    const QVPoint location = point != nullptr ? *point : g_mousePoint;
    QVValueRef value = nullptr;
    if (s_popup_widget != nullptr && s_popup_widget(context, kind, location, properties, &value)
        && value != nullptr && !QVValueIsEmpty(value)) {
        context.ClearResult();
        context.SetItToValue(value);
        QVValueRelease(value);
        return;
    }
    QVValueRelease(value);
    context.SetItToEmpty();
    context.SetResultToCString("Cancel");
}
