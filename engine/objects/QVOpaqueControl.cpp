// Controls and clips kept as their unread records.

#include "QVOpaqueControl.h"

#include "QVByteStream.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"

// Stays true after a successful Save, and while it is true Save reports success without writing a
// byte. It must be false again before another save begins, or the opaque records would be left out
// of that save.
bool g_recordTailWritten = false;

namespace {

struct TagInfo {
    uint8_t tag;
    uint32_t type;
    const char* name;
};

// Ties each record tag to the object type and type name that a kept record reports. A tag added to
// one of the masks needs a row here too, or the static_assert below stops the build.
constexpr TagInfo kTags[] = {
    { kQVRecordTagGroup, kQVObjectTypeGroup, "group" },
    { kQVRecordTagButton, kQVObjectTypeButton, "button" },
    { kQVRecordTagField, kQVObjectTypeField, "field" },
    { kQVRecordTagImage, kQVObjectTypeImage, "image" },
    { kQVRecordTagScrollbar, kQVObjectTypeScrollbar, "scrollbar" },
    { kQVRecordTagMagnifier, kQVObjectTypeMagnifier, "magnifier" },
    { kQVRecordTagColorPalette, kQVObjectTypeColorPalette, "colorPalette" },
    { kQVRecordTagGraphic, kQVObjectTypeGraphic, "graphic" },
    { kQVRecordTagEps, kQVObjectTypeEps, "EPS" },
    { kQVRecordTagAudioClip, kQVObjectTypeAudioClip, "audioClip" },
    { kQVRecordTagVideoClip, kQVObjectTypeVideoClip, "videoClip" },
    { kQVRecordTagPlayer, kQVObjectTypePlayer, "player" },
    { kQVRecordTagWidget, kQVObjectTypeWidget, "widget" },
};

// The masks the tag tests use name exactly the tags of this table.
constexpr bool MasksMatchTable()
{
    uint32_t all = 0;
    for (const TagInfo& info : kTags) {
        // Shifting a 32-bit word by 32 or more is undefined, so such a tag could not be tested
        // with the masks.
        if (info.tag >= 32) return false;
        all |= 1u << info.tag;
    }
    // Both directions are checked, as well as that no tag is a control and a clip at once. Rows
    // with tags 3 and 5, for example, would give 0x08 | 0x20 = 0x28, and the two masks together
    // would have to be exactly that.
    return all == (kQVRecordTagControlMask | kQVRecordTagClipMask)
        && (kQVRecordTagControlMask & kQVRecordTagClipMask) == 0;
}
static_assert(MasksMatchTable());

const TagInfo* FindTag(uint8_t tag)
{
    for (const TagInfo& info : kTags)
        if (info.tag == tag) return &info;
    return nullptr;
}

// The record forms by version: before 2700, to 5500, to 7000, and from 7000
// on (Unicode strings).
uint32_t RecordForm(uint32_t version)
{
    // Tested from the newest form down, because a version of 7000 or later passes the lower tests
    // as well.
    if (version >= kQVStackFileVersion7000) return kQVStackFileVersion7000;
    if (version >= kQVStackFileVersion5500) return kQVStackFileVersion5500;
    if (version >= kQVStackFileVersion2700) return kQVStackFileVersion2700;
    return 0;
}

} // namespace

QVOpaqueControl::QVOpaqueControl(uint8_t tag)
    : m_tag(tag)
{
}

QVOpaqueControl::~QVOpaqueControl()
{
    QVMemoryDeallocate(m_bytes);
}

uint32_t QVOpaqueControl::GetType() const
{
    // A tag outside the table counts as a button, here and in GetTypeString, so the type and the
    // name still agree.
    const TagInfo* info = FindTag(m_tag);
    return info != nullptr ? info->type : kQVObjectTypeButton;
}

const char* QVOpaqueControl::GetTypeString() const
{
    const TagInfo* info = FindTag(m_tag);
    return info != nullptr ? info->name : "button";
}

uint32_t QVOpaqueControl::GetMinimumFileVersion() const
{
    return m_version;
}

QVStreamStatus QVOpaqueControl::Save(QVByteStream* stream, uint32_t, bool, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    // Checked before the first write, so a refused save puts nothing of this record into the
    // stream.
    if (RecordForm(version) != RecordForm(m_version)) return kQVStreamStatusError;
    // Load starts after the tag, so m_bytes does not contain it and it is written separately in
    // front.
    QVStreamStatus status = QVByteStreamWriteBytes(&m_tag, 1, stream);
    if (status == kQVStreamStatusNormal && m_length != 0)
        status = QVByteStreamWriteBytes(m_bytes, m_length, stream);
    // Set only once the tag and all the bytes are out; after a failed write the flag stays false.
    if (status == kQVStreamStatusNormal) g_recordTailWritten = true;
    return status;
}

QVStreamStatus QVOpaqueControl::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) { return LoadRest(stream, version); });
}

QVStreamStatus QVOpaqueControl::LoadRest(QVByteStream* stream, uint32_t version)
{
    // Whatever an earlier load kept is freed first. If this load then fails, the object is left
    // with no bytes and a length of 0, though with the new version.
    m_version = version;
    QVMemoryDeallocate(m_bytes);
    m_bytes = nullptr;
    m_length = 0;
    int64_t position = QVByteStreamTell(stream);
    int64_t size = QVByteStreamGetSize(stream);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (position >= 0 && size > position) {
        // A stream that knows its size is read in one piece.
        if (size - position > int64_t(UINT32_MAX)) return kQVStreamStatusError;
        length = uint32_t(size - position);
        if (!QVMemoryAllocate(length, reinterpret_cast<void**>(&bytes)))
            return kQVStreamStatusError;
        QVStreamStatus status = QVByteStreamRead(bytes, length, stream);
        if (status != kQVStreamStatusNormal) {
            QVMemoryDeallocate(bytes);
            return status;
        }
    } else {
        uint32_t capacity = 0;
        for (;;) {
            if (length == capacity) {
                // The buffer grows from 4096 to 8192 and so on by doubling. At 2147483648 the next
                // doubling wraps to 0, which the test below catches as a failure.
                uint32_t grown = capacity == 0 ? 4096 : capacity * 2;
                if (grown < capacity
                    || !QVMemoryReallocate(bytes, grown, reinterpret_cast<void**>(&bytes))) {
                    QVMemoryDeallocate(bytes);
                    return kQVStreamStatusError;
                }
                capacity = grown;
            }
            uint32_t read = 0;
            QVStreamStatus status
                = QVByteStreamReadAvailable(bytes + length, capacity - length, stream, read);
            // Added before the status is looked at, since the end of the stream may be reported
            // together with the last bytes read.
            length += read;
            if (status == kQVStreamStatusEnd || (status == kQVStreamStatusNormal && read == 0))
                break;
            if (status != kQVStreamStatusNormal) {
                QVMemoryDeallocate(bytes);
                return status;
            }
        }
    }
    // The last byte is the file's end tag: it stays for the file reader.
    if (length == 0) {
        QVMemoryDeallocate(bytes);
        return kQVStreamStatusEnd;
    }
    // With 100 bytes left in the stream, all 100 are read, the position goes back by one and
    // m_length becomes 99. The hundredth byte is in the buffer but is never written by Save.
    QVStreamStatus status = QVByteStreamSeekRelative(stream, -1);
    if (status != kQVStreamStatusNormal) {
        QVMemoryDeallocate(bytes);
        return status;
    }
    // The object takes over the buffer only here; each failing path above frees it itself.
    m_bytes = bytes;
    m_length = length - 1;
    return kQVStreamStatusNormal;
}
