// Font linking: the SystemLink table as read from the registry, and texts
// laid out into runs of one face each, in visual order, with their cluster
// maps and positions.

#include "QVFontLink.h"

#include "QVWin32Testing.h"
#include "windows.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char16_t kSystemLink[]
    = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";

struct LaidRun {
    std::u16string characters;
    std::vector<uint16_t> clusters;
    std::vector<QVFontLinkGlyphPosition> positions;
    std::string face;
};

std::string FaceOf(void* font)
{
    LOGFONTW logical {};
    if (GetObjectW(font, sizeof logical, &logical) != int(sizeof logical)) return {};
    std::string face;
    for (const WCHAR* at = logical.lfFaceName; *at != 0; at++)
        face += char(*at);
    return face;
}

bool Collect(void* context, const QVFontLinkGlyphRun& run)
{
    auto& runs = *static_cast<std::vector<LaidRun>*>(context);
    LaidRun copy;
    copy.characters.assign(reinterpret_cast<const char16_t*>(run.characters), run.character_count);
    copy.clusters.assign(run.clusters, run.clusters + run.character_count);
    copy.positions.assign(run.positions, run.positions + run.glyph_count);
    copy.face = FaceOf(run.font);
    runs.push_back(copy);
    return true;
}

class FontLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder
            = std::filesystem::temp_directory_path() / ("qv-font-link-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        QVWin32SetRegistryFile((m_folder / "registry").c_str());
        LOGFONTW logical {};
        logical.lfHeight = -14;
        logical.lfWeight = 400;
        const std::u16string face = u"DejaVu Serif";
        face.copy(logical.lfFaceName, face.size());
        m_font = CreateFontIndirectW(&logical);
        ASSERT_NE(m_font, nullptr);
    }
    void TearDown() override
    {
        QVFontLinkFinalize();
        DeleteObject(m_font);
        QVWin32SetRegistryFile(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // A SystemLink value of strings, each ended by a NUL, the list by another.
    static void SetLink(
        const char16_t* name, std::vector<std::u16string> strings, DWORD type = REG_MULTI_SZ)
    {
        std::u16string data;
        for (const auto& text : strings)
            data += text + u'\0';
        data += u'\0';
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSystemLink, 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                      DWORD(data.size() * 2)),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::vector<LaidRun> Layout(const std::u16string& text)
    {
        std::vector<LaidRun> runs;
        EXPECT_TRUE(QVFontLinkLayoutText(reinterpret_cast<const uint16_t*>(text.data()),
            uint32_t(text.size()), m_font, 14, Collect, &runs));
        return runs;
    }

    std::filesystem::path m_folder;
    HFONT m_font = nullptr;
};

TEST_F(FontLinkTest, TheTableKeepsNamedListsOfFacesNewestFirst)
{
    SetLink(u"DejaVu Serif",
        { u"DejaVuSans.ttf,DejaVu Sans", u"", u"NoComma.ttf",
            u"Mono.ttf,DejaVu Sans Mono,128,96" });
    SetLink(u"Plain Face", { u"OnlyAFile.ttf" });
    SetLink(u"Wrong Type", { u"a.ttf,A" }, REG_SZ);
    SetLink(u"", { u"b.ttf,B" });
    ASSERT_TRUE(QVFontLinkInitialize());
    const auto& table = QVFontLinkGetTable();
    ASSERT_EQ(table.size(), 2u);
    // The registry lists its values in the order they were stored.
    EXPECT_EQ(table[0].face, "Plain Face");
    EXPECT_TRUE(table[0].fallbacks.empty());
    EXPECT_EQ(table[1].face, "DejaVu Serif");
    EXPECT_EQ(table[1].fallbacks, (std::vector<std::string> { "DejaVu Sans", "DejaVu Sans Mono" }));
}

TEST_F(FontLinkTest, NoSystemLinkKeyLeavesTheTableEmpty)
{
    ASSERT_TRUE(QVFontLinkInitialize());
    EXPECT_TRUE(QVFontLinkGetTable().empty());
    // Text is still laid out, in the text's own face.
    const auto runs = Layout(u"Words");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].face, "DejaVu Serif");
}

TEST_F(FontLinkTest, ARightToLeftRunComesInVisualOrderWithItsClustersReversed)
{
    ASSERT_TRUE(QVFontLinkInitialize());
    // Alef, bet, gimel: one glyph each, the first character rightmost.
    const auto runs = Layout(u"\u05D0\u05D1\u05D2");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].clusters, (std::vector<uint16_t> { 2, 1, 0 }));
    ASSERT_EQ(runs[0].positions.size(), 3u);
    EXPECT_LT(runs[0].positions[0].x, runs[0].positions[1].x);
    EXPECT_LT(runs[0].positions[1].x, runs[0].positions[2].x);
}

TEST_F(FontLinkTest, ALinkedFaceTakesTheCharactersTheTextsFaceLacks)
{
    SetLink(u"dejavu serif", { u"DejaVuSans.ttf,DejaVu Sans" });
    ASSERT_TRUE(QVFontLinkInitialize());
    // Latin, then Arabic (which the serif face lacks): two runs, the second
    // starting where the first one's advances end.
    const auto runs = Layout(u"ab \u0645\u0631\u062D");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].face, "DejaVu Serif");
    EXPECT_EQ(runs[0].characters, u"ab ");
    EXPECT_EQ(runs[1].face, "DejaVu Sans");
    EXPECT_EQ(runs[1].characters, u"\u0645\u0631\u062D");
    ASSERT_EQ(runs[0].positions.size(), 3u);
    const double step = runs[0].positions[1].x - runs[0].positions[0].x;
    EXPECT_GT(step, 0);
    EXPECT_GT(runs[1].positions[0].x, runs[0].positions[2].x);
    // Arabic joins: the run's glyphs stay in visual order.
    for (size_t index = 1; index < runs[1].positions.size(); index++)
        EXPECT_LE(runs[1].positions[index - 1].x, runs[1].positions[index].x);
}

TEST_F(FontLinkTest, TheCallbackCanStopTheLayout)
{
    ASSERT_TRUE(QVFontLinkInitialize());
    const std::u16string text = u"stop";
    EXPECT_FALSE(QVFontLinkLayoutText(
        reinterpret_cast<const uint16_t*>(text.data()), uint32_t(text.size()), m_font, 14,
        [](void*, const QVFontLinkGlyphRun&) { return false; }, nullptr));
}

} // namespace
