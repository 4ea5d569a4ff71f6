// Engine start-up, the run-loop iteration and shutdown: the options, the
// "$N" globals and "$#", secure mode from "-f" and "QVNOFILES", the engine
// objects start-up makes, the standalone step, and the iterations of a
// headless engine up to its automatic shutdown.

#include "PathTestSupport.h"

#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"

#include "QVScreen.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using path_test::Output;
using path_test::SetScript;
using path_test::Text;

// The arguments come by value because the engine takes writable char pointers, which data() on
// these copies provides. The copies and both pointer vectors last only until Start returns, so
// nothing a test reads afterwards may rest on them.
bool Start(std::vector<std::string> arguments, std::vector<std::string> environment = {},
    QVStringRef folder = nullptr)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // The argument list and the environment each end with a null pointer that the count leaves
    // out: { "/e", "-u" } gives a count of 2 and three pointers.
    pointers.push_back(nullptr);
    std::vector<char*> entries;
    for (std::string& entry : environment)
        entries.push_back(entry.data());
    entries.push_back(nullptr);
    QVEngineParameters parameters { static_cast<int32_t>(arguments.size()), pointers.data(),
        entries.data() };
    parameters.applicationFolder = folder;
    return QVEngineInitialize(parameters);
}

// Shuts the engine down and gives the other tests their defaults back.
void Stop()
{
    // Stop also follows a Start that failed, so finalising has to cope with a start-up that ended
    // early. A failing ASSERT_TRUE leaves only this helper, and the two resets after it are then
    // skipped.
    QVGlobalsFinalize();
    ASSERT_TRUE(QVGlobalsInitializeDefaults());
    QVSecurityReset();
    // Since the hook is cleared here, a test has to set it again before each Start that should run
    // it.
    QVEngineSetStandaloneStartup(nullptr);
}

std::string Global(const char* name)
{
    // A missing global and a value that can't be converted give different markers, so neither can
    // pass for an empty string.
    QVVariable* variable = QVGlobalVariableLookupCString(name);
    if (variable == nullptr) return "<none>";
    QVExecContext context;
    QVStringRef text = nullptr;
    if (!context.ConvertToString(variable->GetValueRef(), text)) return "<?>";
    std::string result = Text(text);
    QVValueRelease(text);
    return result;
}

// A stack with one card joined to the dispatcher (not opened).
QVStack* AttachStack(const char* card_script)
{
    auto* stack = new QVStack;
    stack->SetNameFromCString("Main");
    auto* card = new QVCard;
    card->SetParent(stack);
    card->SetIdValue(1002);
    stack->AppendCard(card);
    SetScript(card, card_script);
    // Stop leaves g_dispatcher null, so a stack can be attached only between a successful Start
    // and its Stop.
    QVDispatcherGet()->AppendStack(stack);
    return stack;
}

// The hook takes no context argument, so what it received and what it should answer pass through
// these two statics. An answer of 0 lets start-up succeed; 1 makes it fail.
QVDispatcher* s_startupDispatcher = nullptr;
uint32_t s_startupAnswer = 0;

uint32_t RecordingStartup(QVDispatcher& dispatcher)
{
    s_startupDispatcher = &dispatcher;
    return s_startupAnswer;
}

} // namespace

TEST(QVEngineStartup, OtherArgumentsBecomeNumberedGlobals)
{
    // Of the nine arguments, five are used up as options: "-u", "-g" with "+1+1", and "-v" with
    // "7". The other four become "$0" to "$3" in their order, the unknown "-q" included, and "$#"
    // counts "$0" as well, hence 4.
    ASSERT_TRUE(Start({ "/opt/engine", "-u", "one", "-g", "+1+1", "two", "-v", "7", "-q" }));
    EXPECT_EQ(g_noUserInterface, 1);
    EXPECT_EQ(Global("$0"), "/opt/engine");
    EXPECT_EQ(Global("$1"), "one");
    EXPECT_EQ(Global("$2"), "two");
    EXPECT_EQ(Global("$3"), "-q");
    EXPECT_EQ(Global("$#"), "4");
    EXPECT_EQ(QVEngineGetVisualId(), 7u);
    EXPECT_FALSE(QVSecurityIsSecureMode());
    // The scripts' copy of the command line keeps every argument after 0.
    EXPECT_EQ(Text(QVEngineGetScriptCommandName()), "/opt/engine");
    ASSERT_NE(QVEngineGetScriptArguments(), nullptr);
    // Nine arguments without the program name leave 8. The array counts from 1, so index 1 holds
    // "-u", which never became a numbered global.
    EXPECT_EQ(QVArrayGetCount(QVEngineGetScriptArguments()), 8u);
    QVValueRef first = nullptr;
    ASSERT_TRUE(QVArrayFetchValueAtIndex(QVEngineGetScriptArguments(), 1, &first));
    EXPECT_EQ(Text(first), "-u");
    Stop();

    ASSERT_TRUE(Start({ "/opt/engine" }));
    EXPECT_EQ(Global("$0"), "/opt/engine");
    EXPECT_EQ(Global("$#"), "1");
    Stop();
}

TEST(QVEngineStartup, BadOptionValuesFailWithTheirMessage)
{
    // A value is bad when the option comes last, when the next argument starts with "-" (so "-u"
    // is not taken as a display name), or when a number has other characters after its digits, as
    // in "12a".
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        { { "/e", "-d" }, ": bad display name\n" },
        { { "/e", "-display", "-u" }, ": bad display name\n" },
        { { "/e", "-d", "-x" }, ": bad display name\n" },
        { { "/e", "-geometry" }, ": bad geometry\n" },
        { { "/e", "-v", "12a" }, ": bad visual id\n" },
        { { "/e", "-visualid" }, ": bad visual id\n" },
    };
    for (const Case& test : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Start(test.arguments)) << test.message;
        // The engine path (the module that holds the engine) names the
        // program in the message.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), Text(QVEngineGetPath()) + test.message);
        Stop();
    }
}

TEST(QVEngineStartup, FilesOptionAndNoFilesVariableRestrictEverything)
{
    // The variable's value counts, not just its presence: "QVNOFILES=0" restricts nothing. Each
    // restricted case is followed by a Stop, without which the last two would still see secure
    // mode.
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool secure;
    } cases[] = {
        { { "/e", "-files" }, {}, true },
        { { "/e", "-f" }, {}, true },
        { { "/e" }, { "QVNOFILES=1" }, true },
        { { "/e" }, { "QVNOFILES=0" }, false },
        { { "/e" }, { "HOME=/home/x" }, false },
    };
    for (const Case& test : cases) {
        ASSERT_TRUE(Start(test.arguments, test.environment));
        EXPECT_EQ(QVSecurityIsSecureMode(), test.secure) << test.arguments.back();
        EXPECT_EQ(QVSecurityCanAccessNetwork(), !test.secure);
        Stop();
    }
}

TEST(QVEngineStartup, StartupMakesTheEngineObjectsAndShutdownFreesThem)
{
    ASSERT_TRUE(Start({ "/e", "-u" }, { "ENGINE_TEST_VALUE=abc" }));
    ASSERT_NE(QVDispatcherGet(), nullptr);
    EXPECT_TRUE(QVDispatcherGet()->IsOpen());
    EXPECT_NE(QVScreenGet(), nullptr);
    EXPECT_NE(g_templates.stack, nullptr);
    EXPECT_NE(g_templates.image, nullptr);
    EXPECT_EQ(Global("$ENGINE_TEST_VALUE"), "abc");
    EXPECT_EQ(Text(g_properties.file_type), "ttxtTEXT");
    EXPECT_EQ(Text(g_properties.stack_file_type), "KestRSTK");
    EXPECT_EQ(Text(g_properties.serial_control_string), "baud=9600 parity=N data=8 stop=1");
    // The engine folder is the folder of the engine path.
    std::string path = Text(QVEngineGetPath());
    EXPECT_EQ(Text(QVEngineGetFolder()), path.substr(0, path.rfind('/')));
    Stop();
    // The defaults that Stop puts back include no dispatcher, screen or templates; those exist
    // only while the engine is started.
    EXPECT_EQ(g_dispatcher, nullptr);
    EXPECT_EQ(g_screen, nullptr);
    EXPECT_EQ(g_templates.stack, nullptr);
    EXPECT_EQ(QVEngineGetPath(), nullptr);

    // A given application folder wins.
    ASSERT_TRUE(Start({ "/e", "-u" }, {}, QVSTR("C:/Apps/Installer")));
    EXPECT_EQ(Text(QVEngineGetFolder()), "C:/Apps/Installer");
    Stop();
}

TEST(QVEngineStartup, StandaloneStepRunsLastOnTheDispatcher)
{
    QVEngineSetStandaloneStartup(RecordingStartup);
    s_startupAnswer = 0;
    s_startupDispatcher = nullptr;
    ASSERT_TRUE(Start({ "/e", "-u" }));
    // The hook got the same dispatcher that the engine still uses after start-up, so the
    // dispatcher exists before this step runs.
    EXPECT_EQ(s_startupDispatcher, QVDispatcherGet());
    Stop();

    QVEngineSetStandaloneStartup(RecordingStartup);
    s_startupAnswer = 1;
    EXPECT_FALSE(Start({ "/e", "-u" }));
    Stop();
}

TEST(QVEngineStartup, NothingOpenSendsShutDownOnceAndStops)
{
    ASSERT_TRUE(Start({ "/e", "-u" }));
    QVStack* stack = AttachStack("on shutDown\n  put \"down\"\nend shutDown\n");
    g_defaultStack.SetObject(stack);
    // The stack is attached but not opened and no message is pending, so nothing keeps the loop
    // alive. The first iteration sends shutDown to the default stack's card, sets the quit flag
    // and returns false.
    g_staticDefaultStack.SetObject(stack);
    {
        Output output;
        EXPECT_FALSE(QVEngineRunLoopIteration());
        EXPECT_EQ(g_quitFlag, 1u);
        EXPECT_EQ(output.Text(), "down");
    }
    Stop();
}

TEST(QVEngineStartup, PendingMessageKeepsTheLoopRunningUntilItIsSent)
{
    ASSERT_TRUE(Start({ "/e", "-u" }));
    QVScreenSetTestClock(100.0);
    QVStack* stack = AttachStack(
        "on ping\n  put \"ping\"\nend ping\non shutDown\n  put \"down\"\nend shutDown\n");
    g_defaultStack.SetObject(stack);
    g_staticDefaultStack.SetObject(stack);
    // The message is due 0.5 after the clock's 100.0, yet the first iteration delivers it and
    // returns true, because a pending message counts as work even with no stack open. The second
    // iteration finds nothing left and shuts down.
    QVScreenGet()->AddMessage(stack->GetCard(0), QVNAME("ping"), 100.5, nullptr);
    {
        Output output;
        EXPECT_TRUE(QVEngineRunLoopIteration());
        EXPECT_EQ(output.Text(), "ping");
        EXPECT_EQ(g_quitFlag, 0u);
        EXPECT_FALSE(QVEngineRunLoopIteration());
        EXPECT_EQ(output.Text(), "ping|down");
    }
    QVScreenClearTestClock();
    Stop();
}
