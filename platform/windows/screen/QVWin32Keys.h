// Key translation: the system's virtual keys to the engine's key codes
// (characters below 256 are their own codes, keys without one 0xFF00 to
// 0xFFFF), the AltGr sequence (a left Control, then a right Alt, then the
// key), and the queries of the keyboard and mouse state.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The modifier bits of the engine's modifier state.
enum : uint16_t {
    kQVWin32ModifierShift = 1,
    kQVWin32ModifierControl = 2,
    kQVWin32ModifierAlt = 4,
    kQVWin32ModifierCapsLock = 0x80,
};

// The key table: the code of a virtual key up to 222 unshifted or shifted
// (0 for a key without one); a larger key is its own number.
uint32_t QVWin32KeyTableCode(uint32_t virtual_key, bool shifted);
// The code of a key message (virtual key, lParam). For a live message the
// engine's modifier state is read from the keyboard first; AltGr takes
// Control and Alt out of it.
uint32_t QVWin32TranslateKey(uint32_t virtual_key, intptr_t lparam);
// Forgets where the AltGr sequence stands.
void QVWin32ResetAltGr();
// The modifiers held now (the recorded state while the screen overrides
// them).
uint16_t QVWin32QueryModifiers(bool override_set);
// The codes of the keys held now, "," between them, as a new string.
bool QVWin32GetKeysDown(QVStringRef& r_keys);
