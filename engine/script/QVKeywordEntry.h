// The vocabulary's building blocks: a keyword entry, the numbers of the 34
// keyword tables, the entry types of the statement, handler and factor tables,
// and the character classes that double as token types.
#pragma once

#include <stdint.h>

// One word of a keyword table: the word (lower case, native characters), what
// it is in its table and which one it is. Synonyms share an id.
struct QVKeywordEntry {
    const char* name;
    uint32_t type;
    uint32_t id;
};

// The keyword tables, by number.
enum QVKeywordTableId : uint32_t {
    kQVKeywordTableSocket = 0,
    kQVKeywordTableAppleEvent = 1,
    kQVKeywordTableDialog = 2,
    kQVKeywordTableStatement = 3,
    kQVKeywordTableDateFormat = 4,
    kQVKeywordTableEncryption = 5,
    kQVKeywordTableExit = 6,
    kQVKeywordTableImportExport = 7,
    kQVKeywordTableFactor = 8,
    kQVKeywordTableFindMode = 9,
    kQVKeywordTableFlip = 10,
    kQVKeywordTableGo = 11,
    kQVKeywordTableHandler = 12,
    kQVKeywordTableLayer = 13,
    kQVKeywordTableLock = 14,
    kQVKeywordTableMark = 15,
    kQVKeywordTableOpenMode = 16,
    kQVKeywordTableSendOption = 17,
    kQVKeywordTableResource = 18,
    kQVKeywordTablePlay = 19,
    kQVKeywordTableRecord = 20,
    kQVKeywordTableRepeat = 21,
    kQVKeywordTableReset = 22,
    kQVKeywordTableShow = 23,
    kQVKeywordTableSort = 24,
    kQVKeywordTableVerification = 25,
    kQVKeywordTableStart = 26,
    kQVKeywordTableOption = 27,
    kQVKeywordTableThereIs = 28,
    kQVKeywordTableTool = 29,
    kQVKeywordTableUnit = 30,
    kQVKeywordTableTypeWord = 31,
    kQVKeywordTableVisualEffect = 32,
    kQVKeywordTableServer = 33,
    kQVKeywordTableCount = 34,
};

// Entry types of the statement table.
enum : uint32_t {
    kQVStatementTypeStatement = 4,
    kQVStatementTypeCase = 5,
    kQVStatementTypeCatch = 6,
    kQVStatementTypeDefault = 7,
    kQVStatementTypeThen = 8,
    kQVStatementTypeElse = 9,
    kQVStatementTypeEnd = 10,
    kQVStatementTypeFinally = 14,
};

// Entry types of the handler table: a handler word, whose id is the
// handler's kind, or a declaration word, whose id is a statement id.
enum : uint32_t {
    kQVHandlerTypeHandler = 3,
    kQVHandlerTypeDeclaration = 29,
};

// Entry types of the factor table.
enum : uint32_t {
    kQVFactorTypeThe = 12,
    kQVFactorTypeChunk = 13,
    kQVFactorTypeFunction = 15,
    kQVFactorTypeUnaryOperator = 17,
    kQVFactorTypeBinaryOperator = 18,
    kQVFactorTypePlusMinus = 19,
    kQVFactorTypeOpenParenthesis = 20,
    kQVFactorTypeCloseParenthesis = 21,
    kQVFactorTypeProperty = 22,
    kQVFactorTypePreposition = 23,
    kQVFactorTypeOf = 24,
    kQVFactorTypeIn = 25,
    kQVFactorTypeTo = 26,
    kQVFactorTypeFrom = 27,
    kQVFactorTypePlural = 28,
};

// Character classes. A token's type is the class of its first character,
// except that a word may also begin with an unclassified letter and that
// server-script text outside tags has a type of its own.
enum QVTokenType : uint32_t {
    kQVTokenTypeNone = 0,
    kQVTokenTypeEndOfScript = 2,
    kQVTokenTypeLineEnd = 3,
    kQVTokenTypeSpace = 4,
    kQVTokenTypeComment = 5,
    kQVTokenTypeOperator = 6,
    kQVTokenTypeMinus = 7,
    kQVTokenTypeNumber = 8,
    kQVTokenTypeOpenParenthesis = 9,
    kQVTokenTypeCloseParenthesis = 10,
    kQVTokenTypeOpenBracket = 11,
    kQVTokenTypeCloseBracket = 12,
    kQVTokenTypeComma = 13,
    kQVTokenTypeSemicolon = 14,
    kQVTokenTypeWord = 15,
    kQVTokenTypeContinuation = 16,
    kQVTokenTypeQuote = 17,
    kQVTokenTypeOpenBrace = 18,
    kQVTokenTypeCloseBrace = 19,
    kQVTokenTypeServerText = 20,
    kQVTokenTypeQuestion = 21,
};

// What the tokenizer and every parse operation answer. Parse operations give
// Error or Normal; keyword, variable and constant lookups give Normal or
// NotFound; an operator whose parse read its own right side gives Postfix.
enum QVParseResult : int32_t {
    kQVParseError = 0,
    kQVParseNormal = 1,
    kQVParseEndOfLine = 2,
    kQVParseEndOfScript = 3,
    kQVParseNotFound = 4,
    kQVParsePostfix = 5,
};

// Whether a parse step succeeded: a result of Normal, or true from a reader
// that answers a bool.
inline bool QVParseSucceeded(QVParseResult result)
{
    return result == kQVParseNormal;
}
inline bool QVParseSucceeded(bool succeeded)
{
    return succeeded;
}

// Evaluates a parse step once and returns the parse error from the calling
// parser unless the step succeeded (the step has recorded its error), so
// each step of a grammar rule takes one line.
#define QV_TRY_PARSE(step)                                                                         \
    do {                                                                                           \
        if (!QVParseSucceeded(step)) return kQVParseError;                                         \
    } while (false)
