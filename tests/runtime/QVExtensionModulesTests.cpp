// "load extension" and "unload extension": their parse errors, and the
// registry of loaded modules under them, with no module reader (every load
// is refused after reading its bytes) and with a reader of a made-up format
// that the tests install.

#include "MessageTestSupport.h"

#include "QVExtensionModules.h"
#include "QVScriptHandlerList.h"
#include "QVSystemServices.h"

#include "QVData.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

using namespace message_test;

namespace {

// Bytes "module NAME[,NAME...]" are modules of those names; anything else
// is not a module. The resource path is recorded.
std::string s_lastResourcePath;
bool s_readerCalled = false;

bool ReadTestModules(QVDataRef bytes, QVStringRef resource_path, std::vector<QVAutoName>& r_modules)
{
    s_readerCalled = true;
    s_lastResourcePath = resource_path != nullptr && QVStringGetCString(resource_path) != nullptr
        ? QVStringGetCString(resource_path)
        : "<none>";
    std::string text(reinterpret_cast<const char*>(QVDataGetBytePtr(bytes)), QVDataGetLength(bytes));
    const std::string prefix = "module ";
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    size_t start = prefix.size();
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        QVNameRef name = nullptr;
        if (!QVNameCreateWithNativeChars(text.data() + start, uint32_t(end - start), &name)) return false;
        r_modules.emplace_back(name);
        start = end + 1;
    }
    return true;
}

class ExtensionTest : public testing::Test {
protected:
    void SetUp() override { QVServicesCreate(); }
    void TearDown() override
    {
        QVExtensionSetModuleReader(nullptr);
        QVExtensionUnloadAll();
        s_readerCalled = false;
        s_lastResourcePath.clear();
    }

    // Runs the lines in a handler of the button and answers what they put,
    // one put a line joined with "|".
    std::string Run(const std::string& lines)
    {
        MessageTree tree("on runIt\n" + lines + "\nend runIt\n");
        MessageOutput output;
        tree.Send("runIt");
        return output.Text();
    }
};

std::string TempFile(const std::string& contents)
{
    char path[] = "/tmp/qvextensionXXXXXX";
    int descriptor = mkstemp(path);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(write(descriptor, contents.data(), contents.size()), ssize_t(contents.size()));
    close(descriptor);
    return path;
}

} // namespace

TEST_F(ExtensionTest, ParseErrorsNameTheMissingPart)
{
    struct Case {
        const char* statement;
        uint32_t error; // 0: parses
    } cases[] = {
        { "load extension from file \"a.kem\"", 0 },
        { "load extension from data tBytes with resource path \"/r\"", 0 },
        { "load extension from file tPath with resource path tFolder & \"/x\"", 0 },
        { "unload extension \"com.example.a\"", 0 },
        { "unload url \"http://x.test/\"", 0 },
        { "load extension", 561 },
        { "load extension file \"a\"", 561 },
        { "load extension from", 560 },
        { "load extension from disk \"a\"", 560 },
        { "load extension from file", 556 },
        { "load extension from data", 556 },
        { "load extension from file \"a\" with", 557 },
        { "load extension from file \"a\" with path \"p\"", 557 },
        { "load extension from file \"a\" with resource \"p\"", 558 },
        { "load extension from file \"a\" with resource path", 559 },
        { "unload extension", 433 },
        { "unload", 433 },
    };
    MessageTree tree("");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.statement);
        std::string script = std::string("on runIt\n  ") + test.statement + "\nend runIt\n";
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(script.c_str(), &text));
        QVScriptHandlerList list;
        bool parsed = list.Parse(tree.button, text);
        std::string errors = ParseErrors();
        EXPECT_EQ(parsed, test.error == 0) << errors;
        if (test.error != 0) {
            EXPECT_NE(("|" + errors).find("|" + std::to_string(test.error) + ","), std::string::npos)
                << errors;
        }
        QVValueRelease(text);
        QVParseErrors().Clear();
    }
}

// No module format can be read yet: a readable file, data, and a missing
// file are all refused with the same words, and nothing is left loaded to
// unload.
TEST_F(ExtensionTest, WithoutAReaderEveryLoadFailsAndNothingIsLoaded)
{
    std::string path = TempFile("module com.example.a");
    EXPECT_EQ(Run("  load extension from file \"" + path + "\"\n  put the result\n"
                  "  load extension from file \"/no/such/module.kem\"\n  put the result\n"
                  "  load extension from data \"module com.example.a\"\n  put the result\n"
                  "  unload extension \"com.example.a\"\n  put the result"),
        "failed to load module|failed to load module|failed to load module|module not loaded");
    unlink(path.c_str());
}

TEST_F(ExtensionTest, LoadedModulesUnloadOnceByNameCaselessly)
{
    QVExtensionSetModuleReader(ReadTestModules);
    std::string path = TempFile("module com.example.file");
    EXPECT_EQ(Run("  load extension from file \"" + path + "\" with resource path \"/res\"\n"
                  "  put \"file:\" && the result\n"
                  "  load extension from data \"module com.example.a,com.example.b\"\n"
                  "  put \"data:\" && the result\n"
                  "  unload extension \"COM.EXAMPLE.A\"\n  put \"unload:\" && the result\n"
                  "  unload extension \"com.example.a\"\n  put \"again:\" && the result"),
        "file: |data: |unload: |again: module not loaded");
    EXPECT_FALSE(QVExtensionIsLoaded(QVSTR("com.example.a")));
    EXPECT_TRUE(QVExtensionIsLoaded(QVSTR("com.example.b")));
    EXPECT_TRUE(QVExtensionIsLoaded(QVSTR("com.example.file")));
    unlink(path.c_str());
}

// A load is whole or nothing: bytes that are not modules, a module loaded
// already, or a name given twice leave the registry as it was.
TEST_F(ExtensionTest, ARefusedLoadRegistersNothing)
{
    QVExtensionSetModuleReader(ReadTestModules);
    EXPECT_EQ(Run("  load extension from data \"module com.example.a\"\n  put the result\n"
                  "  load extension from data \"not a module\"\n  put the result\n"
                  "  load extension from data \"module com.example.b,com.example.a\"\n"
                  "  put the result\n"
                  "  load extension from data \"module com.example.c,COM.example.c\"\n"
                  "  put the result"),
        "|failed to load module|failed to load module|failed to load module");
    EXPECT_TRUE(QVExtensionIsLoaded(QVSTR("com.example.a")));
    EXPECT_FALSE(QVExtensionIsLoaded(QVSTR("com.example.b")));
    EXPECT_FALSE(QVExtensionIsLoaded(QVSTR("com.example.c")));
}

// The resource path is evaluated before the source, each with its own
// error; the reader sees the path, or none without "with resource path".
TEST_F(ExtensionTest, ResourcePathAndSourceErrorsAndThePathPassedOn)
{
    QVExtensionSetModuleReader(ReadTestModules);
    // The errors of a failed evaluation, caught: whether the statement's own
    // error is among them.
    const char* const kCaught = "\n  catch tError\n    put tError contains \"%s,\"\n  end try";
    auto caught = [&](const std::string& statement, const char* error) {
        char tail[128];
        snprintf(tail, sizeof tail, kCaught, error);
        return Run("  try\n    " + statement + tail);
    };
    EXPECT_EQ(caught("load extension from data \"module a\" with resource path (1/0)", "868"), "true");
    EXPECT_EQ(caught("load extension from file (1/0) with resource path \"/r\"", "867"), "true");
    EXPECT_EQ(caught("load extension from data (1/0)", "867"), "true");
    EXPECT_FALSE(s_readerCalled);

    EXPECT_EQ(Run("  load extension from data \"module a\" with resource path \"/r/s\"\n"
                  "  put the result"),
        "");
    EXPECT_EQ(s_lastResourcePath, "/r/s");
    EXPECT_EQ(Run("  load extension from data \"module b\"\n  put the result"), "");
    EXPECT_EQ(s_lastResourcePath, "<none>");
}

// The engine's shutdown releases every loaded module; its start-up begins
// with none.
TEST_F(ExtensionTest, ShutdownReleasesEveryModule)
{
    QVExtensionSetModuleReader(ReadTestModules);
    EXPECT_EQ(Run("  load extension from data \"module com.example.a,com.example.b\"\n"
                  "  put the result"),
        "");
    QVExtensionFinalize();
    EXPECT_FALSE(QVExtensionIsLoaded(QVSTR("com.example.a")));
    EXPECT_TRUE(QVExtensionInitialize());
    EXPECT_EQ(Run("  load extension from data \"module com.example.a\"\n  put the result"), "")
        << "a released module loads again";
}
