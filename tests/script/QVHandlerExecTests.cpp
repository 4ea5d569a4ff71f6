// Tests of variables, handlers, handler lists, handler calls, do-text,
// the output hook and the security categories, on real script text.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVAbortKey.h"
#include "QVContainer.h"
#include "QVEngineExec.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScreen.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

// A handler that hands its argument back "for value", so that a command
// call puts it into "it"; with it, scripts can write variables without the
// put command.
constexpr const char* kProduce = "on produce v\n"
                                 "  return v for value\n"
                                 "end produce\n"
                                 "on keep @it, v\n"
                                 "  produce v\n"
                                 "end keep\n";

std::string WithProduce(const char* text)
{
    return std::string(kProduce) + text;
}

// The caller owns the returned name and gives it back with QVValueRelease.
QVNameRef Key(const char* text)
{
    TestString string(text);
    QVNameRef key = nullptr;
    QVNameCreate(string.Get(), &key);
    return key;
}

// The key is released as soon as the variable exists, so the variable can't depend on the caller's
// reference to it. The tests delete the variable themselves, except for globals, which come from
// QVGlobalVariableFind.
QVVariable* MakeVariable(const char* name)
{
    QVNameRef key = Key(name);
    QVVariable* variable = QVVariable::Create(key);
    QVValueRelease(key);
    return variable;
}

} // namespace

// Variables.

TEST(QVVariable, StoringAtAKeyReplacesText)
{
    QVExecContext context;
    QVVariable* x = MakeVariable("x");
    TestString abc("abc");
    TestString one("1");
    x->SetValue(abc.Get());
    QVNameRef a = Key("a");
    QVArrayKey a_key = QVArrayKeyFromName(a);
    // Text has no elements: the direct lookup answers null, while the evaluation below succeeds
    // with empty text.
    EXPECT_EQ(x->GetValueAtPath(&a_key, 1, false), nullptr);
    QVExecValue read = QVExecValueMakeNone();
    x->EvalAtPath(context, &a_key, 1, read);
    EXPECT_EQ(ValueText(read.valueRef), "");
    QVExecValueRelease(read);
    // Storing at a key in a variable that holds text drops the text: afterwards the value is an
    // array with this single element, and "abc" isn't kept under any key.
    ASSERT_TRUE(x->SetAtPathWithMode(context, one.Get(), &a_key, 1, kQVVariableModeInto));
    ASSERT_TRUE(x->IsArray());
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(x->GetValueRef())), 1u);
    // The array key was made from this name, so the name is released only after the last call that
    // uses the key.
    QVValueRelease(a);
    delete x;
}

TEST(QVVariable, AppendingJoinsText)
{
    QVExecContext context;
    QVVariable* x = MakeVariable("x");
    // A number joins as its text, and 12 stored as a real has to read "12" without decimals.
    // Appending gives "12def", then putting ">" before it gives ">12def".
    x->SetReal(12);
    TestString def("def");
    ASSERT_TRUE(x->SetWithContext(context, def.Get(), kQVVariableModeAfter));
    EXPECT_EQ(ValueText(x->GetValueRef()), "12def");
    TestString pre(">");
    ASSERT_TRUE(x->SetWithContext(context, pre.Get(), kQVVariableModeBefore));
    EXPECT_EQ(ValueText(x->GetValueRef()), ">12def");
    delete x;
}

// Bytes put after bytes stay data, here 2 + 2 = 4 bytes. Bytes put after text become characters of
// that text, so the variable's type before the append decides the type of the result.
TEST(QVVariable, DataJoinsBytesOnlyWithBytes)
{
    QVExecContext context;
    QVDataRef ab = nullptr;
    QVDataRef cd = nullptr;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("ab"), 2, &ab));
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("cd"), 2, &cd));
    QVVariable* bytes = MakeVariable("bytes");
    bytes->SetValue(ab);
    ASSERT_TRUE(bytes->SetWithContext(context, cd, kQVVariableModeAfter));
    EXPECT_EQ(QVValueGetTypeCode(bytes->GetValueRef()), kQVValueTypeCodeData);
    EXPECT_EQ(QVDataGetLength(static_cast<QVDataRef>(bytes->GetValueRef())), 4u);

    QVVariable* text = MakeVariable("text");
    // Characters outside ASCII show that the text survives the join with bytes unchanged and isn't
    // reduced to bytes itself.
    TestString unicode(u"\u00e9\u4e2d");
    text->SetValue(unicode.Get());
    ASSERT_TRUE(text->SetWithContext(context, cd, kQVVariableModeAfter));
    EXPECT_EQ(QVValueGetTypeCode(text->GetValueRef()), kQVValueTypeCodeString);
    EXPECT_EQ(ValueText(text->GetValueRef()), "\u00e9\u4e2dcd");
    QVValueRelease(ab);
    QVValueRelease(cd);
    delete bytes;
    delete text;
}

TEST(QVVariable, RangesOfTextAndBytes)
{
    QVExecContext context;
    QVVariable* x = MakeVariable("x");
    TestString hello("hello world");
    TestString there("there");
    x->SetValue(hello.Get());
    // A range is an offset and a length: { 6, 5 } covers "world" in "hello world". The null path
    // with length 0 addresses the variable's whole value, not an element of an array.
    ASSERT_TRUE(x->ReplaceRange(context, there.Get(), QVRange { 6, 5 }, nullptr, 0));
    EXPECT_EQ(ValueText(x->GetValueRef()), "hello there");
    // Six characters from 0 take the space along with "hello", which leaves "there".
    ASSERT_TRUE(x->DeleteRange(context, QVRange { 0, 6 }));
    EXPECT_EQ(ValueText(x->GetValueRef()), "there");

    QVDataRef bytes = nullptr;
    QVDataRef two = nullptr;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("abcd"), 4, &bytes));
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("XY"), 2, &two));
    x->SetValue(bytes);
    // On "abcd" the range { 1, 2 } covers "bc", so the result is "aXYd". Both the value and the
    // replacement are data, and the type has to stay data.
    ASSERT_TRUE(x->ReplaceRange(context, two, QVRange { 1, 2 }, nullptr, 0));
    ASSERT_EQ(QVValueGetTypeCode(x->GetValueRef()), kQVValueTypeCodeData);
    EXPECT_EQ(ValueText(x->GetValueRef()), "aXYd");
    // Removing the first byte of "aXYd" leaves "XYd", still as data.
    ASSERT_TRUE(x->DeleteRange(context, QVRange { 0, 1 }));
    ASSERT_EQ(QVValueGetTypeCode(x->GetValueRef()), kQVValueTypeCodeData);
    EXPECT_EQ(ValueText(x->GetValueRef()), "XYd");
    // The value stored before stays as it was.
    EXPECT_EQ(QVDataGetLength(bytes), 4u);
    QVValueRelease(bytes);
    QVValueRelease(two);

    x->Clear();
    // A cleared variable has no text to edit, so the call has to give it an empty string and must
    // not report an error.
    ASSERT_TRUE(x->EnsureMutableString(context));
    EXPECT_EQ(ValueText(x->GetValueRef()), "");
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    delete x;
}

// The same two stores run under two contexts that differ in their string options. With exact
// comparison "A" and "a" make two elements; with the caseless default the second store replaces
// the first.
TEST(QVVariable, CaseSensitiveKeysAreDistinct)
{
    QVVariable* x = MakeVariable("x");
    TestString one("1");
    TestString two("2");
    QVNameRef upper_name = Key("A");
    QVNameRef lower_name = Key("a");
    QVArrayKey upper = QVArrayKeyFromName(upper_name);
    QVArrayKey lower = QVArrayKeyFromName(lower_name);
    QVExecContext caseless;
    QVExecContext exact;
    // Options of 0 switch off the caseless comparison a new context starts with.
    exact.SetStringOptions(0);
    ASSERT_TRUE(x->SetAtPathWithMode(exact, one.Get(), &upper, 1, kQVVariableModeInto));
    ASSERT_TRUE(x->SetAtPathWithMode(exact, two.Get(), &lower, 1, kQVVariableModeInto));
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(x->GetValueRef())), 2u);
    // The array built with exact keys is dropped first, so the caseless half starts from an unset
    // variable and the count of 1 comes from its own two stores.
    x->Clear();
    ASSERT_TRUE(x->SetAtPathWithMode(caseless, one.Get(), &upper, 1, kQVVariableModeInto));
    ASSERT_TRUE(x->SetAtPathWithMode(caseless, two.Get(), &lower, 1, kQVVariableModeInto));
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(x->GetValueRef())), 1u);
    QVValueRelease(upper_name);
    QVValueRelease(lower_name);
    delete x;
}

TEST(QVVariable, EnvironmentGlobalsMirrorTheEnvironment)
{
    // The environment variable has to be set before the global is looked up, because the test
    // expects the global to show this value when found.
    setenv("QVTESTPATH", "/opt/x", 1);
    QVNameRef path = Key("$QVTESTPATH");
    QVVariable* global = QVGlobalVariableFind(path);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->IsEnvironment());
    EXPECT_EQ(ValueText(global->GetValueRef()), "/opt/x");
    // A second lookup has to return the same object, so writes through one pointer are seen by
    // every user of the global.
    EXPECT_EQ(QVGlobalVariableFind(path), global);

    QVExecContext context;
    TestString value("changed");
    // Writing the global writes the environment too, under the name without its "$".
    ASSERT_TRUE(global->SetWithContext(context, value.Get(), kQVVariableModeInto));
    EXPECT_STREQ(getenv("QVTESTPATH"), "changed");
    // Removing the global's value takes the variable out of the environment, so getenv gives null
    // and not an empty string.
    ASSERT_TRUE(global->Remove(context, nullptr, 0));
    EXPECT_EQ(getenv("QVTESTPATH"), nullptr);

    // The command-line globals stay out of the environment.
    QVNameRef first = Key("$1");
    QVVariable* argument = QVGlobalVariableFind(first);
    ASSERT_TRUE(argument->SetWithContext(context, value.Get(), kQVVariableModeInto));
    EXPECT_EQ(getenv("1"), nullptr);
    QVValueRelease(path);
    QVValueRelease(first);
}

TEST(QVVariable, ImportingTheEnvironment)
{
    // The four entries cover the special cases: a first definition, a repeat of the same name, a
    // name starting with a digit, and an entry without "=". The array ends with a null pointer, as
    // a process environment does.
    char first[] = "QVIMPORTA=one";
    char repeated[] = "QVIMPORTA=two";
    char digit[] = "1QVABC=x";
    char bare[] = "QVNOEQUALS";
    char* environment[] = { first, repeated, digit, bare, nullptr };
    QVSecurityReset();
    ASSERT_TRUE(QVScriptImportEnvironment(environment));
    // Of two entries with the same name the first one counts, so "two" is dropped. The name
    // starting with a digit creates no global, and the entry without "=" must not make the import
    // fail.
    EXPECT_EQ(GlobalText("$QVIMPORTA"), "one");
    EXPECT_EQ(GlobalText("$1QVABC"), "<none>");
    EXPECT_FALSE(QVSecurityIsSecureMode());

    // The value matters here, not just the presence of the name: "0" leaves secure mode off, while
    // "yes" below turns it on.
    char off[] = "QVNOFILES=0";
    char* allowed[] = { off, nullptr };
    ASSERT_TRUE(QVScriptImportEnvironment(allowed));
    EXPECT_FALSE(QVSecurityIsSecureMode());
    char on[] = "QVNOFILES=yes";
    char* denied[] = { on, nullptr };
    ASSERT_TRUE(QVScriptImportEnvironment(denied));
    EXPECT_TRUE(QVSecurityIsSecureMode());
    // Secure mode belongs to the whole process, so it is lifted again to keep the following tests
    // unrestricted.
    QVSecurityReset();
}

// Handlers and handler lists.

TEST(QVScriptHandler, ParseErrors)
{
    // Each script breaks one rule, and some differ by a single detail: an "end" with the wrong
    // name gives 167, an "end" with no name gives 174, and a missing "end" gives 168.
    struct Case {
        const char* script;
        const char* first_error; // the first line of the parse error list
    } cases[] = {
        { "on foo line\nend foo", "170" },
        { "on foo x, x\nend foo", "493" },
        { "function put\nend put", "169" },
        { "function length\nend length", "169" },
        { "on\n", "175" },
        { "on foo\n  produce\n", "168" },
        { "on foo\nend bar", "167" },
        { "on foo\n  else\nend foo", "176" },
        { "on foo\nend", "174" },
        { "private getprop x\nend x", "165" },
    };
    for (const Case& test : cases) {
        TestScript script;
        EXPECT_FALSE(script.Compile(test.script)) << test.script;
        std::string errors = ParseErrorText();
        // The text up to the first comma is the code of the first error. Its position and any
        // later errors are left out of the comparison but printed when it fails.
        EXPECT_EQ(errors.substr(0, errors.find(',')), test.first_error) << test.script << errors;
    }
}

TEST(QVScriptHandler, ParametersAndNames)
{
    TestScript script;
    // The comma between a and b is missing on purpose, and both still count as parameters. The
    // "end mouseup" closes "on mouseUp" because names match without regard to case.
    ASSERT_TRUE(script.Compile("on foo a b, @c\nend foo\non mouseUp\nend mouseup\n"
                               "getprop size[key]\nend size"));
    QVScriptHandler* foo = nullptr;
    QVNameRef name = Key("FOO");
    // The first argument is the handler kind: 1 finds "on" handlers, 2 functions and 3 "getprop"
    // handlers. The result is 1 when a handler was found and 11 when none was.
    ASSERT_EQ(script.GetList().FindHandler(1, name, foo), 1u);
    QVValueRelease(name);
    ASSERT_EQ(foo->GetParameterCount(), 3);
    // Parameters are numbered from 0, so 1 is b and 2 is the c declared with "@".
    EXPECT_FALSE(foo->IsReferenceParameter(1));
    EXPECT_TRUE(foo->IsReferenceParameter(2));
    QVStringRef names = nullptr;
    ASSERT_TRUE(foo->ListParameterNames(names));
    // The listed names leave out the "@" of a reference parameter. The string belongs to the
    // caller, who releases it.
    EXPECT_EQ(StringToUtf8(names), "a,b,c");
    QVValueRelease(names);
    QVScriptHandler* up = nullptr;
    name = Key("mouseup");
    EXPECT_EQ(script.GetList().FindHandler(1, name, up), 1u);
    QVValueRelease(name);
    QVScriptHandler* size = nullptr;
    name = Key("size");
    ASSERT_EQ(script.GetList().FindHandler(3, name, size), 1u);
    // The name in square brackets counts as the one parameter of a "getprop" handler.
    EXPECT_EQ(size->GetParameterCount(), 1);
    QVValueRelease(name);
}

// Past a few names the parser finds handlers, parameters and locals by a
// hash of their caseless keys: the answers stay those of a scan.
TEST(QVScriptHandlerList, LongListsOfNamesKeepTheirRules)
{
    std::string handlers;
    // Twenty handlers are enough to get past the short lists that are simply scanned.
    for (int index = 0; index < 20; index++)
        handlers += "on h" + std::to_string(index) + "\nend h" + std::to_string(index) + "\n";
    TestScript script;
    // "H3" repeats h3 in another case. That isn't a parse error: the script compiles, the count
    // stays at 20 and the later definition is ignored.
    ASSERT_TRUE(script.Compile((handlers + "on H3 extra\nend H3\n").c_str()));
    EXPECT_EQ(script.GetList().GetHandlerCount(1), 20u);
    QVScriptHandler* third = nullptr;
    QVNameRef name = Key("h3");
    ASSERT_EQ(script.GetList().FindHandler(1, name, third), 1u);
    QVValueRelease(name);
    EXPECT_EQ(third->GetParameterCount(), 0); // the first definition stays

    std::string parameters;
    // Builds "p0, p1" and so on up to "p19", with the separator in front of every name but the
    // first.
    for (int index = 0; index < 20; index++)
        parameters += (index > 0 ? ", p" : "p") + std::to_string(index);
    // The added names clash in different ways: "P7" only by case, "@p19" despite its reference
    // mark, and "P20" with a name that is itself new. "pNew" clashes with nothing.
    struct Case {
        const char* added; // after the twenty parameters
        const char* first_error; // empty: compiles
    } cases[] = {
        { ", P7", "493" },
        { ", @p19", "493" },
        { ", p20, P20", "493" },
        { ", pNew", "" },
    };
    for (const Case& test : cases) {
        TestScript wide;
        std::string text = "on wide " + parameters + test.added + "\nend wide";
        bool compiled = wide.Compile(text.c_str());
        std::string errors = ParseErrorText();
        // An empty expected code means the script has to compile, and the next check then also
        // requires an empty parse error list.
        EXPECT_EQ(compiled, *test.first_error == 0) << test.added << errors;
        EXPECT_EQ(errors.substr(0, errors.find(',')), test.first_error) << test.added << errors;
    }

    // "it" among many parameters is that parameter, not a new local.
    TestScript with_it;
    // "It" becomes the 21st parameter, written in a different case from the "it" in the body. If
    // the lookup missed it, the statement would create a local and the local count would be 1.
    std::string text = "on wide " + parameters + ", It\n  put 1 into it\nend wide";
    ASSERT_TRUE(with_it.Compile(text.c_str()));
    QVScriptHandler* wide = nullptr;
    name = Key("wide");
    ASSERT_EQ(with_it.GetList().FindHandler(1, name, wide), 1u);
    QVValueRelease(name);
    EXPECT_EQ(wide->GetParameterCount(), 21);
    EXPECT_EQ(wide->GetLocalCount(), 0);
}

TEST(QVScriptHandlerList, CompilesScriptsAndListsHandlers)
{
    TestScript script;
    // Lines outside handlers, such as "some plain text" and "end of nothing", are passed over
    // without an error.
    ASSERT_TRUE(script.Compile("some plain text\n"
                               "on mouseUp\nend mouseUp\n"
                               "private function f\n"
                               "  return 1\n"
                               "end f\n"
                               "end of nothing\n"
                               "on mouseUp x\nend mouseUp\n"
                               "function mouseUp\nend mouseUp\n"));
    QVScriptHandlerList& list = script.GetList();
    // The second "on mouseUp" isn't added, so kind 1 holds one handler. The function of the same
    // name is a different kind and stands next to f, which makes two for kind 2.
    EXPECT_EQ(list.GetHandlerCount(1), 1u);
    EXPECT_EQ(list.GetHandlerCount(2), 2u);
    QVScriptHandler* up = nullptr;
    QVNameRef name = Key("MOUSEUP");
    ASSERT_EQ(list.FindHandler(1, name, up), 1u);
    EXPECT_EQ(up->GetParameterCount(), 0); // the first definition stays
    QVScriptHandler* missing = nullptr;
    QVNameRef other = Key("mouseDown");
    // A name with no handler gives 11 and leaves the output pointer null.
    EXPECT_EQ(list.FindHandler(1, other, missing), 11u);
    EXPECT_EQ(missing, nullptr);
    QVValueRelease(name);
    QVValueRelease(other);

    QVStringRef lines = nullptr;
    ASSERT_TRUE(list.ListHandlers(QVPrivateHandlers::Include, lines));
    std::string all = StringToUtf8(lines);
    QVValueRelease(lines);
    EXPECT_NE(all.find("PF f 4 6"), std::string::npos) << all;
    EXPECT_NE(all.find("M mouseUp 2 3"), std::string::npos) << all;
    // The string from the first listing has already been released, so its pointer can be reused
    // for the second one.
    ASSERT_TRUE(list.ListHandlers(QVPrivateHandlers::Skip, lines));
    EXPECT_EQ(StringToUtf8(lines).find("PF f"), std::string::npos);
    QVValueRelease(lines);
}

// Running handlers.

TEST(QVEngineCallHandler, FunctionValuesAndParametersByValue)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function pickSecond a, b\n"
                               "  return b\n"
                               "end pickSecond\n"
                               "function outer\n"
                               "  return pickSecond(\"x\", \"y\")\n"
                               "end outer\n"
                               "function unset z\n"
                               "  return z\n"
                               "end unset\n"));
    QVExecStatus status;
    EXPECT_EQ(script.Call("pickSecond", { "1", "2" }, true, &status), "2");
    EXPECT_EQ(status, kQVExecStatusNormal);
    EXPECT_EQ(script.Call("outer", {}, true, &status), "y");
    // A parameter for which no argument was passed reads as empty. It doesn't read as its own
    // name, as an undeclared local does.
    EXPECT_EQ(script.Call("unset", {}, true, &status), "");
    EXPECT_EQ(ExecutionErrorText(), "");
}

TEST(QVEngineCallHandler, ParameterByReferenceWritesTheCallersVariable)
{
    TestScript script;
    // The parameter "@it" of keep is the caller's variable. When keep calls produce, the value
    // returned "for value" goes into "it" and so straight into x.
    ASSERT_TRUE(script.Compile(WithProduce("function caller\n"
                                           "  keep x, 5\n"
                                           "  return x\n"
                                           "end caller\n"
                                           "function keyed\n"
                                           "  keep y[\"a\"], 7\n"
                                           "  return y[\"a\"]\n"
                                           "end keyed\n")
                                   .c_str()));
    QVExecStatus status;
    EXPECT_EQ(script.Call("caller", {}, true, &status), "5");
    EXPECT_EQ(status, kQVExecStatusNormal);
    // The element y["a"] doesn't exist before the call, so binding it by reference has to let the
    // write create it.
    EXPECT_EQ(script.Call("keyed", {}, true, &status), "7");
    EXPECT_EQ(ExecutionErrorText(), "");
}

// A reference parameter needs a variable to write to, so a literal stops the call during binding,
// before the body of keep runs. The error list then shows every level on the way out.
TEST(QVEngineCallHandler, LiteralForAReferenceParameterFailsBinding)
{
    TestScript script;
    ASSERT_TRUE(script.Compile(WithProduce("function caller\n"
                                           "  keep \"literal\", 5\n"
                                           "  return 1\n"
                                           "end caller\n")
                                   .c_str()));
    QVExecStatus status;
    script.Call("caller", {}, true, &status);
    EXPECT_EQ(status, kQVExecStatusError);
    // Binding fails at the line before "on keep", the call reports 573, the
    // caller's statement 241 and the outer call 219.
    EXPECT_EQ(ExecutionErrorText(), "242,3,1,keep\n573,8,1,keep\n241,8,1,caller\n219,1,1,caller");
}

TEST(QVEngineCallHandler, ItAndTheResultKinds)
{
    TestScript script;
    // In errorInResult, "it" holds 4 before failing is called. An empty answer therefore shows
    // that the failing command emptied "it"; had it left "it" alone, the answer would be 4.
    ASSERT_TRUE(script.Compile(WithProduce("on failing\n"
                                           "  return 5 for error\n"
                                           "end failing\n"
                                           "function valueInIt\n"
                                           "  produce 5\n"
                                           "  return it\n"
                                           "end valueInIt\n"
                                           "function errorInResult\n"
                                           "  produce 4\n"
                                           "  failing\n"
                                           "  keep r, it\n"
                                           "  return r\n"
                                           "end errorInResult\n")
                                   .c_str()));
    QVExecStatus status;
    EXPECT_EQ(script.Call("valueInIt", {}, true, &status), "5");
    // "for error" leaves "it" empty and keeps its value as the result of
    // the command.
    EXPECT_EQ(script.Call("errorInResult", {}, true, &status), "");
    EXPECT_EQ(status, kQVExecStatusNormal);
    // Run directly as a command, the handler leaves its 5 in "the result", and the kind recorded
    // next to it says it was returned "for error".
    script.Call("failing", {}, false, &status);
    EXPECT_EQ(ResultText(), "5");
    EXPECT_EQ(QVExecResultKindValue, kQVExecResultForError);
}

TEST(QVEngineCallHandler, GlobalsAndEnvironmentGlobals)
{
    setenv("QVTESTHOME", "/home/tester", 1);
    TestScript script;
    ASSERT_TRUE(script.Compile(WithProduce("function home\n"
                                           "  return $QVTESTHOME\n"
                                           "end home\n"
                                           "on setHome\n"
                                           "  keep $QVTESTHOME, \"/elsewhere\"\n"
                                           "end setHome\n")
                                   .c_str()));
    QVExecStatus status;
    EXPECT_EQ(script.Call("home", {}, true, &status), "/home/tester");
    // The global is passed to a reference parameter, so the write happens inside keep. It still
    // has to reach the environment as well as the global.
    script.Call("setHome", {}, false, &status);
    EXPECT_EQ(status, kQVExecStatusNormal);
    EXPECT_STREQ(getenv("QVTESTHOME"), "/elsewhere");
    EXPECT_EQ(GlobalText("$QVTESTHOME"), "/elsewhere");
    // The environment outlives the test, so the variable is taken out again.
    unsetenv("QVTESTHOME");
}

TEST(QVEngineCallHandler, MissingHandlersAndFailingArguments)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on callsMissing\n"
                               "  noSuchCommand 1\n"
                               "end callsMissing\n"
                               "on badArgument\n"
                               "  callsMissing noSuchFunction()\n"
                               "end badArgument\n"));
    QVExecStatus status;
    script.Call("callsMissing", {}, false, &status);
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_EQ(
        ExecutionErrorText(), "573,2,1,noSuchCommand\n241,2,1,callsMissing\n573,1,1,callsMissing");
    // Errors pile up from call to call, so the list is emptied before each new one.
    QVExecutionErrors().Clear();
    script.Call("badArgument", {}, false, &status);
    std::string errors = ExecutionErrorText();
    EXPECT_NE(errors.find("219,5,"), std::string::npos) << errors;
    EXPECT_NE(errors.find("380,"), std::string::npos) << errors;
    EXPECT_NE(errors.find("572,"), std::string::npos) << errors;
    QVExecutionErrors().Clear();

    // A pending key is answered at the first check, so the list starts with 240, where the same
    // call began with 573 above.
    QVAbortKeyPending = 1;
    script.Call("callsMissing", {}, false, &status);
    EXPECT_EQ(ExecutionErrorText().substr(0, 3), "240");
    QVExecutionErrors().Clear();
}

// A call of the script's own handler from inside a handler meets the abort
// check and reports the callee's failure at the call, as a call from outside
// does: the first check (the outer call) spends the budget down to its last
// one, so the inner call is the one that answers the key.
TEST(QVEngineCallHandler, CallsFromInsideAHandlerCheckTheKeyAndReportFailures)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on viaCommand\n"
                               "  inner 1, 2\n"
                               "end viaCommand\n"
                               "on viaFunction\n"
                               "  get innerValue(1)\n"
                               "end viaFunction\n"
                               "on inner a, b\n"
                               "  put a + b into x\n"
                               "end inner\n"
                               "function innerValue a\n"
                               "  return a\n"
                               "end innerValue\n"
                               "on failsInside\n"
                               "  broken 1\n"
                               "end failsInside\n"
                               "on broken a\n"
                               "  put a / 0 into x\n"
                               "end broken\n"
                               "on failsInFunction\n"
                               "  get brokenValue(1)\n"
                               "end failsInFunction\n"
                               "function brokenValue a\n"
                               "  return a / 0\n"
                               "end brokenValue\n"));
    struct Case {
        const char* handler;
        // The number of abort checks allowed. With 2, the check of the outer call leaves 1, and a
        // budget of 1 answers as a pressed key; 0 means no budget applies.
        uint32_t budget;
        const char* errors;
    };
    const Case cases[] = {
        { "viaCommand", 2, "240,2,1\n241,2,1,viaCommand\n573,1,1,viaCommand" },
        { "viaFunction", 2, "240,5,3\n223,5,3\n241,5,1,viaFunction\n573,1,1,viaFunction" },
        { "failsInside", 0,
            "379,17,1\n465,17,1\n241,17,1,broken\n573,14,1,broken\n241,14,1,failsInside\n"
            "573,1,1,failsInside" },
        { "failsInFunction", 0,
            "379,23,1\n511,23,1\n241,23,1,brokenValue\n219,20,3,brokenValue\n223,20,3\n"
            "241,20,1,failsInFunction\n573,1,1,failsInFunction" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.handler);
        // Twice: the second call runs on the call site's memory of the first.
        for (int round = 0; round < 2; round++) {
            // The budget is set in every round, because once spent it stays at 1 and would stop
            // the second round at its first check.
            QVAbortCheckBudget = test.budget;
            QVExecStatus status;
            script.Call(test.handler, {}, false, &status);
            QVAbortCheckBudget = 0;
            EXPECT_EQ(status, kQVExecStatusError);
            EXPECT_EQ(ExecutionErrorText(), test.errors);
            QVExecutionErrors().Clear();
        }
    }
}

// A call from a site whose arguments are all literals meets the abort check
// also when its frame kept them from the site's last call; the frame goes
// back empty, and the calls after it bind the arguments again.
TEST(QVEngineCallHandler, AbortOfACallOnAKeptFrameLeavesNothingBehind)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function outer\n"
                               "  return joined(1, \"b\") & joined(2, \"c\")\n"
                               "end outer\n"
                               "function joined a, b\n"
                               "  return a & b & the paramCount\n"
                               "end joined\n"));
    QVExecStatus status;
    // Each inner call adds its two arguments and the parameter count: "1b2" and then "2c2". This
    // first run also leaves both call sites with a kept frame, which the aborted run below needs.
    EXPECT_EQ(script.Call("outer", {}, true, &status), "1b22c2");
    // The outer call spends the budget down to its last check, which the
    // first inner call, on the frame kept for its site, answers.
    QVAbortCheckBudget = 2;
    script.Call("outer", {}, true, &status);
    QVAbortCheckBudget = 0;
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText().substr(0, 3), "240");
    QVExecutionErrors().Clear();
    // The first round has to bind the literals again after the abort, and the second runs on
    // whatever frames the first one left.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(script.Call("outer", {}, true, &status), "1b22c2");
        EXPECT_EQ(status, kQVExecStatusNormal);
    }
}

// The sandbox's controls stand for a key pressed once a script has run long
// enough: endless loops and endless recursion end with the abort error.
TEST(QVEngineCallHandler, AbortCheckBudgetAndDeadlineEndEndlessScripts)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on spin\n"
                               "  repeat forever\n"
                               "    add 1 to x\n"
                               "  end repeat\n"
                               "end spin\n"
                               "on dive\n"
                               "  dive\n"
                               "end dive\n"));
    // The two handlers never end by themselves: spin has to be stopped by the checks of its loop,
    // and dive by the checks of its calls.
    for (const char* handler : { "spin", "dive" }) {
        SCOPED_TRACE(handler);
        QVAbortCheckBudget = 50;
        QVExecStatus status;
        script.Call(handler, {}, false, &status);
        EXPECT_EQ(status, kQVExecStatusError);
        // Only the presence of an error is required, since what is listed depends on how deep the
        // script was when it was stopped.
        EXPECT_NE(ExecutionErrorText(), "");
        // Spent, the budget keeps answering until it is set again.
        EXPECT_EQ(QVAbortCheckBudget, 1u);
        EXPECT_TRUE(QVExecCheckAbortKey());
        // Setting 0 turns the budget off, and the next check answers false again.
        QVAbortCheckBudget = 0;
        EXPECT_FALSE(QVExecCheckAbortKey());
        QVExecutionErrors().Clear();
    }

    // A test clock makes the deadline independent of real time: 100.0 is before 100.5, so the
    // first check passes, and advancing by 1.0 gives 101.0, past the deadline.
    QVScreenSetTestClock(100.0);
    QVAbortCheckDeadline = 100.5;
    EXPECT_FALSE(QVExecCheckAbortKey());
    QVScreenAdvanceTestClock(1.0);
    QVExecStatus status;
    script.Call("spin", {}, false, &status);
    EXPECT_EQ(status, kQVExecStatusError);
    // The deadline is removed before the test clock is given up, so that it can't be compared with
    // the real time and end later scripts.
    QVAbortCheckDeadline = 0;
    QVScreenClearTestClock();
    QVExecutionErrors().Clear();
}

TEST(QVEngineCallHandler, LocalsAreFreshOnEveryCall)
{
    TestScript script;
    // The handler saves what marker holds before setting it to "yes". If the variable survived
    // from one call to the next, the second call would return "yes" in place of "marker".
    ASSERT_TRUE(script.Compile(WithProduce("function counter\n"
                                           "  keep earlier, marker\n"
                                           "  keep marker, \"yes\"\n"
                                           "  return earlier\n"
                                           "end counter\n")
                                   .c_str()));
    // An undeclared local holds its own name until it is first set.
    EXPECT_EQ(script.Call("counter", {}, true), "marker");
    EXPECT_EQ(script.Call("counter", {}, true), "marker");
}

// A parameter can be filled directly, without any script expression behind it. A real of 1 reads
// as "1", and after Clear the parameter evaluates to empty text without failing.
TEST(QVParameter, ValuesMadeByTheEngine)
{
    QVExecContext context;
    QVParameter parameter;
    parameter.SetReal(1);
    QVValueRef value = nullptr;
    ASSERT_TRUE(parameter.GetValue(context, value));
    EXPECT_EQ(ValueText(value), "1");
    // GetValue hands out a reference that the caller has to release.
    QVValueRelease(value);
    parameter.Clear();
    QVExecValue typed = QVExecValueMakeNone();
    ASSERT_TRUE(parameter.Eval(context, typed));
    EXPECT_EQ(ValueText(typed.valueRef), "");
    QVExecValueRelease(typed);
}

// Do-text.

TEST(QVExecContextDo, Errors)
{
    // In "return 5" followed by "noSuch" the return ends the text, so the unknown command isn't
    // reached and the status stays normal. The other texts fail in the parser or as unfinished
    // statements.
    struct Case {
        const char* text;
        QVExecStatus status;
        const char* errors;
        bool parse_list; // the errors are in the parse error list
    } cases[] = {
        { "", kQVExecStatusNormal, "", false },
        { "end", kQVExecStatusError, "167,4,2,end", true },
        { "on foo", kQVExecStatusError, "161,4,2,on foo", true },
        { "12", kQVExecStatusError, "166,4,2,12", true },
        { "return 5\nnoSuch", kQVExecStatusNormal, "", false },
    };
    for (const Case& test : cases) {
        TestScript script;
        ASSERT_TRUE(script.Compile(kProduce));
        // The 4 and 2 are the position the text is run from, and they come back in the expected
        // errors in place of a position inside the text.
        EXPECT_EQ(script.Do(test.text, 4, 2), test.status) << test.text;
        std::string errors = test.parse_list ? ParseErrorText() : ExecutionErrorText();
        // A failed statement parse leaves its own errors first.
        EXPECT_EQ(
            errors.substr(
                errors.size() >= strlen(test.errors) ? errors.size() - strlen(test.errors) : 0),
            test.errors)
            << test.text;
    }
}

TEST(QVExecContextDo, FailingStatementStopsTheText)
{
    TestScript script;
    ASSERT_TRUE(script.Compile(kProduce));
    // The first line has to run and the third must not: the global still holds 1 afterwards, so
    // the lines before the failing one keep their effect.
    EXPECT_EQ(script.Do("keep $QVDOMARK, 1\nnoSuch\nkeep $QVDOMARK, 3", 9, 5), kQVExecStatusError);
    EXPECT_EQ(GlobalText("$QVDOMARK"), "1");
    std::string errors = ExecutionErrorText();
    // The failure of the whole text is reported at the position passed to Do, 9,5. Just the start
    // of the quoted text is compared.
    EXPECT_NE(errors.find("162,9,5,keep"), std::string::npos) << errors;
    // A "$" global also writes the environment, so the name is removed from there.
    unsetenv("QVDOMARK");
    QVExecutionErrors().Clear();

    // A pending key stops even an empty text, and the error carries the position passed in.
    QVAbortKeyPending = 1;
    EXPECT_EQ(script.Do("", 2, 3), kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText(), "160,2,3");
    QVExecutionErrors().Clear();
}

TEST(QVExecContextDo, TextSeesTheScriptsVariables)
{
    TestScript script;
    ASSERT_TRUE(script.Compile(kProduce));
    // Two separate texts share the variable counter through the script they run in. Without that,
    // the second text would read an unset variable and store its name, "counter", instead of 4.
    EXPECT_EQ(script.Do("keep counter, 4"), kQVExecStatusNormal);
    EXPECT_EQ(script.Do("keep $QVDOCOPY, counter"), kQVExecStatusNormal);
    EXPECT_EQ(GlobalText("$QVDOCOPY"), "4");
    // Every context the texts entered has to be left again, or the depth would stay above 0.
    EXPECT_EQ(QVEngineContextDepth(), 0);
    unsetenv("QVDOCOPY");
}

TEST(QVEngineRunScriptInCaller, NeedsACallingContext)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    TestString text("produce 1");
    // This context is made by the test and no handler is running, so there is no caller whose
    // variables the text could use. The call returns nothing, and the failure shows in the
    // context's status and the error list.
    QVEngineRunScriptInCaller(context, text.Get(), 3, 4);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText(), "778,3,4");
    QVExecutionErrors().Clear();
}

// The output hook.

TEST(QVEngineWriteOutput, MessageBoxKindsAndRefusedServerKinds)
{
    QVExecContext context;
    TestString a("a");
    TestString b("b");
    // The default kind puts "a" into msg, the two "after" writes make it "abb", and the "before"
    // write gives "aabb".
    ASSERT_TRUE(QVEngineWriteOutput(context, kQVOutputDefault, a.Get()));
    ASSERT_TRUE(QVEngineWriteOutput(context, kQVOutputMessageBoxAfter, b.Get()));
    ASSERT_TRUE(QVEngineWriteOutput(context, kQVOutputMessageBoxAfter, b.Get()));
    ASSERT_TRUE(QVEngineWriteOutput(context, kQVOutputMessageBoxBefore, a.Get()));
    EXPECT_EQ(GlobalText("msg"), "aabb");
    // These kinds have to be refused here, and the check after the loop shows that a refused write
    // leaves msg as it was.
    for (QVOutputKind kind :
        { kQVOutputBinary, kQVOutputHeader, kQVOutputNewHeader, kQVOutputContent, kQVOutputMarkup })
        EXPECT_FALSE(QVEngineWriteOutput(context, kind, b.Get())) << kind;
    EXPECT_EQ(GlobalText("msg"), "aabb");
}

// Security categories.

TEST(QVSecurity, NothingRestrictedPassesEveryCheck)
{
    // Restrictions left by an earlier test would make these checks fail, and permissions can't be
    // widened again by setting them, so the state is reset first.
    QVSecurityReset();
    QVExecutionErrors().Clear();
    EXPECT_TRUE(QVSecurityEnsureCanAccessDisk(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanAccessNetwork(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanStartProcess(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanPrint(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanUsePrivacy(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanRunAppleScript(1, 1));
    EXPECT_TRUE(QVSecurityEnsureCanDoAlternate(1, 1));
    EXPECT_TRUE(QVSecurityCanLoadExternals());
    EXPECT_EQ(ExecutionErrorText(), "");
}

TEST(QVSecurity, PermissionsOnlyEverShrink)
{
    QVSecurityReset();
    // A space after the comma is accepted when reading categories. Formatting them back gives
    // "disk,network" without it.
    TestString some("disk, network");
    uint32_t permitted = 0;
    ASSERT_TRUE(QVSecurityParseCategories(some.Get(), &permitted));
    QVSecuritySetPermissions(permitted);
    EXPECT_TRUE(QVSecurityCanAccessDisk());
    EXPECT_TRUE(QVSecurityCanAccessNetwork());
    EXPECT_FALSE(QVSecurityCanPrint());
    EXPECT_FALSE(QVSecurityCanLoadExternals());
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVSecurityFormatCategories(QVSecurityGetPermissions(), &text));
    EXPECT_EQ(StringToUtf8(text), "disk,network");
    QVValueRelease(text);

    // Asking for everything doesn't bring back what was given up: new permissions can only take
    // away from the current ones.
    QVSecuritySetPermissions(kQVSecurityAll);
    EXPECT_FALSE(QVSecurityCanPrint());
    // Restricting some categories isn't yet secure mode. That takes the full restriction made
    // below.
    EXPECT_FALSE(QVSecurityIsSecureMode());

    TestString unknown("disk,floppy");
    // One unknown name makes the whole list fail, even though "disk" before it is valid.
    EXPECT_FALSE(QVSecurityParseCategories(unknown.Get(), &permitted));

    // Setting "securemode" to anything restricts everything.
    QVSecurityRestrictAll();
    EXPECT_TRUE(QVSecurityIsSecureMode());
    // The reset undoes the restrictions, which setting the permissions can't do.
    QVSecurityReset();
}

TEST(QVSecurity, ContextChecksRecordAtLineZero)
{
    QVSecurityReset();
    // Each category is one bit, so the argument is a mask with the disk and privacy bits set and
    // all the others left clear.
    QVSecurityRestrict(1u << kQVSecurityDisk | 1u << kQVSecurityPrivacy);
    QVExecutionErrors().Clear();
    QVExecContext context;
    // The position is set to 7,7 so that the expected "0,0" shows the checks don't use the
    // position of the context.
    context.SetPosition(7, 7);
    EXPECT_FALSE(context.EnsureDiskAccessIsAllowed());
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    EXPECT_TRUE(context.EnsureNetworkIsAllowed());
    EXPECT_FALSE(context.EnsurePrivacyIsAllowed());
    // The network check passed between the two refusals and must add nothing, so only the disk
    // error 679 and the privacy error 685 are listed, in the order of the calls.
    EXPECT_EQ(ExecutionErrorText(), "679,0,0\n685,0,0");
    QVExecutionErrors().Clear();
    QVSecurityReset();
}
