// Filters of the file dialogs and the colour chooser.

#include "QVWin32Dialogs.h"

#include "QVDialogReplies.h"
#include "QVNativeText.h"
#include "QVSystemDialogs.h"

#include "QVValue.h"

#include <QVWin32Testing.h>
#include <commdlg.h>

#include <cstdio>

namespace {

COLORREF s_custom_colors[16] = {};

void Split(const std::u16string& text, char16_t separator, std::vector<std::u16string>& r_parts)
{
    r_parts.clear();
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        r_parts.push_back(text.substr(start, at == std::u16string::npos ? at : at - start));
        if (at == std::u16string::npos) break;
        start = at + 1;
    }
}

// The headless chooser: the next reply as "r,g,b", else a cancel.
BOOL AnswerFromReplies(COLORREF, COLORREF*, COLORREF* r_chosen)
{
    QVStringRef reply = nullptr;
    if (!QVDialogRepliesTake(reply)) {
        fprintf(stderr, "color dialog: no reply queued, cancelled\n");
        return FALSE;
    }
    std::string text;
    QVUtilNativeText(reply, text);
    QVValueRelease(reply);
    unsigned red = 0, green = 0, blue = 0;
    char rest = 0;
    if (sscanf(text.c_str(), "%u,%u,%u%c", &red, &green, &blue, &rest) != 3 || red > 255
        || green > 255 || blue > 255)
        return FALSE; // an empty or other reply is a cancel
    *r_chosen = RGB(red, green, blue);
    return TRUE;
}

} // namespace

std::u16string QVWin32FilterFromTypes(const std::u16string* list)
{
    if (list == nullptr || list->empty()) return std::u16string(u"All Files (*.*)\0*.*\0\0", 22);
    std::u16string filter = *list;
    if (filter.find(u'\n') == std::u16string::npos && filter.find(u',') == std::u16string::npos) {
        filter += u'\0';
        filter += *list;
    }
    filter += u'\0';
    for (char16_t& unit : filter)
        if (unit == u'\n' || unit == u',') unit = u'\0';
    filter += u'\0';
    return filter;
}

std::u16string QVWin32FilterFromTypeList(const std::vector<std::u16string>& entries)
{
    std::u16string filter;
    bool written = false;
    std::vector<std::u16string> parts, extensions;
    for (const std::u16string& entry : entries) {
        Split(entry, u'|', parts);
        if (entry.empty() || (parts.size() == 1 && parts[0].empty())) continue;
        if (written) filter += u'\0';
        written = true;
        filter += parts[0];
        Split(parts.size() > 1 ? parts[1] : std::u16string(), u',', extensions);
        if (parts.size() < 2 || (extensions.size() == 1 && extensions[0].empty())) {
            filter += std::u16string(u"\0*.*", 4);
            continue;
        }
        for (size_t index = 0; index < extensions.size(); index++) {
            filter += index == 0 ? u'\0' : u';';
            filter += u"*." + extensions[index];
        }
    }
    if (!written) return std::u16string(u"All Files\0*.*\0\0", 15);
    filter += u'\0';
    filter += u'\0';
    return filter;
}

std::u16string QVWin32FilterDescription(const std::u16string& filter, uint32_t index)
{
    if (index == 0) return std::u16string();
    size_t start = 0;
    for (uint32_t field = 0; field < 2 * (index - 1); field++) {
        size_t end = filter.find(u'\0', start);
        if (end == std::u16string::npos) return std::u16string();
        start = end + 1;
    }
    if (start >= filter.size()) return std::u16string();
    return filter.substr(start, filter.find(u'\0', start) - start);
}

bool QVWin32ShowColorDialog(const char16_t*, const QVColor& initial, bool& r_chosen, QVColor& r_color)
{
    CHOOSECOLORW choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = nullptr; // no owner window yet: the chooser stands alone
    choose.Flags = CC_RGBINIT;
    choose.lpCustColors = s_custom_colors;
    choose.rgbResult = RGB(initial.red >> 8, initial.green >> 8, initial.blue >> 8);
    r_chosen = ChooseColorW(&choose) != FALSE;
    if (r_chosen) {
        r_color = initial;
        r_color.red = uint16_t(GetRValue(choose.rgbResult) * 257);
        r_color.green = uint16_t(GetGValue(choose.rgbResult) * 257);
        r_color.blue = uint16_t(GetBValue(choose.rgbResult) * 257);
    }
    return true;
}

void QVWin32GetCustomColors(QVColor r_colors[16], uint32_t& r_count)
{
    for (int index = 0; index < 16; index++) {
        r_colors[index] = {};
        r_colors[index].red = GetRValue(s_custom_colors[index]);
        r_colors[index].green = GetGValue(s_custom_colors[index]);
        r_colors[index].blue = GetBValue(s_custom_colors[index]);
    }
    r_count = 16;
}

void QVWin32SetCustomColors(const QVColor colors[16])
{
    for (int index = 0; index < 16; index++)
        s_custom_colors[index] = RGB(colors[index].red >> 8, colors[index].green >> 8, colors[index].blue >> 8);
}

namespace {

void GetCustomColors(QVColor r_colors[16])
{
    uint32_t count = 0;
    QVWin32GetCustomColors(r_colors, count);
}

void ShowColor(const QVColor& initial, bool& r_chosen, QVColor& r_color)
{
    QVWin32ShowColorDialog(nullptr, initial, r_chosen, r_color);
}

const QVSystemDialogServices kServices = { GetCustomColors, QVWin32SetCustomColors, ShowColor };

} // namespace

void QVWin32DialogsInstall()
{
    QVWin32SetColorAnswerer(AnswerFromReplies);
    QVSystemDialogServicesInstall(&kServices);
}
