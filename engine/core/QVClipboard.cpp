// The clipboard model over a raw clipboard.

#include "QVClipboard.h"

#include "QVAutoValue.h"

#include "QVData.h"
#include "QVImageSignatures.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <new>
#include <string.h>

using Type = QVRawClipboardKnownType;

// Puts typed reading and writing, nested locks and engine-only private data on top of a raw
// clipboard, and keeps three shared instances: system, selection and drag. The outermost lock
// pulls the raw contents in and the matching unlock pushes changes out, so an operation built from
// several smaller ones appears as one update. Writers first clear data that belongs to another
// owner, then add representations to the first item, or to one item per path for files. Readers
// look for the best form present and convert it. Styled text passes through a pickle, using
// converter functions that must be installed from outside.
QVClipboard* g_systemClipboard = nullptr;
QVClipboard* g_selectionClipboard = nullptr;
QVClipboard* g_dragBoard = nullptr;
QVDragSettings g_dragSettings;
QVObjectHandle g_dragStartObject;

namespace {

// The converter pointers start out null, so each use here tests its pointer first; without a
// converter, that conversion is skipped or the call returns false.
QVClipboardTextConverters s_converters {};
QVClipboardObjectServices s_objectServices {};
uint32_t s_dragReply = kQVDragActionNone;
// Counts only the locks taken by QVClipboardScriptLock, apart from the clipboard's own count, so
// they can be undone without disturbing locks held by running operations.
uint32_t s_scriptLocks = 0;

// The text types in the order they are tested and read, with the encoding
// of each.
struct TextType {
    Type type;
    QVStringEncoding encoding;
};
// Reading stops at the first type present, so the Unicode forms stand ahead of ISO 8859-1 and
// MacRoman, which can't hold every character.
constexpr TextType kTextTypes[] = {
    { Type::Utf8Text, kQVStringEncodingUTF8 },
    { Type::Utf16Text, kQVStringEncodingUTF16 },
    { Type::Iso8859Text, kQVStringEncodingISO8859_1 },
    { Type::MacRomanText, kQVStringEncodingMacRoman },
    { Type::NativeText, kQVStringEncodingNative },
};

// Line ends become line feeds, U+2029 a line feed and U+2028 a vertical tab.
constexpr uint32_t kLineEndingOptions = 3;

void DestroyClipboard(QVClipboard*& x_clipboard)
{
    if (x_clipboard == nullptr) return;
    // Flushing has to come before the release, which may delete the clipboard and its raw
    // clipboard. Anyone who retained the clipboard keeps it alive past this point.
    x_clipboard->FlushData();
    x_clipboard->Release();
    x_clipboard = nullptr;
}

} // namespace

// A lock held for one operation; ok is the lock's answer.
class QVClipboard::Batch {
public:
    explicit Batch(QVClipboard& clipboard)
        : m_clipboard(clipboard)
        , ok(clipboard.Lock())
    {
    }
    // Unlocks even when ok is false, because Lock raises the count before it pulls and a failed
    // pull still has to be balanced.
    ~Batch() { m_clipboard.Unlock(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    QVClipboard& m_clipboard;

public:
    const bool ok;
};

QVClipboardTextConverters& QVClipboardTextConvertersGet()
{
    return s_converters;
}

QVClipboardObjectServices& QVClipboardObjectServicesGet()
{
    return s_objectServices;
}

// Starts from nothing even on a second call. On a false result the clipboards that could be made
// stay in place, and QVClipboardsEnsure can fill in the missing ones later.
bool QVClipboardsInitialize()
{
    QVClipboardsFinalize();
    g_systemClipboard = QVClipboard::CreateSystem();
    g_selectionClipboard = QVClipboard::CreateSelection();
    g_dragBoard = QVClipboard::CreateDragboard();
    s_scriptLocks = 0;
    QVDragSettingsReset();
    return g_systemClipboard != nullptr && g_selectionClipboard != nullptr && g_dragBoard != nullptr;
}

// Creates only what is missing; existing contents, script locks and drag settings are left alone.
bool QVClipboardsEnsure()
{
    if (g_systemClipboard == nullptr) g_systemClipboard = QVClipboard::CreateSystem();
    if (g_selectionClipboard == nullptr) g_selectionClipboard = QVClipboard::CreateSelection();
    if (g_dragBoard == nullptr) g_dragBoard = QVClipboard::CreateDragboard();
    return g_systemClipboard != nullptr && g_selectionClipboard != nullptr && g_dragBoard != nullptr;
}

void QVClipboardsFinalize()
{
    DestroyClipboard(g_systemClipboard);
    DestroyClipboard(g_selectionClipboard);
    DestroyClipboard(g_dragBoard);
    // The count has to drop with the system clipboard: QVClipboardReleaseScriptLocks loops until
    // it is 0, and QVClipboardScriptUnlock does not lower it while there is no system clipboard.
    s_scriptLocks = 0;
    g_dragStartObject.SetObject(nullptr);
}

QVClipboard::QVClipboard(QVRawClipboard* raw)
    : m_raw(raw)
{
}

QVClipboard::~QVClipboard()
{
    ClearPrivateData();
    delete m_raw;
}

QVClipboard* QVClipboard::CreateSystem()
{
    QVRawClipboard* raw = QVRawClipboard::CreateSystem();
    if (raw == nullptr) return nullptr;
    auto* clipboard = new (std::nothrow) QVClipboard(raw);
    // The raw clipboard belongs to the new object only once that exists, so a failed allocation
    // must delete it here.
    if (clipboard == nullptr) delete raw;
    return clipboard;
}

QVClipboard* QVClipboard::CreateSelection()
{
    QVRawClipboard* raw = QVRawClipboard::CreateLocal();
    if (raw == nullptr) return nullptr;
    auto* clipboard = new (std::nothrow) QVClipboard(raw);
    if (clipboard == nullptr) delete raw;
    return clipboard;
}

QVClipboard* QVClipboard::CreateDragboard()
{
    QVClipboard* clipboard = CreateSelection();
    if (clipboard == nullptr) return nullptr;
    clipboard->m_dragboard = true;
    // This standing lock is never released here. With it a later Lock is never the first and never
    // pulls, and a balanced Unlock never reaches zero, so changes stay on the dragboard until
    // PushUpdates sends them.
    clipboard->m_lockCount = 1;
    clipboard->Clear();
    return clipboard;
}

QVClipboard* QVClipboard::Retain()
{
    m_references++;
    return this;
}

void QVClipboard::Release()
{
    if (--m_references == 0) delete this;
}

// Only the outermost call pulls. The count goes up whatever the result, so each call needs its
// Unlock, even after false.
bool QVClipboard::Lock(Pull pull)
{
    bool first = m_lockCount++ == 0;
    if (!first || pull == Pull::Skip) return true;
    // When the raw clipboard is no longer ours, the private data describes contents that have been
    // replaced, so it goes before the new contents come in. The dragboard is exempt.
    if (!m_dragboard && !m_raw->IsOwned()) ClearPrivateData();
    return m_raw->PullUpdates();
}

// Pushes when the last lock goes and something changed. An extra call at count 0 does nothing and
// returns true.
bool QVClipboard::Unlock()
{
    if (m_lockCount == 0) return true;
    if (--m_lockCount != 0 || !m_dirty) return true;
    m_dirty = false;
    return m_raw->PushUpdates();
}

void QVClipboard::PullUpdates()
{
    if (!m_dragboard && !m_raw->IsOwned()) ClearPrivateData();
    m_raw->PullUpdates();
}

// Pushes at once, whatever the lock count, which is how the permanently locked dragboard gets its
// changes out. With force it pushes even when nothing was marked as changed.
bool QVClipboard::PushUpdates(bool force)
{
    if (!m_dirty && !force) return true;
    m_dirty = false;
    return m_raw->PushUpdates();
}

bool QVClipboard::FlushData()
{
    return m_raw->FlushData();
}

bool QVClipboard::IsOwned() const
{
    return m_raw->IsOwned();
}

// Empties just the raw clipboard and leaves private data and the changed mark alone, unlike
// ClearIfExternal, which does a full Clear.
void QVClipboard::ClearExternalData()
{
    if (m_raw->HoldsExternalData()) m_raw->Clear();
}

void QVClipboard::Clear()
{
    ClearPrivateData();
    // Pulling is skipped since the contents are about to be thrown away. Inside another lock the
    // push waits for the outer unlock.
    Lock(Pull::Skip);
    m_raw->Clear();
    m_dirty = true;
    Unlock();
}

// Takes no lock and pulls nothing, so the answer reflects the raw clipboard as last updated.
bool QVClipboard::IsEmpty() const
{
    return m_raw->GetItemCount() == 0 && m_privateData == nullptr;
}

bool QVClipboard::SetPrivateData(QVValueRef value)
{
    Batch batch(*this);
    if (m_raw->HoldsExternalData()) Clear();
    ClearPrivateData();
    if (value != nullptr) m_privateData = QVValueRetain(value);
    // The engine owns the clipboard even when it holds only private data.
    if (m_raw->GetItemCount() == 0) {
        // An item without representations is enough to give the push something to publish. The
        // clipboard keeps its own reference, so the local one is released.
        QVRawClipboardItem* item = m_raw->CreateNewItem();
        if (item != nullptr) {
            m_raw->PushItem(item);
            item->Release();
        }
        m_dirty = true;
    }
    return true;
}

// The caller gets its own reference and must release it; false means there was no private data.
bool QVClipboard::CopyPrivateData(QVValueRef& r_value) const
{
    r_value = m_privateData != nullptr ? QVValueRetain(m_privateData) : nullptr;
    return r_value != nullptr;
}

void QVClipboard::ClearPrivateData()
{
    if (m_privateData != nullptr) QVValueRelease(m_privateData);
    m_privateData = nullptr;
}

void QVClipboard::ClearIfExternal()
{
    if (m_raw->HoldsExternalData()) Clear();
}

// Returns the first item, creating it when the clipboard is empty. The pointer is borrowed and
// must not be released by the caller. The change is marked in advance, so callers hold a lock to
// have the push happen after their representations are added.
QVRawClipboardItem* QVClipboard::GetItemForWriting()
{
    m_dirty = true;
    QVRawClipboardItem* item = m_raw->PeekFirstItem();
    if (item != nullptr) return item;
    item = m_raw->CreateNewItem();
    if (item == nullptr) return nullptr;
    bool pushed = m_raw->PushItem(item);
    // The created reference is dropped once the item is pushed, and the pointer is then fetched
    // again from the clipboard that holds it.
    item->Release();
    return pushed ? m_raw->PeekFirstItem() : nullptr;
}

bool QVClipboard::AddData(Type type, QVDataRef data)
{
    // A platform without this type gives no type string, and the call fails before locking or
    // clearing anything.
    const char* type_string = m_raw->GetKnownTypeString(type);
    if (data == nullptr || type_string == nullptr) return false;
    Batch batch(*this);
    if (!batch.ok) return false;
    // Our data must not be mixed into another owner's items, so those are cleared first, and this
    // has to happen before the item is fetched.
    ClearIfExternal();
    QVRawClipboardItem* item = GetItemForWriting();
    return item != nullptr && item->AddRepresentation(type_string, data);
}

// Writes the text once for each encoding the platform knows, so that a reader can pick the one it
// supports. A failure stops the loop and leaves the earlier forms in the item.
bool QVClipboard::AddTextToItem(QVRawClipboardItem& item, QVStringRef text)
{
    for (const TextType& text_type : kTextTypes) {
        const char* type_string = m_raw->GetKnownTypeString(text_type.type);
        if (type_string == nullptr) continue;
        QVAutoValue<QVDataRef> encoded;
        if (!QVStringEncode(text, text_type.encoding, false, encoded.Out())) return false;
        if (!item.AddRepresentation(type_string, encoded)) return false;
    }
    return true;
}

bool QVClipboard::AddText(QVStringRef text)
{
    if (text == nullptr) return false;
    Batch batch(*this);
    if (!batch.ok) return false;
    ClearIfExternal();
    // Plain text replaces styled text of every form; the private data stays.
    if (HasAnyStyledText()) {
        // Clears the raw clipboard directly because Clear would drop the private data as well. The
        // item is fetched only afterwards, as the old one is gone.
        m_raw->Clear();
        m_dirty = true;
    }
    QVRawClipboardItem* item = GetItemForWriting();
    return item != nullptr && AddTextToItem(*item, text);
}

bool QVClipboard::AddObjects(QVDataRef pickle)
{
    return AddData(Type::Objects, pickle);
}

// Stores the pickle and the forms derived from it under one lock, so they are pushed together. A
// converter that returns false just leaves its form out, while a form that was converted but can't
// be stored makes the call fail.
bool QVClipboard::AddStyledText(QVDataRef pickle)
{
    if (pickle == nullptr) return false;
    Batch batch(*this);
    if (!batch.ok || !AddData(Type::StyledText, pickle)) return false;
    QVRawClipboardItem* item = GetItemForWriting();
    if (item == nullptr) return false;
    // The derived forms, each where the platform has the type and the text
    // layer converts to it. A pickle that holds no styled-text carrier
    // converts to none of them and travels alone.
    const char* rtf_type = m_raw->GetKnownTypeString(Type::Rtf);
    QVAutoValue<QVDataRef> rtf;
    if (rtf_type != nullptr && s_converters.pickle_to_rtf != nullptr) {
        if (s_converters.pickle_to_rtf(pickle, rtf.Out()) && !item->AddRepresentation(rtf_type, rtf))
            return false;
    }
    const char* html_type = m_raw->GetKnownTypeString(Type::Html);
    if (html_type != nullptr && s_converters.pickle_to_html != nullptr) {
        QVAutoValue<QVStringRef> html;
        QVAutoValue<QVDataRef> utf8;
        QVAutoValue<QVDataRef> fragment;
        // The HTML is encoded as UTF-8 and then wrapped as a clipboard fragment; CopyAsHtml undoes
        // the two steps in reverse.
        if (s_converters.pickle_to_html(pickle, html.Out())
            && (!QVStringEncode(html, kQVStringEncodingUTF8, false, utf8.Out())
            || !QVRawClipboard::EncodeHtmlFragment(utf8, fragment.Out())
            || !item->AddRepresentation(html_type, fragment)))
            return false;
    }
    // A pickle that holds no styled-text carrier has no plain text: the
    // styled text then travels as its pickle alone.
    if (s_converters.pickle_to_text != nullptr) {
        QVAutoValue<QVStringRef> text;
        if (s_converters.pickle_to_text(pickle, text.Out()) && !AddTextToItem(*item, text)) return false;
    }
    return true;
}

// This and the two methods after it convert their input to a pickle and hand it to AddStyledText,
// so the clipboard gets the whole set of forms. AddRtf and AddHtml store only the one form they
// are given.
bool QVClipboard::AddStyledTextArray(QVArrayRef array)
{
    QVAutoValue<QVDataRef> pickle;
    return s_converters.array_to_pickle != nullptr && s_converters.array_to_pickle(array, pickle.Out())
        && AddStyledText(pickle);
}

bool QVClipboard::AddRtfText(QVDataRef rtf)
{
    QVAutoValue<QVDataRef> pickle;
    return s_converters.rtf_to_pickle != nullptr && s_converters.rtf_to_pickle(rtf, pickle.Out())
        && AddStyledText(pickle);
}

bool QVClipboard::AddHtmlText(QVStringRef html)
{
    QVAutoValue<QVDataRef> pickle;
    return s_converters.html_to_pickle != nullptr && s_converters.html_to_pickle(html, pickle.Out())
        && AddStyledText(pickle);
}

bool QVClipboard::AddRtf(QVDataRef rtf)
{
    return AddData(Type::Rtf, rtf);
}

bool QVClipboard::AddHtml(QVStringRef html)
{
    QVAutoValue<QVDataRef> utf8;
    QVAutoValue<QVDataRef> fragment;
    return html != nullptr && QVStringEncode(html, kQVStringEncodingUTF8, false, utf8.Out())
        && QVRawClipboard::EncodeHtmlFragment(utf8, fragment.Out()) && AddData(Type::Html, fragment);
}

bool QVClipboard::AddPng(QVDataRef data)
{
    return AddData(Type::Png, data);
}

bool QVClipboard::AddGif(QVDataRef data)
{
    return AddData(Type::Gif, data);
}

bool QVClipboard::AddJpeg(QVDataRef data)
{
    return AddData(Type::Jpeg, data);
}

bool QVClipboard::AddBmp(QVDataRef bmp)
{
    QVAutoValue<QVDataRef> dib;
    // Bitmaps are stored as DibV5 only, while HasBmp and CopyAsBmp also accept the older Dib from
    // other writers.
    return QVRawClipboard::EncodeBitmap(bmp, dib.Out()) && AddData(Type::DibV5, dib);
}

bool QVClipboard::AddWinMetafile(QVDataRef data)
{
    return AddData(Type::WinMetafile, data);
}

bool QVClipboard::AddWinEnhMetafile(QVDataRef data)
{
    return AddData(Type::WinEnhMetafile, data);
}

// Chooses the type from the signature in the bytes. Metafiles are not recognised here and have to
// go through their own methods.
bool QVClipboard::AddImage(QVDataRef data)
{
    if (data == nullptr) return false;
    if (QVImageDataIsPNG(data)) return AddPng(data);
    if (QVImageDataIsGIF(data)) return AddGif(data);
    if (QVImageDataIsJPEG(data)) return AddJpeg(data);
    if (QVImageDataIsBMP(data)) return AddBmp(data);
    return false;
}

bool QVClipboard::AddFileList(QVStringRef list)
{
    if (list == nullptr) return false;
    Batch batch(*this);
    if (!batch.ok) return false;
    ClearIfExternal();
    // Asked after foreign data is cleared and before the list is added, so it reports only text
    // already put there by us. Such text is kept; otherwise the list itself becomes the text.
    bool had_text = HasText();
    // With room for one item the whole list goes into a single representation. Otherwise each path
    // gets its own item: a list of three lines fills items 0, 1 and 2, and only item 0 also
    // carries the full list as text.
    if (m_raw->GetMaximumItemCount() == 1) {
        QVAutoValue<QVDataRef> encoded;
        const char* type_string = m_raw->GetKnownTypeString(Type::FileList);
        QVRawClipboardItem* item = GetItemForWriting();
        if (type_string == nullptr || item == nullptr || !QVRawClipboard::EncodeFileList(list, encoded.Out())
            || !item->AddRepresentation(type_string, encoded))
            return false;
        return had_text || AddTextToItem(*item, list);
    }
    // One item a path.
    const char* type_string = m_raw->GetKnownTypeString(Type::File);
    if (type_string == nullptr) return false;
    QVAutoValue<QVProperListRef> paths;
    if (!QVStringSplitByDelimiter(list, kQVLineEndString, kQVStringCompareExact, paths.Out())) return false;
    uint32_t count = QVProperListGetLength(paths);
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef path = QVProperListFetchElementAtIndex(paths, index);
        if (path == nullptr || QVValueGetTypeCode(path) != kQVValueTypeCodeString) return false;
        m_dirty = true;
        // Unlike PeekFirstItem, this hands over a reference, and so does CreateNewItem, so each
        // path through the loop body has to release the item.
        QVRawClipboardItem* item = m_raw->GetItemAtIndex(index);
        if (item == nullptr) {
            item = m_raw->CreateNewItem();
            if (item == nullptr || !m_raw->PushItem(item)) {
                if (item != nullptr) item->Release();
                return false;
            }
        }
        QVAutoValue<QVDataRef> encoded;
        bool added = QVRawClipboard::EncodeFileList(QVStringRef(path), encoded.Out())
            && item->AddRepresentation(type_string, encoded)
            && (index != 0 || had_text || AddTextToItem(*item, list));
        item->Release();
        if (!added) return false;
    }
    return true;
}

// Looks at the first item only. Each call made without an outer lock may pull again, so hold a
// lock when several answers have to describe the same contents.
bool QVClipboard::HasType(Type type)
{
    Batch batch(*this);
    const char* type_string = m_raw->GetKnownTypeString(type);
    QVRawClipboardItem* item = m_raw->PeekFirstItem();
    return batch.ok && type_string != nullptr && item != nullptr && item->HasRepresentation(type_string);
}

bool QVClipboard::HasText()
{
    for (const TextType& text_type : kTextTypes)
        if (HasType(text_type.type)) return true;
    return false;
}

bool QVClipboard::HasObjects()
{
    return HasType(Type::Objects);
}

bool QVClipboard::HasStyledText()
{
    return HasType(Type::StyledText);
}

bool QVClipboard::HasRtf()
{
    return HasType(Type::Rtf);
}

bool QVClipboard::HasHtml()
{
    return HasType(Type::Html);
}

bool QVClipboard::HasPng()
{
    return HasType(Type::Png);
}

bool QVClipboard::HasGif()
{
    return HasType(Type::Gif);
}

bool QVClipboard::HasJpeg()
{
    return HasType(Type::Jpeg);
}

bool QVClipboard::HasBmp()
{
    return HasType(Type::Dib) || HasType(Type::DibV5);
}

bool QVClipboard::HasWinMetafile()
{
    return HasType(Type::WinMetafile);
}

bool QVClipboard::HasWinEnhMetafile()
{
    return HasType(Type::WinEnhMetafile);
}

bool QVClipboard::HasFileList()
{
    // Which of the two types is in use depends on whether the raw clipboard holds one item or
    // many, as in AddFileList.
    return HasType(Type::File) || HasType(Type::FileList);
}

bool QVClipboard::HasImage()
{
    return HasPng() || HasGif() || HasJpeg() || HasBmp();
}

bool QVClipboard::HasAnyStyledText()
{
    return HasStyledText() || HasRtf() || HasHtml();
}

// Objects, images and metafiles do not count here.
bool QVClipboard::HasSupportedData()
{
    return HasText() || HasAnyStyledText() || HasFileList();
}

// Reads from the first item only. The output is null on failure, and on success the data belongs
// to the caller.
bool QVClipboard::CopyRepresentation(Type type, QVDataRef& r_data)
{
    r_data = nullptr;
    Batch batch(*this);
    const char* type_string = m_raw->GetKnownTypeString(type);
    QVRawClipboardItem* item = m_raw->PeekFirstItem();
    if (!batch.ok || type_string == nullptr || item == nullptr) return false;
    const QVRawClipboardRepresentation* representation = item->FetchRepresentationByType(type_string);
    return representation != nullptr && representation->CopyData(r_data);
}

bool QVClipboard::CopyAsObjects(QVDataRef& r_data)
{
    return CopyRepresentation(Type::Objects, r_data);
}

bool QVClipboard::CopyAsRtf(QVDataRef& r_data)
{
    return CopyRepresentation(Type::Rtf, r_data);
}

bool QVClipboard::CopyAsPng(QVDataRef& r_data)
{
    return CopyRepresentation(Type::Png, r_data);
}

bool QVClipboard::CopyAsGif(QVDataRef& r_data)
{
    return CopyRepresentation(Type::Gif, r_data);
}

bool QVClipboard::CopyAsJpeg(QVDataRef& r_data)
{
    return CopyRepresentation(Type::Jpeg, r_data);
}

bool QVClipboard::CopyAsWinMetafile(QVDataRef& r_data)
{
    return CopyRepresentation(Type::WinMetafile, r_data);
}

bool QVClipboard::CopyAsWinEnhMetafile(QVDataRef& r_data)
{
    return CopyRepresentation(Type::WinEnhMetafile, r_data);
}

bool QVClipboard::CopyAsBmp(QVDataRef& r_data)
{
    r_data = nullptr;
    QVAutoValue<QVDataRef> dib;
    // The V5 form is preferred and the older one is read only when that fails.
    if (!CopyRepresentation(Type::DibV5, dib.Out()) && !CopyRepresentation(Type::Dib, dib.Out())) return false;
    return QVRawClipboard::DecodeBitmap(dib, r_data);
}

bool QVClipboard::CopyAsImage(QVDataRef& r_data)
{
    // The first format that can be read wins, and the result does not say which; a caller that
    // needs to know must test the signature.
    return CopyAsPng(r_data) || CopyAsJpeg(r_data) || CopyAsGif(r_data) || CopyAsBmp(r_data);
}

bool QVClipboard::CopyAsHtml(QVStringRef& r_html)
{
    r_html = nullptr;
    QVAutoValue<QVDataRef> fragment;
    QVAutoValue<QVDataRef> utf8;
    return CopyRepresentation(Type::Html, fragment.Out()) && QVRawClipboard::DecodeHtmlFragment(fragment, utf8.Out())
        && QVStringDecode(utf8, kQVStringEncodingUTF8, false, &r_html);
}

// Decodes exactly the requested type and leaves line endings as stored; CopyAsText is the one that
// normalizes them. A type outside the text table gives false.
bool QVClipboard::CopyTextOfType(Type type, QVStringRef& r_text)
{
    r_text = nullptr;
    for (const TextType& text_type : kTextTypes) {
        if (text_type.type != type) continue;
        QVAutoValue<QVDataRef> data;
        return CopyRepresentation(type, data.Out()) && QVStringDecode(data, text_type.encoding, false, &r_text);
    }
    return false;
}

bool QVClipboard::CopyAsText(QVStringRef& r_text)
{
    r_text = nullptr;
    Batch batch(*this);
    if (!batch.ok) return false;
    for (const TextType& text_type : kTextTypes) {
        if (!HasType(text_type.type)) continue;
        QVAutoValue<QVStringRef> text;
        // Once a text type is present, a failure to read it ends the call; the later encodings and
        // the file list are not tried.
        if (!CopyTextOfType(text_type.type, text.Out())) return false;
        uint32_t detected = 0;
        return QVStringNormalizeLineEndings(
            text, kQVStringLineEndingLineFeed, kLineEndingOptions, &r_text, &detected);
    }
    // Reached only when no text type is present, so copied files still paste as their paths, one
    // per line.
    return CopyAsFileList(r_text);
}

bool QVClipboard::CopyAsFileList(QVStringRef& r_list)
{
    r_list = nullptr;
    Batch batch(*this);
    if (!batch.ok) return false;
    if (m_raw->GetMaximumItemCount() == 1) {
        QVAutoValue<QVDataRef> encoded;
        return CopyRepresentation(Type::FileList, encoded.Out()) && QVRawClipboard::DecodeFileList(encoded, r_list);
    }
    const char* type_string = m_raw->GetKnownTypeString(Type::File);
    if (type_string == nullptr || m_raw->GetItemCount() == 0) return false;
    // A retained reference is needed because the holder releases what it holds when it is replaced
    // or goes out of scope.
    QVAutoValue<QVStringRef> joined(QVStringRef(QVValueRetain(kQVEmptyString)));
    for (uint32_t index = 0; index < m_raw->GetItemCount(); index++) {
        QVRawClipboardItem* item = m_raw->GetItemAtIndex(index);
        const QVRawClipboardRepresentation* representation = item->FetchRepresentationByType(type_string);
        QVAutoValue<QVDataRef> encoded;
        QVAutoValue<QVStringRef> path;
        bool read = representation != nullptr && representation->CopyData(encoded.Out())
            && QVRawClipboard::DecodeFileList(encoded, path.Out());
        // The path has been decoded into a string of its own, so the item can be released before
        // the result is tested, which covers the failure path too.
        item->Release();
        if (!read) return false;
        QVAutoValue<QVStringRef> longer;
        // The first path is copied alone so that the list does not begin with a line feed: "/a"
        // and "/b" give "/a", then "/a", a line feed and "/b".
        if (index == 0 ? !QVStringCopy(path, longer.Out())
                       : !QVStringCreateWithStringsAndSeparator(longer.Out(), 0x0A, joined, path))
            return false;
        joined = std::move(longer);
    }
    r_list = joined.Take();
    return true;
}

// Prefers the stored pickle, then RTF, then HTML, then plain text. The choice depends on what is
// present: if RTF is there but can't be converted, the call fails without trying HTML. Since
// CopyAsText falls back to the file list, copied files can come out as styled text too.
bool QVClipboard::CopyAsStyledText(QVDataRef& r_pickle)
{
    r_pickle = nullptr;
    Batch batch(*this);
    if (!batch.ok) return false;
    if (HasStyledText()) return CopyRepresentation(Type::StyledText, r_pickle);
    if (HasRtf()) {
        QVAutoValue<QVDataRef> rtf;
        return s_converters.rtf_to_pickle != nullptr && CopyAsRtf(rtf.Out()) && s_converters.rtf_to_pickle(rtf, r_pickle);
    }
    if (HasHtml()) {
        QVAutoValue<QVStringRef> html;
        return s_converters.html_to_pickle != nullptr && CopyAsHtml(html.Out())
            && s_converters.html_to_pickle(html, r_pickle);
    }
    QVAutoValue<QVStringRef> text;
    return s_converters.text_to_pickle != nullptr && CopyAsText(text.Out()) && s_converters.text_to_pickle(text, r_pickle);
}

bool QVClipboard::CopyAsStyledTextArray(QVArrayRef& r_array)
{
    r_array = nullptr;
    QVAutoValue<QVDataRef> pickle;
    return s_converters.pickle_to_array != nullptr && CopyAsStyledText(pickle.Out())
        && s_converters.pickle_to_array(pickle, r_array);
}

// Goes through the pickle, so HTML or plain text on the clipboard also comes out as RTF, whereas
// CopyAsRtf returns only RTF that was stored. CopyAsHtmlText works the same way for HTML.
bool QVClipboard::CopyAsRtfText(QVDataRef& r_rtf)
{
    r_rtf = nullptr;
    QVAutoValue<QVDataRef> pickle;
    return s_converters.pickle_to_rtf != nullptr && CopyAsStyledText(pickle.Out()) && s_converters.pickle_to_rtf(pickle, r_rtf);
}

bool QVClipboard::CopyAsHtmlText(QVStringRef& r_html)
{
    r_html = nullptr;
    QVAutoValue<QVDataRef> pickle;
    return s_converters.pickle_to_html != nullptr && CopyAsStyledText(pickle.Out())
        && s_converters.pickle_to_html(pickle, r_html);
}

void QVDragSettingsReset()
{
    g_dragSettings = QVDragSettings {};
}

// Answers a drag with the preset reply, limited to the allowed actions; a reply sharing no bits
// with them gives 0.
uint32_t QVHeadlessDoDragDrop(uint32_t allowable)
{
    return s_dragReply & allowable;
}

void QVHeadlessDragSetReply(uint32_t action)
{
    s_dragReply = action;
}

void QVClipboardScriptLock()
{
    if (g_systemClipboard == nullptr) return;
    // The lock is counted even if its pull fails, since the clipboard's own count has gone up and
    // needs a matching unlock.
    g_systemClipboard->Lock();
    s_scriptLocks++;
}

void QVClipboardScriptUnlock()
{
    // Without a script lock outstanding this does nothing, so a surplus unlock from a script can't
    // release a lock held by a running operation.
    if (g_systemClipboard == nullptr || s_scriptLocks == 0) return;
    s_scriptLocks--;
    g_systemClipboard->Unlock();
}

uint32_t QVClipboardScriptLockCount()
{
    return s_scriptLocks;
}

// Undoes the outstanding script locks one at a time. The last one pushes pending changes if no
// other lock is held.
void QVClipboardReleaseScriptLocks()
{
    while (s_scriptLocks != 0) QVClipboardScriptUnlock();
}
