// The image's stack-file record (tag 14) and its part of the extension
// block. The record's colour table carries the palette of a compressed
// picture, so the object's own colours and patterns travel in the
// extension block, set aside for the length of one save or one load.

#include "QVImage.h"

#include "QVImageCompression.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVByteStream.h"
#include "QVObjectStream.h"
#include "QVOpaqueControl.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint8_t kInkBlend = 29;
constexpr uint8_t kInkBlendHalf = 18;
// Marks an ink byte that carries an opacity: the low seven bits then hold 100 minus the blend
// level. Save packs it this way and LoadPicture unpacks it.
constexpr uint8_t kInkOpacityBit = 0x80;
// The tag bits of the extension's tagged record.
constexpr uint32_t kExtensionColors = 4;
constexpr uint32_t kExtensionCenterRect = 8;
// The bits that say the record has a picture block.
constexpr uint32_t kStoredBlockFlags = kQVImageFlagNoPalette | kQVImageFlagCompressionGIF
    | kQVImageFlagCompressionJPEG | kQVImageFlagCompressionDrawing;
// The bits a save may change and puts back after.
constexpr uint32_t kSaveChangedFlags = kQVImageFlagNoPalette | kQVImageFlagPaletteWithoutBlack
    | kQVImageFlagsCompression | kQVImageFlagRepSize | kQVImageFlagAngle;

// The colours and patterns set aside between the common record and the
// extension block. On save it lends the object's arrays; on load it owns
// what the extension block read until the object takes it.
struct SetAside {
    // Tells SaveExtended that there is a table to write, even an empty one, and tells Load that a
    // table was read to its end and checked.
    bool filled;
    // True when the arrays were allocated by LoadExtended, so ResetSetAside must free them. During
    // a save they still belong to the object.
    bool owned;
    uint16_t count;
    // The low byte has one bit for each colour slot in use, the high byte one for each pattern
    // slot. 0x0305 means two colours and two patterns.
    uint16_t mask;
    QVColor* colors;
    QVStringRef* names;
    uint16_t pattern_count;
    QVObjectPatternSlot* patterns;
};
// One table serves the whole process, so two images cannot be in the middle of a save or load at
// the same time. Save and Load both clear it before they begin and again when the common record is
// done with.
SetAside g_setAside {};

// The count must be the one the names array was allocated with, since each entry below it is
// tested and released. A missing names array or a null name is skipped.
void FreeColorTable(QVColor* colors, QVStringRef* names, uint32_t count)
{
    for (uint32_t index = 0; names != nullptr && index < count; index++)
        if (names[index] != nullptr) QVValueRelease(names[index]);
    QVMemoryDeleteArray(colors);
    QVMemoryDeleteArray(names);
}

void ResetSetAside()
{
    if (g_setAside.owned) {
        FreeColorTable(g_setAside.colors, g_setAside.names, g_setAside.count);
        QVMemoryDeleteArray(g_setAside.patterns);
    }
    // Lent arrays are merely forgotten here, because the object goes on using them.
    g_setAside = {};
}

// Blocks of a record read from a stack file: each size checked against
// the bytes left and the decode limit before anything is allocated.
QVStreamStatus ReadBlock(QVRecordReader& reader, uint32_t size, uint8_t*& r_bytes)
{
    // Cleared before the early returns, so an empty or refused block leaves a null pointer and the
    // record's destructor has nothing stray to free.
    r_bytes = nullptr;
    if (size == 0) return kQVStreamStatusNormal;
    if (size > QVImageGetDecodeLimit()) return kQVStreamStatusError;
    return reader.WithStream(
        [&](QVByteStream* stream) { return QVByteStreamReadBlock(size, 0, stream, r_bytes); });
}

// Writes the length as 32 bits, then the bytes. With size 0 the pointer is not touched, so a
// caller may pass null to write an empty block, which ReadBlock turns back into null.
QVStreamStatus WriteBlock(const void* bytes, uint32_t size, QVByteStream* stream)
{
    QV_TRY_STREAM(QVByteStreamWriteUInt32(size, stream));
    if (size == 0) return kQVStreamStatusNormal;
    return QVByteStreamWriteBytes(bytes, size, stream);
}

// Frees a half-filled record when QV_TRY_STREAM leaves LoadPicture early. It runs on the
// successful path too, after the picture has been handed over.
struct RecordHolder {
    QVImageCompressedData* record { nullptr };
    ~RecordHolder() { QVImageCompressedDataDestroy(record); }
};

} // namespace

// Writes the record in two stages. First the object's fields are altered to describe the picture
// and QVObject::Save writes them; then the fields are put back and the picture's blocks, hot spot,
// angle and property sets follow. What comes out must match, item for item, what Load and
// LoadPicture read.
QVStreamStatus QVImage::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    // A picture being painted is saved as the pixels it has now.
    EndEditing();
    const QVImageCompressedData* compressed = QVImageRepGetCompressedData(m_rep);
    // The values from here down are what the object gets back once the common record is written,
    // whether or not that write succeeded.
    const uint32_t own_flags = m_flags;
    const uint8_t own_ink = m_ink;
    QVColor* const own_colors = m_colors;
    QVStringRef* const own_names = m_colorNames;
    const uint16_t own_count = m_colorCount;
    const uint16_t own_mask = m_colorMask;
    QVObjectPatternSlot* const own_patterns = m_patterns;
    const uint16_t own_pattern_count = m_patternCount;

    ResetSetAside();
    // A compressed picture counts even when the object has no colours of its own, because its
    // palette takes over the common colour table. The extension then holds an empty table.
    const bool set_aside = own_count != 0 || own_pattern_count != 0 || compressed != nullptr;
    QVColor* palette = nullptr;
    QVStringRef* palette_names = nullptr;
    if (set_aside) {
        // The second value marks the arrays as lent, so ResetSetAside will not free them.
        g_setAside = { true, false, own_count, own_mask, own_colors, own_names, own_pattern_count,
            own_patterns };
        m_colors = nullptr;
        m_colorNames = nullptr;
        m_colorCount = 0;
        m_colorMask = 0;
        m_patterns = nullptr;
        m_patternCount = 0;
        // Without a compressed record the count is 0, and the common record goes out with no
        // colours at all.
        const uint32_t count = compressed != nullptr ? compressed->color_count : 0;
        if (count != 0) {
            void *colors, *names;
            if (!QVMemoryNewArray(count, sizeof(QVColor), &colors)) return kQVStreamStatusError;
            if (!QVMemoryNewArray(count, sizeof(QVStringRef), &names)) {
                QVMemoryDeleteArray(colors);
                return kQVStreamStatusError;
            }
            palette = static_cast<QVColor*>(colors);
            // The names are not filled in, yet FreeColorTable tests each one, so this relies on
            // new arrays starting out zeroed.
            palette_names = static_cast<QVStringRef*>(names);
            // A record read without a palette (its flags said none) saves
            // its colours as black rather than reading a palette it lacks.
            for (uint32_t index = 0; compressed->palette != nullptr && index < count; index++) {
                palette[index].red = compressed->palette[index].red;
                palette[index].green = compressed->palette[index].green;
                palette[index].blue = compressed->palette[index].blue;
            }
            m_colors = palette;
            m_colorNames = palette_names;
            m_colorCount = uint16_t(count);
            // At most seven slots are marked, however large the palette. Three colours give (1 <<
            // 3) - 1 = 7; 8 or 256 colours both give 127. The high byte stays 0, in step with the
            // pattern count cleared above.
            m_colorMask = uint16_t((1u << std::min<uint32_t>(count, 7)) - 1);
        }
    }

    // The flags follow the picture: its stored compression, whether it has
    // a palette, whether its size differs from the rectangle.
    uint32_t flags = m_flags & ~(kQVImageFlagAngle);
    // The bit is worked out afresh from the angle, so an unrotated image does not spend two bytes
    // on a zero.
    if (m_angle != 0) flags |= kQVImageFlagAngle;
    uint32_t rep_width = 0, rep_height = 0;
    if (compressed != nullptr) {
        flags &= ~kQVImageFlagsCompression;
        if (compressed->color_count == 0)
            flags |= kQVImageFlagNoPalette;
        else
            flags &= ~kQVImageFlagNoPalette;
        rep_width = compressed->width;
        rep_height = compressed->height;
        // A 640 by 480 picture shown in a 320 by 240 rectangle gets the bit, and its true size
        // follows the mask. Without the bit LoadPicture takes the size from the rectangle.
        if (rep_width != m_rect.width || rep_height != m_rect.height) flags |= kQVImageFlagRepSize;
    } else if (m_rep != nullptr) {
        // There is no compressed record to ask here, so the picture itself names the form of its
        // data. A result of 0 leaves the flags as they were.
        const uint32_t compression = m_rep->GetDataCompression();
        if (compression != 0) flags = (flags & ~kQVImageFlagsCompression) | compression;
    } else {
        // No picture: no flag may promise the reader a stored block.
        flags &= ~kStoredBlockFlags;
    }
    // An image that refers to a file stores its name and no blocks, so the bits that describe
    // stored data are dropped.
    if ((flags & kQVImageFlagFile) != 0)
        flags &= ~(
            kQVImageFlagNoPalette | kQVImageFlagPaletteWithoutBlack | kQVImageFlagsCompression);
    m_flags = flags;
    // Older files know no blend ink: half opacity is ink 18, another one
    // rides in the ink byte's low bits.
    if (version < kQVStackFileVersion2700 && m_ink == kInkBlend) {
        // The cap keeps 100 - opacity from going below zero, which would spill into the high bit.
        const uint32_t opacity = std::min<uint32_t>(m_blendLevel, 100);
        // Opacity 30 becomes 128 + 70 = 198; LoadPicture masks off 70 and gets 100 - 70 = 30 back.
        m_ink = opacity == 50 ? kInkBlendHalf : uint8_t(kInkOpacityBit + (100 - opacity));
    }
    // These are the values that SaveExtended writes and the common record has no place for. If one
    // is present, the extension block must be asked for or the value is lost.
    const bool extended = force_extended || HasCenterRect() || set_aside || m_resizeQuality != 0;

    QVStreamStatus status = QVByteStreamWriteUInt8(kQVRecordTagImage, stream);
    // The status is kept rather than returned at once, since the object's fields must be restored
    // first even when the write fails.
    if (status == kQVStreamStatusNormal) status = QVObject::Save(stream, part, extended, version);

    // What the save changed goes back; the script bit the common record may
    // have set stays.
    const uint32_t written = m_flags;
    // Bits inside the mask come from the flags before the save; all others keep the value they
    // have now.
    m_flags = (m_flags & ~kSaveChangedFlags) | (own_flags & kSaveChangedFlags);
    m_ink = own_ink;
    if (set_aside) {
        // m_colorCount is still the palette's count here. Restoring the object's own count first
        // would walk the names array with the wrong length.
        FreeColorTable(palette, palette_names, m_colorCount);
        m_colors = own_colors;
        m_colorNames = own_names;
        m_colorCount = own_count;
        m_colorMask = own_mask;
        m_patterns = own_patterns;
        m_patternCount = own_pattern_count;
    }
    // Plain clearing is enough, as the arrays were lent and are back with the object.
    g_setAside = {};
    QV_TRY_STREAM(status);

    // The picture.
    const bool unicode = version >= kQVStackFileVersion7000;
    if ((written & kQVImageFlagFile) != 0) {
        // A missing name is written as an empty string, because the reader expects a string
        // whenever the file bit is set.
        QV_TRY_STREAM(QVByteStreamWriteString(
            m_fileName != nullptr ? m_fileName : kQVEmptyString, stream, unicode));
    } else if (m_rep != nullptr) {
        // The picture's blocks, in the form the reader expects of the flags
        // and colour count just written: one block (with its repeat count)
        // for a stored compression, no palette or more than eight colours,
        // else a plane a colour; then the mask. A block may be empty.
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        const bool encoded = QVImageRepGetBytes(m_rep, bytes, size);
        const uint32_t colors = compressed != nullptr ? compressed->color_count : 0;
        // This must agree with the test in LoadPicture, or the reader splits the bytes wrongly.
        // With none of the block flags set, 4 colours go out as four planes and 16 colours as one
        // block.
        const bool one_block = colors > 8 || (written & kStoredBlockFlags) != 0;
        // With no colours and no block flag the reader looks for no picture, so not even an empty
        // block may be written.
        if (colors != 0 || one_block) {
            if (one_block) {
                if ((written & kQVImageFlagRepeatCount) != 0)
                    QV_TRY_STREAM(QVByteStreamWriteInt16(m_repeatCount, stream));
                if (encoded)
                    QV_TRY_STREAM(WriteBlock(bytes, size, stream));
                else if (compressed != nullptr && compressed->data != nullptr)
                    QV_TRY_STREAM(WriteBlock(compressed->data, compressed->size, stream));
                else
                    QV_TRY_STREAM(QVByteStreamWriteUInt32(0, stream));
            } else {
                // One block goes out for each colour, an empty one where a plane is missing,
                // because the reader counts colours and not planes.
                for (uint32_t index = 0; index < colors; index++) {
                    const bool has
                        = compressed->planes != nullptr && index < compressed->plane_count;
                    QV_TRY_STREAM(WriteBlock(has ? compressed->planes[index] : nullptr,
                        has ? compressed->plane_sizes[index] : 0, stream));
                }
            }
            // The mask goes out just when the compressed record supplied the data. Otherwise an
            // empty block takes its place, as the reader reads a mask size in either case.
            if (!encoded && compressed != nullptr && compressed->mask != nullptr)
                QV_TRY_STREAM(WriteBlock(compressed->mask, compressed->mask_size, stream));
            else
                QV_TRY_STREAM(QVByteStreamWriteUInt32(0, stream));
            if ((written & kQVImageFlagRepSize) != 0) {
                QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(rep_width), stream));
                QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(rep_height), stream));
            }
        }
    }
    // The hot spot is written for a file name, a stored picture and no picture alike.
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_hotX, stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_hotY, stream));
    if ((written & kQVImageFlagAngle) != 0) QV_TRY_STREAM(QVByteStreamWriteUInt16(m_angle, stream));
    return SavePropertySets(stream, version);
}

// Writes the resize quality, one tagged record and then the base class's extension. The record's
// length stands before its contents, so it is added up first and must match the writes below byte
// for byte.
QVStreamStatus QVImage::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    const bool unicode = version >= kQVStackFileVersion7000;
    QV_TRY_STREAM(stream.WriteUInt8(m_resizeQuality));
    uint32_t tag = 0;
    uint32_t length = 0;
    if (g_setAside.filled) {
        tag |= kExtensionColors;
        // Six bytes a colour, four for the count and mask, four a pattern and two for the pattern
        // count. Two colours and one pattern make 12 + 4 + 4 + 2 = 22, before the names are added.
        length += g_setAside.count * 6u + 4 + g_setAside.pattern_count * 4u + 2;
        for (uint32_t index = 0; index < g_setAside.count; index++) {
            // A null name is measured as an empty string here and written as one below. The two
            // loops must make the same substitution or the length is wrong.
            QVStringRef name = g_setAside.names != nullptr ? g_setAside.names[index] : nullptr;
            length += QVObjectOutputStream::MeasureStringRef(
                name != nullptr ? name : kQVEmptyString, unicode);
        }
    }
    if (HasCenterRect()) {
        tag |= kExtensionCenterRect;
        length += 8;
    }
    // The tag is written even when it is 0 with length 0, since LoadExtended expects one whenever
    // bytes follow the quality.
    QV_TRY_STREAM(stream.WriteTag(tag, length));
    if ((tag & kExtensionColors) != 0) {
        QV_TRY_STREAM(stream.WriteUInt16(g_setAside.count));
        QV_TRY_STREAM(stream.WriteUInt16(g_setAside.mask));
        for (uint32_t index = 0; index < g_setAside.count; index++)
            QV_TRY_STREAM(stream.WriteColor(g_setAside.colors[index]));
        for (uint32_t index = 0; index < g_setAside.count; index++) {
            QVStringRef name = g_setAside.names != nullptr ? g_setAside.names[index] : nullptr;
            QV_TRY_STREAM(stream.WriteStringRef(name != nullptr ? name : kQVEmptyString, unicode));
        }
        QV_TRY_STREAM(stream.WriteUInt16(g_setAside.pattern_count));
        for (uint32_t index = 0; index < g_setAside.pattern_count; index++)
            QV_TRY_STREAM(stream.WriteUInt32(g_setAside.patterns[index].image_id));
    }
    if ((tag & kExtensionCenterRect) != 0) {
        // Left and top are signed and keep their bits through the cast: -3 is written as 65533 and
        // ReadInt16 gives -3 again.
        QV_TRY_STREAM(stream.WriteUInt16(uint16_t(m_centerRect.left)));
        QV_TRY_STREAM(stream.WriteUInt16(uint16_t(m_centerRect.top)));
        QV_TRY_STREAM(stream.WriteUInt16(m_centerRect.right));
        QV_TRY_STREAM(stream.WriteUInt16(m_centerRect.bottom));
    }
    return QVObject::SaveExtended(stream, part, version);
}

// Length is what remains of the extension block. Each part read is taken off it, and what is left
// at the end goes to the base class. On an error the half-read table stays in g_setAside for Load
// to free.
QVStreamStatus QVImage::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    const bool unicode = version >= kQVStackFileVersion7000;
    QV_TRY_STREAM(stream.ReadUInt8(m_resizeQuality));
    length -= 1;
    if (length == 0) return QVObject::LoadExtended(stream, version, 0);
    uint32_t tag, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(tag, record_length, header_size));
    // The sum is made in 64 bits because both numbers come from the file. In 32 bits a length of
    // 0xFFFFFFFC plus a header of 8 would wrap to 4 and pass.
    if (uint64_t(record_length) + header_size > length) return kQVStreamStatusError;
    // Counts the bytes used inside the tagged record, for the checks against its stated length and
    // for the skip at the end.
    uint64_t read = 0;
    if ((tag & kExtensionColors) != 0) {
        ResetSetAside();
        // Set before the first allocation, so that an early return leaves arrays ResetSetAside
        // knows to free.
        g_setAside.owned = true;
        uint16_t count;
        QV_TRY_STREAM(stream.ReadUInt16(count));
        QV_TRY_STREAM(stream.ReadUInt16(g_setAside.mask));
        read += 4;
        // Each colour takes six bytes of the record at least.
        if (read + count * 6u > record_length) return kQVStreamStatusError;
        if (count != 0) {
            void *colors, *names;
            if (!QVMemoryNewArray(count, sizeof(QVColor), &colors)) return kQVStreamStatusError;
            // Stored at once, so the colours are not lost if the next allocation fails.
            g_setAside.colors = static_cast<QVColor*>(colors);
            if (!QVMemoryNewArray(count, sizeof(QVStringRef), &names)) return kQVStreamStatusError;
            g_setAside.names = static_cast<QVStringRef*>(names);
            // Set after both arrays exist, as FreeColorTable uses it to walk the names.
            g_setAside.count = count;
        }
        for (uint32_t index = 0; index < count; index++)
            QV_TRY_STREAM(stream.ReadColor(g_setAside.colors[index]));
        read += count * 6u;
        for (uint32_t index = 0; index < count; index++) {
            QVStringRef name = nullptr;
            QV_TRY_STREAM(stream.ReadStringRef(name, unicode));
            // Measured before an empty name is released, because its bytes were read from the
            // record all the same.
            read += QVObjectOutputStream::MeasureStringRef(name, unicode);
            // An empty name is none.
            if (name != nullptr && QVStringIsEmpty(name)) {
                QVValueRelease(name);
                name = nullptr;
            }
            g_setAside.names[index] = name;
        }
        uint16_t pattern_count;
        QV_TRY_STREAM(stream.ReadUInt16(pattern_count));
        read += 2;
        if (read + pattern_count * 4u > record_length) return kQVStreamStatusError;
        if (pattern_count != 0) {
            void* patterns;
            if (!QVMemoryNewArray(pattern_count, sizeof(QVObjectPatternSlot), &patterns))
                return kQVStreamStatusError;
            g_setAside.patterns = static_cast<QVObjectPatternSlot*>(patterns);
            g_setAside.pattern_count = pattern_count;
        }
        for (uint32_t index = 0; index < pattern_count; index++)
            QV_TRY_STREAM(stream.ReadUInt32(g_setAside.patterns[index].image_id));
        read += pattern_count * 4u;
        // The slots are found through the mask, as the common record's are: a
        // mask that does not count the colours and patterns read would send
        // them past the arrays.
        if (std::popcount(unsigned(g_setAside.mask & 0xFFu)) != count
            || std::popcount(unsigned(g_setAside.mask >> 8)) != pattern_count)
            return kQVStreamStatusError;
        // Set last, so Load does not take over a table that was cut short or whose mask failed the
        // check.
        g_setAside.filled = true;
    }
    if ((tag & kExtensionCenterRect) != 0) {
        if (read + 8 > record_length) return kQVStreamStatusError;
        QV_TRY_STREAM(stream.ReadInt16(m_centerRect.left));
        QV_TRY_STREAM(stream.ReadInt16(m_centerRect.top));
        QV_TRY_STREAM(stream.ReadUInt16(m_centerRect.right));
        QV_TRY_STREAM(stream.ReadUInt16(m_centerRect.bottom));
        read += 8;
    }
    // The names have no bound of their own while being read, so an overrun shows here. It must be
    // caught before the subtraction below, which would wrap.
    if (read > record_length) return kQVStreamStatusError;
    // Passes over bytes of the record that no known tag bit accounts for. With a stated length of
    // 30 and 22 used, 8 are skipped and the base class starts at the right place.
    QV_TRY_STREAM(stream.Read(nullptr, uint32_t(record_length - read)));
    return QVObject::LoadExtended(stream, version, length - record_length - header_size);
}

// The order matters: QVObject::Load brings in the flags and the colour table, LoadPicture uses
// both to read the picture, and then the object's own colours can replace the picture's.
QVStreamStatus QVImage::Load(QVRecordReader& reader, uint32_t version)
{
    // A default for records without an extension block; LoadExtended overwrites it when there is
    // one.
    m_resizeQuality = kQVImageQualityNormal;
    ResetSetAside();
    QVStreamStatus status = QVObject::Load(reader, version);
    if (status == kQVStreamStatusNormal) status = LoadPicture(reader, version);
    // The colours and patterns of the common record were the picture's; the
    // object's own came in the extension block.
    if (status == kQVStreamStatusNormal) {
        FreeColorTable(m_colors, m_colorNames, m_colorCount);
        if (m_patterns != nullptr) {
            // The patterns are released while their slots still exist; after the array is deleted
            // they could not be reached.
            ReleasePatterns();
            QVMemoryDeleteArray(m_patterns);
        }
        m_colors = nullptr;
        m_colorNames = nullptr;
        m_colorCount = 0;
        m_colorMask = 0;
        m_patterns = nullptr;
        m_patternCount = 0;
        if (g_setAside.filled) {
            m_colors = g_setAside.colors;
            m_colorNames = g_setAside.names;
            m_colorCount = g_setAside.count;
            m_colorMask = g_setAside.mask;
            m_patterns = g_setAside.patterns;
            m_patternCount = g_setAside.pattern_count;
            // The object owns the arrays now. Clearing the table, rather than resetting it, keeps
            // the call below from freeing them.
            g_setAside = {};
        }
    }
    // Frees what the extension block read when the load failed before the object could take it.
    ResetSetAside();
    QV_TRY_STREAM(status);
    if (!reader.NextIsNotTag(kQVPropertySetRecordTag))
        QV_TRY_STREAM(LoadPropertySets(reader, version));
    return kQVStreamStatusNormal;
}

// Reads what Save wrote after the common record. It needs m_flags and m_colorCount as they came
// from the file, and m_colors while it still holds the picture's palette.
QVStreamStatus QVImage::LoadPicture(QVRecordReader& reader, uint32_t version)
{
    // Older files carry a blend ink's opacity in the ink byte.
    if (version < kQVStackFileVersion2700 && (m_ink & kInkOpacityBit) != 0) {
        // Ink 198 gives 100 - 70 = 30. The cap turns low bits above 100 into opacity 0 instead of
        // letting the subtraction wrap.
        m_blendLevel = uint8_t(100 - std::min<uint32_t>(m_ink & 0x7F, 100));
        m_ink = kInkBlend;
    }
    const bool unicode = version >= kQVStackFileVersion7000;
    if ((m_flags & kQVImageFlagFile) != 0) {
        QVStringRef name = nullptr;
        QV_TRY_STREAM(reader.ReadString(name, unicode));
        SetFileName(name);
        if (name != nullptr) QVValueRelease(name);
    } else if (m_colorCount != 0 || (m_flags & kStoredBlockFlags) != 0) {
        RecordHolder holder;
        if (!QVImageCompressedDataCreate(holder.record)) return kQVStreamStatusError;
        QVImageCompressedData& record = *holder.record;
        record.compression = m_flags & kQVImageFlagsCompression;
        record.color_count = m_colorCount;
        // A picture without a colour table is taken as 32 bits deep, one with a table as 8.
        record.depth = m_colorCount == 0 ? 32 : 8;
        if (m_colorCount > 8 || (m_flags & kStoredBlockFlags) != 0) {
            // The value kept when the flag says that no repeat count was stored.
            m_repeatCount = -1;
            if ((m_flags & kQVImageFlagRepeatCount) != 0)
                QV_TRY_STREAM(reader.ReadInt16(m_repeatCount));
            QV_TRY_STREAM(reader.ReadUInt32(record.size));
            QV_TRY_STREAM(ReadBlock(reader, record.size, record.data));
            if (version == kQVStackFileVersion1400 && (m_colorCount == 16 || m_colorCount == 256)
                && ColorTableLacksBlack())
                m_flags |= kQVImageFlagPaletteWithoutBlack;
        } else {
            void *planes, *sizes;
            if (!QVMemoryNewArray(m_colorCount, sizeof(uint8_t*), &planes))
                return kQVStreamStatusError;
            record.planes = static_cast<uint8_t**>(planes);
            if (!QVMemoryNewArray(m_colorCount, sizeof(uint32_t), &sizes))
                return kQVStreamStatusError;
            record.plane_sizes = static_cast<uint32_t*>(sizes);
            // Set once both arrays are in the record, so the count does not promise entries that
            // were not allocated.
            record.plane_count = m_colorCount;
            for (uint32_t index = 0; index < m_colorCount; index++) {
                QV_TRY_STREAM(reader.ReadUInt32(record.plane_sizes[index]));
                QV_TRY_STREAM(ReadBlock(reader, record.plane_sizes[index], record.planes[index]));
            }
        }
        if (record.compression == kQVImageCompressionOwn && m_colorCount != 0
            && (m_flags & kQVImageFlagNoPalette) == 0) {
            void* palette;
            if (!QVMemoryNewArray(m_colorCount, sizeof(QVImagePaletteColor), &palette))
                return kQVStreamStatusError;
            // The record gets its own copy of the colours, since Load frees the common table soon
            // after this.
            record.palette = static_cast<QVImagePaletteColor*>(palette);
            for (uint32_t index = 0; index < m_colorCount; index++)
                record.palette[index]
                    = { m_colors[index].red, m_colors[index].green, m_colors[index].blue };
        }
        // The mask's size is read after one block and after planes alike; 0 means there is no
        // mask.
        QV_TRY_STREAM(reader.ReadUInt32(record.mask_size));
        QV_TRY_STREAM(ReadBlock(reader, record.mask_size, record.mask));
        if ((m_flags & kQVImageFlagRepSize) != 0) {
            uint16_t width, height;
            QV_TRY_STREAM(reader.ReadUInt16(width));
            QV_TRY_STREAM(reader.ReadUInt16(height));
            record.width = width;
            record.height = height;
        } else {
            record.width = m_rect.width;
            record.height = m_rect.height;
        }
        if (!SetRepFromCompressedData(record)) return kQVStreamStatusError;
    }
    QV_TRY_STREAM(reader.ReadInt16(m_hotX));
    QV_TRY_STREAM(reader.ReadInt16(m_hotY));
    // The bit must be tested before reading, as the two bytes are absent for an unrotated image
    // and the property sets would be read from the wrong place.
    if ((m_flags & kQVImageFlagAngle) != 0) QV_TRY_STREAM(reader.ReadUInt16(m_angle));
    return kQVStreamStatusNormal;
}
