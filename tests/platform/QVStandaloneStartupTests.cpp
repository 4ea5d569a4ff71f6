// The section handler of the standalone start-up: the stacks of a capsule
// join the dispatcher, the start-up script runs in the main stack, and each
// failure stops the processing with its own message in the result.

#include "QVStandaloneStartup.h"

#include "CapsuleTestSupport.h"
#include "RecordTestSupport.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVMessageCommands.h"
#include "QVPlatform.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVError.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Gives the execution result as text. A missing variable, a null value and a value that is not a
// string all come back as "", so a check against "" shows only that no message was left.
std::string ResultText()
{
    QVVariable* result = QVExecResultVariable();
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeString) return "";
    return TextOf(static_cast<QVStringRef>(value));
}

// The fixture swaps its own dispatcher into the global for each test. The result variable and the
// default stacks are global too, so Run and TearDown clear them by hand.
class StandaloneTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVServicesCreate();
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = m_dispatcher;
    }
    void TearDown() override
    {
        // The order matters: the global handles let go of the stacks and the saved dispatcher goes
        // back before this one is deleted, so no global is left pointing at freed memory. The pool
        // of deleted objects is drained only after that deletion.
        QVMessageListsFinalize();
        g_defaultStack.SetObject(nullptr);
        g_staticDefaultStack.SetObject(nullptr);
        g_dispatcher = m_savedDispatcher;
        delete m_dispatcher;
        QVDeletedObjectPoolDrain();
        QVExecutionErrors().Clear();
    }

    // Processes the capsule with the start-up's handler: its answer, with the
    // context left in m_context.
    bool Run(const CapsuleBuilder& builder)
    {
        // Tests call Run several times in a row. Without this reset, a message left by the
        // previous capsule could satisfy the next check.
        QVExecSetResultToCString("");
        // A fresh context also forgets the main stack of an earlier run, which the case of a
        // start-up script without a main stack depends on.
        m_context = QVStandaloneContext { false, nullptr };
        QVProjectCapsule* reader = nullptr;
        EXPECT_TRUE(QVProjectCapsuleCreate(QVProjectCapsuleHandleSection, &m_context, reader));
        std::string deflated = builder.Deflated();
        QVProjectCapsuleFillFromCopy(reader, deflated.data(), uint32_t(deflated.size()), true);
        // The answer is kept in a variable so that the reader is closed on failure as well.
        bool processed = QVProjectCapsuleProcess(reader);
        QVProjectCapsuleClose(reader);
        return processed;
    }

    // Made with the fixture and deleted in TearDown, which leaves the pointer as it was. A test
    // that calls TearDown itself must assign a new dispatcher before SetUp runs again.
    QVDispatcher* m_dispatcher = new QVDispatcher;
    QVObject* m_savedDispatcher { nullptr };
    QVStandaloneContext m_context { false, nullptr };
};

const std::string kMainStack = "script \"Main\"\non startUp\n  put \"up\" into gStarted\nend startUp\n";

TEST_F(StandaloneTest, StacksJoinTheDispatcherAndTheScriptRuns)
{
    CapsuleBuilder builder;
    // The auxiliary script starts with a UTF-8 byte order mark, which must not hide its name. The
    // start-up script is joined from std::string parts so that the NUL stays inside the data with
    // "junk" behind it.
    builder.Section(kQVCapsuleSectionPrologue, std::string(8, '\0'))
        .Section(kQVCapsuleSectionScriptOnlyMainStack, kMainStack)
        .Section(kQVCapsuleSectionScriptOnlyAuxiliaryStack, "\xEF\xBB\xBFscript \"Utilities\"\n")
        .Section(kQVCapsuleSectionStartupScript, std::string("global gRan\nput \"ran\" into gRan\n") + '\0' + "junk")
        .Digest()
        .Section(kQVCapsuleSectionEpilogue, "");
    ASSERT_TRUE(Run(builder)) << ResultText();
    ASSERT_NE(m_context.main_stack, nullptr);
    EXPECT_TRUE(m_context.epilogue_seen);
    EXPECT_EQ(m_dispatcher->GetFirstStack(), m_context.main_stack);
    EXPECT_EQ(g_defaultStack.GetObject(), m_context.main_stack);
    EXPECT_EQ(g_staticDefaultStack.GetObject(), m_context.main_stack);
    QVStack* utilities = m_dispatcher->FindStackByName(QVNAME("Utilities"));
    ASSERT_NE(utilities, nullptr);
    EXPECT_TRUE(utilities->IsScriptOnly());
    EXPECT_EQ(ResultText(), "");

    // The script is kept while the capsule is read and runs after it, up to
    // its NUL: its global holds the value.
    QVVariable* early = QVGlobalVariableLookupCString("gRan");
    // The lookup may give no variable or one that holds no string yet; either shows that the
    // script has not run.
    EXPECT_TRUE(early == nullptr || QVValueGetTypeCode(early->GetValueRef()) != kQVValueTypeCodeString);
    QVStandaloneRunStartupScript(m_context);
    QVVariable* seen = QVGlobalVariableLookupCString("gRan");
    ASSERT_NE(seen, nullptr);
    QVValueRef value = seen->GetValueRef();
    ASSERT_EQ(QVValueGetTypeCode(value), kQVValueTypeCodeString);
    EXPECT_EQ(TextOf(static_cast<QVStringRef>(value)), "ran");
}

TEST_F(StandaloneTest, EachFailureGivesItsMessage)
{
    // Returns the builder by value, so each row extends its own copy and no section leaks into
    // another case.
    auto with_main = [] {
        CapsuleBuilder builder;
        builder.Section(kQVCapsuleSectionScriptOnlyMainStack, kMainStack);
        return builder;
    };
    // The last row sends type 0, the epilogue, and then a well-formed prologue of type 1, so only
    // its position can make it fail.
    struct Case {
        const char* what;
        CapsuleBuilder builder;
        const char* message;
    } cases[] = {
        { "short prologue", CapsuleBuilder().Section(1, "1234"), "failed to read project prologue" },
        { "short digest", CapsuleBuilder().Section(1, std::string(8, '\0')).Section(2, "0123"),
            "failed to read project checksum" },
        { "binary main stack that is none", CapsuleBuilder().Section(3, "not a stack at all"),
            "failed to read project stack" },
        { "script-only main stack that is none", CapsuleBuilder().Section(4, "hello\n"),
            "failed to read project stack" },
        { "binary auxiliary stack that is none", with_main().Section(7, "KEST8100"),
            "failed to read auxillary stack" },
        { "script-only auxiliary stack that is none", with_main().Section(8, "scrip \"x\""),
            "failed to read auxillary stack" },
        { "start-up script without a main stack", CapsuleBuilder().Section(10, std::string("put 1") + '\0'),
            "failed to read startup script" },
        { "unknown type", with_main().Section(5, "?"), "unrecognized section encountered" },
        { "large unknown type", with_main().Section(200, ""), "unrecognized section encountered" },
        { "data after the epilogue", with_main().Section(0, "").Section(1, std::string(8, '\0')),
            "unexpected data encountered" },
    };
    // The dispatcher is shared by all the rows, so stacks loaded by earlier ones may still be
    // there. The checks therefore look only at the answer and the message.
    for (Case& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_FALSE(Run(item.builder));
        EXPECT_EQ(ResultText(), item.message);
    }
}

// The bytes of a binary stack "Broken" whose one card is "Intro".
std::string BinaryStackBytes(uint32_t& r_card_id)
{
    QVStack stack;
    stack.SetNameFromCString("Broken");
    auto* card = new QVCard;
    // The id is handed back because the failure text names the card by it.
    r_card_id = stack.NewObjectId();
    card->SetIdValue(r_card_id);
    card->SetNameFromCString("Intro");
    stack.AppendCard(card);
    // mkstemp writes the chosen name into this array, so it must be writable. The descriptor is
    // closed at once, since the stack file is written and read back by path.
    char path[] = "/tmp/qvstartupstackXXXXXX";
    int descriptor = mkstemp(path);
    EXPECT_GE(descriptor, 0);
    close(descriptor);
    QVStringRef target = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(path, &target));
    EXPECT_EQ(QVStackFileWrite(&stack, target, 8100), kQVStreamStatusNormal);
    QVValueRelease(target);
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    unlink(path);
    return bytes.str();
}

// A binary main stack that breaks off keeps the start-up's message, and
// start-up tells which object of it failed and where, until a stack reads.
TEST_F(StandaloneTest, BrokenBinaryStackTellsWhereItFailed)
{
    uint32_t card_id = 0;
    const std::string good = BinaryStackBytes(card_id);
    // The cut falls two bytes past the five letters of the name, so the card's name has been read
    // when the data ends. If "Intro" began at 100, bytes 0 to 106 would be kept and the failure
    // reported at 107, counted from the start of the stack and not of the capsule.
    size_t cut = good.find("Intro") + 7;
    ASSERT_LT(cut, good.size());
    EXPECT_FALSE(Run(CapsuleBuilder().Section(kQVCapsuleSectionMainStack, good.substr(0, cut))));
    EXPECT_EQ(ResultText(), "failed to read project stack");
    EXPECT_EQ(QVStandaloneStackReadFailure(),
        "card id " + std::to_string(card_id) + " \"Intro\", at byte offset " + std::to_string(cut));

    ASSERT_TRUE(Run(CapsuleBuilder().Section(kQVCapsuleSectionMainStack, good))) << ResultText();
    EXPECT_EQ(m_dispatcher->FindStackByName(QVNAME("Broken")), m_context.main_stack);
    EXPECT_EQ(QVStandaloneStackReadFailure(), "");
}

// Any changed byte before the digest is a mismatch, and nothing after the
// digest is read; the stacks before it stay loaded.
TEST_F(StandaloneTest, ChangedBytesFailTheDigest)
{
    CapsuleBuilder good;
    good.Section(kQVCapsuleSectionPrologue, std::string(8, '\0'))
        .Section(kQVCapsuleSectionScriptOnlyMainStack, kMainStack);
    std::string inflated = good.Inflated();
    // The digest is taken from the unchanged bytes and appended by hand, so the altered capsules
    // below still carry the old one.
    uint8_t digest[16];
    QVMd5Digest(inflated.data(), uint32_t(inflated.size()), digest);
    // The header is type 2 and length 0x10, the 16 digest bytes. The explicit count of 4 is needed
    // because the literal holds NULs.
    const std::string digest_section = std::string("\x02\x00\x00\x10", 4)
        + std::string(reinterpret_cast<char*>(digest), 16);
    // Type 8 with length 0x0E, the 14 bytes of the script; two NULs follow to fill it up to 16 and
    // are not counted in the length.
    const std::string after = std::string("\x08\x00\x00\x0E", 4) + "script \"Late\"\n" + std::string(2, '\0');

    // The unchanged capsule must load "Late" first; otherwise its absence in the cases below would
    // prove nothing.
    ASSERT_TRUE(Run(CapsuleBuilder().Raw(inflated + digest_section + after)));
    EXPECT_NE(m_dispatcher->FindStackByName(QVNAME("Late")), nullptr);

    // The prologue's header takes bytes 0 to 3 and its data 4 to 11, the next header 12 to 15, and
    // the script starts at 16. Offset 20 is thus the "p" of "script", which 0x20 turns into "P".
    // At offset 0 the type changes from 1 to 0x21, which is unknown.
    struct Case {
        size_t offset;
        const char* message;
    } cases[] = {
        { 0, "unrecognized section encountered" }, // the prologue's header
        { 5, "project checksum mismatch" }, // the prologue's data
        { 20, "project checksum mismatch" }, // "scriPt": still the same stack
        { inflated.size() - 1, "project checksum mismatch" }, // the script's end
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.offset);
        // Starts each case with an empty dispatcher. In the first pass this also drops the "Late"
        // loaded above, which would otherwise fail the check that it is absent.
        TearDown();
        m_dispatcher = new QVDispatcher;
        SetUp();
        std::string changed = inflated;
        changed[item.offset] = char(changed[item.offset] ^ 0x20);
        EXPECT_FALSE(Run(CapsuleBuilder().Raw(changed + digest_section + after)));
        EXPECT_EQ(ResultText(), item.message);
        EXPECT_EQ(m_dispatcher->FindStackByName(QVNAME("Late")), nullptr);
        // A bad first header stops the processing before the main stack's section is reached; the
        // other changes are noticed only at the digest, after that stack has loaded.
        if (item.offset != 0) {
            EXPECT_NE(m_context.main_stack, nullptr);
        }
    }
}

} // namespace

// An executable whose sections cannot be read for want of memory is not a
// damaged installer: start-up says that memory ran out.
TEST_F(StandaloneTest, ASectionUnreadableForWantOfMemorySaysSo)
{
    // Both finders return null and a size of zero. Only the error thrown by the first tells them
    // apart.
    const struct {
        const char* what;
        QVSectionFinder finder;
        const char* message;
    } cases[] = {
        { "no memory",
            [](const char*, uint32_t& r_size) -> const uint8_t* {
                r_size = 0;
                QVErrorThrowOutOfMemory();
                return nullptr;
            },
            "out of memory" },
        { "no section",
            [](const char*, uint32_t& r_size) -> const uint8_t* {
                r_size = 0;
                return nullptr;
            },
            "installer corrupted" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        QVStandaloneSetSectionFinder(item.finder);
        QVExecSetResultToCString("");
        EXPECT_EQ(QVStandaloneStartup(*m_dispatcher), 2u);
        EXPECT_EQ(ResultText(), item.message);
        // Clears the out-of-memory error, which would otherwise still be pending when the next
        // case expects "installer corrupted".
        QVErrorReset();
    }
    // The finder was set outside the fixture's own state and TearDown does not touch it, so the
    // platform is installed again here.
    QVPlatformInstall();
}
