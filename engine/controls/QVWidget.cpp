// The widget control: its record in stack files (the common object record,
// the kind, the state as a tagged value, the property sets), its "kind"
// property, the placeholder an unbound widget shows, and the input,
// drawing, notifications and property routing a bound widget hands to the
// widget layer.

#include "QVWidget.h"

#include "QVObjectDrawing.h"
#include "QVObjectProperties.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVInputEvents.h"
#include "QVKeywordTables.h"
#include "QVPredefinedNames.h"

#include "QVByteStream.h"
#include "QVContext.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVError.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"

#include <new>
#include <string.h>

namespace {

// The table is shared by all widgets and is held as a pointer, not a copy, so it has to outlive
// its use here. Calls through it are guarded by a null test, made either in the method itself or,
// for printing, in DrawContent before DrawForPrinter runs. m_bound tells whether this widget has a
// root; the two tests are separate because the table can be taken away while widgets are still
// bound.
const QVWidgetServices* s_services = nullptr;

// The ids a bound widget keeps as an object's own; every other built-in
// property is first offered to its module under the property's keyword.
bool IsObjectPropertyId(uint32_t id)
{
    // Both ends of each pair are included. The gaps matter as much as the ranges: 225 and 227 stay
    // with the object, while 226 falls between two pairs and is offered to the module.
    static const uint16_t kRanges[][2] = { { 216, 225 }, { 227, 261 }, { 263, 264 },
        { 268, 273 }, { 275, 275 }, { 277, 277 }, { 288, 288 }, { 291, 291 }, { 297, 297 },
        { 299, 299 }, { 315, 315 }, { 318, 318 }, { 356, 359 }, { 362, 366 }, { 458, 458 },
        { 460, 460 }, { 519, 519 }, { 614, 614 }, { 619, 619 }, { 623, 623 }, { 650, 652 },
        { 660, 660 }, { 733, 733 }, { 740, 740 } };
    for (const auto& range : kRanges)
        if (id >= range[0] && id <= range[1]) return true;
    return false;
}

// The name a module property has for a built-in id: the first property
// keyword with that id ("url" for 661); null when none.
QVNameRef PropertyNameOfId(uint32_t id)
{
    // Answered before the table is searched, so whatever keyword the table may hold for this id
    // has no say.
    if (id == 661) return QVNAME("url");
    const QVKeywordEntry* table = QVKeywordTables[kQVKeywordTableFactor];
    const uint16_t count = QVKeywordTableCounts[kQVKeywordTableFactor];
    for (uint16_t i = 0; i < count; i++) {
        // The type is tested along with the id, so an entry of another type with the same number
        // is passed over.
        if (table[i].type != kQVFactorTypeProperty || table[i].id != id) continue;
        QVNameRef name = nullptr;
        if (!QVNameCreateWithNativeChars(table[i].name, uint32_t(strlen(table[i].name)), &name))
            return nullptr;
        return name;
    }
    // With no name to offer, GetProp and SetProp skip the module and go on to the control's own
    // handling.
    return nullptr;
}

void GetKind(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVNameRef kind = static_cast<const QVWidget*>(target.object)->GetKind();
    // The empty string is retained like a real kind's string, so the caller receives a reference
    // of its own in either case.
    r_value = static_cast<QVStringRef>(
        QVValueRetain(kind != nullptr ? QVNameGetString(kind) : kQVEmptyString));
}

// GetKind is the one function the row supplies. Within this class the kind changes through Bind,
// which also makes the matching root; setting m_kind alone would leave the two out of step.
const QVPropertyEntry kWidgetRows[] = {
    { kQVPropertyKind, 0, kQVPropertyTypeString, nullptr,
        GetKind, nullptr, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject },
};

// Linked to the control's table, and the row count is worked out from the array, so a new row
// needs no second edit.
const QVPropertyTable kWidgetPropertyTable = { &kQVControlPropertyTable,
    sizeof kWidgetRows / sizeof kWidgetRows[0], kWidgetRows };

} // namespace

// Widgets that failed to bind earlier are not revisited here: each stays unbound until Bind is
// called on it again.
void QVWidgetSetServices(const QVWidgetServices* services)
{
    s_services = services;
}

// Copies the control part alone. Kind, state, root and the bound flag start at their defaults,
// because a root is made for one particular widget; Clone gives the copy its own through Bind.
QVWidget::QVWidget(const QVWidget& other)
    : QVControl(other)
{
}

// Gives up the references taken in Bind. Delete sets m_root to null when it releases the root, so
// a widget deleted first does not release it a second time here.
QVWidget::~QVWidget()
{
    QVValueRelease(m_root);
    QVValueRelease(m_kind);
    QVValueRelease(m_savedState);
}

uint32_t QVWidget::GetType() const
{
    return kQVObjectTypeWidget;
}

const char* QVWidget::GetTypeString() const
{
    return "widget";
}

bool QVWidget::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnWidget(*this);
}

const QVPropertyTable* QVWidget::GetPropertyTable() const
{
    return &kWidgetPropertyTable;
}

// The same limit that Save tests: at version 7000 Save returns an error, at 8000 it writes.
uint32_t QVWidget::GetMinimumFileVersion() const
{
    return kQVWidgetMinimumFileVersion;
}

void QVWidget::Bind(QVNameRef kind, QVValueRef state)
{
    QVValueRef root = nullptr;
    // The tests run left to right, so create_root is reached only with a table and a kind. While
    // it runs, the widget still has its previous root and bound flag, since both are replaced
    // afterwards.
    m_bound = s_services != nullptr && kind != nullptr
        && s_services->create_root(*this, kind, state, &root);
    QVValueRelease(m_root);
    m_root = m_bound ? root : nullptr;
    if (m_bound) {
        // From here on the root is the source of the state, and CopyState asks it instead of this
        // field.
        QVValueRelease(m_savedState);
        m_savedState = nullptr;
    } else {
        // A missing or unusable module leaves the widget unbound, keeping
        // what it was given for the next save.
        QVErrorRef error = nullptr;
        // An error is pending only if create_root was tried and failed; without a table or a kind
        // there may be none to catch.
        if (QVErrorCatch(&error)) QVValueRelease(error);
        // An immutable copy: the caller's value may change after.
        QVValueRef kept = nullptr;
        if (state != nullptr && !QVValueCopy(state, &kept)) {
            if (QVErrorCatch(&error)) QVValueRelease(error);
            kept = nullptr;
        }
        // Released after the copy is made, so a caller may pass the widget's own saved state back
        // in.
        QVValueRelease(m_savedState);
        m_savedState = kept;
    }
    // Retained before the old kind is released, because the argument may be m_kind itself, as lent
    // out by GetKind.
    QVNameRef named = kind != nullptr ? static_cast<QVNameRef>(QVValueRetain(kind)) : nullptr;
    QVValueRelease(m_kind);
    m_kind = named;
}

// The order written here is the one Load reads back: object record, kind, state, property sets.
// The leading tag is not read by Load, so it must be consumed before Load is called. The version
// test comes before the first write, which keeps a refused save from leaving a partial record.
QVStreamStatus QVWidget::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    if (version < kQVWidgetMinimumFileVersion) return kQVStreamStatusError;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagWidget, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    // A widget without a kind writes the empty name, so the field is present in every record.
    QV_TRY_STREAM(QVByteStreamWriteName(m_kind != nullptr ? m_kind : kQVEmptyName, stream, true));
    // CopyState hands over a reference. It is released before the status is tested, so a failed
    // write does not leave it held.
    QVValueRef state = CopyState();
    const QVStreamStatus status
        = QVByteStreamWriteValue(state != nullptr ? state : kQVNull, stream);
    QVValueRelease(state);
    QV_TRY_STREAM(status);
    return SavePropertySets(stream, version);
}

QVStreamStatus QVWidget::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) -> QVStreamStatus {
        {
            // This reader lives only for the block, so it is gone before the kind and state are
            // read straight from the stream.
            QVRecordReader record(stream);
            QV_TRY_STREAM(LoadRecord(record, version, QVObjectNameReading::Deferred));
        }
        QVNameRef kind = nullptr;
        QV_TRY_STREAM(QVByteStreamReadName(kind, stream, true));
        QVValueRef state = nullptr;
        QVStreamStatus status = QVByteStreamReadValue(state, stream);
        if (status != kQVStreamStatusNormal) {
            QVValueRelease(kind);
            return status;
        }
        // A null state is no state.
        if (state == kQVNull) {
            QVValueRelease(state);
            state = nullptr;
        }
        // Bind retains the kind and, if unbound, copies the state, so both references read here
        // are still this method's to release. A kind that cannot be bound does not fail the load.
        Bind(kind, state);
        QVValueRelease(kind);
        QVValueRelease(state);
        return LoadPropertySets(stream, version);
    });
}

// A printer takes what the module paints as a picture of the area, drawn
// off-screen at its size.
void QVWidget::DrawForPrinter(QVContext& context, const QVRectangle& area)
{
    QVGContext* offscreen = nullptr;
    // The caller has already checked that the widget is bound and the table is there. If no
    // context can be made, nothing is drawn.
    if (!QVGContextCreate(area.width, area.height, kQVGHasAlpha, offscreen)) return;
    // Moves the area's corner to the picture's origin while the module keeps painting in its usual
    // coordinates: for an area at (40, 30) the shift is (-40, -30), so the point (40, 30) lands on
    // (0, 0). DrawImage then puts the picture back at area.x, area.y.
    QVGContextTranslate(offscreen, -float(area.x), -float(area.y));
    s_services->paint(*this, offscreen);
    QVGImage* image = nullptr;
    if (QVGContextCopyImage(offscreen, image)) {
        QVImageDescriptor descriptor {};
        descriptor.transform = QVGAffineTransformMakeIdentity();
        descriptor.filter = kQVGImageFilterNone;
        descriptor.scale_x = 1.0f;
        descriptor.scale_y = 1.0f;
        descriptor.image = image;
        context.DrawImage(descriptor, 0, 0, area.width, area.height, area.x, area.y);
        QVGImageRelease(image);
    }
    QVGContextRelease(offscreen);
}

// Isolated drawing sets no ink or opacity and opens no layer; it paints the content straight into
// the context. Otherwise a layer is opened, with or without effects, and closed at the end.
void QVWidget::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    QVRectangle area = QVUtilRectangleIntersect(dirty, m_rect);
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            // Turns a percentage into 0 to 255, rounding down: 100 gives 255 and 50 gives 127.
            // Sprite drawing skips this and the ink but still gets its layer.
            context.SetOpacity(uint8_t(uint32_t(m_blendLevel) * 255 / 100));
            context.SetInk(m_ink);
        }
        // The widget's drawing goes into a layer of its own, so that its
        // ink and blend level apply to it as a whole; with effects the
        // layer reaches as far as the focus border and the effects draw
        // around it, and the area is what the layer lets through.
        if (GetBitmapEffects() != nullptr) {
            const int32_t grow = int32_t(GetFocusBorderWidth());
            // Grown on all four sides: with a border of 3, x = 10 and width = 100 become x = 7 and
            // width = 106.
            const QVRectangle grown { int16_t(m_rect.x - grow), int16_t(m_rect.y - grow),
                uint16_t(m_rect.width + 2 * grow), uint16_t(m_rect.height + 2 * grow) };
            // Leaves at once, so the EndLayer at the bottom is not reached.
            if (!context.BeginLayerWithEffects(GetBitmapEffects(), grown)) return;
            area = QVUtilRectangleIntersect(context.GetClipBounds(), grown);
        } else {
            context.BeginLayer(kQVGLayerIfNeeded);
        }
    }
    // An empty area skips the content but not EndLayer, which has to match the layer begun above.
    if (area.width != 0 && area.height != 0) DrawContent(context, area);
    if (!isolated) context.EndLayer();
}

void QVWidget::DrawContent(QVContext& context, const QVRectangle& area)
{
    if (m_bound && s_services != nullptr && context.GetType() == kQVContextTypePrinter) {
        DrawForPrinter(context, area);
        return;
    }
    // A bound widget whose graphics context cannot be locked draws nothing; the placeholder is
    // kept for unbound widgets.
    if (m_bound) {
        QVGContext* gcontext = nullptr;
        if (s_services != nullptr && context.LockGContext(gcontext)) {
            s_services->paint(*this, gcontext);
            context.UnlockGContext(gcontext);
        }
        return;
    }
    // Unbound: the background colour stippled over a neutral grey.
    uint16_t style;
    QVPattern* pattern;
    int16_t x, y;
    // The fill style is read so that it can be put back after the stippled fill. The background
    // colour is not read: it ends as white whatever it was before.
    context.GetFillStyle(style, pattern, x, y);
    QVObjectSetForeground(context, *this, kQVColorSlotBackground, false, false, false);
    context.SetBackground(context.GetGrayColor());
    context.SetFillStyle(kQVFillStyleOpaqueStippled, nullptr, 0, 0);
    context.FillRect(area, QVShapeInset::kOnEdge);
    context.SetFillStyle(style, pattern, x, y);
    context.SetBackground(context.GetWhiteColor());
}

// The copy constructor leaves the new widget without a kind, so it is bound here with the state
// this widget has now. If the kind cannot be bound again, Bind keeps that state in the clone.
// Returns null when memory runs out.
QVControl* QVWidget::Clone()
{
    auto* clone = new (std::nothrow) QVWidget(*this);
    if (clone != nullptr && m_kind != nullptr) {
        QVValueRef state = CopyState();
        clone->Bind(m_kind, state);
        QVValueRelease(state);
    }
    return clone;
}

QVValueRef QVWidget::CopyState()
{
    if (m_bound && s_services != nullptr) {
        QVValueRef state = nullptr;
        s_services->save_state(*this, &state);
        // The null value and a null pointer both mean no state. They are reduced to the pointer
        // here, so callers have one case to test; Save turns it back into the null value for the
        // file.
        if (state == kQVNull) {
            QVValueRelease(state);
            state = nullptr;
        }
        return state;
    }
    return m_savedState != nullptr ? QVValueRetain(m_savedState) : nullptr;
}

void QVWidget::CallKindHandler(QVNameRef handler, QVValueRef argument)
{
    if (m_bound && s_services != nullptr) {
        QVProperListRef list = nullptr;
        // Without an argument the handler still gets a list, an empty one. The push is tried only
        // once the list exists.
        bool made = argument != nullptr
            ? QVProperListCreateMutable(&list) && QVProperListPushElementOntoBack(list, argument)
            : QVProperListCreateMutable(&list);
        if (!made) {
            QVErrorRef error = nullptr;
            if (QVErrorCatch(&error)) QVValueRelease(error);
            QVValueRelease(list);
            return;
        }
        // The list is lent for the call and released here afterwards.
        s_services->call_handler(*this, handler, list);
        QVValueRelease(list);
        return;
    }
    if (argument != nullptr)
        MessageWithValue(handler, argument);
    else
        Message(handler, nullptr, QVMessageDefaults::Keep, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
}

bool QVWidget::IsLive() const
{
    const QVTool tool = QVCurrentTool();
    return tool == QVTool::Browse || tool == QVTool::Help;
}

bool QVWidget::MouseMove(int32_t x, int32_t y)
{
    const QVTool tool = QVCurrentTool();
    // Being disabled blocks moves under the browse tool alone; under the help tool a disabled
    // widget that is visible still passes this test.
    if ((!IsVisible(false) && !StackShowsInvisibles())
        || ((m_flags & kQVObjectFlagDisabled) != 0 && tool == QVTool::Browse))
        return false;
    // Under an editing tool the control handles the move. Under a live tool an unbound widget
    // reports it as not handled.
    if (!IsLive() || !m_bound || s_services == nullptr) {
        if (!IsLive()) return QVControl::MouseMove(x, y);
        return false;
    }
    // Stored before the module is called, so the point is already up to date if the module's code
    // reads it.
    SetLastMousePoint({ int16_t(x), int16_t(y) });
    return s_services->mouse_move(*this, x, y);
}

void QVWidget::MouseLeave()
{
    if (IsLive() && m_bound && s_services != nullptr) {
        s_services->mouse_leave(*this);
        return;
    }
    QVControl::MouseLeave();
}

bool QVWidget::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    const QVTool tool = QVCurrentTool();
    if (tool == QVTool::Browse) {
        // The module's answer is dropped: a browse press counts as handled even if the widget is
        // unbound. MouseDoubleDown, by contrast, returns what the module answers.
        if (m_bound && s_services != nullptr) s_services->mouse_down(*this, button);
        return true;
    }
    if (tool == QVTool::Pointer) {
        // The flag pairs a press with its release under the pointer tool. A second press while it
        // is set is refused, and MouseUp refuses a release when it is clear.
        if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
        m_stateFlags |= kQVControlStateHeld;
        if (button == 1)
            EditMouseDown(EditStart::Click);
        else
            QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
    return true;
}

bool QVWidget::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseUp(button, release);
    const QVTool tool = QVCurrentTool();
    if (tool == QVTool::Browse) {
        if (m_bound && s_services != nullptr) s_services->mouse_up(*this, button, release);
        return true;
    }
    if (tool == QVTool::Pointer) {
        if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
        // Cleared for whichever button is released, while the edit is ended for button 1 alone,
        // the one that starts it in MouseDown.
        m_stateFlags &= ~kQVControlStateHeld;
        if (button == 1) EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    return true;
}

bool QVWidget::MouseDoubleDown(uint32_t button)
{
    if (!m_bound || s_services == nullptr) return false;
    if (!IsLive()) return QVControl::MouseDoubleDown(button);
    // The module has no separate double-click entry: the second press reaches it as another
    // mouse_down, and MouseDoubleUp likewise sends an ordinary mouse_up.
    return s_services->mouse_down(*this, button);
}

bool QVWidget::MouseDoubleUp(uint32_t button)
{
    if (!m_bound || s_services == nullptr) return false;
    if (!IsLive()) return QVControl::MouseDoubleUp(button);
    return s_services->mouse_up(*this, button, false);
}

bool QVWidget::KeyDown(QVStringRef text, uint32_t key)
{
    // The module gets the key code but not the text, and its handling does not stop the control,
    // which receives the key as well.
    if (m_bound && s_services != nullptr && IsLive()) s_services->key_down(*this, key);
    return QVControl::KeyDown(text, key);
}

QVExecStatus QVWidget::Timer(QVNameRef message, QVParameter* parameters)
{
    // This name, in any letter case, is set aside for the module's timers. It is not passed on to
    // the control even when the widget is unbound, so a script timer of that name would get no
    // message.
    if (QVNameIsEqualToCaseless(message, QVNAME("internal"))) {
        if (m_bound && s_services != nullptr) s_services->timer(*this, parameters);
        return kQVExecStatusNormal;
    }
    return QVControl::Timer(message, parameters);
}

bool QVWidget::Delete()
{
    // The control may refuse to go; the widget then stays bound and its root untouched.
    if (!QVControl::Delete()) return false;
    QVValueRef root = m_root;
    // The fields are cleared before the release, so code that runs while the root is going away
    // sees an unbound widget rather than a root half gone.
    m_root = nullptr;
    m_bound = false;
    QVValueRelease(root);
    return true;
}

void QVWidget::DidOpen()
{
    // The module opens before the control's own handling and, in WillClose, closes after it, so it
    // is open throughout both.
    if (m_bound && s_services != nullptr) s_services->open(*this);
    QVControl::DidOpen();
}

void QVWidget::WillClose()
{
    QVControl::WillClose();
    if (m_bound && s_services != nullptr) s_services->close(*this);
}

void QVWidget::ToolChanged(uint32_t tool)
{
    // The control is brought up to date first, so the module is told about a change that has
    // already been applied. The visibility, layer and geometry notices below keep the same order.
    QVControl::ToolChanged(tool);
    if (m_bound && s_services != nullptr) s_services->tool_changed(*this, tool);
}

void QVWidget::VisibilityChanged(bool visible)
{
    QVControl::VisibilityChanged(visible);
    if (m_bound && s_services != nullptr) s_services->visibility_changed(*this, visible);
}

void QVWidget::LayerChanged()
{
    QVControl::LayerChanged();
    if (m_bound && s_services != nullptr) s_services->notify(*this, "OnLayerChanged");
}

void QVWidget::GeometryChanged(const QVRectangle& rect)
{
    QVControl::GeometryChanged(rect);
    if (m_bound && s_services != nullptr) s_services->notify(*this, "OnGeometryChanged");
}

// Offers the property to the module by name, then falls back to the control. Part, key and the
// effective form are not passed to the module. Id 661 is outside the object's ranges, so it is
// asked for as "url"; id 660 is inside and goes straight to the control.
bool QVWidget::GetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& r_value)
{
    if (m_bound && s_services != nullptr && !IsObjectPropertyId(property)) {
        QVNameRef name = PropertyNameOfId(property);
        bool ok = true;
        // Two separate answers: "answered" says the module has the property, "ok" whether the
        // access worked. A failed access is returned as a failure and does not fall back to the
        // control.
        const bool answered = name != nullptr
            && s_services->get_property(*this, context, name, r_value, ok);
        QVValueRelease(name);
        if (answered) return ok;
    }
    return QVControl::GetProp(context, part, property, key, effective, r_value);
}

bool QVWidget::SetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& x_value)
{
    if (m_bound && s_services != nullptr && !IsObjectPropertyId(property)) {
        QVNameRef name = PropertyNameOfId(property);
        bool ok = true;
        // The value goes to the control only when the module did not answer, so one assignment is
        // not carried out twice.
        const bool answered = name != nullptr
            && s_services->set_property(*this, context, name, x_value, ok);
        QVValueRelease(name);
        if (answered) return ok;
    }
    return QVControl::SetProp(context, part, property, key, effective, x_value);
}

namespace {

// A property with an array key ("the hilited[3] of widget ...") arrives
// with the property as the set name and the key as the property; a set
// name that is the object's current set is the plain form.
bool IsKeyedForm(const QVWidget& widget, QVNameRef set)
{
    if (set == nullptr || QVNameIsEmpty(set)) return false;
    QVNameRef current = widget.GetPropertySetName();
    // With no current set, any named set counts as keyed. If the current set is "colors", then
    // "Colors" is the plain form and "hilited" is a keyed one.
    return current == nullptr || !QVNameIsEqualToCaseless(set, current);
}

} // namespace

bool QVWidget::GetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
    QVNameRef property, QVExecValue& r_value)
{
    // No set name means a plain property of the module.
    if (m_bound && s_services != nullptr && (set == nullptr || QVNameIsEmpty(set))) {
        bool ok = true;
        if (s_services->get_property(*this, context, property, r_value, ok)) return ok;
    } else if (m_bound && s_services != nullptr && IsKeyedForm(*this, set)) {
        bool ok = true;
        // The set name travels as the property and the property name as the key: for hilited[3]
        // the module is asked for "hilited" with key "3". If it has no such property, the request
        // is treated as an ordinary custom property set.
        if (s_services->get_element(*this, context, set, property, r_value, ok)) return ok;
    }
    return QVControl::GetCustomProp(context, part, set, property, r_value);
}

bool QVWidget::SetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
    QVNameRef property, QVExecValue& value)
{
    // Follows the same three routes as GetCustomProp, so a property is written where it would be
    // read. A set name equal to the current set bypasses the module and goes to the control.
    if (m_bound && s_services != nullptr && (set == nullptr || QVNameIsEmpty(set))) {
        bool ok = true;
        if (s_services->set_property(*this, context, property, value, ok)) return ok;
    } else if (m_bound && s_services != nullptr && IsKeyedForm(*this, set)) {
        bool ok = true;
        if (s_services->set_element(*this, context, set, property, value, ok)) return ok;
    }
    return QVControl::SetCustomProp(context, part, set, property, value);
}
