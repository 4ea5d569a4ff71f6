/* Colour management as far as the engine calls it: profiles opened from
 * memory or the built-in standard RGB profile by its file name, logical
 * colour spaces of calibrated RGB, transforms between them and the
 * conversion of 32-bit pixels in place. The stand-in works over its colour
 * library; the header read answers the profile's colour space and class.
 * A transform borrows its destination profile, which stays open while the
 * transform lives. */
#pragma once

#include "windows.h"
#include "wingdi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* HPROFILE;
typedef void* HTRANSFORM;

#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2
#define PROFILE_READ 1
#define INTENT_PERCEPTUAL 0
#define INTENT_RELATIVE_COLORIMETRIC 1
#define INTENT_SATURATION 2
#define INTENT_ABSOLUTE_COLORIMETRIC 3
#define LCS_SIGNATURE 0x50534F43
#define LCS_CALIBRATED_RGB 0
#define LCS_GM_GRAPHICS 2
#define INDEX_DONT_CARE 0
#define BM_xRGBQUADS 8
#define BM_KYMCQUADS 0x0305
/* The name the built-in standard RGB profile opens by. */
#define SRGB_PROFILE_NAME "sRGB Color Space Profile.icm"

typedef struct tagPROFILE {
    DWORD dwType;
    LPVOID pProfileData;
    DWORD cbDataSize;
} PROFILE, *PPROFILE;

typedef struct tagLOGCOLORSPACEA {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed;
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    CHAR lcsFilename[260];
} LOGCOLORSPACEA, *LPLOGCOLORSPACEA;

/* The fields of the 128-byte profile header, in host order. */
typedef struct tagPROFILEHEADER {
    DWORD phSize;
    DWORD phCMMType;
    DWORD phVersion;
    DWORD phClass;
    DWORD phDataColorSpace;
    DWORD phConnectionSpace;
    DWORD phDateTime[3];
    DWORD phSignature;
    DWORD phPlatform;
    DWORD phProfileFlags;
    DWORD phManufacturer;
    DWORD phModel;
    DWORD phAttributes[2];
    DWORD phRenderingIntent;
    CIEXYZ phIlluminant;
    DWORD phCreator;
    BYTE phReserved[44];
} PROFILEHEADER, *PPROFILEHEADER;

HPROFILE WINAPI OpenColorProfileA(
    const PROFILE* profile, DWORD access, DWORD sharing, DWORD creation);
BOOL WINAPI CloseColorProfile(HPROFILE profile);
BOOL WINAPI GetColorProfileHeader(HPROFILE profile, PPROFILEHEADER r_header);
/* From a calibrated RGB space to the destination profile (the target
 * profile must be null). */
HTRANSFORM WINAPI CreateColorTransformA(
    LPLOGCOLORSPACEA space, HPROFILE destination, HPROFILE target, DWORD flags);
/* Through the profiles in order (two of them), with one intent. */
HTRANSFORM WINAPI CreateMultiProfileTransform(HPROFILE* profiles, DWORD count,
    LPDWORD intents, DWORD intent_count, DWORD flags, DWORD preferred_module);
BOOL WINAPI DeleteColorTransform(HTRANSFORM transform);
/* Input BM_xRGBQUADS or BM_KYMCQUADS, output BM_xRGBQUADS; the pixels'
 * fourth byte is kept as it was for xRGB input. */
BOOL WINAPI TranslateBitmapBits(HTRANSFORM transform, LPVOID input, DWORD input_format,
    DWORD width, DWORD height, DWORD input_stride, LPVOID output, DWORD output_format,
    DWORD output_stride, LPVOID callback, ULONG_PTR callback_data);

#ifdef __cplusplus
}
#endif
