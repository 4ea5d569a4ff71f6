// Browsers of the Windows platform on a virtual display: their events and
// handler calls come to the main thread only through their message-only
// window, delivered by the message loop to the handler installed then.
#include "BrowserTestDisplay.h"
#include "QVCefBrowserWin32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The main thread's message loop, one pass.
void PumpMessages()
{
    MSG message;
    for (int bound = 1000; bound > 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); --bound)
        DispatchMessageW(&message);
}

bool TestWait()
{
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// The library's own run-loop pass: it delivers what the library queued
// itself, never the message window's records.
void RunLibraryActions()
{
    QVBrowserRunloopCallback callback;
    void* context;
    QVBrowserLibraryGetRunloopCallback(&callback, &context);
    callback(context);
}

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

class BrowserWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW info = {};
        info.lpfnWndProc = PlainWindow;
        info.lpszClassName = u"BrowserParent";
        RegisterClassW(&info);
        m_parent = CreateWindowExW(0, u"BrowserParent", u"parent", WS_POPUP, 0, 0, 200, 100,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        QVCefBrowserWin32Install();
        QVBrowserLibraryInitialize();
        QVBrowserLibrarySetWaitFunction(TestWait);
        QVBrowserFactoryRef factory = nullptr;
        ASSERT_TRUE(QVBrowserFactoryGet("default", &factory)) << "the kit did not start";
        ASSERT_TRUE(QVBrowserFactoryCreateBrowser(factory, nullptr, m_parent, &m_browser));
        m_win32 = dynamic_cast<QVCefBrowserWin32*>(static_cast<QVBrowser*>(m_browser));
        ASSERT_NE(m_win32, nullptr) << "the platform's maker made the browser";
        ASSERT_TRUE(QVBrowserSetRequestHandler(m_browser, OnRequest, &m_first));
        ASSERT_TRUE(QVBrowserSetJavaScriptHandler(m_browser, OnCall, &m_calls));
    }

    void TearDown() override
    {
        if (m_browser != nullptr)
            QVBrowserRelease(m_browser);
        QVBrowserLibraryFinalize();
        QVBrowserLibrarySetWaitFunction(nullptr);
        QVCefSetBrowserMaker(nullptr);
        if (m_parent != nullptr)
            DestroyWindow(m_parent);
    }

    static void OnRequest(void* context, QVBrowserRef, QVBrowserRequestType type,
        QVBrowserRequestState state, bool frame, const char* url, const char*)
    {
        static const char* const kStates[] = { "begin", "complete", "failed", "unhandled" };
        static_cast<std::vector<std::string>*>(context)->push_back(
            std::string(type == kQVBrowserRequestTypeNavigate ? "navigate " : "document ")
            + kStates[state] + (frame ? " (frame) " : " ") + url);
    }

    static void OnCall(void* context, QVBrowserRef, const char* handler, QVBrowserListRef params)
    {
        uint32_t size = 0;
        QVBrowserListGetSize(params, &size);
        static_cast<std::vector<std::string>*>(context)->push_back(
            std::string(handler) + " " + std::to_string(size));
    }

    template <typename F> bool WaitFor(F done) { return QVBrowserTestWaitFor(done, TestWait); }

    HWND m_parent { nullptr };
    QVBrowserRef m_browser { nullptr };
    QVCefBrowserWin32* m_win32 { nullptr };
    std::vector<std::string> m_first, m_second, m_calls;
};

TEST_F(BrowserWin32, TheMessageWindowIsHiddenAndCarriesAPagesEvents)
{
    HWND window = m_win32->MessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(m_win32->ParentWindow(), m_parent);
    std::string path = std::string(testing::TempDir()) + "/win32-browser-page.html";
    std::ofstream(path) << "<html><body>page</body></html>";
    std::string url = "file://" + path;
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    ASSERT_TRUE(WaitFor([&] { return m_first.size() == 4; }))
        << "the page's events did not arrive within the limit (" << m_first.size() << ")";
    EXPECT_EQ(m_first, (std::vector<std::string> { "navigate begin " + url, "document begin " + url,
                           "document complete " + url, "navigate complete " + url }));
    // A browser that goes takes its window along.
    QVBrowserRelease(m_browser);
    m_browser = nullptr;
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(BrowserWin32, PostedEventsReachTheHandlerInstalledAtDelivery)
{
    QVBrowserListRef list = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&list, 2));
    std::thread kit([&] {
        m_win32->OnNavigationBegin(false, "http://one/");
        m_win32->OnDocumentLoadFailed(true, "http://frame/", "broken");
        m_win32->OnJavaScriptCall("greet", list); // the list's reference goes along
    });
    kit.join();
    RunLibraryActions();
    EXPECT_TRUE(m_first.empty() && m_calls.empty()) << "only the message loop delivers them";
    ASSERT_TRUE(QVBrowserSetRequestHandler(m_browser, OnRequest, &m_second));
    PumpMessages();
    EXPECT_TRUE(m_first.empty());
    EXPECT_EQ(m_second, (std::vector<std::string> { "navigate begin http://one/",
                            "document failed (frame) http://frame/" }));
    EXPECT_EQ(m_calls, std::vector<std::string> { "greet 2" });
    // Without a handler an event is dropped at delivery, and its record freed.
    ASSERT_TRUE(QVBrowserSetRequestHandler(m_browser, nullptr, nullptr));
    m_win32->OnNavigationComplete(false, "http://two/");
    PumpMessages();
    EXPECT_EQ(m_second.size(), 2u);
    // Records still waiting when the browser goes are freed with it.
    m_win32->OnNavigationComplete(false, "http://three/");
    QVBrowserRelease(m_browser);
    m_browser = nullptr;
    PumpMessages();
    EXPECT_EQ(m_second.size(), 2u);
}

} // namespace
