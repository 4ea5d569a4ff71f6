// The script environments over the installed "javascript" engine: the host
// object's dispatch rules, native functions seen from the script, calls of
// the script's functions, and the limits of an untrusted environment.

#include "QVWin32ScriptEnvironment.h"

#include "QVActiveScriptTesting.h"

#include "QVString.h"
#include "QVValue.h"

#include <oaidl.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Drives script environments from both ends. The host object is called directly through IDispatch
// with hand-built variants, and whole environments run scripts and calls through a fixture that
// owns one environment per test. The fixture's helpers turn results, answers and errors into
// std::string and release what they were given, so the tests compare plain text. The Join callback
// also records its arguments in s_lastCall, which lets a test check what reached native code apart
// from what came back to the script.
std::string s_lastCall;

// Answers its arguments joined with "|", and keeps them.
char* Join(const char* const* arguments, uint32_t count)
{
    std::string joined;
    for (uint32_t index = 0; index < count; ++index)
        joined += (index != 0 ? "|" : "") + std::string(arguments[index]);
    s_lastCall = joined;
    // The answer must be a heap copy, since joined is destroyed on return.
    return strdup(joined.c_str());
}

// Gives null, which is no answer at all and differs from an empty string.
char* Nothing(const char* const*, uint32_t)
{
    return nullptr;
}

// The caller owns the returned string and must release it. The check is EXPECT_TRUE because
// gtest's fatal ASSERT macros only work in functions that return void.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// A null string and one without C text both become "", so callers can't tell a missing value from
// an empty one.
std::string TextOf(QVStringRef string)
{
    std::string text = string != nullptr && QVStringGetCString(string) != nullptr
        ? QVStringGetCString(string) : "";
    return text;
}

class QVWin32ScriptEnvironmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVStringRef language = Text("javascript");
        m_environment = QVWin32ScriptEnvironmentCreate(language);
        QVValueRelease(language);
        ASSERT_NE(m_environment, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when the fatal check in SetUp failed, so the pointer can still be
        // null here.
        if (m_environment != nullptr) m_environment->Release();
        // The limits are set through a free function and not on m_environment, so they are put to
        // 0, 0 after every test.
        QVActiveScriptSetUntrustedLimits(0, 0);
    }
    // Gives the value the script left in its global variable result, or "" when the run failed.
    // Scripts therefore end by assigning result, which also shows that they ran to their end.
    std::string Run(const char* script)
    {
        QVStringRef text = Text(script);
        QVStringRef result = nullptr;
        m_environment->Run(text, result);
        QVValueRelease(text);
        std::string value = TextOf(result);
        QVValueRelease(result);
        return value;
    }
    // r_answered separates a null answer from an empty one, as both return "". The answer is
    // copied before it is freed, and free accepts null.
    std::string Call(const char* name, std::initializer_list<const char*> arguments, bool& r_answered)
    {
        std::vector<const char*> list(arguments);
        char* answer = m_environment->Call(name, list.data(), uint32_t(list.size()));
        r_answered = answer != nullptr;
        std::string text = answer != nullptr ? answer : "";
        free(answer);
        return text;
    }
    std::string LastError()
    {
        QVStringRef error = m_environment->CopyLastError();
        std::string text = TextOf(error);
        if (error != nullptr) QVValueRelease(error);
        return text;
    }
    QVScriptEnvironment* m_environment = nullptr;
};

TEST(QVWin32ScriptHostObject, NamesAreExactAndCallsArePositionalMethods)
{
    IDispatch* host = QVWin32ScriptHostObjectCreate();
    ASSERT_TRUE(QVWin32ScriptHostObjectDefine(host, "join", Join));
    ASSERT_TRUE(QVWin32ScriptHostObjectDefine(host, "nothing", Nothing));
    // A name that differs in case does not resolve; the others still do.
    LPOLESTR names[] = { const_cast<LPOLESTR>(u"nothing"), const_cast<LPOLESTR>(u"Join"),
        const_cast<LPOLESTR>(u"join") };
    // Seeded with 7, which is no expected id, so a slot left unwritten would show.
    DISPID ids[3] = { 7, 7, 7 };
    EXPECT_EQ(host->GetIDsOfNames(&IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    // Ids follow the order of definition, not of the request: join came first and is 0, nothing is
    // 1.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], 0);
    // The variants come last argument first; the callback sees them in order.
    VARIANT arguments[3];
    for (VARIANT& argument : arguments)
        VariantInit(&argument);
    arguments[2].vt = VT_BSTR;
    arguments[2].bstrVal = SysAllocString(u"a");
    arguments[1].vt = VT_I4;
    arguments[1].lVal = 2;
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = VARIANT_TRUE;
    DISPPARAMS parameters = { arguments, nullptr, 3, 0 };
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(host->Invoke(0, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"a|2|True");
    // Frees the returned string, which belongs to the caller, before result is used again.
    VariantClear(&result);
    // No answer leaves the result empty.
    ASSERT_EQ(host->Invoke(1, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    // Property reads, named arguments and unknown ids are refused.
    EXPECT_EQ(host->Invoke(0, &IID_NULL, 0, DISPATCH_PROPERTYGET, &parameters, &result, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    DISPID named = 0;
    DISPPARAMS with_named = { arguments, &named, 3, 1 };
    EXPECT_EQ(host->Invoke(0, &IID_NULL, 0, DISPATCH_METHOD, &with_named, &result, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
    // With two functions defined, 2 is the first id past the end.
    EXPECT_EQ(host->Invoke(2, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    // A variant that has no text stops the call at its position.
    VariantClear(&arguments[1]);
    arguments[1].vt = VT_ERROR;
    UINT bad = 99;
    // Together with the seed in bad, this marker shows that the call failed before Join ran.
    s_lastCall = "untouched";
    EXPECT_EQ(host->Invoke(0, &IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, &bad),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 1u);
    EXPECT_EQ(s_lastCall, "untouched");
    for (VARIANT& argument : arguments)
        VariantClear(&argument);
    host->Release();
}

TEST(QVWin32ScriptEnvironment, UnknownLanguageGivesNone)
{
    // "JavaScript" differs from the installed name only in case and is still refused.
    for (const char* name : { "vbscript", "JavaScript", "" }) {
        QVStringRef language = Text(name);
        EXPECT_EQ(QVWin32ScriptEnvironmentCreate(language), nullptr) << name;
        QVValueRelease(language);
    }
}

TEST_F(QVWin32ScriptEnvironmentTest, ScriptsCallNativeFunctionsInTheOrderWritten)
{
    ASSERT_TRUE(m_environment->DefineFunction("join", Join));
    // The script's false arrives as "False", the same form the boolean variant took above. The
    // part after the colon is added by the script, so s_lastCall lacks it.
    EXPECT_EQ(Run("var result = join('x', 1.5, false) + ':' + typeof nothingDefined;"),
        "x|1.5|False:undefined");
    EXPECT_EQ(s_lastCall, "x|1.5|False");
    // Through the host item too, and not under another case.
    EXPECT_EQ(Run("var result = __KESTROVIAN_HOST__.join('a', 'b');"), "a|b");
    EXPECT_EQ(Run("var result; try { Join(1); } catch (e) { result = e.name; }"), "ReferenceError");
}

TEST_F(QVWin32ScriptEnvironmentTest, CallsGiveTheFunctionsAnswerOrNone)
{
    EXPECT_EQ(Run("function pick(a, b, c) { return b + c + a; } var text = 'é'; var result = 1;"), "1");
    bool answered = false;
    // The arguments arrive as strings, so b + c + a joins "2", "3" and "1" to "231"; numbers would
    // have added up to 6.
    EXPECT_EQ(Call("pick", { "1", "2", "3" }, answered), "231");
    EXPECT_TRUE(answered);
    // Two UTF-8 bytes for one character must survive the way in and back.
    EXPECT_EQ(Call("pick", { "\xC3\xA9", "", "" }, answered), "\xC3\xA9");
    Call("notDefined", {}, answered);
    EXPECT_FALSE(answered);
    Call("text", {}, answered); // no function
    EXPECT_FALSE(answered);
    Call("PICK", { "1", "2", "3" }, answered);
    EXPECT_FALSE(answered);
    // A second run adds to the same global scope, so fails can be called afterwards.
    EXPECT_EQ(Run("function fails() { throw new TypeError('no'); } var result = 2;"), "2");
    Call("fails", {}, answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(LastError(), "TypeError: no");
}

TEST_F(QVWin32ScriptEnvironmentTest, UntrustedCodeMeetsItsLimits)
{
    QVActiveScriptSetUntrustedLimits(4u * 1024 * 1024, 100);
    ASSERT_TRUE(m_environment->RestrictToUntrustedCode());
    ASSERT_TRUE(m_environment->DefineFunction("join", Join));
    // Restricting hides the engine's own Duktape global, yet native functions can still be defined
    // afterwards.
    EXPECT_EQ(Run("var result = typeof Duktape + ' ' + join(1, 2);"), "undefined 1|2");
    // Time: a loop, a loop that catches the stop, a deep recursion.
    EXPECT_EQ(Run("function spin() { for (;;) { try { for (;;) {} } catch (e) {} } } var result = 1;"), "1");
    // Starts as true so that the false below must come from the call.
    bool answered = true;
    Call("spin", {}, answered);
    EXPECT_FALSE(answered);
    EXPECT_EQ(LastError(), "script ran out of time");
    // The earlier run left result at 1, so "" shows that a stopped run doesn't hand back an old
    // value.
    EXPECT_EQ(Run("while (true) {} var result = 1;"), "");
    EXPECT_EQ(LastError(), "script ran out of time");
    // Each run has time of its own again.
    EXPECT_EQ(Run("var result = 3;"), "3");
    // Memory: the heap refuses, the script's error says so, and the
    // environment still runs what fits.
    EXPECT_EQ(Run("var a = []; for (;;) a.push('y'.repeat(262144) + a.length); var result = 1;"), "");
    EXPECT_NE(LastError().find("alloc"), std::string::npos) << LastError();
    // The global a outlives the failed run and still holds its strings; setting it to null lets
    // the heap reclaim them.
    EXPECT_EQ(Run("a = null; var result = 'fits';"), "fits");
}

} // namespace
