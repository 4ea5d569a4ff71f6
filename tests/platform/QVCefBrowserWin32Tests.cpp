// Browsers of the Windows platform on a virtual display: their events and
// handler calls come to the main thread only through their message-only
// window, delivered by the message loop to the handler installed then; the
// view is a child window of the host's, placed, sized, shown and hidden
// through it and showing the page; a site's credentials come from a modal
// dialog that the desktop's user answers.
#include "BrowserLoopbackServer.h"
#include "BrowserTestDisplay.h"
#include "QVCefBrowserWin32.h"

#include <QVWin32Testing.h>

#include <gtest/gtest.h>

#include <mutex>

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
        m_parent = CreateWindowExW(0, u"BrowserParent", u"parent", WS_POPUP, kParentX, kParentY, 200, 100,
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

    static constexpr int kParentX = 30, kParentY = 40;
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

TEST_F(BrowserWin32, TheViewIsAChildWindowPlacedSizedAndShownThroughItsRect)
{
    auto* view = static_cast<HWND>(QVBrowserGetNativeLayer(m_browser));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), m_parent);
    const DWORD style = DWORD(GetWindowLongW(view, GWL_STYLE));
    EXPECT_EQ(style & 0x56010000u, 0x56010000u) << std::hex << style;
    QVBrowserRect rect {};
    ASSERT_TRUE(QVBrowserGetRect(m_browser, &rect));
    EXPECT_EQ((std::vector<int> { rect.left, rect.top, rect.right, rect.bottom }), (std::vector<int> { 0, 0, 1, 1 }));

    const QVBrowserRect placed { 10, 20, 110, 70 };
    ASSERT_TRUE(QVBrowserSetRect(m_browser, &placed));
    ASSERT_TRUE(QVBrowserGetRect(m_browser, &rect));
    EXPECT_EQ((std::vector<int> { rect.left, rect.top, rect.right, rect.bottom }), (std::vector<int> { 10, 20, 110, 70 }));
    RECT frame {};
    ASSERT_TRUE(GetWindowRect(view, &frame));
    EXPECT_EQ(frame.left, kParentX + 10) << "relative to the parent's client area";
    EXPECT_EQ(frame.bottom, kParentY + 70);

    // A child shows while its parent does.
    bool visible = true;
    ASSERT_TRUE(m_win32->PlatformGetVisible(visible));
    EXPECT_FALSE(visible);
    ShowWindow(m_parent, SW_SHOW);
    ASSERT_TRUE(m_win32->PlatformGetVisible(visible));
    EXPECT_TRUE(visible);
    ASSERT_TRUE(m_win32->PlatformSetVisible(false));
    ASSERT_TRUE(m_win32->PlatformGetVisible(visible));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(IsWindowVisible(view));
    ASSERT_TRUE(m_win32->PlatformSetVisible(true));
    EXPECT_TRUE(IsWindowVisible(view));
    HWND parent = nullptr;
    ASSERT_TRUE(m_win32->PlatformGetParentWindow(parent));
    EXPECT_EQ(parent, m_parent);

    // The page's pixels reach the view's window on the desktop, at the
    // kit's size, which follows the rectangle.
    std::string url = "file://" + std::string(testing::TempDir()) + "/win32-browser-blue.html";
    std::ofstream(url.substr(7)) << "<html><body style='margin:0;background:#2040c0'></body></html>";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    uint32_t inside = 0, outside = 0;
    ASSERT_TRUE(WaitFor([&] {
        m_win32->InvalidateView();
        UpdateWindow(view);
        inside = QVWin32ReadDesktopPixel(kParentX + 10 + 99, kParentY + 20 + 49);
        return (inside & 0xFFFFFF) == 0x2040C0;
    })) << "the view never showed the page (" << std::hex << inside << ")";
    outside = QVWin32ReadDesktopPixel(kParentX + 9, kParentY + 19);
    EXPECT_NE(outside & 0xFFFFFF, 0x2040C0u) << "the view stays inside its rectangle";
    // A browser that goes takes its view along.
    QVBrowserRelease(m_browser);
    m_browser = nullptr;
    EXPECT_FALSE(IsWindow(view));
}

// The dialog's user: it reads what the dialog shows, then gives its answer.
struct DialogUser {
    enum Reply { kLogIn, kCancel, kLogInEmpty } answer { kLogIn };
    std::mutex mutex;
    std::vector<std::string> seen; // caption, then each item by identifier
    RECT frame {};

    static std::string Text(HWND dialog, int id)
    {
        char16_t buffer[256];
        const UINT count = id == 0 ? UINT(GetWindowTextW(dialog, buffer, 256)) : GetDlgItemTextW(dialog, id, buffer, 256);
        std::string text;
        for (UINT index = 0; index < count; index++)
            text += char(buffer[index]); // the dialog's texts are ASCII
        return text;
    }
    static void Respond(HWND dialog, void* context)
    {
        auto* user = static_cast<DialogUser*>(context);
        {
            std::lock_guard lock(user->mutex);
            user->seen.clear();
            for (int id : { 0, kQVCefAuthMessageItem, kQVCefAuthRealmItem, kQVCefAuthSecurityItem,
                     kQVCefAuthUserLabelItem, kQVCefAuthPasswordLabelItem, IDOK, IDCANCEL })
                user->seen.push_back(Text(dialog, id));
            GetWindowRect(dialog, &user->frame);
        }
        if (user->answer == kCancel) {
            SetDlgItemTextW(dialog, kQVCefAuthUserItem, u"typed");
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (user->answer == kLogIn) {
            SetDlgItemTextW(dialog, kQVCefAuthUserItem, u"user");
            SetDlgItemTextW(dialog, kQVCefAuthPasswordItem, u"secret");
        }
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
};

// The prompt is a modal dialog owned by the host's window and centred on
// it, showing the texts of the request; what the user typed comes back only
// when they log in. It runs on the kit's thread that asks.
TEST_F(BrowserWin32, TheCredentialDialogShowsTheRequestsTextsAndGivesTheAnswer)
{
    DialogUser user;
    QVWin32SetDialogAnswerer(DialogUser::Respond, &user);
    const struct {
        DialogUser::Reply answer;
        const char* url;
        int scheme;
        const char* realm;
        const char* message;
        const char* realm_text;
        const char* security;
        const char* user;
        const char* password;
    } cases[] = {
        { DialogUser::kLogIn, "http://site.test:8080/a", 0, "", "To view this page, you must log into this area on site.test:8080",
            "(unknown)", "Your password will be sent unencrypted.", "user", "secret" },
        { DialogUser::kCancel, "https://site.test/a", 0, "Staff", "To view this page, you must log into this area on site.test",
            "Staff", "Your password will be sent securely.", "", "" },
        { DialogUser::kLogInEmpty, "http://site.test/a", 2, "r", "To view this page, you must log into this area on site.test",
            "r", "Your password will be sent securely.", "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        user.answer = c.answer;
        std::string name = "kept", password = "kept";
        bool answered = false;
        std::thread kit([&] {
            answered = m_win32->PlatformGetAuthCredentials(false, c.url, "", c.realm, c.scheme, name, password);
        });
        kit.join();
        ASSERT_TRUE(answered);
        std::lock_guard lock(user.mutex);
        EXPECT_EQ(user.seen, (std::vector<std::string> { "Authentication Required", c.message, c.realm_text,
                                 c.security, "Username:", "Password:", "Log In", "Cancel" }));
        if (c.answer == DialogUser::kCancel) {
            EXPECT_EQ(name, "kept") << "a cancelled dialog gives nothing";
            EXPECT_EQ(password, "kept");
        } else {
            EXPECT_EQ(name, c.user);
            EXPECT_EQ(password, c.password);
        }
        RECT owner {};
        GetWindowRect(m_parent, &owner);
        EXPECT_EQ((user.frame.left + user.frame.right) / 2, (owner.left + owner.right) / 2);
        EXPECT_EQ((user.frame.top + user.frame.bottom) / 2, (owner.top + owner.bottom) / 2);
    }
    // A URL the kit cannot parse shows no dialog.
    user.seen.clear();
    std::string name, password;
    EXPECT_FALSE(m_win32->PlatformGetAuthCredentials(false, "not a url", "", "", 0, name, password));
    EXPECT_TRUE(user.seen.empty());
    // Without a user to answer it, the dialog is cancelled.
    QVWin32SetDialogAnswerer(nullptr, nullptr);
    name = "kept";
    EXPECT_TRUE(m_win32->PlatformGetAuthCredentials(false, "http://site.test/", "", "", 0, name, password));
    EXPECT_EQ(name, "kept");
}

// A site behind basic authentication, through the kit: the dialog's answer
// reaches the server and the page loads.
TEST_F(BrowserWin32, AGuardedSiteLoadsWithTheDialogsAnswer)
{
    DialogUser user;
    QVWin32SetDialogAnswerer(DialogUser::Respond, &user);
    LoopbackServer server(LoopbackGuardedPage);
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/secret";
    ASSERT_TRUE(QVBrowserGoToURL(m_browser, url.c_str()));
    const bool loaded = WaitFor([&] {
        for (auto& event : m_first)
            if (event == "navigate complete " + url)
                return true;
        return false;
    });
    QVWin32SetDialogAnswerer(nullptr, nullptr);
    std::lock_guard lock(user.mutex);
    ASSERT_TRUE(loaded) << "the guarded page did not load within the limit (" << server.Requests().size()
                        << " requests served)";
    ASSERT_EQ(user.seen.size(), 8u);
    EXPECT_EQ(user.seen[1], "To view this page, you must log into this area on 127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(user.seen[2], "(unknown)");
}

} // namespace
