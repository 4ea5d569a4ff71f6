// GDI font objects: the logical font goes in and comes back out whole or
// truncated to the caller's buffer; dead handles are refused. The face a
// font resolves to, with font files added and removed.

#include "RenamedFontFile.h"

#include "windows.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

TEST(Win32Fonts, LogicalFontRoundTrips)
{
    LOGFONTW in {};
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    in.lfOrientation = 30;
    std::memcpy(in.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    HFONT font = CreateFontIndirectW(&in);
    ASSERT_NE(font, nullptr);

    EXPECT_EQ(GetObjectW(font, 0, nullptr), int(sizeof(LOGFONTW)));
    LOGFONTW out {};
    EXPECT_EQ(GetObjectW(font, sizeof out, &out), int(sizeof out));
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    // A short buffer gets the record's first bytes only.
    LONG height_only[2] = { 0, 12345 };
    EXPECT_EQ(GetObjectW(font, sizeof(LONG), height_only), int(sizeof(LONG)));
    EXPECT_EQ(height_only[0], -13);
    EXPECT_EQ(height_only[1], 12345);

    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectW(font, sizeof out, &out), 0);
    EXPECT_FALSE(DeleteObject(font));
}

TEST(Win32Fonts, NullLogicalFontFails)
{
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetObjectW(nullptr, 0, nullptr), 0);
}

namespace {

// The face a logical font of the face resolves to, read back from a context
// it is selected into; r_units gets GetTextFaceW's answer.
std::u16string ResolvedFace(const char16_t* face, int count, int& r_units)
{
    LOGFONTW logical {};
    std::memcpy(logical.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
    HFONT font = CreateFontIndirectW(&logical);
    HDC context = CreateCompatibleDC(nullptr);
    SelectObject(context, font);
    WCHAR buffer[LF_FACESIZE] {};
    r_units = GetTextFaceW(context, count, buffer);
    DeleteDC(context);
    DeleteObject(font);
    return reinterpret_cast<const char16_t*>(buffer);
}

std::u16string ResolvedFace(const char16_t* face)
{
    int units = 0;
    return ResolvedFace(face, LF_FACESIZE, units);
}

} // namespace

TEST(Win32Fonts, FacesReadBackAsTheSystemResolvesThem)
{
    // The core faces read back as themselves, in their own spelling.
    EXPECT_EQ(ResolvedFace(u"times new roman"), u"Times New Roman");
    EXPECT_EQ(ResolvedFace(u"Segoe UI"), u"Segoe UI");
    // An installed family is itself; a face nothing has becomes the
    // family fontconfig chose instead.
    EXPECT_EQ(ResolvedFace(u"DejaVu Sans Mono"), u"DejaVu Sans Mono");
    const std::u16string other = ResolvedFace(u"Helvetica Nowhere");
    EXPECT_FALSE(other.empty());
    EXPECT_NE(other, u"Helvetica Nowhere");

    // Answers count the terminating zero; a short buffer takes what fits.
    int units = 0;
    EXPECT_EQ(ResolvedFace(u"Arial", LF_FACESIZE, units), u"Arial");
    EXPECT_EQ(units, 6);
    EXPECT_EQ(ResolvedFace(u"Arial", 4, units), u"Ari");
    EXPECT_EQ(units, 4);

    // A context without a font, or no context, reads back nothing.
    HDC context = CreateCompatibleDC(nullptr);
    WCHAR buffer[LF_FACESIZE] {};
    EXPECT_EQ(GetTextFaceW(context, LF_FACESIZE, buffer), 0);
    EXPECT_EQ(GetTextFaceW(nullptr, LF_FACESIZE, buffer), 0);
    DeleteDC(context);
}

TEST(Win32Fonts, AddedFontFilesAreFacesUntilRemovedAsOftenAsAdded)
{
    const std::string path = ::testing::TempDir() + "win32-renamed-font.ttf";
    ASSERT_TRUE(renamed_font::Write(path));
    const std::u16string wide(path.begin(), path.end());
    auto file = reinterpret_cast<LPCWSTR>(wide.c_str());
    EXPECT_NE(ResolvedFace(renamed_font::kFamily), renamed_font::kFamily);

    EXPECT_EQ(AddFontResourceExW(file, FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(AddFontResourceExW(file, FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(ResolvedFace(u"QWERTY SANS"), renamed_font::kFamily);
    EXPECT_TRUE(RemoveFontResourceExW(file, FR_PRIVATE, nullptr));
    EXPECT_EQ(ResolvedFace(renamed_font::kFamily), renamed_font::kFamily);
    EXPECT_TRUE(RemoveFontResourceExW(file, FR_PRIVATE, nullptr));
    EXPECT_NE(ResolvedFace(renamed_font::kFamily), renamed_font::kFamily);
    EXPECT_FALSE(RemoveFontResourceExW(file, FR_PRIVATE, nullptr));

    // A missing file and a file that holds no font are refused.
    const std::string text_path = ::testing::TempDir() + "win32-not-a-font.ttf";
    std::ofstream(text_path) << "not a font";
    for (const std::string& refused : { path + ".missing", text_path }) {
        const std::u16string name(refused.begin(), refused.end());
        EXPECT_EQ(AddFontResourceExW(reinterpret_cast<LPCWSTR>(name.c_str()), FR_PRIVATE, nullptr), 0)
            << refused;
    }
    std::remove(path.c_str());
    std::remove(text_path.c_str());
}

TEST(Win32Fonts, TheCharsetIsTheLogicalFontsOwnOrThatOfTheFontItResolvesTo)
{
    struct Case {
        const char16_t* face;
        BYTE asked;
        int charset;
    } cases[] = {
        { u"DejaVu Sans", DEFAULT_CHARSET, ANSI_CHARSET }, // covers English
        { u"Nowhere At All", DEFAULT_CHARSET, ANSI_CHARSET },
        { u"DejaVu Sans", RUSSIAN_CHARSET, RUSSIAN_CHARSET },
        { u"DejaVu Sans", SHIFTJIS_CHARSET, SHIFTJIS_CHARSET },
    };
    HDC context = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetTextCharset(context), DEFAULT_CHARSET);
    for (const Case& c : cases) {
        LOGFONTW logical {};
        std::memcpy(logical.lfFaceName, c.face, std::char_traits<char16_t>::length(c.face) * 2);
        logical.lfCharSet = c.asked;
        HFONT font = CreateFontIndirectW(&logical);
        SelectObject(context, font);
        EXPECT_EQ(GetTextCharset(context), c.charset) << int(c.asked);
        DeleteObject(font);
    }
    DeleteDC(context);
}
