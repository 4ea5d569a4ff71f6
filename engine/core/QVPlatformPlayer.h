// The platform's media player as the player control drives it: a counted
// object with a few operations and numbered properties, reached through the
// C-style functions below. The platform's install sets the factory; without
// one no player is made. What the platform player reports (a callback time
// passed, the time moved, the end) goes to the reports the player control
// installs; without them the reports are dropped.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

enum QVPlatformPlayerProperty : uint32_t {
    kQVPlatformPlayerPropertyUrl = 0,
    kQVPlatformPlayerPropertyFilePath = 1,
    kQVPlatformPlayerPropertyLoadFailed = 2,
    kQVPlatformPlayerPropertyOffscreen = 3,
    kQVPlatformPlayerPropertyNaturalRect = 5,
    kQVPlatformPlayerPropertyMediaTypes = 7,
    kQVPlatformPlayerPropertyDuration = 8,
    kQVPlatformPlayerPropertyTimeScale = 9,
    kQVPlatformPlayerPropertyCurrentTime = 10,
    kQVPlatformPlayerPropertyStartTime = 11,
    kQVPlatformPlayerPropertyFinishTime = 12,
    kQVPlatformPlayerPropertyPlayRate = 13,
    kQVPlatformPlayerPropertyVolume = 14,
    kQVPlatformPlayerPropertyCallbackTimes = 15,
    kQVPlatformPlayerPropertyLoadedTime = 16,
    kQVPlatformPlayerPropertyLeftBalance = 17,
    kQVPlatformPlayerPropertyRightBalance = 18,
    kQVPlatformPlayerPropertyAudioPan = 19,
    kQVPlatformPlayerPropertyShowSelection = 20,
    kQVPlatformPlayerPropertyPlaySelection = 21,
    kQVPlatformPlayerPropertyLooping = 22,
    kQVPlatformPlayerPropertyMirrored = 23,
    kQVPlatformPlayerPropertyCurrentNode = 25,
    kQVPlatformPlayerPropertyPan = 26,
    kQVPlatformPlayerPropertyTilt = 27,
    kQVPlatformPlayerPropertyZoom = 28,
    kQVPlatformPlayerPropertyConstraints = 29,
};

// What the value pointer of a property points at.
enum QVPlatformPlayerValueKind : uint32_t {
    kQVPlatformPlayerValueBool = 1,     // bool
    kQVPlatformPlayerValueUInt16 = 2,   // uint16_t
    kQVPlatformPlayerValueUInt32 = 4,   // uint32_t
    kQVPlatformPlayerValueTime = 6,     // int64_t, in the player's time units
    kQVPlatformPlayerValueDouble = 8,   // double
    kQVPlatformPlayerValueRectangle = 9, // QVRectangle
    kQVPlatformPlayerValueNativeString = 11,
    kQVPlatformPlayerValueString = 12,  // QVStringRef
    kQVPlatformPlayerValueMediaTypes = 20, // uint32_t of the media bits
    kQVPlatformPlayerValueConstraints = 21,
    kQVPlatformPlayerValueCallbackTimes = 24, // QVPlatformPlayerCallbackTimes
};

enum : uint32_t {
    kQVPlatformPlayerMediaVideo = 1,
    kQVPlatformPlayerMediaAudio = 2,
};

struct QVPlatformPlayerCallbackTimes {
    const int64_t* times;
    uint32_t count;
};

class QVPlatformPlayer {
public:
    QVPlatformPlayer() = default;
    QVPlatformPlayer(const QVPlatformPlayer&) = delete;
    QVPlatformPlayer& operator=(const QVPlatformPlayer&) = delete;
    virtual ~QVPlatformPlayer() = default;

    virtual bool GetNativeView(void*& r_view) = 0;
    virtual bool SetNativeParentView(void* parent) = 0;
    virtual bool IsPlaying() = 0;
    virtual void Start(double rate) = 0;
    virtual void Stop() = 0;
    virtual void Step(int32_t frames) = 0;
    virtual bool LockBitmap(const QVRectangle& size, void*& r_bitmap) = 0;
    virtual void UnlockBitmap(void* bitmap) = 0;
    virtual void SetProperty(uint32_t id, uint32_t kind, void* value) = 0;
    virtual void GetProperty(uint32_t id, uint32_t kind, void* value) = 0;
    virtual void CountTracks(uint32_t& r_count) = 0;
    virtual bool FindTrackWithId(uint32_t id, uint32_t& r_index) = 0;
    virtual void SetTrackProperty(uint32_t track, uint32_t id, uint32_t kind, void* value) = 0;
    virtual void GetTrackProperty(uint32_t track, uint32_t id, uint32_t kind, void* value) = 0;

    uint32_t references = 1;
};
typedef QVPlatformPlayer* QVPlatformPlayerRef;

typedef QVPlatformPlayerRef (*QVPlatformPlayerFactory)();
void QVPlatformPlayerSetFactory(QVPlatformPlayerFactory factory);

bool QVPlatformPlayerCreate(QVPlatformPlayerRef& r_player);
QVPlatformPlayerRef QVPlatformPlayerRetain(QVPlatformPlayerRef player);
void QVPlatformPlayerRelease(QVPlatformPlayerRef player);
void* QVPlatformPlayerGetNativeView(QVPlatformPlayerRef player);
bool QVPlatformPlayerSetNativeParentView(QVPlatformPlayerRef player, void* parent);
bool QVPlatformPlayerIsPlaying(QVPlatformPlayerRef player);
void QVPlatformPlayerStart(QVPlatformPlayerRef player, double rate);
void QVPlatformPlayerStop(QVPlatformPlayerRef player);
void QVPlatformPlayerStep(QVPlatformPlayerRef player, int32_t frames);
bool QVPlatformPlayerLockBitmap(QVPlatformPlayerRef player, const QVRectangle& size, void*& r_bitmap);
void QVPlatformPlayerUnlockBitmap(QVPlatformPlayerRef player, void* bitmap);
void QVPlatformPlayerSetProperty(QVPlatformPlayerRef player, uint32_t id, uint32_t kind, void* value);
void QVPlatformPlayerGetProperty(QVPlatformPlayerRef player, uint32_t id, uint32_t kind, void* value);
void QVPlatformPlayerCountTracks(QVPlatformPlayerRef player, uint32_t& r_count);
bool QVPlatformPlayerFindTrackWithId(QVPlatformPlayerRef player, uint32_t id, uint32_t& r_index);
void QVPlatformPlayerSetTrackProperty(
    QVPlatformPlayerRef player, uint32_t track, uint32_t id, uint32_t kind, void* value);
void QVPlatformPlayerGetTrackProperty(
    QVPlatformPlayerRef player, uint32_t track, uint32_t id, uint32_t kind, void* value);

// Where a platform player's reports go (the player control's list).
struct QVPlatformPlayerReports {
    void (*callback)(QVPlatformPlayerRef player, int64_t time);
    void (*current_time)(QVPlatformPlayerRef player);
    void (*finished)(QVPlatformPlayerRef player);
};
// Null drops the reports.
void QVPlatformPlayerSetReports(const QVPlatformPlayerReports* reports);
void QVPlatformPlayerReportCallback(QVPlatformPlayerRef player, int64_t time);
void QVPlatformPlayerReportCurrentTime(QVPlatformPlayerRef player);
void QVPlatformPlayerReportFinished(QVPlatformPlayerRef player);
