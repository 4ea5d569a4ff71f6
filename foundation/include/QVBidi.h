/* Bidirectional levels: the resolved embedding level of every UTF-16 code
 * unit of one paragraph, by the Unicode Bidirectional Algorithm with
 * directional isolates (explicit, weak, neutral and implicit rules; bracket
 * pairs are not treated), and the first-strong-character test on its own.
 * Reordering by level is left to the caller.
 *
 * Ownership: the levels array is new and belongs to the caller, who frees it
 * with QVMemoryDeleteArray. Reading the string may convert its storage to
 * UTF-16 in place. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Levels for the paragraph level 0 (left to right), 1 (right to left) or -1
 * (1 when QVBidiFirstStrongIsRightToLeft from index 0, else 0); a level above
 * 1 counts as 1. r_count receives the string's length in code units; an empty
 * string gives no array (null) and a count of 0. False only when memory ran
 * out (the error is pending and nothing is handed out). */
QV_API bool QVBidiComputeLevels(
    QVStringRef string, int32_t paragraph_level, uint8_t** r_levels, uint32_t* r_count);

/* True when the first strong character at or after the index, not counting
 * characters inside isolates, is right to left (R or AL); false when it is L,
 * when there is none, or when memory ran out converting the text. */
QV_API bool QVBidiFirstStrongIsRightToLeft(QVStringRef string, uint32_t start);

QV_EXTERN_C_END
