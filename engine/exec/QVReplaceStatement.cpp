// The "replace" command.

#include "QVReplaceStatement.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

enum : uint32_t {
    kErrorContainer = 340,
    kErrorText = 341,
    kErrorStylesWord = 570,
    kErrorPattern = 498,
    kErrorReplacement = 499,
    kErrorContainerText = 500,
    kErrorNotAField = 884,
    kPrepositionInto = 7,
};

} // namespace

QVReplaceStatement::~QVReplaceStatement()
{
    QVExpressionDelete(m_container);
}

QVParseResult QVReplaceStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.ParseExpression(kQVExpressionWhole, m_pattern.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kErrorText);
    if (point.NextToken(type) != kQVParseNormal) return QVCommandParseFail(point, kErrorText);
    if (type != kQVTokenTypeWord || !point.TokenIs("with")) point.Backup();
    if (point.ParseExpression(kQVExpressionWhole, m_replacement.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kErrorText);
    if (point.NextToken(type) != kQVParseNormal) return QVCommandParseFail(point, kErrorContainer);
    if (type != kQVTokenTypeWord || !point.TokenIs("in")) point.Backup();
    m_container = new (std::nothrow) QVChunk(kQVChunkDestination);
    if (m_container == nullptr || m_container->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kErrorContainer);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    if (point.TokenIs("replacing"))
        m_styles = Styles::Replacing;
    else if (point.TokenIs("preserving"))
        m_styles = Styles::Preserving;
    else
        return QVCommandParseFail(point, kErrorStylesWord);
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("styles"))
        return QVCommandParseFail(point, kErrorStylesWord);
    return kQVParseNormal;
}

void QVReplaceStatement::Exec(QVExecContext& context)
{
    QVAutoString pattern;
    QV_TRY_EXEC(context.EvalExprAsString(m_pattern, kErrorPattern, pattern.Out()));
    if (QVStringGetLength(pattern) == 0) {
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(kErrorPattern);
        return;
    }
    QVAutoString replacement;
    QV_TRY_EXEC(context.EvalExprAsString(m_replacement, kErrorReplacement, replacement.Out()));
    if (m_styles != Styles::None) {
        // FIXME: the styled form replaces in a field's text, which is not
        // reached from here yet; every container is refused as no field.
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(kErrorNotAField);
        return;
    }
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_container, kErrorContainerText, text.Out()));
    QVAutoString replaced;
    if (!QVStringMutableCopy(text, replaced.Out())
        || !QVStringFindAndReplace(replaced, pattern, replacement,
            static_cast<QVStringCompareOption>(context.GetStringOptions()))) {
        context.ThrowOutOfMemory();
        return;
    }
    QVExecValue value = QVExecValueFromValue(replaced.Take());
    m_container->SetValue(context, kPrepositionInto, value, false);
}

void QVReplaceStatement::Dump(std::string& r_out) const
{
    r_out += "(replace ";
    QVExpressionDump(m_pattern, r_out);
    r_out += " ";
    QVExpressionDump(m_replacement, r_out);
    r_out += " ";
    QVExpressionDump(m_container, r_out);
    r_out += ")";
}
