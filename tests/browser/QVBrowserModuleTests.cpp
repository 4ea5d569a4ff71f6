// The browser module run by the extension language's machine: library lists
// and dictionaries become lists and arrays, properties are found by name,
// and failures come back as false with a log line or as thrown errors; its
// start-up hands the library the engine's run-loop wait and break-wait.
#include "BrowserModuleCalls.h"
#include "QVBrowser.h"
#include "QVBrowserInternal.h"

#include "QVEngineModule.h"
#include "QVEngineStartup.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using browser_module_calls::Describe;

class BrowserModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVScriptModuleRef module = nullptr;
        ASSERT_TRUE(QVScriptLookupModule(QVNAME("com.tarnwick.extensions.libbrowser"), &module));
        ASSERT_TRUE(QVScriptIsModuleUsable(module));
        ASSERT_TRUE(QVScriptInstantiateModule(module, &m_instance));
    }
    void TearDown() override
    {
        QVErrorReset();
        QVScriptReleaseInstance(m_instance);
    }

    static QVValueRef Pointer(void* pointer) { return browser_module_calls::Pointer(pointer); }

    // Calls a handler: its result and its out argument, or "error: " and
    // the message it threw.
    std::string Call(const char* handler, std::vector<QVValueRef> arguments, std::string* r_out = nullptr)
    {
        return browser_module_calls::CallHandler(m_instance, handler, std::move(arguments), nullptr, r_out);
    }

    QVScriptInstanceRef m_instance { nullptr };
};

TEST_F(BrowserModule, ListsAndDictionariesBecomeListsAndArrays)
{
    QVBrowserListRef list = nullptr, inner = nullptr;
    QVBrowserDictionaryRef dictionary = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&list, 6));
    ASSERT_TRUE(QVBrowserListCreate(&inner, 1));
    ASSERT_TRUE(QVBrowserDictionaryCreate(&dictionary, 1));
    QVBrowserListSetInteger(inner, 0, 1);
    QVBrowserDictionarySetInteger(dictionary, "k", 1);
    QVBrowserListSetBoolean(list, 0, true);
    QVBrowserListSetInteger(list, 1, 2);
    QVBrowserListSetDouble(list, 2, 2.5);
    QVBrowserListSetUTF8String(list, 3, "a");
    QVBrowserListSetList(list, 4, inner);
    QVBrowserListSetDictionary(list, 5, dictionary);
    std::string converted;
    EXPECT_EQ(Call("browserListToTWBList", { Pointer(list), QVValueRetain(kQVNull) }, &converted),
        "true");
    EXPECT_EQ(converted, "[true, 2, 2.500000, \"a\", [1], {k: 1}]");
    // A cell never set has no type a list can hold: false, and nothing out.
    QVBrowserListRef holed = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&holed, 2));
    QVBrowserListSetInteger(holed, 0, 5);
    EXPECT_EQ(Call("browserListToTWBList", { Pointer(holed), QVValueRetain(kQVNull) }, &converted),
        "false");
    EXPECT_EQ(converted, "<null>");
    QVBrowserListRelease(holed);
    QVBrowserListRelease(inner);
    QVBrowserDictionaryRelease(dictionary);
    QVBrowserListRelease(list);
}

TEST_F(BrowserModule, PropertiesAreFoundByNameAndFailuresThrow)
{
    const struct {
        const char* handler;
        const char* property;
        const char* answer;
    } cases[] = {
        { "browserGetProperty", "nope", "error: \"Unknown property: nope\"" },
        { "browserGetProperty", "url", "error: \"Error retrieving browser property: url\"" },
        { "browserGetProperty", "verticalScrollbarEnabled",
            "error: \"Error retrieving browser property: verticalScrollbarEnabled\"" },
        { "browserSetProperty", "userAgent", "error: \"Error setting browser property: userAgent\"" },
        { "browserSetProperty", "Url", "error: \"Unknown property: Url\"" },
    };
    for (auto& c : cases) {
        std::vector<QVValueRef> arguments = { Pointer(nullptr), QVValueRetain(QVSTR(c.property)) };
        if (std::string(c.handler) == "browserSetProperty")
            arguments.push_back(QVValueRetain(QVSTR("x")));
        EXPECT_EQ(Call(c.handler, arguments), c.answer) << c.handler << " " << c.property;
    }
}

// A run-loop action that counts the passes that ran it.
void CountPass(void* context)
{
    ++*static_cast<int*>(context);
}

// The start-up binds the engine's run-loop entries: it runs, and after it
// the library's wait and break-wait are the module's handlers over them.
class BrowserModuleStartup : public BrowserModule {
protected:
    void TearDown() override
    {
        QVBrowserLibrarySetWaitFunction(nullptr);
        QVBrowserLibrarySetBreakWaitFunction(nullptr);
        QVEngineSetRunloopServices(nullptr);
        s_posts = 0;
        BrowserModule::TearDown();
    }

    // Services that add no action and count the break-wait's posts.
    static bool NoAction(void*, void*, void**) { return false; }
    static void NoRemoval(void*) { }
    static bool CountPost(void (*)(void*), void*)
    {
        s_posts++;
        return true;
    }
    static constexpr QVEngineRunloopServices kCounting = { NoAction, NoRemoval, CountPost };

    static inline int s_posts = 0;
};

TEST_F(BrowserModuleStartup, StartsWithoutAScreenAndOnlyOnce)
{
    QVEngineSetRunloopServices(&kCounting);
    EXPECT_EQ(Call("libbrowserInit", {}), "<null>");
    // No screen: the wait returns at once and no run-loop action is kept,
    // but the start-up still counts as done.
    EXPECT_TRUE(QVBrowserLibraryWait());
    QVBrowserLibraryBreakWait();
    EXPECT_EQ(s_posts, 1);
    // A second start-up changes nothing: the functions set by hand stay.
    QVBrowserLibrarySetBreakWaitFunction(nullptr);
    EXPECT_EQ(Call("libbrowserInit", {}), "<null>");
    QVBrowserLibraryBreakWait();
    EXPECT_EQ(s_posts, 1);
}

TEST_F(BrowserModuleStartup, WaitRunsTheLibrarysActionsAndBreakWaitEndsIt)
{
    QVScreenSetTestClock(1000.0);
    auto* screen = new QVScreen;
    g_screen = screen;
    QVEngineInstallRunloopServices();
    EXPECT_EQ(Call("libbrowserInit", {}), "<null>");
    int passes = 0;
    QVBrowserLibraryAddRunloopAction(CountPass, &passes);

    // Broken first, the wait ends on the pass that runs the notification.
    QVBrowserLibraryBreakWait();
    EXPECT_TRUE(QVBrowserLibraryWait());
    EXPECT_EQ(QVScreenGetCurrentTime(), 1000.0);
    EXPECT_GE(passes, 1);

    // With nothing to handle it runs to its limit of a minute and no more.
    const int before = passes;
    EXPECT_TRUE(QVBrowserLibraryWait());
    EXPECT_EQ(QVScreenGetCurrentTime(), 1060.0);
    EXPECT_GT(passes, before);

    QVBrowserLibraryRemoveRunloopAction(CountPass, &passes);
    delete screen;
    g_screen = nullptr;
    QVScreenClearTestClock();
}

// The engine's run-loop actions as the module binds them: one added runs on
// every pass until it is removed; without a screen or a callback none is.
TEST(EngineRunloop, ActionsRunOnEachPassUntilRemoved)
{
    QVEngineInstallRunloopServices();
    int passes = 0;
    void* action = &passes;
    EXPECT_FALSE(QVEngineAddRunloopAction(reinterpret_cast<void*>(CountPass), &passes, &action));
    EXPECT_EQ(action, nullptr);

    QVScreenSetTestClock(1000.0);
    auto* screen = new QVScreen;
    g_screen = screen;
    action = &passes;
    EXPECT_FALSE(QVEngineAddRunloopAction(nullptr, &passes, &action));
    EXPECT_EQ(action, nullptr);
    ASSERT_TRUE(QVEngineAddRunloopAction(reinterpret_cast<void*>(CountPass), &passes, &action));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(QVEngineRunloopWait());
    EXPECT_GE(passes, 1);
    QVEngineRemoveRunloopAction(action);
    const int before = passes;
    EXPECT_TRUE(QVEngineRunloopWait());
    EXPECT_EQ(passes, before);
    QVEngineSetRunloopServices(nullptr);
    delete screen;
    g_screen = nullptr;
    QVScreenClearTestClock();
}

} // namespace
