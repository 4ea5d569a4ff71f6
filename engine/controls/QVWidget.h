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

// Binding a kind to a widget is the widget layer's: the hook makes the
// widget's root for the kind and hands it the state (null: none); false,
// with an error pending, when the kind has no usable module. None is
// installed while that layer is absent, and every widget stays unbound.
typedef bool (*QVWidgetBindHook)(QVWidget& widget, QVNameRef kind, QVValueRef state);
void QVWidgetSetBindHook(QVWidgetBindHook hook);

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

    // Takes the kind and tries to bind it; when no root can be made the
    // error is dropped and the state is kept as the saved state.
    void Bind(QVNameRef kind, QVValueRef state);
    // Lent; null when none.
    QVNameRef GetKind() const { return m_kind; }
    QVValueRef GetSavedState() const { return m_savedState; }
    bool IsBound() const { return m_bound; }

private:
    QVNameRef m_kind { nullptr };
    QVValueRef m_savedState { nullptr };
    bool m_bound { false };
};
