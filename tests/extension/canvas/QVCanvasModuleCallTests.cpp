// The canvas module as extension code reaches it: usable after start-up,
// its handlers bound to entries whose C signatures agree with their handler
// types, and calls through the machine that make and read canvas values.

#include "CanvasTestSupport.h"

#include "QVCanvasInstall.h"

#include "QVData.h"
#include "QVError.h"
#include "QVModulesTable.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

// The array is declared without a bound, so sizeof cannot give its size here; the length has to
// come from the companion symbol.
extern "C" const uint8_t kCanvasTestCallsImage[];
extern "C" const uint32_t kCanvasTestCallsImage_length;

namespace {

// The letter of a handler type's parameter or result in an entry's C
// signature.
char LetterOf(const std::string& mode, const std::string& type)
{
    // The mode is tested before the type, because an out or inout parameter is a pointer in C
    // whatever it points to: "out bool" gives 'p' where "in bool" gives 'b'.
    if (mode == "out" || mode == "inout") return 'p';
    if (type == "undefined") return 'v';
    if (type == "bool") return 'b';
    if (type == "sint") return 'i';
    if (type == "uint") return 'u';
    if (type == "double") return 'd';
    if (type == "float") return 'f';
    // Type names not listed above all end up as 'r', so a new scalar type needs its own line or
    // its handlers will be expected to take a reference.
    return 'r';
}

TEST(CanvasModuleImage, IsUsableAndItsBindingsAgreeWithTheirEntries)
{
    QVScriptModuleRef module = nullptr;
    ASSERT_TRUE(QVScriptLookupModule(QVNAME("com.tarnwick.canvas"), &module));
    EXPECT_TRUE(QVScriptIsModuleUsable(module));

    std::ifstream source(QV_CANVAS_IMAGE_SOURCE);
    ASSERT_TRUE(source.good());
    // The groups are the handler's name, its parameter list, its result type and its entry index.
    // The whole line has to match, so a declaration that is broken over lines or carries trailing
    // text is skipped, and only the count at the end shows it.
    std::regex handler(R"re(^foreign handler (\S+?)\((.*)\) returns (.+?) binding "(\d+)"$)re");
    std::string line;
    uint32_t bindings = 0;
    while (std::getline(source, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, handler)) continue;
        uint32_t index = uint32_t(std::stoul(match[4]));
        // The result has no mode, so "in" is passed to have it mapped by its type alone. A handler
        // taking (in a as double, out b as bool) and returning bool is expected as "b:dp".
        std::string expected(1, LetterOf("in", match[3]));
        expected += ':';
        std::stringstream parameters(match[2]);
        std::string parameter;
        // An empty parameter list gives no round of this loop, so the expected text then ends at
        // the colon.
        while (std::getline(parameters, parameter, ',')) {
            std::stringstream words(parameter);
            std::string mode, name, as, declared;
            words >> mode >> name >> as >> declared;
            // When "optional" stands before the type, the next word is the type; without this
            // second read each optional parameter would be taken for 'r'.
            if (declared == "optional") words >> declared;
            expected += LetterOf(mode, declared);
        }
        const char* signature = QVCanvasGetForeignEntrySignature(index);
        // The comparison below builds on a C string, so a null signature must stop the test here.
        ASSERT_NE(signature, nullptr) << line;
        EXPECT_EQ(expected, signature) << line;
        EXPECT_EQ("QVCanvas" + std::string(match[1]), QVModulesGetForeignEntryName(index)) << line;
        bindings++;
    }
    // Without this count the test would pass if the pattern matched no line at all. It has to
    // change whenever a handler is added to the source or taken out.
    EXPECT_EQ(bindings, 255u);
}

class CanvasModuleCalls : public testing::Test {
protected:
    // The instance is made at the first call and kept in a static, so later calls skip the
    // loading. Each step needs what the one before it made, and the && chain stops at the first
    // failure, which leaves that step's error for the message below.
    static QVScriptInstanceRef Calls()
    {
        static QVScriptInstanceRef s_instance = nullptr;
        if (s_instance != nullptr) return s_instance;
        QVDataRef image = nullptr;
        QVScriptModuleRef module = nullptr;
        bool loaded = QVDataCreateWithBytes(kCanvasTestCallsImage, kCanvasTestCallsImage_length,
                          &image)
            && QVScriptCreateModuleFromData(image, &module) && QVScriptEnsureModuleIsUsable(module)
            && QVScriptInstantiateModule(module, &s_instance);
        QVValueRelease(image);
        // The streamed part is evaluated only when the check fails, so CatchError is not called
        // after a successful load.
        EXPECT_TRUE(loaded) << CatchError().message;
        return s_instance;
    }

    // The answer's description, or "error: " and the message.
    static std::string Call(const char* handler, std::initializer_list<QVValueRef> arguments)
    {
        // The elements of an initializer list are const and the call wants a plain array, hence
        // the copy. The values are borrowed: the temporaries a test makes with Text or NumberList
        // live until its whole expression ends, which is after this call returns.
        std::vector<QVValueRef> values(arguments);
        QVValueRef result = nullptr;
        if (!QVScriptCallHandlerOfInstanceByName(
                Calls(), QVNAME(handler), values.data(), uint32_t(values.size()), &result))
            return "error: " + CatchError().message;
        std::string text = Describe(result);
        QVValueRelease(result);
        return text;
    }
};

TEST_F(CanvasModuleCalls, ExtensionCodeMakesAndReadsCanvasValues)
{
    // The list is an offset added to each point: 0 0 becomes 1 2, and 10 0 becomes 11 2. The inner
    // quotes belong to the description of a string.
    EXPECT_EQ(Call("PathRoundTrip", { Text("M0 0 L10 0").Get(), NumberList({ 1, 2 }).Get() }),
        "\"M1.000000 2.000000L11.000000 2.000000\"");
    EXPECT_EQ(Call("PathRoundTrip", { Text("L 1 2").Get(), NumberList({ 1, 2 }).Get() }),
        "error: Unable to parse path data: \"Path must begin with moveto command\" at position 2");
    EXPECT_EQ(Call("PathRoundTrip", { Text("M0 0").Get(), NumberList({ 1 }).Get() }),
        "error: Translation parameter must be a list of 2 numbers.");
    // The answer 5 is the third number, so the list is read as left, top, right, bottom. Read as a
    // position and a size it would give 1 + 5 = 6.
    EXPECT_EQ(Call("RectangleRight", { NumberList({ 1, 2, 5, 6 }).Get() }), "<foreign float 5>");
}

} // namespace
