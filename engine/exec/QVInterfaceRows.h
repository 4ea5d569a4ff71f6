// The interface rows of the global property table that the library holds
// (the cursors, the window bounding rectangle, the backdrop, the record
// format), and the cursor lookup they and the tools share.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

class QVExecContext;

// Whether the busy cursor moves on to its next frame at a lookup.
enum class QVCursorAnimation : uint8_t { Still, Animate };

// The cursor shown for a cursor id: ids 0 to 28 the standard cursors (the
// busy one, 6, one of its eight frames 16 to 23 in turn when animated), a
// larger id the image of that id as the running object sees it, else 29 the
// extra standard cursor; error 451 for any other id.
bool QVInterfaceLookupCursor(
    QVExecContext& context, uint32_t id, QVCursorAnimation animation, uint32_t& r_shown);

// The window bounding rectangle a script set (false before one was: the
// main display's working area stands for it), and a test control that sets
// it as a script would (null: as if never set).
bool QVInterfaceGetSetWindowBoundingRect(QVRectangle& r_rect);
void QVInterfaceSetWindowBoundingRectForTesting(const QVRectangle* rect);

// Gives the rows their accessors, once.
void QVInterfaceRowsBind();
