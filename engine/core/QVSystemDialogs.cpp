// The colour chooser's custom colours, kept here until a platform installs
// its own.

#include "QVSystemDialogs.h"

namespace {

// Reaches the dialogs through a replaceable table of functions; the built-in table keeps the
// custom colours in memory and has null for both dialogs, so a caller must test those entries
// first.
QVColor s_colors[16] = {};

void GetKept(QVColor r_colors[16])
{
    for (int index = 0; index < 16; index++) r_colors[index] = s_colors[index];
}

void SetKept(const QVColor colors[16])
{
    for (int index = 0; index < 16; index++) {
        s_colors[index] = {};
        // Channels arrive with 16 bits and are kept with 8: 0xFFFF becomes 255.
        s_colors[index].red = uint16_t(colors[index].red >> 8);
        s_colors[index].green = uint16_t(colors[index].green >> 8);
        s_colors[index].blue = uint16_t(colors[index].blue >> 8);
    }
}

const QVSystemDialogServices kKept = { GetKept, SetKept, nullptr, nullptr };
const QVSystemDialogServices* s_services = &kKept;

} // namespace

void QVSystemDialogServicesInstall(const QVSystemDialogServices* services)
{
    // Only the pointer is kept, so the table must outlive its use.
    s_services = services != nullptr ? services : &kKept;
}

const QVSystemDialogServices& QVSystemDialogServicesGet()
{
    return *s_services;
}
