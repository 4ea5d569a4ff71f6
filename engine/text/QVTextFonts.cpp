// Runs' fonts and measures over the shared fonts.

#include "QVTextFonts.h"

#include "QVFont.h"

#include "QVString.h"
#include "QVValue.h"

// Makes fonts for runs and measures pieces of text with them, giving 0 as the width or leading
// when there is no font. Measuring part of a text goes through a temporary substring that is
// released before returning.
uint16_t QVTextFontStyleForTextStyle(uint16_t text_style)
{
    // The shared fonts take the text-style word as it is.
    return text_style;
}

QVFont* QVTextCreateFont(QVNameRef name, uint16_t size, uint16_t text_style)
{
    return QVFont::Create(name, size, QVTextFontStyleForTextStyle(text_style), true);
}

float QVTextMeasureRange(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    const QVGAffineTransform& transform)
{
    if (font == nullptr || length == 0) return 0;
    const uint32_t total = QVStringGetLength(text);
    // The whole text is measured without a copy, also when the length asked for runs past its end.
    if (start == 0 && length >= total) return font->MeasureText(text, transform);
    QVStringRef piece = nullptr;
    // A failed copy reads as width 0, which a caller cannot tell from an empty range.
    if (!QVStringCopySubstring(text, QVRangeMake(start, length), &piece)) return 0;
    const float width = font->MeasureText(piece, transform);
    QVValueRelease(piece);
    return width;
}

float QVTextMeasureSpace(QVFont* font, const QVGAffineTransform& transform)
{
    if (font == nullptr) return 0;
    QVStringRef space = nullptr;
    if (!QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(" "), 1, &space))
        return 0;
    const float width = font->MeasureText(space, transform);
    QVValueRelease(space);
    return width;
}

float QVTextFontLeading(QVFont* font)
{
    // Either the font or its platform font can be missing; both cases give 0.
    const QVPlatformFont* platform = font != nullptr ? font->GetPlatformFont() : nullptr;
    return platform != nullptr ? platform->leading : 0;
}
