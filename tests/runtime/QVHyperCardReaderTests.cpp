// Reading older card-based stack files: the three containers, the block
// chain with its tables, card, background, part and contents records, the
// resource fork's icons, cursors and sounds, the text and style
// conversions, and files the reader must refuse. The stacks are written by
// HyperCardStackWriter.h.

#include "HyperCardStackWriter.h"

#include "QVHyperCardImport.h"

#include "QVGlobals.h"
#include "QVStackFileEncoding.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hcw::Bytes;

// Returns the importer's global report as plain text. An unset or non-string value gives "", so a
// test can require that something, or nothing, was reported.
std::string ImportStatus()
{
    QVValueRef value = g_properties.hc_import_stat;
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeString) return "";
    QVStringRef string = static_cast<QVStringRef>(value);
    std::string text(QVStringGetLength(string), '\0');
    QVStringGetNativeChars(string, 0, uint32_t(text.size()), reinterpret_cast<QVNativeChar*>(text.data()));
    return text;
}

// Blocks follow each other without padding, as the reader finds the next one by the size each
// block states.
Bytes Concat(const std::vector<Bytes>& blocks)
{
    Bytes data;
    for (const Bytes& block : blocks) hcw::Append(data, block);
    return data;
}

// A format 2 stack with fonts, styles, pages, a background, three cards and a
// picture, and a resource fork with an icon, a cursor, sounds and a resource
// the importer does not take.
Bytes SampleData()
{
    hcw::Object background;
    background.id = 50;
    background.name = "Main";
    hcw::Part bg_field;
    bg_field.id = 1;
    bg_field.name = "Notes";
    hcw::Part bg_button;
    bg_button.id = 2;
    // Type 1 makes this part a button. The field above leaves its type at the default, so the
    // background holds one part of each kind.
    bg_button.type = 1;
    bg_button.flags = 0x8011;
    bg_button.icon = 1000;
    bg_button.title_width = 40;
    bg_button.align = 255;
    bg_button.text_style = 0x0300;
    bg_button.name = "Go";
    bg_button.script = "on mouseUp\rgo next\rend mouseUp";
    background.parts = {bg_field, bg_button};
    // The space after \x90 ends the escape. Without it the letters A that follow would be read as
    // further hex digits.
    background.contents = {{1, "shared\rtext \x90 AAAAAA", {}}};

    hcw::Object first;
    first.id = 100;
    first.background = 50;
    first.bitmap = 200;
    first.flags = 0x28;
    first.name = "First";
    first.script = "on openCard\r  if x \xB2 1 then beep\rend openCard";
    hcw::Part card_field;
    card_field.id = 5;
    // The rectangle has a negative top on purpose, so that reading the coordinates as unsigned
    // would show.
    card_field.top = -3;
    card_field.left = 7;
    card_field.bottom = 96;
    card_field.right = 206;
    card_field.line_height = 18;
    hcw::Part odd;
    odd.id = 6;
    // No part has type 7. The reader has to report it and go on with the rest of the card.
    odd.type = 7;
    first.parts = {card_field, odd};
    // Part -5 is the card's own field and carries two style runs, style 1 from offset 0 and style
    // 2 from offset 4. Part 1 is the background field as filled in on this card, without runs.
    first.contents = {{-5, "Line one\rLine two", {0, 1, 4, 2}}, {1, "card text", {}}};

    hcw::Object second;
    second.id = 101;
    second.background = 50;
    hcw::Object third;
    third.id = 102;
    third.background = 50;

    // A mask rectangle of zeros means the picture has no mask. The image is 2 rows of 32 pixels,
    // so its plane is 8 bytes.
    const int16_t mask[4] = {0, 0, 0, 0};
    const int16_t image[4] = {0, 0, 2, 31};
    // The page lists 102 before 101 while the blocks come in id order, which tells page order from
    // file order. The free block holds nothing to import and must pass without a message.
    return Concat({hcw::Stak(2, 640, 480, "on startUp\rput 1 \xAD 2\rend startUp"), hcw::List(2, 8),
        hcw::Page({{100, 0}, {102, 0x10}, {101, 0}}, 8),
        hcw::Ftbl({{3, "Chicago"}, {4, "Geneva"}, {22, "Courier"}}),
        hcw::Stbl({{1, 4, 0x0100, 14}, {2, -1, 0x8400, -1}}),
        hcw::ObjectBlock(2, false, background), hcw::ObjectBlock(2, true, first),
        hcw::ObjectBlock(2, true, second), hcw::ObjectBlock(2, true, third),
        hcw::Bmap(2, 200, mask, image, {}, {0xA2, 0x82}), hcw::Block("FREE", 32), hcw::Tail()});
}

// Writes a sound resource with one sound header. In format 1 that header lies at 20, in format 2
// at 14, and its position is itself stored at 16 or 10 so that a reader can find it.
Bytes Sound(uint16_t format, uint8_t encoding, int8_t base_note, uint16_t rate, const Bytes& samples)
{
    Bytes s;
    size_t header = format == 1 ? 20 : 14;
    hcw::Put16(s, 0, format);
    hcw::Put32(s, format == 1 ? 16 : 10, uint32_t(header));
    hcw::Put32(s, header + 4, uint32_t(samples.size()));
    hcw::Put16(s, header + 8, rate);
    hcw::Put8(s, header + 20, encoding);
    hcw::Put8(s, header + 21, uint8_t(base_note));
    // The samples must be appended last. The base note at header + 21 ends the fields, and the
    // samples are expected directly behind it.
    hcw::Append(s, samples);
    return s;
}

Bytes SampleResources()
{
    Bytes cursor(68, 0);
    cursor[0] = 0x80;  // image: the first pixel black
    cursor[32] = 0xC0; // mask: the first two pixels opaque
    // The last four bytes of a cursor are its hot spot, first the vertical and then the horizontal
    // position.
    hcw::Put16(cursor, 64, 3);
    hcw::Put16(cursor, 66, 4);
    // The three sounds differ by design: 9000 has a base note an octave above 60, 9001 uses the
    // format 2 layout, and 9002 has an encoding the importer does not take. The STR resource
    // stands for a type it only reports.
    return hcw::ResourceFork({{"ICON", 1000, "Stop", Bytes(128, 0xFF)}, {"CURS", 5, "Hand", cursor},
        {"snd ", 9000, "Boing", Sound(1, 0, 72, 22254, {0x80, 0x00, 0xFF})},
        {"snd ", 9001, "", Sound(2, 0, 60, 11025, {0x81})},
        {"snd ", 9002, "Packed", Sound(2, 0xFE, 60, 11025, {0x81})}, {"STR ", 128, "Hello", {'h', 'i'}}});
}

// Holds the checks that must come out the same for each container. A failed ASSERT ends this
// function but not the test that called it, so the caller's own checks still run.
void ExpectSampleRecords(const QVHyperCardImporter& importer)
{
    EXPECT_EQ(importer.version, 2);
    EXPECT_EQ(importer.width, 640);
    EXPECT_EQ(importer.height, 480);
    // The byte AD has become the operator <> and each carriage return a line feed.
    EXPECT_EQ(importer.stack_script, "on startUp\nput 1 <> 2\nend startUp");
    ASSERT_EQ(importer.fonts.size(), 3u);
    EXPECT_EQ(importer.fonts[1].name, "Geneva");
    EXPECT_EQ(importer.fonts[2].font_id, 22);
    EXPECT_EQ(importer.fonts[2].name, "Courier");

    // Style 1 names font 4, which the font table turns into "Geneva". The null check has to come
    // first, since the comparison needs a real string.
    QVHyperCardStyle bold = importer.LookupStyle(1);
    ASSERT_NE(bold.font_name, nullptr);
    EXPECT_STREQ(bold.font_name, "Geneva");
    EXPECT_EQ(bold.text_size, 14);
    EXPECT_EQ(bold.text_style, 0x57);
    QVHyperCardStyle link = importer.LookupStyle(2);
    // A font id or size of -1 in the table means the style leaves it alone, shown as a null name
    // and -1.
    EXPECT_EQ(link.font_name, nullptr);
    EXPECT_EQ(link.text_size, -1);
    EXPECT_EQ(link.text_style, 0x5055);
    // An id that the table lacks gives a usable neutral style, with no font, no size and the plain
    // style, so callers need no separate error path.
    QVHyperCardStyle missing = importer.LookupStyle(77);
    EXPECT_EQ(missing.font_name, nullptr);
    EXPECT_EQ(missing.text_size, -1);
    EXPECT_EQ(missing.text_style, kQVHyperCardPlainStyle);

    // CardOrder joins the entries of the pages into one list and keeps the mark with each card.
    // The 0x10 of card 102 has to arrive with it at index 1.
    std::vector<QVHyperCardPageEntry> order = importer.CardOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1].card_id, 102u);
    EXPECT_NE(order[1].mark, 0);
    EXPECT_EQ(order[2].mark, 0);

    ASSERT_EQ(importer.backgrounds.size(), 1u);
    const QVHyperCardBackground& background = importer.backgrounds[0];
    EXPECT_EQ(background.id, 50u);
    EXPECT_EQ(background.name, "Main");
    // Fields and buttons go into separate vectors, which loses their common order. This list of
    // types keeps it, here a field and then a button.
    EXPECT_EQ(background.part_types, (std::vector<uint16_t>{2, 1}));
    ASSERT_EQ(background.buttons.size(), 1u);
    const QVHyperCardButton& button = background.buttons[0];
    EXPECT_EQ(button.flags, 0x8011);
    EXPECT_EQ(button.icon_id, 1000);
    EXPECT_EQ(button.title_width, 40);
    EXPECT_EQ(button.alignment, 255);
    // The style word is kept as stored beside its converted form, 0x0300 beside 0x157.
    EXPECT_EQ(button.raw_text_style, 0x0300);
    EXPECT_EQ(button.text_style, 0x157);
    EXPECT_EQ(button.name, "Go");
    EXPECT_EQ(button.script, "on mouseUp\ngo next\nend mouseUp");
    ASSERT_EQ(background.contents.size(), 1u);
    // A 0x90 byte and a run of six survive the BinHex run coding.
    EXPECT_EQ(background.contents[0].text,
        std::string("shared\ntext ") + char(QVMacRomanToNativeTable[0x90]) + " AAAAAA");
    // Contents of a background have card id 0, and those of a card have the card's id.
    EXPECT_EQ(background.contents[0].card_id, 0u);

    ASSERT_EQ(importer.cards.size(), 3u);
    const QVHyperCardCard& card = importer.cards[0];
    EXPECT_EQ(card.id, 100u);
    EXPECT_EQ(card.background_id, 50u);
    EXPECT_EQ(card.bitmap_id, 200u);
    EXPECT_EQ(card.flags, 0x28);
    EXPECT_EQ(card.name, "First");
    EXPECT_EQ(card.script, "on openCard\n  if x <= 1 then beep\nend openCard");
    // The unknown type 7 stays in the list of types although the part is in neither vector. Code
    // that walks this list must expect types it has no record for.
    EXPECT_EQ(card.part_types, (std::vector<uint16_t>{2, 7}));
    ASSERT_EQ(card.fields.size(), 1u);
    // Stored were top -3, left 7, bottom 96 and right 206, with the last row and column included.
    // The width is 206 - 7 + 1 = 200 and the height 96 + 3 + 1 = 100.
    EXPECT_EQ(card.fields[0].rect, (QVRectangle{7, -3, 200, 100}));
    EXPECT_EQ(card.fields[0].line_height, 18);
    EXPECT_TRUE(card.fields[0].name.empty());
    EXPECT_TRUE(card.fields[0].script.empty());
    ASSERT_EQ(card.contents.size(), 2u);
    // The sign of the stored id is split off: -5 becomes part 5 with card_part set, while 1 stays
    // 1 and refers to the background.
    EXPECT_TRUE(card.contents[0].card_part);
    EXPECT_EQ(card.contents[0].part_id, 5);
    EXPECT_EQ(card.contents[0].card_id, 100u);
    EXPECT_EQ(card.contents[0].text, "Line one\nLine two");
    // The reader adds the length of the text behind the last run: 8 characters, a line feed and 8
    // more make 17. Each run thus ends where the next number begins. Text without runs gets no
    // such end and its list stays empty.
    EXPECT_EQ(card.contents[0].style_runs, (std::vector<uint16_t>{0, 1, 4, 2, 17}));
    EXPECT_FALSE(card.contents[1].card_part);
    EXPECT_EQ(card.contents[1].part_id, 1);
    EXPECT_TRUE(card.contents[1].style_runs.empty());

    ASSERT_EQ(importer.bitmaps.size(), 1u);
    EXPECT_EQ(importer.bitmaps[0].id, 200u);
    // A2 82 fills two rows of four bytes.
    EXPECT_EQ(importer.bitmaps[0].image_plane, Bytes(8, 0xFF));
}

} // namespace

// The same data goes in bare, as MacBinary and as BinHex, and must give the same records. The
// containers may differ in two ways: whether a resource fork comes along, and whether a file name
// is stored in them.
TEST(QVHyperCardReader, ReadsEveryContainerAlike)
{
    struct Case {
        const char* name;
        Bytes file;
        bool has_resources;
        std::string file_name;
    };
    Bytes data = SampleData();
    Bytes rsrc = SampleResources();
    std::vector<Case> cases = {
        {"bare", data, false, "/stacks/given"},
        {"MacBinary", hcw::MacBinary("Address Book", data, rsrc), true, "Address Book"},
        {"BinHex", hcw::BinHex("Address Book", data, rsrc), true, "Address Book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report is global, so without this a case would also see the messages of the one
        // before.
        QVHyperCardClearReport();
        // This path serves as the file name for the bare stack alone. The other two must replace
        // it with the name in their header.
        QVHyperCardImporter importer("/stacks/given");
        ASSERT_TRUE(importer.ParseBytes(c.file.data(), c.file.size())) << ImportStatus();
        EXPECT_EQ(importer.FileName(), c.file_name);
        ExpectSampleRecords(importer);
        // The card, background and picture ids raise the highest id; a sound's
        // does too, even one that is dropped.
        EXPECT_EQ(importer.highest_id, c.has_resources ? 9002u : 200u);
        if (!c.has_resources) {
            // Without resources the highest id is that of the picture, 200, and the one message is
            // about the part of type 7.
            EXPECT_EQ(ImportStatus(), "Error: Unknown object type 7");
            continue;
        }
        // The blocks are read before the resources, which fixes the order of the two lines. The
        // second pads the id to a fixed width.
        EXPECT_EQ(ImportStatus(), "Error: Unknown object type 7\nNot converting STR  id   128 \"Hello\"");
        ASSERT_EQ(importer.icons.size(), 1u);
        EXPECT_EQ(importer.icons[0].id, 1000u);
        EXPECT_EQ(importer.icons[0].name, "Stop");
        ASSERT_EQ(importer.cursors.size(), 1u);
        // The hot spot 3, 4 was written at offsets 64 and 66. The differing values would show if
        // the two were swapped.
        EXPECT_EQ(importer.cursors[0].hot_v, 3);
        EXPECT_EQ(importer.cursors[0].hot_h, 4);
        // An encoded sound is dropped without a message.
        ASSERT_EQ(importer.sounds.size(), 2u);
        EXPECT_EQ(importer.sounds[0].name, "Boing");
        EXPECT_EQ(importer.sounds[0].rate, 11127); // an octave up: half the rate
        // Samples are stored unsigned with silence at 0x80 and kept signed, so 128 is taken from
        // each: 0x80 becomes 0, 0x00 becomes -128 and 0xFF becomes 127.
        EXPECT_EQ(importer.sounds[0].samples, (std::vector<int8_t>{0, -128, 127}));
        EXPECT_EQ(importer.sounds[1].rate, 11025);
        EXPECT_EQ(importer.sounds[1].sample_count, 1u);
    }
}

// Format 1 records are laid out differently from format 2, so the fields are checked again:
// picture, flags, background, name and contents. There are no pages here, and the list still has
// to supply its entry size.
TEST(QVHyperCardReader, FormatOneLayouts)
{
    hcw::Object background;
    background.id = 7;
    hcw::Part field;
    field.id = 3;
    background.parts = {field};
    hcw::Object card;
    card.id = 8;
    card.background = 7;
    card.bitmap = 9;
    card.flags = 0x40;
    // The first text belongs to field 3 of the background and the second to part 4 of the card,
    // told apart by the sign as in format 2.
    card.contents = {{3, "first\rsecond", {}}, {-4, "own", {}}};
    card.name = "One";
    // The 900 by 900 is there to be ignored, since the test expects 512 by 342.
    Bytes data = Concat({hcw::Stak(1, 900, 900), hcw::List(1, 12), hcw::ObjectBlock(1, false, background),
        hcw::ObjectBlock(1, true, card), hcw::Tail()});
    QVHyperCardImporter importer("x");
    ASSERT_TRUE(importer.ParseBytes(data.data(), data.size()));
    EXPECT_EQ(importer.version, 1);
    EXPECT_EQ(importer.width, 512); // format 1 stacks have the classic size
    EXPECT_EQ(importer.height, 342);
    EXPECT_EQ(importer.page_entry_size, 12);
    ASSERT_EQ(importer.cards.size(), 1u);
    EXPECT_EQ(importer.cards[0].bitmap_id, 9u);
    EXPECT_EQ(importer.cards[0].flags, 0x40);
    EXPECT_EQ(importer.cards[0].background_id, 7u);
    EXPECT_EQ(importer.cards[0].name, "One");
    ASSERT_EQ(importer.cards[0].contents.size(), 2u);
    EXPECT_EQ(importer.cards[0].contents[0].text, "first\nsecond");
    EXPECT_EQ(importer.cards[0].contents[1].part_id, 4);
    EXPECT_TRUE(importer.cards[0].contents[1].card_part);
    ASSERT_EQ(importer.backgrounds.size(), 1u);
    EXPECT_EQ(importer.backgrounds[0].fields.size(), 1u);
}

// A size of zero in one direction is enough to give up both: 0 by 480 becomes 512 by 342, not 512
// by 480. Versions outside 0 to 2 are refused.
TEST(QVHyperCardReader, StackSizeAndVersion)
{
    struct Case {
        int version;
        uint16_t width, height;
        bool ok;
        uint16_t expect_width, expect_height;
    } cases[] = {
        {2, 0, 480, true, 512, 342}, // a zero width gives the classic size
        {2, 800, 600, true, 800, 600},
        {0, 800, 600, true, 512, 342}, // version 0 reads as 1
        {3, 800, 600, false, 0, 0},
        {-1, 800, 600, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes data = Concat({hcw::Stak(c.version, c.width, c.height), hcw::Tail()});
        QVHyperCardImporter importer("x");
        ASSERT_EQ(importer.ParseBytes(data.data(), data.size()), c.ok);
        // A refused stack has no size worth checking, so those rows stop here.
        if (!c.ok) continue;
        EXPECT_EQ(importer.width, c.expect_width);
        EXPECT_EQ(importer.height, c.expect_height);
        EXPECT_TRUE(importer.stack_script.empty());
    }
}

TEST(QVHyperCardReader, PagesDropOnlyTheirEndingEntry)
{
    // A page that ends without its zero entry keeps its last card.
    Bytes data = Concat({hcw::Stak(2), hcw::List(2, 5), hcw::Page({{1, 0x10}, {2, 0}}, 5),
        hcw::Page({{3, 0}, {4, 0x10}}, 5, false), hcw::Tail()});
    QVHyperCardImporter importer("x");
    ASSERT_TRUE(importer.ParseBytes(data.data(), data.size()));
    // The first page ends with a zero entry and gives cards 1 and 2, the second has none and gives
    // 3 and 4. Dropping the last entry of a page without looking at it would lose card 4. The
    // entry size of 5, against 8 and 12 in other tests, has to be taken from the list.
    std::vector<QVHyperCardPageEntry> order = importer.CardOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].card_id, 1u);
    EXPECT_NE(order[0].mark, 0);
    EXPECT_EQ(order[3].card_id, 4u);
    EXPECT_NE(order[3].mark, 0);
}

TEST(QVHyperCardReader, UnknownSectionsAndCutBlocks)
{
    // Outside BinHex an unknown block is reported and passed over.
    Bytes data = Concat({hcw::Stak(2), hcw::Block("XYZZ", 16), hcw::Tail()});
    QVHyperCardClearReport();
    QVHyperCardImporter bare("x");
    EXPECT_TRUE(bare.ParseBytes(data.data(), data.size()));
    // The type is printed as its four bytes in hex, and 58 59 5a 5a spells XYZZ.
    EXPECT_EQ(ImportStatus(), "Error: unknown section type -> 58595a5a");
    // In BinHex it fails the import, the message kept.
    Bytes binhex = hcw::BinHex("s", data, {});
    QVHyperCardClearReport();
    QVHyperCardImporter packed("x");
    // The same blocks succeed bare and fail here, so the parser must know which container it is
    // reading when it meets an unknown type.
    EXPECT_FALSE(packed.ParseBytes(binhex.data(), binhex.size()));
    EXPECT_EQ(ImportStatus(), "Error: unknown section type -> 58595a5a");

    // A block typed 0xFFFF5354 is 512 bytes long whatever its size says.
    Bytes cut = hcw::Block("STAK", 512);
    // Going by the stated size of 9999 would miss the tail block, which starts 512 bytes after
    // this one. The import succeeds only if the special type overrides the size.
    hcw::Put32(cut, 0, 9999);
    hcw::Put32(cut, 4, 0xFFFF5354);
    Bytes with_cut = Concat({hcw::Stak(2), cut, hcw::Tail()});
    QVHyperCardClearReport();
    QVHyperCardImporter skipping("x");
    EXPECT_TRUE(skipping.ParseBytes(with_cut.data(), with_cut.size()));
}

TEST(QVHyperCardReader, RefusesBadFiles)
{
    Bytes good = Concat({hcw::Stak(2), hcw::Tail()});
    // Applies a change to a copy of the good file, so each case has one fault and the good bytes
    // stay as they are for the next.
    auto with = [&](auto change) {
        Bytes file = good;
        change(file);
        return file;
    };
    hcw::Object card;
    card.id = 1;
    hcw::Part part;
    card.parts = {part};
    // The block is complete and correct until the next line overwrites the size of its part
    // record. The refusal can then only come from checking a part against its block.
    Bytes card_block = hcw::ObjectBlock(2, true, card);
    hcw::Put16(card_block, 54, 400); // the part record claims more than the block holds
    Bytes binhex = hcw::BinHex("s", good, {});
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"short file", Bytes(good.begin(), good.begin() + 2000)},
        {"MacBinary of another type",
            with([](Bytes& f) { f = hcw::MacBinary("s", f, {}); memcpy(f.data() + 65, "TEXT", 4); })},
        {"MacBinary data fork past the file",
            with([](Bytes& f) { f = hcw::MacBinary("s", f, {}); hcw::Put32(f, 83, 90000); })},
        {"no BinHex mark", Bytes(4096, 'x')},
        {"BinHex character outside the alphabet",
            with([&](Bytes& f) {
                f = binhex;
                // The file keeps its mark and start, and a single character inside the encoded
                // data is spoilt. The line feeds after it bring the file to the same 4096 bytes as
                // the case without a mark.
                f[60] = ' ';
                f.resize(4096, '\n');
            })},
        {"block shorter than its header",
            with([](Bytes& f) {
                // The cut at 2048 removes the good tail. The new one states a size of 4, less than
                // its own size and type fields take up, and a reader that stepped by such a size
                // would land inside the block.
                f.resize(2048);
                hcw::Append(f, Bytes{0, 0, 0, 4, 'T', 'A', 'I', 'L'});
            })},
        {"chain without its end", with([](Bytes& f) { f.resize(2048); })},
        {"part record past its block", Concat({hcw::Stak(2), card_block, hcw::Tail()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the last check mean something: each refusal has to leave a message
        // of its own.
        QVHyperCardClearReport();
        QVHyperCardImporter importer("x");
        EXPECT_FALSE(importer.ParseBytes(c.file.data(), c.file.size()));
        EXPECT_FALSE(ImportStatus().empty());
    }
}

// Icons and cursors are laid out in a grid 512 pixels wide, in the order they are read. That is 32
// cursors or 16 icons to a row, and each list has one more than a row holds to show the wrap.
TEST(QVHyperCardReader, ResourceGrids)
{
    std::vector<hcw::Resource> resources;
    for (uint16_t i = 0; i < 33; ++i) resources.push_back({"CURS", uint16_t(100 + i), "", Bytes(68, 0)});
    for (uint16_t i = 0; i < 17; ++i) resources.push_back({"ICON", uint16_t(200 + i), "", Bytes(128, 0)});
    Bytes file = hcw::MacBinary("s", Concat({hcw::Stak(2), hcw::Tail()}), hcw::ResourceFork(resources));
    QVHyperCardImporter importer("x");
    ASSERT_TRUE(importer.ParseBytes(file.data(), file.size()));
    ASSERT_EQ(importer.cursors.size(), 33u);
    // Cursor 8 is at 8 * 16 = 128 in the first row. Cursor 32 starts the second row, at 0, 16.
    EXPECT_EQ(importer.cursors[8].image_rect, (QVHyperCardPlaneRect{128, 0, 16, 16}));
    EXPECT_EQ(importer.cursors[32].image_rect, (QVHyperCardPlaneRect{0, 16, 16, 16}));
    // Image and mask of a cursor must share one place, or the mask would not line up with its
    // pixels.
    EXPECT_EQ(importer.cursors[32].mask_rect, importer.cursors[32].image_rect);
    ASSERT_EQ(importer.icons.size(), 17u);
    // Icon 15 is the last of its row, at 15 * 32 = 480, and icon 16 wraps to 0, 32.
    EXPECT_EQ(importer.icons[15].image_rect, (QVHyperCardPlaneRect{480, 0, 32, 32}));
    EXPECT_EQ(importer.icons[16].image_rect, (QVHyperCardPlaneRect{0, 32, 32, 32}));
}

TEST(QVHyperCardReader, ResourcesOutsideTheFork)
{
    Bytes fork = hcw::ResourceFork({{"ICON", 1, "", Bytes(128, 0)}, {"ICON", 2, "", Bytes(128, 0)}});
    // The second reference's data offset points past the fork.
    size_t map = 256 + 2 * (4 + 128);
    // The map follows 256 bytes and two resources of 4 + 128 bytes. Within it the type list starts
    // at 30 with 8 bytes for the one type, then come references of 12 bytes, and the data offset
    // is in the word 4 bytes into the second. The top byte of that word is not part of the offset
    // and is left 0.
    hcw::Put32(fork, map + 30 + 8 + 12 + 4, 0x00FFFFF0);
    Bytes file = hcw::MacBinary("s", Concat({hcw::Stak(2), hcw::Tail()}), fork);
    QVHyperCardClearReport();
    QVHyperCardImporter importer("x");
    // One resource out of range does not fail the import. It is reported and left out, and the
    // icon before it is kept.
    ASSERT_TRUE(importer.ParseBytes(file.data(), file.size()));
    EXPECT_EQ(importer.icons.size(), 1u);
    EXPECT_EQ(ImportStatus(), "Error: resource ICON id 2 runs past the resource fork");

    // A map outside the fork fails the import.
    hcw::Put32(fork, 8, 0x7FFFFFF0);
    file = hcw::MacBinary("s", Concat({hcw::Stak(2), hcw::Tail()}), fork);
    QVHyperCardImporter refused("x");
    EXPECT_FALSE(refused.ParseBytes(file.data(), file.size()));
}

// The cases show which stored bit becomes which engine bit on top of the plain 0x55. 0x0100 adds
// 0x02, 0x0200 adds 0x100 and 0x0400 adds 0x1000, so 0x0700 gives 0x1157. 0x8000 adds 0x4000 and
// 0x0800 adds nothing. 0xFFFF is not read as a set of bits but gives plain 85, which is 0x55.
TEST(QVHyperCardConversions, TextStyles)
{
    struct Case {
        uint16_t stored, engine;
    } cases[] = {{0xFFFF, 85}, {0x0000, 0x55}, {0x0100, 0x57}, {0x0300, 0x157}, {0x8400, 0x5055},
        {0x0800, 0x55}, {0x0700, 0x1157}};
    for (const Case& c : cases) EXPECT_EQ(QVHyperCardConvertTextStyle(c.stored), c.engine) << c.stored;
}

TEST(QVHyperCardConversions, TextAndScripts)
{
    // Plain text needs two changes: carriage returns become line feeds, and bytes above ASCII go
    // through the table from Mac Roman to the native set.
    std::string stored = "a\rb\x8E";
    std::string text = QVHyperCardConvertText(stored.data(), stored.size());
    EXPECT_EQ(text, std::string("a\nb") + char(QVMacRomanToNativeTable[0x8E]));
    // Scripts have comparison signs and a line continuation stored as single bytes. B2, B3 and AD
    // become the two-character operators <=, >= and <>, so the result can be longer than the
    // input. C2 at the end of a line becomes a backslash.
    std::string script = "if a \xB2 b and c \xB3 d or e \xAD f then \xC2\rgo";
    EXPECT_EQ(QVHyperCardConvertScript(script.data(), script.size()),
        "if a <= b and c >= d or e <> f then \\\ngo");
    // An object without a script passes a length of 0 and must get an empty script back.
    EXPECT_EQ(QVHyperCardConvertScript("", 0), "");
}
