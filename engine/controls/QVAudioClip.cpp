// The audio clip: importing by content (".snd", AIFF, WAVE, raw), the
// conversion for playing, the stack-file record and the stack's list.

#include "QVAudioClip.h"

#include "QVClipSupport.h"
#include "QVObjectVisitor.h"

#include "QVByteStream.h"
#include "QVCard.h"
#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVParameter.h"
#include "QVPlatformWaveOutput.h"
#include "QVScreen.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVObjectRing.h"
#include "QVStackFileEncoding.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVStringEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Turns sound files into samples, plays one clip at a time and keeps clips in stack files.
// ImportBytes picks a parser by the leading bytes, and SetSamples stores what it yields.
// QVAudioPlay makes a clip the playing one in s_wave, the state that the playing code shares; from
// then on PlayOrPoll, called by the clip's timer or by QVAudioPollPlaying, starts the device or
// asks whether it is done. FinishPlaying then clears that state, tells the card and lets a
// disposable clip go. ConvertForPlaying changes the samples at the first start, while Save writes
// what GetSavedSamples returns.
constexpr uint32_t kSndHeaderSize = 24;
// A four-byte id and a four-byte length; the length does not count these 8 bytes.
constexpr uint32_t kChunkHeaderSize = 8;
// The outer id, the outer length and the form type, four bytes each; the first chunk follows.
constexpr uint32_t kFormHeaderSize = 12;
// A "COMM" chunk's fields end with the 10-byte rate at its byte 16.
constexpr uint32_t kCommSize = 26;
// An "SSND" chunk's offset and block size come before the samples.
constexpr uint32_t kSsndPrefix = 8;
// A "fmt " chunk's fields end with the bits per sample at its byte 22.
constexpr uint32_t kFmtSize = 24;

uint32_t BigEndian32(const uint8_t* at)
{
    // The bytes are widened to unsigned before the shift: a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

uint16_t BigEndian16(const uint8_t* at)
{
    return uint16_t(at[0] << 8 | at[1]);
}

uint32_t LittleEndian32(const uint8_t* at)
{
    return uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
}

uint16_t LittleEndian16(const uint8_t* at)
{
    return uint16_t(at[1] << 8 | at[0]);
}

bool IdAt(const std::vector<uint8_t>& bytes, size_t at, const char* id)
{
    // The size is tested first, so a file too short to hold the id simply does not match: an id at
    // 8 needs at least 12 bytes.
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, id, 4) == 0;
}

// An 80-bit extended real (sign, 15-bit exponent, 64-bit mantissa with its
// whole bit) as a whole number, cut to 32 bits; 0 for what is not positive.
uint32_t ExtendedToInteger(const uint8_t* at)
{
    const int32_t exponent = int32_t(BigEndian16(at) & 0x7FFF);
    if ((at[0] & 0x80) != 0 || exponent == 0) return 0;
    uint64_t mantissa = 0;
    for (int index = 0; index < 8; index++)
        mantissa = mantissa << 8 | at[2 + index];
    // The mantissa counts units of 2^(exponent - 16383 - 63). For 44100 the exponent is 16398, so
    // the shift is -48, and the mantissa 0xAC44000000000000 moved right by 48 is 0xAC44, which is
    // 44100.
    const int32_t shift = exponent - 16383 - 63;
    if (shift >= 0) return UINT32_MAX;
    // The number is below 1 here, and shifting a 64-bit value by 64 or more is undefined.
    if (shift <= -64) return 0;
    const uint64_t value = mantissa >> -shift;
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// Moves the bytes from 'from' on, 'count' of them, to the start.
void KeepRange(std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    // The tail goes first, since erasing the front would move the positions. With 10 bytes, from 3
    // and count 4, bytes 7 to 9 go, then 0 to 2, leaving 3 to 6. The range must lie within the
    // vector; the callers check that.
    bytes.erase(bytes.begin() + ptrdiff_t(from + count), bytes.end());
    bytes.erase(bytes.begin(), bytes.begin() + ptrdiff_t(from));
}

bool DescriptionHolds(const QVAudioSamples& samples)
{
    // A zero in any of the three would give no duration, and a zero width would keep
    // ReverseSamples from ever advancing.
    return samples.channels != 0 && samples.width != 0 && samples.rate != 0;
}

// Reads the fixed header's big-endian fields, then keeps everything from the data offset to the
// end as samples. The length field at byte 8 is not consulted.
bool ImportSnd(QVAudioSamples& samples)
{
    std::vector<uint8_t>& bytes = samples.bytes;
    if (bytes.size() < kSndHeaderSize) return false;
    const uint32_t offset = BigEndian32(&bytes[4]);
    const uint32_t encoding = BigEndian32(&bytes[12]);
    samples.rate = BigEndian32(&bytes[16]);
    samples.channels = uint16_t(BigEndian32(&bytes[20]));
    // An offset below 24 would take header bytes for samples, and one past the end would make the
    // subtraction below wrap. An offset equal to the size passes and leaves no samples.
    if (offset < kSndHeaderSize || offset > bytes.size()) return false;
    samples.format = kQVAudioFormatSigned;
    samples.width = 1;
    switch (encoding) {
    case 0:
    case 1:
        samples.format = kQVAudioFormatMuLaw;
        break;
    case 3:
        samples.width = 2;
        break;
    case 4:
        samples.width = 3;
        break;
    case 5:
        samples.width = 4;
        break;
    default:
        // Code 2 and the codes not listed stay signed with one byte per sample, as set before the
        // switch.
        break;
    }
    KeepRange(bytes, offset, bytes.size() - offset);
    return true;
}

// Walks the chunks until the samples turn up. It returns at "SSND", so a "COMM" chunk has to come
// before it to be read.
bool ImportAiff(QVAudioSamples& samples)
{
    std::vector<uint8_t>& bytes = samples.bytes;
    samples.format = kQVAudioFormatSigned;
    for (size_t at = kFormHeaderSize; at + kChunkHeaderSize <= bytes.size();) {
        const uint64_t length = BigEndian32(&bytes[at + 4]);
        // Summed in 64 bits, so a length near 2^32 cannot wrap round and pass the test against the
        // file's size.
        const uint64_t end = at + kChunkHeaderSize + length;
        if (end > bytes.size()) return false;
        if (IdAt(bytes, at, "COMM")) {
            if (length + kChunkHeaderSize < kCommSize) return false;
            const int16_t channels = int16_t(BigEndian16(&bytes[at + 8]));
            const int16_t bits = int16_t(BigEndian16(&bytes[at + 14]));
            samples.channels = channels > 0 ? uint16_t(channels) : 0;
            // Whole bytes per sample: 16 bits give 2. Fewer than 8 bits, or a negative count, give
            // 0, which ImportBytes then refuses.
            samples.width = bits > 0 ? uint16_t(bits / 8) : 0;
            samples.rate = ExtendedToInteger(&bytes[at + 16]);
        } else if (IdAt(bytes, at, "SSND")) {
            // Without this test the subtraction below would wrap for a chunk shorter than its own
            // prefix.
            if (length < kSsndPrefix) return false;
            KeepRange(bytes, at + kChunkHeaderSize + kSsndPrefix, size_t(length - kSsndPrefix));
            return true;
        }
        // Chunks start at even places: one of length 5 is followed by a padding byte that its
        // length does not count.
        at = size_t(end + (length & 1));
    }
    return false;
}

// Walks the chunks as ImportAiff does, but with little-endian numbers, and ends at the first
// "data" chunk. The samples are already in the form the device takes, so ConvertForPlaying leaves
// them alone.
bool ImportWave(QVAudioSamples& samples)
{
    std::vector<uint8_t>& bytes = samples.bytes;
    bool described = false;
    for (size_t at = kFormHeaderSize; at + kChunkHeaderSize <= bytes.size();) {
        const uint64_t length = LittleEndian32(&bytes[at + 4]);
        const uint64_t end = at + kChunkHeaderSize + length;
        if (end > bytes.size()) return false;
        // Only the first "fmt " chunk counts; a later one is stepped over.
        if (IdAt(bytes, at, "fmt ") && !described) {
            if (length + kChunkHeaderSize < kFmtSize) return false;
            samples.channels = LittleEndian16(&bytes[at + 10]);
            samples.rate = LittleEndian32(&bytes[at + 12]);
            samples.width = uint16_t(LittleEndian16(&bytes[at + 22]) / 8);
            described = true;
        } else if (IdAt(bytes, at, "data")) {
            KeepRange(bytes, at + kChunkHeaderSize, size_t(length));
            samples.format = kQVAudioFormatWave;
            return true;
        }
        at = size_t(end);
    }
    return false;
}

// What plays: one device, the clip on it, the stack to tell at its end.
struct WaveState {
    // Owned here and deleted by Stop. Not null means that a clip has been written to it, which is
    // how Start knows that there is nothing left to start.
    QVWaveOutputDevice* device = nullptr;
    QVObjectHandle playing;
    // A handle rather than a pointer, as the stack may be deleted while the clip plays.
    QVObjectHandle tell;
    // True once tell has been filled. It keeps PlayOrPoll from choosing another stack when the
    // first is gone, and lets FinishPlaying send "playStopped" no more than once.
    bool told = false;
    bool looping = false;
    // Set by InitTemplate and not cleared afterwards.
    bool soundAvailable = false;
    // Without a device: when the clip's "playStopped" is due (0: not queued).
    double silentEnd = 0;
};

WaveState s_wave;

// The poll's period.
constexpr uint32_t kPollMilliseconds = 250;
// Loops of a looping clip.
constexpr uint32_t kLoopCount = 65535;

QVStringRef NameText(const QVAudioClip& clip)
{
    // The result is borrowed, not retained; FinishPlaying retains it because the clip may go while
    // the message is handled.
    return clip.GetName() != nullptr ? QVNameGetString(clip.GetName()) : kQVEmptyString;
}

QVCard* CurrentCardOf(QVObject* object)
{
    QVStack* stack = object != nullptr ? QVStackOf(*object) : nullptr;
    return stack != nullptr && stack->IsOpen() ? stack->GetCurrentCard() : nullptr;
}

// The end of playing: the engine lets the clip go, the card of the stack
// remembered when it started hears "playStopped", a disposable clip goes.
void FinishPlaying(QVAudioClip& clip)
{
    // Cleared before the message is sent, so that a handler that starts another clip does not have
    // its choice wiped out afterwards.
    if (s_wave.playing.GetObject() == &clip) s_wave.playing = QVObjectHandle();
    if (s_wave.told) {
        // Forgotten before the card hears it: its handler may play again.
        QVObjectHandle tell = std::move(s_wave.tell);
        s_wave.tell = QVObjectHandle();
        s_wave.told = false;
        QVObjectHandle self(&clip);
        QVAutoValue<QVStringRef> name(QVStringRef(QVValueRetain(NameText(clip))));
        if (QVCard* card = CurrentCardOf(tell.GetObject()))
            card->MessageWithValue(QVNAME("playStopped"), name);
        // The handler may have deleted the clip, and the flags below must not be read then.
        if (!self.IsValid()) return;
    }
    if (clip.IsDisposable() && !clip.IsScheduledForDeletion()) clip.ScheduleDeletion();
}

// Reverses the bytes of each whole sample (the last partial one stays).
void ReverseSamples(std::vector<uint8_t>& bytes, uint16_t width)
{
    // The width must not be zero, which ConvertForPlaying checks beforehand. With a width of 2 and
    // 5 bytes, bytes 0 and 1 swap, then 2 and 3, and byte 4 stays.
    for (size_t at = 0; at + width <= bytes.size(); at += width)
        std::reverse(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + width));
}

} // namespace

int16_t QVAudioMuLawDecode(uint8_t code)
{
    // Codes are stored inverted: the low four bits are the step, the next three the shift and the
    // top one the sign. 0xFF inverts to 0 and gives 0x84 - 0x84 = 0; 0x00 inverts to 0xFF and
    // gives 132 - (252 << 7) = -32124.
    const uint8_t inverted = uint8_t(~code);
    int32_t magnitude = ((inverted & 0x0F) << 3) + 0x84;
    magnitude <<= (inverted & 0x70) >> 4;
    return int16_t((inverted & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84);
}

QVAudioClip::QVAudioClip() = default;

QVAudioClip::QVAudioClip(const QVAudioClip& other)
    : QVObject(other)
    , m_samples(other.m_samples)
    , m_loudness(other.m_loudness)
{
}

QVAudioClip::~QVAudioClip()
{
    // The device and the timer go before the samples are freed, and s_wave is left without a
    // playing clip. No "playStopped" is sent from here.
    if (IsThePlayingClip()) {
        Stop();
        s_wave.playing = QVObjectHandle();
    }
}

uint32_t QVAudioClip::GetType() const
{
    return kQVObjectTypeAudioClip;
}

const char* QVAudioClip::GetTypeString() const
{
    return "audioclip";
}

bool QVAudioClip::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnAudioClip(*this);
}

void QVAudioClip::SetSamples(QVAudioSamples samples)
{
    m_samples = std::move(samples);
    // The kept original belongs to the old samples and must go with them.
    m_unconverted = {};
    m_hasUnconverted = false;
}

void QVAudioClip::SetLoudness(int32_t loudness)
{
    m_loudness = uint16_t(std::clamp<int32_t>(loudness, 0, kQVAudioClipFullLoudness));
    // The flag decides whether the record holds a loudness, so it has to change together with the
    // value.
    SetFlag(m_loudness != kQVAudioClipFullLoudness, kQVAudioClipFlagLoudness);
}

double QVAudioClip::GetDuration() const
{
    // Computed as doubles, so large rates cannot overflow. At 44100 Hz with 2 bytes and 2 channels
    // a second takes 176400 bytes, and 352800 bytes last 2 seconds.
    const double per_second = double(m_samples.rate) * m_samples.width * m_samples.channels;
    return per_second > 0 ? double(m_samples.bytes.size()) / per_second : 0;
}

// -- Importing.

bool QVAudioClip::Import(const char* path, QVByteStream* stream)
{
    QVClipNameFromPath(*this, path);
    std::vector<uint8_t> bytes;
    return QVClipReadWholeStream(stream, bytes) && ImportBytes(std::move(bytes));
}

bool QVAudioClip::ImportBytes(std::vector<uint8_t> bytes)
{
    QVAudioSamples samples;
    samples.bytes = std::move(bytes);
    bool imported = true;
    // Bytes with no known id are taken as raw samples: only the rate is set, and the rest keeps
    // the defaults of QVAudioSamples. The clip's own samples are replaced only after everything
    // has succeeded.
    if (IdAt(samples.bytes, 0, ".snd"))
        imported = ImportSnd(samples);
    else if (IdAt(samples.bytes, 0, "FORM") || IdAt(samples.bytes, 8, "AIFF"))
        imported = ImportAiff(samples);
    else if (IdAt(samples.bytes, 0, "RIFF") && IdAt(samples.bytes, 8, "WAVE"))
        imported = ImportWave(samples);
    else
        samples.rate = kQVAudioClipRawRate;
    if (!imported || !DescriptionHolds(samples)) return false;
    SetSamples(std::move(samples));
    return true;
}

// -- Playing.

bool QVAudioClip::ConvertForPlaying()
{
    // Brings the samples to the wave form: unsigned bytes, or little-endian for wider samples. The
    // format is changed along with them, so a second call finds nothing to do and cannot convert
    // twice.
    if (!DescriptionHolds(m_samples)) return false;
    switch (m_samples.format) {
    case kQVAudioFormatMuLaw: {
        // Each code becomes one unsigned byte, the high half of its decoded value moved up by 128:
        // 0xFF decodes to 0 and gives 128, 0x00 decodes to -32124 and gives 2. This loses
        // precision, so the original is kept in m_unconverted.
        QVAudioSamples played = m_samples;
        for (uint8_t& sample : played.bytes)
            sample = uint8_t(((QVAudioMuLawDecode(sample) >> 8) + 128) & 0xFF);
        played.format = kQVAudioFormatWave;
        played.width = 1;
        m_unconverted = std::move(m_samples);
        m_hasUnconverted = true;
        m_samples = std::move(played);
        return true;
    }
    case kQVAudioFormatSigned:
        // Signed samples are converted in place and no original is kept. For single bytes, adding
        // 128 moves silence from 0 to 128, and -128 becomes 0.
        if (m_samples.width == 1)
            for (uint8_t& sample : m_samples.bytes)
                sample = uint8_t(sample + 128);
        else
            ReverseSamples(m_samples.bytes, m_samples.width);
        m_samples.format = kQVAudioFormatWave;
        return true;
    case kQVAudioFormatWave:
        return true;
    default:
        return false;
    }
}

bool QVAudioClip::IsThePlayingClip() const
{
    return s_wave.playing.GetObject() == this;
}

bool QVAudioClip::Start()
{
    // With a device already open this is only a poll.
    if (s_wave.device != nullptr) return true;
    if (!ConvertForPlaying()) return false;
    const QVWaveFormat format { m_samples.channels, m_samples.rate, m_samples.width };
    QVWaveOutputDevice* device = QVWaveOutputOpen(format);
    if (device == nullptr) return false;
    uint32_t global = kQVAudioClipFullLoudness;
    if (auto* model = dynamic_cast<QVAudioClip*>(g_templates.audio_clip))
        global = model->GetLoudness();
    // Both loudnesses count as percentages, hence the 10000: a template at 50 and a clip at 80
    // give 4000 / 10000, or 40% of full volume.
    const auto volume = uint16_t(global * m_loudness * kQVWaveVolumeFull / 10000);
    device->SetVolume(volume, volume);
    if (!device->Write(m_samples.bytes.data(), GetSize(), s_wave.looping ? kLoopCount : 1)) {
        delete device;
        return false;
    }
    s_wave.device = device;
    return true;
}

bool QVAudioClip::PlayOrPoll()
{
    if (Start()) {
        // The default stack is noted when the sound starts, not when it ends, because it may have
        // changed by then.
        if (!s_wave.told && s_wave.tell.GetObject() == nullptr) {
            s_wave.tell = g_defaultStack;
            s_wave.told = true;
        }
        if (s_wave.device->IsDone()) {
            Stop();
            return false;
        }
        return true;
    }
    // No device: the clip "plays" for its duration, and its card hears the
    // end then (queued once, however often it is polled).
    const double now = QVScreenGetCurrentTime();
    // Only the first poll sets the end and queues the message. As told stays false on this path,
    // FinishPlaying does not send a second one.
    if (s_wave.silentEnd == 0) {
        s_wave.silentEnd = now + GetDuration();
        QVScreen* screen = QVScreenGet();
        QVCard* card = CurrentCardOf(g_defaultStack.GetObject());
        if (screen != nullptr && card != nullptr) {
            auto* parameter = new (std::nothrow) QVParameter;
            if (parameter != nullptr) parameter->SetValue(NameText(*this));
            screen->AddMessage(card, QVNAME("playStopped"), s_wave.silentEnd, parameter);
        }
    }
    return now < s_wave.silentEnd;
}

void QVAudioClip::Stop()
{
    QVObjectCancelTimer(*this, QVNAME("internal"));
    if (s_wave.device != nullptr) {
        QVWaveOutputDevice* device = s_wave.device;
        // The shared pointer is cleared first, so nothing can reach the device through s_wave
        // while it is reset and deleted.
        s_wave.device = nullptr;
        device->Reset();
        delete device;
    }
}

QVExecStatus QVAudioClip::Timer(QVNameRef message, QVParameter* parameters)
{
    if (!QVNameIsEqualToCaseless(message, QVNAME("internal")))
        return QVObject::Timer(message, parameters);
    // A timer left over from earlier playing ends here and is not set again.
    if (!IsThePlayingClip()) return kQVExecStatusNormal;
    if (PlayOrPoll()) {
        QVObjectAddTimer(*this, QVNAME("internal"), kPollMilliseconds);
        return kQVExecStatusNormal;
    }
    // Comes last because the card's handler may delete the clip.
    FinishPlaying(*this);
    return kQVExecStatusNormal;
}

void QVAudioClip::InitTemplate()
{
    s_wave.soundAvailable = true;
    // The template's loudness starts as the system volume, and Start scales each clip by it.
    SetLoudness(int32_t(QVAudioGetSystemVolume()));
}

bool QVAudioIsSoundAvailable()
{
    return s_wave.soundAvailable;
}

void QVAudioPlay(QVAudioClip& clip, bool looping)
{
    // The old clip must be finished before the fields below are overwritten, as its card is found
    // through them. Looping has to be set before PlayOrPoll, because Start reads it.
    QVAudioStopPlaying();
    s_wave.playing = QVObjectHandle(&clip);
    s_wave.looping = looping;
    s_wave.told = false;
    s_wave.tell = QVObjectHandle();
    s_wave.silentEnd = 0;
    QVObjectHandle self(&clip);
    // False means that the clip is already over, for example when it has neither a device nor a
    // duration.
    if (!clip.PlayOrPoll()) {
        FinishPlaying(clip);
        return;
    }
    if (!self.IsValid()) return;
    QVObjectAddTimer(clip, QVNAME("internal"), kPollMilliseconds);
}

QVAudioClip* QVAudioPollPlaying()
{
    auto* clip = static_cast<QVAudioClip*>(s_wave.playing.GetObject());
    if (clip == nullptr) return nullptr;
    if (clip->PlayOrPoll()) return clip;
    FinishPlaying(*clip);
    // The card told of the end may have started another.
    return static_cast<QVAudioClip*>(s_wave.playing.GetObject());
}

void QVAudioStopPlaying()
{
    auto* clip = static_cast<QVAudioClip*>(s_wave.playing.GetObject());
    if (clip == nullptr) return;
    clip->Stop();
    FinishPlaying(*clip);
}

bool QVAudioStartEffectSound(QVObject& stack, QVStringRef sound, bool may_read_files)
{
    QVStack* owner = QVStackOf(stack);
    QVAutoValue<QVNameRef> name;
    if (owner == nullptr || !QVNameCreate(sound, name.Out())) return false;
    QVAudioClip* clip = nullptr;
    // Returning true goes on to the next clip; the first one whose name matches, whatever its
    // case, ends the search.
    QVRingForEach<QVObject>(owner->AudioClipsRing(), [&](QVObject& candidate) {
        if (candidate.GetType() != kQVObjectTypeAudioClip || candidate.GetName() == nullptr
            || !QVNameIsEqualToCaseless(candidate.GetName(), name))
            return true;
        clip = dynamic_cast<QVAudioClip*>(&candidate);
        return clip == nullptr;
    });
    if (clip == nullptr) {
        if (!may_read_files) return false;
        QVByteStream* stream
            = QVByteStreamOpenFile(sound, 0, QVFileMapping::Off, QVOpenTarget::File, 0);
        if (stream == nullptr) return false;
        clip = new (std::nothrow) QVAudioClip;
        char* native = nullptr;
        const bool imported = clip != nullptr && QVStringConvertToCString(sound, &native)
            && clip->Import(native, stream);
        // The native path and the stream are released before the result is looked at, so success
        // and failure share the cleanup.
        QVMemoryDeallocate(native);
        QVByteStreamClose(&stream);
        if (!imported) {
            delete clip;
            return false;
        }
        // This clip is not put in the stack's list; the mark makes FinishPlaying schedule its
        // deletion.
        clip->SetDisposable();
    }
    QVAudioPlay(*clip, false);
    // True means that a clip was found or imported and handed over to be played, not that a device
    // accepted it.
    return true;
}

uint32_t QVAudioGetSystemVolume()
{
    // While a clip holds the device no second one is opened, and the answer is 0.
    if (s_wave.device != nullptr) return 0;
    // A device for no more than its volume.
    QVWaveOutputDevice* device = QVWaveOutputOpen({ 1, 22050, 1 });
    if (device == nullptr) return 0;
    uint16_t left = 0;
    uint16_t right = 0;
    const bool read = device->GetVolume(left, right);
    delete device;
    if (!read) return 0;
    // The 1 makes up for the fraction that the division drops: 32767 * 100 / 65536 is 49, and the
    // answer is 50.
    return left == kQVWaveVolumeFull ? 100 : uint32_t(left) * 100 / 65536 + 1;
}

void QVAudioSetSystemVolume(uint32_t percent)
{
    // Multiplied before dividing, so that whole-number division does not turn percentages below
    // 100 into 0.
    const auto volume = uint16_t(std::min<uint32_t>(percent, 100) * kQVWaveVolumeFull / 100);
    if (s_wave.device != nullptr) {
        s_wave.device->SetVolume(volume, volume);
        return;
    }
    if (QVWaveOutputDevice* device = QVWaveOutputOpen({ 1, 22050, 1 })) {
        device->SetVolume(volume, volume);
        delete device;
    }
}

// -- The record.

QVStreamStatus QVAudioClip::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    const QVAudioSamples& saved = GetSavedSamples();
    // The record's rate has 16 bits: a rate past them fails before anything
    // is written, rather than save another sound.
    if (saved.rate > UINT16_MAX) return kQVStreamStatusError;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagAudioClip, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    const uint32_t size = uint32_t(saved.bytes.size());
    QV_TRY_STREAM(QVByteStreamWriteUInt32(size, stream));
    if (size > 0) QV_TRY_STREAM(QVByteStreamWriteBytes(saved.bytes.data(), size, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(saved.format, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(saved.channels, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(saved.width, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(saved.rate), stream));
    // Written only under the flag, and Load tests the same flag; the order of the fields must
    // match in both.
    if ((m_flags & kQVAudioClipFlagLoudness) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_loudness, stream));
    return SavePropertySets(stream, version);
}

QVStreamStatus QVAudioClip::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVAudioClip::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

QVStreamStatus QVAudioClip::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) -> QVStreamStatus {
        {
            QVRecordReader record(stream);
            // The object's part comes first in the record, and the flag tested for the loudness
            // below belongs to it.
            QV_TRY_STREAM(LoadRecord(record, version, QVObjectNameReading::Deferred));
        }
        uint32_t size = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt32(size, stream));
        QVAudioSamples samples;
        QV_TRY_STREAM(QVClipReadRecordBytes(stream, size, samples.bytes));
        uint16_t rate = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(samples.format, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(samples.channels, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(samples.width, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(rate, stream));
        samples.rate = rate;
        if ((m_flags & kQVAudioClipFlagLoudness) != 0)
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_loudness, stream));
        // Samples reach the clip only when the fields before this point have been read, so a
        // record cut short leaves the old ones in place.
        SetSamples(std::move(samples));
        return LoadPropertySets(stream, version);
    });
}

// -- The stack's list.

bool QVAudioClip::Delete()
{
    return QVClipDelete(*this, &QVStack::AudioClipsRing);
}

void QVAudioClip::Paste()
{
    QVClipPaste(*this, &QVStack::AudioClipsRing);
}
