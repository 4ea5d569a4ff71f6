// Widget values, their module instances and trees: creation and OnCreate,
// destruction and OnDestroy, handler calls in the host's context, open and
// close, painting on a canvas, hit testing, placing children, redraws,
// timers and module properties.

#include "QVWidgetObjects.h"

#include "QVCanvasInternal.h"
#include "QVExtensionRegistry.h"
#include "QVWidget.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVNativeLayer.h"
#include "QVObject.h"
#include "QVScreen.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVTypeInfo.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Timer state of one widget. Scheduling sets the first bit and clears the second; firing clears
// the first. A timer that fires under an edit tool sets the second, which is used up when the
// browse tool returns.
enum : uint8_t {
    kFlagTimerScheduled = 1u << 0,
    kFlagTimerDeferred = 1u << 1,
};

// Lives in the payload of the custom value, so it is built by placement new in NewValue and taken
// apart by hand in DestroyWidget. A new field with a destructor needs a line there too.
struct WidgetRecord {
    // Null until Create has made it, and again after a failed OnCreate or during the end of
    // destruction. CallRaw treats null as nothing to call.
    QVScriptInstanceRef instance;
    // Ordered from bottom to top, and null until the first child is placed. The list holds
    // references to the children, while their owner pointers back are plain.
    QVProperListRef children;
    // Null until the first annotation is stored.
    QVArrayRef annotations;
    uint8_t flags;
    bool root;
    // Used for children; a root answers from its control's disabled flag instead.
    bool disabled;
    // A root's control; a child's frame and owner (not counted).
    QVObjectHandle host;
    // Left, top, width and height, with the origin relative to the owner's top left corner.
    float frame[4];
    QVValueRef owner;
};

// Made by QVWidgetTypesInitialize and released by QVWidgetTypesFinalize; the getters below lend
// them without adding a reference.
QVTypeInfoRef s_widget_type = nullptr;
QVTypeInfoRef s_no_current_error = nullptr;
QVTypeInfoRef s_size_format_error = nullptr;
// The widget whose code is running, or null outside such code. It is not retained; whoever changes
// it puts the former value back afterwards.
QVValueRef s_current = nullptr;
// While above zero, handlers run without a script context.
uint32_t s_script_access_refused = 0;

// The value must be one made by NewValue: the cast is unchecked, and a null or foreign value would
// be read as a record.
WidgetRecord& RecordOf(QVValueRef widget)
{
    return *static_cast<WidgetRecord*>(QVCustomValueGetPayload(widget));
}

void DestroyWidget(QVValueRef value);

// A widget has identity, so a copy is the same value. With release set the caller's own reference
// is passed on; otherwise one is added.
bool CopyWidget(QVValueRef value, bool release, QVValueRef* r_value)
{
    *r_value = release ? value : QVValueRetain(value);
    return true;
}

bool WidgetsEqual(QVValueRef value, QVValueRef other)
{
    return value == other;
}

// Equality is identity, so the address serves as the hash source, with its high half folded into
// the low one.
uint32_t HashWidget(QVValueRef value)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(value);
    return uint32_t(bits ^ (bits >> 32));
}

bool DescribeWidget(QVValueRef, QVStringRef* r_description)
{
    return QVStringCreateWithCString("<widget>", r_description);
}

// The entries are matched by position, so their order must follow the callback structure.
const QVCustomValueCallbacks kWidgetCallbacks = { kQVCustomValueFlagUnique, DestroyWidget,
    CopyWidget, WidgetsEqual, HashWidget, DescribeWidget, nullptr, nullptr };

// Used where a failure is an ordinary answer, so that a pending error does not surface in a later,
// unrelated call. The caught error is a reference of ours and must be released.
void DropError()
{
    QVErrorRef error = nullptr;
    if (QVErrorCatch(&error)) QVValueRelease(error);
}

// The pending error as a script error of the control, through its error
// dialog.
void ReportPendingError(QVWidget& control)
{
    QVExecContext context(&control, nullptr, nullptr);
    QVExtensionThrowPendingError(context);
    control.SendErrorDialog();
}

// Calls the handler with no change to stack, target or access count; the public callers add those.
// False means an error is still pending. The early exits leave r_result untouched, so callers set
// it to null beforehand.
bool CallRaw(QVValueRef widget, const char* handler, QVValueRef* arguments, uint32_t count,
    QVValueRef* r_result)
{
    WidgetRecord& record = RecordOf(widget);
    if (record.instance == nullptr) return true;
    QVNameRef name = nullptr;
    if (!QVNameCreateWithNativeChars(handler, uint32_t(strlen(handler)), &name)) return false;
    QVValueRef result = nullptr;
    const bool called = QVScriptCallHandlerOfInstanceIfFound(
        record.instance, name, arguments, count, r_result != nullptr ? &result : nullptr);
    QVValueRelease(name);
    if (r_result != nullptr) *r_result = called ? result : nullptr;
    return called;
}

// Copies the pointers so that a handler which places or unplaces children does not shift the
// caller's loop. No references are taken: an entry lives as long as the list or someone else holds
// it.
void ChildList(WidgetRecord& record, std::vector<QVValueRef>& r_children)
{
    r_children.clear();
    if (record.children == nullptr) return;
    const uint32_t count = QVProperListGetLength(record.children);
    for (uint32_t i = 0; i < count; i++)
        r_children.push_back(QVProperListFetchElementAtIndex(record.children, i));
}

// Runs when the last reference goes. A value whose Create failed has no instance, so it skips
// OnDestroy and goes straight to the final releases.
void DestroyWidget(QVValueRef value)
{
    WidgetRecord& record = RecordOf(value);
    if (record.instance != nullptr) {
        QVWidgetCancelTimer(value);
        if (record.children != nullptr) {
            const uint32_t count = QVProperListGetLength(record.children);
            // Children may outlive this widget when others hold them. Their plain owner pointers
            // must be cleared before the list is released, or a later walk up the tree would
            // follow a dead pointer.
            for (uint32_t i = 0; i < count; i++)
                RecordOf(QVProperListFetchElementAtIndex(record.children, i)).owner = nullptr;
            QVValueRelease(record.children);
            record.children = nullptr;
        }
        // The value is being destroyed: OnDestroy must not keep it.
        s_script_access_refused++;
        // There may be no control left to show an error, so a failure here is dropped.
        if (!CallRaw(value, "OnDestroy", nullptr, 0, nullptr)) DropError();
        s_script_access_refused--;
        QVScriptReleaseInstance(record.instance);
        record.instance = nullptr;
    }
    QVValueRelease(record.annotations);
    // The payload was built by placement new, so the handle's destructor has to be called
    // explicitly.
    record.host.~QVObjectHandle();
}

bool Create(QVValueRef widget, QVNameRef kind)
{
    // The module is lent by the lookup; the instance keeps its own
    // reference.
    QVScriptModuleRef module = nullptr;
    if (!QVScriptLookupModule(kind, &module))
        return QVErrorThrowGenericWithMessage(
            QVSTR("unknown module '%{module}'"), "module", kind, nullptr);
    // Only widget modules make widgets: a library's shared instance must
    // not get a host.
    bool made = QVScriptIsModuleAWidget(module) || QVScriptEnsureModuleIsUsable(module);
    // A module that already counts as a widget skips the first preparation. Another is made usable
    // and then asked again, and is refused if it still is not one. If the preparation itself
    // failed, its own error stays pending.
    if (made && !QVScriptIsModuleAWidget(module)) {
        return QVErrorThrowGenericWithMessage(
            QVSTR("unknown module '%{module}'"), "module", kind, nullptr);
    }
    QVScriptInstanceRef instance = nullptr;
    made = made && QVScriptEnsureModuleIsUsable(module)
        && QVScriptInstantiateModule(module, &instance);
    if (!made) return false;
    // HookBefore receives this pointer and makes it the current widget, so it has to be set before
    // the first handler runs.
    QVScriptSetHostPtrOfInstance(instance, widget);
    // Stored before OnCreate because CallRaw looks here and would otherwise report success without
    // calling anything.
    RecordOf(widget).instance = instance;
    if (!QVWidgetCallHandlerWithoutContext(widget, "OnCreate", nullptr, 0, nullptr)) {
        // Cleared before the release so that DestroyWidget, reached when the caller drops the
        // value, neither sends OnDestroy nor releases the instance a second time.
        RecordOf(widget).instance = nullptr;
        QVScriptReleaseInstance(instance);
        return false;
    }
    return true;
}

// Gives a value with no instance yet; Create must follow.
bool NewValue(bool root, QVValueRef* r_widget)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(s_widget_type, sizeof(WidgetRecord), &value)) return false;
    // The empty braces zero the plain fields. A new child therefore has a frame of 0, 0, 0, 0,
    // which no point can hit until QVWidgetSetFrame gives it a size.
    WidgetRecord* record = new (QVCustomValueGetPayload(value)) WidgetRecord {};
    record->root = root;
    *r_widget = value;
    return true;
}

// The previous widget travels as the token and is restored by HookAfter, so nested calls unwind
// properly: when A's handler calls into B, the current widget goes from A to B and back to A.
void* HookBefore(QVScriptInstanceRef, void* host)
{
    QVValueRef previous = s_current;
    s_current = static_cast<QVValueRef>(host);
    return previous;
}

void HookAfter(QVScriptInstanceRef, void*, void* token)
{
    s_current = static_cast<QVValueRef>(token);
}

} // namespace

// Stops at the first failure. Types already made stay in their statics, where
// QVWidgetTypesFinalize can release them.
bool QVWidgetTypesInitialize()
{
    QVScriptSetWidgetHooks(HookBefore, HookAfter);
    if (!QVNamedCustomTypeInfoCreate(QVNAME("com.tarnwick.widget.Widget"), kQVNullTypeInfo,
            &kWidgetCallbacks, &s_widget_type))
        return false;
    // The message string is ours, so it is released whether or not the type was made.
    auto error_type = [](const char* name, const char* text, QVTypeInfoRef* r_type) {
        QVStringRef message = nullptr;
        if (!QVStringCreateWithCString(text, &message)) return false;
        const bool made = QVNamedErrorTypeInfoCreate(QVNAME(name), QVNAME("widget"), message, r_type);
        QVValueRelease(message);
        return made;
    };
    return error_type("com.tarnwick.widget.NoCurrentWidgetError", "No current widget.",
               &s_no_current_error)
        && error_type("com.tarnwick.widget.WidgetSizeFormatError",
            "Size must be a list of two numbers", &s_size_format_error);
}

// The statics are reset to null as well, so the getters do not hand out released types.
void QVWidgetTypesFinalize()
{
    QVValueRelease(s_widget_type);
    s_widget_type = nullptr;
    QVValueRelease(s_no_current_error);
    s_no_current_error = nullptr;
    QVValueRelease(s_size_format_error);
    s_size_format_error = nullptr;
}

QVTypeInfoRef QVWidgetSizeFormatErrorType()
{
    return s_size_format_error;
}

QVTypeInfoRef QVWidgetGetType()
{
    return s_widget_type;
}

QVTypeInfoRef QVWidgetNoCurrentWidgetErrorType()
{
    return s_no_current_error;
}

// Null when no widget code is running. The reference is lent.
QVValueRef QVWidgetGetCurrent()
{
    return s_current;
}

bool QVWidgetCreateRoot(QVWidget& control, QVNameRef kind, QVValueRef* r_widget)
{
    // The widget types are made with the built-in modules, which a run
    // reads only once it first wants one.
    if (!QVScriptEnsureBuiltinModules()) return false;
    QVValueRef widget = nullptr;
    if (!NewValue(true, &widget)) return false;
    // Set before Create so that OnCreate already has a control behind it, and an error it raises
    // can be shown through that control.
    RecordOf(widget).host = QVObjectHandle(&control);
    if (!Create(widget, kind)) {
        QVValueRelease(widget);
        return false;
    }
    *r_widget = widget;
    return true;
}

// Made without an owner, so QVWidgetGetHost answers null until QVWidgetPlace puts the child into a
// tree with a living control.
bool QVWidgetCreateChild(QVNameRef kind, QVValueRef* r_widget)
{
    QVValueRef widget = nullptr;
    if (!NewValue(false, &widget)) return false;
    if (!Create(widget, kind)) {
        QVValueRelease(widget);
        return false;
    }
    *r_widget = widget;
    return true;
}

// Climbs the owners to the root. The answer is null for a child outside a tree, and also when the
// root's control no longer exists, so callers have to test it.
QVWidget* QVWidgetGetHost(QVValueRef widget)
{
    for (QVValueRef walk = widget; walk != nullptr;) {
        WidgetRecord& record = RecordOf(walk);
        if (record.root) return static_cast<QVWidget*>(record.host.GetObject());
        walk = record.owner;
    }
    return nullptr;
}

QVValueRef QVWidgetGetOwner(QVValueRef widget)
{
    return RecordOf(widget).owner;
}

bool QVWidgetIsRoot(QVValueRef widget)
{
    return RecordOf(widget).root;
}

// A root's frame is read from its control at each call and so follows the control when it moves;
// with the control gone it is all zeros. A child's frame is the stored one.
void QVWidgetGetFrame(QVValueRef widget, float r_frame[4])
{
    WidgetRecord& record = RecordOf(widget);
    if (record.root) {
        QVObject* host = record.host.GetObject();
        const QVRectangle rect = host != nullptr ? host->GetRect() : QVRectangle { 0, 0, 0, 0 };
        r_frame[0] = float(rect.x);
        r_frame[1] = float(rect.y);
        r_frame[2] = float(rect.width);
        r_frame[3] = float(rect.height);
        return;
    }
    for (int i = 0; i < 4; i++)
        r_frame[i] = record.frame[i];
}

void QVWidgetSetFrame(QVValueRef widget, const float frame[4])
{
    WidgetRecord& record = RecordOf(widget);
    // A root's rectangle belongs to its control and is not changed from here.
    if (record.root) return;
    bool changed = false;
    for (int i = 0; i < 4; i++)
        if (record.frame[i] != frame[i]) changed = true;
    // Setting the same frame again sends no message and causes no redraw.
    if (!changed) return;
    for (int i = 0; i < 4; i++)
        record.frame[i] = frame[i];
    // Sent after the store so that the handler reads the new frame. Children are not told: their
    // frames are relative to this widget and have not changed.
    QVWidgetCallHandler(widget, "OnGeometryChanged", nullptr, 0, nullptr);
    QVWidgetRedraw(widget);
}

bool QVWidgetGetDisabled(QVValueRef widget)
{
    WidgetRecord& record = RecordOf(widget);
    if (record.root) {
        QVObject* host = record.host.GetObject();
        return host != nullptr && (host->GetFlags() & kQVObjectFlagDisabled) != 0;
    }
    return record.disabled;
}

void QVWidgetSetDisabled(QVValueRef widget, bool disabled)
{
    WidgetRecord& record = RecordOf(widget);
    // A root takes its state from the control, and an unchanged value sends nothing.
    if (record.root || record.disabled == disabled) return;
    record.disabled = disabled;
    // Sent down the whole subtree, this widget included.
    QVWidgetDispatchToTree(widget, "OnParentPropertyChanged");
}

// Maps the origin through QVWidgetMapFromCard, which yields the negated sum of the offsets, and
// subtracts that. With a root at 100, 50 and a child at 10, 20 the origin becomes -110, -70, so
// the child's point 5, 5 maps to 115, 75.
void QVWidgetMapToCard(QVValueRef widget, float& x_x, float& x_y)
{
    float x = 0, y = 0;
    QVWidgetMapFromCard(widget, x, y);
    x_x -= x;
    x_y -= y;
}

// Takes off each frame's origin from the widget up to its root. With a root at 100, 50 and a child
// at 10, 20 the card point 115, 75 becomes 5, 5 in the child.
void QVWidgetMapFromCard(QVValueRef widget, float& x_x, float& x_y)
{
    for (QVValueRef walk = widget; walk != nullptr; walk = RecordOf(walk).owner) {
        float frame[4];
        QVWidgetGetFrame(walk, frame);
        x_x -= frame[0];
        x_y -= frame[1];
        if (RecordOf(walk).root) break;
    }
}

// Runs the handler with the control as target and its stack as default stack, then restores both.
// Without a host, script access is refused and a failure stays pending for the caller; with one,
// the error is reported or dropped here.
bool QVWidgetCallHandler(QVValueRef widget, const char* handler, QVValueRef* arguments,
    uint32_t count, QVValueRef* r_result)
{
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) {
        s_script_access_refused++;
        const bool called = CallRaw(widget, handler, arguments, count, r_result);
        s_script_access_refused--;
        return called;
    }
    QVObjectHandle saved_stack = g_defaultStack;
    QVObjectHandle saved_target = g_currentTarget;
    // The handler may delete the control, so a handle is kept to find out afterwards whether it
    // still exists.
    QVObjectHandle host_handle(host);
    QVObjectHandle call_stack = host->GetStack();
    g_currentTarget = host_handle;
    g_defaultStack = call_stack;
    const bool called = CallRaw(widget, handler, arguments, count, r_result);
    g_currentTarget = saved_target;
    // The old default stack returns if the handler left the default alone and that stack still
    // exists. A handler that switched stacks on purpose keeps its choice.
    if (g_defaultStack.GetObject() == call_stack.GetObject() && saved_stack.GetObject() != nullptr)
        g_defaultStack = saved_stack;
    if (!called) {
        if (host_handle.GetObject() != nullptr)
            ReportPendingError(*host);
        else
            DropError();
    }
    return called;
}

// Leaves default stack and target alone and refuses script access during the call. OnCreate and
// OnPaint go through here.
bool QVWidgetCallHandlerWithoutContext(QVValueRef widget, const char* handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    s_script_access_refused++;
    const bool called = CallRaw(widget, handler, arguments, count, r_result);
    s_script_access_refused--;
    if (!called) {
        // Looked up after the call, since the handler may have changed the tree or removed the
        // control.
        QVWidget* host = QVWidgetGetHost(widget);
        if (host != nullptr)
            ReportPendingError(*host);
        else
            DropError();
    }
    return called;
}

// True means the event passes on. That is the answer when the widget has no such handler, when the
// call failed, and when the handler returned true; another result stops it. r_failed separates a
// failure from an ordinary pass.
bool QVWidgetDispatchEvent(QVValueRef widget, const char* handler, QVValueRef* arguments,
    uint32_t count, bool& r_failed)
{
    r_failed = false;
    WidgetRecord& record = RecordOf(widget);
    if (record.instance == nullptr) return true;
    QVNameRef name = nullptr;
    QVTypeInfoRef signature = nullptr;
    if (!QVNameCreateWithNativeChars(handler, uint32_t(strlen(handler)), &name)) {
        DropError();
        r_failed = true;
        return true;
    }
    // Asked first because a successful QVWidgetCallHandler does not tell whether a handler was
    // there, and an absent one must let the event pass.
    const bool exported = QVScriptQueryHandlerSignatureOfModule(
        QVScriptGetModuleOfInstance(record.instance), name, &signature);
    QVValueRelease(signature);
    QVValueRelease(name);
    if (!exported) {
        // The failed lookup may leave an error pending, though a missing handler is normal here.
        DropError();
        return true;
    }
    QVValueRef result = nullptr;
    if (!QVWidgetCallHandler(widget, handler, arguments, count, &result)) {
        r_failed = true;
        return true;
    }
    const bool passes = result == kQVTrue;
    QVValueRelease(result);
    return passes;
}

// Goes from owner to children, bottom child first. The child list is read after the widget's own
// handler, so children that handler adds are reached too.
void QVWidgetDispatchToTree(QVValueRef widget, const char* handler)
{
    QVWidgetCallHandler(widget, handler, nullptr, 0, nullptr);
    std::vector<QVValueRef> children;
    ChildList(RecordOf(widget), children);
    for (QVValueRef child : children)
        QVWidgetDispatchToTree(child, handler);
}

namespace {

// The native layer of the control hosting the widget, or null.
QVNativeLayer* HostLayer(QVValueRef widget)
{
    QVWidget* host = QVWidgetGetHost(widget);
    return host != nullptr ? host->GetNativeLayer() : nullptr;
}

} // namespace

// For an owner P with a child C the order is OnOpen P, OnOpen C, OnAttach C, OnAttach P, so an
// owner attaches after its children are ready.
void QVWidgetOpen(QVValueRef widget)
{
    bool ok = QVWidgetCallHandler(widget, "OnOpen", nullptr, 0, nullptr);
    std::vector<QVValueRef> children;
    ChildList(RecordOf(widget), children);
    for (QVValueRef child : children)
        QVWidgetOpen(child);
    // A failed OnOpen skips this widget's OnAttach, but the children have been opened by then. The
    // native layer is attached last, once OnAttach has succeeded.
    if (ok && QVWidgetCallHandler(widget, "OnAttach", nullptr, 0, nullptr)) {
        if (QVNativeLayer* layer = HostLayer(widget)) layer->OnAttach(true);
    }
}

void QVWidgetClose(QVValueRef widget)
{
    // The view goes before the widget hears that it is detached.
    if (QVNativeLayer* layer = HostLayer(widget)) layer->OnAttach(false);
    if (!QVWidgetCallHandler(widget, "OnDetach", nullptr, 0, nullptr)) return;
    std::vector<QVValueRef> children;
    ChildList(RecordOf(widget), children);
    // Children close in the reverse of the order in which they were opened, between this widget's
    // OnDetach and its OnClose.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        QVWidgetClose(*child);
    QVWidgetCallHandler(widget, "OnClose", nullptr, 0, nullptr);
    // Comes last so that a timer scheduled by OnDetach or OnClose is cancelled as well.
    QVWidgetCancelTimer(widget);
}

namespace {

void PaintTree(QVValueRef widget, QVGContext* context)
{
    float frame[4];
    QVWidgetGetFrame(widget, frame);
    QVGContextSave(context);
    // The frame is in the owner's coordinates, so the clip has to come before the translation. It
    // stays in force for the children, which therefore cannot draw outside their owner.
    QVGContextClipToRect(context, QVGRectangle { frame[0], frame[1], frame[2], frame[3] });
    QVGContextTranslate(context, frame[0], frame[1]);
    // A host with a native layer shows its view while live; under the edit
    // tools the view paints itself when it can, else the widget paints.
    QVNativeLayer* layer = HostLayer(widget);
    QVWidget* host = QVWidgetGetHost(widget);
    if (layer == nullptr)
        QVWidgetCallHandlerWithoutContext(widget, "OnPaint", nullptr, 0, nullptr);
    else if (host != nullptr && !host->IsLive()
        && !(layer->GetCanRenderToContext() && layer->RenderToContext(context)))
        QVWidgetCallHandlerWithoutContext(widget, "OnPaint", nullptr, 0, nullptr);
    std::vector<QVValueRef> children;
    ChildList(RecordOf(widget), children);
    // Painted after the widget itself and in list order, so later children lie on top.
    for (QVValueRef child : children)
        PaintTree(child, context);
    // Undoes the clip and translation, so the next sibling starts again from the owner's
    // coordinates.
    QVGContextRestore(context);
}

} // namespace

void QVWidgetPaint(QVValueRef widget, QVGContext* context)
{
    QVCanvasRef previous = nullptr;
    // Makes the context the target of canvas calls from OnPaint. The former canvas is kept and
    // restored, so one paint may happen inside another.
    if (!QVCanvasPush(context, &previous)) {
        DropError();
        return;
    }
    PaintTree(widget, context);
    QVCanvasPop(previous);
}

// Takes a point in the owner's coordinates and gives the topmost, deepest widget there, or null.
QVValueRef QVWidgetHitTest(QVValueRef widget, float x, float y)
{
    float frame[4];
    QVWidgetGetFrame(widget, frame);
    // Left and top edges are inside, right and bottom are outside: a frame with left 10 and width
    // 20 takes x from 10 up to but not including 30. A point outside the owner is not tried on its
    // children, matching the clip used in painting.
    if (x < frame[0] || y < frame[1] || x >= frame[0] + frame[2] || y >= frame[1] + frame[3])
        return nullptr;
    std::vector<QVValueRef> children;
    ChildList(RecordOf(widget), children);
    // Reverse of the painting order, so the child drawn on top wins.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        QVValueRef hit = QVWidgetHitTest(*child, x - frame[0], y - frame[1]);
        if (hit != nullptr) return hit;
    }
    return widget;
}

// Places a new child or moves one already in this owner. Without a relative widget, below means
// the very bottom and otherwise the very top.
bool QVWidgetPlace(QVValueRef owner, QVValueRef child, QVValueRef relative, bool below)
{
    WidgetRecord& record = RecordOf(owner);
    if (record.children == nullptr && !QVProperListCreateMutable(&record.children)) return false;
    auto index_of = [&](QVValueRef widget) -> int64_t {
        const uint32_t count = QVProperListGetLength(record.children);
        for (uint32_t i = 0; i < count; i++)
            if (QVProperListFetchElementAtIndex(record.children, i) == widget) return i;
        return -1;
    };
    int64_t target = below ? 0 : int64_t(QVProperListGetLength(record.children));
    if (relative != nullptr) {
        const int64_t at = index_of(relative);
        if (at < 0)
            return QVErrorThrowGeneric(QVSTR("Relative widget is not a child of this widget"));
        // In a list a, b, c with b as the relative widget, below gives index 1 and above gives
        // index 2.
        target = below ? at : at + 1;
    }
    WidgetRecord& placed = RecordOf(child);
    if (placed.root) return QVErrorThrowGeneric(QVSTR("Widget is already placed inside another widget"));
    if (placed.owner != nullptr) {
        if (placed.owner != owner)
            return QVErrorThrowGeneric(QVSTR("Widget is already placed inside another widget"));
        // A child placed relative to itself is already where it should be.
        if (relative == child) return true;
        const int64_t old = index_of(child);
        if (!QVProperListRemoveElement(record.children, uint32_t(old))) return false;
        // Removing an earlier element shifts the rest down by one. Moving a to the top of a, b, c
        // starts with target 3; after the removal the list is b, c and the target 2, which gives
        // b, c, a.
        if (old < target) target--;
    }
    const bool had_owner = placed.owner != nullptr;
    if (!QVProperListInsertElement(record.children, child, uint32_t(target))) return false;
    // Must precede the open and the redraw, since both find the control by walking up the owners.
    placed.owner = owner;
    QVWidget* host = QVWidgetGetHost(owner);
    // A child that merely changes position is already open and must not get OnOpen again.
    if (!had_owner && host != nullptr && host->IsOpen()) QVWidgetOpen(child);
    QVWidgetRedraw(child);
    return true;
}

bool QVWidgetUnplace(QVValueRef owner, QVValueRef child)
{
    WidgetRecord& record = RecordOf(owner);
    QVWidget* host = QVWidgetGetHost(owner);
    // Closed while the owner is still set, so that the close handlers run with the control as
    // their context.
    if (RecordOf(child).owner == owner && host != nullptr && host->IsOpen()) QVWidgetClose(child);
    const uint32_t count = record.children != nullptr ? QVProperListGetLength(record.children) : 0;
    uint32_t at = count;
    // The search comes after the close because its handlers may have changed the list; an index
    // taken earlier could point at another child.
    for (uint32_t i = 0; i < count; i++)
        if (QVProperListFetchElementAtIndex(record.children, i) == child) at = i;
    if (at == count) return QVErrorThrowGeneric(QVSTR("Widget is not a child of this widget"));
    // Has to happen while the child still has its owner, otherwise QVWidgetRedraw finds no root
    // and does nothing.
    QVWidgetRedraw(child);
    QVWidgetEventsForget(child);
    // The list holds the child: keep it alive until its owner is cleared.
    QVValueRef kept = QVValueRetain(child);
    const bool removed = QVProperListRemoveElement(record.children, at);
    RecordOf(child).owner = nullptr;
    QVValueRelease(kept);
    return removed;
}

// The caller gets a list of its own, empty when there are no children, so changing it does not
// alter the tree.
bool QVWidgetCopyChildren(QVValueRef widget, QVProperListRef* r_children)
{
    WidgetRecord& record = RecordOf(widget);
    if (record.children == nullptr) return QVProperListCreateMutable(r_children);
    return QVProperListCopy(record.children, r_children);
}

// Invalidates the control's whole rectangle, not just the widget's part. A widget outside a tree
// has nothing on screen and is ignored.
void QVWidgetRedraw(QVValueRef widget)
{
    QVValueRef root = widget;
    while (!RecordOf(root).root) {
        root = RecordOf(root).owner;
        if (root == nullptr) return;
    }
    QVWidget* host = QVWidgetGetHost(root);
    if (host != nullptr) host->InvalidateRect(host->GetRect());
}

void QVWidgetScheduleTimer(QVValueRef widget, double seconds)
{
    QVWidget* host = QVWidgetGetHost(widget);
    // Without an open control or a screen the request is ignored and no flag is set.
    if (host == nullptr || !host->IsOpen() || QVScreenGet() == nullptr) return;
    const double milliseconds = seconds * 1000.0;
    // Converting an out of range double to an integer is undefined, so the value is bounded first.
    // 0.5 seconds gives 500; negative, NaN and infinite values give 0; 5000000 seconds would be
    // 5000000000 milliseconds and is held at 4294967295.
    const uint32_t delay = milliseconds <= 0 || !std::isfinite(milliseconds)
        ? 0
        : milliseconds >= 4294967295.0 ? 4294967295u : uint32_t(milliseconds);
    QVScreenGet()->AddTimerWithParameters(host, widget, QVNAME("internal"), delay);
    WidgetRecord& record = RecordOf(widget);
    // A newly scheduled timer replaces one held back by an edit tool.
    record.flags = uint8_t((record.flags | kFlagTimerScheduled) & ~kFlagTimerDeferred);
}

void QVWidgetCancelTimer(QVValueRef widget)
{
    WidgetRecord& record = RecordOf(widget);
    QVWidget* host = QVWidgetGetHost(widget);
    if (host != nullptr && host->IsOpen() && (record.flags & kFlagTimerScheduled) != 0
        && QVScreenGet() != nullptr)
        QVScreenGet()->CancelMessageObject(host, QVNAME("internal"), widget);
    // Both bits go even when no message could be cancelled, so a held back timer does not come
    // back with the browse tool.
    record.flags = uint8_t(record.flags & ~(kFlagTimerScheduled | kFlagTimerDeferred));
}

void QVWidgetTimerFired(QVValueRef widget)
{
    WidgetRecord& record = RecordOf(widget);
    // Cleared before OnTimer runs, because that handler may schedule the next timer and its new
    // flag must survive.
    record.flags = uint8_t(record.flags & ~kFlagTimerScheduled);
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) return;
    if (QVCurrentTool() != QVTool::Browse) {
        // Handlers are not run by timers under an edit tool. The firing is remembered, and
        // QVWidgetToolChanged queues it again.
        record.flags = uint8_t(record.flags | kFlagTimerDeferred);
        return;
    }
    QVWidgetCallHandler(widget, "OnTimer", nullptr, 0, nullptr);
}

void QVWidgetToolChanged(QVValueRef widget, uint32_t tool)
{
    WidgetRecord& record = RecordOf(widget);
    if (tool != uint32_t(QVTool::Browse)) {
        // The dispatch covers the subtree by itself, so there is no recursion on this path. The
        // browse path below recurses instead, as the deferred bit is kept per widget.
        QVWidgetDispatchToTree(widget, "OnStartEditing");
        return;
    }
    if ((record.flags & kFlagTimerDeferred) != 0) {
        record.flags = uint8_t(record.flags & ~kFlagTimerDeferred);
        QVWidget* host = QVWidgetGetHost(widget);
        // Queued with no delay, since the original waiting time has already run out.
        if (host != nullptr && QVScreenGet() != nullptr)
            QVScreenGet()->AddTimerWithParameters(host, widget, QVNAME("internal"), 0);
    }
    std::vector<QVValueRef> children;
    ChildList(record, children);
    for (QVValueRef child : children)
        QVWidgetToolChanged(child, tool);
}

// When asked for, the setter's type is handed over as a reference the caller must release;
// otherwise it is released here. On false r_setter_type is not written.
bool QVWidgetHasProperty(QVValueRef widget, QVNameRef property, QVTypeInfoRef* r_setter_type)
{
    WidgetRecord& record = RecordOf(widget);
    if (record.instance == nullptr) return false;
    QVTypeInfoRef getter = nullptr;
    QVTypeInfoRef setter = nullptr;
    if (!QVScriptQueryPropertyOfModule(
            QVScriptGetModuleOfInstance(record.instance), property, &getter, &setter)) {
        // A missing property is a plain no, so the error of the query is not kept.
        DropError();
        return false;
    }
    QVValueRelease(getter);
    if (r_setter_type != nullptr)
        *r_setter_type = setter;
    else
        QVValueRelease(setter);
    return true;
}

// The widget must have its instance; QVWidgetHasProperty answers false without one. The widget is
// made current around the call, and a failure stays pending for the caller.
bool QVWidgetGetProperty(QVValueRef widget, QVNameRef property, QVValueRef* r_value)
{
    QVValueRef previous = s_current;
    s_current = widget;
    const bool got = QVScriptGetPropertyOfInstance(RecordOf(widget).instance, property, r_value);
    s_current = previous;
    return got;
}

// Same rules as the getter: the former current widget is restored whether or not the property
// could be set.
bool QVWidgetSetProperty(QVValueRef widget, QVNameRef property, QVValueRef value)
{
    QVValueRef previous = s_current;
    s_current = widget;
    const bool set = QVScriptSetPropertyOfInstance(RecordOf(widget).instance, property, value);
    s_current = previous;
    return set;
}

// The state is a count because such calls nest. An OnPaint that creates a child runs that child's
// OnCreate at depth 2, and access stays refused until both have returned.
bool QVWidgetScriptAccessRefused()
{
    return s_script_access_refused > 0;
}

// Answers true in both cases: a missing annotation reads as the null value. The caller gets a
// reference of its own either way.
bool QVWidgetGetAnnotation(QVValueRef widget, QVNameRef name, QVValueRef* r_value)
{
    WidgetRecord& record = RecordOf(widget);
    QVValueRef value = nullptr;
    if (record.annotations != nullptr
        && QVArrayFetchValue(record.annotations, true, name, &value)) {
        *r_value = QVValueRetain(value);
        return true;
    }
    *r_value = QVValueRetain(kQVNull);
    return true;
}

bool QVWidgetSetAnnotation(QVValueRef widget, QVNameRef name, QVValueRef value)
{
    WidgetRecord& record = RecordOf(widget);
    if (record.annotations == nullptr && !QVArrayCreateMutable(&record.annotations)) return false;
    // A null pointer is stored as the null value, so it reads back just like an annotation that
    // was not set.
    return QVArrayStoreValue(
        record.annotations, true, name, value != nullptr ? value : kQVNull);
}

namespace {

// The handler the format "%s%@Of%@" names ("GetHilitedOfElement") when the
// module exports it with the parameter count an accessor of its kind takes;
// the name is a new reference.
bool AccessorName(WidgetRecord& record, const char* verb, QVNameRef property,
    QVNameRef type_name, bool getter, QVNameRef* r_handler, QVTypeInfoRef* r_type)
{
    if (record.instance == nullptr) return false;
    QVStringRef text = nullptr;
    if (!QVStringFormat(&text, "%s%@Of%@", verb, QVNameGetString(property),
            QVNameGetString(type_name))) {
        DropError();
        return false;
    }
    QVNameRef handler = nullptr;
    const bool named = QVNameCreate(text, &handler);
    QVValueRelease(text);
    if (!named) {
        DropError();
        return false;
    }
    QVTypeInfoRef signature = nullptr;
    if (!QVScriptQueryHandlerSignatureOfModule(
            QVScriptGetModuleOfInstance(record.instance), handler, &signature)) {
        DropError();
        QVValueRelease(handler);
        return false;
    }
    // A getter takes the key; a setter takes the key and then the value.
    const uint32_t wanted = getter ? 1 : 2;
    QVResolvedTypeInfo resolved {};
    const bool fits = QVTypeInfoResolve(signature, &resolved)
        && QVHandlerTypeInfoGetParameterCount(resolved.type) == wanted;
    if (fits && r_type != nullptr) {
        // For a getter this is the type it returns, for a setter that of parameter 1, the value
        // after the key. The caller receives its own reference.
        QVTypeInfoRef type = getter ? QVHandlerTypeInfoGetReturnType(resolved.type)
                                    : QVHandlerTypeInfoGetParameterType(resolved.type, 1);
        *r_type = type != nullptr ? static_cast<QVTypeInfoRef>(QVValueRetain(type)) : nullptr;
    }
    QVValueRelease(signature);
    if (!fits) {
        QVValueRelease(handler);
        return false;
    }
    *r_handler = handler;
    return true;
}

} // namespace

bool QVWidgetQueryAccessor(QVValueRef widget, QVNameRef property, QVNameRef type_name,
    bool getter, QVTypeInfoRef* r_type)
{
    QVNameRef handler = nullptr;
    if (!AccessorName(RecordOf(widget), getter ? "Get" : "Set", property, type_name, getter,
            &handler, r_type))
        return false;
    // Just the existence of the handler was asked for, so the name it produced is not needed.
    QVValueRelease(handler);
    return true;
}

namespace {

// Calls the accessor with the widget as current and script access refused. Unlike
// QVWidgetCallHandlerWithoutContext, it leaves an error pending for its caller.
bool CallAccessor(QVValueRef widget, const char* verb, QVNameRef property, QVNameRef type_name,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    WidgetRecord& record = RecordOf(widget);
    QVNameRef handler = nullptr;
    // The argument count decides the kind: one argument is a getter's key, two are a setter's key
    // and value.
    if (!AccessorName(record, verb, property, type_name, count == 1, &handler, nullptr))
        return QVErrorThrowGeneric(QVSTR("no accessor for the property"));
    QVValueRef previous = s_current;
    s_current = widget;
    s_script_access_refused++;
    QVValueRef result = nullptr;
    const bool called = QVScriptCallHandlerOfInstanceByName(
        record.instance, handler, arguments, count, r_result != nullptr ? &result : nullptr);
    s_script_access_refused--;
    s_current = previous;
    QVValueRelease(handler);
    if (r_result != nullptr) *r_result = called ? result : nullptr;
    return called;
}

} // namespace

bool QVWidgetCallGetAccessor(QVValueRef widget, QVNameRef property, QVNameRef type_name,
    QVValueRef key, QVValueRef* r_value)
{
    QVValueRef arguments[] = { key };
    return CallAccessor(widget, "Get", property, type_name, arguments, 1, r_value);
}

bool QVWidgetCallSetAccessor(
    QVValueRef widget, QVNameRef property, QVNameRef type_name, QVValueRef key, QVValueRef value)
{
    // The order must match AccessorName, which reads the value's type from parameter 1.
    QVValueRef arguments[] = { key, value };
    return CallAccessor(widget, "Set", property, type_name, arguments, 2, nullptr);
}

// One of the four handlers is enough, and it may belong to the widget or to an owner above it.
bool QVWidgetHasTouchHandlers(QVValueRef widget)
{
    static const char* const kHandlers[]
        = { "OnTouchStart", "OnTouchMove", "OnTouchFinish", "OnTouchCancel" };
    for (QVValueRef at = widget; at != nullptr; at = QVWidgetGetOwner(at)) {
        WidgetRecord& record = RecordOf(at);
        if (record.instance == nullptr) continue;
        QVScriptModuleRef module = QVScriptGetModuleOfInstance(record.instance);
        for (const char* name : kHandlers) {
            QVNameRef handler = nullptr;
            if (!QVNameCreateWithNativeChars(name, uint32_t(strlen(name)), &handler)) {
                DropError();
                return false;
            }
            QVTypeInfoRef signature = nullptr;
            const bool found = QVScriptQueryHandlerSignatureOfModule(module, handler, &signature);
            QVValueRelease(handler);
            QVValueRelease(signature);
            if (found) return true;
            // Every miss can leave an error behind, so it is dropped before the next name is
            // tried.
            DropError();
        }
    }
    return false;
}

// A widget counts as part of its own subtree; a null widget belongs to none.
bool QVWidgetInSubtree(QVValueRef widget, QVValueRef root)
{
    for (QVValueRef at = widget; at != nullptr; at = QVWidgetGetOwner(at))
        if (at == root) return true;
    return false;
}
