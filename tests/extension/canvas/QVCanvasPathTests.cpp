// Canvas paths: the instruction grammar's strings against their text form
// or their failure's reason and position, the shapes, subpaths, bounds and
// the changes that keep the caller's path when they fail.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVError.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The text form of the path the instructions make, or the failure's message.
std::string Parsed(const char* instructions)
{
    QVAutoValueRef path;
    // A failure becomes text as well, so one string comparison covers both outcomes of a row. The
    // "error: " prefix keeps a message from passing for a text form, which is empty or starts with
    // M here.
    if (!QVCanvasPathMakeWithInstructionsAsString(Text(instructions), path.Out()))
        return "error: " + CatchError().message;
    QVAutoString text;
    if (!QVCanvasPathGetInstructionsAsString(path, text.Out())) return "no text form";
    return Utf8(text);
}

// Builds the string Parsed returns for a failure, prefix included: Failure(kNoNumber, 4) is error:
// Unable to parse path data: "Expected number value" at position 4.
std::string Failure(const char* reason, int position)
{
    return "error: Unable to parse path data: \"" + std::string(reason) + "\" at position "
        + std::to_string(position);
}

// Reported whenever the first instruction is not a move, so it also covers blank input, a leading
// number and an unknown first letter such as X.
const char* const kNoMove = "Path must begin with moveto command";
const char* const kNoLetter = "Path command character expected";
const char* const kNoNumber = "Expected number value";

struct GrammarCase {
    const char* input;
    std::string expected;
};

// The expected texts follow the writer's form: six decimals, a space between numbers unless the
// next one has a minus sign, and no letter when a command repeats. A drawing command after Z
// writes the implied move to the subpath's start.
TEST(CanvasPathGrammar, InstructionsGiveTheirPathOrTheReasonAndPosition)
{
    // Positions count from 1. Input that ends too early reports one past its end, so the eight
    // characters of "M0 0 L10" give 9. Separators after a number are passed before the position is
    // taken, but a space straight after a command letter is not: "M inf 0" reports 2, the space,
    // while "M0 0 1e999 0" reports 6, the digit. In "M 0x10 0" the 0 is read as a number and the x
    // at 4 fails.
    const GrammarCase kCases[] = {
        { "", "" },
        { "  ", Failure(kNoMove, 3) },
        { "L 1 2", Failure(kNoMove, 2) },
        { "1 2", Failure(kNoMove, 1) },
        // Numbers after a move are lines, absolute or relative as the move.
        { "M 10 20 30 40", "M10.000000 20.000000L30.000000 40.000000" },
        { "m 10 20 30 40", "M10.000000 20.000000L40.000000 60.000000" },
        { "M0,0 L10,0 Z 5 5", Failure(kNoLetter, 14) },
        { "M0 0 L10", Failure(kNoNumber, 9) },
        { "M0 0 1e999 0", Failure(kNoNumber, 6) },
        // The sign separates numbers; two commas do not.
        { "M1-2", "M1.000000-2.000000" },
        { "M1,,2", Failure(kNoNumber, 4) },
        // Only decimal forms are numbers.
        { "M inf 0", Failure(kNoNumber, 2) },
        { "M nan 0", Failure(kNoNumber, 2) },
        { "M 0x10 0", Failure(kNoNumber, 4) },
        { "M 1e39 0", Failure(kNoNumber, 2) },
        { "M .5 +1.e1", "M0.500000 10.000000" },
        { "M 1e 2", Failure(kNoNumber, 4) },
        { "M 1.5E-1 2", "M0.150000 2.000000" },
        // Horizontal and vertical lines keep the other coordinate.
        { "M 1 2 H 5 v 3 h -1", "M1.000000 2.000000L5.000000 2.000000 5.000000 5.000000 4.000000 5.000000" },
        // A smooth cubic reflects the last control point when it follows a
        // cubic, else it starts at the current point.
        { "M0 0 C 10 0 10 10 0 10 S -10 0 0 0",
            "M0.000000 0.000000C10.000000 0.000000 10.000000 10.000000 0.000000 10.000000"
            "-10.000000 10.000000-10.000000 0.000000 0.000000 0.000000" },
        { "M0 0 S 10 10 20 0",
            "M0.000000 0.000000C0.000000 0.000000 10.000000 10.000000 20.000000 0.000000" },
        { "M0 0 Q 5 5 10 0 T 20 0",
            "M0.000000 0.000000Q5.000000 5.000000 10.000000 0.000000 15.000000-5.000000 "
            "20.000000 0.000000" },
        { "M0 0 T 10 0", "M0.000000 0.000000Q0.000000 0.000000 10.000000 0.000000" },
        // After a close the current point is the subpath's start.
        { "M 5 5 l 1 0 z l 0 1", "M5.000000 5.000000L6.000000 5.000000ZM5.000000 5.000000L5.000000 6.000000" },
        { "M 0 0 A 5 5 0 0 1", Failure(kNoNumber, 18) },
        { "X", Failure(kNoMove, 1) },
    };
    // EXPECT lets the remaining rows run after a mismatch, and the quotes make empty and blank
    // inputs visible in the message.
    for (const GrammarCase& c : kCases)
        EXPECT_EQ(Parsed(c.input), c.expected) << "'" << c.input << "'";
}

TEST(CanvasPathGrammar, NumbersReadInTheCLocaleWhateverTheProcesss)
{
    // A null locale only queries the current setting. The result is copied because a later
    // setlocale call may overwrite the string it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous != nullptr ? previous : "C";
    // The second name is tried only if the first is not installed. A failed setlocale changes
    // nothing, so the skip has no locale to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr
        && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma to switch to";
    // The comma separates numbers; it is never a decimal point.
    QVAutoValueRef path, expected;
    // The result is kept and asserted after the locale is restored, because a failing ASSERT
    // leaves the function at once and would leave the whole process in the comma locale. Read
    // properly, the input holds 1, 5, 2 and 3; with a decimal comma it would hold 1.5, 2 and a
    // lone 3.
    bool parsed = QVCanvasPathMakeWithInstructionsAsString(Text("M 1,5 2 3"), path.Out());
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(parsed);
    // The L spells out the line that the extra pair after a move stands for, so both inputs must
    // give equal paths.
    ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(Text("M 1 5 L 2 3"), expected.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(path, expected));
}

TEST(CanvasPathGrammar, TheTextFormParsesToAnEqualPath)
{
    // Arcs come back as curves whose points the text form rounds, so the
    // path they parse to writes the same text rather than equal bits.
    const struct {
        const char* input;
        // True where the coordinates survive six decimals unchanged, as the whole numbers in these
        // rows do.
        bool exact;
    } kInputs[] = { { "M0 0 L10 0 L10 10 Z", true },
        { "m 1 1 c 1 2 3 4 5 6 q 1 1 2 2 z m 3 3 l 1 1", true }, { "M -1 -2 -3 -4", true },
        { "M 0 0 A 10 5 30 1 0 20 20", false } };
    for (const auto& c : kInputs) {
        QVAutoValueRef path, again;
        ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(Text(c.input), path.Out())) << c.input;
        QVAutoString text, text_again;
        ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(path, text.Out()));
        ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(text, again.Out())) << Utf8(text);
        ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(again, text_again.Out()));
        EXPECT_EQ(Utf8(text), Utf8(text_again)) << c.input;
        // Equal paths are one interned instance, so the exact rows can compare the references
        // themselves as well as the hashes.
        if (c.exact) {
            EXPECT_EQ(path.Get(), again.Get()) << c.input;
            EXPECT_EQ(QVValueHash(path), QVValueHash(again)) << c.input;
        }
    }
}

TEST(CanvasPath, ShapesWriteTheirCommands)
{
    QVAutoValueRef rect, path;
    ASSERT_TRUE(QVCanvasRectangleMakeWithLTRB(0, 0, 10, 10, rect.Out()));
    ASSERT_TRUE(QVCanvasPathMakeWithRectangle(rect, path.Out()));
    QVAutoString text;
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(path, text.Out()));
    // Searching backwards from index 0 can match only at the start, so this checks the prefix: the
    // first corner and the first edge. The rest of the rectangle's text is left open.
    EXPECT_EQ(Utf8(text).rfind("M0.000000 0.000000L10.000000 0.000000", 0), 0u) << Utf8(text);

    QVAutoValueRef a, b, c, triangle;
    ASSERT_TRUE(QVCanvasPointMake(0, 0, a.Out()));
    ASSERT_TRUE(QVCanvasPointMake(10, 0, b.Out()));
    ASSERT_TRUE(QVCanvasPointMake(0, 10, c.Out()));
    // The first argument closes the path, which gives the Z at the end. The two lines share one L.
    ASSERT_TRUE(QVCanvasPathMakeWithPoints(true, ValueList({ a.Get(), b.Get(), c.Get() }),
        triangle.Out()));
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(triangle, text.Out()));
    EXPECT_EQ(Utf8(text), "M0.000000 0.000000L10.000000 0.000000 0.000000 10.000000Z");

    QVAutoValue<QVNumberRef> number;
    ASSERT_TRUE(QVNumberCreateWithInteger(3, number.Out()));
    // The first element is a valid point, so the failure shows that later elements are checked
    // too.
    EXPECT_FALSE(QVCanvasPathMakeWithPoints(false, ValueList({ a.Get(), number.Get() }),
        triangle.Out()));
    EXPECT_EQ(CatchError().message, "Invalid value in list of points.");

    QVAutoValueRef point;
    ASSERT_TRUE(QVCanvasPointMake(-1, 2, point.Out()));
    // MoveTo takes the path in and out through one pointer and may put a new value there, so this
    // is a plain reference that is released by hand at the end.
    QVValueRef moved = nullptr;
    ASSERT_TRUE(QVCanvasPathMakeEmpty(&moved));
    ASSERT_TRUE(QVCanvasPathMoveTo(point, &moved));
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(moved, text.Out()));
    EXPECT_EQ(Utf8(text), "M-1.000000 2.000000");
    QVValueRelease(moved);

    QVAutoValueRef circle;
    // One radius where two are needed: unlike a scale list, a radii list of one is not used for
    // both axes.
    EXPECT_FALSE(QVCanvasPathMakeWithEllipseWithRadiiAsList(a, NumberList({ 1 }), circle.Out()));
    EXPECT_EQ(CatchError().message, "Radii parameter must be a list of 2 numbers.");
}

TEST(CanvasPath, SubpathsAndBounds)
{
    QVAutoValueRef path, sub, expected, none;
    ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(Text("M0 0 L1 1 M5 5 L6 6"), path.Out()));
    // Subpaths count from 0, so index 1 is the second one, starting at M5 5.
    ASSERT_TRUE(QVCanvasPathGetSubpath(1, path, sub.Out()));
    ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(Text("M5 5 L6 6"), expected.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(sub, expected));
    // An index past the last subpath is no error: the call succeeds and gives the empty path.
    ASSERT_TRUE(QVCanvasPathGetSubpath(7, path, none.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(none, QVCanvasEmptyPath()));

    QVAutoValueRef bounds;
    ASSERT_TRUE(QVCanvasPathGetBoundingBox(path, bounds.Out()));
    EXPECT_EQ(Describe(bounds), "<rectangle (0, 0) - (6, 6)>");
    // The empty path has bounds as well, a rectangle of no size at the origin, so callers get a
    // value and not a failure.
    ASSERT_TRUE(QVCanvasPathGetBoundingBox(QVCanvasEmptyPath(), bounds.Out()));
    EXPECT_EQ(Describe(bounds), "<rectangle (0, 0) - (0, 0)>");
}

TEST(CanvasPath, ChangesMakeNewValuesAndListErrorsKeepTheOld)
{
    QVAutoValueRef original;
    ASSERT_TRUE(QVCanvasPathMakeWithInstructionsAsString(Text("M0 0 L10 0"), original.Out()));
    // The second reference makes both names share one value, so a change made in place would show
    // up in original below.
    QVValueRef path = QVValueRetain(original.Get());
    ASSERT_TRUE(QVCanvasPathTranslate(&path, 1, 2));
    // A scale list of one number applies to both axes. After the translation by (1, 2), the point
    // (10, 0) is (11, 2) and then (22, 4).
    ASSERT_TRUE(QVCanvasPathScaleWithList(&path, NumberList({ 2 })));
    QVAutoString text;
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(path, text.Out()));
    EXPECT_EQ(Utf8(text), "M2.000000 4.000000L22.000000 4.000000");
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(original, text.Out()));
    EXPECT_EQ(Utf8(text), "M0.000000 0.000000L10.000000 0.000000");

    // Borrowed for the comparison only. The failed call must leave both the pointer and the
    // reference it holds with the caller.
    QVValueRef before = path;
    EXPECT_FALSE(QVCanvasPathTranslateWithList(&path, NumberList({ 1, 2, 3 })));
    EXPECT_EQ(CatchError().message, "Translation parameter must be a list of 2 numbers.");
    EXPECT_EQ(path, before);

    // The added path keeps its own move and so starts a second subpath. Closing then affects that
    // last subpath alone, which is why the text has a single Z, at its end.
    ASSERT_TRUE(QVCanvasPathAddPath(original, &path));
    ASSERT_TRUE(QVCanvasPathClosePath(&path));
    ASSERT_TRUE(QVCanvasPathGetInstructionsAsString(path, text.Out()));
    EXPECT_EQ(Utf8(text),
        "M2.000000 4.000000L22.000000 4.000000M0.000000 0.000000L10.000000 0.000000Z");
    QVValueRelease(path);
}

} // namespace
