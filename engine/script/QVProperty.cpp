// Property expressions, as far as the parser needs them so far.

#include "QVProperty.h"

#include "QVExecContext.h"
#include "QVGlobalProperties.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include <string>

namespace {

// The folder properties need the word "folder" after them, which this
// parse does not read yet.
constexpr uint32_t kFirstFolderProperty = 624;
constexpr uint32_t kLastFolderProperty = 628;
// From this id on, a property that may be global is an object's as soon as
// anything follows it.
constexpr uint32_t kFirstObjectFirstId = 650;

} // namespace

QVParseResult QVProperty::Parse(QVScriptPoint& point, bool the_form)
{
    (void)the_form;
    InitPoint(point);
    QVScriptPoint::Mark start = point.SaveMark();
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    if (point.NextToken(type) == kQVParseNormal
        && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type == kQVFactorTypeProperty && ParseGlobal(point, entry->id))
        return kQVParseNormal;
    point.RestoreMark(start);
    return QVParseNotImplementedAtNextToken(point);
}

// property-word [not followed by "of" and an object]
bool QVProperty::ParseGlobal(QVScriptPoint& point, uint32_t id)
{
    if (id >= kFirstFolderProperty && id <= kLastFolderProperty) return false;
    switch (QVGlobalPropertyFormOf(id)) {
    case QVGlobalPropertyForm::NotGlobal:
        return false;
    case QVGlobalPropertyForm::GlobalOnly:
        break;
    case QVGlobalPropertyForm::GlobalUnlessObject: {
        QVTokenType type;
        if (point.PeekToken(type) != kQVParseNormal) break;
        if (id >= kFirstObjectFirstId) return false;
        point.NextToken(type);
        const QVKeywordEntry* entry = nullptr;
        bool object_follows = point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeOf;
        point.Backup();
        if (object_follows) return false;
        break;
    }
    }
    m_propertyId = id;
    return true;
}

void QVProperty::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVGlobalPropertyGet(context, m_propertyId, m_effective, r_value);
}

bool QVProperty::Set(QVExecContext& context, QVExecValue& x_value)
{
    context.SetPosition(GetLine(), GetColumn());
    return QVGlobalPropertySet(context, m_propertyId, m_effective, x_value)
        == QVPropertySetOutcome::Done;
}

void QVProperty::Dump(std::string& r_out) const
{
    r_out += "(property ";
    r_out += std::to_string(m_propertyId);
    r_out += ")";
}
