// The media graph: files generated here (a WAVE written by code, a short
// Theora video from GStreamer's test source) built, played, sought and
// mirrored, with every wait bounded and saying what it waited for.
#include "DSGraph.h"
#include "QVTestMediaFiles.h"

#include <gtest/gtest.h>

#include <QVWin32Testing.h>
#include <windows.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

using qvds::Graph;

using qvtest::WaveOf;

// A file that cannot be opened reads as an empty string, so a sink file that was never written
// shows up in the tests as a size mismatch, not as an error here.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The data chunk's bytes of a WAVE file, empty when there is none.
std::string WaveData(const std::string& bytes)
{
    // The chunks start after the 12-byte RIFF header (the RIFF mark, a size, the WAVE mark). Each
    // has a four-byte name and a four-byte size before its bytes.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        // Copied out rather than read through a pointer, since the offset need not be aligned for
        // a uint32_t. The size is little-endian in the file and taken in host order.
        std::memcpy(&size, bytes.data() + at + 4, 4);
        // substr stops at the end of the string, so a size that claims more than the file holds
        // gives the bytes that are there.
        if (bytes.compare(at, 4, "data") == 0) return bytes.substr(at + 8, size);
        // Chunks begin on even offsets and the pad byte is not counted in the size: a chunk of 5
        // bytes moves the offset by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Gives each test a folder of its own and the "null" audio sink. A test that inspects what was
// played points the variable at a "file:" sink before it builds its graph, and TearDown puts the
// environment back for the tests that follow.
class DSGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/qv-dsgraph-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        const char* previous = std::getenv("QV_WIN32_AUDIO_SINK");
        // Copied before setenv below, which may overwrite or free the string getenv returned.
        if (previous != nullptr) m_previousSink = previous;
        m_hadSink = previous != nullptr;
        setenv("QV_WIN32_AUDIO_SINK", "null", 1);
    }

    void TearDown() override
    {
        if (m_hadSink)
            setenv("QV_WIN32_AUDIO_SINK", m_previousSink.c_str(), 1);
        else
            unsetenv("QV_WIN32_AUDIO_SINK");
        std::string command = "rm -rf '" + m_folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The temporary stream closes at the end of its statement, so the bytes are written out before
    // the path is returned. A second call with the same name replaces the file, which the loop
    // over bad files relies on.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Callers check for an empty path, which stands for a video that could not be made, before
    // they build a graph on it.
    std::string MakeVideo(const std::string& pattern)
    {
        return qvtest::MakeTheora(m_folder, pattern);
    }

    // Waits, bounded, for the next graph event.
    static bool WaitForEvent(Graph& graph, int32_t& r_code, int seconds)
    {
        std::mutex lock;
        std::condition_variable woken;
        bool notified = false;
        // The callback goes in before the first look at the queue. An event that arrives between
        // that look and the wait then sets the flag, and the wait ends at once; in the other order
        // its wake-up could be lost.
        graph.SetNotify([&] {
            std::lock_guard<std::mutex> guard(lock);
            notified = true;
            woken.notify_all();
        });
        bool found = graph.NextEvent(r_code);
        if (!found) {
            std::unique_lock<std::mutex> guard(lock);
            // The flag as predicate covers both a spurious wake-up and a notification that came
            // before the wait began.
            woken.wait_for(guard, std::chrono::seconds(seconds), [&] { return notified; });
            // Released before calling the graph again, because the callback takes the same mutex.
            // After a timeout the queue is still looked at once more.
            guard.unlock();
            found = graph.NextEvent(r_code);
        }
        // The callback refers to the mutex, the flag and the condition variable on this stack
        // frame, so it must be taken off before they go out of scope.
        graph.SetNotify(nullptr);
        return found;
    }

    std::string m_folder;
    std::string m_previousSink;
    // Tells a variable that was unset from one set to an empty string, so that TearDown restores
    // the right one of the two.
    bool m_hadSink = false;
};

TEST_F(DSGraphTest, AudioPlaysToTheFileSinkSampleForSampleAndEndsOnce)
{
    // 44100 / 5 = 8820 frames of two interleaved channels, 17640 values.
    std::vector<int16_t> samples(44100 / 5 * 2); // 0.2 s
    // The values climb in steps of 37 from -10000 and wrap below 10000, so a dropped, repeated or
    // shifted sample changes the byte comparison at the end.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    const std::string wave = Write("tone.wav", WaveOf(samples));
    const std::string played = m_folder + "/played.wav";
    setenv("QV_WIN32_AUDIO_SINK", ("file:" + played).c_str(), 1);

    std::string error;
    Graph* graph = Graph::Build(wave, error);
    ASSERT_NE(graph, nullptr) << error;
    EXPECT_EQ(graph->MediaTypes(), qvds::kMediaAudio);
    EXPECT_EQ(graph->VideoWidth(), 0);
    // Without a picture there is no width and no frame time, and both read as zero.
    EXPECT_EQ(graph->FrameDuration(), 0);
    int64_t duration = 0;
    ASSERT_TRUE(graph->Duration(duration));
    // Times are in units of 100 ns: 0.2 s is 2,000,000 of them.
    EXPECT_EQ(duration, 2000000);
    EXPECT_FALSE(graph->SetMirrored(true)) << "no picture to mirror";
    ASSERT_TRUE(graph->Run());
    int32_t code = 0;
    ASSERT_TRUE(WaitForEvent(*graph, code, 10)) << "no event within 10 s of playing";
    EXPECT_EQ(code, qvds::kEventComplete);
    EXPECT_FALSE(graph->NextEvent(code)) << "the end is reported once";
    // The graph goes first and the file is read afterwards, when the graph can no longer be
    // writing to it.
    delete graph;

    const std::string data = WaveData(ReadFile(played));
    ASSERT_EQ(data.size(), samples.size() * 2);
    // The first 44 bytes are the header: 12 of RIFF, 8 + 16 of the format chunk and 8 in front of
    // the data.
    EXPECT_EQ(std::memcmp(data.data(), WaveOf(samples).data() + 44, data.size()), 0);
}

TEST_F(DSGraphTest, VolumeScalesTheSamplesAndReadsBack)
{
    // A constant level lets a single sample show the gain.
    std::vector<int16_t> samples(4410 * 2, 16000);
    const std::string wave = Write("flat.wav", WaveOf(samples));
    const std::string played = m_folder + "/quiet.wav";
    setenv("QV_WIN32_AUDIO_SINK", ("file:" + played).c_str(), 1);
    std::string error;
    Graph* graph = Graph::Build(wave, error);
    ASSERT_NE(graph, nullptr) << error;
    // Volume runs from -10000 to 0 in hundredths of a decibel, so these two values lie one step
    // outside either end.
    EXPECT_FALSE(graph->SetVolume(1)) << "above full";
    EXPECT_FALSE(graph->SetVolume(-10001)) << "below silent";
    ASSERT_TRUE(graph->SetVolume(-600)); // -6 dB: about half
    EXPECT_EQ(graph->Volume(), -600);
    ASSERT_TRUE(graph->Run());
    int32_t code = 0;
    ASSERT_TRUE(WaitForEvent(*graph, code, 10)) << "no event within 10 s of playing";
    delete graph;
    const std::string data = WaveData(ReadFile(played));
    ASSERT_GE(data.size(), 4u);
    int16_t first = 0;
    std::memcpy(&first, data.data(), 2);
    // -6 dB is a factor of 10^(-6/20) = 0.501, so 16000 becomes about 8016. The margin leaves room
    // for how the sink rounds its gain.
    EXPECT_NEAR(first, 16000 * 0.501, 40);
}

TEST_F(DSGraphTest, WhatDoesNotPlayFailsWithAReason)
{
    // The cut wave keeps 20 bytes, the RIFF header and the name and size of the first chunk, so it
    // looks like a WAVE file but has neither format nor samples.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        { "text", "this is no media at all, just words" },
        { "empty", "" },
        { "cut wave", WaveOf(std::vector<int16_t>(8, 1)).substr(0, 20) },
    };
    for (const auto& item : cases) {
        // Declared inside the loop so that the reason given for one case cannot pass for the
        // reason of the next.
        std::string error;
        Graph* graph = Graph::Build(Write("bad", item.bytes), error);
        EXPECT_EQ(graph, nullptr) << item.label;
        EXPECT_FALSE(error.empty()) << item.label;
        delete graph;
    }
    std::string error;
    EXPECT_EQ(Graph::Build(m_folder + "/nowhere.wav", error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A path on a drive names the file the drive maps it to however its
// separators are written, a doubled one after the drive (a folder of "C:/"
// with "/name" after it) included: none of them is taken for a URL.
TEST_F(DSGraphTest, APathOnADriveOpensWhateverItsSeparators)
{
    std::vector<int16_t> samples(4410 * 2, 1000);
    Write("drive.wav", WaveOf(samples));
    QVWin32SetDriveRoot('Q', m_folder.c_str());
    // The third spelling has a single backslash, escaped here, and the last has no separator at
    // all.
    for (const char* path : { "Q:/drive.wav", "Q://drive.wav", "Q:\\drive.wav", "Q:drive.wav" }) {
        SCOPED_TRACE(path);
        std::string error;
        Graph* graph = Graph::Build(path, error);
        // An expectation and not an assertion: the other spellings are still tried, and the line
        // that resets the drive is still reached.
        EXPECT_NE(graph, nullptr) << error;
        delete graph;
    }
    // The drive mapping is not part of the fixture, so TearDown would not undo it.
    QVWin32SetDriveRoot('Q', nullptr);
}

TEST_F(DSGraphTest, VideoShowsItsColourAfterASeekAndMirrors)
{
    const std::string red = MakeVideo("red");
    ASSERT_FALSE(red.empty()) << "gst-launch-1.0 could not write the test video";
    std::string error;
    Graph* graph = Graph::Build(red, error);
    ASSERT_NE(graph, nullptr) << error;
    EXPECT_EQ(graph->MediaTypes(), qvds::kMediaVideo);
    EXPECT_EQ(graph->VideoWidth(), 64);
    EXPECT_EQ(graph->VideoHeight(), 48);
    // 400,000 units are 40 ms, or 25 frames a second. The same number serves below as a leeway of
    // one frame on the two-second length and on the position after the seek.
    EXPECT_EQ(graph->FrameDuration(), 400000);
    int64_t duration = 0;
    ASSERT_TRUE(graph->Duration(duration));
    EXPECT_NEAR(static_cast<double>(duration), 20000000.0, 400000.0);
    ASSERT_TRUE(graph->SetPositions(10000000));
    int64_t position = 0;
    ASSERT_TRUE(graph->Position(position));
    EXPECT_NEAR(static_cast<double>(position), 10000000.0, 400000.0);
    qvds::Frame frame;
    // The graph is never run in this test; the seek alone has to bring up a frame.
    ASSERT_TRUE(graph->LatestFrame(frame)) << "no frame after the seek";
    ASSERT_EQ(frame.pixels.size(), 64u * 48 * 4);
    // Rows are packed with no padding, 64 pixels of 4 bytes. Row 24, column 32 is at (24 * 64 +
    // 32) * 4 = 6272, and its bytes are blue, green, red and a fourth that is not looked at.
    const uint8_t* middle = frame.pixels.data() + (24 * 64 + 32) * 4;
    // The limits are wide because the video is lossily compressed and converted, so pure red does
    // not come back as exactly 0, 0, 255.
    EXPECT_LT(middle[0], 40) << "blue";
    EXPECT_LT(middle[1], 40) << "green";
    EXPECT_GT(middle[2], 215) << "red";
    delete graph;

    // A pattern whose left and right differ comes out flipped when mirrored.
    const std::string bars = MakeVideo("smpte");
    ASSERT_FALSE(bars.empty());
    graph = Graph::Build(bars, error);
    ASSERT_NE(graph, nullptr) << error;
    qvds::Frame plain;
    // Taken at the start, before any seek or run, as the picture to compare the mirrored one with.
    ASSERT_TRUE(graph->LatestFrame(plain));
    ASSERT_TRUE(graph->SetMirrored(true));
    // Seeking back to the start brings up the same moment again, now with mirroring on, so the two
    // frames differ only by the flip.
    ASSERT_TRUE(graph->SetPositions(0));
    qvds::Frame mirrored;
    ASSERT_TRUE(graph->LatestFrame(mirrored));
    ASSERT_EQ(mirrored.pixels.size(), plain.pixels.size());
    // Counts colour bytes that differ by more than 8 between column x and column 63 - x of the
    // same row. The small allowance absorbs rounding; the fourth byte is left out.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                differing += std::abs(mirrored.pixels[(y * 64 + x) * 4 + c]
                                 - plain.pixels[(y * 64 + (63 - x)) * 4 + c])
                    > 8;
    EXPECT_EQ(differing, 0);
    // Rules out a picture that is its own mirror image, for which the count above would be zero
    // even with nothing flipped.
    EXPECT_NE(plain.pixels, mirrored.pixels);
    delete graph;
}

TEST_F(DSGraphTest, ASelectionStopsPlayingAtItsEnd)
{
    std::vector<int16_t> samples(44100 * 2); // 1 s
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 53) % 30000 - 15000);
    const std::string wave = Write("second.wav", WaveOf(samples));
    const std::string played = m_folder + "/part.wav";
    setenv("QV_WIN32_AUDIO_SINK", ("file:" + played).c_str(), 1);
    std::string error;
    Graph* graph = Graph::Build(wave, error);
    ASSERT_NE(graph, nullptr) << error;
    // The flag says that a stop position follows. Playing must begin at the first position and
    // report completion at the second, well before the file's own end.
    ASSERT_TRUE(graph->SetPositions(2000000, true, 4000000)); // 0.2 s to 0.4 s
    EXPECT_EQ(graph->StopPosition(), 4000000);
    ASSERT_TRUE(graph->Run());
    int32_t code = 0;
    ASSERT_TRUE(WaitForEvent(*graph, code, 10)) << "no event within 10 s of playing";
    EXPECT_EQ(code, qvds::kEventComplete);
    int64_t position = 0;
    ASSERT_TRUE(graph->Position(position));
    EXPECT_NEAR(static_cast<double>(position), 4000000.0, 300000.0);
    ASSERT_TRUE(graph->Pause());
    // A stop past the end is the end again.
    ASSERT_TRUE(graph->SetPositions(0, true, 99000000));
    // -1 stands for no stop of its own. The stop asked for, 9.9 s, lies beyond the one second of
    // sound.
    EXPECT_EQ(graph->StopPosition(), -1);
    delete graph;
    // What played is the selection's samples, none of what the graph held
    // from its first preroll before the seek.
    const std::string data = WaveData(ReadFile(played));
    ASSERT_EQ(data.size(), 8820u * 4) << "0.2 s of 16-bit stereo";
    // 0.2 s is 8820 frames, so the selection starts 8820 * 2 values into the samples and is 8820 *
    // 4 = 35280 bytes long.
    EXPECT_EQ(std::memcmp(data.data(), samples.data() + 8820 * 2, data.size()), 0);
}

} // namespace

namespace {

// Sends one command and returns its reply, with the error code in r_error. The reply starts out as
// "x", so a command that leaves the buffer untouched is not mistaken for one that answered with an
// empty string.
std::string Command(const std::u16string& command, MCIERROR& r_error)
{
    char16_t reply[64] = u"x";
    r_error = mciSendStringW(command.c_str(), reply, 64, nullptr);
    std::string text;
    for (const char16_t* c = reply; *c != 0; ++c) text += static_cast<char>(*c);
    return text;
}

// Widens byte by byte, which is right for ASCII text only; the paths made by the fixture are
// ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

TEST_F(DSGraphTest, CommandStringsOpenPlaySeekAndReport)
{
    // The space in the name makes the quotes in the open command necessary. 44100 / 4 frames last
    // 0.25 s, hence the length of 250 milliseconds below.
    const std::string wave = Write("voice one.wav", WaveOf(std::vector<int16_t>(44100 / 4 * 2, 7)));
    MCIERROR error = 0;
    Command(u"open \"" + Wide(wave) + u"\" type waveaudio alias voice", error);
    ASSERT_EQ(error, 0u);
    // The steps share one device and run in order, so a reply depends on the steps before it. With
    // "wait" the play command returns when the sound has ended, and the mode after it is
    // "stopped"; without it the mode is "playing". Positions 300 and 900 are beyond the length of
    // 250 and are refused.
    const struct {
        const char16_t* command;
        MCIERROR error;
        const char* reply;
    } steps[] = {
        { u"status voice length", 0, "250" },
        { u"status voice mode", 0, "stopped" },
        { u"set voice time format milliseconds", 0, "" },
        { u"set voice time format frames", MCIERR_UNSUPPORTED_FUNCTION, "" },
        { u"seek voice to 100", 0, "" },
        { u"status voice position", 0, "100" },
        { u"seek voice to 900", MCIERR_OUTOFRANGE, "" },
        { u"seek voice to soon", MCIERR_BAD_INTEGER, "" },
        { u"play voice from 200 wait", 0, "" },
        { u"status voice mode", 0, "stopped" },
        { u"play voice from 300", MCIERR_OUTOFRANGE, "" },
        { u"play voice", 0, "" },
        { u"status voice mode", 0, "playing" },
        { u"pause voice", 0, "" },
        { u"status voice mode", 0, "paused" },
        { u"status voice volume", MCIERR_UNSUPPORTED_FUNCTION, "" },
        { u"record voice", MCIERR_UNSUPPORTED_FUNCTION, "" },
        { u"open \"" , MCIERR_FILE_NOT_FOUND, "" },
        { u"play", MCIERR_MISSING_DEVICE_NAME, "" },
        { u"play nobody", MCIERR_INVALID_DEVICE_NAME, "" },
        { u"", MCIERR_MISSING_COMMAND_STRING, "" },
        { u"close voice", 0, "" },
        { u"status voice mode", MCIERR_INVALID_DEVICE_NAME, "" },
    };
    for (const auto& step : steps) {
        const std::string reply = Command(step.command, error);
        const std::string label(step.command, step.command + std::char_traits<char16_t>::length(step.command));
        EXPECT_EQ(error, step.error) << label;
        EXPECT_EQ(reply, step.reply) << label;
        if (error != 0) {
            // Zeroed first, so that a call which claims success but writes nothing is seen as an
            // empty text.
            char16_t text[128] = {};
            EXPECT_TRUE(mciGetErrorStringW(error, text, 128)) << label;
            EXPECT_NE(text[0], 0) << label;
        }
    }
    char16_t text[8];
    EXPECT_FALSE(mciGetErrorStringW(1, text, 8)) << "no text for a number that is no error";

    // Aliases are one a name; "close all" closes every device.
    Command(u"open \"" + Wide(wave) + u"\" alias a", error);
    EXPECT_EQ(error, 0u);
    // Differs from the alias above in case only, and still counts as the same name.
    Command(u"open \"" + Wide(wave) + u"\" alias A", error);
    EXPECT_EQ(error, MCIERR_DUPLICATE_ALIAS);
    Command(u"close all", error);
    EXPECT_EQ(error, 0u);
    Command(u"status a mode", error);
    EXPECT_EQ(error, MCIERR_INVALID_DEVICE_NAME);
}

} // namespace
