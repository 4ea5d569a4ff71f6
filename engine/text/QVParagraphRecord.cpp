// A paragraph's stack-file record: the tag, the text, the attributes (tag
// 26) and the block records. From 7000 the text is UTF-8 and a block's
// index and size count bytes of UTF-16; before, the text is one byte
// string, native or big-endian UTF-16, that the blocks index in bytes.

#include "QVParagraph.h"

#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// The longest byte string a record before 7000 holds, its NUL counted.
constexpr uint32_t kLegacyTextLimit = 0xFFFF;

struct Bytes {
    uint8_t* bytes { nullptr };
    uint32_t count { 0 };
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { QVMemoryDeallocate(bytes); }
};

QVStreamStatus Failed(QVStreamStatus status)
{
    return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
}

bool IsBlockTag(uint8_t tag)
{
    return tag == kQVBlockTag || tag == kQVBlockTagExtended;
}

// Reads block records while the next byte starts one (the first other byte
// is put back). Each block read goes to place, which fits it to the text or
// answers 2; a block that fails is destroyed, the others join the ring.
template<typename Place>
QVStreamStatus ReadBlockRecords(QVParagraph& paragraph, QVByteStream* stream, uint32_t version,
    QVListNode*& x_head, Place place)
{
    for (;;) {
        uint8_t tag = 0;
        QVStreamStatus status = QVByteStreamReadUInt8(tag, stream);
        if (status != kQVStreamStatusNormal) return status;
        if (!IsBlockTag(tag)) return QVByteStreamPutBack(stream, char(tag));
        auto* block = new QVBlock;
        block->SetParagraph(&paragraph);
        status = block->Load(stream, version, tag == kQVBlockTagExtended);
        if (status == kQVStreamStatusNormal) status = place(*block);
        if (status != kQVStreamStatusNormal) {
            delete block;
            return status;
        }
        block->AppendTo(x_head);
    }
}

} // namespace

uint32_t QVParagraph::GetMinimumFileVersion() const
{
    const uint64_t bytes = uint64_t(GetLength()) * (IsStoredNative() ? 1 : 2);
    return bytes + 1 > kLegacyTextLimit ? kQVStackFileVersion7000 : kQVStackFileVersion2400;
}

QVStreamStatus QVParagraph::Save(QVByteStream* stream, uint32_t version)
{
    GetBlocks();
    // An empty block covers nothing: a closed paragraph drops it before it
    // is written, so that what is written reads back as itself (an open one
    // keeps it, as the style typing at the caret takes).
    if (m_openCount == 0) RemoveEmptyBlocks(nullptr);
    MergeBlocks();
    const bool extended = version >= kQVStackFileVersion5500 && m_attrs != nullptr;
    if (version < kQVStackFileVersion7000 && GetMinimumFileVersion() >= kQVStackFileVersion7000)
        return kQVStreamStatusError;
    QV_TRY_STREAM(
        QVByteStreamWriteUInt8(extended ? kQVParagraphTagExtended : kQVParagraphTag, stream));
    if (version >= kQVStackFileVersion7000) {
        QV_TRY_STREAM(QVByteStreamWriteString(m_text, stream, true));
    } else {
        Bytes text;
        const QVStringEncoding encoding
            = IsStoredNative() ? kQVStringEncodingNative : kQVStringEncodingUTF16BE;
        if (!QVStringConvertToBytes(m_text, encoding, false, &text.bytes, &text.count))
            return kQVStreamStatusError;
        QV_TRY_STREAM(QVByteStreamWriteChars(
            reinterpret_cast<const char*>(text.bytes), text.count, stream, 2, true));
    }
    if (extended) QV_TRY_STREAM(SaveAttributes(stream, version));
    QVStreamStatus status = kQVStreamStatusNormal;
    QVBlock* block = m_blocks;
    do {
        status = block->Save(stream, version);
        block = block->GetNextBlock();
    } while (status == kQVStreamStatusNormal && block != m_blocks);
    return status;
}

QVStreamStatus QVParagraph::LoadBlocks(QVByteStream* stream, uint32_t version, bool halve)
{
    const int32_t length = GetLength();
    int32_t previous_end = 0;
    QVListNode* head = nullptr;
    const QVStreamStatus status
        = ReadBlockRecords(*this, stream, version, head, [&](QVBlock& block) {
              int32_t index = block.GetIndex();
              int32_t size = block.GetSize();
              if (halve) {
                  // An odd byte count drops its last byte.
                  index /= 2;
                  size /= 2;
              }
              // A block starts where the one before it ended, inside the text; an
              // end past the text is cut.
              if (index != previous_end || index > length) return kQVStreamStatusError;
              size = std::min(size, length - index);
              block.SetRange(index, size);
              previous_end = index + size;
              return kQVStreamStatusNormal;
          });
    m_blocks = static_cast<QVBlock*>(head);
    if (status != kQVStreamStatusNormal) return Failed(status);
    // Text no block covers takes the owner's style.
    if (m_blocks != nullptr && previous_end < length) {
        auto* rest = new QVBlock;
        rest->SetRange(previous_end, length - previous_end);
        LinkAfter(rest, m_blocks->GetPrevBlock());
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVParagraph::LoadLegacyText(QVByteStream* stream, uint32_t version, bool extended)
{
    char* chars = nullptr;
    uint32_t count = 0;
    QV_TRY_STREAM(Failed(QVByteStreamReadChars(chars, count, stream, 2, true, false)));
    Bytes bytes;
    bytes.bytes = reinterpret_cast<uint8_t*>(chars);
    bytes.count = count;
    QVStreamStatus status = extended ? LoadAttributes(stream, version) : kQVStreamStatusNormal;
    if (status != kQVStreamStatusNormal) return Failed(status);

    // Each block names its piece of the byte string, native or UTF-16, and
    // comes to cover what that piece appends to the text.
    QVListNode* head = nullptr;
    uint32_t previous_end = 0;
    auto append = [&](uint32_t start, uint32_t size, bool unicode) {
        const uint8_t* piece = bytes.bytes + start;
        if (unicode) size &= ~1u;
        if (size == 0) return true;
        if (!unicode && QVCharsetTranslateFlag != 0) {
            Bytes translated;
            if (!QVMemoryAllocate(size, reinterpret_cast<void**>(&translated.bytes))) return false;
            for (uint32_t index = 0; index < size; index++)
                translated.bytes[index] = QVMacRomanToNativeTable[piece[index]];
            return QVStringAppendNativeChars(
                m_text, reinterpret_cast<const QVNativeChar*>(translated.bytes), size);
        }
        QVStringRef decoded = nullptr;
        const bool made = unicode
            ? QVStringCreateWithBytes(piece, size, kQVStringEncodingUTF16BE, false, &decoded)
            : QVStringCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(piece), size, &decoded);
        const bool appended = made && QVStringAppend(m_text, decoded);
        if (made) QVValueRelease(decoded);
        return appended;
    };
    status = ReadBlockRecords(*this, stream, version, head, [&](QVBlock& block) {
        const uint32_t start = uint32_t(block.GetIndex());
        const uint32_t end = std::min(start + uint32_t(block.GetSize()), count);
        if (start != previous_end || start > count) return kQVStreamStatusError;
        const int32_t before = GetLength();
        if (!append(start, end - start, block.HasFlag(kQVBlockFlagUnicode)))
            return kQVStreamStatusError;
        previous_end = end;
        block.SetRange(before, GetLength() - before);
        return kQVStreamStatusNormal;
    });
    m_blocks = static_cast<QVBlock*>(head);
    if (status != kQVStreamStatusNormal) return Failed(status);
    if (m_blocks == nullptr && !append(0, count, false)) return kQVStreamStatusError;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVParagraph::Load(QVByteStream* stream, uint32_t version, bool extended)
{
    DestroyBlocks();
    m_attrs.reset();
    QVParagraphNoteEdit();
    QVStringRef empty = nullptr;
    if (!QVStringCreateMutable(0, &empty)) return kQVStreamStatusError;
    QVValueRelease(m_text);
    m_text = empty;
    MarkBlocksChanged();
    if (version < kQVStackFileVersion7000) return LoadLegacyText(stream, version, extended);

    QVStringRef text = nullptr;
    QV_TRY_STREAM(Failed(QVByteStreamReadString(text, stream, true)));
    const bool set = text == nullptr || QVStringAppend(m_text, text);
    if (text != nullptr) QVValueRelease(text);
    if (!set) return kQVStreamStatusError;
    if (uint32_t(GetLength()) > kQVParagraphMaxLength) return kQVStreamStatusError;
    if (extended) QV_TRY_STREAM(Failed(LoadAttributes(stream, version)));
    return LoadBlocks(stream, version, true);
}
