// The scrollbar's property table: style, thumb size and position, the two
// increments, orientation, number format, the range's ends and the value
// label. Every setter marks the values as set (they are saved from then on)
// and, while the scrollbar is open, recomputes its bar and redraws.

#include "QVScrollbar.h"

#include "QVObjectProperties.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPredefinedNames.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVEngineUtil.h"
#include "QVValueUtil.h"

#include "QVString.h"
#include "QVValue.h"

#include <cmath>

namespace {

// Connects the scrollbar to the engine's property system. The table at the end ties each property
// id and type to a getter and setter, and continues with the table of controls in general.
// Accessors reach the scrollbar through the target, whose object is cast without a check, so the
// rows may only be used on scrollbars. A setter stores its value first and calls
// AfterPropertyChange last. Those that move the thumb hold a handle across MoveThumb, since the
// object may be gone afterwards.
QVScrollbar& ScrollbarOf(const QVPropertyTarget& target)
{
    return *static_cast<QVScrollbar*>(target.object);
}

const QVEnumEntry kStyleEntries[] = {
    { "scrollbar", kQVScrollbarStyleScrollbar, 0 },
    { "scale", kQVScrollbarStyleScale, 0 },
    { "progress", kQVScrollbarStyleProgress, 0 },
};
// The numbers must match what GetOrientation returns: 1 for horizontal, 0 for vertical.
const QVEnumEntry kOrientationEntries[] = {
    { "vertical", 0, 0 },
    { "horizontal", 1, 0 },
};
// The count comes from sizeof, so the second argument must be a real array and not a pointer.
#define QV_ENUM(name, entries)                                                                     \
    {                                                                                              \
        name, sizeof entries / sizeof entries[0], entries                                          \
    }
const QVEnumDescriptor kStyleType = QV_ENUM("Interface.ScrollbarStyle", kStyleEntries);
const QVEnumDescriptor kOrientationType
    = QV_ENUM("Interface.ScrollbarOrientation", kOrientationEntries);
#undef QV_ENUM

void GetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ScrollbarOf(target).GetStyle();
}

void SetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    scrollbar.SetStyleValue(value);
    scrollbar.AfterPropertyChange();
}

void GetThumbSize(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = ScrollbarOf(target).GetThumbSize();
}

// A new thumb size re-clamps the position, and becomes the page step with a
// sixteenth of it as the line step.
void SetThumbSize(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    // Setting the same size again must not reach the lines below, which would replace increments
    // that were set separately.
    if (value != scrollbar.GetThumbSize()) {
        QVObjectHandle self(&scrollbar);
        scrollbar.SetThumbSizeValue(value);
        // Moving to the present position makes the scrollbar fit it to the new size. The handle
        // then tells whether the object is still there; if not, nothing more may touch it.
        scrollbar.MoveThumb(scrollbar.GetThumbPosition(), kQVNameScrollbarDrag);
        if (!self.IsValid()) return;
        scrollbar.SetPageIncValue(value);
        // A thumb size of 8 gives a page step of 8 and a line step of 0.5.
        scrollbar.SetLineIncValue(value / 16);
    }
    scrollbar.AfterPropertyChange();
}

// The position as the number format writes it, read back as a number.
void GetThumbPosition(QVExecContext& context, const QVPropertyTarget& target, double& r_value)
{
    // Going through the text means that a position the format rounds is read back rounded, while
    // the stored one keeps its precision.
    QVStringRef text = ScrollbarOf(target).FormatPosition();
    if (text == nullptr) return context.ThrowOutOfMemory();
    const bool parsed = QVUtilStringParseDouble(text, r_value);
    // The text is released before the result is checked, so a failed parse does not leak it.
    QVValueRelease(text);
    if (!parsed) context.Throw(kQVExecErrorBadSettingValue);
}

void SetThumbPosition(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    // The handle is taken before the move because the scrollbar may not survive it.
    QVObjectHandle self(&scrollbar);
    scrollbar.MoveThumb(value, kQVNameScrollbarDrag);
    if (self.IsValid()) scrollbar.AfterPropertyChange();
}

// An increment keeps the direction of the range: negative when it descends.
double Directed(const QVScrollbar& scrollbar, double value)
{
    // The sign passed in is ignored: in a range from 100 down to 0, both 5 and -5 are stored as
    // -5.
    return scrollbar.IsDescending() ? -std::fabs(value) : std::fabs(value);
}

// The line and page increments.
template<double (QVScrollbar::*Get)() const>
void GetIncrement(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = (ScrollbarOf(target).*Get)();
}

// The member setter is a template argument, so one function serves both increments and they cannot
// drift apart in how they treat the sign.
template<void (QVScrollbar::*Set)(double)>
void SetIncrement(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    (scrollbar.*Set)(Directed(scrollbar, value));
    scrollbar.AfterPropertyChange();
}

void GetOrientation(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ScrollbarOf(target).IsHorizontal() ? 1 : 0;
}

void GetNumberFormat(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVScrollbar& scrollbar = ScrollbarOf(target);
    // The most decimals go before the fewest here, the same order in which SetNumberFormat passes
    // them on.
    if (!QVUtilNumberFormatBuild(scrollbar.GetFormatWidth(), scrollbar.GetFormatMaxDecimals(),
            scrollbar.GetFormatMinDecimals(), r_value))
        context.ThrowOutOfMemory();
}

void SetNumberFormat(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    uint32_t width = 0;
    uint32_t decimals = 0;
    uint32_t forced = 0;
    QVUtilNumberFormatParse(value, width, decimals, forced);
    // Counts beyond 16 bits stop at the limit instead of wrapping: 70000 becomes 65535, not 4464.
    auto cut = [](uint32_t count) { return uint16_t(count > 65535 ? 65535 : count); };
    // On false the values are still marked as set, so that they are saved, but the recomputing and
    // redrawing are skipped.
    if (!scrollbar.SetNumberFormat(cut(width), cut(decimals), cut(forced))) {
        scrollbar.SetFlagOn(kQVScrollbarFlagValuesSet);
        return;
    }
    scrollbar.AfterPropertyChange();
}

template<bool Start>
void GetRangeEnd(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVScrollbar& scrollbar = ScrollbarOf(target);
    // The caller receives a reference of its own, so the text is retained here.
    r_value = QVStringRef(QVValueRetain(Start ? scrollbar.GetStartText() : scrollbar.GetEndText()));
}

template<bool Start>
void SetRangeEnd(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    // A refused text raises the error before the thumb is moved or anything is redrawn.
    if (!scrollbar.SetRangeEnd(Start, value)) return context.Throw(kQVExecErrorBadSettingValue);
    QVObjectHandle self(&scrollbar);
    // The position is applied again because the new end may have left it outside the range.
    scrollbar.MoveThumb(scrollbar.GetThumbPosition(), kQVNameScrollbarDrag);
    if (self.IsValid()) scrollbar.AfterPropertyChange();
}

void GetShowValue(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (ScrollbarOf(target).GetFlags() & kQVScrollbarFlagShowValue) != 0;
}

void SetShowValue(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVScrollbar& scrollbar = ScrollbarOf(target);
    const uint32_t before = scrollbar.GetFlags() & kQVScrollbarFlagShowValue;
    // The label can be switched on for a scale only; for the other styles a request for true turns
    // the flag off.
    scrollbar.SetFlag(value && scrollbar.IsScale(), kQVScrollbarFlagShowValue);
    // The comparison is with the flag as stored, not with the value asked for, so true on a plain
    // scrollbar without a label counts as no change.
    if ((scrollbar.GetFlags() & kQVScrollbarFlagShowValue) == before) {
        scrollbar.SetFlagOn(kQVScrollbarFlagValuesSet);
        return;
    }
    scrollbar.AfterPropertyChange();
}

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// Fills in the fields that are the same for all rows here; only the enumerations pass a
// descriptor.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, QVPropertyArrayForm::No,
        kLevel };
}

// The orientation has no setter, so it can be read but not set through this table. A new row needs
// no count changed, as the table below works it out.
const QVPropertyEntry kScrollbarRows[] = {
    Row(kQVPropertyStyle, kQVPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQVPropertyThumbSize, kQVPropertyTypeDouble, GetThumbSize, SetThumbSize),
    Row(kQVPropertyThumbPosition, kQVPropertyTypeDouble, GetThumbPosition, SetThumbPosition),
    Row(kQVPropertyLineInc, kQVPropertyTypeDouble, GetIncrement<&QVScrollbar::GetLineInc>,
        SetIncrement<&QVScrollbar::SetLineIncValue>),
    Row(kQVPropertyPageInc, kQVPropertyTypeDouble, GetIncrement<&QVScrollbar::GetPageInc>,
        SetIncrement<&QVScrollbar::SetPageIncValue>),
    Row(kQVPropertyOrientation, kQVPropertyTypeEnum, GetOrientation, nullptr, &kOrientationType),
    Row(kQVPropertyNumberFormat, kQVPropertyTypeString, GetNumberFormat, SetNumberFormat),
    Row(kQVPropertyStartValue, kQVPropertyTypeString, GetRangeEnd<true>, SetRangeEnd<true>),
    Row(kQVPropertyEndValue, kQVPropertyTypeString, GetRangeEnd<false>, SetRangeEnd<false>),
    Row(kQVPropertyShowValue, kQVPropertyTypeBool, GetShowValue, SetShowValue),
};

// The first field links to the general control table, where properties without a row here are
// looked up.
const QVPropertyTable kScrollbarPropertyTable = { &kQVControlPropertyTable,
    sizeof kScrollbarRows / sizeof kScrollbarRows[0], kScrollbarRows };

} // namespace

const QVPropertyTable* QVScrollbar::GetPropertyTable() const
{
    return &kScrollbarPropertyTable;
}
