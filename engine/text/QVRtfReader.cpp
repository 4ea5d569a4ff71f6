// The RTF reader: tokens from the bytes, group states on a stack, and each
// token handled by the destination of the innermost group. Text gathers as
// bytes in one code page, becomes UTF-16 when the page or the formatting
// changes, and is handed over as a run with the formatting it was read in.

#include "QVRtfReader.h"

#include "QVParagraph.h"

#include "QVSystemServices.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Code page ids: 0x10000 + a Windows code page, or the two special ones.
constexpr uint32_t kCodePageDocument = 0;
constexpr uint32_t kCodePageWiden = 1;
// Text in this page is dropped: ConvertBytes adds no units for it.
constexpr uint32_t kCodePageSymbol = 6;
constexpr uint32_t kCodePageMacRoman = 1024;
// The offset keeps Windows pages clear of the small special ids: page 1252 becomes 66788.
constexpr uint32_t Windows(uint32_t page)
{
    return 0x10000 + page;
}
constexpr uint32_t kCodePageAnsi = Windows(1252);

// Decides what the words and characters of a group mean. A nested group starts with the
// destination of the group around it, and closing a group brings the outer one back.
enum class Dest : uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    Pn,
    PnTextBefore,
    ListTable,
    LevelText,
    ListOverrideTable,
    ListText,
    FieldInstruction,
};

// Switches as the control words set them; CurrentFormat turns them into style bits and a baseline
// shift.
enum : uint32_t {
    kCharItalic = 1,
    kCharBold = 2,
    kCharUnderline = 4,
    kCharRaised = 8,
    kCharLowered = 16,
    kCharStrikeout = 32,
    kCharLink = 64,
};

// Lengths are kept as read, in twentieths of a point, and divided by 20 when the paragraph is
// handed over. A colour of -1 means none. CloseGroup compares two of these to see whether leaving
// a group changes the paragraph.
struct ParagraphProps {
    int32_t list_level { 0 };
    int32_t list_override { 0 };
    int32_t list_style { 0 };
    int32_t alignment { 0 };
    int32_t border_width { 0 };
    int32_t border_spacing { 0 };
    int32_t first_indent { 0 };
    int32_t left_indent { 0 };
    int32_t right_indent { 0 };
    int32_t space_before { 0 };
    int32_t space_after { 0 };
    int32_t background { -1 };
    int32_t border_color { -1 };
    bool operator==(const ParagraphProps&) const = default;
};

// Copied whole at an opening brace and thrown away at the closing one, which is how formatting set
// inside a group ends with it. The size is in half points, and colours are values already looked
// up, with -1 for none.
struct GroupState {
    Dest dest { Dest::Text };
    uint32_t code_page { kCodePageDocument };
    int32_t skip_count { 1 };
    // A copy: the font table may grow while the state holds the name.
    std::string font_name;
    bool has_font { false };
    uint32_t flags { 0 };
    int32_t size { 0 };
    int32_t text_color { -1 };
    int32_t background { -1 };
    ParagraphProps paragraph;
    std::string run_metadata;
    std::string paragraph_metadata;
    std::string link;
};

// The number is the one \f names, not a position in the table. If two entries share a number, the
// first is found.
struct FontEntry {
    int32_t number;
    std::string name;
    int32_t charset;
};

// A list's style for each of nine levels, level 1 at index 0. A 0 means not set yet, and the first
// style found for a level stays.
struct ListEntry {
    int32_t id { -1 };
    int32_t styles[9] {};
};

// Leads from the number a paragraph gives with \ls to the id of a list.
struct OverrideEntry {
    int32_t number { -1 };
    int32_t list_id { -1 };
};

// The run record as compared between flushes.
struct RunFormat {
    int32_t text_color { -1 };
    int32_t background { -1 };
    std::string font_name;
    bool has_font { false };
    uint32_t size { 0 };
    uint32_t style { 0 };
    int32_t shift { 0 };
    std::string link;
    std::string metadata;
    bool operator==(const RunFormat&) const = default;
};

// Spellings with the same effect share a value: "line" counts as "par", and "header", "info",
// "pict" and "stylesheet" are all Skip. Unknown words reach the handlers too and fall through
// there.
enum class Word : uint8_t {
    Par, Row, Cell, Tab, U, Uc, Bullet, LQuote, RQuote, LDblQuote, RDblQuote, Pard, Ql, Qc, Qr,
    Fi, Li, Ri, Sb, Sa, Brdrw, Brdsp, Brdrcf, Cbpat, Ls, Ilvl, F, Fs, B, I, Ul, Strike, Super,
    Sub, Ulnone, Plain, Cf, Cb, Ansi, Mac, Pc, Pca, Ansicpg, Fonttbl, Colortbl, Listtable,
    Listoverridetable, Listtext, Fldinst, Skip, Star, Bin, Fcharset, Fname, Red, Green, Blue,
    Pn, Pnlvl, Pnlvlblt, Pnlvlbody, Pndec, Pnlcltr, Pnlcrm, Pnucltr, Pnucrm, Pntxtb, Pntxta,
    List, Listid, Listlevel, Levelnfc, Leveltext, Listoverride, Unknown,
};

struct WordEntry {
    std::string_view name;
    Word word;
};

// Sorted by name for the binary search; matched with case.
constexpr WordEntry kWords[] = {
    { "\n", Word::Par }, { "\r", Word::Par }, { "*", Word::Star }, { "ansi", Word::Ansi },
    { "ansicpg", Word::Ansicpg }, { "b", Word::B }, { "bin", Word::Bin }, { "blue", Word::Blue },
    { "brdrcf", Word::Brdrcf }, { "brdrw", Word::Brdrw }, { "brdsp", Word::Brdsp },
    { "bullet", Word::Bullet }, { "cb", Word::Cb }, { "cbpat", Word::Cbpat }, { "cell", Word::Cell },
    { "cf", Word::Cf }, { "chcbpat", Word::Cb }, { "colortbl", Word::Colortbl },
    { "dn", Word::Sub }, { "f", Word::F }, { "fcharset", Word::Fcharset }, { "fi", Word::Fi },
    { "fldinst", Word::Fldinst }, { "fname", Word::Fname }, { "fonttbl", Word::Fonttbl },
    { "fs", Word::Fs }, { "green", Word::Green }, { "header", Word::Skip },
    { "highlight", Word::Cb }, { "i", Word::I }, { "ilvl", Word::Ilvl }, { "info", Word::Skip },
    { "ldblquote", Word::LDblQuote }, { "levelnfc", Word::Levelnfc },
    { "leveltext", Word::Leveltext }, { "li", Word::Li }, { "line", Word::Par },
    { "list", Word::List }, { "listid", Word::Listid }, { "listlevel", Word::Listlevel },
    { "listoverride", Word::Listoverride }, { "listoverridetable", Word::Listoverridetable },
    { "listtable", Word::Listtable }, { "listtext", Word::Listtext }, { "lquote", Word::LQuote },
    { "ls", Word::Ls }, { "mac", Word::Mac }, { "object", Word::Skip }, { "par", Word::Par },
    { "pard", Word::Pard }, { "pc", Word::Pc }, { "pca", Word::Pca }, { "pict", Word::Skip },
    { "plain", Word::Plain }, { "pn", Word::Pn }, { "pndec", Word::Pndec },
    { "pnlcltr", Word::Pnlcltr }, { "pnlcrm", Word::Pnlcrm }, { "pnlvl", Word::Pnlvl },
    { "pnlvlblt", Word::Pnlvlblt }, { "pnlvlbody", Word::Pnlvlbody }, { "pntext", Word::Skip },
    { "pntxta", Word::Pntxta }, { "pntxtb", Word::Pntxtb }, { "pnucltr", Word::Pnucltr },
    { "pnucrm", Word::Pnucrm }, { "qc", Word::Qc }, { "ql", Word::Ql }, { "qr", Word::Qr },
    { "rdblquote", Word::RDblQuote }, { "red", Word::Red }, { "ri", Word::Ri },
    { "row", Word::Row }, { "rquote", Word::RQuote }, { "sa", Word::Sa }, { "sb", Word::Sb },
    { "strike", Word::Strike }, { "stylesheet", Word::Skip }, { "sub", Word::Sub },
    { "super", Word::Super }, { "tab", Word::Tab }, { "u", Word::U }, { "uc", Word::Uc },
    { "ul", Word::Ul }, { "ulnone", Word::Ulnone }, { "up", Word::Super },
};

// Relies on kWords being in byte order; an entry in the wrong place might not be found. Names that
// are not listed give Unknown.
Word LookUp(std::string_view name)
{
    auto found = std::lower_bound(std::begin(kWords), std::end(kWords), name,
        [](const WordEntry& entry, std::string_view key) { return entry.name < key; });
    return found != std::end(kWords) && found->name == name ? found->word : Word::Unknown;
}

// Turns a font's charset into the page its text is read in: 204 gives Windows 1251, for instance.
// A charset not listed falls back to the document's page.
uint32_t CharsetCodePage(int32_t charset)
{
    switch (charset) {
    case 0: return Windows(1252);
    case 2: return kCodePageSymbol;
    case 77: return kCodePageMacRoman;
    case 128: return Windows(932);
    case 129: return Windows(949);
    case 130: return Windows(1361);
    case 134: return Windows(936);
    case 136: return Windows(950);
    case 161: return Windows(1253);
    case 162: return Windows(1254);
    case 163: return Windows(1258);
    case 177: return Windows(1255);
    case 178: return Windows(1256);
    case 186: return Windows(1257);
    case 204: return Windows(1251);
    case 222: return Windows(874);
    case 238: return Windows(1250);
    case 254: return Windows(437);
    default: return kCodePageDocument;
    }
}

enum class TokenKind : uint8_t { End, Open, Close, Char, Word };

// The byte belongs to Char, the word and parameter to Word. has_parameter is needed because a bare
// \b switches bold on while \b0, whose parameter is also 0, switches it off.
struct Token {
    TokenKind kind { TokenKind::End };
    uint8_t byte { 0 };
    Word word { Word::Unknown };
    bool has_parameter { false };
    int32_t parameter { 0 };
};

// Runs the whole import in one pass. Read fetches tokens and Handle passes them on by the
// destination of the top group. Text bytes wait in m_pending, become units in m_text through
// ConvertBytes, and leave through Flush, which hands over the paragraph record before its first
// run. The input and the callback are held by pointer and reference, so both must outlive the
// reader.
class RtfReader {
public:
    RtfReader(const uint8_t* text, uint32_t length, const QVRtfImportCallback& callback)
        : m_position(text), m_end(text + length), m_callback(callback)
    {
        // The root group, so that Top() has something to return from the start; CloseGroup refuses
        // to take it off.
        m_stack.emplace_back();
    }

    uint32_t Read()
    {
        for (;;) {
            Token token;
            if (!NextToken(token)) break;
            if (m_fallback > 0) {
                if (token.kind == TokenKind::Char || token.kind == TokenKind::Word) {
                    m_fallback--;
                    // The data behind a skipped \bin goes with it, or its raw bytes would be read
                    // as tokens.
                    if (token.kind == TokenKind::Word && token.word == Word::Bin && token.has_parameter)
                        SkipBytes(token.parameter);
                    continue;
                }
                m_fallback = 0;
            }
            if (token.kind == TokenKind::End) break;
            if (!Handle(token)) break;
        }
        // What was read so far goes over even after an error.
        if (m_error == kQVRtfErrorNone || m_error != kQVRtfErrorMemory) Flush(true);
        return m_error;
    }

private:
    GroupState& Top() { return m_stack.back(); }

    // Keeps the first error, since later ones may follow from it, and returns false so that a
    // caller can leave with it in one statement.
    bool Fail(uint32_t error)
    {
        if (m_error == kQVRtfErrorNone) m_error = error;
        return false;
    }

    void SkipBytes(int32_t count)
    {
        if (count <= 0) return;
        // Compares counts rather than pointers, so a huge count ends at the input's end instead of
        // running past it.
        const size_t left = size_t(m_end - m_position);
        m_position += std::min(size_t(count), left);
    }

    // 1. the tokenizer
    bool NextToken(Token& r_token)
    {
        // Bare line breaks in the source carry no meaning in RTF. A line break behind a backslash
        // does: it is looked up as a one-character word and ends the paragraph.
        while (m_position < m_end && (*m_position == '\n' || *m_position == '\r'))
            m_position++;
        // While a \bin count runs, braces and backslashes are plain bytes. If the input ends
        // first, the rest of the count is dropped.
        if (m_binary > 0) {
            if (m_position >= m_end) {
                m_binary = 0;
                r_token.kind = TokenKind::End;
                return true;
            }
            m_binary--;
            r_token.kind = TokenKind::Char;
            r_token.byte = *m_position++;
            return true;
        }
        if (m_position >= m_end) {
            r_token.kind = TokenKind::End;
            return true;
        }
        const uint8_t byte = *m_position++;
        if (byte == '{') {
            r_token.kind = TokenKind::Open;
            return true;
        }
        if (byte == '}') {
            r_token.kind = TokenKind::Close;
            return true;
        }
        if (byte != '\\') {
            r_token.kind = TokenKind::Char;
            r_token.byte = byte;
            return true;
        }
        // A backslash needs a character after it; the end of the input or a zero byte there is an
        // error.
        if (m_position >= m_end || *m_position == 0) return Fail(kQVRtfErrorEndOfInput);
        const uint8_t next = *m_position;
        // Two hex digits give one byte of the current code page, not a Unicode value: \'e9 is 14 *
        // 16 + 9 = 233.
        if (next == '\'') {
            m_position++;
            int value = 0;
            for (int digit = 0; digit < 2; digit++) {
                if (m_position >= m_end) return Fail(kQVRtfErrorEndOfInput);
                const uint8_t c = *m_position++;
                int v;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
                else return Fail(kQVRtfErrorHexDigit);
                value = value * 16 + v;
            }
            r_token.kind = TokenKind::Char;
            r_token.byte = uint8_t(value);
            return true;
        }
        if (next == '\\' || next == '{' || next == '}') {
            m_position++;
            r_token.kind = TokenKind::Char;
            r_token.byte = next;
            return true;
        }
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (!letter) {
            // A control symbol, looked up as a one-letter word.
            m_position++;
            r_token.kind = TokenKind::Word;
            // Of the symbols, the star and the escaped line breaks are in the table; others become
            // Unknown and have no effect.
            r_token.word = LookUp(std::string_view(reinterpret_cast<const char*>(&next), 1));
            return true;
        }
        const uint8_t* start = m_position;
        while (m_position < m_end
            && ((*m_position >= 'a' && *m_position <= 'z') || (*m_position >= 'A' && *m_position <= 'Z'))) {
            // 31 letters pass, and the 32nd is an error.
            if (m_position - start >= 31) return Fail(kQVRtfErrorWordTooLong);
            m_position++;
        }
        r_token.kind = TokenKind::Word;
        r_token.word = LookUp(
            std::string_view(reinterpret_cast<const char*>(start), size_t(m_position - start)));
        if (m_position < m_end && (*m_position == '-' || (*m_position >= '0' && *m_position <= '9'))) {
            const uint8_t* number = m_position;
            bool negative = *m_position == '-';
            if (negative) m_position++;
            int64_t value = 0;
            while (m_position < m_end && *m_position >= '0' && *m_position <= '9') {
                // The count includes a minus sign, so 19 characters pass in all.
                if (m_position - number >= 19) return Fail(kQVRtfErrorParameterTooLong);
                // Saturates: only 32 bits are kept in the end.
                if (value < (int64_t(1) << 40)) value = value * 10 + (*m_position - '0');
                m_position++;
            }
            if (negative) value = -value;
            r_token.has_parameter = true;
            // Values outside 32 bits end at the limit: 99999999999 becomes INT32_MAX.
            r_token.parameter = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        }
        // One space ends the word and belongs to it; a second one is text.
        if (m_position < m_end && *m_position == ' ') m_position++;
        return true;
    }

    // 2. the main loop's handling of one token
    bool Handle(const Token& token)
    {
        switch (token.kind) {
        case TokenKind::Open:
            // Limits how far nested braces can make the stack grow, as each level holds a full
            // GroupState.
            if (m_stack.size() >= kMaxDepth) return Fail(kQVRtfErrorGroupState);
            // The argument refers into the vector being grown, which push_back allows even when it
            // has to move its elements.
            m_stack.push_back(Top());
            return true;
        case TokenKind::Close: return CloseGroup();
        case TokenKind::Char: return HandleChar(token.byte);
        case TokenKind::Word:
            if (token.word == Word::Bin) {
                // A count past the input delivers what there is; none, nothing.
                if (token.has_parameter && token.parameter > 0) m_binary = uint32_t(token.parameter);
                return true;
            }
            if (token.word == Word::U && token.has_parameter) m_pendingFallback = true;
            {
                const bool handled = HandleWord(token);
                if (m_pendingFallback) {
                    m_pendingFallback = false;
                    m_fallback = Top().skip_count;
                }
                return handled;
            }
        case TokenKind::End: return true;
        }
        return true;
    }

    bool CloseGroup()
    {
        if (m_stack.size() <= 1) return Fail(kQVRtfErrorUnbalancedGroup);
        const GroupState& closing = m_stack[m_stack.size() - 1];
        const GroupState& around = m_stack[m_stack.size() - 2];
        // Text still held belongs to the inner group's paragraph settings. It must go out before
        // the pop, because HandParagraph reads them from the top of the stack.
        if (!(closing.paragraph == around.paragraph)
            || closing.paragraph_metadata != around.paragraph_metadata) {
            if (!Flush(true)) return false;
        }
        // Copied out, since the reference dies with the pop.
        const Dest dest = closing.dest;
        m_stack.pop_back();
        GroupState& top = Top();
        switch (dest) {
        // The numbering read inside the group describes the paragraph around it. Levels 1 to 9
        // become 0 to 8, and an unset level 0 stays 0.
        case Dest::Pn:
            top.paragraph.list_style = m_pnStyle;
            top.paragraph.list_level = std::max(m_pnLevel - 1, 0);
            break;
        case Dest::ListText:
            // A marker of nothing but blanks means the paragraph shows none, and this value
            // overrides the list's style in HandParagraph.
            if (m_listTextBlank) top.paragraph.list_style = kQVListStyleSkip;
            break;
        case Dest::FieldInstruction:
            // Groups nested in the instruction inherit its destination, so this waits for the
            // outermost one to close; by then m_instruction holds all the pieces.
            if (top.dest != Dest::FieldInstruction) ProcessInstruction(top);
            break;
        default: break;
        }
        // The outer group may be formatted differently, so the next text has to compare formats.
        m_changed = true;
        return true;
    }

    // The instruction word, then its argument in double quotes.
    void ProcessInstruction(GroupState& target)
    {
        // Takes the text and leaves the member empty for the next field; a moved-from string has
        // no certain content, hence the clear.
        const std::string instruction = std::move(m_instruction);
        m_instruction.clear();
        std::string_view text(instruction);
        size_t at = 0;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
        size_t word_end = text.find(' ', at);
        // A word without a space after it has no argument and is ignored. From HYPERLINK "a b" the
        // word is HYPERLINK and the argument a b.
        if (word_end == std::string_view::npos) return;
        std::string word(text.substr(at, word_end - at));
        // Upper-cased, so the instruction matches in either case.
        for (char& c : word) c = char(toupper(uint8_t(c)));
        at = word_end;
        while (at < text.size() && text[at] == ' ') at++;
        if (at >= text.size() || text[at] != '"') return;
        const size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos) return;
        std::string argument(text.substr(at + 1, close - at - 1));
        if (word == "HYPERLINK") {
            // Stored in the group around the instruction. The field's result, a later group inside
            // that one, copies it when it opens, and the link ends when the field closes.
            target.link = argument;
            target.flags |= kCharLink;
        } else if (word == "TWANCHOR") {
            target.link = argument;
        } else if (word == "TWMETADATA") {
            target.run_metadata = argument;
        } else if (word == "TWLINEMETADATA") {
            target.paragraph_metadata = argument;
        }
    }

    bool HandleWord(const Token& token)
    {
        // The same word can mean different things by destination: \ls picks a list for a paragraph
        // in the text, but numbers an entry in the override table.
        GroupState& top = Top();
        switch (top.dest) {
        case Dest::Text: return TextWord(token);
        case Dest::Skip: return SkipWord(token);
        case Dest::FontTable: return FontWord(token);
        case Dest::ColorTable:
            if (token.word == Word::Star) top.dest = Dest::Skip;
            else if (token.has_parameter && token.word == Word::Red) SetComponent(0, token.parameter);
            else if (token.has_parameter && token.word == Word::Green) SetComponent(1, token.parameter);
            else if (token.has_parameter && token.word == Word::Blue) SetComponent(2, token.parameter);
            return true;
        case Dest::Pn: return PnWord(token);
        case Dest::PnTextBefore:
            if (token.word == Word::U && token.has_parameter) PnBullet(uint16_t(token.parameter));
            return true;
        case Dest::ListTable: return ListWord(token);
        case Dest::LevelText:
            if (token.word == Word::U && token.has_parameter) LevelStyle(uint16_t(token.parameter));
            return true;
        case Dest::ListOverrideTable:
            // An entry starts with its word; a \listid or \ls before the first one has nowhere to
            // go and is dropped.
            if (token.word == Word::Listoverride) m_overrides.emplace_back();
            else if (!m_overrides.empty() && token.has_parameter && token.word == Word::Listid)
                m_overrides.back().list_id = token.parameter;
            else if (!m_overrides.empty() && token.has_parameter && token.word == Word::Ls)
                m_overrides.back().number = token.parameter;
            return true;
        case Dest::ListText:
            // A parameter of 32 is a space, which keeps the marker blank.
            if (token.word == Word::U && token.has_parameter && token.parameter != 32)
                m_listTextBlank = false;
            return true;
        case Dest::FieldInstruction:
            if (token.word == Word::Star) top.dest = Dest::Skip;
            return true;
        }
        return true;
    }

    // A star first turns a group to Skip; the next word can bring it back here if it names a known
    // destination. Groups opened by an unknown word stay skipped.
    bool SkipWord(const Token& token)
    {
        GroupState& top = Top();
        switch (token.word) {
        case Word::Pn:
            // Once a list table has been seen, paragraphs get their lists from it, and the older
            // \pn numbering is left alone.
            if (!m_listTableRead) {
                top.dest = Dest::Pn;
                m_pnStyle = 0;
                m_pnLevel = 0;
            }
            break;
        case Word::Listtable:
            top.dest = Dest::ListTable;
            m_listTableRead = true;
            break;
        case Word::Listoverridetable: top.dest = Dest::ListOverrideTable; break;
        case Word::Fldinst: top.dest = Dest::FieldInstruction; break;
        default: break;
        }
        return true;
    }

    bool FontWord(const Token& token)
    {
        GroupState& top = Top();
        // Looks at the word after a star inside the font table. One other than \f, \fcharset or
        // \fname skips its group, so the letters of an alternative name in {\*\falt ...} do not
        // join the font's own.
        if (m_fontStarred) {
            m_fontStarred = false;
            if (token.word != Word::F && token.word != Word::Fcharset && token.word != Word::Fname) {
                top.dest = Dest::Skip;
                return true;
            }
        }
        if (token.word == Word::Star) {
            m_fontStarred = true;
        } else if (token.word == Word::F && token.has_parameter) {
            // Starts a new entry. Its name gathers in HandleChar until a semicolon stores it.
            m_fontEntry = { token.parameter, std::string(), 0 };
            m_inFontEntry = true;
        } else if (token.word == Word::Fcharset && token.has_parameter) {
            m_fontEntry.charset = token.parameter;
        }
        return true;
    }

    void SetComponent(int which, int32_t value)
    {
        m_color[which] = uint8_t(std::clamp(value, 0, 255));
        // Tells black, which is defined as 0, 0, 0, from an entry without components.
        m_colorDefined = true;
    }

    bool PnWord(const Token& token)
    {
        switch (token.word) {
        case Word::Pnlvl:
            // Clamped to 1 to 9, counted from 1 here and from 0 in the paragraph's properties.
            if (token.has_parameter) m_pnLevel = std::clamp(token.parameter, 1, 9);
            break;
        case Word::Pnlvlblt: m_pnStyle = kQVListStyleDisc; m_pnLevel = 1; break;
        case Word::Pnlvlbody: m_pnStyle = kQVListStyleDecimal; m_pnLevel = 1; break;
        case Word::Pndec: m_pnStyle = kQVListStyleDecimal; break;
        case Word::Pnlcltr: m_pnStyle = kQVListStyleLowerLatin; break;
        case Word::Pnlcrm: m_pnStyle = kQVListStyleLowerRoman; break;
        case Word::Pnucltr: m_pnStyle = kQVListStyleUpperLatin; break;
        case Word::Pnucrm: m_pnStyle = kQVListStyleUpperRoman; break;
        case Word::Pntxtb: Top().dest = Dest::PnTextBefore; break;
        case Word::Pntxta: Top().dest = Dest::Skip; break;
        default: break;
        }
        return true;
    }

    // Two characters have a bullet kind of their own, the small black square and the white bullet;
    // others become a disc.
    static int32_t BulletStyle(uint32_t c)
    {
        if (c == 0x25AA) return kQVListStyleSquare;
        if (c == 0x25E6) return kQVListStyleCircle;
        return kQVListStyleDisc;
    }

    // Only a bullet list takes its kind from the text before the number.
    void PnBullet(uint32_t c)
    {
        // The first character that converts to something decides; later ones are ignored.
        if (m_pnBulletSeen || c == 0) return;
        m_pnBulletSeen = true;
        // Relies on the bullet kinds having values up to kQVListStyleSquare, which leaves a
        // numbering style as it was.
        if (m_pnStyle <= kQVListStyleSquare) m_pnStyle = BulletStyle(c);
    }

    bool ListWord(const Token& token)
    {
        switch (token.word) {
        case Word::List:
            m_lists.emplace_back();
            // Levels count from 1 within each list; the first \listlevel makes it 1.
            m_levelCounter = 0;
            break;
        case Word::Listid:
            if (!m_lists.empty() && token.has_parameter) m_lists.back().id = token.parameter;
            break;
        case Word::Listlevel: m_levelCounter++; break;
        case Word::Levelnfc: {
            if (m_lists.empty() || !token.has_parameter) break;
            const int level = std::max(m_levelCounter, 1);
            if (level > 8) break;
            int32_t style = 0;
            // The format number decides the style. One not handled here leaves 0, so the level's
            // text can still choose a bullet through LevelStyle.
            switch (token.parameter) {
            case 0:
            case 22: style = kQVListStyleDecimal; break;
            case 1: style = kQVListStyleUpperRoman; break;
            case 2: style = kQVListStyleLowerRoman; break;
            case 3: style = kQVListStyleUpperLatin; break;
            case 4: style = kQVListStyleLowerLatin; break;
            default: break;
            }
            int32_t& slot = m_lists.back().styles[level - 1];
            // Set once: a repeated word for the same level does not replace an earlier style.
            if (slot == 0) slot = style;
            break;
        }
        case Word::Leveltext: Top().dest = Dest::LevelText; break;
        default: break;
        }
        return true;
    }

    void LevelStyle(uint32_t c)
    {
        const int level = std::max(m_levelCounter, 1);
        if (m_lists.empty() || level > 9) return;
        int32_t& slot = m_lists.back().styles[level - 1];
        if (slot == 0) slot = BulletStyle(c);
    }

    // A byte of a non-text destination as one code unit of its code page.
    uint32_t ConvertOne(uint8_t byte)
    {
        // Uses the group's own page if it has one, else the document's. The first unit is
        // returned, or 0 when the byte converts to nothing.
        std::vector<QVChar> units;
        const uint32_t page = Top().code_page != kCodePageDocument ? Top().code_page : m_documentPage;
        ConvertBytes(page, &byte, 1, units);
        return units.empty() ? 0 : units[0];
    }

    bool HandleChar(uint8_t byte)
    {
        GroupState& top = Top();
        switch (top.dest) {
        case Dest::Text: return TextChar(byte);
        case Dest::FontTable:
            if (!m_inFontEntry) return true;
            // The semicolon stores the entry, so one cut off before it does not reach the table.
            // Names stop growing at 256 bytes.
            if (byte == ';') {
                m_fonts.push_back(m_fontEntry);
                m_inFontEntry = false;
            } else if (m_fontEntry.name.size() < 256) {
                m_fontEntry.name += char(byte);
            }
            return true;
        case Dest::ColorTable:
            if (byte == ';') {
                // Each semicolon adds an entry, even an empty one, which keeps positions in step
                // with \cf. A lone semicolon followed by \red255\green0\blue0; gives -1 at index 0
                // and 255 at index 1.
                m_colors.push_back(m_colorDefined
                        ? int32_t(m_color[0] | (m_color[1] << 8) | (uint32_t(m_color[2]) << 16))
                        : -1);
                m_colorDefined = false;
            }
            return true;
        case Dest::PnTextBefore: PnBullet(ConvertOne(byte)); return true;
        case Dest::LevelText:
            // Bytes under 32 are the length and the level placeholders that RTF puts into this
            // text, not characters to show.
            if (byte != ';' && byte >= 32) LevelStyle(ConvertOne(byte));
            return true;
        case Dest::ListText:
            if (byte != ' ' && ConvertOne(byte) != ' ') m_listTextBlank = false;
            return true;
        case Dest::FieldInstruction:
            // Characters past the limit are dropped, and the instruction is then read from what
            // was kept.
            if (m_instruction.size() < kMaxInstruction) m_instruction += char(byte);
            return true;
        default: return true;
        }
    }

    // An index outside the table, negative ones included, counts as no colour.
    int32_t ColorAt(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_colors.size() ? m_colors[size_t(index)] : -1;
    }

    // A bare word or a nonzero parameter sets the flag, 0 clears it.
    void SetCharFlag(uint32_t flag, const Token& token)
    {
        if (token.has_parameter && token.parameter == 0)
            Top().flags &= ~flag;
        else
            Top().flags |= flag;
        m_changed = true;
    }

    // Words for characters set m_changed, so the next text checks for a new run. Words for
    // paragraphs just store their value: HandParagraph reads it when the paragraph's first text
    // goes out, and later changes do not reach that paragraph.
    bool TextWord(const Token& token)
    {
        GroupState& top = Top();
        ParagraphProps& p = top.paragraph;
        const bool has = token.has_parameter;
        const int32_t n = token.parameter;
        switch (token.word) {
        case Word::Par: return ParagraphBreak();
        case Word::Row:
            // Drops the tab owed by the row's last cell, so cells "a" and "b" become a, tab, b and
            // a paragraph break.
            m_owedTab = false;
            return ParagraphBreak();
        case Word::Cell:
            if (m_owedTab) {
                // Bytes still waiting come before the tab in the text, so they must be converted
                // first. The same order holds wherever a unit is pushed to m_text.
                if (!ConvertPending()) return false;
                m_text.push_back(9);
            }
            if (m_changed && !Flush(false)) return false;
            // The tab is owed rather than written, because it is wanted only if another cell or
            // more text follows.
            m_owedTab = true;
            return true;
        case Word::Tab:
            if (!WriteOwedTab() || (m_changed && !Flush(false)) || !ConvertPending()) return false;
            m_text.push_back(9);
            return true;
        case Word::U: {
            if (!has) return true;
            if (!WriteOwedTab()) return false;
            // RTF writes units above 32767 as negative numbers: -4051 becomes 61485. A character
            // outside the first plane comes as two such words, one for each surrogate.
            const uint16_t unit = uint16_t(n);
            // The Unicode line and paragraph separators end the paragraph instead of entering the
            // text.
            if (unit == 0x2028 || unit == 0x2029) return ParagraphBreak();
            if ((m_changed && !Flush(false)) || !ConvertPending()) return false;
            m_text.push_back(unit);
            return true;
        }
        case Word::Uc:
            if (has) top.skip_count = std::max(n, 0);
            return true;
        case Word::Bullet: return AppendSpecial(0x2022);
        case Word::LQuote: return AppendSpecial(0x2018);
        case Word::RQuote: return AppendSpecial(0x2019);
        case Word::LDblQuote: return AppendSpecial(0x201C);
        case Word::RDblQuote: return AppendSpecial(0x201D);
        case Word::Pard: {
            // Goes back to the defaults for the list fields too, not just for indents and spacing.
            ParagraphProps reset;
            p = reset;
            return true;
        }
        case Word::Ql: p.alignment = 0; return true;
        case Word::Qc: p.alignment = 1; return true;
        case Word::Qr: p.alignment = 2; return true;
        case Word::Fi: if (has) p.first_indent = n; return true;
        case Word::Li: if (has) p.left_indent = n; return true;
        case Word::Ri: if (has) p.right_indent = n; return true;
        case Word::Sb: if (has) p.space_before = n; return true;
        case Word::Sa: if (has) p.space_after = n; return true;
        case Word::Brdrw: if (has) p.border_width = n; return true;
        case Word::Brdsp: if (has) p.border_spacing = n; return true;
        case Word::Brdrcf: if (has) p.border_color = ColorAt(n); return true;
        case Word::Cbpat: if (has) p.background = ColorAt(n); return true;
        case Word::Ls: if (has) p.list_override = n; return true;
        case Word::Ilvl:
            // Levels outside 0 to 8 are ignored and the earlier one stays.
            if (has && n >= 0 && n <= 8) p.list_level = n;
            return true;
        case Word::F: {
            if (!has) return true;
            auto font = std::find_if(m_fonts.begin(), m_fonts.end(),
                [n](const FontEntry& entry) { return entry.number == n; });
            // A number missing from the table leaves the run without a font and is read as charset
            // 0, Windows 1252.
            const int32_t charset = font != m_fonts.end() ? font->charset : 0;
            top.has_font = font != m_fonts.end();
            top.font_name = top.has_font ? font->name : std::string();
            // Charset 1 stands for the default, so the text follows the document's page.
            top.code_page = charset == 1 ? kCodePageDocument : CharsetCodePage(charset);
            m_changed = true;
            return true;
        }
        case Word::Fs:
            if (has) top.size = std::max(n, 0);
            m_changed = true;
            return true;
        case Word::B: SetCharFlag(kCharBold, token); return true;
        case Word::I: SetCharFlag(kCharItalic, token); return true;
        case Word::Ul: SetCharFlag(kCharUnderline, token); return true;
        case Word::Strike: SetCharFlag(kCharStrikeout, token); return true;
        case Word::Super: SetCharFlag(kCharRaised, token); return true;
        case Word::Sub: SetCharFlag(kCharLowered, token); return true;
        case Word::Ulnone:
            top.flags &= ~kCharUnderline;
            m_changed = true;
            return true;
        case Word::Plain:
            top.has_font = false;
            top.font_name.clear();
            top.flags = 0;
            top.size = 0;
            m_changed = true;
            return true;
        case Word::Cf:
            if (has) top.text_color = ColorAt(n);
            m_changed = true;
            return true;
        case Word::Cb:
            if (has) top.background = ColorAt(n);
            m_changed = true;
            return true;
        case Word::Ansi: m_documentPage = kCodePageAnsi; return true;
        case Word::Mac: m_documentPage = kCodePageMacRoman; return true;
        case Word::Pc: m_documentPage = Windows(437); return true;
        case Word::Pca: m_documentPage = Windows(850); return true;
        case Word::Ansicpg:
            // Page numbers above 32767 may come as negative 16-bit values: -535 becomes 65001.
            if (has) m_documentPage = Windows(uint32_t(n < 0 ? n + 65536 : n) & 0xFFFF);
            return true;
        case Word::Fonttbl: top.dest = Dest::FontTable; return true;
        case Word::Colortbl:
            top.dest = Dest::ColorTable;
            m_colorDefined = false;
            return true;
        case Word::Listtable:
            top.dest = Dest::ListTable;
            m_listTableRead = true;
            return true;
        case Word::Listoverridetable: top.dest = Dest::ListOverrideTable; return true;
        case Word::Listtext:
            // Taken as blank until a character other than a space turns up. The marker's text is
            // not imported, as the list style stands for it.
            m_listTextBlank = true;
            top.dest = Dest::ListText;
            return true;
        case Word::Fldinst: top.dest = Dest::FieldInstruction; return true;
        // A starred group is skipped unless SkipWord knows the word that comes next.
        case Word::Star:
        case Word::Skip: top.dest = Dest::Skip; return true;
        case Word::Pn:
            // Outside a starred group the old numbering still describes
            // the paragraph.
            if (!m_listTableRead) {
                top.dest = Dest::Pn;
                m_pnStyle = 0;
                m_pnLevel = 0;
                m_pnBulletSeen = false;
            }
            return true;
        default: return true;
        }
    }

    bool AppendSpecial(QVChar unit)
    {
        if (!ConvertPending()) return false;
        m_text.push_back(unit);
        return true;
    }

    // Called before the format check, so the tab goes out with the run it follows and not with the
    // new one.
    bool WriteOwedTab()
    {
        if (!m_owedTab) return true;
        m_owedTab = false;
        if (!ConvertPending()) return false;
        m_text.push_back(9);
        return true;
    }

    bool TextChar(uint8_t byte)
    {
        if (!WriteOwedTab()) return false;
        if (m_changed && !Flush(false)) return false;
        const uint32_t page = Top().code_page != kCodePageDocument ? Top().code_page : m_documentPage;
        // Bytes gathered under one page have to be converted with it before the page changes.
        if (page != m_pendingPage && !m_pending.empty() && !ConvertPending()) return false;
        m_pendingPage = page;
        // Bytes are gathered and not converted one by one, since in pages such as 932 a character
        // can take two.
        m_pending.push_back(byte);
        return true;
    }

    // Bytes of a code page as UTF-16 units appended to the output.
    void ConvertBytes(uint32_t page, const uint8_t* bytes, size_t count, std::vector<QVChar>& x_out)
    {
        if (page == kCodePageDocument || page == kCodePageSymbol || count == 0) return;
        if (page == kCodePageWiden) {
            x_out.insert(x_out.end(), bytes, bytes + count);
            return;
        }
        if (page == kCodePageAnsi) {
            for (size_t i = 0; i < count; i++) x_out.push_back(QVUnicodeCharMapFromNative(bytes[i]));
            return;
        }
        std::vector<QVChar> buffer(count + 16);
        uint32_t length = 0;
        for (int attempt = 0; attempt < 4; attempt++) {
            // On failure, length holds the bytes needed. A length that would have fitted means the
            // conversion itself failed, and the text is dropped. For 10 bytes the first try has 26
            // units; if 80 bytes are asked for, the next has 41.
            if (QVServicesTextConvertToUnicode(page, bytes, uint32_t(count), buffer.data(),
                    uint32_t(buffer.size() * sizeof(QVChar)), length)) {
                const size_t units = std::min(size_t(length) / sizeof(QVChar), buffer.size());
                x_out.insert(x_out.end(), buffer.begin(), buffer.begin() + ptrdiff_t(units));
                return;
            }
            if (length <= buffer.size() * sizeof(QVChar)) return;
            buffer.resize(length / sizeof(QVChar) + 1);
        }
    }

    bool ConvertPending()
    {
        // Empties m_pending even when the page gives no units, so the same bytes are not tried
        // again.
        if (m_pending.empty()) return true;
        ConvertBytes(m_pendingPage, m_pending.data(), m_pending.size(), m_text);
        m_pending.clear();
        return true;
    }

    RunFormat CurrentFormat()
    {
        const GroupState& top = Top();
        RunFormat format;
        format.text_color = top.text_color;
        format.background = top.background;
        if (top.has_font) {
            format.font_name = top.font_name;
            format.has_font = true;
        }
        // Half points to pixels at 96 to the inch: \fs24, which is 12 points, gives 24 * 96 / 144
        // = 16. The product is taken in 64 bits so that a huge size does not overflow.
        format.size = uint32_t(int64_t(top.size) * 96 / 144);
        uint32_t style = kQVTextStylePlainWord;
        if ((top.flags & kCharItalic) != 0) style |= 0x100;
        // Replaces the lowest four bits and keeps the rest: 0x55 becomes 0x57, and bold italic
        // 0x157.
        if ((top.flags & kCharBold) != 0) style = (style & ~0xFu) | 7;
        if ((top.flags & kCharUnderline) != 0) style |= 0x1000;
        if ((top.flags & kCharStrikeout) != 0) style |= 0x2000;
        if ((top.flags & kCharLink) != 0) style |= 0x4000;
        format.style = style;
        // Raised wins if both flags are set.
        format.shift = (top.flags & kCharRaised) != 0 ? -4 : (top.flags & kCharLowered) != 0 ? 4 : 0;
        format.link = top.link;
        format.metadata = top.run_metadata;
        return format;
    }

    bool HandParagraph()
    {
        // Reads the group on top now, so the caller must get here before that group is popped.
        const GroupState& top = Top();
        const ParagraphProps& p = top.paragraph;
        QVTextImportParagraph record;
        record.alignment = uint32_t(p.alignment);
        record.border_width = uint32_t(std::clamp(p.border_width / 20, 0, 255));
        record.padding = uint32_t(std::clamp(p.border_spacing / 20, 0, 255));
        // Twentieths of a point to points: \li720 gives 36.
        record.first_indent = p.first_indent / 20;
        record.left_indent = p.left_indent / 20;
        record.right_indent = p.right_indent / 20;
        record.space_above = p.space_before / 20;
        record.space_below = p.space_after / 20;
        record.background_color = ParagraphColor(p.background);
        record.border_color = ParagraphColor(p.border_color);
        const int32_t level = std::clamp(p.list_level + 1, 1, 9);
        // With a list table the way goes from the paragraph's \ls number to an override, from
        // there to a list, and then to the level's style; a gap on the way leaves the paragraph
        // without a list. kQVListStyleSkip bypasses this and goes into the record as it is.
        if (m_listTableRead && p.list_style != kQVListStyleSkip) {
            auto override_entry = std::find_if(m_overrides.begin(), m_overrides.end(),
                [&](const OverrideEntry& entry) { return entry.number == p.list_override; });
            if (override_entry != m_overrides.end()) {
                auto list = std::find_if(m_lists.begin(), m_lists.end(),
                    [&](const ListEntry& entry) { return entry.id == override_entry->list_id; });
                if (list != m_lists.end() && list->styles[level - 1] != 0) {
                    record.list_style = uint32_t(list->styles[level - 1]);
                    record.list_depth = uint32_t(level);
                }
            }
        } else if (p.list_style != 0) {
            record.list_style = uint32_t(p.list_style);
            record.list_depth = uint32_t(level);
        }
        QVStringRef metadata = nullptr;
        if (!top.paragraph_metadata.empty()
            && !QVStringCreateWithNativeChars(
                top.paragraph_metadata.data(), uint32_t(top.paragraph_metadata.size()), &metadata))
            return Fail(kQVRtfErrorMemory);
        record.metadata = metadata;
        // The other argument is null, which tells the callback that this is a paragraph and not a
        // run. The reference to the metadata is given up right after.
        const bool handed = m_callback(&record, nullptr);
        if (metadata != nullptr) QVValueRelease(metadata);
        m_paragraphPending = false;
        // A callback that refuses a record counts as out of memory, and that ends the import.
        return handed || Fail(kQVRtfErrorMemory);
    }

    // 0x00BBGGRR of the colour table to the paragraphs' 0xFFRRGGBB.
    static uint32_t ParagraphColor(int32_t color)
    {
        // Swaps red and blue and fills the top byte: red, 0x000000FF, becomes 0xFFFF0000.
        if (color < 0) return 0xFFFFFFFF;
        const uint32_t c = uint32_t(color);
        return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

    bool HandRun()
    {
        QVTextImportRun run;
        // Uses m_format, the formatting the text was read in; the group on top may have moved on
        // already. Run colours keep the table's byte order, unlike those of paragraphs.
        run.text_color = m_format.text_color < 0 ? 0xFFFFFFFF : uint32_t(m_format.text_color);
        run.background_color = m_format.background < 0 ? 0xFFFFFFFF : uint32_t(m_format.background);
        run.font_name = m_format.has_font ? m_format.font_name.c_str() : nullptr;
        run.size = m_format.size;
        run.style = m_format.style;
        run.shift = m_format.shift;
        QVNameRef link = nullptr;
        QVStringRef metadata = nullptr;
        bool made = true;
        if (!m_format.link.empty())
            made = QVNameCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(m_format.link.data()),
                uint32_t(m_format.link.size()), &link);
        if (made && !m_format.metadata.empty())
            made = QVStringCreateWithNativeChars(
                m_format.metadata.data(), uint32_t(m_format.metadata.size()), &metadata);
        run.link_text = link;
        run.metadata = metadata;
        run.native = false;
        // Points into m_text, as font_name does into m_format, so the callback must take what it
        // needs before it returns.
        run.text = m_text.data();
        run.length = uint32_t(m_text.size());
        // If the link or metadata could not be made, the callback is not called and the run ends
        // as a memory error.
        const bool handed = made && m_callback(nullptr, &run);
        if (link != nullptr) QVValueRelease(link);
        if (metadata != nullptr) QVValueRelease(metadata);
        m_text.clear();
        return handed || Fail(kQVRtfErrorMemory);
    }

    // 3. flushing the run
    bool Flush(bool forced)
    {
        // The flag says merely that something may have changed; the comparison decides. \b
        // followed by \b0 leaves the formats equal, and the text goes on in the same run.
        m_changed = false;
        RunFormat format = CurrentFormat();
        const bool differ = !(format == m_format);
        // Comes before the test of m_text, since the run's last bytes may still be unconverted.
        if (!ConvertPending()) return false;
        if (!m_text.empty() && (differ || forced)) {
            if (m_paragraphPending && !HandParagraph()) return false;
            if (!HandRun()) return false;
        }
        // Replaced after the old text has gone out. With a, \b and b, the flush before the b hands
        // over the a as plain and then makes bold the format of what follows.
        if (differ) m_format = std::move(format);
        return true;
    }

    bool ParagraphBreak()
    {
        if (!Flush(true)) return false;
        // Still pending here means the paragraph had no text, so it goes out empty. Between a and
        // b, two \par words in a row give three paragraphs, the middle one without a run.
        if (m_paragraphPending && !HandParagraph()) return false;
        m_paragraphPending = true;
        return true;
    }

    static constexpr size_t kMaxDepth = 4096;
    static constexpr size_t kMaxInstruction = 65536;
    static constexpr uint32_t kQVTextStylePlainWord = 0x55;

    const uint8_t* m_position;
    const uint8_t* m_end;
    // A reference, not a copy.
    const QVRtfImportCallback& m_callback;
    uint32_t m_error { kQVRtfErrorNone };
    // Bytes of \bin data still to be delivered as characters.
    uint32_t m_binary { 0 };
    int32_t m_fallback { 0 };
    bool m_pendingFallback { false };
    std::vector<GroupState> m_stack;
    std::vector<FontEntry> m_fonts;
    std::vector<int32_t> m_colors;
    std::vector<ListEntry> m_lists;
    std::vector<OverrideEntry> m_overrides;
    uint8_t m_color[3] {};
    bool m_colorDefined { false };
    FontEntry m_fontEntry { 0, std::string(), 0 };
    bool m_inFontEntry { false };
    bool m_fontStarred { false };
    uint32_t m_documentPage { kCodePageAnsi };
    // The page of the bytes in m_pending; TextChar converts them before changing it.
    uint32_t m_pendingPage { kCodePageAnsi };
    std::vector<uint8_t> m_pending;
    std::vector<QVChar> m_text;
    // The formatting of the text in m_text, which can lag behind that of the top group until the
    // next flush.
    RunFormat m_format;
    // Set at the start, so that the first text takes the root's format.
    bool m_changed { true };
    // True while the current paragraph's record has not been handed over; it starts true so that
    // the first run gets a paragraph before it.
    bool m_paragraphPending { true };
    bool m_owedTab { false };
    int32_t m_pnStyle { 0 };
    int32_t m_pnLevel { 0 };
    bool m_pnBulletSeen { false };
    bool m_listTextBlank { false };
    bool m_listTableRead { false };
    int m_levelCounter { 0 };
    std::string m_instruction;
};

} // namespace

// The reader lives for this call, so the callback runs to the end inside it. The result is the
// first error met, and runs may have been handed over before it.
uint32_t QVRtfImport(const uint8_t* text, uint32_t length, const QVRtfImportCallback& callback)
{
    RtfReader reader(text, length, callback);
    return reader.Read();
}

QVListNode* QVRtfReadParagraphs(QVParagraphOwner* owner, const uint8_t* text, uint32_t length)
{
    QVListNode* list = nullptr;
    bool memory = true;
    QVRtfImport(text, length, [&](const QVTextImportParagraph* paragraph, const QVTextImportRun* run) {
        // The result is kept outside the lambda because QVRtfImport's error code is not looked at
        // here: text read before a syntax error still makes a list.
        memory = QVTextImportCallback(list, owner, paragraph, run);
        return memory;
    });
    // Input that yielded nothing calls the importer once with neither record, to get a list for it
    // all the same.
    if (memory && list == nullptr) memory = QVTextImportCallback(list, owner, nullptr, nullptr);
    if (!memory) {
        // A list left half built by a failed callback has not been given to the caller yet, so it
        // is destroyed here.
        if (list != nullptr) QVParagraphRingDestroy(list);
        return nullptr;
    }
    return list;
}
