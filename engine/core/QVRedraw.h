// The screen lock: a count that "lock screen" and "the lockscreen" raise
// and lower. While it is above 0 the stacks keep their changes for one
// redraw at the end; "lock screen for visual effect" also keeps the area
// the next effects play over. The count never goes below 0 and stops at
// its maximum instead of wrapping.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

void QVRedrawLockScreen();
// Lowers the count; at 0 the pending redraw is requested.
void QVRedrawUnlockScreen();
// Lowers the count; when it reaches 0 the queued visual effects play over
// the saved effect area (through the player the library installs) and the
// pending redraw is requested.
void QVRedrawUnlockScreenWithEffects();
// Sets the count to 0 and requests the pending redraw.
void QVRedrawForceUnlockScreen();
bool QVRedrawIsScreenLocked();
// Asks the main loop's next pass to paint what the stacks marked.
void QVRedrawMarkPending();
uint16_t QVRedrawGetScreenLockCount();

// The area "lock screen for visual effect" keeps for the effects played at
// the unlock.
void QVRedrawSetEffectRect(const QVRectangle& rect);
QVRectangle QVRedrawGetEffectRect();

// Plays (and empties) the queued visual effects over the area.
typedef void (*QVRedrawEffectsPlayer)(const QVRectangle& rect);
void QVRedrawSetEffectsPlayer(QVRedrawEffectsPlayer player);
