// The video clip: a movie file's bytes kept in its stack (not a control),
// with a playback scale, an optional frame rate and a "dontrefresh"
// setting. The clip neither decodes nor shows the movie: playing it hands a
// file of its bytes to a player.
#pragma once

#include "QVObject.h"

#include "QVValue.h"

#include <stdint.h>

#include <vector>

class QVByteStream;

// What writing a clip's movie into a temporary file came to.
enum class QVVideoClipTempFile : uint8_t {
    Written,
    // The clip holds no movie bytes.
    NoData,
    // No temporary file could be made or opened.
    OpenFailed,
    // The bytes did not all go in: the file is deleted.
    WriteFailed,
};

// The video clip's meanings of the flag word.
enum : uint32_t {
    kQVVideoClipFlagFrameRate = 1u << 14,
    kQVVideoClipFlagScale = 1u << 15,
    kQVVideoClipFlagDontRefresh = 1u << 16,
};

class QVVideoClip : public QVObject {
public:
    QVVideoClip();
    // Copies the movie bytes, the scale and the frame rate.
    QVVideoClip(const QVVideoClip& other);
    ~QVVideoClip() override;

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

    // Reads the whole stream into the movie bytes and names the clip after
    // the path's last part; false on a read error.
    bool Import(const char* path, QVByteStream* stream);

    // Writes the movie bytes into a new temporary file, which the system
    // services create for it alone (readable and writable by its owner
    // only); the file's path goes to r_path when written.
    QVVideoClipTempFile WriteTempFile(QVStringRef& r_path) const;

    const std::vector<uint8_t>& GetMovie() const { return m_movie; }
    void SetMovie(std::vector<uint8_t> movie) { m_movie = std::move(movie); }
    uint32_t GetSize() const { return uint32_t(m_movie.size()); }

    double GetScale() const { return m_scale; }
    // Sets the scale, which is saved from then on.
    void SetScale(double scale);
    bool HasFrameRate() const { return (m_flags & kQVVideoClipFlagFrameRate) != 0; }
    uint16_t GetFrameRate() const { return m_frameRate; }
    // A rate, or none (null).
    void SetFrameRate(const uint16_t* rate);

private:
    double m_scale { 1.0 };
    uint16_t m_frameRate { 0 };
    std::vector<uint8_t> m_movie;
};
