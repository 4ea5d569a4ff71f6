// Image representations: sources that supply frames of a picture at any
// scale, reference counted. So far only the interface the pattern objects
// call.
#pragma once

#include "QVGraphics.h"
#include "QVImageFrames.h"

#include <stdint.h>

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
