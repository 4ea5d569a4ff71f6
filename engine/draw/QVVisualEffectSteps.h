// The frames of visual effects: each kind's step draws one frame of the
// transition from the old picture to the new over a rectangle of a window,
// as a short sequence of image composites onto the window's surface. Tested
// without objects; the stack's effect player builds the frames.
#pragma once

#include "QVRectangle.h"
#include "QVRedrawSurface.h"
#include "QVVisualEffect.h"

#include <stdint.h>

// One effect's frame: the pictures (either may be null), what plays, the
// rectangle in device pixels of the window, and the time.
struct QVVisualEffectFrame {
    QVGImage* old_image;
    QVGImage* new_image;
    uint32_t kind;
    uint32_t direction;
    QVRectangle rect;
    uint32_t elapsed;
    uint32_t duration;
};

// A step: draws the frame at elapsed of duration milliseconds (duration at
// least 1) and answers true.
typedef bool (*QVVisualEffectStep)(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);

bool QVVisualEffectBarnDoor(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectCheckerboard(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectDissolve(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectIris(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectPush(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectReveal(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectScroll(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectShrink(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectStretch(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectVenetianBlinds(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectWipe(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);
bool QVVisualEffectZoom(const QVRectangle& rect, QVRedrawSurface& surface,
    const QVGImage* old_image, const QVGImage* new_image, uint32_t direction, uint32_t elapsed,
    uint32_t duration);

// The step of a kind; null for the kinds that only pause (plain among them).
QVVisualEffectStep QVVisualEffectStepForKind(uint32_t kind);

// The effect's duration in milliseconds: the rate divided by the speed's
// distance from the one below very slow (a speed below very slow plays as
// very slow), at least 1, doubled for a dissolve.
uint32_t QVVisualEffectDuration(uint32_t rate, uint32_t speed, uint32_t kind);

// Draws the old picture over the rectangle: the first frame. Both are the
// window-drawing callbacks of the effect player (the context is the frame);
// what they draw is clipped to the frame's rectangle.
bool QVVisualEffectRenderStart(QVRedrawSurface& surface, QVGRegion* region, void* frame);
// Draws the frame's step; false, drawing nothing, for a kind without one.
bool QVVisualEffectRenderStep(QVRedrawSurface& surface, QVGRegion* region, void* frame);
