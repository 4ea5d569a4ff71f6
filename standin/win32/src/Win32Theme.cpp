// The flat test theme behind "UxTheme.dll": the thirteen entry points the
// engine binds, found through the module handle the loader gives for the
// library when QV_WIN32_THEME is "flat".

#include "Win32Internal.h"

#include <oaidl.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <wingdi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The classes the flat theme has; a handle is the address of its entry.
const char16_t* const kClasses[] = { u"Button", u"Edit", u"Tooltip", u"Progress", u"Scrollbar",
    u"Spin", u"Tab", u"Listview", u"Combobox", u"Header", u"Trackbar", u"Menu" };

// Folds only the letters A to Z, so other characters must match exactly. One test for zero is
// enough: it is reached only when both characters are equal, so both strings end there, and a
// shorter string has already failed at its terminator.
bool SameCaseless(const char16_t* left, const char16_t* right)
{
    for (;; left++, right++) {
        char16_t a = *left >= u'A' && *left <= u'Z' ? char16_t(*left + 32) : *left;
        char16_t b = *right >= u'A' && *right <= u'Z' ? char16_t(*right + 32) : *right;
        if (a != b) return false;
        if (a == 0) return true;
    }
}

// Judges a handle by its address alone: it must lie within kClasses. Null and handles from
// elsewhere are refused without being read through.
bool IsTheme(HTHEME theme)
{
    auto* entry = static_cast<const char16_t* const*>(theme);
    return entry >= kClasses && entry < kClasses + sizeof kClasses / sizeof kClasses[0];
}

HTHEME WINAPI OpenThemeData(HWND, LPCWSTR names)
{
    if (names == nullptr) return nullptr;
    // Bound by reference, so that &name is the address of the table's own entry. That address is
    // the handle, and IsTheme tests it later; the address of a loop copy would fail that test and
    // dangle.
    for (const char16_t* const& name : kClasses)
        if (SameCaseless(reinterpret_cast<const char16_t*>(names), name))
            return const_cast<char16_t**>(&name);
    return nullptr;
}

// Nothing is freed, since a handle points into a static table. The same handle may be closed twice
// or used after closing.
HRESULT WINAPI CloseThemeData(HTHEME theme)
{
    return IsTheme(theme) ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI DrawThemeBackground(HTHEME theme, HDC context, int part, int state, const RECT* rect, const RECT* clip)
{
    if (!IsTheme(theme) || rect == nullptr) return E_INVALIDARG;
    RECT area = *rect;
    // The fill is limited to the overlap of part and clip, while the corners stay those of the
    // whole part. A part 0..100 wide with a clip 40..200 is filled over 40..100, and its left
    // corners are left out.
    if (clip != nullptr) {
        area = { std::max(rect->left, clip->left), std::max(rect->top, clip->top),
            std::min(rect->right, clip->right), std::min(rect->bottom, clip->bottom) };
        if (area.left >= area.right || area.top >= area.bottom) return S_OK;
    }
    // Soft corners: each corner pixel of the part shows half of what lay
    // below it, so that a part drawn over two backgrounds has partial alpha.
    const POINT corners[] = { { rect->left, rect->top }, { rect->right - 1, rect->top },
        { rect->left, rect->bottom - 1 }, { rect->right - 1, rect->bottom - 1 } };
    COLORREF below[4];
    for (int index = 0; index < 4; index++) {
        const POINT& corner = corners[index];
        const bool inside = corner.x >= area.left && corner.x < area.right && corner.y >= area.top
            && corner.y < area.bottom;
        // Read before the fill below paints over these pixels. CLR_INVALID marks a corner outside
        // the filled area, and GetPixel gives the same value when it fails, so the second loop
        // skips both.
        below[index] = inside ? GetPixel(context, corner.x, corner.y) : CLR_INVALID;
    }
    const COLORREF color = QVWin32FlatThemeColor(part, state);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(context, &area, brush);
    DeleteObject(brush);
    for (int index = 0; index < 4; index++) {
        if (below[index] == CLR_INVALID) continue;
        // Each channel is the mean of both colours, rounded down. Part 1 in state 1 is RGB(52, 80,
        // 196); over white its corners become RGB(153, 167, 225).
        const COLORREF mixed = RGB((GetRValue(color) + GetRValue(below[index])) / 2,
            (GetGValue(color) + GetGValue(below[index])) / 2, (GetBValue(color) + GetBValue(below[index])) / 2);
        HBRUSH corner_brush = CreateSolidBrush(mixed);
        const RECT pixel = { corners[index].x, corners[index].y, corners[index].x + 1, corners[index].y + 1 };
        FillRect(context, &pixel, corner_brush);
        DeleteObject(corner_brush);
    }
    return S_OK;
}

HRESULT WINAPI GetThemeBackgroundContentRect(HTHEME theme, HDC, int, int, const RECT* bounds, RECT* r_content)
{
    if (!IsTheme(theme) || bounds == nullptr || r_content == nullptr) return E_INVALIDARG;
    *r_content = { bounds->left + QV_FLAT_THEME_CONTENT_INSET, bounds->top + QV_FLAT_THEME_CONTENT_INSET,
        bounds->right - QV_FLAT_THEME_CONTENT_INSET, bounds->bottom - QV_FLAT_THEME_CONTENT_INSET };
    return S_OK;
}

HRESULT WINAPI GetThemePartSize(HTHEME theme, HDC, int, int, const RECT*, int, SIZE* r_size)
{
    if (!IsTheme(theme) || r_size == nullptr) return E_INVALIDARG;
    r_size->cx = r_size->cy = QV_FLAT_THEME_PART_SIZE;
    return S_OK;
}

// What the flat theme does not have.
HRESULT WINAPI NotInTheFlatTheme()
{
    return E_NOTIMPL;
}

struct Entry {
    const char* name;
    FARPROC procedure;
};

// The cast goes through void* so that functions of different signatures fit one table. The caller
// has to cast the result back to the real signature before calling it.
template<typename Procedure>
FARPROC AsProc(Procedure procedure)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(procedure));
}

// Names are matched exactly, case included. The functions the theme lacks are listed too, so that
// binding them succeeds and the failure shows as E_NOTIMPL at the call.
const Entry kEntries[] = {
    { "OpenThemeData", AsProc(OpenThemeData) },
    { "CloseThemeData", AsProc(CloseThemeData) },
    { "DrawThemeBackground", AsProc(DrawThemeBackground) },
    { "GetThemeBackgroundContentRect", AsProc(GetThemeBackgroundContentRect) },
    { "GetThemePartSize", AsProc(GetThemePartSize) },
    { "GetThemeSysFont", AsProc(NotInTheFlatTheme) },
    { "GetThemeColor", AsProc(NotInTheFlatTheme) },
    { "GetThemeBackgroundRegion", AsProc(NotInTheFlatTheme) },
    { "BeginBufferedPaint", AsProc(NotInTheFlatTheme) },
    { "EndBufferedPaint", AsProc(NotInTheFlatTheme) },
    { "BufferedPaintClear", AsProc(NotInTheFlatTheme) },
    { "GetBufferedPaintBits", AsProc(NotInTheFlatTheme) },
    { "DrawThemeBackgroundEx", AsProc(NotInTheFlatTheme) },
};

// The module handle of the flat theme: no library of the loader's.
char s_flatThemeModule;

} // namespace

// Part and state can be read back from a drawn pixel: part 2 in state 3 gives RGB(64, 120, 192).
// The casts wrap at 256, so part 18 has a red of 0.
COLORREF QVWin32FlatThemeColor(int part, int state)
{
    return RGB(uint8_t(40 + part * 12), uint8_t(60 + state * 20), uint8_t(200 - part * 4));
}

namespace win32 {

HMODULE FlatThemeModuleFor(const std::u16string& path)
{
    const char* setting = std::getenv("QV_WIN32_THEME");
    if (setting == nullptr || std::strcmp(setting, "flat") != 0) return nullptr;
    size_t slash = path.find_last_of(u"\\/");
    std::u16string leaf = slash == std::u16string::npos ? path : path.substr(slash + 1);
    return SameCaseless(leaf.c_str(), u"UxTheme.dll") ? reinterpret_cast<HMODULE>(&s_flatThemeModule) : nullptr;
}

// The address of s_flatThemeModule serves purely as an identity. Nothing is loaded behind it, so
// lookups for it must go to FlatThemeProcedure.
bool IsFlatThemeModule(HMODULE module)
{
    return module == reinterpret_cast<HMODULE>(&s_flatThemeModule);
}

FARPROC FlatThemeProcedure(LPCSTR name)
{
    for (const Entry& entry : kEntries)
        if (name != nullptr && std::strcmp(entry.name, name) == 0) return entry.procedure;
    return nullptr;
}

} // namespace win32
