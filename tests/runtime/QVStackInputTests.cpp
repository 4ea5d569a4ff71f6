// Input events through a stack: the card hands the mouse to the control
// under it ("mouseEnter", "mouseMove", "mouseLeave") and sends its own
// messages when no control takes an event; tabbing moves the key focus;
// a script that moves or shows a control under the mouse has the card
// look again, and hiding the focused control takes the focus from it; the
// arrow keys go from card to card and through the recent cards;
// mnemonics click their button; popping from an empty pushed list goes to
// the home stack.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVButtonServices.h"
#include "QVControls.h"
#include "QVCardHistory.h"
#include "QVEditingServices.h"
#include "QVStackList.h"
#include "QVInputEvents.h"
#include "QVTooltip.h"

#include "QVSelectionList.h"

#include "QVClipboard.h"
#include "QVDispatcher.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVFont.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace {

using screen_test::Output;

// Handlers that put "<who>:<message> <parameters>" and do not pass.
std::string Recorder(const std::string& who, const std::vector<std::string>& messages)
{
    std::string script;
    for (const std::string& message : messages)
        script += "on " + message + " a, b\n  local t\n  put \"" + who + ":" + message
            + "\" into t\n  if a is not empty then put space & a after t\n"
              "  if b is not empty then put space & b after t\n  put t\nend "
            + message + "\n";
    return script;
}

const std::vector<std::string> kMouseMessages = { "mouseEnter", "mouseLeave", "mouseMove",
    "mouseDown", "mouseUp", "mouseRelease", "mouseDoubleDown", "mouseDoubleUp", "focusIn",
    "focusOut" };

// A stack "Main" with cards c1 to c3 in the dispatcher, open; card 1 shows
// buttons b1 at (10, 10, 40, 20) and b2 at (100, 10, 40, 20), both visible
// and with traversalOn. The card and the buttons record their messages.
struct InputTree {
    InputTree()
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        m_savedTool = g_properties.tool;
        g_properties.tool = uint32_t(QVTool::Browse);
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        for (int index = 1; index <= 3; index++) {
            auto* card = new QVCard;
            card->SetIdValue(stack->NewObjectId());
            card->SetNameFromCString(("c" + std::to_string(index)).c_str());
            card->SetRectValue({ 0, 0, 400, 300 });
            stack->AppendCard(card);
            cards.push_back(card);
        }
        message_test::SetObjectScript(cards[0], Recorder("card", kMouseMessages));
        const QVRectangle rects[] = { { 10, 10, 40, 20 }, { 100, 10, 40, 20 } };
        for (int index = 0; index < 2; index++) {
            auto* button = new TestControl;
            std::string name = "b" + std::to_string(index + 1);
            button->SetIdValue(stack->NewObjectId());
            button->SetNameFromCString(name.c_str());
            button->SetRectValue(rects[index]);
            button->SetFlagOn(kQVObjectFlagVisible | kQVObjectFlagTraversalOn);
            stack->AddControl(button);
            cards[0]->AppendReference(button->GetId());
            message_test::SetObjectScript(button, Recorder(name, kMouseMessages));
            buttons.push_back(button);
        }
        g_defaultStack = QVObjectHandle(stack);
        EXPECT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
    }
    ~InputTree()
    {
        stack->Close();
        g_properties.tool = m_savedTool;
        g_mouseButtonState = 0;
        g_modifierState = 0;
        g_mouseObject.SetObject(nullptr);
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    InputTree(const InputTree&) = delete;
    InputTree& operator=(const InputTree&) = delete;

    std::string CurrentCard() const { return NameOf(stack->GetCurrentCard()->GetName()); }

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    std::vector<QVCard*> cards;
    std::vector<QVControl*> buttons;

private:
    QVObject* m_savedDispatcher { nullptr };
    uint32_t m_savedTool { 0 };
    bool m_ownsScreen { false };
};

} // namespace

TEST(QVCardInput, TheMouseGoesToTheControlUnderIt)
{
    InputTree tree;
    // The card's own tracking, as the stack's window input passes it on.
    QVCard* card = tree.cards[0];
    struct Step {
        int32_t x;
        int32_t y;
        const char* output;
    };
    // Over the empty card, into b1, within b1, across to b2, and off again.
    const Step kSteps[] = {
        { 5, 5, "card:mouseMove 5 5" },
        { 20, 15, "b1:mouseEnter|b1:mouseMove 20 15" },
        { 21, 16, "b1:mouseMove 21 16" },
        { 110, 15, "b1:mouseLeave|b2:mouseEnter|b2:mouseMove 110 15" },
        { 300, 200, "b2:mouseLeave|card:mouseMove 300 200" },
    };
    for (const Step& step : kSteps) {
        Output output;
        card->MouseMove(step.x, step.y);
        EXPECT_EQ(output.Text(), step.output) << step.x << "," << step.y;
    }
    EXPECT_EQ(g_mouseObject.GetObject(), nullptr);
}

// A script that moves, hides or shows a control changes what the unmoved
// mouse is over: the control that held the mouse and no longer lies under
// it is left, a control shown under it is entered, and a control under the
// mouse that changes its layer has the stack look again. Moving a control
// that does not hold the mouse, or one that stays under it, sends nothing.
TEST(QVCardInput, ScriptsThatMoveOrShowControlsUnderTheMouseSendItAgain)
{
    struct Case {
        int16_t x;
        int16_t y;
        bool mouse_stack;
        const char* script;
        const char* output;
    };
    const Case kCases[] = {
        { 20, 15, true, "set the left of button \"b1\" to 200", "b1:mouseLeave|card:mouseMove 20 15" },
        { 20, 15, true, "set the rect of button \"b1\" to 0,0,5,5", "b1:mouseLeave|card:mouseMove 20 15" },
        { 20, 15, true, "set the width of button \"b1\" to 30", "" },
        { 20, 15, true, "hide button \"b1\"", "b1:mouseLeave|card:mouseMove 20 15" },
        { 20, 15, true, "set the visible of button \"b1\" to false", "b1:mouseLeave|card:mouseMove 20 15" },
        { 20, 15, true, "set the loc of button \"b2\" to 20,15", "" },
        { 20, 15, true, "hide button \"b2\"", "" },
        { 20, 15, false, "hide button \"b1\"", "" },
        { 20, 15, false, "set the left of button \"b1\" to 200", "" },
        { 300, 200, true,
            "hide button \"b2\"\n  set the loc of button \"b2\" to 300,200\n  show button \"b2\"",
            "b2:mouseEnter|b2:mouseMove 300 200" },
        { 20, 15, true,
            "set the layer of button \"b1\" to 2\n  set the loc of button \"b2\" to 20,15\n"
            "  set the layer of button \"b2\" to 2",
            "b1:mouseMove 20 15|b1:mouseLeave|b2:mouseEnter|b2:mouseMove 20 15" },
        { 20, 15, true,
            "set the loc of button \"b2\" to 20,15\n  relayer button \"b1\" to front of this card",
            "b1:mouseMove 20 15" },
        { 20, 15, true,
            "set the loc of button \"b2\" to 20,15\n  relayer button \"b2\" before button \"b1\"\n"
            "  relayer button \"b2\" to front of this card",
            "b1:mouseMove 20 15|b1:mouseLeave|b2:mouseEnter|b2:mouseMove 20 15" },
        { 300, 200, true, "relayer button \"b1\" to front of this card", "" },
        { 5, 5, true, "create button \"b3\"", "card:mouseEnter|card:mouseMove 5 5" },
        { 300, 200, true, "create button \"b3\"", "" },
        { 5, 5, true, "create invisible button \"b3\"", "" },
        { 20, 15, true, "hide button \"b1\"\n  show button \"b1\"",
            "b1:mouseLeave|card:mouseMove 20 15|b1:mouseEnter|b1:mouseMove 20 15" },
    };
    // New buttons are copies of a template at 0,0,40,20; with no handler
    // of their own, their mouse messages reach the card.
    QVObject* saved_template = g_templates.button;
    g_templates.button = QVControlsMakeTemplate(kQVObjectTypeButton);
    ASSERT_NE(g_templates.button, nullptr);
    g_templates.button->SetRectValue({ 0, 0, 40, 20 });
    for (const Case& test : kCases) {
        InputTree tree;
        message_test::SetObjectScript(tree.stack, std::string("on m\n  ") + test.script + "\nend m\n");
        g_mouseStack.SetObject(tree.stack);
        g_mousePoint = { test.x, test.y };
        {
            Output entering;
            tree.stack->MouseMove(test.x, test.y);
        }
        if (!test.mouse_stack) g_mouseStack.SetObject(nullptr);
        Output output;
        tree.stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        EXPECT_EQ(output.Text(), test.output) << test.script;
        g_mouseStack.SetObject(nullptr);
        g_mousePoint = { 0, 0 };
    }
    delete g_templates.button;
    g_templates.button = saved_template;
}

TEST(QVCardInput, PressesAndReleasesGoToTheControlOrTheCard)
{
    InputTree tree;
    QVCard* card = tree.cards[0];
    {
        // The button is not a class that takes presses: the card hears of
        // it; the release goes to the button under the mouse.
        Output output;
        card->MouseMove(20, 15);
        g_mouseButtonState = 1;
        EXPECT_TRUE(card->MouseDown(1));
        EXPECT_TRUE(card->IsMouseGrabbed());
        g_mouseButtonState = 0;
        EXPECT_TRUE(card->MouseUp(1, false));
        EXPECT_FALSE(card->IsMouseGrabbed());
        EXPECT_EQ(output.Text(), "b1:mouseEnter|b1:mouseMove 20 15|card:mouseDown 1");
    }
    {
        // On the empty card: "mouseDown" and "mouseUp" with the button; a
        // quick click that is over already is released at once.
        Output output;
        card->MouseMove(300, 200);
        g_mouseButtonState = 0;
        EXPECT_TRUE(card->MouseDown(1));
        EXPECT_FALSE(card->MouseDown(3)) << "other buttons are not taken";
        EXPECT_TRUE(card->MouseUp(3, true));
        EXPECT_EQ(output.Text(),
            "b1:mouseLeave|card:mouseMove 300 200|card:focusOut|card:mouseDown 1|card:mouseUp 1|"
            "card:mouseDown 3|card:mouseRelease 3");
    }
    {
        // Double clicks on a control are its own.
        Output output;
        card->MouseMove(110, 15);
        EXPECT_TRUE(card->MouseDoubleDown(1));
        EXPECT_EQ(output.Text(), "b2:mouseEnter|b2:mouseMove 110 15|b2:mouseDoubleDown 1|"
                                 "b2:mouseDoubleUp 1");
    }
    {
        // Under a tool that makes nothing yet the press is not taken.
        Output output;
        card->MouseMove(300, 200);
        g_properties.tool = uint32_t(QVTool::Lasso);
        EXPECT_FALSE(card->MouseDown(1));
        card->MouseUp(1, false);
        g_properties.tool = uint32_t(QVTool::Browse);
    }
    {
        // Leaving the window leaves the control under the mouse.
        Output output;
        card->MouseMove(20, 15);
        card->MouseLeave();
        EXPECT_EQ(output.Text(), "b1:mouseEnter|b1:mouseMove 20 15|b1:mouseLeave");
        EXPECT_EQ(g_mouseObject.GetObject(), nullptr);
    }
}

TEST(QVCardInput, TabbingMovesTheKeyFocus)
{
    InputTree tree;
    QVCard* card = tree.cards[0];
    auto output = std::make_unique<Output>();
    EXPECT_TRUE(tree.stack->FocusNext());
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[0]);
    EXPECT_TRUE(tree.stack->FocusNext());
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[1]);
    EXPECT_TRUE(tree.stack->FocusNext());
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[0]) << "the walk wraps round";
    EXPECT_TRUE(tree.stack->FocusPrevious());
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[1]);
    // Losing and getting back the focus restores the same control.
    card->FocusOut();
    EXPECT_EQ(card->GetKeyFocusObject(), nullptr);
    card->FocusIn();
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[1]);
    EXPECT_EQ(output->Text(),
        "b1:focusIn|b1:focusOut|b2:focusIn|b2:focusOut|b1:focusIn|b1:focusOut|b2:focusIn|"
        "b2:focusOut|b2:focusIn");
    // With every control refusing it, the card gets "focusIn".
    for (QVControl* button : tree.buttons)
        button->SetFlagOff(kQVObjectFlagTraversalOn);
    card->FocusOut();
    output.reset();
    Output refused;
    EXPECT_TRUE(card->FocusNextFrom(QVCard::FocusStart::AtEnd));
    EXPECT_EQ(refused.Text(), "card:focusIn");
    // Giving the focus to a control: the focused one loses it first.
    for (QVControl* button : tree.buttons)
        button->SetFlagOn(kQVObjectFlagTraversalOn);
    Output given;
    tree.stack->SetKeyFocusObject(tree.buttons[0]);
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[0]);
    tree.stack->SetKeyFocusObject(tree.buttons[1]);
    EXPECT_EQ(card->GetKeyFocusObject(), tree.buttons[1]);
    EXPECT_EQ(given.Text(), "b1:focusIn|b1:focusOut|b2:focusIn");
    // A cantModify stack does not move the focus.
    tree.stack->SetFlagOn(kQVStackFlagCantModify);
    EXPECT_FALSE(tree.stack->FocusNext());
}

TEST(QVStackInput, ArrowKeysGoFromCardToCard)
{
    struct Case {
        uint32_t key;
        uint16_t modifiers;
        const char* card;
    };
    // From c1: previous wraps to the last card; with control, the first and
    // the last card.
    const Case kCases[] = {
        { kQVKeyRight, 0, "c2" },
        { kQVKeyLeft, 0, "c3" },
        { kQVKeyRight, kQVModifierControl, "c3" },
        { kQVKeyLeft, kQVModifierControl, "c1" },
    };
    for (const Case& test : kCases) {
        InputTree tree;
        g_modifierState = test.modifiers;
        EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), test.key));
        EXPECT_EQ(tree.CurrentCard(), test.card) << test.key << " " << test.modifiers;
    }
    InputTree tree;
    // Up and down step through the recent cards.
    tree.stack->KeyDown(QVSTR(""), kQVKeyRight);
    tree.stack->KeyDown(QVSTR(""), kQVKeyRight);
    EXPECT_EQ(tree.CurrentCard(), "c3");
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyUp));
    EXPECT_EQ(tree.CurrentCard(), "c2");
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyDown));
    EXPECT_EQ(tree.CurrentCard(), "c3");
    g_modifierState = kQVModifierControl;
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyDown));
    EXPECT_EQ(tree.CurrentCard(), "c3") << "the newest entry";
    g_modifierState = 0;
    // Without the navigation arrows setting the keys go unhandled.
    g_properties.navigation_arrows = false;
    EXPECT_FALSE(tree.stack->KeyDown(QVSTR(""), kQVKeyLeft));
    g_properties.navigation_arrows = true;
    EXPECT_EQ(tree.CurrentCard(), "c3");
    // Return without a default button goes on to the mnemonics: none here.
    EXPECT_FALSE(tree.stack->KeyDown(QVSTR(""), kQVKeyReturn));
    // A closed stack takes no key.
    tree.stack->Close();
    EXPECT_FALSE(tree.stack->KeyDown(QVSTR(""), kQVKeyRight));
}

namespace {

std::vector<std::string> g_activated;

bool RecordActivation(QVObject& button, QVStringRef key)
{
    g_activated.push_back(NameOf(button.GetName()) + ":" + message_test::TextOf(
                              static_cast<QVStringRef>(QVValueRetain(key))));
    return true;
}

} // namespace

TEST(QVStackInput, MnemonicsClickTheFirstShownEnabledButton)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.activate = RecordActivation;
    QVButtonServicesInstall(services);
    g_activated.clear();
    tree.stack->AddMnemonic(tree.buttons[0], QVSTR("k"));
    tree.stack->AddMnemonic(tree.buttons[1], QVSTR("K"));
    EXPECT_EQ(tree.stack->FindMnemonic(QVSTR("K")), tree.buttons[0]);
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR("K"), 'K'));
    // A disabled button is skipped; the next entry of the key takes it.
    tree.buttons[0]->SetFlagOn(kQVObjectFlagDisabled);
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR("k"), 'k'));
    tree.buttons[1]->SetFlagOff(kQVObjectFlagVisible);
    EXPECT_FALSE(tree.stack->KeyDown(QVSTR("k"), 'k'));
    EXPECT_EQ(g_activated, (std::vector<std::string> { "b1:K", "b2:k" }));
    tree.stack->RemoveMnemonic(tree.buttons[0]);
    EXPECT_EQ(tree.stack->FindMnemonic(QVSTR("k")), tree.buttons[1]);
    tree.stack->RemoveMnemonic(tree.buttons[1]);
    EXPECT_EQ(tree.stack->FindMnemonic(QVSTR("k")), nullptr);
    QVButtonServicesInstall(saved);
}

TEST(QVStackInput, ReturnAndEnterClickTheDefaultButton)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.activate = RecordActivation;
    QVButtonServicesInstall(services);
    g_activated.clear();
    QVCard* card = tree.cards[0];
    // The initial default button serves while there is no default button;
    // the default button wins once set; with control or option held the
    // key is no click; a cleared button no longer serves.
    card->SetInitialDefaultButton(tree.buttons[0]);
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyReturn));
    card->SetDefaultButton(tree.buttons[1]);
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyEnter));
    for (uint16_t modifiers : { kQVModifierControl, kQVModifierOption }) {
        g_modifierState = modifiers;
        EXPECT_FALSE(tree.stack->KeyDown(QVSTR(""), kQVKeyReturn)) << modifiers;
    }
    g_modifierState = 0;
    card->ClearDefaultButton(tree.buttons[1]);
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR(""), kQVKeyReturn));
    card->ClearDefaultButton(tree.buttons[0]);
    EXPECT_FALSE(tree.stack->KeyDown(QVSTR(""), kQVKeyReturn));
    EXPECT_EQ(g_activated, (std::vector<std::string> { "b1:", "b2:", "b1:" }));
    QVButtonServicesInstall(saved);
}

namespace {

std::vector<std::string> g_edits;

bool NoteDelete()
{
    g_edits.push_back("delete");
    return true;
}

bool NoteCopy()
{
    g_edits.push_back("copy");
    return true;
}

bool NoteCut()
{
    g_edits.push_back("cut");
    return true;
}

bool NotePaste(QVObject*&, bool forced)
{
    g_edits.push_back(forced ? "forced paste" : "paste");
    return true;
}

} // namespace

TEST(QVStackInput, EditingKeysActOnTheSelection)
{
    InputTree tree;
    QVEditingServices saved = QVEditingServicesGet();
    QVEditingServicesInstall({ NoteDelete, NoteCopy, NoteCut });
    QVClipboardObjectServices& clipboard = QVClipboardObjectServicesGet();
    QVClipboardObjectServices saved_clipboard = clipboard;
    clipboard.paste = NotePaste;
    uint32_t saved_look = g_properties.look_and_feel;
    constexpr uint32_t kLookMotif = 2;
    constexpr uint32_t kLookWindows = 5;
    struct Case {
        uint32_t key;
        uint16_t modifiers;
        uint32_t look;
        const char* edit;
    };
    // Undo has nothing to take back here: it answers false and calls no
    // service. Control with a letter is an edit unless the look is Motif.
    const Case kCases[] = {
        { kQVKeyBackSpace, 0, kLookWindows, "delete" },
        { kQVKeyBackSpace, kQVModifierOption, kLookWindows, "" },
        { kQVKeyDelete, 0, kLookWindows, "delete" },
        { kQVKeyDelete, kQVModifierShift, kLookWindows, "cut" },
        { kQVKeyDelete, kQVModifierOption, kLookWindows, "" },
        { kQVKeyInsert, 0, kLookWindows, "copy" },
        { kQVKeyInsert, kQVModifierShift, kLookWindows, "paste" },
        { kQVKeyCopy, 0, kLookWindows, "copy" },
        { kQVKeyCut, 0, kLookWindows, "cut" },
        { kQVKeyPaste, 0, kLookWindows, "paste" },
        { kQVKeyUndo, 0, kLookWindows, "" },
        { 'c', kQVModifierControl, kLookWindows, "copy" },
        { 'V', kQVModifierControl, kLookWindows, "paste" },
        { 'x', kQVModifierControl, kLookWindows, "cut" },
        { 'z', kQVModifierControl, kLookWindows, "" },
        { 'c', kQVModifierControl, kLookMotif, "" },
        { 'c', 0, kLookWindows, "" },
    };
    for (const Case& test : kCases) {
        g_edits.clear();
        g_modifierState = test.modifiers;
        g_properties.look_and_feel = test.look;
        char text[2] = { test.key < 0x80 ? char(test.key) : '\0', '\0' };
        bool taken = tree.stack->KeyDown(QVSTR(text), test.key);
        std::string edit = test.edit;
        EXPECT_EQ(g_edits, edit.empty() ? std::vector<std::string> {} : std::vector<std::string> { edit })
            << test.key << " " << test.modifiers;
        EXPECT_EQ(taken, !edit.empty()) << test.key << " " << test.modifiers;
    }
    g_modifierState = 0;
    g_properties.look_and_feel = saved_look;
    clipboard = saved_clipboard;
    QVEditingServicesInstall(saved);
}

TEST(QVStackList, AcceleratorsClickTheirButtonWithTheModifiersHeld)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.activate = RecordActivation;
    QVButtonServicesInstall(services);
    g_activated.clear();
    QVStackList& stacks = QVOpenStacks();
    ASSERT_TRUE(stacks.Contains(tree.stack));
    QVControl* b1 = tree.buttons[0];
    QVControl* b2 = tree.buttons[1];
    stacks.AddAccelerator(b1, tree.stack, 'K', kQVModifierControl);
    stacks.AddAccelerator(b2, tree.stack, '!', kQVModifierControl | kQVModifierShift);
    struct Case {
        uint32_t key;
        uint16_t modifiers;
        bool handled;
    };
    // A letter compares shift too, in either case; a symbol's shifted key
    // is its own code, so shift does not count for it.
    const Case kCases[] = {
        { 'k', kQVModifierControl, true },
        { 'K', kQVModifierControl, true },
        { 'k', kQVModifierControl | kQVModifierShift, false },
        { 'k', kQVModifierOption, false },
        { '!', kQVModifierControl, true },
        { '!', kQVModifierControl | kQVModifierShift, true },
    };
    for (const Case& test : kCases) {
        g_modifierState = test.modifiers;
        EXPECT_EQ(stacks.HandleAccelerator(test.key), test.handled) << test.key << " " << test.modifiers;
    }
    EXPECT_EQ(g_activated, (std::vector<std::string> { "b1:k", "b1:K", "b2:!", "b2:!" }));
    // A key no script takes reaches the accelerator through the key path.
    g_activated.clear();
    g_modifierState = kQVModifierControl;
    EXPECT_TRUE(tree.stack->KeyDown(QVSTR("k"), 'k'));
    EXPECT_EQ(g_activated, (std::vector<std::string> { "b1:k" }));
    // Changing moves the button's entry to its new key; removing drops it.
    stacks.ChangeAccelerator(b2, 'q', kQVModifierOption);
    g_modifierState = kQVModifierOption;
    EXPECT_TRUE(stacks.HandleAccelerator('q'));
    stacks.RemoveAccelerator(b1, nullptr);
    stacks.RemoveAccelerator(b2, tree.stack);
    EXPECT_EQ(stacks.CountAccelerators(), 0u);
    g_modifierState = kQVModifierControl;
    EXPECT_FALSE(stacks.HandleAccelerator('k'));
    g_modifierState = 0;
    QVButtonServicesInstall(saved);
}

TEST(QVStackList, TheMenuBarsAcceleratorsComeFirstAndTellTheMenuBar)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.activate = RecordActivation;
    QVButtonServicesInstall(services);
    g_activated.clear();
    // A menu bar group holding a menu button, both of the stack; a button
    // of the card has the same key.
    auto* menubar = new QVGroup;
    menubar->SetIdValue(tree.stack->NewObjectId());
    menubar->SetNameFromCString("Menus");
    menubar->SetParent(tree.stack);
    tree.stack->AddControl(menubar);
    auto* item = new TestControl;
    item->SetIdValue(tree.stack->NewObjectId());
    item->SetNameFromCString("File");
    item->SetParent(menubar);
    item->AppendTo(menubar->ChildrenRing());
    message_test::SetObjectScript(menubar, Recorder("Menus", { "mouseDown" }));
    QVStackList& stacks = QVOpenStacks();
    stacks.AddAccelerator(tree.buttons[0], tree.stack, 'f', kQVModifierControl);
    stacks.AddAccelerator(item, tree.stack, 'f', kQVModifierControl);
    g_modifierState = kQVModifierControl;
    g_menubarObject.SetObject(menubar);
    {
        Output output;
        EXPECT_TRUE(stacks.HandleAccelerator('f'));
        EXPECT_EQ(output.Text(), "Menus:mouseDown");
    }
    g_menubarObject.SetObject(nullptr);
    EXPECT_TRUE(stacks.HandleAccelerator('f'));
    EXPECT_EQ(g_activated, (std::vector<std::string> { "File:f", "b1:f" }));
    stacks.RemoveAccelerator(tree.buttons[0], nullptr);
    stacks.RemoveAccelerator(item, nullptr);
    g_modifierState = 0;
    QVButtonServicesInstall(saved);
}

TEST(QVDispatcher, WindowKeysGoToTheStackAndAltReachesMenuMnemonics)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.activate = RecordActivation;
    QVButtonServicesInstall(services);
    g_activated.clear();
    const QVStackWindowRecord* window = tree.stack->GetWindow();
    QVOpenStacks().AddMnemonic(tree.buttons[1], 'f');
    // Without Alt the key goes to the card and nothing takes it.
    {
        Output output;
        EXPECT_FALSE(tree.dispatcher->WindowKeyDown(window, QVSTR("f"), 'f'));
        EXPECT_TRUE(g_activated.empty());
    }
    g_modifierState = kQVModifierOption;
    EXPECT_TRUE(tree.dispatcher->WindowKeyDown(window, QVSTR("f"), 'f'));
    EXPECT_TRUE(tree.dispatcher->IsAltShown());
    EXPECT_EQ(g_activated, (std::vector<std::string> { "b2:f" }));
    g_modifierState = 0;
    tree.dispatcher->WindowKeyUp(window, QVSTR("f"), 'f');
    EXPECT_FALSE(tree.dispatcher->IsAltShown());
    QVOpenStacks().RemoveMnemonic(tree.buttons[1]);
    EXPECT_EQ(QVOpenStacks().FindAccelerator('f'), nullptr);
    // A double click through the window reaches the control under the
    // mouse.
    tree.dispatcher->WindowMouseMove(window, 20, 15);
    Output output;
    EXPECT_TRUE(tree.dispatcher->WindowMouseDoubleDown(window, 1));
    EXPECT_TRUE(tree.dispatcher->WindowMouseDoubleUp(window, 1));
    EXPECT_EQ(output.Text(), "b1:mouseDoubleDown 1|b1:mouseDoubleUp 1");
    QVButtonServicesInstall(saved);
}

// A button tells a click from a release outside by the pointer's place in
// the stack at the release: moves through the window keep it, so a press
// and release inside a button without a move between them is a click.
TEST(QVDispatcher, WindowMouseMovesKeepThePointersPlaceInTheStack)
{
    InputTree tree;
    const QVStackWindowRecord* window = tree.stack->GetWindow();
    g_mousePoint = { 0, 0 };
    tree.dispatcher->WindowMouseMove(window, 20, 15);
    QVPoint expected = tree.stack->ViewToStackPoint({ 20, 15 });
    EXPECT_EQ(g_mousePoint.x, expected.x);
    EXPECT_EQ(g_mousePoint.y, expected.y);
    tree.dispatcher->WindowMouseMove(window, 110, 12);
    expected = tree.stack->ViewToStackPoint({ 110, 12 });
    EXPECT_EQ(g_mousePoint.x, expected.x);
    EXPECT_EQ(g_mousePoint.y, expected.y);
    g_mousePoint = { 0, 0 };
}

TEST(QVCardHistory, MoveToEndAndPopToHome)
{
    InputTree tree;
    while (QVPushedCards().Count() != 0) (void)QVPushedCards().Pop();
    for (int index : { 1, 2, 0 }) tree.stack->SetCurrentCard(tree.cards[size_t(index)], kQVCardMoveRecord);
    EXPECT_TRUE(QVRecentCards().MoveToEnd(QVCardHistory::End::Oldest));
    EXPECT_EQ(tree.CurrentCard(), "c1") << "the card the stack opened on";
    EXPECT_TRUE(QVRecentCards().Move(1));
    EXPECT_EQ(tree.CurrentCard(), "c2");
    EXPECT_TRUE(QVRecentCards().MoveToEnd(QVCardHistory::End::Newest));
    EXPECT_EQ(tree.CurrentCard(), "c1");
    // An empty pushed list gives the home stack's current card.
    EXPECT_EQ(QVPushedCards().Pop(), tree.stack->GetCurrentCard());
}

TEST(QVCardInput, TheFocusAndTheMouseNameTheirObjectsInChunks)
{
    InputTree tree;
    message_test::SetObjectScript(tree.stack,
        "on m\n  put the short name of the focusedObject\n"
        "  put the short name of the mouseControl\n  put the short name of the mouseStack\n"
        "  put the short name of the topStack\n  put the short name of the target\n"
        "  put the short name of the selectedObject\n"
        "  try\n    put the short name of the clickStack\n  catch tError\n"
        "    put item 1 of line 1 of tError\n  end try\nend m\n");
    std::unique_ptr<QVSelectionList> made;
    if (g_selectionList == nullptr) {
        made = std::make_unique<QVSelectionList>();
        g_selectionList = made.get();
    }
    g_selectionList->Add(tree.buttons[1], false);
    g_mouseStack.SetObject(tree.stack);
    Output output;
    tree.stack->FocusNext();
    tree.stack->MouseMove(110, 15);
    tree.stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    EXPECT_EQ(output.Text(), "b1:focusIn|b2:mouseEnter|b2:mouseMove 110 15|b1|b2|Main|Main|Main|b2|92");
    g_mouseStack.SetObject(nullptr);
    g_selectionList->Clear(false);
    if (made != nullptr) g_selectionList = nullptr;
}

namespace {

// The engine's tool-tip stack, made for the test when start-up made none.
struct TooltipFixture {
    TooltipFixture()
    {
        if (QVTooltipGet() == nullptr) {
            m_made = new QVTooltip;
            g_tooltipStack.SetObject(m_made);
        }
        tip = QVTooltipGet();
        tip->Clear();
    }
    ~TooltipFixture()
    {
        tip->Clear();
        g_properties.tooltip_delay = m_savedDelay;
        if (m_made != nullptr) {
            g_tooltipStack.SetObject(nullptr);
            delete m_made;
        }
    }
    TooltipFixture(const TooltipFixture&) = delete;
    TooltipFixture& operator=(const TooltipFixture&) = delete;

    QVTooltip* tip { nullptr };

private:
    QVTooltip* m_made { nullptr };
    uint32_t m_savedDelay { g_properties.tooltip_delay };
};

void Rest(double seconds)
{
    QVScreenGet()->Wait(seconds, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
}

} // namespace

TEST(QVTooltip, ShowsAfterTheDelayClosesAfterFiveSecondsAndShowsOncePerText)
{
    InputTree tree;
    TooltipFixture fixture;
    QVTooltip* tip = fixture.tip;
    tree.stack->SetExtraFlag(true, kQVStackStateActive);
    tree.buttons[0]->SetTooltipValue(QVSTR("Line one\nLine two\nLine three"));
    {
        Output quiet;
        tree.stack->MouseMove(20, 15);
    }
    EXPECT_EQ(tip->GetTarget(), tree.buttons[0]);
    Rest(0.4);
    EXPECT_FALSE(tip->IsOpen()) << "the mouse has not rested long enough";
    Rest(0.2);
    ASSERT_TRUE(tip->IsOpen());
    EXPECT_EQ(tip->GetMode(), uint32_t(kQVStackModeTooltip));
    // Three lines of 17 pixels (Helvetica 12: ascent 11, descent 3, 3
    // between); the widest line, "Line three", as the font measures it,
    // plus the margins; below the point on the screen.
    QVRectangle rect = tip->GetRect();
    QVFont* font = QVFont::Create(QVNAME("Helvetica"), 12, 0, false);
    ASSERT_NE(font, nullptr);
    int32_t widest = int32_t(std::ceil(font->MeasureText(QVSTR("Line three"),
        tree.stack->GetDeviceTransform())));
    font->Release();
    EXPECT_GT(widest, 0);
    EXPECT_EQ(rect.width, widest + 8);
    EXPECT_EQ(rect.height, 51);
    EXPECT_EQ(rect.y, tree.stack->StackToGlobalPoint({ 20, 15 }).y + 16);
    // Moving keeps the tip five seconds after the last move.
    Rest(3.0);
    {
        Output quiet;
        tree.stack->MouseMove(21, 15);
    }
    Rest(4.9);
    EXPECT_TRUE(tip->IsOpen());
    Rest(0.2);
    EXPECT_FALSE(tip->IsOpen());
    // Shown once for its text: resting again shows nothing.
    {
        Output quiet;
        tree.stack->MouseMove(22, 15);
    }
    Rest(1.0);
    EXPECT_FALSE(tip->IsOpen());
    EXPECT_TRUE(tip->WasShown());
    // A new text shows again; a press closes it.
    tip->SetTip(QVSTR("Other"));
    {
        Output quiet;
        tree.stack->MouseMove(23, 15);
    }
    Rest(0.6);
    EXPECT_TRUE(tip->IsOpen());
    {
        Output quiet;
        tree.stack->MouseDown(1);
        tree.stack->MouseUp(1, false);
    }
    EXPECT_FALSE(tip->IsOpen());
    // Leaving the controls empties the tip; with no delay no tip shows.
    {
        Output quiet;
        tree.stack->MouseMove(300, 200);
    }
    EXPECT_EQ(tip->GetTipText(), nullptr);
    g_properties.tooltip_delay = 0;
    {
        Output quiet;
        tree.stack->MouseMove(110, 15);
        tree.stack->MouseMove(20, 15);
    }
    Rest(1.0);
    EXPECT_FALSE(tip->IsOpen());
}

namespace {

// Hilites per button and card, as the button stand-in keeps them.
std::vector<std::pair<const QVObject*, uint32_t>> g_hilited;

bool StandInHilite(const QVObject& button, uint32_t card_id)
{
    for (const auto& entry : g_hilited)
        if (entry.first == &button && entry.second == card_id) return true;
    return false;
}

void StandInSetHilite(QVObject& button, uint32_t card_id, bool hilite)
{
    std::erase_if(g_hilited, [&](const auto& entry) {
        return entry.first == &button && entry.second == card_id;
    });
    if (hilite) g_hilited.emplace_back(&button, card_id);
}

} // namespace

TEST(QVGroupProperties, HilitedButtonAmongTheChildButtons)
{
    InputTree tree;
    QVButtonServices saved = QVButtonServicesGet();
    QVButtonServices services {};
    services.get_hilite = StandInHilite;
    services.set_hilite = StandInSetHilite;
    QVButtonServicesInstall(services);
    g_hilited.clear();
    // A group on card 1 of a field and two buttons.
    auto* group = new QVGroup;
    group->SetIdValue(tree.stack->NewObjectId());
    group->SetNameFromCString("g");
    tree.stack->AddControl(group);
    const std::pair<uint32_t, const char*> kChildren[]
        = { { kQVObjectTypeField, "f" }, { kQVObjectTypeButton, "one" }, { kQVObjectTypeButton, "two" } };
    std::vector<QVObject*> children;
    for (const auto& [type, name] : kChildren) {
        auto* child = new TestControl(type, type == kQVObjectTypeField ? "field" : "button");
        child->SetIdValue(tree.stack->NewObjectId());
        child->SetNameFromCString(name);
        child->SetParent(group);
        child->AppendTo(group->ChildrenRing());
        children.push_back(child);
    }
    tree.cards[0]->AddObject(group);
    message_test::SetObjectScript(tree.stack,
        "on m pSet\n  if pSet is not empty then do pSet\n"
        "  put the hilitedButton of group \"g\" && the hilitedButtonId of group \"g\" && "
        "\"[\" & the hilitedButtonName of group \"g\" & \"]\"\nend m\n");
    auto run = [&](const std::string& set) {
        Output output;
        tree.stack->MessageWithValue(QVNAME("m"), QVSTR(set.c_str()));
        return output.Text();
    };
    std::string second_id = std::to_string(children[2]->GetId());
    EXPECT_EQ(run(""), "0 0 []");
    EXPECT_EQ(run("set the hilitedButton of group \"g\" to 2"), "2 " + second_id + " [two]");
    // Setting by name or id hilites that button alone.
    EXPECT_EQ(run("set the hilitedButtonName of group \"g\" to \"ONE\""),
        "1 " + std::to_string(children[1]->GetId()) + " [one]");
    EXPECT_EQ(run("set the hilitedButtonId of group \"g\" to " + second_id), "2 " + second_id + " [two]");
    EXPECT_EQ(g_hilited.size(), 1u);
    EXPECT_EQ(run("set the hilitedButton of group \"g\" to 0"), "0 0 []");
    QVButtonServicesInstall(saved);
}

TEST(QVTooltip, ALoadedThemeGivesTheTipItsBackground)
{
    InputTree tree;
    TooltipFixture fixture;
    QVTooltip* tip = fixture.tip;
    EXPECT_EQ(tip->GetThemeClass(), uint32_t(kQVThemeKindTooltip));
    auto background = [&] {
        uint32_t position = 0;
        if (!tip->GetColorSlot(kQVColorSlotBackground, position)) return std::string("none");
        const QVColor& color = tip->GetColors()[position];
        return std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) + ","
            + std::to_string(color.blue >> 8);
    };
    tree.stack->SetExtraFlag(true, kQVStackStateActive);
    tree.buttons[0]->SetTooltipValue(QVSTR("Tip"));
    // Without a theme the tip is pale yellow; a loaded one gives the tool
    // tip's system colour (the button face, 240 grey by default).
    int theme_marker = 0;
    for (void* theme : { static_cast<void*>(nullptr), static_cast<void*>(&theme_marker) }) {
        g_theme = theme;
        tip->Clear();
        tip->SetTip(QVSTR("Tip"));
        {
            Output quiet;
            tree.stack->MouseMove(20, 15);
        }
        Rest(0.6);
        ASSERT_TRUE(tip->IsOpen());
        EXPECT_EQ(background(), theme == nullptr ? "255,255,207" : "240,240,240");
        tip->Hide();
    }
    g_theme = nullptr;
}

TEST(QVTooltip, TheTooltipOfTheControlUnderTheMouseReachesTheTipAtOnce)
{
    InputTree tree;
    TooltipFixture fixture;
    QVTooltip* tip = fixture.tip;
    auto Borrowed = [](QVStringRef text) {
        return text != nullptr ? message_test::TextOf(static_cast<QVStringRef>(QVValueRetain(text))) : "";
    };
    tree.buttons[0]->SetNameFromCString("under");
    tree.buttons[1]->SetNameFromCString("beside");
    tree.buttons[0]->SetTooltipValue(QVSTR("Old"));
    {
        Output quiet;
        tree.stack->MouseMove(20, 15);
    }
    ASSERT_TRUE(tree.buttons[0]->IsMouseControl());
    ASSERT_EQ(Borrowed(tip->GetTipText()), "Old");
    message_test::SetObjectScript(tree.stack,
        "on m pSet\n  do pSet\nend m\n");
    auto run = [&](const std::string& set) {
        Output quiet;
        tree.stack->MessageWithValue(QVNAME("m"), QVSTR(set.c_str()));
    };
    // The control under the mouse: the tip takes the new text.
    run("set the tooltip of button \"under\" to \"New\"");
    EXPECT_EQ(Borrowed(tip->GetTipText()), "New");
    // Another control's tooltip, and the unicode form, leave the tip alone.
    run("set the tooltip of button \"beside\" to \"Beside\"");
    EXPECT_EQ(Borrowed(tip->GetTipText()), "New");
    run("set the unicodeTooltip of button \"under\" to uniEncode(\"Wide\")");
    EXPECT_EQ(Borrowed(tip->GetTipText()), "New");
    EXPECT_EQ(Borrowed(tree.buttons[0]->GetTooltip()), "Wide");
}

// Hiding the control with the key focus takes the focus from it (the card
// is the focused object then); hiding another control leaves the focus.
TEST(QVCardInput, HidingTheFocusedControlTakesTheFocusFromIt)
{
    const struct {
        const char* control;
        const char* output;
    } kCases[] = {
        { "b1", "b1:focusIn|b1:focusOut|c1" },
        { "b2", "b1:focusIn|b1" },
    };
    for (const auto& test : kCases) {
        InputTree tree;
        message_test::SetObjectScript(tree.stack, std::string("on m\n  hide button \"") + test.control
                + "\"\n  put the short name of the focusedObject\nend m\n");
        Output output;
        tree.stack->FocusNext();
        tree.stack->Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        EXPECT_EQ(output.Text(), test.output) << test.control;
    }
}
