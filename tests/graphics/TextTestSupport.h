// Fonts for the text tests: DejaVu's files, and GDI fonts made and deleted
// around a test.
#pragma once

#include <QVGPlatformText.h>

#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <string>

// Gives the font files by absolute path, and ties a GDI font handle to the lifetime of a TestFont
// object.
inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct TestFont {
    TestFont(const char16_t* face, uint16_t size, LONG weight = FW_NORMAL, BYTE italic = 0,
             LONG orientation = 0)
    {
        LOGFONTW logical {};
        // A negative height asks GDI for the character height, not the taller cell height.
        logical.lfHeight = -size;
        logical.lfWeight = weight;
        logical.lfItalic = italic;
        logical.lfOrientation = orientation;
        // Longer names are cut to LF_FACESIZE - 1 units, leaving the last unit of the zeroed array
        // as terminator.
        std::memcpy(logical.lfFaceName, face,
                    std::min(std::char_traits<char16_t>::length(face), size_t(LF_FACESIZE - 1)) * 2);
        font = { CreateFontIndirectW(&logical), size, 0, 0 };
    }
    ~TestFont() { DeleteObject(font.handle); }
    // A copy would delete the same handle a second time.
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;
    QVGFont font;
};
