// The object base: construction, copying and destruction, open and close,
// the field operations, name forms, the native layer, and the base
// behaviour of each virtual operation.

#include "QVObject.h"

#include "QVDeletedObjectPool.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVNativeLayer.h"
#include "QVObjectProxy.h"
#include "QVObjectVisitor.h"
#include "QVOpenItemTables.h"
#include "QVParentScript.h"
#include "QVPropertyIds.h"
#include "QVPropertySet.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Null until QVNativeLayerSetFactory() is called. Until then QVNativeLayerCreate() answers null,
// and SetNativeLayer(true, ...) reports failure without touching the object.
QVNativeLayerFactory s_nativeLayerFactory = nullptr;
QVNativeLayerViewFactory s_nativeLayerViewFactory = nullptr;

// Position of a slot in an array: the set bits below it in its half of the
// mask.
uint32_t SlotPosition(uint16_t mask, uint32_t bit)
{
    // With slots 0, 2 and 5 set (mask 0x25), slot 5 gives 0x25 & 0x1F = 0x05, so position 2. The
    // bit itself need not be set: for a missing slot the result is the place where it has to be
    // inserted. The arrays therefore stay sorted by slot number.
    return std::popcount(uint32_t(mask) & ((1u << bit) - 1));
}

// Opens a zeroed gap at the position in an array of count elements: with count 3 and position 1,
// elements 1 and 2 move to 2 and 3. The count is the caller's to raise, after success. The
// elements are moved as raw bytes, so T must be a type that allows it.
template<typename T> bool GrowArray(T*& x_array, uint16_t count, uint32_t position)
{
    // The resize works on a local copy of the pointer, and x_array is written only at the end. A
    // failed resize therefore leaves the caller's pointer as it was.
    void* block = x_array;
    size_t capacity = count;
    if (!QVMemoryResizeArray(size_t(count) + 1, sizeof(T), &block, &capacity)) return false;
    T* array = static_cast<T*>(block);
    std::memmove(array + position + 1, array + position, (count - position) * sizeof(T));
    std::memset(static_cast<void*>(array + position), 0, sizeof(T));
    x_array = array;
    return true;
}

// Closes the gap at the position; count is the number of elements before the removal. The block
// keeps its size until the last element goes, when it is freed and the pointer set to null.
// Whatever the removed element holds must be released by the caller first, since the move
// overwrites it.
template<typename T> void ShrinkArray(T*& x_array, uint16_t count, uint32_t position)
{
    std::memmove(x_array + position, x_array + position + 1, (count - position - 1) * sizeof(T));
    if (count == 1) {
        QVMemoryDeleteArray(x_array);
        x_array = nullptr;
    }
}

// Takes one more reference and gives the value back in its own type, so a field can be set and its
// reference taken in one expression. The matching release is the owner's duty.
template<typename T> T* RetainValue(T* value)
{
    return static_cast<T*>(QVValueRetain(value));
}

// The property operations belong to the property tables; until they exist
// no property is handled here.
bool PropertyNotHandled(QVExecContext& context)
{
    // The status sets this case apart from a failed property: no execution error is added here,
    // while ObjectPropertyFailed() adds one.
    context.SetStatus(kQVExecStatusNotHandled);
    return false;
}

} // namespace

// The layer answered belongs to the caller. SetNativeLayer() passes it straight to
// AdoptNativeLayer(), which stores it or deletes it.
QVNativeLayer* QVNativeLayerCreate(QVObject* object, void* view)
{
    return s_nativeLayerFactory != nullptr ? s_nativeLayerFactory(object, view) : nullptr;
}

// The factory is asked only when a layer is made, so a change here leaves the layers already
// attached to objects as they are.
void QVNativeLayerSetFactory(QVNativeLayerFactory factory)
{
    s_nativeLayerFactory = factory;
}

QVNativeLayer* QVNativeLayerCreateForView(QVObject* object, void* view)
{
    // Without a factory of its own, a view extension code made shows
    // through the platform's layer like any other.
    return s_nativeLayerViewFactory != nullptr ? s_nativeLayerViewFactory(object, view)
                                               : QVNativeLayerCreate(object, view);
}

// Null brings back the fallback to QVNativeLayerCreate() for views.
void QVNativeLayerSetViewFactory(QVNativeLayerViewFactory factory)
{
    s_nativeLayerViewFactory = factory;
}

// The name is read through GetName(), because it may still be waiting as raw bytes that only
// MakePendingName() turns into m_name. The copy starts unselected, in no list, and with just four
// of the miscellaneous flags; bits that describe the original's own situation, such as being used
// as a behaviour or having a font pending, must not follow. The id, the open count, the fonts and
// the handler list are not taken over either.
QVObject::QVObject(const QVObject& other)
    : QVListNode()
    , m_flags(other.m_flags)
    , m_rect(other.m_rect)
    , m_name(other.GetName() != kQVEmptyName ? RetainValue(other.GetName()) : nullptr)
    , m_script(other.m_script != nullptr ? RetainValue(other.m_script) : nullptr)
    , m_stateFlags(other.m_stateFlags & ~kQVObjectStateSelected)
    , m_textHeight(other.m_textHeight)
    , m_colorMask(other.m_colorMask)
    , m_altId(other.m_altId)
    , m_lookFlags(other.m_lookFlags)
    , m_borderWidth(other.m_borderWidth)
    , m_shadowOffset(other.m_shadowOffset)
    , m_ink(other.m_ink)
    , m_blendLevel(other.m_blendLevel)
    , m_classFlags(other.m_classFlags)
    , m_miscFlags(uint8_t(other.m_miscFlags
          & (kQVMiscFlagCopied | kQVMiscFlagStack | kQVMiscFlagGroup | kQVMiscFlagFontOnDemand)))
    , m_fontFlags(other.m_fontFlags)
{
    // A copy is in no ring yet: its link to the original's owner is weak.
    QVObject* parent = other.m_parent.GetObject();
    // A copy of an object without an owner is linked to the default stack, so it still has an
    // owner to answer for it.
    if (parent != nullptr)
        SetParent(parent);
    else
        m_parent.SetCell(g_defaultStack.GetProxy());
    // The tooltip and the theme are copied (not the native layer); a copy
    // is left without them when memory runs out.
    if (const QVObjectRareFields* rare = other.m_rare) {
        // The block for rare fields is made only when there is something to put in it, so copies
        // of plain objects do not pay for one.
        if ((rare->tooltip != nullptr || rare->theme != 0 || rare->theme_class != 0)
            && EnsureRare() != nullptr) {
            // The copy takes its own reference, which its own ReleaseOwned() gives back.
            m_rare->tooltip = rare->tooltip != nullptr ? RetainValue(rare->tooltip) : nullptr;
            m_rare->theme = rare->theme;
            m_rare->theme_class = rare->theme_class;
        }
    }

    // Allocation failures below leave the copy without the part that failed
    // (a constructor cannot report them); the masks follow what was copied.
    if (other.m_colorCount > 0) {
        // Colours and colour names are parallel arrays indexed by the same position and counted by
        // one m_colorCount, so they are useful only together. The count is set after both exist;
        // if either allocation fails, the copy has no colours at all.
        if (QVMemoryNewArray(
                other.m_colorCount, sizeof(QVColor), reinterpret_cast<void**>(&m_colors))
            && QVMemoryNewArray(
                other.m_colorCount, sizeof(QVStringRef), reinterpret_cast<void**>(&m_colorNames))) {
            m_colorCount = other.m_colorCount;
            for (uint32_t index = 0; index < m_colorCount; index++) {
                m_colors[index] = other.m_colors[index];
                m_colorNames[index] = other.m_colorNames[index] != nullptr
                    ? RetainValue(other.m_colorNames[index])
                    : nullptr;
            }
        } else {
            QVMemoryDeleteArray(m_colors);
            m_colors = nullptr;
            // Clears the colour half of the mask and keeps the pattern half. A colour bit left
            // standing would make GetColorSlot() report a position in an array that does not
            // exist.
            m_colorMask &= 0xFF00;
        }
    }
    if (other.m_patternCount > 0) {
        if (QVMemoryNewArray(other.m_patternCount, sizeof(QVObjectPatternSlot),
                reinterpret_cast<void**>(&m_patterns))) {
            // Only the image ids are copied. The acquired pattern belongs to the original, which
            // will release it; the copy acquires its own in AcquirePatternsOnOpen().
            m_patternCount = other.m_patternCount;
            for (uint32_t index = 0; index < m_patternCount; index++)
                m_patterns[index] = { other.m_patterns[index].image_id, nullptr };
        } else {
            m_colorMask &= 0x00FF;
        }
    }
    QVPropertySetIndexDrop(this);
    other.CopyPropertySets(m_propertySets);
    // The original's use is cloned for this object rather than shared, because each object
    // releases its own use when the behaviour is replaced or cleared.
    if (other.m_behavior != nullptr) m_behavior = QVParentScriptUse::Clone(other.m_behavior, this);
    // Copying the structure copies the font name's pointer without a reference, so one is taken on
    // the next line. Without it both objects would release the same reference in ReleaseOwned().
    if (other.m_fontAttributes != nullptr) {
        m_fontAttributes = new QVObjectFontAttributes(*other.m_fontAttributes);
        if (m_fontAttributes->text_font != nullptr) QVValueRetain(m_fontAttributes->text_font);
    } else {
        // The font flags came over with the initializers. With no attribute block behind them, the
        // bits that say a font, size or style is the object's own have to go.
        m_fontFlags &= ~kQVFontFlagsOwnAny;
    }
    JoinDeletedObjectPool();
}

// Each step is guarded by a cheap test, so deleting an object costs little while nobody watches.
// The socket and property set index calls are made only while their bit in g_objectDeletionWatches
// is set; code that needs them must set the bit beforehand.
void QVObject::TellDeletionWatchers()
{
    if (QVErrorObject.GetProxy() != nullptr) ClearErrorObjectIfThis();
    if ((g_objectDeletionWatches & kQVObjectDeletionWatchSockets) != 0)
        QVOpenSocketCloseForObject(this);
    if ((g_objectDeletionWatches & kQVObjectDeletionWatchPropertySetIndexes) != 0)
        QVPropertySetIndexDrop(this);
}

void QVObject::ClearErrorObjectIfThis()
{
    QVObject* error_object = QVErrorObject.GetObject();
    // A handle left on an object already gone is cleared too; an empty one
    // needs nothing.
    if (error_object == this || (error_object == nullptr && QVErrorObject.GetProxy() != nullptr))
        QVErrorObject.SetObject(nullptr);
}

// The end of the object's life. The closing comes first because it still uses the native layer,
// patterns, fonts and handler list that are freed further down. Several fields, among them
// m_script, m_colors and m_patterns, keep their old pointers afterwards, so this must not run
// twice and the object must not be used again.
void QVObject::ReleaseOwned()
{
    // An object opened several times needs as many closes, and only the last one runs
    // CloseLastCount(). The loop ends because every Close() takes one off the count.
    while (m_openCount > 0)
        Close();
    if (m_fontAttributes != nullptr) {
        if (m_fontAttributes->text_font != nullptr) QVValueRelease(m_fontAttributes->text_font);
        delete m_fontAttributes;
        m_fontAttributes = nullptr;
    }
    if (m_behavior != nullptr) {
        m_behavior->Release();
        m_behavior = nullptr;
    }
    ClearErrorObjectIfThis();
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    if ((m_stateFlags & kQVObjectStateSelected) != 0 && tree.deselect_object != nullptr)
        tree.deselect_object(*this);
    QVOpenSocketCloseForObject(this);
    DeleteHandlerList();
    // Most objects have no colours or patterns of their own: their arrays
    // are skipped without a call.
    if (m_colorNames != nullptr) {
        for (uint32_t index = 0; index < m_colorCount; index++)
            if (m_colorNames[index] != nullptr) QVValueRelease(m_colorNames[index]);
        QVMemoryDeleteArray(m_colorNames);
    }
    if (m_colors != nullptr) QVMemoryDeleteArray(m_colors);
    QVValueRelease(m_script);
    // The slots hold the acquired patterns, so these are given back while the array that leads to
    // them still exists.
    if (m_patterns != nullptr) {
        ReleasePatterns();
        QVMemoryDeleteArray(m_patterns);
    }
    FreePropertySets();
    if (m_rare != nullptr) QVValueRelease(m_rare->tooltip);
    QVFontRelease(m_font);
    QVFontRelease(m_keptFont);
    // RemoveReferences() clears this flag when it has already unbound the object, so the unbinding
    // is not done a second time here.
    if ((m_miscFlags & kQVMiscFlagUsedAsBehavior) != 0) QVParentScriptUnbindObject(this);
    if (m_rare != nullptr) {
        delete m_rare->native_layer;
        delete m_rare;
    }
}

// Makes the block on first need and answers the same one afterwards. Null means memory ran out;
// nothing is changed then, and a later call tries again. Callers must test the answer before
// writing through m_rare.
QVObjectRareFields* QVObject::EnsureRare()
{
    if (m_rare == nullptr) m_rare = new (std::nothrow) QVObjectRareFields;
    return m_rare;
}

// Zero for both values is what an object without the block already stands for, so that case
// succeeds without allocating. Once the block exists, zeros are stored like any other values.
bool QVObject::SetThemeValues(uint32_t theme, uint32_t theme_class)
{
    if (m_rare == nullptr && theme == 0 && theme_class == 0) return true;
    if (EnsureRare() == nullptr) return false;
    m_rare->theme = theme;
    m_rare->theme_class = theme_class;
    return true;
}

// The owner has to be read before the bits are cleared, since the link has nothing to find it by
// afterwards. The link then refers to the owner through its proxy, or to nothing when there is no
// owner.
void QVParentLink::TurnWeak()
{
    QVObject* owner = GetObject();
    m_bits = 0;
    SetCell(owner != nullptr ? owner->GetProxy() : nullptr);
}

// Lifts the ban that InvalidateProxy() set, so an object kept after its references were removed
// can be given handles again. The flag has to go before the proxy is asked for, as no cell is made
// while it stands. False means there is still no cell.
bool QVObject::EnsureProxy()
{
    m_miscFlags &= ~kQVMiscFlagReferencesRemoved;
    return GetProxy() != nullptr;
}

QVObjectProxy* QVObject::MakeProxy() const
{
    return NewProxy();
}

// Handles reach the object through a shared cell, so invalidating the cell empties all of them at
// once. Release() then gives up the object's own hold on it. EnsureProxy() is the way back.
void QVObject::InvalidateProxy()
{
    // No cell is made from now on, so every handle taken later stays empty.
    m_miscFlags |= kQVMiscFlagReferencesRemoved;
    if (m_proxy == nullptr) return;
    if (m_proxy->IsValid()) {
        m_proxy->Invalidate();
        m_proxy->Release();
    }
    m_proxy = nullptr;
}

// Gives back the acquired patterns but keeps the slots, their image ids and the mask, so the next
// opening can acquire the same patterns again.
void QVObject::ReleasePatterns()
{
    for (uint32_t index = 0; index < m_patternCount; index++)
        if (m_patterns[index].pattern != nullptr) {
            auto release = QVObjectTreeServicesGet().release_pattern;
            if (release != nullptr) release(&m_patterns[index].pattern);
        }
}

// 2
void QVObject::ForgetObject(QVObject*) { }

// 3-9
uint32_t QVObject::GetType() const
{
    return kQVObjectTypeNone;
}

const char* QVObject::GetTypeString() const
{
    return "control";
}

const QVPropertyTable* QVObject::GetPropertyTable() const
{
    return QVObjectTreeServicesGet().object_property_table;
}

const QVPropertyTable* QVObject::GetSecondaryPropertyTable() const
{
    return nullptr;
}

// By default the object is visited before its children, and with the post-order option after them.
// A false from any step ends the visit: a refused object keeps its children from being visited,
// and a refusing child keeps a post-order parent from being visited.
bool QVObject::Visit(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    bool result = true;
    if ((options & kQVVisitPostOrder) == 0) {
        result = Accept(visitor);
        if (!result) return false;
    }
    if ((options & kQVVisitChildren) != 0) result = VisitChildren(options, part, visitor);
    if (result && (options & kQVVisitPostOrder) != 0) result = Accept(visitor);
    return result;
}

// The base has no children, and true lets the visit carry on; false would stop it.
bool QVObject::VisitChildren(uint32_t, uint32_t, QVObjectVisitor&)
{
    return true;
}

// 10-13: the object record is written and read in QVObjectRecord.cpp.

// 14-15
// An object without an id yet takes its stack's next one as it opens; a
// stack's id is its counter, which its opening does not use up.
__attribute__((noinline)) void QVObject::TakeIdOnOpen()
{
    QVObject* stack = GetStackObject();
    auto new_id = QVObjectTreeServicesGet().new_object_id;
    if (stack != nullptr && stack != this && new_id != nullptr) SetIdValue(new_id(*stack));
}

__attribute__((noinline)) void QVObject::AcquirePatternsOnOpen()
{
    // Only empty slots are filled, so a pattern acquired earlier, for example by SetSlotPattern()
    // on an open object, is not acquired twice. Without the service the slots simply stay empty.
    auto acquire = QVObjectTreeServicesGet().acquire_pattern;
    for (uint32_t index = 0; index < m_patternCount && acquire != nullptr; index++)
        if (m_patterns[index].pattern == nullptr)
            m_patterns[index].pattern = acquire(m_patterns[index].image_id, this);
}

void QVObject::Open()
{
    OpenOwn();
}

namespace {

// The one menu an object's script opened (popup, pulldown or option stack),
// the object that holds it, how many such menus are open and where the
// mouse was when it opened.
QVObjectHandle s_openMenu;
// Set and cleared together with s_openMenu. Either object can be deleted on its own, though, so
// GetMenuOpener() and GetOpenMenu() each check the other handle before they answer.
QVObjectHandle s_menuOpener;
uint32_t s_menuDepth = 0;
// MouseUp() compares the release point with this one to tell the click that opened the menu from a
// later pick.
QVPoint s_menuClickPoint;

// A point of the opener's stack in the menu stack's coordinates: both
// stacks' rectangles are their windows' on the screen.
QVPoint MapToMenu(const QVObject& opener, const QVObject& menu, int32_t x, int32_t y)
{
    // Goes by way of the screen: with the opener's stack at x 100 and the menu at x 150, a mouse x
    // of 80 is 80 + 100 - 150 = 30 in the menu. An opener outside any stack counts as being at the
    // origin.
    const QVObject* own = opener.FindOwnStack();
    const QVRectangle from = own != nullptr ? own->GetRect() : QVRectangle {};
    const QVRectangle to = menu.GetRect();
    return { int16_t(x + from.x - to.x), int16_t(y + from.y - to.y) };
}

// The menu stack sees the mouse at the point for the call, the opener's
// stack has it back afterwards.
template <typename Call>
bool WithMouseInMenu(const QVPoint& point, Call call)
{
    // The point is a global that the called code reads, hence the swap. A change the call itself
    // makes to it is lost when the saved point is put back.
    const QVPoint saved = g_mousePoint;
    g_mousePoint = point;
    const bool taken = call();
    g_mousePoint = saved;
    return taken;
}

} // namespace

// A close without an open is ignored, and the real work happens only as the count goes from 1 to
// 0. The count is already 0 when CloseLastCount() runs.
void QVObject::Close()
{
    if (m_openCount == 0) return;
    if (--m_openCount != 0) return;
    CloseLastCount();
}

// Undoes what being open brought. The native layer is told first, while everything else is still
// in place, and the handler list is looked at last, after the menu, font and selection steps have
// run.
void QVObject::CloseLastCount()
{
    WillClose();
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) CloseMenu(false, true);
    // A class with menus of its own still gives back one it opened here.
    if (s_menuOpener.GetObject() == this) {
        // QVObject::CloseMenu() returns at once when this flag is clear, so the flag is set again
        // just for the call. The call names the base class because only the base's version gives
        // up s_openMenu and s_menuOpener.
        m_stateFlags |= kQVObjectStateMenuOpen;
        QVObject::CloseMenu(false, true);
    }
    if (m_patternCount != 0) ReleasePatterns();
    // A font never asked for was never mapped; the one kept at an earlier
    // close stays kept. (One mapped by another way while the flag stood is
    // kept as any other.)
    const bool pending = (m_miscFlags & kQVMiscFlagFontPending) != 0;
    m_miscFlags &= ~kQVMiscFlagFontPending;
    if (!pending || m_font != nullptr) KeepFontWhileClosed();
    if ((m_stateFlags & kQVObjectStateSelected) != 0) {
        auto deselect = QVObjectTreeServicesGet().deselect_object;
        if (deselect != nullptr) deselect(*this);
    }
    // A closed object can no longer take part in a drag, so it is dropped as source and as target.
    if (g_dragSource.GetObject() == this) g_dragSource.SetObject(nullptr);
    if (g_dropTarget.GetObject() == this) g_dropTarget.SetObject(nullptr);
    // The compiled handlers go only when none of them is running and the script has no locals of
    // its own. A list with script locals is kept, because deleting it would lose them; so is any
    // list when the count cannot be asked for.
    if (m_scriptDepth == 0 && m_handlerList != nullptr) {
        auto local_count = QVScriptServicesGet().get_script_local_count;
        if (local_count != nullptr && local_count(*m_handlerList) == 0) DeleteHandlerList();
    }
}

// 16-30
void QVObject::FocusIn() { }

// Only answers whether the object can take the key focus; nothing is moved here. An object that
// already has the focus says no, and a hidden one may still say yes in a stack that shows its
// invisible objects.
bool QVObject::FocusNext()
{
    return (m_flags & kQVObjectFlagTraversalOn) != 0 && (m_stateFlags & kQVObjectStateKeyFocus) == 0
        && ((m_flags & kQVObjectFlagVisible) != 0 || StackShowsInvisibles())
        && (m_flags & kQVObjectFlagDisabled) == 0;
}

// A single object has no inner order to walk, so the direction makes no difference.
bool QVObject::FocusPrevious()
{
    return FocusNext();
}

void QVObject::FocusOut() { }

// FIXME: the key and mouse defaults, the timer and message handling, the
// menus and the property operations belong to the message path, the key and
// mouse defaults, script execution and the property tables.
// KeyDown and KeyUp: QVObjectKeys.cpp.
QVObject* QVObject::GetMenuOpener()
{
    // Null as soon as either end of the pair is gone, even if the opener itself still exists.
    return s_openMenu.IsValid() ? s_menuOpener.GetObject() : nullptr;
}

QVObject* QVObject::GetOpenMenu()
{
    return s_menuOpener.IsValid() ? s_openMenu.GetObject() : nullptr;
}

// Takes the mouse only if this very object opened the menu and the menu still exists. The move is
// then always reported as taken, whatever the menu answers, so the mouse does not reach other
// objects while the menu is up.
bool QVObject::MouseMove(int32_t x, int32_t y)
{
    QVObject* menu = GetOpenMenu();
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0 || menu == nullptr || GetMenuOpener() != this)
        return false;
    const QVPoint at = MapToMenu(*this, *menu, x, y);
    QVObjectHandle held(menu);
    WithMouseInMenu(at, [&] { return menu->MouseMove(at.x, at.y); });
    return true;
}

// Passed up from owner to owner until a class with an answer of its own is reached; without an
// owner it is false.
bool QVObject::TakeMouseFocus()
{
    QVObject* parent = m_parent.GetObject();
    return parent != nullptr && parent->TakeMouseFocus();
}

void QVObject::MouseLeave() { }

// The handle set here is taken back in CloseLastCount() if the object closes during the drag.
void QVObject::DragStart()
{
    g_dragSource.SetObject(this);
}

// While a menu opened by this object is up, a press ends in one of three ways: inside the menu's
// card it is sent to the menu, inside an open cascade it is only noted for the release, and
// anywhere else it closes the menu. The first two answer true; the last answers false and leaves
// the press to the caller.
bool QVObject::MouseDown(uint32_t button)
{
    QVObject* menu = GetOpenMenu();
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0 || menu == nullptr || GetMenuOpener() != this)
        return false;
    const QVPoint at = MapToMenu(*this, *menu, g_mousePoint.x, g_mousePoint.y);
    auto current_card = QVObjectTreeServicesGet().get_current_card;
    QVObject* card = current_card != nullptr ? current_card(*menu) : nullptr;
    // The tests below take 1 from the mouse point before comparing. With a card at x 0 and 100
    // wide, mouse positions 1 to 100 are inside, while 0 and 101 are not. The cascade test further
    // down uses the same shift.
    const QVRectangle bounds = card != nullptr ? card->GetRect() : menu->GetRect();
    // A press in the menu's card reaches the item under it; the menu's
    // stack is told where the mouse is first, so that it finds that item.
    if (card != nullptr && at.x - 1 >= bounds.x && at.x - 1 < bounds.x + bounds.width
        && at.y - 1 >= bounds.y && at.y - 1 < bounds.y + bounds.height) {
        // The flag is kept on the opener, not on the menu. CloseMenu() reads it when deciding
        // whether the menu has to lose the key focus.
        m_stateFlags |= kQVObjectStateMouseDownInMenu;
        QVObjectHandle held(menu);
        WithMouseInMenu(at, [&] {
            menu->MouseMove(at.x, at.y);
            // The move can run code that ends with the menu deleted, so the handle is checked
            // before the press is sent on.
            return held.IsValid() && menu->MouseDown(button);
        });
        return true;
    }
    // A press in an open cascade's own menu, at any depth, is kept for the
    // release, which that cascade's item takes.
    if (auto cascade = QVObjectTreeServicesGet().get_menu_cascade; cascade != nullptr && current_card != nullptr) {
        // Goes down one level at a time, from a menu to the submenu its cascading item has open,
        // and stops at the first level without one. The point is mapped afresh from the opener's
        // stack for each submenu, since the mouse position is in that stack's coordinates at every
        // depth.
        for (QVObject* level = menu; level != nullptr;) {
            QVObject* submenu = nullptr;
            if (cascade(*level, submenu) == nullptr || submenu == nullptr || !submenu->IsOpen()) break;
            QVObject* sub_card = current_card(*submenu);
            const QVPoint in = MapToMenu(*this, *submenu, g_mousePoint.x, g_mousePoint.y);
            if (sub_card != nullptr && QVUtilRectangleContainsPoint(sub_card->GetRect(), in.x - 1, in.y - 1)) {
                m_stateFlags |= kQVObjectStateMouseDownInMenu;
                return true;
            }
            level = submenu;
        }
    }
    // A press anywhere else closes the menu.
    QVObject::CloseMenu(false, true);
    m_stateFlags &= ~kQVObjectStateMouseDownInMenu;
    return false;
}

// Finishes a menu pick: the release goes to the open cascade if there is one and otherwise to the
// menu itself, and then the menu is closed. The release that belongs to the opening click is
// swallowed instead.
bool QVObject::MouseUp(uint32_t button, bool)
{
    QVObject* menu = GetOpenMenu();
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0 || menu == nullptr || GetMenuOpener() != this)
        return false;
    // The release of the click that opened the menu leaves it open.
    const int32_t delta = g_properties.double_click_delta;
    // Both distances must be under the limit for the menu to stay. With a limit of 4, a release 3
    // away in x and y keeps it open, while 4 away in either direction counts as a pick.
    if (std::abs(g_mousePoint.x - s_menuClickPoint.x) < delta
        && std::abs(g_mousePoint.y - s_menuClickPoint.y) < delta)
        return true;
    m_stateFlags &= ~kQVObjectStateMouseDownInMenu;
    const QVPoint at = MapToMenu(*this, *menu, g_mousePoint.x, g_mousePoint.y);
    // The release may run a script that deletes the opener or the menu. These handles are what the
    // code below can still ask afterwards; the plain pointers cannot tell.
    QVObjectHandle self(this);
    QVObjectHandle held(menu);
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    QVObject* submenu = nullptr;
    // The out parameter is needed only for the call; what counts here is whether an item with a
    // cascade is answered.
    QVObject* cascade = tree.get_menu_cascade != nullptr ? tree.get_menu_cascade(*menu, submenu) : nullptr;
    if (cascade != nullptr) {
        // The cascading item under the mouse picks from its own menu.
        QVObjectHandle item(cascade);
        WithMouseInMenu(at, [&] { return item.IsValid() && cascade->MouseUp(button, false); });
    } else {
        // The menu's card has the release, so the item under the mouse runs
        // its "mouseUp".
        WithMouseInMenu(at, [&] {
            // The menu is told the position first so that it knows which item is under the mouse.
            // The release is sent only if the menu outlived that move.
            menu->MouseMove(at.x, at.y);
            if (!held.IsValid()) return false;
            return tree.menu_mouse_up != nullptr ? tree.menu_mouse_up(*menu, button)
                                                 : menu->MouseUp(button, false);
        });
    }
    // The menu closes whether or not an item took the release, but only if this object still
    // exists. The base version is named because that is the one holding the open menu's handles.
    if (self.IsValid()) QVObject::CloseMenu(true, true);
    return true;
}

bool QVObject::MouseDoubleDown(uint32_t)
{
    return false;
}

bool QVObject::MouseDoubleUp(uint32_t)
{
    return false;
}

// 31-40
uint32_t QVObject::GetFocusBorderWidth() const
{
    // Classes that draw a focus border answer its width. With 0 the effective size setters set the
    // same size as the plain ones.
    return 0;
}

void QVObject::SetRect(const QVRectangle& rect)
{
    // Stores and nothing more. Use ChangeRect() where the native layer has to hear of the new
    // rectangle.
    m_rect = rect;
}

void QVObject::Select()
{
    m_stateFlags |= kQVObjectStateSelected;
}

void QVObject::Deselect()
{
    m_stateFlags &= ~kQVObjectStateSelected;
}

bool QVObject::Delete()
{
    return true;
}

void QVObject::Paste() { }

void QVObject::Undo(QVUndoRecord*) { }

void QVObject::FreeUndo(QVUndoRecord*) { }

// Cuts every way to reach the object, in a fixed order: first the lookups that need its stack or
// its address, then the handles, and last its own link to the owner.
void QVObject::RemoveReferences()
{
    // Uncaching finds the stack through GetStackObject(), so it has to run while the owner link
    // and the handles still work.
    if ((m_changeFlags & kQVChangeFlagIdCached) != 0) UncacheId();
    // Nothing may reach the object by pointer once it is gone: its pending
    // messages, its place in the front-script, back-script and library
    // lists, and its breakpoints. These compare the object itself, so they
    // run before the handles are cut below.
    QVObjectForgettersTell(this);
    // Clearing the flag keeps ReleaseOwned() from unbinding the object again.
    if ((m_miscFlags & kQVMiscFlagUsedAsBehavior) != 0) {
        QVParentScriptUnbindObject(this);
        m_miscFlags &= ~kQVMiscFlagUsedAsBehavior;
    }
    InvalidateProxy();
    // A deleted object may be kept past its owner (an undo record holds it).
    m_parent.MakeWeak();
}

QVObjectHandle QVObject::GetStack() const
{
    const QVObject* stack = FindOwnStack();
    // An object outside any stack answers the default stack, so the many callers that go through
    // GetStackObject() work against that one instead of finding none.
    if (stack == nullptr) return g_defaultStack;
    return QVObjectHandle::FromProxy(stack->GetProxy());
}

// 41-43
bool QVObject::OpenMenu(QVObject& menu)
{
    // A menu stack closed by other means no longer holds its opener.
    if (QVObject* stale = GetOpenMenu(); stale != nullptr && !stale->IsOpen()) {
        // GetOpenMenu() answered a menu, so both handles are live and the opener needs no null
        // check. Its flag is set again because CloseMenu() does nothing without it.
        QVObject* opener = GetMenuOpener();
        opener->m_stateFlags |= kQVObjectStateMenuOpen;
        opener->QVObject::CloseMenu(false, true);
    }
    // One menu at a time for the whole engine. A refusal leaves the recorded menu and all flags as
    // they were.
    if (GetOpenMenu() != nullptr || (m_stateFlags & kQVObjectStateMenuOpen) != 0) return false;
    // Only the bookkeeping is done from here on: the menu stack itself is not opened in this
    // method, although CloseMenu() does close it.
    s_openMenu.SetObject(&menu);
    s_menuOpener.SetObject(this);
    if (auto set_active = QVRuntimeServicesGet().set_active_menu) set_active(this);
    m_stateFlags |= kQVObjectStateMenuOpen;
    s_menuDepth++;
    g_menuObject.SetObject(this);
    s_menuClickPoint = g_mousePoint;
    return true;
}

// Ends the menu this object opened: the pointer grab and the handles go first, then the menu loses
// the focus if asked, its open cascade closes, and last the menu stack itself. The kill setting
// decides only about the focus; reopen is merely handed on to the cascade.
void QVObject::CloseMenu(bool kill, bool reopen)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0) return;
    // Cleared before anything else is called, so a nested call for the same object returns at
    // once. When another object is the recorded opener, dropping this flag is all that happens.
    m_stateFlags &= ~kQVObjectStateMenuOpen;
    if (s_menuOpener.GetObject() != this) return;
    if (QVScreen* screen = QVScreenGet()) screen->UngrabPointer();
    if (auto set_active = QVRuntimeServicesGet().set_active_menu) set_active(nullptr);
    // A control that opened the menu draws again without it (its look may
    // follow the open menu); a stack or card is left as it is.
    if (GetType() >= kQVObjectTypeGroup) RedrawIfOpen();
    // The menu is moved to a local handle and the shared ones are emptied before the menu's own
    // code runs. Calls made from there see no open menu, and the local handle still shows whether
    // the menu survived them.
    QVObjectHandle menu = s_openMenu;
    s_openMenu.SetObject(nullptr);
    s_menuOpener.SetObject(nullptr);
    if (QVObject* stack = menu.GetObject()) {
        // Dismissed without a press in it, the menu loses the key focus.
        if (kill && (m_stateFlags & kQVObjectStateMouseDownInMenu) == 0) {
            // The focus flag is set so that FocusOut() finds the menu marked as holding the focus.
            stack->m_stateFlags |= kQVObjectStateKeyFocus;
            stack->FocusOut();
        }
        // A cascade open from it closes with it.
        QVObject* submenu = nullptr;
        auto cascade = QVObjectTreeServicesGet().get_menu_cascade;
        // FocusOut() may have deleted the menu, so the handle is checked again before the stack is
        // used, here and before the final Close(). The cascading item is itself an opener, so its
        // CloseMenu() repeats these steps one level down.
        QVObject* item = menu.IsValid() && cascade != nullptr ? cascade(*stack, submenu) : nullptr;
        if (item != nullptr && (item->m_stateFlags & kQVObjectStateMenuOpen) != 0) item->CloseMenu(kill, reopen);
        if (menu.IsValid()) stack->Close();
    }
    if (s_menuDepth > 0) s_menuDepth--;
    // Cleared only if it still names this object, as another object may have been put there
    // meanwhile. CheckDeletable() refuses an object while it stands here.
    if (g_menuObject.GetObject() == this) g_menuObject.SetObject(nullptr);
}

void QVObject::ParentPropertyChanged() { }

// 44-53: forwarded to the native layer when there is one.
void QVObject::ToolChanged(uint32_t tool)
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnToolChanged(tool);
}

void QVObject::LayerChanged()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnLayerChanged();
}

void QVObject::VisibilityChanged(bool visible)
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnVisibilityChanged(visible);
}

void QVObject::GeometryChanged(const QVRectangle& rect)
{
    // The layer gets its own coordinates, through MapRectangleToLayer(). The viewport rectangle
    // below is passed on unmapped.
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnGeometryChanged(MapRectangleToLayer(rect));
}

void QVObject::ViewportGeometryChanged(const QVRectangle& rect)
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnViewportGeometryChanged(rect);
}

void QVObject::ViewTransformChanged()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnViewTransformChanged();
}

void QVObject::DidOpen()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnOpen();
}

void QVObject::WillClose()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnClose();
}

// For the layer, gaining a window is the same event as opening, and losing it the same as closing.
void QVObject::AttachWindow()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnOpen();
}

void QVObject::DetachWindow()
{
    if (QVNativeLayer* layer = GetNativeLayer()) layer->OnClose();
}

// 54-60
bool QVObject::LockShape(QVObjectShape& r_shape)
{
    // The shape is a plain copy of the rectangle with nothing acquired for it, which is why
    // UnlockShape() has nothing to give back.
    r_shape.kind = kQVObjectShapeRectangle;
    r_shape.rectangle = m_rect;
    return true;
}

void QVObject::UnlockShape(QVObjectShape&) { }

namespace {

// The entry of the class's tables for the request, the main chain first.
const QVPropertyEntry* FindObjectEntry(
    const QVObject& object, uint32_t property, QVNameRef key, bool effective)
{
    // A null key and an empty one both ask for the plain form of the property; only a real key
    // asks for the array form. A property missing from the main tables is then looked for in the
    // secondary ones.
    bool array_form = key != nullptr && !QVNameIsEmpty(key);
    const QVPropertyEntry* entry = QVPropertyTableFind(
        object.GetPropertyTable(), property, effective, array_form, kQVPropertyLevelObject);
    if (entry != nullptr) return entry;
    return QVPropertyTableFind(object.GetSecondaryPropertyTable(), property, effective, array_form,
        kQVPropertyLevelObject);
}

// Answers false in every case, so that a caller can report and leave in one statement. Without the
// script services the error itself is not recorded.
bool ObjectPropertyFailed(uint32_t error)
{
    auto add_error = QVScriptServicesGet().add_execution_error;
    if (add_error != nullptr) add_error(error, nullptr);
    return false;
}

} // namespace

bool QVObject::GetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& r_value)
{
    // A property without an entry, one that cannot be read and a getter service not yet installed
    // all end in the same error.
    const QVPropertyEntry* entry = FindObjectEntry(*this, property, key, effective);
    auto get = QVScriptServicesGet().get_property;
    if (entry == nullptr || !entry->getter || get == nullptr)
        return ObjectPropertyFailed(kQVExecErrorNoPropertyGetter);
    QVPropertyTarget target;
    target.object = this;
    target.partId = part;
    // The key is passed on only to entries that take one. The getter call answers nothing itself;
    // success is read from the context afterwards.
    if (entry->arrayForm == QVPropertyArrayForm::Yes) target.key = key;
    get(context, *entry, target, r_value);
    return !context.HasError();
}

bool QVObject::SetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
    bool effective, QVExecValue& x_value)
{
    const QVPropertyEntry* entry = FindObjectEntry(*this, property, key, effective);
    auto set = QVScriptServicesGet().set_property;
    if (entry == nullptr || !entry->setter || set == nullptr) {
        // On this way out no setter will take the value, so it is released here. Leaving without
        // this would leak it.
        QVExecValueRelease(x_value);
        return ObjectPropertyFailed(kQVExecErrorNoPropertySetter);
    }
    QVPropertyTarget target;
    target.object = this;
    target.partId = part;
    if (entry->arrayForm == QVPropertyArrayForm::Yes) target.key = key;
    set(context, *entry, target, x_value);
    return !context.HasError();
}

bool QVObject::GetCustomProp(
    QVExecContext& context, uint32_t part, QVNameRef set, QVNameRef property, QVExecValue& r_value)
{
    // The operation is a pointer to a member function, installed from outside and run on this
    // object. Until that is done the property counts as not handled.
    auto operation = s_messagePath.get_custom_prop;
    if (operation == nullptr) return PropertyNotHandled(context);
    return (this->*operation)(context, part, set, property, r_value);
}

bool QVObject::SetCustomProp(
    QVExecContext& context, uint32_t part, QVNameRef set, QVNameRef property, QVExecValue& x_value)
{
    auto operation = s_messagePath.set_custom_prop;
    if (operation == nullptr) {
        QVExecValueRelease(x_value);
        return PropertyNotHandled(context);
    }
    return (this->*operation)(context, part, set, property, x_value);
}

// 61-70
QVRectangle QVObject::GetRectangle(bool effective) const
{
    if (!effective) return m_rect;
    return QVUtilRectangleInset(m_rect, int32_t(GetFocusBorderWidth()));
}

void QVObject::RelayerChild(QVObject*, QVObject*) { }

void QVObject::RemoveChild(QVObject*) { }

void QVObject::InsertChild(QVObject*, QVObject*) { }

QVRectangle QVObject::MapRectangleToLayer(const QVRectangle& rect) const
{
    return rect;
}

namespace {

// The stack a behaviour reference names, looked for from the user's stack:
// that stack, its main stack, then the stacks the engine knows.
QVObject* FindBehaviorStack(const QVObject& user, QVNameRef name)
{
    QVObject* own = user.GetStackObject();
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    // Each pass tries one stack by name, ignoring case, and then moves to the stack that owns it.
    // A stack that is its own owner ends the loop; without that test it would never stop.
    for (QVObject* stack = own; stack != nullptr;) {
        if (QVNameIsEqualToCaseless(stack->GetName(), name)) return stack;
        QVObject* main = tree.get_owner_stack != nullptr ? tree.get_owner_stack(*stack) : nullptr;
        stack = main != stack ? main : nullptr;
    }
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    return find != nullptr ? find(name) : nullptr;
}

} // namespace

// Finds the object the behaviour reference names and binds it, then does the same for that
// object's own behaviour before the chain is built. True does not mean a behaviour was found: a
// missing one is also true. False means the object is its own behaviour or a chain could not be
// built.
bool QVObject::ResolveBehavior()
{
    QVParentScript* entry = GetBehaviorParentScript();
    // No behaviour, one that failed before, or one bound already (a chain
    // that comes back round stops here).
    if (entry == nullptr || entry->IsBlocked() || entry->GetObject() != nullptr) return true;
    QVObject* stack = FindBehaviorStack(*this, entry->GetStackName());
    // Object id 0 means the stack itself is the behaviour; any other id is looked up as a button
    // in that stack.
    QVObject* behavior = stack;
    if (stack != nullptr && entry->GetObjectId() != 0) {
        auto find = QVObjectTreeServicesGet().find_control_by_id;
        behavior = find != nullptr ? find(*stack, kQVObjectTypeButton, entry->GetObjectId()) : nullptr;
    }
    if (behavior == nullptr) {
        // Marks the failed search so that later calls return at once instead of looking through
        // the stacks again.
        entry->SetBlocked(true);
        return true;
    }
    if (behavior == this) return false;
    // Bound before the call below. If A's behaviour is B and B's is A, the walk comes back to A,
    // finds its entry already bound and stops; the other way round it would never end.
    entry->SetObject(behavior);
    return behavior->ResolveBehavior() && m_behavior->BuildChain();
}

void QVObject::ScheduleDeletionUnlessKept(bool keep)
{
    if (!keep) ScheduleDeletion();
}

// An object may go only if it has an owner, none of its handlers is running and it is neither the
// active menu nor the menu object. Otherwise an execution error is added, with the object's long
// name when one can be made.
bool QVObject::CheckDeletable()
{
    QVObject* self = this;
    if (m_parent.GetObject() != nullptr && m_scriptDepth == 0 && g_activeMenu.GetObject() != self
        && g_menuObject.GetObject() != self)
        return true;
    QVStringRef long_name = nullptr;
    if (!GetNamePropertyDefault(kQVNameFormLongName, long_name)) long_name = nullptr;
    auto add_error = QVScriptServicesGet().add_execution_error;
    if (add_error != nullptr) add_error(kQVExecErrorNotDeletable, long_name);
    // The name was made for this call, so the reference is given back once the error has been
    // added.
    if (long_name != nullptr) QVValueRelease(long_name);
    return false;
}

bool QVObject::ImageChanged(QVObject*, bool)
{
    return false;
}

uint32_t QVObject::GetMinimumFileVersion() const
{
    return kQVStackFileVersion2400;
}

// 71-120: the property setters. The base stores the value; the messages,
// redraws and checks that go with each setter come with the object
// properties.
void QVObject::SetId(QVExecContext&, uint32_t, uint32_t id)
{
    if (id == m_id) return;
    // The id cache is keyed by id: take the object out before the id moves.
    if ((m_changeFlags & kQVChangeFlagIdCached) != 0) UncacheId();
    m_id = id;
}

void QVObject::SetName(QVExecContext&, uint32_t, QVNameRef name)
{
    SetNameValue(name);
}

// The eight colour and pattern slots: setting a colour removes the slot's
// pattern and setting a pattern its colour; a pixel sets the colour's
// components only.
namespace {

// Ids 1 to 164 name the built-in patterns, kept above the image ids of the
// same numbers.
constexpr uint32_t kLastBuiltinPattern = 164;
// Pattern 5 is stored as 141 and pattern 164 as 300. QVObjectPatternIdForScript() takes the offset
// off again.
constexpr uint32_t kBuiltinPatternOffset = 136;

// Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF,
// so full intensity stays full. The mask lets callers pass a shifted pixel without trimming it.
uint16_t WidenByte(uint32_t byte)
{
    return uint16_t((byte & 0xFF) * 257);
}

} // namespace

// The pointer ends up null whether or not a release service is installed. The slot and its image
// id stay, ready for SetSlotPattern() to fill again.
void QVObject::ReleaseSlotPattern(uint32_t position)
{
    if (m_patterns[position].pattern == nullptr) return;
    auto release = QVObjectTreeServicesGet().release_pattern;
    if (release != nullptr) release(&m_patterns[position].pattern);
    m_patterns[position].pattern = nullptr;
}

// The pattern is given back first, because removing the slot overwrites its entry. A slot without
// a pattern is left alone.
void QVObject::RemoveSlotPattern(uint32_t slot)
{
    uint32_t position = 0;
    if (!GetPatternSlot(slot, position)) return;
    ReleaseSlotPattern(position);
    RemovePatternSlot(slot, position);
}

void QVObject::RemoveSlotColor(uint32_t slot)
{
    uint32_t position = 0;
    if (GetColorSlot(slot, position)) RemoveColorSlot(slot, position);
}

// Uses the slot if it exists and adds it otherwise; false means memory ran out. A colour without a
// name clears the name stored before.
bool QVObject::StoreSlotColor(uint32_t slot, const QVNamedColor& color)
{
    uint32_t position = 0;
    if (!GetColorSlot(slot, position) && !AddColorSlot(slot, position)) return false;
    m_colors[position].red = color.color.red;
    m_colors[position].green = color.color.green;
    m_colors[position].blue = color.color.blue;
    QVStringRef old_name = m_colorNames[position];
    // The new name gets its reference before the old one is released. Were the two the same value,
    // the other order could free it while it is still needed.
    m_colorNames[position] = color.name != nullptr ? RetainValue(color.name) : nullptr;
    if (old_name != nullptr) QVValueRelease(old_name);
    return true;
}

void QVObject::SetSlotColor(QVExecContext& context, uint32_t slot, const QVNamedColor& color)
{
    // The empty name is no colour.
    if (color.name != nullptr && QVStringGetLength(color.name) == 0) {
        RemoveSlotColor(slot);
        RedrawIfOpen();
        return;
    }
    if (!StoreSlotColor(slot, color)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    // The pattern goes only once the colour is stored, so a failure above leaves the object
    // looking as it did.
    RemoveSlotPattern(slot);
    RedrawIfOpen();
}

// Takes the components from the low 24 bits: 0x3366CC gives red 0x3333, green 0x6666 and blue
// 0xCCCC. As the colour built here has no name, a name the slot had is dropped. The slot's pattern
// is not touched.
void QVObject::SetSlotPixel(QVExecContext& context, uint32_t slot, uint32_t pixel)
{
    QVNamedColor color {};
    color.color.red = WidenByte(pixel >> 16);
    color.color.green = WidenByte(pixel >> 8);
    color.color.blue = WidenByte(pixel);
    if (!StoreSlotColor(slot, color)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    RedrawIfOpen();
}

// No id, or id 0, removes the pattern. Otherwise an existing slot is reused after its old pattern
// is given back, and a new one is added if there was none. The slot's colour is removed last, so
// running out of memory leaves it in place.
void QVObject::SetSlotPattern(QVExecContext& context, uint32_t slot, const uint32_t* id)
{
    if (id == nullptr || *id == 0) {
        RemoveSlotPattern(slot);
        RedrawIfOpen();
        return;
    }
    uint32_t position = 0;
    if (GetPatternSlot(slot, position))
        ReleaseSlotPattern(position);
    else if (!AddPatternSlot(slot, position)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    uint32_t stored = *id <= kLastBuiltinPattern ? *id + kBuiltinPatternOffset : *id;
    m_patterns[position].image_id = stored;
    m_patterns[position].pattern = nullptr;
    auto acquire = QVObjectTreeServicesGet().acquire_pattern;
    // A closed object keeps only the id; AcquirePatternsOnOpen() fetches the pattern when it
    // opens.
    if (IsOpen() && acquire != nullptr) m_patterns[position].pattern = acquire(stored, this);
    RemoveSlotColor(slot);
    RedrawIfOpen();
}

// The reverse of the shift in SetSlotPattern(): a stored 141 reads as 5 again, while an id outside
// the built-in range, such as 1004, is answered as it is.
uint32_t QVObjectPatternIdForScript(uint32_t stored)
{
    bool builtin
        = stored >= kBuiltinPatternOffset && stored <= kBuiltinPatternOffset + kLastBuiltinPattern;
    return builtin ? stored - kBuiltinPatternOffset : stored;
}

// Makes the pixel, colour and pattern setters for one slot. The slot number is a bit position in
// m_colorMask, bit n for the colour and bit n + 8 for the pattern, and it also sets the order of
// the arrays. The numbers below must therefore stay distinct and within 0 to 7.
#define QV_SLOT_SETTERS(Name, Slot)                                                                \
    void QVObject::Set##Name##Pixel(QVExecContext& context, uint32_t, uint32_t pixel)              \
    {                                                                                              \
        SetSlotPixel(context, Slot, pixel);                                                        \
    }                                                                                              \
    void QVObject::Set##Name##Color(                                                               \
        QVExecContext& context, uint32_t, const QVNamedColor& color)                               \
    {                                                                                              \
        SetSlotColor(context, Slot, color);                                                        \
    }                                                                                              \
    void QVObject::Set##Name##Pattern(QVExecContext& context, uint32_t, const uint32_t* id)        \
    {                                                                                              \
        SetSlotPattern(context, Slot, id);                                                         \
    }
QV_SLOT_SETTERS(Foreground, 0)
QV_SLOT_SETTERS(Background, 1)
QV_SLOT_SETTERS(Hilite, 2)
QV_SLOT_SETTERS(Border, 3)
QV_SLOT_SETTERS(Top, 4)
QV_SLOT_SETTERS(Bottom, 5)
QV_SLOT_SETTERS(Shadow, 6)
QV_SLOT_SETTERS(Focus, 7)
#undef QV_SLOT_SETTERS

void QVObject::SetTextHeight(QVExecContext&, uint32_t, const uint32_t* height)
{
    // No height is stored as 0, the same value SetTextSize() uses to unset it.
    m_textHeight = height != nullptr ? uint16_t(*height) : 0;
    ParentPropertyChanged();
    RedrawIfOpen();
}

// The three text attributes store the own member (none unsets it) and, on an
// open object, work the fonts out again from the owner's.
void QVObject::SetOwnFontMember(QVExecContext& context, uint8_t member, QVNameRef font,
    uint16_t size, uint16_t style)
{
    // The member bit says which of the three values counts; callers pass zeros or null for the
    // other two.
    if (!SetFontAttributesMasked(member, font, size, style)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVObject* owner = m_parent.GetObject();
    // RecomputeFonts() tells whether anything changed, and only then is a redraw asked for. A
    // closed object just stores the member.
    if (IsOpen() && RecomputeFonts(owner != nullptr ? owner->GetFont() : nullptr, false)) {
        ParentPropertyChanged();
        RedrawIfOpen();
    }
}

void QVObject::SetTextFont(QVExecContext& context, uint32_t, QVStringRef font)
{
    // The name is the text before the first comma.
    QVNameRef name = nullptr;
    if (font != nullptr) {
        uint32_t length = QVStringGetLength(font);
        // "Alpha,Beta" gives the name "Alpha"; without a comma the whole text is used. A null font
        // skips this, and the null name then unsets the object's own font.
        uint32_t end = 0;
        while (end < length && QVStringGetCharAtIndex(font, end) != ',') end++;
        QVStringRef text = nullptr;
        if (!QVStringMutableCopySubstring(font, QVRange { 0, end }, &text)
            || !QVNameCreateAndRelease(text, &name)) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
    }
    SetOwnFontMember(context, kQVFontFlagOwnFont, name, 0, 0);
    if (name != nullptr) QVValueRelease(name);
}

void QVObject::SetTextSize(QVExecContext& context, uint32_t, const uint32_t* size)
{
    // A line height set for the old size would not suit the new one, so it is unset along with
    // every size change.
    m_textHeight = 0;
    SetOwnFontMember(context, kQVFontFlagOwnSize, nullptr, size != nullptr ? uint16_t(*size) : 0, 0);
}

void QVObject::SetTextStyle(QVExecContext& context, uint32_t, const uint16_t* style)
{
    SetOwnFontMember(context, kQVFontFlagOwnStyle, nullptr, 0, style != nullptr ? *style : 0);
}

// The look setters redraw an open control when what they set changed.
void QVObject::SetShowBorder(QVExecContext&, uint32_t, bool setting)
{
    if (ChangeFlag(setting, kQVObjectFlagShowBorder)) RedrawIfOpen();
}

void QVObject::SetShowFocusBorder(QVExecContext&, uint32_t, bool setting)
{
    // The border that shows now is the one to erase.
    const int32_t width = int32_t(GetFocusBorderWidth());
    // The flag records that the border is hidden, hence the reversed setting. SetStateFlag() works
    // on m_lookFlags, not on m_stateFlags.
    SetStateFlag(!setting, kQVLookFlagFocusBorderHidden);
    RedrawIfOpen(width);
}

void QVObject::SetBorderWidth(QVExecContext&, uint32_t, uint32_t width)
{
    m_borderWidth = uint8_t(width);
    RedrawIfOpen();
}

void QVObject::SetOpaque(QVExecContext&, uint32_t, bool setting)
{
    if (ChangeFlag(setting, kQVObjectFlagOpaque)) RedrawIfOpen();
}

void QVObject::SetShadow(QVExecContext&, uint32_t, const QVObjectShadow& setting)
{
    // A number turns the shadow on at that offset (and asks no redraw).
    if (!setting.is_flag) {
        SetFlag(true, kQVObjectFlagShadow);
        m_shadowOffset = int8_t(setting.value);
        return;
    }
    if (ChangeFlag(setting.value != 0, kQVObjectFlagShadow)) RedrawIfOpen();
}

void QVObject::SetThreeD(QVExecContext&, uint32_t, bool setting)
{
    if (ChangeFlag(setting, kQVObjectFlagThreeD)) RedrawIfOpen();
}

void QVObject::SetVisible(QVExecContext&, uint32_t, bool setting)
{
    // The layer is told the effective visibility. An object switched on inside a hidden group
    // changes its own flag but is still reported as not visible.
    if (ChangeFlag(setting, kQVObjectFlagVisible)) VisibilityChanged(IsVisible(true));
}

void QVObject::SetInvisible(QVExecContext& context, uint32_t part, bool setting)
{
    SetVisible(context, part, !setting);
}

void QVObject::SetEnabled(QVExecContext& context, uint32_t part, bool setting)
{
    SetDisabled(context, part, !setting);
}

void QVObject::SetDisabled(QVExecContext&, uint32_t, bool setting)
{
    if (ChangeFlag(setting, kQVObjectFlagDisabled)) RedrawIfOpen();
}

void QVObject::SetInk(QVExecContext&, uint32_t, uint32_t ink)
{
    if (m_ink == uint8_t(ink)) return;
    m_ink = uint8_t(ink);
    RedrawIfOpen();
}

void QVObject::SetCantSelect(QVExecContext&, uint32_t, bool setting)
{
    SetStateFlag(setting, kQVLookFlagCantSelect);
    RedrawIfOpen();
}

void QVObject::SetBlendLevel(QVExecContext&, uint32_t, uint32_t level)
{
    // The byte holds the opacity: 100 minus the script's blend level (0
    // above 100).
    const uint8_t opacity = uint8_t(level > 100 ? 0 : 100 - level);
    // A blend level of 30 is stored as 70, 0 as 100, and 100 or more as 0. Going from 100 to 120
    // therefore changes nothing and asks for no redraw.
    if (opacity == m_blendLevel) return;
    m_blendLevel = opacity;
    BlendLevelChanged();
}

// The base draws nothing, so the setters can call this on any object. The argument is the extra
// width around the object that has to be drawn too, as SetShowFocusBorder() passes it.
void QVObject::RedrawIfOpen(int32_t) { }

void QVObject::BlendLevelChanged()
{
    RedrawIfOpen();
}

// A new width or height keeps the centre where it was unless the location
// is locked; the shift is worked out from the size asked for, rounded down,
// and the size is at least 1.
namespace {

// Half the change, rounded down for both signs. From 100 to 60 gives 20 and from 100 to 95 gives
// 2; from 100 to 105 gives -((1 + 5) / 2) = -3, where plain integer division would round toward
// zero to -2.
int32_t CentreShift(uint32_t old_size, uint32_t new_size)
{
    int32_t change = int32_t(old_size) - int32_t(new_size);
    return change >= 0 ? change / 2 : -((1 - change) / 2);
}

} // namespace

void QVObject::SetWidth(QVExecContext& context, uint32_t part, uint32_t width)
{
    QVRectangle rect = m_rect;
    // With the location locked the left edge stays and only the right one moves. From x 10 and
    // width 100, a new width of 60 gives x 30 when unlocked and x 10 when locked.
    if ((m_flags & kQVObjectFlagLockLocation) == 0)
        rect.x = int16_t(rect.x + CentreShift(rect.width, width));
    rect.width = uint16_t(width < 1 ? 1 : width);
    SetRectangle(context, part, rect);
}

void QVObject::SetEffectiveWidth(QVExecContext& context, uint32_t part, uint32_t width)
{
    // The effective width includes the focus border on both sides: 100 with a border of 3 sets the
    // object's own width to 94.
    SetWidth(context, part, width - 2 * GetFocusBorderWidth());
}

void QVObject::SetHeight(QVExecContext& context, uint32_t part, uint32_t height)
{
    QVRectangle rect = m_rect;
    if ((m_flags & kQVObjectFlagLockLocation) == 0)
        rect.y = int16_t(rect.y + CentreShift(rect.height, height));
    rect.height = uint16_t(height < 1 ? 1 : height);
    SetRectangle(context, part, rect);
}

void QVObject::SetEffectiveHeight(QVExecContext& context, uint32_t part, uint32_t height)
{
    SetHeight(context, part, height - 2 * GetFocusBorderWidth());
}

void QVObject::SetRectangle(QVExecContext&, uint32_t, const QVRectangle& rect)
{
    ChangeRect(rect);
}

void QVObject::SetEffectiveRectangle(QVExecContext&, uint32_t, const QVRectangle& rect)
{
    ChangeRect(QVUtilRectangleInset(rect, int32_t(GetFocusBorderWidth())));
}

void QVObject::SetTheme(QVExecContext& context, uint32_t, uint32_t theme)
{
    // Theme and theme class are stored together, so the present class is passed along to keep it.
    if (!SetThemeValues(theme, GetThemeClassValue())) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    // The theme decides whether the font is the owner's.
    QVObject* owner = m_parent.GetObject();
    if (IsOpen() && RecomputeFonts(owner != nullptr ? owner->GetFont() : nullptr, true))
        ParentPropertyChanged();
    RedrawIfOpen();
}

// 121-123
uint32_t QVObject::GetThemeClass() const
{
    return GetThemeClassValue();
}

uint32_t QVObject::GetThemeQuery() const
{
    return 0;
}

uint32_t QVObject::GetThemeState() const
{
    // FIXME: the mouse and focus bits need the card's focus objects.
    uint32_t state = 0;
    if ((m_flags & kQVObjectFlagDisabled) != 0) state |= 1u << 0;
    if (GetThemeValue() == 2) state |= 1u << 31;
    return state;
}

// Field operations.
bool QVObject::HasName(QVNameRef name) const
{
    return QVNameIsEqualToCaseless(GetName(), name);
}

// Turns name bytes stored earlier into a real name the first time it is asked for, which is why a
// const method changes fields here. On failure the error is cleared, the empty name is answered
// and the bytes stay, so a later call tries again. The name answered still belongs to the object;
// the caller gets no reference of its own.
QVNameRef QVObject::MakePendingName() const
{
    QVNameRef name;
    if (!QVNameCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(m_pendingNameBytes), m_pendingNameLength, &name)) {
        QVErrorReset();
        return kQVEmptyName;
    }
    QVValueRelease(m_name);
    m_name = name;
    m_pendingNameLength = 0;
    return name;
}

void QVObject::SetNameValue(QVNameRef name)
{
    // Bytes still waiting would otherwise be turned into a name later and replace the one set
    // here.
    m_pendingNameLength = 0;
    QVNameRef old = m_name;
    // The new name is retained before the old one is released, so setting the same name again is
    // harmless.
    m_name = RetainValue(name);
    QVValueRelease(old);
}

// The name is made first, so a failure leaves the old name and any waiting bytes untouched. The
// new name arrives with a reference of its own, which the field takes over; that is why it is not
// retained again.
bool QVObject::SetNameFromCString(const char* chars)
{
    QVNameRef name;
    if (!QVNameCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(chars), uint32_t(std::strlen(chars)), &name))
        return false;
    m_pendingNameLength = 0;
    QVValueRelease(m_name);
    m_name = name;
    return true;
}

// True only if the stored flags really differ afterwards. The look setters use this to avoid
// redrawing when a script sets what was already set.
bool QVObject::ChangeFlag(bool set, uint32_t bits)
{
    uint32_t old = m_flags;
    SetFlag(set, bits);
    return old != m_flags;
}

bool QVObject::ChangeStateFlag(bool set, uint8_t bits)
{
    uint8_t old = m_lookFlags;
    SetStateFlag(set, bits);
    return old != m_lookFlags;
}

bool QVObject::ChangeExtraFlag(bool set, uint32_t bits)
{
    uint32_t old = m_stateFlags;
    SetExtraFlag(set, bits);
    return old != m_stateFlags;
}

uint64_t g_objectWatchedFlagChanges = 1;
uint32_t g_objectWatchedFlags = 0;
// Goes up with every SetScriptValue(), even when the text is the same, so code that remembers the
// number can tell that some script may have changed since.
uint64_t g_objectScriptChanges = 1;
// Bits that switch on the optional calls in TellDeletionWatchers(). While it is 0, those calls are
// skipped for each object.
uint32_t g_objectDeletionWatches = 0;

// Passes the old and new flags to NoteFlagChange(). Code that writes m_flags directly goes past
// that notice.
void QVObject::SetFlag(bool set, uint32_t bits)
{
    uint32_t old = m_flags;
    m_flags = set ? m_flags | bits : m_flags & ~bits;
    NoteFlagChange(old, m_flags);
}

// Despite the name this changes m_lookFlags and takes kQVLookFlag values. The bits in m_stateFlags
// are set with SetExtraFlag().
void QVObject::SetStateFlag(bool set, uint8_t bits)
{
    m_lookFlags = uint8_t(set ? m_lookFlags | bits : m_lookFlags & ~bits);
}

// The setter for m_stateFlags, so it takes kQVObjectState values.
void QVObject::SetExtraFlag(bool set, uint32_t bits)
{
    m_stateFlags = set ? m_stateFlags | bits : m_stateFlags & ~bits;
}

void QVObject::SetChangeFlag(bool set, uint8_t bits)
{
    m_changeFlags = uint8_t(set ? m_changeFlags | bits : m_changeFlags & ~bits);
}

void QVObject::SetMiscFlag(bool set, uint8_t bits)
{
    m_miscFlags = uint8_t(set ? m_miscFlags | bits : m_miscFlags & ~bits);
}

void QVObject::AllowMessages(bool allow)
{
    SetExtraFlag(!allow, kQVObjectStateMessagesBlocked);
}

void QVObject::ChangeRect(const QVRectangle& rect)
{
    SetRect(rect);
    // Passes m_rect and not the argument, since a class's SetRect() may have stored something
    // other than what was asked.
    GeometryChanged(m_rect);
}

// The effective form also needs every enclosing group to be visible. The climb stops at the first
// owner that is not a group, so a card or stack has no say.
bool QVObject::IsVisible(bool effective) const
{
    if ((m_flags & kQVObjectFlagVisible) == 0) return false;
    if (!effective) return true;
    for (QVObject* owner = m_parent.GetObject();
         owner != nullptr && owner->GetType() == kQVObjectTypeGroup; owner = owner->GetParent())
        if ((owner->m_flags & kQVObjectFlagVisible) == 0) return false;
    return true;
}

// Unlike IsVisible(), the climb here goes through every owner below the stack, not only groups,
// and true for the argument means looking at this object alone.
bool QVObject::IsSelectable(bool own_only) const
{
    if ((m_lookFlags & kQVLookFlagCantSelect) != 0) return false;
    if (own_only) return true;
    for (QVObject* owner = m_parent.GetObject();
         owner != nullptr && owner->GetType() != kQVObjectTypeStack; owner = owner->GetParent())
        if ((owner->m_lookFlags & kQVLookFlagCantSelect) != 0) return false;
    return true;
}

bool QVObject::StackShowsInvisibles() const
{
    QVObject* stack = GetStackObject();
    auto shows = QVObjectTreeServicesGet().shows_invisibles;
    // Without a stack, or without the service to ask it, the engine-wide setting decides.
    return stack != nullptr && shows != nullptr ? shows(*stack) : g_properties.show_invisibles;
}

QVObject* QVObject::GetCard(uint32_t id) const
{
    QVObject* stack = GetStackObject();
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    if (stack == nullptr) return nullptr;
    // Id 0 asks for the stack's current card.
    if (id == 0) return tree.get_current_card != nullptr ? tree.get_current_card(*stack) : nullptr;
    return tree.find_card_by_id != nullptr ? tree.find_card_by_id(*stack, id) : nullptr;
}

// Records the kind only while changes are being tracked. Kinds sit one bit up in the byte: kind 1
// becomes 0x02, the same bit MarkStackEdited() sets. The mask keeps a kind from spilling into the
// byte's other flags.
void QVObject::NoteChange(uint8_t kind)
{
    if ((m_changeFlags & kQVChangeFlagTracking) == 0) return;
    m_changeFlags |= uint8_t((kind << 1) & kQVChangeFlagKinds);
}

void QVObject::MarkStackEdited(uint32_t property_id)
{
    if ((m_changeFlags & kQVChangeFlagTracking) == 0 || property_id == kQVPropertyCustomPropertySet) return;
    m_changeFlags |= 1 << 1;
}

bool QVObject::GetNativeView(void*& r_view) const
{
    QVNativeLayer* layer = GetNativeLayer();
    if (layer == nullptr) return false;
    return layer->GetNativeView(r_view);
}

// The position is filled in even when the answer is false; it is then where the colour would be
// inserted. The whole mask can be passed because the pattern bits all lie above slots 0 to 7.
bool QVObject::GetColorSlot(uint32_t slot, uint32_t& r_position) const
{
    r_position = SlotPosition(m_colorMask, slot);
    return (m_colorMask & (1u << slot)) != 0;
}

// Only for a slot not yet present, so callers ask GetColorSlot() first. With slots 0 and 2 in use,
// adding slot 1 gives position 1 and moves slot 2's colour from position 1 to 2. Count and mask
// change only after both arrays have grown, which keeps them in step.
bool QVObject::AddColorSlot(uint32_t slot, uint32_t& r_position)
{
    uint32_t position = SlotPosition(m_colorMask, slot);
    if (!GrowArray(m_colors, m_colorCount, position)) return false;
    if (!GrowArray(m_colorNames, m_colorCount, position)) {
        // Put the colours back as they were.
        std::memmove(m_colors + position, m_colors + position + 1,
            (m_colorCount - position) * sizeof(QVColor));
        return false;
    }
    m_colorCount += 1;
    m_colorMask |= uint16_t(1u << slot);
    r_position = position;
    return true;
}

// Both arrays shrink with the old count, and only then is it lowered. The name is released first
// because closing the gap overwrites its pointer.
void QVObject::RemoveColorSlot(uint32_t slot, uint32_t position)
{
    if (m_colorNames[position] != nullptr) QVValueRelease(m_colorNames[position]);
    ShrinkArray(m_colors, m_colorCount, position);
    ShrinkArray(m_colorNames, m_colorCount, position);
    m_colorCount -= 1;
    m_colorMask &= uint16_t(~(1u << slot));
}

bool QVObject::GetPatternSlot(uint32_t slot, uint32_t& r_position) const
{
    r_position = SlotPosition(uint16_t(m_colorMask >> 8), slot);
    return (m_colorMask & (1u << (slot + 8))) != 0;
}

// The new entry is zeroed, so it has no image id and no pattern until the caller fills it in.
bool QVObject::AddPatternSlot(uint32_t slot, uint32_t& r_position)
{
    uint32_t position = SlotPosition(uint16_t(m_colorMask >> 8), slot);
    if (!GrowArray(m_patterns, m_patternCount, position)) return false;
    m_patternCount += 1;
    m_colorMask |= uint16_t(1u << (slot + 8));
    r_position = position;
    return true;
}

// Gives no pattern back; RemoveSlotPattern() does that before it calls this.
void QVObject::RemovePatternSlot(uint32_t slot, uint32_t position)
{
    ShrinkArray(m_patterns, m_patternCount, position);
    m_patternCount -= 1;
    m_colorMask &= uint16_t(~(1u << (slot + 8)));
}

void QVObject::SetScriptValue(QVStringRef script)
{
    QVStringRef old = m_script;
    m_script = RetainValue(script);
    QVValueRelease(old);
    g_objectScriptChanges++;
    // A new script may parse where the old one failed.
    m_handlerBits &= ~kQVHandlerBitParseFailed;
    // The compiled form of the old script must not run again: the next
    // message compiles the new one. With "preservevariables" the list is
    // kept to be compiled again in place, so that its script locals carry
    // over; otherwise it goes. A handler of the old list that is still
    // running keeps that list until it ends.
    if (m_handlerList == nullptr) return;
    // Lists retired by earlier script changes may still have had a handler running. At depth 0
    // none is, so they can be freed now.
    if (m_scriptDepth == 0) QVObjectFreeRetiredHandlerLists(this);
    bool empty = script == nullptr || QVStringGetLength(script) == 0;
    // Keeping the list in place needs three things: no running handler, the property switched on,
    // and a script that is not empty. An empty script has nothing to carry the locals over to, so
    // its list is deleted.
    if (m_scriptDepth == 0 && g_properties.preserve_variables && !empty) {
        QVObjectMarkScriptChanged(this);
        return;
    }
    if (m_scriptDepth == 0) {
        DeleteHandlerList();
    } else {
        // A handler of this list is still running, so the list is set aside rather than deleted.
        // With m_handlerList null the object has no compiled form left, and the running handler
        // still has its own.
        QVObjectRetireHandlerList(this, m_handlerList);
        m_handlerList = nullptr;
    }
}

// An empty tooltip on an object without the block is already the state it is in, so nothing is
// allocated. False means memory ran out and the tooltip is unchanged.
bool QVObject::SetTooltipValue(QVStringRef tooltip)
{
    if (m_rare == nullptr && (tooltip == nullptr || QVStringIsEmpty(tooltip))) return true;
    if (EnsureRare() == nullptr) return false;
    QVStringRef old = m_rare->tooltip;
    m_rare->tooltip = RetainValue(tooltip);
    QVValueRelease(old);
    return true;
}

QVParentScript* QVObject::GetBehaviorParentScript() const
{
    return m_behavior != nullptr ? m_behavior->GetParent() : nullptr;
}

// The new use is acquired before the old one is released. A failure therefore keeps the old
// behaviour, and naming the same behaviour again never leaves it without a user in between.
// Finding the object is left to ResolveBehavior(), or to SetBehaviorObject(), which already has
// it.
bool QVObject::SetBehaviorReference(uint32_t id, QVNameRef stack_name)
{
    QVParentScriptUse* use = QVParentScriptAcquire(this, id, stack_name);
    if (use == nullptr) return false;
    if (m_behavior != nullptr) m_behavior->Release();
    m_behavior = use;
    g_behaviorsDeferred = 1;
    return true;
}

bool QVObject::SetBehaviorObject(QVObject& behavior)
{
    QVObject* stack = behavior.GetStackObject();
    if (stack == nullptr) return false;
    // The same rule as in ResolveBehavior(): id 0 stands for the stack itself.
    uint32_t id = behavior.GetType() == kQVObjectTypeStack ? 0 : behavior.GetId();
    if (!SetBehaviorReference(id, stack->GetName())) return false;
    m_behavior->GetParent()->SetObject(&behavior);
    if (!m_behavior->BuildChain()) return false;
    // If this object is itself a behaviour of others, their chains run through its old behaviour
    // and have to be rebuilt.
    QVParentScript* used = QVParentScriptFindByObject(this);
    return used == nullptr || used->RebuildChains();
}

void QVObject::ClearBehavior()
{
    if (m_behavior == nullptr) return;
    m_behavior->Release();
    m_behavior = nullptr;
}

// Without create the present layer is removed. A new layer is made before the old one is touched,
// so a failure leaves the object with the layer it had.
bool QVObject::SetNativeLayer(bool create, void* view)
{
    QVNativeLayer* layer = nullptr;
    if (create) {
        layer = QVNativeLayerCreate(this, view);
        if (layer == nullptr) return false;
    }
    return AdoptNativeLayer(layer);
}

bool QVObject::SetNativeLayerOverView(void* view)
{
    // A null view leaves the layer null, which makes AdoptNativeLayer() remove the present one.
    QVNativeLayer* layer = nullptr;
    if (view != nullptr) {
        layer = QVNativeLayerCreateForView(this, view);
        if (layer == nullptr) return false;
    }
    return AdoptNativeLayer(layer);
}

// Takes ownership of the layer in every case: it is stored, or deleted when there is no memory for
// the block that holds it. The layer it replaces is deleted.
bool QVObject::AdoptNativeLayer(QVNativeLayer* layer)
{
    if (layer == nullptr) {
        if (m_rare != nullptr) {
            delete m_rare->native_layer;
            m_rare->native_layer = nullptr;
        }
        return true;
    }
    if (EnsureRare() == nullptr) {
        delete layer;
        return false;
    }
    delete m_rare->native_layer;
    m_rare->native_layer = layer;
    // A new layer has missed all earlier notices, so the present state is replayed to it: open,
    // geometry, viewport, tool and visibility. Inside a group the viewport is the group's
    // rectangle; elsewhere it covers the whole 16-bit range, from -32768 to -32768 + 65535 =
    // 32767.
    if (IsOpen()) layer->OnOpen();
    layer->OnGeometryChanged(MapRectangleToLayer(m_rect));
    QVObject* parent = m_parent.GetObject();
    if (parent != nullptr && parent->GetType() == kQVObjectTypeGroup)
        layer->OnViewportGeometryChanged(parent->GetRectangle(false));
    else
        layer->OnViewportGeometryChanged({ -32768, -32768, 65535, 65535 });
    layer->OnToolChanged(g_properties.tool);
    layer->OnVisibilityChanged(IsVisible(true));
    return true;
}

// Null when the handle is empty or leads to something that is not a stack, so callers have to test
// the answer.
QVObject* QVObject::GetStackObject() const
{
    QVObject* stack = GetStack().GetObject();
    if (stack == nullptr || stack->GetType() != kQVObjectTypeStack) return nullptr;
    return stack;
}

// The order decides which image wins when several stacks use the same id: the stacks of the
// behaviours come first, nearest in the chain first, then the object's own stack, then the other
// open stacks.
QVObject* QVObject::ResolveImageById(uint32_t id) const
{
    for (QVParentScriptUse* use = m_behavior; use != nullptr; use = use->GetChain()) {
        QVObject* behavior = use->GetParent()->GetObject();
        QVObject* stack = behavior != nullptr ? behavior->GetStackObject() : nullptr;
        QVObject* image = FindControlInStack(stack, kQVObjectTypeImage, id);
        if (image != nullptr) return image;
    }
    QVObject* image = FindControlInStack(GetStackObject(), kQVObjectTypeImage, id);
    if (image != nullptr) return image;
    auto find_open = QVObjectTreeServicesGet().find_control_in_open_stacks;
    return find_open != nullptr ? find_open(kQVObjectTypeImage, id) : nullptr;
}

// A group placed directly on a stack reads as "bkgnd". In a stack with the other addressing
// switched on, buttons and the types numbered after them get a prefix as well: "bkgnd" if a group
// owns them, otherwise "card". The string is new and the caller releases it.
bool QVObject::CopyTypeString(QVStringRef& r_string) const
{
    const char* type = GetTypeString();
    QVObject* parent = m_parent.GetObject();
    if (GetType() == kQVObjectTypeGroup && parent != nullptr
        && parent->GetType() == kQVObjectTypeStack)
        type = "bkgnd";
    if (GetType() >= kQVObjectTypeButton) {
        QVObject* stack = GetStackObject();
        auto hc_addressing = QVObjectTreeServicesGet().uses_hc_addressing;
        if (stack != nullptr && hc_addressing != nullptr && hc_addressing(*stack)) {
            const char* prefix
                = parent != nullptr && parent->GetType() == kQVObjectTypeGroup ? "bkgnd" : "card";
            return QVStringFormat(&r_string, "%s %s", prefix, type);
        }
    }
    return QVStringCreateWithCString(type, &r_string);
}

bool QVObject::GetNamePropertyDefault(uint32_t form, QVStringRef& r_string) const
{
    return GetNameProperty(form, 0, r_string);
}

// The caller owns the string and gets one only on true. An object without a name is given by its
// type and id in the name forms, so a script still receives something it can use. Only the two
// cases that break out hold a type string, which is released at the end.
bool QVObject::GetNameProperty(uint32_t form, uint32_t part, QVStringRef& r_string) const
{
    QVStringRef type = nullptr;
    bool done = false;
    switch (form) {
    case kQVNameFormName:
    case kQVNameFormAbbreviatedName:
        if (QVNameIsEmpty(GetName())) return GetNameProperty(kQVNameFormAbbreviatedId, part, r_string);
        if (!CopyTypeString(type)) return false;
        done = QVStringFormat(&r_string, "%@ \"%@\"", type, GetName());
        break;
    case kQVNameFormShortName:
        if (QVNameIsEmpty(GetName())) return GetNameProperty(kQVNameFormAbbreviatedId, part, r_string);
        return QVStringCopy(QVNameGetString(GetName()), &r_string);
    case kQVNameFormId:
    case kQVNameFormShortId:
        return QVStringFormat(&r_string, "%u", m_id);
    case kQVNameFormAbbreviatedId:
        if (!CopyTypeString(type)) return false;
        done = QVStringFormat(&r_string, "%@ id %d", type, int32_t(m_id));
        break;
    case kQVNameFormLongName:
    case kQVNameFormLongId:
    case kQVNameFormLongNameWithoutFile:
        return GetLongName(form, part, r_string);
    default:
        return false;
    }
    QVValueRelease(type);
    return done;
}

// Describes the object and then asks its owner for the same form, so the text grows outward: type
// and name, "of", then the owner's own description. The chain ends at a stack, or at an object
// without an owner, which is a template.
bool QVObject::GetLongName(uint32_t form, uint32_t part, QVStringRef& r_string) const
{
    if (GetType() == kQVObjectTypeStack) {
        const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
        QVStringRef file = tree.get_file_name != nullptr ? tree.get_file_name(*this) : nullptr;
        // A stack with a file is named by it, unless the form leaves the file out; no owner is
        // asked then.
        if (file != nullptr && QVStringGetLength(file) > 0
            && form != kQVNameFormLongNameWithoutFile)
            return QVStringFormat(&r_string, "stack \"%@\"", file);
        if (tree.is_top_level == nullptr || tree.is_top_level(*this)) {
            if (QVNameIsEmpty(GetName())) return QVStringCopy(kQVEmptyString, &r_string);
            return QVStringFormat(&r_string, "stack \"%@\"", GetName());
        }
        if (QVNameIsEmpty(GetName())) return QVStringCopy(kQVEmptyString, &r_string);
        // From a stack inside another stack outward, the owner is asked for its long name whatever
        // form came in, and this stack is quoted by name rather than by id.
        form = kQVNameFormLongName;
    }

    QVObject* parent = m_parent.GetObject();
    QVAutoString type;
    if (!CopyTypeString(type.Out())) return false;
    if (parent == nullptr) {
        // "the template" and the type string with its first letter raised.
        const char* chars = GetTypeString();
        // A type of "control" gives "the templateControl". The test on the first character keeps
        // the pointer from moving past the end of an empty string.
        return QVStringFormat(&r_string, "the template%c%s",
            int(QVNativeCharUppercase(QVNativeChar(chars[0]))), chars[0] != 0 ? chars + 1 : "");
    }
    QVAutoString owner;
    if (!parent->GetNameProperty(form, part, owner.Out())) return false;
    if (form == kQVNameFormLongId || QVNameIsEmpty(GetName()))
        return QVStringFormat(&r_string, "%@ id %d of %@", type.Get(), int32_t(m_id), owner.Get());
    return QVStringFormat(&r_string, "%@ \"%@\" of %@", type.Get(), GetName(), owner.Get());
}

// Walks the object and its children anew on each call; nothing is remembered between calls.
uint32_t QVObject::ComputeMinimumFileVersion()
{
    QVMinimumFileVersionVisitor visitor;
    Visit(kQVVisitChildren | 4, 0, visitor);
    return visitor.GetVersion();
}

// The cache belongs to the stack, so this must run while the object can still find its stack and
// before its id changes.
void QVObject::UncacheId()
{
    QVObject* stack = GetStackObject();
    auto uncache = QVObjectTreeServicesGet().uncache_object_by_id;
    if (stack != nullptr && uncache != nullptr) uncache(*stack, this);
}

// A null stack is allowed and answers null, so callers can pass on the result of a lookup without
// testing it.
QVObject* QVObject::FindControlInStack(QVObject* stack, uint32_t type, uint32_t id)
{
    auto find = QVObjectTreeServicesGet().find_control_by_id;
    return stack != nullptr && find != nullptr ? find(*stack, type, id) : nullptr;
}

// Must not run while one of the list's handlers is executing: CloseLastCount() and
// SetScriptValue() call it only at script depth 0. The pointer is cleared in any case, so a second
// call does nothing.
void QVObject::DeleteHandlerList()
{
    auto remove = QVScriptServicesGet().delete_handler_list;
    if (m_handlerList != nullptr && remove != nullptr) remove(m_handlerList);
    m_handlerList = nullptr;
}
