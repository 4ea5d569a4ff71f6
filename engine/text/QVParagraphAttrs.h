// A paragraph's own attributes: one optional record, made on the first
// attribute set and freed once no presence bit is left; what it does not
// hold the paragraph inherits from its owner or takes as a fixed default.
// Also the exchange record through which the exporters and importers hand
// paragraph attributes over, and the list labels.
#pragma once

#include "QVBase.h"

#include <memory>
#include <stdint.h>

// Presence bits of the flags word (bits 0-19); bits 20-21 hold the text
// alignment, 22-25 the list style, 26-29 the list depth minus 1.
enum : uint32_t {
    kQVParagraphAttrTextAlign = 0x1,
    kQVParagraphAttrListStyle = 0x2,
    kQVParagraphAttrFirstIndent = 0x4,
    kQVParagraphAttrLeftIndent = 0x8,
    kQVParagraphAttrRightIndent = 0x10,
    kQVParagraphAttrSpaceAbove = 0x20,
    kQVParagraphAttrSpaceBelow = 0x40,
    kQVParagraphAttrTabStops = 0x80,
    kQVParagraphAttrBackgroundColor = 0x100,
    kQVParagraphAttrBorderWidth = 0x200,
    kQVParagraphAttrListIndent = 0x400,
    kQVParagraphAttrHGrid = 0x800,
    kQVParagraphAttrVGrid = 0x1000,
    kQVParagraphAttrBorderColor = 0x2000,
    kQVParagraphAttrDontWrap = 0x4000,
    kQVParagraphAttrPadding = 0x8000,
    kQVParagraphAttrHidden = 0x10000,
    kQVParagraphAttrMetadata = 0x20000,
    kQVParagraphAttrListIndex = 0x40000,
    kQVParagraphAttrTabAlign = 0x80000,
    kQVParagraphAttrPresenceMask = 0xFFFFF,
};

constexpr uint32_t kQVParagraphAlignShift = 20;
constexpr uint32_t kQVParagraphListStyleShift = 22;
constexpr uint32_t kQVParagraphListDepthShift = 26;

// The grid flags byte.
enum : uint8_t {
    kQVParagraphGridV = 0x1,
    kQVParagraphGridH = 0x2,
    kQVParagraphGridDontWrap = 0x4,
    kQVParagraphGridHidden = 0x8,
};

enum : uint8_t {
    kQVListStyleNone = 0,
    kQVListStyleDisc = 1,
    kQVListStyleCircle = 2,
    kQVListStyleSquare = 3,
    kQVListStyleDecimal = 4,
    kQVListStyleLowerLatin = 5,
    kQVListStyleUpperLatin = 6,
    kQVListStyleLowerRoman = 7,
    kQVListStyleUpperRoman = 8,
    kQVListStyleSkip = 9,
};

// The deepest list level.
constexpr uint8_t kQVListDepthMax = 16;

struct QVParagraphAttrs {
    QVParagraphAttrs() = default;
    // A deep copy: the arrays and the metadata duplicated.
    QVParagraphAttrs(const QVParagraphAttrs& other);
    QVParagraphAttrs& operator=(const QVParagraphAttrs&) = delete;
    ~QVParagraphAttrs();

    uint32_t flags { 0 };
    uint8_t grid_flags { 0 };
    uint8_t border_width { 0 };
    uint8_t padding { 0 };
    // The first-line indent, or the list indent.
    int16_t indent { 0 };
    int16_t left_indent { 0 };
    int16_t right_indent { 0 };
    int16_t space_above { 0 };
    int16_t space_below { 0 };
    uint16_t tab_stop_count { 0 };
    std::unique_ptr<uint16_t[]> tab_stops;
    uint16_t list_index { 0 };
    uint32_t background_color { 0 };
    uint32_t border_color { 0 };
    // Interned; held while its bit is set.
    QVStringRef metadata { nullptr };
    uint16_t tab_align_count { 0 };
    std::unique_ptr<int32_t[]> tab_aligns;

    bool Has(uint32_t bit) const { return (flags & bit) != 0; }
    uint8_t GetAlign() const { return uint8_t((flags >> kQVParagraphAlignShift) & 0x3); }
    uint8_t GetListStyle() const { return uint8_t((flags >> kQVParagraphListStyleShift) & 0xF); }
    // 1 to 16.
    uint8_t GetListDepth() const
    {
        return uint8_t(((flags >> kQVParagraphListDepthShift) & 0xF) + 1);
    }
    void SetAlignBits(uint8_t align);
    void SetListBits(uint8_t style, uint8_t depth);
};

// The exchange record's presence bytes.
enum : uint8_t {
    // The first byte.
    kQVParagraphStyleTextAlign = 0x1,
    kQVParagraphStyleListStyle = 0x2,
    kQVParagraphStyleFirstIndent = 0x4,
    kQVParagraphStyleLeftIndent = 0x8,
    kQVParagraphStyleRightIndent = 0x10,
    kQVParagraphStyleSpaceAbove = 0x20,
    kQVParagraphStyleSpaceBelow = 0x40,
    kQVParagraphStyleTabStops = 0x80,
    // The second byte.
    kQVParagraphStyleTabAlign = 0x1,
    kQVParagraphStyleBackgroundColor = 0x2,
    kQVParagraphStyleBorderWidth = 0x4,
    kQVParagraphStyleListIndent = 0x8,
    kQVParagraphStyleHGrid = 0x10,
    kQVParagraphStyleVGrid = 0x20,
    kQVParagraphStyleBorderColor = 0x40,
    kQVParagraphStyleDontWrap = 0x80,
    // The third byte.
    kQVParagraphStylePadding = 0x1,
    kQVParagraphStyleMetadata = 0x2,
    kQVParagraphStyleListIndex = 0x4,
};

struct QVParagraphStyle {
    uint8_t present[3] { 0, 0, 0 };
    uint8_t text_align { 0 };
    uint8_t list_style { 0 };
    uint8_t list_depth { 0 };
    int16_t first_indent { 0 };
    int16_t left_indent { 0 };
    int16_t right_indent { 0 };
    int16_t space_above { 0 };
    int16_t space_below { 0 };
    int16_t list_indent { 0 };
    // Lent by the paragraph on export, by the importer on import.
    const uint16_t* tab_stops { nullptr };
    uint16_t tab_stop_count { 0 };
    const int32_t* tab_aligns { nullptr };
    uint16_t tab_align_count { 0 };
    uint32_t background_color { 0 };
    uint32_t border_color { 0 };
    uint8_t border_width { 0 };
    uint8_t padding { 0 };
    bool h_grid { false };
    bool v_grid { false };
    bool dont_wrap { false };
    bool hidden { false };
    QVStringRef metadata { nullptr };
    uint16_t list_index { 0 };
};

// A list item's label in native characters ("%d.", letters, roman
// numerals), into a buffer of at least kQVListLabelSize bytes; the label's
// length. Styles without a label give the empty label.
constexpr uint32_t kQVListLabelSize = 32;
uint32_t QVListFormatLabel(uint8_t style, uint32_t number, char* r_buffer);
// The bullet of a disc, circle or square list: the native bullet 0x95
// without Unicode, else U+2022, U+25E6 or U+25AA.
QVCodepoint QVListBulletChar(uint8_t style, bool unicode);
