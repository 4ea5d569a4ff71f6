// The audio clip: sampled sound kept in its stack (not a control), with its
// format, channel count, sample width, rate and loudness. Clips are imported
// from ".snd", AIFF, WAVE or raw files and saved in the stack's records. A
// clip converted for playing keeps the data as it was imported, so that a
// save writes the imported form.
#pragma once

#include "QVObject.h"

#include <stdint.h>

#include <vector>

class QVByteStream;

// The audio clip's meanings of the flag word.
enum : uint32_t {
    // The loudness is not 100 (and is saved).
    kQVAudioClipFlagLoudness = 1u << 14,
    // The play destination is "external".
    kQVAudioClipFlagExternal = 1u << 15,
};

// How the samples are coded.
enum : uint16_t {
    // 8-bit signed, or big-endian signed wider samples.
    kQVAudioFormatSigned = 0,
    // 8-bit mu-law.
    kQVAudioFormatMuLaw = 1,
    // 8-bit unsigned, or little-endian signed wider samples: what plays.
    kQVAudioFormatWave = 2,
};

constexpr uint32_t kQVAudioClipDefaultRate = 8000;
// Raw files carry no description: they play at this rate.
constexpr uint32_t kQVAudioClipRawRate = 11000;
constexpr uint16_t kQVAudioClipFullLoudness = 100;

// Samples and their description.
struct QVAudioSamples {
    std::vector<uint8_t> bytes;
    uint16_t format { kQVAudioFormatSigned };
    uint16_t channels { 1 };
    uint16_t width { 1 };
    // Kept in 32 bits: rates past 65535 are real (96 kHz), though the
    // record holds 16.
    uint32_t rate { kQVAudioClipDefaultRate };

    bool operator==(const QVAudioSamples&) const = default;
};

class QVAudioClip : public QVObject {
public:
    QVAudioClip();
    // Copies the current samples (not the imported copy kept for saving),
    // their description and the loudness.
    QVAudioClip(const QVAudioClip& other);
    ~QVAudioClip() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    // Leaves the stack's clips (when the object may go) and is deleted.
    bool Delete() override;
    // Joins the default stack's clips.
    void Paste() override;

    // Reads the whole stream and takes its samples by their content; names
    // the clip after the path's last part. False on a read error or a file
    // whose description does not hold.
    bool Import(const char* path, QVByteStream* stream);
    // The same over bytes already read.
    bool ImportBytes(std::vector<uint8_t> bytes);

    // Makes the samples playable (the WAVE convention), keeping mu-law data
    // as imported for saving. False when the description cannot play
    // (no channels, width or rate).
    bool ConvertForPlaying();

    // The sound's length in seconds.
    double GetDuration() const;

    const QVAudioSamples& GetSamples() const { return m_samples; }
    void SetSamples(QVAudioSamples samples);
    // The samples a save writes: the imported copy when one is kept.
    const QVAudioSamples& GetSavedSamples() const
    {
        return m_hasUnconverted ? m_unconverted : m_samples;
    }
    bool HasUnconvertedCopy() const { return m_hasUnconverted; }
    uint32_t GetSize() const { return uint32_t(m_samples.bytes.size()); }

    uint16_t GetLoudness() const { return m_loudness; }
    // Clamped to 0-100; any value but 100 is saved.
    void SetLoudness(int32_t loudness);

    bool IsDisposable() const { return m_disposable; }
    void SetDisposable() { m_disposable = true; }

    // -- Playing, one clip at a time through the wave output.

    // Opens the device and starts playing; true when playing (or when a
    // device is open already).
    bool Start();
    // Starts or polls: true while the clip still plays. Without a device
    // the clip ends after its duration, its "playStopped" queued once.
    bool PlayOrPoll();
    // Cancels the clip's pending messages and closes the device.
    void Stop();
    // The poll timer ("internal"): polls again in 250 ms while the clip
    // plays; at its end tells the card and lets a disposable clip go.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // Sets the sound-available flag and the loudness from the system.
    void InitTemplate();

private:
    bool IsThePlayingClip() const;

    QVAudioSamples m_samples;
    QVAudioSamples m_unconverted;
    bool m_hasUnconverted { false };
    bool m_disposable { false };
    uint16_t m_loudness { kQVAudioClipFullLoudness };
};

// The 16-bit linear value of a mu-law byte.
int16_t QVAudioMuLawDecode(uint8_t code);

// Whether a template clip found the audio system; nothing plays until then.
bool QVAudioIsSoundAvailable();
// Plays the clip (once, or looping): it becomes the playing clip, is polled
// once and then every 250 ms until it ends.
void QVAudioPlay(QVAudioClip& clip, bool looping);
// The clip being played, after polling it (a clip that has ended is let go);
// null when none plays.
QVAudioClip* QVAudioPollPlaying();
// Stops the playing clip, if any, as its end would.
void QVAudioStopPlaying();
// A visual effect's sound: the stack's clip of that name, else (when files
// may be read) a clip of its own imported from the file of that name,
// played once. False when there is no such sound.
bool QVAudioStartEffectSound(QVObject& stack, QVStringRef sound, bool may_read_files);
// The system's wave volume in percent (0 while a clip plays or without a
// device), and setting it.
uint32_t QVAudioGetSystemVolume();
void QVAudioSetSystemVolume(uint32_t percent);
