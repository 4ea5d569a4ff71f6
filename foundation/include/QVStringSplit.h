/* Cutting strings at delimiters, and wildcard matching with "*", "?" and
 * bracketed classes. Not finding a delimiter is not a failure; allocation
 * failures leave the out-of-memory error pending. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Elements under the indexes 1, 2, 3 ...; with a key delimiter, each element
 * is cut at its first key delimiter into a key (case-sensitive) and a value. */
QV_API bool QVStringSplit(QVStringRef string, QVStringRef element_delimiter,
                          QVStringRef key_delimiter, QVStringCompareOption options,
                          QVArrayRef* r_array);
QV_API bool QVStringSplitByDelimiter(QVStringRef string, QVStringRef delimiter,
                                     QVStringCompareOption options, QVProperListRef* r_list);
/* Head and tail around the first occurrence of the character (dropped). */
QV_API bool QVStringDivideAtChar(QVStringRef string, QVCodepoint codepoint,
                                 QVStringCompareOption options, QVStringRef* r_head,
                                 QVStringRef* r_tail);
/* Head (0, index) and the text after the code unit at index. */
QV_API bool QVStringDivideAtIndex(QVStringRef string, uint32_t index, QVStringRef* r_head,
                                  QVStringRef* r_tail);
/* One range per chunk between delimiters, in a new array (QVMemoryDeleteArray). */
QV_API bool QVStringBreakIntoChunks(QVStringRef string, QVChar delimiter,
                                    QVStringCompareOption options, QVRange** r_ranges,
                                    uint32_t* r_count);
/* Whether the text of the range matches the whole pattern. */
QV_API bool QVStringWildcardMatch(QVStringRef string, QVRange range, QVStringRef pattern,
                                  QVStringCompareOption options);

/* The rules of a wildcard match over bytes. */
enum {
    /* The ASCII letters A to Z compare as lower case (set members compare exactly). */
    kQVWildcardCaseless = 1u << 0,
    /* Only "*" is special: "?" and "[" are ordinary characters. */
    kQVWildcardStarsOnly = 1u << 1,
    /* A "*" that is not last takes no NUL byte, and what follows it does not
     * start at one. */
    kQVWildcardStarStopsAtNul = 1u << 2,
};

/* Whether the subject bytes match the whole pattern: "*" takes any run of
 * bytes, "?" any one byte, and "[...]" a set ("!" first negates it; x-y is a
 * range; a "]" first is a member; a set with no closing "]" never matches).
 * There is no escape character. One pass, going back only to the last "*":
 * the time is at most the product of the two lengths. */
QV_API bool QVWildcardMatchBytes(const uint8_t* subject, uint32_t subject_length,
    const uint8_t* pattern, uint32_t pattern_length, uint32_t flags);

QV_EXTERN_C_END
