// The "convert" statement: a date or time from one form to another.

#include "QVAutoExecValue.h"
#include "QVCommandParsing.h"
#include "QVDateTime.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Words of the date-format table.
enum : uint32_t {
    // These values are summed into the form codes that the date-time functions read: a length of 1
    // to 4, plus 7 for a time or 11 for a date, plus 1000 or 2000 for the language. "english long
    // date" thus gives 1000 + 3 + 11 = 1014.
    kWordShort = 1,
    kWordInternet = 4,
    kWordSeconds = 5,
    kWordDateItems = 6,
    kWordTime = 7,
    kWordDate = 11,
    kWordEnglish = 1000,
    kWordSystem = 2000,
};

// Reads a format: modifiers, "english" or "system", and one or two base
// words joined by "and"; "seconds" and "dateitems" stand alone.
QVParseResult ParseFormat(QVScriptPoint& point, uint32_t& r_primary, uint32_t& r_secondary)
{
    // Kept outside the loop, so a language word holds for both halves of a format: "english date
    // and time" gives 1012 and 1008.
    uint32_t language = 0;
    bool awaiting_base = true;
    QVTokenType type;
    for (;;) {
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) {
            // Running out of words is an error only while a base word is still owed, at the start
            // or after "and".
            if (awaiting_base) return QVCommandParseFail(point, kQVParseErrorConvertNoFormat);
            return kQVParseNormal;
        }
        if (!awaiting_base && point.TokenIs("and")) {
            awaiting_base = true;
            continue;
        }
        const QVKeywordEntry* entry = nullptr;
        if (point.LookupKeyword(kQVKeywordTableDateFormat, entry) != kQVParseNormal) {
            if (point.TokenIs("and")) return QVCommandParseFail(point, kQVParseErrorConvertAnd);
            if (awaiting_base) return QVCommandParseFail(point, kQVParseErrorConvertNotFormat);
            // The word belongs to what follows, such as the "to" after a "from" format, so it goes
            // back for the caller to read.
            point.Backup();
            return kQVParseNormal;
        }
        if (!awaiting_base) {
            // Only "and" continues a format after its base word.
            point.Backup();
            return kQVParseNormal;
        }
        uint32_t id = entry->id;
        if (id == kWordEnglish || id == kWordSystem) {
            language = id;
        } else if (id >= kWordShort && id <= kWordInternet) {
            // A length word waits in the first free place until its base word arrives. In "short
            // date and long time", 1 becomes 12 in r_primary, then 3 waits in r_secondary and
            // becomes 10.
            if (r_primary == 0)
                r_primary = id;
            else
                r_secondary = id;
        } else if (id == kWordTime || id == kWordDate) {
            // Without a length word the form is short: the 1 added here turns a bare "date" into
            // 12, the same code as "short date".
            if (r_primary == 0) {
                r_primary = id + language + 1;
            } else if (r_primary <= kWordInternet) {
                // A value of at most 4 is still a bare length and not a finished code, so the base
                // word is added to it.
                r_primary = id + r_primary + language;
            } else if (r_secondary != 0 && r_secondary <= kWordInternet) {
                r_secondary = id + r_secondary + language;
            } else {
                r_secondary = id + language + 1;
            }
            awaiting_base = false;
        } else if (id == kWordSeconds || id == kWordDateItems) {
            r_primary = id;
            return kQVParseNormal;
        }
    }
}

} // namespace

QVConvertStatement::~QVConvertStatement()
{
    QVExpressionDelete(m_container);
}

// "convert" (container | expression) ["from" format] "to" format
QVParseResult QVConvertStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // A container is tried first because the answer is later stored back into it. Without one the
    // source is any expression, and the answer goes to "it".
    if (QVCommandTryVisibleVariable(point, m_container) != kQVParseNormal
        && point.ParseExpression(kQVExpressionWhole, m_source.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorConvertSource);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorConvertTo);
    if (point.TokenIs("from")) {
        if (ParseFormat(point, m_fromPrimary, m_fromSecondary) != kQVParseNormal)
            return kQVParseError;
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorConvertTo);
    }
    if (!QVCommandTokenIsTo(point)) return QVCommandParseFail(point, kQVParseErrorConvertTo);
    return ParseFormat(point, m_toPrimary, m_toSecondary);
}

void QVConvertStatement::Exec(QVExecContext& context)
{
    QVExpression* source = m_container != nullptr ? m_container : m_source;
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(source, kQVExecErrorConvertSource, text.Out()));
    QVStringRef converted = nullptr;
    if (QVDateTimeConvert(
            context, text, m_fromPrimary, m_fromSecondary, m_toPrimary, m_toSecondary, converted)) {
        // A conversion to seconds sets the result to its number on the way, so a success has to
        // clear it.
        context.ClearResult();
        text.Reset(converted);
    } else {
        // A bad date does not stop the script: the error is dropped, text still holds the source
        // as it was read, and that is what gets stored below.
        QVErrorReset();
        context.SetResultToCString("invalid date");
    }
    QVExecValue value = QVExecValueFromValue(text.Take());
    if (m_container == nullptr) {
        context.SetItToExecValue(value);
        return;
    }
    QVAutoExecValue stored(value);
    if (!m_container->SetExecValue(context, stored.InOut(), kQVVariableModeInto))
        context.Throw(kQVExecErrorConvertStore);
}
