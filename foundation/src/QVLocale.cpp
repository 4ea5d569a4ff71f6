// Locales over ICU locale identifiers, the break iterators each locale lends
// to the text code, true-word stepping, and conversions between strings and
// the UTF-16 texts handed to ICU.

#include "QVLocale.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVValueInternal.h"

#include <unicode/ubrk.h>
#include <unicode/uloc.h>

#include <cstring>

// Null until QVLocaleInitialize has succeeded and again after QVLocaleFinalize.
QVLocaleRef kQVDefaultLocale = nullptr;

// Sizes both per-kind arrays and bounds the check in QVLocaleGetBreakIterator. Kinds below it are
// cast to UBreakIteratorType, so their values must keep ICU's numbering.
constexpr uint32_t kQVBreakIteratorKindCount = 5;

struct QVLocale {
    // A plain counter without atomic operations, so retains and releases of one locale must not
    // run at the same time on several threads.
    int32_t references;
    char* icu_locale; // owned, zero-terminated ICU locale identifier
    // This and the three parts below start as kQVEmptyString and are replaced by GetCachedPart on
    // the first request that yields a text.
    QVStringRef name;
    QVStringRef language;
    QVStringRef country;
    QVStringRef script;
    // Opened on the first request for a kind and closed with the locale. All wrappers of one kind
    // share the iterator, including its text and position, so setting a text through one wrapper
    // moves the others too.
    UBreakIterator* iterators[kQVBreakIteratorKindCount];
    // The wrapper whose text each iterator currently holds, so that releasing
    // that wrapper can take its text back off the shared iterator.
    QVBreakIterator* text_holders[kQVBreakIteratorKindCount];
};

struct QVBreakIterator {
    UBreakIterator* iterator; // the locale's, not owned; null for an unknown kind
    // ICU keeps a pointer to the text instead of copying it, so this buffer must live for as long
    // as the iterator refers to it.
    QVICUString text; // owned copy of the text last set
    QVLocaleRef locale; // retained, so the shared iterator outlives the wrapper
    QVBreakIteratorKind kind;
};

namespace {

// Static storage, so an iterator can go on pointing at it after a wrapper's own text is freed.
const UChar kNoText[1] = { 0 };

bool CopyCString(const char* source, size_t length, char** r_copy)
{
    void* block = nullptr;
    if (!QVMemoryAllocate(length + 1, &block)) return false;
    auto copy = static_cast<char*>(block);
    memcpy(copy, source, length);
    copy[length] = '\0';
    *r_copy = copy;
    return true;
}

// A zero-terminated copy of the units (or room for them, when units is
// null) as a text for ICU, which counts code units in 32 signed bits.
bool CopyUnits(const QVChar* units, uint32_t length, QVICUString* r_text)
{
    // INT32_MAX itself is refused too, so that length + 1, which CopyDisplayPart passes to ICU as
    // the capacity, still fits in an int32_t.
    if (length >= uint32_t(INT32_MAX)) return QVErrorThrowOutOfMemory();
    void* block = nullptr;
    if (!QVMemoryAllocate((size_t(length) + 1) * sizeof(QVChar), &block)) return false;
    auto chars = static_cast<QVChar*>(block);
    if (units != nullptr) memcpy(chars, units, length * sizeof(QVChar));
    chars[length] = 0;
    *r_text = { chars, int32_t(length) };
    return true;
}

// ICU's canonical form of a locale name; null gives ICU's default locale. An
// identifier that ICU cannot read becomes the root locale.
bool MakeICULocale(const char* name, char** r_locale)
{
    if (name == nullptr) name = uloc_getDefault();
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getName(name, buffer, sizeof buffer, &status);
    // A name that exactly fills the buffer is only a warning to ICU, which U_FAILURE doesn't
    // catch, so it is tested separately. Length 0 yields the empty identifier, ICU's root locale.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) length = 0;
    return CopyCString(buffer, size_t(length), r_locale);
}

bool CreateWithICUName(const char* name, QVLocaleRef* r_locale)
{
    void* block = nullptr;
    if (!QVMemoryNew(sizeof(QVLocale), &block)) return false;
    auto locale = static_cast<QVLocale*>(block);
    // Done before any string is retained, so a failure only has the block itself to delete. The
    // iterator arrays are not set in this function; later null tests rely on QVMemoryNew returning
    // zeroed memory.
    if (!MakeICULocale(name, &locale->icu_locale)) {
        QVMemoryDelete(locale);
        return false;
    }
    locale->references = 1;
    locale->name = QVValueRetain(kQVEmptyString);
    locale->language = QVValueRetain(kQVEmptyString);
    locale->country = QVValueRetain(kQVEmptyString);
    locale->script = QVValueRetain(kQVEmptyString);
    *r_locale = locale;
    return true;
}

// Returns the cached string, making it from ICU's text on the first request.
using LocalePartGetter = int32_t (*)(const char*, char*, int32_t, UErrorCode*);

// The cache parameter refers to a field of the locale, so assigning it updates the locale. The
// result is borrowed: it lives as long as the locale keeps it, and callers must retain it to hold
// it longer.
QVStringRef GetCachedPart(QVLocaleRef locale, QVStringRef& cache, LocalePartGetter getter)
{
    // Empty doubles as "not fetched yet". A locale without the part, such as one that names no
    // script, therefore asks ICU again on each call, and a failed attempt is retried.
    if (QVStringGetLength(cache) != 0) return cache;
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = getter(locale->icu_locale, buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || length <= 0) return cache;
    QVStringRef part = nullptr;
    if (!QVStringCreateWithNativeChars(buffer, uint32_t(length), &part)) return cache;
    QVValueRelease(cache);
    cache = part;
    return cache;
}

using DisplayGetter = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

bool CopyDisplayPart(
    QVLocaleRef locale, QVLocaleRef display_locale, DisplayGetter getter, QVStringRef* r_string)
{
    // ICU reports the length first; a text it cannot give is invalid and
    // becomes the empty string.
    QVICUString text = { nullptr, -1 };
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = getter(locale->icu_locale, display_locale->icu_locale, nullptr, 0, &status);
    // With no buffer, ICU reports an overflow for a text that has any length and success for an
    // empty one. Both give a usable length.
    if (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) {
        if (!CopyUnits(nullptr, uint32_t(length), &text)) return false;
        // ICU functions return at once when the incoming status is a failure, so the overflow from
        // the first call must be cleared.
        status = U_ZERO_ERROR;
        text.length = getter(
            locale->icu_locale, display_locale->icu_locale, text.chars, length + 1, &status);
        // A negative length makes QVStringCreateWithICUString return the empty string, so a
        // failure inside ICU still counts as success here.
        if (U_FAILURE(status)) text.length = -1;
    }
    bool created = QVStringCreateWithICUString(&text, r_string);
    QVMemoryDeallocate(text.chars);
    return created;
}

QVLocaleOrientation OrientationOf(ULayoutType layout, UErrorCode status)
{
    if (U_FAILURE(status)) return kQVLocaleOrientationUnknown;
    // The cast relies on QVLocaleOrientation using the same values as ULayoutType.
    return QVLocaleOrientation(layout);
}

constexpr char kDefaultLocaleName[] = "en_US";

// Whether the text is exactly the default locale's name, however it is stored.
// This compares code units in place, so it cannot fail for want of memory.
bool IsDefaultLocaleName(QVStringRef name)
{
    // sizeof counts the terminating zero, so "en_US" gives 6 - 1 = 5.
    constexpr uint32_t length = sizeof kDefaultLocaleName - 1;
    if (QVStringGetLength(name) != length) return false;
    QVChar units[length];
    QVStringGetChars(name, 0, length, units);
    for (uint32_t index = 0; index < length; ++index) {
        if (units[index] != QVChar(kDefaultLocaleName[index])) return false;
    }
    return true;
}

// Takes the wrapper's text off its shared iterator if the iterator still
// holds it, so that no other wrapper can read text that is about to be freed.
void DetachText(QVBreakIterator* wrapper)
{
    // The null test must come first: a wrapper of unknown kind has no iterator, and its kind would
    // index past the end of text_holders.
    if (wrapper->iterator == nullptr || wrapper->locale->text_holders[wrapper->kind] != wrapper)
        return;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(wrapper->iterator, kNoText, 0, &status);
    wrapper->locale->text_holders[wrapper->kind] = nullptr;
}

} // namespace

bool QVLocaleCreateWithName(QVStringRef name, QVLocaleRef* r_locale)
{
    // Checked ahead of the native pointer, since a null pointer there selects ICU's default
    // locale, whatever the name says.
    if (IsDefaultLocaleName(name)) return CreateWithICUName(kDefaultLocaleName, r_locale);
    const QVNativeChar* chars = QVStringGetNativeCharPtr(name);
    if (chars == nullptr) return CreateWithICUName(nullptr, r_locale);
    char* cname = nullptr;
    // Copied by length to add the terminating zero that ICU needs, without relying on the string's
    // storage to have one.
    if (!CopyCString(chars, QVStringGetLength(name), &cname)) return false;
    bool created = CreateWithICUName(cname, r_locale);
    QVMemoryDeallocate(cname);
    return created;
}

bool QVLocaleCreateWithIdentifier(uint32_t identifier, QVLocaleRef* r_locale)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getLocaleForLCID(identifier, nullptr, 0, &status);
    // The first call has no buffer and only measures, so an overflow is the expected outcome and
    // not an error.
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return false;
    void* block = nullptr;
    if (!QVMemoryAllocate(size_t(length) + 1, &block)) return false;
    auto buffer = static_cast<char*>(block);
    status = U_ZERO_ERROR;
    length = uloc_getLocaleForLCID(identifier, buffer, length + 1, &status);
    QVStringRef name = nullptr;
    // Each step runs only if the one before succeeded, and name stays null until its string
    // exists, so the cleanup below serves success and failure alike. The Windows identifier
    // 0x0409, for example, becomes "en_US".
    bool created = U_SUCCESS(status)
        && QVStringCreateWithNativeChars(buffer, uint32_t(length), &name)
        && QVLocaleCreateWithName(name, r_locale);
    QVValueRelease(name);
    QVMemoryDeallocate(buffer);
    return created;
}

QVLocaleRef QVLocaleRetain(QVLocaleRef locale)
{
    locale->references += 1;
    return locale;
}

void QVLocaleRelease(QVLocaleRef locale)
{
    if (locale == nullptr) return;
    // Every wrapper retains its locale, so the count can't reach zero while a wrapper still uses
    // one of the iterators closed below.
    if (--locale->references > 0) return;
    QVMemoryDeallocate(locale->icu_locale);
    QVValueRelease(locale->name);
    QVValueRelease(locale->language);
    QVValueRelease(locale->country);
    QVValueRelease(locale->script);
    for (UBreakIterator* iterator : locale->iterators) {
        if (iterator != nullptr) ubrk_close(iterator);
    }
    QVMemoryDelete(locale);
}

const char* QVLocaleGetICULocale(QVLocaleRef locale)
{
    return locale->icu_locale;
}

QVStringRef QVLocaleGetName(QVLocaleRef locale)
{
    return GetCachedPart(locale, locale->name, uloc_getName);
}

QVStringRef QVLocaleGetLanguage(QVLocaleRef locale)
{
    return GetCachedPart(locale, locale->language, uloc_getLanguage);
}

QVStringRef QVLocaleGetCountry(QVLocaleRef locale)
{
    return GetCachedPart(locale, locale->country, uloc_getCountry);
}

QVStringRef QVLocaleGetScript(QVLocaleRef locale)
{
    return GetCachedPart(locale, locale->script, uloc_getScript);
}

bool QVLocaleCopyDisplayName(QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string)
{
    // The first locale is the one described, the second sets the language of the description:
    // German described for French gives "allemand".
    return CopyDisplayPart(locale, display_locale, uloc_getDisplayName, r_string);
}

bool QVLocaleCopyDisplayLanguage(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string)
{
    return CopyDisplayPart(locale, display_locale, uloc_getDisplayLanguage, r_string);
}

bool QVLocaleCopyDisplayCountry(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string)
{
    return CopyDisplayPart(locale, display_locale, uloc_getDisplayCountry, r_string);
}

bool QVLocaleCopyDisplayScript(
    QVLocaleRef locale, QVLocaleRef display_locale, QVStringRef* r_string)
{
    return CopyDisplayPart(locale, display_locale, uloc_getDisplayScript, r_string);
}

QVLocaleOrientation QVLocaleGetLineOrientation(QVLocaleRef locale)
{
    UErrorCode status = U_ZERO_ERROR;
    ULayoutType layout = uloc_getLineOrientation(locale->icu_locale, &status);
    return OrientationOf(layout, status);
}

// Gives the direction of characters within a line, whereas QVLocaleGetLineOrientation gives the
// direction in which lines follow each other. For Arabic these are right to left and top to
// bottom.
QVLocaleOrientation QVLocaleGetCharacterOrientation(QVLocaleRef locale)
{
    UErrorCode status = U_ZERO_ERROR;
    ULayoutType layout = uloc_getCharacterOrientation(locale->icu_locale, &status);
    return OrientationOf(layout, status);
}

// An unknown kind still succeeds, with a wrapper that has no iterator; stepping it gives UBRK_DONE
// and no offset is a boundary. The caller owns the wrapper and gives it back with
// QVBreakIteratorRelease.
bool QVLocaleGetBreakIterator(
    QVLocaleRef locale, QVBreakIteratorKind kind, QVBreakIterator** r_iterator)
{
    UBreakIterator* iterator = nullptr;
    if (kind < kQVBreakIteratorKindCount) {
        if (locale->iterators[kind] == nullptr) {
            UErrorCode status = U_ZERO_ERROR;
            UBreakIterator* created
                = ubrk_open(UBreakIteratorType(kind), locale->icu_locale, nullptr, 0, &status);
            // The slot is filled only after this check, so a failed open is tried again on the
            // next request.
            if (U_FAILURE(status)) return false;
            locale->iterators[kind] = created;
        }
        iterator = locale->iterators[kind];
    }
    void* block = nullptr;
    if (!QVMemoryNew(sizeof(QVBreakIterator), &block)) return false;
    auto wrapper = static_cast<QVBreakIterator*>(block);
    wrapper->iterator = iterator;
    wrapper->text = { nullptr, 0 };
    // Retained only once the wrapper exists, so the failure paths above have no reference to give
    // back.
    wrapper->locale = QVLocaleRetain(locale);
    wrapper->kind = kind;
    *r_iterator = wrapper;
    return true;
}

void QVBreakIteratorRelease(QVBreakIterator* iterator)
{
    if (iterator == nullptr) return;
    // The order matters: the iterator must let go of the text before it is freed, and the locale
    // goes last because DetachText reads it and its release may close the iterator.
    DetachText(iterator);
    QVMemoryDeallocate(iterator->text.chars);
    QVLocaleRelease(iterator->locale);
    QVMemoryDelete(iterator);
}

bool QVBreakIteratorSetText(QVBreakIterator* iterator, QVStringRef string)
{
    // Natively stored text becomes UTF-16 storage in place: every offset the
    // iterator reports counts UTF-16 code units.
    uint32_t length = QVStringGetLength(string);
    // An empty string uses the static text, so a null pointer below always means a failure.
    const QVChar* units = length == 0 ? kNoText : QVStringGetCharPtr(string);
    if (units == nullptr) return false;
    QVICUString text;
    // The private copy keeps the iterator's text unchanged when the string is later modified or
    // released.
    if (!CopyUnits(units, length, &text)) return false;
    if (iterator->iterator != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(iterator->iterator, text.chars, text.length, &status);
        if (U_FAILURE(status)) {
            QVMemoryDeallocate(text.chars);
            return false;
        }
        // Replaces any earlier holder. That wrapper keeps its own buffer, and when it is released
        // DetachText sees that it no longer holds the iterator and leaves this text in place.
        iterator->locale->text_holders[iterator->kind] = iterator;
    }
    // The old buffer is freed only after the iterator has moved to the new one. Every failure
    // returns earlier, with the old buffer still owned by the wrapper.
    QVMemoryDeallocate(iterator->text.chars);
    iterator->text = text;
    return true;
}

int32_t QVBreakIteratorNext(QVBreakIterator* iterator)
{
    if (iterator->iterator == nullptr) return UBRK_DONE;
    return ubrk_next(iterator->iterator);
}

int32_t QVBreakIteratorAdvance(QVBreakIterator* iterator, int32_t count)
{
    if (iterator->iterator == nullptr) return UBRK_DONE;
    // A count of zero reports the current boundary without moving.
    if (count == 0) return ubrk_current(iterator->iterator);
    int32_t boundary = 0;
    // Positive counts step forward and negative ones backward, so -2 calls ubrk_previous twice.
    // Reaching either end of the text stops the loop early and returns UBRK_DONE.
    for (; count > 0 && boundary != UBRK_DONE; --count)
        boundary = ubrk_next(iterator->iterator);
    for (; count < 0 && boundary != UBRK_DONE; ++count)
        boundary = ubrk_previous(iterator->iterator);
    return boundary;
}

bool QVBreakIteratorIsBoundary(QVBreakIterator* iterator, int32_t offset)
{
    if (iterator->iterator == nullptr) return false;
    // This also moves the iterator, to the offset if it is a boundary and otherwise to the next
    // boundary after it.
    return ubrk_isBoundary(iterator->iterator, offset) != 0;
}

int32_t QVBreakIteratorPreceding(QVBreakIterator* iterator, int32_t offset)
{
    if (iterator->iterator == nullptr) return UBRK_DONE;
    // Also moves the iterator to the boundary it returns, as ubrk_following does below, so later
    // steps continue from there.
    return ubrk_preceding(iterator->iterator, offset);
}

int32_t QVBreakIteratorFollowing(QVBreakIterator* iterator, int32_t offset)
{
    if (iterator->iterator == nullptr) return UBRK_DONE;
    return ubrk_following(iterator->iterator, offset);
}

// The iterator must stand at the end of x_range, because the start comes from the range but the
// end from the iterator. In "Hi, you", going on from (0, 2) skips "," and " " and gives offset 4,
// length 3. When no word is left, x_range stays as it was.
bool QVBreakIteratorNextTrueWord(QVStringRef string, QVBreakIterator* iterator, QVRange* x_range)
{
    int32_t start = int32_t(x_range->offset + x_range->length);
    // The string is read only as far as it goes, even if the iterator was
    // given a longer text.
    int32_t length = int32_t(QVStringGetLength(string));
    for (;;) {
        int32_t end = QVBreakIteratorNext(iterator);
        if (end == UBRK_DONE) return false;
        // One word-part character is enough to accept the whole segment, so the scan stops at the
        // first one found.
        for (int32_t index = start; index < end && index < length;) {
            QVCodepoint codepoint = QVStringGetCodepointAtIndex(string, uint32_t(index));
            if (QVStringCodepointIsWordPart(codepoint)) {
                *x_range = QVRangeMake(uint32_t(start), uint32_t(end - start));
                return true;
            }
            // Offsets count UTF-16 units, and a codepoint above 0xFFFF takes two of them.
            index += codepoint > 0xFFFF ? 2 : 1;
        }
        // Segments adjoin, so the boundary that ended a rejected one starts the next.
        start = end;
    }
}

bool QVStringCreateWithICUString(const QVICUString* text, QVStringRef* r_string)
{
    // Negative lengths mark an invalid text and are treated like empty ones. The caller gets a
    // reference to release in either case.
    if (text->length <= 0 || text->chars == nullptr) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    return QVStringCreateWithChars(text->chars, uint32_t(text->length), r_string);
}

bool QVStringCopyToICUString(QVStringRef string, QVICUString* r_text)
{
    uint32_t length = QVStringGetLength(string);
    if (length == 0) return CopyUnits(kNoText, 0, r_text);
    QVICUString text;
    // Allocates room only; QVStringGetChars then fills it with UTF-16 units. On success the caller
    // owns the buffer and frees it with QVMemoryDeallocate.
    if (!CopyUnits(nullptr, length, &text)) return false;
    text.length = int32_t(QVStringGetChars(string, 0, length, text.chars));
    // The terminator goes after the units actually written, the count that length now holds.
    text.chars[text.length] = 0;
    *r_text = text;
    return true;
}

bool QVLocaleInitialize()
{
    // Creating the locale retains kQVEmptyString for its parts, so the strings must be initialized
    // before the locales.
    QVStringRef name = QVSTR(kDefaultLocaleName);
    return name != nullptr && QVLocaleCreateWithName(name, &kQVDefaultLocale);
}

void QVLocaleFinalize()
{
    // Drops only this reference: a locale that is still retained elsewhere, for instance by a
    // break iterator, lives on. Null is accepted, so this also works when initialization failed.
    QVLocaleRelease(kQVDefaultLocale);
    kQVDefaultLocale = nullptr;
}
