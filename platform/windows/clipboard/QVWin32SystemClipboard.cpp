// The system clipboard over OLE: publishing, ownership, reading another
// program's data object, flushing, and the test control's other programs.

#include "QVWin32SystemClipboard.h"

#include "QVWin32ClipboardFormats.h"
#include "QVWin32DataObject.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVValue.h"

#include <QVWin32Testing.h>

#include <string.h>

#include <string>

namespace {

// The data object last published; the engine owns the clipboard while it is
// the current one.
QVWin32DataObject* s_published = nullptr;

void SetPublished(QVWin32DataObject* data_object)
{
    // Takes over the caller's reference and gives up the one held on the previous object. Publish
    // comes here only after OleSetClipboard has succeeded, so a failed publish leaves the earlier
    // object recorded.
    if (s_published != nullptr) s_published->Release();
    s_published = data_object;
}

// Only a terminator in the very last unit is removed; text without one
// stays whole.
uint32_t LengthWithoutTerminator(CLIPFORMAT format, const uint8_t* bytes, uint32_t length)
{
    // At most one unit goes: the three bytes "Hi" plus zero become 2, and a text that ends in two
    // zeros keeps the first of them.
    if ((format == CF_TEXT || format == CF_OEMTEXT) && length >= 1 && bytes[length - 1] == 0) return length - 1;
    // A UTF-16 unit is two bytes, so both must be zero: "Hi" with its terminator is 6 bytes and
    // becomes 4.
    if (format == CF_UNICODETEXT && length >= 2 && bytes[length - 1] == 0 && bytes[length - 2] == 0)
        return length - 2;
    return length;
}

bool ReadStream(IStream* stream, QVDataRef& r_data)
{
    STATSTG stat {};
    if (stream == nullptr || stream->Stat(&stat, STATFLAG_NONAME) != S_OK || stat.cbSize.QuadPart > UINT32_MAX)
        return false;
    const uint32_t size = uint32_t(stat.cbSize.QuadPart);
    void* block = nullptr;
    // An empty stream still gets a block of one byte, so there is a pointer to hand over, while
    // the data's length stays 0.
    if (!QVMemoryAllocate(size != 0 ? size : 1, &block)) return false;
    // The data keeps the size that Stat gave even when the stream ends early. With 100 bytes
    // announced and 60 read, the last 40 are zeros and not leftover heap contents.
    memset(block, 0, size != 0 ? size : 1);
    auto* bytes = static_cast<uint8_t*>(block);
    // A stream answers S_FALSE while it has handed over less than asked;
    // anything else ends the reading, as does a read that brings nothing.
    uint32_t offset = 0;
    while (offset < size) {
        ULONG read = 0;
        const HRESULT result = stream->Read(bytes + offset, size - offset, &read);
        offset += read <= size - offset ? uint32_t(read) : size - offset;
        if (result != S_FALSE || read == 0) break;
    }
    // On success the new data value owns the block and frees it later; only on failure does it
    // have to be freed here.
    if (QVDataCreateWithBytesAndRelease(bytes, size, &r_data)) return true;
    QVMemoryDeallocate(bytes);
    return false;
}

// A null item empties the clipboard, because OleSetClipboard takes a null object for that. The
// reference from creation passes to s_published on success and is released here on failure.
bool Publish(QVRawClipboardItem* item)
{
    QVWin32DataObject* data_object = nullptr;
    if (item != nullptr) {
        data_object = QVWin32DataObjectCreateForItem(*item);
        if (data_object == nullptr) return false;
    }
    if (OleSetClipboard(data_object) != S_OK) {
        if (data_object != nullptr) data_object->Release();
        return false;
    }
    SetPublished(data_object);
    return true;
}

bool IsPublished()
{
    // The comparison must be with S_OK: OleIsCurrentClipboard says no with S_FALSE, which is a
    // success code too.
    return s_published == nullptr || OleIsCurrentClipboard(s_published) == S_OK;
}

// False means the clipboard could not be read; true with a null item means it held nothing the
// engine can use. Otherwise the caller owns the item.
bool CopyContents(QVRawClipboardItem*& r_item)
{
    r_item = nullptr;
    IDataObject* data_object = nullptr;
    if (OleGetClipboard(&data_object) != S_OK || data_object == nullptr) return false;
    const bool read = QVWin32ReadForeignDataObject(data_object, r_item);
    data_object->Release();
    if (r_item != nullptr && r_item->GetRepresentationCount() == 0) {
        r_item->Release();
        r_item = nullptr;
    }
    return read;
}

bool Flush()
{
    // Flushing has OLE render the published formats into the clipboard itself, so they can still
    // be pasted after the engine has exited.
    return OleFlushClipboard() == S_OK;
}

void TestPutExternal(QVRawClipboardItem* item)
{
    // This bypasses SetPublished, so s_published still names the engine's own last object and
    // IsPublished can tell the two apart.
    QVWin32DataObject* data_object = item != nullptr ? QVWin32DataObjectCreateForItem(*item) : nullptr;
    QVWin32TestPlaceClipboard(data_object);
    if (data_object != nullptr) data_object->Release();
}

void TestReset()
{
    QVWin32TestResetClipboard();
    SetPublished(nullptr);
}

// The entries are matched to the backend's fields by position, so their order must follow the
// structure's declaration.
const QVPlatformClipboardBackend kBackend = {
    Publish,
    IsPublished,
    CopyContents,
    Flush,
    TestPutExternal,
    TestReset,
};

} // namespace

// All or nothing: one representation that is refused drops the whole object. The caller owns the
// reference returned.
QVWin32DataObject* QVWin32DataObjectCreateForItem(const QVRawClipboardItem& item)
{
    QVWin32DataObject* data_object = QVWin32DataObject::Create();
    if (data_object == nullptr) return nullptr;
    for (uint32_t index = 0; index < item.GetRepresentationCount(); index++) {
        const QVRawClipboardRepresentation& representation = item.GetRepresentationAt(index);
        if (!data_object->SetRepresentation(representation.type.c_str(), representation.data)) {
            data_object->Release();
            return nullptr;
        }
    }
    return data_object;
}

bool QVWin32DataFromMedium(const STGMEDIUM& medium, QVDataRef& r_data)
{
    r_data = nullptr;
    if (medium.tymed == TYMED_ISTREAM) return ReadStream(medium.pstm, r_data);
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return false;
    const SIZE_T size = GlobalSize(medium.hGlobal);
    if (size > UINT32_MAX) return false;
    // The handle may belong to movable memory, so the bytes are only reachable between the lock
    // and the unlock, and the copy has to be made in between.
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
    if (bytes == nullptr) return false;
    const bool made = QVDataCreateWithBytes(bytes, uint32_t(size), &r_data);
    GlobalUnlock(medium.hGlobal);
    return made;
}

bool QVWin32ReadForeignDataObject(IDataObject* data_object, QVRawClipboardItem*& r_item)
{
    r_item = nullptr;
    if (data_object == nullptr) return true;
    IEnumFORMATETC* formats = nullptr;
    if (data_object->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) return true;
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    if (item == nullptr) {
        formats->Release();
        return false;
    }
    FORMATETC format {};
    ULONG fetched = 0;
    while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
        std::string type;
        STGMEDIUM medium {};
        // GetData comes last, so a skipped format leaves no medium to release. When two formats
        // map to one type, the first that yields a representation wins; if its data could not be
        // had, the later one still gets its turn.
        if (!QVWin32ClipboardTypeFromFormat(format.cfFormat, type) || item->HasRepresentation(type.c_str())
            || data_object->GetData(&format, &medium) != S_OK)
            continue;
        QVDataRef data = nullptr;
        if (QVWin32DataFromMedium(medium, data)) {
            const uint32_t length = QVDataGetLength(data);
            const uint32_t kept = LengthWithoutTerminator(format.cfFormat, QVDataGetBytePtr(data), length);
            QVDataRef trimmed = data;
            if (kept != length && !QVDataCreateWithBytes(QVDataGetBytePtr(data), kept, &trimmed)) trimmed = nullptr;
            if (trimmed != nullptr) item->AppendRepresentation(type.c_str(), trimmed);
            // When nothing was cut, trimmed is data itself, and releasing both would release one
            // reference twice.
            if (trimmed != data && trimmed != nullptr) QVValueRelease(trimmed);
            QVValueRelease(data);
        }
        ReleaseStgMedium(&medium);
    }
    formats->Release();
    r_item = item;
    return true;
}

void QVWin32ClipboardInstall()
{
    QVPlatformClipboardSetBackend(&kBackend);
}
