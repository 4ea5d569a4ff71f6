/*
 * Turns a text reference into sound through the wave output. The reference is tried as a clip of
 * the stack, then as a file, then as a URL, and the first source that answers is used. Bytes from
 * a file or URL are imported into a new disposable clip, while a stack's clip is played as it is.
 * A refused disk or network access throws an error and ends the search, whereas unusable data only
 * sets the result.
 */
#include "QVMultimediaSound.h"

#include "QVMultimediaPlayers.h"

#include "QVAudioClip.h"
#include "QVClipSupport.h"

#include "QVByteStream.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <new>
#include <vector>

namespace {

// The file's bytes, read once the disk may be used; false (error thrown)
// when it may not.
bool ReadFile(QVExecContext& context, QVStringRef path, std::vector<uint8_t>& r_bytes, bool& r_read)
{
    // r_read tells whether the file opened, apart from the return value, so the caller can go on
    // to the URL only when there was no such file.
    r_read = false;
    if (!context.EnsureDiskAccessIsAllowed()) {
        context.Throw(kQVExecErrorDiskRestricted);
        return false;
    }
    QVByteStream* stream = QVByteStreamOpenFile(path, 0, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) return true;
    const bool whole = QVClipReadWholeStream(stream, r_bytes);
    QVByteStreamClose(&stream);
    // A file read only in part counts as empty but still as read, so it ends in "no data in
    // audioClip" and not in a URL fetch.
    if (!whole) r_bytes.clear();
    r_read = true;
    return true;
}

} // namespace

void QVMultimediaPlayAudioClip(
    QVExecContext& context, QVStack* stack, QVStringRef reference, bool looping)
{
    // The sound stops before anything is checked, so a call that then fails still leaves silence.
    QVAudioStopPlaying();
    if (stack == nullptr) stack = QVStackOf(*g_defaultStack.GetObject());
    if (stack == nullptr || !QVAudioIsSoundAvailable()) return;
    if (auto* clip = static_cast<QVAudioClip*>(
            QVMultimediaFindClip(stack->AudioClipsRing(), reference))) {
        QVAudioPlay(*clip, looping);
        return;
    }
    // A file of that path, else the URL's contents.
    std::vector<uint8_t> bytes;
    bool read = false;
    if (!ReadFile(context, reference, bytes, read)) return;
    if (!read && !QVMultimediaFetchUrl(context, reference, bytes)) return;
    if (bytes.empty()) {
        QVExecSetResultToCString("no data in audioClip");
        return;
    }
    auto* clip = new (std::nothrow) QVAudioClip;
    if (clip == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    clip->SetDisposable();
    if (!clip->ImportBytes(std::move(bytes))) {
        // The clip has not been handed to the player yet, so it is deleted directly here.
        delete clip;
        QVExecSetResultToCString("error reading audioClip");
        return;
    }
    // Named as the file is, after the last "/".
    if (char* native = nullptr; QVStringConvertToCString(reference, &native)) {
        QVClipNameFromPath(*clip, native);
        // The converted text is a buffer of its own and is freed once the name is taken; if the
        // conversion fails the clip plays without a name.
        QVMemoryDeallocate(native);
    }
    QVAudioPlay(*clip, looping);
}

void QVMultimediaStopAudio()
{
    QVAudioStopPlaying();
}
