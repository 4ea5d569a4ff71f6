// The system colours and interface fonts that themed objects take when a
// stack does not set their own: text and background colours by control kind
// and state, and the interface font of a kind. The queries read the
// system's settings directly and do not depend on a loaded theme. Main
// thread only.
#pragma once

#include "QVColor.h"

#include <stdint.h>

class QVFont;

// The system settings the queries read: the colours by system colour index,
// the interface fonts (face and logical height) of messages, menus and the
// status line, the screen's dots per inch and the system version. A machine
// without a user interface reports the standard settings below; tests change
// them through QVWin32ThemeSettings.
enum QVWin32SystemColor : uint32_t {
    kQVWin32ColorMenu = 4,
    kQVWin32ColorWindowText = 8,
    kQVWin32ColorMenuText = 7,
    kQVWin32ColorHighlight = 13,
    kQVWin32ColorHighlightText = 14,
    kQVWin32ColorButtonFace = 15,
    kQVWin32ColorButtonShadow = 16,
    kQVWin32ColorGrayText = 17,
    kQVWin32ColorButtonText = 18,
    kQVWin32ColorButtonHighlight = 20,
    kQVWin32ColorMenuHighlight = 29,
    kQVWin32ColorCount = 31,
};

struct QVWin32InterfaceFont {
    const char* face;
    int32_t height;
};

struct QVWin32ThemeSettingsRecord {
    // 8-bit red, green and blue of each system colour.
    uint8_t colors[kQVWin32ColorCount][3];
    // False when the interface fonts cannot be read.
    bool has_interface_fonts;
    QVWin32InterfaceFont message_font;
    QVWin32InterfaceFont menu_font;
    QVWin32InterfaceFont status_font;
    // 0 when the screen's resolution cannot be read.
    uint32_t dots_per_inch_x;
    uint32_t dots_per_inch_y;
    uint32_t system_version;
};

QVWin32ThemeSettingsRecord& QVWin32ThemeSettings();
// Back to the standard settings.
void QVWin32ThemeSettingsReset();

bool QVWin32ThemeGetSystemColor(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVColor& r_color);
bool QVWin32ThemeGetControlFontSize(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, uint16_t& r_size);
bool QVWin32ThemeGetControlFont(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVFont*& r_font);

// Fills the core's theme services with the queries above.
void QVWindowsThemeInstall();
