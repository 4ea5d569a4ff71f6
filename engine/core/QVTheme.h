// The platform theme's colours and control fonts as the object base asks for
// them: a query names a control kind (an object's theme class), a part, a
// state (bit 0 disabled, bit 8 selected; a negative state asks for the
// fall-back font) and a theme property. The platform fills the services at
// its install; unfilled, every query answers none.
//
// The queries read the system's colours and interface fonts and so answer
// whether or not a native theme is loaded; the object base takes its
// inherited colours and fonts from them only while one is (g_theme), so a
// run without a user interface keeps the engine's own defaults.
#pragma once

#include "QVColor.h"
#include "QVGlobals.h"

#include <stdint.h>

class QVContext;
class QVFont;
class QVObject;
struct QVRectangle;

// Theme property codes.
enum QVThemeProperty : uint32_t {
    kQVThemePropertyFont = 0,
    kQVThemePropertyText = 1,
    kQVThemePropertyFontSize = 2,
    kQVThemePropertyBackground = 3,
    kQVThemePropertyShadow = 5,
    kQVThemePropertyBorder = 6,
    kQVThemePropertyFocus = 7,
    kQVThemePropertyTop = 8,
    kQVThemePropertyBottom = 9,
    kQVThemePropertyTopAlternate = 10,
    kQVThemePropertyBottomAlternate = 11,
};

// Theme state bits.
enum : uint32_t {
    kQVThemeStateDisabled = 1u << 0,
    kQVThemeStateSelected = 1u << 8,
};

// Control kinds the platform tells apart.
enum QVThemeControlKind : uint32_t {
    kQVThemeKindButton = 1,
    kQVThemeKindMenu = 10,
    kQVThemeKindTooltip = 20,
};

struct QVThemeServices {
    // The system colour of the kind, part, state and property; false, the
    // colour untouched, for a property without one.
    bool (*get_system_color)(
        uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVColor& r_color);
    // The interface font of the kind and state (a reference for the caller);
    // false, no font made, for a property other than the font.
    bool (*get_control_font)(
        uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVFont*& r_font);
    // Makes and loads the platform's native theme, which becomes the current
    // one (g_theme) in place of any other; false, the current one kept, when
    // it cannot load.
    bool (*load_theme)();
    // Unloads and deletes the current native theme.
    void (*unload_theme)();
};

void QVThemeServicesInstall(const QVThemeServices& services);

bool QVThemeGetSystemColor(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVColor& r_color);
bool QVThemeGetControlFont(
    uint32_t kind, uint32_t part, int32_t state, uint32_t property, QVFont*& r_font);

// The native theme at start-up: loaded with a user interface when the
// platform has one to load; then "lookandfeel" is the platform's look (5)
// whether or not it loaded. Unfilled services change nothing.
void QVThemeStartUp(bool with_user_interface);
// A new native theme in place of the current one; false when none loads.
bool QVThemeLoad();
// No native theme from now on.
void QVThemeUnload();

// Whether a native theme is loaded, so that objects inherit its colours and
// fonts. Inline: every object that opens asks.
inline bool QVThemeIsLoaded()
{
    return g_theme != nullptr;
}

// The theme query of an object property: the theme class and state of the
// object, the theme property and the kind of value it gives (1 a colour, 0 a
// font, 2 a size). False for a property the theme does not answer.
struct QVThemeParams {
    uint32_t kind;
    uint32_t query;
    int32_t state;
    uint32_t property;
    uint32_t value_kind;
};
enum : uint32_t {
    kQVThemeValueFont = 0,
    kQVThemeValueColor = 1,
    kQVThemeValueSize = 2,
};
bool QVThemeParamsOfProperty(const QVObject& object, uint32_t property_id, QVThemeParams& r_params);

// The theme's colour for an object property of the object (238-245), with
// the selected state added when asked; false when no theme is loaded or it
// gives none.
bool QVThemeColorOfObject(
    const QVObject& object, uint32_t property_id, bool selected, QVColor& r_color);

// The platform theme's widget drawing. Widget kinds the engine draws
// through it; a record tells the theme what it draws.
enum QVThemeWidgetKind : uint32_t {
    kQVThemeWidgetCheckbox = 2,
    kQVThemeWidgetPushButton = 3,
    kQVThemeWidgetBevelButton = 4,
    kQVThemeWidgetRadioButton = 5,
    kQVThemeWidgetOptionMenu = 6,
    kQVThemeWidgetCombobox = 9,
    kQVThemeWidgetPulldownMenu = 13,
    kQVThemeWidgetTabPane = 14,
    kQVThemeWidgetTab = 15,
    kQVThemeWidgetFieldFrame = 17,
    kQVThemeWidgetSmallScrollbar = 19,
    kQVThemeWidgetScrollbar = 24,
    kQVThemeWidgetListBox = 40,
    kQVThemeWidgetProgressBar = 44,
    kQVThemeWidgetScale = 49,
};

// The theme's yes-or-no properties: whether controls track the mouse for
// hover looks.
enum : uint32_t {
    kQVThemePropHoverFeedback = 0,
};

// The theme identifiers whose drawing the engine tells apart.
enum : uint32_t {
    kQVThemeIdWindows = 6,
    kQVThemeIdSeven = 7,
    kQVThemeIdEight = 8,
};

struct QVThemeWidgetInfo {
    uint32_t type { 0 };
    uint32_t state { 0 };
    uint32_t attributes { 0 };
    uint32_t part { 0 };
    uint32_t data_kind { 0 };
    const void* data { nullptr };
    const QVObject* object { nullptr };
};

class QVThemeDrawing {
public:
    virtual ~QVThemeDrawing() = default;
    virtual uint32_t GetThemeId() const = 0;
    virtual uint32_t GetLookAndFeel() const = 0;
    virtual int32_t GetMetric(uint32_t number) const = 0;
    // The version of the system whose looks the theme draws (major version
    // times 256 plus minor), which lays out its menus; 0 when it has none.
    virtual uint32_t GetSystemVersion() const { return 0; }
    virtual bool IsWidgetSupported(uint32_t kind) const = 0;
    // The theme's yes-or-no properties (kQVThemeProp...). None by default.
    virtual bool GetPropBool(uint32_t) const { return false; }
    virtual void DrawWidget(
        QVContext& context, const QVThemeWidgetInfo& info, const QVRectangle& rect)
        = 0;
    // A button of the menubar and an item of a menu drawn whole by the
    // theme; false when the theme leaves it to the engine.
    virtual bool DrawMenubarItem(QVContext&, const QVThemeWidgetInfo&, const QVRectangle&)
    {
        return false;
    }
    virtual bool DrawMenuItem(QVContext&, const QVThemeWidgetInfo&, const QVRectangle&)
    {
        return false;
    }
    // The window's background behind a button of a "metal" stack, drawn by
    // the theme in place of the button's fill; false when the theme leaves
    // the fill to the button.
    virtual bool DrawWindowBackground(QVContext&, const QVThemeWidgetInfo&, const QVRectangle&)
    {
        return false;
    }
};

// The theme that draws widgets, none until the platform installs one (no
// theme loads without a user interface; tests install their own).
QVThemeDrawing* QVThemeGetDrawing();
void QVThemeSetDrawing(QVThemeDrawing* theme);
// The drawing theme's identifier, 0 without one.
uint32_t QVThemeDrawingId();
