// Drops from the display's clients (the XDND protocol, version 5) into the
// desktop's windows: each mirror window says it takes drops, and the
// protocol's enter, position, leave and drop messages become the calls of
// the drop target registered for the window under the pointer, with the
// dragged data read from the drag's selection when a format is asked for.
#pragma once

#include <xcb/xcb.h>

#include "windows.h"

struct IDataObject;
struct IDropSource;
struct IDropTarget;

namespace win32 {

// The target RegisterDragDrop gave the window (Win32DragDrop.cpp), or null.
IDropTarget* DropTargetOf(HWND window);

// Marks a mirror window as one that takes drops.
void X11DndMakeAware(xcb_connection_t* connection, xcb_window_t window);
// Handles a client message of the protocol, answering its source; false for
// any other message.
bool X11DndClientMessage(xcb_connection_t* connection, const xcb_client_message_event_t& message);

// The drag loop on the display: the pointer grabbed, the drag's data
// offered on the drag's selection, the source asked after each of the
// pointer's moves and its release, and the window under the pointer told:
// a desktop window through its registered target, another client's window
// through the protocol (more than three types in the drag window's type
// list). Escape, or no move or release for the answer time, cancels it.
// The image the drag-source helper took for the data object, if any,
// follows the pointer in a window of its own for the drag's length.
HRESULT X11DoDragDrop(IDataObject* data_object, IDropSource* source, DWORD allowed, DWORD* r_effect);

} // namespace win32
