// The system services over the Windows stand-in: paths, whole files, folder
// listings, the shell, processes with pipes, the environment and the
// open-item tables.

#include "CoreTestSupport.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVOpenItemTables.h"
#include "QVServicesTestSupport.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"
#include "QVValue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the system services against real files, folders and child processes, and checks their
// effect with plain C library calls where it can. Each fixture test works in a fresh folder under
// /tmp, reaches the services with engine strings, and releases what it created or was handed. Many
// services report through one process-wide result: a message, an exit code as a number, or
// nothing. This helper turns all three into text, the cleared result into "". Tests that change
// the current folder return to "/" before TearDown deletes the scratch folder. The last tests need
// no folder and work on the open-item tables and the conversions.
std::string ResultText()
{
    QVValueRef result = QVServicesPeekResult();
    if (result == nullptr) return "";
    if (QVValueGetTypeCode(result) == kQVValueTypeCodeNumber)
        return std::to_string(QVNumberFetchAsInteger(static_cast<QVNumberRef>(result)));
    return TextOf(static_cast<QVStringRef>(result));
}

// Writes with stdio in binary mode, so the bytes on disk owe nothing to the services under test.
// The ASSERT leaves just this helper, not the calling test.
void WriteRaw(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Reads the bytes as they are on disk, line ends included. "<missing>" tells an absent file from
// an empty one.
std::string ReadRaw(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    std::string bytes;
    char buffer[256];
    size_t got;
    // The last piece may be shorter than the buffer, so the count from fread decides how much is
    // added; it also keeps NUL bytes.
    while ((got = fread(buffer, 1, sizeof buffer, file)) != 0)
        bytes.append(buffer, got);
    fclose(file);
    return bytes;
}

// Gives each test a folder of its own with a unique name and clears the result afterwards, so no
// message carries over to the next test.
class QVSystemServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVServicesInitialize());
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qvservicesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The quotes keep the path one argument for the shell.
        std::string command = "rm -rf '" + m_folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        QVServicesClearResult();
    }
    // The engine path of a name in the test's folder.
    QVStringRef Path(const std::string& name) { return Utf8(m_folder + "/" + name); }

    std::string m_folder;
};

} // namespace

TEST_F(QVSystemServicesTest, NormalizesAndResolvesPaths)
{
    // Each ".." removes the segment before it. At the root there is nothing to remove and it is
    // dropped ("/.." gives "/"), but a relative path keeps it: in "a/../../b" the first one
    // cancels a and the second stays, giving "../b". Doubled slashes shrink to one except the pair
    // that opens a server path, and a trailing slash is kept.
    struct Case {
        const char* path;
        const char* normalized;
    } cases[] = {
        { "/a/./b/../c//d", "/a/c/d" },
        { "//server/share/./x", "//server/share/x" },
        { "a/../../b", "../b" },
        { "/x/y/", "/x/y/" },
        { "/..", "/" },
        { "/a/b/../c", "/a/c" },
        { "a/../b", "b" },
        { "x/../../y", "../y" },
        { "/a//b/./c", "/a/b/c" },
        { "//server/x", "//server/x" },
        { "/../x", "/x" },
        // A device path's dot is its namespace, not the current folder.
        { "//./COM1", "//./COM1" },
        { "//./pipe/./x/../y", "//./pipe/y" },
        { "/./COM1", "/COM1" },
        // Paths already in normal form, and the nearest ones that are not.
        { "", "" },
        { "/", "/" },
        { "//", "//" },
        { "///a", "//a" },
        { "a/", "a/" },
        { "a//", "a/" },
        { "/a/.b/...", "/a/.b/..." },
        { "/a/b/.", "/a/b" },
        { "/a/b/..", "/a" },
        { "//.//x", "//.//x" },
        { "/\xc4\x81/./b", "/\xc4\x81/b" },
        { "/\xc4\x81/b/", "/\xc4\x81/b/" },
    };
    for (const Case& c : cases) {
        QVStringRef path = Utf8(c.path);
        QVStringRef normalized = nullptr;
        ASSERT_TRUE(QVUtilPathNormalize(path, normalized));
        EXPECT_EQ(TextOf(normalized), c.normalized) << c.path;
        QVValueRelease(normalized);
        QVValueRelease(path);
    }
    QVStringRef folder = Utf8(m_folder);
    // Relative paths resolve against the current folder, which belongs to the whole process; the
    // chdir at the end undoes this.
    ASSERT_TRUE(QVServicesSetCurrentFolder(folder));
    QVStringRef relative = Utf8("x/../y.txt");
    QVStringRef resolved = nullptr;
    ASSERT_TRUE(QVServicesResolvePath(relative, resolved));
    // "x" does not exist in the folder, so the ".." is resolved on the text alone, without asking
    // the file system.
    EXPECT_EQ(TextOf(resolved), "C:" + m_folder + "/y.txt");
    QVStringRef current = nullptr;
    QVServicesGetCurrentFolder(current);
    EXPECT_EQ(TextOf(current), "C:" + m_folder);
    QVStringRef native = nullptr;
    ASSERT_TRUE(QVServicesPathToNative(resolved, native));
    // The native form has no forward slash left.
    EXPECT_EQ(TextOf(native).find('/'), std::string::npos);
    for (QVValueRef value : { QVValueRef(folder), QVValueRef(relative), QVValueRef(resolved),
             QVValueRef(current), QVValueRef(native) })
        QVValueRelease(value);
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(QVSystemServicesTest, SavesAndLoadsWholeFiles)
{
    QVStringRef path = Path("text.txt");
    QVStringRef text = Utf8("a\nb");
    ASSERT_TRUE(QVServicesSaveTextFile(path, text));
    // Saving turns LF into CR LF: three characters become four bytes. Loading reverses it.
    EXPECT_EQ(ReadRaw(m_folder + "/text.txt"), "a\r\nb");
    QVStringRef loaded = nullptr;
    ASSERT_TRUE(QVServicesLoadTextFile(path, loaded));
    EXPECT_EQ(TextOf(loaded), "a\nb");
    QVValueRelease(loaded);

    // A UTF-16 little-endian file behind its mark, with CR LF and a lone CR.
    WriteRaw(m_folder + "/wide.txt",
        std::string("\xFF\xFE"
                    "a\0\r\0\n\0\xE9\0\r\0b\0",
            14));
    QVStringRef wide = Path("wide.txt");
    ASSERT_TRUE(QVServicesLoadTextFile(wide, loaded));
    // CR LF and the lone CR each become one line feed, and the byte-order mark is not part of the
    // text. The 14 bytes are the mark plus six characters of two bytes each.
    EXPECT_EQ(TextOf(loaded), "a\n\xC3\xA9\nb");
    // A successful load leaves the result cleared.
    EXPECT_EQ(QVServicesPeekResult(), nullptr);
    QVValueRelease(loaded);

    // After the UTF-8 mark come z, U+2028, y and U+2029. The line separator loads as a vertical
    // tab and the paragraph separator as a line feed.
    WriteRaw(m_folder + "/bom8.txt", "\xEF\xBB\xBFz\xE2\x80\xA8y\xE2\x80\xA9");
    QVStringRef bom8 = Path("bom8.txt");
    ASSERT_TRUE(QVServicesLoadTextFile(bom8, loaded));
    EXPECT_EQ(TextOf(loaded), "z\vy\n");
    QVValueRelease(loaded);

    // A NUL, a CR LF pair and 255 would all suffer if the binary calls treated the bytes as text.
    const uint8_t bytes[] = { 0, 1, 2, 13, 10, 255 };
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(bytes, sizeof bytes, &data);
    QVStringRef binary = Path("data.bin");
    ASSERT_TRUE(QVServicesSaveBinaryFile(binary, data));
    QVDataRef read = nullptr;
    ASSERT_TRUE(QVServicesLoadBinaryFile(binary, read));
    EXPECT_TRUE(QVDataIsEqualTo(read, data));
    QVValueRelease(read);

    // The parent folder is missing as well, so saving fails just as loading does; it does not
    // create folders on the way.
    QVStringRef missing = Path("missing/nothing.txt");
    EXPECT_FALSE(QVServicesLoadTextFile(missing, loaded));
    EXPECT_EQ(ResultText(), "can't open file");
    EXPECT_FALSE(QVServicesSaveTextFile(missing, text));
    EXPECT_EQ(ResultText(), "can't open file");

    for (QVValueRef value : { QVValueRef(path), QVValueRef(text), QVValueRef(wide),
             QVValueRef(bom8), QVValueRef(data), QVValueRef(binary), QVValueRef(missing) })
        QVValueRelease(value);
}

TEST_F(QVSystemServicesTest, OpensFilesInEveryMode)
{
    QVStringRef path = Path("modes.bin");
    QVByteStream* stream = QVByteStreamOpenFile(
        path, kQVOpenModeWrite, QVFileMapping::Allowed, QVOpenTarget::File, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(QVByteStreamWriteBytes("hello", 5, stream), kQVStreamStatusNormal);
    QVByteStreamClose(&stream);

    stream
        = QVByteStreamOpenFile(path, kQVOpenModeAppend, QVFileMapping::Off, QVOpenTarget::File, 0);
    ASSERT_NE(stream, nullptr);
    // Append mode starts at the end of the five bytes already there.
    EXPECT_EQ(QVByteStreamTell(stream), 5);
    ASSERT_EQ(QVByteStreamWriteBytes(" world", 6, stream), kQVStreamStatusNormal);
    QVByteStreamClose(&stream);

    // The last argument is a starting offset: byte 6 of "hello world" is the w.
    stream = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 6);
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(QVByteStreamRead(buffer, 5, stream), kQVStreamStatusNormal);
    // The buffer starts zeroed and five of its eight bytes are filled, so it is a proper C string.
    EXPECT_STREQ(buffer, "world");
    EXPECT_TRUE(QVByteStreamIsAtEnd(stream));
    uint32_t read = 0;
    // Asking for what is available at the end reports the end, not an error.
    EXPECT_EQ(QVByteStreamReadAvailable(buffer, 1, stream, read), kQVStreamStatusEnd);
    EXPECT_EQ(QVByteStreamPutBack(stream, 'd'), kQVStreamStatusNormal);
    // Putting a byte back moves the position from 11 to 10.
    EXPECT_EQ(QVByteStreamTell(stream), 10);
    QVByteStreamClose(&stream);

    stream
        = QVByteStreamOpenFile(path, kQVOpenModeUpdate, QVFileMapping::Off, QVOpenTarget::File, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(QVByteStreamRead(buffer, 2, stream), kQVStreamStatusNormal);
    // The write must land at offset 2, where the read stopped, even if the stream has read further
    // ahead.
    ASSERT_EQ(QVByteStreamWriteBytes("LL", 2, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamRead(buffer, 1, stream), kQVStreamStatusNormal);
    EXPECT_EQ(buffer[0], 'o');
    // The position is 5 after reading the o, so the cut removes " world".
    ASSERT_EQ(QVByteStreamTruncate(stream), kQVStreamStatusNormal);
    QVByteStreamClose(&stream);
    EXPECT_EQ(ReadRaw(m_folder + "/modes.bin"), "heLLo");

    QVStringRef missing = Path("none");
    // Reading does not create a file; the open answers null.
    EXPECT_EQ(
        QVByteStreamOpenFile(missing, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0),
        nullptr);
    QVValueRelease(missing);
    QVValueRelease(path);
}

// A path already absolute and normal opens in one conversion; every other
// form of the same path is resolved and normalized first, and all of them
// open the one file.
TEST_F(QVSystemServicesTest, EveryFormOfAPathOpensTheSameFile)
{
    WriteRaw(m_folder + "/same.txt", "same");
    // The folder's own last segment, needed for the form that goes up one level and comes back in.
    const std::string base = m_folder.substr(m_folder.rfind('/') + 1);
    // A backslash counts as a separator as well, and the bare name depends on the current folder
    // set below.
    const std::string forms[] = {
        m_folder + "/same.txt",
        "C:" + m_folder + "/same.txt",
        m_folder + "/./same.txt",
        m_folder + "/../" + base + "/same.txt",
        m_folder + "//same.txt",
        m_folder + "\\same.txt",
        "same.txt",
    };
    QVStringRef folder = Utf8(m_folder);
    ASSERT_TRUE(QVServicesSetCurrentFolder(folder));
    for (const std::string& form : forms) {
        QVStringRef path = Utf8(form);
        QVByteStream* stream
            = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        EXPECT_NE(stream, nullptr) << form;
        char buffer[5] = {};
        // A null stream is skipped so that the remaining forms are still tried; the comparison
        // after it reports the failing one.
        if (stream != nullptr) {
            EXPECT_EQ(QVByteStreamRead(buffer, 4, stream), kQVStreamStatusNormal) << form;
            QVByteStreamClose(&stream);
        }
        EXPECT_STREQ(buffer, "same") << form;
        QVValueRelease(path);
    }
    // A trailing slash names a folder, so the same file does not open under this path.
    QVStringRef missing = Utf8(m_folder + "/same.txt/");
    EXPECT_EQ(
        QVByteStreamOpenFile(missing, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0),
        nullptr);
    QVValueRelease(missing);
    QVValueRelease(folder);
    ASSERT_EQ(chdir("/"), 0);
}

// Reads of a page or more skip the stream's buffer when nothing is read
// ahead; either way a read gives the file's bytes in order, the position
// follows them, a read past the end says so, and a write after a large read
// lands where the reads stopped.
TEST_F(QVSystemServicesTest, ReadsLargeAndSmallPiecesInFileOrder)
{
    std::string bytes(10000, '\0');
    // The pattern repeats every 23 bytes. As 23 shares no factor with a power of two, data shifted
    // by a whole buffer of such a size would not match.
    for (size_t index = 0; index < bytes.size(); index++)
        bytes[index] = char('a' + index % 23);
    WriteRaw(m_folder + "/pieces.bin", bytes);
    QVStringRef path = Path("pieces.bin");
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeUpdate, QVFileMapping::Off, QVOpenTarget::File, 0);
    ASSERT_NE(stream, nullptr);
    std::string got(bytes.size() + 16, '\0');
    // Large, small straight after it, large again from within the buffer.
    const uint32_t pieces[] = { 5000, 3, 4200 };
    uint32_t at = 0;
    for (uint32_t piece : pieces) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(QVByteStreamRead(&got[at], piece, stream), kQVStreamStatusNormal);
        at += piece;
        // The expected positions are 5000, 5003 and 9203, whatever the stream may have read ahead.
        EXPECT_EQ(QVByteStreamTell(stream), int64_t(at));
    }
    EXPECT_EQ(got.substr(0, at), bytes.substr(0, at));
    // Puts back the byte just read, so the content stays true to the file and the position returns
    // to 9202.
    EXPECT_EQ(QVByteStreamPutBack(stream, bytes[at - 1]), kQVStreamStatusNormal);
    at -= 1;
    // More than is left: the rest, and the end.
    uint32_t read = 0;
    EXPECT_EQ(QVByteStreamReadAvailable(&got[at], 8000, stream, read), kQVStreamStatusEnd);
    // 10000 - 9202 leaves 798 bytes of the 8000 asked for; the count is right even though the
    // status says end.
    EXPECT_EQ(read, bytes.size() - at);
    EXPECT_EQ(got.substr(0, bytes.size()), bytes);

    // A large read straight into the caller's buffer leaves the file where
    // it stopped for the write after it.
    ASSERT_EQ(QVByteStreamSeekAbsolute(stream, 0), kQVStreamStatusNormal);
    ASSERT_EQ(QVByteStreamRead(&got[0], 6000, stream), kQVStreamStatusNormal);
    ASSERT_EQ(QVByteStreamWriteBytes("XYZ", 3, stream), kQVStreamStatusNormal);
    EXPECT_EQ(QVByteStreamTell(stream), 6003);
    QVByteStreamClose(&stream);
    std::string expected = bytes;
    // Three bytes replace three, so the file keeps its length of 10000.
    expected.replace(6000, 3, "XYZ");
    EXPECT_EQ(ReadRaw(m_folder + "/pieces.bin"), expected);
    QVValueRelease(path);
}

TEST_F(QVSystemServicesTest, FileAndFolderOperations)
{
    QVStringRef file = Path("f.txt");
    QVStringRef moved = Path("g.txt");
    QVStringRef folder = Path("sub");
    QVStringRef empty = Utf8("");
    WriteRaw(m_folder + "/f.txt", "x");
    // The second argument says whether a folder is meant: the same path exists as a file but not
    // as a folder.
    EXPECT_TRUE(QVServicesFileOrFolderExists(file, false));
    EXPECT_FALSE(QVServicesFileOrFolderExists(file, true));
    EXPECT_FALSE(QVServicesFileOrFolderExists(empty, false));
    EXPECT_FALSE(QVServicesIsUnwritable(file));
    ASSERT_TRUE(QVServicesRenameFile(file, moved));
    EXPECT_FALSE(QVServicesFileOrFolderExists(file, false));
    ASSERT_TRUE(QVServicesCreateFolder(folder));
    EXPECT_TRUE(QVServicesFileOrFolderExists(folder, true));
    // A folder counts as unwritable, unlike the plain file above.
    EXPECT_TRUE(QVServicesIsUnwritable(folder));
    ASSERT_TRUE(QVServicesDeleteFolder(folder));
    ASSERT_TRUE(QVServicesDeleteFileCString((m_folder + "/g.txt").c_str()));
    // g.txt is already gone, and deleting a missing file is a failure, not a silent success.
    EXPECT_FALSE(QVServicesDeleteFile(moved));
    QVStringRef temporary = nullptr;
    ASSERT_TRUE(QVServicesGetTemporaryFileName(temporary));
    // Asking for a temporary name also creates the file, so the test has to delete it.
    EXPECT_TRUE(QVServicesFileOrFolderExists(temporary, false));
    EXPECT_TRUE(QVServicesDeleteFile(temporary));
    for (QVValueRef value : { QVValueRef(file), QVValueRef(moved), QVValueRef(folder),
             QVValueRef(empty), QVValueRef(temporary) })
        QVValueRelease(value);
}

TEST_F(QVSystemServicesTest, ListsFoldersPlainAndDetailed)
{
    // The space in the name shows how each listing treats it, and the ten bytes give a size to
    // look for.
    WriteRaw(m_folder + "/a b", "0123456789");
    ASSERT_EQ(mkdir((m_folder + "/inner").c_str(), 0755), 0);
    QVStringRef folder = Utf8(m_folder);
    QVStringRef listing = nullptr;
    ASSERT_TRUE(
        QVServicesListFolder(folder, QVFolderEntries::Folders, QVListingDetail::Names, listing));
    // Folder listings include ".." but not ".", and no line feed follows the last entry.
    EXPECT_EQ(TextOf(listing), "..\ninner");
    QVValueRelease(listing);
    ASSERT_TRUE(
        QVServicesListFolder(folder, QVFolderEntries::Files, QVListingDetail::Names, listing));
    EXPECT_EQ(TextOf(listing), "a b");
    QVValueRelease(listing);
    ASSERT_TRUE(
        QVServicesListFolder(folder, QVFolderEntries::Files, QVListingDetail::Detailed, listing));
    std::string line = TextOf(listing);
    // The detailed form encodes the name, a space becoming a plus; the size of 10 follows.
    EXPECT_EQ(line.rfind("a+b,10,,", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "777,") << line;
    // name,size,,creation,modification,access,,,,permissions,
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10);
    QVValueRelease(listing);

    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    // A null folder means the current one.
    ASSERT_TRUE(
        QVServicesListFolder(nullptr, QVFolderEntries::Files, QVListingDetail::Names, listing));
    EXPECT_EQ(TextOf(listing), "a b");
    QVValueRelease(listing);
    ASSERT_EQ(chdir("/"), 0);

    QVStringRef missing = Path("nowhere");
    EXPECT_FALSE(
        QVServicesListFolder(missing, QVFolderEntries::Files, QVListingDetail::Names, listing));
    QVValueRelease(missing);
    QVValueRelease(folder);
}

TEST_F(QVSystemServicesTest, ShellCollectsOutputAndExitCode)
{
    // The doubled backslashes reach the shell as escapes for its printf, which then prints a real
    // CR LF.
    QVStringRef command = Utf8("printf 'one\\r\\ntwo\\n'; exit 3");
    QVStringRef output = nullptr;
    ASSERT_EQ(QVServicesShell(command, output), QVShellOutcome::Done);
    // CR LF in the output is reduced to LF.
    EXPECT_EQ(TextOf(output), "one\ntwo\n");
    // A non-zero exit code is left in the result as a number. The second command ends with 0 and
    // leaves the result cleared.
    EXPECT_EQ(ResultText(), "3");
    QVValueRelease(output);
    QVValueRelease(command);

    // Error output is collected into the same text as normal output.
    command = Utf8("echo fine 1>&2");
    ASSERT_EQ(QVServicesShell(command, output), QVShellOutcome::Done);
    EXPECT_EQ(TextOf(output), "fine\n");
    EXPECT_EQ(QVServicesPeekResult(), nullptr);
    QVValueRelease(output);
    QVValueRelease(command);
}

TEST_F(QVSystemServicesTest, ProcessesWithPipes)
{
    // The whole command line serves as the name under which the open process is looked up later.
    QVNameRef reader = QVNAME("cmd.exe /C printf 'first\\nsecond\\n'; exit 4");
    ASSERT_TRUE(QVServicesStartProcess(reader, nullptr, kQVProcessModeRead, false));
    uint32_t index = 0;
    ASSERT_TRUE(QVOpenProcessFind(reader, index));
    QVByteStream* input = QVOpenProcesses.entries[index].input_stream;
    char line[64];
    ASSERT_EQ(QVByteStreamReadLine(line, sizeof line, input), kQVStreamStatusNormal);
    EXPECT_STREQ(line, "first");
    // This line may come back as normal or as the end, depending on whether the stream has noticed
    // that the process closed its side; only an error is wrong.
    ASSERT_NE(QVByteStreamReadLine(line, sizeof line, input), kQVStreamStatusError);
    EXPECT_STREQ(line, "second");
    // Ended and read to its end: the next lookup reaps it.
    for (int attempt = 0; attempt < 500 && QVOpenProcessFind(reader, index); attempt++)
        usleep(2000);
    // The loop above gives the process up to 500 times 2 ms, one second, to end, because its exit
    // comes at no fixed moment.
    EXPECT_FALSE(QVOpenProcessFind(reader, index));

    std::string target = m_folder + "/written.txt";
    QVNameRef writer = nullptr;
    std::string command = "cmd.exe /C cat > '" + target + "'";
    ASSERT_TRUE(QVNameCreateWithNativeChars(
        command.data(), static_cast<uint32_t>(command.size()), &writer));
    ASSERT_TRUE(QVServicesStartProcess(writer, nullptr, kQVProcessModeWrite, false));
    ASSERT_TRUE(QVOpenProcessFind(writer, index));
    ASSERT_EQ(QVByteStreamWriteBytes("piped", 5, QVOpenProcesses.entries[index].output_stream),
        kQVStreamStatusNormal);
    // Closing the process ends cat's input, which is what lets it finish. The index comes from the
    // lookup just above, as entries can move or go when a lookup reaps one.
    QVServicesCloseProcess(index);
    for (int attempt = 0; attempt < 500 && QVOpenProcessFind(writer, index); attempt++)
        usleep(2000);
    EXPECT_FALSE(QVOpenProcessFind(writer, index));
    // Read after the process has gone, so cat has written everything by now.
    EXPECT_EQ(ReadRaw(target), "piped");
    QVValueRelease(writer);

    QVNameRef sleeper = QVNAME("cmd.exe /C sleep 30");
    ASSERT_TRUE(QVServicesStartProcess(sleeper, nullptr, kQVProcessModeNeutral, false));
    ASSERT_TRUE(QVOpenProcessFind(sleeper, index));
    EXPECT_TRUE(QVServicesKillProcess(QVOpenProcesses.entries[index].process_id, 9));
    // No waiting loop here: a killed process must be out of the table as soon as the call returns.
    EXPECT_FALSE(QVOpenProcessFind(sleeper, index));

    EXPECT_FALSE(QVServicesStartProcess(
        QVNAME("no-such-program-anywhere"), nullptr, kQVProcessModeRead, false));
    QVServicesKillAllProcesses();
    EXPECT_EQ(QVOpenProcesses.count, 0u);
}

TEST_F(QVSystemServicesTest, EnvironmentVariables)
{
    QVStringRef name = Utf8("QV_SERVICES_TEST");
    // The accented letter checks that the value survives the conversion on the way out and back.
    QVStringRef value = Utf8("caf\xC3\xA9");
    QVStringRef read = nullptr;
    ASSERT_TRUE(QVServicesSetEnv(name, value));
    ASSERT_TRUE(QVServicesGetEnv(name, read));
    EXPECT_TRUE(QVStringIsEqualTo(read, value, 0));
    QVValueRelease(read);
    ASSERT_TRUE(QVServicesUnsetEnv(name));
    EXPECT_FALSE(QVServicesGetEnv(name, read));
    EXPECT_NE(QVServicesGetProcessId(), 0u);
    // The time counts seconds from 1970; a count from system start would fall far short of this
    // bound.
    EXPECT_GT(QVServicesGetCurrentTime(), 1.5e9);
    QVValueRelease(name);
    QVValueRelease(value);
}

TEST(QVOpenItemTables, FindAnswersTheNewestAndRemoveCloses)
{
    QVNameRef name = QVNAME("shared.txt");
    // Both entries carry the same name, and each holds its own reference to it.
    for (int copy = 0; copy < 2; copy++) {
        QVOpenFileEntry entry = {};
        entry.name = QVValueRetain(name);
        entry.encoding = 1;
        entry.input_stream = QVByteStreamCreateMemory();
        // The second entry uses one stream for both directions, so removing it has to close that
        // stream once, not twice.
        entry.output_stream = copy == 1 ? entry.input_stream : nullptr;
        ASSERT_TRUE(QVOpenItemTableAppend(QVOpenFiles, entry));
    }
    uint32_t index = 0;
    ASSERT_TRUE(QVOpenFileFind(name, index));
    // The search answers the later entry. The index of 1 also relies on the table being empty at
    // the start.
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(QVOpenFileRemove(name));
    EXPECT_TRUE(QVOpenFileRemove(name));
    // Each removal takes one entry, so two succeed and the third finds nothing.
    EXPECT_FALSE(QVOpenFileRemove(name));
    EXPECT_EQ(QVOpenFiles.count, 0u);
}

TEST(QVSystemServices, SmallConversions)
{
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // The native byte 0x80 is the euro sign, three bytes in UTF-8; the way back must give the
    // single byte again.
    ASSERT_TRUE(QVUtilNativeToUTF8Bytes(reinterpret_cast<const uint8_t*>("\x80"), 1, bytes, count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), "\xE2\x82\xAC");
    uint8_t* back = nullptr;
    uint32_t back_count = 0;
    ASSERT_TRUE(QVUtilUTF8ToNativeBytes(bytes, count, back, back_count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), back_count), "\x80");
    QVMemoryDeallocate(bytes);
    QVMemoryDeallocate(back);
    ASSERT_TRUE(QVUtilNativeToUTF16Bytes(reinterpret_cast<const uint8_t*>("A"), 1, bytes, count));
    // The count is in bytes, two for one UTF-16 unit, and the low byte comes first.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes[0], 'A');
    QVMemoryDeallocate(bytes);
    EXPECT_TRUE(QVUtilIsNan(0.0 / 0.0 * 0 + __builtin_nan("")));
    EXPECT_FALSE(QVUtilIsNan(1.0));
}

TEST(QVSystemServices, TemporaryNameWithoutServicesFails)
{
    // Takes the installed interface away and keeps it, since later tests need it back. The checks
    // in between are EXPECTs, so the last line is reached even when one fails.
    QVSystemInterface* installed = QVServicesReplace(nullptr);
    QVStringRef path = nullptr;
    EXPECT_FALSE(QVServicesGetTemporaryFileName(path));
    // The output must stay null on failure, leaving the caller nothing to release.
    EXPECT_EQ(path, nullptr);
    QVServicesReplace(installed);
}
