// Feeds arbitrary compiled drawings to the interpreter, drawn onto a small
// context. Nothing may crash, overrun or leak; a drawing that ends with a
// status other than 0 must have drawn nothing; and every drawing must leave
// the context valid with the state it had.
//
// Input: when it starts with the drawing magic, the drawing as it is (so the
// container's checks are reached too); otherwise a program wrapped into a
// well-formed container: the first byte is the count of scalars (as many as
// the input holds), then the scalars, then the opcode bytes. Finite scalars
// are folded below 64 in magnitude and onto a grid of 1/16, so that a run
// stays quick (no shape a million pixels wide, no dash shorter than 1/16);
// infinite and NaN scalars are kept.

#include "QVGDrawing.h"
#include "QVGLayerInternal.h"

#include <QVValue.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <stddef.h>
#include <stdint.h>

namespace {

constexpr uint32_t kCanvasSize = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr size_t kScalarSize = 4;

void PutWord(std::vector<uint8_t>& data, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) data.push_back(uint8_t(word >> shift));
}

float Fold(float value)
{
    if (!std::isfinite(value)) return value;
    return std::round(std::fmod(value, 64.0f) * 16) / 16;
}

// Folds the scalars of a drawing whose container is well-formed; others are
// left for the container's checks.
void FoldScalars(std::vector<uint8_t>& data)
{
    if (data.size() < kQVGDrawingHeaderSize) return;
    uint32_t count;
    std::memcpy(&count, data.data() + 12, sizeof count);
    if (kQVGDrawingHeaderSize + uint64_t(count) * kScalarSize > data.size()) return;
    for (uint32_t index = 0; index < count; index++) {
        uint8_t* at = data.data() + kQVGDrawingHeaderSize + size_t(index) * kScalarSize;
        float value;
        std::memcpy(&value, at, sizeof value);
        value = Fold(value);
        std::memcpy(at, &value, sizeof value);
    }
}

std::vector<uint8_t> Wrap(const uint8_t* bytes, size_t size)
{
    uint32_t count = size == 0 ? 0 : std::min<uint32_t>(bytes[0], uint32_t((size - 1) / kScalarSize));
    size_t program = size == 0 ? 0 : 1 + size_t(count) * kScalarSize;
    std::vector<uint8_t> data = { 'T', 'W', 'D', 0 };
    float side = float(kCanvasSize);
    uint32_t side_bits;
    std::memcpy(&side_bits, &side, sizeof side_bits);
    PutWord(data, side_bits);
    PutWord(data, side_bits);
    PutWord(data, count);
    if (count != 0) data.insert(data.end(), bytes + 1, bytes + program);
    PutWord(data, uint32_t(size - std::min(size, program)));
    if (program < size) data.insert(data.end(), bytes + program, bytes + size);
    return data;
}

int Depth(const QVGContext* context)
{
    int depth = 0;
    for (const QVGState* state = context->state; state != nullptr; state = state->previous) depth++;
    return depth;
}

} // namespace

// The layer's start-up (its text service among the rest) needs the
// foundation's values.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFoundationInitialize() || !QVGInitialize()) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    bool as_is = size >= sizeof kQVGDrawingMagic && std::memcmp(bytes, kQVGDrawingMagic, sizeof kQVGDrawingMagic) == 0;
    std::vector<uint8_t> data = as_is ? std::vector<uint8_t>(bytes, bytes + size) : Wrap(bytes, size);
    FoldScalars(data);

    QVGContext* context = nullptr;
    if (!QVGContextCreate(kCanvasSize, kCanvasSize, kQVGHasAlpha, context)) return 0;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    std::fill(pixels, pixels + kCanvasSize * kCanvasSize, kWhite);
    QVGState before = *context->state;
    int depth = Depth(context);

    QVGDrawingInterpreter state;
    QVGDrawingInterpreterInit(state, data.data(), data.size());
    const QVGRectangle frame = { 0, 0, float(kCanvasSize), float(kCanvasSize) };
    QVGDrawingInterpreterRun(state, context, frame, frame);

    if (Depth(context) != depth || context->state->fill_paint != before.fill_paint
        || context->state->stroke_paint != before.stroke_paint || context->state->dashes != before.dashes
        || std::memcmp(&context->state->transform, &before.transform, sizeof before.transform) != 0)
        __builtin_trap(); // the state is not the one before the drawing
    if (!QVGContextIsValid(context)) __builtin_trap();
    if (state.status != kQVGDrawingStatusRunning)
        for (uint32_t index = 0; index < kCanvasSize * kCanvasSize; index++)
            if (pixels[index] != kWhite) __builtin_trap(); // a malformed drawing drew
    QVGContextRelease(context);
    return 0;
}
