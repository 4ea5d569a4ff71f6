// The client the kit calls back for one browser, on the kit's thread: life
// span, requests, loads, context menus, drags and the page side's replies.
#include "QVCefBrowser.h"

#include <cstring>

// The six interfaces, each in a holder that leads back to the client.
template <typename T> struct QVCefPart {
    // Has to stay the first member: the kit hands back a pointer to this record, and Self casts it
    // straight to the holder to reach the client.
    T kit;
    QVCefBrowserClient* self;
};

// One allocation carries all six holders, so the pointers the kit keeps lead into memory that
// lives exactly as long as the client.
struct QVCefBrowserClient::Parts {
    QVCefPart<cef_client_t> client;
    QVCefPart<cef_life_span_handler_t> life;
    QVCefPart<cef_request_handler_t> request;
    QVCefPart<cef_load_handler_t> load;
    QVCefPart<cef_context_menu_handler_t> menu;
    QVCefPart<cef_drag_handler_t> drag;
};

namespace {

// The order matters: AuthCredentials passes a name's position on to PlatformGetAuthCredentials, so
// "ntlm" goes out as 2. The loop bound of 5 there must follow the length of this table.
const char* const kSchemes[] = { "basic", "digest", "ntlm", "negotiate", "spdyproxy" };

template <typename T> QVCefBrowserClient* Self(T* kit)
{
    return reinterpret_cast<QVCefPart<T>*>(kit)->self;
}

// Sets up what the six records have in common. Each record begins with its base, so the base
// pointer the kit passes to add_ref and release casts back to the holder just as the record itself
// does.
template <typename T> void InitBase(QVCefPart<T>& part, QVCefBrowserClient* client)
{
    // Callbacks left at zero count as not provided, and the kit falls back to its default for
    // them.
    std::memset(&part.kit, 0, sizeof part.kit);
    part.self = client;
    part.kit.base.size = sizeof(T);
    part.kit.base.add_ref = [](cef_base_ref_counted_t* base) {
        reinterpret_cast<QVCefPart<T>*>(base)->self->AddRef();
    };
    part.kit.base.release = [](cef_base_ref_counted_t* base) -> int {
        reinterpret_cast<QVCefPart<T>*>(base)->self->Release();
        return 0;
    };
    part.kit.base.has_one_ref = [](cef_base_ref_counted_t*) -> int { return 0; };
}

// Counts one more reference before the pointer goes out, because the receiver releases what it was
// handed; without it that release would eat the creator's reference.
template <typename T> T* Give(QVCefPart<T>& part)
{
    part.self->AddRef();
    return &part.kit;
}

} // namespace

// Every callback, with the owner held still while it runs.
struct QVCefClientCallbacks {
    // Runs f with the owner, or with null once Disown has run, so each f has to test for null.
    // Disown takes the same mutex, which keeps another thread from detaching the owner while f
    // uses it. The mutex is recursive so that a callback set off on the same thread from inside f
    // can enter again.
    template <typename F> static auto WithOwner(QVCefBrowserClient* client, F&& f)
    {
        std::lock_guard lock(client->m_owner_mutex);
        return f(client->m_owner);
    }

    // Takes the page side's two messages. It returns 1 for either name even when the arguments are
    // unusable, and 0 for any other name.
    static int ProcessMessage(cef_client_t* self, cef_browser_t*, cef_process_id_t,
        cef_process_message_t* message)
    {
        QVCefBrowserClient* client = Self(self);
        std::string name = QVCefTakeUserFree(message->get_name(message));
        cef_list_value_t* arguments = message->get_argument_list(message);
        int handled = 0;
        if (name == "cefbrowser_result") {
            QVCefScriptResult result;
            cef_value_type_t type = arguments->get_type(arguments, 1);
            // Argument 0 is the success flag, argument 1 the value. A reply of true and 42 is
            // stored as received, success, VTYPE_INT and integer 42; a value of another type
            // stores nothing.
            if (type == VTYPE_INT || type == VTYPE_STRING) {
                result.received = true;
                result.success = arguments->get_bool(arguments, 0) != 0;
                result.type = type;
                if (type == VTYPE_INT)
                    result.integer = arguments->get_int(arguments, 1);
                else
                    result.text = QVCefTakeUserFree(arguments->get_string(arguments, 1));
                client->StoreResult(result);
            }
            // Comes after StoreResult, so that a waiter woken by it finds the result in place.
            QVBrowserLibraryBreakWait();
            handled = 1;
        } else if (name == "cefbrowser_js_handler") {
            WithOwner(client, [&](QVCefBrowserBase* owner) {
                if (owner == nullptr || arguments->get_type(arguments, 0) != VTYPE_STRING
                    || arguments->get_type(arguments, 1) != VTYPE_LIST)
                    return 0;
                std::string handler = QVCefTakeUserFree(arguments->get_string(arguments, 0));
                // get_list returns a reference of its own, which is given back below whether or
                // not the conversion worked. A list that cannot be converted drops the whole call.
                cef_list_value_t* params = arguments->get_list(arguments, 1);
                QVBrowserList* list = nullptr;
                bool converted = params != nullptr && QVCefListToBrowserList(params, list);
                if (params != nullptr)
                    params->base.release(&params->base);
                // The list's reference goes to the posted call.
                if (converted)
                    owner->OnJavaScriptCall(handler.c_str(), list);
                return 0;
            });
            handled = 1;
        }
        arguments->base.release(&arguments->base);
        return handled;
    }

    // Returning 1 cancels the popup, 0 lets it come. An allowed one is windowless and keeps this
    // client, so its creation and its first navigation arrive here in AfterCreated and
    // BeforeBrowse.
    static int BeforePopup(cef_life_span_handler_t* self, cef_browser_t*, cef_frame_t*,
        const cef_string_t*, const cef_string_t*, int, int, const void*, cef_window_info_t* info,
        cef_client_t**, cef_browser_settings_t*, int*)
    {
        return WithOwner(Self(self), [&](QVCefBrowserBase* owner) -> int {
            if (owner == nullptr)
                return 1;
            info->windowless_rendering_enabled = 1;
            info->parent_window = owner->GetNativeLayer();
            return 0;
        });
    }

    // m_first_browser starts at 0, so the exchange succeeds once. With identifiers 1 and then 2,
    // browser 1 is stored and announced to the owner; for 2 the exchange fails and it becomes the
    // new-window browser that BeforeBrowse watches for.
    static void AfterCreated(cef_life_span_handler_t* self, cef_browser_t* browser)
    {
        QVCefBrowserClient* client = Self(self);
        int expected = 0;
        int identifier = browser->get_identifier(browser);
        if (client->m_first_browser.compare_exchange_strong(expected, identifier)) {
            WithOwner(client, [&](QVCefBrowserBase* owner) {
                if (owner != nullptr)
                    owner->OnCefBrowserCreated(browser);
                return 0;
            });
        } else {
            client->m_new_window_browser.store(identifier);
        }
        // Hidden new-window browsers count as uses too; BeforeClose gives one use back for each
        // browser.
        QVCefRuntimeAcquire();
    }

    // The owner hears of a hidden browser's end as well, and gets the browser passed in to tell
    // them apart.
    static void BeforeClose(cef_life_span_handler_t* self, cef_browser_t* browser)
    {
        WithOwner(Self(self), [&](QVCefBrowserBase* owner) {
            if (owner != nullptr)
                owner->OnCefBrowserClosed(browser);
            return 0;
        });
        QVCefRuntimeRelease();
    }

    // Returning 1 cancels the navigation, 0 lets it go on. Once the owner is gone every navigation
    // is cancelled.
    static int BeforeBrowse(
        cef_request_handler_t* self, cef_browser_t* browser, cef_frame_t*, cef_request_t* request, int)
    {
        QVCefBrowserClient* client = Self(self);
        return WithOwner(client, [&](QVCefBrowserBase* owner) -> int {
            if (owner == nullptr)
                return 1;
            // The hidden browser of a new-window request hands its first
            // navigation to the owner and closes.
            if (browser->get_identifier(browser) == client->m_new_window_browser.load()) {
                std::string url = QVCefTakeUserFree(request->get_url(request));
                owner->GoToURL(url.c_str());
                cef_browser_host_t* host = browser->get_host(browser);
                // The 1 forces the close, so that the page's unload handling cannot hold it up.
                host->close_browser(host, 1);
                host->base.release(&host->base);
                return 1;
            }
            return 0;
        });
    }

    // Notes the URL of each request and swaps in the owner's user agent if it has one. Ignored
    // URLs go through unchanged and are not noted.
    static cef_return_value_t BeforeResourceLoad(cef_request_handler_t* self, cef_browser_t*,
        cef_frame_t*, cef_request_t* request, cef_request_callback_t*)
    {
        QVCefBrowserClient* client = Self(self);
        return WithOwner(client, [&](QVCefBrowserBase* owner) -> cef_return_value_t {
            if (owner == nullptr)
                return RV_CANCEL;
            std::string url = QVCefTakeUserFree(request->get_url(request));
            if (client->Ignored(url))
                return RV_CONTINUE;
            {
                std::lock_guard lock(client->m_state_mutex);
                // The credential callback is told a host and a realm but no URL, so
                // AuthCredentials reads it from here.
                client->m_last_request_url = url;
            }
            std::string agent = owner->UserAgent();
            if (agent.empty())
                return RV_CONTINUE;
            const QVCefKit& kit = QVCefKitEntries();
            cef_string_multimap_t headers = kit.string_multimap_alloc();
            request->get_header_map(request, headers);
            // A second map is built because the bound multimap calls can append but not replace.
            // With the agent "B", the headers Accept: x and User-Agent: A become Accept: x and
            // User-Agent: B.
            cef_string_multimap_t rewritten = kit.string_multimap_alloc();
            for (size_t i = 0; i < kit.string_multimap_size(headers); ++i) {
                cef_string_t key {}, value {};
                kit.string_multimap_key(headers, i, &key);
                kit.string_multimap_value(headers, i, &value);
                if (QVCefToUtf8(&key) != "User-Agent")
                    kit.string_multimap_append(rewritten, &key, &value);
                // Both strings were filled by the kit for this turn of the loop and are cleared
                // whether or not the pair was kept.
                kit.string_utf16_clear(&key);
                kit.string_utf16_clear(&value);
            }
            cef_string_t key {}, value {};
            QVCefFromUtf8("User-Agent", &key);
            QVCefFromUtf8(agent, &value);
            kit.string_multimap_append(rewritten, &key, &value);
            kit.string_utf16_clear(&key);
            kit.string_utf16_clear(&value);
            request->set_header_map(request, rewritten);
            kit.string_multimap_free(headers);
            kit.string_multimap_free(rewritten);
            return RV_CONTINUE;
        });
    }

    // Returns 0, which gives up the authentication, for an unknown scheme, a prompt that fails, or
    // an empty user name or password. The kit's callback is continued only when both texts are
    // filled.
    static int AuthCredentials(cef_request_handler_t* self, cef_browser_t*, cef_frame_t*,
        int proxy, const cef_string_t* host, int, const cef_string_t* realm,
        const cef_string_t* scheme, cef_auth_callback_t* callback)
    {
        QVCefBrowserClient* client = Self(self);
        return WithOwner(client, [&](QVCefBrowserBase* owner) -> int {
            if (owner == nullptr)
                return 1;
            std::string name = QVCefToUtf8(scheme);
            int index = -1;
            for (int i = 0; i < 5; ++i)
                if (name == kSchemes[i])
                    index = i;
            if (index < 0)
                return 0;
            std::string url;
            {
                std::lock_guard lock(client->m_state_mutex);
                url = client->m_last_request_url;
            }
            std::string user, password;
            if (!owner->PlatformGetAuthCredentials(proxy != 0, url, QVCefToUtf8(host),
                    QVCefToUtf8(realm), index, user, password)
                || user.empty() || password.empty())
                return 0;
            cef_string_t kit_user {}, kit_password {};
            QVCefFromUtf8(user, &kit_user);
            QVCefFromUtf8(password, &kit_password);
            callback->cont(callback, &kit_user, &kit_password);
            QVCefKitEntries().string_utf16_clear(&kit_user);
            QVCefKitEntries().string_utf16_clear(&kit_password);
            return 1;
        });
    }

    // The main frame gives two events, navigation begin and then document begin; a sub-frame gives
    // just the second, with the frame flag true.
    static void LoadStart(cef_load_handler_t* self, cef_browser_t*, cef_frame_t* frame, int)
    {
        QVCefBrowserClient* client = Self(self);
        WithOwner(client, [&](QVCefBrowserBase* owner) {
            if (owner == nullptr)
                return 0;
            // Stands ahead of the tests below, so the handlers are synchronised for ignored and
            // failed pages too.
            owner->SyncJavaScriptHandlers();
            int64_t id = frame->get_identifier(frame);
            bool pending = false;
            std::string url;
            {
                std::lock_guard lock(client->m_state_mutex);
                // A record from LoadError that LoadEnd has not taken yet means this frame's
                // failure is still to be reported, so the start stays silent.
                auto found = client->m_load_errors.find(id);
                if (found != client->m_load_errors.end()) {
                    pending = true;
                    url = found->second.url;
                }
            }
            if (!pending)
                url = QVCefTakeUserFree(frame->get_url(frame));
            if (client->Ignored(url) || pending)
                return 0;
            bool sub = frame->is_main(frame) == 0;
            if (!sub)
                owner->OnNavigationBegin(false, url.c_str());
            owner->OnDocumentLoadBegin(sub, url.c_str());
            return 0;
        });
    }

    // Reports success or failure by whether LoadError left a record for the frame. The document
    // event goes before the navigation event, the reverse of LoadStart, so that the main frame's
    // events nest.
    static void LoadEnd(cef_load_handler_t* self, cef_browser_t*, cef_frame_t* frame, int)
    {
        QVCefBrowserClient* client = Self(self);
        WithOwner(client, [&](QVCefBrowserBase* owner) {
            if (owner == nullptr)
                return 0;
            int64_t id = frame->get_identifier(frame);
            bool failed = false;
            std::string url, text;
            {
                std::lock_guard lock(client->m_state_mutex);
                auto found = client->m_load_errors.find(id);
                if (found != client->m_load_errors.end()) {
                    failed = true;
                    url = found->second.url;
                    text = found->second.text;
                    // Left in place, the record would silence the frame's next LoadStart and make
                    // the next LoadEnd report the old failure. It is taken out even if the URL
                    // turns out to be ignored.
                    client->m_load_errors.erase(found);
                }
            }
            if (!failed)
                url = QVCefTakeUserFree(frame->get_url(frame));
            if (client->Ignored(url))
                return 0;
            bool sub = frame->is_main(frame) == 0;
            if (!failed) {
                owner->OnDocumentLoadComplete(sub, url.c_str());
                if (!sub)
                    owner->OnNavigationComplete(false, url.c_str());
            } else {
                owner->OnDocumentLoadFailed(sub, url.c_str(), text.c_str());
                if (!sub)
                    owner->OnNavigationFailed(false, url.c_str(), text.c_str());
            }
            return 0;
        });
    }

    // Sorts failures three ways: a URL scheme the kit does not know is reported at once as
    // unhandled, an aborted load is dropped, and the rest wait under the frame's identifier for
    // LoadEnd.
    static void LoadError(cef_load_handler_t* self, cef_browser_t*, cef_frame_t* frame, int code,
        const cef_string_t* text, const cef_string_t* failed_url)
    {
        QVCefBrowserClient* client = Self(self);
        if (code == ERR_UNKNOWN_URL_SCHEME) {
            WithOwner(client, [&](QVCefBrowserBase* owner) {
                if (owner != nullptr)
                    owner->OnNavigationRequestUnhandled(
                        frame->is_main(frame) == 0, QVCefToUtf8(failed_url).c_str());
                return 0;
            });
            return;
        }
        if (code == ERR_ABORTED)
            return;
        // Other callbacks take this mutex while holding the owner mutex. Asking for the owner
        // while holding this one would reverse that order and could leave two threads blocked on
        // each other.
        std::lock_guard lock(client->m_state_mutex);
        client->m_load_errors[frame->get_identifier(frame)]
            = { QVCefToUtf8(failed_url), QVCefToUtf8(text), code };
    }

    // The kit shows no menu for an emptied model. The setting is read at each request, so a change
    // works from the next menu on.
    static void BeforeContextMenu(cef_context_menu_handler_t* self, cef_browser_t*, cef_frame_t*,
        cef_context_menu_params_t*, cef_menu_model_t* model)
    {
        WithOwner(Self(self), [&](QVCefBrowserBase* owner) {
            if (owner != nullptr && !owner->GetEnableContextMenu())
                model->clear(model);
            return 0;
        });
    }
};

// The count starts at 1 for the creator, who gives it up through Release. The owner is a plain
// pointer that Disown has to clear before the owner goes.
QVCefBrowserClient::QVCefBrowserClient(QVCefBrowserBase* owner)
    : m_owner(owner), m_parts(new Parts)
{
    using C = QVCefClientCallbacks;
    InitBase(m_parts->client, this);
    InitBase(m_parts->life, this);
    InitBase(m_parts->request, this);
    InitBase(m_parts->load, this);
    InitBase(m_parts->menu, this);
    InitBase(m_parts->drag, this);
    cef_client_t& client = m_parts->client.kit;
    client.get_context_menu_handler = [](cef_client_t* self) -> cef_context_menu_handler_t* {
        return Give(Self(self)->m_parts->menu);
    };
    client.get_drag_handler
        = [](cef_client_t* self) -> cef_drag_handler_t* { return Give(Self(self)->m_parts->drag); };
    client.get_life_span_handler = [](cef_client_t* self) -> cef_life_span_handler_t* {
        return Give(Self(self)->m_parts->life);
    };
    client.get_load_handler
        = [](cef_client_t* self) -> cef_load_handler_t* { return Give(Self(self)->m_parts->load); };
    client.get_request_handler = [](cef_client_t* self) -> cef_request_handler_t* {
        return Give(Self(self)->m_parts->request);
    };
    client.on_process_message_received = C::ProcessMessage;
    m_parts->life.kit.on_before_popup = C::BeforePopup;
    m_parts->life.kit.on_after_created = C::AfterCreated;
    // 0 lets the kit go on with its normal close, which leads to BeforeClose.
    m_parts->life.kit.do_close = [](cef_life_span_handler_t*, cef_browser_t*) -> int { return 0; };
    m_parts->life.kit.on_before_close = C::BeforeClose;
    m_parts->request.kit.on_before_browse = C::BeforeBrowse;
    m_parts->request.kit.on_before_resource_load = C::BeforeResourceLoad;
    m_parts->request.kit.get_auth_credentials = C::AuthCredentials;
    m_parts->load.kit.on_load_start = C::LoadStart;
    m_parts->load.kit.on_load_end = C::LoadEnd;
    m_parts->load.kit.on_load_error = C::LoadError;
    m_parts->menu.kit.on_before_context_menu = C::BeforeContextMenu;
    // Every drag into the browser is refused.
    m_parts->drag.kit.on_drag_enter
        = [](cef_drag_handler_t*, cef_browser_t*, cef_drag_data_t*, int) -> int { return 1; };
}

QVCefBrowserClient::~QVCefBrowserClient()
{
    delete m_parts;
}

cef_client_t* QVCefBrowserClient::Client()
{
    return Give(m_parts->client);
}

// fetch_sub returns the count from before: at 2 the client stays, at 1 it is deleted. A caller
// must not touch the client after giving up its own reference.
void QVCefBrowserClient::Release()
{
    if (m_references.fetch_sub(1) == 1)
        delete this;
}

// Called from another thread, this waits for a running callback to finish. Later ones see a null
// owner and cancel popups, navigations and resource loads.
void QVCefBrowserClient::Disown()
{
    std::lock_guard lock(m_owner_mutex);
    m_owner = nullptr;
}

// URLs match by their whole text: ignoring "about:blank" does not cover "about:blank#top". Entries
// stay for the life of the client, and adding one twice changes nothing.
void QVCefBrowserClient::IgnoreUrl(const std::string& url)
{
    std::lock_guard lock(m_state_mutex);
    m_ignored.insert(url);
}

bool QVCefBrowserClient::Ignored(const std::string& url)
{
    std::lock_guard lock(m_state_mutex);
    return m_ignored.count(url) != 0;
}

// Has to run before a new request goes out, otherwise ResultReceived would still answer for the
// previous reply.
void QVCefBrowserClient::ClearResult()
{
    std::lock_guard lock(m_state_mutex);
    m_result = {};
}

void QVCefBrowserClient::StoreResult(const QVCefScriptResult& result)
{
    std::lock_guard lock(m_state_mutex);
    m_result = result;
}

// Hands out a copy, so a reply that arrives later does not change the text the caller is reading.
QVCefScriptResult QVCefBrowserClient::Result()
{
    std::lock_guard lock(m_state_mutex);
    return m_result;
}

bool QVCefBrowserClient::ResultReceived()
{
    std::lock_guard lock(m_state_mutex);
    return m_result.received;
}
