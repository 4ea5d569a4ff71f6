// The canvas's image values: immutable handles on image representations,
// made from files, resources, encoded bytes or raw pixels, and drawn
// through frames locked at the density the drawing needs.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVImageBitmap.h"
#include "QVImageRep.h"
#include "QVImageReferences.h"
#include "QVImageReps.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include "QVScript.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Holds images as immutable values, each with one counted reference to an image representation
// that does the decoding and pixel storage. Makers obtain a representation from a path, a
// resource, encoded data or raw pixels, wrap it and drop their own reference. Drawing and pixel
// reading lock a frame of the representation, use it and unlock it again. Two hooks, set from
// outside, supply the current stack and the module's resource folder; without them a path is
// resolved with no stack and a resource file cannot be found.
struct CanvasImage {
    QVImageRep* rep;
};

QVCanvasCurrentStackHook s_current_stack_hook = nullptr;
QVCanvasResourceFolderHook s_resource_folder_hook = nullptr;

QVImageRep* RepOf(QVValueRef image)
{
    return static_cast<CanvasImage*>(QVCustomValueGetPayload(image))->rep;
}

void DestroyImage(QVValueRef value)
{
    QVImageRep* rep = RepOf(value);
    if (rep != nullptr) rep->Release();
}

// Identity of the representation decides, not the pixels, so two images made separately from equal
// pixels can differ.
bool ImagesEqual(QVValueRef value, QVValueRef other)
{
    return RepOf(value) == RepOf(other);
}

uint32_t HashImage(QVValueRef value)
{
    QVImageRep* rep = RepOf(value);
    // Hashes the bytes of the pointer itself, in keeping with ImagesEqual.
    return QVHashBytes(&rep, sizeof rep);
}

bool DescribeImage(QVValueRef value, QVStringRef* r_description)
{
    uint32_t width = 0, height = 0;
    // When the geometry cannot be had the description goes without a size, so describing an image
    // does not fail on that account.
    if (RepOf(value)->GetGeometry(width, height))
        return QVStringFormat(r_description, "<image %ux%u>", width, height);
    return QVStringCreateWithCString("<image>", r_description);
}

// Takes over the rep's creation reference whatever the result.
bool MakeWithCreatedRep(QVImageRep* rep, QVCanvasImageRef* r_image)
{
    bool made = QVCanvasImageCreateWithImageRep(rep, r_image);
    rep->Release();
    return made;
}

bool MakeWithPixels(uint32_t width, uint32_t height, QVDataRef pixels, uint32_t format,
    QVCanvasImageRef* r_image)
{
    QVImageRep* rep = nullptr;
    // The format is tested first, so an unknown code does not reach the representation; both
    // failures give the same pixel error.
    if (format > kQVImagePixelFormatBGRA
        || !QVImageRepCreateWithPixels(pixels, width, height, format, false, rep))
        return QVCanvasThrowError(kQVCanvasImageRepPixelsErrorTypeInfo);
    return MakeWithCreatedRep(rep, r_image);
}

bool GetGeometry(QVCanvasImageRef image, uint32_t& r_width, uint32_t& r_height)
{
    if (RepOf(image)->GetGeometry(r_width, r_height)) return true;
    return QVCanvasThrowError(kQVCanvasImageRepGetGeometryErrorTypeInfo);
}

float DensityOf(const QVGAffineTransform& t)
{
    // The larger reach of a unit square along either output axis, so that the frame is dense
    // enough for the more demanding one. Scales of 2 and 3 give 3, and a quarter turn at scale 2
    // still gives 2.
    return std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
}

} // namespace

const QVCustomValueCallbacks kQVCanvasImageCallbacks = { 0, DestroyImage, QVCanvasCopyShared,
    ImagesEqual, HashImage, DescribeImage, nullptr, nullptr };

void QVCanvasSetCurrentStackHook(QVCanvasCurrentStackHook hook)
{
    s_current_stack_hook = hook;
}

void QVCanvasSetResourceFolderHook(QVCanvasResourceFolderHook hook)
{
    s_resource_folder_hook = hook;
}

bool QVCanvasImageCreateWithImageRep(QVImageRep* rep, QVCanvasImageRef* r_image)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(QVCanvasImageTypeInfo(), sizeof(CanvasImage), &value)) return false;
    // The value's own reference, given back by DestroyImage; the caller's is untouched.
    rep->Retain();
    static_cast<CanvasImage*>(QVCustomValueGetPayload(value))->rep = rep;
    *r_image = value;
    return true;
}

QVImageRep* QVCanvasImageGetImageRep(QVCanvasImageRef image)
{
    return RepOf(image);
}

bool QVCanvasImageRender(QVCanvasImageRef image, QVGContext* context, const QVGRectangle& source,
    const QVGRectangle& destination, QVGImageFilter filter)
{
    // Written as a negated test so that a NaN side is turned away along with zero and negative
    // ones. It also keeps the divisions below from dividing by zero.
    if (!(source.width > 0 && source.height > 0)) return true;
    QVGAffineTransform device = QVGContextGetDeviceTransform(context);
    QVGAffineTransform scale = QVCanvasScaleTransform(
        destination.width / source.width, destination.height / source.height);
    // Combines the stretch from source to destination with the device's own scale: 100 by 50 drawn
    // into 200 by 100 on a device scale of 2 asks for density 4.
    float density = DensityOf(QVCanvasTransformProduct(device, scale));
    // Nothing can be drawn at a zero, infinite or NaN density, and this counts as success, as does
    // a frame that cannot be locked.
    if (!(density > 0) || !std::isfinite(density)) return true;
    QVImageRep* rep = RepOf(image);
    QVImageFrame frame {};
    if (!rep->LockFrame(0, density, frame)) return true;
    // The frame may hold more pixels than the rep's geometry at a higher
    // density: the source rectangle is scaled into its pixels.
    QVGRectangle in_frame { source.x * frame.x_scale, source.y * frame.y_scale,
        source.width * frame.x_scale, source.height * frame.y_scale };
    QVGContextDrawRectOfImage(context, frame.image, in_frame, destination, filter);
    // Unlocked after the draw call, because the image drawn belongs to the locked frame.
    rep->UnlockFrame(0, frame);
    return true;
}

bool QVCanvasImageMakeWithPath(QVStringRef path, QVCanvasImageRef* r_image)
{
    QVStack* stack = s_current_stack_hook != nullptr ? s_current_stack_hook() : nullptr;
    QVImageRep* rep = nullptr;
    if (!QVImageRepCreateForStackFile(path, stack, rep) || rep == nullptr)
        return QVCanvasThrowError(kQVCanvasImageRepReferencedErrorTypeInfo);
    return MakeWithCreatedRep(rep, r_image);
}

bool QVCanvasImageMakeWithResourceFile(QVStringRef name, QVCanvasImageRef* r_image)
{
    QVScriptModuleRef module = QVScriptGetCurrentModule();
    QVStringRef folder = nullptr;
    // The tests run left to right, so the hook is called only with a module and a hook present. A
    // missing or empty folder counts as a failure.
    if (module == nullptr || s_resource_folder_hook == nullptr
        || !s_resource_folder_hook(module, &folder) || folder == nullptr
        || QVStringGetLength(folder) == 0) {
        QVValueRelease(folder);
        QVErrorRef error = nullptr;
        // An error the hook may have left is caught and discarded, so that the caller sees the
        // canvas's own error instead.
        if (QVErrorCatch(&error)) QVValueRelease(error);
        return QVCanvasThrowError(kQVCanvasImageRepReferencedErrorTypeInfo);
    }
    QVStringRef joined = nullptr;
    bool found = QVImagePathJoin(folder, name, joined);
    QVValueRelease(folder);
    QVImageRep* rep = nullptr;
    // A null representation counts as not found even if the call succeeds, since it is about to be
    // wrapped and released.
    if (found) found = QVImageRepCreateForFile(joined, rep) && rep != nullptr;
    QVValueRelease(joined);
    if (!found) return QVCanvasThrowError(kQVCanvasImageRepReferencedErrorTypeInfo);
    return MakeWithCreatedRep(rep, r_image);
}

bool QVCanvasImageMakeWithData(QVDataRef data, QVCanvasImageRef* r_image)
{
    QVImageRep* rep = nullptr;
    if (!QVImageRepCreateWithData(QVDataGetBytePtr(data), QVDataGetLength(data), rep))
        return QVCanvasThrowError(kQVCanvasImageRepDataErrorTypeInfo);
    return MakeWithCreatedRep(rep, r_image);
}

bool QVCanvasImageMakeWithPixels(
    uint32_t width, uint32_t height, QVDataRef pixels, QVCanvasImageRef* r_image)
{
    return MakeWithPixels(width, height, pixels, kQVImagePixelFormatBGRA, r_image);
}

bool QVCanvasImageMakeWithPixelsInFormat(uint32_t width, uint32_t height, QVDataRef pixels,
    uint32_t format, QVCanvasImageRef* r_image)
{
    return MakeWithPixels(width, height, pixels, format, r_image);
}

bool QVCanvasImageMakeWithPixelsWithSizeAsList(
    QVProperListRef size, QVDataRef pixels, QVCanvasImageRef* r_image)
{
    int32_t extent[2] = {};
    // The list must yield two integers, width then height; otherwise the error concerns the list's
    // format and not the pixels.
    if (!QVCanvasProperListToIntegers(size, 2, extent))
        return QVCanvasThrowError(kQVCanvasImageSizeListFormatErrorTypeInfo);
    // Negative sides become huge and are refused by the pixel rep.
    return MakeWithPixels(uint32_t(extent[0]), uint32_t(extent[1]), pixels,
        kQVImagePixelFormatBGRA, r_image);
}

bool QVCanvasImageGetWidth(QVCanvasImageRef image, uint32_t* r_width)
{
    uint32_t width = 0, height = 0;
    // Reads into locals, so *r_width is written only on success.
    if (!GetGeometry(image, width, height)) return false;
    *r_width = width;
    return true;
}

bool QVCanvasImageGetHeight(QVCanvasImageRef image, uint32_t* r_height)
{
    uint32_t width = 0, height = 0;
    if (!GetGeometry(image, width, height)) return false;
    *r_height = height;
    return true;
}

bool QVCanvasImageGetPixels(QVCanvasImageRef image, QVDataRef* r_pixels)
{
    // The pixels are those of frame 0's bitmap at density 1, as the rep
    // holds them, each 0xAARRGGBB given as the bytes alpha, red, green, blue.
    QVImageRep* rep = RepOf(image);
    QVImageBitmap* bitmap = nullptr;
    if (!rep->LockBitmapFrame(0, 1.0f, bitmap) || bitmap == nullptr)
        return QVCanvasThrowError(kQVCanvasImageRepLockErrorTypeInfo);
    // Counted in 64 bits so that a size beyond the 32-bit data length shows up: 40000 by 30000
    // pixels need 4800000000 bytes, over the limit of 4294967295, and are refused as out of
    // memory.
    const uint64_t count = uint64_t(bitmap->width) * bitmap->height * 4;
    void* block = nullptr;
    // At least one byte is requested, so an empty bitmap does not ask for a zero-sized block. The
    // size test comes first and spares the allocation when the count is too large.
    if (count > UINT32_MAX || !QVMemoryAllocateTyped(size_t(std::max<uint64_t>(count, 1)), &block)) {
        rep->UnlockBitmapFrame(0, bitmap);
        return count > UINT32_MAX ? QVErrorThrowOutOfMemory() : false;
    }
    uint8_t* out = static_cast<uint8_t*>(block);
    for (uint32_t y = 0; y < bitmap->height; y++) {
        // The stride is in bytes, so the row is found by byte arithmetic before the cast to
        // pixels; rows may have padding that is not copied.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(bitmap->pixels) + size_t(y) * bitmap->stride);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            // Shifting the word makes the output order independent of the machine's byte order:
            // 0xFF102030 is written as FF, 10, 20, 30.
            const uint32_t pixel = row[x];
            *out++ = uint8_t(pixel >> 24);
            *out++ = uint8_t(pixel >> 16);
            *out++ = uint8_t(pixel >> 8);
            *out++ = uint8_t(pixel);
        }
    }
    const bool made = QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(block), uint32_t(count), r_pixels);
    // On success the data object has taken over the block; after a failure it is still owned here
    // and must be freed.
    if (!made) QVMemoryDeallocate(block);
    rep->UnlockBitmapFrame(0, bitmap);
    return made;
}
