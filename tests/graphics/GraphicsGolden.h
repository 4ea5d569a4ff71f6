// Compares a context's pixels with a small golden PNG. A missing golden is
// written when QV_UPDATE_GOLDEN is set (to be reviewed by eye); a mismatch
// writes the actual picture and a difference image beside the test binary.
#pragma once

#include "QVGraphicsLayer.h"

#include <gtest/gtest.h>

#include <string>

// The largest per-channel difference allowed and the number of pixels that
// may exceed it (the edges of anti-aliased shapes).
struct QVGoldenTolerance {
    int channel;
    int pixels;
};

::testing::AssertionResult QVGMatchesGolden(QVGContext* context, const std::string& name, QVGoldenTolerance tolerance);

// A context of the size filled with opaque white, so that every pixel of a
// scene is opaque and survives the PNG round trip exactly.
QVGContext* QVGMakeSceneContext(uint32_t width, uint32_t height);
