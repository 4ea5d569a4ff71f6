// Colour management over the colour library: a profile handle holds the
// library's profile, a transform holds its profiles and intent and makes
// the library's transform for the pixel formats it is first asked for.

#include "Win32Internal.h"

#include <icm.h>
#include <lcms2.h>

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

struct Profile {
    cmsHPROFILE profile { nullptr };
};

// The library's transform in made fits only the pixel format in made_input. It may be null until
// pixels arrive, and TranslateBitmapBits replaces it when the format changes.
struct Transform {
    cmsHPROFILE source { nullptr };
    cmsHPROFILE destination { nullptr };
    bool owns_source { false };
    cmsUInt32Number intent { INTENT_RELATIVE_COLORIMETRIC };
    cmsHTRANSFORM made { nullptr };
    DWORD made_input { 0 };
};

std::mutex& Lock()
{
    // Allocated and not freed, so that it can still be used while static objects are being
    // destroyed at exit; the set below is kept the same way.
    static auto* lock = new std::mutex;
    return *lock;
}

std::set<void*>& Live()
{
    static auto* live = new std::set<void*>;
    return *live;
}

// Looks the address up before casting, so a null or closed handle gives null and is not
// dereferenced. The set stores no types, so T must be the type the handle was made with.
template<typename T> T* Find(void* handle)
{
    std::lock_guard<std::mutex> hold(Lock());
    return Live().count(handle) != 0 ? static_cast<T*>(handle) : nullptr;
}

template<typename T> T* Keep(T* object)
{
    std::lock_guard<std::mutex> hold(Lock());
    Live().insert(object);
    return object;
}

// Called before the object is deleted, so that its address is no longer listed when the allocator
// hands it out again.
void Forget(void* handle)
{
    std::lock_guard<std::mutex> hold(Lock());
    Live().erase(handle);
}

// The library reports nothing: failures answer false or null.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

void Silence()
{
    // The handler is set once, however many threads arrive; the functions that make handles call
    // this before they use the library.
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(Quiet); });
}

double Fixed230(LONG value)
{
    // The value has 30 fraction bits: 1073741824 is 1.0 and 536870912 is 0.5.
    return double(value) / double(1 << 30);
}

cmsCIExyY ToXyY(const CIEXYZ& xyz)
{
    cmsCIEXYZ wide = { Fixed230(xyz.ciexyzX), Fixed230(xyz.ciexyzY), Fixed230(xyz.ciexyzZ) };
    cmsCIExyY result;
    cmsXYZ2xyY(&result, &wide);
    return result;
}

} // namespace

extern "C" {

HPROFILE WINAPI OpenColorProfileA(const PROFILE* profile, DWORD, DWORD, DWORD)
{
    Silence();
    if (profile == nullptr || profile->pProfileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    cmsHPROFILE opened = nullptr;
    // Takes a profile's bytes in memory, or the sRGB profile by its file name. Other names and
    // types leave opened null and end in ERROR_INVALID_DATA.
    if (profile->dwType == PROFILE_MEMBUFFER)
        opened = cmsOpenProfileFromMem(profile->pProfileData, profile->cbDataSize);
    else if (profile->dwType == PROFILE_FILENAME
        && std::strcmp(static_cast<const char*>(profile->pProfileData), SRGB_PROFILE_NAME) == 0)
        opened = cmsCreate_sRGBProfile();
    auto* made = opened != nullptr ? new (std::nothrow) Profile : nullptr;
    if (made == nullptr) {
        // The library's profile has no owner yet if the allocation failed, so it is closed here.
        if (opened != nullptr) cmsCloseProfile(opened);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    made->profile = opened;
    return Keep(made);
}

// A second close of the same handle finds nothing in the live set and answers FALSE.
BOOL WINAPI CloseColorProfile(HPROFILE handle)
{
    auto* profile = Find<Profile>(handle);
    if (profile == nullptr) return FALSE;
    Forget(handle);
    cmsCloseProfile(profile->profile);
    delete profile;
    return TRUE;
}

BOOL WINAPI GetColorProfileHeader(HPROFILE handle, PPROFILEHEADER r_header)
{
    auto* profile = Find<Profile>(handle);
    if (profile == nullptr || r_header == nullptr) return FALSE;
    // Header fields that are not filled in below read as zero.
    std::memset(r_header, 0, sizeof *r_header);
    r_header->phSize = sizeof *r_header;
    r_header->phVersion = cmsGetEncodedICCversion(profile->profile);
    r_header->phClass = cmsGetDeviceClass(profile->profile);
    r_header->phDataColorSpace = cmsGetColorSpace(profile->profile);
    r_header->phConnectionSpace = cmsGetPCS(profile->profile);
    r_header->phSignature = 0x61637370; // "acsp"
    r_header->phRenderingIntent = cmsGetHeaderRenderingIntent(profile->profile);
    return TRUE;
}

// Builds an RGB source profile from the calibrated colour space's primaries and gammas. No library
// transform is made yet; the first TranslateBitmapBits call does that. A target profile is not
// accepted.
HTRANSFORM WINAPI CreateColorTransformA(
    LPLOGCOLORSPACEA space, HPROFILE destination_handle, HPROFILE target, DWORD)
{
    Silence();
    auto* destination = Find<Profile>(destination_handle);
    if (space == nullptr || destination == nullptr || target != nullptr
        || space->lcsSignature != LCS_SIGNATURE || space->lcsCSType != LCS_CALIBRATED_RGB
        || space->lcsGammaRed == 0 || space->lcsGammaGreen == 0 || space->lcsGammaBlue == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const CIEXYZTRIPLE& ends = space->lcsEndpoints;
    // The white point is the sum of the three primaries' XYZ.
    CIEXYZ white = { ends.ciexyzRed.ciexyzX + ends.ciexyzGreen.ciexyzX + ends.ciexyzBlue.ciexyzX,
        ends.ciexyzRed.ciexyzY + ends.ciexyzGreen.ciexyzY + ends.ciexyzBlue.ciexyzY,
        ends.ciexyzRed.ciexyzZ + ends.ciexyzGreen.ciexyzZ + ends.ciexyzBlue.ciexyzZ };
    cmsCIExyY white_point = ToXyY(white);
    cmsCIExyYTRIPLE primaries = { ToXyY(ends.ciexyzRed), ToXyY(ends.ciexyzGreen),
        ToXyY(ends.ciexyzBlue) };
    // The gammas have 16 fraction bits: 144179 / 65536 is about 2.2.
    cmsToneCurve* curves[3] = {
        cmsBuildGamma(nullptr, double(space->lcsGammaRed) / 65536.0),
        cmsBuildGamma(nullptr, double(space->lcsGammaGreen) / 65536.0),
        cmsBuildGamma(nullptr, double(space->lcsGammaBlue) / 65536.0),
    };
    cmsHPROFILE source = nullptr;
    if (curves[0] != nullptr && curves[1] != nullptr && curves[2] != nullptr)
        source = cmsCreateRGBProfile(&white_point, &primaries, curves);
    // The profile holds its own copies of the curves, so they are freed whether or not it was
    // made.
    for (cmsToneCurve* curve : curves)
        if (curve != nullptr) cmsFreeToneCurve(curve);
    auto* made = source != nullptr ? new (std::nothrow) Transform : nullptr;
    if (made == nullptr) {
        if (source != nullptr) cmsCloseProfile(source);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    made->source = source;
    made->owns_source = true;
    made->destination = destination->profile;
    made->intent = INTENT_RELATIVE_COLORIMETRIC;
    return Keep(made);
}

HTRANSFORM WINAPI CreateMultiProfileTransform(HPROFILE* profiles, DWORD count, LPDWORD intents,
    DWORD intent_count, DWORD, DWORD)
{
    Silence();
    // Exactly two profiles are accepted. The second is looked up only if the first was found, so
    // one null test on the destination covers every failure.
    Profile* source = profiles != nullptr && count == 2 ? Find<Profile>(profiles[0]) : nullptr;
    Profile* destination = source != nullptr ? Find<Profile>(profiles[1]) : nullptr;
    if (destination == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A profile the library cannot convert with is refused now, as the
    // platform refuses it, not when pixels arrive.
    cmsUInt32Number intent = intents != nullptr && intent_count > 0 ? intents[0] : 0;
    // The probe needs a pixel layout that fits the source: four ink channels for CMYK, otherwise
    // colour with alpha.
    cmsUInt32Number input = cmsGetColorSpace(source->profile) == cmsSigCmykData ? TYPE_KYMC_8 : TYPE_BGRA_8;
    cmsHTRANSFORM probe = cmsCreateTransform(source->profile, input, destination->profile,
        TYPE_BGRA_8, intent, cmsFLAGS_COPY_ALPHA);
    if (probe == nullptr) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto* made = new (std::nothrow) Transform;
    if (made == nullptr) {
        cmsDeleteTransform(probe);
        return nullptr;
    }
    // The caller closes its profiles after making the transform: keep
    // copies of them through the library's own saved bytes.
    cmsUInt32Number size = 0;
    // Without a buffer the call only reports the size needed; the second call writes the bytes.
    cmsSaveProfileToMem(source->profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    // If the copy fails, source stays null. The transform still works for the format probed above,
    // and TranslateBitmapBits fails only when another format is asked for.
    if (size != 0 && cmsSaveProfileToMem(source->profile, bytes.data(), &size))
        made->source = cmsOpenProfileFromMem(bytes.data(), size);
    made->owns_source = true;
    made->destination = destination->profile;
    made->intent = intent;
    // The probe is kept as the working transform, so pixels in the expected format need no second
    // build.
    made->made = probe;
    made->made_input = input == TYPE_KYMC_8 ? BM_KYMCQUADS : BM_xRGBQUADS;
    return Keep(made);
}

BOOL WINAPI DeleteColorTransform(HTRANSFORM handle)
{
    auto* transform = Find<Transform>(handle);
    if (transform == nullptr) return FALSE;
    Forget(handle);
    // The library's transform goes first, then the source profile if this object owns it.
    if (transform->made != nullptr) cmsDeleteTransform(transform->made);
    if (transform->owns_source && transform->source != nullptr) cmsCloseProfile(transform->source);
    delete transform;
    return TRUE;
}

BOOL WINAPI TranslateBitmapBits(HTRANSFORM handle, LPVOID input, DWORD input_format, DWORD width,
    DWORD height, DWORD input_stride, LPVOID output, DWORD output_format, DWORD output_stride,
    LPVOID, ULONG_PTR)
{
    auto* transform = Find<Transform>(handle);
    if (transform == nullptr || input == nullptr || output == nullptr
        || (input_format != BM_xRGBQUADS && input_format != BM_KYMCQUADS)
        || output_format != BM_xRGBQUADS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One transform is cached, for the last input format used. A caller that alternates between
    // formats has it rebuilt at each change.
    if (transform->made == nullptr || transform->made_input != input_format) {
        if (transform->source == nullptr) return FALSE;
        // Alpha is copied only from input that has it; the fourth channel of KYMC pixels is an
        // ink.
        cmsHTRANSFORM made = cmsCreateTransform(transform->source,
            input_format == BM_KYMCQUADS ? TYPE_KYMC_8 : TYPE_BGRA_8, transform->destination,
            TYPE_BGRA_8, transform->intent, input_format == BM_KYMCQUADS ? 0 : cmsFLAGS_COPY_ALPHA);
        // The old transform is deleted only after the new one exists, so a failure leaves the
        // handle usable for its earlier format.
        if (made == nullptr) return FALSE;
        if (transform->made != nullptr) cmsDeleteTransform(transform->made);
        transform->made = made;
        transform->made_input = input_format;
    }
    // The strides are in bytes per line. The two zeros are the distances between colour planes,
    // which these interleaved formats do not use.
    cmsDoTransformLineStride(transform->made, input, output, width, height, input_stride,
        output_stride, 0, 0);
    return TRUE;
}

} // extern "C"
