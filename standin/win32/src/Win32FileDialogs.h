// The shell's item dialogs as COM creation reaches them.
#pragma once

#include "objbase.h"

namespace win32 {

// Makes the shell's open or save item dialog when the class is one of
// them (true, with the creation's result); false for another class.
bool CreateFileDialog(REFCLSID class_id, REFIID interface_id, void** r_object, HRESULT& r_result);

} // namespace win32
