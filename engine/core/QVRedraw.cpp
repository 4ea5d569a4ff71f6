// The screen lock count and the saved effect area.

#include "QVRedraw.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"

namespace {

// Counts nested screen locks in g_screenLock; when an unlock leaves it at 0, a flag in
// g_pendingWork asks for the redraw, and nothing is painted here. The effect area and player are
// set beforehand for the unlock that plays effects.
QVRectangle s_effectRect { 0, 0, 0, 0 };
QVRedrawEffectsPlayer s_effectsPlayer = nullptr;

// The main loop's next pass paints what the stacks marked meanwhile.
void RequestPendingRedraw()
{
    QVRedrawMarkPending();
}

} // namespace

void QVRedrawLockScreen()
{
    if (g_screenLock < UINT16_MAX) g_screenLock++;
}

void QVRedrawUnlockScreen()
{
    if (g_screenLock > 0) g_screenLock--;
    // An unlock without a matching lock also gets here and requests a redraw.
    if (g_screenLock == 0) RequestPendingRedraw();
}

void QVRedrawUnlockScreenWithEffects()
{
    if (g_screenLock > 0) g_screenLock--;
    if (g_screenLock != 0) return;
    // Runs with the count already 0 and before the redraw is requested; without a player only the
    // redraw follows.
    if (s_effectsPlayer != nullptr) s_effectsPlayer(s_effectRect);
    RequestPendingRedraw();
}

void QVRedrawForceUnlockScreen()
{
    g_screenLock = 0;
    RequestPendingRedraw();
}

void QVRedrawMarkPending()
{
    g_pendingWork |= kQVPendingWorkRedraw;
}

bool QVRedrawIsScreenLocked()
{
    return g_screenLock != 0;
}

uint16_t QVRedrawGetScreenLockCount()
{
    return g_screenLock;
}

void QVRedrawSetEffectRect(const QVRectangle& rect)
{
    s_effectRect = rect;
}

QVRectangle QVRedrawGetEffectRect()
{
    return s_effectRect;
}

void QVRedrawSetEffectsPlayer(QVRedrawEffectsPlayer player)
{
    s_effectsPlayer = player;
}
