// The file-system, registry and shell operations of the built-in library,
// and the "rename" and "launch" statements, run in a real script or called
// with a context, over the Windows stand-in: real files, processes and the
// file-backed registry.

#include "MessageTestSupport.h"

#include "QVFileSystem.h"
#include "QVSecurity.h"

#include "QVOpenItemTables.h"
#include "QVScriptHandlerList.h"
#include "QVVariable.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVStringEncoding.h"
#include "QVWin32Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace message_test;

namespace {

// The caller owns the returned reference and releases it, or hands it to Taken. If the bytes
// cannot be made into a string the result is null.
QVStringRef Utf8(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        static_cast<uint32_t>(text.size()), kQVStringEncodingUTF8, false, &string);
    return string;
}

// The string's text without any line-feed mapping; takes the reference.
std::string Taken(QVStringRef string)
{
    // Null and a failed conversion have texts of their own, so neither can pass for an empty
    // string in a comparison.
    if (string == nullptr) return "<none>";
    char* bytes = nullptr;
    uint32_t count = 0;
    std::string text = "<bad>";
    if (QVStringConvertToUTF8(string, &bytes, &count)) {
        // Copied by length, because registry multi-strings hold zero bytes that a plain C string
        // copy would stop at.
        text.assign(bytes, count);
        QVMemoryDeallocate(bytes);
    }
    QVValueRelease(string);
    return text;
}

// A missing file gives an empty string, so tests for which the difference matters check for
// existence as well.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before a script looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

// Waits up to five seconds for a file that another process writes.
bool AppearsWithin5s(const std::filesystem::path& path)
{
    // 500 tries of 10 milliseconds make the five seconds. The further 50 milliseconds after the
    // loop give the writer time to finish a file that has just appeared.
    for (int tries = 0; tries < 500 && !std::filesystem::exists(path); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(path);
}

// The script's string literal of a path (the language has no escapes, and
// these paths hold no quotes).
std::string Literal(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

class QVFileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVServicesInitialize());
        // The process id keeps test programs that run side by side out of each other's folder.
        // Since an id can come round again, anything an earlier run left under this name is
        // removed first.
        m_folder = std::filesystem::temp_directory_path()
            / ("qv-filesystem-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // Tests add restrictions and do not take them back; TearDown restores this value, as the
        // restrictions belong to the whole process.
        m_restrictions = QVSecurityRestrictions;
        // The registry's file lies in the scratch folder, so each test starts with an empty
        // registry and its values go with the folder.
        QVWin32SetRegistryFile((m_folder / "registry").c_str());
    }
    // Puts back every process-wide setting that a test here may have changed without restoring it.
    // The children are killed and the registry file is let go before the folder is removed,
    // because either may still be using it.
    void TearDown() override
    {
        QVServicesKillAllProcesses();
        QVSecurityRestrictions = m_restrictions;
        QVWin32SetRegistryFile(nullptr);
        QVWin32SetShellOpenHook(nullptr);
        QVServicesSetShellCommand(QVNameGetString(QVNAME("cmd.exe")));
        QVServicesClearResult();
        QVExecutionErrors().Clear();
        std::filesystem::remove_all(m_folder);
    }

    // Runs the handler body in a button's script; answers the status and
    // keeps the execution errors' text in m_errors.
    QVExecStatus Run(const std::string& body)
    {
        MessageTree tree("on runIt\n" + body + "\nend runIt\n");
        // Sent as by a script, so that the errors stay for the sender.
        QVExecStatus status = tree.button->Message(QVNAME("runIt"), nullptr,
            QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        // Read directly after the message. Run clears nothing itself, so errors are also there for
        // a caller that asks ExecutionErrors.
        m_errors = ExecutionErrors();
        return status;
    }

    std::filesystem::path m_folder;
    std::string m_errors;
    uint32_t m_restrictions { 0 };
    // Passed to the library functions that tests call directly, without a script. GoogleTest makes
    // a new fixture object for each test, so an error status set in one does not carry over to the
    // next.
    QVExecContext m_context;
};

} // namespace

// The cases depend on their order: "a" becomes "b", the second case then fails because "a" is
// gone, and the last tries to move "b" onto a file that exists. A failed rename does not stop the
// script; it leaves its message in the result.
TEST_F(QVFileSystemTest, RenameMovesFilesAndFoldersAndReportsFailure)
{
    Write(m_folder / "a", "text");
    std::filesystem::create_directories(m_folder / "d");
    Write(m_folder / "taken", "other");
    struct Case {
        std::string statement;
        const char* result;
    } cases[] = {
        { "rename file " + Literal(m_folder / "a") + " to " + Literal(m_folder / "b"), "" },
        // The old name is gone now.
        { "rename " + Literal(m_folder / "a") + " to " + Literal(m_folder / "c"),
            "can't rename file" },
        { "rename folder " + Literal(m_folder / "d") + " to " + Literal(m_folder / "e"), "" },
        // An existing target is not replaced.
        { "rename " + Literal(m_folder / "b") + " to " + Literal(m_folder / "taken"),
            "can't rename file" },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Run(test.statement), kQVExecStatusNormal) << test.statement << ExecutionErrors();
        EXPECT_EQ(ResultText(), test.result) << test.statement;
    }
    // After the refused rename both files must be as they were, so the source and the target are
    // both read.
    EXPECT_EQ(Slurp(m_folder / "b"), "text");
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "e"));
    EXPECT_EQ(Slurp(m_folder / "taken"), "other");
}

TEST_F(QVFileSystemTest, RenameMovesAFileToAnotherFileSystem)
{
    // /dev/shm is a file system of its own on Linux hosts; where it is on
    // the same one as the scratch folder this is a plain rename.
    std::filesystem::path other = "/dev/shm";
    if (!std::filesystem::is_directory(other)) other = m_folder;
    std::filesystem::path moved = other / ("qv-moved-" + std::to_string(getpid()));
    // A file left over from an earlier run would count as an existing target and make the first
    // rename fail.
    std::filesystem::remove(moved);
    Write(m_folder / "travels", "content");
    ASSERT_EQ(Run("rename " + Literal(m_folder / "travels") + " to " + Literal(moved)),
        kQVExecStatusNormal)
        << m_errors;
    EXPECT_EQ(ResultText(), "");
    // The system's plain rename cannot cross file systems, so there the content has to be copied
    // and the source removed; these two checks cover both halves.
    EXPECT_EQ(Slurp(moved), "content");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "travels"));
    // Nor does a move between file systems replace an existing target.
    Write(m_folder / "second", "new");
    ASSERT_EQ(Run("rename " + Literal(m_folder / "second") + " to " + Literal(moved)),
        kQVExecStatusNormal);
    EXPECT_EQ(ResultText(), "can't rename file");
    EXPECT_EQ(Slurp(moved), "content");
    // A refusal must come before the source is touched; removing it anyway would lose the content.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "second"));
    // This file may lie outside the scratch folder, where TearDown would not find it.
    std::filesystem::remove(moved);
}

// Checks the grammar alone. The scripts are parsed and not run, so the files and programs they
// name need not exist. The word "to" may be left out between two names, but a second name is
// required, and "with" needs a program after it.
TEST_F(QVFileSystemTest, RenameAndLaunchForms)
{
    struct Case {
        const char* statement;
        bool parses;
    } cases[] = {
        { "rename \"a\" to \"b\"", true },
        { "rename file \"a\" \"b\"", true },
        { "rename directory \"a\" to \"b\"", true },
        { "rename \"a\"", false },
        { "rename", false },
        { "launch \"app\"", true },
        { "launch \"doc\" with \"app\"", true },
        { "launch document \"doc\"", true },
        { "launch url \"http://x\"", true },
        { "launch url \"http://x\" in button 1", true },
        { "launch \"doc\" with", false },
        { "launch document", false },
    };
    // Supplies the button that owns the parsed scripts; its own script is empty.
    MessageTree tree("");
    for (const Case& test : cases) {
        std::string script = std::string("on runIt\n  ") + test.statement + "\nend runIt\n";
        QVStringRef text = Utf8(script);
        QVScriptHandlerList list;
        EXPECT_EQ(list.Parse(tree.button, text), test.parses) << test.statement << " " << ParseErrors();
        QVValueRelease(text);
        // The forms that should fail leave parse errors behind, which would otherwise be printed
        // with a later case.
        QVParseErrors().Clear();
    }
}

TEST_F(QVFileSystemTest, LaunchPassesTheDocumentAsOneArgument)
{
    // The program writes its argument count and its arguments to a file.
    std::filesystem::path program = m_folder / "record";
    // The record is written under a temporary name and then renamed, so that the waiting test
    // cannot see it half written. The first field is the number of arguments, and each field ends
    // with a bar.
    Write(program, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.out.tmp\"\nmv \"$0.out.tmp\" \"$0.out\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Quotes, a backslash before a quote, trailing backslashes and spaces.
    std::string document = "a \" & quote & \"b\\\\\" & quote & \" c\\\\";
    ASSERT_EQ(Run("launch \"" + document + "\" with " + Literal(program)), kQVExecStatusNormal)
        << ExecutionErrors();
    EXPECT_EQ(ResultText(), "");
    ASSERT_TRUE(AppearsWithin5s(m_folder / "record.out"));
    // A count of 1 shows that the spaces did not split the argument. The two pairs of backslashes
    // arrive as pairs, so neither the one before the quote nor the one at the end was halved or
    // doubled.
    EXPECT_EQ(Slurp(m_folder / "record.out"), "1|a \"b\\\\\" c\\\\|");
}

TEST_F(QVFileSystemTest, LaunchOfARunningProgramSaysSo)
{
    // The program's path names the process in the table and the document is merely its argument,
    // so "5" keeps it running for five seconds while the second launch is tried.
    ASSERT_EQ(Run("launch \"5\" with \"/bin/sleep\""), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(ResultText(), "");
    ASSERT_EQ(Run("launch \"5\" with \"/bin/sleep\""), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(ResultText(), "process is already open");
    QVStringRef name = Utf8("/bin/sleep");
    bool exists = false;
    ASSERT_TRUE(QVFilesExistsProcess(m_context, name, exists));
    EXPECT_TRUE(exists);
    QVServicesKillAllProcesses();
    // The answer is to the negated question: true here means that no such process exists any more.
    ASSERT_TRUE(QVFilesNotExistsProcess(m_context, name, exists));
    EXPECT_TRUE(exists);
    QVValueRelease(name);
    ASSERT_EQ(Run("launch " + Literal(m_folder / "missing-program")), kQVExecStatusNormal);
    // A program that cannot be started is reported in the result, and the script goes on.
    EXPECT_EQ(ResultText(), "not opened");
}

namespace {

// The last name handed to the shell. The hook records it before it refuses, so the tests can check
// the name and the message from one call.
std::u16string s_opened;

intptr_t RecordOpen(const char16_t*, const char16_t* file)
{
    s_opened = file;
    return 31; // no program is associated
}

} // namespace

// A document's name goes to the shell's open as it stands. For URLs the prefix decides: "file:"
// keeps its space and angle brackets, while in the http address the space becomes %20.
TEST_F(QVFileSystemTest, LaunchDocumentAndUrlGoToTheShellsOpen)
{
    QVWin32SetShellOpenHook(RecordOpen);
    ASSERT_EQ(Run("launch document \"report.txt\""), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(ResultText(), "no association");
    EXPECT_EQ(s_opened, u"report.txt");
    // A file URL goes as it is; any other has its unsafe bytes written as %XX.
    ASSERT_EQ(Run("launch url \"file:/a b<c>\""), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(s_opened, u"file:/a b<c>");
    ASSERT_EQ(Run("launch url \"http://x/a b\""), kQVExecStatusNormal) << ExecutionErrors();
    EXPECT_EQ(s_opened, u"http://x/a%20b");
}

TEST_F(QVFileSystemTest, LaunchRefusesWhenProcessesAreRestricted)
{
    // Each category is one bit of the mask. The restriction stays for both launches, which fail
    // with different error numbers although the same category stops them; being errors, they end
    // the handler instead of filling the result.
    QVSecurityRestrict(1u << kQVSecurityProcess);
    EXPECT_EQ(Run("launch \"x\" with \"/bin/true\""), kQVExecStatusError);
    EXPECT_NE(m_errors.find("681"), std::string::npos) << m_errors;
    EXPECT_EQ(Run("launch url \"x\" in button 1"), kQVExecStatusError);
    EXPECT_NE(m_errors.find("880"), std::string::npos) << m_errors;
}

TEST_F(QVFileSystemTest, ShellReturnsEverythingTheCommandPrintsAndItsExitCode)
{
    struct Case {
        const char* command;
        // The number of bytes printed. For the loop it is 20,000 lines of ten digits and a line
        // feed, 11 bytes each. The output has to be read while the command runs: a child that
        // fills its pipe waits for a reader and would not reach its exit.
        size_t length;
        // The exit code as text, except that a code of 0 leaves the result empty.
        const char* result;
    } cases[] = {
        // 220,000 bytes: more than a pipe holds.
        { "i=0; while [ $i -lt 20000 ]; do echo 0123456789; i=$((i+1)); done; exit 3", 220000,
            "3" },
        { "exit 0", 0, "" },
        // The command reaches the shell as it was written.
        { "printf '%s' \"a\\\"b\" 'c\\d'", 6, "" },
        // Standard error comes with standard output.
        { "echo oops >&2", 5, "" },
        // A program the command leaves running keeps the pipe open; the
        // output ends with the command.
        { "(sleep 3; echo late) & echo early", 6, "" },
    };
    for (const Case& test : cases) {
        QVStringRef command = Utf8(test.command);
        QVStringRef output = nullptr;
        ASSERT_TRUE(QVFilesShell(m_context, command, output)) << test.command;
        // In the last case a background program holds the pipe for three seconds more. Reading
        // until the pipe closes would return "late" as well, 11 bytes in all; the expected 6 are
        // "early" and its line feed.
        std::string text = Taken(output);
        EXPECT_EQ(text.size(), test.length) << test.command << ": " << text.substr(0, 40);
        EXPECT_EQ(ResultText(), test.result) << test.command;
        QVValueRelease(command);
    }
    // The table compares lengths alone, so the quoted command is run once more for its text. Six
    // characters come back: the inner quote without its backslash, and the backslash between
    // single quotes kept.
    QVStringRef quoted = Utf8("printf '%s' \"a\\\"b\" 'c\\d'");
    QVStringRef output = nullptr;
    ASSERT_TRUE(QVFilesShell(m_context, quoted, output));
    EXPECT_EQ(Taken(output), "a\"bc\\d");
    QVValueRelease(quoted);
}

namespace {

// A screen whose user holds the abort key down.
class AbortingScreen : public QVScreen {
public:
    // Pressed from the first poll on, so the command should be stopped long before its 30 seconds
    // are over.
    bool PollAbortKey() override { return true; }
};

} // namespace

TEST_F(QVFileSystemTest, AbortKeyStopsARunningShellCommand)
{
    AbortingScreen screen;
    void* saved = g_screen;
    g_screen = &screen;
    QVStringRef command = Utf8("sleep 30; echo never");
    QVStringRef output = nullptr;
    bool ran = QVFilesShell(m_context, command, output);
    // Put back before any check is made, because the replacement lives on this function's stack
    // and must not be reachable once the test returns.
    g_screen = saved;
    QVValueRelease(command);
    EXPECT_FALSE(ran);
    // A stopped command hands over no partial output, so there is nothing to release here.
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(m_context.GetStatus(), kQVExecStatusError);
    // Searching backwards from position 0 can match at the start alone, so this asks that the
    // first error reported is this one.
    EXPECT_EQ(ExecutionErrors().rfind("538,", 0), 0u) << ExecutionErrors();
}

TEST_F(QVFileSystemTest, ShellCommandsReadAnEmptyInput)
{
    // The engine's own standard input has data the command must not take.
    int saved = dup(0);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(write(pipe_ends[1], "engine input\n", 13), 13);
    // With the writing end closed, a reader gets end of file after the line instead of waiting for
    // more, so a failure shows up as wrong text and not as a test that hangs.
    close(pipe_ends[1]);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    QVStringRef command = Utf8("cat");
    QVStringRef output = nullptr;
    bool ran = QVFilesShell(m_context, command, output);
    char left[32] = {};
    ssize_t count = read(0, left, sizeof left);
    // Restored before the first ASSERT below, which leaves the function when it fails and would
    // keep the replaced input for the rest of the program.
    dup2(saved, 0);
    close(saved);
    ASSERT_TRUE(ran);
    EXPECT_EQ(Taken(output), "");
    // Read after the command ended: the whole line must still be there. A failed read gives -1,
    // which the condition keeps from becoming a huge length.
    EXPECT_EQ(std::string(left, count > 0 ? size_t(count) : 0), "engine input\n");
    QVValueRelease(command);
}

// Two ways to fail, each with its own number: an interpreter that cannot be started, and processes
// being restricted. Unlike a command that ends with a non-zero code, both make the call itself
// fail.
TEST_F(QVFileSystemTest, ShellFailuresAreErrorsWithTheCommandAsHint)
{
    QVStringRef command = Utf8("echo hi");
    QVStringRef output = nullptr;
    QVStringRef interpreter = Utf8((m_folder / "no-interpreter").string());
    QVServicesSetShellCommand(interpreter);
    QVValueRelease(interpreter);
    EXPECT_FALSE(QVFilesShell(m_context, command, output));
    EXPECT_NE(ExecutionErrors().find("539"), std::string::npos) << ExecutionErrors();
    // The command's text goes with the error, so that a script's author can see which call it was.
    EXPECT_NE(ExecutionErrors().find("echo hi"), std::string::npos) << ExecutionErrors();
    // Emptied so that the second search sees the errors of the second call alone. The interpreter
    // is put back as well, leaving the restriction as the one reason to fail.
    QVExecutionErrors().Clear();
    QVServicesSetShellCommand(QVNameGetString(QVNAME("cmd.exe")));
    QVSecurityRestrict(1u << kQVSecurityProcess);
    EXPECT_FALSE(QVFilesShell(m_context, command, output));
    EXPECT_NE(ExecutionErrors().find("541"), std::string::npos) << ExecutionErrors();
    QVValueRelease(command);
}

namespace {

// The caller owns the returned reference. The length comes from the string, so zero bytes inside
// it are kept.
QVDataRef Bytes(const std::string& bytes)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
        static_cast<uint32_t>(bytes.size()), &data);
    return data;
}

// A value's bytes: a string's UTF-8, a data value's bytes; takes the reference.
std::string TakenBytes(QVValueRef value)
{
    // The prefix makes the kind of value part of the comparison: a binary value that came back as
    // a string would differ even with the same bytes.
    if (value == nullptr) return "<none>";
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeData) {
        auto data = static_cast<QVDataRef>(value);
        std::string bytes(reinterpret_cast<const char*>(QVDataGetBytePtr(data)),
            QVDataGetLength(data));
        QVValueRelease(value);
        return "data:" + bytes;
    }
    return "text:" + Taken(static_cast<QVStringRef>(value));
}

} // namespace

// Each value is written under its type and read back with the type the registry stored. Names are
// taken in any letter case; a missing or unknown type counts as "string", and "dwordlittleendian"
// comes back under its shorter name "dword".
TEST_F(QVFileSystemTest, RegistryValuesRoundTripByType)
{
    using namespace std::string_literals;
    struct Case {
        const char* type;
        // The suffix s on a literal keeps its zero bytes, as it takes the length from the literal;
        // the rows without it contain none.
        std::string stored; // text, or the bytes of a data value
        bool as_data;
        // What was stored, with the prefix TakenBytes adds. The number types are plain bytes here,
        // in the order they were given: no conversion to a number and no reordering takes place.
        std::string read; // what comes back
        const char* type_read;
    } cases[] = {
        { "string", "plain", false, "text:plain", "string" },
        { "SZ", "caseless name", false, "text:caseless name", "string" },
        { nullptr, "no type is a string", false, "text:no type is a string", "string" },
        { "unknown", "so is an unknown one", false, "text:so is an unknown one", "string" },
        { "expandsz", "%HOME%/x", false, "text:%HOME%/x", "expandsz" },
        // Each item of a multi-string, the last one too, ends with a NUL.
        { "multisz", "a\0b\0"s, false, "text:a\0b\0"s, "multisz" },
        { "binary", "\x01\x00\xff"s, true, "data:\x01\x00\xff"s, "binary" },
        { "dword", "\x2a\x00\x00\x00"s, true, "data:\x2a\x00\x00\x00"s, "dword" },
        { "dwordlittleendian", "\x01\x02\x03\x04", true, "data:\x01\x02\x03\x04",
            "dword" },
        { "dwordbigendian", "\x00\x00\x00\x2a"s, true, "data:\x00\x00\x00\x2a"s,
            "dwordbigendian" },
        { "qword", "\x01\x02\x03\x04\x05\x06\x07\x08", true,
            "data:\x01\x02\x03\x04\x05\x06\x07\x08", "qword" },
        { "resourcelist", "\x09\x08", true, "data:\x09\x08", "resourcelist" },
    };
    int index = 0;
    for (const Case& test : cases) {
        // A new value name for each case, so that a read cannot find what an earlier case stored.
        std::string key = "HKEY_CURRENT_USER\\Software\\QVTest\\value" + std::to_string(index++);
        QVStringRef path = Utf8(key);
        QVStringRef type = test.type != nullptr ? Utf8(test.type) : nullptr;
        QVValueRef value = test.as_data ? QVValueRef(Bytes(test.stored)) : QVValueRef(Utf8(test.stored));
        bool done = false;
        // The return value and "done" say different things: the call succeeds unless there is a
        // script error, and "done" tells whether the value was written.
        ASSERT_TRUE(QVRegistrySetWithType(m_context, path, value, type, done)) << key;
        EXPECT_TRUE(done) << key << ": " << ResultText();
        QVValueRef read = nullptr;
        QVStringRef type_read = nullptr;
        ASSERT_TRUE(QVRegistryQueryWithType(m_context, path, read, type_read)) << key;
        EXPECT_EQ(ResultText(), "") << key;
        EXPECT_EQ(TakenBytes(read), test.read) << (test.type != nullptr ? test.type : "(none)");
        EXPECT_EQ(Taken(type_read), test.type_read) << key;
        QVValueRelease(path);
        QVValueRelease(value);
        if (type != nullptr) QVValueRelease(type);
    }
    // A string stored as data converts to its text's bytes.
    QVStringRef path = Utf8("HKEY_CURRENT_USER\\Software\\QVTest\\converted");
    QVStringRef type = Utf8("binary");
    QVStringRef text = Utf8("AB");
    bool done = false;
    // The value is a string but the type asks for bytes, so what comes back is data. The read uses
    // the query that does not report a type.
    ASSERT_TRUE(QVRegistrySetWithType(m_context, path, text, type, done));
    QVValueRef read = nullptr;
    ASSERT_TRUE(QVRegistryQuery(m_context, path, read));
    EXPECT_EQ(TakenBytes(read), "data:AB");
    for (QVValueRef each : { QVValueRef(path), QVValueRef(type), QVValueRef(text) })
        QVValueRelease(each);
}

// A bad key is no script error: the calls return true, and the reason is in the result. An unknown
// root, a value directly under a root and a value that is not there each have a message of their
// own.
TEST_F(QVFileSystemTest, RegistryProblemsGoToTheResult)
{
    auto set = [this](const char* key) {
        QVStringRef path = Utf8(key);
        QVStringRef value = Utf8("v");
        // Starts as true, so a call that fails without setting it to false would be reported as
        // "done" and not pass unnoticed.
        bool done = true;
        EXPECT_TRUE(QVRegistrySet(m_context, path, value, done)) << key;
        QVValueRelease(path);
        QVValueRelease(value);
        return done ? std::string("done") : ResultText();
    };
    auto query = [this](const char* key) {
        QVStringRef path = Utf8(key);
        QVValueRef value = nullptr;
        // EXPECT and not ASSERT, since a failed ASSERT returns without a value and would not
        // compile in a lambda that returns a string.
        EXPECT_TRUE(QVRegistryQuery(m_context, path, value)) << key;
        QVValueRelease(path);
        // Value and result in one text, split by a slash: "text:/no key" is an empty string with a
        // message, "text:v/" a value with the result empty.
        return TakenBytes(value) + "/" + ResultText();
    };
    EXPECT_EQ(set("HKEY_NOWHERE\\Software\\x"), "bad key");
    EXPECT_EQ(set("HKEY_CURRENT_USER\\x"), "bad key specified");
    EXPECT_EQ(set("HKEY_CURRENT_USER\\Software\\QVList\\One\\v"), "done");
    EXPECT_EQ(set("HKEY_CURRENT_USER\\Software\\QVList\\Two\\v"), "done");
    EXPECT_EQ(query("HKEY_CURRENT_USER"), "text:/no key");
    EXPECT_EQ(query("HKEY_CURRENT_USER\\Software\\QVList\\One\\missing"), "text:/can't find key");
    EXPECT_EQ(query("HKEY_CURRENT_USER\\Software\\QVList\\One\\v"), "text:v/");

    QVStringRef parent = Utf8("HKEY_CURRENT_USER\\Software\\QVList");
    QVStringRef list = nullptr;
    ASSERT_TRUE(QVRegistryList(m_context, parent, list));
    // The names of the keys below, one on each line; the values stored in them are not listed.
    EXPECT_EQ(Taken(list), "One\nTwo");
    QVStringRef one = Utf8("HKEY_CURRENT_USER\\Software\\QVList\\One");
    bool done = false;
    // The key still holds a value when it is deleted, and goes together with it.
    ASSERT_TRUE(QVRegistryDelete(m_context, one, done));
    EXPECT_TRUE(done);
    ASSERT_TRUE(QVRegistryList(m_context, parent, list));
    EXPECT_EQ(Taken(list), "Two");
    QVStringRef bad = Utf8("HKEY_NOWHERE\\x");
    // The same pointer can be filled again because Taken released the list before.
    ASSERT_TRUE(QVRegistryList(m_context, bad, list));
    EXPECT_EQ(Taken(list), "");
    EXPECT_EQ(ResultText(), "bad key");
    for (QVValueRef each : { QVValueRef(parent), QVValueRef(one), QVValueRef(bad) })
        QVValueRelease(each);
}

// Reading and writing are separate categories. With writing restricted a query still succeeds,
// even though the value was not set; once reading is restricted too, query and list fail. These
// are script errors, not messages in the result.
TEST_F(QVFileSystemTest, RegistryNeedsItsSecurityCategories)
{
    QVStringRef path = Utf8("HKEY_CURRENT_USER\\Software\\QVTest\\v");
    QVStringRef value = Utf8("v");
    QVSecurityRestrict(1u << kQVSecurityRegistryWrite);
    bool done = true;
    EXPECT_FALSE(QVRegistrySet(m_context, path, value, done));
    EXPECT_FALSE(QVRegistryDelete(m_context, path, done));
    QVValueRef read = nullptr;
    EXPECT_TRUE(QVRegistryQuery(m_context, path, read));
    QVValueRelease(read);
    QVSecurityRestrict(1u << kQVSecurityRegistryRead);
    EXPECT_FALSE(QVRegistryQuery(m_context, path, read));
    QVStringRef list = nullptr;
    EXPECT_FALSE(QVRegistryList(m_context, path, list));
    EXPECT_NE(ExecutionErrors().find("682"), std::string::npos) << ExecutionErrors();
    QVValueRelease(path);
    QVValueRelease(value);
}

TEST_F(QVFileSystemTest, ListingsDeletionAndFolders)
{
    Write(m_folder / "file", "x");
    std::filesystem::create_directories(m_folder / "full" / "inner");
    QVStringRef folder = Utf8(m_folder.string());
    QVStringRef listing = nullptr;
    ASSERT_TRUE(QVFilesListFolder(
        m_context, folder, QVFolderEntries::Folders, QVListingDetail::Names, listing));
    // A listing of folders begins with the parent entry, and a listing of files has none.
    EXPECT_EQ(Taken(listing), "..\nfull");
    ASSERT_TRUE(QVFilesListFolder(
        m_context, folder, QVFolderEntries::Files, QVListingDetail::Names, listing));
    // The registry file was set up in this same folder, so the exact match also relies on that
    // file not existing until a value is written.
    EXPECT_EQ(Taken(listing), "file");

    // A folder that is not there fails at the platform; the script gets the
    // empty listing.
    QVStringRef missing = Utf8((m_folder / "missing").string());
    // The platform layer reports the failure, while the library function above it succeeds and
    // gives an empty listing, so a script cannot tell a missing folder from an empty one by this
    // call's status.
    EXPECT_FALSE(QVServicesListFolder(missing, QVFolderEntries::Files, QVListingDetail::Names, listing));
    ASSERT_TRUE(QVFilesListFolder(
        m_context, missing, QVFolderEntries::Folders, QVListingDetail::Names, listing));
    EXPECT_EQ(Taken(listing), "");

    QVStringRef full = Utf8((m_folder / "full").string());
    // The folder still holds "inner", so the deletion is refused; contents are not removed along
    // with a folder. The empty "inner" can be deleted, by the same statement that deletes files.
    QVFilesExecDelete(m_context, full);
    EXPECT_EQ(ResultText(), "can't delete that file");
    QVStringRef inner = Utf8((m_folder / "full" / "inner").string());
    QVFilesExecDelete(m_context, inner);
    EXPECT_EQ(ResultText(), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "full" / "inner"));
    QVStringRef file = Utf8((m_folder / "file").string());
    QVFilesExecDelete(m_context, file);
    EXPECT_EQ(ResultText(), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "file"));
    QVFilesExecDelete(m_context, file);
    EXPECT_EQ(ResultText(), "can't delete that file");

    QVStringRef made = Utf8((m_folder / "made").string());
    QVFilesExecCreateFolder(m_context, made);
    EXPECT_EQ(ResultText(), "");
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "made"));
    // A folder that is already there counts as a failure, not as work already done.
    QVFilesExecCreateFolder(m_context, made);
    EXPECT_EQ(ResultText(), "can't create that directory");
    bool exists = false;
    ASSERT_TRUE(QVFilesExistsFolder(m_context, made, exists));
    EXPECT_TRUE(exists);
    // The two questions exclude each other: a folder is not a file. An empty path is simply
    // something that does not exist, without an error.
    ASSERT_TRUE(QVFilesExistsFile(m_context, made, exists));
    EXPECT_FALSE(exists);
    ASSERT_TRUE(QVFilesExistsFile(m_context, kQVEmptyString, exists));
    EXPECT_FALSE(exists);

    // Last in the test, because every call above needs the disk.
    QVSecurityRestrict(1u << kQVSecurityDisk);
    EXPECT_FALSE(QVFilesListFolder(
        m_context, folder, QVFolderEntries::Files, QVListingDetail::Names, listing));
    EXPECT_NE(ExecutionErrors().find("679"), std::string::npos) << ExecutionErrors();
    for (QVValueRef each : { QVValueRef(folder), QVValueRef(missing), QVValueRef(full),
             QVValueRef(inner), QVValueRef(file), QVValueRef(made) })
        QVValueRelease(each);
}

TEST_F(QVFileSystemTest, SpecialFoldersAndTemporaryNames)
{
    auto special = [this](const char* name) {
        QVStringRef text = Utf8(name);
        QVStringRef path = nullptr;
        EXPECT_TRUE(QVFilesSpecialFolderPath(m_context, text, path)) << name;
        QVValueRelease(text);
        return Taken(path) + "/" + ResultText();
    };
    EXPECT_EQ(special("nonsense"), "/folder not found");
    EXPECT_NE(special("home"), "/folder not found");
    // The lambda ends with a slash and the result, so a slash as the last character means the
    // result is empty even after the failed lookup before it.
    EXPECT_EQ(special("home").back(), '/'); // the result is cleared

    // A folder the system cannot give (its path is too long) fails at the
    // platform; the script gets the empty path and "folder not found".
    const char* saved = getenv("XDG_CONFIG_HOME");
    // Copied before the variable is changed, because the pointer from getenv may no longer hold
    // the old text after setenv.
    std::string kept = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", ("/" + std::string(300, 'x')).c_str(), 1);
    QVStringRef direct = nullptr;
    // As with listings, the platform call fails where the library function succeeds, gives an
    // empty path and puts the reason in the result.
    EXPECT_FALSE(QVServicesGetStandardFolder(QVNAME("support"), direct));
    EXPECT_EQ(special("support"), "/folder not found");
    // Not being set and being empty are different states, so a variable that was not there is
    // removed again instead of being set to nothing.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    // Each temporary name is a new file, already made, in the user's own
    // temporary folder.
    QVStringRef first = nullptr;
    QVStringRef second = nullptr;
    // The second name is asked for while the first file exists, which is what makes the two names
    // differ.
    ASSERT_TRUE(QVFilesTempName(m_context, first));
    ASSERT_TRUE(QVFilesTempName(m_context, second));
    std::string one = Taken(first);
    std::string two = Taken(second);
    EXPECT_NE(one, two);
    QVStringRef temporary = nullptr;
    ASSERT_TRUE(QVServicesGetStandardFolder(QVNAME("temporary"), temporary));
    std::string folder = Taken(temporary);
    EXPECT_EQ(one.rfind(folder, 0), 0u) << one << " in " << folder;
    ASSERT_EQ(one.rfind("C:", 0), 0u) << one;
    // The name carries a drive, "C:", before a path of the host system. Taking off those two
    // characters gives a path that the standard library can use.
    std::filesystem::path posix = one.substr(2);
    EXPECT_TRUE(std::filesystem::is_regular_file(posix)) << one;
    // These files are in the real temporary folder and not in the test's own, so they have to be
    // removed here.
    std::filesystem::remove(posix);
    std::filesystem::remove(two.substr(2));
}

TEST_F(QVFileSystemTest, DeletingAnOpenFileClosesItsChannelFirst)
{
    Write(m_folder / "open.txt", "held");
    QVStringRef path = Utf8((m_folder / "open.txt").string());
    // Opened below the script level, so the stream is not yet in the table of open files. The
    // first deletion therefore meets a file that is held open and for which no entry exists.
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
    ASSERT_NE(stream, nullptr);
    // While the channel holds it the file cannot be deleted behind its back.
    EXPECT_FALSE(QVServicesDeleteFile(path));
    QVOpenFileEntry entry = {};
    // The name is the path itself; that is how the deletion can find the channel that belongs to
    // the file.
    ASSERT_TRUE(QVNameCreate(path, &entry.name));
    entry.mode = kQVOpenModeRead;
    entry.encoding = 1;
    entry.input_stream = stream;
    // From here on the stream is the table's. The test does not close it, since removing the entry
    // has to do so.
    ASSERT_TRUE(QVOpenItemTableAppend(QVOpenFiles, entry));
    uint16_t open_files = QVOpenFiles.count;
    QVFilesExecDelete(m_context, path);
    EXPECT_EQ(ResultText(), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "open.txt"));
    // Counted from the number after the append, so entries left by others would not disturb the
    // check. The deletion succeeds because the entry, and with it the stream, goes first.
    EXPECT_EQ(QVOpenFiles.count, open_files - 1);
    QVValueRelease(path);
}

TEST_F(QVFileSystemTest, SettingsAndResources)
{
    // The getters lend their string while Taken releases a reference, so one is added first.
    // Without it the setting would lose the reference that it still needs.
    EXPECT_EQ(Taken(QVValueRetain(QVFilesGetFileType(m_context))), "ttxtTEXT");
    EXPECT_EQ(Taken(QVValueRetain(QVFilesGetSerialControlString(m_context))),
        "baud=9600 parity=N data=8 stop=1");
    EXPECT_EQ(Taken(QVValueRetain(QVFilesGetShellCommand(m_context))), "cmd.exe");
    EXPECT_FALSE(QVFilesGetHideConsoleWindows(m_context));
    QVStringRef type = Utf8("KVSTstak");
    ASSERT_TRUE(QVFilesSetFileType(m_context, type));
    EXPECT_EQ(Taken(QVValueRetain(QVFilesGetFileType(m_context))), "KVSTstak");
    QVValueRelease(type);
    // The file type is kept for the whole process, so the value seen at the start is put back.
    QVStringRef fallback = Utf8("ttxtTEXT");
    ASSERT_TRUE(QVFilesSetFileType(m_context, fallback));
    QVValueRelease(fallback);

    // The default folder moves with the current folder.
    QVStringRef before = nullptr;
    ASSERT_TRUE(QVFilesGetDefaultFolder(m_context, before));
    QVStringRef folder = Utf8(m_folder.string());
    QVFilesSetDefaultFolder(m_context, folder);
    QVStringRef now = nullptr;
    ASSERT_TRUE(QVFilesGetDefaultFolder(m_context, now));
    // The path has to be contained, not equal, so a drive in front, as temporary names carry, does
    // not matter.
    EXPECT_NE(Taken(now).find(m_folder.string()), std::string::npos);
    QVStringRef missing = Utf8((m_folder / "missing").string());
    QVFilesSetDefaultFolder(m_context, missing);
    EXPECT_EQ(ResultText(), "can't open directory");
    // Goes back before the test ends, because TearDown removes the folder that is the current one
    // at this point. Taken was not used on "before", so it is still valid here.
    QVFilesSetDefaultFolder(m_context, before);
    for (QVValueRef each : { QVValueRef(before), QVValueRef(folder), QVValueRef(missing) })
        QVValueRelease(each);

    QVStringRef value = nullptr;
    // The call succeeds with an empty list, and the result tells the script why.
    ASSERT_TRUE(QVResourcesList(m_context, value));
    EXPECT_EQ(Taken(value), "");
    EXPECT_EQ(ResultText(), "not supported");
}

// A serial port (a pseudo-terminal here) takes the serialControlString when
// it opens, reads what has arrived at once, and a set-up the port refuses
// leaves the failed step's words.
TEST_F(QVFileSystemTest, SerialPortsTakeTheSerialControlString)
{
    // Opens the controlling side, which plays the device on the far end of the cable. O_NOCTTY
    // keeps it from becoming the test program's own terminal. The grant and the unlock have to
    // come before the other side can be opened.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied at once, because ptsname returns a buffer that a later call may overwrite.
    std::string terminal = ptsname(master);
    QVWin32SetDevice("COM7", terminal.c_str());
    // As the script sees it this is "\\.\com7". The device was registered as COM7, so the open
    // also shows that letter case does not matter.
    const std::string port = "\"\\\\.\\com7\"";

    // The control string is not refused when it is set. It is applied as the port opens, so a
    // speed that is no number and a parity that does not exist show up as the open's result.
    Run("set the serialControlString to \"baud=fast\"\nopen driver " + port + " for update");
    EXPECT_EQ(ResultText(), "SetCommState error");
    Run("set the serialControlString to \"baud=9600 parity=Q\"\nopen driver " + port + " for update");
    EXPECT_EQ(ResultText(), "SetCommState error");
    Run("open driver \"\\\\.\\COM9\" for update");
    EXPECT_EQ(ResultText(), "can't open that file");

    // The same port opens now, so the two failed attempts did not leave it in use.
    Run("set the serialControlString to \"baud=4800 parity=O data=7 stop=2\"\n"
        "open driver " + port + " for update");
    EXPECT_EQ(ResultText(), "");
    termios attributes {};
    // A second handle on the port's side, used to read the settings that the script's open made.
    // 4800 baud, odd parity and two stop bits all differ from the defaults, so finding them means
    // the string was applied.
    int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &attributes), 0);
    EXPECT_EQ(cfgetospeed(&attributes), speed_t(B4800));
    // A pseudo-terminal keeps eight bits without parity whatever it is
    // told; the parity's sense and the stop bits it keeps.
    EXPECT_NE(attributes.c_cflag & PARODD, 0u);
    EXPECT_NE(attributes.c_cflag & CSTOPB, 0u);
    close(slave);

    // Nothing has arrived: the read answers at once with nothing.
    EXPECT_EQ(Run("global gSerial\nread from driver " + port + " for 4\nput it into gSerial"),
        kQVExecStatusNormal) << m_errors << ParseErrors();
    EXPECT_EQ(ResultText(), "eof");
    // Found once and used again after the next run, which stores into the same variable.
    QVVariable* received = QVGlobalVariableFind(QVNAME("gSerial"));
    ASSERT_NE(received, nullptr);
    QVStringRef text = nullptr;
    ASSERT_TRUE(m_context.ConvertToString(received->GetValueRef(), text));
    EXPECT_EQ(Taken(text), "");
    // Bytes written to the controlling side arrive as the port's input. The short wait lets them
    // get there, since the read takes what has arrived and does not wait for more.
    ASSERT_EQ(write(master, "ping", 4), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Run("global gSerial\nread from driver " + port + " for 4\nput it into gSerial\n"
        "write \"pong\" to driver " + port);
    EXPECT_EQ(ResultText(), "") << m_errors;
    ASSERT_TRUE(m_context.ConvertToString(received->GetValueRef(), text));
    EXPECT_EQ(Taken(text), "ping");
    // What is written goes out by the close at the latest.
    Run("close driver " + port);
    EXPECT_EQ(ResultText(), "");
    // Eight zeroed bytes for an answer of four, so the text is terminated when it is compared as a
    // string.
    char answer[8] = {};
    // This read waits until something arrives, so it comes after the close, by which time the
    // port's output has been sent.
    EXPECT_EQ(read(master, answer, sizeof answer), 4);
    EXPECT_EQ(std::string(answer), "pong");
    QVWin32SetDevice("COM7", nullptr);
    close(master);
    // The setting is the process's: later tests read its default.
    Run("set the serialControlString to \"baud=9600 parity=N data=8 stop=1\"");
}
