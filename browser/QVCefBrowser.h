// The kit-backed browser: the kit's binding (its library in the engine's
// Externals/CEF folder, every entry point resolved by name), the browser
// over a kit browser, the client the kit calls back on its own thread, and
// the hand-over of events to the host's main thread.
#pragma once

#include "CefKit.h"
#include "QVBrowserInternal.h"

#include <atomic>
#include <mutex>
#include <set>
#include <map>
#include <string>

// ---- the kit's binding -----------------------------------------------------

struct QVCefKit {
    decltype(&cef_string_utf16_clear) string_utf16_clear;
    decltype(&cef_string_utf16_cmp) string_utf16_cmp;
    decltype(&cef_string_utf8_to_utf16) string_utf8_to_utf16;
    decltype(&cef_string_utf16_to_utf8) string_utf16_to_utf8;
    decltype(&cef_string_utf8_clear) string_utf8_clear;
    decltype(&cef_string_userfree_utf16_free) string_userfree_utf16_free;
    decltype(&cef_string_list_alloc) string_list_alloc;
    decltype(&cef_string_list_size) string_list_size;
    decltype(&cef_string_list_value) string_list_value;
    decltype(&cef_string_list_free) string_list_free;
    decltype(&cef_string_multimap_alloc) string_multimap_alloc;
    decltype(&cef_string_multimap_size) string_multimap_size;
    decltype(&cef_string_multimap_key) string_multimap_key;
    decltype(&cef_string_multimap_value) string_multimap_value;
    decltype(&cef_string_multimap_append) string_multimap_append;
    decltype(&cef_string_multimap_free) string_multimap_free;
    decltype(&cef_list_value_create) list_value_create;
    decltype(&cef_process_message_create) process_message_create;
    decltype(&cef_parse_url) parse_url;
    decltype(&cef_create_new_temp_directory) create_new_temp_directory;
    decltype(&cef_delete_file) delete_file;
    decltype(&cef_execute_process) execute_process;
    decltype(&cef_initialize) initialize;
    decltype(&cef_shutdown) shutdown;
    decltype(&cef_browser_host_create_browser) browser_host_create_browser;
};

// The bound kit, valid while the binding holds.
const QVCefKit& QVCefKitEntries();
// Binds Externals/CEF/libcef.so in the program's folder (or the folder the
// tests name); false when it does not load or lacks any entry point.
bool QVCefLibraryBind();
bool QVCefLibraryLoad(const std::string& path);
// Takes the entry points from a lookup instead of a library, for programs
// that link the kit's values themselves.
void QVCefLibraryBindEntries(void* (*lookup)(const char* name));
// The folder of the bound kit, as the engine's library loader found it.
bool QVCefGetLibraryFolder(std::string& r_folder);
bool QVCefInitialize();
void QVCefShutdown();
// Where the binding looks for Externals/CEF; empty for the program's folder.
void QVCefSetProgramFolder(const std::string& folder);
// Whether the process is aware of display density; the page-side processes
// are told so by a switch.
bool QVCefIsProcessDpiAware();
void QVCefSetProcessDpiAware(bool aware);

void QVCefRuntimeAcquire();
void QVCefRuntimeRelease();
bool QVCefRuntimeReady();

// Text conversions through the kit.
std::string QVCefToUtf8(const cef_string_t* string);
void QVCefFromUtf8(const std::string& text, cef_string_t* r_string);
std::string QVCefTakeUserFree(cef_string_userfree_t string);

// Kit lists and dictionaries as browser lists and dictionaries; false for a
// null, binary or invalid element anywhere in them.
bool QVCefListToBrowserList(cef_list_value_t* list, QVBrowserList*& r_list);
bool QVCefDictionaryToBrowserDictionary(
    cef_dictionary_value_t* dictionary, QVBrowserDictionary*& r_dictionary);

// ---- the browser -----------------------------------------------------------

// The last result of a script evaluation or a source request.
struct QVCefScriptResult {
    bool received { false };
    bool success { false };
    cef_value_type_t type { VTYPE_INVALID };
    std::string text;
    int32_t integer { 0 };
};

class QVCefBrowserClient;
class QVCefBrowserBase;

// An event or a handler call on its way from a kit thread to the main
// thread: it owns its texts and the list's one reference.
struct QVCefEvent {
    QVCefBrowserBase* browser;
    bool script;
    QVBrowserRequestType type;
    QVBrowserRequestState state;
    bool frame;
    char* url;
    char* error;
    char* handler;
    QVBrowserList* params;
};

// Frees an event without delivering it.
void QVCefEventFree(QVCefEvent* event);
// Delivers an event on the main thread to the handler its browser has now,
// then frees it.
void QVCefEventDeliver(QVCefEvent* event);

// Makes the browser object of the platform the program runs on, for a
// parent view; the kit's own browser when none is installed.
using QVCefBrowserMaker = QVCefBrowserBase* (*)(void* display, void* parent_view);
void QVCefSetBrowserMaker(QVCefBrowserMaker maker);
QVCefBrowserBase* QVCefMakeBrowser(void* display, void* parent_view);

// The texts of the credential prompt.
struct QVCefAuthDialogTexts {
    std::string title;
    std::string message;
    std::string realm;
    std::string security;
    std::string user_label;
    std::string password_label;
    std::string log_in;
    std::string cancel;
};

// Builds the prompt's texts for a request to a URL; false when the URL does
// not parse or its port is not a whole decimal number.
bool QVCefAuthDialogPrepare(const std::string& url, const std::string& host_name,
    const std::string& realm, int scheme_index, QVCefAuthDialogTexts& r_texts);

// Shows the credential prompt and answers it; the program's display
// installs one. Without one no credentials are given.
using QVCefCredentialsPrompt = bool (*)(
    void* parent, const QVCefAuthDialogTexts& texts, std::string& r_user, std::string& r_password);
void QVCefSetCredentialsPrompt(QVCefCredentialsPrompt prompt);

class QVCefBrowserBase : public QVBrowser {
public:
    explicit QVCefBrowserBase(void* parent_view);
    ~QVCefBrowserBase() override;

    bool CreateBrowser();
    void Destroy() override;

    void* GetNativeLayer() override;
    bool GetRect(QVBrowserRect& r_rect) override;
    bool SetRect(const QVBrowserRect& rect) override;
    bool GetBoolProperty(QVBrowserProperty property, bool& r_value) override;
    bool SetBoolProperty(QVBrowserProperty property, bool value) override;
    bool GetStringProperty(QVBrowserProperty property, char*& r_value) override;
    bool SetStringProperty(QVBrowserProperty property, const char* value) override;
    bool GoBack() override;
    bool GoForward() override;
    bool GoToURL(const char* url) override;
    bool EvaluateJavaScript(const char* script, char*& r_result) override;

    // Posted to the main thread and delivered there to the handler that is
    // installed at delivery.
    void OnNavigationBegin(bool frame, const char* url) override;
    void OnNavigationComplete(bool frame, const char* url) override;
    void OnNavigationFailed(bool frame, const char* url, const char* error) override;
    void OnDocumentLoadBegin(bool frame, const char* url) override;
    void OnDocumentLoadComplete(bool frame, const char* url) override;
    void OnDocumentLoadFailed(bool frame, const char* url, const char* error) override;
    void OnNavigationRequestUnhandled(bool frame, const char* url) override;
    void OnJavaScriptCall(const char* handler, QVBrowserList* params) override;

    bool GetEnableContextMenu() const { return m_context_menu.load(); }
    std::string UserAgent();
    // Asks the user for a site's credentials; false when the prompt's texts
    // could not be made. This one asks the installed prompt.
    virtual bool PlatformGetAuthCredentials(bool proxy, const std::string& url, const std::string& host,
        const std::string& realm, int scheme, std::string& r_user, std::string& r_password);
    void SyncJavaScriptHandlers();
    void OnCefBrowserCreated(cef_browser_t* browser);
    void OnCefBrowserClosed(cef_browser_t* browser);

    // The kit browser's view as pixels (0xAARRGGBB), for snapshots.
    bool Snapshot(cef_snapshot_t& r_snapshot);

protected:
    // Fills the kit's window-creation record: a visible child of the parent
    // view, 1 by 1 at its origin, which the host sizes afterwards.
    virtual void PlatformConfigureWindowInfo(cef_window_info_t& r_info);
    void* ParentView() const { return m_parent_view; }
    // Hands a made event to the main thread; false when it could not, and
    // the caller frees it. This one queues it for the library's run-loop
    // action and the waits.
    virtual bool HandOver(QVCefEvent* event);

private:
    bool Post(QVBrowserRequestType type, QVBrowserRequestState state, bool frame, const char* url,
        const char* error);
    bool SendMessageAndWait(cef_process_message_t* message);
    bool ResultText(std::string& r_text);
    bool Evaluate(const std::string& script, std::string& r_text);
    bool ScrollbarEnabled(const char* path);
    void SetScrollbarEnabled(const char* path, bool enabled);
    bool SetHtmlText(const char* text);
    bool SetJavaScriptHandlers(const char* text);
    cef_frame_t* MainFrame();
    cef_browser_host_t* Host();

    void* m_parent_view;
    std::mutex m_browser_mutex;
    cef_browser_t* m_browser { nullptr };
    QVCefBrowserClient* m_client { nullptr };
    std::mutex m_agent_mutex;
    std::string m_user_agent;
    std::string m_handler_text;
    bool m_handler_text_set { false };
    std::mutex m_handlers_mutex;
    cef_list_value_t* m_handlers { nullptr };
    std::atomic<bool> m_context_menu { false };
    bool m_new_windows { false };
};

// The client of one kit browser; its six interfaces share one count.
class QVCefBrowserClient {
public:
    explicit QVCefBrowserClient(QVCefBrowserBase* owner);
    // A new kit reference to the client interface.
    cef_client_t* Client();
    void AddRef() { m_references.fetch_add(1); }
    void Release();
    // The owner goes: every later notification is ignored.
    void Disown();

    void IgnoreUrl(const std::string& url);
    void ClearResult();
    void StoreResult(const QVCefScriptResult& result);
    QVCefScriptResult Result();
    bool ResultReceived();

    struct Parts;

private:
    friend struct QVCefClientCallbacks;
    ~QVCefBrowserClient();
    bool Ignored(const std::string& url);

    std::atomic<int> m_references { 1 };
    std::recursive_mutex m_owner_mutex;
    QVCefBrowserBase* m_owner;
    std::atomic<int> m_first_browser { 0 };
    std::atomic<int> m_new_window_browser { 0 };
    std::mutex m_state_mutex;
    QVCefScriptResult m_result;
    struct LoadError {
        std::string url;
        std::string text;
        int code;
    };
    std::map<int64_t, LoadError> m_load_errors;
    std::set<std::string> m_ignored;
    std::string m_last_request_url;
    Parts* m_parts;
};

// The event queue to the main thread: drained by the library's run-loop
// action and by every wait.
void QVCefDrainEvents();
