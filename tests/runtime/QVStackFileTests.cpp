// Stack files: the version magic and the legacy header, binary stacks of
// every version written and read back through files, script-only stacks in
// each encoding and line-end style, the save checks and their messages, and
// the stack search by name and along the search path.

#include "QVStackFile.h"

#include "RecordTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVGlobals.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the engine's result as UTF-8 text for comparison with an expected message. A result that
// is unset or holds something other than a string comes back as "", so a check against "" means
// "no message" and does not prove that an empty string was stored.
std::string ResultText()
{
    QVVariable* result = QVExecResultVariable();
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    if (value == nullptr || QVValueGetTypeCode(value) != kQVValueTypeCodeString) return "";
    return TextOf(static_cast<QVStringRef>(value));
}

// Makes an engine string from UTF-8 bytes for the calls that take paths and names. The length goes
// in explicitly, so the text is not cut at a zero byte, and the holder returned keeps the string
// for the length of the calling expression or of the variable it is stored in.
QVAutoValue<QVStringRef> Text(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
        kQVStringEncodingUTF8, false, &string);
    return QVAutoValue<QVStringRef>(string);
}

// Reads a file byte for byte; binary mode matters because the tests compare headers, zero bytes
// and CR LF pairs exactly. A file that cannot be opened gives "", the same as an empty one, so
// callers compare with content they expect or check that the bytes are not empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces whatever the file held. The stream is closed when the function returns, so the bytes
// are on disk before the caller's next step looks at them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// A fresh temporary folder, removed with what it holds at the end.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qvstackfileXXXXXX";
        m_path = mkdtemp(pattern);
    }
    // The folder still holds the files the test wrote, which a plain rmdir would refuse, so it is
    // removed recursively. A folder must therefore outlive each use of a path made from it.
    ~TempFolder() { (void)system(("rm -rf '" + m_path + "'").c_str()); }
    // Joins text and creates nothing on disk. The leaf may hold slashes itself, as in home /
    // "stacks/homed.kes", but the folders in between have to be made first.
    std::string operator/(const std::string& leaf) const { return m_path + "/" + leaf; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The tests that touch files need the system services, so these are created before each one. The
// plain TEST cases here work on header bytes in memory and do without the fixture.
class StackFileTest : public testing::Test {
protected:
    void SetUp() override { QVServicesCreate(); }
};

// Reads a stack from the bytes through the whole loading path.
StackPtr LoadBytes(const std::string& bytes, QVStreamStatus* r_status = nullptr)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* stack = nullptr;
    // Both name arguments are empty because the bytes come from no file. The stack returns through
    // the last argument; it starts null, and the failure tests rely on it still being null after
    // an error.
    QVStreamStatus status = QVStackFileLoad(kQVEmptyString, kQVEmptyString, stream, stack);
    QVByteStreamClose(&stream);
    if (r_status != nullptr) *r_status = status;
    // The caller owns the stack from here on. A test in which a dispatcher has taken the stack in
    // must release this pointer, or the stack would be destroyed twice.
    return StackPtr(stack);
}

// The four characters after KEST are digits in a positional sum with base 10, but each may run
// past 9: 0-9, then A-Z as 10 to 35, then a-z as 36 to 61. "81A0" is ((8 * 10 + 1) * 10 + 10) * 10
// + 0 = 8200, and "ZZZZ" is 35 * 1111 = 38885. The tag itself must be in capitals.
TEST(QVStackFile, ParseMagic)
{
    struct Case {
        const char* bytes;
        bool is_magic;
        uint32_t version;
    } cases[] = {
        { "KEST8100", true, 8100 },
        { "KEST2700", true, 2700 },
        { "KEST81A0", true, 8200 },
        { "KESTZZZZ", true, ((35 * 10 + 35) * 10 + 35) * 10 + 35 },
        { "KESTzzzz", true, ((61 * 10 + 61) * 10 + 61) * 10 + 61 },
        { "KEST810!", false, 0 },
        { "KESX8100", false, 0 },
        { "kest8100", false, 0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.bytes);
        // A value that no case expects: when the bytes are no magic, the parser has to leave the
        // caller's version as it was, and 12345 shows that it did.
        uint32_t version = 12345;
        EXPECT_EQ(QVStackFileParseMagic(reinterpret_cast<const uint8_t*>(item.bytes), version),
            item.is_magic);
        EXPECT_EQ(version, item.is_magic ? item.version : 12345u);
    }
}

// A version is written with the nearest header at or below it, so each boundary is tried from both
// sides: 8100 gives KEST8100 while 8099 gives KEST8000. Below 2700 there is no magic and the
// legacy header is written.
TEST(QVStackFile, VersionsRoundToTheHeaderWritten)
{
    struct Case {
        uint32_t version;
        const char* header; // null: the legacy header
    } cases[] = {
        { 9000, "KEST8100" }, { 8100, "KEST8100" }, { 8099, "KEST8000" }, { 8000, "KEST8000" },
        { 7999, "KEST7000" }, { 7000, "KEST7000" }, { 6999, "KEST5500" }, { 5500, "KEST5500" },
        { 5499, "KEST2700" }, { 2700, "KEST2700" }, { 2699, nullptr }, { 2400, nullptr },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.version);
        // Room for the longest header: the legacy one takes all 255 bytes, the magic 8.
        uint8_t header[255];
        uint32_t length = QVStackFileMagicForVersion(item.version, header);
        if (item.header != nullptr) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(header), length), item.header);
        } else {
            // The legacy header is a shell script of 130 bytes filled up with 125 zeros to 255.
            // Its first two lines take 10 + 21 = 31 bytes, and its last line takes the 16 bytes
            // from 114 to 130.
            ASSERT_EQ(length, 255u);
            std::string text(reinterpret_cast<char*>(header), 130);
            EXPECT_EQ(text.substr(0, 31), "#!/bin/sh\n# Quorvane 2.4 stack\n");
            EXPECT_EQ(text.substr(114), "exec qv $0 \"$@\"\n");
            EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 130, 125), std::string(125, '\0'));
        }
    }
    EXPECT_EQ(QVStackFileRoundVersion(2400), 2400u);
}

// The reader accepts a magic from 8 bytes alone, or the legacy marker at its proper place in 255
// bytes. A marker found right after CR LF or at the very start means the bytes were changed in
// transfer, which is an error with its own message. Bytes with no marker are no error: the status
// is normal and the version 0, which leaves the caller to try another format.
TEST(QVStackFile, ReadHeaderFindsTheLegacyMarker)
{
    uint8_t legacy[255];
    QVStackFileMagicForVersion(2400, legacy);
    std::string good(reinterpret_cast<char*>(legacy), 255);
    std::string transferred = good;
    // Offset 9 is the line feed that ends "#!/bin/sh". Putting two bytes in its place moves the
    // marker on by one and makes 256 bytes, so the string is cut back to the header's 255.
    transferred.replace(9, 1, "\r\n"); // a text-mode transfer added a CR
    transferred.resize(255);
    std::string at_start = "# Quorvane 2.4" + std::string(241, ' ');
    std::string plain(255, 'x');

    struct Case {
        const char* what;
        std::string bytes;
        QVStreamStatus status;
        uint32_t version;
        const char* result;
    } cases[] = {
        { "legacy header", good, kQVStreamStatusNormal, 2400, "" },
        { "magic", "KEST7000", kQVStreamStatusNormal, 7000, "" },
        { "after CR LF", transferred, kQVStreamStatusError, 0,
            "stack was corrupted by a non-binary file transfer" },
        { "at the start", at_start, kQVStreamStatusError, 0,
            "stack was corrupted by a non-binary file transfer" },
        { "no marker", plain, kQVStreamStatusNormal, 0, "" },
        { "too short", "KEST", kQVStreamStatusError, 0, "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // The result is shared by the whole run, so it is emptied first; otherwise the message of
        // the case before would still be there for the cases that expect none.
        QVExecSetResultToCString("");
        QVByteStream* stream
            = QVByteStreamCreateMemoryFixed(item.bytes.data(), uint32_t(item.bytes.size()));
        // 99 is neither a version nor the 0 of "no marker", so a normal status that left the
        // version unset would show.
        uint32_t version = 99;
        EXPECT_EQ(QVStackFileReadHeader(stream, version), item.status);
        if (item.status == kQVStreamStatusNormal) {
            EXPECT_EQ(version, item.version);
        }
        EXPECT_EQ(ResultText(), item.result);
        QVByteStreamClose(&stream);
    }
}

// Builds a named stack whose cards have ids from the stack's own counter, which keeps them unique
// within it. The cards are handed over to the stack and are not deleted here. With a count of 0
// the caller adds its own cards.
StackPtr MakeStack(const char* name, uint32_t cards)
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString(name);
    for (uint32_t index = 0; index < cards; ++index) {
        auto* card = new QVCard;
        card->SetIdValue(stack->NewObjectId());
        stack->AppendCard(card);
    }
    return stack;
}

// Every version: written to a file with its header and read back, the same
// stack, and saving the read stack again gives the same bytes.
TEST_F(StackFileTest, BinaryStacksRoundTripInEveryVersion)
{
    TempFolder folder;
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        StackPtr stack = MakeStack("Round Trip", 3);
        std::string path = folder / ("stack" + std::to_string(version));
        QVAutoValue<QVStringRef> target = Text(path);
        ASSERT_EQ(QVStackFileWrite(stack.get(), target, version), kQVStreamStatusNormal)
            << ResultText();
        // A good write also makes the target the stack's file name; later saves with an empty path
        // depend on that.
        EXPECT_EQ(TextOf(stack->GetFileName()), path);
        std::string bytes = ReadFile(path);
        uint8_t magic[255];
        uint32_t magic_length = QVStackFileMagicForVersion(version, magic);
        // The header is 8 or 255 bytes long depending on the version, so the offsets after it are
        // taken from its length. The four bytes checked below must be there, with more of the
        // stack behind them.
        ASSERT_GT(bytes.size(), magic_length + 4);
        EXPECT_EQ(bytes.substr(0, magic_length), std::string(reinterpret_cast<char*>(magic), magic_length));
        // The length 4 is given because the literal starts with a zero byte and would otherwise
        // make an empty string.
        EXPECT_EQ(bytes.substr(magic_length, 4), std::string("\0\2\0\0", 4));
        // A zero byte closes the file. The failure tests remove or change just this byte and
        // expect the load to fail.
        EXPECT_EQ(bytes.back(), '\0');
        // No backup, the target's name with "~" added, may be left behind once the write has
        // succeeded.
        EXPECT_FALSE(QVServicesFileOrFolderExists(Text(path + "~"), false));

        // Starts as the opposite of what is expected, so a load that never set the status could
        // not pass.
        QVStreamStatus status = kQVStreamStatusError;
        StackPtr loaded = LoadBytes(bytes, &status);
        ASSERT_EQ(status, kQVStreamStatusNormal) << ResultText();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(NameOf(loaded->GetName()), "Round Trip");
        EXPECT_EQ(loaded->CountCards(), 3u);
        EXPECT_FALSE(loaded->IsScriptOnly());

        std::string again_path = folder / ("again" + std::to_string(version));
        // Comparing whole files catches what the name and the card count cannot: a field that is
        // read and dropped, or read and changed, makes the second file differ from the first.
        ASSERT_EQ(QVStackFileWrite(loaded.get(), Text(again_path), version), kQVStreamStatusNormal);
        EXPECT_EQ(ReadFile(again_path), bytes);
    }
}

// Object names of every form come back as they were saved, read from memory
// and from a file: empty, short and long (beyond the reader's stack buffer),
// ASCII, native text above ASCII, and characters outside the native set.
TEST_F(StackFileTest, NamesOfEveryFormRoundTrip)
{
    const std::u16string names[] = { u"", u"plain", u"caf\u00E9", u"check \u2713 mark",
        std::u16string(300, u'a'), std::u16string(300, u'\u00E9'), u"x\u4E2D" + std::u16string(299, u'y') };
    TempFolder folder;
    for (uint32_t version : { 7000u, 8100u }) {
        SCOPED_TRACE(version);
        StackPtr stack(new QVStack);
        stack->SetNameFromCString("Names");
        // The ids are kept in the order of the names, so ids[i] finds the card that was given
        // names[i] without using the name under test.
        std::vector<uint32_t> ids;
        for (const std::u16string& text : names) {
            auto* card = new QVCard;
            ids.push_back(stack->NewObjectId());
            card->SetIdValue(ids.back());
            QVNameRef name = nullptr;
            ASSERT_TRUE(QVNameCreateWithChars(text.data(), uint32_t(text.size()), &name));
            card->SetNameValue(name);
            // The test gives up its own reference at once. The card must still have the name when
            // the stack is written further down.
            QVValueRelease(name);
            stack->AppendCard(card);
        }
        std::string path = folder / ("names" + std::to_string(version));
        QVAutoValue<QVStringRef> target = Text(path);
        ASSERT_EQ(QVStackFileWrite(stack.get(), target, version), kQVStreamStatusNormal) << ResultText();

        StackPtr from_memory = LoadBytes(ReadFile(path));
        // The same file is loaded a second time from a file stream, with mapping off, so that the
        // names also pass through reads from disk. The stream is closed before the checks: a
        // loaded stack must not need it any more.
        QVByteStream* stream = QVByteStreamOpenFile(target, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        ASSERT_NE(stream, nullptr);
        QVStack* read = nullptr;
        EXPECT_EQ(QVStackFileLoad(target, target, stream, read), kQVStreamStatusNormal) << ResultText();
        QVByteStreamClose(&stream);
        StackPtr from_file(read);
        for (QVStack* loaded : { from_memory.get(), from_file.get() }) {
            ASSERT_NE(loaded, nullptr);
            for (size_t index = 0; index < ids.size(); ++index) {
                QVCard* card = loaded->FindCardById(ids[index]);
                ASSERT_NE(card, nullptr) << index;
                QVStringRef expected = nullptr;
                ASSERT_TRUE(QVStringCreateWithChars(names[index].data(), uint32_t(names[index].size()), &expected));
                // The strings are compared exactly, character by character, and not as converted
                // text; a change of case or a character lost in conversion counts as a failure.
                EXPECT_TRUE(QVStringIsEqualTo(QVNameGetString(card->GetName()), expected, kQVStringCompareExact))
                    << "card " << index << " is named " << NameOf(card->GetName());
                QVValueRelease(expected);
            }
        }
    }
}

// A stack file is read whole from its file whatever its size: one well
// inside the loader's first block, and ones that run past it by a little and
// by several times (the rest read after the size is asked).
TEST_F(StackFileTest, FilesOfAnySizeLoadWhole)
{
    TempFolder folder;
    // The names alone come to 903 characters for 3 cards, 69,580 for 230 and 272,590 for 900. If
    // the size of the loader's first block changes, these counts have to be chosen again so that
    // they still fall inside it, just past it and far past it.
    for (uint32_t cards : { 3u, 230u, 900u }) {
        SCOPED_TRACE(cards);
        StackPtr stack(new QVStack);
        stack->SetNameFromCString("Sizes");
        std::vector<uint32_t> ids;
        for (uint32_t index = 0; index < cards; ++index) {
            auto* card = new QVCard;
            ids.push_back(stack->NewObjectId());
            card->SetIdValue(ids.back());
            // Names of 300 characters make each card take about as many bytes.
            std::string text = std::to_string(index) + std::string(300, 'n');
            QVNameRef name = nullptr;
            ASSERT_TRUE(QVNameCreateWithNativeChars(
                text.data(), uint32_t(text.size()), &name));
            card->SetNameValue(name);
            QVValueRelease(name);
            stack->AppendCard(card);
        }
        std::string path = folder / ("sizes" + std::to_string(cards));
        QVAutoValue<QVStringRef> target = Text(path);
        ASSERT_EQ(QVStackFileWrite(stack.get(), target, 8100), kQVStreamStatusNormal) << ResultText();
        QVByteStream* stream = QVByteStreamOpenFile(target, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        ASSERT_NE(stream, nullptr);
        QVStack* read = nullptr;
        EXPECT_EQ(QVStackFileLoad(target, target, stream, read), kQVStreamStatusNormal) << ResultText();
        QVByteStreamClose(&stream);
        StackPtr loaded(read);
        ASSERT_NE(loaded, nullptr);
        for (uint32_t index = 0; index < cards; ++index) {
            QVCard* card = loaded->FindCardById(ids[index]);
            ASSERT_NE(card, nullptr) << index;
            // The index at the front makes each name different, such as "17nnn...", so a part of
            // the file read twice or at the wrong offset shows up as a wrong name and not only as
            // a failed load.
            EXPECT_EQ(NameOf(card->GetName()), std::to_string(index) + std::string(300, 'n'));
        }
    }
}

// The dispatcher takes a loaded stack in: one with substacks counts their
// opens from then on (its object base is opened once for them).
TEST_F(StackFileTest, TakenInStackWithSubstacksBeginsTheirOpenCount)
{
    QVObject* saved_dispatcher = g_dispatcher;
    // Loading hands the stack to whatever g_dispatcher points to, so the test puts its own
    // dispatcher there and can then look at a list that holds nothing else.
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;
    TempFolder folder;
    for (bool with_substack : { true, false }) {
        SCOPED_TRACE(with_substack);
        StackPtr stack = MakeStack(with_substack ? "Parent" : "Single", 1);
        if (with_substack) {
            // The parent takes the substack over, so the smart pointer lets go of it here; both
            // would destroy it otherwise.
            QVStack* substack = MakeStack("Child", 1).release();
            stack->AppendSubstack(substack);
        }
        std::string path = folder / NameOf(stack->GetName());
        ASSERT_EQ(QVStackFileWrite(stack.get(), Text(path), 8100), kQVStreamStatusNormal);
        QVStreamStatus status = kQVStreamStatusError;
        // The dispatcher has the loaded stack in its list and destroys it below, so the pointer is
        // released at once.
        QVStack* loaded = LoadBytes(ReadFile(path), &status).release();
        ASSERT_EQ(status, kQVStreamStatusNormal) << ResultText();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(dispatcher->GetFirstStack(), loaded);
        // The flag must follow the presence of substacks both ways: set for "Parent", clear for
        // "Single".
        EXPECT_EQ((loaded->GetExtraState() & kQVStackExtraSubstackOpenCount) != 0, with_substack);
        // The stack goes before the next pass, so the dispatcher's first stack is then the new
        // one. Draining the pool clears out the deleted objects while the dispatcher still exists.
        dispatcher->DestroyStack(loaded, true);
        QVDeletedObjectPoolDrain();
    }
    // The global is put back before the dispatcher is deleted, so it never points to a deleted
    // object.
    g_dispatcher = saved_dispatcher;
    delete dispatcher;
    QVDeletedObjectPoolDrain();
}

// Each case damages one good file of version 8100, whose header is 8 bytes with 4 more behind it.
// "81A0" reads as 8200, above 8100, and gets the message about a newer version; offset 12 is the
// first tag after those 12 bytes; 9 bytes leave one of the four. In each case no stack may come
// back.
TEST_F(StackFileTest, BinaryReadFailures)
{
    std::string good;
    {
        // The inner block removes the folder as soon as the bytes are in memory; the cases below
        // need no file.
        TempFolder folder;
        StackPtr stack = MakeStack("Broken", 1);
        ASSERT_EQ(QVStackFileWrite(stack.get(), Text(folder / "s"), 8100), kQVStreamStatusNormal);
        good = ReadFile(folder / "s");
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* result;
    } cases[] = {
        { "newer", "KEST81A0" + good.substr(8), "stack was produced by a newer version" },
        { "cut short", good.substr(0, good.size() - 5), "stack is corrupted, check for ~ backup file" },
        { "no end byte", good.substr(0, good.size() - 1), "stack is corrupted, check for ~ backup file" },
        { "wrong tag", good.substr(0, 12) + '\x04' + good.substr(13),
            "stack is corrupted, check for ~ backup file" },
        { "header only", good.substr(0, 9), "stack is corrupted, check for ~ backup file" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        QVStreamStatus status = kQVStreamStatusNormal;
        StackPtr stack = LoadBytes(item.bytes, &status);
        EXPECT_EQ(status, kQVStreamStatusError);
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(ResultText(), item.result);
    }
}

// A stack "Damaged" whose card "Intro" holds a group "Panel" with a group
// "Inner" in it, as the bytes of a file of the version.
std::string DamagedStackBytes(uint32_t version, uint32_t& r_card_id, uint32_t& r_panel_id,
    uint32_t& r_inner_id)
{
    StackPtr stack = MakeStack("Damaged", 0);
    auto* card = new QVCard;
    r_card_id = stack->NewObjectId();
    card->SetIdValue(r_card_id);
    card->SetNameFromCString("Intro");
    stack->AppendCard(card);
    auto* panel = new QVGroup;
    r_panel_id = stack->NewObjectId();
    panel->SetIdValue(r_panel_id);
    panel->SetNameFromCString("Panel");
    panel->SetParent(stack.get());
    stack->AddControl(panel);
    auto* inner = new QVGroup;
    r_inner_id = stack->NewObjectId();
    inner->SetIdValue(r_inner_id);
    inner->SetNameFromCString("Inner");
    // The inner group belongs to the panel's ring and has the panel as its parent; only the panel
    // is added to the stack. That nesting is what lets a cut inside "Inner" lie within two group
    // records at once.
    inner->SetParent(panel);
    inner->AppendTo(panel->ChildrenRing());
    // The card refers to the panel by id, while the group itself belongs to the stack.
    card->AppendReference(r_panel_id);
    TempFolder folder;
    // An EXPECT, because ASSERT returns without a value and this function has to return one. The
    // caller checks that the bytes are not empty.
    EXPECT_EQ(QVStackFileWrite(stack.get(), Text(folder / "s"), version), kQVStreamStatusNormal);
    return ReadFile(folder / "s");
}

// A damaged stack fails with the same result as ever, and the reader tells
// where: the innermost object whose record did not read, with its kind, id
// and name as far as they were read, or the part of the file, and the byte
// offset the reading had reached.
TEST_F(StackFileTest, DamagedStacksTellTheObjectAndOffset)
{
    for (uint32_t version : { 8100u, 5500u }) {
        SCOPED_TRACE(version);
        uint32_t card_id = 0, panel_id = 0, inner_id = 0;
        const std::string good = DamagedStackBytes(version, card_id, panel_id, inner_id);
        ASSERT_FALSE(good.empty());
        StackPtr loaded = LoadBytes(good);
        ASSERT_NE(loaded, nullptr);
        // A good load leaves no description. In the second pass this also shows that the text of
        // the failures before it was cleared.
        EXPECT_EQ(QVStackFileDescribeReadFailure(), "");
        loaded.reset();

        // A cut a few bytes past a name stops in the flag word after it: the
        // object's name and id were read, and reading reached the cut.
        auto cut_after = [&](const char* name) {
            // The first place where the name stands is taken, so the names in the stack must
            // differ from each other. For a name of 5 letters at offset p the cut falls at p + 8.
            size_t at = good.find(name);
            EXPECT_NE(at, std::string::npos);
            return at + strlen(name) + 3;
        };
        auto id_text = [](uint32_t id) { return std::to_string(id); };
        const size_t in_card = cut_after("Intro");
        const size_t in_panel = cut_after("Panel");
        const size_t in_inner = cut_after("Inner");
        // The stack's id in its record is its id counter: the last id given.
        const uint32_t stack_id = inner_id;
        // Both versions have an 8-byte magic, so a cut at 9 ends in the header for either. The
        // last two full-length cases differ in what was consumed: without the end byte reading
        // stops at size - 1, still inside the stack, while a wrong end byte is read first and the
        // offset is the full size.
        struct Case {
            const char* what;
            std::string bytes;
            std::string where;
        } cases[] = {
            { "cut in the card", good.substr(0, in_card),
                "card id " + id_text(card_id) + " \"Intro\", at byte offset " + std::to_string(in_card) },
            { "cut in the group", good.substr(0, in_panel),
                "group id " + id_text(panel_id) + " \"Panel\", at byte offset " + std::to_string(in_panel) },
            // The group inside is named, not the one that holds it.
            { "cut in the nested group", good.substr(0, in_inner),
                "group id " + id_text(inner_id) + " \"Inner\", at byte offset " + std::to_string(in_inner) },
            // The name's length was read, its bytes are not all there.
            { "cut in the stack's name", good.substr(0, good.find("Damaged") + 3),
                "stack id " + id_text(stack_id) + ", at byte offset " + std::to_string(good.find("Damaged")) },
            // The stack's objects end only at the next record's tag.
            { "no end byte", good.substr(0, good.size() - 1),
                "stack id " + id_text(stack_id) + " \"Damaged\", at byte offset " + std::to_string(good.size() - 1) },
            { "wrong end byte", good.substr(0, good.size() - 1) + '\xFF',
                "end of the stack file, at byte offset " + std::to_string(good.size()) },
            { "header only", good.substr(0, good.find("Damaged") > 9 ? 9 : 0),
                "stack file header, at byte offset 9" },
        };
        for (const Case& item : cases) {
            SCOPED_TRACE(item.what);
            QVStreamStatus status = kQVStreamStatusNormal;
            StackPtr stack = LoadBytes(item.bytes, &status);
            EXPECT_EQ(status, kQVStreamStatusError);
            EXPECT_EQ(stack, nullptr);
            // The message for the user is the same for each kind of damage; only the description
            // tells them apart.
            EXPECT_EQ(ResultText(), "stack is corrupted, check for ~ backup file");
            EXPECT_EQ(QVStackFileDescribeReadFailure(), item.where);
        }
    }

    // A legacy header that a text-mode transfer damaged fails in the header.
    uint8_t legacy[255];
    // The damaged header is still 255 bytes long and is read whole before it is refused, so the
    // offset is 255 and not the place of the extra CR.
    QVStackFileMagicForVersion(2400, legacy);
    std::string transferred(reinterpret_cast<char*>(legacy), 255);
    transferred.replace(9, 1, "\r\n");
    transferred.resize(255);
    QVStreamStatus transfer_status = kQVStreamStatusNormal;
    EXPECT_EQ(LoadBytes(transferred, &transfer_status), nullptr);
    EXPECT_EQ(transfer_status, kQVStreamStatusError);
    EXPECT_EQ(ResultText(), "stack was corrupted by a non-binary file transfer");
    EXPECT_EQ(QVStackFileDescribeReadFailure(), "stack file header, at byte offset 255");

    // A failure that is no damage tells nothing.
    uint32_t card_id = 0, panel_id = 0, inner_id = 0;
    // The transfer failure just above left a description, so the empty text at the end also shows
    // that an old one does not linger.
    const std::string good = DamagedStackBytes(8100, card_id, panel_id, inner_id);
    QVStreamStatus status = kQVStreamStatusNormal;
    StackPtr newer = LoadBytes("KEST81A0" + good.substr(8), &status);
    EXPECT_EQ(status, kQVStreamStatusError);
    EXPECT_EQ(ResultText(), "stack was produced by a newer version");
    EXPECT_EQ(QVStackFileDescribeReadFailure(), "");
}

// Writes each unit as two bytes and adds no byte order mark, which the callers put in front. The
// letter s, 0x0073, becomes 73 00 in little-endian order and 00 73 in big-endian.
std::string Utf16(const std::u16string& text, bool big_endian)
{
    std::string bytes;
    for (char16_t unit : text) {
        char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

// Text with no mark is read as native, so the byte E9 alone is the accented letter, while after a
// UTF-8 mark it takes C3 A9. Line ends become a single line feed inside the stack, and the kind
// found is kept as the style: 0 for LF, 1 for CR, 2 for CR LF. A last line without an end stays
// without one.
TEST_F(StackFileTest, ScriptOnlyStacksInEveryEncoding)
{
    const std::string script = "on mouseUp\n  beep\nend mouseUp\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
        const char* expected_script;
        uint32_t style;
    } cases[] = {
        { "native", "script \"Plain\"\n" + script, "Plain", script.c_str(), 0 },
        { "native, caf\xE9", "script \"Caf\xE9\"\non x\nend x", "Caf\xC3\xA9", "on x\nend x", 0 },
        { "UTF-8 with mark", "\xEF\xBB\xBF" "script \"Caf\xC3\xA9\"\n" + script, "Caf\xC3\xA9",
            script.c_str(), 0 },
        { "UTF-16LE", "\xFF\xFE" + Utf16(u"script \"Wide\"\r\non a\r\nend a", false), "Wide",
            "on a\nend a", 2 },
        { "UTF-16BE", "\xFE\xFF" + Utf16(u"script \"Big\"\ron b\rend b", true), "Big",
            "on b\nend b", 1 },
        { "keywords in any case, no script", "  SCRIPT   \"Upper\"  ", "Upper", "", 0 },
        { "with behavior", "script \"Child\" with behavior \"Parent\"\n--x\n", "Child", "--x\n", 0 },
        { "parentscript", "script \"Child\" parentscript \"Parent\"\n", "Child", "", 0 },
        { "separators", "script \"Sep\"\nline\xE2\x80\xA9next\xE2\x80\xA8same",
            "Sep", "line\nnext\vsame", 0 },
    };
    for (Case& item : cases) {
        SCOPED_TRACE(item.what);
        // The separators are three-byte UTF-8 sequences, so this case needs the mark in front;
        // without it the bytes would be taken as native characters. U+2029 becomes a line feed and
        // U+2028 a vertical tab.
        if (std::string(item.what) == "separators") item.bytes = "\xEF\xBB\xBF" + item.bytes;
        QVStreamStatus status = kQVStreamStatusError;
        StackPtr stack = LoadBytes(item.bytes, &status);
        ASSERT_EQ(status, kQVStreamStatusNormal) << ResultText();
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(stack->IsScriptOnly());
        EXPECT_EQ(NameOf(stack->GetName()), item.name);
        EXPECT_EQ(TextOf(stack->GetScript()), item.expected_script);
        EXPECT_EQ(stack->GetStyle(), item.style);
        // The text describes no cards, yet the stack made from it has one.
        EXPECT_EQ(stack->CountCards(), 1u);
    }
}

// A first line that does not fit the form is not a failure: the status is normal and the stack
// stays null. The texts miss the form by a longer keyword, a name without quotes, "with" without
// "behavior", "behavior" without "with", and words left over at the end.
TEST_F(StackFileTest, TextsThatAreNoScriptOnlyStack)
{
    for (const char* text : { "scripts \"x\"\n", "script x\n", "script \"x\" with \"y\"\n",
             "script \"x\" behavior\n", "script \"x\" and more\n" }) {
        SCOPED_TRACE(text);
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(text, uint32_t(strlen(text)));
        QVStack* stack = nullptr;
        const char* error = nullptr;
        EXPECT_EQ(QVStackFileReadScriptOnly(
                      nullptr, stream, uint32_t(strlen(text)), nullptr, stack, error),
            kQVStreamStatusNormal);
        EXPECT_EQ(stack, nullptr);
        QVByteStreamClose(&stream);
    }
}

// Written as UTF-8 with a mark, line ends restored to the style read, and
// read back the same.
TEST_F(StackFileTest, ScriptOnlyStacksWriteBackTheirStyle)
{
    TempFolder folder;
    struct Case {
        std::string input;
        std::string written;
    } cases[] = {
        { "script \"A\"\r\non a\r\nend a\r\n", "\xEF\xBB\xBF" "script \"A\"\r\non a\r\nend a\r\n" },
        { "script \"B\"\ron b\rend b", "\xEF\xBB\xBF" "script \"B\"\ron b\rend b" },
        { "\xEF\xBB\xBFscript \"C\xC3\xA9\" with behavior \"P\"\non c\nend c\n",
            "\xEF\xBB\xBF" "script \"C\xC3\xA9\" with behavior \"P\"\non c\nend c\n" },
    };
    int index = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.input);
        StackPtr stack = LoadBytes(item.input);
        ASSERT_NE(stack, nullptr);
        std::string path = folder / ("s" + std::to_string(index++) + ".kes");
        // Saving a script-only stack writes its text, not a binary file, although a version is
        // given. The mark is added even where the input had none.
        ASSERT_EQ(QVStackFileSave(stack.get(), Text(path), 8100), kQVStreamStatusNormal) << ResultText();
        EXPECT_EQ(ReadFile(path), item.written);
        EXPECT_EQ(TextOf(stack->GetFileName()), path);
        // Reading the written file again closes the circle: CR LF became LF in the stack, CR LF in
        // the file, and must be the same LF text once more.
        StackPtr again = LoadBytes(ReadFile(path));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(NameOf(again->GetName()), NameOf(stack->GetName()));
        EXPECT_EQ(TextOf(again->GetScript()), TextOf(stack->GetScript()));
    }
}

TEST_F(StackFileTest, SaveChecksAndMessages)
{
    TempFolder folder;
    StackPtr stack = MakeStack("Saver", 1);
    // These cases come before the first good save on purpose. The stack has no file name yet, so
    // an empty path has nothing to fall back on; after a save it would write to that file instead.
    struct Case {
        const char* what;
        std::string path;
        const char* result;
    } cases[] = {
        { "no file name", "", "stack does not have a filename" },
        { "a folder", folder.path(), "can't open stack file, no permission" },
        { "no such folder", folder / "missing/stack", "can't open stack file" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(QVStackFileWrite(stack.get(), Text(item.path), 8100), kQVStreamStatusError);
        EXPECT_EQ(ResultText(), item.result);
    }
    // The same two failures for a script-only stack, whose messages speak of a "stack script
    // file".
    StackPtr text_stack = LoadBytes("script \"T\"\n");
    ASSERT_NE(text_stack, nullptr);
    EXPECT_EQ(QVStackFileSave(text_stack.get(), Text(folder.path()), 8100), kQVStreamStatusError);
    EXPECT_EQ(ResultText(), "can't open stack script file, no permission");
    EXPECT_EQ(QVStackFileSave(text_stack.get(), Text(folder / "no/t.kes"), 8100), kQVStreamStatusError);
    EXPECT_EQ(ResultText(), "can't open stack script file");

    // A read-only target is refused and left as it was.
    std::string locked = folder / "locked";
    WriteFile(locked, "old");
    chmod(locked.c_str(), 0444);
    // A user with full rights, such as root, can write to the file in spite of its mode, and the
    // refusal cannot be tested then.
    if (access(locked.c_str(), W_OK) != 0) {
        EXPECT_EQ(QVStackFileWrite(stack.get(), Text(locked), 8100), kQVStreamStatusError);
        EXPECT_EQ(ResultText(), "can't open stack file, no permission");
        EXPECT_EQ(ReadFile(locked), "old");
    }

    // Saving over a file replaces it and removes the backup; an empty path
    // saves to the stack's file name.
    std::string target = folder / "target";
    WriteFile(target, "previous");
    // QVStackFileSave takes the version as an upper limit and writes the lowest one that can hold
    // the stack, so even the largest number gives 7000 here.
    ASSERT_EQ(QVStackFileSave(stack.get(), Text(target), UINT32_MAX), kQVStreamStatusNormal);
    EXPECT_EQ(ReadFile(target).substr(0, 8), "KEST7000"); // nothing needs more than 7000
    EXPECT_FALSE(QVServicesFileOrFolderExists(Text(target + "~"), false));
    ASSERT_EQ(QVStackFileSave(stack.get(), kQVEmptyString, 8000), kQVStreamStatusNormal);
    EXPECT_EQ(ReadFile(target).substr(0, 8), "KEST7000");
    // QVStackFileWrite uses the version it is given, rounded down to a header: 8099 becomes 8000,
    // where the save above with 8000 still chose 7000.
    ASSERT_EQ(QVStackFileWrite(stack.get(), kQVEmptyString, 8099), kQVStreamStatusNormal);
    EXPECT_EQ(ReadFile(target).substr(0, 8), "KEST8000");
}

// The names inside the files differ from the file names, so the name of the stack found tells
// which file was opened. A cleaned name is in lower case with "_" for characters such as the space
// and "?": "Foo Bar?" leads to foo_bar_.kes. The endings .kes and .qv are both tried.
TEST_F(StackFileTest, SearchFindsFilesByTheRules)
{
    TempFolder folder;
    TempFolder home;
    mkdir((home / "stacks").c_str(), 0755);
    WriteFile(folder / "foo_bar_.kes", "script \"Foo Bar?\"\n");
    WriteFile(folder / "direct.kes", "script \"Direct\"\n");
    WriteFile(folder / "other.qv", "script \"Other\"\n");
    WriteFile(home / "stacks/homed.kes", "script \"Homed\"\n");
    const char* saved_path = getenv("QVPATH");
    // The values are copied because setenv may make the pointers from getenv invalid. Afterwards
    // the pointers serve only to tell whether a variable was set at all.
    std::string saved = saved_path != nullptr ? saved_path : "";
    const char* saved_home_value = getenv("HOME");
    std::string saved_home = saved_home_value != nullptr ? saved_home_value : "";
    // Folders on the path are separated by semicolons. The first one does not exist and must be
    // passed over without ending the search.
    setenv("QVPATH", ("/nonexistent;" + folder.path()).c_str(), 1);
    // HOME ends in a slash here, and the stacks folder below it must be found all the same.
    setenv("HOME", (home.path() + "/").c_str(), 1);

    struct Case {
        const char* name;
        const char* found; // the stack's name, or null
    } cases[] = {
        { "Foo Bar?", "Foo Bar?" }, // cleaned: foo_bar_.kes
        { "direct.kes", "Direct" }, // on the search path
        { "some/where/direct.kes", "Direct" }, // the leaf
        { "OTHER", "Other" }, // cleaned: other.qv
        { "homed.kes", "Homed" }, // under HOME/stacks
        { "absent", nullptr },
        { "", nullptr },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        StackPtr stack(QVStackFileFindStackByName(Text(item.name)));
        if (item.found == nullptr) {
            EXPECT_EQ(stack, nullptr);
            // For "absent" and the empty name a null stack is the whole answer, and there is
            // nothing more to look at.
            continue;
        }
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(NameOf(stack->GetName()), item.found);
        EXPECT_FALSE(TextOf(stack->GetFileName()).empty());
    }

    // A full path opens as given.
    QVStack* found = nullptr;
    EXPECT_EQ(QVStackFileFind(Text(folder / "direct.kes"), found), kQVStreamStatusNormal);
    StackPtr direct(found);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(TextOf(direct->GetFileName()), folder / "direct.kes");

    // The folders given at start-up come before the search path.
    TempFolder engine;
    // A second direct.kes, with another stack name inside. The one in the search path's folder is
    // still there, so the name found tells which folder was asked first.
    WriteFile(engine / "direct.kes", "script \"Beside The Engine\"\n");
    QVStackFileSetSearchFolders(nullptr, engine.path().c_str());
    StackPtr beside(QVStackFileFindStackByName(Text("direct.kes")));
    // The search folders are cleared before the checks, because a failed ASSERT leaves the test at
    // once and later tests would search a folder that is gone.
    QVStackFileSetSearchFolders(nullptr, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(NameOf(beside->GetName()), "Beside The Engine");

    // A variable that was not set before is removed, not set to an empty text, since the two are
    // different states for whatever reads it next.
    if (saved_path != nullptr) setenv("QVPATH", saved.c_str(), 1); else unsetenv("QVPATH");
    if (saved_home_value != nullptr) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

} // namespace
