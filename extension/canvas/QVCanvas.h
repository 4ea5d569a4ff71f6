/* The canvas library of the extension language: the custom value types that
 * extension code draws with (rectangles, points, colours, transforms, paths,
 * ...), their error types and the name tables that turn enumerations into
 * strings and back. The functions named here are the ones the canvas
 * module's foreign handlers bind to.
 *
 * Conventions: every value but the canvas itself is immutable and interned.
 * Make functions hand a new reference through their out-parameter; Set
 * functions and the in-place operations take the value by an in-out
 * reference and replace it with a new value (the old one is never changed,
 * and a failure leaves the caller's reference as it was). Every function
 * returns true on success; a false result leaves one pending error. Scalars
 * are 32-bit floats; lists are proper lists. */
#pragma once

#include "QVBase.h"

/* Declares the functions through which extension code builds drawing values and draws with them.
   Values such as rectangles, transforms, paths, paints and fonts are made, adjusted by swapping
   the caller's reference for a new value, and handed to a canvas, which is changed in place.
   Initialisation comes first, because it registers the error types that failing calls raise. On
   the canvas, settings, path building, saved states and layers prepare what the fill, stroke, text
   and image calls draw. Options such as blend modes travel as names, which shared tables turn into
   codes and back. */
QV_EXTERN_C_BEGIN

typedef QVValueRef QVCanvasRectangleRef;
/* These names all stand for the same type, so the compiler accepts a point where a rectangle is
   wanted. The names tell the reader which value is meant, and the argument order has to be checked
   by eye. */
typedef QVValueRef QVCanvasPointRef;
typedef QVValueRef QVCanvasColorRef;
typedef QVValueRef QVCanvasTransformRef;
typedef QVValueRef QVCanvasPathRef;
typedef QVValueRef QVCanvasPaintRef;
typedef QVValueRef QVCanvasSolidPaintRef;
typedef QVValueRef QVCanvasPatternRef;
typedef QVValueRef QVCanvasImageRef;
typedef QVValueRef QVCanvasGradientStopRef;
typedef QVValueRef QVCanvasGradientRef;
/* The mutable exception among these values. Canvas functions take this reference itself and not a
   pointer to it, because a change is made inside the object and is seen by everyone who holds it. */
typedef QVValueRef QVCanvasRef;
typedef QVValueRef QVCanvasEffectRef;
typedef QVValueRef QVCanvasFontRef;

/* ---- the module --------------------------------------------------------- */

/* The module's initialise and finalise functions. Initialise stops at the
 * first failing step, leaving what it registered before registered. */
QV_API bool QVCanvasModuleInitialize(void);
/* Has no result, so a failure during shutdown cannot be reported to the caller. */
QV_API void QVCanvasModuleFinalize(void);

/* The custom types, lent. */
QV_API QVTypeInfoRef QVCanvasRectangleTypeInfo(void);
/* Lent means that the caller must not release the result, and must retain it to keep a reference
   of its own. */
QV_API QVTypeInfoRef QVCanvasPointTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasColorTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasTransformTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasImageTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasPaintTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasSolidPaintTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasPatternTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasGradientTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasGradientStopTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasPathTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasEffectTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasFontTypeInfo(void);
QV_API QVTypeInfoRef QVCanvasTypeInfo(void);

/* The error types (domain "canvas"), registered by initialisation. */
#define QV_CANVAS_ERROR_TYPES(X) \
    X(RectangleListFormatError, "Rectangle parameter must be a list of 4 numbers.") \
    X(PointListFormatError, "Point parameter must be a list of 2 numbers.") \
    X(ColorListFormatError, \
        "Color parameter must be a list of 3 or 4 numbers between 0 and 1.") \
    X(ScaleListFormatError, "Scale parameter must be a list of 1 or 2 numbers.") \
    X(TranslationListFormatError, "Translation parameter must be a list of 2 numbers.") \
    X(SkewListFormatError, "Skew parameter must be a list of 2 numbers.") \
    X(RadiiListFormatError, "Radii parameter must be a list of 2 numbers.") \
    X(ImageSizeListFormatError, \
        "image size parameter must be a list of 2 integers greater than 0.") \
    X(TransformMatrixListFormatError, "transform matrix parameter must be a list of 6 numbers.") \
    X(TransformDecomposeError, "Unable to decompose transform matrix.") \
    X(ImageRepReferencedError, "Unable to create image from reference.") \
    X(ImageRepDataError, "Unable to create image from data.") \
    X(ImageRepPixelsError, "Unable to create image with pixels.") \
    X(ImageRepGetGeometryError, "Unable to get image geometry.") \
    X(ImageRepLockError, "Unable to lock image pixels.") \
    X(GradientInvalidRampError, "Gradient ramps must have at least one stop.") \
    X(GradientStopRangeError, "Gradient stop offset must be between 0 and 1.") \
    X(GradientStopOrderError, "Gradient stops must be provided in order of increasing offset.") \
    X(GradientTypeError, "Unrecognised gradient type.") \
    X(EffectInvalidPropertyError, "Unrecognised effect property \"%{property}\".") \
    X(EffectPropertyNotAvailableError, \
        "Property \"%{property}\" not valid for effect type %{type}") \
    X(EffectPropertyInvalidValueError, \
        "Invalid value for effect property \"%{property}\" - %{value}") \
    X(PathPointListFormatError, "Invalid value in list of points.") \
    X(SVGPathParseError, "Unable to parse path data: \"%{reason}\" at position %{position}")

/* Pastes each entry's name into a variable name: PathPointListFormatError becomes
   kQVCanvasPathPointListFormatErrorTypeInfo. The message is not used here. It stays in the list so
   that another expansion can pair the same name with its text, which keeps names and messages from
   drifting apart. */
#define QV_CANVAS_DECLARE_ERROR_TYPE(NAME, MESSAGE) QV_API extern QVTypeInfoRef kQVCanvas##NAME##TypeInfo;
/* This macro is undefined straight after use, while the list stays defined for other expansions. A
   new error therefore needs one new entry in the list to be declared here. */
QV_CANVAS_ERROR_TYPES(QV_CANVAS_DECLARE_ERROR_TYPE)
#undef QV_CANVAS_DECLARE_ERROR_TYPE

/* The name tables: a code indexes its table; names match caselessly. */
typedef uint32_t QVCanvasNameTable;
/* The tables are numbered 0 to 8 without gaps, and each value is written out. A table added at the
   end needs the next number, and the count has to be raised by hand with it. */
enum {
    /* The 26 slots without a name are why a code inside the table can still have no name. Code
       that walks the slots must take a false answer as "skip this one" and not as the end of the
       table. */
    kQVCanvasNameTableBlendModes = 0, /* 54 slots, 28 named */
    kQVCanvasNameTableEffectTypes = 1,
    kQVCanvasNameTableEffectProperties = 2,
    kQVCanvasNameTableEffectSources = 3,
    kQVCanvasNameTableGradientTypes = 4,
    kQVCanvasNameTableFillRules = 5,
    kQVCanvasNameTableImageResizeQualities = 6,
    kQVCanvasNameTableJoinStyles = 7,
    kQVCanvasNameTableCapStyles = 8,
    /* A count and not a table, so it must not be passed to the lookup functions. */
    kQVCanvasNameTableCount = 9,
};

/* The code of the first slot whose name equals the string caselessly; false
 * without an error when none does. */
QV_API bool QVCanvasNameLookup(QVCanvasNameTable table, QVStringRef string, uint32_t* r_code);
/* A new reference to the name of the code; false without an error when the
 * code is past the table or its slot is empty. */
QV_API bool QVCanvasNameForCode(QVCanvasNameTable table, uint32_t code, QVStringRef* r_name);

/* A block of the size from the foundation's allocator (at least 4 bytes);
 * false with the out-of-memory error pending. */
QV_API bool QVMemoryAllocateTyped(size_t size, void** r_block);

/* ---- rectangles --------------------------------------------------------- */

QV_API bool QVCanvasRectangleMakeWithLTRB(
    float left, float top, float right, float bottom, QVCanvasRectangleRef* r_rect);
/* Anything but a list of four numbers is answered with RectangleListFormatError. The sibling above
   takes four edges, not a size: a rectangle at 10, 20 that is 30 wide and 40 high has the edges
   10, 20, 40, 60. */
QV_API bool QVCanvasRectangleMakeWithList(QVProperListRef list, QVCanvasRectangleRef* r_rect);
/* The rectangle getters return the number itself and so have no way to report failure. The caller
   must pass a real rectangle. */
QV_API float QVCanvasRectangleGetLeft(QVCanvasRectangleRef rect);
QV_API float QVCanvasRectangleGetTop(QVCanvasRectangleRef rect);
QV_API float QVCanvasRectangleGetRight(QVCanvasRectangleRef rect);
QV_API float QVCanvasRectangleGetBottom(QVCanvasRectangleRef rect);
/* Follows from the edges: left 10 and right 40 give a width of 30. */
QV_API float QVCanvasRectangleGetWidth(QVCanvasRectangleRef rect);
QV_API float QVCanvasRectangleGetHeight(QVCanvasRectangleRef rect);
/* On success the caller's variable refers to a different value afterwards. If two variables shared
   one rectangle, setting the left edge through the first leaves the second with the old edge, so a
   copy of the reference taken before the call does not follow the change. */
QV_API bool QVCanvasRectangleSetLeft(float value, QVCanvasRectangleRef* x_rect);
QV_API bool QVCanvasRectangleSetTop(float value, QVCanvasRectangleRef* x_rect);
QV_API bool QVCanvasRectangleSetRight(float value, QVCanvasRectangleRef* x_rect);
QV_API bool QVCanvasRectangleSetBottom(float value, QVCanvasRectangleRef* x_rect);
QV_API bool QVCanvasRectangleSetWidth(float value, QVCanvasRectangleRef* x_rect);
QV_API bool QVCanvasRectangleSetHeight(float value, QVCanvasRectangleRef* x_rect);

/* ---- points ------------------------------------------------------------- */

QV_API bool QVCanvasPointMake(float x, float y, QVCanvasPointRef* r_point);
/* A list that is not two numbers is answered with PointListFormatError. Going through a list costs
   a check that the two-float form does not need. */
QV_API bool QVCanvasPointMakeWithList(QVProperListRef list, QVCanvasPointRef* r_point);
QV_API float QVCanvasPointGetX(QVCanvasPointRef point);
QV_API float QVCanvasPointGetY(QVCanvasPointRef point);
QV_API bool QVCanvasPointSetX(float value, QVCanvasPointRef* x_point);
QV_API bool QVCanvasPointSetY(float value, QVCanvasPointRef* x_point);

/* ---- colours ------------------------------------------------------------ */

QV_API bool QVCanvasColorMakeRGBA(
    float red, float green, float blue, float alpha, QVCanvasColorRef* r_color);
/* Channels run from 0 to 1, not to 255: the list 1, 0, 0 describes red, while 255, 0, 0 is outside
   the range that ColorListFormatError names. The fourth number may be left out. */
QV_API bool QVCanvasColorMakeWithList(QVProperListRef list, QVCanvasColorRef* r_color);
QV_API float QVCanvasColorGetRed(QVCanvasColorRef color);
QV_API float QVCanvasColorGetGreen(QVCanvasColorRef color);
QV_API float QVCanvasColorGetBlue(QVCanvasColorRef color);
QV_API float QVCanvasColorGetAlpha(QVCanvasColorRef color);
/* Changing several channels one after another makes a new interned colour for each step. Building
   the colour once from all four channels avoids the values in between. */
QV_API bool QVCanvasColorSetRed(float value, QVCanvasColorRef* x_color);
QV_API bool QVCanvasColorSetGreen(float value, QVCanvasColorRef* x_color);
QV_API bool QVCanvasColorSetBlue(float value, QVCanvasColorRef* x_color);
QV_API bool QVCanvasColorSetAlpha(float value, QVCanvasColorRef* x_color);

/* ---- transforms --------------------------------------------------------- */

QV_API bool QVCanvasTransformMakeIdentity(QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeScale(float sx, float sy, QVCanvasTransformRef* r_transform);
/* One number is allowed as well as two. Any other count, or an entry that is not a number, is
   answered with ScaleListFormatError. */
QV_API bool QVCanvasTransformMakeScaleWithList(
    QVProperListRef list, QVCanvasTransformRef* r_transform);
/* Angles are in degrees, so a quarter turn is 90 and not 1.5708. A caller that computes in radians
   has to multiply by 180 and divide by pi first. */
QV_API bool QVCanvasTransformMakeRotation(float degrees, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeTranslation(
    float dx, float dy, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeTranslationWithList(
    QVProperListRef list, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeSkew(float kx, float ky, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeSkewWithList(
    QVProperListRef list, QVCanvasTransformRef* r_transform);
/* Takes six numbers, else TransformMatrixListFormatError. The form below names the six values as
   a, b, c, d, tx and ty; the identity in that order is 1, 0, 0, 1, 0, 0. */
QV_API bool QVCanvasTransformMakeWithMatrixAsList(
    QVProperListRef list, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformMakeWithMatrixValues(float a, float b, float c, float d, float tx,
    float ty, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasTransformGetMatrixAsList(
    QVCanvasTransformRef transform, QVProperListRef* r_list);
QV_API bool QVCanvasTransformSetMatrixAsList(
    QVProperListRef list, QVCanvasTransformRef* x_transform);
/* A matrix has no inverse when a * d - b * c is 0, as with a scale of 2 by 0, so the result must
   be checked before the inverse is used. For a scale of 2 by 4 the inverse is a scale of 0.5 by
   0.25. */
QV_API bool QVCanvasTransformGetInverse(
    QVCanvasTransformRef transform, QVCanvasTransformRef* r_inverse);
/* The scale is not stored by itself but has to be worked out of the matrix together with rotation
   and skew. Some matrices cannot be split that way, which is what TransformDecomposeError is for. */
QV_API bool QVCanvasTransformGetScaleAsList(
    QVCanvasTransformRef transform, QVProperListRef* r_list);
QV_API bool QVCanvasTransformSetScaleAsList(
    QVProperListRef list, QVCanvasTransformRef* x_transform);
/* The angle comes through an out-parameter, unlike the coordinates of a point, because the matrix
   may not decompose and the result is needed to say so. */
QV_API bool QVCanvasTransformGetRotation(QVCanvasTransformRef transform, float* r_degrees);
QV_API bool QVCanvasTransformSetRotation(float degrees, QVCanvasTransformRef* x_transform);
QV_API bool QVCanvasTransformGetSkewAsList(
    QVCanvasTransformRef transform, QVProperListRef* r_list);
QV_API bool QVCanvasTransformSetSkewAsList(
    QVProperListRef list, QVCanvasTransformRef* x_transform);
/* The translation is the tx and ty pair of the matrix, and it travels as a list of two numbers. */
QV_API bool QVCanvasTransformGetTranslationAsList(
    QVCanvasTransformRef transform, QVProperListRef* r_list);
QV_API bool QVCanvasTransformSetTranslationAsList(
    QVProperListRef list, QVCanvasTransformRef* x_transform);
/* Here the value being changed comes first, where the Set functions have it last. The order in
   which transforms are combined matters: scaling by 2 and then moving by 10 takes x = 1 to 12,
   while moving first and scaling afterwards takes it to 22. */
QV_API bool QVCanvasTransformConcat(
    QVCanvasTransformRef* x_transform, QVCanvasTransformRef other);
QV_API bool QVCanvasTransformScale(QVCanvasTransformRef* x_transform, float sx, float sy);
QV_API bool QVCanvasTransformScaleWithList(
    QVCanvasTransformRef* x_transform, QVProperListRef list);
QV_API bool QVCanvasTransformRotate(QVCanvasTransformRef* x_transform, float degrees);
QV_API bool QVCanvasTransformTranslate(QVCanvasTransformRef* x_transform, float dx, float dy);
QV_API bool QVCanvasTransformTranslateWithList(
    QVCanvasTransformRef* x_transform, QVProperListRef list);
QV_API bool QVCanvasTransformSkew(QVCanvasTransformRef* x_transform, float kx, float ky);
QV_API bool QVCanvasTransformSkewWithList(
    QVCanvasTransformRef* x_transform, QVProperListRef list);
/* Both inputs are left as they are and the product is a separate value, so this form suits a
   caller that still needs the first transform. */
QV_API bool QVCanvasTransformMultiply(
    QVCanvasTransformRef first, QVCanvasTransformRef second, QVCanvasTransformRef* r_product);

/* ---- paints ------------------------------------------------------------ */

QV_API bool QVCanvasSolidPaintMakeWithColor(QVCanvasColorRef color, QVCanvasSolidPaintRef* r_paint);
QV_API bool QVCanvasSolidPaintGetColor(QVCanvasSolidPaintRef paint, QVCanvasColorRef* r_color);
/* Gives the caller a paint with the new colour. A canvas that was handed the earlier paint does
   not follow, because that paint itself never changes; the new one has to be set on the canvas
   again. */
QV_API bool QVCanvasSolidPaintSetColor(QVCanvasColorRef color, QVCanvasSolidPaintRef* x_paint);

/* Patterns: an image and the transform from its space into user space. */
QV_API bool QVCanvasPatternMakeWithImage(QVCanvasImageRef image, QVCanvasPatternRef* r_pattern);
/* The transform leads from the image to user space, so a scale of 0.5 makes an image 100 pixels
   wide cover 50 user units. Passing the opposite direction would draw it at 200. */
QV_API bool QVCanvasPatternMakeWithTransformedImage(
    QVCanvasImageRef image, QVCanvasTransformRef transform, QVCanvasPatternRef* r_pattern);
QV_API bool QVCanvasPatternMakeWithScaledImage(
    QVCanvasImageRef image, float sx, float sy, QVCanvasPatternRef* r_pattern);
/* The list forms answer a malformed list with the error of its kind: ScaleListFormatError here,
   TranslationListFormatError for the translated form. */
QV_API bool QVCanvasPatternMakeWithImageScaledWithList(
    QVCanvasImageRef image, QVProperListRef list, QVCanvasPatternRef* r_pattern);
QV_API bool QVCanvasPatternMakeWithRotatedImage(
    QVCanvasImageRef image, float degrees, QVCanvasPatternRef* r_pattern);
QV_API bool QVCanvasPatternMakeWithTranslatedImage(
    QVCanvasImageRef image, float dx, float dy, QVCanvasPatternRef* r_pattern);
QV_API bool QVCanvasPatternMakeWithImageTranslatedWithList(
    QVCanvasImageRef image, QVProperListRef list, QVCanvasPatternRef* r_pattern);
QV_API bool QVCanvasPatternGetImage(QVCanvasPatternRef pattern, QVCanvasImageRef* r_image);
QV_API bool QVCanvasPatternSetImage(QVCanvasImageRef image, QVCanvasPatternRef* x_pattern);
QV_API bool QVCanvasPatternGetTransform(
    QVCanvasPatternRef pattern, QVCanvasTransformRef* r_transform);
QV_API bool QVCanvasPatternSetTransform(
    QVCanvasTransformRef transform, QVCanvasPatternRef* x_pattern);
/* Works on the transform the pattern already has, where the Set function above puts a given one in
   its place. On a pattern scaled by 2, a further scale by 3 gives 6, while setting a scale of 3
   gives 3. */
QV_API bool QVCanvasPatternTransform(QVCanvasPatternRef* x_pattern, QVCanvasTransformRef transform);
QV_API bool QVCanvasPatternScale(QVCanvasPatternRef* x_pattern, float sx, float sy);
QV_API bool QVCanvasPatternScaleWithList(QVCanvasPatternRef* x_pattern, QVProperListRef list);
QV_API bool QVCanvasPatternRotate(QVCanvasPatternRef* x_pattern, float degrees);
QV_API bool QVCanvasPatternTranslate(QVCanvasPatternRef* x_pattern, float dx, float dy);
QV_API bool QVCanvasPatternTranslateWithList(QVCanvasPatternRef* x_pattern, QVProperListRef list);

/* A stop may have any offset; a ramp takes offsets of 0 to 1 in order. */
QV_API bool QVCanvasGradientStopMake(
    float offset, QVCanvasColorRef color, QVCanvasGradientStopRef* r_stop);
QV_API float QVCanvasGradientStopGetOffset(QVCanvasGradientStopRef stop);
/* Accepts an offset that no ramp would take. A stop at 1.5 can be made and kept, and the
   complaint, GradientStopRangeError, comes only when it is put into a ramp. */
QV_API bool QVCanvasGradientStopSetOffset(float offset, QVCanvasGradientStopRef* x_stop);
QV_API bool QVCanvasGradientStopGetColor(QVCanvasGradientStopRef stop, QVCanvasColorRef* r_color);
QV_API bool QVCanvasGradientStopSetColor(QVCanvasColorRef color, QVCanvasGradientStopRef* x_stop);

/* The kind codes of the gradient-type names; the syntax gives the code. */
QV_API uint32_t QVCanvasGradientEvaluateType(uint32_t type);
/* Not mirrored nor wrapped, repeat 1, the identity transform. */
QV_API bool QVCanvasGradientMakeWithRamp(
    uint32_t type, QVProperListRef ramp, QVCanvasGradientRef* r_gradient);
QV_API bool QVCanvasGradientGetRamp(QVCanvasGradientRef gradient, QVProperListRef* r_ramp);
/* A ramp needs at least one stop, else GradientInvalidRampError. Offsets 0, 0.6, 0.4 fail with
   GradientStopOrderError. Adding a single stop finds its place by itself: a new stop at 0.5 added
   to 0, 0.5, 1 becomes the third of four, after the one that shares its offset. */
QV_API bool QVCanvasGradientSetRamp(QVProperListRef ramp, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientGetTypeAsString(QVCanvasGradientRef gradient, QVStringRef* r_type);
/* The name is matched without regard to case. One that matches no gradient type is answered with
   GradientTypeError, and the caller keeps the gradient it had. */
QV_API bool QVCanvasGradientSetTypeAsString(QVStringRef type, QVCanvasGradientRef* x_gradient);
QV_API int32_t QVCanvasGradientGetRepeat(QVCanvasGradientRef gradient);
QV_API bool QVCanvasGradientSetRepeat(int32_t repeat, QVCanvasGradientRef* x_gradient);
/* The returned bool is the setting itself and not a report of success, so false means that
   wrapping is off and no error is pending. The mirror getter works the same way. */
QV_API bool QVCanvasGradientGetWrap(QVCanvasGradientRef gradient);
QV_API bool QVCanvasGradientSetWrap(bool wrap, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientGetMirror(QVCanvasGradientRef gradient);
QV_API bool QVCanvasGradientSetMirror(bool mirror, QVCanvasGradientRef* x_gradient);
/* The points the unit space's (0, 0), (1, 0) and (0, 1) map to; setting one
 * keeps the other two. */
QV_API bool QVCanvasGradientGetFrom(QVCanvasGradientRef gradient, QVCanvasPointRef* r_point);
/* Moving one point changes both axes of the gradient. With from at 10, 10, to at 110, 10 and via
   at 10, 60, the axes are 100, 0 and 0, 50. Setting from to 20, 10 turns them into 90, 0 and -10,
   50, since the other two points stay put. */
QV_API bool QVCanvasGradientSetFrom(QVCanvasPointRef point, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientGetTo(QVCanvasGradientRef gradient, QVCanvasPointRef* r_point);
QV_API bool QVCanvasGradientSetTo(QVCanvasPointRef point, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientGetVia(QVCanvasGradientRef gradient, QVCanvasPointRef* r_point);
QV_API bool QVCanvasGradientSetVia(QVCanvasPointRef point, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientGetTransform(
    QVCanvasGradientRef gradient, QVCanvasTransformRef* r_transform);
/* The transform and the three points describe the same mapping, so setting it moves from, to and
   via together. */
QV_API bool QVCanvasGradientSetTransform(
    QVCanvasTransformRef transform, QVCanvasGradientRef* x_gradient);
/* Inserts the stop after every stop whose offset is not above its own. */
QV_API bool QVCanvasGradientAddStop(QVCanvasGradientStopRef stop, QVCanvasGradientRef* x_gradient);
QV_API bool QVCanvasGradientTransform(
    QVCanvasGradientRef* x_gradient, QVCanvasTransformRef transform);
QV_API bool QVCanvasGradientScale(QVCanvasGradientRef* x_gradient, float sx, float sy);
QV_API bool QVCanvasGradientScaleWithList(QVCanvasGradientRef* x_gradient, QVProperListRef list);
QV_API bool QVCanvasGradientRotate(QVCanvasGradientRef* x_gradient, float degrees);
QV_API bool QVCanvasGradientTranslate(QVCanvasGradientRef* x_gradient, float dx, float dy);
QV_API bool QVCanvasGradientTranslateWithList(
    QVCanvasGradientRef* x_gradient, QVProperListRef list);

/* ---- images ------------------------------------------------------------ */

/* Immutable handles on image representations. Pixel data is 32-bit words in
 * a pixel format (0 ARGB, 1 ABGR, 2 RGBA, 3 BGRA, named by the channels of
 * the word read as an integer); format 3, the bytes alpha, red, green, blue
 * in memory, where none is given. */
/* A path relative to the current widget's stack file (as for no object when
 * no widget is current). */
QV_API bool QVCanvasImageMakeWithPath(QVStringRef path, QVCanvasImageRef* r_image);
/* A file of the resource folder of the extension whose code is running. */
QV_API bool QVCanvasImageMakeWithResourceFile(QVStringRef name, QVCanvasImageRef* r_image);
/* A compiled drawing when the data starts with "TWD", else encoded bytes
 * whose format is recognised when a frame is first needed. */
QV_API bool QVCanvasImageMakeWithData(QVDataRef data, QVCanvasImageRef* r_image);
QV_API bool QVCanvasImageMakeWithPixels(
    uint32_t width, uint32_t height, QVDataRef pixels, QVCanvasImageRef* r_image);
/* The format names the channels from the highest byte of the word down. On a little-endian machine
   format 0 therefore lies in memory as blue, green, red, alpha, and format 3 as alpha, red, green,
   blue. At four bytes for each pixel, 3 by 2 pixels take 24 bytes. */
QV_API bool QVCanvasImageMakeWithPixelsInFormat(uint32_t width, uint32_t height, QVDataRef pixels,
    uint32_t format, QVCanvasImageRef* r_image);
/* The size must be two integers greater than 0, so 0, 5 is refused with ImageSizeListFormatError. */
QV_API bool QVCanvasImageMakeWithPixelsWithSizeAsList(
    QVProperListRef size, QVDataRef pixels, QVCanvasImageRef* r_image);
/* Can fail even though the image was made without complaint, because encoded bytes are not
   recognised until they are needed. The size therefore comes through an out-parameter, and the
   result must be checked before it is used. */
QV_API bool QVCanvasImageGetWidth(QVCanvasImageRef image, uint32_t* r_width);
QV_API bool QVCanvasImageGetHeight(QVCanvasImageRef image, uint32_t* r_height);
/* Frame 0 at density 1, packed rows of the bytes alpha, red, green, blue. */
QV_API bool QVCanvasImageGetPixels(QVCanvasImageRef image, QVDataRef* r_pixels);

/* ---- effects ----------------------------------------------------------- */

/* The effect-type names' codes; the syntax gives the code. */
QV_API uint32_t QVCanvasEffectEvaluateType(uint32_t type);
QV_API bool QVCanvasEffectMake(uint32_t type, QVCanvasEffectRef* r_effect);
/* The type's defaults, then each property of the array by its name. */
QV_API bool QVCanvasEffectMakeWithPropertyArray(
    uint32_t type, QVArrayRef properties, QVCanvasEffectRef* r_effect);
QV_API bool QVCanvasEffectGetTypeAsString(QVCanvasEffectRef effect, QVStringRef* r_type);
/* Colour and blend mode stand apart from the properties further down, which only some effect types
   have. */
QV_API bool QVCanvasEffectGetColor(QVCanvasEffectRef effect, QVCanvasColorRef* r_color);
QV_API bool QVCanvasEffectSetColor(QVCanvasColorRef color, QVCanvasEffectRef* x_effect);
QV_API bool QVCanvasEffectGetBlendModeAsString(QVCanvasEffectRef effect, QVStringRef* r_name);
QV_API bool QVCanvasEffectSetBlendModeAsString(QVStringRef name, QVCanvasEffectRef* x_effect);
/* The properties below apply to some effect types only; reading or
 * setting one of another type fails with EffectPropertyNotAvailableError. */
QV_API bool QVCanvasEffectGetSize(QVCanvasEffectRef effect, float* r_size);
/* A caller that does not know the effect's type must be ready for the failure. The effect it holds
   is then unchanged, and the error has to be dealt with before going on. */
QV_API bool QVCanvasEffectSetSize(float size, QVCanvasEffectRef* x_effect);
QV_API bool QVCanvasEffectGetSpread(QVCanvasEffectRef effect, float* r_spread);
QV_API bool QVCanvasEffectSetSpread(float spread, QVCanvasEffectRef* x_effect);
QV_API bool QVCanvasEffectGetDistance(QVCanvasEffectRef effect, float* r_distance);
QV_API bool QVCanvasEffectSetDistance(float distance, QVCanvasEffectRef* x_effect);
QV_API bool QVCanvasEffectGetAngle(QVCanvasEffectRef effect, float* r_angle);
QV_API bool QVCanvasEffectSetAngle(float angle, QVCanvasEffectRef* x_effect);
/* The result says whether this effect type has the property, and the setting itself is in
   r_knockout. This differs from the plain bool getters of fonts and gradients, where the returned
   value is the setting. */
QV_API bool QVCanvasEffectGetKnockOut(QVCanvasEffectRef effect, bool* r_knockout);
QV_API bool QVCanvasEffectSetKnockOut(bool knockout, QVCanvasEffectRef* x_effect);
QV_API bool QVCanvasEffectGetSourceAsString(QVCanvasEffectRef effect, QVStringRef* r_name);
QV_API bool QVCanvasEffectSetSourceAsString(QVStringRef name, QVCanvasEffectRef* x_effect);

/* ---- fonts and text ----------------------------------------------------- */

QV_API bool QVCanvasFontMake(QVStringRef name, QVCanvasFontRef* r_font);
QV_API bool QVCanvasFontMakeWithStyle(
    QVStringRef name, bool bold, bool italic, QVCanvasFontRef* r_font);
/* The fullest of the three make functions. The two above leave out the size, or the size and both
   style flags. */
QV_API bool QVCanvasFontMakeWithSize(
    QVStringRef name, bool bold, bool italic, uint32_t size, QVCanvasFontRef* r_font);
QV_API bool QVCanvasFontGetName(QVCanvasFontRef font, QVStringRef* r_name);
QV_API bool QVCanvasFontSetName(QVStringRef name, QVCanvasFontRef* x_font);
/* Returns the style flag itself; false means not bold and leaves no error. The italic getter reads
   the same way. */
QV_API bool QVCanvasFontGetBold(QVCanvasFontRef font);
QV_API bool QVCanvasFontSetBold(bool bold, QVCanvasFontRef* x_font);
QV_API bool QVCanvasFontGetItalic(QVCanvasFontRef font);
QV_API bool QVCanvasFontSetItalic(bool italic, QVCanvasFontRef* x_font);
QV_API uint32_t QVCanvasFontGetSize(QVCanvasFontRef font);
QV_API bool QVCanvasFontSetSize(uint32_t size, QVCanvasFontRef* x_font);
/* (0, -ascent, width, ascent + descent). */
QV_API bool QVCanvasFontMeasureTextTypographicBounds(
    QVStringRef text, QVCanvasFontRef font, QVCanvasRectangleRef* r_bounds);
/* Takes a canvas in place of a font, so the measurement goes by the font set there. Set the font
   before measuring, or the bounds will not match the text drawn later. */
QV_API bool QVCanvasFontMeasureTextTypographicBoundsOnCanvas(
    QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds);
QV_API bool QVCanvasFontMeasureTextImageBounds(
    QVStringRef text, QVCanvasFontRef font, QVCanvasRectangleRef* r_bounds);
QV_API bool QVCanvasFontMeasureTextImageBoundsOnCanvas(
    QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds);
/* (vertical + 1) * 4 + (horizontal + 1), each of -1, 0, 1. */
QV_API int32_t QVCanvasAlignmentEvaluate(int32_t horizontal, int32_t vertical);

/* ---- paths -------------------------------------------------------------- */

QV_API bool QVCanvasPathMakeEmpty(QVCanvasPathRef* r_path);
/* Parses the path-data instructions ("M 0 0 L 10 10 Z" ...); a malformed
 * string fails with SVGPathParseError, naming the reason and the position. */
QV_API bool QVCanvasPathMakeWithInstructionsAsString(
    QVStringRef instructions, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithRectangle(QVCanvasRectangleRef rect, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithRoundedRectangle(
    QVCanvasRectangleRef rect, float radius, QVCanvasPathRef* r_path);
/* Two radii allow corners that are wider than they are high, or the reverse. The form above has
   one radius for both directions. */
QV_API bool QVCanvasPathMakeWithRoundedRectangleWithRadii(
    QVCanvasRectangleRef rect, float rx, float ry, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList(
    QVCanvasRectangleRef rect, QVProperListRef radii, QVCanvasPathRef* r_path);
/* Takes radii and not diameters: rx 50 and ry 20 give an ellipse 100 wide and 40 high around the
   centre. */
QV_API bool QVCanvasPathMakeWithEllipse(
    QVCanvasPointRef centre, float rx, float ry, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithEllipseWithRadiiAsList(
    QVCanvasPointRef centre, QVProperListRef radii, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithCircle(
    QVCanvasPointRef centre, float radius, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithLine(
    QVCanvasPointRef from, QVCanvasPointRef to, QVCanvasPathRef* r_path);
/* The flag comes before the points and decides whether the last point is joined back to the first.
   An entry in the list that is not a usable point is answered with PathPointListFormatError. */
QV_API bool QVCanvasPathMakeWithPoints(
    bool closed, QVProperListRef points, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithArcWithRadius(QVCanvasPointRef centre, float radius,
    float start_angle, float end_angle, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithArcWithRadiiAsList(QVCanvasPointRef centre,
    QVProperListRef radii, float start_angle, float end_angle, QVCanvasPathRef* r_path);
/* A sector is bounded by the arc and the two radii to the centre, while a segment is bounded by
   the arc and its chord. The plain arc above is only the curve, so the choice among the three
   decides what a fill covers. */
QV_API bool QVCanvasPathMakeWithSectorWithRadius(QVCanvasPointRef centre, float radius,
    float start_angle, float end_angle, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithSectorWithRadiiAsList(QVCanvasPointRef centre,
    QVProperListRef radii, float start_angle, float end_angle, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithSegmentWithRadius(QVCanvasPointRef centre, float radius,
    float start_angle, float end_angle, QVCanvasPathRef* r_path);
QV_API bool QVCanvasPathMakeWithSegmentWithRadiiAsList(QVCanvasPointRef centre,
    QVProperListRef radii, float start_angle, float end_angle, QVCanvasPathRef* r_path);

/* A path such as "M 0 0 L 10 0 M 20 0 L 30 0" has two subpaths, since each move begins another.
   The positions are signed and come before the path in the argument list. */
QV_API bool QVCanvasPathGetSubpaths(
    int32_t start, int32_t end, QVCanvasPathRef path, QVCanvasPathRef* r_subpaths);
QV_API bool QVCanvasPathGetSubpath(int32_t index, QVCanvasPathRef path, QVCanvasPathRef* r_subpath);
QV_API bool QVCanvasPathGetBoundingBox(QVCanvasPathRef path, QVCanvasRectangleRef* r_bounds);
/* Gives text in the form that the instruction parser above reads, which lets a path be kept as a
   string and made again later. */
QV_API bool QVCanvasPathGetInstructionsAsString(QVCanvasPathRef path, QVStringRef* r_string);

/* From here to the translate functions the path being changed comes first. From AddPath on it
   comes last, after the points and flags, so the order has to be checked when one call is replaced
   by another. */
QV_API bool QVCanvasPathTransform(QVCanvasPathRef* x_path, QVCanvasTransformRef transform);
QV_API bool QVCanvasPathScale(QVCanvasPathRef* x_path, float sx, float sy);
QV_API bool QVCanvasPathScaleWithList(QVCanvasPathRef* x_path, QVProperListRef list);
QV_API bool QVCanvasPathRotate(QVCanvasPathRef* x_path, float degrees);
QV_API bool QVCanvasPathTranslate(QVCanvasPathRef* x_path, float dx, float dy);
QV_API bool QVCanvasPathTranslateWithList(QVCanvasPathRef* x_path, QVProperListRef list);
QV_API bool QVCanvasPathAddPath(QVCanvasPathRef source, QVCanvasPathRef* x_path);
/* Each building step replaces the caller's path with a longer one. If a step fails, the variable
   still holds the path up to the step before, so a caller that goes on regardless gets a path with
   a gap and not an empty one. */
QV_API bool QVCanvasPathMoveTo(QVCanvasPointRef point, QVCanvasPathRef* x_path);
QV_API bool QVCanvasPathLineTo(QVCanvasPointRef point, QVCanvasPathRef* x_path);
/* The last point is where the curve ends and the one before it is a control point. The form below
   takes two control points. */
QV_API bool QVCanvasPathCurveThroughPoint(
    QVCanvasPointRef control, QVCanvasPointRef end, QVCanvasPathRef* x_path);
QV_API bool QVCanvasPathCurveThroughPoints(QVCanvasPointRef control1, QVCanvasPointRef control2,
    QVCanvasPointRef end, QVCanvasPathRef* x_path);
QV_API bool QVCanvasPathClosePath(QVCanvasPathRef* x_path);
QV_API bool QVCanvasPathArcTo(
    QVCanvasPointRef tangent, QVCanvasPointRef end, float radius, QVCanvasPathRef* x_path);
/* For given end points and radii there are usually four possible arcs. The large_arc flag picks
   the longer or shorter way round and sweep picks the direction, which together leave one. */
QV_API bool QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList(QVCanvasPointRef end,
    QVProperListRef radii, float rotation, bool large_arc, bool sweep, QVCanvasPathRef* x_path);
QV_API bool QVCanvasPathEllipticArcToWithRadiiAsList(
    QVCanvasPointRef end, QVProperListRef radii, float rotation, QVCanvasPathRef* x_path);

/* ---- the canvas object ---------------------------------------------- */

/* Setters take the value first and the canvas last; a name that matches
 * nothing, or a dash list with something else than numbers, changes nothing
 * and answers false with no error. */
QV_API bool QVCanvasThisCanvas(QVCanvasRef* r_canvas);
/* Takes the canvas by value and has no result, so it can neither hand back another canvas nor
   report a failure. */
QV_API void QVCanvasPretendToAssignToThisCanvas(QVCanvasRef canvas);
QV_API bool QVCanvasNewCanvasWithSize(QVProperListRef size, QVCanvasRef* r_canvas);
QV_API uint32_t QVCanvasGetPixelWidthOfCanvas(QVCanvasRef canvas);
QV_API uint32_t QVCanvasGetPixelHeightOfCanvas(QVCanvasRef canvas);
/* Unlike the two size getters this can fail, so the data may be used only after a true result. */
QV_API bool QVCanvasGetPixelDataOfCanvas(QVCanvasRef canvas, QVDataRef* r_data);
QV_API bool QVCanvasGetPaint(QVCanvasRef canvas, QVCanvasPaintRef* r_paint);
QV_API bool QVCanvasSetPaint(QVCanvasPaintRef paint, QVCanvasRef canvas);
QV_API bool QVCanvasGetFillRuleAsString(QVCanvasRef canvas, QVStringRef* r_name);
QV_API bool QVCanvasSetFillRuleAsString(QVStringRef name, QVCanvasRef canvas);
/* The bool is the setting itself, as with the stippled getter below; false means off and is no
   failure. */
QV_API bool QVCanvasGetAntialias(QVCanvasRef canvas);
QV_API bool QVCanvasSetAntialias(bool antialias, QVCanvasRef canvas);
QV_API float QVCanvasGetOpacity(QVCanvasRef canvas);
QV_API bool QVCanvasSetOpacity(float opacity, QVCanvasRef canvas);
QV_API bool QVCanvasGetBlendModeAsString(QVCanvasRef canvas, QVStringRef* r_name);
QV_API bool QVCanvasSetBlendModeAsString(QVStringRef name, QVCanvasRef canvas);
QV_API bool QVCanvasGetStippled(QVCanvasRef canvas);
QV_API bool QVCanvasSetStippled(bool stippled, QVCanvasRef canvas);
QV_API bool QVCanvasGetImageResizeQualityAsString(QVCanvasRef canvas, QVStringRef* r_name);
QV_API bool QVCanvasSetImageResizeQualityAsString(QVStringRef name, QVCanvasRef canvas);
QV_API float QVCanvasGetStrokeWidth(QVCanvasRef canvas);
QV_API bool QVCanvasSetStrokeWidth(float width, QVCanvasRef canvas);
QV_API bool QVCanvasGetJoinStyleAsString(QVCanvasRef canvas, QVStringRef* r_name);
QV_API bool QVCanvasSetJoinStyleAsString(QVStringRef name, QVCanvasRef canvas);
QV_API bool QVCanvasGetCapStyleAsString(QVCanvasRef canvas, QVStringRef* r_name);
QV_API bool QVCanvasSetCapStyleAsString(QVStringRef name, QVCanvasRef canvas);
QV_API float QVCanvasGetMiterLimit(QVCanvasRef canvas);
QV_API bool QVCanvasSetMiterLimit(float limit, QVCanvasRef canvas);
QV_API bool QVCanvasGetDashes(QVCanvasRef canvas, QVProperListRef* r_dashes);
QV_API bool QVCanvasSetDashes(QVProperListRef dashes, QVCanvasRef canvas);
QV_API float QVCanvasGetDashPhase(QVCanvasRef canvas);
QV_API bool QVCanvasSetDashPhase(float phase, QVCanvasRef canvas);
QV_API bool QVCanvasGetClipBounds(QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds);
/* Transform, scale, rotate and translate take the canvas first, against the order of the setters.
   They change the canvas for what is drawn afterwards, so the order of these calls and of the
   drawing matters. */
QV_API bool QVCanvasTransform(QVCanvasRef canvas, QVCanvasTransformRef transform);
QV_API bool QVCanvasScale(QVCanvasRef canvas, float sx, float sy);
QV_API bool QVCanvasScaleWithList(QVCanvasRef canvas, QVProperListRef list);
QV_API bool QVCanvasRotate(QVCanvasRef canvas, float degrees);
QV_API bool QVCanvasTranslate(QVCanvasRef canvas, float dx, float dy);
QV_API bool QVCanvasTranslateWithList(QVCanvasRef canvas, QVProperListRef list);
/* Saves and restores pair up like brackets: a restore goes back to the most recent save that has
   not been restored. Each save needs its own restore, on early exits too, or later drawing runs
   with settings meant for an inner part. */
QV_API bool QVCanvasSaveState(QVCanvasRef canvas);
QV_API bool QVCanvasRestoreState(QVCanvasRef canvas);
QV_API bool QVCanvasBeginLayer(QVCanvasRef canvas);
/* Saves the state and opens a layer over the clip whose effect the layer
 * applies when it ends. */
QV_API bool QVCanvasBeginLayerWithEffect(QVCanvasEffectRef effect, QVCanvasRef canvas);
/* Closes what a begin-layer call opened. An effect given at the start is applied only now, so the
   content to be affected has to be drawn between the two calls. */
QV_API bool QVCanvasEndLayer(QVCanvasRef canvas);
QV_API bool QVCanvasAddPath(QVCanvasPathRef path, QVCanvasRef canvas);
/* The whole image, or the source rectangle of it, into the destination. */
QV_API bool QVCanvasDrawImage(
    QVCanvasImageRef image, QVCanvasRectangleRef destination, QVCanvasRef canvas);
/* The source rectangle is measured in the image and the destination on the canvas. A source 50
   wide drawn into a destination 100 wide comes out at twice the size. */
QV_API bool QVCanvasDrawRectOfImage(QVCanvasRectangleRef source, QVCanvasImageRef image,
    QVCanvasRectangleRef destination, QVCanvasRef canvas);
/* This and the next calls extend the path the canvas itself holds, and draw nothing until a fill
   or stroke. */
QV_API bool QVCanvasMoveTo(QVCanvasPointRef point, QVCanvasRef canvas);
QV_API bool QVCanvasLineTo(QVCanvasPointRef point, QVCanvasRef canvas);
QV_API bool QVCanvasCurveThroughPoint(QVCanvasPointRef control, QVCanvasPointRef end, QVCanvasRef canvas);
QV_API bool QVCanvasCurveThroughPoints(QVCanvasPointRef control1, QVCanvasPointRef control2,
    QVCanvasPointRef end, QVCanvasRef canvas);
QV_API bool QVCanvasClosePath(QVCanvasRef canvas);
/* Has no path argument, so it fills the path built up on the canvas. The form below fills the path
   it is given. */
QV_API bool QVCanvasFill(QVCanvasRef canvas);
QV_API bool QVCanvasFillPath(QVCanvasPathRef path, QVCanvasRef canvas);
QV_API bool QVCanvasStroke(QVCanvasRef canvas);
QV_API bool QVCanvasStrokePath(QVCanvasPathRef path, QVCanvasRef canvas);
/* No call here resets the clip by itself, so a clip meant for one part of a drawing belongs
   between a save and a restore of the state. */
QV_API bool QVCanvasClipToRect(QVCanvasRectangleRef rect, QVCanvasRef canvas);
QV_API bool QVCanvasGetFont(QVCanvasRef canvas, QVCanvasFontRef* r_font);
QV_API bool QVCanvasSetFont(QVCanvasFontRef font, QVCanvasRef canvas);
/* Draws the text with its baseline origin at the point. */
QV_API bool QVCanvasFillText(QVStringRef text, QVCanvasPointRef point, QVCanvasRef canvas);
/* The alignment is the code computed by the evaluate function above. Centred both ways is (0 + 1)
   * 4 + (0 + 1) = 5, and horizontal 1 with vertical -1 is 0 * 4 + 2 = 2. The codes run from 0 to
   10, and 3 and 7 never arise, because the horizontal part stops at 2. */
QV_API bool QVCanvasFillTextAligned(
    QVStringRef text, int32_t alignment, QVCanvasRectangleRef rect, QVCanvasRef canvas);
/* Depends on the canvas as it is at the call, so measure after setting the font that the text will
   be drawn with. */
QV_API bool QVCanvasMeasureText(QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds);

QV_EXTERN_C_END
