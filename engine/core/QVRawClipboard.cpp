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
struct PlatformStore {
    QVRawClipboardItem* item { nullptr };
    const QVRawClipboard* owner { nullptr };
    uint32_t pushes { 0 };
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
    bool IsOwned() const override { return s_platform.owner == this; }
    bool PullUpdates() override
    {
        if (IsOwned()) return true;
        ReleaseItems();
        m_external = false;
        if (s_platform.item == nullptr) return true;
        QVRawClipboardItem* copy = s_platform.item->Copy();
        if (copy == nullptr) return false;
        m_items.push_back(copy);
        m_external = true;
        return true;
    }
    bool PushUpdates() override
    {
        QVRawClipboardItem* item = nullptr;
        if (!m_items.empty()) {
            item = m_items[0]->Copy();
            if (item == nullptr) return false;
        }
        PlatformSet(item, this);
        m_external = false;
        s_platform.pushes++;
        return true;
    }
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

} // namespace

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
    for (const QVRawClipboardRepresentation& representation : m_representations)
        copy->AddRepresentation(representation.type.c_str(), representation.data);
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

void QVRawClipboard::TestSetExternalItem(QVRawClipboardItem* item)
{
    ReleaseItems();
    if (item != nullptr) m_items.push_back(item->Retain());
    m_external = item != nullptr;
}

void QVPlatformClipboard::TestPutExternal(QVRawClipboardItem* item)
{
    PlatformSet(item != nullptr ? item->Retain() : nullptr, nullptr);
}

QVRawClipboardItem* QVPlatformClipboard::TestCopyContents()
{
    return s_platform.item != nullptr ? s_platform.item->Retain() : nullptr;
}

uint32_t QVPlatformClipboard::TestPushCount()
{
    return s_platform.pushes;
}

void QVPlatformClipboard::TestReset()
{
    PlatformSet(nullptr, nullptr);
    s_platform.pushes = 0;
}
