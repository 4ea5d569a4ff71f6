// The canvas's rectangles, points, colours and transforms: interning, the
// setters that build new values, the list readers and their errors, and
// the decomposition of a transform.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Copies a list into a vector so that it can be compared whole. The cast does not check an
// element's type, so the list must hold numbers only.
std::vector<double> Reals(QVProperListRef list)
{
    std::vector<double> reals;
    for (uint32_t index = 0; index < QVProperListGetLength(list); index++)
        reals.push_back(
            QVNumberFetchAsReal(QVNumberRef(QVProperListFetchElementAtIndex(list, index))));
    return reals;
}

QVGAffineTransform Matrix(QVCanvasTransformRef transform)
{
    return QVCanvasTransformGetQVGAffineTransform(transform);
}

TEST(CanvasRectangle, EdgesMoveTheRectangleAndNothingNormalisesIt)
{
    QVAutoValueRef rect;
    // The left edge lies to the right of the right edge. Width is right minus left, 5 - 10 = -5,
    // and the edges are stored in the order given.
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(10, 10, 5, 5, rect.Out()));
    EXPECT_EQ(QVCanvasRectangleGetWidth(rect), -5);
    EXPECT_EQ(QVCanvasRectangleGetHeight(rect), -5);
    EXPECT_EQ(QVCanvasRectangleGetRight(rect), 5);
    EXPECT_EQ(Describe(rect), "<rectangle (10, 10) - (5, 5)>");

    QVAutoValueRef square;
    ASSERT_TRUE(QVCanvasRectangleMakeWithList(NumberList({ 0, 0, 10, 10 }), square.Out()));
    QVValueRef original = square.Get();
    // A setter replaces the reference in moved, so it needs one of its own; original stays
    // borrowed from square.
    QVValueRef moved = QVValueRetain(original);
    // Setting an edge keeps the size and moves the opposite edge: right at 30 with width 10 puts
    // left at 20. Likewise bottom at 4 with height 10 puts top at -6 further down.
    ASSERT_TRUE(QVCanvasRectangleSetRight(30, &moved));
    EXPECT_EQ(Describe(moved), "<rectangle (20, 0) - (30, 10)>");
    ASSERT_TRUE(QVCanvasRectangleSetLeft(5, &moved));
    EXPECT_EQ(Describe(moved), "<rectangle (5, 0) - (15, 10)>");
    ASSERT_TRUE(QVCanvasRectangleSetBottom(4, &moved));
    EXPECT_EQ(Describe(moved), "<rectangle (5, -6) - (15, 4)>");
    // The old value is never changed.
    EXPECT_EQ(Describe(original), "<rectangle (0, 0) - (10, 10)>");
    QVValueRelease(moved);
}

TEST(CanvasValues, EqualValuesAreOneInternedInstance)
{
    QVAutoValueRef first, second, other;
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(1, 2, 3, 4, first.Out()));
    ASSERT_TRUE(QVCanvasRectangleMakeWithList(NumberList({ 1, 2, 3, 4 }), second.Out()));
    // Compares references, not contents: both ways of making the rectangle must lead to the same
    // instance.
    EXPECT_EQ(first.Get(), second.Get());

    QVAutoValueRef p1, p2;
    ASSERT_TRUE(QVCanvasPointMake(1, 2, p1.Out()));
    ASSERT_TRUE(QVCanvasPointMake(1, 3, p2.Out()));
    EXPECT_NE(p1.Get(), p2.Get());
    EXPECT_FALSE(QVValueIsEqualTo(p1, p2));

    QVAutoValueRef identity;
    // The identity's numbers give the shared constant itself, so a comparison of references is
    // enough to recognise it.
    ASSERT_TRUE(QVCanvasTransformMakeWithMatrixValues(1, 0, 0, 1, 0, 0, identity.Out()));
    EXPECT_EQ(identity.Get(), QVCanvasIdentityTransform());
}

TEST(CanvasColor, ThreeNumbersAreOpaqueAndComponentsAreNotChecked)
{
    QVAutoValueRef red;
    // Without a fourth number alpha is 1, and the description leaves out an alpha of 1.
    ASSERT_TRUE(QVCanvasColorMakeWithList(NumberList({ 1, 0, 0 }), red.Out()));
    EXPECT_EQ(QVCanvasColorGetAlpha(red), 1);
    EXPECT_EQ(Describe(red), "<color: 1, 0, 0>");

    QVAutoValueRef translucent;
    ASSERT_TRUE(QVCanvasColorMakeWithList(NumberList({ 1, 0, 0, 0.5 }), translucent.Out()));
    EXPECT_EQ(Describe(translucent), "<color: 1, 0, 0, 0.5>");

    QVAutoValueRef outside;
    // Components outside 0 to 1 are kept as given, neither clamped nor refused, although the
    // message for a bad list names that range.
    ASSERT_TRUE(QVCanvasColorMakeWithList(NumberList({ 2, -1, 0 }), outside.Out()));
    EXPECT_EQ(QVCanvasColorGetRed(outside), 2);
    EXPECT_EQ(QVCanvasColorGetGreen(outside), -1);

    // Setting a component to its own value keeps the caller's reference.
    QVValueRef color = QVValueRetain(red.Get());
    ASSERT_TRUE(QVCanvasColorSetRed(1, &color));
    EXPECT_EQ(color, red.Get());
    // A changed component leads to the interned colour with those components, here the one made
    // from a list above. 0.5 is exact in both float and double, so the two routes agree bit for
    // bit.
    ASSERT_TRUE(QVCanvasColorSetAlpha(0.5f, &color));
    EXPECT_EQ(color, translucent.Get());
    QVValueRelease(color);
}

// One row for the length check of a list reader. The makers share a signature, so rectangles,
// points, colours and transforms fit in one table.
struct ListCase {
    const char* what;
    bool (*make)(QVProperListRef, QVValueRef*);
    std::vector<double> numbers;
    const char* message; // null: accepted
};

// A list of one is right for a scale but wrong for a translation, so each operation has to bring
// its own accepted lengths and its own message.
TEST(CanvasValues, ListsOfTheWrongLengthFailWithTheirOperationsError)
{
    const ListCase kCases[] = {
        { "rectangle of 3", QVCanvasRectangleMakeWithList, { 1, 2, 3 },
            "Rectangle parameter must be a list of 4 numbers." },
        { "point of 3", QVCanvasPointMakeWithList, { 1, 2, 3 },
            "Point parameter must be a list of 2 numbers." },
        { "colour of 2", QVCanvasColorMakeWithList, { 1, 2 },
            "Color parameter must be a list of 3 or 4 numbers between 0 and 1." },
        { "colour of 5", QVCanvasColorMakeWithList, { 1, 2, 3, 4, 5 },
            "Color parameter must be a list of 3 or 4 numbers between 0 and 1." },
        { "scale of 1", QVCanvasTransformMakeScaleWithList, { 2 }, nullptr },
        { "scale of 3", QVCanvasTransformMakeScaleWithList, { 1, 2, 3 },
            "Scale parameter must be a list of 1 or 2 numbers." },
        { "scale of 0", QVCanvasTransformMakeScaleWithList, {},
            "Scale parameter must be a list of 1 or 2 numbers." },
        { "translation of 1", QVCanvasTransformMakeTranslationWithList, { 1 },
            "Translation parameter must be a list of 2 numbers." },
        { "skew of 3", QVCanvasTransformMakeSkewWithList, { 1, 2, 3 },
            "Skew parameter must be a list of 2 numbers." },
        { "matrix of 5", QVCanvasTransformMakeWithMatrixAsList, { 1, 2, 3, 4, 5 },
            "transform matrix parameter must be a list of 6 numbers." },
    };
    for (const ListCase& c : kCases) {
        QVProperListRef list = nullptr;
        std::vector<QVValueRef> values;
        // The references made here belong to the test, which releases them itself after the list.
        for (double number : c.numbers) {
            QVNumberRef value = nullptr;
            QVNumberCreateWithReal(number, &value);
            values.push_back(value);
        }
        ASSERT_TRUE(QVProperListCreate(values.data(), uint32_t(values.size()), &list));
        // Starts as null so that the check below can tell that a failed maker wrote nothing.
        QVValueRef made = nullptr;
        bool ok = c.make(list, &made);
        // The null message doubles as the expected outcome, so one comparison covers accepted and
        // refused rows.
        EXPECT_EQ(ok, c.message == nullptr) << c.what;
        if (c.message != nullptr) {
            EXPECT_EQ(made, nullptr) << c.what;
            EXPECT_EQ(CatchError().message, c.message) << c.what;
        }
        QVValueRelease(made);
        QVValueRelease(list);
        for (QVValueRef value : values)
            QVValueRelease(value);
    }
}

TEST(CanvasValues, ListElementsMustBeNumbersOrForeignNumbers)
{
    // A string among the numbers fails.
    QVAutoValue<QVNumberRef> one;
    ASSERT_TRUE(QVNumberCreateWithInteger(1, one.Out()));
    QVAutoString text = Text("2");
    QVAutoValueRef point;
    // The text reads as a number, yet no conversion is tried. The error is the one for a wrong
    // length, so callers cannot tell the two causes apart by message.
    EXPECT_FALSE(QVCanvasPointMakeWithList(ValueList({ one.Get(), text.Get() }), point.Out()));
    EXPECT_EQ(CatchError().message, "Point parameter must be a list of 2 numbers.");

    // A foreign double reads as its number.
    double contents = 7.5;
    QVForeignValueRef foreign = nullptr;
    // The foreign value is built from the address of its contents, which must match the type: a
    // double here, a pointer further down.
    ASSERT_TRUE(QVForeignValueCreate(QVForeignDoubleTypeInfo(), &contents, &foreign));
    ASSERT_TRUE(QVCanvasPointMakeWithList(ValueList({ one.Get(), foreign }), point.Out()));
    // 7.5 is exact as a float, so the narrowing from double loses nothing and plain equality
    // holds.
    EXPECT_EQ(QVCanvasPointGetY(point), 7.5f);
    QVValueRelease(foreign);

    // A foreign pointer is no number.
    void* pointer = nullptr;
    ASSERT_TRUE(QVForeignValueCreate(QVForeignPointerTypeInfo(), &pointer, &foreign));
    EXPECT_FALSE(QVCanvasPointMakeWithList(ValueList({ one.Get(), foreign }), point.Out()));
    EXPECT_EQ(CatchError().message, "Point parameter must be a list of 2 numbers.");
    QVValueRelease(foreign);
}

TEST(CanvasTransform, DecompositionReadsBackItsComponents)
{
    QVAutoValueRef rotation;
    ASSERT_TRUE(QVCanvasTransformMakeRotation(90, rotation.Out()));
    float degrees = 0;
    ASSERT_TRUE(QVCanvasTransformGetRotation(rotation, &degrees));
    // Angles are in degrees. They come back through floating-point trigonometry, hence the
    // tolerance.
    EXPECT_NEAR(degrees, 90, 1e-4);

    // A vertical skew folds into the rotation and the scale.
    QVAutoValueRef skew;
    ASSERT_TRUE(QVCanvasTransformMakeSkew(0.5f, 0.25f, skew.Out()));
    QVAutoProperList parts;
    ASSERT_TRUE(QVCanvasTransformGetSkewAsList(skew, parts.Out()));
    std::vector<double> skews = Reals(parts);
    ASSERT_EQ(skews.size(), 2u);
    EXPECT_NEAR(skews[1], 0, 1e-6);
    EXPECT_NE(skews[0], 0);

    // scale then translation read back exactly.
    QVValueRef t = nullptr;
    ASSERT_TRUE(QVCanvasTransformMakeScale(2, 3, &t));
    // The setter replaces the translation instead of adding a step in the scaled space: the result
    // is 5 and -6, not 5 * 2 and -6 * 3.
    ASSERT_TRUE(QVCanvasTransformSetTranslationAsList(NumberList({ 5, -6 }), &t));
    QVGAffineTransform m = Matrix(t);
    EXPECT_FLOAT_EQ(m.a, 2);
    EXPECT_FLOAT_EQ(m.d, 3);
    EXPECT_FLOAT_EQ(m.tx, 5);
    EXPECT_FLOAT_EQ(m.ty, -6);
    ASSERT_TRUE(QVCanvasTransformGetScaleAsList(t, parts.Out()));
    EXPECT_EQ(Reals(parts), (std::vector<double> { 2, 3 }));
    // Rotating keeps the scale and the translation.
    ASSERT_TRUE(QVCanvasTransformSetRotation(30, &t));
    // The setter takes the transform apart, changes the angle and builds it again, so rotation and
    // scale are compared with a tolerance while the translation must come back exactly.
    ASSERT_TRUE(QVCanvasTransformGetRotation(t, &degrees));
    EXPECT_NEAR(degrees, 30, 1e-4);
    ASSERT_TRUE(QVCanvasTransformGetScaleAsList(t, parts.Out()));
    std::vector<double> scale = Reals(parts);
    EXPECT_NEAR(scale[0], 2, 1e-5);
    EXPECT_NEAR(scale[1], 3, 1e-5);
    ASSERT_TRUE(QVCanvasTransformGetTranslationAsList(t, parts.Out()));
    EXPECT_EQ(Reals(parts), (std::vector<double> { 5, -6 }));
    QVValueRelease(t);
}

TEST(CanvasTransform, AnAxisScaledToNothingCannotBeDecomposed)
{
    QVValueRef flat = nullptr;
    // A zero x scale makes the determinant 0 * 1 = 0, so no angle or skew can be recovered from
    // the matrix.
    ASSERT_TRUE(QVCanvasTransformMakeScale(0, 1, &flat));
    QVValueRef before = flat;
    QVAutoProperList parts;
    EXPECT_FALSE(QVCanvasTransformGetScaleAsList(flat, parts.Out()));
    EXPECT_EQ(CatchError().message, "Unable to decompose transform matrix.");
    // The setter fails on the decomposition before it reads its list.
    EXPECT_FALSE(QVCanvasTransformSetSkewAsList(NumberList({ 1 }), &flat));
    // A list of one is wrong for a skew as well, so getting this message and not the skew's shows
    // which check comes first.
    EXPECT_EQ(CatchError().message, "Unable to decompose transform matrix.");
    EXPECT_EQ(flat, before);
    QVValueRelease(flat);
}

TEST(CanvasTransform, InPlaceStepsApplyInTheTransformsOwnSpace)
{
    QVValueRef t = nullptr;
    ASSERT_TRUE(QVCanvasTransformMakeIdentity(&t));
    // After a turn by 90 degrees the transform's own x axis points along the outer y axis, so
    // moving by (10, 0) takes the origin to (0, 10). A step in the outer space would give (10, 0).
    ASSERT_TRUE(QVCanvasTransformRotate(&t, 90));
    ASSERT_TRUE(QVCanvasTransformTranslate(&t, 10, 0));
    QVGPoint origin = QVGPointApplyAffineTransform({ 0, 0 }, Matrix(t));
    EXPECT_NEAR(origin.x, 0, 1e-5);
    EXPECT_NEAR(origin.y, 10, 1e-5);

    // Multiply applies its second operand first.
    QVAutoValueRef scale, move, product;
    ASSERT_TRUE(QVCanvasTransformMakeScale(2, 2, scale.Out()));
    ASSERT_TRUE(QVCanvasTransformMakeTranslation(1, 0, move.Out()));
    ASSERT_TRUE(QVCanvasTransformMultiply(scale, move, product.Out()));
    // The move runs first and is then scaled: x becomes 2 * (x + 1), so tx is 2. The opposite
    // order would give 1.
    EXPECT_FLOAT_EQ(Matrix(product).tx, 2);
    QVAutoValueRef inverse;
    ASSERT_TRUE(QVCanvasTransformGetInverse(product, inverse.Out()));
    // The inverse is x / 2 - 1, which takes 2 back to 0.
    QVGPoint back = QVGPointApplyAffineTransform({ 2, 0 }, Matrix(inverse));
    EXPECT_FLOAT_EQ(back.x, 0);

    // A bad list leaves the in-out transform as it was.
    QVValueRef before = t;
    EXPECT_FALSE(QVCanvasTransformScaleWithList(&t, NumberList({ 1, 2, 3 })));
    EXPECT_EQ(CatchError().message, "Scale parameter must be a list of 1 or 2 numbers.");
    EXPECT_EQ(t, before);
    QVValueRelease(t);

    QVAutoProperList matrix;
    ASSERT_TRUE(QVCanvasTransformGetMatrixAsList(product, matrix.Out()));
    // The list holds the matrix in the order a, b, c, d, tx, ty, the same order the maker takes
    // its values in.
    EXPECT_EQ(Reals(matrix), (std::vector<double> { 2, 0, 0, 2, 2, 0 }));
}

} // namespace
