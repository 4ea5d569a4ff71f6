// Shell services over the Windows stand-in: standard folders, aliases, long
// and short paths, the file-creation mask, opening documents and URLs, and
// waiting on descriptors.

#include "CoreTestSupport.h"
#include "QVGlobals.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVServicesTestSupport.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVWin32Testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

// Exercises the shell services with real files, pipes and timers inside a scratch folder named
// after the process id. The fixture points HOME at that folder, so a test can predict the home
// path, and TearDown puts the old value back, deletes the folder, removes the open hook and clears
// the result. Services hand back owned strings, which TakenText reads and releases, or leave a
// message in the process-wide result, which ResultString reads. Tests that change process state
// such as the creation mask or the alarm flag put it back themselves.
class QVServicesShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVServicesInitialize());
        m_folder = std::filesystem::temp_directory_path()
            / ("qv-services-shell-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        const char* home = getenv("HOME");
        // HOME is copied before setenv replaces it, because the pointer from getenv need not
        // outlive that call; an unset HOME is null, which std::string cannot take.
        m_home = home != nullptr ? home : "";
        setenv("HOME", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", m_home.c_str(), 1);
        std::filesystem::remove_all(m_folder);
        QVWin32SetShellOpenHook(nullptr);
        QVServicesClearResult();
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
    std::string m_home;
};

// Answers "<failed>" for a call that fails, so that it stays distinct from a call that succeeds
// with an empty path.
std::string StandardFolder(const char* name)
{
    QVStringRef path = nullptr;
    if (!QVServicesGetStandardFolder(QVNAME(name), path)) return "<failed>";
    return TakenText(path);
}

} // namespace

TEST_F(QVServicesShellTest, StandardFolders)
{
    // Drive C: maps to "/" by default, so POSIX folders come back as C:/...
    EXPECT_EQ(StandardFolder("home"), "C:" + m_folder.string());
    EXPECT_EQ(StandardFolder("HOME"), "C:" + m_folder.string());
    // Digits are accepted as a name too: "40" gives the same folder as "home".
    EXPECT_EQ(StandardFolder("40"), "C:" + m_folder.string());
    EXPECT_EQ(StandardFolder("26"), StandardFolder("support"));
    // An unknown name or number is no failure; the call succeeds with empty text.
    EXPECT_EQ(StandardFolder("nonsense"), "");
    EXPECT_EQ(StandardFolder("9999"), "");
    std::string temporary = StandardFolder("temporary");
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(temporary.rfind("C:/", 0), 0u) << temporary;
    std::string engine = StandardFolder("engine");
    EXPECT_EQ(engine, StandardFolder("resources"));
    EXPECT_NE(engine.find("/bin"), std::string::npos) << engine;
    QVStringRef resources = nullptr;
    ASSERT_TRUE(QVServicesGetResourcesFolder(true, resources));
    EXPECT_EQ(TakenText(resources), engine);
}

TEST_F(QVServicesShellTest, AliasesResolveToTheirTarget)
{
    // The unnamed stream closes at the end of the statement, so the target exists before the alias
    // is made.
    std::ofstream(Path("target.txt")) << "x";
    QVStringRef target = Utf8(Path("target.txt"));
    QVStringRef alias = Utf8(Path("alias"));
    ASSERT_TRUE(QVServicesCreateAlias(target, alias));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("alias")));
    QVStringRef resolved = nullptr;
    ASSERT_TRUE(QVServicesResolveAlias(alias, resolved));
    // canonical follows links in the temporary folder's own path as well, which the resolved alias
    // must match.
    EXPECT_EQ(TakenText(resolved), "C:" + std::filesystem::canonical(Path("target.txt")).string());
    // The alias exists already.
    EXPECT_FALSE(QVServicesCreateAlias(target, alias));

    // A plain file is no alias.
    QVServicesClearResult();
    EXPECT_FALSE(QVServicesResolveAlias(target, resolved));
    EXPECT_EQ(ResultString(), "can't get");
    QVValueRelease(target);
    QVValueRelease(alias);
}

TEST_F(QVServicesShellTest, LongAndShortPaths)
{
    std::filesystem::create_directories(Path("sub"));
    QVStringRef folder = Utf8(Path("sub") + "/");
    QVStringRef path = nullptr;
    ASSERT_TRUE(QVServicesGetLongFilePath(folder, path));
    // The long form drops the trailing slash, the short form below keeps it.
    EXPECT_EQ(TakenText(path), Path("sub"));
    ASSERT_TRUE(QVServicesGetShortFilePath(folder, path));
    EXPECT_EQ(TakenText(path), Path("sub") + "/");
    QVValueRelease(folder);
    QVStringRef missing = Utf8(Path("missing"));
    EXPECT_FALSE(QVServicesGetLongFilePath(missing, path));
    EXPECT_FALSE(QVServicesGetShortFilePath(missing, path));
    QVValueRelease(missing);
}

TEST_F(QVServicesShellTest, UMaskSetAndRead)
{
    // Setting the mask answers the one it replaces. The mask belongs to the whole process, so the
    // last line puts the original back.
    int32_t original = QVServicesSetUMask(027);
    EXPECT_EQ(QVServicesGetUMask(), 027);
    EXPECT_EQ(QVServicesGetUMask(), 027); // reading leaves it
    EXPECT_EQ(QVServicesSetUMask(original), 027);
}

namespace {

// The hook takes no context argument, so the test passes its answer in and gets the opened name
// out through these two variables.
intptr_t s_answer = 0;
std::u16string s_opened;

intptr_t Hook(const char16_t* verb, const char16_t* file)
{
    EXPECT_EQ(std::u16string(verb), u"open");
    s_opened = file;
    return s_answer;
}

} // namespace

TEST_F(QVServicesShellTest, LaunchAnswersBecomeResults)
{
    QVWin32SetShellOpenHook(Hook);
    QVStringRef url = Utf8("https://example.org/a");
    // 32 and 42 count as success and clear the result, while 31 is already an error. 17 has no
    // message of its own and leaves the earlier text standing.
    struct Case {
        intptr_t answer;
        const char* result;
    } cases[] = { { 42, "<empty>" }, { 32, "<empty>" }, { 0, "no memory" }, { 8, "no memory" },
        { 2, "can't open file" }, { 26, "can't open file" }, { 27, "no association" },
        { 31, "no association" }, { 29, "request failed" }, { 17, "stale" } };
    for (const Case& each : cases) {
        // The seeded text tells a cleared result from one that was never touched.
        QVServicesSetResultCString("stale");
        s_answer = each.answer;
        QVServicesLaunchUrl(url);
        EXPECT_EQ(ResultString(), each.result) << each.answer;
    }
    EXPECT_EQ(s_opened, u"https://example.org/a");
    QVStringRef document = Utf8("C:/tmp/doc.txt");
    s_answer = 33;
    QVServicesLaunchDocument(document);
    EXPECT_EQ(s_opened, u"C:/tmp/doc.txt");
    EXPECT_EQ(ResultString(), "<empty>");
    QVValueRelease(document);
    QVValueRelease(url);
}

TEST_F(QVServicesShellTest, PollWaitsForReadableDescriptors)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Nothing has been written yet, so the wait runs out and answers false.
    EXPECT_FALSE(QVServicesPoll(0.01, ends[0]));
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_TRUE(QVServicesPoll(1, ends[0]));
    EXPECT_FALSE(QVServicesIsInteractiveConsole(ends[0]));
    EXPECT_FALSE(QVServicesPoll(0, -1));
    close(ends[0]);
    close(ends[1]);
}

TEST_F(QVServicesShellTest, AlarmSetsTheFlagUntilStopped)
{
    uint8_t no_user_interface = g_noUserInterface;
    // With no user interface the alarm must leave the flag alone; 50 ms is five times its 10 ms
    // delay.
    g_noUserInterface = 1;
    QVcheckkeys = false;
    QVServicesSetAlarm(0.01);
    usleep(50000);
    EXPECT_FALSE(QVcheckkeys.load());

    g_noUserInterface = 0;
    QVServicesSetAlarm(0.02);
    QVServicesSetAlarm(100); // a running timer is left as it is
    // Waits up to 200 times 10 ms, two seconds. Had the second call replaced the running timer,
    // its 100 seconds would outlast the loop.
    for (int tries = 0; tries < 200 && !QVcheckkeys; tries++)
        usleep(10000);
    EXPECT_TRUE(QVcheckkeys.load());
    // The timer is stopped before the flag is cleared, as a tick between the two could set it
    // again.
    QVServicesSetAlarm(0);
    QVcheckkeys = false;
    usleep(60000);
    EXPECT_FALSE(QVcheckkeys.load());
    g_noUserInterface = no_user_interface;
}
