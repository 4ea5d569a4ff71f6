// A small PNG codec for the graphics tests and their tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit PNGs as RGBA bytes, row by row. Writing stores RGB when every pixel
// is opaque and RGBA otherwise, unfiltered; reading takes RGB (alpha 255) or
// RGBA with any of the five row filters.
bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
    const std::vector<uint8_t>& rgba);
bool QVTestReadPng(const std::string& path, uint32_t& r_width, uint32_t& r_height,
    std::vector<uint8_t>& r_rgba);
