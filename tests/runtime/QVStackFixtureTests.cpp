// Stacks saved in the binary form read back equal, byte for byte, after
// every property or command that changes them; and the main stack of the
// script case stack-cards is the stack built here, saved.
//
// QV_WRITE_FIXTURES=1 in the environment writes the case's main.kes from
// its script.txt instead of comparing.

#include "MessageTestSupport.h"
#include "RecordTestSupport.h"

#include "QVStackFile.h"
#include "QVSystemServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The stack as a binary file of version 8100, read back as bytes.
std::string SavedBytes(QVStack& stack)
{
    char pattern[] = "/tmp/qvstackfixtureXXXXXX";
    int descriptor = mkstemp(pattern);
    if (descriptor < 0) return "";
    close(descriptor);
    QVStringRef path = nullptr;
    if (!QVStringCreateWithCString(pattern, &path)) return "";
    // Saving names the stack's file; it is put back so that the next save
    // is of the same stack.
    QVStringRef old_name = stack.GetFileName();
    if (old_name != nullptr) QVValueRetain(old_name);
    QVStreamStatus status = QVStackFileWrite(&stack, path, 8100);
    stack.SetFileNameValue(old_name);
    if (old_name != nullptr) QVValueRelease(old_name);
    QVValueRelease(path);
    if (status != kQVStreamStatusNormal) ADD_FAILURE() << "save failed: " << message_test::ResultText();
    std::string bytes = status == kQVStreamStatusNormal ? ReadFile(pattern) : "";
    std::remove(pattern);
    return bytes;
}

StackPtr Load(const std::string& bytes)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* stack = nullptr;
    QVStackFileLoad(kQVEmptyString, kQVEmptyString, stream, stack);
    QVByteStreamClose(&stream);
    return StackPtr(stack);
}

StackPtr BuildCardsProject(const std::string& script)
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("StackCards");
    for (const char* name : { "delta", "bravo", "echo", "alpha", "charlie" }) {
        auto* card = new QVCard;
        card->SetIdValue(stack->NewObjectId());
        card->SetNameFromCString(name);
        stack->AppendCard(card);
    }
    SetText(*stack, script.c_str(), &QVObject::SetScriptValue);
    return stack;
}

// Runs the body as a handler of the stack's script.
void RunInStack(QVStack& stack, const std::string& body)
{
    message_test::SetObjectScript(&stack, "on m\n" + body + "\nend m\n");
    QVExecStatus status = stack.Message(QVNAME("m"), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    EXPECT_EQ(status, kQVExecStatusNormal) << body;
    SetText(stack, "", &QVObject::SetScriptValue);
}

} // namespace

TEST(QVStackFixture, CardsProjectIsTheSavedStack)
{
    QVServicesCreate();
    const std::string folder = std::string(QV_SCRIPT_CASES_DIR) + "/stack-cards/";
    std::string script = ReadFile(folder + "script.txt");
    ASSERT_FALSE(script.empty());
    StackPtr stack = BuildCardsProject(script);
    std::string bytes = SavedBytes(*stack);
    ASSERT_FALSE(bytes.empty());
    const char* write = std::getenv("QV_WRITE_FIXTURES");
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream(folder + "main.kes", std::ios::binary) << bytes;
        return;
    }
    EXPECT_EQ(ReadFile(folder + "main.kes"), bytes)
        << "script.txt changed: run the engine tests with QV_WRITE_FIXTURES=1";
    // Read back, the stack saves as the same bytes.
    StackPtr loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(SavedBytes(*loaded), bytes);
}

// After each change the stack saves, reads back and saves again as the same
// bytes, and the read stack has the change.
TEST(QVStackFixture, EveryChangeRoundTrips)
{
    QVServicesCreate();
    // Messages reach a stack that has an owner.
    TestControl root;
    StackPtr stack = BuildCardsProject("");
    stack->SetParent(&root);
    struct Case {
        const char* change;
        const char* check;
        const char* expected;
    };
    const Case kCases[] = {
        { "set the decorations of me to \"title,close\"", "put the decorations of me",
            "title,close" },
        { "set the decorations of me to 7", "put the decorations of me", "7" },
        { "set the decorations of me to \"default\"", "put the decorations of me", "default" },
        { "set the style of me to \"palette\"", "put the style of me", "palette" },
        { "set the minWidth of me to 400", "put the minWidth of me && the maxWidth of me",
            "400 65535" },
        { "set the maxHeight of me to 300", "put the maxHeight of me", "300" },
        { "set the label of me to \"Shown\"", "put the label of me", "Shown" },
        { "set the cantDelete of me to true", "put the cantDelete of me", "true" },
        { "set the resizable of me to false", "put the resizable of me", "false" },
        { "set the hcAddressing of me to true", "put the hcAddressing of me", "true" },
        { "set the name of me to \"a,b\"", "put the short name of me", "a_b" },
        { "sort cards descending by the currentCard of me", "put the cardNames of me",
            "echo|delta|charlie|bravo|alpha" },
        { "mark cards where the currentCard of me is \"echo\"\nsort marked cards numeric by 1",
            "put line 1 of the cardNames of me", "echo" },
        { "set the stackFiles of me to \"Lib,lib.kes\"", "put the stackFiles of me",
            "Lib,lib.kes" },
    };
    for (const Case& test : kCases) {
        RunInStack(*stack, test.change);
        std::string bytes = SavedBytes(*stack);
        ASSERT_FALSE(bytes.empty()) << test.change;
        StackPtr loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr) << test.change;
        EXPECT_EQ(SavedBytes(*loaded), bytes) << test.change;
        loaded->SetParent(&root);
        screen_test::Output output;
        RunInStack(*loaded, test.check);
        EXPECT_EQ(output.Text(), test.expected) << test.change;
    }
}

namespace {

QVGroup* AddGroup(QVStack& stack, QVObject& parent, const char* name)
{
    auto* group = new QVGroup;
    group->SetIdValue(stack.NewObjectId());
    group->SetNameFromCString(name);
    group->SetParent(&parent);
    return group;
}

// A main stack of two cards, a background group on both holding a nested
// group, and two substacks with a card each.
StackPtr BuildFamilyStack()
{
    StackPtr stack = BuildCardsProject("on openStack\n  put \"family\"\nend openStack\n");
    stack->SetNameFromCString("Family");
    QVGroup* background = AddGroup(*stack, *stack, "Background");
    stack->AddControl(background);
    QVGroup* nested = AddGroup(*stack, *background, "Nested");
    nested->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    nested->AppendTo(background->ChildrenRing());
    QVListNode* cards = stack->CardsRing();
    static_cast<QVCard*>(cards)->AppendReference(background->GetId());
    static_cast<QVCard*>(cards->GetNext())->AppendReference(background->GetId());
    for (const char* name : { "First Sub", "Second Sub" }) {
        auto* substack = new QVStack;
        substack->SetNameFromCString(name);
        stack->AppendSubstack(substack);
        auto* card = new QVCard;
        card->SetIdValue(substack->NewObjectId());
        substack->AppendCard(card);
    }
    // A group on more than one card is shared, as reading the file finds.
    stack->MarkSharedGroups();
    return stack;
}

} // namespace

// The stack-file fuzzers' seed of a stack with substacks and groups.
TEST(QVStackFixture, FamilySeedIsTheSavedStack)
{
    QVServicesCreate();
    const std::string path = std::string(QV_FUZZ_CORPUS_DIR) + "/stack-family.bin";
    StackPtr stack = BuildFamilyStack();
    std::string bytes = SavedBytes(*stack);
    ASSERT_FALSE(bytes.empty());
    const char* write = std::getenv("QV_WRITE_FIXTURES");
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    EXPECT_EQ(ReadFile(path), bytes);
    StackPtr loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->CountCards(), 5u);
    EXPECT_EQ(SavedBytes(*loaded), bytes);
}
