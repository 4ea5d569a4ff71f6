// The player's life and media: defaults and copies, the list of all
// players, the mouse and pending messages, opening and closing the media,
// pausing, rates, times, the selection, callbacks, tracks, the offscreen
// decision, and the platform player's reports turned into messages.

#include "QVPlayer.h"

#include "QVPlayerPopups.h"

#include "QVContext.h"
#include "QVInputEvents.h"
#include "QVObjectVisitor.h"
#include "QVStack.h"
#include "QVStackWindow.h"

#include "QVGlobals.h"
#include "QVParameter.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVExecContext.h"
#include "QVSystemServices.h"
#include "QVValueUtil.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVStringEncoding.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// The head of the list of all players.
QVObjectHandle s_firstPlayer;

// A bit of the stack's state flags; SyncOffscreen tests it to have the stack's players drawn
// offscreen.
constexpr uint32_t kStackStateOffscreenPlayers = 1u << 29;

// The new string is retained before the old one is released, so passing the string the slot
// already holds does not free it in between. A null value empties the slot.
void Replace(QVStringRef& r_slot, QVStringRef value)
{
    QVStringRef kept = value != nullptr ? QVStringRef(QVValueRetain(value)) : nullptr;
    if (r_slot != nullptr) QVValueRelease(r_slot);
    r_slot = kept;
}

bool IsEmpty(QVStringRef text)
{
    return text == nullptr || QVStringGetLength(text) == 0;
}

// The new player leads the list; the old head follows it.
void Push(QVPlayer& player)
{
    s_firstPlayer.SetObject(&player);
}

bool IsWhiteSpace(QVNativeChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Makes a name of the characters from from up to, but not including, to. On success the substring
// is used up by QVNameCreateAndRelease; on failure it is released here and null is returned. The
// caller owns the name.
QVNameRef NameOfRange(QVStringRef text, uint32_t from, uint32_t to)
{
    QVStringRef part = nullptr;
    if (!QVStringCopySubstring(text, { from, to - from }, &part)) return nullptr;
    QVNameRef name = nullptr;
    if (!QVNameCreateAndRelease(part, &name)) {
        QVValueRelease(part);
        return nullptr;
    }
    return name;
}

} // namespace

// -- Life.

QVPlayer::QVPlayer()
{
    m_playerKind = g_properties.dont_use_qt;
    m_rect.width = kQVPlayerDefaultSize;
    m_rect.height = kQVPlayerDefaultSize;
    m_flags |= kQVObjectFlagTraversalOn;
    // The bar draws no text: the font is mapped when something first asks
    // for it, so that opening a player does not start the system's fonts.
    m_miscFlags |= kQVMiscFlagFontOnDemand;
    // The old head must be taken before Push replaces it, or the rest of the list would be lost.
    m_nextPlayer = s_firstPlayer;
    Push(*this);
}

// The strings go through Replace so that the copy holds its own references, which its destructor
// releases. The platform player, the parsed callback records and the disposable state are not
// carried over; OpenMedia makes the first two when the copy opens its media. The copy joins the
// list as its new head.
QVPlayer::QVPlayer(const QVPlayer& other)
    : QVControl(other)
    , m_playRate(other.m_playRate)
    , m_startTime(other.m_startTime)
    , m_endTime(other.m_endTime)
    , m_loudness(other.m_loudness)
    , m_currentTime(other.m_currentTime)
    , m_playerKind(other.m_playerKind)
    , m_leftBalance(other.m_leftBalance)
    , m_rightBalance(other.m_rightBalance)
    , m_audioPan(other.m_audioPan)
{
    Replace(m_fileName, other.m_fileName);
    Replace(m_resolvedName, other.m_resolvedName);
    Replace(m_callbacks, other.m_callbacks);
    m_nextPlayer = s_firstPlayer;
    Push(*this);
}

QVPlayer::~QVPlayer()
{
    // The popups are told first, while the player is still whole and in the list.
    QVPlayerPopupForgetPlayer(*this);
    // Unlinks the player: the head moves on, or the player before it skips it.
    if (s_firstPlayer.GetObject() == this) {
        s_firstPlayer = m_nextPlayer;
    } else {
        for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
             player = player->GetNextPlayer()) {
            if (player->m_nextPlayer.GetObject() == this) {
                player->m_nextPlayer = m_nextPlayer;
                break;
            }
        }
    }
    QVPlatformPlayerRelease(m_platformPlayer);
    m_platformPlayer = nullptr;
    Replace(m_fileName, nullptr);
    Replace(m_resolvedName, nullptr);
    Replace(m_callbacks, nullptr);
    FreeCallbacks();
}

uint32_t QVPlayer::GetType() const
{
    return kQVObjectTypePlayer;
}

const char* QVPlayer::GetTypeString() const
{
    return "player";
}

bool QVPlayer::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnPlayer(*this);
}

// Returns null when memory runs out.
QVControl* QVPlayer::Clone()
{
    return new (std::nothrow) QVPlayer(*this);
}

QVPlayer* QVPlayer::GetNextPlayer() const
{
    return static_cast<QVPlayer*>(m_nextPlayer.GetObject());
}

// Checks the type before casting, so null or an object of another type gives null.
QVPlayer* QVPlayerOf(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypePlayer
        ? static_cast<QVPlayer*>(object)
        : nullptr;
}

bool QVPlayer::IsShiftDown() const
{
    return (g_modifierState & kQVModifierShift) != 0;
}

// -- The list.

QVPlayer* QVPlayerListFirst()
{
    return static_cast<QVPlayer*>(s_firstPlayer.GetObject());
}

namespace {

// Runs the action on the players of one stack, or on all players when stack is null. Callers for
// which null must not mean all have to test for it themselves.
template<typename Action>
void ForStackPlayers(QVObject* stack, Action action)
{
    // The next one is held first: the action may delete the player.
    QVPlayer* player = QVPlayerListFirst();
    while (player != nullptr) {
        QVObjectHandle next(player->GetNextPlayer());
        if (stack == nullptr || player->GetStack().GetObject() == stack) action(*player);
        player = static_cast<QVPlayer*>(next.GetObject());
    }
}

} // namespace

void QVPlayerCloseStackPlayers(QVObject* stack)
{
    // Without this test a null stack would close the media of all players.
    if (stack == nullptr) return;
    ForStackPlayers(stack, [](QVPlayer& player) { player.CloseMedia(); });
}

// A null stack is let through here and brings all players up to date.
void QVPlayerSyncStackPlayers(QVObject* stack, QVContext* context)
{
    ForStackPlayers(stack, [context](QVPlayer& player) { player.SyncOffscreen(context); });
}

void QVPlayerCloseStackPlayerObjects(QVObject* stack)
{
    if (stack == nullptr) return;
    ForStackPlayers(stack, [](QVPlayer& player) { player.Close(); });
}

void QVPlayerAttachStackLayers(QVObject*)
{
    // The platform player's video shows in its own child of the stack
    // window, placed by the platform player: there is no layer to attach.
}

void QVPlayerDetachStackLayers(QVObject*) { }

// Walks from the head, where new players are put, so among players of the same name the newest one
// wins.
QVPlayer* QVPlayerFindByName(QVNameRef name)
{
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer())
        if (QVNameIsEqualToCaseless(player->GetName(), name)) return player;
    return nullptr;
}

QVPlayer* QVPlayerFindByAltId(uint16_t id)
{
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer())
        if (player->GetAltId() == id) return player;
    return nullptr;
}

QVPlayer* QVPlayerFindByPlatformPlayer(QVPlatformPlayerRef platform)
{
    // Players that have not opened any media hold a null platform player, so looking for null
    // would match one of them.
    if (platform == nullptr) return nullptr;
    for (QVPlayer* player = QVPlayerListFirst(); player != nullptr;
         player = player->GetNextPlayer())
        if (player->GetPlatformPlayer() == platform) return player;
    return nullptr;
}

bool QVPlayerIsURL(QVStringRef name)
{
    if (name == nullptr) return false;
    for (const char* scheme : { "http://", "https://", "ftp://", "file://" })
        if (QVStringBeginsWithCString(name, scheme, kQVStringCompareCaseless)) return true;
    return false;
}

namespace {

// The platform knows its own player and not the control, so each report first looks for the
// control in the list. A report for a platform player that no control holds is dropped. A negative
// time counts as zero.
void ReportCallback(QVPlatformPlayerRef platform, int64_t time)
{
    if (QVPlayer* player = QVPlayerFindByPlatformPlayer(platform))
        player->ReportCallback(uint64_t(std::max<int64_t>(time, 0)));
}

void ReportTime(QVPlatformPlayerRef platform)
{
    if (QVPlayer* player = QVPlayerFindByPlatformPlayer(platform)) player->ReportTimeChanged();
}

void ReportFinished(QVPlatformPlayerRef platform)
{
    if (QVPlayer* player = QVPlayerFindByPlatformPlayer(platform)) player->ReportFinished();
}

const QVPlatformPlayerReports kReports = { ReportCallback, ReportTime, ReportFinished };

} // namespace

void QVPlayerInstallServices()
{
    QVPlatformPlayerSetReports(&kReports);
}

// -- Opening and closing as a control.

void QVPlayer::Open()
{
    QVControl::Open();
    OpenMedia();
}

void QVPlayer::Close()
{
    // Read before the base class closes, which changes the open count.
    const bool last = GetOpenCount() == 1;
    QVControl::Close();
    // The volume slider goes with any player's close.
    QVPlayerPopupCloseVolume();
    if (last) {
        m_stateFlags |= kQVPlayerStateClosing;
        // Closing the media can end in the player's deletion, so the handle is tested before any
        // member is touched again.
        QVObjectHandle self(this);
        CloseMedia();
        if (!self.IsValid()) return;
        m_stateFlags &= ~kQVPlayerStateClosing;
        // The platform player goes with the last close. CloseMedia on its own keeps it, so that
        // the next OpenMedia can use it again.
        if (m_platformPlayer != nullptr) {
            QVPlatformPlayerRelease(m_platformPlayer);
            m_platformPlayer = nullptr;
        }
    }
}

void QVPlayer::RemoveReferences()
{
    while (IsOpen()) Close();
    CloseMedia();
    QVControl::RemoveReferences();
}

void QVPlayer::ToolChanged(uint32_t tool)
{
    // Any tool but browse and help is for editing, and media does not play on while it is edited.
    if (tool != uint32_t(QVTool::Browse) && tool != uint32_t(QVTool::Help)) SetPaused(true);
    QVControl::ToolChanged(tool);
}

void QVPlayer::Select()
{
    QVControl::Select();
    // Runs after the base class, because the selected state is one of the things SyncOffscreen
    // reads. The null context means that no drawing is going on.
    SyncOffscreen(nullptr);
}

void QVPlayer::Deselect()
{
    QVControl::Deselect();
    SyncOffscreen(nullptr);
}

// Gives the part of the rectangle left for the video: the bar's height comes off the bottom first,
// then the border off all sides. The height stops at zero for a player lower than its bar.
QVRectangle QVPlayer::MapRectangleToLayer(const QVRectangle& rect) const
{
    QVRectangle mapped = rect;
    if ((m_flags & kQVPlayerFlagShowController) != 0)
        mapped.height = uint16_t(std::max<int32_t>(0, mapped.height - kQVPlayerControllerHeight));
    if ((m_flags & kQVObjectFlagShowBorder) != 0) mapped = QVUtilRectangleInset(mapped, m_borderWidth);
    return mapped;
}

// -- Input.

bool QVPlayer::KeyDown(QVStringRef text, uint32_t key)
{
    // Keys go to the controller, and the player reports them as handled whatever the controller
    // did with them.
    ControllerKeyDown(text, key, IsShiftDown());
    return true;
}

bool QVPlayer::KeyUp(QVStringRef, uint32_t)
{
    return false;
}

bool QVPlayer::MouseMove(int32_t x, int32_t y)
{
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    // A disabled player ignores the mouse under the browse tool, but the other tools must still be
    // able to edit it.
    if ((m_flags & kQVObjectFlagDisabled) != 0 && QVCurrentTool() == QVTool::Browse) return false;
    if (!QVControl::MouseMove(x, y)) return false;
    ControllerMouseMove(x, y);
    return true;
}

void QVPlayer::MouseLeave()
{
    QVControl::MouseLeave();
}

// The held flag marks a press in progress: a second press is refused until MouseUp clears it.
// Under the browse tool the controller acts first, then the script hears mouseDown, and then a
// timer starts that repeats the held part's action. Each step may delete the player, hence the
// checks between them.
bool QVPlayer::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVControlStateHeld) != 0 || (m_flags & kQVObjectFlagDisabled) != 0)
        return false;
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    m_stateFlags |= kQVControlStateHeld;
    if ((m_flags & kQVObjectFlagTraversalOn) != 0 && !IsFocused())
        if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(this);
    QVObjectHandle self(this);
    if (button == 1) {
        const QVTool tool = QVCurrentTool();
        if (tool == QVTool::Browse) {
            ControllerMouseDown(g_mousePoint.x, g_mousePoint.y, IsShiftDown());
            if (!self.IsValid()) return true;
            QVSendWithNumber(*this, kQVNameMouseDown, 1);
            if (!self.IsValid()) return true;
            // Timer gets this message, calls ControllerHoldStep and sets the timer again, until
            // MouseUp cancels it.
            QVObjectAddTimer(*this, kQVNameInternal, g_properties.blink_rate);
        } else if (tool == QVTool::Help) {
        } else if (tool == QVTool::Pointer || tool == QVTool::Player) {
            EditMouseDown(EditStart::Click);
            // The media stops while the player is moved or resized by the pointer.
            if (self.IsValid()) SetPaused(true);
        } else {
            return false;
        }
    } else {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
    }
    return true;
}

// Ends what MouseDown began; without the held flag there is nothing to end. The script is told
// before the controller finishes, so the player is checked in between.
bool QVPlayer::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseUp(button, release);
    m_stateFlags &= ~kQVControlStateHeld;
    // The right and bottom edges lie outside: with x 10 and width 100, 109 is inside and 110 is
    // not. A forced release counts as outside wherever the mouse is.
    const bool inside = g_mousePoint.x >= m_rect.x && g_mousePoint.x < m_rect.x + m_rect.width
        && g_mousePoint.y >= m_rect.y && g_mousePoint.y < m_rect.y + m_rect.height && !release;
    QVNameRef message = inside ? kQVNameMouseUp : kQVNameMouseRelease;
    if (button != 1) {
        QVSendWithNumber(*this, message, int32_t(button));
        return true;
    }
    const QVTool tool = QVCurrentTool();
    if (tool == QVTool::Browse) {
        QVObjectHandle self(this);
        QVSendWithNumber(*this, message, 1);
        if (!self.IsValid()) return true;
        QVObjectCancelTimer(*this, kQVNameInternal);
        ControllerMouseUp();
    } else if (tool == QVTool::Pointer || tool == QVTool::Player) {
        EditMouseUp(EditEndMessage::MouseUp, release);
    }
    return true;
}

// On the bar, a quick second press works as another plain press, so fast clicks on a button are
// not lost. Off the bar, or with the pointer tool, the base class treats it as a double click.
bool QVPlayer::MouseDoubleDown(uint32_t button)
{
    const bool on_part = HitTestController(g_mousePoint.x, g_mousePoint.y) != kQVPlayerPartNone;
    const QVTool tool = QVCurrentTool();
    if (!on_part || (button == 1 && tool == QVTool::Pointer)) return QVControl::MouseDoubleDown(button);
    if (button == 1 && tool == QVTool::Browse)
        ControllerMouseDown(g_mousePoint.x, g_mousePoint.y, IsShiftDown());
    return true;
}

// The same choice as MouseDoubleDown, so that a press given to the controller also gets its
// release there.
bool QVPlayer::MouseDoubleUp(uint32_t button)
{
    const bool on_part = HitTestController(g_mousePoint.x, g_mousePoint.y) != kQVPlayerPartNone;
    const QVTool tool = QVCurrentTool();
    if (!on_part || (button == 1 && tool == QVTool::Pointer)) return QVControl::MouseDoubleUp(button);
    if (button == 1 && tool == QVTool::Browse) ControllerMouseUp();
    return true;
}

// Queued messages and those of DeliverNow both come through here. The player first brings its own
// state in line with the message, then passes it to the script as an event. Names it does not know
// go to the base class.
QVExecStatus QVPlayer::Timer(QVNameRef message, QVParameter* parameters)
{
    // The player's own notices reach its script as events: a script that
    // handles none of them is not asked to run them as commands.
    // The names are looked up once: a playing player is told of its time
    // ten times a second.
    static const QVNameRef kPlayStarted = QVNAME("playStarted");
    static const QVNameRef kPlayStopped = QVNAME("playStopped");
    static const QVNameRef kPlayPaused = QVNAME("playPaused");
    static const QVNameRef kCurrentTimeChanged = QVNAME("currentTimeChanged");
    bool notice = true;
    if (QVNameIsEqualToCaseless(message, kPlayStarted)) {
        m_stateFlags &= ~kQVPlayerStatePaused;
        RedrawController();
    } else if (QVNameIsEqualToCaseless(message, kPlayStopped)) {
        m_stateFlags |= kQVPlayerStatePaused;
        RedrawController();
        m_controllerState &= ~kQVPlayerControllerPlayingSelection;
        // A player made for one play ends here: closing the media schedules its deletion, and no
        // playStopped reaches a script.
        if (m_disposable) {
            CloseMedia();
            return kQVExecStatusNormal;
        }
    } else if (QVNameIsEqualToCaseless(message, kPlayPaused)) {
        m_stateFlags |= kQVPlayerStatePaused;
        RedrawController();
        m_controllerState &= ~kQVPlayerControllerPlayingSelection;
    } else if (QVNameIsEqualToCaseless(message, kCurrentTimeChanged)) {
        if (parameters != nullptr) {
            // Clearing the flag lets TimeChanged queue the next notice.
            m_stateFlags &= ~kQVPlayerStateTimeQueued;
            parameters->Clear();
            // The message may have waited in the queue, so the time is read again and the script
            // gets the present one.
            parameters->SetReal(double(GetCurrentTime()));
        }
    } else if (QVNameIsEqualToCaseless(message, kQVNameInternal)) {
        QVObjectHandle self(this);
        ControllerHoldStep();
        if (!self.IsValid()) return kQVExecStatusNormal;
        // The timer fires once, so it is set again for as long as the button is held.
        QVObjectAddTimer(*this, kQVNameInternal, g_properties.blink_rate);
        notice = false;
    } else {
        notice = QVNameIsEqualToCaseless(message, QVNAME("selectionChanged"))
            || QVNameIsEqualToCaseless(message, QVNAME("playRateChanged"));
    }
    if (!notice) return QVControl::Timer(message, parameters);
    return Message(message, parameters, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

// Goes through Timer rather than straight to the script, so that the state flags change just as
// they do for a queued message. The script runs before this returns and may delete the player;
// callers hold a handle.
void QVPlayer::DeliverNow(QVNameRef message)
{
    Timer(message, nullptr);
}

// -- Platform properties.

bool QVPlayer::HasMedia() const
{
    return m_platformPlayer != nullptr && !IsEmpty(m_fileName);
}

namespace {

// Platform times are signed while the player's are not, so a negative time becomes zero instead of
// a huge number.
uint64_t GetTime(QVPlatformPlayerRef player, uint32_t id)
{
    int64_t time = 0;
    QVPlatformPlayerGetProperty(player, id, kQVPlatformPlayerValueTime, &time);
    return uint64_t(std::max<int64_t>(time, 0));
}

void SetTime(QVPlatformPlayerRef player, uint32_t id, uint64_t time)
{
    // Platform times are signed: a time past them is the largest.
    int64_t value = time > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(time);
    QVPlatformPlayerSetProperty(player, id, kQVPlatformPlayerValueTime, &value);
}

} // namespace

bool QVPlayer::GetPlatformBool(uint32_t id) const
{
    bool value = false;
    if (m_platformPlayer != nullptr)
        QVPlatformPlayerGetProperty(m_platformPlayer, id, kQVPlatformPlayerValueBool, &value);
    return value;
}

// The fallback is returned when there is no platform player, and it is also the value the query
// starts from.
double QVPlayer::GetPlatformDouble(uint32_t id, double fallback) const
{
    double value = fallback;
    if (m_platformPlayer != nullptr)
        QVPlatformPlayerGetProperty(m_platformPlayer, id, kQVPlatformPlayerValueDouble, &value);
    return value;
}

void QVPlayer::SetPlatformBool(uint32_t id, bool value)
{
    if (m_platformPlayer != nullptr)
        QVPlatformPlayerSetProperty(m_platformPlayer, id, kQVPlatformPlayerValueBool, &value);
}

void QVPlayer::SetPlatformDouble(uint32_t id, double value)
{
    if (m_platformPlayer != nullptr)
        QVPlatformPlayerSetProperty(m_platformPlayer, id, kQVPlatformPlayerValueDouble, &value);
}

uint64_t QVPlayer::GetDuration() const
{
    return HasMedia() ? GetTime(m_platformPlayer, kQVPlatformPlayerPropertyDuration) : 0;
}

uint64_t QVPlayer::GetTimeScale() const
{
    return HasMedia() ? GetTime(m_platformPlayer, kQVPlatformPlayerPropertyTimeScale) : 0;
}

uint64_t QVPlayer::GetCurrentTime() const
{
    return HasMedia() ? GetTime(m_platformPlayer, kQVPlatformPlayerPropertyCurrentTime) : 0;
}

uint64_t QVPlayer::GetLoadedTime() const
{
    return IsMediaOpen() && m_platformPlayer != nullptr
        ? GetTime(m_platformPlayer, kQVPlatformPlayerPropertyLoadedTime)
        : 0;
}

// -- Media.

bool QVPlayer::ResolveFileName(QVStringRef name, QVStringRef& r_resolved) const
{
    r_resolved = nullptr;
    if (IsEmpty(name)) return false;
    const uint32_t length = QVStringGetLength(name);
    // A colon in second place marks a drive letter, as in C:/clip.mp4.
    const bool absolute = QVStringGetNativeCharAtIndex(name, 0) == '/'
        || (length > 1 && QVStringGetNativeCharAtIndex(name, 1) == ':');
    if (absolute || QVPlayerIsURL(name)) {
        r_resolved = QVStringRef(QVValueRetain(name));
        return true;
    }
    // Against the folder of the stack's file.
    if (QVStack* stack = QVStackOf(*this)) {
        QVStringRef file = stack->GetFileName();
        uint32_t slash = 0;
        bool found = false;
        if (file != nullptr) {
            // Looks backwards for the last slash. In /stacks/demo it is at 7, so the first 8
            // characters, /stacks/, become the folder, and clip.mp4 is tried as /stacks/clip.mp4.
            for (uint32_t i = QVStringGetLength(file); i > 0; i--) {
                if (QVStringGetNativeCharAtIndex(file, i - 1) == '/') {
                    slash = i - 1;
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            QVStringRef folder = nullptr;
            QVStringRef path = nullptr;
            if (QVStringCopySubstring(file, { 0, slash + 1 }, &folder)
                && QVStringFormat(&path, "%@%@", folder, name)
                && QVServicesFileOrFolderExists(path, false)) {
                QVValueRelease(folder);
                r_resolved = path;
                return true;
            }
            // Reached when the file is not there or a string could not be made, so either string
            // may be null.
            if (folder != nullptr) QVValueRelease(folder);
            if (path != nullptr) QVValueRelease(path);
        }
    }
    // Against the current folder.
    QVStringRef path = nullptr;
    if (!QVServicesResolvePath(name, path)) return false;
    if (!QVServicesFileOrFolderExists(path, false)) {
        QVValueRelease(path);
        return false;
    }
    r_resolved = path;
    return true;
}

// The reverse of MapRectangleToLayer: from the video's size to the control's. A width of 320 with
// a border of 3 gives 326. The sums are made in 32 bits and capped at 65535, the most a rectangle
// can hold.
QVRectangle QVPlayer::WithBarAndBorder(const QVRectangle& natural) const
{
    int32_t width = natural.width;
    int32_t height = natural.height;
    if ((m_flags & kQVPlayerFlagShowController) != 0) height += kQVPlayerControllerHeight;
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        width += 2 * m_borderWidth;
        height += 2 * m_borderWidth;
    }
    return { natural.x, natural.y, uint16_t(std::min(width, 65535)),
        uint16_t(std::min(height, 65535)) };
}

// The natural size is kept even when a locked player does not change its rectangle. Media without
// height, such as sound, leaves just the bar at the width the player had.
void QVPlayer::ApplyNaturalSize(const QVRectangle& natural)
{
    m_naturalWidth = natural.width;
    m_naturalHeight = natural.height;
    if ((m_flags & kQVObjectFlagLockLocation) != 0) return;
    QVRectangle rect = m_rect;
    if (natural.height == 0) {
        rect.height = kQVPlayerControllerHeight;
    } else {
        rect = QVUtilRectangleCenter(m_rect, WithBarAndBorder(natural));
    }
    if (rect.x != m_rect.x || rect.y != m_rect.y || rect.width != m_rect.width
        || rect.height != m_rect.height)
        SetRectAndInvalidate(rect, true);
}

// Returns true when the media is already open and also when there is no file name, so true does
// not prove that media is open; Play checks this itself. A failure sets the result text and keeps
// the platform player for the next try. On success the media is paused at the stored time.
bool QVPlayer::OpenMedia()
{
    if (IsMediaOpen()) return true;
    if (!IsOpen()) return false;
    if (IsEmpty(m_fileName)) return true;
    auto fail = [&]() {
        QVExecSetResultToCString("could not create movie reference");
        return false;
    };
    // A player with no window to show in (a stack that has none) cannot open.
    QVStack* stack = QVStackOf(*this);
    void* parent = stack != nullptr && stack->GetWindow() != nullptr
        ? reinterpret_cast<void*>(stack->GetWindow()->native)
        : nullptr;
    // The window is checked before a platform player is created, because that player needs it as
    // its parent.
    if (parent == nullptr) return fail();
    if (m_platformPlayer == nullptr && !QVPlatformPlayerCreate(m_platformPlayer)) return fail();
    if (!QVPlatformPlayerSetNativeParentView(m_platformPlayer, parent)) return fail();
    QVStringRef resolved = nullptr;
    const bool did_resolve = ResolveFileName(m_fileName, resolved);
    // Replace keeps its own reference, so the one from ResolveFileName is released right after.
    Replace(m_resolvedName, did_resolve ? resolved : kQVEmptyString);
    if (resolved != nullptr) QVValueRelease(resolved);
    bool url = false;
    for (const char* scheme : { "https:", "http:", "ftp:", "file:", "rtsp:" })
        url = url || QVStringBeginsWithCString(m_resolvedName, scheme, kQVStringCompareCaseless);
    QVStringRef name = m_resolvedName;
    QVPlatformPlayerSetProperty(m_platformPlayer,
        url ? kQVPlatformPlayerPropertyUrl : kQVPlatformPlayerPropertyFilePath,
        kQVPlatformPlayerValueString, &name);
    QVRectangle natural = { 0, 0, 0, 0 };
    QVPlatformPlayerGetProperty(
        m_platformPlayer, kQVPlatformPlayerPropertyNaturalRect, kQVPlatformPlayerValueRectangle,
        &natural);
    // The failed state can be asked for only once the file has been handed over, and it is tested
    // before the player's size is touched.
    if (!did_resolve || GetPlatformBool(kQVPlatformPlayerPropertyLoadFailed)) return fail();
    ApplyNaturalSize(natural);
    SetTime(m_platformPlayer, kQVPlatformPlayerPropertyCurrentTime, m_currentTime);
    SetPlatformBool(kQVPlatformPlayerPropertyLooping, (m_flags & kQVPlayerFlagLooping) != 0);
    SetPlatformBool(
        kQVPlatformPlayerPropertyShowSelection, (m_flags & kQVPlayerFlagShowSelection) != 0);
    SetPlatformBool(kQVPlatformPlayerPropertyMirrored, (m_flags & kQVPlayerFlagMirrored) != 0);
    m_playRate = 0.0;
    // The selection is pushed while the media counts as open.
    m_stateFlags |= kQVPlayerStateMediaOpen | kQVPlayerStatePaused;
    // Opening pushes the stored selection without telling the script, since the selection itself
    // has not changed.
    SyncSelection(false);
    SetPlatformBool(
        kQVPlatformPlayerPropertyPlaySelection, (m_flags & kQVPlayerFlagPlaySelection) != 0);
    // The records are parsed again now that there is a platform player to take their times.
    ParseCallbacks();
    SetPlatformBool(
        kQVPlatformPlayerPropertyOffscreen, (m_flags & kQVPlayerFlagAlwaysBuffer) != 0);
    Redraw();
    ApplyLoudness();
    QVExecSetResultToCString("");
    return true;
}

bool QVPlayer::CloseMedia()
{
    // Cleared even when no media is open, so a closed player has no natural size left.
    m_naturalWidth = 0;
    m_naturalHeight = 0;
    if (!IsMediaOpen()) return false;
    m_controllerState &= ~kQVPlayerControllerPlayingSelection;
    // The open state is dropped before the platform player is stopped, so a report that arrives
    // during the stop finds the media closed.
    m_stateFlags &= ~(kQVPlayerStateMediaOpen | kQVPlayerStatePaused);
    m_currentTime = 0;
    if (m_platformPlayer != nullptr) QVPlatformPlayerStop(m_platformPlayer);
    RedrawController();
    DeleteTemporaryFile();
    if (m_disposable) {
        // Made for one play: it goes once its media has closed.
        ScheduleDeletionUnlessKept(false);
    }
    return true;
}

// The flag is cleared first, so the file is deleted at most once. The name goes as well, since it
// would point to a file that is gone.
void QVPlayer::DeleteTemporaryFile()
{
    if (!m_deleteFile) return;
    m_deleteFile = false;
    if (!IsEmpty(m_fileName)) QVServicesDeleteFile(m_fileName);
    Replace(m_fileName, kQVEmptyString);
}

// The file name is set without opening anything; the media is opened later by Open or Play. With
// delete_file set, CloseMedia removes the file from disk.
void QVPlayer::MakeDisposable(QVStringRef file_name, bool delete_file)
{
    Replace(m_fileName, file_name);
    m_deleteFile = delete_file;
    m_disposable = true;
}

void QVPlayer::ChangeFileName(QVStringRef name)
{
    QVStringRef resolved = nullptr;
    const bool resolves = ResolveFileName(name, resolved);
    if (resolved != nullptr) QVValueRelease(resolved);
    // Setting the same name again when it cannot be found reports the error and leaves the player
    // as it is. A different name goes on even if it cannot be found, and OpenMedia then reports
    // it.
    if (!IsEmpty(m_fileName) && !IsEmpty(name) && !resolves
        && QVStringIsEqualTo(name, m_fileName, kQVStringCompareExact)) {
        QVExecSetResultToCString("could not create movie reference");
        return;
    }
    QVObjectHandle self(this);
    // Must come before the name changes: closing may delete a temporary file, and it does so by
    // the current name.
    CloseMedia();
    if (!self.IsValid()) return;
    // A new name is not a file the engine made: it is never deleted.
    m_deleteFile = false;
    m_startTime = kQVPlayerTimeUnset;
    m_endTime = kQVPlayerTimeUnset;
    Replace(m_fileName, name);
    OpenMedia();
    Redraw();
}

bool QVPlayer::Play()
{
    // OpenMedia returns true for an empty name, so the name and the open state are tested as well.
    if (!OpenMedia() || IsEmpty(m_fileName) || !IsMediaOpen()) return false;
    return SetPaused(false);
}

// Asks the platform player and not the paused flag, so it tells what the media is doing now. A
// player without media counts as paused.
bool QVPlayer::IsPaused() const
{
    return !HasMedia() || !QVPlatformPlayerIsPlaying(m_platformPlayer);
}

bool QVPlayer::SetPaused(bool paused)
{
    if (!IsMediaOpen() || m_platformPlayer == nullptr) return false;
    // Read before the platform player is started or stopped; afterwards the change could no longer
    // be seen. Setting the state it already has sends no message.
    const bool was_paused = IsPaused();
    if (paused) {
        m_controllerState &= ~kQVPlayerControllerPlayingSelection;
        QVPlatformPlayerStop(m_platformPlayer);
        m_playRate = 0.0;
    } else {
        // While the controller plays the selection itself, the platform's own play-selection is
        // turned off, so that the two do not both govern where playing ends.
        SetPlatformBool(kQVPlatformPlayerPropertyPlaySelection,
            (m_flags & kQVPlayerFlagPlaySelection) != 0
                && (m_controllerState & kQVPlayerControllerPlayingSelection) == 0);
        m_playRate = GetPlatformDouble(kQVPlatformPlayerPropertyPlayRate, 1.0);
        QVPlatformPlayerStart(m_platformPlayer, m_playRate);
    }
    QVObjectHandle self(this);
    if (was_paused && !paused) DeliverNow(QVNAME("playStarted"));
    else if (!was_paused && paused) DeliverNow(QVNAME("playPaused"));
    if (!self.IsValid()) return true;
    // DeliverNow has already set this through Timer when the state changed; here it is also set
    // when no message was due.
    if (paused) m_stateFlags |= kQVPlayerStatePaused;
    else m_stateFlags &= ~kQVPlayerStatePaused;
    RedrawController();
    return true;
}

// Brings the platform player in line with m_playRate, where zero means stop. Messages are sent
// even without media, when the rate crosses between zero and not zero.
void QVPlayer::ApplyRate()
{
    if (IsMediaOpen() && m_platformPlayer != nullptr) {
        if (m_playRate == 0.0) {
            QVPlatformPlayerStop(m_platformPlayer);
        } else {
            SetPlatformDouble(kQVPlatformPlayerPropertyPlayRate, m_playRate);
            QVPlatformPlayerStart(m_platformPlayer, m_playRate);
        }
    }
    QVObjectHandle self(this);
    // The flag is used here because IsPaused asks the platform player, which has just been started
    // or stopped and would give the new state.
    const bool paused = (m_stateFlags & kQVPlayerStatePaused) != 0;
    if (m_playRate == 0.0) {
        if (!paused) DeliverNow(QVNAME("playPaused"));
        if (self.IsValid()) m_stateFlags |= kQVPlayerStatePaused;
    } else {
        if (paused) DeliverNow(QVNAME("playStarted"));
        if (self.IsValid()) m_stateFlags &= ~kQVPlayerStatePaused;
    }
    if (self.IsValid()) RedrawController();
}

void QVPlayer::StepForward()
{
    if (IsMediaOpen() && m_platformPlayer != nullptr) QVPlatformPlayerStep(m_platformPlayer, 1);
}

void QVPlayer::StepBackward()
{
    if (IsMediaOpen() && m_platformPlayer != nullptr) QVPlatformPlayerStep(m_platformPlayer, -1);
}

// With open media the platform's volume is the true one; it is capped at 100 and stored, so that
// it outlives the media. 130 is kept as 100. Without media the stored value is returned.
uint16_t QVPlayer::GetLoudness()
{
    if (IsMediaOpen() && m_platformPlayer != nullptr) {
        uint16_t value = m_loudness;
        QVPlatformPlayerGetProperty(
            m_platformPlayer, kQVPlatformPlayerPropertyVolume, kQVPlatformPlayerValueUInt16, &value);
        m_loudness = std::min<uint16_t>(value, 100);
    }
    return m_loudness;
}

void QVPlayer::ApplyLoudness()
{
    if (!IsMediaOpen() || m_platformPlayer == nullptr) return;
    uint16_t value = m_loudness;
    QVPlatformPlayerSetProperty(
        m_platformPlayer, kQVPlatformPlayerPropertyVolume, kQVPlatformPlayerValueUInt16, &value);
}

namespace {

// Reads the live value into the member, so the last one known stays after the media closes. The
// member also serves as the fallback.
double Refresh(QVPlayer& player, uint32_t id, double& x_stored)
{
    if (player.IsMediaOpen()) x_stored = player.GetPlatformDouble(id, x_stored);
    return x_stored;
}

} // namespace

double QVPlayer::GetLeftBalance()
{
    return Refresh(*this, kQVPlatformPlayerPropertyLeftBalance, m_leftBalance);
}

double QVPlayer::GetRightBalance()
{
    return Refresh(*this, kQVPlatformPlayerPropertyRightBalance, m_rightBalance);
}

double QVPlayer::GetAudioPan()
{
    return Refresh(*this, kQVPlatformPlayerPropertyAudioPan, m_audioPan);
}

// The value is stored with or without media, but it reaches the platform only while the media is
// open. The right balance and the pan work the same way.
void QVPlayer::SetLeftBalance(double value)
{
    m_leftBalance = value;
    if (IsMediaOpen()) SetPlatformDouble(kQVPlatformPlayerPropertyLeftBalance, value);
}

void QVPlayer::SetRightBalance(double value)
{
    m_rightBalance = value;
    if (IsMediaOpen()) SetPlatformDouble(kQVPlatformPlayerPropertyRightBalance, value);
}

void QVPlayer::SetAudioPan(double value)
{
    m_audioPan = value;
    if (IsMediaOpen()) SetPlatformDouble(kQVPlatformPlayerPropertyAudioPan, value);
}

// A time past the end becomes the end: with a duration of 5000, 9000 is stored as 5000. With
// notify, TimeChanged redraws the bar and queues the message for the script.
void QVPlayer::SetCurrentTime(uint64_t time, bool notify)
{
    const uint64_t duration = GetDuration();
    if (time >= duration) time = duration;
    m_currentTime = time;
    if (IsMediaOpen()) SetTime(m_platformPlayer, kQVPlatformPlayerPropertyCurrentTime, time);
    if (notify) TimeChanged();
}

// Called for each time report of the platform player and by SetCurrentTime. It adjusts a selection
// being played, redraws what moved on the bar, and queues one currentTimeChanged at a time.
void QVPlayer::TimeChanged()
{
    QVObjectHandle self(this);
    if ((m_controllerState & kQVPlayerControllerPlayingSelection) != 0) {
        // Without Shift the playing of the selection ends at this report. With Shift held it goes
        // on, and the selection's edge follows the time.
        if (!IsShiftDown()) SetPaused(true);
        if (!self.IsValid()) return;
        const uint64_t now = GetCurrentTime();
        // With a selection from 100 to 200, a time of 250 moves the end to 250, and a time of 150
        // moves the start to 150. A time of 50 changes neither.
        if (now > m_endTime) m_endTime = now;
        else if (now > m_startTime) m_startTime = now;
        SyncSelection(true);
        if (!self.IsValid()) return;
    }
    // A bar whose thumb and bands stay where the last change put them is
    // not drawn again: a long media moves its thumb a pixel in many ticks.
    const uint64_t now = GetCurrentTime();
    const TimeMarks marks = GetTimeMarksAt(now);
    if (marks != m_timeMarks) {
        const TimeMarks old = m_timeMarks;
        m_timeMarks = marks;
        RedrawTimeMarks(old, marks);
    }
    // While one notice waits, no other is queued, so a slow script does not face a growing line of
    // old times. Timer clears the flag when the notice arrives.
    if ((m_stateFlags & kQVPlayerStateTimeQueued) != 0) return;
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    m_stateFlags |= kQVPlayerStateTimeQueued;
    QVNumberRef number = nullptr;
    if (!QVNumberCreateWithReal(double(now), &number)) return;
    static const QVNameRef kCurrentTimeChanged = QVNAME("currentTimeChanged");
    screen->DelayMessage(this, kCurrentTimeChanged, number, nullptr);
    QVValueRelease(number);
    screen->PingWait();
}

// Pushes the stored selection to the platform player, and to the script when notify is set.
void QVPlayer::SyncSelection(bool notify)
{
    if (m_platformPlayer != nullptr) {
        const uint64_t start = GetTime(m_platformPlayer, kQVPlatformPlayerPropertyStartTime);
        const uint64_t end = GetTime(m_platformPlayer, kQVPlatformPlayerPropertyFinishTime);
        if (start != m_startTime || end != m_endTime) {
            // One missing edge means there is no selection, and the platform is then given 0 for
            // both. The stored times keep their unset mark.
            const bool unset = m_startTime == kQVPlayerTimeUnset || m_endTime == kQVPlayerTimeUnset;
            SetTime(m_platformPlayer, kQVPlatformPlayerPropertyFinishTime, unset ? 0 : m_endTime);
            SetTime(m_platformPlayer, kQVPlatformPlayerPropertyStartTime, unset ? 0 : m_startTime);
        }
    }
    QVObjectHandle self(this);
    if (notify) DeliverNow(QVNAME("selectionChanged"));
    // The script that heard selectionChanged may have deleted the player.
    if (!self.IsValid()) return;
    RedrawController();
    // Left alone while the controller plays the selection, because SetPaused turned the platform's
    // own handling off for that time.
    if ((m_controllerState & kQVPlayerControllerPlayingSelection) == 0)
        SetPlatformBool(
            kQVPlatformPlayerPropertyPlaySelection, (m_flags & kQVPlayerFlagPlaySelection) != 0);
}

// Clamps to the duration, so 9000 in a media of 5000 becomes 5000. The script is not told.
void QVPlayer::SetStartTimeValue(uint64_t time)
{
    const uint64_t duration = GetDuration();
    if (time > duration) time = duration;
    m_startTime = time;
    if (!IsEmpty(m_fileName) && m_platformPlayer != nullptr)
        SetTime(m_platformPlayer, kQVPlatformPlayerPropertyStartTime, time);
    RedrawController();
}

// Passes the setting on to the platform and does not touch m_flags. OpenMedia applies the flag
// again, so a caller that wants the setting to last must change the flag too.
void QVPlayer::SetLooping(bool looping)
{
    if (HasMedia()) SetPlatformBool(kQVPlatformPlayerPropertyLooping, looping);
}

void QVPlayer::SetShowSelection(bool show)
{
    if (HasMedia()) SetPlatformBool(kQVPlatformPlayerPropertyShowSelection, show);
}

void QVPlayer::SetPlaySelection(bool play)
{
    if (HasMedia()) SetPlatformBool(kQVPlatformPlayerPropertyPlaySelection, play);
}

void QVPlayer::ControllerShown()
{
    // The rectangle grows when the bar is shown and shrinks when it is
    // hidden, whether or not the player is visible, so that turning it on
    // and off gives the first size back.
    if (m_platformPlayer == nullptr) return;
    QVRectangle rect = m_rect;
    // The flag must already hold its new value when this is called, since it decides whether the
    // bar's height is added or taken away.
    const bool on = (m_flags & kQVPlayerFlagShowController) != 0;
    if (on) rect.height = uint16_t(std::min<int32_t>(65535, rect.height + kQVPlayerControllerHeight));
    else rect.height = uint16_t(std::max<int32_t>(0, rect.height - kQVPlayerControllerHeight));
    SetRectAndInvalidate(rect, true);
}

// Reads back what the platform player has in force, not what SyncOffscreen would choose now.
bool QVPlayer::IsOffscreen() const
{
    return IsMediaOpen() && GetPlatformBool(kQVPlatformPlayerPropertyOffscreen);
}

void QVPlayer::SyncOffscreen(QVContext* context)
{
    // The engine draws the frames when a window could not show them: a
    // selected or always-buffered player, a stack that asks for it, a
    // snapshot or printer, or any tool but browse.
    QVStack* stack = QVStackOf(*this);
    // A null context leaves out the test for a snapshot or printer and decides by the other
    // conditions.
    bool offscreen = (m_stateFlags & kQVObjectStateSelected) != 0
        || (m_flags & kQVPlayerFlagAlwaysBuffer) != 0
        || (stack != nullptr && (stack->GetStateFlags() & kStackStateOffscreenPlayers) != 0)
        || (context != nullptr && context->GetType() != kQVContextTypeScreen)
        || QVCurrentTool() != QVTool::Browse;
    SetPlatformBool(kQVPlatformPlayerPropertyOffscreen, offscreen);
}

// With open media this is the natural size plus bar and border, asked for afresh. Otherwise it is
// the stored size, which CloseMedia sets to zero.
QVRectangle QVPlayer::GetFormattedRect() const
{
    if (!IsMediaOpen() || m_platformPlayer == nullptr)
        return { 0, 0, m_naturalWidth, m_naturalHeight };
    QVRectangle natural = { 0, 0, 0, 0 };
    QVPlatformPlayerGetProperty(m_platformPlayer, kQVPlatformPlayerPropertyNaturalRect,
        kQVPlatformPlayerValueRectangle, &natural);
    return WithBarAndBorder(natural);
}

void QVPlayer::Redraw()
{
    if (IsOpen() && IsVisible(false)) InvalidateAll();
}

void QVPlayer::RedrawController()
{
    if (!IsOpen() || !IsVisible(false) || (m_flags & kQVPlayerFlagShowController) == 0) return;
    InvalidateRect(GetControllerRect());
}

void QVPlayer::RedrawTimeMarks(const TimeMarks& old, const TimeMarks& marks)
{
    // Only the thumb moved (the played band ends under it): the bar is drawn
    // again from where the thumb was to where it is, with room for the
    // knob's overhang and for the time passing before the drawing reads it.
    // Anything else, or a first mark, draws the whole bar.
    constexpr int32_t kRoom = 24;
    if (old.thumb < 0 || marks.thumb < 0 || old.loaded != marks.loaded) {
        RedrawController();
        return;
    }
    if (!IsOpen() || !IsVisible(false) || (m_flags & kQVPlayerFlagShowController) == 0) return;
    const QVRectangle c = GetControllerRect();
    // With the thumb going from 100 to 104, the strip starts at 76 and ends 24 past the right edge
    // of a thumb at 104, cut to the bar at both ends.
    const int32_t left = std::max<int32_t>(std::min(old.thumb, marks.thumb) - kRoom, c.x);
    const int32_t right = std::min<int32_t>(
        std::max(old.thumb, marks.thumb) + kQVPlayerThumbWidth + kRoom, c.x + c.width);
    // Both thumb positions may lie outside the bar, which leaves nothing to draw. The test also
    // keeps the unsigned width below from wrapping.
    if (right <= left) return;
    // The player draws nothing outside its effective rectangle: the bar of a
    // player as tall as it reaches above it, and that band stays as it was.
    const QVRectangle strip = QVUtilRectangleIntersect(
        { int16_t(left), c.y, uint16_t(right - left), c.height }, GetEffectiveRect());
    if (!strip.IsEmpty()) InvalidateRect(strip);
}

// -- Callbacks.

void QVPlayer::FreeCallbacks()
{
    for (uint32_t i = 0; i < m_callbackCount; i++) {
        QVValueRelease(m_callbackRecords[i].message);
        QVValueRelease(m_callbackRecords[i].parameter);
    }
    delete[] m_callbackRecords;
    m_callbackRecords = nullptr;
    m_callbackCount = 0;
}

void QVPlayer::SetCallbacks(QVStringRef text)
{
    Replace(m_callbacks, text);
    ParseCallbacks();
}

void QVPlayer::ParseCallbacks()
{
    FreeCallbacks();
    std::vector<QVPlayerCallback> records;
    QVStringRef text = m_callbacks;
    const uint32_t length = text != nullptr ? QVStringGetLength(text) : 0;
    uint32_t line = 0;
    while (line < length) {
        uint32_t comma = 0;
        // Text with no further comma holds no more records.
        if (!QVStringFirstIndexOfChar(text, ',', line, kQVStringCompareExact, &comma)) break;
        uint32_t end = length;
        uint32_t feed = 0;
        if (QVStringFirstIndexOfChar(text, '\n', comma, kQVStringCompareExact, &feed)) end = feed;
        QVPlayerCallback record = { nullptr, nullptr, 0 };
        QVStringRef time_text = nullptr;
        if (!QVStringCopySubstring(text, { line, comma - line }, &time_text)) break;
        double time = 0;
        // A time that is no number, is negative or is not finite leaves the record at 0, and
        // fractions are cut off, so 1.5 becomes 1. The limit is 2 to the 64th as a double, and
        // converting a value that large to an integer would be undefined.
        if (QVUtilStringParseDouble(time_text, time) && std::isfinite(time) && time > 0)
            record.time = time >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(time);
        uint32_t start = comma + 1;
        while (start < end && IsWhiteSpace(QVStringGetNativeCharAtIndex(text, start))) start++;
        uint32_t space = start;
        while (space < end && !IsWhiteSpace(QVStringGetNativeCharAtIndex(text, space))) space++;
        record.message = NameOfRange(text, start, space);
        if (space < end) {
            record.parameter = NameOfRange(text, space, end);
        } else {
            QVNameRef name = nullptr;
            if (QVNameCreate(time_text, &name)) record.parameter = name;
        }
        QVValueRelease(time_text);
        // Either name may have failed, so each is released on its own.
        if (record.message == nullptr || record.parameter == nullptr) {
            if (record.message != nullptr) QVValueRelease(record.message);
            if (record.parameter != nullptr) QVValueRelease(record.parameter);
            break;
        }
        records.push_back(record);
        line = end + 1;
    }
    if (!records.empty()) {
        m_callbackRecords = new (std::nothrow) QVPlayerCallback[records.size()];
        // The records still own their names here, and no array will take them over, so they are
        // released. The count stays 0 from FreeCallbacks.
        if (m_callbackRecords == nullptr) {
            for (QVPlayerCallback& record : records) {
                QVValueRelease(record.message);
                QVValueRelease(record.parameter);
            }
            return;
        }
        // The names' references move to the array with this plain copy, and FreeCallbacks releases
        // them later.
        std::copy(records.begin(), records.end(), m_callbackRecords);
        m_callbackCount = uint32_t(records.size());
    }
    if (!IsEmpty(m_fileName) && m_platformPlayer != nullptr) {
        // The platform takes signed times, so larger ones are capped. The list is sent even when
        // it is empty, which replaces the times of the earlier callbacks.
        std::vector<int64_t> times;
        for (uint32_t i = 0; i < m_callbackCount; i++)
            times.push_back(m_callbackRecords[i].time > uint64_t(INT64_MAX)
                    ? INT64_MAX
                    : int64_t(m_callbackRecords[i].time));
        QVPlatformPlayerCallbackTimes list = { times.data(), uint32_t(times.size()) };
        QVPlatformPlayerSetProperty(m_platformPlayer, kQVPlatformPlayerPropertyCallbackTimes,
            kQVPlatformPlayerValueCallbackTimes, &list);
    }
}

void QVPlayer::ReportCallback(uint64_t time)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    // Records that share a time each send their message, in the order of the text. The messages
    // are queued and not run here, so the records cannot change during the loop.
    for (uint32_t i = 0; i < m_callbackCount; i++) {
        if (m_callbackRecords[i].time != time) continue;
        screen->DelayMessage(
            this, m_callbackRecords[i].message, QVNameGetString(m_callbackRecords[i].parameter),
            nullptr);
    }
    screen->PingWait();
}

void QVPlayer::ReportTimeChanged()
{
    TimeChanged();
}

// The paused flag is not set here: Timer does that when the queued playStopped arrives, and there
// it also ends a disposable player.
void QVPlayer::ReportFinished()
{
    Redraw();
    m_playRate = 0.0;
    if (QVScreen* screen = QVScreenGet()) {
        screen->DelayMessage(this, QVNAME("playStopped"), nullptr, nullptr);
        screen->PingWait();
    }
}

// -- Tracks.

uint32_t QVPlayer::CountTracks() const
{
    uint32_t count = 0;
    if (m_platformPlayer != nullptr) QVPlatformPlayerCountTracks(m_platformPlayer, count);
    return count;
}

// Builds one line per track with id, name, offset and duration, such as 1,Sound,0,600, with line
// feeds between them. Without open media the text is empty.
bool QVPlayer::GetTracks(QVStringRef& r_text) const
{
    std::string text;
    if (IsMediaOpen()) {
        const uint32_t count = CountTracks();
        for (uint32_t track = 0; track < count; track++) {
            uint32_t id = 0, offset = 0, duration = 0;
            QVStringRef name = nullptr;
            QVPlatformPlayerGetTrackProperty(m_platformPlayer, track, 0, kQVPlatformPlayerValueUInt32, &id);
            QVPlatformPlayerGetTrackProperty(
                m_platformPlayer, track, 1, kQVPlatformPlayerValueNativeString, &name);
            QVPlatformPlayerGetTrackProperty(
                m_platformPlayer, track, 2, kQVPlatformPlayerValueUInt32, &offset);
            QVPlatformPlayerGetTrackProperty(
                m_platformPlayer, track, 3, kQVPlatformPlayerValueUInt32, &duration);
            QVStringRef line = nullptr;
            const bool made = QVStringFormat(&line, "%u,%@,%u,%u", id,
                name != nullptr ? name : kQVEmptyString, offset, duration);
            // The name belongs to this loop and is released before the result is tested, so that
            // no path leaks it.
            if (name != nullptr) QVValueRelease(name);
            if (!made) return false;
            char* bytes = nullptr;
            if (QVStringConvertToUTF8String(line, &bytes)) {
                if (!text.empty()) text += '\n';
                text += bytes;
                QVMemoryDeallocate(bytes);
            }
            QVValueRelease(line);
        }
    }
    return QVStringCreateWithCString(text.c_str(), &r_text);
}

// All tracks are turned off first, then those listed are turned on, so the list is the whole new
// state and not an addition to it. An id of zero is skipped, and an id that is not found ends the
// call with false. Without open media there is nothing to do, which counts as success.
bool QVPlayer::SetEnabledTracks(uint32_t count, const uint32_t* ids)
{
    if (!IsMediaOpen() || m_platformPlayer == nullptr) return true;
    const uint32_t tracks = CountTracks();
    for (uint32_t track = 0; track < tracks; track++) {
        bool off = false;
        QVPlatformPlayerSetTrackProperty(m_platformPlayer, track, 4, kQVPlatformPlayerValueBool, &off);
    }
    for (uint32_t i = 0; i < count; i++) {
        if (ids[i] == 0) continue;
        uint32_t index = 0;
        if (!QVPlatformPlayerFindTrackWithId(m_platformPlayer, ids[i], index)) return false;
        bool on = true;
        QVPlatformPlayerSetTrackProperty(m_platformPlayer, index, 4, kQVPlatformPlayerValueBool, &on);
    }
    // Turning tracks on or off can change the natural size, as when the video goes and sound
    // remains, so the rectangle is fitted again.
    QVRectangle natural = { 0, 0, 0, 0 };
    QVPlatformPlayerGetProperty(m_platformPlayer, kQVPlatformPlayerPropertyNaturalRect,
        kQVPlatformPlayerValueRectangle, &natural);
    ApplyNaturalSize(natural);
    return true;
}
