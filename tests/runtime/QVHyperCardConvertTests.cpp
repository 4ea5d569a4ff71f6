// Older card-based stacks made into engine stacks: card order and marks,
// backgrounds as shared groups, fields and buttons with their flags, per-card
// texts and hilites, icon mapping, new ids above the file's, and the stack
// loader handing such a file to the importer.

#include "HyperCardStackWriter.h"

#include "QVHtmlWriter.h"
#include "QVHyperCardImport.h"
#include "QVStackFile.h"

#include "QVButton.h"
#include "QVCard.h"
#include "QVField.h"
#include "QVGroup.h"
#include "QVParagraph.h"
#include "QVStack.h"

#include "QVGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using hcw::Bytes;

// A null string reads as "", so an expectation on an unset name or text fails as a plain mismatch
// and not with a crash.
std::string Native(QVStringRef string)
{
    if (string == nullptr) return "";
    std::string text(QVStringGetLength(string), '\0');
    QVStringGetNativeChars(string, 0, uint32_t(text.size()), reinterpret_cast<QVNativeChar*>(text.data()));
    return text;
}

// The text a field holds for a card: its paragraphs joined by line feeds.
std::string CardText(QVField& field, uint32_t card_id)
{
    QVFieldCardData* data = field.FindCardData(card_id, false);
    if (data == nullptr || data->PeekParagraphs() == nullptr) return "<none>";
    std::string text;
    QVListNode* head = data->PeekParagraphs();
    // The paragraphs form a ring without a null end. The walk is over when it meets the head
    // again, and the same test keeps a line feed from being put before the first paragraph.
    QVListNode* node = head;
    do {
        if (node != head) text += "\n";
        text += Native(static_cast<QVParagraph*>(node)->GetText());
        node = node->GetNext();
    } while (node != head);
    return text;
}

// The ring starts at the first card, so the order of the ids is the card order of the stack. A
// null head means a stack without cards and gives an empty list.
std::vector<uint32_t> CardIds(QVStack& stack)
{
    std::vector<uint32_t> ids;
    QVListNode* head = stack.CardsRing();
    if (head == nullptr) return ids;
    QVListNode* node = head;
    do {
        ids.push_back(static_cast<QVCard*>(node)->GetId());
        node = node->GetNext();
    } while (node != head);
    return ids;
}

// Copies a ring into a vector so that tests can index it. The cast is unchecked, so the caller
// must know what type the ring holds, and the pointers belong to the stack and last no longer than
// it does.
template<typename T>
std::vector<T*> Ring(QVListNode* head)
{
    std::vector<T*> items;
    if (head == nullptr) return items;
    QVListNode* node = head;
    do {
        items.push_back(static_cast<T*>(node));
        node = node->GetNext();
    } while (node != head);
    return items;
}

// Builds the stack that most tests here share: four cards on one background of three parts.
// Without pages, the list and page blocks are left out and nothing else changes, which isolates
// what the pages contribute. The MacBinary wrapper supplies the name "Card File".
Bytes SampleStack(bool with_pages)
{
    hcw::Object background;
    background.id = 50;
    background.name = "Main";
    hcw::Part notes;
    notes.id = 1;
    notes.flags = 0x0100 | 0x20; // locked, wide margins
    hcw::Part check;
    check.id = 2;
    check.type = 1;
    check.style = 5;
    check.flags = 0x10; // not a shared hilite
    check.name = "Done";
    hcw::Part go;
    go.id = 3;
    go.type = 1;
    go.style = 9;
    go.flags = 0x40 | 0x80; // shared hilite, hilited, shows its name
    // The file has no resource fork and so no icon 1000 of its own, which sends this id through
    // the importer's mapping to an engine icon.
    go.icon = 1000;
    background.parts = {notes, check, go};
    // Contents are matched to parts by id. These belong to the background and so hold for its
    // cards in common: the text of field 1 and that of button 3.
    background.contents = {{1, "shared", {}}, {3, "Go on", {}}};

    hcw::Object first;
    first.id = 100;
    first.background = 50;
    // Bit 0x08 comes back from the conversion as the card flag 0x10000.
    first.flags = 0x08;
    first.name = "First";
    first.script = "on openCard\rbeep\rend openCard";
    hcw::Part own;
    own.id = 5;
    own.style = 2;
    own.align = 1;
    own.size = 10;
    own.text_style = 0x0100;
    own.font = 4;
    hcw::Part scrolling;
    scrolling.id = 6;
    scrolling.style = 7;
    first.parts = {own, scrolling};
    // A negative id names a part of the card itself, a positive one a background part as seen on
    // this card. So -5 is the text of card field 5, 1 is this card's text in the background's
    // notes, and 2 holds the "1" that hilites the checkbox here. No part in the stack has id 9.
    first.contents = {{-5, "Line one\rLine two", {}}, {1, "first card notes", {}}, {2, "1", {}}, {9, "lost", {}}};
    hcw::Object second;
    second.id = 101;
    second.background = 50;
    hcw::Object third;
    third.id = 102;
    third.background = 50;
    hcw::Object unlisted;
    // Card 103 gets a block but no page entry, so it is dropped when pages are present and kept
    // when they are not. Its id counts towards the highest id either way.
    unlisted.id = 103;
    unlisted.background = 50;

    std::vector<Bytes> blocks = {hcw::Stak(2, 640, 400, "on startUp\rend startUp"), hcw::Ftbl({{4, "Geneva"}})};
    if (with_pages) {
        // The list states the size of a page entry, here 8, and the page below must be written
        // with the same size to be read correctly.
        blocks.push_back(hcw::List(2, 8));
        // The pages name the cards as 100, 102, 101, unlike the order of the blocks, so a test can
        // tell which of the two the importer followed. The 0x10 marks card 102.
        blocks.push_back(hcw::Page({{100, 0}, {102, 0x10}, {101, 0}}, 8));
    }
    for (const Bytes& b : {hcw::ObjectBlock(2, false, background), hcw::ObjectBlock(2, true, first),
             hcw::ObjectBlock(2, true, second), hcw::ObjectBlock(2, true, third),
             hcw::ObjectBlock(2, true, unlisted), hcw::Tail()})
        blocks.push_back(b);
    Bytes data;
    for (const Bytes& b : blocks) hcw::Append(data, b);
    return hcw::MacBinary("Card File", data, {});
}

// Parses and converts in one step and returns null when the file is refused. The caller owns the
// stack. The importer is gone once this returns, so the tests also depend on the stack holding
// nothing that belongs to it.
std::unique_ptr<QVStack> Import(const Bytes& file)
{
    QVHyperCardImporter importer("/given/path");
    if (!importer.ParseBytes(file.data(), file.size())) return nullptr;
    return std::unique_ptr<QVStack>(importer.Convert());
}

} // namespace

TEST(QVHyperCardConvert, StackCardsAndOrder)
{
    std::unique_ptr<QVStack> stack = Import(SampleStack(true));
    ASSERT_NE(stack, nullptr);
    // The name comes from the MacBinary header and wins over the path given to the importer.
    EXPECT_EQ(Native(QVNameGetString(stack->GetName())), "Card File");
    EXPECT_EQ(stack->GetRect(), (QVRectangle{0, 0, 640, 400}));
    EXPECT_TRUE(stack->IsHCAddressing());
    // Pages give the order and marks; a card no page lists is left out.
    EXPECT_EQ(CardIds(*stack), (std::vector<uint32_t>{100, 102, 101}));
    EXPECT_TRUE(stack->FindCardById(102)->IsMarked());
    EXPECT_FALSE(stack->FindCardById(100)->IsMarked());
    EXPECT_EQ(stack->FindCardById(100)->GetFlags() & 0x10000, 0x10000u); // dontSearch
    // The group made from a background keeps the background's id, so the card can be asked for
    // control 50.
    EXPECT_TRUE(stack->FindCardById(100)->HoldsControl(50));

    std::unique_ptr<QVStack> unpaged = Import(SampleStack(false));
    ASSERT_NE(unpaged, nullptr);
    // Without pages the cards follow the order of their blocks in the file and include 103. Marks
    // are stored in page entries, so card 102 is now unmarked.
    EXPECT_EQ(CardIds(*unpaged), (std::vector<uint32_t>{100, 101, 102, 103}));
    EXPECT_FALSE(unpaged->FindCardById(102)->IsMarked());
}

TEST(QVHyperCardConvert, PartsAndTheirTexts)
{
    std::unique_ptr<QVStack> stack = Import(SampleStack(true));
    ASSERT_NE(stack, nullptr);
    auto* group = static_cast<QVGroup*>(stack->FindControlById(kQVObjectTypeGroup, 50));
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->GetFlags() & kQVObjectFlagSharedGroup, 0u);
    EXPECT_EQ(group->GetFlags() & kQVGroupFlagNoBackgroundBehavior, 0u);
    std::vector<QVControl*> parts = Ring<QVControl>(group->ChildrenRing());
    // The ring keeps the order of the parts in the background. The casts by index below depend on
    // that order and on this count.
    ASSERT_EQ(parts.size(), 3u);

    // A background field holds its shared text and each card's own.
    auto* notes = static_cast<QVField*>(parts[0]);
    // The converted control gets a new id, and the part's id from the file survives as its
    // alternate id. That is the value to search by.
    EXPECT_EQ(notes->GetAltId(), 1);
    // Card id 0 stands for the text all cards share, while a real card id finds that card's own.
    EXPECT_EQ(CardText(*notes, 0), "shared");
    EXPECT_EQ(CardText(*notes, 100), "first card notes");
    EXPECT_NE(notes->GetFlags() & kQVFieldFlagLockText, 0u);
    EXPECT_EQ(notes->GetFlags() & kQVObjectFlagTraversalOn, 0u);
    EXPECT_EQ(notes->GetMargin(QVMarginSide::Left), 14);

    // A checkbox without shared hilite is hilited on the card whose text is "1".
    auto* check = static_cast<QVButton*>(parts[1]);
    EXPECT_EQ(check->GetStyle(), 3u);
    EXPECT_EQ(check->GetFlags() & kQVButtonFlagSharedHilite, 0u);
    // The pointer is checked first because the line after it reads through it. The hilite of this
    // button is kept per card, under id 100.
    ASSERT_NE(check->FindCardData(100), nullptr);
    EXPECT_TRUE(check->FindCardData(100)->HasHilite());
    // A default button with shared hilite takes its text and its hilite from
    // the flags; a stored icon without its own resource maps to the engine's.
    auto* go = static_cast<QVButton*>(parts[2]);
    EXPECT_NE(go->GetFlags() & kQVButtonFlagDefault, 0u);
    EXPECT_NE(go->GetFlags() & kQVButtonFlagShowName, 0u);
    EXPECT_EQ(Native(go->GetMenuText()), "Go on");
    // A shared hilite is stored under card id 0, in the same way as shared text.
    ASSERT_NE(go->FindCardData(0), nullptr);
    EXPECT_TRUE(go->FindCardData(0)->HasHilite());
    EXPECT_EQ(go->GetIconId(kQVButtonIconPlain), 344u);
    EXPECT_EQ(go->GetTextHeightValue(), 12);

    // A card field lives in the stack and is referenced from its card.
    QVCard* card = stack->FindCardById(100);
    std::vector<QVControl*> stack_controls = Ring<QVControl>(stack->ControlsRing());
    QVField* own = nullptr;
    // Card parts are found by their alternate id, since their new ids depend on what was converted
    // before them. The background parts use 1 to 3, so 5 and 6 cannot be confused with them.
    for (QVControl* control : stack_controls)
        if (control->GetAltId() == 5) own = static_cast<QVField*>(control);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(card->HoldsControl(own->GetId()));
    // The carriage return in the stored text has become a paragraph break, which CardText shows as
    // a line feed.
    EXPECT_EQ(CardText(*own, 100), "Line one\nLine two");
    EXPECT_EQ(own->GetFlags() & 0x160u, 0x160u);
    EXPECT_EQ(own->GetFlags() & kQVObjectFlagAlignment, 0x200u);

    // A scrolling field gets its vertical scroll bar.
    EXPECT_EQ(own->GetVScrollbar(), nullptr);
    QVField* scrolling = nullptr;
    for (QVControl* control : stack_controls)
        if (control->GetAltId() == 6) scrolling = static_cast<QVField*>(control);
    ASSERT_NE(scrolling, nullptr);
    EXPECT_NE(scrolling->GetVScrollbar(), nullptr);
    EXPECT_NE(scrolling->GetFlags() & kQVFieldFlagVScrollbar, 0u);

    // New objects are numbered above the highest id of the file, in the
    // order made, and the stack goes on from the last.
    EXPECT_EQ(own->GetId(), 104u);
    EXPECT_EQ(scrolling->GetId(), 105u);
    EXPECT_EQ(notes->GetId(), 106u);
    EXPECT_EQ(go->GetId(), 108u);
    EXPECT_EQ(stack->GetIdCounter(), 108u);
}

TEST(QVHyperCardConvert, StyleRunsReachEveryLine)
{
    hcw::Object card;
    card.id = 10;
    hcw::Part field;
    field.id = 1;
    card.parts = {field};
    // "Line " in style 1, "one" and "Li" in style 2 (the run crosses the
    // line break), "ne two" in style 1 again.
    card.contents = {{-1, "Line one\rLine two", {0, 1, 5, 2, 11, 1}}};
    Bytes data;
    for (const Bytes& b : {hcw::Stak(2), hcw::Ftbl({{4, "Geneva"}}),
             hcw::Stbl({{1, 4, 0x0100, 14}, {2, -1, 0x0400, -1}}), hcw::ObjectBlock(2, true, card), hcw::Tail()})
        hcw::Append(data, b);
    std::unique_ptr<QVStack> stack = Import(data);
    ASSERT_NE(stack, nullptr);
    QVField* converted = nullptr;
    for (QVControl* control : Ring<QVControl>(stack->ControlsRing()))
        if (control->GetAltId() == 1) converted = static_cast<QVField*>(control);
    ASSERT_NE(converted, nullptr);
    QVFieldCardData* text = converted->FindCardData(10, false);
    ASSERT_NE(text, nullptr);
    std::string html;
    // The range from 0 to INT32_MAX takes in the whole text, so both paragraphs are written.
    ASSERT_TRUE(QVHtmlWriteParagraphs(text->PeekParagraphs(), 0, INT32_MAX, false, html));
    EXPECT_EQ(html, "<p><b><font face=\"Geneva\" size=\"14\">Line </font></b><u>one</u></p>\n"
                    "<p><u>Li</u><b><font face=\"Geneva\" size=\"14\">ne two</font></b></p>");
}

// Needs no file, as MapIcon looks at the importer's icon list and its own mapping. Id 0 means no
// icon and must stay 0, and 24694 and 4242 both end at 330.
TEST(QVHyperCardConvert, IconMapping)
{
    QVHyperCardImporter importer("x");
    EXPECT_EQ(importer.MapIcon(0), 0u);
    EXPECT_EQ(importer.MapIcon(1000), 344u);
    EXPECT_EQ(importer.MapIcon(24694), 330u);
    EXPECT_EQ(importer.MapIcon(4242), 330u);
    QVHyperCardBitmap own;
    own.id = 1000;
    // An icon that the file brings itself takes precedence: once the list holds 1000, the id is
    // kept and no longer becomes 344.
    importer.icons.push_back(own);
    EXPECT_EQ(importer.MapIcon(1000), 1000u);
}

TEST(QVHyperCardConvert, TheLoaderImportsAndReports)
{
    Bytes file = SampleStack(true);
    // The stream is given the bytes of the vector above, which stays in scope for as long as the
    // stream is used.
    QVMemoryByteStream stream(file.data(), uint32_t(file.size()));
    QVStack* loaded = nullptr;
    ASSERT_EQ(QVHyperCardImportStack("/stacks/Card File", &stream, loaded), 0u);
    ASSERT_NE(loaded, nullptr);
    // The caller owns the loaded stack, so it is taken over before the next check can end the
    // test.
    std::unique_ptr<QVStack> owned(loaded);
    QVStringRef status = static_cast<QVStringRef>(g_properties.hc_import_stat);
    EXPECT_EQ(Native(status), "Loading stack /stacks/Card File...");

    Bytes bad(4096, 'x');
    QVMemoryByteStream bad_stream(bad.data(), uint32_t(bad.size()));
    QVStack* none = nullptr;
    // A refused file returns 2 and leaves the stack pointer null. The report checked below starts
    // with this file's own loading line, so each import begins a new report.
    EXPECT_EQ(QVHyperCardImportStack("/stacks/bad", &bad_stream, none), 2u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Native(static_cast<QVStringRef>(g_properties.hc_import_stat)),
        "Loading stack /stacks/bad...\nError: not a stack, MacBinary or BinHex file");
}

// Writes the importer fuzzer's seeds (one stack in each container) into the
// folder QV_WRITE_FUZZ_SEEDS names.
TEST(QVHyperCardConvert, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    Bytes mac = SampleStack(true);
    // A MacBinary file has a 128-byte header that holds the length of the data fork at offset 83.
    // Cutting out that range gives back the bare stack, which can then be put into the other
    // containers.
    Bytes data(mac.begin() + 128, mac.begin() + 128 + ptrdiff_t(hcw::Get32(mac, 83)));
    Bytes icon(128, 0x5A);
    Bytes rsrc = hcw::ResourceFork({{"ICON", 1000, "Stop", icon}, {"CURS", 5, "", Bytes(68, 0x33)}});
    const int16_t mask[4] = {0, 0, 8, 63};
    const int16_t image[4] = {0, 0, 8, 63};
    // Rows are 64 pixels, or 8 bytes, wide. The mask repeats a row of FF eight times. The image
    // sets delta modes 8A and 8D and goes through a byte copy, a row copy, a stored pattern and
    // both copies from above, so one seed takes a fuzzer into many branches of the decoder.
    Bytes picture = hcw::Bmap(2, 60, mask, image, {0xA8, 0x82}, {0x8A, 0xC1, 1, 2, 3, 4, 5, 6, 7, 8, 0x8D, 0x80,
        9, 9, 9, 9, 9, 9, 9, 9, 0x83, 0xF0, 0x84, 0x85, 0x86, 0x41, 1, 2, 3, 4});
    // The picture goes in 16 bytes before the end, ahead of the tail block, because the chain of
    // blocks has to finish with that one.
    data.insert(data.end() - 16, picture.begin(), picture.end());
    // The bare seed has no place for a resource fork, so the icon and cursor travel in the other
    // two.
    const std::pair<const char*, Bytes> seeds[] = {
        {"bare", data},
        {"macbinary", hcw::MacBinary("Seed", data, rsrc)},
        {"binhex", hcw::BinHex("Seed", data, rsrc)},
    };
    for (const auto& [name, bytes] : seeds) {
        FILE* file = fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}
