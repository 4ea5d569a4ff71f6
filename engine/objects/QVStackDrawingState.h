// What a stack keeps for drawing beside its view: the last snapshot of its
// window and the window mask, and the seam through which an image gives a
// mask for the window it shapes.
#pragma once

#include "QVGraphics.h"

#include <stdint.h>

class QVObject;

struct QVStackDrawingState {
    // References the stack holds (null for none).
    QVGImage* snapshot { nullptr };
    QVGImage* mask { nullptr };
    // The mask's device pixels per stack unit, and whether every pixel of
    // it is opaque (a plain mask changes no snapshot).
    float mask_scale { 1.0f };
    bool mask_plain { true };
    // The opacity (percent) visual effects last gave the window: a plain
    // effect fades from it to the one the blend level asks for.
    uint8_t applied_opacity { 100 };
};

// The mask of the image control for a window, at the size in device pixels:
// a new image reference whose alpha is the window's shape, or null. The
// image layer fills it; until then no image gives a mask.
using QVStackWindowMaskMaker = QVGImage* (*)(QVObject& image, uint32_t width, uint32_t height);
void QVStackSetWindowMaskMaker(QVStackWindowMaskMaker maker);
QVStackWindowMaskMaker QVStackGetWindowMaskMaker();
