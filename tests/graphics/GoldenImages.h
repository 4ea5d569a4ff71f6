// Pixel tests against small golden PNGs: a raster's pixels are compared
// channel by channel within a tolerance; on a mismatch the actual image and
// a difference image are written beside the test binary. With
// QV_UPDATE_GOLDENS set in the environment the golden is written instead.
#pragma once

#include <QVGraphics.h>

#include <string>
#include <vector>

// 8-bit RGBA PNGs, written unfiltered; reading takes every PNG filter type.
bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
                    const std::vector<uint8_t>& rgba);
bool QVTestReadPng(const std::string& path, uint32_t& r_width, uint32_t& r_height,
                   std::vector<uint8_t>& r_rgba);

// Empty when the raster (32-bit, alpha in the top byte; stored as its
// channels, premultiplied) matches the golden of that name; otherwise what
// differs and where the images were written.
std::string QVTestCompareWithGolden(const std::string& name, const QVGRaster& raster,
                                    int tolerance);
