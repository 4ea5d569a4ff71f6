// Object references: each step of a chunk's walk over the object tree, from
// a starting object through stacks, clips, backgrounds, cards and groups to
// a control.

#include "QVObjectRefs.h"

#include "QVEngineObjects.h"
#include "QVErrorNumbers.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVOpaqueControl.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVNumberForms.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstring>
#include <vector>

namespace {

enum : uint32_t {
    kOrdinalRecent = 9,
    kOrdinalThis = 10,
    kOrdinalNext = 22,
    kOrdinalPrevious = 23,
};

QVStack* AsStack(QVObject* object)
{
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

QVGroup* AsGroup(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup
        ? static_cast<QVGroup*>(object)
        : nullptr;
}

bool Fail(QVExecContext& context, uint32_t error)
{
    context.Throw(error);
    return false;
}

bool Found(QVObjectRef& x_ref, QVObject* object, uint32_t part_id)
{
    x_ref = { object, part_id };
    return true;
}

// The main stack of a stack's family.
QVStack* MainStackOf(QVStack& stack)
{
    QVStack* owner = stack.GetOwnerStack();
    return owner != nullptr ? owner : &stack;
}

bool NameMatches(QVNameRef name, uint32_t type, const QVObject& object)
{
    return object.GetName() != nullptr && QVUtilMatchObjectName(name, type, object.GetName());
}

// A stack is also named by its file's path, as its long name gives it.
bool StackNameMatches(QVNameRef name, QVStack& stack)
{
    if (NameMatches(name, kQVObjectTypeStack, stack)) return true;
    QVStringRef file = stack.GetFileName();
    return file != nullptr && !QVStringIsEmpty(file)
        && QVStringIsEqualTo(file, QVNameGetString(name), kQVStringCompareCaseless);
}

// A stack of the family (the main stack, then its substacks) that fits.
template<typename Test> QVStack* FindInFamily(QVStack& stack, Test test)
{
    QVStack* main = MainStackOf(stack);
    if (test(*main)) return main;
    QVStack* found = nullptr;
    QVRingForEach<QVStack>(main->SubstacksRing(), [&](QVStack& substack) {
        if (test(substack)) found = &substack;
        return found == nullptr;
    });
    return found;
}

bool CardPassesFilter(QVCard& card, const QVObjectRefCardFilter& filter)
{
    return (!filter.marked || card.IsMarked())
        && (filter.groupId == 0 || card.HoldsControl(filter.groupId));
}

// The cards of the stack that pass the filter, in order.
std::vector<QVCard*> FilteredCards(QVStack& stack, const QVObjectRefCardFilter& filter)
{
    std::vector<QVCard*> cards;
    QVRingForEach<QVCard>(stack.CardsRing(), [&](QVCard& card) {
        if (CardPassesFilter(card, filter)) cards.push_back(&card);
        return true;
    });
    return cards;
}

// The group of the background step: among the stack's groups that behave as
// backgrounds.
std::vector<QVGroup*> Backgrounds(QVStack& stack)
{
    std::vector<QVGroup*> groups;
    QVRingForEach<QVObject>(stack.ControlsRing(), [&](QVObject& control) {
        QVGroup* group = AsGroup(&control);
        if (group != nullptr && (group->GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0)
            groups.push_back(group);
        return true;
    });
    return groups;
}

QVGroup* BackgroundByOrdinal(QVStack& stack, uint32_t ordinal)
{
    std::vector<QVGroup*> groups = Backgrounds(stack);
    uint32_t index = 0;
    if (!QVObjectOrdinalToIndex(ordinal, uint32_t(groups.size()), index)) return nullptr;
    return groups[index];
}

QVGroup* BackgroundById(QVStack& stack, uint32_t id)
{
    for (QVGroup* group : Backgrounds(stack))
        if (group->GetId() == id) return group;
    return nullptr;
}

QVGroup* BackgroundByName(QVStack& stack, QVNameRef name)
{
    std::vector<QVGroup*> groups = Backgrounds(stack);
    uint32_t number = 0;
    if (QVObjectNameIsNumber(name, number))
        return number >= 1 && number <= groups.size() ? groups[number - 1] : nullptr;
    for (QVGroup* group : groups)
        if (NameMatches(name, kQVObjectTypeGroup, *group)) return group;
    return nullptr;
}

// A control found in the stack's ring by id, unless it is a kept record.
QVControl* StackControlById(QVStack& stack, uint32_t type, uint32_t id)
{
    QVControl* control = QVControlOf(stack.FindControlById(type, id));
    return control != nullptr ? control->FindById(type, id, false) : nullptr;
}

// The control a card or group gives for a search; error 94 for any other
// container, the error given when nothing is found. With a fallback the
// stack's controls are searched when the card has none.
template<typename OnCard, typename OnGroup, typename Fallback>
bool SearchContainer(QVExecContext& context, QVObjectRef& x_ref, uint32_t error, OnCard on_card,
    OnGroup on_group, Fallback fallback)
{
    QVControl* found = nullptr;
    if (QVCard* card = AsCard(x_ref.object)) {
        found = on_card(*card);
        if (found == nullptr) {
            found = fallback(*card);
            if (found != nullptr) x_ref.partId = 0;
        }
    } else if (QVGroup* group = AsGroup(x_ref.object)) {
        found = on_group(*group);
    } else {
        return Fail(context, kQVExecErrorNotAContainer);
    }
    if (found == nullptr) return Fail(context, error);
    x_ref.object = found;
    return true;
}

template<typename OnCard, typename OnGroup>
bool SearchContainer(
    QVExecContext& context, QVObjectRef& x_ref, uint32_t error, OnCard on_card, OnGroup on_group)
{
    return SearchContainer(context, x_ref, error, on_card, on_group,
        [](QVCard&) -> QVControl* { return nullptr; });
}

// A control of the card's stack by id, nested ones included.
QVControl* StackControlDeep(QVCard& card, uint32_t type, uint32_t id)
{
    QVStack* stack = QVStackOf(card);
    if (stack == nullptr) return nullptr;
    QVControl* control = StackControlById(*stack, type, id);
    if (control != nullptr) return control;
    QVRingForEach<QVObject>(stack->ControlsRing(), [&](QVObject& top) {
        if (QVGroup* group = AsGroup(&top)) control = group->FindControlById(type, id);
        return control == nullptr;
    });
    return control;
}

bool LooksLikeScriptLine(QVStringRef text)
{
    uint32_t length = QVStringGetLength(text);
    uint32_t index = 0;
    auto space = [&](uint32_t at) {
        QVChar c = QVStringGetCharAtIndex(text, at);
        return c == ' ' || c == '\t';
    };
    while (index < length && (space(index) || QVStringGetCharAtIndex(text, index) == '\n')) index++;
    static const char kWord[] = "script";
    for (uint32_t at = 0; at < 6; at++, index++) {
        if (index >= length) return false;
        QVChar c = QVStringGetCharAtIndex(text, index);
        if ((c | 0x20) != kWord[at]) return false;
    }
    if (index >= length || !space(index)) return false;
    while (index < length && space(index)) index++;
    if (index >= length || QVStringGetCharAtIndex(text, index) != '"') return false;
    index++;
    while (index < length && QVStringGetCharAtIndex(text, index) != '"') {
        if (QVStringGetCharAtIndex(text, index) == '\n') return false;
        index++;
    }
    if (index >= length) return false;
    index++;
    while (index < length && space(index)) index++;
    return index >= length || QVStringGetCharAtIndex(text, index) == '\n'
        || QVStringGetCharAtIndex(text, index) == '\r';
}

} // namespace

bool QVStackTextLooksLikeStack(QVStringRef text)
{
    if (text == nullptr) return false;
    uint32_t length = QVStringGetLength(text);
    QVStringRef marker = nullptr;
    if (QVStringCreateWithCString("# Quorvane ", &marker)) {
        uint32_t offset = 0;
        bool found = QVStringFirstIndexOf(text, marker, 0, kQVStringCompareExact, &offset);
        QVValueRelease(marker);
        if (found) return true;
    }
    auto starts = [&](const char* prefix) {
        uint32_t count = uint32_t(strlen(prefix));
        if (length < count) return false;
        for (uint32_t index = 0; index < count; index++)
            if (QVStringGetCharAtIndex(text, index) != QVChar(uint8_t(prefix[index]))) return false;
        return true;
    };
    if (length > 8 && starts("KEST")) return true;
    // The three bytes of a UTF-8 mark read as native text.
    if (length >= 13 && starts("\xEF\xBB\xBF" "script \"")) return true;
    return LooksLikeScriptLine(text);
}

bool QVObjectRefDefaultStack(QVExecContext& context, QVObjectRef& r_ref)
{
    // Without any stack no object chunk can name an object: the chunk's
    // own "no object" error.
    QVObject* stack = g_defaultStack.GetObject();
    if (stack == nullptr) return Fail(context, kQVExecErrorNoObject);
    return Found(r_ref, stack, 0);
}

QVObject* QVStackLoadFromText(QVStringRef text)
{
    auto load = QVRuntimeServicesGet().load_stack_from_data;
    QVObject* stack = nullptr;
    if (load != nullptr && QVStackTextLooksLikeStack(text)) {
        // The text's native bytes are the stack data.
        QVStringRef copy = nullptr;
        if (QVStringMutableCopy(text, &copy) && QVStringNativize(copy)) {
            uint32_t length = 0;
            const QVNativeChar* bytes = QVStringGetNativeCharPtrAndLength(copy, &length);
            if (bytes != nullptr)
                stack = load(reinterpret_cast<const uint8_t*>(bytes), length);
        }
        if (copy != nullptr) QVValueRelease(copy);
    }
    return stack;
}

bool QVObjectRefStackFromText(QVExecContext& context, QVStringRef text, QVObjectRef& r_ref)
{
    QVObject* stack = QVStackLoadFromText(text);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(r_ref, stack, 0);
}

bool QVObjectRefOwner(QVExecContext& context, QVObjectRef& x_ref)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack != nullptr && stack->IsTopLevel()) return Fail(context, kQVExecErrorObjectNotFound);
    QVObject* owner = x_ref.object->GetParent();
    if (owner == nullptr) return Fail(context, kQVExecErrorObjectNotFound);
    x_ref.object = owner;
    return true;
}

bool QVObjectRefTarget(QVExecContext& context, QVObjectRef& r_ref)
{
    QVObject* target = g_currentTarget.GetObject();
    if (target == nullptr) return Fail(context, kQVExecErrorObjectNotFound);
    return Found(r_ref, target, 0);
}

bool QVObjectRefStackOf(QVExecContext& context, QVObjectRef& x_ref)
{
    QVObject* object = x_ref.object;
    if (object == nullptr) return Fail(context, kQVExecErrorNoStack);
    if (AsStack(object) != nullptr) return true;
    QVStack* stack = QVStackOf(*object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(x_ref, stack, 0);
}

bool QVObjectRefStackById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id)
{
    QVStack* stack = AsStack(x_ref.object);
    QVStack* found = stack != nullptr
        ? FindInFamily(*stack, [id](QVStack& candidate) { return candidate.GetId() == id; })
        : nullptr;
    if (found == nullptr) {
        auto find = QVRuntimeServicesGet().find_stack_by_id;
        found = find != nullptr ? AsStack(find(id)) : nullptr;
    }
    if (found == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(x_ref, found, 0);
}

QVStack* QVObjectRefFindLoadedStackByName(QVObject* from, QVNameRef name)
{
    QVStack* stack = AsStack(from);
    QVStack* found = stack != nullptr ? FindInFamily(*stack,
                         [name](QVStack& candidate) { return StackNameMatches(name, candidate); })
                                      : nullptr;
    if (found == nullptr) {
        auto find = QVRuntimeServicesGet().find_stack_by_name;
        QVNameRef key = QVNameGetCaselessSearchKey(name);
        found = find != nullptr ? AsStack(find(key)) : nullptr;
    }
    return found;
}

QVStack* QVObjectRefFindStackByName(QVObject* from, QVNameRef name)
{
    QVStack* found = QVObjectRefFindLoadedStackByName(from, name);
    // A name no loaded stack has may name a stack file.
    if (found == nullptr) {
        auto find_file = QVRuntimeServicesGet().find_stack_file;
        found = find_file != nullptr ? AsStack(find_file(QVNameGetString(name))) : nullptr;
    }
    return found;
}

bool QVObjectRefStackByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name)
{
    QVStack* found = QVObjectRefFindStackByName(x_ref.object, name);
    // A name that is the text of a stack file gives the stack read from it.
    if (found == nullptr && QVStackTextLooksLikeStack(QVNameGetString(name)))
        return QVObjectRefStackFromText(context, QVNameGetString(name), x_ref);
    if (found == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(x_ref, found, 0);
}

bool QVObjectRefSubstackById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id)
{
    QVStack* stack = AsStack(x_ref.object);
    QVStack* found = stack != nullptr
        ? FindInFamily(*stack, [id](QVStack& candidate) { return candidate.GetId() == id; })
        : nullptr;
    if (found == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(x_ref, found, 0);
}

bool QVObjectRefSubstackByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoStack);
    QVStack* found = nullptr;
    uint32_t number = 0;
    if (StackNameMatches(name, *stack)) {
        found = stack;
    } else if (QVObjectNameIsNumber(name, number)) {
        uint32_t index = 1;
        QVRingForEach<QVStack>(MainStackOf(*stack)->SubstacksRing(), [&](QVStack& substack) {
            if (index++ == number) found = &substack;
            return found == nullptr;
        });
    } else {
        QVRingForEach<QVStack>(MainStackOf(*stack)->SubstacksRing(), [&](QVStack& substack) {
            if (NameMatches(name, kQVObjectTypeStack, substack)) found = &substack;
            return found == nullptr;
        });
    }
    if (found == nullptr) return Fail(context, kQVExecErrorNoStack);
    return Found(x_ref, found, 0);
}

namespace {

QVListNode*& ClipRing(QVStack& stack, uint32_t unit)
{
    return unit == kQVObjectTypeAudioClip ? stack.AudioClipsRing() : stack.VideoClipsRing();
}

std::vector<QVObject*> Clips(QVStack& stack, uint32_t unit)
{
    std::vector<QVObject*> clips;
    QVRingForEach<QVObject>(ClipRing(stack, unit), [&](QVObject& clip) {
        // Clips kept as records answer no lookup.
        if (dynamic_cast<QVOpaqueControl*>(&clip) == nullptr) clips.push_back(&clip);
        return true;
    });
    return clips;
}

bool ClipByOrdinal(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, uint32_t ordinal)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoControl);
    std::vector<QVObject*> clips = Clips(*stack, unit);
    uint32_t index = 0;
    if (!QVObjectOrdinalToIndex(ordinal, uint32_t(clips.size()), index))
        return Fail(context, kQVExecErrorNoControl);
    return Found(x_ref, clips[index], 0);
}

bool ClipById(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, uint32_t id)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoControl);
    for (QVObject* clip : Clips(*stack, unit))
        if (clip->GetId() == id) return Found(x_ref, clip, 0);
    return Fail(context, kQVExecErrorNoControl);
}

bool ClipByName(QVExecContext& context, QVObjectRef& x_ref, uint32_t unit, QVNameRef name)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoControl);
    std::vector<QVObject*> clips = Clips(*stack, unit);
    uint32_t number = 0;
    if (QVObjectNameIsNumber(name, number)) {
        if (number >= 1 && number <= clips.size()) return Found(x_ref, clips[number - 1], 0);
        return Fail(context, kQVExecErrorNoControl);
    }
    for (QVObject* clip : clips)
        if (NameMatches(name, unit, *clip)) return Found(x_ref, clip, 0);
    return Fail(context, kQVExecErrorNoControl);
}

bool BackgroundStep(QVExecContext& context, QVObjectRef& x_ref, QVGroup* group)
{
    if (group == nullptr) return Fail(context, kQVExecErrorNoGroup);
    x_ref.object = group;
    return true;
}

bool BackgroundByOrdinalStep(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal)
{
    QVStack* stack = AsStack(x_ref.object);
    return BackgroundStep(context, x_ref, stack != nullptr ? BackgroundByOrdinal(*stack, ordinal) : nullptr);
}

bool BackgroundByIdStep(QVExecContext& context, QVObjectRef& x_ref, uint32_t id)
{
    QVStack* stack = AsStack(x_ref.object);
    return BackgroundStep(context, x_ref, stack != nullptr ? BackgroundById(*stack, id) : nullptr);
}

bool BackgroundByNameStep(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name)
{
    QVStack* stack = AsStack(x_ref.object);
    return BackgroundStep(context, x_ref, stack != nullptr ? BackgroundByName(*stack, name) : nullptr);
}

void BackgroundFilterByOrdinal(
    QVExecContext&, QVObjectRef& x_ref, uint32_t ordinal, QVObjectRefCardFilter& x_filter)
{
    QVStack* stack = AsStack(x_ref.object);
    QVGroup* group = stack != nullptr ? BackgroundByOrdinal(*stack, ordinal) : nullptr;
    // No such background filters nothing.
    if (group != nullptr) x_filter.groupId = group->GetId();
}

bool FilterStep(QVExecContext& context, QVGroup* group, QVObjectRefCardFilter& x_filter)
{
    if (group == nullptr) return Fail(context, kQVExecErrorNoGroup);
    x_filter.groupId = group->GetId();
    return true;
}

bool BackgroundFilterById(
    QVExecContext& context, QVObjectRef& x_ref, uint32_t id, QVObjectRefCardFilter& x_filter)
{
    QVStack* stack = AsStack(x_ref.object);
    return FilterStep(context, stack != nullptr ? BackgroundById(*stack, id) : nullptr, x_filter);
}

bool BackgroundFilterByName(
    QVExecContext& context, QVObjectRef& x_ref, QVNameRef name, QVObjectRefCardFilter& x_filter)
{
    QVStack* stack = AsStack(x_ref.object);
    return FilterStep(context, stack != nullptr ? BackgroundByName(*stack, name) : nullptr, x_filter);
}

void CardContainer(QVExecContext&, QVObjectRef& x_ref, QVObjectRefCardFilter& x_filter)
{
    QVObject* object = x_ref.object;
    if (object == nullptr) return;
    if (AsGroup(object) != nullptr) {
        x_filter.groupId = object->GetId();
        QVStack* stack = QVStackOf(*object);
        if (stack != nullptr) x_ref = { stack, 0 };
    } else if (AsCard(object) != nullptr) {
        QVStack* stack = QVStackOf(*object);
        if (stack != nullptr) x_ref = { stack, 0 };
    }
}

bool CardFound(QVExecContext& context, QVObjectRef& x_ref, QVCard* card)
{
    if (card == nullptr) return Fail(context, kQVExecErrorNoCard);
    return Found(x_ref, card, card->GetId());
}

} // namespace

bool QVObjectRefCurrentCard(QVExecContext& context, QVObjectRef& x_ref)
{
    if (AsCard(x_ref.object) != nullptr || AsGroup(x_ref.object) != nullptr) return true;
    QVStack* stack = AsStack(x_ref.object);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    return CardFound(context, x_ref, card);
}

bool QVObjectRefCardByOrdinal(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal,
    const QVObjectRefCardFilter& filter)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoCard);
    std::vector<QVCard*> cards = FilteredCards(*stack, filter);
    QVCard* current = stack->GetCurrentCard();
    if (ordinal == kOrdinalRecent) return Fail(context, kQVExecErrorNoCard);
    if (ordinal == kOrdinalThis) return CardFound(context, x_ref, current);
    if (ordinal == kOrdinalNext || ordinal == kOrdinalPrevious) {
        if (cards.empty()) return Fail(context, kQVExecErrorNoCard);
        size_t at = 0;
        while (at < cards.size() && cards[at] != current) at++;
        if (at == cards.size()) return CardFound(context, x_ref, cards[0]);
        size_t count = cards.size();
        at = ordinal == kOrdinalNext ? (at + 1) % count : (at + count - 1) % count;
        return CardFound(context, x_ref, cards[at]);
    }
    uint32_t index = 0;
    if (!QVObjectOrdinalToIndex(ordinal, uint32_t(cards.size()), index))
        return Fail(context, kQVExecErrorNoCard);
    return CardFound(context, x_ref, cards[index]);
}

bool QVObjectRefCardById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id,
    const QVObjectRefCardFilter& filter)
{
    QVStack* stack = AsStack(x_ref.object);
    QVCard* card = stack != nullptr ? stack->FindCardById(id) : nullptr;
    if (card != nullptr && (!filter.marked || card->IsMarked())
        && (filter.groupId == 0 || card->HoldsControl(filter.groupId)))
        return CardFound(context, x_ref, card);
    return Fail(context, kQVExecErrorNoCard);
}

bool QVObjectRefCardByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name,
    const QVObjectRefCardFilter& filter)
{
    QVStack* stack = AsStack(x_ref.object);
    if (stack == nullptr) return Fail(context, kQVExecErrorNoCard);
    // One walk of the ring, without collecting the cards: a reference to a
    // card by number or name runs once a statement.
    uint32_t number = 0;
    bool by_number = QVObjectNameIsNumber(name, number);
    if (by_number && number == 0) return Fail(context, kQVExecErrorNoCard);
    if (!by_number
        && QVStringIsEqualToCString(QVNameGetString(name), "window", kQVStringCompareCaseless))
        return CardFound(context, x_ref, stack->GetCurrentCard());
    QVCard* found = nullptr;
    uint32_t passed = 0;
    QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& card) {
        if (!CardPassesFilter(card, filter)) return true;
        passed++;
        if (by_number ? passed == number : NameMatches(name, kQVObjectTypeCard, card))
            found = &card;
        return found == nullptr;
    });
    if (found == nullptr) return Fail(context, kQVExecErrorNoCard);
    return CardFound(context, x_ref, found);
}

bool QVObjectRefGroupByOrdinal(QVExecContext& context, QVObjectRef& x_ref, uint32_t ordinal, uint32_t layer)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoGroup,
        [&](QVCard& card) { return card.FindControlByOrdinal(kQVObjectTypeGroup, ordinal, layer); },
        [&](QVGroup& group) { return group.FindChildByOrdinal(kQVObjectTypeGroup, ordinal); });
}

bool QVObjectRefGroupById(QVExecContext& context, QVObjectRef& x_ref, uint32_t id, bool fallback)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoGroup,
        [&](QVCard& card) { return card.FindControlById(kQVObjectTypeGroup, id); },
        [&](QVGroup& group) { return group.FindChildById(kQVObjectTypeGroup, id); },
        [&](QVCard& card) {
            return fallback ? StackControlDeep(card, kQVObjectTypeGroup, id) : nullptr;
        });
}

bool QVObjectRefGroupByName(QVExecContext& context, QVObjectRef& x_ref, QVNameRef name, uint32_t layer)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoGroup,
        [&](QVCard& card) {
            return card.FindControlByNameOrNumber(kQVObjectTypeGroup, name, layer);
        },
        [&](QVGroup& group) { return group.FindChildByNameOrNumber(kQVObjectTypeGroup, name); });
}

namespace {

bool ControlByOrdinal(QVExecContext& context, QVObjectRef& x_ref,
    const QVObjectRefControlSearch& search, uint32_t ordinal)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoControl,
        [&](QVCard& card) { return card.FindControlByOrdinal(search.unit, ordinal, search.layer); },
        [&](QVGroup& group) { return group.FindChildByOrdinal(search.unit, ordinal); });
}

bool ControlById(QVExecContext& context, QVObjectRef& x_ref, const QVObjectRefControlSearch& search,
    uint32_t id, bool fallback)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoControl,
        [&](QVCard& card) { return card.FindControlById(search.unit, id); },
        [&](QVGroup& group) { return group.FindChildById(search.unit, id); },
        [&](QVCard& card) { return fallback ? StackControlDeep(card, search.unit, id) : nullptr; });
}

bool ControlByName(QVExecContext& context, QVObjectRef& x_ref,
    const QVObjectRefControlSearch& search, QVNameRef name)
{
    return SearchContainer(
        context, x_ref, kQVExecErrorNoControl,
        [&](QVCard& card) {
            return card.FindControlByNameOrNumber(search.unit, name, search.layer);
        },
        [&](QVGroup& group) { return group.FindChildByNameOrNumber(search.unit, name); });
}

bool Menubar(QVExecContext& context, QVObjectRef& x_ref)
{
    QVObject* menubar = g_menubarObject.GetObject();
    if (menubar == nullptr) return Fail(context, kQVExecErrorNoGroup);
    x_ref.object = menubar;
    return true;
}

// The unit words of counting that are no control type.
enum : uint32_t {
    kUnitSubstack = 41,
    kUnitAudioClip = 43,
    kUnitVideoClip = 44,
    kUnitBackground = 45,
    kUnitCard = 46,
    kUnitMarkedCard = 47,
    kUnitGroup = 48,
    kUnitControl = 49,
};

uint32_t CountInStack(QVStack& stack, uint32_t unit, uint32_t layer)
{
    switch (unit) {
    case kUnitSubstack: {
        uint32_t count = 0;
        QVRingForEach<QVStack>(stack.SubstacksRing(), [&](QVStack&) {
            count++;
            return true;
        });
        return count;
    }
    case kUnitAudioClip:
    case kUnitVideoClip:
        // The clips that answer a lookup: not those kept as records.
        return uint32_t(Clips(stack, unit).size());
    case kUnitCard:
        return stack.CountPassingCards(nullptr);
    case kUnitBackground: {
        uint32_t count = 0;
        QVRingForEach<QVObject>(stack.ControlsRing(), [&](QVObject& control) {
            if (control.GetType() == kQVObjectTypeGroup) count++;
            return true;
        });
        return count;
    }
    default: {
        // Counted as the ordinals count: into the groups.
        QVCard* card = stack.GetCurrentCard();
        return card != nullptr ? card->CountControls(unit, layer) : 0;
    }
    }
}

uint32_t CountObjects(QVObject& object, uint32_t unit, uint32_t layer)
{
    uint32_t count = 0;
    if (unit == kUnitMarkedCard) {
        // The marked cards of the object's stack; a group counts the marked
        // cards that show it.
        QVStack* stack = AsStack(&object);
        if (stack == nullptr) stack = AsStack(object.GetStack().GetObject());
        if (stack == nullptr) return 0;
        stack->SetMarkedFilter();
        QVGroup* group = AsGroup(&object);
        if (group != nullptr)
            group->CountUpTo(kUnitCard, nullptr, count);
        else
            count = CountInStack(*stack, kUnitCard, layer);
        stack->ClearMarkedFilter();
        return count;
    }
    if (QVStack* stack = AsStack(&object)) return CountInStack(*stack, unit, layer);
    if (QVCard* card = AsCard(&object)) return card->CountControls(unit, layer);
    if (QVGroup* group = AsGroup(&object)) {
        group->CountUpTo(unit, nullptr, count);
        // A group does not count itself among its groups and controls.
        if ((unit == kUnitGroup || unit == kUnitControl) && count > 0) count--;
        return count;
    }
    return 0;
}

} // namespace

void QVObjectRefsInstall()
{
    QVObjectRefSteps steps {};
    steps.default_stack = QVObjectRefDefaultStack;
    steps.stack_from_text = QVObjectRefStackFromText;
    steps.owner = QVObjectRefOwner;
    steps.target = QVObjectRefTarget;
    steps.engine_object = QVObjectRefEngineObject;
    steps.function_object = QVObjectRefFunctionObject;
    steps.stack_of = QVObjectRefStackOf;
    steps.stack_by_id = QVObjectRefStackById;
    steps.stack_by_name = QVObjectRefStackByName;
    steps.substack_by_id = QVObjectRefSubstackById;
    steps.substack_by_name = QVObjectRefSubstackByName;
    steps.clip_by_ordinal = ClipByOrdinal;
    steps.clip_by_id = ClipById;
    steps.clip_by_name = ClipByName;
    steps.background_by_ordinal = BackgroundByOrdinalStep;
    steps.background_by_id = BackgroundByIdStep;
    steps.background_by_name = BackgroundByNameStep;
    steps.background_filter_by_ordinal = BackgroundFilterByOrdinal;
    steps.background_filter_by_id = BackgroundFilterById;
    steps.background_filter_by_name = BackgroundFilterByName;
    steps.count = CountObjects;
    steps.current_card = QVObjectRefCurrentCard;
    steps.card_container = CardContainer;
    steps.card_by_ordinal = QVObjectRefCardByOrdinal;
    steps.card_by_id = QVObjectRefCardById;
    steps.card_by_name = QVObjectRefCardByName;
    steps.group_by_ordinal = QVObjectRefGroupByOrdinal;
    steps.group_by_id = QVObjectRefGroupById;
    steps.group_by_name = QVObjectRefGroupByName;
    steps.control_by_ordinal = ControlByOrdinal;
    steps.control_by_id = ControlById;
    steps.control_by_name = ControlByName;
    steps.menubar = Menubar;
    QVObjectRefStepsInstall(steps);
}

QVObject* QVObjectRefResolveTextQuietly(QVExecContext& context, QVStringRef text)
{
    QVObject* object = nullptr;
    QVExecStatus status = context.GetStatus();
    {
        QVSpeculativeParse quiet;
        QVScriptPoint point(context, text);
        QVChunk chunk;
        QVTokenType next;
        uint32_t part_id = 0;
        if (chunk.Parse(point, kQVParseFormPlain) == kQVParseNormal
            && point.NextToken(next) == kQVParseEndOfScript
            && !chunk.ResolveObject(context, object, part_id))
            object = nullptr;
    }
    context.SetStatus(status);
    return object;
}
