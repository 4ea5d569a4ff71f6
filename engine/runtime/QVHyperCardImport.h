// Stacks of the older card-based format (versions 1 and 2): the records the
// importer reads from a file's data and resource forks, the bitmap planes of
// card and background pictures, icons and cursors, and the text and style
// conversions applied while reading. Every record owns what it holds; the
// importer owns its records until the conversion consumes them.
#pragma once

#include "QVByteStream.h"
#include "QVRectangle.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

class QVStack;

// The containers a stack file arrives in.
enum class QVHyperCardContainer : uint8_t {
    Bare,      // the data fork alone
    MacBinary, // a 128-byte header, the data fork, the resource fork
    BinHex,    // 6-bit text, run-length coded, header and both forks
};

// Text style in the engine's form for plain text.
constexpr uint16_t kQVHyperCardPlainStyle = 85;

struct QVHyperCardContents {
    int16_t part_id = 0;     // made positive
    bool card_part = false;  // a part of the card itself, not of its background
    uint32_t card_id = 0;    // the owning card's id; 0 for a background's own text
    std::string text;        // converted field text
    std::vector<uint16_t> style_runs; // offset, style id pairs, then the text length
};

struct QVHyperCardPart {
    std::string name;   // empty: none
    std::string script; // converted; empty: none
    QVRectangle rect{};
    uint16_t part_id = 0;
    uint16_t flags = 0; // high flags byte << 8 | low flags byte
    uint8_t style = 0;
    int16_t font_id = 0;
    int16_t text_size = 0;
    uint16_t text_style = 0;     // engine form
    uint16_t raw_text_style = 0; // as stored
    uint8_t alignment = 0;
    std::vector<QVHyperCardContents> contents;
};

struct QVHyperCardField : QVHyperCardPart {
    uint16_t line_height = 0;
};

struct QVHyperCardButton : QVHyperCardPart {
    uint16_t title_width = 0;
    uint16_t icon_id = 0;
};

// Part types in a card's or background's part list.
enum : uint16_t {
    kQVHyperCardPartButton = 1,
    kQVHyperCardPartField = 2,
};

struct QVHyperCardBackground {
    uint32_t id = 0;
    uint32_t bitmap_id = 0; // 0: none
    uint8_t flags = 0;
    std::vector<uint16_t> part_types; // in part order
    std::vector<QVHyperCardButton> buttons;
    std::vector<QVHyperCardField> fields;
    std::vector<QVHyperCardContents> contents;
    std::string name;
    std::string script;
};

struct QVHyperCardCard : QVHyperCardBackground {
    uint32_t background_id = 0;
};

// Flags byte of a card or background block.
enum : uint8_t {
    kQVHyperCardCantDelete = 0x40,
    kQVHyperCardPictureHidden = 0x20,
    kQVHyperCardDontSearch = 0x08,
};

// A rectangle of a bitmap plane, in card coordinates.
struct QVHyperCardPlaneRect {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool operator==(const QVHyperCardPlaneRect&) const = default;
};

// Bytes in a row of a 1-bit plane of the width: whole 32-bit words.
inline uint32_t QVHyperCardPlaneRowBytes(uint32_t width)
{
    return ((width + 31) / 32) * 4;
}

// A card or background picture, an icon or a cursor: up to two 1-bit planes
// (image: set is black; mask: set is opaque), top row first, the most
// significant bit of each byte leftmost. An empty plane is none.
struct QVHyperCardBitmap {
    uint32_t id = 0;
    QVHyperCardPlaneRect image_rect;
    QVHyperCardPlaneRect mask_rect;
    bool visible = true;
    std::vector<uint8_t> mask_plane;
    std::vector<uint8_t> image_plane;
    std::string name;
    uint16_t hot_v = 1; // cursor hot spot
    uint16_t hot_h = 1;

    // A picture block (BMAP) of the format version: its header and both
    // planes. False when the block is too short for its header.
    bool Read(const uint8_t* block, uint32_t size, int32_t version);
    // A 32 x 32 icon from its 128 bytes, placed at the grid position.
    bool ReadIcon(uint32_t icon_id, const std::string& icon_name, const uint8_t* bytes,
        uint32_t size, uint16_t x, uint16_t y);
    // A 16 x 16 cursor (image, mask, hot spot) from its 68 bytes.
    bool ReadCursor(uint32_t cursor_id, const std::string& cursor_name, const uint8_t* bytes,
        uint32_t size, uint16_t x, uint16_t y);

    // The picture as 32-bit pixels (0xAARRGGBB, width x height of the image
    // rectangle, rows top first): black where the image is set, white where
    // only the mask is, transparent elsewhere. Empty without an image plane.
    // r_rect is the image rectangle.
    std::vector<uint32_t> MakePixels(QVHyperCardPlaneRect& r_rect) const;
};

struct QVHyperCardSound {
    uint16_t id = 0;
    std::string name;
    std::vector<int8_t> samples; // signed 8-bit, one channel
    uint32_t sample_count = 0;
    uint16_t rate = 0;
};

struct QVHyperCardFontEntry {
    uint16_t font_id = 0;
    std::string name;
};

struct QVHyperCardStyleEntry {
    uint16_t style_id = 0;
    int16_t font_id = -1;
    int16_t text_size = -1;
    uint16_t text_style = kQVHyperCardPlainStyle;
};

// What LookupStyle answers: a null font name, size -1 and the plain style
// mean "not set".
struct QVHyperCardStyle {
    const char* font_name = nullptr;
    int16_t text_size = -1;
    uint16_t text_style = kQVHyperCardPlainStyle;
};

struct QVHyperCardPageEntry {
    uint32_t card_id = 0;
    uint8_t mark = 0; // 0x10: the card is marked
};

class QVHyperCardImporter {
public:
    explicit QVHyperCardImporter(std::string file_name) : m_fileName(std::move(file_name)) {}

    // Reads the whole stream: the container, the block chain up to its TAIL
    // block, then the resource fork. True on success; failures are reported
    // in the import status text.
    bool Parse(QVByteStream* stream);
    // The same over bytes in memory.
    bool ParseBytes(const uint8_t* bytes, size_t size);

    QVHyperCardStyle LookupStyle(uint16_t style_id) const;

    // The card order the page blocks give: ids and marks in block order.
    std::vector<QVHyperCardPageEntry> CardOrder() const;

    // Builds a new stack from the records, consuming them. Null only when
    // the stack can't be made.
    QVStack* Convert();
    // The engine icon id for a stored icon id, 0 for none.
    uint32_t MapIcon(uint16_t icon_id) const;

    // The highest object id met so far; new objects are numbered above it.
    uint32_t highest_id = 0;
    int32_t version = 1;
    QVHyperCardContainer container = QVHyperCardContainer::Bare;
    uint16_t width = 512;
    uint16_t height = 342;
    std::string stack_script;
    uint16_t page_entry_size = 0;
    std::vector<QVHyperCardFontEntry> fonts;
    std::vector<QVHyperCardStyleEntry> styles;
    std::vector<std::vector<uint8_t>> pages;
    std::vector<QVHyperCardCard> cards;
    std::vector<QVHyperCardBackground> backgrounds;
    std::vector<QVHyperCardBitmap> bitmaps;
    std::vector<QVHyperCardBitmap> icons;
    std::vector<QVHyperCardBitmap> cursors;
    std::vector<QVHyperCardSound> sounds;

    const std::string& FileName() const { return m_fileName; }

private:
    bool ReadBlocks(const uint8_t* data, size_t size);
    bool ReadBlock(const uint8_t* block, uint32_t size);
    bool ReadResources(const uint8_t* fork, size_t size);
    uint32_t NewId() { return ++highest_id; }

    std::string m_fileName;
    uint16_t m_iconX = 0, m_iconY = 0;
    uint16_t m_cursorX = 0, m_cursorY = 0;
};

// Imports the stack file the stream holds (positioned at its start) as a new
// engine stack. 0 with r_stack set, 2 on failure (r_stack untouched).
uint32_t QVHyperCardImportStack(const char* path, QVByteStream* stream, QVStack*& r_stack);

// Formats one line and adds it to the import status text ("hcimportstat").
void QVHyperCardReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties the import status text.
void QVHyperCardClearReport();

// Field text: CR becomes LF, other bytes mapped from the stored character set.
std::string QVHyperCardConvertText(const char* text, size_t length);
// Script text: as field text, and the stored comparison and continuation
// characters spelled as the engine's operators. Empty for an empty input.
std::string QVHyperCardConvertScript(const char* text, size_t length);
uint16_t QVHyperCardConvertTextStyle(uint16_t style);

// Decodes compressed 1-bit plane data into a zero-filled plane of the width
// and height (rows of QVHyperCardPlaneRowBytes bytes). Input past its end
// reads as the end of the data. False only when the plane is too large.
bool QVHyperCardDecodeBitmap(const uint8_t* input, size_t length, uint32_t width,
    uint32_t height, std::vector<uint8_t>& r_plane);
// The 8-byte pattern table the fill opcodes use, shared by every decoding of
// the process.
void QVHyperCardResetPatterns();
