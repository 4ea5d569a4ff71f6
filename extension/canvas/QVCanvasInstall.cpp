// The canvas's entries of the built-in foreign table, filled when the
// canvas installs: its type constructors (20-33), the value types (34-93),
// the solid paints (94-96), the gradients (114-145), the paths (155-190)
// and the canvas object's (227-288 but its fonts, images and text), in the
// table's order.

#include "QVCanvasInstall.h"

#include "QVCanvas.h"

#include "QVModulesTable.h"

namespace {

// clang-format off
const QVScriptForeignTableEntry kTypeEntries[] = {
    QVForeignTypeEntry<&QVCanvasPointTypeInfo>,
    QVForeignTypeEntry<&QVCanvasRectangleTypeInfo>,
    QVForeignTypeEntry<&QVCanvasTransformTypeInfo>,
    QVForeignTypeEntry<&QVCanvasColorTypeInfo>,
    QVForeignTypeEntry<&QVCanvasPaintTypeInfo>,
    QVForeignTypeEntry<&QVCanvasSolidPaintTypeInfo>,
    QVForeignTypeEntry<&QVCanvasPatternTypeInfo>,
    QVForeignTypeEntry<&QVCanvasGradientTypeInfo>,
    QVForeignTypeEntry<&QVCanvasGradientStopTypeInfo>,
    QVForeignTypeEntry<&QVCanvasImageTypeInfo>,
    QVForeignTypeEntry<&QVCanvasPathTypeInfo>,
    QVForeignTypeEntry<&QVCanvasEffectTypeInfo>,
    QVForeignTypeEntry<&QVCanvasFontTypeInfo>,
    QVForeignTypeEntry<&QVCanvasTypeInfo>,
};

const QVScriptForeignTableEntry kValueEntries[] = {
    QVForeignEntry<&QVCanvasRectangleMakeWithLTRB>,
    QVForeignEntry<&QVCanvasRectangleMakeWithList>,
    QVForeignEntry<&QVCanvasRectangleGetLeft>,
    QVForeignEntry<&QVCanvasRectangleSetLeft>,
    QVForeignEntry<&QVCanvasRectangleGetTop>,
    QVForeignEntry<&QVCanvasRectangleSetTop>,
    QVForeignEntry<&QVCanvasRectangleGetRight>,
    QVForeignEntry<&QVCanvasRectangleSetRight>,
    QVForeignEntry<&QVCanvasRectangleGetBottom>,
    QVForeignEntry<&QVCanvasRectangleSetBottom>,
    QVForeignEntry<&QVCanvasRectangleGetWidth>,
    QVForeignEntry<&QVCanvasRectangleSetWidth>,
    QVForeignEntry<&QVCanvasRectangleGetHeight>,
    QVForeignEntry<&QVCanvasRectangleSetHeight>,
    QVForeignEntry<&QVCanvasPointMake>,
    QVForeignEntry<&QVCanvasPointMakeWithList>,
    QVForeignEntry<&QVCanvasPointGetX>,
    QVForeignEntry<&QVCanvasPointSetX>,
    QVForeignEntry<&QVCanvasPointGetY>,
    QVForeignEntry<&QVCanvasPointSetY>,
    QVForeignEntry<&QVCanvasColorMakeRGBA>,
    QVForeignEntry<&QVCanvasColorMakeWithList>,
    QVForeignEntry<&QVCanvasColorGetRed>,
    QVForeignEntry<&QVCanvasColorSetRed>,
    QVForeignEntry<&QVCanvasColorGetGreen>,
    QVForeignEntry<&QVCanvasColorSetGreen>,
    QVForeignEntry<&QVCanvasColorGetBlue>,
    QVForeignEntry<&QVCanvasColorSetBlue>,
    QVForeignEntry<&QVCanvasColorGetAlpha>,
    QVForeignEntry<&QVCanvasColorSetAlpha>,
    QVForeignEntry<&QVCanvasTransformMakeIdentity>,
    QVForeignEntry<&QVCanvasTransformMakeScale>,
    QVForeignEntry<&QVCanvasTransformMakeScaleWithList>,
    QVForeignEntry<&QVCanvasTransformMakeSkew>,
    QVForeignEntry<&QVCanvasTransformMakeSkewWithList>,
    QVForeignEntry<&QVCanvasTransformMakeRotation>,
    QVForeignEntry<&QVCanvasTransformMakeTranslation>,
    QVForeignEntry<&QVCanvasTransformMakeTranslationWithList>,
    QVForeignEntry<&QVCanvasTransformMakeWithMatrixValues>,
    QVForeignEntry<&QVCanvasTransformMakeWithMatrixAsList>,
    QVForeignEntry<&QVCanvasTransformGetScaleAsList>,
    QVForeignEntry<&QVCanvasTransformSetScaleAsList>,
    QVForeignEntry<&QVCanvasTransformGetRotation>,
    QVForeignEntry<&QVCanvasTransformSetRotation>,
    QVForeignEntry<&QVCanvasTransformGetSkewAsList>,
    QVForeignEntry<&QVCanvasTransformSetSkewAsList>,
    QVForeignEntry<&QVCanvasTransformGetTranslationAsList>,
    QVForeignEntry<&QVCanvasTransformSetTranslationAsList>,
    QVForeignEntry<&QVCanvasTransformGetMatrixAsList>,
    QVForeignEntry<&QVCanvasTransformSetMatrixAsList>,
    QVForeignEntry<&QVCanvasTransformGetInverse>,
    QVForeignEntry<&QVCanvasTransformConcat>,
    QVForeignEntry<&QVCanvasTransformScale>,
    QVForeignEntry<&QVCanvasTransformScaleWithList>,
    QVForeignEntry<&QVCanvasTransformSkew>,
    QVForeignEntry<&QVCanvasTransformSkewWithList>,
    QVForeignEntry<&QVCanvasTransformRotate>,
    QVForeignEntry<&QVCanvasTransformTranslate>,
    QVForeignEntry<&QVCanvasTransformTranslateWithList>,
    QVForeignEntry<&QVCanvasTransformMultiply>,
};

const QVScriptForeignTableEntry kSolidPaintEntries[] = {
    QVForeignEntry<&QVCanvasSolidPaintMakeWithColor>,
    QVForeignEntry<&QVCanvasSolidPaintGetColor>,
    QVForeignEntry<&QVCanvasSolidPaintSetColor>,
};

const QVScriptForeignTableEntry kGradientEntries[] = {
    QVForeignEntry<&QVCanvasGradientEvaluateType>,
    QVForeignEntry<&QVCanvasGradientStopMake>,
    QVForeignEntry<&QVCanvasGradientMakeWithRamp>,
    QVForeignEntry<&QVCanvasGradientStopGetOffset>,
    QVForeignEntry<&QVCanvasGradientStopSetOffset>,
    QVForeignEntry<&QVCanvasGradientStopGetColor>,
    QVForeignEntry<&QVCanvasGradientStopSetColor>,
    QVForeignEntry<&QVCanvasGradientGetRamp>,
    QVForeignEntry<&QVCanvasGradientSetRamp>,
    QVForeignEntry<&QVCanvasGradientGetTypeAsString>,
    QVForeignEntry<&QVCanvasGradientSetTypeAsString>,
    QVForeignEntry<&QVCanvasGradientGetRepeat>,
    QVForeignEntry<&QVCanvasGradientSetRepeat>,
    QVForeignEntry<&QVCanvasGradientGetWrap>,
    QVForeignEntry<&QVCanvasGradientSetWrap>,
    QVForeignEntry<&QVCanvasGradientGetMirror>,
    QVForeignEntry<&QVCanvasGradientSetMirror>,
    QVForeignEntry<&QVCanvasGradientGetFrom>,
    QVForeignEntry<&QVCanvasGradientSetFrom>,
    QVForeignEntry<&QVCanvasGradientGetTo>,
    QVForeignEntry<&QVCanvasGradientSetTo>,
    QVForeignEntry<&QVCanvasGradientGetVia>,
    QVForeignEntry<&QVCanvasGradientSetVia>,
    QVForeignEntry<&QVCanvasGradientGetTransform>,
    QVForeignEntry<&QVCanvasGradientSetTransform>,
    QVForeignEntry<&QVCanvasGradientAddStop>,
    QVForeignEntry<&QVCanvasGradientTransform>,
    QVForeignEntry<&QVCanvasGradientScale>,
    QVForeignEntry<&QVCanvasGradientScaleWithList>,
    QVForeignEntry<&QVCanvasGradientRotate>,
    QVForeignEntry<&QVCanvasGradientTranslate>,
    QVForeignEntry<&QVCanvasGradientTranslateWithList>,
};

const QVScriptForeignTableEntry kCanvasEntries0[] = {
    QVForeignEntry<&QVCanvasGetPaint>,
    QVForeignEntry<&QVCanvasSetPaint>,
    QVForeignEntry<&QVCanvasGetFillRuleAsString>,
    QVForeignEntry<&QVCanvasSetFillRuleAsString>,
    QVForeignEntry<&QVCanvasGetAntialias>,
    QVForeignEntry<&QVCanvasSetAntialias>,
    QVForeignEntry<&QVCanvasGetOpacity>,
    QVForeignEntry<&QVCanvasSetOpacity>,
    QVForeignEntry<&QVCanvasGetBlendModeAsString>,
    QVForeignEntry<&QVCanvasSetBlendModeAsString>,
    QVForeignEntry<&QVCanvasGetStippled>,
    QVForeignEntry<&QVCanvasSetStippled>,
    QVForeignEntry<&QVCanvasGetImageResizeQualityAsString>,
    QVForeignEntry<&QVCanvasSetImageResizeQualityAsString>,
    QVForeignEntry<&QVCanvasGetStrokeWidth>,
    QVForeignEntry<&QVCanvasSetStrokeWidth>,
};

const QVScriptForeignTableEntry kCanvasEntries1[] = {
    QVForeignEntry<&QVCanvasGetJoinStyleAsString>,
    QVForeignEntry<&QVCanvasSetJoinStyleAsString>,
    QVForeignEntry<&QVCanvasGetCapStyleAsString>,
    QVForeignEntry<&QVCanvasSetCapStyleAsString>,
    QVForeignEntry<&QVCanvasGetMiterLimit>,
    QVForeignEntry<&QVCanvasSetMiterLimit>,
    QVForeignEntry<&QVCanvasGetDashes>,
    QVForeignEntry<&QVCanvasSetDashes>,
    QVForeignEntry<&QVCanvasGetDashPhase>,
    QVForeignEntry<&QVCanvasSetDashPhase>,
    QVForeignEntry<&QVCanvasGetClipBounds>,
    QVForeignEntry<&QVCanvasTransform>,
    QVForeignEntry<&QVCanvasScale>,
    QVForeignEntry<&QVCanvasScaleWithList>,
    QVForeignEntry<&QVCanvasRotate>,
    QVForeignEntry<&QVCanvasTranslate>,
    QVForeignEntry<&QVCanvasTranslateWithList>,
    QVForeignEntry<&QVCanvasSaveState>,
    QVForeignEntry<&QVCanvasRestoreState>,
    QVForeignEntry<&QVCanvasBeginLayer>,
};

const QVScriptForeignTableEntry kCanvasEntries2[] = {
    QVForeignEntry<&QVCanvasEndLayer>,
    QVForeignEntry<&QVCanvasFill>,
    QVForeignEntry<&QVCanvasFillPath>,
    QVForeignEntry<&QVCanvasStroke>,
    QVForeignEntry<&QVCanvasStrokePath>,
    QVForeignEntry<&QVCanvasClipToRect>,
    QVForeignEntry<&QVCanvasAddPath>,
};

const QVScriptForeignTableEntry kCanvasEntries3[] = {
    QVForeignEntry<&QVCanvasMoveTo>,
    QVForeignEntry<&QVCanvasLineTo>,
    QVForeignEntry<&QVCanvasCurveThroughPoint>,
    QVForeignEntry<&QVCanvasCurveThroughPoints>,
    QVForeignEntry<&QVCanvasClosePath>,
};

const QVScriptForeignTableEntry kCanvasEntries4[] = {
    QVForeignEntry<&QVCanvasThisCanvas>,
    QVForeignEntry<&QVCanvasPretendToAssignToThisCanvas>,
    QVForeignEntry<&QVCanvasNewCanvasWithSize>,
    QVForeignEntry<&QVCanvasGetPixelDataOfCanvas>,
    QVForeignEntry<&QVCanvasGetPixelHeightOfCanvas>,
    QVForeignEntry<&QVCanvasGetPixelWidthOfCanvas>,
};

const QVScriptForeignTableEntry kPathEntries[] = {
    QVForeignEntry<&QVCanvasPathMakeEmpty>,
    QVForeignEntry<&QVCanvasPathMakeWithInstructionsAsString>,
    QVForeignEntry<&QVCanvasPathMakeWithRoundedRectangle>,
    QVForeignEntry<&QVCanvasPathMakeWithRoundedRectangleWithRadii>,
    QVForeignEntry<&QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathMakeWithRectangle>,
    QVForeignEntry<&QVCanvasPathMakeWithEllipse>,
    QVForeignEntry<&QVCanvasPathMakeWithCircle>,
    QVForeignEntry<&QVCanvasPathMakeWithEllipseWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathMakeWithLine>,
    QVForeignEntry<&QVCanvasPathMakeWithPoints>,
    QVForeignEntry<&QVCanvasPathMakeWithArcWithRadius>,
    QVForeignEntry<&QVCanvasPathMakeWithArcWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathMakeWithSectorWithRadius>,
    QVForeignEntry<&QVCanvasPathMakeWithSectorWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathMakeWithSegmentWithRadius>,
    QVForeignEntry<&QVCanvasPathMakeWithSegmentWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathGetSubpaths>,
    QVForeignEntry<&QVCanvasPathGetSubpath>,
    QVForeignEntry<&QVCanvasPathGetBoundingBox>,
    QVForeignEntry<&QVCanvasPathGetInstructionsAsString>,
    QVForeignEntry<&QVCanvasPathTransform>,
    QVForeignEntry<&QVCanvasPathScale>,
    QVForeignEntry<&QVCanvasPathScaleWithList>,
    QVForeignEntry<&QVCanvasPathRotate>,
    QVForeignEntry<&QVCanvasPathTranslate>,
    QVForeignEntry<&QVCanvasPathTranslateWithList>,
    QVForeignEntry<&QVCanvasPathAddPath>,
    QVForeignEntry<&QVCanvasPathMoveTo>,
    QVForeignEntry<&QVCanvasPathLineTo>,
    QVForeignEntry<&QVCanvasPathCurveThroughPoint>,
    QVForeignEntry<&QVCanvasPathCurveThroughPoints>,
    QVForeignEntry<&QVCanvasPathArcTo>,
    QVForeignEntry<&QVCanvasPathEllipticArcToWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList>,
    QVForeignEntry<&QVCanvasPathClosePath>,
};
const char* const kValueSignatures[] = {
    QVForeignEntrySignature<&QVCanvasRectangleMakeWithLTRB>,
    QVForeignEntrySignature<&QVCanvasRectangleMakeWithList>,
    QVForeignEntrySignature<&QVCanvasRectangleGetLeft>,
    QVForeignEntrySignature<&QVCanvasRectangleSetLeft>,
    QVForeignEntrySignature<&QVCanvasRectangleGetTop>,
    QVForeignEntrySignature<&QVCanvasRectangleSetTop>,
    QVForeignEntrySignature<&QVCanvasRectangleGetRight>,
    QVForeignEntrySignature<&QVCanvasRectangleSetRight>,
    QVForeignEntrySignature<&QVCanvasRectangleGetBottom>,
    QVForeignEntrySignature<&QVCanvasRectangleSetBottom>,
    QVForeignEntrySignature<&QVCanvasRectangleGetWidth>,
    QVForeignEntrySignature<&QVCanvasRectangleSetWidth>,
    QVForeignEntrySignature<&QVCanvasRectangleGetHeight>,
    QVForeignEntrySignature<&QVCanvasRectangleSetHeight>,
    QVForeignEntrySignature<&QVCanvasPointMake>,
    QVForeignEntrySignature<&QVCanvasPointMakeWithList>,
    QVForeignEntrySignature<&QVCanvasPointGetX>,
    QVForeignEntrySignature<&QVCanvasPointSetX>,
    QVForeignEntrySignature<&QVCanvasPointGetY>,
    QVForeignEntrySignature<&QVCanvasPointSetY>,
    QVForeignEntrySignature<&QVCanvasColorMakeRGBA>,
    QVForeignEntrySignature<&QVCanvasColorMakeWithList>,
    QVForeignEntrySignature<&QVCanvasColorGetRed>,
    QVForeignEntrySignature<&QVCanvasColorSetRed>,
    QVForeignEntrySignature<&QVCanvasColorGetGreen>,
    QVForeignEntrySignature<&QVCanvasColorSetGreen>,
    QVForeignEntrySignature<&QVCanvasColorGetBlue>,
    QVForeignEntrySignature<&QVCanvasColorSetBlue>,
    QVForeignEntrySignature<&QVCanvasColorGetAlpha>,
    QVForeignEntrySignature<&QVCanvasColorSetAlpha>,
    QVForeignEntrySignature<&QVCanvasTransformMakeIdentity>,
    QVForeignEntrySignature<&QVCanvasTransformMakeScale>,
    QVForeignEntrySignature<&QVCanvasTransformMakeScaleWithList>,
    QVForeignEntrySignature<&QVCanvasTransformMakeSkew>,
    QVForeignEntrySignature<&QVCanvasTransformMakeSkewWithList>,
    QVForeignEntrySignature<&QVCanvasTransformMakeRotation>,
    QVForeignEntrySignature<&QVCanvasTransformMakeTranslation>,
    QVForeignEntrySignature<&QVCanvasTransformMakeTranslationWithList>,
    QVForeignEntrySignature<&QVCanvasTransformMakeWithMatrixValues>,
    QVForeignEntrySignature<&QVCanvasTransformMakeWithMatrixAsList>,
    QVForeignEntrySignature<&QVCanvasTransformGetScaleAsList>,
    QVForeignEntrySignature<&QVCanvasTransformSetScaleAsList>,
    QVForeignEntrySignature<&QVCanvasTransformGetRotation>,
    QVForeignEntrySignature<&QVCanvasTransformSetRotation>,
    QVForeignEntrySignature<&QVCanvasTransformGetSkewAsList>,
    QVForeignEntrySignature<&QVCanvasTransformSetSkewAsList>,
    QVForeignEntrySignature<&QVCanvasTransformGetTranslationAsList>,
    QVForeignEntrySignature<&QVCanvasTransformSetTranslationAsList>,
    QVForeignEntrySignature<&QVCanvasTransformGetMatrixAsList>,
    QVForeignEntrySignature<&QVCanvasTransformSetMatrixAsList>,
    QVForeignEntrySignature<&QVCanvasTransformGetInverse>,
    QVForeignEntrySignature<&QVCanvasTransformConcat>,
    QVForeignEntrySignature<&QVCanvasTransformScale>,
    QVForeignEntrySignature<&QVCanvasTransformScaleWithList>,
    QVForeignEntrySignature<&QVCanvasTransformSkew>,
    QVForeignEntrySignature<&QVCanvasTransformSkewWithList>,
    QVForeignEntrySignature<&QVCanvasTransformRotate>,
    QVForeignEntrySignature<&QVCanvasTransformTranslate>,
    QVForeignEntrySignature<&QVCanvasTransformTranslateWithList>,
    QVForeignEntrySignature<&QVCanvasTransformMultiply>,
};

const char* const kSolidPaintSignatures[] = {
    QVForeignEntrySignature<&QVCanvasSolidPaintMakeWithColor>,
    QVForeignEntrySignature<&QVCanvasSolidPaintGetColor>,
    QVForeignEntrySignature<&QVCanvasSolidPaintSetColor>,
};

const char* const kGradientSignatures[] = {
    QVForeignEntrySignature<&QVCanvasGradientEvaluateType>,
    QVForeignEntrySignature<&QVCanvasGradientStopMake>,
    QVForeignEntrySignature<&QVCanvasGradientMakeWithRamp>,
    QVForeignEntrySignature<&QVCanvasGradientStopGetOffset>,
    QVForeignEntrySignature<&QVCanvasGradientStopSetOffset>,
    QVForeignEntrySignature<&QVCanvasGradientStopGetColor>,
    QVForeignEntrySignature<&QVCanvasGradientStopSetColor>,
    QVForeignEntrySignature<&QVCanvasGradientGetRamp>,
    QVForeignEntrySignature<&QVCanvasGradientSetRamp>,
    QVForeignEntrySignature<&QVCanvasGradientGetTypeAsString>,
    QVForeignEntrySignature<&QVCanvasGradientSetTypeAsString>,
    QVForeignEntrySignature<&QVCanvasGradientGetRepeat>,
    QVForeignEntrySignature<&QVCanvasGradientSetRepeat>,
    QVForeignEntrySignature<&QVCanvasGradientGetWrap>,
    QVForeignEntrySignature<&QVCanvasGradientSetWrap>,
    QVForeignEntrySignature<&QVCanvasGradientGetMirror>,
    QVForeignEntrySignature<&QVCanvasGradientSetMirror>,
    QVForeignEntrySignature<&QVCanvasGradientGetFrom>,
    QVForeignEntrySignature<&QVCanvasGradientSetFrom>,
    QVForeignEntrySignature<&QVCanvasGradientGetTo>,
    QVForeignEntrySignature<&QVCanvasGradientSetTo>,
    QVForeignEntrySignature<&QVCanvasGradientGetVia>,
    QVForeignEntrySignature<&QVCanvasGradientSetVia>,
    QVForeignEntrySignature<&QVCanvasGradientGetTransform>,
    QVForeignEntrySignature<&QVCanvasGradientSetTransform>,
    QVForeignEntrySignature<&QVCanvasGradientAddStop>,
    QVForeignEntrySignature<&QVCanvasGradientTransform>,
    QVForeignEntrySignature<&QVCanvasGradientScale>,
    QVForeignEntrySignature<&QVCanvasGradientScaleWithList>,
    QVForeignEntrySignature<&QVCanvasGradientRotate>,
    QVForeignEntrySignature<&QVCanvasGradientTranslate>,
    QVForeignEntrySignature<&QVCanvasGradientTranslateWithList>,
};

const char* const kPathSignatures[] = {
    QVForeignEntrySignature<&QVCanvasPathMakeEmpty>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithInstructionsAsString>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithRoundedRectangle>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithRoundedRectangleWithRadii>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithRectangle>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithEllipse>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithCircle>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithEllipseWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithLine>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithPoints>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithArcWithRadius>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithArcWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithSectorWithRadius>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithSectorWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithSegmentWithRadius>,
    QVForeignEntrySignature<&QVCanvasPathMakeWithSegmentWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathGetSubpaths>,
    QVForeignEntrySignature<&QVCanvasPathGetSubpath>,
    QVForeignEntrySignature<&QVCanvasPathGetBoundingBox>,
    QVForeignEntrySignature<&QVCanvasPathGetInstructionsAsString>,
    QVForeignEntrySignature<&QVCanvasPathTransform>,
    QVForeignEntrySignature<&QVCanvasPathScale>,
    QVForeignEntrySignature<&QVCanvasPathScaleWithList>,
    QVForeignEntrySignature<&QVCanvasPathRotate>,
    QVForeignEntrySignature<&QVCanvasPathTranslate>,
    QVForeignEntrySignature<&QVCanvasPathTranslateWithList>,
    QVForeignEntrySignature<&QVCanvasPathAddPath>,
    QVForeignEntrySignature<&QVCanvasPathMoveTo>,
    QVForeignEntrySignature<&QVCanvasPathLineTo>,
    QVForeignEntrySignature<&QVCanvasPathCurveThroughPoint>,
    QVForeignEntrySignature<&QVCanvasPathCurveThroughPoints>,
    QVForeignEntrySignature<&QVCanvasPathArcTo>,
    QVForeignEntrySignature<&QVCanvasPathEllipticArcToWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList>,
    QVForeignEntrySignature<&QVCanvasPathClosePath>,
};
const char* const kCanvasSignatures0[] = {
    QVForeignEntrySignature<&QVCanvasGetPaint>,
    QVForeignEntrySignature<&QVCanvasSetPaint>,
    QVForeignEntrySignature<&QVCanvasGetFillRuleAsString>,
    QVForeignEntrySignature<&QVCanvasSetFillRuleAsString>,
    QVForeignEntrySignature<&QVCanvasGetAntialias>,
    QVForeignEntrySignature<&QVCanvasSetAntialias>,
    QVForeignEntrySignature<&QVCanvasGetOpacity>,
    QVForeignEntrySignature<&QVCanvasSetOpacity>,
    QVForeignEntrySignature<&QVCanvasGetBlendModeAsString>,
    QVForeignEntrySignature<&QVCanvasSetBlendModeAsString>,
    QVForeignEntrySignature<&QVCanvasGetStippled>,
    QVForeignEntrySignature<&QVCanvasSetStippled>,
    QVForeignEntrySignature<&QVCanvasGetImageResizeQualityAsString>,
    QVForeignEntrySignature<&QVCanvasSetImageResizeQualityAsString>,
    QVForeignEntrySignature<&QVCanvasGetStrokeWidth>,
    QVForeignEntrySignature<&QVCanvasSetStrokeWidth>,
};
const char* const kCanvasSignatures1[] = {
    QVForeignEntrySignature<&QVCanvasGetJoinStyleAsString>,
    QVForeignEntrySignature<&QVCanvasSetJoinStyleAsString>,
    QVForeignEntrySignature<&QVCanvasGetCapStyleAsString>,
    QVForeignEntrySignature<&QVCanvasSetCapStyleAsString>,
    QVForeignEntrySignature<&QVCanvasGetMiterLimit>,
    QVForeignEntrySignature<&QVCanvasSetMiterLimit>,
    QVForeignEntrySignature<&QVCanvasGetDashes>,
    QVForeignEntrySignature<&QVCanvasSetDashes>,
    QVForeignEntrySignature<&QVCanvasGetDashPhase>,
    QVForeignEntrySignature<&QVCanvasSetDashPhase>,
    QVForeignEntrySignature<&QVCanvasGetClipBounds>,
    QVForeignEntrySignature<&QVCanvasTransform>,
    QVForeignEntrySignature<&QVCanvasScale>,
    QVForeignEntrySignature<&QVCanvasScaleWithList>,
    QVForeignEntrySignature<&QVCanvasRotate>,
    QVForeignEntrySignature<&QVCanvasTranslate>,
    QVForeignEntrySignature<&QVCanvasTranslateWithList>,
    QVForeignEntrySignature<&QVCanvasSaveState>,
    QVForeignEntrySignature<&QVCanvasRestoreState>,
    QVForeignEntrySignature<&QVCanvasBeginLayer>,
};
const char* const kCanvasSignatures2[] = {
    QVForeignEntrySignature<&QVCanvasEndLayer>,
    QVForeignEntrySignature<&QVCanvasFill>,
    QVForeignEntrySignature<&QVCanvasFillPath>,
    QVForeignEntrySignature<&QVCanvasStroke>,
    QVForeignEntrySignature<&QVCanvasStrokePath>,
    QVForeignEntrySignature<&QVCanvasClipToRect>,
    QVForeignEntrySignature<&QVCanvasAddPath>,
};
const char* const kCanvasSignatures3[] = {
    QVForeignEntrySignature<&QVCanvasMoveTo>,
    QVForeignEntrySignature<&QVCanvasLineTo>,
    QVForeignEntrySignature<&QVCanvasCurveThroughPoint>,
    QVForeignEntrySignature<&QVCanvasCurveThroughPoints>,
    QVForeignEntrySignature<&QVCanvasClosePath>,
};
const char* const kCanvasSignatures4[] = {
    QVForeignEntrySignature<&QVCanvasThisCanvas>,
    QVForeignEntrySignature<&QVCanvasPretendToAssignToThisCanvas>,
    QVForeignEntrySignature<&QVCanvasNewCanvasWithSize>,
    QVForeignEntrySignature<&QVCanvasGetPixelDataOfCanvas>,
    QVForeignEntrySignature<&QVCanvasGetPixelHeightOfCanvas>,
    QVForeignEntrySignature<&QVCanvasGetPixelWidthOfCanvas>,
};
// clang-format on

template<size_t N>
bool Install(uint32_t first, const QVScriptForeignTableEntry (&entries)[N])
{
    return QVModulesInstallForeignEntries(first, entries, uint32_t(N));
}

struct SignatureRange {
    uint32_t first;
    const char* const* signatures;
    uint32_t count;
};

template<size_t N> constexpr SignatureRange Range(uint32_t first, const char* const (&signatures)[N])
{
    return { first, signatures, uint32_t(N) };
}

const SignatureRange kSignatureRanges[] = { Range(34, kValueSignatures),
    Range(94, kSolidPaintSignatures), Range(114, kGradientSignatures),
    Range(155, kPathSignatures),
    Range(227, kCanvasSignatures0),
    Range(245, kCanvasSignatures1),
    Range(266, kCanvasSignatures2),
    Range(275, kCanvasSignatures3),
    Range(283, kCanvasSignatures4) };

} // namespace

const char* QVCanvasGetForeignEntrySignature(uint32_t index)
{
    for (const SignatureRange& range : kSignatureRanges)
        if (index >= range.first && index - range.first < range.count)
            return range.signatures[index - range.first];
    return nullptr;
}

bool QVCanvasInstall(void)
{
    return Install(20, kTypeEntries) && Install(34, kValueEntries) && Install(94, kSolidPaintEntries)
        && Install(114, kGradientEntries) && Install(155, kPathEntries)
        && Install(227, kCanvasEntries0)
        && Install(245, kCanvasEntries1)
        && Install(266, kCanvasEntries2)
        && Install(275, kCanvasEntries3)
        && Install(283, kCanvasEntries4);
}
