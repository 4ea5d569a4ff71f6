// The player's controller bar: a volume button, a play/pause button, the
// time track (the well) with its thumb, two step buttons, and, when the
// selection shows, its band and markers. Part rectangles, the hit test, the
// mouse and keys on the bar, the step buttons' hold, and the drawing, with
// the player's drawing of its video area and border.

#include "QVPlayer.h"

#include "QVPlayerPopups.h"

#include "QVInputEvents.h"
#include "QVObjectDrawing.h"

#include "QVContext.h"
#include "QVGraphicsContext.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVGraphicsLayer.h"

#include "QVString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Also the side of the square buttons. The 26, 52, 78, 104 and 156 used in the part rectangles are
// multiples of a bar height of 26, and the drawn area's 27 is that height plus one, so they must
// change together.
constexpr int32_t kBar = kQVPlayerControllerHeight;
constexpr int32_t kThumbWidth = kQVPlayerThumbWidth;

// The right and bottom edges are outside, so two buttons side by side never both claim a pixel,
// and a rectangle with no width or height contains no point. Parts that have no room rely on that
// to be missed by the hit test.
bool Contains(const QVRectangle& r, int32_t x, int32_t y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Negative sizes become 0, so a part squeezed out by a narrow bar, or a band whose end lies before
// its start, comes out empty instead of wrapping to a huge unsigned width.
QVRectangle Make(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return { int16_t(x), int16_t(y), uint16_t(std::max(w, 0)), uint16_t(std::max(h, 0)) };
}

// a × b ÷ d in 64 bits, 0 when d is 0; the product saturates.
int64_t Scale(int64_t a, uint64_t b, uint64_t d)
{
    // A zero or negative length gives 0 as well, which covers a well narrower than the thumb: its
    // travel is negative, and the thumb then stays at the left.
    if (d == 0 || a <= 0) return 0;
    // The product is formed in floating point because a pixel width times a 64-bit time could
    // overflow an integer. Scale(284, 5000, 10000) gives 142.
    const long double value = (long double)a * (long double)b / (long double)d;
    // The cap lies below the largest int32_t, so callers can cast an offset down. The cast drops
    // the fraction.
    return value > 2e9L ? 2000000000 : int64_t(value);
}

} // namespace

QVRectangle QVPlayer::GetControllerRect() const
{
    // The border comes off first, so the bar lies along the bottom edge inside it. In a player
    // shorter than the bar, the bar starts above the player's own top, since its height is never
    // reduced.
    QVRectangle r = m_rect;
    if ((m_flags & kQVObjectFlagShowBorder) != 0) r = QVUtilRectangleInset(r, m_borderWidth);
    return Make(r.x, r.y + r.height - kBar, r.width, kBar);
}

QVRectangle QVPlayer::GetPartRect(uint32_t part) const
{
    // Only the thumb and the played band move with the time: the others do
    // not ask the platform player for it.
    const bool timed = part == kQVPlayerPartThumb || part == kQVPlayerPartPlayed;
    return GetPartRectAt(part, timed ? GetCurrentTime() : 0, GetDuration());
}

// The time and duration are passed in so that the parts worked out for one drawing agree with each
// other, even if playback moves on meanwhile. A part that does not fit, or an unknown number,
// gives an all-zero rectangle.
QVRectangle QVPlayer::GetPartRectAt(uint32_t part, uint64_t now, uint64_t d) const
{
    const QVRectangle c = GetControllerRect();
    auto well = [&]() {
        // The volume and play buttons take 52 pixels, and the well is left out unless at least 26
        // more remain.
        if (c.width < 78) return Make(0, 0, 0, 0);
        // From 156 pixels on, the step buttons take another 52 at the right. A 300-pixel bar has a
        // well 196 wide, from 52 to 248, where the step-back button begins; a 120-pixel bar has no
        // step buttons and a well of 68 that runs to its right edge.
        return Make(c.x + 52, c.y, c.width >= 156 ? c.width - 104 : c.width - 52, kBar);
    };
    auto thumb = [&]() {
        // With no platform player the thumb has no width, so the parts below that subtract the
        // thumb's width get the well's whole width as their room.
        if (m_platformPlayer == nullptr) return Make(0, 0, 0, 0);
        const QVRectangle k = well();
        // A time past the duration is held at the end, and a duration of 0 puts the thumb at the
        // start through Scale.
        const uint64_t t = std::min(now, d);
        const int64_t o = Scale(k.width - kThumbWidth, t, d);
        return Make(int32_t(k.x + 2 + o), k.y, kThumbWidth, k.height);
    };
    // An unset end counts as time 0 for placing the markers and bands; the members themselves keep
    // the unset value.
    const uint64_t s = m_startTime == kQVPlayerTimeUnset ? 0 : m_startTime;
    const uint64_t e = m_endTime == kQVPlayerTimeUnset ? 0 : m_endTime;
    switch (part) {
    case kQVPlayerPartVolume:
        return Make(c.x, c.y, kBar, kBar);
    case kQVPlayerPartPlay:
        return Make(c.x + kBar, c.y, kBar, kBar);
    case kQVPlayerPartWell:
        return well();
    case kQVPlayerPartStepBack:
        return c.width < 156 ? Make(0, 0, 0, 0) : Make(c.x + c.width - 52, c.y, kBar, kBar);
    case kQVPlayerPartStepForward:
        return c.width < 156 ? Make(0, 0, 0, 0) : Make(c.x + c.width - 26, c.y, kBar, kBar);
    case kQVPlayerPartThumb:
        return thumb();
    case kQVPlayerPartSelectionStart:
    case kQVPlayerPartSelectionEnd: {
        const QVRectangle k = well();
        const int32_t room = k.width - thumb().width;
        int64_t offset;
        // While the duration is unknown no time can be placed, so the markers stand at the two
        // ends of the well.
        if (d == 0) offset = part == kQVPlayerPartSelectionStart ? 0 : room;
        else offset = Scale(room, part == kQVPlayerPartSelectionStart ? s : e, d);
        return Make(int32_t(k.x + offset), k.y, kThumbWidth, k.height);
    }
    case kQVPlayerPartSelection: {
        const QVRectangle k = well();
        // The band starts half a thumb into the well, so that it runs between the middles of the
        // two markers rather than their left sides.
        const QVRectangle t = thumb();
        const int32_t room = k.width - t.width;
        const int64_t a = d == 0 ? 0 : Scale(room, s, d);
        const int64_t b = d == 0 ? room : Scale(room, e, d);
        return Make(int32_t(k.x + t.width / 2 + a), k.y, int32_t(b - a), k.height);
    }
    case kQVPlayerPartPlayed: {
        const QVRectangle k = well();
        const QVRectangle t = thumb();
        // The played band is measured within the selection when one is shown and is not empty,
        // otherwise from 0 to the duration.
        const bool selection = (m_flags & kQVPlayerFlagShowSelection) != 0 && s != e;
        const uint64_t from = selection ? s : 0;
        const uint64_t to = selection ? e : d;
        uint64_t p = now;
        if (p == 0) p = from;
        // The bounds are put in order first because std::clamp needs the lower one first, and the
        // selection's ends may be reversed. With a room of 200, a selection from 2000 to 6000 of
        // 10000 and a time of 8000, p becomes 6000, a is 40 and b is 120, so the band is 80 wide.
        p = std::clamp(p, std::min(from, to), std::max(from, to));
        const int32_t room = k.width - t.width;
        const int64_t a = Scale(room, from, d);
        const int64_t b = Scale(room, p, d);
        return Make(int32_t(k.x + t.width / 2 + a), k.y, int32_t(b - a), k.height);
    }
    case kQVPlayerPartLoaded: {
        const QVRectangle k = well();
        const QVRectangle t = thumb();
        // Uses the same half-thumb start and the same room as the played band, so equal times end
        // at the same pixel in both. With a duration of 0 the band is empty.
        return Make(k.x + t.width / 2, k.y, int32_t(Scale(k.width - t.width, GetLoadedTime(), d)),
            k.height);
    }
    case kQVPlayerPartVolumeArea:
        // The loudness area stands above the bar, outside the controller rectangle, so a redraw of
        // the bar alone does not reach it.
        return Make(c.x, c.y - 78, kBar, 78);
    case kQVPlayerPartVolumeWell: {
        const QVRectangle a = GetPartRectAt(kQVPlayerPartVolumeArea, now, d);
        // The margin that centres the 6-pixel well is used at top and bottom too: in an area 26 by
        // 78 it is 10, which leaves a well 58 tall.
        const int32_t m = (a.width - 6) / 2;
        return Make(a.x + m, a.y + m, 6, a.height - 2 * m);
    }
    case kQVPlayerPartVolumeKnob: {
        const QVRectangle v = GetPartRectAt(kQVPlayerPartVolumeWell, now, d);
        // The knob's top travels over the well's height less its own 13 pixels. In a well 58 tall
        // the travel is 45: loudness 0 puts the top 45 below the well's top, 50 puts it 23 below
        // (45 * 50 / 100 is 22, and 58 - 22 - 13 is 23), and 100 puts it at the top.
        return Make(c.x + 6, v.y + v.height - (v.height - 13) * m_loudness / 100 - 13, 13, 13);
    }
    case kQVPlayerPartVolumeFill: {
        const QVRectangle v = GetPartRectAt(kQVPlayerPartVolumeWell, now, d);
        const QVRectangle n = GetPartRectAt(kQVPlayerPartVolumeKnob, now, d);
        return Make(v.x, n.y + 2, v.width, v.y + v.height - n.y);
    }
    default:
        return Make(0, 0, 0, 0);
    }
}

// Turns a time into the pixel values that change as it passes. While the player's size, selection
// and other state stay the same, two times with equal marks put the moving parts at the same
// place. The duration is read once for all three.
QVPlayer::TimeMarks QVPlayer::GetTimeMarksAt(uint64_t now) const
{
    const uint64_t duration = GetDuration();
    return { GetPartRectAt(kQVPlayerPartThumb, now, duration).x,
        GetPartRectAt(kQVPlayerPartPlayed, now, duration).width,
        GetPartRectAt(kQVPlayerPartLoaded, now, duration).width };
}

// Finds the part under a point. It does not look at whether the volume area is open;
// ControllerMouseDown tests that itself before it acts on the area or its well.
uint32_t QVPlayer::HitTestController(int32_t x, int32_t y) const
{
    const QVRectangle thumb = GetPartRect(kQVPlayerPartThumb);
    if (Contains(thumb, x, y)) {
        // A marker can lie over the thumb. The middle of the thumb's knob, 8 pixels wide and 11
        // high, then still takes the press, and the rest of the overlap goes to the marker. Where
        // both markers are under the point the start one is chosen, as it is tried first.
        for (uint32_t marker : { kQVPlayerPartSelectionStart, kQVPlayerPartSelectionEnd }) {
            if (!Contains(GetPartRect(marker), x, y)) continue;
            const QVRectangle knob = Make(thumb.x, thumb.y + 7, 8, 11);
            return Contains(knob, x, y) ? uint32_t(kQVPlayerPartThumb) : marker;
        }
    }
    // The first rectangle that contains the point wins, so the order settles overlaps. The thumb,
    // for example, lies within the well and must be tried before it. These are the part numbers
    // that GetPartRect takes.
    for (uint32_t part : { 8u, 1u, 9u, 10u, 11u, 13u, 14u, 12u, 4u, 3u, 2u })
        if (Contains(GetPartRect(part), x, y)) return part;
    return kQVPlayerPartNone;
}

void QVPlayer::LoudnessFromY(int32_t y)
{
    const QVRectangle v = GetPartRect(kQVPlayerPartVolumeWell);
    // Measured up from the well's bottom: in a well 58 tall, a point 29 above the bottom gives
    // 2900 / 58, or 50. A drag may leave the well at either end, so the result is held to 0 to 100
    // before it is stored.
    const int32_t loudness = v.height == 0 ? 0 : (v.y + v.height - y) * 100 / v.height;
    m_loudness = uint16_t(std::clamp(loudness, 0, 100));
    ApplyLoudness();
    Redraw();
}

namespace {

// Turns a pointer position into a time over the well's full width. A point 98 pixels into a well
// 196 wide gives 5000 of 10000. Points left of the well give 0; points right of it are not limited
// here, so ControllerMouseMove clamps x first.
uint64_t TimeAt(int32_t x, const QVRectangle& k, uint64_t d)
{
    if (k.width == 0) return 0;
    return uint64_t(Scale(std::max(x - k.x, 0), d, k.width));
}

} // namespace

// Acts on a press and remembers the pressed part in m_pressedPart, which ControllerMouseMove,
// ControllerMouseUp and ControllerHoldStep then work from. The part, duration and well are taken
// before anything changes, so the whole press is judged by the bar as it was.
void QVPlayer::ControllerMouseDown(int32_t x, int32_t y, bool shift)
{
    if ((m_flags & kQVPlayerFlagShowController) == 0) return;
    const uint32_t part = HitTestController(x, y);
    const bool has_file = HasMedia();
    const uint64_t d = GetDuration();
    const QVRectangle k = GetPartRect(kQVPlayerPartWell);
    // Seeking, pausing and syncing the selection can end with the player gone. The handle is asked
    // before members are used again after such calls.
    QVObjectHandle self(this);
    if (shift) {
        // This test and the range tests further down rely on the numeric order of the part
        // constants; renumbering them changes what a press does.
        if (part < kQVPlayerPartPlay || part > kQVPlayerPartWell) return;
        // When the selection is hidden, a shifted press on the play button, thumb or well falls
        // through and works like a plain one.
        if (part == kQVPlayerPartPlay && (m_flags & kQVPlayerFlagShowSelection) != 0) {
            m_pressedPart = part;
            PlaySelectionFromController();
            return;
        }
        if (part == kQVPlayerPartStepBack || part == kQVPlayerPartStepForward) {
            if (QVPlayerPopup* popup = QVPlayerPopupGet(QVPlayerPopupKind::Rate))
                popup->OpenForPlayer(*this);
            return;
        }
        if ((part == kQVPlayerPartThumb || part == kQVPlayerPartWell)
            && (m_flags & kQVPlayerFlagShowSelection) != 0) {
            const uint64_t t = GetCurrentTime();
            // With no selection yet, both ends start at the current time, so the press stretches a
            // selection out from there.
            if (!HasSelection()) m_startTime = m_endTime = t;
            const uint64_t p = TimeAt(x, k, d);
            if (part == kQVPlayerPartThumb) {
                const QVRectangle thumb = GetPartRect(kQVPlayerPartThumb);
                // The half of the thumb that was pressed decides which end the drag will move:
                // left for the start, right for the end. If the ends are equal, the other end is
                // set to the current time.
                if (x < thumb.x + thumb.width / 2) {
                    m_pressedPart = kQVPlayerPartSelectionStart;
                    if (m_startTime == m_endTime) m_endTime = t;
                } else {
                    m_pressedPart = kQVPlayerPartSelectionEnd;
                    if (m_startTime == m_endTime) m_startTime = t;
                }
            } else if (p > (m_startTime + m_endTime) / 2) {
                if (m_startTime == m_endTime) m_startTime = t;
                m_endTime = p;
                m_pressedPart = kQVPlayerPartSelectionEnd;
            } else {
                if (m_startTime == m_endTime) m_endTime = t;
                m_startTime = p;
                m_pressedPart = kQVPlayerPartSelectionStart;
            }
            if (has_file) SyncSelection(true);
            if (self.IsValid()) RedrawController();
            return;
        }
    }
    // ControllerHoldStep reads this bit to tell whether the pointer is still on a held step
    // button.
    m_controllerState |= kQVPlayerControllerMouseHeld;
    if (part == kQVPlayerPartNone || part > kQVPlayerPartSelectionEnd) return;
    // Other volume parts below the play button's number are not remembered, so a drag that begins
    // on them changes nothing.
    if (part == kQVPlayerPartVolumeKnob || part >= kQVPlayerPartPlay) m_pressedPart = part;
    const bool control = (g_modifierState & kQVModifierControl) != 0;
    const bool alt = (g_modifierState & kQVModifierOption) != 0;
    switch (part) {
    case kQVPlayerPartVolume:
        // Each press turns the open state over; the popup is asked to open just on the way to
        // open, and there may be none.
        m_controllerState ^= kQVPlayerControllerVolumeOpen;
        if ((m_controllerState & kQVPlayerControllerVolumeOpen) != 0) {
            if (QVPlayerPopup* popup = QVPlayerPopupGet(QVPlayerPopupKind::Volume))
                popup->OpenForPlayer(*this);
        }
        Redraw();
        break;
    case kQVPlayerPartVolumeArea:
    case kQVPlayerPartVolumeWell:
        if ((m_controllerState & kQVPlayerControllerVolumeOpen) != 0) LoudnessFromY(y);
        break;
    case kQVPlayerPartPlay:
        // A start from rest goes back to normal speed, because the rate may have been changed
        // earlier. It is set before the player starts; a press that pauses leaves the rate alone.
        if (!IsMediaOpen() || IsPaused()) m_playRate = 1.0;
        if (IsMediaOpen()) SetPaused(!IsPaused());
        else Play();
        if (self.IsValid()) RedrawController();
        break;
    case kQVPlayerPartStepBack:
    case kQVPlayerPartStepForward: {
        const bool back = part == kQVPlayerPartStepBack;
        // Control is tried before alt, so it wins when both are held. It sets the play rate to 1
        // or -1, while alt jumps to the start or the end. Without media both modifiers are ignored
        // and the press is a plain step.
        if (has_file && control) {
            SetPlatformDouble(kQVPlatformPlayerPropertyPlayRate, back ? -1.0 : 1.0);
        } else if (has_file && alt) {
            SetCurrentTime(back ? 0 : d, true);
        } else {
            // The bit makes DrawStillParts fill the button with the highlight colour until
            // ControllerMouseUp clears it.
            m_controllerState |= back ? kQVPlayerControllerStepBack : kQVPlayerControllerStepForward;
            // The paused state must be read before the step and the pause below, because
            // ControllerMouseUp puts back what is recorded here. A player that was playing
            // therefore stays paused during the hold and goes on at release.
            const bool paused = IsPaused();
            if (paused) m_controllerState |= kQVPlayerControllerWasPaused;
            else m_controllerState &= ~kQVPlayerControllerWasPaused;
            if (back) StepBackward();
            else StepForward();
            if (!paused) SetPaused(true);
        }
        if (self.IsValid()) RedrawController();
        break;
    }
    case kQVPlayerPartWell: {
        // A plain press in the well drops the selection by drawing its end back to its start, and
        // this is passed on before the seek.
        m_endTime = m_startTime;
        SyncSelection(true);
        if (!self.IsValid()) return;
        uint64_t p = TimeAt(x, k, d);
        // A player that is playing just its selection may not be sent to a time before the start:
        // with a start of 2000, a press at 500 seeks to 2000. The unset value is tested for so
        // that it is not taken as a real time.
        if (!IsPaused() && p < m_startTime && m_startTime != kQVPlayerTimeUnset
            && (m_flags & kQVPlayerFlagPlaySelection) != 0)
            p = m_startTime;
        SetCurrentTime(p, true);
        if (self.IsValid()) Redraw();
        break;
    }
    // A press on the thumb or a marker does nothing yet; it has been remembered above, and the
    // drag does the work.
    default:
        break;
    }
}

// Toggles playback for the shifted play button and the shifted space key, and ties the selection
// to it. The playing-selection bit and any new selection ends are set before the test for a file
// name, so they stay set even when there is nothing to play.
void QVPlayer::PlaySelectionFromController()
{
    m_controllerState |= kQVPlayerControllerPlayingSelection;
    const uint64_t t = GetCurrentTime();
    if (!HasSelection()) m_startTime = m_endTime = t;
    if (m_fileName == nullptr || QVStringGetLength(m_fileName) == 0) return;
    if (!IsMediaOpen() || IsPaused()) m_playRate = 1.0;
    QVObjectHandle self(this);
    if (IsMediaOpen()) SetPaused(!IsPaused());
    else Play();
    if (!self.IsValid()) return;
    RedrawController();
    // If the toggle has just paused the player, the selection's end moves to the time where it
    // stopped. This has to come after the toggle, since it asks for the new state.
    if (IsPaused()) m_endTime = GetCurrentTime();
    SyncSelection(true);
}

void QVPlayer::ControllerMouseMove(int32_t x, int32_t y)
{
    if ((m_stateFlags & kQVControlStateHeld) == 0) return;
    const QVRectangle k = GetPartRect(kQVPlayerPartWell);
    const uint64_t d = GetDuration();
    // A drag may leave the well. Held to its edges, the far left gives time 0 and the far right
    // gives exactly the duration.
    const int32_t cx = std::clamp<int32_t>(x, k.x, k.x + k.width);
    switch (m_pressedPart) {
    case kQVPlayerPartVolumeKnob:
        LoudnessFromY(y);
        break;
    case kQVPlayerPartStepBack:
    case kQVPlayerPartStepForward:
        // Sliding off a held step button clears the bit, which makes ControllerHoldStep set the
        // rate to 0; sliding back on sets it again. The button stays highlighted, as that depends
        // on another bit.
        if (Contains(GetPartRect(m_pressedPart), x, y)) m_controllerState |= kQVPlayerControllerMouseHeld;
        else m_controllerState &= ~kQVPlayerControllerMouseHeld;
        break;
    case kQVPlayerPartThumb: {
        QVObjectHandle self(this);
        SetCurrentTime(TimeAt(cx, k, d), true);
        if (self.IsValid()) Redraw();
        break;
    }
    case kQVPlayerPartSelectionStart:
        // The start cannot pass the end or the duration: with a selection from 2000 to 6000,
        // dragging the start to 7000 leaves it at 6000.
        m_startTime = std::min({ TimeAt(cx, k, d), m_endTime, d });
        SyncSelection(true);
        break;
    case kQVPlayerPartSelectionEnd:
        // The end cannot go below the start or past the duration: with a start of 2000, dragging
        // the end to 1000 leaves it at 2000.
        m_endTime = std::min(std::max(TimeAt(cx, k, d), m_startTime), d);
        SyncSelection(true);
        break;
    default:
        break;
    }
}

void QVPlayer::ControllerMouseUp()
{
    QVObjectHandle self(this);
    switch (m_pressedPart) {
    case kQVPlayerPartStepBack:
    case kQVPlayerPartStepForward:
        m_controllerState &= ~(m_pressedPart == kQVPlayerPartStepBack
                ? kQVPlayerControllerStepBack
                : kQVPlayerControllerStepForward);
        // Puts back the paused state that the press recorded, which also ends the stepping.
        SetPaused((m_controllerState & kQVPlayerControllerWasPaused) != 0);
        if (self.IsValid()) Redraw();
        break;
    case kQVPlayerPartSelectionStart:
    case kQVPlayerPartSelectionEnd:
        SyncSelection(true);
        if (self.IsValid()) RedrawController();
        break;
    default:
        break;
    }
    // Cleared last, because the cases above still need to know which part was pressed, and not at
    // all if one of them ended the player.
    if (self.IsValid()) m_pressedPart = kQVPlayerPartNone;
}

// Keeps a held step button running at twice the speed, backward or forward. With the pointer off
// the button the rate is 0, so playback stands still without the press being over.
void QVPlayer::ControllerHoldStep()
{
    if (!HasMedia()) return;
    const bool held = (m_controllerState & kQVPlayerControllerMouseHeld) != 0;
    if (m_pressedPart == kQVPlayerPartStepBack)
        SetPlatformDouble(kQVPlatformPlayerPropertyPlayRate, held ? -2.0 : 0.0);
    else if (m_pressedPart == kQVPlayerPartStepForward)
        SetPlatformDouble(kQVPlatformPlayerPropertyPlayRate, held ? 2.0 : 0.0);
}

// Returns true when the key is used up here. With shift that is any key, even one that does
// nothing; without shift, a key that played or stepped still goes on to the base class unless
// messages are blocked.
bool QVPlayer::ControllerKeyDown(QVStringRef text, uint32_t key, bool shift)
{
    QVObjectHandle self(this);
    if (shift) {
        if (IsMediaOpen() && key == ' ') {
            PlaySelectionFromController();
            if (self.IsValid()) RedrawController();
        }
        return true;
    }
    if (IsMediaOpen()) {
        if (key == ' ' || key == kQVKeyReturn) {
            SetPaused(!IsPaused());
        } else if (key == kQVKeyLeft || key == kQVKeyRight) {
            // Read before the step, as in ControllerMouseDown. Here nothing restores it
            // afterwards, so an arrow key leaves a playing player paused.
            const bool playing = !IsPaused();
            if (key == kQVKeyLeft) StepBackward();
            else StepForward();
            if (playing) SetPaused(true);
        }
        // The player is gone, so the key counts as handled and neither the redraw nor the base
        // class may touch it.
        if (!self.IsValid()) return true;
        RedrawController();
    }
    if ((m_stateFlags & kQVObjectStateMessagesBlocked) != 0) return false;
    return QVObject::KeyDown(text, key);
}

// -- Drawing.

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Channels(const QVColor& color)
{
    // The 16-bit value is first cut to a whole step from 0 to 257, then scaled to 0 to 1. 65535
    // gives 257 and so exactly 1; 32768 gives 128, about 0.498.
    auto channel = [](uint16_t value) { return float(value / 255) / 257.0f; };
    return { channel(color.red), channel(color.green), channel(color.blue) };
}

// A colour set on the object itself wins over the fallback. GetColorSlot gives the place in the
// object's colour list, which is not the slot number.
Rgb OwnColor(const QVObject& object, uint32_t slot, Rgb fallback)
{
    uint32_t position = 0;
    if (object.GetColorSlot(slot, position) && object.GetColors() != nullptr)
        return Channels(object.GetColors()[position]);
    return fallback;
}

// Fills the path built so far, fully opaque, so the caller must begin and build the path first.
void Fill(QVGContext* g, Rgb color)
{
    QVGContextSetFillRGBA(g, color.r, color.g, color.b, 1);
    QVGContextFill(g);
}

// Button shapes are given as fractions of their rectangle: 0.5 across a part 26 wide at x 100 is
// 113.
QVGPoint At(const QVRectangle& b, float fx, float fy)
{
    return { b.x + fx * b.width, b.y + fy * b.height };
}

// Takes at most eight points. It adds to the current path and begins none, so several shapes can
// be filled together in one go.
void Polygon(QVGContext* g, const QVRectangle& b, std::initializer_list<std::pair<float, float>> points)
{
    QVGPoint list[8];
    uint32_t count = 0;
    for (auto [fx, fy] : points) list[count++] = At(b, fx, fy);
    QVGContextAddPolygon(g, list, count);
}

// An upright bar from 30 to 70 percent of the height and 15 percent of the width, added to the
// current path like Polygon's shapes. Two of them make the pause sign.
void Bar(QVGContext* g, const QVRectangle& b, float fx)
{
    QVGContextAddRectangle(g, { b.x + fx * b.width, b.y + 0.3f * b.height, 0.15f * b.width,
                                  0.4f * b.height });
}

void RoundRect(QVGContext* g, float x, float y, float w, float h, float radius, Rgb color)
{
    // Bands often have no width, such as the played band at time 0, and those are skipped before a
    // path is begun.
    if (w <= 0 || h <= 0) return;
    QVGContextBeginPath(g);
    QVGContextAddRoundedRectangle(g, { x, y, w, h }, radius, radius);
    Fill(g, color);
}

// A knob filled with the grey-white-grey gradient from bottom to top.
void Knob(QVGContext* g, float cx, float bottom, float top, QVGPoint centre, QVGSize radii)
{
    const float offsets[3] = { 0, 0.5f, 1 };
    const QVGColor grey = QVGColorMakeWithComponents(0xB7 / 255.0f, 0xB7 / 255.0f, 0xB7 / 255.0f, 1);
    const QVGColor colors[3] = { grey, QVGColorMakeWithComponents(1, 1, 1, 1), grey };
    QVGGradientStops* stops = nullptr;
    QVGPaint* paint = nullptr;
    // If either the stops or the paint cannot be made, nothing is drawn; the releases below run in
    // both cases.
    if (QVGGradientStopsCreate(offsets, colors, 3, stops)
        && QVGLinearGradientPaintCreate({ cx, bottom }, { cx, top }, stops, kQVGGradientSpreadPad,
            QVGAffineTransformMakeIdentity(), paint)) {
        QVGContextSetFillPaint(g, paint);
        QVGContextBeginPath(g);
        QVGContextAddEllipse(g, centre, radii, 0);
        QVGContextFill(g);
    }
    QVGPaintRelease(paint);
    QVGGradientStopsRelease(stops);
}

// The knob is the same at every place the thumb takes: it is drawn once
// into a small image whose column kKnobLeft is the thumb's left side, and
// each drawing of the bar puts that image over the well. Filling the same
// shape moved by whole pixels covers the same pixels the same way, and an
// antialiased fill blends its coverage over what lies below exactly as the
// image of that coverage does.
constexpr int32_t kKnobLeft = 7;
// With the thumb's left side at column 7, the ellipse spans columns 1.4 to 20.6 and rows 3.7 to
// 21.3, so its smoothed edge fits in 22 by 23. A change to the centre or radii in DrawKnobShape
// needs these sizes checked again.
constexpr uint32_t kKnobWidth = 22;
constexpr uint32_t kKnobHeight = 23;

void DrawKnobShape(QVGContext* g, float left, float top)
{
    Knob(g, left + 4.0f, top + 18.0f, top + 7.0f, { left + 4.0f, top + 12.5f }, { 9.6f, 8.8f });
}

QVGImage* MakeKnobImage()
{
    // The pixels begin at zero, which is fully transparent, so just the knob itself covers the
    // well when the image is put over it.
    std::vector<uint32_t> pixels(size_t(kKnobWidth) * kKnobHeight, 0);
    QVGContext* g = nullptr;
    if (!QVGContextCreateWithPixels(kKnobWidth, kKnobHeight, kKnobWidth * 4, pixels.data(),
            kQVGHasAlpha, g))
        return nullptr;
    QVGContextSetShouldAntialias(g, true);
    DrawKnobShape(g, float(kKnobLeft), 0);
    // Whether the drawing succeeded must be asked before the context is released.
    const bool drawn = QVGContextIsValid(g);
    QVGContextRelease(g);
    QVGImage* image = nullptr;
    const QVGRaster raster = { kQVGRasterFormatPremultiplied, kKnobWidth, kKnobHeight, kKnobWidth * 4,
        pixels.data() };
    if (!drawn || !QVGImageCreateWithRaster(raster, image)) return nullptr;
    return image;
}

// One switch for all players. Turning it off makes DrawKnob draw the shape each time, but an image
// already made is kept.
bool s_knobImageUsed = true;

// The knob over the thumb at (x, y): the kept image where the drawing maps
// whole pixels to whole pixels, else the shape itself.
void DrawKnob(QVGContext* g, int32_t x, int32_t y)
{
    // Made once, at the first knob drawn. If that fails the pointer stays null for the rest of the
    // run and the shape is drawn directly instead.
    static QVGImage* const s_knob = MakeKnobImage();
    const QVGAffineTransform m = QVGContextGetDeviceTransform(g);
    // True when there is no scaling, turning or skewing and the shift is by whole pixels; a shift
    // of 10.5 would need the image resampled.
    const bool whole = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx)
        && m.ty == std::floor(m.ty);
    if (s_knob == nullptr || !whole || !s_knobImageUsed) {
        DrawKnobShape(g, float(x), float(y));
        return;
    }
    QVGContextDrawImage(g, s_knob, { float(x - kKnobLeft), float(y), float(kKnobWidth), float(kKnobHeight) },
        kQVGImageFilterNone);
}

} // namespace

void QVPlayerSetKnobImageUsed(bool used)
{
    s_knobImageUsed = used;
}

// What the bar's still parts are drawn from: the parts that do not move with
// the time.
struct QVPlayerStillParts {
    int32_t width;
    Rgb back, hilite, fore;
    // Holds just the bits for the open volume area and the pressed step buttons. Other controller
    // bits are masked out in DrawController, so a change to them does not cause the image to be
    // made again.
    uint32_t state;
    uint16_t loudness;
    bool paused;
    QVRectangle volume, play, well, loaded, forward, backward;
    bool selection;
    // Compared just when selection is true, since DrawStillParts does not look at it otherwise.
    QVRectangle band;

    // Decides whether the kept image may be used again. A value that DrawStillParts reads must be
    // a field here and be compared, or the bar would go on showing an old state.
    bool operator==(const QVPlayerStillParts& other) const
    {
        auto same = [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        auto same_rect = [](const QVRectangle& a, const QVRectangle& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        return width == other.width && same(back, other.back) && same(hilite, other.hilite)
            && same(fore, other.fore) && state == other.state && loudness == other.loudness
            && paused == other.paused && same_rect(volume, other.volume) && same_rect(play, other.play)
            && same_rect(well, other.well) && same_rect(loaded, other.loaded)
            && same_rect(forward, other.forward) && same_rect(backward, other.backward)
            && selection == other.selection && (!selection || same_rect(band, other.band));
    }
};

// The still parts kept drawn, placed from the corner of the bar's area.
// What the player's 3-D border is drawn from: its size, the look, whether
// edges are smoothed, and the colours its bevels take.
struct QVPlayerBorderParts {
    uint16_t width, height, border;
    uint32_t look;
    bool antialias;
    QVColor top, bottom, background, hilite, black;

    // Equal parts mean that the kept border can be put again as it is. The player's position is
    // not among them, so moving the player does not cost a new image.
    bool operator==(const QVPlayerBorderParts& other) const
    {
        auto same = [](const QVColor& a, const QVColor& b) {
            return a.red == b.red && a.green == b.green && a.blue == b.blue;
        };
        return width == other.width && height == other.height && border == other.border && look == other.look
            && antialias == other.antialias && same(top, other.top) && same(bottom, other.bottom)
            && same(background, other.background) && same(hilite, other.hilite) && same(black, other.black);
    }
};

// And the border kept drawn over a clear image of the player's size.
struct QVPlayerStillImage {
    QVGImage* image = nullptr;
    // Describes the image above and means something just while that image is not null. The border
    // and border_parts below are paired in the same way.
    QVPlayerStillParts parts = {};
    QVGImage* border = nullptr;
    QVPlayerBorderParts border_parts = {};

    ~QVPlayerStillImage()
    {
        QVGImageRelease(image);
        QVGImageRelease(border);
    }
};

void QVPlayerStillImageDelete::operator()(QVPlayerStillImage* kept) const
{
    // The delete has to stand where the type is complete, so that its destructor runs and releases
    // both images.
    delete kept;
}

namespace {

// A part wholly outside the area being drawn again is left out: the clip
// would hide all of it, and a time report that moved only the thumb draws a
// narrow band of the bar. Antialiased edges and strokes reach a pixel or so
// beyond a part's rectangle.
bool Shows(const QVRectangle* dirty, float x, float y, float w, float h)
{
    // With a dirty area from x 100 to 110, a part starting at 111 is still drawn, since 111 - 2 is
    // less than 110, but one starting at 112 is left out.
    constexpr float kReach = 2;
    return dirty == nullptr
        || (x - kReach < dirty->x + float(dirty->width) && dirty->x < x + w + kReach
            && y - kReach < dirty->y + float(dirty->height) && dirty->y < y + h + kReach);
}

bool ShowsPart(const QVRectangle* dirty, const QVRectangle& r)
{
    return Shows(dirty, float(r.x), float(r.y), float(r.width), float(r.height));
}

// The bar's background and the parts drawn under the played band and the
// thumb: the buttons, the well with its shadow, the loaded and selected
// bands. The area is the bar's with a pixel more above and to the left.
void DrawStillParts(QVGContext* g, const QVGRectangle& area, const QVPlayerStillParts& p, const QVRectangle* dirty)
{
    // This fill comes first and is opaque. HidesArea relies on that when it says that the bar
    // covers what lies beneath it.
    const float bar = 0x2222 / 65535.0f;
    QVGContextBeginPath(g);
    QVGContextAddRectangle(g, area);
    Fill(g, { bar, bar, bar });

    // The volume button: a speaker with a wave for each third of loudness.
    const QVRectangle& volume = p.volume;
    if (ShowsPart(dirty, volume)) {
        if ((p.state & kQVPlayerControllerVolumeOpen) != 0) {
            QVGContextBeginPath(g);
            QVGContextAddRectangle(g, { float(volume.x), float(volume.y), float(volume.width),
                                          float(volume.height) });
            Fill(g, p.hilite);
        }
        QVGContextBeginPath(g);
        Polygon(g, volume, { { 0.28f, 0.4f }, { 0.28f, 0.6f }, { 0.4f, 0.6f }, { 0.5f, 0.7f },
                               { 0.5f, 0.3f }, { 0.4f, 0.4f } });
        Fill(g, p.back);
        QVGContextSetStrokeRGBA(g, p.back.r, p.back.g, p.back.b, 1);
        // The wave's line grows with the button: 1.3 pixels for one 26 wide.
        QVGContextSetStrokeWidth(g, volume.width / 20.0f);
        const struct {
            uint16_t above;
            float x, top, bottom;
        } waves[] = { { 30, 0.6f, 0.4f, 0.6f }, { 60, 0.7f, 0.35f, 0.65f }, { 95, 0.8f, 0.3f, 0.7f } };
        for (const auto& wave : waves) {
            // The limit itself does not count: loudness 30 shows no wave, 50 shows one, 95 shows
            // two and 96 shows three.
            if (p.loudness <= wave.above) continue;
            QVGContextBeginPath(g);
            QVGContextAddLine(g, At(volume, wave.x, wave.top), At(volume, wave.x, wave.bottom));
            QVGContextStroke(g);
        }
    }

    // Play or pause.
    const QVRectangle& play = p.play;
    if (ShowsPart(dirty, play)) {
        QVGContextBeginPath(g);
        // The sign shows what a press would do: the triangle while paused, the two bars while
        // playing.
        if (p.paused) {
            Polygon(g, play, { { 0.35f, 0.3f }, { 0.35f, 0.7f }, { 0.68f, 0.5f } });
        } else {
            Bar(g, play, 0.3f);
            Bar(g, play, 0.55f);
        }
        Fill(g, p.back);
    }

    // The well: a black track with a shadow a pixel up, and a grey line.
    const QVRectangle& well = p.well;
    // The track's layer and its shadow a pixel above it are all the well draws.
    if (well.width > 0 && Shows(dirty, well.x + 4.0f, well.y + 9.0f, well.width - 10.0f, 7)) {
        QVGLayerEffects effects = {};
        const float shade = 0x38 / 255.0f;
        effects.drop_shadow.color = QVGColorMakeWithComponents(shade, shade, shade, shade);
        effects.drop_shadow.blend_mode = kQVGBlendModeSourceOver;
        const double angle = 3 * M_PI / 2;
        // Rounding gets rid of the tiny error in the cosine and sine of 270 degrees, so the offset
        // is exactly 0 across and -1 down, which is one pixel up.
        effects.drop_shadow.x_offset = float(std::floor(std::cos(angle) + 0.5));
        effects.drop_shadow.y_offset = float(std::floor(std::sin(angle) + 0.5));
        effects.has_drop_shadow = 1;
        const QVGRectangle track = { float(well.x + 4), float(well.y + 10), float(well.width - 10), 5 };
        // The track and its grey line are drawn into one layer, so the shadow is cast by the two
        // together when the layer ends.
        QVGContextBeginLayerWithEffects(g, track, &effects);
        RoundRect(g, track.x, track.y, track.width, track.height, 10, { 0, 0, 0 });
        const float grey = 56 / 255.0f;
        // Covers the lower two of the track's five rows and must come after the black fill.
        RoundRect(g, well.x + 5.0f, well.y + 13.0f, well.width - 12.0f, 2, 10, { grey, grey, grey });
        QVGContextEndLayer(g);
    }
    const QVRectangle& loaded = p.loaded;
    if (Shows(dirty, loaded.x - 1.0f, loaded.y + 11.0f, loaded.width, 3))
        RoundRect(g, loaded.x - 1.0f, loaded.y + 11.0f, loaded.width, 3, 30, { 0.2412f, 0.2412f, 0.2412f });
    // Drawn after the loaded band, at the same height, so the selection shows over it.
    if (p.selection) {
        const QVRectangle& band = p.band;
        if (band.width > 0 && Shows(dirty, float(band.x), band.y + 11.0f, float(band.width), 3)) {
            QVGContextBeginPath(g);
            QVGContextAddRectangle(g, { float(band.x), band.y + 11.0f, float(band.width), 3 });
            Fill(g, p.fore);
        }
    }

    // The step buttons.
    const QVRectangle& forward = p.forward;
    // The step buttons have no width in a bar under 156 pixels and are then skipped.
    if (forward.width > 0 && ShowsPart(dirty, forward)) {
        if ((p.state & kQVPlayerControllerStepForward) != 0) {
            QVGContextBeginPath(g);
            QVGContextAddRectangle(g, { float(forward.x), float(forward.y), float(forward.width),
                                          float(forward.height) });
            Fill(g, p.hilite);
        }
        QVGContextBeginPath(g);
        Bar(g, forward, 0.3f);
        Polygon(g, forward, { { 0.55f, 0.3f }, { 0.55f, 0.7f }, { 0.75f, 0.5f } });
        Fill(g, p.back);
    }
    const QVRectangle& backward = p.backward;
    if (backward.width > 0 && ShowsPart(dirty, backward)) {
        if ((p.state & kQVPlayerControllerStepBack) != 0) {
            QVGContextBeginPath(g);
            QVGContextAddRectangle(g, { float(backward.x), float(backward.y), float(backward.width),
                                          float(backward.height) });
            Fill(g, p.hilite);
        }
        QVGContextBeginPath(g);
        Polygon(g, backward, { { 0.2f, 0.5f }, { 0.4f, 0.3f }, { 0.4f, 0.7f } });
        Bar(g, backward, 0.5f);
        Fill(g, p.back);
    }
}

bool s_stillImageUsed = true;
bool s_borderImageUsed = true;

QVRectangle Moved(const QVRectangle& r, int32_t dx, int32_t dy)
{
    return { int16_t(r.x + dx), int16_t(r.y + dy), r.width, r.height };
}

} // namespace

void QVPlayerSetStillImageUsed(bool used)
{
    s_stillImageUsed = used;
}

void QVPlayerSetBorderImageUsed(bool used)
{
    s_borderImageUsed = used;
}

// Returns true when it has put the border, and false when the caller must draw it itself. No
// border has been put at any of the false returns, so the caller can simply draw it in full.
bool QVPlayer::DrawKeptBorder(QVContext& context)
{
    // The looks that draw a 2-pixel border as four six-sided fills, each of
    // one colour the player's own or inherited, aliased, straight onto
    // pixels that whole pixels map to: the fills cover whole pixels with
    // opaque colour, and an image of them put over the pixels leaves the
    // same bytes.
    // Only a player about as tall as its bar keeps one: the image is put over
    // all of the area drawn, which for a video's player would be far more
    // than the four thin fills.
    const uint32_t look = g_properties.look_and_feel;
    constexpr uint32_t kAppearanceManager = 1, kMacintosh = 4, kWindows95 = 5;
    // The width is limited to half the player's height: a border of 2 on a player 3 high counts as
    // 1, which is not the 2 needed here.
    const uint16_t w = m_borderWidth < m_rect.height / 2 ? m_borderWidth : uint16_t(m_rect.height / 2);
    if (!s_borderImageUsed || (look != kAppearanceManager && look != kMacintosh && look != kWindows95) || w != 2
        || m_rect.width == 0 || m_rect.height == 0 || m_rect.height > 2 * kQVPlayerControllerHeight
        || context.GetType() == kQVContextTypePrinter
        || context.GetDepth() == 1 || context.GetOpacity() != 255 || context.GetInk() != kQVInkSrcCopy)
        return false;
    const QVGAffineTransform m = context.GetDeviceTransform();
    if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty)))
        return false;
    QVGContext* g = nullptr;
    if (!context.LockGContext(g)) return false;
    QVPlayerBorderParts parts = { m_rect.width, m_rect.height, m_borderWidth, look, QVGContextGetShouldAntialias(g),
        {}, {}, {}, {}, context.GetBlackColor() };
    // Smoothed edges rule the image out. The loop below then skips its colour lookups, and it also
    // stops them at the first one that fails, so the colours are compared just when all four were
    // found.
    bool plain = !parts.antialias;
    for (auto [index, color] : { std::pair { kQVDrawTop, &parts.top }, std::pair { kQVDrawBottom, &parts.bottom },
             std::pair { kQVDrawBackground, &parts.background }, std::pair { kQVDrawHilite, &parts.hilite } }) {
        QVPattern* pattern = nullptr;
        int16_t x = 0, y = 0;
        plain = plain && QVObjectGetEffectiveColor(*this, index, false, false, *color, pattern, x, y, *this, false);
    }
    if (plain) {
        if (m_stillImage == nullptr) m_stillImage.reset(new QVPlayerStillImage);
        QVPlayerStillImage& kept = *m_stillImage;
        if (kept.border == nullptr || !(kept.border_parts == parts)) {
            // The old image goes first. If the new one cannot be made the pointer stays null, and
            // the border is drawn the ordinary way.
            QVGImageRelease(kept.border);
            kept.border = nullptr;
            // Starts out transparent, and the border touches just its own edge pixels, so the
            // video and the bar inside it stay visible.
            std::vector<uint32_t> pixels(size_t(parts.width) * parts.height, 0);
            auto drawing = QVGraphicsContext::CreateWithPixels(
                parts.width, parts.height, uint32_t(parts.width) * 4, pixels.data(), kQVGHasAlpha);
            // What the border would look like when drawn into the image: without smoothing, and
            // with that context's own black. If this differs from what the real context would use,
            // no image is made.
            const QVPlayerBorderParts drawn_with = { parts.width, parts.height, parts.border, look, false, parts.top,
                parts.bottom, parts.background, parts.hilite,
                drawing != nullptr ? drawing->GetBlackColor() : QVColor {} };
            if (drawing != nullptr && drawn_with == parts) {
                drawing->SetQuality(kQVDrawQualityNormal);
                QVObjectDrawThreeDBorder(*drawing, *this, { 0, 0, parts.width, parts.height }, kQVBevelPressed,
                    m_borderWidth, nullptr);
                // Asked before the drawing context is destroyed; the pixels are then read once
                // that context is done with them.
                const bool made = QVGContextIsValid(drawing->GetGContext());
                drawing.reset();
                const QVGRaster raster = { kQVGRasterFormatPremultiplied, parts.width, parts.height,
                    uint32_t(parts.width) * 4, pixels.data() };
                // The parts are recorded just when the image exists, so a failure is tried again
                // at the next drawing.
                if (made && QVGImageCreateWithRaster(raster, kept.border)) kept.border_parts = parts;
            }
        }
        plain = kept.border != nullptr;
        if (plain)
            QVGContextDrawImage(g, kept.border,
                { float(m_rect.x), float(m_rect.y), float(parts.width), float(parts.height) }, kQVGImageFilterNone);
    }
    context.UnlockGContext(g);
    // The context is left as drawing the border leaves it: the pressed
    // bevel's last colour is its top one.
    if (plain) QVObjectSetForeground(context, *this, kQVDrawTop, false, false, false);
    return plain;
}

// Draws from the bottom up: the still parts, the played band, the selection markers, then the
// knob. A null dirty area means the whole bar.
void QVPlayer::DrawController(QVContext& context, const QVRectangle* dirty)
{
    const QVRectangle c = GetControllerRect();
    // The time and the duration are read once for all the parts.
    const uint64_t now = GetCurrentTime();
    const uint64_t duration = GetDuration();
    auto part_rect = [&](uint32_t part) { return GetPartRectAt(part, now, duration); };
    QVGContext* g = nullptr;
    if (!context.LockGContext(g)) return;
    // The clip and the smoothing set here are undone by the restore at the end, so the border
    // drawn afterwards gets the context as it was.
    QVGContextSave(g);
    QVGContextSetShouldAntialias(g, true);
    const QVGRectangle area = { float(c.x - 1), float(c.y - 1), float(c.width + 1), 27 };
    // Keeps the knob and smoothed edges, which reach past their own rectangles, from marking the
    // video above the bar.
    QVGContextClipToRect(g, area);

    const Rgb back = OwnColor(*this, kQVColorSlotBackground, { 1, 1, 1 });
    const Rgb hilite = OwnColor(*this, kQVColorSlotHilite, Channels(g_properties.hilite_color));
    const Rgb fore = OwnColor(*this, kQVColorSlotForeground, { 0, 0, 0 });
    const bool selection = (m_flags & kQVPlayerFlagShowSelection) != 0 && m_startTime != m_endTime;

    // The still parts are kept drawn in an image of the area while they stay
    // the same, and that image is put where the drawing maps whole pixels to
    // whole pixels. The area's background is opaque: the image covers what
    // was there.
    const QVPlayerStillParts still = { c.width, back, hilite, fore,
        uint32_t(m_controllerState)
            & uint32_t(kQVPlayerControllerVolumeOpen | kQVPlayerControllerStepForward | kQVPlayerControllerStepBack),
        m_loudness, IsPaused(), part_rect(kQVPlayerPartVolume), part_rect(kQVPlayerPartPlay),
        part_rect(kQVPlayerPartWell), part_rect(kQVPlayerPartLoaded), part_rect(kQVPlayerPartStepForward),
        part_rect(kQVPlayerPartStepBack), selection,
        selection ? part_rect(kQVPlayerPartSelection) : QVRectangle { 0, 0, 0, 0 } };
    const QVGAffineTransform m = QVGContextGetDeviceTransform(g);
    const bool whole = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx)
        && m.ty == std::floor(m.ty);
    bool drawn = false;
    if (whole && s_stillImageUsed) {
        // The parts from the area's corner.
        const int32_t ox = c.x - 1, oy = c.y - 1;
        // Measured from the area's corner, the parts stay equal when the player is moved on the
        // card, and the kept image remains usable.
        QVPlayerStillParts local = still;
        for (QVRectangle* r : { &local.volume, &local.play, &local.well, &local.loaded, &local.forward,
                 &local.backward, &local.band })
            *r = Moved(*r, -ox, -oy);
        if (m_stillImage == nullptr) m_stillImage.reset(new QVPlayerStillImage);
        QVPlayerStillImage& kept = *m_stillImage;
        if (kept.image == nullptr || !(kept.parts == local)) {
            // Released and cleared before the new one is made, so a failure leaves null and the
            // still parts are drawn directly below.
            QVGImageRelease(kept.image);
            kept.image = nullptr;
            const uint32_t w = uint32_t(c.width) + 1, h = 27;
            std::vector<uint32_t> pixels(size_t(w) * h, 0);
            QVGContext* image_g = nullptr;
            if (QVGContextCreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha, image_g)) {
                QVGContextSetShouldAntialias(image_g, true);
                // No dirty area is passed, because the image must hold the whole bar: a later
                // drawing may show another stretch of it.
                DrawStillParts(image_g, { 0, 0, float(w), float(h) }, local, nullptr);
                const bool made = QVGContextIsValid(image_g);
                QVGContextRelease(image_g);
                const QVGRaster raster = { kQVGRasterFormatPremultiplied, w, h, w * 4, pixels.data() };
                if (made && QVGImageCreateWithRaster(raster, kept.image)) kept.parts = local;
            }
        }
        if (kept.image != nullptr) {
            QVGContextDrawImage(g, kept.image, area, kQVGImageFilterNone);
            drawn = true;
        }
    }
    // Used when the image is switched off, cannot be made, or would not land on whole pixels. It
    // takes the card's coordinates, not the local ones.
    if (!drawn) DrawStillParts(g, area, still, dirty);

    // Drawn over the image each time, because it moves with the time. Were it among the still
    // parts, the image would have to be made again whenever the band grew.
    const QVRectangle played = part_rect(kQVPlayerPartPlayed);
    if (Shows(dirty, played.x - 1.0f, played.y + 11.0f, played.width, 3))
        RoundRect(g, played.x - 1.0f, played.y + 11.0f, played.width, 3, 30, hilite);
    if (selection) {
        for (uint32_t part : { kQVPlayerPartSelectionStart, kQVPlayerPartSelectionEnd }) {
            const QVRectangle marker = part_rect(part);
            if (!ShowsPart(dirty, marker)) continue;
            // Both notches, the one at the top pointing down and the one at the bottom pointing
            // up, go into one path and share a single fill.
            QVGContextBeginPath(g);
            Polygon(g, marker, { { 0.3f, 0.05f }, { 0.7f, 0.05f }, { 0.7f, 0.1f }, { 0.5f, 0.25f },
                                   { 0.3f, 0.1f } });
            Polygon(g, marker, { { 0.3f, 0.93f }, { 0.7f, 0.93f }, { 0.7f, 0.88f }, { 0.5f, 0.73f },
                                   { 0.3f, 0.88f } });
            Fill(g, back);
        }
    }
    const QVRectangle thumb = part_rect(kQVPlayerPartThumb);
    // The knob's ellipse reaches past the thumb's rectangle on both sides.
    if (thumb.width > 0 && Shows(dirty, thumb.x - 6.0f, thumb.y + 3.0f, 20, 19)) DrawKnob(g, thumb.x, thumb.y);
    QVGContextRestore(g);
    context.UnlockGContext(g);
}

// Says true just when the bar surely covers the whole area, so that what lies beneath need not be
// seen. In doubt the answer is false. The blend test asks for full opacity: 100 gives 255, while
// 99 gives 252 and fails.
bool QVPlayer::HidesArea(QVContext& context, const QVRectangle& area) const
{
    // The bar's area is filled with an opaque grey first, or put from an
    // opaque image, and so covers all beneath it where the player is drawn
    // without a layer of its own that blends or moves it, onto pixels
    // (a printer's page keeps what is drawn under it).
    if ((m_flags & kQVPlayerFlagShowController) == 0 || !IsShown() || GetBitmapEffects() != nullptr
        || m_ink != kQVInkSrcCopy || uint32_t(m_blendLevel) * 255 / 100 != 255
        || context.GetType() == kQVContextTypePrinter)
        return false;
    const QVGAffineTransform m = context.GetDeviceTransform();
    if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty)))
        return false;
    const QVRectangle c = GetControllerRect();
    // DrawController paints one pixel more above and to the left; cutting this to the player's
    // rectangle keeps that pixel from counting where it falls outside the player.
    const QVRectangle bar = QVUtilRectangleIntersect(
        { int16_t(c.x - 1), int16_t(c.y - 1), uint16_t(c.width + 1), 27 }, m_rect);
    // An empty area gives false, though it would lie within any rectangle.
    return !area.IsEmpty() && QVUtilRectangleWithin(area, bar);
}

// Draws the video, then the bar over it, then the border on top of both. An isolated drawing
// leaves the context's opacity, ink and layers alone.
void QVPlayer::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    const bool isolated = isolation != QVDrawIsolation::AmongOthers;
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            context.SetOpacity(uint8_t(uint32_t(m_blendLevel) * 255 / 100));
            context.SetInk(m_ink);
        }
        if (GetBitmapEffects() != nullptr) {
            // If the layer cannot be begun, the player is not drawn at all; the return comes
            // before EndLayer, so begins and ends stay paired.
            if (!context.BeginLayerWithEffects(GetBitmapEffects(), m_rect)) return;
        } else {
            context.BeginLayer(kQVGLayerIfNeeded);
        }
    }
    // Just an offscreen player's picture is painted here; for others this step is skipped and the
    // bar and border are still drawn.
    if (HasMedia() && IsOffscreen()) {
        QVRectangle video = MapRectangleToLayer(m_rect);
        void* frame = nullptr;
        QVGContext* g = nullptr;
        if (video.width > 0 && video.height > 0 && context.LockGContext(g)) {
            const QVGRectangle area = { float(video.x), float(video.y), float(video.width),
                float(video.height) };
            if (QVPlatformPlayerLockBitmap(m_platformPlayer, video, frame) && frame != nullptr) {
                // A frame is a raster of the platform's pixels.
                QVGContextDrawPixels(g, *static_cast<const QVGRaster*>(frame), area,
                    kQVGImageFilterMedium);
                // The frame is given back after the drawing, since the raster is read until then.
                QVPlatformPlayerUnlockBitmap(m_platformPlayer, frame);
            } else {
                // With no frame to show, the video area is filled with black, so that what was
                // there before does not show through.
                QVGContextBeginPath(g);
                QVGContextAddRectangle(g, area);
                QVGContextSetFillRGBA(g, 0, 0, 0, 1);
                QVGContextFill(g);
            }
            context.UnlockGContext(g);
        }
    }
    // Drawn among the others the area is the card's dirty area, clipped to
    // the player; an isolated drawing wants all of the bar.
    if ((m_flags & kQVPlayerFlagShowController) != 0)
        DrawController(context, isolated ? nullptr : &dirty);
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        if ((m_flags & kQVObjectFlagThreeD) != 0) {
            if (!DrawKeptBorder(context))
                QVObjectDrawThreeDBorder(
                    context, *this, m_rect, kQVBevelPressed, m_borderWidth, isolated ? nullptr : &dirty);
        } else {
            QVObjectDrawBorderRect(context, *this, m_rect, m_borderWidth);
        }
    }
    if (!isolated) context.EndLayer();
}
