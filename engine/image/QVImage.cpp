// The image control's picture and pattern.

#include "QVImage.h"

#include "QVObjectVisitor.h"
#include "QVPattern.h"

QVImage::~QVImage()
{
    QVGImageRelease(m_picture);
}

uint32_t QVImage::GetType() const
{
    return kQVObjectTypeImage;
}

const char* QVImage::GetTypeString() const
{
    return "image";
}

bool QVImage::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnImage(*this);
}

bool QVImage::SetPixels(const QVGRaster& raster)
{
    QVGImage* picture;
    if (!QVGImageCreateWithRaster(raster, picture)) return false;
    QVGImageRelease(m_picture);
    m_picture = picture;
    return true;
}

bool QVImage::MakePattern(QVPattern*& r_pattern)
{
    QVGRaster raster;
    if (m_picture == nullptr || !QVGImageGetRaster(m_picture, raster)) return false;
    if (!QVPatternCreateWithRaster(raster, 1.0f, 0, r_pattern)) return false;
    m_patternsMade += 1;
    return true;
}
