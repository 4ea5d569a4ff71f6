// The function factory: the node of each function id of the factor keyword
// table, with the data that each instance of the three function templates
// fixes. The checks below prove at compile time that every function word has
// exactly one node.

#include "QVNodeFactories.h"

#include "QVFunctionClasses.h"
#include "QVNodeKeywords.h"
#include "QVOneOperandFunction.h"
#include "QVParameterlessFunction.h"
#include "QVStatisticsFunction.h"

#include "QVModeHooks.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Each list is sorted by function id, and an id is in at most one of them.
constexpr QVParameterlessFunctionInfo kParameterless[] = {
    { kQVFunctionAlternateLanguages, "alternatelanguages", kQVExecValueTypeString },
    { kQVFunctionBuildNumber, "buildnumber", kQVExecValueTypeInt },
    { kQVFunctionCachedUrls, "cachedurl", kQVExecValueTypeString },
    { kQVFunctionCapsLockKey, "capslockkey", kQVExecValueTypeName },
    { kQVFunctionCipherNames, "ciphernames", kQVExecValueTypeString },
    { kQVFunctionClickChar, "clickchar", kQVExecValueTypeString },
    { kQVFunctionClickCharChunk, "clickcharchunk", kQVExecValueTypeString },
    { kQVFunctionClickChunk, "clickchunk", kQVExecValueTypeString },
    { kQVFunctionClickField, "clickfield", kQVExecValueTypeString },
    { kQVFunctionClickH, "clickh", kQVExecValueTypeInt },
    { kQVFunctionClickLine, "clickline", kQVExecValueTypeString },
    { kQVFunctionClickLoc, "clickloc", kQVExecValueTypeString },
    { kQVFunctionClickStack, "clickstack", kQVExecValueTypeString },
    { kQVFunctionClickText, "clicktext", kQVExecValueTypeString },
    { kQVFunctionClickV, "clickv", kQVExecValueTypeInt },
    { kQVFunctionClipboard, "clipboard", kQVExecValueTypeName },
    { kQVFunctionColorNames, "colornames", kQVExecValueTypeString },
    { kQVFunctionCommandKey, "cmdkey", kQVExecValueTypeName },
    { kQVFunctionCommandName, "cmdname", kQVExecValueTypeString },
    { kQVFunctionCommandNames, "commandnames", kQVExecValueTypeString },
    { kQVFunctionConstantNames, "constantnames", kQVExecValueTypeString },
    { kQVFunctionControlKey, "controlkey", kQVExecValueTypeName },
    { kQVFunctionDate, "date", kQVExecValueTypeString },
    { kQVFunctionDateFormat, "dateformat", kQVExecValueTypeString },
    { kQVFunctionDiskSpace, "diskspace", kQVExecValueTypeDouble },
    { kQVFunctionDnsServers, "dnsservers", kQVExecValueTypeString },
    { kQVFunctionDragDestination, "dragdestination", kQVExecValueTypeString },
    { kQVFunctionDragSource, "dragsource", kQVExecValueTypeString },
    { kQVFunctionDropChunk, "dropchunk", kQVExecValueTypeString },
    { kQVFunctionEnvironment, "environment", kQVExecValueTypeName },
    { kQVFunctionFocusedObject, "focusedobject", kQVExecValueTypeString },
    { kQVFunctionFoundChunk, "foundchunk", kQVExecValueTypeString },
    { kQVFunctionFoundField, "foundfield", kQVExecValueTypeString },
    { kQVFunctionFoundLine, "foundline", kQVExecValueTypeString },
    { kQVFunctionFoundLoc, "foundloc", kQVExecValueTypeString },
    { kQVFunctionFoundText, "foundtext", kQVExecValueTypeString },
    { kQVFunctionFunctionNames, "functionnames", kQVExecValueTypeString },
    { kQVFunctionGlobalNames, "globalnames", kQVExecValueTypeString },
    { kQVFunctionHeapSpace, "heapspace", kQVExecValueTypeInt },
    { kQVFunctionHostName, "hostname", kQVExecValueTypeString },
    { kQVFunctionInterrupt, "interrupt", kQVExecValueTypeBool },
    { kQVFunctionKeysDown, "keysdown", kQVExecValueTypeString },
    { kQVFunctionLocalNames, "localnames", kQVExecValueTypeString },
    { kQVFunctionMachine, "machine", kQVExecValueTypeString },
    { kQVFunctionMainStacks, "mainstacks", kQVExecValueTypeString },
    { kQVFunctionMenuObject, "menubutton", kQVExecValueTypeString },
    { kQVFunctionMenus, "menus", kQVExecValueTypeString },
    { kQVFunctionMilliseconds, "millisec", kQVExecValueTypeDouble },
    { kQVFunctionMonthNames, "monthnames", kQVExecValueTypeString },
    { kQVFunctionMouseChar, "mousechar", kQVExecValueTypeString },
    { kQVFunctionMouseCharChunk, "mousecharchunk", kQVExecValueTypeString },
    { kQVFunctionMouseChunk, "mousechunk", kQVExecValueTypeString },
    { kQVFunctionMouseClick, "mouseclick", kQVExecValueTypeBool },
    { kQVFunctionMouseColor, "mousecolor", kQVExecValueTypeColor },
    { kQVFunctionMouseControl, "mousecontrol", kQVExecValueTypeString },
    { kQVFunctionMouseH, "mouseh", kQVExecValueTypeInt },
    { kQVFunctionMouseLine, "mouseline", kQVExecValueTypeString },
    { kQVFunctionMouseLoc, "mouseloc", kQVExecValueTypeString },
    { kQVFunctionMouseStack, "mousestack", kQVExecValueTypeString },
    { kQVFunctionMouseText, "mousetext", kQVExecValueTypeString },
    { kQVFunctionMouseV, "mousev", kQVExecValueTypeInt },
    { kQVFunctionMovies, "movie", kQVExecValueTypeString },
    { kQVFunctionMovingControls, "movingcontrols", kQVExecValueTypeString },
    { kQVFunctionOpenFiles, "openfiles", kQVExecValueTypeString },
    { kQVFunctionOpenProcesses, "openprocesses", kQVExecValueTypeString },
    { kQVFunctionOpenProcessIds, "openprocessids", kQVExecValueTypeString },
    { kQVFunctionOpenSockets, "opensockets", kQVExecValueTypeString },
    { kQVFunctionOpenStacks, "openstacks", kQVExecValueTypeString },
    { kQVFunctionOptionKey, "altkey", kQVExecValueTypeName },
    { kQVFunctionParams, "params", kQVExecValueTypeString },
    { kQVFunctionParamCount, "paramcount", kQVExecValueTypeInt },
    { kQVFunctionPendingMessages, "pendingmessages", kQVExecValueTypeString },
    { kQVFunctionPlatform, "platform", kQVExecValueTypeName },
    { kQVFunctionProcessId, "processid", kQVExecValueTypeInt },
    { kQVFunctionProcessor, "processor", kQVExecValueTypeName },
    { kQVFunctionPropertyNames, "propertynames", kQVExecValueTypeString },
    { kQVFunctionQTEffects, "qteffects", kQVExecValueTypeString },
    { kQVFunctionQTVersion, "qtversion", kQVExecValueTypeString },
    { kQVFunctionRecordCompressionTypes, "recordcompressiontypes", kQVExecValueTypeString },
    { kQVFunctionRecordFormats, "recordformats", kQVExecValueTypeString },
    { kQVFunctionRecordLoudness, "recordloudness", kQVExecValueTypeInt },
    { kQVFunctionResult, "result", kQVFunctionResultOwnType },
    { kQVFunctionScreenColors, "screencolors", kQVExecValueTypeDouble },
    { kQVFunctionScreenDepth, "screendepth", kQVExecValueTypeInt },
    { kQVFunctionScreenLoc, "screenloc", kQVExecValueTypeString },
    { kQVFunctionScreenName, "screenname", kQVExecValueTypeName },
    { kQVFunctionScreenType, "screentype", kQVExecValueTypeName },
    { kQVFunctionScreenVendor, "screenvendor", kQVExecValueTypeName },
    { kQVFunctionSeconds, "sec", kQVExecValueTypeDouble },
    { kQVFunctionSelectedField, "selectedfield", kQVExecValueTypeString },
    { kQVFunctionSelectedImage, "selectedimage", kQVExecValueTypeString },
    { kQVFunctionSelectedObject, "selectedgraphic", kQVExecValueTypeString },
    { kQVFunctionShiftKey, "shiftkey", kQVExecValueTypeName },
    { kQVFunctionSound, "sound", kQVExecValueTypeString },
    { kQVFunctionStacks, "stacks", kQVExecValueTypeString },
    { kQVFunctionStackSpace, "stackspace", kQVExecValueTypeInt },
    { kQVFunctionSysError, "syserror", kQVExecValueTypeUInt },
    { kQVFunctionSystemVersion, "systemversion", kQVExecValueTypeString },
    { kQVFunctionTempName, "tempname", kQVExecValueTypeString },
    { kQVFunctionTicks, "tick", kQVExecValueTypeDouble },
    { kQVFunctionTime, "time", kQVExecValueTypeString },
    { kQVFunctionVariableNames, "variablenames", kQVExecValueTypeString },
    { kQVFunctionVersion, "version", kQVExecValueTypeName },
    { kQVFunctionWaitDepth, "waitdepth", kQVExecValueTypeInt },
    { kQVFunctionWeekdayNames, "weekdaynames", kQVExecValueTypeString },
    { kQVFunctionEventCapsLockKey, "eventcapslockkey", kQVExecValueTypeName },
    { kQVFunctionEventCommandKey, "eventcommandkey", kQVExecValueTypeName },
    { kQVFunctionEventControlKey, "eventcontrolkey", kQVExecValueTypeName },
    { kQVFunctionEventOptionKey, "eventaltkey", kQVExecValueTypeName },
    { kQVFunctionEventShiftKey, "eventshiftkey", kQVExecValueTypeName },
};

constexpr QVOneOperandFunctionInfo kOneOperand[] = {
    { kQVFunctionAbs, "abs", 3, kQVExecValueTypeDouble, 3, kQVExecValueTypeDouble },
    { kQVFunctionAcos, "acos", 5, kQVExecValueTypeDouble, 6, kQVExecValueTypeDouble },
    { kQVFunctionAliasReference, "aliasreference", 9, kQVExecValueTypeString, 13,
        kQVExecValueTypeString },
    { kQVFunctionAsin, "asin", 18, kQVExecValueTypeDouble, 26, kQVExecValueTypeDouble },
    { kQVFunctionAtan, "atan", 23, kQVExecValueTypeDouble, 34, kQVExecValueTypeDouble },
    { kQVFunctionBase64Decode, "base64decode", 25, kQVExecValueTypeString, 37,
        kQVExecValueTypeData },
    { kQVFunctionBase64Encode, "base64encode", 26, kQVExecValueTypeData, 38,
        kQVExecValueTypeString },
    { kQVFunctionBidiDirection, "bididirection", 552, kQVExecValueTypeString, 844,
        kQVExecValueTypeString },
    { kQVFunctionByteToNum, "bytetonum", 475, kQVExecValueTypeString, 667, kQVExecValueTypeInt },
    { kQVFunctionCeil, "ceil", 554, kQVExecValueTypeDouble, 861, kQVExecValueTypeDouble },
    { kQVFunctionCharToNum, "chartonum", 31, kQVExecValueTypeValue, 59, kQVFunctionResultOwnType },
    { kQVFunctionCompress, "compress", 54, kQVExecValueTypeData, 114, kQVExecValueTypeData },
    { kQVFunctionCos, "cos", 64, kQVExecValueTypeDouble, 129, kQVExecValueTypeDouble },
    { kQVFunctionDecompress, "decompress", 74, kQVExecValueTypeData, 140, kQVExecValueTypeData },
    { kQVFunctionEncrypt, "qvencrypt", 96, kQVExecValueTypeString, 180, kQVExecValueTypeString },
    { kQVFunctionExp, "exp", 120, kQVExecValueTypeDouble, 195, kQVExecValueTypeDouble },
    { kQVFunctionExp1, "exp1", 100, kQVExecValueTypeDouble, 184, kQVExecValueTypeDouble },
    { kQVFunctionExp10, "exp10", 99, kQVExecValueTypeDouble, 182, kQVExecValueTypeDouble },
    { kQVFunctionExp2, "exp2", 101, kQVExecValueTypeDouble, 186, kQVExecValueTypeDouble },
    { kQVFunctionExtents, "extents", 121, kQVExecValueTypeArray, 197, kQVExecValueTypeString },
    { kQVFunctionFlushEvents, "flushevents", 135, kQVExecValueTypeName, 212,
        kQVExecValueTypeString },
    { kQVFunctionFloor, "floor", 553, kQVExecValueTypeDouble, 860, kQVExecValueTypeDouble },
    { kQVFunctionFontLanguage, "fontlanguage", 583, kQVExecValueTypeString, 908,
        kQVExecValueTypeName },
    { kQVFunctionFontSizes, "fontsizes", 138, kQVExecValueTypeString, 215, kQVExecValueTypeString },
    { kQVFunctionGlobalLoc, "globalloc", 149, kQVExecValueTypePoint, 225, kQVExecValueTypePoint },
    { kQVFunctionHasMemory, "hasmemory", 177, kQVExecValueTypeUInt, 244, kQVExecValueTypeBool },
    { kQVFunctionHostAddress, "hostaddress", 180, kQVExecValueTypeName, 247,
        kQVExecValueTypeString },
    { kQVFunctionHostAddressToName, "hostaddresstoname", 181, kQVExecValueTypeString, 248,
        kQVExecValueTypeString },
    { kQVFunctionIsNumber, "isnumber", 207, kQVExecValueTypeString, 273, kQVExecValueTypeBool },
    { kQVFunctionIsoToMac, "isotomac", 208, kQVExecValueTypeData, 274, kQVExecValueTypeData },
    { kQVFunctionLength, "len", 213, kQVExecValueTypeString, 281, kQVExecValueTypeInt },
    { kQVFunctionLn, "ln", 215, kQVExecValueTypeDouble, 286, kQVExecValueTypeDouble },
    { kQVFunctionLn1, "ln1", 214, kQVExecValueTypeDouble, 284, kQVExecValueTypeDouble },
    { kQVFunctionLocalLoc, "localloc", 221, kQVExecValueTypePoint, 290, kQVExecValueTypePoint },
    { kQVFunctionLog10, "log10", 224, kQVExecValueTypeDouble, 291, kQVExecValueTypeDouble },
    { kQVFunctionLog2, "log2", 225, kQVExecValueTypeDouble, 293, kQVExecValueTypeDouble },
    { kQVFunctionLongFilePath, "longfilepath", 226, kQVExecValueTypeString, 295,
        kQVExecValueTypeString },
    { kQVFunctionMacToIso, "mactoiso", 227, kQVExecValueTypeData, 296, kQVExecValueTypeData },
    { kQVFunctionMd5Digest, "md5digest", 241, kQVExecValueTypeData, 308, kQVExecValueTypeData },
    { kQVFunctionMerge, "merge", 244, kQVExecValueTypeString, 310, kQVExecValueTypeString },
    { kQVFunctionNativeCharToNum, "nativechartonum", 31, kQVExecValueTypeString, 59,
        kQVExecValueTypeUInt },
    { kQVFunctionNumToChar, "numtochar", 257, kQVExecValueTypeUInt, 341, kQVFunctionResultOwnType },
    { kQVFunctionNumToNativeChar, "numtonativechar", 257, kQVExecValueTypeUInt, 341,
        kQVExecValueTypeString },
    { kQVFunctionNumToCodepoint, "numtocodepoint", 257, kQVExecValueTypeUInt, 341,
        kQVExecValueTypeString },
    { kQVFunctionNumToByte, "numtobyte", 474, kQVExecValueTypeInt, 668, kQVExecValueTypeData },
    { kQVFunctionPeerAddress, "peeraddress", 271, kQVExecValueTypeName, 247,
        kQVExecValueTypeString },
    { kQVFunctionParam, "param", 266, kQVExecValueTypeInt, 381, kQVFunctionResultOwnType },
    { kQVFunctionRandom, "random", 304, kQVExecValueTypeDouble, 469, kQVExecValueTypeDouble },
    { kQVFunctionShell, "shell", 377, kQVExecValueTypeString, 540, kQVExecValueTypeString },
    { kQVFunctionShortFilePath, "shortfilepath", 378, kQVExecValueTypeString, 542,
        kQVExecValueTypeString },
    { kQVFunctionSin, "sin", 382, kQVExecValueTypeDouble, 548, kQVExecValueTypeDouble },
    { kQVFunctionSpecialFolderPath, "specialfolderpath", 386, kQVExecValueTypeString, 553,
        kQVExecValueTypeString },
    { kQVFunctionSqrt, "sqrt", 387, kQVExecValueTypeDouble, 554, kQVExecValueTypeDouble },
    { kQVFunctionTan, "tan", 415, kQVExecValueTypeDouble, 588, kQVExecValueTypeDouble },
    { kQVFunctionToLower, "lower", 420, kQVExecValueTypeString, 597, kQVExecValueTypeString },
    { kQVFunctionToUpper, "toupper", 422, kQVExecValueTypeString, 599, kQVExecValueTypeString },
    { kQVFunctionTranspose, "transpose", 423, kQVExecValueTypeArray, 600, kQVExecValueTypeArray },
    { kQVFunctionTrunc, "trunc", 424, kQVExecValueTypeDouble, 602, kQVExecValueTypeDouble },
    { kQVFunctionCodepointToNum, "codepointtonum", 31, kQVExecValueTypeString, 59,
        kQVExecValueTypeUInt },
    { kQVFunctionUrlDecode, "urldecode", 437, kQVExecValueTypeString, 614, kQVExecValueTypeString },
    { kQVFunctionUrlEncode, "urlencode", 438, kQVExecValueTypeString, 615, kQVExecValueTypeString },
    { kQVFunctionUrlStatus, "urlstatus", 439, kQVExecValueTypeString, 616, kQVExecValueTypeString },
    { kQVFunctionDeleteRegistry, "deleteregistry", 376, kQVExecValueTypeString, 537,
        kQVExecValueTypeBool },
    { kQVFunctionListRegistry, "listregistry", 376, kQVExecValueTypeString, 537,
        kQVExecValueTypeString },
    { kQVFunctionArrayDecode, "arraydecode", 476, kQVExecValueTypeData, 671,
        kQVExecValueTypeArray },
    { kQVFunctionRandomBytes, "randombytes", 497, kQVExecValueTypeUInt, 717, kQVExecValueTypeData },
    { kQVFunctionSha1Digest, "sha1digest", 498, kQVExecValueTypeData, 718, kQVExecValueTypeData },
};

constexpr QVStatisticsFunctionInfo kStatistics[] = {
    { kQVFunctionArithmeticMean, "arithmeticmean", 24, 36 },
    { kQVFunctionAverageDeviation, "averagedeviation", 24, 36 },
    { kQVFunctionGeometricMean, "geometricmean", 526, 791 },
    { kQVFunctionHarmonicMean, "harmonicmean", 527, 792 },
    { kQVFunctionMax, "max", 239, 306 },
    { kQVFunctionMedian, "median", 243, 309 },
    { kQVFunctionMin, "min", 245, 316 },
    { kQVFunctionPopulationStandardDeviation, "popstddev", 528, 793 },
    { kQVFunctionPopulationVariance, "populationvariance", 529, 794 },
    { kQVFunctionSampleStandardDeviation, "samplestandarddeviation", 400, 574 },
    { kQVFunctionSampleVariance, "samplevariance", 530, 795 },
    { kQVFunctionSum, "sum", 408, 584 },
};

template<typename Info, size_t count> constexpr bool IsSortedById(const Info (&infos)[count])
{
    for (size_t index = 1; index < count; index++) {
        if (infos[index - 1].functionId >= infos[index].functionId) return false;
    }
    return true;
}
static_assert(IsSortedById(kParameterless));
static_assert(IsSortedById(kOneOperand));
static_assert(IsSortedById(kStatistics));

// The offset functions and the chunk type each counts in.
struct OffsetFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    uint32_t chunkType;
};

constexpr OffsetFunctionInfo kOffsets[] = {
    { kQVFunctionByteOffset, "byteoffset", 71 },
    { kQVFunctionCodepointOffset, "codepointoffset", 69 },
    { kQVFunctionCodeunitOffset, "codeunitoffset", 70 },
    { kQVFunctionItemOffset, "itemoffset", 64 },
    { kQVFunctionLineOffset, "lineoffset", 61 },
    { kQVFunctionOffset, "offset", 68 },
    { kQVFunctionParagraphOffset, "paragraphoffset", 62 },
    { kQVFunctionSentenceOffset, "sentenceoffset", 63 },
    { kQVFunctionTokenOffset, "tokenoffset", 67 },
    { kQVFunctionTrueWordOffset, "truewordoffset", 66 },
    { kQVFunctionWordOffset, "wordoffset", 65 },
};
static_assert(IsSortedById(kOffsets));

struct FunctionCreator {
    QVFunctionId functionId;
    QVExpression* (*create)();
};

// A node whose constructor takes the settings that its id fixes.
template<typename Node, auto... settings> QVExpression* Make()
{
    return new (std::nothrow) Node(settings...);
}

// The functions with a syntax of their own, sorted by id.
constexpr FunctionCreator kOwnSyntax[] = {
    { kQVFunctionAnnuity, Make<QVAnnuityFunction> },
    { kQVFunctionAtan2, Make<QVAtan2Function> },
    { kQVFunctionBackScripts, Make<QVBackScriptsFunction, false> },
    { kQVFunctionBaseConvert, Make<QVBaseConvertFunction> },
    { kQVFunctionBinaryDecode, Make<QVBinaryDecodeFunction> },
    { kQVFunctionBinaryEncode, Make<QVBinaryEncodeFunction> },
    { kQVFunctionCommandArguments, Make<QVCommandArgumentsFunction> },
    { kQVFunctionCompound, Make<QVCompoundFunction> },
    { kQVFunctionCopyResource, Make<QVCopyResourceFunction> },
    { kQVFunctionDeleteResource, Make<QVDeleteResourceFunction> },
    { kQVFunctionFolders, Make<QVFilesFunction, true> },
    { kQVFunctionDriverNames, Make<QVDriverNamesFunction> },
    { kQVFunctionDrives, Make<QVDrivesFunction> },
    { kQVFunctionExists, Make<QVExistsFunction> },
    { kQVFunctionFiles, Make<QVFilesFunction, false> },
    { kQVFunctionFontNames, Make<QVFontNamesFunction> },
    { kQVFunctionFontStyles, Make<QVFontStylesFunction> },
    { kQVFunctionFormat, Make<QVFormatFunction> },
    { kQVFunctionFrontScripts, Make<QVBackScriptsFunction, true> },
    { kQVFunctionGetResource, Make<QVGetResourceFunction> },
    { kQVFunctionGetResources, Make<QVGetResourcesFunction> },
    { kQVFunctionHostNameToAddress, Make<QVHostNameToAddressFunction> },
    { kQVFunctionIntersect, Make<QVIntersectFunction> },
    { kQVFunctionKeys, Make<QVKeysFunction> },
    { kQVFunctionMatchChunk, Make<QVMatchChunkFunction> },
    { kQVFunctionMatchText, Make<QVMatchTextFunction> },
    { kQVFunctionMatrixMultiply, Make<QVMatrixMultiplyFunction> },
    { kQVFunctionMciSendString, Make<QVMciSendStringFunction> },
    { kQVFunctionMe, Make<QVMeFunction> },
    { kQVFunctionMouse, Make<QVMouseFunction> },
    { kQVFunctionOwner, Make<QVOwnerFunction> },
    { kQVFunctionQueryRegistry, Make<QVQueryRegistryFunction> },
    { kQVFunctionReplaceText, Make<QVReplaceTextFunction> },
    { kQVFunctionRound, Make<QVRoundFunction> },
    { kQVFunctionScreenRect, Make<QVScreenRectFunction, false> },
    { kQVFunctionScreenRects, Make<QVScreenRectFunction, true> },
    { kQVFunctionSelectedButton, Make<QVSelectedButtonFunction> },
    { kQVFunctionSelectedChunk, Make<QVSelectedChunkFunction> },
    { kQVFunctionSelectedLine, Make<QVSelectedLineFunction> },
    { kQVFunctionSelectedLoc, Make<QVSelectedLocFunction> },
    { kQVFunctionSelectedText, Make<QVSelectedTextFunction> },
    { kQVFunctionSetRegistry, Make<QVSetRegistryFunction> },
    { kQVFunctionSetResource, Make<QVSetResourceFunction> },
    { kQVFunctionStatRound, Make<QVStatRoundFunction> },
    { kQVFunctionTarget, Make<QVTargetFunction> },
    { kQVFunctionTextDecode, Make<QVTextDecodeFunction> },
    { kQVFunctionTextEncode, Make<QVTextEncodeFunction> },
    { kQVFunctionTextHeightSum, Make<QVTextHeightSumFunction> },
    { kQVFunctionTopStack, Make<QVTopStackFunction> },
    { kQVFunctionUniDecode, Make<QVUniDecodeFunction> },
    { kQVFunctionUniEncode, Make<QVUniEncodeFunction> },
    { kQVFunctionValue, Make<QVValueFunction> },
    { kQVFunctionWithin, Make<QVWithinFunction> },
    { kQVFunctionHttpProxyForUrl, Make<QVHttpProxyForUrlFunction> },
    { kQVFunctionArrayEncode, Make<QVArrayEncodeFunction> },
    { kQVFunctionMessageDigest, Make<QVMessageDigestFunction> },
    { kQVFunctionControlAtLoc, Make<QVControlAtLocFunction, false> },
    { kQVFunctionControlAtScreenLoc, Make<QVControlAtLocFunction, true> },
    { kQVFunctionUuid, Make<QVUuidFunction> },
    { kQVFunctionMeasureText, Make<QVMeasureTextFunction, false> },
    { kQVFunctionMeasureUnicodeText, Make<QVMeasureTextFunction, true> },
    { kQVFunctionNormalizeText, Make<QVNormalizeTextFunction> },
    { kQVFunctionCodepointProperty, Make<QVCodepointPropertyFunction> },
    { kQVFunctionVectorDotProduct, Make<QVVectorDotProductFunction> },
};
static_assert(IsSortedById(kOwnSyntax));

// The template object words, which have no node in this engine: the mode hook
// is asked for them, as for every id beyond the last.
struct ModeHookFunction {
    QVFunctionId functionId;
};

constexpr ModeHookFunction kModeHookOnly[] = {
    { kQVFunctionTemplateButton },
    { kQVFunctionTemplateCard },
    { kQVFunctionTemplateField },
    { kQVFunctionTemplateGroup },
    { kQVFunctionTemplateImage },
    { kQVFunctionTemplateGraphic },
    { kQVFunctionTemplateEps },
    { kQVFunctionTemplateScrollbar },
    { kQVFunctionTemplateAudioClip },
    { kQVFunctionTemplateVideoClip },
    { kQVFunctionTemplatePlayer },
    { kQVFunctionTemplateStack },
};

template<typename Entry, size_t count>
constexpr int CountId(const Entry (&entries)[count], uint32_t function_id)
{
    int found = 0;
    for (const Entry& entry : entries)
        found += entry.functionId == function_id ? 1 : 0;
    return found;
}

// The number of lists that give the id its node: one for every function id.
constexpr int CountNodes(uint32_t function_id)
{
    return CountId(kParameterless, function_id) + CountId(kOneOperand, function_id)
        + CountId(kStatistics, function_id) + CountId(kOffsets, function_id)
        + CountId(kOwnSyntax, function_id) + CountId(kModeHookOnly, function_id);
}

// Every function word of the factor table has exactly one node, and every
// node is that of a word: an id in two lists, or one without a word, would
// be an id written twice.
constexpr bool EveryFunctionWordHasOneNode()
{
    for (const QVKeywordEntry& word : QVFactorWords) {
        if (word.type == kQVFactorTypeFunction && CountNodes(word.id) != 1) return false;
    }
    return true;
}
static_assert(EveryFunctionWordHasOneNode(), "a function word without exactly one node");

constexpr bool HasWord(uint32_t function_id)
{
    for (const QVKeywordEntry& word : QVFactorWords) {
        if (word.type == kQVFactorTypeFunction && word.id == function_id) return true;
    }
    return false;
}

template<typename Entry, size_t count> constexpr bool EachHasWord(const Entry (&entries)[count])
{
    for (const Entry& entry : entries) {
        if (!HasWord(entry.functionId)) return false;
    }
    return true;
}
static_assert(EachHasWord(kParameterless) && EachHasWord(kOneOperand) && EachHasWord(kStatistics)
        && EachHasWord(kOffsets) && EachHasWord(kOwnSyntax) && EachHasWord(kModeHookOnly),
    "a function node without a word");

template<typename Entry, size_t count>
const Entry* FindById(const Entry (&entries)[count], uint32_t function_id)
{
    const Entry* found = std::lower_bound(std::begin(entries), std::end(entries), function_id,
        [](const Entry& entry, uint32_t key) { return entry.functionId < key; });
    return found != std::end(entries) && found->functionId == function_id ? found : nullptr;
}

} // namespace

QVExpression* QVFunctionCreate(uint32_t function_id)
{
    if (const auto* info = FindById(kParameterless, function_id))
        return new (std::nothrow) QVParameterlessFunction(*info);
    if (const auto* info = FindById(kOneOperand, function_id))
        return new (std::nothrow) QVOneOperandFunction(*info);
    if (const auto* info = FindById(kStatistics, function_id))
        return new (std::nothrow) QVStatisticsFunction(*info);
    if (const auto* info = FindById(kOffsets, function_id))
        return new (std::nothrow)
            QVOffsetFunction(info->functionId, info->keyword, info->chunkType);
    if (const auto* creator = FindById(kOwnSyntax, function_id)) {
        if (QVExpression* function = creator->create()) return function;
    }
    // The template object words ("templatebutton" to "templatestack") and
    // every id beyond the last: the mode hook, which has nothing in this
    // engine.
    return QVModeNewFunction(function_id);
}
