// Importing image files and streams and exporting bitmaps: the image
// layer's side of the import and export statements, the clipboard and
// drag-and-drop.
#pragma once

#include "QVImageCompression.h"
#include "QVImageLoader.h"
#include "QVImagePalette.h"

#include "QVByteStream.h"
#include "QVValue.h"

#include <stdint.h>

class QVExecContext;

// What QVImage::ImportFromFile answers when the file gives no picture.
constexpr uint32_t kQVImageImportFailed = 2;

// The stream's picture from its position: GIF, PNG, JPEG and drawings as a
// record of that compression holding the bytes to the stream's end (hot
// spot and name untouched); other formats decoded by their loader, the
// first frame handed out with the format's hot spot and name (null when it
// has none). A netpbm picture takes a netpbm mask of its exact size: its
// pixels that are not white become clear.
bool QVImageImportFromStream(QVByteStream* stream, QVByteStream* mask_stream, int32_t& x_hot_x,
    int32_t& x_hot_y, QVStringRef& r_name, QVImageCompressedData*& r_record,
    QVImageBitmap*& r_bitmap);
// Every frame of the stream's picture.
bool QVImageDecodeStream(QVByteStream* stream, QVImageBitmapFrame*& r_frames, uint32_t& r_count);

// Writes the bitmap in the export format, then its mask when a mask stream
// is given. With palette settings of a kind other than none, the picture is
// reduced to the palette first (GIF and PNG keep a transparent index) and
// its indexed form written.
bool QVImageExport(const QVImageBitmap* bitmap, uint32_t format,
    const QVImagePaletteSettings* palette, bool dither, const QVImageMetadata* metadata,
    QVByteStream* stream, QVByteStream* mask_stream);
// The array's "density", when it converts to a number; always succeeds.
bool QVImageMetadataFromArray(
    QVExecContext& context, QVArrayRef array, QVImageMetadata& r_metadata);
