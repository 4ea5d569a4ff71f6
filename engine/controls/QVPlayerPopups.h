// The controller bar's two sliders: the volume slider that drops up from
// the volume button and the rate slider that covers the step buttons (a
// Shift-click on one of them). Each is a stack made in code, "Player Volume"
// or "Player Rate", made on first use and kept for every player after; it
// serves one player at a time, opens as a popup window and writes the value
// straight into the player. The stack's card holds one slider control that
// draws the slider and takes the mouse and Escape.
#pragma once

#include "QVControl.h"
#include "QVStack.h"

#include <stdint.h>

class QVPlayer;

enum class QVPlayerPopupKind : uint8_t { Volume, Rate };

// The parts a slider's hit test answers.
enum : uint32_t {
    kQVPlayerPopupPartVolumeWhole = 2,
    kQVPlayerPopupPartVolumeWell = 3,
    kQVPlayerPopupPartVolumeKnob = 4,
    kQVPlayerPopupPartRateTrack = 5,
    kQVPlayerPopupPartRateWhole = 6,
    kQVPlayerPopupPartRateKnob = 7,
    kQVPlayerPopupPartVolumeFill = 16,
};

// The sliders' geometry for the popup's rectangle (its own coordinates).
QVRectangle QVPlayerPopupPartRect(
    QVPlayerPopupKind kind, const QVRectangle& popup, uint32_t part, uint16_t loudness, double rate);
// The loudness for a mouse y over the volume well (0 to 100), and the rate
// for a mouse x along the rate track (-3 to 3).
uint16_t QVPlayerPopupLoudnessAt(const QVRectangle& popup, int32_t y);
double QVPlayerPopupRateAt(const QVRectangle& popup, int32_t x);

class QVPlayerPopupSlider : public QVControl {
public:
    explicit QVPlayerPopupSlider(QVPlayerPopupKind kind)
        : m_kind(kind)
    {
    }
    QVPlayerPopupKind GetKind() const { return m_kind; }
    void SetPlayer(QVPlayer* player) { m_player = player; }
    QVPlayer* GetPlayer() const { return m_player; }
    uint32_t HitTest(int32_t x, int32_t y) const;
    int32_t GetDragPart() const { return m_dragPart; }

    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool MouseDown(uint32_t button) override;
    bool MouseMove(int32_t x, int32_t y) override;
    bool MouseUp(uint32_t button, bool release) override;
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;

private:
    void TakeValue(int32_t x, int32_t y);

    QVPlayerPopupKind m_kind;
    QVPlayer* m_player { nullptr };
    // The rate slider starts at -1: no press on its knob yet.
    int32_t m_dragPart { m_kind == QVPlayerPopupKind::Rate ? -1 : 0 };
};

class QVPlayerPopup : public QVStack {
public:
    explicit QVPlayerPopup(QVPlayerPopupKind kind);
    void Close() override;
    // Opens the popup for the player, over its controller bar.
    void OpenForPlayer(QVPlayer& player);
    QVPlayerPopupSlider* GetSlider() const { return m_slider; }

private:
    QVPlayerPopupSlider* m_slider { nullptr };
};

// The popups of the kind, made on first use; null when they cannot be made.
QVPlayerPopup* QVPlayerPopupGet(QVPlayerPopupKind kind);
// Closes the volume popup (a player's close does so, whatever player it
// serves), and forgets a player that goes.
void QVPlayerPopupCloseVolume();
void QVPlayerPopupForgetPlayer(QVPlayer& player);
// Closes and deletes both popups (the next use makes them again).
void QVPlayerPopupsDelete();
