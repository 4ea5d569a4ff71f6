// Files, drivers and processes through the stream statements on real
// scripts: what is written byte for byte, what comes back by unit and
// encoding, positions, byte-order marks, processes with pipes, and the
// messages scripts find in "the result".

#include "MessageTestSupport.h"

#include "QVAutoValue.h"
#include "QVFileCommands.h"
#include "QVOpenItemTables.h"
#include "QVWin32Testing.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace message_test;

namespace {

// A scratch folder of the test's own, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp rewrites the six X's in place, so the pattern has to be a writable array; a
        // string literal would not do. The folder already exists when the constructor ends.
        char pattern[] = "/tmp/qv-files-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~ScratchFolder()
    {
        std::string command = "rm -rf '" + m_path + "'";
        (void)system(command.c_str());
    }
    std::string Path(const char* name) const { return m_path + "/" + name; }

private:
    // The destructor deletes whatever this names, so an object must not be copied: the first copy
    // to go would remove the folder under the other. The fixture holds one as a plain member for
    // that reason.
    std::string m_path;
};

// A file that does not exist reads as an empty string, the same as an empty file. The process
// tests rely on this when they poll for a file that a child has yet to create.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces any earlier content. The stream closes when the function returns, so a script run
// afterwards finds all the bytes on disk.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Runs the handler body in a button: what it put (a line feed, also one
// inside a put, shows as "|"), the result and the errors it reported.
struct ScriptRun {
    std::string output;
    // Failures that a script can go on from, such as "eof" or "file is not open", land here while
    // the status stays normal.
    std::string result;
    // Standard error during the run, then the execution errors, then the parse errors, joined into
    // one string. A body that does not parse shows its reason here, so most checks print this text
    // beside a failed status.
    std::string errors;
    QVExecStatus status;
};

// With the real clock set, waits for a process's output take their time.
enum class Clock : uint8_t { Test, Real };

// Wraps the body in a handler, sends its message to a new tree and gathers everything the script
// left behind. The open-item tables are not touched, so a file or process opened in one run is
// still open in the next; several tests open in one call and close or read in another.
ScriptRun RunScript(const std::string& body, Clock clock = Clock::Test)
{
    QVServicesCreate();
    MessageTree tree("on runIt\n" + body + "\nend runIt\n", "");
    if (clock == Clock::Real) QVScreenClearTestClock();
    MessageOutput output;
    ScriptRun run;
    // GoogleTest permits one capture of standard error at a time, so the matching Get call has to
    // follow the send before another run can start.
    testing::internal::CaptureStderr();
    run.status = tree.Send("runIt");
    std::string reported = testing::internal::GetCapturedStderr();
    run.output = output.Text();
    run.result = ResultText();
    run.errors = reported + ExecutionErrors() + ParseErrors();
    // Cleared after the texts were copied into the run. Without this a later run would report the
    // errors of an earlier one, and a test looking for an error number could find an old one.
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    return run;
}

// Adds the quotes and nothing else. The text must hold no double quote itself, because the script
// language has no escape for one inside a literal.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Makes byte strings comparable in a failure message: the bytes 61 0D 0A give "61 0D 0A", and an
// empty string gives an empty text.
std::string Hex(const std::string& bytes)
{
    std::string text;
    // Room for exactly a space, two digits and the terminating zero.
    char pair[4];
    // The unsigned type matters: a plain char of value FF may be negative and would print as
    // FFFFFFFF, cut short by the buffer.
    for (unsigned char byte : bytes) {
        snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", byte);
        text += pair;
    }
    return text;
}

// Closes whatever a test left open.
class FileChannels : public testing::Test {
protected:
    void SetUp() override { QVServicesCreate(); }
    // Empties both tables, so that no channel and no long-running child such as "sleep 30" reaches
    // the next test. Two tests also call it between their cases, and the framework then calls it
    // once more, so it has to work on tables that are already empty.
    void TearDown() override
    {
        while (QVOpenFiles.count != 0) QVOpenItemTableRemoveAt(QVOpenFiles, QVOpenFiles.count - 1);
        QVServicesKillAllProcesses();
    }

    // The script's name for a file of the scratch folder, quoted.
    std::string File(const char* name) const { return Quoted(m_folder.Path(name)); }
    std::string Bytes(const char* name) const { return ReadBytes(m_folder.Path(name)); }
    void Put(const char* name, const std::string& bytes) const
    {
        WriteBytes(m_folder.Path(name), bytes);
    }

    // Destroyed with the fixture object, which is after TearDown. The channels are therefore
    // closed before their files are removed.
    ScratchFolder m_folder;
};

} // namespace

// Pins three rules. A text write turns a line feed into CR LF before it encodes, while a binary
// write keeps the single byte. Integer units go out with the high byte first, but real4 and real8
// with the low byte first: 1.5 is 3FC00000 as a real4 and is written 00 00 C0 3F. An encoding's
// name is accepted in either letter case, with or without its hyphen.
TEST_F(FileChannels, WritesAreByteExactByUnitAndEncoding)
{
    struct Case {
        const char* open_clause;
        const char* data;
        const char* unit;
        // Values too large for a unit keep their low bits: 300 is 12C in hex, so int1 writes 2C,
        // and 256 as uint1 writes 00. For uint8 the value -2 is cut to 32 bits and then widened
        // with zeros, where int8 extends the sign through all eight bytes.
        const char* bytes;
    } cases[] = {
        { "for write", "\"a\" & return & \"b\"", "", "61 0D 0A 62" },
        { "for text write", "\"a\" & cr & \"b\"", "", "61 0D 0A 62" },
        { "for binary write", "\"a\" & return & \"b\"", "", "61 0A 62" },
        { "for \"UTF-16LE\" text write", "\"ab\"", "", "61 00 62 00" },
        { "for \"utf16be\" text write", "\"ab\"", "", "00 61 00 62" },
        { "for \"utf32le\" text write", "\"a\"", "", "61 00 00 00" },
        { "for \"utf-32BE\" text write", "\"a\"", "", "00 00 00 61" },
        { "for \"utf8\" text write", "\"a\" & return", " as line", "61 0D 0A" },
        { "for binary write", "\"1,-2\"", " as int8",
            "00 00 00 00 00 00 00 01 FF FF FF FF FF FF FF FE" },
        { "for binary write", "\"1,-2\"", " as uint8",
            "00 00 00 00 00 00 00 01 00 00 00 00 FF FF FF FE" },
        { "for binary write", "\"-1,300\"", " as int1", "FF 2C" },
        { "for binary write", "\"255,256\"", " as uint1", "FF 00" },
        { "for binary write", "\"-2\"", " as int2", "FF FE" },
        { "for binary write", "\"65535\"", " as uint2", "FF FF" },
        { "for binary write", "\"-2\"", " as int4", "FF FF FF FE" },
        { "for binary write", "\"4294967295\"", " as uint4", "FF FF FF FF" },
        { "for binary write", "\"1.5\"", " as real4", "00 00 C0 3F" },
        { "for binary write", "\"1.5\"", " as real8", "00 00 00 00 00 00 F8 3F" },
    };
    for (const Case& test : cases) {
        ScriptRun run = RunScript("open file " + File("w") + " " + test.open_clause + "\n"
            + "write " + test.data + " to file " + File("w") + test.unit + "\n"
            + "close file " + File("w"));
        EXPECT_EQ(run.status, kQVExecStatusNormal) << test.open_clause << run.errors;
        // The same name is used for every case, so this also relies on "for write" emptying the
        // file that the previous case left.
        EXPECT_EQ(Hex(Bytes("w")), test.bytes) << test.open_clause << " " << test.data << test.unit;
    }
}

// Items are converted and written one after the other, so the 1 is already out as 00 01 when "x"
// turns out not to be a number. The write is not undone.
TEST_F(FileChannels, ABinaryWriteOfANonNumberStopsWithTheItemsBeforeItWritten)
{
    ScriptRun run = RunScript("open file " + File("w") + " for binary write\n"
        + "write \"1,x\" to file " + File("w") + " as int2");
    EXPECT_EQ(run.status, kQVExecStatusError);
    EXPECT_NE(run.errors.find("222"), std::string::npos) << run.errors;
    // The error ended the first handler with the channel still open. A second run closes it, so
    // that the bytes are on disk before they are compared.
    RunScript("close file " + File("w"));
    EXPECT_EQ(Hex(Bytes("w")), "00 01");
}

// Each list is written and read back in the same unit. Integers return as they were; reals return
// with six decimals, so 1.5 comes back as 1.500000.
TEST_F(FileChannels, BinaryReadsMirrorBinaryWrites)
{
    struct Case {
        const char* unit;
        const char* values;
        const char* read_back;
    } cases[] = {
        { "int1", "-1,2", "-1,2" },
        { "uint1", "255,1", "255,1" },
        { "int2", "-2,300", "-2,300" },
        { "uint2", "65535", "65535" },
        { "int4", "-5,70000", "-5,70000" },
        { "uint4", "4294967295", "4294967295" },
        { "int8", "-2,7", "-2,7" },
        { "uint8", "4294967295", "4294967295" },
        { "real4", "1.5", "1.500000" },
        { "real8", "-0.25", "-0.250000" },
    };
    for (const Case& test : cases) {
        // One value more than there are commas. With no comma, find gives npos, the largest
        // size_t, and adding 1 wraps it to 0, which selects the plain 1. For "-1,2" find gives 2,
        // so the test is 3 != 0 and the count is one comma plus one, 2.
        std::string count = std::to_string(1 + std::string(test.values).find(',') != 0
                ? std::count(test.values, test.values + strlen(test.values), ',') + 1
                : 1);
        ScriptRun run = RunScript("open file " + File("n") + " for binary write\n"
            + "write " + Quoted(test.values) + " to file " + File("n") + " as " + test.unit + "\n"
            + "close file " + File("n") + "\n"
            + "open file " + File("n") + " for binary read\n"
            + "read from file " + File("n") + " for " + count + " " + test.unit + "\n"
            + "put it");
        EXPECT_EQ(run.output, test.read_back) << test.unit << run.errors;
        // The count takes the file's last byte, yet the result stays empty: "eof" is reported when
        // a read asks for more than there is, not when it stops exactly at the end.
        EXPECT_EQ(run.result, "") << test.unit;
        RunScript("close file " + File("n"));
    }
}

TEST_F(FileChannels, FixedUnitsPastTheEndComeFromZeroBytes)
{
    // Four bytes for a read of three int2 values: 00 01 gives 1, FF FF gives -1, and the third
    // value has no bytes left and comes out as 0, with "eof" in the result. The explicit length is
    // needed because the literal starts with a zero byte.
    Put("n", std::string("\x00\x01\xFF\xFF", 4));
    ScriptRun run = RunScript("open file " + File("n") + " for binary read\n"
        + "read from file " + File("n") + " for 3 int2\nput it");
    EXPECT_EQ(run.output, "1,-1,0");
    EXPECT_EQ(run.result, "eof");
    Put("m", "\x80\x7F");
    run = RunScript("open file " + File("m") + " for binary read\n"
        + "read from file " + File("m") + " for 2 uint1\nput it");
    EXPECT_EQ(run.output, "128,127");
}

// Bytes that may hold zero bytes, from a literal.
template<size_t size> std::string B(const char (&text)[size])
{
    // The array size counts the terminating zero, so one is taken off. Building the string from
    // the pointer alone would stop at the first zero byte, which for most of the UTF-16 and UTF-32
    // cases is in the first few bytes.
    return std::string(text, size - 1);
}

TEST_F(FileChannels, TextReadsByUnitAndEncoding)
{
    struct Case {
        std::string bytes;
        // Either empty or a quoted name with a space after it, because it is pasted directly
        // before "text read".
        const char* encoding;
        const char* read;
        // The expected text in UTF-8, with every line end, CR LF, CR or LF, reduced to one line
        // feed. Bad UTF-8 is seen in three forms: C3 before C3 A9 becomes U+FFFD and the next
        // character survives; a cut-off E2 82 becomes one U+FFFD; stray 80 and FF bytes are
        // dropped, so the first character is "a".
        std::string it;
        // "eof" when the data ran out before the count or the delimiter was met. A unit that the
        // channel cannot read, such as paragraphs, or code units once an encoding is named, gives
        // "error reading file" and leaves "it" empty.
        const char* result;
    } cases[] = {
        { B("ab\r\ncd"), "", "for 1 line", B("ab\n"), "" },
        { B("ab\rcd"), "", "for 1 line", B("ab\n"), "" },
        { B("ab\ncd"), "", "for 2 lines", B("ab\ncd"), "eof" },
        { B("  ab  cd  ef"), "", "for 2 words", B("  ab  cd "), "" },
        { B("a,b,c"), "", "for 2 items", B("a,b,"), "" },
        { B("abcXYZdef"), "", "until \"XYZ\"", B("abcXYZ"), "" },
        { B("abc"), "", "until \"q\"", B("abc"), "eof" },
        { B("e\xCC\x81x"), "\"utf8\" ", "for 2 chars", B("e\xCC\x81x"), "" },
        { B("e\xCC\x81x"), "\"utf8\" ", "for 2 codepoints", B("e\xCC\x81"), "" },
        { B("\xC3\xC3\xA9"), "\"utf8\" ", "for 2 chars", B("\xEF\xBF\xBD\xC3\xA9"), "" },
        { B("\x80\xFF" "a"), "\"utf8\" ", "for 1 char", B("a"), "" },
        { B("\xE2\x82"), "\"utf8\" ", "for 1 char", B("\xEF\xBF\xBD"), "" },
        { B("a\0\r\0\n\0b\0"), "\"utf16le\" ", "for 1 line", B("a\n"), "" },
        { B("a\0\r\0b\0"), "\"utf16le\" ", "for 1 line", B("a\n"), "" },
        { B("\xD8\x3D\xDE\x00"), "\"utf16be\" ", "for 1 char", B("\xF0\x9F\x98\x80"), "" },
        { B("\0\x01\xF6\0"), "\"utf32be\" ", "for 1 codepoint", B("\xF0\x9F\x98\x80"), "" },
        { B("\0\0\0\r\0\0\0\n\0\0\0x"), "\"utf32be\" ", "for 1 line", B("\n"), "" },
        { B("ab"), "", "for 2 codeunits", B("ab"), "" },
        { B("ab"), "\"utf8\" ", "for 2 codeunits", B(""), "error reading file" },
        { B("ab"), "", "for 1 paragraph", B(""), "error reading file" },
        { B("abc"), "", "until eof", B("abc"), "eof" },
        { B(""), "", "until eof", B(""), "eof" },
    };
    int index = 0;
    for (const Case& test : cases) {
        // A new name for each case, because the channel being read is not closed before the next
        // case starts.
        std::string name = "t" + std::to_string(index++);
        Put(name.c_str(), test.bytes);
        std::string open = "open file " + File(name.c_str()) + " for " + test.encoding
            + "text read\n";
        std::string read = "read from file " + File(name.c_str()) + " " + test.read + "\n";
        // "it" is carried out through a UTF-8 file instead of the message output, so that it can
        // be compared byte by byte, line ends and replacement characters included.
        ScriptRun run = RunScript(open + read + "open file " + File("out")
            + " for \"utf8\" text write\n" + "write it to file " + File("out") + "\n"
            + "close file " + File("out"));
        EXPECT_EQ(run.status, kQVExecStatusNormal) << test.read << run.errors;
        std::string it = Bytes("out");
        // The write turned each line feed into CR LF.
        for (size_t at = it.find("\r\n"); at != std::string::npos; at = it.find("\r\n", at))
            it.erase(at, 1);
        EXPECT_EQ(Hex(it), Hex(test.it)) << test.encoding << test.read;
        // The write of "it" cleared the result: read once more for it.
        run = RunScript(open + read);
        EXPECT_EQ(run.result, test.result) << test.encoding << test.read;
    }
}

TEST_F(FileChannels, ATextReadKeepsTheByteOrderMarkAsText)
{
    // The mark tells the encoding, and its bytes come back as U+FEFF.
    struct Case {
        // Opened without a named encoding. FF FE 00 00 has to be recognized as UTF-32 before FF FE
        // is taken as UTF-16, since the longer mark begins with the shorter one; the fourth case
        // fails otherwise.
        std::string bytes;
        const char* output;
    } cases[] = {
        { B("\xEF\xBB\xBFhi"), "65279,hi" },
        { B("\xFF\xFEh\0i\0"), "65279,hi" },
        { B("\xFE\xFF\0h\0i"), "65279,hi" },
        { B("\xFF\xFE\0\0h\0\0\0i\0\0\0"), "65279,hi" },
        { B("\0\0\xFE\xFF\0\0\0h\0\0\0i"), "65279,hi" },
        { B("hi!"), "104,i!" },
    };
    for (const Case& test : cases) {
        Put("m", test.bytes);
        // Three characters cover the mark, "h" and "i". The first is printed as a number, 65279
        // being U+FEFF, because the mark itself cannot be seen in a message. Without a mark the
        // same read gives "104,i!".
        ScriptRun run = RunScript("open file " + File("m") + " for read\n"
            + "read from file " + File("m") + " for 3 chars\n"
            + "put codepointToNum(char 1 of it) & \",\" & char 2 to -1 of it");
        EXPECT_EQ(run.output, test.output) << Hex(test.bytes) << run.errors;
    }
}

TEST_F(FileChannels, ReadsSplitAtAnyBoundaryGiveTheWholeText)
{
    // e with a combining acute, a surrogate pair, a CR LF and a plain letter.
    struct Case {
        // One text in four encodings, with the places where a read could wrongly stop: between a
        // letter and its accent, inside a surrogate pair, and between CR and LF.
        const char* encoding;
        std::string bytes;
    } cases[] = {
        { "\"utf8\"", B("e\xCC\x81\xF0\x9F\x98\x80\r\nz") },
        { "\"utf16le\"", B("e\0\x01\x03\x3D\xD8\x00\xDE\r\0\n\0z\0") },
        { "\"utf16be\"", B("\0e\x03\x01\xD8\x3D\xDE\x00\0\r\0\n\0z") },
        { "\"utf32le\"", B("e\0\0\0\x01\x03\0\0\x00\xF6\x01\0\r\0\0\0\n\0\0\0z\0\0\0") },
    };
    // Characters: e+acute, the pair, the line end, z.
    for (const Case& test : cases) {
        Put("s", test.bytes);
        // Reads the first one to four characters, then the rest. To know that a character has
        // ended, the reader must look at what follows it, and what it looked at has to be there
        // for the next read. With first at 4 the second read finds nothing and must add nothing.
        for (int first = 1; first <= 4; first++) {
            ScriptRun run = RunScript("open file " + File("s") + " for " + test.encoding
                + " text read\n" + "open file " + File("o") + " for \"utf8\" text write\n"
                + "read from file " + File("s") + " for " + std::to_string(first) + " chars\n"
                + "write it to file " + File("o") + "\n" + "read from file " + File("s")
                + " until eof\n" + "write it to file " + File("o") + "\n"
                + "close file " + File("o"));
            EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
            EXPECT_EQ(Hex(Bytes("o")), Hex(B("e\xCC\x81\xF0\x9F\x98\x80\r\nz")))
                << test.encoding << " first " << first;
        }
        // One character at a time, the look-ahead carried between reads.
        ScriptRun run = RunScript("open file " + File("s") + " for " + test.encoding
            + " text read\n" + "open file " + File("o") + " for \"utf8\" text write\n"
            + "read from file " + File("s") + " for 1 char\nwrite it to file " + File("o") + "\n"
            + "read from file " + File("s") + " for 1 char\nwrite it to file " + File("o") + "\n"
            + "read from file " + File("s") + " for 1 line\nwrite it to file " + File("o") + "\n"
            + "read from file " + File("s") + " for 1 char\nwrite it to file " + File("o") + "\n"
            + "close file " + File("o"));
        // After the first two characters the third read asks for a line and gets just the line
        // end, so changing the unit between reads must not lose the look-ahead either.
        EXPECT_EQ(Hex(Bytes("o")), Hex(B("e\xCC\x81\xF0\x9F\x98\x80\r\nz"))) << test.encoding;
    }
}

TEST_F(FileChannels, PositionsOfReadsWritesAndSeeks)
{
    Put("p", "0123456789abcdefghij");
    struct Case {
        const char* script;
        // The positions follow different rules. "seek to 5" and then 2 more reaches the byte "7",
        // counting from zero, while "read at 1" starts with the first byte. "write at 2" counts
        // from zero again: XY replaces "2" and "3", giving 01XY4. Negative numbers count back from
        // the end, so -3 starts at "h". The last case shows reads and writes sharing one position:
        // 012 is read, "-" replaces "3", and the next read gives 45.
        const char* output;
    } cases[] = {
        { "seek to -10 in file F\nread from file F for 3 chars\nput it", "abc" },
        { "seek to 5 in file F\nseek rel 2 in file F\nread from file F for 1 char\nput it", "7" },
        { "seek to eof in file F\nread from file F for 1 char\nput it", "" },
        { "read from file F at 1 for 2 chars\nput it", "01" },
        { "read from file F at -3 for 5 chars\nput it", "hij" },
        { "read from file F at eof for 1 char\nput it", "" },
        { "read from file F for 2 chars\nread from file F for 2 chars\nput it", "23" },
        { "write \"XY\" to file F at 2\nread from file F at 1 for 5 chars\nput it", "01XY4" },
        { "write \"!\" to file F at eof\nread from file F at -2 until eof\nput it", "j!" },
        { "write \"ZZ\" to file F at -2\nread from file F at -3 until eof\nput it", "hZZ" },
        { "read from file F for 3 chars\nwrite \"-\" to file F\nread from file F for 2 chars\n"
          "put it",
            "45" },
    };
    for (const Case& test : cases) {
        Put("p", "0123456789abcdefghij");
        std::string script = test.script;
        for (size_t at = script.find(" F"); at != std::string::npos; at = script.find(" F", at))
            script.replace(at, 2, " " + File("p"));
        // Update mode permits reading and writing on one channel and keeps the file's content,
        // which all of these cases need.
        ScriptRun run = RunScript("open file " + File("p") + " for binary update\n" + script);
        EXPECT_EQ(run.output, test.output) << test.script << run.errors;
        RunScript("close file " + File("p"));
    }
    // What the last case left: one byte replaced in place, with the length unchanged.
    EXPECT_EQ(Bytes("p"), "012-456789abcdefghij");
}

// None of these statements stops the script: the status is normal and the message is in the
// result. Opening an open file again is accepted with an empty result, and so is closing a file
// with "close driver".
TEST_F(FileChannels, MessagesInTheResult)
{
    Put("r", "abc");
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        { "open file R for neither", "can't open that file" },
        { "open file R for read\nopen file R for read", "" },
        { "open file \"/nonexistent/folder/x\" for read", "can't open that file" },
        { "close file R", "file is not open" },
        { "open file R for read\nclose driver R", "" },
        { "open file R for read\nwrite \"x\" to file R", "file is not open for write" },
        { "open file R for append\nread from file R for 1 char", "file is not open for read" },
        { "open file R for write\nread from file R for 1 char", "file is not open for read" },
        { "write \"x\" to file R", "file is not open for write" },
        { "open file R for read\nread from file R at \"x\" for 1 char", "error seeking in file" },
        { "close process \"never-opened\"", "process is not open" },
        { "write \"x\" to process \"never-opened\"", "process is not open for write" },
        { "read from process \"never-opened\" for 1 line", "process is not open for read" },
    };
    for (const Case& test : cases) {
        // Written again each time because the case that opens the file for write empties it.
        Put("r", "abc");
        std::string script = test.script;
        for (size_t at = script.find(" R"); at != std::string::npos; at = script.find(" R", at))
            script.replace(at, 2, " " + File("r"));
        ScriptRun run = RunScript(script);
        EXPECT_EQ(run.status, kQVExecStatusNormal) << test.script << run.errors;
        EXPECT_EQ(run.result, test.result) << test.script;
        // Closes what the case opened. Several scripts leave their file open, and the next case
        // could then find a channel where it expects none.
        TearDown();
    }
    // Names are exact: the same path in other letter case is not open.
    std::string upper = m_folder.Path("r");
    // The last letter of the path is the file's one-letter name, so this differs from the open
    // channel in letter case alone.
    upper.back() = 'R';
    ScriptRun run = RunScript("open file " + File("r") + " for read\nclose file " + Quoted(upper));
    EXPECT_EQ(run.result, "file is not open");
}

// In contrast to the messages in the result, these stop the handler with an error status. An
// encoding that is known but not accepted here ("ascii") and one that is not known at all have
// separate numbers, and so have a bad position and a seek in a file that is not open.
TEST_F(FileChannels, ErrorsOfTheStatements)
{
    Put("r", "abc");
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        { "open file R for \"ascii\" text read", "843" },
        { "open file R for \"klingon\" text read", "842" },
        { "seek to \"abc\" in file R", "522" },
        { "seek to 1 in file \"never-opened\"", "523" },
    };
    for (const Case& test : cases) {
        std::string script = test.script;
        for (size_t at = script.find(" R"); at != std::string::npos; at = script.find(" R", at))
            script.replace(at, 2, " " + File("r"));
        // The file is opened first, so that the seek to "abc" fails on its position and not on a
        // missing channel.
        ScriptRun run = RunScript("open file " + File("r") + " for read\n" + script);
        EXPECT_EQ(run.status, kQVExecStatusError) << test.script;
        EXPECT_NE(run.errors.find(test.error), std::string::npos) << test.script << run.errors;
        TearDown();
    }
}

// Follows one child through three runs. The line comes back before the child's input is closed,
// which shows that the write is not held back until then. The eof character ends the child's
// input, and "lost" after it is dropped: the later read gives "bye" alone.
TEST_F(FileChannels, AProcessOpenForUpdateTalksThroughItsPipes)
{
    ScriptRun run = RunScript("open process \"cat\" for update\n"
                              "write \"hello\" & return to process \"cat\"\n"
                              "read from process \"cat\" for 1 line in 5 seconds\nput it & \"/\"\n"
                              "write \"bye\" & eof & \"lost\" to process \"cat\"\n",
        Clock::Real);
    EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
    EXPECT_EQ(run.output, "hello|/");
    // The end of transmission closed the child's input and left it readable.
    uint32_t index = 0;
    ASSERT_TRUE(QVOpenEntryFindByName(
        QVOpenProcesses.entries, QVOpenProcesses.count, QVNAME("cat"), index));
    // The entry changes from update to read instead of being removed, because the child may still
    // have output to deliver.
    EXPECT_EQ(QVOpenProcesses.entries[index].mode, kQVScriptOpenRead);
    EXPECT_EQ(QVOpenProcesses.entries[index].output_stream, nullptr);
    // With its input closed, cat ends after echoing "bye". Reading until eof can finish for that
    // reason; with the input still open it would wait until the time limit.
    run = RunScript("read from process \"cat\" until eof in 5 seconds\nput it", Clock::Real);
    EXPECT_EQ(run.output, "bye");
    EXPECT_EQ(run.result, "eof");
    run = RunScript("write \"x\" to process \"cat\"");
    EXPECT_EQ(run.result, "process is not open for write");
}

// Uses the test clock, so the waits do not take real time. A read that times out leaves the
// process in the table, which is why opening it again is refused; killing it by name takes it out.
TEST_F(FileChannels, AProcessThatWritesNothingTimesOutAfterWholeWaits)
{
    ScriptRun run = RunScript("open process \"sleep 30\" for read\n"
                              "read from process \"sleep 30\" for 1 line in 500 milliseconds");
    EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
    EXPECT_EQ(run.result, "timed out");
    run = RunScript("open process \"sleep 30\" for read");
    EXPECT_EQ(run.result, "process is already open");
    run = RunScript("kill process \"sleep 30\"");
    EXPECT_EQ(run.result, "");
    uint32_t index = 0;
    EXPECT_FALSE(QVOpenProcessFind(QVNAME("sleep 30"), index));
}

TEST_F(FileChannels, AProcessForWriteSeesItsInputEndWhenClosed)
{
    // The child writes its input to this file, so the file's content shows what reached it through
    // the pipe. The command needs quotes inside, and the script builds them with the quote
    // constant, having no escape for them.
    std::string target = m_folder.Path("copy");
    ScriptRun run = RunScript("put \"sh -c \" & quote & \"cat > " + target
        + "\" & quote into tCommand\n" + "open process tCommand for write\n"
        + "write \"a\" & return & \"b\" to process tCommand\n" + "close process tCommand");
    EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
    EXPECT_EQ(run.result, "");
    // The record stays until the ended process is reaped.
    for (int wait = 0; wait < 200 && Bytes("copy").size() < 4; wait++) usleep(10000);
    // The child finishes after the close statement has returned, hence the wait of up to two
    // seconds for four bytes. A line feed goes to a process as CR LF, as in a text file.
    EXPECT_EQ(Bytes("copy"), "a\r\nb");
}

TEST_F(FileChannels, AProcessForReadEndsWithItsOutputAndIsReaped)
{
    // The script receives a backslash and an "n", which it passes on unchanged; printf turns them
    // into the line feed. Five lines are asked for and two arrive, so the read ends with "eof" and
    // the entry is gone afterwards.
    ScriptRun run = RunScript("open process \"printf one\\ntwo\" for read\n"
                              "read from process \"printf one\\ntwo\" for 5 lines in 5 seconds\n"
                              "put it",
        Clock::Real);
    EXPECT_EQ(run.output, "one|two");
    EXPECT_EQ(run.result, "eof");
    uint32_t index = 0;
    EXPECT_FALSE(QVOpenProcessFind(QVNAME("printf one\\ntwo"), index));
}

// A number is looked up among the engine's own children before any signal is sent. If it were
// passed on directly, signal 9 to the test's own id would end the whole test program.
TEST_F(FileChannels, KillingByNumberSignalsOnlyTheEnginesOwnProcesses)
{
    // A number not in the table, and the engine's own id, are left alone.
    ScriptRun run = RunScript("kill process \"1\"");
    EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
    run = RunScript("kill 9 process \"" + std::to_string(getpid()) + "\"");
    EXPECT_EQ(run.status, kQVExecStatusNormal) << run.errors;
    run = RunScript("open process \"sleep 30\" for read");
    // Stops here if the open failed, since the next line reads the first entry.
    ASSERT_EQ(QVOpenProcesses.count, 1);
    std::string id = std::to_string(QVOpenProcesses.entries[0].process_id);
    // The number takes the place of the name, and this time it belongs to a child in the table.
    run = RunScript("kill process \"" + id + "\"");
    for (int wait = 0; wait < 100 && QVOpenProcesses.count != 0; wait++) {
        usleep(10000);
        QVOpenProcessReap();
    }
    // The entry goes when the ended child is reaped, not when the signal is sent, so the loop
    // above gives it up to a second.
    EXPECT_EQ(QVOpenProcesses.count, 0);
}

TEST_F(FileChannels, AnEndedProcessWithUnreadOutputKeepsOnlyItsOwnEntry)
{
    RunScript("open process \"printf abc\" for read\nopen process \"true\" for read");
    ASSERT_EQ(QVOpenProcesses.count, 2);
    // Both end at once; only the first leaves output behind.
    usleep(300000);
    // Both children have ended by now. The one with unread output keeps its process id, and its
    // output can still be read; the other has its id set to zero while its record keeps its place
    // in the table, so the index of the first is not disturbed.
    QVServicesCheckProcesses();
    EXPECT_NE(QVOpenProcesses.entries[0].process_id, 0u);
    EXPECT_EQ(QVOpenProcesses.entries[1].process_id, 0u);
    ScriptRun run = RunScript("read from process \"printf abc\" for 3 chars\nput it");
    EXPECT_EQ(run.output, "abc");
}

namespace {

std::u16string g_openedFile;
// What the hook answers to an open. Windows' ShellExecute reports success with a value above 32,
// so 33 stands for a successful open; the test later sets 31 for a refusal.
intptr_t g_openAnswer = 33;

intptr_t RecordOpen(const char16_t*, const char16_t* file)
{
    g_openedFile = file;
    return g_openAnswer;
}

std::string Narrow(const std::u16string& text)
{
    std::string bytes;
    // A unit outside ASCII becomes "?", so a character that should have been percent-encoded shows
    // up as a mismatch.
    for (char16_t unit : text) bytes += unit < 0x80 ? char(unit) : '?';
    return bytes;
}

} // namespace

TEST_F(FileChannels, LaunchedUrlsArePercentEncodedUnlessTheyAreFileUrls)
{
    struct Case {
        std::string url;
        // Spaces, quotes and angle brackets are encoded, while the characters that divide a URL,
        // such as ? = & ( ) and #, stay. The "file:" prefix is matched in any letter case and
        // leaves the rest alone, space included.
        const char* opened;
    } cases[] = {
        { "a b", "a%20b" },
        { "http://x/?q=1&r=(2)#top", "http://x/?q=1&r=(2)#top" },
        { "a\"b<c>", "a%22b%3Cc%3E" },
        { "caf\xE9", "caf%E9" },
        { "FILE:/a b", "FILE:/a b" },
    };
    QVWin32SetShellOpenHook(RecordOpen);
    for (const Case& test : cases) {
        QVAutoString url;
        // Made from native bytes, not from UTF-8, so the accented letter is the single byte E9 and
        // is expected as %E9.
        ASSERT_TRUE(QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(test.url.data()), uint32_t(test.url.size()),
            url.Out()));
        QVExecContext context;
        // Emptied before each call, so that a launch that never reached the hook cannot pass on
        // the text of the case before.
        g_openedFile.clear();
        QVFilesExecLaunchUrl(context, url);
        EXPECT_EQ(Narrow(g_openedFile), test.opened) << test.url;
        EXPECT_EQ(ResultText(), "");
    }
    // A refused open leaves the platform's message.
    g_openAnswer = 31;
    QVExecContext context;
    QVFilesExecLaunchUrl(context, kQVEmptyString);
    EXPECT_EQ(ResultText(), "no association");
    // The answer and the hook outlive this test, so both are put back for the ones that follow.
    g_openAnswer = 33;
    QVWin32SetShellOpenHook(nullptr);
}
