// libFuzzer target of what other programs hand over: the first byte picks
// the way. Even: another program's data object, its formats in global
// memory or in streams that may claim more than they hold, read into a
// clipboard item. Odd: a display client's targets (names and bytes),
// converted to clipboard formats and back. Damaged data gives fewer
// formats, never a crash, a read outside the data or a leak.

#include "FuzzEngineSetup.h"

#include "QVWin32SystemClipboard.h"

#include "QVRawClipboard.h"

#include <QVWin32Testing.h>
#include <objidl.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Reads the input front to back; past its end everything is zero.
struct Reader {
    const uint8_t* data;
    size_t size;
    // Never passes size: Byte() stops there and Bytes() clamps to what is left, so size - at
    // cannot wrap around.
    size_t at { 0 };
    uint32_t Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(size_t count)
    {
        // A length field may ask for more than remains. With 10 bytes left, a request for 300
        // yields 10, and at the end it yields an empty string.
        count = std::min(count, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return bytes;
    }
    bool Done() const { return at >= size; }
};

const UINT kFormats[] = { CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT, CF_HDROP, CF_DIB, CF_LOCALE, 0x9999 };

class Stream final : public IStream {
public:
    // The claimed size is kept apart from the bytes, so Stat() can report more or less than Read()
    // will ever deliver.
    Stream(std::string bytes, uint64_t claimed)
        : m_bytes(std::move(bytes))
        , m_claimed(claimed)
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Read(void* r_buffer, ULONG count, ULONG* r_read) override
    {
        // Hands over at most 7 bytes a call, so a reader has to loop. For 20 bytes held and asked
        // for, the calls give 7, 7 and 6; the first two return S_FALSE as short reads, the last
        // S_OK. At the end it gives 0 bytes and S_FALSE.
        const size_t handed = std::min<size_t>({ count, 7, m_bytes.size() - m_at });
        memcpy(r_buffer, m_bytes.data() + m_at, handed);
        m_at += handed;
        *r_read = ULONG(handed);
        return handed < count ? S_FALSE : S_OK;
    }
    HRESULT Stat(STATSTG* r_stat, DWORD) override
    {
        r_stat->cbSize.QuadPart = m_claimed;
        return S_OK;
    }

private:
    // Private, so that the object can only live on the heap and end through Release().
    ~Stream() = default;
    // Starts at 1 for the creator. GetData() passes that reference on in the medium, and whoever
    // releases the medium drops it.
    ULONG m_references { 1 };
    std::string m_bytes;
    uint64_t m_claimed;
    size_t m_at { 0 };
};

class DataObject final : public IDataObject {
public:
    struct Entry {
        UINT format;
        bool stream;
        uint64_t claimed;
        std::string bytes;
    };
    explicit DataObject(std::vector<Entry> entries)
        : m_entries(std::move(entries))
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // Answers with the medium the entry was built with, whatever format->tymed asks for. Every
    // call makes a fresh stream or memory block, so the entries stay unchanged and can be fetched
    // again.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) override
    {
        for (const Entry& entry : m_entries) {
            // The first match wins. Input may repeat a format, in which case the enumerator lists
            // it twice but both fetches get the first entry's data.
            if (entry.format != format->cfFormat) continue;
            // Null means that the receiver owns the medium: ReleaseStgMedium then frees the memory
            // or releases the stream itself.
            r_medium->pUnkForRelease = nullptr;
            if (entry.stream) {
                r_medium->tymed = TYMED_ISTREAM;
                r_medium->pstm = new Stream(entry.bytes, entry.claimed);
                return S_OK;
            }
            r_medium->tymed = TYMED_HGLOBAL;
            r_medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, entry.bytes.size());
            // A movable block of size 0 is created discarded and has no address to lock, so an
            // empty entry skips the copy.
            if (!entry.bytes.empty()) memcpy(GlobalLock(r_medium->hGlobal), entry.bytes.data(), entry.bytes.size());
            GlobalUnlock(r_medium->hGlobal);
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    ~DataObject() = default;
    ULONG m_references { 1 };
    std::vector<Entry> m_entries;
};

class Formats final : public IEnumFORMATETC {
public:
    explicit Formats(DataObject* owner)
        : m_owner(owner)
    {
        // The enumerator reads the owner's entries on each Next(), so it holds a reference until
        // its destructor and may outlive the caller's own.
        m_owner->AddRef();
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched) override
    {
        ULONG fetched = 0;
        // m_next carries on between calls. With 3 entries and a count of 2, the first call gives 2
        // and S_OK, the second gives 1 and S_FALSE.
        while (fetched < count && m_next < m_owner->Entries().size())
            r_formats[fetched++] = FORMATETC { CLIPFORMAT(m_owner->Entries()[m_next++].format), nullptr,
                DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM };
        if (r_fetched != nullptr) *r_fetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

private:
    ~Formats() { m_owner->Release(); }
    ULONG m_references { 1 };
    DataObject* m_owner;
    size_t m_next { 0 };
};

// Defined down here because it needs the complete Formats class. The direction is ignored, and the
// caller receives the enumerator's first reference.
HRESULT DataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator)
{
    *r_enumerator = new Formats(this);
    return S_OK;
}

// Receives the converted data and drops it; the conversion itself is what gets exercised.
void Take(void*, unsigned, const unsigned char*, size_t) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this once before any input, so all inputs in a process share one started
    // engine.
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader { data, size };
    // An empty input reads as 0 and so takes this way, with a data object that offers no formats.
    if ((reader.Byte() & 1) == 0) {
        // Entries: format, medium, claimed size (a stream's), length, bytes.
        std::vector<DataObject::Entry> entries;
        // Each round consumes at least one byte, so the loop ends. An entry cut off in its header
        // gets zeros for the missing fields.
        while (!reader.Done() && entries.size() < 16) {
            DataObject::Entry entry;
            // The remainder keeps the index inside the table: byte 9 gives 9 % 7 = 2, CF_OEMTEXT.
            entry.format = kFormats[reader.Byte() % (sizeof kFormats / sizeof kFormats[0])];
            entry.stream = (reader.Byte() & 1) != 0;
            // Ranges from 0 to 765, independent of the real length: byte 100 claims 300 even when
            // the stream holds 10.
            entry.claimed = reader.Byte() * 3;
            const size_t length = reader.Byte() | (reader.Byte() << 8);
            entry.bytes = reader.Bytes(length);
            entries.push_back(std::move(entry));
        }
        auto* data_object = new DataObject(std::move(entries));
        QVRawClipboardItem* item = nullptr;
        QVWin32ReadForeignDataObject(data_object, item);
        if (item != nullptr) item->Release();
        // Drops the creator's reference, the last one once the reader has released its own.
        data_object->Release();
        return 0;
    }
    // Targets: a name up to a zero byte, a length and the bytes.
    const char* const kNames[] = { "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/uri-list", "text/html",
        "text/rtf", "image/png", "application/x-other" };
    std::vector<std::string> names;
    std::vector<std::string> contents;
    while (!reader.Done() && names.size() < 8) {
        // Byte 10 gives 10 % 8 = 2, "STRING". The same name may come up more than once.
        names.emplace_back(kNames[reader.Byte() % (sizeof kNames / sizeof kNames[0])]);
        const size_t length = reader.Byte() | (reader.Byte() << 8);
        contents.push_back(reader.Bytes(length));
    }
    // The pointers are collected only after both string vectors are complete, since a growing
    // vector moves its strings and would leave earlier pointers dangling. Neither vector may
    // change until the call below returns.
    std::vector<const char*> name_list;
    std::vector<const unsigned char*> byte_list;
    std::vector<size_t> sizes;
    for (size_t index = 0; index < names.size(); index++) {
        name_list.push_back(names[index].c_str());
        byte_list.push_back(reinterpret_cast<const unsigned char*>(contents[index].data()));
        // The contents may include zero bytes, so their length is passed separately, unlike the
        // zero-terminated names.
        sizes.push_back(contents[index].size());
    }
    QVWin32TestConvertTargets(unsigned(names.size()), name_list.data(), byte_list.data(), sizes.data(), Take, nullptr);
    return 0;
}
