// Tests of the handler call path's shortcuts: arguments taken over by the
// called handler, locals kept in spared frames while they hold their initial
// value, the handler each call site remembers, and "return" handing its value
// to "the result".

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVDebugger.h"
#include "QVExecContext.h"
#include "QVExecValue.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"

#include <gtest/gtest.h>

// Recursion through one call site: each execution keeps its own arguments
// although the call site's parameters are evaluated again inside it.
TEST(QVHandlerCall, RecursionThroughOneCallSiteKeepsEachFramesArguments)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function sumTo n, acc\n"
                               "  if n is 0 then return acc\n"
                               "  get sumTo(n - 1, acc + n)\n"
                               "  return it & \",\" & n\n"
                               "end sumTo\n"
                               "on countDown @total, n\n"
                               "  if n > 0 then\n"
                               "    add n to total\n"
                               "    countDown total, n - 1\n"
                               "  end if\n"
                               "end countDown\n"
                               "function viaReference\n"
                               "  put 0 into t\n"
                               "  countDown t, 4\n"
                               "  countDown t, 3\n"
                               "  return t\n"
                               "end viaReference\n")) << ParseErrorText();
    QVExecStatus status;
    EXPECT_EQ(script.Call("sumTo", { "3", "0" }, true, &status), "6,1,2,3");
    EXPECT_EQ(status, kQVExecStatusNormal);
    EXPECT_EQ(script.Call("viaReference", {}, true, &status), "16");
    EXPECT_EQ(status, kQVExecStatusNormal);
    EXPECT_EQ(ExecutionErrorText(), "");
}

// A by-value parameter given a variable gets a copy: the caller's variable
// keeps its value whatever the handler does with its own.
TEST(QVHandlerCall, ValueParametersFromVariablesAreCopies)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on change v\n"
                               "  put \"changed\" into v\n"
                               "end change\n"
                               "function caller\n"
                               "  put \"kept\" into x\n"
                               "  change x\n"
                               "  change x\n"
                               "  return x\n"
                               "end caller\n")) << ParseErrorText();
    EXPECT_EQ(script.Call("caller", {}, true), "kept");
    EXPECT_EQ(script.Call("caller", {}, true), "kept");
}

// Locals and "it" start fresh on every call, whether the last execution
// left them at their initial value or changed them.
TEST(QVHandlerCall, LocalsStartFromTheirDeclarationOnEveryCall)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function counter change\n"
                               "  local x = 3\n"
                               "  put it & \"|\" & x into prior\n"
                               "  if change then\n"
                               "    add 1 to x\n"
                               "    put \"set\" into it\n"
                               "  end if\n"
                               "  return prior\n"
                               "end counter\n")) << ParseErrorText();
    EXPECT_EQ(script.Call("counter", { "true" }, true), "|3");
    EXPECT_EQ(script.Call("counter", { "false" }, true), "|3");
    EXPECT_EQ(script.Call("counter", { "true" }, true), "|3");
    EXPECT_EQ(script.Call("counter", { "true" }, true), "|3");
    EXPECT_EQ(ExecutionErrorText(), "");
}

// Each call site remembers the handler it called; recompiling the script
// replaces the handlers, and the next call finds the new one.
TEST(QVHandlerCall, CallSitesFindHandlersOfARecompiledScript)
{
    TestScript first;
    ASSERT_TRUE(first.Compile("function myAnswer\n"
                              "  return \"first\"\n"
                              "end myAnswer\n"
                              "function inquire\n"
                              "  return myAnswer() & \",\" & myAnswer()\n"
                              "end inquire\n"
                              "on tell\n"
                              "  speak\n"
                              "  speak\n"
                              "end tell\n"
                              "on speak\n"
                              "  return \"spoken\" for value\n"
                              "end speak\n")) << ParseErrorText();
    EXPECT_EQ(first.Call("inquire", {}, true), "first,first");
    EXPECT_EQ(first.Call("inquire", {}, true), "first,first");
    QVExecStatus status;
    first.Call("tell", {}, false, &status);
    EXPECT_EQ(status, kQVExecStatusNormal);
    TestScript second;
    ASSERT_TRUE(second.Compile("function myAnswer\n"
                               "  return \"second\"\n"
                               "end myAnswer\n"
                               "function inquire\n"
                               "  return myAnswer()\n"
                               "end inquire\n")) << ParseErrorText();
    EXPECT_EQ(second.Call("inquire", {}, true), "second");
    EXPECT_EQ(first.Call("inquire", {}, true), "first,first");
}

// "return" hands its value to "the result" and the command call puts a
// value returned "for value" into "it", numbers computed in the handler too.
TEST(QVHandlerCall, ReturnedValuesReachTheCaller)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function half n\n"
                               "  return n / 2\n"
                               "end half\n"
                               "on give v\n"
                               "  return v for value\n"
                               "end give\n"
                               "function caller\n"
                               "  give \"a\"\n"
                               "  put it into gotA\n"
                               "  give half(3)\n"
                               "  return gotA & \",\" & it\n"
                               "end caller\n")) << ParseErrorText();
    EXPECT_EQ(script.Call("half", { "5" }, true), "2.5");
    EXPECT_EQ(script.Call("caller", {}, true), "a,1.5");
    EXPECT_EQ(ExecutionErrorText(), "");
}

// "return" of a variable, read in place when it is a plain parameter or
// local and "the result" holds nothing, and through its evaluation
// otherwise: a result a command left, numbers, unset and keyed variables,
// reference parameters and variables passed by value.
TEST(QVHandlerCall, ReturnedVariablesReachTheCaller)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on leaveResult\n"
                               "  return \"stale\"\n"
                               "end leaveResult\n"
                               "function afterResult\n"
                               "  leaveResult\n"
                               "  put \"fresh\" into x\n"
                               "  return x\n"
                               "end afterResult\n"
                               "function number\n"
                               "  put 1.5 * 2 into x\n"
                               "  return x\n"
                               "end number\n"
                               "function unset\n"
                               "  return neverSet\n"
                               "end unset\n"
                               "function keyed\n"
                               "  put \"k\" into a[1]\n"
                               "  return a[1]\n"
                               "end keyed\n"
                               "function doubled @p\n"
                               "  put p & p into p\n"
                               "  return p\n"
                               "end doubled\n"
                               "function byReference\n"
                               "  put \"ab\" into v\n"
                               "  get doubled(v)\n"
                               "  return it & \",\" & v\n"
                               "end byReference\n"
                               "function echo p\n"
                               "  return p\n"
                               "end echo\n"
                               "function byValue\n"
                               "  put \"v\" into v\n"
                               "  return echo(v) & echo(v & 1)\n"
                               "end byValue\n"
                               "function forValue\n"
                               "  put \"x\" into x\n"
                               "  return x for value\n"
                               "end forValue\n"))
        << ParseErrorText();
    const struct {
        const char* handler;
        const char* value;
    } cases[] = {
        { "afterResult", "fresh" },
        { "number", "3" },
        { "unset", "neverSet" },
        { "keyed", "k" },
        { "byReference", "abab,abab" },
        { "byValue", "vv1" },
        { "forValue", "x" },
    };
    for (const auto& entry : cases) {
        QVExecStatus status;
        EXPECT_EQ(script.Call(entry.handler, {}, true, &status), entry.value) << entry.handler;
        EXPECT_EQ(status, kQVExecStatusNormal) << entry.handler;
    }
    EXPECT_EQ(ExecutionErrorText(), "");
}

// The inline counting moves the count only while other references remain;
// the release of the last reference goes to the foundation, which destroys
// the value (the sanitizer build reports a leak or a double free otherwise).
TEST(QVValueCountInline, ReleasesMoveTheCountAndTheLastOneDestroys)
{
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("counted text", &text));
    EXPECT_EQ(QVValueGetRetainCount(text), 1u);
    EXPECT_EQ(QVValueRetainInline(text), text);
    QVValueRetainInline(text);
    EXPECT_EQ(QVValueGetRetainCount(text), 3u);
    QVValueReleaseInline(text);
    EXPECT_EQ(QVValueGetRetainCount(text), 2u);
    QVValueReleaseInline(nullptr); // nothing to release

    // A typed value and a variable holding references of their own.
    QVExecValue value = QVExecValueFromValue(QVValueRetainInline(text));
    EXPECT_EQ(QVValueGetRetainCount(text), 3u);
    QVExecValueReleaseInline(value);
    EXPECT_EQ(value.type, kQVExecValueTypeNone);
    EXPECT_EQ(value.valueRef, nullptr);
    EXPECT_EQ(QVValueGetRetainCount(text), 2u);

    QVVariable* variable = QVVariable::Create(QVNAME("counted"));
    ASSERT_NE(variable, nullptr);
    QVExecValue held = QVExecValueFromValue(text); // takes one reference
    variable->TakeExecValue(held);
    QVValueReleaseInline(text); // the variable holds the last reference
    EXPECT_EQ(QVValueGetRetainCount(variable->GetValueRef()), 1u);
    variable->Clear(); // destroys the string
    EXPECT_TRUE(variable->IsUnset());
    delete variable;
}

// The statement loops' inline debugger test follows trace mode and the
// breakpoint list, both set and cleared.
TEST(QVDebuggerActive, FollowsTraceModeAndBreakpoints)
{
    QVDebuggerClearBreakpoints(nullptr);
    EXPECT_FALSE(QVDebuggerIsActive());
    QVDebuggerTraceMode = 1;
    EXPECT_TRUE(QVDebuggerIsActive());
    QVDebuggerTraceMode = 0;
    EXPECT_FALSE(QVDebuggerIsActive());

    QVExecContext context(nullptr, nullptr, nullptr);
    QVStringRef breakpoints = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("this is not an object,2", &breakpoints));
    QVDebuggerSetBreakpoints(context, breakpoints);
    QVValueRelease(breakpoints);
    EXPECT_FALSE(QVDebuggerIsActive()); // no object: no breakpoint was added
    QVDebuggerClearBreakpoints(nullptr);
    EXPECT_FALSE(QVDebuggerIsActive());
}
