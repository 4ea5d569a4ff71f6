// Running instances: engines of one executable that opened a stack of the
// same name find each other through their files in the shared instance
// folder. Each engine is a real process (InstanceHelper), all of one
// executable.

#include "QVRunningInstances.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Another engine: a process running the instance check for a key.
struct OtherEngine {
    OtherEngine(const char* key, const char* mode)
    {
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = QV_INSTANCE_HELPER;
        char* arguments[] = { program.data(), const_cast<char*>(key), const_cast<char*>(mode), nullptr };
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        to_engine = input[1];
        from_engine = fdopen(output[0], "r");
    }
    ~OtherEngine() { Quit(); }

    // What the engine printed after its check.
    std::string Answer()
    {
        char line[64] = {};
        if (from_engine == nullptr || fgets(line, sizeof line, from_engine) == nullptr) return "<none>";
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Ends the engine (normally, unless it already ended) and waits for it.
    int Quit()
    {
        if (to_engine >= 0) close(to_engine);
        to_engine = -1;
        if (from_engine != nullptr) fclose(from_engine);
        from_engine = nullptr;
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

    pid_t pid { -1 };
    int to_engine { -1 };
    FILE* from_engine { nullptr };
};

class QVRunningInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_data = std::filesystem::temp_directory_path()
            / ("qv-instances-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_data);
        const char* saved = getenv("XDG_DATA_HOME");
        m_saved = saved != nullptr ? saved : "";
        m_had = saved != nullptr;
        setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        m_folder = m_data / "._Tarnwick_.";
    }
    void TearDown() override
    {
        QVRunningInstanceRemoveFile();
        if (m_had)
            setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(m_data);
    }

    // The instance files, by the process ids in their names.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (!std::filesystem::exists(m_folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string NameEnding(pid_t pid)
    {
        char ending[32];
        snprintf(ending, sizeof ending, "_%08x.pid", unsigned(pid));
        return ending;
    }
    size_t OthersFor(const char* key)
    {
        QVStringRef text = nullptr;
        QVStringCreateWithCString(key, &text);
        QVInstanceRecord record;
        std::vector<QVInstanceRecord> others;
        EXPECT_TRUE(QVRunningInstanceMakeRecord(record, text));
        EXPECT_TRUE(QVRunningInstanceFindOthers(QVRunningInstanceFolder(), record, others));
        for (QVInstanceRecord& other : others)
            CloseHandle(other.process);
        QVValueRelease(text);
        return others.size();
    }

    std::filesystem::path m_data;
    std::filesystem::path m_folder;
    std::string m_saved;
    bool m_had { false };
};

bool EndsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

TEST_F(QVRunningInstanceTest, TwoEnginesShareOneInstanceFolder)
{
    // The first start makes the folder and registers.
    OtherEngine first("Main", "stay");
    ASSERT_GT(first.pid, 0);
    EXPECT_EQ(first.Answer(), "registered 0");
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("._", 0), 0u) << files[0];
    EXPECT_TRUE(EndsWith(files[0], NameEnding(first.pid))) << files[0];
    EXPECT_EQ(std::filesystem::file_size(m_folder / files[0]), kQVInstanceRecordSize);

    // A second engine of the same executable and stack finds the first; the
    // hand-over fails (no window of another process can be reached), so it
    // registers as well.
    OtherEngine second("Main", "stay");
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(second.Answer(), "registered 1");
    EXPECT_EQ(Files().size(), 2u);
    // Another stack's name does not match either.
    OtherEngine other("Other", "stay");
    EXPECT_EQ(other.Answer(), "registered 0");
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(other.Quit(), 0);

    // An exit removes the engine's own file; the other engine's stays and
    // is found by the next start.
    EXPECT_EQ(second.Quit(), 0);
    files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(EndsWith(files[0], NameEnding(first.pid))) << files[0];
    OtherEngine third("Main", "stay");
    EXPECT_EQ(third.Answer(), "registered 1");
    EXPECT_EQ(third.Quit(), 0);
    EXPECT_EQ(first.Quit(), 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(QVRunningInstanceTest, ACrashedInstancesFileIsDroppedByTheNextSearch)
{
    OtherEngine crashed("Main", "crash");
    ASSERT_GT(crashed.pid, 0);
    EXPECT_EQ(crashed.Answer(), "registered 0");
    crashed.Quit();
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    // Nothing holds that file any more: the next start deletes it, contacts
    // no one and registers itself.
    OtherEngine next("Main", "stay");
    EXPECT_EQ(next.Answer(), "registered 0");
    std::vector<std::string> now = Files();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], files[0]);
    EXPECT_TRUE(EndsWith(now[0], NameEnding(next.pid))) << now[0];
}

TEST_F(QVRunningInstanceTest, ALiveFileCannotBeDeletedWhileItsOwnerHoldsIt)
{
    OtherEngine live("Main", "stay");
    ASSERT_GT(live.pid, 0);
    EXPECT_EQ(live.Answer(), "registered 0");
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    std::u16string path = QVRunningInstanceFolder() + u"\\";
    for (char c : files[0])
        path += char16_t(c);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    live.Quit();
    EXPECT_TRUE(Files().empty());
}

TEST_F(QVRunningInstanceTest, RecordsAndTheirFileNames)
{
    QVStringRef key = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Main", &key));
    QVInstanceRecord first, second;
    ASSERT_TRUE(QVRunningInstanceMakeRecord(first, key));
    ASSERT_TRUE(QVRunningInstanceMakeRecord(second, key));
    QVValueRelease(key);
    // The same executable and key give the same first 32 bytes.
    EXPECT_EQ(memcmp(first.bytes, second.bytes, 32), 0);
    // "Main" in the native encoding, digested.
    const uint8_t kMainDigest[16] = { 0xa0, 0x2c, 0x83, 0xa7, 0xdb, 0xd9, 0x62, 0x95, 0xbe, 0xae,
        0xfb, 0x72, 0xc2, 0xbe, 0xe2, 0xde };
    EXPECT_EQ(memcmp(first.bytes + 16, kMainDigest, 16), 0);
    std::string name;
    for (char16_t unit : QVRunningInstanceFileName(first))
        name += char(unit);
    EXPECT_EQ(name.size(), 2u + 64 + 1 + 8 + 4);
    EXPECT_EQ(name.rfind("._", 0), 0u);
    EXPECT_TRUE(EndsWith(name, NameEnding(getpid()))) << name;
    EXPECT_EQ(name.substr(2 + 32, 8), "a7832ca0") << name; // the digest's first word, little-endian
}
