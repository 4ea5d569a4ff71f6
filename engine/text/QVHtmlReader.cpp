// The HTML reader: a scanner over the bytes that hands text, entities, tags
// and line breaks to one state: the run being gathered with its style, a
// stack of styles the open tags pushed, the open lists and the item.

#include "QVHtmlReader.h"

#include "QVHtmlEntities.h"
#include "QVParagraph.h"
#include "QVParagraphAttrs.h"
#include "QVTextExport.h"

#include "QVTextStyle.h"

#include "QVScreen.h"

#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tags below kFirstInline are block-level.
enum Tag : int32_t {
    // Marks the bottom entry of the style stack. Its name is the empty string, which TagOf skips
    // by starting at 1.
    kTagNone = 0,
    kTagP, kTagLi, kTagH1, kTagH2, kTagH3, kTagH4, kTagH5, kTagH6, kTagBlockquote, kTagDt,
    kTagDd, kTagBr, kTagHr, kTagOl, kTagUl, kTagPre,
    kFirstInline,
    // The order counts: OpenTag and CloseTag treat the span from kTagA to kTagSpan as styling
    // tags, with kTagImg taken out. A new inline style tag belongs inside that span, and its name
    // at the same index of kTagNames.
    kTagA = kFirstInline, kTagImg, kTagFont, kTagB, kTagI, kTagU, kTagStrike, kTagCondensed,
    kTagExpanded, kTagBox, kTagThreeDBox, kTagSub, kTagSup, kTagSpan, kTagTitle, kTagHead,
    kTagMeta, kTagHtml, kTagBody, kTagAddress, kTagBig, kTagCaption, kTagCite, kTagCode, kTagDef,
    kTagEm, kTagSmall, kTagStrong, kTagVar, kTagTable, kTagTd, kTagTh, kTagTr, kTagTt,
    // Must stay last, since it doubles as the number of names.
    kTagUnknown,
};

// Indexed by Tag, so the order must follow the enum exactly.
const char* const kTagNames[] = { "", "p", "li", "h1", "h2", "h3", "h4", "h5", "h6",
    "blockquote", "dt", "dd", "br", "hr", "ol", "ul", "pre", "a", "img", "font", "b", "i", "u",
    "strike", "condensed", "expanded", "box", "threedbox", "sub", "sup", "span", "title", "head",
    "meta", "html", "body", "address", "big", "caption", "cite", "code", "def", "em", "small",
    "strong", "var", "table", "td", "th", "tr", "tt" };
// Catches a missing or extra name, but not two names that changed places.
static_assert(sizeof kTagNames / sizeof kTagNames[0] == kTagUnknown, "one name a tag");

// Compares byte by byte. The casts keep bytes above 127 from reaching tolower as negative values,
// for which its behaviour is undefined.
bool SameCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i]))) return false;
    return true;
}

Tag TagOf(std::string_view name)
{
    for (int32_t tag = 1; tag < kTagUnknown; tag++)
        if (SameCaseless(name, kTagNames[tag])) return Tag(tag);
    return kTagUnknown;
}

struct Attribute {
    std::string name;
    std::string value;
    bool has_value { false };
};

// Holds the complete style in force inside the tag, not just what the tag changed, so popping an
// entry brings back the style around it.
struct StyleEntry {
    int32_t tag { kTagNone };
    QVBlockStyle style;
};

// One open list. The tag lets a close find its own list, and a start of 0 means there is no number
// waiting to be given to an item.
struct ListLevel {
    uint8_t style { 0 };
    int32_t start { 0 };
    int32_t tag { kTagNone };
};

// Decides whether the next character can join the buffered run. Strings are compared by content
// because Keep makes a new string for each attribute, so the same link opened twice has two
// pointers.
bool StylesEqual(const QVBlockStyle& a, const QVBlockStyle& b)
{
    auto same_string = [](QVStringRef x, QVStringRef y) {
        if (x == y) return true;
        if (x == nullptr || y == nullptr) return false;
        return QVStringIsEqualTo(x, y, kQVStringCompareExact);
    };
    return a.present == b.present && a.text_color == b.text_color
        && a.background_color == b.background_color && a.font_name == b.font_name
        && a.text_style == b.text_style && a.text_size == b.text_size && a.shift == b.shift
        && same_string(a.link_text, b.link_text) && same_string(a.image_source, b.image_source)
        && same_string(a.metadata, b.metadata);
}

// Scan splits the bytes into text, entities, tags and breaks. Text gathers in a buffer with one
// style, and Flush appends it to the last paragraph of the ring. Block tags end the paragraph
// through BlockStep, while inline tags push and pop complete styles. An object serves for one
// Read.
class HtmlReader {
public:
    HtmlReader(QVParagraphOwner* owner, const uint8_t* bytes, uint32_t length, bool utf8, bool locked)
        : m_owner(owner), m_position(bytes), m_end(bytes + length), m_utf8(utf8), m_locked(locked)
    {
        // The bottom entry holds the default style. The popping methods stop above index 0, so
        // TopStyle has an entry to return.
        m_styles.push_back({});
        m_bufferStyle = m_styles.back().style;
    }

    ~HtmlReader()
    {
        for (QVValueRef value : m_pool) QVValueRelease(value);
        // The ring is still here only if Read did not hand it over, as after a failure.
        if (m_list != nullptr) QVParagraphRingDestroy(m_list);
    }

    // Gives the ring to the caller, or null on failure. Input with no content still gives one
    // empty paragraph, so a successful result is not null.
    QVListNode* Read()
    {
        Scan();
        if (!m_ok) return nullptr;
        // The last run has no tag or break after it to push it out, so it is flushed here.
        Flush();
        PopInline();
        if (m_list == nullptr) StartParagraph(nullptr);
        if (!m_ok) return nullptr;
        QVListNode* list = m_list;
        // Cleared so that the destructor does not destroy the ring just handed over.
        m_list = nullptr;
        return list;
    }

private:
    // What the scanner met last. ReadBreaks uses it to decide whether a line break means anything.
    enum class Last : uint8_t { None, Text, OpenTag, CloseTag, Break };

    const QVBlockStyle& TopStyle() const { return m_styles.back().style; }

    // Strings the styles hold live as long as the reader.
    QVStringRef Keep(const char* bytes, size_t length)
    {
        QVStringRef string = nullptr;
        if (m_utf8) {
            QVDataRef data = nullptr;
            if (!QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes), uint32_t(length), &data)) {
                m_ok = false;
                return nullptr;
            }
            const bool made = QVStringDecode(data, kQVStringEncodingUTF8, false, &string);
            QVValueRelease(data);
            // Bytes that don't decode as UTF-8 are taken as native characters below instead of
            // failing the whole reading.
            if (!made) string = nullptr;
        }
        if (string == nullptr
            && !QVStringCreateWithNativeChars(bytes, uint32_t(length), &string)) {
            m_ok = false;
            return nullptr;
        }
        // The pool owns the string from here on and the styles hold bare pointers to it, so a
        // style needs no release of its own.
        m_pool.push_back(string);
        return string;
    }
    QVStringRef Keep(const std::string& text) { return Keep(text.data(), text.size()); }

    // 1. scanning
    void Scan()
    {
        while (m_ok && m_position < m_end) {
            const uint8_t c = *m_position;
            // A "<" or "&" that is the last byte or has a space after it is plain text, so "a < b"
            // comes through unchanged.
            const bool special = (c == '<' || c == '&') && m_position + 1 < m_end
                && m_position[1] != ' ';
            if (special && c == '<') {
                // A tag cut off by the end of the input ends the scan without an error; the text
                // read before it is kept.
                if (!ReadTag()) return;
            } else if (special && c == '&') {
                ReadEntity();
            } else if (c == '\r' || c == '\n') {
                ReadBreaks();
            } else {
                // The first byte is taken without a test, since the branches above have turned it
                // down as markup. This also makes sure the loop moves on when it is a lone "<".
                const uint8_t* start = m_position++;
                while (m_position < m_end) {
                    const uint8_t d = *m_position;
                    if (d == '\r' || d == '\n') break;
                    if ((d == '<' || d == '&') && m_position + 1 < m_end && m_position[1] != ' ') break;
                    m_position++;
                }
                AppendBytes(start, size_t(m_position - start));
                m_last = Last::Text;
            }
        }
    }

    void ReadBreaks()
    {
        // In pre one break is taken at a time, else the whole stretch.
        do {
            // A carriage return with a line feed after it counts as one break.
            if (*m_position == '\r' && m_position + 1 < m_end && m_position[1] == '\n') m_position++;
            m_position++;
        } while (!m_pre && m_position < m_end && (*m_position == '\r' || *m_position == '\n'));
        // A break counts after text or a closing tag, and in pre also after another break, so the
        // one right after an opening tag is dropped.
        const bool after = m_last == Last::Text || m_last == Last::CloseTag
            || (m_pre && m_last == Last::Break);
        // A break right before a closing tag is layout of the source and adds nothing.
        const bool before_close = m_position + 1 < m_end && m_position[0] == '<' && m_position[1] == '/';
        const bool matters = after && m_position < m_end && !before_close;
        if (m_pre) m_last = Last::Break;
        if (!matters) return;
        if (!m_pre) {
            // The whole stretch becomes one space, and only when a run is being gathered: "one",
            // two breaks and "two" read as "one two".
            if (HasText()) AppendCodepoint(' ');
            return;
        }
        // The next text will start a paragraph anyway, so this break would just add an empty one.
        if (m_paragraphPending && !HasText()) return;
        // The flush must come before StartParagraph, or the line's text would land in the new
        // paragraph. PopInline also ends the inline styles at the line's end, down to the entry of
        // the pre.
        Flush();
        PopInline();
        StartParagraph(nullptr);
    }

    // "&name;", "&#123;" or "&#x7B;"; anything else is a literal "&".
    void ReadEntity()
    {
        const uint8_t* start = m_position + 1;
        const uint8_t* semicolon = nullptr;
        // Looks at most 16 bytes ahead for the semicolon, so a stray "&" doesn't search through
        // the rest of the text.
        for (const uint8_t* at = start; at < m_end && at - start <= 16; at++) {
            if (*at == ';') {
                semicolon = at;
                break;
            }
        }
        QVCodepoint c = semicolon != nullptr ? EntityValue(start, semicolon) : 0;
        if (c == 0) {
            // Steps over the "&" alone, so the bytes after it are scanned as usual and an unknown
            // "&foo;" stays as written.
            m_position++;
            AppendCodepoint('&');
        } else {
            m_position = semicolon + 1;
            AppendCodepoint(c);
        }
        m_last = Last::Text;
    }

    // The code point between "&" and ";", or 0 when there is none. A reference that itself gives
    // 0, such as "&#0;", therefore counts as no reference.
    static QVCodepoint EntityValue(const uint8_t* start, const uint8_t* end)
    {
        if (start < end && *start == '#') {
            const bool hex = start + 1 < end && start[1] == 'x';
            const uint8_t* digit = start + (hex ? 2 : 1);
            if (digit >= end) return 0;
            uint32_t value = 0;
            for (; digit < end; digit++) {
                int v;
                if (*digit >= '0' && *digit <= '9') v = *digit - '0';
                else if (hex && *digit >= 'a' && *digit <= 'f') v = *digit - 'a' + 10;
                else if (hex && *digit >= 'A' && *digit <= 'F') v = *digit - 'A' + 10;
                else return 0;
                value = value * (hex ? 16 : 10) + uint32_t(v);
                // Tested after each digit, so the value is at most 0x10FFFF before it is
                // multiplied by 16 and can't overflow 32 bits.
                if (value > 0x10FFFF) return 0;
            }
            // Numbers 128 to 159 are read as native characters and not as the control codes that
            // Unicode has there.
            if (value >= 128 && value <= 159) return QVUnicodeCharMapFromNative(QVNativeChar(value));
            return value;
        }
        return QVHtmlEntityCodepoint(reinterpret_cast<const char*>(start), size_t(end - start));
    }

    static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Decodes references inside an attribute's value with the rules of ReadEntity. What isn't a
    // reference stays as it is, such as the "&" in "x=1&y=2".
    std::string DecodeEntities(std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == '&') {
                const size_t semicolon = text.find(';', i + 1);
                if (semicolon != std::string_view::npos && semicolon - i - 1 <= 16) {
                    auto* base = reinterpret_cast<const uint8_t*>(text.data());
                    const QVCodepoint c = EntityValue(base + i + 1, base + semicolon);
                    if (c != 0) {
                        AppendEncoded(out, c);
                        // The loop's own step then moves past the semicolon: "a&amp;b" gives "a&b"
                        // and goes on at "b".
                        i = semicolon;
                        continue;
                    }
                }
            }
            out += text[i];
        }
        return out;
    }

    // A code point in the reading's own encoding.
    void AppendEncoded(std::string& out, QVCodepoint c)
    {
        // The value must match what Keep and AppendBytes expect to read later, so outside UTF-8 it
        // is written as single bytes. A character with no native form becomes "?".
        if (!m_utf8) {
            QVNativeChar native = 0;
            if (c < 128 || (c >= 160 && c <= 255)) out += char(c);
            else if (c <= 0xFFFF && QVUnicodeCharMapToNative(QVChar(c), &native)) out += char(native);
            else out += '?';
            return;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC splits into 2, 2 and 0x2C and is written
            // as E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // A tag and its attributes; false when it runs past the end.
    bool ReadTag()
    {
        const uint8_t* at = m_position + 1;
        bool closing = false;
        if (at < m_end && *at == '/') {
            closing = true;
            at++;
        }
        const uint8_t* name_start = at;
        while (at < m_end && !IsSpace(*at) && *at != '>' && !(*at == '/' && at + 1 < m_end && at[1] == '>'))
            at++;
        if (at >= m_end) return End();
        std::string_view name(reinterpret_cast<const char*>(name_start), size_t(at - name_start));
        std::vector<Attribute> attributes;
        for (;;) {
            while (at < m_end && IsSpace(*at)) at++;
            if (at >= m_end) return End();
            if (*at == '>') break;
            // "/>" ends a tag just as ">" does, so a tag closed this way is handled as an opening
            // tag.
            if (*at == '/' && at + 1 < m_end && at[1] == '>') {
                at++;
                break;
            }
            const uint8_t* attribute_start = at;
            while (at < m_end && !IsSpace(*at) && *at != '=' && *at != '>') at++;
            Attribute attribute;
            attribute.name.assign(reinterpret_cast<const char*>(attribute_start), size_t(at - attribute_start));
            while (at < m_end && IsSpace(*at)) at++;
            if (at < m_end && *at == '=') {
                at++;
                while (at < m_end && IsSpace(*at)) at++;
                if (at >= m_end) return End();
                const uint8_t* value_start;
                // Inside quotes a ">" or a space belongs to the value; only the same quote ends
                // it. A quote left open runs to the end of the input and the tag is dropped.
                if (*at == '"' || *at == '\'') {
                    const uint8_t quote = *at++;
                    value_start = at;
                    while (at < m_end && *at != quote) at++;
                    if (at >= m_end) return End();
                    attribute.value = DecodeEntities(std::string_view(
                        reinterpret_cast<const char*>(value_start), size_t(at - value_start)));
                    at++;
                } else {
                    // Without quotes a slash is part of the value, so a path needs none, but in
                    // "src=x/>" the slash is taken into the value too.
                    value_start = at;
                    while (at < m_end && !IsSpace(*at) && *at != '>') at++;
                    attribute.value = DecodeEntities(std::string_view(
                        reinterpret_cast<const char*>(value_start), size_t(at - value_start)));
                }
                attribute.has_value = true;
            }
            if (attribute.name.empty()) {
                at++;
                continue;
            }
            // Attributes past the 64th are still parsed, so the end of the tag is found, but not
            // kept.
            if (attributes.size() < 64) attributes.push_back(std::move(attribute));
        }
        m_position = at + 1;
        const Tag tag = TagOf(name);
        // Returns before m_last changes, so a break after an unknown tag is judged by what came
        // before that tag.
        if (tag == kTagUnknown) return true;
        if (closing)
            CloseTag(tag);
        else
            OpenTag(tag, attributes);
        m_last = closing ? Last::CloseTag : Last::OpenTag;
        return m_ok;
    }

    // Moves to the end, so an unfinished tag is not read again as text, and gives the false that
    // stops Scan.
    bool End()
    {
        m_position = m_end;
        return false;
    }

    // With a repeated attribute the last one wins. The pointer leads into the vector, which lets
    // OpenInline tell from two results which came later in the tag.
    static const Attribute* Find(const std::vector<Attribute>& attributes, std::string_view name)
    {
        const Attribute* found = nullptr;
        for (const Attribute& attribute : attributes)
            if (SameCaseless(attribute.name, name)) found = &attribute;
        return found;
    }

    // Text that is no number gives 0. A half rounds away from zero: "2.5" gives 3 and "-2.5" gives
    // -3.
    static int32_t Number(const std::string& text)
    {
        QVStringRef string = nullptr;
        if (!QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string)) return 0;
        QVNumberRef number = nullptr;
        double value = 0;
        if (QVNumberParse(string, &number)) {
            value = QVNumberFetchAsReal(number);
            QVValueRelease(number);
        }
        QVValueRelease(string);
        // Written as a negated test so that a NaN, which fails both comparisons, also gives 0.
        if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
        return int32_t(value < 0 ? value - 0.5 : value + 0.5);
    }

    // 0xFFRRGGBB of "r,g,b", "#rrggbb" or a colour name; false when it is
    // none.
    bool Color(const std::string& text, uint32_t& r_color)
    {
        QVStringRef string = Keep(text);
        if (string == nullptr) return false;
        // With a screen, its parser decides alone. The forms below serve a reading without one,
        // where colour names are not recognised.
        QVScreen* screen = QVScreenGet();
        QVColor color {};
        if (screen != nullptr) {
            if (!screen->ParseColorNoName(string, color)) return false;
            // The upper byte of a channel is kept: 0xFFFF becomes 0xFF.
            r_color = 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
                | uint32_t(color.blue >> 8);
            return true;
        }
        unsigned r = 0, g = 0, b = 0;
        // The length test makes sure of six characters after the "#". "#ff8000" gives 0xFFFF8000,
        // the same as "255,128,0" below.
        if (text.size() == 7 && text[0] == '#' && sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
            r_color = 0xFF000000u | (r << 16) | (g << 8) | b;
            return true;
        }
        if (sscanf(text.c_str(), "%u,%u,%u", &r, &g, &b) == 3 && r < 256 && g < 256 && b < 256) {
            r_color = 0xFF000000u | (r << 16) | (g << 8) | b;
            return true;
        }
        return false;
    }

    // At most one of the two buffers holds text, because AppendCodepoint flushes when the kind of
    // character changes.
    bool HasText() const { return !m_native.empty() || !m_unicode.empty(); }

    // Decodes with the encoding in force now, which a meta tag may have changed since the text
    // before. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
    void AppendBytes(const uint8_t* bytes, size_t count)
    {
        if (!m_utf8) {
            for (size_t i = 0; i < count; i++) AppendNative(QVNativeChar(bytes[i]));
            return;
        }
        size_t i = 0;
        while (i < count) {
            const uint8_t b = bytes[i];
            if (b < 0x80) {
                AppendNative(QVNativeChar(b));
                i++;
                continue;
            }
            // One sequence; a bad byte reads as itself through Latin-1.
            const int length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
            QVCodepoint c = length == 4 ? b & 0x07 : length == 3 ? b & 0x0F : b & 0x1F;
            // A sequence cut off by the end of the stretch counts as bad, so no byte past count is
            // read.
            bool good = length != 0 && i + size_t(length) <= count;
            for (int k = 1; good && k < length; k++) {
                if ((bytes[i + size_t(k)] & 0xC0) != 0x80) good = false;
                else c = (c << 6) | (bytes[i + size_t(k)] & 0x3F);
            }
            if (!good || c > 0x10FFFF) {
                AppendCodepoint(b);
                // Moves on by one byte, so good characters right after a bad byte are still
                // decoded.
                i++;
                continue;
            }
            AppendCodepoint(c);
            i += size_t(length);
        }
    }

    void AppendNative(QVNativeChar c) { AppendCodepoint(QVUnicodeCharMapFromNative(c)); }

    // The single way into the buffer, where the rules of a run are kept: one style, one kind of
    // character and a limited length. When one of them would break, the old run is flushed first.
    void AppendCodepoint(QVCodepoint c)
    {
        if (!m_ok) return;
        // Text between a list's opening and its first item, or between two closed items, belongs
        // to no item and is dropped.
        if (m_lists.size() > 0 && !m_inItem) return;
        QVNativeChar native = 0;
        const bool is_native = c < 128 || (c >= 160 && c <= 255)
            || (c <= 0xFFFF && QVUnicodeCharMapToNative(QVChar(c), &native));
        if (c < 128 || (c >= 160 && c <= 255)) native = QVNativeChar(c);
        const bool kind_changes = HasText() && (is_native != m_bufferNative);
        // Image runs never merge, even with equal styles: two images in a row must stay two
        // characters with an image each.
        if (kind_changes || !StylesEqual(TopStyle(), m_bufferStyle)
            || TopStyle().image_source != nullptr || m_bufferStyle.image_source != nullptr)
            Flush();
        if (m_native.size() + m_unicode.size() >= kMaxRun) Flush();
        m_bufferNative = is_native;
        if (is_native) {
            m_native.push_back(char(native));
        } else if (c >= 0x10000) {
            // Outside the 16-bit range a character is stored as a surrogate pair: 0x1F600 less
            // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
            m_unicode.push_back(QVChar(0xD800 + ((c - 0x10000) >> 10)));
            m_unicode.push_back(QVChar(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            m_unicode.push_back(QVChar(c));
        }
    }

    // Appends the buffered run to the last paragraph and empties the buffer. It must run before a
    // paragraph starts or ends, or the text would end up in the wrong one.
    void Flush()
    {
        if (HasText() && m_ok) {
            // A paragraph left pending by a block tag is started here, once there is text for it,
            // so block tags without text add none.
            if (m_paragraphPending) StartParagraph(nullptr);
            const bool native = !m_native.empty();
            const void* text = native ? static_cast<const void*>(m_native.data()) : m_unicode.data();
            const uint32_t length = uint32_t(native ? m_native.size() : m_unicode.size());
            // Uses the style the run was gathered with, since a tag may already have changed the
            // top of the stack.
            if (m_ok && !QVTextImportAppendRun(m_list, text, length, native, m_bufferStyle)) m_ok = false;
            m_blockStartedEmpty = false;
        }
        m_native.clear();
        m_unicode.clear();
        m_bufferStyle = TopStyle();
    }

    QVParagraph* LastParagraph() const
    {
        // In the circular ring the node before the head is the last one.
        return m_list != nullptr ? static_cast<QVParagraph*>(m_list->GetPrev()) : nullptr;
    }

    // Starts a paragraph at the end of the ring and adds the list attributes of the innermost open
    // list to those given. Text still buffered is not flushed here, so callers do that first.
    void StartParagraph(const QVParagraphStyle* attributes)
    {
        QVParagraphStyle style;
        if (attributes != nullptr) style = *attributes;
        if (!m_lists.empty()) {
            const ListLevel& level = m_lists.back();
            // A second paragraph in the same item gets the skip style and no number, so the item
            // isn't counted twice.
            const bool again = m_inItem && m_itemParagraphs > 0;
            style.present[0] |= kQVParagraphStyleListStyle;
            style.list_style = again ? uint8_t(kQVListStyleSkip) : level.style;
            style.list_depth = uint8_t(m_lists.size());
            int32_t index = 0;
            // The item's own value goes before the list's start, and each is set to 0 once used.
            // With a start of 5 the first item gets index 5 and the second gets none of its own.
            if (!again && m_itemValue != 0) {
                index = m_itemValue;
                m_itemValue = 0;
            } else if (!again && m_lists.back().start != 0) {
                index = m_lists.back().start;
                m_lists.back().start = 0;
            }
            // The index has 16 bits in the style, so a negative number or one above 65535 is left
            // out instead of cut down.
            if (index > 0 && index <= 0xFFFF) {
                style.present[2] |= kQVParagraphStyleListIndex;
                style.list_index = uint16_t(index);
            }
            m_itemParagraphs++;
        }
        const bool any = (style.present[0] | style.present[1] | style.present[2]) != 0 || style.hidden;
        if (!QVTextImportAppendParagraph(m_list, m_owner, any ? &style : nullptr)) m_ok = false;
        m_paragraphPending = false;
    }

    // Ends the current paragraph and leaves the next one pending. Calling it again before any text
    // comes changes nothing, so a closing tag with an opening tag after it makes one step.
    void BlockStep()
    {
        if (m_paragraphPending && !HasText()) return;
        // A paragraph a block tag started and nothing filled gives way to
        // the next block: two block tags in a row make no empty paragraph.
        if (m_blockStartedEmpty && !HasText()) {
            m_blockStartedEmpty = false;
            QVParagraph* last = LastParagraph();
            if (last != nullptr && last->GetLength() == 0) {
                // The sole paragraph is also the head, so the whole ring goes and m_list must
                // become null. Otherwise the head stays and a copy of it is enough for RemoveFrom.
                if (last == m_list) {
                    QVParagraphRingDestroy(m_list);
                    m_list = nullptr;
                } else {
                    QVListNode* head = m_list;
                    last->RemoveFrom(head);
                    delete last;
                }
                // The removed paragraph was counted for the item. Without this the one that takes
                // its place would get the skip style instead of the item's marker.
                if (!m_lists.empty() && m_itemParagraphs > 0) m_itemParagraphs--;
            }
            PopInline();
            m_paragraphPending = true;
            return;
        }
        Flush();
        PopInline();
        m_paragraphPending = true;
    }

    // Pops the inline styles above the topmost block-level entry.
    void PopInline()
    {
        while (m_styles.size() > 1 && m_styles.back().tag >= kFirstInline) m_styles.pop_back();
    }

    // Removes the topmost entry of the tag and what lies above it; with no match the stack stays
    // as it is. Unless past_blocks is set, the search stops at a block-level entry, so a "</b>" in
    // a heading can't close a "<b>" opened before it.
    void PopThrough(int32_t tag, bool past_blocks)
    {
        // Visits the indices from the top down to 1, leaving out the default style at 0.
        for (size_t index = m_styles.size(); index-- > 1;) {
            if (m_styles[index].tag == tag) {
                m_styles.resize(index);
                return;
            }
            if (!past_blocks && m_styles[index].tag < kFirstInline) return;
        }
    }

    void Push(int32_t tag, const QVBlockStyle& style)
    {
        // At the limit the tag has no effect on the style. Callers can't count on their entry
        // being on top afterwards.
        if (m_styles.size() < kMaxStyles) m_styles.push_back({ tag, style });
    }

    // Replaces the bits under the mask and keeps the others, so bold inside italic gives both. A
    // style with no text style yet starts from plain, not from an old value.
    static void AddStyleBits(QVBlockStyle& x_style, uint16_t set_mask, uint16_t bits)
    {
        if ((x_style.present & kQVBlockStyleTextStyle) == 0) {
            x_style.present |= kQVBlockStyleTextStyle;
            x_style.text_style = kQVTextStylePlain;
        }
        x_style.text_style = uint16_t((x_style.text_style & ~set_mask) | bits);
    }

    // Collects the attributes of a p tag. A present bit is set just for what the tag names, which
    // keeps "not given" apart from a value of 0. The style points to strings and arrays that the
    // reader owns, so it must not outlive the reader.
    QVParagraphStyle ParagraphAttributes(const std::vector<Attribute>& attributes)
    {
        QVParagraphStyle style;
        auto number = [&](const char* name, uint8_t byte, uint8_t bit, auto apply) {
            if (const Attribute* a = Find(attributes, name)) {
                style.present[byte] |= bit;
                apply(Number(a->value));
            }
        };
        if (const Attribute* a = Find(attributes, "align")) {
            static const char* const kAligns[] = { "left", "center", "right", "justify" };
            for (uint8_t i = 0; i < 4; i++) {
                if (SameCaseless(a->value, kAligns[i])) {
                    style.present[0] |= kQVParagraphStyleTextAlign;
                    // The position in kAligns is the stored value, so the order of the names must
                    // not change.
                    style.text_align = i;
                }
            }
        }
        number("firstindent", 0, kQVParagraphStyleFirstIndent, [&](int32_t v) { style.first_indent = int16_t(v); });
        number("listindent", 1, kQVParagraphStyleListIndent, [&](int32_t v) { style.list_indent = int16_t(v); });
        number("leftindent", 0, kQVParagraphStyleLeftIndent, [&](int32_t v) { style.left_indent = int16_t(v); });
        number("rightindent", 0, kQVParagraphStyleRightIndent, [&](int32_t v) { style.right_indent = int16_t(v); });
        number("spaceabove", 0, kQVParagraphStyleSpaceAbove, [&](int32_t v) { style.space_above = int16_t(v); });
        number("spacebelow", 0, kQVParagraphStyleSpaceBelow, [&](int32_t v) { style.space_below = int16_t(v); });
        number("borderwidth", 1, kQVParagraphStyleBorderWidth, [&](int32_t v) { style.border_width = uint8_t(v); });
        number("padding", 2, kQVParagraphStylePadding, [&](int32_t v) { style.padding = uint8_t(v); });
        if (const Attribute* a = Find(attributes, "tabstops")) ParseTabStops(a->value, style);
        if (const Attribute* a = Find(attributes, "tabalign")) ParseTabAligns(a->value, style);
        uint32_t color = 0;
        // A colour that can't be read leaves the present bit clear, as if the attribute were
        // absent.
        if (const Attribute* a = Find(attributes, "bgcolor"); a != nullptr && Color(a->value, color)) {
            style.present[1] |= kQVParagraphStyleBackgroundColor;
            style.background_color = color;
        }
        if (const Attribute* a = Find(attributes, "bordercolor"); a != nullptr && Color(a->value, color)) {
            style.present[1] |= kQVParagraphStyleBorderColor;
            style.border_color = color;
        }
        if (const Attribute* a = Find(attributes, "metadata"); a != nullptr && !a->value.empty()) {
            style.present[2] |= kQVParagraphStyleMetadata;
            style.metadata = Keep(a->value);
        }
        // With both words present the first one wins. With neither, the bit stays clear and the
        // property is unset, which is not the same as false.
        auto flag = [&](const char* on, const char* off, uint8_t bit, bool QVParagraphStyle::*member) {
            if (Find(attributes, on) != nullptr) {
                style.present[1] |= bit;
                style.*member = true;
            } else if (Find(attributes, off) != nullptr) {
                style.present[1] |= bit;
                style.*member = false;
            }
        };
        flag("hgrid", "nohgrid", kQVParagraphStyleHGrid, &QVParagraphStyle::h_grid);
        flag("vgrid", "novgrid", kQVParagraphStyleVGrid, &QVParagraphStyle::v_grid);
        flag("nowrap", "wrap", kQVParagraphStyleDontWrap, &QVParagraphStyle::dont_wrap);
        // Hidden sets no present bit, which is why the tests for an empty style also look at this
        // member.
        if (Find(attributes, "hidden") != nullptr) style.hidden = true;
        return style;
    }

    // The tab stops as numbers separated by commas.
    void ParseTabStops(const std::string& text, QVParagraphStyle& x_style)
    {
        // The style keeps a pointer to the numbers, so they live in the reader. When the outer
        // vector grows it moves the inner ones, and their buffers stay where they are.
        m_tabStops.emplace_back();
        std::vector<uint16_t>& stops = m_tabStops.back();
        size_t at = 0;
        // The comparison includes the size so that the piece after the last comma is read; the
        // step then goes past it and ends the loop. The limit keeps the count within 16 bits.
        while (at <= text.size() && stops.size() < 0xFFFF) {
            size_t comma = text.find(',', at);
            if (comma == std::string::npos) comma = text.size();
            // Empty pieces are skipped and numbers are held to 16 bits: "50,,70000" gives 50 and
            // 65535.
            if (comma > at) stops.push_back(uint16_t(std::clamp(Number(text.substr(at, comma - at)), 0, 0xFFFF)));
            at = comma + 1;
        }
        x_style.present[0] |= kQVParagraphStyleTabStops;
        // Taken after the loop, since adding a stop can move the buffer.
        x_style.tab_stops = stops.data();
        x_style.tab_stop_count = uint16_t(stops.size());
    }

    void ParseTabAligns(const std::string& text, QVParagraphStyle& x_style)
    {
        m_tabAligns.emplace_back();
        std::vector<int32_t>& aligns = m_tabAligns.back();
        static const char* const kNames[] = { "left", "center", "right", "decimal" };
        size_t at = 0;
        while (at <= text.size() && aligns.size() < 0xFFFF) {
            size_t comma = text.find(',', at);
            if (comma == std::string::npos) comma = text.size();
            std::string word = text.substr(at, comma - at);
            // For a word of nothing but spaces the search gives npos, and erase then empties the
            // word.
            word.erase(0, word.find_first_not_of(' '));
            while (!word.empty() && word.back() == ' ') word.pop_back();
            for (int32_t i = 0; i < 4; i++)
                if (SameCaseless(word, kNames[i])) aligns.push_back(i);
            at = comma + 1;
        }
        x_style.present[1] |= kQVParagraphStyleTabAlign;
        x_style.tab_aligns = aligns.data();
        x_style.tab_align_count = uint16_t(aligns.size());
    }

    // The one-letter types are matched with case, because "a" and "A" name different styles. An
    // unknown type keeps the default of the list's own tag.
    static uint8_t ListType(const std::string& type, uint8_t fallback)
    {
        if (type == "1") return kQVListStyleDecimal;
        if (type == "a") return kQVListStyleLowerLatin;
        if (type == "A") return kQVListStyleUpperLatin;
        if (type == "i") return kQVListStyleLowerRoman;
        if (type == "I") return kQVListStyleUpperRoman;
        if (SameCaseless(type, "disc")) return kQVListStyleDisc;
        if (SameCaseless(type, "circle")) return kQVListStyleCircle;
        if (SameCaseless(type, "square")) return kQVListStyleSquare;
        return fallback;
    }

    // Handles block tags, lists, images and the charset here and passes the styling tags to
    // OpenInline. Block tags call BlockStep before they read the style or change list state, so
    // buffered text still goes out under the old state.
    void OpenTag(Tag tag, const std::vector<Attribute>& attributes)
    {
        switch (tag) {
        case kTagP: {
            BlockStep();
            // A p between a list's opening and its item starts no paragraph, in line with the text
            // dropped there.
            if (!m_lists.empty() && !m_inItem) return;
            const QVParagraphStyle style = ParagraphAttributes(attributes);
            const bool any = (style.present[0] | style.present[1] | style.present[2]) != 0 || style.hidden;
            StartParagraph(any ? &style : nullptr);
            m_blockStartedEmpty = true;
            return;
        }
        case kTagLi:
            // Must come before the item state is reset: it flushes the item before, whose
            // paragraph may still need its value and count. An item left unclosed is therefore
            // ended by the next one.
            BlockStep();
            m_inItem = true;
            m_itemValue = 0;
            if (const Attribute* a = Find(attributes, "value")) m_itemValue = Number(a->value);
            m_itemParagraphs = 0;
            return;
        case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5: case kTagH6: {
            static const uint16_t kSizes[] = { 34, 24, 18, 14, 12, 10 };
            BlockStep();
            StartParagraph(nullptr);
            QVBlockStyle style = TopStyle();
            style.present |= kQVBlockStyleTextSize | kQVBlockStyleTextStyle;
            // The sizes run from h1 to h6, so h3 takes index 2, which is 18.
            style.text_size = kSizes[tag - kTagH1];
            style.text_style = tag == kTagH5 ? 0x157 : 0x57;
            Push(tag, style);
            return;
        }
        case kTagBlockquote: case kTagDt: case kTagDd:
            BlockStep();
            StartParagraph(nullptr);
            // The style is unchanged, but the entry acts as a barrier: PopInline and the close of
            // an inline tag stop at it.
            Push(tag, TopStyle());
            return;
        case kTagBr: case kTagHr: {
            // Puts the text in its paragraph before LastParagraph is asked for. The inline styles
            // are not popped, so bold goes on after the break.
            Flush();
            QVParagraph* previous = LastParagraph();
            StartParagraph(nullptr);
            QVParagraph* paragraph = LastParagraph();
            if (m_ok && previous != nullptr && paragraph != previous) {
                // The new paragraph goes on as a part of the old one, so it takes its attributes.
                // The list number is cleared and the marker skipped, or the break would look like
                // a new item.
                paragraph->CopyAttributes(*previous);
                paragraph->ClearListIndex();
                if (paragraph->GetAttributes() != nullptr
                    && paragraph->GetAttributes()->GetListStyle() != kQVListStyleNone)
                    paragraph->SetListStyle(kQVListStyleSkip);
            }
            return;
        }
        case kTagOl: case kTagUl: {
            BlockStep();
            // Deeper lists are not opened, and their items go to the innermost list that is open.
            if (m_lists.size() >= kQVListDepthMax) return;
            ListLevel level;
            level.tag = tag;
            level.style = tag == kTagOl ? kQVListStyleDecimal : kQVListStyleDisc;
            if (const Attribute* a = Find(attributes, "type")) level.style = ListType(a->value, level.style);
            if (const Attribute* a = Find(attributes, "start")) level.start = Number(a->value);
            m_lists.push_back(level);
            // The text of the outer item ends here; the new list takes none until its own li.
            m_inItem = false;
            return;
        }
        case kTagPre:
            m_pre = true;
            Push(tag, TopStyle());
            return;
        case kTagImg: {
            // The image rides on a character: its style is pushed, the text of "char" or a space
            // is added, and the style is popped again. AppendCodepoint sees to it that the
            // character gets a run of its own.
            QVBlockStyle style = TopStyle();
            if (const Attribute* a = Find(attributes, "src")) {
                style.present |= kQVBlockStyleImageSource;
                style.image_source = Keep(a->value);
            }
            Push(tag, style);
            const Attribute* text = Find(attributes, "char");
            if (text != nullptr && !text->value.empty())
                AppendBytes(reinterpret_cast<const uint8_t*>(text->value.data()), text->value.size());
            else
                AppendCodepoint(' ');
            // The top is checked because Push adds nothing when the stack is at its limit, and the
            // pop would then take another tag's entry.
            if (m_styles.size() > 1 && m_styles.back().tag == kTagImg) m_styles.pop_back();
            return;
        }
        case kTagMeta: {
            // The caller knows the encoding for certain, so the document's own statement is
            // ignored.
            if (m_locked) return;
            // Only a meta that names a charset (its own attribute, or a
            // content type's "charset=") changes the mode: documents put
            // other metas (a generator, a description) after their charset,
            // and those must not turn UTF-8 off again.
            bool names_charset = false;
            bool utf8 = false;
            for (const char* name : { "charset", "content" }) {
                if (const Attribute* a = Find(attributes, name)) {
                    std::string lower = a->value;
                    for (char& c : lower) c = char(tolower(uint8_t(c)));
                    const bool charset_attribute = std::strcmp(name, "charset") == 0;
                    if (charset_attribute || lower.find("charset") != std::string::npos)
                        names_charset = true;
                    if (lower.find("utf-8") != std::string::npos) utf8 = true;
                }
            }
            // Takes effect for the bytes after this tag. A content of "text/html; charset=UTF-8"
            // turns UTF-8 on, and a charset that isn't utf-8 turns it off.
            if (names_charset || utf8) m_utf8 = utf8;
            return;
        }
        default: break;
        }
        if (tag >= kTagA && tag <= kTagSpan && tag != kTagImg) OpenInline(tag, attributes);
        else if (tag == kTagEm || tag == kTagStrong) OpenInline(tag, attributes);
    }

    void OpenInline(Tag tag, const std::vector<Attribute>& attributes)
    {
        // Starts from the style in force, so nested tags add up.
        QVBlockStyle style = TopStyle();
        switch (tag) {
        case kTagA: {
            const Attribute* href = Find(attributes, "href");
            const Attribute* name = Find(attributes, "name");
            // The last of the two present wins.
            const Attribute* link = href;
            // Both pointers lead into the same vector, so the higher address is the attribute
            // written later.
            if (name != nullptr && (href == nullptr || name > href)) link = name;
            if (link != nullptr) {
                style.present |= kQVBlockStyleLinkText;
                style.link_text = Keep(link->value);
            }
            // An anchor with just a name is a target and gets no link look; one with an href, or
            // with neither, does.
            if (href != nullptr || name == nullptr) AddStyleBits(style, kQVTextStyleLink, kQVTextStyleLink);
            break;
        }
        case kTagFont: {
            uint32_t color = 0;
            if (const Attribute* a = Find(attributes, "face")) {
                QVStringRef face = Keep(a->value);
                QVNameRef name = nullptr;
                if (face != nullptr && QVNameCreate(face, &name)) {
                    // The name is pooled beside its string because the style holds it as a bare
                    // pointer too.
                    m_pool.push_back(name);
                    style.present |= kQVBlockStyleFontName;
                    style.font_name = name;
                }
            }
            if (const Attribute* a = Find(attributes, "color"); a != nullptr && Color(a->value, color)) {
                style.present |= kQVBlockStyleTextColor;
                style.text_color = color;
            }
            if (const Attribute* a = Find(attributes, "bgcolor"); a != nullptr && Color(a->value, color)) {
                style.present |= kQVBlockStyleBackgroundColor;
                style.background_color = color;
            }
            if (const Attribute* a = Find(attributes, "size")) {
                const int32_t n = Number(a->value);
                const bool relative = !a->value.empty() && (a->value[0] == '+' || a->value[0] == '-');
                int32_t size = n;
                if (relative) {
                    // Indexed by the relative size plus 4: "+2" takes step 6, which is 20, and
                    // "-1" takes step 3, which is 12. Beyond the table the step itself is the
                    // size, so "+20" gives 24.
                    static const int32_t kRelative[] = { 14, 8, 10, 12, 14, 17, 20, 25 };
                    const int32_t step = n + 4;
                    size = step >= 0 && step <= 7 ? kRelative[step] : step;
                }
                // A relative size below nothing is ignored.
                if (n != 0 && size > 0 && size <= 0xFFFF) {
                    style.present |= kQVBlockStyleTextSize;
                    style.text_size = uint16_t(size);
                }
            }
            break;
        }
        case kTagB: case kTagStrong: AddStyleBits(style, kQVTextStyleWeightMask, 7); break;
        case kTagI: case kTagEm: AddStyleBits(style, kQVTextStyleItalic, kQVTextStyleItalic); break;
        case kTagU: AddStyleBits(style, kQVTextStyleUnderline, kQVTextStyleUnderline); break;
        case kTagStrike: AddStyleBits(style, kQVTextStyleStrikeout, kQVTextStyleStrikeout); break;
        case kTagBox: AddStyleBits(style, kQVTextStyleBox, kQVTextStyleBox); break;
        case kTagThreeDBox: AddStyleBits(style, kQVTextStyleThreeDBox, kQVTextStyleThreeDBox); break;
        case kTagCondensed: AddStyleBits(style, kQVTextStyleWidthMask, 0x30); break;
        case kTagExpanded: AddStyleBits(style, kQVTextStyleWidthMask, 0x70); break;
        case kTagSub:
        case kTagSup: {
            // The defaults are opposite in sign, 4 for sub and -4 for sup. A shift attribute
            // replaces the number whole, sign included.
            int32_t shift = tag == kTagSub ? 4 : -4;
            if (const Attribute* a = Find(attributes, "shift")) shift = Number(a->value);
            style.present |= kQVBlockStyleShift;
            style.shift = int16_t(std::clamp(shift, -32768, 32767));
            break;
        }
        case kTagSpan:
            if (const Attribute* a = Find(attributes, "metadata")) {
                style.present |= kQVBlockStyleMetadata;
                style.metadata = Keep(a->value);
            }
            break;
        default: break;
        }
        // Pushed even when nothing changed, so that the tag's close removes its own entry and not
        // an outer one of the same name.
        Push(tag, style);
    }

    void CloseTag(Tag tag)
    {
        switch (tag) {
        case kTagP: BlockStep(); return;
        case kTagLi:
            // Runs while the item is still open, because a pending paragraph is started in here
            // and depends on the item state.
            BlockStep();
            m_inItem = false;
            return;
        case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5: case kTagH6:
        case kTagBlockquote: case kTagDt: case kTagDd:
            BlockStep();
            // Searches past other block-level entries, so a block left open inside this one is
            // closed along with it.
            PopThrough(tag, true);
            return;
        case kTagOl: case kTagUl:
            m_inItem = false;
            // Lists left open inside the one being closed go too. If no open list has this tag,
            // the loop ends with none open.
            while (!m_lists.empty()) {
                const int32_t opened = m_lists.back().tag;
                m_lists.pop_back();
                if (opened == tag) break;
            }
            return;
        case kTagPre:
            m_pre = false;
            PopInline();
            // PopInline has brought the innermost block-level entry to the top, so this removes
            // the pre's entry if it is that one and otherwise stops there.
            PopThrough(kTagPre, false);
            return;
        default: break;
        }
        // Must accept the same tags as the test at the end of OpenTag, or entries would be pushed
        // that their close never removes.
        if ((tag >= kTagA && tag <= kTagSpan && tag != kTagImg) || tag == kTagEm || tag == kTagStrong)
            PopThrough(tag, false);
    }

    static constexpr size_t kMaxStyles = 4096;
    // Tested before a character is added, so a surrogate pair can take a run one unit past it. A
    // longer text goes in as several runs of the same style.
    static constexpr size_t kMaxRun = 1 << 20;

    QVParagraphOwner* m_owner;
    const uint8_t* m_position;
    const uint8_t* m_end;
    bool m_utf8;
    bool m_locked;
    // Once false it stays false: appending stops, Scan ends and Read gives null.
    bool m_ok { true };
    QVListNode* m_list { nullptr };
    // Owns the strings and font names that styles point to and releases them in the destructor.
    std::vector<QVValueRef> m_pool;
    std::vector<std::vector<uint16_t>> m_tabStops;
    std::vector<std::vector<int32_t>> m_tabAligns;
    // The open tags with their styles, innermost last. Tags that change no style state are not
    // recorded.
    std::vector<StyleEntry> m_styles;
    std::string m_native;
    std::vector<QVChar> m_unicode;
    bool m_bufferNative { true };
    // The style of the buffered run, which may differ from TopStyle until the next character or
    // Flush.
    QVBlockStyle m_bufferStyle;
    // Starts out true, so the first text creates the first paragraph. While m_list is null this
    // stays true, which is what lets Flush append without a test.
    bool m_paragraphPending { true };
    // Set by a p that started its paragraph at once and cleared when text arrives. BlockStep uses
    // it to take back a paragraph that stayed empty.
    bool m_blockStartedEmpty { false };
    bool m_pre { false };
    Last m_last { Last::None };
    std::vector<ListLevel> m_lists;
    bool m_inItem { false };
    int32_t m_itemValue { 0 };
    int32_t m_itemParagraphs { 0 };
};

} // namespace

// Runs one reader over the bytes and gives the caller the ring, or null on failure. The pooled
// strings are released when it returns, so no bare pointer from a style may be kept past this
// call.
QVListNode* QVHtmlReadParagraphs(
    QVParagraphOwner* owner, const uint8_t* bytes, uint32_t length, bool utf8, bool lock_encoding)
{
    HtmlReader reader(owner, bytes, length, utf8, lock_encoding);
    return reader.Read();
}

// Chooses the bytes and the encoding by the kind of value. Data and native strings are read as
// native text that a meta tag may still switch to UTF-8.
QVListNode* QVHtmlReadValue(QVParagraphOwner* owner, QVValueRef value)
{
    const QVValueTypeCode type = value != nullptr ? QVValueGetTypeCode(value) : QVValueTypeCode(kQVValueTypeCodeNull);
    QVStringRef string = nullptr;
    if (type == kQVValueTypeCodeName) string = QVNameGetString(static_cast<QVNameRef>(value));
    if (type == kQVValueTypeCodeString) string = static_cast<QVStringRef>(value);
    if (type == kQVValueTypeCodeData) {
        auto data = static_cast<QVDataRef>(value);
        return QVHtmlReadParagraphs(owner, QVDataGetBytePtr(data), QVDataGetLength(data), false, false);
    }
    // Null and values of other types read as empty input, which gives one empty paragraph and not
    // a failure.
    if (string == nullptr) return QVHtmlReadParagraphs(owner, nullptr, 0, false, false);
    if (QVStringIsNative(string))
        return QVHtmlReadParagraphs(owner, reinterpret_cast<const uint8_t*>(QVStringGetNativeCharPtr(string)),
            QVStringGetLength(string), false, false);
    QVDataRef utf8 = nullptr;
    if (!QVStringEncode(string, kQVStringEncodingUTF8, false, &utf8)) return nullptr;
    // The bytes were encoded just above, so UTF-8 is locked in whatever charset the document
    // names. They are released after the reading because the reader works directly on them.
    QVListNode* list = QVHtmlReadParagraphs(owner, QVDataGetBytePtr(utf8), QVDataGetLength(utf8), true, true);
    QVValueRelease(utf8);
    return list;
}
