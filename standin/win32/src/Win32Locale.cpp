// Locale settings of the Windows stand-in: day and month names, the AM and PM
// designators and the date and time pictures, answered from ICU's data for
// the locale that the environment names.

#include "Win32Internal.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The first of LC_ALL, LC_TIME and LANG that is set, without its encoding
// and modifier; "en_US" when none is, and for the C locale.
icu::Locale EnvironmentLocale()
{
    // The environment is read anew on each call, so a changed variable takes effect at the next
    // query.
    std::string name;
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(variable);
        // A variable set to an empty text counts as unset, and the search goes on to the next one.
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    // Cutting comes before the test for "C", so that "C.UTF-8" also ends up as "en_US".
    // "de_DE.UTF-8" becomes "de_DE"; a name with neither mark stays whole, since substr takes npos
    // as "to the end".
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") name = "en_US";
    return icu::Locale(name.c_str());
}

// ICU reserves the unquoted ASCII letters as pattern fields; other characters stand for
// themselves.
bool IsPatternLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// One run of a pattern letter as the Windows picture's letters; empty for
// the letters that have no picture.
std::u16string PictureRun(char16_t letter, size_t run)
{
    auto repeat = [](char16_t c, size_t count) { return std::u16string(count, c); };
    switch (letter) {
    case u'd':
    case u'H':
    case u'h':
    case u'm':
    case u's':
        return repeat(letter, run > 2 ? 2 : run);
    // ICU has four hour letters and the picture two: K joins h on the 12-hour clock, k joins H on
    // the 24-hour one.
    case u'K':
        return repeat(u'h', run > 2 ? 2 : run);
    case u'k':
        return repeat(u'H', run > 2 ? 2 : run);
    case u'M':
    case u'L':
        // Five letters are ICU's one-letter month, which has no picture, so the abbreviated name
        // stands in: "MMMMM" gives "MMM".
        return repeat(u'M', run > 4 ? 3 : run);
    case u'y':
        // A single y is ICU's full year, so only a run of exactly two gives the short form.
        return run == 2 ? u"yy" : u"yyyy";
    case u'E':
    case u'c':
    case u'e':
        return run >= 4 ? u"dddd" : u"ddd";
    case u'a':
        return u"tt";
    default:
        return std::u16string();
    }
}

// Walks the ICU pattern once, taking a quoted text, a run of one letter or a single other
// character at each step. "h:mm a" becomes "h:mm tt".
std::u16string ToPicture(const icu::UnicodeString& pattern)
{
    // The length is passed because ICU's buffer need not end in a zero.
    std::u16string text(reinterpret_cast<const char16_t*>(pattern.getBuffer()), pattern.length());
    std::u16string picture;
    size_t index = 0;
    while (index < text.size()) {
        char16_t c = text[index];
        if (c == u'\'') {
            size_t end = text.find(u'\'', index + 1);
            // An unclosed quote takes the rest of the text, and index then lands on the size,
            // which ends the loop.
            if (end == std::u16string::npos) end = text.size() - 1;
            // Quoted text is copied with its quotes, so the letters in "d 'de' MMMM" are not read
            // as fields.
            picture.append(text, index, end - index + 1);
            index = end + 1;
            continue;
        }
        if (IsPatternLetter(c)) {
            size_t run = 1;
            while (index + run < text.size() && text[index + run] == c)
                run++;
            picture += PictureRun(c, run);
            index += run;
            continue;
        }
        picture += c == u'\u202F' || c == u'\u00A0' ? u' ' : c;
        index++;
    }
    // A field without a picture leaves its spaces behind: "h:mm a z" gives "h:mm tt " before the
    // trim. The npos test keeps substr from throwing on an empty or blank picture.
    size_t first = picture.find_first_not_of(u' ');
    if (first == std::u16string::npos) return std::u16string();
    return picture.substr(first, picture.find_last_not_of(u' ') - first + 1);
}

// Takes ownership of the format and frees it on return. A null format, or one that has no pattern,
// gives an empty text.
std::u16string PatternOf(icu::DateFormat* format)
{
    std::unique_ptr<icu::DateFormat> owned(format);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(owned.get());
    if (simple == nullptr) return std::u16string();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return ToPicture(pattern);
}

std::u16string FromIcu(const icu::UnicodeString& string)
{
    std::u16string text(reinterpret_cast<const char16_t*>(string.getBuffer()), string.length());
    for (char16_t& c : text)
        if (c == u'\u202F' || c == u'\u00A0') c = u' ';
    return text;
}

// The string of a locale type; false for the types the stand-in does not
// know.
bool LocaleString(LCTYPE type, std::u16string& r_text)
{
    icu::Locale locale = EnvironmentLocale();
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    // ICU's fallback warnings are not failures, so a locale without data of its own still gets an
    // answer.
    if (U_FAILURE(status)) return false;
    int32_t count = 0;
    // ICU counts the weekdays from Sunday at index 1; the locale types from
    // Monday.
    if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
        const icu::UnicodeString* names = symbols.getWeekdays(count);
        // Monday is offset 0: (0 + 1) % 7 + 1 = 2. Sunday is offset 6: 7 % 7 + 1 = 1.
        int32_t index = int32_t(type - LOCALE_SDAYNAME1 + 1) % 7 + 1;
        r_text = index < count ? FromIcu(names[index]) : std::u16string();
        return true;
    }
    if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
        const icu::UnicodeString* names = symbols.getShortWeekdays(count);
        int32_t index = int32_t(type - LOCALE_SABBREVDAYNAME1 + 1) % 7 + 1;
        r_text = index < count ? FromIcu(names[index]) : std::u16string();
        return true;
    }
    if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
        const icu::UnicodeString* names = symbols.getMonths(count);
        // Months count from 0 on the ICU side, so the offset serves as it is.
        int32_t index = int32_t(type - LOCALE_SMONTHNAME1);
        r_text = index < count ? FromIcu(names[index]) : std::u16string();
        return true;
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12) {
        const icu::UnicodeString* names = symbols.getShortMonths(count);
        int32_t index = int32_t(type - LOCALE_SABBREVMONTHNAME1);
        r_text = index < count ? FromIcu(names[index]) : std::u16string();
        return true;
    }
    switch (type) {
    case LOCALE_S1159:
    case LOCALE_S2359: {
        const icu::UnicodeString* marks = symbols.getAmPmStrings(count);
        int32_t index = type == LOCALE_S1159 ? 0 : 1;
        r_text = index < count ? FromIcu(marks[index]) : std::u16string();
        return true;
    }
    case LOCALE_SSHORTDATE:
        r_text = PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
        return true;
    case LOCALE_SLONGDATE:
        // The full style is the one that carries the weekday name.
        r_text = PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
        return true;
    case LOCALE_STIMEFORMAT:
        // Medium has the seconds, which the short style below leaves out.
        r_text = PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
        return true;
    case LOCALE_SSHORTTIME:
        r_text = PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
        return true;
    default:
        return false;
    }
}

} // namespace

int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    std::u16string text;
    // Both accepted locales answer from the environment's locale; the text is fetched before the
    // buffer is looked at.
    if (size < 0 || (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT)
        || !LocaleString(type, text)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // The length includes the closing zero: "Monday" needs 7 units, and a size of 6 fails with
    // nothing written.
    int length = int(text.size()) + 1;
    if (size == 0) return length;
    if (data == nullptr || size < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(data, text.size());
    // copy writes no zero of its own.
    data[text.size()] = 0;
    return length;
}
