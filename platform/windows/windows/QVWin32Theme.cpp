// The visual-styles theme over the system's theme library.

#include "QVWin32Theme.h"

#include "QVWin32Gdi.h"
#include "QVWindowsTheme.h"

#include "QVContext.h"
#include "QVGraphicsLayer.h"

#include "QVGlobals.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVString.h"
#include "QVValue.h"

#include <windows.h>
#include <wingdi.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// The library's entry points, bound by name when it loads.
typedef HANDLE(WINAPI* OpenThemeDataProc)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* CloseThemeDataProc)(HANDLE);
typedef HRESULT(WINAPI* DrawThemeBackgroundProc)(HANDLE, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* GetThemePartSizeProc)(HANDLE, HDC, int, int, const RECT*, int, SIZE*);
typedef HRESULT(WINAPI* GetThemeContentRectProc)(HANDLE, HDC, int, int, const RECT*, RECT*);

// Load binds the name at each index into s_entries at the same index, so the kEntry numbers below
// must follow this order. The names after the fifth are bound but have no kEntry number here.
const char* const kEntryNames[] = { "OpenThemeData", "CloseThemeData", "DrawThemeBackground",
    "GetThemeBackgroundContentRect", "GetThemePartSize", "GetThemeSysFont", "GetThemeColor",
    "GetThemeBackgroundRegion", "BeginBufferedPaint", "EndBufferedPaint", "BufferedPaintClear",
    "GetBufferedPaintBits", "DrawThemeBackgroundEx" };
constexpr uint32_t kEntryCount = sizeof kEntryNames / sizeof kEntryNames[0];
enum : uint32_t {
    kEntryOpen = 0,
    kEntryClose = 1,
    kEntryDraw = 2,
    kEntryContentRect = 3,
    kEntryPartSize = 4,
};

// One table for the process, filled by Load and cleared by Unload. A name the library does not
// export leaves null at its index, which is why callers test an entry before using it.
FARPROC s_entries[kEntryCount] {};

// An entry point as its own type (null when it is not bound).
template<typename Proc>
Proc Entry(uint32_t index)
{
    // The step through void* lets a FARPROC become an unrelated function type without a compiler
    // warning about mismatched signatures.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(s_entries[index]));
}
// Load copies this into m_version, so a later change reaches a loaded theme only when it is
// unloaded and loaded again.
uint32_t s_systemVersion = 0xA00;

// The registry values of the menu colours, in slot order.
const char* const kColorKeys[] = { "HKEY_CURRENT_USER\\Control Panel\\Colors\\MenuText",
    "HKEY_CURRENT_USER\\Control Panel\\Colors\\MenuHilight",
    "HKEY_CURRENT_USER\\Control Panel\\Colors\\Menu",
    "HKEY_CURRENT_USER\\Control Panel\\Colors\\ButtonShadow" };
// Used by GetColorString for a slot whose m_menuColors entry is null. The order must match
// kColorKeys, and the form is the "r,g,b" that Load makes of the registry text.
const char* const kBuiltInMenuColors[] = { "0,0,0", "255,0,0", "255,255,0", "155,155,155" };

// The class slots, in the theme record's order.
enum : uint32_t {
    // These numbers index both kClassNames and m_classes. The gaps 3, 4 and 8 have null names, and
    // QVWin32ThemeClassOfKind never gives them out.
    kSlotButton = 0,
    kSlotEdit = 1,
    kSlotTooltip = 2,
    kSlotProgress = 5,
    kSlotScrollbar = 6,
    kSlotSpin = 7,
    kSlotTab = 9,
    kSlotListview = 10,
    kSlotCombobox = 11,
    kSlotHeader = 12,
    kSlotTrackbar = 13,
    kSlotMenu = 14,
    // The same class name as kSlotSpin in a slot of its own, so kind 61 gets a separately opened
    // handle.
    kSlotSecondSpin = 15,
};
const char16_t* const kClassNames[16] = { u"Button", u"Edit", u"Tooltip", nullptr, nullptr,
    u"Progress", u"Scrollbar", u"Spin", nullptr, u"Tab", u"Listview", u"Combobox", u"Header",
    u"Trackbar", u"Menu", u"Spin" };

// The standard state rule: disabled 4, pressed over 3, over 2, else 1.
int32_t StandardState(uint32_t state)
{
    if ((state & kQVWin32ThemeStateDisabled) != 0) return 4;
    bool over = (state & kQVWin32ThemeStateHover) != 0;
    // Pressed without hover falls through to 1, so a control held down while the pointer is off it
    // shows its normal look.
    if (over && (state & kQVWin32ThemeStatePressed) != 0) return 3;
    return over ? 2 : 1;
}

bool Has(uint32_t state, uint32_t bit)
{
    return (state & bit) != 0;
}

bool PressedOver(uint32_t state)
{
    return Has(state, kQVWin32ThemeStatePressed) && Has(state, kQVWin32ThemeStateHover);
}

// Disabled, pressed over, over, then the secondary look with its own number.
int32_t ArrowLikeState(uint32_t state, int32_t base, int32_t secondary)
{
    // The secondary look is tested after hover, so it shows only while the pointer is elsewhere.
    // It is a complete state number, not an offset from base: with base 8 and secondary 19, hover
    // gives 10 and secondary alone gives 19.
    if (Has(state, kQVWin32ThemeStateDisabled)) return base + 4;
    if (PressedOver(state)) return base + 3;
    if (Has(state, kQVWin32ThemeStateHover)) return base + 2;
    if (Has(state, kQVWin32ThemeStateSecondary)) return secondary;
    return base + 1;
}

// Thumbs and grippers: pressed alone counts.
int32_t ThumbState(uint32_t state)
{
    if (Has(state, kQVWin32ThemeStateDisabled)) return 4;
    if (Has(state, kQVWin32ThemeStatePressed)) return 3;
    if (Has(state, kQVWin32ThemeStateHover)) return 2;
    if (Has(state, kQVWin32ThemeStateSecondary)) return 5;
    return 1;
}

int32_t TrackState(uint32_t state)
{
    // Tracks have no hover look here: hover alone gives 1, as does a press that has left the
    // piece.
    if (Has(state, kQVWin32ThemeStateDisabled)) return 4;
    return PressedOver(state) ? 3 : 1;
}

QVRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A negative size becomes 0, because narrowing -1 to an unsigned 16-bit field would give
    // 65535. Positions are narrowed unchecked and must fit 16 bits.
    return { int16_t(x), int16_t(y), uint16_t(width < 0 ? 0 : width),
        uint16_t(height < 0 ? 0 : height) };
}

// A piece along the bar from offset, length long.
QVRectangle Along(const QVRectangle& rect, bool vertical, int32_t offset, int32_t length)
{
    // For a vertical 16 by 200 bar at (0, 0), offset 16 and length 84 give the rectangle at (0,
    // 16), 16 wide and 84 high. The size across the bar is kept.
    return vertical ? Rect(rect.x, rect.y + offset, rect.width, length)
                    : Rect(rect.x + offset, rect.y, length, rect.height);
}

bool Contains(const QVRectangle& rect, int32_t x, int32_t y)
{
    // The right and bottom edges are outside, so pieces laid end to end never both claim a pixel.
    // An empty rectangle contains nothing.
    return rect.width != 0 && rect.height != 0 && x >= rect.x && y >= rect.y
        && x < rect.x + int32_t(rect.width) && y < rect.y + int32_t(rect.height);
}

} // namespace

void QVWin32ThemeSetSystemVersion(uint32_t version)
{
    s_systemVersion = version;
}

const char16_t* QVWin32ThemeClassOfKind(uint32_t kind, uint32_t version, uint32_t& r_slot)
{
    // UINT32_MAX stands for "no class" until a range below matches. Kind 60 matches none of them;
    // OpenClass deals with it before asking here.
    uint32_t slot = UINT32_MAX;
    if (kind == 2 || kind == 3 || kind == 5 || (kind >= 56 && kind <= 59)) slot = kSlotButton;
    else if ((kind >= 6 && kind <= 10) && (kind != 8 || version >= kQVWin32ThemeVersionMenus))
        slot = kSlotCombobox;
    else if (kind == 11 || kind == 12 || (kind >= 16 && kind <= 18)) slot = kSlotEdit;
    else if (kind == 14 || kind == 15) slot = kSlotTab;
    else if (kind >= 19 && kind <= 23) slot = kSlotSpin;
    else if (kind >= 24 && kind <= 34) slot = kSlotScrollbar;
    else if (kind == 35 || kind == 36) slot = kSlotHeader;
    else if (kind == 37 || kind == 38 || (kind >= 41 && kind <= 43)) slot = kSlotListview;
    else if (kind >= 44 && kind <= 48) slot = kSlotProgress;
    else if (kind >= 49 && kind <= 53) slot = kSlotTrackbar;
    else if (kind == 54) slot = kSlotTooltip;
    else if (kind == 61) slot = kSlotSecondSpin;
    // Kinds 6 and 7 are the combo box drawn as a body and a button, which
    // exists only where the body does.
    if ((kind == 6 || kind == 7) && version < kQVWin32ThemeVersionMenus) slot = UINT32_MAX;
    // r_slot is left untouched on failure, so a caller must test the result before using it.
    if (slot == UINT32_MAX) return nullptr;
    r_slot = slot;
    return kClassNames[slot];
}

// Turns a kind and its state bits into the part and state numbers DrawThemeBackground takes. On
// false both results are untouched. The order of the tests in each case is the priority of the
// looks when several bits are set.
bool QVWin32ThemeGetPartAndState(const QVThemeWidgetInfo& info, int32_t& r_part, int32_t& r_state)
{
    const uint32_t state = info.state;
    const uint32_t kind = info.type;
    switch (kind) {
    case 2:
    case 5:
        r_part = kind == 2 ? 3 : 2;
        // The checked looks follow the four unchecked ones in the same order: hover gives 2
        // unchecked and 6 checked, disabled gives 4 and 8.
        r_state = StandardState(state) + (Has(state, kQVWin32ThemeStateChecked) ? 4 : 0);
        return true;
    case 3:
        r_part = 1;
        // Focus is tested before hover and default after it. A focused button therefore keeps 5
        // under the pointer, while one that is only the default changes to 2.
        if (Has(state, kQVWin32ThemeStateDisabled)) r_state = 4;
        else if (PressedOver(state)) r_state = 3;
        else if (Has(state, kQVWin32ThemeStateFocused)) r_state = 5;
        else if (Has(state, kQVWin32ThemeStateHover)) r_state = 2;
        else if (Has(state, kQVWin32ThemeStateDefault)) r_state = 5;
        else r_state = 1;
        return true;
    case 6:
    case 9:
    case 19:
    case 24:
    case 49:
        // Kinds 6, 9, 19 and 24 are built from pieces by MakeDrawRecords. The zeros are not drawn
        // for them; returning true just lets them past its opening check.
        r_part = 0;
        r_state = 0;
        return true;
    case 7:
        r_part = 6;
        r_state = 1;
        return true;
    case 8:
        r_part = 5;
        r_state = StandardState(state);
        return true;
    case 10:
        r_part = 1;
        r_state = StandardState(state);
        return true;
    case 11:
    case 12:
    case 16:
    case 17:
    case 18:
        r_part = 1;
        if (Has(state, kQVWin32ThemeStateDisabled)) r_state = 4;
        else if (Has(state, kQVWin32ThemeStateSecondary)) r_state = 6;
        else if (PressedOver(state)) r_state = 3;
        else if (Has(state, kQVWin32ThemeStateFocused)) r_state = 5;
        else if (Has(state, kQVWin32ThemeStateHover)) r_state = 2;
        else r_state = 1;
        return true;
    case 14:
        r_part = 9;
        r_state = 1;
        return true;
    case 15:
        // The part depends on the checked bit as well as the state. A checked tab takes state 3
        // whether or not it is pressed, focused or under the pointer, and only disabled comes
        // before that.
        r_part = Has(state, kQVWin32ThemeStateChecked) ? 5 : 4;
        if (Has(state, kQVWin32ThemeStateDisabled)) r_state = 4;
        else if (Has(state, kQVWin32ThemeStateChecked)) r_state = 3;
        else if (PressedOver(state)) r_state = 3;
        else if (Has(state, kQVWin32ThemeStateFocused)) r_state = 5;
        else if (Has(state, kQVWin32ThemeStateHover)) r_state = 2;
        else r_state = 1;
        return true;
    case 20:
    case 21:
    case 22:
    case 23: {
        // Indexed by kind - 20. The last two are not in rising order: kind 22 is part 4 and kind
        // 23 is part 3.
        static const int32_t parts[] = { 1, 2, 4, 3 };
        r_part = parts[kind - 20];
        r_state = ArrowLikeState(state, 0, 5);
        return true;
    }
    case 25:
    case 26:
        r_part = kind == 25 ? 7 : 4;
        r_state = TrackState(state);
        return true;
    case 27:
    case 28:
    case 29:
    case 30:
        r_part = 1;
        // One part holds all four arrows, four states to a direction: kind 27 uses 1 to 4, 28 uses
        // 5 to 8, 29 uses 9 to 12 and 30 uses 13 to 16. The secondary looks follow as 17 to 20, so
        // kind 29 under the pointer is 8 + 2 = 10 and its secondary look is 29 - 10 = 19.
        r_state = ArrowLikeState(state, int32_t(4 * (kind - 27)), int32_t(kind) - 10);
        return true;
    case 31:
    case 32:
    case 33:
    case 34: {
        // Indexed by kind - 31: the two thumbs (3 and 2), then the two grippers (9 and 8).
        static const int32_t parts[] = { 3, 2, 9, 8 };
        r_part = parts[kind - 31];
        r_state = ThumbState(state);
        return true;
    }
    case 36:
        r_part = 4;
        r_state = 1;
        return true;
    case 37:
    case 41:
    case 54:
        r_part = 1;
        r_state = 1;
        return true;
    case 44:
    case 45:
    case 46:
    case 47:
    case 48: {
        // Indexed by kind - 44. Kinds 44 and 45 share part 1; 44 is the whole bar, which
        // MakeDrawRecords draws through kinds 45 to 48.
        static const int32_t parts[] = { 1, 1, 2, 3, 4 };
        r_part = parts[kind - 44];
        r_state = Has(state, kQVWin32ThemeStateDisabled) ? 4 : 1;
        return true;
    }
    case 50:
    case 51:
        r_part = kind == 50 ? 2 : 1;
        r_state = TrackState(state);
        return true;
    case 52:
    case 53:
        r_part = kind == 52 ? 4 : 8;
        // As in ThumbState, pressed counts without hover, so the look holds while a drag strays
        // off the thumb. The numbers differ, though: disabled is 5 here, not 4.
        if (Has(state, kQVWin32ThemeStateDisabled)) r_state = 5;
        else if (Has(state, kQVWin32ThemeStatePressed)) r_state = 3;
        else if (Has(state, kQVWin32ThemeStateHover)) r_state = 2;
        else r_state = 1;
        return true;
    case 56:
    case 57:
    case 58:
    case 59:
        r_part = 4;
        r_state = Has(state, kQVWin32ThemeStateDisabled) ? 4 : 1;
        return true;
    case 61:
        // info.part carries the arrow's direction as 11 to 14, which become parts 1 to 4.
        // MakeDrawRecords sets it before adding a record of this kind.
        r_part = int32_t(info.part) - 10;
        r_state = StandardState(state);
        return true;
    default:
        return false;
    }
}

QVWin32ScrollbarLayout QVWin32ThemeLayoutScrollbar(const QVRectangle& rect, bool vertical,
    const QVWin32ThemeRange& range, bool disabled, int32_t minimum_thumb, bool proportional)
{
    // Everything starts at zero, so a piece not set below is an empty rectangle that Contains
    // never matches.
    QVWin32ScrollbarLayout layout {};
    const int32_t length = vertical ? rect.height : rect.width;
    const int32_t thickness = vertical ? rect.width : rect.height;
    // Too short for two square arrows, the bar becomes two halves with no track. The second half
    // takes the odd pixel: a length of 25 splits into 12 and 13.
    if (length < 2 * thickness) {
        layout.two_halves = true;
        layout.first_arrow = Along(rect, vertical, 0, length / 2);
        layout.second_arrow = Along(rect, vertical, length / 2, length - length / 2);
        return layout;
    }
    const int32_t track = length - 2 * thickness;
    const double span = range.end - range.start;
    int32_t offset = 0;
    int32_t thumb = 0;
    // An empty range would divide by zero below. In this case and for a disabled bar, track_before
    // takes the whole track and the thumb and track_after are empty.
    if (disabled || span == 0) {
        offset = track;
    } else {
        // Rounded up, so a small positive share still gets a pixel. With a 200 by 16 bar the track
        // is 168; for a range of 0 to 100, thumb 25 and value 50, the thumb is 42 long at offset
        // 84. Value 75 puts it at 126, ending exactly at the track's end.
        const int32_t proportional_length = int32_t(std::ceil(range.thumb * track / span));
        if (proportional_length >= minimum_thumb && proportional) {
            thumb = proportional_length;
            offset = int32_t(std::floor((range.value - range.start) * track / span));
        } else {
            // A thumb of fixed length does not match its share of the range, so its travel (track
            // - thumb) is spread over the values it can take (span - size). A positive thumb in a
            // descending range also lands here, as its proportional length is negative. Size takes
            // the span's sign: for 100 to 0, thumb 25, value 25, track 168 and minimum 16, the
            // offset is -75 * 152 / -75 = 152, the far end.
            thumb = minimum_thumb;
            const double size = range.start < range.end ? range.thumb : -range.thumb;
            const double room = span - size;
            // A thumb as large as the range leaves no room to move and stays at the start, which
            // also avoids a division by zero.
            offset = room != 0
                ? int32_t(std::floor((range.value - range.start) * (track - thumb) / room))
                : 0;
        }
        // Without room for the thumb it is dropped and track_before fills the track; otherwise
        // track_after would get a negative length.
        if (track < thumb) {
            thumb = 0;
            offset = track;
        }
    }
    // For a value within the range the five pieces tile the bar with no gap or overlap. In the
    // example above they are 16 + 84 + 42 + 42 + 16 = 200.
    layout.first_arrow = Along(rect, vertical, 0, thickness);
    layout.track_before = Along(rect, vertical, thickness, offset);
    layout.thumb = Along(rect, vertical, thickness + offset, thumb);
    layout.track_after = Along(rect, vertical, thickness + offset + thumb, track - offset - thumb);
    layout.second_arrow = Along(rect, vertical, length - thickness, thickness);
    return layout;
}

QVRectangle QVWin32ThemeLayoutSliderThumb(const QVRectangle& rect, bool vertical,
    const QVWin32ThemeRange& range, int32_t thumb_length, int32_t thumb_thickness)
{
    const double span = range.end - range.start;
    // An empty range has no place for a thumb; the answer is an empty rectangle at the bar's
    // corner.
    if (span == 0) return Rect(rect.x, rect.y, 0, 0);
    const int32_t length = vertical ? rect.height : rect.width;
    const int32_t across = vertical ? rect.width : rect.height;
    // The thumb travels over length - thumb_length, so both ends of the range keep it within the
    // bar. For length 200, thumb 20 and value 50 of 0 to 100, the floor is 90, the centre 100 and
    // the start 90 again. The value is not clamped.
    const int32_t centre = int32_t(std::floor((range.value - range.start) * (length - thumb_length) / span))
        + thumb_length / 2;
    const int32_t start = centre - thumb_length / 2;
    // Centres the thumb across the bar, rounding down: a thickness of 21 in 30 leaves 4 before it
    // and 5 after.
    const int32_t side = (across - thumb_thickness) / 2;
    return vertical ? Rect(rect.x + side, rect.y + start, thumb_thickness, thumb_length)
                    : Rect(rect.x + start, rect.y + side, thumb_length, thumb_thickness);
}

QVRectangle QVWin32ThemeProgressChunk(
    const QVRectangle& content, bool vertical, const QVWin32ThemeRange& range)
{
    // The value is expected within the range. Past its end the chunk outgrows the content; before
    // its start the negative length becomes 0 in Rect. An empty range gives no chunk.
    const double span = range.end - range.start;
    const double fraction = span != 0 ? (range.value - range.start) / span : 0;
    if (vertical) {
        // A vertical bar fills from the bottom. A quarter of a height of 80 is 20, placed 60 below
        // the content's top.
        const int32_t height = int32_t(std::trunc(fraction * content.height));
        return Rect(content.x, content.y + content.height - height, content.width, height);
    }
    return Rect(content.x, content.y, int32_t(std::trunc(fraction * content.width)), content.height);
}

QVRectangle QVWin32ThemeComboButton(const QVRectangle& rect)
{
    // A square two pixels smaller than the height, one pixel in from the top, right and bottom.
    // For a box 100 by 22 at (0, 0) it is 20 by 20 at (79, 1), ending at 99.
    return Rect(rect.x + rect.width - rect.height + 1, rect.y + 1, rect.height - 2, rect.height - 2);
}

QVWin32Theme::QVWin32Theme() = default;

QVWin32Theme::~QVWin32Theme()
{
    Unload();
}

bool QVWin32Theme::Load()
{
    // A loaded theme is left as it is; reading the system's settings again takes Unload first.
    if (m_module != nullptr) return true;
    m_version = s_systemVersion;
    HMODULE module = LoadLibraryW(u"UxTheme.dll");
    if (module == nullptr) return false;
    for (uint32_t index = 0; index < kEntryCount; index++)
        s_entries[index] = GetProcAddress(module, kEntryNames[index]);
    // Set before the classes are opened, because OpenClass answers 0 while there is no module.
    // From here on Unload can undo what Load did.
    m_module = module;
    // The system's menu colours: "r g b" becomes "r,g,b"; a missing or
    // non-text value leaves the built-in colour.
    for (uint32_t index = 0; index < 4; index++) {
        if (m_menuColors[index] != nullptr) QVValueRelease(m_menuColors[index]);
        // Cleared before the read, so that every way out of this pass without a new string leaves
        // the slot on its built-in colour.
        m_menuColors[index] = nullptr;
        QVAutoString key;
        QVValueRef value = nullptr;
        QVStringRef type = nullptr;
        QVStringRef error = nullptr;
        if (!QVStringCreateWithCString(kColorKeys[index], key.Out())) continue;
        bool read = QVServicesQueryRegistry(key, value, type, error);
        if (type != nullptr) QVValueRelease(type);
        if (error != nullptr) QVValueRelease(error);
        // A read that reports success but also hands back an error is not used. The error pointer
        // is only compared with null here, as its string has already been released.
        if (read && error == nullptr && value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeString) {
            std::string text = QVStringGetCString(static_cast<QVStringRef>(value));
            for (char& c : text)
                if (c == ' ') c = ',';
            QVStringCreateWithCString(text.c_str(), &m_menuColors[index]);
        }
        if (value != nullptr) QVValueRelease(value);
    }
    // The menu class is optional and its result is ignored. The button class, opened next through
    // kind 2, decides whether the theme counts as loaded.
    if (m_version >= kQVWin32ThemeVersionMenus) OpenClass(60);
    if (OpenClass(2) != 0) return true;
    // Closes whatever was opened, releases the colours and frees the library, so a failed Load
    // leaves this object unloaded.
    Unload();
    return false;
}

void QVWin32Theme::Unload()
{
    // Makes a second call harmless, such as the destructor's after an explicit Unload.
    if (m_module == nullptr) return;
    for (QVStringRef& color : m_menuColors) {
        if (color != nullptr) QVValueRelease(color);
        color = nullptr;
    }
    // The handles must be closed before FreeLibrary, since this entry point lies in the library.
    // The table is cleared afterwards so that no stale address remains in it.
    auto close = Entry<CloseThemeDataProc>(kEntryClose);
    for (void*& handle : m_classes) {
        if (handle != nullptr && close != nullptr) close(handle);
        handle = nullptr;
    }
    FreeLibrary(static_cast<HMODULE>(m_module));
    m_module = nullptr;
    for (FARPROC& entry : s_entries)
        entry = nullptr;
}

// The slot + 1 of the kind's class once open (kind 60 opens the menu class);
// 0 when it cannot be opened.
uint32_t QVWin32Theme::OpenClass(uint32_t kind)
{
    // Classes open on first use and stay cached in m_classes until Unload. A failed open is not
    // remembered, so the next request tries again. The answer is slot + 1 to keep 0 free for
    // failure: the button class, slot 0, answers 1.
    if (m_module == nullptr) return 0;
    uint32_t slot = kSlotMenu;
    // Kind 60 skips the lookup and keeps the preset menu slot. For other kinds the lookup
    // overwrites the slot or ends the call.
    if (kind != 60 && QVWin32ThemeClassOfKind(kind, m_version, slot) == nullptr) return 0;
    if (m_classes[slot] == nullptr) {
        auto open = Entry<OpenThemeDataProc>(kEntryOpen);
        if (open == nullptr) return 0;
        // The null window ties the handle to no window, so one handle serves all drawing of the
        // class.
        m_classes[slot] = open(nullptr, kClassNames[slot]);
    }
    return m_classes[slot] != nullptr ? slot + 1 : 0;
}

int32_t QVWin32Theme::GetMetric(uint32_t number) const
{
    switch (number) {
    case 0:
    case 5:
        return -1;
    case 1:
        return 12;
    case 2:
        return 11;
    case 3:
    case 4:
        return 2;
    case 12:
        return 20;
    default:
        return 0;
    }
}

uint32_t QVWin32Theme::GetSystemVersion() const
{
    // While loaded, the version the classes were chosen by is reported, even if the system version
    // has been set anew since.
    return m_module != nullptr ? m_version : s_systemVersion;
}

bool QVWin32Theme::IsWidgetSupported(uint32_t kind) const
{
    // Asking may open the class and cache it, hence the cast. True means only that the class
    // opens: kinds 35, 38, 42 and 43 have a class but no part, and MakeDrawRecords gives no
    // records for them.
    return const_cast<QVWin32Theme*>(this)->OpenClass(kind) != 0;
}

int32_t QVWin32Theme::GetTooltipExtraHeight() const
{
    const uint32_t version = GetSystemVersion();
    if (version >= 0x600) return 3;
    return version >= 0x500 ? 2 : 0;
}

QVStringRef QVWin32Theme::GetColorString(const QVThemeWidgetInfo& info, uint32_t index) const
{
    if (info.type != 60 || index > 3) return nullptr;
    // The caller owns one reference in either case: the cached string is retained, the built-in
    // one is newly made.
    if (m_menuColors[index] != nullptr) return static_cast<QVStringRef>(QVValueRetain(m_menuColors[index]));
    QVStringRef text = nullptr;
    return QVStringCreateWithCString(kBuiltInMenuColors[index], &text) ? text : nullptr;
}

uint32_t QVWin32Theme::HitTestWidget(
    const QVThemeWidgetInfo& info, int32_t x, int32_t y, const QVRectangle& rect) const
{
    if (info.type == 19 || info.type == 24 || info.type == 49) {
        // These kinds can't be divided into pieces without their range, so such a call answers "no
        // part" even for a point inside the rectangle.
        if (info.data_kind != kQVWin32ThemeDataRange || info.data == nullptr) return 0;
        const auto& range = *static_cast<const QVWin32ThemeRange*>(info.data);
        const bool vertical = (info.attributes & kQVWin32ThemeAttributeVertical) != 0;
        // The layout is computed by the same function, with the same arguments, as in
        // MakeDrawRecords, so the pieces hit are those drawn. A change to one call must be made to
        // the other.
        const auto layout = QVWin32ThemeLayoutScrollbar(
            rect, vertical, range, Has(info.state, kQVWin32ThemeStateDisabled), 0, g_properties.proportional_thumbs);
        uint32_t first = kQVWin32ThemePartFirstArrow;
        uint32_t second = kQVWin32ThemePartSecondArrow;
        if (layout.two_halves) std::swap(first, second);
        if (Contains(layout.second_arrow, x, y)) return second;
        if (Contains(layout.track_after, x, y)) return kQVWin32ThemePartTrackAfter;
        if (Contains(layout.thumb, x, y)) return kQVWin32ThemePartThumb;
        if (Contains(layout.track_before, x, y)) return kQVWin32ThemePartTrackBefore;
        if (Contains(layout.first_arrow, x, y)) return first;
        return 0;
    }
    return Contains(rect, x, y) ? 1 : 0;
}

void QVWin32Theme::AddRecord(const QVThemeWidgetInfo& info, const QVRectangle& rect, uint32_t kind,
    uint32_t state, QVWin32ThemeDrawInfo* r_records, uint32_t& x_count)
{
    // The piece inherits the rest of the widget's info, including info.part, which kind 61 needs
    // to choose its arrow.
    QVThemeWidgetInfo piece = info;
    piece.type = kind;
    piece.state = state;
    int32_t part = 0;
    int32_t part_state = 0;
    uint32_t handle = OpenClass(kind);
    // Eight is the size of the array DrawWidget passes, so the two must change together. A piece
    // that cannot be opened or mapped is left out without stopping the others.
    if (handle == 0 || !QVWin32ThemeGetPartAndState(piece, part, part_state) || x_count >= 8) return;
    r_records[x_count++] = { handle, part, part_state, rect, rect, 0, { 0, 0, 0, 0 } };
}

uint32_t QVWin32Theme::MakeDrawRecords(
    const QVThemeWidgetInfo& info, const QVRectangle& rect, QVWin32ThemeDrawInfo* r_records)
{
    int32_t part = 0;
    int32_t state = 0;
    // The whole widget's own kind is checked first. Without its class, its part or the draw entry
    // nothing is drawn, not even the pieces.
    if (OpenClass(info.type) == 0 || s_entries[kEntryDraw] == nullptr
        || !QVWin32ThemeGetPartAndState(info, part, state))
        return 0;
    uint32_t count = 0;
    const bool vertical = (info.attributes & kQVWin32ThemeAttributeVertical) != 0;
    switch (info.type) {
    case 6:
        // The records are painted in order, so the body comes first and the button goes over it.
        // At width 100 the button covers 83 to 98, two pixels short of the right edge.
        AddRecord(info, rect, 8, info.state, r_records, count);
        AddRecord(info, Rect(rect.x + rect.width - 17, rect.y, 15, rect.height), 7, info.state, r_records, count);
        return count;
    case 9: {
        QVRectangle button = QVWin32ThemeComboButton(rect);
        AddRecord(info, button, 10, info.state, r_records, count);
        AddRecord(info, rect, 11, info.state, r_records, count);
        return count;
    }
    case 19:
    case 24: {
        // Kind 19 may come without a range and then uses kEmpty, whose zero span makes a track
        // without a thumb.
        if (info.type == 24 && (info.data_kind != kQVWin32ThemeDataRange || info.data == nullptr)) return 0;
        static const QVWin32ThemeRange kEmpty { 0, 0, 0, 0 };
        const auto& range = info.data_kind == kQVWin32ThemeDataRange && info.data != nullptr
            ? *static_cast<const QVWin32ThemeRange*>(info.data)
            : kEmpty;
        // Only the piece named by info.part gets the full state. The others keep the disabled bit,
        // and from kQVWin32ThemeVersionMenus on the secondary bit too, so hovering over one arrow
        // does not light the rest.
        uint32_t base = info.state & kQVWin32ThemeStateDisabled;
        if (m_version >= kQVWin32ThemeVersionMenus) base |= info.state & kQVWin32ThemeStateSecondary;
        auto state_of = [&](uint32_t piece) { return info.part == piece ? info.state : base; };
        const auto layout = QVWin32ThemeLayoutScrollbar(rect, vertical, range,
            Has(info.state, kQVWin32ThemeStateDisabled), 0, g_properties.proportional_thumbs);
        const int32_t length = vertical ? rect.height : rect.width;
        const int32_t thickness = vertical ? rect.width : rect.height;
        // At exactly twice the thickness the layout does not report halves, but its track is empty
        // and its arrows fill the bar. Drawing them as halves then covers it all: 32 by 16 gives
        // 16 and 16.
        if (thickness * 2 < length) {
            AddRecord(info, layout.first_arrow, vertical ? 27 : 29, state_of(2), r_records, count);
            AddRecord(info, layout.track_before, vertical ? 25 : 26, state_of(4), r_records, count);
            // A disabled bar with no thumb size gets no thumb record.
            if (range.thumb != 0 || !Has(info.state, kQVWin32ThemeStateDisabled))
                AddRecord(info, layout.thumb, vertical ? 31 : 32, state_of(6), r_records, count);
            AddRecord(info, layout.track_after, vertical ? 25 : 26, state_of(5), r_records, count);
            AddRecord(info, layout.second_arrow, vertical ? 28 : 30, state_of(3), r_records, count);
        } else {
            // The copy lets part carry the arrow's direction while state_of goes on reading the
            // original info.part, which names the active piece.
            QVThemeWidgetInfo arrows = info;
            arrows.part = vertical ? 11 : 14;
            AddRecord(arrows, layout.first_arrow, 61, state_of(2), r_records, count);
            arrows.part = vertical ? 12 : 13;
            AddRecord(arrows, layout.second_arrow, 61, state_of(3), r_records, count);
        }
        return count;
    }
    case 44: {
        if (info.data_kind != kQVWin32ThemeDataRange || info.data == nullptr) return 0;
        const auto& range = *static_cast<const QVWin32ThemeRange*>(info.data);
        const uint32_t disabled = info.state & kQVWin32ThemeStateDisabled;
        AddRecord(info, rect, vertical ? 46 : 45, disabled, r_records, count);
        const QVRectangle chunk = QVWin32ThemeProgressChunk(rect, vertical, range);
        // The trough is already recorded, so the chunk paints over it. An empty chunk adds no
        // record.
        if (!chunk.IsEmpty()) AddRecord(info, chunk, vertical ? 48 : 47, disabled, r_records, count);
        return count;
    }
    default:
        r_records[count++] = { OpenClass(info.type), part, state, rect, rect, 0, { 0, 0, 0, 0 } };
        if ((info.type == 56 || info.type == 57) && info.data_kind == kQVWin32ThemeDataRectangle
            && info.data != nullptr) {
            // The rectangle is copied into the record, which then no longer depends on the
            // caller's data. PaintRecord leaves this area unpainted.
            r_records[0].exclude = 1;
            r_records[0].exclude_rect = *static_cast<const QVRectangle*>(info.data);
        }
        return count;
    }
}

namespace {

// Owns the installed theme. QVWin32ThemeLoadCurrent sets it and QVWin32ThemeUnloadCurrent deletes
// it.
QVWin32Theme* s_currentTheme = nullptr;
// The theme whose records the drawing context is rendering: the one drawing
// a widget, else the current one.
const QVWin32Theme* s_renderingTheme = nullptr;

// The widget kind of a record handed to the drawing context.
constexpr uint32_t kDrawKindWidget = 9;

} // namespace

void* QVWin32Theme::GetClassHandle(uint32_t theme) const
{
    // The inverse of OpenClass's slot + 1. Zero and numbers past the table give null, which
    // PaintRecord takes as nothing to draw.
    return theme >= 1 && theme <= sizeof m_classes / sizeof m_classes[0] ? m_classes[theme - 1] : nullptr;
}

void QVWin32Theme::DrawWidget(QVContext& context, const QVThemeWidgetInfo& info, const QVRectangle& rect)
{
    QVWin32ThemeDrawInfo records[8];
    const uint32_t count = MakeDrawRecords(info, rect, records);
    // Records hold a class number, not a handle, so PaintRecord must know whose table to look in.
    // Saving the earlier value lets a draw nested inside another theme's draw return to it.
    const QVWin32Theme* saved = s_renderingTheme;
    s_renderingTheme = this;
    // The record travels through the context under a borrowed type, and DrawThemeService casts it
    // back on seeing kDrawKindWidget. The records live on this stack frame and end with the call.
    for (uint32_t index = 0; index < count; index++)
        context.DrawTheme(kDrawKindWidget, reinterpret_cast<const QVWidgetInfo*>(&records[index]));
    s_renderingTheme = saved;
}

namespace {

RECT ToRect(const QVRectangle& rect)
{
    return { rect.x, rect.y, rect.x + rect.width, rect.y + rect.height };
}

QVRectangle Moved(const QVRectangle& rect, int32_t dx, int32_t dy)
{
    return { int16_t(rect.x + dx), int16_t(rect.y + dy), rect.width, rect.height };
}

// Paints a record into a context whose device origin is the origin given:
// its part clipped to the record's clip, without the exclude rectangle when
// it has one.
void PaintRecord(HDC context, const void* data, int32_t x, int32_t y)
{
    const auto& record = *static_cast<const QVWin32ThemeDrawInfo*>(data);
    const QVWin32Theme* theme = s_renderingTheme != nullptr ? s_renderingTheme : s_currentTheme;
    auto draw = Entry<DrawThemeBackgroundProc>(kEntryDraw);
    void* handle = theme != nullptr ? theme->GetClassHandle(record.theme) : nullptr;
    if (draw == nullptr || handle == nullptr) return;
    // Moves the record from device coordinates to those of the small bitmap. With the origin at
    // (100, 30), bounds at (120, 40) are painted at (20, 10).
    const RECT bounds = ToRect(Moved(record.bounds, -x, -y));
    const RECT clip = ToRect(Moved(record.clip, -x, -y));
    HRGN region = nullptr;
    if (record.exclude != 0) {
        // The region is the bounds minus the exclude rectangle. CombineRgn and SelectClipRgn work
        // with copies, so both regions remain ours to delete.
        region = CreateRectRgnIndirect(&bounds);
        const RECT exclude = ToRect(Moved(record.exclude_rect, -x, -y));
        HRGN cut = CreateRectRgnIndirect(&exclude);
        if (region != nullptr && cut != nullptr) CombineRgn(region, region, cut, RGN_DIFF);
        if (cut != nullptr) DeleteObject(cut);
        if (region != nullptr) SelectClipRgn(context, region);
    }
    draw(handle, context, record.part, record.state, &bounds, &clip);
    if (region != nullptr) {
        // The memory context is shared by later renders, so the clip must be taken off again or it
        // would cut into them.
        SelectClipRgn(context, nullptr);
        DeleteObject(region);
    }
}

} // namespace

bool QVWin32RenderWithAlpha(uint32_t width, uint32_t height, QVWin32PaintCallback callback,
    const void* data, int32_t x, int32_t y, uint32_t* r_pixels)
{
    // One memory context serves every render of the process.
    static HDC s_memory = CreateCompatibleDC(nullptr);
    if (s_memory == nullptr || width == 0 || height == 0) return false;
    HBITMAP passes[2] = { nullptr, nullptr };
    void* bits[2] = { nullptr, nullptr };
    bool made = true;
    for (int pass = 0; pass < 2 && made; pass++)
        made = QVWin32CreateDIBSection(s_memory, width, height, passes[pass], bits[pass]);
    // The theme is painted once over black and once over white. Comparing the two shows how much
    // background comes through, which recovers the alpha that plain GDI drawing does not report.
    const COLORREF backgrounds[2] = { RGB(0, 0, 0), RGB(255, 255, 255) };
    for (int pass = 0; pass < 2 && made; pass++) {
        HGDIOBJ old = SelectObject(s_memory, passes[pass]);
        HBRUSH brush = CreateSolidBrush(backgrounds[pass]);
        const RECT all = { 0, 0, LONG(width), LONG(height) };
        made = old != nullptr && brush != nullptr && FillRect(s_memory, &all, brush) != 0;
        if (brush != nullptr) DeleteObject(brush);
        if (made) callback(s_memory, data, x, y);
        // The old bitmap goes back in before the passes are deleted, since a bitmap still selected
        // into a context can't be deleted.
        if (old != nullptr) SelectObject(s_memory, old);
    }
    // GDI may batch its drawing; the flush makes sure it has reached the bitmaps before their
    // memory is read directly.
    GdiFlush();
    if (made) {
        const auto* black = static_cast<const uint32_t*>(bits[0]);
        const auto* white = static_cast<const uint32_t*>(bits[1]);
        for (size_t index = 0, count = size_t(width) * height; index < count; index++) {
            // Over white a pixel's red rises by what of the background shows.
            const uint8_t through = uint8_t(((white[index] >> 16) & 0xFF) - ((black[index] >> 16) & 0xFF));
            // The pass over black already holds the colour multiplied by its alpha. For red at
            // alpha 128, black gives 128 and white 255, so 127 shows through and the alpha is 128.
            // An untouched pixel reads 0 and 255 and gets alpha 0. Only red is measured, which
            // takes the opacity to be the same for all three channels.
            r_pixels[index] = (black[index] & 0xFFFFFFu) | (uint32_t(uint8_t(255 - through)) << 24);
        }
    }
    for (HBITMAP bitmap : passes)
        if (bitmap != nullptr) DeleteObject(bitmap);
    return made;
}

bool QVWin32ThemeDrawToContext(QVGContext* context, const QVWin32ThemeDrawInfo& x_record)
{
    // A copy, because the rectangles may be rewritten in device coordinates below.
    QVWin32ThemeDrawInfo record = x_record;
    const QVGAffineTransform transform = QVGContextGetDeviceTransform(context);
    QVRectangle area = record.bounds;
    QVGRectangle destination = QVUtilRectangleToFloatRect(record.bounds);
    // Without rotation or skew the theme can be painted at its final size and stays sharp.
    // Otherwise it is painted at the record's own size and the context transforms the finished
    // pixels.
    if (transform.b == 0 && transform.c == 0) {
        // Painted at device resolution, over the visible part only.
        auto device = [&](const QVRectangle& rect) {
            return QVGRectangleApplyAffineTransform(QVUtilRectangleToFloatRect(rect), transform);
        };
        // The bounds round inwards, while the exclude rectangle and the clip round outwards. The
        // clip is then cut back to the bounds, so no pixels are rendered outside them.
        record.bounds = QVUtilFloatRectToRectangleInner(device(x_record.bounds));
        record.exclude_rect = QVUtilFloatRectToRectangleOuter(device(x_record.exclude_rect));
        record.clip = QVUtilRectangleIntersect(
            QVUtilFloatRectToRectangleOuter(device(x_record.clip)), record.bounds);
        area = record.clip;
        // The drawing call takes user coordinates, so the device area is mapped back. At scale 2,
        // bounds of 50 by 20 are painted as 100 by 40 pixels, and the destination is 50 by 20
        // again, one bitmap pixel to one device pixel.
        destination = QVGRectangleApplyAffineTransform(
            QVUtilRectangleToFloatRect(area), QVGAffineTransformInvert(transform));
    }
    if (area.width <= 0 || area.height <= 0) return false;
    std::vector<uint32_t> pixels(size_t(area.width) * size_t(area.height));
    if (!QVWin32RenderWithAlpha(uint32_t(area.width), uint32_t(area.height), PaintRecord, &record,
            area.x, area.y, pixels.data()))
        return false;
    // Rows are packed without padding, hence the stride of width * 4. The raster only points at
    // the vector's memory, which is freed on return.
    const QVGRaster raster { kQVGRasterFormatPremultiplied, uint32_t(area.width), uint32_t(area.height),
        uint32_t(area.width) * 4, pixels.data() };
    QVGContextDrawPixels(context, raster, destination, kQVGImageFilterMedium);
    return true;
}

namespace {

void DrawThemeService(QVGContext* context, uint32_t kind, const QVWidgetInfo* info)
{
    if (info != nullptr && kind == kDrawKindWidget)
        QVWin32ThemeDrawToContext(context, *reinterpret_cast<const QVWin32ThemeDrawInfo*>(info));
}

} // namespace

void QVWin32ThemeInstallRenderer()
{
    // The present services are fetched and one member is replaced, so installing the set keeps the
    // others.
    QVContextServices services = QVContextServicesGet();
    services.draw_theme = DrawThemeService;
    QVContextServicesInstall(services);
}

bool QVWin32ThemeLoadCurrent()
{
    auto* theme = new (std::nothrow) QVWin32Theme;
    if (theme == nullptr || !theme->Load()) {
        delete theme;
        return false;
    }
    QVWin32ThemeUnloadCurrent();
    s_currentTheme = theme;
    // g_theme and the drawing theme point to the object s_currentTheme owns;
    // QVWin32ThemeUnloadCurrent withdraws them before deleting it.
    g_theme = theme;
    // The loaded theme draws the controls that follow the system's look.
    QVThemeSetDrawing(theme);
    return true;
}

bool QVWin32ThemeReloadCurrent()
{
    // Another theme may have taken over g_theme since, and then nothing is reloaded.
    if (s_currentTheme == nullptr || g_theme != s_currentTheme
        || s_currentTheme->GetThemeId() != kQVThemeIdWindows)
        return false;
    // Closed and opened again: the library, its classes and the menu
    // colours are read afresh. A theme that no longer loads goes.
    s_currentTheme->Unload();
    // The answer is true even when the theme is dropped here, so it means that a reload was
    // attempted, not that a theme is present.
    if (!s_currentTheme->Load()) QVWin32ThemeUnloadCurrent();
    return true;
}

void QVWin32ThemeUnloadCurrent()
{
    // The shared pointers are cleared before the delete so that none is left dangling, and only
    // where they still name this theme. With no current theme the function changes nothing.
    if (QVThemeGetDrawing() == s_currentTheme) QVThemeSetDrawing(nullptr);
    if (g_theme == s_currentTheme) g_theme = nullptr;
    delete s_currentTheme;
    s_currentTheme = nullptr;
}
