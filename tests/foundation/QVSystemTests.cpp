// Tests of the system layer: command line, libraries, random data, number
// bases, path forms, whole files, file streams, folders and standard streams.

#include "QVSystemInternal.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVValue.h"

#include "QVWin32Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Text(QVStringRef string)
{
    std::string text(QVStringGetLength(string), '\0');
    QVStringGetNativeChars(string, 0, uint32_t(text.size()), text.data());
    return text;
}

std::vector<std::string> Strings(QVProperListRef list)
{
    std::vector<std::string> result;
    for (uint32_t i = 0; i < QVProperListGetLength(list); ++i)
        result.push_back(Text(static_cast<QVStringRef>(QVProperListFetchElementAtIndex(list, i))));
    return result;
}

// The pending error's message and its "error_code", cleared.
std::pair<std::string, int32_t> CatchFileError()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error))
        return { "<no error>", -1 };
    std::string message = Text(QVErrorGetMessage(error));
    int32_t code = -1;
    QVValueRef value = nullptr;
    if (QVErrorGetInfo(error) != nullptr
        && QVArrayFetchValue(QVErrorGetInfo(error), false, QVNAME("error_code"), &value) && value != nullptr)
        code = QVNumberFetchAsInteger(static_cast<QVNumberRef>(value));
    QVValueRelease(error);
    return { message, code };
}

class QVSystemFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvsystem-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The engine path of a name in the scratch folder, as a new string.
    QVStringRef Path(const char* name)
    {
        QVStringRef path;
        std::string text = m_folder + "/" + name;
        EXPECT_TRUE(QVStringCreateWithCString(text.c_str(), &path));
        m_paths.push_back(path);
        return path;
    }
    std::string Read(const char* name)
    {
        std::ifstream in(m_folder + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ~QVSystemFiles() override
    {
        for (QVStringRef path : m_paths)
            QVValueRelease(path);
    }

    std::string m_folder;
    std::vector<QVStringRef> m_paths;
};

} // namespace

TEST(QVSCommandLine, CaptureSplitsNameAndArguments)
{
    const char* one[] = { "engine" };
    ASSERT_TRUE(QVSCommandLineCapture(1, one));
    QVStringRef name;
    QVProperListRef arguments;
    ASSERT_TRUE(QVSCommandLineGetName(&name));
    ASSERT_TRUE(QVSCommandLineGetArguments(&arguments));
    EXPECT_EQ(Text(name), "engine");
    EXPECT_EQ(QVProperListGetLength(arguments), 0u);
    QVValueRelease(name);
    QVValueRelease(arguments);

    const char* three[] = { "engine", "-u", "caf\xC3\xA9" };
    ASSERT_TRUE(QVSCommandLineCapture(3, three));
    ASSERT_TRUE(QVSCommandLineGetArguments(&arguments));
    EXPECT_EQ(Strings(arguments), (std::vector<std::string> { "-u", "caf\xE9" }));
    QVValueRelease(arguments);
}

TEST(QVSCommandLine, WindowsCommandLineIsSplitByTheStandardRules)
{
    QVWin32SetCommandLine(u"\"C:\\Program Files\\engine.exe\" -u \"my stack\"");
    ASSERT_TRUE(QVSCommandLineCaptureWindows());
    QVWin32SetCommandLine(nullptr);
    QVStringRef name;
    QVProperListRef arguments;
    ASSERT_TRUE(QVSCommandLineGetName(&name));
    ASSERT_TRUE(QVSCommandLineGetArguments(&arguments));
    EXPECT_EQ(Text(name), "C:\\Program Files\\engine.exe");
    EXPECT_EQ(Strings(arguments), (std::vector<std::string> { "-u", "my stack" }));
    QVValueRelease(name);
    QVValueRelease(arguments);

    QVStringRef filename;
    ASSERT_TRUE(QVSCommandLineGetFilename(&filename));
    EXPECT_EQ(Text(filename), "");
    QVValueRelease(filename);
}

TEST(QVSLibrary, LoadsLooksUpAndCompares)
{
    QVSLibraryRef first;
    QVSLibraryRef second;
    ASSERT_TRUE(QVSLibraryCreateWithPath(QVSTR("libm.so.6"), &first));
    ASSERT_TRUE(QVSLibraryCreateWithPath(QVSTR("libm.so.6"), &second));
    EXPECT_TRUE(QVValueIsEqualTo(first, second));
    EXPECT_EQ(QVValueHash(first), QVValueHash(second));
    auto cosine = reinterpret_cast<double (*)(double)>(QVSLibraryLookupSymbol(first, QVSTR("cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(QVSLibraryLookupSymbol(first, QVSTR("no_such_symbol")), nullptr);
    QVValueRelease(first);
    QVValueRelease(second);

    QVSLibraryRef missing = nullptr;
    EXPECT_FALSE(QVSLibraryCreateWithPath(QVSTR("/no/such/library.so"), &missing));
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_FALSE(QVSLibraryCreateWithPath(QVSTR("a\\b.so"), &missing));
    EXPECT_TRUE(QVErrorIsPending()); // an invalid path raises
    QVErrorReset();
}

TEST(QVSLibrary, ModuleOfAnAddressNamesTheProgram)
{
    QVSLibraryRef program;
    ASSERT_TRUE(QVSLibraryCreateWithAddress(reinterpret_cast<void*>(&CatchFileError), &program));
    QVStringRef path;
    ASSERT_TRUE(QVSLibraryCopyPath(program, &path));
    EXPECT_NE(Text(path).find("foundation_tests"), std::string::npos) << Text(path);
    EXPECT_EQ(Text(path).find('\\'), std::string::npos);
    QVValueRelease(path);
    QVValueRelease(program);
}

TEST(QVSRandom, DataAndRealsStayInRange)
{
    QVDataRef data;
    ASSERT_TRUE(QVSRandomData(32, &data));
    EXPECT_EQ(QVDataGetLength(data), 32u);
    QVValueRelease(data);
    for (int i = 0; i < 2000; ++i) {
        double value = QVSRandomReal();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        // Every draw is a multiple of 2^-52.
        ASSERT_EQ(std::ldexp(value, 52), std::floor(std::ldexp(value, 52)));
    }
}

TEST(QVNumberBase, FormatAndParse)
{
    struct Format {
        uint32_t value;
        bool negative;
        uint32_t base;
        const char* text;
    };
    const Format formats[] = {
        { 255, false, 16, "FF" }, { 255, true, 2, "-11111111" }, { 0, false, 10, "0" }, { 35, false, 36, "Z" },
        { 4294967295u, false, 16, "FFFFFFFF" },
    };
    for (const Format& test : formats) {
        QVStringRef text;
        ASSERT_TRUE(QVNumberFormatInBase(test.value, test.negative, test.base, &text));
        EXPECT_EQ(Text(text), test.text);
        QVValueRelease(text);
    }

    struct Parse {
        const char* text;
        uint32_t base;
        bool ok;
        uint32_t value;
        bool negative;
    };
    const Parse parses[] = {
        { "ff", 16, true, 255, false },
        { "19", 8, false, 0, false },
        { "-", 10, true, 0, true },
        { "", 10, false, 0, false },
        { "+z", 36, true, 35, false },
        { "FFFFFFFF", 16, true, 4294967295u, false },
        { "100000000", 16, false, 0, false }, // overflow is reported, not wrapped
        { "99999999999", 10, false, 0, false },
    };
    for (const Parse& test : parses) {
        QVStringRef text;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, &text));
        bool negative = false;
        uint32_t value = 0;
        bool invalid = false;
        EXPECT_EQ(QVNumberParseInBase(text, test.base, &negative, &value, &invalid), test.ok) << test.text;
        EXPECT_EQ(invalid, !test.ok) << test.text;
        if (test.ok) {
            EXPECT_EQ(value, test.value) << test.text;
            EXPECT_EQ(negative, test.negative) << test.text;
        }
        QVValueRelease(text);
    }
}

TEST(QVSPath, NativeFormsAndReservedDevices)
{
    struct Case {
        const char* path;
        const char* native; // null: invalid
    };
    const Case cases[] = {
        { "C:/x/con.txt", nullptr }, { "C:/x/LPT9", nullptr }, { "//server/share/con", "\\\\server\\share\\con" },
        { "C:/x/.con", "C:\\x\\.con" }, { "a\\b", nullptr }, { "a/b", "a\\b" }, { "", nullptr },
        { "C:/x/nul.", nullptr }, { "C:/x/com10", "C:\\x\\com10" }, { "tab\there", nullptr },
        { "C:/dir/", "C:\\dir\\" },
    };
    for (const Case& test : cases) {
        QVStringRef path;
        ASSERT_TRUE(QVStringCreateWithCString(test.path, &path));
        QVStringRef native = nullptr;
        bool ok = QVSPathToNative(path, &native);
        EXPECT_EQ(ok, test.native != nullptr) << test.path;
        if (ok) {
            EXPECT_EQ(Text(native), test.native);
        } else {
            QVErrorRef error;
            ASSERT_TRUE(QVErrorCatch(&error));
            EXPECT_EQ(Text(QVErrorGetMessage(error)),
                      std::string("No valid native path representation for path '") + test.path + "'");
            QVValueRelease(error);
        }
        QVValueRelease(native);
        QVValueRelease(path);
    }

    QVStringRef engine;
    ASSERT_TRUE(QVSPathFromNative(QVSTR("C:\\a/b\\c"), &engine));
    EXPECT_EQ(Text(engine), "C:/a/b/c");
    QVValueRelease(engine);

    EXPECT_TRUE(QVSFilePathIsAbsolute(QVSTR("c:/x")));
    EXPECT_FALSE(QVSFilePathIsAbsolute(QVSTR("c:")));
    EXPECT_TRUE(QVSFilePathIsAbsolute(QVSTR("/x")));
    EXPECT_FALSE(QVSFilePathIsAbsolute(QVSTR("x/y")));
}

TEST(QVSPath, CurrentDirectoryIsInEngineForm)
{
    QVStringRef path;
    ASSERT_TRUE(QVSFileGetCurrentDirectory(&path));
    std::string text = Text(path);
    EXPECT_EQ(text.substr(1, 2), ":/");
    EXPECT_EQ(text.find('\\'), std::string::npos);
    QVValueRelease(path);
}

TEST_F(QVSystemFiles, ContentsRoundTripAndReplaceWhole)
{
    const uint8_t bytes[] = { 0, 1, 2, 0xFF, 'x' };
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(bytes, sizeof bytes, &data));
    ASSERT_TRUE(QVSFileSetContents(Path("file.bin"), data));
    QVValueRelease(data);
    EXPECT_EQ(Read("file.bin"), std::string("\0\1\2\xFFx", 5));

    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("new"), 3, &data));
    ASSERT_TRUE(QVSFileSetContents(Path("file.bin"), data));
    QVValueRelease(data);
    QVDataRef back;
    ASSERT_TRUE(QVSFileGetContents(Path("file.bin"), &back));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(back)), QVDataGetLength(back)), "new");
    QVValueRelease(back);

    // No temporary file is left beside the target.
    size_t entries = std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1u);
}

TEST_F(QVSystemFiles, SettingContentsInAMissingFolderFailsAndLeavesNothing)
{
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("x"), 1, &data));
    EXPECT_FALSE(QVSFileSetContents(Path("missing/file"), data));
    QVValueRelease(data);
    auto [message, code] = CatchFileError();
    EXPECT_EQ(message.rfind("Failed to create temporary file; GetTempFileNameW() failed: ", 0), 0u) << message;
    EXPECT_NE(code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(QVSystemFiles, MissingFileRaisesWithItsPath)
{
    QVDataRef data = nullptr;
    EXPECT_FALSE(QVSFileGetContents(Path("absent"), &data));
    auto [message, code] = CatchFileError();
    EXPECT_EQ(message.rfind("Failed to open file '" + m_folder + "/absent': ", 0), 0u) << message;
    EXPECT_EQ(code, 2);
}

TEST_F(QVSystemFiles, StreamsOpenByTheirFlags)
{
    QVStreamRef stream;
    ASSERT_TRUE(QVSFileCreateStream(Path("s"), kQVSFileOpenWrite | kQVSFileOpenCreateNew, &stream));
    ASSERT_TRUE(QVStreamWrite(stream, "abc", 3));
    QVValueRelease(stream);
    EXPECT_FALSE(QVSFileCreateStream(Path("s"), kQVSFileOpenWrite | kQVSFileOpenCreateNew, &stream));
    QVErrorReset();
    EXPECT_FALSE(QVSFileCreateStream(Path("s"), 0, &stream));
    EXPECT_FALSE(QVErrorIsPending());

    // Append mode writes at the end wherever the stream stands.
    ASSERT_TRUE(QVSFileCreateStream(Path("s"), kQVSFileOpenRead | kQVSFileOpenWrite | kQVSFileOpenAppend, &stream));
    ASSERT_TRUE(QVStreamSeek(stream, 0));
    ASSERT_TRUE(QVStreamWrite(stream, "de", 2));
    QVValueRelease(stream);
    EXPECT_EQ(Read("s"), "abcde");

    // A read-write stream writes where it stands, so it can overwrite.
    ASSERT_TRUE(QVSFileCreateStream(Path("s"), kQVSFileOpenRead | kQVSFileOpenWrite, &stream));
    char first;
    ASSERT_TRUE(QVStreamRead(stream, &first, 1));
    EXPECT_EQ(first, 'a');
    ASSERT_TRUE(QVStreamSeek(stream, 1));
    ASSERT_TRUE(QVStreamWrite(stream, "X", 1));
    uint64_t position;
    ASSERT_TRUE(QVStreamTell(stream, &position));
    EXPECT_EQ(position, 2u);
    QVValueRelease(stream);
    EXPECT_EQ(Read("s"), "aXcde");

    // Write-only without append truncates.
    ASSERT_TRUE(QVSFileCreateStream(Path("s"), kQVSFileOpenWrite, &stream));
    QVValueRelease(stream);
    EXPECT_EQ(Read("s"), "");
}

TEST_F(QVSystemFiles, ReadingPastTheEndRaisesEndOfFile)
{
    std::ofstream(m_folder + "/short") << "ab";
    QVStreamRef stream;
    ASSERT_TRUE(QVSFileCreateStream(Path("short"), kQVSFileOpenRead, &stream));
    char buffer[4] = {};
    EXPECT_FALSE(QVStreamRead(stream, buffer, 4));
    auto [message, code] = CatchFileError();
    EXPECT_EQ(message, "Reached end of file while reading from stream");
    EXPECT_EQ(buffer[0], 0); // nothing reaches the caller unless all arrived
    bool finished = false;
    ASSERT_TRUE(QVStreamGetCallbacks(stream)->is_finished(stream, &finished));
    EXPECT_TRUE(finished);
    QVValueRelease(stream);
}

TEST_F(QVSystemFiles, FoldersEntriesAndTypes)
{
    ASSERT_TRUE(QVSFileCreateDirectory(Path("sub")));
    EXPECT_FALSE(QVSFileCreateDirectory(Path("sub")));
    EXPECT_EQ(CatchFileError().first.rfind("Failed to create directory " + m_folder + "/sub: ", 0), 0u);

    QVProperListRef entries;
    ASSERT_TRUE(QVSFileGetDirectoryEntries(Path("sub"), &entries));
    EXPECT_EQ(QVProperListGetLength(entries), 0u);
    QVValueRelease(entries);

    std::ofstream(m_folder + "/sub/one") << "1";
    std::ofstream(m_folder + "/sub/two") << "2";
    ASSERT_TRUE(QVSFileGetDirectoryEntries(Path("sub/"), &entries));
    std::vector<std::string> names = Strings(entries);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "one", "two" }));
    QVValueRelease(entries);

    EXPECT_FALSE(QVSFileGetDirectoryEntries(Path("sub/one"), &entries));
    auto [message, code] = CatchFileError();
    EXPECT_EQ(message, "Failed to get entries of directory " + m_folder + "/sub/one: " + m_folder
                  + "/sub/one is not a directory");
    EXPECT_EQ(code, 2);

    uint32_t type = 0;
    ASSERT_TRUE(QVSFileGetType(Path("sub"), false, &type));
    EXPECT_EQ(type, uint32_t(kQVSFileTypeDirectory));
    ASSERT_TRUE(QVSFileGetType(Path("sub/one"), false, &type));
    EXPECT_EQ(type, uint32_t(kQVSFileTypeRegular));
    std::filesystem::create_directory_symlink(m_folder + "/sub", m_folder + "/link");
    ASSERT_TRUE(QVSFileGetType(Path("link"), false, &type));
    EXPECT_EQ(type, uint32_t(kQVSFileTypeSymbolicLink));
    ASSERT_TRUE(QVSFileGetType(Path("link"), true, &type));
    EXPECT_EQ(type, uint32_t(kQVSFileTypeDirectory));
    EXPECT_FALSE(QVSFileGetType(Path("nothing"), false, &type));
    QVErrorReset();

    EXPECT_FALSE(QVSFileDeleteDirectory(Path("sub")));
    QVErrorReset();
    ASSERT_TRUE(QVSFileDelete(Path("sub/one")));
    ASSERT_TRUE(QVSFileDelete(Path("sub/two")));
    EXPECT_FALSE(QVSFileDelete(Path("sub/two")));
    EXPECT_EQ(CatchFileError().second, 2);
    ASSERT_TRUE(QVSFileDeleteDirectory(Path("sub")));
}

TEST(QVSStandardStreams, AreCachedPerStandardFile)
{
    QVStreamRef first;
    QVStreamRef second;
    ASSERT_TRUE(QVSStreamGetStandardError(&first));
    ASSERT_TRUE(QVSStreamGetStandardError(&second));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(QVStreamIsWritable(first));
    QVValueRelease(first);
    QVValueRelease(second);
    QVStreamRef output;
    ASSERT_TRUE(QVSStreamGetStandardOutput(&output));
    EXPECT_NE(output, first);
    QVValueRelease(output);
}
