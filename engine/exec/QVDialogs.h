// The standard dialogs of "answer" and "ask" as stacks of the application:
// the request goes into the dialog data, the named dialog stack opens
// modally (or as a sheet) and the reply is read back from the dialog data.
// Replies go to "it", "Cancel" to "the result" when the dialog is cancelled.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
struct QVPropertyTarget;

// The names of the dialog kinds by type index (0 "plain" to 14 "warning").
const char* QVDialogKindName(uint32_t type);
constexpr uint32_t kQVDialogKindCount = 15;

// The text a dialog stack receives: "answer " or "ask " and the kind, then
// for each value a NUL and its text (nothing after the NUL for an absent
// value); for "ask" a value holding a NUL gives only the text before it.
enum class QVDialogVerb : uint8_t { Answer, Ask };
bool QVDialogBuildRequest(QVDialogVerb verb, const char* kind, const QVStringRef* values, uint32_t count,
    QVStringRef& r_request);

// Runs the named dialog stack with the request and gives its reply (the
// request itself when there is no such stack); false, with the status
// error, when the request or the dialog failed. For "ask" a reply of one
// NUL is a cancel.
bool QVDialogRun(QVExecContext& context, QVDialogVerb verb, const char* stack_name, const char* kind,
    bool sheet, const QVStringRef* values, uint32_t count, QVStringRef& r_reply, bool& r_cancelled);

void QVDialogAnswerMessage(QVExecContext& context, uint32_t type, QVStringRef prompt,
    const QVStringRef* buttons, uint32_t button_count, QVStringRef title, bool sheet);
void QVDialogAskQuestion(
    QVExecContext& context, uint32_t type, QVStringRef prompt, QVStringRef answer, QVStringRef title, bool sheet);
void QVDialogAskPassword(
    QVExecContext& context, bool clear, QVStringRef prompt, QVStringRef answer, QVStringRef title, bool sheet);
// The file and folder choosers run the "File Selector" stack; the types are
// one text of type lines (null for none).
void QVDialogAnswerFile(QVExecContext& context, bool plural, QVStringRef prompt, QVStringRef initial,
    QVStringRef filter, QVStringRef types, QVStringRef title, bool sheet);
void QVDialogAnswerFolder(
    QVExecContext& context, bool plural, QVStringRef prompt, QVStringRef initial, QVStringRef title, bool sheet);
void QVDialogAskFile(QVExecContext& context, QVStringRef prompt, QVStringRef initial, QVStringRef filter,
    QVStringRef types, QVStringRef title, bool sheet);
// The initial colour as "r,g,b" of 8-bit channels, or null.
void QVDialogAnswerColor(QVExecContext& context, QVStringRef initial, QVStringRef title, bool sheet);

// "colordialogcolors": the platform colour chooser's sixteen custom colours
// as lines, empty for black, else "r,g,b" of 8-bit channels; written lines
// past the sixteenth are ignored, empty or missing ones give black, and the
// first line that is not a colour ends what is taken (the entries from it
// on keep their colours).
void QVDialogGetColorDialogColors(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count, QVStringRef*& r_lines);
void QVDialogSetColorDialogColors(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t count, const QVStringRef* lines);
