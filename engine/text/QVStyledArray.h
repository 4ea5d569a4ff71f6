// Styled text as nested script arrays: a sequence of paragraphs, each with
// "style", "metadata" and a sequence of "runs", each run with "text",
// "metadata" and "style". The styledText and formattedStyledText of a field
// or chunk answer it, and styledText takes it.
#pragma once

#include "QVParagraphOwner.h"

#include "QVBase.h"
#include "QVListNode.h"

#include <stdint.h>

// The characters start to end of the ring that starts at first (a break
// counts one; 0x7FFFFFFF is the end). Formatted ends each wrapped line with
// a vertical tab; effective writes the inherited attributes too. A new
// array for the caller; false when memory runs out.
bool QVStyledArrayWrite(QVListNode* first, int32_t start, int32_t end, bool formatted,
    bool effective, QVArrayRef& r_array);

// Paragraphs built from an array, owned by the owner; null when the value
// is no sequence (or an empty one) or memory runs out. Style values of the
// wrong kind are skipped.
QVListNode* QVStyledArrayRead(QVParagraphOwner* owner, QVArrayRef array);
