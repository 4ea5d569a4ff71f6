// The platform player over the media graph on the headless desktop: opening
// audio and video files, the loudness mapping, selections, callback times
// reported from the tick, looping, frame steps, mirroring and the video
// window's pixels. Every wait pumps messages for a bounded time and says
// what it waited for.

#include "QVWin32DSPlayer.h"

#include "QVTestMediaFiles.h"

#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays generated sound and video files through one player and checks its properties, its state
// and the reports it sends. The fixture creates the player after the audio sink and the report
// table are set, and each test opens a file, sets properties and starts or steps it. The report
// functions get no context of their own, so they write to the running test's Reports through
// s_reports. Reports arrive while messages are dispatched, so tests wait in PumpUntil rather than
// just sleeping. Times are in units of 100 ns, 10000000 to the second.
struct Reports {
    std::vector<int64_t> callbacks;
    int times = 0;
    int finished = 0;
};
// Points at the running test's counters between SetUp and TearDown and is null otherwise. The
// report functions use it unchecked, so no report may arrive outside that span.
Reports* s_reports = nullptr;

// The lambdas capture nothing, which lets them convert to the plain function pointers this table
// holds.
const QVPlatformPlayerReports kReports = {
    [](QVPlatformPlayerRef, int64_t time) { s_reports->callbacks.push_back(time); },
    [](QVPlatformPlayerRef) { s_reports->times += 1; },
    [](QVPlatformPlayerRef) { s_reports->finished += 1; },
};

class Win32DSPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/qv-dsplayer-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        // Set before the player is created. The last argument replaces a value already in the
        // environment.
        setenv("QV_WIN32_AUDIO_SINK", "null", 1);
        // Has to come before the report table is installed, since the functions in it go through
        // this pointer.
        s_reports = &m_reports;
        QVPlatformPlayerSetReports(&kReports);
        m_player = QVWin32DSPlayer::Create();
        ASSERT_NE(m_player, nullptr);
    }

    void TearDown() override
    {
        // The player goes first, while the reports and the counters are still in place, so a
        // report sent during the release has somewhere to go. After the video test the pointer is
        // already null.
        QVPlatformPlayerRelease(m_player);
        QVPlatformPlayerSetReports(nullptr);
        s_reports = nullptr;
        unsetenv("QV_WIN32_AUDIO_SINK");
        ASSERT_EQ(std::system(("rm -rf '" + m_folder + "'").c_str()), 0);
    }

    // A WAVE of the length, in hundredths of a second, of a steady level.
    std::string Wave(int hundredths)
    {
        const std::string path = m_folder + "/sound.wav";
        // 441 frames of two channels make a hundredth of a second, so Wave(50) writes 44100
        // samples for half a second. The stream is a temporary that closes at the end of the
        // statement, so the file is complete when its path is returned. A second call in one test
        // overwrites the first file.
        std::ofstream(path, std::ios::binary)
            << qvtest::WaveOf(std::vector<int16_t>(441 * 2 * hundredths, 500));
        return path;
    }

    bool Open(const std::string& path)
    {
        QVStringRef name = nullptr;
        if (!QVStringCreateWithCString(path.c_str(), &name)) return false;
        m_player->SetProperty(kQVPlatformPlayerPropertyFilePath, kQVPlatformPlayerValueString, &name);
        QVValueRelease(name);
        // Starts as true so that a query the player leaves unanswered counts as a failed load.
        bool failed = true;
        m_player->GetProperty(kQVPlatformPlayerPropertyLoadFailed, kQVPlatformPlayerValueBool, &failed);
        return !failed;
    }

    int64_t Time(uint32_t id)
    {
        // A result of -1 means that the player did not fill in the time.
        int64_t time = -1;
        m_player->GetProperty(id, kQVPlatformPlayerValueTime, &time);
        return time;
    }

    void SetTime(uint32_t id, int64_t time)
    {
        m_player->SetProperty(id, kQVPlatformPlayerValueTime, &time);
    }

    void SetFlag(uint32_t id, bool flag)
    {
        m_player->SetProperty(id, kQVPlatformPlayerValueBool, &flag);
    }

    // Pumps the thread's messages until the condition holds or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, int milliseconds)
    {
        // The steady clock keeps the limit right even if the system time is changed during a wait.
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            // Checked after the queue is drained and before the deadline, so a condition met by
            // the last messages still counts as success.
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_folder;
    Reports m_reports;
    QVWin32DSPlayer* m_player = nullptr;
};

TEST_F(Win32DSPlayerTest, AudioOnlyMediaAndFilesThatDoNotOpen)
{
    bool failed = false;
    m_player->GetProperty(kQVPlatformPlayerPropertyLoadFailed, kQVPlatformPlayerValueBool, &failed);
    EXPECT_TRUE(failed) << "nothing opened yet";
    std::ofstream(m_folder + "/words.wav") << "no sound here";
    EXPECT_FALSE(Open(m_folder + "/words.wav"));
    EXPECT_FALSE(Open(m_folder + "/missing.wav"));

    ASSERT_TRUE(Open(Wave(50)));
    uint32_t types = 0;
    m_player->GetProperty(kQVPlatformPlayerPropertyMediaTypes, kQVPlatformPlayerValueMediaTypes, &types);
    EXPECT_EQ(types, kQVPlatformPlayerMediaAudio);
    // Filled with other numbers first, so the zeros must have been written by the player.
    QVRectangle natural = { 1, 1, 9, 9 };
    m_player->GetProperty(kQVPlatformPlayerPropertyNaturalRect, kQVPlatformPlayerValueRectangle, &natural);
    EXPECT_EQ(natural, (QVRectangle { 0, 0, 0, 0 }));
    // 50 hundredths of a second are 0.5 s, or 5000000 units of 100 ns.
    EXPECT_EQ(Time(kQVPlatformPlayerPropertyDuration), 5000000);
    EXPECT_EQ(Time(kQVPlatformPlayerPropertyTimeScale), 10000000);
    SetTime(kQVPlatformPlayerPropertyCurrentTime, 1000000);
    m_player->Step(3);
    EXPECT_EQ(Time(kQVPlatformPlayerPropertyCurrentTime), 1000000) << "no frames to step by";
    void* view = nullptr;
    EXPECT_FALSE(m_player->GetNativeView(view));
}

TEST_F(Win32DSPlayerTest, LoudnessMapsToHundredthsOfADecibel)
{
    ASSERT_TRUE(Open(Wave(10)));
    // Values at and next to both ends must survive the trip to decibels and back unchanged, and
    // 250 is limited to 100.
    const struct {
        uint16_t set;
        uint16_t reads;
    } cases[] = { { 50, 50 }, { 0, 0 }, { 1, 1 }, { 99, 99 }, { 100, 100 }, { 250, 100 } };
    for (const auto& item : cases) {
        uint16_t value = item.set;
        m_player->SetProperty(kQVPlatformPlayerPropertyVolume, kQVPlatformPlayerValueUInt16, &value);
        // Outside the range of 0 to 100, so a volume that was not answered cannot pass for a real
        // one.
        uint16_t loudness = 999;
        m_player->GetProperty(kQVPlatformPlayerPropertyVolume, kQVPlatformPlayerValueUInt16, &loudness);
        EXPECT_EQ(loudness, item.reads) << "set " << item.set;
    }
}

TEST_F(Win32DSPlayerTest, ASelectionPlaysFromItsStartToItsEndAndEndsOnce)
{
    ASSERT_TRUE(Open(Wave(100)));
    SetFlag(kQVPlatformPlayerPropertyPlaySelection, true);
    SetTime(kQVPlatformPlayerPropertyStartTime, 2000000);
    SetTime(kQVPlatformPlayerPropertyFinishTime, 5000000);
    m_player->Start(1.0);
    EXPECT_TRUE(m_player->IsPlaying());
    EXPECT_GE(Time(kQVPlatformPlayerPropertyCurrentTime), 2000000) << "starts at the selection";
    ASSERT_TRUE(PumpUntil([&] { return m_reports.finished > 0; }, 10000))
        << "the selection did not end within 10 s";
    // The position may be off by 300000 units, which is 30 ms, around the end of the selection at
    // 0.5 s.
    EXPECT_NEAR(static_cast<double>(Time(kQVPlatformPlayerPropertyCurrentTime)), 5000000.0, 300000.0);
    EXPECT_EQ(m_player->GetState(), QVWin32DSPlayer::kStopped);
    // Here the timeout is the wanted outcome: 300 ms of further pumping must bring no second
    // report.
    EXPECT_FALSE(PumpUntil([&] { return m_reports.finished > 1; }, 300)) << "the end is reported once";

    // A selection whose start is not below its end plays the whole media.
    SetTime(kQVPlatformPlayerPropertyStartTime, 6000000);
    SetTime(kQVPlatformPlayerPropertyFinishTime, 6000000);
    m_player->Start(1.0);
    // The last run ended near 5000000, so a position below 1000000 shows that the player went back
    // to the beginning.
    EXPECT_LT(Time(kQVPlatformPlayerPropertyCurrentTime), 1000000) << "from the start";
    m_player->Stop();
    // Stop leaves the player paused, whereas running to the end of the selection above left it
    // stopped.
    EXPECT_EQ(m_player->GetState(), QVWin32DSPlayer::kPaused);
}

TEST_F(Win32DSPlayerTest, ATickReportsOnlyTheLatestCallbackPassed)
{
    // The last time leaves several ticks before the end, however late they come.
    ASSERT_TRUE(Open(Wave(120)));
    // The first three times lie within 3 ms of the start, so one tick passes them together and
    // reports only 30000. The fourth, at 0.4 s, gets a tick of its own.
    const int64_t times[] = { 10000, 20000, 30000, 4000000 };
    QVPlatformPlayerCallbackTimes list = { times, 4 };
    m_player->SetProperty(kQVPlatformPlayerPropertyCallbackTimes, kQVPlatformPlayerValueCallbackTimes, &list);
    m_player->Start(1.0);
    ASSERT_TRUE(PumpUntil([&] { return m_reports.finished > 0; }, 10000))
        << "the sound did not end within 10 s";
    EXPECT_EQ(m_reports.callbacks, (std::vector<int64_t> { 30000, 4000000 }));
    EXPECT_GE(m_reports.times, 3) << "the time is reported on every tick";
}

TEST_F(Win32DSPlayerTest, LoopingRestartsWithoutReportingTheEnd)
{
    ASSERT_TRUE(Open(Wave(15)));
    SetFlag(kQVPlatformPlayerPropertyLooping, true);
    m_player->Start(1.0);
    // 600 ms is four times the length of the 0.15 s sound, so a player that did not loop would
    // have reported its end by then.
    EXPECT_FALSE(PumpUntil([&] { return m_reports.finished > 0; }, 600))
        << "a looping player reported its end";
    EXPECT_TRUE(m_player->IsPlaying());
    SetFlag(kQVPlatformPlayerPropertyLooping, false);
    ASSERT_TRUE(PumpUntil([&] { return m_reports.finished > 0; }, 10000))
        << "no end within 10 s of looping off";
    EXPECT_EQ(m_reports.finished, 1);
}

TEST_F(Win32DSPlayerTest, VideoStepsMirrorsAndShowsInItsWindow)
{
    const std::string red = qvtest::MakeTheora(m_folder, "red");
    ASSERT_FALSE(red.empty()) << "gst-launch-1.0 could not write the test video";
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.lpszClassName = "QVMediaTestParent";
    RegisterClassA(&window_class);
    // A popup without a frame has its client area at its own corner, so the pixel read below can
    // be worked out from this position and size.
    HWND parent = CreateWindowExA(0, "QVMediaTestParent", "parent", WS_POPUP | WS_VISIBLE, 20, 20,
        128, 96, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_TRUE(m_player->SetNativeParentView(parent));
    ASSERT_TRUE(Open(red));
    uint32_t types = 0;
    m_player->GetProperty(kQVPlatformPlayerPropertyMediaTypes, kQVPlatformPlayerValueMediaTypes, &types);
    EXPECT_EQ(types, kQVPlatformPlayerMediaVideo);
    QVRectangle natural = {};
    m_player->GetProperty(kQVPlatformPlayerPropertyNaturalRect, kQVPlatformPlayerValueRectangle, &natural);
    EXPECT_EQ(natural, (QVRectangle { 0, 0, 64, 48 }));

    SetTime(kQVPlatformPlayerPropertyCurrentTime, 8000000);
    EXPECT_EQ(m_player->GetState(), QVWin32DSPlayer::kPaused) << "a seek shows the frame";
    m_player->Step(2);
    // Two steps move 800000 units, so a frame lasts 400000, or 1/25 s. One step back then gives
    // 8400000.
    EXPECT_NEAR(static_cast<double>(Time(kQVPlatformPlayerPropertyCurrentTime)), 8800000.0, 1000.0);
    m_player->Step(-1);
    EXPECT_NEAR(static_cast<double>(Time(kQVPlatformPlayerPropertyCurrentTime)), 8400000.0, 1000.0);

    uint16_t loudness = 77;
    m_player->GetProperty(kQVPlatformPlayerPropertyVolume, kQVPlatformPlayerValueUInt16, &loudness);
    EXPECT_EQ(loudness, 77) << "a silent video has no volume";

    SetFlag(kQVPlatformPlayerPropertyMirrored, true);
    // Setting the same value again must not count as a change, so the counter stays at 1.
    SetFlag(kQVPlatformPlayerPropertyMirrored, true);
    EXPECT_EQ(m_player->MirrorChanges(), 1u);
    SetFlag(kQVPlatformPlayerPropertyMirrored, false);
    EXPECT_EQ(m_player->MirrorChanges(), 2u);

    void* view = nullptr;
    ASSERT_TRUE(m_player->GetNativeView(view));
    auto video = static_cast<HWND>(view);
    EXPECT_TRUE(IsWindowVisible(video));
    char16_t title[32] = {};
    GetWindowTextW(video, title, 32);
    EXPECT_EQ(std::u16string(title), u"VideoWindow");
    InvalidateRect(video, nullptr, FALSE);
    // The condition never holds, so this pumps for the full 50 ms and gives the invalidated window
    // time to paint.
    PumpUntil([] { return false; }, 50);
    // The centre of the 128 x 96 parent, whose corner is at 20, 20 on the desktop.
    const uint32_t pixel = QVWin32ReadDesktopPixel(20 + 64, 20 + 48);
    EXPECT_GT((pixel >> 16) & 0xFF, 200u) << std::hex << pixel;
    EXPECT_LT((pixel >> 8) & 0xFF, 50u) << std::hex << pixel;
    EXPECT_LT(pixel & 0xFF, 50u) << std::hex << pixel;
    // Released while its parent window still exists, then set to null so that TearDown does not
    // release it a second time.
    QVPlatformPlayerRelease(m_player);
    m_player = nullptr;
    DestroyWindow(parent);
}

} // namespace
