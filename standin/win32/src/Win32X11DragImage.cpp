// The drag image's window on the display.

#include "Win32X11DragImage.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win32 {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A true-colour visual of 32 bits, whose pixels carry alpha; 0 when the
// screen has none.
xcb_visualid_t AlphaVisual(xcb_screen_t* screen)
{
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem != 0;
         xcb_depth_next(&depth)) {
        if (depth.data->depth != 32) continue;
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
             xcb_visualtype_next(&visual))
            if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.data->red_mask == 0xFF0000
                && visual.data->green_mask == 0xFF00 && visual.data->blue_mask == 0xFF)
                return visual.data->visual_id;
    }
    return 0;
}

// Puts 32-bit pixels into the drawable in bands of rows that each fit in
// one request, in the server's byte order.
void PutPixels(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth, int width,
    int height, std::vector<uint32_t> pixels)
{
    if (xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST)
        for (uint32_t& pixel : pixels) pixel = __builtin_bswap32(pixel);
    // The request's own fields take a few words of its length.
    const size_t most = size_t(xcb_get_maximum_request_length(connection)) * 4 - 64;
    const int band = std::max(1, int(most / (size_t(width) * 4)));
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(width), uint16_t(rows), 0,
            int16_t(top), 0, depth, uint32_t(size_t(width) * size_t(rows) * 4),
            reinterpret_cast<const uint8_t*>(pixels.data() + size_t(top) * size_t(width)));
    }
}

// The image's pixels at least half covered, as rectangles a row high.
std::vector<xcb_rectangle_t> VisibleRuns(const DragImagePixels& image)
{
    std::vector<xcb_rectangle_t> runs;
    for (int row = 0; row < image.height; row++) {
        const uint32_t* line = image.pixels.data() + size_t(row) * size_t(image.width);
        for (int column = 0; column < image.width;) {
            if ((line[column] >> 24) < 0x80) {
                column++;
                continue;
            }
            const int start = column;
            while (column < image.width && (line[column] >> 24) >= 0x80) column++;
            runs.push_back({ int16_t(start), int16_t(row), uint16_t(column - start), 1 });
        }
    }
    return runs;
}

} // namespace

X11DragImageWindow::X11DragImageWindow(
    xcb_connection_t* connection, xcb_screen_t* screen, const DragImagePixels& image, int x, int y)
    : m_connection(connection), m_offset_x(image.offset_x), m_offset_y(image.offset_y)
{
    // A window's sides are 16-bit.
    if (image.width <= 0 || image.height <= 0 || image.width > 0x7FFF || image.height > 0x7FFF
        || image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
    const xcb_visualid_t alpha_visual = AlphaVisual(screen);
    // Without an alpha visual the screen's own must take 0x00RRGGBB pixels.
    if (alpha_visual == 0 && screen->root_depth != 24 && screen->root_depth != 32) return;
    const uint8_t depth = alpha_visual != 0 ? 32 : screen->root_depth;
    const xcb_visualid_t visual = alpha_visual != 0 ? alpha_visual : screen->root_visual;
    if (alpha_visual != 0) {
        m_colormap = xcb_generate_id(connection);
        xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, m_colormap, screen->root, visual);
    }
    m_window = xcb_generate_id(connection);
    // The values in the order of their bits.
    const uint32_t values[] = { 0, 0, 1, alpha_visual != 0 ? m_colormap : screen->default_colormap };
    xcb_create_window(connection, depth, m_window, screen->root, int16_t(x - m_offset_x), int16_t(y - m_offset_y),
        uint16_t(image.width), uint16_t(image.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);

    // The pixels live in the window's background, so the server redraws
    // whatever is uncovered without asking.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, pixmap, m_window, uint16_t(image.width), uint16_t(image.height));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    if (alpha_visual != 0) {
        PutPixels(connection, pixmap, gc, depth, image.width, image.height, image.pixels);
    } else {
        // Premultiplied pixels over black are their colour channels; the
        // shape keeps the pixels that are at least half covered.
        std::vector<uint32_t> opaque(image.pixels);
        for (uint32_t& pixel : opaque) pixel &= 0xFFFFFF;
        PutPixels(connection, pixmap, gc, depth, image.width, image.height, std::move(opaque));
        const std::vector<xcb_rectangle_t> runs = VisibleRuns(image);
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_SORTED,
            m_window, 0, 0, uint32_t(runs.size()), runs.data());
    }
    xcb_free_gc(connection, gc);
    xcb_change_window_attributes(connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(connection, pixmap);

    // An empty input shape: the pointer passes through to the window below.
    xcb_shape_rectangles(
        connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0, 0, nullptr);
    // Told as a drag's image, for a compositor that looks.
    const xcb_atom_t type = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dnd = InternAtom(connection, "_NET_WM_WINDOW_TYPE_DND");
    if (type != XCB_ATOM_NONE && dnd != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, type, XCB_ATOM_ATOM, 32, 1, &dnd);
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

X11DragImageWindow::~X11DragImageWindow()
{
    if (m_window != 0) xcb_destroy_window(m_connection, m_window);
    if (m_colormap != 0) xcb_free_colormap(m_connection, m_colormap);
    xcb_flush(m_connection);
}

void X11DragImageWindow::MoveTo(int x, int y)
{
    if (m_window == 0) return;
    const uint32_t place[] = { uint32_t(int32_t(x - m_offset_x)), uint32_t(int32_t(y - m_offset_y)) };
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(m_connection);
}

} // namespace win32
