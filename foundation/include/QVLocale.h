/* Locales and the break iterators of sentence and true-word chunks.
 *
 * A locale is a plain reference-counted object (not a value) over an ICU
 * locale. It creates each kind of ICU break iterator once, on first use, and
 * lends it to callers through a cheap wrapper that holds the text set on it.
 * Every wrapper of one locale and kind shares that locale's iterator, so
 * setting text through one changes what the others see: use one at a time.
 *
 * Ownership: Create functions hand out a locale with one reference, released
 * with QVLocaleRelease; a wrapper is released with QVBreakIteratorRelease and
 * keeps its locale alive until then. Get functions lend; Copy functions give a
 * new string reference.
 *
 * Failure: allocation failure returns false with the out-of-memory error
 * pending. A failure that ICU reports returns false without a pending error.
 * Iterator queries report the end of the text with -1. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* The break iterator kinds, numbered as ICU's break iterator types. */
typedef uint32_t QVBreakIteratorKind;
enum {
    kQVBreakIteratorKindCharacter = 0,
    kQVBreakIteratorKindWord = 1,
    kQVBreakIteratorKindLine = 2,
    kQVBreakIteratorKindSentence = 3,
    kQVBreakIteratorKindTitle = 4,
};

/* Line and character orientations, numbered as ICU's layout types. */
typedef uint32_t QVLocaleOrientation;
enum {
    kQVLocaleOrientationLeftToRight = 0,
    kQVLocaleOrientationRightToLeft = 1,
    kQVLocaleOrientationTopToBottom = 2,
    kQVLocaleOrientationBottomToTop = 3,
    kQVLocaleOrientationUnknown = 4,
};

typedef struct QVBreakIterator QVBreakIterator;

/* UTF-16 text as handed to and from ICU: a buffer of code units with a zero
 * terminator after them (allocated with QVMemoryAllocate; whoever receives it
 * frees it with QVMemoryDeallocate) and the number of units before the
 * terminator. A negative length marks an invalid text, which has no buffer. */
typedef struct QVICUString {
    QVChar* chars;
    int32_t length;
} QVICUString;

/* The locale made from "en_US" at foundation start-up; it lives until shutdown. */
QV_API extern QVLocaleRef kQVDefaultLocale;

/* A locale for the name's native characters. A name held as UTF-16 has no
 * native characters and gives ICU's default locale, unless its text is exactly
 * "en_US". */
QV_API bool QVLocaleCreateWithName(QVStringRef name, QVLocaleRef* r_locale);
/* A locale for a Windows locale identifier; false when ICU cannot map it. */
QV_API bool QVLocaleCreateWithIdentifier(uint32_t identifier, QVLocaleRef* r_locale);

QV_API QVLocaleRef QVLocaleRetain(QVLocaleRef locale);
/* Drops one reference; null is allowed. The last release frees the ICU locale,
 * the cached strings and the iterators. */
QV_API void QVLocaleRelease(QVLocaleRef locale);

/* The ICU locale identifier, for ICU's locale-sensitive calls. */
QV_API const char* QVLocaleGetICULocale(QVLocaleRef locale);

/* The full name ("en_US"), language code, country code and script code,
 * cached on the locale; no new reference. */
QV_API QVStringRef QVLocaleGetName(QVLocaleRef locale);
QV_API QVStringRef QVLocaleGetLanguage(QVLocaleRef locale);
QV_API QVStringRef QVLocaleGetCountry(QVLocaleRef locale);
QV_API QVStringRef QVLocaleGetScript(QVLocaleRef locale);

/* The locale's names in the language of the display locale; the empty string
 * when ICU has none. */
QV_API bool QVLocaleCopyDisplayName(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string);
QV_API bool QVLocaleCopyDisplayLanguage(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string);
QV_API bool QVLocaleCopyDisplayCountry(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string);
QV_API bool QVLocaleCopyDisplayScript(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string);

QV_API QVLocaleOrientation QVLocaleGetLineOrientation(QVLocaleRef locale);
QV_API QVLocaleOrientation QVLocaleGetCharacterOrientation(QVLocaleRef locale);

/* A new wrapper of the locale's iterator of the kind, with no text. A kind
 * above 4 gives a wrapper without an iterator, whose queries all report the
 * end (-1, or false). */
QV_API bool QVLocaleGetBreakIterator(
    QVLocaleRef locale, QVBreakIteratorKind kind, QVBreakIterator** r_iterator);
/* Frees the wrapper and its text (null allowed); the iterator stays with the locale. */
QV_API void QVBreakIteratorRelease(QVBreakIterator* iterator);
/* Sets a copy of the string's UTF-16 text on the iterator, which returns to
 * the start. A natively stored string is converted to UTF-16 storage in place. */
QV_API bool QVBreakIteratorSetText(QVBreakIterator* iterator, QVStringRef string);

QV_API int32_t QVBreakIteratorNext(QVBreakIterator* iterator);
/* Moves count boundaries on (back, when negative) and returns that boundary. */
QV_API int32_t QVBreakIteratorAdvance(QVBreakIterator* iterator, int32_t count);
/* Whether the offset is a boundary; the current position moves there. */
QV_API bool QVBreakIteratorIsBoundary(QVBreakIterator* iterator, int32_t offset);
QV_API int32_t QVBreakIteratorPreceding(QVBreakIterator* iterator, int32_t offset);
QV_API int32_t QVBreakIteratorFollowing(QVBreakIterator* iterator, int32_t offset);

/* The next segment after x_range that holds a letter or a decimal digit, for
 * a word iterator whose text is the string's. Set the text once, start with
 * the range (0, 0) and pass back each range returned; false at the end. */
QV_API bool QVBreakIteratorNextTrueWord(
    QVStringRef string, QVBreakIterator* iterator, QVRange* x_range);

/* Conversions between ICU texts and strings. An invalid text gives the empty
 * string. */
QV_API bool QVStringCreateWithICUString(const QVICUString* text, QVStringRef* r_string);
QV_API bool QVStringCopyToICUString(QVStringRef string, QVICUString* r_text);

QV_EXTERN_C_END
