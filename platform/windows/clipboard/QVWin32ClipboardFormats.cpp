// The clipboard format table and the conversions between type strings and
// format ids.

#include "QVWin32ClipboardFormats.h"

#include "QVAutoValue.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace {

// A row: its type string and its format, 0 while a registered row has not
// been used. The row number of rows 0 to 20 is the engine's kind.
struct FormatRow {
    const char* type;
    UINT format;
    bool registered;
};

FormatRow s_rows[] = {
    { nullptr, 0, false },
    { "CF_UNICODETEXT", CF_UNICODETEXT, false },
    { nullptr, 0, false },
    { nullptr, 0, false },
    { "CF_TEXT", CF_TEXT, false },
    { "Rich Text Format", 0, true },
    { "HTML Format", 0, true },
    { "PNG", 0, true },
    { "GIF", 0, true },
    { "JFIF", 0, true },
    { "CF_TIFF", CF_TIFF, false },
    { "CF_METAFILEPICT", CF_METAFILEPICT, false },
    { "CF_ENHMETAFILE", CF_ENHMETAFILE, false },
    { "CF_DIB", CF_DIB, false },
    { "CF_DIBV5", CF_DIBV5, false },
    { "com.dorvek.kestrovian.objects/1", 0, true },
    { "com.dorvek.kestrovian.text/styled/1", 0, true },
    { nullptr, 0, false },
    { "CF_HDROP", CF_HDROP, false },
    { nullptr, 0, false },
    { nullptr, 0, false },
    { "CF_BITMAP", CF_BITMAP, false },
    { "CF_DIF", CF_DIF, false },
    { "CF_DSPBITMAP", CF_DSPBITMAP, false },
    { "CF_DSPENHMETAFILE", CF_DSPENHMETAFILE, false },
    { "CF_DSPMETAFILEPICT", CF_DSPMETAFILEPICT, false },
    { "CF_DSPTEXT", CF_DSPTEXT, false },
    { "CF_LOCALE", CF_LOCALE, false },
    { "CF_OEMTEXT", CF_OEMTEXT, false },
    { "CF_OWNERDISPLAY", CF_OWNERDISPLAY, false },
    { "CF_PALETTE", CF_PALETTE, false },
    { "CF_PENDATA", CF_PENDATA, false },
    { "CF_RIFF", CF_RIFF, false },
    { "CF_SYLK", CF_SYLK, false },
    { "CF_WAVE", CF_WAVE, false },
};
static_assert(sizeof s_rows / sizeof s_rows[0] == 35, "the format table's rows");

// The name in UTF-16 with its terminator; false when it cannot be converted.
bool WideName(const char* type, std::u16string& r_name)
{
    QVAutoValue<QVStringRef> text;
    QVChar* units = nullptr;
    uint32_t count = 0;
    if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(type), uint32_t(strlen(type)),
            kQVStringEncodingUTF8, false, text.Out())
        || !QVStringConvertToUnicode(text, &units, &count))
        return false;
    r_name.assign(reinterpret_cast<const char16_t*>(units), count);
    QVMemoryDeallocate(units);
    return true;
}

UINT Register(const char* type)
{
    std::u16string name;
    return WideName(type, name) ? RegisterClipboardFormatW(name.c_str()) : 0;
}

bool Utf8OfUnits(const char16_t* units, uint32_t count, std::string& r_text)
{
    QVAutoValue<QVStringRef> text;
    char* bytes = nullptr;
    uint32_t length = 0;
    if (!QVStringCreateWithChars(reinterpret_cast<const QVChar*>(units), count, text.Out())
        || !QVStringConvertToUTF8(text, &bytes, &length))
        return false;
    r_text.assign(bytes, length);
    QVMemoryDeallocate(bytes);
    return true;
}

} // namespace

UINT QVWin32ClipboardFormatFromType(const char* type)
{
    if (type == nullptr || type[0] == '\0') return 0;
    for (FormatRow& row : s_rows) {
        if (row.type == nullptr || strcasecmp(row.type, type) != 0) continue;
        if (row.format == 0 && row.registered) row.format = Register(row.type);
        return row.format;
    }
    return Register(type);
}

bool QVWin32ClipboardTypeFromFormat(UINT format, std::string& r_type)
{
    r_type.clear();
    if (format == 0) return false;
    for (const FormatRow& row : s_rows)
        if (row.type != nullptr && row.format == format) {
            r_type = row.type;
            return true;
        }
    // The registered name, the buffer doubled while the name fills it.
    std::vector<char16_t> buffer(256);
    for (;;) {
        const int length = GetClipboardFormatNameW(format, buffer.data(), int(buffer.size()));
        if (length <= 0) break;
        if (size_t(length) < buffer.size() - 1) return Utf8OfUnits(buffer.data(), uint32_t(length), r_type);
        buffer.resize(buffer.size() * 2);
    }
    char number[16];
    snprintf(number, sizeof number, "%u", format);
    r_type = number;
    return true;
}

const char* QVWin32ClipboardTypeForKind(uint32_t kind)
{
    return kind < kQVWin32ClipboardKindCount ? s_rows[kind].type : nullptr;
}
