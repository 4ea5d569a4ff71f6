// The engine's fonts: a shared font of a name, size and text style, the
// platform font record behind it and the services through which the core
// asks the platform for such records. Text is measured through the graphics
// layer with the record's font. Main thread only.
#pragma once

#include "QVBase.h"

#include <stdint.h>

struct QVGAffineTransform;
struct QVGFont;

// A platform font: the graphics layer's font handle (null when no font could
// be made) and the metrics that text layout uses, in pixels of the screen.
// The platform's font list makes and owns it; it lives as long as the list.
struct QVPlatformFont {
    void* handle;
    uint16_t size;
    uint8_t printer;
    float ascent;
    float descent;
    float leading;
    float average_width;
};

// What the core asks of the platform's fonts, filled by the platform's
// install. Unfilled, no font has a platform record: its metrics are 0 and
// text measures 0 wide, and the lists are empty.
struct QVFontServices {
    // The record for the name, size and text style word (weight in bits 0-3,
    // italic 0x100, oblique 0x200), made on first request; null when none
    // can be made.
    const QVPlatformFont* (*get_platform_font)(
        QVNameRef name, uint16_t size, uint16_t style, bool printer);
    // The font names, the sizes of a font and its styles, as line lists; a
    // new reference for the caller; false when a list cannot be made.
    bool (*list_font_names)(QVStringRef kind, QVListRef& r_names);
    bool (*list_font_sizes)(QVStringRef font, QVListRef& r_sizes);
    bool (*list_font_styles)(QVStringRef font, uint16_t size, QVListRef& r_styles);
};

QVFontServices QVFontServicesGet();
void QVFontServicesInstall(const QVFontServices& services);

// A counted font: the objects that share one hold references to it. Its
// platform record is asked for once, when it is made.
class QVFont {
public:
    // A new font (a reference for the caller); null when memory runs out.
    static QVFont* Create(QVNameRef name, uint16_t size, uint16_t style, bool unicode);

    QVFont* Retain();
    void Release();

    QVNameRef GetName() const { return m_name; }
    uint16_t GetSize() const { return m_size; }
    uint16_t GetStyle() const { return m_style; }
    bool IsUnicode() const { return m_unicode; }
    // Null when the platform gave none.
    const QVPlatformFont* GetPlatformFont() const { return m_platform; }

    float GetAscent() const;
    float GetDescent() const;
    // The graphics layer's font; false when the platform font has no handle.
    bool GetGraphicsFont(QVGFont& r_font) const;
    // The text's advance width under the transform's scale, trailing white
    // space included; 0 for an empty text or without a graphics font.
    float MeasureText(QVStringRef text, const QVGAffineTransform& transform) const;

private:
    QVFont() = default;
    ~QVFont();

    uint32_t m_references { 1 };
    QVNameRef m_name { nullptr };
    uint16_t m_size { 0 };
    uint16_t m_style { 0 };
    bool m_unicode { false };
    const QVPlatformFont* m_platform { nullptr };
};

// Releases a font that may be null.
inline void QVFontRelease(QVFont* font)
{
    if (font != nullptr) font->Release();
}
