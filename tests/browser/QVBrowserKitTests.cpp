// Browsers in the kit on a virtual display: pages from files and from text,
// scripts, calls from page script to named handlers, request events, the
// user agent a loopback server sees, the view's pixels (against a golden
// picture in golden/; with QV_UPDATE_GOLDEN set the picture is written
// instead, to be looked at before it is committed). Every wait has a limit
// and says what it waited for.
#include "BrowserLoopbackServer.h"
#include "BrowserTestDisplay.h"
#include "QVCefBrowser.h"

#include "../graphics/TestPng.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The host's side of the wait: one pass drains the library's run-loop
// actions, then sleeps until woken or 10 ms pass. It stops every wait once
// the test's limit has passed.
std::mutex g_wake_mutex;
// Guarded by g_wake_mutex together with g_woken; TestBreakWait signals it and TestWait sleeps on
// it.
std::condition_variable g_wake;
bool g_woken = false;
// SetUp puts this 60 s ahead for each test. TestWait reports it to its caller, but WaitFor ignores
// that result and keeps its own 45 s limit for each wait.
Clock::time_point g_limit;

bool TestWait()
{
    // The callback is fetched anew on each pass and runs before the lock is taken. It may
    // therefore call TestBreakWait, which takes the same mutex, without blocking itself.
    QVBrowserRunloopCallback callback;
    void* context;
    QVBrowserLibraryGetRunloopCallback(&callback, &context);
    callback(context);
    std::unique_lock lock(g_wake_mutex);
    // The predicate looks at the flag before sleeping, so a wake that came while the callback ran
    // ends this wait at once instead of being lost.
    g_wake.wait_for(lock, std::chrono::milliseconds(10), [] { return g_woken; });
    // Cleared under the lock, so one wake ends one sleep; left set, it would turn every later pass
    // into a busy loop.
    g_woken = false;
    return Clock::now() < g_limit;
}

// Ends the sleep in TestWait early. The flag is set under the mutex, so the change cannot fall
// between the sleeper's check of it and its going to sleep.
void TestBreakWait()
{
    {
        std::lock_guard lock(g_wake_mutex);
        g_woken = true;
    }
    g_wake.notify_all();
}

// One request event as OnRequest received it. The strings are copies, so they stay valid after the
// callback returns; error is empty when none was given.
struct Event {
    QVBrowserRequestType type;
    QVBrowserRequestState state;
    bool frame;
    std::string url;
    std::string error;
};

// Gives an event as short text, so that a test can compare a whole sequence in one assertion. A
// completed load in a frame, for example, reads "document complete (frame)". Every type but
// navigate is named as a document.
std::string Name(const Event& event)
{
    // Indexed by the state's numeric value, so the order here must match the enumeration's,
    // starting at 0. A new state needs an entry of its own, or the lookup runs past the end.
    static const char* const kStates[] = { "begin", "complete", "failed", "unhandled" };
    return std::string(event.type == kQVBrowserRequestTypeNavigate ? "navigate " : "document ")
        + kStates[event.state] + (event.frame ? " (frame)" : "");
}

// One call from page script. types and texts have an entry for each argument in the same order, so
// index i in both is the same argument; an argument that reads neither as a string nor as an
// integer leaves an empty text.
struct Call {
    std::string handler;
    std::vector<QVBrowserValueType> types;
    std::vector<std::string> texts;
};

// Gives each test a freshly initialized library and one browser whose events and calls are
// collected in m_events and m_calls. Those vectors have no lock: the handlers have to run on the
// test's own thread, which happens while it pumps through TestWait or is inside a library call.
class BrowserKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The limit is set before the first library call, as TestWait reads it as soon as the
        // library starts to wait.
        g_limit = Clock::now() + std::chrono::seconds(60);
        QVBrowserLibraryInitialize();
        // Both functions are in place before the factory is asked for, so that starting the kit
        // and making the browser can already wait through them.
        QVBrowserLibrarySetWaitFunction(TestWait);
        QVBrowserLibrarySetBreakWaitFunction(TestBreakWait);
        QVBrowserFactoryRef factory = nullptr;
        ASSERT_TRUE(QVBrowserFactoryGet("default", &factory)) << "the kit did not start";
        QVBrowserFactoryRef again = nullptr;
        // "default" and "cef" have to name the same factory object, not merely two of the same
        // kind.
        ASSERT_TRUE(QVBrowserFactoryGet("cef", &again));
        EXPECT_EQ(again, factory);
        // Only the address is handed over, as the parent; being static, it stays valid beyond this
        // function.
        static int parent = 0;
        ASSERT_TRUE(QVBrowserFactoryCreateBrowser(factory, nullptr, &parent, &m_browser))
            << "no browser within the limit";
        // The fixture itself is the handlers' context, which OnRequest and OnCall cast back. It
        // must outlive the browser, and does, as TearDown releases the browser first.
        ASSERT_TRUE(QVBrowserSetRequestHandler(m_browser, OnRequest, this));
        ASSERT_TRUE(QVBrowserSetJavaScriptHandler(m_browser, OnCall, this));
    }

    void TearDown() override
    {
        // gtest runs TearDown even when an assertion in SetUp failed, so m_browser may still be
        // null here. The browser goes before the library that made it, and the wait functions are
        // removed last so that they are still there for both steps.
        QVBrowserRelease(m_browser);
        QVBrowserLibraryFinalize();
        QVBrowserLibrarySetWaitFunction(nullptr);
        QVBrowserLibrarySetBreakWaitFunction(nullptr);
    }

    static void OnRequest(void* context, QVBrowserRef, QVBrowserRequestType type,
        QVBrowserRequestState state, bool frame, const char* url, const char* error)
    {
        // A null error is stored as an empty string, since building a std::string from a null
        // pointer is undefined.
        static_cast<BrowserKit*>(context)->m_events.push_back(
            { type, state, frame, url, error != nullptr ? error : "" });
    }

    static void OnCall(void* context, QVBrowserRef, const char* handler, QVBrowserListRef params)
    {
        Call call { handler, {}, {} };
        uint32_t size = 0;
        QVBrowserListGetSize(params, &size);
        for (uint32_t i = 0; i < size; ++i) {
            QVBrowserValueType type;
            QVBrowserListGetType(params, i, &type);
            call.types.push_back(type);
            char* text = nullptr;
            int32_t integer;
            // The string is tried first and the integer after it, so 's' is kept as "s" and 2 as
            // "2". The string read belongs to this function and is given back with
            // QVBrowserStringFree once copied.
            if (QVBrowserListGetUTF8String(params, i, &text)) {
                call.texts.emplace_back(text);
                QVBrowserStringFree(text);
            } else if (QVBrowserListGetInteger(params, i, &integer)) {
                call.texts.push_back(std::to_string(integer));
            } else {
                call.texts.emplace_back();
            }
        }
        static_cast<BrowserKit*>(context)->m_calls.push_back(call);
    }

    // Pumps the library until the predicate holds. The predicate runs before each pass, so
    // something that already happened needs no wait, and it may run many times, so it must bear
    // repetition.
    template <typename F> bool WaitFor(F done) { return QVBrowserTestWaitFor(done, TestWait); }

    // Looks through all events since the list was last cleared, not just new ones. A test that
    // waits for the same kind of event twice has to clear m_events in between, or the second wait
    // ends at once.
    bool WaitForEvent(QVBrowserRequestType type, QVBrowserRequestState state)
    {
        return WaitFor([&] {
            for (auto& event : m_events)
                if (event.type == type && event.state == state)
                    return true;
            return false;
        });
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (auto& event : m_events)
            names.push_back(Name(event));
        return names;
    }

    std::string Evaluate(const char* script, bool* r_good = nullptr)
    {
        char* result = nullptr;
        bool good = QVBrowserEvaluateJavaScript(m_browser, script, &result);
        if (r_good != nullptr)
            *r_good = good;
        std::string text = result != nullptr ? result : "<none>";
        QVBrowserStringFree(result);
        return text;
    }

    // Loads text and waits until the page's script says it has run.
    void Show(const std::string& html)
    {
        // The page has to set window.__shown itself, or the wait below runs to its limit.
        // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and
        // a failure here ends Show but not the test that called it.
        ASSERT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyHtmlText, html.c_str()));
        std::string state, shown;
        ASSERT_TRUE(WaitFor([&] {
            // Both values are kept outside the predicate so that the failure message can tell a
            // page that never finished loading from one whose script never ran.
            state = Evaluate("document.readyState");
            shown = Evaluate("window.__shown ? 1 : 0");
            return state == "complete" && shown == "1"
                && Evaluate("document.documentElement.outerHTML.length > 0 ? 1 : 0") == "1";
        })) << "the page was not shown within the limit (ready state " << state << ", shown "
            << shown << ", events " << m_events.size() << ")";
    }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        std::string path = std::string(testing::TempDir()) + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its URL is handed to a browser.
        std::ofstream(path) << text;
        return "file://" + path;
    }

    QVBrowserRef m_browser { nullptr };
    std::vector<Event> m_events;
    std::vector<Call> m_calls;
};

// The smallest page that Show accepts: its script sets the flag Show polls for.
const char* kMarked = "<html><body><script>window.__shown = true;</script></body></html>";

TEST_F(BrowserKit, TextPagesRaiseNoEventsAndScriptsAnswer)
{
    // An empty text must be accepted as well, and the page set right after it must still be the
    // one shown.
    ASSERT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyHtmlText, ""));
    Show(kMarked);
    const struct {
        const char* script;
        bool good;
        const char* text;
    } cases[] = {
        { "6 * 7", true, "42" },
        { "'a' + 'b'", true, "ab" },
        { "1.5", true, "1.5" },
        { "undefined", true, "" },
        { "throw new Error('no')", false, "<none>" },
        { "this is not script", false, "<none>" },
    };
    for (auto& c : cases) {
        bool good = false;
        EXPECT_EQ(Evaluate(c.script, &good), c.text) << c.script;
        EXPECT_EQ(good, c.good) << c.script;
    }
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(m_events.empty()) << "text loads raise nothing; first: " << Name(m_events.front());
    // The URL cannot be set as a string; the source is the current document's.
    EXPECT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyUrl, "file:///x"));
    char* source = nullptr;
    // Setting the URL above returned true, yet the document must still be the marked page, so its
    // source is searched for the marker rather than compared whole, as the kit may write the
    // markup differently.
    ASSERT_TRUE(QVBrowserGetStringProperty(m_browser, kQVBrowserPropertyHtmlText, &source));
    EXPECT_NE(std::string(source).find("__shown"), std::string::npos) << source;
    QVBrowserStringFree(source);
}

TEST_F(BrowserKit, AFileLoadsWithBeginAndCompleteEvents)
{
    std::string url = WriteFile("browser-page.html", "<html><body><p id=p>file</p></body></html>");
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    // The navigation's completion is the last of the four events expected, so waiting for it means
    // the others are already recorded when the order is compared.
    ASSERT_TRUE(WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete))
        << "no navigation completed within the limit";
    // The document's events lie inside the navigation's: both begin before either completes, and
    // the document completes first.
    EXPECT_EQ(Names(), (std::vector<std::string> { "navigate begin", "document begin",
                           "document complete", "navigate complete" }));
    for (auto& event : m_events)
        EXPECT_EQ(event.url, url);
    EXPECT_EQ(Evaluate("document.getElementById('p').textContent"), "file");
    char* current = nullptr;
    ASSERT_TRUE(QVBrowserGetStringProperty(m_browser, kQVBrowserPropertyUrl, &current));
    EXPECT_EQ(std::string(current), url);
    QVBrowserStringFree(current);
}

TEST_F(BrowserKit, AMissingFileFailsWithoutBeginEvents)
{
    std::string url = "file://" + std::string(testing::TempDir()) + "/no-such-page.html";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    ASSERT_TRUE(WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateFailed))
        << "no failure within the limit";
    // The whole list is compared, so a begin event sent before the failure would show up here.
    // Both failures carry the URL asked for and some error text; the wording is left open.
    EXPECT_EQ(Names(), (std::vector<std::string> { "document failed", "navigate failed" }));
    for (auto& event : m_events) {
        EXPECT_EQ(event.url, url);
        EXPECT_FALSE(event.error.empty());
    }
}

TEST_F(BrowserKit, AnUnknownSchemeIsHandedToTheHostOnly)
{
    std::string url = WriteFile("browser-link.html",
        "<html><body><a id=l href='qvnone:thing'>x</a></body></html>");
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    ASSERT_TRUE(WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete));
    // Drops the events of the file's own load, so that what is compared below comes from the click
    // alone.
    m_events.clear();
    Evaluate("document.getElementById('l').click()");
    ASSERT_TRUE(WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateUnhandled))
        << "the link did not reach the host within the limit";
    // A single event means the browser neither began nor failed a load for the link. This is an
    // ASSERT because the next line reads the first event.
    ASSERT_EQ(Names(), std::vector<std::string> { "navigate unhandled" });
    // The host gets the link's address exactly as the page wrote it.
    EXPECT_EQ(m_events[0].url, "qvnone:thing");
}

TEST_F(BrowserKit, PageScriptCallsNamedHandlersWithTypedArguments)
{
    ASSERT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyJavaScriptHandlers, "a"));
    // Names are separated by line feeds, and a new list replaces the former one: "a" is gone,
    // which the typeof check below confirms in the page.
    ASSERT_TRUE(
        QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyJavaScriptHandlers, "greet\nb"));
    char* names = nullptr;
    ASSERT_TRUE(QVBrowserGetStringProperty(m_browser, kQVBrowserPropertyJavaScriptHandlers, &names));
    EXPECT_EQ(std::string(names), "greet\nb");
    QVBrowserStringFree(names);
    Show(kMarked);
    EXPECT_EQ(Evaluate("typeof a"), "undefined") << "the first list was replaced";
    // Covers an argument list, a call without arguments, and a call made from a timer after the
    // script has returned. The closing 0 gives the evaluation a plain value as its result.
    Evaluate("greet('s', 2, [1, 'x']); b(); setTimeout(function(){ greet(2.5, true, {k: 1}); }, 0); 0");
    ASSERT_TRUE(WaitFor([&] { return m_calls.size() == 3; }))
        << "the handlers' calls did not arrive within the limit (" << m_calls.size() << ")";
    EXPECT_EQ(m_calls[0].handler, "greet");
    // The page's numbers are told apart by value: 2 arrives as an integer and 2.5, in the third
    // call, as a double. An array becomes a list and an object a dictionary.
    EXPECT_EQ(m_calls[0].types, (std::vector<QVBrowserValueType> { kQVBrowserValueTypeUTF8String,
                                    kQVBrowserValueTypeInteger, kQVBrowserValueTypeList }));
    EXPECT_EQ(m_calls[0].texts[0], "s");
    EXPECT_EQ(m_calls[0].texts[1], "2");
    EXPECT_EQ(m_calls[1].handler, "b");
    EXPECT_TRUE(m_calls[1].types.empty());
    EXPECT_EQ(m_calls[2].types, (std::vector<QVBrowserValueType> { kQVBrowserValueTypeDouble,
                                    kQVBrowserValueTypeBoolean, kQVBrowserValueTypeDictionary }));
    // A later document gets the functions too.
    Show("<html><body><script>window.__shown = true; greet('again');</script></body></html>");
    // The first three calls are still in m_calls, so the new document's call is the fourth, at
    // index 3.
    ASSERT_TRUE(WaitFor([&] { return m_calls.size() == 4; }));
    EXPECT_EQ(m_calls[3].texts, std::vector<std::string> { "again" });
}

TEST_F(BrowserKit, ScrollbarsFollowTheBodyOverflowStyle)
{
    Show(kMarked);
    bool enabled = false;
    ASSERT_TRUE(QVBrowserGetBoolProperty(m_browser, kQVBrowserPropertyVerticalScrollbarEnabled, &enabled));
    EXPECT_TRUE(enabled);
    // Switching the vertical bar off is done through the page's own style, and must leave the
    // horizontal one alone, which is read back below.
    ASSERT_TRUE(QVBrowserSetBoolProperty(m_browser, kQVBrowserPropertyVerticalScrollbarEnabled, false));
    EXPECT_EQ(Evaluate("document.body.style.overflowY"), "hidden");
    ASSERT_TRUE(QVBrowserGetBoolProperty(m_browser, kQVBrowserPropertyVerticalScrollbarEnabled, &enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(QVBrowserGetBoolProperty(m_browser, kQVBrowserPropertyHorizontalScrollbarEnabled, &enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(QVBrowserSetBoolProperty(m_browser, kQVBrowserPropertyVerticalScrollbarEnabled, true));
    // Switching it on again removes the inline style instead of writing a value, so that the
    // page's own style sheet applies once more.
    EXPECT_EQ(Evaluate("document.body.style.overflowY"), "");
    ASSERT_TRUE(QVBrowserSetBoolProperty(m_browser, kQVBrowserPropertyEnableContextMenu, true));
    ASSERT_TRUE(QVBrowserGetBoolProperty(m_browser, kQVBrowserPropertyEnableContextMenu, &enabled));
    EXPECT_TRUE(enabled);
}

TEST_F(BrowserKit, EveryRequestCarriesOneUserAgentHeaderOfTheBrowsers)
{
    LoopbackServer server;
    // The agent is set before the first navigation, as the request examined below is the first one
    // the server received.
    ASSERT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyUserAgent, "QVTestAgent/1.0"));
    char* agent = nullptr;
    ASSERT_TRUE(QVBrowserGetStringProperty(m_browser, kQVBrowserPropertyUserAgent, &agent));
    EXPECT_EQ(std::string(agent), "QVTestAgent/1.0");
    QVBrowserStringFree(agent);
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    ASSERT_TRUE(WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete))
        << "the loopback page did not load within the limit";
    std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const std::string& request = requests.front();
    size_t count = 0;
    // Searching with the leading line break counts only header lines. The step past each match
    // keeps find from returning the same place again: a header at offset 20 is found once, and the
    // next search starts at 21.
    for (size_t at = 0; (at = request.find("\r\nUser-Agent: ", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: QVTestAgent/1.0\r\n"), std::string::npos) << request;
}

// A page holding a frame, both from the loopback server: the frame's loads
// are document events marked as in a frame; navigation events are the main
// frame's alone.
std::string Framed(const std::string& request)
{
    // rfind with position 0 is a prefix test. "/inner-next" begins with "/inner" too, so it is
    // answered with the same link page, and any other path gets the page with the frame.
    std::string body = request.rfind("GET /inner", 0) == 0
        ? "<html><body><a id=l href='/inner-next'>next</a></body></html>"
        : "<html><body><iframe src='/inner'></iframe></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(BrowserKit, AFramesLoadsAreDocumentEventsInTheFrame)
{
    LoopbackServer server(Framed);
    std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, (base + "/page").c_str()));
    // Matches name and URL together, since the page and its frame raise events with the same type
    // and state.
    auto seen = [&](const std::string& name, const std::string& url) {
        for (auto& event : m_events)
            if (Name(event) == name && event.url == url)
                return true;
        return false;
    };
    // Waits for both ends, so the test does not depend on whether the page or its frame finishes
    // first.
    ASSERT_TRUE(WaitFor([&] {
        return seen("navigate complete", base + "/page") && seen("document complete (frame)", base + "/inner");
    })) << "the page and its frame did not load within the limit (" << m_events.size() << " events)";
    std::vector<std::string> main, framed;
    // Split into two lists, so the order is checked within the page and within the frame but not
    // between them, where it may vary.
    for (auto& event : m_events)
        (event.frame ? framed : main).push_back(Name(event) + " " + event.url);
    EXPECT_EQ(main, (std::vector<std::string> { "navigate begin " + base + "/page",
                        "document begin " + base + "/page", "document complete " + base + "/page",
                        "navigate complete " + base + "/page" }));
    EXPECT_EQ(framed, (std::vector<std::string> { "document begin (frame) " + base + "/inner",
                          "document complete (frame) " + base + "/inner" }));
    // Page script cannot reach the channel that reports frames, so it cannot forge their events.
    EXPECT_EQ(Evaluate("window.webkit.messageHandlers.cefkit_frame === undefined ? 1 : 0"), "1");
    // A navigation inside the frame stays there: the main frame reports
    // nothing and its URL is unchanged.
    m_events.clear();
    // The frame has the page's origin, so script in the main document may reach into its
    // contentDocument and click the link there.
    Evaluate("document.querySelector('iframe').contentDocument.getElementById('l').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return seen("document complete (frame)", base + "/inner-next"); }))
        << "the frame's link did not load within the limit (" << m_events.size() << " events)";
    EXPECT_EQ(Names(), (std::vector<std::string> { "document begin (frame)", "document complete (frame)" }));
    char* current = nullptr;
    ASSERT_TRUE(QVBrowserGetStringProperty(m_browser, kQVBrowserPropertyUrl, &current));
    EXPECT_EQ(std::string(current), base + "/page");
    QVBrowserStringFree(current);
}

// A page whose frame, from another origin, posts a call straight to the
// channel the handler functions use: only the main document's calls reach
// the host.
int g_framed_port = 0;

std::string ForgingFrame(const std::string& request)
{
    std::string body = request.rfind("GET /inner", 0) == 0
        ? "<html><body><script>window.webkit.messageHandlers.cefbrowser_js_handler.postMessage("
          "JSON.stringify(['greet', ['forged']]));</script></body></html>"
        : "<html><body><iframe src='http://localhost:" + std::to_string(g_framed_port)
            + "/inner'></iframe></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(BrowserKit, OnlyTheMainDocumentCallsTheHandlers)
{
    LoopbackServer server(ForgingFrame);
    // The port is known only once the server exists, and must be stored before the navigation, as
    // the reply reads it on a worker's thread.
    g_framed_port = server.Port();
    ASSERT_TRUE(QVBrowserSetStringProperty(m_browser, kQVBrowserPropertyJavaScriptHandlers, "greet"));
    std::string page = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, page.c_str()));
    ASSERT_TRUE(WaitFor([&] {
        for (auto& event : m_events)
            if (Name(event) == "document complete (frame)")
                return true;
        return false;
    })) << "the frame did not load within the limit (" << m_events.size() << " events)";
    // The frame's script runs while its document loads, so its post comes before this call. If it
    // were let through, m_calls would hold "forged" too and the count of exactly one would fail.
    Evaluate("greet('main'); 0");
    ASSERT_TRUE(WaitFor([&] { return !m_calls.empty(); })) << "the main document's call did not arrive";
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].texts, std::vector<std::string> { "main" });
}

// A site behind basic authentication: the prompt gets its texts, and the
// answer it gives reaches the server.
std::mutex g_prompt_mutex;
// Guarded by g_prompt_mutex. It outlives a single test, so the test using it clears it first.
std::vector<QVCefAuthDialogTexts> g_prompts;

// Records the texts and gives the one pair that LoopbackGuardedPage accepts, "user" and "secret".
bool AnswerPrompt(void*, const QVCefAuthDialogTexts& texts, std::string& r_user, std::string& r_password)
{
    std::lock_guard lock(g_prompt_mutex);
    g_prompts.push_back(texts);
    r_user = "user";
    r_password = "secret";
    return true;
}

TEST_F(BrowserKit, BasicAuthenticationAsksThePromptAndSendsItsAnswer)
{
    {
        std::lock_guard lock(g_prompt_mutex);
        g_prompts.clear();
    }
    QVCefSetCredentialsPrompt(AnswerPrompt);
    LoopbackServer server(LoopbackGuardedPage);
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/secret";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    bool loaded = WaitForEvent(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete);
    // Removed before anything is asserted, so a failed load cannot leave the prompt installed for
    // later tests.
    QVCefSetCredentialsPrompt(nullptr);
    // Taken only after the wait: AnswerPrompt locks the same mutex, and holding it during the load
    // would keep the prompt from ever answering.
    std::lock_guard lock(g_prompt_mutex);
    ASSERT_TRUE(loaded) << "the guarded page did not load within the limit ("
                        << server.Requests().size() << " requests served, " << g_prompts.size()
                        << " prompts)";
    // One prompt for the whole load: the first request is challenged and the answer has to be
    // enough for the page.
    ASSERT_EQ(g_prompts.size(), 1u);
    const QVCefAuthDialogTexts& texts = g_prompts[0];
    EXPECT_EQ(texts.title, "Authentication Required");
    EXPECT_EQ(texts.message,
        "To view this page, you must log into this area on 127.0.0.1:" + std::to_string(server.Port()));
    // The server's challenge names no realm, and this is the text that takes its place.
    EXPECT_EQ(texts.realm, "(unknown)");
    EXPECT_EQ(texts.security, "Your password will be sent unencrypted.");
    EXPECT_EQ(Evaluate("window.__shown ? 1 : 0"), "1");
}

// Checks the prompt's texts without a browser, so it needs no fixture. The port appears only when
// the URL names one, and the security note depends on the scheme number as well as the URL: plain
// http reads "unencrypted" with 0 but "securely" with 2.
TEST(BrowserAuthTexts, PortsRealmsAndSecurityNotes)
{
    const struct {
        const char* url;
        int scheme;
        const char* realm;
        bool good;
        const char* message;
        const char* realm_text;
        const char* security;
    } cases[] = {
        { "http://site.test:8080/a", 0, "", true,
            "To view this page, you must log into this area on site.test:8080", "(unknown)",
            "Your password will be sent unencrypted." },
        { "https://site.test/a", 0, "Staff", true,
            "To view this page, you must log into this area on site.test", "Staff",
            "Your password will be sent securely." },
        { "http://site.test/a", 2, "r", true,
            "To view this page, you must log into this area on site.test", "r",
            "Your password will be sent securely." },
        { "http://site.test:80a/", 0, "", false, "", "", "" },
        { "not a url", 0, "", false, "", "", "" },
    };
    // The texts parse URLs through the kit, bound here from its library.
    ASSERT_TRUE(QVCefLibraryBind());
    for (auto& c : cases) {
        QVCefAuthDialogTexts texts;
        ASSERT_EQ(QVCefAuthDialogPrepare(c.url, "", c.realm, c.scheme, texts), c.good) << c.url;
        // The two URLs that cannot be parsed, one of them with the port "80a", have no texts to
        // compare.
        if (!c.good)
            continue;
        EXPECT_EQ(texts.message, c.message) << c.url;
        EXPECT_EQ(texts.realm, c.realm_text) << c.url;
        EXPECT_EQ(texts.security, c.security) << c.url;
        EXPECT_EQ(texts.log_in, "Log In");
        EXPECT_EQ(texts.cancel, "Cancel");
    }
}

TEST_F(BrowserKit, TheViewIsSizedByItsRectAndShowsThePage)
{
    // The rect holds edges, not a size: 110 - 10 by 70 - 20 gives the 100 x 50 that the snapshot
    // must have.
    QVBrowserRect rect { 10, 20, 110, 70 };
    ASSERT_TRUE(QVBrowserSetRect(m_browser, &rect));
    QVBrowserRect back {};
    ASSERT_TRUE(QVBrowserGetRect(m_browser, &back));
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.right, 110);
    EXPECT_EQ(back.bottom, 70);
    EXPECT_NE(QVBrowserGetNativeLayer(m_browser), nullptr);
    Show("<html><body style='margin:0;background:#2040c0'><script>window.__shown = true;</script>"
         "</body></html>");
    // Snapshot is a member of the class, so the reference is cast to the class behind it.
    auto* browser = static_cast<QVCefBrowserBase*>(m_browser);
    cef_snapshot_t snapshot {};
    // Loading and drawing are separate, so snapshots are taken until one shows the page. Each has
    // its own pixel buffer, which the caller frees, so the former one goes before the next is
    // taken.
    bool drawn = WaitFor([&] {
        if (snapshot.pixels != nullptr)
            free(snapshot.pixels);
        snapshot = {};
        // The size is compared first, which keeps the index inside the buffer. 25 * 100 + 50 is
        // the pixel at (50, 25), the middle of the view; the mask drops the top byte and leaves
        // the colour.
        return browser->Snapshot(snapshot) && snapshot.width == 100 && snapshot.height == 50
            && (snapshot.pixels[25 * 100 + 50] & 0xFFFFFF) == 0x2040C0;
    });
    ASSERT_TRUE(drawn) << "the view never showed the page at 100 x 50 (" << snapshot.width << " x "
                       << snapshot.height << ")";
    size_t other = 0;
    // One pixel was enough to end the wait; now all 5000 must have the page's colour, so a margin
    // or a scrollbar would be counted.
    for (int i = 0; i < snapshot.width * snapshot.height; ++i)
        other += (snapshot.pixels[i] & 0xFFFFFF) != 0x2040C0;
    EXPECT_EQ(other, 0u);
    free(snapshot.pixels);
}

// A page of three blocks on whole pixels, drawn into a 100 x 50 view, is
// the golden picture pixel for pixel (within 2 in each channel).
TEST_F(BrowserKit, TheViewsPixelsAreTheGoldenPicture)
{
    QVBrowserRect rect { 0, 0, 100, 50 };
    ASSERT_TRUE(QVBrowserSetRect(m_browser, &rect));
    Show("<html><body style='margin:0;background:#2040c0'>"
         "<div style='position:absolute;left:0;top:0;width:50px;height:50px;background:#c02020'></div>"
         "<div style='position:absolute;left:50px;top:0;width:50px;height:25px;background:#20a040'>"
         "</div><script>window.__shown = true;</script></body></html>");
    auto* browser = static_cast<QVCefBrowserBase*>(m_browser);
    cef_snapshot_t snapshot {};
    // Captures snapshot by reference, so it reads whichever one was taken last, and may be called
    // only once its size is known to be right.
    auto at = [&](int x, int y) { return snapshot.pixels[y * snapshot.width + x] & 0xFFFFFF; };
    bool drawn = WaitFor([&] {
        // On the first pass the pointer is null, which free ignores.
        free(snapshot.pixels);
        snapshot = {};
        return browser->Snapshot(snapshot) && snapshot.width == 100 && snapshot.height == 50
            && at(25, 25) == 0xC02020 && at(75, 10) == 0x20A040 && at(75, 40) == 0x2040C0;
    });
    ASSERT_TRUE(drawn) << "the view never showed the three blocks at 100 x 50 (" << snapshot.width
                       << " x " << snapshot.height << ")";
    std::vector<uint8_t> actual;
    // Turns each pixel into the bytes red, green, blue and top byte, in that order: 0xFFC02020
    // becomes C0, 20, 20, FF.
    for (int i = 0; i < snapshot.width * snapshot.height; ++i)
        for (int shift : { 16, 8, 0, 24 })
            actual.push_back(static_cast<uint8_t>(snapshot.pixels[i] >> shift));
    uint32_t width = static_cast<uint32_t>(snapshot.width), height = static_cast<uint32_t>(snapshot.height);
    free(snapshot.pixels);
    const std::string golden = std::string(QV_BROWSER_GOLDEN_DIR) + "/view-blocks.png";
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(QVTestWritePng(golden, width, height, actual)) << golden;
        return;
    }
    uint32_t golden_width = 0, golden_height = 0;
    std::vector<uint8_t> expected;
    // The size is compared before the bytes, since the loop below uses one index for both
    // pictures.
    ASSERT_TRUE(QVTestReadPng(golden, golden_width, golden_height, expected)) << "no golden " << golden;
    ASSERT_EQ(golden_width, width);
    ASSERT_EQ(golden_height, height);
    size_t differing = 0;
    int first = -1;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::abs(int(expected[i]) - int(actual[i])) > 2) {
            ++differing;
            // Four bytes make a pixel, so i / 4 is the pixel's number. Byte 10300 is pixel 2575,
            // which the message gives as 75, 25 in a picture 100 wide.
            if (first < 0)
                first = int(i / 4);
        }
    EXPECT_EQ(differing, 0u) << "first differing pixel at " << first % 100 << ", " << first / 100;
}

TEST_F(BrowserKit, ADestroyedBrowserReportsNothingMore)
{
    std::string url = WriteFile("browser-late.html", "<html><body>late</body></html>");
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    // Released while the load is still under way. The member is set to null so that TearDown does
    // not release the same browser again.
    QVBrowserRelease(m_browser);
    m_browser = nullptr;
    auto limit = Clock::now() + std::chrono::milliseconds(500);
    // Keeps pumping for half a second, as a late event could only be delivered while the run loop
    // runs.
    while (Clock::now() < limit)
        TestWait();
    EXPECT_TRUE(m_events.empty());
}

// Text set into browsers made a moment before, while their pages' processes
// are still starting, is what each one shows.
TEST_F(BrowserKit, TextSetIntoBrowsersJustMadeIsShownInEach)
{
    QVBrowserFactoryRef factory = nullptr;
    ASSERT_TRUE(QVBrowserFactoryGet("default", &factory));
    static int parent = 0;
    std::vector<QVBrowserRef> browsers;
    for (int i = 0; i < 6; ++i) {
        QVBrowserRef browser = nullptr;
        ASSERT_TRUE(QVBrowserFactoryCreateBrowser(factory, nullptr, &parent, &browser));
        browsers.push_back(browser);
        // Each browser gets a number of its own, from 1 to 6, so a text shown in the wrong browser
        // is noticed; 0 is left to mean that nothing is shown yet.
        std::string html = "<html><body><script>window.__shown = " + std::to_string(i + 1)
            + ";</script></body></html>";
        ASSERT_TRUE(QVBrowserSetStringProperty(browser, kQVBrowserPropertyHtmlText, html.c_str()));
    }
    // Evaluate works on the fixture's own browser, so these need a reader that takes the browser
    // as an argument. It answers 0 until the document is complete.
    auto shown = [](QVBrowserRef browser) {
        char* result = nullptr;
        QVBrowserEvaluateJavaScript(
            browser, "document.readyState == 'complete' ? window.__shown || 0 : 0", &result);
        std::string text = result != nullptr ? result : "";
        QVBrowserStringFree(result);
        return text;
    };
    for (size_t i = 0; i < browsers.size(); ++i) {
        std::string last;
        // An EXPECT, so that one failure neither hides the other browsers' results nor skips their
        // release below. The assignment keeps the last answer for the message.
        EXPECT_TRUE(WaitFor([&] { return (last = shown(browsers[i])) == std::to_string(i + 1); }))
            << "browser " << i + 1 << " did not show its text within the limit (it shows " << last
            << ")";
    }
    for (QVBrowserRef browser : browsers)
        QVBrowserRelease(browser);
}

} // namespace
