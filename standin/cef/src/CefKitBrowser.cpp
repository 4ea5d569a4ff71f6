// The stand-in kit's browsers over WebKitGTK. GTK runs on a thread of the
// kit's own, started by the first initialisation and kept for the life of
// the process; every browser is a web view in an offscreen window there,
// and every client operation is called on that thread. What a page-side
// process would do (installing the named handler functions in each new
// document, evaluating scripts and answering with their results) is done
// here on the same thread through the web view.
#include "CefKitObjects.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>

namespace cefkit {
namespace {

// ---- the kit thread ---------------------------------------------------------

struct KitThread {
    // Guards the start-up handshake between the starting thread and the new one.
    std::mutex mutex;
    std::condition_variable ready;
    // Set once the thread has tried to open the display, whether or not that worked, so a failed
    // start is not tried again.
    bool started { false };
    bool display { false };
    std::thread thread;
    // The thread's own id: the thread object is detached once it runs.
    std::thread::id id;
    // Shared by all web views. It is made by cef_initialize, dropped by cef_shutdown and touched
    // on the kit thread.
    WebKitWebContext* context { nullptr };
    std::string cache;
};

// The object is deliberately left undeleted: the detached thread may still use it while the
// process runs its static destructors.
KitThread& Kit()
{
    static KitThread* kit = new KitThread;
    return *kit;
}

// Tells whether a web context is in place, not whether the thread runs. The thread outlives a
// shutdown, so the kit can be initialised again.
bool g_initialised = false;

gboolean RunTask(gpointer data)
{
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    // The heap copy made by Post is owned here; removing the source afterwards makes it run once.
    delete task;
    return G_SOURCE_REMOVE;
}

// Runs a task on the kit thread later.
void Post(std::function<void()> task)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, RunTask, new std::function<void()>(std::move(task)), nullptr);
}

bool OnKitThread()
{
    return Kit().id == std::this_thread::get_id();
}

// Runs a task on the kit thread and waits for it (at once when called there).
template <typename T> T Call(std::function<T()> task)
{
    // Waiting here would block the very loop that has to run the task.
    if (OnKitThread())
        return task();
    std::promise<T> promise;
    std::future<T> future = promise.get_future();
    // Capturing by reference is fine because this frame stays alive until the promise has been
    // fulfilled. A caller must not hold a lock that the task or an earlier queued task needs.
    Post([&] { promise.set_value(task()); });
    return future.get();
}

// Starts the GTK thread at the first call and gives the remembered outcome at later ones. It
// returns after the new thread has recorded its id, because OnKitThread compares against it.
bool StartThread()
{
    KitThread& kit = Kit();
    std::unique_lock lock(kit.mutex);
    if (kit.started)
        return kit.display;
    kit.thread = std::thread([] {
        KitThread& k = Kit();
        bool display = gtk_init_check(nullptr, nullptr);
        {
            std::lock_guard inner(k.mutex);
            k.id = std::this_thread::get_id();
            k.display = display;
            k.started = true;
        }
        // Tasks posted between this signal and the start of the main loop wait in the queue and
        // run when the loop begins.
        k.ready.notify_all();
        if (display)
            gtk_main();
    });
    // The wait releases the mutex, which the new thread needs to publish its state. The condition
    // guards against waking early.
    kit.ready.wait(lock, [&] { return kit.started; });
    // Without a display the thread ends by itself and is joined. Otherwise it runs its loop for
    // the rest of the process and is detached.
    if (!kit.display)
        kit.thread.join();
    else
        kit.thread.detach();
    return kit.display;
}

// ---- browsers -----------------------------------------------------------------

struct KitBrowser;

// The host's back pointer is not counted: the browser holds the host, and a counted pointer back
// would keep both alive for ever. A host may therefore be used only while its browser is alive.
struct Host : Shell<cef_browser_host_t, Host> {
    explicit Host(KitBrowser* owner);
    KitBrowser* browser;
};

// A frame of a browser: the main frame (identifier 1, the view's own URL)
// or a sub-frame, known by its position among its parents' frames and
// holding the URL of the document it last started.
struct Frame : Shell<cef_frame_t, Frame> {
    explicit Frame(KitBrowser* owner, int64_t frame_identifier = 1);
    bool Main() const { return identifier == 1; }
    KitBrowser* browser;
    int64_t identifier;
    std::string uri;
};

// A short-lived request shown to the client. Its headers form an ordered list of pairs, and the
// client reads and replaces them through multimaps.
struct Request : Shell<cef_request_t, Request> {
    Request(u16 url_text)
        : url(std::move(url_text))
    {
        cef_request_t& s = *Raw();
        s.get_url = [](cef_request_t* self) -> cef_string_userfree_t {
            return UserFree(Request::From(self)->url);
        };
        s.get_header_map = [](cef_request_t* self, cef_string_multimap_t map) {
            // The key and value are temporary copies, cleared after the append.
            for (auto& header : Request::From(self)->headers) {
                cef_string_t key {}, value {};
                ToKit(header.first, &key);
                ToKit(header.second, &value);
                cef_string_multimap_append(map, &key, &value);
                cef_string_utf16_clear(&key);
                cef_string_utf16_clear(&value);
            }
        };
        s.set_header_map = [](cef_request_t* self, cef_string_multimap_t map) {
            auto& headers = Request::From(self)->headers;
            // The old headers go first, so the result holds exactly what the map holds, including
            // repeated names.
            headers.clear();
            for (size_t i = 0; i < cef_string_multimap_size(map); ++i) {
                cef_string_t key {}, value {};
                cef_string_multimap_key(map, i, &key);
                cef_string_multimap_value(map, i, &value);
                headers.emplace_back(FromKit(&key), FromKit(&value));
                cef_string_utf16_clear(&key);
                cef_string_utf16_clear(&value);
            }
        };
    }
    u16 url;
    std::vector<std::pair<u16, u16>> headers;
};

int g_next_identifier = 1;

// One browser: its counted object, its web view and the state of its loads. The constructor can
// run on any thread and makes no widgets; Create builds the view on the kit thread and Close tears
// it down there. The creator's reference, the one the kit holds from Create to Close and those
// taken for queued tasks keep the object alive, so a task may find the view already gone and has
// to test for null.
struct KitBrowser : Shell<cef_browser_t, KitBrowser> {
    KitBrowser(cef_client_t* owner_client);
    ~KitBrowser() override;

    // Kit thread only.
    void Create(const std::string& url, int width, int height, bool load);
    void Close();
    void Evaluate(const std::string& script);
    void InstallHandlers(const std::vector<std::string>& names);
    Frame* SubFrame(const std::string& position);
    void Deliver(cef_process_message_t* message);
    void Navigate(std::function<void()> load);
    void FirstLoadDone();

    cef_life_span_handler_t* LifeSpan() { return Get(client->get_life_span_handler); }
    cef_load_handler_t* Load() { return Get(client->get_load_handler); }
    cef_request_handler_t* Requests() { return Get(client->get_request_handler); }
    cef_context_menu_handler_t* Menus() { return Get(client->get_context_menu_handler); }
    // Fetches one of the client's handlers, or null if the client lacks it. The result carries a
    // reference, so each use is paired with Drop.
    template <typename T> T* Get(T* (*getter)(cef_client_t*))
    {
        return client != nullptr && getter != nullptr ? getter(client) : nullptr;
    }

    // Owns the reference passed to the constructor and releases it in the destructor.
    cef_client_t* client;
    Host* host;
    Frame* frame;
    int identifier;
    // Null before Create and again after Close. The window contains the view, so destroying the
    // window takes the view along.
    GtkWidget* window { nullptr };
    WebKitWebView* view { nullptr };
    std::mutex mutex;
    // A copy of the view's address, kept under the mutex so that a frame can answer get_url from
    // another thread without touching GTK.
    std::string uri;
    // Changed on the kit thread under the mutex; other threads read it under the mutex too.
    bool closed { false };
    // Together with failed, this decides at the end of a load whether the client still has to be
    // told of a start, and whether it is told of an end.
    bool committed { false };
    bool failed { false };
    // From the first document's load until it has finished or been refused:
    // a load asked for meanwhile waits in held_load (the latest one only)
    // and starts once the first document is in place. A second load sent to
    // a view whose web process is still starting can be lost: both are
    // decided, one commits, nothing finishes, and the view keeps the first
    // document with no further event.
    bool first_load { false };
    std::function<void()> held_load;
    // The script installed last, kept to recognise a request for the same handlers.
    std::string handler_script;
    // Opens every call the main document's handler functions post; a post
    // without it (from a frame that cannot read the main document) is not
    // a call of the host's handlers.
    std::string handler_token;
    // An owned reference, needed to remove this one script and leave the frame script in place.
    WebKitUserScript* handler_user_script { nullptr };
    // Keyed by position, such as "0.1" for the second frame inside the first. Entries stay until
    // the browser is destroyed, so a frame pointer seen by the client remains valid across
    // navigations.
    std::map<std::string, Frame*> sub_frames;
    // Starts at 2 because 1 marks the main frame.
    int64_t next_frame { 2 };
    int bounds[4] { 0, 0, 1, 1 };
};

// Gives back the reference that a handler getter returned; null is accepted, for a client without
// that handler.
template <typename T> void Drop(T* handler)
{
    if (handler != nullptr)
        handler->base.release(&handler->base);
}

KitBrowser* Owner(void* self)
{
    return KitBrowser::From(self);
}

Host::Host(KitBrowser* owner)
    : browser(owner)
{
    cef_browser_host_t& s = *Raw();
    s.get_browser = [](cef_browser_host_t* self) -> cef_browser_t* {
        return Host::From(self)->browser->Ref();
    };
    s.close_browser = [](cef_browser_host_t* self, int) {
        KitBrowser* browser = Host::From(self)->browser;
        // Keeps the browser alive until the queued task has run, even if the caller releases its
        // own reference at once. The task gives this reference back at its end; the other queued
        // operations follow the same pattern.
        browser->references.fetch_add(1);
        Post([browser] {
            browser->Close();
            browser->Unref();
        });
    };
    s.get_window_handle = [](cef_browser_host_t* self) -> void* {
        KitBrowser* browser = Host::From(self)->browser;
        std::lock_guard lock(browser->mutex);
        return browser->closed ? nullptr : browser->window;
    };
    s.set_bounds = [](cef_browser_host_t* self, int x, int y, int width, int height) -> int {
        KitBrowser* browser = Host::From(self)->browser;
        if (width <= 0 || height <= 0)
            return 0;
        {
            std::lock_guard lock(browser->mutex);
            if (browser->closed)
                return 0;
            // The new bounds are recorded at once, so get_bounds shows them before the view has
            // been resized.
            browser->bounds[0] = x;
            browser->bounds[1] = y;
            browser->bounds[2] = width;
            browser->bounds[3] = height;
        }
        browser->references.fetch_add(1);
        Post([browser, width, height] {
            // The browser may have closed between queuing and running. The position is just
            // recorded, as an offscreen window has no place on a screen; the size alone goes to
            // GTK.
            if (browser->window != nullptr) {
                gtk_widget_set_size_request(GTK_WIDGET(browser->view), width, height);
                gtk_window_resize(GTK_WINDOW(browser->window), width, height);
            }
            browser->Unref();
        });
        return 1;
    };
    s.get_bounds = [](cef_browser_host_t* self, int* x, int* y, int* width, int* height) -> int {
        KitBrowser* browser = Host::From(self)->browser;
        std::lock_guard lock(browser->mutex);
        if (browser->closed)
            return 0;
        *x = browser->bounds[0];
        *y = browser->bounds[1];
        *width = browser->bounds[2];
        *height = browser->bounds[3];
        return 1;
    };
    s.get_snapshot = [](cef_browser_host_t* self, cef_snapshot_t* snapshot) -> int {
        KitBrowser* browser = Host::From(self)->browser;
        // Waits for the kit thread, since the picture must be taken there and handed back in the
        // caller's structure.
        return Call<int>([browser, snapshot]() -> int {
            if (browser->window == nullptr)
                return 0;
            GdkPixbuf* pixbuf = gtk_offscreen_window_get_pixbuf(GTK_OFFSCREEN_WINDOW(browser->window));
            if (pixbuf == nullptr)
                return 0;
            int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
            int channels = gdk_pixbuf_get_n_channels(pixbuf);
            // Rows may be padded: three pixels of three bytes fill 9 bytes but can take 12, so a
            // row starts at row * stride and not at row * width * channels.
            int stride = gdk_pixbuf_get_rowstride(pixbuf);
            const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
            // Allocated with malloc because the receiver frees the pixels with free().
            auto* pixels = static_cast<uint32_t*>(malloc(size_t(width) * size_t(height) * 4));
            if (pixels == nullptr) {
                g_object_unref(pixbuf);
                return 0;
            }
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column) {
                    const guchar* p = bytes + row * stride + column * channels;
                    uint32_t alpha = channels == 4 ? p[3] : 0xFF;
                    // Packs red, green and blue bytes into one word: 11 22 33 without an alpha
                    // channel gives 0xFF112233.
                    pixels[row * width + column]
                        = (alpha << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                }
            g_object_unref(pixbuf);
            // The output is filled in at the very end, so a failed snapshot leaves the caller's
            // structure as it was.
            snapshot->pixels = pixels;
            snapshot->width = width;
            snapshot->height = height;
            return 1;
        });
    };
}

// Fills in the frame operations. The browser pointer is uncounted, as in Host; the work on the
// view is queued with a reference on the browser.
Frame::Frame(KitBrowser* owner, int64_t frame_identifier)
    : browser(owner), identifier(frame_identifier)
{
    cef_frame_t& s = *Raw();
    s.is_valid = [](cef_frame_t* self) -> int {
        KitBrowser* browser = Frame::From(self)->browser;
        std::lock_guard lock(browser->mutex);
        return !browser->closed;
    };
    s.get_source = [](cef_frame_t* self, cef_string_visitor_t* visitor) {
        KitBrowser* browser = Frame::From(self)->browser;
        if (!Frame::From(self)->Main()) {
            // Only the main document's source is kept.
            visitor->base.release(&visitor->base);
            return;
        }
        browser->references.fetch_add(1);
        Post([browser, visitor] {
            // Neither a closed browser nor a view without a document has a main resource; the
            // visitor is then released unvisited.
            WebKitWebResource* resource
                = browser->view != nullptr ? webkit_web_view_get_main_resource(browser->view) : nullptr;
            if (resource == nullptr) {
                visitor->base.release(&visitor->base);
                browser->Unref();
                return;
            }
            // The data arrives later. The visitor travels as the callback's user data, and its
            // reference is released there, after the visit.
            webkit_web_resource_get_data(resource, nullptr,
                [](GObject* object, GAsyncResult* result, gpointer data) {
                    auto* v = static_cast<cef_string_visitor_t*>(data);
                    gsize length = 0;
                    guchar* bytes = webkit_web_resource_get_data_finish(
                        WEBKIT_WEB_RESOURCE(object), result, &length, nullptr);
                    cef_string_t text {};
                    // The bytes are read as UTF-8, and a failed read is delivered as an empty
                    // text. The visitor is thus called once whether or not the read succeeded.
                    ToKit(Utf8To16(bytes != nullptr
                              ? std::string(reinterpret_cast<char*>(bytes), length)
                              : std::string()),
                        &text);
                    g_free(bytes);
                    v->visit(v, &text);
                    cef_string_utf16_clear(&text);
                    v->base.release(&v->base);
                },
                visitor);
            browser->Unref();
        });
    };
    s.load_url = [](cef_frame_t* self, const cef_string_t* url) {
        KitBrowser* browser = Frame::From(self)->browser;
        if (!Frame::From(self)->Main())
            return;
        std::string text = Utf16To8(FromKit(url));
        browser->references.fetch_add(1);
        Post([browser, text] {
            // The view is looked up when the load starts and not captured here, because Navigate
            // may hold the load back until later.
            browser->Navigate([browser, text] {
                webkit_web_view_load_uri(browser->view, text.c_str());
            });
            browser->Unref();
        });
    };
    s.load_string = [](cef_frame_t* self, const cef_string_t* html, const cef_string_t* url) {
        KitBrowser* browser = Frame::From(self)->browser;
        if (!Frame::From(self)->Main())
            return;
        // Both strings are copied before queuing, as the caller may clear its own as soon as this
        // returns.
        std::string text = Utf16To8(FromKit(html)), base = Utf16To8(FromKit(url));
        browser->references.fetch_add(1);
        Post([browser, text, base] {
            browser->Navigate([browser, text, base] {
                webkit_web_view_load_html(browser->view, text.c_str(), base.c_str());
            });
            browser->Unref();
        });
    };
    s.is_main = [](cef_frame_t* self) -> int { return Frame::From(self)->Main(); };
    s.get_identifier = [](cef_frame_t* self) -> int64_t { return Frame::From(self)->identifier; };
    s.get_url = [](cef_frame_t* self) -> cef_string_userfree_t {
        Frame* frame = Frame::From(self);
        // The address of either kind of frame is written on the kit thread under this same lock.
        std::lock_guard lock(frame->browser->mutex);
        return UserFree(Utf8To16(frame->Main() ? frame->browser->uri : frame->uri));
    };
}

// The kit's error codes for WebKit's.
int KitError(GError* error)
{
    // Codes have a meaning only within their domain, so the domain is compared first.
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
            return ERR_ABORTED;
        if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
            return ERR_UNKNOWN_URL_SCHEME;
        if (error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST)
            return ERR_FILE_NOT_FOUND;
    }
    // An ignored policy decision comes back as an interrupted load. It counts as aborted, so it is
    // not followed by an error page's start and end.
    if (error->domain == WEBKIT_POLICY_ERROR) {
        if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            return ERR_ABORTED;
        if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)
            return ERR_UNKNOWN_URL_SCHEME;
    }
    return ERR_FAILED;
}

// Refreshes the stored address. WebKit gives null before anything has been loaded, which is kept
// as an empty string.
void UpdateUri(KitBrowser* browser)
{
    const char* uri = webkit_web_view_get_uri(browser->view);
    std::lock_guard lock(browser->mutex);
    browser->uri = uri != nullptr ? uri : "";
}

void LoadStart(KitBrowser* browser)
{
    if (cef_load_handler_t* load = browser->Load()) {
        if (load->on_load_start != nullptr)
            load->on_load_start(load, browser->Raw(), browser->frame->Raw(), 0);
        Drop(load);
    }
}

// Turns WebKit's load events into the client's start and end calls. A normal load commits, which
// reports the start, and then finishes, which reports the end. A load that was aborted before
// committing reports neither.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    UpdateUri(browser);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // A new load must not inherit the outcome of the one before.
        browser->committed = false;
        browser->failed = false;
        break;
    case WEBKIT_LOAD_COMMITTED:
        browser->committed = true;
        LoadStart(browser);
        break;
    case WEBKIT_LOAD_FINISHED:
        // A load that failed before it committed starts (an error page's
        // load, as far as the client is concerned) and ends now.
        if (!browser->committed && browser->failed)
            LoadStart(browser);
        if (browser->committed || browser->failed)
            if (cef_load_handler_t* load = browser->Load()) {
                if (load->on_load_end != nullptr)
                    load->on_load_end(load, browser->Raw(), browser->frame->Raw(), 200);
                Drop(load);
            }
        browser->committed = false;
        browser->failed = false;
        // Comes after the client has heard of the end, so a load requested from on_load_end during
        // the first load is held and then started too.
        browser->FirstLoadDone();
        break;
    default:
        break;
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    int code = KitError(error);
    // These two kinds show no error page, so they must not lead to a start and an end when the
    // load finishes.
    if (code != ERR_ABORTED && code != ERR_UNKNOWN_URL_SCHEME)
        browser->failed = true;
    if (cef_load_handler_t* load = browser->Load()) {
        cef_string_t text {}, url {};
        ToKit(Utf8To16(error->message != nullptr ? error->message : ""), &text);
        ToKit(Utf8To16(uri != nullptr ? uri : ""), &url);
        if (load->on_load_error != nullptr)
            load->on_load_error(load, browser->Raw(), browser->frame->Raw(), code, &text, &url);
        cef_string_utf16_clear(&text);
        cef_string_utf16_clear(&url);
        Drop(load);
    }
    // Marks the failure as handled, which keeps WebKit from loading its own error page.
    return TRUE;
}

bool Handled(const std::string& uri)
{
    static const char* const kSchemes[] = { "http:", "https:", "file:", "data:", "about:", "blob:" };
    for (const char* scheme : kSchemes)
        if (g_ascii_strncasecmp(uri.c_str(), scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

// Lets the client see (and change) a request's headers; only the user
// agent is carried over into the view.
void BeforeResourceLoad(KitBrowser* browser, const std::string& uri)
{
    cef_request_handler_t* requests = browser->Requests();
    if (requests == nullptr)
        return;
    auto* request = new Request(Utf8To16(uri));
    // The user agent is a setting of the view, so a change made here stays in force for later
    // requests as well.
    WebKitSettings* settings = webkit_web_view_get_settings(browser->view);
    const char* agent = webkit_settings_get_user_agent(settings);
    request->headers.emplace_back(u"User-Agent", Utf8To16(agent != nullptr ? agent : ""));
    if (requests->on_before_resource_load != nullptr)
        requests->on_before_resource_load(
            requests, browser->Raw(), browser->frame->Raw(), request->Raw(), nullptr);
    for (auto& header : request->headers)
        if (header.first == u"User-Agent") {
            // Takes the first header of that exact name and stops. If the client removed it, the
            // loop finds nothing and the agent stays as it was.
            std::string value = Utf16To8(header.second);
            if (value != (agent != nullptr ? agent : ""))
                webkit_settings_set_user_agent(settings, value.c_str());
            break;
        }
    request->Unref();
    Drop(requests);
}

// Asks the client about a navigation and returns true when it may go on. A missing handler or
// operation counts as consent.
bool BeforeBrowse(KitBrowser* browser, const std::string& uri)
{
    cef_request_handler_t* requests = browser->Requests();
    if (requests == nullptr)
        return true;
    auto* request = new Request(Utf8To16(uri));
    int cancel = requests->on_before_browse != nullptr
        ? requests->on_before_browse(requests, browser->Raw(), browser->frame->Raw(), request->Raw(), 0)
        : 0;
    request->Unref();
    Drop(requests);
    return cancel == 0;
}

// The kit refuses such an address itself, so it also reports the error itself, with the same code
// that KitError gives for WebKit's own refusal.
void ReportUnknownScheme(KitBrowser* browser, const std::string& uri)
{
    if (cef_load_handler_t* load = browser->Load()) {
        cef_string_t text {}, url {};
        ToKit(u"unknown URL scheme", &text);
        ToKit(Utf8To16(uri), &url);
        if (load->on_load_error != nullptr)
            load->on_load_error(load, browser->Raw(), browser->frame->Raw(),
                ERR_UNKNOWN_URL_SCHEME, &text, &url);
        cef_string_utf16_clear(&text);
        cef_string_utf16_clear(&url);
        Drop(load);
    }
}

// Handles a request for a new window. The client can refuse it or supply another client; if it
// agrees, a separate browser is created and asks for permission before it loads the address.
void Popup(KitBrowser* opener, const std::string& uri)
{
    cef_life_span_handler_t* life = opener->LifeSpan();
    if (life == nullptr)
        return;
    cef_string_t target {};
    ToKit(Utf8To16(uri), &target);
    cef_window_info_t info {};
    cef_client_t* client = opener->client;
    cef_browser_settings_t settings { sizeof(cef_browser_settings_t) };
    int no_script = 0;
    // Without the operation the popup is refused, so new windows need the client's explicit
    // consent.
    int refused = life->on_before_popup != nullptr
        ? life->on_before_popup(life, opener->Raw(), opener->frame->Raw(), &target, nullptr, 0, 1,
              nullptr, &info, &client, &settings, &no_script)
        : 1;
    cef_string_utf16_clear(&target);
    Drop(life);
    if (refused)
        return;
    // The new browser is hidden; it asks before its first navigation, and
    // loads only what its client lets through.
    client->base.add_ref(&client->base);
    // The constructor takes over the reference added just above and releases it with the browser.
    auto* popup = new KitBrowser(client);
    // Creating without a first document leaves first_load false, so nothing is held back in a
    // popup.
    popup->Create(std::string(), 1, 1, false);
    if (BeforeBrowse(popup, uri) && !popup->closed)
        webkit_web_view_load_uri(popup->view, uri.c_str());
    // Drops the creator's reference; the one taken in Create keeps the popup alive until it
    // closes.
    popup->Unref();
}

// Decides each navigation in a fixed order: the client is asked, then the scheme is checked, then
// the headers are offered, and then the load is let through. Returning TRUE tells WebKit that the
// decision has been made here.
gboolean OnDecidePolicy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    // Decisions about responses are left to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string uri = webkit_uri_request_get_uri(request);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The opener's own page stays where it is; the address goes to Popup instead.
        webkit_policy_decision_ignore(decision);
        Popup(browser, uri);
        return TRUE;
    }
    // A redirect continues a navigation that was already put to the client, so the client is not
    // asked again.
    if (!webkit_navigation_action_is_redirect(action) && !BeforeBrowse(browser, uri)) {
        webkit_policy_decision_ignore(decision);
        // A refused first document will not finish, so a load waiting behind it has to be released
        // here.
        browser->FirstLoadDone();
        return TRUE;
    }
    // Checked after the client was asked, so a client can act on an address of its own scheme and
    // cancel it without an error being reported.
    if (!Handled(uri)) {
        webkit_policy_decision_ignore(decision);
        ReportUnknownScheme(browser, uri);
        browser->FirstLoadDone();
        return TRUE;
    }
    BeforeResourceLoad(browser, uri);
    webkit_policy_decision_use(decision);
    return TRUE;
}

// Lets the client edit the menu before it appears. Returning TRUE suppresses it, which happens
// when no items are left.
gboolean OnContextMenu(
    WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    cef_context_menu_handler_t* menus = browser->Menus();
    if (menus == nullptr)
        return FALSE;
    // Wraps the menu for the length of this call and does not own it.
    struct Model : Shell<cef_menu_model_t, Model> {
        WebKitContextMenu* menu;
        explicit Model(WebKitContextMenu* m)
            : menu(m)
        {
            Raw()->clear = [](cef_menu_model_t* self) -> int {
                webkit_context_menu_remove_all(Model::From(self)->menu);
                return 1;
            };
            Raw()->get_count = [](cef_menu_model_t* self) -> int {
                return static_cast<int>(webkit_context_menu_get_n_items(Model::From(self)->menu));
            };
        }
    };
    auto* model = new Model(menu);
    if (menus->on_before_context_menu != nullptr)
        menus->on_before_context_menu(menus, browser->Raw(), browser->frame->Raw(), nullptr, model->Raw());
    bool empty = webkit_context_menu_get_n_items(menu) == 0;
    model->Unref();
    Drop(menus);
    return empty;
}

// An answer to a challenge goes to the view at once when it is given on the
// kit thread (the prompt answered within the challenge): the view cancels a
// challenge still open when its load reports that it started, and that
// report can come after the challenge.
void Answer(std::function<void()> task)
{
    if (OnKitThread())
        task();
    else
        Post(std::move(task));
}

// Carries the client's answer back to one challenge. It holds its own reference on the request, so
// the answer can come long after the signal handler has returned.
struct AuthCallback : Shell<cef_auth_callback_t, AuthCallback> {
    explicit AuthCallback(WebKitAuthenticationRequest* r)
        : request(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(r)))
    {
        Raw()->cont = [](cef_auth_callback_t* self, const cef_string_t* user, const cef_string_t* password) {
            AuthCallback* callback = AuthCallback::From(self);
            std::string name = Utf16To8(FromKit(user)), secret = Utf16To8(FromKit(password));
            // The answer may be queued, and the client may release the callback right after giving
            // it.
            callback->references.fetch_add(1);
            Answer([callback, name, secret] {
                // A second answer is ignored: the request can be authenticated or cancelled once.
                // The flag is read and set on the kit thread, so it needs no lock.
                if (!callback->answered) {
                    callback->answered = true;
                    // The credential applies to this challenge and is not stored.
                    WebKitCredential* credential = webkit_credential_new(
                        name.c_str(), secret.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
                    webkit_authentication_request_authenticate(callback->request, credential);
                    webkit_credential_free(credential);
                }
                callback->Unref();
            });
        };
        Raw()->cancel = [](cef_auth_callback_t* self) {
            AuthCallback* callback = AuthCallback::From(self);
            callback->references.fetch_add(1);
            Answer([callback] {
                if (!callback->answered) {
                    callback->answered = true;
                    webkit_authentication_request_cancel(callback->request);
                }
                callback->Unref();
            });
        };
    }
    ~AuthCallback() override { g_object_unref(request); }
    WebKitAuthenticationRequest* request;
    bool answered { false };
};

// Gives the lower-case scheme names that the client receives; schemes without a case here read as
// "unknown".
const char* SchemeName(WebKitAuthenticationScheme scheme)
{
    switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
        return "basic";
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
        return "digest";
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
        return "ntlm";
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
        return "negotiate";
    default:
        return "unknown";
    }
}

// Passes a login challenge to the client. The client can answer inside the call, or return nonzero
// and answer later through the callback, which stays alive on the references the client holds.
gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    cef_request_handler_t* requests = browser->Requests();
    auto* callback = new AuthCallback(request);
    int handled = 0;
    if (requests != nullptr && requests->get_auth_credentials != nullptr) {
        cef_string_t host {}, realm {}, scheme {};
        ToKit(Utf8To16(webkit_authentication_request_get_host(request)), &host);
        // A challenge need not name a realm; the client then gets an empty string.
        const char* realm_text = webkit_authentication_request_get_realm(request);
        ToKit(Utf8To16(realm_text != nullptr ? realm_text : ""), &realm);
        ToKit(Utf8To16(SchemeName(webkit_authentication_request_get_scheme(request))), &scheme);
        handled = requests->get_auth_credentials(requests, browser->Raw(), browser->frame->Raw(),
            webkit_authentication_request_is_for_proxy(request),
            &host, static_cast<int>(webkit_authentication_request_get_port(request)), &realm,
            &scheme, callback->Raw());
        cef_string_utf16_clear(&host);
        cef_string_utf16_clear(&realm);
        cef_string_utf16_clear(&scheme);
    }
    // Nobody has taken the challenge, so it is cancelled and not left open. The answered flag is
    // set as well, so a late answer through a kept callback does nothing.
    if (!handled && !callback->answered) {
        callback->answered = true;
        webkit_authentication_request_cancel(request);
    }
    callback->Unref();
    Drop(requests);
    // Keeps WebKit from showing its own login prompt.
    return TRUE;
}

// A call of a named handler from page script: its JSON is the name and the
// argument list; anything else is dropped.
void OnHandlerMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!jsc_value_is_string(value))
        return;
    char* text = jsc_value_to_string(value);
    std::string call = text != nullptr ? text : "";
    g_free(text);
    // A genuine post is the token followed directly by the JSON, such as token + ["go",[1]]. While
    // no handlers have been installed the token is empty, and everything is dropped.
    const std::string& token = browser->handler_token;
    if (token.empty() || call.compare(0, token.size(), token) != 0)
        return;
    // Null stands for text that is not a proper call. Otherwise the message's reference passes on
    // to Deliver.
    cef_process_message_t* message = HandlerCallMessage(call.substr(token.size()));
    if (message != nullptr)
        browser->Deliver(message);
}

// Sub-frame documents are seen from inside: a script in a world of the
// kit's own (page script can neither see nor forge its messages) runs at
// the start of every sub-frame document and reports its start and its load
// with the frame's position (its index among its parent's frames, from the
// top down) and its URL. The initial empty document of a new frame is not
// a load of its own.
const char* const kFrameWorld = "cefkit_frames";
// The position is built from the inside out: in the second frame of the first top-level frame, the
// loop first adds "1", then puts "0" before it, and the key becomes "0.1". The top document and
// about:blank leave at once.
const char* const kFrameScript = "(function(){"
    "if(window===window.top||location.href==='about:blank')return;"
    "var position=[];"
    "try{for(var w=window;w!==w.top;w=w.parent){var p=w.parent,i=0;"
    "while(i<p.frames.length&&p.frames[i]!==w)++i;position.unshift(String(i));}}"
    "catch(e){return;}"
    "var key=position.join('.'),post=function(kind){"
    "window.webkit.messageHandlers.cefkit_frame.postMessage("
    "JSON.stringify([kind,key,location.href]));};"
    "post('start');window.addEventListener('load',function(){post('end');});"
    "})();";

// Returns the frame for a position and makes it at first sight. A later document in the same place
// gets the same frame and identifier. The map owns the frame's reference, so callers must not
// release the result.
Frame* KitBrowser::SubFrame(const std::string& position)
{
    auto found = sub_frames.find(position);
    if (found != sub_frames.end())
        return found->second;
    auto* frame = new Frame(this, next_frame++);
    sub_frames.emplace(position, frame);
    return frame;
}

// A sub-frame's document started or loaded: the load handler hears of it
// with that frame. Messages that are not a kind, a position and a URL are
// dropped.
void OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* browser = static_cast<KitBrowser*>(data);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (browser->closed || !jsc_value_is_string(value))
        return;
    char* text = jsc_value_to_string(value);
    Value parsed;
    // The checks run from left to right, so the list is looked into only after the text has parsed
    // as one.
    bool good = text != nullptr && ParseJson(text, parsed) && parsed.type == VTYPE_LIST
        && parsed.list->cells.size() == 3;
    g_free(text);
    if (!good)
        return;
    auto& cells = parsed.list->cells;
    for (auto& cell : cells)
        if (cell.type != VTYPE_STRING)
            return;
    bool start = cells[0].string == u"start";
    if (!start && cells[0].string != u"end")
        return;
    Frame* frame = browser->SubFrame(Utf16To8(cells[1].string));
    {
        // The address is set before the handler is called, so a client that asks the frame for its
        // URL gets the new document's.
        std::lock_guard lock(browser->mutex);
        frame->uri = Utf16To8(cells[2].string);
    }
    if (cef_load_handler_t* load = browser->Load()) {
        if (start && load->on_load_start != nullptr)
            load->on_load_start(load, browser->Raw(), frame->Raw(), 0);
        if (!start && load->on_load_end != nullptr)
            load->on_load_end(load, browser->Raw(), frame->Raw(), 200);
        Drop(load);
    }
}

// Takes over the caller's client reference and makes the host and main frame that live as long as
// the browser. There is no view yet; Create adds it on the kit thread.
KitBrowser::KitBrowser(cef_client_t* owner_client)
    : client(owner_client), host(new Host(this)), frame(new Frame(this)),
      identifier(g_next_identifier++)
{
    cef_browser_t& s = *Raw();
    s.get_host = [](cef_browser_t* self) -> cef_browser_host_t* { return Owner(self)->host->Ref(); };
    s.go_back = [](cef_browser_t* self) {
        KitBrowser* browser = Owner(self);
        browser->references.fetch_add(1);
        Post([browser] {
            if (browser->view != nullptr)
                webkit_web_view_go_back(browser->view);
            browser->Unref();
        });
    };
    s.go_forward = [](cef_browser_t* self) {
        KitBrowser* browser = Owner(self);
        browser->references.fetch_add(1);
        Post([browser] {
            if (browser->view != nullptr)
                webkit_web_view_go_forward(browser->view);
            browser->Unref();
        });
    };
    s.get_identifier = [](cef_browser_t* self) -> int { return Owner(self)->identifier; };
    s.get_main_frame = [](cef_browser_t* self) -> cef_frame_t* { return Owner(self)->frame->Ref(); };
    s.send_process_message
        = [](cef_browser_t* self, cef_process_id_t target, cef_process_message_t* message) -> int {
        KitBrowser* browser = Owner(self);
        if (message == nullptr)
            return 0;
        {
            std::lock_guard lock(browser->mutex);
            // The reference is consumed on refusal too, so the caller has the same duty in both
            // cases: none.
            if (target != PID_RENDERER || browser->closed) {
                message->base.release(&message->base);
                return 0;
            }
        }
        browser->references.fetch_add(1);
        Post([browser, message] {
            // Relies on the message having been made by this kit, since it goes from the C
            // structure straight back to the kit's own object.
            ProcessMessage* request = ProcessMessage::From(message);
            auto& cells = request->arguments->cells;
            // Names are matched exactly as spelled here, and the first argument must have the
            // expected type. Anything else is released without effect.
            if (request->name == u"cefbrowser_request_execute_script" && !cells.empty()
                && cells[0].type == VTYPE_STRING) {
                browser->Evaluate(Utf16To8(cells[0].string));
            } else if (request->name == u"cebrowser_request_set_js_handler_list" && !cells.empty()
                && cells[0].type == VTYPE_LIST) {
                std::vector<std::string> names;
                // Cells that are not strings are skipped and do not spoil the rest of the list.
                for (auto& cell : cells[0].list->cells)
                    if (cell.type == VTYPE_STRING)
                        names.push_back(Utf16To8(cell.string));
                browser->InstallHandlers(names);
            }
            request->Unref();
            browser->Unref();
        });
        return 1;
    };
}

// Runs when the last reference goes. The widgets were already dropped by Close, as the kit's own
// reference lasts until then.
KitBrowser::~KitBrowser()
{
    host->Unref();
    frame->Unref();
    for (auto& sub : sub_frames)
        sub.second->Unref();
    if (handler_user_script != nullptr)
        webkit_user_script_unref(handler_user_script);
    if (client != nullptr)
        client->base.release(&client->base);
}

// Builds the view and its signals on the kit thread, takes the kit's reference, announces the
// browser and then starts the first document. The order matters: the signals are in place before
// any load, and the client knows the browser before it hears of one.
void KitBrowser::Create(const std::string& url, int width, int height, bool load)
{
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Kit().context,
        "user-content-manager", content, nullptr));
    // The view holds its own reference on the content manager, which therefore stays valid for the
    // calls below.
    g_object_unref(content);
    window = gtk_offscreen_window_new();
    // Sizes below 1 are raised to 1, since a popup or a client may ask for an empty view.
    gtk_widget_set_size_request(GTK_WIDGET(view), width > 0 ? width : 1, height > 0 ? height : 1);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    bounds[2] = width;
    bounds[3] = height;
    // The signals pass the browser as a bare pointer, so Close has to disconnect them before the
    // browser can go away.
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), this);
    g_signal_connect(content, "script-message-received::cefbrowser_js_handler",
        G_CALLBACK(OnHandlerMessage), this);
    webkit_user_content_manager_register_script_message_handler(content, "cefbrowser_js_handler");
    g_signal_connect(content, "script-message-received::cefkit_frame", G_CALLBACK(OnFrameMessage), this);
    // Registered in the kit's own script world, so the handler is absent from the page's scripts.
    webkit_user_content_manager_register_script_message_handler_in_world(
        content, "cefkit_frame", kFrameWorld);
    // Injected into all frames; the script itself leaves at once in the top document.
    WebKitUserScript* frames = webkit_user_script_new_for_world(kFrameScript,
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kFrameWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, frames);
    webkit_user_script_unref(frames);
    // The kit holds the browser until it closes.
    references.fetch_add(1);
    if (cef_life_span_handler_t* life = LifeSpan()) {
        if (life->on_after_created != nullptr)
            life->on_after_created(life, Raw());
        Drop(life);
    }
    if (load && !closed && !url.empty()) {
        // Set before the load starts, so a navigation requested from a signal of this very load is
        // already held back. The start address is not fetched: an empty document is loaded with it
        // as its base URL.
        first_load = true;
        webkit_web_view_load_html(view, "<html><head></head><body></body></html>", url.c_str());
    }
}

// Starts a load now, or keeps it while the first document is still under way. A newer request
// replaces the one held, so the last one wins.
void KitBrowser::Navigate(std::function<void()> load)
{
    if (view == nullptr)
        return;
    if (first_load)
        held_load = std::move(load);
    else
        load();
}

// The held load starts from the main loop, not inside the signal that
// ended the first one.
void KitBrowser::FirstLoadDone()
{
    // Called at the end of each load and at each refusal, but just the first document has anything
    // to release.
    if (!first_load)
        return;
    first_load = false;
    if (!held_load)
        return;
    // The posted task needs the browser alive, and the browser may close before it runs; the task
    // then finds no view and does nothing.
    references.fetch_add(1);
    Post([this, load = std::move(held_load)] {
        if (view != nullptr)
            load();
        Unref();
    });
    // A moved-from function is left in an unspecified state, so it is emptied explicitly.
    held_load = nullptr;
}

// Ends the browser on the kit thread: it is marked closed, the client is told, the signals are cut
// and then the window is destroyed.
void KitBrowser::Close()
{
    {
        std::lock_guard lock(mutex);
        // A second close must do nothing, because the reference released at the end was taken only
        // once.
        if (closed)
            return;
        closed = true;
    }
    if (cef_life_span_handler_t* life = LifeSpan()) {
        if (life->on_before_close != nullptr)
            life->on_before_close(life, Raw());
        Drop(life);
    }
    // Both senders hold the browser as a bare pointer. They are cut off before the window is
    // destroyed, so no signal sent during the destruction reaches the browser.
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view), this);
    gtk_widget_destroy(window);
    window = nullptr;
    view = nullptr;
    // Drops a load still waiting, along with whatever its function has captured.
    first_load = false;
    held_load = nullptr;
    // Gives back the reference from Create. The posted task that called this holds another, so the
    // object is still valid on return.
    Unref();
}

// Hands a message to the client as if it came from a page-side process, and consumes the reference
// whether or not the client takes it. After closing, nothing more is delivered.
void KitBrowser::Deliver(cef_process_message_t* message)
{
    if (client != nullptr && client->on_process_message_received != nullptr && !closed)
        client->on_process_message_received(client, Raw(), PID_RENDERER, message);
    message->base.release(&message->base);
}

// Runs a script in the main document and later answers with a "cefbrowser_result" message of two
// cells: whether it worked, and the value or error text. An evaluation that gets started is
// answered even when the script fails.
void KitBrowser::Evaluate(const std::string& script)
{
    if (view == nullptr)
        return;
    // Held until the callback below has run, which can be after the browser has closed.
    references.fetch_add(1);
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* browser = static_cast<KitBrowser*>(data);
            GError* error = nullptr;
            JSCValue* value
                = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
            auto* message = new ProcessMessage(u"cefbrowser_result");
            auto& cells = message->arguments->cells;
            cells.resize(2);
            cells[0].type = VTYPE_BOOL;
            cells[0].boolean = value != nullptr;
            cells[1].type = VTYPE_STRING;
            // No value means the script failed; the first cell is then false and the second holds
            // the error's message.
            if (value == nullptr) {
                cells[1].string = Utf8To16(error != nullptr && error->message ? error->message : "");
            } else if (jsc_value_is_number(value)) {
                double number = jsc_value_to_double(value);
                if (number == static_cast<double>(static_cast<int32_t>(number))
                    && number >= -2147483648.0 && number <= 2147483647.0) {
                    cells[1].type = VTYPE_INT;
                    cells[1].integer = static_cast<int32_t>(number);
                } else {
                    // Other numbers travel as text, so 0.5 arrives as the string "0.5", while 42
                    // arrives as an integer.
                    char* text = jsc_value_to_string(value);
                    cells[1].string = Utf8To16(text != nullptr ? text : "");
                    g_free(text);
                }
            } else if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                // Other values arrive as the text that script itself would give them. Undefined
                // and null skip this branch and leave an empty string beside a true first cell.
                char* text = jsc_value_to_string(value);
                cells[1].string = Utf8To16(text != nullptr ? text : "");
                g_free(text);
            }
            if (value != nullptr)
                g_object_unref(value);
            if (error != nullptr)
                g_error_free(error);
            browser->Deliver(message->Raw());
            browser->Unref();
        },
        this);
}

std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            // The escape takes six characters and a terminator, so it fits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    // Line and paragraph separators end a line in older script parsers.
    for (size_t at; (at = out.find("\xE2\x80\xA8")) != std::string::npos;)
        out.replace(at, 3, "\\u2028");
    for (size_t at; (at = out.find("\xE2\x80\xA9")) != std::string::npos;)
        out.replace(at, 3, "\\u2029");
    return out + "\"";
}

// Gives the page one global function per name, each posting its name and arguments back to
// OnHandlerMessage. The functions are installed in the current document and, through a user
// script, in each later main document.
void KitBrowser::InstallHandlers(const std::vector<std::string>& names)
{
    if (view == nullptr)
        return;
    // Made once per browser: four random words of eight hexadecimal digits, 32 characters in all.
    // Keeping it means that functions from an earlier list go on working, and that equal lists
    // give equal scripts.
    if (handler_token.empty()) {
        std::random_device random;
        char digits[9];
        for (int i = 0; i < 4; ++i) {
            std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
            handler_token += digits;
        }
    }
    std::string list = "[";
    for (size_t i = 0; i < names.size(); ++i)
        list += (i > 0 ? "," : "") + JsonQuoted(names[i]);
    list += "]";
    // For the name go, calling go(1,"x") posts the token followed by ["go",[1,"x"]]. The names and
    // the token are quoted, so no name can break out of its string.
    std::string script = "(function(){var names=" + list
        + ";var post=window.webkit.messageHandlers.cefbrowser_js_handler;"
          "names.forEach(function(name){window[name]=function(){"
          "post.postMessage(" + JsonQuoted(handler_token)
        + "+JSON.stringify([name,Array.prototype.slice.call(arguments)]));};});"
          "})();";
    // The same list gives the same text, so nothing is reinstalled.
    if (script == handler_script)
        return;
    handler_script = script;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // Only the previous handler script goes; the frame script stays.
    if (handler_user_script != nullptr) {
        webkit_user_content_manager_remove_script(content, handler_user_script);
        webkit_user_script_unref(handler_user_script);
    }
    // Injected at the start of the document, before the page's own scripts, so they can call the
    // handlers at once. Sub-frames do not get the functions.
    handler_user_script = webkit_user_script_new(script.c_str(),
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
        nullptr);
    webkit_user_content_manager_add_script(content, handler_user_script);
    // The document already shown gets the functions at once.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
        nullptr, nullptr);
}


} // namespace
} // namespace cefkit

using namespace cefkit;

extern "C" {

// A return of -1 tells the caller to carry on as the main program; other values would be an exit
// code.
CEF_EXPORT int cef_execute_process(const cef_main_args_t*, cef_app_t*, void*)
{
    // This process is always the browser process: the page side runs in the
    // web view's own processes.
    return -1;
}

// Starts the kit thread if needed, then builds the web context there and waits for it. It can be
// called again after a shutdown; the thread is then reused and a new context is made.
CEF_EXPORT int cef_initialize(
    const cef_main_args_t*, const cef_settings_t* settings, cef_app_t* application, void*)
{
    if (g_initialised)
        return 1;
    // The kit supports only its own loop thread, so a client that wants to drive the loop itself
    // is turned down.
    if (settings == nullptr || !settings->multi_threaded_message_loop)
        return 0;
    if (!StartThread())
        return 0;
    std::string cache = Utf16To8(FromKit(&settings->cache_path));
    Kit().cache = cache;
    // Call blocks until the task is done, which is why the local string can be captured by
    // reference.
    bool made = Call<bool>([&cache, application]() -> bool {
        if (Kit().context != nullptr)
            g_object_unref(Kit().context);
        // Without a cache path nothing is written to disk; with one, data and cache get separate
        // directories below it.
        WebKitWebsiteDataManager* data = cache.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", (cache + "/data").c_str(),
                  "base-cache-directory", (cache + "/cache").c_str(), nullptr);
        Kit().context = WEBKIT_WEB_CONTEXT(
            g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
        // The context keeps its own reference on the data manager.
        g_object_unref(data);
        // The application hears of the page-side process the kit starts.
        if (application != nullptr && application->get_browser_process_handler != nullptr) {
            cef_browser_process_handler_t* handler = application->get_browser_process_handler(application);
            if (handler != nullptr) {
                // Records the switches the application adds, so that has_switch can find them
                // again. It lives for this one call unless the application keeps a reference.
                struct Line : Shell<cef_command_line_t, Line> {
                    std::vector<u16> switches;
                    Line()
                    {
                        Raw()->append_switch = [](cef_command_line_t* self, const cef_string_t* name) {
                            Line::From(self)->switches.push_back(FromKit(name));
                        };
                        Raw()->has_switch = [](cef_command_line_t* self, const cef_string_t* name) -> int {
                            for (auto& s : Line::From(self)->switches)
                                if (s == FromKit(name))
                                    return 1;
                            return 0;
                        };
                    }
                };
                auto* line = new Line;
                if (handler->on_before_child_process_launch != nullptr)
                    handler->on_before_child_process_launch(handler, line->Raw());
                line->Unref();
                handler->base.release(&handler->base);
            }
        }
        return Kit().context != nullptr;
    });
    g_initialised = made;
    return made;
}

// Releases the web context on the kit thread and waits for that. The thread goes on running, and
// open browsers are not closed here.
CEF_EXPORT void cef_shutdown(void)
{
    if (!g_initialised)
        return;
    g_initialised = false;
    Call<bool>([]() -> bool {
        if (Kit().context != nullptr) {
            g_object_unref(Kit().context);
            Kit().context = nullptr;
        }
        return true;
    });
}

CEF_EXPORT void cef_do_message_loop_work(void) { }

CEF_EXPORT int cef_currently_on(int)
{
    return OnKitThread();
}

// Checks its arguments on the caller's thread, then queues the rest. The URL and size are copied
// first, since the caller's structures need not outlive the call.
CEF_EXPORT int cef_browser_host_create_browser(const cef_window_info_t* window_info,
    cef_client_t* client, const cef_string_t* url, const cef_browser_settings_t*, void*)
{
    if (!g_initialised || client == nullptr || window_info == nullptr)
        return 0;
    std::string start = Utf16To8(FromKit(url));
    int width = window_info->width, height = window_info->height;
    auto* browser = new KitBrowser(client);
    Post([browser, start, width, height] {
        // A shutdown may have run in between. The browser is then not created, and releasing it
        // below also releases the client.
        if (Kit().context != nullptr)
            browser->Create(start, width, height, true);
        browser->Unref();
    });
    return 1;
}

} // extern "C"
