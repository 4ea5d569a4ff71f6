// Popup widgets: a widget of some kind shown in a popup window of its own,
// a nested event loop that waits until it closes, and the value it closed
// with. The popup's stack holds the one widget control; a click outside the
// widget closes it with nothing.

#include "QVWidgetPopup.h"

#include "QVWidgetModule.h"
#include "QVWidgetObjects.h"

#include "QVCanvasInternal.h"
#include "QVEngineModule.h"
#include "QVExtensionRegistry.h"
#include "QVExtensionValues.h"
#include "QVStackNavigation.h"
#include "QVWidget.h"

#include "QVButton.h"

#include "QVCard.h"
#include "QVEngineUtil.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVValueUtil.h"

#include "QVContext.h"
#include "QVGraphicsLayer.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kPopupMode = 8;
// The popup's window takes the rectangle it is given, not the mouse's place.
constexpr int32_t kPopupAtRect = 1;
// A popup's stack and card are the engine's own, not the user's.
constexpr uint32_t kExtraEngineObject = 1;
// The nested loop wakes at least this often to look at the stack.
constexpr double kPopupWaitSeconds = 10.0;

// Lives for one QVWidgetPopup call, which creates it, opens it, waits for it to close, takes the
// result and deletes it. Closing and deleting are separate on purpose: a click or module code only
// closes the stack, so neither frees the popup while its own handlers are still running.
class QVPopupWidgetStack final : public QVStack {
public:
    QVPopupWidgetStack()
    {
        SetNameFromCString("Popup Widget");
        SetExtraFlag(true, kExtraEngineObject);
        // If no card can be made the constructor still finishes; CreateWidget then finds no
        // current card and reports out of memory.
        if (QVCard* card = EnsureCard()) {
            SetCurrentCard(card);
            card->SetParent(this);
            card->SetExtraFlag(true, kExtraEngineObject);
        }
    }

    ~QVPopupWidgetStack() override { QVValueRelease(m_result); }

    // Takes back the active menu role that OpenPopup claimed. A press outside, a close from module
    // code and DeletePopup all come through here.
    void Close() override
    {
        QVStack::Close();
        if (const auto set_active = QVRuntimeServicesGet().set_active_menu) set_active(nullptr);
    }

    // A press outside the widget closes the popup with nothing: one in
    // another window, or in this one beside the widget.
    bool MouseDown(uint32_t button) override
    {
        // Both tests are needed: the mouse point counts only if the mouse is over this stack. The
        // edges are half-open, so for a widget at x 0 with width 100, x 99 is inside and x 100
        // closes the popup.
        if (m_widget != nullptr && g_mouseStack.GetObject() == this) {
            const QVRectangle rect = m_widget->GetRect();
            const QVPoint at = g_mousePoint;
            if (at.x >= rect.x && at.y >= rect.y && at.x < rect.x + rect.width
                && at.y < rect.y + rect.height)
                return QVStack::MouseDown(button);
        }
        Close();
        return true;
    }

    // The popup's window shows only what its widget draws: its other
    // pixels are transparent.
    bool IsOpaque() const override { return false; }

    void Render(QVContext& context, const QVRectangle& rect) override
    {
        // The rectangle is cleared before the widget draws, since a window that isn't opaque would
        // otherwise keep old pixels where the widget paints nothing. Saving and restoring the
        // context keeps the clear blend mode from reaching the widget's own drawing.
        QVGContext* gcontext = nullptr;
        if (context.LockGContext(gcontext)) {
            QVGContextSave(gcontext);
            QVGContextSetBlendMode(gcontext, kQVGBlendModeClear);
            QVGContextBeginPath(gcontext);
            QVGContextAddRectangle(gcontext, QVUtilRectangleToFloatRect(rect));
            QVGContextFill(gcontext);
            QVGContextRestore(gcontext);
            context.UnlockGContext(gcontext);
        }
        if (m_widget != nullptr)
            m_widget->Draw(context, rect, QVDrawIsolation::Isolated, QVDrawSprite::No);
    }

    // The order matters: the widget must exist and have its properties before it can be asked for
    // a preferred size, and the size must be known before the window opens. On false the stack may
    // be half built, and the caller deletes it whole.
    bool OpenPopup(QVNameRef kind, QVPoint location, QVArrayRef properties)
    {
        if (!CreateWidget(kind, properties)) return false;
        uint32_t width = 0, height = 0;
        if (!GetPreferredSize(width, height)) {
            // False from GetPreferredSize has two meanings. With an error pending the popup fails;
            // without one the module stated no size and the control keeps the size it already has.
            if (QVErrorIsPending()) return false;
            width = m_widget->GetRect().width;
            height = m_widget->GetRect().height;
        }
        const auto clamp16 = [](uint32_t value) { return uint16_t(std::min<uint32_t>(value, 65535)); };
        if (const auto set_active = QVRuntimeServicesGet().set_active_menu) set_active(this);
        // The widget sits at the stack's origin, while the window gets the same size at the
        // requested location. Sizes are capped to 16 bits first, because a plain cast would wrap:
        // 70000 would become 4464 instead of 65535.
        m_widget->ChangeRect(QVRectangle { 0, 0, clamp16(width), clamp16(height) });
        const QVRectangle rect { location.x, location.y, clamp16(width), clamp16(height) };
        SetRectValue(rect);
        return OpenInMode(rect, kPopupMode, nullptr, kPopupAtRect, 0) == 1;
    }

    QVWidget* GetWidget() const { return m_widget; }

    // A later result replaces an earlier one. Null is stored as the null value, so TakeResult
    // hands out a real value either way.
    void SetResult(QVValueRef value)
    {
        QVValueRelease(m_result);
        m_result = QVValueRetain(value != nullptr ? value : kQVNull);
    }

    // A new reference: the null value when nothing was set.
    QVValueRef TakeResult()
    {
        // The reference moves to the caller and the field is cleared, so the destructor doesn't
        // release it a second time.
        QVValueRef result = m_result != nullptr ? m_result : QVValueRetain(kQVNull);
        m_result = nullptr;
        return result;
    }

private:
    bool CreateWidget(QVNameRef kind, QVArrayRef properties)
    {
        if (m_widget != nullptr) return true;
        QVCard* card = GetCurrentCard();
        auto* widget = new (std::nothrow) QVWidget();
        if (widget == nullptr || card == nullptr) {
            delete widget;
            return QVErrorThrowOutOfMemory();
        }
        widget->SetParent(this);
        widget->Bind(kind, nullptr);
        // Until this succeeds the control belongs to this function and must be deleted here;
        // afterwards the card owns it and later failures must leave it alone.
        if (!widget->AttachToOwner(*card, QVPlacement::Keep, QVAttachVisibility::Keep)) {
            delete widget;
            return QVErrorThrowOutOfMemory();
        }
        m_widget = widget;
        // An unknown kind shows up only here, as a control that stayed unbound. The control
        // remains on the card and goes away with the stack.
        if (!widget->IsBound())
            return QVErrorThrowGenericWithMessage(
                QVSTR("unknown module '%{module}'"), "module", kind, nullptr);
        if (properties == nullptr) return true;
        // Each property is set as extension code sets one of a script
        // object: built-in names on the control, others on the module.
        QVValueRef object = nullptr;
        if (!QVEngineScriptObjectCreate(widget, 0, &object)) return false;
        uintptr_t iterator = 0;
        QVNameRef key = nullptr;
        QVValueRef value = nullptr;
        // Stops at the first property that raises an error; those set before it stay set, which
        // doesn't matter because the popup is then discarded.
        while (!QVErrorIsPending() && QVArrayIterate(properties, &iterator, &key, &value))
            QVEngineExecSetPropertyOfScriptObject(value, QVNameGetString(key), object);
        QVValueRelease(object);
        return !QVErrorIsPending();
    }

    // The module's "preferredSize": a list of two numbers. False with no
    // error when the module gives none.
    bool GetPreferredSize(uint32_t& r_width, uint32_t& r_height)
    {
        QVValueRef root = m_widget->GetRoot();
        if (root == nullptr || !QVWidgetHasProperty(root, QVNAME("preferredSize"), nullptr))
            return false;
        QVValueRef size = nullptr;
        if (!QVWidgetGetProperty(root, QVNAME("preferredSize"), &size)) return false;
        if (size == nullptr || QVValueIsEmpty(size)) {
            QVValueRelease(size);
            return false;
        }
        QVValueRef first = nullptr, second = nullptr;
        const QVTypeInfoRef type = QVValueGetTypeInfo(size);
        // The elements are borrowed from the list or array, so only the container is released, and
        // only after both numbers have been copied out.
        if (type == kQVProperListTypeInfo && QVProperListGetLength(QVProperListRef(size)) == 2) {
            first = QVProperListFetchElementAtIndex(QVProperListRef(size), 0);
            second = QVProperListFetchElementAtIndex(QVProperListRef(size), 1);
        } else if (type == kQVArrayTypeInfo && QVArrayGetCount(QVArrayRef(size)) == 2) {
            // An array must hold exactly two entries, under the keys 1 and 2. If either is missing
            // both are dropped, and the size format error below is raised.
            if (!QVArrayFetchValue(QVArrayRef(size), false, QVNAME("1"), &first)
                || !QVArrayFetchValue(QVArrayRef(size), false, QVNAME("2"), &second))
                first = second = nullptr;
        }
        const bool numbers = first != nullptr && second != nullptr
            && QVValueGetTypeInfo(first) == kQVNumberTypeInfo
            && QVValueGetTypeInfo(second) == kQVNumberTypeInfo;
        if (numbers) {
            const double width = QVNumberFetchAsReal(QVNumberRef(first));
            const double height = QVNumberFetchAsReal(QVNumberRef(second));
            // Checked before the cast, since converting an out-of-range double to an integer is
            // undefined. For example 120.7 gives 120, 1000000 gives 65535, and -5, NaN or infinity
            // give 0.
            r_width = std::isfinite(width) && width > 0 ? uint32_t(std::min(width, 65535.0)) : 0;
            r_height = std::isfinite(height) && height > 0 ? uint32_t(std::min(height, 65535.0)) : 0;
        }
        QVValueRelease(size);
        if (!numbers) {
            // Reached by a value of the wrong type, a wrong count such as three numbers, or an
            // element that isn't a number. An empty value was already accepted as no preference.
            QVErrorCreateAndThrow(QVWidgetSizeFormatErrorType(), nullptr);
            return false;
        }
        return true;
    }

    // Owned by the card.
    QVWidget* m_widget { nullptr };
    QVValueRef m_result { nullptr };
};

QVPopupWidgetStack* s_current_popup = nullptr;

// One turn of a nested loop: the run's interface state, a pending redraw,
// pending signals, then a wait for the next event.
void RunNestedTurn()
{
    QVUtilExecStateReset(true);
    if (const auto flush = QVRuntimeServicesGet().flush_pending) flush(1);
    QVScreen* screen = QVScreenGet();
    screen->SendPendingSignals();
    // Returns after any event so that the caller's loop can check again whether its popup or menu
    // is still open.
    screen->Wait(kPopupWaitSeconds, QVWaitDispatch::Yes, QVWaitEnd::OnAnyEvent);
}

void DeletePopup(QVPopupWidgetStack* stack)
{
    // The previous lock value is put back rather than zero, so a caller that already held the lock
    // keeps it.
    const uint8_t lock = g_messageLock;
    g_messageLock = 1;
    // Normally closed by now; still open when opening failed partway or when quitting ended the
    // wait.
    if (stack->IsOpen()) stack->Close();
    // Taken off the menu stacks before deletion, so that no pointer to the freed stack is left
    // there.
    if (const auto remove = QVRuntimeServicesGet().remove_menu_stack) remove(*stack);
    delete stack;
    g_messageLock = lock;
}

// The popup whose widget control hosts the current widget, or null.
QVPopupWidgetStack* PopupOfCurrentWidget()
{
    QVValueRef widget = QVWidgetGetCurrent();
    if (widget == nullptr || s_current_popup == nullptr) return nullptr;
    QVWidget* host = QVWidgetGetHost(widget);
    // Compared by control, not by widget, so code running in a child widget placed inside the
    // popup's root also counts as being in the popup.
    return host != nullptr && host == s_current_popup->GetWidget() ? s_current_popup : nullptr;
}

QVPoint ClampedCardPoint(QVValueRef widget, QVCanvasPointRef point)
{
    const QVGPoint at = QVCanvasPointGetQVGPoint(point);
    float x = at.x, y = at.y;
    QVWidgetMapToCard(widget, x, y);
    const auto clamp = [](float value) {
        // Written as a negated comparison so that NaN fails it too and becomes -32768 instead of
        // reaching the cast. In range, the cast drops the fraction: 12.9 gives 12 and -3.5 gives
        // -3.
        if (!(value >= -32768.0f)) return int16_t(-32768);
        if (value > 32767.0f) return int16_t(32767);
        return int16_t(value);
    };
    return QVPoint { clamp(x), clamp(y) };
}

// Bridges the two error styles: failures inside are pending errors, which are turned into errors
// of the script's context. The result is also converted for script use, and is handed over only if
// that works.
bool PopupFromScript(QVExecContext& context, QVNameRef kind, QVPoint location,
    QVArrayRef properties, QVValueRef* r_value)
{
    QVValueRef result = nullptr;
    if (!QVWidgetPopup(kind, location, properties, &result)) {
        QVExtensionThrowPendingError(context);
        return false;
    }
    if (!QVExtensionValueToScript(context, result)) {
        QVValueRelease(result);
        QVExtensionThrowPendingError(context);
        return false;
    }
    *r_value = result;
    return true;
}

} // namespace

bool QVWidgetPopup(QVNameRef kind, QVPoint location, QVArrayRef properties, QVValueRef* r_result)
{
    // The location is read in the coordinates of the stack under the mouse and converted to global
    // ones, which the popup's window needs. With no stack under the mouse it is used unchanged.
    QVObject* mouse_stack = g_mouseStack.GetObject();
    if (mouse_stack != nullptr && mouse_stack->GetType() == kQVObjectTypeStack)
        location = static_cast<QVStack*>(mouse_stack)->StackToGlobalPoint(location);
    auto* stack = new (std::nothrow) QVPopupWidgetStack();
    if (stack == nullptr) return QVErrorThrowOutOfMemory();
    // Popups can nest: when a widget in popup A opens B, B is current until it ends, then A is
    // again. Both exits below must restore this.
    QVPopupWidgetStack* previous = s_current_popup;
    // Set before opening, because module code run while properties are applied may already ask
    // whether it is in a popup.
    s_current_popup = stack;
    stack->SetParent(g_dispatcher);
    if (const auto append = QVRuntimeServicesGet().append_menu_stack) append(*stack);
    if (!stack->OpenPopup(kind, location, properties)) {
        // The error stays pending for the caller.
        QVErrorRef error = nullptr;
        // The error is set aside while the popup is torn down, so the cleanup doesn't run with it
        // pending, and is then thrown again.
        const bool caught = QVErrorCatch(&error);
        DeletePopup(stack);
        s_current_popup = previous;
        if (caught) QVErrorThrow(error);
        QVValueRelease(error);
        return false;
    }
    // Blocks here while events keep being handled; ends when something closes the stack or the
    // engine is quitting.
    while (stack->IsOpen() && g_quitFlag == 0)
        RunNestedTurn();
    // Must come before DeletePopup, whose destructor call would release the stored result.
    QVValueRef result = stack->TakeResult();
    DeletePopup(stack);
    s_current_popup = previous;
    *r_result = result;
    return true;
}

void QVWidgetPopupInstall()
{
    QVInterfaceSetPopupWidgetService(PopupFromScript);
}

// ---- the widget module's popup functions --------------------------------------

QVValueRef QVWidgetExecPopupMenuAtLocation(QVStringRef menu, QVCanvasPointRef location)
{
    // The host card is needed to hold the menu button, so a widget without a control, stack or
    // card fails with the same error as having no current widget.
    QVValueRef widget = QVWidgetGetCurrent();
    if (widget == nullptr) {
        QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
        return nullptr;
    }
    QVWidget* host = QVWidgetGetHost(widget);
    QVStack* stack = host != nullptr ? QVStackOf(*host) : nullptr;
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr) {
        QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
        return nullptr;
    }
    // The menu is a hidden popup menu button of the host's card, made and
    // deleted without telling scripts; its pick comes back here.
    struct Receiver final : QVButtonPickReceiver {
        ~Receiver() override { QVValueRelease(item); }
        void Picked(QVStringRef picked) override
        {
            // Keeps its own reference to the latest pick and drops an earlier one.
            QVValueRelease(item);
            item = static_cast<QVStringRef>(QVValueRetain(picked));
        }
        QVStringRef item { nullptr };
    } receiver;
    auto* button = new (std::nothrow) QVButton();
    if (button == nullptr) return QVErrorThrowOutOfMemory(), nullptr;
    const uint8_t lock = g_messageLock;
    g_messageLock = 1;
    const bool attached
        = button->AttachToOwner(*card, QVPlacement::Keep, QVAttachVisibility::Hidden);
    g_messageLock = lock;
    if (!attached) {
        delete button;
        return QVErrorThrowOutOfMemory(), nullptr;
    }
    // Handlers running in the nested loop may delete the button, so after the wait the raw pointer
    // is used only while this handle is valid.
    QVObjectHandle held(button);
    button->SetPickReceiver(&receiver);
    button->SetStyleValue(kQVButtonStyleMenu);
    button->SetMenuMode(kQVButtonMenuPopup);
    button->SetMenuText(menu != nullptr ? menu : kQVEmptyString);
    // A popup menu opens at the pointer: at the location given (card
    // coordinates), else where the last click was.
    const QVPoint saved_point = g_mousePoint;
    QVObjectHandle saved_stack(g_mouseStack.GetObject());
    // The pointer position and mouse stack are replaced just for the OpenMenu call and restored at
    // once, so that the nested loop works with the real mouse state.
    g_mousePoint = location != nullptr ? ClampedCardPoint(widget, location) : g_clickPoint;
    g_mouseStack.SetObject(stack);
    button->OpenMenu(false);
    g_mousePoint = saved_point;
    g_mouseStack.SetObject(saved_stack.GetObject());
    while (held.IsValid() && button->IsMenuOpen() && g_quitFlag == 0)
        RunNestedTurn();
    if (held.IsValid()) {
        // The receiver lives in this function's frame, so it is detached first; closing the menu
        // can then neither change the pick nor reach it after return.
        button->SetPickReceiver(nullptr);
        g_messageLock = 1;
        button->CloseMenu(false, true);
        button->Delete();
        g_messageLock = lock;
    }
    // Nothing picked gives null with no error raised.
    if (receiver.item == nullptr) return nullptr;
    // A second reference for the caller, as the receiver's destructor releases its own.
    return QVValueRetain(receiver.item);
}

QVValueRef QVWidgetExecPopupAtLocationWithProperties(
    QVStringRef kind, QVCanvasPointRef location, QVArrayRef properties)
{
    QVValueRef widget = QVWidgetGetCurrent();
    if (widget == nullptr) {
        QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
        return nullptr;
    }
    QVNameRef name = nullptr;
    if (!QVNameCreate(kind, &name)) return nullptr;
    QVValueRef result = nullptr;
    const bool shown = QVWidgetPopup(name, ClampedCardPoint(widget, location),
        properties != nullptr ? properties : kQVEmptyArray, &result);
    QVValueRelease(name);
    if (!shown) return nullptr;
    // Dismissing the popup and closing it with the null value look the same to the caller: null,
    // with no error pending.
    if (result == kQVNull) {
        QVValueRelease(result);
        return nullptr;
    }
    return result;
}

QVValueRef QVWidgetExecPopupAtLocation(QVStringRef kind, QVCanvasPointRef location)
{
    return QVWidgetExecPopupAtLocationWithProperties(kind, location, kQVEmptyArray);
}

void QVWidgetEvalIsPopup(bool* r_popup)
{
    if (QVWidgetGetCurrent() == nullptr) {
        QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
        return;
    }
    *r_popup = PopupOfCurrentWidget() != nullptr;
}

void QVWidgetExecClosePopupWithResult(QVValueRef result)
{
    if (QVWidgetGetCurrent() == nullptr) {
        QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
        return;
    }
    QVPopupWidgetStack* popup = PopupOfCurrentWidget();
    // Outside a popup this does nothing and raises no error, unlike a call with no current widget.
    if (popup == nullptr) return;
    // Stored before closing, since QVWidgetPopup takes whatever is there once its loop sees the
    // stack closed. The stack itself is deleted there, not here.
    popup->SetResult(result);
    popup->Close();
}

void QVWidgetExecClosePopup()
{
    QVWidgetExecClosePopupWithResult(kQVNull);
}
