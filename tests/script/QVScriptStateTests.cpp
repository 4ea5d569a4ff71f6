// Tests of the state that scripts keep between and during runs: variables
// kept across a recompile, deferred variables, containers with further
// keys, constants declared during a run, the name lists and visitors of
// handlers and handler lists, the optional typed evaluations and the
// element readers for paths and enumerations.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVContainer.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVStatement.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVGlobals.h"
#include "QVSystemServices.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks what scripts and their variables keep, and when: across a second Parse of the same
// handler list, before and after a deferred variable's first use, and beyond a single run. Most
// tests compile a small script with TestScript and then ask its handler list or a handler
// directly; others build variables, containers and expressions by hand around a QVExecContext.
// Names and values follow reference counting, so what a test creates or gets through an output
// argument it releases itself. The error lists and g_properties are shared by the whole process,
// hence the clearing and restoring around the tests that touch them.
QVNameRef Key(const char* text)
{
    TestString string(text);
    QVNameRef key = nullptr;
    QVNameCreate(string.Get(), &key);
    // The caller owns the name and releases it, which the tests do as soon as the variable made
    // from it exists.
    return key;
}

// Joins the elements with commas and gives an empty text for an empty list, so one comparison
// checks number, order and contents together.
std::string ListText(QVProperListRef list)
{
    std::string out;
    for (uint32_t index = 0; index < QVProperListGetLength(list); index++) {
        if (index > 0) out += ",";
        out += ValueText(QVProperListFetchElementAtIndex(list, index));
    }
    return out;
}

// Sets "preservevariables" for the length of a test.
class PreserveVariables {
public:
    // The old setting is saved in the initialiser list, before the body overwrites it.
    explicit PreserveVariables(bool on)
        : m_saved(g_properties.preserve_variables)
    {
        g_properties.preserve_variables = on;
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early
    // and would otherwise leave the setting changed for later tests.
    ~PreserveVariables() { g_properties.preserve_variables = m_saved; }

private:
    bool m_saved;
};

// A script local without an initial value starts out holding its own name.
constexpr const char* kCounterScript = "local counter\n"
                                       "local other\n"
                                       "on bump\n"
                                       "  put counter & \"x\" into counter\n"
                                       "  return counter\n"
                                       "end bump\n";

// Swaps the first line of kCounterScript for another declaration of counter. The replaced length
// is that of the text "local counter\n", so the script must go on starting with exactly that line.
std::string CounterScript(const char* declaration)
{
    std::string text(kCounterScript);
    text.replace(0, strlen("local counter\n"), declaration);
    return text;
}

} // namespace

// Recompiling with "preservevariables".

TEST(QVScriptHandlerList, RecompileKeepsScriptLocalsOnlyWhenPreserving)
{
    // Each case compiles the counter script, sets counter to 5, parses a script with another
    // declaration into the same list and then calls bump once.
    struct Case {
        bool preserve;
        const char* declaration; // the new script's declaration of counter
        const char* expected; // bump's answer after the recompile
    };
    const Case cases[] = {
        { true, "local counter\n", "5x" }, // taken over with its value
        { false, "local counter\n", "x" }, // starts over empty
        { true, "local counter = 7\n", "7x" }, // an initial value sets it afresh
        { true, "local Counter\n", "5x" }, // names match caselessly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // Lives for one round of the loop, so the setting is back to its old value before the next
        // case sets its own.
        PreserveVariables preserve(c.preserve);
        TestScript script;
        ASSERT_TRUE(script.Compile(kCounterScript));
        TestString five("5");
        // Local 0 is counter, the first one the script declares. The value is set directly, so
        // bump has not run before the recompile.
        ASSERT_TRUE(script.GetList().GetScriptLocal(0)->SetValue(five.Get()));
        TestString source(CounterScript(c.declaration).c_str());
        // Parses into the list that already holds the first script. A new TestScript would have no
        // old values to take over.
        ASSERT_TRUE(script.GetList().Parse(nullptr, source.Get()));
        // bump appends "x" to whatever counter holds: a kept 5 gives "5x", an empty start gives
        // "x" and the initial value 7 gives "7x".
        EXPECT_EQ(script.Call("bump", {}, false), c.expected);
        // counter and other, and nothing else: a value taken over must not leave a second variable
        // behind, not even when "Counter" is written with another case.
        EXPECT_EQ(script.GetList().GetVariableCount(), 2u);
    }
}

// Three scripts go through one list. A value waits for the next parse only, so leaving out the
// declaration once is enough to lose it.
TEST(QVScriptHandlerList, WaitingLocalsThatNoDeclarationTakesAreDropped)
{
    PreserveVariables preserve(true);
    TestScript script;
    ASSERT_TRUE(script.Compile(kCounterScript));
    TestString five("5");
    ASSERT_TRUE(script.GetList().GetScriptLocal(0)->SetValue(five.Get()));
    // The new script no longer declares counter; a later script that does
    // again starts it over.
    TestString without("local other\non nothing\nend nothing\n");
    ASSERT_TRUE(script.GetList().Parse(nullptr, without.Get()));
    // Only other is left. If the old counter were still kept here, it would be counted as a second
    // variable.
    EXPECT_EQ(script.GetList().GetVariableCount(), 1u);
    TestString again(kCounterScript);
    ASSERT_TRUE(script.GetList().Parse(nullptr, again.Get()));
    // The answer would be "5x" if the 5 had survived the script in between.
    EXPECT_EQ(script.Call("bump", {}, false), "x");
}

// Deferred variables.

namespace {

// What the callback below works with: a count of its runs, and a switch that makes it fail.
struct Initialiser {
    int runs = 0;
    bool succeed = true;
};

// Called by the variable with the pointer given to CreateDeferred, which must therefore stay valid
// until the first use. The result says whether the variable got its value.
bool InitialiseToSeven(void* data, QVVariable& variable)
{
    auto* state = static_cast<Initialiser*>(data);
    // Counted before the failure check, so a failed run counts as well.
    state->runs++;
    if (!state->succeed) return false;
    TestString seven("7");
    return variable.SetValue(seven.Get());
}

} // namespace

TEST(QVVariable, DeferredInitialiserRunsOnceOnFirstUse)
{
    // A failing initialiser gets the same test as a working one, because it too must run just
    // once.
    for (bool succeed : { true, false }) {
        SCOPED_TRACE(succeed);
        Initialiser state;
        state.succeed = succeed;
        QVNameRef name = Key("lazy");
        QVVariable* variable = QVVariable::CreateDeferred(name, InitialiseToSeven, &state);
        QVValueRelease(name);
        ASSERT_NE(variable, nullptr);
        EXPECT_TRUE(variable->IsDeferred());
        QVVarRef* reference = variable->CreateVarRef();
        // Making a reference is no use of the variable yet; the initialiser waits for a read or a
        // write.
        EXPECT_EQ(state.runs, 0);

        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        reference->Eval(context, value);
        EXPECT_EQ(state.runs, 1);
        // Checked for both rounds: a failure also ends the deferred state, otherwise the
        // initialiser would run again at the next use.
        EXPECT_FALSE(variable->IsDeferred());
        if (succeed) {
            EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
            EXPECT_EQ(ValueText(value.valueRef), "7");
        } else {
            // The failure reaches the script as an error status on the context, not through a
            // return value of Eval.
            EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        }
        QVExecValueRelease(value);

        // A second use, read or write, does not run it again.
        context.SetStatus(kQVExecStatusNormal);
        QVContainer* container = nullptr;
        // Succeeds even when the initialiser had failed: from then on the variable behaves like an
        // ordinary one.
        ASSERT_TRUE(reference->EvalContainer(context, container));
        delete container;
        EXPECT_EQ(state.runs, 1);
        // The reference was made from the variable, so it is deleted before it.
        delete reference;
        delete variable;
    }
}

// Appending shows the order of the two steps. With the initialiser first, "7" becomes "7after";
// run after the write, it would replace the text with "7", and if it were skipped, "after" would
// stand alone.
TEST(QVVariable, DeferredInitialiserRunsBeforeAFirstWrite)
{
    Initialiser state;
    QVNameRef name = Key("lazy");
    QVVariable* variable = QVVariable::CreateDeferred(name, InitialiseToSeven, &state);
    QVValueRelease(name);
    QVVarRef* reference = variable->CreateVarRef();
    QVExecContext context;
    TestString text("after");
    QVExecValue value = QVExecValueMakeNone();
    value.type = kQVExecValueTypeString;
    // Retained, so that value carries a reference apart from the one text holds.
    value.valueRef = QVValueRetain(text.Get());
    ASSERT_TRUE(reference->SetExecValue(context, value, kQVVariableModeAfter));
    EXPECT_EQ(state.runs, 1);
    EXPECT_EQ(ValueText(variable->GetValueRef()), "7after");
    delete reference;
    delete variable;
}

// Containers with further keys.

TEST(QVContainer, EvalAndSetWithKeysExtendThePath)
{
    QVExecContext context;
    QVNameRef name = Key("x");
    QVVariable* variable = QVVariable::Create(name);
    QVValueRelease(name);
    QVNameRef a = Key("a");
    QVNameRef b = Key("b");
    QVContainer container;
    container.Bind(variable);
    // The container now stands for x[a]. The keys passed to the calls below are added behind this
    // path for that call alone.
    container.AddKey(a);
    TestString value("deep");
    QVArrayKey b_key = QVArrayKeyFromName(b);
    // Writes to x[a][b]. The variable is still empty, so the array levels on the way come into
    // being with the write.
    ASSERT_TRUE(container.SetWithKeys(context, &b_key, 1, value.Get(), kQVVariableModeInto));

    QVArrayKey path[] = { QVArrayKeyFromName(a), b_key };
    // Reads through the variable with the full path, so the check does not depend on the container
    // that did the writing.
    QVValueRef stored = variable->GetValueAtPath(path, 2, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ValueText(stored), "deep");
    QVExecValue read = QVExecValueMakeNone();
    container.EvalWithKeys(context, &b_key, 1, read);
    EXPECT_EQ(ValueText(read.valueRef), "deep");
    QVExecValueRelease(read);
    // The container's own path is unchanged.
    EXPECT_EQ(container.GetKeyCount(), 1u);
    // Lets go of the variable before it is deleted below, while the container itself lives on to
    // the end of the test.
    container.Clear();
    QVValueRelease(a);
    QVValueRelease(b);
    delete variable;
}

// Constants declared during a run.

namespace {

// Runs do-text in the running handler's context, as "do" does.
class DoTextStatement : public QVStatement {
public:
    // Copies the text into a TestString that lives as long as the statement, because Exec runs
    // later, when the handler is called.
    explicit DoTextStatement(const char* text)
        : m_text(text)
    {
    }
    void Exec(QVExecContext& context) override { context.DoScriptText(m_text.Get(), 1, 1); }

private:
    TestString m_text;
};

} // namespace

// The do-text runs as a statement of the handler itself, so the constant it declares belongs to
// that handler while the call lasts. Afterwards just the compiled constant may be left, or a
// second call would find "later" declared already.
TEST(QVScriptHandler, ConstantsDeclaredByDoTextLastOneExecution)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on declare\n"
                               "  constant kept = 1\n"
                               "end declare\n"))
        << ParseErrorText();
    QVScriptHandler* handler = nullptr;
    script.GetList().FindHandler(QVScriptHandler::kCommand, QVNAME("declare"), handler);
    ASSERT_NE(handler, nullptr);
    auto* declare = new DoTextStatement("constant later = 2");
    // Hangs the statement behind the first one of the handler, which then owns it; the test does
    // not delete it.
    handler->GetStatements()->SetNext(declare);
    // Starts as an error, so the check below passes only if Call really reports a normal end.
    QVExecStatus status = kQVExecStatusError;
    script.Call("declare", {}, false, &status);
    EXPECT_EQ(status, kQVExecStatusNormal) << ExecutionErrorText();
    QVProperListRef names = nullptr;
    ASSERT_TRUE(handler->GetConstantNames(names));
    // "later" is gone, while "kept" comes from the compiled script and stays.
    EXPECT_EQ(ListText(names), "kept");
    QVValueRelease(names);
}

// Name lists and visitors.

namespace {

constexpr const char* kListedScript = "global gOne\n"
                                      "local sLocal = 1\n"
                                      "constant kPi = 3\n"
                                      "on one a, b\n"
                                      "  global gTwo\n"
                                      "  local inner\n"
                                      "end one\n"
                                      "function two\n"
                                      "end two\n"
                                      "private command three\n"
                                      "end three\n";

} // namespace

TEST(QVScriptHandler, NameListsAndProperLists)
{
    TestScript script;
    ASSERT_TRUE(script.Compile(kListedScript)) << ParseErrorText();
    QVScriptHandler* one = nullptr;
    script.GetList().FindHandler(QVScriptHandler::kCommand, QVNAME("one"), one);
    ASSERT_NE(one, nullptr);

    QVStringRef lines = nullptr;
    ASSERT_TRUE(one->ListVariableNames(true, lines));
    // One line per kind: parameters, locals, script locals and globals. "it" is listed first among
    // the locals although the script does not declare it, and the handler's own gTwo comes before
    // the script's gOne.
    EXPECT_EQ(StringToUtf8(lines), "a,b\nit,inner\nsLocal\ngTwo,gOne");
    QVValueRelease(lines);
    ASSERT_TRUE(one->ListVariableNames(false, lines));
    // With false the line of globals is left out altogether, without an empty line in its place.
    EXPECT_EQ(StringToUtf8(lines), "a,b\nit,inner\nsLocal");
    QVValueRelease(lines);

    // Holds a pointer to a member function, so one loop can run the four getters, which share a
    // signature.
    struct Getter {
        bool (QVScriptHandler::*get)(QVProperListRef&) const;
        const char* expected;
    };
    // The getters do not reach equally far. Global names include the script's gOne, but sLocal is
    // missing from the locals and the script's kPi from the constants, which therefore come out
    // empty.
    const Getter getters[] = {
        { &QVScriptHandler::GetParameterNames, "a,b" },
        { &QVScriptHandler::GetLocalNames, "it,inner" },
        { &QVScriptHandler::GetGlobalNames, "gTwo,gOne" },
        { &QVScriptHandler::GetConstantNames, "" },
    };
    for (const Getter& getter : getters) {
        SCOPED_TRACE(getter.expected);
        QVProperListRef list = nullptr;
        ASSERT_TRUE((one->*getter.get)(list));
        EXPECT_EQ(ListText(list), getter.expected);
        QVValueRelease(list);
    }
}

TEST(QVScriptHandlerList, ScriptNameListsAndVisitors)
{
    TestScript script;
    ASSERT_TRUE(script.Compile(kListedScript)) << ParseErrorText();
    QVScriptHandlerList& list = script.GetList();
    struct Lister {
        bool (QVScriptHandlerList::*list)(QVStringRef&) const;
        const char* expected;
    };
    const Lister listers[] = {
        { &QVScriptHandlerList::ListLocalNames, "sLocal" },
        { &QVScriptHandlerList::ListGlobalNames, "gOne" },
        { &QVScriptHandlerList::ListConstantNames, "kPi" },
    };
    for (const Lister& lister : listers) {
        QVStringRef text = nullptr;
        // Calls the member function of the row on list. Unlike the lists of a handler, these show
        // what the script itself declares, so gTwo from handler one does not appear.
        ASSERT_TRUE((list.*lister.list)(text));
        EXPECT_EQ(StringToUtf8(text), lister.expected);
        QVValueRelease(text);
    }

    // Passed to the visitors as their data pointer. The limit of 100 is far above the three
    // handlers, so a visit runs through unless a test lowers it.
    struct Seen {
        int calls = 0;
        int stopAfter = 100;
        std::string text;
    };
    Seen handlers;
    // A visitor returns true to go on. The visit itself returns true when no visitor stopped it.
    EXPECT_TRUE(list.ForEachHandler(
        [](void* data, uint32_t kind, QVScriptHandler* handler) {
            auto* seen = static_cast<Seen*>(data);
            seen->text += std::to_string(kind) + StringToUtf8(QVNameGetString(handler->GetName()));
            return ++seen->calls < seen->stopAfter;
        },
        &handlers));
    // Kinds in order: the commands (one, three; order within a kind is not
    // fixed), then the function.
    EXPECT_EQ(handlers.calls, 3);
    // Compares just the last four characters, kind 2 and the name "two", since one and three may
    // come in either order before them.
    EXPECT_EQ(handlers.text.substr(handlers.text.size() - 4), "2two");

    Seen stopped;
    // With a limit of 1, the first call counts to 1, finds 1 < 1 false and asks to stop. The visit
    // must then return false and make no second call.
    stopped.stopAfter = 1;
    EXPECT_FALSE(list.ForEachHandler(
        [](void* data, uint32_t, QVScriptHandler*) {
            auto* seen = static_cast<Seen*>(data);
            return ++seen->calls < seen->stopAfter;
        },
        &stopped));
    EXPECT_EQ(stopped.calls, 1);

    // Constants and script locals come with a value each: "name=value".
    auto name_and_value = [](void* data, QVNameRef name, QVValueRef value) {
        // Appends without a separator, which is enough here because the script has one constant
        // and one local.
        static_cast<Seen*>(data)->text
            += StringToUtf8(QVNameGetString(name)) + "=" + ValueText(value);
        return true;
    };
    Seen constants;
    EXPECT_TRUE(list.ForEachConstant(name_and_value, &constants));
    EXPECT_EQ(constants.text, "kPi=3");
    Seen locals;
    EXPECT_TRUE(list.ForEachScriptLocal(name_and_value, &locals));
    EXPECT_EQ(locals.text, "sLocal=1");
    Seen globals;
    EXPECT_TRUE(list.ForEachGlobal(
        [](void* data, QVVariable* global) {
            static_cast<Seen*>(data)->text += StringToUtf8(QVNameGetString(global->GetName()));
            return true;
        },
        &globals));
    EXPECT_EQ(globals.text, "gOne");

    // Without an object there is no long id to add.
    QVStringRef listing = nullptr;
    ASSERT_TRUE(
        list.ListHandlers(QVPrivateHandlers::Include, QVHandlerListObject::OnFirstLine, listing));
    // The private command shows up because Include was asked for, with 10 and 11 as its first and
    // last line in the script.
    EXPECT_NE(StringToUtf8(listing).find("PM three 10 11"), std::string::npos);
    QVValueRelease(listing);
}

// Optional typed evaluations.

namespace {

// An expression parsed in a handler point over the text.
class TestExpression {
public:
    // m_text is declared before m_point, and members are built in that order, so the point finds
    // the text ready. m_expression is already null when the body runs and can take the result of
    // the parse.
    explicit TestExpression(const char* text)
        : m_text(text)
        , m_point(m_text.Get())
    {
        m_point.Point().ParseExpression(kQVExpressionWhole, m_expression);
    }
    // The expression belongs to this object; Get lends it, so the object must outlive the
    // evaluation.
    ~TestExpression() { QVExpressionDelete(m_expression); }
    QVExpression* Get() const { return m_expression; }

private:
    TestString m_text;
    TestHandlerPoint m_point;
    QVExpression* m_expression { nullptr };
};

} // namespace

// Passing null for the expression means that the script left out the optional part. The result is
// then the default, the call succeeds and no error is set.
TEST(QVExecContext, OptionalEvaluationsGiveTheirDefaults)
{
    QVExecContext context;
    TestString fallback("none");
    QVNameRef name = nullptr;
    ASSERT_TRUE(context.EvalOptionalExprAsName(nullptr, QVNAME("dflt"), 1, name));
    EXPECT_EQ(StringToUtf8(QVNameGetString(name)), "dflt");
    QVValueRelease(name);
    // A pointer that is not null and must never be followed. It proves that the call writes null
    // itself rather than leaving the variable as it was.
    QVArrayRef array = reinterpret_cast<QVArrayRef>(1);
    ASSERT_TRUE(context.EvalOptionalExprAsArrayOrNull(nullptr, 1, array));
    EXPECT_EQ(array, nullptr);
    char character = 'x';
    ASSERT_TRUE(context.EvalOptionalExprAsChar(nullptr, 'q', 1, character));
    EXPECT_EQ(character, 'q');

    QVExecPoint storage {};
    // Starts at the storage for the same reason: with a null default the pointer must change to
    // null.
    QVExecPoint* point = &storage;
    ASSERT_TRUE(context.EvalOptionalExprAsPoint(nullptr, nullptr, 1, storage, point));
    EXPECT_EQ(point, nullptr);
    TestExpression given("\"3,4\"");
    ASSERT_TRUE(context.EvalOptionalExprAsPoint(given.Get(), nullptr, 1, storage, point));
    // A given point is written to the caller's storage and the pointer set to it, so storage must
    // live as long as the pointer is used.
    ASSERT_EQ(point, &storage);
    EXPECT_EQ(storage.x, 3);
    EXPECT_EQ(storage.y, 4);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
}

TEST(QVExecContext, LenientColourKeepsTheErrorLineButGoesOn)
{
    // Errors left by an earlier test would otherwise show up in the search for 777 below.
    QVExecutionErrors().Clear();
    QVExecContext context;
    TestExpression bad("\"not,a,colour,at,all\"");
    QVExecColor storage {};
    QVExecColor* colour = &storage;
    // Returns true although the text is no colour: the colour falls back to the null default and
    // the status stays normal, so the statement can go on. The error with 777 is recorded all the
    // same.
    ASSERT_TRUE(context.EvalOptionalExprAsColorLenient(bad.Get(), nullptr, 777, storage, colour));
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    EXPECT_NE(ExecutionErrorText().find("777"), std::string::npos);
    QVExecutionErrors().Clear();
}

TEST(QVExecContext, RetryFormsWithoutDebuggerRecordTheErrorOnce)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    TestExpression bad("\"abc\" + 1");
    double number = 0;
    // Adding 1 to "abc" fails. Without a debugger there is nobody to correct the value, so the
    // call must return false at once instead of trying again.
    EXPECT_FALSE(context.EvalExprAsRealWithRetry(bad.Get(), 4, 2, 555, number));
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    std::string errors = ExecutionErrorText();
    // The first and the last place of "555" are the same, so it does not occur twice. If it were
    // missing, both searches would give npos and still agree, which the next check rules out.
    EXPECT_EQ(errors.find("555"), errors.rfind("555"));
    EXPECT_NE(errors.find("555"), std::string::npos);
    // The same context is used again, and the error from the failed call would otherwise still be
    // set.
    context.SetStatus(kQVExecStatusNormal);
    TestExpression yes("\"TRUE\"");
    bool flag = false;
    // "TRUE" in capitals counts as true, so the comparison ignores case.
    EXPECT_TRUE(context.EvalExprAsTrueStringWithRetry(yes.Get(), 1, 1, 556, flag));
    EXPECT_TRUE(flag);
    QVExecutionErrors().Clear();
}

TEST(QVExecContext, SetVarRefWithRetryWritesACopy)
{
    QVNameRef name = Key("target");
    QVVariable* variable = QVVariable::Create(name);
    QVValueRelease(name);
    QVVarRef* reference = variable->CreateVarRef();
    QVExecContext context;
    TestString text("written");
    QVExecValue value = QVExecValueMakeNone();
    value.type = kQVExecValueTypeString;
    value.valueRef = QVValueRetain(text.Get());
    // The call stores a copy and leaves value with the caller, who may need it for another try.
    // This is why the test still reads it afterwards and then has to release it.
    ASSERT_TRUE(context.SetVarRefWithRetry(*reference, value, 1, 1, 557));
    EXPECT_EQ(ValueText(variable->GetValueRef()), "written");
    EXPECT_EQ(ValueText(value.valueRef), "written"); // the caller's value stays
    QVExecValueRelease(value);
    delete reference;
    delete variable;
}

// Element readers for paths and enumerations.

TEST(QVExecContext, ElementReadersForPathsAndEnumerations)
{
    QVArrayRef array = nullptr;
    ASSERT_TRUE(QVArrayCreateMutable(&array));
    TestString path("/tmp/one");
    TestString paths("/tmp/one\n/tmp/two");
    TestString style("Bold");
    TestString odd("wavy");
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("path"), path.Get()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("paths"), paths.Get()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("style"), style.Get()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("odd"), odd.Get()));
    QVExecContext context;

    // Paths are resolved through the system services, so these must be up before the first element
    // is fetched as a path.
    ASSERT_TRUE(QVServicesInitialize()) << "path resolution needs the system services";
    QVStringRef resolved = nullptr;
    ASSERT_TRUE(context.FetchElementAsPath(array, QVNAME("path"), false, resolved));
    EXPECT_EQ(StringToUtf8(resolved), "/tmp/one");
    QVValueRelease(resolved);
    // A missing optional element is no error: it gives an empty string, which is a real value and
    // must be released like any other.
    ASSERT_TRUE(context.FetchOptionalElementAsPath(array, QVNAME("missing"), false, resolved));
    EXPECT_EQ(StringToUtf8(resolved), "");
    QVValueRelease(resolved);

    QVArrayRef lines = nullptr;
    ASSERT_TRUE(context.FetchElementAsPathLines(array, QVNAME("paths"), false, lines));
    EXPECT_EQ(QVArrayGetCount(lines), 2u);
    QVValueRef second = nullptr;
    // Elements are numbered from 1, so index 2 is the second and last line. Its text is read
    // before the array is released.
    ASSERT_TRUE(QVArrayFetchValueAtIndex(lines, 2, &second));
    EXPECT_EQ(ValueText(second), "/tmp/two");
    QVValueRelease(lines);
    // For lines, a missing element gives an empty array and not null, so the caller can count it
    // without a check.
    ASSERT_TRUE(context.FetchOptionalElementAsPathLines(array, QVNAME("missing"), false, lines));
    EXPECT_EQ(QVArrayGetCount(lines), 0u);
    QVValueRelease(lines);

    static const QVExecEnumEntry kStyles[] = { { "plain", 0 }, { "bold", 1 }, { "italic", 2 } };
    int32_t chosen = -1;
    // "Bold" finds "bold", so names are compared without regard to case, and the number beside the
    // name is returned. The table carries no end mark; its length is passed along and must fit it.
    ASSERT_TRUE(context.FetchElementAsEnum(array, QVNAME("style"), false, kStyles, 3, chosen));
    EXPECT_EQ(chosen, 1);
    QVExecutionErrors().Clear();
    // "wavy" is in none of the three entries. Unlike the missing elements above, a present but
    // unknown value is an error and puts 855 into the list.
    EXPECT_FALSE(context.FetchElementAsEnum(array, QVNAME("odd"), false, kStyles, 3, chosen));
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    EXPECT_NE(ExecutionErrorText().find("855"), std::string::npos);
    QVExecutionErrors().Clear();
    QVValueRelease(array);
}

// A handler added to a compiled list goes where sorting would put it: after
// the handlers of its name, each kind kept apart, and it is found at once; a
// list whose compile failed half-way (its arrays unsorted) takes one too.
TEST(QVScriptHandlerList, AddedHandlersAreFoundAndKeepTheOrder)
{
    // Makes a handler with a name and no statements. The tests pass it to AddHandler, and the list
    // keeps it from then on.
    auto make = [](QVScriptHandler::Kind kind, const char* name) {
        auto* handler = new QVScriptHandler(kind, false);
        handler->SetName(QVNAME(name));
        return handler;
    };
    // Gives the handlers themselves, not their names, in the order of the list. Comparing pointers
    // tells the compiled "alpha" from the added "Alpha", which a caseless name could not.
    auto names_of = [](const QVScriptHandlerList& list, uint32_t kind) {
        std::vector<QVScriptHandler*> handlers;
        for (uint32_t index = 0; index < list.GetHandlerCount(kind); index++)
            handlers.push_back(list.GetHandler(kind, index));
        return handlers;
    };
    // The second source breaks off at "put (" in gamma, after alpha and beta were read. This
    // leaves the list in the half-finished state that AddHandler must cope with as well.
    for (const char* source : { "on alpha\nend alpha\non beta\nend beta\nfunction alpha\nend alpha\n",
             "on alpha\nend alpha\non beta\nend beta\non gamma\n  put (\nend gamma\n" }) {
        SCOPED_TRACE(source);
        TestScript script;
        // The result is not checked, since the second source is meant to fail.
        script.Compile(source);
        QVScriptHandlerList& list = script.GetList();
        // Taken before anything is added: one function in the first source, none in the second.
        const uint32_t functions = list.GetHandlerCount(QVScriptHandler::kFunction);
        std::vector<QVScriptHandler*> added;
        // Ten names, two of which the script already has, "Alpha" with another case. The others
        // fall at different places in the order, so insertion is not tested at the end alone.
        for (const char* name : { "delta", "Alpha", "epsilon", "beta", "zeta", "eta", "theta",
                 "iota", "kappa", "lambda" }) {
            added.push_back(make(QVScriptHandler::kCommand, name));
            ASSERT_TRUE(list.AddHandler(QVScriptHandler::kCommand, added.back()));
            QVScriptHandler* found = nullptr;
            // Looked up right after each addition, so a list that sorted itself later would fail
            // here.
            ASSERT_EQ(list.FindHandler(QVScriptHandler::kCommand, QVNAME(name), found),
                kQVExecStatusNormal);
            // A name the script had already may find either handler of it.
            if (strcmp(name, "Alpha") != 0 && strcmp(name, "beta") != 0) {
                EXPECT_EQ(found, added.back());
            }
            EXPECT_TRUE(list.HasHandler(QVScriptHandler::kCommand, QVNAME(name)));
        }
        // The additions were commands; the functions must keep their number, and no command may be
        // found among them.
        EXPECT_EQ(list.GetHandlerCount(QVScriptHandler::kFunction), functions);
        EXPECT_FALSE(list.HasHandler(QVScriptHandler::kFunction, QVNAME("delta")));

        // The order is the one a stable sort of the whole array gives.
        std::vector<QVScriptHandler*> order = names_of(list, QVScriptHandler::kCommand);
        std::vector<QVScriptHandler*> sorted = order;
        // Sorts a copy by the same key the lookup uses. If the list is in order already, a stable
        // sort changes nothing. Handlers with equal keys keep their places in the copy too, so
        // this cannot show which of the two alphas should come first; the check below does.
        std::stable_sort(sorted.begin(), sorted.end(), [](QVScriptHandler* a, QVScriptHandler* b) {
            return QVNameGetCaselessSearchKey(a->GetName()) < QVNameGetCaselessSearchKey(b->GetName());
        });
        EXPECT_EQ(order, sorted);
        // The compiled "alpha" stays before the added "Alpha".
        auto alpha = std::find_if(order.begin(), order.end(), [](QVScriptHandler* handler) {
            return QVNameIsEqualToCaseless(handler->GetName(), QVNAME("alpha"));
        });
        ASSERT_NE(alpha, order.end());
        EXPECT_NE(*alpha, added[1]);
        // added[1] is "Alpha", the second name in the loop. It must stand directly behind the
        // compiled one, without another handler between them.
        EXPECT_EQ(*(alpha + 1), added[1]);
    }
}
