// Radio groups through a stand-in of the button class: a radio-style button
// pressed or hilited in a group with radioBehavior unhilites the group's
// other radio-style buttons on that card, and the first hilited button
// skips the one a press is going to.

#include "GroupTreeTestSupport.h"

#include "QVButtonServices.h"
#include "QVInputEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using font_test::GroupTree;

// The stand-in's hilites by button and card, and the buttons that are not
// of the radio style.
std::map<std::pair<const QVObject*, uint32_t>, bool> s_hilites;
std::set<const QVObject*> s_plainButtons;

QVButtonServices StandIn()
{
    QVButtonServices services {};
    services.get_hilite = [](const QVObject& button, uint32_t card_id) {
        auto found = s_hilites.find({ &button, card_id });
        return found != s_hilites.end() && found->second;
    };
    services.set_hilite = [](QVObject& button, uint32_t card_id, bool hilite) {
        s_hilites[{ &button, card_id }] = hilite;
    };
    services.is_radio_style = [](const QVObject& button) { return s_plainButtons.count(&button) == 0; };
    return services;
}

// A radio button as the button class makes one: held while pressed, and
// hilited by its own release.
class RadioButton : public TestControl {
public:
    bool MouseDown(uint32_t) override
    {
        m_stateFlags |= kQVControlStateHeld;
        return true;
    }
    bool MouseUp(uint32_t, bool) override
    {
        m_stateFlags &= ~kQVControlStateHeld;
        QVObject* card = GetCard(0);
        s_hilites[{ this, card != nullptr ? card->GetId() : 0 }] = true;
        return true;
    }
};

// The tree's group holds its plain child (a button not of the radio style)
// and two radio buttons beside it, with radioBehavior.
struct RadioTree {
    RadioTree()
    {
        m_savedServices = QVButtonServicesGet();
        QVButtonServicesInstall(StandIn());
        m_savedTool = g_properties.tool;
        g_properties.tool = uint32_t(QVTool::Browse);
        for (int index = 0; index < 2; index++) {
            auto* button = new RadioButton;
            button->SetIdValue(tree.stack->NewObjectId());
            button->SetRectValue({ int16_t(70 + 50 * index), 20, 40, 40 });
            button->SetParent(tree.group);
            button->AppendTo(tree.group->ChildrenRing());
            radios[index] = button;
        }
        s_plainButtons.insert(tree.child);
        tree.group->SetFlagOn(kQVGroupFlagRadioBehavior);
        tree.Open();
        tree.group->Refit();
        cardId = tree.card->GetId();
    }
    ~RadioTree()
    {
        g_mouseButtonState = 0;
        g_mouseObject.SetObject(nullptr);
        g_properties.tool = m_savedTool;
        QVButtonServicesInstall(m_savedServices);
        s_hilites.clear();
        s_plainButtons.clear();
    }
    RadioTree(const RadioTree&) = delete;
    RadioTree& operator=(const RadioTree&) = delete;

    bool Hilited(const QVObject* button) const { return StandIn().get_hilite(*button, cardId); }
    void Hilite(QVObject* button) { s_hilites[{ button, cardId }] = true; }
    // A click through the card's own tracking at the point.
    void Click(int32_t x, int32_t y)
    {
        tree.card->MouseMove(x, y);
        g_mouseButtonState = 1;
        tree.card->MouseDown(1);
        g_mouseButtonState = 0;
        tree.card->MouseUp(1, false);
    }

    GroupTree tree;
    RadioButton* radios[2] {};
    uint32_t cardId { 0 };

private:
    QVButtonServices m_savedServices {};
    uint32_t m_savedTool { 0 };
};

} // namespace

TEST(QVGroupRadio, AClickedRadioButtonUnhilitesTheOtherRadioButtons)
{
    RadioTree radio;
    radio.Hilite(radio.radios[0]);
    radio.Hilite(radio.tree.child);
    radio.Click(130, 30);
    EXPECT_TRUE(radio.Hilited(radio.radios[1]));
    EXPECT_FALSE(radio.Hilited(radio.radios[0]));
    // A button of another style keeps its hilite.
    EXPECT_TRUE(radio.Hilited(radio.tree.child));
    // Back to the first.
    radio.Click(80, 30);
    EXPECT_TRUE(radio.Hilited(radio.radios[0]));
    EXPECT_FALSE(radio.Hilited(radio.radios[1]));
}

TEST(QVGroupRadio, NothingChangesWithoutRadioBehaviorOrAHiliteOrPress)
{
    RadioTree radio;
    radio.Hilite(radio.radios[0]);
    // Neither hilited nor pressed: the others stay.
    radio.tree.group->ApplyRadioBehavior(radio.cardId, *radio.radios[1]);
    EXPECT_TRUE(radio.Hilited(radio.radios[0]));
    // Another card's hilite is that card's.
    radio.radios[1]->MouseUp(1, false);
    radio.tree.group->ApplyRadioBehavior(radio.cardId + 1, *radio.radios[1]);
    EXPECT_TRUE(radio.Hilited(radio.radios[0]));
    // Without radioBehavior both stay hilited.
    radio.tree.group->SetFlagOff(kQVGroupFlagRadioBehavior);
    radio.Click(130, 30);
    EXPECT_TRUE(radio.Hilited(radio.radios[0]));
    EXPECT_TRUE(radio.Hilited(radio.radios[1]));
    // The plain button is no radio button: it unhilites nothing.
    radio.tree.group->SetFlagOn(kQVGroupFlagRadioBehavior);
    radio.Hilite(radio.tree.child);
    radio.tree.group->ApplyRadioBehavior(radio.cardId, *radio.tree.child);
    EXPECT_TRUE(radio.Hilited(radio.radios[0]));
}

TEST(QVGroupRadio, TheFirstHilitedButtonSkipsTheOneBeingPressed)
{
    RadioTree radio;
    uint32_t position = 0;
    EXPECT_EQ(radio.tree.group->FirstHilitedButton(radio.cardId, position), nullptr);
    EXPECT_EQ(position, 0u);
    radio.Hilite(radio.radios[0]);
    radio.Hilite(radio.radios[1]);
    EXPECT_EQ(radio.tree.group->FirstHilitedButton(radio.cardId, position), radio.radios[0]);
    EXPECT_EQ(position, 2u);
    // Pressing the first: it is counted, not asked.
    radio.tree.card->MouseMove(80, 30);
    g_mouseButtonState = 1;
    radio.tree.card->MouseDown(1);
    EXPECT_EQ(radio.tree.group->FirstHilitedButton(radio.cardId, position), radio.radios[1]);
    EXPECT_EQ(position, 3u);
    g_mouseButtonState = 0;
    radio.tree.card->MouseUp(1, false);
}
