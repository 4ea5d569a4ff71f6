// Tests of the parse and execution error lists: line formats, hints, the
// first position, the cap, freezing and silence during speculative parses.

#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVControl.h"
#include "QVEngineGlobals.h"
#include "QVObjectHandle.h"

#include "QVFoundationTesting.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <string>

namespace {

// Drives the two shared lists behind QVParseErrors() and QVExecutionErrors() and compares their
// whole text, so a stray line or separator fails a test. Additions made through the Add calls
// become "code,line,column" lines with an optional hint and feed the count and first position,
// whereas AppendText and SetText change only the text. Because the lists are shared, the tests
// expect them empty at the start, and some clear them midway. Clearing the execution list also
// drops the error object and the failing handler kept beside it.
class QVScriptErrorListTest : public ScriptTest { };

// A missing hint and an empty one both leave out the fourth field with its comma. A hint is cut at
// its first line break, because a line break separates errors. The number 4000000000 exceeds the
// signed 32-bit range and must still print as positive.
TEST_F(QVScriptErrorListTest, LinesWithAndWithoutHint)
{
    QVScriptErrorList& list = QVParseErrors();
    list.AddAt(168, 12, 5, QVSTR("mouseUp"));
    list.AddAt(168, 12, 5);
    list.AddAt(168, 12, 5, kQVEmptyString);
    list.AddAtWithNumber(242, 3, 1, 4000000000u);
    list.AddAtWithCString(69, 7, 2, "line one\nline two");
    EXPECT_EQ(ParseErrorText(),
        "168,12,5,mouseUp\n168,12,5\n168,12,5\n242,3,1,4000000000\n69,7,2,line one");
    EXPECT_EQ(list.GetCount(), 5);
}

// Numbers, booleans and names are written as text, while nullptr and the null value both count as
// no hint.
TEST_F(QVScriptErrorListTest, ValueHintsTakeTheirText)
{
    QVScriptErrorList& list = QVExecutionErrors();
    QVNumberRef integer = nullptr;
    QVNumberRef real = nullptr;
    ASSERT_TRUE(QVNumberCreateWithInteger(5, &integer));
    ASSERT_TRUE(QVNumberCreateWithReal(2.5, &real));
    list.Add(1, 1, 1, integer);
    list.Add(2, 1, 1, real);
    list.Add(3, 1, 1, kQVTrue);
    list.Add(4, 1, 1, QVNAME("name"));
    list.Add(5, 1, 1, nullptr);
    list.Add(6, 1, 1, kQVNull);
    EXPECT_EQ(ExecutionErrorText(), "1,1,1,5\n2,1,1,2.5\n3,1,1,true\n4,1,1,name\n5,1,1\n6,1,1");
    QVValueRelease(integer);
    QVValueRelease(real);
}

TEST_F(QVScriptErrorListTest, FirstPositionIsTheFirstErrorAwayFromLineZero)
{
    QVScriptErrorList& list = QVParseErrors();
    // Starting from 9 shows that the call writes 0 even when the list is empty, rather than
    // leaving the variables alone.
    uint16_t line = 9;
    uint16_t column = 9;
    list.GetFirstPosition(&line, &column);
    EXPECT_EQ(line, 0);
    list.AddAt(100, 0, 4);
    list.GetFirstPosition(&line, &column);
    EXPECT_EQ(line, 0);
    list.AddAt(101, 3, 7);
    list.AddAt(102, 5, 1);
    list.GetFirstPosition(&line, &column);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 7);
    list.Clear();
    list.GetFirstPosition(&line, &column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
}

TEST_F(QVScriptErrorListTest, HoldsAtMost1025Lines)
{
    QVScriptErrorList& list = QVParseErrors();
    // Compared as a difference below, so the test does not depend on where the counter stands.
    uint32_t additions = list.GetAdditionCount();
    for (int index = 0; index < 1025; index++)
        list.AddAt(117, 1, 1);
    EXPECT_EQ(list.GetCount(), 1025);
    std::string full = ParseErrorText();
    list.AddAt(118, 2, 2, QVSTR("more"));
    EXPECT_EQ(list.GetCount(), 1025);
    EXPECT_EQ(ParseErrorText(), full);
    // Each line is "117,1,1", seven characters, plus a line break, except that the last has none:
    // 1025 * 8 - 1 = 8199.
    EXPECT_EQ(full.size(), 1025u * 8 - 1);
    // A dropped line still counts as reported.
    EXPECT_EQ(list.GetAdditionCount() - additions, 1026u);
}

// Two nested guards silence both lists, including plain text lines, and once both have ended
// additions are recorded again. Nothing held back is added afterwards.
TEST_F(QVScriptErrorListTest, SpeculativeParsesLeaveNoTrace)
{
    {
        QVSpeculativeParse outer;
        QVSpeculativeParse inner;
        QVParseErrors().AddAt(117, 1, 1);
        QVExecutionErrors().AddAt(219, 1, 1);
        QVParseErrors().AppendText(QVSTR("text"));
    }
    EXPECT_EQ(QVParseErrors().GetCount(), 0);
    EXPECT_EQ(QVExecutionErrors().GetCount(), 0);
    EXPECT_EQ(ParseErrorText(), "");
    QVParseErrors().AddAt(117, 1, 1);
    EXPECT_EQ(ParseErrorText(), "117,1,1");
}

TEST_F(QVScriptErrorListTest, FrozenTextIgnoresAdditionsUntilCleared)
{
    QVScriptErrorList& list = QVExecutionErrors();
    list.AddAt(219, 4, 2);
    // The second argument freezes the list. The given text replaces the line added above, and
    // later additions leave it unchanged.
    list.SetText(QVSTR("thrown\ntext"), true);
    EXPECT_TRUE(list.IsFrozen());
    list.AddAt(241, 5, 1);
    EXPECT_EQ(ExecutionErrorText(), "thrown\ntext");
    // The count and the first position stay those of the lines added before.
    EXPECT_EQ(list.GetCount(), 1);
    uint16_t line = 0;
    uint16_t column = 0;
    list.GetFirstPosition(&line, &column);
    EXPECT_EQ(line, 4);
    list.Clear();
    EXPECT_FALSE(list.IsFrozen());
    list.AddAt(241, 5, 1);
    EXPECT_EQ(ExecutionErrorText(), "241,5,1");
}

// Text lines take their place in order among the errors but are not counted, so three lines give a
// count of 1.
TEST_F(QVScriptErrorListTest, AppendTextAddsALineWithoutCode)
{
    QVScriptErrorList& list = QVParseErrors();
    list.AppendText(QVSTR("first"));
    list.AddAt(117, 1, 1);
    list.AppendText(QVSTR("last"));
    EXPECT_EQ(ParseErrorText(), "first\n117,1,1\nlast");
    EXPECT_EQ(list.GetCount(), 1);
}

// Clearing the parse list must leave the error object alone; only the execution list owns that
// state.
TEST_F(QVScriptErrorListTest, ClearingTheExecutionListForgetsTheErrorObject)
{
    // The handle is weak: it needs a real object with its proxy cell.
    QVControl object;
    QVErrorObject.SetObject(&object);
    QVParseErrors().Clear();
    EXPECT_TRUE(QVErrorObject.IsValid());
    QVExecutionErrors().Clear();
    EXPECT_FALSE(QVErrorObject.IsValid());
}

// A list cleared once and then cleared again with nothing added has nothing
// to do; whatever reached it in between, the next clear forgets.
TEST_F(QVScriptErrorListTest, AClearAfterAClearStillForgetsWhatCameBetween)
{
    // Declared outside the loop so that it outlives the handles that the cases point at it.
    QVControl object;
    const struct {
        const char* what;
        void (*reach)(QVScriptErrorList& list, QVObject& object);
    } kCases[] = {
        { "a line", [](QVScriptErrorList& list, QVObject&) { list.AddAt(219, 4, 2); } },
        { "a text line", [](QVScriptErrorList& list, QVObject&) { list.AppendText(QVSTR("x")); } },
        { "a frozen text",
            [](QVScriptErrorList& list, QVObject&) { list.SetText(QVSTR("thrown"), true); } },
        { "the error object",
            [](QVScriptErrorList&, QVObject& holder) { QVErrorObject.SetObject(&holder); } },
        { "the failing handler",
            [](QVScriptErrorList&, QVObject& holder) {
                QVExecutionErrorsNoteFailingHandler(QVNAME("mouseUp"), &holder);
            } },
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        QVScriptErrorList& list = QVExecutionErrors();
        list.Clear();
        // The second clear finds nothing to do. Each kind of change below must end that state, or
        // the clear after it would be skipped and leave something behind.
        list.Clear();
        entry.reach(list, object);
        list.Clear();
        EXPECT_EQ(ExecutionErrorText(), "");
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetFirstCode(), 0u);
        EXPECT_FALSE(list.IsFrozen());
        EXPECT_FALSE(QVErrorObject.IsValid());
        EXPECT_EQ(QVExecutionErrorsGetFailingHandler(), nullptr);
        // Adding once more shows that the list accepts lines again, which the frozen case would
        // prevent if the freeze had survived.
        list.AddAt(241, 5, 1);
        EXPECT_EQ(ExecutionErrorText(), "241,5,1");
        list.Clear();
    }
}

// The column is that of the token before the current one, or 1 when that
// would not be positive; the hint is the current token.
TEST_F(QVScriptErrorListTest, AddAtPointReportsTheTokenBeforeTheCurrentOne)
{
    // "put" starts at column 1 and "alpha" at column 7. The first report has no earlier token and
    // falls back to 1, the second gives the column of "put", and the third that of "alpha". After
    // Backup the column stays 7 but there is no hint.
    TestString text("put   alpha beta");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    QVParseErrors().AddAtPoint(1, point);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    QVParseErrors().AddAtPoint(2, point);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    QVParseErrors().AddAtPoint(3, point);
    point.Backup();
    QVParseErrors().AddAtPoint(4, point);
    EXPECT_EQ(ParseErrorText(), "1,1,1,put\n2,1,1,alpha\n3,1,7,beta\n4,1,7");
}

TEST_F(QVScriptErrorListTest, RunningOutOfMemoryLeavesTheListAsItWas)
{
    QVScriptErrorList& list = QVParseErrors();
    list.AddAt(117, 1, 1);
    std::string before = ParseErrorText();
    // Created before the loop so that making the hint cannot use up the allocation meant to fail
    // inside AddAt.
    QVStringRef hint = QVSTR("hint");
    for (uint64_t nth = 1; nth <= 4; nth++) {
        QVMemoryTestFailAllocation(nth);
        list.AddAt(118, 2, 3, hint);
        bool failed = QVMemoryTestAllocationFailed();
        // Turned off before the checks, so that allocations they make are not refused.
        QVMemoryTestFailAllocation(0);
        // When nothing failed, the add needed fewer than nth allocations and its line is in the
        // list, so the comparison with the old text no longer applies.
        if (!failed) break;
        EXPECT_EQ(ParseErrorText(), before) << "failing allocation " << nth;
        EXPECT_EQ(list.GetCount(), 1) << "failing allocation " << nth;
    }
}

} // namespace
