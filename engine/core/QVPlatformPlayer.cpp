/*
 * Passes player calls from the engine to whatever player object the installed factory makes, and
 * passes the player's reports back through a table of callbacks. The factory and the table are
 * process-wide and independent of each other. A player lives by its reference count: the last
 * release deletes it. Apart from retain and release, the calls that forward to a player need one
 * that is not null.
 */
#include "QVPlatformPlayer.h"

namespace {

QVPlatformPlayerFactory s_factory = nullptr;
// The table is kept by pointer, not copied, so it must stay alive for as long as it is installed.
const QVPlatformPlayerReports* s_reports = nullptr;

} // namespace

void QVPlatformPlayerSetFactory(QVPlatformPlayerFactory factory)
{
    s_factory = factory;
}

// Without a factory, or when the factory gives null, the answer is false and r_player is null. The
// factory must therefore be set before the first player is created.
bool QVPlatformPlayerCreate(QVPlatformPlayerRef& r_player)
{
    r_player = s_factory != nullptr ? s_factory() : nullptr;
    return r_player != nullptr;
}

QVPlatformPlayerRef QVPlatformPlayerRetain(QVPlatformPlayerRef player)
{
    // Null passes straight through, so a reference that may be empty can be retained without a
    // test.
    if (player != nullptr) player->references += 1;
    return player;
}

void QVPlatformPlayerRelease(QVPlatformPlayerRef player)
{
    if (player == nullptr) return;
    // The player must not be used after a release that could be the last.
    if (--player->references == 0) delete player;
}

void* QVPlatformPlayerGetNativeView(QVPlatformPlayerRef player)
{
    void* view = nullptr;
    // A player that answers false yields null, whatever it may have put into view.
    return player->GetNativeView(view) ? view : nullptr;
}

bool QVPlatformPlayerSetNativeParentView(QVPlatformPlayerRef player, void* parent)
{
    return player->SetNativeParentView(parent);
}

bool QVPlatformPlayerIsPlaying(QVPlatformPlayerRef player)
{
    return player->IsPlaying();
}

void QVPlatformPlayerStart(QVPlatformPlayerRef player, double rate)
{
    player->Start(rate);
}

void QVPlatformPlayerStop(QVPlatformPlayerRef player)
{
    player->Stop();
}

void QVPlatformPlayerStep(QVPlatformPlayerRef player, int32_t frames)
{
    player->Step(frames);
}

bool QVPlatformPlayerLockBitmap(QVPlatformPlayerRef player, const QVRectangle& size, void*& r_bitmap)
{
    return player->LockBitmap(size, r_bitmap);
}

void QVPlatformPlayerUnlockBitmap(QVPlatformPlayerRef player, void* bitmap)
{
    player->UnlockBitmap(bitmap);
}

void QVPlatformPlayerSetProperty(QVPlatformPlayerRef player, uint32_t id, uint32_t kind, void* value)
{
    player->SetProperty(id, kind, value);
}

void QVPlatformPlayerGetProperty(QVPlatformPlayerRef player, uint32_t id, uint32_t kind, void* value)
{
    player->GetProperty(id, kind, value);
}

void QVPlatformPlayerCountTracks(QVPlatformPlayerRef player, uint32_t& r_count)
{
    player->CountTracks(r_count);
}

bool QVPlatformPlayerFindTrackWithId(QVPlatformPlayerRef player, uint32_t id, uint32_t& r_index)
{
    return player->FindTrackWithId(id, r_index);
}

void QVPlatformPlayerSetTrackProperty(
    QVPlatformPlayerRef player, uint32_t track, uint32_t id, uint32_t kind, void* value)
{
    player->SetTrackProperty(track, id, kind, value);
}

void QVPlatformPlayerGetTrackProperty(
    QVPlatformPlayerRef player, uint32_t track, uint32_t id, uint32_t kind, void* value)
{
    player->GetTrackProperty(track, id, kind, value);
}

void QVPlatformPlayerSetReports(const QVPlatformPlayerReports* reports)
{
    s_reports = reports;
}

void QVPlatformPlayerReportCallback(QVPlatformPlayerRef player, int64_t time)
{
    // A report is dropped when no table is installed or its entry is null, so a table may fill in
    // just the callbacks it wants.
    if (s_reports != nullptr && s_reports->callback != nullptr) s_reports->callback(player, time);
}

void QVPlatformPlayerReportCurrentTime(QVPlatformPlayerRef player)
{
    if (s_reports != nullptr && s_reports->current_time != nullptr) s_reports->current_time(player);
}

void QVPlatformPlayerReportFinished(QVPlatformPlayerRef player)
{
    if (s_reports != nullptr && s_reports->finished != nullptr) s_reports->finished(player);
}
