// The interface settings that reach the screen or the platform: the look and
// feel, the process type, the display of hidden objects and of scroll-bar
// thumbs, the application and status-bar icons and the beep sound.

#include "QVEngineSettings.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

using Target = QVPropertyTarget;

// The errors of these settings.
enum : uint32_t {
    kErrorProcessTypeRefused = 699,
};

// "lookandfeel" values.
constexpr uint32_t kLookAppearanceManager = 1;

// Everything the screen draws depends on these settings: a change redraws
// every stack.
void RedrawAllStacks()
{
    g_pendingWork |= kQVPendingWorkRedraw;
}

// The icon texts kept for the screen, which takes them together.
struct IconSettings {
    uint32_t icon { 0 };
    uint32_t statusIcon { 0 };
    QVStringRef iconMenu { nullptr };
    QVStringRef statusIconMenu { nullptr };
    QVStringRef statusIconTooltip { nullptr };
};

IconSettings& Icons()
{
    static IconSettings s_icons;
    return s_icons;
}

QVStringRef TextOrEmpty(QVStringRef text)
{
    return text != nullptr ? text : kQVEmptyString;
}

void GetText(QVStringRef stored, QVStringRef& r_value)
{
    r_value = static_cast<QVStringRef>(QVValueRetain(TextOrEmpty(stored)));
}

void StoreText(QVStringRef& r_stored, QVStringRef value)
{
    QVStringRef old = r_stored;
    r_stored = static_cast<QVStringRef>(QVValueRetain(value));
    if (old != nullptr) QVValueRelease(old);
}

void ConfigureStatusIcon()
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    const IconSettings& icons = Icons();
    screen->ConfigureStatusIcon(icons.statusIcon, TextOrEmpty(icons.statusIconMenu),
        TextOrEmpty(icons.statusIconTooltip));
}

} // namespace

// While a native theme is active the look reads as "Appearance Manager".
void QVInterfaceGetLookAndFeel(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_theme != nullptr ? kLookAppearanceManager : g_properties.look_and_feel;
}

// "Appearance Manager" asks for a native theme: this platform has none to
// load, so the look stays as it was. Any other look drops the theme.
void QVInterfaceSetLookAndFeel(QVExecContext&, const Target&, uint32_t value)
{
    if (value == kLookAppearanceManager) return;
    bool changed = g_theme != nullptr || g_properties.look_and_feel != value;
    g_theme = nullptr;
    g_properties.look_and_feel = value;
    if (changed) RedrawAllStacks();
}

void QVInterfaceGetProcessType(QVExecContext&, const Target&, uint32_t& r_value)
{
    uint32_t type = 0;
    r_value = QVServicesGetProcessType(type) ? type : 0;
}

void QVInterfaceSetProcessType(QVExecContext& context, const Target&, uint32_t value)
{
    if (!QVServicesSetProcessType(value)) context.Throw(kErrorProcessTypeRefused);
}

void QVInterfaceGetShowInvisibles(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.show_invisibles;
}

void QVInterfaceSetShowInvisibles(QVExecContext&, const Target&, bool value)
{
    if (g_properties.show_invisibles == value) return;
    g_properties.show_invisibles = value;
    RedrawAllStacks();
}

void QVInterfaceGetProportionalThumbs(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.proportional_thumbs;
}

void QVInterfaceSetProportionalThumbs(QVExecContext&, const Target&, bool value)
{
    if (g_properties.proportional_thumbs == value) return;
    g_properties.proportional_thumbs = value;
    RedrawAllStacks();
}

void QVInterfaceGetIcon(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = Icons().icon;
}

void QVInterfaceSetIcon(QVExecContext&, const Target&, uint32_t value)
{
    Icons().icon = value;
    if (QVScreen* screen = QVScreenGet()) screen->SetApplicationIcon(value);
}

void QVInterfaceGetIconMenu(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetText(Icons().iconMenu, r_value);
}

void QVInterfaceSetIconMenu(QVExecContext&, const Target&, QVStringRef value)
{
    StoreText(Icons().iconMenu, value);
    if (QVScreen* screen = QVScreenGet()) screen->SetApplicationIconMenu(value);
}

void QVInterfaceGetStatusIcon(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = Icons().statusIcon;
}

void QVInterfaceSetStatusIcon(QVExecContext&, const Target&, uint32_t value)
{
    Icons().statusIcon = value;
    ConfigureStatusIcon();
}

void QVInterfaceGetStatusIconMenu(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetText(Icons().statusIconMenu, r_value);
}

void QVInterfaceSetStatusIconMenu(QVExecContext&, const Target&, QVStringRef value)
{
    StoreText(Icons().statusIconMenu, value);
    ConfigureStatusIcon();
}

void QVInterfaceGetStatusIconTooltip(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetText(Icons().statusIconTooltip, r_value);
}

void QVInterfaceSetStatusIconTooltip(QVExecContext&, const Target&, QVStringRef value)
{
    StoreText(Icons().statusIconTooltip, value);
    ConfigureStatusIcon();
}

// The screen's beep sound; empty when it has none.
void QVInterfaceGetBeepSound(QVExecContext&, const Target&, QVStringRef& r_value)
{
    QVScreen* screen = QVScreenGet();
    QVStringRef sound = nullptr;
    if (screen != nullptr && screen->GetBeepSound(sound) && sound != nullptr) {
        r_value = sound;
        return;
    }
    r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// A sound the screen does not take sets the error status, without a number.
void QVInterfaceSetBeepSound(QVExecContext& context, const Target&, QVStringRef value)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || !screen->SetBeepSound(value)) context.SetStatus(kQVExecStatusError);
}
