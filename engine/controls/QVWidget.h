// The widget control: a control whose look and behaviour come from an
// extension module of the widget kind. The control keeps the module's name
// (its kind) and, while no module of that kind can be bound, the state it
// was read with, so that saving the stack again loses nothing; an unbound
// widget draws a placeholder.
#pragma once

#include "QVControl.h"

#include "QVValue.h"

#include <stdint.h>

// The first stack-file version that holds widgets.
constexpr uint32_t kQVWidgetMinimumFileVersion = 8000;

class QVWidget;

class QVExecContext;
struct QVExecValue;
class QVParameter;
struct QVGContext;

// What a bound widget asks of the widget layer, which installs the table at
// start-up. While none is installed every widget stays unbound. The root is
// the layer's own value, which the control keeps and releases.
struct QVWidgetServices {
    // Makes the root for the kind and hands it the state (null: none): a
    // new reference; false, with an error pending, when the kind has no
    // usable module.
    bool (*create_root)(QVWidget& widget, QVNameRef kind, QVValueRef state, QVValueRef* r_root);
    // The root's state for saving: a new reference, the null value when it
    // gives none.
    void (*save_state)(QVWidget& widget, QVValueRef* r_state);
    void (*paint)(QVWidget& widget, QVGContext* context);
    bool (*mouse_move)(QVWidget& widget, int32_t x, int32_t y);
    bool (*mouse_down)(QVWidget& widget, uint32_t button);
    bool (*mouse_up)(QVWidget& widget, uint32_t button, bool release);
    void (*mouse_leave)(QVWidget& widget);
    void (*key_down)(QVWidget& widget, uint32_t key);
    void (*timer)(QVWidget& widget, QVParameter* parameters);
    void (*open)(QVWidget& widget);
    void (*close)(QVWidget& widget);
    void (*tool_changed)(QVWidget& widget, uint32_t tool);
    void (*notify)(QVWidget& widget, const char* handler);
    // The control was shown or hidden: hiding cancels its touches.
    void (*visibility_changed)(QVWidget& widget, bool visible);
    // A module property: false (untouched) when the module has no such
    // property; otherwise true, with r_ok false when the access failed (its
    // error recorded in the context).
    bool (*get_property)(QVWidget& widget, QVExecContext& context, QVNameRef property,
        QVExecValue& r_value, bool& r_ok);
    bool (*set_property)(QVWidget& widget, QVExecContext& context, QVNameRef property,
        QVExecValue& x_value, bool& r_ok);
    // A module property read or written with an array key, through the
    // module's keyed accessors; the same answers as get_property.
    bool (*get_element)(QVWidget& widget, QVExecContext& context, QVNameRef property,
        QVNameRef key, QVExecValue& r_value, bool& r_ok);
    bool (*set_element)(QVWidget& widget, QVExecContext& context, QVNameRef property,
        QVNameRef key, QVExecValue& x_value, bool& r_ok);
    // A handler of the root with the list's values as its arguments, the
    // control its target; failures are reported as the control's errors.
    void (*call_handler)(QVWidget& widget, QVNameRef handler, QVProperListRef arguments);
};
void QVWidgetSetServices(const QVWidgetServices* services);

class QVWidget : public QVControl {
public:
    QVWidget() = default;
    QVWidget(const QVWidget& other);
    ~QVWidget() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    const QVPropertyTable* GetPropertyTable() const override;

    // Below the widgets' first version the save fails and writes nothing:
    // the widget would silently be missing from the file.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    uint32_t GetMinimumFileVersion() const override;

    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;

    // A bound widget's module hears the browse tool's moves, presses and
    // releases itself.
    bool TracksBrowseMouse() const override { return m_bound; }
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    bool Delete() override;
    void DidOpen() override;
    void WillClose() override;
    void ToolChanged(uint32_t tool) override;
    void LayerChanged() override;
    void VisibilityChanged(bool visible) override;
    void GeometryChanged(const QVRectangle& rect) override;
    bool GetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
        bool effective, QVExecValue& r_value) override;
    bool SetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
        bool effective, QVExecValue& x_value) override;
    bool GetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set, QVNameRef property,
        QVExecValue& r_value) override;
    bool SetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set, QVNameRef property,
        QVExecValue& value) override;

    // The widget's state as saved: the root's, or the kept state (null:
    // none); a new reference.
    QVValueRef CopyState();
    // A command handler of the widget's kind with the argument (null: none):
    // the root's handler when bound, else the message to the control's
    // script.
    void CallKindHandler(QVNameRef handler, QVValueRef argument);
    // Widgets take input and timers only under the browse and help tools.
    bool IsLive() const;
    // The pressed flag the widget layer keeps while a button is held.
    void SetHeld() { m_stateFlags |= kQVControlStateHeld; }
    void ClearHeld() { m_stateFlags &= ~uint32_t(kQVControlStateHeld); }
    // The widget layer's root value, lent; null while unbound.
    QVValueRef GetRoot() const { return m_root; }

    // Takes the kind and tries to bind it; when no root can be made the
    // error is dropped and the state is kept as the saved state.
    void Bind(QVNameRef kind, QVValueRef state);
    // Lent; null when none.
    QVNameRef GetKind() const { return m_kind; }
    QVValueRef GetSavedState() const { return m_savedState; }
    bool IsBound() const { return m_bound; }

private:
    void DrawForPrinter(QVContext& context, const QVRectangle& area);
    // What the widget draws over the area: its module's paint, or the
    // placeholder while unbound.
    void DrawContent(QVContext& context, const QVRectangle& area);

    QVNameRef m_kind { nullptr };
    QVValueRef m_savedState { nullptr };
    QVValueRef m_root { nullptr };
    bool m_bound { false };
};
