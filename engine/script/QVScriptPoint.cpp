// The tokenizer: skipping rules, token reading, line and column accounting,
// backing up, keyword lookup and the parse-time name and constant lookups.

#include "QVScriptPoint.h"

#include "QVExpression.h"

#include "QVConstantLiteral.h"
#include "QVExecContext.h"
#include "QVKeywordTables.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVEngineGlobals.h"
#include "QVUtil.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <new>

namespace {

// The text of a point whose text could not be copied (or is empty).
const QVChar kEmptyText[1] = { 0 };

bool IsHighSurrogate(QVChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(QVChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Letters that a number token may contain: the hexadecimal ones, "x" and
// (within the hexadecimal ones) the exponent's "e".
bool IsNumberLetter(QVCodepoint codepoint)
{
    return (codepoint >= 'a' && codepoint <= 'f') || (codepoint >= 'A' && codepoint <= 'F')
        || codepoint == 'x' || codepoint == 'X';
}

} // namespace

// Only the text is set here; the object, the handler list and the handler keep the initial values
// of their declarations.
QVScriptPoint::QVScriptPoint(QVStringRef text)
{
    Initialize(text);
}

QVScriptPoint::QVScriptPoint(QVObject* object, QVScriptHandlerList* handler_list, QVStringRef text)
    : m_object(object)
    , m_handlerList(handler_list)
    , m_line(1)
    , m_column(1)
{
    Initialize(text);
}

// Takes the handler as well as the list, so names are looked up in the handler's scope first (see
// GetScope).
QVScriptPoint::QVScriptPoint(QVExecContext& context, QVStringRef text)
    : m_object(context.GetObject())
    , m_handlerList(context.GetHandlerList())
    , m_handler(context.GetHandler())
{
    Initialize(text);
}

// With a null text the point stands on the shared empty text, whose only unit is the terminator.
QVScriptPoint::QVScriptPoint(QVExecContext& context)
    : QVScriptPoint(context, nullptr)
{
}

QVScriptPoint::QVScriptPoint(const QVScriptPoint& other)
{
    // CopyState releases the members it replaces, so it relies on this object's pointers already
    // holding their initial values when the body runs.
    CopyState(other);
    // The copy keeps the position and the token's text but not its name or type. GetTokenName
    // would make the name again from the text.
    QVValueRelease(m_tokenName);
    m_tokenName = nullptr;
    m_tokenType = kQVTokenTypeNone;
}

QVScriptPoint::~QVScriptPoint()
{
    QVValueRelease(m_tokenName);
    QVValueRelease(m_text);
}

// Copies the units into a buffer that m_text owns, so the point never refers to the caller's
// string again. All position pointers point into that buffer, or into kEmptyText when there is
// none.
void QVScriptPoint::Initialize(QVStringRef text)
{
    uint32_t length = text != nullptr ? QVStringGetLength(text) : 0;
    const QVChar* start = kEmptyText;
    m_textLength = 0;
    if (length > 0) {
        // FIXME: a text that cannot be copied for want of memory reads as an
        // empty script; the out-of-memory error is not passed on.
        QVChar* units = nullptr;
        // The first test keeps the byte count (length + 1) * sizeof(QVChar) from wrapping around
        // in 32 bits.
        bool copied = length < UINT32_MAX / sizeof(QVChar) - 1
            && QVMemoryAllocate((length + 1) * sizeof(QVChar), reinterpret_cast<void**>(&units));
        if (copied) {
            QVStringGetChars(text, 0, length, units);
            // The zero terminator is what most scanning loops stop at, and it makes reading one
            // unit past a nonzero unit valid.
            units[length] = 0;
            // On success the data object owns the buffer. On failure it is still ours, so it is
            // freed below, and m_text is set to null so that the destructor has nothing to
            // release.
            copied = QVDataCreateWithBytesAndRelease(
                reinterpret_cast<uint8_t*>(units), (length + 1) * sizeof(QVChar), &m_text);
            if (!copied) {
                QVMemoryDeallocate(units);
                m_text = nullptr;
            }
        }
        if (copied) {
            start = reinterpret_cast<const QVChar*>(QVDataGetBytePtr(m_text));
            m_textLength = length;
        } else {
            QVErrorReset();
        }
    }
    // All marks begin at the same place. A first token at offset 0 therefore leaves
    // m_previousTokenStart alone, and backing up cannot go before the text.
    m_position = start;
    m_tokenStart = start;
    m_previousTokenStart = start;
    m_tokenText = start;
    // Points at the terminator, not at the last character; GetTextStart counts back from here.
    m_end = start + m_textLength;
    // m_codePoint and m_codePointWidth must describe m_position at all times, so every change of
    // the position ends with a decode.
    DecodeCodePoint();
}

void QVScriptPoint::CopyState(const QVScriptPoint& other)
{
    if (this == &other) return;
    // The new text is retained before the old one is released, since both points may share one
    // text and the release could otherwise drop its last reference. Sharing the text also keeps
    // the copied position pointers valid.
    if (other.m_text != nullptr) QVValueRetain(other.m_text);
    QVValueRelease(m_text);
    m_text = other.m_text;
    if (other.m_tokenName != nullptr) QVValueRetain(other.m_tokenName);
    QVValueRelease(m_tokenName);
    m_tokenName = other.m_tokenName;
    m_textLength = other.m_textLength;
    m_object = other.m_object;
    m_handlerList = other.m_handlerList;
    m_handler = other.m_handler;
    m_position = other.m_position;
    m_tokenStart = other.m_tokenStart;
    m_previousTokenStart = other.m_previousTokenStart;
    m_end = other.m_end;
    m_tokenText = other.m_tokenText;
    m_tokenLength = other.m_tokenLength;
    m_line = other.m_line;
    m_column = other.m_column;
    m_escapes = other.m_escapes;
    m_tokenType = other.m_tokenType;
    m_codePoint = other.m_codePoint;
    m_codePointWidth = other.m_codePointWidth;
    m_serverScript = other.m_serverScript;
    m_insideTag = other.m_insideTag;
    m_tokenInsideTag = other.m_tokenInsideTag;
    m_nesting = other.m_nesting;
    // The lowered bytes are not copied; GetLoweredToken builds them again when a keyword is looked
    // up.
    m_loweredTokenValid = false;
}

// A mark holds plain pointers without a reference to the text, so it may only be restored while
// the point still has the same text. The token's name is not part of it.
QVScriptPoint::Mark QVScriptPoint::SaveMark() const
{
    return { m_position, m_tokenStart, m_previousTokenStart, m_tokenText, m_tokenLength,
        m_tokenType, m_line, m_column, m_insideTag, m_tokenInsideTag };
}

void QVScriptPoint::RestoreMark(const Mark& mark)
{
    // Decodes the code point again, which the mark does not hold. Line and column are not touched
    // by this and are restored below.
    SetPosition(mark.position);
    m_tokenStart = mark.tokenStart;
    m_previousTokenStart = mark.previousTokenStart;
    // The name belongs to the token read since the mark, so it has to go. PeekToken, which wants
    // to keep the older name, sets it aside before it restores.
    QVValueRelease(m_tokenName);
    m_tokenName = nullptr;
    m_loweredTokenValid = false;
    m_tokenText = mark.tokenText;
    m_tokenLength = mark.tokenLength;
    m_tokenType = mark.tokenType;
    m_line = mark.line;
    m_column = mark.column;
    m_insideTag = mark.insideTag;
    m_tokenInsideTag = mark.tokenInsideTag;
}

const QVChar* QVScriptPoint::GetTextStart() const
{
    return m_end - m_textLength;
}

// Positions.

void QVScriptPoint::DecodeCodePoint()
{
    QVChar unit = *m_position;
    m_codePointWidth = 1;
    m_codePoint = unit;
    // The unit after a high surrogate exists: at worst it is the terminator.
    if (IsHighSurrogate(unit) && m_position + 1 < m_end && IsLowSurrogate(m_position[1])) {
        // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A high surrogate without its partner stays a code point of its own, one unit
        // wide.
        m_codePoint = 0x10000 + ((QVCodepoint { unit } - 0xD800) << 10)
            + (QVCodepoint { m_position[1] } - 0xDC00);
        m_codePointWidth = 2;
    }
}

void QVScriptPoint::StepOver(uint32_t code_units)
{
    // Moves without looking for the terminator, so callers check for zero first. The column counts
    // code units, not characters: a surrogate pair adds 2. Backup depends on that when it
    // subtracts pointer distances from the column.
    m_position += code_units;
    m_column = static_cast<uint16_t>(m_column + code_units);
    DecodeCodePoint();
}

void QVScriptPoint::Advance(uint32_t codepoints)
{
    // A zero code unit ends the script wherever it stands; nothing steps over it.
    for (uint32_t count = 0; count < codepoints && m_codePoint != 0; count++)
        StepOver(m_codePointWidth);
}

QVCodepoint QVScriptPoint::PeekNext() const
{
    return Peek(1);
}

// Looks ahead by whole code points without moving, and answers 0 once the terminator is reached,
// however many were asked for. Peek(0) is the code point at the position.
QVCodepoint QVScriptPoint::Peek(uint32_t codepoints) const
{
    const QVChar* position = m_position;
    for (uint32_t count = 0; count < codepoints; count++) {
        if (*position == 0) return 0;
        position
            += (IsHighSurrogate(*position) && position + 1 < m_end && IsLowSurrogate(position[1]))
            ? 2
            : 1;
    }
    QVChar unit = *position;
    if (IsHighSurrogate(unit) && position + 1 < m_end && IsLowSurrogate(position[1]))
        return 0x10000 + ((QVCodepoint { unit } - 0xD800) << 10)
            + (QVCodepoint { position[1] } - 0xDC00);
    return unit;
}

// Leaves line and column as they are; a caller that jumps has to set them itself.
void QVScriptPoint::SetPosition(const QVChar* position)
{
    m_position = position;
    DecodeCodePoint();
}

bool QVScriptPoint::AtLineEnd() const
{
    return m_codePoint == '\n' || m_codePoint == '\r';
}

// Steps over one line end, CR LF counting once, and starts the next line.
void QVScriptPoint::ConsumeLineEnd()
{
    // Remembered first, because StepOver replaces m_codePoint with the next character.
    bool carriage_return = m_codePoint == '\r';
    StepOver(1);
    if (carriage_return && m_codePoint == '\n') StepOver(1);
    m_line = static_cast<uint16_t>(m_line + 1);
    // Set after the steps, which have raised the column of the line just left.
    m_column = 1;
}

// Classes and tokens.

uint32_t QVScriptPoint::ClassifyChar(QVCodepoint codepoint)
{
    return QVCharClassify(codepoint);
}

bool QVScriptPoint::IsIdentifierChar(QVCodepoint codepoint, bool first)
{
    // The class table decides first. Only characters it gives no class are put to the Unicode
    // identifier rules. Digits may continue an identifier but not begin one.
    switch (ClassifyChar(codepoint)) {
    case kQVTokenTypeWord:
        return true;
    case kQVTokenTypeNumber:
        return !first;
    case kQVTokenTypeNone:
        return first ? QVUnicodeIsIdentifierStart(codepoint)
                     : QVUnicodeIsIdentifierContinue(codepoint);
    default:
        return false;
    }
}

// The type of the token that begins at the position.
uint32_t QVScriptPoint::TokenClass() const
{
    uint32_t cls = ClassifyChar(m_codePoint);
    if (cls == kQVTokenTypeNone && QVUnicodeIsIdentifierStart(m_codePoint)) return kQVTokenTypeWord;
    // A question mark can begin a word. The "?>" that closes a script tag does not get this far,
    // as NextToken answers EndOfLine for it before.
    if (cls == kQVTokenTypeQuestion) return kQVTokenTypeWord;
    return cls;
}

void QVScriptPoint::ClearToken()
{
    m_loweredTokenValid = false;
    // An empty token at the position, so GetTokenName gives the empty name until a token is read.
    m_tokenText = m_position;
    m_tokenLength = 0;
    QVValueRelease(m_tokenName);
    m_tokenName = nullptr;
}

// Makes the name on first use and keeps it until the token changes. The point owns the reference,
// so a caller that needs the name beyond the next read must retain it. For a quoted literal the
// name is the text between the quotes.
QVNameRef QVScriptPoint::GetTokenName()
{
    if (m_tokenName != nullptr) return m_tokenName;
    if (m_tokenLength <= 0) return kQVEmptyName;
    if (!QVNameCreateWithChars(m_tokenText, static_cast<uint32_t>(m_tokenLength), &m_tokenName)) {
        m_tokenName = nullptr;
        // A name that could not be made reads as the empty name, and the error is cleared so that
        // it does not surface in a later call.
        QVErrorReset();
        return kQVEmptyName;
    }
    return m_tokenName;
}

QVStringRef QVScriptPoint::GetTokenString()
{
    return QVNameGetString(GetTokenName());
}

// Compares the text alone, whatever the token's type: a quoted literal matches too. Callers that
// want a bare word check the type, as SkipWord does.
bool QVScriptPoint::TokenIs(const char* text)
{
    QVStringRef string = QVSTR(text);
    if (string == nullptr) {
        QVErrorReset();
        return false;
    }
    return QVStringIsEqualTo(GetTokenString(), string, kQVStringCompareCaselessNormalized);
}

bool QVScriptPoint::SkipWord(std::initializer_list<const char*> words)
{
    QVTokenType type;
    // No backup here: at the end of a line or script no token was taken and m_tokenStart is still
    // that of the token before, so Backup would undo a token already accepted.
    if (NextToken(type) != kQVParseNormal) return false;
    if (type == kQVTokenTypeWord)
        for (const char* word : words)
            if (TokenIs(word)) return true;
    // Only a token that was read but does not match is given back, so a false answer leaves it for
    // the next reader.
    Backup();
    return false;
}

bool QVScriptPoint::SkipToken(QVTokenType token_type)
{
    QVTokenType type;
    if (NextToken(type) != kQVParseNormal) return false;
    if (type == token_type) return true;
    Backup();
    return false;
}

// A peek, so nothing is consumed. A token that cannot be read gives Error, which does not count as
// the end.
bool QVScriptPoint::AtStatementEnd()
{
    QVTokenType type;
    QVParseResult result = PeekToken(type);
    return result == kQVParseEndOfLine || result == kQVParseEndOfScript;
}

bool QVScriptPoint::ParseWholeExpression(QVExpression*& r_expression)
{
    if (ParseExpression(kQVExpressionWhole, r_expression) == kQVParseNormal) return true;
    // Whatever part of the tree the failed parse left is deleted, so the caller owns an expression
    // only after a true answer.
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    return false;
}

// Skipping.

// A comment to the end of the line: up to, not over, the line end.
QVParseResult QVScriptPoint::SkipToLineEnd()
{
    // Stopping before the line end lets NextToken answer EndOfLine and leaves the line count to
    // NextLine.
    while (m_codePoint != 0 && !AtLineEnd())
        Advance(1);
    return m_codePoint == 0 ? kQVParseEndOfScript : kQVParseEndOfLine;
}

// A block comment from its "/": Normal after its "*/", or Error with the
// position back at the comment's start when the text ends inside it.
QVParseResult QVScriptPoint::SkipBlockComment()
{
    // Saved because the comment may run over many lines, each of which changes line and column.
    const QVChar* start = m_position;
    uint16_t line = m_line;
    uint16_t column = m_column;
    // The search for the closing "*/" begins at the opening's "*", so "/*/"
    // is a complete comment.
    Advance(1);
    while (m_codePoint != 0) {
        if (m_codePoint == '*' && PeekNext() == '/') {
            Advance(2);
            return kQVParseNormal;
        }
        if (AtLineEnd())
            ConsumeLineEnd();
        else
            Advance(1);
    }
    // The unterminated comment is then reported with the point at the opening "/" instead of at
    // the end of the script.
    SetPosition(start);
    m_line = line;
    m_column = column;
    return kQVParseError;
}

// A line continuation: the rest of the line is ignored and its line end
// consumed. EndOfScript when the text ends first.
QVParseResult QVScriptPoint::SkipContinuation()
{
    Advance(1);
    while (m_codePoint != 0 && !AtLineEnd())
        Advance(1);
    if (m_codePoint == 0) return kQVParseEndOfScript;
    // With the line end consumed, NextToken reads on in the next line, and one statement spans
    // both.
    ConsumeLineEnd();
    return kQVParseNormal;
}

// Server-script text before the next script tag: Normal with a token of type
// 20 when text was passed, NotFound when a tag (or the end) came at once.
QVParseResult QVScriptPoint::SkipServerText(QVTokenType& r_type)
{
    if (!(m_line == 1 && m_column == 1) && m_codePoint == '?' && PeekNext() == '>') {
        Advance(2);
        if (m_codePoint == '\n' || (m_codePoint == '\r' && PeekNext() == '\n')) ConsumeLineEnd();
    }
    const QVChar* text_start = m_position;
    uint32_t tag_length = 0;
    bool in_html_comment = false;
    while (m_codePoint != 0) {
        const QVChar* here = m_position;
        if (in_html_comment) {
            // Reading ahead by index is within bounds: each unit is looked at only when the one
            // before it matched a nonzero character, so the terminator ends the comparison.
            if (here[0] == '-' && here[1] == '-' && here[2] == '>') {
                in_html_comment = false;
                Advance(3);
                continue;
            }
        } else if (here[0] == '<' && here[1] == '!' && here[2] == '-' && here[3] == '-') {
            // Script tags inside an HTML comment are not recognised; the whole comment stays part
            // of the text.
            in_html_comment = true;
            Advance(4);
            continue;
        } else if (here[0] == '<' && here[1] == '?') {
            static const char* const kTags[] = { "kes", "tw", "tarnwick" };
            for (const char* tag : kTags) {
                uint32_t index = 0;
                // The comparison is case-sensitive and ends with the tag's own letters, so
                // whatever follows them is not checked. A three-letter tag gives a tag_length of
                // 5, counting the "<?".
                while (tag[index] != '\0' && here[2 + index] == QVChar(tag[index]))
                    index++;
                if (tag[index] == '\0') {
                    tag_length = 2 + index;
                    break;
                }
            }
            if (tag_length != 0) break;
        }
        if (AtLineEnd())
            ConsumeLineEnd();
        else
            Advance(1);
    }
    // Taken before the tag is stepped over, so that the tag is not part of the text token.
    const QVChar* text_end = m_position;
    if (tag_length != 0) {
        Advance(tag_length);
        m_insideTag = true;
    }
    // With no text before the tag, NextToken goes on and reads the first token inside it, or meets
    // the end of the script.
    if (text_end == text_start) return kQVParseNotFound;
    if (m_tokenStart != text_start) {
        m_previousTokenStart = m_tokenStart;
        m_tokenStart = text_start;
    }
    // Backup restores m_insideTag from this, so a text token that is given back is read as text
    // again and not as script.
    m_tokenInsideTag = false;
    m_tokenText = text_start;
    m_tokenLength = static_cast<int32_t>(text_end - text_start);
    m_tokenType = kQVTokenTypeServerText;
    r_type = m_tokenType;
    return kQVParseNormal;
}

// Reading.

QVParseResult QVScriptPoint::NextToken(QVTokenType& r_type)
{
    ClearToken();
    if (m_serverScript && !m_insideTag) {
        QVParseResult result = SkipServerText(r_type);
        if (result != kQVParseNotFound) return result;
        // The position may have moved past a tag, and the empty token has to stand at the new one.
        ClearToken();
    }
    // Skips what is not a token. Cases that continue have consumed something and look again; those
    // that break out have found a token's first character.
    for (;;) {
        switch (ClassifyChar(m_codePoint)) {
        case kQVTokenTypeSpace:
            Advance(1);
            continue;
        case kQVTokenTypeComment:
            // A comment ends the statement just as the line end behind it does.
            return SkipToLineEnd();
        case kQVTokenTypeMinus:
            // Two minus signs begin a comment; a single one is a token of its own.
            if (ClassifyChar(PeekNext()) == kQVTokenTypeMinus) return SkipToLineEnd();
            break;
        case kQVTokenTypeOperator:
            if (m_codePoint == '/') {
                QVCodepoint next = PeekNext();
                if (next == '/') return SkipToLineEnd();
                if (next == '*') {
                    if (SkipBlockComment() == kQVParseError) {
                        QVParseErrors().AddAtPoint(kQVParseErrorUnterminatedComment, *this);
                        return kQVParseError;
                    }
                    // The statement goes on after a block comment, even when the comment contained
                    // line ends.
                    continue;
                }
            }
            break;
        case kQVTokenTypeContinuation:
            if (SkipContinuation() == kQVParseEndOfScript) return kQVParseEndOfScript;
            continue;
        case kQVTokenTypeEndOfScript:
            return kQVParseEndOfScript;
        case kQVTokenTypeLineEnd:
        case kQVTokenTypeSemicolon:
            // The line end or semicolon is not consumed: NextToken keeps giving this answer until
            // NextLine steps over it.
            return kQVParseEndOfLine;
        case kQVTokenTypeQuestion:
            if (m_insideTag && PeekNext() == '>') return kQVParseEndOfLine;
            break;
        default:
            break;
        }
        break;
    }

    // A token read again after Backup starts at m_tokenStart, and the marks must not shift then.
    // In "put x" the marks are 0 and 4 after "x"; reading "x" a second time keeps 0 as the
    // previous start, where shifting would make both 4.
    if (m_tokenStart != m_position) {
        m_previousTokenStart = m_tokenStart;
        m_tokenStart = m_position;
    }
    m_tokenInsideTag = m_insideTag;
    m_tokenText = m_position;
    uint32_t type = TokenClass();
    QVParseResult result = kQVParseNormal;
    switch (type) {
    case kQVTokenTypeWord:
        ReadWord();
        break;
    case kQVTokenTypeNumber:
        ReadNumber();
        break;
    case kQVTokenTypeOperator:
        ReadOperator();
        break;
    case kQVTokenTypeQuote:
        result = ReadQuotedLiteral();
        break;
    default:
        Advance(1);
        break;
    }
    // ReadQuotedLiteral sets its own length, since the position is already past the closing quote.
    if (type != kQVTokenTypeQuote) m_tokenLength = static_cast<int32_t>(m_position - m_tokenText);
    m_tokenType = static_cast<QVTokenType>(type);
    r_type = m_tokenType;
    return result;
}

void QVScriptPoint::ReadWord()
{
    // "$#" is a complete word; what follows it belongs to the next token.
    if (m_codePoint == '$' && PeekNext() == '#') {
        Advance(2);
        return;
    }
    // The first character is taken unchecked, as TokenClass has already judged that it begins a
    // word.
    Advance(1);
    for (;;) {
        uint32_t cls = ClassifyChar(m_codePoint);
        // A question mark may be part of a word, but in a server script "x?>" has to end after "x"
        // so that the closing tag is seen.
        bool continues = cls == kQVTokenTypeWord || cls == kQVTokenTypeNumber
            || (cls == kQVTokenTypeNone && QVUnicodeIsIdentifierContinue(m_codePoint))
            || (cls == kQVTokenTypeQuestion && !(m_serverScript && PeekNext() == '>'));
        if (!continues) return;
        Advance(1);
    }
}

void QVScriptPoint::ReadNumber()
{
    for (;;) {
        if (ClassifyChar(m_codePoint) == kQVTokenTypeNumber) {
            Advance(1);
        } else if (IsNumberLetter(m_codePoint)) {
            // A sign belongs to the number only right after an "e": "1e+5" is one token, while
            // "1+5" ends after the "1". Whether the characters form a valid number is not checked
            // here.
            bool exponent = m_codePoint == 'e' || m_codePoint == 'E';
            Advance(1);
            if (exponent && (m_codePoint == '+' || m_codePoint == '-')) Advance(1);
        } else {
            return;
        }
    }
}

void QVScriptPoint::ReadOperator()
{
    // A run of operator characters makes one token. Minus has a class of its own, so it ends the
    // run.
    while (ClassifyChar(m_codePoint) == kQVTokenTypeOperator)
        Advance(1);
}

QVParseResult QVScriptPoint::ReadQuotedLiteral()
{
    Advance(1);
    // The token's text begins after the quote, but m_tokenStart stays on it, so Backup returns to
    // the quote and the literal can be read again.
    m_tokenText = m_position;
    for (;;) {
        if (m_codePoint == 0 || AtLineEnd()) {
            // The token still holds what was read, and the position stays at the line end so that
            // NextLine can carry on from there.
            m_tokenLength = static_cast<int32_t>(m_position - m_tokenText);
            QVParseErrors().AddAtPoint(kQVParseErrorUnterminatedLiteral, *this);
            return kQVParseError;
        }
        if (m_codePoint == '"') break;
        // In escape mode a continuation character takes the next code unit
        // with it, so that a backslash before a quote keeps the literal open.
        // A line end or the end of the text is never taken.
        if (m_escapes && ClassifyChar(m_codePoint) == kQVTokenTypeContinuation) {
            Advance(1);
            // In escape mode "a\"b" gives a token of four units: the backslash stays in the text,
            // and only the search for the closing quote takes note of it.
            if (m_codePoint != 0 && !AtLineEnd()) StepOver(1);
            continue;
        }
        Advance(1);
    }
    m_tokenLength = static_cast<int32_t>(m_position - m_tokenText);
    Advance(1);
    return kQVParseNormal;
}

QVParseResult QVScriptPoint::PeekToken(QVTokenType& r_type)
{
    // Most tokens show their type in their first character: look past the
    // spaces and answer without reading when nothing can be skipped there.
    if (!m_serverScript) {
        const QVChar* next = m_position;
        while (*next == ' ' || *next == '\t')
            next++;
        // Characters beyond ASCII may need the Unicode rules, so they are given no class and take
        // the full read below.
        uint32_t cls = *next < 128 ? ClassifyChar(*next) : kQVTokenTypeNone;
        switch (cls) {
        case kQVTokenTypeEndOfScript:
            return kQVParseEndOfScript;
        case kQVTokenTypeLineEnd:
        case kQVTokenTypeSemicolon:
            return kQVParseEndOfLine;
        case kQVTokenTypeNumber:
        case kQVTokenTypeOpenParenthesis:
        case kQVTokenTypeCloseParenthesis:
        case kQVTokenTypeOpenBracket:
        case kQVTokenTypeCloseBracket:
        case kQVTokenTypeComma:
        case kQVTokenTypeOpenBrace:
        case kQVTokenTypeCloseBrace:
        case kQVTokenTypeWord:
            r_type = static_cast<QVTokenType>(cls);
            return kQVParseNormal;
        // Quotes, minus, operators, question marks, comments and continuations need more than one
        // character to tell the answer, so they are read in full.
        default:
            break;
        }
    }
    Mark mark = SaveMark();
    // Set aside because NextToken would release it. A name that GetTokenName handed out for the
    // current token therefore stays valid across a peek.
    QVNameRef name = m_tokenName;
    m_tokenName = nullptr;
    QVParseResult result;
    {
        QVSpeculativeParse speculative;
        result = NextToken(r_type);
    }
    RestoreMark(mark);
    m_tokenName = name;
    return result;
}

QVParseResult QVScriptPoint::NextTokenSkippingLines(QVTokenType& r_type)
{
    for (;;) {
        QVParseResult result = NextToken(r_type);
        if (result != kQVParseEndOfLine) return result;
        // Ends in time, because after EndOfLine the position is at a line end, a semicolon or a
        // closing tag, and NextLine steps over at least that.
        NextLine();
    }
}

QVParseResult QVScriptPoint::NextLine()
{
    // A semicolon within quotes does not separate statements: from the start of put "a;b"; beep
    // the first one is passed and the position ends up after the second. The count begins at the
    // position, which must be outside a literal.
    bool inside_quotes = false;
    for (;;) {
        if (m_codePoint == 0) return kQVParseEndOfScript;
        // Tested before the quotes are considered, so "?>" closes the tag even within a literal.
        if (m_insideTag && m_codePoint == '?' && PeekNext() == '>') {
            m_insideTag = false;
            Advance(2);
            if (m_codePoint == '\n' || (m_codePoint == '\r' && PeekNext() == '\n'))
                ConsumeLineEnd();
            m_tokenStart = m_position;
            return kQVParseNormal;
        }
        if (m_codePoint == '"') inside_quotes = !inside_quotes;
        if (AtLineEnd()) {
            ConsumeLineEnd();
            // The line's start becomes the token start. When an indented first token is read, this
            // turns into the previous start, and an error column counted back from it stays on
            // this line.
            m_tokenStart = m_position;
            return kQVParseNormal;
        }
        bool separator = m_codePoint == ';';
        Advance(1);
        if (separator && !inside_quotes) return kQVParseNormal;
    }
}

QVParseResult QVScriptPoint::Backup()
{
    // After a token is read this returns to its start. A second call finds the position already
    // there and goes to the token before. No earlier token is kept, so two calls in a row are the
    // limit.
    const QVChar* target = m_position != m_tokenStart ? m_tokenStart : m_previousTokenStart;
    m_column = static_cast<uint16_t>(m_column - (m_position - target));
    SetPosition(target);
    // The token may have been the first one after a tag, or text before one, so the state it was
    // read in has to come back with it.
    if (m_serverScript) m_insideTag = m_tokenInsideTag;
    ClearToken();
    return kQVParseNormal;
}

void QVScriptPoint::GetErrorPosition(uint16_t* r_line, uint16_t* r_column) const
{
    *r_line = m_line;
    // Errors are placed at the previous token's start: at column 12 with that start 7 units back,
    // the answer is column 5. When the distance reaches the column or more, the previous token is
    // on an earlier line, and the answer is column 1.
    ptrdiff_t back = m_position - m_previousTokenStart;
    *r_column = back < ptrdiff_t { m_column } ? static_cast<uint16_t>(m_column - back) : 1;
}

// Keywords.

// The token lowered into native bytes, or null when it is empty or longer
// than any keyword.
const uint8_t* QVScriptPoint::GetLoweredToken()
{
    // The length limit also keeps the loop below within m_loweredToken.
    if (m_tokenLength <= 0 || static_cast<uint32_t>(m_tokenLength) > kQVKeywordMaximumLength)
        return nullptr;
    // Several tables are often tried for one token, so the bytes are kept until the token changes.
    // Each place that changes the token clears the flag.
    if (!m_loweredTokenValid) {
        const uint8_t* lowered = QVUtilNativeLowercaseTable();
        for (int32_t index = 0; index < m_tokenLength; index++) {
            QVChar unit = m_tokenText[index];
            // Every code unit becomes exactly one byte, so m_tokenLength is also the length of the
            // lowered token. The bytes have no terminator, and the lookups are given the length.
            char native
                = unit < 0x80 ? static_cast<char>(unit) : QVUnicodeCharMapToNativeLossy(unit);
            m_loweredToken[index] = lowered[static_cast<unsigned char>(native)];
        }
        m_loweredTokenValid = true;
    }
    return m_loweredToken;
}

const QVKeywordEntry* QVScriptPoint::LookupToken(uint32_t table)
{
    const uint8_t* lowered = GetLoweredToken();
    if (lowered == nullptr) return nullptr;
    return QVKeywordTableLookupLowered(table, lowered, static_cast<uint32_t>(m_tokenLength));
}

QVParseResult QVScriptPoint::LookupKeyword(uint32_t table, const QVKeywordEntry*& r_entry)
{
    // A quoted literal is never a keyword, even when its text spells one. r_entry is left alone
    // when nothing is found.
    if (m_tokenType == kQVTokenTypeQuote) return kQVParseNotFound;
    const QVKeywordEntry* entry = LookupToken(table);
    if (entry == nullptr) return kQVParseNotFound;
    r_entry = entry;
    return kQVParseNormal;
}

QVParseResult QVScriptPoint::SkipKeyword(uint32_t table, uint32_t type, uint32_t id)
{
    QVTokenType token_type;
    QVParseResult result = NextToken(token_type);
    // The end of a line or script is passed on as it is, so the caller can tell it from a token
    // that is not the keyword.
    if (result != kQVParseNormal) return result;
    switch (token_type) {
    case kQVTokenTypeOperator:
    case kQVTokenTypeMinus:
    case kQVTokenTypeOpenParenthesis:
    case kQVTokenTypeCloseParenthesis:
    case kQVTokenTypeWord: {
        const QVKeywordEntry* entry = LookupToken(table);
        // An id of 0 accepts any keyword of the type; otherwise both have to agree.
        if (entry != nullptr && entry->type == type && (id == 0 || entry->id == id))
            return kQVParseNormal;
        break;
    }
    default:
        break;
    }
    // Tokens of other types, such as numbers and literals, come here without a lookup.
    Backup();
    return kQVParseNotFound;
}

// Names and constants.

QVScriptScope* QVScriptPoint::GetScope() const
{
    // The handler's scope goes before the script's. Without either, variable lookups answer
    // NotFound.
    if (m_handler != nullptr) return m_handler;
    return m_handlerList;
}

QVParseResult QVScriptPoint::FindVariable(QVNameRef name, QVVarRef*& r_reference)
{
    QVScriptScope* scope = GetScope();
    if (scope == nullptr) return kQVParseNotFound;
    return scope->FindVariable(name, r_reference);
}

QVParseResult QVScriptPoint::FindOrCreateVariable(
    QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference)
{
    // A variable that already exists is used as it is, and initial_value is then ignored.
    if (FindVariable(name, r_reference) == kQVParseNormal) return kQVParseNormal;
    QVScriptScope* scope = GetScope();
    if (scope == nullptr) return kQVParseNotFound;
    return scope->DeclareVariable(name, initial_value, QVVariableOrigin::kImplicit, r_reference);
}

QVParseResult QVScriptPoint::FindOrCreateUnsetVariable(QVNameRef name, QVVarRef*& r_reference)
{
    return FindOrCreateVariable(name, nullptr, r_reference);
}

const QVBuiltinConstant* QVScriptPoint::LookupBuiltinConstant()
{
    const uint8_t* lowered = m_tokenType == kQVTokenTypeQuote ? nullptr : GetLoweredToken();
    if (lowered == nullptr) return nullptr;
    return QVBuiltinConstantLookupLowered(lowered, static_cast<uint32_t>(m_tokenLength));
}

// The string is the constant's own, given by pointer and length without a copy; both results stay
// untouched on a false answer.
bool QVScriptPoint::LookupConstantValue(const char*& r_string, uint32_t& r_length)
{
    const QVBuiltinConstant* constant = LookupBuiltinConstant();
    if (constant == nullptr) return false;
    r_string = constant->string;
    r_length = constant->length;
    return true;
}

QVParseResult QVScriptPoint::ParseConstant(QVExpression*& r_expression)
{
    if (m_tokenType == kQVTokenTypeQuote) return kQVParseNotFound;
    // The handler's constants are tried first, so one of them hides a built-in constant of the
    // same name. Without a handler only the built-in ones are found.
    if (m_handler != nullptr) {
        QVExpression* node = nullptr;
        if (m_handler->FindConstant(GetTokenName(), node) == kQVParseNormal) {
            node->InitPoint(*this);
            r_expression = node;
            return kQVParseNormal;
        }
    }
    const QVBuiltinConstant* constant = LookupBuiltinConstant();
    if (constant == nullptr) return kQVParseNotFound;
    QVStringRef value = nullptr;
    if (!QVStringCreateWithNativeChars(constant->string, constant->length, &value)) {
        // Failing to make the string or the node is answered like an unknown constant, and the
        // caller goes on as if the token were no constant.
        QVErrorReset();
        return kQVParseNotFound;
    }
    auto* node = new (std::nothrow) QVConstantLiteral(value, constant->number);
    // Our own reference is given up whether or not the node could be made.
    QVValueRelease(value);
    if (node == nullptr) return kQVParseNotFound;
    node->InitPoint(*this);
    r_expression = node;
    return kQVParseNormal;
}

bool QVUtilIsSingleToken(QVStringRef string)
{
    QVSpeculativeParse tentative;
    QVScriptPoint point(string);
    QVTokenType type = kQVTokenTypeNone;
    if (point.NextToken(type) != kQVParseNormal) return false;
    // The token must cover the whole string, so spaces around it or a second token give false: "a
    // b" has a token of 1 against a length of 3. A quoted literal fails as well, because its
    // length leaves out the quotes. An empty string has no token and already failed above.
    return point.GetTokenLength() >= 0
        && static_cast<uint32_t>(point.GetTokenLength()) == QVStringGetLength(string);
}
