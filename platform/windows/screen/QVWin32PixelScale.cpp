// Pixel scale, coordinate conversions, displays and clamping.

#include "QVWin32PixelScale.h"

#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

bool s_usePixelScaling = false;

int16_t Clamp16(float value)
{
    return int16_t(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
}

QVRectangle Scaled(const QVRectangle& rect, float scale, bool up)
{
    auto round = [up](float value) { return up ? std::ceil(value) : std::floor(value); };
    float x = round(float(rect.x) * scale), y = round(float(rect.y) * scale);
    float width = round(float(rect.width) * scale), height = round(float(rect.height) * scale);
    return { int16_t(std::clamp(x, -32768.0f, 32767.0f)),
        int16_t(std::clamp(y, -32768.0f, 32767.0f)), uint16_t(std::clamp(width, 0.0f, 65535.0f)),
        uint16_t(std::clamp(height, 0.0f, 65535.0f)) };
}

QVRectangle FromRect(const RECT& rect)
{
    return { int16_t(rect.left), int16_t(rect.top),
        uint16_t(std::max<LONG>(rect.right - rect.left, 0)),
        uint16_t(std::max<LONG>(rect.bottom - rect.top, 0)) };
}

struct Collected {
    std::vector<QVDisplayInfo> displays;
    uint32_t next_other { 1 };
};

} // namespace

void QVWin32PixelScaleInitialize()
{
    SetProcessDPIAware();
    s_usePixelScaling = IsProcessDPIAware() != FALSE;
}

bool QVWin32GetUsePixelScaling()
{
    return s_usePixelScaling;
}

float QVWin32GetPixelScale()
{
    if (!s_usePixelScaling) return 1.0f;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 1.0f;
    int dpi = std::max(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? float(dpi) / 96.0f : 1.0f;
}

bool QVWin32GetMonitorPixelScale(void* monitor, float& r_scale)
{
    UINT x = 0, y = 0;
    if (GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) != 0) {
        HDC screen = GetDC(nullptr);
        if (screen == nullptr) return false;
        x = UINT(GetDeviceCaps(screen, LOGPIXELSX));
        y = UINT(GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }
    if (x == 0 && y == 0) return false;
    r_scale = float(std::max(x, y)) / 96.0f;
    return true;
}

QVPoint QVWin32PointToScreen(const QVPoint& point, float scale)
{
    return { Clamp16(float(point.x) * scale), Clamp16(float(point.y) * scale) };
}

QVPoint QVWin32PointToLogical(const QVPoint& point, float scale)
{
    return { Clamp16(float(point.x) / scale), Clamp16(float(point.y) / scale) };
}

QVRectangle QVWin32RectToScreen(const QVRectangle& rect, float scale)
{
    return Scaled(rect, scale, false);
}

QVRectangle QVWin32RectToLogical(const QVRectangle& rect, float scale)
{
    return Scaled(rect, 1.0f / scale, true);
}

bool QVWin32EnumerateDisplays(bool task_bar_hidden, QVDisplayInfo*& r_displays, uint32_t& r_count)
{
    float scale = QVWin32GetPixelScale();
    uint32_t count = 0;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT, LPARAM data) -> BOOL {
            (*reinterpret_cast<uint32_t*>(data))++;
            return TRUE;
        },
        LPARAM(&count));
    Collected collected;
    collected.displays.assign(std::max<uint32_t>(count, 1), QVDisplayInfo {});
    struct Context {
        Collected* collected;
        float scale;
    } context = { &collected, scale };
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            auto* each = reinterpret_cast<Context*>(data);
            MONITORINFO information = { sizeof information, {}, {}, 0 };
            if (!GetMonitorInfoW(monitor, &information)) return TRUE;
            uint32_t index = (information.dwFlags & MONITORINFOF_PRIMARY) != 0
                ? 0
                : each->collected->next_other++;
            if (index >= each->collected->displays.size()) return TRUE;
            QVDisplayInfo& display = each->collected->displays[index];
            display.index = index;
            if (!QVWin32GetMonitorPixelScale(monitor, display.pixel_scale))
                display.pixel_scale = 1.0f;
            display.viewport = QVWin32RectToLogical(FromRect(information.rcMonitor), each->scale);
            display.work_area = QVWin32RectToLogical(FromRect(information.rcWork), each->scale);
            return TRUE;
        },
        LPARAM(&context));
    auto* displays = new (std::nothrow) QVDisplayInfo[collected.displays.size()];
    if (displays == nullptr) return false;
    for (size_t index = 0; index < collected.displays.size(); index++) {
        displays[index] = collected.displays[index];
        if (task_bar_hidden) displays[index].work_area = displays[index].viewport;
    }
    r_displays = displays;
    r_count = uint32_t(collected.displays.size());
    return true;
}

void QVWin32ClampRectToArea(QVRectangle& x_rect, bool keep_title_bar, const QVRectangle& area)
{
    int32_t top = area.y, height = area.height;
    if (keep_title_bar) {
        top += 16;
        height -= 16;
    }
    auto clamp = [](int32_t position, int32_t size, int32_t start, int32_t extent) {
        if (position < start) return start;
        if (position + size > start + extent) return std::max(start + extent - size, start);
        return position;
    };
    x_rect.x = int16_t(clamp(x_rect.x, x_rect.width, area.x, area.width));
    x_rect.y = int16_t(clamp(x_rect.y, x_rect.height, top, height));
}
