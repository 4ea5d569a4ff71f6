// The card: identity, visiting, its stack-file record with its object
// references, opening and closing, and the messages for its groups.

#include "QVCard.h"

#include "QVObjectProperties.h"

#include "QVByteStream.h"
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

// Every reference of the ring, bottom first.
template<typename Function> void ForEachReference(QVListNode* ring, Function function)
{
    QVRingForEach<QVCardObjectRef>(ring, [&](QVCardObjectRef& reference) {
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

} // namespace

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
    ForgetBackgroundGroups();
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
    ForgetBackgroundGroups();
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
    const QVPlainRecord::Place place { stack.GetProxyForNewChild(), g_currentDeletedObjectPool,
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

void QVCard::Open()
{
    QVObject::Open();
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
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        reference.TakeBack(aside_holds);
        QVObject* control = reference.GetControl();
        if (control == nullptr) {
            none = false;
            return;
        }
        if (HasBackgroundBehavior(*control) && IsGroup(control)) none = false;
        control->SetParent(this);
        control->Open();
    });
    if (none) m_noBackgroundsStamp = stamp;
}

// When the card's font changes, its open controls take it again.
bool QVCard::RecomputeFonts(QVFont* parent_font, bool force)
{
    bool changed = QVObject::RecomputeFonts(parent_font, force);
    if (!changed) return false;
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control != nullptr && control->IsOpen())
            changed = control->RecomputeFonts(GetFont(), force) || changed;
    });
    return changed;
}

void QVCard::Close()
{
    if (m_openCount == 0) return;
    QVObject::Close();
    ForEachReference(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control != nullptr) control->Close();
    });
    // Unbound like a closed card's references, with the controls the
    // stack's id cache gave set aside for the next open.
    QVObject* owner = GetParent();
    // A stack is known by its flag, without a virtual call.
    m_asideStack
        = owner != nullptr && (owner->GetMiscFlags() & kQVMiscFlagStack) != 0 ? owner : nullptr;
    m_asideStamp = g_objectIdCacheRemovals;
    ForEachReference(m_references, [](QVCardObjectRef& reference) { reference.SetAside(); });
    ForgetBackgroundGroups();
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
    bool nothing_to_run = m_behavior == nullptr && m_handlerList == nullptr
        && (m_script == kQVEmptyString || m_script == nullptr);
    if (passing_object == nullptr || !nothing_to_run
        || (m_references != nullptr && !ShowsNoBackgroundGroups()))
        return HandleOwnAndBackgrounds(kind, message, parameters, passing_object);
    m_handlerBits = 0;
    QVObject* parent = GetParent();
    QVObject* next = parent != nullptr ? parent : g_dispatcher;
    if (next == nullptr || next == this) return kQVExecStatusNotHandled;
    return next->Handle(kind, message, parameters, parent != nullptr ? this : nullptr);
}

__attribute__((noinline)) QVExecStatus QVCard::HandleOwnAndBackgrounds(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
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

// Whether the group's script has a handler of the message. A compiled
// script that waits for no recompile answers from its list here, as the
// message path's own answer would, without the call through its table. The
// list's found slots answer for a handler it has, and keep it for the
// message that follows.
inline __attribute__((always_inline)) bool GroupHasHandler(QVObject& group, QVNameRef message)
{
    const QVScriptHandlerList* list = group.GetHandlerList();
    if (list != nullptr && g_changedScriptCount == 0) {
        QVScriptHandler* handler = nullptr;
        return list->FindHandler(kQVHandlerKindMessage, message, handler) == kQVExecStatusNormal;
    }
    return group.HasHandler(kQVHandlerKindMessage, message);
}

// The control message goes to a group only when it has a handler for it.
inline __attribute__((always_inline)) bool SendControlMessage(QVObject& group, QVNameRef message)
{
    if (!GroupHasHandler(group, message)) return true;
    return QVCardSendMessage(group, message, 0);
}

} // namespace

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
            && SendControlMessage(group, walk.pre_open ? kQVNamePreOpenControl : kQVNameOpenControl);
    });
}

__attribute__((noinline)) bool QVCard::WalkCloseBackgrounds(const QVCard* other)
{
    BackgroundWalk walk { other, false };
    return ForEachGroup(GroupKind::Backgrounds, LayerOrder::TopDown, [&](QVObject& group) {
        if (SharedWith(walk, group)) return true;
        return SendControlMessage(group, kQVNameCloseControl)
            && QVCardSendMessage(*this, kQVNameCloseBackground, group.GetId());
    });
}

bool QVCard::SendOpenGroups(bool pre_open)
{
    QVNameRef message = pre_open ? kQVNamePreOpenControl : kQVNameOpenControl;
    return ForEachGroup(GroupKind::Groups, LayerOrder::BottomUp,
        [&](QVObject& group) { return SendControlMessage(group, message); });
}

bool QVCard::SendCloseGroups()
{
    return ForEachGroup(GroupKind::Groups, LayerOrder::TopDown,
        [](QVObject& group) { return SendControlMessage(group, kQVNameCloseControl); });
}
