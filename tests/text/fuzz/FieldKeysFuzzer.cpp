// Plays arbitrary keys, clicks, drags, undos and compositions into an open,
// focused field of two paragraphs: each two bytes of the input are a step
// (an operation and its argument). After every step the field must hold
// together: each paragraph sound, the text height the paragraphs' heights
// added up, the selection inside the text and the focused paragraph one of
// the shown ones.

#include "FuzzEngineSetup.h"
#include "TextInvariants.h"

#include "QVField.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVInputEvents.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

namespace {

// Builds a stack with one card and one field under a dispatcher of its own, replays the input on
// the open field, then takes everything down again. The first byte picks the field's flags; each
// later pair goes to Step, which calls the stack, the field or the undo list directly, and
// CheckField runs after it. Modifiers, mouse point and mouse button travel through globals, so a
// press in one step lasts into later ones and must be reset at the end. A broken rule traps, which
// ends the run as a crash.
void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

const uint32_t kKeys[] = { 'a', 'Z', ' ', 0xFF0D, 0xFF8D, 0xFF08, 0xFFFF, 0xFF51, 0xFF52, 0xFF53,
    0xFF54, 0xFF50, 0xFF57, 0xFF55, 0xFF56, 0xFF09, 0xFF63, 0xFF1C, 0xFF1D, 0xFF1E, 0xFF1F,
    0x1004FF65, 'z', 'x', 'c', 'v', 'e', 'k', 0xFF1B, '\t' };

// Gathers lengths, heights and the focused paragraph in one walk, then compares the totals with
// what the field reports. Having no focused paragraph at all is accepted.
void CheckField(QVField& field)
{
    // Starts at -1 because each paragraph adds its length plus one for a break, and no break
    // follows the last. The starting text gives -1 + 23 + 4 = 26: 22 units, a break and 3 units.
    int64_t length = -1;
    int64_t heights = 0;
    bool focused_shown = field.GetFocusedParagraph() == nullptr;
    QVEachParagraph(field.GetShownParagraphs(), [&](QVParagraph& paragraph) {
        Check(QVTextParagraphFault(paragraph).empty());
        length += paragraph.GetLength() + 1;
        heights += paragraph.GetHeight(field.GetFixedHeight());
        if (&paragraph == field.GetFocusedParagraph()) focused_shown = true;
        return true;
    });
    Check(focused_shown);
    Check(heights == field.GetTextHeight());
    int32_t start = 0;
    int32_t end = 0;
    field.GetSelectedOffsets(start, end);
    Check(0 <= start && start <= end && end <= length);
}

// Turns a text offset into a point just inside the cursor rectangle there, halfway down its
// height, so that clicks land on text rather than on an edge. An offset with no paragraph gives
// the point 0, 0.
QVPoint PointOf(QVField& field, int32_t offset)
{
    int32_t index = 0;
    int32_t top = 0;
    int32_t start = 0;
    QVParagraph* paragraph = field.LocateOffset(offset, index, top, start);
    if (paragraph == nullptr) return { 0, 0 };
    const QVRectangle rect = paragraph->GetCursorRect(index, field.GetFixedHeight(), false, 0);
    return { int16_t(field.GetContentLeft() + rect.x + 1),
        int16_t(field.GetContentTop() + top + rect.y + rect.height / 2) };
}

void Step(QVStack& stack, QVField& field, uint8_t operation, uint8_t argument)
{
    // The top three bits are the modifiers, but the whole byte also picks the key: argument 65
    // gives modifiers 2 and entry 65 % 30 = 5.
    const uint16_t modifiers = uint16_t((argument >> 5) & 7);
    switch (operation % 8) {
    case 0:
    case 1:
    case 2: {
        const uint32_t key = kKeys[argument % (sizeof kKeys / sizeof kKeys[0])];
        QVStringRef text = nullptr;
        // Keys below 0x100 carry their own character as text; the rest go down with the empty
        // string.
        if (key < 0x100) {
            const QVChar unit = QVChar(key);
            if (!QVStringCreateWithChars(&unit, 1, &text)) return;
        } else {
            // Retained so that the release after KeyDown is balanced on both branches.
            text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        }
        g_modifierState = modifiers;
        stack.KeyDown(text, key);
        g_modifierState = 0;
        QVValueRelease(text);
        return;
    }
    case 3:
        // The fields of the argument overlap: the low six bits are the offset, and bit 4 of them
        // also asks for a double click. So 20 double-clicks at offset 20, while 5 clicks once at
        // offset 5.
        g_mousePoint = PointOf(field, argument % 64);
        g_modifierState = modifiers & (kQVModifierShift | kQVModifierControl);
        // Stays 1 until a step of case 5, so the moves in between are drags.
        g_mouseButtonState = 1;
        if ((argument & 0x10) != 0)
            field.MouseDoubleDown(1);
        else
            field.MouseDown(1);
        g_modifierState = 0;
        return;
    case 4: {
        const QVPoint point = PointOf(field, argument % 64);
        // Shifts the point sideways by -60, -20, 20 or 60, so a drag can also leave the text or
        // the field. No press is needed first.
        g_mousePoint = { int16_t(point.x + (argument & 3) * 40 - 60), point.y };
        field.MouseMove(g_mousePoint.x, g_mousePoint.y);
        return;
    }
    case 5:
        g_mouseButtonState = 0;
        field.MouseUp(1, false);
        return;
    case 6:
        QVUndoListUndo();
        return;
    // Composition calls come in whatever order the input gives, so a stop or a cursor move may
    // arrive with no composition started.
    default: {
        switch (argument % 4) {
        case 0:
            field.StartComposition();
            return;
        case 1: {
            const QVChar units[] = { 0x304B, 'b', 0x3093 };
            QVStringRef text = nullptr;
            // Takes one to three units: argument 9 gives one, 1 gives two and 5 gives three.
            if (!QVStringCreateWithChars(units, 1 + argument % 3, &text)) return;
            field.InsertTypedText(text);
            QVValueRelease(text);
            return;
        }
        case 2:
            field.StopComposition((argument & 4) != 0, true);
            return;
        default:
            field.SetCompositionCursor(argument % 3);
            return;
        }
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bounds the work, since each step walks every shown paragraph: 2048 bytes are at most 1023
    // steps.
    if (size > 2048) return 0;
    // The dispatcher is a global, so the old one is kept and put back before this one is deleted.
    QVObject* saved_dispatcher = g_dispatcher;
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;
    auto* stack = new QVStack;
    stack->SetNameFromCString("Keys");
    stack->SetIdValue(1);
    stack->SetRectValue({ 0, 0, 400, 300 });
    dispatcher->AppendStack(stack);
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    card->SetRectValue({ 0, 0, 400, 300 });
    stack->AppendCard(card);
    stack->SetCurrentCard(card);
    auto* field = new QVField;
    field->SetIdValue(stack->NewObjectId());
    field->SetParent(stack);
    field->SetRectValue({ 10, 10, 120, 60 });
    stack->AddControl(field);
    // The stack holds the field and the card only refers to it by id, so the id must be set before
    // this.
    card->AppendReference(field->GetId());
    // Each bit of the first byte adds to the flags already there, so the modes combine freely.
    // Empty input leaves them all off and still runs the setup and one check.
    if (size > 0 && (data[0] & 1) != 0) field->SetFlagsValue(field->GetFlags() | kQVFieldFlagTabStops);
    if (size > 0 && (data[0] & 2) != 0) field->SetFlagsValue(field->GetFlags() | kQVFieldFlagAutoTab);
    if (size > 0 && (data[0] & 4) != 0) field->SetScrollbarShown(QVScrollbarAxis::Vertical, true);
    // A list field, with its hilite modes.
    if (size > 0 && (data[0] & 8) != 0)
        field->SetFlagsValue(field->GetFlags() | kQVFieldFlagList | kQVFieldFlagLockText);
    if (size > 0 && (data[0] & 16) != 0)
        field->SetFlagsValue(field->GetFlags() | kQVFieldFlagMultipleHilites);
    if (size > 0 && (data[0] & 32) != 0)
        field->SetFlagsValue(
            field->GetFlags() | kQVFieldFlagNonContiguousHilites | kQVFieldFlagToggleHilites);
    {
        auto* record = new QVFieldCardData(card->GetId());
        QVListNode* ring = nullptr;
        for (const char* line : { "the first line of text", "two" }) {
            auto* paragraph = new QVParagraph;
            QVStringRef text = nullptr;
            if (QVStringCreateWithCString(line, &text)) paragraph->SetText(text);
            QVValueRelease(text);
            paragraph->AppendTo(ring);
        }
        record->SetParagraphs(ring);
        field->SetCardData(record, card->GetId());
    }
    field->Open();
    card->Open();
    stack->SetKeyFocusControl(field);
    CheckField(*field);
    for (size_t at = 1; at + 1 < size; at += 2) {
        Step(*stack, *field, data[at], data[at + 1]);
        CheckField(*field);
    }
    // The input may end between a press and its release; without these resets the next input would
    // start with the button down.
    g_modifierState = 0;
    g_mouseButtonState = 0;
    field->StopComposition(false, false);
    // The undo list is shared rather than owned by this stack, so it is emptied while the field
    // still exists.
    QVUndoListClear();
    stack->SetKeyFocusControl(nullptr);
    card->Close();
    // The field was opened on its own as well as through its card's opening, so it is closed until
    // no open is left.
    while (field->IsOpen())
        field->Close();
    dispatcher->RemoveStack(stack);
    delete stack;
    g_dispatcher = saved_dispatcher;
    delete dispatcher;
    return 0;
}
