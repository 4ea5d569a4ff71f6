// The image control: so far only its identity, its picture as pixels, and
// the pattern it makes for objects whose pattern slots name it. Decoding,
// painting and the rest come with the images.
#pragma once

#include "QVControl.h"
#include "QVGraphics.h"

struct QVPattern;

class QVImage : public QVControl {
public:
    QVImage() = default;
    ~QVImage() override;
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;

    // Replaces the picture with a copy of the raster; false when memory runs
    // out.
    bool SetPixels(const QVGRaster& raster);
    // A new pattern of the picture (count 1); false without a picture.
    bool MakePattern(QVPattern*& r_pattern);
    uint32_t GetPatternsMade() const { return m_patternsMade; }

private:
    QVGImage* m_picture { nullptr };
    uint32_t m_patternsMade { 0 };
};
