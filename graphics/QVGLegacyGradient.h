// The engine's older gradients as a span shader: seven gradient functions
// over an integer fixed-point frame, with a repeat count, mirroring, wrapping
// and optional 2 x 2 supersampling. The raster kit's span-shader hook creates
// one context a draw and asks it for each span of device pixels.
#pragma once

#include "QVGraphicsLayer.h" // the gradient functions

#include <stdint.h>

// What the legacy gradient paint holds: the stops (offsets 0..1, expected
// ascending; colours with alpha in the top byte, not premultiplied), the
// transform from the unit frame (u, v in 0..1) to user space, the repeat
// count (below 2 is one pass) and the flags.
struct QVGLegacyGradientParameters {
    QVGGradientFunction function;
    uint32_t stop_count;
    const float* offsets;
    const uint32_t* colours;
    QVGAffineTransform transform;
    uint32_t repeat;
    bool mirror;
    bool wrap;
    bool supersample; // the paint's filter is not none
};

// Gradient coordinates are fixed point with 65,535 as 1.0.
constexpr int32_t kQVGGradientUnit = 65535;

struct QVGGradientRampEntry {
    uint32_t offset; // stop offset x 65,535, truncated
    uint32_t colour;
    uint32_t native_colour; // the same colour in the kit's pixel word order
    uint32_t slope; // 255 x 2^24 / (next offset - offset)
};

enum QVGGradientShadeFlags : uint8_t {
    kQVGGradientShadeMirror = 1 << 0,
    kQVGGradientShadeWrap = 1 << 1,
    kQVGGradientShadeSupersample = 1 << 2,
};

// One draw's shading state; every field is the shader's own.
struct QVGGeneralizedGradientShaderContext {
    QVGGradientRampEntry* ramp; // null when it could not be allocated
    uint32_t stop_count;
    QVGGradientFunction function;
    int32_t sample_capacity; // samples a row of the sample buffer holds
    uint32_t* samples; // two rows, supersampling only
    int32_t translation_x;
    int32_t translation_y;
    int32_t repeat;
    int32_t du_dx;
    int32_t du_dy;
    int32_t dv_dx;
    int32_t dv_dy;
    int32_t u; // coordinates of row last_y at x = 0, sample position included
    int32_t v;
    int32_t last_y;
    uint8_t flags;
};

// Sets up the context for a draw through the device transform (applied after
// the gradient's own). A ramp that cannot be allocated leaves the context
// shading transparent pixels; the answer is false then.
bool QVGGeneralizedGradientShaderContextInitialize(QVGGeneralizedGradientShaderContext& r_context,
    const QVGLegacyGradientParameters& gradient, const QVGAffineTransform& device);
void QVGGeneralizedGradientShaderContextFinalize(QVGGeneralizedGradientShaderContext& x_context);

// Writes count premultiplied pixels of row y from column x on. Rows may come
// in any order.
void QVGGeneralizedGradientShadeSpan(QVGGeneralizedGradientShaderContext& x_context, int32_t x,
    int32_t y, uint32_t* destination, int32_t count);

// The gradient parameter t (before the ramp) at the fixed-point coordinates.
int64_t QVGGeneralizedGradientParameter(
    const QVGGeneralizedGradientShaderContext& context, int32_t u, int32_t v);
