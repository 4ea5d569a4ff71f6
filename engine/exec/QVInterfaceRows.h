// The interface rows of the global property table that the library holds
// (the cursors, the window bounding rectangle, the backdrop, the record
// format), and the cursor lookup they and the tools share.
#pragma once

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

// Gives the rows their accessors, once.
void QVInterfaceRowsBind();
