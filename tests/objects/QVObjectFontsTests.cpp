// Own and effective font attributes of objects (through the owners, the
// default stack and the dispatcher) and the logical font table built from a
// stack's tree.

#include "RecordTestSupport.h"

#include "QVGlobals.h"
#include "QVLogicalFontTable.h"
#include "QVTextStyle.h"

#include "QVParagraphBase.h"

#include "QVName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Font {
    std::string name;
    uint16_t size;
    uint16_t style;
    bool operator==(const Font&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Font& font)
{
    return out << '(' << font.name << ", " << font.size << ", " << font.style << ')';
}

Font Effective(const QVObject& object, uint8_t* r_flags = nullptr)
{
    QVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    uint8_t flags = object.GetEffectiveFontAttrs(name, size, style);
    if (r_flags != nullptr) *r_flags = flags;
    return { NameOf(name), size, style };
}

const Font kFallback { "Helvetica", 14, kQVTextStylePlain };

// Sets g_defaultStack and g_dispatcher for one test and puts them back.
class GlobalsScope {
public:
    GlobalsScope(QVObject* default_stack, QVObject* dispatcher)
        : m_savedDefault(g_defaultStack.GetObject())
        , m_savedDispatcher(g_dispatcher)
    {
        g_defaultStack.SetObject(default_stack);
        g_dispatcher = dispatcher;
    }
    ~GlobalsScope()
    {
        g_defaultStack.SetObject(m_savedDefault);
        g_dispatcher = m_savedDispatcher;
    }

private:
    QVObject* m_savedDefault;
    QVObject* m_savedDispatcher;
};

struct Entry {
    std::string name;
    uint16_t style;
    uint16_t size;
    bool unicode;
    auto operator<=>(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << '(' << entry.name << ", style " << entry.style << ", size " << entry.size
               << (entry.unicode ? ", unicode)" : ")");
}

std::vector<Entry> TableEntries()
{
    std::vector<Entry> entries;
    for (uint32_t index = 0; index < QVLogicalFontTableGetCount(); index++) {
        QVNameRef name;
        Entry entry;
        QVLogicalFontTableGetEntry(index, name, entry.style, entry.size, entry.unicode);
        entry.name = NameOf(name);
        entries.push_back(entry);
    }
    return entries;
}

// A block that holds the font members it is given.
struct TestBlock : QVBlockBase {
    uint8_t mask = 0;
    QVNameRef name = nullptr;
    uint16_t size = 0;
    uint16_t style = 0;
    uint32_t GetMinimumFileVersion() const override { return 2400; }
    uint8_t GetOwnFontMembers(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const override
    {
        if ((mask & kQVFontFlagOwnFont) != 0) r_name = name;
        if ((mask & kQVFontFlagOwnSize) != 0) r_size = size;
        if ((mask & kQVFontFlagOwnStyle) != 0) r_style = style;
        return mask;
    }
};

struct TestParagraph : QVParagraphBase {
    uint32_t GetMinimumFileVersion() const override { return 2400; }
};

} // namespace

TEST(QVObjectFonts, SetFontAttributesOwnsOnlyWhatItSets)
{
    struct Case {
        const char* name;
        uint16_t size;
        uint16_t style;
        uint8_t own;
    };
    const Case cases[] = {
        { "Courier", 12, 1, kQVFontFlagsOwnAny },
        { "Courier", 0, 0, kQVFontFlagOwnFont },
        { "", 12, 0, kQVFontFlagOwnSize },
        { nullptr, 0, 0x55, kQVFontFlagOwnStyle },
        { nullptr, 0, 0, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name != nullptr ? test.name : "(null)");
        TestControl object;
        object.SetFontFlagsValue(kQVFontFlagUnicode);
        ASSERT_TRUE(object.SetFontAttributes(
            test.name != nullptr ? QVNAME(test.name) : nullptr, test.size, test.style));
        EXPECT_EQ(object.GetFontFlags(), test.own | kQVFontFlagUnicode);
        EXPECT_EQ(object.HasFontAttributes(), test.own != 0);
        // The block exists exactly while a member is own.
        ASSERT_EQ(object.GetFontAttributes() != nullptr, test.own != 0);
        if ((test.own & kQVFontFlagOwnFont) != 0) {
            EXPECT_EQ(NameOf(object.GetFontAttributes()->text_font), test.name);
        }
    }
}

TEST(QVObjectFonts, ClearingEveryMemberFreesTheBlock)
{
    TestControl object;
    ASSERT_TRUE(object.SetFontAttributes(QVNAME("Courier"), 12, 1));
    ASSERT_TRUE(object.SetFontAttributes(nullptr, 0, 0));
    EXPECT_EQ(object.GetFontAttributes(), nullptr);
    EXPECT_FALSE(object.HasFontAttributes());
}

TEST(QVObjectFonts, MaskedSetterChangesOnlyTheNamedMembers)
{
    TestControl object;
    ASSERT_TRUE(object.SetFontAttributes(QVNAME("Courier"), 12, 1));
    // Only the size: the name and style stay although others are passed.
    ASSERT_TRUE(object.SetFontAttributesMasked(kQVFontFlagOwnSize, QVNAME("Times"), 20, 7));
    EXPECT_EQ(Effective(object), (Font { "Courier", 20, 1 }));
    // Clearing the name through the mask keeps the style and size own.
    ASSERT_TRUE(object.SetFontAttributesMasked(kQVFontFlagOwnFont, kQVEmptyName, 0, 0));
    EXPECT_EQ(object.GetFontFlags(), kQVFontFlagOwnSize | kQVFontFlagOwnStyle);
    EXPECT_EQ(object.GetFontAttributes()->text_font, nullptr);
    EXPECT_EQ(Effective(object), (Font { "Helvetica", 20, 1 }));

    // Mask 0 frees the block and clears the own bits, nothing else.
    object.SetFontFlagsValue(uint8_t(object.GetFontFlags() | kQVFontFlagUnicode));
    ASSERT_TRUE(object.SetFontAttributesMasked(0, QVNAME("Times"), 9, 9));
    EXPECT_EQ(object.GetFontAttributes(), nullptr);
    EXPECT_EQ(object.GetFontFlags(), kQVFontFlagUnicode);
}

TEST(QVObjectFonts, EachMemberComesFromTheNearestOwnerThatSetsIt)
{
    GlobalsScope globals(nullptr, nullptr);
    TestControl stack(kQVObjectTypeStack, "stack");
    TestControl card(kQVObjectTypeCard, "card");
    TestControl field(kQVObjectTypeField, "field");
    card.SetParent(&stack);
    field.SetParent(&card);

    // Nothing set anywhere: the fall-back font, and no ancestor flags.
    uint8_t flags = 0xFF;
    EXPECT_EQ(Effective(field, &flags), kFallback);
    EXPECT_EQ(flags, 0);

    ASSERT_TRUE(stack.SetFontAttributes(QVNAME("Courier"), 10, 1));
    ASSERT_TRUE(card.SetFontAttributes(nullptr, 12, 0));
    ASSERT_TRUE(field.SetFontAttributes(QVNAME("Times"), 0, 0));
    // A name of its own; the size from the card, the style from the stack.
    EXPECT_EQ(Effective(field, &flags), (Font { "Times", 12, 1 }));
    EXPECT_EQ(flags, kQVFontFlagsOwnAny);
    EXPECT_EQ(NameOf(field.GetEffectiveTextFont()), "Times");
    EXPECT_EQ(field.GetEffectiveTextSize(), 12);
    EXPECT_EQ(field.GetEffectiveTextStyle(), 1);

    // Only the card's size above a field with no settings.
    ASSERT_TRUE(stack.SetFontAttributes(nullptr, 0, 0));
    ASSERT_TRUE(field.SetFontAttributes(nullptr, 0, 0));
    EXPECT_EQ(Effective(field, &flags), (Font { "Helvetica", 12, kQVTextStylePlain }));
    EXPECT_EQ(flags, kQVFontFlagOwnSize);
}

TEST(QVObjectFonts, DefaultStackStandsInForAMissingOwner)
{
    TestControl default_stack(kQVObjectTypeStack, "stack");
    ASSERT_TRUE(default_stack.SetFontAttributes(QVNAME("Courier"), 18, 0));
    GlobalsScope globals(&default_stack, nullptr);

    TestControl orphan;
    ASSERT_TRUE(orphan.SetFontAttributes(nullptr, 0, 2));
    uint8_t flags = 0;
    EXPECT_EQ(Effective(orphan, &flags), (Font { "Courier", 18, 2 }));
    EXPECT_EQ(flags, kQVFontFlagOwnFont | kQVFontFlagOwnSize | kQVFontFlagOwnStyle);
    // The default stack itself has no owner and does not ask itself.
    EXPECT_EQ(Effective(default_stack), (Font { "Courier", 18, kQVTextStylePlain }));
}

TEST(QVObjectFonts, OwnerlessChainBackFromTheDefaultStackEnds)
{
    // The default stack's owner chain leads back to an object without an
    // owner: the walk takes the default stack once, then falls back, so
    // the owner of the default stack ends with the default stack's size.
    TestControl top;
    TestControl default_stack(kQVObjectTypeStack, "stack");
    default_stack.SetParent(&top);
    ASSERT_TRUE(default_stack.SetFontAttributes(nullptr, 11, 0));
    GlobalsScope globals(&default_stack, nullptr);
    uint8_t flags = 0;
    EXPECT_EQ(Effective(top, &flags), (Font { "Helvetica", 11, kQVTextStylePlain }));
    EXPECT_EQ(flags, kQVFontFlagOwnSize);
    EXPECT_EQ(Effective(default_stack), (Font { "Helvetica", 11, kQVTextStylePlain }));
    TestControl orphan;
    EXPECT_EQ(Effective(orphan), (Font { "Helvetica", 11, kQVTextStylePlain }));
}

TEST(QVObjectFonts, DispatcherEndsTheWalk)
{
    TestControl default_stack(kQVObjectTypeStack, "stack");
    ASSERT_TRUE(default_stack.SetFontAttributes(QVNAME("Courier"), 18, 1));
    TestControl dispatcher(kQVObjectTypeNone, "dispatcher");
    GlobalsScope globals(&default_stack, &dispatcher);

    // The dispatcher has no owner but never takes the default stack's font.
    EXPECT_EQ(Effective(dispatcher), kFallback);
    ASSERT_TRUE(dispatcher.SetFontAttributes(nullptr, 20, 0));
    TestControl stack(kQVObjectTypeStack, "stack");
    stack.SetParent(&dispatcher);
    uint8_t flags = 0;
    EXPECT_EQ(Effective(stack, &flags), (Font { "Helvetica", 20, kQVTextStylePlain }));
    EXPECT_EQ(flags, kQVFontFlagOwnSize);
}

TEST(QVLogicalFontTableBuild, StackTreeGivesOneEntryPerOwnFont)
{
    GlobalsScope globals(nullptr, nullptr);
    StackPtr stack(new QVStack);
    ASSERT_TRUE(stack->SetFontAttributes(QVNAME("Courier"), 10, 0));
    auto* first = new QVCard;
    auto* second = new QVCard;
    stack->AppendCard(first);
    stack->AppendCard(second);
    ASSERT_TRUE(second->SetFontAttributes(nullptr, 12, 0));
    // A group with a Unicode field, a button with no settings and a nested
    // group whose field repeats the stack's font.
    auto* group = new QVGroup;
    group->SetIdValue(stack->NewObjectId());
    group->SetParent(stack.get());
    stack->AddControl(group);
    auto* field = new TestControl(kQVObjectTypeField, "field");
    field->SetParent(group);
    field->AppendTo(group->ChildrenRing());
    ASSERT_TRUE(field->SetFontAttributes(nullptr, 0, 1));
    field->SetFontFlagsValue(uint8_t(field->GetFontFlags() | kQVFontFlagUnicode));
    auto* button = new TestControl;
    button->SetParent(group);
    button->AppendTo(group->ChildrenRing());
    auto* nested = new QVGroup;
    nested->SetParent(group);
    nested->AppendTo(group->ChildrenRing());
    auto* twin = new TestControl(kQVObjectTypeField, "field");
    twin->SetParent(nested);
    twin->AppendTo(nested->ChildrenRing());
    ASSERT_TRUE(twin->SetFontAttributes(QVNAME("Courier"), 0, 0));
    first->AppendReference(group->GetId());
    // A substack's objects are in the stack's file too.
    auto* substack = new QVStack;
    stack->AppendSubstack(substack);
    ASSERT_TRUE(substack->SetFontAttributes(QVNAME("Times"), 9, 3));

    // Entries left from an earlier build go.
    QVLogicalFontTableFindOrAdd(QVNAME("Stale"), 0, 1, false, true);
    QVLogicalFontTableBuild(stack.get(), 0);
    // The group is visited through the card's reference and the stack's
    // controls; each entry is there once, in the order of the walk.
    std::vector<Entry> expected = {
        // An unset style is the plain one.
        { "Courier", kQVTextStylePlain, 10, false }, // the stack and the nested field
        { "Courier", 1, 10, true }, // the Unicode field in the group
        { "Courier", kQVTextStylePlain, 12, false }, // the second card
        { "Times", 3, 9, false }, // the substack
    };
    std::vector<Entry> entries = TableEntries();
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    QVLogicalFontTableClear();
}

TEST(QVLogicalFontTableBuild, NothingOwnGivesAnEmptyTable)
{
    GlobalsScope globals(nullptr, nullptr);
    StackPtr stack(new QVStack);
    stack->AppendCard(new QVCard);
    QVLogicalFontTableFindOrAdd(QVNAME("Stale"), 0, 1, false, true);
    QVLogicalFontTableBuild(stack.get(), 0);
    EXPECT_EQ(QVLogicalFontTableGetCount(), 0u);
    QVLogicalFontTableBuild(nullptr, 0);
    EXPECT_EQ(QVLogicalFontTableGetCount(), 0u);
}

TEST(QVLogicalFontTableBuilder, BlocksFillUnsetMembersFromTheFieldAsUnicode)
{
    GlobalsScope globals(nullptr, nullptr);
    QVLogicalFontTableClear();
    TestControl card(kQVObjectTypeCard, "card");
    TestControl field(kQVObjectTypeField, "field");
    field.SetParent(&card);
    ASSERT_TRUE(card.SetFontAttributes(QVNAME("Courier"), 12, 0));
    ASSERT_TRUE(field.SetFontAttributes(nullptr, 0, 1));

    QVLogicalFontTableBuilder builder;
    // Before any field the fall-back is the engine's font.
    EXPECT_EQ(builder.AddBlockFont(kQVFontFlagOwnSize, nullptr, 30, 0), 0u);
    ASSERT_TRUE(field.Accept(builder));
    // The field's own entry, then blocks over its effective font.
    EXPECT_EQ(builder.AddBlockFont(0, nullptr, 0, 0), 2u);
    EXPECT_EQ(
        builder.AddBlockFont(kQVFontFlagOwnFont | kQVFontFlagOwnStyle, QVNAME("Times"), 99, 4), 3u);
    // The paragraph step takes the field's font again.
    ASSERT_TRUE(field.SetFontAttributes(nullptr, 8, 1));
    TestParagraph paragraph;
    ASSERT_TRUE(builder.OnParagraph(paragraph));
    EXPECT_EQ(builder.AddBlockFont(0, nullptr, 0, 0), 4u);
    // A visited block adds its own members over the fall-back.
    TestBlock block;
    block.mask = kQVFontFlagOwnSize;
    block.size = 20;
    ASSERT_TRUE(builder.OnBlock(block));

    const std::vector<Entry> expected = {
        { "Helvetica", 0, 30, true },
        { "Courier", 1, 12, false },
        { "Courier", 1, 12, true },
        { "Times", 4, 12, true },
        { "Courier", 1, 8, true },
        { "Courier", 1, 20, true },
    };
    EXPECT_EQ(TableEntries(), expected);
    QVLogicalFontTableClear();
}
