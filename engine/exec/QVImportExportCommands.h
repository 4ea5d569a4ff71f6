// What "import" and "export" call: snapshots of the screen, of a stack's
// window and of an object as new images or as image files and data; image
// files as new images; the pixels of an image written in an export format;
// and the clip and widget forms, which check what they can and then report
// that this build cannot do them.
#pragma once

#include "QVImageImport.h"

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

// The import and export words (table 7) and the widget form.
enum : uint32_t {
    kQVImportAudioClip = 1,
    kQVImportDisplay = 2,
    kQVImportEps = 3,
    kQVImportSnapshot = 8,
    kQVImportStack = 9,
    kQVImportVideoClip = 10,
    kQVImportWidget = 28,
};

// What an export writes: the format, the palette it reduces to first, and
// the metadata of the file.
struct QVExportSettings {
    uint32_t format;
    QVImagePaletteSettings palette;
    QVImageMetadata metadata;
};

// Where an export goes: a file (and a mask file, or none), or, without a
// path, a new data value.
struct QVExportTarget {
    QVStringRef path;
    QVStringRef mask_path;
    QVDataRef* r_data;
};

// The optional rectangle and size of a snapshot (null when not given).
struct QVSnapshotArea {
    const QVExecRectangle* rect;
    const QVExecPoint* size;
};

void QVInterfaceExecImportSnapshotOfScreen(QVExecContext& context, const QVSnapshotArea& area);
void QVInterfaceExecImportSnapshotOfStack(
    QVExecContext& context, QVStringRef window, QVStringRef display, const QVSnapshotArea& area);
void QVInterfaceExecImportSnapshotOfObject(
    QVExecContext& context, QVObject* object, bool effects, const QVSnapshotArea& area);
// A new image of the file (and the mask file) in the container (a card or
// group; the default stack's current card when null); its long id into "it".
void QVInterfaceExecImportImage(
    QVExecContext& context, QVStringRef path, QVStringRef mask_path, QVObject* container);
void QVInterfaceExecImportAudioClip(QVExecContext& context, QVStringRef path);
void QVInterfaceExecImportVideoClip(QVExecContext& context, QVStringRef path);
void QVInterfaceExecImportWidget(QVExecContext& context, QVArrayRef array, QVObject* container);

void QVInterfaceExecExportSnapshotOfScreen(QVExecContext& context, const QVSnapshotArea& area,
    const QVExportSettings& settings, const QVExportTarget& target);
void QVInterfaceExecExportSnapshotOfStack(QVExecContext& context, QVStringRef window,
    QVStringRef display, const QVSnapshotArea& area, const QVExportSettings& settings,
    const QVExportTarget& target);
void QVInterfaceExecExportSnapshotOfObject(QVExecContext& context, QVObject* object, bool effects,
    const QVSnapshotArea& area, const QVExportSettings& settings, const QVExportTarget& target);
// The image's pixels; without one, the first selected object, else the last
// image of the default stack's current card.
void QVInterfaceExecExportImage(QVExecContext& context, QVObject* image,
    const QVExportSettings& settings, const QVExportTarget& target);
// A widget's kind and state as an array; the empty array for any other
// object (a new reference).
void QVInterfaceExecExportWidgetToArray(
    QVExecContext& context, QVObject* object, QVArrayRef& r_array);
