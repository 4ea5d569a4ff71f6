// The numbers of the script errors that the tokenizer, the expression parser
// and the node bases record. The engine has no texts for them: a number, a
// position and a hint are all an error line carries.
#pragma once

#include <stdint.h>

enum : uint32_t {
    // Expressions.
    kQVParseErrorChunk = 109, // a chunk expression does not parse
    kQVParseErrorFunction = 110, // a built-in function gives no node or does not parse
    kQVParseErrorOperatorWithoutOperand = 112, // an operator where an operand is expected
    kQVParseErrorMisplacedUnaryOperator = 113, // "not" and kin where an operator is expected
    kQVParseErrorMissingOperand = 114, // the expression ends where an operand is expected
    kQVParseErrorNothingBeforeOperator = 115, // a binary operator with nothing before it
    kQVParseErrorUnclosedParenthesis = 116, // the expression ends inside parentheses
    kQVParseErrorBadOperand = 117, // a token that cannot begin an operand
    kQVParseErrorBadNumber = 118, // a number that does not convert; an undeclared variable
    kQVParseErrorBadContinuation = 119, // a token inside parentheses that cannot continue
    kQVParseErrorBadProperty = 297, // a property word that does not parse as a property

    // Operand and parameter readers.
    kQVParseErrorBadOperandExpression = 122,
    kQVParseErrorMissingOf = 123,
    kQVParseErrorMissingOpenParenthesis = 124,
    kQVParseErrorOperandListEnd = 125, // more than seven operands, or no ")"
    kQVParseErrorMissingComma = 126,
    kQVParseErrorParameterlessOperands = 141,
    kQVParseErrorFunctionCallParameters = 143,
    kQVParseErrorParameter = 265,

    // Tokens.
    kQVParseErrorUnterminatedComment = 267,
    kQVParseErrorUnterminatedLiteral = 268,

    // Statement clauses.
    kQVParseErrorObjectList = 391,
    kQVParseErrorDelay = 392,
    kQVParseErrorModifierKey = 393,
    kQVParseErrorCommandParameter = 394,
    kQVParseErrorCommandParameters = 395,
    kQVParseErrorParameterSeparator = 396,
    kQVParseErrorMissingModifierKey = 397,
    kQVParseErrorObjectListSeparator = 398,
    kQVParseErrorParameterToken = 399,

    // Variable keys.
    kQVParseErrorBadKey = 442, // a key that does not parse, or a 256th key
    kQVParseErrorMissingKeyBracket = 443,

    // A node whose parse or evaluation this build does not have yet records
    // this number (with the word as hint when it parses), so that a script
    // fails visibly instead of appearing to work. It is above every number
    // the language uses.
    kQVScriptErrorNotImplemented = 1000,

    // Execution.
    kQVExecErrorCommaLeft = 118,
    kQVExecErrorCommaRight = 119,
    kQVExecErrorFunctionCall = 219,
};
