// Buttons on an open card under the mouse and the keyboard: presses, moves
// out and back, and releases per style and look with the messages they send
// and the hilite, visited and armed states they leave; radio families and
// groups keeping one hilite; hilites per card and shared; space, Return and
// the default button; mnemonics and accelerators; and the button tool.

#include "ControlCardTestSupport.h"
#include "FakeTheme.h"
#include "RecordTestSupport.h"

#include "GraphicsGolden.h"
#include "ImagingTestSupport.h"
#include "QVButton.h"
#include "QVControls.h"
#include "QVGraphic.h"
#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVGLayerInternal.h"
#include "QVGraphicsContext.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVField.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVSelectionServices.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using screen_test::Output;

constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;

std::string RecordingScript()
{
    return screen_test::Recording({ "mouseDown", "mouseUp", "mouseRelease" })
        + "on focusIn\n  put \"focusIn\"\nend focusIn\n"
        + "on focusOut\n  put \"focusOut\"\nend focusOut\n";
}

// An open stack whose card shows buttons 80 by 24 in a row from (10, 10),
// each recording its messages.
struct ButtonCard : ControlCardScene {
    explicit ButtonCard(uint32_t count, uint32_t look = kLookWindows95)
        : ControlCardScene(look)
    {
        for (uint32_t index = 0; index < count; index++) {
            auto* button = new QVButton;
            button->SetNameFromCString(("b" + std::to_string(index + 1)).c_str());
            Place(*button, { int16_t(10 + 90 * index), 10, 80, 24 }, RecordingScript());
            buttons.push_back(button);
        }
    }

    QVPoint Centre(uint32_t index) const
    {
        const QVRectangle r = buttons[index]->GetRect();
        return { int16_t(r.x + r.width / 2), int16_t(r.y + r.height / 2) };
    }
    void Press(uint32_t index, uint32_t mouse = 1)
    {
        g_mousePoint = Centre(index);
        g_mouseButtonState = uint16_t(g_mouseButtonState | (1u << (mouse - 1)));
        buttons[index]->MouseDown(mouse);
    }
    void MoveTo(uint32_t index, QVPoint point)
    {
        g_mousePoint = point;
        buttons[index]->MouseMove(point.x, point.y);
    }
    void Release(uint32_t index, uint32_t mouse = 1)
    {
        g_mouseButtonState = uint16_t(g_mouseButtonState & ~(1u << (mouse - 1)));
        buttons[index]->MouseUp(mouse, false);
    }
    void Click(uint32_t index)
    {
        Press(index);
        Release(index);
    }

    std::vector<QVButton*> buttons;
};

constexpr QVPoint kOutside { 300, 200 };

// A press, a move out and back (or not), and a release, inside or outside.
struct ClickCase {
    const char* what;
    uint32_t look;
    uint32_t style;
    bool hilited_before;
    bool move_out_and_back;
    bool release_inside;
    // The hilite after the press, after the move out, and at the end.
    bool at_press;
    bool outside;
    bool at_end;
    const char* messages;
};

const ClickCase kClicks[] = {
    { "push button: hilited while held inside, unhilited after", kLookWindows95,
        kQVButtonStyleStandard, false, true, true, true, false, false, "mouseDown 1|mouseUp 1" },
    { "push button released outside", kLookWindows95, kQVButtonStyleStandard, false, false, false,
        true, true, false, "mouseDown 1|mouseRelease 1" },
    { "Motif push button", kLookMotif, kQVButtonStyleStandard, false, true, true, true, false,
        false, "mouseDown 1|mouseUp 1" },
    { "Windows 95 checkbox: toggles at the release inside", kLookWindows95, kQVButtonStyleCheckbox,
        false, true, true, false, false, true, "mouseDown 1|mouseUp 1" },
    { "Windows 95 checkbox released outside: unchanged", kLookWindows95, kQVButtonStyleCheckbox,
        false, false, false, false, false, false, "mouseDown 1|mouseRelease 1" },
    { "Windows 95 checkbox turned off", kLookWindows95, kQVButtonStyleCheckbox, true, false, true,
        true, true, false, "mouseDown 1|mouseUp 1" },
    { "Motif checkbox: toggles at the press and keeps it", kLookMotif, kQVButtonStyleCheckbox,
        false, true, true, true, false, true, "mouseDown 1|mouseUp 1" },
    { "Macintosh checkbox", kLookMacintosh, kQVButtonStyleCheckbox, false, false, true, false,
        false, true, "mouseDown 1|mouseUp 1" },
    { "Windows 95 radio button: hilited at the release", kLookWindows95, kQVButtonStyleRadio, false,
        false, true, false, false, true, "mouseDown 1|mouseUp 1" },
    { "a hilited radio button pressed again stays hilited", kLookMotif, kQVButtonStyleRadio, true,
        true, true, true, true, true, "mouseDown 1|mouseUp 1" },
};

TEST(ButtonClicks, EachClickLeavesItsHiliteAndSendsItsMessages)
{
    for (const ClickCase& click : kClicks) {
        SCOPED_TRACE(click.what);
        ButtonCard scene(1, click.look);
        QVButton& button = *scene.buttons[0];
        button.SetStyleValue(click.style);
        scene.Open();
        button.SetHilite(0, click.hilited_before ? QVButtonHilite::On : QVButtonHilite::Off);
        Output output;
        scene.Press(0);
        EXPECT_EQ(button.IsHilited(), click.at_press);
        if (click.move_out_and_back) {
            scene.MoveTo(0, kOutside);
            EXPECT_EQ(button.IsHilited(), click.outside);
            scene.MoveTo(0, scene.Centre(0));
            EXPECT_EQ(button.IsHilited(), click.at_press);
        }
        if (!click.release_inside) scene.MoveTo(0, kOutside);
        scene.Release(0);
        EXPECT_EQ(button.IsHilited(), click.at_end);
        EXPECT_EQ(button.GetHilite(0), click.at_end);
        // Outside the Macintosh look the press takes the key focus first.
        const std::string focus = click.look != kLookMacintosh ? "focusIn|" : "";
        EXPECT_EQ(output.Text(), focus + click.messages);
        EXPECT_EQ(button.InState(kQVButtonStateVisited), click.release_inside);
        EXPECT_FALSE(button.InState(kQVControlStateHeld));
    }
}

TEST(ButtonClicks, AClickOnTheCardReachesTheButtonUnderTheMouse)
{
    // Through the card, as the stack hands on a window's events: the move
    // makes the button the mouse control, the press and release go to it.
    ButtonCard scene(2);
    scene.Open();
    Output output;
    const QVPoint centre = scene.Centre(1);
    g_mousePoint = centre;
    scene.card->MouseMove(centre.x, centre.y);
    EXPECT_EQ(scene.card->GetMouseFocusObject(), scene.buttons[1]);
    g_mouseButtonState = 1;
    scene.card->MouseDown(1);
    EXPECT_TRUE(scene.buttons[1]->IsHilited());
    g_mouseButtonState = 0;
    scene.card->MouseUp(1, false);
    EXPECT_FALSE(scene.buttons[1]->IsHilited());
    EXPECT_TRUE(scene.buttons[1]->InState(kQVButtonStateVisited));
    EXPECT_FALSE(scene.buttons[0]->InState(kQVButtonStateVisited));
    EXPECT_EQ(output.Text(), "focusIn|mouseDown 1|mouseUp 1");
}

TEST(ButtonClicks, OtherMouseButtonsOnlySendTheirMessages)
{
    ButtonCard scene(1);
    QVButton& button = *scene.buttons[0];
    scene.Open();
    Output output;
    scene.Press(0, 3);
    scene.Release(0, 3);
    EXPECT_EQ(output.Text(), "mouseDown 3|mouseUp 3");
    EXPECT_FALSE(button.IsHilited());
    // A second button while the first is held on an autoArm button: one
    // more "mouseDown", nothing else.
    button.SetFlagOn(kQVButtonFlagAutoArm);
    scene.Press(0);
    const bool hilite = button.IsHilited();
    Output second;
    scene.Press(0, 3);
    EXPECT_EQ(second.Text(), "mouseDown 3");
    EXPECT_EQ(button.IsHilited(), hilite);
    EXPECT_TRUE(button.InState(kQVControlStateHeld));
}

TEST(ButtonFamilies, OneHiliteInAFamilyOfTheSameOwner)
{
    ButtonCard scene(4, kLookMotif);
    for (uint32_t index = 0; index < 3; index++) {
        scene.buttons[index]->SetStyleValue(kQVButtonStyleRadio);
        scene.buttons[index]->SetFamilyValue(3);
    }
    // Another family's button is left alone.
    scene.buttons[3]->SetStyleValue(kQVButtonStyleCheckbox);
    scene.buttons[3]->SetFamilyValue(4);
    scene.Open();
    scene.buttons[3]->SetHilite(0, QVButtonHilite::On);
    auto hilites = [&] {
        std::string text;
        for (QVButton* button : scene.buttons)
            text += button->IsHilited() ? '1' : '0';
        return text;
    };
    scene.Click(0);
    EXPECT_EQ(hilites(), "1001");
    scene.Click(1);
    EXPECT_EQ(hilites(), "0101");
    scene.Click(1);
    EXPECT_EQ(hilites(), "0101");
    // A radio button of the family with autoHilite clear still takes part:
    // hilited at the press, the family unhilited at the release.
    QVButton& plain = *scene.buttons[2];
    plain.SetFlagOff(kQVButtonFlagAutoHilite);
    scene.Press(2);
    EXPECT_EQ(hilites(), "0111");
    scene.Release(2);
    EXPECT_EQ(hilites(), "0011");
}

TEST(ButtonFamilies, ARadioGroupKeepsOneHiliteOnActivation)
{
    ButtonCard scene(0);
    auto* group = new QVGroup;
    group->SetIdValue(scene.stack->NewObjectId());
    group->SetParent(scene.stack);
    group->SetFlagOn(kQVGroupFlagRadioBehavior);
    scene.stack->AddControl(group);
    scene.card->AppendReference(group->GetId());
    std::vector<QVButton*> radios;
    for (int index = 0; index < 3; index++) {
        auto* button = new QVButton;
        button->SetIdValue(scene.stack->NewObjectId());
        button->SetRectValue({ int16_t(10 + 90 * index), 10, 80, 24 });
        button->SetStyleValue(kQVButtonStyleRadio);
        button->SetParent(group);
        button->AppendTo(group->ChildrenRing());
        radios.push_back(button);
    }
    scene.Open();
    Output output;
    radios[0]->Activate(nullptr, ' ');
    radios[2]->Activate(nullptr, ' ');
    EXPECT_FALSE(radios[0]->IsHilited());
    EXPECT_TRUE(radios[2]->IsHilited());
    EXPECT_EQ(output.Text(), "");
    uint32_t position = 0;
    EXPECT_EQ(group->FirstHilitedButton(scene.card->GetId(), position), radios[2]);
    EXPECT_EQ(position, 3u);
}

TEST(ButtonHilites, PerCardUnlessShared)
{
    ButtonCard scene(2);
    QVButton& own = *scene.buttons[0];
    own.SetStyleValue(kQVButtonStyleRadio); // clears sharedHilite
    QVButton& shared = *scene.buttons[1];
    scene.Open();
    const uint32_t card = scene.card->GetId();
    own.SetHilite(0, QVButtonHilite::On);
    shared.SetHilite(0, QVButtonHilite::On);
    EXPECT_TRUE(own.GetHilite(card));
    EXPECT_FALSE(own.GetHilite(card + 100));
    EXPECT_TRUE(shared.GetHilite(card + 100));
    EXPECT_EQ(shared.CountCardData(), 1u);
    // Another card's hilite changes only that card's record.
    EXPECT_FALSE(own.SetHilite(card + 100, QVButtonHilite::On));
    EXPECT_TRUE(own.IsHilited());
    own.SetHilite(card, QVButtonHilite::Off);
    EXPECT_FALSE(own.IsHilited());
    EXPECT_TRUE(own.GetHilite(card + 100));
    // Mixed shows as the mixed state and is stored as true.
    own.SetHilite(0, QVButtonHilite::Mixed);
    EXPECT_TRUE(own.InState(kQVButtonStateMixed));
    EXPECT_FALSE(own.IsHilited());
    EXPECT_TRUE(own.GetHilite(card));
    // A reset keeps one record, for the current card.
    own.ResetCardData();
    EXPECT_EQ(own.CountCardData(), 1u);
    // Records for cards that do not show the button go.
    own.SetHilite(card + 100, QVButtonHilite::On);
    own.PurgeCardData();
    EXPECT_EQ(own.CountCardData(), 1u);
    EXPECT_TRUE(own.GetHilite(card));
}

struct KeyCase {
    const char* what;
    const char* text;
    uint32_t key;
    uint16_t modifiers;
    bool make_default;
    const char* messages;
};

const KeyCase kKeys[] = {
    { "space clicks", " ", ' ', 0, false, "mouseUp 1" },
    { "alt and space do not", " ", ' ', kQVModifierOption, false, "" },
    { "Return clicks the armed (focused) button", "\r", kQVKeyReturn, 0, false, "mouseUp 1" },
    { "keypad Enter too", "\r", kQVKeyEnter, 0, false, "mouseUp 1" },
    { "a letter does nothing", "x", 'x', 0, false, "" },
};

TEST(ButtonKeys, SpaceAndReturnActivate)
{
    for (const KeyCase& key : kKeys) {
        SCOPED_TRACE(key.what);
        ButtonCard scene(1);
        QVButton& button = *scene.buttons[0];
        scene.Open();
        Output output;
        button.FocusIn();
        EXPECT_TRUE(button.IsFocused());
        g_modifierState = key.modifiers;
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(key.text, &text));
        button.KeyDown(text, key.key);
        QVValueRelease(text);
        g_modifierState = 0;
        EXPECT_EQ(
            output.Text(), std::string("focusIn") + (*key.messages != 0 ? "|" : "") + key.messages);
        // A click by key flashes the hilite and leaves it off.
        EXPECT_FALSE(button.IsHilited());
    }
    // Return does nothing to a button neither armed nor the default.
    ButtonCard scene(1);
    scene.Open();
    Output output;
    scene.buttons[0]->KeyDown(QVSTR("\r"), kQVKeyReturn);
    EXPECT_EQ(output.Text(), "");
    scene.buttons[0]->KeyDown(QVSTR(" "), ' ');
    EXPECT_EQ(output.Text(), "mouseUp 1");
}

TEST(ButtonKeys, TheDefaultButtonTakesReturnFromTheStack)
{
    ButtonCard scene(2);
    scene.buttons[1]->SetFlagOn(kQVButtonFlagDefault);
    scene.Open();
    EXPECT_EQ(scene.card->GetDefaultButton(), scene.buttons[1]);
    EXPECT_TRUE(scene.buttons[1]->InState(kQVButtonStateActiveDefault));
    EXPECT_EQ(scene.buttons[1]->GetFocusBorderWidth(), 1u);
    Output output;
    scene.stack->KeyDown(QVSTR("\r"), kQVKeyReturn);
    EXPECT_EQ(output.Text(), "mouseUp 1");
    // A checkbox clicked by key keeps its new hilite; a disabled button
    // does nothing.
    scene.buttons[0]->SetStyleValue(kQVButtonStyleCheckbox);
    scene.buttons[0]->Activate(nullptr, ' ');
    EXPECT_TRUE(scene.buttons[0]->IsHilited());
    scene.buttons[0]->SetFlagOn(kQVObjectFlagDisabled);
    Output none;
    scene.buttons[0]->Activate(nullptr, ' ');
    EXPECT_EQ(none.Text(), "");
    EXPECT_TRUE(scene.buttons[0]->IsHilited());
    // Closed, it is no longer the card's default.
    scene.stack->Close();
    EXPECT_EQ(scene.card->GetDefaultButton(), nullptr);
}

TEST(ButtonKeys, MnemonicsAndAcceleratorsFindTheirButton)
{
    ButtonCard scene(2);
    scene.buttons[0]->SetMnemonic(2); // "b1": the "1"
    scene.buttons[1]->SetAccelerator('k', kQVModifierControl);
    scene.Open();
    QVStringRef one = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("1", &one));
    EXPECT_EQ(scene.stack->FindMnemonic(one), scene.buttons[0]);
    QVValueRelease(one);
    EXPECT_EQ(QVOpenStacks().CountAccelerators(), 1u);
    scene.stack->Close();
    EXPECT_EQ(QVOpenStacks().CountAccelerators(), 0u);
    ASSERT_TRUE(QVStringCreateWithCString("1", &one));
    EXPECT_EQ(scene.stack->FindMnemonic(one), nullptr);
    QVValueRelease(one);
}

TEST(ButtonFocus, FocusArmsAndMacintoshDeclinesTraversal)
{
    ButtonCard scene(1, kLookMacintosh);
    QVButton& button = *scene.buttons[0];
    scene.Open();
    EXPECT_FALSE(button.FocusNext());
    g_properties.look_and_feel = kLookMotif;
    EXPECT_TRUE(button.FocusNext());
    Output output;
    button.FocusIn();
    EXPECT_TRUE(button.InState(kQVButtonStateArmed));
    EXPECT_EQ(button.GetFocusBorderWidth(), uint32_t(kQVButtonMotifFocusWidth));
    EXPECT_FALSE(button.FocusNext());
    button.FocusOut();
    EXPECT_FALSE(button.InState(kQVButtonStateArmed));
    EXPECT_EQ(output.Text(), "focusIn|focusOut");
}

TEST(ButtonTools, TheButtonToolCopiesTheTemplateAndThePointerToolEdits)
{
    ButtonCard scene(1);
    QVObject* saved = g_templates.button;
    g_templates.button = QVControlsMakeTemplate(kQVObjectTypeButton);
    ASSERT_NE(g_templates.button, nullptr);
    static_cast<QVButton*>(g_templates.button)->SetFamilyValue(6);
    auto make = QVSelectionServicesGet().make_from_template;
    ASSERT_NE(make, nullptr);
    QVControl* made = make(uint32_t(QVTool::Button), *scene.stack);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), kQVObjectTypeButton);
    EXPECT_EQ(QVButtonOf(made)->GetFamily(), 6);
    EXPECT_EQ(made->GetFlags() & kQVButtonFlagsNew, kQVButtonFlagsNew);
    delete made;
    delete g_templates.button;
    g_templates.button = saved;
    // Under the pointer tool a press edits: no hilite.
    scene.Open();
    g_properties.tool = uint32_t(QVTool::Pointer);
    scene.Press(0);
    EXPECT_FALSE(scene.buttons[0]->IsHilited());
    scene.Release(0);
    EXPECT_FALSE(scene.buttons[0]->IsHilited());
}

TEST(ButtonTabs, APressPicksATabAtOnceOrAtTheReleaseOnTheMacintosh)
{
    for (uint32_t look : { kLookWindows95, kLookMacintosh }) {
        SCOPED_TRACE(look);
        ButtonCard scene(1, look);
        QVButton& tabs = *scene.buttons[0];
        tabs.SetRectValue({ 10, 10, 240, 60 });
        tabs.SetStyleValue(kQVButtonStyleMenu);
        tabs.SetMenuModeValue(kQVButtonMenuTabbed);
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString("One\nTwo\n(Off", &text));
        tabs.SetMenuTextValue(text);
        QVValueRelease(text);
        screen_test::SetScript(&tabs,
            RecordingScript() + "on menuPick a, b\n  put \"menuPick\" && a && b\nend menuPick\n");
        scene.Open();
        // The first x of each tab, as the hit test finds them.
        int16_t starts[3] = { -1, -1, -1 };
        for (int16_t x = 10; x < 250; x++) {
            const int32_t tab = tabs.TabAtPoint(x);
            if (tab >= 0 && tab < 3 && starts[tab] < 0) starts[tab] = x;
        }
        ASSERT_GT(starts[1], starts[0]);
        ASSERT_GT(starts[2], starts[1]);
        EXPECT_EQ(tabs.TabAtPoint(starts[0] - 1), -1);
        auto click = [&](int16_t x) {
            g_mousePoint = { int16_t(x + 2), 15 };
            g_mouseButtonState = 1;
            tabs.MouseDown(1);
            const uint16_t history = tabs.GetMenuHistory();
            g_mouseButtonState = 0;
            tabs.MouseUp(1, false);
            return history;
        };
        Output output;
        const uint16_t at_press = click(starts[1]);
        EXPECT_EQ(at_press, look == kLookMacintosh ? 1 : 2);
        EXPECT_EQ(tabs.GetMenuHistory(), 2);
        // The chosen tab and a disabled one pick nothing.
        click(starts[1]);
        click(starts[2]);
        EXPECT_EQ(tabs.GetMenuHistory(), 2);
        // On the Macintosh the release that picks a tab is all the release
        // does.
        EXPECT_EQ(output.Text(),
            look == kLookMacintosh ? "mouseDown 1|menuPick Two One|mouseDown 1|mouseDown 1"
                                   : "mouseDown 1|menuPick Two One|mouseUp 1|mouseDown 1|mouseUp "
                                     "1|mouseDown 1|mouseUp 1");
    }
}

TEST(ButtonIcons, TheStateChoosesTheIconImageAndItDraws)
{
    ButtonCard scene(1);
    QVButton& button = *scene.buttons[0];
    // Two images of the stack, 8 by 8, red and blue.
    std::vector<QVImage*> images;
    for (uint32_t colour : { 0xFFFF0000u, 0xFF0000FFu }) {
        auto* image = new QVImage;
        image->SetIdValue(scene.stack->NewObjectId());
        image->SetRectValue({ 0, 0, 8, 8 });
        image->SetParent(scene.stack);
        OwnedBitmap bitmap = MakeBitmap(8, 8, std::vector<uint32_t>(64, colour));
        QVImageCompressedData* record = nullptr;
        ASSERT_TRUE(QVImageCompress(bitmap.get(), record));
        QVImageRep* rep = nullptr;
        ASSERT_TRUE(QVImageRepCreateWithCompressedData(record, rep));
        QVImageCompressedDataDestroy(record);
        image->SetRep(rep);
        rep->Release();
        scene.stack->AddControl(image);
        images.push_back(image);
    }
    button.SetIconId(kQVButtonIconPlain, images[0]->GetId());
    button.SetIconId(kQVButtonIconHilited, images[1]->GetId());
    button.SetFlagOn(kQVButtonFlagShowIcon);
    button.SetFlagOff(kQVButtonFlagShowName);
    scene.Open();
    EXPECT_EQ(button.GetCurrentIcon(), images[0]);
    button.SetHiliteAndRedraw(0, QVButtonHilite::On);
    EXPECT_EQ(button.GetCurrentIcon(), images[1]);
    // Drawn centred in the button: (50, 22), with the paint hooks a screen
    // installs.
    QVGLayerInstallHooks();
    std::vector<uint32_t> pixels(400 * 100, 0xFFFFFFFF);
    auto context = std::unique_ptr<QVGraphicsContext>(
        QVGraphicsContext::CreateWithPixels(400, 100, 1600, pixels.data(), kQVGHasAlpha));
    button.SetHiliteAndRedraw(0, QVButtonHilite::Off);
    button.SetFlagOff(kQVObjectFlagOpaque | kQVObjectFlagShowBorder);
    EXPECT_EQ(button.GetCurrentIcon(), images[0]);
    button.Draw(*context, { 0, 0, 400, 100 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_EQ(pixels[22 * 400 + 50], 0xFFFF0000u);
    EXPECT_EQ(pixels[22 * 400 + 60], 0xFFFFFFFFu);
    // An image that goes is forgotten.
    EXPECT_TRUE(button.ImageChanged(images[0], true));
    EXPECT_EQ(button.GetCurrentIcon(), nullptr);
}

// A button that shows only its icon is shaped as the icon where it shows:
// the icon's mask centred in the button, nothing without an icon; with its
// border shown, its rectangle.
TEST(ButtonIcons, AnIconAloneShapesTheButton)
{
    ButtonCard scene(1);
    QVButton& button = *scene.buttons[0];
    auto* image = new QVImage;
    image->SetIdValue(scene.stack->NewObjectId());
    image->SetRectValue({ 0, 0, 8, 8 });
    image->SetParent(scene.stack);
    // The left half clear, the right half red.
    std::vector<uint32_t> pixels(64, 0xFFFF0000u);
    for (uint32_t n = 0; n < 64; n++)
        if (n % 8 < 4) pixels[n] = 0;
    OwnedBitmap bitmap = MakeBitmap(8, 8, pixels);
    ASSERT_TRUE(image->SetRepFromBitmap(bitmap.get()));
    scene.stack->AddControl(image);
    button.SetFlagOn(kQVButtonFlagShowIcon);
    button.SetFlagOff(kQVButtonFlagShowName | kQVObjectFlagShowBorder | kQVObjectFlagOpaque
        | kQVObjectFlagShadow);
    scene.Open();
    QVObjectShape shape {};
    ASSERT_TRUE(button.LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeEmpty);
    button.UnlockShape(shape);

    button.SetIconId(kQVButtonIconPlain, image->GetId());
    ASSERT_EQ(button.GetCurrentIcon(), image);
    const QVRectangle rect = button.GetRect();
    const int32_t left = button.GetMargin(QVMarginSide::Left), right = button.GetMargin(QVMarginSide::Right);
    const int32_t top = button.GetMargin(QVMarginSide::Top), bottom = button.GetMargin(QVMarginSide::Bottom);
    ASSERT_TRUE(button.LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeMask);
    EXPECT_EQ(shape.mask.x, rect.x + left + (int32_t(rect.width) - left - right) / 2 - 4);
    EXPECT_EQ(shape.mask.y, rect.y + top + (int32_t(rect.height) - top - bottom) / 2 - 4);
    EXPECT_EQ(shape.rectangle.x, shape.mask.x);
    EXPECT_EQ(shape.mask.width, 8u);
    button.UnlockShape(shape);

    button.SetFlagOn(kQVObjectFlagShowBorder);
    ASSERT_TRUE(button.LockShape(shape));
    EXPECT_EQ(shape.kind, kQVObjectShapeRectangle);
    EXPECT_EQ(shape.rectangle, rect);
    button.UnlockShape(shape);
}

} // namespace

namespace {

// A menu button whose menu text holds an accelerator, a checked item, a
// disabled one, a separator, a cascade of two colours and a tagged item.
const char kMenuText[] = "Open/O\n!cBold\n(Gray\n-\nColors\n\tRed\n\tGreen\nQuit/|q";

struct MenuCard : ButtonCard {
    explicit MenuCard(uint8_t mode, const char* text = kMenuText, uint32_t look = kLookWindows95)
        : ButtonCard(1, look)
        , menu(*buttons[0])
    {
        menu.SetStyleValue(kQVButtonStyleMenu);
        menu.SetMenuModeValue(mode);
        QVStringRef chars = nullptr;
        EXPECT_TRUE(QVStringCreateWithCString(text, &chars));
        menu.SetMenuTextValue(chars);
        QVValueRelease(chars);
        screen_test::SetScript(&menu,
            RecordingScript() + "on menuPick a\n  put \"menuPick\" && a\nend menuPick\n");
        Open();
    }

    // The items of a menu stack, in order.
    static std::vector<QVButton*> Items(QVStack* stack)
    {
        std::vector<QVButton*> items;
        QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
        if (card == nullptr) return items;
        card->ForEachControl(
            [](QVControl& control, void* context) {
                static_cast<std::vector<QVButton*>*>(context)->push_back(QVButtonOf(&control));
                return true;
            },
            &items);
        return items;
    }
    // A press on the arrow square at the button's right (a combobox's
    // middle is its entry's).
    void PressArrow()
    {
        const QVRectangle r = menu.GetRect();
        g_mousePoint = { int16_t(r.x + r.width - r.height / 2), int16_t(r.y + r.height / 2) };
        g_mouseButtonState = uint16_t(g_mouseButtonState | 1u);
        menu.MouseDown(1);
    }
    // Moves the pointer onto the item (in the button's card coordinates).
    void Point(QVButton& item)
    {
        const QVRectangle frame = QVStackOf(item)->GetRect();
        const QVRectangle own = stack->GetRect();
        const QVRectangle r = item.GetRect();
        MoveTo(0, { int16_t(frame.x - own.x + r.x + r.width / 2), int16_t(frame.y - own.y + r.y + r.height / 2) });
    }

    QVButton& menu;
};

std::string Chars(QVStringRef text)
{
    std::string out;
    if (text == nullptr) return out;
    for (uint32_t index = 0; index < QVStringGetLength(text); index++)
        out += char(QVStringGetCharAtIndex(text, index));
    return out;
}

std::string Label(const QVButton& button)
{
    return Chars(button.GetOwnLabel());
}

} // namespace

TEST(ButtonMenus, TheMenuTextBuildsItemsAndACascade)
{
    MenuCard scene(kQVButtonMenuPulldown);
    ASSERT_TRUE(scene.menu.FindMenu(false));
    const std::vector<QVButton*> items = MenuCard::Items(scene.menu.GetMenuStack());
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(Label(*items[0]), "Open");
    ASSERT_NE(items[0]->GetAcceleratorText(), nullptr);
    EXPECT_EQ(Chars(items[0]->GetAcceleratorText()), "Ctrl+O");
    EXPECT_EQ(items[0]->GetAcceleratorKey(), 'o');
    EXPECT_EQ(items[0]->GetStyle(), kQVButtonStyleCheckbox) << "a line with a mark gives every item room for one";
    EXPECT_TRUE(items[1]->IsHilited()) << "checked";
    EXPECT_NE(items[2]->GetFlags() & kQVObjectFlagDisabled, 0u);
    EXPECT_EQ(items[3]->GetFlags() & ~kQVButtonFlagHasLabel, 0x1927u) << "separator";
    EXPECT_EQ(items[3]->GetRect().height, 2);
    EXPECT_EQ(items[4]->GetMenuMode(), kQVButtonMenuCascade);
    const std::vector<QVButton*> colours = MenuCard::Items(items[4]->GetMenuStack());
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(Label(*colours[1]), "Green");
    EXPECT_EQ(Chars(QVNameGetString(items[5]->GetName())), "q") << "the tag names the item";
    // Items stack one below the other inside the border.
    for (size_t index = 1; index < items.size(); index++)
        EXPECT_GE(items[index]->GetRect().y, items[index - 1]->GetRect().y + items[index - 1]->GetRect().height);
    // New menu text builds the menu again.
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Alpha\nBeta", &text));
    scene.menu.SetMenuText(text);
    QVValueRelease(text);
    ASSERT_TRUE(scene.menu.FindMenu(false));
    const std::vector<QVButton*> rebuilt = MenuCard::Items(scene.menu.GetMenuStack());
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(Label(*rebuilt[1]), "Beta");
    // In a popup menu the same line has no accelerator.
    MenuCard popup(kQVButtonMenuPopup);
    ASSERT_TRUE(popup.menu.FindMenu(false));
    EXPECT_EQ(MenuCard::Items(popup.menu.GetMenuStack())[0]->GetAcceleratorKey(), 0);
}

TEST(ButtonMenus, APressOpensTheMenuAndAReleaseOverAnItemPicksIt)
{
    MenuCard scene(kQVButtonMenuPulldown);
    Output output;
    scene.Press(0);
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    QVStack* menu = scene.menu.GetMenuStack();
    EXPECT_EQ(menu->GetMode(), int32_t(kQVStackModePulldown));
    std::vector<QVButton*> items = MenuCard::Items(menu);
    scene.Point(*items[0]);
    scene.Release(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_FALSE(menu->IsOpen());
    // The cascade opens when the pointer reaches its item; the pick is the
    // path of names.
    scene.Press(0);
    items = MenuCard::Items(scene.menu.GetMenuStack());
    scene.Point(*items[4]);
    ASSERT_TRUE(items[4]->IsMenuOpen());
    scene.Point(*MenuCard::Items(items[4]->GetMenuStack())[0]);
    scene.Release(0);
    EXPECT_FALSE(items[4]->IsMenuOpen());
    // A click on a pulldown's button leaves the menu open for a pick (a
    // tagged item's pick is its tag); a second click on the button closes
    // it.
    scene.Click(0);
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    scene.Point(*MenuCard::Items(scene.menu.GetMenuStack())[5]);
    scene.Release(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    scene.Click(0);
    scene.Click(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    // A disabled item and a release outside pick nothing.
    scene.Press(0);
    scene.Point(*items[2]);
    scene.Release(0);
    scene.Press(0);
    scene.MoveTo(0, kOutside);
    scene.Release(0);
    EXPECT_EQ(output.Text(),
        "mouseDown 1|menuPick Open|mouseDown 1|menuPick Colors|Red|mouseDown 1|menuPick "
        "q|mouseDown 1|mouseUp 1|mouseDown 1|mouseRelease 1|mouseDown 1|mouseRelease 1");
}

TEST(ButtonMenus, AnOptionMenuIgnoresAQuickReleaseAndShowsThePick)
{
    // Under the Motif look an option menu is a menu of items.
    MenuCard scene(kQVButtonMenuOption, "Small\nMedium\nLarge", kLookMotif);
    Output output;
    scene.Press(0);
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    const std::vector<QVButton*> items = MenuCard::Items(scene.menu.GetMenuStack());
    ASSERT_EQ(items.size(), 3u);
    scene.Point(*items[2]);
    scene.Release(0);
    EXPECT_TRUE(scene.menu.IsMenuOpen()) << "released within 250 ms of opening";
    QVScreenAdvanceTestClock(0.3);
    g_mouseButtonState = 1;
    scene.Release(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Large");
    EXPECT_EQ(scene.menu.GetMenuHistory(), 3);
    // Escape closes an open menu without a pick; Return picks the item
    // under the pointer.
    scene.Press(0);
    scene.menu.KeyDown(nullptr, 0xFF1B);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    scene.Press(0);
    scene.Point(*MenuCard::Items(scene.menu.GetMenuStack())[0]);
    scene.menu.KeyDown(nullptr, 0xFF0D);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Small");
    // The arrows choose an item for Return.
    scene.Press(0);
    scene.MoveTo(0, kOutside);
    for (uint32_t key : { 0xFF54u, 0xFF54u, 0xFF54u, 0xFF52u })
        scene.menu.KeyDown(nullptr, key);
    scene.menu.KeyDown(nullptr, 0xFF0D);
    EXPECT_EQ(Label(scene.menu), "Medium");
    EXPECT_EQ(output.Text(),
        "mouseDown 1|menuPick Large|mouseDown 1|mouseDown 1|menuPick Small|mouseDown 1|menuPick Medium");
}

namespace {

// The first control of a menu stack as a field: a list menu's field.
QVField* ListOf(QVStack* menu)
{
    QVCard* card = menu != nullptr ? menu->GetCurrentCard() : nullptr;
    QVField* found = nullptr;
    if (card == nullptr) return nullptr;
    card->ForEachControl(
        [](QVControl& control, void* context) {
            *static_cast<QVField**>(context) = dynamic_cast<QVField*>(&control);
            return false;
        },
        &found);
    return found;
}

// The point, in the button's card coordinates, over the line of the open
// list menu whose text starts at offset start; (0, 0) when no line there
// shows.
QVPoint OverListLine(MenuCard& scene, int32_t start, int32_t end)
{
    QVStack* menu = scene.menu.GetMenuStack();
    QVField* list = ListOf(menu);
    const QVRectangle text = list->GetTextRect();
    const QVRectangle frame = menu->GetRect();
    const QVRectangle own = scene.stack->GetRect();
    const int32_t x = text.x + 10;
    for (int32_t y = text.y; y < text.y + int32_t(text.height); y++) {
        const int32_t offset = list->OffsetAtPoint(x, y);
        if (offset >= start && offset <= end)
            return { int16_t(frame.x - own.x + x), int16_t(frame.y - own.y + y + 2) };
    }
    return { 0, 0 };
}

} // namespace

// Under the Windows 95 look an option menu is a list of its lines too: it
// opens with the history's line hilited, ignores a quick release, and a
// pick by release or by keys becomes the label and the history.
TEST(ButtonMenus, AnOptionMenuUnderWindows95IsAList)
{
    MenuCard scene(kQVButtonMenuOption, "Small\nMedium\nLarge");
    scene.menu.SetMenuHistory(2);
    Output output;
    scene.Press(0);
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    QVField* list = ListOf(scene.menu.GetMenuStack());
    ASSERT_NE(list, nullptr) << "a list, not a menu of items";
    EXPECT_EQ(list->GetHilitedLineNumbers(), std::vector<uint32_t> { 2 });
    // "Large" is offsets 13 to 18.
    const QVPoint large = OverListLine(scene, 13, 18);
    ASSERT_NE(large.y, 0);
    scene.MoveTo(0, large);
    scene.Release(0);
    EXPECT_TRUE(scene.menu.IsMenuOpen()) << "released within 250 ms of opening";
    QVScreenAdvanceTestClock(0.3);
    g_mouseButtonState = 1;
    scene.Release(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Large");
    EXPECT_EQ(scene.menu.GetMenuHistory(), 3);
    // Up from the hilited history's line, then Return.
    scene.Press(0);
    scene.MoveTo(0, kOutside);
    list = ListOf(scene.menu.GetMenuStack());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHilitedLineNumbers(), std::vector<uint32_t> { 3 });
    scene.menu.KeyDown(nullptr, 0xFF52);
    scene.menu.KeyDown(nullptr, 0xFF52);
    scene.menu.KeyDown(nullptr, 0xFF0D);
    EXPECT_EQ(Label(scene.menu), "Small");
    EXPECT_EQ(scene.menu.GetMenuHistory(), 1);
    EXPECT_EQ(output.Text(), "mouseDown 1|menuPick Large|mouseDown 1|menuPick Small");
}

// A combobox's menu is a list field of its lines as wide as the button,
// showing the menu lines (5) of a longer text with a scrollbar. The line
// under the pointer is hilited and a release on it (after 250 ms) picks it
// as the label and the history; the arrows move the hilite for Return, the
// wheel scrolls the list, and Escape closes it without a pick.
TEST(ButtonMenus, AComboboxMenuIsAListFieldOfItsLines)
{
    MenuCard scene(kQVButtonMenuCombobox, "One\nTwo\nThree\nFour\nFive\nSix\nSeven");
    Output output;
    scene.PressArrow();
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    QVStack* menu = scene.menu.GetMenuStack();
    QVField* list = ListOf(menu);
    ASSERT_NE(list, nullptr);
    const int32_t line_height = int32_t(scene.menu.GetEffectiveTextSize()) * 4 / 3;
    EXPECT_EQ(menu->GetRect().width, scene.menu.GetRect().width);
    EXPECT_EQ(int32_t(menu->GetRect().height), 5 * line_height + 4);
    EXPECT_EQ(list->GetRect().x, 1);
    EXPECT_EQ(int32_t(list->GetRect().width), int32_t(scene.menu.GetRect().width) - 2);
    EXPECT_TRUE((list->GetFlags() & kQVFieldFlagLockText) != 0);
    EXPECT_TRUE((list->GetFlags() & kQVFieldFlagList) != 0);

    // "Three" is offsets 8 to 13.
    const QVPoint three = OverListLine(scene, 8, 13);
    ASSERT_NE(three.y, 0);
    scene.MoveTo(0, three);
    EXPECT_EQ(list->GetHilitedLineNumbers(), std::vector<uint32_t> { 3 });
    scene.Release(0);
    EXPECT_TRUE(scene.menu.IsMenuOpen()) << "released within 250 ms of opening";
    QVScreenAdvanceTestClock(0.3);
    g_mouseButtonState = 1;
    scene.Release(0);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Three");
    EXPECT_EQ(scene.menu.GetMenuHistory(), 3);

    // Keys: Down twice from line 1, Up once, Return picks line 2.
    scene.PressArrow();
    scene.MoveTo(0, kOutside);
    list = ListOf(scene.menu.GetMenuStack());
    ASSERT_NE(list, nullptr);
    for (uint32_t key : { 0xFF54u, 0xFF54u, 0xFF54u, 0xFF52u })
        scene.menu.KeyDown(nullptr, key);
    EXPECT_EQ(list->GetHilitedLineNumbers(), std::vector<uint32_t> { 2 });
    scene.menu.KeyDown(nullptr, 0xFF0D);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Two");

    // The wheel scrolls the list down and back; Escape picks nothing.
    scene.PressArrow();
    list = ListOf(scene.menu.GetMenuStack());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTextY(), 0);
    scene.menu.KeyDown(nullptr, 0xFF1C);
    const int32_t scrolled = list->GetTextY();
    EXPECT_GT(scrolled, 0);
    scene.menu.KeyDown(nullptr, 0xFF1D);
    EXPECT_LT(list->GetTextY(), scrolled);
    scene.menu.KeyDown(nullptr, 0xFF1B);
    EXPECT_FALSE(scene.menu.IsMenuOpen());
    EXPECT_EQ(Label(scene.menu), "Two");
    EXPECT_EQ(output.Text(), "mouseDown 1|menuPick Three|mouseDown 1|menuPick Two|mouseDown 1");

    // The list follows the button's width when it is resized.
    scene.menu.ChangeRect({ 10, 10, 140, 24 });
    scene.PressArrow();
    ASSERT_TRUE(scene.menu.IsMenuOpen());
    EXPECT_EQ(scene.menu.GetMenuStack()->GetRect().width, 140);
    scene.menu.CloseMenu(true, true);
}

// Held outside an open combobox list, the pointer scrolls the list a line
// at a time: down below the button's bottom edge, up above it.
TEST(ButtonMenus, AHeldPointerOutsideAComboboxListScrollsIt)
{
    MenuCard scene(kQVButtonMenuCombobox, "One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight");
    scene.PressArrow();
    QVField* list = ListOf(scene.menu.GetMenuStack());
    ASSERT_NE(list, nullptr);
    const QVRectangle button = scene.menu.GetRect();
    scene.MoveTo(0, { int16_t(button.x + 300), int16_t(button.y + button.height + 100) });
    const int32_t down = list->GetTextY();
    EXPECT_GT(down, 0);
    scene.MoveTo(0, { int16_t(button.x + 300), int16_t(button.y + button.height + 101) });
    EXPECT_GT(list->GetTextY(), down);
    scene.MoveTo(0, { int16_t(button.x + 300), int16_t(button.y) });
    EXPECT_EQ(list->GetTextY(), down);
    // Released, the pointer scrolls nothing.
    g_mouseButtonState = 0;
    scene.MoveTo(0, { int16_t(button.x + 300), int16_t(button.y) });
    EXPECT_EQ(list->GetTextY(), down);
    scene.menu.CloseMenu(true, true);
}

// The Windows theme lays menus out its own way: from its system's version
// 6.0 on with a gutter (items 49 wider, 2 taller, 32 in) and separators 6
// high set 31 in, each taking 10 pixels; before it with a border of 3,
// margins of 17 and separators 1 high between 4-pixel gaps. Without it the
// engine's border of 2 and the root's margins.
TEST(ButtonMenus, TheWindowsThemeLaysOutMenusByItsSystemVersion)
{
    MenuCard scene(kQVButtonMenuPulldown, "Open\n-\nQuit");
    ASSERT_TRUE(scene.menu.FindMenu(true));
    std::vector<QVButton*> items = MenuCard::Items(scene.menu.GetMenuStack());
    ASSERT_EQ(items.size(), 3u);
    const int32_t left = scene.menu.GetMargin(QVMarginSide::Left);
    const int32_t right = scene.menu.GetMargin(QVMarginSide::Right);
    const int32_t height = items[0]->GetRect().height;
    // The labels' and accelerators' room, plus 12.
    const int32_t room = int32_t(items[0]->GetRect().width) - left - right;
    EXPECT_EQ(items[0]->GetRect().x, 2);
    EXPECT_EQ(items[1]->GetRect().height, 2);
    EXPECT_EQ(items[2]->GetRect().y, 2 + height + 2 + 2 + 2);
    EXPECT_EQ(int32_t(scene.menu.GetMenuStack()->GetRect().width), room + left + right + 4);

    struct Case {
        uint32_t version;
        QVRectangle open, separator, quit;
        int32_t open_left, open_right;
        int32_t stack_width, stack_height;
    };
    const auto u16 = [](int32_t value) { return uint16_t(value); };
    const auto i16 = [](int32_t value) { return int16_t(value); };
    const Case cases[] = {
        { 0x501, { 3, 3, u16(room + 34), u16(height) }, { 3, i16(3 + height + 4), u16(room + 34), 1 },
            { 3, i16(3 + height + 9), u16(room + 34), u16(height) }, 17, 17, room + 40,
            3 + height + 9 + height + 3 },
        { 0xA00, { 3, 3, u16(room + 49), u16(height + 2) }, { 31, i16(3 + height + 2 + 1), u16(room + 21), 6 },
            { 3, i16(3 + height + 2 + 10), u16(room + 49), u16(height + 2) }, 32, 17, room + 55,
            3 + height + 2 + 10 + height + 2 },
    };
    for (const Case& c : cases) {
        FakeTheme theme(kQVThemeIdWindows, {});
        theme.system_version = c.version;
        ASSERT_TRUE(scene.menu.FindMenu(true));
        items = MenuCard::Items(scene.menu.GetMenuStack());
        ASSERT_EQ(items.size(), 3u);
        const auto same = [](const QVRectangle& a, const QVRectangle& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        EXPECT_TRUE(same(items[0]->GetRect(), c.open)) << c.version;
        EXPECT_TRUE(same(items[1]->GetRect(), c.separator)) << c.version;
        EXPECT_TRUE(same(items[2]->GetRect(), c.quit)) << c.version;
        EXPECT_FALSE(items[1]->Has(kQVObjectFlagThreeD)) << c.version;
        EXPECT_EQ(items[0]->GetMargin(QVMarginSide::Left), c.open_left) << c.version;
        EXPECT_EQ(items[0]->GetMargin(QVMarginSide::Right), c.open_right) << c.version;
        const QVRectangle stack = scene.menu.GetMenuStack()->GetRect();
        EXPECT_EQ(int32_t(stack.width), c.stack_width) << c.version;
        EXPECT_EQ(int32_t(stack.height), c.stack_height) << c.version;
    }
    // Without the theme again, the engine's own layout.
    ASSERT_TRUE(scene.menu.FindMenu(true));
    EXPECT_EQ(MenuCard::Items(scene.menu.GetMenuStack())[0]->GetRect().x, 2);
}

// Three pulldowns in a row (the middle one hidden on request): the keys
// of an open menu move along them and pick by mnemonic.
struct MenuBarCard : ButtonCard {
    MenuBarCard()
        : ButtonCard(3)
    {
        const char* texts[] = { "&New\n&Open\n-\nE&xit", "&Cut\nC&opy\nCa&scade\n\t&Deep", "&About" };
        for (uint32_t index = 0; index < 3; index++) {
            QVButton& button = *buttons[index];
            button.SetStyleValue(kQVButtonStyleMenu);
            button.SetMenuModeValue(kQVButtonMenuPulldown);
            QVStringRef chars = nullptr;
            EXPECT_TRUE(QVStringCreateWithCString(texts[index], &chars));
            button.SetMenuTextValue(chars);
            QVValueRelease(chars);
            screen_test::SetScript(&button,
                RecordingScript() + "on menuPick a\n  put \"menuPick\" && the short name of me && a\nend menuPick\n");
        }
        Open();
    }
    // The button whose menu is open, or -1.
    int OpenIndex() const
    {
        for (size_t index = 0; index < buttons.size(); index++)
            if (buttons[index]->IsMenuOpen()) return int(index);
        return -1;
    }
    // The key goes to the button with the open menu, as the stack sends it.
    void Key(uint32_t key)
    {
        const int open = OpenIndex();
        ASSERT_GE(open, 0);
        buttons[size_t(open)]->KeyDown(nullptr, key);
    }
};

TEST(ButtonMenus, LeftRightAndTabMoveTheMenuAlongTheCardsPulldowns)
{
    constexpr uint32_t kLeft = 0xFF51;
    constexpr uint32_t kRight = 0xFF53;
    constexpr uint32_t kTab = 0xFF09;
    MenuBarCard scene;
    Output output;
    scene.Press(0);
    scene.Release(0);
    ASSERT_EQ(scene.OpenIndex(), 0);
    struct Step {
        uint32_t key;
        int open;
    } steps[] = { { kRight, 1 }, { kTab, 2 }, { kRight, 0 }, { kLeft, 2 }, { kLeft, 1 } };
    for (const Step& step : steps) {
        scene.Key(step.key);
        EXPECT_EQ(scene.OpenIndex(), step.open) << step.key;
    }
    // Left closes an open cascade before it moves.
    std::vector<QVButton*> items = MenuCard::Items(scene.buttons[1]->GetMenuStack());
    ASSERT_EQ(items.size(), 3u);
    items[2]->OpenMenu(false);
    ASSERT_TRUE(items[2]->IsMenuOpen());
    scene.Key(kLeft);
    EXPECT_FALSE(items[2]->IsMenuOpen());
    EXPECT_EQ(scene.OpenIndex(), 1);
    // A hidden or disabled pulldown is passed over.
    scene.buttons[2]->SetFlagsValue(scene.buttons[2]->GetFlags() | kQVObjectFlagDisabled);
    scene.Key(kRight);
    EXPECT_EQ(scene.OpenIndex(), 0);
    scene.Key(0xFF1B);
    EXPECT_EQ(output.Text(), "mouseDown 1|mouseDown 1|mouseDown 1|mouseDown 1|mouseDown 1|mouseDown 1|mouseDown 1");
}

TEST(ButtonMenus, AMnemonicPicksItsItemInTheInnermostOpenMenu)
{
    MenuBarCard scene;
    Output output;
    scene.Press(0);
    scene.Release(0);
    // Case folded; a key that is no mnemonic changes nothing.
    scene.Key('q');
    EXPECT_EQ(scene.OpenIndex(), 0);
    scene.Key('X');
    EXPECT_EQ(scene.OpenIndex(), -1);
    // A cascade item's mnemonic picks nothing: it opens the submenu, whose
    // own items then answer, and Return picks the submenu's focused item.
    for (bool by_return : { false, true }) {
        scene.Press(1);
        scene.Release(1);
        scene.Key('s');
        EXPECT_EQ(scene.OpenIndex(), 1);
        std::vector<QVButton*> items = MenuCard::Items(scene.buttons[1]->GetMenuStack());
        EXPECT_TRUE(items[2]->IsMenuOpen()) << by_return;
        scene.Key(by_return ? 0xFF0D : 'd');
        EXPECT_EQ(scene.OpenIndex(), -1) << by_return;
    }
    EXPECT_EQ(output.Text(),
        "mouseDown 1|menuPick b1 Exit|mouseDown 1|menuPick b2 Cascade|Deep|mouseDown 1|menuPick b2 Cascade|Deep");
}

// A menu name finds a substack of the button's stack (caselessly), which
// opens as the menu and clicks its button by mnemonic; a name nothing has
// gives no menu.
TEST(ButtonMenus, AMenuNameFindsASubstackOfTheButtonsStack)
{
    ButtonCard scene(1);
    auto* tools = new QVStack;
    tools->SetNameFromCString("Tools");
    tools->SetParent(scene.stack);
    tools->AppendTo(scene.stack->SubstacksRing());
    auto* card = new QVCard;
    card->SetIdValue(tools->NewObjectId());
    tools->AppendCard(card);
    tools->SetCurrentCard(card);
    tools->SetRectValue({ 0, 0, 100, 60 });
    // Its button "Go" has the mnemonic G.
    auto* go = new QVButton;
    go->SetNameFromCString("Go");
    go->SetIdValue(tools->NewObjectId());
    go->SetRectValue({ 0, 0, 100, 20 });
    go->SetParent(tools);
    tools->AddControl(go);
    card->AppendReference(go->GetId());
    screen_test::SetScript(go, RecordingScript());
    go->SetMnemonic(1);
    QVButton& button = *scene.buttons[0];
    button.SetStyleValue(kQVButtonStyleMenu);
    button.SetMenuModeValue(kQVButtonMenuPulldown);
    button.SetMenuNameValue(QVNAME("tools"));
    scene.Open();
    ASSERT_TRUE(button.FindMenu(false));
    EXPECT_EQ(button.GetMenuStack(), tools);
    Output output;
    scene.Press(0);
    EXPECT_TRUE(button.IsMenuOpen());
    EXPECT_TRUE(tools->IsOpen());
    // The mnemonic clicks the stack's button once the menu closed.
    button.KeyDown(nullptr, 'g');
    EXPECT_FALSE(tools->IsOpen());
    EXPECT_EQ(output.Text(), "mouseDown 1|mouseUp 1");
    button.SetMenuNameValue(QVNAME("Nowhere"));
    button.FreeMenu(false);
    EXPECT_FALSE(button.FindMenu(false));
    button.SetMenuNameValue(kQVEmptyName);
}

namespace {

// The open menu's window painted and compared with the golden picture.
::testing::AssertionResult MenuWindowMatches(QVStack* menu, const std::string& name)
{
    if (menu == nullptr || !menu->IsOpen() || menu->GetWindow() == nullptr)
        return ::testing::AssertionFailure() << "the menu has no open window";
    menu->DirtyAll();
    menu->PaintWindow();
    const QVStackWindowRecord& window = *menu->GetWindow();
    if (window.surface == nullptr) return ::testing::AssertionFailure() << "the menu window has no pixels";
    return QVGMatchesGolden(window.surface->GetRaster(), name, { 2, 0 });
}

// A theme that draws the menubar's buttons itself.
class MenubarTheme : public FakeTheme {
public:
    MenubarTheme(bool draws)
        : FakeTheme(kQVThemeIdWindows, { kQVThemeWidgetPulldownMenu })
        , m_draws(draws)
    {
    }
    bool DrawMenubarItem(QVContext&, const QVThemeWidgetInfo& info, const QVRectangle&) override
    {
        items.push_back(info.object);
        return m_draws;
    }
    std::vector<const QVObject*> items;

private:
    bool m_draws;
};

// A pulldown button of the stack's menubar group is offered to the theme's
// menubar operation: drawn there, it draws no frame of its own; declined,
// it draws its pulldown frame as the theme's part. A pulldown elsewhere is
// never offered.
TEST(ButtonTheme, AMenubarButtonIsOfferedToTheThemesMenubarItem)
{
    ButtonCard scene(1);
    auto* group = new QVGroup;
    group->SetIdValue(scene.stack->NewObjectId());
    group->SetParent(scene.stack);
    group->SetNameFromCString("Bar");
    scene.stack->AddControl(group);
    scene.card->AppendReference(group->GetId());
    auto* item = new QVButton;
    item->SetIdValue(scene.stack->NewObjectId());
    item->SetRectValue({ 10, 50, 60, 20 });
    item->SetParent(group);
    item->AppendTo(group->ChildrenRing());
    QVButton& elsewhere = *scene.buttons[0];
    for (QVButton* button : { item, &elsewhere }) {
        button->SetStyleValue(kQVButtonStyleMenu);
        button->SetMenuModeValue(kQVButtonMenuPulldown);
        button->SetFlagOn(kQVObjectFlagShowBorder);
    }
    scene.stack->SetMenubar(QVNAME("bar"));
    scene.Open();
    std::vector<uint32_t> pixels(400 * 300, 0xFFFFFFFF);
    auto context
        = QVGraphicsContext::CreateWithPixels(400, 300, 400 * 4, pixels.data(), kQVGHasAlpha);
    const auto frames = [](const FakeTheme& theme) {
        uint32_t count = 0;
        for (const FakeTheme::Call& call : theme.calls)
            count += call.info.type == kQVThemeWidgetPulldownMenu;
        return count;
    };
    for (bool draws : { true, false }) {
        MenubarTheme theme(draws);
        item->Draw(*context, { 0, 0, 400, 300 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        ASSERT_EQ(theme.items.size(), 1u);
        EXPECT_EQ(theme.items[0], item);
        EXPECT_EQ(frames(theme), draws ? 0u : 1u);
        elsewhere.Draw(
            *context, { 0, 0, 400, 300 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_EQ(theme.items.size(), 1u);
        EXPECT_EQ(frames(theme), draws ? 1u : 2u);
    }
}

} // namespace

TEST(ButtonMenus, AnOpenPulldownOptionMenuAndComboboxDrawTheirMenus)
{
    // Accelerators, a checked item, a disabled one, a separator and a
    // cascading item with its arrow.
    Output output(screen_test::Windows::Made);
    MenuCard pulldown(kQVButtonMenuPulldown);
    pulldown.Press(0);
    ASSERT_TRUE(pulldown.menu.IsMenuOpen());
    EXPECT_TRUE(MenuCard::Items(pulldown.menu.GetMenuStack())[1]->IsHilited()) << "checked once open";
    EXPECT_TRUE(MenuWindowMatches(pulldown.menu.GetMenuStack(), "button-menu-pulldown"));
    pulldown.menu.CloseMenu(true, true);

    // Under the Windows 95 look an option menu is a list of its lines, the
    // current one hilited.
    MenuCard option(kQVButtonMenuOption, "Small\nMedium\nLarge");
    option.menu.SetMenuHistory(2);
    option.Press(0);
    ASSERT_TRUE(option.menu.IsMenuOpen());
    EXPECT_TRUE(MenuWindowMatches(option.menu.GetMenuStack(), "button-menu-option"));
    option.menu.CloseMenu(true, true);

    // A combobox's list: five of its seven lines, the third hilited, and
    // its scrollbar.
    MenuCard combobox(kQVButtonMenuCombobox, "One\nTwo\nThree\nFour\nFive\nSix\nSeven");
    combobox.PressArrow();
    ASSERT_TRUE(combobox.menu.IsMenuOpen());
    for (uint32_t key : { 0xFF54u, 0xFF54u, 0xFF54u })
        combobox.menu.KeyDown(nullptr, key);
    EXPECT_TRUE(MenuWindowMatches(combobox.menu.GetMenuStack(), "button-menu-combobox"));
    combobox.menu.CloseMenu(true, true);
}

namespace {

std::string EntryText(QVButton& button)
{
    QVField* entry = button.GetComboEntry();
    QVStringRef text = nullptr;
    if (entry == nullptr || !entry->GetPlainText(0, text)) return "<none>";
    const std::string chars = Chars(text);
    QVValueRelease(text);
    return chars;
}

std::string SelectedText(const QVButton& button)
{
    QVStringRef text = nullptr;
    if (!button.CopySelectedText(text)) return "<none>";
    const std::string chars = Chars(text);
    QVValueRelease(text);
    return chars;
}

void Type(QVButton& button, const char* text)
{
    for (const char* at = text; *at != 0; at++) {
        const char one[2] = { *at, 0 };
        QVStringRef key = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(one, &key));
        button.KeyDown(key, uint32_t(uint8_t(*at)));
        QVValueRelease(key);
    }
}

} // namespace

// An open combobox edits its label in an entry field placed left of its
// arrow square: a click in the entry focuses it (the button holding the
// card's key focus), typed keys edit it and the label, selectedText and a
// save read its text; a press on the arrow opens the list, whose pick the
// entry shows; leaving the mode keeps the entry's text as the label.
TEST(ButtonComboEntry, AClickInTheEntryAndTypingEditTheLabel)
{
    MenuCard scene(kQVButtonMenuCombobox, "One\nTwo\nThree");
    QVButton& combo = scene.menu;
    QVField* entry = combo.GetComboEntry();
    ASSERT_NE(entry, nullptr) << "an open combobox has its entry";
    EXPECT_EQ(entry->GetParent(), &combo);
    EXPECT_EQ(entry->GetId(), combo.GetId());
    // Inside the frame, up to the arrow square (as wide as the button is
    // high), and placed again when the button moves.
    const int32_t border = combo.GetBorderWidthValue();
    auto expected = [&](const QVRectangle& r) {
        return QVRectangle { int16_t(r.x + border), int16_t(r.y + border),
            uint16_t(r.width - r.height), uint16_t(r.height - 2 * border) };
    };
    EXPECT_EQ(entry->GetRect(), expected(combo.GetRect()));
    combo.ChangeRect({ 20, 40, 150, 30 });
    EXPECT_EQ(entry->GetRect(), expected(combo.GetRect()));

    // An empty entry saves no label, as the button was.
    WriteBytes([&](QVByteStream* stream) { return combo.Save(stream, 0, false, kQVStackFileVersion7000); });
    EXPECT_EQ(combo.GetFlags() & kQVButtonFlagHasLabel, 0u);

    Output output;
    scene.Click(0);
    EXPECT_TRUE(combo.IsFocused());
    EXPECT_TRUE(entry->IsFocused());
    EXPECT_EQ(scene.card->GetKeyFocusObject(), &combo) << "the card's focus is the button's";
    EXPECT_FALSE(combo.IsMenuOpen()) << "a click in the entry opens no menu";
    Type(combo, "Teal");
    EXPECT_EQ(EntryText(combo), "Teal");
    // A save writes what the entry shows as the label.
    const Bytes saved = WriteBytes(
        [&](QVByteStream* stream) { return combo.Save(stream, 0, false, kQVStackFileVersion7000); });
    const std::string teal = "Teal";
    EXPECT_NE(std::search(saved.begin(), saved.end(), teal.begin(), teal.end()), saved.end());
    EXPECT_EQ(Label(combo), "Teal");
    EXPECT_NE(combo.GetFlags() & kQVButtonFlagHasLabel, 0u);
    EXPECT_EQ(Chars(combo.GetLabel()), "Teal");
    EXPECT_EQ(SelectedText(combo), "Teal");
    // A copy carries what the entry shows, without an entry of its own.
    Type(combo, "s");
    std::unique_ptr<QVButton> copy(QVButtonOf(combo.Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Label(*copy), "Teals");
    EXPECT_EQ(copy->GetComboEntry(), nullptr);
    combo.KeyDown(nullptr, 0xFF08); // backspace
    EXPECT_EQ(EntryText(combo), "Teal");

    // The list opens from the arrow; a pick is shown in the entry.
    scene.PressArrow();
    ASSERT_TRUE(combo.IsMenuOpen());
    for (uint32_t key : { 0xFF54u, 0xFF54u })
        combo.KeyDown(nullptr, key);
    combo.KeyDown(nullptr, 0xFF0D);
    EXPECT_FALSE(combo.IsMenuOpen());
    EXPECT_EQ(EntryText(combo), "Two");
    EXPECT_EQ(Label(combo), "Two");
    EXPECT_EQ(combo.GetMenuHistory(), 2);

    // Typing after the pick goes on after its text; another mode drops the
    // entry and keeps what it showed; back in the mode the entry shows the
    // history's line.
    combo.KeyDown(QVSTR("!"), '!');
    EXPECT_EQ(EntryText(combo), "Two!");
    combo.SetMenuMode(kQVButtonMenuPulldown);
    EXPECT_EQ(combo.GetComboEntry(), nullptr);
    EXPECT_EQ(Label(combo), "Two!");
    combo.SetMenuMode(kQVButtonMenuCombobox);
    ASSERT_NE(combo.GetComboEntry(), nullptr);
    EXPECT_EQ(EntryText(combo), "Two");
    EXPECT_EQ(output.Text(), "focusIn|mouseDown 1|mouseDown 1|menuPick Two");
}

// The entry's margins follow the look: under Windows 95 a top margin of 5
// for a font whose ascent is 11 or more (12 points), 9 below (9 points),
// and a left margin of 4; elsewhere a top margin of 6. Margins set on the
// button reach the entry.
TEST(ButtonComboEntry, TheEntrysMarginsFollowTheLookAndTheButton)
{
    struct Case {
        uint32_t look;
        uint32_t size;
        int16_t top;
        int16_t left;
    } cases[] = {
        { kLookWindows95, 12, 5, 4 },
        { kLookWindows95, 9, 9, 4 },
        { kLookMotif, 12, 6, -1 },
        { kLookMacintosh, 9, 6, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.look) + " at " + std::to_string(c.size));
        MenuCard scene(kQVButtonMenuCombobox, "One\nTwo", c.look);
        QVExecContext context;
        const uint32_t size = c.size;
        scene.menu.SetTextSize(context, 0, &size);
        // Made again, the entry takes the font it now has.
        scene.menu.SetMenuMode(kQVButtonMenuOption);
        scene.menu.SetMenuMode(kQVButtonMenuCombobox);
        QVField* entry = scene.menu.GetComboEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetMargin(QVMarginSide::Top), c.top);
        if (c.left >= 0) {
            EXPECT_EQ(entry->GetMargin(QVMarginSide::Left), c.left);
        }
        scene.menu.SetMargins(3, 5, 7, 9);
        EXPECT_EQ(entry->GetMargin(QVMarginSide::Left), 3);
        EXPECT_EQ(entry->GetMargin(QVMarginSide::Bottom), 9);
        // The text size reaches the entry as well.
        const uint32_t larger = 20;
        scene.menu.SetTextSize(context, 0, &larger);
        EXPECT_EQ(entry->GetEffectiveTextSize(), 20u);
    }
}

// Keys go to the entry while the menu is closed (Return and the arrows
// too), to the list while it is open; a press in the entry never opens
// the menu, a press on the arrow does.
TEST(ButtonComboEntry, KeysGoToTheEntryAndToTheOpenListWhileOpen)
{
    MenuCard scene(kQVButtonMenuCombobox, "One\nTwo\nThree");
    QVButton& combo = scene.menu;
    scene.Click(0);
    ASSERT_TRUE(combo.GetComboEntry()->IsFocused());
    Type(combo, "ab");
    combo.KeyDown(nullptr, 0xFF51); // left
    Type(combo, "X");
    combo.KeyDown(nullptr, 0xFF08); // backspace
    combo.KeyDown(nullptr, 0xFF08);
    EXPECT_EQ(EntryText(combo), "b");
    combo.KeyDown(QVSTR(" "), ' ');
    EXPECT_EQ(EntryText(combo), " b") << "space types, it does not click";
    EXPECT_FALSE(combo.IsMenuOpen());
    scene.PressArrow();
    ASSERT_TRUE(combo.IsMenuOpen());
    Type(combo, "z");
    EXPECT_EQ(EntryText(combo), " b") << "the open list takes the keys";
    combo.KeyDown(nullptr, 0xFF1B);
    EXPECT_FALSE(combo.IsMenuOpen());
    Type(combo, "c");
    EXPECT_EQ(EntryText(combo), " cb");
}

// Focus that comes by key (the Macintosh look too takes a combobox in)
// selects the entry's whole text, so typing replaces it; the focus leaving
// takes the entry's selection with it.
TEST(ButtonComboEntry, FocusByKeySelectsTheEntrysTextAndLeavingDropsIt)
{
    MenuCard scene(kQVButtonMenuCombobox, "One\nTwo", kLookMacintosh);
    QVButton& combo = scene.menu;
    combo.SetMenuHistory(1);
    ASSERT_EQ(EntryText(combo), "One");
    EXPECT_TRUE(combo.FocusNext());
    combo.FocusIn();
    QVField* entry = combo.GetComboEntry();
    ASSERT_TRUE(entry->IsFocused());
    EXPECT_TRUE(entry->HasSelection());
    Type(combo, "Z");
    EXPECT_EQ(EntryText(combo), "Z");
    combo.FocusOut();
    EXPECT_FALSE(entry->IsFocused());
    EXPECT_FALSE(entry->HasSelection());
    EXPECT_EQ(Chars(combo.GetLabel()), "Z");
}

// A combobox with its entry: the Windows 95 frame, the arrow and the entry
// showing the label.
TEST(ButtonComboEntry, AComboboxDrawsItsFrameAndEntry)
{
    MenuCard scene(kQVButtonMenuCombobox, "Green\nBlue");
    scene.menu.SetMenuHistory(1);
    ASSERT_NE(scene.menu.GetComboEntry(), nullptr);
    EXPECT_EQ(EntryText(scene.menu), "Green");
    constexpr uint32_t kWidth = 100;
    constexpr uint32_t kHeight = 44;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    auto context = QVGraphicsContext::CreateWithPixels(
        kWidth, kHeight, kWidth * 4, pixels.data(), kQVGHasAlpha);
    scene.menu.Draw(*context, { 0, 0, uint16_t(kWidth), uint16_t(kHeight) },
        QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    const QVGRaster raster { kQVGRasterFormatPremultiplied, kWidth, kHeight, kWidth * 4, pixels.data() };
    EXPECT_TRUE(QVGMatchesGolden(raster, "button-combobox-entry", { 2, 0 }));
}

// An object that holds a stack as its menu: when the menu closes, a control
// that opened it draws again (its rectangle marked on its window); a stack
// that opened one is not drawn again for it.
TEST(ObjectMenus, ClosingTheMenuRedrawsTheControlThatOpenedIt)
{
    ControlCardScene scene(kLookWindows95);
    auto* opener = new QVGraphic;
    opener->SetFlagOn(kQVObjectFlagVisible);
    scene.Place(*opener, { 200, 100, 60, 30 }, "");
    // A hidden menu button lends its built menu as the stack to hold.
    auto* source = new QVButton;
    scene.Place(*source, { 10, 10, 80, 24 }, "");
    source->SetStyleValue(kQVButtonStyleMenu);
    source->SetMenuModeValue(kQVButtonMenuPopup);
    QVStringRef chars = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Red\nGreen", &chars));
    source->SetMenuTextValue(chars);
    QVValueRelease(chars);
    scene.Open();
    ASSERT_TRUE(source->FindMenu(false));
    QVStack* menu = source->GetMenuStack();
    QVStackWindowRecord* window = scene.stack->GetWindow();
    ASSERT_NE(window, nullptr);

    struct Case {
        const char* what;
        QVObject* opener;
        bool marked;
    } const cases[] = {
        { "a graphic", opener, true },
        { "the stack", scene.stack, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_EQ(menu->OpenInMode({ 300, 200, 0, 0 }, kQVStackModePopup, scene.stack, 0, 0), 1u);
        ASSERT_TRUE(test.opener->QVObject::OpenMenu(*menu));
        window->update_pending = false;
        window->update_bounds = {};
        test.opener->QVObject::CloseMenu(true, true);
        EXPECT_EQ(QVObject::GetOpenMenu(), nullptr);
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_EQ(window->update_pending, test.marked);
        if (test.marked) {
            const QVRectangle marked = window->update_bounds;
            EXPECT_EQ(std::vector<int>({ marked.x, marked.y, marked.width, marked.height }),
                std::vector<int>({ 200, 100, 60, 30 }));
        }
    }
}

// A cascade button on its own (as in a stack used as a menu): with autoArm
// the pointer reaching it opens its submenu as a press would; while open it
// keeps the pointer over the submenu, level with itself on the way there
// and outside its card, and an autoArm one lets go of a pointer that moves
// elsewhere on its card, closing the submenu.
TEST(ButtonMenus, ACascadeOpensUnderThePointerAndKeepsItOnTheWayToItsSubmenu)
{
    for (const bool auto_arm : { true, false }) {
        SCOPED_TRACE(auto_arm ? "autoArm" : "pressed");
        MenuCard scene(kQVButtonMenuCascade, "Red\nGreen");
        QVButton& cascade = scene.menu;
        if (auto_arm) cascade.SetFlagOn(kQVButtonFlagAutoArm);
        Output output;
        if (auto_arm)
            scene.MoveTo(0, scene.Centre(0));
        else
            scene.Press(0);
        ASSERT_TRUE(cascade.IsMenuOpen());
        // Armed by the pointer, it takes the key focus too.
        const std::string opened = auto_arm ? "mouseDown 1|focusIn" : "mouseDown 1";
        EXPECT_EQ(output.Text(), opened);
        const QVRectangle sub = cascade.GetMenuStack()->GetRect();
        const QVRectangle own = cascade.GetRect();
        ASSERT_GE(sub.x, own.x + own.width - 4) << "beside the item";

        struct Step {
            const char* where;
            QVPoint point;
            bool kept;
        } const steps[] = {
            { "over the submenu", { int16_t(sub.x + 10), int16_t(sub.y + 10) }, true },
            { "level with the item past the submenu",
                { int16_t(sub.x + sub.width + 20), int16_t(own.y + 2) }, true },
            { "outside the card", { 500, 400 }, true },
            { "back over the item", scene.Centre(0), true },
            { "elsewhere on the card", { 200, 200 }, !auto_arm },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.where);
            g_mousePoint = step.point;
            EXPECT_EQ(cascade.MouseMove(step.point.x, step.point.y), step.kept);
            EXPECT_EQ(cascade.IsMenuOpen(), step.kept);
        }
        EXPECT_EQ(output.Text(), opened) << "a move opens it once";
        if (cascade.IsMenuOpen()) cascade.CloseMenu(true, true);
    }
}
