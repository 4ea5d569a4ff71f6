// The platform's colour chooser and file and folder dialogs as the library
// reaches them: the chooser and its sixteen custom colours, and the dialogs
// for opening and saving files and for choosing folders. Without a platform
// the colours are kept here and there are no dialogs.
#pragma once

#include "QVColor.h"

#include "QVBase.h"

#include <stdint.h>

// What a file or folder dialog asks (the strings lent; any may be null).
struct QVSystemFileDialogRequest {
    enum Kind : uint32_t { kOpen, kSave, kFolder };
    Kind kind { kOpen };
    bool plural { false }; // several files may be chosen
    bool sheet { false };
    QVStringRef title { nullptr };
    QVStringRef prompt { nullptr };
    QVStringRef filter { nullptr }; // a pattern list, when there are no types
    // Type entries "description|ext,ext", one a line; they replace the filter.
    QVStringRef types { nullptr };
    QVStringRef initial { nullptr }; // engine form
};

struct QVSystemDialogServices {
    // The sixteen colours, each channel the 8-bit value (0 to 255).
    void (*get_custom_colors)(QVColor r_colors[16]);
    // Keeps the high byte of each 16-bit channel of the sixteen colours.
    void (*set_custom_colors)(const QVColor colors[16]);
    // Shows the chooser from the initial colour (16-bit channels); the
    // chosen flag is clear for a cancel. Null without a platform chooser.
    void (*show_color)(const QVColor& initial, bool& r_chosen, QVColor& r_color);
    // Shows a file or folder dialog. The chosen paths (engine form, joined
    // by line feeds) and, with types, the chosen type's description come
    // back as new references; no paths is a cancel. False only when memory
    // runs out. Null without platform dialogs.
    bool (*show_file)(const QVSystemFileDialogRequest& request, QVStringRef& r_paths, QVStringRef& r_type);
};
// Null restores the colours kept here.
void QVSystemDialogServicesInstall(const QVSystemDialogServices* services);
const QVSystemDialogServices& QVSystemDialogServicesGet();
