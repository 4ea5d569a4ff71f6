// The raw clipboards, their items, and the process's platform clipboard.

#include "QVRawClipboard.h"

#include "QVData.h"
#include "QVValue.h"

#include <new>
#include <strings.h>
#include <string.h>

namespace {

// The platform's type strings, by known type; null where it has none.
const char* const kKnownTypeStrings[kQVRawClipboardKnownTypeCount] = {
    nullptr, // UTF-8 text
    "CF_UNICODETEXT",
    nullptr, // ISO 8859-1 text
    nullptr, // MacRoman text
    "CF_TEXT",
    "Rich Text Format",
    "HTML Format",
    "PNG",
    "GIF",
    "JFIF",
    "CF_TIFF",
    "CF_METAFILEPICT",
    "CF_ENHMETAFILE",
    "CF_DIB",
    "CF_DIBV5",
    "com.dorvek.kestrovian.objects/1",
    "com.dorvek.kestrovian.text/styled/1",
    nullptr, // one file per item
    "CF_HDROP",
    nullptr,
    nullptr,
};

// What the platform clipboard holds and which view of it wrote it last.
// With a backend the system's clipboard holds the item and the store only
// says which view published it.
struct PlatformStore {
    QVRawClipboardItem* item { nullptr };
    const QVRawClipboard* owner { nullptr };
    uint32_t pushes { 0 };
    const QVPlatformClipboardBackend* backend { nullptr };
};
PlatformStore s_platform;

void PlatformSet(QVRawClipboardItem* item, const QVRawClipboard* owner)
{
    if (s_platform.item != nullptr) s_platform.item->Release();
    s_platform.item = item;
    s_platform.owner = owner;
}

class LocalRawClipboard final : public QVRawClipboard {
public:
    explicit LocalRawClipboard(uint32_t maximum_items)
        : QVRawClipboard(maximum_items)
    {
    }
};

// The system clipboard's view: the first lock of a batch pulls, the last
// unlock pushes.
class SystemRawClipboard final : public QVRawClipboard {
public:
    SystemRawClipboard()
        : QVRawClipboard(1)
    {
    }
    ~SystemRawClipboard() override
    {
        // The platform keeps what the engine left there, owned by no one.
        if (s_platform.owner == this) s_platform.owner = nullptr;
    }
    bool IsOwned() const override
    {
        return s_platform.owner == this && (s_platform.backend == nullptr || s_platform.backend->is_published());
    }
    bool PullUpdates() override
    {
        if (IsOwned()) return true;
        ReleaseItems();
        m_external = false;
        QVRawClipboardItem* copy = nullptr;
        if (s_platform.backend != nullptr) {
            if (!s_platform.backend->copy_contents(copy)) return false;
        } else if (s_platform.item != nullptr) {
            copy = s_platform.item->Copy();
            if (copy == nullptr) return false;
        }
        if (copy == nullptr) return true;
        m_items.push_back(copy);
        m_external = true;
        return true;
    }
    bool PushUpdates() override
    {
        if (s_platform.backend != nullptr) {
            if (!s_platform.backend->publish(m_items.empty() ? nullptr : m_items[0])) return false;
            s_platform.owner = this;
        } else {
            QVRawClipboardItem* item = nullptr;
            if (!m_items.empty()) {
                item = m_items[0]->Copy();
                if (item == nullptr) return false;
            }
            PlatformSet(item, this);
        }
        m_external = false;
        s_platform.pushes++;
        return true;
    }
    bool FlushData() override { return s_platform.backend == nullptr || s_platform.backend->flush(); }
};

} // namespace

const char* QVRawClipboardKnownTypeString(QVRawClipboardKnownType type)
{
    uint32_t index = uint32_t(type);
    return index < kQVRawClipboardKnownTypeCount ? kKnownTypeStrings[index] : nullptr;
}

bool QVRawClipboardRepresentation::CopyData(QVDataRef& r_data) const
{
    r_data = nullptr;
    if (data == nullptr) return false;
    r_data = QVDataRef(QVValueRetain(data));
    return true;
}

QVRawClipboardItem* QVRawClipboardItem::Create()
{
    return new (std::nothrow) QVRawClipboardItem;
}

QVRawClipboardItem* QVRawClipboardItem::Retain()
{
    m_references++;
    return this;
}

void QVRawClipboardItem::Release()
{
    if (--m_references == 0) delete this;
}

QVRawClipboardItem::~QVRawClipboardItem()
{
    for (QVRawClipboardRepresentation& representation : m_representations)
        if (representation.data != nullptr) QVValueRelease(representation.data);
}

namespace {

// The companions readers on the platform look for beside some formats: the
// locale of native text (0x409) and the drop effect of a file list (copy).
struct Companion {
    const char* format;
    const char* type;
    uint8_t bytes[4];
};
const Companion kCompanions[] = {
    { "CF_TEXT", "CF_LOCALE", { 0x09, 0x04, 0x00, 0x00 } },
    { "CF_HDROP", "Preferred DropEffect", { 0x01, 0x00, 0x00, 0x00 } },
};

// Encoded images get a version-5 bitmap beside them.
const char* const kImageTypes[] = { "PNG", "GIF", "JFIF" };
constexpr const char* kImageCompanionType = "CF_DIBV5";
QVRawClipboardImageCompanionMaker s_imageCompanionMaker = nullptr;

bool IsImageType(const char* type)
{
    for (const char* image_type : kImageTypes)
        if (strcasecmp(type, image_type) == 0) return true;
    return false;
}

} // namespace

void QVRawClipboardSetImageCompanionMaker(QVRawClipboardImageCompanionMaker maker)
{
    s_imageCompanionMaker = maker;
}

QVRawClipboardImageCompanionMaker QVRawClipboardGetImageCompanionMaker()
{
    return s_imageCompanionMaker;
}

bool QVRawClipboardItem::AddRepresentation(const char* type, QVDataRef data)
{
    if (type == nullptr || data == nullptr) return false;
    auto retained = QVDataRef(QVValueRetain(data));
    // Formats are named caselessly: a second add replaces the data and the
    // first spelling stays.
    bool replaced = false;
    for (QVRawClipboardRepresentation& representation : m_representations) {
        if (strcasecmp(representation.type.c_str(), type) != 0) continue;
        QVValueRelease(representation.data);
        representation.data = retained;
        replaced = true;
        break;
    }
    if (!replaced) m_representations.push_back({ type, retained });
    for (const Companion& companion : kCompanions) {
        if (strcasecmp(type, companion.format) != 0 || HasRepresentation(companion.type)) continue;
        QVDataRef bytes = nullptr;
        if (!QVDataCreateWithBytes(companion.bytes, 4, &bytes)) return false;
        m_representations.push_back({ companion.type, bytes });
    }
    if (s_imageCompanionMaker != nullptr && IsImageType(type)) {
        QVDataRef dib = nullptr;
        if (!s_imageCompanionMaker(data, dib)) return false;
        const bool added = AddRepresentation(kImageCompanionType, dib);
        QVValueRelease(dib);
        return added;
    }
    return true;
}

bool QVRawClipboardItem::AppendRepresentation(const char* type, QVDataRef data)
{
    if (type == nullptr || data == nullptr) return false;
    m_representations.push_back({ type, QVDataRef(QVValueRetain(data)) });
    return true;
}

bool QVRawClipboardItem::HasRepresentation(const char* type) const
{
    return FetchRepresentationByType(type) != nullptr;
}

const QVRawClipboardRepresentation* QVRawClipboardItem::FetchRepresentationByType(const char* type) const
{
    if (type == nullptr) return nullptr;
    for (const QVRawClipboardRepresentation& representation : m_representations)
        if (representation.type == type) return &representation;
    return nullptr;
}

QVRawClipboardItem* QVRawClipboardItem::Copy() const
{
    QVRawClipboardItem* copy = Create();
    if (copy == nullptr) return nullptr;
    // The companions are copied as they are, not made again.
    for (const QVRawClipboardRepresentation& representation : m_representations)
        copy->m_representations.push_back(
            { representation.type, QVDataRef(QVValueRetain(representation.data)) });
    return copy;
}

QVRawClipboard* QVRawClipboard::CreateLocal(uint32_t maximum_items)
{
    return new (std::nothrow) LocalRawClipboard(maximum_items);
}

QVRawClipboard* QVRawClipboard::CreateSystem()
{
    return new (std::nothrow) SystemRawClipboard;
}

QVRawClipboard::~QVRawClipboard()
{
    ReleaseItems();
}

void QVRawClipboard::ReleaseItems()
{
    for (QVRawClipboardItem* item : m_items) item->Release();
    m_items.clear();
}

QVRawClipboardItem* QVRawClipboard::GetItemAtIndex(uint32_t index) const
{
    return index < m_items.size() ? m_items[index]->Retain() : nullptr;
}

void QVRawClipboard::Clear()
{
    ReleaseItems();
    m_external = false;
}

QVRawClipboardItem* QVRawClipboard::CreateNewItem() const
{
    if (m_items.size() >= m_maximumItems) return nullptr;
    return QVRawClipboardItem::Create();
}

bool QVRawClipboard::PushItem(QVRawClipboardItem* item)
{
    if (item == nullptr || m_items.size() >= m_maximumItems) return false;
    m_items.push_back(item->Retain());
    return true;
}

void QVRawClipboard::SetExternalItem(QVRawClipboardItem* item)
{
    ReleaseItems();
    if (item != nullptr) m_items.push_back(item->Retain());
    m_external = item != nullptr;
}

void QVPlatformClipboardSetBackend(const QVPlatformClipboardBackend* backend)
{
    PlatformSet(nullptr, nullptr);
    s_platform.backend = backend;
}

void QVPlatformClipboard::TestPutExternal(QVRawClipboardItem* item)
{
    if (s_platform.backend != nullptr) {
        s_platform.backend->test_put_external(item);
        s_platform.owner = nullptr;
        return;
    }
    PlatformSet(item != nullptr ? item->Retain() : nullptr, nullptr);
}

QVRawClipboardItem* QVPlatformClipboard::TestCopyContents()
{
    if (s_platform.backend != nullptr) {
        QVRawClipboardItem* item = nullptr;
        return s_platform.backend->copy_contents(item) ? item : nullptr;
    }
    return s_platform.item != nullptr ? s_platform.item->Retain() : nullptr;
}

uint32_t QVPlatformClipboard::TestPushCount()
{
    return s_platform.pushes;
}

void QVPlatformClipboard::TestReset()
{
    if (s_platform.backend != nullptr) s_platform.backend->test_reset();
    PlatformSet(nullptr, nullptr);
    s_platform.pushes = 0;
}
