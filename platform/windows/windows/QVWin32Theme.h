// The visual-styles theme: widget kinds measured and drawn through the
// system's theme library, loaded at run time so that the engine runs where it
// is missing. Without the library every operation answers false or leaves its
// output alone and the controls draw themselves. The theme never paints into
// a window: a widget becomes a draw record that the drawing context renders.
// Main thread only.
#pragma once

#include "QVRectangle.h"
#include "QVTheme.h"

#include "QVBase.h"

#include <stdint.h>

// The state bits of a widget record.
enum : uint32_t {
    kQVWin32ThemeStateDisabled = 1u << 0,
    kQVWin32ThemeStatePressed = 1u << 1,
    kQVWin32ThemeStateChecked = 1u << 2,
    kQVWin32ThemeStateDefault = 1u << 3,
    kQVWin32ThemeStateHover = 1u << 4,
    kQVWin32ThemeStateFocused = 1u << 5,
    kQVWin32ThemeStateSecondary = 1u << 6,
};
// Attribute bit of a vertical scrollbar, progress bar or slider.
constexpr uint32_t kQVWin32ThemeAttributeVertical = 1u << 14;
// Data kinds of a widget record.
enum : uint32_t {
    kQVWin32ThemeDataRange = 1,
    kQVWin32ThemeDataRectangle = 4,
};
// The active parts of a composite widget.
enum : uint32_t {
    kQVWin32ThemePartFirstArrow = 2,
    kQVWin32ThemePartSecondArrow = 3,
    kQVWin32ThemePartTrackBefore = 4,
    kQVWin32ThemePartTrackAfter = 5,
    kQVWin32ThemePartThumb = 6,
    kQVWin32ThemePartComboButton = 7,
    kQVWin32ThemePartComboText = 8,
};
// The system version from which the menu class, the combo box body and the
// menu and tooltip drawing exist.
constexpr uint32_t kQVWin32ThemeVersionMenus = 0x600;

// A scrollbar's or slider's range: {start, value, end, thumb size}.
struct QVWin32ThemeRange {
    double start;
    double value;
    double end;
    double thumb;
};

// What the drawing context renders: the part and state of a theme class,
// drawn in the bounds, limited to the clip, without the exclude rectangle
// when the flag is set.
struct QVWin32ThemeDrawInfo {
    uint32_t theme;
    int32_t part;
    int32_t state;
    QVRectangle bounds;
    QVRectangle clip;
    uint8_t exclude;
    QVRectangle exclude_rect;
};
// The size the printing context copies a record by.
constexpr uint32_t kQVWin32ThemeDrawInfoSize = 40;

// The theme class a widget kind is drawn with (null for a kind without one);
// r_slot is the class's handle slot.
const char16_t* QVWin32ThemeClassOfKind(uint32_t kind, uint32_t version, uint32_t& r_slot);
// The class's part and state for the widget; false for a kind without one.
bool QVWin32ThemeGetPartAndState(
    const QVThemeWidgetInfo& info, int32_t& r_part, int32_t& r_state);

// The pieces of a scrollbar along its length: the two arrows, the tracks
// before and after the thumb, and the thumb. Two halves: the bar is too
// short for a track and is only its two arrows.
struct QVWin32ScrollbarLayout {
    QVRectangle first_arrow;
    QVRectangle track_before;
    QVRectangle thumb;
    QVRectangle track_after;
    QVRectangle second_arrow;
    bool two_halves;
};
// The layout of a bar of the rectangle and range; the thumb is at least
// minimum_thumb long, longer in proportion to its size when proportional.
QVWin32ScrollbarLayout QVWin32ThemeLayoutScrollbar(const QVRectangle& rect, bool vertical,
    const QVWin32ThemeRange& range, bool disabled, int32_t minimum_thumb, bool proportional);
// The thumb of a slider whose thumb is thumb_length long along the bar.
QVRectangle QVWin32ThemeLayoutSliderThumb(const QVRectangle& rect, bool vertical,
    const QVWin32ThemeRange& range, int32_t thumb_length, int32_t thumb_thickness);
// The filled part of a progress bar's content rectangle: from the left, or
// from the bottom when vertical.
QVRectangle QVWin32ThemeProgressChunk(
    const QVRectangle& content, bool vertical, const QVWin32ThemeRange& range);
// The combo box's button square beside its text.
QVRectangle QVWin32ThemeComboButton(const QVRectangle& rect);

// The bound entry points of the theme library, null while it is not loaded.
struct QVWin32ThemeLibrary;

// The theme over the system's library: answers the engine's drawing queries
// while loaded.
class QVWin32Theme : public QVThemeDrawing {
public:
    QVWin32Theme();
    ~QVWin32Theme() override;
    QVWin32Theme(const QVWin32Theme&) = delete;
    QVWin32Theme& operator=(const QVWin32Theme&) = delete;

    // Loads the library, binds its entry points, reads the menu colours and
    // opens the button class; false (nothing kept) when any of that fails.
    bool Load();
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

    uint32_t GetThemeId() const override { return kQVThemeIdWindows; }
    uint32_t GetLookAndFeel() const override { return 5; }
    int32_t GetMetric(uint32_t number) const override;
    uint32_t GetSystemVersion() const override;
    bool IsWidgetSupported(uint32_t kind) const override;
    void DrawWidget(
        QVContext& context, const QVThemeWidgetInfo& info, const QVRectangle& rect) override;

    // Whether the controls track the mouse for hover looks (flag 0).
    bool GetPropBool(uint32_t number) const override { return number == kQVThemePropHoverFeedback; }
    uint32_t GetDrawInfoSize() const { return kQVWin32ThemeDrawInfoSize; }
    int32_t GetTooltipExtraHeight() const;
    // The menu colour (kind 60) of the index as "red,green,blue": the system's
    // setting when it has one, else the built-in colour; null otherwise (a
    // new reference).
    QVStringRef GetColorString(const QVThemeWidgetInfo& info, uint32_t index) const;
    // The part code at the point: the pieces of a bar, else 1 inside.
    uint32_t HitTestWidget(const QVThemeWidgetInfo& info, int32_t x, int32_t y,
        const QVRectangle& rect) const;
    // The records that draw the widget (at most eight); 0 when it has no
    // class or part.
    uint32_t MakeDrawRecords(
        const QVThemeWidgetInfo& info, const QVRectangle& rect, QVWin32ThemeDrawInfo* r_records);
    // The open class handle a record names (its slot plus 1), or null.
    void* GetClassHandle(uint32_t theme) const;

private:
    uint32_t OpenClass(uint32_t kind);
    void AddRecord(const QVThemeWidgetInfo& info, const QVRectangle& rect, uint32_t kind,
        uint32_t state, QVWin32ThemeDrawInfo* r_records, uint32_t& x_count);

    void* m_module { nullptr };
    uint32_t m_version { 0 };
    // The open class handles by slot.
    void* m_classes[16] {};
    // The system's menu colours: text, highlight, background, button shadow.
    QVStringRef m_menuColors[4] {};
};

// Renders a draw record into a graphics context (the drawing context's
// theme service): the record's part is painted at device resolution over
// the visible part of its bounds, twice (over black and over white) so
// that its alpha shows, and drawn as premultiplied pixels. False when the
// record names no open class or a step fails; nothing is drawn then.
struct QVGContext;
bool QVWin32ThemeDrawToContext(QVGContext* context, const QVWin32ThemeDrawInfo& record);
// Paints the area (device pixels from the origin) through the callback into
// a bitmap of premultiplied pixels, rows top down: the callback paints into
// a context over black and again over white, and each pixel's alpha is
// what its red lets through between the two.
struct HDC__;
typedef void (*QVWin32PaintCallback)(HDC__* context, const void* data, int32_t x, int32_t y);
bool QVWin32RenderWithAlpha(uint32_t width, uint32_t height, QVWin32PaintCallback callback,
    const void* data, int32_t x, int32_t y, uint32_t* r_pixels);
// Installs the drawing context's theme service.
void QVWin32ThemeInstallRenderer();

// Sets the system version the theme reads (tests).
void QVWin32ThemeSetSystemVersion(uint32_t version);
// A new theme loaded as the current one (g_theme) in place of the last;
// false, nothing changed, when it cannot load.
bool QVWin32ThemeLoadCurrent();
void QVWin32ThemeUnloadCurrent();
// The system's look changed: a current visual-styles theme is unloaded and
// loaded again (dropped when it no longer loads); false, nothing done,
// without one.
bool QVWin32ThemeReloadCurrent();
