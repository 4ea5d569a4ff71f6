// The built-in functions that have a syntax or an evaluation of their own,
// one class per function (or per family of functions that share a class and
// differ in a setting the factory fixes).
//
// FIXME: none of these parses yet; each exists so that the function factory
// is complete, and records the not-implemented error when it is met (see
// QVPendingFunction). Each class gains its own file as it is built.
#pragma once

#include "QVBuiltinFunction.h"
#include "QVFlaggedNode.h"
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

QV_PENDING_FUNCTION(QVAnnuityFunction, kQVFunctionAnnuity, "annuity")
QV_PENDING_FUNCTION(QVAtan2Function, kQVFunctionAtan2, "atan2")
QV_PENDING_FUNCTION(QVBaseConvertFunction, kQVFunctionBaseConvert, "baseconvert")
QV_PENDING_FUNCTION(QVBinaryDecodeFunction, kQVFunctionBinaryDecode, "binarydecode")
QV_PENDING_FUNCTION(QVBinaryEncodeFunction, kQVFunctionBinaryEncode, "binaryencode")
QV_PENDING_FUNCTION(QVCommandArgumentsFunction, kQVFunctionCommandArguments, "commandarguments")
QV_PENDING_FUNCTION(QVCompoundFunction, kQVFunctionCompound, "compound")
QV_PENDING_FUNCTION(QVCopyResourceFunction, kQVFunctionCopyResource, "copyresource")
QV_PENDING_FUNCTION(QVDeleteResourceFunction, kQVFunctionDeleteResource, "deleteresource")
QV_PENDING_FUNCTION(QVDriverNamesFunction, kQVFunctionDriverNames, "drivernames")
QV_PENDING_FUNCTION(QVDrivesFunction, kQVFunctionDrives, "drives")
QV_PENDING_FUNCTION(QVFontNamesFunction, kQVFunctionFontNames, "fontnames")
QV_PENDING_FUNCTION(QVFontStylesFunction, kQVFunctionFontStyles, "fontstyles")
QV_PENDING_FUNCTION(QVFormatFunction, kQVFunctionFormat, "format")
QV_PENDING_FUNCTION(QVGetResourceFunction, kQVFunctionGetResource, "getresource")
QV_PENDING_FUNCTION(QVGetResourcesFunction, kQVFunctionGetResources, "getresources")
QV_PENDING_FUNCTION(QVHostNameToAddressFunction, kQVFunctionHostNameToAddress, "hostnametoaddress")
QV_PENDING_FUNCTION(QVIntersectFunction, kQVFunctionIntersect, "intersect")
QV_PENDING_FUNCTION(QVKeysFunction, kQVFunctionKeys, "keys")
QV_PENDING_FUNCTION(QVMatchChunkFunction, kQVFunctionMatchChunk, "matchchunk")
QV_PENDING_FUNCTION(QVMatchTextFunction, kQVFunctionMatchText, "matchtext")
QV_PENDING_FUNCTION(QVMatrixMultiplyFunction, kQVFunctionMatrixMultiply, "matrixmultiply")
QV_PENDING_FUNCTION(QVMciSendStringFunction, kQVFunctionMciSendString, "mcisendstring")
QV_PENDING_FUNCTION(QVMouseFunction, kQVFunctionMouse, "mouse")
QV_PENDING_FUNCTION(QVQueryRegistryFunction, kQVFunctionQueryRegistry, "queryregistry")
QV_PENDING_FUNCTION(QVReplaceTextFunction, kQVFunctionReplaceText, "replacetext")
QV_PENDING_FUNCTION(QVRoundFunction, kQVFunctionRound, "round")
QV_PENDING_FUNCTION(QVSelectedButtonFunction, kQVFunctionSelectedButton, "selectedbutton")
QV_PENDING_FUNCTION(QVSelectedChunkFunction, kQVFunctionSelectedChunk, "selectedchunk")
QV_PENDING_FUNCTION(QVSelectedLineFunction, kQVFunctionSelectedLine, "selectedline")
QV_PENDING_FUNCTION(QVSelectedLocFunction, kQVFunctionSelectedLoc, "selectedloc")
QV_PENDING_FUNCTION(QVSelectedTextFunction, kQVFunctionSelectedText, "selectedtext")
QV_PENDING_FUNCTION(QVSetRegistryFunction, kQVFunctionSetRegistry, "setregistry")
QV_PENDING_FUNCTION(QVSetResourceFunction, kQVFunctionSetResource, "setresource")
QV_PENDING_FUNCTION(QVStatRoundFunction, kQVFunctionStatRound, "statround")
QV_PENDING_FUNCTION(QVTextDecodeFunction, kQVFunctionTextDecode, "textdecode")
QV_PENDING_FUNCTION(QVTextEncodeFunction, kQVFunctionTextEncode, "textencode")
QV_PENDING_FUNCTION(QVTextHeightSumFunction, kQVFunctionTextHeightSum, "textheightsum")
QV_PENDING_FUNCTION(QVTopStackFunction, kQVFunctionTopStack, "topstack")
QV_PENDING_FUNCTION(QVUniDecodeFunction, kQVFunctionUniDecode, "unidecode")
QV_PENDING_FUNCTION(QVUniEncodeFunction, kQVFunctionUniEncode, "uniencode")
QV_PENDING_FUNCTION(QVWithinFunction, kQVFunctionWithin, "within")
QV_PENDING_FUNCTION(QVHttpProxyForUrlFunction, kQVFunctionHttpProxyForUrl, "httpproxyforurl")
QV_PENDING_FUNCTION(QVArrayEncodeFunction, kQVFunctionArrayEncode, "arrayencode")
QV_PENDING_FUNCTION(QVMessageDigestFunction, kQVFunctionMessageDigest, "messagedigest")
QV_PENDING_FUNCTION(QVUuidFunction, kQVFunctionUuid, "uuid")
QV_PENDING_FUNCTION(QVNormalizeTextFunction, kQVFunctionNormalizeText, "normalizetext")
QV_PENDING_FUNCTION(QVCodepointPropertyFunction, kQVFunctionCodepointProperty, "codepointproperty")
QV_PENDING_FUNCTION(QVVectorDotProductFunction, kQVFunctionVectorDotProduct, "vectordotproduct")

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
class QVOffsetFunction final : public QVPendingFunction {
public:
    QVOffsetFunction(uint32_t function_id, const char* keyword, uint32_t chunk_type)
        : QVPendingFunction(function_id, keyword)
        , m_chunkType(chunk_type)
    {
    }
    uint32_t GetChunkType() const { return m_chunkType; }

private:
    uint32_t m_chunkType;
};

#undef QV_PENDING_FUNCTION
#undef QV_FLAGGED_FUNCTION
