// A styled block: a run of a paragraph's text that shares one set of
// character attributes. A paragraph's blocks make a ring that covers its
// text without gaps or overlaps; each names its range by a start index and a
// size in UTF-16 code units. What a block does not hold it inherits from the
// paragraph's owner. The attribute record exists exactly while one of the
// attribute bits is set.
#pragma once

#include "QVParagraphBase.h"

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVColor.h"

#include <memory>
#include <stdint.h>

class QVContext;
class QVFont;
class QVObject;
class QVParagraph;
class QVParagraphOwner;
class QVSegment;

// What drawing a line's blocks shares: the context and owner, the line's
// band (clips span it), the selection in the paragraph, the owner's text
// style for blocks without their own, and whether vGrid is in effect.
struct QVBlockDrawing {
    QVContext* context;
    QVParagraphOwner* owner;
    int16_t line_top;
    int16_t line_height;
    int32_t selection_start;
    int32_t selection_end;
    uint16_t default_style;
    bool grid;
};

// Which edges of a boxed run are drawn: neighbouring runs boxed the same
// way share one box.
enum : uint8_t {
    kQVBlockBoxLeftEdge = 0x1,
    kQVBlockBoxRightEdge = 0x2,
};

// The block's flag bits.
enum : uint32_t {
    kQVBlockFlagFontIndex = 0x8,
    kQVBlockFlagTextColor = 0x4000,
    kQVBlockFlagMetadata = 0x8000,
    kQVBlockFlagShift = 0x10000,
    kQVBlockFlagBackgroundColor = 0x20000,
    kQVBlockFlagTextColorName = 0x40000,
    kQVBlockFlagSegmented = 0x80000,
    kQVBlockFlagBackgroundColorName = 0x100000,
    kQVBlockFlagLinkText = 0x200000,
    kQVBlockFlagImageSource = 0x400000,
    kQVBlockFlagFlagged = 0x800000,
    kQVBlockFlagFontName = 0x1000000,
    kQVBlockFlagTextSize = 0x2000000,
    kQVBlockFlagTextStyle = 0x4000000,
    kQVBlockFlagLinkHilited = 0x8000000,
    kQVBlockFlagVisited = 0x10000000,
    kQVBlockFlagUnicode = 0x20000000,
};

// The bits whose values live in the attribute record.
constexpr uint32_t kQVBlockAttributeMask = kQVBlockFlagTextColor | kQVBlockFlagMetadata
    | kQVBlockFlagShift | kQVBlockFlagBackgroundColor | kQVBlockFlagLinkText
    | kQVBlockFlagImageSource | kQVBlockFlagFontName | kQVBlockFlagTextSize | kQVBlockFlagTextStyle;
constexpr uint32_t kQVBlockFontMask
    = kQVBlockFlagFontName | kQVBlockFlagTextSize | kQVBlockFlagTextStyle;
// The bits two blocks must share to merge; the second mask adds the
// transient marks (flagged, link hilited, visited).
constexpr uint32_t kQVBlockStyleMask = 0x2723C000;
constexpr uint32_t kQVBlockStyleMaskWithMarks = 0x3FA3C000;

struct QVBlockColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct QVBlockAtts {
    std::unique_ptr<QVBlockColor> text_color;
    std::unique_ptr<QVBlockColor> background_color;
    // Interned strings and a name, each held while its bit is set.
    QVStringRef link_text { nullptr };
    QVStringRef image_source { nullptr };
    QVStringRef metadata { nullptr };
    QVNameRef font_name { nullptr };
    // The image found for the image source while the block is open.
    QVObject* image { nullptr };
    int16_t image_x { 0 };
    int16_t image_y { 0 };
    uint16_t text_size { 0 };
    uint16_t text_style { 0 };
    int16_t shift { 0 };
};

// The exchange record through which a block hands its attributes to the
// exporters and takes them from the importers. Colours are 0xFFRRGGBB.
enum : uint32_t {
    kQVBlockStyleTextColor = 0x1,
    kQVBlockStyleBackgroundColor = 0x2,
    kQVBlockStyleLinkText = 0x4,
    kQVBlockStyleImageSource = 0x8,
    kQVBlockStyleMetadata = 0x10,
    kQVBlockStyleFontName = 0x20,
    kQVBlockStyleTextStyle = 0x40,
    kQVBlockStyleTextSize = 0x80,
    kQVBlockStyleShift = 0x100,
};

struct QVBlockStyle {
    uint32_t present { 0 };
    uint32_t text_color { 0 };
    uint32_t background_color { 0 };
    // Lent by the block on export, by the importer on import.
    QVStringRef link_text { nullptr };
    QVStringRef image_source { nullptr };
    QVStringRef metadata { nullptr };
    QVNameRef font_name { nullptr };
    uint16_t text_style { 0 };
    uint16_t text_size { 0 };
    int16_t shift { 0 };
};

class QVBlock : public QVBlockBase {
public:
    QVBlock();
    // The flags, a deep copy of the attributes, the range and the level;
    // the copy is closed and unmeasured.
    QVBlock(const QVBlock& other);
    QVBlock& operator=(const QVBlock&) = delete;
    // Closes the block once for every open, clears the attributes and
    // unlinks it.
    ~QVBlock() override;

    QVParagraph* GetParagraph() const { return m_paragraph; }
    void SetParagraph(QVParagraph* paragraph) { m_paragraph = paragraph; }
    QVBlock* GetNextBlock() const { return static_cast<QVBlock*>(GetNext()); }
    QVBlock* GetPrevBlock() const { return static_cast<QVBlock*>(GetPrev()); }

    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    // The visited and flagged marks.
    void SetMarkFlag(uint32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    // Sets or clears bits that carry no attribute (the marks, the UTF-16
    // bit); attribute bits change only through their setters.
    void SetMarks(uint32_t mask, bool on);
    const QVBlockAtts* GetAtts() const { return m_atts.get(); }

    // Opening holds the font and the image while the count is above 0.
    uint16_t Open(QVFont* field_font);
    void Close();
    uint16_t GetOpenCount() const { return m_openCount; }
    QVFont* GetFont() const { return m_font; }
    void ResolveFont(QVFont* field_font);
    // True when the font changed.
    bool RecomputeFont(QVFont* field_font);

    // Own font members (false when the block does not hold it).
    bool GetOwnFontName(QVNameRef& r_name) const;
    bool GetOwnTextSize(uint16_t& r_size) const;
    bool GetOwnTextStyle(uint16_t& r_style) const;
    int16_t GetShift() const;
    QVStringRef GetLinkText() const;
    QVStringRef GetImageSource() const;
    // The empty string when the block holds none.
    QVStringRef GetMetadata() const;
    const QVBlockColor* GetTextColor() const;
    const QVBlockColor* GetBackgroundColor() const;
    QVCodepoint GetCodepoint(int32_t offset) const;

    // Null removes the colour.
    void SetTextColor(const QVBlockColor* color);
    void SetBackgroundColor(const QVBlockColor* color);
    // 0 removes the shift.
    void SetShift(int16_t shift);
    void SetLinkHilited(bool hilited);
    // Null (or for the font name, null) removes the attribute; strings are
    // interned. False when memory runs out (the block is unchanged).
    bool SetLinkText(QVStringRef text);
    bool SetImageSource(QVStringRef source);
    bool SetMetadata(QVStringRef metadata);
    bool SetFontName(QVNameRef name);
    void SetTextSize(uint16_t size, bool own);
    void SetTextStyle(uint16_t style, bool own);

    int32_t GetIndex() const { return m_index; }
    int32_t GetSize() const { return m_size; }
    int32_t GetEnd() const { return m_index + m_size; }
    void SetRange(int32_t index, int32_t size);
    void MoveRange(int32_t delta_index, int32_t delta_size);
    uint8_t GetLevel() const { return m_level; }
    void SetLevel(uint8_t level) { m_level = level; }
    float GetCachedWidth() const { return m_width; }

    // What the last layout gave the block: its segment, its x within it and
    // its place in display order.
    void SetLayout(QVSegment* segment, float origin, uint16_t visual_index)
    {
        m_segment = segment;
        m_origin = origin;
        m_visualIndex = visual_index;
    }
    QVSegment* GetSegment() const { return m_segment; }
    float GetOrigin() const { return m_origin; }
    uint16_t GetVisualIndex() const { return m_visualIndex; }

    // Releases every attribute (closing a found image first) and clears
    // their bits.
    void ClearAttributes();
    // True when the image source resolved to the image; with clear the
    // block forgets it.
    bool ForgetImage(QVObject* image, bool clear);

    // Cuts the block at a text index: the block keeps its start up to at,
    // a copy linked in right after it covers the rest. Answers the copy.
    QVBlock* Split(int32_t at);
    bool HasSameStyle(const QVBlock& other, bool ignore_transient) const;

    // Widths in pixels under the owner's transform; a found image measures
    // its width. A trailing line separator or tab takes no width.
    float MeasureRange(QVContext* context, int32_t start, int32_t length) const;
    float GetWidth(QVContext* context);
    float GetAscent() const;
    float GetDescent() const;
    float GetLeading() const;
    // The text index nearest x (relative to the segment's content); a found
    // image answers by its halves. With last_in_line the cursor stays on a
    // wrapped line.
    int32_t HitTest(float x, bool left_edge, bool last_in_line, bool keep_zero_width) const;
    // The cursor's x for a text index, from the segment's content left.
    float GetCursorX(int32_t text_index) const;
    // The block of the next or previous grapheme (null past the ends); the
    // index moves to it.
    QVBlock* FindNextCharacter(int32_t& x_index);
    QVBlock* FindPreviousCharacter(int32_t& x_index);

    // Drawing at x (the segment's content left plus the origin), the column
    // from segment_left to segment_right, on the baseline.
    void Draw(const QVBlockDrawing& drawing, float x, int16_t segment_left, int16_t segment_right,
        int16_t baseline, uint8_t box_edges);
    // The text style word the block draws with.
    uint16_t GetDrawStyle(uint16_t default_style) const;
    // The colour of selected text.
    void SetHiliteColor(const QVBlockDrawing& drawing);

    // The first vertical tab inside the run: after is the index behind it.
    bool FindHardBreak(int32_t& r_after) const;

    void ExportStyle(QVBlockStyle& r_style) const;
    // False when memory runs out.
    bool ImportStyle(const QVBlockStyle& style);

    // The stack-file record, after its tag. Index and size are stored as
    // read (the paragraph converts them). A bad record fails with 2.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version, bool extended);
    QVStreamStatus Save(QVByteStream* stream, uint32_t version) const;
    uint32_t GetRecordSize(uint32_t version) const;
    // The flags word as a record of the version writes it.
    uint32_t GetFileFlags(uint32_t version, bool extended) const;

    uint32_t GetMinimumFileVersion() const override;
    uint8_t GetOwnFontMembers(
        QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const override;

private:
    QVBlockAtts& Atts();
    // Frees the record once no attribute bit is left.
    void CleanAtts();
    bool SetString(QVStringRef& x_slot, uint32_t flag, QVStringRef value);
    void SetColor(
        std::unique_ptr<QVBlockColor> QVBlockAtts::*slot, uint32_t flag, const QVBlockColor* color);
    void OpenImage();
    void CloseImage();
    // An image run whose range became empty loses its attributes.
    void DropEmptyImage();
    QVStringRef GetText() const;
    // The text colour, or the link's; false for the owner's text colour.
    bool GetDrawColor(const QVBlockDrawing& drawing, QVColor& r_color) const;
    void DrawText(const QVBlockDrawing& drawing, float x, int16_t segment_left,
        int16_t segment_right, int16_t baseline, int32_t start, int32_t length, uint16_t style);

    QVParagraph* m_paragraph { nullptr };
    uint32_t m_flags { kQVBlockFlagUnicode };
    std::unique_ptr<QVBlockAtts> m_atts;
    int32_t m_index { 0 };
    int32_t m_size { 0 };
    float m_width { 0 };
    float m_origin { 0 };
    uint16_t m_openCount { 0 };
    uint16_t m_visualIndex { 0 };
    uint8_t m_level { 0 };
    QVSegment* m_segment { nullptr };
    QVFont* m_font { nullptr };
};
