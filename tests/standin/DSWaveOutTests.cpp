// The wave output over the media graph's audio sink: what a device plays
// reaches the file sink sample for sample (once, looping, 8-bit made
// 16-bit), a reset ends it at once, and the errors of a device that is not
// there, a format that does not play and a header not prepared. Every wait
// is bounded and says what it waited for.
#include <gtest/gtest.h>

#include <windows.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The 16-bit samples of the data chunk of a WAVE file.
std::vector<int16_t> WaveSamples(const std::string& bytes)
{
    // Walks the chunks from the end of the 12-byte RIFF header. A file with no data chunk, or an
    // empty one, gives no samples.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            // The size is clamped to the bytes that follow the chunk's header, so the copy stays
            // inside the string even if the header claims more. Halving drops an odd last byte.
            std::vector<int16_t> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size;
    }
    return {};
}

// Fills in the two derived fields so that they agree with the rest: 2 channels of 16 bits give a
// block of 4 bytes, and at 44100 Hz 176400 bytes a second. Zero channels or a zero rate pass
// through, which the cases of refused formats use.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Points the audio sink at a fresh temporary file for each test and restores the variable
// afterwards. Tests that need another sink call Sink before they open a device.
class DSWaveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("QV_WIN32_AUDIO_SINK");
        m_hadSink = previous != nullptr;
        // Copied before Sink replaces the variable, which may invalidate the pointer from getenv.
        if (m_hadSink) m_previousSink = previous;
        char name[] = "/tmp/qv-waveout-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // mkstemp creates the file and leaves it open; only its name is needed, because the sink
        // opens it by path.
        close(fd);
        m_path = name;
        Sink("file:" + m_path);
    }

    void TearDown() override
    {
        if (m_hadSink)
            setenv("QV_WIN32_AUDIO_SINK", m_previousSink.c_str(), 1);
        else
            unsetenv("QV_WIN32_AUDIO_SINK");
        unlink(m_path.c_str());
    }

    static void Sink(const std::string& choice) { setenv("QV_WIN32_AUDIO_SINK", choice.c_str(), 1); }

    // Plays the bytes on a new device and closes it; the file sink's samples.
    std::vector<int16_t> Play(const WAVEFORMATEX& format, std::vector<uint8_t> bytes, DWORD loops)
    {
        // The bytes come in by value, so the buffer that the header points to lives until the
        // device has been closed.
        HWAVEOUT device = nullptr;
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        if (device == nullptr) return {};
        WAVEHDR header {};
        header.lpData = reinterpret_cast<LPSTR>(bytes.data());
        header.dwBufferLength = DWORD(bytes.size());
        // Both flags on one header make that block a loop by itself. The count is the total number
        // of times it plays, so 3 means three times and not three repeats after the first.
        if (loops > 1) {
            header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
            header.dwLoops = loops;
        }
        EXPECT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_TRUE(AwaitDone(header)) << "the header was not done within 10 s";
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        // Closed before the file is read, so that the sink has finished with it.
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        return WaveSamples(ReadFile(m_path));
    }

    // The done flag is set by another thread while this one polls, hence the atomic load with
    // acquire order. The steady clock keeps the limit at 10 s even if the system time is changed.
    static bool AwaitDone(const WAVEHDR& header)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if ((__atomic_load_n(&header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string m_path;
    bool m_hadSink = false;
    std::string m_previousSink;
};

// Keeps the samples in host byte order, which on a little-endian machine is the order of 16-bit
// PCM.
std::vector<uint8_t> BytesOf(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Steps of 37 that wrap: sample 540 is 19980 - 10000 = 9980 and sample 541 is 17 - 10000 = -9983.
// Lost or repeated samples therefore show up in a comparison.
std::vector<int16_t> Ramp(size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
    return samples;
}

TEST_F(DSWaveOutTest, TheFileSinkHoldsWhatPlayedOnceAndLooping)
{
    // 0.15 s at 8000 Hz: more than one pushed block.
    const std::vector<int16_t> samples = Ramp(1200);
    EXPECT_EQ(Play(Pcm(1, 8000, 16), BytesOf(samples), 1), samples);

    std::vector<int16_t> thrice;
    for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), samples.begin(), samples.end());
    // The same path is played to a second time, and three rounds are expected rather than four, so
    // a new device has to start the file afresh.
    EXPECT_EQ(Play(Pcm(1, 8000, 16), BytesOf(samples), 3), thrice);
}

TEST_F(DSWaveOutTest, EightBitSamplesAreUnsigned)
{
    // 8-bit PCM has its silence at 128: 128 becomes 0 and 0 becomes -128 * 256 = -32768. 255
    // becomes 127 * 256 = 32512 by plain scaling, and the loose limit also admits a conversion
    // that stretches it to 32767.
    const std::vector<int16_t> played = Play(Pcm(1, 8000, 8), { 128, 255, 0, 128 }, 1);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0], 0);
    EXPECT_GT(played[1], 32000);
    EXPECT_EQ(played[2], -32768);
}

TEST_F(DSWaveOutTest, AResetEndsTheHeaderAndTheDeviceClosesAfter)
{
    Sink("null");
    const WAVEFORMATEX format = Pcm(2, 44100, 16);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // Ten seconds of silence, looping: nothing ends it but the reset.
    std::vector<uint8_t> bytes(44100 * 4 * 10);
    WAVEHDR header {};
    header.lpData = reinterpret_cast<LPSTR>(bytes.data());
    header.dwBufferLength = DWORD(bytes.size());
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    // 65535 rounds of ten seconds last more than seven days, so the header cannot finish by itself
    // during the test.
    header.dwLoops = 65535;
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & WHDR_DONE, 0u);
    // While the header is queued, both unpreparing it and closing the device are refused. The
    // device stays usable after the refusals, as the reset that follows shows.
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    // Read without waiting: the header must already be done when the reset returns.
    EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(DSWaveOutTest, VolumeIsKeptAndErrorsAreTheSystemOnes)
{
    WAVEFORMATEX format = Pcm(1, 22050, 8);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    // The low word is the left channel and the high word the right, so this sets the left to about
    // half and the right to about a quarter.
    EXPECT_EQ(waveOutSetVolume(device, 0x40008000), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutGetVolume(device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x40008000u);
    // The program's volume: another device reads it too.
    HWAVEOUT other = nullptr;
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutGetVolume(other, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x40008000u);
    // Puts the volume back to full. It is shared by the devices of the process, and the check for
    // full volume at the top of this test depends on it.
    EXPECT_EQ(waveOutSetVolume(other, 0xFFFFFFFF), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(other), MMSYSERR_NOERROR);
    uint8_t sample = 128;
    WAVEHDR header {};
    header.lpData = reinterpret_cast<LPSTR>(&sample);
    header.dwBufferLength = 1;
    // The header never went through waveOutPrepareHeader. The refused write queues nothing, so the
    // close right after it succeeds.
    EXPECT_EQ(waveOutWrite(device, &header, sizeof header), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);

    struct Case {
        const char* what;
        WAVEFORMATEX format;
        MMRESULT expected;
    };
    // Two channels of 16 bits need a block of 4 bytes; only this field is made to disagree with
    // the others.
    WAVEFORMATEX unaligned = Pcm(2, 8000, 16);
    unaligned.nBlockAlign = 2;
    WAVEFORMATEX compressed = Pcm(1, 8000, 8);
    compressed.wFormatTag = 2;
    const Case cases[] = {
        { "no channels", Pcm(0, 8000, 16), WAVERR_BADFORMAT },
        { "no rate", Pcm(1, 0, 16), WAVERR_BADFORMAT },
        { "12 bits", Pcm(1, 8000, 12), WAVERR_BADFORMAT },
        { "block alignment", unaligned, WAVERR_BADFORMAT },
        { "not PCM", compressed, WAVERR_BADFORMAT },
    };
    for (const Case& c : cases) {
        // Starts out null and must stay null, so a refused open is also shown to hand out no
        // handle.
        HWAVEOUT none = nullptr;
        EXPECT_EQ(waveOutOpen(&none, WAVE_MAPPER, &c.format, 0, 0, CALLBACK_NULL), c.expected) << c.what;
        EXPECT_EQ(none, nullptr) << c.what;
    }
    // "none" means that there is no device at all, and opening fails; "null" is a device that
    // plays without being heard.
    Sink("none");
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveOutClose(nullptr), MMSYSERR_INVALHANDLE);
}

} // namespace
