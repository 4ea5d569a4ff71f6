// The platform's clipboard as the engine's clipboard model sees it: items
// (one on this platform) holding representations, each a type string and its
// bytes, and the transfer encoders and decoders between the engine's forms
// and the platform's file-list, HTML-fragment and bitmap formats.
//
// Two kinds exist. A local raw clipboard (the selection and the drag board)
// owns nothing outside the process: pushing, pulling and flushing do nothing.
// The system raw clipboard is a view of the process's platform clipboard
// (QVPlatformClipboard below): pulling takes what the platform holds, pushing
// puts the view's item there and makes the engine its owner, and the view
// holds external data while what it pulled came from another program.
//
// What the decoders read came from outside the engine: every offset and
// length is checked against the bytes that hold it, and a bad one decodes to
// nothing.
#pragma once

#include "QVBase.h"

#include <stdint.h>

#include <string>
#include <vector>

// The representation types the model knows; the raw clipboard turns each
// into the platform's type string, or none when the platform lacks it.
enum class QVRawClipboardKnownType : uint8_t {
    Utf8Text = 0,
    Utf16Text = 1,
    Iso8859Text = 2,
    MacRomanText = 3,
    NativeText = 4,
    Rtf = 5,
    Html = 6,
    Png = 7,
    Gif = 8,
    Jpeg = 9,
    Tiff = 10,
    WinMetafile = 11,
    WinEnhMetafile = 12,
    Dib = 13,
    DibV5 = 14,
    Objects = 15,
    StyledText = 16,
    File = 17,
    FileList = 18,
};
constexpr uint32_t kQVRawClipboardKnownTypeCount = 21;

// The platform type string of a known type, or null when it has none.
const char* QVRawClipboardKnownTypeString(QVRawClipboardKnownType type);

// Makes the device-independent bitmap that the platform's bitmap readers
// take beside encoded image data (PNG, GIF, JPEG); the platform fills it at
// install. While it is unset no bitmap is added beside images.
using QVRawClipboardImageCompanionMaker = bool (*)(QVDataRef image, QVDataRef& r_dib);
void QVRawClipboardSetImageCompanionMaker(QVRawClipboardImageCompanionMaker maker);
QVRawClipboardImageCompanionMaker QVRawClipboardGetImageCompanionMaker();

// One representation: a type string and its bytes (owned).
struct QVRawClipboardRepresentation {
    std::string type;
    QVDataRef data { nullptr };
    // The bytes as a new reference; false when there are none.
    bool CopyData(QVDataRef& r_data) const;
};

// A reference-counted item of representations, one for each type string.
class QVRawClipboardItem {
public:
    static QVRawClipboardItem* Create();
    QVRawClipboardItem* Retain();
    void Release();

    // Adds (or replaces) the representation of the type; the data is retained.
    // The companions readers look for come with it: the locale beside native
    // text, the drop effect beside a file list, and a bitmap beside an
    // encoded image, whose answer this is: false for image data that cannot
    // be decoded, although the image itself was added.
    bool AddRepresentation(const char* type, QVDataRef data);
    // Appends the representation exactly as given: no replacement and no
    // companions (what another program offered is taken as it is).
    bool AppendRepresentation(const char* type, QVDataRef data);
    bool HasRepresentation(const char* type) const;
    // The representation of the type, lent; null when the item has none.
    const QVRawClipboardRepresentation* FetchRepresentationByType(const char* type) const;
    uint32_t GetRepresentationCount() const { return uint32_t(m_representations.size()); }
    const QVRawClipboardRepresentation& GetRepresentationAt(uint32_t index) const
    {
        return m_representations[index];
    }
    // A new item with the same representations (the bytes are shared).
    QVRawClipboardItem* Copy() const;

private:
    QVRawClipboardItem() = default;
    ~QVRawClipboardItem();
    uint32_t m_references { 1 };
    std::vector<QVRawClipboardRepresentation> m_representations;
};

class QVRawClipboard {
public:
    // A process-local clipboard allowing the given number of items.
    static QVRawClipboard* CreateLocal(uint32_t maximum_items = 1);
    // The view of the process's platform clipboard.
    static QVRawClipboard* CreateSystem();
    virtual ~QVRawClipboard();

    uint32_t GetItemCount() const { return uint32_t(m_items.size()); }
    // The item at the index as a new reference, or null.
    QVRawClipboardItem* GetItemAtIndex(uint32_t index) const;
    // The first item lent, or null.
    QVRawClipboardItem* PeekFirstItem() const { return m_items.empty() ? nullptr : m_items[0]; }
    void Clear();
    // Whether the engine's data is still what the platform clipboard holds.
    virtual bool IsOwned() const { return true; }
    // Whether the contents came from outside the engine (another program, an
    // incoming drag).
    bool HoldsExternalData() const { return m_external; }
    // A new, empty item (a new reference), only when the clipboard has
    // room for another; null otherwise.
    QVRawClipboardItem* CreateNewItem() const;
    // Appends the item (retained); false when the clipboard is full.
    bool PushItem(QVRawClipboardItem* item);
    virtual bool PushUpdates() { return true; }
    virtual bool PullUpdates() { return true; }
    virtual bool FlushData() { return true; }
    uint32_t GetMaximumItemCount() const { return m_maximumItems; }
    const char* GetKnownTypeString(QVRawClipboardKnownType type) const
    {
        return QVRawClipboardKnownTypeString(type);
    }

    // Another program's contents (an incoming drag's data): the item
    // (retained; null empties the clipboard) replaces what was held.
    void SetExternalItem(QVRawClipboardItem* item);
    // Test control: contents put here as if another program (or an incoming
    // drag) had left them.
    void TestSetExternalItem(QVRawClipboardItem* item) { SetExternalItem(item); }

    // The transfer forms. A file list (paths separated by line feeds) as a
    // drop-files block of wide, zero-terminated paths and back.
    static bool EncodeFileList(QVStringRef list, QVDataRef& r_data);
    static bool DecodeFileList(QVDataRef data, QVStringRef& r_list);
    // UTF-8 HTML as a fragment with its header of byte offsets, and the
    // fragment between the offsets back.
    static bool EncodeHtmlFragment(QVDataRef html, QVDataRef& r_data);
    static bool DecodeHtmlFragment(QVDataRef data, QVDataRef& r_html);
    // A BMP file as a device-independent bitmap (the 14-byte file header
    // removed), and a bitmap back as a file with its header computed.
    static bool EncodeBitmap(QVDataRef bmp, QVDataRef& r_dib);
    static bool DecodeBitmap(QVDataRef dib, QVDataRef& r_bmp);

protected:
    explicit QVRawClipboard(uint32_t maximum_items)
        : m_maximumItems(maximum_items)
    {
    }
    void ReleaseItems();

    std::vector<QVRawClipboardItem*> m_items;
    uint32_t m_maximumItems;
    bool m_external { false };
};

// The system's clipboard as the platform offers it, filled at install. While
// it is unset the process keeps a clipboard of its own (below), which no
// other program sees.
struct QVPlatformClipboardBackend {
    // Puts the item's representations on the system clipboard with this
    // process as its owner; null empties it.
    bool (*publish)(QVRawClipboardItem* item);
    // Whether what the system clipboard holds is still what was published.
    bool (*is_published)();
    // What the system clipboard holds, as a new item (null when empty).
    bool (*copy_contents)(QVRawClipboardItem*& r_item);
    // Leaves what was published on the clipboard after the process ends.
    bool (*flush)();
    // Test controls: another program's contents (null empties the
    // clipboard), and a reset of everything.
    void (*test_put_external)(QVRawClipboardItem* item);
    void (*test_reset)();
};
void QVPlatformClipboardSetBackend(const QVPlatformClipboardBackend* backend);

// The process's platform clipboard under the system raw clipboard: the item
// it holds and who put it there. Tests stand in for other programs through
// it.
namespace QVPlatformClipboard {
// Another program takes the clipboard with this item (retained; null empties
// it).
void TestPutExternal(QVRawClipboardItem* item);
// What the platform holds now as a new reference (null when empty), and how
// often the engine has written to it since the count was last reset.
QVRawClipboardItem* TestCopyContents();
uint32_t TestPushCount();
void TestReset();
} // namespace QVPlatformClipboard
