// The statements that move between cards and stacks and open stack windows:
// go, push, pop and the window-mode statements. Each parses its operands and
// runs the stack-navigation operations of the library.

#include "QVStackNavigation.h"
#include "QVWidget.h"

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVObjectRefs.h"
#include "QVPropertyIds.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVVariable.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVNumberForms.h"
#include "QVPredefinedNames.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// The object words a go part may be made of.
enum : uint32_t {
    // The values matter as well as the names: ParseObjectWord accepts parts only in falling order,
    // card 46, then background 45, then stack 41. It also takes a type of 60 or more, or a URL, as
    // a text that stands for a card.
    kTypeFirstObject = 26,
    kTypeUrl = 30,
    kTypeStack = 41,
    kTypeBackground = 45,
    kTypeCard = 46,
    kTypeWidget = 59,
    kTypeField = 60,
    kPluralMarked = 47,
};

// Ordinals of go parts.
enum : uint32_t {
    // Bounds and members of the ranges that the code tests by number. Forms up to 4 are history
    // moves, 9 to 25 are the ordinals read from the script, and kOrdinalRecent lies in that second
    // range but is run as a history move.
    kOrdinalHistoryLast = 4,
    kOrdinalFirstCardClass = 8,
    kOrdinalRecent = 9,
    kOrdinalThis = 10,
    kOrdinalAny = 25,
};

// Prepositions of pop (the factor table's ids).
enum : uint32_t {
    // The id chosen is kept by the pop statement and handed to SetText as it is, so these have to
    // stay the ids of the factor table.
    kPrepositionAfter = 1,
    kPrepositionAs = 2,
    kPrepositionBefore = 4,
    kPrepositionInto = 7,
};

// Pairs a word allowed after "as" in a go statement with the window mode it sets; ParseAs compares
// the token with each word in turn.
struct ModeWord {
    const char* word;
    uint32_t mode;
};

constexpr ModeWord kModeWords[] = {
    { "toplevel", kQVWindowModeTopLevel },
    { "modeless", kQVWindowModeModeless },
    { "palette", kQVWindowModePalette },
    { "modal", kQVWindowModeModal },
    { "sheet", kQVWindowModeSheet },
    { "pulldown", kQVWindowModePulldown },
    { "popup", kQVWindowModePopup },
    { "option", kQVWindowModeOption },
    { "drawer", kQVWindowModeDrawer },
};

// Records the error at the point and returns false, so that a parsing helper can report and fail
// in a single return.
bool Fail(QVScriptPoint& point, uint32_t error)
{
    QVParseErrors().AddAtPoint(error, point);
    return false;
}

// Looks up the token already read without moving the point. Null means that the table has no such
// word, which callers treat as a normal case and not as an error.
const QVKeywordEntry* CurrentEntry(QVScriptPoint& point, uint32_t table)
{
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(table, entry) != kQVParseNormal) return nullptr;
    return entry;
}

bool ParseExpression(QVScriptPoint& point, QVExpression*& r_expression, uint32_t error)
{
    if (point.ParseExpression(kQVExpressionWhole, r_expression) == kQVParseNormal
        && r_expression != nullptr)
        return true;
    // A failed parse may leave part of an expression behind. It is deleted and the pointer
    // cleared, so the caller has nothing to free and no stale pointer to delete later.
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return Fail(point, error);
}

// Unlike ParseExpression this records no error of its own on failure; the caller adds the one that
// fits its statement. The result belongs to the caller.
QVChunk* ParseChunk(QVScriptPoint& point, uint32_t destination_type = 0)
{
    auto* chunk = new QVChunk(destination_type);
    if (chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal) return chunk;
    QVExpressionDelete(chunk);
    return nullptr;
}

// The next token is a factor word of that type: it is read.
const QVKeywordEntry* SkipFactor(QVScriptPoint& point, uint32_t type)
{
    // The mark lets a token that does not fit be put back, so a null return leaves the point where
    // it was.
    QVScriptPoint::Mark mark = point.SaveMark();
    QVTokenType token;
    if (point.NextToken(token) == kQVParseNormal && token == kQVTokenTypeWord) {
        const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableFactor);
        if (entry != nullptr && entry->type == type) return entry;
    }
    point.RestoreMark(mark);
    return nullptr;
}

void DumpExpression(std::string& r_out, const char* word, const QVExpression* expression)
{
    if (expression == nullptr) return;
    r_out += word;
    QVExpressionDump(expression, r_out);
}

// The form is written as its number, so a card part of form 10 comes out as " card 10", followed
// by its expression if it has one.
void DumpPart(std::string& r_out, const char* word, const QVChunkPart* part)
{
    if (part == nullptr) return;
    r_out += word;
    r_out += std::to_string(part->form);
    DumpExpression(r_out, " ", part->start);
}

QVStack* AsStack(QVObject* object)
{
    // The type is checked before the cast, so null and objects of other types both come out as
    // null, and callers can pass on whatever a lookup gave.
    return object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
}

QVCard* AsCard(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeCard
        ? static_cast<QVCard*>(object)
        : nullptr;
}

bool ResultIsUnset()
{
    // An absent variable, an absent value and an empty string all count as unset.
    QVVariable* variable = QVExecResultVariable();
    QVValueRef result = variable != nullptr ? variable->GetValueRef() : nullptr;
    return result == nullptr || QVValueIsEqualTo(result, kQVEmptyString);
}

void ReportUnlessSet(QVExecContext& context, const char* text)
{
    // A text that a deeper call has already put into the result is more exact than the general one
    // offered here, so it is kept.
    if (ResultIsUnset()) context.SetResultToCString(text);
}

// A stack text: stack data builds a stack ("can't build stack from string"
// into an unset result when it does not read); otherwise, when a stack is
// wanted, a stack name or path, or an object text naming a stack or a card
// ("no such card" into an unset result when it names nothing).
void ResolveStackText(QVExecContext& context, QVStringRef text, bool stack_wanted,
    QVStack*& r_stack, QVCard*& r_card)
{
    r_stack = nullptr;
    r_card = nullptr;
    // Stack data is recognised first and ends the search either way: data that does not load is
    // not tried as a name afterwards.
    if (QVStackTextLooksLikeStack(text)) {
        r_stack = AsStack(QVStackLoadFromText(text));
        if (r_stack == nullptr) ReportUnlessSet(context, "can't build stack from string");
        return;
    }
    // FindCard passes false here, since a card text may bring its own stack as data but must not
    // be taken as the name of another stack.
    if (!stack_wanted) return;
    QVNameRef name = nullptr;
    if (QVNameCreate(text, &name)) {
        r_stack = QVObjectRefFindStackByName(g_defaultStack.GetObject(), name);
        QVValueRelease(name);
    }
    if (r_stack != nullptr) return;
    // Only a text that is no stack's name gets this far. A card found this way also gives its
    // stack, so the caller receives both and can go straight to that card.
    QVObject* object = QVObjectRefResolveTextQuietly(context, text);
    if (QVStack* stack = AsStack(object)) {
        r_stack = stack;
    } else if (QVCard* card = AsCard(object)) {
        r_card = card;
        r_stack = QVStackOf(*card);
    } else {
        ReportUnlessSet(context, "no such card");
    }
}

// The backgrounds of a stack: its groups that behave as backgrounds.
QVGroup* FindBackground(QVStack& stack, uint32_t form, QVStringRef text)
{
    std::vector<QVGroup*> groups;
    // Groups that do not behave as backgrounds are left out, so a background's number is its place
    // among the remaining groups and not among all controls.
    QVRingForEach<QVObject>(stack.ControlsRing(), [&](QVObject& control) {
        if (control.GetType() == kQVObjectTypeGroup
            && (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0)
            groups.push_back(static_cast<QVGroup*>(&control));
        return true;
    });
    uint32_t index = 0;
    // An ordinal form needs no text and is turned into an index into the list; when there is no
    // such group the answer is null.
    if (form != kQVOrdinalById && form != kQVOrdinalByExpression) {
        if (!QVObjectOrdinalToIndex(form, uint32_t(groups.size()), index)) return nullptr;
        return groups[index];
    }
    QVNameRef name = nullptr;
    if (text == nullptr || !QVNameCreate(text, &name)) return nullptr;
    QVGroup* found = nullptr;
    uint32_t number = 0;
    // By id the text has to be a number. By expression a number is a position counted from 1, so
    // "2" is the second background, and any other text is matched as a name.
    bool is_number = QVObjectNameIsNumber(name, number);
    for (uint32_t at = 0; at < groups.size() && found == nullptr; at++) {
        QVGroup* group = groups[at];
        if (form == kQVOrdinalById)
            found = is_number && group->GetId() == number ? group : nullptr;
        else if (is_number)
            found = number == at + 1 ? group : nullptr;
        else if (group->GetName() != nullptr
            && QVUtilMatchObjectName(name, kQVObjectTypeGroup, group->GetName()))
            found = group;
    }
    QVValueRelease(name);
    return found;
}

QVStack* FindSubstack(QVStack& stack, uint32_t form, QVStringRef text)
{
    // The search runs over the substacks of the main stack even when the stack given is itself a
    // substack, so siblings can be reached from one another.
    QVStack* main = stack.GetOwnerStack() != nullptr ? stack.GetOwnerStack() : &stack;
    QVNameRef name = nullptr;
    if (!QVNameCreate(text, &name)) return nullptr;
    uint32_t number = 0;
    bool is_number = QVObjectNameIsNumber(name, number);
    QVStack* found = nullptr;
    uint32_t index = 1;
    QVRingForEach<QVStack>(main->SubstacksRing(), [&](QVStack& substack) {
        if (form == kQVOrdinalById)
            found = is_number && substack.GetId() == number ? &substack : nullptr;
        else if (is_number)
            found = index == number ? &substack : nullptr;
        else if (substack.GetName() != nullptr
            && QVUtilMatchObjectName(name, kQVObjectTypeStack, substack.GetName()))
            found = &substack;
        index++;
        // Returning false ends the walk at the first match. Without this the next substack would
        // overwrite the found one, since the number and id branches assign null when they do not
        // match.
        return found == nullptr;
    });
    QVValueRelease(name);
    return found;
}

bool IsHistoryForm(uint32_t form)
{
    // The test relies on the history forms being consecutive numbers from kQVGoStart to 4.
    // kOrdinalRecent, 9, lies outside and is handled on its own in FindCard.
    return form >= kQVGoStart && form <= kOrdinalHistoryLast;
}

} // namespace

// go

QVGoStatement::~QVGoStatement()
{
    // The statement owns its lists of parts and the widget chunk, which were built with new during
    // parsing, and frees them here.
    QVChunkPartListDelete(m_background);
    QVChunkPartListDelete(m_stacks);
    QVChunkPartListDelete(m_card);
    QVExpressionDelete(m_widget);
}

bool QVGoStatement::HasObjectPart() const
{
    // The widget does not count, since Exec deals with it before it asks this.
    return m_stacks != nullptr || m_background != nullptr || m_card != nullptr;
}

// ["invisible"] {word} [clause]: see the file comment of the class.
QVParseResult QVGoStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // SkipFactor reads whichever property word comes next, so one other than "invisible" has to be
    // given back for the loop below to see it.
    const QVKeywordEntry* invisible = SkipFactor(point, kQVFactorTypeProperty);
    if (invisible != nullptr) {
        if (invisible->id == kQVPropertyInvisible)
            m_visible = false;
        else
            point.Backup();
    }
    // One word is handled in each round until ParseWord reports that the statement is done or
    // failed, or until no token is left. What the words mean together is carried in
    // m_pendingOrdinal, m_lastType and m_expectingObject.
    for (;;) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) break;
        const QVKeywordEntry* factor
            = type == kQVTokenTypeWord ? CurrentEntry(point, kQVKeywordTableFactor) : nullptr;
        Step step = Step::Next;
        if (ParseWord(point, factor, step) != kQVParseNormal || step == Step::Failed)
            return kQVParseError;
        if (step == Step::Done) return kQVParseNormal;
    }
    // The statement may end while an ordinal still waits for its object word; the ordinal then
    // becomes a card part. With no ordinal waiting, an object was promised but not given, which is
    // an error.
    if (!m_expectingObject || TakePendingOrdinal()) return kQVParseNormal;
    return QVCommandParseFail(point, kQVParseErrorGoNoObject);
}

// Makes a card part of an ordinal that no object word followed. An ordinal of 10, for instance,
// becomes a card part of form 10, and the pending value is cleared so that it cannot be used
// twice. It does nothing when no object is expected or a card was already read.
bool QVGoStatement::TakePendingOrdinal()
{
    if (!m_expectingObject || m_card != nullptr || m_pendingOrdinal < kOrdinalFirstCardClass
        || m_pendingOrdinal > kOrdinalAny)
        return false;
    m_card = new QVChunkPart;
    m_card->unit = kTypeCard;
    m_card->form = m_pendingOrdinal;
    m_pendingOrdinal = 0;
    m_lastType = kTypeCard;
    m_expectingObject = false;
    return true;
}

QVParseResult QVGoStatement::ParseWord(
    QVScriptPoint& point, const QVKeywordEntry* factor, Step& r_step)
{
    // The outcome is given through r_step; the return value stays normal even for a failed word,
    // so the caller has to look at both.
    r_step = Step::Next;
    // A clause after a lone ordinal ("go next as modal") ends the card part.
    if (factor != nullptr
        && (factor->type == kQVFactorTypeIn || factor->type == kQVFactorTypePreposition))
        TakePendingOrdinal();
    if (factor != nullptr) {
        switch (factor->type) {
        case kQVFactorTypeThe:
        case kQVFactorTypeTo: return kQVParseNormal;
        case kQVFactorTypeChunk:
            // An ordinal is only remembered here, because the next word decides whether it belongs
            // to a stack, a background or a card.
            if (factor->id >= kOrdinalRecent && factor->id <= kOrdinalAny) {
                m_pendingOrdinal = factor->id;
                return kQVParseNormal;
            }
            if (factor->id >= kTypeFirstObject) {
                r_step = ParseObjectWord(point, factor->id);
                return kQVParseNormal;
            }
            break;
        // Allows one more object to follow, as in "card 2 of stack x"; without it the next literal
        // would be taken as the end of the statement.
        case kQVFactorTypeOf: m_expectingObject = true; return kQVParseNormal;
        case kQVFactorTypeIn: r_step = ParseIn(point); return kQVParseNormal;
        case kQVFactorTypePreposition:
            if (factor->id == kPrepositionAs) {
                r_step = ParseAs(point);
                return kQVParseNormal;
            }
            // A preposition other than "as" cannot come while an object is still due. After a
            // complete object it is given back, and only "without dialog" is read over before the
            // statement ends.
            if (m_expectingObject) {
                Fail(point, kQVParseErrorGoPreposition);
                r_step = Step::Failed;
                return kQVParseNormal;
            }
            point.Backup();
            point.SkipWord({ "without" });
            point.SkipWord({ "dialog" });
            r_step = Step::Done;
            return kQVParseNormal;
        case kQVFactorTypePlural:
            if (factor->id != kPluralMarked) {
                Fail(point, kQVParseErrorGoSecondObject);
                r_step = Step::Failed;
                return kQVParseNormal;
            }
            m_marked = true;
            return kQVParseNormal;
        default: break;
        }
    }
    // Words that the factor table did not settle are looked up among the words of go itself. Chunk
    // words that fell through above are kept away from that table and go to ParseOther.
    const QVKeywordEntry* go = point.GetTokenType() == kQVTokenTypeWord
        ? CurrentEntry(point, kQVKeywordTableGo)
        : nullptr;
    if (go == nullptr || (factor != nullptr && factor->type == kQVFactorTypeChunk)) {
        r_step = ParseOther(point);
        return kQVParseNormal;
    }
    switch (go->id) {
    case kQVGoStart:
    case kQVGoFinish:
        // The word takes the place of a card named before it.
        QVChunkPartListDelete(m_card);
        m_card = new QVChunkPart;
        m_card->unit = kTypeCard;
        m_card->form = go->id;
        point.SkipWord({ "card", "cd" });
        r_step = Step::Done;
        return kQVParseNormal;
    case kQVGoBack:
    case kQVGoForth: {
        // "in" after back or forth turns the statement into a move within a widget, so no card
        // part is made and Exec takes its separate path.
        if (point.SkipWord({ "in" })) {
            m_widget = point.AtStatementEnd() ? nullptr : ParseChunk(point);
            if (m_widget == nullptr) {
                Fail(point, kQVParseErrorGoWidget);
                r_step = Step::Failed;
                return kQVParseNormal;
            }
            m_widgetDirection = go->id;
            r_step = Step::Done;
            return kQVParseNormal;
        }
        QVChunkPartListDelete(m_card);
        m_card = new QVChunkPart;
        m_card->unit = kTypeCard;
        m_card->form = go->id;
        // The count is optional. It is tried as an expression, and when that does not parse the
        // point returns to the mark, so the words are left for whatever is read next and the move
        // counts one step.
        if (!point.AtStatementEnd()) {
            QVScriptPoint::Mark mark = point.SaveMark();
            QVExpression* count = nullptr;
            bool parsed;
            {
                // Covers the trial parse alone; the block ends before the outcome is looked at, so
                // later parsing is not affected by it.
                QVSpeculativeParse quiet;
                parsed = point.ParseExpression(kQVExpressionWhole, count) == kQVParseNormal
                    && count != nullptr;
            }
            if (parsed) {
                m_card->start = count;
            } else {
                QVExpressionDelete(count);
                point.RestoreMark(mark);
            }
        }
        r_step = Step::Done;
        return kQVParseNormal;
    }
    case kQVGoHome:
    case kQVGoHelp: {
        auto* part = new QVChunkPart;
        part->unit = kTypeStack;
        part->form = go->id;
        // A stack part goes to the front of the list, as ParseObjectWord does it, so the part read
        // last is the first that FindStack looks at.
        part->next = m_stacks;
        m_stacks = part;
        r_step = Step::Done;
        return kQVParseNormal;
    }
    default: break;
    }
    r_step = ParseOther(point);
    return kQVParseNormal;
}

// An object word: stack, background or card, each after the one it belongs
// to; a URL or a field holds the text of a card part.
QVGoStatement::Step QVGoStatement::ParseObjectWord(QVScriptPoint& point, uint32_t type)
{
    // Parts have to run from the inner to the outer object. After a card (46) a background (45)
    // passes, but after a stack (41) a card fails because 41 is less than 46.
    if (m_lastType != 0 && m_lastType < type) {
        Fail(point, kQVParseErrorGoOrder);
        return Step::Failed;
    }
    // A URL or field word is not itself a place to go to. Its text is evaluated when the statement
    // runs and names the card, which is why the part gets the card unit.
    bool text_part = type == kTypeUrl || type >= kTypeField;
    if (!text_part && type != kTypeStack && type != kTypeBackground && type != kTypeCard) {
        Fail(point, kQVParseErrorGoObjectWord);
        return Step::Failed;
    }
    auto* part = new QVChunkPart;
    part->unit = text_part ? kTypeCard : type;
    if (m_pendingOrdinal != 0 && !text_part) {
        part->form = m_pendingOrdinal;
        m_pendingOrdinal = 0;
    } else {
        // The word belongs to the expression, for example a field whose text is wanted, so it is
        // given back and parsed again as part of it.
        if (text_part) point.Backup();
        part->form = kQVOrdinalByExpression;
        // A property word after the object word, as in "card id 1005", selects the search by id;
        // otherwise the expression is a number or a name.
        if (!text_part && SkipFactor(point, kQVFactorTypeProperty) != nullptr)
            part->form = kQVOrdinalById;
        if (!ParseExpression(point, part->start, kQVParseErrorGoExpression)) {
            delete part;
            return Step::Failed;
        }
    }
    // Cards and backgrounds have one slot each, while stacks have none because a stack and its
    // substack may both be named.
    QVChunkPart** slot = part->unit == kTypeCard ? &m_card
        : part->unit == kTypeBackground          ? &m_background
                                                 : nullptr;
    if (slot == nullptr) {
        // Putting each stack in front reverses the order of the script: "stack a of stack b" gives
        // b, then a, so FindStack finds b first and then looks for a among its substacks.
        part->next = m_stacks;
        m_stacks = part;
    } else if (*slot != nullptr) {
        delete part;
        Fail(point, kQVParseErrorGoSecondObject);
        return Step::Failed;
    } else {
        *slot = part;
    }
    // Keeps the unit and not the word read, so a URL or field counts as a card in the order check
    // of the next part.
    m_lastType = part->unit;
    m_expectingObject = false;
    return Step::Next;
}

// "in" ["the"] ("window" | "stack") ["of" | "on"] ("this" | "current"
// ["stack"] | name) | "in" ["a" | "an"] ["new"] ["window" | "stack"]
// ["without"] ["dialog"]
QVGoStatement::Step QVGoStatement::ParseIn(QVScriptPoint& point)
{
    point.SkipWord({ "the" });
    if (point.SkipWord({ "this", "current" })) {
        point.SkipWord({ "window", "stack" });
        // Exec does not evaluate a window expression when this is set, and passes the flag on to
        // the calls that open the card.
        m_thisWindow = true;
        return Step::Done;
    }
    if (point.SkipWord({ "window", "stack" })) {
        point.SkipWord({ "of", "on" });
        if (point.SkipWord({ "this", "current" })) {
            point.SkipWord({ "stack", "window" });
            m_thisWindow = true;
            return Step::Done;
        }
        if (point.AtStatementEnd()
            || !ParseExpression(point, m_window.Out(), kQVParseErrorGoWindow)) {
            if (m_window == nullptr && point.AtStatementEnd()) Fail(point, kQVParseErrorGoWindow);
            return Step::Failed;
        }
        return Step::Done;
    }
    // The remaining words are all optional and set nothing, so a plain "in a new window" leaves
    // the statement with neither a window expression nor the mark for this window.
    point.SkipWord({ "a", "an" });
    point.SkipWord({ "new" });
    point.SkipWord({ "window", "stack" });
    point.SkipWord({ "without" });
    point.SkipWord({ "dialog" });
    return Step::Done;
}

// "as" mode-word | number (1 to 15)
QVGoStatement::Step QVGoStatement::ParseAs(QVScriptPoint& point)
{
    // ParseWord has already turned a waiting ordinal into a card part, so an object that is still
    // expected here is really absent.
    if (m_expectingObject) {
        Fail(point, kQVParseErrorGoPreposition);
        return Step::Failed;
    }
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) {
        Fail(point, kQVParseErrorGoMode);
        return Step::Failed;
    }
    if (type == kQVTokenTypeNumber) {
        QVStringRef text = point.GetTokenString();
        const char* digits = text != nullptr ? QVStringGetCString(text) : nullptr;
        uint32_t mode = 0;
        // The number is read digit by digit and has to be made of digits alone, so a sign, a
        // decimal point or an exponent makes it invalid.
        bool whole = digits != nullptr && *digits != '\0';
        for (const char* digit = digits; whole && *digit != '\0'; digit++) {
            // The value so far is tested before each new digit, which stops long numbers before
            // they can overflow. "12" goes 1, 12 and is accepted; "1234" reaches 123 and is
            // refused at the 4, being above 15 already; "123" is refused by the range check after
            // the loop.
            whole = *digit >= '0' && *digit <= '9' && mode <= kQVWindowModeLastNamed;
            mode = mode * 10 + uint32_t(*digit - '0');
        }
        if (!whole || mode < kQVWindowModeTopLevel || mode > kQVWindowModeLastNamed) {
            Fail(point, kQVParseErrorGoMode);
            return Step::Failed;
        }
        m_mode = mode;
        return Step::Done;
    }
    for (const ModeWord& word : kModeWords)
        if (point.TokenIs(word.word)) {
            m_mode = word.mode;
            return Step::Done;
        }
    Fail(point, kQVParseErrorGoMode);
    return Step::Failed;
}

// Any other token: the end of the statement once an object was read, else
// the start of a card part (a function or property word) or of a stack part
// (a literal, a number, a variable).
QVGoStatement::Step QVGoStatement::ParseOther(QVScriptPoint& point)
{
    // Once an object has been read, a token unknown to go is not an error here: it is given back
    // and the statement ends before it.
    if (!m_expectingObject) {
        point.Backup();
        return Step::Done;
    }
    // An object is expected again after "of", but only an object word may supply it then; a bare
    // literal or variable there is refused.
    if (HasObjectPart()) {
        Fail(point, kQVParseErrorGoSecondObject);
        return Step::Failed;
    }
    // The kind of word has to be found out before Backup, while the token is still the current
    // one. A factor word starts a card expression, anything else a stack expression.
    bool card_word = point.GetTokenType() == kQVTokenTypeWord
        && CurrentEntry(point, kQVKeywordTableFactor) != nullptr;
    point.Backup();
    auto* part = new QVChunkPart;
    part->unit = card_word ? kTypeCard : kTypeStack;
    part->form = kQVOrdinalByExpression;
    if (!ParseExpression(point, part->start, kQVParseErrorGoExpression)) {
        delete part;
        return Step::Failed;
    }
    if (card_word)
        m_card = part;
    else
        m_stacks = part;
    m_lastType = part->unit;
    m_expectingObject = false;
    return Step::Next;
}

void QVGoStatement::ExecWidget(QVExecContext& context)
{
    QVObject* widget = nullptr;
    uint32_t part_id = 0;
    // Three cases end in the same error: a chunk that does not resolve, one that gives no object,
    // and an object that is not a widget.
    if (!m_widget->ResolveObject(context, widget, part_id) || widget == nullptr
        || widget->GetType() != kTypeWidget) {
        context.Throw(kQVExecErrorGoWidget);
        return;
    }
    // The two handler names are made at their first use and kept for the life of the program, so
    // they are deliberately not released after the call.
    static QVNameRef back = nullptr;
    static QVNameRef forward = nullptr;
    // Picks the slot of the direction so that the creation below fills the right one. The lengths
    // given there, 8 and 11, are those of "OnGoBack" and "OnGoForward" and have to change with the
    // words.
    QVNameRef* name = m_widgetDirection == kQVGoBack ? &back : &forward;
    if (*name == nullptr)
        QVNameCreateWithNativeChars(
            m_widgetDirection == kQVGoBack ? "OnGoBack" : "OnGoForward",
            m_widgetDirection == kQVGoBack ? 8 : 11, name);
    static_cast<QVWidget*>(widget)->CallKindHandler(*name, nullptr);
}

// Steps 3 and 4: the stack, from the default stack, and a card when stack
// text named one. False when the statement ends here.
bool QVGoStatement::FindStack(
    QVExecContext& context, QVStack*& r_stack, QVCard*& r_card, bool& r_home) const
{
    // The default stack is the answer when no stack was named, and also for the form "this", which
    // leaves it as it is.
    r_stack = AsStack(g_defaultStack.GetObject());
    r_card = nullptr;
    r_home = false;
    if (m_stacks == nullptr) return true;
    const QVChunkPart& part = *m_stacks;
    switch (part.form) {
    case kQVGoHome:
        r_stack = QVInterfaceGetHomeStack();
        // Tells Exec to use the home move, which comes before all other kinds of move.
        r_home = true;
        break;
    case kQVGoHelp: {
        QVAutoName name;
        // Cleared first, so that a missing "help" stack gives null and not the default stack set
        // above.
        r_stack = nullptr;
        if (QVNameCreate(QVSTR("help"), name.Out()))
            r_stack = QVObjectRefFindStackByName(g_defaultStack.GetObject(), name);
        break;
    }
    case kOrdinalThis: break;
    case kQVOrdinalById: {
        uint32_t id = 0;
        if (!context.EvalExprAsUnsignedInteger(part.start, kQVExecErrorGoStack, id)) return false;
        // The service that finds stacks by id may be absent; that gives the same null as an id
        // that no stack has.
        auto find = QVRuntimeServicesGet().find_stack_by_id;
        r_stack = find != nullptr ? AsStack(find(id)) : nullptr;
        break;
    }
    case kQVOrdinalByExpression: {
        QVAutoString text;
        if (!context.EvalExprAsString(part.start, kQVExecErrorGoStack, text.Out())) return false;
        // With a stack wanted, the text may be data, a name or an object, and may also settle the
        // card, which Exec then uses when no card part was given.
        ResolveStackText(context, text, true, r_stack, r_card);
        break;
    }
    default: context.SetStatus(kQVExecStatusError); return false;
    }
    // True with a null stack is not a failure of this method: Exec goes on and hands a null card
    // to the interface.
    if (r_stack == nullptr || part.next == nullptr) return true;
    // A second stack part names a substack of the first.
    const QVChunkPart& sub = *part.next;
    if (sub.form != kQVOrdinalById && sub.form != kQVOrdinalByExpression) {
        context.Throw(kQVExecErrorStackReference);
        return false;
    }
    QVAutoString text;
    if (!context.EvalExprAsString(sub.start, kQVExecErrorStackReference, text.Out())) return false;
    r_stack = FindSubstack(*r_stack, sub.form, text);
    // A card found along with the first stack does not belong to the substack and must not be
    // carried over, so Exec falls back on the substack's own card.
    r_card = nullptr;
    text.Reset();
    if (r_stack != nullptr) return true;
    context.Throw(kQVExecErrorStackReference);
    return false;
}

// Step 7: the card of the card part under the filters, or a history move
// (with its count). A card text that is stack data opens that stack's
// card. False when the statement ends here.
bool QVGoStatement::FindCard(QVExecContext& context, QVStack*& x_stack, QVCard*& r_card,
    bool& r_history, int32_t& r_count) const
{
    uint32_t form = m_card->form;
    r_history = false;
    r_count = 1;
    if (IsHistoryForm(form)) {
        r_history = true;
        // Only back and forth take a count; the other history forms, and these two without an
        // expression, keep the count of 1.
        if ((form != kQVGoBack && form != kQVGoForth) || m_card->start == nullptr) return true;
        double steps = 1;
        if (!context.EvalExprAsReal(m_card->start, kQVExecErrorGoCard, steps)) return false;
        // The fraction is dropped, so "go back 2.9" moves two cards. A negative count keeps its
        // sign and reverses the direction when Exec applies it.
        r_count = int32_t(int16_t(steps));
        return true;
    }
    if (form == kOrdinalRecent) {
        r_history = true;
        return true;
    }
    if (form >= kOrdinalFirstCardClass && form <= kOrdinalAny) {
        // The filter has to be set before the search, so that ordinals count marked cards only. It
        // is a state of the stack and not of the call, and Exec clears it afterwards.
        if (m_marked) x_stack->SetMarkedFilter();
        r_card = x_stack->FindCardByOrdinal(form, nullptr, kTypeCard);
        return true;
    }
    if (form != kQVOrdinalById && form != kQVOrdinalByExpression) {
        fprintf(stderr, "Go: ERROR no card type %d\n", int(form));
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    QVStringRef text = nullptr;
    // The text is released at the end of the method, so the code after this line has to run
    // through to there without returning early.
    if (!context.EvalExprAsString(m_card->start, kQVExecErrorGoCard, text)) return false;
    if (m_marked) x_stack->SetMarkedFilter();
    r_card = x_stack->FindCardByOrdinal(form, text, kTypeCard);
    bool found = true;
    if (r_card == nullptr) {
        QVStack* built = nullptr;
        QVCard* unused = nullptr;
        // The text is tried as stack data only after no card of the stack answered to it; false
        // keeps it from being looked up as a stack name.
        ResolveStackText(context, text, false, built, unused);
        if (built != nullptr) {
            // The filters have to be cleared here because x_stack is about to point to another
            // stack. Exec clears those of the stack it holds after the call, so the old one would
            // otherwise stay filtered.
            x_stack->ClearMarkedFilter();
            x_stack->ClearGroupFilter();
            x_stack = built;
            r_card = built->GetCurrentCard();
        } else {
            ReportUnlessSet(context, "No such a card");
            found = false;
        }
    }
    QVValueRelease(text);
    return found;
}

void QVGoStatement::Exec(QVExecContext& context)
{
    // 1. Back or forth in a widget.
    if (m_widget != nullptr) {
        ExecWidget(context);
        return;
    }
    // 2. Nothing to go to.
    if (!HasObjectPart()) {
        context.Throw(kQVExecErrorGoNothing);
        return;
    }
    // 3 and 4. The stack.
    QVStack* stack = nullptr;
    QVCard* card = nullptr;
    bool home = false;
    QV_TRY_EXEC(FindStack(context, stack, card, home));
    if (stack == nullptr) {
        // Nothing was found and the result may already say why. The interface still gets the call,
        // with a null card, in place of an error thrown here.
        QVInterfaceGoCard(context, nullptr, m_mode, m_visible, m_thisWindow);
        return;
    }
    // 5. Edit-group mode ends.
    stack->StopEditingGroup();
    // 6. A background filters the cards.
    if (m_background != nullptr) {
        QVStringRef text = nullptr;
        if (m_background->start != nullptr
            && !context.EvalExprAsString(m_background->start, kQVExecErrorGoBackground, text))
            return;
        // A background that is not found sets no filter, and the card is then sought among all
        // cards of the stack.
        QVGroup* background = FindBackground(*stack, m_background->form, text);
        if (text != nullptr) QVValueRelease(text);
        if (background != nullptr) stack->SetGroupFilter(background->GetId());
    }
    // 7 and 8. The card, or the stack's own card; the filters end.
    bool history = false;
    int32_t count = 1;
    if (m_card != nullptr) {
        // The stack is passed by reference and can be a different one afterwards, when the card's
        // text was stack data.
        bool found = FindCard(context, stack, card, history, count);
        // Cleared before the outcome is tested, so that a failed search does not leave the stack
        // showing only part of its cards to later statements.
        stack->ClearGroupFilter();
        stack->ClearMarkedFilter();
        if (!found) return;
    } else if (card == nullptr) {
        // Reached without a card part and without a card from the stack's text. The stack's
        // current card is used, and EnsureCard supplies one when there is none.
        card = stack->GetCurrentCard() != nullptr ? stack->GetCurrentCard() : stack->EnsureCard();
    }

    // 9. The window, then the move.
    QVStringRef window = nullptr;
    if (!m_thisWindow
        && !context.EvalOptionalExprAsStringOrNull(m_window, kQVExecErrorGoWindow, window))
        return;
    // The operands have been evaluated by now, so the statement's own line and column are set for
    // the move itself.
    context.SetPosition(m_line, m_column);
    // The order of these tests is the order of precedence: home, then history, then a named
    // window, then the plain move. The home and history moves do not receive the mode, the
    // visibility or the window.
    if (home) {
        QVInterfaceGoHome(context, card);
    } else if (history) {
        // The sign gives the direction: "go back 3" passes -3 and "go forth 3" passes 3. The last
        // branch is the recent card, which is one step back.
        uint32_t form = m_card->form;
        if (form == kQVGoStart || form == kQVGoFinish)
            QVInterfaceGoRecentEnd(context, form == kQVGoStart);
        else if (form == kQVGoBack || form == kQVGoForth)
            QVInterfaceGoRecentCard(context, form == kQVGoBack ? -count : count);
        else
            QVInterfaceGoRecentCard(context, -1);
    } else if (window != nullptr) {
        // A named window is given without the mode, so an "as" clause has no part in this call.
        QVInterfaceGoCardInWindow(context, card, window, m_visible, m_thisWindow);
    } else {
        QVInterfaceGoCard(context, card, m_mode, m_visible, m_thisWindow);
    }
    if (window != nullptr) QVValueRelease(window);
}

void QVGoStatement::Dump(std::string& r_out) const
{
    // The text shows the parsed state and not the script's wording: forms and modes appear as
    // numbers, and stacks in list order, with the outermost first.
    r_out += "(go";
    if (!m_visible) r_out += " invisible";
    if (m_widget != nullptr) {
        r_out += m_widgetDirection == kQVGoBack ? " back in " : " forth in ";
        QVExpressionDump(m_widget, r_out);
    }
    DumpPart(r_out, " card ", m_card);
    if (m_marked) r_out += " marked";
    DumpPart(r_out, " background ", m_background);
    for (const QVChunkPart* part = m_stacks; part != nullptr; part = part->next)
        DumpPart(r_out, " stack ", part);
    DumpExpression(r_out, " in window ", m_window);
    if (m_thisWindow) r_out += " in this window";
    if (m_mode != kQVWindowModeNone) r_out += " as " + std::to_string(m_mode);
    r_out += ")";
}

// push

QVPushStatement::~QVPushStatement()
{
    // The chunk was made by ParseChunk and belongs to this statement; it is null for the forms
    // without an operand.
    QVExpressionDelete(m_card);
}

// "recent" ["card"] | "card" | card
QVParseResult QVPushStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord({ "recent" })) {
        m_recent = true;
        point.SkipWord({ "card", "cd" });
        return kQVParseNormal;
    }
    // "card" alone means the current card, but in "push card 3" the same word begins the chunk.
    // The point therefore returns to the mark unless the statement ends right after the word.
    QVScriptPoint::Mark mark = point.SaveMark();
    if (point.SkipWord({ "card", "cd" }) && point.AtStatementEnd()) return kQVParseNormal;
    point.RestoreMark(mark);
    m_card = point.AtStatementEnd() ? nullptr : ParseChunk(point);
    // An operand that is missing and one that does not parse give the same error, because
    // ParseChunk records none of its own.
    if (m_card == nullptr) return QVCommandParseFail(point, kQVParseErrorPushCard);
    return kQVParseNormal;
}

void QVPushStatement::Exec(QVExecContext& context)
{
    if (m_recent) {
        QVInterfacePushRecentCard(context);
        return;
    }
    // A null chunk without the mark for the recent card can only come from a plain "push card", so
    // it stands for the current card.
    if (m_card == nullptr) {
        QVInterfacePushCurrentCard(context);
        return;
    }
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!m_card->ResolveObject(context, object, part_id) || object == nullptr) {
        context.Throw(kQVExecErrorPushCard);
        return;
    }
    // An object that exists but is no card gets an error of its own, and the check also makes the
    // cast below valid.
    if (object->GetType() != kQVObjectTypeCard) {
        context.Throw(kQVExecErrorPushNotCard);
        return;
    }
    QVInterfacePushCard(context, static_cast<QVCard*>(object));
}

void QVPushStatement::Dump(std::string& r_out) const
{
    r_out += m_recent ? "(push recent" : "(push";
    if (m_card != nullptr) {
        r_out += " ";
        QVExpressionDump(m_card, r_out);
    }
    r_out += ")";
}

// pop

QVPopStatement::~QVPopStatement()
{
    // Null when the statement has no destination, and otherwise owned by it.
    QVExpressionDelete(m_destination);
}

// object-word ["before" | "after" | "into" container]
QVParseResult QVPopStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorPopObject);
    // The object word is checked only for its kind and is not stored, since Exec pops a card in
    // either case.
    const QVKeywordEntry* word = CurrentEntry(point, kQVKeywordTableFactor);
    if (word == nullptr || word->type != kQVFactorTypeChunk)
        return QVCommandParseFail(point, kQVParseErrorPopObject);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    // Nothing follows the object word, so this is a complete pop without a destination.
    if (result != kQVParseNormal) return kQVParseNormal;
    const QVKeywordEntry* preposition = CurrentEntry(point, kQVKeywordTableFactor);
    if (preposition == nullptr || preposition->type != kQVFactorTypePreposition) {
        // The token belongs to what comes next and is given back; the pop is complete without it.
        point.Backup();
        return kQVParseNormal;
    }
    // The factor table holds further prepositions, such as "as", which say nothing about where to
    // put a text and are refused here.
    if (preposition->id != kPrepositionAfter && preposition->id != kPrepositionBefore
        && preposition->id != kPrepositionInto)
        return QVCommandParseFail(point, kQVParseErrorPopPreposition);
    m_preposition = preposition->id;
    // The chunk is parsed as a destination because Exec writes into it and does not read its
    // value.
    m_destination = ParseChunk(point, kQVChunkDestination);
    if (m_destination == nullptr) return QVCommandParseFail(point, kQVParseErrorPopDestination);
    return kQVParseNormal;
}

void QVPopStatement::Exec(QVExecContext& context)
{
    // Without a destination the pop goes through the interface's own operation; with one, the card
    // is asked for as a value and put into the container.
    if (m_destination == nullptr) {
        QVInterfacePopCard(context);
        return;
    }
    QVStringRef id = nullptr;
    QV_TRY_EXEC(QVInterfacePopCardToValue(context, id));
    if (!m_destination->SetText(context, m_preposition, id, false)) {
        // The failed write may have left its own status behind; it is set back to normal before
        // this statement's error is thrown.
        context.SetStatus(kQVExecStatusNormal);
        context.Throw(kQVExecErrorPopDestination);
    }
    // Reached after success and failure alike, so the id is released exactly once.
    QVValueRelease(id);
}

void QVPopStatement::Dump(std::string& r_out) const
{
    // The preposition is written as its id, so "into" comes out as 7 in front of the destination.
    r_out += "(pop card";
    if (m_destination != nullptr) {
        r_out += " " + std::to_string(m_preposition) + " ";
        QVExpressionDump(m_destination, r_out);
    }
    r_out += ")";
}

// The window-mode statements

QVTopLevelStatement::~QVTopLevelStatement()
{
    // Stays null for the form that names a widget kind, whose expression is held in an automatic
    // value.
    QVExpressionDelete(m_target);
}

// ("widget" kind | object) ["at" point] ["in" ...] ["aligned" ["to"] value]
// ["with" ["properties"] properties]
QVParseResult QVTopLevelStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord({ "widget" })) {
        QV_TRY_PARSE(ParseExpression(point, m_widgetKind.Out(), kQVParseErrorWindowMode));
    } else {
        m_target = point.AtStatementEnd() ? nullptr : ParseChunk(point);
        if (m_target == nullptr) return QVCommandParseFail(point, kQVParseErrorWindowMode);
    }
    // The clauses may come in any order, and a word that begins none of them ends the statement
    // unread.
    for (;;) {
        if (point.SkipWord({ "at" })) {
            // A point written as two numbers with a comma between them.
            if (point.ParseExpression(kQVExpressionCommaList, m_at.Out()) != kQVParseNormal
                || m_at == nullptr) {
                m_at.Reset();
                return QVCommandParseFail(point, kQVParseErrorWindowMode);
            }
        } else if (point.SkipWord({ "in" })) {
            if (point.SkipWord({ "this", "current" })) {
                point.SkipWord({ "window", "stack" });
                m_thisStack = true;
                // "in this stack" closes the statement at once, so "at", "aligned" and "with" have
                // to be written before it to be read here.
                return kQVParseNormal;
            }
            if (!point.SkipWord({ "window", "stack" }))
                return QVCommandParseFail(point, kQVParseErrorWindowMode);
            point.SkipWord({ "of" });
            point.SkipWord({ "stack" });
            QV_TRY_PARSE(ParseExpression(point, m_parent.Out(), kQVParseErrorWindowMode));
        } else if (point.SkipWord({ "aligned" })) {
            point.SkipWord({ "to" });
            QV_TRY_PARSE(ParseExpression(point, m_aligned.Out(), kQVParseErrorWindowMode));
        } else if (point.SkipWord({ "with" })) {
            point.SkipWord({ "properties" });
            QV_TRY_PARSE(ParseExpression(point, m_properties.Out(), kQVParseErrorWindowMode));
        } else {
            return kQVParseNormal;
        }
    }
}

void QVTopLevelStatement::Exec(QVExecContext& context)
{
    // 1. A widget kind pops up a widget of that kind and waits for its
    // choice.
    if (m_widgetKind != nullptr) {
        QVAutoName kind;
        QV_TRY_EXEC(context.EvalExprAsName(m_widgetKind, kQVExecErrorWindowMode, kind.Out()));
        QVExecPoint location { 0, 0 };
        // The point is evaluated only when "at" was given. Without it null is passed below, so
        // that the zeros set above are not mistaken for a real position.
        if (m_at != nullptr && !context.EvalExprAsPoint(m_at, kQVExecErrorWindowMode, location))
            return;
        QVArrayRef properties = nullptr;
        if (!context.EvalOptionalExprAsArrayOrNull(
                m_properties, kQVExecErrorWindowMode, properties))
            return;
        const QVPoint point { location.x, location.y };
        QVInterfacePopupWidget(context, kind, m_at != nullptr ? &point : nullptr, properties);
        QVValueRelease(properties);
        return;
    }
    // 2. A stack or a button; else the text names a stack.
    context.ClearResult();
    QVObject* object = nullptr;
    {
        // The target may be a plain stack name, which does not resolve to an object. The status is
        // saved before the attempt and put back after it, so that such a miss does not count as an
        // error.
        QVExecStatus status = context.GetStatus();
        QVSpeculativeParse quiet;
        uint32_t part_id = 0;
        if (!m_target->ResolveObject(context, object, part_id)) object = nullptr;
        context.SetStatus(status);
    }
    // An object of another type, such as a field, is not itself opened; dropping it makes the
    // target's text the name of the stack.
    if (object != nullptr && object->GetType() != kQVObjectTypeStack
        && object->GetType() != kQVObjectTypeButton)
        object = nullptr;
    QVAutoString name;
    if (object == nullptr) {
        QV_TRY_EXEC(context.EvalExprAsString(m_target, kQVExecErrorWindowMode, name.Out()));
    }
    // 3. A button only pops up its menu.
    if (object != nullptr && object->GetType() == kQVObjectTypeButton) {
        // A button has a menu to pop up but no window to open, so the other modes throw an error.
        if (m_mode != kQVWindowModePopup) {
            context.Throw(kQVExecErrorWindowModeButton);
            return;
        }
        QVExecPoint location { 0, 0 };
        if (m_at != nullptr && !context.EvalExprAsPoint(m_at, kQVExecErrorWindowMode, location))
            return;
        const QVPoint point { location.x, location.y };
        QVInterfacePopupButton(context, *object, m_at != nullptr ? &point : nullptr);
        return;
    }
    QVStack* stack = AsStack(object);
    if (stack == nullptr) {
        // This call reports a missing stack itself, so there is only the return left to do.
        stack = QVInterfaceFindStackOrReport(context, name);
        if (stack == nullptr) return;
    }
    // 4. By mode.
    switch (m_mode) {
    case kQVWindowModeTopLevel:
    case kQVWindowModeModeless:
    case kQVWindowModePalette:
    case kQVWindowModeModal: QVInterfaceOpenStackInMode(context, *stack, m_mode); break;
    case kQVWindowModeSheet:
    case kQVWindowModeDrawer: {
        // Sheets and drawers share the parent window, which stays null when no "in" clause named
        // one; the interface also receives the mark for this stack.
        QVAutoString parent;
        QV_TRY_EXEC(
            context.EvalOptionalExprAsStringOrNull(m_parent, kQVExecErrorWindowMode, parent.Out()));
        if (m_mode == kQVWindowModeSheet) {
            QVInterfaceOpenStackAsSheet(context, *stack, parent, m_thisStack);
        } else {
            QVAutoString at;
            QVAutoString aligned;
            // For a drawer "at" is read as text and not as a point: together with "aligned" it is
            // turned into an edge and an alignment before the stack is opened.
            if (context.EvalOptionalExprAsStringOrNull(m_at, kQVExecErrorWindowMode, at.Out())
                && context.EvalOptionalExprAsStringOrNull(
                    m_aligned, kQVExecErrorWindowMode, aligned.Out())) {
                uint32_t edge = 0;
                uint32_t alignment = 0;
                QVInterfaceDrawerPlacement(at, aligned, edge, alignment);
                QVInterfaceOpenStackAsDrawer(context, *stack, parent, m_thisStack, edge, alignment);
            }
        }
        break;
    }
    case kQVWindowModePulldown:
    case kQVWindowModePopup:
    case kQVWindowModeOption: {
        QVExecPoint location { 0, 0 };
        if (m_at != nullptr && !context.EvalExprAsPoint(m_at, kQVExecErrorWindowMode, location))
            return;
        // Menus take "at" as a point, and null stands for no point given, as with the widget and
        // button above.
        QVPoint point { location.x, location.y };
        QVInterfaceOpenStackAsMenu(context, *stack, m_at != nullptr ? &point : nullptr, m_mode);
        break;
    }
    default: fprintf(stderr, "Subwindow: ERROR bad mode\n"); break;
    }
}

void QVTopLevelStatement::Dump(std::string& r_out) const
{
    // The keyword comes from GetKeyword, so one Dump serves each of the window-mode statements;
    // clauses that were not given are left out.
    r_out += "(" + std::string(GetKeyword());
    if (m_widgetKind != nullptr) DumpExpression(r_out, " widget ", m_widgetKind);
    if (m_target != nullptr) {
        r_out += " ";
        QVExpressionDump(m_target, r_out);
    }
    DumpExpression(r_out, " at ", m_at);
    DumpExpression(r_out, " in window ", m_parent);
    if (m_thisStack) r_out += " in this stack";
    DumpExpression(r_out, " aligned ", m_aligned);
    DumpExpression(r_out, " with ", m_properties);
    r_out += ")";
}
