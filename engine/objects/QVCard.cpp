// The card: identity, visiting, its stack-file record with its object
// references, opening and closing, and the messages for its groups.

#include "QVCard.h"

#include "QVObjectProperties.h"

#include "QVByteStream.h"
#include "QVCardGroupMessages.h"
#include "QVCardObjectRef.h"
#include "QVGlobals.h"
#include "QVGroup.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVObjectIdCache.h"
#include "QVObjectPlainRecord.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"
#include "QVPredefinedNames.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVExecContext.h"
#include "QVScriptHandlerList.h"

#include <new>

namespace {

// Every reference of the ring, bottom first. Inline with the function:
// a move to another card walks the references of both cards.
// The function may unlink the reference it is given.
template<typename Function>
[[gnu::always_inline]] inline void ForEachReference(QVListNode* ring, Function function)
{
    QVRingForEach<QVCardObjectRef>(ring, [&](QVCardObjectRef& reference)
                                             __attribute__((always_inline)) {
        function(reference);
        return true;
    });
}

bool IsGroup(const QVObject* object)
{
    return object != nullptr && (object->GetMiscFlags() & kQVMiscFlagGroup) != 0;
}

bool HasBackgroundBehavior(const QVObject& group)
{
    return (group.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0;
}

constexpr uint8_t kEveryControlMessage
    = kQVControlMessagePreOpen | kQVControlMessageOpen | kQVControlMessageClose;

QVNameRef ControlMessageName(QVControlMessage message)
{
    switch (message) {
    case kQVControlMessagePreOpen:
        return kQVNamePreOpenControl;
    case kQVControlMessageOpen:
        return kQVNameOpenControl;
    case kQVControlMessageClose:
        break;
    }
    return kQVNameCloseControl;
}

// The group's answers for its list, asked of the list for the messages in
// the set that it was not asked for yet; the set of those it has a handler
// of.
__attribute__((noinline)) uint8_t AskControlMessages(
    QVControlHandlerAnswers& answers, const QVScriptHandlerList& list, uint8_t wanted)
{
    uint64_t generation = QVScriptHandlerList::GetGeneration();
    if (answers.list != &list || answers.generation != generation)
        answers = QVControlHandlerAnswers { &list, generation, 0, 0 };
    for (QVControlMessage message :
        { kQVControlMessagePreOpen, kQVControlMessageOpen, kQVControlMessageClose }) {
        if ((wanted & message) == 0 || (answers.asked & message) != 0) continue;
        answers.asked |= message;
        if (list.HasHandler(kQVHandlerKindMessage, ControlMessageName(message)))
            answers.held |= message;
    }
    return answers.held & wanted;
}

// Which of the messages in the set the group's compiled list (its own,
// with no recompile waiting) has handlers of: the answers kept for the list
// serve while no handler list changed.
// A group whose answers cannot be kept (memory ran out) asks its list each
// time.
inline uint8_t ListControlMessages(QVObject& group, const QVScriptHandlerList& list, uint8_t wanted)
{
    QVControlHandlerAnswers* kept = static_cast<QVGroup&>(group).ControlHandlerAnswers();
    if (kept == nullptr) [[unlikely]] {
        QVControlHandlerAnswers answers;
        return AskControlMessages(answers, list, wanted);
    }
    QVControlHandlerAnswers& answers = *kept;
    if (answers.list == &list && answers.generation == QVScriptHandlerList::GetGeneration()
        && (answers.asked & wanted) == wanted)
        return answers.held & wanted;
    return AskControlMessages(answers, list, wanted);
}

// Whether the group's script has a handler of the message. A compiled
// script that waits for no recompile answers from its list here, as the
// message path's own answer would, without the call through its table.
inline __attribute__((always_inline)) bool GroupHasHandler(
    QVObject& group, QVControlMessage message)
{
    const QVScriptHandlerList* list = group.GetHandlerList();
    if (list != nullptr && g_changedScriptCount == 0)
        return ListControlMessages(group, *list, message) != 0;
    return group.HasHandler(kQVHandlerKindMessage, ControlMessageName(message));
}

// What a look at the card's groups found of their control messages: the
// set they take and the group that takes them, while one alone takes any.
struct GroupMessagesFound {
    uint8_t messages = 0;
    bool several = false;
    QVObject* group = nullptr;

    QVObject* GroupAlone() const { return several ? nullptr : group; }
};

// Adds the control messages the group has handlers of to the finding;
// false when it cannot tell without compiling its script (the caller
// checked that no recompile is waiting). A group without a script takes
// none.
inline bool AddControlMessages(QVObject& group, GroupMessagesFound& x_found)
{
    const QVScriptHandlerList* list = group.GetHandlerList();
    if (list == nullptr) return group.GetScript() == kQVEmptyString;
    uint8_t taken = ListControlMessages(group, *list, kEveryControlMessage);
    if (taken == 0) return true;
    // A group shown twice takes its messages twice: no group alone then.
    x_found.several = x_found.several || x_found.group != nullptr;
    x_found.group = &group;
    x_found.messages |= taken;
    return true;
}

// The control message goes to a group only when it has a handler for it.
inline __attribute__((always_inline)) bool SendControlMessage(
    QVObject& group, QVControlMessage message)
{
    if (!GroupHasHandler(group, message)) return true;
    return QVCardSendMessage(group, ControlMessageName(message), 0);
}

} // namespace

inline void QVCard::NoteGroupMessages(uint8_t messages, QVObject* group_alone)
{
    m_groupMessages = messages;
    m_groupMessagesGroup = group_alone;
    m_groupMessagesGeneration = QVScriptHandlerList::GetGeneration();
    m_groupMessagesScripts = g_objectScriptChanges;
}

QVCard::QVCard(const QVCard& other)
    : QVObject(other)
{
    QVObjectWatchFlags(kQVGroupFlagNoBackgroundBehavior);
    // The copy shows the same controls, found again by id on its stack.
    QVRingForEach<QVCardObjectRef>(other.m_references, [&](QVCardObjectRef& reference) {
        AppendReference(reference.GetId());
        return true;
    });
}

QVCard::~QVCard()
{
    while (m_openCount > 0)
        Close();
    while (m_references != nullptr)
        delete m_references->RemoveFrom(m_references);
    delete m_focus;
}

void QVCard::Hold(QVObjectHandle Focus::*slot, QVObject* object)
{
    if (m_focus == nullptr) {
        if (object == nullptr) return;
        m_focus = new (std::nothrow) Focus;
        if (m_focus == nullptr) return;
    }
    (m_focus->*slot).SetObject(object);
}

uint32_t QVCard::GetType() const
{
    return kQVObjectTypeCard;
}

const char* QVCard::GetTypeString() const
{
    return "card";
}

const QVPropertyTable* QVCard::GetPropertyTable() const
{
    return &kQVCardPropertyTable;
}

bool QVCard::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnCard(*this);
}

bool QVCard::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    if (!QVObjectVisitRing(m_objects, options, part, visitor)) return false;
    bool result = true;
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = result ? reference.GetControl() : nullptr;
        if (control != nullptr) result = control->Visit(options, part, visitor);
    });
    return result;
}

QVCardObjectRef* QVCard::AppendReference(uint32_t id)
{
    auto* reference = new (std::nothrow) QVCardObjectRef(this, id);
    if (reference == nullptr) return nullptr;
    // Bound later by id, to a control of any kind.
    reference->AppendTo(m_references);
    ForgetGroupFindings();
    return reference;
}

uint32_t QVCard::CountReferences() const
{
    uint32_t count = 0;
    ForEachReference(m_references, [&](QVCardObjectRef&) { count++; });
    return count;
}

bool QVCard::HoldsControl(uint32_t id) const
{
    bool found = false;
    ForEachReference(m_references,
        [&](QVCardObjectRef& reference) { found = found || reference.GetId() == id; });
    return found;
}

void QVCard::UnbindReferences()
{
    ForEachReference(m_references, [](QVCardObjectRef& reference) { reference.Unbind(); });
    ForgetGroupFindings();
}

QVStreamStatus QVCard::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagCard, stream));
    // Old files know only opaque cards.
    uint32_t flags = m_flags;
    if (version < kQVStackFileVersion2700) m_flags |= kQVObjectFlagOpaque;
    QVStreamStatus status = QVObject::Save(stream, part, force_extended, version);
    if (version < kQVStackFileVersion2700) {
        m_flags = (m_flags & ~kQVObjectFlagOpaque) | (flags & kQVObjectFlagOpaque);
        m_ink = 3;
    }
    if (status == kQVStreamStatusNormal) status = SavePropertySets(stream, version);
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        if (status == kQVStreamStatusNormal)
            status = QVByteStreamWriteUInt8(kQVRecordTagObjectRef, stream);
        if (status == kQVStreamStatusNormal)
            status = QVByteStreamWriteUInt32(reference.GetId(), stream);
    });
    return status;
}

QVStreamStatus QVCard::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

[[gnu::always_inline]] inline QVStreamStatus QVCard::LoadOwn(
    QVRecordReader& reader, uint32_t version, const QVStack* stack)
{
    // Plain records are read inline; any other field by field.
    if (!(stack != nullptr ? LoadPlainRecordOfNew(reader, version, *stack)
                           : LoadPlainRecord(reader, version, QVObjectNameReading::Deferred)))
        QV_TRY_STREAM(LoadRecordInParts(reader, version, QVObjectNameReading::Deferred));
    if (version < kQVStackFileVersion2700) {
        m_flags |= kQVObjectFlagOpaque;
        m_ink = 3;
    }
    m_rect.y = 0;
    // Most cards have neither a property set nor controls.
    if (reader.NextIsNeither(kQVPropertySetRecordTag, kQVRecordTagObjectRef))
        return kQVStreamStatusNormal;
    if (!reader.NextIsNotTag(kQVPropertySetRecordTag))
        QV_TRY_STREAM(LoadPropertySets(reader, version));
    // A card of no controls is the common case.
    if (reader.NextIsNotTag(kQVRecordTagObjectRef)) return kQVStreamStatusNormal;
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(reader.ReadUInt8(tag));
        if (tag != kQVRecordTagObjectRef) return reader.StepBack();
        uint32_t id = 0;
        QV_TRY_STREAM(reader.ReadUInt32(id));
        if (AppendReference(id) == nullptr) return kQVStreamStatusError;
    }
}

QVStreamStatus QVCard::Load(QVRecordReader& reader, uint32_t version)
{
    return LoadOwn(reader, version, nullptr);
}

// The run of cards whose records are plain, all in place and followed by
// neither a property set nor a control, each made straight from its bytes
// with the reader's position held in a register. True when the run ended
// the cards, with the status; false when the record after the last card
// tag read is left to the general reading.
[[gnu::always_inline]] inline bool QVCard::LoadPlainCards(
    QVRecordReader& reader, QVStack& stack, QVStreamStatus& r_status)
{
    const char* next = reader.NextInPlace();
    const char* const end = reader.EndInPlace();
    // What every card of the run has from its stack, found once.
    QVObjectWatchFlags(kQVGroupFlagNoBackgroundBehavior);
    const QVPlainRecord::Place place { &stack, g_currentDeletedObjectPool,
        uint8_t(stack.GetFontFlags() & kQVFontFlagInheritsUnicode) };
    QVListNode*& cards = stack.CardsRing();
    QVListNode* const last_before = cards != nullptr ? cards->GetPrev() : nullptr;
    // The ring's ends, held here: each card goes between them.
    QVListNode* head = cards;
    QVListNode* tail = last_before;
    uint32_t made = 0;
    QVStreamStatus status = kQVStreamStatusNormal;
    bool ended = false;
    for (;;) {
        QVPlainRecord::Fields fields;
        // A card's y is always 0.
        const size_t size
            = QVPlainRecord::Scan<1, ~QVPlainRecord::kRectangleY>(next, end, fields);
        if (size == 0) break;
        // Most often another card follows.
        const uint8_t after = uint8_t(next[size]);
        if (after != kQVRecordTagCard
            && (after == kQVPropertySetRecordTag || after == kQVRecordTagObjectRef))
            break;
        auto* card = new (std::nothrow) QVCard(fields, place);
        if (card == nullptr) {
            status = kQVStreamStatusError;
            ended = true;
            break;
        }
        next += size;
        made += 1;
        if (head == nullptr)
            cards = head = card;
        else
            card->InsertAloneBetween(tail, head);
        tail = card;
        if (after != kQVRecordTagCard) {
            ended = true;
            break;
        }
        next += 1;
    }
    reader.MoveInPlaceTo(next);
    // As the stack appends cards: at the end, the first one current; the
    // cards' references are held for the run at once.
    HoldPlaceReferences(place, made);
    if (made != 0 && stack.GetCurrentCard() == nullptr)
        stack.SetCurrentCard(
            static_cast<QVCard*>(last_before != nullptr ? last_before->GetNext() : cards));
    r_status = status;
    return ended;
}

QVStreamStatus QVCard::LoadCards(QVRecordReader& reader, uint32_t version, QVStack& stack)
{
    QVListNode*& cards = stack.CardsRing();
    for (;;) {
        QVStreamStatus status = kQVStreamStatusNormal;
        if (version >= kQVStackFileVersion7000 && LoadPlainCards(reader, stack, status))
            return status;
        auto* card = new (std::nothrow) QVCard;
        if (card == nullptr) return kQVStreamStatusError;
        card->SetParentOfNew(stack);
        status = card->LoadOwn(reader, version, &stack);
        if (status != kQVStreamStatusNormal) {
            reader.NoteFailedObject(*card);
            delete card;
            return status;
        }
        // As the stack appends a card: at the end, the first one current.
        card->AppendTo(cards);
        if (stack.GetCurrentCard() == nullptr) stack.SetCurrentCard(card);
        // The next record is most often told in place.
        if (reader.TakeTag(kQVRecordTagCard)) continue;
        if (reader.NextIsNotTag(kQVRecordTagCard)) return kQVStreamStatusNormal;
        uint8_t tag = 0;
        QV_TRY_STREAM(reader.ReadUInt8(tag));
        if (tag != kQVRecordTagCard) return reader.StepBack();
    }
}

QVStreamStatus QVCard::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

inline void QVCard::OpenWithReferences()
{
    OpenOwn();
    // The controls set aside at the last close are the id cache's answers
    // still while the card has the same stack and no object left a cache.
    bool aside_holds = m_asideStack != nullptr && m_asideStack == GetParent()
        && m_asideStamp == g_objectIdCacheRemovals;
    m_asideStack = nullptr;
    // Binding every reference tells whether the card shows a background
    // group; when it shows none, the walks for them are skipped until the
    // references or a group's background flag change.
    uint64_t stamp = QVObjectWatchedFlagChanges();
    bool none = true;
    // The same walk finds which control messages the groups take,
    // while each answers from a compiled list, unless the finding of the
    // last close holds again.
    uint64_t closed_finding = m_closedGroupMessagesGeneration;
    m_closedGroupMessagesGeneration = 0;
    bool shows_same = closed_finding != 0;
    GroupMessagesFound found;
    bool answered = g_changedScriptCount == 0;
    ForEachReference(m_references, [&](QVCardObjectRef& reference) __attribute__((always_inline)) {
        shows_same = reference.TakeBack(aside_holds) && shows_same;
        QVObject* control = reference.GetControl();
        if (control == nullptr) {
            none = false;
            answered = false;
            return;
        }
        if (IsGroup(control)) {
            if (HasBackgroundBehavior(*control)) none = false;
            if (answered && !shows_same) answered = AddControlMessages(*control, found);
        }
        control->SetParent(this);
        if (!IsGroup(control) || !static_cast<QVGroup*>(control)->OpenAgainByCount())
            control->Open();
    });
    if (none) m_noBackgroundsStamp = stamp;
    if (shows_same)
        m_groupMessagesGeneration = closed_finding;
    else if (answered && closed_finding != 0)
        // The walk passed over the groups it met before the reference that
        // broke the last close's finding: the finding is made again whole.
        FindGroupMessages();
    else if (answered)
        NoteGroupMessages(found.messages, found.GroupAlone());
}

// When the card's font changes, its open controls take it again.
void QVCard::RedrawIfOpen(int32_t)
{
    QVStack* stack = QVStackOf(*this);
    if (IsOpen() && stack != nullptr && stack->GetCurrentCard() == this) stack->DirtyAll();
}

bool QVCard::RecomputeFonts(QVFont* parent_font, bool force)
{
    // A font still to be mapped is mapped first, so that the change is
    // told against the font the card has.
    GetFont();
    bool changed = QVObject::RecomputeFonts(parent_font, force);
    if (!changed) return false;
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control != nullptr && control->IsOpen())
            changed = control->RecomputeFonts(GetFont(), force) || changed;
    });
    return changed;
}

inline void QVCard::CloseWithReferences()
{
    if (m_openCount == 0) return;
    // QVObject::Close, without its own test of the count.
    if (--m_openCount == 0) CloseLastCount();
    ForEachReference(m_references, [&](QVCardObjectRef& reference) __attribute__((always_inline)) {
        QVObject* control = reference.GetControl();
        if (control == nullptr) return;
        if (!IsGroup(control) || !static_cast<QVGroup*>(control)->CloseByCount())
            control->Close();
    });
    // Unbound like a closed card's references, with the controls the
    // stack's id cache gave set aside for the next open.
    QVObject* owner = GetParent();
    // A stack is known by its flag, without a virtual call.
    m_asideStack
        = owner != nullptr && (owner->GetMiscFlags() & kQVMiscFlagStack) != 0 ? owner : nullptr;
    m_asideStamp = g_objectIdCacheRemovals;
    ForEachReference(m_references,
        [](QVCardObjectRef& reference) __attribute__((always_inline)) { reference.SetAside(); });
    uint64_t finding = GroupMessagesKnown() ? m_groupMessagesGeneration : 0;
    ForgetGroupFindings();
    m_closedGroupMessagesGeneration = finding;
}

void QVCard::Open()
{
    OpenWithReferences();
}

void QVCard::Close()
{
    CloseWithReferences();
}

void QVCard::OpenInPlaceOf(QVCard* old_card)
{
    // One call for the move's two halves, each inline here.
    OpenWithReferences();
    if (old_card != nullptr) old_card->CloseWithReferences();
}

namespace {

bool IsPassedOrNotHandled(QVExecStatus status)
{
    return status == kQVExecStatusPass || status == kQVExecStatusNotHandled;
}

} // namespace

QVExecStatus QVCard::Handle(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    // Most cards have no script and show no background group: the message
    // goes straight on to the owner as a tail call, which saves no
    // registers on the way.
    bool nothing_to_run = HasNothingToRun();
    if (passing_object == nullptr || !nothing_to_run || !PassesStraightOn())
        return HandleOwnAndBackgrounds(kind, message, parameters, passing_object);
    m_handlerBits = 0;
    QVObject* parent = GetParent();
    QVObject* next = parent != nullptr ? parent : g_dispatcher;
    if (next == nullptr || next == this) return kQVExecStatusNotHandled;
    ReadyMessageBefore(*next);
    return next->Handle(kind, message, parameters, parent != nullptr ? this : nullptr);
}

__attribute__((noinline)) QVExecStatus QVCard::HandleOwnAndBackgrounds(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    ReadyMessage();
    QVExecStatus status = HandleSelf(kind, message, parameters);
    if (passing_object == nullptr) return status;
    if (m_references != nullptr && IsPassedOrNotHandled(status) && !ShowsNoBackgroundGroups())
        status = HandleInBackgrounds(kind, message, parameters, passing_object, status);
    if (!IsPassedOrNotHandled(status)) return status;
    QVObject* parent = GetParent();
    QVObject* next = parent != nullptr ? parent : g_dispatcher;
    if (next == nullptr || next == this) return status;
    QVExecStatus later
        = next->Handle(kind, message, parameters, parent != nullptr ? this : nullptr);
    return status == kQVExecStatusPass && later == kQVExecStatusNotHandled ? status : later;
}

__attribute__((noinline)) QVExecStatus QVCard::HandleInBackgrounds(QVHandlerKind kind,
    QVNameRef message, QVParameter* parameters, QVObject* passing_object, QVExecStatus status)
{
    // A group that passes leaves the message passed, whatever a group
    // below it does with it.
    bool passed = false;
    // Whether every reference was bound to a control that is no
    // background group: no handler ran, and the finding holds until
    // the references or a group's background flag change.
    bool none = true;
    uint64_t stamp = QVObjectWatchedFlagChanges();
    QVListNode* top = m_references->GetPrev();
    QVListNode* node = top;
    do {
        QVObject* control = static_cast<QVCardObjectRef*>(node)->GetControl();
        // The flag is tested before the type: most controls on a card
        // are no background groups, and the flag costs no call.
        if (control == nullptr) {
            none = false;
        } else if (HasBackgroundBehavior(*control) && IsGroup(control)) {
            none = false;
            if (control != passing_object) {
                status = control->Handle(kind, message, parameters, nullptr);
                passed = passed || status == kQVExecStatusPass;
            }
        }
        node = node->GetPrev();
    } while (node != top && IsPassedOrNotHandled(status));
    if (!IsOpen()) {
        UnbindReferences();
    } else if (none && node == top) {
        m_noBackgroundsStamp = stamp;
    }
    return passed ? kQVExecStatusPass : status;
}

template <typename Visitor>
bool QVCard::ForEachGroup(GroupKind kind, LayerOrder order, Visitor visit)
{
    bool backgrounds = kind == GroupKind::Backgrounds;
    bool top_down = order == LayerOrder::TopDown;
    if (m_references == nullptr) return true;
    QVListNode* first = top_down ? m_references->GetPrev() : m_references;
    QVListNode* node = first;
    do {
        QVListNode* next = top_down ? node->GetPrev() : node->GetNext();
        QVObject* control = static_cast<QVCardObjectRef*>(node)->GetControl();
        if (IsGroup(control) && HasBackgroundBehavior(*control) == backgrounds && !visit(*control))
            return false;
        node = next;
    } while (node != first);
    return true;
}


namespace {

// The card a background walk compares with: its backgrounds get no message.
struct BackgroundWalk {
    const QVCard* other;
    bool pre_open;
};

bool SharedWith(const BackgroundWalk& walk, const QVObject& group)
{
    return walk.other != nullptr && walk.other->HoldsControl(group.GetId());
}

} // namespace

__attribute__((noinline)) bool QVCard::WalkOpenBackgrounds(bool pre_open, const QVCard* other)
{
    BackgroundWalk walk { other, pre_open };
    return ForEachGroup(GroupKind::Backgrounds, LayerOrder::BottomUp, [&](QVObject& group) {
        if (SharedWith(walk, group)) return true;
        return QVCardSendMessage(*this,
                   walk.pre_open ? kQVNamePreOpenBackground : kQVNameOpenBackground, group.GetId())
            && SendControlMessage(
                group, walk.pre_open ? kQVControlMessagePreOpen : kQVControlMessageOpen);
    });
}

__attribute__((noinline)) bool QVCard::WalkCloseBackgrounds(const QVCard* other)
{
    BackgroundWalk walk { other, false };
    return ForEachGroup(GroupKind::Backgrounds, LayerOrder::TopDown, [&](QVObject& group) {
        if (SharedWith(walk, group)) return true;
        return SendControlMessage(group, kQVControlMessageClose)
            && QVCardSendMessage(*this, kQVNameCloseBackground, group.GetId());
    });
}

bool QVCard::FindGroupMessages()
{
    if (!IsOpen() || g_changedScriptCount != 0) return false;
    GroupMessagesFound found;
    bool answered = true;
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = answered ? reference.GetControl() : nullptr;
        if (control == nullptr)
            answered = false;
        else if (IsGroup(control))
            answered = AddControlMessages(*control, found);
    });
    if (answered) NoteGroupMessages(found.messages, found.GroupAlone());
    return answered;
}

__attribute__((noinline)) bool QVCard::SendToGroupAlone(QVControlMessage message)
{
    // Made a background since, the group takes the background messages
    // instead, as a walk over the other groups would pass it over.
    QVObject& group = *m_groupMessagesGroup;
    return HasBackgroundBehavior(group) || SendControlMessage(group, message);
}

__attribute__((noinline)) bool QVCard::WalkOpenGroups(QVControlMessage message)
{
    return ForEachGroup(GroupKind::Groups, LayerOrder::BottomUp,
        [&](QVObject& group) { return SendControlMessage(group, message); });
}

__attribute__((noinline)) bool QVCard::WalkCloseGroups()
{
    return ForEachGroup(GroupKind::Groups, LayerOrder::TopDown,
        [](QVObject& group) { return SendControlMessage(group, kQVControlMessageClose); });
}

__attribute__((noinline)) bool QVCard::SendOpenGroupsWalking(QVControlMessage message)
{
    if (FindGroupMessages() && (m_groupMessages & message) == 0) return true;
    return WalkOpenGroups(message);
}

__attribute__((noinline)) bool QVCard::SendCloseGroupsWalking()
{
    if (FindGroupMessages() && (m_groupMessages & kQVControlMessageClose) == 0) return true;
    return WalkCloseGroups();
}
