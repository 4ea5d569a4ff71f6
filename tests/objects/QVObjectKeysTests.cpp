// The object base's key defaults, on real scripts that record every key
// message they receive and pass it on.

#include "ScreenTestSupport.h"

#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

using namespace screen_test;

namespace {

// Sends key presses and releases to a button in a small object tree and compares the text its
// scripts put out with an expected trace. Each handled message adds one entry, and entries are
// joined by "|", so a trace checks the order of messages as well as their presence. The result of
// KeyDown or KeyUp tells whether a handler kept the message: false when all were passed on, true
// when one was not. Modifier state and the key-binding property are globals that the tests set
// before a call. A message absent from this list leaves no entry, so a trace could not reveal that
// it was sent.
const std::string kAllKeyMessages = Recording({ "rawKeyDown", "rawKeyUp", "keyDown", "keyUp",
    "functionKey", "help", "copyKey", "cutKey", "pasteKey", "undoKey", "backspaceKey", "tabKey",
    "returnKey", "escapeKey", "arrowKey", "enterKey", "deleteKey", "optionKeyDown",
    "commandKeyDown" });

// A card that records where the focus was moved.
class FocusCard : public QVCard {
public:
    // Only notes the call and moves no real focus. The true returned here does not become
    // KeyDown's result, which the tab test still expects to be false.
    bool FocusNext() override
    {
        moves += "next ";
        return true;
    }
    bool FocusPrevious() override
    {
        moves += "previous ";
        return true;
    }
    std::string moves;
};

class KeysFixture : public testing::Test {
protected:
    // Runs even when a failed ASSERT leaves the test body early, so modifiers or key bindings set
    // by one case cannot leak into later tests.
    void TearDown() override
    {
        g_modifierState = 0;
        g_properties.emacs_key_bindings = false;
    }
};

} // namespace

TEST_F(KeysFixture, ReturnWithoutHandlerSendsRawKeyDownThenReturnKey)
{
    Tree<> tree(Recording({ "rawKeyDown", "returnKey" }));
    Output output;
    EXPECT_FALSE(tree.button->KeyDown(kQVEmptyString, 0xFF0D));
    EXPECT_EQ(output.Text(), "rawKeyDown 65293|returnKey ");

    // A handler that takes the raw key ends it there.
    Tree<> handled("on rawKeyDown k\n  put \"took\" && k\nend rawKeyDown\n"
                   "on returnKey\n  put \"never\"\nend returnKey\n");
    // The handler does not pass rawKeyDown, so returnKey is never sent. The output still holds the
    // first tree's text, hence the longer expected trace.
    EXPECT_TRUE(handled.button->KeyDown(kQVEmptyString, 0xFF0D));
    EXPECT_EQ(output.Text(), "rawKeyDown 65293|returnKey |took 65293");
}

// The rows also fix the function key numbering: 0xFFBE gives 1, 0xFFC2 is 4 higher and gives 5,
// 0xFFE0 is 34 higher and gives 35, while 0xFFE1 gets no message beyond the raw one.
TEST_F(KeysFixture, EachKeyGetsItsMessage)
{
    struct Case {
        uint32_t key;
        const char* text;
        uint16_t modifiers;
        bool emacs;
        const char* trace; // after "rawKeyDown <key>|"
    } cases[] = {
        { 'a', "a", 0, false, "keyDown a" },
        { 'x', "x", 4, false, "optionKeyDown x" },
        { 'c', "c", 2, false, "commandKeyDown c|copyKey " },
        { 'V', "V", 2, false, "commandKeyDown V|pasteKey " },
        { 'c', "c", 2, true, "commandKeyDown c" },
        { 0xFF51, "", 0, false, "arrowKey left" },
        { 0xFF54, "", 0, false, "arrowKey down" },
        { 0xFF08, "", 0, false, "backspaceKey " },
        { 0xFF08, "", 4, false, "undoKey " },
        { 0xFF1B, "", 0, false, "escapeKey " },
        { 0xFF63, "", 0, false, "" },
        { 0xFF63, "", 2, false, "copyKey " },
        { 0xFF63, "", 1, false, "pasteKey " },
        { 0xFF8D, "", 0, false, "enterKey " },
        { 0xFFFF, "", 0, false, "deleteKey " },
        { 0xFFFF, "", 1, false, "cutKey " },
        { 0xFFBE, "", 0, false, "functionKey 1|help " },
        { 0xFFE0, "", 0, false, "functionKey 35" },
        { 0xFFC2, "", 2, false, "functionKey 5|commandKeyDown 65474" },
        { 0x1004FF02, "", 0, false, "copyKey " },
        { 0x1004FF03, "", 0, false, "cutKey " },
        { 0x1004FF6A, "", 0, false, "help " },
        { 0xFFE1, "", 0, false, "" },
    };
    for (const Case& test : cases) {
        Tree<> tree(kAllKeyMessages);
        Output output;
        // Both globals are set for every row, because TearDown runs only after the whole table.
        g_modifierState = test.modifiers;
        g_properties.emacs_key_bindings = test.emacs;
        QVAutoValue<QVStringRef> text;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, text.Out()));
        EXPECT_FALSE(tree.button->KeyDown(text, test.key));
        std::string expected = "rawKeyDown " + std::to_string(int32_t(test.key));
        // An empty trace means that nothing follows the raw message, so no separator is expected
        // either.
        if (test.trace[0] != '\0') expected += std::string("|") + test.trace;
        EXPECT_EQ(output.Text(), expected) << std::hex << test.key;
    }
}

TEST_F(KeysFixture, UnhandledTabMovesTheFocusOnTheCurrentCard)
{
    Tree<QVStack, FocusCard> tree(Recording({ "tabKey" }));
    Output output;
    EXPECT_FALSE(tree.button->KeyDown(kQVEmptyString, 0xFF09));
    g_modifierState = 1;
    EXPECT_FALSE(tree.button->KeyDown(kQVEmptyString, 0xFF09));
    EXPECT_EQ(tree.card->moves, "next previous ");
    EXPECT_EQ(output.Text(), "tabKey |tabKey ");

    // An empty handler still takes the message, since it does not pass it, and that alone stops
    // the focus move.
    Tree<QVStack, FocusCard> handled("on tabKey\nend tabKey\n");
    EXPECT_TRUE(handled.button->KeyDown(kQVEmptyString, 0xFF09));
    EXPECT_EQ(handled.card->moves, "");
}

// Each silent row rules out one cause: 0xFF51 carries printable text but is an arrow, "\r" and
// 0x7F are control characters, and 0xFF08 has no text.
TEST_F(KeysFixture, KeyUpSendsKeyUpOnlyForPrintableTextOffTheArrows)
{
    struct Case {
        uint32_t key;
        const char* text;
        const char* trace;
    } cases[] = {
        { 'a', "a", "rawKeyUp 97|keyUp a" },
        { 0xFF51, "x", "rawKeyUp 65361" },
        { 0xFF0D, "\r", "rawKeyUp 65293" },
        { 0xFF08, "", "rawKeyUp 65288" },
        { 0x7F, "\x7F", "rawKeyUp 127" },
    };
    for (const Case& test : cases) {
        Tree<> tree(kAllKeyMessages);
        Output output;
        QVAutoValue<QVStringRef> text;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, text.Out()));
        EXPECT_FALSE(tree.button->KeyUp(text, test.key));
        EXPECT_EQ(output.Text(), test.trace) << test.key;
    }
    Tree<> handled("on keyUp k\n  put \"up\" && k\nend keyUp\n");
    Output output;
    EXPECT_TRUE(handled.button->KeyUp(QVSTR("q"), 'q'));
    EXPECT_EQ(output.Text(), "up q");
}
