// The HTML writer: one walk of the export iterator. Paragraph begins open
// and close list levels and write the "p" tag; runs close the inline tags
// whose contents changed, outermost first, and open the new ones in the
// fixed order of the thirteen tag slots.

#include "QVHtmlWriter.h"

#include "QVHtmlEntities.h"
#include "QVParagraphAttrs.h"
#include "QVTextExport.h"

#include "QVTextStyle.h"

#include "QVName.h"
#include "QVString.h"

#include <stdio.h>

#include <algorithm>
#include <vector>

namespace {

// Text mode escapes the ampersand and both angle brackets. Attribute mode escapes the ampersand
// and the double quote, because values are written between double quotes, and leaves angle
// brackets as they are.
enum class Escape : uint8_t { Text, Attribute };

// snprintf returns the length it wanted to write, which can exceed the buffer, so the count is
// held at 63 to keep the append inside the buffer. A negative result means a formatting error and
// appends nothing.
void AppendFormat(std::string& out, const char* format, long value)
{
    char buffer[64];
    int length = snprintf(buffer, sizeof buffer, format, value);
    if (length > 0) out.append(buffer, size_t(std::min<int>(length, int(sizeof buffer) - 1)));
}

// Sorts a codepoint by range. 160 to 255 take their name from the Latin-1 table (233 reads entry
// 73), higher ones take a name if there is one and a decimal reference otherwise, and control
// codes are numbered too, so a line feed inside a run comes out as "&#10;". What is left is
// printable ASCII, and only there does the mode matter.
void EscapeCodepoint(std::string& out, QVCodepoint c, Escape mode)
{
    if (c >= 160 && c <= 255) {
        out += '&';
        out += kQVHtmlLatin1Names[c - 160];
        out += ';';
        return;
    }
    if (c > 255) {
        if (const char* name = QVHtmlEntityName(c)) {
            out += '&';
            out += name;
            out += ';';
        } else {
            AppendFormat(out, "&#%ld;", long(c));
        }
        return;
    }
    if (c < 32 || (c >= 127 && c <= 159)) {
        AppendFormat(out, "&#%ld;", long(c));
        return;
    }
    if (mode == Escape::Text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += char(c);
    } else {
        // Ampersands are escaped in attributes too, so that a value reads
        // back as it was written.
        if (c == '"') out += "&quot;";
        else if (c == '&') out += "&amp;";
        else out += char(c);
    }
}

// Native text is mapped to Unicode byte by byte, while other text is copied out as UTF-16 and its
// surrogate pairs joined. Only a null text or an empty range is caught here; start and length must
// otherwise lie within the text.
void EscapeString(std::string& out, QVStringRef text, int32_t start, int32_t length, Escape mode)
{
    if (text == nullptr || length <= 0) return;
    if (QVStringIsNative(text)) {
        const QVNativeChar* chars = QVStringGetNativeCharPtr(text);
        for (int32_t i = 0; i < length; ++i)
            EscapeCodepoint(out, QVCodepoint(QVUnicodeCharMapFromNative(chars[start + i])), mode);
        return;
    }
    std::vector<QVChar> units(static_cast<size_t>(length));
    QVStringGetChars(text, uint32_t(start), uint32_t(length), units.data());
    for (size_t i = 0; i < units.size(); ++i) {
        QVCodepoint c = units[i];
        // The bound on i comes before the look at the next unit, so a high surrogate at the end of
        // the range does not read past the copied units.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] < 0xE000) {
            // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The index then
            // steps over the low half, which would otherwise be written a second time as a
            // codepoint of its own.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        EscapeCodepoint(out, c, mode);
    }
}

void EscapeWhole(std::string& out, QVStringRef text, Escape mode)
{
    if (text != nullptr) EscapeString(out, text, 0, int32_t(QVStringGetLength(text)), mode);
}

// Two null references count as the same text, but null differs from an empty string.
bool SameText(QVStringRef a, QVStringRef b)
{
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return QVStringIsEqualTo(a, b, kQVStringCompareExact);
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight; anything above is masked
// off. 0xFF8000 becomes "#FF8000".
void AppendColor(std::string& out, uint32_t color)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "#%2.2X%2.2X%2.2X", unsigned((color >> 16) & 0xFF),
        unsigned((color >> 8) & 0xFF), unsigned(color & 0xFF));
    out += buffer;
}

// A slot's index is its place in the opening order, outermost first. The tag table, the enum below
// and the literal indexes 2 to 5 and 8 to 11 in FillSlots must agree, so moving a tag means
// changing all three.
constexpr int kSlotCount = 13;
const char* const kSlotTags[kSlotCount] = {"a", "span", "i", "b", "strike", "u", "sup", "sub",
    "condensed", "expanded", "threedbox", "box", "font"};
enum : int { kSlotLink = 0, kSlotSpan = 1, kSlotSup = 6, kSlotSub = 7, kSlotFont = 12 };

// What one inline tag holds, either as a run wants it or as it is open now. The meaning of values
// depends on the slot: the link keeps in entry 0 whether the link style is set, "sup" and "sub"
// keep the shift there, and the font uses entries 0 and 1 as flags for the colours in 4 and 5,
// with the size in 3.
struct Slot {
    bool present = false;
    uint32_t values[6] = {0, 0, 0, 0, 0, 0};
    QVStringRef text = nullptr; // the link text or metadata
    QVNameRef font = nullptr;

    // Two absent slots are equal whatever else they hold, so leftover values cannot cause a tag to
    // be closed or opened. Link text and metadata compare by content, the font by its reference.
    bool operator==(const Slot& other) const
    {
        if (present != other.present) return false;
        if (!present) return true;
        return std::equal(std::begin(values), std::end(values), std::begin(other.values))
            && SameText(text, other.text) && font == other.font;
    }
};

// Indexed by list style: 1 to 3 are the bulleted kinds and 4 to 8 the numbered ones, which is why
// the code below compares a style with 3.
const char* const kListTypes[] = {"", "disc", "circle", "square", "1", "a", "A", "i", "I", ""};
const char* const kAlignNames[] = {"left", "center", "right", "justify"};
// A paragraph with this style stands in a list without starting an item. At an unchanged depth it
// leaves the current item open and so continues it.
constexpr uint8_t kListSkip = 9;
constexpr int kMaxListDepth = 15;

// Turns export events into HTML held in m_out. The state carried from event to event is the list
// nesting, which lasts across paragraphs, and the open inline tags, which are all closed at each
// paragraph's end. The text is moved out at the end, so a writer serves for one Write.
class HtmlWriter {
public:
    explicit HtmlWriter(bool effective) : m_effective(effective) {}

    // The two flag sets differ only in the bit 64, which is set for the effective form. The
    // callback accepts each event, so a false result comes from the export itself, and r_out is
    // then left untouched.
    bool Write(QVListNode* first, int32_t start, int32_t end, std::string& r_out)
    {
        uint32_t flags = m_effective ? 117 : 53;
        bool written = QVTextExportParagraphs(first, flags, start, end,
            [&](QVExportEvent event, const QVExportData& data) {
                switch (event) {
                case QVExportEvent::ParagraphBegin: BeginParagraph(data); break;
                // Inline tags have to be closed before the paragraph tag that contains them. Lists
                // stay open, since the next paragraph may continue them; only the last paragraph
                // closes them all.
                case QVExportEvent::ParagraphEnd:
                    CloseAll();
                    m_out += "</p>";
                    if (!data.last || m_depth > 0) m_out += "\n";
                    if (data.last) CloseLists(0, 0);
                    break;
                case QVExportEvent::NativeRun:
                case QVExportEvent::UnicodeRun: Run(data); break;
                default: break;
                }
                return true;
            });
        if (!written) return false;
        r_out = std::move(m_out);
        return true;
    }

private:
    void CloseLevel()
    {
        --m_depth;
        m_out += m_styles[m_depth] > 3 ? "</ol>" : "</ul>";
    }

    // Ends the current item and then each level deeper than depth. One closing "li" is enough for
    // several levels, because the item is also closed before a deeper list is opened, so no more
    // than the innermost level can have an item open.
    void CloseLists(int depth, uint8_t style)
    {
        if (m_depth > 0 && (depth != m_depth || style != kListSkip)) m_out += "</li>\n";
        while (m_depth > depth) CloseLevel();
    }

    void Attribute(const char* name, long value, const char* format = "%ld")
    {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        AppendFormat(m_out, format, value);
        m_out += '"';
    }

    // Lists are settled before the "p" tag is written, since the paragraph stands inside its item.
    // The effective form writes most attributes without a presence bit, but metadata, the list
    // indent and the background colour still need the paragraph's own.
    void BeginParagraph(const QVExportData& data)
    {
        const QVParagraphStyle& style = data.paragraph_style;
        bool own = data.has_paragraph_style;
        // A presence bit counts only if the paragraph has a style of its own; byte picks one of
        // the presence bytes and bit the flag in it.
        auto has = [&](int byte, uint8_t bit) { return own && (style.present[byte] & bit) != 0; };
        // 1. list values
        uint8_t list_style = 0;
        int depth = 0;
        long value = 0;
        if (has(0, kQVParagraphStyleListStyle) && style.list_style != 0) {
            list_style = style.list_style;
            // The limit keeps the level inside m_styles, which has one entry for each of the 15
            // levels.
            depth = std::min<int>(style.list_depth, kMaxListDepth);
            value = has(2, kQVParagraphStyleListIndex) ? style.list_index : 0;
        }
        // 2. close lists
        CloseLists(depth, list_style);
        // 3. open lists
        if (depth > 0) {
            // At the same depth a different style needs a new list, so one level is closed here
            // and the loop below opens it again with the new style. The depth is above zero, so
            // the entry read exists.
            if (depth == m_depth && list_style != kListSkip && list_style != m_styles[m_depth - 1]) CloseLevel();
            // A jump of several levels opens a list for each: from depth 0 to 3 it writes three
            // list tags, all of this paragraph's style.
            while (m_depth < depth) {
                m_styles[m_depth] = list_style;
                ++m_depth;
                m_out += list_style > 3 && list_style != kListSkip ? "<ol" : "<ul";
                m_out += " type=\"";
                m_out += kListTypes[std::min<uint8_t>(list_style, kListSkip)];
                m_out += "\">\n";
            }
            if (list_style != kListSkip) {
                // Zero stands for no explicit number, whether the index is unset or set to 0, and
                // gives a plain item.
                if (value != 0) {
                    m_out += "<li";
                    Attribute("value", value);
                    m_out += ">";
                } else {
                    m_out += "<li>\n";
                }
            }
        }
        // 4. the paragraph tag
        if (!own && !m_effective) {
            m_out += "<p>";
            return;
        }
        bool all = m_effective;
        m_out += "<p";
        if (has(2, kQVParagraphStyleMetadata) && style.metadata != nullptr) {
            m_out += " metadata=\"";
            EscapeWhole(m_out, style.metadata, Escape::Attribute);
            m_out += '"';
        }
        if (has(0, kQVParagraphStyleTextAlign) || all) {
            m_out += " align=\"";
            m_out += kAlignNames[style.text_align & 3];
            m_out += '"';
        }
        // A list indent takes the place of the first-line indent, so the two are not written
        // together, even in the effective form.
        if (has(1, kQVParagraphStyleListIndent)) Attribute("listindent", style.list_indent);
        else if (has(0, kQVParagraphStyleFirstIndent) || all) Attribute("firstindent", style.first_indent);
        if (has(0, kQVParagraphStyleLeftIndent) || all) Attribute("leftindent", style.left_indent);
        if (has(0, kQVParagraphStyleRightIndent) || all) Attribute("rightindent", style.right_indent);
        if (has(0, kQVParagraphStyleSpaceAbove) || all) Attribute("spaceabove", style.space_above);
        if (has(0, kQVParagraphStyleSpaceBelow) || all) Attribute("spacebelow", style.space_below);
        if ((has(0, kQVParagraphStyleTabStops) || all) && style.tab_stop_count > 0) {
            m_out += " tabstops=\"";
            for (uint16_t i = 0; i < style.tab_stop_count; ++i) {
                if (i > 0) m_out += ',';
                AppendFormat(m_out, "%ld", long(style.tab_stops[i]));
            }
            m_out += '"';
        }
        if (has(1, kQVParagraphStyleBackgroundColor)) {
            m_out += " bgcolor=\"";
            AppendColor(m_out, style.background_color);
            m_out += '"';
        }
        if (has(1, kQVParagraphStyleBorderWidth) || all) Attribute("borderwidth", style.border_width);
        if (has(1, kQVParagraphStyleBorderColor) || all) {
            m_out += " bordercolor=\"";
            AppendColor(m_out, style.border_color);
            m_out += '"';
        }
        if (has(2, kQVParagraphStylePadding) || all) Attribute("padding", style.padding);
        // The switches from here to wrapping are written in both states, because a missing
        // attribute means not set, which differs from an explicit "off" that overrides an
        // inherited value.
        if (has(1, kQVParagraphStyleHGrid) || all) m_out += style.h_grid ? " hgrid" : " nohgrid";
        if (has(1, kQVParagraphStyleVGrid) || all) m_out += style.v_grid ? " vgrid" : " novgrid";
        if (has(1, kQVParagraphStyleDontWrap) || all) m_out += style.dont_wrap ? " nowrap" : " wrap";
        if (style.hidden) m_out += " hidden";
        m_out += ">";
    }

    // Works out which tags a run wants and writes nothing. Slots left alone stay absent, and Run
    // compares the result with the open tags.
    void FillSlots(const QVBlockStyle& style, Slot (&slots)[kSlotCount]) const
    {
        bool own_style = (style.present & kQVBlockStyleTextStyle) != 0;
        uint16_t text_style = style.text_style;
        bool own_link = (style.present & kQVBlockStyleLinkText) != 0;
        // Either link text or the link style alone asks for the tag. Text with the style becomes
        // "href", text without it becomes "name", and the style without text gives a bare "a".
        if (own_link || (own_style && (text_style & kQVTextStyleLink) != 0)) {
            slots[kSlotLink].present = true;
            slots[kSlotLink].text = own_link ? style.link_text : nullptr;
            slots[kSlotLink].values[0] = (text_style & kQVTextStyleLink) != 0 ? 1 : 0;
        }
        if ((style.present & kQVBlockStyleMetadata) != 0) {
            slots[kSlotSpan].present = true;
            slots[kSlotSpan].text = style.metadata;
        }
        if (own_style || m_effective) {
            // Weight and width are small numbers packed into the style word, not single flags, so
            // they are masked out and compared as whole values; the width is shifted down first.
            uint16_t weight = text_style & kQVTextStyleWeightMask;
            uint16_t width = (text_style & kQVTextStyleWidthMask) >> 4;
            slots[2].present = (text_style & (kQVTextStyleItalic | kQVTextStyleOblique)) != 0;
            slots[3].present = weight == kQVTextStyleIndexBold;
            slots[4].present = (text_style & kQVTextStyleStrikeout) != 0;
            slots[5].present = (text_style & kQVTextStyleUnderline) != 0;
            slots[8].present = width == kQVTextStyleIndexCondensed;
            slots[9].present = width == kQVTextStyleIndexExpanded;
            slots[10].present = (text_style & kQVTextStyleThreeDBox) != 0;
            slots[11].present = (text_style & kQVTextStyleBox) != 0;
        }
        if ((style.present & kQVBlockStyleShift) != 0 || m_effective) {
            // The sign chooses the tag: a shift of -4 goes to "sup", and zero or more to "sub".
            // The cast keeps the sign, so Open reads -4 back from the unsigned entry.
            Slot& slot = slots[style.shift < 0 ? kSlotSup : kSlotSub];
            slot.present = true;
            slot.values[0] = uint32_t(int32_t(style.shift));
        }
        Slot& font = slots[kSlotFont];
        bool color = (style.present & kQVBlockStyleTextColor) != 0 || m_effective;
        bool background = (style.present & kQVBlockStyleBackgroundColor) != 0;
        bool name = ((style.present & kQVBlockStyleFontName) != 0 || m_effective) && style.font_name != nullptr;
        bool size = ((style.present & kQVBlockStyleTextSize) != 0 || m_effective) && style.text_size != 0;
        if (color || background || name || size) {
            font.present = true;
            // Colours need flags of their own because 0 is a real colour, black. A size of 0
            // already means that there is none.
            font.values[0] = color;
            font.values[1] = background;
            font.font = name ? style.font_name : nullptr;
            font.values[3] = size ? style.text_size : 0;
            font.values[4] = color ? style.text_color : 0;
            font.values[5] = background ? style.background_color : 0;
        }
    }

    // Closes a changed slot together with the tags opened after it, since HTML elements must nest;
    // those are marked closed so that Run opens them again. A change of link or metadata closes
    // everything even when that slot was not open, so that the new tag can stand outside the
    // others.
    void CloseDownTo(int slot)
    {
        if (!m_open[slot].present && slot > kSlotSpan) return;
        bool everything = slot <= kSlotSpan;
        while (!m_stack.empty()) {
            int top = m_stack.back();
            m_stack.pop_back();
            m_out += "</";
            m_out += kSlotTags[top];
            m_out += ">";
            m_open[top] = Slot();
            if (top == slot && !everything) break;
        }
        m_open[slot] = Slot();
    }

    void CloseAll()
    {
        while (!m_stack.empty()) {
            int top = m_stack.back();
            m_stack.pop_back();
            m_out += "</";
            m_out += kSlotTags[top];
            m_out += ">";
        }
        for (Slot& slot : m_open) slot = Slot();
    }

    // Writes the start tag, then records it in both m_open and m_stack. The two must change
    // together: CloseDownTo searches the stack for a slot that m_open shows as present.
    void Open(int index, const Slot& slot)
    {
        switch (index) {
        case kSlotLink:
            if (slot.text != nullptr) {
                m_out += slot.values[0] != 0 ? "<a href=\"" : "<a name=\"";
                EscapeWhole(m_out, slot.text, Escape::Attribute);
                m_out += "\">";
            } else {
                m_out += "<a>";
            }
            break;
        case kSlotSpan:
            m_out += "<span metadata=\"";
            EscapeWhole(m_out, slot.text, Escape::Attribute);
            m_out += "\">";
            break;
        case kSlotSup:
        case kSlotSub:
            m_out += index == kSlotSup ? "<sup" : "<sub";
            Attribute("shift", long(int32_t(slot.values[0])));
            m_out += ">";
            break;
        case kSlotFont:
            m_out += "<font";
            if (slot.font != nullptr) {
                // The face is written as the font is named.
                m_out += " face=\"";
                QVStringRef face = QVNameGetString(slot.font);
                uint32_t length = QVStringGetLength(face);
                std::vector<QVNativeChar> bytes(length);
                if (length != 0) QVStringGetNativeChars(face, 0, length, bytes.data());
                m_out.append(bytes.data(), bytes.size());
                m_out += '"';
            }
            if (slot.values[3] != 0) Attribute("size", long(slot.values[3]));
            if (slot.values[0] != 0) {
                m_out += " color=\"";
                AppendColor(m_out, slot.values[4]);
                m_out += '"';
            }
            if (slot.values[1] != 0) {
                m_out += " bgcolor=\"";
                AppendColor(m_out, slot.values[5]);
                m_out += '"';
            }
            m_out += ">";
            break;
        default:
            m_out += '<';
            m_out += kSlotTags[index];
            m_out += '>';
            break;
        }
        m_open[index] = slot;
        m_stack.push_back(index);
    }

    void Run(const QVExportData& data)
    {
        Slot slots[kSlotCount];
        FillSlots(data.run_style, slots);
        // All closing comes before any opening, because closing an outer slot can also close inner
        // ones that had not changed; the second pass finds those missing and opens them again. For
        // bold, bold italic, bold, the italic tag opens inside the bold one and closes alone.
        for (int i = 0; i < kSlotCount; ++i)
            if (!(slots[i] == m_open[i])) CloseDownTo(i);
        for (int i = 0; i < kSlotCount; ++i)
            if (!(slots[i] == m_open[i]) && slots[i].present) Open(i, slots[i]);
        // An image takes the place of its text, so the characters it stands on go into the "char"
        // attribute and the return keeps them from being written as text as well.
        if ((data.run_style.present & kQVBlockStyleImageSource) != 0 && data.run_style.image_source != nullptr) {
            m_out += "<img src=\"";
            EscapeWhole(m_out, data.run_style.image_source, Escape::Attribute);
            m_out += "\" char=\"";
            EscapeString(m_out, data.run_text, data.run_start, data.run_length, Escape::Attribute);
            m_out += "\">";
            return;
        }
        EscapeString(m_out, data.run_text, data.run_start, data.run_length, Escape::Text);
    }

    bool m_effective;
    std::string m_out;
    int m_depth = 0;
    // Only the entries below m_depth are in use; the entry at m_depth - 1 is the innermost list.
    uint8_t m_styles[kMaxListDepth] = {};
    Slot m_open[kSlotCount];
    // Slots in the order their tags were opened, which need not be slot order: an italic run that
    // starts within bold text puts 2 above 3.
    std::vector<int> m_stack;
};

} // namespace

bool QVHtmlWriteParagraphs(
    QVListNode* first, int32_t start, int32_t end, bool effective, std::string& r_html)
{
    HtmlWriter writer(effective);
    return writer.Write(first, start, end, r_html);
}
