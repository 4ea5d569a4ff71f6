// The theme's queries over the services the platform installs, and the
// object properties they answer.

#include "QVTheme.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVPropertyIds.h"

namespace {

// "lookandfeel" of the platform's own look ("Windows 95").
constexpr uint32_t kLookPlatform = 5;

// Its function pointers are null until services are installed, so each call through the table
// tests its pointer first.
QVThemeServices s_themeServices {};
// Borrowed: nothing here deletes it, so the installer must keep the object alive until another
// pointer or null replaces it.
QVThemeDrawing* s_drawingTheme = nullptr;

} // namespace

QVThemeDrawing* QVThemeGetDrawing()
{
    return s_drawingTheme;
}

void QVThemeSetDrawing(QVThemeDrawing* theme)
{
    s_drawingTheme = theme;
}

uint32_t QVThemeDrawingId()
{
    return s_drawingTheme != nullptr ? s_drawingTheme->GetThemeId() : 0;
}

void QVThemeServicesInstall(const QVThemeServices& services)
{
    // The whole table is copied, so the caller's struct may go away afterwards, and a pointer left
    // null in it drops the earlier service.
    s_themeServices = services;
}

void QVThemeStartUp(bool with_user_interface)
{
    // Services have to be installed before start-up; without a loader, look_and_feel keeps its
    // earlier value.
    if (s_themeServices.load_theme == nullptr) return;
    if (with_user_interface) s_themeServices.load_theme();
    // The platform's look whether or not its theme loaded.
    g_properties.look_and_feel = kLookPlatform;
}

bool QVThemeLoad()
{
    return s_themeServices.load_theme != nullptr && s_themeServices.load_theme();
}

void QVThemeUnload()
{
    if (s_themeServices.unload_theme != nullptr) s_themeServices.unload_theme();
    // Cleared after the service call, so unload_theme still sees the old value, and cleared even
    // when no such service is installed.
    g_theme = nullptr;
}

bool QVThemeGetSystemColor(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVColor& r_color)
{
    return s_themeServices.get_system_color != nullptr
        && s_themeServices.get_system_color(kind, part, state, property, r_color);
}

bool QVThemeGetControlFont(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVFont*& r_font)
{
    // Set first so that the caller gets null, not a stale pointer, when no font service is
    // installed.
    r_font = nullptr;
    return s_themeServices.get_control_font != nullptr
        && s_themeServices.get_control_font(kind, part, state, property, r_font);
}

bool QVThemeParamsOfProperty(const QVObject& object, uint32_t property_id, QVThemeParams& r_params)
{
    uint32_t property = 0;
    // These defaults suit the colour cases, which pick only a property; the font and size cases
    // override the value kind.
    uint32_t value_kind = kQVThemeValueColor;
    uint32_t extra_state = 0;
    switch (property_id) {
    case kQVPropertyForeColor:
        property = kQVThemePropertyText;
        break;
    case kQVPropertyBackColor:
        property = kQVThemePropertyBackground;
        break;
    case kQVPropertyHiliteColor:
        // Differs from the back colour only in the selected state added to the object's own.
        property = kQVThemePropertyBackground;
        extra_state = kQVThemeStateSelected;
        break;
    case kQVPropertyBorderColor:
        property = kQVThemePropertyBorder;
        break;
    case kQVPropertyTopColor:
        property = kQVThemePropertyTop;
        break;
    case kQVPropertyBottomColor:
        property = kQVThemePropertyBottom;
        break;
    case kQVPropertyShadowColor:
        property = kQVThemePropertyShadow;
        break;
    case kQVPropertyFocusColor:
        property = kQVThemePropertyFocus;
        break;
    case kQVPropertyTextFont:
        property = kQVThemePropertyFont;
        value_kind = kQVThemeValueFont;
        break;
    case kQVPropertyTextSize:
        property = kQVThemePropertyFontSize;
        value_kind = kQVThemeValueSize;
        break;
    default:
        // r_params is left unwritten for a property the theme doesn't answer.
        return false;
    }
    r_params = { object.GetThemeClass(), object.GetThemeQuery(),
        int32_t(object.GetThemeState() | extra_state), property, value_kind };
    return true;
}

bool QVThemeColorOfObject(
    const QVObject& object, uint32_t property_id, bool selected, QVColor& r_color)
{
    QVThemeParams params {};
    // The font and text size properties also map to parameters, so the value kind is tested to
    // turn them away from the colour query.
    if (!QVThemeIsLoaded() || !QVThemeParamsOfProperty(object, property_id, params)
        || params.value_kind != kQVThemeValueColor)
        return false;
    // Adds to the object's state without replacing it; for the hilite colour the bit is already
    // set and nothing changes.
    if (selected) params.state = int32_t(uint32_t(params.state) | kQVThemeStateSelected);
    return QVThemeGetSystemColor(params.kind, 0, params.state, params.property, r_color);
}
