// The headless screen's dialog replies. Without a window system no one
// answers a dialog stack, so a stack opened modally or as a sheet takes the
// next queued reply as its dialog data and closes after its open messages;
// with none queued it closes at once with the data as it stands (and the
// standard error names it), so a run never waits for a reply; the dialog
// then answers as cancelled.
//
// The queue starts with the lines of the file named by QV_HEADLESS_REPLIES
// (UTF-8, one reply a line, with the escapes "\n", "\0" and "\\"); tests
// fill it directly.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// Appends a reply (retained).
bool QVDialogRepliesPush(QVStringRef reply);
// True when a reply is queued.
bool QVDialogRepliesPending();
// The next reply, a new reference; false when none is queued.
bool QVDialogRepliesTake(QVStringRef& r_reply);
void QVDialogRepliesClear();
// Queues the replies of the text: one a line (LF or CR LF), escapes undone.
bool QVDialogRepliesLoadText(const char* text, uint32_t length);

// Run by a stack opened modally or as a sheet once its open messages are
// sent: the dialog data takes the next reply, or the stack's name goes to
// the standard error; the caller then closes the stack.
void QVDialogRepliesAnswerStack(QVStringRef stack_name);
// How many dialog stacks closed unanswered so far: a dialog compares it
// before and after its stack ran to learn that no one answered (it then
// counts as cancelled).
uint32_t QVDialogRepliesUnansweredCount();
