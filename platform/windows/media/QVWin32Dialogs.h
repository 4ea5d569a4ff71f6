// The system's standard dialogs: the filters of the file dialogs (from a
// pattern list or from typed entries) and the description of a chosen
// type, and the colour chooser with its sixteen custom colours. On the
// headless desktop the colour chooser takes the next queued dialog reply
// ("r,g,b" of 8-bit channels); with none queued it is cancelled, and the
// standard error says so.
#pragma once

#include "QVColor.h"

#include "QVBase.h"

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

// Flags of the file dialogs.
enum : uint32_t {
    kQVWin32FileDialogSheet = 1, // no meaning here
    kQVWin32FileDialogPlural = 2,
    kQVWin32FileDialogTypeName = 4, // the result text is the chosen type's description
    kQVWin32FileDialogSave = 8,
    kQVWin32FileDialogFolder = 0x10,
};
// The file dialogs: the prompt is the window's title (the title is not
// shown). The initial path picks the folder the dialog opens in and, for a
// save dialog, the name it offers. The chosen paths (engine form, several
// joined by line feeds) come back as a new reference; with the type-name
// flag the result text is the chosen type's description. A cancel or a
// failure gives no paths, "Cancel" as the result text and the failure's
// number (0 on success).
uint32_t QVWin32ShowFileDialog(QVStringRef title, QVStringRef prompt, QVStringRef patterns,
    QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result);
uint32_t QVWin32ShowSaveFileDialog(QVStringRef title, QVStringRef prompt, QVStringRef patterns,
    QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result);
uint32_t QVWin32ShowFileDialogWithTypes(QVStringRef title, QVStringRef prompt, const QVStringRef* types,
    uint32_t type_count, QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result);
uint32_t QVWin32ShowSaveFileDialogWithTypes(QVStringRef title, QVStringRef prompt, const QVStringRef* types,
    uint32_t type_count, QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result);
uint32_t QVWin32ShowFolderDialog(QVStringRef title, QVStringRef prompt, QVStringRef initial, uint32_t flags,
    QVStringRef& r_path, QVStringRef& r_result);

// Shows the colour chooser owned by the parent window; the chosen flag is
// clear for a cancel. Channels are 16-bit, the dialog's 8-bit values times
// 257.
bool QVWin32ShowColorDialog(
    const char16_t* prompt, const QVColor& initial, bool& r_chosen, QVColor& r_color);
// The sixteen custom colours, each channel the 8-bit value (0 to 255).
void QVWin32GetCustomColors(QVColor r_colors[16], uint32_t& r_count);
// Keeps the high byte of each 16-bit channel of the sixteen colours.
void QVWin32SetCustomColors(const QVColor colors[16]);
// Makes the headless colour chooser and file dialogs answer from the
// dialog replies, and gives the library the custom colours and the dialogs.
// A file dialog's reply is its chosen paths, one a line in native form (a
// relative one is in the dialog's folder), after an optional first line of
// digits only that picks the type (1-based); an empty reply, or none
// queued, cancels.
void QVWin32DialogsInstall();
