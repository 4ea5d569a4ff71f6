// Image representations: sources that supply frames of a picture at any
// scale, reference counted. So far only the interface the pattern objects
// call, and the bitmap resampling they use for rotated patterns.
#pragma once

#include "QVGraphics.h"

#include <stdint.h>

struct QVImageFrame {
    QVGImage* image; // borrowed until the frame is unlocked
    float x_scale;
    float y_scale;
};

class QVImageRep {
public:
    void Retain() { m_references += 1; }
    void Release()
    {
        if (--m_references == 0) delete this;
    }

    virtual bool LockFrame(uint32_t index, float scale, QVImageFrame& r_frame) = 0;
    virtual void UnlockFrame(uint32_t index, QVImageFrame& frame) = 0;
    virtual bool GetGeometry(uint32_t& r_width, uint32_t& r_height) = 0;

protected:
    virtual ~QVImageRep() = default;

private:
    uint32_t m_references { 1 };
};

// A 32-bit bitmap (stride 4 x width).
struct QVImageBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint32_t* pixels;
    bool has_transparency;
    bool has_alpha;
};

bool QVImageBitmapCreate(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap);
void QVImageBitmapDestroy(QVImageBitmap* bitmap);
// Resamples the image through the transform into a new bitmap holding the
// transformed bounds (nearest pixel; the filter is the quality asked for).
bool QVImageBitmapTransform(QVGImage* image, const QVGAffineTransform& transform, uint32_t filter,
    bool flag, QVImageBitmap*& r_bitmap);
// A new image with the bitmap's pixels.
bool QVImageBitmapToImage(QVImageBitmap* bitmap, bool flag, QVGImage*& r_image);
