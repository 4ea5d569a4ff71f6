// The functions of sound, movies and recording that ask nothing of a player.

#include "QVMultimediaFunctions.h"

#include "QVAudioClip.h"
#include "QVPlayer.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include "QVString.h"
#include "QVSystemServices.h"

#include "QVName.h"

#include <string>

namespace {

constexpr const char* kNotSupported = "not supported";
constexpr const char* kDone = "done";

// Creates the string that a getter returns. When that fails the context throws out of memory and
// r_value keeps whatever the caller put there.
void Text(QVExecContext& context, const char* text, QVStringRef& r_value)
{
    if (!QVStringCreateWithCString(text, &r_value)) context.ThrowOutOfMemory();
}

} // namespace

// Polling may end the clip: then, and when none plays, "done".
void QVMultimediaGetSound(QVExecContext& context, QVStringRef& r_value)
{
    QVAudioClip* clip = QVAudioPollPlaying();
    if (clip == nullptr) {
        Text(context, kDone, r_value);
        return;
    }
    // The name's string is retained because the caller receives a reference of its own. A clip
    // without a name yields the empty string, which stays distinct from "done".
    r_value = QVStringRef(QVValueRetain(
        clip->GetName() != nullptr ? QVNameGetString(clip->GetName()) : kQVEmptyString));
}

// A temporary player whose media has closed is on its way out: it is not
// listed.
void QVMultimediaGetMovies(QVExecContext& context, QVStringRef& r_value)
{
    std::string names;
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer()) {
        // Only temporary players with open media count. Two of them named a and b give "a", a line
        // break and "b"; with none the answer is "done".
        if (!player->IsDisposable() || !player->IsMediaOpen()) continue;
        if (!names.empty()) names += "\n";
        if (player->GetName() != nullptr)
            names += QVStringGetCString(QVNameGetString(player->GetName()));
    }
    Text(context, names.empty() ? kDone : names.c_str(), r_value);
}

bool QVMultimediaMciSendString(QVExecContext& context, QVStringRef command, QVStringRef& r_value)
{
    QVStringRef answer = nullptr;
    bool error = false;
    // False means the command could not be carried out at all, and no value is returned. An error
    // reported by the command itself still returns true below.
    if (!QVServicesMultimediaCommand(command, answer, error)) {
        r_value = nullptr;
        return false;
    }
    if (!error) {
        context.ClearResult();
        r_value = answer;
        return true;
    }
    // A command that reports an error puts its answer in the result and returns an empty value, so
    // a script tells the two apart by the result.
    context.TakeResult(answer, kQVExecResultPlain);
    Text(context, "", r_value);
    return true;
}

void QVMultimediaGetQtVersion(QVExecContext& context, QVStringRef& r_value)
{
    Text(context, "0.0", r_value);
}

void QVMultimediaGetQtEffects(QVExecContext& context, QVStringRef& r_value)
{
    Text(context, "", r_value);
}

void QVMultimediaGetRecordCompressionTypes(QVExecContext& context, QVStringRef& r_value)
{
    // The value alone would look like an empty list, so the result says why it is empty.
    QVExecSetResultToCString(kNotSupported);
    Text(context, "", r_value);
}

void QVMultimediaGetRecordFormats(QVExecContext& context, QVStringRef& r_value)
{
    QVExecSetResultToCString(kNotSupported);
    Text(context, "", r_value);
}

void QVMultimediaGetRecordLoudness(QVExecContext&, int32_t& r_value)
{
    QVExecSetResultToCString(kNotSupported);
    r_value = 0;
}

void QVMultimediaGetPlayLoudness(QVExecContext&, const QVPropertyTarget&, uint16_t& r_value)
{
    r_value = uint16_t(QVAudioGetSystemVolume());
}

void QVMultimediaSetPlayLoudness(QVExecContext&, const QVPropertyTarget&, uint16_t value)
{
    // Values above 100 are cut, so 150 becomes 100. The type is unsigned, so no lower bound is
    // needed.
    const uint16_t loudness = value > 100 ? 100 : value;
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer()) {
        player->SetLoudnessValue(loudness);
        player->ApplyLoudness();
    }
    QVAudioSetSystemVolume(loudness);
    // The template clip is updated as well, when there is one; the cast gives null for a missing
    // template.
    if (auto* model = dynamic_cast<QVAudioClip*>(g_templates.audio_clip))
        model->SetLoudness(loudness);
}

void QVMultimediaGetPlayDestination(QVExecContext&, const QVPropertyTarget&, uint32_t& r_value)
{
    const QVObject* model = g_templates.audio_clip;
    // Gives 0 when the template clip carries the external flag, and 1 otherwise, also when there
    // is no template.
    r_value = model != nullptr && (model->GetFlags() & kQVAudioClipFlagExternal) != 0 ? 0 : 1;
}

void QVMultimediaSetPlayDestination(QVExecContext&, const QVPropertyTarget&, uint32_t value)
{
    // Only 0 sets the flag. Any other value clears it, so storing 7 reads back as 1. Without a
    // template the value is dropped.
    if (QVObject* model = g_templates.audio_clip) model->SetFlag(value == 0, kQVAudioClipFlagExternal);
}
