// The player's stack-file record: the object record, the file name, the
// selection's ends as their low 32 bits, the play rate as a share of ±10 in
// 32 bits, the callbacks text, then the custom property sets. The extension
// block holds nothing of its own. A disposable player writes nothing.

#include "QVPlayer.h"

#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRateRange = 10.0;
constexpr double kRateUnits = 2147483647.0;

// Texts in the form of the file's version (none is written as empty).
QVStreamStatus WriteText(QVStringRef text, QVByteStream* stream, uint32_t version)
{
    return QVByteStreamWriteString(
        text != nullptr ? text : kQVEmptyString, stream, version >= kQVStackFileVersion7000);
}

} // namespace

// The rate as written: a rate past ±10 (or not a number) would overflow
// the field, so it is limited first.
int32_t QVPlayerEncodeRate(double rate)
{
    if (std::isnan(rate)) rate = 0.0;
    rate = std::clamp(rate, -kRateRange, kRateRange);
    // A rate read back lands a rounding error off its units: that error is
    // not truncated away, or every save of a reloaded stack would lower the
    // rate by a unit.
    constexpr double kRoundingError = 1e-6;
    const double units = std::min(std::fabs(rate) / kRateRange * kRateUnits + kRoundingError, kRateUnits);
    return rate < 0 ? -int32_t(units) : int32_t(units);
}

double QVPlayerDecodeRate(int32_t units)
{
    return units * kRateRange / kRateUnits;
}

QVStreamStatus QVPlayer::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten || m_disposable) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagPlayer, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    QV_TRY_STREAM(WriteText(m_fileName, stream, version));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(uint32_t(m_startTime), stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(uint32_t(m_endTime), stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(uint32_t(QVPlayerEncodeRate(m_playRate)), stream));
    QV_TRY_STREAM(WriteText(m_callbacks, stream, version));
    return SavePropertySets(stream, version);
}

QVStreamStatus QVPlayer::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVPlayer::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

QVStreamStatus QVPlayer::LoadPlayerFields(QVByteStream* stream, uint32_t version)
{
    QVStringRef file_name = nullptr;
    QV_TRY_STREAM(QVByteStreamReadString(file_name, stream, version >= kQVStackFileVersion7000));
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
    m_fileName = file_name;
    uint32_t start = 0, end = 0, rate = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt32(start, stream));
    m_startTime = start;
    QV_TRY_STREAM(QVByteStreamReadUInt32(end, stream));
    m_endTime = end;
    QV_TRY_STREAM(QVByteStreamReadUInt32(rate, stream));
    m_playRate = QVPlayerDecodeRate(int32_t(rate));
    QVStringRef callbacks = nullptr;
    QV_TRY_STREAM(QVByteStreamReadString(callbacks, stream, version >= kQVStackFileVersion7000));
    if (m_callbacks != nullptr) QVValueRelease(m_callbacks);
    m_callbacks = callbacks;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVPlayer::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    QV_TRY_STREAM(reader.WithStream(
        [&](QVByteStream* stream) { return LoadPlayerFields(stream, version); }));
    return LoadPropertySets(reader, version);
}
