// Engine start-up's command line: options, the "$N" globals and "$#", and
// the headless shutdown with nothing open.

#include "QVEngineStartup.h"

#include "QVGlobals.h"

#include "QVExecContext.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Taking the vector by value gives writable strings whose data() pointers stay good until the call
// returns.
bool Start(std::vector<std::string> arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // Ends the array with a null as argv does; the count passed below comes from arguments, so it
    // leaves this entry out.
    pointers.push_back(nullptr);
    QVEngineParameters parameters { static_cast<int32_t>(arguments.size()), pointers.data(),
        nullptr };
    return QVEngineInitialize(parameters);
}

std::string Global(const char* name)
{
    QVVariable* variable = QVGlobalVariableLookupCString(name);
    if (variable == nullptr) return "<none>";
    QVExecContext context;
    QVStringRef text = nullptr;
    if (!context.ConvertToString(variable->GetValueRef(), text)) return "<?>";
    std::string result = QVStringGetCString(text);
    QVValueRelease(text);
    return result;
}

} // namespace

// "-g" takes "+1+1" and "-v" takes "7", so neither value is numbered; "$#" is 3 because it counts
// "$0" too.
TEST(QVEngineStartup, OtherArgumentsBecomeNumberedGlobals)
{
    uint8_t saved = g_noUserInterface;
    ASSERT_TRUE(Start({ "/opt/engine", "-u", "one", "-g", "+1+1", "two", "-v", "7" }));
    EXPECT_EQ(g_noUserInterface, 1);
    EXPECT_EQ(Global("$0"), "/opt/engine");
    EXPECT_EQ(Global("$1"), "one");
    EXPECT_EQ(Global("$2"), "two");
    EXPECT_EQ(Global("$#"), "3");
    QVEngineFinalize();
    g_noUserInterface = saved;
}

// A value can be absent, another option ("-u" after "-display"), or a number with trailing text
// ("12x").
TEST(QVEngineStartup, BadOptionValuesFailWithTheirMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        { { "/e", "-d" }, "/e: bad display name\n" },
        { { "/e", "-display", "-u" }, "/e: bad display name\n" },
        { { "/e", "-geometry" }, "/e: bad geometry\n" },
        { { "/e", "-v", "12x" }, "/e: bad visual id\n" },
        { { "/e", "-visualid" }, "/e: bad visual id\n" },
    };
    for (const Case& test : cases) {
        // Capture starts before the call that prints, and reading it back ends it, so each case
        // sees only its own message.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Start(test.arguments)) << test.message;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.message);
        QVEngineFinalize();
    }
}

TEST(QVEngineStartup, NothingOpenShutsDownAtOnce)
{
    // Cleared first so that the 1 expected below can only come from the iteration.
    g_quitFlag = 0;
    EXPECT_FALSE(QVEngineRunLoopIteration());
    EXPECT_EQ(g_quitFlag, 1u);
    g_quitFlag = 0;
}
