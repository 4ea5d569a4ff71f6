// The installer's refusal of payload item names that would leave the folder
// they are extracted to, and its search of the processes that loaded a
// module.

#include "QVInstaller.h"

#include "QVVariable.h"

#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Two tests that need no payload or second process. The first runs a table of names through
// QVInstallerItemNameIsSafe; the second looks for this test program's own executable among the
// loaded modules, then for a path that matches nothing. QVInstallerListTasksWithModule returns its
// answer through the execution result variable, which ResultText turns into a std::string for
// comparison.
TEST(QVInstaller, ItemNamesStayInsideTheirFolder)
{
    // ".." counts only as a whole path component: "a..b/..c/d.." passes because none of its parts
    // is exactly "..", while "a/.." is refused although it climbs no higher than the folder
    // itself.
    struct Row {
        const char* name;
        bool safe;
    } rows[] = {
        { "readme.txt", true },
        { "app/bin/tool", true },
        { "app\\bin\\tool", true },
        { "a..b/..c/d..", true },
        { ".hidden/./x", true },
        { "", false },
        { "/etc/passwd", false },
        { "\\Windows\\x", false },
        { "C:x", false },
        { "c:/x", false },
        { "..", false },
        { "../x", false },
        { "a/../../x", false },
        { "a\\..\\x", false },
        { "a/..", false },
        { "tab\there", false },
        { "line\nbreak", false },
        { "del\x7F", false },
    };
    for (const Row& row : rows) {
        QVStringRef name = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(row.name, &name));
        EXPECT_EQ(QVInstallerItemNameIsSafe(name), row.safe) << row.name;
        QVValueRelease(name);
    }
}

// Copies the text out, so a later command may replace the result without changing what a test
// holds. A missing value, a value of another type and an empty string all come back as "".
std::string ResultText()
{
    QVValueRef value = QVExecResultVariable()->GetValueRef();
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeString) return "";
    const char* text = QVStringGetCString(static_cast<QVStringRef>(value));
    return text != nullptr ? text : "";
}

TEST(QVInstaller, FindsTheProcessesThatLoadedAModule)
{
    ASSERT_TRUE(QVServicesInitialize());
    // The executable is a module of this process and its main module.
    char16_t wide[4096];
    DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(wide), 4096);
    ASSERT_GT(length, 0u);
    QVStringRef native = nullptr;
    // The length from Windows leaves out the terminating null, so it is the exact character count
    // of the string.
    ASSERT_TRUE(QVStringCreateWithChars(reinterpret_cast<const QVChar*>(wide), length, &native));
    QVStringRef engine_path = nullptr;
    ASSERT_TRUE(QVServicesPathFromNative(native, engine_path));
    std::string native_text = QVStringGetCString(native);
    QVValueRelease(native);

    QVExecContext context;
    QVInstallerListTasksWithModule(context, engine_path);
    QVValueRelease(engine_path);
    std::string lines = ResultText();
    // The added line breaks let a whole line match even when it is the first or last one, and keep
    // a longer path that merely ends in the same text from matching.
    EXPECT_NE(("\n" + lines + "\n").find("\n" + native_text + ",\n"), std::string::npos) << lines;

    QVStringRef missing = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("C:/no/such/module.dll", &missing));
    // The context is the one used above, so an empty result also shows that the second search
    // replaced the lines of the first.
    QVInstallerListTasksWithModule(context, missing);
    EXPECT_EQ(ResultText(), "");
    QVValueRelease(missing);
}

} // namespace
