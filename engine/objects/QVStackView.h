// A stack's view: how its own coordinates (the card area) map to its window
// under the scale factor and, when the stack is full screen, the full-screen
// mode; the window, stack and visible rectangles that result; and the
// rounding of transformed rectangles to 16-bit rectangles.
#pragma once

#include "QVRectangle.h"

#include "QVGraphics.h"

#include <stdint.h>

// How a full-screen stack fills its display.
enum QVFullscreenMode : uint32_t {
    kQVFullscreenModeNone = 0,
    // The stack is resized to fill the display.
    kQVFullscreenModeResize = 1,
    kQVFullscreenModeExactFit = 2,
    kQVFullscreenModeLetterbox = 3,
    kQVFullscreenModeNoBorder = 4,
    kQVFullscreenModeNoScale = 5,
    kQVFullscreenModeShowAll = 6,
};

struct QVStackView {
    bool fullscreen { false };
    uint32_t fullscreen_mode { kQVFullscreenModeResize };
    QVRectangle requested { 0, 0, 0, 0 };
    QVRectangle stack_rect { 0, 0, 0, 0 };
    QVRectangle window_rect { 0, 0, 0, 0 };
    QVRectangle visible_rect { 0, 0, 0, 0 };
    QVGAffineTransform transform { 1, 0, 0, 1, 0, 0 };
    // The transform is the identity (scale 1, not full screen): rectangles
    // map to the view as they are. Set with the transform.
    bool maps_as_is { true };
    float scale_factor { 1.0f };
    float device_scale { 1.0f };
    // The window rectangle changed while the screen was locked and waits to
    // be applied.
    bool window_move_pending { false };
};

// What the view is computed from besides the view itself.
struct QVStackViewLimits {
    bool resizable;
    uint16_t max_width;
    uint16_t max_height;
    // The full-screen rectangle of the display that holds the stack.
    QVRectangle display;
};

// The view's stack, window and visible rectangles and transform from its
// requested rectangle, scale factor and full-screen state.
void QVStackViewCompute(QVStackView& x_view, const QVStackViewLimits& limits);

// Each edge rounded to the nearest integer, halves away from zero; x and y
// clamped to 16 bits, width and height to 0..65535.
QVRectangle QVUtilRectangleRoundFloat(const QVGRectangle& rect);
// The transform that maps the source rectangle into the target in the
// full-screen mode (identity for modes without one).
QVGAffineTransform QVStackFullscreenTransform(
    uint32_t mode, const QVRectangle& source, const QVRectangle& target);
// The mode of a name ("", "exactFit", "letterbox", "noBorder", "noScale",
// "showAll", caseless); false for another name.
bool QVStackLookupFullscreenMode(const char* name, uint32_t& r_mode);
const char* QVStackGetFullscreenModeName(uint32_t mode);

// The display the headless screen reports for full-screen stacks; tests
// set another.
QVRectangle QVStackViewGetDisplay();
void QVStackViewSetDisplay(const QVRectangle& display);
