// Reading an older card-based stack file into the importer's records: the
// three containers (a bare data fork, MacBinary, BinHex 4.0), the chain of
// blocks in the data fork, the card, background and part records, the font,
// style and page tables, and the icons, cursors and sounds of the resource
// fork. Every offset is checked against its block or fork: data that lies
// past them fails the import rather than being read.

#include "QVHyperCardImport.h"

#include "QVGlobals.h"
#include "QVStackFileEncoding.h"

#include "QVString.h"
#include "QVValue.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Big-endian fields of a block, record or fork. A read past its end answers
// 0 and marks the view bad, so that a reader can take its fields in a row
// and check once.
class ByteView {
public:
    ByteView(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool Has(size_t offset, size_t count) const
    {
        return offset <= m_size && count <= m_size - offset;
    }
    uint8_t U8(size_t offset)
    {
        if (!Check(offset, 1)) return 0;
        return m_bytes[offset];
    }
    uint16_t U16(size_t offset)
    {
        if (!Check(offset, 2)) return 0;
        return uint16_t(m_bytes[offset] << 8 | m_bytes[offset + 1]);
    }
    int16_t I16(size_t offset) { return int16_t(U16(offset)); }
    uint32_t U32(size_t offset)
    {
        if (!Check(offset, 4)) return 0;
        return uint32_t(m_bytes[offset]) << 24 | uint32_t(m_bytes[offset + 1]) << 16
            | uint32_t(m_bytes[offset + 2]) << 8 | m_bytes[offset + 3];
    }
    // The zero-terminated text at the offset; one that runs to the end of the
    // view without its zero byte ends there. r_next is the offset after the
    // zero byte.
    std::string CString(size_t offset, size_t* r_next = nullptr)
    {
        if (!Check(offset, 0)) {
            if (r_next != nullptr) *r_next = m_size;
            return std::string();
        }
        const uint8_t* start = m_bytes + offset;
        size_t length = strnlen(reinterpret_cast<const char*>(start), m_size - offset);
        if (r_next != nullptr) *r_next = offset + length + 1;
        return std::string(reinterpret_cast<const char*>(start), length);
    }
    const uint8_t* At(size_t offset) const { return m_bytes + offset; }
    size_t Size() const { return m_size; }
    bool Ok() const { return m_ok; }

private:
    bool Check(size_t offset, size_t count)
    {
        if (Has(offset, count)) return true;
        m_ok = false;
        return false;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    bool m_ok = true;
};

constexpr uint32_t FourCC(const char* text)
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16
        | uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// A type word as four printable characters for a report.
std::string TypeText(uint32_t type)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char(type >> (24 - 8 * i));
    return text;
}

constexpr size_t kHeaderProbe = 2048;
constexpr size_t kMacBinaryHeader = 128;
constexpr uint32_t kCutBlockType = 0xFFFF5354; // a block whose size word is not trusted
constexpr uint32_t kCutBlockSize = 512;

// ---- BinHex 4.0 --------------------------------------------------------

constexpr char kBinHexAlphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
constexpr uint8_t kBinHexRunMarker = 0x90;

// The 6-bit value of a character, or -1 outside the alphabet.
int BinHexValue(uint8_t character)
{
    static const auto table = [] {
        std::array<int8_t, 256> values{};
        values.fill(-1);
        for (int i = 0; i < 64; ++i) values[uint8_t(kBinHexAlphabet[i])] = int8_t(i);
        return values;
    }();
    return table[character];
}

// Decodes the text from start to its closing ":" (or the end), skipping line
// breaks, and expands its runs. False on a character outside the alphabet.
bool BinHexDecode(const uint8_t* text, size_t size, size_t start, std::vector<uint8_t>& r_bytes)
{
    std::vector<uint8_t> packed;
    packed.reserve((size - start) * 3 / 4 + 3);
    uint32_t group = 0;
    int count = 0;
    for (size_t i = start; i < size; ++i) {
        uint8_t character = text[i];
        if (character == 13 || character == 10) continue;
        if (character == ':') break;
        int value = BinHexValue(character);
        if (value < 0) {
            QVHyperCardReport("Error: bad BinHex character %d at offset %zu", character, i);
            return false;
        }
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            packed.push_back(uint8_t(group >> 16));
            packed.push_back(uint8_t(group >> 8));
            packed.push_back(uint8_t(group));
            group = 0;
            count = 0;
        }
    }

    // 0x90 0 is one 0x90 byte; 0x90 n makes the byte before it n in all.
    r_bytes.clear();
    r_bytes.reserve(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        uint8_t byte = packed[i];
        if (byte != kBinHexRunMarker) {
            r_bytes.push_back(byte);
            continue;
        }
        if (i + 1 >= packed.size()) break;
        uint8_t repeat = packed[++i];
        if (repeat == 0) {
            r_bytes.push_back(kBinHexRunMarker);
        } else if (!r_bytes.empty()) {
            uint8_t previous = r_bytes.back();
            r_bytes.insert(r_bytes.end(), size_t(repeat) - 1, previous);
        }
    }
    return true;
}

} // namespace

// ---- Reports and conversions -------------------------------------------

void QVHyperCardClearReport()
{
    QVValueRelease(g_properties.hc_import_stat);
    g_properties.hc_import_stat = QVValueRetain(kQVEmptyString);
}

void QVHyperCardReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string line;
    if (length >= 0 && size_t(length) < sizeof small) {
        line.assign(small, size_t(length));
    } else if (length >= 0) {
        line.resize(size_t(length) + 1);
        vsnprintf(line.data(), line.size(), format, args);
        line.resize(size_t(length));
    }
    va_end(args);

    std::string text;
    QVValueRef stored = g_properties.hc_import_stat;
    if (stored != nullptr && QVValueGetTypeCode(stored) == kQVValueTypeCodeString) {
        QVStringRef string = static_cast<QVStringRef>(stored);
        uint32_t count = QVStringGetLength(string);
        text.resize(count);
        if (count != 0)
            QVStringGetNativeChars(string, 0, count, reinterpret_cast<QVNativeChar*>(text.data()));
    }
    if (!text.empty()) text.push_back('\n');
    text += line;
    QVStringRef updated = nullptr;
    if (!QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(text.data()),
            uint32_t(text.size()), &updated))
        return;
    QVValueRelease(g_properties.hc_import_stat);
    g_properties.hc_import_stat = updated;
}

std::string QVHyperCardConvertText(const char* text, size_t length)
{
    std::string converted(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = uint8_t(text[i]);
        converted[i] = byte == 13 ? '\n' : char(QVMacRomanToNativeTable[byte]);
    }
    return converted;
}

std::string QVHyperCardConvertScript(const char* text, size_t length)
{
    std::string converted;
    converted.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = uint8_t(text[i]);
        switch (byte) {
        case 13: converted.push_back('\n'); break;
        case 0xAD: converted += "<>"; break;
        case 0xB2: converted += "<="; break;
        case 0xB3: converted += ">="; break;
        case 0xC2: converted.push_back('\\'); break;
        default: converted.push_back(char(QVMacRomanToNativeTable[byte])); break;
        }
    }
    return converted;
}

uint16_t QVHyperCardConvertTextStyle(uint16_t style)
{
    if (style == 0xFFFF) return kQVHyperCardPlainStyle;
    uint16_t converted = 0x54 | ((style & 0x100) != 0 ? 3 : 1);
    if ((style & 0x200) != 0) converted |= 0x100;  // italic
    if ((style & 0x400) != 0) converted |= 0x1000; // underline
    if ((style & 0x8000) != 0) converted |= 0x4000; // link
    return converted;
}

// ---- Containers ------------------------------------------------------

bool QVHyperCardImporter::Parse(QVByteStream* stream)
{
    std::vector<uint8_t> bytes;
    uint8_t piece[65536];
    for (;;) {
        uint32_t read = 0;
        if (!stream->Read(piece, sizeof piece, read)) read = 0;
        bytes.insert(bytes.end(), piece, piece + read);
        if (read < sizeof piece) break;
    }
    return ParseBytes(bytes.data(), bytes.size());
}

bool QVHyperCardImporter::ParseBytes(const uint8_t* bytes, size_t size)
{
    if (size < kHeaderProbe) {
        QVHyperCardReport("Error: file too short to be a stack");
        return false;
    }
    ByteView file(bytes, size);

    // 1. a bare data fork
    if (memcmp(bytes + 4, "STAK", 4) == 0) {
        container = QVHyperCardContainer::Bare;
        return ReadBlocks(bytes, size);
    }

    // 2. MacBinary
    if (bytes[0] == 0 && bytes[74] == 0 && bytes[82] == 0) {
        container = QVHyperCardContainer::MacBinary;
        if (memcmp(bytes + 65, "STAK", 4) != 0) {
            QVHyperCardReport("Error: file type is not STAK");
            return false;
        }
        m_fileName = std::string(reinterpret_cast<const char*>(bytes + 2),
            strnlen(reinterpret_cast<const char*>(bytes + 2), 63));
        uint32_t data_length = file.U32(83);
        uint32_t resource_length = file.U32(87);
        if (!file.Has(kMacBinaryHeader, data_length)) {
            QVHyperCardReport("Error: data fork runs past the end of the file");
            return false;
        }
        if (!ReadBlocks(bytes + kMacBinaryHeader, data_length)) return false;
        if (resource_length == 0) return true;
        size_t resource_start = (size_t(data_length) + 255) / 128 * 128;
        if (!file.Has(resource_start, resource_length)) {
            QVHyperCardReport("Error: can't read resource fork");
            return false;
        }
        return ReadResources(bytes + resource_start, resource_length);
    }

    // 3. BinHex 4.0: its mark must be in the first 255 bytes, read as text.
    container = QVHyperCardContainer::BinHex;
    size_t probe = strnlen(reinterpret_cast<const char*>(bytes), 255);
    std::string_view head(reinterpret_cast<const char*>(bytes), probe);
    size_t mark = head.find("BinHex");
    size_t colon = mark == std::string_view::npos ? mark : head.find(':', mark + 6);
    if (colon == std::string_view::npos) {
        QVHyperCardReport("Error: not a stack, MacBinary or BinHex file");
        return false;
    }
    std::vector<uint8_t> decoded;
    if (!BinHexDecode(bytes, size, colon + 1, decoded)) return false;
    ByteView header(decoded.data(), decoded.size());
    size_t name_length = header.U8(0);
    if (!header.Has(name_length + 2, 4) || memcmp(decoded.data() + name_length + 2, "STAK", 4) != 0) {
        QVHyperCardReport("Error: file type is not STAK");
        return false;
    }
    m_fileName = std::string(reinterpret_cast<const char*>(decoded.data() + 1),
        strnlen(reinterpret_cast<const char*>(decoded.data() + 1), name_length));
    uint32_t data_length = header.U32(name_length + 12);
    uint32_t resource_length = header.U32(name_length + 16);
    size_t data_start = name_length + 22;
    if (!header.Ok() || !header.Has(data_start, data_length)) {
        QVHyperCardReport("Error: data fork runs past the end of the file");
        return false;
    }
    // The data fork, its CRC (not checked) and the resource fork move to the
    // start of the buffer.
    decoded.erase(decoded.begin(), decoded.begin() + ptrdiff_t(data_start));
    if (!ReadBlocks(decoded.data(), data_length)) return false;
    if (resource_length == 0) return true;
    size_t resource_start = size_t(data_length) + 2;
    if (!ByteView(decoded.data(), decoded.size()).Has(resource_start, resource_length)) {
        QVHyperCardReport("Error: can't read resource fork");
        return false;
    }
    return ReadResources(decoded.data() + resource_start, resource_length);
}

bool QVHyperCardImporter::ReadBlocks(const uint8_t* data, size_t size)
{
    ByteView fork(data, size);
    size_t position = 0;
    for (;;) {
        if (!fork.Has(position, 8)) {
            QVHyperCardReport("Error: can't read section at offset %zu", position);
            return false;
        }
        uint32_t block_size = fork.U32(position);
        uint32_t type = fork.U32(position + 4);
        if (type == kCutBlockType) block_size = kCutBlockSize;
        if (block_size < 8 || !fork.Has(position, block_size)) {
            QVHyperCardReport("Error: can't read section %s of size %u at offset %zu",
                TypeText(type).c_str(), block_size, position);
            return false;
        }
        if (type == FourCC("TAIL")) return true;
        if (!ReadBlock(data + position, block_size)) return false;
        position += block_size;
    }
}

// ---- Blocks ------------------------------------------------------------

namespace {

// A part record of a card or background: its fields and texts, all inside
// the record.
bool ReadPart(ByteView& record, QVHyperCardPart& r_part)
{
    r_part.part_id = record.U16(2);
    r_part.flags = uint16_t(record.U8(5) << 8 | record.U8(14));
    int16_t top = record.I16(6);
    int16_t left = record.I16(8);
    int16_t bottom = record.I16(10);
    int16_t right = record.I16(12);
    r_part.rect = QVRectangle{left, top, uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
    r_part.style = record.U8(15);
    r_part.alignment = record.U8(21);
    r_part.font_id = record.I16(22);
    r_part.text_size = record.I16(24);
    r_part.raw_text_style = record.U16(26);
    r_part.text_style = QVHyperCardConvertTextStyle(r_part.raw_text_style);
    size_t after_name = 0;
    r_part.name = record.CString(30, &after_name);
    if (after_name + 1 < record.Size()) {
        std::string script = record.CString(after_name + 1);
        r_part.script = QVHyperCardConvertScript(script.data(), script.size());
    }
    return record.Ok();
}

struct ObjectLayout {
    size_t bitmap_id, flags, part_count, contents_count, parts;
};

} // namespace

bool QVHyperCardImporter::ReadBlock(const uint8_t* block, uint32_t size)
{
    ByteView view(block, size);
    uint32_t type = view.U32(4);
    bool v2 = version == 2;
    switch (type) {
    case FourCC("STAK"): {
        int32_t stored = int8_t(view.U8(108));
        if (stored < 0 || stored > 2) {
            QVHyperCardReport("Error: unsupported stack format %d", stored);
            return false;
        }
        version = stored == 0 ? 1 : stored;
        width = 512;
        height = 342;
        if (version == 2) {
            uint16_t stored_width = view.U16(442);
            uint16_t stored_height = view.U16(440);
            if (stored_width != 0 && stored_height != 0) {
                width = stored_width;
                height = stored_height;
            }
        }
        std::string script = view.CString(1536);
        stack_script = QVHyperCardConvertScript(script.data(), script.size());
        break;
    }
    case FourCC("LIST"):
        page_entry_size = view.U16(v2 ? 28 : 24);
        break;
    case FourCC("PAGE"):
        pages.emplace_back(block, block + size);
        break;
    case FourCC("FTBL"): {
        uint16_t count = view.U16(18);
        size_t position = 24;
        for (uint16_t i = 0; i < count && view.Ok(); ++i) {
            QVHyperCardFontEntry entry;
            entry.font_id = view.U16(position);
            size_t next = 0;
            entry.name = view.CString(position + 2, &next);
            if (!view.Ok() || next > size) break;
            fonts.push_back(std::move(entry));
            position = (next + 1) & ~size_t(1);
        }
        break;
    }
    case FourCC("STBL"): {
        uint16_t count = view.U16(18);
        for (uint16_t i = 0; i < count && view.Ok(); ++i) {
            size_t entry = 26 + size_t(i) * 24;
            QVHyperCardStyleEntry style;
            style.style_id = view.U16(entry);
            style.font_id = view.I16(entry + 10);
            style.text_style = QVHyperCardConvertTextStyle(view.U16(entry + 12));
            style.text_size = view.I16(entry + 14);
            if (view.Ok()) styles.push_back(style);
        }
        break;
    }
    case FourCC("CARD"):
    case FourCC("BKGD"): {
        bool is_card = type == FourCC("CARD");
        // Field offsets in version 2 and version 1 blocks.
        ObjectLayout layout = is_card
            ? (v2 ? ObjectLayout{16, 20, 40, 48, 54} : ObjectLayout{12, 18, 36, 44, 50})
            : (v2 ? ObjectLayout{16, 20, 36, 44, 50} : ObjectLayout{12, 18, 32, 40, 46});
        QVHyperCardCard object;
        object.id = view.U32(8);
        highest_id = std::max(highest_id, object.id);
        object.bitmap_id = view.U32(layout.bitmap_id);
        object.flags = view.U8(layout.flags);
        if (is_card) object.background_id = view.U32(v2 ? 36 : 32);
        uint16_t part_count = view.U16(layout.part_count);
        uint16_t contents_count = view.U16(layout.contents_count);
        size_t position = layout.parts;
        for (uint16_t i = 0; i < part_count && view.Ok(); ++i) {
            uint16_t record_size = view.U16(position);
            uint8_t part_type = view.U8(position + 4);
            if (!view.Ok() || record_size < 30 || !view.Has(position, record_size)) {
                view.U8(size); // marks the view bad
                break;
            }
            ByteView record(block + position, record_size);
            object.part_types.push_back(part_type);
            if (part_type == kQVHyperCardPartButton) {
                QVHyperCardButton button;
                ReadPart(record, button);
                button.title_width = record.U16(16);
                button.icon_id = record.U16(18);
                object.buttons.push_back(std::move(button));
            } else if (part_type == kQVHyperCardPartField) {
                QVHyperCardField field;
                ReadPart(record, field);
                field.line_height = record.U16(28);
                object.fields.push_back(std::move(field));
            } else {
                QVHyperCardReport(is_card ? "Error: Unknown object type %x" : "Error: bad object type %x",
                    part_type);
            }
            position += record_size;
        }
        for (uint16_t i = 0; i < contents_count && view.Ok(); ++i) {
            QVHyperCardContents contents;
            int16_t part_id = view.I16(position);
            contents.card_part = part_id < 0;
            contents.part_id = uint16_t(part_id < 0 ? -int32_t(part_id) : part_id);
            contents.card_id = is_card ? object.id : 0;
            std::string text;
            if (v2) {
                uint16_t length = view.U16(position + 2);
                uint16_t style_word = view.U16(position + 4);
                if (!view.Ok() || !view.Has(position + 4, length)) {
                    view.U8(size);
                    break;
                }
                ByteView record(block + position + 4, length);
                if ((style_word & 0x8000) != 0) {
                    uint16_t style_length = style_word & 0x7FFF;
                    if (style_length < 2 || style_length > length) {
                        view.U8(size);
                        break;
                    }
                    for (size_t w = 0; w + 1 < size_t(style_length / 2); ++w)
                        contents.style_runs.push_back(record.U16(2 + 2 * w));
                    text.assign(reinterpret_cast<const char*>(record.At(style_length)),
                        strnlen(reinterpret_cast<const char*>(record.At(style_length)),
                            size_t(length - style_length)));
                    contents.style_runs.push_back(uint16_t(length - style_length));
                } else if (length > 0) {
                    text = record.CString(1);
                }
                position += 4 + ((size_t(length) + 1) & ~size_t(1));
            } else {
                size_t next = 0;
                text = view.CString(position + 2, &next);
                position = next;
            }
            if (!view.Ok()) break;
            contents.text = QVHyperCardConvertText(text.data(), text.size());
            object.contents.push_back(std::move(contents));
        }
        size_t after_name = position;
        object.name = view.CString(position, &after_name);
        if (after_name < size) {
            std::string script = view.CString(after_name);
            object.script = QVHyperCardConvertScript(script.data(), script.size());
        }
        if (!view.Ok()) break;
        if (is_card) {
            cards.push_back(std::move(object));
        } else {
            QVHyperCardBackground& background = backgrounds.emplace_back();
            background = std::move(static_cast<QVHyperCardBackground&>(object));
        }
        break;
    }
    case FourCC("BMAP"): {
        QVHyperCardBitmap bitmap;
        if (!bitmap.Read(block, size, version)) {
            view.U8(size);
            break;
        }
        highest_id = std::max(highest_id, bitmap.id);
        bitmaps.push_back(std::move(bitmap));
        break;
    }
    case FourCC("MAST"):
    case FourCC("FREE"):
    case FourCC("PRNT"):
    case FourCC("PRFT"):
    case FourCC("PRST"):
        break;
    default:
        QVHyperCardReport("Error: unknown section type -> %x", type);
        if (container == QVHyperCardContainer::BinHex) return false;
        break;
    }
    if (!view.Ok()) {
        QVHyperCardReport("Error: section %s of size %u is cut short", TypeText(type).c_str(), size);
        return false;
    }
    return true;
}

// ---- Resource fork -----------------------------------------------------

namespace {

bool ReadSound(const uint8_t* bytes, uint32_t size, QVHyperCardSound& r_sound, bool& r_supported)
{
    ByteView view(bytes, size);
    uint16_t format = view.U16(0);
    size_t header = 0;
    uint8_t encoding = 0;
    int8_t base_note = 60;
    uint16_t rate = 0;
    if (format == 1) {
        header = view.U32(16);
        encoding = view.U8(40);
        base_note = int8_t(view.U8(41));
        rate = view.U16(28);
    } else {
        header = view.U32(10);
        encoding = view.U8(header + 20);
        base_note = int8_t(view.U8(header + 21));
        rate = view.U16(header + 8);
    }
    uint32_t count = view.U32(header + 4);
    if (!view.Ok()) return false;
    r_supported = encoding == 0;
    if (!r_supported) return true;
    if (!view.Has(header + 22, count)) return false;
    r_sound.rate = uint16_t(double(rate) / pow(1.05946309434, double(base_note) - 60.0));
    r_sound.sample_count = count;
    r_sound.samples.resize(count);
    const uint8_t* samples = view.At(header + 22);
    for (uint32_t i = 0; i < count; ++i) r_sound.samples[i] = int8_t(uint8_t(samples[i] - 128));
    return true;
}

} // namespace

bool QVHyperCardImporter::ReadResources(const uint8_t* fork_bytes, size_t size)
{
    m_iconX = m_iconY = m_cursorX = m_cursorY = 0;
    ByteView fork(fork_bytes, size);
    size_t data_area = fork.U32(0);
    size_t map = data_area + size_t(fork.U32(8));
    size_t names = map + fork.U16(map + 26);
    uint32_t type_count = uint16_t(fork.U16(map + 28) + 1);
    size_t references = map + 30 + 8 * size_t(type_count);
    if (!fork.Ok()) {
        QVHyperCardReport("Error: can't read resource map");
        return false;
    }
    for (uint32_t t = 0; t < type_count; ++t) {
        size_t type_entry = map + 30 + 8 * size_t(t);
        uint32_t type = fork.U32(type_entry);
        uint32_t count = uint16_t(fork.U16(type_entry + 4) + 1);
        if (!fork.Ok()) break;
        for (uint32_t r = 0; r < count; ++r, references += 12) {
            uint16_t id = fork.U16(references);
            uint16_t name_offset = fork.U16(references + 2);
            size_t data = data_area + (fork.U32(references + 4) & 0xFFFFFF);
            if (!fork.Ok()) break;
            std::string name;
            if (name_offset != 0xFFFF && fork.Has(names + name_offset, 1)) {
                size_t length = fork.U8(names + name_offset);
                if (fork.Has(names + name_offset + 1, length))
                    name = QVHyperCardConvertText(
                        reinterpret_cast<const char*>(fork.At(names + name_offset + 1)), length);
            }
            uint32_t length = fork.Has(data, 4) ? fork.U32(data) : 0;
            if (!fork.Has(data, 4) || !fork.Has(data + 4, length)) {
                QVHyperCardReport("Error: resource %s id %d runs past the resource fork",
                    TypeText(type).c_str(), id);
                continue;
            }
            const uint8_t* bytes = fork.At(data + 4);
            bool read = true;
            if (type == FourCC("ICON")) {
                QVHyperCardBitmap icon;
                read = icon.ReadIcon(id, name, bytes, length, m_iconX, m_iconY);
                if (read) {
                    icons.push_back(std::move(icon));
                    m_iconX = uint16_t(m_iconX + 32);
                    if (m_iconX >= 512) {
                        m_iconX = 0;
                        m_iconY = uint16_t(m_iconY + 32);
                    }
                }
            } else if (type == FourCC("CURS")) {
                QVHyperCardBitmap cursor;
                read = cursor.ReadCursor(id, name, bytes, length, m_cursorX, m_cursorY);
                if (read) {
                    cursors.push_back(std::move(cursor));
                    m_cursorX = uint16_t(m_cursorX + 16);
                    if (m_cursorX >= 512) {
                        m_cursorX = 0;
                        m_cursorY = uint16_t(m_cursorY + 16);
                    }
                }
            } else if (type == FourCC("snd ")) {
                highest_id = std::max(highest_id, uint32_t(id));
                QVHyperCardSound sound;
                sound.id = id;
                sound.name = name;
                bool supported = true;
                read = ReadSound(bytes, length, sound, supported);
                if (read && supported) sounds.push_back(std::move(sound));
            } else {
                QVHyperCardReport("Not converting %4.4s id %5d \"%s\"", TypeText(type).c_str(), id,
                    name.c_str());
            }
            if (!read)
                QVHyperCardReport("Error: resource %s id %d is cut short", TypeText(type).c_str(), id);
        }
    }
    return true;
}

// ---- Tables --------------------------------------------------------

QVHyperCardStyle QVHyperCardImporter::LookupStyle(uint16_t style_id) const
{
    QVHyperCardStyle found;
    for (const QVHyperCardStyleEntry& entry : styles) {
        if (entry.style_id != style_id) continue;
        found.text_size = entry.text_size;
        found.text_style = entry.text_style;
        if (entry.font_id != -1) {
            for (const QVHyperCardFontEntry& font : fonts) {
                if (font.font_id == uint16_t(entry.font_id)) {
                    found.font_name = font.name.c_str();
                    break;
                }
            }
        }
        return found;
    }
    return found;
}

std::vector<QVHyperCardPageEntry> QVHyperCardImporter::CardOrder() const
{
    std::vector<QVHyperCardPageEntry> order;
    // An entry needs its id and flags byte; a page ends at a zero id, which
    // is not a card.
    if (page_entry_size < 5) return order;
    for (const std::vector<uint8_t>& page : pages) {
        ByteView view(page.data(), page.size());
        for (size_t entry = 24; view.Has(entry, 5); entry += page_entry_size) {
            uint32_t id = view.U32(entry);
            if (id == 0) break;
            order.push_back(QVHyperCardPageEntry{id, uint8_t(view.U8(entry + 4) & 0x10)});
        }
    }
    return order;
}
