// What the canvas library's own files and the layers above it (the widget
// module) share: the payload records, the makers from graphics-layer records
// and the readers of number lists.
#pragma once

#include "QVCanvas.h"

#include "QVGraphicsLayer.h"

class QVFont;
class QVImageRep;
class QVStack;
typedef struct QVScriptModule* QVScriptModuleRef;

struct QVCanvasColor {
    float red;
    float green;
    float blue;
    float alpha;
};

// A gradient's fields: its kind (the gradient-type names' codes), the ramp
// of stops, the mirror (bit 0) and wrap (bit 1) flags, the repeat count, the
// transform of the unit space (from (0, 0), to (1, 0), via (0, 1)) into
// user space, and the image filter handed to the layer.
struct QVCanvasGradient {
    uint32_t type;
    QVProperListRef ramp;
    uint8_t flags;
    int32_t repeat;
    QVCanvasTransformRef transform;
    uint32_t filter;
};

// Makers from the graphics layer's records; each returns a new reference.
bool QVCanvasRectangleCreateWithQVGRectangle(const QVGRectangle& rect, QVCanvasRectangleRef* r_rect);
QVGRectangle QVCanvasRectangleGetQVGRectangle(QVCanvasRectangleRef rect);
bool QVCanvasPointCreateWithQVGPoint(const QVGPoint& point, QVCanvasPointRef* r_point);
QVGPoint QVCanvasPointGetQVGPoint(QVCanvasPointRef point);
bool QVCanvasColorCreateWithRGBA(
    float red, float green, float blue, float alpha, QVCanvasColorRef* r_color);
bool QVCanvasColorCreate(const QVCanvasColor& color, QVCanvasColorRef* r_color);
QVCanvasColor QVCanvasColorGetRecord(QVCanvasColorRef color);
bool QVCanvasTransformCreateWithQVGAffineTransform(
    const QVGAffineTransform& transform, QVCanvasTransformRef* r_transform);
QVGAffineTransform QVCanvasTransformGetQVGAffineTransform(QVCanvasTransformRef transform);

// A path value over an immutable copy of the graphics path (the caller keeps
// its own reference); false when the copy is not valid.
bool QVCanvasPathCreateWithQVGPath(QVGPath* path, QVCanvasPathRef* r_path);
// Lent.
QVGPath* QVCanvasPathGetQVGPath(QVCanvasPathRef path);

// The parser of path instructions: one call a command with its code (the
// letter codes 0 to 18) and its numbers. A false callback ends the parse
// with no error of the parser's own.
typedef bool (*QVCanvasPathInstructionCallback)(
    void* context, uint32_t command, const float* numbers, uint32_t count);
bool QVCanvasPathParseInstructions(
    QVStringRef instructions, QVCanvasPathInstructionCallback callback, void* context);
bool QVCanvasPathToInstructions(const QVGPath* path, QVStringRef* r_string);

// Paints. Create retains what the record refers to and interns.
bool QVCanvasSolidPaintCreateWithColor(QVCanvasColorRef color, QVValueRef* r_paint);
bool QVCanvasGradientStopCreate(float offset, QVCanvasColorRef color, QVValueRef* r_stop);
bool QVCanvasGradientCreate(const QVCanvasGradient& gradient, QVValueRef* r_gradient);
// The fields, lent.
QVCanvasGradient QVCanvasGradientGetRecord(QVValueRef gradient);
void QVCanvasGradientGetPoints(QVValueRef gradient, QVGPoint& r_from, QVGPoint& r_to, QVGPoint& r_via);
// Alpha in the top byte, then red, green, blue: each component times 255,
// clamped to 0 to 255 and truncated.
uint32_t QVCanvasColorToPixel(QVCanvasColorRef color);

// Reading numbers from proper lists: a number, or a foreign value bridging
// to numbers (converted). FetchNumber fails without an error of its own.
bool QVCanvasProperListFetchNumber(QVProperListRef list, uint32_t index, QVNumberRef* r_number);
bool QVCanvasProperListToReals(QVProperListRef list, uint32_t count, double* r_reals);
bool QVCanvasProperListToFloats(QVProperListRef list, uint32_t count, float* r_floats);
bool QVCanvasProperListToIntegers(QVProperListRef list, uint32_t count, int32_t* r_integers);
bool QVCanvasProperListCreateWithReals(const double* reals, uint32_t count, QVProperListRef* r_list);
// One number for both axes or two; else ScaleListFormatError.
bool QVCanvasScaleListParse(QVProperListRef list, float& r_sx, float& r_sy);

// Makes an error of the type, with no information, pending; returns false.
bool QVCanvasThrowError(QVTypeInfoRef error_type);

// The module's shared values, lent.
QVCanvasTransformRef QVCanvasIdentityTransform(void);
QVCanvasColorRef QVCanvasDefaultColor(void);
QVCanvasPathRef QVCanvasEmptyPath(void);

// Interns a freshly made custom value, consuming it; the unique instance
// lands in the out-parameter.
bool QVCanvasValueInter(QVValueRef value, QVValueRef* r_unique);

// Replaces the caller's in-out reference with a new one it takes over.
void QVCanvasValueReplace(QVValueRef* x_value, QVValueRef replacement);

// The elementary transforms, in the graphics layer's form.
QVGAffineTransform QVCanvasScaleTransform(float sx, float sy);
QVGAffineTransform QVCanvasRotationTransform(float degrees);
QVGAffineTransform QVCanvasTranslationTransform(float dx, float dy);
QVGAffineTransform QVCanvasSkewTransform(float kx, float ky);
// first·second: applies second, then first.
QVGAffineTransform QVCanvasTransformProduct(
    const QVGAffineTransform& first, const QVGAffineTransform& second);

// Canvases over a graphics context (the canvas takes a reference of its
// own). Push makes one the current canvas and hands back the one before;
// Pop makes that one current again and releases the canvas it replaces.
bool QVCanvasCreate(QVGContext* context, QVCanvasRef* r_canvas);
bool QVCanvasPush(QVGContext* context, QVCanvasRef* r_previous);
void QVCanvasPop(QVCanvasRef previous);
// Lent.
QVGContext* QVCanvasGetQVGContext(QVCanvasRef canvas);

// The graphics layer's record of the effect, its spread kept to 0 to 1.
QVGLayerEffects QVCanvasEffectToLayerEffects(QVCanvasEffectRef effect);

// Font values over the engine's shared fonts. Style: bit 0 bold, bit 1
// italic. The default font ("Helvetica", plain, 12) is made on first use
// and kept until the module is finalised.
bool QVCanvasFontCreate(QVStringRef name, uint32_t style, uint32_t size, QVCanvasFontRef* r_font);
bool QVCanvasFontCreateWithQVFont(QVFont* font, QVCanvasFontRef* r_font);
QVFont* QVCanvasFontGetQVFont(QVCanvasFontRef font);
QVCanvasFontRef QVCanvasDefaultFont(void);
void QVCanvasReleaseDefaultFont(void);
// The state's font, lent.
QVCanvasFontRef QVCanvasGetStateFont(QVCanvasRef canvas);

// Images over image representations. Create takes a rep reference of its
// own; the rep is lent.
bool QVCanvasImageCreateWithImageRep(QVImageRep* rep, QVCanvasImageRef* r_image);
QVImageRep* QVCanvasImageGetImageRep(QVCanvasImageRef image);
// Frame 0 of the image's rep, locked at the density the context's device
// transform and the scale from source to destination need; the source
// rectangle is in the image's own units. A frame that cannot be locked
// draws nothing.
bool QVCanvasImageRender(QVCanvasImageRef image, QVGContext* context, const QVGRectangle& source,
    const QVGRectangle& destination, QVGImageFilter filter);
// Where image paths and resource files are found: the stack of the widget
// whose handler runs (null: none), and the resource folder of a loaded
// extension's module (a new reference; false when the module is no loaded
// extension). The layers above install them.
typedef QVStack* (*QVCanvasCurrentStackHook)(void);
typedef bool (*QVCanvasResourceFolderHook)(QVScriptModuleRef module, QVStringRef* r_folder);
void QVCanvasSetCurrentStackHook(QVCanvasCurrentStackHook hook);
void QVCanvasSetResourceFolderHook(QVCanvasResourceFolderHook hook);

// Patterns: the image and the transform value are retained.
bool QVCanvasPatternCreateWithImage(
    QVCanvasImageRef image, QVCanvasTransformRef transform, QVCanvasPatternRef* r_pattern);
// Both lent.
QVCanvasImageRef QVCanvasPatternGetImageValue(QVCanvasPatternRef pattern);
QVCanvasTransformRef QVCanvasPatternGetTransformValue(QVCanvasPatternRef pattern);
