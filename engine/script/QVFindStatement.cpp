// The statements that act on the cards and fields of a stack: "find",
// "mark" and "unmark", and "resolve image"; and "include" and "require",
// which this build refuses at run time.
//
// FIXME: the searches, card marks and image lookups need stacks that
// scripts can reach. Until the object tree gives the script engine its
// default stack these statements parse and then fail with the
// not-implemented error; a failure always keeps its error status.

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVObject.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"

#include "QVAutoValue.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// Words of the mark table.
enum : uint32_t {
    kMarkAll = 1,
    kMarkBy = 2,
    kMarkCards = 3,
    kMarkFinding = 4,
    kMarkWhere = 5,
};

// An optional word of the find-mode table.
QVParseResult ParseFindMode(QVScriptPoint& point, uint16_t& r_mode)
{
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result != kQVParseNormal) return result;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFindMode, entry) == kQVParseNormal)
        r_mode = static_cast<uint16_t>(entry->id);
    else
        point.Backup();
    return kQVParseNormal;
}

// A chunk naming an object, the error when it fails.
QVParseResult ParseObjectChunk(QVScriptPoint& point, uint32_t error, QVChunk*& r_chunk)
{
    r_chunk = new (std::nothrow) QVChunk;
    if (r_chunk == nullptr || r_chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, error);
    return kQVParseNormal;
}

// text ["in" field]: the text of find and of mark by finding.
QVParseResult ParseFindText(QVScriptPoint& point, uint32_t text_error, uint32_t field_error,
    QVExpression*& r_text, QVChunk*& r_field)
{
    if (point.ParseExpression(kQVExpressionWhole, r_text) != kQVParseNormal)
        return QVCommandParseFail(point, text_error);
    QVTokenType type;
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    if (!point.TokenIs("in")) {
        point.Backup();
        return kQVParseNormal;
    }
    return ParseObjectChunk(point, field_error, r_field);
}

// The search, the card walk and the image lookup of a stack.
void ThrowNoStack(QVExecContext& context)
{
    context.Throw(kQVScriptErrorNotImplemented);
}

} // namespace

// find.

QVFindStatement::~QVFindStatement()
{
    QVExpressionDelete(m_field);
}

// "find" [mode] text ["in" field]
QVParseResult QVFindStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.PeekToken(type) != kQVParseNormal) {
        point.NextToken(type);
        return QVCommandParseFail(point, kQVParseErrorFindNothing);
    }
    if (ParseFindMode(point, m_mode) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorFindNothing);
    return ParseFindText(
        point, kQVParseErrorFindText, kQVParseErrorFindField, m_text.Out(), m_field);
}

void QVFindStatement::Exec(QVExecContext& context)
{
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_text, kQVExecErrorFindText, text.Out()));
    if (QVStringGetLength(text) == 0) {
        // No search: there is no found text to unmark either.
        context.SetResultToCString("not found");
        return;
    }
    QVObject* stack = g_defaultStack.GetObject();
    auto find_text = QVObjectTreeServicesGet().find_text;
    if (stack == nullptr || find_text == nullptr) {
        ThrowNoStack(context);
        return;
    }
    find_text(*stack, context, m_mode, text, m_field);
}

// mark and unmark.

QVMarkStatement::~QVMarkStatement()
{
    QVExpressionDelete(m_field);
    QVExpressionDelete(m_card);
}

// "mark" ("all" "cards" | "cards" "where" condition | "cards" "by"
// "finding" [mode] text ["in" field] | card)
QVParseResult QVMarkStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorMarkNothing);
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableMark, entry) != kQVParseNormal) {
        point.Backup();
        m_form = kCard;
        return ParseObjectChunk(point, kQVParseErrorMarkCard, m_card);
    }
    if (entry->id == kMarkAll) {
        if (point.NextToken(type) != kQVParseNormal
            || point.LookupKeyword(kQVKeywordTableMark, entry) != kQVParseNormal
            || entry->id != kMarkCards)
            return QVCommandParseFail(point, kQVParseErrorMarkNothing);
        m_form = kAll;
        return kQVParseNormal;
    }
    if (entry->id != kMarkCards) return QVCommandParseFail(point, kQVParseErrorMarkNothing);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorMarkNoCardsWord);
    if (point.LookupKeyword(kQVKeywordTableMark, entry) != kQVParseNormal
        || (entry->id != kMarkWhere && entry->id != kMarkBy))
        return QVCommandParseFail(point, kQVParseErrorMarkAfterCards);
    if (entry->id == kMarkWhere) {
        m_form = kWhere;
        if (point.ParseExpression(kQVExpressionWhole, m_where.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorMarkWhere);
        return kQVParseNormal;
    }
    m_form = kFinding;
    if (point.NextToken(type) != kQVParseNormal
        || point.LookupKeyword(kQVKeywordTableMark, entry) != kQVParseNormal
        || entry->id != kMarkFinding)
        return QVCommandParseFail(point, kQVParseErrorMarkFinding);
    if (point.PeekToken(type) != kQVParseNormal) {
        point.NextToken(type);
        return QVCommandParseFail(point, kQVParseErrorMarkFindingText);
    }
    if (ParseFindMode(point, m_mode) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorMarkFindingText);
    return ParseFindText(
        point, kQVParseErrorMarkText, kQVParseErrorMarkField, m_finding.Out(), m_field);
}

void QVMarkStatement::Exec(QVExecContext& context)
{
    switch (m_form) {
    case kCard: {
        // The card's "mark" property, through its table.
        QVObject* card = nullptr;
        uint32_t part = 0;
        if (!m_card->ResolveObject(context, card, part) || card->GetType() != kQVObjectTypeCard) {
            if (!context.HasError()) context.Throw(kQVExecErrorMarkCard);
            return;
        }
        QVExecValue value = QVExecValueMakeNone();
        value.type = kQVExecValueTypeBool;
        value.boolValue = m_mark;
        if (!card->SetProp(context, part, kQVPropertyMark, nullptr, false, value)
            && !context.HasError())
            context.Throw(kQVExecErrorMarkCard);
        return;
    }
    case kFinding: {
        QVStringRef text = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(m_finding, kQVExecErrorMarkWhere, text));
        QVObject* stack = g_defaultStack.GetObject();
        auto mark_by_find = QVObjectTreeServicesGet().mark_cards_by_find;
        if (stack == nullptr || mark_by_find == nullptr) {
            QVValueRelease(text);
            ThrowNoStack(context);
            return;
        }
        mark_by_find(*stack, context, m_mode, text, m_field, m_mark);
        QVValueRelease(text);
        return;
    }
    default: {
        // Every card, or those where the condition holds, of the default
        // stack.
        QVObject* stack = g_defaultStack.GetObject();
        auto mark_cards = QVObjectTreeServicesGet().mark_cards_where;
        if (stack == nullptr || mark_cards == nullptr) {
            ThrowNoStack(context);
            return;
        }
        mark_cards(*stack, context, m_form == kWhere ? m_where.Get() : nullptr, m_mark);
        return;
    }
    }
}

// resolve.

QVResolveStatement::~QVResolveStatement()
{
    QVExpressionDelete(m_object);
}

// "resolve" "image" ["id"] expression "relative" "to" object
QVParseResult QVResolveStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("image"))
        return QVCommandParseFail(point, kQVParseErrorResolveImage);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorResolveImage);
    if (point.TokenIs("id"))
        m_byId = true;
    else
        point.Backup();
    if (point.ParseExpression(kQVExpressionWhole, m_nameOrId.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorResolveImage);
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("relative")
        || point.NextToken(type) != kQVParseNormal || !point.TokenIs("to"))
        return QVCommandParseFail(point, kQVParseErrorResolveRelative);
    m_object = new (std::nothrow) QVChunk;
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorResolveRelative);
    return m_object->Parse(point, kQVParseFormPlain);
}

void QVResolveStatement::Exec(QVExecContext& context)
{
    QVExecValue object = QVExecValueMakeNone();
    m_object->Eval(context, object);
    QVExecValueRelease(object);
    if (context.HasError()) return;
    QVValueRef value = nullptr;
    QV_TRY_EXEC(context.EvalExprAsValue(m_nameOrId, kQVExecErrorResolveValue, value));
    QVValueRelease(value);
    ThrowNoStack(context);
}

// include and require.

QVParseResult QVIncludeStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.ParseExpression(kQVExpressionWhole, m_file.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorIncludeFile);
    return kQVParseNormal;
}

void QVIncludeStatement::Exec(QVExecContext& context)
{
    QVStringRef file = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_file, kQVExecErrorIncludeFile, file));
    QVValueRelease(file);
    context.Throw(m_require ? kQVExecErrorFindRequire : kQVExecErrorFindInclude);
}
