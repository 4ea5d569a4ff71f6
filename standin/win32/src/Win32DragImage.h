// The shell's drag-image helper as COM creation reaches it.
#pragma once

#include "objbase.h"

#include <cstdint>
#include <vector>

struct IDataObject;

namespace win32 {

// A drag image as a drag shows it: its size, the pointer's place in it, and
// its pixels premultiplied (0xAARRGGBB, rows top first), the key colour's
// pixels already clear where the bitmap had no alpha of its own.
struct DragImagePixels {
    int width { 0 };
    int height { 0 };
    int offset_x { 0 };
    int offset_y { 0 };
    std::vector<uint32_t> pixels;
};

// The image the helper took for the data object, kept for the test control
// as well; false when the helper took none for it.
bool DragImageOf(IDataObject* data_object, DragImagePixels& r_image);

// Makes the drag-and-drop helper when the class is its (true, with the
// creation's result); false for another class.
bool CreateDragDropHelper(REFCLSID class_id, REFIID interface_id, void** r_object, HRESULT& r_result);

} // namespace win32
