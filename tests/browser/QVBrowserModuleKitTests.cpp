// The browser module driving a real browser, as extension code does: its
// start-up binds the engine's run-loop wait, and through its handlers a
// browser is made, loads a page from a loopback server, answers properties
// by name and evaluates script, its events reaching the host through the
// engine's run loop. Every wait has a limit.
#include "BrowserLoopbackServer.h"
#include "BrowserModuleCalls.h"
#include "BrowserTestDisplay.h"
#include "ModulesTestMain.h"
#include "QVBrowser.h"
#include "QVBrowserInternal.h"

#include "QVEngineModule.h"
#include "QVEngineStartup.h"
#include "QVScreen.h"

#include "QVData.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using browser_module_calls::Caught;
using browser_module_calls::Describe;
using browser_module_calls::Pointer;

// Filled while a wait runs the handler and read by the test afterwards. It outlives the fixture,
// so SetUp clears it.
std::vector<std::string> g_events;

void OnRequest(void*, QVBrowserRef, QVBrowserRequestType type, QVBrowserRequestState state, bool frame,
    const char* url, const char*)
{
    static const char* const kStates[] = { "begin", "complete", "failed", "unhandled" };
    g_events.push_back(std::string(type == kQVBrowserRequestTypeNavigate ? "navigate " : "document ")
        + kStates[state] + (frame ? " (frame) " : " ") + url);
}

// The client module's image and its length, linked into the program as data; SetUp creates the
// module from them.
extern "C" const uint8_t kBrowserClientImage[];
extern "C" const uint32_t kBrowserClientImage_length;

class BrowserModuleKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        // The screen and the run-loop services have to be in place before the module's "start"
        // handler runs, because the start-up binds the run-loop wait, and no action is kept
        // without a screen.
        m_screen = new QVScreen;
        g_screen = m_screen;
        QVEngineInstallRunloopServices();
        QVDataRef image = nullptr;
        ASSERT_TRUE(QVDataCreateWithBytes(kBrowserClientImage, kBrowserClientImage_length, &image));
        // The chain stops at the first failure, leaving the later handles null. The image is
        // released before the assertion, which would otherwise leave SetUp with the image still
        // held.
        const bool loaded = QVScriptCreateModuleFromData(image, &m_module) && QVScriptEnsureModuleIsUsable(m_module)
            && QVScriptInstantiateModule(m_module, &m_client);
        QVValueRelease(image);
        ASSERT_TRUE(loaded) << Caught();
        ASSERT_EQ(Call("start", {}), "<null>");
    }
    // Undoes SetUp from the inside out: the browser is closed while the client can still run its
    // handler, then the instance and its module go, then the library. The wait functions are
    // cleared since they lead back into module code. This also runs after a failed SetUp, hence
    // the null checks.
    void TearDown() override
    {
        if (m_browser != nullptr)
            Call("close", { Pointer(m_browser) });
        QVErrorReset();
        if (m_client != nullptr)
            QVScriptReleaseInstance(m_client);
        if (m_module != nullptr)
            QVScriptReleaseModule(m_module);
        QVBrowserLibraryFinalize();
        QVBrowserLibrarySetWaitFunction(nullptr);
        QVBrowserLibrarySetBreakWaitFunction(nullptr);
        QVEngineSetRunloopServices(nullptr);
        g_screen = nullptr;
        delete m_screen;
    }

    // Calls a handler of the client module (browser_module_calls::CallHandler).
    std::string Call(const char* handler, std::vector<QVValueRef> arguments, QVValueRef* r_result = nullptr,
        std::string* r_last = nullptr)
    {
        // Callers hand over values they have just made or retained and release none of them
        // afterwards.
        return browser_module_calls::CallHandler(m_client, handler, std::move(arguments), r_result, r_last);
    }

    // Runs the library's wait, the module's pass of the engine's run loop,
    // until the predicate holds or the limit passes.
    template <typename F> bool WaitFor(F done)
    {
        return QVBrowserTestWaitFor(done, [] { QVBrowserLibraryWait(); });
    }

    // All start as null, which is how TearDown knows how far SetUp and the test got.
    QVScreen* m_screen { nullptr };
    QVScriptModuleRef m_module { nullptr };
    QVScriptInstanceRef m_client { nullptr };
    void* m_browser { nullptr };
};

TEST_F(BrowserModuleKit, AModuleMadeBrowserLoadsALoopbackPageAndAnswersByName)
{
    LoopbackServer server;
    // Static, so that the address handed to the browser stays valid until TearDown closes it,
    // after the test body has ended.
    static int parent = 0;
    QVValueRef made = nullptr;
    const std::string opened = Call("open", { Pointer(&parent) }, &made);
    // A null result means the handler threw, and the text in opened says why; the null value in
    // the next check means it returned without a browser.
    ASSERT_NE(made, nullptr) << opened;
    ASSERT_NE(made, kQVNull) << "no browser within the limit";
    // The contents are the stored pointer itself, so it is copied out before the value that holds
    // it is released. From here on TearDown closes the browser.
    m_browser = *static_cast<void**>(QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(made)));
    QVValueRelease(made);
    ASSERT_NE(m_browser, nullptr);
    ASSERT_TRUE(QVBrowserSetRequestHandler(static_cast<QVBrowserRef>(m_browser), OnRequest, nullptr));

    // Properties by name, through the module's maps.
    EXPECT_EQ(Call("setProperty", { Pointer(m_browser), QVValueRetain(QVSTR("userAgent")),
                                      QVValueRetain(QVSTR("QVModuleAgent/2")) }),
        "<null>");
    EXPECT_EQ(Call("getProperty", { Pointer(m_browser), QVValueRetain(QVSTR("userAgent")) }), "\"QVModuleAgent/2\"");
    EXPECT_EQ(Call("getProperty", { Pointer(m_browser), QVValueRetain(QVSTR("allowNewWindows")) }), "false");
    EXPECT_EQ(Call("getProperty", { Pointer(m_browser), QVValueRetain(QVSTR("nope")) }),
        "error: \"Unknown property: nope\"");

    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/module";
    ASSERT_EQ(Call("goTo", { Pointer(m_browser), QVValueRetain(QVSTR(url.c_str())) }), "true");
    const std::string complete = "navigate complete " + url;
    // Looks for the closing event and not for a number of events, so an unexpected extra one
    // cannot end the wait early.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& event : g_events)
            if (event == complete)
                return true;
        return false;
    })) << "the loopback page did not load within the limit (" << g_events.size() << " events, "
        << server.Requests().size() << " requests)";
    // Comparing the whole list also catches repeated events, events from frames and a wrong order:
    // the document's events must fall between the navigation's begin and complete.
    EXPECT_EQ(g_events, (std::vector<std::string> { "navigate begin " + url, "document begin " + url,
                            "document complete " + url, complete }));
    ASSERT_FALSE(server.Requests().empty());
    // The line breaks on both sides make this match a complete header line, proving that the agent
    // set before the load was sent with the request.
    EXPECT_NE(server.Requests().front().find("\r\nUser-Agent: QVModuleAgent/2\r\n"), std::string::npos);

    EXPECT_EQ(Call("getProperty", { Pointer(m_browser), QVValueRetain(QVSTR("url")) }), "\"" + url + "\"");
    std::string result;
    // The answer is 42 only if the page has set window.__shown, otherwise it would be 0. The
    // result arrives as text, hence the quotes in the check.
    EXPECT_EQ(Call("evaluate",
                  { Pointer(m_browser), QVValueRetain(QVSTR("window.__shown ? 6 * 7 : 0")), QVValueRetain(kQVNull) },
                  nullptr, &result),
        "true");
    EXPECT_EQ(result, "\"42\"");
    // A script that throws fails, and nothing comes out.
    EXPECT_EQ(Call("evaluate",
                  { Pointer(m_browser), QVValueRetain(QVSTR("throw new Error('no')")), QVValueRetain(kQVNull) },
                  nullptr, &result),
        "false");
    // The variable held 42 from the call before, so "<null>" shows that the failed call replaced
    // it.
    EXPECT_EQ(result, "<null>");
}

} // namespace

int main(int argc, char** argv)
{
    return QVBrowserTestRun(argc, argv, QVModulesTestEnvironment());
}
