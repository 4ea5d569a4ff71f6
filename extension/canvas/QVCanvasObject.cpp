// The canvas object: a stack of drawing states over a graphics context.
// Setting a property records it and marks it changed; the next drawing
// operation hands every changed property to the context.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVFont.h"
#include "QVImageRep.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The properties the context has not been given yet.
enum : uint16_t {
    // One bit for each group of settings that ApplyState sends together, ten in all, so
    // kChangedAll is 1023 and the set fits the 16 bits of CanvasRecord::changed. A new bit needs a
    // branch in ApplyState and a larger shift in kChangedAll.
    kChangedPaint = 1u << 0,
    kChangedFillRule = 1u << 1,
    kChangedAntialias = 1u << 2,
    kChangedOpacity = 1u << 3,
    kChangedBlendMode = 1u << 4,
    kChangedStrokeWidth = 1u << 5,
    kChangedJoinStyle = 1u << 6,
    kChangedCapStyle = 1u << 7,
    kChangedMiterLimit = 1u << 8,
    kChangedDashes = 1u << 9,
    kChangedAll = (1u << 10) - 1,
};

// One level of the state stack. It owns a reference to its paint, font and dashes, so a plain copy
// of the struct must be followed by RetainState. The codes are indices into the module's name
// tables and are also cast straight to the graphics library's enumerations, so the two numberings
// must agree.
struct CanvasState {
    QVCanvasPaintRef paint;
    uint32_t fill_rule;
    bool antialias;
    float opacity;
    uint32_t blend_mode;
    // Has no bit of its own: it is sent as the paint style of a solid paint, under kChangedPaint.
    bool stippled;
    // Has no bit either. Image drawing reads it at the time of the call, and for a pattern it goes
    // out with the paint.
    uint32_t resize_quality;
    // Read from the state whenever text is drawn, so a change needs no bit.
    QVCanvasFontRef font;
    float stroke_width;
    uint32_t join_style;
    uint32_t cap_style;
    float miter_limit;
    QVProperListRef dashes;
    float dash_phase;
};

// The payload of a canvas value. The states from 0 to current are live and own their references;
// entries above current hold nothing to release. changed belongs to the whole canvas and not to
// one state, and it compares the current state with what the context was last given.
struct CanvasRecord {
    uint16_t changed;
    CanvasState* states;
    uint32_t capacity;
    uint32_t current;
    QVGContext* context;
};

constexpr uint32_t kInitialStates = 5;

QVCanvasRef s_current_canvas = nullptr;

// The reference points into the value's payload. No type check is made, so the value must be a
// canvas.
CanvasRecord& RecordOf(QVCanvasRef canvas)
{
    return *static_cast<CanvasRecord*>(QVCustomValueGetPayload(canvas));
}

// The reference lasts only until the next Push, which may move the array. Fetch it again after
// saving a state or beginning a layer.
CanvasState& StateOf(QVCanvasRef canvas)
{
    CanvasRecord& record = RecordOf(canvas);
    return record.states[record.current];
}

// Called after a struct copy, when two states share the same pointers and the new one has yet to
// count its own references.
void RetainState(CanvasState& state)
{
    QVValueRetain(state.paint);
    QVValueRetain(state.font);
    QVValueRetain(state.dashes);
}

// Zeroes the state after releasing, so that no stale pointers stay in a slot above current.
void ClearState(CanvasState& state)
{
    QVValueRelease(state.paint);
    QVValueRelease(state.font);
    QVValueRelease(state.dashes);
    state = {};
}

// Fills in the first state. Whatever is not set here stays zero from the reset below: stroke
// width, miter limit and dash phase are 0, the join is "bevel" and the cap is "butt". On failure
// the fields made so far stay in the state, and the caller's release of the canvas clears them.
bool InitializeState(CanvasState& state)
{
    state = {};
    if (!QVCanvasSolidPaintCreateWithColor(QVCanvasDefaultColor(), &state.paint)) return false;
    state.fill_rule = kQVGFillRuleNonZero;
    state.antialias = true;
    state.opacity = 1;
    state.blend_mode = kQVGBlendModeSourceOver;
    state.resize_quality = kQVGImageFilterMedium;
    state.dashes = static_cast<QVProperListRef>(QVValueRetain(kQVEmptyProperList));
    QVCanvasFontRef font = QVCanvasDefaultFont();
    if (font == nullptr) return false;
    // The default font is lent by QVCanvasDefaultFont, so the state takes a reference of its own,
    // which ClearState later gives back.
    state.font = QVValueRetain(font);
    return true;
}

// Duplicates the current state on top of the stack. On failure the record keeps its old array,
// capacity and depth. Pending bits in changed stay valid, because the new state holds the same
// values as the one below.
bool Push(CanvasRecord& record)
{
    // The new state goes to index current + 1, so current + 2 entries are needed. With the first
    // capacity of 5, indices 1 to 4 fit; the push made at current 4 asks for 6.
    if (record.current + 1 >= record.capacity) {
        void* states = record.states;
        size_t capacity = record.capacity;
        if (!QVMemoryResizeArray(record.current + 2, sizeof(CanvasState), &states, &capacity))
            return false;
        record.states = static_cast<CanvasState*>(states);
        record.capacity = uint32_t(capacity);
    }
    // Taken after the resize, since a reference from before it could point into the old array.
    CanvasState& next = record.states[record.current + 1];
    next = record.states[record.current];
    RetainState(next);
    record.current++;
    return true;
}

// Needs current to be above 0, which both callers check; at 0 the unsigned index would wrap. The
// callers also mark everything changed, because the state that comes back may differ from what the
// context holds.
void Pop(CanvasRecord& record)
{
    ClearState(record.states[record.current]);
    record.current--;
}

// Clears the states up to and including current, which covers canvases destroyed with saves still
// open, then drops the reference to the context that QVCanvasCreate took.
void DestroyCanvas(QVValueRef value)
{
    CanvasRecord& record = RecordOf(value);
    // Guards the loop, which would otherwise read index 0 of an array that is not there.
    if (record.states != nullptr)
        for (uint32_t index = 0; index <= record.current; index++)
            ClearState(record.states[index]);
    QVMemoryDeleteArray(record.states);
    QVGContextRelease(record.context);
}

// Two canvases are equal only when they are the same value. HashCanvas hashes the pointer to
// match, so equal canvases have equal hashes.
bool CanvasesEqual(QVValueRef value, QVValueRef other)
{
    return value == other;
}

uint32_t HashCanvas(QVValueRef value)
{
    return QVHashPointer(value);
}

bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

// Compares the type itself and does not look at base types: asked about the abstract paint type,
// it says no for a solid paint. A null value gives false.
bool IsOfType(QVValueRef value, QVTypeInfoRef type)
{
    return value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeCustom
        && QVValueGetTypeInfo(value) == type;
}

// ---- handing the state to the context ---------------------------------------

void ApplyGradient(QVGContext* context, QVCanvasGradientRef paint)
{
    // The ramp is split into two parallel arrays, since the context takes offsets and colours
    // apart. Bits 0 and 1 of the flags become the first two options. The filter comes from the
    // gradient's own record and not from the canvas's resize quality.
    QVCanvasGradient gradient = QVCanvasGradientGetRecord(paint);
    uint32_t count = QVProperListGetLength(gradient.ramp);
    std::vector<float> offsets(count);
    std::vector<QVGColor> colors(count);
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef stop = QVProperListFetchElementAtIndex(gradient.ramp, index);
        offsets[index] = QVCanvasGradientStopGetOffset(stop);
        QVCanvasColorRef color = nullptr;
        QVCanvasGradientStopGetColor(stop, &color);
        colors[index] = QVCanvasColorToPixel(color);
        // The stop handed out a reference to its colour, so it is given back once the pixel value
        // is computed.
        QVValueRelease(color);
    }
    // A repeat count below nothing is passed on as none.
    QVGGradientOptions options { (gradient.flags & 1) != 0, (gradient.flags & 2) != 0,
        gradient.repeat > 0 ? uint32_t(gradient.repeat) : 0u };
    QVGAffineTransform transform = QVCanvasTransformGetQVGAffineTransform(gradient.transform);
    QVGGradientFunction function = QVGGradientFunction(gradient.type);
    QVGImageFilter filter = QVGImageFilter(gradient.filter);
    QVGContextSetFillGradient(
        context, function, offsets.data(), colors.data(), count, options, transform, filter);
    // A canvas has one paint for both uses, so fill and stroke get the same gradient. The solid
    // and pattern branches pair their calls in the same way.
    QVGContextSetStrokeGradient(
        context, function, offsets.data(), colors.data(), count, options, transform, filter);
}

// The pattern's frame is locked at the density its image reaches the
// device with; a frame of a higher density is scaled back so that it covers
// the same area of user space. A frame that cannot be locked leaves the
// paints as they were.
void ApplyPattern(QVGContext* context, QVCanvasPatternRef paint, QVGImageFilter filter)
{
    QVGAffineTransform pattern
        = QVCanvasTransformGetQVGAffineTransform(QVCanvasPatternGetTransformValue(paint));
    QVGAffineTransform t = QVCanvasTransformProduct(QVGContextGetDeviceTransform(context), pattern);
    // The larger of the two sums bounds how far a unit square can stretch along a device axis. A
    // plain scale by 2 gives 2; a turn by 45 degrees gives about 0.71 + 0.71 = 1.41.
    float density = std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
    QVImageRep* rep = QVCanvasImageGetImageRep(QVCanvasPatternGetImageValue(paint));
    QVImageFrame frame {};
    // Written as !(density > 0) so that a density that is not a number is refused along with zero.
    // The tests come first, so LockFrame is not asked for such a density, and a failed lock
    // returns before the unlock below.
    if (!(density > 0) || !std::isfinite(density) || !rep->LockFrame(0, density, frame)) return;
    // An image 100 units wide whose frame has an x_scale of 2 is 200 pixels wide; the factor 0.5
    // brings it back to 100 units before the pattern's own transform applies.
    QVGAffineTransform drawn = QVCanvasTransformProduct(
        pattern, QVCanvasScaleTransform(1.0f / frame.x_scale, 1.0f / frame.y_scale));
    QVGContextSetFillPattern(context, frame.image, drawn, filter);
    QVGContextSetStrokePattern(context, frame.image, drawn, filter);
    // A frame that was locked has to be unlocked, and with the same frame record. A new early
    // return between the two calls would have to do this too.
    rep->UnlockFrame(0, frame);
}

// Sends the paint according to its exact type. A paint of some other type leaves the context's
// paints alone.
void ApplyPaint(QVGContext* context, const CanvasState& state)
{
    if (IsOfType(state.paint, QVCanvasPatternTypeInfo())) {
        ApplyPattern(context, state.paint, QVGImageFilter(state.resize_quality));
        return;
    }
    if (IsOfType(state.paint, QVCanvasSolidPaintTypeInfo())) {
        QVCanvasColorRef color = nullptr;
        QVCanvasSolidPaintGetColor(state.paint, &color);
        QVCanvasColor c = QVCanvasColorGetRecord(color);
        QVValueRelease(color);
        QVGContextSetFillRGBA(context, c.red, c.green, c.blue, c.alpha);
        QVGContextSetStrokeRGBA(context, c.red, c.green, c.blue, c.alpha);
        // Stippling is sent for solid paints alone, which is why QVCanvasSetStippled marks the
        // paint changed just for them.
        QVGPaintStyle style = state.stippled ? kQVGPaintStyleStippled : kQVGPaintStylePlain;
        QVGContextSetFillPaintStyle(context, style);
        QVGContextSetStrokePaintStyle(context, style);
    } else if (IsOfType(state.paint, QVCanvasGradientTypeInfo())) {
        ApplyGradient(context, state.paint);
    }
}

// Sends the marked settings of the current state and then clears the marks, so drawing twice
// without a change sends nothing the second time. Operations that depend on the state must call
// this first; building a path or clipping does not go through it.
void ApplyState(QVCanvasRef canvas)
{
    CanvasRecord& record = RecordOf(canvas);
    const CanvasState& state = record.states[record.current];
    QVGContext* context = record.context;
    uint16_t changed = record.changed;
    if (changed & kChangedPaint) ApplyPaint(context, state);
    if (changed & kChangedFillRule) QVGContextSetFillRule(context, QVGFillRule(state.fill_rule));
    if (changed & kChangedAntialias) QVGContextSetShouldAntialias(context, state.antialias);
    if (changed & kChangedOpacity) QVGContextSetOpacity(context, state.opacity);
    if (changed & kChangedBlendMode) QVGContextSetBlendMode(context, QVGBlendMode(state.blend_mode));
    if (changed & kChangedStrokeWidth) QVGContextSetStrokeWidth(context, state.stroke_width);
    if (changed & kChangedJoinStyle)
        QVGContextSetStrokeJoinStyle(context, QVGJoinStyle(state.join_style));
    if (changed & kChangedCapStyle) QVGContextSetStrokeCapStyle(context, QVGCapStyle(state.cap_style));
    if (changed & kChangedMiterLimit) QVGContextSetStrokeMiterLimit(context, state.miter_limit);
    // Lengths and phase go to the context in one call and therefore share a bit. If the list does
    // not convert to floats, count becomes 0 and the context is given no dashes.
    if (changed & kChangedDashes) {
        uint32_t count = QVProperListGetLength(state.dashes);
        std::vector<float> lengths(count);
        if (count > 0 && !QVCanvasProperListToFloats(state.dashes, count, lengths.data())) count = 0;
        QVGContextSetStrokeDashes(context, state.dash_phase, lengths.data(), count);
    }
    record.changed = 0;
}

// Stores a code looked up by its name; false, with no error and nothing
// changed, when no name matches.
bool SetNamed(QVCanvasNameTable table, QVStringRef name, uint32_t& r_field)
{
    // The result goes to a local first, so that r_field changes only after a match.
    uint32_t code = 0;
    if (!QVCanvasNameLookup(table, name, &code)) return false;
    r_field = code;
    return true;
}

// Succeeds even when the code has no name and then gives a null string, so a getter reports "no
// value" and not a failure.
bool GetNamed(QVCanvasNameTable table, uint32_t code, QVStringRef* r_name)
{
    if (QVCanvasNameForCode(table, code, r_name)) return true;
    *r_name = nullptr;
    return true;
}

// ApplyPattern chooses its frame from the device transform and passes the resize quality as
// filter, so a change of either makes the pattern sent earlier out of date. Solid paints and
// gradients use neither and are not sent again.
void MarkPatternChanged(QVCanvasRef canvas)
{
    if (IsOfType(StateOf(canvas).paint, QVCanvasPatternTypeInfo()))
        RecordOf(canvas).changed |= kChangedPaint;
}

// The transform goes straight to the context and is not kept in CanvasState; the context's own
// save and restore bring it back. Transform changes should pass through here, or a pattern would
// keep the frame chosen for the old scale.
void Concat(QVCanvasRef canvas, const QVGAffineTransform& transform)
{
    QVGContextConcatTransform(RecordOf(canvas).context, transform);
    MarkPatternChanged(canvas);
}

// The shared path of fill and stroke: pending settings go out first, so that the layer and the
// operation inside it both see them. The layer is opened with kQVGLayerIfNeeded, unlike the forced
// one of QVCanvasBeginLayer.
bool Draw(QVCanvasRef canvas, bool (*operation)(QVGContext*))
{
    ApplyState(canvas);
    QVGContext* context = RecordOf(canvas).context;
    QVGContextBeginLayer(context, kQVGLayerIfNeeded);
    operation(context);
    QVGContextEndLayer(context);
    return true;
}

} // namespace

// A canvas is compared and hashed by identity, and copying it shares the same record, so a change
// made through one reference shows through the others.
const QVCustomValueCallbacks kQVCanvasCallbacks = { kQVCustomValueFlagUnique, DestroyCanvas,
    QVCanvasCopyShared, CanvasesEqual, HashCanvas, DescribeNothing, nullptr, nullptr };

// ---- making and reaching canvases -----------------------------------------------

bool QVCanvasCreate(QVGContext* context, QVCanvasRef* r_canvas)
{
    // Builds the value first and fills in its record step by step, so that a failure can release
    // the value and leave the cleanup to DestroyCanvas. The canvas takes its own reference to the
    // context and the caller keeps its own.
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(QVCanvasTypeInfo(), sizeof(CanvasRecord), &value)) return false;
    CanvasRecord& record = RecordOf(value);
    void* states = nullptr;
    if (!QVMemoryNewArray(kInitialStates, sizeof(CanvasState), &states)) {
        QVValueRelease(value);
        return false;
    }
    record.states = static_cast<CanvasState*>(states);
    record.capacity = kInitialStates;
    // Set before InitializeState can fail, because DestroyCanvas uses it as the bound of its loop.
    record.current = 0;
    record.context = QVGContextRetain(context);
    if (!InitializeState(record.states[0])) {
        QVValueRelease(value);
        return false;
    }
    // Nothing has been sent yet, so the first drawing operation hands over the full state and does
    // not depend on what the context held before.
    record.changed = kChangedAll;
    *r_canvas = value;
    return true;
}

// Makes a canvas over the context the current one. The reference held by s_current_canvas passes
// to r_previous, and the caller must give it back through QVCanvasPop. If creation fails, the
// current canvas stays and r_previous is not written.
bool QVCanvasPush(QVGContext* context, QVCanvasRef* r_previous)
{
    QVCanvasRef canvas = nullptr;
    if (!QVCanvasCreate(context, &canvas)) return false;
    *r_previous = s_current_canvas;
    s_current_canvas = canvas;
    return true;
}

// Calls must nest: previous is the value the matching QVCanvasPush handed out, and its reference
// returns to s_current_canvas without a retain.
void QVCanvasPop(QVCanvasRef previous)
{
    QVCanvasRef replaced = s_current_canvas;
    s_current_canvas = previous;
    // Released after the switch, so that s_current_canvas does not point at a canvas being
    // destroyed. Code that retained the canvas can still hold it afterwards.
    QVValueRelease(replaced);
}

QVGContext* QVCanvasGetQVGContext(QVCanvasRef canvas)
{
    return RecordOf(canvas).context;
}

// The caller gets a reference of its own. Outside a push and pop pair there is no canvas, and an
// error is thrown.
bool QVCanvasThisCanvas(QVCanvasRef* r_canvas)
{
    if (s_current_canvas == nullptr) return QVErrorThrowGeneric(QVSTR("no current canvas"));
    *r_canvas = QVValueRetain(s_current_canvas);
    return true;
}

void QVCanvasPretendToAssignToThisCanvas(QVCanvasRef)
{
}

bool QVCanvasNewCanvasWithSize(QVProperListRef size, QVCanvasRef* r_canvas)
{
    float sx = 0, sy = 0;
    if (!QVCanvasScaleListParse(size, sx, sy)) return false;
    // A size that is not finite, below one pixel, or whose pixels would not
    // fit the layer's bitmaps, is refused before anything is allocated.
    double width = std::ceil(double(sx)), height = std::ceil(double(sy));
    // The sizes are rounded up first, so 100.2 by 50 becomes 101 by 50. The products are computed
    // in doubles, where they cannot wrap: a square of 23170 pixels needs 2147395600 bytes and
    // fits, while 23171 needs 2147580964 and is refused.
    bool fits = std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1
        && width <= double(INT32_MAX) && height <= double(INT32_MAX)
        && width * height * 4 <= double(INT32_MAX);
    // The raster keeps its alpha, so that the pixels read back say what was
    // painted; it starts transparent.
    QVGContext* context = nullptr;
    // fits is tested first, so the casts to uint32_t see only whole numbers in range. A refused
    // size and a failed creation throw the same error.
    if (!fits || !QVGContextCreate(uint32_t(width), uint32_t(height), kQVGHasAlpha, context))
        return QVErrorThrowGeneric(QVSTR("could not create gcontext"));
    if (void* pixels = QVGContextGetPixelPointer(context))
        std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    bool made = QVCanvasCreate(context, r_canvas);
    // The canvas holds its own reference by now, so the local one is dropped on success and on
    // failure alike.
    QVGContextRelease(context);
    return made;
}

uint32_t QVCanvasGetPixelWidthOfCanvas(QVCanvasRef canvas)
{
    return QVGContextGetWidth(RecordOf(canvas).context);
}

uint32_t QVCanvasGetPixelHeightOfCanvas(QVCanvasRef canvas)
{
    return QVGContextGetHeight(RecordOf(canvas).context);
}

// Copies the raster row after row, four bytes a pixel, into a new data value. Settings still
// pending have no effect on pixels already drawn, so nothing is sent to the context first.
bool QVCanvasGetPixelDataOfCanvas(QVCanvasRef canvas, QVDataRef* r_data)
{
    QVGContext* context = RecordOf(canvas).context;
    uint64_t width = QVGContextGetWidth(context), height = QVGContextGetHeight(context);
    // Counted in 64 bits: a byte count past what a data value holds fails.
    uint64_t count = width * height * 4;
    if (count > UINT32_MAX) return QVErrorThrowOutOfMemory();
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(count));
    const uint32_t* pixels = static_cast<const uint32_t*>(QVGContextGetPixelPointer(context));
    for (uint64_t index = 0; index < width * height; index++) {
        // A context without a pixel pointer gives zero bytes, so the data still has the length
        // that the width and height call for. As an example, the pixel 0x80FF0000 is written as
        // 80, FF, 00, 00.
        uint32_t pixel = pixels != nullptr ? pixels[index] : 0;
        // Alpha, red, green, blue: the native pixel's bytes from the top.
        bytes.push_back(uint8_t(pixel >> 24));
        bytes.push_back(uint8_t(pixel >> 16));
        bytes.push_back(uint8_t(pixel >> 8));
        bytes.push_back(uint8_t(pixel));
    }
    return QVDataCreateWithBytes(bytes.data(), uint32_t(count), r_data);
}

// ---- properties -------------------------------------------------------------------

bool QVCanvasGetPaint(QVCanvasRef canvas, QVCanvasPaintRef* r_paint)
{
    *r_paint = QVValueRetain(StateOf(canvas).paint);
    return true;
}

bool QVCanvasSetPaint(QVCanvasPaintRef paint, QVCanvasRef canvas)
{
    CanvasState& state = StateOf(canvas);
    // Retains before releasing: when the same paint is set again and the state holds its last
    // reference, the other order would destroy it. The setters for dashes and font do the same.
    QVValueRetain(paint);
    QVValueRelease(state.paint);
    state.paint = paint;
    RecordOf(canvas).changed |= kChangedPaint;
    return true;
}

bool QVCanvasGetFillRuleAsString(QVCanvasRef canvas, QVStringRef* r_name)
{
    return GetNamed(kQVCanvasNameTableFillRules, StateOf(canvas).fill_rule, r_name);
}

// An unknown name returns false before the bit is set, so neither the state nor the context
// changes.
bool QVCanvasSetFillRuleAsString(QVStringRef name, QVCanvasRef canvas)
{
    if (!SetNamed(kQVCanvasNameTableFillRules, name, StateOf(canvas).fill_rule)) return false;
    RecordOf(canvas).changed |= kChangedFillRule;
    return true;
}

bool QVCanvasGetAntialias(QVCanvasRef canvas)
{
    return StateOf(canvas).antialias;
}

bool QVCanvasSetAntialias(bool antialias, QVCanvasRef canvas)
{
    StateOf(canvas).antialias = antialias;
    RecordOf(canvas).changed |= kChangedAntialias;
    return true;
}

float QVCanvasGetOpacity(QVCanvasRef canvas)
{
    return StateOf(canvas).opacity;
}

bool QVCanvasSetOpacity(float opacity, QVCanvasRef canvas)
{
    StateOf(canvas).opacity = opacity;
    RecordOf(canvas).changed |= kChangedOpacity;
    return true;
}

bool QVCanvasGetBlendModeAsString(QVCanvasRef canvas, QVStringRef* r_name)
{
    return GetNamed(kQVCanvasNameTableBlendModes, StateOf(canvas).blend_mode, r_name);
}

bool QVCanvasSetBlendModeAsString(QVStringRef name, QVCanvasRef canvas)
{
    // The bit is set whether or not the name was found. After a miss the stored mode is unchanged,
    // so the context is just given the same value again.
    bool found = SetNamed(kQVCanvasNameTableBlendModes, name, StateOf(canvas).blend_mode);
    RecordOf(canvas).changed |= kChangedBlendMode;
    return found;
}

bool QVCanvasGetStippled(QVCanvasRef canvas)
{
    return StateOf(canvas).stippled;
}

bool QVCanvasSetStippled(bool stippled, QVCanvasRef canvas)
{
    CanvasState& state = StateOf(canvas);
    state.stippled = stippled;
    // For another kind of paint the flag is merely stored. It goes out when a solid paint is set
    // later, since QVCanvasSetPaint marks the paint changed.
    if (IsOfType(state.paint, QVCanvasSolidPaintTypeInfo()))
        RecordOf(canvas).changed |= kChangedPaint;
    return true;
}

bool QVCanvasGetImageResizeQualityAsString(QVCanvasRef canvas, QVStringRef* r_name)
{
    return GetNamed(kQVCanvasNameTableImageResizeQualities, StateOf(canvas).resize_quality, r_name);
}

bool QVCanvasSetImageResizeQualityAsString(QVStringRef name, QVCanvasRef canvas)
{
    if (!SetNamed(kQVCanvasNameTableImageResizeQualities, name, StateOf(canvas).resize_quality))
        return false;
    // Images read the quality when they are drawn, so a pattern paint is the one thing that has to
    // be sent again.
    MarkPatternChanged(canvas);
    return true;
}

float QVCanvasGetStrokeWidth(QVCanvasRef canvas)
{
    return StateOf(canvas).stroke_width;
}

bool QVCanvasSetStrokeWidth(float width, QVCanvasRef canvas)
{
    StateOf(canvas).stroke_width = width;
    RecordOf(canvas).changed |= kChangedStrokeWidth;
    return true;
}

bool QVCanvasGetJoinStyleAsString(QVCanvasRef canvas, QVStringRef* r_name)
{
    return GetNamed(kQVCanvasNameTableJoinStyles, StateOf(canvas).join_style, r_name);
}

bool QVCanvasSetJoinStyleAsString(QVStringRef name, QVCanvasRef canvas)
{
    if (!SetNamed(kQVCanvasNameTableJoinStyles, name, StateOf(canvas).join_style)) return false;
    RecordOf(canvas).changed |= kChangedJoinStyle;
    return true;
}

bool QVCanvasGetCapStyleAsString(QVCanvasRef canvas, QVStringRef* r_name)
{
    return GetNamed(kQVCanvasNameTableCapStyles, StateOf(canvas).cap_style, r_name);
}

bool QVCanvasSetCapStyleAsString(QVStringRef name, QVCanvasRef canvas)
{
    if (!SetNamed(kQVCanvasNameTableCapStyles, name, StateOf(canvas).cap_style)) return false;
    RecordOf(canvas).changed |= kChangedCapStyle;
    return true;
}

float QVCanvasGetMiterLimit(QVCanvasRef canvas)
{
    return StateOf(canvas).miter_limit;
}

bool QVCanvasSetMiterLimit(float limit, QVCanvasRef canvas)
{
    StateOf(canvas).miter_limit = limit;
    RecordOf(canvas).changed |= kChangedMiterLimit;
    return true;
}

bool QVCanvasGetDashes(QVCanvasRef canvas, QVProperListRef* r_dashes)
{
    *r_dashes = static_cast<QVProperListRef>(QVValueRetain(StateOf(canvas).dashes));
    return true;
}

// Checks the whole list before touching the state, so one element that is not a number leaves the
// old dashes in place. It returns false without throwing an error. An empty list passes and turns
// dashing off.
bool QVCanvasSetDashes(QVProperListRef dashes, QVCanvasRef canvas)
{
    for (uint32_t index = 0; index < QVProperListGetLength(dashes); index++)
        if (QVValueGetTypeCode(QVProperListFetchElementAtIndex(dashes, index))
            != kQVValueTypeCodeNumber)
            return false;
    CanvasState& state = StateOf(canvas);
    QVValueRetain(dashes);
    QVValueRelease(state.dashes);
    state.dashes = dashes;
    RecordOf(canvas).changed |= kChangedDashes;
    return true;
}

float QVCanvasGetDashPhase(QVCanvasRef canvas)
{
    return StateOf(canvas).dash_phase;
}

bool QVCanvasSetDashPhase(float phase, QVCanvasRef canvas)
{
    StateOf(canvas).dash_phase = phase;
    // Shares the bit of the dash lengths, because the context takes both in one call.
    RecordOf(canvas).changed |= kChangedDashes;
    return true;
}

// Read from the context and not from CanvasState, since clipping is recorded there alone.
bool QVCanvasGetClipBounds(QVCanvasRef canvas, QVCanvasRectangleRef* r_bounds)
{
    return QVCanvasRectangleCreateWithQVGRectangle(
        QVGContextGetClipBounds(RecordOf(canvas).context), r_bounds);
}

// ---- transforms ---------------------------------------------------------------------

bool QVCanvasTransform(QVCanvasRef canvas, QVCanvasTransformRef transform)
{
    Concat(canvas, QVCanvasTransformGetQVGAffineTransform(transform));
    return true;
}

bool QVCanvasScale(QVCanvasRef canvas, float sx, float sy)
{
    Concat(canvas, QVCanvasScaleTransform(sx, sy));
    return true;
}

// The && keeps the context untouched when the list cannot be parsed.
bool QVCanvasScaleWithList(QVCanvasRef canvas, QVProperListRef list)
{
    float sx = 1, sy = 1;
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasScale(canvas, sx, sy);
}

bool QVCanvasRotate(QVCanvasRef canvas, float degrees)
{
    Concat(canvas, QVCanvasRotationTransform(degrees));
    return true;
}

bool QVCanvasTranslate(QVCanvasRef canvas, float dx, float dy)
{
    Concat(canvas, QVCanvasTranslationTransform(dx, dy));
    return true;
}

bool QVCanvasTranslateWithList(QVCanvasRef canvas, QVProperListRef list)
{
    float d[2];
    // Exactly two numbers are asked for; a list that does not give them throws the format error
    // and leaves the transform alone.
    if (!QVCanvasProperListToFloats(list, 2, d))
        return QVCanvasThrowError(kQVCanvasTranslationListFormatErrorTypeInfo);
    return QVCanvasTranslate(canvas, d[0], d[1]);
}

// ---- states and layers -----------------------------------------------------------------

bool QVCanvasSaveState(QVCanvasRef canvas)
{
    // Pushes before saving the context, so a failed push leaves both stacks at the same depth.
    // Pending settings need not be sent first: QVCanvasRestoreState marks everything changed, and
    // the next drawing sends the restored state in full.
    if (!Push(RecordOf(canvas))) return false;
    QVGContextSave(RecordOf(canvas).context);
    return true;
}

bool QVCanvasRestoreState(QVCanvasRef canvas)
{
    CanvasRecord& record = RecordOf(canvas);
    // The first state belongs to the canvas itself and is not popped; a restore without a save
    // does nothing and still succeeds. The stack does not record whether a level came from a save
    // or a layer, so callers must pair the calls themselves.
    if (record.current == 0) return true;
    Pop(record);
    // The context goes back to the settings it had at the save, which may be older than the
    // restored state when changes were pending then. Sending everything again brings the two
    // together.
    record.changed = kChangedAll;
    QVGContextRestore(record.context);
    return true;
}

bool QVCanvasBeginLayer(QVCanvasRef canvas)
{
    // Sent before the layer opens, so that settings made so far, such as opacity and blend mode,
    // are in the context when the layer begins.
    ApplyState(canvas);
    if (!Push(RecordOf(canvas))) return false;
    QVGContextBeginLayer(RecordOf(canvas).context, kQVGLayerForced);
    return true;
}

bool QVCanvasBeginLayerWithEffect(QVCanvasEffectRef effect, QVCanvasRef canvas)
{
    ApplyState(canvas);
    if (!Push(RecordOf(canvas))) return false;
    // The context pointer is fetched after the push. The layer is bounded by the current clip, and
    // effects is a local passed by address for the length of the call.
    QVGContext* context = RecordOf(canvas).context;
    QVGLayerEffects effects = QVCanvasEffectToLayerEffects(effect);
    QVGContextBeginLayerWithEffects(context, QVGContextGetClipBounds(context), &effects);
    return true;
}

bool QVCanvasEndLayer(QVCanvasRef canvas)
{
    CanvasRecord& record = RecordOf(canvas);
    // Without an open level the context's EndLayer is not called, which keeps its layers in step
    // with the state stack.
    if (record.current == 0) return true;
    Pop(record);
    record.changed = kChangedAll;
    QVGContextEndLayer(record.context);
    return true;
}

// ---- paths and drawing -------------------------------------------------------------------

bool QVCanvasAddPath(QVCanvasPathRef path, QVCanvasRef canvas)
{
    // The path is added to the context's current path at once. No settings are sent, because they
    // matter only when the path is filled or stroked.
    QVGContextAddPath(RecordOf(canvas).context, QVCanvasPathGetQVGPath(path));
    return true;
}

bool QVCanvasDrawRectOfImage(QVCanvasRectangleRef source, QVCanvasImageRef image,
    QVCanvasRectangleRef destination, QVCanvasRef canvas)
{
    ApplyState(canvas);
    // The filter is passed as an argument, which is why the resize quality needs no bit of its
    // own.
    return QVCanvasImageRender(image, RecordOf(canvas).context,
        QVCanvasRectangleGetQVGRectangle(source), QVCanvasRectangleGetQVGRectangle(destination),
        QVGImageFilter(StateOf(canvas).resize_quality));
}

bool QVCanvasDrawImage(QVCanvasImageRef image, QVCanvasRectangleRef destination, QVCanvasRef canvas)
{
    uint32_t width = 0, height = 0;
    // Asked before ApplyState, so an image whose size cannot be read leaves the pending settings
    // marked for the next drawing.
    if (!QVCanvasImageGetWidth(image, &width) || !QVCanvasImageGetHeight(image, &height))
        return false;
    ApplyState(canvas);
    return QVCanvasImageRender(image, RecordOf(canvas).context,
        { 0, 0, float(width), float(height) }, QVCanvasRectangleGetQVGRectangle(destination),
        QVGImageFilter(StateOf(canvas).resize_quality));
}

bool QVCanvasMoveTo(QVCanvasPointRef point, QVCanvasRef canvas)
{
    QVGContextMoveTo(RecordOf(canvas).context, QVCanvasPointGetQVGPoint(point));
    return true;
}

bool QVCanvasLineTo(QVCanvasPointRef point, QVCanvasRef canvas)
{
    QVGContextLineTo(RecordOf(canvas).context, QVCanvasPointGetQVGPoint(point));
    return true;
}

bool QVCanvasCurveThroughPoint(QVCanvasPointRef control, QVCanvasPointRef end, QVCanvasRef canvas)
{
    QVGContextQuadraticTo(RecordOf(canvas).context, QVCanvasPointGetQVGPoint(control),
        QVCanvasPointGetQVGPoint(end));
    return true;
}

bool QVCanvasCurveThroughPoints(QVCanvasPointRef control1, QVCanvasPointRef control2,
    QVCanvasPointRef end, QVCanvasRef canvas)
{
    QVGContextCubicTo(RecordOf(canvas).context, QVCanvasPointGetQVGPoint(control1),
        QVCanvasPointGetQVGPoint(control2), QVCanvasPointGetQVGPoint(end));
    return true;
}

bool QVCanvasClosePath(QVCanvasRef canvas)
{
    QVGContextCloseSubpath(RecordOf(canvas).context);
    return true;
}

bool QVCanvasFill(QVCanvasRef canvas)
{
    return Draw(canvas, QVGContextFill);
}

bool QVCanvasFillPath(QVCanvasPathRef path, QVCanvasRef canvas)
{
    // Adds to whatever path the context already holds, so segments from earlier MoveTo or LineTo
    // calls that are still there are filled too.
    return QVCanvasAddPath(path, canvas) && QVCanvasFill(canvas);
}

bool QVCanvasStroke(QVCanvasRef canvas)
{
    return Draw(canvas, QVGContextStroke);
}

bool QVCanvasStrokePath(QVCanvasPathRef path, QVCanvasRef canvas)
{
    return QVCanvasAddPath(path, canvas) && QVCanvasStroke(canvas);
}

bool QVCanvasClipToRect(QVCanvasRectangleRef rect, QVCanvasRef canvas)
{
    QVGContextClipToRect(RecordOf(canvas).context, QVCanvasRectangleGetQVGRectangle(rect));
    return true;
}

// ---- text -----------------------------------------------------------------------------------

QVCanvasFontRef QVCanvasGetStateFont(QVCanvasRef canvas)
{
    // Lends the font without a retain: it stays valid while the state holds it. QVCanvasGetFont is
    // the variant that gives the caller a reference.
    return StateOf(canvas).font;
}

bool QVCanvasGetFont(QVCanvasRef canvas, QVCanvasFontRef* r_font)
{
    *r_font = QVValueRetain(StateOf(canvas).font);
    return true;
}

bool QVCanvasSetFont(QVCanvasFontRef font, QVCanvasRef canvas)
{
    CanvasState& state = StateOf(canvas);
    QVValueRetain(font);
    QVValueRelease(state.font);
    // No bit is set, because the text functions take the font from the state on each call.
    state.font = font;
    return true;
}

bool QVCanvasFillText(QVStringRef text, QVCanvasPointRef point, QVCanvasRef canvas)
{
    // Text is painted with the current paint, so pending settings go out first, as they do for
    // fills.
    ApplyState(canvas);
    QVGPoint at = QVCanvasPointGetQVGPoint(point);
    QVFontDrawText(RecordOf(canvas).context, at.x, at.y, text,
        QVCanvasFontGetQVFont(StateOf(canvas).font), false, false);
    return true;
}

bool QVCanvasFillTextAligned(
    QVStringRef text, int32_t alignment, QVCanvasRectangleRef rect, QVCanvasRef canvas)
{
    // Bits 0 and 1 hold the horizontal place, bits 2 and 3 the vertical one; 0, 1 and 2 become -1,
    // 0 and 1 for start, middle and end. Alignment 5 is 1 + (1 << 2), so it centres both ways; 8
    // is left and bottom.
    int32_t horizontal = (alignment & 3) - 1, vertical = ((alignment >> 2) & 3) - 1;
    // The fourth value of either pair, 3, becomes 2 here. It stands for no place, so nothing is
    // drawn and the call still succeeds.
    if (horizontal > 1 || vertical > 1) return true;
    QVGContext* context = RecordOf(canvas).context;
    QVFont* font = QVCanvasFontGetQVFont(StateOf(canvas).font);
    QVGRectangle box = QVCanvasRectangleGetQVGRectangle(rect);
    // Measured with the device transform the text will be drawn under. The width is compared with
    // the box in the next lines.
    float width = float(QVFontMeasureText(font, text, QVGContextGetDeviceTransform(context)));
    float ascent = QVFontGetAscent(font), descent = QVFontGetDescent(font);
    // A text 51 wide in a box of 200 is centred at 74.5, cut to 74. If the text is wider than the
    // box, the offset is negative and it sticks out: on both sides when centred, on the left when
    // aligned right.
    float dx = horizontal < 0 ? 0 : horizontal == 0 ? std::trunc((box.width - width) * 0.5f)
                                                     : std::trunc(box.width - width);
    // dy places the baseline. With ascent 12, descent 4 and a box 40 high, top gives 12, middle
    // gives 12 + (40 - 16) * 0.5 = 24, and bottom gives 36, which leaves the descent inside the
    // box.
    float dy = vertical < 0 ? std::trunc(ascent)
        : vertical == 0     ? std::trunc(ascent + (box.height - (ascent + descent)) * 0.5f)
                            : std::trunc(box.height - descent);
    ApplyState(canvas);
    QVFontDrawText(context, box.x + dx, box.y + dy, text, font, false, false);
    return true;
}
