// Loading externals, their global list and use counts, and the handler lists
// the message path consults.

#include "QVExternals.h"

#include "QVExternalServices.h"
#include "QVSecurity.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

// Every external made since start-up, newest first: a library stays loaded
// until shut-down, so that a later load finds its external again.
QVExternal* s_externals = nullptr;

QVExternalLibraryLoader s_loader = nullptr;

bool IsBareName(QVStringRef name)
{
    uint32_t offset = 0;
    return !QVStringFirstIndexOfChar(name, '/', 0, kQVStringCompareExact, &offset);
}

// A name with a folder loads as given, then as "./name"; a bare name only
// as "./name", in the engine's folder, never the current folder.
QVSLibraryRef LoadLibrary(QVStringRef name)
{
    if (s_loader == nullptr || QVStringGetLength(name) == 0) return nullptr;
    if (!IsBareName(name))
        if (QVSLibraryRef library = s_loader(name)) return library;
    QVAutoString relative;
    if (!QVStringFormat(relative.Out(), "./%@", name)) {
        QVErrorReset();
        return nullptr;
    }
    return s_loader(relative);
}

} // namespace

void QVExternalSetLibraryLoader(QVExternalLibraryLoader loader)
{
    s_loader = loader;
}

namespace {

std::atomic<QVExternalMainThreadPoster> s_mainThreadPoster { nullptr };

} // namespace

void QVExternalSetMainThreadPoster(QVExternalMainThreadPoster poster)
{
    s_mainThreadPoster.store(poster);
}

QVExternalMainThreadPoster QVExternalGetMainThreadPoster()
{
    return s_mainThreadPoster.load();
}

QVExternal::QVExternal(QVSLibraryRef library)
    : m_library(library != nullptr ? static_cast<QVSLibraryRef>(QVValueRetain(library)) : nullptr)
{
}

QVExternal::~QVExternal()
{
    QVValueRelease(m_library);
}

void* QVExternal::Symbol(const char* name) const
{
    if (m_library == nullptr) return nullptr;
    QVAutoString text;
    if (!QVStringCreateWithCString(name, text.Out())) {
        QVErrorReset();
        return nullptr;
    }
    return QVSLibraryLookupSymbol(m_library, text);
}

QVExternal* QVExternalLoad(QVStringRef name)
{
    if (!QVSecurityCanLoadExternals()) return nullptr;
    QVAutoValueRef library(LoadLibrary(name));
    if (library.Get() == nullptr) return nullptr;
    QVExternal* external = s_externals;
    while (external != nullptr && !QVValueIsEqualTo(external->GetLibrary(), library.Get()))
        external = external->m_next;
    if (external == nullptr) {
        // The interface by the symbols the library exports.
        if (QVSLibraryLookupSymbol(library.Get(), QVSTR("QVExternalDescribe")) != nullptr)
            external = QVExternalV1Create(library.Get());
        else if (QVSLibraryLookupSymbol(library.Get(), QVSTR("getXtable")) != nullptr)
            external = QVExternalV0Create(library.Get());
        if (external == nullptr) return nullptr;
        external->m_next = s_externals;
        s_externals = external;
        if (!external->Prepare()) return nullptr;
    }
    if (external->m_useCount == 0 && !external->Initialize()) return nullptr;
    external->m_useCount += 1;
    return external;
}

void QVExternalRelease(QVExternal* external)
{
    if (external == nullptr || external->m_useCount == 0) return;
    external->m_useCount -= 1;
    if (external->m_useCount == 0) external->Finalize();
}

void QVExternalUnloadAll()
{
    while (QVExternal* external = s_externals) {
        s_externals = external->m_next;
        if (external->m_useCount != 0) {
            external->m_useCount = 0;
            external->Finalize();
        }
        delete external;
    }
}

uint32_t QVExternalCountLoaded()
{
    uint32_t count = 0;
    for (QVExternal* external = s_externals; external != nullptr; external = external->m_next)
        count += 1;
    return count;
}

// ---- handler lists --------------------------------------------------------

QVExternalHandlerList::~QVExternalHandlerList()
{
    for (QVExternal* external : externals)
        QVExternalRelease(external);
    for (Entry& entry : entries)
        QVValueRelease(entry.name);
}

bool QVExternalHandlerList::Lookup(QVNameRef name, uint32_t& r_index) const
{
    // The caseless search keys are unique names: their addresses order the
    // entries, arbitrarily but stably for the run.
    auto key = reinterpret_cast<uintptr_t>(QVNameGetCaselessSearchKey(name));
    uint32_t low = 0;
    uint32_t high = uint32_t(entries.size());
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        auto other = reinterpret_cast<uintptr_t>(QVNameGetCaselessSearchKey(entries[middle].name));
        if (key < other) {
            high = middle;
        } else if (key > other) {
            low = middle + 1;
        } else {
            r_index = middle;
            return true;
        }
    }
    r_index = low;
    return false;
}

namespace {

struct Adding {
    QVExternalHandlerList* list;
    uint16_t external;
    std::vector<QVNameRef> added;
};

bool AddHandler(void* context, QVExternalHandlerType, const char* name, uint32_t index)
{
    auto* adding = static_cast<Adding*>(context);
    QVAutoName handler;
    if (!QVNameCreateWithNativeChars(name, uint32_t(strlen(name)), handler.Out())) {
        QVErrorReset();
        return false;
    }
    uint32_t at = 0;
    // The first external loaded, and within one the first entry, wins.
    if (adding->list->Lookup(handler, at)) return true;
    QVExternalHandlerList::Entry entry { handler.Take(), adding->external, uint16_t(index) };
    try {
        adding->list->entries.insert(adding->list->entries.begin() + at, entry);
        adding->added.push_back(entry.name);
    } catch (const std::bad_alloc&) {
        QVValueRelease(entry.name);
        return false;
    }
    return true;
}

} // namespace

bool QVExternalHandlerList::Load(QVStringRef name)
{
    QVExternal* external = QVExternalLoad(name);
    return external != nullptr && Add(external);
}

bool QVExternalHandlerList::Add(QVExternal* external)
{
    if (externals.size() >= 0xFFFF) {
        QVExternalRelease(external);
        return false;
    }
    Adding adding { this, uint16_t(externals.size()), {} };
    external->ListHandlers(AddHandler, &adding);
    try {
        externals.push_back(external);
    } catch (const std::bad_alloc&) {
        for (QVNameRef added : adding.added) {
            uint32_t at = 0;
            if (Lookup(added, at) && entries[at].name == added) {
                QVValueRelease(entries[at].name);
                entries.erase(entries.begin() + at);
            }
        }
        QVExternalRelease(external);
        return false;
    }
    return true;
}

namespace {

bool Join(const std::vector<const char*>& texts, QVStringRef& r_text)
{
    QVAutoString joined;
    if (!QVStringCreateMutable(0, joined.Out())) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i != 0 && !QVStringAppendChar(joined, '\n')) return false;
        if (!QVStringAppendNativeChars(joined, texts[i], uint32_t(strlen(texts[i])))) return false;
    }
    return QVStringCopy(joined, &r_text);
}

} // namespace

bool QVExternalHandlerList::ListExternals(QVStringRef& r_names) const
{
    std::vector<const char*> names;
    for (QVExternal* external : externals)
        names.push_back(external->GetName() != nullptr ? external->GetName() : "");
    return Join(names, r_names);
}

bool QVExternalHandlerList::ListHandlers(QVExternalHandlerType type, QVStringRef& r_names) const
{
    QVAutoString joined;
    if (!QVStringCreateMutable(0, joined.Out())) return false;
    bool first = true;
    for (const Entry& entry : entries) {
        if (externals[entry.external]->GetHandlerType(entry.handler) != type) continue;
        if (!first && !QVStringAppendChar(joined, '\n')) return false;
        if (!QVStringAppend(joined, QVNameGetString(entry.name))) return false;
        first = false;
    }
    return QVStringCopy(joined, &r_names);
}

bool QVExternalHandlerList::HasHandler(QVNameRef name, QVExternalHandlerType type) const
{
    uint32_t at = 0;
    return Lookup(name, at)
        && externals[entries[at].external]->GetHandlerType(entries[at].handler) == type;
}

QVExecStatus QVExternalHandlerList::Handle(
    QVObject* target, QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    if (kind != kQVHandlerKindMessage && kind != kQVHandlerKindFunction)
        return kQVExecStatusNotHandled;
    uint32_t at = 0;
    if (!Lookup(name, at)) return kQVExecStatusNotHandled;
    const Entry& entry = entries[at];
    return externals[entry.external]->Handle(target, kind, entry.handler, parameters);
}

// ---- the seam -------------------------------------------------------------

namespace {

QVExternalHandlerList* CreateList(QVStringRef names)
{
    auto* list = new (std::nothrow) QVExternalHandlerList;
    if (list == nullptr) return nullptr;
    uint32_t length = QVStringGetLength(names);
    uint32_t start = 0;
    while (start <= length) {
        uint32_t end = length;
        uint32_t found = 0;
        if (QVStringFirstIndexOfChar(names, '\n', start, kQVStringCompareExact, &found))
            end = found;
        QVAutoString line;
        if (end > start && QVStringCopySubstring(names, QVRange { start, end - start }, line.Out()))
            list->Load(line);
        QVErrorReset();
        start = end + 1;
    }
    if (list->IsEmpty()) {
        delete list;
        return nullptr;
    }
    return list;
}

void DestroyList(QVExternalHandlerList* list)
{
    delete list;
}

QVExecStatus HandleList(QVExternalHandlerList* list, QVObject* target, QVHandlerKind kind,
    QVNameRef name, QVParameter* parameters)
{
    return list->Handle(target, kind, name, parameters);
}

bool ListOf(const QVExternalHandlerList* list, QVExternalListing what, QVStringRef& r_text)
{
    switch (what) {
    case kQVExternalListCommands:
        return list->ListHandlers(kQVExternalCommand, r_text);
    case kQVExternalListFunctions:
        return list->ListHandlers(kQVExternalFunction, r_text);
    default:
        return list->ListExternals(r_text);
    }
}

const QVExternalServices kServices = { CreateList, DestroyList, HandleList, ListOf };

} // namespace

void QVExternalsInstall()
{
    QVExternalServicesSet(&kServices);
}

void QVExternalsFinalize()
{
    QVExternalServicesSet(nullptr);
    QVExternalV0Finalize();
    QVExternalUnloadAll();
}
