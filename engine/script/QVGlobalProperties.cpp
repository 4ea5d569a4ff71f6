// The rows of the global property table and the accessors of the settings
// that live in the running handler's execution context: the comparison
// options and flag bits, the century cutoff, the four delimiters and the
// number format; also the process-wide twelve-hour-time setting.

#include "QVGlobalProperties.h"

#include "QVDateTime.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"

#include "QVEngineUtil.h"

#include "QVString.h"
#include "QVValue.h"

#include <iterator>

namespace {

enum : uint32_t {
    kErrorNoGetter = 456,
    kErrorNoSetter = 448,
};

using Target = QVPropertyTarget;

// The comparison options are stored as "insensitive" bits.
template<uint32_t kBit> void GetSensitive(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = (context.GetStringOptions() & kBit) == 0;
}
template<uint32_t kBit> void SetSensitive(QVExecContext& context, const Target&, bool value)
{
    uint32_t options = context.GetStringOptions();
    context.SetStringOptions(value ? (options & ~kBit) : (options | kBit));
}

template<uint8_t kFlag> void GetFlag(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = (context.GetExecFlags() & kFlag) != 0;
}
template<uint8_t kFlag> void SetFlag(QVExecContext& context, const Target&, bool value)
{
    uint8_t flags = context.GetExecFlags();
    context.SetExecFlags(static_cast<uint8_t>(value ? (flags | kFlag) : (flags & ~kFlag)));
}

void GetCenturyCutoff(QVExecContext& context, const Target&, int16_t& r_value)
{
    r_value = static_cast<int16_t>(context.GetCenturyCutoff());
}
void SetCenturyCutoff(QVExecContext& context, const Target&, int16_t value)
{
    context.SetCenturyCutoff(static_cast<uint16_t>(value));
}

void GetTwelveHourTime(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVDateTimeTwelveHourTime;
}
void SetTwelveHourTime(QVExecContext&, const Target&, bool value)
{
    QVDateTimeTwelveHourTime = value;
}

// The delimiters, one getter and setter pair per slot.
using DelimiterGetter = QVStringRef (QVExecContext::*)() const;
using DelimiterSetter = void (QVExecContext::*)(QVStringRef);
template<DelimiterGetter kGet>
void GetDelimiter(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    r_value = QVValueRetain((context.*kGet)());
}
template<DelimiterSetter kSet>
void SetDelimiter(QVExecContext& context, const Target&, QVStringRef value)
{
    (context.*kSet)(value);
}

// The number format: the width, trailing and forced digit counts.
struct NumberFormat {
    uint16_t width;
    uint16_t trailing;
    uint16_t forced;
};

bool ParseNumberFormat(QVExecContext&, QVStringRef text, void* r_value)
{
    uint32_t length = 0;
    uint32_t decimals = 0;
    uint32_t forced = 0;
    QVUtilNumberFormatParse(text, length, decimals, forced);
    if (length > UINT16_MAX || decimals > UINT16_MAX) return false;
    *static_cast<NumberFormat*>(r_value) = { static_cast<uint16_t>(length),
        static_cast<uint16_t>(decimals), static_cast<uint16_t>(forced) };
    return true;
}

bool FormatNumberFormat(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    if (QVUtilNumberFormatBuild(format.width, format.trailing, format.forced, r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}

void FreeNumberFormat(QVExecContext&, void*) { }

const QVCustomTypeDescriptor kNumberFormatType = { "Engine.NumberFormat", sizeof(NumberFormat),
    ParseNumberFormat, FormatNumberFormat, FreeNumberFormat };

void GetNumberFormat(QVExecContext& context, const Target&, void* r_value)
{
    auto& format = *static_cast<NumberFormat*>(r_value);
    context.GetNumberFormat(format.width, format.trailing, format.forced);
}
void SetNumberFormat(QVExecContext& context, const Target&, const void* value)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    context.SetNumberFormat(format.width, format.trailing, format.forced);
}

constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// FIXME: the engine, interface, printing, network and debugger settings
// join the table with the library operations that hold them.
const QVPropertyEntry kRows[] = {
    Row(kQVPropertyCaseSensitive, kQVPropertyTypeBool, GetSensitive<kQVExecStringCaseless>,
        SetSensitive<kQVExecStringCaseless>),
    Row(kQVPropertyFormSensitive, kQVPropertyTypeBool, GetSensitive<kQVExecStringFormInsensitive>,
        SetSensitive<kQVExecStringFormInsensitive>),
    Row(kQVPropertyConvertOctals, kQVPropertyTypeBool, GetFlag<kQVExecFlagConvertOctals>,
        SetFlag<kQVExecFlagConvertOctals>),
    Row(kQVPropertyWholeMatches, kQVPropertyTypeBool, GetFlag<kQVExecFlagWholeMatches>,
        SetFlag<kQVExecFlagWholeMatches>),
    Row(kQVPropertyUseSystemDate, kQVPropertyTypeBool, GetFlag<kQVExecFlagUseSystemDate>,
        SetFlag<kQVExecFlagUseSystemDate>),
    Row(kQVPropertyUseUnicode, kQVPropertyTypeBool, GetFlag<kQVExecFlagUseUnicode>,
        SetFlag<kQVExecFlagUseUnicode>),
    Row(kQVPropertyTwelveHourTime, kQVPropertyTypeBool, GetTwelveHourTime, SetTwelveHourTime),
    Row(kQVPropertyCenturyCutoff, kQVPropertyTypeInt16, GetCenturyCutoff, SetCenturyCutoff),
    Row(kQVPropertyItemDelimiter, kQVPropertyTypeString,
        GetDelimiter<&QVExecContext::GetItemDelimiter>,
        SetDelimiter<&QVExecContext::SetItemDelimiter>),
    Row(kQVPropertyColumnDelimiter, kQVPropertyTypeString,
        GetDelimiter<&QVExecContext::GetColumnDelimiter>,
        SetDelimiter<&QVExecContext::SetColumnDelimiter>),
    Row(kQVPropertyRowDelimiter, kQVPropertyTypeString,
        GetDelimiter<&QVExecContext::GetRowDelimiter>,
        SetDelimiter<&QVExecContext::SetRowDelimiter>),
    Row(kQVPropertyLineDelimiter, kQVPropertyTypeString,
        GetDelimiter<&QVExecContext::GetLineDelimiter>,
        SetDelimiter<&QVExecContext::SetLineDelimiter>),
    Row(kQVPropertyNumberFormat, kQVPropertyTypeCustom, GetNumberFormat, SetNumberFormat,
        &kNumberFormatType),
};

// Inclusive ranges of ids, in ascending order.
struct IdRange {
    uint32_t first;
    uint32_t last;
};

const IdRange kGlobalOnly[] = { { 9, 16 }, { 18, 24 }, { 26, 26 }, { 28, 34 }, { 37, 40 },
    { 43, 47 }, { 49, 56 }, { 58, 117 }, { 119, 122 }, { 124, 143 }, { 145, 146 }, { 149, 150 },
    { 153, 158 }, { 160, 162 }, { 164, 164 }, { 167, 169 }, { 171, 173 }, { 178, 215 },
    { 276, 276 }, { 280, 281 }, { 283, 284 }, { 286, 287 }, { 293, 294 }, { 311, 311 },
    { 317, 317 }, { 367, 367 }, { 587, 587 }, { 617, 618 }, { 620, 622 }, { 624, 628 },
    { 630, 632 }, { 637, 642 }, { 734, 734 } };

const IdRange kGlobalUnlessObject[] = { { 17, 17 }, { 25, 25 }, { 27, 27 }, { 35, 35 },
    { 41, 42 }, { 57, 57 }, { 148, 148 }, { 151, 152 }, { 159, 159 }, { 163, 163 }, { 166, 166 },
    { 170, 170 }, { 174, 177 }, { 240, 240 }, { 277, 279 }, { 282, 282 }, { 285, 285 },
    { 288, 290 }, { 292, 292 }, { 295, 299 }, { 329, 330 }, { 368, 368 }, { 473, 473 },
    { 524, 526 }, { 532, 532 }, { 660, 660 } };

template<size_t kCount> bool InRanges(const IdRange (&ranges)[kCount], uint32_t id)
{
    for (const IdRange& range : ranges) {
        if (id < range.first) return false;
        if (id <= range.last) return true;
    }
    return false;
}

} // namespace

QVGlobalPropertyRows QVGlobalPropertyGetRows()
{
    return { kRows, static_cast<uint32_t>(std::size(kRows)) };
}

const QVPropertyEntry* QVGlobalPropertyFind(uint32_t id, bool effective, bool array_form)
{
    return QVPropertyEntriesFind(
        kRows, static_cast<uint32_t>(std::size(kRows)), id, effective, array_form);
}

QVGlobalPropertyForm QVGlobalPropertyFormOf(uint32_t id)
{
    if (InRanges(kGlobalOnly, id)) return QVGlobalPropertyForm::GlobalOnly;
    if (InRanges(kGlobalUnlessObject, id)) return QVGlobalPropertyForm::GlobalUnlessObject;
    return QVGlobalPropertyForm::NotGlobal;
}

bool QVGlobalPropertyGet(QVExecContext& context, uint32_t id, bool effective, QVExecValue& r_value)
{
    const QVPropertyEntry* entry = QVGlobalPropertyFind(id, effective, false);
    if (entry == nullptr || !entry->getter) {
        context.Throw(kErrorNoGetter);
        return false;
    }
    return QVExecGetProperty(context, *entry, QVPropertyTarget(), r_value);
}

QVPropertySetOutcome QVGlobalPropertySet(
    QVExecContext& context, uint32_t id, bool effective, QVExecValue& x_value)
{
    const QVPropertyEntry* entry = QVGlobalPropertyFind(id, effective, false);
    if (entry == nullptr || !entry->setter) {
        QVExecValueRelease(x_value);
        context.Throw(kErrorNoSetter);
        return QVPropertySetOutcome::Failed;
    }
    return QVExecSetProperty(context, *entry, QVPropertyTarget(), x_value);
}
