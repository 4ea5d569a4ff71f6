// Paragraphs written as RTF: the header and its tables, paragraph and run
// formats as changes, link, metadata and background groups, escapes of
// native and UTF-16 text, and lists with their tables and labels.

#include "TextTestSupport.h"

#include "QVRtfWriter.h"

#include "QVParagraph.h"
#include "QVTextExport.h"

#include "QVListNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small rings of paragraphs in memory, writes them as RTF with QVRtfWriteParagraphs and
// compares the result with literal text. Ring owns its paragraphs until its destructor runs, so
// references from Add and run pointers are used only while it lives. Tests set styles first and
// call Rtf afterwards, because the string reflects the ring at that moment.
struct Ring {
    QVListNode* ring { nullptr };
    Ring() = default;
    explicit Ring(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) Add(line);
    }
    ~Ring() { QVParagraphRingDestroy(ring); }
    // An empty string adds a paragraph without appending a run, which lets a test append and style
    // its own runs.
    QVParagraph& Add(const std::string& utf8)
    {
        auto* paragraph = new QVParagraph;
        paragraph->AppendTo(ring);
        if (!utf8.empty()) paragraph->AppendRun(Text(utf8));
        paragraph->RemoveEmptyBlocks(nullptr);
        return *paragraph;
    }
    std::string Rtf(int32_t start = 0, int32_t end = INT32_MAX) const
    {
        std::string rtf;
        EXPECT_TRUE(QVRtfWriteParagraphs(ring, start, end, rtf));
        return rtf;
    }
};

} // namespace

TEST(QVRtfWriter, PlainParagraphs)
{
    Ring text({"abc", "d"});
    // The second paragraph repeats no font, size or colour: \pard resets paragraph properties
    // only, so the run format carries over.
    EXPECT_EQ(text.Rtf(), "{\\rtf1\\ansi {\\fonttbl{\\f0\\fnil \\fcharset0 Helvetica;}}\n"
                          "{\\colortbl;\\red0\\green0\\blue0;}\n"
                          "\\pard \\f0 \\fs21 \\cf1 abc\n"
                          "\\par \\pard d\n"
                          "}");
    // A range inside one paragraph, and an empty one, still get the header.
    EXPECT_EQ(text.Rtf(1, 2), "{\\rtf1\\ansi {\\fonttbl{\\f0\\fnil \\fcharset0 Helvetica;}}\n"
                              "{\\colortbl;\\red0\\green0\\blue0;}\n"
                              "\\pard \\f0 \\fs21 \\cf1 b\n}");
    Ring empty({""});
    // With nothing to write, the font and colour tables are left out too.
    EXPECT_EQ(empty.Rtf(0, 0), "{\\rtf1\\ansi \n}");
}

TEST(QVRtfWriter, RunFormatsAndGroups)
{
    Ring text;
    QVParagraph& paragraph = text.Add("");
    paragraph.AppendRun(Text("a"));
    QVBlock* bold = paragraph.AppendRun(Text("b"));
    bold->SetTextStyle(0x57, true);
    // RTF counts sizes in half-points: 16 is expected as \fs24, or 12 points, and the next run
    // must return to \fs21.
    bold->SetTextSize(16, true);
    QVBlock* up = paragraph.AppendRun(Text("c"));
    // A negative shift raises the text (\super), a positive one lowers it (\sub).
    up->SetShift(-3);
    QVBlock* down = paragraph.AppendRun(Text("d"));
    down->SetShift(3);
    paragraph.AppendRun(Text("e"));
    QVBlock* link = paragraph.AppendRun(Text("f"));
    link->SetLinkText(Text("go \\ there"));
    link->SetTextStyle(0x4055, true);
    QVBlock* anchor = paragraph.AppendRun(Text("g"));
    anchor->SetLinkText(Text("mark"));
    // Channels are 16-bit, so 0xFFFF becomes 255. Black holds entry 1 of the colour table, so
    // yellow is \cb2.
    QVBlockColor yellow{0xFFFF, 0xFFFF, 0};
    QVBlock* marked = paragraph.AppendRun(Text("h"));
    marked->SetBackgroundColor(&yellow);
    paragraph.AppendRun(Text("i"));
    paragraph.RemoveEmptyBlocks(nullptr);
    std::string rtf = text.Rtf();
    // Cuts off the header and tables, so the body can be compared whole.
    std::string body = rtf.substr(rtf.find("\\pard "));
    EXPECT_EQ(body, "\\pard \\f0 \\fs21 \\cf1 a\\b \\fs24 b\\b0 \\super \\fs21 c\\sub d\\nosupersub e"
                    "{\\field{\\*\\fldinst HYPERLINK \"go \\'5C there\"}{\\fldrslt f}}"
                    "{\\field{\\*\\fldinst TWANCHOR \"mark\"}{\\fldrslt g}}"
                    "{\\cb2\\chcbpat2 h}i\n}");
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue0;}"), std::string::npos);
}

TEST(QVRtfWriter, Escapes)
{
    Ring text({"a\tb\\c{}\u00e9", "\u03b1\u00e9"});
    std::string rtf = text.Rtf();
    EXPECT_NE(rtf.find("a\\'09b\\'5Cc\\'7B\\'7D\\'E9\n"), std::string::npos) << rtf;
    // U+03B1 is 945 in decimal, with "?" as the fallback character; é still fits a byte escape
    // beside it.
    EXPECT_NE(rtf.find("\\u945?\\'E9\n}"), std::string::npos) << rtf;
}

TEST(QVRtfWriter, Lists)
{
    Ring text({"one", "two", "three", "after", "again"});
    // Skipping index 3 leaves "after" plain, which splits the items into two lists.
    for (int i : {0, 1, 2, 4}) {
        QVParagraph& paragraph = [&]() -> QVParagraph& {
            QVListNode* node = text.ring;
            for (int k = 0; k < i; ++k) node = node->GetNext();
            return *static_cast<QVParagraph*>(node);
        }();
        paragraph.SetListStyle(4); // decimal
        paragraph.SetListDepth(1);
    }
    std::string rtf = text.Rtf();
    // Two separate lists of the same levels share one definition.
    EXPECT_NE(rtf.find("{\\*\\listtable{\\list\n{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1\\levelfollow0"
                       "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\f0 \\fs21 \\cf1 }\n\\listid1}\n}\n"
                       "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}\n}\n"),
        std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\listid2"), std::string::npos) << rtf;
    // \ilvl counts from zero, so depth 1 is written as \ilvl0.
    for (const char* label : {" 1.\\tab}", " 2.\\tab}", " 3.\\tab}"})
        EXPECT_NE(rtf.find(std::string("\\ls1\\ilvl0{\\listtext\\tab") + label), std::string::npos) << label;
    EXPECT_NE(rtf.find("\\par \\pard after"), std::string::npos) << rtf;
}
