// Window styles of stack windows.

#include "QVWin32WindowStyles.h"

#include <windows.h>

namespace {

constexpr uint32_t kModelessStyle = 0x80400800u; // WS_POPUP, WS_DLGFRAME and the class's own bit
constexpr uint32_t kModalStyle = 0x880u;
constexpr uint32_t kUndecoratedStyle = 0x00CA0000u; // WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX
constexpr uint32_t kEdgeStyles = 0x00020301u;

} // namespace

void QVWin32GetWindowStyles(
    const QVWin32WindowTraits& traits, uint32_t& r_style, uint32_t& r_ex_style)
{
    uint32_t style = 0, ex_style = 0;
    const uint16_t decorations = traits.decorations_set ? traits.decorations : 0;
    const bool titled = !traits.decorations_set || (decorations & kQVDecorationTitle) != 0;
    bool by_mode = true;
    if (traits.decorations_set) {
        if ((decorations & kQVDecorationTitle) != 0) style |= WS_CAPTION;
        if ((decorations & kQVDecorationMenu) != 0) style |= WS_SYSMENU;
        if ((decorations & kQVDecorationMinimize) != 0) style |= WS_SYSMENU | WS_MINIMIZEBOX;
        if ((decorations & kQVDecorationMaximize) != 0) style |= WS_SYSMENU | WS_MAXIMIZEBOX;
        if ((decorations & kQVDecorationSystem) != 0) ex_style |= WS_EX_TOPMOST;
        if ((decorations & kQVDecorationForceTaskbar) != 0) ex_style |= WS_EX_APPWINDOW;
        if (style == 0) {
            style = uint32_t(WS_POPUP);
            ex_style |= WS_EX_TOOLWINDOW;
            by_mode = false;
        }
    } else {
        style = kUndecoratedStyle;
    }
    if (by_mode) {
        switch (traits.mode) {
        case 1:
        case 2:
            if (!traits.decorations_set) style |= WS_OVERLAPPEDWINDOW;
            if (traits.resizable)
                style |= WS_THICKFRAME;
            else
                style &= ~uint32_t(WS_THICKFRAME | WS_MAXIMIZEBOX);
            break;
        case 3:
            style |= kModelessStyle;
            if (traits.resizable)
                style |= WS_THICKFRAME;
            else
                style &= ~uint32_t(WS_THICKFRAME | WS_MAXIMIZEBOX);
            ex_style = WS_EX_TOOLWINDOW;
            break;
        case 4:
        case 13:
            if (traits.resizable) style |= WS_THICKFRAME;
            if (titled) ex_style |= WS_EX_TOOLWINDOW;
            break;
        case 5:
        case 6:
            style = kModalStyle;
            if (traits.resizable) style |= WS_THICKFRAME;
            if (titled) style |= uint32_t(WS_POPUP | WS_CAPTION);
            ex_style = WS_EX_DLGMODALFRAME;
            if (titled) ex_style |= WS_EX_TOOLWINDOW;
            break;
        default:
            style = uint32_t(WS_POPUP);
            ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
            break;
        }
    }
    if ((decorations & kQVDecorationSystem) != 0) {
        ex_style |= WS_EX_TOPMOST;
        if (traits.resizable) style |= WS_THICKFRAME;
    }
    if (!traits.opaque || traits.alpha_mask_shape) {
        style &= ~uint32_t(WS_OVERLAPPEDWINDOW);
        ex_style &= ~kEdgeStyles;
        style |= uint32_t(WS_POPUP);
        ex_style |= WS_EX_LAYERED;
    } else if (traits.opacity < 100) {
        ex_style |= WS_EX_LAYERED;
    }
    if (traits.ignores_mouse) ex_style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    r_style = style;
    r_ex_style = ex_style;
}

void QVWin32AdjustWindowRect(const QVRectangle& content, uint32_t style, uint32_t ex_style,
    int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom)
{
    RECT frame = { content.x, content.y, content.x + content.width, content.y + content.height };
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    r_left = frame.left;
    r_top = frame.top;
    r_right = frame.right;
    r_bottom = frame.bottom;
}

bool QVWin32WindowNeedsMove(const QVRectangle& content, uint32_t style, uint32_t ex_style,
    int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t want_left, want_top, want_right, want_bottom;
    QVWin32AdjustWindowRect(content, style, ex_style, want_left, want_top, want_right, want_bottom);
    return want_left != left || want_top != top || want_right != right || want_bottom != bottom;
}

uint8_t QVWin32OpacityAlpha(uint8_t opacity)
{
    return uint8_t(uint32_t(opacity) * 255 / 100);
}
