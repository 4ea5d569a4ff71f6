// Temporary players for video clips, movie files and movie data, and the
// commands given to the active players.

#include "QVMultimediaPlayers.h"

#include "QVPlayer.h"
#include "QVVideoClip.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObjectRing.h"
#include "QVOpaqueControl.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// A reference this long is movie data, not a name.
constexpr uint32_t kMovieDataLength = 4096;

// The cast down from QVObject holds because the ring searched is the stack's ring of video clips;
// a null from the search stays null through the cast, which callers read as "no such clip".
QVVideoClip* FindVideoClip(QVStack& stack, QVStringRef reference)
{
    return static_cast<QVVideoClip*>(QVMultimediaFindClip(stack.VideoClipsRing(), reference));
}

// Writes movie bytes into a temporary file through a clip that holds them;
// false with the result set when that fails.
bool WriteMovie(const QVVideoClip& clip, QVStringRef& r_path)
{
    // Each failing outcome puts its own text into the result here, so a caller that gets false has
    // just its player to discard before it returns.
    switch (clip.WriteTempFile(r_path)) {
    case QVVideoClipTempFile::Written:
        return true;
    case QVVideoClipTempFile::NoData:
        QVExecSetResultToCString("no data in videoClip");
        return false;
    case QVVideoClipTempFile::OpenFailed:
        QVExecSetResultToCString("error opening temp file");
        return false;
    case QVVideoClipTempFile::WriteFailed:
        QVExecSetResultToCString("error writing videoClip");
        return false;
    }
    // Reached only with a value outside the four outcomes above, and treated as a failure without
    // a text.
    return false;
}

// Deletes a player that never opened its media, and its temporary file.
void Discard(QVPlayer* player)
{
    // Closing can delete the player, so its life is watched through a handle; touching the bare
    // pointer after Close without this check could use freed memory.
    QVObjectHandle self(player);
    // One Close need not bring IsOpen to false, so closing repeats until it does, and the deletion
    // is asked for only after that.
    while (player->IsOpen()) {
        player->Close();
        if (!self.IsValid()) return;
    }
    player->ScheduleDeletionUnlessKept(false);
}

} // namespace

bool QVMultimediaFetchUrl(QVExecContext& context, QVStringRef url, std::vector<uint8_t>& r_bytes)
{
    if (!context.EnsureNetworkIsAllowed()) {
        context.Throw(kQVExecErrorNetworkRestricted);
        return false;
    }
    auto get = QVRuntimeServicesGet().url_get;
    // Without a URL service the call still succeeds with r_bytes untouched. Callers pass an empty
    // vector and take an empty one afterwards as "no data", so true alone does not mean that
    // something was read.
    if (get == nullptr) return true;
    QVAutoValue<QVValueRef> value;
    get(context, url, value.Out());
    QVAutoValue<QVDataRef> data;
    if (value != nullptr && context.ConvertToData(value, data.Out()) && data != nullptr) {
        const uint8_t* bytes = QVDataGetBytePtr(data);
        r_bytes.assign(bytes, bytes + QVDataGetLength(data));
    }
    return true;
}

QVObject* QVMultimediaFindClip(QVListNode*& ring, QVStringRef reference)
{
    QVAutoValue<QVNameRef> name;
    if (!QVNameCreate(reference, name.Out())) return nullptr;
    std::vector<QVObject*> clips;
    // Ordinals count the clips gathered here in ring order. With clips A, record R and B in the
    // ring, "2" means B, because R takes up no number.
    QVRingForEach<QVObject>(ring, [&](QVObject& clip) {
        // Clips kept as records are not played.
        if (dynamic_cast<QVOpaqueControl*>(&clip) == nullptr) clips.push_back(&clip);
        return true;
    });
    uint32_t number = 0;
    if (QVObjectNameIsNumber(name, number)) {
        // The ordinal wins over the id: among three clips "2" is the second one even if another
        // has the id 2, while "1005" is out of range and is looked up as an id. 0 also goes on to
        // the ids.
        if (number >= 1 && number <= clips.size()) return clips[number - 1];
        for (QVObject* clip : clips)
            if (clip->GetId() == number) return clip;
        // A reference that reads as a number is not tried as a name, so a clip named with digits
        // alone is found only by its position or id.
        return nullptr;
    }
    for (QVObject* clip : clips)
        if (clip->GetName() != nullptr && QVNameIsEqualToCaseless(clip->GetName(), name))
            return clip;
    return nullptr;
}

void QVMultimediaPlayVideoClip(QVExecContext& context, QVStack* stack, QVStringRef reference,
    bool looping, const QVExecPoint* point, QVStringRef options, bool prepare)
{
    (void)options;
    if (!prepare) {
        // A temporary player of that name already made plays again.
        QVPlayer* active = nullptr;
        // False means that an error was already thrown, so nothing more may be done; true with a
        // null player means that none of that name is active and a new one has to be made.
        if (!QVMultimediaFindActivePlayer(context, reference, false, active)) return;
        if (active != nullptr) {
            QVMultimediaControlPlayer(context, active, 0);
            return;
        }
    }
    if (stack == nullptr) stack = QVStackOf(*g_defaultStack.GetObject());
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    QVPlayer* made = QVPlayerOf(g_templates.player);
    if (card == nullptr || made == nullptr) {
        QVExecSetResultToCString("could not create movie reference");
        return;
    }
    // The new player is a copy of the template player, so it starts with the template's settings;
    // from here on each early return has to discard it.
    auto* player = static_cast<QVPlayer*>(made->Clone());
    if (player == nullptr) {
        context.ThrowOutOfMemory();
        return;
    }
    // Seen from the card, not one of its controls.
    player->SetParent(card);

    QVAutoString path;
    bool temporary = false;
    bool dont_refresh = false;
    QVAutoValue<QVNameRef> name;
    if (QVVideoClip* clip = FindVideoClip(*stack, reference)) {
        if (!WriteMovie(*clip, path.Out())) {
            Discard(player);
            return;
        }
        // Marks the file at the path as written by this call. The flag goes to MakeDisposable and
        // decides below whether the file is deleted when playing fails; a movie file of the user's
        // keeps it false.
        temporary = true;
        dont_refresh = (clip->GetFlags() & kQVVideoClipFlagDontRefresh) != 0;
        // The clip keeps its own reference to the name, so one more is retained for the automatic
        // value, which releases it at the end.
        if (clip->GetName() != nullptr) name.Reset(QVNameRef(QVValueRetain(clip->GetName())));
    } else {
        if (QVVideoClip* model = dynamic_cast<QVVideoClip*>(g_templates.video_clip))
            dont_refresh = (model->GetFlags() & kQVVideoClipFlagDontRefresh) != 0;
        QVAutoString resolved;
        // The length alone separates names from data: a reference of 4095 bytes is still tried as
        // a file and then as a URL, one of 4096 is taken as the movie itself and neither is tried.
        const uint32_t length = QVStringGetLength(reference);
        if (length < kMovieDataLength && player->ResolveFileName(reference, resolved.Out())
            && QVServicesFileOrFolderExists(resolved, false)) {
            // The resolved path serves only the test for existence; the player gets the reference
            // as it was written.
            path.Reset(QVStringRef(QVValueRetain(reference)));
        } else {
            // Movie data: the reference itself when it is long, else the
            // contents of the URL it names.
            std::vector<uint8_t> movie;
            if (length >= kMovieDataLength) {
                const char* bytes = QVStringGetCString(reference);
                movie.assign(bytes, bytes + length);
            } else if (!QVMultimediaFetchUrl(context, reference, movie)) {
                Discard(player);
                return;
            }
            if (movie.empty()) {
                QVExecSetResultToCString("no data in videoClip");
                Discard(player);
                return;
            }
            // This clip lives only in this block, to write the bytes through the same WriteMovie
            // as a stack's clip; the bytes are moved into it and not copied.
            QVVideoClip data;
            data.SetMovie(std::move(movie));
            if (!WriteMovie(data, path.Out())) {
                Discard(player);
                return;
            }
            temporary = true;
        }
        if (!QVNameCreate(reference, name.Out())) name.Reset();
    }
    // The name is what a later play of the same reference is matched against in
    // QVMultimediaFindActivePlayer, which lets it reuse this player instead of making another.
    if (name != nullptr) player->SetNameValue(name);
    player->SetFlagOff(kQVObjectFlagShowBorder);
    if (prepare) player->SetFlagOff(kQVObjectFlagVisible);
    player->SetFlag(dont_refresh, kQVPlayerFlagDontRefresh);
    player->SetFlag(looping, kQVPlayerFlagLooping);
    const QVRectangle area = card->GetRect();
    // Without a point the corner is placed at half the card's width and height, for example 320,
    // 240 on a card of 640 by 480. The player starts one pixel wide and high.
    const int32_t x = point != nullptr ? point->x : area.width / 2;
    const int32_t y = point != nullptr ? point->y : area.height / 2;
    player->SetRectValue({ int16_t(x), int16_t(y), 1, 1 });
    // The player is made disposable before it is opened, since QVMultimediaControlPlayer and
    // QVMultimediaCurrentVideoClip tell temporary players from a card's own by this mark.
    player->MakeDisposable(path, temporary);

    // Opening and playing can both end the player's life, so the handle is asked after each of
    // them before the pointer is used again.
    QVObjectHandle self(player);
    player->Open();
    if (!self.IsValid()) return;
    const bool opened = prepare ? player->IsMediaOpen() : player->Play();
    if (!self.IsValid()) return;
    if (!opened) {
        if (!prepare || !player->IsMediaOpen()) {
            // Its temporary file goes with it.
            if (temporary) QVServicesDeleteFile(path);
            Discard(player);
        }
        QVExecSetResultToCString("could not create movie reference");
    }
}

void QVMultimediaControlPlayer(QVExecContext&, QVPlayer* player, uint8_t command)
{
    if (player == nullptr) {
        QVExecSetResultToCString("videoClip is not playing");
        return;
    }
    switch (command) {
    case 0:
    case 8:
        // When playing fails the media is closed, and a temporary player is discarded as well if
        // closing left it alive; a card's own player stays on its card.
        if (!player->Play()) {
            QVObjectHandle self(player);
            player->CloseMedia();
            if (self.IsValid() && player->IsDisposable()) Discard(player);
        }
        break;
    case 2:
        player->StepBackward();
        break;
    case 3:
        player->StepForward();
        break;
    case 6:
        player->SetPaused(true);
        break;
    case 10:
        // Stopping removes a temporary player altogether, while a card's own player is merely
        // paused and keeps its media open.
        if (player->IsDisposable()) {
            QVObjectHandle self(player);
            player->CloseMedia();
            if (self.IsValid()) Discard(player);
        } else {
            player->SetPaused(true);
        }
        break;
    // Other codes change nothing and leave no text in the result.
    default:
        break;
    }
}

void QVMultimediaControlCardPlayer(QVExecContext& context, QVStack* stack, QVStringRef reference,
    uint32_t layer, bool by_id, uint8_t command)
{
    if (stack == nullptr) stack = QVStackOf(*g_defaultStack.GetObject());
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    QVAutoValue<QVNameRef> name;
    if (!QVNameCreate(reference, name.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    QVControl* control = nullptr;
    uint32_t id = 0;
    if (card != nullptr && by_id) {
        // With by_id the reference has to read as a number; otherwise an error is thrown and no
        // command is given, not even to a player of that name.
        if (!QVObjectNameIsNumber(name, id)) {
            context.Throw(kQVExecErrorPlayClip);
            return;
        }
        control = card->FindControlById(kQVObjectTypePlayer, id);
    } else if (card != nullptr) {
        control = card->FindControlByNameOrNumber(kQVObjectTypePlayer, name, layer);
    }
    QVMultimediaControlPlayer(context, QVPlayerOf(control), command);
}

bool QVMultimediaFindActivePlayer(
    QVExecContext& context, QVStringRef reference, bool by_id, QVPlayer*& r_player)
{
    r_player = nullptr;
    QVAutoValue<QVNameRef> name;
    if (!QVNameCreate(reference, name.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    uint32_t id = 0;
    if (by_id && !QVObjectNameIsNumber(name, id)) {
        context.Throw(kQVExecErrorPlayClip);
        return false;
    }
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer()) {
        // Players that are not open do not count as active, so a closed one of the same name does
        // not hide an open one later in the list.
        if (!player->IsOpen()) continue;
        if (by_id ? player->GetId() == id
                  : player->GetName() != nullptr
                    && QVNameIsEqualToCaseless(player->GetName(), name)) {
            r_player = player;
            return true;
        }
    }
    // Finding nothing is no error: the caller tells it by r_player, which was cleared at the
    // start.
    return true;
}

QVPlayer* QVMultimediaCurrentVideoClip()
{
    // The order of the player list decides when several temporary players have their media open.
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer())
        if (player->IsDisposable() && player->IsMediaOpen()) return player;
    return nullptr;
}
