// System colours and interface fonts by control kind and state.

#include "QVWindowsTheme.h"
#include "QVWin32Theme.h"

#include "QVFont.h"
#include "QVTheme.h"

#include "QVName.h"
#include "QVValue.h"

#include <string.h>

namespace {

// Kinds without a background of their own paint white.
bool IsTransparentKind(uint32_t kind)
{
    return kind == 7 || kind == 8 || kind == 11 || kind == 13;
}

bool IsMenuKind(uint32_t kind)
{
    return kind >= 9 && kind <= 13;
}

constexpr uint32_t kVersionVista = 0x600;
constexpr uint32_t kStandardDotsPerInch = 96;
constexpr uint16_t kFallbackSizeVista = 12;
constexpr uint16_t kFallbackSizeOlder = 11;

QVWin32ThemeSettingsRecord StandardSettings()
{
    QVWin32ThemeSettingsRecord settings {};
    auto set = [&](uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
        settings.colors[index][0] = red;
        settings.colors[index][1] = green;
        settings.colors[index][2] = blue;
    };
    set(kQVWin32ColorMenu, 240, 240, 240);
    set(kQVWin32ColorWindowText, 0, 0, 0);
    set(kQVWin32ColorMenuText, 0, 0, 0);
    set(kQVWin32ColorHighlight, 0, 120, 215);
    set(kQVWin32ColorHighlightText, 255, 255, 255);
    set(kQVWin32ColorButtonFace, 240, 240, 240);
    set(kQVWin32ColorButtonShadow, 160, 160, 160);
    set(kQVWin32ColorGrayText, 109, 109, 109);
    set(kQVWin32ColorButtonText, 0, 0, 0);
    set(kQVWin32ColorButtonHighlight, 255, 255, 255);
    set(kQVWin32ColorMenuHighlight, 0, 120, 215);
    settings.has_interface_fonts = true;
    settings.message_font = { "Segoe UI", -12 };
    settings.menu_font = { "Segoe UI", -12 };
    settings.status_font = { "Segoe UI", -12 };
    settings.dots_per_inch_x = kStandardDotsPerInch;
    settings.dots_per_inch_y = kStandardDotsPerInch;
    settings.system_version = 0xA00;
    return settings;
}

QVWin32ThemeSettingsRecord s_settings = StandardSettings();

// The interface font of a kind: menus take the menu font, tool tips the
// status font, everything else the message font.
const QVWin32InterfaceFont* InterfaceFontOf(uint32_t kind)
{
    if (!s_settings.has_interface_fonts) return nullptr;
    if ((kind >= 9 && kind <= 12) || kind == 14) return &s_settings.menu_font;
    if (kind == kQVThemeKindTooltip) return &s_settings.status_font;
    return &s_settings.message_font;
}

QVColor ColorOf(uint32_t index)
{
    QVColor color {};
    // Each 8-bit channel spreads over 16 bits.
    color.red = uint16_t(s_settings.colors[index][0] * 257);
    color.green = uint16_t(s_settings.colors[index][1] * 257);
    color.blue = uint16_t(s_settings.colors[index][2] * 257);
    return color;
}

bool MakeFont(const char* face, uint16_t size, QVFont*& r_font)
{
    QVNameRef name = nullptr;
    if (!QVNameCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(face), uint32_t(strlen(face)), &name))
        return false;
    r_font = QVFont::Create(name, size, kQVTextStylePlain, false);
    QVValueRelease(name);
    return r_font != nullptr;
}

} // namespace

QVWin32ThemeSettingsRecord& QVWin32ThemeSettings()
{
    return s_settings;
}

void QVWin32ThemeSettingsReset()
{
    s_settings = StandardSettings();
}

bool QVWin32ThemeGetSystemColor(
    uint32_t kind, uint32_t, int32_t state, uint32_t property, QVColor& r_color)
{
    const bool disabled = (uint32_t(state) & kQVThemeStateDisabled) != 0;
    const bool selected = (uint32_t(state) & kQVThemeStateSelected) != 0;
    uint32_t index = 0;
    switch (property) {
    case kQVThemePropertyText:
        if (disabled)
            index = kQVWin32ColorGrayText;
        else if (selected)
            index = kQVWin32ColorHighlightText;
        else if (kind == kQVThemeKindButton)
            index = kQVWin32ColorButtonText;
        else if (IsMenuKind(kind))
            index = kQVWin32ColorMenuText;
        else
            index = kQVWin32ColorWindowText;
        break;
    case kQVThemePropertyBackground:
        if (selected) {
            index = IsMenuKind(kind) ? kQVWin32ColorMenuHighlight : kQVWin32ColorHighlight;
        } else if (IsTransparentKind(kind)) {
            r_color = QVColor {};
            r_color.red = r_color.green = r_color.blue = 0xFFFF;
            return true;
        } else {
            index = kind == kQVThemeKindMenu ? kQVWin32ColorMenu : kQVWin32ColorButtonFace;
        }
        break;
    case kQVThemePropertyTop:
    case kQVThemePropertyTopAlternate:
        index = kQVWin32ColorButtonHighlight;
        break;
    case kQVThemePropertyBottom:
    case kQVThemePropertyBottomAlternate:
        index = kQVWin32ColorButtonShadow;
        break;
    default:
        return false;
    }
    r_color = ColorOf(index);
    return true;
}

bool QVWin32ThemeGetControlFontSize(
    uint32_t kind, uint32_t, int32_t state, uint32_t property, uint16_t& r_size)
{
    if (property != kQVThemePropertyFontSize) return false;
    const QVWin32InterfaceFont* font = state >= 0 ? InterfaceFontOf(kind) : nullptr;
    if (font == nullptr) {
        r_size = s_settings.system_version >= kVersionVista ? kFallbackSizeVista
                                                            : kFallbackSizeOlder;
        return true;
    }
    uint32_t x = s_settings.dots_per_inch_x != 0 ? s_settings.dots_per_inch_x : kStandardDotsPerInch;
    uint32_t y = s_settings.dots_per_inch_y != 0 ? s_settings.dots_per_inch_y : kStandardDotsPerInch;
    // In single precision, truncated.
    float scale = float(x > y ? x : y) / float(kStandardDotsPerInch);
    float size = float(-font->height) / scale;
    r_size = size > 0 ? uint16_t(size) : 0;
    return true;
}

bool QVWin32ThemeGetControlFont(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVFont*& r_font)
{
    r_font = nullptr;
    if (property != kQVThemePropertyFont) return false;
    uint16_t size = 0;
    QVWin32ThemeGetControlFontSize(kind, part, state, kQVThemePropertyFontSize, size);
    const QVWin32InterfaceFont* font = state >= 0 ? InterfaceFontOf(kind) : nullptr;
    if (font != nullptr) return MakeFont(font->face, size, r_font);
    return MakeFont(s_settings.system_version >= kVersionVista ? "Segoe UI" : "Tahoma", size, r_font);
}

void QVWindowsThemeInstall()
{
    QVThemeServices services {};
    services.get_system_color = QVWin32ThemeGetSystemColor;
    services.get_control_font = QVWin32ThemeGetControlFont;
    services.load_theme = QVWin32ThemeLoadCurrent;
    services.unload_theme = QVWin32ThemeUnloadCurrent;
    QVThemeServicesInstall(services);
    QVWin32ThemeInstallRenderer();
}
