// The OLE clipboard's formats as the display's selection targets and back:
// UTF-16 text as UTF-8, "HTML Format" as the HTML document its offsets
// frame, RTF and PNG as their media types, drop-file lists as file URIs, and
// registered formats under their names.

#include "Win32Internal.h"
#include "QVWin32Testing.h"
#include "Win32X11Clipboard.h"
#include "objidl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

namespace win32 {

namespace {

const char kUtf8Target[] = "UTF8_STRING";
const char kPlainUtf8Target[] = "text/plain;charset=utf-8";
const char kLatin1Target[] = "STRING";
const char kHtmlTarget[] = "text/html";
const char kUriListTarget[] = "text/uri-list";

// Registered formats that travel under a media type instead of their name.
struct Renamed {
    // Compared without regard to case when a format is turned into a target; the target is
    // compared exactly on the way back.
    const char* format_name;
    const char* target;
};
const Renamed kRenamed[] = {
    { "HTML Format", kHtmlTarget },
    { "Rich Text Format", "text/rtf" },
    { "PNG", "image/png" },
    { "GIF", "image/gif" },
    { "JFIF", "image/jpeg" },
};

// The display's own targets, which no format stands for.
const char* const kDisplayTargets[] = { "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "TEXT", "COMPOUND_TEXT",
    kUtf8Target, kPlainUtf8Target, kLatin1Target, kUriListTarget, "text/plain" };

// Empty for a format without a registered name, which callers take as "nothing to offer".
std::string FormatName(unsigned format)
{
    WCHAR name[256];
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? Utf16ToUtf8(name, size_t(length)) : std::string();
}

// Registers the name if it is new, so looking up an unknown target adds a format. Repeated lookups
// give the same id.
unsigned FormatOfName(const std::string& name)
{
    const std::u16string wide = Utf8ToUtf16(name.data(), name.size());
    return RegisterClipboardFormatW(wide.c_str());
}

std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Little-endian, whatever the host's byte order: 14 00 00 00 gives 20. The caller must make sure
// that four bytes exist at the offset.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t index = 0; index < 4; index++) value |= uint32_t(bytes[offset + index]) << (8 * index);
    return value;
}

void Put32(std::vector<uint8_t>& x_bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) x_bytes.push_back(uint8_t(value >> shift));
}

// The number after "key:" in the header of an HTML clipboard document; -1
// without one.
long HeaderNumber(const std::string& document, const char* key)
{
    const size_t at = document.find(key);
    if (at == std::string::npos) return -1;
    // strtol skips the leading zeros and stops at the line end, so "0000000105" gives 105.
    return strtol(document.c_str() + at + strlen(key), nullptr, 10);
}

// Cuts out the part between the two offsets. If either is missing, the whole text is taken as the
// document.
std::string HtmlDocument(const std::vector<uint8_t>& bytes)
{
    const std::string document(bytes.begin(), bytes.end());
    long start = HeaderNumber(document, "StartHTML:");
    long end = HeaderNumber(document, "EndHTML:");
    if (start < 0 || end < 0) return document;
    // The offsets come from the data, so the end is clamped to the size and the start to the end.
    // A start of 300 and an end of 500 in a 200-byte document give an empty string, where substr
    // would throw for a start past the size.
    if (size_t(end) > document.size()) end = long(document.size());
    if (start > end) start = end;
    return document.substr(size_t(start), size_t(end - start));
}

// Wraps a fragment in the header and markers that the clipboard format wants. The offsets count
// bytes from the start of the header.
std::vector<uint8_t> HtmlClipboardDocument(const std::string& html)
{
    static const char kPrefix[] = "<html><body><!--StartFragment -->";
    static const char kSuffix[] = "<!--EndFragment --></body></html>";
    // The header's exact length: lines of 13, 22, 20, 26 and 24 bytes. The ten-digit padding keeps
    // it constant, so the offsets are known before the text is written. Any change to the format
    // string must change this number. For 8 bytes of HTML the fragment runs from 138 to 146 and
    // the document ends at 179.
    const size_t header = 105;
    const size_t start_fragment = header + strlen(kPrefix);
    const size_t end_fragment = start_fragment + html.size();
    const size_t end_html = end_fragment + strlen(kSuffix);
    char text[160];
    snprintf(text, sizeof text,
        "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n", header,
        end_html, start_fragment, end_fragment);
    return BytesOf(std::string(text) + kPrefix + html + kSuffix);
}

// The slash counts as unreserved here, so that a path keeps its separators in the URI.
bool Unreserved(unsigned char unit)
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9')
        || strchr("-._~/", unit) != nullptr;
}

std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    // Unsigned, because a negative char would be widened and print more than two hex digits.
    for (unsigned char unit : path) {
        if (Unreserved(unit)) {
            uri += char(unit);
            continue;
        }
        char escaped[4];
        snprintf(escaped, sizeof escaped, "%%%02X", unit);
        uri += escaped;
    }
    return uri;
}

int HexValue(char unit)
{
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

// The POSIX path of a local file URI, or empty for another URI.
std::string PathOfUri(const std::string& uri)
{
    if (uri.compare(0, 7, "file://") != 0) return std::string();
    size_t at = uri.find('/', 7); // past an optional host
    if (at == std::string::npos) return std::string();
    std::string path;
    for (; at < uri.size(); at++) {
        // A percent sign without two hex digits after it is copied as it stands.
        if (uri[at] == '%' && at + 2 < uri.size() && HexValue(uri[at + 1]) >= 0 && HexValue(uri[at + 2]) >= 0) {
            path += char(HexValue(uri[at + 1]) * 16 + HexValue(uri[at + 2]));
            at += 2;
        } else {
            path += uri[at];
        }
    }
    return path;
}

// The names of a drop-files block (wide or narrow), each as a file URI line.
std::string UriListOfDropFiles(const std::vector<uint8_t>& block)
{
    std::string list;
    // The block starts with a 20-byte header: the offset of the names in its first word, and the
    // wide flag in its last, at byte 16.
    if (block.size() < 20) return list;
    const uint32_t start = Read32(block, 0);
    const bool wide = Read32(block, 16) != 0;
    std::u16string name;
    const size_t unit = wide ? 2 : 1;
    // Reads whole units only and stops at the end of the block, so an offset past the end gives an
    // empty list.
    for (size_t at = start; at + unit <= block.size(); at += unit) {
        // Narrow names are widened byte for byte, with no code page applied.
        const char16_t code = wide ? char16_t(block[at] | (block[at + 1] << 8)) : char16_t(block[at]);
        if (code != 0) {
            name += code;
            continue;
        }
        // Each name ends with a zero, so a zero straight after another marks the end of the list.
        if (name.empty()) break;
        list += FileUri(PosixPath(name.c_str())) + "\r\n";
        name.clear();
    }
    return list;
}

// The reverse of UriListOfDropFiles: a header, then each name with its zero, then one more zero
// for the list. Lines that aren't local file URIs are skipped.
std::vector<uint8_t> DropFilesOfUriList(const std::string& list)
{
    std::vector<uint8_t> block;
    Put32(block, 20);
    // Of the four words after the offset, only the last, the wide flag, is set, because the names
    // are written as UTF-16.
    for (uint32_t word = 1; word < 5; word++) Put32(block, word == 4 ? 1 : 0);
    size_t at = 0;
    bool any = false;
    while (at < list.size()) {
        // Splitting at either character means that CR LF leaves an empty line between entries,
        // which is skipped with the comment lines.
        size_t end = list.find_first_of("\r\n", at);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const std::string path = PathOfUri(line);
        if (path.empty()) continue;
        for (char16_t code : WindowsPath(path)) {
            block.push_back(uint8_t(code));
            block.push_back(uint8_t(code >> 8));
        }
        block.insert(block.end(), { 0, 0 });
        any = true;
    }
    // With no usable line the result is empty, not a header without names, and the caller then
    // offers no file format.
    if (!any) return {};
    block.insert(block.end(), { 0, 0 });
    return block;
}

// Little-endian units with a terminating zero, as CF_UNICODETEXT expects. TargetsOfFormats drops
// the zero again.
std::vector<uint8_t> Utf16Text(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (char16_t code : text) {
        bytes.push_back(uint8_t(code));
        bytes.push_back(uint8_t(code >> 8));
    }
    bytes.insert(bytes.end(), { 0, 0 });
    return bytes;
}

bool IsDisplayTarget(const std::string& name)
{
    for (const char* target : kDisplayTargets)
        if (name == target) return true;
    return false;
}

} // namespace

// One format can give several targets, as text does, or none. The results follow the order of the
// formats.
std::vector<SelectionTarget> TargetsOfFormats(const std::vector<ClipboardFormatBytes>& formats)
{
    std::vector<SelectionTarget> targets;
    for (const ClipboardFormatBytes& entry : formats) {
        if (entry.format == CF_UNICODETEXT) {
            // Works in whole units, so an odd last byte is ignored. The loop below removes all
            // trailing zeros, since the terminator isn't part of the text on the display.
            size_t units = entry.bytes.size() / 2;
            while (units > 0 && entry.bytes[2 * units - 2] == 0 && entry.bytes[2 * units - 1] == 0) units--;
            std::u16string text;
            for (size_t index = 0; index < units; index++)
                text += char16_t(entry.bytes[2 * index] | (entry.bytes[2 * index + 1] << 8));
            const std::vector<uint8_t> utf8 = BytesOf(Utf16ToUtf8(text.c_str(), text.size()));
            targets.push_back({ kUtf8Target, utf8 });
            targets.push_back({ kPlainUtf8Target, utf8 });
            continue;
        }
        if (entry.format == CF_HDROP) {
            const std::string list = UriListOfDropFiles(entry.bytes);
            if (!list.empty()) targets.push_back({ kUriListTarget, BytesOf(list) });
            continue;
        }
        const std::string name = FormatName(entry.format);
        if (name.empty()) continue; // the standard formats mean nothing to the display's clients
        // Points into name or the constant table. Both outlive its use, because the target's text
        // is copied when it is added.
        const char* target = name.c_str();
        for (const Renamed& renamed : kRenamed)
            if (strcasecmp(renamed.format_name, name.c_str()) == 0) target = renamed.target;
        // HTML clients expect the document alone, so the clipboard header is removed. Other named
        // formats pass their bytes unchanged.
        if (strcmp(target, kHtmlTarget) == 0) {
            targets.push_back({ target, BytesOf(HtmlDocument(entry.bytes)) });
            continue;
        }
        targets.push_back({ target, entry.bytes });
    }
    return targets;
}

// Three text targets share one format, so several targets may lead to the same answer. Zero means
// that the target carries no format, as with "TARGETS".
unsigned FormatOfTarget(const std::string& target)
{
    if (target == kUtf8Target || target == kPlainUtf8Target || target == kLatin1Target) return CF_UNICODETEXT;
    if (target == kUriListTarget) return CF_HDROP;
    if (IsDisplayTarget(target)) return 0;
    std::string name = target;
    for (const Renamed& renamed : kRenamed)
        if (target == renamed.target) name = renamed.format_name;
    return FormatOfName(name);
}

IDataObject* CreateSelectionDataObject(const std::vector<std::string>& targets, const char* selection)
{
    std::vector<unsigned> formats;
    for (const std::string& target : targets) {
        const unsigned format = FormatOfTarget(target);
        // Starting as listed keeps format 0 out, and the loop keeps a format from being added
        // twice when several targets give it.
        bool listed = format == 0;
        for (unsigned seen : formats) listed = listed || seen == format;
        if (!listed) formats.push_back(format);
    }
    // Only the targets that give the format asked for are fetched, when it
    // is asked for, converted as a whole selection's would be.
    const std::string name = selection;
    // The lambda runs later, when GetData asks, so it holds its own copies of the targets and the
    // selection's name.
    return CreateDeferredDataObject(formats, [targets, name](unsigned format, std::vector<uint8_t>& r_bytes) {
        // Usually a short list: a request for text narrows it to the text targets, and no other
        // data is transferred.
        std::vector<std::string> giving;
        for (const std::string& target : targets)
            if (FormatOfTarget(target) == format) giving.push_back(target);
        const std::vector<ClipboardFormatBytes> converted
            = FormatsOfTargets(giving, [&name](const std::string& target, std::vector<uint8_t>& r_target_bytes) {
                  return X11ClipboardFetch(target, r_target_bytes, name.c_str());
              });
        for (const ClipboardFormatBytes& entry : converted) {
            if (entry.format != format) continue;
            r_bytes = entry.bytes;
            return true;
        }
        return false;
    });
}

// Text and files are converted first, by fixed targets. The remaining targets follow in the order
// offered, and one whose fetch fails is left out.
std::vector<ClipboardFormatBytes> FormatsOfTargets(const std::vector<std::string>& targets, const TargetFetch& fetch)
{
    std::vector<ClipboardFormatBytes> formats;
    auto offered = [&targets](const char* name) {
        for (const std::string& target : targets)
            if (target == name) return true;
        return false;
    };
    std::vector<uint8_t> bytes;
    // Text: UTF-8 when it is offered, else Latin-1.
    for (const char* target : { kUtf8Target, kPlainUtf8Target }) {
        if (!offered(target) || !fetch(target, bytes)) continue;
        const std::u16string text = Utf8ToUtf16(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        formats.push_back({ CF_UNICODETEXT, Utf16Text(text) });
        // The first UTF-8 target that can be fetched is enough. A failed fetch moves on to the
        // next one.
        break;
    }
    // Only text can have been added so far, so an empty list means that no UTF-8 target worked.
    // Each Latin-1 byte equals its Unicode code point, so widening the bytes converts them.
    if (formats.empty() && offered(kLatin1Target) && fetch(kLatin1Target, bytes)) {
        std::u16string text(bytes.begin(), bytes.end());
        formats.push_back({ CF_UNICODETEXT, Utf16Text(text) });
    }
    if (offered(kUriListTarget) && fetch(kUriListTarget, bytes)) {
        std::vector<uint8_t> block = DropFilesOfUriList(std::string(bytes.begin(), bytes.end()));
        if (!block.empty()) formats.push_back({ CF_HDROP, std::move(block) });
    }
    for (const std::string& target : targets) {
        // These were handled above or carry no data of their own. Without this test, text and file
        // targets would be added again.
        if (IsDisplayTarget(target)) continue;
        const unsigned format = FormatOfTarget(target);
        if (format == 0 || !fetch(target, bytes)) continue;
        if (target == kHtmlTarget)
            formats.push_back({ format, HtmlClipboardDocument(std::string(bytes.begin(), bytes.end())) });
        else
            formats.push_back({ format, bytes });
    }
    return formats;
}

} // namespace win32

// Runs the conversion on data from arrays instead of a display. The names, bytes and sizes are
// parallel, and the first entry with a matching name supplies the bytes.
void QVWin32TestConvertTargets(unsigned count, const char* const* names, const unsigned char* const* bytes,
    const size_t* sizes, void (*take)(void* context, unsigned format, const unsigned char* bytes, size_t size),
    void* context)
{
    std::vector<std::string> targets;
    for (unsigned index = 0; index < count; index++) targets.emplace_back(names[index]);
    const std::vector<win32::ClipboardFormatBytes> formats
        = win32::FormatsOfTargets(targets, [&](const std::string& target, std::vector<uint8_t>& r_bytes) {
              for (unsigned index = 0; index < count; index++)
                  if (target == names[index]) {
                      r_bytes.assign(bytes[index], bytes[index] + sizes[index]);
                      return true;
                  }
              return false;
          });
    // The pointers given to take belong to the local list, so take must copy whatever it wants to
    // keep.
    for (const win32::ClipboardFormatBytes& format : formats)
        take(context, format.format, format.bytes.data(), format.bytes.size());
    // Also runs the converted formats through the opposite direction; the result is dropped.
    win32::TargetsOfFormats(formats);
}
