// The platform's colour chooser as the library reaches it: the chooser and
// its sixteen custom colours. Without a platform the colours are kept here
// and there is no chooser.
#pragma once

#include "QVColor.h"

struct QVSystemDialogServices {
    // The sixteen colours, each channel the 8-bit value (0 to 255).
    void (*get_custom_colors)(QVColor r_colors[16]);
    // Keeps the high byte of each 16-bit channel of the sixteen colours.
    void (*set_custom_colors)(const QVColor colors[16]);
    // Shows the chooser from the initial colour (16-bit channels); the
    // chosen flag is clear for a cancel. Null without a platform chooser.
    void (*show_color)(const QVColor& initial, bool& r_chosen, QVColor& r_color);
};
// Null restores the colours kept here.
void QVSystemDialogServicesInstall(const QVSystemDialogServices* services);
const QVSystemDialogServices& QVSystemDialogServicesGet();
