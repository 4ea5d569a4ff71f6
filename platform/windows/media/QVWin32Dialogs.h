// The system's standard dialogs: the filters of the file dialogs (from a
// pattern list or from typed entries) and the description of a chosen
// type, and the colour chooser with its sixteen custom colours. On the
// headless desktop the colour chooser takes the next queued dialog reply
// ("r,g,b" of 8-bit channels); with none queued it is cancelled, and the
// standard error says so.
#pragma once

#include "QVColor.h"

#include <stdint.h>

#include <string>
#include <vector>

// Description and pattern fields alternating, each ended by a NUL, the
// whole ended by an empty field. From a pattern list: descriptions and
// patterns separated by commas within a line and by line feeds between
// lines; a single pattern is its own description; none gives
// "All Files (*.*)" and "*.*".
std::u16string QVWin32FilterFromTypes(const std::u16string* list);
// From type entries "description|ext,ext": entries without a part, or with
// one empty part, are skipped; no extensions give "*.*"; none at all gives
// "All Files" and "*.*".
std::u16string QVWin32FilterFromTypeList(const std::vector<std::u16string>& entries);
// The description of the type at the 1-based index (empty for 0 or past
// the end).
std::u16string QVWin32FilterDescription(const std::u16string& filter, uint32_t index);

// Shows the colour chooser owned by the parent window; the chosen flag is
// clear for a cancel. Channels are 16-bit, the dialog's 8-bit values times
// 257.
bool QVWin32ShowColorDialog(
    const char16_t* prompt, const QVColor& initial, bool& r_chosen, QVColor& r_color);
// The sixteen custom colours, each channel the 8-bit value (0 to 255).
void QVWin32GetCustomColors(QVColor r_colors[16], uint32_t& r_count);
// Keeps the high byte of each 16-bit channel of the sixteen colours.
void QVWin32SetCustomColors(const QVColor colors[16]);
// Makes the headless colour chooser answer from the dialog replies, and
// gives the library the custom colours.
void QVWin32DialogsInstall();
