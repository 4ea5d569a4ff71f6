// The volume and rate sliders of the controller bar: their geometry, the
// values a press or drag gives, their drawing, and the popup stacks that
// carry them.

#include "QVPlayerPopups.h"

#include "QVPlayer.h"

#include "QVCard.h"
#include "QVInputEvents.h"

#include "QVContext.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVGraphicsLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Both sliders are computed from the popup rectangle and the player's current value, so hit
// testing and drawing share one geometry function and no knob position is stored. A press goes
// through HitTest, and either sets a value at once or starts a knob drag. TakeValue then turns the
// mouse position into a loudness or rate, writes it to the player and invalidates the slider.
// Opening binds a player to the slider through a plain pointer, which QVPlayerPopupForgetPlayer
// must clear before that player is destroyed. Closing reads the same pointer to reset the player's
// volume-open state.
constexpr uint32_t kKeyEscape = 0xFF1B;

// Negative sizes become 0 here, because a width of -4 cast to uint16_t would turn into 65532. The
// position is narrowed to 16 bits without a clamp.
QVRectangle Make(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return { int16_t(x), int16_t(y), uint16_t(std::max(w, 0)), uint16_t(std::max(h, 0)) };
}

// The right and bottom edges are exclusive: a well at x 10 with width 5 takes x 10 to 14. An empty
// rectangle therefore contains no point.
bool Contains(const QVRectangle& r, int32_t x, int32_t y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Index 0 holds the volume popup and index 1 the rate popup. The array owns both until
// QVPlayerPopupsDelete, and a null slot means not made yet.
QVPlayerPopup* s_popups[2] = { nullptr, nullptr };

} // namespace

QVRectangle QVPlayerPopupPartRect(
    QVPlayerPopupKind kind, const QVRectangle& p, uint32_t part, uint16_t loudness, double rate)
{
    if (kind == QVPlayerPopupKind::Rate) {
        const QVRectangle track = Make(p.x + 5, p.y + 10, p.width - 10, p.height - 20);
        switch (part) {
        case kQVPlayerPopupPartRateTrack:
            return track;
        case kQVPlayerPopupPartRateKnob: {
            const int32_t h = p.height;
            // An infinite or NaN rate is drawn as 0, since clamp would pass NaN through and its
            // conversion to an integer below is undefined.
            const double r = std::clamp(std::isfinite(rate) ? rate : 0.0, -3.0, 3.0);
            // The knob starts centred on the track and moves in proportion to the rate. In a 52 by
            // 26 popup the track is x 5, width 42, so the left edge is 20 + 6 * r: 2 at rate -3,
            // 20 at 0 and 38 at 3.
            const double x = track.x + track.width / 2 - h / 4 + ((track.width / 2 - h / 8) * r) / 3;
            return Make(int32_t(x), h / 4, h / 2, h / 2);
        }
        case kQVPlayerPopupPartRateWhole:
            return p;
        default:
            return Make(0, 0, 0, 0);
        }
    }
    // The well is 5 wide and is inset by the same amount on all sides. A 26 by 80 popup gives a =
    // 10 and a well at 10, 10 with height 60.
    const int32_t a = (p.width - 5) / 2;
    const QVRectangle well = Make(p.x + a, p.y + a, 5, p.height - 2 * a);
    const int32_t knob_size = p.width / 2;
    // The knob's top moves over the well height less the knob's own size, so it stays inside the
    // well. With a 60 high well and a 13 pixel knob, y is 57 at loudness 0, 34 at 50 and 10 at
    // 100.
    const QVRectangle knob = Make(p.x + p.width / 4,
        well.y - (well.height - knob_size) * loudness / 100 + well.height - knob_size, knob_size,
        knob_size);
    switch (part) {
    case kQVPlayerPopupPartVolumeWell:
        return well;
    case kQVPlayerPopupPartVolumeKnob:
        return knob;
    case kQVPlayerPopupPartVolumeFill:
        // The fill runs from just below the knob's top to 2 pixels above the well's bottom, so it
        // grows as the knob rises. At loudness 50 in the 80 high popup it covers y 36 to 67.
        return Make(well.x, knob.y + 2, well.width, well.y + well.height - knob.y - 4);
    case kQVPlayerPopupPartVolumeWhole:
        return p;
    default:
        return Make(0, 0, 0, 0);
    }
}

uint16_t QVPlayerPopupLoudnessAt(const QVRectangle& popup, int32_t y)
{
    const QVRectangle well
        = QVPlayerPopupPartRect(QVPlayerPopupKind::Volume, popup, kQVPlayerPopupPartVolumeWell, 0, 0);
    if (well.height == 0) return 0;
    // Loudness rises as y falls, measured from the well's bottom. With the well at y 10 and height
    // 60, y 70 gives 0, y 40 gives 50 and y 10 gives 100; points beyond either end are clamped.
    return uint16_t(std::clamp((well.y + well.height - y) * 100 / int32_t(well.height), 0, 100));
}

double QVPlayerPopupRateAt(const QVRectangle& popup, int32_t x)
{
    // Half the track width is the distance from rate 0 to either limit. For a 52 wide popup at x
    // 0, d is 21: x 26 gives 0, x 33 gives 1 and x 47 gives 3. A zero d would divide by zero
    // below.
    const uint16_t d = uint16_t((popup.width - 10) / 2);
    if (d == 0) return 0.0;
    const double rate = double(x - d - (popup.x + 5)) * 3 / d;
    return std::clamp(rate, -3.0, 3.0);
}

// -- The slider.

uint32_t QVPlayerPopupSlider::HitTest(int32_t x, int32_t y) const
{
    if (m_player == nullptr) return 0;
    const uint16_t loudness = m_player->GetLoudnessValue();
    const double rate = m_player->GetPlayRate();
    // The parts overlap, so the smallest comes first: the knob lies over the well or track, and
    // both lie within the whole. With the whole first, a press could never reach the knob.
    const uint32_t order[2][3] = {
        { kQVPlayerPopupPartVolumeKnob, kQVPlayerPopupPartVolumeWell, kQVPlayerPopupPartVolumeWhole },
        { kQVPlayerPopupPartRateKnob, kQVPlayerPopupPartRateTrack, kQVPlayerPopupPartRateWhole },
    };
    for (uint32_t part : order[m_kind == QVPlayerPopupKind::Rate ? 1 : 0])
        if (Contains(QVPlayerPopupPartRect(m_kind, m_rect, part, loudness, rate), x, y)) return part;
    return 0;
}

// Runs for a single press and for each move of a drag, so the player follows the knob live. The
// value is stored before it is applied, and both the player and this slider are redrawn to show
// it.
void QVPlayerPopupSlider::TakeValue(int32_t x, int32_t y)
{
    if (m_player == nullptr) return;
    if (m_kind == QVPlayerPopupKind::Volume) {
        m_player->SetLoudnessValue(QVPlayerPopupLoudnessAt(m_rect, y));
        m_player->ApplyLoudness();
    } else {
        m_player->SetPlayRateValue(QVPlayerPopupRateAt(m_rect, x));
        m_player->ApplyRate();
    }
    m_player->Redraw();
    InvalidateAll();
}

bool QVPlayerPopupSlider::MouseDown(uint32_t)
{
    const uint32_t part = HitTest(g_mousePoint.x, g_mousePoint.y);
    switch (part) {
    case kQVPlayerPopupPartVolumeWhole:
    case kQVPlayerPopupPartVolumeWell:
    case kQVPlayerPopupPartRateTrack:
    case kQVPlayerPopupPartRateWhole:
        // A press beside the knob jumps to that value but leaves m_dragPart alone, so it doesn't
        // begin a drag.
        TakeValue(g_mousePoint.x, g_mousePoint.y);
        break;
    case kQVPlayerPopupPartVolumeKnob:
    case kQVPlayerPopupPartRateKnob:
        // Taking the knob changes no value yet; the first MouseMove does.
        m_dragPart = int32_t(part);
        break;
    default:
        // A press off the volume slider closes it.
        if (m_kind == QVPlayerPopupKind::Volume) QVPlayerPopupCloseVolume();
        break;
    }
    return true;
}

bool QVPlayerPopupSlider::MouseMove(int32_t x, int32_t y)
{
    if (m_dragPart == kQVPlayerPopupPartVolumeKnob || m_dragPart == kQVPlayerPopupPartRateKnob)
        TakeValue(x, y);
    return true;
}

bool QVPlayerPopupSlider::MouseUp(uint32_t, bool)
{
    // The rate has already been applied during the drag, so the message is sent on release and not
    // for every step.
    if (m_kind == QVPlayerPopupKind::Rate && m_dragPart != -1 && m_player != nullptr)
        m_player->Timer(QVNAME("playRateChanged"), nullptr);
    m_dragPart = 0;
    return true;
}

bool QVPlayerPopupSlider::KeyDown(QVStringRef, uint32_t key)
{
    if (key != kKeyEscape) return false;
    if (QVPlayerPopup* popup = s_popups[m_kind == QVPlayerPopupKind::Rate ? 1 : 0]) popup->Close();
    return true;
}

namespace {

struct Rgb {
    float r, g, b;
};

void FillRound(QVGContext* g, float x, float y, float w, float h, float radius, Rgb color)
{
    if (w <= 0 || h <= 0) return;
    QVGContextBeginPath(g);
    QVGContextAddRoundedRectangle(g, { x, y, w, h }, radius, radius);
    QVGContextSetFillRGBA(g, color.r, color.g, color.b, 1);
    QVGContextFill(g);
}

// The track or well as a layer with a faint shadow the angle and distance
// place.
void ShadowedWell(QVGContext* g, const QVGRectangle& rect, int32_t distance)
{
    QVGLayerEffects effects = {};
    effects.drop_shadow.color = QVGColorMakeWithComponents(0, 0, 0, 0x38 / 255.0f);
    effects.drop_shadow.blend_mode = kQVGBlendModeSourceOver;
    // The angle is in radians, about 235 degrees, so both offsets are negative. Distance 8 gives
    // -5 and -7 after rounding; distance 1 gives -1 and -1.
    const double angle = 4.10152;
    effects.drop_shadow.x_offset = float(std::floor(std::cos(angle) * distance + 0.5));
    effects.drop_shadow.y_offset = float(std::floor(std::sin(angle) * distance + 0.5));
    effects.has_drop_shadow = 1;
    // The layer is left open for the caller, who draws the well into it and must then call
    // QVGContextEndLayer.
    QVGContextBeginLayerWithEffects(g, rect, &effects);
}

void Knob(QVGContext* g, const QVRectangle& k)
{
    const float offsets[3] = { 0, 0.5f, 1 };
    const float grey = 0xB7 / 255.0f;
    const QVGColor colors[3] = { QVGColorMakeWithComponents(grey, grey, grey, 1),
        QVGColorMakeWithComponents(1, 1, 1, 1), QVGColorMakeWithComponents(grey, grey, grey, 1) };
    // Both pointers start null so that the releases below never see an unset value when a create
    // fails or is skipped. In that case no knob is drawn.
    QVGGradientStops* stops = nullptr;
    QVGPaint* paint = nullptr;
    const float cx = k.x + k.width / 2.0f;
    if (QVGGradientStopsCreate(offsets, colors, 3, stops)
        && QVGLinearGradientPaintCreate({ cx, float(k.y + k.height) }, { cx, float(k.y) }, stops,
            kQVGGradientSpreadPad, QVGAffineTransformMakeIdentity(), paint)) {
        QVGContextSetFillPaint(g, paint);
        QVGContextBeginPath(g);
        QVGContextAddEllipse(g, { k.x + k.width * 0.5f, k.y + k.height * 0.5f },
            { 0.7f * k.width, 0.7f * k.height }, 0);
        QVGContextFill(g);
    }
    QVGPaintRelease(paint);
    QVGGradientStopsRelease(stops);
}

} // namespace

void QVPlayerPopupSlider::Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite)
{
    if (m_player == nullptr) return;
    QVGContext* g = nullptr;
    if (!context.LockGContext(g)) return;
    QVGContextSave(g);
    QVGContextSetShouldAntialias(g, true);
    const QVRectangle p = m_rect;
    uint32_t position = 0;
    const QVColor hilite_color = m_player->GetColorSlot(kQVColorSlotHilite, position)
            && m_player->GetColors() != nullptr
        ? m_player->GetColors()[position]
        : g_properties.hilite_color;
    // Maps a 16-bit channel to 0 to 1 through an integer division: 65535 / 255 is 257, giving 1.0,
    // and 0x8080 gives 129 / 257, about 0.5.
    auto channel = [](uint16_t value) { return float(value / 255) / 257.0f; };
    const Rgb hilite = { channel(hilite_color.red), channel(hilite_color.green),
        channel(hilite_color.blue) };
    const float grey = 56 / 255.0f;
    const uint16_t loudness = m_player->GetLoudnessValue();
    const double rate = m_player->GetPlayRate();
    // This background path is shared by both branches. Each must fill it before calling FillRound,
    // which begins a new path.
    QVGContextBeginPath(g);
    QVGContextAddRectangle(g, { float(p.x), float(p.y), float(p.width), float(p.height) });
    if (m_kind == QVPlayerPopupKind::Rate) {
        QVGContextSetFillRGBA(g, hilite.r, hilite.g, hilite.b, 1);
        QVGContextFill(g);
        const QVRectangle t = QVPlayerPopupPartRect(m_kind, p, kQVPlayerPopupPartRateTrack, 0, 0);
        ShadowedWell(g, { float(t.x), float(t.y), float(t.width), float(t.height) },
            std::max(t.width / 5, 1));
        FillRound(g, t.x, t.y, t.width, t.height, 30, { 0, 0, 0 });
        FillRound(g, t.x + 1.0f, t.y + t.height - 2.0f, t.width - 2.0f, 2, 10, { grey, grey, grey });
        QVGContextEndLayer(g);
        Knob(g, QVPlayerPopupPartRect(m_kind, p, kQVPlayerPopupPartRateKnob, 0, rate));
    } else {
        const float bar = 0x2222 / 65535.0f;
        QVGContextSetFillRGBA(g, bar, bar, bar, 1);
        QVGContextFill(g);
        const QVRectangle w = QVPlayerPopupPartRect(m_kind, p, kQVPlayerPopupPartVolumeWell, loudness, 0);
        ShadowedWell(g, { float(w.x), float(w.y), 5, float(w.height) }, 1);
        FillRound(g, w.x, w.y, 5, w.height, 30, { 0, 0, 0 });
        FillRound(g, w.x + 3.0f, w.y + 1.0f, 2, w.height - 2.0f, 10, { grey, grey, grey });
        QVGContextEndLayer(g);
        // Fill and knob come after the layer has ended, so they take no part in its shadow, and
        // the knob is drawn last to cover the fill's top.
        const QVRectangle f = QVPlayerPopupPartRect(m_kind, p, kQVPlayerPopupPartVolumeFill, loudness, 0);
        FillRound(g, f.x + 1.0f, f.y, f.width - 2.0f, f.height, 30, hilite);
        Knob(g, QVPlayerPopupPartRect(m_kind, p, kQVPlayerPopupPartVolumeKnob, loudness, 0));
    }
    QVGContextRestore(g);
    context.UnlockGContext(g);
}

// -- The popup stacks.

QVPlayerPopup::QVPlayerPopup(QVPlayerPopupKind kind)
{
    SetNameFromCString(kind == QVPlayerPopupKind::Rate ? "Player Rate" : "Player Volume");
    m_stateFlags |= kQVObjectStateMessagesBlocked;
    auto* card = new (std::nothrow) QVCard;
    if (card == nullptr) return;
    card->SetIdValue(NewObjectId());
    card->SetParent(this);
    AppendCard(card);
    SetCurrentCard(card);
    m_slider = new (std::nothrow) QVPlayerPopupSlider(kind);
    if (m_slider == nullptr) return;
    m_slider->SetIdValue(NewObjectId());
    m_slider->SetParent(this);
    m_slider->SetFlagOff(kQVObjectFlagShowBorder);
    AddControl(m_slider);
    card->AppendReference(m_slider->GetId());
}

void QVPlayerPopup::Close()
{
    QVStack::Close();
    if (g_activeMenu.GetObject() == this) g_activeMenu.SetObject(nullptr);
    // The slider still holds the last player served, which is how the popup finds whose
    // volume-open state to clear.
    QVPlayer* player = m_slider != nullptr ? m_slider->GetPlayer() : nullptr;
    if (player != nullptr && (player->GetControllerState() & kQVPlayerControllerVolumeOpen) != 0) {
        player->ClearControllerState(kQVPlayerControllerVolumeOpen);
        player->Redraw();
    }
}

void QVPlayerPopup::OpenForPlayer(QVPlayer& player)
{
    if (m_slider == nullptr) return;
    QVRectangle r = player.GetRect();
    if ((player.GetFlags() & kQVObjectFlagShowBorder) != 0)
        r = QVUtilRectangleInset(r, player.GetBorderWidthValue());
    const bool rate = m_slider->GetKind() == QVPlayerPopupKind::Rate;
    // The rate popup sits in the bottom right corner of the area inside the border. The volume
    // popup is at the left and ends 27 pixels above the bottom: in an area 200 high from y 0 it
    // spans y 93 to 172.
    const QVRectangle local = rate ? QVRectangle { int16_t(r.x + r.width - 52),
                                         int16_t(r.y + r.height - 26), 52, 26 }
                                   : QVRectangle { r.x, int16_t(r.y + r.height - 107), 26, 80 };
    // The stack's rectangle is its window's on the screen.
    QVRectangle screen = local;
    if (QVStack* stack = QVStackOf(player)) {
        screen.x = int16_t(screen.x + stack->GetRect().x);
        screen.y = int16_t(screen.y + stack->GetRect().y);
    }
    m_slider->SetPlayer(&player);
    // The slider and card start at 0, 0 because they are placed within the popup's own window, not
    // on the screen. Player and rectangles are set before opening, since Draw paints nothing
    // without a player.
    m_slider->SetRectValue({ 0, 0, screen.width, screen.height });
    if (GetCurrentCard() != nullptr) GetCurrentCard()->SetRectValue({ 0, 0, screen.width, screen.height });
    g_activeMenu.SetObject(this);
    OpenInMode(screen, kQVStackModePopup, nullptr, 1, 0);
}

QVPlayerPopup* QVPlayerPopupGet(QVPlayerPopupKind kind)
{
    QVPlayerPopup*& slot = s_popups[kind == QVPlayerPopupKind::Rate ? 1 : 0];
    if (slot == nullptr) slot = new (std::nothrow) QVPlayerPopup(kind);
    return slot;
}

void QVPlayerPopupCloseVolume()
{
    QVPlayerPopup* popup = s_popups[0];
    if (popup != nullptr && popup->IsOpen()) popup->Close();
}

void QVPlayerPopupForgetPlayer(QVPlayer& player)
{
    for (QVPlayerPopup* popup : s_popups) {
        if (popup == nullptr || popup->GetSlider() == nullptr) continue;
        if (popup->GetSlider()->GetPlayer() != &player) continue;
        // Closing must precede clearing the pointer, or Close could not reach the player to reset
        // its volume-open state.
        if (popup->IsOpen()) popup->Close();
        popup->GetSlider()->SetPlayer(nullptr);
    }
}

void QVPlayerPopupsDelete()
{
    // The loop takes each slot by reference so that it can be nulled, which lets QVPlayerPopupGet
    // make a new popup later. Close still uses the slider's player, so that player must be alive
    // or already forgotten.
    for (QVPlayerPopup*& popup : s_popups) {
        if (popup == nullptr) continue;
        if (popup->IsOpen()) popup->Close();
        delete popup;
        popup = nullptr;
    }
}
