// Edit-group mode: the stack shows a temporary card holding only the edited
// group's children, which go back into the group, in the card's layer
// order, when editing stops; and the listing of background and shared
// groups.

#include "QVStack.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVObjectRing.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <vector>

namespace {

const char kTemporaryCardScript[]
    = "This is not the card script, and all changes to this script\n"
      "will be discarded when you stop editing this background.";

// The walk must stop at the match, because each step overwrites the result and a later member
// would reset it to false.
bool IsInRing(QVListNode* ring, const QVListNode* node)
{
    bool found = false;
    QVRingForEach<QVListNode>(ring, [&](QVListNode& member) {
        found = &member == node;
        return !found;
    });
    return found;
}

} // namespace

// Swaps the stack's controls, cards and current card for temporary ones and keeps the real ones in
// the saved fields until StopEditingGroup puts them back. Returns false if the stack is closed,
// the group is null or the card cannot be allocated.
bool QVStack::StartEditingGroup(QVGroup* group)
{
    if (!IsOpen() || group == nullptr) return false;
    // There is one set of saved fields, so an edit in progress must end first or its saved
    // controls and cards would be overwritten.
    if (IsEditingGroup()) StopEditingGroup();
    QVCard* current = m_currentCard;
    if (current != nullptr) current->Close();

    // The card is allocated before any field is swapped, so on failure reopening the current card
    // is enough.
    auto* temporary = new (std::nothrow) QVCard;
    if (temporary == nullptr) {
        if (current != nullptr) current->Open();
        return false;
    }
    m_editedGroup = group;
    m_savedControls = m_controls;
    m_savedCard = current;
    m_savedCards = m_cards;
    // The temporary card takes over this card's id below, so a cached lookup by that id must not
    // keep finding the real card.
    if (current != nullptr) UncacheObjectById(current);

    // The group's children become the stack's controls: out of the group's
    // ring, each keeps a weak link to it.
    m_controls = group->ChildrenRing();
    group->ChildrenRing() = nullptr;
    QVRingForEach<QVObject>(m_controls, [](QVObject& control) {
        control.MakeParentLinkWeak();
        return true;
    });

    // An empty ring makes the temporary card the stack's sole card; the real ring is held in
    // m_savedCards.
    m_cards = nullptr;
    temporary->SetParent(this);
    temporary->SetIdValue(current != nullptr ? current->GetId() : NewObjectId());
    QVStringRef script = nullptr;
    // Failing to create the string does not stop the edit; the card just goes without this script.
    if (QVStringCreateWithCString(kTemporaryCardScript, &script)) {
        temporary->SetScriptValue(script);
        QVValueRelease(script);
    }
    temporary->AppendTo(m_cards);
    m_currentCard = temporary;
    // References are added in ring order, so the children start with the layering they had in the
    // group. StopEditingGroup reads the order back from these references.
    QVRingForEach<QVObject>(m_controls, [&](QVObject& control) {
        temporary->AppendReference(control.GetId());
        return true;
    });
    temporary->Open();
    temporary->SetRectValue(QVRectangle { 0, 0, m_rect.width, m_rect.height });
    MarkTitleDirty();
    return true;
}

// Rebuilds the group's ring from the temporary card, restores the saved fields, then reopens the
// real card before deleting the temporary one.
void QVStack::StopEditingGroup()
{
    if (!IsEditingGroup()) return;
    QVCard* temporary = m_currentCard;
    temporary->Close();

    // The children in the temporary card's layer order, bottom first. A
    // control that the card does not show keeps its place above them.
    std::vector<QVObject*> layers;
    QVRingForEach<QVCardObjectRef>(temporary->References(), [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        if (control != nullptr) layers.push_back(control);
        return true;
    });
    QVListNode* working = m_controls;
    m_controls = nullptr;
    QVListNode* children = nullptr;
    for (QVObject* control : layers) {
        // The test skips a control that is not in the working ring, including one already moved by
        // an earlier reference. With ring A, B, C and references C, A, the children become C, A,
        // B.
        if (!IsInRing(working, control)) continue;
        control->RemoveFrom(working);
        control->AppendTo(children);
    }
    // Each pass takes the head of what remains, so the leftover controls keep their relative
    // order.
    while (working != nullptr)
        working->RemoveFrom(working)->AppendTo(children);
    temporary->UnbindReferences();

    QVGroup* group = m_editedGroup;
    group->ChildrenRing() = children;
    // Replaces the weak parent links made when editing started.
    QVRingForEach<QVObject>(children, [&](QVObject& child) {
        child.SetParent(group);
        return true;
    });

    m_controls = m_savedControls;
    m_cards = m_savedCards;
    m_currentCard = m_savedCard;
    m_editedGroup = nullptr;
    m_savedControls = nullptr;
    m_savedCards = nullptr;
    m_savedCard = nullptr;
    // Both cards can share one id, so the temporary one leaves the cache before the real card
    // opens.
    UncacheObjectById(temporary);
    if (m_currentCard != nullptr) m_currentCard->Open();

    temporary->RemoveReferences();
    delete temporary;
    MarkTitleDirty();
}

// Builds one line per matching group. The text is handed over through r_text only on success, and
// the caller then owns that reference.
bool QVStack::ListBackgrounds(uint32_t property_id, QVStringRef& r_text) const
{
    constexpr uint32_t kBackgroundIds = 333;
    constexpr uint32_t kSharedGroupIds = 406;
    constexpr uint32_t kSharedGroupNames = 407;
    // An id other than these three lists the background groups by short name.
    bool shared = property_id == kSharedGroupIds || property_id == kSharedGroupNames;
    bool ids = property_id == kBackgroundIds || property_id == kSharedGroupIds;
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    bool ok = true;
    bool first = true;
    // During an edit m_controls holds only the edited group's children, so the stack's own
    // controls come from the saved ring.
    QVRingForEach<QVObject>(IsEditingGroup() ? m_savedControls : m_controls, [&](QVObject& control) {
        if (control.GetType() != kQVObjectTypeGroup) return true;
        // The two flags are tested independently, so a group can appear in both the shared and the
        // background listing.
        bool takes_part = shared ? (control.GetFlags() & kQVObjectFlagSharedGroup) != 0
                                 : (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0;
        if (!takes_part) return true;
        QVStringRef line = nullptr;
        ok = ids ? QVStringFormat(&line, "%d", control.GetId())
                 : control.GetNameProperty(kQVNameFormShortName, 0, line);
        // The newline goes before every line but the first, so ids 5, 9 and 12 are separated
        // without a trailing newline.
        if (ok && !first) ok = QVStringAppendNativeChar(text, '\n');
        if (ok) ok = QVStringAppend(text, line);
        if (line != nullptr) QVValueRelease(line);
        first = false;
        // The first failure ends the walk, and the partial text is released below.
        return ok;
    });
    if (!ok) {
        QVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}
