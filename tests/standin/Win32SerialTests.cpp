// Serial ports of the stand-in over a pseudo-terminal: device paths, the
// set-up text, the comm state and the reads that answer at once.

#include "QVWin32Testing.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Runs the serial calls against a pseudo-terminal. The fixture keeps the master end and sets the
// terminal's path as the device com4, so a port opened by that name and m_master are the two ends
// of one line. The tests look from both: settings made through the port are read back with
// tcgetattr on the master, and bytes pass between ReadFile or WriteFile and plain read or write.
// Open leaves the handle to its caller, who compares it with INVALID_HANDLE_VALUE and closes it.
// The last test does without the fixture and uses an ordinary file.
class Win32Serial : public testing::Test {
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
        // grantpt and unlockpt must both succeed before the other end can be opened.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        // ptsname answers in storage that a later call may overwrite, so the path is copied.
        m_terminal = ptsname(m_master);
        // Set in lower case while the tests open both COM4 and com4: device names match whatever
        // their case.
        QVWin32SetDevice("com4", m_terminal.c_str());
    }
    void TearDown() override
    {
        QVWin32SetDevice("COM4", nullptr);
        close(m_master);
    }
    HANDLE Open(const char16_t* path)
    {
        return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    int m_master = -1;
    std::string m_terminal;
};

TEST_F(Win32Serial, DevicePathsNameTheDevicesSetForThem)
{
    HANDLE port = Open(u"\\\\.\\COM4");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);
    EXPECT_EQ(Open(u"\\\\.\\COM5"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Win32Serial, SetUpTextsAndTheirRefusals)
{
    // The four numbers of a refused row are placeholders; the loop leaves such a row before it
    // compares them.
    struct Case {
        const char16_t* text;
        bool built;
        DWORD baud;
        BYTE size;
        BYTE parity;
        BYTE stop;
    } cases[] = {
        { u"baud=9600 parity=N data=8 stop=1", true, 9600, 8, NOPARITY, ONESTOPBIT },
        { u"BAUD=19200 Parity=e data=7 stop=2", true, 19200, 7, EVENPARITY, TWOSTOPBITS },
        { u"baud=300 parity=o data=5 stop=1.5 xon=on", true, 300, 5, ODDPARITY, ONE5STOPBITS },
        { u"parity=m", true, 1200, 6, MARKPARITY, ONESTOPBIT },
        { u"", true, 1200, 6, NOPARITY, ONESTOPBIT },
        { u"baud=fast", false, 0, 0, 0, 0 },
        { u"baud=", false, 0, 0, 0, 0 },
        { u"parity=Q", false, 0, 0, 0, 0 },
        { u"data=9", false, 0, 0, 0, 0 },
        { u"stop=3", false, 0, 0, 0, 0 },
        { u"xon=maybe", false, 0, 0, 0, 0 },
        { u"speed=9600", false, 0, 0, 0, 0 },
        { u"9600", false, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        DCB dcb = {};
        // Fields the text does not name must keep what the DCB held. So "parity=m" answers 1200
        // baud and 6 bits from here with its own parity, and the empty text changes nothing.
        dcb.BaudRate = 1200;
        dcb.ByteSize = 6;
        ASSERT_EQ(BuildCommDCBW(c.text, &dcb) != FALSE, c.built);
        if (!c.built) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            continue;
        }
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.ByteSize, c.size);
        EXPECT_EQ(dcb.Parity, c.parity);
        EXPECT_EQ(dcb.StopBits, c.stop);
    }
}

TEST_F(Win32Serial, CommStateReachesTheTerminal)
{
    HANDLE port = Open(u"\\\\.\\com4");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DCB dcb = {};
    ASSERT_TRUE(GetCommState(port, &dcb));
    // The text is laid over the state just read, so the fields it does not name keep the port's
    // own values.
    ASSERT_TRUE(BuildCommDCBW(u"baud=57600 parity=o data=8 stop=2", &dcb));
    ASSERT_TRUE(SetCommState(port, &dcb));
    termios attributes {};
    // On Linux the master end answers with the terminal's settings, so this sees what SetCommState
    // really applied.
    ASSERT_EQ(tcgetattr(m_master, &attributes), 0);
    EXPECT_EQ(cfgetospeed(&attributes), speed_t(B57600));
    EXPECT_NE(attributes.c_cflag & CSTOPB, 0u);
    EXPECT_NE(attributes.c_cflag & PARODD, 0u);
    // With line mode and echo off, bytes arrive without waiting for a newline and are not sent
    // back to the master.
    EXPECT_EQ(attributes.c_lflag & (ICANON | ECHO), 0u);
    DCB read_back = {};
    ASSERT_TRUE(GetCommState(port, &read_back));
    EXPECT_EQ(read_back.BaudRate, 57600u);
    EXPECT_EQ(read_back.StopBits, TWOSTOPBITS);

    // A rate the terminal has no speed for, and a size out of range.
    dcb.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(port, &dcb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The rate is made good again so that the size of 9 is the sole reason for the second refusal.
    dcb.BaudRate = 9600;
    dcb.ByteSize = 9;
    EXPECT_FALSE(SetCommState(port, &dcb));
    CloseHandle(port);
}

TEST_F(Win32Serial, ReadsThatAnswerAtOnceTakeWhatHasArrived)
{
    HANDLE port = Open(u"\\\\.\\COM4");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DCB dcb = {};
    ASSERT_TRUE(GetCommState(port, &dcb));
    ASSERT_TRUE(SetCommState(port, &dcb));
    COMMTIMEOUTS timeouts = {};
    // MAXDWORD here with both read totals zero is the Win32 setting for a read that returns at
    // once with whatever has arrived.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = 2000;
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    COMMTIMEOUTS kept = {};
    ASSERT_TRUE(GetCommTimeouts(port, &kept));
    EXPECT_EQ(kept.WriteTotalTimeoutConstant, 2000u);
    char buffer[16] = {};
    // A value the call cannot answer by chance: the zero below must have been written by ReadFile.
    DWORD got = 99;
    ASSERT_TRUE(ReadFile(port, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(write(m_master, "ping", 4), 4);
    // The read does not wait, so the bytes get time to cross the line first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(ReadFile(port, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "ping");
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port, "pong", 4, &written, nullptr));
    char answer[8] = {};
    // There is room for 8 bytes, so exactly 4 shows that no echo of "ping" precedes the answer.
    EXPECT_EQ(read(m_master, answer, sizeof answer), 4);
    CloseHandle(port);
}

TEST(Win32SerialFiles, AFileIsNoSerialPort)
{
    char path[] = "/tmp/qv-serial-XXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::string name = path;
    // Widening byte by byte is right because the path is plain ASCII.
    std::u16string wide(name.begin(), name.end());
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DCB dcb = {};
    EXPECT_FALSE(GetCommState(file, &dcb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(file);
    unlink(path);
}

} // namespace
