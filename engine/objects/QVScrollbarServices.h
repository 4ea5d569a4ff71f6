// What controls with embedded scrollbars (groups, later fields) ask of the
// scrollbar class, which is built above the object tree: it fills the table
// when it is installed. Until then no scrollbar is made, so a group keeps
// its scrollbar flags without a scrollbar to show, and the value calls do
// nothing.
#pragma once

#include <stdint.h>

class QVControl;

// Which edge an embedded scrollbar runs along.
enum class QVScrollbarAxis : uint8_t { Horizontal, Vertical };

struct QVScrollbarServices {
    // A new scrollbar for the control along the axis, a copy of the engine's
    // template scrollbar with traversalOn cleared and the control's threeD
    // and disabled flags; the caller owns it. Null when none can be made.
    QVControl* (*create_embedded)(QVControl& owner, QVScrollbarAxis axis);
    // The thumb's position, and all of its values: position, thumb size,
    // line increment and end value.
    void (*set_thumb_position)(QVControl& scrollbar, double position);
    void (*set_values)(QVControl& scrollbar, double position, double thumb_size, double line_increment,
        double end_value);
    // Where the scrollbar's thumb is now.
    double (*get_thumb_position)(const QVControl& scrollbar);
    // A copy of an embedded scrollbar for the owner's copy, with the
    // owner's threeD, opaque and disabled flags; null when none can be made.
    QVControl* (*copy_embedded)(QVControl& owner, const QVControl& scrollbar);
    // A scrollbar read from the owner's record becomes its embedded one:
    // the owner's, with its disabled flag, and brought up to date.
    void (*adopt_loaded)(QVControl& owner, QVControl& scrollbar);
};

// Fills the table; a zeroed table empties it again.
void QVScrollbarServicesInstall(const QVScrollbarServices& services);
const QVScrollbarServices& QVScrollbarServicesGet();
