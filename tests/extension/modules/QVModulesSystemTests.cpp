// The system-facing modules through the module of calls: files in a folder
// of the test's own, the disk security hook, the date and time, streams, and
// a sort that asks a handler of the calling module.

#include "ModulesTestSupport.h"

#include "QVForeignLibraries.h"

#include "QVError.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVStream.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// Runs file, date, stream and sort handlers through the module of calls and compares their answers
// as text. Arguments are mostly written as literals, so a path goes through Quoted first; a stream
// has no literal here, so CallWithValues passes ready-made values instead. The disk access hook
// outlasts a single call, so the file test sets it back to null before it ends.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Calls with arguments that are values already.
std::string CallWithValues(const char* handler, std::vector<QVValueRef> values)
{
    QVValueRef result = nullptr;
    std::string text;
    if (QVScriptCallHandlerOfInstanceByName(
            ModulesTestCalls(), QVNAME(handler), values.data(), uint32_t(values.size()), &result))
        text = ModulesTestDescribe(result);
    else {
        QVErrorRef error = nullptr;
        QVErrorCatch(&error);
        // The message is described like any other string value, so it appears in double quotes
        // here, while the errors expected from ModulesTestCall have none.
        text = "error: " + (error != nullptr ? ModulesTestDescribe(QVErrorGetMessage(error)) : "");
        QVValueRelease(error);
    }
    // Only the result is released; the arguments still belong to the caller, which may use them
    // again.
    QVValueRelease(result);
    return text;
}

TEST(ModulesSystem, FilesAndFolders)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/qv-modules-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = folder;
    const std::string file = Quoted(base + "/a.bin");
    const std::string inner = Quoted(base + "/inner");
    EXPECT_EQ(ModulesTestCall("file_ExecSetContents", { "data:0102ff", file }), "nothing");
    EXPECT_EQ(ModulesTestCall("file_ExecGetContents", { file }), "data:0102ff");
    EXPECT_EQ(ModulesTestCall("file_CreateDirectory", { inner }), "nothing");
    EXPECT_EQ(
        ModulesTestCall("file_GetDirectoryEntries", { Quoted(base) }), "[\"a.bin\", \"inner\"]");
    EXPECT_EQ(ModulesTestCall("file_DeleteDirectory", { inner }), "nothing");
    // A file the test makes itself is deleted through the module.
    const std::string made = base + "/made.txt";
    std::FILE* stream = std::fopen(made.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(ModulesTestCall("file_DeleteFile", { Quoted(made) }), "nothing");
    EXPECT_EQ(access(made.c_str(), F_OK), -1);
    unlink((base + "/a.bin").c_str());
    EXPECT_EQ(ModulesTestCall("file_GetDirectoryEntries", { Quoted(base) }), "[]");
    // Searching backwards from position 0 can match only at the start, so this asks for an answer
    // that begins with "error: " and leaves the rest of the message open.
    EXPECT_NE(
        ModulesTestCall("file_ExecGetContents", { file }).rfind("error: ", 0), std::string::npos);

    // Where disk access is not allowed no file operation touches the disk.
    QVForeignSetCanAccessDiskCallback([] { return false; });
    const char* denied = "error: disk access not allowed";
    EXPECT_EQ(ModulesTestCall("file_ExecSetContents", { "data:01", file }), denied);
    EXPECT_EQ(ModulesTestCall("file_CreateDirectory", { inner }), denied);
    EXPECT_EQ(ModulesTestCall("file_GetDirectoryEntries", { Quoted(base) }), denied);
    QVForeignSetCanAccessDiskCallback(nullptr);
    // Both paths were removed before the hook was set, so finding either now would mean a refused
    // call had still created it. An empty folder is also what rmdir needs.
    EXPECT_EQ(access((base + "/a.bin").c_str(), F_OK), -1);
    EXPECT_EQ(access((base + "/inner").c_str(), F_OK), -1);
    rmdir(folder);
}

// The tests run with TZ=UTC: the local date is the universal one, offset 0.
TEST(ModulesSystem, DatesAndTime)
{
    std::string universal = ModulesTestCall("date_UniversalDate", {});
    std::string local = ModulesTestCall("date_LocalDate", {});
    std::time_t now = std::time(nullptr);
    std::tm fields;
    gmtime_r(&now, &fields);
    std::string year = "[" + std::to_string(fields.tm_year + 1900) + ", ";
    EXPECT_EQ(universal.rfind(year, 0), 0u) << universal;
    EXPECT_EQ(universal.substr(universal.size() - 4), ", 0]") << universal;
    // Nine characters hold the year and the start of the next element: "[2025, " takes seven,
    // leaving two. Later elements may change between the two calls and are not compared.
    EXPECT_EQ(local.substr(0, 9), universal.substr(0, 9));
    EXPECT_EQ(local.substr(local.size() - 4), ", 0]") << local;
    // atof gives 0 for text that does not start with a number, so an error answer fails the
    // comparison too.
    double seconds = std::atof(ModulesTestCall("date_UniversalTime", {}).c_str());
    EXPECT_NEAR(seconds, double(std::time(nullptr)), 5.0);
}

TEST(ModulesSystem, StreamsAndSortsByHandler)
{
    QVStreamRef input;
    ASSERT_TRUE(QVMemoryInputStreamCreate(reinterpret_cast<const uint8_t*>("x"), 1, &input));
    QVValueRef data = ModulesTestValue("data:41");
    EXPECT_EQ(CallWithValues("stream_WriteToStream", { data, input }),
        "error: \"stream is not writable\"");
    QVValueRelease(data);
    QVValueRelease(input);
    EXPECT_EQ(
        ModulesTestCall("stream_DefaultErrorStream", {}).rfind("error", 0), std::string::npos);

    // 3 and 3.0 compare as equal and keep the order they had in the input, so the expected text
    // also checks that the sort is stable.
    EXPECT_EQ(ModulesTestCall("loop_sortLaterFirst", { "[1, 3, 2, 3.0]" }), "[3, 3.0, 2, 1]");
    EXPECT_EQ(ModulesTestCall("loop_sortLaterFirst", { "[]" }), "[]");
    // Only a handler is asked to compare.
    EXPECT_EQ(ModulesTestCall("sort_SortListUsingHandler", { "[2, 1]", "\"later\"" }),
        "error: Value is not a handler");
    EXPECT_EQ(ModulesTestCall("sort_SortListUsingHandler", { "[2, 1]", "null" }),
        "error: Value is not a handler");
}

} // namespace
