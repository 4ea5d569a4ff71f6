// The library's entry points: memory hooks, the host's wait functions, the
// run-loop actions, the factory table, the handler adapters and the browser
// functions that forward to the abstract browser.
#include "QVBrowserInternal.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Holds the library's process-wide state and the C functions a host calls. Blocks of memory go
// through three replaceable hooks, while strings use malloc and free directly. The host fetches
// one run-loop callback and calls it from its own loop; each call walks a linked list of counted
// callback-and-context pairs. Browsers come from a factory table whose instances are made on first
// use and deleted at finalize. An event passes from the abstract browser to its installed handler,
// which turns it into a type and a state for the host's callback. The globals have no lock, so
// calls that touch them belong on one thread.
bool DefaultAllocate(size_t size, void** r_block)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        return false;
    *r_block = block;
    return true;
}

// On failure the old block stays valid and *r_block is not written, so a caller can keep using the
// array it already had.
bool DefaultReallocate(void* block, size_t size, void** r_block)
{
    // A size of zero is raised to one byte, because realloc with zero may free the block and
    // return null, which would read here as a failure.
    void* grown = std::realloc(block, size == 0 ? 1 : size);
    if (grown == nullptr)
        return false;
    *r_block = grown;
    return true;
}

void DefaultDeallocate(void* block)
{
    std::free(block);
}

// A block is freed by whichever deallocator is installed at that moment, not by the one that
// matched its allocation. The three hooks therefore have to belong together and be in place before
// the first block is allocated.
QVBrowserAllocator g_allocate = DefaultAllocate;
QVBrowserReallocator g_reallocate = DefaultReallocate;
QVBrowserDeallocator g_deallocate = DefaultDeallocate;

QVBrowserWaitFunction g_wait = nullptr;
QVBrowserBreakWaitFunction g_break_wait = nullptr;

// One registered pair. The uses field counts how often the same pair was added, and removed marks
// a node that is no longer called but must stay linked until a walk passes it.
struct RunloopAction {
    QVBrowserRunloopCallback callback;
    void* context;
    uint32_t uses;
    bool removed;
    RunloopAction* next;
};

RunloopAction* g_actions = nullptr;
// Above zero while RunloopCallback is on the stack. Removal looks at it to decide between freeing
// a node at once and only marking it.
int g_runloop_depth = 0;

// Frees a node right away, so it is used only when no walk is running. Walking the links rather
// than the nodes lets the head be unlinked in the same way as a middle node.
void Unlink(RunloopAction* node)
{
    for (RunloopAction** link = &g_actions; *link != nullptr; link = &(*link)->next)
        if (*link == node) {
            *link = node->next;
            QVBrowserMemoryDeallocate(node);
            return;
        }
}

// One pass over the actions. It ignores its argument, since the list is global. A node marked as
// removed is unlinked and freed when the walk reaches it, without being called: if the first
// action removes the third, the third is dropped later in the same pass.
void RunloopCallback(void*)
{
    ++g_runloop_depth;
    RunloopAction** link = &g_actions;
    while (*link != nullptr) {
        RunloopAction* node = *link;
        if (node->removed) {
            *link = node->next;
            QVBrowserMemoryDeallocate(node);
            continue;
        }
        // The callback may add or remove actions. A new one goes in at the head, behind the walk,
        // so it first runs on the next pass. A callback that removes itself only marks its node,
        // which is why node->next can still be read afterwards.
        node->callback(node->context);
        link = &node->next;
    }
    --g_runloop_depth;
}

// The order matters: a request for the default factory takes the first entry that yields an
// instance. The entry with a null name ends the table, and the loops stop on it.
QVBrowserFactoryEntry g_factories[] = {
    { "CEF", nullptr, QVCefBrowserFactoryCreate },
    { nullptr, nullptr, nullptr },
};

// Makes the entry's factory on the first request and hands out the same one afterwards. A failed
// creation is not remembered, so the next request tries again.
bool Instance(QVBrowserFactoryEntry& entry, QVBrowserFactory*& r_factory)
{
    if (entry.instance == nullptr) {
        QVBrowserFactory* made = nullptr;
        if (entry.create == nullptr || !entry.create(made) || made == nullptr)
            return false;
        entry.instance = made;
    }
    r_factory = entry.instance;
    return true;
}

} // namespace

bool QVBrowserMemoryAllocate(size_t size, void** r_block)
{
    return g_allocate(size, r_block);
}

bool QVBrowserMemoryReallocate(void* block, size_t size, void** r_block)
{
    return g_reallocate(block, size, r_block);
}

void QVBrowserMemoryDeallocate(void* block)
{
    if (block != nullptr)
        g_deallocate(block);
}

// Allocates with malloc and not with the host's hook, because QVBrowserStringFree calls free.
// Strings thus stay paired correctly whatever hooks are installed. The extra byte holds the
// terminator, so the source need not be terminated at length. Null in gives null out, which a
// caller can't tell from a failed allocation.
char* QVBrowserStringDuplicate(const char* string, size_t length)
{
    if (string == nullptr)
        return nullptr;
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, string, length);
    copy[length] = 0;
    return copy;
}

char* QVBrowserStringDuplicate(const char* string)
{
    return string == nullptr ? nullptr : QVBrowserStringDuplicate(string, std::strlen(string));
}

bool QVBrowserLibraryWait()
{
    return g_wait == nullptr || g_wait();
}

void QVBrowserLibraryBreakWait()
{
    if (g_break_wait != nullptr)
        g_break_wait();
}

// Adding a pair that is already live only raises its use count, so it still runs once per pass. If
// no memory is left for a new node, the action is silently not registered.
void QVBrowserLibraryAddRunloopAction(QVBrowserRunloopCallback callback, void* context)
{
    // A node marked as removed doesn't match. A pair that is removed and added again during a pass
    // gets a fresh node instead of reviving the one about to be freed.
    for (RunloopAction* node = g_actions; node != nullptr; node = node->next)
        if (!node->removed && node->callback == callback && node->context == context) {
            ++node->uses;
            return;
        }
    void* block;
    if (!QVBrowserMemoryAllocate(sizeof(RunloopAction), &block))
        return;
    auto* node = static_cast<RunloopAction*>(block);
    *node = { callback, context, 1, false, g_actions };
    g_actions = node;
}

// Undoes one add. After two adds of the same pair, the first removal lowers uses from 2 to 1 and
// the action keeps running; the second one ends it. A pair that isn't registered is ignored.
void QVBrowserLibraryRemoveRunloopAction(QVBrowserRunloopCallback callback, void* context)
{
    for (RunloopAction* node = g_actions; node != nullptr; node = node->next)
        if (!node->removed && node->callback == callback && node->context == context) {
            if (--node->uses > 0)
                return;
            // While the actions run, the walk unlinks the node itself.
            if (g_runloop_depth > 0)
                node->removed = true;
            else
                Unlink(node);
            return;
        }
}

// ---- adapters ------------------------------------------------------------

void QVBrowserEventHandler::Call(QVBrowser* browser, QVBrowserRequestType type,
    QVBrowserRequestState state, bool frame, const char* url, const char* error)
{
    if (m_callback != nullptr)
        m_callback(m_context, browser, type, state, frame, url, error);
}

void QVBrowserEventHandler::OnNavigationBegin(QVBrowser* browser, bool frame, const char* url)
{
    Call(browser, kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateBegin, frame, url, nullptr);
}

void QVBrowserEventHandler::OnNavigationComplete(QVBrowser* browser, bool frame, const char* url)
{
    Call(browser, kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateComplete, frame, url,
        nullptr);
}

void QVBrowserEventHandler::OnNavigationFailed(
    QVBrowser* browser, bool frame, const char* url, const char* error)
{
    Call(browser, kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateFailed, frame, url, error);
}

void QVBrowserEventHandler::OnNavigationRequestUnhandled(
    QVBrowser* browser, bool frame, const char* url)
{
    Call(browser, kQVBrowserRequestTypeNavigate, kQVBrowserRequestStateUnhandled, frame, url,
        nullptr);
}

void QVBrowserEventHandler::OnDocumentLoadBegin(QVBrowser* browser, bool frame, const char* url)
{
    Call(browser, kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateBegin, frame, url,
        nullptr);
}

void QVBrowserEventHandler::OnDocumentLoadComplete(QVBrowser* browser, bool frame, const char* url)
{
    Call(browser, kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateComplete, frame, url,
        nullptr);
}

void QVBrowserEventHandler::OnDocumentLoadFailed(
    QVBrowser* browser, bool frame, const char* url, const char* error)
{
    Call(browser, kQVBrowserRequestTypeDocumentLoad, kQVBrowserRequestStateFailed, frame, url,
        error);
}

// Maps a type and state pair back to the matching operation. The error text is passed on only for
// the failed state, and unhandled exists only for navigation: a document load with that state
// returns false and calls nothing.
bool QVBrowserEventHandler::Deliver(QVBrowser* browser, QVBrowserRequestType type,
    QVBrowserRequestState state, bool frame, const char* url, const char* error)
{
    bool navigate = type == kQVBrowserRequestTypeNavigate;
    if (!navigate && type != kQVBrowserRequestTypeDocumentLoad)
        return false;
    switch (state) {
    case kQVBrowserRequestStateBegin:
        navigate ? OnNavigationBegin(browser, frame, url)
                 : OnDocumentLoadBegin(browser, frame, url);
        return true;
    case kQVBrowserRequestStateComplete:
        navigate ? OnNavigationComplete(browser, frame, url)
                 : OnDocumentLoadComplete(browser, frame, url);
        return true;
    case kQVBrowserRequestStateFailed:
        navigate ? OnNavigationFailed(browser, frame, url, error)
                 : OnDocumentLoadFailed(browser, frame, url, error);
        return true;
    case kQVBrowserRequestStateUnhandled:
        if (!navigate)
            return false;
        OnNavigationRequestUnhandled(browser, frame, url);
        return true;
    default:
        return false;
    }
}

void QVBrowserJavaScriptHandler::OnJavaScriptCall(
    QVBrowser* browser, const char* handler, QVBrowserList* params)
{
    if (m_callback != nullptr)
        m_callback(m_context, browser, handler, params);
}

// ---- the abstract browser ------------------------------------------------

QVBrowser::~QVBrowser()
{
    if (m_event_handler != nullptr)
        m_event_handler->Release();
    if (m_javascript_handler != nullptr)
        m_javascript_handler->Release();
}

// Takes over no reference from the caller: it retains for itself, and the caller still owns its
// own.
void QVBrowser::SetEventHandler(QVBrowserEventHandler* handler)
{
    // Retaining before releasing matters when the same handler is set again. If the browser held
    // the only reference, releasing first would destroy the handler that is about to be stored.
    if (handler != nullptr)
        handler->Retain();
    if (m_event_handler != nullptr)
        m_event_handler->Release();
    m_event_handler = handler;
}

void QVBrowser::SetJavaScriptHandler(QVBrowserJavaScriptHandler* handler)
{
    if (handler != nullptr)
        handler->Retain();
    if (m_javascript_handler != nullptr)
        m_javascript_handler->Release();
    m_javascript_handler = handler;
}

// This and the forwarders below add the browser itself as the source of the event, and drop the
// event when no handler is installed.
void QVBrowser::OnNavigationBegin(bool frame, const char* url)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnNavigationBegin(this, frame, url);
}

void QVBrowser::OnNavigationComplete(bool frame, const char* url)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnNavigationComplete(this, frame, url);
}

void QVBrowser::OnNavigationFailed(bool frame, const char* url, const char* error)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnNavigationFailed(this, frame, url, error);
}

void QVBrowser::OnDocumentLoadBegin(bool frame, const char* url)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnDocumentLoadBegin(this, frame, url);
}

void QVBrowser::OnDocumentLoadComplete(bool frame, const char* url)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnDocumentLoadComplete(this, frame, url);
}

void QVBrowser::OnDocumentLoadFailed(bool frame, const char* url, const char* error)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnDocumentLoadFailed(this, frame, url, error);
}

void QVBrowser::OnNavigationRequestUnhandled(bool frame, const char* url)
{
    if (m_event_handler != nullptr)
        m_event_handler->OnNavigationRequestUnhandled(this, frame, url);
}

void QVBrowser::OnJavaScriptCall(const char* handler, QVBrowserList* params)
{
    if (m_javascript_handler != nullptr)
        m_javascript_handler->OnJavaScriptCall(this, handler, params);
}

// ---- exported functions ---------------------------------------------------

extern "C" {

bool QVBrowserLibraryInitialize(void)
{
    return true;
}

// Deletes the factories made so far and clears their slots, so a later QVBrowserFactoryGet makes
// new ones. Factory pointers handed out earlier are dangling after this. The hooks and the
// run-loop actions are left as they are.
void QVBrowserLibraryFinalize(void)
{
    for (QVBrowserFactoryEntry* entry = g_factories; entry->name != nullptr; ++entry)
        if (entry->instance != nullptr) {
            delete entry->instance;
            entry->instance = nullptr;
        }
}

// Null is stored as it is and means that no function is installed, unlike the memory setters
// below, which put the default back.
void QVBrowserLibrarySetWaitFunction(QVBrowserWaitFunction pWait)
{
    g_wait = pWait;
}

void QVBrowserLibrarySetBreakWaitFunction(QVBrowserBreakWaitFunction pBreakWait)
{
    g_break_wait = pBreakWait;
}

// Actions run only when the host calls the function returned here. The context is null because the
// callback reads nothing from it.
bool QVBrowserLibraryGetRunloopCallback(QVBrowserRunloopCallback* rCallback, void** rContext)
{
    if (rCallback == nullptr || rContext == nullptr)
        return false;
    *rCallback = RunloopCallback;
    *rContext = nullptr;
    return true;
}

void QVBrowserLibrarySetAllocator(QVBrowserAllocator pFunction)
{
    g_allocate = pFunction != nullptr ? pFunction : DefaultAllocate;
}

void QVBrowserLibrarySetReallocator(QVBrowserReallocator pFunction)
{
    g_reallocate = pFunction != nullptr ? pFunction : DefaultReallocate;
}

void QVBrowserLibrarySetDeallocator(QVBrowserDeallocator pFunction)
{
    g_deallocate = pFunction != nullptr ? pFunction : DefaultDeallocate;
}

void QVBrowserStringFree(char* pString)
{
    std::free(pString);
}

// A null, empty or "default" name tries the entries in turn and settles for the first that can be
// made. Any other name is matched without regard to case, so "cef" finds "CEF", and a failure
// there does not fall back to another entry. The factory still belongs to the table: it has no
// reference count and lives until QVBrowserLibraryFinalize.
bool QVBrowserFactoryGet(const char* pFactoryId, QVBrowserFactoryRef* rFactory)
{
    if (rFactory == nullptr)
        return false;
    QVBrowserFactory* factory = nullptr;
    if (pFactoryId == nullptr || *pFactoryId == 0 || strcasecmp(pFactoryId, "default") == 0) {
        for (QVBrowserFactoryEntry* entry = g_factories; entry->name != nullptr; ++entry)
            if (Instance(*entry, factory)) {
                *rFactory = factory;
                return true;
            }
        return false;
    }
    for (QVBrowserFactoryEntry* entry = g_factories; entry->name != nullptr; ++entry)
        if (strcasecmp(entry->name, pFactoryId) == 0) {
            if (!Instance(*entry, factory))
                return false;
            *rFactory = factory;
            return true;
        }
    return false;
}

// Writes *rBrowser only on success, and treats a factory that reports success but leaves a null
// browser as a failure.
bool QVBrowserFactoryCreateBrowser(
    QVBrowserFactoryRef pFactory, void* pDisplay, void* pParentView, QVBrowserRef* rBrowser)
{
    if (pFactory == nullptr || rBrowser == nullptr)
        return false;
    QVBrowser* browser = nullptr;
    if (!pFactory->CreateBrowser(pDisplay, pParentView, browser) || browser == nullptr)
        return false;
    *rBrowser = browser;
    return true;
}

// Returns its argument, so a retain can be written inside an assignment. Null passes through.
QVBrowserRef QVBrowserRetain(QVBrowserRef pBrowser)
{
    if (pBrowser != nullptr)
        pBrowser->Retain();
    return pBrowser;
}

void QVBrowserRelease(QVBrowserRef pBrowser)
{
    if (pBrowser != nullptr)
        pBrowser->Release();
}

void* QVBrowserGetNativeLayer(QVBrowserRef pBrowser)
{
    return pBrowser == nullptr ? nullptr : pBrowser->GetNativeLayer();
}

bool QVBrowserGetRect(QVBrowserRef pBrowser, QVBrowserRect* rRect)
{
    return pBrowser != nullptr && rRect != nullptr && pBrowser->GetRect(*rRect);
}

bool QVBrowserSetRect(QVBrowserRef pBrowser, const QVBrowserRect* pRect)
{
    return pBrowser != nullptr && pRect != nullptr && pBrowser->SetRect(*pRect);
}

bool QVBrowserGetBoolProperty(QVBrowserRef pBrowser, QVBrowserProperty pProperty, bool* rValue)
{
    return pBrowser != nullptr && rValue != nullptr
        && pBrowser->GetBoolProperty(pProperty, *rValue);
}

bool QVBrowserSetBoolProperty(QVBrowserRef pBrowser, QVBrowserProperty pProperty, bool pValue)
{
    return pBrowser != nullptr && pBrowser->SetBoolProperty(pProperty, pValue);
}

bool QVBrowserGetStringProperty(QVBrowserRef pBrowser, QVBrowserProperty pProperty, char** rValue)
{
    return pBrowser != nullptr && rValue != nullptr
        && pBrowser->GetStringProperty(pProperty, *rValue);
}

// A null value is passed on to the browser, while QVBrowserGoToURL stops a null address here.
bool QVBrowserSetStringProperty(
    QVBrowserRef pBrowser, QVBrowserProperty pProperty, const char* pValue)
{
    return pBrowser != nullptr && pBrowser->SetStringProperty(pProperty, pValue);
}

bool QVBrowserGoBack(QVBrowserRef pBrowser)
{
    return pBrowser != nullptr && pBrowser->GoBack();
}

bool QVBrowserGoForward(QVBrowserRef pBrowser)
{
    return pBrowser != nullptr && pBrowser->GoForward();
}

bool QVBrowserGoToURL(QVBrowserRef pBrowser, const char* pUrl)
{
    return pBrowser != nullptr && pUrl != nullptr && pBrowser->GoToURL(pUrl);
}

// A place for the result is required even when the caller has no use for it; without one the
// script is not run.
bool QVBrowserEvaluateJavaScript(QVBrowserRef pBrowser, const char* pScript, char** rResult)
{
    return pBrowser != nullptr && pScript != nullptr && rResult != nullptr
        && pBrowser->EvaluateJavaScript(pScript, *rResult);
}

// A null callback uninstalls the handler. The context is only stored and passed back, never freed,
// so the host has to keep it valid for as long as the handler can be called.
bool QVBrowserSetRequestHandler(
    QVBrowserRef pBrowser, QVBrowserRequestCallback pCallback, void* pContext)
{
    if (pBrowser == nullptr)
        return false;
    if (pCallback == nullptr) {
        pBrowser->SetEventHandler(nullptr);
        return true;
    }
    // A new handler starts with one reference. SetEventHandler raises that to two and the Release
    // below returns it to one, leaving the browser as the owner. If the allocation fails, the
    // earlier handler stays installed.
    auto* handler = new (std::nothrow) QVBrowserEventHandler(pCallback, pContext);
    if (handler == nullptr)
        return false;
    pBrowser->SetEventHandler(handler);
    handler->Release();
    return true;
}

bool QVBrowserSetJavaScriptHandler(
    QVBrowserRef pBrowser, QVBrowserJavaScriptCallback pCallback, void* pContext)
{
    if (pBrowser == nullptr)
        return false;
    if (pCallback == nullptr) {
        pBrowser->SetJavaScriptHandler(nullptr);
        return true;
    }
    auto* handler = new (std::nothrow) QVBrowserJavaScriptHandler(pCallback, pContext);
    if (handler == nullptr)
        return false;
    // The same hand-over as for the request handler: the browser retains, then the creating
    // reference is dropped.
    pBrowser->SetJavaScriptHandler(handler);
    handler->Release();
    return true;
}

} // extern "C"
