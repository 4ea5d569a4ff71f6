// The control base: visiting, margins and the searches by ordinal, name and
// id.

#include "QVControl.h"

#include "QVObjectProperties.h"

#include "QVBitmapEffects.h"
#include "QVEngineUtil.h"
#include "QVNumberForms.h"
#include "QVObjectVisitor.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

QVControl::QVControl(const QVControl& other)
    : QVObject(other)
    , m_layerMode(other.m_layerMode)
    , m_layerModeSet(other.m_layerModeSet)
{
    for (uint32_t side = 0; side < 4; side++)
        m_margins[side] = other.m_margins[side];
    // A copy that cannot be made leaves the new control without effects.
    QVBitmapEffectsAssign(m_effects, other.m_effects);
}

QVControl::~QVControl()
{
    QVBitmapEffectsFree(m_effects);
}

bool QVControl::SetBitmapEffects(const QVBitmapEffects* effects)
{
    return QVBitmapEffectsAssign(m_effects, effects);
}

bool QVControl::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnControl(*this);
}

const QVPropertyTable* QVControl::GetPropertyTable() const
{
    return &kQVControlPropertyTable;
}

bool QVControl::IsOfType(uint32_t type) const
{
    return type == kQVObjectTypeAnyControl || type == GetType();
}

QVControl* QVControl::FindByOrdinal(uint32_t type, uint32_t& x_counter)
{
    if (!IsOfType(type)) return nullptr;
    if (x_counter-- == 0) return this;
    return nullptr;
}

QVControl* QVControl::FindByName(uint32_t type, QVNameRef name)
{
    if (!IsOfType(type) || name == nullptr) return nullptr;
    return QVUtilMatchObjectName(name, type, GetName()) ? this : nullptr;
}

QVControl* QVControl::FindById(uint32_t type, uint32_t id, bool alternate)
{
    // The id first: it rules out almost every control without a call.
    if (GetId() != id && !(alternate && id != 0 && GetAltId() == id)) return nullptr;
    return IsOfType(type) ? this : nullptr;
}

bool QVControl::CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter)
{
    if (IsOfType(type)) x_counter++;
    return this == target;
}

void QVControl::SetMargin(QVMarginSide side, int16_t value)
{
    m_margins[uint8_t(side)] = value;
}

bool QVControl::HasDefaultMargins() const
{
    for (int16_t margin : m_margins)
        if (margin != kQVControlDefaultMargin) return false;
    return true;
}

double QVControl::AspectRatioOf(const QVRectangle& rect)
{
    uint16_t width = rect.width != 0 ? rect.width : 1;
    return double(rect.height) / double(width);
}

QVControl* QVControlOf(QVObject* object)
{
    if (object == nullptr) return nullptr;
    uint32_t type = object->GetType();
    bool control = type == kQVObjectTypeGroup
        || (type >= kQVObjectTypeButton && type <= kQVObjectTypeField);
    return control ? static_cast<QVControl*>(object) : nullptr;
}

bool QVObjectOrdinalToIndex(uint32_t ordinal, uint32_t count, uint32_t& r_index)
{
    constexpr uint32_t kFirst = 11, kTenth = 20, kLast = 21, kMiddle = 24, kAny = 25;
    if (count == 0) return false;
    if (ordinal >= kFirst && ordinal <= kTenth)
        r_index = ordinal - kFirst;
    else if (ordinal == kLast)
        r_index = count - 1;
    else if (ordinal == kMiddle)
        r_index = count / 2;
    else if (ordinal == kAny)
        r_index = uint32_t(QVUtilRandomScaled(int32_t(count)));
    else
        return false;
    return r_index < count;
}

bool QVObjectNameIsNumber(QVNameRef name, uint32_t& r_number)
{
    if (name == nullptr) return false;
    QVStringRef text = QVNameGetString(name);
    if (QVStringIsEmpty(text)) return false;
    for (uint32_t index = 0; index < QVStringGetLength(text); index++) {
        uint32_t unit = QVStringGetCharAtIndex(text, index);
        if (unit < '0' || unit > '9') return false;
    }
    return QVUtilStringToUInt32(text, r_number);
}
