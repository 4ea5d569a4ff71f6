// The Unicode layer over ICU's C API: start-up, character properties by the
// foundation's property index, normalisation, case mapping, collation and the
// grapheme cluster boundary rule.

#include "QVUnicode.h"

#include "QVUnicodeInternal.h"
#include "QVValueInternal.h"

#include "QVLocale.h"
#include "QVMemory.h"

#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ICU's property number for each foundation property index.
constexpr UProperty kPropertyMap[kQVUnicodePropertyCount] = {
    // 0-56: binary properties in ICU's order.
    UProperty(0), UProperty(1), UProperty(2), UProperty(3), UProperty(4), UProperty(5),
    UProperty(6), UProperty(7), UProperty(8), UProperty(9), UProperty(10), UProperty(11),
    UProperty(12), UProperty(13), UProperty(14), UProperty(15), UProperty(16), UProperty(17),
    UProperty(18), UProperty(19), UProperty(20), UProperty(21), UProperty(22), UProperty(23),
    UProperty(24), UProperty(25), UProperty(26), UProperty(27), UProperty(28), UProperty(29),
    UProperty(30), UProperty(31), UProperty(32), UProperty(33), UProperty(34), UProperty(35),
    UProperty(36), UProperty(37), UProperty(38), UProperty(39), UProperty(40), UProperty(41),
    UProperty(42), UProperty(43), UProperty(44), UProperty(45), UProperty(46), UProperty(47),
    UProperty(48), UProperty(49), UProperty(50), UProperty(51), UProperty(52), UProperty(53),
    UProperty(54), UProperty(55), UProperty(56),
    // 57-78: integer properties 0x1000-0x1015.
    UProperty(0x1000), UProperty(0x1001), UProperty(0x1002), UProperty(0x1003), UProperty(0x1004),
    UProperty(0x1005), UProperty(0x1006), UProperty(0x1007), UProperty(0x1008), UProperty(0x1009),
    UProperty(0x100A), UProperty(0x100B), UProperty(0x100C), UProperty(0x100D), UProperty(0x100E),
    UProperty(0x100F), UProperty(0x1010), UProperty(0x1011), UProperty(0x1012), UProperty(0x1013),
    UProperty(0x1014), UProperty(0x1015),
    // 79-94: mask, double, code point and string properties.
    UCHAR_GENERAL_CATEGORY_MASK, UCHAR_NUMERIC_VALUE, UCHAR_BIDI_MIRRORING_GLYPH,
    UCHAR_SIMPLE_CASE_FOLDING, UCHAR_SIMPLE_LOWERCASE_MAPPING, UCHAR_SIMPLE_TITLECASE_MAPPING,
    UCHAR_SIMPLE_UPPERCASE_MAPPING, UCHAR_BIDI_PAIRED_BRACKET, UCHAR_AGE, UCHAR_CASE_FOLDING,
    UCHAR_ISO_COMMENT, UCHAR_LOWERCASE_MAPPING, UCHAR_NAME, UCHAR_TITLECASE_MAPPING,
    UCHAR_UNICODE_1_NAME, UCHAR_UPPERCASE_MAPPING
};

// Property index to ICU number. Indexes 0 to 56 map to themselves, and 57 to 78 move up to 0x1000
// and beyond, so index 60 gives 0x1003. An index past the table becomes the invalid code, for
// which ICU's lookups answer false, 0 or a null name, so callers need no range check of their own.
UProperty MapProperty(uint32_t index)
{
    return index < kQVUnicodePropertyCount ? kPropertyMap[index] : UCHAR_INVALID_CODE;
}

// The lent result of QVUnicodeGetStringProperty: character names use at most
// 255 bytes, case mappings at most 16 units.
constexpr int32_t kStringPropertyCapacity = 256;
// One shared buffer for the whole process: the next string property lookup overwrites it, so a
// caller that keeps the text must copy it first. CopyStringProperty uses a buffer of its own and
// leaves this one alone.
QVChar g_string_property[kStringPropertyCapacity + 1];

// Writes a code point's string property (zero-terminated) into the buffer and
// returns its length, or -1 when the index has no string value.
int32_t StringPropertyInto(
    QVCodepoint codepoint, uint32_t index, QVChar (&buffer)[kStringPropertyCapacity + 1])
{
    UChar source[2];
    int32_t source_length = 0;
    // The unsafe macro does no range check, so the code point must not exceed 0x10FFFF. Two units
    // hold any such value: U+1F600 becomes 0xD83D 0xDE00 with a length of 2.
    U16_APPEND_UNSAFE(source, source_length, codepoint);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = -1;
    auto* units = reinterpret_cast<UChar*>(buffer);
    constexpr int32_t kCaseCapacity = 16;
    switch (index) {
    case kQVUnicodePropertyCaseFolding:
        // This is the full folding, which can grow: U+00DF gives "ss", length 2.
        // QVUnicodeGetCodepointProperty and QVUnicodeFoldCodepoints use the simple folding, which
        // leaves U+00DF as it is.
        length = u_strFoldCase(
            units, kCaseCapacity, source, source_length, U_FOLD_CASE_DEFAULT, &status);
        break;
    case kQVUnicodePropertyLowercaseMapping:
        length = u_strToLower(units, kCaseCapacity, source, source_length, "", &status);
        break;
    case kQVUnicodePropertyUppercaseMapping:
        length = u_strToUpper(units, kCaseCapacity, source, source_length, "", &status);
        break;
    case kQVUnicodePropertyName:
    case kQVUnicodePropertyUnicode1Name: {
        char name[kStringPropertyCapacity];
        UCharNameChoice choice
            = index == kQVUnicodePropertyName ? U_UNICODE_CHAR_NAME : U_UNICODE_10_CHAR_NAME;
        // ICU writes names as bytes, so they go into a local array first and are widened unit by
        // unit below.
        length = u_charName(UChar32(codepoint), choice, name, kStringPropertyCapacity - 1, &status);
        // A failed lookup counts as an empty name. The value -1 is kept for indexes that have no
        // string at all.
        if (U_FAILURE(status)) length = 0;
        for (int32_t i = 0; i < length; i++)
            buffer[i] = static_cast<unsigned char>(name[i]);
        buffer[length] = 0;
        return length;
    }
    default:
        return -1;
    }
    // A mapping of exactly 16 units is accepted: ICU then only warns that it could not terminate
    // the text, and the next line writes the zero at position 16. Longer results and errors turn
    // into an empty string.
    if (U_FAILURE(status) || length > kCaseCapacity) length = 0;
    buffer[length] = 0;
    return length;
}

// Runs an ICU function that writes UTF-16 into (buffer, capacity): first to
// learn the length, then into a new buffer of that length (plus a terminator
// when asked). ICU errors give false without a pending error.
template<typename Transform>
bool RunTransform(Transform transform, bool terminate, QVChar** r_units, uint32_t* r_count)
{
    UErrorCode status = U_ZERO_ERROR;
    // With no buffer and zero capacity ICU reports the needed length. The overflow status is
    // therefore the expected outcome here, while empty input may simply succeed with length 0.
    int32_t length = transform(nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    size_t units = size_t(length) + (terminate ? 1 : 0);
    void* block;
    // At least one unit is allocated, so an empty result still gives the caller a real block to
    // own.
    if (!QVMemoryNewArray(units > 0 ? units : 1, sizeof(QVChar), &block)) return false;
    auto* result = static_cast<QVChar*>(block);
    // The status must be reset, because ICU functions do nothing when they are handed a status
    // that already holds a failure, and the first call usually leaves the overflow error behind.
    status = U_ZERO_ERROR;
    int32_t written = transform(reinterpret_cast<UChar*>(result), length, &status);
    // The second run must produce the length that the first one announced. Otherwise the block is
    // freed here, and the output parameters are left as they were.
    if (U_FAILURE(status) || written != length) {
        QVMemoryDeleteArray(result);
        return false;
    }
    *r_units = result;
    *r_count = uint32_t(length);
    return true;
}

// ICU takes signed lengths, and -1 means zero-terminated text. Without this check a count of
// 0xFFFFFFFF would be cast to -1 and ICU would read on until it found a zero unit.
bool FitsICU(uint32_t count)
{
    return count <= uint32_t(std::numeric_limits<int32_t>::max());
}

// Reinterprets the units in place without a copy, so QVChar has to keep the size and alignment of
// UChar.
const UChar* AsUChars(const QVChar* units)
{
    return reinterpret_cast<const UChar*>(units);
}

// The caller owns the resulting block. No terminator is asked for, so the text must be read by its
// count. A null normaliser, passed on from a failed Normalizer call, ends in false here.
bool NormalizeWith(const UNormalizer2* normalizer, const QVChar* units, uint32_t count,
    QVChar** r_units, uint32_t* r_count)
{
    if (normalizer == nullptr || !FitsICU(count)) return false;
    return RunTransform(
        [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return unorm2_normalize(
                normalizer, AsUChars(units), int32_t(count), dest, capacity, status);
        },
        false, r_units, r_count);
}

// False covers both text that is not normalised and a check that could not be made.
bool IsNormalizedWith(const UNormalizer2* normalizer, const QVChar* units, uint32_t count)
{
    if (normalizer == nullptr || !FitsICU(count)) return false;
    UErrorCode status = U_ZERO_ERROR;
    UBool result = unorm2_isNormalized(normalizer, AsUChars(units), int32_t(count), &status);
    return U_SUCCESS(status) && result;
}

// ICU names its data after the composed forms, and the mode picks the direction: "nfkc" with the
// decompose mode gives NFKD. The instance is a singleton that belongs to ICU and must not be
// closed.
const UNormalizer2* Normalizer(UNormalization2Mode mode, bool compatibility)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer
        = unorm2_getInstance(nullptr, compatibility ? "nfkc" : "nfc", mode, &status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// The default locale may itself be null, in which case the fixed "en_US" is used, so a null locale
// still gets a usable identifier.
const char* LocaleID(QVLocaleRef locale)
{
    // No locale means the foundation's default locale, not the process's
    // (which under a POSIX locale would collate by code point).
    if (locale == nullptr) locale = kQVDefaultLocale;
    return locale != nullptr ? QVLocaleGetICULocale(locale) : "en_US";
}

// The public collator reference is the ICU pointer itself under another type, with no wrapper
// around it. QVUnicodeCreateCollator does the opposite cast.
UCollator* AsUCollator(QVUnicodeCollatorRef collator)
{
    return reinterpret_cast<UCollator*>(collator);
}

} // namespace

bool QVUnicodeInitialize()
{
    // The program uses ICU's installed common data; u_init fails when none can
    // be found, and the normaliser check makes sure the data really loaded.
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    if (U_FAILURE(status)) return false;
    return Normalizer(UNORM2_COMPOSE, false) != nullptr;
}

// Nothing is torn down: ICU's data and normalisers stay loaded, and collators are closed by
// whoever created them.
void QVUnicodeFinalize() { }

// Properties of a code point.

bool QVUnicodeHasBinaryProperty(QVCodepoint codepoint, uint32_t index)
{
    return u_hasBinaryProperty(UChar32(codepoint), MapProperty(index));
}

// ICU also answers here for binary properties, with 0 or 1, and for the general category mask,
// with a single bit: the digit 5 has category 9 and so gives 1 << 9, which is 512.
int32_t QVUnicodeGetIntegerProperty(QVCodepoint codepoint, uint32_t index)
{
    return u_getIntPropertyValue(UChar32(codepoint), MapProperty(index));
}

double QVUnicodeGetRealProperty(QVCodepoint codepoint, uint32_t index)
{
    // NaN means that the index is not the numeric value property. A code point without a numeric
    // value gives ICU's own marker, -123456789, instead, so callers have to tell the two apart.
    if (index != kQVUnicodePropertyNumericValue) return std::numeric_limits<double>::quiet_NaN();
    return u_getNumericValue(UChar32(codepoint));
}

// A code point without a mapping comes back unchanged, so only -1, given for an index that is not
// listed, means that there is no answer.
int32_t QVUnicodeGetCodepointProperty(QVCodepoint codepoint, uint32_t index)
{
    UChar32 c = UChar32(codepoint);
    switch (index) {
    case kQVUnicodePropertyBidiMirroringGlyph:
        return u_charMirror(c);
    case kQVUnicodePropertySimpleCaseFolding:
        return u_foldCase(c, U_FOLD_CASE_DEFAULT);
    case kQVUnicodePropertySimpleLowercaseMapping:
        return u_tolower(c);
    case kQVUnicodePropertySimpleTitlecaseMapping:
        return u_totitle(c);
    case kQVUnicodePropertySimpleUppercaseMapping:
        return u_toupper(c);
    case kQVUnicodePropertyBidiPairedBracket:
        return u_getBidiPairedBracket(c);
    default:
        return -1;
    }
}

// The text is lent from the shared buffer and must not be freed. Null means that the index has no
// string, while a failed lookup gives an empty string.
const QVChar* QVUnicodeGetStringProperty(QVCodepoint codepoint, uint32_t index)
{
    if (StringPropertyInto(codepoint, index, g_string_property) < 0) return nullptr;
    return g_string_property;
}

// The name is a constant string owned by ICU, or null when the property or the value has no long
// name.
const char* QVUnicodeGetPropertyValueName(uint32_t index, int32_t value)
{
    return u_getPropertyValueName(MapProperty(index), value, U_LONG_PROPERTY_NAME);
}

void QVUnicodeFreeStringPropertyElements(QVChar** elements, uint32_t count)
{
    // Both units of a surrogate pair share one buffer.
    for (uint32_t i = 0; i < count; i++) {
        // Looking at the left neighbour is enough, because QVUnicodeGetPropertyForChars shares a
        // pointer only between the two slots of one pair. For the slots p, q, q it frees p, then
        // q, and skips the last.
        if (elements[i] != nullptr && (i == 0 || elements[i] != elements[i - 1]))
            QVMemoryDeleteArray(elements[i]);
    }
    // Clearing waits until the loop is done because each step still compares with the slot before
    // it. Afterwards a second call on the same array finds only nulls and frees nothing.
    std::memset(elements, 0, count * sizeof(QVChar*));
}

namespace {

// A copy of one code point's string property that the caller owns, or null
// for indexes without one.
bool CopyStringProperty(QVCodepoint codepoint, uint32_t index, QVChar** r_units)
{
    QVChar buffer[kStringPropertyCapacity + 1];
    int32_t length = StringPropertyInto(codepoint, index, buffer);
    if (length < 0) {
        *r_units = nullptr;
        return true;
    }
    void* block;
    // The extra unit carries the terminator along, so a text of 2 units copies 3. An empty
    // property still yields a block of one unit, which the caller frees like any other.
    if (!QVMemoryAllocateCopy(buffer, (size_t(length) + 1) * sizeof(QVChar), &block)) return false;
    *r_units = static_cast<QVChar*>(block);
    return true;
}

// Computes one code point's element; false when the value does not fit.
bool PropertyElement(
    QVCodepoint codepoint, uint32_t index, QVUnicodePropertyElementType type, void* element)
{
    switch (type) {
    case kQVUnicodePropertyElementByte:
        *static_cast<uint8_t*>(element) = QVUnicodeHasBinaryProperty(codepoint, index) ? 1 : 0;
        return true;
    case kQVUnicodePropertyElementUInt8:
    case kQVUnicodePropertyElementUInt16:
    case kQVUnicodePropertyElementInt32: {
        int32_t value = QVUnicodeGetIntegerProperty(codepoint, index);
        // Negative values are refused even for the 32-bit type. The range checks below refuse
        // rather than truncate: a category mask of 512 fails as an 8-bit element but fits a 16-bit
        // one.
        if (value < 0) return false;
        if (type == kQVUnicodePropertyElementUInt8) {
            if (value > 0xFF) return false;
            *static_cast<uint8_t*>(element) = uint8_t(value);
        } else if (type == kQVUnicodePropertyElementUInt16) {
            if (value > 0xFFFF) return false;
            *static_cast<uint16_t*>(element) = uint16_t(value);
        } else {
            *static_cast<int32_t*>(element) = value;
        }
        return true;
    }
    // Narrowing rounds ICU's marker for a missing numeric value: -123456789 becomes -123456792 as
    // a float, so a comparison with the exact double constant would miss it.
    case kQVUnicodePropertyElementFloat:
        *static_cast<float*>(element) = float(QVUnicodeGetRealProperty(codepoint, index));
        return true;
    case kQVUnicodePropertyElementDouble:
        *static_cast<double*>(element) = QVUnicodeGetRealProperty(codepoint, index);
        return true;
    case kQVUnicodePropertyElementCodepoint:
        *static_cast<int32_t*>(element) = QVUnicodeGetCodepointProperty(codepoint, index);
        return true;
    case kQVUnicodePropertyElementString:
        return CopyStringProperty(codepoint, index, static_cast<QVChar**>(element));
    default:
        return false;
    }
}

// These sizes must match the width that PropertyElement writes for each type, since they set the
// distance between elements. The default of 4 serves the 32-bit integer, float and code point
// types.
size_t PropertyElementSize(QVUnicodePropertyElementType type)
{
    switch (type) {
    case kQVUnicodePropertyElementByte:
    case kQVUnicodePropertyElementUInt8:
        return 1;
    case kQVUnicodePropertyElementUInt16:
        return 2;
    case kQVUnicodePropertyElementDouble:
        return 8;
    case kQVUnicodePropertyElementString:
        return sizeof(QVChar*);
    default:
        return 4;
    }
}

} // namespace

// Fills one element per UTF-16 unit, not per code point, so the output needs room for count
// elements. For 0x0041 0xD83D 0xDE00 with 16-bit elements, offset 0 holds the value of U+0041, and
// offsets 2 and 4 both hold that of U+1F600.
bool QVUnicodeGetPropertyForChars(const QVChar* units, uint32_t count, uint32_t index,
    QVUnicodePropertyElementType type, void* r_elements)
{
    // Rejects unknown types before any size is derived from them. This relies on the string type
    // having the highest value of the enumeration.
    if (type > kQVUnicodePropertyElementString) return false;
    auto* elements = static_cast<unsigned char*>(r_elements);
    size_t size = PropertyElementSize(type);
    uint32_t i = 0;
    while (i < count) {
        QVCodepoint codepoint = units[i];
        uint32_t span = 1;
        // A surrogate without its partner, including a lead at the very end of the text, is looked
        // up as a code point of its own.
        if (U16_IS_LEAD(units[i]) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) {
            codepoint = U16_GET_SUPPLEMENTARY(units[i], units[i + 1]);
            span = 2;
        }
        if (!PropertyElement(codepoint, index, type, elements + i * size)) {
            // Only the first i slots have been filled, and they are freed and nulled here.
            // Elements of the other types own nothing, so those already written just stay in the
            // array.
            if (type == kQVUnicodePropertyElementString)
                QVUnicodeFreeStringPropertyElements(reinterpret_cast<QVChar**>(elements), i);
            return false;
        }
        // For strings this copies the pointer and not the text, which is the sharing that
        // QVUnicodeFreeStringPropertyElements expects.
        if (span == 2) std::memcpy(elements + (i + 1) * size, elements + i * size, size);
        i += span;
    }
    return true;
}

bool QVUnicodeIsAlphabetic(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_ALPHABETIC);
}

// Tests the derived property, which is wider than the lowercase letter category: U+00AA counts
// although its category is other letter.
bool QVUnicodeIsLowercase(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_LOWERCASE);
}

// Also wider than the uppercase letter category: the Roman numeral U+2160 counts although it is a
// letter number.
bool QVUnicodeIsUppercase(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_UPPERCASE);
}

// Takes in line breaks and the no-break space U+00A0, but not the zero width space U+200B.
bool QVUnicodeIsWhitespace(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_WHITE_SPACE);
}

// Not limited to ASCII: decimal digits of other scripts and the fullwidth forms count too, so a
// true result does not mean that the character can be parsed as 0-9 or A-F.
bool QVUnicodeIsHexDigit(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_POSIX_XDIGIT);
}

bool QVUnicodeIsAlphanumeric(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_POSIX_ALNUM);
}

// Covers the tab and the space separators, but no line breaks.
bool QVUnicodeIsBlank(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_POSIX_BLANK);
}

bool QVUnicodeIsGraphic(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_POSIX_GRAPH);
}

// A space is printable though not graphic, while a tab is neither, since it is a control
// character.
bool QVUnicodeIsPrintable(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_POSIX_PRINT);
}

// An underscore is not a start character here, though it passes QVUnicodeIsIdentifierContinue. A
// grammar that allows a leading underscore has to add it itself.
bool QVUnicodeIsIdentifierStart(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_ID_START);
}

bool QVUnicodeIsIdentifierContinue(QVCodepoint codepoint)
{
    return u_hasBinaryProperty(UChar32(codepoint), UCHAR_ID_CONTINUE);
}

// True only for the few letters with a titlecase form of their own, such as U+01C5. An ordinary
// capital A is not one of them.
bool QVUnicodeIsTitlecase(QVCodepoint codepoint)
{
    return u_charType(UChar32(codepoint)) == U_TITLECASE_LETTER;
}

// Decimal digits of any script count, such as U+0665, but the superscript two U+00B2 does not.
bool QVUnicodeIsDigit(QVCodepoint codepoint)
{
    return u_charType(UChar32(codepoint)) == U_DECIMAL_DIGIT_NUMBER;
}

bool QVUnicodeIsControl(QVCodepoint codepoint)
{
    return u_charType(UChar32(codepoint)) == U_CONTROL_CHAR;
}

// Turns the category into a single bit and tests it against all seven punctuation categories at
// once. Symbols have categories of their own, so the underscore matches while the plus and dollar
// signs do not.
bool QVUnicodeIsPunctuation(QVCodepoint codepoint)
{
    constexpr uint32_t kPunctuation = U_GC_PD_MASK | U_GC_PS_MASK | U_GC_PE_MASK | U_GC_PC_MASK
        | U_GC_PO_MASK | U_GC_PI_MASK | U_GC_PF_MASK;
    return (U_GET_GC_MASK(UChar32(codepoint)) & kPunctuation) != 0;
}

// Normalisation.

bool QVUnicodeNormalize(const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    // Composes canonical sequences: the letter e followed by U+0301 becomes the single unit
    // U+00E9.
    return NormalizeWith(Normalizer(UNORM2_COMPOSE, false), units, count, r_units, r_count);
}

bool QVUnicodeNormalizeNFKC(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    // Compatibility forms are replaced as well, which loses the distinction for good: the ligature
    // U+FB01 becomes the two letters "fi".
    return NormalizeWith(Normalizer(UNORM2_COMPOSE, true), units, count, r_units, r_count);
}

bool QVUnicodeNormalizeNFD(const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return NormalizeWith(Normalizer(UNORM2_DECOMPOSE, false), units, count, r_units, r_count);
}

bool QVUnicodeNormalizeNFKD(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return NormalizeWith(Normalizer(UNORM2_DECOMPOSE, true), units, count, r_units, r_count);
}

bool QVUnicodeIsNormalizedNFC(const QVChar* units, uint32_t count)
{
    return IsNormalizedWith(Normalizer(UNORM2_COMPOSE, false), units, count);
}

bool QVUnicodeIsNormalizedNFKC(const QVChar* units, uint32_t count)
{
    return IsNormalizedWith(Normalizer(UNORM2_COMPOSE, true), units, count);
}

bool QVUnicodeIsNormalizedNFD(const QVChar* units, uint32_t count)
{
    return IsNormalizedWith(Normalizer(UNORM2_DECOMPOSE, false), units, count);
}

bool QVUnicodeIsNormalizedNFKD(const QVChar* units, uint32_t count)
{
    return IsNormalizedWith(Normalizer(UNORM2_DECOMPOSE, true), units, count);
}

// Case mapping.

namespace {

enum class CaseMapping { Lower, Upper, Title };

// The locale changes the result: under Turkish rules a small i is uppercased to U+0130 instead of
// I. The output may also differ in length from the input, so callers must use the returned count.
bool MapCase(CaseMapping mapping, QVLocaleRef locale, const QVChar* units, uint32_t count,
    QVChar** r_units, uint32_t* r_count)
{
    if (!FitsICU(count)) return false;
    const char* id = LocaleID(locale);
    const UChar* source = AsUChars(units);
    return RunTransform(
        [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            // RunTransform calls this twice, once to measure and once to write, so it must depend
            // only on captured values that stay the same between the two calls.
            switch (mapping) {
            case CaseMapping::Lower:
                return u_strToLower(dest, capacity, source, int32_t(count), id, status);
            case CaseMapping::Upper:
                return u_strToUpper(dest, capacity, source, int32_t(count), id, status);
            default: // titlecasing with ICU's own word boundaries
                return u_strToTitle(dest, capacity, source, int32_t(count), nullptr, id, status);
            }
        },
        true, r_units, r_count);
}

} // namespace

bool QVUnicodeLowercase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return MapCase(CaseMapping::Lower, locale, units, count, r_units, r_count);
}

bool QVUnicodeUppercase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return MapCase(CaseMapping::Upper, locale, units, count, r_units, r_count);
}

bool QVUnicodeTitlecase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return MapCase(CaseMapping::Title, locale, units, count, r_units, r_count);
}

// Takes no locale, so the folded text is the same under each locale and can serve as a comparison
// key.
bool QVUnicodeFold(const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return QVUnicodeFoldCodepoints(units, count, r_units, r_count);
}

bool QVUnicodeFoldCodepoints(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    // Two passes: the length first (a fold may move between one and two
    // units), then the text.
    auto walk = [&](QVChar* out) {
        uint32_t length = 0;
        uint32_t i = 0;
        while (i < count) {
            UChar32 c = units[i++];
            // The index has already moved past the first unit, so this looks at the following one.
            // A lone surrogate fails the test, folds to itself and is written back as one unit.
            if (U16_IS_LEAD(c) && i < count && U16_IS_TRAIL(units[i]))
                c = U16_GET_SUPPLEMENTARY(c, units[i++]);
            UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (out != nullptr) {
                if (U_IS_BMP(folded)) {
                    out[length] = QVChar(folded);
                } else {
                    out[length] = U16_LEAD(folded);
                    out[length + 1] = U16_TRAIL(folded);
                }
            }
            length += U16_LENGTH(folded);
        }
        return length;
    };
    uint32_t length = walk(nullptr);
    void* block;
    // The sum is made in size_t so that it cannot wrap at the 32-bit limit, and the extra unit
    // keeps empty input from asking for an empty block.
    if (!QVMemoryNewArray(size_t(length) + 1, sizeof(QVChar), &block)) return false;
    walk(static_cast<QVChar*>(block));
    *r_units = static_cast<QVChar*>(block);
    *r_count = length;
    return true;
}

// Collation.

bool QVUnicodeCreateCollator(QVLocaleRef locale, uint32_t flags, QVUnicodeCollatorRef* r_collator)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(LocaleID(locale), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        // When the locale cannot be opened, ICU's process default takes its place, so the caller
        // still gets a collator, though perhaps with another sort order. Only a second failure is
        // reported.
        collator = ucol_open(uloc_getDefault(), &status);
        if (U_FAILURE(status)) return false;
    }
    // The strength by the low four bits; other values keep the default.
    static constexpr UColAttributeValue kStrengths[16]
        = { UCOL_DEFAULT, UCOL_PRIMARY, UCOL_SECONDARY, UCOL_TERTIARY, UCOL_QUATERNARY,
              UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT,
              UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT, UCOL_DEFAULT, UCOL_IDENTICAL };
    UColAttributeValue strength = kStrengths[flags & kQVUnicodeCollateStrengthMask];
    // Skipping the default keeps the strength that the locale's own rules set. Low bits of 2
    // select the secondary strength, and 15 the identical one.
    if (strength != UCOL_DEFAULT) ucol_setStrength(collator, strength);
    if (flags & kQVUnicodeCollateNormalize)
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (flags & kQVUnicodeCollateNumeric)
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    if (flags & kQVUnicodeCollateShifted)
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
    // One check is enough for all three attributes, because ICU leaves a failed status alone and
    // later calls then do nothing. The collator has not been handed out yet, so it is closed here.
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return false;
    }
    *r_collator = reinterpret_cast<QVUnicodeCollatorRef>(collator);
    return true;
}

// Each collator must be released once by its creator; null is accepted.
void QVUnicodeCollatorRelease(QVUnicodeCollatorRef collator)
{
    if (collator != nullptr) ucol_close(AsUCollator(collator));
}

int32_t QVUnicodeCollatorCompare(QVUnicodeCollatorRef collator, const QVChar* units_a,
    uint32_t count_a, const QVChar* units_b, uint32_t count_b)
{
    // Text too long for ICU compares as 0, the same answer as for equal text.
    if (!FitsICU(count_a) || !FitsICU(count_b)) return 0;
    return ucol_strcoll(AsUCollator(collator), AsUChars(units_a), int32_t(count_a),
        AsUChars(units_b), int32_t(count_b));
}

// Opens and closes a collator on each call, so for sorting many strings it is cheaper to keep one
// and call QVUnicodeCollatorCompare. A collator that cannot be created also gives 0.
int32_t QVUnicodeCollate(QVLocaleRef locale, uint32_t flags, const QVChar* units_a,
    uint32_t count_a, const QVChar* units_b, uint32_t count_b)
{
    QVUnicodeCollatorRef collator;
    if (!QVUnicodeCreateCollator(locale, flags, &collator)) return 0;
    int32_t result = QVUnicodeCollatorCompare(collator, units_a, count_a, units_b, count_b);
    QVUnicodeCollatorRelease(collator);
    return result;
}

bool QVUnicodeCollatorGetSortKey(QVUnicodeCollatorRef collator, const QVChar* units, uint32_t count,
    uint8_t** r_bytes, uint32_t* r_length)
{
    if (!FitsICU(count)) return false;
    // The first call only measures. ICU's length includes the zero byte that ends the key, so even
    // empty text needs a positive size and 0 means failure.
    int32_t needed
        = ucol_getSortKey(AsUCollator(collator), AsUChars(units), int32_t(count), nullptr, 0);
    if (needed <= 0) return false;
    void* block;
    if (!QVMemoryNewArray(size_t(needed), 1, &block)) return false;
    auto* bytes = static_cast<uint8_t*>(block);
    // Keys are ordered by comparing their bytes, which is meaningful only between keys made with
    // the same locale and flags.
    int32_t written
        = ucol_getSortKey(AsUCollator(collator), AsUChars(units), int32_t(count), bytes, needed);
    if (written != needed) {
        QVMemoryDeleteArray(bytes);
        return false;
    }
    *r_bytes = bytes;
    *r_length = uint32_t(needed);
    return true;
}

bool QVUnicodeCreateSortKey(QVLocaleRef locale, uint32_t flags, const QVChar* units, uint32_t count,
    uint8_t** r_bytes, uint32_t* r_length)
{
    QVUnicodeCollatorRef collator;
    if (!QVUnicodeCreateCollator(locale, flags, &collator)) return false;
    // The key is a block of its own, so the collator can be released right after, whether or not
    // this succeeded.
    bool ok = QVUnicodeCollatorGetSortKey(collator, units, count, r_bytes, r_length);
    QVUnicodeCollatorRelease(collator);
    return ok;
}

// The result is meant for the flags of the collation functions above. The whole value is matched
// rather than single bits, so anything but the three listed values takes the default branch.
uint32_t QVUnicodeCollationFlagsForOptions(QVStringCompareOption options)
{
    switch (options) {
    case kQVStringCompareExact:
        return kQVUnicodeCollateStrengthIdentical;
    case kQVStringCompareNormalized:
        return kQVUnicodeCollateStrengthIdentical | kQVUnicodeCollateNormalize;
    case kQVStringCompareCaseless:
        return kQVUnicodeCollateStrengthTertiary;
    default:
        return kQVUnicodeCollateStrengthSecondary | kQVUnicodeCollateNormalize;
    }
}

// Grapheme cluster boundaries.

bool QVUnicodeHangulPairBreaks(int32_t before, int32_t after)
{
    // Both classes must be Hangul ones, as QVUnicodeIsGraphemeBreak makes sure before it calls: a
    // leading consonant followed by a class outside Hangul would be reported here as not breaking.
    switch (before) {
    case U_GCB_L:
        return after == U_GCB_T;
    case U_GCB_LV:
    case U_GCB_V:
        // A vowel, or a syllable ending in one, can take more vowels or a trailing consonant. So
        // U+1100 U+1161 U+11A8 stays one cluster: neither of its two pairs breaks.
        return !(after == U_GCB_V || after == U_GCB_T);
    default: // LVT and T
        return after != U_GCB_T;
    }
}

bool QVUnicodeIsGraphemeBreak(QVCodepoint before, QVCodepoint after)
{
    auto classOf = [](QVCodepoint c) {
        int32_t value = u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
        // Classes numbered above the regional indicator are treated as OTHER, so they bring no
        // joining rule of their own.
        return value > U_GCB_REGIONAL_INDICATOR ? int32_t(U_GCB_OTHER) : value;
    };
    auto isControl = [](int32_t c) { return c == U_GCB_CONTROL || c == U_GCB_CR || c == U_GCB_LF; };
    auto isHangul = [](int32_t c) {
        return c == U_GCB_L || c == U_GCB_V || c == U_GCB_T || c == U_GCB_LV || c == U_GCB_LVT;
    };
    int32_t a = classOf(before);
    int32_t b = classOf(after);
    // Controls come first so that they win over the joining rules below: a combining mark right
    // after a control character still starts a new cluster.
    if (isControl(a) || isControl(b)) return true;
    // A Hangul pair that does break is not settled here but falls through. A trailing consonant
    // followed by a leading one matches none of the later rules and ends in the final true.
    if (isHangul(a) && isHangul(b) && !QVUnicodeHangulPairBreaks(a, b)) return false;
    // Only the two code points are known, so two adjacent regional indicators join whatever their
    // position in a longer run.
    if (a == U_GCB_REGIONAL_INDICATOR && b == U_GCB_REGIONAL_INDICATOR) return false;
    // Extending and spacing marks cling to what precedes them, so the letter e and U+0301 stay
    // together, and a prepended character clings to what follows it.
    if (b == U_GCB_EXTEND || b == U_GCB_SPACING_MARK || a == U_GCB_PREPEND) return false;
    return true;
}
