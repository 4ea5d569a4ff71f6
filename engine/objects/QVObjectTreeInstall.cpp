// What the object base asks of stacks and controls, answered by the object
// tree's classes.

#include "QVObjectTree.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVBitmapEffects.h"
#include "QVControl.h"
#include "QVObjectProperties.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVScriptEngine.h"

#include "QVLayerServices.h"

#include "QVAutoValue.h"

namespace {

// The cast is unchecked: these two helpers rely on the caller passing an object that really is a
// stack. Any other object would be used through the wrong class, so every table entry that takes a
// stack has this as its precondition.
QVStack& AsStack(QVObject& stack)
{
    return static_cast<QVStack&>(stack);
}

const QVStack& AsStack(const QVObject& stack)
{
    return static_cast<const QVStack&>(stack);
}

// Marks the stack and, the first time only, the stack that owns it. The mark is set on the owner
// directly and not through this function, so it climbs one level and no further.
void NoteHoldsBehavior(QVObject& object)
{
    QVStack& stack = AsStack(object);
    // Read before the bit is set, since afterwards it would always seem to have been there. A
    // second call for the same stack finds it set and leaves the owner alone.
    bool had_it = (stack.GetStackState() & kQVStackStateHoldsBehavior) != 0;
    stack.SetStackStateBits(true, kQVStackStateHoldsBehavior);
    if (!had_it && !stack.IsTopLevel()) {
        QVStack* owner = stack.GetOwnerStack();
        if (owner != nullptr) owner->SetStackStateBits(true, kQVStackStateHoldsBehavior);
    }
}

} // namespace

void QVObjectTreeInstall()
{
    // The script engine lies below this layer, so it is installed before any of the table's
    // answers are in place.
    QVScriptEngineInstall();
    // Works on a copy of the current table, so entries that are not assigned below keep whatever
    // another layer has put there.
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    tree.new_object_id = [](QVObject& stack) { return AsStack(stack).NewObjectId(); };
    tree.find_card_by_id
        = [](QVObject& stack, uint32_t id) -> QVObject* { return AsStack(stack).FindCardById(id); };
    tree.find_control_by_id = [](QVObject& stack, uint32_t type, uint32_t id) {
        return AsStack(stack).FindControlById(type, id);
    };
    // Asks the open stacks in list order, and the first match wins: if stacks 2 and 3 both hold a
    // control with this id, the one in stack 2 is returned. Stack numbers start at 1, hence the
    // loop up to and including Count(). A control found by walking a stack's ring is also offered
    // to that stack's id cache on the way.
    tree.find_control_in_open_stacks = [](uint32_t type, uint32_t id) -> QVObject* {
        QVStackList& open = QVOpenStacks();
        for (uint32_t number = 1; number <= open.Count(); number++) {
            QVStack* stack = open.GetNthStack(number);
            QVObject* found = stack != nullptr ? stack->FindControlById(type, id) : nullptr;
            if (found != nullptr) return found;
        }
        return nullptr;
    };
    tree.uncache_object_by_id
        = [](QVObject& stack, QVObject* object) { AsStack(stack).UncacheObjectById(object); };
    tree.shows_invisibles = [](const QVObject& stack) { return AsStack(stack).ShowsInvisibles(); };
    tree.is_top_level = [](const QVObject& stack) { return AsStack(stack).IsTopLevel(); };
    tree.get_owner_stack
        = [](const QVObject& stack) -> QVObject* { return AsStack(stack).GetOwnerStack(); };
    tree.begin_script_access = [](QVObject& stack) { AsStack(stack).BeginScriptAccess(); };
    tree.end_script_access = [](QVObject& stack) { AsStack(stack).EndScriptAccess(); };
    tree.is_script_accessible
        = [](const QVObject& stack) { return AsStack(stack).IsScriptAccessible(); };
    tree.get_current_card
        = [](const QVObject& stack) -> QVObject* { return AsStack(stack).GetCurrentCard(); };
    // MenuMouseUp also hands back a text and a number. This interface has no place for them, so
    // they are dropped and only the return value goes on.
    tree.menu_mouse_up = [](QVObject& menu, uint32_t button) {
        QVAutoString text;
        uint32_t number = 0;
        return AsStack(menu).MenuMouseUp(button, text.Out(), number);
    };
    // Answers with the item and its submenu together or with neither: the item is returned only
    // when a submenu was found for it, so a caller can test either one.
    tree.get_menu_cascade = [](const QVObject& menu, QVObject*& r_submenu) -> QVObject* {
        // Cleared first, so the caller's pointer is defined whatever happens below.
        r_submenu = nullptr;
        // The card's own mouse focus, else the control the window's mouse
        // is over (which an item keeps while its submenu is open).
        QVCard* card = AsStack(menu).GetCurrentCard();
        QVObject* item = card != nullptr ? card->GetMouseFocusObject() : nullptr;
        if (item == nullptr) item = AsStack(menu).GetMouseControl();
        // The button layer fills this entry itself, so it may still be null; in that case no item
        // counts as having a submenu.
        auto cascade_menu = QVButtonServicesGet().get_cascade_menu;
        r_submenu = item != nullptr && cascade_menu != nullptr ? cascade_menu(*item) : nullptr;
        return r_submenu != nullptr ? item : nullptr;
    };
    tree.get_file_name = [](const QVObject& stack) { return AsStack(stack).GetFileName(); };
    tree.uses_hc_addressing = [](const QVObject& stack) { return AsStack(stack).IsHCAddressing(); };
    tree.uses_system_font = [](const QVObject& stack) { return AsStack(stack).UsesSystemFont(); };
    tree.note_holds_behavior = NoteHoldsBehavior;
    tree.reset_cursor = [](QVObject& stack, bool force) { AsStack(stack).ResetCursor(force); };
    // The layer mode and bitmap effects entries cast to QVControl without a check, so they must be
    // given controls, never cards or stacks.
    tree.get_layer_mode = [](const QVObject& control) {
        return static_cast<const QVControl&>(control).GetLayerMode();
    };
    tree.set_layer_mode = [](QVObject& control, uint8_t mode) {
        static_cast<QVControl&>(control).SetLayerModeValue(mode);
    };
    // A control without effects measures 0 bytes, and QVBitmapEffectsMeasure is not called for it.
    tree.measure_bitmap_effects = [](const QVObject& control) {
        const QVBitmapEffects* effects = static_cast<const QVControl&>(control).GetBitmapEffects();
        return effects != nullptr ? QVBitmapEffectsMeasure(effects) : 0u;
    };
    tree.write_bitmap_effects = [](const QVObject& control, QVObjectOutputStream& stream) {
        return QVBitmapEffectsWrite(static_cast<const QVControl&>(control).GetBitmapEffects(), stream);
    };
    // Reading gets the control's holder, not the effects pointer that measuring and writing use,
    // because it has to change what the control keeps.
    tree.read_bitmap_effects = [](QVObject& control, QVObjectInputStream& stream) {
        return QVBitmapEffectsRead(static_cast<QVControl&>(control).BitmapEffectsHolder(), stream);
    };
    tree.sort_cards = [](QVObject& stack, QVExecContext& context, bool descending,
                          uint32_t sort_type, QVExpression* key, bool marked_only) {
        return AsStack(stack).SortCards(context, descending, sort_type, key, marked_only);
    };
    tree.mark_cards_where
        = [](QVObject& stack, QVExecContext& context, QVExpression* condition, bool mark) {
              AsStack(stack).MarkCardsWhere(context, condition, mark);
          };
    // Find returns nothing through this entry; whatever it finds has to be learned from the
    // context or the stack.
    tree.find_text = [](QVObject& stack, QVExecContext& context, uint32_t mode, QVStringRef text,
                         QVExpression* field) { AsStack(stack).Find(context, mode, text, field); };
    tree.mark_cards_by_find = [](QVObject& stack, QVExecContext& context, uint32_t mode,
                                  QVStringRef text, QVExpression* field, bool mark) {
        AsStack(stack).MarkCardsByFind(context, mode, text, field, mark);
    };
    // The table keeps a pointer to the property table, not a copy of it.
    tree.object_property_table = &kQVObjectPropertyTable;
    tree.recompute_open_stack_fonts = []() { QVOpenStacks().RecomputeFontsAll(); };
    // Has to stay last: the assignments above only change the local copy, and callers see none of
    // them until this call.
    QVObjectTreeServicesInstall(tree);
}
