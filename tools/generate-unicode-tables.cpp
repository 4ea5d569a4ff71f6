// Writes the Unicode layer's compact tables as a C++ source file, taking
// every value from the ICU library the foundation links: line break and word
// break classes from ICU's character properties, compositions from its
// canonical decompositions, and code page mappings from its converters. The
// build runs it, so the tables always follow the Unicode version of that ICU.
//
// Usage: generate-unicode-tables <output file>

#include "QVUnicodeTableClasses.h"

#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "generate-unicode-tables: %s\n", message.c_str());
    std::exit(1);
}

void Check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) Fail(std::string(what) + ": " + u_errorName(status));
}

// Runs of equal non-zero class over the 16-bit code points, as words of
// (first << 16) | (count << shift) | class covering first to first + count.
std::vector<uint32_t> ClassRanges(uint32_t (*classify)(UChar32), uint32_t shift)
{
    const uint32_t max_count = (1u << (16 - shift)) - 1;
    std::vector<uint32_t> words;
    UChar32 codepoint = 0;
    while (codepoint <= 0xFFFF) {
        uint32_t value = classify(codepoint);
        if (value == 0) {
            codepoint += 1;
            continue;
        }
        UChar32 first = codepoint;
        while (codepoint + 1 <= 0xFFFF && classify(codepoint + 1) == value
            && uint32_t(codepoint + 1 - first) <= max_count)
            codepoint += 1;
        words.push_back((uint32_t(first) << 16) | (uint32_t(codepoint - first) << shift) | value);
        codepoint += 1;
    }
    return words;
}

// The code point of each byte from first to last in the named code page.
std::vector<UChar32> CodePage(const char* name, uint32_t first, uint32_t last)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (status == U_AMBIGUOUS_ALIAS_WARNING) status = U_ZERO_ERROR;
    Check(status, name);
    std::vector<UChar32> codepoints;
    for (uint32_t byte = first; byte <= last; ++byte) {
        char source = char(byte);
        UChar unit[2];
        status = U_ZERO_ERROR;
        int32_t count = ucnv_toUChars(converter, unit, 2, &source, 1, &status);
        Check(status, name);
        if (count != 1) Fail(std::string(name) + ": a byte without a single code unit");
        codepoints.push_back(unit[0]);
    }
    ucnv_close(converter);
    return codepoints;
}

// Words of byte << 24 | code point, sorted by code point.
std::vector<uint32_t> InverseMap(
    const std::vector<UChar32>& codepoints, uint32_t first_byte, bool (*keep)(UChar32))
{
    std::vector<uint32_t> words;
    for (size_t i = 0; i < codepoints.size(); ++i) {
        if (keep(codepoints[i]))
            words.push_back(((first_byte + uint32_t(i)) << 24) | uint32_t(codepoints[i]));
    }
    std::sort(words.begin(), words.end(),
        [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) < (b & 0xFFFFFF); });
    return words;
}

bool KeepAll(UChar32)
{
    return true;
}

// Windows-1252 leaves five bytes of 0x80-0x9F undefined; the converter gives
// them the C1 controls, which the inverse table leaves out.
bool KeepDefinedWindows1252(UChar32 codepoint)
{
    return codepoint < 0x80 || codepoint > 0x9F;
}

// Words of byte << 24 | (base << 16) | mark for every character whose full
// canonical decomposition is exactly one base character and one mark.
std::vector<uint32_t> Compositions(const std::vector<UChar32>& codepoints, uint32_t first_byte)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    Check(status, "NFD");
    std::vector<uint32_t> words;
    for (size_t i = 0; i < codepoints.size(); ++i) {
        UChar source[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(source, length, codepoints[i]);
        UChar decomposed[8];
        status = U_ZERO_ERROR;
        int32_t count = unorm2_normalize(nfd, source, length, decomposed, 8, &status);
        Check(status, "decomposition");
        if (count != 2 || U16_IS_SURROGATE(decomposed[0]) || U16_IS_SURROGATE(decomposed[1]))
            continue;
        if (u_getCombiningClass(decomposed[1]) == 0 || decomposed[0] > 0xFF)
            Fail("a composition outside the table's key layout");
        uint32_t key = (uint32_t(decomposed[0]) << 16) | decomposed[1];
        words.push_back(((first_byte + uint32_t(i)) << 24) | key);
    }
    std::sort(words.begin(), words.end(),
        [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) < (b & 0xFFFFFF); });
    return words;
}

void WriteTable(FILE* out, const char* type, const char* name, const std::vector<uint32_t>& values,
    const char* source)
{
    std::fprintf(out, "// %s\nconst %s %s[] = {", source, type, name);
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(out, "%s0x%08X,", i % 8 == 0 ? "\n    " : " ", values[i]);
    std::fprintf(out, "\n};\nconst uint32_t %sCount = %zu;\n\n", name, values.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) Fail("usage: generate-unicode-tables <output file>");

    std::vector<UChar32> windows1252 = CodePage("windows-1252", 0x80, 0xFF);
    std::vector<UChar32> mac_roman = CodePage("macintosh", 0x80, 0xFF);
    std::vector<UChar32> iso8859_15 = CodePage("ISO-8859-15", 0xA4, 0xBE);
    std::vector<uint32_t> mac_roman_units(mac_roman.begin(), mac_roman.end());

    std::string path = std::string(argv[1]) + ".tmp";
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) Fail("cannot write " + path);
    std::fprintf(out,
        "// Generated by tools/generate-unicode-tables.cpp from ICU %s (Unicode %s).\n"
        "// Do not edit: the build writes this file again.\n\n"
        "#include \"QVUnicodeTablesInternal.h\"\n\n",
        U_ICU_VERSION, U_UNICODE_VERSION);
    WriteTable(out, "uint32_t", "kQVUnicodeLineBreakRanges",
        ClassRanges(QVUnicodeTableLineBreakClass, 2),
        "UCHAR_LINE_BREAK folded by QVUnicodeTableLineBreakClass");
    WriteTable(out, "uint32_t", "kQVUnicodeWordBreakRanges",
        ClassRanges(QVUnicodeTableWordBreakClass, 3),
        "UCHAR_WORD_BREAK folded by QVUnicodeTableWordBreakClass");
    WriteTable(out, "uint32_t", "kQVUnicodeCodepointToNativeMap",
        InverseMap(std::vector<UChar32>(windows1252.begin(), windows1252.begin() + 32), 0x80,
            KeepDefinedWindows1252),
        "ucnv \"windows-1252\", bytes 0x80-0x9F");
    WriteTable(out, "uint32_t", "kQVUnicodeCodepointToMacRomanMap",
        InverseMap(mac_roman, 0x80, KeepAll), "ucnv \"macintosh\", bytes 0x80-0xFF");
    WriteTable(out, "uint32_t", "kQVUnicodeCodepointToISO8859_15Map",
        InverseMap(iso8859_15, 0xA4, KeepAll), "ucnv \"ISO-8859-15\", bytes 0xA4-0xBE");
    WriteTable(out, "uint32_t", "kQVUnicodeComposeToNativeMap", Compositions(windows1252, 0x80),
        "unorm2 NFD of the Windows-1252 bytes 0x80-0xFF");
    WriteTable(out, "uint32_t", "kQVUnicodeComposeToMacRomanMap", Compositions(mac_roman, 0x80),
        "unorm2 NFD of the Mac Roman bytes 0x80-0xFF");
    // Only the five characters where ISO-8859-15 differs from ISO-8859-1 and
    // that decompose; the rest of its upper half is Latin-1's.
    std::vector<UChar32> iso_differences;
    for (UChar32 codepoint : iso8859_15)
        iso_differences.push_back(codepoint > 0xFF ? codepoint : 0);
    std::vector<uint32_t> iso_compositions = Compositions(iso_differences, 0xA4);
    WriteTable(out, "uint32_t", "kQVUnicodeComposeToISO8859_15Map", iso_compositions,
        "unorm2 NFD of the ISO-8859-15 bytes 0xA4-0xBE that differ from ISO-8859-1");
    WriteTable(out, "uint16_t", "kQVUnicodeMacRomanToCodepointMap", mac_roman_units,
        "ucnv \"macintosh\", bytes 0x80-0xFF");
    if (std::fclose(out) != 0 || std::rename(path.c_str(), argv[1]) != 0)
        Fail("cannot write " + std::string(argv[1]));
    u_cleanup();
    return 0;
}
