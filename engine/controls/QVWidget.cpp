// The widget control: its record in stack files (the common object record,
// the kind, the state as a tagged value, the property sets), its "kind"
// property and the placeholder an unbound widget shows.

#include "QVWidget.h"

#include "QVObjectDrawing.h"
#include "QVObjectProperties.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"
#include "QVRecordReader.h"
#include "QVStack.h"

#include "QVByteStream.h"
#include "QVContext.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"

#include <new>

namespace {

QVWidgetBindHook s_bind_hook = nullptr;

void GetKind(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVNameRef kind = static_cast<const QVWidget*>(target.object)->GetKind();
    r_value = static_cast<QVStringRef>(
        QVValueRetain(kind != nullptr ? QVNameGetString(kind) : kQVEmptyString));
}

const QVPropertyEntry kWidgetRows[] = {
    { kQVPropertyKind, 0, kQVPropertyTypeString, nullptr,
        GetKind, nullptr, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject },
};

const QVPropertyTable kWidgetPropertyTable = { &kQVControlPropertyTable,
    sizeof kWidgetRows / sizeof kWidgetRows[0], kWidgetRows };

} // namespace

void QVWidgetSetBindHook(QVWidgetBindHook hook)
{
    s_bind_hook = hook;
}

QVWidget::QVWidget(const QVWidget& other)
    : QVControl(other)
{
}

QVWidget::~QVWidget()
{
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

uint32_t QVWidget::GetMinimumFileVersion() const
{
    return kQVWidgetMinimumFileVersion;
}

void QVWidget::Bind(QVNameRef kind, QVValueRef state)
{
    m_bound = s_bind_hook != nullptr && s_bind_hook(*this, kind, state);
    if (!m_bound) {
        // A missing or unusable module leaves the widget unbound, keeping
        // what it was given for the next save.
        QVErrorRef error = nullptr;
        if (QVErrorCatch(&error)) QVValueRelease(error);
        // An immutable copy: the caller's value may change after.
        QVValueRef kept = nullptr;
        if (state != nullptr && !QVValueCopy(state, &kept)) {
            if (QVErrorCatch(&error)) QVValueRelease(error);
            kept = nullptr;
        }
        QVValueRelease(m_savedState);
        m_savedState = kept;
    }
    QVNameRef named = kind != nullptr ? static_cast<QVNameRef>(QVValueRetain(kind)) : nullptr;
    QVValueRelease(m_kind);
    m_kind = named;
}

QVStreamStatus QVWidget::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    if (version < kQVWidgetMinimumFileVersion) return kQVStreamStatusError;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagWidget, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    QV_TRY_STREAM(QVByteStreamWriteName(m_kind != nullptr ? m_kind : kQVEmptyName, stream, true));
    QV_TRY_STREAM(
        QVByteStreamWriteValue(m_savedState != nullptr ? m_savedState : kQVNull, stream));
    return SavePropertySets(stream, version);
}

QVStreamStatus QVWidget::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) -> QVStreamStatus {
        {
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
        Bind(kind, state);
        QVValueRelease(kind);
        QVValueRelease(state);
        return LoadPropertySets(stream, version);
    });
}

void QVWidget::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    if (isolation == QVDrawIsolation::AmongOthers && sprite == QVDrawSprite::No) {
        context.SetInk(m_ink);
        context.SetOpacity(uint8_t(uint32_t(m_blendLevel) * 255 / 100));
    }
    const QVRectangle area = QVUtilRectangleIntersect(dirty, m_rect);
    if (area.width == 0 || area.height == 0 || m_bound) return;
    // Unbound: the background colour stippled over a neutral grey.
    uint16_t style;
    QVPattern* pattern;
    int16_t x, y;
    context.GetFillStyle(style, pattern, x, y);
    QVObjectSetForeground(context, *this, kQVColorSlotBackground, false, false, false);
    context.SetBackground(context.GetGrayColor());
    context.SetFillStyle(kQVFillStyleOpaqueStippled, nullptr, 0, 0);
    context.FillRect(area, QVShapeInset::kOnEdge);
    context.SetFillStyle(style, pattern, x, y);
    context.SetBackground(context.GetWhiteColor());
}

QVControl* QVWidget::Clone()
{
    auto* clone = new (std::nothrow) QVWidget(*this);
    if (clone != nullptr && m_kind != nullptr) clone->Bind(m_kind, m_savedState);
    return clone;
}
