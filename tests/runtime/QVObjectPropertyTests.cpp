// The properties of objects as scripts reach them: the object base's rows
// and their effective forms, the errors of rows that cannot be read or set,
// custom properties with "getprop" and "setprop" handlers on the message
// path, custom property sets, and the "properties" array.

#include "MessageTestSupport.h"

#include "QVObjectProperties.h"
#include "QVToolChoice.h"

#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVKeywordTables.h"
#include "QVGlobals.h"
#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using message_test::ExecutionErrors;
using message_test::MessageOutput;
using message_test::MessageTree;
using message_test::ParseErrors;

struct Case {
    const char* body;
    const char* output;
};

// Runs the body as the handler "m" of the button, with the other handlers
// of the button, card and stack scripts given, and gives what it put (with
// the status and errors when it failed).
std::string RunInButton(const std::string& body, const std::string& button_handlers = "",
    const std::string& card_script = "", const std::string& stack_script = "")
{
    MessageOutput output;
    MessageTree tree("on m\n" + body + "\nend m\n" + button_handlers, card_script, stack_script);
    uint32_t status = tree.Send("m");
    std::string text = output.Text();
    if (status != kQVExecStatusNormal)
        text += "<status " + std::to_string(status) + " parse " + ParseErrors() + " exec "
            + ExecutionErrors() + ">";
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    return text;
}

// The error numbers of the caught error of the body, one a line, or "ran"
// when it did not fail.
std::string CaughtErrors(const std::string& body)
{
    return RunInButton("try\n" + body + "\nput \"ran\"\ncatch tError\n"
                       "repeat for each line tLine in tError\nput item 1 of tLine\nend repeat\n"
                       "end try");
}

} // namespace

// Every row of the base table is a property word's id, and the rows that
// come in plain and effective pairs are in pairs.
TEST(QVObjectProperties, BaseRowsAreKnownPropertyWords)
{
    ASSERT_EQ(kQVObjectPropertyTable.count, kQVObjectPropertyRowCount);
    std::set<uint32_t> words;
    const QVKeywordEntry* factors = QVKeywordTables[kQVKeywordTableFactor];
    for (uint32_t index = 0; index < QVKeywordTableCounts[kQVKeywordTableFactor]; index++)
        if (factors[index].type == kQVFactorTypeProperty) words.insert(factors[index].id);
    uint32_t effective = 0;
    uint32_t plain_with_effective = 0;
    for (uint32_t index = 0; index < kQVObjectPropertyTable.count; index++) {
        const QVPropertyEntry& row = kQVObjectPropertyTable.entries[index];
        // The composed name forms (short, abbreviated and long name, id and
        // owner) have no word of their own, and "owner" is the function's.
        bool composed = (row.id >= 217 && row.id <= 223) || (row.id >= 356 && row.id <= 359);
        EXPECT_TRUE(composed || words.count(row.id) == 1) << "row " << index << " id " << row.id;
        EXPECT_EQ(row.chunkLevel, kQVPropertyLevelObject) << "row " << index;
        if (row.hasEffective == QVPropertyEffectiveForm::Yes)
            (row.effective != 0 ? effective : plain_with_effective)++;
        EXPECT_TRUE(row.effective == 0 || row.hasEffective == QVPropertyEffectiveForm::Yes)
            << "row " << index;
    }
    EXPECT_EQ(effective, plain_with_effective);
    // The class tables chain to the base.
    EXPECT_EQ(kQVStackPropertyTable.parent, &kQVObjectPropertyTable);
    EXPECT_EQ(kQVCardPropertyTable.parent, &kQVObjectPropertyTable);
    EXPECT_EQ(kQVGroupPropertyTable.parent->parent, &kQVObjectPropertyTable);
}

// The base's rows read back what was set, with the truncations of their
// fields, and the effective forms answer what the object inherits.
TEST(QVObjectProperties, BaseRowsSetAndRead)
{
    const Case kCases[] = {
        { "put the name of me", "button \"OK\"" },
        { "put the short name of me && the abbreviated name of me", "OK button \"OK\"" },
        { "put the id of me && the short id of me", "1005 1005" },
        { "set the name of me to \"a\" & return & \"b\"\nput the short name of me", "a_b" },
        { "set the altId of me to 65537\nput the altId of me", "1" },
        { "set the borderWidth of me to 300\nput the borderWidth of me && the lineSize of me",
            "44 44" },
        { "set the blendLevel of me to 150\nput the blendLevel of me", "100" },
        { "set the blendLevel of me to 30\nput the blendLevel of me", "30" },
        { "put the blendLevel of me", "0" },
        { "set the shadowOffset of me to -3\nput the shadowOffset of me", "-3" },
        { "set the shadow of me to false\nput the shadow of me", "false" },
        { "set the shadow of me to 7\nput the shadow of me && the shadowOffset of me", "true 7" },
        { "set the opaque of me to false\nput the opaque of me && the filled of me",
            "false false" },
        { "set the visible of me to false\nput the visible of me && the invisible of me",
            "false true" },
        { "set the hidden of me to false\nput the vis of me", "true" },
        { "set the enabled of me to false\nput the disabled of me", "true" },
        { "set the lockLoc of me to true\nput the lockLocation of me", "true" },
        { "set the ink of me to \"blendMultiply\"\nput the ink of me", "blendMultiply" },
        { "set the ink of me to \"ADMIN\"\nput the ink of me", "adMin" },
        { "set the textAlign of me to \"center\"\nput the textAlign of me", "center" },
        { "put the textAlign of me", "left" },
        { "set the textSize of me to 20\nput the textSize of me && the effective textSize of me",
            "20 20" },
        { "put \"[\" & the textSize of me & \"]\" && the effective textSize of me", "[] 14" },
        { "put \"[\" & the textFont of me & \"]\" && the effective textFont of me",
            "[] Helvetica" },
        { "set the textFont of me to \"Courier,unicode\"\nput the textFont of me", "Courier" },
        { "put the effective textHeight of me", "18" },
        { "set the textHeight of me to 30\nput the textHeight of me", "30" },
        { "set the textStyle of me to \"bold\"\nput the effective textStyle of me", "bold" },
        { "put the effective textStyle of me && \"[\" & the textStyle of me & \"]\"",
            "plain [undefined,undefined]" },
        { "set the textStyle of me to \"plain\"\nput the textStyle of me", "plain" },
        { "set the textStyle of me to \"ultralight, condensed, strikeout\"\n"
          "put the textStyle of me",
            "ultralight,strikeout,condensed" },
        { "set the textStyle[\"underline\"] of me to true\nput the textStyle of me", "underline" },
        { "set the textStyle of me to \"italic\"\n"
          "put the textStyle[\"italic\"] of me && the textStyle[\"box\"] of me",
            "true false" },
        { "set the rect of me to \"10,20,110,60\"\n"
          "put the rect of me && the width of me && the height of me && the loc of me",
            "10,20,110,60 100 40 60,40" },
        { "set the rect of me to \"10,20,110,60\"\nset the right of me to 200\n"
          "put the left of me && the topRight of me",
            "100 200,20" },
        { "set the rect of me to \"10,20,110,60\"\nset the loc of me to \"0,0\"\n"
          "put the topLeft of me && the botRight of me",
            "-50,-20 50,20" },
        { "put the encoding of me && the scriptStatus of me", "native compiled" },
        { "put \"[\" & the theme of me & \"]\" && the effective theme of me", "[] native" },
        { "set the cantSelect of me to true\nput the cantSelect of me", "true" },
        { "put the effective showFocusBorder of me", "true" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body), test.output) << test.body;
}

// Turning traversal off drops the object's key-focus bit from its state word
// and leaves its look flags as they were.
TEST(QVObjectProperties, TraversalOffDropsTheFocusBitOnly)
{
    MessageOutput output;
    MessageTree tree("on m\nset the traversalOn of me to false\nput the traversalOn of me\nend m\n");
    tree.button->SetFlagOn(kQVObjectFlagTraversalOn);
    tree.button->SetExtraFlag(true, kQVObjectStateKeyFocus);
    const uint8_t look = uint8_t(0x10 | kQVLookFlagCantSelect);
    tree.button->SetLookFlagsValue(look);
    tree.Send("m");
    EXPECT_EQ(output.Text(), "false");
    EXPECT_EQ(tree.button->GetStateFlags() & kQVObjectStateKeyFocus, 0u);
    EXPECT_EQ(tree.button->GetLookFlags(), look);
}

// The id changes only to a free, non-zero, new one, telling the object;
// the width and height keep the centre unless the location is locked.
TEST(QVObjectProperties, IdAndSize)
{
    const std::string handlers = "on idChanged pOld, pNew\n  put \"idChanged\" && pOld && pNew\nend idChanged\n";
    const Case kCases[] = {
        { "set the id of me to 5000\nput the id of me", "idChanged 1005 5000|5000" },
        { "set the id of me to 1005\nput the id of me", "1005" },
        { "set the id of me to 0\nput the id of me", "1005" },
        { "set the rect of me to \"10,10,110,50\"\nset the width of me to 60\nput the rect of me",
            "30,10,90,50" },
        { "set the rect of me to \"10,10,110,50\"\nset the width of me to 0\nput the rect of me",
            "60,10,61,50" },
        { "set the rect of me to \"10,10,110,50\"\nset the height of me to 45\nput the rect of me",
            "10,7,110,52" },
        { "set the rect of me to \"10,10,110,50\"\nset the lockLoc of me to true\n"
          "set the width of me to 60\nput the rect of me",
            "10,10,70,50" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body, handlers), test.output) << test.body;
    // Below the stack's counter, an id another object has is refused.
    MessageOutput output;
    MessageTree tree("on m\ntry\nset the id of me to 1002\ncatch tError\n"
                     "put item 1 of line 1 of tError\nend try\nput the id of me\nend m\n" + handlers);
    tree.stack->SetIdCounter(6000);
    tree.card->AppendTo(tree.stack->CardsRing());
    tree.Send("m");
    tree.card->RemoveFrom(tree.stack->CardsRing());
    EXPECT_EQ(output.Text(), "257|1005");
    QVExecutionErrors().Clear();
}

// A row without a getter or setter, a key that names no row and a value that
// does not convert are errors of the property node.
TEST(QVObjectProperties, RowsThatCannotBeReadOrSet)
{
    const Case kCases[] = {
        // No setter: the object's 361, then the node's 449.
        { "set the selected of me to true", "361|449" },
        { "set the long name of me to \"x\"", "361|449" },
        // No row at all: the object's 348, then the node's 456.
        { "put the dontSearch of me into x", "348|456|465" },
        { "set the blendLevel of me to \"much\"", "449" },
        { "set the textStyle of me to \"bold,sideways\"", "346|449" },
        // A script cannot be replaced while one of its handlers runs.
        { "set the script of me to \"on x\" & return & \"end x\"", "360|449" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(CaughtErrors(test.body), test.output) << test.body;
}

// Custom properties go through "getprop" and "setprop" on the message path
// of the object: a handler of an owner sees the button's messages, passing
// leaves the stored value, returning answers the result, a handler reading
// its own property reaches the stored value, and locked messages skip the
// handlers.
TEST(QVObjectProperties, GetPropAndSetPropHandlers)
{
    const std::string card_script = "getProp cAnswer\n  return \"card says\" && the cAnswer of the target\nend cAnswer\n"
                                    "setProp cTwice pValue\n  put \"card setProp\" && pValue\n  pass cTwice\nend cTwice\n";
    const Case kCases[] = {
        { "set the cPlain of me to 5\nput the cPlain of me", "5" },
        { "put \"[\" & the cNever of me & \"]\"", "[]" },
        { "set the cTwice of me to 4\nput the cTwice of me", "card setProp 4|4" },
        { "set the cKeep of me to 1\nput the cKeep of me", "own 1" },
        { "set the cBlock of me to 1\nput \"[\" & the cBlock of me & \"]\"", "[]" },
        { "lock messages\nset the cBlock of me to 2\nput the cBlock of me", "2" },
        { "set the cEmpty of me to 3\nput \"[\" & the cEmpty of me & \"]\"", "[]" },
        { "set the cPass of me to 3\nput the cPass of me", "3" },
        { "set the cSet[\"k\"] of me to \"v\"\nput the cSet[\"k\"] of me && the customKeys[\"cSet\"] of me",
            "v k" },
        { "put \"cSet[k]\" into tName\nset the cSet[\"k\"] of me to 9\nput the tName of me", "9" },
        { "put \"cSet[\" & quote & \"k\" & quote & \"]\" into tName\n"
          "set the cSet[\"k\"] of me to 8\nput the tName of me",
            "8" },
        { "put \"borderWidth\" into tName\nset the borderWidth of me to 6\nput the tName of me",
            "6" },
    };
    const std::string button_handlers = "getProp cKeep\n  return \"own\" && the cKeep of me\nend cKeep\n"
                                        "setProp cBlock pValue\nend cBlock\n"
                                        "getProp cEmpty\nend cEmpty\n"
                                        "getProp cPass\n  pass cPass\nend cPass\n";
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body, button_handlers, card_script), test.output) << test.body;
}

// The custom property sets through the table: the current set, the list of
// sets, and their keys and arrays.
TEST(QVObjectProperties, CustomPropertySets)
{
    const Case kCases[] = {
        { "put \"[\" & the customPropertySet of me & \"]\"", "[]" },
        { "set the customPropertySet of me to \"prefs\"\nset the cA of me to 1\n"
          "put the customPropertySet of me && the customKeys of me && the customKeys[\"prefs\"] of me",
            "prefs cA cA" },
        { "set the customPropertySet of me to \"prefs\"\nset the customPropertySet of me to \"\"\n"
          "put the customPropertySets of me",
            "prefs" },
        { "set the cDefault of me to 1\nset the customPropertySets of me to \"x\" & return & \"y\"\n"
          "put the customPropertySets of me && the cDefault of me",
            "x|y 1" },
        // Emptying the list keeps the default set and its contents.
        { "set the cDefault of me to 1\nset the x[\"k\"] of me to 2\n"
          "set the customPropertySets of me to empty\n"
          "put \"[\" & the customPropertySets of me & \"]\" && the cDefault of me && \"[\" & the x[\"k\"] of me & \"]\"",
            "[] 1 []" },
        { "set the customKeys of me to \"a\" & return & \"b\"\nset the a of me to 1\n"
          "put the customKeys of me is \"a\" & return & \"b\" or the customKeys of me is \"b\" & return & \"a\"",
            "true" },
        { "set the cQ of me to 5\nput the customProperties of me into tA\nput tA[\"cQ\"]", "5" },
        { "put \"z\" into tA[\"cR\"]\nset the customProperties[\"other\"] of me to tA\n"
          "put the other[\"cR\"] of me",
            "z" },
        { "set the cQ of me to 5\nset the customKeys of me to empty\nput \"[\" & the cQ of me & \"]\"",
            "[]" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body), test.output) << test.body;
}

// The properties array reads the type's list and sets many properties at
// once: the fixed keys first, the id never, and a key that fails does not
// stop the rest.
TEST(QVObjectProperties, PropertiesArray)
{
    const Case kCases[] = {
        { "put the properties of me into tP\nput tP[\"name\"] && tP[\"id\"] && tP[\"visible\"]",
            "OK 1005 true" },
        { "set the textStyle of me to \"bold\"\nput the properties of me into tP\n"
          "put tP[\"textStyle\"]",
            "bold" },
        { "put 5 into tP[\"borderWidth\"]\nput 99 into tP[\"id\"]\n"
          "put \"nothing\" into tP[\"blendLevel\"]\nput 3 into tP[\"shadowOffset\"]\n"
          "set the properties of me to tP\n"
          "put the borderWidth of me && the id of me && the shadowOffset of me",
            "5 1005 3" },
        // The rectangle goes first, so a location after it moves it.
        { "put \"0,0,10,10\" into tP[\"rect\"]\nput \"100,100\" into tP[\"loc\"]\n"
          "set the properties of me to tP\nput the rect of me",
            "95,95,105,105" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body), test.output) << test.body;
}

// The eight colour and pattern slots: own and effective colours, pixels,
// patterns (built-in ids kept apart from image ids), and the lists.
TEST(QVObjectProperties, ColoursAndPatterns)
{
    const Case kCases[] = {
        { "put \"[\" & the backColor of me & \"]\" && the effective backColor of me "
          "&& the effective foreColor of me && the effective backPixel of me",
            "[] white black 0" },
        { "set the foreColor of me to \"red\"\nput the foreColor of me && the forePixel of me",
            "red 16711680" },
        { "set the foreColor of me to \"10,20,30\"\nput the foreColor of me && the textColor of me",
            "10,20,30 10,20,30" },
        { "set the forePixel of me to 255\nput the foreColor of me", "0,0,255" },
        { "set the foreColor of me to empty\nput \"[\" & the foreColor of me & \"]\"", "[]" },
        { "set the backPattern of me to 5\nput the backPattern of me", "5" },
        { "set the backPattern of me to 200\nput the backPattern of me", "64" },
        { "set the backPattern of me to 1000\nput the backPattern of me", "1000" },
        { "set the backPattern of me to 0\nput \"[\" & the backPattern of me & \"]\"", "[]" },
        // A colour and a pattern share their slot; a pixel leaves the pattern.
        { "set the hilitePattern of me to 3\nset the hiliteColor of me to \"blue\"\n"
          "put \"[\" & the hilitePattern of me & \"]\" && the hiliteColor of me",
            "[] blue" },
        { "set the hiliteColor of me to \"blue\"\nset the hilitePattern of me to 3\n"
          "put \"[\" & the hiliteColor of me & \"]\" && the hilitePattern of me",
            "[] 3" },
        { "set the hilitePattern of me to 3\nset the hilitePixel of me to 1\n"
          "put the hilitePattern of me && the hiliteColor of me",
            "3 0,0,1" },
        { "set the penColor of me to \"green\"\nput the foreColor of me", "green" },
        { "set the penPattern of me to 7\nput the forePattern of me && the penPattern of me", "7 0" },
        { "set the effective shadowColor of me to \"red\"\nput the shadowColor of me", "red" },
        { "set the colors of me to \"red\" & return & \"blue\"\n"
          "put the foreColor of me && the backColor of me && \"[\" & the hiliteColor of me & \"]\"",
            "red blue []" },
        { "set the colors of me to \"red\"\nput line 1 to 3 of the effective colors of me",
            "red|white|white" },
        { "set the foreColor of me to \"red\"\nset the colors of me to empty & return & \"blue\"\n"
          "put \"[\" & the foreColor of me & \"]\"",
            "[]" },
        // The list sets the components with the name, open or not.
        { "set the backColor of me to \"red\"\n"
          "set the colors of me to empty & return & \"blue\"\n"
          "put the backColor of me && the backPixel of me",
            "blue 255" },
        { "set the backColor of me to \"red\"\n"
          "set the colors of me to empty & return & \"0,255,0\"\n"
          "put the backColor of me && the backPixel of me",
            "0,255,0 65280" },
        { "set the patterns of me to \"1\" & return & \"\" & return & \"300\"\n"
          "put line 1 to 3 of the patterns of me && the number of lines of the patterns of me",
            "1||164 7" },
        { "set the forePattern of me to 4\nset the backPattern of me to 9\n"
          "try\nset the patterns of me to \"5\" & return & \"abc\" & return & \"2\"\n"
          "catch tError\nend try\n"
          "put the forePattern of me && the backPattern of me && \"[\" & the hilitePattern of me & \"]\"",
            "5 9 []" },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(RunInButton(test.body), test.output) << test.body;
    EXPECT_EQ(CaughtErrors("set the foreColor of me to \"notAColourAtAll\""), "449");
}

// Text styles read and write their words, commas and spaces allowed.
TEST(QVObjectProperties, TextStyleWords)
{
    struct StyleCase {
        const char* text;
        bool parses;
        uint16_t style;
        const char* formatted;
    };
    const StyleCase kCases[] = {
        { "", true, 0, "undefined,undefined" },
        { "plain", true, kQVTextStylePlain, "plain" },
        { "bold", true, 0x57, "bold" },
        { "Bold, Italic", true, 0x157, "bold,italic" },
        { "italic,plain", true, kQVTextStylePlain, "plain" },
        { "box,threedbox", true, 0x855, "threedbox" },
        { "link,group", true, 0x4055, "link" },
        { "expanded,underline", true, 0x1075, "underline,expanded" },
        { "bold,", false, 0, nullptr },
        { "heavy", false, 0, nullptr },
    };
    for (const StyleCase& test : kCases) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, &text));
        uint16_t style = 0xFFFF;
        EXPECT_EQ(QVTextStyleParse(text, style), test.parses) << test.text;
        QVValueRelease(text);
        if (!test.parses) continue;
        EXPECT_EQ(style, test.style) << test.text;
        QVStringRef formatted = nullptr;
        ASSERT_TRUE(QVTextStyleFormat(style, formatted));
        char buffer[128];
        uint32_t length = QVStringGetLength(formatted);
        for (uint32_t index = 0; index < length && index < sizeof buffer - 1; index++)
            buffer[index] = char(QVStringGetCharAtIndex(formatted, index));
        buffer[length < sizeof buffer ? length : sizeof buffer - 1] = 0;
        EXPECT_STREQ(buffer, test.formatted) << test.text;
        QVValueRelease(formatted);
    }
}

// Choosing a tool by the first three characters of its name: the tool
// becomes current, the previous one is kept, and the object that chose hears
// "newTool" once; a short, unknown or capitalised name is error 61.
TEST(QVObjectProperties, ChoosingATool)
{
    MessageOutput output;
    MessageTree tree("on newTool pName\nput \"newTool\" && pName\nend newTool\n");
    uint32_t saved = g_properties.tool;
    struct ToolCase {
        const char* name;
        uint32_t tool;
        bool chosen;
        uint32_t current;
    };
    const ToolCase kCases[] = {
        { "poi", 0, true, uint32_t(QVTool::Pointer) },
        { "pointer", 0, true, uint32_t(QVTool::Pointer) },
        { "bro", 0, true, uint32_t(QVTool::Browse) },
        { "browser", 0, true, uint32_t(QVTool::Browse) },
        { "", uint32_t(QVTool::Text), true, uint32_t(QVTool::Text) },
        { "po", 0, false, uint32_t(QVTool::Text) },
        { "BROWSE", 0, false, uint32_t(QVTool::Text) },
        { "zzz", 0, false, uint32_t(QVTool::Text) },
    };
    for (const ToolCase& test : kCases) {
        QVExecContext context(tree.button, nullptr, nullptr);
        QVStringRef name = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(test.name, &name));
        EXPECT_EQ(QVUtilChooseTool(context, name, test.tool), test.chosen) << test.name;
        QVValueRelease(name);
        EXPECT_EQ(g_properties.tool, test.current) << test.name;
        if (!test.chosen) {
            EXPECT_EQ(QVExecutionErrors().GetFirstCode(), 61u) << test.name;
        }
        QVExecutionErrors().Clear();
    }
    EXPECT_EQ(output.Text(), "newTool pointer|newTool browse|newTool text");
    EXPECT_STREQ(QVToolName(19), "regular polygon");
    g_properties.tool = saved;
}
