// The search for a stack by name through the open stacks' stackFiles
// lists: an entry's relative path is taken from the folder of its stack's
// file, an absolute one as given; the stack of that name in the loaded
// file is the answer, else the file's stack.

#include "EngineTestSupport.h"

#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

struct Folder {
    Folder()
    {
        char made[] = "/tmp/qvstackfilesXXXXXX";
        EXPECT_NE(mkdtemp(made), nullptr);
        path = made;
    }
    ~Folder() { EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0); }
    std::string path;
};

void WriteFile(const std::string& path, const std::string& contents)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
}

QVStringRef Text(const std::string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text.c_str(), &string));
    return string;
}

std::string TextOf(QVStringRef text)
{
    const char* chars = text != nullptr ? QVStringGetCString(text) : nullptr;
    return chars != nullptr ? chars : "";
}

class StackFilesSearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVServicesCreate();
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = m_dispatcher;
    }
    void TearDown() override
    {
        g_defaultStack.SetObject(nullptr);
        g_staticDefaultStack.SetObject(nullptr);
        g_dispatcher = m_savedDispatcher;
        delete m_dispatcher;
        QVDeletedObjectPoolDrain();
    }

    // A stack attached to the dispatcher with a file name and stackFiles.
    QVStack* MakeStack(const char* name, const std::string& file_name, const std::string& files)
    {
        auto* stack = new QVStack;
        stack->SetNameFromCString(name);
        auto* card = new QVCard;
        card->SetParent(stack);
        card->SetIdValue(1002);
        stack->AppendCard(card);
        if (!file_name.empty()) {
            QVStringRef path = Text(file_name);
            stack->SetFileNameValue(path);
            QVValueRelease(path);
        }
        QVStringRef lines = Text(files);
        EXPECT_TRUE(stack->SetStackFilesFromText(lines));
        QVValueRelease(lines);
        m_dispatcher->AppendStack(stack);
        return stack;
    }

    // The stack the search finds by the name, its name and file as
    // "name@file" (the file relative to the folder), or "none".
    std::string Find(const std::string& name, const Folder& folder)
    {
        QVStringRef text = Text(name);
        QVStack* stack = QVStackFileFindStackByName(text);
        QVValueRelease(text);
        if (stack == nullptr) return "none";
        std::string file = TextOf(stack->GetFileName());
        if (file.compare(0, folder.path.size() + 1, folder.path + "/") == 0)
            file = file.substr(folder.path.size() + 1);
        return TextOf(QVNameGetString(stack->GetName())) + "@" + file;
    }

    QVDispatcher* m_dispatcher = new QVDispatcher;
    QVObject* m_savedDispatcher { nullptr };
};

} // namespace

TEST_F(StackFilesSearchTest, OpenStacksStackFilesAreConsultedBeforeTheSearchPath)
{
    Folder folder;
    ASSERT_EQ(mkdir((folder.path + "/lib").c_str(), 0755), 0);
    WriteFile(folder.path + "/lib/helper.kes", "script \"Helper\"\n");
    WriteFile(folder.path + "/tools.kes", "script \"Tools\"\n");
    // Beside the engine's current folder a file named like the stack would
    // be found by the plain search; the list must win over it.
    MakeStack("Main", folder.path + "/main.kes",
        "Helper,lib/helper.kes\nAlias,lib/helper.kes\nTools," + folder.path
            + "/tools.kes\nMissing,lib/none.kes\nNo comma line");
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        { "helper", "Helper@lib/helper.kes" }, // relative to main.kes, caseless
        { "Tools", "Tools@tools.kes" }, // an absolute path as given
        { "Missing", "none" }, // the listed file does not exist
        { "No comma line", "none" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Find(test.name, folder), test.found);
    }
    // The helper is open now: found as an open stack, not loaded again.
    QVStack* helper = m_dispatcher->FindStackByName(QVNAME("Helper"));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(Find("Helper", folder), "Helper@lib/helper.kes");
    EXPECT_EQ(m_dispatcher->FindStackByName(QVNAME("Helper")), helper);
}

// A name whose file holds a stack of another name gives the file's stack;
// a list on a stack without a file name takes its paths as they are.
TEST_F(StackFilesSearchTest, AnotherNameGivesTheFilesStackAndPathsWithoutAFolderStayAsGiven)
{
    Folder folder;
    WriteFile(folder.path + "/helper.kes", "script \"Helper\"\n");
    MakeStack("Main", "", "Alias," + folder.path + "/helper.kes");
    EXPECT_EQ(Find("Alias", folder), "Helper@helper.kes");

    Folder second;
    WriteFile(second.path + "/other.kes", "script \"Other\"\n");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(second.path.c_str()), 0);
    MakeStack("Loose", "loose.kes", "Other,other.kes");
    std::string found = Find("Other", second);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(found.substr(0, 6), "Other@");
}
