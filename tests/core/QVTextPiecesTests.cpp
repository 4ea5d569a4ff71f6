// Text cut into the pieces it is measured and drawn in: spaces, the 64-unit
// limit at the last cut point, slashes, combining marks and surrogate pairs,
// from the start and from the end.

#include "QVFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Pieces(const std::u16string& text, bool reverse)
{
    std::vector<std::pair<uint32_t, uint32_t>> cut;
    QVFontCutTextPieces(
        reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), reverse,
        [](uint32_t offset, uint32_t length, void* data) {
            static_cast<std::vector<std::pair<uint32_t, uint32_t>>*>(data)->emplace_back(
                offset, length);
        },
        &cut);
    // The pieces are the text, in order, without gaps.
    uint32_t next = reverse ? uint32_t(text.size()) : 0;
    std::vector<uint32_t> lengths;
    for (const auto& [offset, length] : cut) {
        EXPECT_GT(length, 0u);
        if (reverse) {
            EXPECT_EQ(offset + length, next);
            next = offset;
        } else {
            EXPECT_EQ(offset, next);
            next = offset + length;
        }
        lengths.push_back(length);
    }
    EXPECT_EQ(next, reverse ? 0u : uint32_t(text.size()));
    return lengths;
}

std::u16string Repeat(const std::u16string& text, uint32_t count)
{
    std::u16string result;
    for (uint32_t index = 0; index < count; index++)
        result += text;
    return result;
}

const std::u16string kAcute = u"\u0301";
const std::u16string kPair = u"\U0001F600";
using Lengths = std::vector<uint32_t>;

} // namespace

TEST(QVTextPieces, SpacesStartPiecesAndLongRunsStopAtTheirLastCut)
{
    struct Case {
        const char* name;
        std::u16string text;
        Lengths forward;
        Lengths reverse;
    };
    const std::u16string segments = Repeat(u"/abcdefghi", 10);
    const Case kCases[] = {
        // The first word, then each later word with its leading space; cut
        // from the end, each space ends the piece before it.
        { "three words", u"one two three", { 3, 4, 6 }, { 5, 4, 4 } },
        { "leading spaces", u"  a", { 1, 2 }, { 1, 1, 1 } },
        { "one character", u"x", { 1 }, { 1 } },
        { "63 letters", Repeat(u"a", 63), { 63 }, { 63 } },
        { "64 letters", Repeat(u"a", 64), { 63, 1 }, { 63, 1 } },
        { "70 letters", Repeat(u"a", 70), { 63, 7 }, { 63, 7 } },
        { "130 letters", Repeat(u"a", 130), { 63, 63, 4 }, { 63, 63, 4 } },
        { "a space after 63", Repeat(u"a", 63) + u" b", { 63, 2 }, { 1, 63, 1 } },
        // Once a slash is met only slashes are cut points.
        { "path segments", segments, { 60, 40 }, { 59, 41 } },
        { "letters then a slash", Repeat(u"a", 70) + u"/b", { 63, 9 }, { 1, 63, 8 } },
        { "a slash early", u"ab/" + Repeat(u"c", 80), { 2, 63, 18 }, { 63, 20 } },
        // A combining mark stays with its base whichever way the text is cut.
        { "a mark at the limit", Repeat(u"a", 63) + kAcute + u"b", { 62, 3 }, { 63, 2 } },
        { "a mark at the start", u"a" + kAcute + Repeat(u"c", 62), { 63, 1 }, { 62, 2 } },
        // A base and nothing but marks has no cut point.
        { "only marks", u"a" + Repeat(kAcute, 70), { 71 }, { 71 } },
        { "only marks, then a word", u"a" + Repeat(kAcute, 70) + u" b", { 71, 2 }, { 1, 1, 71 } },
        // A surrogate pair is one character and never split.
        { "a pair at the limit", Repeat(u"a", 63) + kPair + u"b", { 63, 3 }, { 63, 3 } },
        { "pairs only", Repeat(kPair, 40), { 62, 18 }, { 62, 18 } },
        // A lone surrogate counts as a character of its own.
        { "lone halves", u"\xD800" + Repeat(u"a", 63) + u"\xDC00", { 63, 2 }, { 63, 2 } },
    };
    for (const Case& test : kCases) {
        EXPECT_EQ(Pieces(test.text, false), test.forward) << test.name;
        EXPECT_EQ(Pieces(test.text, true), test.reverse) << test.name;
    }
}

TEST(QVTextPieces, NothingIsCutFromAnEmptyText)
{
    EXPECT_EQ(Pieces(u"", false), Lengths {});
    EXPECT_EQ(Pieces(u"", true), Lengths {});
}
