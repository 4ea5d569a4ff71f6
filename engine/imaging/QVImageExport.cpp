// The export entry: each export code to its format's writer.

#include "QVImageExport.h"

#include "QVBMPImage.h"
#include "QVGIFImage.h"
#include "QVJPEGImage.h"
#include "QVNetPBMImage.h"
#include "QVPNGImage.h"

#include "QVError.h"
#include "QVString.h"

// Routes a bitmap to the writer for its export code. Both code-driven entries zero r_written
// first, so a call that fails before any writer runs reports 0 bytes. The indexed entry hands
// palette indices straight to the writers that accept them and expands the rest to 32 bits,
// sending those back through the whole-colour entry. The mask export takes no code and goes
// directly to its writer.
bool QVImageExportBitmap(const QVImageBitmap* bitmap, uint32_t format, bool dither,
    const QVImageMetadata* metadata, QVByteStream* stream, uint32_t& r_written)
{
    r_written = 0;
    switch (format) {
    case kQVImageExportGIF:
        return QVImageExportGIF(bitmap, stream, dither, r_written);
    case kQVImageExportJPEG:
        return QVImageExportJPEG(bitmap, metadata, stream, r_written);
    case kQVImageExportPNG:
        return QVImageExportPNG(bitmap, metadata, stream, r_written);
    case kQVImageExportARGB:
    case kQVImageExportABGR:
    case kQVImageExportRGBA:
    case kQVImageExportBGRA:
        return QVImageExportRawPixels(bitmap, stream, format, r_written);
    case kQVImageExportPackedIndices:
        return QVImageExportPackedIndices(bitmap, stream, r_written);
    case kQVImageExportBMP:
        return QVImageExportBMP(bitmap, stream, r_written);
    default:
        // Every code without a writer of its own, netpbm's among them.
        return QVImageExportPPM(bitmap, stream, r_written);
    }
}

bool QVImageExportIndexed(const QVImageIndexedBitmap* indexed, uint32_t format,
    const QVImageMetadata* metadata, QVByteStream* stream, uint32_t& r_written)
{
    r_written = 0;
    switch (format) {
    case kQVImageExportPNG:
        return QVImageExportIndexedPNG(indexed, metadata, stream, r_written);
    case kQVImageExportGIF:
        return QVImageExportIndexedGIF(indexed, stream, r_written);
    case kQVImageExportPackedIndices:
        return QVImageExportIndexedPackedIndices(indexed, stream, r_written);
    default: {
        // The expanded bitmap lives only for this call. The writer's result is saved so that the
        // bitmap is destroyed on success and on failure alike.
        QVImageBitmap* bitmap = nullptr;
        if (!QVImageIndexedBitmapToBitmap(indexed, bitmap)) return false;
        const bool done = QVImageExportBitmap(bitmap, format, false, metadata, stream, r_written);
        QVImageBitmapDestroy(bitmap);
        return done;
    }
    }
}

bool QVImageExportFormatIsRaw(uint32_t format)
{
    // Codes 17 to 21 are consecutive, so a range test covers them; packed indices, 26, stand apart
    // and need their own test.
    return (format >= kQVImageExportRaw && format <= kQVImageExportBGRA)
        || format == kQVImageExportPackedIndices;
}

bool QVImageExportMask(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written)
{
    return QVImageExportPBMMask(bitmap, stream, r_written);
}
