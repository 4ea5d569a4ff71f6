// Cuts arbitrary UTF-16 text into the pieces fonts measure and draw, from
// the start and from the end, and checks what every cut promises: the pieces
// are the text without gaps, a surrogate pair is never split, every space
// starts a piece (from the end: ends one), a cut falls before a combining
// mark only from the end, right after a space or a slash, and a piece passes 64 units only when no
// character after its first could be cut before. The same range is then
// broken into strings with a font, which must be the same pieces, and
// measured. Nothing may read past the text.
//
// Input: one byte of switches (bit 0 from the end), a byte each for the
// range's start and length, then the text as little-endian code units.

#include "FuzzEngineSetup.h"

#include "QVFont.h"

#include "QVGraphicsLayer.h"

#include "QVName.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVUnicodeTables.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <utility>
#include <vector>

namespace {

using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kPieceUnits = 64;

void Check(bool condition)
{
    if (!condition) abort();
}

bool IsHigh(QVChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(QVChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A lone surrogate is a character of its own, never a mark.
bool IsMarkAt(const std::vector<QVChar>& units, uint32_t index)
{
    QVChar unit = units[index];
    if (IsHigh(unit) || IsLow(unit)) return false;
    return unit >= 0x300 && QVUnicodeIsCombiningMark(unit);
}

bool SplitsPair(const std::vector<QVChar>& units, uint32_t boundary)
{
    return boundary > 0 && boundary < units.size() && IsHigh(units[boundary - 1])
        && IsLow(units[boundary]);
}

Pieces Cut(const std::vector<QVChar>& units, bool reverse)
{
    Pieces pieces;
    QVFontCutTextPieces(
        units.data(), uint32_t(units.size()), reverse,
        [](uint32_t offset, uint32_t length, void* data) {
            static_cast<Pieces*>(data)->emplace_back(offset, length);
        },
        &pieces);
    return pieces;
}

void CheckPieces(const std::vector<QVChar>& units, const Pieces& pieces, bool reverse)
{
    const auto count = uint32_t(units.size());
    uint32_t next = reverse ? count : 0;
    std::vector<bool> boundary(count + 1, false);
    for (const auto& [offset, length] : pieces) {
        Check(length > 0);
        Check(reverse ? offset + length == next : offset == next);
        next = reverse ? offset : offset + length;
        boundary[offset] = boundary[offset + length] = true;
        if (length <= kPieceUnits) continue;
        // A long piece: nothing after its first character was a cut point.
        uint32_t first = offset
            + (IsHigh(units[offset]) && offset + 1 < count && IsLow(units[offset + 1]) ? 2 : 1);
        for (uint32_t index = first; index < offset + length; index++)
            Check(IsMarkAt(units, index));
    }
    Check(next == (reverse ? 0 : count));
    for (uint32_t index = 1; index < count; index++) {
        if (!boundary[index]) continue;
        Check(!SplitsPair(units, index));
        // From the end a space or a slash ends the piece, whatever follows.
        if (IsMarkAt(units, index))
            Check(reverse && (units[index - 1] == u' ' || units[index - 1] == u'/'));
    }
    for (uint32_t index = 0; index < count; index++) {
        if (units[index] != u' ') continue;
        if (!reverse && index > 0) Check(boundary[index]);
        if (reverse && index + 1 < count) Check(boundary[index + 1]);
    }
}

struct Broken {
    std::vector<QVChar> units;
    std::vector<uint32_t> lengths;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 3) return 0;
    const bool reverse = (input[0] & 1) != 0;
    // Exactly the text's units: a read past them is a fault the address
    // sanitizer reports.
    std::vector<QVChar> units((size - 3) / 2);
    for (size_t index = 0; index < units.size(); index++)
        units[index] = QVChar(input[3 + 2 * index] | (input[4 + 2 * index] << 8));
    CheckPieces(units, Cut(units, false), false);
    CheckPieces(units, Cut(units, true), true);

    // The same pieces as strings, over a range of the text the font clamps.
    static QVFont* s_font = [] {
        QVFont* font = nullptr;
        return QVFontCreate(QVNAME("DejaVu Sans"), 0, 12, font) ? font : nullptr;
    }();
    Check(s_font != nullptr);
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(units.data(), uint32_t(units.size()), &text)) abort();
    const uint32_t start = input[1], length = input[2];
    Broken broken;
    QVFontBreakText(
        s_font, text, start, length,
        [](QVFont* font, QVStringRef piece, uint32_t piece_start, uint32_t piece_length,
            void* context) {
            Check(font == s_font && piece_start == 0 && piece_length == QVStringGetLength(piece));
            auto& into = *static_cast<Broken*>(context);
            for (uint32_t index = 0; index < piece_length; index++)
                into.units.push_back(QVStringGetCharAtIndex(piece, index));
            into.lengths.push_back(piece_length);
        },
        &broken, reverse);
    const auto total = uint32_t(units.size());
    const uint32_t from = start < total ? start : total;
    const uint32_t taken = length < total - from ? length : total - from;
    std::vector<QVChar> range(units.begin() + from, units.begin() + from + taken);
    Pieces expected = Cut(range, reverse);
    Check(broken.lengths.size() == expected.size());
    std::vector<QVChar> joined;
    for (const auto& [offset, piece_length] : expected)
        joined.insert(joined.end(), range.begin() + offset, range.begin() + offset + piece_length);
    Check(broken.units == joined);
    float width = QVFontMeasureTextSubstringFloat(
        s_font, text, start, length, QVGAffineTransformMakeIdentity());
    Check(width >= 0 && (taken > 0 || width == 0));
    QVValueRelease(text);
    return 0;
}
