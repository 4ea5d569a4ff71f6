// Ranges of a field's text: replacing a range by text keeps the styles of
// what is around it, the run walks read one value or "mixed" and split runs
// only at a range's ends, and a find accepts hits by its mode. The field is alone and closed, with shared
// text, so its contents are the one record of card 0.

#include "EngineTestSupport.h"
#include "TextTestSupport.h"

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVObjectProperties.h"
#include "QVPropertyTypes.h"
#include "QVGlobals.h"
#include "QVSort.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Each paragraph's runs as "text:size" ("-" for a run that sets no size),
// after checking the paragraph's invariants.
std::vector<std::string> Runs(QVListNode* ring)
{
    std::vector<std::string> runs;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        EXPECT_EQ(QVTextParagraphFault(paragraph), "");
        std::string line;
        QVEachBlock(paragraph.GetBlocks(), [&](QVBlock& block) {
            uint16_t size = 0;
            const std::string text
                = Utf8(paragraph.GetText()).substr(size_t(block.GetIndex()), size_t(block.GetSize()));
            if (!line.empty()) line += " ";
            line += text + ":" + (block.GetOwnTextSize(size) ? std::to_string(size) : "-");
            return true;
        });
        runs.push_back(line);
        return true;
    });
    return runs;
}

struct LoneField {
    LoneField(const std::string& text)
    {
        field->SetFlagValue(kQVFieldFlagSharedText, true);
        EXPECT_TRUE(field->SetPlainText(0, Text(text)));
    }
    QVListNode* Ring() { return field->ResolveParagraphs(0); }
    // The target a chunk accessor gets for [start, finish).
    QVPropertyTarget Target(uint32_t start, uint32_t finish)
    {
        ref.object = field.get();
        ref.mark.start = start;
        ref.mark.finish = finish;
        QVPropertyTarget target;
        target.object = field.get();
        target.chunk = &ref;
        return target;
    }
    void SetSize(uint32_t start, uint32_t finish, uint16_t size)
    {
        QVFieldWriteRunAttribute(context, Target(start, finish),
            [size](QVBlock& block) { block.SetTextSize(size, true); });
    }
    // The plain textSize over the range: the size, "" for unset, "mixed".
    std::string ReadSize(uint32_t start, uint32_t finish, const uint16_t* fallback = nullptr)
    {
        bool mixed = false;
        QVRunAttribute<uint16_t> answer;
        QVFieldReadRunAttribute<uint16_t>(
            context, Target(start, finish),
            [](QVBlock& block) -> QVRunAttribute<uint16_t> {
                uint16_t size = 0;
                if (!block.GetOwnTextSize(size)) return {};
                return { true, size };
            },
            [](uint16_t a, uint16_t b) { return a == b; }, fallback, mixed, answer);
        if (mixed) return "mixed";
        return answer.set ? std::to_string(answer.value) : "";
    }

    std::unique_ptr<QVField> field { new QVField };
    QVObjectChunkRef ref;
    QVExecContext context;
};

} // namespace

// An empty range gets an empty run of its own; a range inside one run
// splits it in three, and setting the same range again splits nothing.
TEST(FieldChunk, RunsAreSplitOnlyAtTheRangesEnds)
{
    LoneField scene("abcdef");
    scene.SetSize(3, 3, 20);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "abc:- :20 def:-" }));

    LoneField other("abcdef");
    other.SetSize(1, 4, 20);
    EXPECT_EQ(Runs(other.Ring()), std::vector<std::string>({ "a:- bcd:20 ef:-" }));
    other.SetSize(1, 4, 24);
    EXPECT_EQ(Runs(other.Ring()), std::vector<std::string>({ "a:- bcd:24 ef:-" }));
    QVStringRef text = nullptr;
    ASSERT_TRUE(other.field->GetPlainText(0, text));
    EXPECT_EQ(Utf8(QVAutoString(text)), "abcdef");
}

// A set over a paragraph break sets the runs on both sides, the break
// counting one code unit; a start past the end acts at the very end.
TEST(FieldChunk, ASetCrossesParagraphBreaks)
{
    LoneField scene("hello\nworld\nend");
    scene.SetSize(3, 8, 18);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "hel:- lo:18", "wo:18 rld:-", "end:-" }));
    scene.SetSize(100, 200, 9);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "hel:- lo:18", "wo:18 rld:-", "end:- :9" }));
}

TEST(FieldChunk, ReadsAnswerOneValueOrMixed)
{
    LoneField scene("abc\nxyz");
    scene.SetSize(0, 2, 12);
    const uint16_t field_size = 12;
    struct Case {
        uint32_t start, finish;
        const uint16_t* fallback;
        const char* expected;
    } cases[] = {
        { 0, 2, nullptr, "12" },
        // Set against unset differs in the plain form.
        { 0, 3, nullptr, "mixed" },
        // The effective form counts unset runs as the default.
        { 0, 3, &field_size, "12" },
        { 2, 3, nullptr, "" },
        { 2, 3, &field_size, "12" },
        // Past the break the second paragraph is read from its first run.
        { 2, 7, nullptr, "" },
        { 1, 7, nullptr, "mixed" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.ReadSize(c.start, c.finish, c.fallback), c.expected)
            << c.start << " to " << c.finish;
    scene.SetSize(2, 7, 12);
    EXPECT_EQ(scene.ReadSize(0, 7), "12") << "runs that agree over two paragraphs";
}

// A range that starts on an empty run reads the run after it.
TEST(FieldChunk, AnEmptyRunAtTheStartIsPassedOver)
{
    LoneField scene("abcdef");
    scene.SetSize(3, 6, 14);
    scene.SetSize(3, 3, 30);
    EXPECT_EQ(Runs(scene.Ring()), std::vector<std::string>({ "abc:- :30 def:14" }));
    EXPECT_EQ(scene.ReadSize(3, 6), "14");
}

// Replacing a range: the deleted text's style goes to what replaces it,
// whole paragraphs inside the range go, the last touched joins the first,
// the runs outside the range keep their sizes and equal neighbours merge.
// The one walk from an offset to its paragraph: an offset at a
// paragraph's end stays in it, the one after its break starts the next,
// and offsets before or past the text clamp to its ends.
TEST(FieldChunk, OffsetsPlaceInTheirParagraphs)
{
    LoneField scene("abc\n\nde");
    struct Case {
        int32_t offset;
        int32_t ordinal;
        int32_t index;
        int32_t start;
        bool past_end;
    } cases[] = {
        { 0, 1, 0, 0, false },
        { 3, 1, 3, 0, false },
        { 4, 2, 0, 4, false },
        { 5, 3, 0, 5, false },
        { 7, 3, 2, 5, false },
        { 8, 3, 2, 5, true },
        { INT32_MAX, 3, 2, 5, true },
        { -4, 1, 0, 0, false },
    };
    for (const Case& c : cases) {
        const QVField::TextPlace place = QVField::PlaceOffset(scene.Ring(), c.offset);
        ASSERT_NE(place.paragraph, nullptr) << c.offset;
        EXPECT_EQ(place.ordinal, c.ordinal) << c.offset;
        EXPECT_EQ(place.index, c.index) << c.offset;
        EXPECT_EQ(place.start, c.start) << c.offset;
        EXPECT_EQ(place.past_end, c.past_end) << c.offset;
    }
    EXPECT_EQ(QVField::PlaceOffset(nullptr, 3).paragraph, nullptr);
    // The relative range of a start past the end is empty at the end.
    int32_t start = 20;
    int32_t end = 30;
    QVField::IndexToParagraph(scene.Ring(), start, end, nullptr);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    start = 1;
    end = 6;
    int32_t ordinal = 0;
    QVField::IndexToParagraph(scene.Ring(), start, end, &ordinal);
    EXPECT_EQ(ordinal, 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 6);
}

// Every row of the field's own tables (the field's, the runs' and the
// paragraphs') reaches an accessor, and a lookup of its id, form and level
// finds a row of the field before the control's.
TEST(FieldChunk, EveryFieldRowReachesAnAccessor)
{
    QVField field;
    const QVPropertyTable* top = field.GetPropertyTable();
    ASSERT_NE(top, nullptr);
    uint32_t rows = 0;
    for (const QVPropertyTable* table = top; table != nullptr && table != &kQVControlPropertyTable;
         table = table->parent) {
        for (uint32_t index = 0; index < table->count; index++) {
            const QVPropertyEntry& entry = table->entries[index];
            EXPECT_TRUE(entry.getter || entry.setter) << "id " << entry.id;
            const QVPropertyEntry* found = QVPropertyTableFind(top, entry.id, entry.effective != 0,
                entry.arrayForm == QVPropertyArrayForm::Yes, entry.chunkLevel);
            EXPECT_NE(found, nullptr) << "id " << entry.id;
            rows++;
        }
    }
    EXPECT_GT(rows, 60u);
}

// A list menu's field is locked, hilites whole lines and keeps one text
// whatever card it is on; a combobox's entry takes its button's id and name.
TEST(FieldSetups, MenuListsAndComboEntries)
{
    QVField list;
    ASSERT_TRUE(list.SetupAsMenuList(Text("Red\nGreen"), 17, false));
    EXPECT_EQ(list.GetFlags(), 0x80372960u);
    EXPECT_NE(list.GetFlags() & kQVFieldFlagLockText, 0u);
    EXPECT_NE(list.GetFlags() & kQVFieldFlagList, 0u);
    EXPECT_NE(list.GetFlags() & kQVFieldFlagSharedText, 0u);
    EXPECT_EQ(list.GetTextHeightValue(), 17u);
    EXPECT_EQ(list.GetMargin(QVMarginSide::Top), 6);
    EXPECT_EQ(list.GetMargin(QVMarginSide::Bottom), 6);
    EXPECT_EQ(list.GetBorderWidth(), 0u);
    QVStringRef text = nullptr;
    ASSERT_TRUE(list.GetPlainText(1234, text));
    EXPECT_STREQ(QVStringGetCString(text), "Red\nGreen");
    QVValueRelease(text);

    QVField owner;
    owner.SetIdValue(77);
    owner.SetNameFromCString("chooser");
    QVField entry;
    ASSERT_TRUE(entry.SetupAsComboText(owner, Text("Green")));
    EXPECT_EQ(entry.GetFlags(), 0x136960u);
    EXPECT_EQ(entry.GetId(), 77u);
    EXPECT_EQ(entry.GetParent(), &owner);
    EXPECT_STREQ(QVStringGetCString(QVNameGetString(entry.GetName())), "chooser");
    if (g_properties.look_and_feel != 5) {
        EXPECT_EQ(entry.GetMargin(QVMarginSide::Top), 6);
    }
    entry.SetParent(nullptr);
}

TEST(FieldChunk, ReplacingARangeKeepsTheStylesAround)
{
    struct Case {
        int32_t start, end;
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        { 1, 3, "X", { "a:- X:18 d:-", "ef:-", "gh:-" } },
        { 1, 6, "", { "af:-", "gh:-" } },
        { 2, 8, "-", { "a:- b-:18 gh:-" } },
        { 4, 4, "1\n2", { "a:- bc:18 d1:-", "2:-", "ef:-", "gh:-" } },
        { INT32_MAX, INT32_MAX, "!", { "a:- bc:18 d:-", "ef:-", "gh!:-" } },
        { 0, 100, "new", { "new:-" } },
    };
    for (const Case& c : cases) {
        LoneField scene("abcd\nef\ngh");
        scene.SetSize(1, 3, 18);
        EXPECT_TRUE(scene.field->ReplaceParagraphs(
            0, c.start, c.end, Text(c.text), false, QVDeleteStyle::Deleted));
        std::vector<std::string> runs = Runs(scene.Ring());
        EXPECT_EQ(runs, c.runs) << c.start << " to " << c.end << " by \"" << c.text << "\"";
    }
}

namespace {

// A stack of one card holding the field on the card itself.
struct CardField {
    CardField()
    {
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        stack->AppendCard(card);
        field->SetIdValue(stack->NewObjectId());
        field->SetParent(card);
        stack->AddControl(field);
        card->AppendReference(field->GetId());
        stack->SetCurrentCard(card);
    }
    ~CardField()
    {
        QVFieldSetFound(nullptr);
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
    }
    CardField(const CardField&) = delete;
    CardField& operator=(const CardField&) = delete;

    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    QVCard* card { new QVCard };
    QVField* field { new QVField };

private:
    QVObject* m_savedDispatcher { nullptr };
};

std::string Found(QVField& field, bool hc_addressing, QVStack& stack)
{
    stack.SetFlagsValue(hc_addressing ? stack.GetFlags() | kQVStackFlagHCAddressing
                                      : stack.GetFlags() & ~kQVStackFlagHCAddressing);
    int32_t start = 0;
    int32_t end = 0;
    if (!field.GetFoundRange(false, start, end)) return "none";
    QVStringRef text = nullptr;
    if (!field.DescribeCharRange(start, end, text)) return "failed";
    return Utf8(QVAutoString(text));
}

} // namespace

// The modes' word rules, and the description of what was found in both
// addressings; a find continues after the last one.
TEST(FieldFind, ModesAcceptHitsByTheirWordRules)
{
    struct Case {
        uint32_t mode;
        const char* text;
        const char* word;
        const char* found;
    } cases[] = {
        { kQVFindModeNormal, "concat cat", "cat", "char 8 to 10 of field 1" },
        { kQVFindModeNormal, "concat cat", "con", "char 1 to 6 of field 1" },
        { kQVFindModeWhole, "the cat.", "cat", "char 5 to 7 of field 1" },
        { kQVFindModeWhole, "cats", "cat", "none" },
        { kQVFindModeWords, "a cat-b", "cat", "char 3 to 5 of field 1" },
        { kQVFindModeCharacters, "cats", "at", "char 2 to 3 of field 1" },
        { kQVFindModeString, "x\ncats", "ts", "char 5 to 6 of field 1" },
    };
    for (const Case& c : cases) {
        CardField scene;
        ASSERT_TRUE(scene.field->SetPlainText(0, Text(c.text)));
        QVExecContext context;
        const bool found = scene.field->Find(context, 0, c.mode, Text(c.word), false, true);
        EXPECT_EQ(found, std::string(c.found) != "none") << c.text << " / " << c.word;
        EXPECT_EQ(Found(*scene.field, false, *scene.stack), c.found) << c.text << " / " << c.word;
    }

    CardField scene;
    ASSERT_TRUE(scene.field->SetPlainText(0, Text("cat and cat")));
    QVExecContext context;
    ASSERT_TRUE(scene.field->Find(context, 0, kQVFindModeNormal, Text("cat"), false, true));
    EXPECT_EQ(Found(*scene.field, true, *scene.stack), "char 1 to 3 of card field 1");
    ASSERT_TRUE(scene.field->Find(context, 0, kQVFindModeNormal, Text("cat"), true, true));
    EXPECT_EQ(Found(*scene.field, false, *scene.stack), "char 9 to 11 of field 1");
    EXPECT_FALSE(scene.field->Find(context, 0, kQVFindModeNormal, Text("cat"), true, true));
    scene.field->SetFlagValue(kQVFieldFlagDontSearch, true);
    EXPECT_FALSE(scene.field->Find(context, 0, kQVFindModeNormal, Text("cat"), false, true));
}

// The selection as offsets and as chunk descriptions: an insertion point
// at offset 2 is "char 3 to 2"; a selection over a break counts the break.
TEST(FieldSelection, RangesAndTheirDescriptions)
{
    CardField scene;
    ASSERT_TRUE(scene.field->SetPlainText(0, Text("abcd\nef\ngh")));
    auto* first = static_cast<QVParagraph*>(scene.field->ResolveParagraphs(0));
    first->SetFocusedIndex(2);
    int32_t start = 0;
    int32_t end = 0;
    auto describe = [&](bool lines) {
        QVStringRef text = nullptr;
        const bool made = lines ? scene.field->DescribeLineRange(start, end, text)
                                : scene.field->DescribeCharRange(start, end, text);
        return made ? Utf8(QVAutoString(text)) : std::string("failed");
    };
    ASSERT_TRUE(scene.field->GetSelectionRange(false, start, end));
    EXPECT_EQ(describe(false), "char 3 to 2 of field 1");
    ASSERT_TRUE(scene.field->GetSelectionRange(true, start, end));
    EXPECT_EQ(describe(true), "line 1 of field 1");

    first->SetSelection(1, 4);
    first->GetNextParagraph()->SetSelection(0, 1);
    ASSERT_TRUE(scene.field->GetSelectionRange(false, start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(describe(false), "char 2 to 6 of field 1");
    ASSERT_TRUE(scene.field->GetSelectionRange(true, start, end));
    EXPECT_EQ(end, 8) << "the second line's break is in the line range";
    EXPECT_EQ(describe(true), "line 1 to 2 of field 1");
}

// Lookups that start from the place found last answer as a walk from the
// text's start does, in whatever order they come, and follow the text
// after an edit: a paragraph's text changed, paragraphs joined, the lines
// sorted (relinked, none made or destroyed).
TEST(FieldChunk, RememberedPlacesFollowTheText)
{
    LoneField scene("alpha\nbe\n\ngamma delta\nepsilon\nz");
    QVField& field = *scene.field;
    auto check = [&](const char* when) {
        QVListNode* ring = scene.Ring();
        const int32_t length = QVField::GetTextLength(ring);
        // Backwards from past the end (the first lookup starts from the
        // place remembered before the edit), forwards, far jumps both ways.
        std::vector<int32_t> offsets;
        for (int32_t offset = length + 1; offset >= -1; offset--)
            offsets.push_back(offset);
        for (int32_t offset = 0; offset <= length + 1; offset++)
            offsets.push_back(offset);
        for (int32_t step = 0; step < 2 * length; step++)
            offsets.push_back((step * 7919) % (length + 3) - 1);
        for (int32_t offset : offsets) {
            const QVField::TextPlace walked = QVField::PlaceOffset(ring, offset);
            const QVField::TextPlace near = field.PlaceOffsetNear(ring, offset);
            ASSERT_EQ(near.paragraph, walked.paragraph) << when << " at " << offset;
            ASSERT_EQ(near.index, walked.index) << when << " at " << offset;
            ASSERT_EQ(near.start, walked.start) << when << " at " << offset;
            ASSERT_EQ(near.ordinal, walked.ordinal) << when << " at " << offset;
            ASSERT_EQ(near.past_end, walked.past_end) << when << " at " << offset;
        }
    };
    check("made");
    // The place is remembered deep in the text before each edit.
    field.PlaceOffsetNear(scene.Ring(), 25);
    auto* second = static_cast<QVParagraph*>(scene.Ring())->GetNextParagraph();
    second->SetFocusedIndex(1);
    ASSERT_TRUE(second->InsertText(Text("xxxx"), 0, 4));
    check("typed into");
    field.PlaceOffsetNear(scene.Ring(), 25);
    ASSERT_TRUE(field.ReplaceParagraphs(0, 3, 14, Text("-"), false, QVDeleteStyle::Plain));
    check("joined");
    field.PlaceOffsetNear(scene.Ring(), 12);
    ASSERT_TRUE(field.SortLines(scene.context, 0, kQVSortDescending, kQVSortTypeText, nullptr));
    check("sorted");
}

// A find over text copied region by region: hits in the first region, at
// a region's start and near the end; a needle with a line feed never
// matches across a paragraph break; a continuing find reaches later
// regions; an edit between finds is seen; text outside the native
// characters is searched too.
TEST(FieldFind, FindsOverLongTextAndAfterEdits)
{
    // About 200,000 code units on lines of 50, "needle" on three lines.
    std::string text;
    std::vector<int32_t> at;
    for (int line = 0; line < 4000; line++) {
        std::string words = "abcdefghi jklmnopqr stuvwxyz0 123456789 ABCDEFGH";
        if (line == 3 || line == 1400 || line == 3999) {
            at.push_back(int32_t(text.size()) + 10);
            words.replace(10, 6, "needle");
        }
        text += words;
        if (line != 3999) text += '\n';
    }
    CardField scene;
    ASSERT_TRUE(scene.field->SetPlainText(0, Text(text)));
    QVField& field = *scene.field;
    QVExecContext context;
    context.SetStringOptions(0);
    auto found = [&](uint32_t mode, const std::string& needle, bool continuing) -> int32_t {
        if (!field.Find(context, 0, mode, Text(needle), continuing, true)) return -1;
        int32_t start = 0;
        int32_t end = 0;
        EXPECT_TRUE(field.GetFoundRange(false, start, end));
        return start;
    };
    EXPECT_EQ(found(kQVFindModeString, "needle", false), at[0]);
    EXPECT_EQ(found(kQVFindModeString, "needle", true), at[1]);
    EXPECT_EQ(found(kQVFindModeString, "needle", true), at[2]);
    EXPECT_EQ(found(kQVFindModeString, "needle", true), -1);
    // Normal finds "ne" at a word's start and covers the word.
    EXPECT_EQ(found(kQVFindModeNormal, "needl", false), at[0]);
    int32_t start = 0;
    int32_t end = 0;
    ASSERT_TRUE(field.GetFoundRange(false, start, end));
    EXPECT_EQ(end - start, 9);
    // The break between lines is no character a needle can match.
    EXPECT_EQ(found(kQVFindModeString, "ABCDEFGH\nabc", false), -1);
    EXPECT_EQ(found(kQVFindModeString, "FGH", false), 45);
    // Whole: the last line's word ends the text.
    EXPECT_EQ(found(kQVFindModeWhole, "ABCDEFGH", false), 40);
    context.SetStringOptions(kQVExecStringCaseless);
    EXPECT_EQ(found(kQVFindModeString, "NEEDLE", false), at[0]);
    context.SetStringOptions(0);

    // An edit between finds: the first needle goes, one comes near the end.
    ASSERT_TRUE(field.ReplaceParagraphs(0, at[0], at[0] + 6, Text("thread"), false,
        QVDeleteStyle::Plain));
    EXPECT_EQ(found(kQVFindModeString, "needle", false), at[1]);
    EXPECT_EQ(found(kQVFindModeString, "thread", false), at[0]);
    // Text past the native characters: a surrogate pair before the hit.
    ASSERT_TRUE(field.ReplaceParagraphs(0, 0, 0, Text("\xF0\x9F\x98\x80\xE6\x97\xA5 ne\n"),
        false, QVDeleteStyle::Plain));
    EXPECT_EQ(found(kQVFindModeWhole, "ne", false), 4);
    EXPECT_EQ(found(kQVFindModeString, "\xE6\x97\xA5", false), 2);
    EXPECT_EQ(found(kQVFindModeString, "needle", false), at[1] + 7);
}
