// RTF, HTML and styled-text arrays read into paragraphs: breaks, runs and
// their styles, code pages and entities, lists, links, tables, the errors
// that stop a reading with what was read kept, round trips through the
// writers, and the writer's RTF read by another program.

#include "TextTestSupport.h"

#include "QVHtmlReader.h"
#include "QVHtmlWriter.h"
#include "QVRtfReader.h"
#include "QVRtfWriter.h"
#include "QVStyledArray.h"

#include "QVParagraph.h"
#include "QVTextExport.h"
#include "QVTextRings.h"

#include "QVArray.h"
#include "QVListNode.h"
#include "QVNumber.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A ring read by one of the readers, destroyed with the test.
struct Read {
    // Destroying the ring in the destructor's body comes before the members go, so the paragraphs
    // are torn down while the owner they point to still exists.
    FakeOwner owner;
    // Starts null. ReadRtf and AppendTo fill it through a reference, the HTML and array tests
    // assign it from a reader's result. From then on this struct owns the paragraphs.
    QVListNode* ring { nullptr };
    ~Read() { QVParagraphRingDestroy(ring); }

    // The pointers are borrowed from the ring in ring order and are valid only as long as this
    // Read lives.
    std::vector<QVParagraph*> Paragraphs() const
    {
        std::vector<QVParagraph*> all;
        QVEachParagraph(ring, [&](QVParagraph& paragraph) {
            all.push_back(&paragraph);
            return true;
        });
        return all;
    }
    // The paragraphs' runs, "/" between paragraphs.
    std::string Text() const
    {
        // The result uses the notation of all expected texts here: "|" between runs, from Runs,
        // and "/" between paragraphs.
        std::string text;
        for (QVParagraph* paragraph : Paragraphs()) {
            // Testing the text alone would lose a leading empty paragraph. With an empty first
            // paragraph and "b" second, the text is still empty at "b", so the comparison with the
            // front paragraph supplies the slash and gives "/b".
            if (!text.empty() || paragraph != Paragraphs().front()) text += '/';
            text += Runs(*paragraph);
        }
        return text;
    }
    // Both indexes count from zero. A paragraph index past the end throws from at(), but blocks
    // form a circle, so a run index past the last one wraps round to an earlier run. Check Text()
    // first to know how many runs there are.
    QVBlockStyle Style(size_t paragraph, int32_t run) const
    {
        QVBlock* block = Paragraphs().at(paragraph)->GetBlocks();
        for (int32_t i = 0; i < run; i++) block = block->GetNextBlock();
        QVBlockStyle style;
        block->ExportStyle(style);
        return style;
    }
    QVParagraphStyle ParagraphStyle(size_t paragraph) const
    {
        QVParagraphStyle style;
        Paragraphs().at(paragraph)->ExportStyle(style);
        return style;
    }
};

// Returns the reader's error code, 0 for a complete reading. The ring grows callback by callback,
// so after an error it still holds the paragraphs and runs delivered before it.
uint32_t ReadRtf(Read& x_read, const std::string& rtf)
{
    uint32_t error = 0;
    // A reference, not a copy: the callback changes the ring's head through it, and the destructor
    // must find that head in x_read.
    QVListNode*& list = x_read.ring;
    error = QVRtfImport(reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()),
        [&](const QVTextImportParagraph* paragraph, const QVTextImportRun* run) {
            return QVTextImportCallback(list, &x_read.owner, paragraph, run);
        });
    // An import that delivered nothing leaves the ring null. One more call with neither paragraph
    // nor run goes through the same callback, because Text() and the other accessors need a ring
    // to walk.
    if (list == nullptr) QVTextImportCallback(list, &x_read.owner, nullptr, nullptr);
    return error;
}

// Returns void because a fatal gtest assertion needs that. A failure leaves only this helper, and
// the calling test goes on. With both flags false, the bytes C3 A9 read as two characters until a
// meta names utf-8.
void ReadHtml(Read& x_read, const std::string& html)
{
    x_read.ring = QVHtmlReadParagraphs(
        &x_read.owner, reinterpret_cast<const uint8_t*>(html.data()), uint32_t(html.size()), false, false);
    ASSERT_NE(x_read.ring, nullptr);
}

std::string LinkOf(const QVBlockStyle& style)
{
    return (style.present & kQVBlockStyleLinkText) != 0 ? Utf8(style.link_text) : "";
}

} // namespace

struct RtfTextCase {
    const char* rtf;
    const char* text;
};

TEST(QVRtfReader, ParagraphsAndCharacters)
{
    const RtfTextCase cases[] = {
        { "{\\rtf1\\ansi hello}", "hello" },
        { "{\\rtf1 a\\par b}", "a/b" },
        { "{\\rtf1 a\\par}", "a" },
        { "{\\rtf1 a\\par\\par b}", "a//b" },
        { "{\\rtf1 a\\line b}", "a/b" },
        { "{\\rtf1 caf\\'e9}", "café" },
        { "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Cyr;}}\\f0 \\'e9}", "й" },
        { "{\\rtf1 \\u8364?x}", "€x" },
        { "{\\rtf1\\uc2 \\u8364 ab c}", "€ c" },
        { "{\\rtf1 {\\u8364}x}", "€x" },
        { "{\\rtf1 a\\tab b\\bullet\\lquote\\rdblquote}", "a\tb•‘”" },
        { "{\\rtf1 a\\cell b\\cell\\row c\\cell d\\cell\\row}", "a\tb/c\td" },
        { "{\\rtf1 {\\*\\generator x;}{\\info{\\title t}}kept}", "kept" },
        { "{\\rtf1 a\\u8232?b}", "a/b" },
        { "{\\rtf1 \\{\\}\\\\}", "{}\\" },
        // A "bin" without a count delivers nothing; past the input, what is there.
        { "{\\rtf1 a\\bin b}", "ab" },
        { "{\\rtf1 a\\bin99 bc", "abc" },
    };
    for (const RtfTextCase& entry : cases) {
        Read read;
        // The error code is dropped here, since this table is about text only. The error codes
        // have a table of their own.
        ReadRtf(read, entry.rtf);
        EXPECT_EQ(read.Text(), entry.text) << entry.rtf;
    }
}

TEST(QVRtfReader, RunFormats)
{
    Read read;
    EXPECT_EQ(ReadRtf(read,
                  "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b bold\\b0 plain\\fs24 big\\super up"
                  "\\nosupersub \\cf1 red\\plain\\i it}"),
        0u);
    EXPECT_EQ(read.Text(), "bold|plain|big|up|red|it");
    // The low four bits hold the weight: 7 for bold, 5 for normal.
    EXPECT_EQ(read.Style(0, 0).text_style & 0xF, 7);
    EXPECT_EQ(read.Style(0, 1).text_style & 0xF, 5);
    // \fs counts half points: 24 is 12 points, which at 96 dots to the inch is 12 * 96 / 72 = 16.
    EXPECT_EQ(read.Style(0, 2).text_size, 16);
    // Superscript is a negative shift. The HTML "sup" element must give the same -4.
    EXPECT_EQ(read.Style(0, 3).shift, -4);
    // \cf1 picks the entry after the empty first one. The mask keeps the three colour bytes, red
    // highest, and leaves the top byte out of the comparison.
    EXPECT_EQ(read.Style(0, 4).text_color & 0xFFFFFF, 0xFF0000u);
    // 0x100 is the italic bit.
    EXPECT_NE(read.Style(0, 5).text_style & 0x100, 0);
    // An empty first colour entry is the automatic colour: "cf0" sets none.
    Read automatic;
    ReadRtf(automatic, "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf0 a}");
    EXPECT_EQ(automatic.Style(0, 0).present & kQVBlockStyleTextColor, 0u);
}

TEST(QVRtfReader, FieldsGiveLinksAndMetadata)
{
    Read read;
    ReadRtf(read,
        "{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}"
        "{\\field{\\*\\fldinst TWANCHOR \"mark\"}{\\fldrslt anchor}}"
        "{\\field{\\*\\fldinst TWMETADATA \"m1\"}{\\fldrslt meta}}b}");
    EXPECT_EQ(read.Text(), "a|link|anchor|meta|b");
    EXPECT_EQ(LinkOf(read.Style(0, 1)), "http://x");
    // 0x4000 separates a link that leads somewhere from a mere anchor. Both keep their target or
    // name in link_text, so only this bit tells HYPERLINK from TWANCHOR.
    EXPECT_NE(read.Style(0, 1).text_style & 0x4000, 0);
    EXPECT_EQ(LinkOf(read.Style(0, 2)), "mark");
    EXPECT_EQ(read.Style(0, 2).text_style & 0x4000, 0);
    EXPECT_EQ(Utf8(read.Style(0, 3).metadata), "m1");
    // The text after the field must not inherit its link.
    EXPECT_EQ(LinkOf(read.Style(0, 4)), "");
}

TEST(QVRtfReader, ParagraphAttributes)
{
    Read read;
    ReadRtf(read, "{\\rtf1 \\pard\\qc\\li400\\fi-200\\sb100 a\\par\\pard b}");
    ASSERT_EQ(read.Paragraphs().size(), 2u);
    // Distances arrive in twips, twenty to the point, and are stored in points: 400 gives 20, -200
    // gives -10 and 100 gives 5. Unlike \fs sizes, they are not scaled by 4/3. The alignment 1
    // comes from \qc.
    const QVParagraphStyle first = read.ParagraphStyle(0);
    EXPECT_EQ(first.text_align, 1);
    EXPECT_EQ(first.left_indent, 20);
    EXPECT_EQ(first.first_indent, -10);
    EXPECT_EQ(first.space_above, 5);
    // \pard resets everything, so the second paragraph must have no attributes record at all, not
    // one filled with defaults.
    EXPECT_EQ(read.Paragraphs()[1]->GetAttributes(), nullptr);
}

struct RtfErrorCase {
    const char* rtf;
    uint32_t error;
    const char* kept;
};

TEST(QVRtfReader, ErrorsStopAndKeepWhatWasRead)
{
    // These two strings are named locals because the table below stores only their character
    // pointers. Temporaries would be gone before the loop reads them.
    const std::string long_word = "{\\rtf1 a\\" + std::string(32, 'x') + " b}";
    const std::string long_number = "{\\rtf1 a\\fs12345678901234567890 b}";
    // In each case the bad spot comes right after some text, and nothing beyond it may appear: "
    // lost" follows one closing brace too many, and " b" follows the faulty control word.
    const RtfErrorCase cases[] = {
        { "{\\rtf1 kept}} lost", kQVRtfErrorUnbalancedGroup, "kept" },
        { "{\\rtf1 a\\'zz b}", kQVRtfErrorHexDigit, "a" },
        { "{\\rtf1 a\\", kQVRtfErrorEndOfInput, "a" },
        { long_word.c_str(), kQVRtfErrorWordTooLong, "a" },
        { long_number.c_str(), kQVRtfErrorParameterTooLong, "a" },
    };
    for (const RtfErrorCase& entry : cases) {
        Read read;
        EXPECT_EQ(ReadRtf(read, entry.rtf), entry.error) << entry.rtf;
        EXPECT_EQ(read.Text(), entry.kept) << entry.rtf;
    }
}

TEST(QVRtfReader, ReadsBackWhatTheWriterWrote)
{
    Read source;
    // The ring takes the paragraphs over, so source's destructor frees them. The owner is set
    // before any text goes in.
    for (const char* line : { "one", "two", "three" }) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(&source.owner);
        paragraph->AppendTo(source.ring);
        paragraph->AppendRun(Text(line));
        paragraph->SetListStyle(kQVListStyleDecimal);
    }
    // The ring pointer is the first paragraph, not the last one appended, so this run joins "one"
    // and makes "one| x".
    QVBlock* link = static_cast<QVParagraph*>(source.ring)->AppendRun(Text(" x"));
    link->SetLinkText(Text("target"));
    std::string rtf;
    // The range 0 to INT32_MAX takes in the whole ring, whatever its length.
    ASSERT_TRUE(QVRtfWriteParagraphs(source.ring, 0, INT32_MAX, rtf));
    Read read;
    EXPECT_EQ(ReadRtf(read, rtf), 0u);
    EXPECT_EQ(read.Text(), "one| x/two/three");
    for (QVParagraph* paragraph : read.Paragraphs()) EXPECT_EQ(paragraph->GetEffectiveListStyle(), kQVListStyleDecimal);
    EXPECT_EQ(LinkOf(read.Style(0, 1)), "target");
    // Writing the reread ring must give the same bytes. That catches a lost attribute which the
    // text, list and link checks above do not look at.
    std::string again;
    ASSERT_TRUE(QVRtfWriteParagraphs(read.ring, 0, INT32_MAX, again));
    EXPECT_EQ(again, rtf);
}

struct HtmlTextCase {
    const char* html;
    const char* text;
};

TEST(QVHtmlReader, ParagraphsAndText)
{
    // A line feed is a space in running text, nothing between two paragraphs, and a paragraph
    // break inside "pre". An empty "p" directly before another leaves no paragraph. &#150; is read
    // by its Windows-1252 meaning, an en dash, not as a control character. An unknown entity and a
    // lone ampersand stay as typed. Text in a list before its first item is dropped. An image is
    // represented by the character in its "char" attribute.
    const HtmlTextCase cases[] = {
        { "plain text", "plain text" },
        { "two\nwords", "two words" },
        { "<p>a</p>\n<p>b</p>", "a/b" },
        { "<p>a</p>after", "a/after" },
        { "<p><p>a", "a" },
        { "<pre>a\n\nb</pre>", "a//b" },
        { "a<br>b", "a/b" },
        { "&eacute;&#233;&#xe9;&#150;", "ééé–" },
        { "&bogus; & x", "&bogus; & x" },
        { "a<!-- note -->b", "ab" },
        { "<ul>dropped<li>one</li><li>two</li></ul>", "one/two" },
        { "<h1>Title</h1>body", "Title/body" },
        { "<img src=\"pic\" char=\"*\">", "*" },
        { "", "" },
        { "<p unterminated", "" },
    };
    for (const HtmlTextCase& entry : cases) {
        Read read;
        // Even the empty input and the unterminated tag must yield a ring, since ReadHtml asserts
        // one. Their expected "" is therefore one empty paragraph.
        ReadHtml(read, entry.html);
        EXPECT_EQ(read.Text(), entry.text) << entry.html;
    }
}

TEST(QVHtmlReader, InlineStyles)
{
    Read read;
    ReadHtml(read,
        "<font size=\"18\">a</font><font size=\"+1\">b</font><font size=\"-1\">c</font>"
        "<font size=\"-9\">d</font><a href=\"h\">e</a><a name=\"n\">f</a><b><i>g</i></b>"
        "<sup>h</sup><font color=\"#00FF00\">i</font>");
    EXPECT_EQ(read.Text(), "a|b|c|d|e|f|g|h|i");
    EXPECT_EQ(read.Style(0, 0).text_size, 18);
    // Signed sizes are steps, not differences in the unit of size="18": "+1" gives 17 and "-1"
    // gives 12, five apart.
    EXPECT_EQ(read.Style(0, 1).text_size, 17);
    EXPECT_EQ(read.Style(0, 2).text_size, 12);
    // A relative size below nothing is ignored.
    EXPECT_EQ(read.Style(0, 3).present & kQVBlockStyleTextSize, 0u);
    EXPECT_EQ(LinkOf(read.Style(0, 4)), "h");
    EXPECT_NE(read.Style(0, 4).text_style & 0x4000, 0);
    EXPECT_EQ(LinkOf(read.Style(0, 5)), "n");
    EXPECT_EQ(read.Style(0, 5).text_style & 0x4000, 0);
    // Compared whole, without a mask, so a stray bit fails too: 0x57 is the bold style the writer
    // tests set, and 0x100 adds italic.
    EXPECT_EQ(read.Style(0, 6).text_style, 0x157);
    EXPECT_EQ(read.Style(0, 7).shift, -4);
    EXPECT_EQ(read.Style(0, 8).text_color & 0xFFFFFF, 0x00FF00u);
}

TEST(QVHtmlReader, Lists)
{
    Read read;
    ReadHtml(read, "<ul><li>a<p>more</li><li>b</li></ul><ol start=\"5\"><li>c</li><li value=\"9\">d</li></ol>");
    EXPECT_EQ(read.Text(), "a/more/b/c/d");
    const std::vector<QVParagraph*> paragraphs = read.Paragraphs();
    // Fatal, because the lines below index the vector without a bounds check.
    ASSERT_EQ(paragraphs.size(), 5u);
    EXPECT_EQ(paragraphs[0]->GetEffectiveListStyle(), kQVListStyleDisc);
    // A second paragraph inside one item belongs to the list but is no new item, which the skip
    // style records.
    EXPECT_EQ(paragraphs[1]->GetEffectiveListStyle(), kQVListStyleSkip);
    EXPECT_EQ(paragraphs[2]->GetEffectiveListStyle(), kQVListStyleDisc);
    EXPECT_EQ(paragraphs[3]->GetEffectiveListStyle(), kQVListStyleDecimal);
    // "start" numbers the first item, and "value" overrides the number of its own item.
    EXPECT_EQ(read.ParagraphStyle(3).list_index, 5);
    EXPECT_EQ(read.ParagraphStyle(4).list_index, 9);
}

TEST(QVHtmlReader, AMetaThatNamesACharsetSwitchesUtf8)
{
    // The switch works from the meta onward and does not reach back: in the first case the same
    // two bytes give "Ã©" before it and "é" after it.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        { "\xC3\xA9<meta charset=\"UTF-8\">\xC3\xA9", "Ã©é" },
        { "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\xC3\xA9", "é" },
        // A meta naming no charset leaves the mode as it was.
        { "<meta charset=\"utf-8\"><meta name=\"generator\" content=\"Writer\">\xC3\xA9", "é" },
        { "<meta name=\"description\" content=\"x\">\xC3\xA9", "Ã©" },
        // One naming another charset turns UTF-8 off.
        { "<meta charset=\"utf-8\"><meta content=\"text/html; charset=windows-1252\">\xC3\xA9",
            "Ã©" },
        { "<meta charset=\"utf-8\"><meta charset=\"\">\xC3\xA9", "Ã©" },
    };
    for (const auto& c : cases) {
        // Placed before the read, so a failed assertion inside ReadHtml also names the input.
        SCOPED_TRACE(c.html);
        Read read;
        ReadHtml(read, c.html);
        EXPECT_EQ(read.Text(), c.text);
    }
}

TEST(QVHtmlReader, ReadsBackWhatTheWriterWrote)
{
    Read source;
    auto* paragraph = new QVParagraph;
    paragraph->SetOwner(&source.owner);
    paragraph->AppendTo(source.ring);
    paragraph->AppendRun(Text("plain "));
    paragraph->AppendRun(Text("bold"))->SetTextStyle(0x57, true);
    paragraph->SetTextAlign(2);
    paragraph->SetLeftIndent(12);
    auto* second = new QVParagraph;
    second->SetOwner(&source.owner);
    second->AppendTo(source.ring);
    // Characters that are markup in HTML. They come back intact only if the writer escapes them
    // and the reader decodes them.
    second->AppendRun(Text("caf\xC3\xA9 & <x>"));
    std::string html;
    ASSERT_TRUE(QVHtmlWriteParagraphs(source.ring, 0, INT32_MAX, false, html));
    Read read;
    ReadHtml(read, html);
    // The space at the end of "plain " sits right before a style change and must not be collapsed
    // away.
    EXPECT_EQ(read.Text(), "plain |bold/café & <x>");
    EXPECT_EQ(read.ParagraphStyle(0).text_align, 2);
    EXPECT_EQ(read.ParagraphStyle(0).left_indent, 12);
    std::string again;
    ASSERT_TRUE(QVHtmlWriteParagraphs(read.ring, 0, INT32_MAX, false, again));
    EXPECT_EQ(again, html);
}

TEST(QVHtmlReader, ListsReadBackAsWritten)
{
    Read source;
    // Covers a marked item, a continuation without a marker, a deeper list of another kind, and a
    // plain paragraph that must end all lists. The depth given for "after" is neither set nor
    // compared.
    const struct {
        const char* text;
        uint8_t style;
        uint8_t depth;
    } items[] = { { "a", kQVListStyleDisc, 1 }, { "more", kQVListStyleSkip, 1 },
        { "b", kQVListStyleDecimal, 2 }, { "after", kQVListStyleNone, 1 } };
    for (const auto& item : items) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(&source.owner);
        paragraph->AppendTo(source.ring);
        paragraph->AppendRun(Text(item.text));
        if (item.style != kQVListStyleNone) {
            paragraph->SetListStyle(item.style);
            paragraph->SetListDepth(item.depth);
        }
    }
    std::string html;
    ASSERT_TRUE(QVHtmlWriteParagraphs(source.ring, 0, INT32_MAX, false, html));
    Read read;
    ReadHtml(read, html);
    // Fatal, because the loop below pairs paragraphs with items by index.
    ASSERT_EQ(read.Text(), "a/more/b/after") << html;
    const std::vector<QVParagraph*> paragraphs = read.Paragraphs();
    for (size_t index = 0; index < paragraphs.size(); index++) {
        EXPECT_EQ(paragraphs[index]->GetEffectiveListStyle(), items[index].style) << index;
        if (items[index].style != kQVListStyleNone) {
            EXPECT_EQ(paragraphs[index]->GetEffectiveListDepth(), items[index].depth) << index;
        }
    }
}

namespace {

// Consumes the caller's reference to each element and returns an array the caller must release.
// Stored indexes begin at 1, so elements[0] goes to index 1. The checks are non-fatal because the
// function returns a value.
QVArrayRef Sequence(std::vector<QVArrayRef> elements)
{
    QVArrayRef array = nullptr;
    EXPECT_TRUE(QVArrayCreateMutable(&array));
    for (size_t i = 0; i < elements.size(); i++) {
        EXPECT_TRUE(QVArrayStoreValueAtIndex(array, uint32_t(i + 1), elements[i]));
        QVValueRelease(elements[i]);
    }
    return array;
}

// Builds a run keyed by "text", with a nested "style" array only when a font is given. The caller
// owns the result, which Sequence takes over.
QVArrayRef RunArray(const char* text, const char* font = nullptr)
{
    QVArrayRef run = nullptr;
    EXPECT_TRUE(QVArrayCreateMutable(&run));
    QVArrayStoreValue(run, false, QVNAME("text"), Text(text));
    if (font != nullptr) {
        QVArrayRef style = nullptr;
        EXPECT_TRUE(QVArrayCreateMutable(&style));
        QVArrayStoreValue(style, false, QVNAME("textFont"), Text(font));
        QVArrayStoreValue(run, false, QVNAME("style"), style);
        // The run holds the style from here on, so the local reference is given up.
        QVValueRelease(style);
    }
    return run;
}

} // namespace

TEST(QVStyledArray, BareRunsSplitAtLineFeeds)
{
    // The elements are runs without an enclosing paragraph. The line feed ends the first paragraph
    // after "a", and "c" continues the one that "b" began, hence "a/b|c".
    QVAutoValue<QVArrayRef> array(Sequence({ RunArray("a\nb", "Courier,bold"), RunArray("c") }));
    Read read;
    read.ring = QVStyledArrayRead(&read.owner, array.Get());
    ASSERT_NE(read.ring, nullptr);
    EXPECT_EQ(read.Text(), "a/b|c");
    // Only the part of "textFont" before the comma is the font's name.
    EXPECT_EQ(Utf8(QVNameGetString(read.Style(0, 0).font_name)), "Courier");
}

TEST(QVStyledArray, NonSequencesGiveNothing)
{
    QVArrayRef keyed = nullptr;
    ASSERT_TRUE(QVArrayCreateMutable(&keyed));
    // An array keyed by a name instead of by 1, 2, 3 is not a sequence, so the reader must refuse
    // it. The empty array below must give null too.
    QVArrayStoreValue(keyed, false, QVNAME("a"), Text("x"));
    FakeOwner owner;
    EXPECT_EQ(QVStyledArrayRead(&owner, keyed), nullptr);
    QVValueRelease(keyed);
    EXPECT_EQ(QVStyledArrayRead(&owner, kQVEmptyArray), nullptr);
}

TEST(QVStyledArray, WritesAndReadsBack)
{
    Read source;
    auto* paragraph = new QVParagraph;
    paragraph->SetOwner(&source.owner);
    paragraph->AppendTo(source.ring);
    // Components are 16 bits wide here but 8 bits in text_color, so 0xFFFF blue reads back as
    // 0x0000FF.
    const QVBlockColor red { 0xFFFF, 0, 0 };
    const QVBlockColor blue { 0, 0, 0xFFFF };
    paragraph->AppendRun(Text("red"))->SetTextColor(&red);
    paragraph->AppendRun(Text("blue"))->SetTextColor(&blue);
    paragraph->SetListIndex(4);
    QVArrayRef array = nullptr;
    ASSERT_TRUE(QVStyledArrayWrite(source.ring, 0, INT32_MAX, false, false, array));
    // The writer hands over a reference. This holder releases it at the end of the test, while the
    // values fetched below are only borrowed.
    QVAutoValue<QVArrayRef> held(array);
    EXPECT_EQ(QVArrayGetCount(array), 1u);
    QVValueRef first = nullptr;
    ASSERT_TRUE(QVArrayFetchValueAtIndex(array, 1, &first));
    QVValueRef runs = nullptr;
    ASSERT_TRUE(QVArrayFetchValue(static_cast<QVArrayRef>(first), false, QVNAME("runs"), &runs));
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(runs)), 2u);
    Read read;
    read.ring = QVStyledArrayRead(&read.owner, array);
    ASSERT_NE(read.ring, nullptr);
    EXPECT_EQ(read.Text(), "red|blue");
    EXPECT_EQ(read.Style(0, 1).text_color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(read.ParagraphStyle(0).list_index, 4);
    // An empty paragraph writes one paragraph with no runs.
    Read empty;
    auto* blank = new QVParagraph;
    blank->SetOwner(&empty.owner);
    blank->AppendTo(empty.ring);
    QVArrayRef none = nullptr;
    ASSERT_TRUE(QVStyledArrayWrite(empty.ring, 0, INT32_MAX, false, false, none));
    QVAutoValue<QVArrayRef> held_none(none);
    EXPECT_EQ(QVArrayGetCount(none), 1u);
}

namespace {

// The writer's test document: accented and Greek letters, braces and a
// backslash, a bold run.
void OutsideDocument(Read& x_source)
{
    const char* const lines[] = { "one two caf\xC3\xA9 \xCE\xB1", "{braces} \\ back", "last" };
    for (const char* line : lines) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(&x_source.owner);
        paragraph->AppendTo(x_source.ring);
        paragraph->AppendRun(Text(line));
    }
    // Goes to the first line, because the ring pointer is the first paragraph.
    static_cast<QVParagraph*>(x_source.ring)->AppendRun(Text(" bold"))->SetTextStyle(0x57, true);
}

// What a program prints for the bytes, given as a file at the end of its
// command line.
std::string RunOn(const std::string& command, const std::string& bytes)
{
    // Must be a writable array: mkstemp replaces the X's in place with the name it chose.
    char path[] = "/tmp/qv-outside-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) return std::string();
    // A short write counts as a failure, so the program never runs on a truncated document.
    const bool written = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(file);
    std::string output;
    // Error output is discarded so that a program's warnings cannot mix into the text compared.
    FILE* pipe = written ? popen((command + " " + path + " 2>/dev/null").c_str(), "r") : nullptr;
    if (pipe != nullptr) {
        char buffer[4096];
        size_t count = 0;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        pclose(pipe);
    }
    // Reached on every path once the file exists, so no temporary file stays behind.
    unlink(path);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

} // namespace

// Other readers of RTF and HTML give the plain text of what the writers
// wrote: unrtf after its header, in Latin-1 with "?" for what Latin-1
// lacks; pandoc in UTF-8 with a blank line between paragraphs.
TEST(QVRtfWriter, AnOutsideReaderGetsThePlainText)
{
    if (access("/usr/bin/unrtf", X_OK) != 0) GTEST_SKIP() << "unrtf is not installed";
    Read source;
    OutsideDocument(source);
    std::string rtf;
    ASSERT_TRUE(QVRtfWriteParagraphs(source.ring, 0, INT32_MAX, rtf));
    const std::string output = RunOn("/usr/bin/unrtf --text", rtf);
    const size_t rule = output.find("-----------------\n");
    ASSERT_NE(rule, std::string::npos) << output;
    // The rule is 17 dashes and a line feed, 18 characters, and the text starts right after it. In
    // Latin-1 "é" is the single byte E9, and the Greek alpha becomes "?".
    EXPECT_EQ(output.substr(rule + 18), "one two caf\xE9 ? bold\n{braces} \\ back\nlast");
}

TEST(QVRtfWriter, PandocGetsThePlainText)
{
    if (access("/usr/bin/pandoc", X_OK) != 0) GTEST_SKIP() << "pandoc is not installed";
    Read source;
    OutsideDocument(source);
    std::string rtf;
    ASSERT_TRUE(QVRtfWriteParagraphs(source.ring, 0, INT32_MAX, rtf));
    EXPECT_EQ(RunOn("/usr/bin/pandoc -f rtf -t plain", rtf),
        "one two caf\xC3\xA9 \xCE\xB1 bold\n\n{braces} \\ back\n\nlast");
}

TEST(QVHtmlWriter, PandocGetsThePlainText)
{
    if (access("/usr/bin/pandoc", X_OK) != 0) GTEST_SKIP() << "pandoc is not installed";
    Read source;
    OutsideDocument(source);
    std::string html;
    ASSERT_TRUE(QVHtmlWriteParagraphs(source.ring, 0, INT32_MAX, false, html));
    EXPECT_EQ(RunOn("/usr/bin/pandoc -f html -t plain", html),
        "one two caf\xC3\xA9 \xCE\xB1 bold\n\n{braces} \\ back\n\nlast");
}

namespace {

// An unreadable file gives an empty string instead of a failure, so the caller has to check what
// it got.
std::string OfficeFixture(const char* name)
{
    FILE* file = fopen((std::string(QV_OFFICE_FIXTURE_DIR) + "/" + name).c_str(), "rb");
    std::string bytes;
    if (file == nullptr) return bytes;
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    fclose(file);
    return bytes;
}

// The paragraphs' texts, a line feed between them.
std::string Lines(const Read& read)
{
    // Uses whole paragraph texts without run marks, because a plain-text export knows no runs.
    std::string lines;
    for (QVParagraph* paragraph : read.Paragraphs()) {
        if (paragraph != read.Paragraphs().front()) lines += '\n';
        lines += Utf8(paragraph->GetText());
    }
    return lines;
}

// The style of the run whose text is the one given, in any paragraph.
bool RunStyle(const Read& read, const std::string& text, QVBlockStyle& r_style)
{
    for (QVParagraph* paragraph : read.Paragraphs()) {
        QVBlock* head = paragraph->GetBlocks();
        QVBlock* block = head;
        do {
            QVStringRef piece = nullptr;
            if (QVStringCopySubstring(paragraph->GetText(),
                    QVRangeMake(uint32_t(block->GetIndex()), uint32_t(block->GetSize())), &piece)) {
                // Compared before the release, since piece is an owned copy that must be freed
                // whether or not it matches.
                const bool found = Utf8(piece) == text;
                QVValueRelease(piece);
                if (found) {
                    block->ExportStyle(r_style);
                    return true;
                }
            }
            block = block->GetNextBlock();
        } while (block != head);
    }
    return false;
}

} // namespace

// A word processor's own RTF and HTML of one styled document
// (tools/make-office-fixtures.sh) read as the text of its own plain-text
// export, paragraph for paragraph, with the runs' bold, italic, underline
// and colour.
TEST(QVTextReaders, AWordProcessorsRtfAndHtmlGiveItsTextExport)
{
    std::string expected = OfficeFixture("styled.txt");
    ASSERT_FALSE(expected.empty());
    // The export may begin with a UTF-8 byte order mark, which is no part of the text.
    if (expected.compare(0, 3, "\xEF\xBB\xBF") == 0) expected.erase(0, 3);
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();

    Read rtf;
    EXPECT_EQ(ReadRtf(rtf, OfficeFixture("styled.rtf")), 0u);
    // The HTML's body, as UTF-8: the reader takes the text of a head's
    // "style" element for text.
    std::string document = OfficeFixture("styled.html");
    const size_t head_end = document.find("</head>");
    ASSERT_NE(head_end, std::string::npos);
    // "</head>" is 7 characters long, so the rest starts right behind it.
    document.erase(0, head_end + 7);
    Read html;
    // Cutting the head also removes any meta there that names the charset, so UTF-8 has to be
    // requested in the call. ReadHtml's defaults would split each accented letter in two.
    html.ring = QVHtmlReadParagraphs(&html.owner, reinterpret_cast<const uint8_t*>(document.data()),
        uint32_t(document.size()), true, true);
    ASSERT_NE(html.ring, nullptr);
    for (const Read* read : { &rtf, &html }) {
        SCOPED_TRACE(read == &rtf ? "rtf" : "html");
        EXPECT_EQ(Lines(*read), expected);
        QVBlockStyle style;
        // One style variable serves all four words. The fatal assertions stop the test before a
        // failed search could leave the previous word's style to be checked.
        ASSERT_TRUE(RunStyle(*read, "bold", style));
        EXPECT_EQ(style.text_style & kQVTextStyleWeightMask, 7);
        ASSERT_TRUE(RunStyle(*read, "italic", style));
        EXPECT_NE(style.text_style & kQVTextStyleItalic, 0);
        ASSERT_TRUE(RunStyle(*read, "underlined", style));
        EXPECT_NE(style.text_style & kQVTextStyleUnderline, 0);
        ASSERT_TRUE(RunStyle(*read, "red", style));
        EXPECT_NE(style.present & kQVBlockStyleTextColor, 0u);
        EXPECT_EQ(style.text_color & 0xFFFFFF, 0xC00000u);
    }
}
