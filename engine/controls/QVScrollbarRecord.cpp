// The scrollbar's stack-file record: the object record, then (when set)
// the four values as 16-bit shares of the range, the range's texts and the
// number format, then the custom property sets. The extension block holds
// nothing of its own.

#include "QVScrollbar.h"

#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"
#include "QVValueUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// Files up to this version drew the focus border inside the rectangle.
constexpr uint32_t kLastInsideFocusVersion = 2000;
constexpr int32_t kOldFocusBorder = 2;
constexpr int32_t kOldValueLabelMargin = 4;

// A value as its share of the range: the product truncated toward zero and
// cut to 16 bits. A descending range makes the sizes' products negative:
// their magnitudes are stored, and loading gives them their signs again.
uint16_t Share(double value, double scale)
{
    // A share read back and scaled again lands a rounding error below its
    // whole number: that error is not truncated away, or every save of a
    // reloaded stack would lower the values by one.
    constexpr double kRoundingError = 1e-6;
    const double product = std::fabs(value * scale) + kRoundingError;
    if (!(product < 4294967296.0)) return 0;
    return uint16_t(uint32_t(product));
}

} // namespace

QVStreamStatus QVScrollbar::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagScrollbar, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended, version));
    if ((m_flags & kQVScrollbarFlagValuesSet) != 0) {
        const double range = m_endValue - m_startValue;
        const double scale = range == 0.0 ? 0.0 : 65535.0 / range;
        QV_TRY_STREAM(
            QVByteStreamWriteUInt16(Share(m_thumbPosition - m_startValue, scale), stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(Share(m_thumbSize, scale), stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(Share(m_lineInc, scale), stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(Share(m_pageInc, scale), stream));
        if ((m_flags & kQVScrollbarFlagRangeSet) != 0) {
            QV_TRY_STREAM(QVByteStreamWriteString(GetStartText(), stream, version >= kQVStackFileVersion7000));
            QV_TRY_STREAM(QVByteStreamWriteString(GetEndText(), stream, version >= kQVStackFileVersion7000));
            QV_TRY_STREAM(QVByteStreamWriteUInt16(m_formatWidth, stream));
            QV_TRY_STREAM(QVByteStreamWriteUInt16(m_formatMinDecimals, stream));
            QV_TRY_STREAM(QVByteStreamWriteUInt16(m_formatMaxDecimals, stream));
        }
    }
    return SavePropertySets(stream, version);
}

QVStreamStatus QVScrollbar::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

QVStreamStatus QVScrollbar::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    return LoadExtendedSkipBlock(stream, version, length);
}

QVStreamStatus QVScrollbar::LoadScrollbarFields(QVByteStream* stream, uint32_t version)
{
    if ((m_flags & kQVScrollbarFlagValuesSet) != 0) {
        uint16_t shares[4] = { 0, 0, 0, 0 };
        for (uint16_t& share : shares)
            QV_TRY_STREAM(QVByteStreamReadUInt16(share, stream));
        m_thumbPosition = shares[0];
        m_thumbSize = shares[1];
        m_lineInc = shares[2];
        m_pageInc = shares[3];
        if ((m_flags & kQVScrollbarFlagRangeSet) != 0) {
            QVStringRef texts[2] = { nullptr, nullptr };
            QVStreamStatus status = QVByteStreamReadString(texts[0], stream, version >= kQVStackFileVersion7000);
            if (status == kQVStreamStatusNormal) status = QVByteStreamReadString(texts[1], stream, version >= kQVStackFileVersion7000);
            if (status != kQVStreamStatusNormal) {
                for (QVStringRef text : texts)
                    if (text != nullptr) QVValueRelease(text);
                return status;
            }
            for (int index = 0; index < 2; index++) {
                QVStringRef& slot = index == 0 ? m_startText : m_endText;
                double& value = index == 0 ? m_startValue : m_endValue;
                if (slot != nullptr) QVValueRelease(slot);
                slot = texts[index];
                if (!QVUtilStringParseDouble(slot, value)) value = 0.0;
            }
            const double factor = (m_endValue - m_startValue) / 65535.0;
            const double direction = factor < 0 ? -1.0 : 1.0;
            m_thumbPosition = m_thumbPosition * factor + m_startValue;
            m_thumbSize *= std::fabs(factor);
            m_lineInc *= std::fabs(factor) * direction;
            m_pageInc *= std::fabs(factor) * direction;
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_formatWidth, stream));
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_formatMinDecimals, stream));
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_formatMaxDecimals, stream));
        }
    }
    if (version <= kLastInsideFocusVersion && (m_flags & kQVObjectFlagTraversalOn) != 0) {
        // The focus border now lies outside the rectangle: the old inside
        // shrinks by it, and a horizontal value label by its margin too. A
        // rectangle too small for that keeps a size of 0.
        int32_t by = kOldFocusBorder;
        if (IsHorizontal() && (m_flags & kQVScrollbarFlagShowValue) != 0)
            by += kOldValueLabelMargin;
        QVRectangle rect = m_rect;
        rect.x = int16_t(std::clamp<int32_t>(rect.x + by, INT16_MIN, INT16_MAX));
        rect.y = int16_t(std::clamp<int32_t>(rect.y + by, INT16_MIN, INT16_MAX));
        rect.width = uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * by));
        rect.height = uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * by));
        m_rect = rect;
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVScrollbar::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    QV_TRY_STREAM(reader.WithStream(
        [&](QVByteStream* stream) { return LoadScrollbarFields(stream, version); }));
    return LoadPropertySets(reader, version);
}
