// The graphic's stack-file record: the object record, the fields of its
// style, dashes and label, and the extension block of the miter limit,
// gradients and margins.

#include "QVGraphic.h"

#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// The extension block's flags.
enum : uint32_t {
    // These bits are written into stack files by SaveExtended and tested by LoadExtended, so
    // changing a value would make stacks that are already saved read wrongly. The fields follow
    // the tag in the order of the bits.
    kExtensionMiterLimit = 1,
    kExtensionFillGradient = 2,
    kExtensionStrokeGradient = 4,
    kExtensionMargins = 8,
};

// Passed both when a label is written for files before 7000 and when it is read back. The two
// calls must agree, or the reader would lose its place in the record.
constexpr uint32_t kLegacyStringWidth = 2;

// A gap is told by its x alone; its y is not looked at.
bool IsGap(const QVPoint& point)
{
    return point.x == kQVPointGapMarker;
}

// Save and LoadGraphicFields both ask this to decide whether arrow size, points and old-style
// dashes are in the record, so a style added here changes the file layout for both.
bool StyleHasPoints(uint32_t style)
{
    return style == kQVGraphicStylePolygon || style == kQVGraphicStyleCurve
        || style == kQVGraphicStyleLine;
}

// Writes a 16-bit count, then x and y for each point. Gap points are written unshifted, because
// adding the offset to the marker would turn it into an ordinary coordinate. With an offset of 10,
// 5 the point 3, 4 is saved as 13, 9.
QVStreamStatus WritePoints(const std::vector<QVPoint>& points, QVByteStream* stream, QVPoint offset)
{
    QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(points.size()), stream));
    for (const QVPoint& point : points) {
        const QVPoint saved = IsGap(point)
            ? point
            : QVPoint { int16_t(point.x + offset.x), int16_t(point.y + offset.y) };
        QV_TRY_STREAM(QVByteStreamWriteInt16(saved.x, stream));
        QV_TRY_STREAM(QVByteStreamWriteInt16(saved.y, stream));
    }
    return kQVStreamStatusNormal;
}

// Reads what WritePoints wrote. The points gather in a local vector, so a read that fails part way
// leaves r_points as it was.
QVStreamStatus ReadPoints(std::vector<QVPoint>& r_points, QVByteStream* stream)
{
    uint16_t count = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
    // Read one at a time, so that a damaged count cannot reserve more than
    // the stream holds.
    std::vector<QVPoint> points;
    for (uint32_t index = 0; index < count; index++) {
        QVPoint point;
        QV_TRY_STREAM(QVByteStreamReadInt16(point.x, stream));
        QV_TRY_STREAM(QVByteStreamReadInt16(point.y, stream));
        points.push_back(point);
    }
    r_points = std::move(points);
    return kQVStreamStatusNormal;
}

} // namespace

// A bit is set for each field that differs from its default. Save asks for an extended record when
// the result is not zero, and SaveExtended writes it as the tag of the block.
uint32_t QVGraphic::ExtensionFlags() const
{
    uint32_t flags = 0;
    if (m_miterLimit != kQVGraphicDefaultMiterLimit) flags |= kExtensionMiterLimit;
    if (m_fillGradient != nullptr) flags |= kExtensionFillGradient;
    if (m_strokeGradient != nullptr) flags |= kExtensionStrokeGradient;
    if (!HasDefaultMargins()) flags |= kExtensionMargins;
    return flags;
}

QVStreamStatus QVGraphic::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagGraphic, stream));
    const bool has_label = m_label != nullptr && !QVStringIsEmpty(m_label);
    // The flag must match the label before QVObject::Save writes the flags, because the loader
    // goes by it to know whether a label follows. An empty label counts as none.
    SetFlag(has_label, kQVGraphicFlagHasLabel);
    // Set before the object record is written, so that a legacy reader picks the same encoding as
    // the legacy write below.
    if (has_label && !QVStringCanBeNative(m_label)) m_fontFlags |= kQVFontFlagUnicode;
    // Files before antialiasing existed never carry its bit.
    const uint32_t flags = m_flags;
    if (version < kQVStackFileVersion2700) m_flags &= ~kQVGraphicFlagAntialiased;
    QVStreamStatus status
        = QVObject::Save(stream, part, force_extended || ExtensionFlags() != 0, version);
    // Restored before the status is checked, so that a failed write does not cost the live graphic
    // its antialiasing.
    m_flags = flags;
    QV_TRY_STREAM(status);

    const uint32_t style = GetStyle();
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_angle, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_lineSize, stream));
    if (style == kQVGraphicStyleRoundRect)
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_roundRadius, stream));
    if (style == kQVGraphicStylePolygon) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_markerLineSize, stream));
        // Marker points are saved without the object offset, while the graphic's own points below
        // are shifted by it.
        QV_TRY_STREAM(WritePoints(m_markerPoints, stream, { 0, 0 }));
    }
    if (StyleHasPoints(style)) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_arrowSize, stream));
        QV_TRY_STREAM(WritePoints(m_points, stream, g_objectSaveOffset));
    }
    if (style == kQVGraphicStyleOval) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_startAngle, stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_arcAngle, stream));
    }
    if (style == kQVGraphicStyleRegular)
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_polySides, stream));
    // Before 1400 the shapes with points always carry their dashes.
    if ((m_flags & kQVGraphicFlagHasDashes) != 0
        || (version < kQVStackFileVersion1400 && StyleHasPoints(style))) {
        // An old shape without dashes still gets a count of zero here, which LoadGraphicFields
        // expects for those versions.
        QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(m_dashes.size()), stream));
        for (uint8_t length : m_dashes)
            QV_TRY_STREAM(QVByteStreamWriteUInt8(length, stream));
    }
    if (has_label) {
        if (version >= kQVStackFileVersion7000)
            QV_TRY_STREAM(QVByteStreamWriteString(m_label, stream, true));
        else
            QV_TRY_STREAM(QVByteStreamWriteStringLegacy(
                m_label, stream, (m_fontFlags & kQVFontFlagUnicode) != 0, kLegacyStringWidth));
    }
    return SavePropertySets(stream, version);
}

// The tag holds the block's length and comes first, so the sizes are added up before anything is
// written. A miter limit with margins gives 4 + 8 = 12. Each size must equal what is written
// below, and the base class's data follows the block.
QVStreamStatus QVGraphic::SaveExtended(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    const uint32_t flags = ExtensionFlags();
    uint32_t length = 0;
    if ((flags & kExtensionMiterLimit) != 0) length += 4;
    if (m_fillGradient != nullptr) length += QVGradientGetSaveSize(*m_fillGradient);
    if (m_strokeGradient != nullptr) length += QVGradientGetSaveSize(*m_strokeGradient);
    if ((flags & kExtensionMargins) != 0) length += 8;
    QV_TRY_STREAM(stream.WriteTag(flags, length));
    if ((flags & kExtensionMiterLimit) != 0) QV_TRY_STREAM(stream.WriteFloat(m_miterLimit));
    if (m_fillGradient != nullptr) QV_TRY_STREAM(QVGradientFillSave(*m_fillGradient, stream));
    if (m_strokeGradient != nullptr) QV_TRY_STREAM(QVGradientFillSave(*m_strokeGradient, stream));
    if ((flags & kExtensionMargins) != 0)
        for (QVMarginSide side :
            { QVMarginSide::Left, QVMarginSide::Top, QVMarginSide::Right, QVMarginSide::Bottom })
            QV_TRY_STREAM(stream.WriteUInt16(uint16_t(GetMargin(side))));
    return QVObject::SaveExtended(stream, part, version);
}

// Reads the block in the order SaveExtended wrote it, then hands the remaining bytes to the base
// class. With a length of 40, a header of 8 and a record of 12, the base class gets 20. A length
// of zero means there is no extension.
QVStreamStatus QVGraphic::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    uint32_t flags, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(flags, record_length, header_size));
    // Added in 64 bits, so that a huge record length cannot wrap round and pass the test.
    if (uint64_t(record_length) + header_size > length) return kQVStreamStatusError;
    // Each field must lie within the block's length.
    uint32_t used = 0;
    // Claims bytes before they are read. In a record of 6 the miter limit takes 4, then the
    // margins' 8 would make 12 and the load fails.
    auto take = [&](uint32_t count) {
        if (uint64_t(used) + count > record_length) return false;
        used += count;
        return true;
    };
    if ((flags & kExtensionMiterLimit) != 0) {
        if (!take(4)) return kQVStreamStatusError;
        float limit = kQVGraphicDefaultMiterLimit;
        QV_TRY_STREAM(stream.ReadFloat(limit));
        // A NaN does not equal itself, so it falls back to the default.
        SetMiterLimitValue(limit == limit ? limit : kQVGraphicDefaultMiterLimit);
    }
    for (bool fill : { true, false }) {
        if ((flags & (fill ? kExtensionFillGradient : kExtensionStrokeGradient)) == 0) continue;
        // The gradient is loaded into a new object first. If that fails it is deleted and the
        // graphic keeps the gradient it had.
        QVControlGradient* gradient = QVGradientFillCreateDefault(m_rect);
        if (gradient == nullptr) return kQVStreamStatusError;
        QVStreamStatus status = QVGradientFillLoad(*gradient, stream, record_length - used);
        if (status != kQVStreamStatusNormal) {
            QVGradientFillDelete(gradient);
            return status;
        }
        used += QVGradientGetSaveSize(*gradient);
        QVGradientFillDelete(GradientSlot(fill));
        GradientSlot(fill) = gradient;
    }
    if ((flags & kExtensionMargins) != 0) {
        if (!take(8)) return kQVStreamStatusError;
        int16_t margins[4];
        for (int16_t& margin : margins)
            QV_TRY_STREAM(stream.ReadInt16(margin));
        // The file holds left, top, right, bottom, while SetMargins takes left, right, top,
        // bottom; hence the crossed indices.
        SetMargins(margins[0], margins[2], margins[1], margins[3]);
    }
    QV_TRY_STREAM(stream.Read(nullptr, record_length - used));
    return QVObject::LoadExtended(stream, version, length - record_length - header_size);
}

// Mirrors the field order of Save. It needs the style and flags that QVObject::Load has already
// set, since they decide which fields are present.
QVStreamStatus QVGraphic::LoadGraphicFields(QVByteStream* stream, uint32_t version)
{
    const uint32_t style = GetStyle();
    QV_TRY_STREAM(QVByteStreamReadUInt16(m_angle, stream));
    QV_TRY_STREAM(QVByteStreamReadUInt16(m_lineSize, stream));
    if (style == kQVGraphicStyleRoundRect)
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_roundRadius, stream));
    if (style == kQVGraphicStylePolygon) {
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_markerLineSize, stream));
        QV_TRY_STREAM(ReadPoints(m_markerPoints, stream));
    }
    if (StyleHasPoints(style)) {
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_arrowSize, stream));
        QV_TRY_STREAM(ReadPoints(m_points, stream));
        // The stored size is still read, to keep the place in the stream, but files up to and
        // including 1400 get the default instead.
        if (version <= kQVStackFileVersion1400) m_arrowSize = kQVGraphicDefaultArrowSize;
    }
    if (style == kQVGraphicStyleOval) {
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_startAngle, stream));
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_arcAngle, stream));
    }
    if (style == kQVGraphicStyleRegular) {
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_polySides, stream));
        // A polygon needs at least three sides, so a stored 0, 1 or 2 becomes 3.
        if (m_polySides < 3) m_polySides = 3;
    }
    const bool legacy_dashes = version < kQVStackFileVersion1400 && StyleHasPoints(style);
    if ((m_flags & kQVGraphicFlagHasDashes) != 0 || legacy_dashes) {
        uint16_t count = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
        std::vector<uint8_t> dashes;
        for (uint32_t index = 0; index < count; index++) {
            uint8_t length = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt8(length, stream));
            dashes.push_back(length);
        }
        const bool flagged = (m_flags & kQVGraphicFlagHasDashes) != 0;
        // Dashes that are all zero would draw nothing, so they count as no dashes: 0, 0 is dropped
        // while 4, 0 is kept.
        if (std::all_of(dashes.begin(), dashes.end(), [](uint8_t length) { return length == 0; }))
            dashes.clear();
        m_dashes = std::move(dashes);
        // Old shapes may carry dashes without the flag. Setting it from what was read makes a
        // later save in a newer version write them too.
        if (legacy_dashes && !flagged) SetFlag(!m_dashes.empty(), kQVGraphicFlagHasDashes);
    }
    if (version < kQVStackFileVersion2700) m_flags &= ~kQVGraphicFlagAntialiased;
    if ((m_flags & kQVGraphicFlagHasLabel) != 0) {
        if ((m_fontFlags & kQVFontFlagInheritsUnicode) != 0) m_fontFlags |= kQVFontFlagUnicode;
        QVStringRef label = nullptr;
        if (version >= kQVStackFileVersion7000)
            QV_TRY_STREAM(QVByteStreamReadString(label, stream, true));
        else
            QV_TRY_STREAM(QVByteStreamReadStringLegacy(
                label, stream, (m_fontFlags & kQVFontFlagUnicode) != 0, kLegacyStringWidth));
        // The old label is let go after the new one has been read, so a failed read leaves it in
        // place.
        if (m_label != nullptr) QVValueRelease(m_label);
        m_label = label;
    }
    return kQVStreamStatusNormal;
}

// The order is that of Save: object record, graphic fields, property sets.
QVStreamStatus QVGraphic::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    QV_TRY_STREAM(reader.WithStream(
        [&](QVByteStream* stream) { return LoadGraphicFields(stream, version); }));
    return LoadPropertySets(reader, version);
}
