// A graphic's gradient: the drawing interface's record (kind, flags, repeat,
// ramp, the three points that place it) and the reference the points were
// last measured against, so that resizing the graphic again and again scales
// them from the same positions and never drifts.
#pragma once

#include "QVContext.h"

#include "QVObjectStream.h"
#include "QVRectangle.h"

#include "QVValue.h"

#include <stdint.h>

// The kinds a script names, and the quality's two names.
enum : uint8_t { kQVGradientQualityNormal = 0 };

struct QVControlGradient {
    QVGradientFill fill;
    // The positions of from, to and via relative to the reference rectangle;
    // from.x of -32768 means no reference is held.
    QVPoint reference_from;
    QVPoint reference_to;
    QVPoint reference_via;
    QVRectangle reference_rect;

    uint8_t GetKind() const { return fill.kind_and_flags & kQVGradientKindMask; }
    void SetKind(uint8_t kind)
    {
        fill.kind_and_flags = uint8_t((fill.kind_and_flags & ~kQVGradientKindMask) | (kind & 0xF));
    }
    uint8_t GetQuality() const
    {
        return uint8_t((fill.kind_and_flags & kQVGradientQualityMask) >> kQVGradientQualityShift);
    }
    void SetQuality(uint8_t quality)
    {
        fill.kind_and_flags = uint8_t((fill.kind_and_flags & ~kQVGradientQualityMask)
            | ((quality << kQVGradientQualityShift) & kQVGradientQualityMask));
    }
    bool GetMirror() const { return (fill.kind_and_flags & kQVGradientMirrorBit) != 0; }
    bool GetWrap() const { return (fill.kind_and_flags & kQVGradientWrapBit) != 0; }
    void SetMirror(bool on) { SetBit(kQVGradientMirrorBit, on); }
    void SetWrap(bool on) { SetBit(kQVGradientWrapBit, on); }
    bool HasReference() const { return reference_from.x != kQVPointGapMarker; }
    void DropReference() { reference_from = { kQVPointGapMarker, kQVPointGapMarker }; }

private:
    void SetBit(uint8_t bit, bool on)
    {
        fill.kind_and_flags = uint8_t(on ? fill.kind_and_flags | bit : fill.kind_and_flags & ~bit);
    }
};

// The size a gradient takes in the graphic's extension block.
constexpr uint32_t kQVGradientSaveHeaderSize = 15;
constexpr uint32_t kQVGradientSaveStopSize = 6;

// A linear black-to-white gradient across the rectangle's middle: from its
// centre, to seven eighths across, via seven eighths down; no reference.
// Null when memory runs out.
QVControlGradient* QVGradientFillCreateDefault(const QVRectangle& rect);
// A copy with its own ramp and no reference; null when memory runs out.
QVControlGradient* QVGradientFillCopy(const QVControlGradient& gradient);
void QVGradientFillDelete(QVControlGradient* gradient);
uint32_t QVGradientGetSaveSize(const QVControlGradient& gradient);
QVStreamStatus QVGradientFillSave(const QVControlGradient& gradient, QVObjectOutputStream& stream);
// Reads into the gradient within 'available' bytes of the block: a ramp
// that would pass them fails with 2 and leaves the gradient as it was.
QVStreamStatus QVGradientFillLoad(
    QVControlGradient& gradient, QVObjectInputStream& stream, uint32_t available);

// Replaces the ramp with 'count' stops (offset and colour each); sorts them
// when out of order and computes the steps. False when memory runs out.
bool QVGradientFillSetRamp(
    QVControlGradient& gradient, const uint32_t* offsets, const uint32_t* colors, uint32_t count);
// The steps between successive stops.
void QVGradientFillComputeSteps(QVControlGradient& gradient);

// One line a stop, "position,red,green,blue" (",alpha" when not opaque).
bool QVGradientFillFormatRamp(const QVControlGradient& gradient, QVStringRef& r_text);
// The stops of the text; false when a number fails to parse (the stops read
// so far are kept).
bool QVGradientFillParseRamp(QVControlGradient& gradient, QVStringRef text);

// Follows the graphic's rectangle: a move moves the points, a resize scales
// the reference positions from 'old_inner' into 'new_inner'.
void QVGradientFillFollowRect(QVControlGradient& gradient, const QVRectangle& old_rect,
    const QVRectangle& new_rect, const QVRectangle& old_inner, const QVRectangle& new_inner);
// Mirrors the reference positions inside the reference rectangle.
void QVGradientFillFlip(QVControlGradient& gradient, bool horizontal);
