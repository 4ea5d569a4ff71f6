/* Index mapping between the units that scripts count (characters, code
 * points, true words, sentences) and the code units strings are stored in,
 * character boundaries, and the location of delimited chunks.
 *
 * Ranges are (offset, length) in the unit each function names. Mapping fails
 * only where stated; the delimited functions answer "not found" as false
 * without raising an error. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Surrogates and code points. */
QV_API bool QVStringIsValidSurrogatePair(QVStringRef string, uint32_t index);
QV_API QVCodepoint QVStringSurrogatesToCodepoint(QVChar high, QVChar low);
QV_API uint32_t QVStringCodepointToSurrogates(QVCodepoint codepoint, QVChar* r_units);
/* Alphabetic code points and decimal digits. */
QV_API bool QVStringCodepointIsWordPart(QVCodepoint codepoint);
/* UTF-16 text only: read the code point at (before) the offset and move past it. */
QV_API bool QVStringReadCodepointForward(QVStringRef string, uint32_t* x_offset,
                                         QVCodepoint* r_codepoint);
QV_API bool QVStringReadCodepointBackward(QVStringRef string, uint32_t* x_offset,
                                          QVCodepoint* r_codepoint);

/* Character (grapheme cluster) boundaries. The next and previous boundaries
 * are -1 when there is none before the end (after the start). */
QV_API bool QVStringIsGraphemeClusterBoundary(QVStringRef string, uint32_t offset);
QV_API int32_t QVStringNextGraphemeBoundary(QVStringRef string, uint32_t offset);
QV_API int32_t QVStringPreviousGraphemeBoundary(QVStringRef string, uint32_t offset);
QV_API uint32_t QVStringCountGraphemes(QVStringRef string, uint32_t start, uint32_t count);

/* Mapping. The selector counts code units (0), code points (1) or characters
 * (any other value). */
QV_API bool QVStringMapIndices(QVStringRef string, uint32_t selector, QVRange range,
                               QVRange* r_range);
QV_API bool QVStringUnmapIndices(QVStringRef string, uint32_t selector, QVRange range,
                                 QVRange* r_range);
QV_API bool QVStringMapCodepointIndices(QVStringRef string, QVRange range, QVRange* r_range);
QV_API bool QVStringUnmapCodepointIndices(QVStringRef string, QVRange range, QVRange* r_range);
QV_API bool QVStringMapGraphemeIndices(QVStringRef string, QVRange range, QVRange* r_range);
QV_API bool QVStringUnmapGraphemeIndices(QVStringRef string, QVRange range, QVRange* r_range);
QV_API bool QVStringMapTrueWordIndices(QVStringRef string, QVLocaleRef locale, QVRange range,
                                       QVRange* r_range);
QV_API bool QVStringUnmapTrueWordIndices(QVStringRef string, QVLocaleRef locale, QVRange range,
                                         QVRange* r_range);
QV_API bool QVStringMapSentenceIndices(QVStringRef string, QVLocaleRef locale, QVRange range,
                                       QVRange* r_range);
QV_API bool QVStringUnmapSentenceIndices(QVStringRef string, QVLocaleRef locale, QVRange range,
                                         QVRange* r_range);

/* The region of count delimited chunks after the skip-th delimiter of the range. */
QV_API bool QVStringForwardDelimitedRegion(QVStringRef string, QVRange range, QVStringRef delimiter,
                                           uint32_t skip, uint32_t count,
                                           QVStringCompareOption options, QVRange* r_range);
/* Which delimited chunk of the range (after skip delimiters) holds the needle's
 * first occurrence; the found, before and after ranges may be null. */
QV_API bool QVStringDelimitedOffset(QVStringRef string, QVRange range, QVStringRef needle,
                                    QVStringRef delimiter, uint32_t skip,
                                    QVStringCompareOption options, uint32_t* r_index,
                                    QVRange* r_found, QVRange* r_before, QVRange* r_after);

QV_EXTERN_C_END
