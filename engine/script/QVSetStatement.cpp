// The "set" statement on the global properties that live in the running
// handler's execution context (the comparison options, the four flag bits,
// the century cutoff, the four delimiters and the number format) and on the
// twelve-hour-time setting.

#include "QVCommandParsing.h"
#include "QVDateTime.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVEngineUtil.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

enum : uint32_t {
    kErrorValue = 372,
    kErrorProperty = 373,
    kErrorToken = 374,
    kErrorTo = 375,
    kExecValue = 534,
    kExecSet = 535,
};

// The properties this build can set: the context's own settings, and the
// process-wide twelve-hour-time setting of the date formats.
bool IsSettableProperty(uint32_t id)
{
    return (id >= kQVPropertyCaseSensitive && id <= kQVPropertyUseUnicode)
        || id == kQVPropertyTwelveHourTime;
}

uint8_t FlagFor(uint32_t id)
{
    switch (id) {
    case kQVPropertyConvertOctals:
        return kQVExecFlagConvertOctals;
    case kQVPropertyWholeMatches:
        return kQVExecFlagWholeMatches;
    case kQVPropertyUseSystemDate:
        return kQVExecFlagUseSystemDate;
    default:
        return kQVExecFlagUseUnicode;
    }
}

// Sets one property from the value; false when the value
// does not convert to the property's type.
bool SetContextProperty(QVExecContext& context, uint32_t id, QVValueRef value)
{
    switch (id) {
    case kQVPropertyCaseSensitive:
    case kQVPropertyFormSensitive:
    case kQVPropertyConvertOctals:
    case kQVPropertyWholeMatches:
    case kQVPropertyUseSystemDate:
    case kQVPropertyUseUnicode:
    case kQVPropertyTwelveHourTime: {
        bool flag = false;
        if (!context.ConvertToBool(value, flag)) return false;
        if (id == kQVPropertyTwelveHourTime) {
            QVDateTimeTwelveHourTime = flag;
        } else if (id == kQVPropertyCaseSensitive || id == kQVPropertyFormSensitive) {
            uint32_t bit = id == kQVPropertyCaseSensitive ? kQVExecStringCaseless
                                                          : kQVExecStringFormInsensitive;
            uint32_t options = context.GetStringOptions();
            context.SetStringOptions(flag ? (options & ~bit) : (options | bit));
        } else {
            uint8_t flags = context.GetExecFlags();
            context.SetExecFlags(
                static_cast<uint8_t>(flag ? (flags | FlagFor(id)) : (flags & ~FlagFor(id))));
        }
        return true;
    }
    case kQVPropertyCenturyCutoff: {
        uint32_t cutoff = 0;
        if (!context.ConvertToUnsignedInteger(value, cutoff) || cutoff > 0xFFFF) return false;
        context.SetCenturyCutoff(static_cast<uint16_t>(cutoff));
        return true;
    }
    case kQVPropertyNumberFormat: {
        QVStringRef format = nullptr;
        if (!context.ConvertToString(value, format)) return false;
        uint32_t length = 0;
        uint32_t decimals = 0;
        uint32_t forced = 0;
        QVUtilNumberFormatParse(format, length, decimals, forced);
        QVValueRelease(format);
        if (length > 0xFFFF || decimals > 0xFFFF) return false;
        context.SetNumberFormat(static_cast<uint16_t>(length), static_cast<uint16_t>(decimals),
            static_cast<uint16_t>(forced));
        return true;
    }
    default: {
        QVStringRef delimiter = nullptr;
        if (!context.ConvertToString(value, delimiter)) return false;
        if (id == kQVPropertyItemDelimiter)
            context.SetItemDelimiter(delimiter);
        else if (id == kQVPropertyColumnDelimiter)
            context.SetColumnDelimiter(delimiter);
        else if (id == kQVPropertyLineDelimiter)
            context.SetLineDelimiter(delimiter);
        else
            context.SetRowDelimiter(delimiter);
        QVValueRelease(delimiter);
        return true;
    }
    }
}

} // namespace

QVSetStatement::~QVSetStatement()
{
    QVExpressionDelete(m_value);
}

// "set" ["the"] property ["of" object] "to" value
QVParseResult QVSetStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseNormal && point.TokenIs("the")) result = point.NextToken(type);
    if (result != kQVParseNormal) return QVCommandParseFail(point, kErrorToken);
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->type != kQVFactorTypeProperty)
        return QVCommandParseFail(point, kErrorProperty);
    // FIXME: properties of objects, custom properties and the process-wide
    // global properties come with the object tree and the global property
    // table; until then only the settings above can be set.
    if (!IsSettableProperty(entry->id)) {
        QVParseNotImplemented(point);
        return QVCommandParseFail(point, kErrorProperty);
    }
    m_property = entry->id;
    if (point.NextToken(type) != kQVParseNormal || !QVCommandTokenIsTo(point))
        return QVCommandParseFail(point, kErrorTo);
    if (point.ParseExpression(kQVExpressionWhole, m_value) != kQVParseNormal)
        return QVCommandParseFail(point, kErrorValue);
    return kQVParseNormal;
}

void QVSetStatement::Exec(QVExecContext& context)
{
    QVValueRef value = nullptr;
    if (!context.EvalExprAsValue(m_value, kExecValue, value)) return;
    context.ClearResult();
    bool set = SetContextProperty(context, m_property, value);
    QVValueRelease(value);
    if (!set) {
        QVErrorReset();
        context.Throw(kExecSet);
    }
}

void QVSetStatement::Dump(std::string& r_out) const
{
    r_out += "(set property ";
    r_out += std::to_string(m_property);
    r_out += " ";
    QVExpressionDump(m_value, r_out);
    r_out += ")";
}
