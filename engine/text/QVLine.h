// A paragraph's layout: lines, each a stretch of its blocks cut at tabs
// into segments (tab columns). A line breaks at word boundaries to fit a
// width, places each segment at its tab stop with its alignment, and
// orders each segment's blocks for display by their levels. The paragraph
// owns one ring of its lines and one of all their segments.
#pragma once

#include "QVListNode.h"

#include <stdint.h>

class QVBlock;
class QVLine;
class QVParagraph;
struct QVBlockDrawing;

class QVSegment : public QVListNode {
public:
    QVLine* GetLine() const { return m_line; }
    QVBlock* GetFirstBlock() const { return m_firstBlock; }
    QVBlock* GetLastBlock() const { return m_lastBlock; }
    QVBlock* GetLeftmostBlock() const { return m_leftmostBlock; }
    QVBlock* GetRightmostBlock() const { return m_rightmostBlock; }
    int16_t GetLeft() const { return m_left; }
    int16_t GetRight() const { return m_right; }
    uint8_t GetAlignment() const { return m_alignment; }
    uint16_t GetCellPadding() const { return m_cellPadding; }
    QVSegment* GetNextSegment() const { return static_cast<QVSegment*>(GetNext()); }

    // The sum of the blocks' widths, cached.
    float GetContentWidth();
    float GetContentLeft();
    float GetContentRight();
    // Display order and the blocks' origins; adds the blocks' metrics to
    // the line.
    void Reorder();
    // Cuts the segment to fit; the line that carries the rest, or null.
    QVLine* Break(float available);
    // Its blocks at the line's x, then the wavy marks under flagged runs.
    void Draw(const QVBlockDrawing& drawing, int16_t x, int16_t baseline);

private:
    friend class QVLine;
    bool EndsWithTab() const;
    bool IsFirstOfLine() const;

    QVLine* m_line { nullptr };
    QVBlock* m_firstBlock { nullptr };
    QVBlock* m_lastBlock { nullptr };
    QVBlock* m_leftmostBlock { nullptr };
    QVBlock* m_rightmostBlock { nullptr };
    int16_t m_left { 0 };
    int16_t m_right { 0 };
    float m_contentWidth { 0 };
    uint16_t m_cellPadding { 0 };
    uint8_t m_alignment { 0 };
};

class QVLine : public QVListNode {
public:
    explicit QVLine(QVParagraph& paragraph)
        : m_paragraph(&paragraph)
    {
    }

    QVParagraph& GetParagraph() const { return *m_paragraph; }
    QVBlock* GetFirstBlock() const { return m_firstBlock; }
    QVBlock* GetLastBlock() const { return m_lastBlock; }
    QVSegment* GetFirstSegment() const { return m_firstSegment; }
    QVSegment* GetLastSegment() const { return m_lastSegment; }
    float GetWidth() const { return m_width; }
    void SetWidth(float width) { m_width = width; }
    float GetRedrawWidth() const { return m_redrawWidth; }
    void SetRedrawWidth(float width) { m_redrawWidth = width; }
    // The line redraws what the old one covered as well as itself.
    void AdoptRedrawWidth(const QVLine& old_line)
    {
        m_redrawWidth = m_width > old_line.m_width ? m_width : old_line.m_width;
    }
    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }
    float GetLeading() const { return m_leading; }
    float GetHeight() const { return m_ascent + m_descent + m_leading; }
    int16_t GetAlignOffset() const { return m_alignOffset; }
    QVLine* GetNextLine() const { return static_cast<QVLine*>(GetNext()); }
    QVLine* GetPrevLine() const { return static_cast<QVLine*>(GetPrev()); }
    // The code units the line covers.
    void GetRange(int32_t& r_start, int32_t& r_length) const;

    // A line over the blocks from first to the ring's last, cut at tabs
    // into segments (reordered at once without wrapping); its segments are
    // appended to the paragraph's ring.
    static QVLine* Build(QVParagraph& paragraph, QVBlock* first, bool wrapping);
    // Places the segments, breaking the line to fit the width; the line
    // that carries the rest, or null.
    QVLine* Break(float max_width);
    void LayoutUnwrapped();

    // The x of a tab column: by column under vGrid, else the first stop
    // past x (stops continue by the last interval, at least 1); a stop equal
    // to x moves to x + 1. Column 0 is at 0.
    int32_t GetTabPosition(int32_t column, int32_t x) const;

    void AddMetrics(float ascent, float descent, float leading);

    // The cursor's x for an index, from the line's start: an index at a
    // block's end belongs to that block with affinity 1 (the alternate
    // form: with affinity 0) unless it is its segment's rightmost.
    float GetCursorX(int32_t index, uint8_t affinity) const;
    float GetCursorXAlternate(int32_t index, uint8_t affinity) const;
    // The text index under x, from the line's start.
    int32_t HitTest(float x, bool left_edge, bool keep_zero_width) const;

    // Draws the segments with the line starting at x.
    void Draw(const QVBlockDrawing& drawing, int16_t x, int16_t baseline);

private:
    friend class QVSegment;
    QVLine* Place(float max_width, bool wrapping);
    float CursorX(int32_t index, bool earlier_at_end) const;

    QVParagraph* m_paragraph;
    QVBlock* m_firstBlock { nullptr };
    QVBlock* m_lastBlock { nullptr };
    QVSegment* m_firstSegment { nullptr };
    QVSegment* m_lastSegment { nullptr };
    float m_width { 0 };
    float m_redrawWidth { 0 };
    float m_ascent { 0 };
    float m_descent { 0 };
    float m_leading { 0 };
    int16_t m_alignOffset { 0 };
};

// Whether a line may break between two code points.
bool QVTextBreakAllowed(uint32_t previous, uint32_t next);
