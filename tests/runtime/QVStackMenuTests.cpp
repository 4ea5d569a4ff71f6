// Stacks used as menus: built from controls on one card, scrolled by the
// bands at the window's edges while taller than the window, reporting the
// item a pick or a key chose, and finding the item of an accelerator key
// (through a cascade's submenu too). Buttons are a stand-in here: the
// button services answer names, cascades and accelerators from a table.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVButtonServices.h"
#include "QVInputEvents.h"

#include "QVScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct ItemTraits {
    uint32_t key { 0 };
    uint8_t modifiers { 0 };
    QVObject* submenu { nullptr };
};
std::map<const QVObject*, ItemTraits> g_items;

QVStringRef CopyMenuText(const QVObject& button)
{
    QVStringRef text = nullptr;
    QVStringCreateWithCString(NameOf(button.GetName()).c_str(), &text);
    return text;
}

QVObject* CascadeMenu(const QVObject& button)
{
    auto found = g_items.find(&button);
    return found != g_items.end() ? found->second.submenu : nullptr;
}

bool IsCascade(const QVObject& button)
{
    return CascadeMenu(button) != nullptr;
}

bool Accelerator(const QVObject& button, uint32_t& r_key, uint8_t& r_modifiers)
{
    auto found = g_items.find(&button);
    if (found == g_items.end() || found->second.key == 0) return false;
    r_key = found->second.key;
    r_modifiers = found->second.modifiers;
    return true;
}

// A menu stack of count items 100 by 20 pixels, one below the other, in a
// window 100 by 40 pixels; the button services stand in for buttons.
struct MenuTree {
    explicit MenuTree(const std::vector<const char*>& names)
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        QVScreenSetTestClock(100.0);
        m_savedServices = QVButtonServicesGet();
        QVButtonServices services = m_savedServices;
        services.copy_menu_text = CopyMenuText;
        services.get_cascade_menu = CascadeMenu;
        services.is_cascade = IsCascade;
        services.get_accelerator = Accelerator;
        QVButtonServicesInstall(services);
        stack->SetIdValue(1);
        QVListNode* ring = nullptr;
        int16_t top = 0;
        for (const char* name : names) {
            auto* item = new TestControl;
            item->SetNameFromCString(name);
            item->SetRectValue({ 0, top, 100, 20 });
            item->SetFlagOn(kQVObjectFlagVisible);
            item->AppendTo(ring);
            items.push_back(item);
            top = int16_t(top + 20);
        }
        stack->BuildMenuStack(ring, 100, 40);
        stack->SetMenuNaturalHeight(top);
    }
    ~MenuTree()
    {
        g_items.clear();
        g_modifierState = 0;
        g_mouseObject.SetObject(nullptr);
        QVButtonServicesInstall(m_savedServices);
        delete stack;
        QVScreenClearTestClock();
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    QVStack* stack = new QVStack;
    std::vector<QVControl*> items;

private:
    QVButtonServices m_savedServices {};
    bool m_ownsScreen { false };
};

std::string Text(QVStringRef text)
{
    return text != nullptr ? message_test::TextOf(text) : "<none>";
}

} // namespace

TEST(QVStackMenu, BuildingPutsTheItemsOnOneCard)
{
    MenuTree menu({ "one", "two", "three" });
    QVCard* card = menu.stack->GetCurrentCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(menu.stack->IsScrollingMenu());
    EXPECT_EQ(menu.stack->GetMinWidth(), 100);
    EXPECT_EQ(menu.stack->GetMaxHeight(), 40);
    EXPECT_EQ(menu.stack->GetFlags() & kQVStackFlagResizable, 0u);
    EXPECT_NE(card->GetFlags() & kQVObjectFlagShowBorder, 0u);
    uint32_t previous_id = 0;
    for (QVControl* item : menu.items) {
        EXPECT_NE(card->FindReference(item), nullptr);
        EXPECT_GT(item->GetId(), previous_id) << "each item gets a new id in ring order";
        previous_id = item->GetId();
    }
    // The vertical centre of the n-th item, or the default.
    EXPECT_EQ(menu.stack->SetMenuItemOffset(2, -1), 30);
    EXPECT_EQ(menu.stack->SetMenuItemOffset(4, -1), -1);
    EXPECT_EQ(menu.stack->SetMenuItemOffset(0, 7), 7);
}

TEST(QVStackMenu, TheBandsScrollWhileTheMouseHoldsThem)
{
    MenuTree menu({ "1", "2", "3", "4", "5" });
    QVScreen* screen = QVScreenGet();
    // Inside the bottom band: slow, one item at once and then every 50
    // milliseconds, until the last item's bottom meets the window's.
    menu.stack->MouseMove(50, 30);
    EXPECT_EQ(menu.stack->GetMenuScrollOffset(), -20);
    EXPECT_EQ(menu.stack->GetMenuScrollState(), QVStack::MenuScroll::SlowDown);
    EXPECT_EQ(menu.items[0]->GetRect().y, -20);
    screen->Wait(0.12, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(menu.stack->GetMenuScrollOffset(), -60);
    EXPECT_EQ(menu.stack->GetMenuScrollState(), QVStack::MenuScroll::None);
    // Above the window: fast, back to the top and no further.
    menu.stack->MouseMove(50, -5);
    EXPECT_EQ(menu.stack->GetMenuScrollState(), QVStack::MenuScroll::FastUp);
    screen->Wait(0.05, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(menu.stack->GetMenuScrollOffset(), 0);
    EXPECT_EQ(menu.items[0]->GetRect().y, 0);
    // Between the bands nothing scrolls, and a band let go stops.
    menu.stack->MouseMove(50, 30);
    menu.stack->MouseMove(50, 15);
    EXPECT_EQ(menu.stack->GetMenuScrollState(), QVStack::MenuScroll::None);
    screen->Wait(0.2, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
    EXPECT_EQ(menu.stack->GetMenuScrollOffset(), -20);
}

TEST(QVStackMenu, PicksAndAcceleratorsReportTheirItem)
{
    MenuTree menu({ "more", "save", "open" });
    MenuTree submenu({ "deep" });
    g_items[menu.items[0]] = { 0, 0, submenu.stack };
    g_items[menu.items[1]] = { 's', kQVModifierControl, nullptr };
    g_items[submenu.items[0]] = { 'k', kQVModifierControl, nullptr };
    {
        // The item under the mouse, by its number on the card; a cascade
        // item reports nothing.
        menu.stack->MouseMove(50, 22);
        QVStringRef text = nullptr;
        uint32_t number = 0;
        menu.stack->MenuMouseUp(1, text, number);
        EXPECT_EQ(Text(text), "save");
        EXPECT_EQ(number, 2u);
        menu.stack->MouseMove(50, 10);
        menu.stack->MenuMouseUp(1, text, number);
        EXPECT_EQ(Text(text), "<none>");
    }
    struct Case {
        uint32_t key;
        uint16_t modifiers;
        const char* text;
    };
    const Case kCases[] = {
        { 'S', kQVModifierControl, "save" },
        { 's', kQVModifierOption, "" },
        { 'k', kQVModifierControl, "more|deep" },
        { 'q', kQVModifierControl, "" },
    };
    for (const Case& test : kCases) {
        g_modifierState = test.modifiers;
        QVStringRef text = nullptr;
        bool disabled = true;
        menu.stack->FindAcceleratorItem(test.key, text, disabled);
        EXPECT_EQ(Text(text), test.text) << test.key;
        EXPECT_FALSE(disabled);
    }
    // A disabled item is found and says so.
    menu.items[1]->SetFlagOn(kQVObjectFlagDisabled);
    g_modifierState = kQVModifierControl;
    QVStringRef text = nullptr;
    bool disabled = false;
    menu.stack->FindAcceleratorItem('s', text, disabled);
    EXPECT_EQ(Text(text), "save");
    EXPECT_TRUE(disabled);
}
