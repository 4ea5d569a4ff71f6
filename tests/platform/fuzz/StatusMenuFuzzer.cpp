// libFuzzer target of the status icon's menu text: arbitrary UTF-16 parsed
// into nested items. Every line is one item, ids run 1, 2, 3 ... in text
// order through the submenus, a submenu's items are deeper than their
// parent, and every id has a pick text in the popup menu made of them.

#include "QVWin32StatusIcon.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

void Walk(const std::vector<QVWin32StatusMenuItem>& items, const QVWin32StatusMenuItem* parent,
    uint32_t& x_next_id)
{
    for (const QVWin32StatusMenuItem& item : items) {
        if (item.id != x_next_id++) abort();
        if (parent != nullptr && item.depth <= parent->depth) abort();
        if (item.label.find(u'\n') != std::u16string::npos || item.tag.find(u'\n') != std::u16string::npos)
            abort();
        Walk(item.children, &item, x_next_id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    memcpy(text.data(), data, text.size() * 2);
    const std::vector<QVWin32StatusMenuItem> menu = QVWin32ParseStatusMenu(text);
    uint32_t next_id = 1;
    Walk(menu, nullptr, next_id);
    // One item a line; a final LF ends the last line.
    uint32_t lines = 0;
    for (size_t start = 0; start < text.size(); lines++) {
        size_t end = text.find(u'\n', start);
        start = end == std::u16string::npos ? text.size() : end + 1;
    }
    if (next_id - 1 != lines) abort();
    if (menu.empty()) return 0;
    // The popup menu made of them answers a pick text for every id and
    // none past the last.
    void* popup = QVWin32BuildStatusMenu(menu);
    if (popup == nullptr) abort();
    for (uint32_t id = 1; id < next_id; id++) {
        std::u16string pick;
        if (!QVWin32GetStatusMenuPickText(popup, id, pick)) abort();
    }
    std::u16string none;
    if (QVWin32GetStatusMenuPickText(popup, next_id, none)) abort();
    QVWin32FreeStatusMenu(popup);
    return 0;
}
