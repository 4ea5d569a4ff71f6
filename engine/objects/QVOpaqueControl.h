// A control (or clip) whose class is not built yet, kept as the bytes of its
// stack-file record so that a stack read and saved again loses nothing.
// Such a record has no length of its own, so the object keeps everything
// from its tag to the end of the stack data (the records after it, up to but
// not including the file's final end byte) and writes it back unchanged; the
// writers of the records that it swallowed then write nothing more.
#pragma once

#include "QVControl.h"
#include "QVStack.h"

#include <stdint.h>

class QVOpaqueControl : public QVControl {
public:
    explicit QVOpaqueControl(uint8_t tag);
    ~QVOpaqueControl() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    // The bytes are in the form of the version they were read in: a save in
    // a version of another form fails with 2 rather than write them wrongly.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    // Reads after the tag: everything but the stream's last byte.
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    // The version read, so that a save does not pick an older form.
    uint32_t GetMinimumFileVersion() const override;

    bool IsKeptRecord() const override { return true; }
    // A kept record shows nothing: the class that would draw it is missing.
    void Draw(QVContext&, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override { }
    // A kept record answers no lookup: changes to it could not be saved.
    QVControl* FindByOrdinal(uint32_t, uint32_t&) override { return nullptr; }
    QVControl* FindByName(uint32_t, QVNameRef) override { return nullptr; }
    QVControl* FindById(uint32_t, uint32_t, bool) override { return nullptr; }
    bool CountUpTo(uint32_t, const QVControl*, uint32_t&) override { return false; }

    uint8_t GetTag() const { return m_tag; }
    uint32_t GetRecordLength() const { return m_length; }
    const uint8_t* GetRecordBytes() const { return m_bytes; }

private:
    QVStreamStatus LoadRest(QVByteStream* stream, uint32_t version);

    uint8_t m_tag;
    uint8_t* m_bytes { nullptr };
    uint32_t m_length { 0 };
    uint32_t m_version { 0 };
};

// The record tags that start a clip, and those that start a control, each a
// bit of a word so that a tag is tested with a shift and a mask.
inline constexpr uint32_t kQVRecordTagClipMask
    = (1u << kQVRecordTagAudioClip) | (1u << kQVRecordTagVideoClip);
inline constexpr uint32_t kQVRecordTagControlMask = (1u << kQVRecordTagGroup)
    | (1u << kQVRecordTagButton) | (1u << kQVRecordTagField) | (1u << kQVRecordTagImage)
    | (1u << kQVRecordTagScrollbar) | (1u << kQVRecordTagMagnifier)
    | (1u << kQVRecordTagColorPalette) | (1u << kQVRecordTagGraphic) | (1u << kQVRecordTagEps)
    | (1u << kQVRecordTagPlayer) | (1u << kQVRecordTagWidget);

inline bool QVRecordTagInMask(uint8_t tag, uint32_t mask)
{
    return tag < 32 && ((mask >> tag) & 1u) != 0;
}

inline bool QVRecordTagIsControl(uint8_t tag)
{
    return QVRecordTagInMask(tag, kQVRecordTagControlMask);
}

inline bool QVRecordTagIsClip(uint8_t tag)
{
    return QVRecordTagInMask(tag, kQVRecordTagClipMask);
}

// Set once an opaque record has been written during a save: every record it
// swallowed was written with it, so the writers after it write nothing.
extern bool g_recordTailWritten;
