// Visibility, the interface locks, saving, compacting and the selection.

#include "QVVisibilityCommands.h"

#include "QVErrorNumbers.h"
#include "QVPropertyIds.h"
#include "QVStackNavigation.h"
#include "QVVisualEffectQueue.h"

#include "QVButton.h"
#include "QVField.h"
#include "QVSelectionList.h"

#include "QVStatement.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVEngineUtil.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVRedraw.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <string>

namespace {

// Asks the stack-file writer for its newest version.
constexpr uint32_t kNewestVersion = UINT32_MAX;


// A flag and not a count: one unlock undoes any number of locks. It is one value for the whole
// program, read through QVEngineIsColormapLocked.
bool s_colormapLocked = false;

// Null when there is no default stack or when the object is of another type; callers that use the
// stack test for it.
QVStack* DefaultStack()
{
    return dynamic_cast<QVStack*>(g_defaultStack.GetObject());
}

// Sets the property through SetProp, as a typed boolean value, and hands back its answer. An error
// may also be left in the context, which QVInterfaceExecSetObjectFlag tests as well.
bool SetBoolProperty(
    QVExecContext& context, QVObject* object, uint32_t part, uint32_t property, bool value)
{
    QVExecValue setting = QVExecValueMakeNone();
    setting.type = kQVExecValueTypeBool;
    setting.boolValue = value;
    return object->SetProp(context, part, property, nullptr, false, setting);
}

// Works from the stack down: its own group editing ends first, then the function calls itself for
// the substacks.
void StopEditingAll(QVStack& stack)
{
    if (stack.IsEditingGroup()) stack.StopEditingGroup();
    // FIXME: each control drops the data it keeps per card here once the
    // classes that keep any (fields, buttons) exist.
    QVRingForEach<QVStack>(stack.SubstacksRing(), [](QVStack& substack) {
        StopEditingAll(substack);
        return true;
    });
}

// Runs the effect statement, which queues its effect; false (the error
// recorded) when it failed.
bool RunEffect(QVExecContext& context, QVStatement& effect, uint32_t error)
{
    // The status it leaves is its own answer, whatever came before it.
    context.SetStatus(kQVExecStatusNormal);
    effect.Exec(context);
    // Any status other than normal counts as failure. The error thrown is the caller's, so show,
    // hide and unlock each report their own number.
    if (context.GetStatus() == kQVExecStatusNormal) return true;
    context.Throw(error);
    return false;
}

// The area an effect on the object plays over.
QVRectangle EffectArea(QVObject* object)
{
    auto* control = dynamic_cast<QVControl*>(object);
    return control != nullptr ? control->GetEffectiveRect() : object->GetRect();
}

// Changes the object's visibility with the screen locked, then plays the
// queued effects over its area.
void ChangeUnderEffect(QVExecContext& context, QVObject* object, uint32_t part, bool visible)
{
    // Measured once, before the change, so that the snapshot and the effects cover the same
    // rectangle.
    QVRectangle area = EffectArea(object);
    // What the window shows there now is the effects' first image.
    QVStack* stack = QVStackOf(*object);
    if (stack != nullptr) stack->CaptureSnapshot(area);
    // The lock keeps the changed object from being drawn before its effect. The unlock has to come
    // before the effects are played.
    QVRedrawLockScreen();
    SetBoolProperty(context, object, part, kQVPropertyVisible, visible);
    QVRedrawUnlockScreen();
    // The queue is played directly over the object's area rather than through the unlock that
    // plays effects over the saved effect area. A true answer means that the playing was aborted,
    // and becomes an execution error.
    if (QVVisualEffectQueuePlay(stack, area)) {
        context.Throw(kQVExecErrorAborted);
        return;
    }
    context.SetStatus(kQVExecStatusNormal);
}

bool MoveToPoint(QVExecContext& context, QVObject* object, uint32_t part, const QVPoint* point)
{
    // No point means nothing to move, which counts as success.
    if (point == nullptr) return true;
    QVExecValue location = QVExecValueMakeNone();
    location.type = kQVExecValueTypePoint;
    location.pointValue = { point->x, point->y };
    // The move can fail in two ways, by a false answer or by an error left in the context. Both
    // end in the error status below, so the callers see one kind of failure.
    if (object->SetProp(context, part, kQVPropertyLocation, nullptr, false, location)
        && !context.HasError())
        return true;
    context.SetStatus(kQVExecStatusError);
    return false;
}

// Called back by the redraw code with the saved effect area. The default stack is looked up when
// the effects play, not when the function is installed.
void PlayQueuedEffects(const QVRectangle& rect)
{
    QVVisualEffectQueuePlay(DefaultStack(), rect);
}

} // namespace

void QVInterfaceExecShowObject(
    QVExecContext& context, QVObject* object, uint32_t part, const QVPoint* point)
{
    // The move comes before the object is made visible, so it appears in its new place and not
    // first in the old one.
    QV_TRY_EXEC(MoveToPoint(context, object, part, point));
    SetBoolProperty(context, object, part, kQVPropertyVisible, true);
    context.SetStatus(kQVExecStatusNormal);
}

void QVInterfaceExecShowObjectWithEffect(QVExecContext& context, QVObject* object, uint32_t part,
    const QVPoint* point, QVStatement& effect)
{
    // A refused move fails as the plain form does, with 547.
    if (QVRedrawIsScreenLocked()) {
        // With the screen locked, the effect statement isn't run and nothing is queued; the object
        // moves and is shown as in the plain form.
        QVInterfaceExecShowObject(context, object, part, point);
        if (context.HasError()) context.Throw(kQVExecErrorShowObject);
        return;
    }
    // The move precedes both the effect and ChangeUnderEffect: a refused move queues no effect,
    // and the area measured there is the object's new place.
    if (!MoveToPoint(context, object, part, point)) return context.Throw(kQVExecErrorShowObject);
    QV_TRY_EXEC(RunEffect(context, effect, kQVExecErrorShowEffect));
    ChangeUnderEffect(context, object, part, true);
}

void QVInterfaceExecHideObjectWithEffect(
    QVExecContext& context, QVObject* object, uint32_t part, QVStatement& effect)
{
    if (QVRedrawIsScreenLocked()) {
        QVInterfaceExecHideObject(context, object, part);
        return;
    }
    // A failed effect statement ends here, with the object still visible.
    QV_TRY_EXEC(RunEffect(context, effect, kQVExecErrorHideEffect));
    ChangeUnderEffect(context, object, part, false);
}

void QVInterfaceExecHideObject(QVExecContext& context, QVObject* object, uint32_t part)
{
    SetBoolProperty(context, object, part, kQVPropertyVisible, false);
}

void QVInterfaceExecShowCards(QVExecContext&, uint32_t count)
{
    QVStack* stack = DefaultStack();
    // Showing 0 cards or having no default stack is no error; nothing happens.
    if (stack == nullptr || count == 0) return;
    // ShowCards takes 16 bits, so larger counts are held at 65535. A plain cast would turn 70000
    // into 4464.
    stack->ShowCards(count > UINT16_MAX ? UINT16_MAX : uint16_t(count));
}

void QVInterfaceExecShowAllCards(QVExecContext& context)
{
    QVStack* stack = DefaultStack();
    if (stack == nullptr) return;
    // The count goes through QVInterfaceExecShowCards, so its zero test and its 65535 limit hold
    // here too.
    QVInterfaceExecShowCards(context, stack->CountPassingCards(nullptr));
}

void QVInterfaceExecShowMarkedCards(QVExecContext& context)
{
    QVStack* stack = DefaultStack();
    if (stack == nullptr) return;
    // The filter must be set before the count is taken and stay set while the cards are shown,
    // since both steps should see the marked cards alone. It is cleared afterwards so that later
    // card navigation isn't limited; a new early return between the two would leave it on.
    stack->SetMarkedFilter();
    QVInterfaceExecShowCards(context, stack->CountPassingCards(nullptr));
    stack->ClearMarkedFilter();
}

namespace {

// Links are drawn underlined or not on every open stack.
void RedrawOpenStacks()
{
    // Stacks are numbered from 1, and the first number without a stack ends the walk.
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        stack->DirtyAll();
    }
}

} // namespace

void QVInterfaceExecShowGroups(QVExecContext&)
{
    // The flag changes before the stacks are marked for redrawing, so the new drawing finds the
    // new setting. Hiding follows the same order.
    g_properties.underline_links = true;
    RedrawOpenStacks();
}

void QVInterfaceExecHideGroups(QVExecContext&)
{
    g_properties.underline_links = false;
    RedrawOpenStacks();
}

void QVInterfaceExecShowMenuBar(QVExecContext&)
{
    // Without a screen the statement does nothing and raises no error. The other menu bar, task
    // bar and moves statements make the same test.
    if (QVScreenGet() != nullptr) QVScreenGet()->ShowMenuBar();
}

void QVInterfaceExecHideMenuBar(QVExecContext&)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->HideMenuBar();
}

void QVInterfaceExecShowTaskBar(QVExecContext&)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->ShowTaskBar();
}

void QVInterfaceExecHideTaskBar(QVExecContext&)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->HideTaskBar();
}

// The message box is the library's: the stack of that name found from the
// script's stack, opened as a palette.
void QVInterfaceExecShowMessageBox(QVExecContext& context)
{
    QVInterfaceShowMessageBox(context);
}

void QVInterfaceExecHideMessageBox(QVExecContext& context)
{
    QVInterfaceHideMessageBox(context);
}

void QVInterfaceExecLockCursor(QVExecContext&)
{
    g_properties.lock_cursor = true;
}

// The default stack shows its tool's cursor again.
void QVInterfaceExecUnlockCursor(QVExecContext&)
{
    // The lock is lifted first, so that ResetCursor runs with the cursor unlocked.
    g_properties.lock_cursor = false;
    QVObject* object = g_defaultStack.GetObject();
    // The type test, made after the null test, is what makes the static cast valid.
    if (object != nullptr && object->GetType() == kQVObjectTypeStack)
        static_cast<QVStack*>(object)->ResetCursor(true);
}

void QVInterfaceExecLockMenus(QVExecContext&)
{
    g_properties.lock_menus = true;
}

void QVInterfaceExecUnlockMenus(QVExecContext&)
{
    // The flag is cleared before the menu bar is updated, so the update runs with the menus
    // unlocked.
    g_properties.lock_menus = false;
    if (QVScreenGet() != nullptr) QVScreenGet()->UpdateMenubar();
}

void QVInterfaceExecLockMoves(QVExecContext&)
{
    // Unlike the cursor, menu and recent locks, this one is kept by the screen and not in
    // g_properties, so without a screen it isn't recorded.
    if (QVScreenGet() != nullptr) QVScreenGet()->SetLockMoves(true);
}

void QVInterfaceExecUnlockMoves(QVExecContext&)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->SetLockMoves(false);
}

void QVInterfaceExecLockRecent(QVExecContext&)
{
    g_properties.lock_recent = true;
}

void QVInterfaceExecUnlockRecent(QVExecContext&)
{
    // Clears the flag and does nothing more; cards visited under the lock aren't caught up on
    // here.
    g_properties.lock_recent = false;
}

void QVEngineExecLockColormap(QVExecContext&)
{
    s_colormapLocked = true;
}

void QVEngineExecUnlockColormap(QVExecContext&)
{
    s_colormapLocked = false;
}

bool QVEngineIsColormapLocked()
{
    return s_colormapLocked;
}

void QVInterfaceExecLockScreen(QVExecContext&)
{
    QVRedrawLockScreen();
}

void QVInterfaceExecUnlockScreen(QVExecContext&)
{
    QVRedrawUnlockScreenWithEffects();
}

void QVInterfaceExecUnlockScreenWithEffect(QVExecContext& context, QVStatement& effect)
{
    // The effect has to be queued before the unlock, because the unlock is what plays the queue.
    QV_TRY_EXEC(RunEffect(context, effect, kQVExecErrorUnlockEffect));
    QVRedrawUnlockScreenWithEffects();
}

void QVInterfaceExecLockScreenForEffect(QVExecContext&, const QVRectangle* rect)
{
    // A lock inside another lock leaves the effect area and the snapshot of the outer one as they
    // are, and just raises the count.
    if (!QVRedrawIsScreenLocked()) {
        QVRectangle area { 0, 0, 0, 0 };
        QVStack* stack = DefaultStack();
        // A given rectangle wins over the current card's. With neither a rectangle nor a current
        // card, the area stays empty at 0, 0, 0, 0.
        if (rect != nullptr)
            area = *rect;
        else if (stack != nullptr && stack->GetCurrentCard() != nullptr)
            area = stack->GetCurrentCard()->GetRect();
        QVRedrawSetEffectRect(area);
        // The effects start from what the default stack shows there now.
        if (stack != nullptr) stack->CaptureSnapshot(area);
    }
    // Locking comes last: the test above must see the state before this lock.
    QVRedrawLockScreen();
}

void QVInterfaceInstallEffectsPlayer()
{
    QVRedrawSetEffectsPlayer(PlayQueuedEffects);
}

bool QVInterfaceParseStackFileFormat(
    QVExecContext& context, QVStringRef format, uint32_t& r_version)
{
    // On success the version is in r_version and the context is untouched: "8.1" gives 8 * 1000 +
    // 1 * 100 = 8100.
    if (QVStackFileVersionParse(format, r_version)) return true;
    context.Throw(kQVExecErrorBadVersion);
    return false;
}

void QVInterfaceExecSaveStack(QVExecContext& context, QVObject* object, QVStringRef file,
    QVStringRef format, bool newest_format)
{
    // Cleared before anything can fail, so text left in "the result" by an earlier statement isn't
    // taken for this save's answer.
    context.ClearResult();
    // A refusal records error 679.
    QV_TRY_EXEC(context.EnsureDiskAccessIsAllowed());
    // Without a format the "stackfileversion" setting chooses.
    uint32_t version = newest_format ? kNewestVersion : g_properties.stack_file_version;
    // A format overwrites the version chosen above, so it also wins over newest_format. A bad one
    // stops the save before the stack is asked to write.
    if (format != nullptr && !QVInterfaceParseStackFileFormat(context, format, version)) return;
    // The cast isn't checked: the caller must pass a stack.
    auto* stack = static_cast<QVStack*>(object);
    stack->RequestSave(file != nullptr ? file : kQVEmptyString, version);
}

void QVEngineExecCompactStack(QVExecContext&, QVObject* object)
{
    // The caller must pass a stack here too, as the cast doesn't test the type.
    StopEditingAll(*static_cast<QVStack*>(object));
}

void QVInterfaceExecSelectEmpty(QVExecContext&)
{
    if (g_selectionList != nullptr) g_selectionList->Clear(true);
    QVField* active = QVFieldGetActive();
    // The selected objects are already cleared by now; without an active field there is no text
    // selection to give up.
    if (active == nullptr) return;
    active->Unselect();
    // The field gives up the focus of its card, and with it being active.
    QVStack* stack = QVStackOf(*active);
    if (QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr) card->FocusOut();
    // FocusOut may have changed the active field already, and it isn't called when the stack has
    // no current card. The comparison clears this field if it is still the active one and leaves
    // any other alone.
    if (QVFieldGetActive() == active) QVFieldSetActive(nullptr);
}

uint32_t QVInterfaceMenuLineStart(QVObject& button, uint32_t offset)
{
    const QVButton* menu = QVButtonOf(&button);
    QVStringRef text = menu != nullptr ? menu->GetMenuText() : kQVEmptyString;
    // An offset past the end counts as the end of the text, and an object that is no button has an
    // empty text and gives 0.
    uint32_t start = std::min(offset, QVStringGetLength(text));
    // Goes back until the unit before is a line feed. In "Cut\nCopy\nPaste" offset 6 goes back to
    // 4, the start of "Copy". Offset 3, the line feed itself, belongs to the line it ends and
    // gives 0.
    while (start > 0 && QVStringGetCharAtIndex(text, start - 1) != '\n')
        start--;
    return start;
}

void QVInterfaceExecEditMenuItem(
    QVExecContext&, QVObject* object, uint32_t line_start, uint32_t property, bool value)
{
    QVButton* button = QVButtonOf(object);
    if (button == nullptr) return;
    // Hilite is the one property tested for; any other is taken as disabled. There the sense is
    // that of the property, so true disables the item and false enables it.
    QVMenuItemEdit edit = property == kQVPropertyHilite
        ? (value ? QVMenuItemEdit::Hilite : QVMenuItemEdit::Unhilite)
        : (value ? QVMenuItemEdit::Disable : QVMenuItemEdit::Enable);
    button->EditMenuItem(line_start, edit);
}

void QVInterfaceExecSelectText(QVExecContext& context, QVObject* object, uint32_t preposition,
    bool whole, uint32_t start, uint32_t end)
{
    // An object that isn't open is refused, unless its id is 0.
    if (!object->IsOpen() && object->GetId() != 0) {
        context.Throw(kQVExecErrorCantSelect);
        return;
    }
    if (QVField* field = QVFieldOf(object)) {
        if (whole) {
            start = 0;
            end = INT32_MAX;
        }
        // Before and after shrink the range to an insertion point: 5 to 9 becomes 5 to 5 or 9 to
        // 9. Any other preposition keeps the range. This must follow the whole-text case, so that
        // "after" the whole text lands at its end.
        if (preposition == kQVSelectBefore) {
            end = start;
        } else if (preposition == kQVSelectAfter) {
            start = end;
        }
        // SelectText is given signed offsets, so large ones are held at INT32_MAX; a plain cast
        // would turn UINT32_MAX into -1.
        auto clamp = [](uint32_t offset) { return int32_t(std::min<uint32_t>(offset, INT32_MAX)); };
        field->SelectText(clamp(start), clamp(end));
        return;
    }
    if (QVButton* button = QVButtonOf(object)) {
        // The button's menu line holding the chunk's start becomes its history.
        if (whole) {
            // A button with an empty menu has no first line to choose, so its history is left
            // alone.
            if (!QVStringIsEmpty(button->GetMenuText())) button->SetMenuHistory(1);
            return;
        }
        // A button uses the chunk's start alone; the end and the preposition have no effect on it.
        button->SelectMenuLineAt(start);
        return;
    }
    context.Throw(kQVExecErrorNoTextObject);
}

void QVInterfaceExecSelectObjects(QVExecContext& context, QVObject* const* objects, uint32_t count)
{
    if (g_selectionList == nullptr) return;
    // The old selection is gone before the objects are tested, so a refusal doesn't bring it back.
    // A count of 0 simply empties the selection.
    g_selectionList->Clear(true);
    for (uint32_t index = 0; index < count; index++) {
        // Each object is tested just before it is added, and the first refusal ends the loop, so
        // the objects after it are neither tested nor added.
        if (!objects[index]->IsSelectable(false)) {
            context.Throw(kQVExecErrorCantSelect);
            return;
        }
        g_selectionList->Add(objects[index], true);
    }
}

bool QVInterfaceExecSetObjectFlag(
    QVExecContext& context, QVObject* object, uint32_t part, uint32_t property, bool value)
{
    // Both tests are needed for a true answer: the object must accept the property and the context
    // must hold no error.
    return SetBoolProperty(context, object, part, property, value) && !context.HasError();
}
