// The screen's cursor table: the 29 standard cursors, the custom cursors
// the "cursor" and "defaultcursor" settings made from images, and the one
// the windows show.

#include "QVScreen.h"

#include <iterator>

void QVScreen::ShowCursorId(uint32_t id)
{
    m_shownCursorId = id;
    m_shownCursor = nullptr;
    if (id < kQVStandardCursorCount) {
        m_shownCursor = m_cursorTable[id];
        return;
    }
    for (const CustomCursor& custom : m_customCursors) {
        if (custom.cursor != nullptr && custom.image_id == id) {
            m_shownCursor = custom.cursor;
            return;
        }
    }
}

QVCursor* QVScreen::GetTableCursor(uint32_t index) const
{
    return index < kQVStandardCursorCount ? m_cursorTable[index] : nullptr;
}

void QVScreen::ReplaceTableCursor(uint32_t index, QVCursor* cursor)
{
    if (index >= kQVStandardCursorCount) {
        FreeCursor(cursor);
        return;
    }
    if (m_cursorTable[index] == cursor) return;
    FreeCursor(m_cursorTable[index]);
    m_cursorTable[index] = cursor;
    if (m_shownCursorId == index) m_shownCursor = cursor;
}

void QVScreen::SetCustomCursor(uint32_t slot, uint32_t image_id, QVCursor* cursor)
{
    if (slot >= std::size(m_customCursors)) {
        FreeCursor(cursor);
        return;
    }
    CustomCursor& custom = m_customCursors[slot];
    if (custom.cursor != cursor) FreeCursor(custom.cursor);
    custom = { image_id, cursor };
    if (m_shownCursorId == image_id && cursor != nullptr) m_shownCursor = cursor;
}

QVCursor* QVScreen::GetCustomCursor(uint32_t slot) const
{
    return slot < std::size(m_customCursors) ? m_customCursors[slot].cursor : nullptr;
}

void QVScreen::FreeCursors()
{
    for (QVCursor*& cursor : m_cursorTable) {
        FreeCursor(cursor);
        cursor = nullptr;
    }
    for (CustomCursor& custom : m_customCursors) {
        FreeCursor(custom.cursor);
        custom = {};
    }
    m_shownCursor = nullptr;
}
