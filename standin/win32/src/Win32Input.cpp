// Input of the stand-in's headless desktop: the key and button state, the
// cursor, injected raw input turned into the messages the platform makes,
// the keyboard layouts that TranslateMessage reads (dead keys, AltGr, Alt
// with keypad digits), and the timed input of QV_WIN32_INPUT.

#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <QVWin32Testing.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace win32 {

namespace {

// Turns injected mouse and keyboard events into queued window messages while keeping two key
// tables: async changes at the moment of injection, sync when NoteInputTaken is told of a message.
// TranslateKey reads sync, so a key message has to be noted before it is translated, or Shift,
// Control and Alt are out of date. RunTimedInput feeds the Inject functions with script lines once
// a window is visible, and the exported QVWin32 functions reach the same ones directly. The state
// lives in one InputState; the Inject functions take no lock themselves and count on the caller
// holding DesktopLock.
enum class Layout { Us, UsInternational, UsAltGr };

// The two strings are paired by index: the letter at from[i] becomes to[i]. They must stay equally
// long, since TranslateKey measures from and then indexes to without a check of its own.
struct DeadKey {
    char16_t spacing; // what the dead key gives alone (and before a letter it does not take)
    const char16_t* from; // letters it takes ...
    const char16_t* to; // ... and what each becomes
};

// The cedilla letters sit at the end of this table, so an apostrophe followed by c gives U+00E7 on
// the international layout.
const DeadKey kAcute = { u'\'', u"aeiouyAEIOUYcC",
    u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u00E7\u00C7" };
const DeadKey kDiaeresis = { u'"', u"aeiouyAEIOU",
    u"\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF\u00C4\u00CB\u00CF\u00D6\u00DC" };
const DeadKey kGrave
    = { u'`', u"aeiouAEIOU", u"\u00E0\u00E8\u00EC\u00F2\u00F9\u00C0\u00C8\u00CC\u00D2\u00D9" };
const DeadKey kTilde = { u'~', u"aonAON", u"\u00E3\u00F5\u00F1\u00C3\u00D5\u00D1" };
const DeadKey kCircumflex
    = { u'^', u"aeiouAEIOU", u"\u00E2\u00EA\u00EE\u00F4\u00FB\u00C2\u00CA\u00CE\u00D4\u00DB" };

struct InputState {
    // Both tables use the platform's byte layout: 0x80 is set while the key is down and 0x01 is
    // the toggle. This one is indexed by physical button, the sync one by logical button.
    BYTE async[256] {};
    // Lags behind async until the queued message is taken, so a program sees the keys as they were
    // for the message it is handling, not as they are now.
    BYTE sync[256] {};
    POINT cursor { 0, 0 };
    HCURSOR shape { nullptr }; // the cursor last set
    Layout layout { Layout::Us };
    bool swap_buttons { false };
    UINT double_click_time { 500 };
    // The last plain press, for double clicks.
    int last_button { 0 };
    // Compared by value in InjectButton: a second press in another window is a plain press even if
    // it is quick and close by.
    HWND last_window { nullptr };
    DWORD last_time { 0 };
    POINT last_point {};
    // The dead key typed but not yet resolved, or null. It points at one of the constant tables
    // above, so nothing owns or frees it.
    const DeadKey* dead { nullptr };
    // Alt with keypad digits: -1 off, else the value so far.
    int64_t alt_number { -1 };
    bool alt_hex { false };
    // Counted apart from the value, so that Alt with keypad plus and no digit after it can be told
    // from a number that was typed.
    int alt_digits { 0 };
    // Timed input.
    bool timed_loaded { false };
    bool timed_started { false };
    DWORD timed_start { 0 };
    // Lines still to run, in file order and without leading blanks. Lines leave from the front
    // only, so a line that is not due holds back those behind it.
    std::deque<std::string> timed_lines;
    // The folder of the timed input's file: where its shots' goldens are.
    std::string timed_folder;
    // A due shot waits for the desktop to settle: the change count it last
    // saw and when it saw it change.
    uint64_t shot_changes { 0 };
    // Restarted whenever the change count moves or a paint is waiting, so it marks the start of
    // the present quiet spell.
    DWORD shot_since { 0 };
    bool shot_waiting { false };
};

InputState& State()
{
    // Allocated once and never freed, so a call made while the process is ending still finds a
    // live object.
    static auto* state = new InputState;
    return *state;
}

// Set once the timed input is read and every line of it has run: each wait
// and message check then returns at once, without the desktop's lock or the
// input's state, which are cold when the thread wakes.
std::atomic<bool> s_timedInputDone { false };

bool Down(const BYTE* keys, int vk)
{
    return (keys[vk & 0xFF] & 0x80) != 0;
}

// The generic key a side's key stands for, and the side's key of a generic
// one given the extended-key flag.
int Generic(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// The extended flag tells right from left for Control and Alt only. The generic Shift code always
// becomes the left Shift, since the right one has no extended flag; to press the right one, pass
// VK_RSHIFT itself.
int Side(int vk, bool extended)
{
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return vk;
    }
}

void SetKey(BYTE* keys, int vk, bool down)
{
    if (down) {
        // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone.
        // For Caps Lock from 0x00, press gives 0x81, release 0x01, the next press 0x80 and its
        // release 0x00.
        if ((keys[vk] & 0x80) == 0) keys[vk] ^= 0x01;
        keys[vk] |= 0x80;
    } else {
        keys[vk] &= BYTE(~0x80);
    }
}

// Sets the side's key and the generic key together (the generic one is
// down while either side is).
void SetKeyBoth(BYTE* keys, int vk, bool extended, bool down)
{
    // A side code names its own side and the extended flag is ignored; a generic code needs the
    // flag. For a key without sides, side and generic are equal and one SetKey is enough.
    int generic = Generic(vk), side = vk == generic ? Side(vk, extended) : vk;
    SetKey(keys, side, down);
    if (side != generic) {
        // Starts from the new state of this side and then looks at the other one. With both
        // Control keys held, releasing the left leaves VK_CONTROL down because VK_RCONTROL still
        // is.
        bool any = down;
        for (int other : { VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU })
            if (Generic(other) == generic && other != side && Down(keys, other)) any = true;
        SetKey(keys, generic, any);
    }
}

// Scan codes of the keys the layouts know (set 1), for the lParam.
unsigned ScanCode(int vk)
{
    static const char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18"
                                   "\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
    if (vk >= 'A' && vk <= 'Z') return unsigned(BYTE(kLetters[vk - 'A']));
    // The digit row runs from 1 to 9 and then 0, so 5 gives 6 by this sum and 0 needs its own case
    // below.
    if (vk >= '1' && vk <= '9') return unsigned(vk - '1' + 2);
    switch (vk) {
    case '0':
        return 0x0B;
    case VK_ESCAPE:
        return 0x01;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
        return 0x1D;
    case VK_SHIFT:
        return 0x2A;
    case VK_MENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_LEFT:
        return 0x4B;
    case VK_RIGHT:
        return 0x4D;
    case VK_UP:
        return 0x48;
    case VK_DOWN:
        return 0x50;
    default:
        // Zero leaves the scan code bits of lParam empty. The key still works, since TranslateKey
        // goes by wParam and not by scan code.
        return 0;
    }
}

// The character of a key on the US layout, unshifted and shifted; 0 for
// none.
char16_t UsCharacter(int vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') return char16_t(shift ? vk : vk + 32);
    // The string is indexed by the digit, so it starts with the sign above 0: shifted 2 picks
    // index 2, the at sign.
    if (vk >= '0' && vk <= '9') return char16_t(shift ? u")!@#$%^&*("[vk - '0'] : vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char16_t('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return u'\b';
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return u'*';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    case VK_OEM_1:
        return shift ? u':' : u';';
    case VK_OEM_PLUS:
        return shift ? u'+' : u'=';
    case VK_OEM_COMMA:
        return shift ? u'<' : u',';
    case VK_OEM_MINUS:
        return shift ? u'_' : u'-';
    case VK_OEM_PERIOD:
        return shift ? u'>' : u'.';
    case VK_OEM_2:
        return shift ? u'?' : u'/';
    case VK_OEM_3:
        return shift ? u'~' : u'`';
    case VK_OEM_4:
        return shift ? u'{' : u'[';
    case VK_OEM_5:
        return shift ? u'|' : u'\\';
    case VK_OEM_6:
        return shift ? u'}' : u']';
    case VK_OEM_7:
        return shift ? u'"' : u'\'';
    default:
        return 0;
    }
}

// Returns a table only on the international layout, so on the others the same keys fall through to
// UsCharacter and type their sign at once. The unshifted 6 is an ordinary digit even there.
const DeadKey* DeadKeyOf(Layout layout, int vk, bool shift)
{
    if (layout != Layout::UsInternational) return nullptr;
    switch (vk) {
    case VK_OEM_7:
        return shift ? &kDiaeresis : &kAcute;
    case VK_OEM_3:
        return shift ? &kTilde : &kGrave;
    case '6':
        return shift ? &kCircumflex : nullptr;
    default:
        return nullptr;
    }
}

// Reached only with Control and Alt both down on the AltGr layout. A zero means the combination
// types nothing; TranslateKey does not fall back to the plain US character.
char16_t AltGrCharacter(int vk)
{
    switch (vk) {
    case 'Q':
        return u'@';
    case 'E':
        return u'\u20AC';
    case '2':
        return u'\u00B2';
    case '3':
        return u'\u00B3';
    default:
        return 0;
    }
}

// The character a key types with the control key down, or 0.
char16_t ControlCharacter(int vk)
{
    // Letters map to 1 through 26, so Control with C gives 3. Shift and Caps Lock play no part.
    if (vk >= 'A' && vk <= 'Z') return char16_t(vk - 'A' + 1);
    switch (vk) {
    case VK_OEM_4:
        return 0x1B;
    case VK_OEM_5:
        return 0x1C;
    case VK_OEM_6:
        return 0x1D;
    case VK_RETURN:
        return 0x0A;
    case VK_BACK:
        return 0x7F;
    case VK_SPACE:
        return u' ';
    case VK_CANCEL:
        return 0x03;
    default:
        return 0;
    }
}

// Copies the key message and changes only its type and wParam, so the character carries the same
// window, lParam, time and point. It goes to the calling thread's queue, so it must run on the
// thread that is translating the key.
void PostCharacter(const MSG& key, UINT message, char32_t character)
{
    auto post = [&key, message](char16_t unit) {
        MSG entry = key;
        entry.message = message;
        entry.wParam = unit;
        PostToThreadQueue(int(GetCurrentThreadId()), entry);
    };
    // Above the 16-bit range, the character is sent as two messages, high surrogate first. U+1F600
    // leaves 0xF600 after the subtraction, giving 0xD83D and then 0xDE00.
    if (character > 0xFFFF) {
        character -= 0x10000;
        post(char16_t(0xD800 + (character >> 10)));
        post(char16_t(0xDC00 + (character & 0x3FF)));
    } else {
        post(char16_t(character));
    }
}

// The character of a decimal keypad number below 256: the Windows-1252 code
// page's (both the leading-zero and the plain forms take it here).
char32_t FromCodePage(int64_t value)
{
    static const char16_t kHigh[32]
        = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
              0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    // Only 0x80 to 0x9F differ from Unicode here: 128 takes entry 0, U+20AC. The codes that the
    // table maps to themselves have no character in the code page, and values outside the range
    // pass through unchanged.
    if (value >= 0x80 && value < 0xA0) return kHigh[value - 0x80];
    return char32_t(value);
}

// Accepts keypad digits, the digit row and the letter keys A to F, and gives -1 for the rest.
// TranslateKey uses that -1 to end a hexadecimal number.
int HexDigit(int vk)
{
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return vk - VK_NUMPAD0;
    if (vk >= '0' && vk <= '9') return vk - '0';
    if (vk >= 'A' && vk <= 'F') return vk - 'A' + 10;
    return -1;
}

HWND MessageTarget(bool mouse, POINT point)
{
    return mouse ? MouseTarget(point) : KeyTarget();
}

// The message's key bits from the asynchronous state, whose buttons are the
// physical ones: with swapped buttons the right one is the message's left.
WPARAM MouseKeys(const BYTE* keys)
{
    WPARAM bits = 0;
    const bool swapped = State().swap_buttons;
    if (Down(keys, swapped ? VK_RBUTTON : VK_LBUTTON)) bits |= MK_LBUTTON;
    if (Down(keys, swapped ? VK_LBUTTON : VK_RBUTTON)) bits |= MK_RBUTTON;
    if (Down(keys, VK_MBUTTON)) bits |= MK_MBUTTON;
    if (Down(keys, VK_SHIFT)) bits |= MK_SHIFT;
    if (Down(keys, VK_CONTROL)) bits |= MK_CONTROL;
    return bits;
}

void QueueMouse(HWND window, UINT message, WPARAM wparam, POINT screen, DWORD time)
{
    MSG entry = {};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wparam;
    POINT client = screen;
    // Wheel messages carry screen coordinates by the platform's rule, the other mouse messages
    // client ones. The pt field is in screen coordinates for both.
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        entry.lParam = MAKELPARAM(screen.x, screen.y);
    } else {
        ScreenToClient(window, &client);
        entry.lParam = MAKELPARAM(client.x, client.y);
    }
    entry.time = time;
    entry.pt = screen;
    QueueInput(entry);
}

void InjectKey(int vk, bool extended, bool down, DWORD time)
{
    InputState& state = State();
    int generic = Generic(vk);
    // For a code that already names a side, the caller's flag is replaced: VK_RCONTROL and
    // VK_RMENU are extended keys, the left ones and both Shift keys are not.
    if (generic != vk) extended = vk == VK_RCONTROL || vk == VK_RMENU;
    // On a layout with AltGr, the right Alt key comes with a left Control.
    if (state.layout == Layout::UsAltGr && generic == VK_MENU && extended && down
        && !Down(state.async, VK_RMENU))
        InjectKey(VK_CONTROL, false, true, time);
    // Has to be read before SetKeyBoth changes the table, since it becomes the previous-state bit
    // of lParam.
    bool previous
        = Down(state.async, Side(generic, extended)) || (generic == vk && Down(state.async, vk));
    SetKeyBoth(state.async, generic == vk ? vk : vk, extended, down);
    // Taken after the change, so on the release of Alt the alt flag is already false. The separate
    // test for VK_MENU below is what still makes that release a WM_SYSKEYUP, unless Control is
    // held.
    bool alt = Down(state.async, VK_MENU), control = Down(state.async, VK_CONTROL);
    bool system = (alt && !control) || generic == VK_F10 || (generic == VK_MENU && !control);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Packs repeat count 1, the scan code at bit 16, extended at 24, Alt at 29, previous state at
    // 30 and release at 31. Pressing left Alt alone gives 0x20380001 and releasing it 0xC0380001.
    LPARAM lparam = 1 | LPARAM(ScanCode(generic) << 16) | (extended ? LPARAM(1) << 24 : 0)
        | (alt && !control ? LPARAM(1) << 29 : 0) | (previous || !down ? LPARAM(1) << 30 : 0)
        | (down ? 0 : LPARAM(1) << 31);
    // With no window to receive it the message is dropped, but the async table has already
    // changed, so GetAsyncKeyState still reports the key.
    HWND target = MessageTarget(false, state.cursor);
    if (target != nullptr) {
        MSG entry = {};
        entry.hwnd = target;
        entry.message = message;
        entry.wParam = WPARAM(generic);
        entry.lParam = LPARAM(uint32_t(lparam));
        entry.time = time;
        entry.pt = state.cursor;
        QueueInput(entry);
    }
    // The mirror of the press: Alt is released first, while Control is still down, so its release
    // is a plain WM_KEYUP too. Control then follows.
    if (state.layout == Layout::UsAltGr && generic == VK_MENU && extended && !down
        && Down(state.async, VK_LCONTROL))
        InjectKey(VK_CONTROL, false, false, time);
}

// Buttons are numbered 1 left, 2 middle, 3 right. The number indexes a message table, so callers
// must have checked the range; both ways in do.
void InjectButton(int button, bool down, DWORD time)
{
    InputState& state = State();
    // GetAsyncKeyState reads the physical buttons; the messages (and
    // GetKeyState, which follows them) the logical ones swapping gives.
    const int physical = button == 1 ? VK_LBUTTON : button == 2 ? VK_MBUTTON : VK_RBUTTON;
    SetKey(state.async, physical, down);
    // Swapping exchanges 1 and 3 and leaves 2 alone. It comes after SetKey, which needs the
    // physical button, and before the table lookup and the double-click test, which use the
    // logical one.
    if (state.swap_buttons && button != 2) button = 4 - button;
    HWND target = MessageTarget(true, state.cursor);
    if (target == nullptr) return;
    static const UINT kMessages[3][3] = { { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK },
        { WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK },
        { WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK } };
    const UINT* messages = kMessages[button - 1];
    UINT message = down ? messages[0] : messages[1];
    if (down) {
        // A double click needs the same logical button and window, a short enough gap and a cursor
        // still within half the system's double-click size on each axis. The time is an unsigned
        // difference, so it holds across a wrap of the tick count.
        bool double_click = WantsDoubleClicks(target) && state.last_button == button
            && state.last_window == target && time - state.last_time <= state.double_click_time
            && std::abs(state.cursor.x - state.last_point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2
            && std::abs(state.cursor.y - state.last_point.y)
                <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (double_click) {
            message = messages[2];
            state.last_button = 0; // a third press is a plain one again
        } else {
            state.last_button = button;
            state.last_window = target;
            state.last_time = time;
            state.last_point = state.cursor;
        }
        // A press activates the window it lands in.
        if (GetActiveWindow() != target) SetForegroundWindow(target);
    }
    QueueMouse(target, message, MouseKeys(state.async), state.cursor, time);
}

void InjectMove(int x, int y, DWORD time)
{
    InputState& state = State();
    // Stored as given, without the limits SetCursorPos applies, and even when no window is under
    // the point.
    state.cursor = { x, y };
    HWND target = MessageTarget(true, state.cursor);
    if (target == nullptr) return;
    RECT client;
    GetClientRect(target, &client);
    POINT inside = state.cursor;
    ScreenToClient(target, &inside);
    bool in_client
        = inside.x >= 0 && inside.y >= 0 && inside.x < client.right && inside.y < client.bottom;
    // A window that holds the capture keeps getting client moves outside its client area, so the
    // coordinates may be negative or past its size. Without capture such a point counts as being
    // on the frame.
    if (in_client || GetCapture() == target) {
        QueueMouse(target, WM_MOUSEMOVE, MouseKeys(state.async), state.cursor, time);
    } else {
        MSG entry = {};
        entry.hwnd = target;
        entry.message = WM_NCMOUSEMOVE;
        entry.wParam = 2; // the caption or the frame: HTCAPTION
        entry.lParam = MAKELPARAM(x, y);
        entry.time = time;
        entry.pt = state.cursor;
        QueueInput(entry);
    }
}

void InjectWheel(bool horizontal, int delta, DWORD time)
{
    InputState& state = State();
    // The wheel goes to the keyboard's target first; the window under the cursor gets it only when
    // there is none.
    HWND target = KeyTarget();
    if (target == nullptr) target = MessageTarget(true, state.cursor);
    if (target == nullptr) return;
    // The delta is cut to 16 bits and placed in the high word, the key bits in the low one: -120
    // is sent as 0xFF88.
    QueueMouse(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
        MAKEWPARAM(MouseKeys(state.async), WORD(int16_t(delta))), state.cursor, time);
}

// A zero time means now, so an injected event cannot carry the time 0 on purpose.
DWORD TimeOr(DWORD time)
{
    return time != 0 ? time : Ticks();
}

bool ParseNumber(const std::string& word, long& r_value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    // Base 0 lets scripts write key codes as 0x41 or 65, and also makes a leading zero octal: 010
    // is 8. The whole word must be a number, so 12x is refused, though r_value has then already
    // been overwritten.
    r_value = strtol(word.c_str(), &end, 0);
    return end != nullptr && *end == 0;
}

// One line of timed input: "<milliseconds> move <x> <y>", "down <button>",
// "up <button>", "click <button>", "key <vk> down|up [extended]",
// "tap <vk>", "wheel <delta>", "hwheel <delta>", "size <width> <height>",
// "moveto <x> <y>" or "close" (the last three on the active window). False
// for a line that is none of them.
// The desktop as a PNG of opaque pixels: written to the golden's path when
// QV_UPDATE_GOLDEN is set, else compared with it. A difference is said on
// the standard error, and the desktop as shown is left beside the run as
// NAME-actual.png.
void Shot(const std::string& folder, const std::string& name)
{
    RECT screen = VirtualScreen();
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    std::vector<uint32_t> pixels;
    ComposeDesktop(screen, pixels);
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    // The surface borrows the vector's memory and does not copy it, so pixels must outlive it;
    // both ways out destroy the surface before the vector goes.
    cairo_surface_t* shown = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
    const std::string path = folder + "/" + name + ".png";
    if (getenv("QV_UPDATE_GOLDEN") != nullptr) {
        cairo_surface_write_to_png(shown, path.c_str());
        cairo_surface_destroy(shown);
        return;
    }
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    std::string problem;
    // A file that cannot be read yields a surface in an error state, not null, so the status must
    // be checked before its size or data are used.
    if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS) {
        problem = "no golden " + path;
    } else if (cairo_image_surface_get_width(golden) != width
        || cairo_image_surface_get_height(golden) != height) {
        problem = "the golden " + path + " is " + std::to_string(cairo_image_surface_get_width(golden))
            + "x" + std::to_string(cairo_image_surface_get_height(golden));
    } else {
        cairo_surface_flush(golden);
        const unsigned char* rows = cairo_image_surface_get_data(golden);
        const int stride = cairo_image_surface_get_stride(golden);
        size_t differing = 0;
        for (int y = 0; y < height; y++) {
            // Rows are found through the golden's own stride, which is in bytes, while the
            // composed pixels are packed at exactly width per row.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(rows + size_t(y) * stride);
            for (int x = 0; x < width; x++)
                if (((row[x] ^ pixels[size_t(y) * width + x]) & 0xFFFFFFu) != 0) differing++;
        }
        if (differing != 0)
            problem = std::to_string(differing) + " pixels differ from " + path;
    }
    cairo_surface_destroy(golden);
    if (!problem.empty()) {
        // A relative name, so the file lands in the working directory and not in the golden's
        // folder.
        const std::string actual = name + "-actual.png";
        cairo_surface_write_to_png(shown, actual.c_str());
        fprintf(stderr, "QV_WIN32_INPUT: shot %s: %s (actual: %s)\n", name.c_str(), problem.c_str(),
            actual.c_str());
    }
    cairo_surface_destroy(shown);
}

// Whether a due shot may be taken now: no paint or input is waiting and the
// desktop has not changed for a while.
bool ShotSettled(InputState& state)
{
    constexpr DWORD kSettleMilliseconds = 100;
    const DWORD now = Ticks();
    const uint64_t changes = DesktopChanges();
    if (!state.shot_waiting || changes != state.shot_changes || PaintsWaiting()) {
        state.shot_waiting = true;
        state.shot_changes = changes;
        state.shot_since = now;
        return false;
    }
    return now - state.shot_since >= kSettleMilliseconds;
}

// Runs the line at once: the leading time word is read but not used, since RunTimedInput does the
// waiting. Missing words stay empty, which ParseNumber refuses, so a short line ends in false. A
// shot is not known here and gives false too.
bool RunTimedLine(const std::string& line)
{
    std::istringstream words(line);
    std::string time_word, kind, first, second, third;
    words >> time_word >> kind >> first >> second >> third;
    long a = 0, b = 0;
    DWORD now = Ticks();
    if (kind == "move" && ParseNumber(first, a) && ParseNumber(second, b)) {
        InjectMove(int(a), int(b), now);
    } else if ((kind == "down" || kind == "up" || kind == "click") && ParseNumber(first, a)
        && a >= 1 && a <= 3) {
        // A click passes both tests and so injects a press and then a release with the same time.
        if (kind != "up") InjectButton(int(a), true, now);
        if (kind != "down") InjectButton(int(a), false, now);
    } else if (kind == "key" && ParseNumber(first, a) && (second == "down" || second == "up")) {
        // The code may be generic with the flag, as in "0 key 0x11 down extended", which presses
        // the right Control.
        InjectKey(int(a & 0xFF), third == "extended", second == "down", now);
    } else if (kind == "tap" && ParseNumber(first, a)) {
        InjectKey(int(a & 0xFF), false, true, now);
        InjectKey(int(a & 0xFF), false, false, now);
    } else if ((kind == "wheel" || kind == "hwheel") && ParseNumber(first, a)) {
        InjectWheel(kind == "hwheel", int(a), now);
    } else if ((kind == "size" || kind == "moveto") && ParseNumber(first, a)
        && ParseNumber(second, b)) {
        // The user drags the active window's frame: its outer size, or its
        // corner to the point.
        HWND active = GetActiveWindow();
        // Without an active window the line has nothing to act on but is still well formed, so it
        // counts as run.
        if (active == nullptr) return true;
        if (kind == "size")
            SetWindowPos(
                active, nullptr, 0, 0, int(a), int(b), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(
                active, nullptr, int(a), int(b), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (kind == "monitor" && ParseNumber(first, a) && ParseNumber(second, b) && a > 0
        && b > 40) {
        long dpi = 96;
        if (!third.empty() && !ParseNumber(third, dpi)) return false;
        // The second rectangle is 40 shorter than the first, which is why the height must be above
        // 40. "0 monitor 1920 1080 144" gives 1920 by 1080 and 1920 by 1040 at 144 dpi; the dpi is
        // 96 when left out.
        QVWin32Monitor monitor = { 0, 0, LONG(a), LONG(b), 0, 0, LONG(a), LONG(b - 40), UINT(dpi), TRUE };
        QVWin32SetMonitors(&monitor, 1);
    } else if (kind == "icon" && (first == "down" || first == "up" || first == "click")
        && ParseNumber(second, a) && a >= 1 && a <= 3) {
        // The user presses the notification area's first icon: its owner
        // hears the icon's callback message with the button's messages.
        static const UINT kMessages[3][2] = { { WM_LBUTTONDOWN, WM_LBUTTONUP },
            { WM_MBUTTONDOWN, WM_MBUTTONUP }, { WM_RBUTTONDOWN, WM_RBUTTONUP } };
        const std::vector<NotifyIcon> icons = NotifyIcons();
        if (icons.empty()) return true;
        const NotifyIcon& icon = icons.front();
        // The callback gets the icon's id in wParam and the button message in lParam. For a click
        // both conditions hold, so the press is posted before the release.
        if (first != "up")
            PostMessageW(icon.window, icon.callback_message, WPARAM(icon.id), LPARAM(kMessages[a - 1][0]));
        if (first != "down")
            PostMessageW(icon.window, icon.callback_message, WPARAM(icon.id), LPARAM(kMessages[a - 1][1]));
    } else if (kind == "menu" && !first.empty()) {
        // The pick of the menu shown now.
        return PickTrackedMenu(first);
    } else if (kind == "deactivate") {
        QVWin32DeactivateApplication();
    } else if (kind == "theme" || kind == "colors") {
        QVWin32ChangeSystemLook(kind == "theme" ? TRUE : FALSE);
    } else if (kind == "close") {
        // The user asks the active window to close (its close button).
        HWND active = GetActiveWindow();
        if (active != nullptr) PostMessageW(active, WM_CLOSE, 0, 0);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Brings the sync table up to date with one message taken by the program. Messages other than keys
// and buttons leave it unchanged, so it can be given any message.
void NoteInputTaken(const MSG& message)
{
    InputState& state = State();
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        // wParam holds the generic code, so this bit, which InjectKey sets, is what tells the
        // right Control or Alt from the left.
        bool extended = (message.lParam & (LPARAM(1) << 24)) != 0;
        SetKeyBoth(state.sync, int(message.wParam & 0xFF), extended, down);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        // A double-click message stands in place of a press, so it marks the button as down just
        // as a press does.
        SetKey(state.sync, VK_LBUTTON, message.message != WM_LBUTTONUP);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        SetKey(state.sync, VK_RBUTTON, message.message != WM_RBUTTONUP);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        SetKey(state.sync, VK_MBUTTON, message.message != WM_MBUTTONUP);
        break;
    default:
        break;
    }
}

// Posts the characters a key message stands for and returns whether it handled the key that way. A
// keypad digit under Alt returns true without posting anything, since the number is only sent when
// Alt is released.
bool TranslateKey(const MSG& message)
{
    InputState& state = State();
    int vk = int(message.wParam & 0xFF);
    bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const BYTE* keys = state.sync;
    bool shift = Down(keys, VK_SHIFT), control = Down(keys, VK_CONTROL), alt = Down(keys, VK_MENU);
    bool caps = (keys[VK_CAPITAL] & 1) != 0;
    if (!down) {
        // The Alt key's release ends a keypad number.
        if (vk != VK_MENU || state.alt_number < 0) return false;
        int64_t value = state.alt_number;
        bool hex = state.alt_hex;
        int digits = state.alt_digits;
        // The number is cleared before it is judged, so one that is refused does not leak into the
        // next Alt press.
        state.alt_number = -1;
        state.alt_hex = false;
        state.alt_digits = 0;
        // Refuses plus with no digits, zero, and values beyond Unicode's last code point,
        // 0x10FFFF.
        if (digits == 0 || value <= 0 || value > 0x10FFFF) return false;
        // Hexadecimal numbers and those from 256 up are code points; smaller decimal ones go
        // through the code page. Alt with 128 gives U+20AC, and so does plus, 2, 0, A, C.
        PostCharacter(
            message, WM_CHAR, hex || value >= 256 ? char32_t(value) : FromCodePage(value));
        return true;
    }
    // Alt without Control: keypad digits build a number.
    if (alt && !control) {
        int digit = HexDigit(vk);
        bool keypad = vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9;
        if (vk == VK_ADD && state.alt_number < 0) {
            state.alt_number = 0;
            state.alt_hex = true;
            state.alt_digits = 0;
            PostCharacter(message, WM_SYSCHAR, u'+');
            return true;
        }
        // Decimal mode takes only keypad digits; after a keypad plus, the digit row and the
        // letters A to F count too.
        if (keypad || (state.alt_hex && digit >= 0)) {
            if (state.alt_number < 0) {
                state.alt_number = 0;
                state.alt_digits = 0;
            }
            // Capped so that a held digit key cannot overflow. The cap is above 0x10FFFF, so a
            // capped number is refused at the release.
            state.alt_number = std::min<int64_t>(
                state.alt_number * (state.alt_hex ? 16 : 10) + digit, 0x7FFFFFFF);
            state.alt_digits++;
            return true;
        }
        // Another key ends the number and then goes on to type its own character. Alt itself is
        // spared, because its auto-repeat would otherwise wipe the digits typed so far.
        if (vk != VK_MENU) {
            state.alt_number = -1;
            state.alt_hex = false;
        }
    }
    char16_t character = 0;
    UINT kind = alt && !control ? WM_SYSCHAR : WM_CHAR;
    if (control && alt) {
        if (state.layout != Layout::UsAltGr) return false;
        character = AltGrCharacter(vk);
        kind = WM_CHAR;
    } else if (control) {
        character = ControlCharacter(vk);
    } else {
        bool letter = vk >= 'A' && vk <= 'Z';
        // Caps Lock inverts Shift for letters only, so with it on, Shift and A give a lowercase a
        // while the digit row is unaffected.
        bool shifted = letter && caps ? !shift : shift;
        if (const DeadKey* dead = DeadKeyOf(state.layout, vk, shifted)) {
            if (state.dead != nullptr) {
                // A second dead key gives both marks.
                PostCharacter(message, kind, state.dead->spacing);
                PostCharacter(message, kind, dead->spacing);
                state.dead = nullptr;
                return true;
            }
            // Kept until a later key resolves it. The message posted here only shows the mark; the
            // finished character comes with the next key that types one.
            state.dead = dead;
            PostCharacter(
                message, kind == WM_SYSCHAR ? WM_SYSDEADCHAR : WM_DEADCHAR, dead->spacing);
            return true;
        }
        character = UsCharacter(vk, shifted);
    }
    // Returns before the pending dead key is touched, so pressing Shift between the accent and the
    // letter does not lose the accent.
    if (character == 0) return false;
    if (state.dead != nullptr) {
        const DeadKey* dead = state.dead;
        state.dead = nullptr;
        if (character == u' ') {
            PostCharacter(message, kind, dead->spacing);
            return true;
        }
        // An apostrophe and then e finds index 1 and posts U+00E9. With x nothing is found, so the
        // apostrophe and the x are posted one after the other.
        const char16_t* found = std::char_traits<char16_t>::find(
            dead->from, std::char_traits<char16_t>::length(dead->from), character);
        if (found != nullptr) {
            PostCharacter(message, kind, dead->to[found - dead->from]);
            return true;
        }
        PostCharacter(message, kind, dead->spacing);
    }
    PostCharacter(message, kind, character);
    return true;
}

bool ButtonsSwapped()
{
    return State().swap_buttons;
}

// Also forgets that the timed input was loaded, so the next RunTimedInput reads QV_WIN32_INPUT
// again. The done flag has to be cleared with it, or that call would return before looking.
void ResetInputState()
{
    InputState& state = State();
    state = InputState();
    s_timedInputDone = false;
}

// Runs the lines that are due and returns as soon as one has to wait, so it must be called
// repeatedly for the script to advance.
void RunTimedInput()
{
    if (s_timedInputDone.load(std::memory_order_acquire)) return;
    InputState& state = State();
    // Does not block: if another thread holds the lock, this call does nothing and a later one
    // tries again. The lock is recursive, so a nested call on the same thread does get in.
    std::unique_lock<std::recursive_mutex> hold(DesktopLock(), std::try_to_lock);
    if (!hold.owns_lock()) return;
    if (!state.timed_loaded) {
        // Set before the file is opened, so a missing or unreadable file is tried once and not at
        // each call.
        state.timed_loaded = true;
        const char* path = getenv("QV_WIN32_INPUT");
        if (path != nullptr && *path != 0) {
            std::ifstream file(path);
            if (!file) fprintf(stderr, "QV_WIN32_INPUT: cannot read %s\n", path);
            std::string folder(path);
            size_t slash = folder.rfind('/');
            state.timed_folder = slash == std::string::npos ? "." : folder.substr(0, slash);
            std::string line;
            while (std::getline(file, line)) {
                size_t start = line.find_first_not_of(" \t");
                if (start == std::string::npos || line[start] == '#') continue;
                state.timed_lines.push_back(line.substr(start));
            }
        }
    }
    // Also where the end of a script is noticed: the call that runs the last line leaves the flag
    // unset, and the next one sets it.
    if (state.timed_lines.empty()) {
        s_timedInputDone.store(true, std::memory_order_release);
        return;
    }
    // The clock of the timed input starts when the first window shows.
    if (!state.timed_started) {
        if (!AnyWindowVisible()) return;
        state.timed_started = true;
        state.timed_start = Ticks();
    }
    while (!state.timed_lines.empty()) {
        long due = 0;
        std::string first
            = state.timed_lines.front().substr(0, state.timed_lines.front().find(' '));
        // ParseNumber may have stored part of a number, so the value is put back to 0. Such a line
        // is due at once.
        if (!ParseNumber(first, due)) due = 0;
        // The unsigned difference survives a wrap of the tick count. Lines are not sorted, so one
        // with an earlier time than its predecessor runs right after it.
        if (int32_t(Ticks() - state.timed_start) < due) return;
        std::string line = state.timed_lines.front();
        std::istringstream words(line);
        std::string time_word, kind, name;
        words >> time_word >> kind >> name;
        if (kind == "shot" && !name.empty()) {
            // The line stays at the front while the desktop settles, which also holds back the
            // input after it and keeps it out of the picture.
            if (!ShotSettled(state)) return;
            state.shot_waiting = false;
            state.timed_lines.pop_front();
            Shot(state.timed_folder, name);
            continue;
        }
        if (kind == "menu" && !name.empty()) {
            // A pick waits for the menu it picks from.
            if (!MenuTracked()) return;
            state.timed_lines.pop_front();
            if (!PickTrackedMenu(name))
                fprintf(stderr, "QV_WIN32_INPUT: the menu has no item to pick at %s\n", name.c_str());
            continue;
        }
        // Removed before it runs, so a nested call during the line finds the next one and cannot
        // run this one twice.
        state.timed_lines.pop_front();
        if (!RunTimedLine(line))
            fprintf(stderr, "QV_WIN32_INPUT: cannot use the line \"%s\"\n", line.c_str());
    }
}

// True before the script has been loaded as well, since it is not yet known whether there is one.
// Unlike RunTimedInput, this waits for the lock.
bool TimedInputWaiting()
{
    if (s_timedInputDone.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    const InputState& state = State();
    return !state.timed_loaded || !state.timed_lines.empty();
}

} // namespace win32

using namespace win32;

extern "C" {

short WINAPI GetKeyState(int vk)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    BYTE value = State().sync[vk & 0xFF];
    // The down bit moves to the sign bit, so callers can test for a negative result; the toggle
    // stays in bit 0.
    return short(((value & 0x80) != 0 ? 0x8000 : 0) | (value & 1));
}

short WINAPI GetAsyncKeyState(int vk)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Only the down state is reported, with the low bit left at zero. The value can differ from
    // GetKeyState while the key's message is still queued.
    return (State().async[vk & 0xFF] & 0x80) != 0 ? short(0x8000) : 0;
}

BOOL WINAPI GetKeyboardState(BYTE* r_state)
{
    if (r_state == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Copies the sync table, so r_state must have room for 256 bytes.
    memcpy(r_state, State().sync, 256);
    return TRUE;
}

HKL WINAPI GetKeyboardLayout(DWORD)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // The low word is 0x0409, US English, in all three; the high word tells the layouts apart.
    switch (State().layout) {
    case Layout::UsInternational:
        return reinterpret_cast<HKL>(uintptr_t(0xF0010409u));
    case Layout::UsAltGr:
        return reinterpret_cast<HKL>(uintptr_t(0xF0020409u));
    default:
        return reinterpret_cast<HKL>(uintptr_t(0x04090409u));
    }
}

BOOL WINAPI GetCursorPos(LPPOINT r_point)
{
    if (r_point == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    *r_point = State().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    RECT screen = VirtualScreen();
    // A RECT's right and bottom are exclusive, hence the -1: on a desktop from 0 to 1920, x = 5000
    // becomes 1919. Nothing is queued, so unlike an injected move this sends no mouse message.
    State().cursor = { std::clamp<LONG>(x, screen.left, screen.right - 1),
        std::clamp<LONG>(y, screen.top, screen.bottom - 1) };
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    HCURSOR previous = State().shape;
    State().shape = cursor;
    return previous;
}

HCURSOR WINAPI GetCursor(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return State().shape;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name)
{
    // The system cursors are their ids.
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Values below 0x10000 are integer ids and become the handle itself, so equal ids give equal
    // handles. Anything higher is a pointer to a name, and named cursors are not found.
    return id < 0x10000 ? reinterpret_cast<HCURSOR>(id) : nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    return id < 0x10000 ? reinterpret_cast<HICON>(id) : nullptr;
}

UINT WINAPI GetDoubleClickTime(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return State().double_click_time;
}

void QVWin32InjectMouseMove(int x, int y, DWORD time)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InjectMove(x, y, TimeOr(time));
}

void QVWin32InjectButton(int button, BOOL down, DWORD time)
{
    // Checked here because InjectButton indexes its message table with the number.
    if (button < 1 || button > 3) return;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InjectButton(button, down != FALSE, TimeOr(time));
}

void QVWin32InjectWheel(BOOL horizontal, int delta, DWORD time)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InjectWheel(horizontal != FALSE, delta, TimeOr(time));
}

void QVWin32InjectKey(unsigned vk, BOOL extended, BOOL down, DWORD time)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InjectKey(int(vk & 0xFF), extended != FALSE, down != FALSE, TimeOr(time));
}

BOOL QVWin32SetKeyboardLayout(const char* name)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InputState& state = State();
    // A null name selects the plain US layout. An unknown name returns before anything is changed,
    // including the pending dead key.
    if (name == nullptr || strcmp(name, "us") == 0)
        state.layout = Layout::Us;
    else if (strcmp(name, "us-intl") == 0)
        state.layout = Layout::UsInternational;
    else if (strcmp(name, "us-altgr") == 0)
        state.layout = Layout::UsAltGr;
    else
        return FALSE;
    // A dead key typed on the old layout must not combine with a letter typed on the new one.
    state.dead = nullptr;
    return TRUE;
}

void QVWin32SetToggle(unsigned vk, BOOL on)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    InputState& state = State();
    // Both tables are set, so Caps Lock takes effect for TranslateKey without a key message having
    // to be taken first. The down bit is kept.
    for (BYTE* keys : { state.async, state.sync })
        keys[vk & 0xFF] = BYTE((keys[vk & 0xFF] & 0x80) | (on ? 1 : 0));
}

void QVWin32SetSwapButtons(BOOL swap)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    State().swap_buttons = swap != FALSE;
}

void QVWin32SetDoubleClickTime(UINT milliseconds)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // The limit is inclusive, so 0 still lets two presses with the same time count as a double
    // click.
    State().double_click_time = milliseconds;
}

// Runs one line now, whatever its time, but the time word must still be there, as in "0 click 1".
// Lines for a shot give FALSE, since only the timed run takes them.
BOOL QVWin32RunTimedInputLine(const char* line)
{
    if (line == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return RunTimedLine(line) ? TRUE : FALSE;
}

} // extern "C"
