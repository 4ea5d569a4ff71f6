// Text out of paragraphs and back: the iterator's events and runs over
// ranges, list numbering and labels, and the builder over plain text and
// a reader's runs and breaks.

#include "TextTestSupport.h"

#include "QVTextExport.h"

#include "QVParagraph.h"

#include "QVListNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using RunLists = std::vector<std::vector<std::string>>;

// A ring of paragraphs; "*" before a line makes it bold, and each entry of
// a line's list is a run.
struct TextRing {
    QVListNode* ring { nullptr };
    explicit TextRing(const RunLists& paragraphs)
    {
        for (const auto& runs : paragraphs) {
            auto* paragraph = new QVParagraph;
            paragraph->AppendTo(ring);
            for (const std::string& run : runs) {
                const bool bold = !run.empty() && run[0] == '*';
                QVBlock* block = paragraph->AppendRun(Text(bold ? run.substr(1) : run));
                if (bold) block->SetTextStyle(1, true);
            }
            paragraph->RemoveEmptyBlocks(nullptr);
        }
    }
    ~TextRing() { QVParagraphRingDestroy(ring); }
    QVParagraph& At(int index) const
    {
        QVListNode* node = ring;
        while (index-- > 0)
            node = node->GetNext();
        return *static_cast<QVParagraph*>(node);
    }
};

std::string Plain(const TextRing& text, int32_t start = 0, int32_t end = INT32_MAX)
{
    QVAutoString out;
    EXPECT_TRUE(QVTextExportPlainText(text.ring, start, end, out.Out()));
    return Utf8(out);
}

std::string Labelled(const TextRing& text, int32_t start = 0, int32_t end = INT32_MAX)
{
    QVAutoString out;
    EXPECT_TRUE(QVTextExportWithListLabels(text.ring, start, end, out.Out()));
    return Utf8(out);
}

// The events as "[" and "]" around runs in braces.
std::string Events(const TextRing& text, uint32_t flags, int32_t start, int32_t end)
{
    std::string events;
    QVTextExportParagraphs(
        text.ring, flags, start, end, [&](QVExportEvent event, const QVExportData& data) {
            switch (event) {
            case QVExportEvent::ParagraphBegin:
                events += "[";
                break;
            case QVExportEvent::ParagraphEnd:
                events += "]";
                break;
            case QVExportEvent::LineBreak:
                events += "/";
                break;
            default: {
                QVStringRef piece = nullptr;
                EXPECT_TRUE(QVStringCopySubstring(data.run_text,
                    QVRangeMake(uint32_t(data.run_start), uint32_t(data.run_length)), &piece));
                events += "{" + Utf8(piece) + (data.has_run_style ? "*" : "") + "}";
                QVValueRelease(piece);
            }
            }
            return true;
        });
    return events;
}

std::vector<std::string> Lines(QVListNode* ring)
{
    std::vector<std::string> lines;
    QVListNode* node = ring;
    do {
        lines.push_back(Runs(*static_cast<QVParagraph*>(node)));
        node = node->GetNext();
    } while (node != ring);
    return lines;
}

} // namespace

TEST(QVTextExport, PlainTextOverRanges)
{
    EXPECT_EQ(Plain(TextRing(RunLists { {} })), "");
    EXPECT_EQ(Plain(TextRing(RunLists { {}, {} })), "\n");
    const TextRing text({ { "ab", "*cd" }, { "ef" }, { "gh" } });
    struct Case {
        int32_t start;
        int32_t end;
        const char* text;
    } cases[] = {
        { 0, INT32_MAX, "abcd\nef\ngh" },
        // From the middle of a paragraph, and ending inside a run.
        { 1, 3, "bc" },
        { 3, 6, "d\ne" },
        { 5, INT32_MAX, "ef\ngh" },
        { 8, 9, "g" },
        // A start past the text stops at the last paragraph's end.
        { 40, 50, "" },
    };
    for (const Case& each : cases)
        EXPECT_EQ(Plain(text, each.start, each.end), each.text) << each.start;
}

TEST(QVTextExport, EventsAndRuns)
{
    TextRing text({ { "ab", "*cd", "*ef", "gh" } });
    // Without run styles every block joins one run; with them runs are cut
    // where the style changes, and like neighbours go together.
    EXPECT_EQ(Events(text, kQVExportPlainText, 0, INT32_MAX), "[{abcdefgh}]");
    EXPECT_EQ(
        Events(text, kQVExportPlainText | kQVExportRunStyles, 0, INT32_MAX), "[{ab}{cdef*}{gh}]");
    EXPECT_EQ(Events(text, kQVExportPlainText | kQVExportRunStyles, 3, 5), "[{de*}]");
    // An empty range says nothing, unless the paragraph has attributes.
    EXPECT_EQ(Events(text, kQVExportPlainText, 2, 2), "");
    text.At(0).SetTextAlign(1);
    EXPECT_EQ(Events(text, kQVExportPlainText, 2, 2), "[]");
}

TEST(QVTextExport, ListLabelsAndNumbers)
{
    auto list = [](const std::vector<int>& styles) {
        auto* text = new TextRing(RunLists(styles.size(), { "x" }));
        for (size_t index = 0; index < styles.size(); index++)
            if (styles[index] != 0) text->At(int(index)).SetListStyle(uint8_t(styles[index]));
        return std::unique_ptr<TextRing>(text);
    };
    EXPECT_EQ(Labelled(*list({ 4, 4, 4 })), "1.\tx\n2.\tx\n3.\tx");
    // A plain paragraph between restarts the count; a bullet keeps it.
    EXPECT_EQ(Labelled(*list({ 4, 4, 0, 4 })), "1.\tx\n2.\tx\nx\n1.\tx");
    EXPECT_EQ(Labelled(*list({ 4, 4, 1, 4 })), "1.\tx\n2.\tx\n\xE2\x80\xA2\tx\n3.\tx");
    EXPECT_EQ(Labelled(*list({ 2, 3, 9, 5 })), "\xE2\x97\xA6\tx\n\xE2\x96\xAA\tx\n\tx\na.\tx");

    auto restarted = list({ 4, 4, 4 });
    restarted->At(1).SetListIndex(5);
    EXPECT_EQ(Labelled(*restarted), "1.\tx\n5.\tx\n6.\tx");
    // A deeper item is indented by a tab a level and numbered on its own.
    auto nested = list({ 4, 4, 4 });
    nested->At(1).SetListDepth(2);
    EXPECT_EQ(Labelled(*nested), "1.\tx\n\t1.\tx\n2.\tx");

    // A range that starts at the third item, or inside it, numbers it as
    // the whole text does.
    auto items = list({ 4, 4, 4 });
    EXPECT_EQ(Labelled(*items, 4, INT32_MAX), "3.\tx");
    EXPECT_EQ(Labelled(*items, 5, INT32_MAX), "3.\t");
}

TEST(QVTextImport, PlainTextIsOneParagraphALine)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "", { "" } },
        { "a\nb", { "a", "b" } },
        { "a\n", { "a", "" } },
        { "\n\n", { "", "", "" } },
    };
    FakeOwner owner;
    for (const Case& each : cases) {
        QVListNode* ring = QVTextImportPlainText(&owner, Text(each.text));
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(Lines(ring), each.lines) << each.text;
        EXPECT_EQ(&static_cast<QVParagraph*>(ring)->GetOwner(), &owner);
        QVAutoString back;
        ASSERT_TRUE(QVTextExportPlainText(ring, 0, INT32_MAX, back.Out()));
        EXPECT_EQ(Utf8(back), each.text);
        QVParagraphRingDestroy(ring);
    }
}

TEST(QVTextImport, RunsAndBreaksFromAReader)
{
    FakeOwner owner;
    QVListNode* list = nullptr;
    QVTextImportRun run;
    run.text = "red";
    run.length = 3;
    run.text_color = 0x0000FF;
    run.style = 1;
    ASSERT_TRUE(QVTextImportCallback(list, &owner, nullptr, &run));
    QVTextImportRun plain;
    plain.text = " words";
    plain.length = 6;
    ASSERT_TRUE(QVTextImportCallback(list, &owner, nullptr, &plain));
    QVTextImportParagraph attributes;
    attributes.alignment = 2;
    attributes.list_style = kQVListStyleDecimal;
    attributes.list_depth = 2;
    attributes.space_above = 6;
    ASSERT_TRUE(QVTextImportCallback(list, &owner, &attributes, nullptr));
    const QVChar units[] = { 0x05D0, 0x05D1 };
    QVTextImportRun wide;
    wide.native = false;
    wide.text = units;
    wide.length = 2;
    ASSERT_TRUE(QVTextImportCallback(list, &owner, nullptr, &wide));

    EXPECT_EQ(Lines(list), (std::vector<std::string> { "red| words", "\xD7\x90\xD7\x91" }));
    auto* first = static_cast<QVParagraph*>(list);
    const QVBlockColor* color = first->GetBlocks()->GetTextColor();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->red, 0xFFFF);
    EXPECT_EQ(color->blue, 0);
    uint16_t style = 0;
    EXPECT_TRUE(first->GetBlocks()->GetOwnTextStyle(style));
    EXPECT_EQ(style, 1);
    QVParagraph& second = *first->GetNextParagraph();
    EXPECT_EQ(second.GetEffectiveTextAlign(), 2);
    EXPECT_EQ(second.GetEffectiveListDepth(), 2);
    EXPECT_EQ(second.GetSpaceAbove(), 6);
    ASSERT_TRUE(ParagraphIsSound(*first));
    ASSERT_TRUE(ParagraphIsSound(second));

    // The reader's append forms: a styled run, then a paragraph.
    QVBlockStyle bold;
    bold.present = kQVBlockStyleTextStyle;
    bold.text_style = 1;
    ASSERT_TRUE(QVTextImportAppendRun(list, "!", 1, true, bold));
    QVParagraphStyle centred;
    centred.present[0] = kQVParagraphStyleTextAlign;
    centred.text_align = 1;
    ASSERT_TRUE(QVTextImportAppendParagraph(list, &owner, &centred));
    EXPECT_EQ(Lines(list), (std::vector<std::string> { "red| words", "\xD7\x90\xD7\x91|!", "" }));
    EXPECT_EQ(static_cast<QVParagraph*>(list->GetPrev())->GetEffectiveTextAlign(), 1);
    QVParagraphRingDestroy(list);
}
