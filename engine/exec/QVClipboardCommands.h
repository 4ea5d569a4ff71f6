// The script's side of the clipboard and of drag-and-drop: the clipboard
// function, the clipboard and drag data properties in their plain, full and
// raw forms, the drag settings, locking the clipboard, copying objects to
// it, copying and cutting objects into a container, and paste.
#pragma once

#include "QVBase.h"

#include <stdint.h>

#include "QVOperator.h"

class QVClipboard;
class QVExecContext;
class QVObject;
struct QVExecValue;

// The format names scripts use as keys. The clipboard-data keys know 1-10
// ("rtf" and "html" also name 5 and 6), the full keys 1 and 3-18.
enum class QVClipboardFormat : uint8_t {
    None = 0,
    Text = 1,
    Unicode = 2,
    Styles = 3,
    StyledText = 4,
    RtfText = 5,
    HtmlText = 6,
    Image = 7,
    Files = 8,
    Private = 9,
    Objects = 10,
    Rtf = 11,
    Html = 12,
    Png = 13,
    Gif = 14,
    Jpeg = 15,
    WindowsBitmap = 16,
    WindowsMetafile = 17,
    WindowsEnhancedMetafile = 18,
};
enum class QVClipboardKeyForm : uint8_t { Plain, Full };
QVClipboardFormat QVClipboardFormatFromName(QVNameRef name, QVClipboardKeyForm form);

// What the clipboard holds, the first that applies: objects, a file list,
// text (any form, or a file list), an image, private data; else empty.
enum class QVClipboardKind : uint8_t { Empty = 0, Text = 1, Image = 7, Files = 8, Private = 9, Objects = 10 };
QVClipboardKind QVClipboardKindOf(QVClipboard& clipboard);

// The clipboard function: the kind's name ("empty" and "unable to access
// clipboard" in the result when the clipboard cannot be locked).
void QVClipboardGetKind(QVExecContext& context, QVNameRef& r_kind);

// The data of a key (null: text) of the clipboard; empty data and "format
// not available" when the clipboard's kind has no such form.
void QVClipboardGetData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value);
// Replaces the clipboard's contents with the value under the key's format.
void QVClipboardSetData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value);
// Exactly one representation (error 874 when absent or refused).
void QVClipboardGetFullData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value);
void QVClipboardSetFullData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value);
void QVClipboardSetFullArray(QVExecContext& context, QVClipboard& clipboard, QVValueRef value);
// The platform item's representation by type string; the clipboard must be
// locked (876).
void QVClipboardGetRawData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef& r_value);
void QVClipboardSetRawData(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, QVValueRef value);
void QVClipboardSetRawArray(QVExecContext& context, QVClipboard& clipboard, QVValueRef value);

// "lock clipboard" and "unlock clipboard" (an unlock without a lock does
// nothing).
void QVClipboardExecLock(QVExecContext& context);
void QVClipboardExecUnlock(QVExecContext& context);

// The objects, each with the card it is seen through, pickled onto the
// system clipboard (an image alone also as its image data); cutting then
// deletes each one that agrees. Error 1 when no pickle can be made,
// "unable to write to clipboard" when the clipboard cannot be written.
void QVClipboardCopyObjects(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, bool cut);
// The objects copied, or moved when cutting, into the destination; error
// 124 for a pairing that is not allowed, before anything moves. "it" gets
// the long id of the last object made or moved.
void QVInterfaceCopyObjectsTo(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, QVObject* destination);
void QVInterfaceCutObjectsTo(
    QVExecContext& context, QVObject* const* objects, const uint32_t* parts, uint32_t count, QVObject* destination);
// Pastes the clipboard; "it" gets the pasted object's long id, and "the
// result" "can't paste (empty clipboard or locked destination)" when
// nothing could be pasted.
void QVClipboardExecPaste(QVExecContext& context);

// The drag source's and destination's long ids (empty without one).
void QVDragGetSource(QVExecContext& context, QVStringRef& r_id);
void QVDragGetDestination(QVExecContext& context, QVStringRef& r_id);

// Whether the key is among the keys of the clipboard's data (the plain
// keys), of its full data, or of its raw data (the platform item's type
// strings; the clipboard must be locked, 876). False for a name that is no
// format and for an empty clipboard.
bool QVClipboardHasKey(QVClipboard& clipboard, QVNameRef key);
bool QVClipboardHasFullKey(QVClipboard& clipboard, QVNameRef key);
bool QVClipboardHasRawKey(QVExecContext& context, QVClipboard& clipboard, QVNameRef key, bool& r_found);

// "the keys of the ...": the keys of the clipboard or drag data, one a
// line: the plain keys by the kind of the contents, the full keys of the
// representations held, the raw keys of the platform item's type strings
// (876 when not locked). False after recording an error.
bool QVClipboardListKeys(QVExecContext& context, QVPasteboardKeySource source, QVStringRef& r_keys);

// Gives the global property table its clipboard and drag rows and the
// operators their test of clipboard and drag data keys.
void QVClipboardCommandsInstall();
