// Compiled drawings: a compact vector picture held as bytes (a small program
// of drawing operations and a table of float operands), parsed and executed
// through a drawing context's ordinary operations. The data comes from
// outside and is trusted in nothing: the whole program is checked against its
// data before anything is drawn, and a drawing that fails the check draws
// nothing and leaves the context's state as it was.
//
// The container, all values little-endian:
//   "TWD", a reserved 0 byte, width and height (floats, not negative),
//   N (uint32), N floats of scalars, M (uint32), M opcode bytes, and nothing
//   after them. Opcodes read their bytes and counts from the opcode stream and
//   their numbers, strictly in order, from the scalar table.
#pragma once

#include "QVGraphicsLayer.h"

#include <stddef.h>
#include <stdint.h>

// The first bytes by which the data of a compiled drawing is recognised.
constexpr char kQVGDrawingMagic[3] = { 'T', 'W', 'D' };
constexpr size_t kQVGDrawingHeaderSize = 16; // magic, reserved, width, height, N

enum QVGDrawingStatus : uint8_t {
    kQVGDrawingStatusRunning = 0,
    kQVGDrawingStatusMalformedContainer = 1, // too short, a count past the data, or bytes left over
    kQVGDrawingStatusBadMagic = 2,
    kQVGDrawingStatusBadReserved = 3,
    kQVGDrawingStatusNegativeWidth = 4,
    kQVGDrawingStatusNegativeHeight = 5,
    kQVGDrawingStatusScalarsExhausted = 6, // a numeric operand beyond the scalar table
    kQVGDrawingStatusOpcodesExhausted = 7, // the stream ended inside an operation or before the end
    kQVGDrawingStatusBadOpcode = 8,
    kQVGDrawingStatusBadPathOpcode = 9,
    kQVGDrawingStatusBadPaintKind = 10,
    kQVGDrawingStatusBadTransformKind = 11,
    kQVGDrawingStatusBadFillRule = 12,
    kQVGDrawingStatusBadJoinStyle = 13,
    kQVGDrawingStatusBadCapStyle = 14,
    kQVGDrawingStatusBadGradientSpread = 15,
    kQVGDrawingStatusOddPointList = 16,
};

enum QVGDrawingOpcode : uint8_t {
    kQVGDrawingOpcodeEnd = 0,
    kQVGDrawingOpcodeTransform = 1,
    kQVGDrawingOpcodeFillPaint = 2,
    kQVGDrawingOpcodeFillOpacity = 3,
    kQVGDrawingOpcodeFillRule = 4,
    kQVGDrawingOpcodeStrokePaint = 5,
    kQVGDrawingOpcodeStrokeOpacity = 6,
    kQVGDrawingOpcodeStrokeWidth = 7,
    kQVGDrawingOpcodeJoinStyle = 8,
    kQVGDrawingOpcodeCapStyle = 9,
    kQVGDrawingOpcodeDashLengths = 10,
    kQVGDrawingOpcodeDashPhase = 11,
    kQVGDrawingOpcodeMiterLimit = 12,
    kQVGDrawingOpcodeRectangle = 13,
    kQVGDrawingOpcodeRoundedRectangle = 14,
    kQVGDrawingOpcodeCircle = 15,
    kQVGDrawingOpcodeEllipse = 16,
    kQVGDrawingOpcodeLine = 17,
    kQVGDrawingOpcodePolyline = 18,
    kQVGDrawingOpcodePolygon = 19,
    kQVGDrawingOpcodePath = 20,
};

enum QVGDrawingPathOpcode : uint8_t {
    kQVGDrawingPathOpcodeEnd = 0,
    kQVGDrawingPathOpcodeMoveTo = 1,
    kQVGDrawingPathOpcodeLineTo = 2,
    kQVGDrawingPathOpcodeHorizontalLineTo = 3,
    kQVGDrawingPathOpcodeVerticalLineTo = 4,
    kQVGDrawingPathOpcodeCubicTo = 5,
    kQVGDrawingPathOpcodeSmoothCubicTo = 6,
    kQVGDrawingPathOpcodeQuadraticTo = 7,
    kQVGDrawingPathOpcodeSmoothQuadraticTo = 8,
    kQVGDrawingPathOpcodeArcTo = 9, // 9 to 12: arcs; 10 and 12 large, 11 and 12 sweeping
    kQVGDrawingPathOpcodeLargeArcTo = 10,
    kQVGDrawingPathOpcodeSweepArcTo = 11,
    kQVGDrawingPathOpcodeLargeSweepArcTo = 12,
    kQVGDrawingPathOpcodeClose = 13,
};

enum QVGDrawingPaintKind : uint8_t {
    kQVGDrawingPaintNone = 0,
    kQVGDrawingPaintSolid = 1,
    kQVGDrawingPaintLinear = 2,
    kQVGDrawingPaintRadial = 3,
    kQVGDrawingPaintConical = 4,
};

enum QVGDrawingTransformKind : uint8_t {
    kQVGDrawingTransformIdentity = 0,
    kQVGDrawingTransformAffine = 1, // six scalars a, b, c, d, tx, ty
};

enum QVGDrawingCurve : uint8_t {
    kQVGDrawingCurveNone = 0,
    kQVGDrawingCurveCubic = 1,
    kQVGDrawingCurveQuadratic = 2,
};

// What a path sub-program keeps between its commands. The context is null
// while a program is only being checked.
struct QVGDrawingPathState {
    QVGContext* context;
    QVGPoint start;
    QVGPoint current;
    QVGPoint last_control;
    QVGDrawingCurve last_curve;
};

// The interpreter's cursors point into the caller's data, which must outlive
// a run; nothing is copied.
struct QVGDrawingInterpreter {
    QVGDrawingStatus status;
    uint32_t opcode_cursor;
    uint32_t opcode_count;
    uint32_t scalar_cursor;
    uint32_t scalar_count;
    const uint8_t* opcodes;
    const uint8_t* scalars; // little-endian floats, not necessarily aligned
    float width;
    float height;
    QVGDrawingPathState path;
};

// Clears the state and checks the container, leaving the first failing
// status (1 to 5) or 0.
void QVGDrawingInterpreterInit(QVGDrawingInterpreter& state, const void* data, size_t length);
// Fits the source rectangle (the drawing's units) onto the destination (the
// context's user space) and executes the program when all of it checks out;
// the status says why a drawing was not drawn. The context's state is the
// same afterwards whatever the data held.
void QVGDrawingInterpreterRun(QVGDrawingInterpreter& state, QVGContext* context, const QVGRectangle& source,
    const QVGRectangle& destination);
// Executes one path sub-program from the opcode cursor up to and including
// its end command, which fills and strokes the path.
void QVGDrawingInterpreterRunPath(QVGDrawingInterpreter& state);

// Parses and draws a compiled drawing; errors only stop the drawing.
void QVGContextRenderDrawing(QVGContext* context, const void* data, size_t length, const QVGRectangle& source,
    const QVGRectangle& destination);
