// The numbers of the script errors that the tokenizer, the expression parser,
// the node bases and the built-in functions record. The engine has no texts
// for them: a number, a position and a hint are all an error line carries.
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
    // Statements or expressions nested deeper than the parser accepts (an
    // expression's own nesting limit, QVScriptPoint::kMaximumNesting, or a
    // depth that would exhaust the native stack), recorded before the bad
    // operand where the parser stopped so that the list says why; and an
    // evaluation or a run of nested statements that has come that deep. Like
    // 1000, above the language's numbers.
    kQVParseErrorTooDeep = 1001,
    kQVExecErrorTooDeep = 1002,
    // A handler call, a send or a do deeper than "recursionlimit" allows.
    kQVExecErrorRecursionLimit = 2,

    // Execution.
    kQVExecErrorOutOfMemory = 1, // a value could not be made or grow: memory ran out
    kQVExecErrorCommaLeft = 118,
    kQVExecErrorCommaRight = 119,
    kQVExecErrorFunctionCall = 219,
    kQVExecErrorStatisticsParameter = 220, // a statistics parameter that is no number
};

// Built-in functions: the parse error of each function's own form, and the
// execution error when its operand (or a statistics function's parameter)
// does not evaluate as the function needs. Functions that share one parse
// share its number; each is named after the first function, by id, that
// reports it.
enum : uint32_t {
    kQVParseErrorAbs = 3,
    kQVParseErrorAcos = 5,
    kQVParseErrorAliasReference = 9,
    kQVParseErrorAsin = 18,
    kQVParseErrorAtan = 23,
    kQVParseErrorArithmeticMean = 24,
    kQVParseErrorBase64Decode = 25,
    kQVParseErrorBase64Encode = 26,
    kQVParseErrorCharToNum = 31,
    kQVParseErrorCompress = 54,
    kQVParseErrorCos = 64,
    kQVParseErrorDecompress = 74,
    kQVParseErrorEncrypt = 96,
    kQVParseErrorExp10 = 99,
    kQVParseErrorExp1 = 100,
    kQVParseErrorExp2 = 101,
    kQVParseErrorExp = 120,
    kQVParseErrorExtents = 121,
    kQVParseErrorFlushEvents = 135,
    kQVParseErrorFontSizes = 138,
    kQVParseErrorGlobalLoc = 149,
    kQVParseErrorHasMemory = 177,
    kQVParseErrorHostAddress = 180,
    kQVParseErrorHostAddressToName = 181,
    kQVParseErrorIsNumber = 207,
    kQVParseErrorIsoToMac = 208,
    kQVParseErrorLength = 213,
    kQVParseErrorLn1 = 214,
    kQVParseErrorLn = 215,
    kQVParseErrorLocalLoc = 221,
    kQVParseErrorLog10 = 224,
    kQVParseErrorLog2 = 225,
    kQVParseErrorLongFilePath = 226,
    kQVParseErrorMacToIso = 227,
    kQVParseErrorMax = 239,
    kQVParseErrorMd5Digest = 241,
    kQVParseErrorMedian = 243,
    kQVParseErrorMerge = 244,
    kQVParseErrorMin = 245,
    kQVParseErrorNumToChar = 257,
    kQVParseErrorParam = 266,
    kQVParseErrorPeerAddress = 271,
    kQVParseErrorRandom = 304,
    kQVParseErrorDeleteRegistry = 376,
    kQVParseErrorShell = 377,
    kQVParseErrorShortFilePath = 378,
    kQVParseErrorSin = 382,
    kQVParseErrorSpecialFolderPath = 386,
    kQVParseErrorSqrt = 387,
    kQVParseErrorSampleStandardDeviation = 400,
    kQVParseErrorSum = 408,
    kQVParseErrorTan = 415,
    kQVParseErrorToLower = 420,
    kQVParseErrorToUpper = 422,
    kQVParseErrorTranspose = 423,
    kQVParseErrorTrunc = 424,
    kQVParseErrorUrlDecode = 437,
    kQVParseErrorUrlEncode = 438,
    kQVParseErrorUrlStatus = 439,
    kQVParseErrorNumToByte = 474,
    kQVParseErrorByteToNum = 475,
    kQVParseErrorArrayDecode = 476,
    kQVParseErrorRandomBytes = 497,
    kQVParseErrorSha1Digest = 498,
    kQVParseErrorGeometricMean = 526,
    kQVParseErrorHarmonicMean = 527,
    kQVParseErrorPopulationStandardDeviation = 528,
    kQVParseErrorPopulationVariance = 529,
    kQVParseErrorSampleVariance = 530,
    kQVParseErrorBidiDirection = 552,
    kQVParseErrorFloor = 553,
    kQVParseErrorCeil = 554,
    kQVParseErrorFontLanguage = 583,

    kQVExecErrorAbs = 3,
    kQVExecErrorAcos = 6,
    kQVExecErrorAliasReference = 13,
    kQVExecErrorAsin = 26,
    kQVExecErrorAtan = 34,
    kQVExecErrorArithmeticMean = 36,
    kQVExecErrorBase64Decode = 37,
    kQVExecErrorBase64Encode = 38,
    kQVExecErrorCharToNum = 59,
    kQVExecErrorCompress = 114,
    kQVExecErrorCos = 129,
    kQVExecErrorDecompress = 140,
    kQVExecErrorEncrypt = 180,
    kQVExecErrorExp10 = 182,
    kQVExecErrorExp1 = 184,
    kQVExecErrorExp2 = 186,
    kQVExecErrorExp = 195,
    kQVExecErrorExtents = 197,
    kQVExecErrorFlushEvents = 212,
    kQVExecErrorFontSizes = 215,
    kQVExecErrorGlobalLoc = 225,
    kQVExecErrorHasMemory = 244,
    kQVExecErrorHostAddress = 247,
    kQVExecErrorHostAddressToName = 248,
    kQVExecErrorIsNumber = 273,
    kQVExecErrorIsoToMac = 274,
    kQVExecErrorLength = 281,
    kQVExecErrorLn1 = 284,
    kQVExecErrorLn = 286,
    kQVExecErrorLocalLoc = 290,
    kQVExecErrorLog10 = 291,
    kQVExecErrorLog2 = 293,
    kQVExecErrorLongFilePath = 295,
    kQVExecErrorMacToIso = 296,
    kQVExecErrorMax = 306,
    kQVExecErrorMd5Digest = 308,
    kQVExecErrorMedian = 309,
    kQVExecErrorMerge = 310,
    kQVExecErrorMin = 316,
    kQVExecErrorNumToChar = 341,
    kQVExecErrorParam = 381,
    kQVExecErrorRandom = 469,
    kQVExecErrorDeleteRegistry = 537,
    kQVExecErrorShell = 540,
    kQVExecErrorShortFilePath = 542,
    kQVExecErrorSin = 548,
    kQVExecErrorSpecialFolderPath = 553,
    kQVExecErrorSqrt = 554,
    kQVExecErrorSampleStandardDeviation = 574,
    kQVExecErrorSum = 584,
    kQVExecErrorTan = 588,
    kQVExecErrorToLower = 597,
    kQVExecErrorToUpper = 599,
    kQVExecErrorTranspose = 600,
    kQVExecErrorTrunc = 602,
    kQVExecErrorUrlDecode = 614,
    kQVExecErrorUrlEncode = 615,
    kQVExecErrorUrlStatus = 616,
    kQVExecErrorByteToNum = 667,
    kQVExecErrorNumToByte = 668,
    kQVExecErrorArrayDecode = 671,
    kQVExecErrorRandomBytes = 717,
    kQVExecErrorSha1Digest = 718,
    kQVExecErrorGeometricMean = 791,
    kQVExecErrorHarmonicMean = 792,
    kQVExecErrorPopulationStandardDeviation = 793,
    kQVExecErrorPopulationVariance = 794,
    kQVExecErrorSampleVariance = 795,
    kQVExecErrorBidiDirection = 844,
    kQVExecErrorFloor = 860,
    kQVExecErrorCeil = 861,
    kQVExecErrorFontLanguage = 908,
};

// The functions with a syntax of their own.
enum : uint32_t {
    kQVParseErrorChunkOperand = 142, // "exists" and kin: the object chunk does not parse
    kQVParseErrorTheMe = 242, // "me" after "the"
    kQVParseErrorValue = 440, // the text expression of "value"
    kQVParseErrorValueObject = 441, // the object chunk of "value"
    kQVExecErrorValueText = 617,
    kQVExecErrorValueObject = 619,

    // The forms of a fixed number of operands.
    kQVParseErrorAnnuity = 10,
    kQVParseErrorAtan2 = 22,
    kQVParseErrorBaseConvert = 27,
    kQVParseErrorCompound = 55,
    kQVParseErrorMatrixMultiply = 238,
    kQVParseErrorOffset = 258,
    kQVParseErrorReplaceText = 342,
    kQVParseErrorRound = 354,
    kQVParseErrorUniDecode = 432,
    kQVParseErrorArrayEncode = 477,
    kQVParseErrorTextDecode = 542,
    kQVParseErrorTextEncode = 543,
    kQVParseErrorNormalizeText = 544,
    kQVParseErrorCodepointProperty = 545,
    kQVParseErrorVectorDotProduct = 572,
    kQVParseErrorMessageDigest = 578,
};
