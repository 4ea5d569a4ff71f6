// The kit-backed browser: properties, navigation, script evaluation through
// the page side, the handler list, and the events it hands to the main
// thread.
#include "QVCefBrowser.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <new>

namespace {

// ---- events to the main thread ---------------------------------------------

std::mutex g_events_mutex;
std::deque<QVCefEvent*> g_events;
int g_browsers = 0;

bool Queue(QVCefEvent* event)
{
    {
        std::lock_guard lock(g_events_mutex);
        g_events.push_back(event);
    }
    QVBrowserLibraryBreakWait();
    return true;
}

void DrainAction(void*)
{
    QVCefDrainEvents();
}

// Drops the events still queued for a browser that goes.
void Forget(QVCefBrowserBase* browser)
{
    std::deque<QVCefEvent*> dropped;
    {
        std::lock_guard lock(g_events_mutex);
        for (auto it = g_events.begin(); it != g_events.end();)
            if ((*it)->browser == browser) {
                dropped.push_back(*it);
                it = g_events.erase(it);
            } else {
                ++it;
            }
    }
    for (QVCefEvent* event : dropped)
        QVCefEventFree(event);
}

const char* kPlaceholderUrl = "http://qvbrowser.invalid/";
const char* kEmptyDocument = "<html><head></head><body></body></html>";

} // namespace

void QVCefEventFree(QVCefEvent* event)
{
    QVBrowserStringFree(event->url);
    QVBrowserStringFree(event->error);
    QVBrowserStringFree(event->handler);
    // The list's count is not atomic: the kit thread gave its reference up
    // when the record was handed over, so only the main thread touches it now.
    if (event->params != nullptr)
        event->params->Release();
    QVBrowserMemoryDeallocate(event);
}

void QVCefEventDeliver(QVCefEvent* event)
{
    QVCefBrowserBase* browser = event->browser;
    // The handlers are those installed now, not when the event was made.
    browser->Retain();
    if (event->script) {
        if (QVBrowserJavaScriptHandler* handler = browser->JavaScriptHandler()) {
            handler->Retain();
            handler->OnJavaScriptCall(browser, event->handler, event->params);
            handler->Release();
        }
    } else if (QVBrowserEventHandler* handler = browser->EventHandler()) {
        handler->Retain();
        handler->Deliver(
            browser, event->type, event->state, event->frame, event->url, event->error);
        handler->Release();
    }
    QVCefEventFree(event);
    browser->Release();
}

void QVCefDrainEvents()
{
    for (;;) {
        QVCefEvent* event;
        {
            std::lock_guard lock(g_events_mutex);
            if (g_events.empty())
                return;
            event = g_events.front();
            g_events.pop_front();
        }
        QVCefEventDeliver(event);
    }
}

namespace {
QVCefBrowserMaker g_maker = nullptr;
}

void QVCefSetBrowserMaker(QVCefBrowserMaker maker)
{
    g_maker = maker;
}

QVCefBrowserBase* QVCefMakeBrowser(void* display, void* parent_view)
{
    if (g_maker != nullptr)
        return g_maker(display, parent_view);
    return new (std::nothrow) QVCefBrowserBase(parent_view);
}

// ---- the browser -------------------------------------------------------------

QVCefBrowserBase::QVCefBrowserBase(void* parent_view)
    : m_parent_view(parent_view)
{
    QVCefRuntimeAcquire();
    m_handlers = QVCefKitEntries().list_value_create();
    if (g_browsers++ == 0)
        QVBrowserLibraryAddRunloopAction(DrainAction, nullptr);
}

QVCefBrowserBase::~QVCefBrowserBase()
{
    Forget(this);
    if (m_handlers != nullptr)
        m_handlers->base.release(&m_handlers->base);
    if (--g_browsers == 0)
        QVBrowserLibraryRemoveRunloopAction(DrainAction, nullptr);
    QVCefRuntimeRelease();
}

bool QVCefBrowserBase::CreateBrowser()
{
    if (m_client != nullptr)
        m_client->Release();
    m_client = new QVCefBrowserClient(this);
    cef_window_info_t info {};
    PlatformConfigureWindowInfo(info);
    cef_browser_settings_t settings {};
    settings.size = sizeof settings;
    cef_string_t url {};
    QVCefFromUtf8(kPlaceholderUrl, &url);
    m_client->IgnoreUrl(kPlaceholderUrl);
    // The kit takes a reference of its own to the client.
    bool asked = QVCefKitEntries().browser_host_create_browser(
                     &info, m_client->Client(), &url, &settings, nullptr)
        != 0;
    QVCefKitEntries().string_utf16_clear(&url);
    if (!asked)
        return false;
    // The kit reports the browser from its own thread; creation gives up
    // after 30 seconds.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            std::lock_guard lock(m_browser_mutex);
            if (m_browser != nullptr)
                return true;
        }
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        QVBrowserLibraryWait();
    }
}

void QVCefBrowserBase::PlatformConfigureWindowInfo(cef_window_info_t& r_info)
{
    r_info.parent_window = m_parent_view;
    // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP
    r_info.style = 0x56010000;
    r_info.x = 0;
    r_info.y = 0;
    r_info.width = 1;
    r_info.height = 1;
}

void QVCefBrowserBase::Destroy()
{
    cef_browser_t* browser;
    {
        std::lock_guard lock(m_browser_mutex);
        browser = m_browser;
        m_browser = nullptr;
    }
    if (m_client != nullptr)
        m_client->Disown();
    if (browser != nullptr) {
        cef_browser_host_t* host = browser->get_host(browser);
        host->close_browser(host, 1);
        host->base.release(&host->base);
        browser->base.release(&browser->base);
    }
    if (m_client != nullptr) {
        m_client->Release();
        m_client = nullptr;
    }
    delete this;
}

void QVCefBrowserBase::OnCefBrowserCreated(cef_browser_t* browser)
{
    std::lock_guard lock(m_browser_mutex);
    if (m_browser == nullptr) {
        browser->base.add_ref(&browser->base);
        m_browser = browser;
    }
    QVBrowserLibraryBreakWait();
}

void QVCefBrowserBase::OnCefBrowserClosed(cef_browser_t*) { }

cef_frame_t* QVCefBrowserBase::MainFrame()
{
    std::lock_guard lock(m_browser_mutex);
    return m_browser != nullptr ? m_browser->get_main_frame(m_browser) : nullptr;
}

cef_browser_host_t* QVCefBrowserBase::Host()
{
    std::lock_guard lock(m_browser_mutex);
    return m_browser != nullptr ? m_browser->get_host(m_browser) : nullptr;
}

void* QVCefBrowserBase::GetNativeLayer()
{
    cef_browser_host_t* host = Host();
    if (host == nullptr)
        return nullptr;
    void* handle = host->get_window_handle(host);
    host->base.release(&host->base);
    return handle;
}

bool QVCefBrowserBase::GetRect(QVBrowserRect& r_rect)
{
    cef_browser_host_t* host = Host();
    if (host == nullptr)
        return false;
    int x, y, width, height;
    bool good = host->get_bounds(host, &x, &y, &width, &height) != 0;
    host->base.release(&host->base);
    if (good)
        r_rect = { x, y, x + width, y + height };
    return good;
}

bool QVCefBrowserBase::SetRect(const QVBrowserRect& rect)
{
    cef_browser_host_t* host = Host();
    if (host == nullptr)
        return false;
    bool good = host->set_bounds(host, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top)
        != 0;
    host->base.release(&host->base);
    return good;
}

bool QVCefBrowserBase::Snapshot(cef_snapshot_t& r_snapshot)
{
    cef_browser_host_t* host = Host();
    if (host == nullptr)
        return false;
    bool good = host->get_snapshot(host, &r_snapshot) != 0;
    host->base.release(&host->base);
    return good;
}

bool QVCefBrowserBase::GetBoolProperty(QVBrowserProperty property, bool& r_value)
{
    switch (property) {
    case kQVBrowserPropertyVerticalScrollbarEnabled:
        r_value = ScrollbarEnabled("document.body.style.overflowY");
        return true;
    case kQVBrowserPropertyHorizontalScrollbarEnabled:
        r_value = ScrollbarEnabled("document.body.style.overflowX");
        return true;
    case kQVBrowserPropertyAllowNewWindows:
        r_value = m_new_windows;
        return true;
    case kQVBrowserPropertyEnableContextMenu:
        r_value = m_context_menu.load();
        return true;
    default:
        // A string property asked as a boolean: success, nothing written.
        return true;
    }
}

bool QVCefBrowserBase::SetBoolProperty(QVBrowserProperty property, bool value)
{
    switch (property) {
    case kQVBrowserPropertyVerticalScrollbarEnabled:
        SetScrollbarEnabled("document.body.style.overflowY", value);
        return true;
    case kQVBrowserPropertyHorizontalScrollbarEnabled:
        SetScrollbarEnabled("document.body.style.overflowX", value);
        return true;
    case kQVBrowserPropertyAllowNewWindows:
        m_new_windows = value;
        return true;
    case kQVBrowserPropertyEnableContextMenu:
        m_context_menu.store(value);
        return true;
    default:
        return true;
    }
}

std::string QVCefBrowserBase::UserAgent()
{
    std::lock_guard lock(m_agent_mutex);
    return m_user_agent;
}

bool QVCefBrowserBase::GetStringProperty(QVBrowserProperty property, char*& r_value)
{
    std::string text;
    switch (property) {
    case kQVBrowserPropertyUrl:
        if (cef_frame_t* frame = MainFrame()) {
            text = QVCefTakeUserFree(frame->get_url(frame));
            frame->base.release(&frame->base);
        }
        break;
    case kQVBrowserPropertyHtmlText: {
        // The current document's source, through a visitor that wakes the
        // wait when it has the text.
        cef_frame_t* frame = MainFrame();
        if (frame == nullptr || m_client == nullptr)
            return false;
        m_client->ClearResult();
        struct Visitor {
            struct Holder {
                cef_string_visitor_t visitor;
                Visitor* self;
            } holder;
            std::atomic<int> references { 1 };
            QVCefBrowserClient* client;
        };
        auto* visitor = new Visitor;
        std::memset(&visitor->holder, 0, sizeof visitor->holder);
        visitor->holder.self = visitor;
        visitor->client = m_client;
        m_client->AddRef();
        cef_string_visitor_t& v = visitor->holder.visitor;
        v.base.size = sizeof v;
        v.base.add_ref = [](cef_base_ref_counted_t* base) {
            reinterpret_cast<Visitor::Holder*>(base)->self->references.fetch_add(1);
        };
        v.base.release = [](cef_base_ref_counted_t* base) -> int {
            Visitor* self = reinterpret_cast<Visitor::Holder*>(base)->self;
            if (self->references.fetch_sub(1) == 1) {
                self->client->Release();
                delete self;
                return 1;
            }
            return 0;
        };
        v.visit = [](cef_string_visitor_t* self, const cef_string_t* string) {
            Visitor* visitor = reinterpret_cast<Visitor::Holder*>(self)->self;
            QVCefScriptResult result;
            result.received = true;
            result.success = true;
            result.type = VTYPE_STRING;
            result.text = QVCefToUtf8(string);
            visitor->client->StoreResult(result);
            QVBrowserLibraryBreakWait();
        };
        frame->get_source(frame, &v);
        frame->base.release(&frame->base);
        while (!m_client->ResultReceived() && QVBrowserLibraryWait()) { }
        QVCefScriptResult result = m_client->Result();
        if (!result.received || !result.success || result.type != VTYPE_STRING)
            return false;
        text = result.text;
        break;
    }
    case kQVBrowserPropertyUserAgent:
        text = UserAgent();
        break;
    case kQVBrowserPropertyJavaScriptHandlers:
        text = m_handler_text;
        break;
    default:
        return true;
    }
    char* copy = QVBrowserStringDuplicate(text.data(), text.size());
    if (copy == nullptr)
        return false;
    r_value = copy;
    return true;
}

bool QVCefBrowserBase::SetStringProperty(QVBrowserProperty property, const char* value)
{
    switch (property) {
    case kQVBrowserPropertyHtmlText:
        SetHtmlText(value);
        return true;
    case kQVBrowserPropertyUserAgent: {
        std::lock_guard lock(m_agent_mutex);
        m_user_agent = value != nullptr ? value : "";
        return true;
    }
    case kQVBrowserPropertyJavaScriptHandlers:
        return SetJavaScriptHandlers(value);
    default:
        return true;
    }
}

bool QVCefBrowserBase::SetHtmlText(const char* text)
{
    cef_frame_t* frame = MainFrame();
    if (frame == nullptr)
        return false;
    cef_string_t html {}, url {};
    QVCefFromUtf8(text != nullptr && *text != 0 ? text : kEmptyDocument, &html);
    QVCefFromUtf8(kPlaceholderUrl, &url);
    frame->load_string(frame, &html, &url);
    QVCefKitEntries().string_utf16_clear(&html);
    QVCefKitEntries().string_utf16_clear(&url);
    frame->base.release(&frame->base);
    return true;
}

bool QVCefBrowserBase::SetJavaScriptHandlers(const char* text)
{
    std::string copy = text != nullptr ? text : "";
    cef_list_value_t* list = QVCefKitEntries().list_value_create();
    if (list == nullptr)
        return false;
    bool good = true;
    if (!copy.empty()) {
        size_t pieces = 1;
        for (char c : copy)
            pieces += c == '\n';
        good = list->set_size(list, pieces) != 0;
        size_t start = 0;
        for (size_t index = 0; good && index < pieces; ++index) {
            size_t end = copy.find('\n', start);
            std::string name = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
            cef_string_t kit {};
            QVCefFromUtf8(name, &kit);
            good = list->set_string(list, index, &kit) != 0;
            QVCefKitEntries().string_utf16_clear(&kit);
            start = end + 1;
        }
    }
    if (!good) {
        list->base.release(&list->base);
        return false;
    }
    {
        std::lock_guard lock(m_handlers_mutex);
        if (m_handlers != nullptr)
            m_handlers->base.release(&m_handlers->base);
        m_handlers = list;
    }
    SyncJavaScriptHandlers();
    m_handler_text = copy;
    m_handler_text_set = true;
    return true;
}

void QVCefBrowserBase::SyncJavaScriptHandlers()
{
    cef_browser_t* browser;
    cef_list_value_t* copy;
    {
        std::lock_guard lock(m_handlers_mutex);
        if (m_handlers == nullptr)
            return;
        copy = m_handlers->copy(m_handlers);
    }
    {
        std::lock_guard lock(m_browser_mutex);
        browser = m_browser;
        if (browser != nullptr)
            browser->base.add_ref(&browser->base);
    }
    if (browser == nullptr) {
        copy->base.release(&copy->base);
        return;
    }
    cef_string_t name {};
    QVCefFromUtf8("cebrowser_request_set_js_handler_list", &name);
    cef_process_message_t* message = QVCefKitEntries().process_message_create(&name);
    QVCefKitEntries().string_utf16_clear(&name);
    cef_list_value_t* arguments = message->get_argument_list(message);
    arguments->set_list(arguments, 0, copy);
    arguments->base.release(&arguments->base);
    browser->send_process_message(browser, PID_RENDERER, message);
    browser->base.release(&browser->base);
}

bool QVCefBrowserBase::GoBack()
{
    std::lock_guard lock(m_browser_mutex);
    if (m_browser != nullptr)
        m_browser->go_back(m_browser);
    return true;
}

bool QVCefBrowserBase::GoForward()
{
    std::lock_guard lock(m_browser_mutex);
    if (m_browser != nullptr)
        m_browser->go_forward(m_browser);
    return true;
}

bool QVCefBrowserBase::GoToURL(const char* url)
{
    cef_frame_t* frame = MainFrame();
    if (frame == nullptr)
        return false;
    cef_string_t kit {};
    QVCefFromUtf8(url != nullptr ? url : "", &kit);
    frame->load_url(frame, &kit);
    QVCefKitEntries().string_utf16_clear(&kit);
    frame->base.release(&frame->base);
    return true;
}

bool QVCefBrowserBase::SendMessageAndWait(cef_process_message_t* message)
{
    cef_browser_t* browser;
    {
        std::lock_guard lock(m_browser_mutex);
        browser = m_browser;
        if (browser != nullptr)
            browser->base.add_ref(&browser->base);
    }
    if (browser == nullptr || m_client == nullptr) {
        message->base.release(&message->base);
        if (browser != nullptr)
            browser->base.release(&browser->base);
        return false;
    }
    m_client->ClearResult();
    bool sent = browser->send_process_message(browser, PID_RENDERER, message) != 0;
    browser->base.release(&browser->base);
    if (sent)
        while (!m_client->ResultReceived() && QVBrowserLibraryWait()) { }
    return sent;
}

bool QVCefBrowserBase::ResultText(std::string& r_text)
{
    QVCefScriptResult result = m_client->Result();
    if (!result.received || !result.success)
        return false;
    if (result.type == VTYPE_STRING) {
        r_text = result.text;
        return true;
    }
    if (result.type == VTYPE_INT) {
        r_text = std::to_string(result.integer);
        return true;
    }
    return false;
}

bool QVCefBrowserBase::Evaluate(const std::string& script, std::string& r_text)
{
    cef_string_t name {}, text {};
    QVCefFromUtf8("cefbrowser_request_execute_script", &name);
    cef_process_message_t* message = QVCefKitEntries().process_message_create(&name);
    QVCefKitEntries().string_utf16_clear(&name);
    if (message == nullptr)
        return false;
    cef_list_value_t* arguments = message->get_argument_list(message);
    QVCefFromUtf8(script, &text);
    bool good = arguments->set_string(arguments, 0, &text) != 0;
    QVCefKitEntries().string_utf16_clear(&text);
    arguments->base.release(&arguments->base);
    if (!good) {
        message->base.release(&message->base);
        return false;
    }
    return SendMessageAndWait(message) && ResultText(r_text);
}

bool QVCefBrowserBase::EvaluateJavaScript(const char* script, char*& r_result)
{
    std::string text;
    if (!Evaluate(script, text))
        return false;
    char* copy = QVBrowserStringDuplicate(text.data(), text.size());
    if (copy == nullptr)
        return false;
    r_result = copy;
    return true;
}

bool QVCefBrowserBase::ScrollbarEnabled(const char* path)
{
    std::string text;
    return Evaluate(path, text) && text != "hidden";
}

void QVCefBrowserBase::SetScrollbarEnabled(const char* path, bool enabled)
{
    std::string text;
    Evaluate(std::string(path) + " = \"" + (enabled ? "" : "hidden") + "\"", text);
}

// ---- events ------------------------------------------------------------------

bool QVCefBrowserBase::Post(QVBrowserRequestType type, QVBrowserRequestState state, bool frame,
    const char* url, const char* error)
{
    void* block;
    if (!QVBrowserMemoryAllocate(sizeof(QVCefEvent), &block))
        return false;
    auto* event = static_cast<QVCefEvent*>(block);
    std::memset(event, 0, sizeof *event);
    event->browser = this;
    event->type = type;
    event->state = state;
    event->frame = frame;
    event->url = QVBrowserStringDuplicate(url != nullptr ? url : "");
    if (error != nullptr)
        event->error = QVBrowserStringDuplicate(error);
    if (event->url == nullptr || (error != nullptr && event->error == nullptr)
        || !HandOver(event)) {
        QVCefEventFree(event);
        return false;
    }
    return true;
}

bool QVCefBrowserBase::HandOver(QVCefEvent* event)
{
    return Queue(event);
}

void QVCefBrowserBase::OnNavigationBegin(bool frame, const char* url)
{
    Post(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateBegin, frame, url, nullptr);
}

void QVCefBrowserBase::OnNavigationComplete(bool frame, const char* url)
{
    Post(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete, frame, url, nullptr);
}

void QVCefBrowserBase::OnNavigationFailed(bool frame, const char* url, const char* error)
{
    Post(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateFailed, frame, url, error);
}

void QVCefBrowserBase::OnDocumentLoadBegin(bool frame, const char* url)
{
    Post(kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateBegin, frame, url, nullptr);
}

void QVCefBrowserBase::OnDocumentLoadComplete(bool frame, const char* url)
{
    Post(kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateComplete, frame, url, nullptr);
}

void QVCefBrowserBase::OnDocumentLoadFailed(bool frame, const char* url, const char* error)
{
    Post(kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateFailed, frame, url, error);
}

void QVCefBrowserBase::OnNavigationRequestUnhandled(bool frame, const char* url)
{
    Post(kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateUnhandled, frame, url, nullptr);
}

void QVCefBrowserBase::OnJavaScriptCall(const char* handler, QVBrowserList* params)
{
    void* block;
    if (!QVBrowserMemoryAllocate(sizeof(QVCefEvent), &block))
        return;
    auto* event = static_cast<QVCefEvent*>(block);
    std::memset(event, 0, sizeof *event);
    event->browser = this;
    event->script = true;
    event->handler = QVBrowserStringDuplicate(handler);
    if (event->handler == nullptr) {
        QVCefEventFree(event);
        return;
    }
    // The caller's reference goes with the record.
    event->params = params;
    if (!HandOver(event))
        QVCefEventFree(event);
}

// ---- credentials ---------------------------------------------------------------

namespace {
QVCefCredentialsPrompt g_prompt = nullptr;
}

void QVCefSetCredentialsPrompt(QVCefCredentialsPrompt prompt)
{
    g_prompt = prompt;
}

bool QVCefAuthDialogPrepare(const std::string& url, const std::string& host_name,
    const std::string& realm, int scheme_index, QVCefAuthDialogTexts& r_texts)
{
    cef_string_t kit {};
    QVCefFromUtf8(url, &kit);
    cef_urlparts_t parts {};
    bool parsed = QVCefKitEntries().parse_url(&kit, &parts) != 0;
    QVCefKitEntries().string_utf16_clear(&kit);
    std::string scheme = QVCefToUtf8(&parts.scheme);
    std::string port_text = QVCefToUtf8(&parts.port);
    std::string url_host = QVCefToUtf8(&parts.host);
    for (cef_string_t* part : { &parts.spec, &parts.scheme, &parts.username, &parts.password,
             &parts.host, &parts.port, &parts.origin, &parts.path, &parts.query })
        QVCefKitEntries().string_utf16_clear(part);
    if (!parsed)
        return false;
    unsigned port = 0;
    if (!port_text.empty()) {
        if (port_text.size() > 5)
            return false;
        for (char c : port_text) {
            if (c < '0' || c > '9')
                return false;
            port = port * 10 + unsigned(c - '0');
        }
    }
    // The challenge's own host names the site.
    std::string host = host_name.empty() ? url_host : host_name;
    bool secure = scheme == "https" || (scheme_index >= 1 && scheme_index <= 3);
    r_texts.title = "Authentication Required";
    r_texts.message = "To view this page, you must log into this area on " + host;
    if (port != 0)
        r_texts.message += ":" + std::to_string(port);
    r_texts.realm = realm.empty() ? "(unknown)" : realm;
    r_texts.security
        = secure ? "Your password will be sent securely." : "Your password will be sent unencrypted.";
    r_texts.user_label = "Username:";
    r_texts.password_label = "Password:";
    r_texts.log_in = "Log In";
    r_texts.cancel = "Cancel";
    return true;
}

bool QVCefBrowserBase::PlatformGetAuthCredentials(bool, const std::string& url,
    const std::string& host, const std::string& realm, int scheme, std::string& r_user,
    std::string& r_password)
{
    QVCefAuthDialogTexts texts;
    if (!QVCefAuthDialogPrepare(url, host, realm, scheme, texts))
        return false;
    std::string user, password;
    if (g_prompt != nullptr && g_prompt(m_parent_view, texts, user, password)) {
        r_user = user;
        r_password = password;
    }
    return true;
}
