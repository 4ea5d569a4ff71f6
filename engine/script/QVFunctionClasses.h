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

QV_PENDING_FUNCTION(QVAnnuityFunction, 5, "annuity")
QV_PENDING_FUNCTION(QVAtan2Function, 9, "atan2")
QV_PENDING_FUNCTION(QVBaseConvertFunction, 12, "baseconvert")
QV_PENDING_FUNCTION(QVBinaryDecodeFunction, 16, "binarydecode")
QV_PENDING_FUNCTION(QVBinaryEncodeFunction, 17, "binaryencode")
QV_PENDING_FUNCTION(QVCommandArgumentsFunction, 40, "commandarguments")
QV_PENDING_FUNCTION(QVCompoundFunction, 44, "compound")
QV_PENDING_FUNCTION(QVCopyResourceFunction, 48, "copyresource")
QV_PENDING_FUNCTION(QVDeleteResourceFunction, 53, "deleteresource")
QV_PENDING_FUNCTION(QVDriverNamesFunction, 59, "drivernames")
QV_PENDING_FUNCTION(QVDrivesFunction, 60, "drives")
QV_PENDING_FUNCTION(QVExistsFunction, 64, "exists")
QV_PENDING_FUNCTION(QVFontNamesFunction, 75, "fontnames")
QV_PENDING_FUNCTION(QVFontStylesFunction, 77, "fontstyles")
QV_PENDING_FUNCTION(QVFormatFunction, 78, "format")
QV_PENDING_FUNCTION(QVGetResourceFunction, 86, "getresource")
QV_PENDING_FUNCTION(QVGetResourcesFunction, 87, "getresources")
QV_PENDING_FUNCTION(QVHostNameToAddressFunction, 97, "hostnametoaddress")
QV_PENDING_FUNCTION(QVIntersectFunction, 99, "intersect")
QV_PENDING_FUNCTION(QVKeysFunction, 103, "keys")
QV_PENDING_FUNCTION(QVMatchChunkFunction, 118, "matchchunk")
QV_PENDING_FUNCTION(QVMatchTextFunction, 119, "matchtext")
QV_PENDING_FUNCTION(QVMatrixMultiplyFunction, 120, "matrixmultiply")
QV_PENDING_FUNCTION(QVMciSendStringFunction, 122, "mcisendstring")
QV_PENDING_FUNCTION(QVMeFunction, 124, "me")
QV_PENDING_FUNCTION(QVMouseFunction, 132, "mouse")
QV_PENDING_FUNCTION(QVOwnerFunction, 159, "owner")
QV_PENDING_FUNCTION(QVQueryRegistryFunction, 174, "queryregistry")
QV_PENDING_FUNCTION(QVReplaceTextFunction, 179, "replacetext")
QV_PENDING_FUNCTION(QVRoundFunction, 181, "round")
QV_PENDING_FUNCTION(QVSelectedButtonFunction, 193, "selectedbutton")
QV_PENDING_FUNCTION(QVSelectedChunkFunction, 194, "selectedchunk")
QV_PENDING_FUNCTION(QVSelectedLineFunction, 197, "selectedline")
QV_PENDING_FUNCTION(QVSelectedLocFunction, 198, "selectedloc")
QV_PENDING_FUNCTION(QVSelectedTextFunction, 199, "selectedtext")
QV_PENDING_FUNCTION(QVSetRegistryFunction, 202, "setregistry")
QV_PENDING_FUNCTION(QVSetResourceFunction, 203, "setresource")
QV_PENDING_FUNCTION(QVStatRoundFunction, 215, "statround")
QV_PENDING_FUNCTION(QVTargetFunction, 220, "target")
QV_PENDING_FUNCTION(QVTextDecodeFunction, 234, "textdecode")
QV_PENDING_FUNCTION(QVTextEncodeFunction, 235, "textencode")
QV_PENDING_FUNCTION(QVTextHeightSumFunction, 236, "textheightsum")
QV_PENDING_FUNCTION(QVTopStackFunction, 242, "topstack")
QV_PENDING_FUNCTION(QVUniDecodeFunction, 247, "unidecode")
QV_PENDING_FUNCTION(QVUniEncodeFunction, 248, "uniencode")
QV_PENDING_FUNCTION(QVValueFunction, 252, "value")
QV_PENDING_FUNCTION(QVWithinFunction, 258, "within")
QV_PENDING_FUNCTION(QVHttpProxyForUrlFunction, 262, "httpproxyforurl")
QV_PENDING_FUNCTION(QVArrayEncodeFunction, 263, "arrayencode")
QV_PENDING_FUNCTION(QVMessageDigestFunction, 267, "messagedigest")
QV_PENDING_FUNCTION(QVUuidFunction, 270, "uuid")
QV_PENDING_FUNCTION(QVNormalizeTextFunction, 273, "normalizetext")
QV_PENDING_FUNCTION(QVCodepointPropertyFunction, 274, "codepointproperty")
QV_PENDING_FUNCTION(QVVectorDotProductFunction, 275, "vectordotproduct")

QV_FLAGGED_FUNCTION(QVBackScriptsFunction, IsFront, 84, "frontscripts", 11, "backscripts")
QV_FLAGGED_FUNCTION(QVFilesFunction, IsFolders, 54, "folders", 70, "files")
QV_FLAGGED_FUNCTION(QVScreenRectFunction, IsPlural, 188, "screenrects", 187, "screenrect")
QV_FLAGGED_FUNCTION(
    QVControlAtLocFunction, IsScreen, 269, "controlatscreenloc", 268, "controlatloc")
QV_FLAGGED_FUNCTION(QVMeasureTextFunction, IsUnicode, 272, "measureunicodetext", 271, "measuretext")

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
