// The engine's system clipboard over the OLE clipboard: an item is published
// as a data object of its representations, the engine owns the clipboard
// while that data object is current, and another program's data object is
// read format by format into an item of the engine's. Installed at start-up
// as the core's platform clipboard backend.
#pragma once

#include "QVRawClipboard.h"

#include <objidl.h>

class QVWin32DataObject;

// A new data object offering each of the item's representations.
QVWin32DataObject* QVWin32DataObjectCreateForItem(const QVRawClipboardItem& item);

// Another program's data object as a new item: one representation for each
// format it enumerates whose data it hands over in global memory or a stream,
// typed by QVWin32ClipboardTypeFromFormat, text without its final terminator.
// A data object that cannot enumerate its formats gives no item (true, null).
bool QVWin32ReadForeignDataObject(IDataObject* data_object, QVRawClipboardItem*& r_item);

// The data of one medium (global memory or a stream) as a new data value;
// false for another medium or when it cannot be read. The medium stays the
// caller's.
bool QVWin32DataFromMedium(const STGMEDIUM& medium, QVDataRef& r_data);

// Makes the OLE clipboard the engine's system clipboard.
void QVWin32ClipboardInstall();
