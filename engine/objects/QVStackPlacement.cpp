// Where a stack's window goes when it opens in a mode: modal stacks and
// sheets centred on the reference rectangle, menus below, beside or over
// the control that opened them, popups at the mouse, drawers against an
// edge of their owner; and menus kept on the display that holds them.

#include "QVStack.h"

#include "QVObjectDrawing.h"
#include "QVStackView.h"

#include "QVGlobals.h"
#include "QVRectangle.h"
#include "QVScreen.h"

#include <algorithm>
#include <cstdint>

namespace {

// The horizontal codes of the alignment against a reference rectangle.
constexpr uint32_t kLeftOf = 1;
constexpr uint32_t kLeftEdges = 2;
constexpr uint32_t kCentredAcross = 3;
constexpr uint32_t kRightOf = 5;
// The vertical codes.
constexpr uint32_t kAbove = 6;
constexpr uint32_t kTopEdges = 7;
constexpr uint32_t kCentredDown = 8;
constexpr uint32_t kBelow = 10;

// The look and feel under which an option menu opens like a pulldown.
constexpr uint32_t kLookWindows95 = 5;

// A popup opened at this position takes the reference rectangle whole.
constexpr int32_t kPopupAtRect = 1;

// The drawer's edges of its owner.
constexpr int32_t kDrawerRight = 5;
constexpr int32_t kDrawerTop = 7;
constexpr int32_t kDrawerBottom = 8;
// How far a drawer stands off its owner's side edges, and off its top and
// bottom (the title bar).
constexpr int16_t kDrawerSideGap = 18;
constexpr int16_t kDrawerEndGap = 25;

// A menu keeps this far inside its display's edges.
constexpr int32_t kDisplayMargin = 8;
// A cascade opens this far up and in from the item it hangs from.
constexpr int16_t kCascadeInset = 4;
constexpr int32_t kCascadeTooTallGap = 2;

int32_t Bottom(const QVRectangle& rect)
{
    return int32_t(rect.y) + rect.height;
}

int32_t Right(const QVRectangle& rect)
{
    return int32_t(rect.x) + rect.width;
}

// The display that holds most of the rectangle, else the one nearest its
// centre; the headless screen lists none, and the view's one display stands
// for them.
QVRectangle DisplayFor(const QVRectangle& rect)
{
    QVScreen* screen = QVScreenGet();
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    if (screen == nullptr || !screen->EnumerateDisplays(false, displays, count) || count == 0) {
        delete[] displays;
        return QVStackViewGetDisplay();
    }
    QVRectangle best = displays[0].viewport;
    uint32_t largest = 0;
    int64_t nearest = INT64_MAX;
    int32_t cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    for (uint32_t index = 0; index < count; index++) {
        const QVRectangle& viewport = displays[index].viewport;
        QVRectangle overlap = QVUtilRectangleIntersect(rect, viewport);
        uint32_t area = uint32_t(overlap.width) * overlap.height;
        int64_t dx = cx - (viewport.x + viewport.width / 2);
        int64_t dy = cy - (viewport.y + viewport.height / 2);
        int64_t distance = dx * dx + dy * dy;
        if (area > largest || (largest == 0 && area == 0 && distance < nearest)) {
            best = viewport;
            largest = area;
            nearest = distance;
        }
    }
    delete[] displays;
    return best;
}

// The mouse in screen coordinates: from the stack it is over when there is
// one, else as the screen has it.
QVPoint MouseOnScreen()
{
    auto* stack = g_mouseStack.GetObject();
    if (stack != nullptr && stack->GetType() == kQVObjectTypeStack)
        return static_cast<QVStack*>(stack)->StackToGlobalPoint(g_mousePoint);
    int16_t x = 0, y = 0;
    if (QVScreen* screen = QVScreenGet()) screen->CallQueryMouse(x, y);
    return { x, y };
}

bool OpensLikePulldown(uint32_t mode)
{
    return mode == kQVStackModePulldown || mode == kQVStackModeComboList
        || mode == kQVStackModeTooltip
        || (mode == kQVStackModeOption && g_properties.look_and_feel == kLookWindows95);
}

} // namespace

void QVStack::PlaceForMode(const QVRectangle& reference, uint32_t mode, QVStack* owner, int32_t position)
{
    QVRectangle rect = m_rect;
    QVRectangle from = reference;
    switch (mode) {
    case kQVStackModeModal:
    case kQVStackModeSheet:
    case kQVStackModeLast:
        rect = QVObjectAlignRectangle(rect, from, kCentredAcross, kCentredDown);
        break;
    case kQVStackModePopup:
        if (position == kPopupAtRect) {
            rect = reference;
            break;
        }
        {
            QVPoint mouse = MouseOnScreen();
            rect = QVObjectAlignRectangle(rect, { mouse.x, mouse.y, 1, 1 }, kLeftEdges, kTopEdges);
        }
        break;
    case kQVStackModeCascade:
        from.x = int16_t(from.x - kCascadeInset);
        from.y = int16_t(from.y - kCascadeInset);
        rect = QVObjectAlignRectangle(rect, from, kRightOf, kTopEdges);
        break;
    case kQVStackModeDrawer:
        if (owner == nullptr) break;
        // A drawer is never longer than the owner's side it opens from.
        if (position == kDrawerTop || position == kDrawerBottom)
            rect.width = std::min(rect.width, owner->GetRect().width);
        else
            rect.height = std::min(rect.height, owner->GetRect().height);
        switch (position) {
        case kDrawerRight:
            from.width = uint16_t(from.width + kDrawerSideGap);
            rect = QVObjectAlignRectangle(rect, from, kRightOf, kCentredDown);
            break;
        case kDrawerTop:
            from.y = int16_t(from.y - kDrawerEndGap);
            from.height = uint16_t(from.height + kDrawerEndGap);
            rect = QVObjectAlignRectangle(rect, from, kCentredAcross, kAbove);
            break;
        case kDrawerBottom:
            from.y = int16_t(from.y + kDrawerEndGap);
            rect = QVObjectAlignRectangle(rect, from, kCentredAcross, kBelow);
            break;
        default:
            from.x = int16_t(from.x - kDrawerSideGap);
            rect = QVObjectAlignRectangle(rect, from, kLeftOf, kCentredDown);
            break;
        }
        break;
    default:
        if (OpensLikePulldown(mode)) {
            rect = QVObjectAlignRectangle(rect, from, kLeftEdges, kBelow);
            // Above the control when the display has no room below it and
            // room above.
            QVRectangle centre { int16_t(from.x + from.width / 2), int16_t(from.y + from.height / 2), 1, 1 };
            QVRectangle display = DisplayFor(centre);
            bool no_room_below = Bottom(display) - kDisplayMargin < Bottom(from) + rect.height;
            bool room_above = int32_t(display.y) + kDisplayMargin < int32_t(from.y) - rect.height;
            if (no_room_below && room_above)
                rect = QVObjectAlignRectangle(rect, from, kLeftEdges, kAbove);
        } else if (mode == kQVStackModeOption) {
            // The item the button shows lies over the button.
            from.y = int16_t(from.y + from.height / 2 - m_menu.item_offset);
            from.height = 0;
            rect = QVObjectAlignRectangle(rect, from, kCentredAcross, kTopEdges);
        }
        break;
    }
    m_rect = rect;
}

void QVStack::KeepMenuOnDisplay(const QVRectangle& reference, uint32_t mode)
{
    bool menu = mode == kQVStackModePulldown || mode == kQVStackModePopup
        || mode == kQVStackModeCascade
        || (mode == kQVStackModeOption && g_properties.look_and_feel != kLookWindows95);
    if (!menu) return;
    const QVRectangle display = DisplayFor(m_rect);
    if (m_menu.scrolling && m_menu.natural_height == 0) m_menu.natural_height = m_rect.height;
    QVRectangle rect = m_rect;
    int32_t top = std::max(int32_t(rect.y), int32_t(display.y) + kDisplayMargin);
    int32_t height = rect.height;
    bool too_tall = false;
    if (top + height > Bottom(display) - kDisplayMargin) {
        too_tall = true;
        if (int32_t(display.height) - 2 * kDisplayMargin < height) {
            top = int32_t(display.y) + kDisplayMargin;
            height = int32_t(display.height) - 2 * kDisplayMargin;
        } else {
            top = Bottom(display) - kDisplayMargin - height;
        }
    }
    int32_t left = std::max(int32_t(rect.x), int32_t(display.x) + kDisplayMargin);
    if (left + int32_t(rect.width) > Right(display) - kDisplayMargin)
        left = Right(display) - kDisplayMargin - rect.width;
    bool left_moved = left != rect.x;
    int32_t display_centre = int32_t(display.y) + display.height / 2;
    if (too_tall && mode != kQVStackModePopup) {
        // A menu too tall for its place opens from the control towards
        // the larger part of the display.
        if (reference.y < display_centre) {
            int32_t bottom = top + height;
            top = Bottom(reference);
            height = std::max(0, bottom - top);
        } else {
            top = int32_t(reference.y) - height;
            if (top < int32_t(display.y) + kDisplayMargin) {
                top = int32_t(display.y) + kDisplayMargin;
                height = std::max(0, int32_t(reference.y) - top);
            }
        }
    }
    rect.x = int16_t(left);
    rect.y = int16_t(top);
    rect.height = uint16_t(height);
    if (mode == kQVStackModeCascade && left_moved) {
        // A cascade pushed back over its item opens on the item's other
        // side.
        QVRectangle from = reference;
        from.x = int16_t(from.x + kCascadeInset);
        from.y = int16_t(from.y - kCascadeInset);
        rect.x = QVObjectAlignRectangle(rect, from, kLeftOf, kTopEdges).x;
        if (too_tall)
            rect.y = int16_t(reference.y < display_centre ? reference.y - kCascadeTooTallGap
                                                          : rect.y + reference.height + kCascadeTooTallGap);
    }
    m_rect = rect;
    if (m_menu.scrolling) {
        m_minHeight = rect.height;
        m_maxHeight = rect.height;
    }
}
