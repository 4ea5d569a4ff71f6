// Relayering controls: within a card's layers or a group's children, and
// between a card and its groups.

#include "QVRelayer.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVCommandParsing.h"
#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVPropertyIds.h"
#include "QVStack.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include <new>

namespace {

// Moves a control to another place in the layers of a card or group. Parse stores a relation and a
// target, Exec resolves both to objects, and QVInterfaceRelayer reduces them to an owner and the
// control to insert before, then calls Detach and Attach. A group's ring links its child controls
// directly, while a card's ring links QVCardObjectRef nodes that point to controls the stack owns,
// so most helpers have one branch for each. Both rings run from bottom to top, and a null "before"
// means the top.
constexpr uint32_t kLayerBack = 0;

QVGroup* AsGroup(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup
        ? static_cast<QVGroup*>(object)
        : nullptr;
}

QVCard* AsCard(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeCard
        ? static_cast<QVCard*>(object)
        : nullptr;
}

// The card's reference to a top-level control, or null.
QVCardObjectRef* ReferenceOf(QVCard& card, QVObject* control)
{
    QVCardObjectRef* found = nullptr;
    QVRingForEach<QVCardObjectRef>(card.References(), [&](QVCardObjectRef& reference) {
        if (reference.GetControl() == control) found = &reference;
        return found == nullptr;
    });
    return found;
}

// Inserts the node before the other node of the ring (at the end for null).
void InsertInRing(QVListNode& node, QVListNode*& x_ring, QVListNode* before)
{
    if (before == nullptr) {
        node.AppendTo(x_ring);
        return;
    }
    node.InsertBefore(before);
    // The ring is circular, so a node put before the head is also the one after the last. In A, B,
    // C, inserting X before A gives X, A, B, C only because the head moves to X; otherwise X would
    // be on top.
    if (before == x_ring) x_ring = &node;
}

// Takes the control out of its owner's layers: a group's children or the
// card's references (the stack keeps owning a top-level control).
bool Detach(QVCard& card, QVControl& control)
{
    if (QVGroup* group = AsGroup(control.GetParent())) {
        control.RemoveFrom(group->ChildrenRing());
        return true;
    }
    QVCardObjectRef* reference = ReferenceOf(card, &control);
    if (reference == nullptr) return false;
    // Only the card's reference is destroyed; the control itself lives on in the stack until
    // Attach decides who owns it.
    delete reference->RemoveFrom(card.ReferencesRing());
    return true;
}

// Puts the control into the owner's layers before the given control (on
// top for null).
bool Attach(QVCard& card, QVControl& control, QVObject* owner, QVObject* before, QVStack& stack,
    bool was_top_level)
{
    // Stack ownership changes only when the control crosses between card and group. Top level to
    // group takes it out of the stack, group to card adds it, and a move within the same kind
    // leaves the stack's list alone.
    if (QVGroup* group = AsGroup(owner)) {
        if (was_top_level) stack.RemoveControl(&control);
        control.SetParent(group);
        InsertInRing(control, group->ChildrenRing(), before);
        return true;
    }
    if (!was_top_level) stack.AddControl(&control);
    control.SetParent(&stack);
    auto* reference = new (std::nothrow) QVCardObjectRef(&card, control.GetId());
    if (reference == nullptr) return false;
    reference->SetControl(&control);
    // A control with no reference on this card gives null here, which puts the new reference on
    // top.
    QVCardObjectRef* next = before != nullptr ? ReferenceOf(card, before) : nullptr;
    InsertInRing(*reference, card.ReferencesRing(), next);
    return true;
}

// The owner's layers as an owner: the group, or the card for a control the
// stack owns.
QVObject* LayerOwnerOf(QVObject& control, QVCard& card)
{
    // A top-level control has the stack as parent, but its layers are those of the card, so the
    // card stands in for it.
    QVObject* parent = control.GetParent();
    return AsGroup(parent) != nullptr ? parent : &card;
}

// The control above the given one in its owner's layers, or null when it is
// the top one.
QVObject* NextInLayers(QVCard& card, QVObject& control)
{
    if (QVGroup* group = AsGroup(control.GetParent())) {
        QVListNode* next = control.GetNext();
        // After the last node the ring returns to its head, so reaching the head means the control
        // is on top. In A, B, C the one above B is C, and C has none.
        return next != group->ChildrenRing() ? static_cast<QVObject*>(static_cast<QVControl*>(next)) : nullptr;
    }
    QVCardObjectRef* reference = ReferenceOf(card, &control);
    if (reference == nullptr || reference->GetNext() == card.References()) return nullptr;
    return static_cast<QVCardObjectRef*>(reference->GetNext())->GetControl();
}

// The bottom control of the owner's layers, or null.
QVObject* FirstInLayers(QVObject& owner)
{
    if (QVGroup* group = AsGroup(&owner)) {
        QVListNode* first = group->ChildrenRing();
        return first != nullptr ? static_cast<QVControl*>(first) : nullptr;
    }
    // The owner must be a group or a card, since the cast is unchecked; QVInterfaceRelayer
    // verifies this before it asks.
    QVCard& card = static_cast<QVCard&>(owner);
    QVListNode* first = card.References();
    return first != nullptr ? static_cast<QVCardObjectRef*>(first)->GetControl() : nullptr;
}

bool Fail(QVExecContext& context, uint32_t error)
{
    context.Throw(error);
    return false;
}

} // namespace

QVObject* QVInterfaceControlAtLayer(QVObject* card, uint32_t layer)
{
    QVCard* shown = AsCard(card);
    // Layers count from 1 and the index from 0, so layer 1 is index 0. Zero is refused first
    // because the unsigned subtraction would wrap round.
    if (shown == nullptr || layer == 0) return nullptr;
    return shown->FindControlByIndex(kQVObjectTypeAnyControl, layer - 1, 0);
}

bool QVInterfaceRelayer(QVExecContext& context, QVRelayerRelation relation, QVObject* object,
    uint32_t part, QVObject* target)
{
    // Each false return has already thrown an error into the context, so callers need not throw
    // again.
    QVControl* control = QVControlOf(object);
    if (control == nullptr || control->IsKeptRecord())
        return Fail(context, kQVExecErrorNotAControl);
    QVCard* card = AsCard(control->GetCard(part));
    QVStack* stack = QVStackOf(*control);
    if (card == nullptr || stack == nullptr) return Fail(context, kQVExecErrorNotOnTheCard);
    bool into = relation == QVRelayerRelation::Front || relation == QVRelayerRelation::Back;
    if (into && AsCard(target) == nullptr && AsGroup(target) == nullptr)
        return Fail(context, kQVExecErrorRelayerNotAContainer);
    if (!into && QVControlOf(target) == nullptr)
        return Fail(context, kQVExecErrorTargetNotAControl);

    // Both on the same card of the same stack.
    auto on_card = [&](QVObject* shown) {
        // The card itself passes, as the target of a move to its front or back. Anything else must
        // be found on the card by its id as the very same object.
        if (shown == card) return true;
        return QVStackOf(*shown) == stack && card->FindControlById(kQVObjectTypeAnyControl, shown->GetId()) == shown;
    };
    if (!on_card(control) || !on_card(target)) return Fail(context, kQVExecErrorNotOnTheCard);

    QVObject* owner = nullptr;
    QVObject* before = nullptr;
    // With A, B, C from bottom to top, A after B takes C as "before" and gives B, A, C. A to the
    // front has no "before" and gives B, C, A; C to the back goes before A and gives C, A, B.
    switch (relation) {
    case QVRelayerRelation::Front: owner = target; break;
    case QVRelayerRelation::Back:
        owner = target;
        before = FirstInLayers(*target);
        break;
    case QVRelayerRelation::After:
        owner = LayerOwnerOf(*target, *card);
        before = NextInLayers(*card, *target);
        break;
    default:
        owner = LayerOwnerOf(*target, *card);
        before = target;
        break;
    }
    // The moved control cannot be its own anchor, as Detach takes it out of the ring. For B after
    // A in A, B, C, "before" is first B and then becomes C, so the order stays the same.
    if (before == control) before = NextInLayers(*card, *control);
    // A group cannot go into itself or a group inside it.
    for (QVObject* up = owner; AsGroup(up) != nullptr; up = up->GetParent())
        if (up == control) return Fail(context, kQVExecErrorIntoItself);

    // Read before the move, because Attach changes the parent and needs to know whether the stack
    // owned the control.
    bool was_top_level = AsGroup(control->GetParent()) == nullptr;
    // The checks on relation, target and nesting all come before this step, so a move they refuse
    // leaves the layers untouched.
    if (!Detach(*card, *control)) return Fail(context, kQVExecErrorMoveFailed);
    if (!Attach(*card, *control, owner, before, *stack, was_top_level))
        return Fail(context, kQVExecErrorMoveFailed);
    control->MarkStackEdited(kQVPropertyLayer);
    // Another control may now be the one under the mouse.
    control->RecheckMouseOver();
    return true;
}

QVRelayerStatement::~QVRelayerStatement()
{
    QVExpressionDelete(m_object);
    QVExpressionDelete(m_targetObject);
}

namespace {

// Takes the word only when it matches and otherwise puts the token back, so Parse can try several
// words in turn on the same token.
bool NextWordIs(QVScriptPoint& point, const char* word)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return false;
    if (type == kQVTokenTypeWord && point.TokenIs(word)) return true;
    point.Backup();
    return false;
}

QVChunk* ParseChunk(QVScriptPoint& point)
{
    // The caller owns the result. Null covers both a failed allocation and a failed parse, and a
    // partly parsed chunk is deleted here.
    auto* chunk = new (std::nothrow) QVChunk;
    if (chunk != nullptr && chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal) return chunk;
    QVExpressionDelete(chunk);
    return nullptr;
}

} // namespace

QVParseResult QVRelayerStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_object = ParseChunk(point);
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorRelayerObject);
    if (NextWordIs(point, "to")) {
        QVTokenType type;
        const QVKeywordEntry* entry = nullptr;
        if (point.NextToken(type) != kQVParseNormal
            || point.LookupKeyword(kQVKeywordTableLayer, entry) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorFrontOrBack);
        // Any entry of the layer table other than kLayerBack counts as the front.
        m_relation = entry->id == kLayerBack ? QVRelayerRelation::Back : QVRelayerRelation::Front;
        if (!NextWordIs(point, "of")) return QVCommandParseFail(point, kQVParseErrorRelayerTarget);
    } else if (NextWordIs(point, "before")) {
        m_relation = QVRelayerRelation::Before;
    } else if (NextWordIs(point, "after")) {
        m_relation = QVRelayerRelation::After;
    }
    // "layer" and "owner" are tried before an object chunk and after any relation, so "before
    // layer 3" and "to front of owner" both parse.
    if (NextWordIs(point, "layer")) {
        m_target = Target::Layer;
        if (point.ParseExpression(kQVExpressionWhole, m_layer.Out()) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorRelayerTarget);
        return kQVParseNormal;
    }
    if (NextWordIs(point, "owner")) {
        m_target = Target::Owner;
        return kQVParseNormal;
    }
    m_target = Target::Object;
    m_targetObject = ParseChunk(point);
    if (m_targetObject == nullptr) return QVCommandParseFail(point, kQVParseErrorRelayerTarget);
    return kQVParseNormal;
}

void QVRelayerStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* object = nullptr;
    uint32_t part = 0;
    if (!m_object->ResolveObject(context, object, part)) {
        context.Throw(kQVExecErrorRelayerObject);
        return;
    }
    QVObject* target = nullptr;
    switch (m_target) {
    case Target::Layer: {
        uint32_t layer = 0;
        QV_TRY_EXEC(context.EvalExprAsUnsignedInteger(m_layer, kQVExecErrorRelayerLayer, layer));
        // The number is counted on the card of the object being moved, and a layer of 0 or past
        // the top ends in the error below.
        target = QVInterfaceControlAtLayer(object->GetCard(part), layer);
        if (target == nullptr) {
            context.Throw(kQVExecErrorRelayerNoTarget);
            return;
        }
        break;
    }
    case Target::Owner: target = object->GetParent(); break;
    case Target::Object: {
        uint32_t target_part = 0;
        if (!m_targetObject->ResolveObject(context, target, target_part)) {
            context.Throw(kQVExecErrorRelayerNoTarget);
            return;
        }
        break;
    }
    }
    // A control the stack owns has its card as owner.
    if (m_target == Target::Owner && target != nullptr && target->GetType() == kQVObjectTypeStack)
        target = object->GetCard(part);
    // With no relation word the object goes directly below the target.
    QVRelayerRelation relation
        = m_relation == QVRelayerRelation::None ? QVRelayerRelation::Before : m_relation;
    QVInterfaceRelayer(context, relation, object, part, target);
}
