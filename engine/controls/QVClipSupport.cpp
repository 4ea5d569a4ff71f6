// The clips' shared reading, naming and list keeping.

#include "QVClipSupport.h"

#include "QVByteStream.h"
#include "QVGlobals.h"
#include "QVStack.h"

#include <algorithm>
#include <cstring>
#include <new>

// Reads clip bytes from streams, names clips, and moves them in and out of a stack's ring. A
// whole-stream read sizes the caller's vector first, so a failed read can leave it changed, while
// a record read hands its bytes over only when complete. The ring is passed as a member function,
// which lets one routine serve both kinds of clip.
bool QVClipReadWholeStream(QVByteStream* stream, std::vector<uint8_t>& r_bytes)
{
    const int64_t size = QVByteStreamGetSize(stream);
    const int64_t at = QVByteStreamTell(stream);
    if (size < 0 || at < 0 || at > size || size - at > int64_t(UINT32_MAX)) return false;
    const uint32_t count = uint32_t(size - at);
    try {
        r_bytes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return count == 0 || QVByteStreamRead(r_bytes.data(), count, stream) == kQVStreamStatusNormal;
}

QVStreamStatus QVClipReadRecordBytes(
    QVByteStream* stream, uint32_t size, std::vector<uint8_t>& r_bytes)
{
    std::vector<uint8_t> bytes;
    uint8_t piece[4096];
    // A size of 10000 is read as 4096, 4096 and 1808 bytes.
    for (uint32_t left = size; left > 0;) {
        const uint32_t count = std::min<uint32_t>(left, sizeof piece);
        QV_TRY_STREAM(QVByteStreamRead(piece, count, stream));
        bytes.insert(bytes.end(), piece, piece + count);
        left -= count;
    }
    r_bytes = std::move(bytes);
    return kQVStreamStatusNormal;
}

void QVClipNameFromPath(QVObject& clip, const char* path)
{
    if (path == nullptr) return;
    const char* slash = std::strrchr(path, '/');
    clip.SetNameFromCString(slash != nullptr ? slash + 1 : path);
}

// False leaves the clip untouched. After true the caller must not use it again, as it may already
// be deleted; it therefore leaves the ring first.
bool QVClipDelete(QVObject& clip, QVClipRing ring)
{
    if (!clip.CheckDeletable()) return false;
    if (QVStack* stack = QVStackOf(clip)) clip.RemoveFrom((stack->*ring)());
    clip.RemoveReferences();
    if (clip.GetDeletedObjectPool() != nullptr)
        clip.ScheduleDeletion();
    else
        delete &clip;
    return true;
}

void QVClipPaste(QVObject& clip, QVClipRing ring)
{
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    if (stack == nullptr) return;
    clip.SetParent(stack);
    clip.AppendTo((stack->*ring)());
}
