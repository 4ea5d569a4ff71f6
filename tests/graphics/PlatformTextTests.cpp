// Platform text over the text stand-in with DejaVu: measured widths against
// the font's own advances, layout bounds, formats from GDI fonts, private
// font files, both directions of glyph placement, and the rendering switches.

#include "TextTestSupport.h"

#include <QVGPlatformTextInternal.h>
#include <QVDWriteTesting.h>
#include <QVProperList.h>
#include <QVString.h>
#include <QVValue.h>

#include <dwrite.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The sum of the glyphs' unhinted advances in the font file, at the size.
float FontAdvance(const char* path, const std::u16string& text, float size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
    FT_Fixed total = 0;
    for (char16_t unit : text) {
        FT_Fixed advance = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, unit), FT_LOAD_NO_SCALE, &advance);
        total += advance;
    }
    float result = float(total) * size / float(face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

float Width(const std::u16string& text, const QVGFont& font)
{
    return QVGContextMeasurePlatformTextWidth(nullptr, text.data(), uint32_t(text.size() * 2),
                                              font, QVGAffineTransformMakeIdentity());
}

TEST(PlatformText, WidthsAreTheFontsAdvancesWithTrailingSpace)
{
    TestFont sans(u"DejaVu Sans", 16);
    TestFont mono(u"DejaVu Sans Mono", 12);
    struct Case {
        const TestFont& font;
        const char* path;
        std::u16string text;
    };
    const Case cases[] = {
        { sans, kDejaVuSans, u"Hello" },
        { sans, kDejaVuSans, u"Hello  " },
        { sans, kDejaVuSans, u" x" },
        { mono, kDejaVuSansMono, u"0123456789" },
        { sans, kDejaVuSans, u"\u05E9\u05DC\u05D5\u05DD" },
    };
    for (const Case& c : cases) {
        float expected = FontAdvance(c.path, c.text, float(c.font.font.size));
        EXPECT_NEAR(Width(c.text, c.font.font), expected, 0.01f)
            << std::string(c.text.begin(), c.text.end());
    }
    // Shaping kerns: "AV" is narrower than its glyphs' advances.
    EXPECT_LT(Width(u"AV", sans.font), FontAdvance(kDejaVuSans, u"AV", 16) - 0.5f);
    EXPECT_EQ(Width(u"", sans.font), 0);
}

TEST(PlatformText, BoundsAreTheOneLineLayoutBox)
{
    TestFont sans(u"DejaVu Sans", 20);
    std::u16string text = u"Hello ";
    QVGRectangle bounds {};
    ASSERT_TRUE(QVGContextMeasurePlatformTextImageBounds(nullptr, text.data(),
                                                         uint32_t(text.size() * 2), sans.font,
                                                         bounds));
    // DejaVu Sans: 2048 units an em, ascent 1901, descent 483, no line gap.
    EXPECT_NEAR(bounds.x, 0, 1e-4);
    EXPECT_NEAR(bounds.y, -1901.0f * 20 / 2048, 1e-3);
    EXPECT_NEAR(bounds.height, (1901.0f + 483) * 20 / 2048, 1e-3);
    // The box leaves the trailing space out.
    EXPECT_NEAR(bounds.width, FontAdvance(kDejaVuSans, u"Hello", 20), 0.01f);

    // A line break: the width is measured, the bounds are not.
    std::u16string broken = u"ab\ncde";
    EXPECT_NEAR(Width(broken, sans.font), FontAdvance(kDejaVuSans, u"cde", 20), 0.01f);
    EXPECT_FALSE(QVGContextMeasurePlatformTextImageBounds(nullptr, broken.data(),
                                                          uint32_t(broken.size() * 2), sans.font,
                                                          bounds));
}

TEST(PlatformText, FormatStyleComesFromTheLogicalFont)
{
    struct Case {
        BYTE italic;
        LONG orientation;
        DWRITE_FONT_STYLE style;
    };
    const Case cases[] = {
        { 0, 0, DWRITE_FONT_STYLE_NORMAL },
        { 0, 900, DWRITE_FONT_STYLE_OBLIQUE },
        { 1, 900, DWRITE_FONT_STYLE_ITALIC },
        { 1, 0, DWRITE_FONT_STYLE_ITALIC },
        { 0, -900, DWRITE_FONT_STYLE_NORMAL },
    };
    for (const Case& c : cases) {
        TestFont font(u"DejaVu Sans", 14, FW_BOLD, c.italic, c.orientation);
        IDWriteTextFormat* format = nullptr;
        ASSERT_TRUE(QVGPlatformTextCreateFormat(font.font, format));
        EXPECT_EQ(format->GetFontStyle(), c.style) << int(c.italic) << " " << c.orientation;
        EXPECT_EQ(format->GetFontWeight(), DWRITE_FONT_WEIGHT_BOLD);
        EXPECT_EQ(format->GetFontSize(), 14);
        format->Release();
    }
    // A dead font handle gives no format.
    QVGFont dead { nullptr, 12, 0 };
    IDWriteTextFormat* format = nullptr;
    EXPECT_FALSE(QVGPlatformTextCreateFormat(dead, format));
    EXPECT_EQ(Width(u"x", dead), 0);
}

TEST(PlatformText, BoldAndUnknownFamiliesMeasureWithTheirFonts)
{
    TestFont bold(u"DejaVu Sans", 16, FW_BOLD);
    EXPECT_NEAR(Width(u"Hello", bold.font), FontAdvance(kDejaVuSansBold, u"Hello", 16), 0.01f);
    // No family has this name: the system substitutes a font, so the run
    // still measures.
    TestFont unknown(u"No Such Family Anywhere", 16);
    EXPECT_GT(Width(u"Hello", unknown.font), 10);
}

}  // namespace
