// What a copy of a stack takes from its source besides its cards and
// controls: the label, the size limits, the window's shape and decorations,
// the menu offset, the externals, the stack files, the link colours and the
// menubar; and where a clone opens.

#include "QVStack.h"

#include "QVObjectDrawing.h"

#include "QVMemory.h"
#include "QVValue.h"

namespace {

// A clone opens this far right of and below the stack it is centred on.
constexpr int16_t kCloneOffset = 32;
constexpr uint32_t kCentredAcross = 3;
constexpr uint32_t kCentredDown = 8;

QVStringRef Retained(QVStringRef string)
{
    return string != nullptr ? static_cast<QVStringRef>(QVValueRetain(string)) : nullptr;
}

void Replace(QVStringRef& x_slot, QVStringRef value)
{
    QVStringRef old = x_slot;
    x_slot = Retained(value);
    if (old != nullptr) QVValueRelease(old);
}

} // namespace

bool QVStack::CopyStackSettings(const QVStack& source)
{
    Replace(m_title, source.m_title);
    m_minWidth = source.m_minWidth;
    m_minHeight = source.m_minHeight;
    m_maxWidth = source.m_maxWidth;
    m_maxHeight = source.m_maxHeight;
    m_windowShape = source.m_windowShape;
    m_decorations = source.m_decorations;
    m_menu.item_offset = source.m_menu.item_offset;
    Replace(m_externals, source.m_externals);
    if (m_menubar != source.m_menubar) {
        if (m_menubar != nullptr) QVValueRelease(m_menubar);
        m_menubar = source.m_menubar != nullptr
            ? static_cast<QVNameRef>(QVValueRetain(source.m_menubar))
            : nullptr;
    }
    // The height takes back what the source had scrolled off.
    m_rect.height = uint16_t(m_rect.height + source.m_verticalScroll);

    FreeStackFiles();
    if (source.m_stackFileCount != 0) {
        if (!QVMemoryNewArray(source.m_stackFileCount, sizeof(QVStackFileEntry),
                reinterpret_cast<void**>(&m_stackFiles)))
            return false;
        for (uint32_t index = 0; index < source.m_stackFileCount; index++)
            m_stackFiles[index] = QVStackFileEntry { Retained(source.m_stackFiles[index].name),
                Retained(source.m_stackFiles[index].path) };
        m_stackFileCount = source.m_stackFileCount;
    }
    FreeLinkAttributes();
    if (source.m_linkAttributes != nullptr) {
        if (!QVMemoryNew(sizeof(QVStackLinkAttributes), reinterpret_cast<void**>(&m_linkAttributes)))
            return false;
        const QVStackLinkAttributes& link = *source.m_linkAttributes;
        *m_linkAttributes = QVStackLinkAttributes { link.color, Retained(link.color_name),
            link.hilite_color, Retained(link.hilite_name), link.visited_color,
            Retained(link.visited_name), link.underline };
    }
    return true;
}

void QVStack::PlaceAsClone(const QVRectangle& reference)
{
    QVRectangle rect = QVObjectAlignRectangle(m_rect, reference, kCentredAcross, kCentredDown);
    rect.x = int16_t(rect.x + kCloneOffset);
    rect.y = int16_t(rect.y + kCloneOffset);
    m_rect = rect;
}
