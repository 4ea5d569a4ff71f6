// Ranges of a field's text: replacing a range by text keeps the styles of
// what is around it, and the run walks read one value or "mixed" and split
// runs only at a range's ends. The field is alone and closed, with shared
// text, so its contents are the one record of card 0.

#include "EngineTestSupport.h"
#include "TextTestSupport.h"

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVExecContext.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Each paragraph's runs as "text:size" ("-" for a run that sets no size),
// after checking the paragraph's invariants.
std::vector<std::string> Runs(QVListNode* ring)
{
    std::vector<std::string> runs;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        EXPECT_EQ(QVTextParagraphFault(paragraph), "");
        std::string line;
        QVEachBlock(paragraph.GetBlocks(), [&](QVBlock& block) {
            uint16_t size = 0;
            const std::string text
                = Utf8(paragraph.GetText()).substr(size_t(block.GetIndex()), size_t(block.GetSize()));
            if (!line.empty()) line += " ";
            line += text + ":" + (block.GetOwnTextSize(size) ? std::to_string(size) : "-");
            return true;
        });
        runs.push_back(line);
        return true;
    });
    return runs;
}

struct LoneField {
    LoneField(const std::string& text)
    {
        field->SetFlagValue(kQVFieldFlagSharedText, true);
        EXPECT_TRUE(field->SetPlainText(0, Text(text)));
    }
    QVListNode* Ring() { return field->ResolveParagraphs(0); }
    // The target a chunk accessor gets for [start, finish).
    QVPropertyTarget Target(uint32_t start, uint32_t finish)
    {
        ref.object = field.get();
        ref.mark.start = start;
        ref.mark.finish = finish;
        QVPropertyTarget target;
        target.object = field.get();
        target.chunk = &ref;
        return target;
    }
    void SetSize(uint32_t start, uint32_t finish, uint16_t size)
    {
        QVFieldWriteRunAttribute(context, Target(start, finish),
            [size](QVBlock& block) { block.SetTextSize(size, true); });
    }
    // The plain textSize over the range: the size, "" for unset, "mixed".
    std::string ReadSize(uint32_t start, uint32_t finish, const uint16_t* fallback = nullptr)
    {
        bool mixed = false;
        QVRunAttribute<uint16_t> answer;
        QVFieldReadRunAttribute<uint16_t>(
            context, Target(start, finish),
            [](QVBlock& block) -> QVRunAttribute<uint16_t> {
                uint16_t size = 0;
                if (!block.GetOwnTextSize(size)) return {};
                return { true, size };
            },
            [](uint16_t a, uint16_t b) { return a == b; }, fallback, mixed, answer);
        if (mixed) return "mixed";
        return answer.set ? std::to_string(answer.value) : "";
    }

    std::unique_ptr<QVField> field { new QVField };
    QVObjectChunkRef ref;
    QVExecContext context;
};

} // namespace

// An empty range gets an empty run of its own; a range inside one run
// splits it in three, and setting the same range again splits nothing.
TEST(FieldChunk, RunsAreSplitOnlyAtTheRangesEnds)
{
    LoneField scene("abcdef");
    scene.SetSize(3, 3, 20);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "abc:- :20 def:-" }));

    LoneField other("abcdef");
    other.SetSize(1, 4, 20);
    EXPECT_EQ(Runs(other.Ring()), std::vector<std::string>({ "a:- bcd:20 ef:-" }));
    other.SetSize(1, 4, 24);
    EXPECT_EQ(Runs(other.Ring()), std::vector<std::string>({ "a:- bcd:24 ef:-" }));
    QVStringRef text = nullptr;
    ASSERT_TRUE(other.field->GetPlainText(0, text));
    EXPECT_EQ(Utf8(QVAutoString(text)), "abcdef");
}

// A set over a paragraph break sets the runs on both sides, the break
// counting one code unit; a start past the end acts at the very end.
TEST(FieldChunk, ASetCrossesParagraphBreaks)
{
    LoneField scene("hello\nworld\nend");
    scene.SetSize(3, 8, 18);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "hel:- lo:18", "wo:18 rld:-", "end:-" }));
    scene.SetSize(100, 200, 9);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "hel:- lo:18", "wo:18 rld:-", "end:- :9" }));
}

TEST(FieldChunk, ReadsAnswerOneValueOrMixed)
{
    LoneField scene("abc\nxyz");
    scene.SetSize(0, 2, 12);
    const uint16_t field_size = 12;
    struct Case {
        uint32_t start, finish;
        const uint16_t* fallback;
        const char* expected;
    } cases[] = {
        { 0, 2, nullptr, "12" },
        // Set against unset differs in the plain form.
        { 0, 3, nullptr, "mixed" },
        // The effective form counts unset runs as the default.
        { 0, 3, &field_size, "12" },
        { 2, 3, nullptr, "" },
        { 2, 3, &field_size, "12" },
        // Past the break the second paragraph is read from its first run.
        { 2, 7, nullptr, "" },
        { 1, 7, nullptr, "mixed" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.ReadSize(c.start, c.finish, c.fallback), c.expected)
            << c.start << " to " << c.finish;
    scene.SetSize(2, 7, 12);
    EXPECT_EQ(scene.ReadSize(0, 7), "12") << "runs that agree over two paragraphs";
}

// A range that starts on an empty run reads the run after it.
TEST(FieldChunk, AnEmptyRunAtTheStartIsPassedOver)
{
    LoneField scene("abcdef");
    scene.SetSize(3, 6, 14);
    scene.SetSize(3, 3, 30);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "abc:- :30 def:14" }));
    EXPECT_EQ(scene.ReadSize(3, 6), "14");
}

// Replacing a range: the deleted text's style goes to what replaces it,
// whole paragraphs inside the range go, the last touched joins the first,
// the runs outside the range keep their sizes and equal neighbours merge.
TEST(FieldChunk, ReplacingARangeKeepsTheStylesAround)
{
    struct Case {
        int32_t start, end;
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        { 1, 3, "X", { "a:- X:18 d:-", "ef:-", "gh:-" } },
        { 1, 6, "", { "af:-", "gh:-" } },
        { 2, 8, "-", { "a:- b-:18 gh:-" } },
        { 4, 4, "1\n2", { "a:- bc:18 d1:-", "2:-", "ef:-", "gh:-" } },
        { INT32_MAX, INT32_MAX, "!", { "a:- bc:18 d:-", "ef:-", "gh!:-" } },
        { 0, 100, "new", { "new:-" } },
    };
    for (const Case& c : cases) {
        LoneField scene("abcd\nef\ngh");
        scene.SetSize(1, 3, 18);
        EXPECT_TRUE(scene.field->ReplaceParagraphs(
            0, c.start, c.end, Text(c.text), false, QVDeleteStyle::Deleted));
        std::vector<std::string> runs = Runs(scene.Ring());
        EXPECT_EQ(runs, c.runs) << c.start << " to " << c.end << " by \"" << c.text << "\"";
    }
}
