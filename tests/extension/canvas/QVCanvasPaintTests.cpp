// Solid paints, gradient stops and gradients: the ramp rules, adding a stop,
// the gradient's points as its transform, its type names, and the pixel a
// colour becomes.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVError.h"
#include "QVProperList.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CanvasGradient : public testing::Test {
protected:
    // A ramp of stops of opaque black at the offsets.
    QVAutoProperList Ramp(std::initializer_list<float> offsets)
    {
        // Plain references are collected because creating the list needs them as one contiguous
        // array; they are released by hand below.
        std::vector<QVValueRef> stops;
        for (float offset : offsets) {
            QVValueRef stop = nullptr;
            // Making a stop does not check its offset: -0.1 and 1.5 succeed here, and the range is
            // enforced only when the stop enters a gradient.
            EXPECT_TRUE(QVCanvasGradientStopMake(offset, QVCanvasDefaultColor(), &stop));
            stops.push_back(stop);
        }
        QVAutoProperList list;
        // The list keeps its own reference to each stop, so the ones made here can be given up,
        // but only once the list exists.
        EXPECT_TRUE(QVProperListCreate(stops.data(), uint32_t(stops.size()), list.Out()));
        for (QVValueRef stop : stops)
            QVValueRelease(stop);
        return list;
    }

    std::vector<float> Offsets(QVValueRef gradient)
    {
        // The fetched stops are borrowed from the ramp, which has to stay alive through the loop,
        // and are not released.
        QVAutoProperList ramp;
        EXPECT_TRUE(QVCanvasGradientGetRamp(gradient, ramp.Out()));
        std::vector<float> offsets;
        for (uint32_t index = 0; index < QVProperListGetLength(ramp); index++)
            offsets.push_back(
                QVCanvasGradientStopGetOffset(QVProperListFetchElementAtIndex(ramp, index)));
        return offsets;
    }

    static QVGAffineTransform Matrix(QVValueRef gradient)
    {
        // Reads the matrix from the gradient's record, so a test can check the stored transform
        // apart from the points worked out from it.
        return QVCanvasTransformGetQVGAffineTransform(QVCanvasGradientGetRecord(gradient).transform);
    }

    static std::string PointText(bool (*get)(QVValueRef, QVValueRef*), QVValueRef gradient)
    {
        QVAutoValueRef point;
        EXPECT_TRUE(get(gradient, point.Out()));
        return Describe(point);
    }
};

TEST_F(CanvasGradient, RampsAreRefusedOutOfRangeOrOutOfOrder)
{
    // The rule is that offsets do not decrease: 0.5 twice is accepted, 0.5 followed by 0.3 is not.
    // The range from 0 to 1 includes both ends.
    const struct {
        std::vector<float> offsets;
        const char* message; // null: accepted
    } kCases[] = {
        { {}, "Gradient ramps must have at least one stop." },
        { { 0, 0.5f, 0.3f }, "Gradient stops must be provided in order of increasing offset." },
        { { 0, 0.5f, 0.5f, 1 }, nullptr },
        { { -0.1f, 1 }, "Gradient stop offset must be between 0 and 1." },
        { { 0, 1.5f }, "Gradient stop offset must be between 0 and 1." },
    };
    for (const auto& c : kCases) {
        QVAutoProperList ramp;
        // An initializer list cannot be built from a vector, so the size picks a braced list. Rows
        // may have 0, 2, 3 or 4 offsets; any other size reaches the default, which reads four
        // elements.
        switch (c.offsets.size()) {
        case 0: ramp = Ramp({}); break;
        case 2: ramp = Ramp({ c.offsets[0], c.offsets[1] }); break;
        case 3: ramp = Ramp({ c.offsets[0], c.offsets[1], c.offsets[2] }); break;
        default: ramp = Ramp({ c.offsets[0], c.offsets[1], c.offsets[2], c.offsets[3] }); break;
        }
        QVAutoValueRef gradient;
        bool made = QVCanvasGradientMakeWithRamp(0, ramp, gradient.Out());
        EXPECT_EQ(made, c.message == nullptr) << c.offsets.size();
        if (c.message != nullptr) {
            EXPECT_EQ(CatchError().message, c.message);
        }
    }

    // Only making a gradient needs a stop: an empty ramp may replace one.
    QVValueRef gradient = nullptr;
    // The setters take the gradient by its address and can put another value in its place, so the
    // variable has to be read anew after each call and is released once, at the end.
    ASSERT_TRUE(QVCanvasGradientMakeWithRamp(0, Ramp({ 0 }), &gradient));
    EXPECT_TRUE(QVCanvasGradientSetRamp(Ramp({}), &gradient));
    EXPECT_TRUE(Offsets(gradient).empty());

    // A ramp with something else than stops fails.
    EXPECT_FALSE(QVCanvasGradientSetRamp(NumberList({ 0.5 }), &gradient));
    // 0.5 would be a valid offset, but a bare number is not a stop. Unlike an unknown name on a
    // canvas, this refusal leaves an error pending.
    EXPECT_TRUE(CatchError().pending);
    QVValueRelease(gradient);
}

TEST_F(CanvasGradient, AddedStopsGoAfterEveryStopOfTheirOffset)
{
    QVValueRef gradient = nullptr;
    ASSERT_TRUE(QVCanvasGradientMakeWithRamp(0, Ramp({ 0, 0.5f, 1 }), &gradient));
    QVAutoValueRef red;
    ASSERT_TRUE(QVCanvasColorMakeRGBA(1, 0, 0, 1, red.Out()));
    QVAutoValueRef stop;
    // The new stop shares the offset 0.5 with the black stop at index 1 and has to land behind it,
    // at index 2.
    ASSERT_TRUE(QVCanvasGradientStopMake(0.5f, red, stop.Out()));
    ASSERT_TRUE(QVCanvasGradientAddStop(stop, &gradient));
    EXPECT_EQ(Offsets(gradient), (std::vector<float> { 0, 0.5f, 0.5f, 1 }));
    QVAutoProperList ramp;
    ASSERT_TRUE(QVCanvasGradientGetRamp(gradient, ramp.Out()));
    // The offsets alone cannot tell the two stops at 0.5 apart, so the identity of the element
    // shows which came last.
    EXPECT_EQ(QVProperListFetchElementAtIndex(ramp, 2), stop.Get());

    // This copies the pointer without taking a reference. It serves only to show that a failed
    // call leaves the caller's gradient in place, still owned by the caller.
    QVValueRef before = gradient;
    QVAutoValueRef outside;
    ASSERT_TRUE(QVCanvasGradientStopMake(1.5f, red, outside.Out()));
    EXPECT_FALSE(QVCanvasGradientAddStop(outside, &gradient));
    EXPECT_EQ(CatchError().message, "Gradient stop offset must be between 0 and 1.");
    EXPECT_EQ(gradient, before);
    QVValueRelease(gradient);
}

TEST_F(CanvasGradient, PointsAreTheTransformOfTheUnitSpace)
{
    QVValueRef gradient = nullptr;
    ASSERT_TRUE(QVCanvasGradientMakeWithRamp(0, Ramp({ 0, 1 }), &gradient));
    // The points are the images of (0, 0), (1, 0) and (0, 1) under the transform: from is (tx,
    // ty), to is (a + tx, b + ty) and via is (c + tx, d + ty). A new gradient has the identity,
    // which gives the unit points themselves.
    EXPECT_EQ(PointText(QVCanvasGradientGetFrom, gradient), "(0, 0)");
    EXPECT_EQ(PointText(QVCanvasGradientGetTo, gradient), "(1, 0)");
    EXPECT_EQ(PointText(QVCanvasGradientGetVia, gradient), "(0, 1)");
    EXPECT_EQ(QVCanvasGradientGetRepeat(gradient), 1);
    EXPECT_FALSE(QVCanvasGradientGetMirror(gradient));
    EXPECT_FALSE(QVCanvasGradientGetWrap(gradient));
    QVAutoString type;
    ASSERT_TRUE(QVCanvasGradientGetTypeAsString(gradient, type.Out()));
    EXPECT_EQ(Utf8(type), "linear");

    QVAutoValueRef to, from;
    ASSERT_TRUE(QVCanvasPointMake(100, 0, to.Out()));
    ASSERT_TRUE(QVCanvasGradientSetTo(to, &gradient));
    QVGAffineTransform m = Matrix(gradient);
    EXPECT_EQ((std::vector<float> { m.a, m.b, m.c, m.d, m.tx, m.ty }),
        (std::vector<float> { 100, 0, 0, 1, 0, 0 }));
    ASSERT_TRUE(QVCanvasPointMake(10, 10, from.Out()));
    // Moving one point keeps the other two, so both axes are worked out again from the new origin:
    // a and b are 100 - 10 and 0 - 10, c and d are 0 - 10 and 1 - 10.
    ASSERT_TRUE(QVCanvasGradientSetFrom(from, &gradient));
    m = Matrix(gradient);
    EXPECT_EQ((std::vector<float> { m.a, m.b, m.c, m.d, m.tx, m.ty }),
        (std::vector<float> { 90, -10, -10, -9, 10, 10 }));
    EXPECT_EQ(PointText(QVCanvasGradientGetTo, gradient), "(100, 0)");
    EXPECT_EQ(PointText(QVCanvasGradientGetVia, gradient), "(0, 1)");

    // Translating moves the from point in the gradient's own space.
    ASSERT_TRUE(QVCanvasGradientTranslate(&gradient, 1, 0));
    // One unit along the gradient's own x axis adds (90, -10) to the old from point (10, 10),
    // which lands on (100, 0), where the to point was.
    EXPECT_EQ(PointText(QVCanvasGradientGetFrom, gradient), "(100, 0)");

    ASSERT_TRUE(QVCanvasGradientSetMirror(true, &gradient));
    ASSERT_TRUE(QVCanvasGradientSetWrap(true, &gradient));
    // Mirror and wrap are set independently: turning mirror off again must leave wrap on.
    ASSERT_TRUE(QVCanvasGradientSetMirror(false, &gradient));
    EXPECT_FALSE(QVCanvasGradientGetMirror(gradient));
    EXPECT_TRUE(QVCanvasGradientGetWrap(gradient));
    QVValueRelease(gradient);
}

TEST_F(CanvasGradient, TypesAreSetByTheirNames)
{
    QVValueRef gradient = nullptr;
    ASSERT_TRUE(QVCanvasGradientMakeWithRamp(0, Ramp({ 0 }), &gradient));
    ASSERT_TRUE(QVCanvasGradientSetTypeAsString(Text("RADIAL"), &gradient));
    EXPECT_EQ(QVCanvasGradientGetRecord(gradient).type, 1u);
    EXPECT_FALSE(QVCanvasGradientSetTypeAsString(Text("cone"), &gradient));
    EXPECT_EQ(CatchError().message, "Unrecognised gradient type.");
    // The refused name raised an error but left the type as "RADIAL" had set it.
    EXPECT_EQ(QVCanvasGradientGetRecord(gradient).type, 1u);

    // Equal fields make one gradient.
    QVValueRef other = nullptr;
    ASSERT_TRUE(QVCanvasGradientMakeWithRamp(1, Ramp({ 0 }), &other));
    // The pointers are equal although one gradient got its type through the setter and the other
    // at its making, and their ramps were built separately. The way a gradient came about does not
    // matter, only its fields.
    EXPECT_EQ(other, gradient);
    // Both variables name the same value, but each holds its own reference, so both releases are
    // needed.
    QVValueRelease(other);
    QVValueRelease(gradient);
}

TEST(CanvasPaint, SolidPaintsShareTheirColourAndColoursBecomePixels)
{
    QVAutoValueRef color;
    ASSERT_TRUE(QVCanvasColorMakeRGBA(1.2f, 0.5f, -1, 1, color.Out()));
    // The components are clamped to 0 to 1, scaled by 255 and cut to whole numbers: 1.2 gives ff,
    // 0.5 gives 127.5 and so 7f, and -1 gives 00. Alpha takes the top byte, then red, green and
    // blue.
    EXPECT_EQ(QVCanvasColorToPixel(color), 0xffff7f00u);

    QVAutoValueRef paint, again, read;
    ASSERT_TRUE(QVCanvasSolidPaintMakeWithColor(color, paint.Out()));
    ASSERT_TRUE(QVCanvasSolidPaintMakeWithColor(color, again.Out()));
    // Two paints made from one colour are the same value, so comparing pointers is enough to
    // compare them.
    EXPECT_EQ(paint.Get(), again.Get());
    ASSERT_TRUE(QVCanvasSolidPaintGetColor(paint, read.Out()));
    EXPECT_EQ(read.Get(), color.Get());
    EXPECT_TRUE(QVTypeInfoConforms(QVValueGetTypeInfo(paint), QVCanvasPaintTypeInfo()));
}

} // namespace
