// The function factory: the node of each function id of the factor keyword
// table, with the data that each instance of the three function templates
// fixes.

#include "QVBuiltinLibrary.h"

#include "QVFunctionClasses.h"
#include "QVOneOperandFunction.h"
#include "QVParameterlessFunction.h"
#include "QVStatisticsFunction.h"

#include "QVModeHooks.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Each list is sorted by function id.
constexpr QVParameterlessFunctionInfo kParameterless[] = {
    { 4, "alternatelanguages", 3 },
    { 18, "buildnumber", 9 },
    { 20, "cachedurl", 3 },
    { 21, "capslockkey", 4 },
    { 25, "ciphernames", 3 },
    { 26, "clickchar", 3 },
    { 27, "clickcharchunk", 3 },
    { 28, "clickchunk", 3 },
    { 29, "clickfield", 3 },
    { 30, "clickh", 9 },
    { 31, "clickline", 3 },
    { 32, "clickloc", 3 },
    { 33, "clickstack", 3 },
    { 34, "clicktext", 3 },
    { 35, "clickv", 9 },
    { 36, "clipboard", 4 },
    { 39, "colornames", 3 },
    { 41, "cmdkey", 4 },
    { 42, "cmdname", 3 },
    { 43, "commandnames", 3 },
    { 46, "constantnames", 3 },
    { 47, "controlkey", 4 },
    { 50, "date", 3 },
    { 51, "dateformat", 3 },
    { 55, "diskspace", 11 },
    { 56, "dnsservers", 3 },
    { 57, "dragdestination", 3 },
    { 58, "dragsource", 3 },
    { 61, "dropchunk", 3 },
    { 63, "environment", 4 },
    { 73, "focusedobject", 3 },
    { 79, "foundchunk", 3 },
    { 80, "foundfield", 3 },
    { 81, "foundline", 3 },
    { 82, "foundloc", 3 },
    { 83, "foundtext", 3 },
    { 85, "functionnames", 3 },
    { 90, "globalnames", 3 },
    { 93, "heapspace", 9 },
    { 96, "hostname", 3 },
    { 98, "interrupt", 10 },
    { 104, "keysdown", 3 },
    { 111, "localnames", 3 },
    { 116, "machine", 3 },
    { 117, "mainstacks", 3 },
    { 126, "menubutton", 3 },
    { 127, "menus", 3 },
    { 129, "millisec", 11 },
    { 131, "monthnames", 3 },
    { 133, "mousechar", 3 },
    { 134, "mousecharchunk", 3 },
    { 135, "mousechunk", 3 },
    { 136, "mouseclick", 10 },
    { 137, "mousecolor", 15 },
    { 138, "mousecontrol", 3 },
    { 139, "mouseh", 9 },
    { 140, "mouseline", 3 },
    { 141, "mouseloc", 3 },
    { 142, "mousestack", 3 },
    { 143, "mousetext", 3 },
    { 144, "mousev", 9 },
    { 145, "movie", 3 },
    { 146, "movingcontrols", 3 },
    { 153, "openfiles", 3 },
    { 154, "openprocesses", 3 },
    { 155, "openprocessids", 3 },
    { 156, "opensockets", 3 },
    { 157, "openstacks", 3 },
    { 158, "altkey", 4 },
    { 163, "params", 3 },
    { 164, "paramcount", 9 },
    { 165, "pendingmessages", 3 },
    { 166, "platform", 4 },
    { 169, "processid", 9 },
    { 170, "processor", 4 },
    { 171, "propertynames", 3 },
    { 172, "qteffects", 3 },
    { 173, "qtversion", 3 },
    { 176, "recordcompressiontypes", 3 },
    { 177, "recordformats", 3 },
    { 178, "recordloudness", 9 },
    { 180, "result", kQVFunctionResultOwnType },
    { 183, "screencolors", 11 },
    { 184, "screendepth", 9 },
    { 185, "screenloc", 3 },
    { 186, "screenname", 4 },
    { 189, "screentype", 4 },
    { 190, "screenvendor", 4 },
    { 192, "sec", 11 },
    { 195, "selectedfield", 3 },
    { 196, "selectedimage", 3 },
    { 200, "selectedgraphic", 3 },
    { 205, "shiftkey", 4 },
    { 210, "sound", 3 },
    { 213, "stacks", 3 },
    { 214, "stackspace", 9 },
    { 217, "syserror", 8 },
    { 218, "systemversion", 3 },
    { 221, "tempname", 3 },
    { 237, "tick", 11 },
    { 238, "time", 3 },
    { 253, "variablenames", 3 },
    { 254, "version", 4 },
    { 255, "waitdepth", 9 },
    { 256, "weekdaynames", 3 },
    { 276, "eventcapslockkey", 4 },
    { 277, "eventcommandkey", 4 },
    { 278, "eventcontrolkey", 4 },
    { 279, "eventaltkey", 4 },
    { 280, "eventshiftkey", 4 },
};

constexpr QVOneOperandFunctionInfo kOneOperand[] = {
    { 1, "abs", 3, kQVExecValueTypeDouble, 3, 11 },
    { 2, "acos", 5, kQVExecValueTypeDouble, 6, 11 },
    { 3, "aliasreference", 9, kQVExecValueTypeString, 13, 3 },
    { 7, "asin", 18, kQVExecValueTypeDouble, 26, 11 },
    { 8, "atan", 23, kQVExecValueTypeDouble, 34, 11 },
    { 13, "base64decode", 25, kQVExecValueTypeString, 37, 5 },
    { 14, "base64encode", 26, kQVExecValueTypeData, 38, 3 },
    { 15, "bididirection", 552, kQVExecValueTypeString, 844, 3 },
    { 22, "bytetonum", 475, kQVExecValueTypeString, 667, 9 },
    { 23, "ceil", 554, kQVExecValueTypeDouble, 861, 11 },
    { 24, "chartonum", 31, kQVExecValueTypeValue, 59, kQVFunctionResultOwnType },
    { 45, "compress", 54, kQVExecValueTypeData, 114, 5 },
    { 49, "cos", 64, kQVExecValueTypeDouble, 129, 11 },
    { 52, "decompress", 74, kQVExecValueTypeData, 140, 5 },
    { 62, "qvencrypt", 96, kQVExecValueTypeString, 180, 3 },
    { 65, "exp", 120, kQVExecValueTypeDouble, 195, 11 },
    { 66, "exp1", 100, kQVExecValueTypeDouble, 184, 11 },
    { 67, "exp10", 99, kQVExecValueTypeDouble, 182, 11 },
    { 68, "exp2", 101, kQVExecValueTypeDouble, 186, 11 },
    { 69, "extents", 121, kQVExecValueTypeArray, 197, 3 },
    { 71, "flushevents", 135, kQVExecValueTypeName, 212, 3 },
    { 72, "floor", 553, kQVExecValueTypeDouble, 860, 11 },
    { 74, "fontlanguage", 583, kQVExecValueTypeString, 908, 4 },
    { 76, "fontsizes", 138, kQVExecValueTypeString, 215, 3 },
    { 89, "globalloc", 149, kQVExecValueTypePoint, 225, 14 },
    { 92, "hasmemory", 177, kQVExecValueTypeUInt, 244, 10 },
    { 94, "hostaddress", 180, kQVExecValueTypeName, 247, 3 },
    { 95, "hostaddresstoname", 181, kQVExecValueTypeString, 248, 3 },
    { 100, "isnumber", 207, kQVExecValueTypeString, 273, 10 },
    { 101, "isotomac", 208, kQVExecValueTypeData, 274, 5 },
    { 105, "len", 213, kQVExecValueTypeString, 281, 9 },
    { 108, "ln", 215, kQVExecValueTypeDouble, 286, 11 },
    { 109, "ln1", 214, kQVExecValueTypeDouble, 284, 11 },
    { 110, "localloc", 221, kQVExecValueTypePoint, 290, 14 },
    { 112, "log10", 224, kQVExecValueTypeDouble, 291, 11 },
    { 113, "log2", 225, kQVExecValueTypeDouble, 293, 11 },
    { 114, "longfilepath", 226, kQVExecValueTypeString, 295, 3 },
    { 115, "mactoiso", 227, kQVExecValueTypeData, 296, 5 },
    { 123, "md5digest", 241, kQVExecValueTypeData, 308, 5 },
    { 128, "merge", 244, kQVExecValueTypeString, 310, 3 },
    { 147, "nativechartonum", 31, kQVExecValueTypeString, 59, 8 },
    { 148, "numtochar", 257, kQVExecValueTypeUInt, 341, kQVFunctionResultOwnType },
    { 149, "numtonativechar", 257, kQVExecValueTypeUInt, 341, 3 },
    { 150, "numtocodepoint", 257, kQVExecValueTypeUInt, 341, 3 },
    { 151, "numtobyte", 474, kQVExecValueTypeInt, 668, 5 },
    { 160, "peeraddress", 271, kQVExecValueTypeName, 247, 3 },
    { 162, "param", 266, kQVExecValueTypeInt, 381, kQVFunctionResultOwnType },
    { 175, "random", 304, kQVExecValueTypeDouble, 469, 11 },
    { 204, "shell", 377, kQVExecValueTypeString, 540, 3 },
    { 206, "shortfilepath", 378, kQVExecValueTypeString, 542, 3 },
    { 207, "sin", 382, kQVExecValueTypeDouble, 548, 11 },
    { 211, "specialfolderpath", 386, kQVExecValueTypeString, 553, 3 },
    { 212, "sqrt", 387, kQVExecValueTypeDouble, 554, 11 },
    { 219, "tan", 415, kQVExecValueTypeDouble, 588, 11 },
    { 239, "lower", 420, kQVExecValueTypeString, 597, 3 },
    { 240, "toupper", 422, kQVExecValueTypeString, 599, 3 },
    { 243, "transpose", 423, kQVExecValueTypeArray, 600, 6 },
    { 245, "trunc", 424, kQVExecValueTypeDouble, 602, 11 },
    { 246, "codepointtonum", 31, kQVExecValueTypeString, 59, 8 },
    { 249, "urldecode", 437, kQVExecValueTypeString, 614, 3 },
    { 250, "urlencode", 438, kQVExecValueTypeString, 615, 3 },
    { 251, "urlstatus", 439, kQVExecValueTypeString, 616, 3 },
    { 260, "deleteregistry", 376, kQVExecValueTypeString, 537, 10 },
    { 261, "listregistry", 376, kQVExecValueTypeString, 537, 3 },
    { 264, "arraydecode", 476, kQVExecValueTypeData, 671, 6 },
    { 265, "randombytes", 497, kQVExecValueTypeUInt, 717, 5 },
    { 266, "sha1digest", 498, kQVExecValueTypeData, 718, 5 },
};

constexpr QVStatisticsFunctionInfo kStatistics[] = {
    { 6, "arithmeticmean", 24, 36 },
    { 10, "averagedeviation", 24, 36 },
    { 88, "geometricmean", 526, 791 },
    { 91, "harmonicmean", 527, 792 },
    { 121, "max", 239, 306 },
    { 125, "median", 243, 309 },
    { 130, "min", 245, 316 },
    { 167, "popstddev", 528, 793 },
    { 168, "populationvariance", 529, 794 },
    { 208, "samplestandarddeviation", 400, 574 },
    { 209, "samplevariance", 530, 795 },
    { 216, "sum", 408, 584 },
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

template<typename Info, size_t count> const Info* FindInfo(const Info (&infos)[count], uint32_t id)
{
    const Info* found = std::lower_bound(std::begin(infos), std::end(infos), id,
        [](const Info& info, uint32_t key) { return info.functionId < key; });
    return found != std::end(infos) && found->functionId == id ? found : nullptr;
}

template<typename Node, typename... Arguments> QVExpression* Make(Arguments... arguments)
{
    return new (std::nothrow) Node(arguments...);
}

// The functions with a syntax of their own, by id.
QVExpression* MakeOwnFunction(uint32_t function_id)
{
    switch (function_id) {
    case 5:
        return Make<QVAnnuityFunction>();
    case 9:
        return Make<QVAtan2Function>();
    case 11:
        return Make<QVBackScriptsFunction>(false);
    case 12:
        return Make<QVBaseConvertFunction>();
    case 16:
        return Make<QVBinaryDecodeFunction>();
    case 17:
        return Make<QVBinaryEncodeFunction>();
    case 19:
        return Make<QVOffsetFunction>(19u, "byteoffset", 71u);
    case 37:
        return Make<QVOffsetFunction>(37u, "codepointoffset", 69u);
    case 38:
        return Make<QVOffsetFunction>(38u, "codeunitoffset", 70u);
    case 40:
        return Make<QVCommandArgumentsFunction>();
    case 44:
        return Make<QVCompoundFunction>();
    case 48:
        return Make<QVCopyResourceFunction>();
    case 53:
        return Make<QVDeleteResourceFunction>();
    case 54:
        return Make<QVFilesFunction>(true);
    case 59:
        return Make<QVDriverNamesFunction>();
    case 60:
        return Make<QVDrivesFunction>();
    case 64:
        return Make<QVExistsFunction>();
    case 70:
        return Make<QVFilesFunction>(false);
    case 75:
        return Make<QVFontNamesFunction>();
    case 77:
        return Make<QVFontStylesFunction>();
    case 78:
        return Make<QVFormatFunction>();
    case 84:
        return Make<QVBackScriptsFunction>(true);
    case 86:
        return Make<QVGetResourceFunction>();
    case 87:
        return Make<QVGetResourcesFunction>();
    case 97:
        return Make<QVHostNameToAddressFunction>();
    case 99:
        return Make<QVIntersectFunction>();
    case 102:
        return Make<QVOffsetFunction>(102u, "itemoffset", 64u);
    case 103:
        return Make<QVKeysFunction>();
    case 107:
        return Make<QVOffsetFunction>(107u, "lineoffset", 61u);
    case 118:
        return Make<QVMatchChunkFunction>();
    case 119:
        return Make<QVMatchTextFunction>();
    case 120:
        return Make<QVMatrixMultiplyFunction>();
    case 122:
        return Make<QVMciSendStringFunction>();
    case 124:
        return Make<QVMeFunction>();
    case 132:
        return Make<QVMouseFunction>();
    case 152:
        return Make<QVOffsetFunction>(152u, "offset", 68u);
    case 159:
        return Make<QVOwnerFunction>();
    case 161:
        return Make<QVOffsetFunction>(161u, "paragraphoffset", 62u);
    case 174:
        return Make<QVQueryRegistryFunction>();
    case 179:
        return Make<QVReplaceTextFunction>();
    case 181:
        return Make<QVRoundFunction>();
    case 187:
        return Make<QVScreenRectFunction>(false);
    case 188:
        return Make<QVScreenRectFunction>(true);
    case 193:
        return Make<QVSelectedButtonFunction>();
    case 194:
        return Make<QVSelectedChunkFunction>();
    case 197:
        return Make<QVSelectedLineFunction>();
    case 198:
        return Make<QVSelectedLocFunction>();
    case 199:
        return Make<QVSelectedTextFunction>();
    case 201:
        return Make<QVOffsetFunction>(201u, "sentenceoffset", 63u);
    case 202:
        return Make<QVSetRegistryFunction>();
    case 203:
        return Make<QVSetResourceFunction>();
    case 215:
        return Make<QVStatRoundFunction>();
    case 220:
        return Make<QVTargetFunction>();
    case 234:
        return Make<QVTextDecodeFunction>();
    case 235:
        return Make<QVTextEncodeFunction>();
    case 236:
        return Make<QVTextHeightSumFunction>();
    case 241:
        return Make<QVOffsetFunction>(241u, "tokenoffset", 67u);
    case 242:
        return Make<QVTopStackFunction>();
    case 244:
        return Make<QVOffsetFunction>(244u, "truewordoffset", 66u);
    case 247:
        return Make<QVUniDecodeFunction>();
    case 248:
        return Make<QVUniEncodeFunction>();
    case 252:
        return Make<QVValueFunction>();
    case 258:
        return Make<QVWithinFunction>();
    case 259:
        return Make<QVOffsetFunction>(259u, "wordoffset", 65u);
    case 262:
        return Make<QVHttpProxyForUrlFunction>();
    case 263:
        return Make<QVArrayEncodeFunction>();
    case 267:
        return Make<QVMessageDigestFunction>();
    case 268:
        return Make<QVControlAtLocFunction>(false);
    case 269:
        return Make<QVControlAtLocFunction>(true);
    case 270:
        return Make<QVUuidFunction>();
    case 271:
        return Make<QVMeasureTextFunction>(false);
    case 272:
        return Make<QVMeasureTextFunction>(true);
    case 273:
        return Make<QVNormalizeTextFunction>();
    case 274:
        return Make<QVCodepointPropertyFunction>();
    case 275:
        return Make<QVVectorDotProductFunction>();
    default:
        return nullptr;
    }
}

} // namespace

QVExpression* QVLibraryFunctionCreate(uint32_t function_id)
{
    if (const auto* info = FindInfo(kParameterless, function_id))
        return new (std::nothrow) QVParameterlessFunction(*info);
    if (const auto* info = FindInfo(kOneOperand, function_id))
        return new (std::nothrow) QVOneOperandFunction(*info);
    if (const auto* info = FindInfo(kStatistics, function_id))
        return new (std::nothrow) QVStatisticsFunction(*info);
    if (QVExpression* function = MakeOwnFunction(function_id)) return function;
    // The template object words ("templatebutton" to "templatestack") and
    // every id beyond 280: the mode hook, which has nothing in this engine.
    return QVModeNewFunction(function_id);
}
