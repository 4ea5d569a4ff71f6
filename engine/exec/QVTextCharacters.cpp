// Characters, case, encodings, normal forms and code-point properties.

#include "QVTextCharacters.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"

#include "QVData.h"
#include "QVError.h"
#include "QVLocale.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVStringIndex.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <unicode/uchar.h>

#include <ctype.h>

namespace {

struct EncodingName {
    const char* name;
    uint32_t encoding;
};

constexpr EncodingName kEncodings[] = {
    { "ascii", kQVStringEncodingASCII },
    { "native", kQVStringEncodingNative },
    { "cp1252", kQVStringEncodingNative },
    { "macroman", kQVStringEncodingMacRoman },
    { "iso88591", kQVStringEncodingISO8859_1 },
    { "utf8", kQVStringEncodingUTF8 },
    { "utf16", kQVStringEncodingUTF16 },
    { "utf16be", kQVStringEncodingUTF16BE },
    { "utf16le", kQVStringEncodingUTF16LE },
    { "utf32", kQVStringEncodingUTF32 },
    { "utf32be", kQVStringEncodingUTF32BE },
    { "utf32le", kQVStringEncodingUTF32LE },
};

// The property names by id; id 17 has none.
constexpr const char* kPropertyNames[] = {
    "Alphabetic",
    "ASCII Hex Digit",
    "Bidi Control",
    "Bidi Mirrored",
    "Dash",
    "Default Ignorable Codepoint",
    "Deprecated",
    "Diacritic",
    "Extender",
    "Full Composition Exclusion",
    "Grapheme Base",
    "Grapheme Extend",
    "Grapheme Link",
    "Hex Digit",
    "Hyphen",
    "ID Continue",
    "ID Start",
    nullptr,
    "IDS Binary Operator",
    "IDS Trinary Operator",
    "Join Control",
    "Logical Order Exception",
    "Lowercase",
    "Math",
    "Noncharacter Codepoint",
    "Quotation Mark",
    "Radical",
    "Soft Dotted",
    "Terminal Punctuation",
    "Unified Ideograph",
    "Uppercase",
    "White Space",
    "XID Continue",
    "XID Start",
    "CASE SENSITIVE",
    "STerm",
    "Variation Selector",
    "NFD INERT",
    "NFKD INERT",
    "NFC INERT",
    "NFKC INERT",
    "SEGMENT STARTER",
    "Pattern Syntax",
    "Pattern White Space",
    "POSIX ALNUM",
    "POSIX BLANK",
    "POSIX GRAPH",
    "POSIX PRINT",
    "POSIX HEX DIGIT",
    "Cased",
    "Case Ignorable",
    "Changes When Lowercased",
    "Changes When Uppercased",
    "Changes When Titlecased",
    "Changes When Casefolded",
    "Changes When Casemapped",
    "Changes When NFKC Casefolded",
    // 57: enumerated values.
    "Bidi Class",
    "Block",
    "Canonical Combining Class",
    "Decomposition Type",
    "East Asian Width",
    "General Category",
    "Joining Group",
    "Joining Type",
    "Line Break",
    "Numeric Type",
    "Script",
    "Hangul Syllable Type",
    "NFD Quick Check",
    "NFKD Quick Check",
    "NFC Quick Check",
    "NFKC Quick Check",
    "LEAD CANONICAL COMBINING CLASS",
    "TRAIL CANONICAL COMBINING CLASS",
    "Grapheme Cluster Break",
    "Sentence Break",
    "Word Break",
    "Bidi Paired Bracket Type",
    "GENERAL CATEGORY MASK",
    // 80: a number.
    "Numeric Value",
    // 81: a code point.
    "Bidi Mirroring Glyph",
    "Simple Case Folding",
    "Simple Lowercase Mapping",
    "Simple Titlecase Mapping",
    "Simple Uppercase Mapping",
    "Bidi Paired Bracket",
    // 87: a string.
    "Age",
    "Case Folding",
    "ISO Comment",
    "Lowercase Mapping",
    "Name",
    "Titlecase Mapping",
    "Unicode 1 Name",
    "Uppercase Mapping",
};
constexpr uint32_t kPropertyCount = sizeof kPropertyNames / sizeof kPropertyNames[0];
static_assert(kPropertyCount == 95, "the property ids run from 0 to 94");

enum : uint32_t {
    kFirstEnumerated = 57,
    kNumericValue = 80,
    kFirstCodepoint = 81,
    kFirstString = 87,
    kAge = 87,
    kIsoComment = 89,
    kUnicode1Name = 92,
};

constexpr QVChar kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(QVChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(QVChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point of a text of one code unit or one surrogate pair.
bool SingleCodepoint(QVStringRef string, QVCodepoint& r_codepoint)
{
    uint32_t length = QVStringGetLength(string);
    if (length == 1) {
        r_codepoint = QVStringGetCharAtIndex(string, 0);
        return true;
    }
    if (length != 2) return false;
    QVChar high = QVStringGetCharAtIndex(string, 0);
    QVChar low = QVStringGetCharAtIndex(string, 1);
    if (!IsHighSurrogate(high) || !IsLowSurrogate(low)) return false;
    r_codepoint = 0x10000 + ((QVCodepoint(high) - 0xD800) << 10) + (low - 0xDC00);
    return true;
}

bool CreateCodepointString(QVCodepoint codepoint, QVStringRef& r_string)
{
    QVChar units[2];
    uint32_t count = 1;
    if (codepoint >= 0x110000) {
        units[0] = kReplacementCharacter;
    } else if (codepoint < 0x10000) {
        units[0] = static_cast<QVChar>(codepoint);
    } else {
        units[0] = static_cast<QVChar>(0xD7C0 + (codepoint >> 10));
        units[1] = static_cast<QVChar>(0xDC00 + (codepoint & 0x3FF));
        count = 2;
    }
    return QVStringCreateWithChars(units, count, &r_string);
}

// A case-mapped copy, or the failure recorded.
void MapCase(QVExecContext& context, QVStringRef string, bool upper, QVStringRef& r_string)
{
    QVAutoString copy;
    bool mapped = QVStringMutableCopy(string, copy.Out())
        && (upper ? QVStringUppercase(copy, kQVDefaultLocale)
                  : QVStringLowercase(copy, kQVDefaultLocale))
        && QVStringCopy(copy, &r_string);
    if (!mapped) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

bool NativeCodeOfSingleUnit(QVStringRef string, uint32_t& r_number)
{
    uint32_t length = QVStringGetLength(string);
    if (length == 0) {
        r_number = 0;
        return true;
    }
    if (length != 1) return false;
    r_number = static_cast<uint8_t>(QVStringGetNativeCharAtIndex(string, 0));
    return true;
}

bool FindProperty(QVStringRef name, uint32_t& r_id)
{
    QVAutoString spaced;
    if (!QVStringMutableCopy(name, spaced.Out())
        || !QVStringFindAndReplaceChar(spaced, '_', ' ', kQVStringCompareExact))
        return false;
    for (uint32_t id = 0; id < kPropertyCount; id++) {
        if (kPropertyNames[id] == nullptr) continue;
        if (QVStringIsEqualToCString(spaced, kPropertyNames[id], kQVStringCompareCaseless)) {
            r_id = id;
            return true;
        }
    }
    return false;
}

// The string properties the foundation does not give, from ICU itself.
bool CreateIcuStringProperty(QVCodepoint codepoint, uint32_t id, QVStringRef& r_string)
{
    char text[256] = "";
    if (id == kAge) {
        UVersionInfo version;
        u_charAge(static_cast<UChar32>(codepoint), version);
        u_versionToString(version, text);
    } else if (id == kUnicode1Name) {
        UErrorCode status = U_ZERO_ERROR;
        u_charName(
            static_cast<UChar32>(codepoint), U_UNICODE_10_CHAR_NAME, text, sizeof text, &status);
        if (U_FAILURE(status)) text[0] = 0;
    }
    return QVStringCreateWithCString(text, &r_string);
}

} // namespace

std::string QVTextNormalizeEncodingName(QVStringRef name)
{
    std::string normal;
    bool mark = false;
    uint32_t length = QVStringGetLength(name);
    for (uint32_t index = 0; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(name, index);
        if (unit >= 0x81) {
            mark = false;
            continue;
        }
        char lowered = static_cast<char>(tolower(static_cast<unsigned char>(unit)));
        if (lowered >= 'a' && lowered <= 'z') {
            normal += lowered;
            mark = false;
        } else if (lowered >= '1' && lowered <= '9') {
            normal += lowered;
            mark = true;
        } else if (lowered == '0' && mark) {
            normal += lowered;
        }
    }
    return normal;
}

bool QVTextLookupEncoding(QVStringRef name, uint32_t& r_encoding)
{
    std::string normal = QVTextNormalizeEncodingName(name);
    for (const EncodingName& entry : kEncodings) {
        if (normal == entry.name) {
            r_encoding = entry.encoding;
            return true;
        }
    }
    return false;
}

void QVTextLower(QVExecContext& context, QVStringRef string, QVStringRef& r_string)
{
    MapCase(context, string, false, r_string);
}

void QVTextUpper(QVExecContext& context, QVStringRef string, QVStringRef& r_string)
{
    MapCase(context, string, true, r_string);
}

void QVTextNumToChar(QVExecContext& context, uint32_t number, QVValueRef& r_value)
{
    r_value = nullptr;
    bool made = false;
    if ((context.GetExecFlags() & kQVExecFlagUseUnicode) != 0) {
        uint8_t bytes[2]
            = { static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>((number >> 8) & 0xFF) };
        QVDataRef data = nullptr;
        made = QVDataCreateWithBytes(bytes, 2, &data);
        r_value = data;
    } else {
        QVNativeChar byte = static_cast<QVNativeChar>(number & 0xFF);
        QVStringRef string = nullptr;
        made = QVStringCreateWithNativeChars(&byte, 1, &string);
        r_value = string;
    }
    if (!made) context.ThrowOutOfMemory();
}

void QVTextNumToNativeChar(QVExecContext& context, uint32_t number, QVStringRef& r_string)
{
    QVNativeChar byte = number <= 255 ? static_cast<QVNativeChar>(number) : '?';
    if (!QVStringCreateWithNativeChars(&byte, 1, &r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

void QVTextNumToCodepoint(QVExecContext& context, uint32_t number, QVStringRef& r_string)
{
    if (!CreateCodepointString(number, r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

bool QVTextCharToNum(
    QVExecContext& context, QVDataRef data, uint32_t& r_number, QVValueRef& r_value)
{
    r_value = nullptr;
    uint32_t length = QVDataGetLength(data);
    if (length == 0) {
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    }
    const uint8_t* bytes = QVDataGetBytePtr(data);
    if ((context.GetExecFlags() & kQVExecFlagUseUnicode) == 0) {
        r_number = bytes[0];
        return true;
    }
    // A single byte is no 16-bit unit.
    r_number = length >= 2 ? uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) : UINT32_MAX;
    return true;
}

bool QVTextNativeCharToNum(QVExecContext& context, QVStringRef string, uint32_t& r_number)
{
    if (NativeCodeOfSingleUnit(string, r_number)) return true;
    context.SetStatus(kQVExecStatusError);
    return false;
}

bool QVTextCodepointToNum(QVExecContext& context, QVStringRef string, uint32_t& r_number)
{
    if (QVStringGetLength(string) == 0) {
        r_number = 0;
        return true;
    }
    QVCodepoint codepoint = 0;
    if (!SingleCodepoint(string, codepoint)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    r_number = codepoint;
    return true;
}

void QVTextNumToByte(QVExecContext& context, int32_t number, QVDataRef& r_data)
{
    uint8_t byte = static_cast<uint8_t>(number & 0xFF);
    if (!QVDataCreateWithBytes(&byte, 1, &r_data)) {
        r_data = nullptr;
        context.ThrowOutOfMemory();
    }
}

bool QVTextByteToNum(QVExecContext& context, QVStringRef string, int32_t& r_number)
{
    uint32_t code = 0;
    if (!NativeCodeOfSingleUnit(string, code)) {
        context.Throw(kQVExecErrorByteToNum);
        return false;
    }
    r_number = static_cast<int32_t>(code);
    return true;
}

void QVTextEncode(
    QVExecContext& context, QVStringRef string, QVStringRef encoding, QVDataRef& r_data)
{
    r_data = nullptr;
    uint32_t id = 0;
    if (!QVTextLookupEncoding(encoding, id)) {
        context.Throw(kQVExecErrorTextEncodeName, encoding);
        return;
    }
    if (!QVStringEncode(string, id, false, &r_data)) {
        r_data = nullptr;
        QVErrorReset();
        context.Throw(kQVExecErrorEncode);
    }
}

void QVTextDecode(
    QVExecContext& context, QVDataRef data, QVStringRef encoding, QVStringRef& r_string)
{
    r_string = nullptr;
    uint32_t id = 0;
    if (!QVTextLookupEncoding(encoding, id)) {
        context.Throw(kQVExecErrorTextDecodeName, encoding);
        return;
    }
    if (!QVStringDecode(data, id, false, &r_string)) {
        r_string = nullptr;
        QVErrorReset();
        context.Throw(kQVExecErrorDecode);
    }
}

void QVTextNormalize(
    QVExecContext& context, QVStringRef string, QVStringRef form, QVStringRef& r_string)
{
    r_string = nullptr;
    bool (*normalize)(QVStringRef, QVStringRef*) = nullptr;
    if (QVStringIsEqualToCString(form, "NFC", kQVStringCompareCaseless))
        normalize = QVStringNormalizedCopyNFC;
    else if (QVStringIsEqualToCString(form, "NFD", kQVStringCompareCaseless))
        normalize = QVStringNormalizedCopyNFD;
    else if (QVStringIsEqualToCString(form, "NFKC", kQVStringCompareCaseless))
        normalize = QVStringNormalizedCopyNFKC;
    else if (QVStringIsEqualToCString(form, "NFKD", kQVStringCompareCaseless))
        normalize = QVStringNormalizedCopyNFKD;
    if (normalize == nullptr) {
        context.Throw(kQVExecErrorNormalizeForm, form);
        return;
    }
    if (!normalize(string, &r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}

void QVTextCodepointProperty(
    QVExecContext& context, QVStringRef character, QVStringRef property, QVValueRef& r_value)
{
    r_value = nullptr;
    QVCodepoint codepoint = 0;
    if (!SingleCodepoint(character, codepoint)) {
        context.Throw(kQVExecErrorPropertyCharacter, character);
        return;
    }
    uint32_t id = 0;
    if (!FindProperty(property, id)) {
        context.Throw(kQVExecErrorPropertyName, property);
        return;
    }
    bool made = true;
    if (id < kFirstEnumerated) {
        r_value = QVValueRetain(
            QVUnicodeHasBinaryProperty(codepoint, id) ? kQVTrueString : kQVFalseString);
    } else if (id < kNumericValue) {
        int32_t value = QVUnicodeGetIntegerProperty(codepoint, id);
        const char* name = QVUnicodeGetPropertyValueName(id, value);
        QVStringRef string = nullptr;
        QVNumberRef number = nullptr;
        made = name != nullptr ? QVStringCreateWithCString(name, &string)
                               : QVNumberCreateWithInteger(value, &number);
        r_value = string != nullptr ? static_cast<QVValueRef>(string) : number;
    } else if (id == kNumericValue) {
        QVNumberRef number = nullptr;
        made = QVNumberCreateWithReal(QVUnicodeGetRealProperty(codepoint, id), &number);
        r_value = number;
    } else if (id < kFirstString) {
        QVStringRef string = nullptr;
        int32_t mapped = QVUnicodeGetCodepointProperty(codepoint, id);
        made = CreateCodepointString(mapped < 0 ? codepoint : QVCodepoint(mapped), string);
        r_value = string;
    } else {
        QVStringRef string = nullptr;
        const QVChar* text = QVUnicodeGetStringProperty(codepoint, id);
        if (text != nullptr) {
            uint32_t length = 0;
            while (text[length] != 0)
                length++;
            made = QVStringCreateWithChars(text, length, &string);
        } else if (id == kIsoComment) {
            // No character has had an ISO comment since Unicode 5.2.
            string = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        } else {
            made = CreateIcuStringProperty(codepoint, id, string);
        }
        r_value = string;
    }
    if (!made) {
        r_value = nullptr;
        context.ThrowOutOfMemory();
    }
}

uint32_t QVTextLength(QVStringRef string)
{
    return QVStringCountGraphemes(string, 0, QVStringGetLength(string));
}

void QVTextBidiDirection(QVExecContext& context, QVStringRef string, QVStringRef& r_string)
{
    QVStringRef direction = QVSTR(QVStringResolvesLeftToRight(string) ? "ltr" : "rtl");
    if (direction == nullptr) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
        return;
    }
    r_string = static_cast<QVStringRef>(QVValueRetain(direction));
}
