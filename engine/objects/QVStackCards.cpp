// The stack's cards as a whole: finding them under the card filters,
// counting them, going from one to another with the messages in order,
// showing them in turn, sorting them by a key and marking them by a
// condition.

#include "QVStack.h"

#include "QVRedraw.h"
#include "QVVisualEffect.h"

#include "QVCard.h"
#include "QVCardGroupMessages.h"
#include "QVCardHistory.h"
#include "QVControl.h"
#include "QVFieldSearch.h"
#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVObjectRing.h"
#include "QVPredefinedNames.h"
#include "QVValueUtil.h"

#include "QVAbortKey.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVChunk.h"
#include "QVSort.h"

#include "QVNumber.h"

#include <cfloat>

#include "QVName.h"
#include "QVString.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kTypeCard = 46;
// A condition of "mark cards where" that is not a boolean.

uint32_t g_cardIterationDepth = 0;

// Raises the card-iteration depth while cards are stepped through without
// messages.
class CardIteration {
public:
    CardIteration() { g_cardIterationDepth += 1; }
    ~CardIteration() { g_cardIterationDepth -= 1; }
    CardIteration(const CardIteration&) = delete;
    CardIteration& operator=(const CardIteration&) = delete;
};

QVCard* NextCard(QVCard* card)
{
    return static_cast<QVCard*>(card->GetNext());
}

QVCard* PreviousCard(QVCard* card)
{
    return static_cast<QVCard*>(card->GetPrev());
}

bool IsMarked(const QVCard& card)
{
    return (card.GetFlags() & kQVCardFlagMarked) != 0;
}

// A text that is a whole number, as the lookups read ids and numbers.
bool WholeNumber(QVStringRef text, uint32_t& r_number)
{
    int32_t value = 0;
    if (text == nullptr || !QVUtilStringParseInteger(text, value) || value < 0) return false;
    r_number = uint32_t(value);
    return true;
}

bool NameMatchesCard(const QVCard& card, QVStringRef text)
{
    QVNameRef name = nullptr;
    if (!QVNameCreate(text, &name)) return false;
    bool matches = QVUtilMatchObjectName(name, kTypeCard, card.GetName());
    QVValueRelease(name);
    return matches;
}

} // namespace

uint32_t QVStack::CardIterationDepth()
{
    return g_cardIterationDepth;
}

bool QVStack::CardPasses(const QVCard& card) const
{
    return card.MatchesFilter(m_groupFilter, HasMarkedFilter());
}

uint32_t QVStack::CountPassingCards(const QVCard* stop, bool* r_reached) const
{
    uint32_t count = 0;
    bool reached = false;
    QVRingForEach<QVCard>(CardsForLookup(), [&](QVCard& card) {
        if (CardPasses(card)) count += 1;
        if (&card == stop) {
            reached = true;
            return false;
        }
        return true;
    });
    if (r_reached != nullptr) *r_reached = reached;
    return count;
}

QVCard* QVStack::FindCardByIndex(uint32_t index) const
{
    QVCard* found = nullptr;
    uint32_t remaining = index;
    QVRingForEach<QVCard>(CardsForLookup(), [&](QVCard& card) {
        if (!CardPasses(card)) return true;
        if (remaining == 0) {
            found = &card;
            return false;
        }
        remaining -= 1;
        return true;
    });
    return found;
}

QVCard* QVStack::FindCardByIdRaw(uint32_t id) const
{
    QVCard* found = nullptr;
    QVRingForEach<QVCard>(CardsForLookup(), [&](QVCard& card) {
        if (card.GetId() == id) found = &card;
        return found == nullptr;
    });
    return found;
}

QVCard* QVStack::FindCardByName(QVStringRef name)
{
    return FindCardByOrdinal(kQVOrdinalByExpression, name, kTypeCard);
}

QVCard* QVStack::FindCardByOrdinal(uint32_t ordinal, QVStringRef text, uint32_t type)
{
    if (type != kTypeCard) return nullptr;
    if (EnsureCard() == nullptr) return nullptr;
    if (ordinal == kQVOrdinalByExpression && text != nullptr
        && QVStringIsEqualToCString(text, "window", kQVStringCompareCaseless))
        ordinal = kQVOrdinalThis;
    uint32_t index = 0;
    switch (ordinal) {
    case kQVOrdinalThis:
        return m_currentCard;
    case kQVOrdinalLast:
    case kQVOrdinalMiddle:
    case kQVOrdinalAny: {
        uint32_t count = CountPassingCards(nullptr);
        if (count == 0) return nullptr;
        if (ordinal == kQVOrdinalLast)
            index = count - 1;
        else if (ordinal == kQVOrdinalMiddle)
            index = count / 2;
        else
            index = uint32_t(QVUtilRandomScaled(int32_t(count)));
        break;
    }
    case kQVOrdinalNext:
    case kQVOrdinalPrevious: {
        // Around the ring from the current card; the current card itself is
        // tried last.
        QVCard* start = m_currentCard;
        QVCard* card = start;
        do {
            card = ordinal == kQVOrdinalNext ? NextCard(card) : PreviousCard(card);
            if (CardPasses(*card)) return card;
        } while (card != start);
        return nullptr;
    }
    case kQVOrdinalById: {
        uint32_t id = 0;
        if (!WholeNumber(text, id)) return nullptr;
        if (!IsEditingGroup() && m_currentCard != nullptr && m_currentCard->GetId() == id)
            return m_currentCard;
        if (!IsEditingGroup()) {
            // The id cache answers for the stack's own ring; only a card
            // the filters pass over sends the lookup round the ring for
            // another card of the same id.
            QVCard* cached = FindCardById(id);
            if (cached == nullptr || CardPasses(*cached)) return cached;
        }
        QVCard* found = nullptr;
        QVRingForEach<QVCard>(CardsForLookup(), [&](QVCard& card) {
            if (card.GetId() == id && CardPasses(card)) found = &card;
            return found == nullptr;
        });
        return found;
    }
    case kQVOrdinalByExpression: {
        uint32_t number = 0;
        if (WholeNumber(text, number)) {
            if (number == 0) return nullptr;
            index = number - 1;
            break;
        }
        if (text == nullptr) return nullptr;
        QVCard* found = nullptr;
        QVRingForEach<QVCard>(CardsForLookup(), [&](QVCard& card) {
            if (CardPasses(card) && NameMatchesCard(card, text)) found = &card;
            return found == nullptr;
        });
        return found;
    }
    default:
        if (ordinal < kQVOrdinalFirst || ordinal > kQVOrdinalTenth) return nullptr;
        index = ordinal - kQVOrdinalFirst;
        break;
    }
    return FindCardByIndex(index);
}

[[gnu::always_inline]] inline bool QVStack::SendCardOpenMessages(QVCard& target, QVCard* old_card)
{
    auto unchanged = [&] { return m_currentCard == &target; };
    return target.SendOpenBackgrounds(false, old_card) && unchanged()
        && QVCardSendMessage(target, kQVNameOpenCard, 0) && unchanged()
        && target.SendOpenGroups(false) && unchanged();
}

bool QVStack::SetCurrentCard(QVCard* target, uint32_t move)
{
    if (target == nullptr) return false;
    // A closing stack keeps its card.
    if ((m_stateFlags & kQVStackStateClosing) != 0) return true;
    if (IsEditingGroup() && target != m_currentCard) StopEditingGroup();
    if (!IsOpen()) {
        m_currentCard = target;
        return true;
    }
    QVCard* old_card = m_currentCard;
    if (target == old_card) return true;
    // Queued visual effects play over the change when the screen is not
    // locked (a locked screen plays them at its unlock): they start from
    // the picture of the card as it is now.
    bool play_effects = QVVisualEffectQueueHead() != nullptr && !QVRedrawIsScreenLocked();
    if (play_effects) CaptureSnapshot(GetCardRect());

    // The old card closes; a handler that went elsewhere or closed the stack
    // overtakes this move.
    if (old_card != nullptr) {
        auto stopped = [&] { return m_currentCard != old_card || !IsOpen(); };
        bool closed = old_card->SendCloseGroups() && !stopped()
            && QVCardSendMessage(*old_card, kQVNameCloseCard, 0) && !stopped()
            && old_card->SendCloseBackgrounds(target) && !stopped();
        if (!closed) return stopped();
    }

    if ((move & kQVCardMoveDynamic) != 0) TakeDynamicPath(*target);
    m_currentCard = target;
    target->OpenInPlaceOf(old_card);
    if (!HasContentSize(*target)) UpdateCardRect();

    // The pre-open messages; a failure while the target stays current ends
    // the move.
    auto unchanged = [&] { return m_currentCard == target; };
    bool pre_opened = target->SendOpenBackgrounds(true, old_card) && unchanged()
        && QVCardSendMessage(*target, kQVNamePreOpenCard, 0) && unchanged()
        && target->SendOpenGroups(true) && unchanged();
    if (pre_opened && (move & kQVCardMoveRecord) != 0
        && (m_mode == int32_t(kQVStackModeEditable) || m_mode == int32_t(kQVStackModeToplevel)))
        QVRecentCards().AddRecent(target);
    // The target shows whole, also when its pre-open stopped the move on it;
    // a handler that went elsewhere redrew for its own move. The title
    // follows at the end of the event.
    if (pre_opened || unchanged()) DirtyAll();
    if (play_effects && unchanged()) {
        bool aborted = false;
        RunVisualEffects(GetCardRect(), aborted);
    }
    MarkTitleDirty();
    if (!pre_opened) return !unchanged();

    return SendCardOpenMessages(*target, old_card) || !unchanged();
}

void QVStack::ShowCards(uint16_t count)
{
    if (count == 0 || EnsureCard() == nullptr) return;
    bool marked_only = HasMarkedFilter();
    ClearMarkedFilter();
    uint32_t total = CountCards();
    uint32_t passed_over = 0;
    QVCard* card = m_currentCard;
    while (count > 0) {
        card = NextCard(card);
        if (!marked_only || IsMarked(*card)) {
            SetCurrentCard(card, kQVCardMoveRecord);
            card = m_currentCard;
            count -= 1;
            passed_over = 0;
        } else if (++passed_over >= total) {
            // A whole turn of the ring without a card to show.
            break;
        }
        if (QVExecCheckAbortKey()) {
            QVExecContext context;
            context.Throw(kQVExecErrorShowCardsAborted);
            break;
        }
    }
    if (marked_only) SetMarkedFilter();
}

bool QVStack::SortCards(QVExecContext& context, bool descending, uint32_t sort_type,
    QVExpression* key, bool marked_only)
{
    if (key == nullptr) return false;
    StopEditingGroup();
    if (EnsureCard() == nullptr) return false;
    QVObjectHandle saved_default = g_defaultStack;
    g_defaultStack.SetObject(this);
    QVCard* start = m_currentCard;
    std::vector<QVSortItem> items;
    bool failed = false;
    // Unmarked cards of a marked sort key as the value that sorts last.
    bool numeric = sort_type == kQVSortTypeNumeric || sort_type == kQVSortTypeDateTime;
    {
        CardIteration iteration;
        QVCard* card = start;
        do {
            m_currentCard = card;
            QVValueRef value = nullptr;
            if (marked_only && !IsMarked(*card)) {
                QVNumberRef last = nullptr;
                if (numeric && QVNumberCreateWithReal(DBL_MAX, &last))
                    value = last;
                else
                    value = QVValueRetain(kQVEmptyString);
            } else if (!context.EvalExprAsValue(key, 0, value)) {
                failed = true;
                break;
            }
            bool keyed = QVSortComputeKey(context, items, sort_type, value, nullptr);
            QVValueRelease(value);
            if (!keyed) {
                failed = true;
                break;
            }
            items.back().item = card;
            card = NextCard(card);
        } while (card != start);
    }
    m_currentCard = start;
    if (failed) {
        for (QVSortItem& item : items) QVValueRelease(item.key);
    } else {
        QVSortItems(items.data(), uint32_t(items.size()),
            descending ? kQVSortDescending : kQVSortAscending, sort_type,
            context.GetStringOptions());
        if (items.size() > 1) {
            // The ring is rebuilt in the sorted order.
            for (QVSortItem& item : items)
                static_cast<QVCard*>(item.item)->RemoveFrom(m_cards);
            for (QVSortItem& item : items)
                static_cast<QVCard*>(item.item)->AppendTo(m_cards);
        }
    }
    g_defaultStack = saved_default;
    // A key that failed leaves the order as it was and its error in place.
    if (failed) return false;
    SetCurrentCard(static_cast<QVCard*>(m_cards), kQVCardMoveRecord);
    MarkTitleDirty();
    context.SetStatus(kQVExecStatusNormal);
    return true;
}

void QVStack::MarkCardsWhere(QVExecContext& context, QVExpression* condition, bool mark)
{
    if (EnsureCard() == nullptr) return;
    if (condition == nullptr) {
        QVRingForEach<QVCard>(m_cards, [&](QVCard& card) {
            card.SetMark(mark);
            return true;
        });
        return;
    }
    QVCard* saved = m_currentCard;
    bool any_failed = false;
    {
        CardIteration iteration;
        QVRingForEach<QVCard>(m_cards, [&](QVCard& card) {
            m_currentCard = &card;
            context.SetStatus(kQVExecStatusNormal);
            bool holds = false;
            if (!context.EvalExprAsBool(condition, kQVExecErrorMarkWhere, holds)) {
                any_failed = true;
                return true;
            }
            if (holds) card.SetMark(mark);
            return true;
        });
    }
    m_currentCard = saved;
    // Every card was tried; one that failed fails the statement.
    context.SetStatus(any_failed ? kQVExecStatusError : kQVExecStatusNormal);
}

namespace {

QVFieldSearchServices g_fieldSearch {};

// A find without a mode word is the normal find; whole and string search
// for the whole text as one word.
constexpr uint32_t kFindModeNormal = 1;
constexpr uint32_t kFindModeWhole = 2;
constexpr uint32_t kFindModeString = 5;

// The words to find: the whole text for whole and string; otherwise the
// runs of text between white space.
std::vector<QVStringRef> SplitFindString(QVStringRef text, uint32_t mode)
{
    std::vector<QVStringRef> words;
    const uint32_t length = QVStringGetLength(text);
    if (mode == kFindModeWhole || mode == kFindModeString) {
        words.push_back(static_cast<QVStringRef>(QVValueRetain(text)));
        return words;
    }
    uint32_t index = 0;
    while (index < length) {
        while (index < length && QVUnicodeIsWhitespace(QVStringGetCharAtIndex(text, index)))
            index++;
        uint32_t end = index;
        while (end < length && !QVUnicodeIsWhitespace(QVStringGetCharAtIndex(text, end)))
            end++;
        QVStringRef word = nullptr;
        if (end > index && QVStringCopySubstring(text, QVRangeMake(index, end - index), &word))
            words.push_back(word);
        index = end;
    }
    if (words.empty()) words.push_back(static_cast<QVStringRef>(QVValueRetain(text)));
    return words;
}

void ReleaseWords(std::vector<QVStringRef>& x_words)
{
    for (QVStringRef word : x_words)
        QVValueRelease(word);
    x_words.clear();
}

// The searched fields the card shows, bottom first.
std::vector<QVControl*> FieldsOf(QVCard& card)
{
    std::vector<QVControl*> fields;
    card.ForEachControl(
        [](QVControl& control, void* data) {
            if (control.GetType() == kQVObjectTypeField)
                static_cast<std::vector<QVControl*>*>(data)->push_back(&control);
            return true;
        },
        &fields);
    return fields;
}

// Whether the word is in one of the fields; the first hit is marked with
// mark. Continuing, the search starts at the field showing the last find
// (after what it found) when the card shows it.
bool FindWordInFields(QVExecContext& context, const std::vector<QVControl*>& fields,
    uint32_t card_id, uint32_t mode, QVStringRef word, bool continuing, bool mark)
{
    QVControl* found = g_fieldSearch.found_field != nullptr ? g_fieldSearch.found_field() : nullptr;
    bool skipping = continuing && found != nullptr
        && std::find(fields.begin(), fields.end(), found) != fields.end();
    for (QVControl* field : fields) {
        if (skipping && field != found) continue;
        const bool from_last = skipping;
        skipping = false;
        if (g_fieldSearch.find(*field, context, card_id, mode, word, from_last, mark)) return true;
    }
    return false;
}

} // namespace

void QVFieldSearchInstall(const QVFieldSearchServices& services)
{
    g_fieldSearch = services;
}

const QVFieldSearchServices& QVFieldSearchGet()
{
    return g_fieldSearch;
}

// Every word must be on the card (in the one field when one is named); the
// first word's hit is shown with mark.
bool QVStack::FindInCard(QVExecContext& context, uint32_t mode, const std::vector<QVStringRef>& words,
    QVControl* field, bool continuing, bool mark)
{
    if (g_fieldSearch.find == nullptr || m_currentCard == nullptr) return false;
    std::vector<QVControl*> fields;
    if (field != nullptr)
        fields.push_back(field);
    else
        fields = FieldsOf(*m_currentCard);
    const uint32_t card_id = m_currentCard->GetId();
    for (size_t index = 0; index < words.size(); index++)
        if (!FindWordInFields(context, fields, card_id, mode, words[index], continuing && index == 0,
                mark && index == 0))
            return false;
    return true;
}

bool QVStack::ResolveFindField(QVExecContext& context, QVExpression* field, QVControl*& r_field)
{
    r_field = nullptr;
    if (field == nullptr) return true;
    auto* chunk = dynamic_cast<QVChunk*>(field);
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    CardIteration iteration;
    if (chunk == nullptr || !chunk->ResolveObject(context, object, part_id)) {
        if (!context.HasError()) context.Throw(kQVExecErrorNotAField);
        return false;
    }
    if (object->GetType() != kQVObjectTypeField) {
        context.Throw(kQVExecErrorNotAField);
        return false;
    }
    r_field = QVControlOf(object);
    return r_field != nullptr;
}

void QVStack::Find(QVExecContext& context, uint32_t mode, QVStringRef text, QVExpression* field)
{
    if (EnsureCard() == nullptr || text == nullptr) return;
    QVControl* target = nullptr;
    if (!ResolveFindField(context, field, target)) return;
    if (mode == 0) mode = kFindModeNormal;
    std::vector<QVStringRef> words = SplitFindString(text, mode);
    QVCard* start = m_currentCard;
    QVCard* card = start;
    QVCard* found_on = nullptr;
    {
        CardIteration iteration;
        do {
            m_currentCard = card;
            if (FindInCard(context, mode, words, target, card == start, true)) {
                found_on = card;
                break;
            }
            if (g_fieldSearch.clear_found != nullptr) g_fieldSearch.clear_found();
            card = NextCard(card);
        } while (card != start);
        m_currentCard = start;
    }
    if (found_on == nullptr) {
        ReleaseWords(words);
        context.SetResultToCString("not found");
        return;
    }
    if (found_on != start) {
        // Going to the card drops the found text: it is found there again.
        SetCurrentCard(found_on, kQVCardMoveRecord);
        if (m_currentCard == found_on) FindInCard(context, mode, words, target, false, true);
    }
    ReleaseWords(words);
    context.SetResultToCString("");
}

void QVStack::MarkCardsByFind(
    QVExecContext& context, uint32_t mode, QVStringRef text, QVExpression* field, bool mark)
{
    if (EnsureCard() == nullptr || text == nullptr) return;
    QVControl* target = nullptr;
    if (!ResolveFindField(context, field, target)) return;
    if (g_fieldSearch.clear_found != nullptr) g_fieldSearch.clear_found();
    if (mode == 0) mode = kFindModeNormal;
    std::vector<QVStringRef> words = SplitFindString(text, mode);
    QVCard* start = m_currentCard;
    {
        CardIteration iteration;
        QVRingForEach<QVCard>(m_cards, [&](QVCard& card) {
            m_currentCard = &card;
            if (FindInCard(context, mode, words, target, false, false)) card.SetMark(mark);
            return true;
        });
    }
    m_currentCard = start;
    ReleaseWords(words);
    if (g_fieldSearch.clear_found != nullptr) g_fieldSearch.clear_found();
}

uint32_t QVStack::GetSubstackNumber() const
{
    QVStack* owner = GetOwnerStack();
    if (owner == nullptr) return 0;
    uint32_t number = 0;
    bool found = false;
    QVRingForEach<QVStack>(owner->SubstacksRing(), [&](QVStack& substack) {
        number += 1;
        found = &substack == this;
        return !found;
    });
    return found ? number : 0;
}

bool QVStack::AddCard(QVCard* card)
{
    card->SetParent(this);
    if (m_cards == nullptr || m_currentCard == nullptr) {
        AppendCard(card);
    } else {
        QVListNode* next = m_currentCard->GetNext();
        if (next == m_cards)
            card->AppendTo(m_cards);
        else
            card->InsertBefore(next);
        if (!SetCurrentCard(card, kQVCardMoveRecord)) return false;
    }
    return QVCardSendMessage(*card, kQVNameNewCard, 0);
}
