// Native libraries that add commands and functions to scripts: one
// QVExternal per loaded library, shared by every handler list that names
// it, and the handler lists of stacks and of the dispatcher that map
// handler names to the external and handler that implement them.
#pragma once

#include "QVObject.h"

#include "QVString.h"
#include "QVSystem.h"

#include <stdint.h>

#include <vector>

class QVParameter;

// Handler types across the interface: commands (and messages), functions.
enum QVExternalHandlerType : uint32_t {
    kQVExternalCommand = 1,
    kQVExternalFunction = 2,
};

class QVExternal {
public:
    // Called once per handler with its type, its name as the library gives
    // it and its index; false stops the listing.
    typedef bool (*ListCallback)(
        void* context, QVExternalHandlerType type, const char* name, uint32_t index);

    explicit QVExternal(QVSLibraryRef library);
    virtual ~QVExternal();
    QVExternal(const QVExternal&) = delete;
    QVExternal& operator=(const QVExternal&) = delete;

    virtual const char* GetName() const = 0;
    virtual QVExternalHandlerType GetHandlerType(uint32_t index) const = 0;
    virtual bool ListHandlers(ListCallback callback, void* context) const = 0;
    // Runs one handler: 1 handled, 0 error (recorded), 8 passed, 10 not
    // handled.
    virtual QVExecStatus Handle(
        QVObject* target, QVHandlerKind kind, uint32_t index, QVParameter* parameters)
        = 0;
    // Binds the library's entry points; false refuses it.
    virtual bool Prepare() = 0;
    // At the first use, and after the last.
    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;

    QVSLibraryRef GetLibrary() const { return m_library; }
    void* Symbol(const char* name) const;

    // The global list's link and the number of lists holding the external.
    QVExternal* m_next { nullptr };
    uint32_t m_useCount { 0 };

private:
    QVSLibraryRef m_library { nullptr };
};

// The runtime's library loader: a new reference, or null quietly.
typedef QVSLibraryRef (*QVExternalLibraryLoader)(QVStringRef path);
void QVExternalSetLibraryLoader(QVExternalLibraryLoader loader);

// The runtime's notification queue, which runs a callback on the main
// thread: wait (until it ran or was cancelled), at the event wait's safe
// point, and whether the callback takes a cancel flag. Any thread; false
// when it cannot be queued. Unset, nothing is queued.
typedef bool (*QVExternalMainThreadPoster)(
    void* callback, void* context, bool wait, bool at_safe_point, bool cancellable);
void QVExternalSetMainThreadPoster(QVExternalMainThreadPoster poster);
QVExternalMainThreadPoster QVExternalGetMainThreadPoster();

// Loads the library by path (a bare name that fails is tried again as
// "./name", in the engine's folder): a used external, or null.
QVExternal* QVExternalLoad(QVStringRef name);
void QVExternalRelease(QVExternal* external);
// Engine shut-down: every external made since start-up, its library with it.
void QVExternalUnloadAll();
// How many externals the global list holds (tests).
uint32_t QVExternalCountLoaded();

struct QVExternalHandlerList {
    struct Entry {
        QVNameRef name;
        uint16_t external;
        uint16_t handler;
    };

    QVExternalHandlerList() = default;
    ~QVExternalHandlerList();
    QVExternalHandlerList(const QVExternalHandlerList&) = delete;
    QVExternalHandlerList& operator=(const QVExternalHandlerList&) = delete;

    bool Load(QVStringRef name);
    // Appends an external the caller used once, and its handlers; on
    // failure the use is given back.
    bool Add(QVExternal* external);
    bool IsEmpty() const { return entries.empty(); }
    bool ListExternals(QVStringRef& r_names) const;
    bool ListHandlers(QVExternalHandlerType type, QVStringRef& r_names) const;
    bool HasHandler(QVNameRef name, QVExternalHandlerType type) const;
    QVExecStatus Handle(
        QVObject* target, QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    // The entry's index when found, else false with the insertion point.
    bool Lookup(QVNameRef name, uint32_t& r_index) const;

    std::vector<QVExternal*> externals;
    std::vector<Entry> entries;
};

// The two interfaces' externals, for the loader's choice by symbol.
QVExternal* QVExternalV0Create(QVSLibraryRef library);
QVExternal* QVExternalV1Create(QVSLibraryRef library);
// An external of the older interface over a handler table of its own, with
// no library behind it (the fuzz target's), used once.
struct QVExternalV0Entry;
QVExternal* QVExternalV0CreateWithTable(const char* name, QVExternalV0Entry* table);
// Drops what the older interface keeps for stacks (their idle functions).
void QVExternalV0Finalize();
// The value interface's table, as a library's initialiser receives it.
struct QVExternalInterface;
const QVExternalInterface* QVExternalV1GetInterface();

// Fills the object tree's externals seam; and clears it, unloading every
// external, at shut-down.
void QVExternalsInstall();
void QVExternalsFinalize();
