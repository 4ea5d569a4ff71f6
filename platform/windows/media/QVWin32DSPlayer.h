// The platform player over the media graph: one graph for the file or URL
// last opened, a hidden event window that receives the graph's events
// (message 0x8001, posted from the graph's threads) and the 100 ms tick
// (timer 1) while running, and a child video window of the stack window that
// shows the latest frame. Times are in 100 ns units.
//
// The headless desktop has no message-only windows: the event window is a
// hidden window with no parent. Its windows get no creation parameter at
// WM_CREATE there, so the player is stored in the window's user data right
// after creation.
#pragma once

#include "QVPlatformPlayer.h"

#include <vector>

#include <windows.h>

namespace qvds {
class Graph;
}

enum : UINT {
    kQVWin32DSGraphEventMessage = 0x8001,
};

class QVWin32DSPlayer : public QVPlatformPlayer {
public:
    enum State : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };

    static QVWin32DSPlayer* Create();
    ~QVWin32DSPlayer() override;

    bool GetNativeView(void*& r_view) override;
    bool SetNativeParentView(void* parent) override;
    bool IsPlaying() override { return m_state == kRunning; }
    void Start(double rate) override;
    void Stop() override;
    void Step(int32_t frames) override;
    bool LockBitmap(const QVRectangle&, void*&) override { return false; }
    void UnlockBitmap(void*) override {}
    void SetProperty(uint32_t id, uint32_t kind, void* value) override;
    void GetProperty(uint32_t id, uint32_t kind, void* value) override;
    void CountTracks(uint32_t& r_count) override { r_count = 0; }
    bool FindTrackWithId(uint32_t, uint32_t&) override { return false; }
    void SetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override {}
    void GetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override {}

    // The window procedures' work, public for them.
    void HandleTimer();
    void HandleGraphEvents();
    void PaintVideo(HWND window);

    State GetState() const { return m_state; }
    HWND GetEventWindow() const { return m_eventWindow; }
    // How many times the picture's flip was changed (tests).
    uint32_t MirrorChanges() const { return m_mirrorChanges; }

private:
    QVWin32DSPlayer() = default;

    bool OpenMedia(QVStringRef name);
    void Unload();
    bool Run();
    bool Seek(int64_t time);
    bool ApplySelection();
    bool SetMirrored(bool mirrored);
    bool AttachVideoWindow(HWND window);

    State m_state = kStopped;
    bool m_loaded = false;
    HWND m_videoWindow = nullptr;
    HWND m_parentView = nullptr;
    HWND m_eventWindow = nullptr;
    uint32_t m_mediaTypes = 0;
    int64_t m_frameDuration = 0;
    bool m_playSelection = false;
    int64_t m_selectionStart = 0;
    int64_t m_selectionEnd = 0;
    std::vector<int64_t> m_callbackTimes;
    int32_t m_lastCallback = -1;
    bool m_looping = false;
    bool m_mirrored = false;
    qvds::Graph* m_graph = nullptr;
    uint32_t m_mirrorChanges = 0;
    // The position the tick read, answered for the current time while the
    // tick reports it (-1 otherwise): what is told of the time asks for it
    // again at once. Anything that moves or changes the graph forgets it.
    int64_t m_reportedPosition = -1;
};

// The factory QVPlatformInstall sets.
QVPlatformPlayerRef QVWin32DSPlayerCreate();
