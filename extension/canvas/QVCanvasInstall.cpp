// The canvas's entries of the built-in foreign table, filled when the
// canvas installs: its type constructors (20-33) and its handlers, in runs
// of the table's order, each with the C signature of its function.

#include "QVCanvasInstall.h"

#include "QVCanvas.h"

#include "QVModulesTable.h"

namespace {

// clang-format off
const QVModulesForeignEntryRow kTypeEntries[] = {
    QVForeignTypeRow<&QVCanvasPointTypeInfo>,
    QVForeignTypeRow<&QVCanvasRectangleTypeInfo>,
    QVForeignTypeRow<&QVCanvasTransformTypeInfo>,
    QVForeignTypeRow<&QVCanvasColorTypeInfo>,
    QVForeignTypeRow<&QVCanvasPaintTypeInfo>,
    QVForeignTypeRow<&QVCanvasSolidPaintTypeInfo>,
    QVForeignTypeRow<&QVCanvasPatternTypeInfo>,
    QVForeignTypeRow<&QVCanvasGradientTypeInfo>,
    QVForeignTypeRow<&QVCanvasGradientStopTypeInfo>,
    QVForeignTypeRow<&QVCanvasImageTypeInfo>,
    QVForeignTypeRow<&QVCanvasPathTypeInfo>,
    QVForeignTypeRow<&QVCanvasEffectTypeInfo>,
    QVForeignTypeRow<&QVCanvasFontTypeInfo>,
    QVForeignTypeRow<&QVCanvasTypeInfo>,
};

// 34-96
const QVModulesForeignEntryRow kEntries34[] = {
    QVForeignEntryRow<&QVCanvasRectangleMakeWithLTRB>,
    QVForeignEntryRow<&QVCanvasRectangleMakeWithList>,
    QVForeignEntryRow<&QVCanvasRectangleGetLeft>,
    QVForeignEntryRow<&QVCanvasRectangleSetLeft>,
    QVForeignEntryRow<&QVCanvasRectangleGetTop>,
    QVForeignEntryRow<&QVCanvasRectangleSetTop>,
    QVForeignEntryRow<&QVCanvasRectangleGetRight>,
    QVForeignEntryRow<&QVCanvasRectangleSetRight>,
    QVForeignEntryRow<&QVCanvasRectangleGetBottom>,
    QVForeignEntryRow<&QVCanvasRectangleSetBottom>,
    QVForeignEntryRow<&QVCanvasRectangleGetWidth>,
    QVForeignEntryRow<&QVCanvasRectangleSetWidth>,
    QVForeignEntryRow<&QVCanvasRectangleGetHeight>,
    QVForeignEntryRow<&QVCanvasRectangleSetHeight>,
    QVForeignEntryRow<&QVCanvasPointMake>,
    QVForeignEntryRow<&QVCanvasPointMakeWithList>,
    QVForeignEntryRow<&QVCanvasPointGetX>,
    QVForeignEntryRow<&QVCanvasPointSetX>,
    QVForeignEntryRow<&QVCanvasPointGetY>,
    QVForeignEntryRow<&QVCanvasPointSetY>,
    QVForeignEntryRow<&QVCanvasColorMakeRGBA>,
    QVForeignEntryRow<&QVCanvasColorMakeWithList>,
    QVForeignEntryRow<&QVCanvasColorGetRed>,
    QVForeignEntryRow<&QVCanvasColorSetRed>,
    QVForeignEntryRow<&QVCanvasColorGetGreen>,
    QVForeignEntryRow<&QVCanvasColorSetGreen>,
    QVForeignEntryRow<&QVCanvasColorGetBlue>,
    QVForeignEntryRow<&QVCanvasColorSetBlue>,
    QVForeignEntryRow<&QVCanvasColorGetAlpha>,
    QVForeignEntryRow<&QVCanvasColorSetAlpha>,
    QVForeignEntryRow<&QVCanvasTransformMakeIdentity>,
    QVForeignEntryRow<&QVCanvasTransformMakeScale>,
    QVForeignEntryRow<&QVCanvasTransformMakeScaleWithList>,
    QVForeignEntryRow<&QVCanvasTransformMakeSkew>,
    QVForeignEntryRow<&QVCanvasTransformMakeSkewWithList>,
    QVForeignEntryRow<&QVCanvasTransformMakeRotation>,
    QVForeignEntryRow<&QVCanvasTransformMakeTranslation>,
    QVForeignEntryRow<&QVCanvasTransformMakeTranslationWithList>,
    QVForeignEntryRow<&QVCanvasTransformMakeWithMatrixValues>,
    QVForeignEntryRow<&QVCanvasTransformMakeWithMatrixAsList>,
    QVForeignEntryRow<&QVCanvasTransformGetScaleAsList>,
    QVForeignEntryRow<&QVCanvasTransformSetScaleAsList>,
    QVForeignEntryRow<&QVCanvasTransformGetRotation>,
    QVForeignEntryRow<&QVCanvasTransformSetRotation>,
    QVForeignEntryRow<&QVCanvasTransformGetSkewAsList>,
    QVForeignEntryRow<&QVCanvasTransformSetSkewAsList>,
    QVForeignEntryRow<&QVCanvasTransformGetTranslationAsList>,
    QVForeignEntryRow<&QVCanvasTransformSetTranslationAsList>,
    QVForeignEntryRow<&QVCanvasTransformGetMatrixAsList>,
    QVForeignEntryRow<&QVCanvasTransformSetMatrixAsList>,
    QVForeignEntryRow<&QVCanvasTransformGetInverse>,
    QVForeignEntryRow<&QVCanvasTransformConcat>,
    QVForeignEntryRow<&QVCanvasTransformScale>,
    QVForeignEntryRow<&QVCanvasTransformScaleWithList>,
    QVForeignEntryRow<&QVCanvasTransformSkew>,
    QVForeignEntryRow<&QVCanvasTransformSkewWithList>,
    QVForeignEntryRow<&QVCanvasTransformRotate>,
    QVForeignEntryRow<&QVCanvasTransformTranslate>,
    QVForeignEntryRow<&QVCanvasTransformTranslateWithList>,
    QVForeignEntryRow<&QVCanvasTransformMultiply>,
    QVForeignEntryRow<&QVCanvasSolidPaintMakeWithColor>,
    QVForeignEntryRow<&QVCanvasSolidPaintGetColor>,
    QVForeignEntryRow<&QVCanvasSolidPaintSetColor>,
};

// 97-113
const QVModulesForeignEntryRow kEntries97[] = {
    QVForeignEntryRow<&QVCanvasPatternMakeWithImage>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithTransformedImage>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithScaledImage>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithImageScaledWithList>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithRotatedImage>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithTranslatedImage>,
    QVForeignEntryRow<&QVCanvasPatternMakeWithImageTranslatedWithList>,
    QVForeignEntryRow<&QVCanvasPatternGetImage>,
    QVForeignEntryRow<&QVCanvasPatternSetImage>,
    QVForeignEntryRow<&QVCanvasPatternGetTransform>,
    QVForeignEntryRow<&QVCanvasPatternSetTransform>,
    QVForeignEntryRow<&QVCanvasPatternTransform>,
    QVForeignEntryRow<&QVCanvasPatternScale>,
    QVForeignEntryRow<&QVCanvasPatternScaleWithList>,
    QVForeignEntryRow<&QVCanvasPatternRotate>,
    QVForeignEntryRow<&QVCanvasPatternTranslate>,
    QVForeignEntryRow<&QVCanvasPatternTranslateWithList>,
};

// 146-154
const QVModulesForeignEntryRow kEntries146[] = {
    QVForeignEntryRow<&QVCanvasImageMakeWithPath>,
    QVForeignEntryRow<&QVCanvasImageMakeWithResourceFile>,
    QVForeignEntryRow<&QVCanvasImageMakeWithData>,
    QVForeignEntryRow<&QVCanvasImageMakeWithPixels>,
    QVForeignEntryRow<&QVCanvasImageMakeWithPixelsInFormat>,
    QVForeignEntryRow<&QVCanvasImageMakeWithPixelsWithSizeAsList>,
    QVForeignEntryRow<&QVCanvasImageGetWidth>,
    QVForeignEntryRow<&QVCanvasImageGetHeight>,
    QVForeignEntryRow<&QVCanvasImageGetPixels>,
};

// 273-274
const QVModulesForeignEntryRow kEntries273[] = {
    QVForeignEntryRow<&QVCanvasDrawImage>,
    QVForeignEntryRow<&QVCanvasDrawRectOfImage>,
};

// 114-145
const QVModulesForeignEntryRow kEntries114[] = {
    QVForeignEntryRow<&QVCanvasGradientEvaluateType>,
    QVForeignEntryRow<&QVCanvasGradientStopMake>,
    QVForeignEntryRow<&QVCanvasGradientMakeWithRamp>,
    QVForeignEntryRow<&QVCanvasGradientStopGetOffset>,
    QVForeignEntryRow<&QVCanvasGradientStopSetOffset>,
    QVForeignEntryRow<&QVCanvasGradientStopGetColor>,
    QVForeignEntryRow<&QVCanvasGradientStopSetColor>,
    QVForeignEntryRow<&QVCanvasGradientGetRamp>,
    QVForeignEntryRow<&QVCanvasGradientSetRamp>,
    QVForeignEntryRow<&QVCanvasGradientGetTypeAsString>,
    QVForeignEntryRow<&QVCanvasGradientSetTypeAsString>,
    QVForeignEntryRow<&QVCanvasGradientGetRepeat>,
    QVForeignEntryRow<&QVCanvasGradientSetRepeat>,
    QVForeignEntryRow<&QVCanvasGradientGetWrap>,
    QVForeignEntryRow<&QVCanvasGradientSetWrap>,
    QVForeignEntryRow<&QVCanvasGradientGetMirror>,
    QVForeignEntryRow<&QVCanvasGradientSetMirror>,
    QVForeignEntryRow<&QVCanvasGradientGetFrom>,
    QVForeignEntryRow<&QVCanvasGradientSetFrom>,
    QVForeignEntryRow<&QVCanvasGradientGetTo>,
    QVForeignEntryRow<&QVCanvasGradientSetTo>,
    QVForeignEntryRow<&QVCanvasGradientGetVia>,
    QVForeignEntryRow<&QVCanvasGradientSetVia>,
    QVForeignEntryRow<&QVCanvasGradientGetTransform>,
    QVForeignEntryRow<&QVCanvasGradientSetTransform>,
    QVForeignEntryRow<&QVCanvasGradientAddStop>,
    QVForeignEntryRow<&QVCanvasGradientTransform>,
    QVForeignEntryRow<&QVCanvasGradientScale>,
    QVForeignEntryRow<&QVCanvasGradientScaleWithList>,
    QVForeignEntryRow<&QVCanvasGradientRotate>,
    QVForeignEntryRow<&QVCanvasGradientTranslate>,
    QVForeignEntryRow<&QVCanvasGradientTranslateWithList>,
};

// 155-272
const QVModulesForeignEntryRow kEntries155[] = {
    QVForeignEntryRow<&QVCanvasPathMakeEmpty>,
    QVForeignEntryRow<&QVCanvasPathMakeWithInstructionsAsString>,
    QVForeignEntryRow<&QVCanvasPathMakeWithRoundedRectangle>,
    QVForeignEntryRow<&QVCanvasPathMakeWithRoundedRectangleWithRadii>,
    QVForeignEntryRow<&QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathMakeWithRectangle>,
    QVForeignEntryRow<&QVCanvasPathMakeWithEllipse>,
    QVForeignEntryRow<&QVCanvasPathMakeWithCircle>,
    QVForeignEntryRow<&QVCanvasPathMakeWithEllipseWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathMakeWithLine>,
    QVForeignEntryRow<&QVCanvasPathMakeWithPoints>,
    QVForeignEntryRow<&QVCanvasPathMakeWithArcWithRadius>,
    QVForeignEntryRow<&QVCanvasPathMakeWithArcWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathMakeWithSectorWithRadius>,
    QVForeignEntryRow<&QVCanvasPathMakeWithSectorWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathMakeWithSegmentWithRadius>,
    QVForeignEntryRow<&QVCanvasPathMakeWithSegmentWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathGetSubpaths>,
    QVForeignEntryRow<&QVCanvasPathGetSubpath>,
    QVForeignEntryRow<&QVCanvasPathGetBoundingBox>,
    QVForeignEntryRow<&QVCanvasPathGetInstructionsAsString>,
    QVForeignEntryRow<&QVCanvasPathTransform>,
    QVForeignEntryRow<&QVCanvasPathScale>,
    QVForeignEntryRow<&QVCanvasPathScaleWithList>,
    QVForeignEntryRow<&QVCanvasPathRotate>,
    QVForeignEntryRow<&QVCanvasPathTranslate>,
    QVForeignEntryRow<&QVCanvasPathTranslateWithList>,
    QVForeignEntryRow<&QVCanvasPathAddPath>,
    QVForeignEntryRow<&QVCanvasPathMoveTo>,
    QVForeignEntryRow<&QVCanvasPathLineTo>,
    QVForeignEntryRow<&QVCanvasPathCurveThroughPoint>,
    QVForeignEntryRow<&QVCanvasPathCurveThroughPoints>,
    QVForeignEntryRow<&QVCanvasPathArcTo>,
    QVForeignEntryRow<&QVCanvasPathEllipticArcToWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList>,
    QVForeignEntryRow<&QVCanvasPathClosePath>,
    QVForeignEntryRow<&QVCanvasEffectEvaluateType>,
    QVForeignEntryRow<&QVCanvasEffectMakeWithPropertyArray>,
    QVForeignEntryRow<&QVCanvasEffectMake>,
    QVForeignEntryRow<&QVCanvasEffectGetTypeAsString>,
    QVForeignEntryRow<&QVCanvasEffectGetColor>,
    QVForeignEntryRow<&QVCanvasEffectSetColor>,
    QVForeignEntryRow<&QVCanvasEffectGetBlendModeAsString>,
    QVForeignEntryRow<&QVCanvasEffectSetBlendModeAsString>,
    QVForeignEntryRow<&QVCanvasEffectGetSize>,
    QVForeignEntryRow<&QVCanvasEffectSetSize>,
    QVForeignEntryRow<&QVCanvasEffectGetSpread>,
    QVForeignEntryRow<&QVCanvasEffectSetSpread>,
    QVForeignEntryRow<&QVCanvasEffectGetDistance>,
    QVForeignEntryRow<&QVCanvasEffectSetDistance>,
    QVForeignEntryRow<&QVCanvasEffectGetAngle>,
    QVForeignEntryRow<&QVCanvasEffectSetAngle>,
    QVForeignEntryRow<&QVCanvasEffectGetKnockOut>,
    QVForeignEntryRow<&QVCanvasEffectSetKnockOut>,
    QVForeignEntryRow<&QVCanvasEffectGetSourceAsString>,
    QVForeignEntryRow<&QVCanvasEffectSetSourceAsString>,
    QVForeignEntryRow<&QVCanvasFontMake>,
    QVForeignEntryRow<&QVCanvasFontMakeWithStyle>,
    QVForeignEntryRow<&QVCanvasFontMakeWithSize>,
    QVForeignEntryRow<&QVCanvasFontGetName>,
    QVForeignEntryRow<&QVCanvasFontSetName>,
    QVForeignEntryRow<&QVCanvasFontGetBold>,
    QVForeignEntryRow<&QVCanvasFontSetBold>,
    QVForeignEntryRow<&QVCanvasFontGetItalic>,
    QVForeignEntryRow<&QVCanvasFontSetItalic>,
    QVForeignEntryRow<&QVCanvasFontGetSize>,
    QVForeignEntryRow<&QVCanvasFontSetSize>,
    QVForeignEntryRow<&QVCanvasFontMeasureTextTypographicBounds>,
    QVForeignEntryRow<&QVCanvasFontMeasureTextTypographicBoundsOnCanvas>,
    QVForeignEntryRow<&QVCanvasFontMeasureTextImageBounds>,
    QVForeignEntryRow<&QVCanvasFontMeasureTextImageBoundsOnCanvas>,
    QVForeignEntryRow<&QVCanvasAlignmentEvaluate>,
    QVForeignEntryRow<&QVCanvasGetPaint>,
    QVForeignEntryRow<&QVCanvasSetPaint>,
    QVForeignEntryRow<&QVCanvasGetFillRuleAsString>,
    QVForeignEntryRow<&QVCanvasSetFillRuleAsString>,
    QVForeignEntryRow<&QVCanvasGetAntialias>,
    QVForeignEntryRow<&QVCanvasSetAntialias>,
    QVForeignEntryRow<&QVCanvasGetOpacity>,
    QVForeignEntryRow<&QVCanvasSetOpacity>,
    QVForeignEntryRow<&QVCanvasGetBlendModeAsString>,
    QVForeignEntryRow<&QVCanvasSetBlendModeAsString>,
    QVForeignEntryRow<&QVCanvasGetStippled>,
    QVForeignEntryRow<&QVCanvasSetStippled>,
    QVForeignEntryRow<&QVCanvasGetImageResizeQualityAsString>,
    QVForeignEntryRow<&QVCanvasSetImageResizeQualityAsString>,
    QVForeignEntryRow<&QVCanvasGetStrokeWidth>,
    QVForeignEntryRow<&QVCanvasSetStrokeWidth>,
    QVForeignEntryRow<&QVCanvasGetFont>,
    QVForeignEntryRow<&QVCanvasSetFont>,
    QVForeignEntryRow<&QVCanvasGetJoinStyleAsString>,
    QVForeignEntryRow<&QVCanvasSetJoinStyleAsString>,
    QVForeignEntryRow<&QVCanvasGetCapStyleAsString>,
    QVForeignEntryRow<&QVCanvasSetCapStyleAsString>,
    QVForeignEntryRow<&QVCanvasGetMiterLimit>,
    QVForeignEntryRow<&QVCanvasSetMiterLimit>,
    QVForeignEntryRow<&QVCanvasGetDashes>,
    QVForeignEntryRow<&QVCanvasSetDashes>,
    QVForeignEntryRow<&QVCanvasGetDashPhase>,
    QVForeignEntryRow<&QVCanvasSetDashPhase>,
    QVForeignEntryRow<&QVCanvasGetClipBounds>,
    QVForeignEntryRow<&QVCanvasTransform>,
    QVForeignEntryRow<&QVCanvasScale>,
    QVForeignEntryRow<&QVCanvasScaleWithList>,
    QVForeignEntryRow<&QVCanvasRotate>,
    QVForeignEntryRow<&QVCanvasTranslate>,
    QVForeignEntryRow<&QVCanvasTranslateWithList>,
    QVForeignEntryRow<&QVCanvasSaveState>,
    QVForeignEntryRow<&QVCanvasRestoreState>,
    QVForeignEntryRow<&QVCanvasBeginLayer>,
    QVForeignEntryRow<&QVCanvasBeginLayerWithEffect>,
    QVForeignEntryRow<&QVCanvasEndLayer>,
    QVForeignEntryRow<&QVCanvasFill>,
    QVForeignEntryRow<&QVCanvasFillPath>,
    QVForeignEntryRow<&QVCanvasStroke>,
    QVForeignEntryRow<&QVCanvasStrokePath>,
    QVForeignEntryRow<&QVCanvasClipToRect>,
    QVForeignEntryRow<&QVCanvasAddPath>,
};

// 275-288
const QVModulesForeignEntryRow kEntries275[] = {
    QVForeignEntryRow<&QVCanvasMoveTo>,
    QVForeignEntryRow<&QVCanvasLineTo>,
    QVForeignEntryRow<&QVCanvasCurveThroughPoint>,
    QVForeignEntryRow<&QVCanvasCurveThroughPoints>,
    QVForeignEntryRow<&QVCanvasClosePath>,
    QVForeignEntryRow<&QVCanvasFillText>,
    QVForeignEntryRow<&QVCanvasFillTextAligned>,
    QVForeignEntryRow<&QVCanvasMeasureText>,
    QVForeignEntryRow<&QVCanvasThisCanvas>,
    QVForeignEntryRow<&QVCanvasPretendToAssignToThisCanvas>,
    QVForeignEntryRow<&QVCanvasNewCanvasWithSize>,
    QVForeignEntryRow<&QVCanvasGetPixelDataOfCanvas>,
    QVForeignEntryRow<&QVCanvasGetPixelHeightOfCanvas>,
    QVForeignEntryRow<&QVCanvasGetPixelWidthOfCanvas>,
};

// clang-format on

struct Run {
    // Index in the foreign table of the run's first entry. Row i of the run stands for index first
    // + i, so an entry's index is written nowhere in its row and follows from its place alone. In
    // the run that starts at 97, row 0 is index 97 and row 16, the last, is index 113.
    uint32_t first;
    // Points at the first row of one of the constant arrays above. The run owns nothing and copies
    // no rows. Those arrays have static storage, so the pointer holds for the life of the program,
    // and a signature taken from a row may be handed out without a copy.
    const QVModulesForeignEntryRow* entries;
    // Number of rows behind the pointer, which carries no length of its own. Valid offsets are 0
    // to count - 1, and the last index covered is first + count - 1. For the run at 155 with 118
    // rows that is 272, just before the run that starts at 273.
    uint32_t count;
};

// Takes the array by reference so that the compiler deduces N from its type. The count then
// follows the array when rows are added or removed, and a plain pointer, which has lost its
// length, does not compile here. Only the first index is given by hand, and nothing in this
// function compares it with the runs on either side.
template<size_t N>
constexpr Run MakeRun(uint32_t first, const QVModulesForeignEntryRow (&entries)[N])
{
    // The array turns into a pointer to its first row here, so this is the last point where its
    // length is known from the type, and N has to be stored beside it. The conversion brings the
    // size_t count to the 32-bit width of table indexes. The largest run has 118 rows, far below
    // that limit.
    return { first, entries, uint32_t(N) };
}

// The one list of handler runs, read both by the installer and by the signature lookup, so an
// array left out of it is neither installed nor found. The runs must not overlap and here leave no
// gap: 34 + 63 = 97, 97 + 17 = 114, 114 + 32 = 146, 146 + 9 = 155, 155 + 118 = 273, 273 + 2 = 275,
// and 275 + 14 ends after 288. A row added inside an array moves each later row of that run up by
// one index, and the first index of the next run has to move with it.
const Run kRuns[] = {
    MakeRun(34, kEntries34),
    MakeRun(97, kEntries97),
    MakeRun(114, kEntries114),
    MakeRun(146, kEntries146),
    MakeRun(155, kEntries155),
    MakeRun(273, kEntries273),
    MakeRun(275, kEntries275),
};

} // namespace

// Finds the run that holds the index and reads the signature from that run's row. It works from
// the constant arrays and not from the installed table, so the answer does not depend on
// QVCanvasInstall having run or succeeded. Index 100 falls in the run at 97 at offset 3, and the
// result is the signature of QVCanvasPatternMakeWithImageScaledWithList. The string is lent, and
// the caller must be ready for null.
const char* QVCanvasGetForeignEntrySignature(uint32_t index)
{
    // A linear walk over seven runs, ended by the first match. The lower bound is tested first
    // because the indexes are unsigned: 20 - 34 would wrap to a huge number instead of going
    // negative. Comparing the offset with the count also avoids forming first + count. At the
    // upper edge, 288 - 275 = 13 is below 14 and matches, while 289 gives 14 and does not.
    for (const Run& run : kRuns)
        if (index >= run.first && index - run.first < run.count)
            return run.entries[index - run.first].signature;
    // Reached for each index outside 34 to 288. That includes the type constructors at 20 to 33,
    // which the canvas does install but which are not in the list of runs, so null does not mean
    // that the canvas leaves the entry empty.
    return nullptr;
}

// Hands the table eight ranges, the type constructors and then the seven handler runs, and stops
// at the first one refused. Ranges accepted before a refusal are not taken back here, so after
// false the table may hold part of the canvas's entries. No state is kept between calls: a second
// call offers the same ranges again, and the result is then up to the table.
bool QVCanvasInstall(void)
{
    // The types stand apart from the runs, which keeps them out of the signature lookup. Both
    // numbers are written by hand: 14 must equal the number of rows in kTypeEntries, since a
    // larger count would read past the array and a smaller one would leave types out. 20 + 14 = 34
    // is also where the first handler run begins. If this range is refused, no handler is offered
    // at all.
    if (!QVModulesInstallForeignRows(20, kTypeEntries, 14)) return false;
    // Offers the runs in ascending order of index, each in a single call with its own start and
    // count. If the run at 114 were refused, the entries 34 to 113 would already have been
    // accepted and those from 146 on would not be tried.
    for (const Run& run : kRuns)
        if (!QVModulesInstallForeignRows(run.first, run.entries, run.count)) return false;
    // True means that each of the eight ranges was accepted, together the indexes 20 to 288
    // without a gap: 14 type constructors and 255 handlers, 269 entries in all.
    return true;
}
