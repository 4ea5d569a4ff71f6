// The paint tools' settings (the global rows of the pen and brush patterns
// and the shape options) and "reset paint".
#pragma once

class QVExecContext;

// Puts the paint tools' settings back to the painting defaults: brush 8,
// spray 34, eraser 2, line size 1, grid size 8, four polygon sides, 16
// slices, one copy's spacing, nothing filled, centred, gridded, multiple or
// round-ended, no patterns, the pen black and the brush white.
void QVInterfaceResetPaint(QVExecContext& context);

// Gives the rows their accessors, once.
void QVPaintSettingsBind();
