// The gradient record of a graphic's fill or stroke: defaults, copies, the
// stored form, the ramp text and how the points follow the graphic.

#include "QVGradient.h"

#include "QVMemory.h"
#include "QVString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// A ramp's length is held and stored in one byte, so a 256th stop would wrap the count to zero.
constexpr uint32_t kMostStops = 255;

// A count of zero succeeds with a null ramp, and a failed allocation leaves the pointer null too.
// The entries are for the caller to fill.
bool AllocateRamp(QVGradientRampEntry*& r_ramp, uint32_t count)
{
    r_ramp = nullptr;
    if (count == 0) return true;
    void* block = nullptr;
    if (!QVMemoryAllocate(sizeof(QVGradientRampEntry) * count, &block)) return false;
    r_ramp = static_cast<QVGradientRampEntry*>(block);
    return true;
}

void FreeRamp(QVGradientFill& fill)
{
    // Pointer and length are reset together, so the fill reads as an empty ramp until a new one is
    // attached.
    QVMemoryDeallocate(fill.ramp);
    fill.ramp = nullptr;
    fill.ramp_length = 0;
}

// The stored byte: bit 0 wrap, 1 mirror, 2-3 quality, 4-7 kind.
uint8_t StoredFlags(const QVControlGradient& gradient)
{
    // This layout belongs to the stored record and is independent of the bit masks used in memory.
    // Wrap on, mirror off, quality 1 and kind 3 give 1 + 4 + 48 = 0x35.
    return uint8_t((gradient.GetWrap() ? 1 : 0) | (gradient.GetMirror() ? 2 : 0)
        | ((gradient.GetQuality() & 3) << 2) | (gradient.GetKind() << 4));
}

void TakeStoredFlags(QVControlGradient& gradient, uint8_t flags)
{
    // Clearing first keeps bits of the former value from surviving. 0x35 then gives back wrap, no
    // mirror, quality 1 and kind 3.
    gradient.fill.kind_and_flags = 0;
    gradient.SetWrap((flags & 1) != 0);
    gradient.SetMirror((flags & 2) != 0);
    gradient.SetQuality(uint8_t((flags >> 2) & 3));
    gradient.SetKind(uint8_t(flags >> 4));
}

int16_t ScaleCoordinate(int32_t reference, int32_t reference_size, int32_t origin, int32_t size)
{
    // Multiplies in 64 bits before dividing, so neither overflow nor early rounding spoils the
    // result: reference 50 of 200, placed in a span of 400 starting at 10, gives 10 + 400 * 50 /
    // 200 = 110. The reference size must not be zero, which the caller checks for each axis.
    return int16_t(origin + int64_t(size) * reference / reference_size);
}

} // namespace

QVControlGradient* QVGradientFillCreateDefault(const QVRectangle& rect)
{
    auto* gradient = new (std::nothrow) QVControlGradient {};
    if (gradient == nullptr) return nullptr;
    if (!AllocateRamp(gradient->fill.ramp, 2)) {
        delete gradient;
        return nullptr;
    }
    gradient->fill.kind_and_flags = kQVGradientKindLinear;
    gradient->fill.repeat = 1;
    // For a rectangle at 0,0 of 80 by 40, from is 40,20, to is 70,20 and via is 40,35.
    const int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    gradient->fill.from = { int16_t(x + w / 2), int16_t(y + h / 2) };
    gradient->fill.to = { int16_t(x + w * 7 / 8), int16_t(y + h / 2) };
    gradient->fill.via = { int16_t(x + w / 2), int16_t(y + h * 7 / 8) };
    const uint32_t offsets[2] = { 0, kQVGradientOffsetMax };
    const uint32_t colors[2] = { 0xFF000000u, 0xFFFFFFFFu };
    gradient->fill.ramp_length = 2;
    for (uint32_t index = 0; index < 2; index++)
        gradient->fill.ramp[index] = { offsets[index], colors[index], { colors[index], 0 } };
    QVGradientFillComputeSteps(*gradient);
    // A zeroed reference would count as held, because only the marker in from.x means none. The
    // first resize would then skip measuring the points.
    gradient->DropReference();
    return gradient;
}

QVControlGradient* QVGradientFillCopy(const QVControlGradient& gradient)
{
    // The member-wise copy briefly shares the source's ramp pointer. AllocateRamp overwrites it at
    // once, with null on failure, so deleting the copy leaves the source's ramp alone.
    auto* copy = new (std::nothrow) QVControlGradient(gradient);
    if (copy == nullptr) return nullptr;
    if (!AllocateRamp(copy->fill.ramp, gradient.fill.ramp_length)) {
        delete copy;
        return nullptr;
    }
    // The entries carry their computed steps along, so they need no recomputing.
    std::copy_n(gradient.fill.ramp, gradient.fill.ramp_length, copy->fill.ramp);
    copy->DropReference();
    return copy;
}

void QVGradientFillDelete(QVControlGradient* gradient)
{
    if (gradient == nullptr) return;
    // The ramp is a separate block reached only through the record, so it has to go before the
    // record does.
    FreeRamp(gradient->fill);
    delete gradient;
}

uint32_t QVGradientGetSaveSize(const QVControlGradient& gradient)
{
    // The header is three bytes plus three points of four bytes; a stop is a two-byte offset and a
    // four-byte colour. Two stops take 15 + 12 = 27 bytes.
    return kQVGradientSaveHeaderSize + kQVGradientSaveStopSize * gradient.fill.ramp_length;
}

QVStreamStatus QVGradientFillSave(const QVControlGradient& gradient, QVObjectOutputStream& stream)
{
    // The order and widths written here must match QVGradientFillLoad and the size above. Steps
    // and reference are not stored: loading computes the steps again and drops the reference.
    const QVGradientFill& fill = gradient.fill;
    QV_TRY_STREAM(stream.WriteUInt8(StoredFlags(gradient)));
    QV_TRY_STREAM(stream.WriteUInt8(fill.repeat));
    QV_TRY_STREAM(stream.WriteUInt8(fill.ramp_length));
    for (const QVPoint& point : { fill.from, fill.to, fill.via }) {
        // Negative coordinates keep their bit pattern: -5 is written as 65531 and read back as -5.
        QV_TRY_STREAM(stream.WriteUInt16(uint16_t(point.x)));
        QV_TRY_STREAM(stream.WriteUInt16(uint16_t(point.y)));
    }
    for (uint32_t index = 0; index < fill.ramp_length; index++) {
        QV_TRY_STREAM(stream.WriteUInt16(uint16_t(fill.ramp[index].offset)));
        QV_TRY_STREAM(stream.WriteUInt32(fill.ramp[index].color));
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVGradientFillLoad(
    QVControlGradient& gradient, QVObjectInputStream& stream, uint32_t available)
{
    // Everything is read into locals first, so a failure at any point leaves the gradient
    // unchanged, though the stream has moved on.
    if (available < kQVGradientSaveHeaderSize) return kQVStreamStatusError;
    uint8_t flags = 0, repeat = 0, count = 0;
    QV_TRY_STREAM(stream.ReadUInt8(flags));
    QV_TRY_STREAM(stream.ReadUInt8(repeat));
    QV_TRY_STREAM(stream.ReadUInt8(count));
    QVPoint points[3];
    for (QVPoint& point : points) {
        QV_TRY_STREAM(stream.ReadInt16(point.x));
        QV_TRY_STREAM(stream.ReadInt16(point.y));
    }
    // Checked before allocating, as the count comes from the stream: three stops need 15 + 18 = 33
    // bytes.
    if (kQVGradientSaveHeaderSize + kQVGradientSaveStopSize * uint32_t(count) > available)
        return kQVStreamStatusError;
    QVGradientRampEntry* ramp = nullptr;
    if (!AllocateRamp(ramp, count)) return kQVStreamStatusError;
    for (uint32_t index = 0; index < count; index++) {
        uint16_t offset = 0;
        uint32_t color = 0;
        // The status is checked by hand because the new ramp belongs to this function until the
        // end and must be freed before an early return.
        QVStreamStatus status = stream.ReadUInt16(offset);
        if (status == kQVStreamStatusNormal) status = stream.ReadUInt32(color);
        if (status != kQVStreamStatusNormal) {
            QVMemoryDeallocate(ramp);
            return status;
        }
        ramp[index] = { offset, color, { color, 0 } };
    }
    // Nothing from here on can fail, so the old ramp can be given up.
    FreeRamp(gradient.fill);
    TakeStoredFlags(gradient, flags);
    gradient.fill.repeat = repeat;
    gradient.fill.from = points[0];
    gradient.fill.to = points[1];
    gradient.fill.via = points[2];
    gradient.fill.ramp = ramp;
    gradient.fill.ramp_length = count;
    QVGradientFillComputeSteps(gradient);
    // The reference was measured from the replaced points; kept, it would bring them back at the
    // next resize.
    gradient.DropReference();
    return kQVStreamStatusNormal;
}

void QVGradientFillComputeSteps(QVControlGradient& gradient)
{
    QVGradientFill& fill = gradient.fill;
    // Writing the bound as index + 1 keeps an empty ramp from wrapping below zero. The last stop
    // has no successor and keeps the step it was given.
    for (uint32_t index = 0; index + 1 < fill.ramp_length; index++) {
        // Offsets are expected in ascending order, since the difference is unsigned. A span of
        // 65535 gives a step of 65280; two stops at one offset are skipped to avoid dividing by
        // zero.
        uint32_t span = fill.ramp[index + 1].offset - fill.ramp[index].offset;
        if (span != 0) fill.ramp[index].reserved[1] = 0xFF000000u / span;
    }
}

bool QVGradientFillSetRamp(
    QVControlGradient& gradient, const uint32_t* offsets, const uint32_t* colors, uint32_t count)
{
    // Surplus stops are dropped in the order given, before any sorting.
    count = std::min(count, kMostStops);
    QVGradientRampEntry* ramp = nullptr;
    if (!AllocateRamp(ramp, count)) return false;
    bool sorted = true;
    for (uint32_t index = 0; index < count; index++) {
        ramp[index] = { offsets[index], colors[index], { colors[index], 0 } };
        if (index > 0 && offsets[index] < offsets[index - 1]) sorted = false;
    }
    // A stable sort keeps stops that share an offset in the order given, which decides the colour
    // on either side of a hard edge. Offsets 0, 300, 100 become 0, 100, 300.
    if (!sorted)
        std::stable_sort(
            ramp, ramp + count, [](const QVGradientRampEntry& a, const QVGradientRampEntry& b) {
                return a.offset < b.offset;
            });
    // The old ramp is released only once the new one is complete, so a failed allocation changes
    // nothing.
    FreeRamp(gradient.fill);
    gradient.fill.ramp = ramp;
    gradient.fill.ramp_length = uint8_t(count);
    QVGradientFillComputeSteps(gradient);
    return true;
}

bool QVGradientFillFormatRamp(const QVControlGradient& gradient, QVStringRef& r_text)
{
    std::string text;
    char line[96];
    for (uint32_t index = 0; index < gradient.fill.ramp_length; index++) {
        const QVGradientRampEntry& stop = gradient.fill.ramp[index];
        // Five decimals are enough for the parser to recover a 16-bit offset: 32768 is written as
        // 0.50001.
        const double position = stop.offset / 65535.0;
        const uint32_t color = stop.color;
        const int red = int((color >> 16) & 0xFF), green = int((color >> 8) & 0xFF),
                  blue = int(color & 0xFF), alpha = int(color >> 24);
        if (alpha == 255)
            std::snprintf(line, sizeof line, "%.5f,%d,%d,%d", position, red, green, blue);
        else
            std::snprintf(line, sizeof line, "%.5f,%d,%d,%d,%d", position, red, green, blue, alpha);
        // Line feeds go between stops only, so an empty ramp yields empty text.
        if (index > 0) text += '\n';
        text += line;
    }
    return QVStringCreateWithCString(text.c_str(), &r_text);
}

namespace {

// Reads a number at 'cursor' (leading blanks allowed); false when none.
bool ReadNumber(const char*& x_cursor, double& r_value)
{
    char* end = nullptr;
    r_value = std::strtod(x_cursor, &end);
    // strtod leaves end at the start when it finds no number; the cursor then stays where it was.
    if (end == x_cursor) return false;
    x_cursor = end;
    return true;
}

// Moves past the separator after a number: blanks and one comma.
void SkipSeparator(const char*& x_cursor)
{
    while (*x_cursor == ' ' || *x_cursor == '\t')
        x_cursor++;
    // The comma is optional, so numbers parted by blanks alone are read as well.
    if (*x_cursor == ',') x_cursor++;
}

uint32_t ClampByte(double value)
{
    // Clamping comes first because converting a negative double to an unsigned integer is
    // undefined. Fractions are cut off: 127.9 gives 127, and 300 gives 255.
    return uint32_t(std::clamp(value, 0.0, 255.0));
}

} // namespace

bool QVGradientFillParseRamp(QVControlGradient& gradient, QVStringRef text)
{
    const char* cursor = QVStringGetCString(text);
    if (cursor == nullptr) return false;
    std::vector<uint32_t> offsets, colors;
    bool parsed = true;
    // Lines after the 255th stop are ignored without counting as a parse failure.
    while (*cursor != '\0' && offsets.size() < kMostStops) {
        const char* line_end = cursor;
        while (*line_end != '\0' && *line_end != '\n')
            line_end++;
        std::string line(cursor, line_end);
        // A final line feed ends the loop cleanly, but a blank line between stops holds no number
        // and stops the parse.
        cursor = *line_end == '\n' ? line_end + 1 : line_end;
        const char* at = line.c_str();
        double position = 0, red = 0, green = 0, blue = 0, alpha = 255;
        bool ok = ReadNumber(at, position);
        if (ok) SkipSeparator(at), ok = ReadNumber(at, red);
        if (ok) SkipSeparator(at), ok = ReadNumber(at, green);
        if (ok) SkipSeparator(at), ok = ReadNumber(at, blue);
        if (ok) {
            SkipSeparator(at);
            while (*at == ' ' || *at == '\t')
                at++;
            // Alpha is optional and stays 255 when nothing follows blue, even after a trailing
            // comma.
            if (*at != '\0') ok = ReadNumber(at, alpha);
        }
        if (!ok) {
            parsed = false;
            break;
        }
        position = std::clamp(position, 0.0, 1.0);
        // The added half unit of the fifth decimal makes up for rounding in the text, because the
        // conversion truncates: 0.50001 becomes 32768.48 and so 32768, as it was before
        // formatting.
        offsets.push_back(uint32_t((position + 0.000005) * 65535));
        colors.push_back(ClampByte(alpha) << 24 | ClampByte(red) << 16 | ClampByte(green) << 8
            | ClampByte(blue));
    }
    // This also runs after a bad line, with the stops read before it; if the first line was bad,
    // the ramp ends up empty.
    if (!QVGradientFillSetRamp(gradient, offsets.data(), colors.data(), uint32_t(offsets.size())))
        return false;
    return parsed;
}

void QVGradientFillFollowRect(QVControlGradient& gradient, const QVRectangle& old_rect,
    const QVRectangle& new_rect, const QVRectangle& old_inner, const QVRectangle& new_inner)
{
    QVGradientFill& fill = gradient.fill;
    // With the size unchanged the points just shift. A held reference stays valid, being relative
    // to its rectangle's corner and not to the graphic's position.
    if (old_rect.width == new_rect.width && old_rect.height == new_rect.height) {
        const int32_t dx = new_rect.x - old_rect.x, dy = new_rect.y - old_rect.y;
        for (QVPoint* point : { &fill.from, &fill.to, &fill.via })
            *point = { int16_t(point->x + dx), int16_t(point->y + dy) };
        return;
    }
    // Measured only at the first resize and reused afterwards. With an inner width going 100, 33,
    // 100 at x 0, a point at 50 goes to 16 and back to 50; scaling from 16 would give 48.
    if (!gradient.HasReference()) {
        gradient.reference_rect = old_inner;
        auto relative = [&](const QVPoint& point) {
            return QVPoint { int16_t(point.x - old_inner.x), int16_t(point.y - old_inner.y) };
        };
        gradient.reference_from = relative(fill.from);
        gradient.reference_to = relative(fill.to);
        gradient.reference_via = relative(fill.via);
    }
    const QVRectangle& reference = gradient.reference_rect;
    const QVPoint* references[3]
        = { &gradient.reference_from, &gradient.reference_to, &gradient.reference_via };
    QVPoint* points[3] = { &fill.from, &fill.to, &fill.via };
    for (uint32_t index = 0; index < 3; index++) {
        // An axis whose reference has no extent cannot be scaled, so its coordinate is left as it
        // is.
        if (reference.width != 0)
            points[index]->x = ScaleCoordinate(
                references[index]->x, reference.width, new_inner.x, new_inner.width);
        if (reference.height != 0)
            points[index]->y = ScaleCoordinate(
                references[index]->y, reference.height, new_inner.y, new_inner.height);
    }
}

void QVGradientFillFlip(QVControlGradient& gradient, bool horizontal)
{
    // Only the reference is mirrored, so the fill's own points keep their places until the next
    // resize derives them from it. Without a reference there is nothing to do.
    if (!gradient.HasReference()) return;
    for (QVPoint* point :
        { &gradient.reference_from, &gradient.reference_to, &gradient.reference_via }) {
        // In a reference 100 wide, 30 becomes 70; flipping twice restores the position.
        if (horizontal)
            point->x = int16_t(gradient.reference_rect.width - point->x);
        else
            point->y = int16_t(gradient.reference_rect.height - point->y);
    }
}
