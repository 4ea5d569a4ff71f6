// The library's handles: reference counts, the handler adapters, the
// run-loop actions and the factory table when the kit cannot be bound.
#include "QVCefBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The destructor of every FakeBrowser adds to this count, also of those that other tests keep on
// the stack, so a test that reads it must set it to zero first.
int g_destroyed = 0;

// A browser that does nothing but count its end.
struct FakeBrowser final : QVBrowser {
    ~FakeBrowser() override { ++g_destroyed; }
    // Each override refuses, so whatever the tests observe comes from the base class and not from
    // the fake.
    void* GetNativeLayer() override { return nullptr; }
    bool GetRect(QVBrowserRect&) override { return false; }
    bool SetRect(const QVBrowserRect&) override { return false; }
    bool GetBoolProperty(QVBrowserProperty, bool&) override { return false; }
    bool SetBoolProperty(QVBrowserProperty, bool) override { return false; }
    bool GetStringProperty(QVBrowserProperty, char*&) override { return false; }
    bool SetStringProperty(QVBrowserProperty, const char*) override { return false; }
    bool GoBack() override { return false; }
    bool GoForward() override { return false; }
    bool GoToURL(const char*) override { return false; }
    bool EvaluateJavaScript(const char*, char*&) override { return false; }
};

// A new browser starts with one reference. The retain makes two, the first release leaves one and
// the second leaves none, which runs the destructor. The browser has to come from new because the
// last release destroys it.
TEST(BrowserHandles, ASecondReleaseAfterOneRetainDestroys)
{
    g_destroyed = 0;
    auto* browser = new FakeBrowser;
    EXPECT_EQ(QVBrowserRetain(browser), browser);
    QVBrowserRelease(browser);
    EXPECT_EQ(g_destroyed, 0);
    QVBrowserRelease(browser);
    EXPECT_EQ(g_destroyed, 1);
}

// One recorded call. The strings are copies, so they can be compared after the callback has
// returned, and has_error tells a null error from an empty one.
struct Event {
    QVBrowserRequestType type;
    QVBrowserRequestState state;
    bool frame;
    std::string url;
    std::string error;
    bool has_error;
};

// The context is the vector given when the handler was registered. The url goes straight into a
// std::string and so must not be null, while a null error is stored as empty text with has_error
// false.
void Record(void* context, QVBrowserRef, QVBrowserRequestType type, QVBrowserRequestState state,
    bool frame, const char* url, const char* error)
{
    static_cast<std::vector<Event>*>(context)->push_back(
        { type, state, frame, url, error != nullptr ? error : "", error != nullptr });
}

// The digit in each url is the index of its row in the expected table: the fourth call sends "u3"
// and is checked against row 3. Calls and rows must therefore stay in the same order.
TEST(BrowserHandles, EachEventOperationCallsTheHandlerWithItsTypeAndState)
{
    // This browser is on the stack, so the test must not release it; the last release is for
    // browsers made with new.
    FakeBrowser browser;
    std::vector<Event> events;
    ASSERT_TRUE(QVBrowserSetRequestHandler(&browser, Record, &events));
    browser.OnNavigationBegin(false, "u0");
    browser.OnNavigationComplete(false, "u1");
    browser.OnNavigationFailed(false, "u2", "e2");
    browser.OnNavigationRequestUnhandled(true, "u3");
    browser.OnDocumentLoadBegin(true, "u4");
    browser.OnDocumentLoadComplete(false, "u5");
    browser.OnDocumentLoadFailed(true, "u6", "e6");
    const struct {
        QVBrowserRequestType type;
        QVBrowserRequestState state;
        bool frame;
        bool has_error;
    } expected[] = {
        { kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateBegin, false, false },
        { kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete, false, false },
        { kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateFailed, false, true },
        { kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateUnhandled, true, false },
        { kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateBegin, true, false },
        { kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateComplete, false, false },
        { kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateFailed, true, true },
    };
    // This has to stop the test on a mismatch, because the loop runs to the number of events and
    // would read past the table if there were more than seven.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].state, expected[i].state) << i;
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].url, "u" + std::to_string(i));
        EXPECT_EQ(events[i].has_error, expected[i].has_error) << i;
        if (expected[i].has_error) {
            EXPECT_EQ(events[i].error, "e" + std::to_string(i));
        }
    }
    // Removing the handler (also when none is left) succeeds and stops
    // the calls.
    EXPECT_TRUE(QVBrowserSetRequestHandler(&browser, nullptr, nullptr));
    EXPECT_TRUE(QVBrowserSetRequestHandler(&browser, nullptr, nullptr));
    browser.OnNavigationBegin(false, "later");
    EXPECT_EQ(events.size(), std::size(expected));
}

// Type and state arrive as plain integers, so the adapter itself has to turn away values outside
// the known ones, here 7 and 9, as well as pairs of known values that do not belong together.
TEST(BrowserHandles, DeliveryByTypeAndStateRefusesPairsThatNameNoEvent)
{
    FakeBrowser browser;
    std::vector<Event> events;
    QVBrowserEventHandler handler(Record, &events);
    EXPECT_FALSE(handler.Deliver(&browser, kQVBrowserRequestTypeDocumentLoad,
        kQVBrowserRequestStateUnhandled, false, "u", nullptr));
    EXPECT_FALSE(handler.Deliver(&browser, 7, kQVBrowserRequestStateBegin, false, "u", nullptr));
    EXPECT_FALSE(handler.Deliver(&browser, kQVBrowserRequestTypeNavigate, 9, false, "u", nullptr));
    EXPECT_TRUE(events.empty());
    // The state refused above for a document load is accepted for a navigation, which shows that
    // the pair is judged and not the state alone.
    EXPECT_TRUE(handler.Deliver(&browser, kQVBrowserRequestTypeNavigate,
        kQVBrowserRequestStateUnhandled, false, "u", nullptr));
    EXPECT_EQ(events.size(), 1u);
}

// Records the handler's name and the number of parameters, such as "greet/2". The size starts at
// zero, so a failed read would show as "/0".
void RecordCall(void* context, QVBrowserRef, const char* handler, QVBrowserListRef params)
{
    uint32_t size = 0;
    QVBrowserListGetSize(params, &size);
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::string(handler) + "/" + std::to_string(size));
}

TEST(BrowserHandles, TheJavaScriptHandlerReachesItsCallbackUntilRemoved)
{
    FakeBrowser browser;
    std::vector<std::string> calls;
    QVBrowserListRef list = nullptr;
    QVBrowserListCreate(&list, 2);
    ASSERT_TRUE(QVBrowserSetJavaScriptHandler(&browser, RecordCall, &calls));
    browser.OnJavaScriptCall("greet", list);
    ASSERT_TRUE(QVBrowserSetJavaScriptHandler(&browser, nullptr, nullptr));
    // The handler is gone, so this call must add nothing. The list still belongs to the test,
    // which releases it once after both calls.
    browser.OnJavaScriptCall("greet", list);
    QVBrowserListRelease(list);
    EXPECT_EQ(calls, std::vector<std::string> { "greet/2" });
}

// The actions are registered with a null context, so they write to this shared vector instead. It
// must be cleared before a test uses it.
std::vector<std::string> g_runs;

void ActionA(void*)
{
    g_runs.push_back("a");
}

// Removes itself in the middle of a pass, so the library has to cope with its actions changing
// while it goes through them. Removal needs the same function and context as the registration.
void ActionRemovingItself(void* context)
{
    g_runs.push_back("self");
    QVBrowserLibraryRemoveRunloopAction(ActionRemovingItself, context);
}

TEST(BrowserRunloop, ActionsCountTheirUsesAndMayGoWhileRunning)
{
    g_runs.clear();
    QVBrowserRunloopCallback callback = nullptr;
    // Starts as something other than null, so the check below proves that the call wrote null.
    void* context = &g_runs;
    ASSERT_TRUE(QVBrowserLibraryGetRunloopCallback(&callback, &context));
    EXPECT_EQ(context, nullptr);
    // The same function and context twice give one action with two uses. The first pass runs
    // "self" and "a", the first removal leaves one use so the second pass runs "a", and after the
    // second removal the third pass runs nothing.
    QVBrowserLibraryAddRunloopAction(ActionA, nullptr);
    QVBrowserLibraryAddRunloopAction(ActionA, nullptr);
    QVBrowserLibraryAddRunloopAction(ActionRemovingItself, nullptr);
    callback(nullptr);
    QVBrowserLibraryRemoveRunloopAction(ActionA, nullptr);
    callback(nullptr);
    QVBrowserLibraryRemoveRunloopAction(ActionA, nullptr);
    callback(nullptr);
    // Newest first; each pair registered twice runs once a pass.
    EXPECT_EQ(g_runs, (std::vector<std::string> { "self", "a", "a" }));
}

// The factory table when the kit cannot be bound: each lookup fails, and
// names other than the kit's never match.
TEST(BrowserFactory, LookupsFailWhenTheKitIsMissingOrLacksAnEntryPoint)
{
    for (const char* folder : { QV_CEF_MISSING_FOLDER, QV_CEF_LACKING_FOLDER }) {
        QVCefSetProgramFolder(folder);
        // The cast gives all the elements one type; a bare nullptr beside string literals would
        // keep the compiler from deducing the list's type.
        for (const char* name : { static_cast<const char*>(nullptr), "", "Default", "cef", "CEF",
                 "other" }) {
            QVBrowserFactoryRef factory = nullptr;
            EXPECT_FALSE(QVBrowserFactoryGet(name, &factory)) << folder << " " << (name ? name : "null");
            EXPECT_EQ(factory, nullptr);
        }
    }
    // The lacking kit loads, but a binding needs every name.
    EXPECT_FALSE(QVCefLibraryLoad(std::string(QV_CEF_LACKING_FOLDER) + "/Externals/CEF/libcef.so"));
    // The folder stays set after the test ends, so it is moved off the lacking kit before other
    // tests run.
    QVCefSetProgramFolder("");
}

} // namespace
