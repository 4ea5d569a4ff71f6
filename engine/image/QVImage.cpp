// The image control's identity, copies, rep and file reference, and the
// pattern it makes.

#include "QVImage.h"

#include "QVImageEditor.h"

#include "QVImageBitmap.h"
#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVObjectVisitor.h"
#include "QVPattern.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <new>

// Keeps an image's picture in up to three places: a reference-counted rep, a raster set by
// SetPixels, and the name of a file. SetRep drops the raster and, when given a rep, the name;
// SetFileName drops the rep when given a name. SetPixels replaces only the raster, which
// MakePattern prefers over the rep. Whatever changes the rep first releases the resampled rep,
// since that was derived from the old one.
QVImage::QVImage()
{
    // No border and no traversal.
    m_flags &= ~(kQVObjectFlagShowBorder | kQVObjectFlagTraversalOn);
}

// The flips and the transform are the copy's own; it starts at frame 0.
QVImage::QVImage(const QVImage& other)
    : QVControl(other)
    , m_rep(other.m_rep)
    , m_picture(other.m_picture != nullptr ? QVGImageRetain(other.m_picture) : nullptr)
    , m_fileName(other.m_fileName != nullptr ? QVValueRetain(other.m_fileName) : nullptr)
    , m_centerRect(other.m_centerRect)
    , m_hotX(other.m_hotX)
    , m_hotY(other.m_hotY)
    , m_angle(other.m_angle)
    , m_repeatCount(other.m_repeatCount)
    , m_repeatsLeft(other.m_repeatCount)
    , m_resizeQuality(other.m_resizeQuality)
{
    // The initializer copied only the pointer. A shared rep needs its own reference here, because
    // both images release it when destroyed.
    if (m_rep == nullptr) return;
    if (m_rep->GetType() != kQVImageRepTypeEditor) {
        m_rep->Retain();
        return;
    }
    // An editor belongs to its image: the copy takes the selection (or the
    // whole picture) as pixels of its own.
    m_rep = nullptr;
    QVImageBitmap* bitmap = nullptr;
    // m_rep is already null, so a failed copy leaves the new image without a rep and never
    // releasing the source's editor.
    if (!static_cast<QVImageEditor*>(other.m_rep)->CopySelection(bitmap)) return;
    QVImageBitmapUnpremultiply(bitmap);
    QVImageBitmapCheckTransparency(bitmap);
    CompressAndInstall(bitmap);
    QVImageBitmapDestroy(bitmap);
}

QVImage::~QVImage()
{
    NotifyDependants(true);
    // Pixels lent by LockBitmap may belong to a frame of the rep, so they go back before the rep
    // is released.
    ReleaseBitmapCache();
    ReleaseResampled();
    if (m_rep != nullptr) m_rep->Release();
    QVGImageRelease(m_picture);
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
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

QVControl* QVImage::Clone()
{
    // Null when memory runs out.
    return new (std::nothrow) QVImage(*this);
}

bool QVImage::HasCenterRect() const
{
    // One differing edge is enough: { -32768, -32768, 65535, 10 } counts as a rectangle.
    return m_centerRect.left != kQVImageCenterRectNone.left
        || m_centerRect.top != kQVImageCenterRectNone.top
        || m_centerRect.right != kQVImageCenterRectNone.right
        || m_centerRect.bottom != kQVImageCenterRectNone.bottom;
}

void QVImage::SetRep(QVImageRep* rep)
{
    // Retained before the old rep is released, so that setting the current rep again cannot
    // destroy it on the way.
    if (rep != nullptr) rep->Retain();
    ReleaseResampled();
    if (m_rep != nullptr) m_rep->Release();
    m_rep = rep;
    QVGImageRelease(m_picture);
    m_picture = nullptr;
    m_currentFrame = 0;
    // A null rep leaves the file name and its bit alone. Clearing the name does not touch m_rep,
    // so the rep just stored stays.
    if (rep != nullptr) SetFileName(nullptr);
}

bool QVImage::SetRepFromCompressedData(const QVImageCompressedData& record)
{
    QVImageRep* rep = nullptr;
    bool made = false;
    switch (record.compression) {
    case kQVImageCompressionOwn: {
        // Decoded now, so that a damaged record fails where it is read.
        QVImageBitmap* decoded = nullptr;
        made = QVImageDecompress(&record, decoded)
            && QVImageRepCreateWithCompressedData(&record, rep, decoded);
        break;
    }
    case kQVImageCompressionDrawing:
        made = QVImageRepCreateWithDrawingData(record.data, record.size, rep);
        break;
    case kQVImageCompressionGIF:
    case kQVImageCompressionJPEG:
    case kQVImageCompressionPNG:
        made = QVImageRepCreateWithEncodedData(record.data, record.size, rep);
        break;
    default:
        break;
    }
    // Nothing in the image has changed up to here, so a bad record keeps the old picture.
    if (!made) return false;
    SetRep(rep);
    // SetRep took its own reference; this gives up the one from creation.
    rep->Release();
    // The compression value is itself flag bits. The old ones are cleared first, since PNG
    // (0x60000) overlaps GIF (0x20000) and would otherwise survive a change to GIF.
    m_flags = (m_flags & ~kQVImageFlagsCompression) | record.compression;
    if (record.compression == kQVImageCompressionOwn && record.color_count == 0)
        m_flags |= kQVImageFlagNoPalette;
    return true;
}

void QVImage::SetFileName(QVStringRef name)
{
    if (name != nullptr && QVStringIsEmpty(name)) name = nullptr;
    if (name != nullptr) {
        // Retained before the old name is released below, as both may be the same string.
        QVValueRetain(name);
        ReleaseResampled();
        if (m_rep != nullptr) m_rep->Release();
        m_rep = nullptr;
        m_flags |= kQVImageFlagFile;
    } else {
        m_flags &= ~kQVImageFlagFile;
    }
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
    m_fileName = name;
}

bool QVImage::SetPixels(const QVGRaster& raster)
{
    QVGImage* picture;
    // The old raster is released only once the new one exists, so a failure leaves it in place.
    if (!QVGImageCreateWithRaster(raster, picture)) return false;
    QVGImageRelease(m_picture);
    m_picture = picture;
    return true;
}

bool QVImage::MakePattern(QVPattern*& r_pattern)
{
    const uint32_t filter = QVImageFilterForQuality(m_resizeQuality);
    bool made = false;
    if (m_picture != nullptr) {
        QVGRaster raster;
        made = QVGImageGetRaster(m_picture, raster)
            && QVPatternCreateWithRaster(raster, 1.0f, filter, r_pattern);
    } else if (m_rep != nullptr) {
        // Brings the transform up to date with the rectangle and flips before it is read; an
        // invalid one means the rep is used unscaled.
        UpdateTransform();
        const QVGAffineTransform t
            = m_transformValid ? m_transform : QVGAffineTransformMakeIdentity();
        made
            = QVPatternCreateWithImageRep(m_rep, t.a, t.b, t.c, t.d, t.tx, t.ty, filter, r_pattern);
    } else {
        // No picture: a clear pattern of the control's size.
        QVImageBitmap* bitmap = nullptr;
        // Each side is at least 1, so a 0 by 20 control gives a 1 by 20 bitmap.
        if (QVImageBitmapCreate(std::max<uint16_t>(m_rect.width, 1),
                std::max<uint16_t>(m_rect.height, 1), bitmap)) {
            QVImageBitmapClear(bitmap);
            QVGRaster raster;
            QVImageBitmapGetRaster(raster, bitmap, true);
            made = QVPatternCreateWithRaster(raster, 1.0f, filter, r_pattern);
            QVImageBitmapDestroy(bitmap);
        }
    }
    // Counts successes only.
    if (made) m_patternsMade += 1;
    return made;
}
