// The video clip: importing a movie's bytes, the stack-file record and the
// stack's list.

#include "QVVideoClip.h"

#include "QVClipSupport.h"
#include "QVObjectVisitor.h"

#include "QVByteStream.h"
#include "QVGlobals.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"
#include "QVSystemServices.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Holds a movie's bytes with an optional frame rate and scale, and moves them between an imported
// stream, a temporary file and the stack-file record. Two flags, set along with the values, decide
// whether frame rate and scale are in the record at all. Save and Load therefore have to keep the
// same order: object record, size, bytes, frame rate, scale, property sets.
constexpr double kScaleUnit = 65535;
// The byte streams' mode for writing a new file.
constexpr uint32_t kWriteMode = 1;

// The scale as its stored word: the integer part of scale x 65535, limited
// to the word (a negative or not-finite scale is 0). A scale read from a
// word (word / 65535) gives that word back: the millionth added covers the
// rounding of the division, which is far smaller.
uint32_t StoredScale(double scale)
{
    // A scale of 0.5 gives 32767.5 and is stored as 32767, so the first save may lose a little;
    // later ones do not.
    const double scaled = scale * kScaleUnit + 1e-6;
    // The test is negated so that a NaN, which fails any comparison, ends up here as well.
    if (!(scaled > 0)) return 0;
    return scaled >= 4294967295.0 ? UINT32_MAX : uint32_t(scaled);
}

} // namespace

QVVideoClip::QVVideoClip() = default;

QVVideoClip::QVVideoClip(const QVVideoClip& other)
    : QVObject(other)
    , m_scale(other.m_scale)
    , m_frameRate(other.m_frameRate)
    , m_movie(other.m_movie)
{
}

QVVideoClip::~QVVideoClip() = default;

uint32_t QVVideoClip::GetType() const
{
    return kQVObjectTypeVideoClip;
}

const char* QVVideoClip::GetTypeString() const
{
    return "videoclip";
}

bool QVVideoClip::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnVideoClip(*this);
}

// The flag makes Save write the scale; without it the member is left out of the record.
void QVVideoClip::SetScale(double scale)
{
    m_scale = scale;
    SetFlagOn(kQVVideoClipFlagScale);
}

// A null pointer means no frame rate: the flag is cleared and the old number stays in the member,
// unused by Save.
void QVVideoClip::SetFrameRate(const uint16_t* rate)
{
    if (rate != nullptr) m_frameRate = *rate;
    SetFlag(rate != nullptr, kQVVideoClipFlagFrameRate);
}

// The result is that of the read alone; the naming comes first and is not undone when the read
// fails.
bool QVVideoClip::Import(const char* path, QVByteStream* stream)
{
    QVClipNameFromPath(*this, path);
    return QVClipReadWholeStream(stream, m_movie);
}

// Only on Written does r_path hold a text, which the caller must release, and a file, which is
// then the caller's to delete. Otherwise r_path is null and no path is handed out.
QVVideoClipTempFile QVVideoClip::WriteTempFile(QVStringRef& r_path) const
{
    r_path = nullptr;
    if (m_movie.empty()) return QVVideoClipTempFile::NoData;
    QVStringRef path = nullptr;
    if (!QVServicesGetTemporaryFileName(path)) return QVVideoClipTempFile::OpenFailed;
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kWriteMode, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) {
        // The name was made as an empty file: it goes too.
        QVServicesDeleteFile(path);
        QVValueRelease(path);
        return QVVideoClipTempFile::OpenFailed;
    }
    // The flush is part of the test, so that bytes still buffered count as a failed write too.
    const bool written
        = QVByteStreamWriteBytes(m_movie.data(), GetSize(), stream) == kQVStreamStatusNormal
        && QVByteStreamFlush(stream) == kQVStreamStatusNormal;
    // The file is closed before it may be deleted below, as some platforms refuse to delete an
    // open file.
    QVByteStreamClose(&stream);
    if (!written) {
        QVServicesDeleteFile(path);
        QVValueRelease(path);
        return QVVideoClipTempFile::WriteFailed;
    }
    r_path = path;
    return QVVideoClipTempFile::Written;
}

// -- The record.

QVStreamStatus QVVideoClip::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    // Load does not read this tag: it must have been consumed by the time Load runs.
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagVideoClip, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    const uint32_t size = GetSize();
    // The size is written even when it is 0, because Load reads it unconditionally.
    QV_TRY_STREAM(QVByteStreamWriteUInt32(size, stream));
    if (size > 0) QV_TRY_STREAM(QVByteStreamWriteBytes(m_movie.data(), size, stream));
    if ((m_flags & kQVVideoClipFlagFrameRate) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_frameRate, stream));
    if ((m_flags & kQVVideoClipFlagScale) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt32(StoredScale(m_scale), stream));
    return SavePropertySets(stream, version);
}

QVStreamStatus QVVideoClip::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVVideoClip::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

QVStreamStatus QVVideoClip::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) -> QVStreamStatus {
        {
            // This reader lives in a block of its own, so it is gone before the stream is read
            // directly.
            QVRecordReader record(stream);
            QV_TRY_STREAM(LoadRecord(record, version, QVObjectNameReading::Deferred));
        }
        uint32_t size = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt32(size, stream));
        QV_TRY_STREAM(QVClipReadRecordBytes(stream, size, m_movie));
        // The flags tested here came with the object record just loaded, which is why that has to
        // be read first.
        if ((m_flags & kQVVideoClipFlagFrameRate) != 0)
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_frameRate, stream));
        if ((m_flags & kQVVideoClipFlagScale) != 0) {
            uint32_t scale = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt32(scale, stream));
            m_scale = scale / kScaleUnit;
        }
        return LoadPropertySets(stream, version);
    });
}

// -- The stack's list.

bool QVVideoClip::Delete()
{
    // The member pointer tells the shared helper which of the stack's lists the clip belongs to;
    // Paste names the same one.
    return QVClipDelete(*this, &QVStack::VideoClipsRing);
}

void QVVideoClip::Paste()
{
    QVClipPaste(*this, &QVStack::VideoClipsRing);
}
