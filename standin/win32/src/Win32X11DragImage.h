// The window that shows a drag's image under the pointer on an X display:
// an override-redirect window that no window manager places, with the
// image's alpha on a 32-bit visual (the server or a compositor blends it),
// else on the screen's own visual cut to the image's visible pixels by a
// shape. It takes no pointer input, so the window under the pointer is
// still the one the drag is over.
#pragma once

#include "Win32DragImage.h"

#include <xcb/xcb.h>

namespace win32 {

class X11DragImageWindow {
public:
    // Shows the image with the pointer at (x, y); nothing when the image
    // is empty or the window cannot be made.
    X11DragImageWindow(xcb_connection_t* connection, xcb_screen_t* screen, const DragImagePixels& image, int x, int y);
    ~X11DragImageWindow();
    X11DragImageWindow(const X11DragImageWindow&) = delete;
    X11DragImageWindow& operator=(const X11DragImageWindow&) = delete;

    // Follows the pointer to (x, y).
    void MoveTo(int x, int y);
    xcb_window_t Window() const { return m_window; }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window { 0 };
    xcb_colormap_t m_colormap { 0 };
    int m_offset_x { 0 };
    int m_offset_y { 0 };
};

} // namespace win32
