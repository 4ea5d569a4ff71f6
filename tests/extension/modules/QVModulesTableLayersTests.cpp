// The built-in foreign table in a program that links every layer with
// built-in modules (canvas, engine, widget, browser, JavaScript host): each
// entry filled, the widths of all of them together, and every numeric
// binding of the layers' images against the C signature of its entry, and
// every built-in module usable after start-up.

#include "QVModulesTable.h"

#include "QVName.h"
#include "QVScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct Totals {
    uint32_t none, byte, word, real, through;
    bool operator==(const Totals&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Totals& totals)
{
    return out << "none " << totals.none << ", byte " << totals.byte << ", word " << totals.word
               << ", double " << totals.real << ", pass-through " << totals.through;
}

TEST(ModulesTableWithLayers, EveryEntryIsFilledAndTheWidthsAddUp)
{
    // The canvas's and the widget's entries (20-288, 323-391) are counted
    // apart: their functions return their success as a boolean and their
    // float properties as float results, so those rows store a byte or a
    // float where the rest of the table's functions of the same kind answer
    // through their last pointer and store nothing.
    auto in_canvas_or_widget = [](uint32_t index) {
        return (index >= 20 && index <= 288) || (index >= 323 && index <= 391);
    };
    Totals rest = {}, canvas_and_widget = {};
    for (uint32_t index = 0; index < kQVModulesForeignTableCount; index++) {
        EXPECT_TRUE(QVModulesIsForeignEntryFilled(index) || index < 20)
            << "entry " << index << " " << QVModulesGetForeignEntryName(index);
        EXPECT_NE(QVModulesGetForeignEntrySignature(index), nullptr) << "entry " << index;
        Totals& totals = in_canvas_or_widget(index) ? canvas_and_widget : rest;
        switch (QVModulesGetForeignEntryWidth(index)) {
        case kQVModulesForeignEntryNone: totals.none++; break;
        case kQVModulesForeignEntryByte: totals.byte++; break;
        case kQVModulesForeignEntryWord: totals.word++; break;
        case kQVModulesForeignEntryDouble: totals.real++; break;
        case kQVModulesForeignEntryPassThrough: totals.through++; break;
        default: ADD_FAILURE() << "entry " << index << " has no width"; break;
        }
    }
    // Every byte result of the table is outside the canvas and the widget
    // (47 of them), and so are both double results (16 and 18).
    EXPECT_EQ(rest, (Totals { 336, 47, 69, 2, 3 }));
    EXPECT_EQ(canvas_and_widget, (Totals { 50, 242, 25, 17, 4 }));

    // Rows of each class, the layers' among them, with their signatures.
    const struct {
        uint32_t index;
        QVModulesForeignEntryWidth width;
        const char* signature;
    } rows[] = {
        { 0, kQVModulesForeignEntryWord, "r:" }, // QVAnyTypeInfo
        { 14, kQVModulesForeignEntryByte, "b:p" }, // QVScriptBuiltinRepeatCounted
        { 16, kQVModulesForeignEntryDouble, "d:dd" }, // QVScriptBuiltinRepeatUpToIterate
        { 19, kQVModulesForeignEntryNone, "v:r" }, // QVScriptBuiltinThrow
        { 20, kQVModulesForeignEntryWord, "r:" }, // QVCanvasPointTypeInfo
        { 34, kQVModulesForeignEntryByte, "b:ffffp" }, // QVCanvasRectangleMakeWithLTRB
        { 289, kQVModulesForeignEntryWord, "r:" }, // QVEngineScriptObjectTypeInfo
        { 317, kQVModulesForeignEntryPassThrough, "v:" }, // QVEngineRunloopBreakWait
        { 356, kQVModulesForeignEntryWord, "r:" }, // QVWidgetTypeInfo
        { 430, kQVModulesForeignEntryWord, "r:" }, // QVJSObjectTypeInfo
        { 771, kQVModulesForeignEntryWord, "r:" }, // QVObjcObjectTypeInfo
        { 768, kQVModulesForeignEntryPassThrough, "v:" }, // QVSErrorReset
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QVModulesGetForeignEntryWidth(row.index), row.width) << "entry " << row.index;
        EXPECT_STREQ(QVModulesGetForeignEntrySignature(row.index), row.signature)
            << "entry " << row.index;
    }
}

// The letter of a handler type's parameter or result, as the entry's C
// signature writes it; an image's own type names stand for the letter of
// the type they name.
char LetterOf(
    const std::string& mode, const std::string& type, const std::map<std::string, char>& named)
{
    if (mode == "out" || mode == "inout") return 'p';
    if (type == "undefined") return 'v';
    if (type == "bool") return 'b';
    if (type == "sint") return 'i';
    if (type == "uint") return 'u';
    if (type == "double") return 'd';
    if (type == "float") return 'f';
    auto found = named.find(type);
    return found != named.end() ? found->second : 'r';
}

// The C letter of the foreign types the images name by table index: the
// foundation's scalar types, and C strings, which are character pointers.
// Every other foreign type is a value reference or an opaque pointer.
char LetterOfForeignType(uint32_t index)
{
    switch (index) {
    case 8: case 614: return 'b'; // bool, CBool
    case 9: case 604: case 621: return 'i'; // sint, SInt32, CSInt
    case 10: case 603: case 620: return 'u'; // uint, UInt32, CUInt
    case 11: return 'f';
    case 12: return 'd';
    case 626: case 627: case 628: return 'p'; // the three C string types
    default: return 'r';
    }
}
// Every numeric binding of the layers' images binds an entry whose C
// signature agrees with the handler type (as many arguments, out and inout
// ones by address, the same widths), and every foreign type one that stores
// a reference.
TEST(ModulesTableWithLayers, LayerImageBindingsAgreeWithTheirEntries)
{
    const struct {
        const char* path;
        uint32_t bindings;
    } images[] = {
        { "extension/canvas/canvas.kasm", 269 },
        { "extension/engine/engine.kasm", 34 },
        { "extension/widget/widget.kasm", 69 },
        { "browser/module/libbrowser.kasm", 56 },
        { "browser/emscripten/emscripten.kasm", 5 },
    };
    std::regex handler(R"re(^foreign handler (\S+?)\((.*)\) returns (.+?) binding "(\d+)"$)re");
    std::regex type(R"re(^type (\S+) is foreign "(\d+)"$)re");
    std::regex callback(R"re(^type (\S+) is foreign handler\(.*$)re");
    std::regex alias(R"re(^type (\S+) is (\S+)$)re");
    for (const auto& image : images) {
        std::map<std::string, char> named;
        std::ifstream source(std::string(QV_SOURCE_DIR) + "/" + image.path);
        ASSERT_TRUE(source.good()) << image.path;
        std::string line;
        uint32_t bindings = 0;
        while (std::getline(source, line)) {
            std::smatch match;
            if (std::regex_match(line, match, type)) {
                uint32_t index = uint32_t(std::stoul(match[2]));
                named[match[1]] = LetterOfForeignType(index);
                EXPECT_STREQ(QVModulesGetForeignEntrySignature(index), "r:") << line;
                EXPECT_EQ(QVModulesGetForeignEntryWidth(index), kQVModulesForeignEntryWord) << line;
                bindings++;
                continue;
            }
            // A handler type is a function pointer; an alias takes the
            // letter of the type it renames.
            if (std::regex_match(line, match, callback)) {
                named[match[1]] = 'p';
                continue;
            }
            if (std::regex_match(line, match, alias)) {
                named[match[1]] = LetterOf("in", match[2], named);
                continue;
            }
            if (!std::regex_match(line, match, handler)) continue;
            uint32_t index = uint32_t(std::stoul(match[4]));
            ASSERT_LT(index, uint32_t(kQVModulesForeignTableCount)) << line;
            std::string expected(1, LetterOf("in", match[3], named));
            expected += ':';
            std::stringstream parameters(match[2]);
            std::string parameter;
            while (std::getline(parameters, parameter, ',')) {
                std::stringstream words(parameter);
                std::string mode, name, as, declared;
                words >> mode >> name >> as >> declared;
                if (declared == "optional") words >> declared;
                expected += LetterOf(mode, declared, named);
            }
            const char* signature = QVModulesGetForeignEntrySignature(index);
            ASSERT_NE(signature, nullptr) << image.path << ": " << line;
            EXPECT_EQ(expected, signature)
                << image.path << ": " << line << " binds " << QVModulesGetForeignEntryName(index);
            bindings++;
        }
        EXPECT_EQ(bindings, image.bindings) << image.path;
    }
}

// The 31 built-in modules, in the order of their descriptors.
TEST(ModulesTableWithLayers, EveryBuiltinModuleIsUsableAfterStartUp)
{
    static const char* const kModules[] = { "com.tarnwick.unittest.__impl",
        "com.tarnwick.unittest", "com.tarnwick.typeconvert", "com.tarnwick.type",
        "com.tarnwick.objc", "com.tarnwick.system", "com.tarnwick.string", "com.tarnwick.stream",
        "com.tarnwick.sort", "com.tarnwick.mathfoundation", "com.tarnwick.math",
        "com.tarnwick.logic", "com.tarnwick.list", "com.tarnwick.java", "com.tarnwick.foreign",
        "com.tarnwick.file", "com.tarnwick.date", "com.tarnwick.codeunit", "com.tarnwick.char",
        "com.tarnwick.byte", "com.tarnwick.bitwise", "com.tarnwick.binary", "com.tarnwick.assert",
        "com.tarnwick.array", "com.tarnwick.arithmetic", "com.tarnwick.emscripten",
        "com.tarnwick.extensions.libbrowser", "com.tarnwick.widget", "com.tarnwick.engine",
        "com.tarnwick.canvas", "__builtin__" };
    static_assert(std::size(kModules) == 31);
    for (const char* name : kModules) {
        QVScriptModuleRef module = nullptr;
        ASSERT_TRUE(QVScriptLookupModule(QVNAME(name), &module)) << name;
        EXPECT_TRUE(QVScriptIsModuleUsable(module)) << name;
    }
}

} // namespace
