// Font values of the canvas: a handle on one of the engine's shared fonts by
// name, style and size, and the measures of text in one.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVFont.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// Wraps the engine's reference-counted fonts as canvas values and measures text with them. A font
// value holds one engine font and is not altered once made: setters read name, style and size back
// from the engine font, change one and swap in a newly created value. Style bits are translated
// between the canvas's numbering and the engine's on the way in and out. Measuring uses either a
// given font with the identity transform or a canvas's current font with its device transform.
enum : uint32_t {
    kStyleBold = 1u << 0,
    kStyleItalic = 1u << 1,
};

constexpr uint32_t kDefaultSize = 12;

// Owned by this variable, made on first use by QVCanvasDefaultFont and dropped by
// QVCanvasReleaseDefaultFont.
QVCanvasFontRef s_default_font = nullptr;

// Returns the pointer slot inside the payload by reference, so that creation can store the font
// through it.
QVFont*& FontOf(QVValueRef value)
{
    return *static_cast<QVFont**>(QVCustomValueGetPayload(value));
}

void DestroyFont(QVValueRef value)
{
    QVFontRelease(FontOf(value));
}

// Every font value is its own: equal only to itself.
bool FontsEqual(QVValueRef value, QVValueRef other)
{
    return value == other;
}

uint32_t HashFont(QVValueRef value)
{
    // Two values on the same engine font hash alike yet compare unequal, which a hash allows; a
    // value still hashes the same as itself.
    return QVHashPointer(FontOf(value));
}

bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

// The engine's style flags of the canvas's bold and italic bits.
uint32_t EngineStyle(uint32_t style)
{
    return ((style & kStyleBold) != 0 ? uint32_t(kQVFontStyleBold) : 0u)
        | ((style & kStyleItalic) != 0 ? uint32_t(kQVFontStyleItalic) : 0u);
}

// The inverse of EngineStyle for bold and italic. Any other engine style bit is dropped, so it
// does not survive a setter.
uint32_t CanvasStyle(const QVFont* font)
{
    uint32_t style = QVFontGetStyle(font);
    return ((style & kQVFontStyleBold) != 0 ? uint32_t(kStyleBold) : 0u)
        | ((style & kQVFontStyleItalic) != 0 ? uint32_t(kStyleItalic) : 0u);
}

// The new font is created first, so a failure leaves *x_font in place. The name passed in may
// belong to the old font, which must therefore outlive the creation.
bool Replace(QVStringRef name, uint32_t style, uint32_t size, QVCanvasFontRef* x_font)
{
    QVCanvasFontRef replacement = nullptr;
    if (!QVCanvasFontCreate(name, style, size, &replacement)) return false;
    QVCanvasValueReplace(x_font, replacement);
    return true;
}

// The string is borrowed from the engine font's name; whoever hands it out must retain it, as
// QVCanvasFontGetName does.
QVStringRef NameOf(QVCanvasFontRef font)
{
    return QVNameGetString(QVFontGetName(FontOf(font)));
}

// The box has its origin on the baseline at the start of the text, with y growing downwards. A
// width of 40, ascent of 9 and descent of 3 give x 0, y -9, width 40 and height 12. The transform
// is passed to the width measurement alone; the height comes from the font.
bool TypographicBounds(QVFont* font, QVStringRef text, const QVGAffineTransform& transform,
    QVCanvasRectangleRef* r_bounds)
{
    float width = QVFontMeasureTextFloat(font, text, transform);
    float ascent = QVFontGetAscent(font), descent = QVFontGetDescent(font);
    return QVCanvasRectangleCreateWithQVGRectangle({ 0, -ascent, width, ascent + descent }, r_bounds);
}

bool ImageBounds(QVFont* font, QVStringRef text, const QVGAffineTransform& transform,
    QVCanvasRectangleRef* r_bounds)
{
    QVGRectangle bounds { 0, 0, 0, 0 };
    QVFontMeasureTextImageBounds(font, text, transform, bounds);
    return QVCanvasRectangleCreateWithQVGRectangle(bounds, r_bounds);
}

const QVGAffineTransform kIdentity { 1, 0, 0, 1, 0, 0 };

} // namespace

const QVCustomValueCallbacks kQVCanvasFontCallbacks = { 0, DestroyFont, QVCanvasCopyShared,
    FontsEqual, HashFont, DescribeNothing, nullptr, nullptr };

bool QVCanvasFontCreateWithQVFont(QVFont* font, QVCanvasFontRef* r_font)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(QVCanvasFontTypeInfo(), sizeof(QVFont*), &value)) return false;
    // Takes a reference of the value's own, which DestroyFont gives back; the caller keeps the one
    // it came with.
    FontOf(value) = QVFontRetain(font);
    *r_font = value;
    return true;
}

bool QVCanvasFontCreate(QVStringRef name, uint32_t style, uint32_t size, QVCanvasFontRef* r_font)
{
    QVNameRef font_name = nullptr;
    if (!QVNameCreate(name, &font_name)) return false;
    QVFont* font = nullptr;
    bool made = QVFontCreate(font_name, EngineStyle(style), size, font);
    QVValueRelease(font_name);
    // A refusal by the engine, whatever its reason, is reported as out of memory.
    if (!made) return QVErrorThrowOutOfMemory();
    made = QVCanvasFontCreateWithQVFont(font, r_font);
    // The creation reference is dropped on success and failure alike, since a successful value has
    // already retained the font.
    QVFontRelease(font);
    return made;
}

QVFont* QVCanvasFontGetQVFont(QVCanvasFontRef font)
{
    return FontOf(font);
}

// The result is borrowed. If creation fails it is null, and because the variable stays null the
// next call tries again.
QVCanvasFontRef QVCanvasDefaultFont(void)
{
    if (s_default_font == nullptr)
        QVCanvasFontCreate(QVSTR("Helvetica"), 0, kDefaultSize, &s_default_font);
    return s_default_font;
}

void QVCanvasReleaseDefaultFont(void)
{
    QVValueRelease(s_default_font);
    // Clearing the pointer lets a later QVCanvasDefaultFont make a fresh font instead of returning
    // the released one.
    s_default_font = nullptr;
}

bool QVCanvasFontMake(QVStringRef name, QVCanvasFontRef* r_font)
{
    return QVCanvasFontCreate(name, 0, kDefaultSize, r_font);
}

bool QVCanvasFontMakeWithStyle(QVStringRef name, bool bold, bool italic, QVCanvasFontRef* r_font)
{
    return QVCanvasFontCreate(
        name, (bold ? uint32_t(kStyleBold) : 0u) | (italic ? uint32_t(kStyleItalic) : 0u), kDefaultSize, r_font);
}

bool QVCanvasFontMakeWithSize(
    QVStringRef name, bool bold, bool italic, uint32_t size, QVCanvasFontRef* r_font)
{
    return QVCanvasFontCreate(
        name, (bold ? uint32_t(kStyleBold) : 0u) | (italic ? uint32_t(kStyleItalic) : 0u), size, r_font);
}

bool QVCanvasFontGetName(QVCanvasFontRef font, QVStringRef* r_name)
{
    *r_name = QVValueRetain(NameOf(font));
    return true;
}

bool QVCanvasFontSetName(QVStringRef name, QVCanvasFontRef* x_font)
{
    QVFont* font = FontOf(*x_font);
    return Replace(name, CanvasStyle(font), QVFontGetSize(font), x_font);
}

bool QVCanvasFontGetBold(QVCanvasFontRef font)
{
    return (CanvasStyle(FontOf(font)) & kStyleBold) != 0;
}

bool QVCanvasFontSetBold(bool bold, QVCanvasFontRef* x_font)
{
    QVFont* font = FontOf(*x_font);
    uint32_t style = CanvasStyle(font);
    // Changes one bit and keeps the other: clearing bold on a bold italic font takes style 3 to 2.
    style = bold ? style | kStyleBold : style & ~kStyleBold;
    return Replace(NameOf(*x_font), style, QVFontGetSize(font), x_font);
}

bool QVCanvasFontGetItalic(QVCanvasFontRef font)
{
    return (CanvasStyle(FontOf(font)) & kStyleItalic) != 0;
}

bool QVCanvasFontSetItalic(bool italic, QVCanvasFontRef* x_font)
{
    QVFont* font = FontOf(*x_font);
    uint32_t style = CanvasStyle(font);
    style = italic ? style | kStyleItalic : style & ~kStyleItalic;
    return Replace(NameOf(*x_font), style, QVFontGetSize(font), x_font);
}

uint32_t QVCanvasFontGetSize(QVCanvasFontRef font)
{
    return QVFontGetSize(FontOf(font));
}

bool QVCanvasFontSetSize(uint32_t size, QVCanvasFontRef* x_font)
{
    return Replace(NameOf(*x_font), CanvasStyle(FontOf(*x_font)), size, x_font);
}

bool QVCanvasFontMeasureTextTypographicBounds(
    QVStringRef text, QVCanvasFontRef font, QVCanvasRectangleRef* r_bounds)
{
    return TypographicBounds(FontOf(font), text, kIdentity, r_bounds);
}

bool QVCanvasFontMeasureTextTypographicBoundsOnCanvas(
    QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds)
{
    // The font belongs to the canvas's state and is not released here.
    QVCanvasFontRef font = QVCanvasGetStateFont(canvas);
    return TypographicBounds(FontOf(font), text,
        QVGContextGetDeviceTransform(QVCanvasGetQVGContext(canvas)), r_bounds);
}

bool QVCanvasFontMeasureTextImageBounds(
    QVStringRef text, QVCanvasFontRef font, QVCanvasRectangleRef* r_bounds)
{
    return ImageBounds(FontOf(font), text, kIdentity, r_bounds);
}

bool QVCanvasFontMeasureTextImageBoundsOnCanvas(
    QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds)
{
    QVCanvasFontRef font = QVCanvasGetStateFont(canvas);
    return ImageBounds(FontOf(font), text,
        QVGContextGetDeviceTransform(QVCanvasGetQVGContext(canvas)), r_bounds);
}

bool QVCanvasMeasureText(QVStringRef text, QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds)
{
    return QVCanvasFontMeasureTextTypographicBoundsOnCanvas(text, canvas, r_bounds);
}

int32_t QVCanvasAlignmentEvaluate(int32_t horizontal, int32_t vertical)
{
    // Packs two values of -1, 0 or 1 into one code, four per vertical step: (-1, -1) gives 0, (0,
    // 0) gives 5 and (1, 1) gives 10. Codes 3 and 7 are not produced from such inputs.
    return (vertical + 1) * 4 + (horizontal + 1);
}
