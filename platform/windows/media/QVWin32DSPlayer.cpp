/*
 * Plays media for the engine by driving one qvds::Graph at a time and turning its position and
 * events into reports. The engine steers through SetProperty, where a file name or URL builds a
 * new graph, and reads back through GetProperty. An event window that is never shown receives a
 * timer, which leads to HandleTimer, and posted graph messages, which lead to HandleGraphEvents; a
 * separate child window shows the picture. The state decides how Run begins: from kStopped it
 * rewinds first, from kPaused it goes on where the graph stands. Both windows find their player
 * through their user data, so the destructor destroys them along with it.
 */
#include "QVWin32DSPlayer.h"

#include "DSGraph.h"

#include "QVMemory.h"
#include "QVStringEncoding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wingdi.h>
#include <winuser.h>

namespace {

constexpr char kEventClass[] = "DSEVENTWINDOWCLASS";
constexpr char kVideoClass[] = "DSVIDEOWINDOWCLASS";
constexpr UINT_PTR kTickTimer = 1;
// Each tick reports the time and any callback that was passed and has the picture repainted, so a
// callback can come about this much late.
constexpr UINT kTickMilliseconds = 100;
// Without WS_VISIBLE the window starts hidden; AttachVideoWindow shows it once there is media with
// video.
constexpr DWORD kVideoStyle = WS_CHILD | WS_CLIPSIBLINGS;
// Units of the player's time a second: its times are media times.
constexpr int64_t kTimeScale = 10000000;

// Null until MakeWindow has stored the player, which is after the messages sent during creation,
// so the window procedures have to test for it.
QVWin32DSPlayer* PlayerOf(HWND window)
{
    return reinterpret_cast<QVWin32DSPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER && wparam == kTickTimer) {
        if (QVWin32DSPlayer* player = PlayerOf(window)) player->HandleTimer();
    } else if (message == kQVWin32DSGraphEventMessage && lparam != 0) {
        QVWin32DSPlayer* player = PlayerOf(window);
        // The message carries the player that posted it, and the pointer is only compared, not
        // followed, until it matches the window's own player.
        if (player == reinterpret_cast<QVWin32DSPlayer*>(lparam)) player->HandleGraphEvents();
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK VideoWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        if (QVWin32DSPlayer* player = PlayerOf(window)) {
            player->PaintVideo(window);
            // PaintVideo has validated the window through BeginPaint. Without a player the message
            // goes on to DefWindowProc, which does the same; otherwise WM_PAINT would keep coming.
            return 0;
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Registers the class unless it is there (once a process, or again after
// the desktop was reset).
bool Register(const char* name, WNDPROC procedure, bool with_cursor)
{
    WNDCLASSA window_class = {};
    window_class.style = CS_SAVEBITS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = name;
    // The video class has neither cursor nor background brush: with a brush, Windows could erase
    // the window before a frame is painted, and the picture would flicker.
    if (with_cursor) {
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // A system colour given as a brush has to be its index plus one.
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    }
    // A class that exists already counts as success, since every player after the first meets it.
    return RegisterClassA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND MakeWindow(const char* class_name, const char* title, DWORD style, int width, int height,
    HWND parent, QVWin32DSPlayer* player)
{
    HWND window = CreateWindowExA(
        0, class_name, title, style, 0, 0, width, height, parent, nullptr, nullptr, player);
    if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(player));
    return window;
}

// Null or text that cannot be converted gives an empty string. The converted bytes belong to this
// function, which copies and then frees them.
std::string Utf8Of(QVStringRef string)
{
    char* bytes = nullptr;
    if (string == nullptr || !QVStringConvertToUTF8String(string, &bytes)) return {};
    std::string text = bytes;
    QVMemoryDeallocate(bytes);
    return text;
}

} // namespace

QVWin32DSPlayer* QVWin32DSPlayer::Create()
{
    if (!Register(kEventClass, EventWindowProc, true)) return nullptr;
    auto* player = new QVWin32DSPlayer;
    // The window has no parent and no visible style; it exists to receive the timer and the
    // graph's messages.
    player->m_eventWindow = MakeWindow(kEventClass, "EventWindow", 0, 2, 3, nullptr, player);
    if (player->m_eventWindow == nullptr) {
        delete player;
        return nullptr;
    }
    return player;
}

QVPlatformPlayerRef QVWin32DSPlayerCreate()
{
    return QVWin32DSPlayer::Create();
}

QVWin32DSPlayer::~QVWin32DSPlayer()
{
    // Unload has to come first, because it still uses both windows: it stops the timer of one and
    // hides the other.
    Unload();
    if (m_eventWindow != nullptr) {
        KillTimer(m_eventWindow, kTickTimer);
        DestroyWindow(m_eventWindow);
    }
    if (m_videoWindow != nullptr) DestroyWindow(m_videoWindow);
}

bool QVWin32DSPlayer::GetNativeView(void*& r_view)
{
    r_view = m_videoWindow;
    return m_videoWindow != nullptr;
}

// The window is made once and then kept. Parent and media may come in either order: with a graph
// present the window is attached here, otherwise OpenMedia attaches it later.
bool QVWin32DSPlayer::SetNativeParentView(void* parent)
{
    if (m_videoWindow == nullptr) {
        if (!Register(kVideoClass, VideoWindowProc, false)) return false;
        m_parentView = static_cast<HWND>(parent);
        m_videoWindow = MakeWindow(kVideoClass, "VideoWindow", kVideoStyle | WS_CLIPCHILDREN, 1, 1,
            static_cast<HWND>(parent), this);
        if (m_videoWindow == nullptr) return false;
    }
    if (m_graph != nullptr && !AttachVideoWindow(m_videoWindow)) {
        DestroyWindow(m_videoWindow);
        m_videoWindow = nullptr;
        return false;
    }
    return true;
}

bool QVWin32DSPlayer::AttachVideoWindow(HWND window)
{
    // Media without video leave the window as it is, which is hidden unless it was shown before.
    if (window == nullptr || (m_mediaTypes & kQVPlatformPlayerMediaVideo) == 0) return true;
    RECT client = {};
    if (m_parentView != nullptr) GetClientRect(m_parentView, &client);
    // The window fills the parent's client area. SWP_NOZORDER makes Windows ignore HWND_TOP, and
    // SWP_NOACTIVATE keeps the focus where it is.
    SetWindowPos(window, HWND_TOP, 0, 0, client.right - client.left, client.bottom - client.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOW);
    return true;
}

void QVWin32DSPlayer::Unload()
{
    m_reportedPosition = -1;
    if (m_graph == nullptr) return;
    if (m_state == kRunning) Stop();
    if (m_videoWindow != nullptr) ShowWindow(m_videoWindow, SW_HIDE);
    // The callback is removed before the graph goes, so it posts nothing more. A message still in
    // the queue does no harm, since HandleGraphEvents looks at m_graph afresh.
    m_graph->SetNotify(nullptr);
    delete m_graph;
    m_graph = nullptr;
    m_mediaTypes = 0;
    m_frameDuration = 0;
}

bool QVWin32DSPlayer::OpenMedia(QVStringRef name)
{
    // A player that had a graph comes out paused: the new graph is made to
    // stand where it starts.
    const bool had_graph = m_graph != nullptr;
    Unload();
    // Cleared before the attempt, so that after a failed build the load-failed property reads
    // true.
    m_loaded = false;
    std::string error;
    m_graph = qvds::Graph::Build(Utf8Of(name), error);
    if (m_graph == nullptr) return false;
    m_loaded = true;
    m_mediaTypes = m_graph->MediaTypes();
    m_frameDuration = m_graph->FrameDuration();
    if (had_graph) m_state = kPaused;
    HWND notify = m_eventWindow;
    // Posting moves the work to the thread that owns the event window and out of the graph's own
    // call. The window handle is captured by value and this is only passed on as a number, so the
    // callback reads nothing from the player.
    m_graph->SetNotify([notify, this] {
        PostMessageA(notify, kQVWin32DSGraphEventMessage, 0, reinterpret_cast<LPARAM>(this));
    });
    // A new graph starts unflipped while m_mirrored outlives the old one, and SetMirrored would
    // take an equal value for nothing to do.
    if (m_mirrored) m_graph->SetMirrored(true);
    if (m_videoWindow != nullptr) AttachVideoWindow(m_videoWindow);
    return true;
}

bool QVWin32DSPlayer::Run()
{
    m_reportedPosition = -1;
    if (m_graph == nullptr) return false;
    if (m_state == kStopped) {
        // Play begins at the selection only when that is switched on and not empty. A selection
        // from 50000000 to 100000000 starts at 5 seconds; with equal or reversed ends play starts
        // at 0.
        const bool from_selection = m_playSelection && m_selectionStart < m_selectionEnd;
        Seek(from_selection ? m_selectionStart : 0);
    }
    if (!m_graph->Run()) return false;
    // Setting a timer with the same window and number replaces the old one, so running twice does
    // not double the ticks.
    SetTimer(m_eventWindow, kTickTimer, kTickMilliseconds, nullptr);
    m_state = kRunning;
    return true;
}

void QVWin32DSPlayer::Start(double rate)
{
    m_reportedPosition = -1;
    // A rate the graph refuses means no start at all, rather than a start at the old rate.
    if (m_graph == nullptr || !m_graph->SetRate(rate)) return;
    Run();
}

// This pauses the graph and keeps its position. The state becomes kPaused and not kStopped, so the
// next Run continues from here instead of rewinding.
void QVWin32DSPlayer::Stop()
{
    m_reportedPosition = -1;
    if (m_graph == nullptr || !m_graph->Pause()) return;
    KillTimer(m_eventWindow, kTickTimer);
    m_state = kPaused;
}

bool QVWin32DSPlayer::Seek(int64_t time)
{
    m_reportedPosition = -1;
    if (m_graph == nullptr || !m_graph->SetPositions(std::max<int64_t>(time, 0))) return false;
    if (m_state == kStopped) {
        // The frame at the new position shows.
        m_state = kPaused;
    }
    return true;
}

void QVWin32DSPlayer::Step(int32_t frames)
{
    m_reportedPosition = -1;
    if (m_graph == nullptr || m_frameDuration == 0) return;
    int64_t position = 0;
    if (!m_graph->Position(position)) return;
    // Negative counts step back, and the result stops at 0: with frames of 400000 units at
    // position 1000000, three steps back would give -200000 and end at 0.
    m_graph->SetPositions(std::max<int64_t>(position + frames * m_frameDuration, 0));
}

// Limits the graph to the selection, or to the whole media when the selection is off or empty. The
// graph takes position and end together, so the current position is read first and handed back
// with the new end.
bool QVWin32DSPlayer::ApplySelection()
{
    if (m_graph == nullptr) return false;
    int64_t position = 0;
    int64_t duration = 0;
    if (!m_graph->Position(position) || !m_graph->Duration(duration)) return false;
    if (!m_playSelection) return m_graph->SetPositions(position, true, duration);
    // With a duration of 80000000, a selection from 50000000 to 100000000 ends at 80000000, and a
    // position of 20000000 moves up to 50000000. A start beyond the end is cut to the end and so
    // counts as an empty selection.
    const int64_t end = std::min(m_selectionEnd, duration);
    const int64_t start = std::min(m_selectionStart, end);
    if (start == end) return m_graph->SetPositions(position, true, duration);
    return m_graph->SetPositions(position < start ? start : position, true, end);
}

bool QVWin32DSPlayer::SetMirrored(bool mirrored)
{
    if (mirrored == m_mirrored) return true;
    // m_mirrored changes only once the graph has accepted, so without a graph the call fails and
    // the old value stands.
    if (m_graph == nullptr || !m_graph->SetMirrored(mirrored)) return false;
    m_mirrorChanges += 1;
    // A paused picture is made again, flipped.
    if (m_state != kRunning) m_graph->SetPositions(-1);
    m_mirrored = mirrored;
    return true;
}

// The pointer is read as the type that belongs to the property, without any check, so the caller
// must pass exactly that type.
void QVWin32DSPlayer::SetProperty(uint32_t id, uint32_t, void* value)
{
    // A listener may change something in the middle of a time report; from then on the current
    // time has to be asked of the graph again.
    m_reportedPosition = -1;
    switch (id) {
    case kQVPlatformPlayerPropertyUrl:
    case kQVPlatformPlayerPropertyFilePath:
        OpenMedia(*static_cast<QVStringRef*>(value));
        break;
    case kQVPlatformPlayerPropertyCurrentTime:
        Seek(*static_cast<int64_t*>(value));
        break;
    case kQVPlatformPlayerPropertyStartTime:
        m_selectionStart = *static_cast<int64_t*>(value);
        ApplySelection();
        break;
    case kQVPlatformPlayerPropertyFinishTime:
        m_selectionEnd = *static_cast<int64_t*>(value);
        ApplySelection();
        break;
    case kQVPlatformPlayerPropertyPlayRate:
        if (m_graph != nullptr) m_graph->SetRate(*static_cast<double*>(value));
        break;
    case kQVPlatformPlayerPropertyVolume: {
        if (m_graph == nullptr) break;
        const uint16_t loudness = *static_cast<uint16_t*>(value);
        // Maps 0 to 100 linearly onto -7000 to 0: 50 gives -3500, 1 gives -6930, and anything
        // above 100 counts as 100. GetProperty turns the result back into the same number.
        const int32_t volume = loudness == 0 ? -7000 : loudness >= 100 ? 0 : loudness * 70 - 7000;
        m_graph->SetVolume(volume);
        break;
    }
    case kQVPlatformPlayerPropertyCallbackTimes: {
        const auto* list = static_cast<const QVPlatformPlayerCallbackTimes*>(value);
        // The times are copied, so the caller's list may go. They must be in ascending order,
        // because HandleTimer searches them by halving.
        m_callbackTimes.assign(list->times, list->times + list->count);
        // The index belongs to the old list and could lie beyond the end of a shorter new one.
        m_lastCallback = -1;
        break;
    }
    case kQVPlatformPlayerPropertyPlaySelection:
        m_playSelection = *static_cast<bool*>(value);
        ApplySelection();
        break;
    case kQVPlatformPlayerPropertyLooping:
        m_looping = *static_cast<bool*>(value);
        break;
    case kQVPlatformPlayerPropertyMirrored:
        SetMirrored(*static_cast<bool*>(value));
        break;
    default:
        // Offscreen drawing, the view's pan, tilt and zoom, balances, nodes
        // and the selection's display have no effect here.
        break;
    }
}

// Several properties write nothing when there is no graph or no sound, so the caller has to put a
// default in the value first.
void QVWin32DSPlayer::GetProperty(uint32_t id, uint32_t, void* value)
{
    int64_t time = 0;
    switch (id) {
    case kQVPlatformPlayerPropertyLoadFailed:
        *static_cast<bool*>(value) = !m_loaded;
        break;
    case kQVPlatformPlayerPropertyOffscreen:
        *static_cast<bool*>(value) = false;
        break;
    case kQVPlatformPlayerPropertyNaturalRect:
        // The rectangle's sides are 16 bits wide, so a larger size is held at 65535 instead of
        // wrapping round.
        if (m_graph == nullptr) break;
        *static_cast<QVRectangle*>(value) = { 0, 0,
            static_cast<uint16_t>(std::clamp(m_graph->VideoWidth(), 0, 65535)),
            static_cast<uint16_t>(std::clamp(m_graph->VideoHeight(), 0, 65535)) };
        break;
    case kQVPlatformPlayerPropertyMediaTypes:
        *static_cast<uint32_t*>(value) = m_mediaTypes;
        break;
    case kQVPlatformPlayerPropertyDuration:
    // The loaded time is answered with the full duration, the same as the duration itself.
    case kQVPlatformPlayerPropertyLoadedTime:
        if (m_graph != nullptr && m_graph->Duration(time)) *static_cast<int64_t*>(value) = time;
        break;
    case kQVPlatformPlayerPropertyTimeScale:
        if (m_graph != nullptr) *static_cast<int64_t*>(value) = kTimeScale;
        break;
    case kQVPlatformPlayerPropertyCurrentTime:
        // While HandleTimer reports the time, the answer is the position of that tick, so every
        // reader during the report sees the same value although the graph moves on.
        if (m_graph != nullptr && m_reportedPosition >= 0)
            *static_cast<int64_t*>(value) = m_reportedPosition;
        else if (m_graph != nullptr && m_graph->Position(time))
            *static_cast<int64_t*>(value) = time;
        break;
    case kQVPlatformPlayerPropertyStartTime:
        *static_cast<int64_t*>(value) = m_selectionStart;
        break;
    case kQVPlatformPlayerPropertyFinishTime:
        *static_cast<int64_t*>(value) = m_selectionEnd;
        break;
    case kQVPlatformPlayerPropertyPlayRate:
        if (m_graph != nullptr) *static_cast<double*>(value) = m_graph->Rate();
        break;
    case kQVPlatformPlayerPropertyVolume: {
        // Without sound there is no volume to read.
        if (m_graph == nullptr || (m_mediaTypes & kQVPlatformPlayerMediaAudio) == 0) break;
        // The reverse of the mapping in SetProperty: -3500 gives 50. Volumes below -7000 would
        // come out negative and are held at 0.
        const int32_t loudness = (m_graph->Volume() + 7000) * 100 / 7000;
        *static_cast<uint16_t*>(value) = static_cast<uint16_t>(std::clamp(loudness, 0, 100));
        break;
    }
    case kQVPlatformPlayerPropertyPlaySelection:
        *static_cast<bool*>(value) = m_playSelection;
        break;
    case kQVPlatformPlayerPropertyLooping:
        *static_cast<bool*>(value) = m_looping;
        break;
    case kQVPlatformPlayerPropertyMirrored:
        *static_cast<bool*>(value) = m_mirrored;
        break;
    default:
        // Left as the caller set it.
        break;
    }
}

void QVWin32DSPlayer::HandleTimer()
{
    // The timer can still tick after the media has ended, since HandleGraphEvents sets kStopped
    // without ending the timer.
    if (m_state != kRunning || m_graph == nullptr) return;
    int64_t position = 0;
    if (!m_graph->Position(position)) return;
    // m_lastCallback is the index of the last time reported, -1 for none. After a jump back it is
    // moved down to the times still behind the position, so those ahead are reported again when
    // they are reached.
    if (!m_callbackTimes.empty()) {
        while (m_lastCallback >= 0 && m_callbackTimes[m_lastCallback] > position) m_lastCallback -= 1;
        // The number of times at or before the position: for 10, 20 and 30 at position 25 it is 2,
        // so index 1, the time 20, is reported, and 10 is passed over if no tick reported it
        // earlier.
        const auto passed = static_cast<int32_t>(
            std::upper_bound(m_callbackTimes.begin(), m_callbackTimes.end(), position)
            - m_callbackTimes.begin());
        // Only the latest callback passed since the last tick is reported.
        if (m_lastCallback < passed - 1) {
            m_lastCallback = passed - 1;
            QVPlatformPlayerReportCallback(this, m_callbackTimes[m_lastCallback]);
        }
    }
    // Media without pictures have no frame to paint: the video window is
    // left alone.
    if (m_videoWindow != nullptr && (m_mediaTypes & kQVPlatformPlayerMediaVideo) != 0)
        InvalidateRect(m_videoWindow, nullptr, FALSE);
    // What is told may let the player go: it is held until the report ends.
    QVPlatformPlayerRetain(this);
    m_reportedPosition = position;
    QVPlatformPlayerReportCurrentTime(this);
    // This must come before the release, which may destroy the player.
    m_reportedPosition = -1;
    QVPlatformPlayerRelease(this);
}

void QVWin32DSPlayer::HandleGraphEvents()
{
    if (m_graph == nullptr) return;
    int32_t code = 0;
    // m_graph is tested again for each event, because a report may have led the engine to unload
    // the media.
    while (m_graph != nullptr && m_graph->NextEvent(code)) {
        if (code < qvds::kEventComplete || code > qvds::kEventErrorAbort) continue;
        // Set before Run, which rewinds only from kStopped; in any other state a loop would try to
        // go on from the end.
        m_state = kStopped;
        if (m_looping) {
            Run();
        } else {
            // The graph is paused but m_state stays kStopped, so the next Run begins at the start
            // again.
            m_graph->Pause();
            QVPlatformPlayerReportFinished(this);
        }
    }
}

void QVWin32DSPlayer::PaintVideo(HWND window)
{
    PAINTSTRUCT paint = {};
    HDC context = BeginPaint(window, &paint);
    qvds::Frame frame;
    if (context != nullptr && m_graph != nullptr && m_graph->LatestFrame(frame)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = frame.width;
        info.bmiHeader.biHeight = -frame.height; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // Rows of 32-bit pixels need no padding, so the bitmap holds width * height * 4 bytes, and
        // the frame's pixels must be packed the same way to fit the copy below.
        HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC source = bitmap != nullptr ? CreateCompatibleDC(context) : nullptr;
        if (source != nullptr) {
            std::memcpy(bits, frame.pixels.data(), frame.pixels.size());
            HGDIOBJ previous = SelectObject(source, bitmap);
            RECT client = {};
            GetClientRect(window, &client);
            // The frame is stretched over the whole client area, whatever its proportions: 320 by
            // 240 in a window of 640 by 240 comes out twice as wide.
            StretchBlt(context, 0, 0, client.right, client.bottom, source, 0, 0, frame.width,
                frame.height, SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a context, so the old one goes
            // back first.
            SelectObject(source, previous);
            DeleteDC(source);
        }
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    // Needed even when there was no frame to draw, since every BeginPaint has to be matched by an
    // EndPaint.
    EndPaint(window, &paint);
}
