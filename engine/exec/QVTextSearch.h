// Text searching, matching and filtering: the regular-expression functions
// "matchtext", "matchchunk" and "replacetext", the "filter" command on lines
// and items, and "merge". Each takes the running context first; on failure
// it records the error number given (or sets the status to error without
// one) and leaves no result.
#pragma once

#include "QVErrorNumbers.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <vector>

// Whether the pattern matches the text; each slot i (0-based) is given the
// text of capture group i + 1 (the 50th the whole match, then from group 1
// again), empty when the group took no part. The slots are left null when
// there is no match.
void QVTextMatchText(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVValueRef* r_slots, uint32_t slot_count, bool& r_matched);
// As QVTextMatchText, the slots in pairs: the character positions (from 1)
// of each group's first and last character, empty for a group that took no
// part; a last odd slot is empty.
void QVTextMatchChunk(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVValueRef* r_slots, uint32_t slot_count, bool& r_matched);
// Each non-empty match replaced by the replacement, taken literally; a
// pattern starting with "^" replaces once.
void QVTextReplaceText(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVStringRef replacement, QVStringRef& r_string);

enum class QVTextFilterKind : uint8_t { Wildcard, Regex };
enum class QVTextFilterChunk : uint8_t { Lines, Items };
enum class QVTextFilterMode : uint8_t { Keep, Drop };

// The lines or items of the text that match (or, dropping, that do not),
// joined by the delimiter.
void QVTextFilter(QVExecContext& context, QVStringRef text, QVStringRef pattern,
    QVTextFilterKind kind, QVTextFilterChunk chunk, QVTextFilterMode mode, QVStringRef& r_string);

// The number of the first chunk after the skipped ones that contains the
// sought text (equals it, with "wholematches"), counted after the skipped
// ones; 0 when none. The chunk type is that of the offset functions (61 line
// to 71 byte); for bytes both values are data.
bool QVTextChunkOffset(QVExecContext& context, QVValueRef sought, QVValueRef searched,
    uint32_t skip, uint32_t chunk_type, uint32_t& r_offset);

// The pieces between occurrences of the character (or the delimiter),
// compared exactly, in order: n occurrences give n + 1 pieces, the last
// possibly empty. The pieces are new references; false (and no pieces) when
// memory ran out.
bool QVTextSplitAtChar(QVStringRef text, QVChar character, std::vector<QVStringRef>& r_pieces);
bool QVTextSplitAtString(
    QVStringRef text, QVStringRef delimiter, std::vector<QVStringRef>& r_pieces);

// The text with each "[[expression]]" and "<?statements?>" block replaced by
// its value; a block that fails stays as written.
void QVTextMerge(QVExecContext& context, QVStringRef text, QVStringRef& r_string);
