// The image control's properties: its hot spot, file reference, frames,
// drawing options and stored bytes. Lookups that miss go on to the
// control's table.

#include "QVImage.h"
#include "QVImageEditor.h"

#include "QVImageLoader.h"
#include "QVImageReferences.h"
#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVImageTransform.h"

#include "QVObjectProperties.h"
#include "QVStack.h"

#include "QVByteStream.h"
#include "QVExecContext.h"
#include "QVExecValue.h"
#include "QVLayerServices.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Left in the result when SetFileName or SetText ends without a usable picture. Both put an empty
// string there on success, so the result tells the two outcomes apart.
constexpr const char* kCouldNotOpen = "could not open image";

// The cast is unchecked, so target.object must be a QVImage. That holds as long as these functions
// are reached through the table that QVImage::GetPropertyTable returns.
QVImage& ImageOf(const QVPropertyTarget& target)
{
    return *static_cast<QVImage*>(target.object);
}

void GetXHot(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ImageOf(target).GetHotSpotX();
}

void GetYHot(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ImageOf(target).GetHotSpotY();
}

// A hot spot coordinate is kept within 1 .. the natural size.
int16_t HotWithin(int32_t value, uint32_t size)
{
    // The size is raised to at least 1 first, so a picture of size 0 still gives 1. With size 32,
    // a value of 50 becomes 32 and -3 becomes 1.
    return int16_t(
        std::max<int32_t>(1, std::min<int32_t>(value, int32_t(std::max<uint32_t>(size, 1)))));
}

void SetXHot(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVImage& image = ImageOf(target);
    uint32_t width, height;
    image.GetNaturalSize(width, height);
    image.SetHotSpot(HotWithin(value, width), image.GetHotSpotY());
}

void SetYHot(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVImage& image = ImageOf(target);
    uint32_t width, height;
    image.GetNaturalSize(width, height);
    image.SetHotSpot(image.GetHotSpotX(), HotWithin(value, height));
}

void GetHotSpot(QVExecContext&, const QVPropertyTarget& target, QVExecPoint& r_value)
{
    r_value = { ImageOf(target).GetHotSpotX(), ImageOf(target).GetHotSpotY() };
}

void SetHotSpot(QVExecContext& context, const QVPropertyTarget& target, const QVExecPoint& value)
{
    SetXHot(context, target, value.x);
    // Each half clamps its own coordinate and passes the other on as stored, so this call keeps
    // the x that the line before has just set.
    SetYHot(context, target, value.y);
}

void GetFileName(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVStringRef name = ImageOf(target).GetFileName();
    if (!QVStringCopy(name != nullptr ? name : kQVEmptyString, &r_value))
        context.ThrowOutOfMemory();
}

void SetFileName(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    QVImage& image = ImageOf(target);
    QVStringRef current = image.GetFileName();
    const bool empty = value == nullptr || QVStringIsEmpty(value);
    // Null and empty count as the same name, and case matters. Setting the name already held
    // returns here: the file is not read again and the result is left alone.
    if (QVStringIsEqualTo(current != nullptr ? current : kQVEmptyString,
            value != nullptr ? value : kQVEmptyString, kQVStringCompareExact))
        return;
    image.SetFileName(value);
    if (!empty) {
        QVImageRep* rep = nullptr;
        if (QVImageRepCreateForReference(value, QVStackOf(image), rep)) {
            uint32_t width, height;
            // A rep whose size cannot be read is not installed. SetRepKeepingFileName takes its
            // own reference, so the Release below gives up just the one from creation.
            if (rep->GetGeometry(width, height)) image.SetRepKeepingFileName(rep);
            rep->Release();
        }
    }
    // Runs for an empty name and for a failed open too, so the display and the dependants still
    // follow the change.
    image.PictureChanged();
    // Tests what the image ended up with rather than the creation call, so a file that opened but
    // gave no size is reported as well.
    if (!empty && image.GetRep() == nullptr)
        QVExecSetResultToCString(kCouldNotOpen);
    else
        QVExecSetResultToCString("");
}

template<uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (target.object->GetFlags() & Bits) != 0;
}

template<uint32_t Bits>
void SetFlagRedraw(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    // The redraw hangs on what ChangeFlag returns, unlike SetFlagQuietly, which drops that value
    // and asks for no redraw.
    if (target.object->ChangeFlag(value, Bits)) target.object->LayerChanged();
}

template<uint32_t Bits>
void SetFlagQuietly(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    target.object->ChangeFlag(value, Bits);
}

// The value is written through the pointer, which must therefore point at storage on entry. The
// property reads as a present 0, not as absent.
void GetZero(QVExecContext&, const QVPropertyTarget&, uint32_t*& r_value)
{
    *r_value = 0;
}

// Accepts a value and drops it, so GetZero goes on reading 0 afterwards.
void SetIgnored(QVExecContext&, const QVPropertyTarget&, const uint32_t*) { }

void GetSize(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ImageOf(target).GetStoredSize();
}

void GetCurrentFrame(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = uint32_t(ImageOf(target).GetCurrentFrame()) + 1;
}

void SetCurrentFrame(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // The property counts frames from 1 and the image from 0, so 3 becomes index 2. A value of 0
    // becomes -1, which QVImage::SetCurrentFrame clamps to the first frame.
    ImageOf(target).SetCurrentFrame(int32_t(value) - 1);
}

void GetFrameCount(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    QVImageRep* rep = ImageOf(target).GetRep();
    const uint32_t count = rep != nullptr ? rep->GetFrameCount() : 0;
    // A still picture reports 0 frames, not 1, the same as having no picture.
    r_value = count > 1 ? int32_t(count) : 0;
}

void GetRepeatCount(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ImageOf(target).GetRepeatCount();
}

void SetRepeatCount(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVImage& image = ImageOf(target);
    // The flag marks a count that was set as 0 or more. While it is clear, PictureChanged puts the
    // count back to -1, which means repeat without end.
    image.ChangeFlag(value >= 0, kQVImageFlagRepeatCount);
    // Clamped before narrowing, so 100000 is stored as 32767 instead of wrapping.
    image.SetRepeatCountValue(int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)));
    image.ArmAnimation();
    image.LayerChanged();
}

template<bool Height>
void GetFormattedSize(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    uint32_t width = 0, height = 0;
    QVImageRep* rep = ImageOf(target).GetRep();
    // Both are zeroed again on failure, so that nothing a failed GetGeometry may have written gets
    // out.
    if (rep == nullptr || !rep->GetGeometry(width, height)) width = height = 0;
    r_value = int32_t(Height ? height : width);
}

void GetText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ImageOf(target).GetStoredBytes(bytes, size);
    if (!QVDataCreateWithBytes(bytes, size, &r_value)) context.ThrowOutOfMemory();
}

void SetText(QVExecContext&, const QVPropertyTarget& target, QVDataRef value)
{
    QVImage& image = ImageOf(target);
    // On failure SetText leaves the picture as it was, and nothing is thrown: the result is the
    // one sign of it.
    if (image.SetText(QVDataGetBytePtr(value), QVDataGetLength(value)))
        QVExecSetResultToCString("");
    else
        QVExecSetResultToCString(kCouldNotOpen);
}

void GetResizeQuality(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ImageOf(target).GetResizeQuality();
}

void SetResizeQuality(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // The limit is applied before narrowing to 8 bits; otherwise 300 would wrap to 44 instead of
    // becoming the best quality.
    ImageOf(target).SetResizeQualityValue(uint8_t(std::min<uint32_t>(value, kQVImageQualityBest)));
}

void GetPaintCompression(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    QVImageRep* rep = ImageOf(target).GetRep();
    // Without a picture this gives 0, which the enum below names "rle".
    r_value = rep != nullptr ? rep->GetDataCompression() : 0;
}

void GetAngle(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ImageOf(target).GetAngle();
}

void SetAngle(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVImage& image = ImageOf(target);
    // The remainder takes the sign of the value, hence the added 360: -90 gives -90, then 270, and
    // 720 gives 0. The stored angle stays within 0 .. 359.
    const uint16_t angle = uint16_t(((value % 360) + 360) % 360);
    if (angle == image.GetAngle()) return;
    // This must be a copy taken before the transform, which changes the image's rectangle;
    // InvalidateWithHandles needs the area covered before the turn.
    const QVRectangle old = image.GetRect();
    // The rectangle takes the turned picture's size (the natural size again
    // at 0).
    image.ComputeRotationTransform(angle);
    image.SetAngleValue(angle);
    // The flag is kept in step with the angle: set exactly when the angle is not 0.
    // CompressAndInstall clears the two together for the same reason.
    image.ChangeFlag(angle != 0, kQVImageFlagAngle);
    image.InvalidateWithHandles(old);
    image.NotifyDependants(false);
    image.LayerChanged();
}

void GetCenterRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle*& r_value)
{
    QVImage& image = ImageOf(target);
    if (!image.HasCenterRect()) {
        r_value = nullptr;
        return;
    }
    // The rectangle is stored as edges but read as a width and height. The lower limit of 0 stops
    // a right edge left of the left one from wrapping to a huge width.
    const QVImageCenterRect& rect = image.GetCenterRect();
    *r_value
        = { rect.left, rect.top, uint16_t(std::max<int32_t>(0, int32_t(rect.right) - rect.left)),
              uint16_t(std::max<int32_t>(0, int32_t(rect.bottom) - rect.top)) };
}

void SetCenterRect(QVExecContext&, const QVPropertyTarget& target, const QVExecRectangle* value)
{
    QVImage& image = ImageOf(target);
    if (value == nullptr) {
        image.SetCenterRectValue(kQVImageCenterRectNone);
    } else {
        // Edges are added in 32 bits, where a 16-bit sum could overflow. Left -10 with width 30
        // gives right 20; left is then clamped to 0, so the rectangle reads back with width 20.
        const int32_t right = int32_t(value->left) + value->width;
        const int32_t bottom = int32_t(value->top) + value->height;
        image.SetCenterRectValue({ std::max<int16_t>(value->left, 0),
            std::max<int16_t>(value->top, 0), uint16_t(std::clamp<int32_t>(right, 0, 65535)),
            uint16_t(std::clamp<int32_t>(bottom, 0, 65535)) });
    }
    image.LayerChanged();
}

void GetMagnify(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (target.object->GetStateFlags() & kQVImageStateMagnifying) != 0;
}

// Magnifying shows the image in the "Magnify" stack's magnifier control,
// centred on the image; without that stack it is a no-op. Turning it off
// stops it and closes the stack.
void SetMagnify(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVImage& image = ImageOf(target);
    // Asking for the state already in force does nothing, so a running magnifier is not started
    // again.
    if (value == image.IsMagnifying()) return;
    // The point is half the size with no x or y of the rectangle added, so it is relative to the
    // image's own corner.
    if (value)
        image.StartMagnify(image.GetRect().width / 2, image.GetRect().height / 2);
    else
        image.StopMagnifying();
}

// The pixel channels a data property reads and writes.
enum class Channels : uint8_t { Colour, Alpha, Mask };

// The data is laid out by the control's rectangle, not by the bitmap: row by row, with 4 bytes a
// pixel for colour and 1 otherwise. A smaller bitmap leaves zeros around it, and a larger one is
// cropped.
template<Channels Kind>
void GetPixels(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    QVImage& image = ImageOf(target);
    const QVRectangle& rect = image.GetRect();
    const uint32_t per_pixel = Kind == Channels::Colour ? 4 : 1;
    // Worked out in 64 bits because a 65535 by 65535 rectangle needs 17179344900 bytes for colour.
    // Lengths beyond 32 bits are reported as out of memory below.
    const uint64_t length = uint64_t(rect.width) * rect.height * per_pixel;
    QVDataRef data = nullptr;
    if (length > UINT32_MAX || !QVDataCreateMutable(uint32_t(length), &data)) {
        context.ThrowOutOfMemory();
        return;
    }
    uint8_t* bytes = QVDataGetBytePtr(data);
    // An empty rectangle may have no buffer, and memset needs a valid pointer even for 0 bytes.
    if (length != 0) memset(bytes, 0, size_t(length));
    // A picture that gives no bitmap (damaged bytes) reads as zeros, as no
    // picture does. The picture is read where it is, within a use of its
    // rep.
    QVImageBitmap* bitmap = nullptr;
    if (image.GetRep() != nullptr && image.LockBitmapInPlace(Kind != Channels::Colour, bitmap)) {
        for (uint32_t y = 0; y < bitmap->height && y < rect.height; y++)
            for (uint32_t x = 0; x < bitmap->width && x < rect.width; x++) {
                const uint32_t pixel = QVImageBitmapGetPixel(bitmap, x, y);
                // Rows step by the rectangle's width even when the bitmap is narrower. With width
                // 3, pixel x 1 of row 2 starts at (2 * 3 + 1) * 4 = 28 for colour.
                uint8_t* at = bytes + (size_t(y) * rect.width + x) * per_pixel;
                const uint8_t alpha = uint8_t(pixel >> 24);
                if (Kind == Channels::Colour) {
                    // Written byte by byte from the top down, so 0x80112233 reads as 80 11 22 33
                    // whatever the machine's byte order.
                    at[0] = alpha;
                    at[1] = uint8_t(pixel >> 16);
                    at[2] = uint8_t(pixel >> 8);
                    at[3] = uint8_t(pixel);
                } else {
                    // The mask is all or nothing: an alpha of 1 reads as 255 here but as 1 in the
                    // alpha data.
                    at[0] = Kind == Channels::Alpha ? alpha : (alpha != 0 ? 255 : 0);
                }
            }
        // Pairs with a lock that succeeded, so it has to stay inside this branch.
        image.ReleaseBitmapInPlace();
    }
    r_value = data;
}

// Works on a separate bitmap: the wanted channels are replaced there, the others keep their
// values, and the whole is then compressed and installed as a new picture.
template<Channels Kind>
void SetPixels(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVImage& image = ImageOf(target);
    const uint32_t length = QVDataGetLength(value);
    // Empty data changes nothing, and does not create a picture where there is none.
    if (length == 0) return;
    QVImageBitmap* bitmap = nullptr;
    const QVRectangle& rect = image.GetRect();
    // Without a picture to copy, the new bitmap takes the control's size.
    bool made = image.GetRep() != nullptr ? image.CopyBitmap(bitmap)
                                          : QVImageBitmapCreate(rect.width, rect.height, bitmap);
    if (!made) {
        context.ThrowOutOfMemory();
        return;
    }
    // A new bitmap starts opaque black. Colour data keeps the alpha it finds, so the pixels it
    // sets are opaque, while mask or alpha data acts on black.
    if (image.GetRep() == nullptr) QVImageBitmapFill(bitmap, 0xFF000000u);
    const uint8_t* bytes = QVDataGetBytePtr(value);
    const uint32_t rows = bitmap->height;
    const uint32_t per_pixel = Kind == Channels::Colour ? 4 : 1;
    // The row length comes from the data, so short data is shared out over the rows instead of
    // filling the top ones. For a 10 by 4 bitmap, 80 colour bytes give 20 a row, changing 5 pixels
    // in each; 200 bytes are capped at 40 a row. The test for 0 rows avoids a division by zero.
    const uint32_t row_length
        = rows != 0 ? std::min<uint32_t>(length / rows, per_pixel * bitmap->width) : 0;
    for (uint32_t y = 0; y < rows; y++) {
        const uint8_t* row = bytes + size_t(y) * row_length;
        // Takes whole pixels only: a row of 22 colour bytes gives 5 pixels, and its last 2 bytes
        // go unused.
        for (uint32_t x = 0; (x + 1) * per_pixel <= row_length; x++) {
            const uint32_t pixel = QVImageBitmapGetPixel(bitmap, x, y);
            const uint8_t* at = row + size_t(x) * per_pixel;
            uint32_t changed;
            // The first of the four colour bytes, where GetPixels puts alpha, is ignored, so
            // writing colour cannot change transparency.
            if (Kind == Channels::Colour)
                changed = (pixel & 0xFF000000u) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8)
                    | at[3];
            else
                changed = (pixel & 0x00FFFFFFu)
                    | (uint32_t(Kind == Channels::Alpha ? at[0] : (at[0] != 0 ? 255 : 0)) << 24);
            QVImageBitmapSetPixel(bitmap, x, y, changed);
        }
    }
    // Has to follow the last pixel written and come before compression, so that it judges the
    // final alpha values.
    QVImageBitmapCheckTransparency(bitmap);
    // This also resets the image's angle to 0, by way of CompressAndInstall. The bitmap remains
    // ours and is destroyed whether or not it succeeds.
    const bool done = image.SetRepFromBitmap(bitmap);
    QVImageBitmapDestroy(bitmap);
    if (!done) context.ThrowOutOfMemory();
}

// The density the rep states, as the array's "density" (whole form) or as
// the value of any key asked for (element form); empty without one.
bool DensityOf(QVImage& image, double& r_density)
{
    QVImageMetadata metadata {};
    QVImageRep* rep = image.GetRep();
    // On every path that returns false r_density is left untouched, so callers must test the
    // return value before using it.
    if (rep == nullptr || !rep->GetMetadata(metadata)) return false;
    if ((metadata.flags & kQVImageMetadataDensity) == 0) return false;
    r_density = metadata.density;
    return true;
}

void GetMetadataElement(QVExecContext&, const QVPropertyTarget& target, QVValueRef& r_value)
{
    double density = 0;
    QVNumberRef number = nullptr;
    if (DensityOf(ImageOf(target), density) && QVNumberCreateWithReal(density, &number))
        r_value = number;
    else
        r_value = QVValueRetain(kQVEmptyString);
}

void GetMetadataArray(QVExecContext&, const QVPropertyTarget& target, QVArrayRef& r_value)
{
    double density = 0;
    QVArrayRef array = nullptr;
    QVNumberRef number = nullptr;
    // The chain stops at the first failure. Both pointers start as null, so the clean-up below can
    // tell what was made; a failure then reads as an empty array, not as an error.
    if (DensityOf(ImageOf(target), density) && QVNumberCreateWithReal(density, &number)
        && QVArrayCreateMutable(&array)
        && QVArrayStoreValue(array, false, QVNAME("density"), number)) {
        QVValueRelease(number);
        r_value = array;
        return;
    }
    if (number != nullptr) QVValueRelease(number);
    if (array != nullptr) QVValueRelease(array);
    // The empty array is a shared constant, so it is retained to give the caller a reference, as
    // the new array does above.
    r_value = QVValueRetain(kQVEmptyArray);
}

const QVEnumEntry kResizeQualityEntries[] = {
    { "normal", kQVImageQualityNormal, 0 },
    { "good", kQVImageQualityGood, 0 },
    { "best", kQVImageQualityBest, 0 },
};
const QVEnumDescriptor kResizeQualityType = { "Interface.ImageResizeQuality",
    sizeof kResizeQualityEntries / sizeof kResizeQualityEntries[0], kResizeQualityEntries };

// The values are the compression flag bits themselves, so GetPaintCompression can pass on the
// rep's value unmapped. "rle" stands for none of the bits.
const QVEnumEntry kPaintCompressionEntries[] = {
    { "png", kQVImageFlagCompressionPNG, 0 },
    { "jpeg", kQVImageFlagCompressionJPEG, 0 },
    { "gif", kQVImageFlagCompressionGIF, 0 },
    { "pict", kQVImageFlagCompressionDrawing, 0 },
    { "rle", 0, 0 },
};
const QVEnumDescriptor kPaintCompressionType = { "Interface.ImagePaintCompression",
    sizeof kPaintCompressionEntries / sizeof kPaintCompressionEntries[0],
    kPaintCompressionEntries };

// The getters and setters differ in the type of their value parameter, so the type given here must
// match it: kQVPropertyTypeInt32 goes with int32_t, and the optional types with a pointer. Rows
// that cannot be set pass a null setter.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// Metadata has two rows under one id: the array form, which reads a single key, and the plain one,
// which reads the whole array.
const QVPropertyEntry kImageRows[] = {
    Row(kQVPropertyXHot, kQVPropertyTypeInt32, GetXHot, SetXHot),
    Row(kQVPropertyYHot, kQVPropertyTypeInt32, GetYHot, SetYHot),
    Row(kQVPropertyHotSpot, kQVPropertyTypePoint, GetHotSpot, SetHotSpot),
    Row(kQVPropertyFileName, kQVPropertyTypeString, GetFileName, SetFileName),
    Row(kQVPropertyAlwaysBuffer, kQVPropertyTypeBool, GetFlag<kQVImageFlagAlwaysBuffer>,
        SetFlagRedraw<kQVImageFlagAlwaysBuffer>),
    Row(kQVPropertyImagePixmapId, kQVPropertyTypeOptionalUInt32, GetZero, SetIgnored),
    Row(kQVPropertyMaskPixmapId, kQVPropertyTypeOptionalUInt32, GetZero, SetIgnored),
    Row(kQVPropertyDontDither, kQVPropertyTypeBool, GetFlag<kQVImageFlagDontDither>,
        SetFlagQuietly<kQVImageFlagDontDither>),
    Row(kQVPropertySize, kQVPropertyTypeUInt32, GetSize, nullptr),
    Row(kQVPropertyCurrentFrame, kQVPropertyTypeUInt32, GetCurrentFrame, SetCurrentFrame),
    Row(kQVPropertyFrameCount, kQVPropertyTypeInt32, GetFrameCount, nullptr),
    Row(kQVPropertyPalindromeFrames, kQVPropertyTypeBool, GetFlag<kQVImageFlagPalindrome>,
        SetFlagRedraw<kQVImageFlagPalindrome>),
    Row(kQVPropertyConstantMask, kQVPropertyTypeBool, GetFlag<kQVImageFlagConstantMask>,
        SetFlagRedraw<kQVImageFlagConstantMask>),
    Row(kQVPropertyRepeatCount, kQVPropertyTypeInt32, GetRepeatCount, SetRepeatCount),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormattedSize<true>, nullptr),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormattedSize<false>, nullptr),
    Row(kQVPropertyText, kQVPropertyTypeData, GetText, SetText),
    Row(kQVPropertyImageData, kQVPropertyTypeData, GetPixels<Channels::Colour>,
        SetPixels<Channels::Colour>),
    Row(kQVPropertyMaskData, kQVPropertyTypeData, GetPixels<Channels::Mask>,
        SetPixels<Channels::Mask>),
    Row(kQVPropertyAlphaData, kQVPropertyTypeData, GetPixels<Channels::Alpha>,
        SetPixels<Channels::Alpha>),
    Row(kQVPropertyResizeQuality, kQVPropertyTypeEnum, GetResizeQuality, SetResizeQuality,
        &kResizeQualityType),
    Row(kQVPropertyPaintCompression, kQVPropertyTypeEnum, GetPaintCompression, nullptr,
        &kPaintCompressionType),
    Row(kQVPropertyAngle, kQVPropertyTypeInt32, GetAngle, SetAngle),
    Row(kQVPropertyCenterRect, kQVPropertyTypeOptionalRectangle, GetCenterRect, SetCenterRect),
    Row(kQVPropertyMagnify, kQVPropertyTypeBool, GetMagnify, SetMagnify),
    { kQVPropertyMetadata, 0, kQVPropertyTypeAny, nullptr, GetMetadataElement, nullptr,
        QVPropertyEffectiveForm::No, QVPropertyArrayForm::Yes, kQVPropertyLevelObject },
    Row(kQVPropertyMetadata, kQVPropertyTypeArray, GetMetadataArray, nullptr),
};

} // namespace

const QVPropertyTable kQVImagePropertyTable
    = { &kQVControlPropertyTable, sizeof kImageRows / sizeof kImageRows[0], kImageRows };

const QVPropertyTable* QVImage::GetPropertyTable() const
{
    return &kQVImagePropertyTable;
}

void QVImage::SetRepKeepingFileName(QVImageRep* rep)
{
    // Retained before the old rep is released: if the same rep is passed in, releasing first could
    // free it. The rep must not be null, and the caller keeps its own reference.
    rep->Retain();
    ReleaseResampled();
    if (m_rep != nullptr) m_rep->Release();
    m_rep = rep;
    // The old index could lie beyond the new picture's last frame. Nothing is notified here, so
    // callers follow up with PictureChanged.
    m_currentFrame = 0;
}

uint32_t QVImage::GetStoredSize()
{
    // Comes before m_rep is read, since ending an edit may change the picture.
    EndEditing();
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (QVImageRepGetBytes(m_rep, bytes, size)) return size;
    const QVImageCompressedData* record = QVImageRepGetCompressedData(m_rep);
    if (record == nullptr) return 0;
    // A compressed record holds either one block, with its size here, or separate planes, whose
    // sizes are added up in 64 bits and capped at the 32-bit limit.
    if (record->size != 0) return record->size;
    uint64_t total = 0;
    for (uint32_t index = 0; record->plane_sizes != nullptr && index < record->plane_count; index++)
        total += record->plane_sizes[index];
    return uint32_t(std::min<uint64_t>(total, UINT32_MAX));
}

void QVImage::GetStoredBytes(const uint8_t*& r_bytes, uint32_t& r_size)
{
    r_bytes = nullptr;
    r_size = 0;
    EndEditing();
    // A referenced picture gives no bytes, so its text reads as empty.
    if (m_rep == nullptr || m_rep->GetType() == kQVImageRepTypeReferenced) return;
    if (QVImageRepGetBytes(m_rep, r_bytes, r_size)) return;
    const QVImageCompressedData* record = QVImageRepGetCompressedData(m_rep);
    if (record == nullptr) return;
    if (record->size != 0) {
        // Points into the record itself, so the bytes last no longer than the record does and are
        // not the caller's to free.
        r_bytes = record->data;
        r_size = record->size;
    } else if (record->planes != nullptr && record->plane_count != 0) {
        // Hands out the first plane alone, while GetStoredSize adds them all: planes of 100 and 50
        // bytes give 100 here and 150 there.
        r_bytes = record->planes[0];
        r_size = record->plane_sizes[0];
    }
}

bool QVImage::SetText(const uint8_t* bytes, uint32_t size)
{
    if (size == 0) {
        // Empty text removes the picture unless the file flag is set; then the rep and its flags
        // stay. Either way it counts as success.
        if ((m_flags & kQVImageFlagFile) == 0) {
            m_flags &= ~(kQVImageFlagsCompression | kQVImageFlagNoPalette);
            SetRep(nullptr);
        }
        PictureChanged();
        return true;
    }
    // Stored formats keep their bytes; others are decoded and compressed.
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes, size);
    uint32_t format = kQVImageFormatNone, compression = 0;
    bool sniffed = stream != nullptr && QVImageFormatSniff(stream, format);
    QVImageRep* rep = nullptr;
    bool made = false;
    if (sniffed && QVImageRepGetDataCompressionForFormat(format, compression)) {
        made = QVImageRepCreateWithData(bytes, size, rep);
        // A file whose header does not read cannot be imported.
        uint32_t width, height;
        // GIF and JPEG are exempt, so they pass here without their size being read.
        if (made && format != kQVImageFormatGIF && format != kQVImageFormatJPEG
            && !rep->GetGeometry(width, height)) {
            rep->Release();
            made = false;
        }
    } else if (sniffed) {
        QVImageLoader* loader = nullptr;
        QVImageBitmapFrame* frames = nullptr;
        uint32_t count = 0;
        QVImageCompressedData* record = nullptr;
        // Only the first frame is compressed, so a picture with several frames becomes a still one
        // on this path.
        made = QVImageLoaderCreateForStream(stream, loader) && loader->TakeFrames(frames, count)
            && count != 0 && QVImageCompress(frames[0].bitmap, record)
            && QVImageRepCreateWithCompressedData(record, rep);
        // Clean-up runs however far the chain above got, so record and frames can still be null
        // here. A finished rep does not need the record any more.
        QVImageCompressedDataDestroy(record);
        QVImageBitmapFramesDestroy(frames, count);
        if (loader != nullptr) loader->Destroy();
    }
    QVByteStreamClose(&stream);
    // Data that cannot be imported leaves the picture as it was.
    if (!made) return false;
    SetRep(rep);
    rep->Release();
    // The old compression bits go before the new ones are added; otherwise a JPEG set over a PNG
    // would carry both.
    m_flags = (m_flags & ~(kQVImageFlagsCompression | kQVImageFlagNoPalette)) | compression;
    PictureChanged();
    return true;
}

bool QVImage::CompressAndInstall(const QVImageBitmap* bitmap)
{
    QVImageCompressedData* record = nullptr;
    if (!QVImageCompress(bitmap, record)) return false;
    const bool done = SetRepFromCompressedData(*record);
    QVImageCompressedDataDestroy(record);
    if (done) {
        // The new pixels count as the unturned picture, so the previous angle must not stay
        // attached to them. After a failure the old picture keeps its angle.
        m_angle = 0;
        m_flags &= ~kQVImageFlagAngle;
    }
    return done;
}

bool QVImage::SetRepFromBitmap(const QVImageBitmap* bitmap)
{
    if (!CompressAndInstall(bitmap)) return false;
    // PictureChanged may resize the control and start the animation run afresh. InstallBitmap
    // below does neither and leaves the rectangle as it is.
    PictureChanged();
    return true;
}

bool QVImage::InstallBitmap(const QVImageBitmap* bitmap)
{
    if (!CompressAndInstall(bitmap)) return false;
    ReleaseResampled();
    NotifyDependants(false);
    LayerChanged();
    return true;
}

void QVImage::AdvanceFrame()
{
    const int32_t count = m_rep != nullptr ? int32_t(m_rep->GetFrameCount()) : 0;
    // A run whose repeats are used up (or that was told 0) stays.
    if (count < 2 || m_repeatsLeft == 0) return;
    int32_t next = m_currentFrame + (m_backwards ? -1 : 1);
    if (next < 0 || next >= count) {
        // Passing either end uses up one repeat; a negative count is never lowered, so it runs on.
        // With 2 left, the first end leaves 1 and play goes on, while the second leaves 0 and the
        // frame stays where it is.
        if (m_repeatsLeft > 0 && --m_repeatsLeft == 0) return;
        if ((m_flags & kQVImageFlagPalindrome) != 0) {
            // Turns round without showing the end frame twice: 4 frames run 0 1 2 3 2 1 0 1. The
            // check for at least 2 frames above keeps both of these indexes valid.
            next = m_backwards ? 1 : count - 2;
            m_backwards = !m_backwards;
        } else {
            // The direction can still be backwards if the palindrome flag was cleared in mid-run;
            // play then wraps from the first frame to the last.
            next = m_backwards ? count - 1 : 0;
        }
    }
    SetCurrentFrame(next);
}

void QVImage::SetCurrentFrame(int32_t index)
{
    const uint32_t count = m_rep != nullptr ? m_rep->GetFrameCount() : 0;
    const int16_t frame
        = count > 1 ? int16_t(std::clamp<int32_t>(index, 0, int32_t(count) - 1)) : 0;
    // Stops here when the clamped frame is the one already showing, which saves a needless redraw.
    if (frame == m_currentFrame) return;
    m_currentFrame = frame;
    NotifyDependants(false);
    LayerChanged();
}

void QVImage::PictureChanged()
{
    if (m_rep != nullptr && (m_flags & kQVImageFlagLockLocation) == 0) {
        uint32_t width, height;
        if (m_rep->GetGeometry(width, height)
            && (width != m_rect.width || height != m_rect.height)) {
            // The control is resized about its centre: x 10 with width 100 has its centre at 60,
            // so a picture 40 wide moves x to 40. The location lock keeps the old rectangle.
            const int32_t centre_x = m_rect.x + m_rect.width / 2;
            const int32_t centre_y = m_rect.y + m_rect.height / 2;
            m_rect = { int16_t(centre_x - int32_t(width / 2)),
                int16_t(centre_y - int32_t(height / 2)), uint16_t(std::min<uint32_t>(width, 65535)),
                uint16_t(std::min<uint32_t>(height, 65535)) };
        }
    }
    if (m_rep != nullptr && m_rep->GetFrameCount() > 1) {
        if ((m_flags & kQVImageFlagRepeatCount) == 0) m_repeatCount = -1;
        // Refilled for each picture change, so a run that had used up its repeats can play again.
        m_repeatsLeft = m_repeatCount;
        ArmAnimation();
    }
    ReleaseResampled();
    NotifyDependants(false);
    LayerChanged();
}

// Only marks the animation as armed; the timer itself is asked for in QueueNextFrame.
void QVImage::ArmAnimation()
{
    if (m_rep != nullptr && m_rep->GetFrameCount() > 1) m_animationArmed = true;
}

void QVImage::QueueNextFrame()
{
    auto add_timer = QVRuntimeServicesGet().add_timer;
    // Without a timer service or a picture nothing is queued, and m_animationQueued is left as it
    // was.
    if (add_timer == nullptr || m_rep == nullptr) return;
    const uint32_t index = uint32_t(std::max<int16_t>(m_currentFrame, 0));
    // The wait is the duration of the frame now showing. The message comes back to Timer, which
    // advances and calls this again, and that loop drives the animation.
    add_timer(*this, QVNAME("internal"), m_rep->GetFrameDuration(index));
    m_animationQueued = true;
}

QVExecStatus QVImage::Timer(QVNameRef message, QVParameter* parameters)
{
    if (QVNameIsEqualToCaseless(message, QVNAME("internal2"))) {
        MagnifyTick();
        return kQVExecStatusNormal;
    }
    if (!QVNameIsEqualToCaseless(message, QVNAME("internal")))
        return QVControl::Timer(message, parameters);
    // Nobody sees it, or it has nothing more to show.
    if (!IsVisible(true) && GetDependantCount() == 0) return kQVExecStatusNormal;
    if (m_repeatsLeft == 0 || m_rep == nullptr || m_rep->GetFrameCount() < 2)
        return kQVExecStatusNormal;
    m_animationQueued = false;
    AdvanceFrame();
    // Tested again because AdvanceFrame may have just used up the last repeat, and then no further
    // timer is wanted.
    if (m_repeatsLeft != 0) QueueNextFrame();
    return kQVExecStatusNormal;
}
