// The player control: a control that shows and plays a movie or sound file
// (or a URL) through the platform media player, with an optional controller
// bar along its bottom edge. Every player is on one list from its making to
// its end; the platform player's reports find their player on it. The media
// operations (open, close, pause, times, the selection, callbacks) are the
// player's own; the controller bar's geometry, mouse, keys and drawing are
// in QVPlayerController.cpp, the record in QVPlayerRecord.cpp and the
// property table in QVPlayerProperties.cpp.
#pragma once

#include "QVControl.h"

#include "QVPlatformPlayer.h"

#include "QVName.h"
#include "QVValue.h"

#include <stdint.h>

#include <memory>

// The player's meanings of the object flag word (saved).
enum : uint32_t {
    kQVPlayerFlagAlwaysBuffer = 0x00008000,
    kQVPlayerFlagDontRefresh = 0x00010000,
    kQVPlayerFlagShowController = 0x00020000,
    kQVPlayerFlagShowBadge = 0x00040000,
    kQVPlayerFlagLooping = 0x00080000,
    kQVPlayerFlagPlaySelection = 0x00100000,
    kQVPlayerFlagShowSelection = 0x00200000,
    kQVPlayerFlagMirrored = 0x00800000,
};

// The player's meanings of the state word beside the object's (not saved).
enum : uint32_t {
    kQVPlayerStateMediaOpen = 0x2000,
    kQVPlayerStatePaused = 0x8000,
    kQVPlayerStateClosing = 0x10000,
    kQVPlayerStateTimeQueued = 0x40000,
};

// The controller state bits.
enum : uint8_t {
    kQVPlayerControllerWasPaused = 1u << 0,
    kQVPlayerControllerMouseHeld = 1u << 1,
    kQVPlayerControllerVolumeOpen = 1u << 2,
    kQVPlayerControllerStepBack = 1u << 3,
    kQVPlayerControllerStepForward = 1u << 4,
    kQVPlayerControllerPlayingSelection = 1u << 5,
};

// The controller bar's parts, also the pressed-part numbers.
enum QVPlayerPart : uint32_t {
    kQVPlayerPartNone = 0,
    kQVPlayerPartVolume = 1,
    kQVPlayerPartVolumeArea = 2,
    kQVPlayerPartVolumeWell = 3,
    kQVPlayerPartVolumeKnob = 4,
    kQVPlayerPartPlay = 8,
    kQVPlayerPartStepBack = 9,
    kQVPlayerPartStepForward = 10,
    kQVPlayerPartThumb = 11,
    kQVPlayerPartWell = 12,
    kQVPlayerPartSelectionStart = 13,
    kQVPlayerPartSelectionEnd = 14,
    kQVPlayerPartSelection = 15,
    kQVPlayerPartVolumeFill = 16,
    kQVPlayerPartPlayed = 17,
    kQVPlayerPartLoaded = 18,
};

// A time the selection has not been given (the 32-bit all-ones value).
constexpr uint64_t kQVPlayerTimeUnset = 4294967295u;
constexpr int32_t kQVPlayerControllerHeight = 26;
// The width of the bar's thumb.
constexpr int32_t kQVPlayerThumbWidth = 13;
constexpr uint16_t kQVPlayerDefaultSize = 128;

struct QVPlayerCallback {
    QVNameRef message;
    QVNameRef parameter;
    uint64_t time;
};

// The bar's still parts kept drawn (the controller's own).
struct QVPlayerStillImage;
struct QVPlayerStillImageDelete {
    void operator()(QVPlayerStillImage* kept) const;
};

class QVPlayer : public QVControl {
public:
    QVPlayer();
    QVPlayer(const QVPlayer& other);
    ~QVPlayer() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;

    // A disposable player writes no record.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    void Open() override;
    void Close() override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool KeyUp(QVStringRef text, uint32_t key) override;
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    bool TracksBrowseMouse() const override { return true; }
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    void Select() override;
    void Deselect() override;
    void RemoveReferences() override;
    void ToolChanged(uint32_t tool) override;
    QVRectangle MapRectangleToLayer(const QVRectangle& rect) const override;
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    // The controller bar's area, where it is drawn straight and whole pixels
    // map to whole pixels.
    bool HidesArea(QVContext& context, const QVRectangle& area) const override;
    QVControl* Clone() override;

    // Stores the loudness without applying it.
    void SetLoudnessValue(uint16_t loudness) { m_loudness = loudness > 100 ? 100 : loudness; }

    // -- The media.
    QVPlatformPlayerRef GetPlatformPlayer() const { return m_platformPlayer; }
    // The platform player exists and the file name is not empty.
    bool HasMedia() const;
    bool IsMediaOpen() const { return (m_stateFlags & kQVPlayerStateMediaOpen) != 0; }
    bool OpenMedia();
    bool CloseMedia();
    bool Play();
    bool SetPaused(bool paused);
    bool IsPaused() const;
    void StepForward();
    void StepBackward();
    void ApplyRate();
    void ApplyLoudness();
    uint16_t GetLoudness();
    uint64_t GetDuration() const;
    uint64_t GetTimeScale() const;
    uint64_t GetCurrentTime() const;
    uint64_t GetLoadedTime() const;
    void SetCurrentTime(uint64_t time, bool notify);
    void SyncSelection(bool notify);
    void SetStartTimeValue(uint64_t time);
    void SetLooping(bool looping);
    void SetShowSelection(bool show);
    void SetPlaySelection(bool play);
    void ControllerShown();
    // The platform player draws into the engine rather than a window.
    bool IsOffscreen() const;
    void SyncOffscreen(QVContext* context);
    void SetCallbacks(QVStringRef text);
    QVRectangle GetFormattedRect() const;
    // A disposable player plays once and deletes itself when its media
    // closes; a delete-file one deletes the file first (only a file the
    // engine made for it).
    void MakeDisposable(QVStringRef file_name, bool delete_file);
    bool IsDisposable() const { return m_disposable; }
    // Resolves the name as the player opens it: absolute paths and URLs as
    // they are, else against the stack's folder and then the current
    // folder; the result names an existing file. False when it does not.
    bool ResolveFileName(QVStringRef name, QVStringRef& r_resolved) const;
    // Closes, stores and opens a new file name (the "filename" setter).
    void ChangeFileName(QVStringRef name);
    // Whole-player redraw while open and visible, and the bar alone.
    void Redraw();
    void RedrawController();
    bool GetPlatformBool(uint32_t id) const;
    double GetPlatformDouble(uint32_t id, double fallback) const;
    void SetPlatformBool(uint32_t id, bool value);
    void SetPlatformDouble(uint32_t id, double value);
    uint32_t CountTracks() const;
    bool GetTracks(QVStringRef& r_text) const;
    bool SetEnabledTracks(uint32_t count, const uint32_t* ids);

    // -- The platform player's reports.
    void ReportCallback(uint64_t time);
    void ReportTimeChanged();
    void ReportFinished();

    // -- Fields.
    QVStringRef GetFileName() const { return m_fileName; }
    QVStringRef GetResolvedName() const { return m_resolvedName; }
    QVStringRef GetCallbacks() const { return m_callbacks; }
    uint32_t GetCallbackCount() const { return m_callbackCount; }
    const QVPlayerCallback* GetCallbackRecords() const { return m_callbackRecords; }
    double GetPlayRate() const { return m_playRate; }
    void SetPlayRateValue(double rate) { m_playRate = rate; }
    uint64_t GetStartTime() const { return m_startTime; }
    uint64_t GetEndTime() const { return m_endTime; }
    void SetSelectionValues(uint64_t start, uint64_t end)
    {
        m_startTime = start;
        m_endTime = end;
    }
    bool HasSelection() const
    {
        return m_startTime != kQVPlayerTimeUnset && m_endTime != kQVPlayerTimeUnset
            && m_startTime != m_endTime;
    }
    uint16_t GetNaturalWidth() const { return m_naturalWidth; }
    uint16_t GetNaturalHeight() const { return m_naturalHeight; }
    uint16_t GetLoudnessValue() const { return m_loudness; }
    bool GetPlayerKind() const { return m_playerKind; }
    void SetPlayerKind(bool kind) { m_playerKind = kind; }
    double GetLeftBalance();
    double GetRightBalance();
    double GetAudioPan();
    void SetLeftBalance(double value);
    void SetRightBalance(double value);
    void SetAudioPan(double value);
    uint8_t GetControllerState() const { return m_controllerState; }
    void ClearControllerState(uint8_t bits) { m_controllerState &= uint8_t(~bits); }
    uint32_t GetPressedPart() const { return m_pressedPart; }
    QVPlayer* GetNextPlayer() const;
    bool IsShiftDown() const;

    // -- The controller bar (QVPlayerController.cpp).
    QVRectangle GetControllerRect() const;
    QVRectangle GetPartRect(uint32_t part) const;
    uint32_t HitTestController(int32_t x, int32_t y) const;
    void ControllerMouseDown(int32_t x, int32_t y, bool shift);
    void ControllerMouseMove(int32_t x, int32_t y);
    void ControllerMouseUp();
    bool ControllerKeyDown(QVStringRef text, uint32_t key, bool shift);
    void ControllerHoldStep();
    // Draws the bar's parts that reach into dirty; a null dirty draws them
    // all.
    void DrawController(QVContext& context, const QVRectangle* dirty);
    // The 3-D border put from a kept image where that leaves the same
    // pixels; false when it is to be drawn.
    bool DrawKeptBorder(QVContext& context);

private:
    // Where the bar shows the time: the thumb's left, the played band's and
    // the loaded band's widths.
    struct TimeMarks {
        int32_t thumb { -1 };
        int32_t played { -1 };
        int32_t loaded { -1 };
        bool operator==(const TimeMarks&) const = default;
    };
    QVRectangle GetPartRectAt(uint32_t part, uint64_t now, uint64_t duration) const;
    TimeMarks GetTimeMarksAt(uint64_t now) const;
    void ParseCallbacks();
    void FreeCallbacks();
    void ApplyNaturalSize(const QVRectangle& natural);
    // The natural size with the bar's height and the border on each side.
    QVRectangle WithBarAndBorder(const QVRectangle& natural) const;
    void TimeChanged();
    void RedrawTimeMarks(const TimeMarks& old, const TimeMarks& marks);
    void PlaySelectionFromController();
    void LoudnessFromY(int32_t y);
    void TimeFromX(int32_t x, bool start_marker, bool end_marker);
    void DeliverNow(QVNameRef message);
    void DeleteTemporaryFile();
    void AttachLayer();
    void PushSelectionOff();
    QVStreamStatus LoadPlayerFields(QVByteStream* stream, uint32_t version);

    QVStringRef m_fileName { nullptr };
    QVStringRef m_resolvedName { nullptr };
    bool m_disposable { false };
    bool m_deleteFile { false };
    double m_playRate { 1.0 };
    uint64_t m_startTime { kQVPlayerTimeUnset };
    uint64_t m_endTime { kQVPlayerTimeUnset };
    QVStringRef m_callbacks { nullptr };
    uint16_t m_naturalWidth { 0 };
    uint16_t m_naturalHeight { 0 };
    uint16_t m_loudness { 100 };
    uint64_t m_currentTime { 0 };
    bool m_playerKind { false };
    double m_leftBalance { 100.0 };
    double m_rightBalance { 100.0 };
    double m_audioPan { 0.0 };
    QVObjectHandle m_nextPlayer;
    QVPlatformPlayerRef m_platformPlayer { nullptr };
    QVPlayerCallback* m_callbackRecords { nullptr };
    uint32_t m_callbackCount { 0 };
    uint32_t m_pressedPart { 0 };
    uint8_t m_controllerState { kQVPlayerControllerWasPaused };
    // The marks of the last time change that redrew the bar.
    TimeMarks m_timeMarks;
    // The bar's still parts as last drawn.
    std::unique_ptr<QVPlayerStillImage, QVPlayerStillImageDelete> m_stillImage;
};

// The player, or null when the object is none.
QVPlayer* QVPlayerOf(QVObject* object);

// -- The list of all players.
QVPlayer* QVPlayerListFirst();
void QVPlayerCloseStackPlayers(QVObject* stack);
void QVPlayerSyncStackPlayers(QVObject* stack, QVContext* context);
void QVPlayerCloseStackPlayerObjects(QVObject* stack);
void QVPlayerAttachStackLayers(QVObject* stack);
void QVPlayerDetachStackLayers(QVObject* stack);
QVPlayer* QVPlayerFindByName(QVNameRef name);
QVPlayer* QVPlayerFindByAltId(uint16_t id);
QVPlayer* QVPlayerFindByPlatformPlayer(QVPlatformPlayerRef player);
// The play rate as the record holds it: ±10 as ±2147483647, limited to
// that range first.
int32_t QVPlayerEncodeRate(double rate);
double QVPlayerDecodeRate(int32_t units);

// True for names beginning "http://", "https://", "ftp://" or "file://".
bool QVPlayerIsURL(QVStringRef name);

// Installs the platform player's reports for the players.
void QVPlayerInstallServices();

// Whether the bar puts its knob from a kept image (the default) or fills
// the knob's shape each time it is drawn; the second is what the first
// must match.
void QVPlayerSetKnobImageUsed(bool used);
// Whether the bar puts its buttons, well and still bands from an image kept
// while they stay the same (the default) or draws them each time.
void QVPlayerSetStillImageUsed(bool used);
// Whether the player puts its 3-D border from an image kept while what it
// is drawn from stays the same (the default) or draws it each time.
void QVPlayerSetBorderImageUsed(bool used);
