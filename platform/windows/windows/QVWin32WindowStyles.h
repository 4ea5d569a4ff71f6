// The styles a stack's window is made with, from its mode and decorations,
// and its outer frame around a content rectangle.
#pragma once

#include "QVRectangle.h"
#include "QVStack.h"

#include <stdint.h>

struct QVWin32WindowTraits {
    int32_t mode { 1 };
    bool decorations_set { false };
    uint16_t decorations { 0 }; // kQVDecoration... bits
    bool resizable { false };
    bool opaque { true };
    bool alpha_mask_shape { false };
    uint8_t opacity { 100 };
    bool ignores_mouse { false };
};

void QVWin32GetWindowStyles(
    const QVWin32WindowTraits& traits, uint32_t& r_style, uint32_t& r_ex_style);
// The outer frame of the content rectangle (device pixels) for the styles,
// as left, top, right, bottom.
void QVWin32AdjustWindowRect(const QVRectangle& content, uint32_t style, uint32_t ex_style,
    int32_t& r_left, int32_t& r_top, int32_t& r_right, int32_t& r_bottom);
// Whether a window whose frame stands at the current frame must move to
// show the content rectangle: the frame the content needs is compared with
// the current frame.
bool QVWin32WindowNeedsMove(const QVRectangle& content, uint32_t style, uint32_t ex_style,
    int32_t left, int32_t top, int32_t right, int32_t bottom);
// The window's layered alpha for an opacity percentage.
uint8_t QVWin32OpacityAlpha(uint8_t opacity);
