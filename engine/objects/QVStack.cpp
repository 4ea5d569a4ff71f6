// The stack's identity, id counter, state bits, ownership of cards, controls
// and substacks, and id-cache operations. Its record is in
// QVStackRecord.cpp, opening and closing in QVStackOpen.cpp.

#include "QVStack.h"

#include "QVObjectProperties.h"

#include "QVCard.h"
#include "QVCardHistory.h"
#include "QVExternalServices.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObjectIdCache.h"
#include "QVObjectRing.h"
#include "QVObjectVisitor.h"
#include "QVStackInternal.h"
#include "QVStackList.h"
#include "QVSystemServices.h"

#include "QVMemory.h"
#include "QVValue.h"

#include <new>

// A new stack is visible, resizable and decorated, 256 by 256 at the origin. The object flags and
// class flags are replaced outright, while the misc flags are added to those the base class has
// set.
QVStack::QVStack()
{
    m_flags = uint32_t(kQVStackFlagOld) | uint32_t(kQVObjectFlagVisible)
        | uint32_t(kQVStackFlagResizable) | uint32_t(kQVStackFlagDecorations);
    m_rect = QVRectangle { 0, 0, 256, 256 };
    // An opening stack maps its font when it or an object it holds first
    // asks for one, as a card does.
    m_miscFlags |= kQVMiscFlagStack | kQVMiscFlagFontOnDemand;
    m_classFlags = kQVClassFlagPathOnly | kQVClassFlagHandlesOnPath;
}

namespace {

// Takes the head off until the ring is empty, so each node is already unlinked when its destructor
// runs.
void DeleteRing(QVListNode*& x_ring)
{
    while (x_ring != nullptr)
        delete QVListNode::TakeHead(x_ring);
}

void ReleaseIfSet(QVValueRef value)
{
    if (value != nullptr) QVValueRelease(value);
}

} // namespace

// Tears the stack down in a fixed order: close it, take it out of the lists that point to it,
// delete what it owns, then release its values and caches. Virtual calls made from here reach
// QVStack's own versions, never those of a derived class.
QVStack::~QVStack()
{
    // The flag is cleared and the destroying state set before the first Close, so code that runs
    // during closing can already see them.
    m_flags &= ~kQVStackFlagDestroyStack;
    m_stateFlags |= kQVStackStateDestroying;
    while (m_openCount > 0) {
        int32_t before = m_openCount;
        Close();
        // A Close that does not lower the count would otherwise keep this loop running for ever.
        if (m_openCount == before) break;
    }
    // Must come before the substacks are deleted: without force, the call does nothing once
    // HasSubstacks is false.
    EndSubstackOpenCount(false);
    DestroyWindow();
    // The stack leaves the stack lists and card histories while its cards still exist, so none of
    // these is left pointing to a deleted card.
    QVOpenStacks().Remove(this);
    QVClosedStacks().Remove(this);
    QVRecentCards().RemoveStack(this);
    QVPushedCards().RemoveStack(this);
    DeleteRing(m_substacks);
    // Dropped before the cards are deleted, so that no code run by the deletions below finds a
    // stale current card.
    m_currentCard = nullptr;
    DeleteRing(m_controls);
    DeleteRing(m_audioClips);
    DeleteRing(m_videoClips);
    DeleteRing(m_cards);
    FreeObjectIdCache();
    FreeStackFiles();
    FreeLinkAttributes();
    QVStackFreeLoadedFonts(m_loadedFonts, m_loadedFontCount);
    ReleaseIfSet(m_title);
    ReleaseIfSet(m_externals);
    if (m_externalList != nullptr) {
        if (const QVExternalServices* services = QVExternalServicesGet())
            services->destroy(m_externalList);
        m_externalList = nullptr;
    }
    ReleaseIfSet(m_menubar);
    ReleaseIfSet(m_fileName);
    ReleaseIfSet(m_documentFilename);
    for (Mnemonic& mnemonic : m_mnemonics) ReleaseIfSet(mnemonic.key);
    FreeTileCache();
    FreeDrawingState();
    // No queued window, mouse or key event may name the stack once it is gone.
    QVStackForgettersTell(this);
}

uint32_t QVStack::GetType() const
{
    return kQVObjectTypeStack;
}

const char* QVStack::GetTypeString() const
{
    return "stack";
}

const QVPropertyTable* QVStack::GetPropertyTable() const
{
    return &kQVStackPropertyTable;
}

bool QVStack::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnStack(*this);
}

bool QVStack::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    // FIXME: without option 4 the cards are offered alone, and with it only
    // the controls whose parent is the stack are visited, once cards show
    // their controls only through references.
    constexpr uint32_t kVisitSubstacks = 4;
    // The rings are visited in this order, and the first one that returns false ends the visit,
    // substacks included.
    bool result = QVObjectVisitRing(m_cards, options, part, visitor)
        && QVObjectVisitRing(m_controls, options, part, visitor)
        && QVObjectVisitRing(m_audioClips, options, part, visitor)
        && QVObjectVisitRing(m_videoClips, options, part, visitor);
    // Substacks are visited only when the option bit 4 is set: options 5 includes them, options 3
    // does not. They are given part 0, not the caller's part.
    if (result && (options & kVisitSubstacks) != 0)
        result = QVObjectVisitRing(m_substacks, options, 0, visitor);
    return result;
}


uint32_t QVStack::NewObjectId()
{
    // The counter holds the last id given out: at 1002 the next object gets 1003. Ids of deleted
    // objects are not handed out again.
    return ++m_idCounter;
}

void QVStack::SetStackStateBits(bool set, uint32_t bits)
{
    m_stackState = set ? m_stackState | bits : m_stackState & ~bits;
}

// Returns whether any bit really changed, which lets the substack open count calls below act only
// once. With state 2, setting 6 gives 6 and true; setting 6 again gives false.
bool QVStack::SetExtraState(bool set, uint32_t bits)
{
    uint32_t old = m_extraState;
    m_extraState = set ? m_extraState | bits : m_extraState & ~bits;
    return old != m_extraState;
}

bool QVStack::IsTopLevel() const
{
    // A parent that is not a stack still leaves this one top level. GetOwnerStack makes the same
    // test and returns null in exactly the cases where this returns true.
    QVObject* parent = GetParent();
    return parent == nullptr || parent->GetType() != kQVObjectTypeStack;
}

QVStack* QVStack::GetOwnerStack() const
{
    QVObject* parent = GetParent();
    if (parent == nullptr || parent->GetType() != kQVObjectTypeStack) return nullptr;
    return static_cast<QVStack*>(parent);
}

void QVStack::SetFileNameValue(QVStringRef path)
{
    // The new value is retained before the old one is released: if both are the same string and
    // this stack holds its last reference, the other order would free it before it is stored.
    if (path != nullptr) QVValueRetain(path);
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
    m_fileName = path;
}

void QVStack::SetFileName(QVStringRef path)
{
    QVStringRef normalized = nullptr;
    // A null path, or one that cannot be normalized, is stored as it was given.
    if (path == nullptr || !QVUtilPathNormalize(path, normalized)) {
        SetFileNameValue(path);
        return;
    }
    SetFileNameValue(normalized);
    // SetFileNameValue has taken its own reference, so the one that came with the normalized path
    // is given back here.
    QVValueRelease(normalized);
}

void QVStack::SetTitleValue(QVStringRef title)
{
    if (title != nullptr) QVValueRetain(title);
    ReleaseIfSet(m_title);
    m_title = title;
}

void QVStack::SetScriptOnly(bool set)
{
    m_stackBits = set ? m_stackBits | kScriptOnlyBit : m_stackBits & ~kScriptOnlyBit;
}

// Only links the control into the ring. Unlike AppendCard it does not set the parent, and the
// control enters the id cache only when a lookup first finds it.
void QVStack::AddControl(QVObject* control)
{
    control->AppendTo(m_controls);
}

void QVStack::RemoveControl(QVObject* control)
{
    // Done first, so that no lookup by id can still return the control once it is out of the ring.
    // The control is not deleted; it is the caller's to deal with.
    UncacheObjectById(control);
    control->RemoveFrom(m_controls);
}

// The first card added to a stack without a current card becomes the current one; later cards
// leave it unchanged.
void QVStack::AppendCard(QVCard* card)
{
    card->SetParent(this);
    card->AppendTo(m_cards);
    if (m_currentCard == nullptr) m_currentCard = card;
}

void QVStack::AppendSubstack(QVStack* substack)
{
    // Having a stack as its parent is what makes the substack answer false to IsTopLevel.
    substack->SetParent(this);
    substack->AppendTo(m_substacks);
}

uint32_t QVStack::CountCards() const
{
    uint32_t count = 0;
    // The callback's result is true for each card, which keeps the walk going to the end of the
    // ring.
    QVRingForEach<QVObject>(m_cards, [&](QVObject&) { return ++count != 0; });
    return count;
}

// Returns null only when a card had to be made and there was no memory for it. If there are cards
// but no current one, the first in the ring becomes current.
QVCard* QVStack::EnsureCard()
{
    if (m_cards != nullptr) {
        if (m_currentCard == nullptr) m_currentCard = static_cast<QVCard*>(m_cards);
        return m_currentCard;
    }
    return AppendCardFromTemplate();
}

QVCard* QVStack::AppendCardFromTemplate()
{
    // New cards are copies of the engine's card template when there is one.
    const auto* card_template = static_cast<const QVCard*>(g_templates.card);
    auto* card = card_template != nullptr ? new (std::nothrow) QVCard(*card_template)
                                          : new (std::nothrow) QVCard;
    if (card == nullptr) return nullptr;
    // The id and rectangle are set whatever the template holds. Card coordinates start at 0, 0, so
    // a stack of 400 by 300 placed at 50, 60 gets a card of 0, 0, 400, 300.
    card->SetIdValue(NewObjectId());
    card->SetRectValue(QVRectangle { 0, 0, m_rect.width, m_rect.height });
    AppendCard(card);
    return card;
}

// Opens the stack as an object on behalf of its substacks, without counting that as an open of the
// stack itself: one is taken off m_openCount here, and EndSubstackOpenCount adds it back before it
// closes.
void QVStack::BeginSubstackOpenCount(bool force)
{
    if (!force && !HasSubstacks()) return;
    // The state bit allows one such open at a time. A second begin, or an end without a begin,
    // changes no bit and returns here.
    if (!SetExtraState(true, kQVStackExtraSubstackOpenCount)) return;
    QVObject::Open();
    m_openCount -= 1;
}

void QVStack::EndSubstackOpenCount(bool force)
{
    if (!force && !HasSubstacks()) return;
    if (!SetExtraState(false, kQVStackExtraSubstackOpenCount)) return;
    m_openCount += 1;
    QVObject::Close();
}

void QVStack::BeginScriptAccess() { }

void QVStack::EndScriptAccess() { }

namespace {

bool TypeMatches(uint32_t found, uint32_t type)
{
    // The any-control type accepts every type number from the group's upwards, so this depends on
    // the order of the type constants: a new control type must be numbered after the group.
    if (type == kQVObjectTypeAnyControl) return found >= kQVObjectTypeGroup;
    return found == type;
}

bool MatchesType(QVObject* object, uint32_t type)
{
    return TypeMatches(object->GetType(), type);
}

QVObject* FindInRing(QVListNode* ring, uint32_t type, uint32_t id)
{
    if (ring == nullptr) return nullptr;
    QVListNode* node = ring;
    // The ring is circular, with no null at its end, so the walk stops on coming back to its first
    // node. An empty ring has to be ruled out before.
    do {
        auto* object = static_cast<QVObject*>(node);
        if (object->GetId() == id && MatchesType(object, type)) return object;
        node = node->GetNext();
    } while (node != ring);
    return nullptr;
}

// The walk of the card ring behind FindCardById, which caches the card;
// out of line, so that a lookup the cache answers saves no registers for it.
__attribute__((noinline)) QVCard* FindCardInRing(QVStack& stack, uint32_t id)
{
    QVObject* found = FindInRing(stack.CardsRing(), kQVObjectTypeCard, id);
    if (found != nullptr) stack.CacheObjectById(found);
    return static_cast<QVCard*>(found);
}

} // namespace

QVCard* QVStack::FindCardById(uint32_t id)
{
    uint32_t cached_type = 0;
    QVObject* cached = QVObjectIdCacheFindWithType(m_idCache, id, cached_type);
    // The id alone is not enough: a cached control with this id must not be returned as a card, so
    // a wrong type falls through to the ring. An id that is not found is not remembered, and each
    // such lookup walks all the cards.
    if (cached != nullptr && cached_type == kQVObjectTypeCard) return static_cast<QVCard*>(cached);
    return FindCardInRing(*this, id);
}

QVObject* QVStack::FindControlById(uint32_t type, uint32_t id)
{
    uint32_t cached_type = 0;
    QVObject* cached = QVObjectIdCacheFindWithType(m_idCache, id, cached_type);
    if (cached != nullptr && TypeMatches(cached_type, type)) return cached;
    // Only the ring of controls is walked, so clips, cards and substacks are not found this way.
    QVObject* found = FindInRing(m_controls, type, id);
    if (found != nullptr) CacheObjectById(found);
    return found;
}

// Like FindControlById for any control type, but r_cached also tells the caller whether this
// stack's cache now holds the control. It is false when nothing is found.
QVObject* QVStack::FindAnyControlById(uint32_t id, bool& r_cached)
{
    uint32_t cached_type = 0;
    QVObject* cached = QVObjectIdCacheFindWithType(m_idCache, id, cached_type);
    r_cached = cached != nullptr && TypeMatches(cached_type, kQVObjectTypeAnyControl);
    if (r_cached) return cached;
    QVObject* found = FindInRing(m_controls, kQVObjectTypeAnyControl, id);
    if (found == nullptr) return nullptr;
    // A control cached already is another stack's: this cache takes none.
    bool was_cached = (found->GetChangeFlags() & kQVChangeFlagIdCached) != 0;
    CacheObjectById(found);
    // The flag on the control does not say whose cache it is in. Only a change from clear to set
    // during this call proves that this stack's cache took it.
    r_cached = !was_cached && (found->GetChangeFlags() & kQVChangeFlagIdCached) != 0;
    return found;
}

void QVStack::CacheObjectById(QVObject* object)
{
    QVObjectIdCacheAdd(m_idCache, object);
}

void QVStack::UncacheObjectById(QVObject* object)
{
    QVObjectIdCacheRemove(m_idCache, object);
}

QVObject* QVStack::FindCachedObjectById(uint32_t id)
{
    return QVObjectIdCacheFind(m_idCache, id);
}

void QVStack::FreeObjectIdCache()
{
    QVObjectIdCacheFree(m_idCache);
}
