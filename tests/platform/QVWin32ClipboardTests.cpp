// The system clipboard over OLE: the format table both ways, the engine's
// data object and its enumerator as another program calls them, foreign data
// objects (global memory and streams, text terminators, refusals), and the
// engine's clipboard published to and read from the OLE clipboard.

#include "QVWin32ClipboardFormats.h"
#include "QVWin32DataObject.h"
#include "QVWin32SystemClipboard.h"

#include "QVAutoValue.h"
#include "QVRawClipboard.h"

#include "QVData.h"
#include "QVValue.h"

#include <QVWin32Testing.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Takes a std::string so that zero bytes can travel inside the data: the two-argument constructor,
// as in std::string("a\0", 2), keeps them, while a bare literal stops at its first zero.
QVAutoValue<QVDataRef> Bytes(const std::string& bytes)
{
    QVAutoValue<QVDataRef> data;
    EXPECT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), data.Out()));
    return data;
}

// Builds the string from the stored length, not up to a terminator, so comparisons with an
// expected string also cover embedded and trailing zeros.
std::string Text(QVDataRef data)
{
    return std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// The defaults describe a request the engine's data object accepts: whole content (lindex -1) in
// global memory. The refusal cases below each depart from them in one argument.
FORMATETC Format(UINT format, LONG lindex = -1, DWORD tymed = TYMED_HGLOBAL)
{
    return FORMATETC { CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, lindex, tymed };
}

// Consumes the medium: it is released even when the conversion fails, so a test calls this once
// per successful GetData and may then fill the same STGMEDIUM again. The bytes are returned as
// handed over, terminators included.
std::string MediumBytes(STGMEDIUM& medium)
{
    QVAutoValue<QVDataRef> data;
    EXPECT_TRUE(QVWin32DataFromMedium(medium, data.Out()));
    std::string bytes = data.Get() != nullptr ? Text(data) : std::string();
    ReleaseStgMedium(&medium);
    return bytes;
}

// A stream that hands over at most a few bytes a read, answering S_FALSE
// while it has more, and that can claim to be longer than it is.
class ChunkedStream final : public IStream {
public:
    ChunkedStream(std::string bytes, uint64_t claimed)
        : m_bytes(std::move(bytes))
        , m_claimed(claimed)
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The remaining count is kept in a local because the member is gone once the object has
        // deleted itself. Counting is not atomic, so these fakes must stay on one thread.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // S_FALSE here means only "fewer than asked", not the end; a reader has to go on until it gets
    // zero bytes. Asked for 9 bytes at a time, "short" yields 3, then 2, then 0, each with
    // S_FALSE. The caller must pass r_read, which is written unconditionally.
    HRESULT Read(void* r_buffer, ULONG count, ULONG* r_read) override
    {
        size_t handed = std::min<size_t>({ count, 3, m_bytes.size() - m_at });
        memcpy(r_buffer, m_bytes.data() + m_at, handed);
        m_at += handed;
        *r_read = ULONG(handed);
        return handed == count ? S_OK : S_FALSE;
    }
    // Fills in the size and nothing else, and takes it from the claim, not from m_bytes, so a test
    // can make the two disagree.
    HRESULT Stat(STATSTG* r_stat, DWORD) override
    {
        r_stat->cbSize.QuadPart = m_claimed;
        return S_OK;
    }

private:
    // Private, so the object can only live on the heap and end through Release. The count starts
    // at 1, which is the creator's own reference.
    ~ChunkedStream() = default;
    ULONG m_references { 1 };
    std::string m_bytes;
    uint64_t m_claimed;
    size_t m_at { 0 };
};

// Another program's data object: formats with their media, and formats it
// lists but refuses to hand over.
class ForeignDataObject final : public IDataObject {
public:
    // The claimed size matters only for TYMED_ISTREAM entries. An entry that refuses is still
    // listed by EnumFormatEtc; it fails only when its data is asked for.
    struct Entry {
        UINT format;
        std::string bytes;
        DWORD tymed;
        uint64_t claimed;
        bool refuses;
    };
    explicit ForeignDataObject(std::vector<Entry> entries)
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
    // Matches on the format id alone and takes the first entry that has it. The tymed requested is
    // ignored, so the caller has to look at r_medium->tymed to learn what it was given.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) override
    {
        for (const Entry& entry : m_entries) {
            if (entry.format != format->cfFormat) continue;
            if (entry.refuses) return DV_E_FORMATETC;
            // With no pUnkForRelease, ReleaseStgMedium frees the storage itself: it calls
            // GlobalFree on the memory or Release on the stream.
            r_medium->pUnkForRelease = nullptr;
            r_medium->tymed = entry.tymed;
            if (entry.tymed == TYMED_ISTREAM) {
                // The new stream's initial reference passes to the medium, so nothing is released
                // here.
                r_medium->pstm = new ChunkedStream(entry.bytes, entry.claimed);
                return S_OK;
            }
            // Movable memory is a handle, not a pointer, so it must be locked for the copy and
            // unlocked before it is handed over.
            r_medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, entry.bytes.size());
            memcpy(GlobalLock(r_medium->hGlobal), entry.bytes.data(), entry.bytes.size());
            GlobalUnlock(r_medium->hGlobal);
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Only the type names count, so each is stored with empty data. Every id goes to its name and
    // back to an id on the way. The resulting list offers global memory for all entries, even
    // those GetData answers with a stream.
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator) override
    {
        // The engine's own enumerator serves: a data object of the types.
        QVWin32DataObject* list = QVWin32DataObject::Create();
        for (const Entry& entry : m_entries) {
            std::string type;
            QVWin32ClipboardTypeFromFormat(entry.format, type);
            list->SetRepresentation(type.c_str(), Bytes(""));
        }
        const HRESULT result = list->EnumFormatEtc(DATADIR_GET, r_enumerator);
        // The enumerator holds its own reference to the list, so this one can go before the caller
        // starts walking.
        list->Release();
        return result;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    ~ForeignDataObject() = default;
    ULONG m_references { 1 };
    std::vector<Entry> m_entries;
};

// Owns one reference to the item and drops it at the end of the scope. It must not be copied,
// since both copies would release the same reference.
struct Representations {
    QVRawClipboardItem* item { nullptr };
    ~Representations()
    {
        if (item != nullptr) item->Release();
    }
    std::string Of(const char* type) const
    {
        const QVRawClipboardRepresentation* representation = item->FetchRepresentationByType(type);
        return representation != nullptr ? Text(representation->data) : "<none>";
    }
};

// The platform clipboard outlives a single test, so it is reset on both sides: before, against
// leftovers, and after, so that nothing reaches the next test.
class Win32ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { QVPlatformClipboard::TestReset(); }
    void TearDown() override { QVPlatformClipboard::TestReset(); }
};

} // namespace

TEST(QVWin32ClipboardFormats, TypesAndFormatsBothWays)
{
    // Standard rows answer their ids in any case; the reverse is the row's
    // own spelling.
    EXPECT_EQ(QVWin32ClipboardFormatFromType("cf_unicodetext"), UINT(CF_UNICODETEXT));
    EXPECT_EQ(QVWin32ClipboardFormatFromType("CF_DIBV5"), UINT(CF_DIBV5));
    EXPECT_EQ(QVWin32ClipboardFormatFromType("CF_WAVE"), UINT(CF_WAVE));
    // Zero is the "no format" answer for empty and null names alike; the reverse lookup refuses it
    // further down.
    EXPECT_EQ(QVWin32ClipboardFormatFromType(""), 0u);
    EXPECT_EQ(QVWin32ClipboardFormatFromType(nullptr), 0u);
    std::string type;
    EXPECT_TRUE(QVWin32ClipboardTypeFromFormat(CF_LOCALE, type));
    EXPECT_EQ(type, "CF_LOCALE");
    // Registered rows and other names come from 0xC000 on, one id a name.
    const UINT png = QVWin32ClipboardFormatFromType("png");
    EXPECT_GE(png, 0xC000u);
    EXPECT_EQ(QVWin32ClipboardFormatFromType("PNG"), png);
    EXPECT_TRUE(QVWin32ClipboardTypeFromFormat(png, type));
    EXPECT_EQ(type, "PNG");
    const UINT effect = QVWin32ClipboardFormatFromType("Preferred DropEffect");
    EXPECT_EQ(QVWin32ClipboardFormatFromType("preferred dropeffect"), effect);
    EXPECT_TRUE(QVWin32ClipboardTypeFromFormat(effect, type));
    EXPECT_EQ(type, "Preferred DropEffect");
    // A long name comes back whole; an unknown id as its number.
    const std::string long_name(300, 'n');
    EXPECT_TRUE(QVWin32ClipboardTypeFromFormat(QVWin32ClipboardFormatFromType(long_name.c_str()), type));
    EXPECT_EQ(type, long_name);
    // 0x9999 lies below the registered range and has no name, so the type is the id written in
    // decimal: 39321.
    EXPECT_TRUE(QVWin32ClipboardTypeFromFormat(0x9999, type));
    EXPECT_EQ(type, "39321");
    EXPECT_FALSE(QVWin32ClipboardTypeFromFormat(0, type));
    EXPECT_STREQ(QVWin32ClipboardTypeForKind(18), "CF_HDROP");
    EXPECT_EQ(QVWin32ClipboardTypeForKind(17), nullptr);
    EXPECT_EQ(QVWin32ClipboardTypeForKind(21), nullptr);
}

TEST(QVWin32DataObject, AnswersOtherProgramsInGlobalMemory)
{
    QVWin32DataObject* data_object = QVWin32DataObject::Create();
    ASSERT_TRUE(data_object->SetRepresentation("CF_UNICODETEXT", Bytes(std::string("a\0", 2))));
    ASSERT_TRUE(data_object->SetRepresentation("CF_TEXT", Bytes("abc")));
    ASSERT_TRUE(data_object->SetRepresentation("PNG", Bytes("12345")));
    // A caseless second set replaces the data and keeps the first spelling.
    ASSERT_TRUE(data_object->SetRepresentation("png", Bytes("png!")));
    // Four sets leave three types, because "png" fell onto the existing "PNG" entry and took over
    // its place at index 2.
    ASSERT_EQ(data_object->GetTypeCount(), 3u);
    EXPECT_EQ(data_object->GetTypeAt(2), "PNG");

    STGMEDIUM medium {};
    FORMATETC format = Format(CF_UNICODETEXT);
    ASSERT_EQ(data_object->GetData(&format, &medium), S_OK);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
    // Text gains a terminator of its own unit size on the way out: two zero bytes after the two
    // stored here, one after "abc" below, and none for the PNG data, which is not text.
    EXPECT_EQ(MediumBytes(medium), std::string("a\0\0\0", 4));
    format = Format(CF_TEXT);
    ASSERT_EQ(data_object->GetData(&format, &medium), S_OK);
    EXPECT_EQ(MediumBytes(medium), std::string("abc\0", 4));
    format = Format(QVWin32ClipboardFormatFromType("PNG"));
    ASSERT_EQ(data_object->GetData(&format, &medium), S_OK);
    EXPECT_EQ(MediumBytes(medium), "png!");

    struct Refusal {
        FORMATETC format;
        HRESULT answer;
    } refusals[] = {
        { Format(CF_TEXT, 0), DV_E_LINDEX },
        { Format(CF_TEXT, -1, TYMED_ISTREAM), DV_E_TYMED },
        { Format(CF_DIB), DV_E_FORMATETC },
        { Format(0), DV_E_FORMATETC },
    };
    // QueryGetData and GetData must give the same answer, so that a program which asks first is
    // not surprised by the fetch.
    for (Refusal& refusal : refusals) {
        EXPECT_EQ(data_object->QueryGetData(&refusal.format), refusal.answer) << refusal.format.cfFormat;
        EXPECT_EQ(data_object->GetData(&refusal.format, &medium), refusal.answer) << refusal.format.cfFormat;
    }
    EXPECT_EQ(data_object->QueryGetData(nullptr), E_INVALIDARG);
    format = Format(CF_TEXT);
    EXPECT_EQ(data_object->QueryGetData(&format), S_OK);
    EXPECT_EQ(data_object->GetDataHere(&format, &medium), DV_E_TYMED);
    EXPECT_EQ(data_object->SetData(&format, &medium, TRUE), E_NOTIMPL);
    FORMATETC canonical {};
    DVTARGETDEVICE device {};
    // A non-null device is put into the request so that the null ptd checked below proves it was
    // dropped, not merely copied from an empty field.
    format.ptd = &device;
    EXPECT_EQ(data_object->GetCanonicalFormatEtc(&format, &canonical), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(canonical.cfFormat, CLIPFORMAT(CF_TEXT));
    // A non-null starting value, never dereferenced, shows that the failing call clears its out
    // pointer. The QueryInterface check below does the same.
    IEnumSTATDATA* advise = reinterpret_cast<IEnumSTATDATA*>(&device);
    EXPECT_EQ(data_object->EnumDAdvise(&advise), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(advise, nullptr);

    void* object = &device;
    EXPECT_EQ(data_object->QueryInterface(&IID_IEnumFORMATETC, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(data_object->QueryInterface(&IID_IDataObject, &object), S_OK);
    EXPECT_EQ(object, static_cast<IDataObject*>(data_object));
    // Two releases for two references: one from Create and one from the successful QueryInterface.
    data_object->Release();
    data_object->Release();
}

TEST(QVWin32FormatEnumerator, WalksTheCurrentListAndClonesItsPlace)
{
    QVWin32DataObject* data_object = QVWin32DataObject::Create();
    for (const char* type : { "CF_TEXT", "HTML Format", "CF_HDROP" })
        ASSERT_TRUE(data_object->SetRepresentation(type, Bytes("x")));
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data_object->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    ASSERT_EQ(data_object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // The enumerator keeps the data object alive past the caller's release.
    data_object->Release();

    FORMATETC entries[10] {};
    ULONG fetched = 0;
    // COM lets the fetched count be null only when a single entry is asked for. This refused call
    // must not move the position either, or the next one would not get all three.
    EXPECT_EQ(formats->Next(10, entries, nullptr), S_FALSE);
    // Three entries out of ten asked for still count as S_OK; S_FALSE is kept for when nothing is
    // left, as the call after the loop shows.
    ASSERT_EQ(formats->Next(10, entries, &fetched), S_OK);
    ASSERT_EQ(fetched, 3u);
    EXPECT_EQ(entries[0].cfFormat, CLIPFORMAT(CF_TEXT));
    EXPECT_EQ(entries[1].cfFormat, CLIPFORMAT(QVWin32ClipboardFormatFromType("HTML Format")));
    EXPECT_EQ(entries[2].cfFormat, CLIPFORMAT(CF_HDROP));
    for (const FORMATETC& entry : entries) {
        // Only the three fetched entries are checked; the other seven are still zeroed.
        if (&entry == entries + 3) break;
        EXPECT_EQ(entry.ptd, nullptr);
        EXPECT_EQ(entry.dwAspect, DWORD(DVASPECT_CONTENT));
        EXPECT_EQ(entry.lindex, -1);
        EXPECT_EQ(entry.tymed, DWORD(TYMED_HGLOBAL));
    }
    EXPECT_EQ(formats->Next(1, entries, &fetched), S_FALSE);

    ASSERT_EQ(formats->Reset(), S_OK);
    // Skipping past the end has to leave the position alone. Had it moved to the end, the Skip(2)
    // that follows would fail too.
    EXPECT_EQ(formats->Skip(4), S_FALSE);
    ASSERT_EQ(formats->Skip(2), S_OK);
    IEnumFORMATETC* clone = nullptr;
    EXPECT_EQ(formats->Clone(nullptr), E_INVALIDARG);
    // The clone starts at position 2, so its first entry is CF_HDROP and its second call finds
    // nothing. The original is released first to show that the clone stands on its own.
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    formats->Release();
    ASSERT_EQ(clone->Next(1, entries, nullptr), S_OK);
    EXPECT_EQ(entries[0].cfFormat, CLIPFORMAT(CF_HDROP));
    EXPECT_EQ(clone->Next(1, entries, nullptr), S_FALSE);
    clone->Release();
}

TEST(QVWin32ForeignData, EveryMediumAndTerminatorAsOffered)
{
    const UINT html = QVWin32ClipboardFormatFromType("HTML Format");
    // Trimming works on whole units: the UTF-16 text loses its last two bytes and keeps the zero
    // byte that belongs to "i". The HTML takes five reads of three bytes to reach 15. The claim of
    // 1 << 33 does not fit 32 bits and would become 0 if it were truncated, so that entry must be
    // dropped, not read as empty.
    auto* foreign = new ForeignDataObject({
        // Only a terminator in the last unit goes; a larger block keeps its tail.
        { CF_TEXT, std::string("abc\0zz", 6), TYMED_HGLOBAL, 0, false },
        { CF_OEMTEXT, std::string("oem\0", 4), TYMED_HGLOBAL, 0, false },
        { CF_UNICODETEXT, std::string("h\0i\0\0\0", 6), TYMED_HGLOBAL, 0, false },
        // A stream read in pieces, and one that ends before its size.
        { html, "<b>streamed</b>", TYMED_ISTREAM, 15, false },
        { CF_RIFF, "short", TYMED_ISTREAM, 9, false },
        { CF_DIB, "refused", TYMED_HGLOBAL, 0, true },
        { CF_WAVE, "huge", TYMED_ISTREAM, uint64_t(1) << 33, false },
    });
    Representations read;
    ASSERT_TRUE(QVWin32ReadForeignDataObject(foreign, read.item));
    // Released before the results are looked at, so the item cannot lean on the foreign object for
    // its data.
    foreign->Release();
    ASSERT_NE(read.item, nullptr);
    EXPECT_EQ(read.Of("CF_TEXT"), std::string("abc\0zz", 6));
    EXPECT_EQ(read.Of("CF_OEMTEXT"), "oem");
    EXPECT_EQ(read.Of("CF_UNICODETEXT"), std::string("h\0i\0", 4));
    EXPECT_EQ(read.Of("HTML Format"), "<b>streamed</b>");
    // The data keeps the claimed length of 9: five bytes that arrived and four zeros for those
    // that never did.
    EXPECT_EQ(read.Of("CF_RIFF"), std::string("short\0\0\0\0", 9));
    EXPECT_EQ(read.Of("CF_DIB"), "<none>");
    EXPECT_EQ(read.Of("CF_WAVE"), "<none>");
    // Two of the seven entries are left out without failing the whole read, and nothing extra is
    // added.
    EXPECT_EQ(read.item->GetRepresentationCount(), 5u);
}

TEST_F(Win32ClipboardTest, TheEngineClipboardIsTheOleOne)
{
    QVRawClipboard* system = QVRawClipboard::CreateSystem();
    // What another program left is read, owned by no one here.
    QVRawClipboardItem* theirs = QVRawClipboardItem::Create();
    ASSERT_TRUE(theirs->AddRepresentation("CF_UNICODETEXT", Bytes(std::string("o\0k\0", 4))));
    QVPlatformClipboard::TestPutExternal(theirs);
    theirs->Release();
    ASSERT_TRUE(system->PullUpdates());
    EXPECT_TRUE(system->HoldsExternalData());
    EXPECT_FALSE(system->IsOwned());
    ASSERT_EQ(system->GetItemCount(), 1u);
    EXPECT_EQ(Text(system->PeekFirstItem()->FetchRepresentationByType("CF_UNICODETEXT")->data), std::string("o\0k\0", 4));

    // The engine's item goes out as a data object; OLE says it is current.
    system->Clear();
    QVRawClipboardItem* ours = system->CreateNewItem();
    ASSERT_TRUE(ours->AddRepresentation("CF_TEXT", Bytes("mine")));
    ASSERT_TRUE(system->PushItem(ours));
    ours->Release();
    // The counter is compared with its earlier value, not with a fixed number, so only the sets
    // made by this push matter: exactly one.
    const unsigned sets = QVWin32TestClipboardSetCount();
    ASSERT_TRUE(system->PushUpdates());
    EXPECT_EQ(QVWin32TestClipboardSetCount(), sets + 1);
    EXPECT_TRUE(system->IsOwned());
    IDataObject* current = nullptr;
    ASSERT_EQ(OleGetClipboard(&current), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(current), S_OK);
    // The item was given only CF_TEXT, so the locale comes from the engine's publishing. Its four
    // bytes are 0x0409 in little-endian order, with no terminator added.
    FORMATETC format = Format(CF_LOCALE);
    STGMEDIUM medium {};
    ASSERT_EQ(current->GetData(&format, &medium), S_OK);
    EXPECT_EQ(MediumBytes(medium), std::string("\x09\x04\0\0", 4));
    current->Release();

    // Flushed, the contents stay but the engine no longer owns them, and a
    // pull reads them back as another program's.
    ASSERT_TRUE(system->FlushData());
    EXPECT_FALSE(system->IsOwned());
    ASSERT_TRUE(system->PullUpdates());
    EXPECT_TRUE(system->HoldsExternalData());
    // Takes over the pointer from GetItemAtIndex and releases it when the test ends, which is
    // after the clipboard has been deleted; the item therefore has to live on its own reference.
    Representations back { system->GetItemAtIndex(0) };
    ASSERT_NE(back.item, nullptr);
    // The terminator added for other programs is trimmed again on reading, so the text returns as
    // the four bytes that were put in.
    EXPECT_EQ(back.Of("CF_TEXT"), "mine");
    EXPECT_EQ(back.Of("CF_LOCALE"), std::string("\x09\x04\0\0", 4));
    delete system;
}
