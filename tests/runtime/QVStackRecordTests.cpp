// The stack record (tag 3) with its cards, groups, kept control records,
// custom properties and substacks, saved and read again in every version;
// the stack's own fields; and opening and closing a stack with real script
// handlers receiving the messages in order.

#include "RecordTestSupport.h"
#include "ScreenTestSupport.h"

#include "QVCardObjectRef.h"
#include "QVControlClasses.h"
#include "QVEngineUtil.h"
#include "QVDeletedObjectPool.h"
#include "QVEventQueue.h"
#include "QVGlobals.h"
#include "QVLogicalFontTable.h"
#include "QVMessagePath.h"
#include "QVOpaqueControl.h"
#include "QVPropertySet.h"

#include "QVExecContext.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

template<typename T = QVObject> std::vector<T*> RingOf(QVListNode* ring)
{
    std::vector<T*> objects;
    if (ring == nullptr) return objects;
    QVListNode* node = ring;
    do {
        objects.push_back(static_cast<T*>(node));
        node = node->GetNext();
    } while (node != ring);
    return objects;
}

void SetCustomProperty(QVObject& object, const char* set_name, const char* key, const char* value)
{
    QVPropertySet* set = nullptr;
    ASSERT_TRUE(object.EnsurePropertySet(QVNAME(set_name), false, set));
    QVAutoValue<QVArrayRef> array;
    ASSERT_TRUE(set->CopyOrCreateProperties(array.Out()));
    QVAutoValue<QVArrayRef> mutable_array;
    ASSERT_TRUE(QVArrayMutableCopy(array, mutable_array.Out()));
    ASSERT_TRUE(QVArrayStoreValue(mutable_array, false, QVNAME(key), QVSTR(value)));
    ASSERT_TRUE(set->SetProperties(mutable_array));
}

std::string CustomProperty(QVObject& object, const char* set_name, const char* key)
{
    QVPropertySet* set = nullptr;
    if (!object.FindPropertySet(QVNAME(set_name), false, set)) return "<no set>";
    QVValueRef value = nullptr; // lent
    if (!QVArrayFetchValue(set->PeekProperties(), false, QVNAME(key), &value)) return "<none>";
    return TextOf(static_cast<QVStringRef>(value));
}

QVCard* AddCard(QVStack& stack, const char* name)
{
    auto* card = new QVCard;
    card->SetIdValue(stack.NewObjectId());
    card->SetNameFromCString(name);
    stack.AppendCard(card);
    return card;
}

QVGroup* AddGroup(QVStack& stack, const char* name)
{
    auto* group = new QVGroup;
    group->SetIdValue(stack.NewObjectId());
    group->SetNameFromCString(name);
    group->SetParent(&stack);
    stack.AddControl(group);
    return group;
}

// Main (2 cards; a background group on both, a group with a nested group
// on the first only, a group on no card; custom properties; a title and
// stack files) with one substack.
StackPtr BuildFamily()
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Main");
    SetText(*stack, "on openStack\n  put \"hi\"\nend openStack\n", &QVObject::SetScriptValue);
    stack->SetTitleValue(QVSTR("The Main Stack"));
    stack->SetStackFilesFromText(QVSTR("Lib,lib/library.kes\nbroken line\nEmpty,\nOther,/x/o.kes"));
    SetCustomProperty(*stack, "", "owner", "me");
    SetCustomProperty(*stack, "uSettings", "speed", "fast");
    QVCard* first = AddCard(*stack, "one");
    QVCard* second = AddCard(*stack, "two");
    SetCustomProperty(*second, "", "note", "second card");
    QVGroup* background = AddGroup(*stack, "Background");
    QVGroup* local = AddGroup(*stack, "Local");
    local->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    auto* nested = new QVGroup;
    nested->SetIdValue(stack->NewObjectId());
    nested->SetNameFromCString("Nested");
    nested->SetParent(local);
    nested->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    nested->AppendTo(local->ChildrenRing());
    QVGroup* unplaced = AddGroup(*stack, "Unplaced");
    unplaced->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    first->AppendReference(background->GetId());
    first->AppendReference(local->GetId());
    second->AppendReference(background->GetId());

    auto* substack = new QVStack;
    substack->SetNameFromCString("Sub");
    substack->SetIdCounter(5000);
    stack->AppendSubstack(substack);
    AddCard(*substack, "sub card");
    return stack;
}

void ExpectFamily(QVStack& stack)
{
    EXPECT_EQ(NameOf(stack.GetName()), "Main");
    EXPECT_EQ(TextOf(stack.GetTitle()), "The Main Stack");
    EXPECT_EQ(TextOf(stack.GetScript()), "on openStack\n  put \"hi\"\nend openStack\n");
    ASSERT_EQ(stack.GetStackFileCount(), 2u);
    EXPECT_EQ(TextOf(stack.GetStackFiles()[0].name), "Lib");
    EXPECT_EQ(TextOf(stack.GetStackFiles()[0].path), "lib/library.kes");
    EXPECT_EQ(TextOf(stack.GetStackFiles()[1].path), "/x/o.kes");
    EXPECT_EQ(CustomProperty(stack, "", "owner"), "me");
    EXPECT_EQ(CustomProperty(stack, "uSettings", "speed"), "fast");

    auto cards = RingOf<QVCard>(stack.CardsRing());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(stack.GetCurrentCard(), cards[0]);
    EXPECT_EQ(NameOf(cards[1]->GetName()), "two");
    EXPECT_EQ(CustomProperty(*cards[1], "", "note"), "second card");
    EXPECT_EQ(cards[0]->CountReferences(), 2u);

    auto controls = RingOf(stack.ControlsRing());
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(NameOf(controls[0]->GetName()), "Background");
    auto children = RingOf(static_cast<QVGroup*>(controls[1])->ChildrenRing());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(NameOf(children[0]->GetName()), "Nested");
    EXPECT_EQ(children[0]->GetParent(), controls[1]);

    auto substacks = RingOf<QVStack>(stack.SubstacksRing());
    ASSERT_EQ(substacks.size(), 1u);
    EXPECT_EQ(NameOf(substacks[0]->GetName()), "Sub");
    EXPECT_EQ(substacks[0]->GetParent(), &stack);
    EXPECT_EQ(substacks[0]->CountCards(), 1u);
    // The id counter comes back: the next object of the substack takes 5002
    // (its card took 5001).
    EXPECT_EQ(substacks[0]->GetIdCounter(), 5001u);
}

} // namespace

TEST(QVStackRecord, FamilySavedAndReadIsTheSameInEveryVersion)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        StackPtr stack = BuildFamily();
        Bytes bytes = SaveStack(*stack, version);
        StackPtr loaded = LoadStack(bytes, version);
        ASSERT_NE(loaded, nullptr);
        ExpectFamily(*loaded);
        Bytes again = SaveStack(*loaded, version);
        StackPtr reloaded = LoadStack(again, version);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(SaveStack(*reloaded, version), again);
        // Read field by field through a stream that is not in memory, the
        // same stack comes back.
        StackPtr streamed = LoadStack(bytes, version, nullptr, ReadBytesThroughCallbacks);
        ASSERT_NE(streamed, nullptr);
        ExpectFamily(*streamed);
        EXPECT_EQ(SaveStack(*streamed, version), again);
    }
}

TEST(QVStackRecord, SharedGroupsAreThoseNotOnExactlyOneCard)
{
    StackPtr stack = BuildFamily();
    StackPtr loaded = LoadStack(SaveStack(*stack, 8100), 8100);
    ASSERT_NE(loaded, nullptr);
    auto controls = RingOf(loaded->ControlsRing());
    ASSERT_EQ(controls.size(), 3u);
    // On two cards (and a background), on one card, on none.
    EXPECT_NE(controls[0]->GetFlags() & kQVObjectFlagSharedGroup, 0u);
    EXPECT_EQ(controls[1]->GetFlags() & kQVObjectFlagSharedGroup, 0u);
    EXPECT_NE(controls[2]->GetFlags() & kQVObjectFlagSharedGroup, 0u);
}

// Takes the player class away for the scope, so that its tag stands for a
// control that no class reads.
struct WithoutPlayerClass {
    QVControlConstructor kept = QVControlClassFind(kQVRecordTagPlayer);
    WithoutPlayerClass() { QVControlClassRegister(kQVRecordTagPlayer, nullptr); }
    ~WithoutPlayerClass() { QVControlClassRegister(kQVRecordTagPlayer, kept); }
    WithoutPlayerClass(const WithoutPlayerClass&) = delete;
    WithoutPlayerClass& operator=(const WithoutPlayerClass&) = delete;
};

TEST(QVStackRecord, KeptControlRecordsAreWrittenBackUnchanged)
{
    WithoutPlayerClass unbuilt;
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Keeper");
    AddCard(*stack, "only");
    Bytes bytes = SaveStack(*stack, 8100);
    // A player record (and whatever follows it) that no class reads yet.
    bytes.pop_back();
    const Bytes unread = { kQVRecordTagPlayer, 0, 0, 3, 0xEA, 0, 2, 'O', 'K', 0x12, 0x34,
        kQVRecordTagField, 0xFF, 3, 0 };
    bytes.insert(bytes.end(), unread.begin(), unread.end());
    bytes.push_back(0);

    StackPtr loaded = LoadStack(bytes, 8100);
    ASSERT_NE(loaded, nullptr);
    auto controls = RingOf(loaded->ControlsRing());
    ASSERT_EQ(controls.size(), 1u);
    auto* kept = dynamic_cast<QVOpaqueControl*>(controls[0]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetType(), kQVObjectTypePlayer);
    EXPECT_EQ(kept->GetRecordLength(), unread.size() - 1);
    EXPECT_EQ(SaveStack(*loaded, 8100), bytes);
    // The kept bytes keep the save at their version's form.
    EXPECT_EQ(loaded->ComputeMinimumFileVersion(), 8100u);
    QVStreamStatus status = kQVStreamStatusNormal;
    WriteBytes([&](QVByteStream* stream) { return loaded->Save(stream, 0, false, 5500); }, &status);
    EXPECT_EQ(status, kQVStreamStatusError);
    // Once the stack is written, other records are written again.
    QVCard card;
    EXPECT_FALSE(WriteBytes([&](QVByteStream* stream) {
        return card.Save(stream, 0, false, 8100);
    }).empty());
}

TEST(QVStackRecord, EmptyTitleAndNoLinkAttributesClearTheirFlags)
{
    QVStack stack;
    stack.SetFlagOn(kQVStackFlagTitle | kQVStackFlagLinkAttributes);
    Bytes bytes = SaveStack(stack, 8100);
    // The flag word follows the tag, the id and the empty name.
    uint32_t flags
        = uint32_t(bytes[7]) << 24 | uint32_t(bytes[8]) << 16 | uint32_t(bytes[9]) << 8 | bytes[10];
    EXPECT_EQ(flags & (kQVStackFlagTitle | kQVStackFlagLinkAttributes), 0u);
    EXPECT_NE(LoadStack(bytes, 8100), nullptr);
}

TEST(QVStackRecord, OldUnlimitedMaximumReadsAsUnlimited)
{
    struct Case {
        uint16_t width, height, read_width, read_height;
    } cases[] = { { 1280, 1024, 65535, 65535 }, { 1280, 1023, 1280, 1023 } };
    for (const Case& test : cases) {
        QVStack stack;
        stack.SetSizeLimits(32, 32, test.width, test.height);
        StackPtr loaded = LoadStack(SaveStack(stack, 8100), 8100);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetMaxWidth(), test.read_width);
        EXPECT_EQ(loaded->GetMaxHeight(), test.read_height);
    }
}

TEST(QVStackRecord, ReadingStopsAtASubstackTagAndLeavesIt)
{
    StackPtr stack = BuildFamily();
    Bytes bytes = SaveStack(*stack, 8100);
    StackPtr main(new QVStack);
    int64_t left = -1;
    ASSERT_EQ(ReadBytes(
                  bytes,
                  [&](QVByteStream* stream) {
                      uint8_t tag = 0;
                      QVByteStreamReadUInt8(tag, stream);
                      QVStreamStatus status = main->ReadRecord(stream, 8100, tag);
                      uint8_t next = 0;
                      if (status == kQVStreamStatusNormal)
                          status = QVByteStreamReadUInt8(next, stream);
                      return next == kQVRecordTagStack ? status : kQVStreamStatusError;
                  },
                  &left),
        kQVStreamStatusNormal);
    EXPECT_GT(left, 1);
}

TEST(QVStackRecord, RecordWithAnotherTagIsRefused)
{
    QVStack stack;
    Bytes bytes = { 4, 0, 0, 0 };
    EXPECT_EQ(
        ReadBytes(bytes, [&](QVByteStream* stream) { return stack.ReadRecord(stream, 8100, 4); }),
        kQVStreamStatusError);
}

TEST(QVStackRecord, EveryTruncationFailsCleanly)
{
    StackPtr stack = BuildFamily();
    Bytes bytes = SaveStack(*stack, 8100);
    for (size_t length = 0; length + 1 < bytes.size(); length++) {
        Bytes cut(bytes.begin(), bytes.begin() + length);
        EXPECT_EQ(LoadStack(cut, 8100), nullptr) << length;
    }
}

TEST(QVStackRecord, StackFilesLinesNeedANameCommaAndPath)
{
    QVStack stack;
    ASSERT_TRUE(stack.SetStackFilesFromText(QVSTR("nocomma\nA,a.kes\nB,\n,c.kes")));
    ASSERT_EQ(stack.GetStackFileCount(), 2u);
    EXPECT_EQ(TextOf(stack.GetStackFiles()[0].name), "A");
    EXPECT_EQ(TextOf(stack.GetStackFiles()[1].name), "");
    QVAutoValue<QVStringRef> text;
    ASSERT_TRUE(stack.CopyStackFilesText(text.Out()));
    EXPECT_EQ(TextOf(text), "A,a.kes\n,c.kes");
}

TEST(QVStackRecord, ScriptOnlyStackGetsItsFirstCard)
{
    QVStack stack;
    stack.InitScriptOnly(QVSTR("on startUp\nend startUp\n"));
    EXPECT_TRUE(stack.IsScriptOnly());
    ASSERT_NE(stack.GetCurrentCard(), nullptr);
    EXPECT_EQ(stack.CountCards(), 1u);
    EXPECT_EQ(stack.GetCurrentCard()->GetParent(), &stack);
    stack.InitScriptOnly(QVSTR("on other\nend other\n"));
    EXPECT_EQ(stack.CountCards(), 1u);
    EXPECT_EQ(TextOf(stack.GetScript()), "on other\nend other\n");
}

TEST(QVStackRecord, CommandLineScriptReportsItsCompile)
{
    struct Case {
        const char* script;
        bool accepted;
        const char* report;
    } cases[] = {
        { "on startUp\n  put 1\nend startUp\n", true, "" },
        { "-- nothing here\n", false, ": Script has no handlers\n" },
        { "on startUp\n  put 1\nend other\n", false, ": Script parsing error at line" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        QVStack stack;
        stack.SetNameFromCString("kesScript");
        testing::internal::CaptureStderr();
        bool accepted = stack.SetCommandLineScript(QVSTR(test.script));
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, test.accepted);
        // The report begins with the engine's command name.
        std::string expected = *test.report != 0
            ? std::string(QVMessagePathGetCommandName()) + test.report
            : std::string();
        EXPECT_EQ(report.rfind(expected, 0), 0u) << report;
        EXPECT_EQ(report.empty(), expected.empty());
    }
}

namespace {

using screen_test::Output;

std::string Handler(const char* message, const char* tail = "")
{
    return std::string("on ") + message + "\n  put \"" + message + "\"\n" + tail + "end " + message
        + "\n";
}

} // namespace

TEST(QVStackOpen, MessagesGoToTheCurrentCardInOrder)
{
    TestControl root;
    StackPtr stack = BuildFamily();
    stack->SetParent(&root);
    QVCard* card = stack->GetCurrentCard();
    // Each handler passes, so the stack's own handler sees openStack too.
    std::string passing;
    for (const char* message : { "preOpenStack", "preOpenBackground", "preOpenCard", "openStack",
             "openBackground", "openCard", "closeCard", "closeBackground", "closeStack" })
        passing += Handler(message, (std::string("  pass ") + message + "\n").c_str());
    SetText(*card, passing.c_str(), &QVObject::SetScriptValue);
    SetText(*stack, "on openStack\n  put \"stack\"\nend openStack\n", &QVObject::SetScriptValue);
    QVGroup* local = static_cast<QVGroup*>(RingOf(stack->ControlsRing())[1]);
    SetText(*local, Handler("openControl").c_str(), &QVObject::SetScriptValue);

    Output output;
    EXPECT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 1u);
    EXPECT_TRUE(stack->IsOpen());
    EXPECT_EQ(stack->GetMode(), 1u);
    EXPECT_TRUE(card->IsOpen());
    EXPECT_EQ(output.Text(),
        "preOpenStack|preOpenBackground|preOpenCard|openStack|stack|openBackground|openCard|"
        "openControl");

    // Opening again in the same mode sends nothing.
    EXPECT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 1u);
    stack->Close();
    EXPECT_FALSE(stack->IsOpen());
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(stack->GetMode(), 0u);
    EXPECT_EQ(output.Text(),
        "preOpenStack|preOpenBackground|preOpenCard|openStack|stack|openBackground|openCard|"
        "openControl|closeCard|closeBackground|closeStack");
}

TEST(QVStackOpen, FailingPreOpenStopsTheOpen)
{
    TestControl root;
    StackPtr stack = BuildFamily();
    stack->SetParent(&root);
    QVCard* card = stack->GetCurrentCard();
    SetText(*card, (Handler("preOpenStack", "  exit to top\n") + Handler("openCard")).c_str(),
        &QVObject::SetScriptValue);
    Output output;
    EXPECT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 0u);
    EXPECT_EQ(output.Text(), "preOpenStack");
    // The stack stays open on its card.
    EXPECT_TRUE(stack->IsOpen());
    // The exit to top ends with the run, as the event loop ends it.
    QVUtilExecStateReset(true);
    stack->Close();
}

TEST(QVStackOpen, ReadStackOpensWithItsHandlers)
{
    StackPtr built = BuildFamily();
    SetText(*built->GetCurrentCard(), Handler("openCard").c_str(), &QVObject::SetScriptValue);
    StackPtr stack = LoadStack(SaveStack(*built, 8100), 8100);
    ASSERT_NE(stack, nullptr);
    TestControl root;
    stack->SetParent(&root);
    Output output;
    EXPECT_EQ(stack->OpenInMode(stack->GetRect(), 16, nullptr, 0, 0), 1u);
    EXPECT_EQ(output.Text(), "hi|openCard");
    stack->Close();
}

TEST(QVGroupRecord, LabelMarginsBoundsAndChildrenRoundTrip)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        QVGroup group;
        group.SetIdValue(1010);
        group.SetFlagOn(kQVGroupFlagMargins | kQVGroupFlagBoundsLocked);
        group.SetLabelValue(QVSTR("Options"));
        group.SetMargins(1, 2, 3, 4);
        group.SetBoundsValue(QVRectangle { 10, 20, 30, 40 });
        auto* child = new QVGroup;
        child->SetIdValue(1011);
        child->SetParent(&group);
        child->AppendTo(group.ChildrenRing());
        Bytes bytes = WriteBytes([&](QVByteStream* stream) {
            QVStreamStatus status = group.Save(stream, 0, false, version);
            // A tag that starts no child ends the group's reader too.
            return status == kQVStreamStatusNormal ? QVByteStreamWriteUInt8(0, stream) : status;
        });
        ASSERT_EQ(bytes[0], kQVRecordTagGroup);
        EXPECT_EQ(bytes[bytes.size() - 2], kQVRecordTagGroupEnd);

        QVGroup loaded;
        Bytes body(bytes.begin() + 1, bytes.end());
        int64_t left = -1;
        ASSERT_EQ(
            ReadBytes(
                body, [&](QVByteStream* stream) { return loaded.Load(stream, version); }, &left),
            kQVStreamStatusNormal);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(TextOf(loaded.GetLabel()), "Options");
        EXPECT_EQ(loaded.GetBoundsValue(), (QVRectangle { 10, 20, 30, 40 }));
        auto children = RingOf(loaded.ChildrenRing());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->GetId(), 1011u);
        EXPECT_EQ(children[0]->GetParent(), &loaded);
        // A nested group never behaves as a background.
        EXPECT_NE(children[0]->GetFlags() & kQVGroupFlagNoBackgroundBehavior, 0u);
        EXPECT_EQ(children[0]->GetFlags() & kQVObjectFlagSharedGroup, 0u);
        // A background group read from a file shares its behaviour.
        EXPECT_NE(loaded.GetFlags() & kQVObjectFlagSharedGroup, 0u);
    }
}

// The label sets its flag as it is set and cleared, a copy has its own,
// and a group that never had one reads none.
TEST(QVGroupRecord, TheLabelGoesWithItsFlagAndIntoCopies)
{
    QVGroup group;
    EXPECT_EQ(group.GetLabel(), nullptr);
    EXPECT_TRUE(group.SetLabelValue(nullptr));
    EXPECT_EQ(group.GetFlags() & kQVGroupFlagLabel, 0u);
    ASSERT_TRUE(group.SetLabelValue(QVSTR("Options")));
    EXPECT_NE(group.GetFlags() & kQVGroupFlagLabel, 0u);
    std::unique_ptr<QVControl> copy(group.Clone());
    ASSERT_NE(copy, nullptr);
    auto& copied = static_cast<QVGroup&>(*copy);
    ASSERT_TRUE(group.SetLabelValue(nullptr));
    EXPECT_EQ(group.GetLabel(), nullptr);
    EXPECT_EQ(group.GetFlags() & kQVGroupFlagLabel, 0u);
    EXPECT_EQ(TextOf(copied.GetLabel()), "Options");
    EXPECT_NE(copied.GetFlags() & kQVGroupFlagLabel, 0u);
}

// The scroll, the bounds, the scrollbar width and the two bits are kept
// apart from the group: a fresh group reads their defaults, setting a
// default changes nothing, a copy takes all but lockUpdates, and
// clipsToRect and locked bounds save and load as before.
TEST(QVGroupRecord, TheFieldsKeptApartReadTheirDefaultsAndGoIntoCopies)
{
    QVGroup group;
    EXPECT_EQ(group.GetHScroll(), 0);
    EXPECT_EQ(group.GetVScroll(), 0);
    EXPECT_EQ(group.GetBoundsValue(), (QVRectangle { 0, 0, 0, 0 }));
    EXPECT_EQ(group.GetScrollbarWidth(), g_properties.default_scrollbar_width);
    EXPECT_FALSE(group.ClipsToRect());
    EXPECT_FALSE(group.LocksUpdates());
    EXPECT_TRUE(group.SetClipsToRect(false));
    EXPECT_TRUE(group.SetLockUpdates(false));
    EXPECT_TRUE(group.SetBoundsValue({ 0, 0, 0, 0 }));
    EXPECT_TRUE(group.SetScrollbarWidth(g_properties.default_scrollbar_width));

    ASSERT_TRUE(group.SetClipsToRect(true));
    ASSERT_TRUE(group.SetLockUpdates(true));
    // (Not a background, which a load would mark as shared.)
    group.SetFlagOn(kQVGroupFlagBoundsLocked | kQVGroupFlagNoBackgroundBehavior);
    ASSERT_TRUE(group.SetBoundsValue({ -5, 6, 70, 80 }));
    ASSERT_TRUE(group.SetScrollbarWidth(13));
    std::unique_ptr<QVControl> copy(group.Clone());
    ASSERT_NE(copy, nullptr);
    auto& copied = static_cast<QVGroup&>(*copy);
    EXPECT_TRUE(copied.ClipsToRect());
    EXPECT_FALSE(copied.LocksUpdates());
    EXPECT_EQ(copied.GetBoundsValue(), (QVRectangle { -5, 6, 70, 80 }));
    EXPECT_EQ(copied.GetScrollbarWidth(), 13);
    // A group that locks its updates keeps its bounds through a refit.
    EXPECT_FALSE(group.ComputeChildBounds());
    EXPECT_EQ(group.GetBoundsValue(), (QVRectangle { -5, 6, 70, 80 }));

    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        Bytes bytes = WriteBytes(
            [&](QVByteStream* stream) { return group.Save(stream, 0, false, version); });
        QVGroup loaded;
        Bytes body(bytes.begin() + 1, bytes.end());
        ASSERT_EQ(
            ReadBytes(body, [&](QVByteStream* stream) { return loaded.Load(stream, version); }),
            kQVStreamStatusNormal);
        EXPECT_EQ(loaded.GetBoundsValue(), (QVRectangle { -5, 6, 70, 80 }));
        // Only files with extended records keep clipsToRect.
        EXPECT_EQ(loaded.ClipsToRect(), version >= kQVStackFileVersion2700);
        EXPECT_FALSE(loaded.LocksUpdates());
        // What a record's load reads saves back byte for byte.
        EXPECT_EQ(WriteBytes(
                      [&](QVByteStream* stream) { return loaded.Save(stream, 0, false, version); }),
            bytes);
    }
}

TEST(QVGroupRecord, DefaultMarginsClearTheMarginsFlag)
{
    QVGroup group;
    group.SetFlagOn(kQVGroupFlagMargins);
    Bytes bytes
        = WriteBytes([&](QVByteStream* stream) { return group.Save(stream, 0, false, 8100); });
    QVGroup loaded;
    Bytes body(bytes.begin() + 1, bytes.end());
    ASSERT_EQ(ReadBytes(body, [&](QVByteStream* stream) { return loaded.Load(stream, 8100); }),
        kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetFlags() & kQVGroupFlagMargins, 0u);
}

// Nested records: each level a minimal group record at 8100 whose first
// child is the next level, the whole read by the outermost group. Reading
// goes down to a depth of 256 groups and refuses the 257th, which leaves the
// outermost group with nothing of the chain it had begun; a chain read whole
// links each group to the one around it, every nested one no background.
TEST(QVGroupRecord, NestingIsReadUpToTheLimit)
{
    QVGroup empty;
    Bytes level
        = WriteBytes([&](QVByteStream* stream) { return empty.Save(stream, 0, false, 8100); });
    ASSERT_EQ(level.back(), kQVRecordTagGroupEnd);
    level.pop_back();
    auto nested = [&](size_t depth) {
        Bytes bytes;
        for (size_t index = 0; index < depth; index++)
            bytes.insert(bytes.end(), level.begin(), level.end());
        bytes.insert(bytes.end(), depth, kQVRecordTagGroupEnd);
        return Bytes(bytes.begin() + 1, bytes.end());
    };
    const struct {
        size_t depth;
        QVStreamStatus status;
    } cases[] = { { 1, kQVStreamStatusNormal }, { 256, kQVStreamStatusNormal },
        { 257, kQVStreamStatusError }, { 5000, kQVStreamStatusError } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.depth);
        QVGroup top;
        int64_t left = -1;
        EXPECT_EQ(ReadBytes(
                      nested(test.depth),
                      [&](QVByteStream* stream) { return top.Load(stream, 8100); }, &left),
            test.status);
        if (test.status != kQVStreamStatusNormal) {
            EXPECT_EQ(top.ChildrenRing(), nullptr);
            continue;
        }
        EXPECT_EQ(left, 0);
        EXPECT_NE(top.GetFlags() & kQVObjectFlagSharedGroup, 0u);
        size_t depth = 1;
        for (QVGroup* group = &top; group->ChildrenRing() != nullptr; depth++) {
            auto children = RingOf<QVGroup>(group->ChildrenRing());
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(children[0]->GetParent(), group);
            EXPECT_NE(children[0]->GetFlags() & kQVGroupFlagNoBackgroundBehavior, 0u);
            EXPECT_EQ(children[0]->GetFlags() & kQVObjectFlagSharedGroup, 0u);
            group = children[0];
        }
        EXPECT_EQ(depth, test.depth);
    }
}

// A tag that starts no child ends every group it reaches, however deep, and
// stays in the stream for the reader after them.
TEST(QVGroupRecord, AForeignTagEndsEveryOpenGroup)
{
    QVGroup empty;
    Bytes level
        = WriteBytes([&](QVByteStream* stream) { return empty.Save(stream, 0, false, 8100); });
    level.pop_back();
    Bytes bytes;
    for (int index = 0; index < 3; index++)
        bytes.insert(bytes.end(), level.begin(), level.end());
    bytes.push_back(0);
    QVGroup top;
    int64_t left = -1;
    ASSERT_EQ(ReadBytes(
                  Bytes(bytes.begin() + 1, bytes.end()),
                  [&](QVByteStream* stream) { return top.Load(stream, 8100); }, &left),
        kQVStreamStatusNormal);
    EXPECT_EQ(left, 1);
    auto children = RingOf<QVGroup>(top.ChildrenRing());
    ASSERT_EQ(children.size(), 1u);
    auto grandchildren = RingOf<QVGroup>(children[0]->ChildrenRing());
    ASSERT_EQ(grandchildren.size(), 1u);
    EXPECT_EQ(grandchildren[0]->GetParent(), children[0]);
    EXPECT_EQ(grandchildren[0]->ChildrenRing(), nullptr);
}

// A chain of nested groups with plain records, cut at every length: the
// read from memory fails as the read field by field does, and of the groups
// it made only those it finished, which the outermost holds, are left in
// the deleted-object pool until they are deleted; read whole, it holds them
// all.
TEST(QVGroupRecord, CutChainFailsAsReadFieldByFieldAndLeavesNothing)
{
    QVGroup outer;
    QVGroup* around = &outer;
    for (const char* name : { "a", "fifteen letters", "", "inner" }) {
        auto* group = new QVGroup;
        group->SetNameFromCString(name);
        group->SetRectValue(QVRectangle { 1, 2, 300, 400 });
        group->SetParent(around);
        group->AppendTo(around->ChildrenRing());
        around = group;
    }
    Bytes saved
        = WriteBytes([&](QVByteStream* stream) { return outer.Save(stream, 0, false, 8100); });
    const Bytes whole(saved.begin() + 1, saved.end());
    QVDeletedObjectPool* const pool = g_currentDeletedObjectPool;
    ASSERT_NE(pool, nullptr);
    for (size_t cut = 0; cut <= whole.size(); cut++) {
        SCOPED_TRACE(cut);
        const Bytes bytes(whole.begin(), whole.begin() + ptrdiff_t(cut));
        QVStreamStatus by_fields_status;
        {
            QVGroup by_fields;
            by_fields_status = ReadBytesThroughCallbacks(
                bytes, [&](QVByteStream* stream) { return by_fields.Load(stream, 8100); });
        }
        const uint32_t count = pool->count;
        auto top = std::make_unique<QVGroup>();
        const QVStreamStatus status
            = ReadBytes(bytes, [&](QVByteStream* stream) { return top->Load(stream, 8100); });
        EXPECT_EQ(status, by_fields_status);
        // Each group the outermost holds is one it finished reading.
        uint32_t held = 0;
        for (QVListNode* ring = top->ChildrenRing(); ring != nullptr;
             ring = static_cast<QVGroup*>(ring)->ChildrenRing())
            held += 1;
        EXPECT_EQ(status, cut < whole.size() ? kQVStreamStatusError : kQVStreamStatusNormal);
        if (cut == whole.size()) {
            EXPECT_EQ(held, 4u);
        }
        EXPECT_EQ(pool->count, count + 1 + held);
        top.reset();
        EXPECT_EQ(pool->count, count);
    }
}

namespace {

// What a loaded object shows of its record and its class, to hold two
// loads side by side.
struct ObjectFacts {
    uint32_t id;
    std::string name;
    uint32_t flags;
    uint8_t font_flags;
    uint8_t misc_flags;
    uint8_t class_flags;
    QVRectangle rect;
    const QVObject* parent;
    bool operator==(const ObjectFacts&) const = default;
};

ObjectFacts FactsOf(QVObject& object)
{
    return { object.GetId(), NameOf(object.GetName()), object.GetFlags(), object.GetFontFlags(),
        object.GetMiscFlags(), object.GetClassFlags(), object.GetRect(), object.GetParent() };
}

} // namespace

// Cards whose records are plain and cards whose records are not, one after
// another: each reads from memory as it reads field by field through another
// stream, with the name it was saved with, the first is current, and both
// stacks save the same bytes. A card followed by a group, and the last card
// before the end byte, end the run of cards.
TEST(QVStackRecord, PlainAndOtherCardsInOneRunReadAsEachAlone)
{
    const struct {
        const char* name;
        bool property_set;
        bool reference;
        bool script;
    } kinds[] = { { "short", false, false, false }, { "", false, false, false },
        { "fifteen letters", false, false, false }, { "sixteen letters!", false, false, false },
        { "caf\xC3\xA9", false, false, false }, { "with a set", true, false, false },
        { "with a control", false, true, false }, { "with a script", false, false, true },
        { "after them", false, false, false } };
    for (bool controls : { false, true }) {
        SCOPED_TRACE(controls);
        StackPtr stack(new QVStack);
        stack->SetNameFromCString("Cards");
        QVGroup* group = controls ? AddGroup(*stack, "Shown") : nullptr;
        std::vector<std::string> names;
        for (const auto& kind : kinds) {
            QVCard* card = AddCard(*stack, kind.name);
            names.push_back(NameOf(card->GetName()));
            card->SetRectValue(QVRectangle { 3, 40, 320, 240 });
            if (kind.property_set) SetCustomProperty(*card, "", "note", "kept");
            if (kind.reference && group != nullptr) card->AppendReference(group->GetId());
            if (kind.script) SetText(*card, "on openCard\nend openCard\n", &QVObject::SetScriptValue);
        }
        Bytes bytes = SaveStack(*stack, 8100);
        StackPtr in_place = LoadStack(bytes, 8100);
        StackPtr by_fields = LoadStack(bytes, 8100, nullptr, ReadBytesThroughCallbacks);
        ASSERT_NE(in_place, nullptr);
        ASSERT_NE(by_fields, nullptr);
        auto cards = RingOf<QVCard>(in_place->CardsRing());
        auto expected = RingOf<QVCard>(by_fields->CardsRing());
        ASSERT_EQ(cards.size(), std::size(kinds));
        ASSERT_EQ(expected.size(), std::size(kinds));
        EXPECT_EQ(in_place->GetCurrentCard(), cards[0]);
        for (size_t index = 0; index < cards.size(); index++) {
            SCOPED_TRACE(kinds[index].name);
            ObjectFacts facts = FactsOf(*cards[index]);
            ObjectFacts wanted = FactsOf(*expected[index]);
            EXPECT_EQ(facts.parent, in_place.get());
            wanted.parent = in_place.get();
            EXPECT_EQ(facts, wanted);
            EXPECT_EQ(facts.name, names[index]);
            EXPECT_EQ(cards[index]->CountReferences(), expected[index]->CountReferences());
            EXPECT_EQ(CustomProperty(*cards[index], "", "note"),
                CustomProperty(*expected[index], "", "note"));
        }
        EXPECT_EQ(SaveStack(*in_place, 8100), SaveStack(*by_fields, 8100));
    }
}

// A chain of nested groups where plain records lie between a group with a
// label, one with a property set, one with a long and one with a non-ASCII
// name: each group reads from memory as it reads field by field, with the
// name it was saved with, inside the one before it, and both stacks save
// the same bytes.
TEST(QVGroupRecord, PlainAndOtherNestedGroupsReadAsEachAlone)
{
    const struct {
        const char* name;
        bool label;
        bool property_set;
    } kinds[] = { { "outer", false, false }, { "plain", false, false }, { "labelled", true, false },
        { "", false, false }, { "with a set", false, true }, { "sixteen letters!", false, false },
        { "na\xC3\xAFve", false, false }, { "innermost", false, false } };
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Groups");
    QVCard* card = AddCard(*stack, "card");
    QVGroup* outer = nullptr;
    std::vector<std::string> names;
    for (const auto& kind : kinds) {
        QVGroup* group = outer == nullptr ? AddGroup(*stack, kind.name) : new QVGroup;
        if (outer != nullptr) {
            group->SetIdValue(stack->NewObjectId());
            group->SetNameFromCString(kind.name);
            group->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
            group->SetParent(outer);
            group->AppendTo(outer->ChildrenRing());
        }
        group->SetRectValue(QVRectangle { 10, 20, 100, 50 });
        if (kind.label) group->SetLabelValue(QVSTR("A label"));
        if (kind.property_set) SetCustomProperty(*group, "", "note", "kept");
        names.push_back(NameOf(group->GetName()));
        outer = group;
    }
    card->AppendReference(RingOf(stack->ControlsRing())[0]->GetId());
    Bytes bytes = SaveStack(*stack, 8100);
    StackPtr in_place = LoadStack(bytes, 8100);
    StackPtr by_fields = LoadStack(bytes, 8100, nullptr, ReadBytesThroughCallbacks);
    ASSERT_NE(in_place, nullptr);
    ASSERT_NE(by_fields, nullptr);
    auto chain = [](QVStack& of) {
        std::vector<QVGroup*> groups;
        auto controls = RingOf<QVGroup>(of.ControlsRing());
        for (QVGroup* group = controls.empty() ? nullptr : controls[0]; group != nullptr;) {
            groups.push_back(group);
            auto children = RingOf<QVGroup>(group->ChildrenRing());
            group = children.empty() ? nullptr : children[0];
        }
        return groups;
    };
    auto groups = chain(*in_place);
    auto expected = chain(*by_fields);
    ASSERT_EQ(groups.size(), std::size(kinds));
    ASSERT_EQ(expected.size(), std::size(kinds));
    for (size_t index = 0; index < groups.size(); index++) {
        SCOPED_TRACE(kinds[index].name);
        ObjectFacts facts = FactsOf(*groups[index]);
        ObjectFacts wanted = FactsOf(*expected[index]);
        const QVObject* parent = index == 0 ? static_cast<QVObject*>(in_place.get()) : groups[index - 1];
        EXPECT_EQ(facts.parent, parent);
        wanted.parent = parent;
        EXPECT_EQ(facts, wanted);
        EXPECT_EQ(facts.name, names[index]);
        EXPECT_EQ(TextOf(groups[index]->GetLabel()), TextOf(expected[index]->GetLabel()));
        EXPECT_EQ(CustomProperty(*groups[index], "", "note"),
            CustomProperty(*expected[index], "", "note"));
    }
    EXPECT_EQ(SaveStack(*in_place, 8100), SaveStack(*by_fields, 8100));
}

// Nested groups holding groups with children before, between and after
// groups with none, and groups alone in their group, read back into the same
// tree in the same ring order, each child under its own group, in place and
// field by field.
TEST(QVGroupRecord, MixedChildrenOfNestedGroupsKeepTheirOrder)
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Mixed");
    QVCard* card = AddCard(*stack, "card");
    QVGroup* outer = AddGroup(*stack, "outer");
    auto add = [&](QVGroup& group, QVControl* child) {
        child->SetIdValue(stack->NewObjectId());
        if (child->GetType() == kQVObjectTypeGroup)
            child->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        child->SetParent(&group);
        child->AppendTo(group.ChildrenRing());
        return child;
    };
    // outer: empty, group (group (empty), empty), empty, empty; then a group
    // whose only child is a group holding two empty groups.
    add(*outer, new QVGroup);
    auto* second = static_cast<QVGroup*>(add(*outer, new QVGroup));
    auto* third = static_cast<QVGroup*>(add(*second, new QVGroup));
    add(*third, new QVGroup);
    add(*second, new QVGroup);
    add(*outer, new QVGroup);
    add(*outer, new QVGroup);
    auto* lone = static_cast<QVGroup*>(add(*outer, new QVGroup));
    auto* pair = static_cast<QVGroup*>(add(*lone, new QVGroup));
    add(*pair, new QVGroup);
    add(*pair, new QVGroup);
    card->AppendReference(outer->GetId());
    // The tree as text: each control's id, a group's children after it in
    // brackets, and a '!' for a child whose parent is not its group.
    std::function<std::string(QVGroup&)> tree = [&](QVGroup& group) {
        std::string text = std::to_string(group.GetId()) + "[";
        for (QVControl* child : RingOf<QVControl>(group.ChildrenRing())) {
            if (child->GetParent() != &group) text += "!";
            text += child->GetType() == kQVObjectTypeGroup ? tree(*static_cast<QVGroup*>(child))
                                                           : std::to_string(child->GetId());
            text += " ";
        }
        return text + "]";
    };
    const std::string expected = tree(*outer);
    Bytes bytes = SaveStack(*stack, 8100);
    StackPtr in_place = LoadStack(bytes, 8100);
    StackPtr by_fields = LoadStack(bytes, 8100, nullptr, ReadBytesThroughCallbacks);
    for (QVStack* loaded : { in_place.get(), by_fields.get() }) {
        ASSERT_NE(loaded, nullptr);
        auto controls = RingOf<QVGroup>(loaded->ControlsRing());
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(tree(*controls[0]), expected);
    }
}

TEST(QVStackRecord, FontTableKeepsTheEntriesOfKeptRecords)
{
    WithoutPlayerClass unbuilt;
    StackPtr stack(new QVStack);
    QVCard* card = AddCard(*stack, "alpha");
    card->SetFontAttributesValue(QVNAME("Alpha"), 0x55, 12);
    card->SetFontFlagsValue(kQVFontFlagsOwnAny);
    QVGroup* group = AddGroup(*stack, "beta");
    group->SetFontAttributesValue(QVNAME("Beta"), 0x55, 14);
    group->SetFontFlagsValue(kQVFontFlagsOwnAny);
    Bytes bytes = SaveStack(*stack, 8100);
    Bytes alone
        = WriteBytes([&](QVByteStream* stream) { return group->Save(stream, 0, false, 8100); });
    // The group's record, retagged as a player, is kept unread.
    bytes[bytes.size() - 1 - alone.size()] = kQVRecordTagPlayer;

    StackPtr loaded = LoadStack(bytes, 8100);
    ASSERT_NE(loaded, nullptr);
    // With the only reader of "Alpha" gone, the kept record's index for
    // "Beta" must still name "Beta".
    QVCard* first = loaded->GetCurrentCard();
    first->RemoveFrom(loaded->CardsRing());
    loaded->SetCurrentCard(nullptr);
    delete first;
    StackPtr again = LoadStack(SaveStack(*loaded, 8100), 8100);
    ASSERT_NE(again, nullptr);
    ASSERT_GE(QVLogicalFontTableGetCount(), 2u);
    QVNameRef name;
    uint16_t style, size;
    bool unicode;
    QVLogicalFontTableGetEntry(1, name, style, size, unicode);
    EXPECT_EQ(NameOf(name), "Beta");
    EXPECT_EQ(size, 14);
}

// The family with extension blocks as well: a card's named set holding a
// nested array (the block's property-set section before 7000) and a group
// with a behaviour.
StackPtr BuildExtendedFamily()
{
    StackPtr stack = BuildFamily();
    auto cards = RingOf<QVCard>(stack->CardsRing());
    QVPropertySet* set = nullptr;
    EXPECT_TRUE(cards.at(1)->EnsurePropertySet(QVNAME("uNested"), false, set));
    if (set != nullptr) StoreNestedArray(*set);
    auto controls = RingOf(stack->ControlsRing());
    EXPECT_TRUE(controls.at(0)->SetBehaviorReference(1010, QVNAME("Library")));
    return stack;
}

TEST(QVStackRecord, ChangedBytesNeverBreakTheReader)
{
    StackPtr stack = BuildExtendedFamily();
    for (uint32_t version : { 5500u, 8100u }) {
        SCOPED_TRACE(version);
        Bytes bytes = SaveStack(*stack, version);
        StackPtr loaded = LoadStack(bytes, version);
        ASSERT_NE(loaded, nullptr);
        // The first reading marks the shared groups; from then on the bytes stay.
        Bytes again = SaveStack(*loaded, version);
        StackPtr reloaded = LoadStack(again, version);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(SaveStack(*reloaded, version), again);
        for (size_t at = 0; at < bytes.size(); at++)
            for (uint8_t value : { uint8_t(0x00), uint8_t(0x03), uint8_t(0x7F), uint8_t(0xFF) }) {
                Bytes changed = bytes;
                changed[at] = value;
                // Either outcome is fine; the reader must only stay sound.
                LoadStack(changed, version);
            }
    }
}

TEST(QVStackRecord, DestroyedStackLeavesNoQueuedEvents)
{
    ASSERT_TRUE(QVEventQueueInitialize());
    auto* doomed = new QVStack;
    QVStack kept;
    ASSERT_TRUE(QVEventQueuePostKeyFocus(doomed, true));
    ASSERT_TRUE(QVEventQueuePostMouseFocus(&kept, 1, true));
    ASSERT_TRUE(QVEventQueuePostKeyFocus(doomed, false));
    delete doomed;
    std::vector<const QVObject*> targets;
    QVEventQueueFilter(
        [](void* context, const QVEvent* event) {
            const QVObjectHandle* target = QVEventGetTargetProxy(event);
            static_cast<std::vector<const QVObject*>*>(context)->push_back(
                target != nullptr ? target->GetObject() : nullptr);
            return true;
        },
        &targets);
    EXPECT_EQ(targets, std::vector<const QVObject*> { &kept });
    QVEventQueueFinalize();
}

TEST(QVStackRecord, FileNameIsNormalised)
{
    QVStack stack;
    stack.SetFileName(QVSTR("/work/./stacks//main.kes"));
    EXPECT_EQ(TextOf(stack.GetFileName()), "/work/stacks/main.kes");
}

TEST(QVCardHandle, PassedMessagesVisitTheBackgroundGroupsThenTheStack)
{
    struct Case {
        const char* top; // a background group above the other
        const char* bottom;
        const char* output;
        uint32_t status;
    } cases[] = {
        { "", "", "stack", kQVExecStatusNormal },
        { "on m\n  put \"top\"\nend m\n", "", "top", kQVExecStatusNormal },
        { "on m\n  put \"top\"\n  pass m\nend m\n", "on m\n  put \"bottom\"\nend m\n",
            "top|bottom|stack", kQVExecStatusNormal },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.output);
        TestControl root;
        StackPtr stack(new QVStack);
        stack->SetParent(&root);
        SetText(*stack, "on m\n  put \"stack\"\nend m\n", &QVObject::SetScriptValue);
        QVCard* card = AddCard(*stack, "card");
        QVGroup* bottom = AddGroup(*stack, "bottom");
        QVGroup* top = AddGroup(*stack, "top");
        QVGroup* other = AddGroup(*stack, "not a background");
        other->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        SetText(*other, "on m\n  put \"other\"\nend m\n", &QVObject::SetScriptValue);
        SetText(*top, test.top, &QVObject::SetScriptValue);
        SetText(*bottom, test.bottom, &QVObject::SetScriptValue);
        for (QVGroup* group : { bottom, top, other }) {
            group->SetParent(card);
            card->AppendReference(group->GetId());
        }
        TestControl button;
        button.SetParent(card);
        Output output;
        EXPECT_EQ(button.Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Event, QVMessageDelivery::Normal),
            test.status);
        EXPECT_EQ(output.Text(), test.output);
    }
}

// A group before an unbuilt control is read as a group with its nested
// group; the control keeps the rest of the stack data, and the stack saves
// byte for byte; so does a stack whose unbuilt control lies inside a group.
TEST(QVStackRecord, UnbuiltControlAfterOrInsideAGroupKeepsItsTail)
{
    WithoutPlayerClass unbuilt;
    const Bytes unread = { kQVRecordTagPlayer, 0, 0, 3, 0xEA, 0, 2, 'O', 'K', 0x12, 0x34,
        kQVRecordTagField, 0xFF, 3, 0 };
    for (bool inside : { false, true }) {
        SCOPED_TRACE(inside ? "inside" : "after");
        StackPtr stack(new QVStack);
        stack->SetNameFromCString("Keeper");
        QVCard* card = AddCard(*stack, "only");
        QVGroup* group = AddGroup(*stack, "outer");
        auto* nested = new QVGroup;
        nested->SetIdValue(stack->NewObjectId());
        nested->SetParent(group);
        nested->AppendTo(group->ChildrenRing());
        card->AppendReference(group->GetId());
        // The flags that reading gives groups (shared backgrounds, nested
        // groups that are no backgrounds) are in the bytes of a second save.
        StackPtr read = LoadStack(SaveStack(*stack, 8100), 8100);
        ASSERT_NE(read, nullptr);
        Bytes bytes = SaveStack(*read, 8100);
        if (inside) {
            // Before the outer group's end tag, which the kept record takes.
            ASSERT_EQ(bytes[bytes.size() - 2], kQVRecordTagGroupEnd);
            bytes.insert(bytes.end() - 2, unread.begin(), unread.end());
        } else {
            bytes.insert(bytes.end() - 1, unread.begin(), unread.end());
        }

        StackPtr loaded = LoadStack(bytes, 8100);
        ASSERT_NE(loaded, nullptr);
        auto controls = RingOf(loaded->ControlsRing());
        ASSERT_EQ(controls.size(), inside ? 1u : 2u);
        auto* outer = dynamic_cast<QVGroup*>(controls[0]);
        ASSERT_NE(outer, nullptr);
        auto children = RingOf(outer->ChildrenRing());
        ASSERT_EQ(children.size(), inside ? 2u : 1u);
        EXPECT_NE(dynamic_cast<QVGroup*>(children[0]), nullptr);
        QVObject* kept = inside ? children[1] : controls[1];
        EXPECT_NE(dynamic_cast<QVOpaqueControl*>(kept), nullptr);
        // The kept record answers no lookup.
        uint32_t counter = 0;
        EXPECT_EQ(static_cast<QVControl*>(kept)->FindByOrdinal(kQVObjectTypeAnyControl, counter), nullptr);
        EXPECT_EQ(static_cast<QVControl*>(kept)->FindById(kQVObjectTypeAnyControl, kept->GetId(), false),
            nullptr);
        EXPECT_EQ(SaveStack(*loaded, 8100), bytes);
    }
}
