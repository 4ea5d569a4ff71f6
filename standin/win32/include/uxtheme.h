/* The visual-styles library of the stand-in: a flat test theme, loaded as
 * "UxTheme.dll" only when QV_WIN32_THEME is "flat" (otherwise the library is
 * missing, as on a system without visual styles). Its classes open by name;
 * each part and state fills with a colour of its own, its four corner
 * pixels half of it over what lay below; parts have known sizes and a
 * content rectangle 2 pixels in. */
#pragma once

#include "windows.h"
#include "wingdi.h"

typedef HANDLE HTHEME;

#define TS_MIN 0
#define TS_TRUE 1
#define TS_DRAW 2

/* The size every part of the flat theme has, and the inset of its content. */
#define QV_FLAT_THEME_PART_SIZE 17
#define QV_FLAT_THEME_CONTENT_INSET 2

/* The colour (0x00BBGGRR) a part and state of the flat theme fills with. */
COLORREF QVWin32FlatThemeColor(int part, int state);
