// "print" ["all" | "marked"] "cards" [("of" | "on") stack] ...;
// "print" "break"; "print" [object] ["cards"] ["from" p1 "to" p2]
// ["into" ["rect" | "rectangle"] rect]; "print" "anchor" name "at" point;
// "print" "link" "to" ["anchor" | "url"] target "with" "rect" rect;
// "print" ["unicode"] "bookmark" title ["with" "level" n] ["at" point]
// ["initially" ("open" | "closed" | state)].

#include "QVPrintStatement.h"

#include "QVPrinter.h"
#include "QVPrinting.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExpression.h"
#include "QVKeywordEntry.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVObject.h"

#include "QVAutoValue.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

enum : uint32_t {
    // Compared with the id of the entry LookupKeyword finds in the show table, so each number has
    // to match the id that table gives the word.
    kWordAll = 1,
    kWordBreak = 4,
    kWordCard = 5,
    kWordMarked = 7,
};

// Returns a chunk the caller owns, or null. Running out of memory and failing to parse look alike
// to the caller, which treats both as a syntax failure.
QVChunk* ParseChunk(QVScriptPoint& point)
{
    auto* chunk = new (std::nothrow) QVChunk();
    if (chunk == nullptr) return nullptr;
    if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        // A failed parse may have moved the point; only the chunk is cleaned up here, so a caller
        // that wants to go on must restore its own mark.
        QVExpressionDelete(chunk);
        return nullptr;
    }
    return chunk;
}

// A point or a rectangle: an expression that may be a list of numbers.
bool ParsePoint(QVScriptPoint& point, QVExpression*& r_expression)
{
    // Comma list mode takes "10,20" as one operand. How many numbers there are is not checked
    // here: the same helper reads points and rectangles, and Exec evaluates the operand as one or
    // the other.
    return point.ParseExpression(kQVExpressionCommaList, r_expression) == kQVParseNormal;
}

} // namespace

// m_object is a plain pointer owned by the statement, so it needs deleting by hand; the other
// operands are filled through Out() and are not deleted here.
QVPrintStatement::~QVPrintStatement()
{
    QVExpressionDelete(m_object);
}

// Settles m_kind and the operands that Exec reads later. kCardOrStack is never assigned here, so
// the card and stack forms rely on it being the kind a new statement starts with.
QVParseResult QVPrintStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // These words each choose a form of their own and are tried before the keyword lookup, so none
    // of them can be taken for the start of an object expression.
    if (point.SkipWord("anchor")) return ParseAnchor(point);
    if (point.SkipWord("link")) return ParseLink(point);
    if (point.SkipWord("unicode")) {
        if (!point.SkipWord("bookmark"))
            return QVCommandParseFail(point, kQVParseErrorPrintUnicodeBookmark);
        m_kind = kUnicodeBookmark;
        return ParseBookmark(point);
    }
    if (point.SkipWord("bookmark")) {
        m_kind = kBookmark;
        return ParseBookmark(point);
    }
    QVTokenType type;
    // A bare "print" is complete: with no object and no areas, ExecCards ends up printing a card
    // with a null object.
    if (point.NextToken(type) != kQVParseNormal) return kQVParseNormal;
    const QVKeywordEntry* entry = nullptr;
    bool card_failed = false;
    if (point.LookupKeyword(kQVKeywordTableShow, entry) == kQVParseNormal && entry != nullptr) {
        switch (entry->id) {
        case kWordAll:
        case kWordMarked:
            m_kind = entry->id == kWordAll ? kAllCards : kMarkedCards;
            if (!point.SkipWord({ "cards", "cds" }))
                return QVCommandParseFail(point, kQVParseErrorPrintCards);
            break;
        // NextToken has already consumed the word that led here, so the word skipped next is an
        // optional second one. No areas may follow this form.
        case kWordBreak:
            m_kind = kBreak;
            point.SkipWord({ "break", "page" });
            return kQVParseNormal;
        // The word "card" belongs to the chunk, so it is put back before parsing. The mark is
        // needed because a failed chunk parse can stop anywhere; card_failed then stops the
        // general object parse below from trying the same text again and reporting an error.
        case kWordCard: {
            point.Backup();
            const QVScriptPoint::Mark mark = point.SaveMark();
            {
                QVSpeculativeParse quiet;
                m_object = ParseChunk(point);
            }
            if (m_object == nullptr) {
                card_failed = true;
                point.RestoreMark(mark);
            }
            break;
        }
        // A word the show table knows but this command gives no meaning to is put back, and may
        // still begin an object expression.
        default:
            point.Backup();
            break;
        }
    } else {
        point.Backup();
    }
    // The kind is tested first so that "of" or "on" is consumed only after "all cards" or "marked
    // cards".
    const bool of_stack
        = (m_kind == kAllCards || m_kind == kMarkedCards) && point.SkipWord({ "of", "on" });
    // An object is required after "of". Otherwise one is parsed only if something other than an
    // area clause follows: "print into rect r" leaves m_object null, while "print stack s" fills
    // it.
    if (of_stack
        || (m_kind == kCardOrStack && m_object == nullptr && !card_failed && !point.AtStatementEnd()
            && !point.TokenIs("from") && !point.TokenIs("into"))) {
        m_object = ParseChunk(point);
        if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorPrintCards);
    }
    // In "print 3 cards" the chunk parser has taken the 3 as m_object; the word after it turns
    // that chunk from an object to print into a count. ExecCards must therefore check for
    // kSomeCards before it resolves m_object.
    if (m_kind == kCardOrStack && m_object != nullptr && point.SkipWord({ "cards", "cds" }))
        m_kind = kSomeCards;
    return ParseAreas(point);
}

// ["from" point "to" point] ["into" ["rect" | "rectangle"] rectangle]
QVParseResult QVPrintStatement::ParseAreas(QVScriptPoint& point)
{
    if (point.SkipWord("from")) {
        if (!ParsePoint(point, m_first.Out()))
            return QVCommandParseFail(point, kQVParseErrorPrintFrom);
        if (!point.SkipWord("to")) return QVCommandParseFail(point, kQVParseErrorPrintFromTo);
        if (!ParsePoint(point, m_second.Out()))
            return QVCommandParseFail(point, kQVParseErrorPrintTo);
    }
    if (point.SkipWord("into")) {
        point.SkipWord({ "rect", "rectangle" });
        if (!ParsePoint(point, m_third.Out()))
            return QVCommandParseFail(point, kQVParseErrorPrintInto);
    }
    return kQVParseNormal;
}

// The operand slots are shared between forms: here m_first is the name and m_third the point,
// whereas in the card forms they are a corner and a rectangle. Exec must read them by m_kind.
QVParseResult QVPrintStatement::ParseAnchor(QVScriptPoint& point)
{
    m_kind = kAnchor;
    if (point.ParseExpression(kQVExpressionWhole, m_first.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPrintAnchorName);
    if (!point.SkipWord("at")) return QVCommandParseFail(point, kQVParseErrorPrintAnchorAt);
    if (!ParsePoint(point, m_third.Out()))
        return QVCommandParseFail(point, kQVParseErrorPrintAnchorPoint);
    return kQVParseNormal;
}

QVParseResult QVPrintStatement::ParseLink(QVScriptPoint& point)
{
    m_kind = kLink;
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kQVParseErrorPrintLinkTo);
    // Neither word is required; without one the kind stays kLink, which Exec passes on as
    // kQVPrintLinkUnspecified.
    if (point.SkipWord("anchor"))
        m_kind = kLinkToAnchor;
    else if (point.SkipWord("url"))
        m_kind = kLinkToUrl;
    if (point.ParseExpression(kQVExpressionWhole, m_second.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPrintLinkTarget);
    if (!point.SkipWord("with") || !point.SkipWord({ "rect", "rectangle" }))
        return QVCommandParseFail(point, kQVParseErrorPrintLinkWithRect);
    if (!ParsePoint(point, m_third.Out()))
        return QVCommandParseFail(point, kQVParseErrorPrintLinkRect);
    return kQVParseNormal;
}

// The caller has already set m_kind to the plain or unicode form, since the syntax is the same and
// only the evaluation of the title differs. The clauses are optional but must come in this order:
// level, point, initial state.
QVParseResult QVPrintStatement::ParseBookmark(QVScriptPoint& point)
{
    if (point.ParseExpression(kQVExpressionWhole, m_first.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPrintBookmarkTitle);
    // Once "with" is read, "level" and its value are mandatory.
    if (point.SkipWord("with")) {
        if (!point.SkipWord("level"))
            return QVCommandParseFail(point, kQVParseErrorPrintBookmarkLevelWord);
        if (point.ParseExpression(kQVExpressionWhole, m_second.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorPrintBookmarkLevel);
    }
    if (point.SkipWord("at") && !ParsePoint(point, m_third.Out()))
        return QVCommandParseFail(point, kQVParseErrorPrintBookmarkPoint);
    if (point.SkipWord("initially")) {
        // The literal words are settled now in m_closed. Anything else is kept as an expression
        // whose value is known only at run time, and which then overrides m_closed.
        if (point.SkipWord("open")) {
            m_closed = false;
        } else if (point.SkipWord("closed")) {
            m_closed = true;
        } else if (point.ParseWholeExpression(m_initialState.Out()) == false) {
            return QVCommandParseFail(point, kQVParseErrorPrintBookmarkState);
        }
    }
    return kQVParseNormal;
}

void QVPrintStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    switch (m_kind) {
    case kAnchor: {
        QVAutoString name;
        QVExecPoint at {};
        QV_TRY_EXEC(context.EvalExprAsString(m_first, kQVExecErrorDoScript, name.Out()));
        QV_TRY_EXEC(context.EvalExprAsPoint(m_third, kQVExecErrorPrintAnchorPoint, at));
        return QVPrintingExecPrintAnchor(context, name, at);
    }
    case kLink:
    case kLinkToAnchor:
    case kLinkToUrl: {
        QVAutoString target;
        QVExecRectangle area {};
        QV_TRY_EXEC(context.EvalExprAsString(m_second, kQVExecErrorPrintLinkTarget, target.Out()));
        QV_TRY_EXEC(context.EvalExprAsRectangle(m_third, kQVExecErrorPrintLinkRect, area));
        const int32_t kind = m_kind == kLinkToAnchor ? kQVPrintLinkAnchor
            : m_kind == kLinkToUrl                   ? kQVPrintLinkUrl
                                                     : kQVPrintLinkUnspecified;
        return QVPrintingExecPrintLink(context, kind, target, area);
    }
    case kBookmark:
    case kUnicodeBookmark:
        return ExecBookmark(context);
    case kBreak:
        return QVPrintingExecPrintBreak(context);
    // Every card and stack form arrives here, including the bare "print".
    default:
        return ExecCards(context);
    }
}

void QVPrintStatement::ExecBookmark(QVExecContext& context)
{
    QVAutoString title;
    QVAutoData data;
    // Only the variable matching the kind is filled, and the same test at the end picks the call
    // that uses it.
    if (m_kind == kBookmark) {
        QV_TRY_EXEC(context.EvalExprAsString(m_first, kQVExecErrorPrintBookmarkTitle, title.Out()));
    } else {
        QV_TRY_EXEC(context.EvalExprAsData(m_first, kQVExecErrorPrintBookmarkTitle, data.Out()));
    }
    // Without a "with level" clause the level is 0.
    uint32_t level = 0;
    QV_TRY_EXEC(context.EvalOptionalExprAsUnsignedInteger(
        m_second, 0, kQVExecErrorPrintBookmarkLevel, level));
    QVExecPoint at {};
    // Stays null when no "at" clause was given, so the callee can tell a missing point from the
    // point 0,0.
    const QVExecPoint* point = nullptr;
    if (m_third != nullptr) {
        QV_TRY_EXEC(context.EvalExprAsPoint(m_third, kQVExecErrorPrintBookmarkPoint, at));
        point = &at;
    }
    bool closed = m_closed;
    if (m_initialState != nullptr) {
        QVAutoString state;
        QV_TRY_EXEC(
            context.EvalExprAsString(m_initialState, kQVExecErrorPrintBookmarkState, state.Out()));
        // Case is ignored, so "Closed" works too. Any other text throws before the bookmark is
        // made.
        if (QVStringIsEqualToCString(state, "closed", kQVStringCompareCaseless)) {
            closed = true;
        } else if (QVStringIsEqualToCString(state, "open", kQVStringCompareCaseless)) {
            closed = false;
        } else {
            context.Throw(kQVExecErrorPrintBookmarkState);
            return;
        }
    }
    if (m_kind == kBookmark)
        return QVPrintingExecPrintBookmark(context, title, point, level, closed);
    QVPrintingExecPrintUnicodeBookmark(context, data, point, level, closed);
}

// Narrows the forms down in a fixed order: a count, then whole stacks, then a single card. Each
// step returns, so later ones can assume the earlier forms are ruled out.
void QVPrintStatement::ExecCards(QVExecContext& context)
{
    QVExecPoint from {};
    QVExecPoint to {};
    const bool area = m_first != nullptr;
    if (area) {
        QV_TRY_EXEC(context.EvalExprAsPoint(m_first, kQVExecErrorPrintFromTo, from));
        QV_TRY_EXEC(context.EvalExprAsPoint(m_second, kQVExecErrorPrintFromTo, to));
    }
    if (m_kind == kSomeCards) {
        int32_t count = 0;
        QV_TRY_EXEC(context.EvalExprAsInteger(m_object, kQVExecErrorPrintCount, count));
        if (area) return QVPrintingExecPrintRectOfSomeCards(context, count, from, to);
        return QVPrintingExecPrintSomeCards(context, count);
    }
    // Null stays valid from here on: it means the script named no object, and it is passed on to
    // the printing calls as it is.
    QVObject* object = nullptr;
    if (m_object != nullptr) {
        uint32_t part = 0;
        if (!m_object->ResolveObject(context, object, part) || object == nullptr) {
            context.Throw(kQVExecErrorPrintObject);
            return;
        }
    }
    // "print all cards" without "of" passes a null stack; a named object has to be a stack, so
    // "print all cards of" a card throws.
    if (m_kind == kAllCards || m_kind == kMarkedCards) {
        if (object != nullptr && object->GetType() != kQVObjectTypeStack) {
            context.Throw(kQVExecErrorPrintObject);
            return;
        }
        const bool marked = m_kind == kMarkedCards;
        if (area) return QVPrintingExecPrintRectOfAllCards(context, object, marked, from, to);
        return QVPrintingExecPrintAllCards(context, object, marked);
    }
    // Naming a stack without "all" prints its cards the same way, with the marked filter off.
    if (object != nullptr && object->GetType() == kQVObjectTypeStack) {
        if (area) return QVPrintingExecPrintRectOfAllCards(context, object, false, from, to);
        return QVPrintingExecPrintAllCards(context, object, false);
    }
    // What remains must be a card or nothing; a button, for instance, is refused here.
    if (object != nullptr && object->GetType() != kQVObjectTypeCard) {
        context.Throw(kQVExecErrorPrintTarget);
        return;
    }
    // The optional source area and destination rectangle give four calls: both, destination only,
    // source only, or neither. "print card 2 from 0,0 to 100,50 into r" takes the first.
    if (m_third != nullptr) {
        QVExecRectangle into {};
        QV_TRY_EXEC(context.EvalExprAsRectangle(m_third, kQVExecErrorPrintIntoRect, into));
        if (area) return QVPrintingExecPrintRectOfCardIntoRect(context, object, from, to, into);
        return QVPrintingExecPrintCardIntoRect(context, object, into);
    }
    if (area) return QVPrintingExecPrintRectOfCard(context, object, from, to);
    QVPrintingExecPrintCard(context, object);
}
