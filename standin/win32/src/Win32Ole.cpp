// Data transfer for the stand-in: moveable global memory blocks that know
// their size, the clipboard format names registered from 0xC000 on, media
// release, and the process's OLE clipboard with its test control.

#include "QVWin32Testing.h"
#include "Win32X11Clipboard.h"
#include "objidl.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// A global block: its bytes follow the record, and the handle is the record.
struct GlobalBlock {
    // The byte count asked for, without the record. GlobalSize answers it.
    SIZE_T size;
    // Only a count: the block never moves, so each lock gives the same pointer.
    UINT locks;
};

// A plain cast with no check, so callers deal with null before they use the result.
GlobalBlock* BlockOf(HGLOBAL memory)
{
    return static_cast<GlobalBlock*>(memory);
}

// Registered names keep their first spelling; the id is 0xC000 + index.
constexpr UINT kFirstRegisteredFormat = 0xC000;
// Ids must fit the 16 bits of a CLIPFORMAT, which leaves 16384 names from 0xC000 to 0xFFFF.
constexpr UINT kLastRegisteredFormat = 0xFFFF;
// Held by both functions that use the names, for as long as they work with a reference into the
// list.
std::mutex s_formatsLock;
// Built at the first call, so registering works even during static initialisation. Names are only
// appended, which keeps each id valid.
std::vector<std::u16string>& RegisteredNames()
{
    static std::vector<std::u16string> s_names;
    return s_names;
}

// Compares whole names with Unicode case folding, so "HTML Format" and "html format" share one id.
bool SameNameCaseless(const std::u16string& name, LPCWSTR other)
{
    return u_strcasecmp(reinterpret_cast<const UChar*>(name.c_str()), reinterpret_cast<const UChar*>(other),
               U_FOLD_CASE_DEFAULT)
        == 0;
}

// What the process's clipboard holds: a data object and whether this process
// set it (another program's is never "current"). On a display the data
// object is this process's while it owns the selection; another client's
// contents are read from the selection when asked for.
struct ClipboardState {
    // An owned reference, or null when nothing is held. Change it through ClipboardReplace, which
    // keeps the counts right.
    IDataObject* data_object { nullptr };
    bool set_here { false };
    // Counts OleSetClipboard calls that succeeded, including those that empty the clipboard.
    unsigned set_count { 0 };
};
ClipboardState s_clipboard;

// The new object gains its reference before the old one loses its own, so passing the object
// already held can't destroy it. The old one is released last, when the state is complete, because
// its destructor may run then. A null object is never marked as set here, so set_here implies a
// non-null data_object.
void ClipboardReplace(IDataObject* data_object, bool set_here)
{
    if (data_object != nullptr) data_object->AddRef();
    IDataObject* previous = s_clipboard.data_object;
    s_clipboard.data_object = data_object;
    s_clipboard.set_here = set_here && data_object != nullptr;
    if (previous != nullptr) previous->Release();
}

// The counted single interface of the stand-in's own COM objects, made with
// one reference.
template<typename Interface, const IID* kInterfaceId> class Counted : public Interface {
public:
    // Virtual because Release deletes through this base, and the derived destructors free the
    // entries or release an owner.
    virtual ~Counted() = default;
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        *r_object = nullptr;
        // Answers for IUnknown and the one named interface. On refusal the caller's pointer has
        // already been set to null.
        if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, kInterfaceId)) return E_NOINTERFACE;
        *r_object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

private:
    // The creator owns this first reference. Code that stores the object elsewhere adds its own.
    ULONG m_references { 1 };
};

// The formats a flushed clipboard keeps: a copy of each one the data object
// offered in global memory, answered the same way to anyone who asks.
class FlushedDataObject final : public Counted<IDataObject, &IID_IDataObject> {
public:
    struct Entry {
        FORMATETC format;
        std::vector<uint8_t> bytes;
    };
    explicit FlushedDataObject(std::vector<Entry> entries)
        : m_entries(std::move(entries))
    {
    }
    // Entries built from bare format ids get the content aspect, index -1 for the whole of the
    // data, and global memory as their only medium.
    explicit FlushedDataObject(const std::vector<win32::ClipboardFormatBytes>& formats)
    {
        for (const win32::ClipboardFormatBytes& entry : formats)
            m_entries.push_back(
                { FORMATETC { CLIPFORMAT(entry.format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL }, entry.bytes });
    }
    // Formats whose bytes come from the fetch the first time each is asked
    // for.
    FlushedDataObject(const std::vector<unsigned>& formats, win32::FormatFetch fetch)
        : m_fetch(std::move(fetch))
    {
        for (unsigned format : formats)
            m_entries.push_back({ FORMATETC { CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL }, {} });
        // Runs parallel to m_entries, one state for each entry. The other constructors leave both
        // it and m_fetch empty, and GetData then doesn't look at it.
        m_fetched.assign(m_entries.size(), Fetched::NotYet);
    }
    // Each call hands out a fresh global block with a copy of the bytes, so the caller may change
    // or free it without touching the stored entry.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) override
    {
        const Entry* entry = Find(format);
        if (entry == nullptr || r_medium == nullptr) return DV_E_FORMATETC;
        if (m_fetch) {
            // Find returns a pointer into m_entries, so subtracting the start of the vector gives
            // the index that m_fetched shares.
            const size_t index = size_t(entry - m_entries.data());
            if (m_fetched[index] == Fetched::NotYet) {
                // The bytes land in the entry that the pointer already refers to, so the copy
                // below sees them.
                const bool got = m_fetch(entry->format.cfFormat, m_entries[index].bytes);
                // A refusal is remembered as well: this object asks the fetch at most once for
                // each entry.
                m_fetched[index] = got ? Fetched::Got : Fetched::Refused;
            }
            if (m_fetched[index] == Fetched::Refused) return DV_E_FORMATETC;
        }
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, entry->bytes.size());
        if (memory == nullptr) return E_OUTOFMEMORY;
        // An empty vector may give a null data pointer, so nothing is copied then. The block is
        // still valid, with size 0.
        if (!entry->bytes.empty()) memcpy(GlobalLock(memory), entry->bytes.data(), entry->bytes.size());
        GlobalUnlock(memory);
        r_medium->tymed = TYMED_HGLOBAL;
        r_medium->hGlobal = memory;
        // With no release object, ReleaseStgMedium frees the block itself, so the caller owns the
        // memory.
        r_medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_TYMED; }
    // Doesn't run the fetch. A deferred format can therefore be reported as present and still be
    // refused by GetData.
    HRESULT QueryGetData(FORMATETC* format) override { return Find(format) != nullptr ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* r_format) override
    {
        if (format == nullptr || r_format == nullptr) return E_INVALIDARG;
        *r_format = *format;
        // The data doesn't depend on a target device, so the canonical form is the same format
        // without one.
        r_format->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Defined after FlushedEnumerator, which it creates and which in turn needs this class to be
    // complete.
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** r_enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** r_enumerator) override
    {
        if (r_enumerator != nullptr) *r_enumerator = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    // Matches on the clipboard format and requires the global memory bit among the media accepted.
    // The aspect and index are not compared, and the first match wins.
    const Entry* Find(const FORMATETC* format) const
    {
        if (format == nullptr || (format->tymed & TYMED_HGLOBAL) == 0) return nullptr;
        for (const Entry& entry : m_entries)
            if (entry.format.cfFormat == format->cfFormat) return &entry;
        return nullptr;
    }
    enum class Fetched : uint8_t { NotYet, Got, Refused };
    // The list is fixed after construction. Only the bytes inside an entry change, when a deferred
    // format is fetched.
    std::vector<Entry> m_entries;
    win32::FormatFetch m_fetch;
    std::vector<Fetched> m_fetched;
};

class FlushedEnumerator final : public Counted<IEnumFORMATETC, &IID_IEnumFORMATETC> {
public:
    FlushedEnumerator(FlushedDataObject* owner, size_t next)
        : m_owner(owner)
        , m_next(next)
    {
        // The enumerator reads the owner's list directly, so it keeps the owner alive until its
        // own destructor.
        m_owner->AddRef();
    }
    // Copies up to count formats and moves on. With two entries left, asking for three gives two
    // and S_FALSE. A null array gives none and doesn't move the position.
    HRESULT Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched) override
    {
        ULONG fetched = 0;
        const auto& entries = m_owner->Entries();
        while (r_formats != nullptr && fetched < count && m_next < entries.size())
            r_formats[fetched++] = entries[m_next++].format;
        if (r_fetched != nullptr) *r_fetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The position may pass the end. Next compares with "less than", so it then gives nothing
        // until Reset.
        m_next += count;
        return m_next <= m_owner->Entries().size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** r_clone) override
    {
        if (r_clone == nullptr) return E_INVALIDARG;
        *r_clone = new (std::nothrow) FlushedEnumerator(m_owner, m_next);
        return *r_clone != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    ~FlushedEnumerator() override { m_owner->Release(); }

private:
    FlushedDataObject* m_owner;
    size_t m_next;
};

HRESULT FlushedDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** r_enumerator)
{
    if (r_enumerator == nullptr) return E_INVALIDARG;
    *r_enumerator = nullptr;
    // Only the formats that can be read are listed. There is no list for the set direction, as
    // SetData isn't supported.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *r_enumerator = new (std::nothrow) FlushedEnumerator(this, 0);
    return *r_enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The bytes of one format of a data object in global memory, or false.
bool ReadFormat(IDataObject* data_object, const FORMATETC& offered, std::vector<uint8_t>& r_bytes)
{
    // An object may offer several media for a format. The copy asks for global memory alone, so
    // the answer can be read as a block.
    FORMATETC format = offered;
    format.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium {};
    if (data_object->GetData(&format, &medium) != S_OK) return false;
    bool read = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const SIZE_T size = GlobalSize(medium.hGlobal);
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
        if (bytes != nullptr) {
            r_bytes.assign(bytes, bytes + size);
            GlobalUnlock(medium.hGlobal);
            read = true;
        }
    }
    // Runs whether or not the bytes were read, because a successful GetData hands the medium to
    // this function.
    ReleaseStgMedium(&medium);
    return read;
}

// Every format the data object offers in global memory, read at once.
bool ReadAllFormats(IDataObject* data_object, std::vector<FlushedDataObject::Entry>& r_entries)
{
    // False means that the formats couldn't be listed. A format that can't be read as global
    // memory is left out, so true with no entries is possible.
    r_entries.clear();
    IEnumFORMATETC* formats = nullptr;
    if (data_object->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) return false;
    FORMATETC format {};
    ULONG fetched = 0;
    // Asks for one format at a time and stops at the first answer that isn't exactly one.
    while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
        FlushedDataObject::Entry entry { format, {} };
        // The stored entry describes the copy: global memory, and no pointer to the source's
        // device data.
        entry.format.ptd = nullptr;
        entry.format.tymed = TYMED_HGLOBAL;
        if (ReadFormat(data_object, format, entry.bytes)) r_entries.push_back(std::move(entry));
    }
    formats->Release();
    return true;
}

// Puts the data object's formats on the display's selection.
bool PublishOnDisplay(IDataObject* data_object)
{
    if (data_object == nullptr) {
        // Setting a null object means an empty clipboard, so the selection is given up and not
        // published empty.
        win32::X11ClipboardRelease();
        return true;
    }
    // All bytes are read and converted now, so later requests from other clients don't call the
    // data object.
    std::vector<win32::ClipboardFormatBytes> formats;
    return win32::ReadDataObjectFormats(data_object, formats)
        && win32::X11ClipboardPublish(win32::TargetsOfFormats(formats));
}

// set_here alone isn't enough on a display: another client can take the selection without this
// state changing. Without a display there is no such rival, and the flag decides.
bool OwnedHere()
{
    return s_clipboard.set_here && (!win32::X11ClipboardActive() || win32::X11ClipboardOwned());
}

} // namespace

// One allocation holds the record and the bytes, so a request for 100 bytes takes
// sizeof(GlobalBlock) + 100. Of the flags, only GMEM_ZEROINIT has an effect; without it the bytes
// are uninitialised.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes)
{
    void* block = malloc(sizeof(GlobalBlock) + bytes);
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* record = static_cast<GlobalBlock*>(block);
    record->size = bytes;
    record->locks = 0;
    if ((flags & GMEM_ZEROINIT) != 0) memset(record + 1, 0, bytes);
    return record;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory)
{
    if (memory == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    BlockOf(memory)->locks++;
    // Steps over the record to the first byte of data. This pointer isn't the handle and mustn't
    // be given to GlobalFree.
    return BlockOf(memory) + 1;
}

// TRUE means that the block is still locked. After two locks, the first unlock answers TRUE and
// the second FALSE; a further one also answers FALSE and leaves the count at zero.
BOOL WINAPI GlobalUnlock(HGLOBAL memory)
{
    if (memory == nullptr || BlockOf(memory)->locks == 0) return FALSE;
    return --BlockOf(memory)->locks != 0;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory)
{
    return memory != nullptr ? BlockOf(memory)->size : 0;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
{
    // Frees the record and its bytes together, whatever the lock count. A null handle is harmless,
    // as free ignores it.
    free(memory);
    return nullptr;
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR name)
{
    // Zero is never a registered id, so it serves as the failure answer here and when the range is
    // full.
    if (name == nullptr || name[0] == 0) return 0;
    std::lock_guard<std::mutex> guard(s_formatsLock);
    auto& names = RegisteredNames();
    for (size_t index = 0; index < names.size(); index++)
        if (SameNameCaseless(names[index], name)) return kFirstRegisteredFormat + UINT(index);
    // With 16384 names the next id would be 0x10000, which is over the limit, so the name is
    // refused.
    if (kFirstRegisteredFormat + names.size() > kLastRegisteredFormat) return 0;
    names.emplace_back(name);
    return kFirstRegisteredFormat + UINT(names.size() - 1);
}

// Only registered formats have names here. The standard ones lie below 0xC000 and answer 0, which
// FormatName turns into an empty string.
int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR r_name, int count)
{
    std::lock_guard<std::mutex> guard(s_formatsLock);
    const auto& names = RegisteredNames();
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size() || r_name == nullptr
        || count <= 0)
        return 0;
    const std::u16string& name = names[format - kFirstRegisteredFormat];
    // One unit of count is kept for the zero. "PNG" with a count of 3 stores "PN" and answers 2.
    const size_t stored = name.size() < size_t(count - 1) ? name.size() : size_t(count - 1);
    memcpy(r_name, name.data(), stored * sizeof(WCHAR));
    r_name[stored] = 0;
    return int(stored);
}

void WINAPI ReleaseStgMedium(STGMEDIUM* medium)
{
    if (medium == nullptr) return;
    // A release object takes precedence: it owns the data, so freeing the handle as well would
    // release it twice.
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr) {
        GlobalFree(medium->hGlobal);
    } else if (medium->tymed == TYMED_ISTREAM && medium->pstm != nullptr) {
        medium->pstm->Release();
    }
    // Clearing the fields makes a second call on the same medium do nothing. The handle and the
    // stream pointer share a union, so one assignment clears both.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

HRESULT WINAPI OleSetClipboard(IDataObject* data_object)
{
    // Publishing comes first, so a failure leaves the held object and the count as they were.
    if (win32::X11ClipboardActive() && !PublishOnDisplay(data_object)) return CLIPBRD_E_CANT_OPEN;
    ClipboardReplace(data_object, true);
    s_clipboard.set_count++;
    return S_OK;
}

// Gives the caller one reference in each case: a new object for another client's selection, the
// held object, or a new one without formats. New objects already carry that reference; the held
// one needs an AddRef.
HRESULT WINAPI OleGetClipboard(IDataObject** r_data_object)
{
    if (r_data_object == nullptr) return E_INVALIDARG;
    if (win32::X11ClipboardActive() && !OwnedHere()) {
        // Another client's: the targets its selection offers, each read when
        // asked for.
        std::vector<std::string> targets;
        // When the targets can't be read, the caller gets an object with no formats and not an
        // error.
        if (!win32::X11ClipboardTargets(targets)) targets.clear();
        IDataObject* foreign = win32::CreateSelectionDataObject(targets);
        if (foreign == nullptr) return E_OUTOFMEMORY;
        *r_data_object = foreign;
        return S_OK;
    }
    *r_data_object = s_clipboard.data_object;
    if (*r_data_object == nullptr) {
        // An empty clipboard still answers a data object, one without formats.
        auto* empty = new (std::nothrow) FlushedDataObject(std::vector<FlushedDataObject::Entry> {});
        if (empty == nullptr) return E_OUTOFMEMORY;
        *r_data_object = empty;
        return S_OK;
    }
    (*r_data_object)->AddRef();
    return S_OK;
}

// Compares object pointers, so an equal copy doesn't count. After a flush the original is no
// longer current.
HRESULT WINAPI OleIsCurrentClipboard(IDataObject* data_object)
{
    return data_object != nullptr && OwnedHere() && s_clipboard.data_object == data_object ? S_OK : S_FALSE;
}

HRESULT WINAPI OleFlushClipboard(void)
{
    // On a display the selection is served from a copy already, for as long
    // as the process runs.
    if (!s_clipboard.set_here) return S_OK;
    // set_here guarantees an object to read. Its formats are copied before it is replaced, so a
    // failure here keeps the original on the clipboard.
    std::vector<FlushedDataObject::Entry> entries;
    if (!ReadAllFormats(s_clipboard.data_object, entries)) return E_FAIL;
    auto* flushed = new (std::nothrow) FlushedDataObject(std::move(entries));
    if (flushed == nullptr) return E_OUTOFMEMORY;
    // Marked as not set here, so OleIsCurrentClipboard answers S_FALSE afterwards.
    ClipboardReplace(flushed, false);
    // ClipboardReplace took its own reference, so the one from creation is given back.
    flushed->Release();
    return S_OK;
}

// Places an object as if it came from elsewhere: it is never current, isn't published on a display
// and doesn't raise the set count.
void QVWin32TestPlaceClipboard(IDataObject* data_object)
{
    ClipboardReplace(data_object, false);
}

unsigned QVWin32TestClipboardSetCount(void)
{
    return s_clipboard.set_count;
}

void QVWin32TestResetClipboard(void)
{
    win32::X11ClipboardClose();
    ClipboardReplace(nullptr, false);
    s_clipboard.set_count = 0;
}

// The caller owns the one reference returned, or gets null when memory runs out. No format is
// fetched here.
IDataObject* win32::CreateDeferredDataObject(const std::vector<unsigned>& formats, FormatFetch fetch)
{
    return new (std::nothrow) FlushedDataObject(formats, std::move(fetch));
}

// The result is cleared first, so a null or unlistable object leaves it empty. The bytes are moved
// out of the temporary entries.
bool win32::ReadDataObjectFormats(IDataObject* data_object, std::vector<ClipboardFormatBytes>& r_formats)
{
    r_formats.clear();
    std::vector<FlushedDataObject::Entry> entries;
    if (data_object == nullptr || !ReadAllFormats(data_object, entries)) return false;
    for (FlushedDataObject::Entry& entry : entries) r_formats.push_back({ entry.format.cfFormat, std::move(entry.bytes) });
    return true;
}
