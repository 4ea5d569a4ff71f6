// The built-in foreign table: its rows against the list of the functions in
// index order, the images' foreign handlers against the C signatures of the
// entries they bind, entries that no layer filled, and the built-in modules
// usable after start-up.

#include "QVModulesTable.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ErrorMessage()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return "";
    char* bytes;
    uint32_t length;
    std::string text;
    if (QVStringConvertToUTF8(QVErrorGetMessage(error), &bytes, &length)) {
        text.assign(bytes, length);
        QVMemoryDeallocate(bytes);
    }
    QVValueRelease(error);
    return text;
}

TEST(ModulesTable, RowsFollowTheListOfFunctions)
{
    std::ifstream names(QV_MODULES_NAMES_FILE);
    ASSERT_TRUE(names.good());
    uint32_t index;
    std::string name;
    uint32_t count = 0;
    while (names >> index >> name) {
        ASSERT_EQ(index, count);
        ASSERT_NE(QVModulesGetForeignEntryName(index), nullptr);
        EXPECT_EQ(name, QVModulesGetForeignEntryName(index)) << "entry " << index;
        count++;
    }
    EXPECT_EQ(count, uint32_t(kQVModulesForeignTableCount));
    EXPECT_EQ(QVModulesGetForeignEntryName(kQVModulesForeignTableCount), nullptr);

    // The table is as long as the list, with its null end after it.
    const QVScriptForeignTableEntry* table = QVModulesGetForeignTable();
    for (uint32_t i = 0; i < kQVModulesForeignTableCount; i++)
        EXPECT_NE(table[i], nullptr) << "entry " << i;
    EXPECT_EQ(table[kQVModulesForeignTableCount], nullptr);
}

// Widths of the rows the handlers of loops and errors depend on, and of the
// library's own forms of each class.
TEST(ModulesTable, EntriesStoreResultsByWidth)
{
    struct {
        uint32_t index;
        QVModulesForeignEntryWidth width;
    } rows[] = {
        { 0, kQVModulesForeignEntryWord },
        { 14, kQVModulesForeignEntryByte },
        { 16, kQVModulesForeignEntryDouble },
        { 18, kQVModulesForeignEntryDouble },
        { 19, kQVModulesForeignEntryNone },
        { 34, kQVModulesForeignEntryUnfilled },
        { 435, kQVModulesForeignEntryNone },
        { 491, kQVModulesForeignEntryWord },
        { 599, kQVModulesForeignEntryWord },
        { 768, kQVModulesForeignEntryPassThrough },
        { 793, kQVModulesForeignEntryByte },
    };
    for (const auto& row : rows)
        EXPECT_EQ(QVModulesGetForeignEntryWidth(row.index), row.width) << "entry " << row.index;

    // Entry 16 adds two doubles into a double result.
    double counter = 1.5, step = 0.25, result = 0;
    void* arguments[2] = { &counter, &step };
    QVModulesGetForeignTable()[16](&result, arguments);
    EXPECT_EQ(result, 1.75);

    // A boolean result is one byte; the bytes after it stay as they were.
    uint32_t count = 2;
    uint32_t* address = &count;
    void* counted[1] = { &address };
    uint8_t stored[4] = { 0xAA, 0xAA, 0xAA, 0xAA };
    QVModulesGetForeignTable()[14](stored, counted);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 0xAA);
    EXPECT_EQ(count, 1u);
}

TEST(ModulesTable, UnfilledEntriesFailNamingTheirIndex)
{
    EXPECT_FALSE(QVModulesIsForeignEntryFilled(317));
    void* result = nullptr;
    QVModulesGetForeignTable()[317](&result, nullptr);
    EXPECT_EQ(ErrorMessage(), "built-in foreign entry 317 is not available");

    // A layer above fills its range; the range must lie inside the table.
    static bool s_called = false;
    QVScriptForeignTableEntry entry = [](void*, void**) { s_called = true; };
    ASSERT_TRUE(QVModulesInstallForeignEntries(317, &entry, 1));
    EXPECT_TRUE(QVModulesIsForeignEntryFilled(317));
    QVModulesGetForeignTable()[317](&result, nullptr);
    EXPECT_TRUE(s_called);
    EXPECT_FALSE(QVModulesInstallForeignEntries(794, &entry, 2));
    EXPECT_FALSE(QVModulesInstallForeignEntries(10, &entry, 1));
    EXPECT_EQ(QVModulesGetForeignTable()[795], nullptr);
}

// The letter of a handler type's parameter or result, as the entry's C
// signature writes it.
char LetterOf(const std::string& mode, const std::string& type)
{
    if (mode == "out" || mode == "inout") return 'p';
    if (type == "undefined") return 'v';
    if (type == "bool") return 'b';
    if (type == "sint") return 'i';
    if (type == "uint") return 'u';
    if (type == "double") return 'd';
    if (type == "float") return 'f';
    return 'r';
}

// Every numeric binding of every library image binds an entry whose C
// signature agrees with the handler type: as many arguments, out and inout
// ones by address, and the same widths.
TEST(ModulesTable, ImageBindingsAgreeWithTheirEntries)
{
    static const char* const kImages[] = { "foreign", "arithmetic", "logic", "bitwise", "math",
        "mathfoundation", "string", "char", "codeunit", "byte", "binary", "list", "array", "sort",
        "system", "file", "date", "stream", "type", "typeconvert", "java", "unittestimpl" };
    std::regex handler(R"re(^foreign handler (\S+?)\((.*)\) returns (.+?) binding "(\d+)"$)re");
    std::regex type(R"re(^type (\S+) is foreign "(\d+)"$)re");
    uint32_t bindings = 0;
    for (const char* image : kImages) {
        std::ifstream source(std::string(QV_MODULES_IMAGE_DIR) + "/" + image + ".kasm");
        ASSERT_TRUE(source.good()) << image;
        std::string line;
        while (std::getline(source, line)) {
            std::smatch match;
            if (std::regex_match(line, match, type)) {
                uint32_t index = uint32_t(std::stoul(match[2]));
                EXPECT_STREQ(QVModulesGetForeignEntrySignature(index), "r:") << line;
                bindings++;
                continue;
            }
            if (!std::regex_match(line, match, handler)) continue;
            uint32_t index = uint32_t(std::stoul(match[4]));
            std::string expected(1, LetterOf("in", match[3]));
            expected += ':';
            std::stringstream parameters(match[2]);
            std::string parameter;
            while (std::getline(parameters, parameter, ',')) {
                std::stringstream words(parameter);
                std::string mode, name, as, declared, rest;
                words >> mode >> name >> as >> declared;
                if (declared == "optional") words >> declared;
                expected += LetterOf(mode, declared);
            }
            const char* signature = QVModulesGetForeignEntrySignature(index);
            ASSERT_NE(signature, nullptr) << image << ": " << line;
            EXPECT_EQ(expected, signature)
                << image << ": " << line << " binds " << QVModulesGetForeignEntryName(index);
            bindings++;
        }
    }
    EXPECT_GT(bindings, 300u);
}

TEST(ModulesTable, LibraryModulesAreUsableAfterStartUp)
{
    static const char* const kModules[] = { "com.tarnwick.foreign", "com.tarnwick.arithmetic",
        "com.tarnwick.logic", "com.tarnwick.bitwise", "com.tarnwick.math",
        "com.tarnwick.mathfoundation", "com.tarnwick.string", "com.tarnwick.char",
        "com.tarnwick.codeunit", "com.tarnwick.byte", "com.tarnwick.binary", "com.tarnwick.list",
        "com.tarnwick.array", "com.tarnwick.sort", "com.tarnwick.system", "com.tarnwick.file",
        "com.tarnwick.date", "com.tarnwick.stream", "com.tarnwick.type", "com.tarnwick.typeconvert",
        "com.tarnwick.java", "com.tarnwick.objc", "com.tarnwick.assert",
        "com.tarnwick.unittest.__impl", "com.tarnwick.unittest" };
    for (const char* name : kModules) {
        QVScriptModuleRef module = nullptr;
        ASSERT_TRUE(QVScriptLookupModule(QVNAME(name), &module)) << name;
        EXPECT_TRUE(QVScriptIsModuleUsable(module)) << name;
    }
}

} // namespace

namespace {

// The number forms of the arithmetic and comparisons are registered with
// the machine by the entries their handlers bind to, with the shape of their
// signatures; the integer, real and unary forms are not.
TEST(ModulesTable, NumberOperationsRegisteredByTheirEntries)
{
    const struct {
        uint32_t index;
        QVScriptNumberEntryShape shape;
    } rows[] = {
        { 437, kQVScriptNumberEntryUpdate }, // ExecAddNumberToNumber
        { 440, kQVScriptNumberEntryUpdate }, // ExecSubtractNumberFromNumber
        { 443, kQVScriptNumberEntryUpdateFirst }, // ExecMultiplyNumberByNumber
        { 446, kQVScriptNumberEntryUpdateFirst }, // ExecDivideNumberByNumber
        { 455, kQVScriptNumberEntryBinary }, // EvalNumberPlusNumber
        { 470, kQVScriptNumberEntryBinary }, // EvalNumberWrapNumber
        { 473, kQVScriptNumberEntryComparison }, // EvalNumberIsGreaterThanNumber
        { 488, kQVScriptNumberEntryComparison }, // EvalNotEqualToNumber
        { 435, 0 }, // ExecAddIntegerToInteger
        { 453, 0 }, // EvalIntegerPlusInteger
        { 454, 0 }, // EvalRealPlusReal
        { 449, 0 }, // EvalPlusNumber
        { 489, 0 }, // NumberFormattedAsString
    };
    const QVScriptForeignTableEntry* table = QVModulesGetForeignTable();
    for (const auto& row : rows) {
        const QVScriptNumberEntry* entry
            = QVScriptFindNumberEntry(reinterpret_cast<const void*>(table[row.index]));
        EXPECT_EQ(entry != nullptr ? entry->shape : 0, row.shape)
            << QVModulesGetForeignEntryName(row.index);
    }
    EXPECT_EQ(QVScriptFindNumberEntry(nullptr), nullptr);
}

} // namespace
