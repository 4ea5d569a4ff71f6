// The RTF writer: font, colour and list tables from a first walk of the
// range, then the document, with character formats written as changes from
// the format in force and link, metadata and background runs as groups.

#include "QVRtfWriter.h"

#include "QVParagraphAttrs.h"
#include "QVTextExport.h"

#include "QVTextStyle.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

namespace {

// These bits sum up a run's style so that Changes can compare two formats. kFormatLinkStyle is
// never written as formatting; it only picks the field instruction in Run.
enum : uint8_t {
    kFormatItalic = 0x1,
    kFormatBold = 0x2,
    kFormatStrikeout = 0x4,
    kFormatUnderline = 0x8,
    kFormatLowered = 0x10,
    kFormatRaised = 0x20,
    kFormatLinkStyle = 0x40,
};

// A paragraph of kListStyleNone ends the list being collected, while one of kListStyleSkip stays
// in that list without a label and leaves its signature alone.
constexpr uint8_t kListStyleNone = 0;
constexpr uint8_t kListStyleSkip = 9;
// Nine levels of three bits above a four-bit count use bits 0 to 30, so a list signature still
// fits in 32 bits.
constexpr uint32_t kMaxListLevels = 9;
// Run opens at most a link, a metadata and a background group at once.
constexpr int kMaxDepth = 3;

// The font and colours are zero-based table indexes, the size is in half-points, and a background
// of -1 means none. The link and metadata strings are borrowed from the run's style, not retained.
struct CharFormat {
    uint8_t flags = 0;
    int32_t font = 0;
    int32_t size = 0;
    int32_t color = 0;
    int32_t background = -1;
    QVStringRef link = nullptr;
    QVStringRef metadata = nullptr;
};

// Null equals only null, so a run without a link differs from a run with one.
bool SameText(QVStringRef a, QVStringRef b)
{
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return QVStringIsEqualTo(a, b, kQVStringCompareExact);
}

// The format must take exactly one int. snprintf returns the length it wanted, hence the min: a
// result over 63 characters is cut without notice, and the longest format used here, the numbered
// \listlevel one, already comes to 57.
void Append(std::string& out, const char* format, int value)
{
    char buffer[64];
    int length = snprintf(buffer, sizeof buffer, format, value);
    if (length > 0) out.append(buffer, size_t(std::min<int>(length, int(sizeof buffer) - 1)));
}

void EscapeByte(std::string& out, uint8_t byte)
{
    // Backslash and braces are RTF syntax, so they go out as hex like the bytes outside 32 to 127:
    // an opening brace becomes \'7B and byte 0xE9 becomes \'E9. Byte 11 is a line break within the
    // paragraph.
    if (byte >= 32 && byte <= 127 && byte != '\\' && byte != '{' && byte != '}') {
        out.push_back(char(byte));
    } else if (byte == 11) {
        out += "\\line ";
    } else {
        Append(out, "\\'%02X", byte);
    }
}

// The code units start to start + length of the string, native bytes
// escaped and the units that have no native form as Unicode escapes.
void EscapeText(std::string& out, QVStringRef text, int32_t start, int32_t length)
{
    if (text == nullptr || length <= 0) return;
    if (QVStringIsNative(text)) {
        const QVNativeChar* chars = QVStringGetNativeCharPtr(text);
        for (int32_t i = 0; i < length; ++i) EscapeByte(out, uint8_t(chars[start + i]));
        return;
    }
    std::vector<QVChar> units(static_cast<size_t>(length));
    QVStringGetChars(text, uint32_t(start), uint32_t(length), units.data());
    for (QVChar unit : units) {
        QVNativeChar byte = 0;
        if (QVUnicodeCharMapToNative(unit, &byte))
            EscapeByte(out, uint8_t(byte));
        else {
            Append(out, "\\u%d?", int(uint16_t(unit)));
        }
    }
}

void EscapeWhole(std::string& out, QVStringRef text)
{
    if (text != nullptr) EscapeText(out, text, 0, int32_t(QVStringGetLength(text)));
}

// The first walk fills the tables and the second only looks them up, since the header with its
// indexes comes before the text. The tables are not emptied afterwards, so a writer serves one
// document.
class RtfWriter {
public:
    bool Write(QVListNode* first, int32_t start, int32_t end, std::string& r_out)
    {
        // 1. tables
        size_t paragraph = 0;
        // Both walks must meet the same paragraphs in the same order: the number counted here is
        // matched by m_paragraph in the second walk to find each paragraph's list.
        bool collected = QVTextExportParagraphs(first, 117, start, end,
            [&](QVExportEvent event, const QVExportData& data) {
                if (event == QVExportEvent::ParagraphBegin) {
                    Collect(data, paragraph++);
                } else if (event == QVExportEvent::NativeRun || event == QVExportEvent::UnicodeRun) {
                    // The effective style always names a font and colour.
                    FontIndex(data.run_style.font_name, true);
                    ColorIndex(data.run_style.text_color, true);
                    if ((data.run_style.present & kQVBlockStyleBackgroundColor) != 0)
                        ColorIndex(data.run_style.background_color, true);
                }
                return true;
            });
        if (!collected) return false;
        // A list that runs to the last paragraph is still open here; without this call its
        // paragraphs would keep list number 0.
        CloseList();

        // 2. the document
        for (CharFormat& entry : m_groups) entry = ResetEntry();
        // With the entries reset to -1, the first run finds nothing in force and writes its font,
        // size and colour in full.
        m_depth = 0;
        m_paragraph = 0;
        m_wroteHeader = false;
        bool written = QVTextExportParagraphs(first, 125, start, end,
            [&](QVExportEvent event, const QVExportData& data) {
                switch (event) {
                case QVExportEvent::ParagraphBegin: BeginParagraph(data); break;
                case QVExportEvent::ParagraphEnd:
                    // Groups end with their paragraph, so no field spans a \par. The \par itself
                    // is written by the next BeginParagraph, which leaves none after the last
                    // paragraph; the newline is ignored by RTF readers.
                    CloseGroups();
                    if (!data.last) m_out.push_back('\n');
                    break;
                case QVExportEvent::NativeRun:
                case QVExportEvent::UnicodeRun: Run(data); break;
                default: break;
                }
                return true;
            });
        // The caller's string is untouched on failure, as it is assigned only at the end.
        if (!written) return false;
        // A walk that met no paragraph still has to give a complete document, so the header is
        // written without a style to take list defaults from.
        if (!m_wroteHeader) WriteHeader(nullptr);
        m_out += "\n}";
        r_out = std::move(m_out);
        return true;
    }

private:
    // No table index is -1, so Changes from this entry writes font, size and colour, but only
    // those flags that are on and a background only if there is one.
    static CharFormat ResetEntry()
    {
        CharFormat entry;
        entry.flags = 0;
        entry.font = entry.size = entry.color = entry.background = -1;
        return entry;
    }

    // Names are compared by reference. A null name, or a name missing when add is false, answers
    // 0, the first font; anything the second walk uses must therefore have been added in the
    // first.
    int32_t FontIndex(QVNameRef name, bool add)
    {
        if (name == nullptr) return 0;
        auto found = std::find(m_fonts.begin(), m_fonts.end(), name);
        if (found != m_fonts.end()) return int32_t(found - m_fonts.begin());
        if (!add) return 0;
        m_fonts.push_back(name);
        return int32_t(m_fonts.size() - 1);
    }
    // The index counts from 0 in m_colors, while the written table begins with an empty entry;
    // whoever writes an index into the RTF adds 1.
    int32_t ColorIndex(uint32_t color, bool add)
    {
        // The table holds colours, not their alpha: a colour the text
        // inherits and the same one set read as one entry.
        color |= 0xFF000000u;
        auto found = std::find(m_colors.begin(), m_colors.end(), color);
        if (found != m_colors.end()) return int32_t(found - m_colors.begin());
        if (!add) return 0;
        m_colors.push_back(color);
        return int32_t(m_colors.size() - 1);
    }

    // ---- lists ------------------------------------------------------

    // The signature being built closes: identical lists share one number,
    // and its paragraphs take that number.
    void CloseList()
    {
        // A signature of 0 means that no list is open. Numbers start at 1, so that 0 in m_listIds
        // can mean a paragraph outside any list.
        if (m_signature != 0) {
            auto found = std::find(m_lists.begin(), m_lists.end(), m_signature);
            size_t index = size_t(found - m_lists.begin());
            if (found == m_lists.end()) m_lists.push_back(m_signature);
            for (size_t paragraph : m_pending) m_listIds[paragraph] = uint32_t(index + 1);
        }
        m_pending.clear();
        m_signature = 0;
    }

    // Builds the list signature: the low four bits count the levels, then each level has three
    // bits holding its style less one. Style 1 at depth 1 gives 0x1; style 4 following at depth 2
    // puts code 3 at bit 7 and makes it 0x182.
    void Collect(const QVExportData& data, size_t paragraph)
    {
        const QVParagraphStyle& style = data.paragraph_style;
        ColorIndex(style.border_color, true);
        if ((style.present[1] & kQVParagraphStyleBackgroundColor) != 0)
            ColorIndex(style.background_color, true);
        // Each paragraph gets an entry, listed or not, to keep the vector in step with the
        // paragraph numbers; CloseList fills in the number later.
        m_listIds.push_back(0);
        uint8_t list_style = style.list_style;
        if (list_style == kListStyleNone) {
            CloseList();
            return;
        }
        if (list_style != kListStyleSkip) {
            // Depths 0 and 1 both mean level 0, and depths beyond 9 share level 8. BeginParagraph
            // clamps \ilvl the same way, and the two must agree.
            uint32_t level = std::min<uint32_t>(style.list_depth > 0 ? style.list_depth - 1 : 0, kMaxListLevels - 1);
            uint32_t levels = m_signature & 0xF;
            uint32_t shift = 4 + 3 * level;
            uint32_t code = uint32_t(list_style - 1) & 7;
            // A deeper level extends the open list. Levels jumped over keep code 0: going from
            // depth 1 to depth 3 leaves the middle level with the first bullet.
            if (levels < level + 1) {
                m_signature = (m_signature & ~0xFu & ~(7u << shift)) | (level + 1) | (code << shift);
            } else if (((m_signature >> shift) & 7) != code) {
                // A different style at a level the list has: a new list
                // starts, recording this paragraph's level.
                CloseList();
                m_signature = (level + 1) | (code << shift);
            }
        }
        // A skip paragraph before any list has no signature to join and keeps number 0.
        if (m_signature != 0) m_pending.push_back(paragraph);
    }

    // ---- formats ----------------------------------------------------

    CharFormat FormatOf(const QVBlockStyle& style)
    {
        // Lookups here do not add, because the tables may already be written when this runs.
        CharFormat format;
        uint16_t text_style = style.text_style;
        if ((text_style & (kQVTextStyleItalic | kQVTextStyleOblique)) != 0) format.flags |= kFormatItalic;
        if ((text_style & kQVTextStyleWeightMask) == kQVTextStyleIndexBold) format.flags |= kFormatBold;
        if ((text_style & kQVTextStyleStrikeout) != 0) format.flags |= kFormatStrikeout;
        if ((text_style & kQVTextStyleUnderline) != 0) format.flags |= kFormatUnderline;
        // A positive shift lowers the text and a negative one raises it.
        if (style.shift > 0) format.flags |= kFormatLowered;
        if (style.shift < 0) format.flags |= kFormatRaised;
        if ((text_style & kQVTextStyleLink) != 0) format.flags |= kFormatLinkStyle;
        format.font = FontIndex(style.font_name, false);
        // \fs counts half-points, 144 to the inch, so the size grows by half: 12 becomes 18, and
        // 13 becomes 19 with the fraction dropped.
        format.size = int32_t(style.text_size) * 144 / 96;
        format.color = ColorIndex(style.text_color, false);
        format.background = (style.present & kQVBlockStyleBackgroundColor) != 0
            ? ColorIndex(style.background_color, false)
            : -1;
        if ((style.present & kQVBlockStyleLinkText) != 0) format.link = style.link_text;
        if ((style.present & kQVBlockStyleMetadata) != 0) format.metadata = style.metadata;
        return format;
    }

    // Writes only what differs, so the from entry must be the format really in force at this point
    // of the output, or a needed change is left out.
    void Changes(const CharFormat& from, const CharFormat& to)
    {
        auto toggle = [&](uint8_t bit, const char* on, const char* off) {
            if ((from.flags & bit) != (to.flags & bit)) m_out += (to.flags & bit) != 0 ? on : off;
        };
        toggle(kFormatItalic, "\\i ", "\\i0 ");
        toggle(kFormatBold, "\\b ", "\\b0 ");
        toggle(kFormatStrikeout, "\\strike ", "\\strike0 ");
        toggle(kFormatUnderline, "\\ul ", "\\ul0 ");
        // Raised and lowered are compared together, since one control word replaces the other and
        // \nosupersub ends both.
        if ((from.flags & (kFormatRaised | kFormatLowered)) != (to.flags & (kFormatRaised | kFormatLowered))) {
            if ((to.flags & kFormatRaised) != 0) m_out += "\\super ";
            else if ((to.flags & kFormatLowered) != 0) m_out += "\\sub ";
            else m_out += "\\nosupersub ";
        }
        if (from.font != to.font) Append(m_out, "\\f%d ", to.font);
        if (from.size != to.size) Append(m_out, "\\fs%d ", to.size);
        if (from.color != to.color) Append(m_out, "\\cf%d ", to.color + 1);
        // Going back to no background writes nothing here; Run closes the background's group
        // instead, and the brace restores the old state.
        if (from.background != to.background && to.background != -1) {
            Append(m_out, "\\cb%d", to.background + 1);
            Append(m_out, "\\chcbpat%d ", to.background + 1);
        }
    }

    // The entry becomes the format in force inside the group, while the one below keeps what the
    // closing brace will restore.
    void OpenGroup(const CharFormat& entry)
    {
        if (m_depth >= kMaxDepth) return;
        m_groups[m_depth + 1] = entry;
        ++m_depth;
    }

    // What opened a group is read from how its entry differs from the one outside: link and
    // metadata fields take two braces, one for \fldrslt and one for \field, and a background takes
    // one. Run must keep to one such difference per group.
    void CloseGroups()
    {
        for (; m_depth > 0; --m_depth) {
            const CharFormat& inner = m_groups[m_depth];
            const CharFormat& outer = m_groups[m_depth - 1];
            if (!SameText(inner.metadata, outer.metadata)) m_out += "}}";
            if (!SameText(inner.link, outer.link)) m_out += "}}";
            if (inner.background != outer.background) m_out += "}";
        }
    }

    // Leaves two groups open, so that the text that follows becomes the field's result;
    // CloseGroups supplies the braces.
    void FieldGroup(const char* instruction, QVStringRef text)
    {
        m_out += "{\\field{\\*\\fldinst ";
        m_out += instruction;
        m_out += " \"";
        EscapeWhole(m_out, text);
        m_out += "\"}{\\fldrslt ";
    }

    void Run(const QVExportData& data)
    {
        CharFormat format = FormatOf(data.run_style);
        const CharFormat* current = &m_groups[m_depth];
        // A change in any of the three closes all groups, because the nesting order is fixed:
        // link, metadata, background. A link whose background ends halfway is thus written as two
        // fields with the same target.
        if (!SameText(format.link, current->link) || !SameText(format.metadata, current->metadata)
            || format.background != current->background)
            CloseGroups();
        // Closing may have lowered m_depth, so the entry in force is looked up again, as it is
        // after each opening.
        current = &m_groups[m_depth];
        if (!SameText(format.link, current->link) && format.link != nullptr) {
            FieldGroup((format.flags & kFormatLinkStyle) != 0 ? "HYPERLINK" : "TWANCHOR", format.link);
            // Only the link is changed in the copy. Font, size and the rest stay as they were
            // outside, so Changes still finds and writes their differences inside the group.
            CharFormat entry = *current;
            entry.link = format.link;
            OpenGroup(entry);
            current = &m_groups[m_depth];
        }
        if (!SameText(format.metadata, current->metadata) && format.metadata != nullptr) {
            FieldGroup("TWMETADATA", format.metadata);
            CharFormat entry = *current;
            entry.metadata = format.metadata;
            OpenGroup(entry);
            current = &m_groups[m_depth];
        }
        if (format.background != current->background && format.background != -1) {
            // The group's own background is written as a format change.
            m_out += "{";
            OpenGroup(*current);
        }
        Changes(m_groups[m_depth], format);
        // Recorded before the next run compares against it. Only the innermost entry changes, as a
        // format set inside a group ends with it.
        m_groups[m_depth] = format;
        EscapeText(m_out, data.run_text, data.run_start, data.run_length);
    }

    // ---- paragraphs and the header --------------------------------

    void WriteLevel(uint32_t code, uint32_t level, const CharFormat& defaults)
    {
        static const char* const kBulletNames[] = {"disc", "circle", "square"};
        static const int kBullets[] = {8226, 9702, 9642};
        // RTF number formats of decimal, lower latin, upper latin, lower
        // roman and upper roman.
        static const int kNumberFormats[] = {0, 4, 3, 2, 1};
        if (code < 3) {
            m_out += "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0{\\*\\levelmarker \\{";
            m_out += kBulletNames[code];
            // The first hex byte of \leveltext is the length of the label: one character for a
            // bullet.
            m_out += "\\}}{\\leveltext\\'01";
            Append(m_out, "\\u%d.;}{\\levelnumbers;}", kBullets[code]);
        } else {
            Append(m_out, "{\\listlevel\\levelnfc%d\\leveljc0\\levelstartat1\\levelfollow0",
                kNumberFormats[std::min<uint32_t>(code - 3, 4)]);
            // A label of two characters: the placeholder for this level's number, then a full
            // stop. \levelnumbers says that the placeholder stands at position 1; level 0 gives
            // \'02\'00.
            Append(m_out, "{\\leveltext\\'02\\'%02X.;}{\\levelnumbers\\'01;}", int(level));
        }
        // Starting from the reset entry spells out the whole format, so the label does not depend
        // on what was in force before.
        Changes(ResetEntry(), defaults);
        m_out += "}\n";
    }

    void WriteHeader(const QVExportData* data)
    {
        m_wroteHeader = true;
        m_out += "{\\rtf1\\ansi ";
        if (!m_fonts.empty()) {
            m_out += "{\\fonttbl";
            for (size_t i = 0; i < m_fonts.size(); ++i) {
                Append(m_out, "{\\f%d\\fnil \\fcharset0 ", int(i));
                EscapeWhole(m_out, QVNameGetString(m_fonts[i]));
                m_out += ";}";
            }
            m_out += "}\n";
        }
        if (!m_colors.empty()) {
            // The leading semicolon is the empty entry 0, the reader's automatic colour, which
            // moves m_colors[0] to \cf1.
            m_out += "{\\colortbl;";
            for (uint32_t color : m_colors) {
                Append(m_out, "\\red%d", int((color >> 16) & 0xFF));
                Append(m_out, "\\green%d", int((color >> 8) & 0xFF));
                Append(m_out, "\\blue%d;", int(color & 0xFF));
            }
            m_out += "}\n";
        }
        // m_defaults stays unset on this path, which does no harm because BeginParagraph reads it
        // only for a paragraph with a list number.
        if (m_lists.empty()) return;
        CharFormat defaults = data != nullptr ? FormatOf(data->run_style) : CharFormat();
        // Labels take the font, size, colour and flags of the first paragraph's run style, but
        // open no field or background group, so those parts are cleared.
        defaults.link = defaults.metadata = nullptr;
        defaults.background = -1;
        m_defaults = defaults;
        m_out += "{\\*\\listtable";
        for (size_t n = 0; n < m_lists.size(); ++n) {
            uint32_t signature = m_lists[n];
            m_out += "{\\list\n";
            for (uint32_t level = 0; level < (signature & 0xF); ++level)
                WriteLevel((signature >> (4 + 3 * level)) & 7, level, defaults);
            Append(m_out, "\\listid%d}\n", int(n + 1));
        }
        m_out += "}\n{\\*\\listoverridetable";
        // Each list has one override with the same number, so the \ls of a paragraph can be taken
        // straight from m_listIds.
        for (size_t n = 0; n < m_lists.size(); ++n) {
            Append(m_out, "{\\listoverride\\listid%d", int(n + 1));
            Append(m_out, "\\listoverridecount0\\ls%d}\n", int(n + 1));
        }
        m_out += "}\n";
    }

    void BeginParagraph(const QVExportData& data)
    {
        // The first paragraph brings the header and later ones the break before them, so \par
        // separates paragraphs.
        if (!m_wroteHeader) WriteHeader(&data);
        else m_out += "\\par ";
        const QVParagraphStyle& style = data.paragraph_style;
        // \pard drops the settings of the paragraph before; below, zero values can therefore be
        // left out.
        m_out += "\\pard ";
        if ((style.present[1] & kQVParagraphStyleBackgroundColor) != 0)
            Append(m_out, "\\cbpat%d ", ColorIndex(style.background_color, false) + 1);
        if (style.border_width != 0) {
            // Measures are written in twips, twenty to the point, so a width of 2 becomes
            // \brdrw40.
            Append(m_out, "\\box\\brdrw%d", style.border_width * 20);
            Append(m_out, "\\brdrcf%d", ColorIndex(style.border_color, false) + 1);
            Append(m_out, "\\brdsp%d ", style.padding * 20);
        }
        uint32_t list_id = m_paragraph < m_listIds.size() ? m_listIds[m_paragraph] : 0;
        bool list = style.list_style != kListStyleNone;
        int32_t first = style.first_indent;
        int32_t left = style.left_indent;
        // In a list the first line hangs to the left for the label. A list indent of 18 at depth 2
        // with no left indent gives left 36 and first -18, written \fi-360 \li720.
        if (list && (style.present[1] & kQVParagraphStyleListIndent) != 0) {
            left = style.left_indent + style.list_indent * style.list_depth;
            first = -std::abs(int32_t(style.list_indent));
        } else if (list) {
            first = -std::abs(int32_t(style.first_indent));
        }
        if (first != 0) Append(m_out, "\\fi%d ", first * 20);
        if (left != 0) Append(m_out, "\\li%d ", left * 20);
        if (style.right_indent != 0) Append(m_out, "\\ri%d ", style.right_indent * 20);
        if (list_id != 0) {
            // A listed paragraph's first indent is never positive here, so the tab stop comes out
            // as zero or more: -18 gives \tx360.
            Append(m_out, "\\tx%d", first * -20);
            Append(m_out, "\\ls%d", int(list_id));
            Append(m_out, "\\ilvl%d", std::min(style.list_depth > 0 ? style.list_depth - 1 : 0, 8));
            // The label also goes out as plain text, for readers that do not know the list tables.
            m_out += "{\\listtext\\tab";
            Changes(m_groups[m_depth], m_defaults);
            if (style.list_style >= 1 && style.list_style <= 3) {
                static const int kBullets[] = {8226, 9702, 9642};
                Append(m_out, "\\u%d.\\tab}", kBullets[style.list_style - 1]);
            } else if (style.list_style == kListStyleSkip) {
                m_out += "\\tab}";
            } else {
                char label[kQVListLabelSize];
                // A negative index counts as 0. The label is appended by its returned length.
                uint32_t length = QVListFormatLabel(style.list_style, uint32_t(std::max(data.list_index, 0)), label);
                m_out += " ";
                m_out.append(label, length);
                m_out += "\\tab}";
            }
            // The list text group leaves the format as it was.
        }
        // Other alignments write nothing and keep the left alignment that \pard sets.
        if (style.text_align == 1) m_out += "\\qc ";
        else if (style.text_align == 2) m_out += "\\qr ";
        if (style.space_above != 0) Append(m_out, "\\sb%d ", style.space_above * 20);
        if (style.space_below != 0) Append(m_out, "\\sa%d ", style.space_below * 20);
        ++m_paragraph;
    }

    std::vector<QVNameRef> m_fonts;
    std::vector<uint32_t> m_colors;
    // Distinct signatures; a list's number is its position plus 1.
    std::vector<uint32_t> m_lists;
    std::vector<uint32_t> m_listIds;
    // Paragraphs of the list still being collected, waiting for its number.
    std::vector<size_t> m_pending;
    uint32_t m_signature = 0;
    std::string m_out;
    CharFormat m_defaults;
    // Entry 0 is the document level outside any group, and entry m_depth is the format in force.
    CharFormat m_groups[kMaxDepth + 1];
    int m_depth = 0;
    size_t m_paragraph = 0;
    bool m_wroteHeader = false;
};

} // namespace

bool QVRtfWriteParagraphs(QVListNode* first, int32_t start, int32_t end, std::string& r_rtf)
{
    RtfWriter writer;
    return writer.Write(first, start, end, r_rtf);
}

bool QVRtfExportParagraphs(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_rtf)
{
    std::string rtf;
    if (!QVRtfWriteParagraphs(first, start, end, rtf)) return false;
    // Other characters having been escaped, the output is plain ASCII and can be taken as native
    // bytes. False here also covers a string that could not be created.
    return QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(rtf.data()),
        uint32_t(rtf.size()), &r_rtf);
}
