// Key translation and the keyboard queries over the system's key state.

#include "QVWin32Keys.h"

#include "QVWin32MessageState.h"

#include "QVScreen.h"

#include "QVString.h"

#include <windows.h>

#include <string>

namespace {

struct KeyCodes {
    uint16_t unshifted;
    uint16_t shifted;
};

constexpr uint32_t kLastTableKey = 222;
constexpr intptr_t kExtendedKey = 0x1000000;

// The keys with codes; every other key up to 222 has none.
const KeyCodes* KeyTable()
{
    static KeyCodes s_table[kLastTableKey + 1] = {};
    static bool s_made = false;
    if (s_made) return s_table;
    auto same = [](uint32_t key, uint16_t code) { s_table[key] = { code, code }; };
    same(0x08, 0xFF08);
    same(0x09, 0xFF09);
    s_table[0x0C] = { 0xFFBD, 0xFFB5 };
    same(0x0D, 0xFF0D);
    same(0x10, 0xFFE1);
    same(0x11, 0xFFE3);
    same(0x12, 0xFFE9);
    s_table[0x13] = { 0xFF13, 0xFF6B };
    same(0x14, 0xFFE5);
    same(0x1B, 0xFF1B);
    same(0x20, 0x20);
    for (uint32_t key = 0x21; key <= 0x23; key++)
        same(key, uint16_t(0xFF55 + key - 0x21));
    for (uint32_t key = 0x24; key <= 0x28; key++)
        same(key, uint16_t(0xFF50 + key - 0x24));
    for (uint32_t key = 0x29; key <= 0x2B; key++)
        same(key, uint16_t(0xFF60 + key - 0x29));
    same(0x2C, 0xFF61);
    same(0x2D, 0xFF63);
    same(0x2E, 0xFFFF);
    same(0x2F, 0xFF6A);
    const char* digits_shifted = ")!@#$%^&*(";
    for (uint32_t key = 0x30; key <= 0x39; key++)
        s_table[key] = { uint16_t(key), uint16_t(uint8_t(digits_shifted[key - 0x30])) };
    for (uint32_t key = 0x41; key <= 0x5A; key++)
        s_table[key] = { uint16_t(key + 0x20), uint16_t(key) };
    same(0x5B, 0xFF6C);
    same(0x5C, 0xFF6D);
    same(0x5D, 0xFF67);
    const uint16_t keypad_shifted[]
        = { 0xFF9E, 0xFF9C, 0xFF99, 0xFF9B, 0xFF96, 0xFF9D, 0xFF98, 0xFF95, 0xFF97, 0xFF9A };
    for (uint32_t key = 0x60; key <= 0x69; key++)
        s_table[key] = { uint16_t(0xFFB0 + key - 0x60), keypad_shifted[key - 0x60] };
    for (uint32_t key = 0x6A; key <= 0x6F; key++)
        same(key, uint16_t(0xFFAA + key - 0x6A));
    for (uint32_t key = 0x70; key <= 0x87; key++)
        same(key, uint16_t(0xFFBE + key - 0x70));
    same(0x90, 0xFF7F);
    s_table[0x91] = { 0xFF14, 0xFF20 };
    const struct {
        uint32_t key;
        char unshifted, shifted;
    } punctuation[] = { { 0xBA, ';', ':' }, { 0xBB, '=', '+' }, { 0xBC, ',', '<' },
        { 0xBD, '-', '_' }, { 0xBE, '.', '>' }, { 0xBF, '/', '?' }, { 0xC0, '`', '~' },
        { 0xDB, '[', '{' }, { 0xDC, '\\', '|' }, { 0xDD, ']', '}' }, { 0xDE, '\'', '"' } };
    for (const auto& each : punctuation)
        s_table[each.key] = { uint16_t(uint8_t(each.unshifted)), uint16_t(uint8_t(each.shifted)) };
    s_made = true;
    return s_table;
}

// Where the AltGr sequence stands: 0 nothing, 1 a left Control, 2 then a
// right Alt, 3 a key after both.
uint32_t s_altGrState = 0;

bool IsDown(short state)
{
    return (uint16_t(state) & 0x8000) != 0;
}

bool CapsLockOn()
{
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
}

} // namespace

uint32_t QVWin32KeyTableCode(uint32_t virtual_key, bool shifted)
{
    if (virtual_key > kLastTableKey) return virtual_key;
    const KeyCodes& codes = KeyTable()[virtual_key];
    return shifted ? codes.shifted : codes.unshifted;
}

uint32_t QVWin32TranslateKey(uint32_t virtual_key, intptr_t lparam)
{
    bool extended = (lparam & kExtendedKey) != 0;
    if (s_altGrState >= 2)
        s_altGrState = 3;
    else if (s_altGrState == 0 && virtual_key == VK_CONTROL && !extended)
        s_altGrState = 1;
    else if (s_altGrState == 1 && virtual_key == VK_MENU && extended)
        s_altGrState = 2;
    else
        s_altGrState = 0;
    uint16_t modifiers = g_modifierState;
    if (QVWin32CurrentMessageState().live) {
        modifiers = 0;
        if (IsDown(GetKeyState(VK_CONTROL))) modifiers |= kQVWin32ModifierControl;
        if (IsDown(GetKeyState(VK_MENU))) modifiers |= kQVWin32ModifierAlt;
        if (IsDown(GetKeyState(VK_SHIFT))) modifiers |= kQVWin32ModifierShift;
        if (CapsLockOn()) modifiers |= kQVWin32ModifierCapsLock;
        g_modifierState = modifiers;
    }
    const uint16_t control_alt = kQVWin32ModifierControl | kQVWin32ModifierAlt;
    if (s_altGrState == 3) {
        if ((modifiers & control_alt) == control_alt) {
            modifiers &= uint16_t(~control_alt);
            g_modifierState &= uint16_t(~control_alt);
        } else {
            s_altGrState = 0;
        }
    }
    bool shifted = (modifiers & kQVWin32ModifierShift) != 0 || CapsLockOn();
    uint32_t code = QVWin32KeyTableCode(virtual_key, shifted);
    if (code == 0xFF0D && extended) code = 0xFF8D;
    return code;
}

void QVWin32ResetAltGr()
{
    s_altGrState = 0;
}

uint16_t QVWin32QueryModifiers(bool override_set)
{
    if (override_set) return g_modifierState;
    uint16_t modifiers = 0;
    if (IsDown(GetAsyncKeyState(VK_CONTROL))) modifiers |= kQVWin32ModifierControl;
    if (IsDown(GetAsyncKeyState(VK_MENU))) modifiers |= kQVWin32ModifierAlt;
    if (IsDown(GetAsyncKeyState(VK_SHIFT))) modifiers |= kQVWin32ModifierShift;
    if (CapsLockOn()) modifiers |= kQVWin32ModifierCapsLock;
    return modifiers;
}

bool QVWin32GetKeysDown(QVStringRef& r_keys)
{
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return QVStringCreateWithCString("", &r_keys);
    QVScreen* screen = QVScreenGet();
    g_modifierState = QVWin32QueryModifiers(screen != nullptr && screen->GetModifierOverride());
    bool shifted = (g_modifierState & kQVWin32ModifierShift) != 0 || CapsLockOn();
    std::string list;
    for (uint32_t key = 0; key < 256; key++) {
        if ((keys[key] & 0x80) == 0) continue;
        uint32_t code = QVWin32KeyTableCode(key, shifted);
        if (code == 0) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(code);
    }
    return QVStringCreateWithCString(list.c_str(), &r_keys);
}
