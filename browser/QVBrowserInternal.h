// The browser library's objects, shared by its units: the reference-counted
// base, the typed value cell, lists and dictionaries, the abstract browser,
// the event and JavaScript handler adapters, the memory hooks and the host's
// wait functions.
#pragma once

#include "QVBrowser.h"

#include <cstdint>

class QVBrowserRefCounted {
public:
    virtual ~QVBrowserRefCounted() = default;
    virtual void Destroy() { delete this; }
    void Retain() { ++m_references; }
    void Release()
    {
        if (m_references-- <= 1)
            Destroy();
    }
    uint32_t References() const { return m_references; }

private:
    uint32_t m_references { 1 };
};

// A typed cell: zero-filled is None. Storing first clears what was there.
struct QVBrowserValue {
    QVBrowserValueType type;
    union {
        bool boolean;
        int32_t integer;
        double real;
        char* string;
        QVBrowserList* list;
        QVBrowserDictionary* dictionary;
    };
};

void QVBrowserValueClear(QVBrowserValue& cell);
// Copies a cell (a string as a new copy, a list or dictionary retained);
// false for a type outside the enumeration or a failed copy, leaving the
// target unchanged.
bool QVBrowserValueCopy(const QVBrowserValue& source, QVBrowserValue& target);

struct QVBrowserList final : QVBrowserRefCounted {
    ~QVBrowserList() override;
    QVBrowserValue* cells { nullptr };
    uint32_t count { 0 };
};

struct QVBrowserDictionary final : QVBrowserRefCounted {
    ~QVBrowserDictionary() override;
    QVBrowserValue* cells { nullptr };
    char** keys { nullptr };
    uint32_t capacity { 0 };
    uint32_t count { 0 };
};

bool QVBrowserListSetValue(QVBrowserList* list, uint32_t index, const QVBrowserValue& value);
bool QVBrowserListGetValue(QVBrowserList* list, uint32_t index, QVBrowserValue& r_value);
bool QVBrowserListAppendValue(QVBrowserList* list, const QVBrowserValue& value);
bool QVBrowserDictionarySetValue(
    QVBrowserDictionary* dictionary, const char* key, const QVBrowserValue& value);
bool QVBrowserDictionaryGetValue(
    QVBrowserDictionary* dictionary, const char* key, QVBrowserValue& r_value);

class QVBrowserEventHandler final : public QVBrowserRefCounted {
public:
    QVBrowserEventHandler(QVBrowserRequestCallback callback, void* context)
        : m_callback(callback), m_context(context)
    {
    }
    void OnNavigationBegin(QVBrowser* browser, bool frame, const char* url);
    void OnNavigationComplete(QVBrowser* browser, bool frame, const char* url);
    void OnNavigationFailed(QVBrowser* browser, bool frame, const char* url, const char* error);
    void OnDocumentLoadBegin(QVBrowser* browser, bool frame, const char* url);
    void OnDocumentLoadComplete(QVBrowser* browser, bool frame, const char* url);
    void OnDocumentLoadFailed(QVBrowser* browser, bool frame, const char* url, const char* error);
    void OnNavigationRequestUnhandled(QVBrowser* browser, bool frame, const char* url);
    // Calls the operation that a type and state name; false for a pair that
    // names none.
    bool Deliver(QVBrowser* browser, QVBrowserRequestType type, QVBrowserRequestState state,
        bool frame, const char* url, const char* error);

private:
    void Call(QVBrowser* browser, QVBrowserRequestType type, QVBrowserRequestState state,
        bool frame, const char* url, const char* error);
    QVBrowserRequestCallback m_callback;
    void* m_context;
};

class QVBrowserJavaScriptHandler final : public QVBrowserRefCounted {
public:
    QVBrowserJavaScriptHandler(QVBrowserJavaScriptCallback callback, void* context)
        : m_callback(callback), m_context(context)
    {
    }
    void OnJavaScriptCall(QVBrowser* browser, const char* handler, QVBrowserList* params);

private:
    QVBrowserJavaScriptCallback m_callback;
    void* m_context;
};

// The abstract browser. It holds one reference to each installed adapter.
struct QVBrowser : QVBrowserRefCounted {
    ~QVBrowser() override;
    virtual void SetEventHandler(QVBrowserEventHandler* handler);
    virtual void SetJavaScriptHandler(QVBrowserJavaScriptHandler* handler);
    virtual void* GetNativeLayer() = 0;
    virtual bool GetRect(QVBrowserRect& r_rect) = 0;
    virtual bool SetRect(const QVBrowserRect& rect) = 0;
    virtual bool GetBoolProperty(QVBrowserProperty property, bool& r_value) = 0;
    virtual bool SetBoolProperty(QVBrowserProperty property, bool value) = 0;
    virtual bool GetStringProperty(QVBrowserProperty property, char*& r_value) = 0;
    virtual bool SetStringProperty(QVBrowserProperty property, const char* value) = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool GoToURL(const char* url) = 0;
    virtual bool EvaluateJavaScript(const char* script, char*& r_result) = 0;
    virtual void OnNavigationBegin(bool frame, const char* url);
    virtual void OnNavigationComplete(bool frame, const char* url);
    virtual void OnNavigationFailed(bool frame, const char* url, const char* error);
    virtual void OnDocumentLoadBegin(bool frame, const char* url);
    virtual void OnDocumentLoadComplete(bool frame, const char* url);
    virtual void OnDocumentLoadFailed(bool frame, const char* url, const char* error);
    virtual void OnNavigationRequestUnhandled(bool frame, const char* url);
    virtual void OnJavaScriptCall(const char* handler, QVBrowserList* params);

    QVBrowserEventHandler* EventHandler() const { return m_event_handler; }
    QVBrowserJavaScriptHandler* JavaScriptHandler() const { return m_javascript_handler; }

private:
    QVBrowserEventHandler* m_event_handler { nullptr };
    QVBrowserJavaScriptHandler* m_javascript_handler { nullptr };
};

struct QVBrowserFactory {
    virtual ~QVBrowserFactory() = default;
    virtual bool CreateBrowser(void* display, void* parent_view, QVBrowser*& r_browser) = 0;
};

// One entry of the factory table: its name, its instance once made, and the
// function that makes it.
struct QVBrowserFactoryEntry {
    const char* name;
    QVBrowserFactory* instance;
    bool (*create)(QVBrowserFactory*& r_factory);
};

bool QVBrowserMemoryAllocate(size_t size, void** r_block);
bool QVBrowserMemoryReallocate(void* block, size_t size, void** r_block);
void QVBrowserMemoryDeallocate(void* block);
// A new copy of a C string, freed with QVBrowserStringFree.
char* QVBrowserStringDuplicate(const char* string);
char* QVBrowserStringDuplicate(const char* string, size_t length);

// Runs the host's wait function (true at once when none is installed).
bool QVBrowserLibraryWait();
void QVBrowserLibraryBreakWait();

// Run-loop actions: registered pairs are called on every pass of the
// library's run-loop callback.
void QVBrowserLibraryAddRunloopAction(QVBrowserRunloopCallback callback, void* context);
void QVBrowserLibraryRemoveRunloopAction(QVBrowserRunloopCallback callback, void* context);

// The kit-backed factory's create function (the table's "CEF" entry).
bool QVCefBrowserFactoryCreate(QVBrowserFactory*& r_factory);
