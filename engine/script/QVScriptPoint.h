// The script point: the tokenizer through which every parser reads script
// text. It keeps a private UTF-16 copy of the text, hands out one token at a
// time, skips spaces, comments and line continuations, counts lines and
// columns for error positions, can step back over the last token, and looks
// tokens up in the keyword tables. It also carries what a parse needs to know
// about its surroundings: the object whose script is read, the handler list
// being built and the handler being parsed.
//
// The language is line oriented: a line end and ";" both end a statement and
// the tokenizer reports both as the end of a line without consuming it; the
// caller moves on with NextLine.
#pragma once

#include "QVKeywordEntry.h"
#include "QVKeywordTables.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <initializer_list>

// What an expression parse takes in. Without options it reaches over every
// operator that follows, and a comma outside parentheses ends it.
enum QVExpressionOptions : uint8_t {
    kQVExpressionWhole = 0,
    // Only the first factor: an operand with its unary operators and
    // parentheses.
    kQVExpressionSingleFactor = 1 << 0,
    // A comma outside parentheses joins the operands into a comma list.
    kQVExpressionCommaList = 1 << 1,
};

class QVScriptPoint {
public:
    // Over a string with no object, handler list or handler; line and column 0.
    explicit QVScriptPoint(QVStringRef text);
    // The handler list compiler's form: line and column start at 1.
    QVScriptPoint(QVObject* object, QVScriptHandlerList* handler_list, QVStringRef text);
    // Object, handler list and handler taken from the context; line and column 0.
    QVScriptPoint(QVExecContext& context, QVStringRef text);
    // The same over an empty text.
    explicit QVScriptPoint(QVExecContext& context);
    // Shares the text and copies every field except the token name, which
    // starts empty again, and the token type, which starts at 0.
    QVScriptPoint(const QVScriptPoint& other);
    QVScriptPoint& operator=(const QVScriptPoint&) = delete;
    ~QVScriptPoint();

    // Makes this point an exact copy of the other's state, token and token
    // name included; parsers save a copy to try a reading and come back.
    void CopyState(const QVScriptPoint& other);

    // Reading. NextToken answers Normal with the token's type, EndOfLine at a
    // line end or ";" (nothing consumed), EndOfScript at the end, or Error
    // when a comment or a quoted literal is not closed (the error is recorded).
    QVParseResult NextToken(QVTokenType& r_type);
    // What NextToken would answer, without moving and without recording
    // errors: whatever is wrong there is reported when it is read.
    QVParseResult PeekToken(QVTokenType& r_type);
    // NextToken, moving over line ends until something else comes.
    QVParseResult NextTokenSkippingLines(QVTokenType& r_type);
    // Moves past the next line end or ";" outside quotes: Normal, or
    // EndOfScript when the text ends first.
    QVParseResult NextLine();
    // Steps back so that the last token is read again; a second backup in a
    // row goes back to the token before it. The token text becomes empty.
    QVParseResult Backup();
    // Reads a token and keeps it when it is an entry of the table with that
    // type (and that id, unless the id is 0): Normal. A token that is no such
    // entry is put back: NotFound. Anything but a token is answered as is.
    QVParseResult SkipKeyword(uint32_t table, uint32_t type, uint32_t id);
    // Looks the current token up: Normal with the entry, or NotFound (also for
    // quoted literals and empty tokens).
    QVParseResult LookupKeyword(uint32_t table, const QVKeywordEntry*& r_entry);

    // The token's text as a name, made on first request and kept until the
    // next token (borrowed); the empty name when there is no text.
    QVNameRef GetTokenName();
    // The string of that name (borrowed).
    QVStringRef GetTokenString();
    // True when the token's text equals the string ignoring case and form.
    bool TokenIs(const char* text);
    // The small reads the statements' grammars are made of: each reads the
    // next token and keeps it when it is a word of the list (TokenIs) or a
    // token of the type; otherwise it is put back. Nothing is kept at the end
    // of a line.
    bool SkipWord(std::initializer_list<const char*> words);
    bool SkipWord(const char* word) { return SkipWord({ word }); }
    bool SkipToken(QVTokenType token_type);
    // True at the end of the line or of the script.
    bool AtStatementEnd();
    // A whole expression; on failure what it made is deleted and the
    // expression is null.
    bool ParseWholeExpression(QVExpression*& r_expression);
    // Empties the token's text and name.
    void ClearToken();

    static uint32_t ClassifyChar(QVCodepoint codepoint);
    static bool IsIdentifierChar(QVCodepoint codepoint, bool first);

    // Low-level moves.
    void Advance(uint32_t codepoints);
    QVCodepoint PeekNext() const;
    QVCodepoint Peek(uint32_t codepoints) const;
    void SetPosition(const QVChar* position);
    QVCodepoint GetCodePoint() const { return m_codePoint; }

    // Names and constants at parse time. They ask the handler being parsed,
    // else the handler list; with neither they find nothing.
    QVParseResult FindVariable(QVNameRef name, QVVarRef*& r_reference);
    QVParseResult FindOrCreateVariable(
        QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference);
    QVParseResult FindOrCreateUnsetVariable(QVNameRef name, QVVarRef*& r_reference);
    // The built-in constant named by the current token: true with its string
    // (borrowed constant text, which may hold a zero byte) and length.
    bool LookupConstantValue(const char*& r_string, uint32_t& r_length);
    // A constant node for the current token: a constant of the handler or
    // the script inside a handler, else a built-in constant. NotFound when
    // nothing matched and for quoted literals.
    QVParseResult ParseConstant(QVExpression*& r_expression);

    // The expression parser (QVExpressionParser.cpp). On Error the partial
    // tree is left in r_root for the caller to delete.
    QVParseResult ParseExpression(QVExpressionOptions options, QVExpression*& r_root);
    void AttachFactor(QVExpression* node, QVExpression*& x_current, QVExpression*& x_root);
    QVParseResult InsertOperator(
        QVExpression* node, QVExpression*& x_current, QVExpression*& x_root);

    // Where an error found at the current token is reported: the line, and
    // the column where the token before the current one began (at least 1).
    void GetErrorPosition(uint16_t* r_line, uint16_t* r_column) const;

    // Accessors.
    QVObject* GetObject() const { return m_object; }
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    QVScriptHandler* GetHandler() const { return m_handler; }
    void SetHandler(QVScriptHandler* handler) { m_handler = handler; }
    // Where names are declared and looked up: the handler being parsed, or
    // at script level the handler list; null without either.
    QVScriptScope* GetScope() const;
    uint16_t GetLine() const { return m_line; }
    void SetLine(uint16_t line) { m_line = line; }
    uint16_t GetColumn() const { return m_column; }
    QVTokenType GetTokenType() const { return m_tokenType; }
    const QVChar* GetTokenText() const { return m_tokenText; }
    int32_t GetTokenLength() const { return m_tokenLength; }
    bool GetEscapes() const { return m_escapes; }
    void SetEscapes(bool escapes) { m_escapes = escapes; }
    // Server-script mode: text outside script tags becomes tokens of its own.
    // Nothing in the engine turns it on; it exists for embeddings.
    bool GetServerScript() const { return m_serverScript; }
    void SetServerScript(bool server_script) { m_serverScript = server_script; }
    const QVChar* GetPosition() const { return m_position; }
    const QVChar* GetTextStart() const;
    uint32_t GetTextLength() const { return m_textLength; }

    // A saved position with its token, to come back to after looking ahead.
    // The token's name is made again on request after a restore.
    struct Mark {
        const QVChar* position;
        const QVChar* tokenStart;
        const QVChar* previousTokenStart;
        const QVChar* tokenText;
        int32_t tokenLength;
        QVTokenType tokenType;
        uint16_t line;
        uint16_t column;
        bool insideTag;
        bool tokenInsideTag;
    };
    Mark SaveMark() const;
    void RestoreMark(const Mark& mark);

    // Expressions nest inside one another (operands of functions, keys,
    // parentheses) at most this deep; deeper text is a parse error rather
    // than a risk to the stack.
    static constexpr uint16_t kMaximumNesting = 256;
    uint16_t GetNesting() const { return m_nesting; }
    void SetNesting(uint16_t nesting) { m_nesting = nesting; }

private:
    void Initialize(QVStringRef text);
    void DecodeCodePoint();
    void StepOver(uint32_t code_units);
    void ConsumeLineEnd();
    bool AtLineEnd() const;
    QVParseResult SkipToLineEnd();
    QVParseResult SkipBlockComment();
    QVParseResult SkipContinuation();
    QVParseResult SkipServerText(QVTokenType& r_type);
    void ReadWord();
    void ReadNumber();
    void ReadOperator();
    QVParseResult ReadQuotedLiteral();
    uint32_t TokenClass() const;
    const uint8_t* GetLoweredToken();
    const QVKeywordEntry* LookupToken(uint32_t table);
    const QVBuiltinConstant* LookupBuiltinConstant();

    QVDataRef m_text { nullptr };
    uint32_t m_textLength { 0 };
    QVObject* m_object { nullptr };
    QVScriptHandlerList* m_handlerList { nullptr };
    QVScriptHandler* m_handler { nullptr };
    const QVChar* m_position { nullptr };
    const QVChar* m_tokenStart { nullptr };
    const QVChar* m_previousTokenStart { nullptr };
    const QVChar* m_end { nullptr };
    const QVChar* m_tokenText { nullptr };
    int32_t m_tokenLength { 0 };
    QVNameRef m_tokenName { nullptr }; // null stands for the empty name
    uint16_t m_line { 0 };
    uint16_t m_column { 0 };
    bool m_escapes { false };
    QVTokenType m_tokenType { kQVTokenTypeNone };
    QVCodepoint m_codePoint { 0 };
    uint8_t m_codePointWidth { 1 };
    bool m_serverScript { false };
    bool m_insideTag { false };
    bool m_tokenInsideTag { false };
    uint16_t m_nesting { 0 }; // expressions being parsed inside one another
    // The token as lowered native bytes, made once for all the tables a
    // parser looks it up in.
    bool m_loweredTokenValid { false };
    uint8_t m_loweredToken[kQVKeywordMaximumLength];
};

// True when the script tokenizer reads the whole string as exactly one token
// (an unclosed quote or comment records no error: the reading is tentative).
bool QVUtilIsSingleToken(QVStringRef string);
