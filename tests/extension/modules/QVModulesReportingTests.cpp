// The modules that carry handlers of their own: test reports on the standard
// output, assertions that throw, the Objective-C conversions that cannot bind
// here, and quitting with a status.

#include "ModulesTestSupport.h"

#include "QVError.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QVScriptInstanceRef InstanceOf(const char* module_name)
{
    QVScriptModuleRef module = nullptr;
    QVScriptInstanceRef instance = nullptr;
    if (!QVScriptLookupModule(QVNAME(module_name), &module)
        || !QVScriptInstantiateModule(module, &instance))
        return nullptr;
    return instance;
}

// Calls a handler of a built-in module with the arguments' texts: the text
// of its answer, or "error: " and the message of what it raised.
std::string Call(const char* module, const char* handler, const std::vector<std::string>& texts)
{
    QVScriptInstanceRef instance = InstanceOf(module);
    if (instance == nullptr) return "no module " + std::string(module);
    std::vector<QVValueRef> values;
    for (const std::string& text : texts)
        values.push_back(ModulesTestValue(text));
    QVValueRef result = nullptr;
    std::string answer;
    if (QVScriptCallHandlerOfInstanceByName(
            instance, QVNAME(handler), values.data(), uint32_t(values.size()), &result))
        answer = ModulesTestDescribe(result);
    else {
        QVErrorRef error = nullptr;
        QVErrorCatch(&error);
        QVStringRef message = error != nullptr ? QVErrorGetMessage(error) : nullptr;
        answer = "error: " + (message != nullptr ? ModulesTestDescribe(message) : "");
        QVValueRelease(error);
    }
    QVValueRelease(result);
    for (QVValueRef value : values)
        QVValueRelease(value);
    QVScriptReleaseInstance(instance);
    return answer;
}

// What a call writes on the standard output.
std::string Reported(const char* module, const char* handler, const std::vector<std::string>& texts)
{
    std::fflush(stdout);
    char path[] = "/tmp/qv-report-XXXXXX";
    int file = mkstemp(path);
    if (file < 0) return "no temporary file";
    int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    std::string answer = Call(module, handler, texts);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string written;
    char buffer[256];
    lseek(file, 0, SEEK_SET);
    for (ssize_t count; (count = read(file, buffer, sizeof buffer)) > 0;)
        written.append(buffer, size_t(count));
    close(file);
    unlink(path);
    if (answer != "nothing") return "answered " + answer;
    return written;
}

TEST(ModulesReporting, TestReportLines)
{
    struct Row {
        const char* handler;
        std::vector<std::string> arguments;
        const char* lines;
    };
    const char* impl = "com.tarnwick.unittest.__impl";
    const Row rows[] = {
        { "UnitPlan", { "3" }, "1..3\n" },
        { "UnitPlan", { "2.5" }, "1..2\n" },
        { "UnitTest", { "true" }, "ok\n" },
        { "UnitTestDescription", { "\"adds\"", "false" }, "not ok - adds\n" },
        { "UnitTestSkip", {}, "ok # SKIP\n" },
        { "UnitTestSkipDescription", { "\"later\"" }, "ok - later # SKIP\n" },
        { "UnitTestSkipReason", { "\"no disk\"" }, "ok # SKIP no disk\n" },
        { "UnitTestSkipDescriptionAndReason", { "\"d\"", "\"r\"" }, "ok - d # SKIP r\n" },
        { "UnitTestFails", { "false" }, "not ok # TODO\n" },
        { "UnitTestFailsDescription", { "\"d\"", "true" }, "ok - d # TODO\n" },
        { "UnitTestFailsReason", { "false", "\"r\"" }, "not ok # TODO r\n" },
        { "UnitTestFailsDescriptionAndReason", { "\"d\"", "false", "\"r\"" },
            "not ok - d # TODO r\n" },
        // A diagnostic writes the lines of its value's description, and a
        // string's description is in double quotes.
        { "UnitDiagnostic", { "\"one\\ntwo\"" }, "# \"one\n# two\"\n" },
        { "UnitDiagnostic", { "[1, true]" }, "# [1, true]\n" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Reported("com.tarnwick.unittest", row.handler, row.arguments), row.lines)
            << row.handler;
    // A reason without a directive is not written; a line that ends in a line
    // feed gets no second one.
    EXPECT_EQ(
        Reported(impl, "UnitOutputTest", { "false", "\"d\"", "\"\"", "\"r\"" }), "not ok - d\n");
    EXPECT_EQ(Reported(impl, "UnitOutput", { "\"x\\n\"" }), "x\n");
    EXPECT_EQ(Reported(impl, "UnitOutput", { "\"\"" }), "\n");
}

TEST(ModulesReporting, AssertionsThrowWhatFailed)
{
    const char* module = "com.tarnwick.assert";
    EXPECT_EQ(Call(module, "ExpectPrecondition", { "true" }), "nothing");
    EXPECT_EQ(Call(module, "ExpectPrecondition", { "false" }), "error: \"assertion failed\"");
    EXPECT_EQ(Call(module, "ExpectPreconditionWithReason", { "true", "\"unused\"" }), "nothing");
    EXPECT_EQ(Call(module, "ExpectPreconditionWithReason", { "false", "\"no input\"" }),
        "error: \"assertion failed: no input\"");
}

TEST(ModulesReporting, ObjcConversionsFailToBind)
{
    EXPECT_EQ(Call("com.tarnwick.objc", "StringToNSString", { "\"a\"" }),
        "error: \"Unable to bind foreign handler com.tarnwick.objc.__StringToNSString\"");
}

TEST(ModulesReportingDeathTest, QuitEndsTheProgramWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        Call("com.tarnwick.system", "QuitWithStatus", { "3" }), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(Call("com.tarnwick.system", "Quit", {}), testing::ExitedWithCode(0), "");
}

} // namespace
