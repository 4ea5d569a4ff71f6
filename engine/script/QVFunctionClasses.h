// The built-in functions that have a syntax or an evaluation of their own,
// one class per function (or per family of functions that share a class and
// differ in a setting the factory fixes).
//
// FIXME: the pending ones do not parse yet, and those of a fixed number of
// operands parse but do not evaluate yet; each exists so that the function
// factory is complete, and records the not-implemented error when it is met
// (see QVPendingFunction and QVFixedOperandsFunction). Each class gains its
// own file as it is built.
#pragma once

#include "QVBuiltinFunction.h"
#include "QVFlaggedNode.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptFunctions.h"

#define QV_PENDING_FUNCTION(ClassName, function_id, keyword)                                       \
    class ClassName final : public QVPendingFunction {                                             \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVPendingFunction(function_id, keyword)                                              \
        {                                                                                          \
        }                                                                                          \
    };

// A setting that the factory fixes, and the function id and keyword of each
// of its two values.
#define QV_FLAGGED_FUNCTION(ClassName, Accessor, on_id, on_keyword, off_id, off_keyword)           \
    QV_FLAGGED_NODE(ClassName, QVPendingFunction, Accessor,                                        \
        (flag ? on_id : off_id, flag ? on_keyword : off_keyword))

// A function of a fixed number of operands: the counts it accepts and its
// parse error.
#define QV_FIXED_FUNCTION(ClassName, function_id, keyword, minimum, maximum, error, place)         \
    class ClassName final : public QVFixedOperandsFunction {                                       \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVFixedOperandsFunction(                                                             \
                  function_id, keyword, minimum, maximum, error, QVParseErrorPlace::place)         \
        {                                                                                          \
        }                                                                                          \
    };

QV_FIXED_FUNCTION(QVAnnuityFunction, kQVFunctionAnnuity, "annuity", 2, 2, kQVParseErrorAnnuity, Word)
QV_FIXED_FUNCTION(QVAtan2Function, kQVFunctionAtan2, "atan2", 2, 2, kQVParseErrorAtan2, Word)
QV_FIXED_FUNCTION(QVBaseConvertFunction, kQVFunctionBaseConvert, "baseconvert", 3, 3, kQVParseErrorBaseConvert, Token)
QV_FIXED_FUNCTION(QVCompoundFunction, kQVFunctionCompound, "compound", 2, 2, kQVParseErrorCompound, Word)
QV_FIXED_FUNCTION(QVMatrixMultiplyFunction, kQVFunctionMatrixMultiply, "matrixmultiply", 2, 2, kQVParseErrorMatrixMultiply, Token)
QV_FIXED_FUNCTION(QVReplaceTextFunction, kQVFunctionReplaceText, "replacetext", 3, 3, kQVParseErrorReplaceText, Token)
QV_FIXED_FUNCTION(QVRoundFunction, kQVFunctionRound, "round", 1, 2, kQVParseErrorRound, Word)
QV_FIXED_FUNCTION(QVStatRoundFunction, kQVFunctionStatRound, "statround", 1, 2, kQVParseErrorRound, Word)
QV_FIXED_FUNCTION(QVTextDecodeFunction, kQVFunctionTextDecode, "textdecode", 1, 2, kQVParseErrorTextDecode, Token)
QV_FIXED_FUNCTION(QVTextEncodeFunction, kQVFunctionTextEncode, "textencode", 1, 2, kQVParseErrorTextEncode, Token)
QV_FIXED_FUNCTION(QVUniDecodeFunction, kQVFunctionUniDecode, "unidecode", 1, 2, kQVParseErrorUniDecode, Token)
QV_FIXED_FUNCTION(QVUniEncodeFunction, kQVFunctionUniEncode, "uniencode", 1, 2, kQVParseErrorUniDecode, Token)
QV_FIXED_FUNCTION(QVArrayEncodeFunction, kQVFunctionArrayEncode, "arrayencode", 1, 2, kQVParseErrorArrayEncode, Token)
QV_FIXED_FUNCTION(QVMessageDigestFunction, kQVFunctionMessageDigest, "messagedigest", 2, 2, kQVParseErrorMessageDigest, Token)
QV_FIXED_FUNCTION(QVNormalizeTextFunction, kQVFunctionNormalizeText, "normalizetext", 2, 2, kQVParseErrorNormalizeText, Token)
QV_FIXED_FUNCTION(QVCodepointPropertyFunction, kQVFunctionCodepointProperty, "codepointproperty", 2, 2, kQVParseErrorCodepointProperty, Token)
QV_FIXED_FUNCTION(QVVectorDotProductFunction, kQVFunctionVectorDotProduct, "vectordotproduct", 2, 2, kQVParseErrorVectorDotProduct, Token)

QV_PENDING_FUNCTION(QVBinaryDecodeFunction, kQVFunctionBinaryDecode, "binarydecode")
QV_PENDING_FUNCTION(QVBinaryEncodeFunction, kQVFunctionBinaryEncode, "binaryencode")
QV_PENDING_FUNCTION(QVCommandArgumentsFunction, kQVFunctionCommandArguments, "commandarguments")
QV_PENDING_FUNCTION(QVCopyResourceFunction, kQVFunctionCopyResource, "copyresource")
QV_PENDING_FUNCTION(QVDeleteResourceFunction, kQVFunctionDeleteResource, "deleteresource")
QV_PENDING_FUNCTION(QVDriverNamesFunction, kQVFunctionDriverNames, "drivernames")
QV_PENDING_FUNCTION(QVDrivesFunction, kQVFunctionDrives, "drives")
QV_PENDING_FUNCTION(QVFontNamesFunction, kQVFunctionFontNames, "fontnames")
QV_PENDING_FUNCTION(QVFontStylesFunction, kQVFunctionFontStyles, "fontstyles")
QV_PENDING_FUNCTION(QVFormatFunction, kQVFunctionFormat, "format")
QV_PENDING_FUNCTION(QVGetResourceFunction, kQVFunctionGetResource, "getresource")
QV_PENDING_FUNCTION(QVGetResourcesFunction, kQVFunctionGetResources, "getresources")
QV_PENDING_FUNCTION(QVIntersectFunction, kQVFunctionIntersect, "intersect")
QV_PENDING_FUNCTION(QVKeysFunction, kQVFunctionKeys, "keys")
QV_PENDING_FUNCTION(QVMatchChunkFunction, kQVFunctionMatchChunk, "matchchunk")
QV_PENDING_FUNCTION(QVMatchTextFunction, kQVFunctionMatchText, "matchtext")
QV_PENDING_FUNCTION(QVMciSendStringFunction, kQVFunctionMciSendString, "mcisendstring")
QV_PENDING_FUNCTION(QVMouseFunction, kQVFunctionMouse, "mouse")
QV_PENDING_FUNCTION(QVQueryRegistryFunction, kQVFunctionQueryRegistry, "queryregistry")
QV_PENDING_FUNCTION(QVSelectedButtonFunction, kQVFunctionSelectedButton, "selectedbutton")
QV_PENDING_FUNCTION(QVSelectedChunkFunction, kQVFunctionSelectedChunk, "selectedchunk")
QV_PENDING_FUNCTION(QVSelectedLineFunction, kQVFunctionSelectedLine, "selectedline")
QV_PENDING_FUNCTION(QVSelectedLocFunction, kQVFunctionSelectedLoc, "selectedloc")
QV_PENDING_FUNCTION(QVSelectedTextFunction, kQVFunctionSelectedText, "selectedtext")
QV_PENDING_FUNCTION(QVSetRegistryFunction, kQVFunctionSetRegistry, "setregistry")
QV_PENDING_FUNCTION(QVSetResourceFunction, kQVFunctionSetResource, "setresource")
QV_PENDING_FUNCTION(QVTextHeightSumFunction, kQVFunctionTextHeightSum, "textheightsum")
QV_PENDING_FUNCTION(QVTopStackFunction, kQVFunctionTopStack, "topstack")
QV_PENDING_FUNCTION(QVWithinFunction, kQVFunctionWithin, "within")
QV_PENDING_FUNCTION(QVHttpProxyForUrlFunction, kQVFunctionHttpProxyForUrl, "httpproxyforurl")

QV_FLAGGED_FUNCTION(QVBackScriptsFunction, IsFront, kQVFunctionFrontScripts, "frontscripts",
    kQVFunctionBackScripts, "backscripts")
QV_FLAGGED_FUNCTION(
    QVFilesFunction, IsFolders, kQVFunctionFolders, "folders", kQVFunctionFiles, "files")
QV_FLAGGED_FUNCTION(QVScreenRectFunction, IsPlural, kQVFunctionScreenRects, "screenrects",
    kQVFunctionScreenRect, "screenrect")
QV_FLAGGED_FUNCTION(QVControlAtLocFunction, IsScreen, kQVFunctionControlAtScreenLoc,
    "controlatscreenloc", kQVFunctionControlAtLoc, "controlatloc")
QV_FLAGGED_FUNCTION(QVMeasureTextFunction, IsUnicode, kQVFunctionMeasureUnicodeText,
    "measureunicodetext", kQVFunctionMeasureText, "measuretext")

// The eleven offset functions: the chunk type they count in (61 line to 71
// byte).
class QVOffsetFunction final : public QVFixedOperandsFunction {
public:
    QVOffsetFunction(uint32_t function_id, const char* keyword, uint32_t chunk_type)
        : QVFixedOperandsFunction(function_id, keyword, 2, 3, kQVParseErrorOffset,
              QVParseErrorPlace::Token)
        , m_chunkType(chunk_type)
    {
    }
    uint32_t GetChunkType() const { return m_chunkType; }

private:
    uint32_t m_chunkType;
};

#undef QV_PENDING_FUNCTION
#undef QV_FLAGGED_FUNCTION
#undef QV_FIXED_FUNCTION
