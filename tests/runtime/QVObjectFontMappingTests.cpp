// Fonts of open objects: an open object shares its owner's font unless its
// own attributes make another, a change of an owner's attributes reaches the
// open objects below it, images get none, and closing releases them.

#include "GroupTreeTestSupport.h"
#include "RecordTestSupport.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVScreen.h"
#include "QVStack.h"

#include "QVExecContext.h"

#include "QVName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FontName(const QVObject& object)
{
    return object.GetFont() != nullptr ? NameOf(object.GetFont()->GetName()) : "none";
}

} // namespace

TEST(QVObjectFontMapping, OpenObjectsShareTheirOwnersFontUntilTheyOwnOne)
{
    font_test::GroupTree tree;
    tree.Open();
    QVFont* font = tree.stack->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(NameOf(font->GetName()), "Helvetica");
    EXPECT_EQ(font->GetSize(), 14);
    for (QVObject* object : { static_cast<QVObject*>(tree.card), static_cast<QVObject*>(tree.group),
             static_cast<QVObject*>(tree.child), static_cast<QVObject*>(tree.control) })
        EXPECT_EQ(object->GetFont(), font) << object->GetTypeString();

    // An own size gives the child a font of its own; the others keep theirs.
    QVExecContext context;
    const uint32_t size = 20;
    tree.child->SetTextSize(context, 0, &size);
    ASSERT_NE(tree.child->GetFont(), nullptr);
    EXPECT_NE(tree.child->GetFont(), font);
    EXPECT_EQ(tree.child->GetFont()->GetSize(), 20);
    EXPECT_EQ(tree.group->GetFont(), font);
    EXPECT_EQ(tree.control->GetFont(), font);

    // Unsetting it shares the owner's again.
    tree.child->SetTextSize(context, 0, nullptr);
    EXPECT_EQ(tree.child->GetFont(), font);
}

TEST(QVObjectFontMapping, AnOwnersNewTextFontReachesTheOpenObjectsBelow)
{
    font_test::GroupTree tree;
    tree.Open();
    QVExecContext context;
    const uint32_t size = 20;
    tree.child->SetTextSize(context, 0, &size);

    tree.stack->SetTextFont(context, 0, QVSTR("Courier"));
    ASSERT_EQ(context.GetStatus(), kQVExecStatusNormal);
    QVFont* font = tree.stack->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(NameOf(font->GetName()), "Courier");
    EXPECT_EQ(tree.card->GetFont(), font);
    EXPECT_EQ(tree.group->GetFont(), font);
    EXPECT_EQ(tree.control->GetFont(), font);
    // The child keeps its own size in the new face.
    EXPECT_EQ(FontName(*tree.child), "Courier");
    EXPECT_EQ(tree.child->GetFont()->GetSize(), 20);

    // The group's own style: its child takes the style with its own size.
    const uint16_t bold_italic = 0x157;
    tree.group->SetTextStyle(context, 0, &bold_italic);
    EXPECT_EQ(tree.group->GetFont()->GetStyle(), bold_italic);
    EXPECT_EQ(tree.child->GetFont()->GetStyle(), bold_italic);
    EXPECT_EQ(tree.child->GetFont()->GetSize(), 20);
    EXPECT_EQ(tree.control->GetFont(), font);
}

TEST(QVObjectFontMapping, ClosingReleasesEveryFont)
{
    font_test::GroupTree tree;
    tree.Open();
    ASSERT_NE(tree.child->GetFont(), nullptr);
    tree.stack->Close();
    for (QVObject* object : { static_cast<QVObject*>(tree.stack), static_cast<QVObject*>(tree.card),
             static_cast<QVObject*>(tree.group), static_cast<QVObject*>(tree.child),
             static_cast<QVObject*>(tree.control) })
        EXPECT_EQ(object->GetFont(), nullptr) << object->GetTypeString();
}

TEST(QVObjectFontMapping, LegacyThemeInheritsAndDefaultNameTakesTheThemesFont)
{
    font_test::GroupTree tree;
    tree.stack->SetThemeValues(kQVObjectThemeLegacy, 0);
    EXPECT_TRUE(tree.stack->DefinesOwnFont()) << "an own theme";
    EXPECT_TRUE(tree.child->InheritsParentFont()) << "legacy from an owner";
    ASSERT_TRUE(tree.child->SetFontAttributes(nullptr, 9, 0));
    EXPECT_TRUE(tree.child->DefinesOwnFont()) << "own attributes";
    ASSERT_TRUE(tree.child->SetFontAttributes(nullptr, 0, 0));
    tree.stack->SetThemeValues(kQVObjectThemeNone, 0);

    // The platform's control font stands for "(Default)"; the headless
    // theme has none, so the group has no font and its child none to share.
    ASSERT_TRUE(tree.group->SetFontAttributes(kQVNameDefaultTag, 0, 0));
    tree.Open();
    EXPECT_EQ(tree.group->GetFont(), nullptr);
    EXPECT_EQ(FontName(*tree.control), "Helvetica");
}

TEST(QVObjectFontMapping, ClosedObjectsAndImages)
{
    font_test::GroupTree tree;
    // A closed object lends a font mapped for the call and keeps none.
    ASSERT_TRUE(tree.child->SetFontAttributes(QVNAME("Times"), 0, 0));
    QVFont* copy = tree.child->CopyFont();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(NameOf(copy->GetName()), "Times");
    EXPECT_EQ(tree.child->GetFont(), nullptr);
    EXPECT_EQ(tree.group->GetFont(), nullptr);
    EXPECT_EQ(tree.stack->GetFont(), nullptr);
    copy->Release();

    TestControl image(kQVObjectTypeImage, "image");
    image.SetParent(tree.card);
    EXPECT_FALSE(image.MapFont(false));
    EXPECT_EQ(image.GetFont(), nullptr);
    EXPECT_EQ(tree.card->GetFont(), nullptr);
}
