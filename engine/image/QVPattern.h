// Fill patterns: reference-counted records holding either a fixed image or
// an image representation, with a pattern transform and a filter quality;
// and the engine-wide pattern cache through which objects whose pattern
// slots name the same image share one pattern.
#pragma once

#include "QVGraphics.h"
#include "QVListNode.h"

#include <stdint.h>

class QVImageRep;
class QVObject;

struct QVPattern {
    QVImageRep* image_rep;
    QVGAffineTransform transform;
    uint32_t filter;
    QVGImage* image;
    QVGImage* cached_image;
    QVGAffineTransform cached_transform;
    float cached_x_scale;
    float cached_y_scale;
    uint32_t references;
};

// A pattern of a copy of the raster, scaled by scale.
bool QVPatternCreateWithRaster(
    const QVGRaster& raster, float scale, uint32_t filter, QVPattern*& r_pattern);
// A pattern of the representation (retained) with that transform.
bool QVPatternCreateWithImageRep(QVImageRep* rep, float a, float b, float c, float d, float tx,
    float ty, uint32_t filter, QVPattern*& r_pattern);
QVPattern* QVPatternRetain(QVPattern* pattern);
void QVPatternRelease(QVPattern* pattern);
QVImageRep* QVPatternGetImageRep(const QVPattern* pattern);
QVGAffineTransform QVPatternGetTransform(const QVPattern* pattern);
bool QVPatternGetFilter(const QVPattern* pattern, uint32_t& r_filter);
// The size of the source mapped through the pattern transform, rounded up.
bool QVPatternGetBounds(const QVPattern* pattern, uint32_t& r_width, uint32_t& r_height);
bool QVPatternHasPartialAlpha(const QVPattern* pattern);
// The image to draw the pattern with under the device transform (a new
// reference) and the transform to draw it with.
bool QVPatternLockImage(QVPattern* pattern, const QVGAffineTransform& device_transform,
    QVGImage*& r_image, QVGAffineTransform& r_transform);
void QVPatternUnlockImage(QVPattern* pattern, QVGImage* image);

class QVPatternCache {
public:
    // The pattern of the image that the id names for the object (one more
    // use); null when no image is reachable or it makes no pattern.
    QVPattern* Acquire(uint32_t pattern_id, QVObject* object);
    // Gives up the slot's use of its pattern and clears the slot; answers
    // the pattern, or null when the slot holds none or the cache does not
    // know it (then the slot keeps it).
    QVPattern* Release(QVPattern** x_slot);
    void Clear();
    uint32_t GetEntryCount() const;

private:
    struct Entry : QVListNode {
        QVObject* image;
        QVPattern* pattern;
        uint32_t uses;
        ~Entry() override { QVPatternRelease(pattern); }
    };

    QVListNode* m_entries { nullptr };
};

extern QVPatternCache g_patternCache;
