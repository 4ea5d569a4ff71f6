// The field's property table: the scroll offsets and embedded scrollbars,
// their width, the text's size as formatted, and the flags that lock the
// text, tab out of it on Return, and share one text over every card.

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVFieldRichText.h"

#include "QVObjectProperties.h"

#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

namespace {

QVField& FieldOf(const QVPropertyTarget& target)
{
    return *static_cast<QVField*>(target.object);
}

template<bool Horizontal>
void GetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = Horizontal ? FieldOf(target).GetTextX() : FieldOf(target).GetTextY();
}

template<bool Horizontal>
void SetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVField& field = FieldOf(target);
    if (Horizontal)
        field.HScrollBy(value - field.GetTextX(), true);
    else
        field.VScrollBy(value - field.GetTextY(), true);
    field.UpdateScrollbars(true);
}

template<bool Horizontal>
void GetScrollbar(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (FieldOf(target).GetFlags()
                  & (Horizontal ? kQVFieldFlagHScrollbar : kQVFieldFlagVScrollbar))
        != 0;
}

template<bool Horizontal>
void SetScrollbar(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVField& field = FieldOf(target);
    if (!field.SetScrollbarShown(
            Horizontal ? QVScrollbarAxis::Horizontal : QVScrollbarAxis::Vertical, value))
        return context.ThrowOutOfMemory();
    field.MarkStackEdited(Horizontal ? kQVPropertyHScrollbar : kQVPropertyVScrollbar);
}

void GetScrollbarWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = FieldOf(target).GetScrollbarWidth();
}

void SetScrollbarWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t value)
{
    FieldOf(target).SetScrollbarWidth(value);
}

template<uint32_t Flag> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (FieldOf(target).GetFlags() & Flag) != 0;
}

template<uint32_t Flag> void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    FieldOf(target).SetFlagValue(Flag, value);
}

template<bool Width>
void GetFormatted(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = Width ? FieldOf(target).GetFormattedWidth() : FieldOf(target).GetFormattedHeight();
}

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

constexpr QVPropertyEntry Row(
    uint32_t id, QVPropertyType type, QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, 0, type, nullptr, getter, setter, kNoEffective, QVPropertyArrayForm::No, kLevel };
}

const QVPropertyEntry kFieldRows[] = {
    Row(kQVPropertyHScroll, kQVPropertyTypeInt32, GetScroll<true>, SetScroll<true>),
    Row(kQVPropertyVScroll, kQVPropertyTypeInt32, GetScroll<false>, SetScroll<false>),
    Row(kQVPropertyHScrollbar, kQVPropertyTypeBool, GetScrollbar<true>, SetScrollbar<true>),
    Row(kQVPropertyVScrollbar, kQVPropertyTypeBool, GetScrollbar<false>, SetScrollbar<false>),
    Row(kQVPropertyScrollbarWidth, kQVPropertyTypeUInt16, GetScrollbarWidth, SetScrollbarWidth),
    Row(kQVPropertyLockText, kQVPropertyTypeBool, GetFlag<kQVFieldFlagLockText>,
        SetFlag<kQVFieldFlagLockText>),
    Row(kQVPropertyAutoTab, kQVPropertyTypeBool, GetFlag<kQVFieldFlagAutoTab>,
        SetFlag<kQVFieldFlagAutoTab>),
    Row(kQVPropertySharedText, kQVPropertyTypeBool, GetFlag<kQVFieldFlagSharedText>,
        SetFlag<kQVFieldFlagSharedText>),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormatted<true>, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormatted<false>, nullptr),
};

const QVPropertyTable kFieldPropertyTable
    = { &kQVFieldTextFormPropertyTable, sizeof kFieldRows / sizeof kFieldRows[0], kFieldRows };

} // namespace

const QVPropertyTable* QVField::GetPropertyTable() const
{
    return &kFieldPropertyTable;
}

void QVField::SetFlagValue(uint32_t flag, bool value)
{
    if (((m_flags & flag) != 0) == value) return;
    SetFlag(value, flag);
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    // Text that becomes shared or stops being so is shown anew.
    if (flag == kQVFieldFlagSharedText && IsOpen()) {
        Close();
        Open();
        Redraw();
    }
    MarkStackEdited(0);
}

void QVField::SetScrollbarWidth(uint16_t width)
{
    if (width == m_scrollbarWidth) return;
    m_scrollbarWidth = width;
    if (IsOpen()) {
        LayoutScrollbars();
        Reflow(true);
        Redraw();
    }
    MarkStackEdited(kQVPropertyScrollbarWidth);
}
