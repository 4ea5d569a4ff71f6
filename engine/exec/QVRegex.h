// Regular expressions of the built-in library: compiled patterns over UTF-16
// code units, a cache of the last twenty patterns keyed by the identity of
// the pattern value, and the last error as one of a fixed set of texts.
//
// Callers never free a pattern they get from the cache; its match pairs are
// overwritten by the next match with that pattern. Main thread only.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The categories of a regular-expression failure, each with its error text.
enum QVRegexCategory : uint32_t {
    kQVRegexOk = 0,
    kQVRegexInternalError = 1,
    kQVRegexBadRepeatCounts = 2,
    kQVRegexPatternError = 3,
    kQVRegexBadRepeat = 4,
    kQVRegexUnbalancedBraces = 5,
    kQVRegexUnbalancedBrackets = 6,
    kQVRegexCollation = 7,
    kQVRegexBadClass = 8,
    kQVRegexBadEscape = 9,
    kQVRegexEmptyExpression = 10,
    kQVRegexUnbalancedParentheses = 11,
    kQVRegexBadRange = 12,
    kQVRegexTooBig = 13,
    kQVRegexNoMemory = 14,
    kQVRegexBadBackReference = 15,
    kQVRegexBadArgument = 16,
    kQVRegexNoMatch = 17,
    kQVRegexCategoryCount = 18,
};

// Compile flags.
enum : uint32_t {
    kQVRegexCompileCaseless = 1,
    kQVRegexCompileMultiline = 2,
};

// Execute flags.
enum : uint32_t {
    kQVRegexExecuteNotBeginningOfLine = 4,
    kQVRegexExecuteNotEndOfLine = 8,
};

constexpr uint32_t kQVRegexPairCount = 50;
constexpr uint32_t kQVRegexCacheSize = 20;

struct QVRegexCode;
struct QVRegexMatchData;

// One compiled pattern.
struct QVRegexPattern {
    QVRegexCode* code { nullptr };
    QVRegexMatchData* matchData { nullptr };
    uint32_t captureCount { 0 };
    int32_t errorOffset { -1 };
    QVStringRef pattern { nullptr };
    uint8_t caseless { 0 };
    // (start, end) code-unit offsets: pair 0 the whole match, pair n the
    // n-th group; -1, -1 for a pair that did not take part.
    int32_t matches[kQVRegexPairCount][2] {};
};

// The cached or newly compiled pattern, or null (the error text is set).
QVRegexPattern* QVRegexCompile(QVStringRef pattern, bool case_sensitive);
// Whether the pattern matches within the range of the subject; the pairs are
// relative to the start. False for no match or an error.
bool QVRegexMatch(QVRegexPattern* pattern, QVStringRef subject, uint32_t start, uint32_t length);
// The same over code units the caller holds.
bool QVRegexMatchChars(QVRegexPattern* pattern, const QVChar* units, uint32_t length);
// The last error text (a new reference), empty when there is none.
QVStringRef QVRegexGetError();
// Frees every cache entry (and forgets the error text).
void QVRegexClearCache();
// The pattern in cache slot index, or null; for tests.
const QVRegexPattern* QVRegexPeekCacheSlot(uint32_t index);

// The low-level steps: 0 or a category number.
uint32_t QVRegexCompilePattern(QVRegexPattern& x_record, QVStringRef pattern, uint32_t flags);
uint32_t QVRegexExecute(QVRegexPattern& x_record, const QVChar* subject, uint32_t length,
    uint32_t pair_count, int32_t (*r_pairs)[2], uint32_t flags);
void QVRegexSetErrorText(uint32_t category);
// The text of a category, lent.
const char* QVRegexCategoryText(uint32_t category);
// Frees a record that is not in the cache.
void QVRegexPatternFree(QVRegexPattern* record);

// The wildcard match over native bytes: "*", "?" and bracketed sets with
// "!" and ranges; a caseless match folds the ASCII letters outside sets only.
bool QVWildcardMatchNative(const QVNativeChar* subject, uint32_t subject_length,
    const QVNativeChar* pattern, uint32_t pattern_length, bool case_sensitive);
