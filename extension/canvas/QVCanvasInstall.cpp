// The canvas's entries of the built-in foreign table, filled when the
// canvas installs: its type constructors (20-33), the value types (34-93)
// and the paths (155-190), in the table's order.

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
// clang-format on

template<size_t N>
bool Install(uint32_t first, const QVScriptForeignTableEntry (&entries)[N])
{
    return QVModulesInstallForeignEntries(first, entries, uint32_t(N));
}

} // namespace

bool QVCanvasInstall(void)
{
    return Install(20, kTypeEntries) && Install(34, kValueEntries) && Install(155, kPathEntries);
}
