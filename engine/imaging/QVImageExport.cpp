// The export entry: each export code to its format's writer.

#include "QVImageExport.h"

#include "QVPNGImage.h"

#include "QVError.h"
#include "QVString.h"

namespace {

// A format whose writer this build does not have.
bool NoWriter()
{
    QVErrorThrowUnimplemented(QVSTR("no writer for this image format"));
    return false;
}

} // namespace

bool QVImageExportBitmap(const QVImageBitmap* bitmap, uint32_t format, bool,
    const QVImageMetadata* metadata, QVByteStream* stream, uint32_t& r_written)
{
    r_written = 0;
    switch (format) {
    case kQVImageExportPNG:
        return QVImageExportPNG(bitmap, metadata, stream, r_written);
    default:
        return NoWriter();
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
    case kQVImageExportPackedIndices:
        return NoWriter();
    default: {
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
    return (format >= kQVImageExportRaw && format <= kQVImageExportBGRA)
        || format == kQVImageExportPackedIndices;
}

bool QVImageExportMask(const QVImageBitmap*, QVByteStream*, uint32_t& r_written)
{
    r_written = 0;
    return NoWriter();
}
