// The installer's refusal of payload item names that would leave the folder
// they are extracted to.

#include "QVInstaller.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of item names through QVInstallerItemNameIsSafe and compares each answer with the
// one expected for that row.
TEST(QVInstaller, ItemNamesStayInsideTheirFolder)
{
    struct Row {
        const char* name;
        // Two dots are refused only as a whole path component: "a..b/..c/d.." passes, while "a/.."
        // fails although it resolves to the folder itself.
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
        // A mismatch prints the name and the loop goes on, so one run shows every row that
        // differs.
        EXPECT_EQ(QVInstallerItemNameIsSafe(name), row.safe) << row.name;
        QVValueRelease(name);
    }
}

} // namespace
