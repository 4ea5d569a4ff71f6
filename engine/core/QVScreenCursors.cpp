// The screen's cursor table by cursor id, and the custom cursors of the
// "cursor" and "defaultcursor" settings: each lives in the table under the
// id of the image it was made from, and goes when its setting makes
// another.

#include "QVScreen.h"

#include <iterator>
#include <utility>
#include <vector>

void QVScreen::SetCursorForId(uint32_t id, QVCursor* cursor)
{
    if (id < 32) m_deferredCursors &= ~(uint32_t(1) << id);
    auto entry = m_cursors.begin();
    while (entry != m_cursors.end() && entry->first != id)
        ++entry;
    if (entry != m_cursors.end()) {
        QVCursor* old = entry->second;
        if (cursor != nullptr)
            entry->second = cursor;
        else
            m_cursors.erase(entry);
        if (old != cursor) FreeCursor(old);
    } else if (cursor != nullptr) {
        m_cursors.emplace_back(id, cursor);
    }
    if (cursor != nullptr && id == m_shownCursorId) SetCursor(nullptr, cursor);
}

QVCursor* QVScreen::GetCursorForId(uint32_t id) const
{
    if (IsCursorDeferred(id) && m_deferredCursorMaker != nullptr) {
        // The maker fills the table through SetCursorForId; the deferrals
        // end whether or not it made this entry.
        DeferredCursorMaker maker = m_deferredCursorMaker;
        maker();
        const_cast<QVScreen*>(this)->m_deferredCursors = 0;
    }
    for (const auto& [each, cursor] : m_cursors)
        if (each == id) return cursor;
    return nullptr;
}

void QVScreen::DeferCursors(uint32_t entries, DeferredCursorMaker maker)
{
    m_deferredCursors |= entries;
    m_deferredCursorMaker = maker;
}

void QVScreen::ClearCursorTable()
{
    m_deferredCursors = 0;
    // Taken out first: freeing may reach back into the table.
    std::vector<std::pair<uint32_t, QVCursor*>> cursors;
    cursors.swap(m_cursors);
    for (const auto& entry : cursors)
        FreeCursor(entry.second);
}

void QVScreen::SetCustomCursor(uint32_t slot, uint32_t image_id, QVCursor* cursor)
{
    if (slot >= std::size(m_customCursorIds)) {
        FreeCursor(cursor);
        return;
    }
    const uint32_t old = m_customCursorIds[slot];
    const uint32_t other = m_customCursorIds[1 - slot];
    m_customCursorIds[slot] = image_id;
    SetCursorForId(image_id, cursor);
    // The old one goes unless the other setting shows it too.
    if (old != 0 && old != image_id && old != other) SetCursorForId(old, nullptr);
}

QVCursor* QVScreen::GetCustomCursor(uint32_t slot) const
{
    if (slot >= std::size(m_customCursorIds) || m_customCursorIds[slot] == 0) return nullptr;
    return GetCursorForId(m_customCursorIds[slot]);
}
