// Pixel tests against small golden PNGs in tests/graphics/golden. A raster
// (32-bit, premultiplied, alpha in the top byte) is compared channel by
// channel with the golden, its channels taken as stored. On a mismatch the
// actual picture and a difference image are written beside the test binary.
// With QV_UPDATE_GOLDEN set in the environment the golden is (re)written
// instead, to be reviewed by eye before it is committed.
#pragma once

#include "QVGraphicsLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The largest per-channel difference allowed and the number of pixels that
// may exceed it (the edges of anti-aliased shapes).
struct QVGoldenTolerance {
    int channel;
    int pixels;
};

::testing::AssertionResult QVGMatchesGolden(const QVGRaster& raster, const std::string& name,
    QVGoldenTolerance tolerance);
// The context's base pixels against the golden.
::testing::AssertionResult QVGMatchesGolden(QVGContext* context, const std::string& name,
    QVGoldenTolerance tolerance);

// A context of the size filled with opaque white, so that every pixel of a
// scene is opaque.
QVGContext* QVGMakeSceneContext(uint32_t width, uint32_t height);

// A test that draws one scene: the context is released after the test.
class QVGSceneTest : public ::testing::Test {
protected:
    void TearDown() override { QVGContextRelease(m_context); }
    QVGContext* Scene(uint32_t width, uint32_t height)
    {
        m_context = QVGMakeSceneContext(width, height);
        return m_context;
    }
    uint32_t Pixel(int x, int y) const
    {
        return static_cast<const uint32_t*>(QVGContextGetPixelPointer(m_context))[size_t(y)
                * QVGContextGetWidth(m_context)
            + size_t(x)];
    }
    QVGContext* m_context = nullptr;
};

// 8-bit PNGs as RGBA bytes, row by row. Writing stores RGB when every pixel
// is opaque and RGBA otherwise, unfiltered; reading takes RGB (alpha 255) or
// RGBA with any of the five row filters.
bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
    const std::vector<uint8_t>& rgba);
bool QVTestReadPng(const std::string& path, uint32_t& r_width, uint32_t& r_height,
    std::vector<uint8_t>& r_rgba);
