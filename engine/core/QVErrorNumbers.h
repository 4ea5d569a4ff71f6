// The numbers of the errors that the parser records in the parse-error list
// and that the engine records in the execution-error list, each named once.
// The two lists number apart, so a parse error and an execution error may
// share a number. The engine has no texts for them: a number, a position and
// a hint are all an error line carries. A number may be recorded by several
// statements or objects; its name says what went wrong, and the comment
// where the name alone does not.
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
    // Visual effects: a second direction, a name, sound or word that does
    // not parse, a "with" parameter without a name or a value.
    kQVParseErrorVisualDirection = 444,
    kQVParseErrorVisualEffect = 448,
    kQVParseErrorVisualParameter = 471,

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
    kQVExecErrorFailed = 1, // memory ran out, or an operation failed with no number of its own
    kQVExecErrorConcatenateLeft = 118,
    kQVExecErrorConcatenateRight = 119,
    kQVExecErrorFunctionCall = 219,
    // An argument of a call, or a statistics parameter, that is no number.
    kQVExecErrorFunctionArgument = 220,

    // Built-in functions: the parse error of each function's own form, and the
    // execution error when its operand (or a statistics function's parameter)
    // does not evaluate as the function needs. Functions that share one parse
    // share its number; each is named after the first function, by id, that
    // reports it.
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
    // A visual effect's name, sound or parameter that does not evaluate.
    kQVExecErrorVisualEffect = 623,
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

    // The functions with a syntax of their own.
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

    // Parse errors of statements and expressions, by where they are found.
    // Arithmetic Statements.
    kQVParseErrorCombineVariable = 14,
    kQVParseErrorCombineWith = 15,
    kQVParseErrorCombineDelimiter = 16,
    kQVParseErrorCombineSet = 523,

    // Array Library.
    kQVParseErrorKeysOperand = 209,

    // Array Set Statements.
    kQVParseErrorArraySetSymmetric = 579,
    kQVParseErrorArraySetRecursively = 580,
    kQVParseErrorArraySetNoTarget = 581,

    // Chunk.
    kQVParseErrorBadPartStart = 34,
    kQVParseErrorSecondSource = 35,
    kQVParseErrorSourceFactor = 36,
    kQVParseErrorUnitOrder = 37,
    kQVParseErrorPreposition = 38,
    kQVParseErrorRangeForm = 39,
    kQVParseErrorChunkEnd = 41,
    kQVParseErrorRangeEnd = 42,
    kQVParseErrorPartStart = 43,
    kQVParseErrorDestinationName = 44,
    kQVParseErrorTargetChunk = 290,

    // Clipboard Statements.
    kQVParseErrorClipboardDestination = 63,

    // Control Statements.
    kQVParseErrorExitWord = 97,
    kQVParseErrorExitTo = 98,
    kQVParseErrorIfCondition = 184,
    kQVParseErrorIfLine = 185,
    kQVParseErrorIfStatement = 186,
    kQVParseErrorIfTokenizer = 187,
    kQVParseErrorIfToken = 188,
    kQVParseErrorIfNoThen = 189,
    kQVParseErrorIfEnd = 190,
    kQVParseErrorVariableName = 219,
    kQVParseErrorNextNothing = 255,
    kQVParseErrorNextWord = 256,
    kQVParseErrorControlPass = 269,
    kQVParseErrorRepeatStatement = 319,
    kQVParseErrorRepeatHeader = 320,
    kQVParseErrorRepeatBareLine = 321,
    kQVParseErrorRepeatTokenizer = 322,
    kQVParseErrorRepeatLine = 323,
    kQVParseErrorRepeatBlockWord = 325,
    kQVParseErrorRepeatEndOfScript = 326,
    kQVParseErrorRepeatWithEnd = 327,
    kQVParseErrorRepeatWithStart = 328,
    kQVParseErrorRepeatVariable = 330,
    kQVParseErrorRepeatEnd = 331,
    kQVParseErrorRepeatAfterVariable = 332,
    kQVParseErrorRepeatIn = 333,
    kQVParseErrorRepeatToken = 334,
    kQVParseErrorRepeatEquals = 335,
    kQVParseErrorRepeatTo = 336,
    kQVParseErrorRepeatDown = 337,
    kQVParseErrorRepeatWith = 338,
    kQVParseErrorRepeatEndRepeat = 339,
    kQVParseErrorControlCase = 409,
    kQVParseErrorSwitchValue = 410,
    kQVParseErrorSwitchStatement = 411,
    kQVParseErrorSwitchTokenizer = 412,
    kQVParseErrorSwitchToken = 413,
    kQVParseErrorSwitchEnd = 414,
    kQVParseErrorThrow = 419,
    kQVParseErrorTryStatement = 425,
    kQVParseErrorTryTokenizer = 426,
    kQVParseErrorTryToken = 427,
    kQVParseErrorTryEnd = 428,
    kQVParseErrorPrivatePass = 472,

    // Convert Statement.
    kQVParseErrorConvertAnd = 58,
    kQVParseErrorConvertSource = 59,
    kQVParseErrorConvertNoFormat = 60,
    kQVParseErrorConvertNotFormat = 61,
    kQVParseErrorConvertTo = 62,

    // Declaration Statements.
    kQVParseErrorConstantEquals = 57,
    kQVParseErrorGlobalName = 148,
    kQVParseErrorLocalDeclared = 220,
    kQVParseErrorGlobalVisible = 555,

    // Delete Statement.
    kQVParseErrorDeleteVariable = 78,

    // Dialog Statements.
    kQVParseErrorSetupMissing = 11,
    kQVParseErrorAnswerOperand = 12,
    kQVParseErrorDialogTitle = 13,
    kQVParseErrorAskPrompt = 19,
    kQVParseErrorAskOperand = 20,

    // Environment Statements.
    kQVParseErrorChooseTool = 32,
    kQVParseErrorChooseResetNothing = 33,
    kQVParseErrorEditOf = 93,
    kQVParseErrorEditProperty = 94,
    kQVParseErrorEditObject = 95,
    kQVParseErrorResetWord = 349,
    kQVParseErrorEditAt = 536,
    kQVParseErrorEnvironmentAssert = 538,

    // File Statements.
    kQVParseErrorCloseObject = 50,
    kQVParseErrorCloseName = 51,
    kQVParseErrorCloseNoToken = 52,
    kQVParseErrorKillName = 210,
    kQVParseErrorKillProcess = 211,
    kQVParseErrorCallback = 259,
    kQVParseErrorOpenMode = 260,
    kQVParseErrorOpenName = 261,
    kQVParseErrorOpenGo = 262,
    kQVParseErrorOpenForToken = 263,
    kQVParseErrorOpenNoToken = 264,
    kQVParseErrorReadPosition = 305,
    kQVParseErrorReadAmount = 306,
    kQVParseErrorReadMessage = 307,
    kQVParseErrorReadName = 308,
    kQVParseErrorReadTarget = 309,
    kQVParseErrorReadCondition = 310,
    kQVParseErrorReadFrom = 311,
    kQVParseErrorReadConditionWord = 312,
    kQVParseErrorReadNoTarget = 313,
    kQVParseErrorSeekMode = 357,
    kQVParseErrorSeekName = 358,
    kQVParseErrorSeekFile = 359,
    kQVParseErrorSeekPosition = 360,
    kQVParseErrorSeekIn = 361,
    kQVParseErrorSeekNoToken = 362,
    kQVParseErrorSeekNoFileToken = 363,
    kQVParseErrorTimeoutExpression = 449,
    kQVParseErrorWritePosition = 453,
    kQVParseErrorWriteData = 454,
    kQVParseErrorWriteName = 455,
    kQVParseErrorWriteTarget = 456,
    kQVParseErrorWriteTo = 457,
    kQVParseErrorWriteNoTarget = 458,
    kQVParseErrorOpenEncoding = 546,
    kQVParseErrorOpenEncodingBinary = 547,
    kQVParseErrorOpenHost = 550,
    kQVParseErrorOpenForHost = 551,
    kQVParseErrorOpenFrom = 577,

    // File System Statements.
    kQVParseErrorCreateAliasTarget = 66,
    kQVParseErrorCreateNoTo = 68,
    kQVParseErrorCreateNoName = 69,
    kQVParseErrorCreateNoType = 71,
    kQVParseErrorDeletePath = 77,
    kQVParseErrorLaunchExpression = 212,
    kQVParseErrorRenamePath = 318,
    kQVParseErrorLaunchWidget = 568,

    // Filter Functions.
    kQVParseErrorBinaryDecode = 28,
    kQVParseErrorBinaryEncode = 29,

    // Filter Statement.
    kQVParseErrorFilterSource = 127,
    kQVParseErrorFilterPattern = 128,
    kQVParseErrorFilterMode = 129,

    // Find Statement.
    kQVParseErrorFindField = 130,
    kQVParseErrorFindText = 131,
    kQVParseErrorFindNothing = 132,
    kQVParseErrorMarkField = 228,
    kQVParseErrorMarkText = 229,
    kQVParseErrorMarkWhere = 230,
    kQVParseErrorMarkNoCardsWord = 231,
    kQVParseErrorMarkNothing = 232,
    kQVParseErrorMarkFinding = 233,
    kQVParseErrorMarkFindingText = 234,
    kQVParseErrorMarkAfterCards = 235,
    kQVParseErrorMarkCard = 236,
    kQVParseErrorIncludeFile = 514,
    kQVParseErrorResolveImage = 534,
    kQVParseErrorResolveRelative = 535,

    // Host Name Function.
    kQVParseErrorHostNameOperands = 183,

    // Installer Commands.
    kQVParseErrorUnknownCommand = 494,
    kQVParseErrorExtraTokens = 496,

    // Interface Input Statements.
    kQVParseErrorClickButton = 45,
    kQVParseErrorClickPoint = 46,
    kQVParseErrorClickAt = 47,
    kQVParseErrorDragButton = 86,
    kQVParseErrorDragEnd = 87,
    kQVParseErrorDragStart = 88,
    kQVParseErrorDragFrom = 89,
    kQVParseErrorDragTo = 90,
    kQVParseErrorFocusObject = 136,
    kQVParseErrorGrabObjects = 162,
    kQVParseErrorMoveObject = 247,
    kQVParseErrorMoveDestination = 248,
    kQVParseErrorMoveStart = 249,
    kQVParseErrorMoveWithout = 250,
    kQVParseErrorMoveTo = 251,
    kQVParseErrorTypeText = 429,

    // Menu Commands.
    kQVParseErrorDoMenuItem = 85,

    // Message Statements.
    kQVParseErrorCancelId = 30,
    kQVParseErrorDoScript = 83,
    kQVParseErrorDoLanguage = 84,
    kQVParseErrorInsertObject = 198,
    kQVParseErrorInsertInto = 199,
    kQVParseErrorInsertList = 200,
    kQVParseErrorInsertScriptOf = 201,
    kQVParseErrorLockWord = 222,
    kQVParseErrorLockTable = 223,
    kQVParseErrorRemoveObject = 315,
    kQVParseErrorRemoveFrom = 316,
    kQVParseErrorRemoveList = 317,
    kQVParseErrorRecordPath = 314, // "record" without a path that parses
    kQVParseErrorPlayClip = 274, // "play" with no clip where one is needed
    kQVParseErrorPlayPoint = 275,
    kQVParseErrorPlayOptions = 276,
    kQVParseErrorPlayTempo = 277,
    kQVParseErrorPlayStack = 278,
    kQVParseErrorSendMessage = 369,
    kQVParseErrorSendEvent = 370,
    kQVParseErrorSendTarget = 371,
    kQVParseErrorStartOperand = 388,
    kQVParseErrorStartTable = 389,
    kQVParseErrorStartWord = 390,
    kQVParseErrorStopObject = 401,
    kQVParseErrorStopTable = 402,
    kQVParseErrorStopWord = 403,
    kQVParseErrorUnlockWord = 435,
    kQVParseErrorUnlockTable = 436,
    kQVParseErrorUnlockEffect = 434,
    kQVParseErrorDispatchMessage = 478,
    kQVParseErrorDispatchParameters = 479,
    kQVParseErrorDispatchTarget = 480,
    kQVParseErrorDoTarget = 481,
    kQVParseErrorLockRect = 517,
    kQVParseErrorLockIn = 518,
    kQVParseErrorSendScriptEnd = 582,

    // Navigation Statements.
    kQVParseErrorGoObjectWord = 150,
    kQVParseErrorGoExpression = 151,
    kQVParseErrorGoOrder = 152,
    kQVParseErrorGoPreposition = 156,
    kQVParseErrorGoWindow = 157,
    kQVParseErrorGoSecondObject = 159,
    kQVParseErrorGoNoObject = 160,
    kQVParseErrorGoMode = 161,
    kQVParseErrorPopDestination = 279,
    kQVParseErrorPopPreposition = 280,
    kQVParseErrorPopObject = 281,
    kQVParseErrorPushCard = 299,
    kQVParseErrorWindowMode = 407,
    kQVParseErrorGoWidget = 567,

    // Network Statements.
    kQVParseErrorNetworkAccept = 4,
    kQVParseErrorLoadUrl = 216,
    kQVParseErrorLoadMessage = 217,
    kQVParseErrorPostData = 282,
    kQVParseErrorPostTo = 283,
    kQVParseErrorPostUrl = 284,
    kQVParseErrorUnloadSource = 433,
    kQVParseErrorSecureSocket = 539,
    kQVParseErrorSecureName = 540,
    kQVParseErrorSecureVerification = 541,
    kQVParseErrorSecureHost = 548,
    kQVParseErrorSecureForHost = 549,
    kQVParseErrorExtensionSource = 556,
    kQVParseErrorExtensionResource = 557,
    kQVParseErrorExtensionPath = 558,
    kQVParseErrorExtensionResourcePath = 559,
    kQVParseErrorExtensionDataOrFile = 560,
    kQVParseErrorExtensionFrom = 561,

    // Object Functions.
    kQVParseErrorIntersectOperand = 202,
    kQVParseErrorObjectMouse = 246,
    kQVParseErrorSelectedButtonFamily = 367,
    kQVParseErrorSelectedButtonObject = 368,
    kQVParseErrorTopStack = 421,
    kQVParseErrorWithinObject = 451,
    kQVParseErrorWithinPoint = 452,
    kQVParseErrorMeasureObject = 531,
    kQVParseErrorMeasureText = 532,
    kQVParseErrorMeasureMode = 533,

    // Object Statements.
    kQVParseErrorCloneObject = 48,
    kQVParseErrorCloneName = 49,
    kQVParseErrorCreateContainer = 65,
    kQVParseErrorCreateType = 67,
    kQVParseErrorCreateNotKeyword = 70,
    kQVParseErrorPlaceGroup = 272,
    kQVParseErrorPlaceCard = 273,

    // Operator.
    kQVParseErrorIsAmong = 203,
    kQVParseErrorIsType = 204,
    kQVParseErrorIsNothing = 205,
    kQVParseErrorIsNoToken = 206,
    kQVParseErrorThereOperand = 416,
    kQVParseErrorThereIs = 417,
    kQVParseErrorThereObject = 418,
    kQVParseErrorOperatorWith = 473,
    kQVParseErrorStrictArticle = 562,
    kQVParseErrorStrictBinary = 563,
    kQVParseErrorStrictType = 564,

    // Property.
    kQVParseErrorAdjectiveFunction = 144,
    kQVParseErrorAdjectiveWord = 145,
    kQVParseErrorAdjectiveEnd = 146,
    kQVParseErrorKeyBracket = 291,
    kQVParseErrorAdjectiveProperty = 292,
    kQVParseErrorTextCountAlone = 293,
    kQVParseErrorCountEnd = 294,
    kQVParseErrorTextCountWord = 298,

    // Put Statement.
    kQVParseErrorGetValue = 147,
    kQVParseErrorPutDestination = 300,
    kQVParseErrorPutValue = 301,
    kQVParseErrorPutForm = 302,

    // Relayer.
    kQVParseErrorRelayerObject = 519,
    kQVParseErrorFrontOrBack = 520,
    kQVParseErrorRelayerTarget = 521,

    // Replace Statement.
    kQVParseErrorReplaceStatementContainer = 340,
    kQVParseErrorReplaceStatementText = 341,
    kQVParseErrorStylesWord = 570,

    // Return Statement.
    kQVParseErrorReturnValue = 351,
    kQVParseErrorForWord = 574,

    // Script Handler.
    kQVParseErrorHandlerStatement = 166,
    kQVParseErrorHandlerEndName = 167,
    kQVParseErrorHandlerEndOfScript = 168,
    kQVParseErrorHandlerName = 169,
    kQVParseErrorHandlerParameter = 170,
    kQVParseErrorHandlerFirstLine = 171,
    kQVParseErrorHandlerToken = 173,
    kQVParseErrorHandlerNothingAfterEnd = 174,
    kQVParseErrorHandlerNoName = 175,
    kQVParseErrorHandlerStructureWord = 176,
    kQVParseErrorRepeatedParameter = 493,

    // Script Handler List.
    kQVParseErrorLineStart = 163,
    kQVParseErrorLineEnd = 164,
    kQVParseErrorScriptHandler = 165,
    kQVParseErrorScriptDeclaration = 172,

    // Security Statements.
    kQVParseErrorSecurityUsing = 460,
    kQVParseErrorSecurityWith = 461,
    kQVParseErrorSecurityBit = 462,
    kQVParseErrorSecuritySource = 463,
    kQVParseErrorSecurityCipher = 464,
    kQVParseErrorSecurityKey = 465,
    kQVParseErrorSecuritySalt = 466,
    kQVParseErrorSecurityIv = 467,
    kQVParseErrorSecurityBits = 468,
    kQVParseErrorSecurityOption = 469,

    // Set Statement.
    kQVParseErrorSetValue = 372,
    kQVParseErrorSetProperty = 373,
    kQVParseErrorSetToken = 374,
    kQVParseErrorSetTo = 375,

    // Sort Statement.
    kQVParseErrorSortKey = 383,
    kQVParseErrorSortContainer = 384,
    kQVParseErrorSortNothing = 385,

    // System Functions.
    kQVParseErrorDriverNames = 91,
    kQVParseErrorSystemDrives = 92,
    kQVParseErrorFontNames = 137,
    kQVParseErrorFontStyles = 139,
    kQVParseErrorMciSendString = 240,
    kQVParseErrorQueryRegistry = 303,
    kQVParseErrorSystemResource = 350,
    kQVParseErrorSystemFiles = 575,
    kQVParseErrorSystemFolders = 576,

    // Uuid Function.
    kQVParseErrorUuidOperands = 524,

    // Import Export Statements.
    kQVParseErrorExportFile = 102, // the path after "to file"
    kQVParseErrorExportMaskPath = 103,
    kQVParseErrorExportObject = 104, // the source, or a format after "as"
    kQVParseErrorExportDestination = 105,
    kQVParseErrorExportMaskFormat = 106,
    kQVParseErrorExportTo = 107,
    kQVParseErrorExportNothing = 108,
    kQVParseErrorImportOperand = 191, // the path, a snapshot's clause, the metadata
    kQVParseErrorImportMaskPath = 192,
    kQVParseErrorImportKind = 193,
    kQVParseErrorImportTarget = 194, // no file word after "from"
    kQVParseErrorImportFrom = 195,
    kQVParseErrorImportMaskFormat = 196,
    kQVParseErrorImportNothing = 197,
    kQVParseErrorExportPalette = 482,
    kQVParseErrorImportArray = 565,
    kQVParseErrorExportArray = 566,

    // Visibility Statements.
    kQVParseErrorCompactStack = 53,
    kQVParseErrorCropImage = 72,
    kQVParseErrorCropRect = 73,
    kQVParseErrorDefineObject = 75,
    kQVParseErrorDefineName = 76,
    kQVParseErrorEnableList = 79,
    kQVParseErrorFlipImage = 133,
    kQVParseErrorFlipDirection = 134,
    kQVParseErrorHideEffect = 178,
    kQVParseErrorHideObject = 179,
    kQVParseErrorRotateImage = 352,
    kQVParseErrorRotateAngle = 353,
    kQVParseErrorSaveStack = 355,
    kQVParseErrorSaveFile = 356,
    kQVParseErrorSelectOperand = 364,
    kQVParseErrorSelectList = 366,
    kQVParseErrorShowEffect = 379,
    kQVParseErrorShowAt = 380,
    kQVParseErrorShowObject = 381,
    kQVParseErrorSaveWith = 569,
    kQVParseErrorRevertStack = 571,

    // Wait Statement.
    kQVParseErrorWaitNothing = 450,

    // Execution errors, by where they are found.
    // Arithmetic Statements.
    kQVExecErrorCombineValue = 23,

    // Array Library.
    kQVExecErrorMatrixOperand = 304,
    kQVExecErrorMatrixMultiply = 305,
    kQVExecErrorArrayTranspose = 601,
    kQVExecErrorBadVersion = 632, // a stack-file version or a format no script may name
    kQVExecErrorEncodeOperand = 669,
    kQVExecErrorDotLeft = 889,
    kQVExecErrorDotRight = 890,
    kQVExecErrorDotProduct = 891,

    // Chunk.
    kQVExecErrorCountValue = 66,
    kQVExecErrorControlReference = 69,
    kQVExecErrorRangeEndValue = 70,
    kQVExecErrorRangeStartValue = 71,
    kQVExecErrorReadSource = 79,
    kQVExecErrorSourceValue = 81,
    kQVExecErrorChunkMarking = 83,
    kQVExecErrorPutConversion = 85,
    kQVExecErrorVariableText = 96,
    kQVExecErrorCannotTakeText = 97,
    kQVExecErrorBadExtents = 810,

    // Chunk Properties.
    kQVExecErrorCustomPropertyOfText = 90,

    // Chunk Resolve.
    kQVExecErrorGroupAddress = 62,
    kQVExecErrorCardAddress = 63,

    // Clipboard Commands.
    kQVExecErrorUnsuitableDestination = 124,
    kQVExecErrorCannotCopy = 126,
    kQVExecErrorClipboardRepresentation = 874,
    kQVExecErrorClipboardNoItem = 875,
    kQVExecErrorClipboardNotLocked = 876,
    kQVExecErrorClipboardExternalData = 878,

    // Clipboard Statements.
    kQVExecErrorMixedChunks = 640,
    kQVExecErrorTextChunk = 641,

    // Control Properties.
    kQVExecErrorControlMargins = 351,
    kQVExecErrorBadTextStyle = 346, // a word that is no text style; the text is the hint
    kQVExecErrorEffectFieldName = 686,
    kQVExecErrorEffectFieldKind = 687,
    kQVExecErrorSharedInGroup = 721,
    kQVExecErrorSharedOnCards = 722,
    kQVExecErrorLayerMode = 743,
    kQVExecErrorBadEnum = 855,

    // Control Statements.
    kQVExecErrorIfCondition = 252,
    kQVExecErrorIfBlock = 253,
    kQVExecErrorRepeatCount = 489,
    kQVExecErrorLoopBody = 490,
    kQVExecErrorRepeatCondition = 491,
    kQVExecErrorRepeatStartEnd = 494,
    kQVExecErrorRepeatStep = 495,
    kQVExecErrorRepeatVariable = 496,
    kQVExecErrorSwitchValue = 585,
    kQVExecErrorCaseValue = 586,
    kQVExecErrorSwitchBlock = 587,
    kQVExecErrorThrow = 592,
    kQVExecErrorControlReraised = 603,

    // Convert Statement.
    kQVExecErrorConvertSource = 122,
    kQVExecErrorConvertStore = 123,

    // Debugger.
    kQVExecErrorWatchCondition = 831,

    // Declaration Statements.
    kQVExecErrorConstantValue = 56,
    kQVExecErrorFormat = 218, // a format that does not read; a local's initial value

    // Dialog Statements.
    kQVExecErrorFileOperand = 20,
    kQVExecErrorAnswerOperand = 21,
    kQVExecErrorDialogTitle = 22,
    kQVExecErrorAskOperand = 29,

    // Dialogs.
    kQVExecErrorDiskRestricted = 679,

    // Display Properties.
    kQVExecErrorPixelScaleNotPositive = 801,
    kQVExecErrorPixelScaleFixed = 803,
    kQVExecErrorPixelScalingFixed = 804,

    // Engine Functions.
    kQVExecErrorValueFailed = 618,
    kQVExecErrorNetworkRestricted = 680,

    // Engine Messages.
    kQVExecErrorParameterValue = 380, // an argument expression that cannot be evaluated
    kQVExecErrorCommandFailed = 573,
    kQVExecErrorNoCaller = 778,

    // Engine Objects.
    kQVExecErrorObjectNotFound = 92,

    // Engine Settings.
    kQVExecErrorProcessTypeRefused = 699,
    kQVExecErrorLibraryMapping = 907, // a library mapping entry missing, empty or not stored

    // Environment Statements.
    kQVExecErrorChooseTool = 60,
    kQVExecErrorEditObject = 179,
    kQVExecErrorEditAt = 799,

    // Export Palette.
    kQVExecErrorExportPaletteColors = 705, // an empty custom palette, or a line that is no colour
    kQVExecErrorExportPaletteSize = 706, // an optimized palette's size outside 1 to 256

    // File Commands.
    kQVExecErrorNotANumber = 222,
    kQVExecErrorSeekPosition = 522,
    kQVExecErrorSeekNotOpen = 523,
    kQVExecErrorProcessInterrupted = 538,

    // File Reading.
    kQVExecErrorReadInterrupted = 470,

    // File Statements.
    kQVExecErrorCloseName = 107,
    kQVExecErrorCloseStack = 108,
    kQVExecErrorKillName = 278,
    kQVExecErrorKillSignal = 279,
    kQVExecErrorCallbackMessage = 367,
    kQVExecErrorOpenName = 368,
    kQVExecErrorReadPosition = 471,
    kQVExecErrorReadCondition = 472,
    kQVExecErrorReadTimeout = 473,
    kQVExecErrorReadSentinel = 476,
    kQVExecErrorReadCount = 478,
    kQVExecErrorSeekName = 521,
    kQVExecErrorWriteOperand = 629,
    kQVExecErrorOpenHost = 809,
    kQVExecErrorEncodingUnknown = 842,
    kQVExecErrorEncodingUnsupported = 843,
    kQVExecErrorOpenFrom = 900,

    // File System.
    kQVExecErrorShellFailed = 539,
    kQVExecErrorShellRestricted = 541,

    // File System Statements.
    kQVExecErrorCreateName = 132,
    kQVExecErrorCreateAliasName = 133,
    kQVExecErrorDeletePath = 143,
    kQVExecErrorLaunchOperand = 280,
    kQVExecErrorRenameOldPath = 486,
    kQVExecErrorRenameNewPath = 487,
    kQVExecErrorMessageSession = 749,
    kQVExecErrorLaunchWidget = 880,

    // Filter Functions.
    kQVExecErrorDecodeTarget = 45,
    kQVExecErrorDecodeData = 47,
    kQVExecErrorDecodeFormat = 48,
    kQVExecErrorEncodeValue = 50,
    kQVExecErrorEncodeFormat = 51,
    kQVExecErrorUniDecodeLanguage = 608,
    kQVExecErrorUniDecodeData = 609,
    kQVExecErrorUniEncodeLanguage = 610,
    kQVExecErrorUniEncodeValue = 611,
    kQVExecErrorDigestName = 901,
    kQVExecErrorDigestData = 902,

    // Filter Statement.
    kQVExecErrorEvaluateSource = 206,
    kQVExecErrorEvaluatePattern = 207,
    kQVExecErrorFilterStore = 208,

    // Filters.
    kQVExecErrorDecodeLetter = 46,
    kQVExecErrorBadValue = 49,
    kQVExecErrorCompressFailed = 115,
    kQVExecErrorNotCompressed = 141,
    kQVExecErrorCorrupt = 142,

    // Find Statement.
    kQVExecErrorFindText = 209,
    kQVExecErrorMarkCard = 297,
    kQVExecErrorFindInclude = 732,
    kQVExecErrorIncludeFile = 733,
    kQVExecErrorFindRequire = 735,
    kQVExecErrorResolveValue = 813,

    // Global Properties.
    kQVExecErrorNoSetter = 448,
    kQVExecErrorNoGetter = 456,

    // Host Name Function.
    kQVExecErrorHostName = 250,

    // Installer Commands.
    kQVExecErrorPutValue = 465,
    kQVExecErrorProcessRestricted = 681,
    kQVExecErrorRegistryRestricted = 682,
    kQVExecErrorOutputPath = 827,
    kQVExecErrorModulePath = 828,
    kQVExecErrorFilePath = 829,
    kQVExecErrorKeyPath = 830,
    kQVExecErrorBadList = 849,
    kQVExecErrorPatchItem = 858,
    kQVExecErrorPatchBase = 859,

    // Interface Input.
    kQVExecErrorClickAborted = 98,
    kQVExecErrorClickNoWindow = 102,
    kQVExecErrorDragAborted = 171,
    kQVExecErrorMoveAborted = 324,
    kQVExecErrorTypeAborted = 604,

    // Interface Input Statements.
    kQVExecErrorBeepCount = 44,
    kQVExecErrorClickButton = 99,
    kQVExecErrorClickPoint = 100,
    kQVExecErrorDragButton = 172,
    kQVExecErrorDragEnd = 173,
    kQVExecErrorDragStart = 175,
    kQVExecErrorFocusObject = 213,
    kQVExecErrorGrabObject = 232,
    kQVExecErrorMoveObject = 325,
    kQVExecErrorMoveDestination = 326,
    kQVExecErrorMoveDuration = 327,
    kQVExecErrorMovePoints = 329,
    kQVExecErrorMoveStart = 330,
    kQVExecErrorTypeText = 605,

    // Import Export Commands.
    kQVExecErrorExportFilePath = 188,
    kQVExecErrorExportOpenFile = 189, // the file or mask file cannot be opened for writing
    kQVExecErrorExportWrite = 190, // writing the picture or storing the result failed
    kQVExecErrorExportSource = 191, // no source image or snapshot, or one that does not resolve
    kQVExecErrorExportNotImage = 192,
    kQVExecErrorImportValue = 261, // an operand, or a window id that is no number
    kQVExecErrorImportOpenFile = 262,
    kQVExecErrorImportCantModify = 264,
    kQVExecErrorExportSnapshotObject = 635,
    kQVExecErrorImportSnapshotObject = 636,
    kQVExecErrorImportSnapshotSize = 812,
    kQVExecErrorImportWidgetArray = 872,
    kQVExecErrorImportWidgetKeys = 873, // no usable "$kind" or "$state"
    kQVExecErrorNoScreenSnapshot = 903,

    // Interface Queries.
    kQVExecErrorIntersectThresholdValue = 748,

    // Interface Rows.
    kQVExecErrorNoCursorImage = 451,

    // Interface Seams.
    kQVExecErrorImportFailed = 263,
    kQVExecErrorSelectedButtonObject = 527,

    // Interface State Properties.
    kQVExecErrorNoSuchStack = 454, // no loaded stack has the name a setting gives
    kQVExecErrorNotAGroup = 455, // the default menu bar names no group
    kQVExecErrorBadNetworkInterface = 742, // a network interface that is no dotted address

    // Math Functions.
    kQVExecErrorAcosDomain = 7,
    kQVExecErrorAnnuityPeriods = 18,
    kQVExecErrorAnnuityRate = 19,
    kQVExecErrorAsinDomain = 27,
    kQVExecErrorAtan2First = 31,
    kQVExecErrorAtan2Second = 32,
    kQVExecErrorTargetBase = 39,
    kQVExecErrorBaseConvertValue = 40,
    kQVExecErrorSourceBase = 41,
    kQVExecErrorBadDigits = 42,
    kQVExecErrorCompoundOperand = 113,
    kQVExecErrorExp10Domain = 183,
    kQVExecErrorExp1Domain = 185,
    kQVExecErrorExp2Domain = 187,
    kQVExecErrorExpDomain = 196,
    kQVExecErrorLn1Domain = 285,
    kQVExecErrorLnDomain = 287,
    kQVExecErrorLog10Domain = 292,
    kQVExecErrorLog2Domain = 294,
    kQVExecErrorSqrtDomain = 555,

    // Math Operations.
    kQVExecErrorAddArrays = 8,
    kQVExecErrorDivArrays = 147,
    kQVExecErrorDivOverflow = 158,
    kQVExecErrorDivByZero = 159,
    kQVExecErrorSubtractArrays = 311,
    kQVExecErrorSubtractOverflow = 315,
    kQVExecErrorModFailed = 321,
    kQVExecErrorModByZero = 322,
    kQVExecErrorMultiplyArrays = 332,
    kQVExecErrorDivideArrays = 374,
    kQVExecErrorDivideOverflow = 378,
    kQVExecErrorDivideByZero = 379,
    kQVExecErrorAddOverflow = 396, // also a product's
    kQVExecErrorPowerFailed = 402,
    kQVExecErrorModArrays = 593,
    kQVExecErrorWrapArrays = 642,
    kQVExecErrorWrapFailed = 646,
    kQVExecErrorWrapByZero = 647,

    // Menu Commands.
    kQVExecErrorDoMenuItem = 169,

    // Message Commands.
    kQVExecErrorAborted = 240,
    kQVExecErrorInsertScript = 265,
    kQVExecErrorSendMessage = 529,
    kQVExecErrorStackNotFound = 568,
    kQVExecErrorDispatchFailed = 675,
    kQVExecErrorQueueFull = 807,
    kQVExecErrorStackScript = 845,

    // Message Path.
    kQVExecErrorHandlerFailed = 353,
    kQVExecErrorMarkedHandlerFailed = 728,

    // Message Statements.
    kQVExecErrorDoScript = 163,
    kQVExecErrorDoLanguage = 164,
    kQVExecErrorRemoveObject = 483,
    kQVExecErrorRemoveNotGroup = 484,
    kQVExecErrorRemoveNotCard = 485,
    kQVExecErrorMessageDelay = 530,
    kQVExecErrorMessageProgram = 531,
    kQVExecErrorMessageTarget = 532,
    kQVExecErrorStackProtected = 564, // a stack whose scripts may not be changed or inspected now
    kQVExecErrorStartObject = 570,
    kQVExecErrorCommandArgument = 572,
    kQVExecErrorStopObject = 575,
    kQVExecErrorStopEditingObject = 576,
    kQVExecErrorDispatchName = 674,
    kQVExecErrorDispatchTarget = 676,
    kQVExecErrorDoInBrowser = 702,
    kQVExecErrorLockRect = 754,
    kQVExecErrorMessageFontFile = 798,
    kQVExecErrorDoTarget = 881,

    // Navigation Statements.
    kQVExecErrorStackReference = 72,
    kQVExecErrorGoBackground = 226,
    kQVExecErrorGoCard = 227,
    kQVExecErrorGoStack = 228,
    kQVExecErrorGoWindow = 229,
    kQVExecErrorGoNothing = 231,
    kQVExecErrorPopDestination = 397,
    kQVExecErrorPushNotCard = 463,
    kQVExecErrorPushCard = 464,
    kQVExecErrorWindowMode = 582,
    kQVExecErrorWindowModeButton = 583,
    kQVExecErrorGoWidget = 879,

    // Network Proxies.
    kQVExecErrorUnnumbered = 0,

    // Network Statements.
    kQVExecErrorNetworkAccept = 4,
    kQVExecErrorLoadUrl = 288,
    kQVExecErrorLoadMessage = 289,
    kQVExecErrorPostUrl = 398,
    kQVExecErrorPostData = 399,
    kQVExecErrorSecureName = 805,
    kQVExecErrorSecureHost = 808,
    kQVExecErrorExtensionSource = 867,
    kQVExecErrorExtensionResourcePath = 868,

    // Extension handlers: a failure raised by an extension handler, one
    // domain and message, then a file, line and column per backtrace level.
    kQVExecErrorExtensionErrorDomain = 863,
    kQVExecErrorExtensionErrorDescription = 864,
    kQVExecErrorExtensionErrorFile = 865,
    kQVExecErrorExtensionErrorLine = 866,
    kQVExecErrorExtensionErrorColumn = 897,
    kQVExecErrorExtensionTooFewArguments = 885,
    kQVExecErrorExtensionTooManyArguments = 886,
    kQVExecErrorExtensionArgumentConversion = 899,

    // Object Commands.
    kQVExecErrorDeleteRefused = 76,
    kQVExecErrorCantClone = 104,
    kQVExecErrorCloneCantModify = 105,
    kQVExecErrorCreateContainer = 131,
    kQVExecErrorCreateCantModify = 134,
    kQVExecErrorPlaceOnCard = 386,
    kQVExecErrorPlaceNotGroup = 389,
    kQVExecErrorUngroupNotGroup = 607,
    kQVExecErrorGroupShared = 723,
    kQVExecErrorGroupTwoCards = 782,
    kQVExecErrorGroupNotOnCard = 796,

    // Object Functions.
    kQVExecErrorMeasureOperand = 73,
    kQVExecErrorIntersectObject = 267,
    kQVExecErrorMouseButton = 323,
    kQVExecErrorSelectionObject = 525,
    kQVExecErrorSelectedButtonFamily = 526,
    kQVExecErrorTextHeightSumObject = 590,
    kQVExecErrorTopStackNumber = 598,
    kQVExecErrorWithinObject = 627,
    kQVExecErrorWithinPoint = 628,
    kQVExecErrorIntersectThreshold = 747,
    kQVExecErrorMeasureObject = 797,

    // Object Properties.
    kQVExecErrorIdInUse = 257,
    kQVExecErrorLayerRefused = 345,
    kQVExecErrorScriptRunning = 360,
    kQVExecErrorBadBehavior = 673,
    kQVExecErrorBehaviorCycle = 678,
    kQVExecErrorBehaviorRunning = 898,

    // Object Refs.
    kQVExecErrorNoObject = 77,
    kQVExecErrorNoGroup = 87,
    kQVExecErrorNoCard = 88,
    kQVExecErrorNoControl = 89,
    kQVExecErrorNoStack = 91,
    kQVExecErrorNotAContainer = 94,

    // Object Statements.
    kQVExecErrorCloneName = 103,
    kQVExecErrorCloneObject = 106,
    kQVExecErrorPlaceGroup = 387,
    kQVExecErrorPlaceCard = 388,
    kQVExecErrorPlaceNotCard = 390,
    kQVExecErrorUngroupGroup = 606,

    // Objects.
    kQVExecErrorNotDeletable = 347, // the object, or a child of it, may not be deleted now
    kQVExecErrorNoPropertyGetter = 348, // the object has no getter for the property
    kQVExecErrorNoPropertySetter = 361, // the object has no setter for the property

    // Offset Function.
    kQVExecErrorOffsetSkip = 364,
    kQVExecErrorOffsetSought = 365,
    kQVExecErrorOffsetSearched = 366,

    // Operator.
    kQVExecErrorAndLeft = 14,
    kQVExecErrorAndRight = 15,
    kQVExecErrorBitAndLeft = 16,
    kQVExecErrorBitAndRight = 17,
    kQVExecErrorConcatenateWithSpaceLeft = 116,
    kQVExecErrorConcatenateWithSpaceRight = 117,
    kQVExecErrorContainsLeft = 120,
    kQVExecErrorContainsRight = 121,
    kQVExecErrorDivLeft = 155,
    kQVExecErrorDivRight = 156,
    kQVExecErrorDivNumberByArray = 157,
    kQVExecErrorCompareLeft = 198,
    kQVExecErrorCompareRight = 199,
    kQVExecErrorOperatorGroup = 239,
    kQVExecErrorOperatorIsLeft = 268,
    kQVExecErrorOperatorIsRight = 269,
    kQVExecErrorMinusLeft = 312,
    kQVExecErrorMinusRight = 313,
    kQVExecErrorMinusNumberByArray = 314,
    kQVExecErrorRecordPath = 480, // the path of "record" does not evaluate
    kQVExecErrorPlayClip = 391, // the clip or its stack of "play" does not evaluate
    kQVExecErrorPlayPoint = 392,
    kQVExecErrorPlayOptions = 393,
    kQVExecErrorModLeft = 318,
    kQVExecErrorModRight = 319,
    kQVExecErrorModNumberByArray = 320,
    kQVExecErrorOperatorNot = 339,
    kQVExecErrorBitNot = 340,
    kQVExecErrorOrLeft = 370,
    kQVExecErrorOrRight = 371,
    kQVExecErrorBitOrLeft = 372,
    kQVExecErrorBitOrRight = 373,
    kQVExecErrorDivideLeft = 375,
    kQVExecErrorDivideRight = 376,
    kQVExecErrorDivideNumberByArray = 377,
    kQVExecErrorPlusLeft = 394,
    kQVExecErrorPlusRight = 395,
    kQVExecErrorPowerLeft = 400,
    kQVExecErrorPowerRight = 401,
    kQVExecErrorThereEval = 591,
    kQVExecErrorMultiplyLeft = 594,
    kQVExecErrorMultiplyRight = 595,
    kQVExecErrorBitXorLeft = 630,
    kQVExecErrorBitXorRight = 631,
    kQVExecErrorWrapLeft = 643,
    kQVExecErrorWrapRight = 644,
    kQVExecErrorWrapNumberByArray = 645,
    kQVExecErrorBeginsEndsRight = 648,
    kQVExecErrorBeginsEndsLeft = 649,

    // Paint Settings.
    kQVExecErrorNoBrushShape = 445,
    kQVExecErrorNoBrushPattern = 447,
    kQVExecErrorNoPenPattern = 459,

    // Property.
    kQVExecErrorArrayKey = 422,
    kQVExecErrorChunkSet = 449,

    // Property Values.
    kQVExecErrorBadRange = 453,
    kQVExecErrorBadPoint = 853,
    kQVExecErrorBadRectangle = 854,

    // Put Statement.
    kQVExecErrorGetEvaluate = 223,
    kQVExecErrorPutOutput = 467,

    // Relayer.
    kQVExecErrorRelayerNotAContainer = 767,
    kQVExecErrorRelayerNoTarget = 768,
    kQVExecErrorRelayerObject = 769,
    kQVExecErrorNotAControl = 770,
    kQVExecErrorNotOnTheCard = 771,
    kQVExecErrorRelayerLayer = 773,
    kQVExecErrorTargetNotAControl = 774,
    kQVExecErrorIntoItself = 775,
    kQVExecErrorMoveFailed = 776,

    // Replace Statement.
    kQVExecErrorReplaceStatementPattern = 498,
    kQVExecErrorReplaceStatementReplacement = 499,
    kQVExecErrorContainerText = 500,
    kQVExecErrorNotAField = 884,

    // Return Statement.
    kQVExecErrorReturnEvaluate = 511,

    // Script Handler.
    kQVExecErrorStatementFailed = 241,
    kQVExecErrorHandlerBinding = 242,

    // Security Commands.
    kQVExecErrorSecurityLibrary = 720, // the security library does not start

    // Set Statement.
    kQVExecErrorSetValue = 534,
    kQVExecErrorSetFailed = 535,

    // Sort Statement.
    kQVExecErrorSortContainer = 550,
    kQVExecErrorSortFailed = 551,

    // Stack Cards.
    kQVExecErrorMarkWhere = 298,
    kQVExecErrorShowCardsAborted = 488, // the user aborted a show of cards

    // Stack Family.
    kQVExecErrorNoSuchSubstack = 559,
    kQVExecErrorCannotChangeMainStack = 560,
    kQVExecErrorNoSuchMainStack = 565,
    kQVExecErrorNotMainStack = 566,

    // Stack Lifecycle.
    kQVExecErrorIdBelowCounter = 557,

    // Stack Navigation.
    kQVExecErrorMenuMode = 230,
    kQVExecErrorCantModify = 569,
    kQVExecErrorNoTarget = 894,

    // Stack Open.
    // The user aborted a modal stack or a beep; a mouse state that does not read.
    kQVExecErrorUserAbort = 624,

    // Stack Properties.
    kQVExecErrorBadDecoration = 556,
    kQVExecErrorBadScaleFactor = 802, // a scale factor must be above 0

    // Stack Revert.
    kQVExecErrorRevertHome = 512,
    kQVExecErrorRevertNotStack = 888,

    // Stack Settings Properties.
    // An empty compositor cache limit or tile size; a scrollbar range end
    // that is not a number.
    kQVExecErrorBadSettingValue = 354,
    kQVExecErrorBadTileSize = 744,
    kQVExecErrorUnsupportedCompositor = 746,
    kQVExecErrorUnresolvedDocumentPath = 882,

    // System Functions.
    kQVExecErrorFontKind = 214,
    kQVExecErrorFontName = 216,
    kQVExecErrorFontSize = 217,
    kQVExecErrorMciCommand = 307,
    kQVExecErrorRegistryKey = 468,
    kQVExecErrorResourceOperand = 509,
    kQVExecErrorRegistryTypeContainer = 677,
    kQVExecErrorCommandArgumentIndex = 862,
    kQVExecErrorFilesFolder = 892,
    kQVExecErrorFoldersFolder = 893,
    kQVExecErrorFilesKind = 905,
    kQVExecErrorFoldersKind = 906,

    // Text Characters.
    kQVExecErrorDecode = 834,
    kQVExecErrorEncode = 837,

    // Text Functions.
    kQVExecErrorMatchTarget = 299,
    kQVExecErrorMatchText = 300,
    kQVExecErrorMatchPattern = 301,
    kQVExecErrorReplacePattern = 501,
    kQVExecErrorReplaceText = 502,
    kQVExecErrorTextDecodeData = 832,
    kQVExecErrorTextDecodeName = 833,
    kQVExecErrorTextEncodeString = 835,
    kQVExecErrorTextEncodeName = 836,
    kQVExecErrorNormalizeForm = 838,
    kQVExecErrorNormalizeString = 839,
    kQVExecErrorPropertyCharacter = 840,
    kQVExecErrorPropertyName = 841,

    // Tool Choice.
    kQVExecErrorBadTool = 61,

    // Uuid Function.
    kQVExecErrorUuidKind = 783,
    kQVExecErrorKindOperands = 784,
    kQVExecErrorUnknownKind = 785,
    kQVExecErrorUuidNamespace = 786,
    kQVExecErrorBadNamespace = 787,
    kQVExecErrorUuidName = 788,
    kQVExecErrorUuidRandom = 789,

    // Visibility Commands.
    kQVExecErrorCantSelect = 93,
    kQVExecErrorHideEffect = 245,
    kQVExecErrorShowEffect = 543,
    kQVExecErrorUnlockEffect = 613,

    // Visibility Statements.
    kQVExecErrorNoTextObject = 65,
    kQVExecErrorCompactObject = 110,
    kQVExecErrorCompactNotStack = 111,
    kQVExecErrorCropImage = 136,
    kQVExecErrorCropRect = 137,
    kQVExecErrorEnableObject = 145,
    kQVExecErrorFlipObject = 210,
    kQVExecErrorFlipImage = 211,
    kQVExecErrorHideObject = 246,
    kQVExecErrorRotateImage = 514,
    kQVExecErrorRotateAngle = 515,
    kQVExecErrorSaveFile = 517,
    kQVExecErrorSaveObject = 519,
    kQVExecErrorSaveNotStack = 520,
    kQVExecErrorSelectObject = 524,
    kQVExecErrorShowCount = 545,
    kQVExecErrorShowAt = 546,
    kQVExecErrorShowObject = 547,
    kQVExecErrorSaveFormat = 883,

    // Wait Statement.
    kQVExecErrorWaitOperand = 625,

    // Graphic Properties.
    kQVExecErrorGraphicDashLength = 233,
    kQVExecErrorGradientRamp = 661,
    kQVExecErrorGradientKey = 664,
    kQVExecErrorGraphicPoints = 896,

    // Externals.
    kQVExecErrorExternalHandlerFailed = 634, // the handler's text as the hint
    kQVExecErrorExternalNotInitialized = 811, // the external's name as the hint

    // Printing.
    kQVParseErrorPrintCards = 285, // "all" or "marked" without "cards", or no object after "of"
    kQVParseErrorPrintFrom = 286,
    kQVParseErrorPrintInto = 287,
    kQVParseErrorPrintFromTo = 288, // "from" without "to"
    kQVParseErrorPrintTo = 289,
    kQVParseErrorOpenPrintingDevice = 483,
    kQVParseErrorOpenPrintingPath = 484,
    kQVParseErrorOpenPrintingOptions = 485,
    kQVParseErrorPrintAnchorName = 486,
    kQVParseErrorPrintAnchorAt = 487,
    kQVParseErrorPrintAnchorPoint = 488,
    kQVParseErrorPrintLinkTo = 489,
    kQVParseErrorPrintLinkTarget = 490,
    kQVParseErrorPrintLinkWithRect = 491,
    kQVParseErrorPrintLinkRect = 492,
    kQVParseErrorPrintBookmarkTitle = 499,
    kQVParseErrorPrintBookmarkLevelWord = 500,
    kQVParseErrorPrintBookmarkLevel = 501,
    kQVParseErrorPrintBookmarkPoint = 502,
    kQVParseErrorPrintUnicodeBookmark = 503,
    kQVParseErrorPrintBookmarkState = 504,
    kQVExecErrorPrintFromTo = 403,
    kQVExecErrorPrintCount = 404,
    kQVExecErrorPrintIntoRect = 405,
    kQVExecErrorPrintTarget = 410, // neither a card nor a stack
    kQVExecErrorPrintStackNotOpen = 411,
    kQVExecErrorPrintObject = 412,
    kQVExecErrorPrintingValue = 438, // an output or page-range text that does not parse
    kQVExecErrorOpenPrintingOptions = 707,
    kQVExecErrorPrintingDevice = 709, // no printer for the device name
    kQVExecErrorPrintAnchorPoint = 712,
    kQVExecErrorPrintLinkTarget = 714,
    kQVExecErrorPrintLinkRect = 715,
    kQVExecErrorPrintBookmarkTitle = 724,
    kQVExecErrorPrintBookmarkLevel = 725,
    kQVExecErrorPrintBookmarkPoint = 726,
    kQVExecErrorPrintBookmarkState = 727,
};
