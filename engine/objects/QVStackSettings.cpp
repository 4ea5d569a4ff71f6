// Stack settings that scripts change and the drawing work reads: the link
// colours and underline setting, the show-invisibles mode, the tile cache's
// settings, the menubar group, the window shape and mouse pass-through, the
// display that holds the stack, the document file name, and the whole-window
// redraw request.

#include "QVStack.h"

#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStackWindow.h"

#include "QVTileCache.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// What a new tile cache starts with: accelerated rendering asks for a larger
// cache than a compositor type chosen alone.
constexpr uint32_t kDefaultTileSize = 32;
constexpr uint32_t kAcceleratedCacheLimit = 32u * 1024u * 1024u;
constexpr uint32_t kCompositorCacheLimit = 4u * 1024u * 1024u;
constexpr uint32_t kSmallestTileSize = 16;
constexpr uint32_t kLargestTileSize = 256;

void ReplaceString(QVStringRef& x_slot, QVStringRef value)
{
    if (value != nullptr) QVValueRetain(value);
    if (x_slot != nullptr) QVValueRelease(x_slot);
    x_slot = value;
}

const QVColor& DefaultLinkColor(QVStackLinkSlot slot)
{
    switch (slot) {
    case QVStackLinkSlot::Link: return g_properties.link_color;
    case QVStackLinkSlot::Hilite: return g_properties.link_hilite_color;
    case QVStackLinkSlot::Visited: break;
    }
    return g_properties.link_visited_color;
}

} // namespace

void QVStack::DirtyAll()
{
    FlushTiles();
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr) return;
    m_window->dirty_all_count += 1;
    // All of the content the view shows, back in the stack's coordinates.
    // While the scroll keeps it within 16 bits, what the view shows of it
    // is the visible rectangle itself, without the round trip.
    QVRectangle visible = m_view.visible_rect;
    int32_t content_y = int32_t(visible.y) + m_verticalScroll;
    if (content_y >= INT16_MIN && content_y <= INT16_MAX) {
        DirtyShown(visible);
        return;
    }
    visible.y = int16_t(std::clamp(content_y, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    DirtyRect(visible);
}

// -- Link settings.

bool QVStack::GetLinkColor(
    QVStackLinkSlot slot, bool effective, QVColor& r_color, QVStringRef& r_name) const
{
    r_name = nullptr;
    if (m_linkAttributes == nullptr) {
        if (!effective) return false;
        r_color = DefaultLinkColor(slot);
        return true;
    }
    const QVStackLinkAttributes& link = *m_linkAttributes;
    switch (slot) {
    case QVStackLinkSlot::Link:
        r_color = link.color;
        r_name = link.color_name;
        break;
    case QVStackLinkSlot::Hilite:
        r_color = link.hilite_color;
        r_name = link.hilite_name;
        break;
    case QVStackLinkSlot::Visited:
        r_color = link.visited_color;
        r_name = link.visited_name;
        break;
    }
    return true;
}

bool QVStack::SetLinkColor(QVStackLinkSlot slot, const QVColor& color, QVStringRef name)
{
    if (m_linkAttributes == nullptr) {
        if (!QVMemoryNew(sizeof(QVStackLinkAttributes), reinterpret_cast<void**>(&m_linkAttributes)))
            return false;
        m_linkAttributes->color = g_properties.link_color;
        m_linkAttributes->hilite_color = g_properties.link_hilite_color;
        m_linkAttributes->visited_color = g_properties.link_visited_color;
        m_linkAttributes->underline = g_properties.underline_links ? 1 : 0;
    }
    QVStackLinkAttributes& link = *m_linkAttributes;
    switch (slot) {
    case QVStackLinkSlot::Link:
        link.color = color;
        ReplaceString(link.color_name, name);
        break;
    case QVStackLinkSlot::Hilite:
        link.hilite_color = color;
        ReplaceString(link.hilite_name, name);
        break;
    case QVStackLinkSlot::Visited:
        link.visited_color = color;
        ReplaceString(link.visited_name, name);
        break;
    }
    DirtyAll();
    return true;
}

bool QVStack::GetUnderlineLinks(bool effective, bool& r_underline) const
{
    if (m_linkAttributes != nullptr) {
        r_underline = m_linkAttributes->underline != 0;
        return true;
    }
    r_underline = g_properties.underline_links;
    return effective;
}

bool QVStack::SetUnderlineLinks(const bool* underline)
{
    if (underline == nullptr) {
        ClearLinkAttributes();
        return true;
    }
    // The record starts from the defaults, as a colour's does.
    if (m_linkAttributes == nullptr
        && !SetLinkColor(QVStackLinkSlot::Link, g_properties.link_color, nullptr))
        return false;
    m_linkAttributes->underline = *underline ? 1 : 0;
    DirtyAll();
    return true;
}

void QVStack::ClearLinkAttributes()
{
    FreeLinkAttributes();
    DirtyAll();
}

// -- Invisible objects.

bool QVStack::ShowsInvisibles() const
{
    switch (m_showInvisibles) {
    case QVStackInvisibles::Shown: return true;
    case QVStackInvisibles::Hidden: return false;
    case QVStackInvisibles::FollowGlobal: break;
    }
    return g_properties.show_invisibles;
}

void QVStack::SetShowInvisiblesMode(QVStackInvisibles mode)
{
    bool before = ShowsInvisibles();
    m_showInvisibles = mode;
    if (ShowsInvisibles() != before) DirtyAll();
}

// -- The tile cache's settings.

bool QVStack::IsValidTileSize(uint32_t size)
{
    return size >= kSmallestTileSize && size <= kLargestTileSize && (size & (size - 1)) == 0;
}

void QVStack::SetAcceleratedRendering(bool on)
{
    if (!on)
        FreeTileCache();
    else
        EnsureTileCache(kDefaultTileSize, kAcceleratedCacheLimit, kQVCompositorSoftware);
    DirtyAll();
}

void QVStack::SetCompositorType(uint32_t type)
{
    if (type == kQVCompositorNone)
        FreeTileCache();
    else
        EnsureTileCache(kDefaultTileSize, kCompositorCacheLimit, type);
    DirtyAll();
}

void QVStack::SetCompositorCacheLimit(uint32_t limit)
{
    if (m_tileCache == nullptr) return;
    m_tileCache->cache_limit = limit;
    // A limit below what the cache holds now empties it.
    QVTileCacheSetCacheLimit(m_tileCache->cache, limit);
    DirtyAll();
}

void QVStack::SetCompositorTileSize(uint32_t size)
{
    if (m_tileCache == nullptr) return;
    m_tileCache->tile_size = size;
    // Another size starts the cache from nothing.
    QVTileCacheSetTileSize(m_tileCache->cache, size);
    DirtyAll();
}

// -- The menubar, the window shape and mouse pass-through.

void QVStack::SetMenubar(QVNameRef name)
{
    if (name != nullptr && QVStringGetLength(QVNameGetString(name)) == 0) name = nullptr;
    bool same = m_menubar == nullptr ? name == nullptr
                                     : name != nullptr && QVNameIsEqualToCaseless(m_menubar, name);
    if (same) return;
    if (name != nullptr) QVValueRetain(name);
    if (m_menubar != nullptr) QVValueRelease(m_menubar);
    m_menubar = name;
    SetFlag(m_menubar != nullptr, kQVStackFlagMenubar);
    if (!IsOpen()) return;
    UpdateMenubar();
    DirtyAll();
}

void QVStack::UpdateMenubar()
{
    if (!IsOpen() || (m_stateFlags & kQVStackStateActive) == 0 || g_properties.lock_menus) return;
    QVObject* menubar = nullptr;
    uint32_t mode = GetMode();
    bool edits_menus = (m_stateFlags & kQVStackStateEditMenus) != 0 && mode < kQVStackModePulldown
        && mode != kQVStackModePalette;
    if (m_menubar != nullptr && !edits_menus)
        QVRingForEach<QVObject>(m_controls, [&](QVObject& control) {
            if (control.GetType() == kQVObjectTypeGroup && control.HasName(m_menubar))
                menubar = &control;
            return menubar == nullptr;
        });
    g_menubarObject.SetObject(menubar);
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->UpdateMenubar();
}

void QVStack::SetEditMenus(bool edit)
{
    uint32_t before = m_stateFlags;
    m_stateFlags = edit ? m_stateFlags | kQVStackStateEditMenus : m_stateFlags & ~kQVStackStateEditMenus;
    if (before != m_stateFlags && IsOpen()) UpdateMenubar();
}

void QVStack::SetWindowShape(uint32_t image_id)
{
    m_windowShape = image_id;
    if (image_id != 0) {
        uint16_t shadow = HasDecorations() ? uint16_t(m_decorations & kQVDecorationNoShadow) : 0;
        m_decorations = uint16_t(kQVDecorationShape | shadow);
        m_flags |= kQVStackFlagDecorations;
    } else {
        m_decorations = uint16_t(m_decorations & ~kQVDecorationShape);
        m_flags &= ~kQVStackFlagDecorations;
    }
    if (m_window != nullptr) m_window->shape_image = image_id;
    // A window whose image exists takes its shape from it, and that is all.
    if (image_id != 0 && m_window != nullptr && ResolveImageById(image_id) != nullptr) {
        UpdateWindowMaskFromShape();
        return;
    }
    if (image_id == 0 && GetWindowMask() != nullptr) SetWindowMask(nullptr);
    if (IsOpen()) RecreateWindow();
    DirtyAll();
}

void QVStack::SetIgnoreMouseEvents(bool ignore)
{
    if (!SetExtraState(ignore, kQVStackExtraIgnoreMouseEvents)) return;
    if (IsOpen() && m_window != nullptr) m_window->ignores_mouse = ignore;
}

// -- The display and the document.

int32_t QVStack::GetScreenNumber() const
{
    // The headless screen enumerates no displays: the view's one display
    // stands for them.
    QVScreen* screen = QVScreenGet();
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    if (screen == nullptr || !screen->EnumerateDisplays(false, displays, count) || count == 0) {
        delete[] displays;
        displays = new QVDisplayInfo[1] {};
        displays[0].viewport = QVStackViewGetDisplay();
        count = 1;
    }
    int32_t number = 0;
    uint32_t largest = 0;
    for (uint32_t index = 0; index < count; index++) {
        QVRectangle overlap = QVUtilRectangleIntersect(m_rect, displays[index].viewport);
        uint32_t area = uint32_t(overlap.width) * uint32_t(overlap.height);
        if (area > largest) {
            largest = area;
            number = int32_t(index) + 1;
        }
    }
    // An empty rectangle overlaps nothing: its display is the one that holds
    // its centre.
    int32_t x = m_rect.x + m_rect.width / 2;
    int32_t y = m_rect.y + m_rect.height / 2;
    for (uint32_t index = 0; number == 0 && index < count; index++)
        if (QVUtilRectangleContainsPoint(displays[index].viewport, x, y)) number = int32_t(index) + 1;
    delete[] displays;
    return number;
}

void QVStack::SetDocumentFilename(QVStringRef path)
{
    ReplaceString(m_documentFilename, path);
}
