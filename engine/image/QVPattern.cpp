// Pattern records, their image locking and the pattern cache.

#include "QVPattern.h"

#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageTransform.h"
#include "QVObject.h"
#include "QVParentScript.h"
#include "QVStack.h"

#include <algorithm>
#include <cmath>
#include <new>

// Builds fill patterns over a fixed image or an image representation, hands out an image to draw
// them with, and shares patterns between objects. Both creators fill a record with one reference;
// QVPatternRelease frees it with the last one. QVPatternLockImage gives the caller its own image
// reference, to be returned through QVPatternUnlockImage. The cache keeps one entry per resolved
// image, with a count of uses beside the pattern's own reference count. Nothing here takes a lock
// around the counts, the cached image or the entry list.
QVPatternCache g_patternCache;

namespace {

// The braces zero the pointers, so a pattern released before it has an image or representation has
// nothing stale to give up. The one reference belongs to the caller.
QVPattern* NewPattern()
{
    auto* pattern = new (std::nothrow) QVPattern {};
    if (pattern == nullptr) return nullptr;
    pattern->transform = QVGAffineTransformMakeIdentity();
    pattern->cached_transform = QVGAffineTransformMakeIdentity();
    pattern->references = 1;
    return pattern;
}

} // namespace

bool QVPatternCreateWithRaster(
    const QVGRaster& raster, float scale, uint32_t filter, QVPattern*& r_pattern)
{
    QVGImage* image;
    if (!QVGImageCreateWithRaster(raster, image)) return false;
    QVPattern* pattern = NewPattern();
    if (pattern == nullptr) {
        QVGImageRelease(image);
        return false;
    }
    // The pattern takes over the reference from the image's creation, so there is no retain here
    // and no release on success.
    pattern->image = image;
    pattern->transform = QVGAffineTransformMakeScale(scale, scale);
    pattern->filter = filter;
    r_pattern = pattern;
    return true;
}

bool QVPatternCreateWithImageRep(QVImageRep* rep, float a, float b, float c, float d, float tx,
    float ty, uint32_t filter, QVPattern*& r_pattern)
{
    QVPattern* pattern = NewPattern();
    if (pattern == nullptr) return false;
    // Retained only once the record exists, so a failed allocation leaves the representation's
    // count as it was.
    rep->Retain();
    pattern->image_rep = rep;
    pattern->transform = QVGAffineTransformMake(a, b, c, d, tx, ty);
    pattern->filter = filter;
    r_pattern = pattern;
    return true;
}

QVPattern* QVPatternRetain(QVPattern* pattern)
{
    if (pattern != nullptr) pattern->references += 1;
    return pattern;
}

void QVPatternRelease(QVPattern* pattern)
{
    // Only the release that brings the count to 0 goes on. A pattern has a fixed image or a cached
    // one, not both, so at least one of the two image releases gets null.
    if (pattern == nullptr || --pattern->references != 0) return;
    QVGImageRelease(pattern->image);
    QVGImageRelease(pattern->cached_image);
    if (pattern->image_rep != nullptr) pattern->image_rep->Release();
    delete pattern;
}

QVImageRep* QVPatternGetImageRep(const QVPattern* pattern)
{
    return pattern != nullptr ? pattern->image_rep : nullptr;
}

QVGAffineTransform QVPatternGetTransform(const QVPattern* pattern)
{
    return pattern != nullptr ? pattern->transform : QVGAffineTransformMakeIdentity();
}

bool QVPatternGetFilter(const QVPattern* pattern, uint32_t& r_filter)
{
    if (pattern == nullptr) return false;
    r_filter = pattern->filter;
    return true;
}

bool QVPatternGetBounds(const QVPattern* pattern, uint32_t& r_width, uint32_t& r_height)
{
    if (pattern == nullptr) return false;
    uint32_t width, height;
    if (pattern->image != nullptr) {
        width = QVGImageGetWidth(pattern->image);
        height = QVGImageGetHeight(pattern->image);
    } else if (pattern->image_rep == nullptr || !pattern->image_rep->GetGeometry(width, height)) {
        return false;
    }
    QVGRectangle mapped
        = QVGAffineTransformMapRect(pattern->transform, { 0, 0, float(width), float(height) });
    // Rounding up keeps a partly covered last column or row: a 10 pixel wide image scaled by 0.25
    // maps to 2.5 and reports 3.
    r_width = uint32_t(std::ceil(mapped.width));
    r_height = uint32_t(std::ceil(mapped.height));
    return true;
}

bool QVPatternHasPartialAlpha(const QVPattern* pattern)
{
    return pattern != nullptr && pattern->image != nullptr
        && QVGImageHasPartialAlpha(pattern->image);
}

bool QVPatternLockImage(QVPattern* pattern, const QVGAffineTransform& device_transform,
    QVGImage*& r_image, QVGAffineTransform& r_transform)
{
    if (pattern == nullptr) return false;
    if (pattern->image != nullptr) {
        r_image = QVGImageRetain(pattern->image);
        r_transform = pattern->transform;
        return true;
    }
    if (pattern->image_rep == nullptr) return false;

    QVGAffineTransform combined = QVGAffineTransformConcat(device_transform, pattern->transform);
    // The larger row sum of absolute coefficients is the scale asked of the representation. A
    // plain scale of 2 by 3 gives max(2, 3) = 3; a 45 degree turn gives about 0.71 + 0.71 = 1.41.
    float scale = std::max(std::fabs(combined.a) + std::fabs(combined.c),
        std::fabs(combined.b) + std::fabs(combined.d));
    QVImageFrame frame;
    if (!pattern->image_rep->LockFrame(0, scale, frame)) return false;
    QVGAffineTransform inverse_scale
        = QVGAffineTransformMakeScale(1.0f / frame.x_scale, 1.0f / frame.y_scale);

    bool done = true;
    // Without rotation or skew the frame can be drawn directly. With a frame at scale 2 and an
    // identity pattern transform, the result is a scale of 0.5, which brings the frame back to its
    // nominal size.
    if (pattern->transform.b == 0 && pattern->transform.c == 0) {
        r_image = QVGImageRetain(frame.image);
        r_transform = QVGAffineTransformConcat(pattern->transform, inverse_scale);
    } else {
        // The resampled image depends on the frame's scales, the pattern transform and the filter.
        // Only the scales are compared, so code that changes the transform or filter of a live
        // pattern must also drop cached_image.
        if (pattern->cached_image != nullptr
            && (pattern->cached_x_scale != frame.x_scale
                || pattern->cached_y_scale != frame.y_scale)) {
            QVGImageRelease(pattern->cached_image);
            pattern->cached_image = nullptr;
        }
        if (pattern->cached_image == nullptr) {
            // Frame pixels -> pattern space at device scale: undo the frame's
            // scale, apply the pattern transform, scale up to the device.
            QVGAffineTransform resample = QVGAffineTransformConcat(
                QVGAffineTransformMakeScale(frame.x_scale, frame.y_scale),
                QVGAffineTransformConcat(pattern->transform, inverse_scale));
            QVImageBitmap* bitmap = nullptr;
            QVGImage* cached = nullptr;
            done = QVImageBitmapTransform(frame.image, resample, pattern->filter, false, bitmap)
                && QVImageBitmapCopyToGImage(bitmap, true, cached);
            QVImageBitmapDestroy(bitmap);
            if (done) {
                pattern->cached_image = cached;
                pattern->cached_transform = inverse_scale;
                pattern->cached_x_scale = frame.x_scale;
                pattern->cached_y_scale = frame.y_scale;
            }
        }
        if (done) {
            // The caller's reference is separate from the cache's, so a later lock at another
            // scale can replace cached_image while this one is still in use.
            r_image = QVGImageRetain(pattern->cached_image);
            r_transform = pattern->cached_transform;
        }
    }
    // Reached on failure too, so a locked frame is always unlocked. The image was retained before
    // this point and does not depend on the lock.
    pattern->image_rep->UnlockFrame(0, frame);
    return done;
}

void QVPatternUnlockImage(QVPattern* pattern, QVGImage* image)
{
    // Locking a null pattern fails, so there is no image to give back for one.
    if (pattern == nullptr) return;
    QVGImageRelease(image);
}

QVPattern* QVPatternCache::Acquire(uint32_t pattern_id, QVObject* object)
{
    // Entries are keyed by the resolved image, not the id, so different ids or objects that reach
    // the same image share a pattern.
    QVObject* image = object->ResolveImageById(pattern_id);
    if (image == nullptr) return nullptr;

    Entry* entry = nullptr;
    if (m_entries != nullptr) {
        QVListNode* node = m_entries;
        do {
            if (static_cast<Entry*>(node)->image == image) {
                entry = static_cast<Entry*>(node);
                break;
            }
            node = node->GetNext();
        } while (node != m_entries);
    }
    if (entry == nullptr) {
        entry = new (std::nothrow) Entry;
        if (entry == nullptr) return nullptr;
        entry->image = image;
        entry->pattern = nullptr;
        entry->uses = 0;
        entry->AppendTo(m_entries);
    }
    // Uses are 0 only for an entry just appended. The entry takes over the new pattern's single
    // reference.
    if (entry->uses == 0) {
        QVPattern* pattern = nullptr;
        if (!static_cast<QVImage*>(image)->MakePattern(pattern)) {
            // An entry that holds nothing is not kept.
            delete entry->RemoveFrom(m_entries);
            return nullptr;
        }
        entry->pattern = pattern;
    }
    entry->uses += 1;
    // The pattern is not retained for the caller: the counted use keeps it alive, and each
    // successful Acquire needs its own Release.
    return entry->pattern;
}

QVPattern* QVPatternCache::Release(QVPattern** x_slot)
{
    QVPattern* pattern = *x_slot;
    if (pattern == nullptr || m_entries == nullptr) return nullptr;
    QVListNode* node = m_entries;
    do {
        auto* entry = static_cast<Entry*>(node);
        if (entry->pattern == pattern) {
            *x_slot = nullptr;
            // The last use deletes the entry, whose destructor releases the pattern.
            if (--entry->uses == 0) delete entry->RemoveFrom(m_entries);
            return pattern;
        }
        node = node->GetNext();
    } while (node != m_entries);
    return nullptr;
}

void QVPatternCache::Clear()
{
    // Entries go whatever their use count. Taking out the head each time moves m_entries on until
    // it is null.
    while (m_entries != nullptr)
        delete m_entries->RemoveFrom(m_entries);
}

uint32_t QVPatternCache::GetEntryCount() const
{
    // The list is circular and the loop tests at its end, so an empty list must be answered first.
    if (m_entries == nullptr) return 0;
    uint32_t count = 0;
    QVListNode* node = m_entries;
    do {
        count += 1;
        node = node->GetNext();
    } while (node != m_entries);
    return count;
}
