// GDI font objects: the logical font goes in and comes back out whole or
// truncated to the caller's buffer; dead handles are refused.

#include "wingdi.h"

#include <gtest/gtest.h>

#include <cstring>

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
