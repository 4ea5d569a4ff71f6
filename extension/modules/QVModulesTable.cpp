// The built-in foreign table, in the order the built-in module images bind
// by: one row per entry with its function, the entry made from the
// function's signature, and the width of the result it stores.

#include "QVModulesTable.h"

#include "QVModules.h"

#include "QVBridges.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <array>

namespace {

// Seeds three arrays that share one index, s_table, s_widths and s_signatures, so that each holds
// its starting values before any constructor runs. Layers then overwrite indexes from 20 up
// through the two install functions, and the first call to QVModulesGetForeignTable copies the
// machine's entries into 0 to 19. Queries by index read the arrays for what may change at run
// time, and the constant rows for what may not: the name, and whether the table supplies the entry
// itself.
struct Row {
    // Made by stringising the macro argument, so it matches the C identifier exactly and lives as
    // long as the program. QVModulesGetForeignEntryName hands this pointer out directly. Slots
    // have a name too, so an entry can be named before a layer installs it.
    const char* name;
    // Null in the machine rows and in the slots, for different reasons: the first are copied from
    // the machine's table at run time, the second wait for a layer. MakeTable reads this field
    // only for filled rows from 20 up, so neither kind of null is taken from here into the table.
    QVScriptForeignTableEntry entry;
    // Only the starting value. The row is constant, so when QVModulesInstallForeignRows brings
    // another width it goes into s_widths, and QVModulesGetForeignEntryWidth reads that array and
    // not this field.
    QVModulesForeignEntryWidth width;
    // In the rows spelled out by hand, the letter before the colon goes with the width: "r:" with
    // Word, "b:p" and "b:dd" with Byte, "d:dd" with Double, and "v:r" with None. The two have to
    // be changed together there, since nothing here checks one against the other. It is null for a
    // slot until a layer supplies one.
    const char* signature;
    // Whether the table fills the entry itself (a constant flag, since the
    // address of a function need not be one).
    bool filled;
};

// Entries 0 to 19 are the machine's own ("__builtin__"), with the widths
// of their functions.
// clang-format off
#define QV_MACHINE_ROW(NAME, WIDTH, SIGNATURE) \
    { #NAME, nullptr, kQVModulesForeignEntry##WIDTH, SIGNATURE, true }
// Rows for type info functions. Width and signature are fixed at Word and "r:" instead of being
// derived, as in the machine's own type info rows 0 to 13. Unlike those, the entry is bound here
// at compile time, so NAME has to be declared by one of the included headers.
#define QV_TYPE_ROW(NAME) \
    { #NAME, QVForeignTypeEntry<&NAME>, kQVModulesForeignEntryWord, "r:", true }
// The entry, width and signature are all computed from the address of the same function, so a
// change to the function's C declaration carries through to all three on the next build and they
// can't drift apart. NAME must be declared by an included header, as its address is a template
// argument.
#define QV_ROW(NAME) \
    { #NAME, QVForeignEntry<&NAME>, QVForeignEntryWidth<&NAME>, QVForeignEntrySignature<&NAME>, \
        true }
// NAME is used only as text here, never as a symbol, so this unit compiles and links without the
// layer that defines the function. The row holds just the place: its index stays reserved,
// MakeTable puts a failing stub there, and a layer replaces the stub later. Entries 20 to 434 are
// such slots.
#define QV_SLOT(NAME) { #NAME, nullptr, kQVModulesForeignEntryUnfilled, nullptr, false }
// clang-format on

constexpr Row kRows[] = {
    QV_MACHINE_ROW(QVAnyTypeInfo, Word, "r:"), // 0
    QV_MACHINE_ROW(QVNullTypeInfo, Word, "r:"), // 1
    QV_MACHINE_ROW(QVBooleanTypeInfo, Word, "r:"), // 2
    QV_MACHINE_ROW(QVNumberTypeInfo, Word, "r:"), // 3
    QV_MACHINE_ROW(QVStringTypeInfo, Word, "r:"), // 4
    QV_MACHINE_ROW(QVDataTypeInfo, Word, "r:"), // 5
    QV_MACHINE_ROW(QVArrayTypeInfo, Word, "r:"), // 6
    QV_MACHINE_ROW(QVProperListTypeInfo, Word, "r:"), // 7
    QV_MACHINE_ROW(QVForeignBoolTypeInfo, Word, "r:"), // 8
    QV_MACHINE_ROW(QVForeignSIntTypeInfo, Word, "r:"), // 9
    QV_MACHINE_ROW(QVForeignUIntTypeInfo, Word, "r:"), // 10
    QV_MACHINE_ROW(QVForeignFloatTypeInfo, Word, "r:"), // 11
    QV_MACHINE_ROW(QVForeignDoubleTypeInfo, Word, "r:"), // 12
    QV_MACHINE_ROW(QVForeignPointerTypeInfo, Word, "r:"), // 13
    QV_MACHINE_ROW(QVScriptBuiltinRepeatCounted, Byte, "b:p"), // 14
    QV_MACHINE_ROW(QVScriptBuiltinRepeatUpToCondition, Byte, "b:dd"), // 15
    QV_MACHINE_ROW(QVScriptBuiltinRepeatUpToIterate, Double, "d:dd"), // 16
    QV_MACHINE_ROW(QVScriptBuiltinRepeatDownToCondition, Byte, "b:dd"), // 17
    QV_MACHINE_ROW(QVScriptBuiltinRepeatDownToIterate, Double, "d:dd"), // 18
    QV_MACHINE_ROW(QVScriptBuiltinThrow, None, "v:r"), // 19
    QV_SLOT(QVCanvasPointTypeInfo), // 20
    QV_SLOT(QVCanvasRectangleTypeInfo), // 21
    QV_SLOT(QVCanvasTransformTypeInfo), // 22
    QV_SLOT(QVCanvasColorTypeInfo), // 23
    QV_SLOT(QVCanvasPaintTypeInfo), // 24
    QV_SLOT(QVCanvasSolidPaintTypeInfo), // 25
    QV_SLOT(QVCanvasPatternTypeInfo), // 26
    QV_SLOT(QVCanvasGradientTypeInfo), // 27
    QV_SLOT(QVCanvasGradientStopTypeInfo), // 28
    QV_SLOT(QVCanvasImageTypeInfo), // 29
    QV_SLOT(QVCanvasPathTypeInfo), // 30
    QV_SLOT(QVCanvasEffectTypeInfo), // 31
    QV_SLOT(QVCanvasFontTypeInfo), // 32
    QV_SLOT(QVCanvasTypeInfo), // 33
    QV_SLOT(QVCanvasRectangleMakeWithLTRB), // 34
    QV_SLOT(QVCanvasRectangleMakeWithList), // 35
    QV_SLOT(QVCanvasRectangleGetLeft), // 36
    QV_SLOT(QVCanvasRectangleSetLeft), // 37
    QV_SLOT(QVCanvasRectangleGetTop), // 38
    QV_SLOT(QVCanvasRectangleSetTop), // 39
    QV_SLOT(QVCanvasRectangleGetRight), // 40
    QV_SLOT(QVCanvasRectangleSetRight), // 41
    QV_SLOT(QVCanvasRectangleGetBottom), // 42
    QV_SLOT(QVCanvasRectangleSetBottom), // 43
    QV_SLOT(QVCanvasRectangleGetWidth), // 44
    QV_SLOT(QVCanvasRectangleSetWidth), // 45
    QV_SLOT(QVCanvasRectangleGetHeight), // 46
    QV_SLOT(QVCanvasRectangleSetHeight), // 47
    QV_SLOT(QVCanvasPointMake), // 48
    QV_SLOT(QVCanvasPointMakeWithList), // 49
    QV_SLOT(QVCanvasPointGetX), // 50
    QV_SLOT(QVCanvasPointSetX), // 51
    QV_SLOT(QVCanvasPointGetY), // 52
    QV_SLOT(QVCanvasPointSetY), // 53
    QV_SLOT(QVCanvasColorMakeRGBA), // 54
    QV_SLOT(QVCanvasColorMakeWithList), // 55
    QV_SLOT(QVCanvasColorGetRed), // 56
    QV_SLOT(QVCanvasColorSetRed), // 57
    QV_SLOT(QVCanvasColorGetGreen), // 58
    QV_SLOT(QVCanvasColorSetGreen), // 59
    QV_SLOT(QVCanvasColorGetBlue), // 60
    QV_SLOT(QVCanvasColorSetBlue), // 61
    QV_SLOT(QVCanvasColorGetAlpha), // 62
    QV_SLOT(QVCanvasColorSetAlpha), // 63
    QV_SLOT(QVCanvasTransformMakeIdentity), // 64
    QV_SLOT(QVCanvasTransformMakeScale), // 65
    QV_SLOT(QVCanvasTransformMakeScaleWithList), // 66
    QV_SLOT(QVCanvasTransformMakeSkew), // 67
    QV_SLOT(QVCanvasTransformMakeSkewWithList), // 68
    QV_SLOT(QVCanvasTransformMakeRotation), // 69
    QV_SLOT(QVCanvasTransformMakeTranslation), // 70
    QV_SLOT(QVCanvasTransformMakeTranslationWithList), // 71
    QV_SLOT(QVCanvasTransformMakeWithMatrixValues), // 72
    QV_SLOT(QVCanvasTransformMakeWithMatrixAsList), // 73
    QV_SLOT(QVCanvasTransformGetScaleAsList), // 74
    QV_SLOT(QVCanvasTransformSetScaleAsList), // 75
    QV_SLOT(QVCanvasTransformGetRotation), // 76
    QV_SLOT(QVCanvasTransformSetRotation), // 77
    QV_SLOT(QVCanvasTransformGetSkewAsList), // 78
    QV_SLOT(QVCanvasTransformSetSkewAsList), // 79
    QV_SLOT(QVCanvasTransformGetTranslationAsList), // 80
    QV_SLOT(QVCanvasTransformSetTranslationAsList), // 81
    QV_SLOT(QVCanvasTransformGetMatrixAsList), // 82
    QV_SLOT(QVCanvasTransformSetMatrixAsList), // 83
    QV_SLOT(QVCanvasTransformGetInverse), // 84
    QV_SLOT(QVCanvasTransformConcat), // 85
    QV_SLOT(QVCanvasTransformScale), // 86
    QV_SLOT(QVCanvasTransformScaleWithList), // 87
    QV_SLOT(QVCanvasTransformSkew), // 88
    QV_SLOT(QVCanvasTransformSkewWithList), // 89
    QV_SLOT(QVCanvasTransformRotate), // 90
    QV_SLOT(QVCanvasTransformTranslate), // 91
    QV_SLOT(QVCanvasTransformTranslateWithList), // 92
    QV_SLOT(QVCanvasTransformMultiply), // 93
    QV_SLOT(QVCanvasSolidPaintMakeWithColor), // 94
    QV_SLOT(QVCanvasSolidPaintGetColor), // 95
    QV_SLOT(QVCanvasSolidPaintSetColor), // 96
    QV_SLOT(QVCanvasPatternMakeWithImage), // 97
    QV_SLOT(QVCanvasPatternMakeWithTransformedImage), // 98
    QV_SLOT(QVCanvasPatternMakeWithScaledImage), // 99
    QV_SLOT(QVCanvasPatternMakeWithImageScaledWithList), // 100
    QV_SLOT(QVCanvasPatternMakeWithRotatedImage), // 101
    QV_SLOT(QVCanvasPatternMakeWithTranslatedImage), // 102
    QV_SLOT(QVCanvasPatternMakeWithImageTranslatedWithList), // 103
    QV_SLOT(QVCanvasPatternGetImage), // 104
    QV_SLOT(QVCanvasPatternSetImage), // 105
    QV_SLOT(QVCanvasPatternGetTransform), // 106
    QV_SLOT(QVCanvasPatternSetTransform), // 107
    QV_SLOT(QVCanvasPatternTransform), // 108
    QV_SLOT(QVCanvasPatternScale), // 109
    QV_SLOT(QVCanvasPatternScaleWithList), // 110
    QV_SLOT(QVCanvasPatternRotate), // 111
    QV_SLOT(QVCanvasPatternTranslate), // 112
    QV_SLOT(QVCanvasPatternTranslateWithList), // 113
    QV_SLOT(QVCanvasGradientEvaluateType), // 114
    QV_SLOT(QVCanvasGradientStopMake), // 115
    QV_SLOT(QVCanvasGradientMakeWithRamp), // 116
    QV_SLOT(QVCanvasGradientStopGetOffset), // 117
    QV_SLOT(QVCanvasGradientStopSetOffset), // 118
    QV_SLOT(QVCanvasGradientStopGetColor), // 119
    QV_SLOT(QVCanvasGradientStopSetColor), // 120
    QV_SLOT(QVCanvasGradientGetRamp), // 121
    QV_SLOT(QVCanvasGradientSetRamp), // 122
    QV_SLOT(QVCanvasGradientGetTypeAsString), // 123
    QV_SLOT(QVCanvasGradientSetTypeAsString), // 124
    QV_SLOT(QVCanvasGradientGetRepeat), // 125
    QV_SLOT(QVCanvasGradientSetRepeat), // 126
    QV_SLOT(QVCanvasGradientGetWrap), // 127
    QV_SLOT(QVCanvasGradientSetWrap), // 128
    QV_SLOT(QVCanvasGradientGetMirror), // 129
    QV_SLOT(QVCanvasGradientSetMirror), // 130
    QV_SLOT(QVCanvasGradientGetFrom), // 131
    QV_SLOT(QVCanvasGradientSetFrom), // 132
    QV_SLOT(QVCanvasGradientGetTo), // 133
    QV_SLOT(QVCanvasGradientSetTo), // 134
    QV_SLOT(QVCanvasGradientGetVia), // 135
    QV_SLOT(QVCanvasGradientSetVia), // 136
    QV_SLOT(QVCanvasGradientGetTransform), // 137
    QV_SLOT(QVCanvasGradientSetTransform), // 138
    QV_SLOT(QVCanvasGradientAddStop), // 139
    QV_SLOT(QVCanvasGradientTransform), // 140
    QV_SLOT(QVCanvasGradientScale), // 141
    QV_SLOT(QVCanvasGradientScaleWithList), // 142
    QV_SLOT(QVCanvasGradientRotate), // 143
    QV_SLOT(QVCanvasGradientTranslate), // 144
    QV_SLOT(QVCanvasGradientTranslateWithList), // 145
    QV_SLOT(QVCanvasImageMakeWithPath), // 146
    QV_SLOT(QVCanvasImageMakeWithResourceFile), // 147
    QV_SLOT(QVCanvasImageMakeWithData), // 148
    QV_SLOT(QVCanvasImageMakeWithPixels), // 149
    QV_SLOT(QVCanvasImageMakeWithPixelsInFormat), // 150
    QV_SLOT(QVCanvasImageMakeWithPixelsWithSizeAsList), // 151
    QV_SLOT(QVCanvasImageGetWidth), // 152
    QV_SLOT(QVCanvasImageGetHeight), // 153
    QV_SLOT(QVCanvasImageGetPixels), // 154
    QV_SLOT(QVCanvasPathMakeEmpty), // 155
    QV_SLOT(QVCanvasPathMakeWithInstructionsAsString), // 156
    QV_SLOT(QVCanvasPathMakeWithRoundedRectangle), // 157
    QV_SLOT(QVCanvasPathMakeWithRoundedRectangleWithRadii), // 158
    QV_SLOT(QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList), // 159
    QV_SLOT(QVCanvasPathMakeWithRectangle), // 160
    QV_SLOT(QVCanvasPathMakeWithEllipse), // 161
    QV_SLOT(QVCanvasPathMakeWithCircle), // 162
    QV_SLOT(QVCanvasPathMakeWithEllipseWithRadiiAsList), // 163
    QV_SLOT(QVCanvasPathMakeWithLine), // 164
    QV_SLOT(QVCanvasPathMakeWithPoints), // 165
    QV_SLOT(QVCanvasPathMakeWithArcWithRadius), // 166
    QV_SLOT(QVCanvasPathMakeWithArcWithRadiiAsList), // 167
    QV_SLOT(QVCanvasPathMakeWithSectorWithRadius), // 168
    QV_SLOT(QVCanvasPathMakeWithSectorWithRadiiAsList), // 169
    QV_SLOT(QVCanvasPathMakeWithSegmentWithRadius), // 170
    QV_SLOT(QVCanvasPathMakeWithSegmentWithRadiiAsList), // 171
    QV_SLOT(QVCanvasPathGetSubpaths), // 172
    QV_SLOT(QVCanvasPathGetSubpath), // 173
    QV_SLOT(QVCanvasPathGetBoundingBox), // 174
    QV_SLOT(QVCanvasPathGetInstructionsAsString), // 175
    QV_SLOT(QVCanvasPathTransform), // 176
    QV_SLOT(QVCanvasPathScale), // 177
    QV_SLOT(QVCanvasPathScaleWithList), // 178
    QV_SLOT(QVCanvasPathRotate), // 179
    QV_SLOT(QVCanvasPathTranslate), // 180
    QV_SLOT(QVCanvasPathTranslateWithList), // 181
    QV_SLOT(QVCanvasPathAddPath), // 182
    QV_SLOT(QVCanvasPathMoveTo), // 183
    QV_SLOT(QVCanvasPathLineTo), // 184
    QV_SLOT(QVCanvasPathCurveThroughPoint), // 185
    QV_SLOT(QVCanvasPathCurveThroughPoints), // 186
    QV_SLOT(QVCanvasPathArcTo), // 187
    QV_SLOT(QVCanvasPathEllipticArcToWithRadiiAsList), // 188
    QV_SLOT(QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList), // 189
    QV_SLOT(QVCanvasPathClosePath), // 190
    QV_SLOT(QVCanvasEffectEvaluateType), // 191
    QV_SLOT(QVCanvasEffectMakeWithPropertyArray), // 192
    QV_SLOT(QVCanvasEffectMake), // 193
    QV_SLOT(QVCanvasEffectGetTypeAsString), // 194
    QV_SLOT(QVCanvasEffectGetColor), // 195
    QV_SLOT(QVCanvasEffectSetColor), // 196
    QV_SLOT(QVCanvasEffectGetBlendModeAsString), // 197
    QV_SLOT(QVCanvasEffectSetBlendModeAsString), // 198
    QV_SLOT(QVCanvasEffectGetSize), // 199
    QV_SLOT(QVCanvasEffectSetSize), // 200
    QV_SLOT(QVCanvasEffectGetSpread), // 201
    QV_SLOT(QVCanvasEffectSetSpread), // 202
    QV_SLOT(QVCanvasEffectGetDistance), // 203
    QV_SLOT(QVCanvasEffectSetDistance), // 204
    QV_SLOT(QVCanvasEffectGetAngle), // 205
    QV_SLOT(QVCanvasEffectSetAngle), // 206
    QV_SLOT(QVCanvasEffectGetKnockOut), // 207
    QV_SLOT(QVCanvasEffectSetKnockOut), // 208
    QV_SLOT(QVCanvasEffectGetSourceAsString), // 209
    QV_SLOT(QVCanvasEffectSetSourceAsString), // 210
    QV_SLOT(QVCanvasFontMake), // 211
    QV_SLOT(QVCanvasFontMakeWithStyle), // 212
    QV_SLOT(QVCanvasFontMakeWithSize), // 213
    QV_SLOT(QVCanvasFontGetName), // 214
    QV_SLOT(QVCanvasFontSetName), // 215
    QV_SLOT(QVCanvasFontGetBold), // 216
    QV_SLOT(QVCanvasFontSetBold), // 217
    QV_SLOT(QVCanvasFontGetItalic), // 218
    QV_SLOT(QVCanvasFontSetItalic), // 219
    QV_SLOT(QVCanvasFontGetSize), // 220
    QV_SLOT(QVCanvasFontSetSize), // 221
    QV_SLOT(QVCanvasFontMeasureTextTypographicBounds), // 222
    QV_SLOT(QVCanvasFontMeasureTextTypographicBoundsOnCanvas), // 223
    QV_SLOT(QVCanvasFontMeasureTextImageBounds), // 224
    QV_SLOT(QVCanvasFontMeasureTextImageBoundsOnCanvas), // 225
    QV_SLOT(QVCanvasAlignmentEvaluate), // 226
    QV_SLOT(QVCanvasGetPaint), // 227
    QV_SLOT(QVCanvasSetPaint), // 228
    QV_SLOT(QVCanvasGetFillRuleAsString), // 229
    QV_SLOT(QVCanvasSetFillRuleAsString), // 230
    QV_SLOT(QVCanvasGetAntialias), // 231
    QV_SLOT(QVCanvasSetAntialias), // 232
    QV_SLOT(QVCanvasGetOpacity), // 233
    QV_SLOT(QVCanvasSetOpacity), // 234
    QV_SLOT(QVCanvasGetBlendModeAsString), // 235
    QV_SLOT(QVCanvasSetBlendModeAsString), // 236
    QV_SLOT(QVCanvasGetStippled), // 237
    QV_SLOT(QVCanvasSetStippled), // 238
    QV_SLOT(QVCanvasGetImageResizeQualityAsString), // 239
    QV_SLOT(QVCanvasSetImageResizeQualityAsString), // 240
    QV_SLOT(QVCanvasGetStrokeWidth), // 241
    QV_SLOT(QVCanvasSetStrokeWidth), // 242
    QV_SLOT(QVCanvasGetFont), // 243
    QV_SLOT(QVCanvasSetFont), // 244
    QV_SLOT(QVCanvasGetJoinStyleAsString), // 245
    QV_SLOT(QVCanvasSetJoinStyleAsString), // 246
    QV_SLOT(QVCanvasGetCapStyleAsString), // 247
    QV_SLOT(QVCanvasSetCapStyleAsString), // 248
    QV_SLOT(QVCanvasGetMiterLimit), // 249
    QV_SLOT(QVCanvasSetMiterLimit), // 250
    QV_SLOT(QVCanvasGetDashes), // 251
    QV_SLOT(QVCanvasSetDashes), // 252
    QV_SLOT(QVCanvasGetDashPhase), // 253
    QV_SLOT(QVCanvasSetDashPhase), // 254
    QV_SLOT(QVCanvasGetClipBounds), // 255
    QV_SLOT(QVCanvasTransform), // 256
    QV_SLOT(QVCanvasScale), // 257
    QV_SLOT(QVCanvasScaleWithList), // 258
    QV_SLOT(QVCanvasRotate), // 259
    QV_SLOT(QVCanvasTranslate), // 260
    QV_SLOT(QVCanvasTranslateWithList), // 261
    QV_SLOT(QVCanvasSaveState), // 262
    QV_SLOT(QVCanvasRestoreState), // 263
    QV_SLOT(QVCanvasBeginLayer), // 264
    QV_SLOT(QVCanvasBeginLayerWithEffect), // 265
    QV_SLOT(QVCanvasEndLayer), // 266
    QV_SLOT(QVCanvasFill), // 267
    QV_SLOT(QVCanvasFillPath), // 268
    QV_SLOT(QVCanvasStroke), // 269
    QV_SLOT(QVCanvasStrokePath), // 270
    QV_SLOT(QVCanvasClipToRect), // 271
    QV_SLOT(QVCanvasAddPath), // 272
    QV_SLOT(QVCanvasDrawImage), // 273
    QV_SLOT(QVCanvasDrawRectOfImage), // 274
    QV_SLOT(QVCanvasMoveTo), // 275
    QV_SLOT(QVCanvasLineTo), // 276
    QV_SLOT(QVCanvasCurveThroughPoint), // 277
    QV_SLOT(QVCanvasCurveThroughPoints), // 278
    QV_SLOT(QVCanvasClosePath), // 279
    QV_SLOT(QVCanvasFillText), // 280
    QV_SLOT(QVCanvasFillTextAligned), // 281
    QV_SLOT(QVCanvasMeasureText), // 282
    QV_SLOT(QVCanvasThisCanvas), // 283
    QV_SLOT(QVCanvasPretendToAssignToThisCanvas), // 284
    QV_SLOT(QVCanvasNewCanvasWithSize), // 285
    QV_SLOT(QVCanvasGetPixelDataOfCanvas), // 286
    QV_SLOT(QVCanvasGetPixelHeightOfCanvas), // 287
    QV_SLOT(QVCanvasGetPixelWidthOfCanvas), // 288
    QV_SLOT(QVEngineScriptObjectTypeInfo), // 289
    QV_SLOT(QVEngineExecResolveScriptObject), // 290
    QV_SLOT(QVEngineEvalScriptObjectExists), // 291
    QV_SLOT(QVEngineEvalScriptObjectDoesNotExist), // 292
    QV_SLOT(QVEngineExecGetPropertyOfScriptObject), // 293
    QV_SLOT(QVEngineExecSetPropertyOfScriptObject), // 294
    QV_SLOT(QVEngineEvalOwnerOfScriptObject), // 295
    QV_SLOT(QVEngineEvalChildrenOfScriptObject), // 296
    QV_SLOT(QVEngineExecSendToScriptObject), // 297
    QV_SLOT(QVEngineExecSendToScriptObjectWithArguments), // 298
    QV_SLOT(QVEngineExecPostToScriptObject), // 299
    QV_SLOT(QVEngineExecPostToScriptObjectWithArguments), // 300
    QV_SLOT(QVEngineExecSend), // 301
    QV_SLOT(QVEngineExecSendWithArguments), // 302
    QV_SLOT(QVEngineExecPost), // 303
    QV_SLOT(QVEngineExecPostWithArguments), // 304
    QV_SLOT(QVEngineEvalCaller), // 305
    QV_SLOT(QVEngineEvalMessageWasHandled), // 306
    QV_SLOT(QVEngineEvalMessageWasNotHandled), // 307
    QV_SLOT(QVEngineExecExecuteScript), // 308
    QV_SLOT(QVEngineExecExecuteScriptWithArguments), // 309
    QV_SLOT(QVEngineExecExecuteScriptInScriptObject), // 310
    QV_SLOT(QVEngineExecExecuteScriptInScriptObjectWithArguments), // 311
    QV_SLOT(QVEngineExecLog), // 312
    QV_SLOT(QVEngineExecLogWithValues), // 313
    QV_SLOT(QVEngineAddRunloopAction), // 314
    QV_SLOT(QVEngineRemoveRunloopAction), // 315
    QV_SLOT(QVEngineRunloopWait), // 316
    QV_SLOT(QVEngineRunloopBreakWait), // 317
    QV_SLOT(QVEngineEvalTheColumnDelimiter), // 318
    QV_SLOT(QVEngineEvalTheRowDelimiter), // 319
    QV_SLOT(QVEngineEvalTheLineDelimiter), // 320
    QV_SLOT(QVEngineEvalTheItemDelimiter), // 321
    QV_SLOT(QVEngineEvalMyResourcesFolder), // 322
    QV_SLOT(QVWidgetExecRedrawAll), // 323
    QV_SLOT(QVWidgetExecScheduleTimerIn), // 324
    QV_SLOT(QVWidgetExecCancelTimer), // 325
    QV_SLOT(QVWidgetEvalInEditMode), // 326
    QV_SLOT(QVWidgetExecTriggerAll), // 327
    QV_SLOT(QVWidgetGetMyScriptObject), // 328
    QV_SLOT(QVWidgetGetMyName), // 329
    QV_SLOT(QVWidgetGetMyRectangle), // 330
    QV_SLOT(QVWidgetGetMyBounds), // 331
    QV_SLOT(QVWidgetGetMyWidth), // 332
    QV_SLOT(QVWidgetGetMyHeight), // 333
    QV_SLOT(QVWidgetGetMyFont), // 334
    QV_SLOT(QVWidgetGetMyEnabled), // 335
    QV_SLOT(QVWidgetGetMyDisabled), // 336
    QV_SLOT(QVWidgetGetMyPaint), // 337
    QV_SLOT(QVWidgetGetMyPixelScale), // 338
    QV_SLOT(QVWidgetGetMousePosition), // 339
    QV_SLOT(QVWidgetGetClickPosition), // 340
    QV_SLOT(QVWidgetGetClickButton), // 341
    QV_SLOT(QVWidgetGetClickCount), // 342
    QV_SLOT(QVWidgetGetTouchId), // 343
    QV_SLOT(QVWidgetGetTouchPosition), // 344
    QV_SLOT(QVWidgetGetNumberOfTouches), // 345
    QV_SLOT(QVWidgetGetPositionOfTouch), // 346
    QV_SLOT(QVWidgetGetTouchIDs), // 347
    QV_SLOT(QVWidgetEvalIsPointWithinRect), // 348
    QV_SLOT(QVWidgetEvalIsPointNotWithinRect), // 349
    QV_SLOT(QVWidgetExecPopupMenuAtLocation), // 350
    QV_SLOT(QVWidgetExecPopupAtLocation), // 351
    QV_SLOT(QVWidgetExecPopupAtLocationWithProperties), // 352
    QV_SLOT(QVWidgetEvalIsPopup), // 353
    QV_SLOT(QVWidgetExecClosePopup), // 354
    QV_SLOT(QVWidgetExecClosePopupWithResult), // 355
    QV_SLOT(QVWidgetTypeInfo), // 356
    QV_SLOT(QVWidgetEvalTheTarget), // 357
    QV_SLOT(QVWidgetEvalMyChildren), // 358
    QV_SLOT(QVWidgetEvalANewWidget), // 359
    QV_SLOT(QVWidgetExecPlaceWidget), // 360
    QV_SLOT(QVWidgetExecPlaceWidgetAt), // 361
    QV_SLOT(QVWidgetExecPlaceWidgetRelative), // 362
    QV_SLOT(QVWidgetExecUnplaceWidget), // 363
    QV_SLOT(QVWidgetGetPropertyOfWidget), // 364
    QV_SLOT(QVWidgetSetPropertyOfWidget), // 365
    QV_SLOT(QVWidgetGetRectangleOfWidget), // 366
    QV_SLOT(QVWidgetSetRectangleOfWidget), // 367
    QV_SLOT(QVWidgetGetWidthOfWidget), // 368
    QV_SLOT(QVWidgetSetWidthOfWidget), // 369
    QV_SLOT(QVWidgetGetHeightOfWidget), // 370
    QV_SLOT(QVWidgetSetHeightOfWidget), // 371
    QV_SLOT(QVWidgetGetLocationOfWidget), // 372
    QV_SLOT(QVWidgetSetLocationOfWidget), // 373
    QV_SLOT(QVWidgetGetEnabledOfWidget), // 374
    QV_SLOT(QVWidgetSetEnabledOfWidget), // 375
    QV_SLOT(QVWidgetGetDisabledOfWidget), // 376
    QV_SLOT(QVWidgetSetDisabledOfWidget), // 377
    QV_SLOT(QVWidgetGetAnnotationOfWidget), // 378
    QV_SLOT(QVWidgetSetAnnotationOfWidget), // 379
    QV_SLOT(QVWidgetGetNativeLayerOfWidget), // 380
    QV_SLOT(QVWidgetSetNativeLayerOfWidget), // 381
    QV_SLOT(QVWidgetGetStackNativeViewOfWidget), // 382
    QV_SLOT(QVWidgetGetStackNativeDisplayOfWidget), // 383
    QV_SLOT(QVWidgetGetMyNativeLayer), // 384
    QV_SLOT(QVWidgetSetMyNativeLayer), // 385
    QV_SLOT(QVWidgetGetMyStackNativeView), // 386
    QV_SLOT(QVWidgetGetMyStackNativeDisplay), // 387
    QV_SLOT(QVWidgetGetNativeLayerCanRenderToContext), // 388
    QV_SLOT(QVWidgetSetNativeLayerCanRenderToContext), // 389
    QV_SLOT(QVWidgetGetMyNativeLayerCanRenderToContext), // 390
    QV_SLOT(QVWidgetSetMyNativeLayerCanRenderToContext), // 391
    QV_SLOT(QVBrowserLibraryInitialize), // 392
    QV_SLOT(QVBrowserLibraryFinalize), // 393
    QV_SLOT(QVBrowserLibrarySetWaitFunction), // 394
    QV_SLOT(QVBrowserLibrarySetBreakWaitFunction), // 395
    QV_SLOT(QVBrowserLibraryGetRunloopCallback), // 396
    QV_SLOT(QVBrowserFactoryGet), // 397
    QV_SLOT(QVBrowserFactoryCreateBrowser), // 398
    QV_SLOT(QVBrowserRetain), // 399
    QV_SLOT(QVBrowserRelease), // 400
    QV_SLOT(QVBrowserGetNativeLayer), // 401
    QV_SLOT(QVBrowserGetBoolProperty), // 402
    QV_SLOT(QVBrowserSetBoolProperty), // 403
    QV_SLOT(QVBrowserGetStringProperty), // 404
    QV_SLOT(QVBrowserSetStringProperty), // 405
    QV_SLOT(QVBrowserGoBack), // 406
    QV_SLOT(QVBrowserGoForward), // 407
    QV_SLOT(QVBrowserGoToURL), // 408
    QV_SLOT(QVBrowserEvaluateJavaScript), // 409
    QV_SLOT(QVBrowserListGetSize), // 410
    QV_SLOT(QVBrowserListGetType), // 411
    QV_SLOT(QVBrowserListGetBoolean), // 412
    QV_SLOT(QVBrowserListGetInteger), // 413
    QV_SLOT(QVBrowserListGetDouble), // 414
    QV_SLOT(QVBrowserListGetUTF8String), // 415
    QV_SLOT(QVBrowserListGetList), // 416
    QV_SLOT(QVBrowserListGetDictionary), // 417
    QV_SLOT(QVBrowserDictionaryGetKeys), // 418
    QV_SLOT(QVBrowserDictionaryGetKeyCount), // 419
    QV_SLOT(QVBrowserDictionaryGetKey), // 420
    QV_SLOT(QVBrowserDictionaryGetType), // 421
    QV_SLOT(QVBrowserDictionaryGetBoolean), // 422
    QV_SLOT(QVBrowserDictionaryGetInteger), // 423
    QV_SLOT(QVBrowserDictionaryGetDouble), // 424
    QV_SLOT(QVBrowserDictionaryGetUTF8String), // 425
    QV_SLOT(QVBrowserDictionaryGetList), // 426
    QV_SLOT(QVBrowserDictionaryGetDictionary), // 427
    QV_SLOT(QVBrowserSetRequestHandler), // 428
    QV_SLOT(QVBrowserSetJavaScriptHandler), // 429
    QV_SLOT(QVJSObjectTypeInfo), // 430
    QV_SLOT(QVEmscriptenPointerFromJSObject), // 431
    QV_SLOT(QVEmscriptenPointerToJSObject), // 432
    QV_SLOT(QVEmscriptenEvaluateJavaScriptWithArguments), // 433
    QV_SLOT(QVEmscriptenWrapJSEventHandler), // 434
    QV_ROW(QVArithmeticExecAddIntegerToInteger), // 435
    QV_ROW(QVArithmeticExecAddRealToReal), // 436
    QV_ROW(QVArithmeticExecAddNumberToNumber), // 437
    QV_ROW(QVArithmeticExecSubtractIntegerFromInteger), // 438
    QV_ROW(QVArithmeticExecSubtractRealFromReal), // 439
    QV_ROW(QVArithmeticExecSubtractNumberFromNumber), // 440
    QV_ROW(QVArithmeticExecMultiplyIntegerByInteger), // 441
    QV_ROW(QVArithmeticExecMultiplyRealByReal), // 442
    QV_ROW(QVArithmeticExecMultiplyNumberByNumber), // 443
    QV_ROW(QVArithmeticExecDivideIntegerByInteger), // 444
    QV_ROW(QVArithmeticExecDivideRealByReal), // 445
    QV_ROW(QVArithmeticExecDivideNumberByNumber), // 446
    QV_ROW(QVArithmeticEvalPlusInteger), // 447
    QV_ROW(QVArithmeticEvalPlusReal), // 448
    QV_ROW(QVArithmeticEvalPlusNumber), // 449
    QV_ROW(QVArithmeticEvalMinusInteger), // 450
    QV_ROW(QVArithmeticEvalMinusReal), // 451
    QV_ROW(QVArithmeticEvalMinusNumber), // 452
    QV_ROW(QVArithmeticEvalIntegerPlusInteger), // 453
    QV_ROW(QVArithmeticEvalRealPlusReal), // 454
    QV_ROW(QVArithmeticEvalNumberPlusNumber), // 455
    QV_ROW(QVArithmeticEvalIntegerMinusInteger), // 456
    QV_ROW(QVArithmeticEvalRealMinusReal), // 457
    QV_ROW(QVArithmeticEvalNumberMinusNumber), // 458
    QV_ROW(QVArithmeticEvalIntegerTimesInteger), // 459
    QV_ROW(QVArithmeticEvalRealTimesReal), // 460
    QV_ROW(QVArithmeticEvalNumberTimesNumber), // 461
    QV_ROW(QVArithmeticEvalIntegerOverInteger), // 462
    QV_ROW(QVArithmeticEvalRealOverReal), // 463
    QV_ROW(QVArithmeticEvalNumberOverNumber), // 464
    QV_ROW(QVArithmeticEvalIntegerModInteger), // 465
    QV_ROW(QVArithmeticEvalRealModReal), // 466
    QV_ROW(QVArithmeticEvalNumberModNumber), // 467
    QV_ROW(QVArithmeticEvalIntegerWrapInteger), // 468
    QV_ROW(QVArithmeticEvalRealWrapReal), // 469
    QV_ROW(QVArithmeticEvalNumberWrapNumber), // 470
    QV_ROW(QVArithmeticEvalIntegerIsGreaterThanInteger), // 471
    QV_ROW(QVArithmeticEvalRealIsGreaterThanReal), // 472
    QV_ROW(QVArithmeticEvalNumberIsGreaterThanNumber), // 473
    QV_ROW(QVArithmeticEvalIntegerIsGreaterThanOrEqualToInteger), // 474
    QV_ROW(QVArithmeticEvalRealIsGreaterThanOrEqualToReal), // 475
    QV_ROW(QVArithmeticEvalNumberIsGreaterThanOrEqualToNumber), // 476
    QV_ROW(QVArithmeticEvalIntegerIsLessThanInteger), // 477
    QV_ROW(QVArithmeticEvalRealIsLessThanReal), // 478
    QV_ROW(QVArithmeticEvalNumberIsLessThanNumber), // 479
    QV_ROW(QVArithmeticEvalIntegerIsLessThanOrEqualToInteger), // 480
    QV_ROW(QVArithmeticEvalRealIsLessThanOrEqualToReal), // 481
    QV_ROW(QVArithmeticEvalNumberIsLessThanOrEqualToNumber), // 482
    QV_ROW(QVArithmeticEvalEqualToInteger), // 483
    QV_ROW(QVArithmeticEvalEqualToReal), // 484
    QV_ROW(QVArithmeticEvalEqualToNumber), // 485
    QV_ROW(QVArithmeticEvalNotEqualToInteger), // 486
    QV_ROW(QVArithmeticEvalNotEqualToReal), // 487
    QV_ROW(QVArithmeticEvalNotEqualToNumber), // 488
    QV_ROW(QVArithmeticEvalNumberFormattedAsString), // 489
    QV_ROW(QVArithmeticEvalStringParsedAsNumber), // 490
    QV_ROW(QVArithmeticExecFormatNumberAsString), // 491
    QV_ROW(QVArithmeticExecParseStringAsNumber), // 492
    QV_ROW(QVArithmeticEvalListOfStringParsedAsListOfNumber), // 493
    QV_ROW(QVArithmeticExecParseListOfStringAsListOfNumber), // 494
    QV_ROW(QVArrayEvalKeysOf), // 495
    QV_ROW(QVArrayEvalElementsOf), // 496
    QV_ROW(QVArrayEvalIsAmongTheKeysOfCaseless), // 497
    QV_ROW(QVArrayEvalIsAmongTheElementsOf), // 498
    QV_ROW(QVArrayEvalNumberOfElementsIn), // 499
    QV_ROW(QVArrayFetchElementOfCaseless), // 500
    QV_ROW(QVArrayStoreElementOfCaseless), // 501
    QV_ROW(QVArrayEvalEmpty), // 502
    QV_ROW(QVArrayRepeatForEachElement), // 503
    QV_ROW(QVArrayRepeatForEachKey), // 504
    QV_ROW(QVArrayDeleteElementOfCaseless), // 505
    QV_ROW(QVStringExecPutStringBefore), // 506
    QV_ROW(QVBinaryExecPutBytesBefore), // 507
    QV_ROW(QVBinaryExecPutBytesAfter), // 508
    QV_ROW(QVBinaryEvalConcatenateBytes), // 509
    QV_ROW(QVBinaryEvalIsEqualTo), // 510
    QV_ROW(QVBinaryEvalIsNotEqualTo), // 511
    QV_ROW(QVBinaryEvalIsLessThan), // 512
    QV_ROW(QVBinaryEvalIsGreaterThan), // 513
    QV_ROW(QVDataEvalEmpty), // 514
    QV_ROW(QVBitwiseEvalBitwiseAnd), // 515
    QV_ROW(QVBitwiseEvalBitwiseOr), // 516
    QV_ROW(QVBitwiseEvalBitwiseNot), // 517
    QV_ROW(QVBitwiseEvalBitwiseXor), // 518
    QV_ROW(QVBitwiseEvalBitwiseShiftLeft), // 519
    QV_ROW(QVBitwiseEvalBitwiseShiftRight), // 520
    QV_ROW(QVByteEvalNumberOfBytesIn), // 521
    QV_ROW(QVByteEvalOffsetOfBytes), // 522
    QV_ROW(QVByteEvalOffsetOfBytesBefore), // 523
    QV_ROW(QVByteEvalOffsetOfBytesAfter), // 524
    QV_ROW(QVByteEvalContainsBytes), // 525
    QV_ROW(QVByteEvalBeginsWithBytes), // 526
    QV_ROW(QVByteEvalEndsWithBytes), // 527
    QV_ROW(QVByteFetchByteOf), // 528
    QV_ROW(QVByteStoreByteOf), // 529
    QV_ROW(QVByteFetchByteRangeOf), // 530
    QV_ROW(QVByteStoreByteRangeOf), // 531
    QV_ROW(QVByteRepeatForEachByte), // 532
    QV_ROW(QVByteFetchFirstByteOf), // 533
    QV_ROW(QVByteStoreFirstByteOf), // 534
    QV_ROW(QVByteFetchLastByteOf), // 535
    QV_ROW(QVByteStoreLastByteOf), // 536
    QV_ROW(QVByteExecDeleteByteOf), // 537
    QV_ROW(QVByteExecDeleteByteRangeOf), // 538
    QV_ROW(QVByteExecDeleteLastByteOf), // 539
    QV_ROW(QVByteExecDeleteFirstByteOf), // 540
    QV_ROW(QVDataExecRandomBytes), // 541
    QV_ROW(QVByteEvalByteWithCode), // 542
    QV_ROW(QVByteEvalCodeOfByte), // 543
    QV_ROW(QVDataExecReverseBytesOf), // 544
    QV_ROW(QVCharFetchCharOf), // 545
    QV_ROW(QVCharStoreCharOf), // 546
    QV_ROW(QVCharFetchCharRangeOf), // 547
    QV_ROW(QVCharStoreCharRangeOf), // 548
    QV_ROW(QVCharEvalNumberOfCharsIn), // 549
    QV_ROW(QVCharEvalIsAmongTheCharsOf), // 550
    QV_ROW(QVCharEvalOffsetOfChars), // 551
    QV_ROW(QVCharEvalOffsetOfCharsBefore), // 552
    QV_ROW(QVCharEvalOffsetOfCharsAfter), // 553
    QV_ROW(QVCharEvalContains), // 554
    QV_ROW(QVCharEvalBeginsWith), // 555
    QV_ROW(QVCharEvalEndsWith), // 556
    QV_ROW(QVCharEvalNewlineCharacter), // 557
    QV_ROW(QVCharRepeatForEachChar), // 558
    QV_ROW(QVCharFetchFirstCharOf), // 559
    QV_ROW(QVCharStoreFirstCharOf), // 560
    QV_ROW(QVCharFetchLastCharOf), // 561
    QV_ROW(QVCharStoreLastCharOf), // 562
    QV_ROW(QVCharExecDeleteCharOf), // 563
    QV_ROW(QVCharExecDeleteCharRangeOf), // 564
    QV_ROW(QVCharExecDeleteLastCharOf), // 565
    QV_ROW(QVCharExecDeleteFirstCharOf), // 566
    QV_ROW(QVStringEvalCodeOfChar), // 567
    QV_ROW(QVStringEvalCharWithCode), // 568
    QV_ROW(QVStringExecReverseCharsOf), // 569
    QV_ROW(QVCodeunitFetchCodeunitOf), // 570
    QV_ROW(QVCodeunitStoreCodeunitOf), // 571
    QV_ROW(QVCodeunitFetchCodeunitRangeOf), // 572
    QV_ROW(QVCodeunitStoreCodeunitRangeOf), // 573
    QV_ROW(QVCodeunitEvalNumberOfCodeunitsIn), // 574
    QV_ROW(QVCodeunitEvalOffsetOfCodeunits), // 575
    QV_ROW(QVCodeunitEvalOffsetOfCodeunitsBefore), // 576
    QV_ROW(QVCodeunitEvalOffsetOfCodeunitsAfter), // 577
    QV_ROW(QVCodeunitEvalContains), // 578
    QV_ROW(QVCodeunitEvalBeginsWith), // 579
    QV_ROW(QVCodeunitEvalEndsWith), // 580
    QV_ROW(QVCodeunitRepeatForEachCodeunit), // 581
    QV_ROW(QVCodeunitFetchFirstCodeunitOf), // 582
    QV_ROW(QVCodeunitStoreFirstCodeunitOf), // 583
    QV_ROW(QVCodeunitFetchLastCodeunitOf), // 584
    QV_ROW(QVCodeunitStoreLastCodeunitOf), // 585
    QV_ROW(QVCodeunitExecDeleteCodeunitOf), // 586
    QV_ROW(QVCodeunitExecDeleteCodeunitRangeOf), // 587
    QV_ROW(QVCodeunitExecDeleteLastCodeunitOf), // 588
    QV_ROW(QVCodeunitExecDeleteFirstCodeunitOf), // 589
    QV_ROW(QVDateExecGetLocalDate), // 590
    QV_ROW(QVDateExecGetUniversalDate), // 591
    QV_ROW(QVDateExecGetUniversalTime), // 592
    QV_ROW(QVFileExecGetContents), // 593
    QV_ROW(QVFileExecSetContents), // 594
    QV_ROW(QVFileExecDeleteFile), // 595
    QV_ROW(QVFileExecCreateDirectory), // 596
    QV_ROW(QVFileExecDeleteDirectory), // 597
    QV_ROW(QVFileExecGetDirectoryEntries), // 598
    QV_TYPE_ROW(QVForeignUInt8TypeInfo), // 599
    QV_TYPE_ROW(QVForeignSInt8TypeInfo), // 600
    QV_TYPE_ROW(QVForeignUInt16TypeInfo), // 601
    QV_TYPE_ROW(QVForeignSInt16TypeInfo), // 602
    QV_TYPE_ROW(QVForeignUInt32TypeInfo), // 603
    QV_TYPE_ROW(QVForeignSInt32TypeInfo), // 604
    QV_TYPE_ROW(QVForeignUInt64TypeInfo), // 605
    QV_TYPE_ROW(QVForeignSInt64TypeInfo), // 606
    QV_TYPE_ROW(QVForeignUIntSizeTypeInfo), // 607
    QV_TYPE_ROW(QVForeignSIntSizeTypeInfo), // 608
    QV_TYPE_ROW(QVForeignUIntPtrTypeInfo), // 609
    QV_TYPE_ROW(QVForeignSIntPtrTypeInfo), // 610
    QV_TYPE_ROW(QVForeignNaturalUIntTypeInfo), // 611
    QV_TYPE_ROW(QVForeignNaturalSIntTypeInfo), // 612
    QV_TYPE_ROW(QVForeignNaturalFloatTypeInfo), // 613
    QV_TYPE_ROW(QVForeignCBoolTypeInfo), // 614
    QV_TYPE_ROW(QVForeignCCharTypeInfo), // 615
    QV_TYPE_ROW(QVForeignCUCharTypeInfo), // 616
    QV_TYPE_ROW(QVForeignCSCharTypeInfo), // 617
    QV_TYPE_ROW(QVForeignCUShortTypeInfo), // 618
    QV_TYPE_ROW(QVForeignCSShortTypeInfo), // 619
    QV_TYPE_ROW(QVForeignCUIntTypeInfo), // 620
    QV_TYPE_ROW(QVForeignCSIntTypeInfo), // 621
    QV_TYPE_ROW(QVForeignCULongTypeInfo), // 622
    QV_TYPE_ROW(QVForeignCSLongTypeInfo), // 623
    QV_TYPE_ROW(QVForeignCULongLongTypeInfo), // 624
    QV_TYPE_ROW(QVForeignCSLongLongTypeInfo), // 625
    QV_TYPE_ROW(QVNativeCStringTypeInfo), // 626
    QV_TYPE_ROW(QVWStringTypeInfo), // 627
    QV_TYPE_ROW(QVUTF8StringTypeInfo), // 628
    QV_TYPE_ROW(QVJavaObjectTypeInfo), // 629
    QV_ROW(QVJavaStringFromJString), // 630
    QV_ROW(QVJavaStringToJString), // 631
    QV_ROW(QVJavaDataFromJByteArray), // 632
    QV_ROW(QVJavaDataToJByteArray), // 633
    QV_ROW(QVJavaGetClassName), // 634
    QV_ROW(QVJavaUnwrapJObject), // 635
    QV_ROW(QVJavaWrapJObject), // 636
    QV_ROW(QVListEvalHeadOf), // 637
    QV_ROW(QVListEvalTailOf), // 638
    QV_ROW(QVListExecPushSingleElementOnto), // 639
    QV_ROW(QVListExecPopElement), // 640
    QV_ROW(QVListEvalNumberOfElementsIn), // 641
    QV_ROW(QVListEvalIsAmongTheElementsOf), // 642
    QV_ROW(QVListEvalContainsElements), // 643
    QV_ROW(QVListEvalBeginsWith), // 644
    QV_ROW(QVListEvalEndsWith), // 645
    QV_ROW(QVListEvalIsEqualTo), // 646
    QV_ROW(QVListEvalIsNotEqualTo), // 647
    QV_ROW(QVListFetchElementOf), // 648
    QV_ROW(QVListStoreElementOf), // 649
    QV_ROW(QVListFetchElementRangeOf), // 650
    QV_ROW(QVListStoreElementRangeOf), // 651
    QV_ROW(QVListFetchIndexOf), // 652
    QV_ROW(QVListStoreIndexOf), // 653
    QV_ROW(QVListStoreBeforeElementOf), // 654
    QV_ROW(QVListStoreAfterElementOf), // 655
    QV_ROW(QVListSpliceIntoElementRangeOf), // 656
    QV_ROW(QVListSpliceIntoElementOf), // 657
    QV_ROW(QVListSpliceBeforeElementOf), // 658
    QV_ROW(QVListSpliceAfterElementOf), // 659
    QV_ROW(QVListSpliceBefore), // 660
    QV_ROW(QVListSpliceAfter), // 661
    QV_ROW(QVListEvalEmpty), // 662
    QV_ROW(QVListRepeatForEachElement), // 663
    QV_ROW(QVListFetchFirstElementOf), // 664
    QV_ROW(QVListStoreFirstElementOf), // 665
    QV_ROW(QVListFetchLastElementOf), // 666
    QV_ROW(QVListStoreLastElementOf), // 667
    QV_ROW(QVListExecDeleteElementOf), // 668
    QV_ROW(QVListExecDeleteElementRangeOf), // 669
    QV_ROW(QVListExecDeleteFirstElementOf), // 670
    QV_ROW(QVListExecDeleteLastElementOf), // 671
    QV_ROW(QVListEvalIndexOfElement), // 672
    QV_ROW(QVListEvalIndexOfElementAfter), // 673
    QV_ROW(QVListEvalIndexOfElementBefore), // 674
    QV_ROW(QVListEvalOffsetOfList), // 675
    QV_ROW(QVListEvalOffsetOfListAfter), // 676
    QV_ROW(QVListEvalOffsetOfListBefore), // 677
    QV_ROW(QVListEvalConcatenate), // 678
    QV_ROW(QVListExecReverseElementsOf), // 679
    QV_ROW(QVLogicEvalNot), // 680
    QV_ROW(QVLogicEvalIsEqualTo), // 681
    QV_ROW(QVLogicEvalIsNotEqualTo), // 682
    QV_ROW(QVLogicEvalBoolFormattedAsString), // 683
    QV_ROW(QVLogicEvalStringParsedAsBool), // 684
    QV_ROW(QVLogicExecFormatBoolAsString), // 685
    QV_ROW(QVLogicExecParseStringAsBool), // 686
    QV_ROW(QVMathEvalRealToPowerOfReal), // 687
    QV_ROW(QVMathEvalNumberToPowerOfNumber), // 688
    QV_ROW(QVMathEvalBase10LogReal), // 689
    QV_ROW(QVMathEvalBase10LogNumber), // 690
    QV_ROW(QVMathEvalNaturalLogReal), // 691
    QV_ROW(QVMathEvalNaturalLogNumber), // 692
    QV_ROW(QVMathEvalExpReal), // 693
    QV_ROW(QVMathEvalExpNumber), // 694
    QV_ROW(QVMathEvalSinReal), // 695
    QV_ROW(QVMathEvalSinNumber), // 696
    QV_ROW(QVMathEvalCosReal), // 697
    QV_ROW(QVMathEvalCosNumber), // 698
    QV_ROW(QVMathEvalTanReal), // 699
    QV_ROW(QVMathEvalTanNumber), // 700
    QV_ROW(QVMathEvalAsinReal), // 701
    QV_ROW(QVMathEvalAsinNumber), // 702
    QV_ROW(QVMathEvalAcosReal), // 703
    QV_ROW(QVMathEvalAcosNumber), // 704
    QV_ROW(QVMathEvalAtanReal), // 705
    QV_ROW(QVMathEvalAtanNumber), // 706
    QV_ROW(QVMathEvalAtan2Real), // 707
    QV_ROW(QVMathEvalAtan2Number), // 708
    QV_ROW(QVMathEvalAbsInteger), // 709
    QV_ROW(QVMathEvalAbsReal), // 710
    QV_ROW(QVMathEvalAbsNumber), // 711
    QV_ROW(QVMathEvalTruncInteger), // 712
    QV_ROW(QVMathEvalTruncReal), // 713
    QV_ROW(QVMathEvalTruncNumber), // 714
    QV_ROW(QVMathEvalMinInteger), // 715
    QV_ROW(QVMathEvalMinReal), // 716
    QV_ROW(QVMathEvalMinNumber), // 717
    QV_ROW(QVMathEvalMinList), // 718
    QV_ROW(QVMathEvalMaxList), // 719
    QV_ROW(QVMathEvalMaxInteger), // 720
    QV_ROW(QVMathEvalMaxReal), // 721
    QV_ROW(QVMathEvalMaxNumber), // 722
    QV_ROW(QVMathEvalRandomReal), // 723
    QV_ROW(QVMathEvalSqrtReal), // 724
    QV_ROW(QVMathEvalSqrtNumber), // 725
    QV_ROW(QVMathEvalConvertBase), // 726
    QV_ROW(QVMathEvalConvertToBase10), // 727
    QV_ROW(QVMathEvalConvertFromBase10), // 728
    QV_ROW(QVMathFoundationExecRoundRealToNearest), // 729
    QV_ROW(QVMathFoundationExecRoundNumberToNearest), // 730
    QV_ROW(QVMathFoundationEvalRoundedRealToNearest), // 731
    QV_ROW(QVMathFoundationEvalRoundedNumberToNearest), // 732
    QV_ROW(QVMathFoundationEvalFloorReal), // 733
    QV_ROW(QVMathFoundationEvalFloorNumber), // 734
    QV_ROW(QVMathFoundationEvalCeilingReal), // 735
    QV_ROW(QVMathFoundationEvalCeilingNumber), // 736
    QV_ROW(QVMathFoundationEvalPi), // 737
    QV_ROW(QVSortExecSortListAscending), // 738
    QV_ROW(QVSortExecSortListDescending), // 739
    QV_ROW(QVSortExecSortListAscendingText), // 740
    QV_ROW(QVSortExecSortListAscendingBinary), // 741
    QV_ROW(QVSortExecSortListAscendingNumeric), // 742
    QV_ROW(QVSortExecSortListAscendingDateTime), // 743
    QV_ROW(QVSortExecSortListDescendingText), // 744
    QV_ROW(QVSortExecSortListDescendingBinary), // 745
    QV_ROW(QVSortExecSortListDescendingNumeric), // 746
    QV_ROW(QVSortExecSortListDescendingDateTime), // 747
    QV_ROW(QVSortExecSortListUsingHandler), // 748
    QV_TYPE_ROW(QVStreamTypeInfo), // 749
    QV_ROW(QVStreamExecGetStandardOutput), // 750
    QV_ROW(QVStreamExecGetStandardError), // 751
    QV_ROW(QVStreamExecWriteToStream), // 752
    QV_ROW(QVStringExecPutStringAfter), // 753
    QV_ROW(QVStringExecReplace), // 754
    QV_ROW(QVStringEvalConcatenate), // 755
    QV_ROW(QVStringEvalConcatenateWithSpace), // 756
    QV_ROW(QVStringEvalLowercaseOf), // 757
    QV_ROW(QVStringEvalUppercaseOf), // 758
    QV_ROW(QVStringEvalIsEqualTo), // 759
    QV_ROW(QVStringEvalIsNotEqualTo), // 760
    QV_ROW(QVStringEvalIsLessThan), // 761
    QV_ROW(QVStringEvalIsGreaterThan), // 762
    QV_ROW(QVStringEvalEmpty), // 763
    QV_ROW(QVSystemExecGetOperatingSystem), // 764
    QV_ROW(QVSystemExecGetArchitecture), // 765
    QV_ROW(QVSystemExecGetCommandName), // 766
    QV_ROW(QVSystemExecGetCommandArguments), // 767
    QV_ROW(QVSErrorReset), // 768
    QV_ROW(QVSystemEvalErrorCode), // 769
    QV_ROW(QVSystemEvalErrorDescription), // 770
    QV_TYPE_ROW(QVObjcObjectTypeInfo), // 771
    QV_TYPE_ROW(QVObjcIdTypeInfo), // 772
    QV_TYPE_ROW(QVObjcRetainedIdTypeInfo), // 773
    QV_TYPE_ROW(QVObjcAutoreleasedIdTypeInfo), // 774
    QV_ROW(QVTypeEvalIsEmpty), // 775
    QV_ROW(QVTypeEvalIsNotEmpty), // 776
    QV_ROW(QVTypeEvalIsDefined), // 777
    QV_ROW(QVTypeEvalIsNotDefined), // 778
    QV_ROW(QVTypeEvalIsABoolean), // 779
    QV_ROW(QVTypeEvalIsANumber), // 780
    QV_ROW(QVTypeEvalIsAString), // 781
    QV_ROW(QVTypeEvalIsAData), // 782
    QV_ROW(QVTypeEvalIsAnArray), // 783
    QV_ROW(QVTypeEvalIsAList), // 784
    QV_ROW(QVNothingEvalIsEqualToNothing), // 785
    QV_ROW(QVNothingEvalIsNothingEqualTo), // 786
    QV_ROW(QVNothingEvalIsNotEqualToNothing), // 787
    QV_ROW(QVNothingEvalIsNothingNotEqualTo), // 788
    QV_ROW(QVNothingEvalIsNothingEqualToNothing), // 789
    QV_ROW(QVNothingEvalIsNothingNotEqualToNothing), // 790
    QV_ROW(QVTypeConvertExecSplitStringByDelimiter), // 791
    QV_ROW(QVTypeConvertExecCombineListWithDelimiter), // 792
    QV_ROW(QVValueCopyDescription), // 793
    QV_ROW(QVStringEncode), // 794
};
#undef QV_MACHINE_ROW
#undef QV_TYPE_ROW
#undef QV_ROW
#undef QV_SLOT

// Adding or removing a row without changing kQVModulesForeignTableCount stops the build here. The
// last row is 794, so the count has to be 795. Only the number of rows is checked, not their
// order: two swapped rows would still compile, yet images that bind by index would then reach the
// wrong function. A row inserted at 435, say, would move QVArithmeticExecAddIntegerToInteger to
// 436 and shift all the rows after it.
static_assert(sizeof kRows / sizeof kRows[0] == kQVModulesForeignTableCount);

// An entry that is not filled fails its call naming its index.
template<uint32_t kIndex> void UnfilledEntry(void*, void**)
{
    // Left uninitialised on purpose of the flow below: it is read only after QVStringFormat has
    // returned true. The two unnamed parameters are ignored, so a call to this stub stores no
    // result and its caller has to look at the error state instead.
    QVStringRef reason;
    // The index is a template argument because an entry isn't told its own index when it is
    // called; each slot therefore needs its own instance of the stub. For kIndex 33 the text is
    // "built-in foreign entry 33 is not available", and row 33 of kRows then gives the name. If
    // formatting fails, the stub returns without throwing an error of its own.
    if (QVStringFormat(&reason, "built-in foreign entry %u is not available", kIndex)) {
        // The string has to be alive during this call, so it comes before the release. It is an
        // ordinary call that is expected to return, not a C++ throw: the release on the next line
        // depends on that.
        QVErrorThrowGeneric(reason);
        // Gives up the reference this function got from QVStringFormat. It sits inside the success
        // branch, as there is no string to release when formatting failed.
        QVValueRelease(reason);
    }
}

using Table = std::array<QVScriptForeignTableEntry, kQVModulesForeignTableCount + 1>;

template<std::size_t... I> constexpr Table MakeTable(std::index_sequence<I...>)
{
    // Three cases: index 0 gives null, to be copied in later; index 20 is a slot and gives
    // UnfilledEntry<20>; index 435 is filled and gives the entry from its row. The limit 20 is
    // repeated in QVModulesGetForeignTable and in the range checks of both install functions, so
    // all of them have to move together if the machine's own block ever grows.
    Table table = { (I < 20                   ? nullptr
                            : kRows[I].filled ? kRows[I].entry
                                              : &UnfilledEntry<static_cast<uint32_t>(I)>)...,
        nullptr };
    // Holds 796 elements: the 795 entries and one null after them. The install checks stop at
    // index 794, so that closing null is never overwritten.
    return table;
}

// Kept unchanged for the life of the program as the reference that QVModulesIsForeignEntryFilled
// compares against. A slot whose current entry still equals the one here has not been installed.
constexpr Table kInitialTable = MakeTable(std::make_index_sequence<kQVModulesForeignTableCount> {});
// The working table, whose address is given to modules. Its initialiser is a constant, so it is in
// place before any static constructor runs. If it were built by startup code instead, a layer that
// had installed its entries earlier could have them overwritten with stubs.
Table s_table = kInitialTable;

// The width and signature of each entry, the table's own from its rows and
// a layer's as it installs them. Constant-initialised, since layers install
// from static constructors of other units.
using Widths = std::array<QVModulesForeignEntryWidth, kQVModulesForeignTableCount>;
using Signatures = std::array<const char*, kQVModulesForeignTableCount>;

// Picks out one column of kRows as an array of its own, because widths must be writable while the
// rows are constant. The function is a template only to receive the index pack; it is used once,
// to initialise s_widths.
template<std::size_t... I> constexpr Widths MakeWidths(std::index_sequence<I...>)
{
    // Expands to one element per row, in row order, so the array index is the entry index: 14
    // gives Byte, 16 gives Double, 19 gives None and 20 gives the unfilled marker. Unlike the
    // entry table, this array has no extra element at the end.
    return { kRows[I].width... };
}
// Does for the signature column what MakeWidths does for the widths. Only the pointers are taken;
// the text stays in the string constants or template data the rows point at.
template<std::size_t... I> constexpr Signatures MakeSignatures(std::index_sequence<I...>)
{
    // A slot contributes a null pointer, so index 20 starts as null while index 14 starts as
    // "b:p". Readers of s_signatures therefore have to expect null inside the valid range as well
    // as beyond it.
    return { kRows[I].signature... };
}

// With constinit the build fails if the initialiser ever stops being a constant expression.
// Without that guard, a change to kRows could silently turn this into startup code, which might
// run after a layer's constructor and reset the widths it had installed.
constinit Widths s_widths = MakeWidths(std::make_index_sequence<kQVModulesForeignTableCount> {});
// Holds borrowed pointers. Those from kRows last for the whole program; those a layer installs
// through QVModulesInstallForeignRows have to last as long as anyone may ask for them, as nothing
// here copies or frees the text.
constinit Signatures s_signatures
    = MakeSignatures(std::make_index_sequence<kQVModulesForeignTableCount> {});

} // namespace

// Copies the machine's entries in on first use, with a null in element 0 as the sign that this
// hasn't happened yet. The install functions refuse indexes below 20, so nothing else can change
// that sign. The second loop limit keeps the read within the machine's table if it has fewer than
// 20 entries; the remaining places then stay null. Reading the table through this function, and
// not through s_table, is what guarantees that the copy has been attempted.
const QVScriptForeignTableEntry* QVModulesGetForeignTable(void)
{
    // The machine's own entries, copied in before any module binds.
    if (s_table[0] == nullptr)
        for (uint32_t index = 0; index < 20 && index < kQVScriptBuiltinForeignTableCount; index++)
            s_table[index] = kQVScriptBuiltinForeignTable[index];
    // Returns the address of the live table, not a copy. The pointer stays valid for the whole
    // program, and entries installed later show through it. Callers may index 0 to 794, with a
    // null element following at 795.
    return s_table.data();
}

// Replaces entries only, leaving s_widths and s_signatures as they were. A slot installed this way
// therefore counts as filled, while its width still reads as unfilled and its signature as null
// unless rows were installed for it too. Use QVModulesInstallForeignRows when those two have to be
// known. The pointers in the array are copied into the table, so the array itself is not needed
// after the call.
bool QVModulesInstallForeignEntries(
    uint32_t first, const QVScriptForeignTableEntry* entries, uint32_t count)
{
    // Keeps the range within 20 to 794. Subtracting from the table count, instead of adding first
    // and count, avoids wraparound for a huge count, and testing first beforehand keeps the
    // subtraction from going below zero. With first 790 there is room for 795 - 790 = 5, so a
    // count of 5 ends at 794 and a count of 6 is refused. With first 795 only a count of 0 passes.
    // Nothing has been written yet when this returns false.
    if (first < 20 || first > kQVModulesForeignTableCount
        || count > kQVModulesForeignTableCount - first)
        return false;
    // A null leaves the current entry in place, so a layer can pass a block with gaps and the
    // stubs there go on reporting their index. It also means that an installed entry can't be
    // removed with a null. Installing over an index twice keeps the later entry, and the range
    // allows the table's own entries from 435 up to be replaced as well.
    for (uint32_t index = 0; index < count; index++)
        if (entries[index] != nullptr) s_table[first + index] = entries[index];
    // True means the range was accepted, not that something changed: a count of 0, or an array of
    // nulls only, also gets here. With a count of 0 the array isn't read at all.
    return true;
}

// Installs an entry together with its width and signature, so that QVModulesGetForeignEntryWidth
// and QVModulesGetForeignEntrySignature describe the function now in the table. Each row goes to
// the index first plus its position, so the order of rows has to follow the order of kRows. No
// names are passed or compared, and a block that is off by one would be accepted and bind the
// wrong functions.
bool QVModulesInstallForeignRows(
    uint32_t first, const QVModulesForeignEntryRow* rows, uint32_t count)
{
    // The same limits as in QVModulesInstallForeignEntries, and again tested before the first
    // write, so a refused block leaves all three arrays untouched. A block from first 430 with a
    // count of 10 passes, as 365 places remain, and it runs past the last slot, 434, into entries
    // 435 to 439 that the table fills itself.
    if (first < 20 || first > kQVModulesForeignTableCount
        || count > kQVModulesForeignTableCount - first)
        return false;
    // The three arrays are updated at the same index in one pass. Any later change to how an entry
    // is stored has to keep them in step, since the query functions read each array separately and
    // can't notice a mismatch.
    for (uint32_t index = 0; index < count; index++) {
        // A row without an entry is skipped whole. Its width and signature are ignored too;
        // otherwise a slot still holding its stub would be described as if a real function were
        // there.
        if (rows[index].entry == nullptr) continue;
        // Takes effect at once for everyone holding the pointer from QVModulesGetForeignTable. It
        // is also what makes QVModulesIsForeignEntryFilled turn true for a slot, because the value
        // now differs from the one in kInitialTable.
        s_table[first + index] = rows[index].entry;
        // Stored as given and not checked against the signature. The layer is responsible for
        // passing the width that its function really stores.
        s_widths[first + index] = rows[index].width;
        // Only the pointer is kept. The rows array may go away after the call, but the signature
        // text must not; a string constant meets this.
        s_signatures[first + index] = rows[index].signature;
    }
    // Reached for each block that fits, including an empty one and one whose rows were all
    // skipped.
    return true;
}

// Translates an index, such as the one in the message from UnfilledEntry, back into the C
// function's name. The answer comes from the constant rows, so it is the same before and after a
// layer installs its entries, and the caller must not free it.
const char* QVModulesGetForeignEntryName(uint32_t index)
{
    // Index 20 gives "QVCanvasPointTypeInfo" and 794 gives "QVStringEncode". Index 795 gives null:
    // the entry table has its closing element there, but kRows has no row for it.
    return index < kQVModulesForeignTableCount ? kRows[index].name : nullptr;
}

// Reports the current width, which is the row's until QVModulesInstallForeignRows replaces it.
// Being read from s_widths, the answer for a slot can change while static constructors are still
// installing layers.
QVModulesForeignEntryWidth QVModulesGetForeignEntryWidth(uint32_t index)
{
    // An index past the end gets the same value as a slot without an installed width, so a caller
    // can't tell the two apart by the result. It saves callers from checking the range before they
    // ask.
    if (index >= kQVModulesForeignTableCount) return kQVModulesForeignEntryUnfilled;
    // Index 15 gives Byte from its machine row. Index 20 gives the unfilled marker until a layer
    // installs a row there, and that row's width from then on.
    return s_widths[index];
}

// Reports the current signature in the same way as the width. The returned pointer is borrowed
// from the rows or from the layer that installed it.
const char* QVModulesGetForeignEntrySignature(uint32_t index)
{
    // Null has two meanings here: the index is out of range, or no signature is known for a slot.
    // Index 15 gives "b:dd", while index 20 gives null until a layer installs a row with a
    // signature.
    return index < kQVModulesForeignTableCount ? s_signatures[index] : nullptr;
}

// Tells whether a call through the entry reaches a function or the failing stub, without calling
// it. It depends on the entry alone, so it also recognises slots filled through
// QVModulesInstallForeignEntries, for which the width would still say unfilled.
bool QVModulesIsForeignEntryFilled(uint32_t index)
{
    // The entry table has one element more than there are rows, so this test protects the read of
    // kRows and also keeps the closing null from being judged as an entry.
    if (index >= kQVModulesForeignTableCount) return false;
    // The flag settles it for rows the table fills itself. That matters for 0 to 19: their table
    // element equals the initial null until QVModulesGetForeignTable has run, so the comparison
    // alone would call them unfilled. For a slot such as 20 the flag is false and the comparison
    // decides: false while UnfilledEntry<20> is still there, true once a layer has put its own
    // entry in. As installs skip null, a difference always means a non-null entry.
    return kRows[index].filled || s_table[index] != kInitialTable[index];
}

// Completes a descriptor supplied by the layer and registers it. The descriptor must not be null,
// as it is written to without a test, and the fields set here overwrite what the layer had put in
// them. Installing the layer's foreign entries is a separate step that this function neither does
// nor checks; a module registered without it would reach the stubs for its slots.
void QVModulesRegisterLayerModule(QVScriptBuiltinModuleDescriptor* descriptor,
    const uint8_t* image, uint32_t image_length, bool (*initialize)(void), void (*finalize)(void))
{
    // Only the address is stored, together with the length on the next line, so the image bytes
    // have to stay in place for as long as the descriptor may be used. The two have to match, as
    // nothing here compares them.
    descriptor->image = image;
    descriptor->image_length = image_length;
    // Stored for later and not called here, so registering a module doesn't by itself run the
    // layer's code from this function. The same goes for finalize.
    descriptor->initialize = initialize;
    descriptor->finalize = finalize;
    // Going through the function, and not using s_table directly, makes sure that the machine's
    // entries 0 to 19 have been copied in before the module can be used. The descriptor receives
    // the address of the shared table, so all modules registered this way bind against the same
    // entries, and those installed afterwards are visible through it too.
    descriptor->foreign_table = QVModulesGetForeignTable();
    // Comes last so that the registry is never handed a descriptor with its image, its functions
    // or its foreign table still unset.
    QVScriptRegisterBuiltinModule(descriptor);
}
