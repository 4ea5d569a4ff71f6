// Paragraphs written as the engine's HTML: paragraph tags, the nesting of
// the inline tags and what closes them, character references in text and
// attributes, images, and list levels with their items.

#include "TextTestSupport.h"

#include "QVHtmlWriter.h"

#include "QVParagraph.h"
#include "QVTextExport.h"

#include "QVListNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns its paragraphs through the ring head, which is null until the first Add. Use it in place,
// since a copy would hold the same head.
struct Ring {
    QVListNode* ring { nullptr };
    Ring() = default;
    explicit Ring(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            QVParagraph& paragraph = Add();
            // An empty string adds a paragraph without a run, so Ring({""}) holds one empty
            // paragraph and is not an empty ring.
            if (!line.empty()) paragraph.AppendRun(Text(line));
            paragraph.RemoveEmptyBlocks(nullptr);
        }
    }
    ~Ring() { QVParagraphRingDestroy(ring); }
    QVParagraph& Add()
    {
        auto* paragraph = new QVParagraph;
        // No other line assigns ring, so AppendTo must also set the head when it takes the first
        // paragraph.
        paragraph->AppendTo(ring);
        return *paragraph;
    }
    QVParagraph& At(int index) const
    {
        QVListNode* node = ring;
        while (index-- > 0) node = node->GetNext();
        return *static_cast<QVParagraph*>(node);
    }
    std::string Html(bool effective = false) const
    {
        std::string html;
        // The span from 0 to INT32_MAX takes in the whole text.
        EXPECT_TRUE(QVHtmlWriteParagraphs(ring, 0, INT32_MAX, effective, html));
        return html;
    }
};

} // namespace

TEST(QVHtmlWriter, Paragraphs)
{
    EXPECT_EQ(Ring({""}).Html(), "<p></p>");
    EXPECT_EQ(Ring({"one", "two"}).Html(), "<p>one</p>\n<p>two</p>");
}

TEST(QVHtmlWriter, CharacterReferences)
{
    // The accented letter and the euro sign are written by name, the others by decimal code:
    // U+0101 is 257 and U+1F600 is 128512. Quotes stay plain in text but not in an attribute, as
    // the next test shows.
    EXPECT_EQ(Ring({"a\tb <&> \"q\" \u00e9\u20ac\u0101\U0001F600"}).Html(),
        "<p>a&#9;b &lt;&amp;&gt; \"q\" &eacute;&euro;&#257;&#128512;</p>");
}

TEST(QVHtmlWriter, InlineTagsNestInTheirOrder)
{
    Ring text;
    QVParagraph& paragraph = text.Add();
    QVBlock* both = paragraph.AppendRun(Text("x"));
    both->SetTextStyle(0x157, true); // bold italic
    QVBlockColor red{0xFFFF, 0, 0};
    QVBlockColor blue{0, 0, 0xFFFF};
    QVBlock* linked = paragraph.AppendRun(Text("y"));
    linked->SetLinkText(Text("a\"&b"));
    linked->SetTextColor(&red);
    QVBlock* recoloured = paragraph.AppendRun(Text("z"));
    // The equal link text keeps one a tag open over y and z, so only the font tag closes and
    // reopens. The run w has no link, which closes the a tag before the image.
    recoloured->SetLinkText(Text("a\"&b"));
    recoloured->SetTextColor(&blue);
    QVBlock* picture = paragraph.AppendRun(Text("w"));
    picture->SetImageSource(Text("pic.png"));
    paragraph.RemoveEmptyBlocks(nullptr);
    EXPECT_EQ(text.Html(), "<p><i><b>x</b></i><a name=\"a&quot;&amp;b\"><font color=\"#FF0000\">y</font>"
                           "<font color=\"#0000FF\">z</font></a><img src=\"pic.png\" char=\"w\"></p>");
}

TEST(QVHtmlWriter, Lists)
{
    Ring text({"one", "two", "more", "three", "after"});
    // The fifth paragraph gets no list style, and that is what closes the list before it.
    for (int i : {0, 1, 2, 3}) {
        text.At(i).SetListStyle(i == 2 ? 9 : 1);
        text.At(i).SetListDepth(1);
    }
    text.At(3).SetListIndex(5);
    // A skipped paragraph stays in its item; an own index is the item's value.
    EXPECT_EQ(text.Html(), "<ul type=\"disc\">\n<li>\n<p>one</p>\n</li>\n<li>\n<p>two</p>\n<p>more</p>\n"
                           "</li>\n<li value=\"5\"><p>three</p>\n</li>\n</ul><p>after</p>");
}
