// The field answering the keyboard while it edits: the key messages a
// script sees first ("rawKeyDown", "returnInField", "enterInField",
// "tabKey" and the object's own "keyDown" and its kin), the key table's
// function for the key, and the functions that are not text edits:
// moving the insertion point (extending the selection with Shift), Return,
// Tab, focus moves, centring and the wheel, and the input-method
// composition.

#include "QVField.h"
#include "QVFieldKeys.h"

#include "QVParagraph.h"

#include "QVCard.h"
#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVGlobals.h"
#include "QVModeHooks.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVObjectHandle.h"
#include "QVRedraw.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <algorithm>

namespace {

// Key codes KeyDown tests itself, apart from the key table. Two runs are compared as ranges and
// rely on their codes being consecutive: left to down (0xFF51 to 0xFF54) takes in the four arrows,
// and wheel down to wheel left (0xFF1C to 0xFF1F) the four wheel steps.
enum : uint32_t {
    kKeyTab = 0xFF09,
    kKeyKeypadTab = 0xFF89,
    kKeyReturn = 0xFF0D,
    kKeyEnter = 0xFF8D,
    kKeyEscape = 0xFF1B,
    kKeyInsert = 0xFF63,
    kKeyLeft = 0xFF51,
    kKeyDown = 0xFF54,
    kKeyWheelDown = 0xFF1C,
    kKeyWheelUp = 0xFF1D,
    kKeyWheelRight = 0xFF1E,
    kKeyWheelLeft = 0xFF1F,
};

// The object state bit that has a field ignore keys.
constexpr uint32_t kStateIgnoresKeys = 0x2;
// The extra flag of a menu's list, which edits without the focus.
constexpr uint32_t kExtraFlagMenuList = 1u << 24;

// The composition in progress; one field composes at a time.
struct Composition {
    // Null while nothing is being composed; IsComposing compares it with the asking field. The
    // start counts from the beginning of the whole text, not of a paragraph.
    QVObjectHandle field;
    int32_t start = 0;
    int32_t length = 0;
    int32_t cursor = 0;
};

Composition& TheComposition()
{
    static Composition s_composition;
    return s_composition;
}

// The x that line-up and line-down moves keep.
int32_t& GoalX()
{
    // Shared by all fields and handed out by reference, so QVFieldSetGoalX writes through it.
    static int32_t s_goalX = 0;
    return s_goalX;
}

// An error counts as not handled here; KeyDown checks for errors separately where they matter.
bool IsHandled(QVExecStatus status)
{
    return status == kQVExecStatusNormal;
}

// A null text goes out as the empty string, so the handler still gets a parameter.
QVExecStatus SendWithText(QVField& field, const char* message, QVStringRef text)
{
    return field.MessageWithValue(QVNAME(message), text != nullptr ? text : kQVEmptyString);
}

QVExecStatus SendPlain(QVField& field, const char* message)
{
    return field.Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

// The script gets the code as signed decimal text: Tab, 0xFF09, arrives as "65289", and a code
// with the top bit set as a negative number. When the string cannot be made, the error answer
// counts as unhandled and the key carries on.
QVExecStatus SendKeyCode(QVField& field, uint32_t key)
{
    char digits[16];
    snprintf(digits, sizeof digits, "%ld", long(int32_t(key)));
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(digits, &text)) return kQVExecStatusError;
    const QVExecStatus status = SendWithText(field, "rawKeyDown", text);
    QVValueRelease(text);
    return status;
}

// Null when the field has no stack or the stack has no current card.
QVCard* CardOf(QVField& field)
{
    QVStack* stack = QVStackOf(field);
    return stack != nullptr ? stack->GetCurrentCard() : nullptr;
}

// Guards the default case of KeyDown's switch: a code refused here does nothing, though KeyDown
// still answers that the key was taken.
bool IsMovement(uint8_t code)
{
    return (code >= kQVFieldKeyLeft && code <= kQVFieldKeyLineEndToo && code != 41)
        || code == kQVFieldKeyStretchForward || code == 45 || code == kQVFieldKeyTextEnd
        || code == kQVFieldKeyTextStart;
}

// The paragraph's own moves (the others go by lines and points).
bool IsParagraphMove(uint8_t code)
{
    return (code >= kQVFieldKeyLeft && code <= kQVFieldKeyParagraphEnd)
        || code == kQVFieldKeyStretchBack || code == 41 || code == kQVFieldKeyStretchForward
        || code == 45;
}

// The answer is what QVParagraph::Move gives when a move runs out of its paragraph. These go on in
// the previous paragraph, the other nonzero ones in the next.
bool IsBackwardAnswer(int32_t answer)
{
    return answer == kQVFieldKeyBack || answer == kQVFieldKeyWordBack
        || answer == kQVFieldKeyParagraphStart || answer == kQVFieldKeyStretchBack;
}

} // namespace

// Answers true when the key is used up. Each message sent on the way can run a script that deletes
// the field, so after each one the handle is checked before a member is touched again; a deleted
// field answers true as well.
bool QVField::KeyDown(QVStringRef text, uint32_t key)
{
    if ((m_stateFlags & kStateIgnoresKeys) != 0) return false;
    // Wheel steps come before the messages and the focus test, so they scroll a field that is not
    // being edited.
    if (key >= kKeyWheelDown && key <= kKeyWheelLeft) return WheelScroll(key);
    QVObjectHandle self(this);
    const bool tab = key == kKeyTab || key == kKeyKeypadTab;
    const bool enter = key == kKeyEnter;
    const bool return_key = key == kKeyReturn;

    // 1. Tab, Return and Enter: the raw key first.
    if (tab || enter || return_key) {
        if (IsHandled(SendKeyCode(*this, key))) return true;
        if (!self.IsValid()) return true;
    }
    // 2. Return and Enter have messages of their own; every other key but
    // Tab goes through the object's key messages.
    if (return_key || enter) {
        const QVExecStatus status = SendPlain(*this, return_key ? "returnInField" : "enterInField");
        // Unlike the raw key, an error stops the key too: after a "returnInField" handler that
        // failed, no line break goes in.
        if (status == kQVExecStatusNormal || status == kQVExecStatusError) return true;
        if (!self.IsValid()) return true;
    } else if (!tab) {
        // With text_arrows off, an arrow key is left wholly to the base class and never moves the
        // insertion point.
        if (key >= kKeyLeft && key <= kKeyDown && !g_properties.text_arrows)
            return QVControl::KeyDown(text, key);
        if (QVControl::KeyDown(text, key)) return true;
        if (!self.IsValid()) return true;
    }

    // 3. Only the field that edits takes keys.
    const bool list = (m_flags & kQVFieldFlagList) != 0;
    // Besides the active field with a focused paragraph, a list gets through here without being
    // the active field.
    if (!((QVFieldGetActive() == this && m_focusedParagraph != nullptr) || list
            || (m_stateFlags & kExtraFlagMenuList) != 0))
        return false;

    // 4. The key's function.
    const uint16_t modifiers = g_modifierState;
    const bool shift = (modifiers & kQVModifierShift) != 0;
    const bool commands = (modifiers & (kQVModifierControl | kQVModifierOption)) != 0;
    // Shift with Insert is settled here because the tables have no shift column and their plain
    // Insert column holds 0.
    const uint8_t code = key == kKeyInsert && shift && !commands
        ? uint8_t(kQVFieldKeyPaste)
        : QVFieldLookupKeyFunction(QVFieldCurrentKeyTable(), key, QVFieldModifierIndex(modifiers));
    if (code != kQVFieldKeyNone) {
        // The composed text stays as ordinary text (no erase), so the function that follows works
        // on settled text and not on a provisional range.
        StopComposition(false, true);
    } else {
        // Control or Option with a key that has no function must not type its character; the key
        // is left to the caller.
        if (commands) return false;
        if (text != nullptr && QVStringGetLength(text) != 0) StopComposition(false, true);
    }
    // Escape has no row in either table. Without this line, an Escape that carried text would be
    // typed in by the case for keys with no function.
    if (key == kKeyEscape) return false;

    // 5. The function, most of them not in a locked field.
    const bool locked = (m_flags & kQVFieldFlagLockText) != 0;
    // In a locked field the editing cases change nothing but still answer true, so the key goes no
    // further. Copying, moving, scrolling and the focus moves work there as usual.
    switch (code) {
    case kQVFieldKeyNone:
        // A key with neither function nor text, such as a lone modifier, is not taken.
        if (text == nullptr || QVStringGetLength(text) == 0) return false;
        if (!locked) InsertTypedText(text);
        return true;
    case kQVFieldKeyDeleteBack:
    case 2:
    case kQVFieldKeyDeleteWordBack:
    case kQVFieldKeyDeleteForward:
    case kQVFieldKeyDeleteWordForward:
    case 6:
    case 7:
    case 8:
    case 9:
        if (!locked) DeleteByFunction(code);
        return true;
    case kQVFieldKeyUndo:
        if (!locked) QVUndoListUndo();
        return true;
    case kQVFieldKeyCut:
        if (!locked) KeyCut();
        return true;
    case kQVFieldKeyCopy:
        KeyCopy();
        return true;
    case kQVFieldKeyPaste:
        if (!locked) KeyPaste();
        return true;
    case kQVFieldKeyReturn:
        if (!locked) KeyReturn();
        return true;
    case kQVFieldKeyCutLine:
        return true;
    case kQVFieldKeyHelp:
        SendPlain(*this, "help");
        return true;
    case kQVFieldKeyTab:
        KeyTab(text);
        return true;
    case kQVFieldKeyFocusFirst:
    case kQVFieldKeyFocusLast:
    case kQVFieldKeyFocusNext:
    case kQVFieldKeyFocusPrevious:
        KeyFocusMove(code);
        return true;
    case kQVFieldKeyCenter:
        KeyCenter();
        return true;
    case kQVFieldKeyWheelUp:
    case kQVFieldKeyWheelDown:
    case kQVFieldKeyWheelRight:
    case kQVFieldKeyWheelLeft:
        return KeyScroll(code);
    case kQVFieldKeySelectAll:
        HideCursor();
        SelectOffsets(0, INT32_MAX, false);
        SendSelectionChanged();
        return true;
    default:
        if (IsMovement(code)) MoveByFunction(code);
        return true;
    }
}

bool QVField::KeyScroll(uint8_t code)
{
    // Indexed by the distance from kQVFieldKeyWheelUp, so the order here must match the order of
    // the four wheel codes: up, down, right, left.
    const uint32_t keys[] = { kKeyWheelUp, kKeyWheelDown, kKeyWheelRight, kKeyWheelLeft };
    return WheelScroll(keys[code - kQVFieldKeyWheelUp]);
}

// -- Return, Tab and focus moves.

void QVField::KeyReturn()
{
    if (m_focusedParagraph == nullptr) return;
    // An auto-tab field whose insertion line is its last visible one
    // passes the focus on instead.
    if ((m_flags & kQVFieldFlagAutoTab) != 0) {
        // The caret's rectangle is relative to its paragraph; adding the paragraph's top and the
        // content's top brings it into the same coordinates as m_rect.
        const QVRectangle cursor = m_focusedParagraph->GetCursorRect(-1, m_fixedHeight, false, 0);
        const int32_t top = GetContentTop() + m_focusedY + cursor.y - 1;
        const int32_t height = int32_t(cursor.height) + 2;
        // There must be room for this line and one more. With the field at 100, a text area of 60
        // and a line height of 20, a line at 115 stays (155 is within 160), while one at 125 gives
        // 165 and the focus moves on.
        if (m_rect.y + GetTextAreaHeight() < top + 2 * height) {
            KeyFocusMove(kQVFieldKeyFocusNext);
            return;
        }
    }
    {
        // Keeps the half-done split off the screen. Each way out of this block has to unlock
        // again.
        QVRedrawLockScreen();
        HideCursor();
        if (!DeleteSelection(false)) m_focusedParagraph->RemoveEmptyBlocks(nullptr);
        QVParagraph* paragraph = m_focusedParagraph;
        // Taken before the split, while the focused paragraph is still the one this offset belongs
        // to.
        const int32_t offset = FocusedOffset();
        // The split drops the paragraph's lines: its height is taken again
        // with the text's.
        QVParagraph* next = paragraph->SplitAtFocus();
        // Without a new paragraph there is no break to report, so "textChanged" is not sent.
        if (next == nullptr) {
            QVRedrawUnlockScreen();
            return;
        }
        next->SetFocusedIndex(0);
        QVFieldDeselectParagraph(*paragraph);
        Reflow(false);
        // The length is now that of the first half, and the 1 is the break itself: a paragraph
        // starting at offset 10 and cut after 4 characters puts the new one at 15.
        FocusParagraph(next, m_focusedY + paragraph->GetHeight(m_fixedHeight),
            offset + paragraph->GetLength() + 1);
        m_selectionFirst = nullptr;
        m_selectionLast = nullptr;
        RelayoutFocused(-1, true, true);
        // The records before point at offsets the break has moved.
        QVUndoListClear();
        ShowCursor(true, true);
        NoteTextChanged();
        QVRedrawUnlockScreen();
    }
    // Sent last, with the screen unlocked and the layout finished, since a handler may change or
    // delete the field.
    SendTextChanged();
}

void QVField::KeyTab(QVStringRef text)
{
    QVObjectHandle self(this);
    // The script has the first say; a handled "tabKey" neither inserts a tab nor moves the focus.
    if (IsHandled(SendWithText(*this, "tabKey", text))) return;
    if (!self.IsValid()) return;
    // A locked field cannot take the character, so there Tab moves the focus even with tab stops
    // set.
    if ((m_flags & kQVFieldFlagTabStops) != 0 && (m_flags & kQVFieldFlagLockText) == 0) {
        InsertTypedText(QVSTR("\t"));
        return;
    }
    const bool shift = (g_modifierState & kQVModifierShift) != 0;
    KeyFocusMove(shift ? kQVFieldKeyFocusPrevious : kQVFieldKeyFocusNext);
}

void QVField::KeyFocusMove(uint8_t code)
{
    QVCard* card = CardOf(*this);
    if (card == nullptr) return;
    // The card does the moving. Any code other than the three named falls to the previous object,
    // so callers must pass only focus codes.
    switch (code) {
    case kQVFieldKeyFocusFirst:
        card->FocusNextFrom(QVCard::FocusStart::AtEnd);
        break;
    case kQVFieldKeyFocusLast:
        card->FocusPreviousFrom(QVCard::FocusStart::AtEnd);
        break;
    case kQVFieldKeyFocusNext:
        card->FocusNext();
        break;
    default:
        card->FocusPrevious();
        break;
    }
}

void QVField::KeyCenter()
{
    if (m_focusedParagraph == nullptr) return;
    const QVRectangle cursor = m_focusedParagraph->GetCursorRect(-1, m_fixedHeight, false, 0);
    VScrollBy(int32_t(cursor.y) + m_focusedY - GetTextAreaHeight() / 2, true);
    UpdateScrollbars(true);
}

// -- Movement.

void QVField::MoveByFunction(uint8_t code)
{
    // Hidden before the focused index changes, while the caret still stands where it was drawn.
    HideCursor();
    QVParagraph* paragraph = m_focusedParagraph;
    if (paragraph == nullptr) return;
    if ((m_flags & kQVFieldFlagList) != 0) return ListMoveByFunction(code);
    const bool shift = (g_modifierState & kQVModifierShift) != 0;
    int32_t start = 0;
    int32_t end = 0;
    GetSelectedOffsets(start, end);
    // Without Shift, left and right only collapse a selection: from 3 to 8, left goes to 3 and
    // right to 8, with no further step.
    if (!shift && (code == kQVFieldKeyLeft || code == kQVFieldKeyRight) && start != end) {
        const int32_t at = code == kQVFieldKeyLeft ? start : end;
        SelectOffsets(at, at, false);
        ShowCursor(true, true);
        SendSelectionChanged();
        return;
    }
    // The fixed end of an extended selection: the end the focus is not at.
    const int32_t focus = FocusedOffset() + paragraph->GetFocusedIndex();
    // With 3 to 8 selected and the focus at 8, the anchor is 3, so Shift with right gives 3 to 9
    // and Shift with left 3 to 7. With nothing selected the anchor is the insertion point.
    const int32_t anchor = start == end ? focus : (focus == start ? end : start);

    // The target, as a paragraph and an index in it.
    QVParagraph* target = paragraph;
    // The paragraph, its top and its offset describe one place and must change together; a step
    // that moved only one would put the final offset in the wrong text.
    int32_t target_top = m_focusedY;
    int32_t target_offset = FocusedOffset();
    const int32_t fixed = m_fixedHeight;
    // Finds the index under a point and leaves it in the target paragraph. The paragraphs form a
    // ring, so the walk up stops at the head and the walk down at the paragraph whose next is the
    // head; without those tests it would go round.
    auto at_point = [&](int32_t x, int32_t y) {
        // y from the text's top: walk to the paragraph holding it.
        while (y < target_top && target != m_paragraphs) {
            target = target->GetPrevParagraph();
            target_top -= target->GetHeight(fixed);
            target_offset -= target->GetLength() + 1;
        }
        // A paragraph at 40 with height 20 ends at 60, so a y of 65 moves on to the next, whose
        // top is 60. Its length plus 1 for the break is added to the offset.
        while (y >= target_top + target->GetHeight(fixed) && target->GetNext() != m_paragraphs) {
            target_offset += target->GetLength() + 1;
            target_top += target->GetHeight(fixed);
            target = target->GetNextParagraph();
        }
        // Still above after the walk means above the first paragraph, which gives the start of the
        // text; below the last one gives its end.
        if (y < target_top) {
            target->SetFocusedIndex(0);
            return;
        }
        if (y >= target_top + target->GetHeight(fixed)) {
            target->SetFocusedIndex(target->GetLength());
            return;
        }
        int32_t index = 0;
        int32_t ignored = 0;
        target->IndexAtPoint(x, y - target_top, fixed, index, ignored, false, false);
        target->SetFocusedIndex(index);
    };
    const QVRectangle cursor = paragraph->GetCursorRect(-1, fixed, false, 0);
    // One line less than the text area, so that a line of the old page stays in view: 200 with
    // lines of 16 moves by 184.
    const int32_t page = GetTextAreaHeight() - GetEffectiveLineHeight();
    switch (code) {
    case kQVFieldKeyLineUp:
        // Four units past the caret's edge is enough to land in the neighbouring line. The x is
        // the kept one, not the caret's, so passing through a short line does not lose the column.
        at_point(GoalX(), m_focusedY + cursor.y - 4);
        break;
    case kQVFieldKeyLineDown:
        at_point(GoalX(), m_focusedY + cursor.y + cursor.height + 4);
        break;
    case kQVFieldKeyPageUp:
        at_point(GoalX(), m_focusedY + cursor.y - page);
        break;
    case kQVFieldKeyPageDown:
        at_point(GoalX(), m_focusedY + cursor.y + page);
        break;
    case kQVFieldKeyLineStart:
    case kQVFieldKeyLineStartToo:
    case kQVFieldKeyLineEnd:
    case kQVFieldKeyLineEndToo: {
        int32_t line_start = 0;
        int32_t line_end = 0;
        paragraph->GetLineRangeAt(paragraph->GetFocusedIndex(), line_start, line_end);
        const bool to_start = code == kQVFieldKeyLineStart || code == kQVFieldKeyLineStartToo;
        // Where a line wraps, its end can be the same index as the start of the next line, which
        // the index alone cannot tell apart. The paragraph's last line and empty lines have no
        // such doubt and are left out.
        if (!to_start && line_end < paragraph->GetLength() && line_end > line_start)
            paragraph->SetAffinity(0);
        paragraph->SetFocusedIndex(to_start ? line_start : line_end);
        break;
    }
    case kQVFieldKeyTextStart:
        target = static_cast<QVParagraph*>(m_paragraphs);
        target_top = FirstParagraphY();
        target_offset = 0;
        target->SetFocusedIndex(0);
        break;
    case kQVFieldKeyTextEnd: {
        int32_t index = 0;
        // The largest offset asks for the last paragraph; the call also fills in its top, and its
        // offset is then looked up from the paragraph.
        target = ParagraphAtOffset(INT32_MAX, index, target_top);
        target_offset = OffsetOfParagraph(target);
        target->SetFocusedIndex(target->GetLength());
        break;
    }
    default: {
        if (!IsParagraphMove(code)) return;
        // Zero means the move ended inside the paragraph. Anything else is the function to carry
        // on with in the neighbour; at either end of the text there is none, and the insertion
        // point stays in this paragraph.
        const int32_t answer = paragraph->Move(code, false);
        if (answer == 0) break;
        if (IsBackwardAnswer(answer)) {
            if (paragraph == m_paragraphs) break;
            target = paragraph->GetPrevParagraph();
            // Going back subtracts the new paragraph's measures, going forward adds the old one's,
            // which is why target is changed before the sums here and after them below.
            target_top -= target->GetHeight(fixed);
            target_offset -= target->GetLength() + 1;
            target->SetFocusedIndex(target->GetLength());
            // Crossing the break already is the one character of a plain step back, so only the
            // longer moves go on in the new paragraph.
            if (answer != kQVFieldKeyBack) target->Move(answer, true);
        } else {
            if (paragraph->GetNext() == m_paragraphs) break;
            target_offset += paragraph->GetLength() + 1;
            target_top += paragraph->GetHeight(fixed);
            target = paragraph->GetNextParagraph();
            target->SetFocusedIndex(0);
            if (answer != kQVFieldKeyForward) target->Move(answer, true);
        }
        break;
    }
    }
    const int32_t at = target_offset + target->GetFocusedIndex();
    if (shift) {
        // The offsets must be in order, and the last argument says that the moving end is the
        // first one: anchor 8 and target 5 give 5 to 8 with true.
        SelectOffsets(std::min(anchor, at), std::max(anchor, at), at < anchor);
        QVUndoListClear();
    } else {
        SelectOffsets(at, at, false);
    }
    const bool vertical = code == kQVFieldKeyLineUp || code == kQVFieldKeyLineDown;
    // Line up and line down alone pass false, being the moves that GoalX() is kept for; page moves
    // aim by it too but pass true.
    ShowCursor(true, !vertical);
    SendSelectionChanged();
}

// -- Composition.

bool QVField::IsComposing() const
{
    return TheComposition().field.GetObject() == this;
}

void QVField::StartComposition()
{
    Composition& composition = TheComposition();
    // Each update from the platform comes through here, so a running composition must keep its
    // range; resetting it would lose track of the provisional text to replace. If another field
    // was composing, this one takes the record over.
    if (IsComposing()) return;
    composition.field.SetObject(this);
    composition.start = 0;
    composition.length = 0;
    composition.cursor = 0;
}

void QVField::SetCompositionCursor(int32_t offset)
{
    if (IsComposing()) TheComposition().cursor = offset;
}

void QVField::GetCompositionRange(int32_t& r_start, int32_t& r_length) const
{
    // A field that is not composing reports an empty range at 0.
    r_start = r_length = 0;
    if (!IsComposing()) return;
    r_start = TheComposition().start;
    r_length = TheComposition().length;
}

void QVField::SetCompositionRange(int32_t start, int32_t length)
{
    if (!IsComposing()) return;
    TheComposition().start = start;
    TheComposition().length = length;
}

void QVField::DeleteCompositionText()
{
    Composition& composition = TheComposition();
    if (!IsComposing() || composition.length == 0 || m_paragraphs == nullptr) return;
    // The range becomes the selection and is deleted as one: start 5 and length 3 select 5 to 8.
    SelectOffsets(composition.start, composition.start + composition.length, false);
    if (HasTextSelection()) DeleteSelectedText(false);
    NoteTextChanged();
    // A zero length keeps a second call from deleting the text that now stands there; the start is
    // kept.
    composition.length = 0;
    composition.cursor = 0;
}

// Ends the composition, either dropping the provisional text (erase) or leaving it as ordinary
// text. With notify the input method is told as well. It does nothing when this field is not
// composing, so callers need not ask first.
void QVField::StopComposition(bool erase, bool notify)
{
    if (!IsComposing()) return;
    if (notify) QVModeConfigureIme(this, false, 0, 0);
    // Must come before the record is cleared, as DeleteCompositionText needs both the field and
    // the range in it.
    if (erase) {
        HideCursor();
        DeleteCompositionText();
        ShowCursor(true, true);
    }
    Composition& composition = TheComposition();
    composition.length = 0;
    composition.cursor = 0;
    composition.field.SetObject(nullptr);
}

// Gives the point at the bottom of the caret for a character of the composition, or for the
// composition's own cursor when the index is negative. An index past the composed length fails,
// with the point left at 0, 0.
bool QVField::GetCompositionPoint(QVPoint& r_point, int32_t index)
{
    r_point = { 0, 0 };
    if (!IsComposing() || m_paragraphs == nullptr) return false;
    const Composition& composition = TheComposition();
    if (index > composition.length) return false;
    if (index < 0) index = composition.cursor;
    QVParagraph* paragraph = m_focusedParagraph;
    int32_t at = -1;
    int32_t top = m_focusedY;
    // With nothing composed yet, the insertion point serves: the focused paragraph, with -1
    // standing for its focused index.
    if (composition.length != 0) {
        paragraph = ParagraphAtOffset(composition.start + index, at, top);
    }
    if (paragraph == nullptr) return false;
    const QVRectangle cursor = paragraph->GetCursorRect(at, m_fixedHeight, false, 0);
    const int32_t x = GetContentLeft() + cursor.x;
    const int32_t y = GetContentTop() + top + cursor.y + cursor.height;
    // The point holds 16 bits a side; in a long scrolled text 40000 would otherwise wrap round to
    // -25536.
    r_point = { int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)) };
    return true;
}

int32_t QVFieldGoalX()
{
    return GoalX();
}

void QVFieldSetGoalX(int32_t x)
{
    GoalX() = x;
}

// The platform's composition reaches the active field: while it lasts each
// update replaces the provisional text; its end commits what it gives,
// which changes the text without an undo record, so the undo list's
// offsets would point at other text: the list is cleared.
void QVFieldTakeComposition(bool composing, uint32_t cursor, const QVChar* chars, uint32_t count)
{
    QVField* field = QVFieldGetActive();
    // Without an active field, or with a locked one, the composition is dropped.
    if (field == nullptr || (field->GetFlags() & kQVFieldFlagLockText) != 0) return;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(chars, count, &text)) return;
    // Inserting text can lead to scripts that delete the field, so it is checked before each later
    // use.
    QVObjectHandle held(field);
    field->StartComposition();
    if (count == 0) {
        // An empty update takes the provisional text away. If the platform is still composing, a
        // fresh record is started for what comes next.
        field->StopComposition(true, false);
        if (composing && held.IsValid()) field->StartComposition();
    } else {
        field->InsertTypedText(text);
    }
    if (held.IsValid()) {
        if (composing) {
            // Set after the insertion, once the text the cursor refers to is in place.
            field->SetCompositionCursor(int32_t(cursor));
        } else {
            // The inserted text stays. After an empty last update the composition has already
            // ended and this does nothing.
            field->StopComposition(false, false);
            QVUndoListClear();
        }
    }
    QVValueRelease(text);
}
