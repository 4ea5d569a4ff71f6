// Tests of the engine's global properties and functions: every global
// property word reaches a row and every row its getter, setter or stated
// error; the settings read back what was set (clamped, fixed, or refused);
// the functions about the engine and the running handler; "set" through
// the property forms.

#include "CommandTestSupport.h"
#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVEngineFunctions.h"
#include "QVEngineSettings.h"
#include "QVExecContext.h"
#include "QVGlobalProperties.h"
#include "QVKeywordEntry.h"
#include "QVNodeKeywords.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVScriptErrorNumbers.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string FirstWord(const char* words)
{
    std::string text = words;
    return text.substr(0, text.find('/'));
}

// The first error of the execution list as "code" or "code,hint".
std::string FirstError()
{
    std::string text = ExecutionErrorText();
    std::string line = text.substr(0, text.find('\n'));
    // "code,line,column[,hint]"
    size_t first = line.find(',');
    size_t third = line.find(',', line.find(',', first + 1) + 1);
    std::string code = line.substr(0, first);
    return third == std::string::npos ? code : code + "," + line.substr(third + 1);
}

// Every property word that may be written without an object reaches a row of
// the global table; reading and setting each row without a key reaches its
// getter, its setter, or the error the row states: 456 or 448 when no plain
// row has the accessor, 448 for a read-only row, and the not-implemented
// error with the property's word for a row whose accessors are not built.
TEST(QVGlobalPropertyTable, EveryGlobalWordReachesARowAndEachRowItsAccessorOrError)
{
    // Setting every row back to what it read turns secure mode on.
    SecurityRestrictionsSaved security;
    // The rows read the engine's defaults, as after start-up.
    ASSERT_TRUE(QVGlobalsInitializeDefaults());

    // The words kept from old versions that the engine has no setting for:
    // they read as global properties and answer that there is none.
    const std::string kWithoutRow[] = { "allowfieldredraw", "allowkeyinfield", "colorworld",
        "editscripts", "lockcolormap", "privatecolors", "remapcolor" };
    uint32_t words = 0;
    for (const QVKeywordEntry& word : QVFactorWords) {
        if (word.type != kQVFactorTypeProperty) continue;
        if (QVGlobalPropertyFormOf(word.id) == QVGlobalPropertyForm::NotGlobal) continue;
        SCOPED_TRACE(word.name);
        words++;
        bool has_row = QVGlobalPropertyFindRow(word.id, false, false) != nullptr
            || QVGlobalPropertyFindRow(word.id, false, true) != nullptr;
        bool listed = std::find(std::begin(kWithoutRow), std::end(kWithoutRow), word.name)
            != std::end(kWithoutRow);
        EXPECT_NE(has_row, listed);
        if (has_row) continue;
        QVExecutionErrors().Clear();
        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        EXPECT_FALSE(QVGlobalPropertyGet(context, word.id, false, nullptr, value));
        EXPECT_EQ(FirstError(), std::to_string(kQVExecErrorNoGetter));
        QVExecutionErrors().Clear();
        value.valueRef = QVValueRetain(kQVTrue);
        value.type = kQVExecValueTypeValue;
        EXPECT_EQ(QVGlobalPropertySet(context, word.id, false, nullptr, value),
            QVPropertySetOutcome::Failed);
        EXPECT_EQ(FirstError(), std::to_string(kQVExecErrorNoSetter));
    }
    EXPECT_GT(words, 250u);

    QVGlobalPropertyRows rows = QVGlobalPropertyGetRows();
    for (uint32_t index = 0; index < rows.count; index++) {
        const QVGlobalPropertyRow& row = rows.rows[index];
        if (row.entry.arrayForm == QVPropertyArrayForm::Yes) continue;
        bool effective = row.entry.effective != 0;
        SCOPED_TRACE(std::string(row.words) + (effective ? " effective" : ""));
        // A row set before (secureMode, securityPermissions) restricts the
        // rows after it for real: each row is tried with nothing restricted.
        security.Lift();
        // The row found for the id is this one: no earlier row hides it.
        ASSERT_EQ(QVGlobalPropertyFindRow(row.entry.id, effective, false), &row);
        std::string not_built = std::to_string(kQVScriptErrorNotImplemented) + ","
            + FirstWord(row.words);

        QVExecutionErrors().Clear();
        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        bool read = QVGlobalPropertyGet(context, row.entry.id, effective, nullptr, value);
        if (QVGlobalPropertyIsPending(row)) {
            EXPECT_FALSE(read);
            EXPECT_EQ(FirstError(), not_built);
        } else if (ReadRefusedGlobalRow refused = GlobalRowReadRefused(FirstWord(row.words));
                   refused.refused) {
            EXPECT_FALSE(read);
            EXPECT_EQ(FirstError(), std::to_string(refused.readError));
            QVExecutionErrors().Clear();
            QVExecContext set_context;
            QVExecValue empty = QVExecValueMakeNone();
            empty.valueRef = QVValueRetain(kQVEmptyString);
            empty.type = kQVExecValueTypeValue;
            QVPropertySetOutcome outcome
                = QVGlobalPropertySet(set_context, row.entry.id, effective, nullptr, empty);
            if (refused.setError == 0) {
                EXPECT_EQ(outcome, QVPropertySetOutcome::Done) << ExecutionErrorText();
            } else {
                EXPECT_EQ(outcome, QVPropertySetOutcome::Failed);
                EXPECT_EQ(FirstError(), std::to_string(refused.setError));
            }
            continue;
        } else {
            EXPECT_TRUE(read) << ExecutionErrorText();
        }

        QVExecutionErrors().Clear();
        QVExecContext set_context;
        QVExecValue incoming = QVExecValueMakeNone();
        if (read) {
            ASSERT_TRUE(set_context.ConvertExecValue(value, kQVExecValueTypeValue, incoming));
        } else {
            incoming.valueRef = QVValueRetain(kQVEmptyString);
            incoming.type = kQVExecValueTypeValue;
        }
        QVExecValueRelease(value);
        QVPropertySetOutcome outcome
            = QVGlobalPropertySet(set_context, row.entry.id, effective, nullptr, incoming);
        if (GlobalRowNeedsScreenToSet(FirstWord(row.words))) {
            EXPECT_EQ(outcome, QVPropertySetOutcome::NotConverted);
        } else if (row.access == QVGlobalPropertyAccess::ReadOnly) {
            EXPECT_EQ(outcome, QVPropertySetOutcome::Failed);
            EXPECT_EQ(FirstError(), std::to_string(kQVExecErrorNoSetter));
        } else if (QVGlobalPropertyIsPending(row)) {
            EXPECT_EQ(outcome, QVPropertySetOutcome::Failed);
            EXPECT_EQ(FirstError(), not_built);
        } else if (RefusedGlobalRow refused = GlobalRowRefusedHere(FirstWord(row.words));
                   refused.refused) {
            EXPECT_EQ(outcome, QVPropertySetOutcome::Failed);
            if (refused.error != 0) {
                EXPECT_EQ(FirstError(), std::to_string(refused.error));
            }
        } else {
            EXPECT_EQ(outcome, QVPropertySetOutcome::Done) << ExecutionErrorText();
        }
    }

    // An id whose only rows are keyed answers without a key as a missing row.
    constexpr uint32_t kLibraryMapping = 745;
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVExecValue value = QVExecValueMakeNone();
    EXPECT_FALSE(QVGlobalPropertyGet(context, kLibraryMapping, false, nullptr, value));
    EXPECT_EQ(FirstError(), std::to_string(kQVExecErrorNoGetter));
    QVExecutionErrors().Clear();
}

// Each case sets the property in a fresh handler and reads it back there (or
// expects the first error of the failed set); the settings are engine-wide,
// so later cases see what earlier ones left.
TEST(QVEngineSettings, ReadBackWhatWasSetOrTheError)
{
    const ScriptCase kCases[] = {
        // The running handler's context settings.
        { "set the itemDelimiter to \"::\"\nreturn the itemDel", "::" },
        { "set the columnDel to \"|\"\nreturn the columnDelimiter", "|" },
        { "set the numberFormat to \"00.0#\"\nreturn the numberFormat", "00.0#" },
        { "set the centuryCutoff to 50\nreturn the centuryCutoff", "50" },
        { "set the caseSensitive to true\nreturn the caseSensitive", "true" },
        { "set the useUnicode to true\nreturn the useUnicode", "true" },
        // Engine settings.
        { "set the allowInterrupts to false\nreturn the allowInterrupts", "false" },
        { "set the explicitVars to true\nget the explicitVariables\nset the explicitVars to false\n"
          "return it",
            "true" },
        { "set the preserveVariables to true\nreturn the preserveVars", "true" },
        { "set the stackLimit to 1000000\nreturn the stackLimit && the effective stackLimit",
            "1000000 8388608" },
        { "set the recursionLimit to 1000000\nreturn the recursionLimit", "1000000" },
        { "set the recursionLimit to 4294967295\nreturn the recursionLimit", "8323072" },
        { "return the scriptExecutionErrors & the scriptParsingErrors", "" },
        // Interface settings: rates below 2 become 1, ticks are sixtieths.
        { "set the idleRate to 0\nreturn the idleRate", "1" },
        { "set the idleRate to 200\nreturn the idleTicks", "12" },
        { "set the idleTicks to 30\nreturn the idleRate", "500" },
        { "set the idleTicks to 0\nreturn the idleRate", "1" },
        { "set the blinkRate to 1\nreturn the blinkRate", "1" },
        { "set the syncRate to 0\nreturn the syncRate", "1" },
        { "set the repeatDelay to 0\nreturn the repeatDelay", "0" },
        { "set the doubleClickInterval to 400\nreturn the doubleClickInterval", "400" },
        { "set the dragSpeed to 12\nreturn the dragSpeed", "12" },
        { "set the selectionMode to \"surround\"\nreturn the selectionMode", "surround" },
        { "set the screenGamma to 1.8\nreturn the screenGamma", "1.8" },
        { "set the dialogData to \"abc\"\nreturn the dialogData", "abc" },
        { "set the randomSeed to 42\nreturn the randomSeed", "42" },
        { "set the stackFileType to \"ABCDEFGH\"\nreturn the stackFileType", "ABCDEFGH" },
        { "set the lockMessages to true\nget the lockMessages\nset the lockMessages to false\n"
          "return it",
            "true" },
        { "set the lockMenus to true\nreturn the lockMenus", "true" },
        { "set the navigationArrows to false\nreturn the navigationArrows", "false" },
        { "set the imageCacheLimit to 1024\nreturn the imageCacheLimit", "1024" },
        { "set the traceStack to empty\nreturn \"<\" & the traceStack & \">\"", "<>" },
        { "set the menuBar to \"x\"\nreturn \"<\" & the menuBar & \">\"", "<>" },
        // Compatibility: stored, or a fixed answer whatever is set.
        { "set the kesRuntimeBehaviour to 3\nreturn the kesRuntimeBehaviour", "3" },
        { "set the userLevel to 2\nreturn the userLevel", "2" },
        { "set the userModify to false\nreturn the userModify", "true" },
        { "set the bufferMode to \"thousands\"\nreturn the bufferMode", "millions" },
        { "set the colorMap to \"dynamic\"\nreturn the colorMap", "fixed" },
        { "set the multiEffect to true\nreturn the multiEffect", "false" },
        { "set the editMenus to false\nreturn the editMenus", "true" },
        { "set the textFont to \"Courier\"\nreturn \"<\" & the textFont & \">\"", "<>" },
        { "set the printTextSize to 12\nreturn \"<\" & the printTextSize & \">\"", "<>" },
        { "set the stackFiles to \"a\"\nreturn \"<\" & the stackFiles & \">\"", "<>" },
        { "set the scriptTextFont to \"Mono\"\nreturn the scriptTextFont", "Mono" },
        { "set the vcPlayer to \"p\"\nreturn the videoClipPlayer", "p" },
        { "set the hcImportStat to \"line\"\nreturn the hcImportStat", "line" },
        { "set the extendKey to 7\nreturn the extendKey", "7" },
        // The debugger's settings.
        { "set the traceDelay to 20\nreturn the traceDelay", "20" },
        { "set the traceUntil to 3\nget the traceUntil\nset the traceUntil to 65535\nreturn it",
            "3" },
        { "set the traceReturn to false\nget the traceReturn\nset the traceReturn to true\n"
          "return it",
            "false" },
        { "set the messageMessages to true\nreturn the messageMessages", "true" },
        { "return \"<\" & the breakpoints & the watchedVariables & \">\"", "<>" },
    };
    ExpectResults(kCases, std::size(kCases));

    struct Refused {
        const char* body;
        const char* error;
    };
    const Refused kRefused[] = {
        { "set the userLevel to 70000", "453" },
        // Numbers past the converted integer's range are refused, not wrapped
        // into it.
        { "set the userLevel to 4294967301", "453" },
        { "set the centuryCutoff to 1e20", "453" },
        { "set the centuryCutoff to -1e20", "453" },
        { "set the defaultStack to \"no such stack\"", "454" },
        { "set the traceStack to \"no such stack\"", "454" },
        { "set the selectionMode to \"around\"", "855" },
        { "set the securityCategories to \"disk\"", "448" },
        { "set the effective stackLimit to 1", "448" },
        { "set the imageCacheUsage to 1", "448" },
        { "set the bufferHiddenImages to true", "1000" },
    };
    for (const Refused& test : kRefused) {
        ScriptOutcome outcome = RunFunctionBody(test.body);
        ASSERT_TRUE(outcome.compiled) << test.body << "\n" << outcome.text;
        EXPECT_EQ(outcome.status, kQVExecStatusError) << test.body;
        EXPECT_EQ(ExecutionErrorText().rfind(test.error, 0), 0u)
            << test.body << "\n"
            << ExecutionErrorText();
    }
}

// A new recursion limit leaves room for three times the stack in use, and
// never goes below the floor.
TEST(QVEngineSettings, RecursionLimitIsRaisedToTheFloorOrThreeTimesTheDepth)
{
    QVExecContext context;
    QVEngineSetRecursionLimit(context, QVPropertyTarget(), 1);
    uint32_t limit = 0;
    QVEngineGetRecursionLimit(context, QVPropertyTarget(), limit);
    EXPECT_EQ(limit, std::max<uint64_t>(kQVEngineRecursionLimitFloor, 3 * QVNativeStackDepth()));
}

// Permissions only ever narrow: what a set leaves out is restricted for good,
// and any value turns secure mode on.
TEST(QVEngineSettings, SecuritySettingsOnlyRestrict)
{
    // The cases restrict every category on the way; the tests after this one
    // start, as the engine does, with nothing restricted.
    struct Unrestricted {
        Unrestricted() { QVSecurityReset(); }
        ~Unrestricted() { QVSecurityReset(); }
    } unrestricted;
    const ScriptCase kCases[] = {
        { "return the secureMode && the securityCategories",
            "false disk,network,process,registryRead,registryWrite,printing,privacy,"
            "applescript,doalternate,external" },
        { "set the securityPermissions to \"disk\"\nreturn the securityPermissions", "disk" },
        { "set the securityPermissions to \"disk,network\"\nreturn the securityPermissions",
            "disk" },
        { "return the secureMode", "false" },
        { "set the secureMode to false\nreturn the secureMode && "
          "(\"<\" & the securityPermissions & \">\")",
            "true <>" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVEngineFunctions, AnswerTheEngineAndTheRunningHandler)
{
    if (QVServicesGet() == nullptr) QVServicesCreate();
    const ScriptCase kCases[] = {
        { "return the version", "9.0.2" },
        { "return version()", "9.0.2" },
        { "return the buildNumber + 1", "15153" },
        { "return the platform", "Win32" },
        { "return the paramCount && \"<\" & the params & \">\"", "0 <f()>" },
        { "return \"version\" is among the lines of the functionNames", "true" },
        { "return \"itemdelimiter\" is among the lines of the propertyNames", "true" },
        { "global gEngineNamed\nput 1 into gEngineNamed\n"
          "return \"gEngineNamed\" is among the items of the globalNames",
            "true" },
        { "local tLocal\nput 1 into tLocal\nreturn the localNames", "it,tLocal" },
        { "return the interrupt", "false" },
        { "return the sysError is a number", "true" },
        { "return the machine is not empty", "true" },
        { "return \"<\" & the result & \">\"", "<>" },
        { "return the heapSpace && stackSpace() && (\"<\" & the menus & \">\")",
            "1000000 1000000 <>" },
    };
    ExpectResults(kCases, std::size(kCases));
}

// The word lists come from the keyword tables, one word a line in table
// order, each word of its kind only.
TEST(QVEngineFunctions, WordListsFollowTheKeywordTables)
{
    struct Case {
        void (*list)(QVExecContext&, QVStringRef&);
        const char* first;
        const char* among;
        const char* absent;
        size_t lines;
    };
    const Case kCases[] = {
        { QVEngineGetCommandNames, "_internal", "put", "then", 0 },
        { QVEngineGetConstantNames, "arrow", "linefeed", "put", 48 },
        { QVEngineGetFunctionNames, nullptr, "version", "itemdelimiter", 0 },
        { QVEngineGetPropertyNames, nullptr, "itemdelimiter", "version", 0 },
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.among);
        QVExecContext context;
        QVStringRef names = nullptr;
        test.list(context, names);
        ASSERT_NE(names, nullptr);
        std::string text = "\n" + ValueText(names) + "\n";
        QVValueRelease(names);
        if (test.first != nullptr) {
            EXPECT_EQ(text.find(std::string("\n") + test.first + "\n"), 0u);
        }
        EXPECT_NE(text.find(std::string("\n") + test.among + "\n"), std::string::npos);
        EXPECT_EQ(text.find(std::string("\n") + test.absent + "\n"), std::string::npos);
        if (test.lines != 0) {
            EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1, test.lines);
        }
    }
}

TEST(QVEngineFunctions, ParamsShowTheCall)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on c pA, pB\nreturn the params\nend c\n"
                               "function g\nreturn the params & \"|\" & the paramCount\nend g\n"
                               "function h\nc 1, \"a b\"\nreturn the result & \"|\" & g(2, 3)\n"
                               "end h\n"))
        << ParseErrorText();
    QVExecStatus status = kQVExecStatusError;
    EXPECT_EQ(script.Call("h", {}, true, &status), "c \"1\",\"a b\"|g(\"2\",\"3\")|2");
    EXPECT_EQ(status, kQVExecStatusNormal) << ExecutionErrorText();

    // Outside any handler there are no arguments.
    QVExecContext context;
    int32_t count = -1;
    QVEngineGetParamCount(context, count);
    EXPECT_EQ(count, 0);
    QVStringRef params = nullptr;
    QVEngineGetParams(context, params);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(QVStringGetLength(params), 0u);
    QVValueRelease(params);
}

TEST(QVEngineFunctions, ValueAndTheCommandLine)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    // Empty text evaluates nothing.
    QVValueRef value = nullptr;
    QVEngineEvaluateText(context, kQVEmptyString, value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueText(value), "");
    QVValueRelease(value);
    value = nullptr;

    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("2 * 21", &text));
    QVEngineEvaluateText(context, text, value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueText(value), "42");
    QVValueRelease(value);
    QVValueRelease(text);

    // A text that does not evaluate: error 618 with the text.
    value = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("2 +", &text));
    QVEngineEvaluateText(context, text, value);
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(context.HasError());
    EXPECT_NE(ExecutionErrorText().find("618,"), std::string::npos) << ExecutionErrorText();
    QVValueRelease(text);

    bool available = false;
    QVInterfaceHasMemory(context, 0, available);
    EXPECT_TRUE(available);

    // The command line: argument 0 is refused, a missing one is empty.
    QVExecutionErrors().Clear();
    QVExecContext line_context;
    QVEngineGetCommandArgument(line_context, 0, value);
    EXPECT_TRUE(line_context.HasError());
    EXPECT_EQ(FirstError(), "862");
    QVExecContext missing_context;
    value = nullptr;
    QVEngineGetCommandArgument(missing_context, 99, value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ValueText(value), "");
    QVValueRelease(value);
    QVExecutionErrors().Clear();
}

} // namespace
