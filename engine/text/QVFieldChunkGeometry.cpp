// Where a chunk of a field's text is drawn (formattedTop, formattedLeft,
// formattedWidth, formattedHeight, formattedRect: 0 while the field is not
// open or shows another card) and which stretches of it are flagged, read
// and set as pairs of positions from the chunk's start.

#include "QVFieldRichText.h"

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVChunkMark.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <stdio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

struct Place {
    int32_t left { 0 };
    int32_t top { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
};

// Geometry and flags are chunk rows: the target always names a chunk.
bool ChunkRange(QVExecContext& context, const QVPropertyTarget& target, QVField*& r_field,
    QVListNode*& r_ring, int32_t& r_start, int32_t& r_end)
{
    return QVFieldTargetRange(context, target, r_field, r_ring, r_start, r_end);
}

// The chunk's place on the field: the extent and the height walk run over
// the paragraphs from the one holding the start.
bool Locate(QVExecContext& context, const QVPropertyTarget& target, Place& r_place)
{
    r_place = {};
    QVField* field = nullptr;
    QVListNode* ring = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    if (!ChunkRange(context, target, field, ring, start, end)) return false;
    if (!field->IsOpen() || ring != field->GetShownParagraphs()) return true;
    const int32_t fixed = field->HasFixedLineHeight() ? field->GetEffectiveLineHeight() : 0;
    QVParagraph* first = field->LocateParagraph(ring, start, end, nullptr);
    float start_x = 0;
    int32_t start_y = 0;
    first->GetPointOfIndex(start, fixed, start_x, start_y);
    int32_t smallest = INT32_MAX;
    int32_t largest = INT32_MIN;
    int32_t extent_start = start;
    int32_t extent_end = end;
    int32_t finish = end;
    int32_t height = 0;
    QVParagraph* paragraph = first;
    for (;;) {
        if (paragraph == first || extent_end > 0)
            paragraph->GetRangeExtent(extent_start, extent_end, smallest, largest);
        // The bottom of the line holding the finish: past the paragraph, its
        // whole height.
        height += paragraph->GetBottomOfIndex(std::min(finish, paragraph->GetLength() + 1), fixed);
        finish -= paragraph->GetLength() + 1;
        QVParagraph* next = paragraph->GetNextParagraph();
        if (finish <= 0 || next == ring) break;
        if (next->PeekBlocks() == nullptr) next->Clear();
        paragraph = next;
    }
    // An empty range, or one nothing of which is laid out, has no width.
    if (smallest > largest || start == end) smallest = largest = 0;
    r_place.left = field->GetContentLeft() + smallest;
    r_place.top = field->GetParagraphTop(first) + field->GetContentTop() + start_y;
    r_place.width = largest - smallest;
    r_place.height = std::max(height - start_y, 0);
    return true;
}

template<int Which> void GetPlace(QVExecContext& context, const QVPropertyTarget& target, int32_t& r_value)
{
    Place place;
    r_value = 0;
    if (!Locate(context, target, place)) return;
    const int32_t values[] = { place.left, place.top, place.width, place.height };
    r_value = values[Which];
}

void GetRect(QVExecContext& context, const QVPropertyTarget& target, QVPropertyQuad& r_value)
{
    Place place;
    r_value = {};
    if (!Locate(context, target, place)) return;
    // The rectangle form takes the width and height and answers the edges.
    r_value.values[0] = place.left;
    r_value.values[1] = place.top;
    r_value.values[2] = place.width;
    r_value.values[3] = place.height;
}

// Calls visit (block, paragraph's offset from the chunk start) for each
// run of the range with text, after splitting the runs at its ends when
// split is set. Offsets are code units, each break one.
template<typename Visit>
void EachRun(QVListNode* ring, int32_t start, int32_t end, bool split, Visit visit)
{
    int32_t base = 0;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        const int32_t length = paragraph.GetLength();
        const int32_t from = std::max(start - base, 0);
        const int32_t to = std::min(end - base, length);
        if (from < to) {
            if (paragraph.PeekBlocks() == nullptr) paragraph.Clear();
            if (split) paragraph.MergeBlocks();
            QVBlock* head = paragraph.GetBlocks();
            QVBlock* block = head;
            do {
                QVBlock* next = block->GetNextBlock();
                if (block->GetSize() > 0 && block->GetEnd() > from && block->GetIndex() < to) {
                    if (split && block->GetIndex() < from) {
                        block = block->Split(from);
                        next = block->GetNextBlock();
                    }
                    if (split && block->GetEnd() > to) {
                        block->Split(to);
                        next = block->GetNextBlock();
                    }
                    visit(*block, base, from, to);
                }
                block = next;
            } while (block != head);
            paragraph.SetNeedsLayout();
        }
        base += length + 1;
        return base < end;
    });
}

void GetFlaggedRanges(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVField* field = nullptr;
    QVListNode* ring = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    if (!ChunkRange(context, target, field, ring, start, end)) return;
    std::string pairs;
    int32_t first = -1;
    int32_t last = -1;
    bool ended_paragraph = false;
    auto close = [&] {
        if (first < 0) return;
        char line[48];
        snprintf(line, sizeof line, "%s%d,%d", pairs.empty() ? "" : "\n", first, last);
        pairs += line;
        first = -1;
    };
    EachRun(ring, start, end, false, [&](QVBlock& block, int32_t base, int32_t from, int32_t to) {
        if (!block.HasFlag(kQVBlockFlagFlagged)) {
            close();
            return;
        }
        // 1-based positions from the chunk's start, clipped to the range.
        const int32_t a = base + std::max(block.GetIndex(), from) - start + 1;
        const int32_t b = base + std::min(block.GetEnd(), to) - start;
        // A stretch goes on over a break when both sides are flagged.
        const bool over_break = a == last + 2 && ended_paragraph && block.GetIndex() == 0;
        if (first >= 0 && a > last + 1 && !over_break) close();
        if (first < 0) first = a;
        last = b;
        ended_paragraph = block.GetEnd() == block.GetParagraph()->GetLength();
    });
    close();
    if (!QVStringCreateWithNativeChars(pairs.data(), uint32_t(pairs.size()), &r_value)) context.ThrowOutOfMemory();
}

void SetFlaggedRanges(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVField* field = nullptr;
    QVListNode* ring = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    if (!ChunkRange(context, target, field, ring, start, end)) return;
    QVNativeChar* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToNative(value, &bytes, &count)) return context.ThrowOutOfMemory();
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    QVMemoryDeleteArray(bytes);
    auto mark = [&](int32_t from, int32_t to, bool on) {
        EachRun(ring, from, to, true, [on](QVBlock& block, int32_t, int32_t, int32_t) {
            block.SetMarks(kQVBlockFlagFlagged, on);
        });
    };
    mark(start, end, false);
    size_t at = 0;
    while (at < text.size()) {
        size_t line_end = text.find('\n', at);
        if (line_end == std::string::npos) line_end = text.size();
        long first = 0;
        long last = 0;
        if (sscanf(text.substr(at, line_end - at).c_str(), "%ld,%ld", &first, &last) == 2 && first >= 1
            && last >= first && first < INT32_MAX && last < INT32_MAX) {
            const int64_t from = int64_t(start) + first - 1;
            const int64_t to = std::min<int64_t>(int64_t(start) + last, INT32_MAX);
            if (from < to) mark(int32_t(from), int32_t(to), true);
        }
        at = line_end + 1;
    }
    if (field->IsOpen() && ring == field->GetShownParagraphs()) {
        field->Reflow(true);
        field->Redraw();
    }
}

using T = QVPropertyType;
constexpr auto kNo = QVPropertyEffectiveForm::No;
constexpr auto kPlain = QVPropertyArrayForm::No;
constexpr auto kRun = kQVPropertyLevelTextRun;

const QVPropertyEntry kGeometryRows[] = {
    { kQVPropertyFormattedLeft, 0, T::kQVPropertyTypeInt32, nullptr, GetPlace<0>, nullptr, kNo, kPlain, kRun },
    { kQVPropertyFormattedTop, 0, T::kQVPropertyTypeInt32, nullptr, GetPlace<1>, nullptr, kNo, kPlain, kRun },
    { kQVPropertyFormattedWidth, 0, T::kQVPropertyTypeInt32, nullptr, GetPlace<2>, nullptr, kNo, kPlain, kRun },
    { kQVPropertyFormattedHeight, 0, T::kQVPropertyTypeInt32, nullptr, GetPlace<3>, nullptr, kNo, kPlain, kRun },
    { kQVPropertyFormattedRect, 0, T::kQVPropertyTypeRectangle32, nullptr, GetRect, nullptr, kNo, kPlain, kRun },
    { kQVPropertyFlaggedRanges, 0, T::kQVPropertyTypeString, nullptr, GetFlaggedRanges, SetFlaggedRanges, kNo,
        kPlain, kRun },
};

} // namespace

const QVPropertyTable kQVFieldGeometryPropertyTable
    = { &kQVFieldChunkPropertyTable, sizeof kGeometryRows / sizeof kGeometryRows[0], kGeometryRows };
