// Audio clips imported by content from files a small writer makes (".snd",
// AIFF, WAVE, raw), the descriptions that fail, the conversion for playing,
// and both clips' records read back and saved to the same bytes.

#include "ClipTestMedia.h"
#include "RecordTestSupport.h"

#include "QVAudioClip.h"
#include "QVVideoClip.h"

#include "QVControlClasses.h"

#include "QVPlatformWaveOutput.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"
#include "QVSystemServices.h"

#include "QVData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Saving, loading and measuring use this one version, so byte counts and slices taken by different
// helpers agree.
constexpr uint32_t kVersion = kQVStackFileVersion7000;

// The clip comes back whether or not the import worked; r_imported tells which. The path ends in
// ".aif" for every format, so a format found by its extension would show up as a failure. The
// stream reads from the caller's bytes and is closed before returning.
std::unique_ptr<QVAudioClip> Imported(const Bytes& file, bool& r_imported)
{
    auto clip = std::make_unique<QVAudioClip>();
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(file.data(), uint32_t(file.size()));
    r_imported = clip->Import("/sounds/folder/bell.aif", stream);
    QVByteStreamClose(&stream);
    return clip;
}

// The result begins with the record's tag. A caller that passes no status sees a failed save only
// through the bytes.
template<typename Clip>
Bytes Save(Clip& clip, QVStreamStatus* r_status = nullptr)
{
    return WriteBytes(
        [&](QVByteStream* stream) { return clip.Save(stream, 0, false, kVersion); }, r_status);
}

// Reads a record as the stack does: the tag is taken first, and another
// record (here the end byte) follows.
template<typename Clip>
std::unique_ptr<Clip> Read(const Bytes& record, uint8_t tag, QVStreamStatus& r_status)
{
    // The tag is checked and then skipped, because Load starts after it. An empty record throws
    // here instead of reading out of range.
    EXPECT_EQ(record.at(0), tag);
    std::unique_ptr<QVObject> object(QVObjectCreateForTag(tag));
    EXPECT_NE(dynamic_cast<Clip*>(object.get()), nullptr);
    std::unique_ptr<Clip> clip(static_cast<Clip*>(object.release()));
    Bytes body(record.begin() + 1, record.end());
    // With one byte following the record, a load that stops early leaves more than 1 and one that
    // runs over leaves 0.
    body.push_back(0);
    // Starting at -1 keeps a count that was not filled in from passing as the expected 1.
    int64_t left = -1;
    r_status = ReadBytes(
        body, [&](QVByteStream* stream) { return clip->Load(stream, kVersion); }, &left);
    // The count means something only after a good load; tests that expect a failure check the
    // status alone.
    if (r_status == kQVStreamStatusNormal) {
        EXPECT_EQ(left, 1);
    }
    return clip;
}

// The property sets a clip without custom properties writes last.
size_t PropertySetsLength(QVObject& clip)
{
    // Tests count back from the end of a record by this length to reach the clip's own fields,
    // since what comes before them varies with the name and the samples.
    return WriteBytes([&](QVByteStream* stream) { return clip.SavePropertySets(stream, kVersion); })
        .size();
}

// The expected samples list the bytes, format, channels, width in bytes and rate, so 16 bits
// appear as a width of 2.
struct ImportCase {
    const char* what;
    Bytes file;
    QVAudioSamples expected;
};

TEST(AudioClipImport, EachFormatByItsContent)
{
    // Six bytes make three 16-bit samples or two 24-bit ones, but one and a half of 32 bits: the
    // import keeps the leftover bytes. The order of the bytes is also kept, as swapping waits for
    // ConvertForPlaying.
    const Bytes pcm16 = { 1, 2, 3, 4, 5, 6 };
    const ImportCase cases[] = {
        { "mu-law .snd", SndFile(1, 8000, 1, { 0xFF, 0x00, 0x7F }),
            { { 0xFF, 0x00, 0x7F }, kQVAudioFormatMuLaw, 1, 1, 8000 } },
        { "encoding 0 is mu-law too", SndFile(0, 8000, 1, { 9 }),
            { { 9 }, kQVAudioFormatMuLaw, 1, 1, 8000 } },
        { "8-bit .snd", SndFile(2, 22050, 2, { 1, 2 }),
            { { 1, 2 }, kQVAudioFormatSigned, 2, 1, 22050 } },
        { "16-bit .snd", SndFile(3, 44100, 1, pcm16), { pcm16, kQVAudioFormatSigned, 1, 2, 44100 } },
        { "24-bit .snd", SndFile(4, 48000, 1, pcm16), { pcm16, kQVAudioFormatSigned, 1, 3, 48000 } },
        { "32-bit .snd", SndFile(5, 48000, 1, pcm16), { pcm16, kQVAudioFormatSigned, 1, 4, 48000 } },
        { "unknown .snd encoding", SndFile(27, 8000, 1, { 7 }),
            { { 7 }, kQVAudioFormatSigned, 1, 1, 8000 } },
        { "AIFF", AiffFile(2, 16, 44100, pcm16), { pcm16, kQVAudioFormatSigned, 2, 2, 44100 } },
        { "AIFF keeps a 96 kHz rate", AiffFile(1, 8, 96000, { 1 }),
            { { 1 }, kQVAudioFormatSigned, 1, 1, 96000 } },
        { "WAVE", WaveFile(2, 16, 44100, pcm16), { pcm16, kQVAudioFormatWave, 2, 2, 44100 } },
        { "WAVE at 96 kHz", WaveFile(1, 8, 96000, { 5 }), { { 5 }, kQVAudioFormatWave, 1, 1, 96000 } },
        { "raw", { 'a', 'b', 'c' }, { { 'a', 'b', 'c' }, kQVAudioFormatSigned, 1, 1, 11000 } },
        { "RIFF that is no WAVE is raw", { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ' },
            { { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ' }, kQVAudioFormatSigned, 1, 1,
                11000 } },
    };
    for (const ImportCase& item : cases) {
        SCOPED_TRACE(item.what);
        bool imported = false;
        std::unique_ptr<QVAudioClip> clip = Imported(item.file, imported);
        // The samples of a failed import say nothing about the format, so the test ends here.
        ASSERT_TRUE(imported);
        EXPECT_EQ(clip->GetSamples(), item.expected);
        // The name is the last part of the path, for raw data as well.
        EXPECT_EQ(NameOf(clip->GetName()), "bell.aif");
    }
}

TEST(AudioClipImport, AChunkListThatOddLengthsPadStillFindsTheSamples)
{
    // An AIFF chunk of odd length is followed by a pad byte; WAVE has none.
    Bytes aiff = AiffFile(1, 8, 8000, { 1, 2 }, /*extra_chunk=*/3);
    bool imported = false;
    EXPECT_EQ(Imported(aiff, imported)->GetSamples().bytes, (Bytes { 1, 2 }));
    EXPECT_TRUE(imported);
    // After the 3-byte chunk a WAVE reader must step 3 bytes where the AIFF reader steps 4.
    // Imported sets the flag on each call, so the true left by the AIFF file cannot hide a failure
    // here.
    Bytes wave = WaveFile(1, 8, 8000, { 1, 2 }, /*extra_chunk=*/3);
    EXPECT_EQ(Imported(wave, imported)->GetSamples().bytes, (Bytes { 1, 2 }));
    EXPECT_TRUE(imported);
}

TEST(AudioClipImport, DescriptionsThatDoNotHoldFailAndKeepTheClip)
{
    // Each file starts out well formed and has one thing spoilt, so a failure points to that one
    // check. The offsets below depend on the exact layout the writers produce.
    Bytes short_fmt = WaveFile(1, 16, 8000, { 1, 2 });
    // "RIFF", the size, "WAVE" and "fmt " take 16 bytes, so byte 16 is the low byte of the chunk's
    // little-endian length.
    short_fmt[16] = 8; // the "fmt " chunk says 8 bytes: its fields are cut
    Bytes snd_past_end = SndFile(1, 8000, 1, { 1 });
    // Bytes 4 to 7 of a .snd header hold the big-endian offset of the samples; byte 7 is its low
    // byte, and 200 lies past this small file.
    snd_past_end[7] = 200;
    Bytes snd_inside_header = SndFile(1, 8000, 1, { 1 });
    // An offset of 8 would take the header's own fields for samples.
    snd_inside_header[7] = 8;
    Bytes wave_past_end = WaveFile(1, 16, 8000, { 1, 2 });
    // The length sits just before the two sample bytes, and this is its highest byte in
    // little-endian order: the 2 becomes 9 * 16777216 + 2.
    wave_past_end[wave_past_end.size() - 3] = 9; // the data chunk's length
    Bytes aiff_past_end = AiffFile(1, 16, 8000, { 1, 2 });
    // The chunk ends with a 4-byte length, 8 bytes of offset and block size, and 2 sample bytes.
    // This is the length's low byte, raised from 10 to 90.
    aiff_past_end[aiff_past_end.size() - 11] = 90;
    Bytes aiff_without_samples = AiffFile(1, 16, 8000, { 1, 2 });
    // The whole SSND chunk goes: 4 bytes of name, 4 of length, 8 of offset and block size, 2 of
    // samples.
    aiff_without_samples.resize(aiff_without_samples.size() - 18);
    Bytes wave_without_data = WaveFile(1, 8, 8000, {});
    // With no samples the data chunk is just its name and length, 8 bytes, so the file now ends
    // after "fmt ".
    wave_without_data.resize(wave_without_data.size() - 8);
    // The later cases have a sound layout but values no clip can use. 65536 channels need 17 bits
    // and would turn into 0 if cut to 16, so the count has to be checked before it is narrowed.
    const std::pair<const char*, Bytes> cases[] = {
        { "short fmt", short_fmt },
        { ".snd offset past the file", snd_past_end },
        { ".snd offset inside the header", snd_inside_header },
        { ".snd header cut", Bytes { '.', 's', 'n', 'd', 0, 0, 0, 24 } },
        { "WAVE chunk past the data", wave_past_end },
        { "AIFF chunk past the data", aiff_past_end },
        { "AIFF without SSND", aiff_without_samples },
        { "WAVE without data", wave_without_data },
        { "no channels", WaveFile(0, 16, 8000, { 1, 2 }) },
        { "no rate", WaveFile(1, 16, 0, { 1, 2 }) },
        { "samples of under 8 bits", WaveFile(1, 4, 8000, { 1, 2 }) },
        { ".snd of no channels", SndFile(2, 8000, 0, { 1 }) },
        { ".snd of 65536 channels", SndFile(2, 8000, 65536, { 1 }) },
        { "AIFF of no rate", AiffFile(1, 8, 0, { 1 }) },
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        auto clip = std::make_unique<QVAudioClip>();
        // The clip holds known samples first, so an import that clears or half fills it before
        // failing is caught below.
        ASSERT_TRUE(clip->ImportBytes({ 1, 2, 3 }));
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(file.data(), uint32_t(file.size()));
        EXPECT_FALSE(clip->Import(nullptr, stream));
        QVByteStreamClose(&stream);
        EXPECT_EQ(clip->GetSamples().bytes, (Bytes { 1, 2, 3 }));
    }
}

TEST(AudioClipPlaying, ConversionToTheWaveConvention)
{
    // The width is given apart from the bytes because mu-law is decoded to 8-bit samples and stays
    // at 1.
    struct Case {
        const char* what;
        QVAudioSamples imported;
        Bytes played;
        uint16_t width;
    };
    // Adding 128 wraps within a byte: 0xFF becomes 0x7F. Bytes after the last whole sample stay as
    // they are, like the 5 and the 7. Mu-law 0x00 decodes to -32124, whose high byte is -126, and
    // adding 128 gives 0x02; 0x80 gives 125 + 128 = 0xFD.
    const Case cases[] = {
        { "8-bit signed gains 128", { { 0x00, 0x7F, 0x80, 0xFF }, kQVAudioFormatSigned, 1, 1, 8000 },
            { 0x80, 0xFF, 0x00, 0x7F }, 1 },
        { "16-bit swapped", { { 1, 2, 3, 4, 5 }, kQVAudioFormatSigned, 1, 2, 8000 },
            { 2, 1, 4, 3, 5 }, 2 },
        { "24-bit reversed whole", { { 1, 2, 3, 4, 5, 6, 7 }, kQVAudioFormatSigned, 1, 3, 8000 },
            { 3, 2, 1, 6, 5, 4, 7 }, 3 },
        { "32-bit reversed whole", { { 1, 2, 3, 4 }, kQVAudioFormatSigned, 1, 4, 8000 },
            { 4, 3, 2, 1 }, 4 },
        // Mu-law silence (0xFF, 0x7F) is the middle; 0x00 and 0x80 the ends.
        { "mu-law decoded", { { 0xFF, 0x7F, 0x00, 0x80 }, kQVAudioFormatMuLaw, 1, 1, 8000 },
            { 0x80, 0x80, 0x02, 0xFD }, 1 },
        { "WAVE unchanged", { { 9, 8 }, kQVAudioFormatWave, 1, 2, 8000 }, { 9, 8 }, 2 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        QVAudioClip clip;
        clip.SetSamples(item.imported);
        ASSERT_TRUE(clip.ConvertForPlaying());
        EXPECT_EQ(clip.GetSamples().bytes, item.played);
        // The new format marks the samples as converted. Without it a second call would add 128
        // again or swap the bytes back.
        EXPECT_EQ(clip.GetSamples().format, kQVAudioFormatWave);
        EXPECT_EQ(clip.GetSamples().width, item.width);
        // A second conversion changes nothing.
        ASSERT_TRUE(clip.ConvertForPlaying());
        EXPECT_EQ(clip.GetSamples().bytes, item.played);
    }
    // The decoder itself is checked at 16 bits, since the 8-bit results above drop the low byte.
    EXPECT_EQ(QVAudioMuLawDecode(0x00), -32124);
    EXPECT_EQ(QVAudioMuLawDecode(0x80), 32124);
    EXPECT_EQ(QVAudioMuLawDecode(0xFF), 0);
}

// A wave output that plays nothing: it keeps what it was given and is done
// when the test says so.
struct FakeWaveOutput {
    // The player deletes the device when the sound ends, so what the tests look at is static and
    // outlives it.
    static inline int opened = 0;
    static inline int closed = 0;
    static inline bool done = false;
    static inline QVWaveFormat format {};
    static inline uint16_t volume = 0;
    static inline uint32_t loops = 0;
    static inline uint32_t size = 0;

    class Device final : public QVWaveOutputDevice {
    public:
        // Deletion is the only thing counted as closing; Reset leaves no trace.
        ~Device() override { closed++; }
        // Only the left side is kept, so the tests say nothing about the right one.
        bool SetVolume(uint16_t left, uint16_t) override
        {
            volume = left;
            return true;
        }
        bool GetVolume(uint16_t& r_left, uint16_t& r_right) override
        {
            r_left = r_right = kQVWaveVolumeFull;
            return true;
        }
        // The samples are not copied or looked at; only their length and the number of passes are
        // recorded.
        bool Write(const uint8_t*, uint32_t bytes, uint32_t times) override
        {
            size = bytes;
            loops = times;
            return true;
        }
        bool IsDone() override { return done; }
        void Reset() override {}
    };

    // The caller owns the new device and ends it by deleting it.
    static QVWaveOutputDevice* Open(const QVWaveFormat& wanted)
    {
        opened++;
        format = wanted;
        return new Device;
    }
};

class AudioClipPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The other recorded values are not cleared, so a test may read them only after a play of
        // its own.
        FakeWaveOutput::opened = FakeWaveOutput::closed = 0;
        FakeWaveOutput::done = false;
        // Each test starts without a device and installs the fake one if it needs it.
        QVWaveOutputSetFactory(nullptr);
        // With the clock fixed, time passes only when a test advances it, and durations come out
        // the same on a slow machine.
        QVScreenSetTestClock(100);
    }
    void TearDown() override
    {
        // What is playing is shared by the whole program, so it is stopped here before the factory
        // and the clock are put back for the next test.
        QVAudioStopPlaying();
        QVWaveOutputSetFactory(nullptr);
        QVScreenClearTestClock();
    }
};

TEST_F(AudioClipPlayback, ADeviceTakesTheFormatLoudnessAndLoopsUntilDone)
{
    QVWaveOutputSetFactory(&FakeWaveOutput::Open);
    QVAudioClip clip;
    // Stereo 16-bit big-endian at 96 kHz: a rate past 16 bits plays as it is.
    clip.SetSamples({ Bytes(16, 1), kQVAudioFormatSigned, 2, 2, 96000 });
    // Half loudness gives 100 * 50 * 65535 / 10000 = 32767, as the division drops the half.
    clip.SetLoudness(50);
    // Looping is asked of the device as 65535 passes, not done by writing again.
    QVAudioPlay(clip, true);
    EXPECT_EQ(FakeWaveOutput::opened, 1);
    EXPECT_EQ(FakeWaveOutput::format.channels, 2);
    EXPECT_EQ(FakeWaveOutput::format.rate, 96000u);
    EXPECT_EQ(FakeWaveOutput::format.width, 2);
    EXPECT_EQ(FakeWaveOutput::size, 16u);
    EXPECT_EQ(FakeWaveOutput::loops, 65535u);
    // The template's loudness (none here: full) times the clip's.
    EXPECT_EQ(FakeWaveOutput::volume, 100 * 50 * 65535 / 10000);
    EXPECT_EQ(QVAudioPollPlaying(), &clip);
    EXPECT_EQ(FakeWaveOutput::opened, 1) << "a poll opens no second device";
    // The device does not report its end by itself; the next poll sees it, lets the clip go and
    // deletes the device.
    FakeWaveOutput::done = true;
    EXPECT_EQ(QVAudioPollPlaying(), nullptr);
    EXPECT_EQ(FakeWaveOutput::closed, 1);

    QVAudioPlay(clip, false);
    EXPECT_EQ(FakeWaveOutput::loops, 1u);
    // The stop and the poll after it must close the second device once between them, giving 2 in
    // total.
    QVAudioStopPlaying();
    EXPECT_EQ(QVAudioPollPlaying(), nullptr);
    EXPECT_EQ(FakeWaveOutput::closed, 2);
}

TEST_F(AudioClipPlayback, WithoutADeviceTheClipPlaysForItsDuration)
{
    QVAudioClip clip;
    // Half a second: 4000 bytes of 8-bit mono at 8000 Hz.
    clip.SetSamples({ Bytes(4000, 0), kQVAudioFormatSigned, 1, 1, 8000 });
    QVAudioPlay(clip, false);
    EXPECT_EQ(QVAudioPollPlaying(), &clip);
    // The clip lasts 4000 / (8000 * 1 * 1) = 0.5 seconds: at 0.4 it still plays, and at 0.6 it is
    // over.
    QVScreenAdvanceTestClock(0.4);
    EXPECT_EQ(QVAudioPollPlaying(), &clip);
    QVScreenAdvanceTestClock(0.2);
    EXPECT_EQ(QVAudioPollPlaying(), nullptr);
}

TEST_F(AudioClipPlayback, DeletingThePlayingClipStopsIt)
{
    QVWaveOutputSetFactory(&FakeWaveOutput::Open);
    {
        // The inner block destroys the clip while the device is still busy. No stop or poll comes
        // before the count is checked, so the clip's destructor must do the closing; otherwise a
        // later poll could return a pointer to a dead clip.
        QVAudioClip clip;
        clip.SetSamples({ Bytes(8, 0), kQVAudioFormatWave, 1, 1, 8000 });
        QVAudioPlay(clip, false);
        EXPECT_EQ(FakeWaveOutput::opened, 1);
    }
    EXPECT_EQ(FakeWaveOutput::closed, 1);
    EXPECT_EQ(QVAudioPollPlaying(), nullptr);
}

TEST(AudioClipRecord, ReadAndSavedToTheSameBytes)
{
    // The 0 shows that the field is left out for a loudness of 100 and not for a loudness of zero.
    for (int32_t loudness : { 100, 50, 0 }) {
        SCOPED_TRACE(loudness);
        QVAudioClip clip;
        clip.SetNameFromCString("ding");
        clip.SetIdValue(1005);
        clip.SetSamples({ { 1, 2, 3, 4 }, kQVAudioFormatWave, 2, 2, 44100 });
        clip.SetLoudness(loudness);
        const Bytes bytes = Save(clip);
        // The fields after the samples: format, channels, width, rate and,
        // when not 100, the loudness.
        const size_t tail = PropertySetsLength(clip);
        // Four 16-bit fields make 8 bytes, and the loudness adds 2.
        const size_t fields = loudness == 100 ? 8 : 10;
        // The slice below counts back from the end, so a shorter record would put its start before
        // the first byte.
        ASSERT_GT(bytes.size(), tail + fields);
        // Values are big-endian: 0xAC44 is 44100. The first 2 is the WAVE format's value in the
        // record.
        const Bytes expected_fields = loudness == 100
            ? Bytes { 0, 2, 0, 2, 0, 2, 0xAC, 0x44 }
            : Bytes { 0, 2, 0, 2, 0, 2, 0xAC, 0x44, 0, uint8_t(loudness) };
        EXPECT_EQ(Bytes(bytes.end() - ptrdiff_t(tail + fields), bytes.end() - ptrdiff_t(tail)),
            expected_fields);
        QVStreamStatus status = 0;
        std::unique_ptr<QVAudioClip> read = Read<QVAudioClip>(bytes, kQVRecordTagAudioClip, status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(read->GetSamples(), clip.GetSamples());
        EXPECT_EQ(read->GetLoudness(), uint16_t(loudness));
        EXPECT_EQ(NameOf(read->GetName()), "ding");
        // Saving again also catches what the load dropped but no getter above shows.
        EXPECT_EQ(Save(*read), bytes);
    }
}

TEST(AudioClipRecord, LoudnessIsClampedAndSavedOnlyWhenNotFull)
{
    QVAudioClip clip;
    clip.SetLoudness(150);
    EXPECT_EQ(clip.GetLoudness(), 100);
    // The flag tells a reader that the loudness field is present, so it has to follow each change
    // of the value, including the return to 100 below.
    EXPECT_EQ(clip.GetFlags() & kQVAudioClipFlagLoudness, 0u);
    clip.SetLoudness(-4);
    EXPECT_EQ(clip.GetLoudness(), 0);
    EXPECT_NE(clip.GetFlags() & kQVAudioClipFlagLoudness, 0u);
    clip.SetLoudness(100);
    EXPECT_EQ(clip.GetFlags() & kQVAudioClipFlagLoudness, 0u);
}

TEST(AudioClipRecord, MuLawPlayedIsSavedAsImported)
{
    bool imported = false;
    std::unique_ptr<QVAudioClip> clip = Imported(SndFile(1, 8000, 1, { 0x00, 0xFF }), imported);
    ASSERT_TRUE(imported);
    // This is saved before the conversion, to compare with the save after it.
    const Bytes before = Save(*clip);
    ASSERT_TRUE(clip->ConvertForPlaying());
    EXPECT_TRUE(clip->HasUnconvertedCopy());
    EXPECT_EQ(clip->GetSamples().bytes, (Bytes { 0x02, 0x80 }));
    // Decoding to 8 bits loses detail, so the clip keeps the mu-law samples and the save writes
    // those.
    EXPECT_EQ(Save(*clip), before);
    QVStreamStatus status = 0;
    std::unique_ptr<QVAudioClip> read = Read<QVAudioClip>(before, kQVRecordTagAudioClip, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(read->GetSamples().format, kQVAudioFormatMuLaw);
    EXPECT_EQ(read->GetSamples().bytes, (Bytes { 0x00, 0xFF }));
    // A copy takes the samples that play, not the imported ones.
    QVAudioClip copy(*clip);
    EXPECT_FALSE(copy.HasUnconvertedCopy());
    EXPECT_EQ(copy.GetSamples(), clip->GetSamples());
}

TEST(AudioClipRecord, ARateTheRecordCannotHoldFailsTheSave)
{
    QVAudioClip clip;
    // The record holds the rate in 16 bits, at most 65535. Import and playing accept 96000, so the
    // save is where it must be refused.
    clip.SetSamples({ { 1 }, kQVAudioFormatWave, 1, 1, 96000 });
    QVStreamStatus status = kQVStreamStatusNormal;
    const Bytes bytes = Save(clip, &status);
    EXPECT_NE(status, kQVStreamStatusNormal);
    EXPECT_TRUE(bytes.empty());
}

TEST(AudioClipRecord, ACutRecordFails)
{
    QVAudioClip clip;
    clip.SetSamples({ { 1, 2, 3 }, kQVAudioFormatWave, 1, 1, 8000 });
    clip.SetLoudness(30);
    const Bytes bytes = Save(clip);
    // The cuts fall in the property sets, just before the loudness that the flags still announce,
    // and after the first 20 bytes.
    for (size_t cut : { size_t(2), PropertySetsLength(clip) + 2, bytes.size() - 20 }) {
        SCOPED_TRACE(cut);
        Bytes shorter(bytes.begin(), bytes.end() - ptrdiff_t(cut));
        std::unique_ptr<QVObject> object(QVObjectCreateForTag(kQVRecordTagAudioClip));
        // No end byte is added here, so the load has nothing to read in place of what was cut.
        Bytes body(shorter.begin() + 1, shorter.end());
        EXPECT_NE(ReadBytes(body, [&](QVByteStream* stream) { return object->Load(stream, kVersion); }),
            kQVStreamStatusNormal);
    }
}

TEST(VideoClipRecord, OptionalFieldsAndTheScaleWord)
{
    // The scale read back has its own value because the record holds it as a whole number of
    // 65535ths.
    struct Case {
        const char* what;
        bool scale_set;
        double scale;
        bool rate_set;
        uint16_t rate;
        Bytes fields;
        double read_scale;
    };
    // The rate comes before the scale. 0.5 * 65535 = 32767.5 is cut to 32767, or 0x7FFF, and reads
    // back as slightly under a half; 2.0 gives 131070, or 0x1FFFE. A negative scale still writes
    // its field, as zero.
    const Case cases[] = {
        { "neither", false, 1.0, false, 0, {}, 1.0 },
        { "a frame rate", false, 1.0, true, 25, { 0, 25 }, 1.0 },
        { "half scale", true, 0.5, false, 0, { 0, 0, 0x7F, 0xFF }, 32767 / 65535.0 },
        { "both", true, 2.0, true, 30, { 0, 30, 0, 1, 0xFF, 0xFE }, 2.0 },
        { "a negative scale is 0", true, -3, false, 0, { 0, 0, 0, 0 }, 0 },
        { "a scale read from its word saves that word", true, 0xFFFF15FFu / 65535.0, false, 0,
            { 0xFF, 0xFF, 0x15, 0xFF }, 0xFFFF15FFu / 65535.0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        QVVideoClip clip;
        clip.SetNameFromCString("movie");
        clip.SetMovie({ 'O', 'g', 'g', 'S' });
        if (item.scale_set) clip.SetScale(item.scale);
        if (item.rate_set) clip.SetFrameRate(&item.rate);
        const Bytes bytes = Save(clip);
        const size_t tail = PropertySetsLength(clip);
        const size_t fields = item.fields.size();
        // The 8 stands for the movie's 4-byte length and its 4 bytes.
        ASSERT_GT(bytes.size(), tail + fields + 8);
        Bytes expected { 0, 0, 0, 4, 'O', 'g', 'g', 'S' };
        expected.insert(expected.end(), item.fields.begin(), item.fields.end());
        EXPECT_EQ(Bytes(bytes.end() - ptrdiff_t(tail + fields + 8), bytes.end() - ptrdiff_t(tail)),
            expected);
        QVStreamStatus status = 0;
        std::unique_ptr<QVVideoClip> read = Read<QVVideoClip>(bytes, kQVRecordTagVideoClip, status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(read->GetMovie(), clip.GetMovie());
        EXPECT_EQ(read->HasFrameRate(), item.rate_set);
        if (item.rate_set) {
            EXPECT_EQ(read->GetFrameRate(), item.rate);
        }
        EXPECT_DOUBLE_EQ(read->GetScale(), item.read_scale);
        // The scale just read must turn back into the same word; a product that lands a hair under
        // the whole number and is cut would save one less.
        EXPECT_EQ(Save(*read), bytes);
    }
    // Taking the frame rate back leaves it out of the record.
    QVVideoClip clip;
    const uint16_t rate = 12;
    // The rate is passed by pointer so that null can mean no rate, which 0 could not express.
    clip.SetFrameRate(&rate);
    const size_t with_rate = Save(clip).size();
    clip.SetFrameRate(nullptr);
    EXPECT_EQ(Save(clip).size(), with_rate - 2);
}

TEST(VideoClipTempFile, EachWriteMakesAFileOfItsOwnHoldingTheMovie)
{
    ASSERT_TRUE(QVServicesInitialize());
    QVVideoClip clip;
    // The path starts as something other than null, so the check below proves that the call itself
    // cleared it.
    QVStringRef path = QVSTR("untouched");
    EXPECT_EQ(clip.WriteTempFile(path), QVVideoClipTempFile::NoData);
    EXPECT_EQ(path, nullptr);
    // The zero byte shows that the movie is written by its length and not as text.
    clip.SetMovie({ 'O', 'g', 'g', 'S', 0, 1, 2 });
    ASSERT_EQ(clip.WriteTempFile(path), QVVideoClipTempFile::Written);
    ASSERT_NE(path, nullptr);
    QVStringRef other = nullptr;
    ASSERT_EQ(clip.WriteTempFile(other), QVVideoClipTempFile::Written);
    EXPECT_FALSE(QVStringIsEqualTo(path, other, kQVStringCompareExact));
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVServicesLoadBinaryFile(path, data));
    EXPECT_EQ(Bytes(QVDataGetBytePtr(data), QVDataGetBytePtr(data) + QVDataGetLength(data)),
        clip.GetMovie());
    QVValueRelease(data);
    // The files stay on disk after the call and each path is a reference held here, so both are
    // given up.
    for (QVStringRef written : { path, other }) {
        EXPECT_TRUE(QVServicesDeleteFile(written));
        QVValueRelease(written);
    }
}

TEST(ClipClasses, TheirTagsMakeClipsAndTheirTypes)
{
    std::unique_ptr<QVObject> audio(QVObjectCreateForTag(kQVRecordTagAudioClip));
    std::unique_ptr<QVObject> video(QVObjectCreateForTag(kQVRecordTagVideoClip));
    // The checks below use both pointers, so a missing class ends the test here.
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(audio->GetType(), kQVObjectTypeAudioClip);
    EXPECT_STREQ(audio->GetTypeString(), "audioclip");
    EXPECT_EQ(video->GetType(), kQVObjectTypeVideoClip);
    EXPECT_STREQ(video->GetTypeString(), "videoclip");
}

// Writes the clip fuzzer's seeds: sound files led by 0, an audio clip's
// record by 1 and a video clip's by 2 (each record without its tag and
// followed by the end byte).
TEST(ClipRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    // An ordinary test run has no such folder and writes nothing.
    if (folder == nullptr) GTEST_SKIP();
    // A failed ASSERT leaves only this lambda, so the seeds after it are still tried.
    auto write = [&](const std::string& name, uint8_t lead, const Bytes& bytes) {
        Bytes seed { lead };
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        const std::string path = std::string(folder) + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(seed.data(), 1, seed.size(), file);
        fclose(file);
    };
    const Bytes pcm { 1, 2, 3, 4, 5, 6, 7, 8 };
    write("snd-mulaw", 0, SndFile(1, 8000, 1, pcm));
    write("snd-24", 0, SndFile(4, 48000, 2, pcm));
    write("aiff", 0, AiffFile(2, 16, 44100, pcm, 3));
    write("wave", 0, WaveFile(2, 16, 44100, pcm, 3));
    write("raw", 0, pcm);
    QVAudioClip audio;
    audio.SetNameFromCString("a");
    audio.SetSamples({ pcm, kQVAudioFormatSigned, 2, 2, 22050 });
    // Any loudness but 100 puts the optional field into the seed.
    audio.SetLoudness(60);
    Bytes record = Save(audio);
    // This gives the same form Read hands to Load: the tag removed and an end byte added.
    record.erase(record.begin());
    record.push_back(0);
    write("audio-record", 1, record);
    QVVideoClip video;
    video.SetMovie(pcm);
    // Scale and frame rate are both set, so the seed reaches both optional fields.
    video.SetScale(0.5);
    const uint16_t rate = 24;
    video.SetFrameRate(&rate);
    record = Save(video);
    record.erase(record.begin());
    record.push_back(0);
    write("video-record", 2, record);
}

} // namespace
