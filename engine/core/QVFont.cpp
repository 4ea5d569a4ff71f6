// Shared fonts over the platform's font records, and the width of a text in
// one through the graphics layer's measurement cache.

#include "QVFont.h"

#include "QVGPlatformText.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

QVFontServices s_fontServices {};

} // namespace

QVFontServices QVFontServicesGet()
{
    return s_fontServices;
}

void QVFontServicesInstall(const QVFontServices& services)
{
    s_fontServices = services;
}

QVFont* QVFont::Create(QVNameRef name, uint16_t size, uint16_t style, bool unicode)
{
    auto* font = new (std::nothrow) QVFont;
    if (font == nullptr) return nullptr;
    font->m_name = static_cast<QVNameRef>(QVValueRetain(name != nullptr ? name : kQVEmptyName));
    font->m_size = size;
    font->m_style = style;
    font->m_unicode = unicode;
    if (s_fontServices.get_platform_font != nullptr)
        font->m_platform = s_fontServices.get_platform_font(font->m_name, size, style, false);
    return font;
}

QVFont::~QVFont()
{
    QVValueRelease(m_name);
}

QVFont* QVFont::Retain()
{
    m_references++;
    return this;
}

void QVFont::Release()
{
    if (--m_references == 0) delete this;
}

float QVFont::GetAscent() const
{
    return m_platform != nullptr ? m_platform->ascent : 0;
}

float QVFont::GetDescent() const
{
    return m_platform != nullptr ? m_platform->descent : 0;
}

bool QVFont::GetGraphicsFont(QVGFont& r_font) const
{
    if (m_platform == nullptr || m_platform->handle == nullptr) return false;
    // The measurement cache tells fonts apart by these bits beside the handle.
    constexpr uint16_t kWeightMask = 0x0F, kBoldWeight = 6, kSlanted = 0x300;
    uint16_t bits = 0;
    if ((m_style & kWeightMask) >= kBoldWeight) bits |= kQVGFontStyleBold;
    if ((m_style & kSlanted) != 0) bits |= kQVGFontStyleItalic;
    r_font = { m_platform->handle, m_platform->size, bits };
    return true;
}

float QVFont::MeasureText(QVStringRef text, const QVGAffineTransform& transform) const
{
    uint32_t length = QVStringGetLength(text);
    QVGFont font {};
    if (length == 0 || !GetGraphicsFont(font)) return 0;
    QVChar* units = nullptr;
    if (!QVMemoryNewArray(length, sizeof(QVChar), reinterpret_cast<void**>(&units))) return 0;
    QVStringGetChars(text, 0, length, units);
    float width = QVGContextMeasurePlatformText(
        nullptr, units, length * uint32_t(sizeof(QVChar)), font, transform);
    QVMemoryDeleteArray(units);
    return width;
}
