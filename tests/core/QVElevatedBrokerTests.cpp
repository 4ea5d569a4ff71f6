// The elevated broker's pieces that run without a second program: the
// slave's argument test, the pipe blocks and the checks of the blocks the
// slave receives. The exchange itself runs in the script cases, where the
// program's second copy is the engine.

#include "QVElevatedBroker.h"

#include <windows.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Units(const std::u16string& text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return std::vector<uint8_t>(bytes, bytes + text.size() * sizeof(char16_t));
}

// Writes raw bytes into a pipe, closes its write end and reads one block.
bool ReadBlockOf(const std::string& raw, std::vector<uint8_t>& r_block)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    DWORD written = 0;
    if (!raw.empty()) {
        EXPECT_TRUE(WriteFile(write_end, raw.data(), DWORD(raw.size()), &written, nullptr));
    }
    CloseHandle(write_end);
    bool read = QVElevatedPipeRead(read_end, r_block);
    CloseHandle(read_end);
    return read;
}

} // namespace

TEST(QVElevatedBroker, OnlyTheExactArgumentTextAsksForTheSlave)
{
    struct Case {
        const char* text;
        bool slave;
    };
    const Case cases[] = {
        { "-elevated-slave0000abcd", true },
        { "-elevated-slavezzzzzzzz", true }, // the slave itself refuses the digits
        { "-elevated-slave0000abc", false },
        { "-elevated-slave0000abcde", false },
        { "-elevated-slave", false },
        { "-elevated-Slave0000abcd", false },
        { "", false },
    };
    for (const Case& each : cases)
        EXPECT_EQ(QVElevatedIsSlaveArgument(each.text), each.slave) << each.text;
}

TEST(QVElevatedBroker, ASlaveWithoutAMasterStopsAtOnce)
{
    // A thread that has ended, and digits that are no thread id.
    DWORD ended = 0;
    std::thread([&] { ended = GetCurrentThreadId(); }).join();
    char text[32];
    snprintf(text, sizeof text, "-elevated-slave%08x", unsigned(ended));
    for (const char* each : { static_cast<const char*>(text), "-elevated-slavezzzzzzzz",
             "-elevated-slave-0000001", "-elevated-slave 0000001", "-elevated-slave0x000001" })
        EXPECT_EQ(QVElevatedSlaveMain(each), 0) << each;
    // Nothing was posted to this thread in its name.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(QVElevatedBroker, PipeBlocksRoundTripAndRefuseShortOrOversizedOnes)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    ASSERT_TRUE(QVElevatedPipeWrite(write_end, "command", 7));
    ASSERT_TRUE(QVElevatedPipeWrite(write_end, nullptr, 0));
    CloseHandle(write_end);
    std::vector<uint8_t> block;
    ASSERT_TRUE(QVElevatedPipeRead(read_end, block));
    EXPECT_EQ(block, Bytes("command"));
    ASSERT_TRUE(QVElevatedPipeRead(read_end, block));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(QVElevatedPipeRead(read_end, block));
    CloseHandle(read_end);

    struct Case {
        std::string raw;
        bool read;
    };
    const Case cases[] = {
        { std::string("\x03\0\0\0abc", 7), true },
        { std::string("\x03\0\0\0abcd", 8), true }, // the rest waits for the next block
        { std::string("\x03\0", 2), false }, // the count cut short
        { std::string("\x05\0\0\0abc", 7), false }, // the bytes cut short
        { std::string("\x01\0\0\x01x", 5), false }, // above the limit: nothing allocated
        { std::string("\xff\xff\xff\xff", 4), false },
        { std::string(), false },
    };
    for (const Case& each : cases)
        EXPECT_EQ(ReadBlockOf(each.raw, block), each.read) << each.raw.size();
}

TEST(QVElevatedBroker, ReceivedBlocksMustBeWholeTexts)
{
    struct Case {
        std::vector<uint8_t> block;
        bool command_line;
        bool environment;
    };
    const Case cases[] = {
        { Units(std::u16string(u"cmd.exe /C echo hi\0", 19)), true, false },
        { Units(std::u16string(u"A=1\0B=2\0\0", 9)), false, true },
        { Units(std::u16string(u"\0", 1)), true, true }, // an empty line, an empty environment
        { Units(std::u16string(u"no end")), false, false },
        { Units(std::u16string(u"a\0b\0", 4)), false, false }, // a NUL inside a line
        { Units(std::u16string(u"A=1\0", 4)), true, false }, // no closing empty entry
        { Units(std::u16string(u"A=1\0\0B=2\0\0", 10)), false, false }, // entries after the end
        { Bytes(std::string("\0\0\0", 3)), false, false }, // half a unit
        { {}, false, false },
    };
    for (const Case& each : cases) {
        EXPECT_EQ(QVElevatedIsCommandLine(each.block), each.command_line) << each.block.size();
        EXPECT_EQ(QVElevatedIsEnvironment(each.block), each.environment) << each.block.size();
    }
}
