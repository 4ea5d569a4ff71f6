// GDI font objects of the Windows stand-in: each holds its logical font. The
// live handles are kept in a set so that a stale or foreign handle is refused
// instead of read.

#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

struct HFONT__ {
    LOGFONTW logical_font;
};

namespace {

std::mutex s_fonts_mutex;
std::unordered_set<HFONT__*> s_fonts;

}  // namespace

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logical_font)
{
    if (logical_font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = new HFONT__ { *logical_font };
    std::lock_guard<std::mutex> lock(s_fonts_mutex);
    s_fonts.insert(font);
    return font;
}

int WINAPI GetObjectW(HGDIOBJ object, int buffer_size, LPVOID buffer)
{
    {
        std::lock_guard<std::mutex> lock(s_fonts_mutex);
        auto found = s_fonts.find(static_cast<HFONT__*>(object));
        if (found != s_fonts.end()) {
            if (buffer == nullptr) return int(sizeof(LOGFONTW));
            int count = std::clamp(buffer_size, 0, int(sizeof(LOGFONTW)));
            std::memcpy(buffer, &(*found)->logical_font, size_t(count));
            return count;
        }
    }
    // A bitmap answers its size and pixels.
    std::lock_guard<std::recursive_mutex> hold(win32::DesktopLock());
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool top_down = true;
    if (!win32::BitmapPixels(static_cast<HBITMAP>(object), pixels, width, height, stride, top_down)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buffer == nullptr) return int(sizeof(BITMAP));
    if (buffer_size < int(sizeof(BITMAP))) return 0;
    BITMAP answer = { 0, width, height, stride, 1, 32, pixels };
    std::memcpy(buffer, &answer, sizeof answer);
    return int(sizeof answer);
}

BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(s_fonts_mutex);
    auto found = s_fonts.find(static_cast<HFONT__*>(object));
    if (found == s_fonts.end()) return win32::DeleteGdiObject(object) ? TRUE : FALSE;
    delete *found;
    s_fonts.erase(found);
    return TRUE;
}

static_assert(sizeof(NONCLIENTMETRICSW) == 504, "the non-client metrics record is 504 bytes");

BOOL WINAPI SystemParametersInfoW(UINT action, UINT size, LPVOID data, UINT)
{
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
    if (action != SPI_GETNONCLIENTMETRICS || metrics == nullptr || size != sizeof(NONCLIENTMETRICSW)
        || metrics->cbSize != sizeof(NONCLIENTMETRICSW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *metrics = {};
    metrics->cbSize = sizeof(NONCLIENTMETRICSW);
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = metrics->iScrollHeight = 17;
    metrics->iCaptionWidth = metrics->iCaptionHeight = 23;
    metrics->iSmCaptionWidth = metrics->iSmCaptionHeight = 22;
    metrics->iMenuWidth = metrics->iMenuHeight = 19;
    for (LOGFONTW* font : { &metrics->lfCaptionFont, &metrics->lfSmCaptionFont, &metrics->lfMenuFont,
             &metrics->lfStatusFont, &metrics->lfMessageFont }) {
        font->lfHeight = -12;
        font->lfWeight = 400;
        font->lfCharSet = DEFAULT_CHARSET;
        const char16_t face[] = u"Segoe UI";
        std::memcpy(font->lfFaceName, face, sizeof face);
    }
    return TRUE;
}
