// The shell's drag-image helper as COM creation reaches it.
#pragma once

#include "objbase.h"

namespace win32 {

// Makes the drag-and-drop helper when the class is its (true, with the
// creation's result); false for another class.
bool CreateDragDropHelper(REFCLSID class_id, REFIID interface_id, void** r_object, HRESULT& r_result);

} // namespace win32
