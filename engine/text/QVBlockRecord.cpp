// A styled block's stack-file record. The font members travel as an index
// into the stack's font table, with the three font bits inverted in the file
// (a set bit there says the block does not hold that member); index and
// size count the bytes of the paragraph's stored text.

#include "QVBlock.h"

#include "QVParagraph.h"
#include "QVTextRecords.h"

#include "QVLogicalFontTable.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Files before this version name the font members themselves.
constexpr uint32_t kFontIndexVersion = 1301;
// Files before this version follow a background colour with its name.
constexpr uint32_t kColorNameVersion = 2000;

QVStreamStatus WriteColor(const QVBlockColor& color, QVByteStream* stream)
{
    QV_TRY_STREAM(QVByteStreamWriteUInt16(color.red, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(color.green, stream));
    return QVByteStreamWriteUInt16(color.blue, stream);
}

QVStreamStatus ReadColor(std::unique_ptr<QVBlockColor>& r_color, QVByteStream* stream)
{
    auto color = std::make_unique<QVBlockColor>();
    QV_TRY_STREAM(QVByteStreamReadUInt16(color->red, stream));
    QV_TRY_STREAM(QVByteStreamReadUInt16(color->green, stream));
    QV_TRY_STREAM(QVByteStreamReadUInt16(color->blue, stream));
    r_color = std::move(color);
    return kQVStreamStatusNormal;
}

// A string field, interned; the empty string for an empty field.
QVStreamStatus ReadInterned(QVStringRef& r_string, QVByteStream* stream, uint32_t version)
{
    QVStringRef string = nullptr;
    QV_TRY_STREAM(QVByteStreamReadString(string, stream, version >= kQVStackFileVersion7000));
    if (string == nullptr) string = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    QVValueRef interned = nullptr;
    if (!QVValueInterAndRelease(string, &interned)) return kQVStreamStatusError;
    r_string = static_cast<QVStringRef>(interned);
    return kQVStreamStatusNormal;
}

bool TextIsNative(const QVParagraph* paragraph)
{
    return paragraph == nullptr || paragraph->IsStoredNative();
}

} // namespace

uint32_t QVBlock::GetFileFlags(uint32_t version, bool extended) const
{
    uint32_t flags = m_flags & ~(kQVBlockFlagFlagged | kQVBlockFlagVisited | kQVBlockFlagFontIndex);
    if (!extended) flags &= ~kQVBlockFlagMetadata;
    flags &= ~kQVBlockFlagSegmented;
    if (version < kQVStackFileVersion7000) {
        // The paragraph's stored text is native or UTF-16 as a whole.
        if (TextIsNative(m_paragraph))
            flags &= ~kQVBlockFlagUnicode;
        else
            flags |= kQVBlockFlagUnicode;
    } else {
        flags |= kQVBlockFlagUnicode;
    }
    if ((flags & (kQVBlockFontMask | kQVBlockFlagUnicode)) != 0)
        flags = (flags ^ kQVBlockFontMask) | kQVBlockFlagFontIndex;
    return flags;
}

namespace {

struct BlockFields {
    uint32_t flags;
    const QVBlockAtts* atts;
    uint16_t font_index;
    // Before the font table, the members themselves.
    QVNameRef font_name;
    uint16_t text_size;
    uint16_t text_style;
};

QVStreamStatus WriteFields(const BlockFields& fields, QVByteStream* stream, uint32_t version)
{
    const uint32_t flags = fields.flags;
    const QVBlockAtts* atts = fields.atts;
    const bool v7000 = version >= kQVStackFileVersion7000;
    QV_TRY_STREAM(QVByteStreamWriteUInt32(flags, stream));
    if ((flags & kQVBlockFlagFontIndex) != 0 && version < kFontIndexVersion) {
        QV_TRY_STREAM(QVByteStreamWriteName(fields.font_name, stream, false));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(fields.text_size, stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(fields.text_style, stream));
    } else if ((flags & kQVBlockFlagFontIndex) != 0) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(fields.font_index, stream));
    }
    if ((flags & kQVBlockFlagTextColor) != 0) QV_TRY_STREAM(WriteColor(*atts->text_color, stream));
    if ((flags & kQVBlockFlagBackgroundColor) != 0) {
        QV_TRY_STREAM(WriteColor(*atts->background_color, stream));
        // Older files follow it with its name, which none is kept for.
        if (version < kColorNameVersion)
            QV_TRY_STREAM(QVByteStreamWriteCString(nullptr, stream, 2));
    }
    if ((flags & kQVBlockFlagShift) != 0)
        QV_TRY_STREAM(QVByteStreamWriteInt16(atts->shift, stream));
    if ((flags & kQVBlockFlagLinkText) != 0)
        QV_TRY_STREAM(QVByteStreamWriteString(atts->link_text, stream, v7000));
    if ((flags & kQVBlockFlagImageSource) != 0)
        QV_TRY_STREAM(QVByteStreamWriteString(atts->image_source, stream, v7000));
    if ((flags & kQVBlockFlagMetadata) != 0)
        QV_TRY_STREAM(QVByteStreamWriteString(atts->metadata, stream, v7000));
    return kQVStreamStatusNormal;
}

// The fields a record of the version writes. The font members are the
// block's own over its owner's effective font.
BlockFields FieldsFor(const QVBlock& block, uint32_t version, bool extended)
{
    BlockFields fields { block.GetFileFlags(version, extended), block.GetAtts(), 0, nullptr, 14,
        0 };
    if ((fields.flags & kQVBlockFlagFontIndex) == 0) return fields;
    if (block.GetParagraph() != nullptr)
        block.GetParagraph()->GetOwner().GetEffectiveFontAttrs(
            fields.font_name, fields.text_size, fields.text_style);
    block.GetOwnFontMembers(fields.font_name, fields.text_size, fields.text_style);
    if (fields.font_name == nullptr) fields.font_name = QVNAME("Helvetica");
    // Files before the table hold all three members as the block's own.
    if (version < kFontIndexVersion) fields.flags &= ~kQVBlockFontMask;
    // The table is filled as records are written, as the objects' are: an
    // entry not there yet is added, and the writer saves the table first.
    fields.font_index = uint16_t(QVLogicalFontTableFindOrAdd(
        fields.font_name, fields.text_style, fields.text_size, true, true));
    return fields;
}

} // namespace

QVStreamStatus QVBlock::Save(QVByteStream* stream, uint32_t version) const
{
    const bool extended = version >= kQVStackFileVersion5500 && HasFlag(kQVBlockFlagMetadata);
    const BlockFields fields = FieldsFor(*this, version, extended);
    QV_TRY_STREAM(QVByteStreamWriteUInt8(extended ? kQVBlockTagExtended : kQVBlockTag, stream));
    if (extended)
        QV_TRY_STREAM(QVTextWritePart(
            stream, [&](QVByteStream* part) { return WriteFields(fields, part, version); }));
    else
        QV_TRY_STREAM(WriteFields(fields, stream, version));
    // Stored text units: bytes of UTF-16 text count twice.
    const uint32_t scale = (fields.flags & kQVBlockFlagUnicode) != 0 ? 2 : 1;
    const uint32_t index = uint32_t(m_index) * scale;
    const uint32_t size = uint32_t(m_size) * scale;
    if (version >= kQVStackFileVersion8100) {
        QV_TRY_STREAM(QVByteStreamWriteUInt32(index, stream));
        return QVByteStreamWriteUInt32(size, stream);
    }
    QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(index), stream));
    return QVByteStreamWriteUInt16(uint16_t(size), stream);
}

uint32_t QVBlock::GetRecordSize(uint32_t version) const
{
    if ((m_flags & kQVBlockAttributeMask) == 0) return 0;
    const bool extended = version >= kQVStackFileVersion5500 && HasFlag(kQVBlockFlagMetadata);
    const BlockFields fields = FieldsFor(*this, version, extended);
    return QVTextMeasurePart(
        [&](QVByteStream* part) { return WriteFields(fields, part, version); });
}

namespace {

// Reads flags through the last string into the block's members; the font
// bits stay in their file form.
struct BlockReader {
    uint32_t& flags;
    QVBlockAtts& atts;
    uint32_t version;
    bool extended;

    QVStreamStatus Read(QVByteStream* stream)
    {
        QV_TRY_STREAM(QVByteStreamReadUInt32(flags, stream));
        if (!extended) flags &= ~kQVBlockFlagMetadata;
        flags &= ~kQVBlockFlagFlagged;
        if ((flags & kQVBlockFlagFontIndex) != 0) QV_TRY_STREAM(ReadFont(stream));
        if ((flags & kQVBlockFlagTextColor) != 0) QV_TRY_STREAM(ReadColor(atts.text_color, stream));
        if ((flags & kQVBlockFlagTextColorName) != 0)
            QV_TRY_STREAM(QVByteStreamSkipCString(stream, 2));
        if ((flags & kQVBlockFlagBackgroundColor) != 0)
            QV_TRY_STREAM(ReadColor(atts.background_color, stream));
        if ((flags & kQVBlockFlagBackgroundColorName) != 0
            || (version < kColorNameVersion && (flags & kQVBlockFlagBackgroundColor) != 0))
            QV_TRY_STREAM(QVByteStreamSkipCString(stream, 2));
        flags &= ~(kQVBlockFlagTextColorName | kQVBlockFlagBackgroundColorName);
        if ((flags & kQVBlockFlagShift) != 0)
            QV_TRY_STREAM(QVByteStreamReadInt16(atts.shift, stream));
        if ((flags & kQVBlockFlagLinkText) != 0)
            QV_TRY_STREAM(ReadInterned(atts.link_text, stream, version));
        if ((flags & kQVBlockFlagImageSource) != 0)
            QV_TRY_STREAM(ReadInterned(atts.image_source, stream, version));
        if ((flags & kQVBlockFlagMetadata) != 0)
            QV_TRY_STREAM(ReadInterned(atts.metadata, stream, version));
        return kQVStreamStatusNormal;
    }

    QVStreamStatus ReadFont(QVByteStream* stream)
    {
        if (version < kFontIndexVersion) {
            // The members themselves, all three the block's own: their
            // inverted bits are clear.
            QV_TRY_STREAM(QVByteStreamReadName(atts.font_name, stream, false));
            QV_TRY_STREAM(QVByteStreamReadUInt16(atts.text_size, stream));
            QV_TRY_STREAM(QVByteStreamReadUInt16(atts.text_style, stream));
            flags &= ~kQVBlockFontMask;
            return kQVStreamStatusNormal;
        }
        uint16_t index = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(index, stream));
        QVNameRef name = nullptr;
        uint16_t style = 0;
        uint16_t size = 0;
        bool unicode = false;
        QVLogicalFontTableGetEntry(index, name, style, size, unicode);
        if ((flags & kQVBlockFlagFontName) == 0 && name != nullptr)
            atts.font_name = static_cast<QVNameRef>(QVValueRetain(name));
        if ((flags & kQVBlockFlagTextSize) == 0) atts.text_size = size;
        if ((flags & kQVBlockFlagTextStyle) == 0) atts.text_style = style;
        return kQVStreamStatusNormal;
    }
};

} // namespace

QVStreamStatus QVBlock::Load(QVByteStream* stream, uint32_t version, bool extended)
{
    ClearAttributes();
    auto atts = std::make_unique<QVBlockAtts>();
    uint32_t flags = 0;
    BlockReader reader { flags, *atts, version, extended };
    QVStreamStatus status = kQVStreamStatusNormal;
    if (extended) {
        uint32_t length = 0;
        status = QVByteStreamReadCompactLength(length, stream);
        if (status == kQVStreamStatusNormal)
            status = QVTextReadPart(
                stream, length, [&](QVByteStream* part) { return reader.Read(part); });
    } else {
        status = reader.Read(stream);
    }
    // The block owns what was read, also on failure, so that its destructor
    // releases it: the attribute bits name exactly what was filled.
    if ((flags & kQVBlockFlagFontIndex) != 0)
        flags = (flags ^ kQVBlockFontMask) & ~kQVBlockFlagFontIndex;
    else
        flags &= ~kQVBlockFontMask;
    if (atts->font_name == nullptr) flags &= ~kQVBlockFlagFontName;
    if (atts->text_color == nullptr) flags &= ~kQVBlockFlagTextColor;
    if (atts->background_color == nullptr) flags &= ~kQVBlockFlagBackgroundColor;
    if (atts->link_text == nullptr) flags &= ~kQVBlockFlagLinkText;
    if (atts->image_source == nullptr) flags &= ~kQVBlockFlagImageSource;
    if (atts->metadata == nullptr) flags &= ~kQVBlockFlagMetadata;
    m_flags = flags;
    m_atts = std::move(atts);
    CleanAtts();
    if (status != kQVStreamStatusNormal) return kQVStreamStatusError;
    if (version >= kQVStackFileVersion8100) {
        uint32_t index = 0;
        uint32_t size = 0;
        status = QVByteStreamReadUInt32(index, stream);
        if (status == kQVStreamStatusNormal) status = QVByteStreamReadUInt32(size, stream);
        m_index = int32_t(index & 0x7FFFFFFF);
        m_size = int32_t(size & 0x7FFFFFFF);
    } else {
        uint16_t index = 0;
        uint16_t size = 0;
        status = QVByteStreamReadUInt16(index, stream);
        if (status == kQVStreamStatusNormal) status = QVByteStreamReadUInt16(size, stream);
        m_index = index;
        m_size = size;
    }
    m_width = 0;
    return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
}
