// Show and hide on the headless screen, the screen lock count and its effect
// area, the queue of visual effects, saving in a format and the parse
// errors of the visibility statements.

#include "MessageTestSupport.h"

#include "QVInterfaceInput.h"
#include "QVVisibilityCommands.h"
#include "QVVisualEffectQueue.h"
#include "QVVisualStatement.h"

#include "QVPropertyIds.h"

#include "QVByteStream.h"
#include "QVRedraw.h"
#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"
#include "QVStatement.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace message_test;

namespace {

// Runs the body as the handler "m" of the tree's button: what it put, then
// the numbers of the errors it ended with in angle brackets.
std::string RunBody(MessageTree& tree, const std::string& body)
{
    MessageOutput output;
    // An error in the body lands in the catch block, which collects the first item of each error
    // line with a comma after it. For a single error 754 that makes "754,", and "char 1 to -2"
    // drops the last comma, giving "<754>". A body without errors gives just its own output, so an
    // empty string means that nothing was put and nothing failed.
    SetObjectScript(tree.button,
        "on m\ntry\n" + body
            + "\ncatch tError\nrepeat for each line tLine in tError\n"
              "put item 1 of tLine & \",\" after tNumbers\nend repeat\n"
              "put \"<\" & char 1 to -2 of tNumbers & \">\"\nend try\nend m\n");
    tree.Send("m");
    // The errors outlive the run, so they are cleared for the next body or check.
    QVExecutionErrors().Clear();
    return output.Text();
}

// The first item of each error line, joined by commas.
std::string ErrorNumbers(const std::string& errors)
{
    // Lines are separated by "|" and their items by commas. So "448,2,5|379,2,1" gives "448,379",
    // and an empty list gives an empty string.
    std::string numbers;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('|', start);
        // The last line has no separator after it and runs to the end. The start then moves past
        // the size, and the loop ends.
        if (end == std::string::npos) end = errors.size();
        std::string line = errors.substr(start, end - start);
        if (!numbers.empty()) numbers += ",";
        numbers += line.substr(0, line.find(','));
        start = end + 1;
    }
    return numbers;
}

std::string ParseErrorNumbers(const std::string& statement)
{
    MessageTree tree("");
    QVStringRef text = nullptr;
    // A statement parses only inside a handler, so it is wrapped in one. The handler is parsed and
    // not run, so the statement's objects need not exist.
    EXPECT_TRUE(QVStringCreateWithCString(("on m\n" + statement + "\nend m\n").c_str(), &text));
    QVScriptHandlerList list;
    bool parsed = list.Parse(tree.button, text);
    QVValueRelease(text);
    // The errors are copied before they are cleared. They are cleared even after a good parse, so
    // each statement starts with none.
    std::string errors = ParseErrors();
    QVParseErrors().Clear();
    if (parsed) return "";
    // The handler and the handler list add their own errors after the
    // statement's.
    std::string numbers = ErrorNumbers(errors);
    const std::string kHandlerErrors = ",166,165";
    // "381,166,165" becomes "381". The list must be longer than the ending, and a list that ends
    // in other numbers is returned whole, so an unexpected error shows up in the comparison.
    if (numbers.size() > kHandlerErrors.size()
        && numbers.compare(
               numbers.size() - kHandlerErrors.size(), kHandlerErrors.size(), kHandlerErrors)
            == 0)
        numbers.erase(numbers.size() - kHandlerErrors.size());
    return numbers;
}

// The caller owns the returned reference; the tests below hold it in a QVAutoValue.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which then fails the header checks.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder under /tmp that lives as long as the object and goes with everything in it. Declared as
// a local, it is also removed when a fatal assertion leaves the test early.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/qvvisibilityXXXXXX";
        // mkdtemp fills in the array and returns a pointer to it, so the path has to be copied
        // into the member before the array goes out of scope.
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() { (void)system(("rm -rf '" + m_path + "'").c_str()); }
    std::string operator/(const std::string& leaf) const { return m_path + "/" + leaf; }

private:
    std::string m_path;
};

} // namespace

TEST(QVVisualEffectQueue, QueuesInStatementOrderWithSpeedsKeptInRange)
{
    QVExecContext context;
    QVAutoValue<QVStringRef> dissolve(Text("dissolve"));
    QVAutoValue<QVStringRef> wipe(Text("wipe left"));
    QVAutoValue<QVStringRef> zoom(Text("zoom open"));
    QVAutoValue<QVStringRef> bell(Text("bell"));
    QVAutoValue<QVStringRef> first(Text("first"));
    QVAutoValue<QVStringRef> second(Text("second"));
    QVAutoValue<QVStringRef> one(Text("1"));
    QVAutoValue<QVStringRef> two(Text("2"));
    // Names and values are matched by position, and the count passed with them says how many pairs
    // there are: "first" goes with "1" and "second" with "2".
    const QVStringRef names[] = { first.Get(), second.Get() };
    const QVStringRef values[] = { one.Get(), two.Get() };

    // A stored 29 once divided by zero when played; 35 has no speed either.
    ASSERT_TRUE(
        QVInterfaceQueueVisualEffect(context, dissolve.Get(), kQVEmptyString, nullptr, nullptr, 0,
            kQVVisualEffectDissolve, kQVVisualEffectDirectionNone, 29, kQVVisualEffectImageCard));
    ASSERT_TRUE(QVInterfaceQueueVisualEffect(context, wipe.Get(), bell.Get(), names, values, 2,
        kQVVisualEffectWipe, kQVVisualEffectDirectionLeft, kQVVisualEffectSpeedNormal,
        kQVVisualEffectImageBlack));
    ASSERT_TRUE(QVInterfaceQueueVisualEffect(context, zoom.Get(), nullptr, nullptr, nullptr, 0,
        kQVVisualEffectZoom, kQVVisualEffectDirectionOpen, 35, kQVVisualEffectImageWhite));
    ASSERT_EQ(QVVisualEffectQueueCount(), 3u);

    const QVVisualEffect* effect = QVVisualEffectQueueHead();
    EXPECT_TRUE(QVStringIsEqualTo(effect->name, dissolve.Get(), kQVStringCompareExact));
    EXPECT_EQ(effect->sound, nullptr) << "an empty sound is none";
    // The speeds run from 30, very slow, to 34, very fast, as the parse table further down shows.
    // The stored 29 was raised to 30, and the 35 of the third effect is lowered to 34.
    EXPECT_EQ(effect->speed, uint32_t(kQVVisualEffectSpeedVerySlow));
    EXPECT_EQ(effect->parameters, nullptr);
    effect = effect->next;
    EXPECT_EQ(effect->kind, uint32_t(kQVVisualEffectWipe));
    EXPECT_EQ(effect->direction, uint32_t(kQVVisualEffectDirectionLeft));
    EXPECT_EQ(effect->speed, uint32_t(kQVVisualEffectSpeedNormal));
    EXPECT_EQ(effect->image, uint32_t(kQVVisualEffectImageBlack));
    ASSERT_NE(effect->sound, nullptr);
    EXPECT_TRUE(QVStringIsEqualTo(effect->sound, bell.Get(), kQVStringCompareExact));
    // The options are pushed at the front: the last given comes first.
    ASSERT_NE(effect->parameters, nullptr);
    EXPECT_TRUE(QVStringIsEqualTo(effect->parameters->name, second.Get(), kQVStringCompareExact));
    EXPECT_TRUE(QVStringIsEqualTo(effect->parameters->value, two.Get(), kQVStringCompareExact));
    ASSERT_NE(effect->parameters->next, nullptr);
    EXPECT_TRUE(
        QVStringIsEqualTo(effect->parameters->next->name, first.Get(), kQVStringCompareExact));
    EXPECT_EQ(effect->parameters->next->next, nullptr);
    effect = effect->next;
    EXPECT_EQ(effect->speed, uint32_t(kQVVisualEffectSpeedVeryFast));
    EXPECT_EQ(effect->next, nullptr);

    // Playing takes the effects off the queue even with no stack given.
    QVVisualEffectQueuePlay(nullptr, QVRectangle { 0, 0, 10, 10 });
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    EXPECT_EQ(QVVisualEffectQueueHead(), nullptr);
}

// Each lock counts; unlocking never goes below 0, and only the unlock that
// reaches 0 plays (and so empties) the queued effects.
TEST(QVScreenLock, CountsLocksAndPlaysTheEffectsAtTheLastUnlock)
{
    MessageTree tree("");
    QVExecContext context;
    QVAutoValue<QVStringRef> name(Text("dissolve"));
    // The effect is queued before any lock is made, and its presence in the queue then tells
    // whether an unlock has played it.
    ASSERT_TRUE(QVInterfaceQueueVisualEffect(context, name.Get(), nullptr, nullptr, nullptr, 0,
        kQVVisualEffectDissolve, 0, kQVVisualEffectSpeedFast, kQVVisualEffectImageCard));

    EXPECT_EQ(RunBody(tree, "lock screen\nlock screen\nput the lockScreen"), "true");
    // The handler has ended and both locks are still there: the count belongs to the screen and
    // not to the run that made it. The next bodies build on what this one left.
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 2u);
    EXPECT_EQ(RunBody(tree, "unlock screen\nput the lockScreen"), "true");
    EXPECT_EQ(QVVisualEffectQueueCount(), 1u) << "still locked: nothing played";
    EXPECT_EQ(RunBody(tree, "unlock screen\nput the lockScreen"), "false");
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    // The count is already 0 here, so both unlocks must leave it there. If it went below, the next
    // lock would not lock the screen.
    EXPECT_EQ(RunBody(tree, "unlock screen\nunlock the screen\nput the lockScreen"), "false");
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u);

    // The property locks and unlocks once per setting.
    EXPECT_EQ(RunBody(tree,
                  "set the lockScreen to true\nset the lockScreen to true\n"
                  "set the lockScreen to false\nput the lockScreen"),
        "true");
    EXPECT_EQ(RunBody(tree, "set the lockScreen to false\nput the lockScreen"), "false");
    // The count is shared by later tests. The checks above do not stop the test when they fail, so
    // this line is reached and clears any lock they left.
    QVRedrawForceUnlockScreen();
}

// The effect area is taken only by the lock that locks the screen; one made
// while it is locked keeps the earlier area but still counts.
TEST(QVScreenLock, LockForEffectKeepsTheAreaOfTheFirstLock)
{
    MessageTree tree("");
    // The card gets a known size, which is the area expected further down when the statement names
    // no rectangle.
    tree.card->ChangeRect(QVRectangle { 0, 0, 320, 240 });
    EXPECT_EQ(RunBody(tree, "lock screen for visual effect in rect \"1,2,31,42\""), "");
    // The text gives left, top, right and bottom, while the rectangle holds a width and a height:
    // 31 - 1 is 30 and 42 - 2 is 40.
    EXPECT_EQ(QVRedrawGetEffectRect(), (QVRectangle { 1, 2, 30, 40 }));
    EXPECT_EQ(RunBody(tree, "lock screen for visual effect in rect \"5,5,10,10\""), "");
    EXPECT_EQ(QVRedrawGetEffectRect(), (QVRectangle { 1, 2, 30, 40 }));
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 2u);
    // Both locks have to go before the next part, because only a lock made on an unlocked screen
    // takes a new area.
    EXPECT_EQ(RunBody(tree, "unlock screen\nunlock screen"), "");

    // Without a rectangle the area is the current card's.
    EXPECT_EQ(RunBody(tree, "lock screen for visual effect"), "");
    EXPECT_EQ(QVRedrawGetEffectRect(), (QVRectangle { 0, 0, 320, 240 }));
    EXPECT_EQ(RunBody(tree, "unlock screen"), "");

    EXPECT_EQ(RunBody(tree, "lock screen for visual effect in rect \"x\""), "<754>");
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u) << "a bad rectangle locks nothing";
}

TEST(QVVisibilityCommands, MenuBarAndTaskBarAreRecordedOnTheHeadlessScreen)
{
    MessageTree tree("");
    QVScreen* screen = QVScreenGet();
    EXPECT_EQ(RunBody(tree, "hide menubar\nhide taskbar"), "");
    EXPECT_TRUE(screen->IsMenuBarHidden());
    EXPECT_TRUE(screen->IsTaskBarHidden());
    EXPECT_EQ(RunBody(tree, "show menubar"), "");
    EXPECT_FALSE(screen->IsMenuBarHidden());
    // Showing the menu bar must leave the task bar hidden, as the two are recorded apart.
    EXPECT_TRUE(screen->IsTaskBarHidden());
    EXPECT_EQ(RunBody(tree, "show taskbar"), "");
    EXPECT_FALSE(screen->IsTaskBarHidden());
}

TEST(QVVisibilityCommands, SaveWritesTheFormatsVersionAndReadsBack)
{
    QVServicesCreate();
    TempFolder folder;
    MessageTree tree("");
    std::string path = folder / "main.qv";
    // The common start of the save statements; each check adds its own format to it, and all of
    // them write to the same path.
    std::string save = "save this stack as \"" + path + "\"";

    EXPECT_EQ(RunBody(tree, save + " with format \"7.0\"\nput the result"), "");
    std::string bytes = FileBytes(path);
    // The file starts with the format as four digits, so "7.0" reads KEST7000.
    EXPECT_EQ(bytes.substr(0, 8), "KEST7000");
    // The stream is laid over the string's own memory, so the string must stay alive and unchanged
    // until the stream is closed.
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* loaded = nullptr;
    EXPECT_EQ(
        QVStackFileLoad(kQVEmptyString, kQVEmptyString, stream, loaded), kQVStreamStatusNormal);
    QVByteStreamClose(&stream);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(QVStringGetCString(QVNameGetString(loaded->GetName())), "Main");
    loaded->DeleteStack();

    // Formats outside the versions there are, and a save without disk
    // access, write nothing.
    struct Refused {
        const char* format;
        const char* errors;
    };
    const Refused kRefused[] = {
        { "2.3", "<632>" },
        { "8.099", "<632>" },
        { "9.0", "<632>" },
        { "7", "<632>" },
        { "x", "<632>" },
    };
    for (const Refused& test : kRefused)
        EXPECT_EQ(RunBody(tree, save + " with format \"" + test.format + "\""), test.errors)
            << test.format;
    // The whole file is compared, not just its header, which also rules out that a refused save
    // emptied or cut the file before failing.
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_EQ(RunBody(tree, save + " with format \"8.1\""), "");
    EXPECT_EQ(FileBytes(path).substr(0, 8), "KEST7000") << "lowered: nothing needs 8.1";

    // The restriction is a bit mask with one bit for each kind of access. It holds for the whole
    // process, so it is reset right after the one statement it is meant for.
    QVSecurityRestrict(1u << kQVSecurityDisk);
    EXPECT_EQ(RunBody(tree, save + " with format \"5.5\""), "<679>");
    QVSecurityReset();
    EXPECT_EQ(FileBytes(path).substr(0, 8), "KEST7000");

    // A handler that takes the request keeps the file as it was.
    SetObjectScript(tree.card, "on saveStackRequest\nput \"taken\"\nend saveStackRequest\n");
    // The file on disk is in format 7.0 and the request is for 5.5, so a write that went ahead
    // would show in the header. The message goes up to the card, and a handler that does not pass
    // it on ends the save there.
    EXPECT_EQ(RunBody(tree, save + " with format \"5.5\""), "taken");
    EXPECT_EQ(FileBytes(path).substr(0, 8), "KEST7000");
    SetObjectScript(
        tree.card, "on saveStackRequest\npass saveStackRequest\nend saveStackRequest\n");
    // Passing the message lets the save go on, so the same statement now writes the file.
    EXPECT_EQ(RunBody(tree, save + " with format \"5.5\""), "");
    EXPECT_EQ(FileBytes(path).substr(0, 8), "KEST5500");
}

TEST(QVVisibilityCommands, ParseErrorsOfTheForms)
{
    struct Case {
        const char* statement;
        const char* errors;
    };
    // An operand that does not parse gives the expression's or chunk's own
    // error first.
    const Case kCases[] = {
        { "show", "381" },
        { "show all", "381" },
        { "show marked card", "381" },
        { "show me at", "114,380" },
        { "show menubar at", "114,380" },
        { "hide", "179" },
        { "lock", "222" },
        { "lock the nothing", "223" },
        { "lock screen for", "223" },
        { "lock screen for visual effect in", "518" },
        { "lock screen for visual effect in rect", "114,517" },
        { "unlock", "435" },
        { "save", "41,355" },
        { "save this stack as", "114,356" },
        { "save this stack with", "569" },
        { "save this stack with newest", "569" },
        { "compact", "41,53" },
        { "select", "364" },
        { "select the", "364" },
        { "disable", "79" },
        { "unhilite", "79" },
        // The effect forms: the effect's own error, then the statement's.
        { "show me with visual effect wipe sideways", "448,379" },
        { "show me at 1,2 with visual", "114,448,379" },
        { "hide me with visual effect wipe left right", "444,178" },
        { "hide me until visual", "114,448,178" },
        { "unlock screen with visual effect", "114,448,434" },
        { "unlock screen with visual iris close open", "444,434" },
        { "crop", "114,73" },
        { "crop image", "114,43,72" },
        { "flip", "133" },
        { "flip image 1", "134" },
        { "flip image 1 sideways", "134" },
        { "rotate", "114,353" },
        { "rotate img", "114,43,352" },
        { "revert card", "114,43,571" },
        { "define 1 of me", "76" },
        { "undefine the of me", "76" },
        { "define x of", "41,75" },
        // Forms that parse.
        { "crop to 1,2,3,4", "" },
        { "crop image 1 to 1,2,3,4", "" },
        { "flip horizontal", "" },
        { "flip image \"x\" down", "" },
        { "rotate by 90", "" },
        { "rotate image 1 by -90", "" },
        { "revert", "" },
        { "revert this stack", "" },
        { "define x of me", "" },
        { "undefine y on me", "" },
        { "show all cards", "" },
        { "show 3 cards", "" },
        { "show me at 10,10", "" },
        { "show me with visual effect dissolve", "" },
        { "show me at 10,10 with visual effect iris open very fast", "" },
        { "show me with effect zoom in to black", "" },
        { "hide me with visual dissolve", "" },
        { "hide me with visual effect \"iris close\" with sound \"bell\" and x 1", "" },
        { "hide card picture", "" },
        { "unlock screen with visual effect dissolve", "" },
        { "unlock screen visual effect barn door open", "" },
        { "unlock screen wipe left fast", "" },
        // Any word is an effect's name, its text read when it runs.
        { "unlock screen sideways", "" },
        { "show message box", "" },
        { "hide groups", "" },
        { "lock the error dialogs", "" },
        { "lock screen for visual effect in rectangle 1,2,3,4", "" },
        { "save this stack as \"x\" with newest format", "" },
        { "select empty", "" },
        { "select before text of me", "" },
        { "hilite me and me", "" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(ParseErrorNumbers(test.statement), test.errors) << test.statement;
}

// Moves on the test clock: a waited move takes its duration and ends with
// the object centred on the last point; one not waited for runs on until it
// is stopped.
TEST(QVVisibilityCommands, MovesTakeTheirDurationAndEndOnTheLastPoint)
{
    MessageTree tree("");
    QVExecContext context;
    QVScreen* screen = QVScreenGet();
    // An object still on the move is listed by the screen, so an empty list means that nothing
    // moves.
    auto moving = [&] {
        QVStringRef list = nullptr;
        EXPECT_TRUE(screen->ListMovingControls(context, list));
        std::string text = TextOf(list);
        return !text.empty();
    };
    struct Case {
        // For a relative move this is an offset from the object's centre, otherwise the place
        // where the centre ends up.
        QVPoint point;
        bool relative;
        double duration;
        uint32_t unit;
        double seconds;
        QVRectangle end;
    };
    // The first two rows last equally long, because 30 ticks at 60 a second are the same half
    // second as 500 milliseconds. A 20 by 20 button centred on (100, 100) has its corner at (90,
    // 90). In the relative row the centre goes from (20, 20) to (25, 10), which puts the corner at
    // (15, 0).
    const Case kCases[] = {
        { { 100, 100 }, false, 500, kQVMoveUnitMilliseconds, 0.5, { 90, 90, 20, 20 } },
        { { 100, 100 }, false, 30, kQVMoveUnitTicks, 0.5, { 90, 90, 20, 20 } },
        { { 100, 100 }, false, 2, kQVMoveUnitSeconds, 2.0, { 90, 90, 20, 20 } },
        // Relative to the centre (20, 20).
        { { 5, -10 }, true, 1, kQVMoveUnitSeconds, 1.0, { 15, 0, 20, 20 } },
    };
    // The wait may run one step of the moves' frame rate past its end.
    constexpr double kSlack = 0.05;
    for (const Case& test : kCases) {
        // The button goes back to the same place for every case, so that one move does not shift
        // the start of the next, which matters for the relative one.
        tree.button->ChangeRect(QVRectangle { 10, 10, 20, 20 });
        double start = QVScreenGetCurrentTime();
        QVInterfaceMoveObjectAlong(context, tree.button, &test.point, 1, test.relative,
            test.duration, test.unit, QVMoveWait::Yes, QVMoveMessages::Dispatched);
        EXPECT_NEAR(QVScreenGetCurrentTime() - start, test.seconds, kSlack) << test.duration;
        EXPECT_EQ(tree.button->GetRect(), test.end) << test.duration;
        EXPECT_FALSE(moving());
    }

    // A duration of 0 takes the "movespeed"; 0 of that is one pixel a
    // second: 5 pixels take 5 seconds.
    uint16_t saved_speed = g_properties.move_speed;
    g_properties.move_speed = 0;
    double start = QVScreenGetCurrentTime();
    // From (0, 0) to (3, 4) is a distance of 5, the 3-4-5 triangle.
    QVInterfaceMoveObject(context, tree.button, QVPoint { 0, 0 }, QVPoint { 3, 4 }, 0,
        kQVMoveUnitSeconds, QVMoveWait::Yes, QVMoveMessages::Held);
    EXPECT_NEAR(QVScreenGetCurrentTime() - start, 5.0, kSlack);
    // The speed is a global property and is put back for the tests that follow.
    g_properties.move_speed = saved_speed;

    // Without waiting the statement returns at once and the move runs on.
    start = QVScreenGetCurrentTime();
    QVInterfaceMoveObject(context, tree.button, QVPoint { 0, 0 }, QVPoint { 200, 0 }, 10,
        kQVMoveUnitSeconds, QVMoveWait::No, QVMoveMessages::Dispatched);
    // Exact equality can be asked for because the test clock moves only when something waits, and
    // this call must not wait.
    EXPECT_EQ(QVScreenGetCurrentTime(), start);
    EXPECT_TRUE(moving());
    // The move would otherwise run on for ten seconds of the clock and disturb the check below.
    QVInterfaceStopMoving(context, tree.button);
    EXPECT_FALSE(moving());

    // No point moves nothing.
    tree.button->ChangeRect(QVRectangle { 10, 10, 20, 20 });
    // A null list is passed with a count of 0. The button must keep its rectangle even though a
    // duration is given.
    QVInterfaceMoveObjectAlong(context, tree.button, nullptr, 0, false, 1, kQVMoveUnitSeconds,
        QVMoveWait::Yes, QVMoveMessages::Held);
    EXPECT_EQ(tree.button->GetRect(), (QVRectangle { 10, 10, 20, 20 }));
}

namespace {

// An effect statement that queues one effect, or fails.
class QueueingEffect : public QVStatement {
public:
    explicit QueueingEffect(bool fails)
        : m_fails(fails)
    {
    }
    void Exec(QVExecContext& context) override
    {
        // Counted before the failure is decided, so a run that fails is counted as well.
        runs++;
        if (m_fails) {
            // Fails through the status alone and adds no error of its own, so the one number the
            // tests then find comes from the command that ran the effect.
            context.SetStatus(kQVExecStatusError);
            return;
        }
        QVAutoValue<QVStringRef> name(Text("dissolve"));
        QVInterfaceQueueVisualEffect(context, name.Get(), nullptr, nullptr, nullptr, 0,
            kQVVisualEffectDissolve, 0, kQVVisualEffectSpeedNormal, kQVVisualEffectImageCard);
        context.SetStatus(kQVExecStatusNormal);
    }
    int runs = 0;

private:
    bool m_fails;
};

// Reads the object's own flag, so the screen lock has no part in the answer.
bool Visible(QVObject* object)
{
    return (object->GetFlags() & kQVObjectFlagVisible) != 0;
}

} // namespace

// With the screen unlocked the effect runs and its queue is played (and
// emptied); with it locked the object changes at once and no effect is
// queued; a failing effect changes nothing.
TEST(QVVisibilityCommands, HideAndShowWithAnEffect)
{
    MessageTree tree("");
    QVExecContext context;
    QueueingEffect effect(false);

    QVInterfaceExecHideObjectWithEffect(context, tree.button, 0, effect);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    EXPECT_FALSE(Visible(tree.button));
    EXPECT_EQ(effect.runs, 1);
    // The effect ran once and queued one entry, so an empty queue here means that it was played.
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u) << "played over the button";
    // The command must leave the lock count as it found it, or the screen would stay locked after
    // a hide.
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u);

    QVPoint at { 50, 60 };
    QVInterfaceExecShowObjectWithEffect(context, tree.button, 0, &at, effect);
    EXPECT_TRUE(Visible(tree.button));
    EXPECT_EQ(effect.runs, 2);
    QVRectangle rect = tree.button->GetRect();
    // The point is where the centre of the object goes, not its corner, so half the size is added
    // before comparing.
    EXPECT_EQ(rect.x + rect.width / 2, 50);
    EXPECT_EQ(rect.y + rect.height / 2, 60);

    // From here the count of runs must stay at 2, while the object is still hidden.
    QVRedrawLockScreen();
    QVInterfaceExecHideObjectWithEffect(context, tree.button, 0, effect);
    EXPECT_FALSE(Visible(tree.button));
    EXPECT_EQ(effect.runs, 2) << "the locked screen takes no effect";
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    QVRedrawUnlockScreen();

    QueueingEffect failing(true);
    // The button is hidden at this point, from the step before. A failed show must leave it so,
    // and adds 543; the failed hide further down adds 245.
    QVInterfaceExecShowObjectWithEffect(context, tree.button, 0, nullptr, failing);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    EXPECT_EQ(ErrorNumbers(ExecutionErrors()), "543");
    EXPECT_FALSE(Visible(tree.button));
    QVExecutionErrors().Clear();
    // Clearing the errors does not reset the context, so the status is set back as well before the
    // context is used again.
    context.SetStatus(kQVExecStatusNormal);
    // The flag is set directly because the show above was meant to fail. The next step needs a
    // visible button to prove that a failed hide changes nothing.
    tree.button->SetFlagOn(kQVObjectFlagVisible);
    QVInterfaceExecHideObjectWithEffect(context, tree.button, 0, failing);
    EXPECT_EQ(ErrorNumbers(ExecutionErrors()), "245");
    EXPECT_TRUE(Visible(tree.button));
    QVExecutionErrors().Clear();
}

namespace {

// A control that refuses to be moved.
class Unmovable : public TestControl {
public:
    bool SetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
        bool effective, QVExecValue& x_value) override
    {
        if (property != kQVPropertyLocation)
            return TestControl::SetProp(context, part, property, key, effective, x_value);
        // The base class does not get to see the value on this path, so it is released here.
        QVExecValueRelease(x_value);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
};

} // namespace

// A show whose move is refused fails with 547 as the plain form does, with
// the screen locked or not, and shows nothing.
TEST(QVVisibilityCommands, AShowWithAnEffectWhoseMoveIsRefused)
{
    MessageTree tree("");
    auto* control = new Unmovable;
    control->SetParent(tree.card);
    control->SetFlagOff(kQVObjectFlagVisible);
    QueueingEffect effect(false);
    QVPoint at { 50, 60 };
    // A locked screen skips the effect and so takes another way through the command; both ways
    // must end with the same error.
    for (bool locked : { false, true }) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        if (locked) QVRedrawLockScreen();
        // A new context in each round, because the first one ends in the error status.
        QVExecContext context;
        QVInterfaceExecShowObjectWithEffect(context, control, 0, &at, effect);
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        EXPECT_EQ(ErrorNumbers(ExecutionErrors()), "547");
        EXPECT_FALSE(Visible(control));
        // Nothing ran in the unlocked round either, so the move is tried before the effect.
        EXPECT_EQ(effect.runs, 0);
        QVExecutionErrors().Clear();
        if (locked) QVRedrawUnlockScreen();
    }
    // The control is taken off the card before it is deleted, while the card still exists.
    control->SetParent(nullptr);
    delete control;
}

// An unlock whose effect fails keeps the lock; one whose effect runs
// unlocks and plays the queue.
TEST(QVScreenLock, UnlockWithAnEffect)
{
    MessageTree tree("");
    QVExecContext context;
    QueueingEffect failing(true);
    QueueingEffect effect(false);
    QVRedrawLockScreen();
    QVInterfaceExecUnlockScreenWithEffect(context, failing);
    EXPECT_EQ(ErrorNumbers(ExecutionErrors()), "613");
    // The failed unlock leaves the one lock in place, and the second call below then releases that
    // same lock.
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 1u);
    QVExecutionErrors().Clear();
    context.SetStatus(kQVExecStatusNormal);
    QVInterfaceExecUnlockScreenWithEffect(context, effect);
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u);
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
}

namespace {

// The statement's reading of the text after "visual": the first parse error
// (0 for none) and what it stored.
struct VisualParse {
    uint32_t error;
    uint32_t effect;
    uint32_t direction;
    uint32_t speed;
    uint32_t image;
};

VisualParse ParseVisual(const char* text)
{
    QVParseErrors().Clear();
    QVAutoValue<QVStringRef> source(Text(text));
    // The script point reads from the source string, so the holder of that string is declared
    // first and outlives it.
    QVScriptPoint point(source.Get());
    QVVisualStatement statement;
    QVParseResult result = statement.Parse(point);
    uint32_t error = QVParseErrors().GetCount() != 0 ? QVParseErrors().GetFirstCode() : 0;
    // A parse that fails without recording an error is given as 1, so it cannot pass for the 0 of
    // a good one.
    if (result != kQVParseNormal && error == 0) error = 1;
    QVParseErrors().Clear();
    // The fields are read after a failure too. They then show what was taken in before the word
    // that failed, and the table checks this.
    return { error, statement.GetEffect(), statement.GetDirection(), statement.GetSpeed(),
        statement.GetImage() };
}

// A queued text as it reads (the queue keeps its reference).
std::string Borrowed(QVStringRef text)
{
    // A missing text reads as an empty string, so the listing below can be built without testing
    // each part.
    const char* chars = text != nullptr ? QVStringGetCString(text) : nullptr;
    return chars != nullptr ? chars : "";
}

// The effects the run queued: "name kind direction speed image
// [name=value ...] [sound]" each, joined by "; ".
std::string QueuedEffects()
{
    // Walks the queue without playing it, so the entries stay until the caller clears them.
    std::string all;
    for (const QVVisualEffect* effect = QVVisualEffectQueueHead(); effect != nullptr;
         effect = effect->next) {
        if (!all.empty()) all += "; ";
        all += Borrowed(effect->name) + " " + std::to_string(effect->kind) + " "
            + std::to_string(effect->direction) + " " + std::to_string(effect->speed) + " "
            + std::to_string(effect->image);
        // Options come out in the order in which they are linked, the last given first: "with x 10
        // and y id 3" reads "y=id 3 x=10".
        for (const QVVisualEffectParameter* p = effect->parameters; p != nullptr; p = p->next)
            all += " " + Borrowed(p->name) + "=" + Borrowed(p->value);
        if (effect->sound != nullptr) all += " sound " + Borrowed(effect->sound);
    }
    return all;
}

} // namespace

TEST(QVVisualStatement, ParsesTheEffectsWords)
{
    struct Case {
        const char* text;
        VisualParse expected;
    };
    // Where no word says otherwise the speed is 32, the image 38 and the direction 0. "wipe left
    // right" fails at its second direction and keeps the first, 8. A lone "very" gives 29, which
    // the queue raises to 30. A quoted name is not looked into here, so its effect stays 0, and a
    // quoted direction is refused.
    const Case cases[] = {
        { "effect barn door open slowly", { 0, 14, 4, 31, 38 } },
        { "effect dissolve very fast", { 0, 17, 0, 34, 38 } },
        { "effect dissolve very slow to black", { 0, 17, 0, 30, 37 } },
        { "effect iris very", { 0, 18, 0, 29, 38 } },
        { "zoom in to inverse", { 0, 28, 5, 32, 40 } },
        { "effect wipe left right", { 444, 27, 8, 32, 38 } },
        { "effect wipe sideways", { 448, 27, 0, 32, 38 } },
        { "effect wipe \"left\"", { 448, 27, 0, 32, 38 } },
        { "effect \"iris close fast\"", { 0, 0, 0, 32, 38 } },
        { "effect zoom with x", { 471, 28, 0, 32, 38 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VisualParse parsed = ParseVisual(c.text);
        EXPECT_EQ(parsed.error, c.expected.error);
        EXPECT_EQ(parsed.effect, c.expected.effect);
        EXPECT_EQ(parsed.direction, c.expected.direction);
        EXPECT_EQ(parsed.speed, c.expected.speed);
        EXPECT_EQ(parsed.image, c.expected.image);
    }
}

TEST(QVVisualStatement, QueuesWhatItSaysAndWhatItsNameSays)
{
    MessageTree tree("");
    // The queue is shared by the whole process, and an entry left over from elsewhere would be
    // listed with the first case.
    QVVisualEffectQueueClear();
    struct Case {
        const char* body;
        const char* queued;
    };
    // The expected text begins with the name as it was given, so a quoted or computed name keeps
    // all its words while a plain word stands alone. A sound is kept apart from the options, as
    // the last row shows: it ends the entry and is not listed as a name and value.
    const Case cases[] = {
        { "visual effect barn door open slowly", "barn 14 4 31 38" },
        // The name's own text read again: direction 3 and speed 33.
        { "visual effect \"iris close fast\"", "iris close fast 18 3 33 38" },
        // The statement's speed stands where the text says none; the text's
        // wins where it does.
        { "put \"wipe left\" into t\nvisual effect t slow", "wipe left 27 8 31 38" },
        { "put \"wipe left fast\" into t\nvisual effect t slow", "wipe left fast 27 8 33 38" },
        { "visual effect zoom with x 10 and y id 3", "zoom 28 0 32 38 y=id 3 x=10" },
        { "visual effect dissolve with sound \"bell\" and n 1",
            "dissolve 17 0 32 38 n=1 sound bell" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // An empty outcome means that the body ran without an error. Without this check a failing
        // statement would show just as a missing entry in the queue.
        EXPECT_EQ(RunBody(tree, c.body), "");
        EXPECT_EQ(QueuedEffects(), c.queued);
        // Nothing plays the queue in this test, so it is emptied by hand before the next case.
        QVVisualEffectQueueClear();
    }
}
