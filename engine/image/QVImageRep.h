// Image representations: sources that supply frames of a picture at any
// scale, reference counted. Every image control holds one; patterns and
// icons reach pictures through them.
#pragma once

#include "QVGraphics.h"
#include "QVImageFrames.h"
#include "QVImageLoader.h"

#include <stdint.h>

// What a rep is, as GetType answers.
enum QVImageRepType : uint32_t {
    kQVImageRepTypeNone = 0,
    kQVImageRepTypeEditor = 1,
    kQVImageRepTypeReferenced = 2,
    kQVImageRepTypeEncoded = 3,
    kQVImageRepTypeDrawing = 4,
    kQVImageRepTypeCompressed = 5,
    kQVImageRepTypePixels = 6,
    kQVImageRepTypeResampled = 8,
};

class QVImageRep {
public:
    void Retain() { m_references += 1; }
    void Release()
    {
        if (--m_references == 0) delete this;
    }

    virtual uint32_t GetType() const { return kQVImageRepTypeNone; }
    // The stored compression code of the rep's bytes (kQVImageCompression*),
    // 0 for the engine's own record and for pixels.
    virtual uint32_t GetDataCompression() { return 0; }
    virtual bool LockFrame(uint32_t index, float scale, QVImageFrame& r_frame) = 0;
    virtual void UnlockFrame(uint32_t index, QVImageFrame& frame) = 0;
    // The frame as an editable straight-colour bitmap, lent (not a copy)
    // until UnlockBitmapFrame; the lock holds a reference to the rep. False
    // for reps that hand out no bitmaps.
    virtual bool LockBitmapFrame(uint32_t, float, QVImageBitmap*&) { return false; }
    // Ignored unless the bitmap is the one a lock of that frame lent.
    virtual void UnlockBitmapFrame(uint32_t, QVImageBitmap*) { }
    virtual bool GetGeometry(uint32_t& r_width, uint32_t& r_height) = 0;
    // 0 when the header cannot be read.
    virtual uint32_t GetFrameCount() { return 1; }
    // How long the frame shows in an animation, in milliseconds; 0 for a
    // single frame and for sources that state none.
    virtual uint32_t GetFrameDuration(uint32_t) { return 0; }
    // What the source states of itself (its density); flags 0 when nothing.
    virtual bool GetMetadata(QVImageMetadata& r_metadata)
    {
        r_metadata = {};
        return true;
    }
    // Whether decoded frames are held now (reps decode lazily).
    virtual bool HasDecodedFrames() const { return false; }
    // Whether bitmap frames are held now (while bitmaps are lent).
    virtual bool HasBitmapFrames() const { return false; }

protected:
    virtual ~QVImageRep() = default;

private:
    uint32_t m_references { 1 };
};
