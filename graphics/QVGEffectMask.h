// The masks the layer effects draw: the layer's alpha blurred, moved and
// shaped against the layer's own alpha, with the effect colour's alpha
// folded in. The context draws the result with the colour made opaque.
#pragma once

#include "QVGMask.h"
#include "QVGraphics.h"

#include <stdint.h>

// How the blurred mask is shaped against the layer mask.
enum QVGEffectMaskMode : uint32_t {
    kQVGEffectMaskPlain = 0, // drop shadow without knockout, outer glow
    kQVGEffectMaskCentre = 1, // inner glow from the centre
    kQVGEffectMaskInverted = 2, // inner shadow, inner glow from the edge
    kQVGEffectMaskKnockout = 3, // drop shadow with knockout
};

struct QVGEffectMaskParameters {
    float size;
    float spread;
    float x_offset;
    float y_offset;
    uint32_t colour; // alpha in the top byte
    QVGEffectMaskMode mode;
};

// A mask to draw and the image block it lies in (the mask's image may point
// inside the block); free the block with QVGMaskFreeImage.
struct QVGEffectMask {
    QVGMask mask;
    uint8_t* storage;
};

// Blurs the layer mask by the effect's size and spread mapped through the
// device transform's linear part, offsets it and shapes it by the mode. False
// (nothing to draw, nothing allocated) when the blur fails.
bool QVGEffectMaskCreate(const QVGMask& layer, const QVGAffineTransform& device,
    const QVGEffectMaskParameters& parameters, QVGEffectMask& r_mask);

// The colour overlay's mask: every layer byte scaled by the colour's alpha.
bool QVGEffectMaskCreateOverlay(const QVGMask& layer, uint32_t colour, QVGEffectMask& r_mask);
