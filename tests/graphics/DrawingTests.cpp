// Compiled drawings: the statuses of malformed containers and programs (which
// draw nothing and leave the context's state as it was), the counts' byte
// form, programs that must draw exactly what the equivalent context calls
// draw, and a scene compared with its golden picture.

#include "GraphicsGolden.h"
#include "QVGDrawing.h"
#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Assembles a compiled drawing: opcode bytes and scalars in program order.
class DrawingBuilder {
public:
    // Opcode bytes and scalars go into two separate streams, so the order of a Bytes call against
    // a Scalars call does not matter; what matters is the order within each stream. Returning the
    // builder lets a program be written as one chain.
    DrawingBuilder& Bytes(std::initializer_list<uint8_t> bytes)
    {
        m_opcodes.insert(m_opcodes.end(), bytes);
        return *this;
    }
    // Scalars must be given in the order in which the opcodes consume them. Nothing here checks
    // that the number given fits the opcodes, which is what lets the status tests build programs
    // that run short.
    DrawingBuilder& Scalars(std::initializer_list<float> scalars)
    {
        m_scalars.insert(m_scalars.end(), scalars);
        return *this;
    }
    // For scalars whose number is known at run time, such as the counts test's 16642 dash lengths.
    DrawingBuilder& Scalars(const std::vector<float>& scalars)
    {
        m_scalars.insert(m_scalars.end(), scalars.begin(), scalars.end());
        return *this;
    }
    // A solid fill covering the drawing, so that a later fault shows if
    // anything was drawn before it.
    DrawingBuilder& RedSquare()
    {
        // Three opcode bytes and eight scalars: 1, 0, 0, 1 is the colour and 0, 0, 10, 10 the
        // rectangle. No end opcode is added, so callers append their own bytes and then the end,
        // or leave the end out on purpose.
        return Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeRectangle })
            .Scalars({ 1, 0, 0, 1, 0, 0, 10, 10 });
    }
    // The layout is magic and reserved byte at 0, width at 4, height at 8, scalar count at 12,
    // scalars from 16, then the opcode count and the opcodes. With the red square's eight scalars
    // the opcode count sits at 16 + 8 * 4 = 48 and the opcodes start at 52. The status cases patch
    // bytes at these offsets, so a change of layout must be carried over to them.
    std::vector<uint8_t> Build(float width = 10, float height = 10) const
    {
        // Bytes 0 to 2 are the magic and byte 3 is the reserved one, which has to be 0; the bad
        // magic and bad reserved cases overwrite offsets 2 and 3.
        std::vector<uint8_t> data = { 'T', 'W', 'D', 0 };
        PutFloat(data, width);
        PutFloat(data, height);
        PutWord(data, uint32_t(m_scalars.size()));
        for (float scalar : m_scalars) PutFloat(data, scalar);
        // The count is in bytes, operands included: a fill rule opcode and its value count as 2.
        PutWord(data, uint32_t(m_opcodes.size()));
        data.insert(data.end(), m_opcodes.begin(), m_opcodes.end());
        return data;
    }

private:
    // Writes the low byte first whatever the host's own byte order is. A count of 8 becomes 08 00
    // 00 00, so setting its fourth byte to 0x80 turns it into 0x80000008.
    static void PutWord(std::vector<uint8_t>& data, uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8) data.push_back(uint8_t(word >> shift));
    }
    static void PutFloat(std::vector<uint8_t>& data, float value)
    {
        uint32_t word;
        // Copies the bit pattern instead of converting the number, so a negative or not-a-number
        // width reaches the header unchanged.
        std::memcpy(&word, &value, sizeof word);
        PutWord(data, word);
    }
    // Opcodes together with their inline operands: paint kinds, style values, counts and path
    // opcodes.
    std::vector<uint8_t> m_opcodes;
    std::vector<float> m_scalars;
};

// What a drawing must leave of the context's state.
struct StateSnapshot {
    // The length of the context's chain of states, the current one included.
    int depth;
    QVGAffineTransform device;
    // A copy by value, so that later settings on the context do not reach the snapshot.
    QVGState state;
};

// Follows the previous links from the current state to null. A save left without its restore makes
// the chain one longer, even when all the settings happen to agree. The context must have a
// current state, since it is dereferenced first.
StateSnapshot Snapshot(const QVGContext* context)
{
    StateSnapshot snapshot = { 0, QVGContextGetDeviceTransform(context), *context->state };
    for (const QVGState* state = context->state; state != nullptr; state = state->previous) snapshot.depth++;
    return snapshot;
}

// Compares bits, which is stricter than comparing numbers: 0 and -0 differ. A transform brought
// back by undoing arithmetic could therefore fail where one restored from a saved copy passes.
bool SameTransform(const QVGAffineTransform& a, const QVGAffineTransform& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult SameState(const StateSnapshot& before, const StateSnapshot& after)
{
    // The checks run from the coarsest to the finest and stop at the first difference, so the
    // message names one group. With different depths the two current states belong to different
    // levels, and comparing their settings would say little.
    const QVGState& a = before.state;
    const QVGState& b = after.state;
    if (before.depth != after.depth) return ::testing::AssertionFailure() << "state depth changed";
    if (!SameTransform(before.device, after.device) || !SameTransform(a.transform, b.transform)
        || !SameTransform(a.base_transform, b.base_transform))
        return ::testing::AssertionFailure() << "transform changed";
    // These are compared with plain inequality, so an equal-looking paint made anew in place of
    // the old one counts as a change when the members are pointers.
    if (a.fill_paint != b.fill_paint || a.stroke_paint != b.stroke_paint || a.dashes != b.dashes)
        return ::testing::AssertionFailure() << "paint or dashes changed";
    // The floating-point settings are compared exactly on purpose: a restore brings back the very
    // values that were saved, with no rounding to allow for.
    if (a.antialias != b.antialias || a.fill_opacity != b.fill_opacity || a.fill_rule != b.fill_rule
        || a.stroke_opacity != b.stroke_opacity || a.stroke_width != b.stroke_width || a.join_style != b.join_style
        || a.cap_style != b.cap_style || a.miter_limit != b.miter_limit || a.opacity != b.opacity)
        return ::testing::AssertionFailure() << "a setting changed";
    return ::testing::AssertionSuccess();
}

// Relies on scene contexts starting out opaque white. Pixels are read as one run of width times
// height words, without padding between rows.
bool AllWhite(QVGContext* context)
{
    const auto* pixels = static_cast<const uint32_t*>(QVGContextGetPixelPointer(context));
    // Widened before the multiplication, so the product is computed in size_t.
    size_t count = size_t(QVGContextGetWidth(context)) * QVGContextGetHeight(context);
    for (size_t index = 0; index < count; index++)
        if (pixels[index] != 0xFFFFFFFFu) return false;
    return true;
}

// The byte count comes from the first context alone, so both must have the same dimensions, as the
// callers see to. Equality is exact, with no tolerance for anti-aliased edges.
bool SamePixels(QVGContext* a, QVGContext* b)
{
    size_t bytes = size_t(QVGContextGetWidth(a)) * QVGContextGetHeight(a) * 4;
    return std::memcmp(QVGContextGetPixelPointer(a), QVGContextGetPixelPointer(b), bytes) == 0;
}

// The graphics layer is the test environment's, started once for every
// suite: a suite that stopped it would leave the later ones without text.
class Drawing : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so tests can leave early without releasing anything
    // themselves.
    void TearDown() override
    {
        for (QVGContext* context : m_contexts) QVGContextRelease(context);
    }
    // The fixture owns the context; callers must not release it. Tests that call this in a loop
    // keep all their contexts alive until the test ends.
    QVGContext* Scene(uint32_t width, uint32_t height)
    {
        m_contexts.push_back(QVGMakeSceneContext(width, height));
        return m_contexts.back();
    }
    // Runs the drawing over the whole of a 10 x 10 drawing into the context.
    static QVGDrawingInterpreter Run(QVGContext* context, const std::vector<uint8_t>& data,
        const QVGRectangle& source = { 0, 0, 10, 10 }, const QVGRectangle& destination = { 0, 0, 10, 10 })
    {
        QVGDrawingInterpreter state;
        // The interpreter is given a pointer into the caller's vector, and that vector is often a
        // temporary. Callers therefore read just the status and the cursors from the returned
        // state.
        QVGDrawingInterpreterInit(state, data.data(), data.size());
        // Called even when the initialisation has already reported a malformed container. The
        // status cases rely on this: that first status must survive the run, and the run must not
        // touch the context.
        QVGDrawingInterpreterRun(state, context, source, destination);
        return state;
    }
    std::vector<QVGContext*> m_contexts;
};

// Takes the data by value, so the shared plain drawing stays intact and calls can be nested to
// patch several bytes. The offset must lie inside the data.
std::vector<uint8_t> WithByte(std::vector<uint8_t> data, size_t offset, uint8_t byte)
{
    data[offset] = byte;
    return data;
}

std::vector<uint8_t> Appended(std::vector<uint8_t> data, uint8_t byte)
{
    data.push_back(byte);
    return data;
}

// The length must not exceed the current size, or resize would pad with zeros instead of cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> data, size_t length)
{
    data.resize(length);
    return data;
}

// ---- statuses --------------------------------------------------------------

struct StatusCase {
    // Shown in the trace of a failure, since all the cases run inside one test.
    const char* name;
    std::vector<uint8_t> data;
    QVGDrawingStatus status;
};

// Comparisons with a NaN are false, so a check written as width < 0 would let it through; the case
// expects it to be refused under the same status as a negative width.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The malformed programs mostly begin with the red square and put the fault after it, so they
// demand that a fault late in the program keeps earlier opcodes from drawing too. A bare 0 at the
// end of a program is the end opcode.
std::vector<StatusCase> StatusCases()
{
    // This is 56 bytes long: 16 up to the scalars, 32 of scalars, 4 of opcode count and 4 opcodes.
    // Cutting one byte leaves 55, with a count still asking for 4 opcodes.
    std::vector<uint8_t> plain = DrawingBuilder().RedSquare().Bytes({ kQVGDrawingOpcodeEnd }).Build();
    using B = DrawingBuilder;
    // The shortfalls are kept small so that off-by-one checks show. Two gradient stops need 8
    // colour scalars and 2 offsets, and get 9; the conical gradient needs 5 for its one stop and 3
    // for the focus, and gets 6. The polyline of one scalar has none left in the table, yet must
    // report an odd list, so oddness has to be judged before the supply. In the count that never
    // ends, ten bytes of 127 each ask for another byte.
    return {
        { "a complete drawing", plain, kQVGDrawingStatusRunning },
        // The container.
        { "shorter than a header", Truncated(plain, 15), kQVGDrawingStatusMalformedContainer },
        { "no opcode count", Truncated(B().Build(), 16), kQVGDrawingStatusMalformedContainer },
        { "one byte left over", Appended(plain, 0), kQVGDrawingStatusMalformedContainer },
        { "one opcode byte missing", Truncated(plain, plain.size() - 1), kQVGDrawingStatusMalformedContainer },
        { "a scalar count past the data", WithByte(plain, 15, 0x80), kQVGDrawingStatusMalformedContainer },
        { "a scalar count of 2^32 - 1", WithByte(WithByte(WithByte(WithByte(plain, 12, 0xFF), 13, 0xFF), 14, 0xFF),
                                            15, 0xFF),
            kQVGDrawingStatusMalformedContainer },
        { "an opcode count past the data", WithByte(plain, 16 + 8 * 4 + 3, 0x80),
            kQVGDrawingStatusMalformedContainer },
        { "wrong magic", WithByte(plain, 2, 'X'), kQVGDrawingStatusBadMagic },
        { "reserved byte set", WithByte(plain, 3, 1), kQVGDrawingStatusBadReserved },
        { "negative width", DrawingBuilder().RedSquare().Bytes({ 0 }).Build(-1, 10), kQVGDrawingStatusNegativeWidth },
        { "width not a number", DrawingBuilder().RedSquare().Bytes({ 0 }).Build(kNaN, 10),
            kQVGDrawingStatusNegativeWidth },
        { "negative height", DrawingBuilder().RedSquare().Bytes({ 0 }).Build(10, -1),
            kQVGDrawingStatusNegativeHeight },
        // Operands.
        { "a rectangle with three scalars", B().RedSquare().Bytes({ kQVGDrawingOpcodeRectangle, 0 }).Scalars({ 1, 2, 3 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        { "dash lengths past the table", B().RedSquare().Bytes({ kQVGDrawingOpcodeDashLengths, 3, 0 }).Scalars({ 1, 2 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        { "gradient stops past the table",
            B().RedSquare().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintLinear, 0, 0, 2, 0 }).Scalars({ 0, 0, 0, 1, 1, 1, 1, 1, 0 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        { "a conical gradient without its focus",
            B().RedSquare().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintConical, 0, 0, 1, 0 }).Scalars({ 0, 0, 0, 1, 0, 5 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        { "a count that never ends", B().RedSquare().Bytes({ kQVGDrawingOpcodePolyline, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 0, 0 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        { "an affine transform short of scalars", B().RedSquare().Bytes({ kQVGDrawingOpcodeTransform, 1, 0 }).Scalars({ 1, 0, 0, 1, 0 }).Build(),
            kQVGDrawingStatusScalarsExhausted },
        // The opcode stream.
        { "no opcodes", B().Build(), kQVGDrawingStatusOpcodesExhausted },
        { "no end opcode", B().RedSquare().Build(), kQVGDrawingStatusOpcodesExhausted },
        { "a fill rule byte missing", B().RedSquare().Bytes({ kQVGDrawingOpcodeFillRule }).Build(),
            kQVGDrawingStatusOpcodesExhausted },
        { "a count cut short", B().RedSquare().Bytes({ kQVGDrawingOpcodeDashLengths, 64 }).Build(),
            kQVGDrawingStatusOpcodesExhausted },
        { "a path without its end", B().RedSquare().Bytes({ kQVGDrawingOpcodePath, kQVGDrawingPathOpcodeMoveTo }).Scalars({ 1, 1 }).Build(),
            kQVGDrawingStatusOpcodesExhausted },
        // Undefined values.
        { "opcode 21", B().RedSquare().Bytes({ 21, 0 }).Build(), kQVGDrawingStatusBadOpcode },
        { "opcode 255", B().RedSquare().Bytes({ 255, 0 }).Build(), kQVGDrawingStatusBadOpcode },
        { "path opcode 14", B().RedSquare().Bytes({ kQVGDrawingOpcodePath, 14, 0, 0 }).Build(), kQVGDrawingStatusBadPathOpcode },
        { "paint kind 5", B().RedSquare().Bytes({ kQVGDrawingOpcodeStrokePaint, 5, 0 }).Build(), kQVGDrawingStatusBadPaintKind },
        { "transform kind 2", B().RedSquare().Bytes({ kQVGDrawingOpcodeTransform, 2, 0 }).Build(), kQVGDrawingStatusBadTransformKind },
        { "gradient transform kind 2", B().RedSquare().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintRadial, 0, 2, 0, 0 }).Build(),
            kQVGDrawingStatusBadTransformKind },
        { "fill rule 2", B().RedSquare().Bytes({ kQVGDrawingOpcodeFillRule, 2, 0 }).Build(), kQVGDrawingStatusBadFillRule },
        { "join style 3", B().RedSquare().Bytes({ kQVGDrawingOpcodeJoinStyle, 3, 0 }).Build(), kQVGDrawingStatusBadJoinStyle },
        { "cap style 3", B().RedSquare().Bytes({ kQVGDrawingOpcodeCapStyle, 3, 0 }).Build(), kQVGDrawingStatusBadCapStyle },
        { "gradient spread 3", B().RedSquare().Bytes({ kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintLinear, 3, 0, 0, 0 }).Build(),
            kQVGDrawingStatusBadGradientSpread },
        { "a polygon of five scalars", B().RedSquare().Bytes({ kQVGDrawingOpcodePolygon, 5, 0 }).Scalars({ 0, 0, 5, 5, 0 }).Build(),
            kQVGDrawingStatusOddPointList },
        { "a polyline of one scalar", B().RedSquare().Bytes({ kQVGDrawingOpcodePolyline, 1, 0 }).Build(),
            kQVGDrawingStatusOddPointList },
    };
}

TEST_F(Drawing, MalformedDrawingsDrawNothingAndKeepTheState)
{
    for (const StatusCase& item : StatusCases()) {
        SCOPED_TRACE(item.name);
        // Two pixels larger than the drawing, so that the 10 by 10 destination still fits after
        // the move by (1, 1).
        QVGContext* context = Scene(12, 12);
        // A state of its own, so that a missing or extra restore shows.
        QVGContextSave(context);
        QVGContextTranslate(context, 1, 1);
        // Turned off because a run draws with anti-aliasing on; if that setting leaked out of the
        // run, the comparison would catch it.
        QVGContextSetShouldAntialias(context, false);
        QVGContextSetStrokeWidth(context, 3);
        // Must come after the settings above, since it is the reference for what the run has to
        // give back.
        StateSnapshot before = Snapshot(context);
        QVGDrawingInterpreter state = Run(context, item.data);
        EXPECT_EQ(state.status, item.status);
        EXPECT_TRUE(SameState(before, Snapshot(context)));
        // A fault in the drawing is reported through the interpreter's status and must not mark
        // the context itself as invalid.
        EXPECT_TRUE(QVGContextIsValid(context));
        // The complete drawing is the control: without it, an interpreter that never drew would
        // pass all the other cases.
        if (item.status == kQVGDrawingStatusRunning)
            EXPECT_FALSE(AllWhite(context)) << "a complete drawing draws";
        else
            EXPECT_TRUE(AllWhite(context)) << "a malformed drawing draws nothing";
    }
}

TEST_F(Drawing, AFailedReadLeavesTheCursorsWhereItStopped)
{
    // Three of a rectangle's four scalars are read; a too-large count reads none.
    QVGContext* context = Scene(10, 10);
    // Built without the red square, so the cursors count from the start of this program alone.
    auto rectangle = DrawingBuilder().Bytes({ kQVGDrawingOpcodeRectangle, 0 }).Scalars({ 1, 2, 3 }).Build();
    QVGDrawingInterpreter state = Run(context, rectangle);
    EXPECT_EQ(state.status, kQVGDrawingStatusScalarsExhausted);
    // A fixed set of operands is taken one scalar at a time, so the cursor stands at 3, just past
    // the last scalar that was there.
    EXPECT_EQ(state.scalar_cursor, 3u);
    // The rectangle's opcode byte has been consumed and the end opcode after it has not.
    EXPECT_EQ(state.opcode_cursor, 1u);

    auto dashes = DrawingBuilder().Bytes({ kQVGDrawingOpcodeDashLengths, 3, 0 }).Scalars({ 1, 2 }).Build();
    state = Run(context, dashes);
    EXPECT_EQ(state.status, kQVGDrawingStatusScalarsExhausted);
    // A counted list is checked as a whole before anything is taken: 3 asked for and 2 present
    // leaves the cursor at 0.
    EXPECT_EQ(state.scalar_cursor, 0u);
}

// A mapping with no area, or one that is not finite, counts as nothing to draw and not as a fault,
// so the status stays at running while the context remains white.
TEST_F(Drawing, EmptyDrawingsAndSourcesLeaveTheContextUntouched)
{
    struct Case {
        const char* name;
        // The size written into the header. The first two cases keep a source of 10 by 10, so the
        // drawing's own zero size has to be enough to stop it.
        float width, height;
        // The fit divides the destination's size by the source's, so a zero width or height here
        // would give no finite scale.
        QVGRectangle source;
    } cases[] = {
        { "zero width", 0, 10, { 0, 0, 10, 10 } },
        { "zero height", 10, 0, { 0, 0, 10, 10 } },
        { "a source of zero width", 10, 10, { 0, 0, 0, 10 } },
        { "a source of zero height", 10, 10, { 0, 0, 10, 0 } },
        { "a source at infinity", 10, 10, { std::numeric_limits<float>::infinity(), 0, 10, 10 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QVGContext* context = Scene(10, 10);
        StateSnapshot before = Snapshot(context);
        QVGDrawingInterpreter state
            = Run(context, DrawingBuilder().RedSquare().Bytes({ 0 }).Build(item.width, item.height), item.source);
        EXPECT_EQ(state.status, kQVGDrawingStatusRunning);
        EXPECT_TRUE(AllWhite(context));
        EXPECT_TRUE(SameState(before, Snapshot(context)));
    }
}

// ---- counts ----------------------------------------------------------------

TEST_F(Drawing, CountsReadSevenBitsABytePastBitSix)
{
    struct Case {
        // The count exactly as it is stored in the opcode stream, without the opcode before it.
        std::initializer_list<uint8_t> bytes;
        // The first byte's low seven bits are kept whole, bit 6 included, and moved up by eight
        // for the next byte: 65, 2 gives 65 * 256 + 2 = 16642. 0xC1 loses bit 7, becomes 65 and
        // gives the same. 63 has bit 6 clear and ends at once.
        uint32_t value;
    } cases[] = {
        { { 5 }, 5 },
        { { 63 }, 63 },
        { { 0x85 }, 5 },           // bit 7 is no part of the value
        { { 64, 0 }, 16384 },      // 64 asks for a further byte
        { { 65, 2 }, 16642 },
        { { 0xC1, 2 }, 16642 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.value);
        QVGContext* context = Scene(4, 4);
        // The dash lengths take exactly the count's scalars; one fewer fails.
        for (uint32_t spare : { 0u, 1u }) {
            DrawingBuilder builder;
            // The last 0 is the end opcode. For the bytes 64, 0 the program therefore holds two
            // zeros, the first of them belonging to the count.
            builder.Bytes({ kQVGDrawingOpcodeDashLengths }).Bytes(item.bytes).Bytes({ 0 });
            // The smallest value is 5, so taking the spare away cannot wrap. The parentheses ask
            // for that many copies of 1; braces would select the element-list constructor.
            builder.Scalars(std::vector<float>(item.value - spare, 1.0f));
            QVGDrawingInterpreter state = Run(context, builder.Build());
            if (spare == 0) {
                EXPECT_EQ(state.status, kQVGDrawingStatusRunning);
                // This pins the value from both sides: a count decoded too large would run out of
                // scalars, and one decoded too small would leave the cursor short.
                EXPECT_EQ(state.scalar_cursor, item.value);
            } else {
                EXPECT_EQ(state.status, kQVGDrawingStatusScalarsExhausted);
                EXPECT_EQ(state.scalar_cursor, 0u);
            }
        }
    }
}

// ---- programs against the calls they stand for -----------------------------

struct EquivalenceCase {
    const char* name;
    // Opcodes and scalars alone; the test puts them into a 48 by 48 container.
    DrawingBuilder program;
    // Runs on a second context between a save and a restore, with anti-aliasing already on. It
    // must set the same state and paint the same shapes in the same order as the program.
    std::function<void(QVGContext*)> calls;
};

// The counterpart of BlueStroke: the colour and the width of 1.5 must stay the same in both, or
// the cases built on them stop matching.
void StrokeBlue(QVGContext* c)
{
    QVGContextSetStrokeRGBA(c, 0, 0, 1, 1);
    QVGContextSetStrokeWidth(c, 1.5f);
}

// Uses five scalars, four of colour and one of width, so what a case adds begins at the sixth.
DrawingBuilder BlueStroke()
{
    return DrawingBuilder()
        .Bytes({ kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeStrokeWidth })
        .Scalars({ 0, 0, 1, 1, 1.5f });
}

std::vector<EquivalenceCase> EquivalenceCases()
{
    using P = QVGDrawingPathOpcode;
    // The expected calls spell out what the opcodes leave implicit, such as reflected control
    // points and arc flags, with coordinates worked out by hand. When scalars in a program change,
    // the derived points in its calls have to be recalculated.
    return {
        { "a solid fill, then a rectangle stroked with the stroke paint current",
            BlueStroke().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeRectangle, 0 })
                .Scalars({ 0, 0.5f, 0, 1, 4, 4, 20, 12 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetFillRGBA(c, 0, 0.5f, 0, 1);
                QVGContextAddRectangle(c, { 4, 4, 20, 12 });
                // Each shape opcode paints fill and stroke together. With a paint of none, that
                // half leaves no mark.
                QVGContextFillAndStroke(c);
            } },
        { "smooth quadratics reflect the last control point",
            BlueStroke().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintNone, kQVGDrawingOpcodeTransform, 1,
                                   kQVGDrawingOpcodePath, P::kQVGDrawingPathOpcodeMoveTo, P::kQVGDrawingPathOpcodeQuadraticTo,
                                   P::kQVGDrawingPathOpcodeSmoothQuadraticTo, P::kQVGDrawingPathOpcodeSmoothQuadraticTo,
                                   P::kQVGDrawingPathOpcodeEnd, 0 })
                .Scalars({ 1, 0, 0, 1, 2, 16, 0, 0, 5, 10, 10, 0, 20, 0, 30, 0 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetFillNone(c);
                // The program's transform 1, 0, 0, 1, 2, 16 is a plain move by (2, 16).
                QVGContextTranslate(c, 2, 16);
                QVGContextBeginPath(c);
                QVGContextMoveTo(c, { 0, 0 });
                QVGContextQuadraticTo(c, { 5, 10 }, { 10, 0 });
                // The control point is twice the current point less the last control: (20, 0) -
                // (5, 10) = (15, -10).
                QVGContextQuadraticTo(c, { 15, -10 }, { 20, 0 });
                // Reflects a control that was itself derived: (40, 0) - (15, -10) = (25, 10). An
                // interpreter that remembered just the explicit controls would go wrong here.
                QVGContextQuadraticTo(c, { 25, 10 }, { 30, 0 });
                QVGContextFillAndStroke(c);
            } },
        { "a smooth cubic after a close starts at the subpath's start",
            BlueStroke().Bytes({ kQVGDrawingOpcodePath, P::kQVGDrawingPathOpcodeMoveTo, P::kQVGDrawingPathOpcodeCubicTo,
                                   P::kQVGDrawingPathOpcodeClose, P::kQVGDrawingPathOpcodeSmoothCubicTo,
                                   P::kQVGDrawingPathOpcodeEnd, 0 })
                .Scalars({ 2, 16, 7, 26, 17, 26, 22, 16, 27, 6, 32, 16 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextBeginPath(c);
                QVGContextMoveTo(c, { 2, 16 });
                QVGContextCubicTo(c, { 7, 26 }, { 17, 26 }, { 22, 16 });
                QVGContextCloseSubpath(c);
                // Closing puts the current point back at (2, 16) and ends the run of cubics, so
                // there is nothing to reflect and the first control is the current point itself.
                // Reflecting the earlier (17, 26) would give a different curve.
                QVGContextCubicTo(c, { 2, 16 }, { 27, 6 }, { 32, 16 });
                QVGContextFillAndStroke(c);
            } },
        { "a smooth cubic after a cubic reflects its second control",
            BlueStroke().Bytes({ kQVGDrawingOpcodePath, P::kQVGDrawingPathOpcodeMoveTo, P::kQVGDrawingPathOpcodeCubicTo,
                                   P::kQVGDrawingPathOpcodeSmoothCubicTo, P::kQVGDrawingPathOpcodeHorizontalLineTo,
                                   P::kQVGDrawingPathOpcodeVerticalLineTo, P::kQVGDrawingPathOpcodeEnd, 0 })
                .Scalars({ 2, 16, 4, 4, 10, 4, 14, 16, 28, 28, 30, 16, 34, 30 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextBeginPath(c);
                QVGContextMoveTo(c, { 2, 16 });
                QVGContextCubicTo(c, { 4, 4 }, { 10, 4 }, { 14, 16 });
                // The reflection uses the cubic's second control: (28, 32) - (10, 4) = (18, 28).
                QVGContextCubicTo(c, { 18, 28 }, { 28, 28 }, { 30, 16 });
                // The horizontal opcode supplies just x = 34 and keeps y = 16; the vertical one
                // after it supplies y = 30 and keeps x = 34.
                QVGContextLineTo(c, { 34, 16 });
                QVGContextLineTo(c, { 34, 30 });
                QVGContextFillAndStroke(c);
            } },
        { "arcs take their flags from the opcode",
            BlueStroke().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintNone, kQVGDrawingOpcodePath,
                                   P::kQVGDrawingPathOpcodeMoveTo, P::kQVGDrawingPathOpcodeArcTo,
                                   P::kQVGDrawingPathOpcodeLargeArcTo, P::kQVGDrawingPathOpcodeSweepArcTo,
                                   P::kQVGDrawingPathOpcodeLargeSweepArcTo, P::kQVGDrawingPathOpcodeEnd, 0 })
                .Scalars({ 10, 20, 6, 4, 30, 20, 20, 6, 4, 0, 30, 30, 6, 4, 30, 40, 20, 6, 4, 0, 30, 30 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetFillNone(c);
                QVGContextBeginPath(c);
                QVGContextMoveTo(c, { 10, 20 });
                // An arc opcode takes five scalars: two radii, a rotation and the end point. The
                // two flags here, large and then sweep, come from which of the four arc opcodes
                // was used, and the four calls go through all the combinations.
                QVGContextArcTo(c, { 6, 4 }, 30, false, false, { 20, 20 });
                QVGContextArcTo(c, { 6, 4 }, 0, true, false, { 30, 30 });
                QVGContextArcTo(c, { 6, 4 }, 30, false, true, { 40, 20 });
                QVGContextArcTo(c, { 6, 4 }, 0, true, true, { 30, 30 });
                QVGContextFillAndStroke(c);
            } },
        { "shapes: rounded rectangle, circle, ellipse, line, polyline, polygon",
            BlueStroke().Bytes({ kQVGDrawingOpcodeFillRule, 1, kQVGDrawingOpcodeRoundedRectangle,
                                   kQVGDrawingOpcodeCircle, kQVGDrawingOpcodeEllipse, kQVGDrawingOpcodeLine,
                                   kQVGDrawingOpcodePolyline, 6, kQVGDrawingOpcodePolygon, 0, 0 })
                .Scalars({ 2, 2, 16, 10, 3, 2, 30, 8, 6, 10, 30, 8, 4, 2, 40, 40, 46, 2, 2, 44, 20, 30, 40, 44 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetFillRule(c, kQVGFillRuleEvenOdd);
                QVGContextAddRoundedRectangle(c, { 2, 2, 16, 10 }, 3, 2);
                // Painted shape by shape, as the opcodes do. Gathering the shapes into one path
                // would change the picture, because under the even-odd rule overlapping areas
                // cancel out.
                QVGContextFillAndStroke(c);
                // The circle opcode has one radius, 30, 8, 6, which becomes an ellipse with equal
                // radii.
                QVGContextAddEllipse(c, { 30, 8 }, { 6, 6 }, 0);
                QVGContextFillAndStroke(c);
                QVGContextAddEllipse(c, { 10, 30 }, { 8, 4 }, 0);
                QVGContextFillAndStroke(c);
                QVGContextAddLine(c, { 2, 40 }, { 40, 46 });
                QVGContextFillAndStroke(c);
                QVGPoint points[] = { { 2, 2 }, { 44, 20 }, { 30, 40 } };
                // The program's count of 6 is in scalars, while the call takes 3 points.
                QVGContextAddPolyline(c, points, 3);
                QVGContextFillAndStroke(c);
                // A polygon with a count of 0 is allowed: zero is even, so it is no odd list, and
                // it takes no scalars.
                QVGContextAddPolygon(c, points, 0);
                QVGContextFillAndStroke(c);
            } },
        { "stroke settings and dashes",
            BlueStroke().Bytes({ kQVGDrawingOpcodeStrokeOpacity, kQVGDrawingOpcodeStrokeWidth, kQVGDrawingOpcodeJoinStyle, 2,
                                   kQVGDrawingOpcodeCapStyle, 1, kQVGDrawingOpcodeMiterLimit, kQVGDrawingOpcodeDashLengths, 3,
                                   kQVGDrawingOpcodeDashPhase, kQVGDrawingOpcodeFillOpacity, kQVGDrawingOpcodePolyline, 6, 0 })
                .Scalars({ 0.5f, 3, 8, 4, 3, 2, 1, 0.25f, 4, 40, 24, 6, 44, 40 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetStrokeOpacity(c, 0.5f);
                // Replaces the 1.5 from StrokeBlue, as the second width opcode does in the
                // program.
                QVGContextSetStrokeWidth(c, 3);
                QVGContextSetStrokeJoinStyle(c, kQVGJoinStyleMiter);
                QVGContextSetStrokeCapStyle(c, kQVGCapStyleRound);
                QVGContextSetStrokeMiterLimit(c, 8);
                // An odd number of lengths, so dashes and gaps swap roles from one pass of the
                // pattern to the next.
                float lengths[] = { 4, 3, 2 };
                QVGContextSetStrokeDashLengths(c, lengths, 3);
                QVGContextSetStrokeDashPhase(c, 1);
                QVGContextSetFillOpacity(c, 0.25f);
                QVGPoint points[] = { { 4, 40 }, { 24, 6 }, { 44, 40 } };
                QVGContextAddPolyline(c, points, 3);
                QVGContextFillAndStroke(c);
            } },
        { "dash patterns the kit refuses are not installed",
            BlueStroke().Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintNone, kQVGDrawingOpcodeDashLengths, 2,
                                   kQVGDrawingOpcodeRectangle, kQVGDrawingOpcodeDashLengths, 2, kQVGDrawingOpcodeDashLengths, 1,
                                   kQVGDrawingOpcodeRectangle, 0 })
                .Scalars({ 3, 3, 4, 4, 40, 40, 0, 0, -1, 4, 4, 30, 30 }),
            [](QVGContext* c) {
                StrokeBlue(c);
                QVGContextSetFillNone(c);
                float lengths[] = { 3, 3 };
                // The one pattern that takes effect. The program later offers 0, 0 and then -1;
                // both are refused, their scalars are still consumed, and the second rectangle is
                // stroked with 3, 3 again.
                QVGContextSetStrokeDashLengths(c, lengths, 2);
                QVGContextAddRectangle(c, { 4, 4, 40, 40 });
                QVGContextFillAndStroke(c);
                QVGContextAddRectangle(c, { 4, 4, 30, 30 });
                QVGContextFillAndStroke(c);
            } },
        { "gradients in their unit space",
            DrawingBuilder()
                .Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintLinear, 1, 1, 2, kQVGDrawingOpcodeRectangle,
                    kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintConical, 2, 1, 2, kQVGDrawingOpcodeRectangle, 0 })
                .Scalars({ 40, 0, 0, 24, 4, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 24, 24 })
                .Scalars({ 12, 0, 0, 12, 24, 36, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0.5f, 0.5f, 0.2f, 0, 24, 48, 24 }),
            [](QVGContext* c) {
                // Here kind just selects between the two gradients of this case; it is not the
                // paint kind stored in a drawing.
                auto fill = [c](uint32_t kind, QVGGradientSpread spread, const QVGAffineTransform& t) {
                    float offsets[] = { 0, 1 };
                    float colors[] = { 1, 0, 0, 1, 0, 0, 1, 1 };
                    float other[] = { 1, 1, 0, 1, 0, 1, 1, 1 };
                    QVGGradientStops* stops = nullptr;
                    // In the program the two colours come first and the offsets 0, 1 after them,
                    // whereas this call takes the offsets first.
                    QVGGradientStopsCreateWithFloatColors(offsets, kind == 0 ? colors : other, 2, stops);
                    QVGPaint* paint = nullptr;
                    if (kind == 0)
                        QVGLinearGradientPaintCreate({ 0, 0 }, { 1, 0 }, stops, spread, t, paint);
                    else
                        QVGConicalGradientPaintCreate({ 0, 0 }, 1, { 0.5f, 0.5f }, 0.2f, stops, spread, t, paint);
                    QVGContextSetFillPaint(c, paint);
                    // The local references are dropped before the fill takes place, so the context
                    // must hold on to the paint, and the paint to its stops.
                    QVGPaintRelease(paint);
                    QVGGradientStopsRelease(stops);
                };
                // The unit gradient from x = 0 to 1 lands on x = 4 to 44. The rectangle starts at
                // x = 0, so its first 4 columns lie before the gradient and show the reflection.
                fill(0, kQVGGradientSpreadReflect, { 40, 0, 0, 24, 4, 0 });
                QVGContextAddRectangle(c, { 0, 0, 24, 24 });
                QVGContextFillAndStroke(c);
                // The unit circle becomes one of radius 12 around (24, 36), with its focus at (30,
                // 42). The rectangle reaches well outside that circle, so the repeat is visible.
                fill(1, kQVGGradientSpreadRepeat, { 12, 0, 0, 12, 24, 36 });
                QVGContextAddRectangle(c, { 0, 24, 48, 24 });
                QVGContextFillAndStroke(c);
            } },
    };
}

TEST_F(Drawing, ProgramsDrawWhatTheirContextCallsDraw)
{
    for (const EquivalenceCase& item : EquivalenceCases()) {
        SCOPED_TRACE(item.name);
        QVGContext* drawn = Scene(48, 48);
        QVGContext* called = Scene(48, 48);
        auto data = DrawingBuilder(item.program).Build(48, 48);
        // Source and destination are the same size, so the fit changes nothing and coordinates can
        // be compared one to one.
        QVGDrawingInterpreter state = Run(drawn, data, { 0, 0, 48, 48 }, { 0, 0, 48, 48 });
        ASSERT_EQ(state.status, kQVGDrawingStatusRunning);
        QVGContextSave(called);
        // A run turns anti-aliasing on by itself, so the plain context needs it set before the
        // calls.
        QVGContextSetShouldAntialias(called, true);
        item.calls(called);
        QVGContextRestore(called);
        // Two blank pictures would compare equal; this makes sure that something was drawn.
        EXPECT_FALSE(AllWhite(drawn));
        EXPECT_TRUE(QVGContextIsValid(drawn));
        EXPECT_TRUE(SamePixels(drawn, called));
    }
}

TEST_F(Drawing, TheSourceIsFittedOntoTheDestination)
{
    // (0, 0, 100, 50) into (10, 10, 200, 200): scaled by 2 and 4, the drawing's
    // origin at (10, 10); the program's own transform is relative to the fit.
    auto data = DrawingBuilder()
                    .Bytes({ kQVGDrawingOpcodeRectangle, kQVGDrawingOpcodeTransform, 1, kQVGDrawingOpcodeCircle,
                        kQVGDrawingOpcodeTransform, 0, kQVGDrawingOpcodeRectangle, 0 })
                    .Scalars({ 0, 0, 10, 5, 1, 0, 0, 1, 20, 0, 2, 2, 2, 25, 2, 2, 2, 2 })
                    .Build(100, 50);
    // Smaller than the destination, which reaches to 210, so the picture is cut off at the
    // context's edge in both cases.
    QVGContext* drawn = Scene(80, 80);
    QVGContext* called = Scene(80, 80);
    Run(drawn, data, { 0, 0, 100, 50 }, { 10, 10, 200, 200 });
    QVGContextSave(called);
    // The move has to come before the scale. The other way round it would be scaled as well, and
    // the origin would land at (20, 40).
    QVGContextTranslate(called, 10, 10);
    QVGContextScale(called, 2, 4);
    QVGContextSetShouldAntialias(called, true);
    QVGContextAddRectangle(called, { 0, 0, 10, 5 });
    QVGContextFillAndStroke(called);
    QVGContextTranslate(called, 20, 0);
    // The centre (2, 2), moved by 20, is (22, 2) in the drawing and (54, 18) on the device. The
    // uneven scale turns the circle into an ellipse with radii 4 and 8.
    QVGContextAddEllipse(called, { 2, 2 }, { 2, 2 }, 0);
    QVGContextFillAndStroke(called);
    // Transform kind 0 goes back to the fit and not to the bare context: the rectangle at (25, 2)
    // must land at (60, 18).
    QVGContextTranslate(called, -20, 0);
    QVGContextAddRectangle(called, { 25, 2, 2, 2 });
    QVGContextFillAndStroke(called);
    QVGContextRestore(called);
    EXPECT_TRUE(SamePixels(drawn, called));
    const auto* pixels = static_cast<const uint32_t*>(QVGContextGetPixelPointer(drawn));
    // Pixels are indexed as row * 80 + column. The program sets no paint, so the black comes from
    // the context's initial fill.
    EXPECT_EQ(pixels[10 * 80 + 10], 0xFF000000u) << "the drawing's origin";
    EXPECT_EQ(pixels[9 * 80 + 9], 0xFFFFFFFFu);
    // The rectangle covers device columns and rows 10 to 29, its far edge at 30 being exclusive.
    // This checks the last pixel inside, and the next line the first one outside.
    EXPECT_EQ(pixels[29 * 80 + 29], 0xFF000000u) << "(10, 5) lands at (30, 30)";
    EXPECT_EQ(pixels[30 * 80 + 30], 0xFFFFFFFFu);
}

TEST_F(Drawing, UnmakeableGradientsLeaveThePaintAndGoOn)
{
    // No stops: the fill paint stays the red one and the rectangle is drawn.
    auto data = DrawingBuilder()
                    .RedSquare()
                    .Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintRadial, 0, 0, 0, kQVGDrawingOpcodeRectangle, 0 })
                    .Scalars({ 0, 0, 10, 10 })
                    .Build();
    QVGContext* context = Scene(10, 10);
    QVGDrawingInterpreter state = Run(context, data);
    // A gradient without stops is well formed as a program, so it must not end the run with a
    // fault.
    EXPECT_EQ(state.status, kQVGDrawingStatusRunning);
    // Index 55 is row 5, column 5 of the 10 by 10 context, in the middle of the square.
    EXPECT_EQ(static_cast<const uint32_t*>(QVGContextGetPixelPointer(context))[55], 0xFFFF0000u);
}

// ---- a scene ---------------------------------------------------------------

TEST_F(Drawing, SceneMatchesGolden)
{
    using P = QVGDrawingPathOpcode;
    // One program carries the whole scene, so settings last from one part to the next until they
    // are changed. The sun's dashes are cleared by the count of 0 in the hills, the even-odd rule
    // set for the window stays on to the end, and the fence's transform is reset before the
    // shadow. Moving a part therefore changes how the later ones look.
    DrawingBuilder b;
    // A sky of a linear gradient turned upright, reflected.
    b.Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintLinear, 1, 1, 3, kQVGDrawingOpcodeRectangle })
        .Scalars({ 0, 24, -24, 0, 0, 0 })
        .Scalars({ 0.55f, 0.75f, 1, 1, 1, 1, 1, 1, 0.95f, 0.8f, 0.6f, 1, 0, 0.6f, 1, 0, 0, 64, 48 });
    // A sun of a radial gradient with a dashed outline.
    b.Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintRadial, 0, 1, 2, kQVGDrawingOpcodeStrokePaint,
        kQVGDrawingPaintSolid, kQVGDrawingOpcodeStrokeWidth, kQVGDrawingOpcodeDashLengths, 2, kQVGDrawingOpcodeCapStyle,
        1, kQVGDrawingOpcodeCircle })
        .Scalars({ 9, 0, 0, 9, 48, 14, 1, 1, 0.6f, 1, 1, 0.5f, 0, 1, 0, 1 })
        .Scalars({ 0.9f, 0.4f, 0, 1, 1.2f, 2, 3, 48, 14, 9 });
    // Hills: a closed path of curves and an arc, filled green.
    b.Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintNone,
        kQVGDrawingOpcodeDashLengths, 0, kQVGDrawingOpcodePath, P::kQVGDrawingPathOpcodeMoveTo,
        P::kQVGDrawingPathOpcodeQuadraticTo, P::kQVGDrawingPathOpcodeSmoothQuadraticTo,
        P::kQVGDrawingPathOpcodeSweepArcTo, P::kQVGDrawingPathOpcodeVerticalLineTo,
        P::kQVGDrawingPathOpcodeHorizontalLineTo, P::kQVGDrawingPathOpcodeClose, P::kQVGDrawingPathOpcodeEnd })
        .Scalars({ 0.25f, 0.6f, 0.3f, 1, 0, 36, 14, 24, 28, 36, 42, 36, 10, 8, 0, 64, 34, 48, 0 });
    // A house: a polygon with mitred joins, an even-odd window, a conical door.
    b.Bytes({ kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintSolid,
        kQVGDrawingOpcodeStrokeWidth, kQVGDrawingOpcodeJoinStyle, 2, kQVGDrawingOpcodePolygon, 10,
        kQVGDrawingOpcodeFillRule, 1, kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodePath,
        P::kQVGDrawingPathOpcodeMoveTo, P::kQVGDrawingPathOpcodeLineTo, P::kQVGDrawingPathOpcodeLineTo,
        P::kQVGDrawingPathOpcodeLineTo, P::kQVGDrawingPathOpcodeClose, P::kQVGDrawingPathOpcodeMoveTo,
        P::kQVGDrawingPathOpcodeLineTo, P::kQVGDrawingPathOpcodeLineTo, P::kQVGDrawingPathOpcodeLineTo,
        P::kQVGDrawingPathOpcodeClose, P::kQVGDrawingPathOpcodeEnd, kQVGDrawingOpcodeFillPaint,
        kQVGDrawingPaintConical, 0, 1, 2, kQVGDrawingOpcodeRoundedRectangle })
        .Scalars({ 0.95f, 0.9f, 0.8f, 1, 0.5f, 0.15f, 0.1f, 1, 1.5f })
        .Scalars({ 14, 44, 14, 30, 22, 22, 30, 30, 30, 44 })
        .Scalars({ 0.2f, 0.3f, 0.5f, 1, 16, 31, 21, 31, 21, 36, 16, 36, 17, 32, 20, 32, 20, 35, 17, 35 })
        .Scalars({ 6, 0, 0, 6, 24, 38, 0.7f, 0.4f, 0.2f, 1, 0.3f, 0.15f, 0.05f, 1, 0, 1, 0.2f, 0.1f, 0.6f })
        .Scalars({ 23, 36, 5, 8, 1, 1 });
    // A fence: dashed lines through a transform, round joins, an ellipse shadow.
    b.Bytes({ kQVGDrawingOpcodeTransform, 1, kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintSolid,
        kQVGDrawingOpcodeStrokeOpacity, kQVGDrawingOpcodeStrokeWidth, kQVGDrawingOpcodeCapStyle, 2,
        kQVGDrawingOpcodeDashLengths, 2, kQVGDrawingOpcodeDashPhase, kQVGDrawingOpcodeLine,
        kQVGDrawingOpcodeTransform, 0, kQVGDrawingOpcodeFillPaint, kQVGDrawingPaintSolid, kQVGDrawingOpcodeFillOpacity,
        kQVGDrawingOpcodeStrokePaint, kQVGDrawingPaintNone, kQVGDrawingOpcodeEllipse, kQVGDrawingOpcodeEnd })
        .Scalars({ 1, 0, -0.2f, 1, 0, 0, 0.4f, 0.25f, 0.1f, 1, 0.8f, 2, 3, 2, 1, 36, 44, 62, 44 })
        .Scalars({ 0, 0, 0, 1, 0.3f, 22, 45.5f, 10, 1.5f });
    QVGContext* context = Scene(128, 96);
    // The 64 by 48 drawing is fitted onto twice its size in both directions, so stroke widths and
    // dash lengths come out doubled as well.
    QVGDrawingInterpreter state = Run(context, b.Build(64, 48), { 0, 0, 64, 48 }, { 0, 0, 128, 96 });
    // Stops here on a fault, since a drawing that was refused would leave a blank picture to
    // compare.
    ASSERT_EQ(state.status, kQVGDrawingStatusRunning);
    EXPECT_TRUE(QVGMatchesGolden(context, "drawing-scene", { 2, 0 }));
}

} // namespace
