// The interpreter of compiled drawings: checks the container, then runs the
// program twice over the same decoder, first without a context to check every
// opcode, count and operand against the data, then (only when that check
// reached the end opcode) through the context to draw.

#include "QVGDrawing.h"

#include "QVGLayerInternal.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr size_t kCountFieldSize = 4;
constexpr size_t kScalarSize = 4;
constexpr size_t kWidthOffset = 4;
constexpr size_t kHeightOffset = 8;
constexpr size_t kScalarCountOffset = 12;
constexpr size_t kReservedOffset = 3;
constexpr size_t kPointScalars = 2;
// Counts saturate here: more than any scalar table can hold, so an endless run
// of continuation bytes cannot overflow and still fails as too large.
constexpr uint64_t kCountLimit = uint64_t(UINT32_MAX) + 1;
constexpr uint8_t kCountValueBits = 127;
constexpr uint8_t kCountContinues = 64;
constexpr uint32_t kStopScalars = 5; // a colour of four and an offset

constexpr QVGAffineTransform kIdentity = { 1, 0, 0, 1, 0, 0 };

enum class PaintTarget : uint8_t { kFill, kStroke };

uint32_t LoadUInt32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float LoadFloat(const uint8_t* bytes)
{
    uint32_t bits = LoadUInt32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Fail(QVGDrawingInterpreter& state, QVGDrawingStatus status)
{
    state.status = status;
    return false;
}

// ---- reading operands ------------------------------------------------------

bool ReadByte(QVGDrawingInterpreter& state, uint8_t& r_byte)
{
    if (state.opcode_cursor >= state.opcode_count) return Fail(state, kQVGDrawingStatusOpcodesExhausted);
    r_byte = state.opcodes[state.opcode_cursor++];
    return true;
}

// A count: seven bits a byte, most significant first, each byte multiplying
// what came before by 256; a byte with bit 6 clear is the last.
bool ReadCount(QVGDrawingInterpreter& state, uint64_t& r_count)
{
    uint64_t value = 0;
    uint8_t byte;
    do {
        if (!ReadByte(state, byte)) return false;
        value = value * 256 + (byte & kCountValueBits);
        if (value > kCountLimit) value = kCountLimit;
    } while ((byte & kCountContinues) != 0);
    r_count = value;
    return true;
}

// Fails unless the table still holds the count's scalars, so that a count
// too large for its table never starts a partial read.
bool HasScalars(QVGDrawingInterpreter& state, uint64_t count)
{
    if (count > uint64_t(state.scalar_count - state.scalar_cursor))
        return Fail(state, kQVGDrawingStatusScalarsExhausted);
    return true;
}

bool ReadScalar(QVGDrawingInterpreter& state, float& r_value)
{
    if (state.scalar_cursor >= state.scalar_count) return Fail(state, kQVGDrawingStatusScalarsExhausted);
    r_value = LoadFloat(state.scalars + size_t(state.scalar_cursor) * kScalarSize);
    state.scalar_cursor += 1;
    return true;
}

bool ReadPoint(QVGDrawingInterpreter& state, QVGPoint& r_point)
{
    return ReadScalar(state, r_point.x) && ReadScalar(state, r_point.y);
}

bool ReadRectangle(QVGDrawingInterpreter& state, QVGRectangle& r_rect)
{
    return ReadScalar(state, r_rect.x) && ReadScalar(state, r_rect.y) && ReadScalar(state, r_rect.width)
        && ReadScalar(state, r_rect.height);
}

// Copies count scalars (already known to be in the table) into r_values when
// drawing; while checking, or when memory runs out, only moves the cursor,
// so that both runs read the same operands. r_values stays null then.
void TakeScalars(QVGDrawingInterpreter& state, uint32_t count, std::unique_ptr<float[]>& r_values)
{
    if (state.path.context != nullptr && count != 0) {
        r_values.reset(new (std::nothrow) float[count]);
        if (r_values != nullptr)
            for (uint32_t index = 0; index < count; index++)
                r_values[index] = LoadFloat(state.scalars + size_t(state.scalar_cursor + index) * kScalarSize);
    }
    state.scalar_cursor += count;
}

bool ReadTransform(QVGDrawingInterpreter& state, QVGAffineTransform& r_transform)
{
    uint8_t kind;
    if (!ReadByte(state, kind)) return false;
    switch (kind) {
    case kQVGDrawingTransformIdentity:
        r_transform = kIdentity;
        return true;
    case kQVGDrawingTransformAffine:
        return ReadScalar(state, r_transform.a) && ReadScalar(state, r_transform.b)
            && ReadScalar(state, r_transform.c) && ReadScalar(state, r_transform.d)
            && ReadScalar(state, r_transform.tx) && ReadScalar(state, r_transform.ty);
    default:
        return Fail(state, kQVGDrawingStatusBadTransformKind);
    }
}

// A byte naming one of limit + 1 values, else the status.
bool ReadChoice(QVGDrawingInterpreter& state, uint8_t limit, QVGDrawingStatus status, uint8_t& r_choice)
{
    if (!ReadByte(state, r_choice)) return false;
    if (r_choice > limit) return Fail(state, status);
    return true;
}

// ---- executing -------------------------------------------------------------

// Fills and strokes the current path; nothing while checking.
void DrawPath(QVGDrawingInterpreter& state)
{
    if (state.path.context != nullptr) QVGContextFillAndStroke(state.path.context);
}

// Installs a gradient made in its unit space; when its stops or the paint
// cannot be made, the state is left as it was.
void InstallGradient(QVGContext* context, PaintTarget target, QVGDrawingPaintKind kind, QVGGradientSpread spread,
    const QVGAffineTransform& transform, const float* colors, const float* offsets, uint32_t count,
    const QVGPoint& focus, float focus_radius)
{
    QVGGradientStops* stops = nullptr;
    if (!QVGGradientStopsCreateWithFloatColors(offsets, colors, count, stops)) return;
    QVGPaint* paint = nullptr;
    bool made = false;
    switch (kind) {
    case kQVGDrawingPaintLinear:
        made = QVGLinearGradientPaintCreate({ 0, 0 }, { 1, 0 }, stops, spread, transform, paint);
        break;
    case kQVGDrawingPaintRadial:
        made = QVGRadialGradientPaintCreate({ 0, 0 }, 1, stops, spread, transform, paint);
        break;
    default:
        made = QVGConicalGradientPaintCreate({ 0, 0 }, 1, focus, focus_radius, stops, spread, transform, paint);
        break;
    }
    QVGGradientStopsRelease(stops);
    if (!made) return;
    // A paint whose shader the kit cannot make (no stops, a negative radius)
    // would fail the context at its first fill: it is not installed.
    kit::Paint probe;
    if (!paint->Apply(probe)) {
        QVGPaintRelease(paint);
        return;
    }
    if (target == PaintTarget::kFill)
        QVGContextSetFillPaint(context, paint);
    else
        QVGContextSetStrokePaint(context, paint);
    QVGPaintRelease(paint);
}

// The gradient record after its kind byte: spread, transform, stops, and the
// focal circle of a conical gradient.
bool ExecuteGradient(QVGDrawingInterpreter& state, PaintTarget target, QVGDrawingPaintKind kind)
{
    uint8_t spread;
    QVGAffineTransform transform;
    uint64_t count;
    if (!ReadChoice(state, kQVGGradientSpreadRepeat, kQVGDrawingStatusBadGradientSpread, spread)) return false;
    if (!ReadTransform(state, transform) || !ReadCount(state, count)) return false;
    if (!HasScalars(state, count * kStopScalars)) return false;
    auto stop_count = uint32_t(count);
    std::unique_ptr<float[]> colors;
    std::unique_ptr<float[]> offsets;
    TakeScalars(state, stop_count * 4, colors);
    TakeScalars(state, stop_count, offsets);
    QVGPoint focus = { 0, 0 };
    float focus_radius = 0;
    if (kind == kQVGDrawingPaintConical && !(ReadPoint(state, focus) && ReadScalar(state, focus_radius)))
        return false;
    QVGContext* context = state.path.context;
    if (context == nullptr) return true;
    if (stop_count != 0 && (colors == nullptr || offsets == nullptr)) return true;
    InstallGradient(context, target, kind, QVGGradientSpread(spread), transform, colors.get(), offsets.get(),
        stop_count, focus, focus_radius);
    return true;
}

bool ExecutePaint(QVGDrawingInterpreter& state, PaintTarget target)
{
    QVGContext* context = state.path.context;
    uint8_t kind;
    if (!ReadByte(state, kind)) return false;
    switch (kind) {
    case kQVGDrawingPaintNone:
        if (context == nullptr) return true;
        if (target == PaintTarget::kFill)
            QVGContextSetFillNone(context);
        else
            QVGContextSetStrokeNone(context);
        return true;
    case kQVGDrawingPaintSolid: {
        float red, green, blue, alpha;
        if (!(ReadScalar(state, red) && ReadScalar(state, green) && ReadScalar(state, blue)
                && ReadScalar(state, alpha)))
            return false;
        if (context == nullptr) return true;
        if (target == PaintTarget::kFill)
            QVGContextSetFillRGBA(context, red, green, blue, alpha);
        else
            QVGContextSetStrokeRGBA(context, red, green, blue, alpha);
        return true;
    }
    case kQVGDrawingPaintLinear:
    case kQVGDrawingPaintRadial:
    case kQVGDrawingPaintConical:
        return ExecuteGradient(state, target, QVGDrawingPaintKind(kind));
    default:
        return Fail(state, kQVGDrawingStatusBadPaintKind);
    }
}

// One scalar handed to a context setter.
bool ExecuteScalarSetting(QVGDrawingInterpreter& state, void (*setter)(QVGContext*, float))
{
    float value;
    if (!ReadScalar(state, value)) return false;
    if (state.path.context != nullptr) setter(state.path.context, value);
    return true;
}

// A pattern the kit refuses (a length negative or not finite, or no length
// above 0) would fail the context at its next stroke: like a gradient that
// cannot be made, it is not installed and the state is left as it was.
bool IsUsableDashPattern(const float* lengths, uint32_t count)
{
    if (count == 0) return true;
    bool any_positive = false;
    for (uint32_t index = 0; index < count; index++) {
        if (!(lengths[index] >= 0) || !std::isfinite(lengths[index])) return false;
        any_positive = any_positive || lengths[index] > 0;
    }
    return any_positive;
}

bool ExecuteDashLengths(QVGDrawingInterpreter& state)
{
    uint64_t count;
    if (!ReadCount(state, count) || !HasScalars(state, count)) return false;
    std::unique_ptr<float[]> lengths;
    TakeScalars(state, uint32_t(count), lengths);
    if (state.path.context == nullptr || (count != 0 && lengths == nullptr)) return true;
    if (!IsUsableDashPattern(lengths.get(), uint32_t(count))) return true;
    QVGContextSetStrokeDashLengths(state.path.context, lengths.get(), uint32_t(count));
    return true;
}

// A polyline or polygon: a count of scalars, even, then the points.
bool ExecutePointList(QVGDrawingInterpreter& state, QVGDrawingOpcode opcode)
{
    uint64_t count;
    if (!ReadCount(state, count)) return false;
    if (count % kPointScalars != 0) return Fail(state, kQVGDrawingStatusOddPointList);
    if (!HasScalars(state, count)) return false;
    std::unique_ptr<float[]> scalars;
    TakeScalars(state, uint32_t(count), scalars);
    QVGContext* context = state.path.context;
    if (context == nullptr || (count != 0 && scalars == nullptr)) return true;
    auto point_count = uint32_t(count / kPointScalars);
    std::unique_ptr<QVGPoint[]> points(new (std::nothrow) QVGPoint[point_count == 0 ? 1 : point_count]);
    if (points == nullptr) return true;
    for (uint32_t index = 0; index < point_count; index++)
        points[index] = { scalars[2 * index], scalars[2 * index + 1] };
    if (opcode == kQVGDrawingOpcodePolygon)
        QVGContextAddPolygon(context, points.get(), point_count);
    else
        QVGContextAddPolyline(context, points.get(), point_count);
    DrawPath(state);
    return true;
}

// A shape opcode: its operands, the shape added to the current path, then
// filled and stroked.
bool ExecuteShape(QVGDrawingInterpreter& state, QVGDrawingOpcode opcode)
{
    QVGContext* context = state.path.context;
    QVGRectangle rect;
    QVGPoint first;
    QVGPoint second;
    float radius;
    switch (opcode) {
    case kQVGDrawingOpcodeRectangle:
        if (!ReadRectangle(state, rect)) return false;
        if (context != nullptr) QVGContextAddRectangle(context, rect);
        break;
    case kQVGDrawingOpcodeRoundedRectangle:
        if (!ReadRectangle(state, rect) || !ReadPoint(state, first)) return false;
        if (context != nullptr) QVGContextAddRoundedRectangle(context, rect, first.x, first.y);
        break;
    case kQVGDrawingOpcodeCircle:
        if (!ReadPoint(state, first) || !ReadScalar(state, radius)) return false;
        if (context != nullptr) QVGContextAddEllipse(context, first, { radius, radius }, 0);
        break;
    case kQVGDrawingOpcodeEllipse:
        if (!ReadPoint(state, first) || !ReadPoint(state, second)) return false;
        if (context != nullptr) QVGContextAddEllipse(context, first, { second.x, second.y }, 0);
        break;
    case kQVGDrawingOpcodeLine:
        if (!ReadPoint(state, first) || !ReadPoint(state, second)) return false;
        if (context != nullptr) QVGContextAddLine(context, first, second);
        break;
    default:
        return ExecutePointList(state, opcode);
    }
    DrawPath(state);
    return true;
}

// Executes one opcode; false when the program stops, at its end (status
// still 0) or on an error.
bool ExecuteOpcode(QVGDrawingInterpreter& state, uint8_t opcode)
{
    QVGContext* context = state.path.context;
    uint8_t choice;
    switch (opcode) {
    case kQVGDrawingOpcodeEnd:
        return false;
    case kQVGDrawingOpcodeTransform: {
        QVGAffineTransform transform;
        if (!ReadTransform(state, transform)) return false;
        if (context != nullptr) QVGContextSetTransform(context, transform);
        return true;
    }
    case kQVGDrawingOpcodeFillPaint:
        return ExecutePaint(state, PaintTarget::kFill);
    case kQVGDrawingOpcodeFillOpacity:
        return ExecuteScalarSetting(state, QVGContextSetFillOpacity);
    case kQVGDrawingOpcodeFillRule:
        if (!ReadChoice(state, kQVGFillRuleEvenOdd, kQVGDrawingStatusBadFillRule, choice)) return false;
        if (context != nullptr) QVGContextSetFillRule(context, QVGFillRule(choice));
        return true;
    case kQVGDrawingOpcodeStrokePaint:
        return ExecutePaint(state, PaintTarget::kStroke);
    case kQVGDrawingOpcodeStrokeOpacity:
        return ExecuteScalarSetting(state, QVGContextSetStrokeOpacity);
    case kQVGDrawingOpcodeStrokeWidth:
        return ExecuteScalarSetting(state, QVGContextSetStrokeWidth);
    case kQVGDrawingOpcodeJoinStyle:
        if (!ReadChoice(state, kQVGJoinStyleMiter, kQVGDrawingStatusBadJoinStyle, choice)) return false;
        if (context != nullptr) QVGContextSetStrokeJoinStyle(context, QVGJoinStyle(choice));
        return true;
    case kQVGDrawingOpcodeCapStyle:
        if (!ReadChoice(state, kQVGCapStyleSquare, kQVGDrawingStatusBadCapStyle, choice)) return false;
        if (context != nullptr) QVGContextSetStrokeCapStyle(context, QVGCapStyle(choice));
        return true;
    case kQVGDrawingOpcodeDashLengths:
        return ExecuteDashLengths(state);
    case kQVGDrawingOpcodeDashPhase:
        return ExecuteScalarSetting(state, QVGContextSetStrokeDashPhase);
    case kQVGDrawingOpcodeMiterLimit:
        return ExecuteScalarSetting(state, QVGContextSetStrokeMiterLimit);
    case kQVGDrawingOpcodeRectangle:
    case kQVGDrawingOpcodeRoundedRectangle:
    case kQVGDrawingOpcodeCircle:
    case kQVGDrawingOpcodeEllipse:
    case kQVGDrawingOpcodeLine:
    case kQVGDrawingOpcodePolyline:
    case kQVGDrawingOpcodePolygon:
        return ExecuteShape(state, QVGDrawingOpcode(opcode));
    case kQVGDrawingOpcodePath:
        QVGDrawingInterpreterRunPath(state);
        return state.status == kQVGDrawingStatusRunning;
    default:
        return Fail(state, kQVGDrawingStatusBadOpcode);
    }
}

void ExecuteProgram(QVGDrawingInterpreter& state)
{
    uint8_t opcode;
    while (state.status == kQVGDrawingStatusRunning) {
        if (!ReadByte(state, opcode) || !ExecuteOpcode(state, opcode)) break;
    }
}

// ---- path sub-programs -----------------------------------------------------

// p reflected through the current point.
QVGPoint Reflect(const QVGDrawingPathState& path, const QVGPoint& p)
{
    return { 2 * path.current.x - p.x, 2 * path.current.y - p.y };
}

void PathLineTo(QVGDrawingPathState& path, const QVGPoint& point)
{
    if (path.context != nullptr) QVGContextLineTo(path.context, point);
    path.current = point;
    path.last_curve = kQVGDrawingCurveNone;
}

void PathCubicTo(QVGDrawingPathState& path, const QVGPoint& control1, const QVGPoint& control2, const QVGPoint& end)
{
    if (path.context != nullptr) QVGContextCubicTo(path.context, control1, control2, end);
    path.current = end;
    path.last_control = control2;
    path.last_curve = kQVGDrawingCurveCubic;
}

void PathQuadraticTo(QVGDrawingPathState& path, const QVGPoint& control, const QVGPoint& end)
{
    if (path.context != nullptr) QVGContextQuadraticTo(path.context, control, end);
    path.current = end;
    path.last_control = control;
    path.last_curve = kQVGDrawingCurveQuadratic;
}

// Executes one path command; false at the path's end or on an error.
bool ExecutePathOpcode(QVGDrawingInterpreter& state, uint8_t opcode)
{
    QVGDrawingPathState& path = state.path;
    QVGPoint first;
    QVGPoint second;
    QVGPoint end;
    float value;
    switch (opcode) {
    case kQVGDrawingPathOpcodeEnd:
        DrawPath(state);
        return false;
    case kQVGDrawingPathOpcodeMoveTo:
        if (!ReadPoint(state, end)) return false;
        if (path.context != nullptr) QVGContextMoveTo(path.context, end);
        path.start = path.current = end;
        path.last_curve = kQVGDrawingCurveNone;
        return true;
    case kQVGDrawingPathOpcodeLineTo:
        if (!ReadPoint(state, end)) return false;
        PathLineTo(path, end);
        return true;
    case kQVGDrawingPathOpcodeHorizontalLineTo:
        if (!ReadScalar(state, value)) return false;
        PathLineTo(path, { value, path.current.y });
        return true;
    case kQVGDrawingPathOpcodeVerticalLineTo:
        if (!ReadScalar(state, value)) return false;
        PathLineTo(path, { path.current.x, value });
        return true;
    case kQVGDrawingPathOpcodeCubicTo:
        if (!ReadPoint(state, first) || !ReadPoint(state, second) || !ReadPoint(state, end)) return false;
        PathCubicTo(path, first, second, end);
        return true;
    case kQVGDrawingPathOpcodeSmoothCubicTo:
        if (!ReadPoint(state, second) || !ReadPoint(state, end)) return false;
        first = path.last_curve == kQVGDrawingCurveCubic ? Reflect(path, path.last_control) : path.current;
        PathCubicTo(path, first, second, end);
        return true;
    case kQVGDrawingPathOpcodeQuadraticTo:
        if (!ReadPoint(state, first) || !ReadPoint(state, end)) return false;
        PathQuadraticTo(path, first, end);
        return true;
    case kQVGDrawingPathOpcodeSmoothQuadraticTo:
        if (!ReadPoint(state, end)) return false;
        first = path.last_curve == kQVGDrawingCurveQuadratic ? Reflect(path, path.last_control) : path.current;
        PathQuadraticTo(path, first, end);
        return true;
    case kQVGDrawingPathOpcodeArcTo:
    case kQVGDrawingPathOpcodeLargeArcTo:
    case kQVGDrawingPathOpcodeSweepArcTo:
    case kQVGDrawingPathOpcodeLargeSweepArcTo: {
        float rotation;
        if (!ReadPoint(state, first) || !ReadScalar(state, rotation) || !ReadPoint(state, end)) return false;
        bool large_arc = opcode == kQVGDrawingPathOpcodeLargeArcTo || opcode == kQVGDrawingPathOpcodeLargeSweepArcTo;
        bool sweep = opcode == kQVGDrawingPathOpcodeSweepArcTo || opcode == kQVGDrawingPathOpcodeLargeSweepArcTo;
        if (path.context != nullptr) QVGContextArcTo(path.context, { first.x, first.y }, rotation, large_arc, sweep, end);
        path.current = end;
        path.last_curve = kQVGDrawingCurveNone;
        return true;
    }
    case kQVGDrawingPathOpcodeClose:
        if (path.context != nullptr) QVGContextCloseSubpath(path.context);
        path.current = path.start;
        path.last_curve = kQVGDrawingCurveNone;
        return true;
    default:
        return Fail(state, kQVGDrawingStatusBadPathOpcode);
    }
}

} // namespace

void QVGDrawingInterpreterInit(QVGDrawingInterpreter& state, const void* data, size_t length)
{
    state = {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    // 1. The container's shape: header, scalars, opcode count and opcodes, exactly.
    if (bytes == nullptr || length < kQVGDrawingHeaderSize) {
        Fail(state, kQVGDrawingStatusMalformedContainer);
        return;
    }
    uint32_t scalar_count = LoadUInt32(bytes + kScalarCountOffset);
    uint64_t opcode_count_offset = kQVGDrawingHeaderSize + uint64_t(scalar_count) * kScalarSize;
    if (opcode_count_offset + kCountFieldSize > length) {
        Fail(state, kQVGDrawingStatusMalformedContainer);
        return;
    }
    uint32_t opcode_count = LoadUInt32(bytes + opcode_count_offset);
    if (opcode_count_offset + kCountFieldSize + opcode_count != length) {
        Fail(state, kQVGDrawingStatusMalformedContainer);
        return;
    }
    // 2. Its fields. A width or height that is not a number is refused as well.
    float width = LoadFloat(bytes + kWidthOffset);
    float height = LoadFloat(bytes + kHeightOffset);
    if (std::memcmp(bytes, kQVGDrawingMagic, sizeof kQVGDrawingMagic) != 0)
        Fail(state, kQVGDrawingStatusBadMagic);
    else if (bytes[kReservedOffset] != 0)
        Fail(state, kQVGDrawingStatusBadReserved);
    else if (!(width >= 0))
        Fail(state, kQVGDrawingStatusNegativeWidth);
    else if (!(height >= 0))
        Fail(state, kQVGDrawingStatusNegativeHeight);
    if (state.status != kQVGDrawingStatusRunning) return;
    state.width = width;
    state.height = height;
    state.scalars = bytes + kQVGDrawingHeaderSize;
    state.scalar_count = scalar_count;
    state.opcodes = bytes + opcode_count_offset + kCountFieldSize;
    state.opcode_count = opcode_count;
}

void QVGDrawingInterpreterRunPath(QVGDrawingInterpreter& state)
{
    QVGDrawingPathState& path = state.path;
    if (path.context != nullptr) QVGContextBeginPath(path.context);
    path.start = path.current = path.last_control = { 0, 0 };
    path.last_curve = kQVGDrawingCurveNone;
    uint8_t opcode;
    while (state.status == kQVGDrawingStatusRunning) {
        if (!ReadByte(state, opcode) || !ExecutePathOpcode(state, opcode)) break;
    }
}

void QVGDrawingInterpreterRun(QVGDrawingInterpreter& state, QVGContext* context, const QVGRectangle& source,
    const QVGRectangle& destination)
{
    // 1. An empty drawing, a source without area or a fit that is not finite
    // draws nothing and leaves the context untouched.
    if (context == nullptr || state.width == 0 || state.height == 0) return;
    if (source.width == 0 || source.height == 0) return;
    float scale_x = destination.width / source.width;
    float scale_y = destination.height / source.height;
    if (!std::isfinite(scale_x) || !std::isfinite(scale_y) || !std::isfinite(destination.x)
        || !std::isfinite(destination.y) || !std::isfinite(source.x) || !std::isfinite(source.y))
        return;

    // 2. The fit; the second save makes it the base of the program's transforms.
    QVGContextSave(context);
    QVGContextTranslate(context, destination.x, destination.y);
    QVGContextScale(context, scale_x, scale_y);
    QVGContextTranslate(context, -source.x, -source.y);
    QVGContextSetShouldAntialias(context, true);
    QVGContextSave(context);

    // 3. The whole program checked without a context, then drawn only when
    // the check reached its end.
    if (state.status == kQVGDrawingStatusRunning) {
        QVGDrawingInterpreter check = state;
        check.path.context = nullptr;
        ExecuteProgram(check);
        if (check.status != kQVGDrawingStatusRunning) {
            state = check;
        } else {
            state.path.context = context;
            ExecuteProgram(state);
            state.path.context = nullptr;
        }
    }

    // 4. Both saves matched.
    QVGContextRestore(context);
    QVGContextRestore(context);
}

void QVGContextRenderDrawing(QVGContext* context, const void* data, size_t length, const QVGRectangle& source,
    const QVGRectangle& destination)
{
    QVGDrawingInterpreter state;
    QVGDrawingInterpreterInit(state, data, length);
    QVGDrawingInterpreterRun(state, context, source, destination);
}
