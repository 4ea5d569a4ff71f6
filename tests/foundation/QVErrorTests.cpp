// Tests of errors: the pending error, message templates, error creation from
// key and value lists, backtraces, the out-of-memory error and system errors.

#include "QVArray.h"
#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"
#include "QVValueInternal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Tests the error machinery around one pending error: throwing stores an error with its own
// reference, catching hands that reference to the caller, and resetting drops it. String and
// GenericError build the inputs, while Text and CaughtMessage turn results into comparable C++
// strings. Further tests cover template expansion, creation from key and value lists, backtrace
// frames and system error codes. The memory tests make chosen allocations fail and expect the
// out-of-memory error to be pending instead. Because the pending error outlives a call, tests that
// depend on a clean start reset it first.
std::string Text(QVStringRef string)
{
    std::string text;
    uint32_t length = QVStringGetLength(string);
    for (uint32_t i = 0; i < length; ++i)
        text += char(QVStringGetNativeCharAtIndex(string, i));
    return text;
}

QVStringRef String(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// The key and value list ends with a null key. The reason can be released right after creation,
// since the error keeps its own reference to it.
QVErrorRef GenericError(const char* reason)
{
    QVStringRef text = String(reason);
    QVErrorRef error = nullptr;
    EXPECT_TRUE(QVErrorCreateS(&error, kQVGenericErrorTypeInfo, "reason", text, nullptr));
    QVValueRelease(text);
    return error;
}

// Catches the pending error and returns its message.
std::string CaughtMessage()
{
    QVErrorRef error;
    if (!QVErrorCatch(&error))
        return "<nothing pending>";
    // The message is copied into a std::string before the release, because it belongs to the error
    // and may go away with it.
    std::string message = Text(QVErrorGetMessage(error));
    QVValueRelease(error);
    return message;
}

} // namespace

TEST(QVError, LaterThrowReplacesAndReleasesEarlierError)
{
    QVErrorRef first = GenericError("first");
    QVErrorRef second = GenericError("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Throwing returns false, which lets a failing function throw and report failure in one return
    // statement. The count of 2 below is the test's reference plus the pending one.
    EXPECT_FALSE(QVErrorThrow(first));
    EXPECT_EQ(QVValueGetRetainCount(first), 2u);
    EXPECT_FALSE(QVErrorThrow(second));
    EXPECT_EQ(QVValueGetRetainCount(first), 1u) << "the replaced error keeps no pending reference";
    EXPECT_EQ(QVErrorPeek(), second);

    QVErrorRef caught;
    // Catching moves the pending reference to the caller without adding one. The test therefore
    // releases this object twice, once as caught and once as second.
    ASSERT_TRUE(QVErrorCatch(&caught));
    EXPECT_EQ(caught, second);
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(caught);
    QVValueRelease(first);
    QVValueRelease(second);
}

TEST(QVError, RethrowingThePendingErrorKeepsIt)
{
    QVErrorRef error = GenericError("again");
    QVErrorThrow(error);
    // The thrown error is also the one being replaced. Its count must remain 2: a missed release
    // would leave 3, and releasing without retaining would leave 1.
    QVErrorThrow(QVErrorPeek());
    EXPECT_EQ(QVErrorPeek(), error);
    EXPECT_EQ(QVValueGetRetainCount(error), 2u);
    QVErrorReset();
    EXPECT_EQ(QVValueGetRetainCount(error), 1u);
    QVValueRelease(error);
}

TEST(QVError, CatchWithNothingPendingLeavesOutParameter)
{
    QVErrorReset();
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(QVErrorPeek(), nullptr);
    // The made-up address is only compared and never dereferenced; it shows that a failed catch
    // does not write to its argument.
    QVErrorRef untouched = reinterpret_cast<QVErrorRef>(0x1234);
    EXPECT_FALSE(QVErrorCatch(&untouched));
    EXPECT_EQ(untouched, reinterpret_cast<QVErrorRef>(0x1234));
}

TEST(QVError, OutOfMemoryIsPreallocatedAndNeedsNoMemory)
{
    QVErrorReset();
    // The next allocation would fail: the throw must not make one.
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVErrorThrowOutOfMemory());
    // The armed failure is still unused, which proves that the throw made no allocation at all.
    EXPECT_FALSE(QVMemoryTestAllocationFailed());
    QVMemoryTestFailAllocation(0);

    QVErrorRef first;
    ASSERT_TRUE(QVErrorCatch(&first));
    EXPECT_EQ(Text(QVErrorGetMessage(first)), "out of memory");
    // The preallocated error carries no information array and no backtrace frames.
    EXPECT_EQ(QVErrorGetInfo(first), nullptr);
    EXPECT_EQ(QVErrorGetDepth(first), 0u);
    EXPECT_EQ(Text(QVNameGetString(QVErrorGetDomain(first))), "runtime");
    EXPECT_TRUE(QVValueIsEqualTo(QVValueGetTypeInfo(first), kQVOutOfMemoryErrorTypeInfo));

    QVErrorThrowOutOfMemory();
    QVErrorRef second;
    ASSERT_TRUE(QVErrorCatch(&second));
    // Each throw delivers the same object, but each catch still returns a reference that has to be
    // released.
    EXPECT_EQ(first, second);
    QVValueRelease(first);
    QVValueRelease(second);
}

TEST(QVError, BuiltinTypesHaveTheirNamesAndTemplates)
{
    struct Case {
        QVTypeInfoRef type;
        const char* name;
        const char* message_template;
    };
    // The stored message is the unexpanded template, so placeholders such as %{reason} appear
    // literally here; they are filled in when an error is created.
    const Case cases[] = {
        { kQVOutOfMemoryErrorTypeInfo, "tarnwick.lang.OutOfMemoryError", "out of memory" },
        { kQVGenericErrorTypeInfo, "tarnwick.lang.GenericError", "%{reason}" },
        { kQVUnboundTypeErrorTypeInfo, "tarnwick.lang.UnboundTypeError",
            "attempt to use unbound named type %{type}" },
        { kQVUnimplementedErrorTypeInfo, "tarnwick.lang.UnimplementedError", "%{reason}" },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.type, nullptr) << c.name;
        ASSERT_TRUE(QVTypeInfoIsNamed(c.type)) << c.name;
        EXPECT_EQ(Text(QVNameGetString(QVNamedTypeInfoGetName(c.type))), c.name);
        EXPECT_EQ(Text(QVErrorTypeInfoGetMessage(c.type)), c.message_template) << c.name;
        EXPECT_EQ(Text(QVNameGetString(QVErrorTypeInfoGetDomain(c.type))), "runtime") << c.name;
    }
}

TEST(QVErrorFormatMessage, ExpandsTemplates)
{
    QVStringRef path = String("a.txt");
    QVNumberRef integer;
    QVNumberRef real;
    ASSERT_TRUE(QVNumberCreateWithInteger(42, &integer));
    ASSERT_TRUE(QVNumberCreateWithReal(1.5, &real));
    QVArrayRef info;
    ASSERT_TRUE(QVArrayCreateMutable(&info));
    ASSERT_TRUE(QVArrayStoreValue(info, true, QVNAME("path"), path));
    // The key is stored with a capital letter so that the %{reason} case can find it only by
    // ignoring case.
    ASSERT_TRUE(QVArrayStoreValue(info, true, QVNAME("Reason"), path));
    ASSERT_TRUE(QVArrayStoreValue(info, true, QVNAME("count"), integer));
    ASSERT_TRUE(QVArrayStoreValue(info, true, QVNAME("ratio"), real));

    struct Case {
        const char* message_template;
        bool with_info;
        const char* expected;
    };
    // A key that is not found expands to nothing, as does every key when there is no information
    // array. An unclosed placeholder loses its opening but keeps its name as text, so "tail
    // %{path" gives "tail path" although path has a value. A percent sign that starts neither %%
    // nor a named placeholder stays as written.
    const Case cases[] = {
        { "can't open %{path}: %{missing}", true, "can't open a.txt: " },
        { "can't open %{path}: %{reason}", false, "can't open : " },
        { "because %{reason}", true, "because a.txt" }, // keys match caselessly
        { "100%% sure", true, "100% sure" },
        { "50% off", true, "50% off" },
        { "%%%%", true, "%%" },
        { "ends with %", true, "ends with %" },
        { "tail %{x", true, "tail x" },
        { "tail %{path", true, "tail path" },
        { "ends in %{", true, "ends in %{" },
        { "%{}", true, "" },
        { "%{count} and %{ratio}", true, "42 and 1.500000" },
        { "\"%{path}\"", true, "\"a.txt\"" }, // strings without quotes
        { "", true, "" },
    };
    for (const Case& c : cases) {
        QVStringRef message_template = String(c.message_template);
        QVStringRef message = nullptr;
        ASSERT_TRUE(QVErrorFormatMessage(message_template, c.with_info ? info : nullptr, &message))
            << c.message_template;
        EXPECT_EQ(Text(message), c.expected) << c.message_template;
        // The message is built up piece by piece but must reach the caller as an immutable string.
        EXPECT_FALSE(QVStringIsMutable(message));
        QVValueRelease(message);
        QVValueRelease(message_template);
    }
    QVValueRelease(info);
    QVValueRelease(integer);
    QVValueRelease(real);
    QVValueRelease(path);
}

TEST(QVErrorFormatMessage, KeepsCharactersOutsideTheNativeCodePage)
{
    const QVChar units[] = { u'\u4e2d', u'%', u'{', u'k', u'}', u'\u6587' };
    QVStringRef message_template;
    ASSERT_TRUE(QVStringCreateWithChars(units, 6, &message_template));
    QVStringRef message;
    ASSERT_TRUE(QVErrorFormatMessage(message_template, nullptr, &message));
    // Of the 6 units, the 4 that spell %{k} vanish, because there is no information array to look
    // the key up in. The other two are read as UTF-16, since the native conversion in Text could
    // not represent them faithfully.
    ASSERT_EQ(QVStringGetLength(message), 2u);
    EXPECT_EQ(QVStringGetCharAtIndex(message, 0), u'\u4e2d');
    EXPECT_EQ(QVStringGetCharAtIndex(message, 1), u'\u6587');
    QVValueRelease(message);
    QVValueRelease(message_template);
}

TEST(QVErrorFormatMessage, ValueWithoutDescriptionAddsNothing)
{
    QVCustomValueCallbacks callbacks {};
    // The callback refuses to describe the value and throws nothing, which leaves the formatter to
    // decide what to insert.
    callbacks.describe = [](QVValueRef, QVStringRef*) { return false; };
    QVTypeInfoRef type;
    ASSERT_TRUE(QVCustomTypeInfoCreate(kQVNullTypeInfo, &callbacks, &type));
    QVValueRef opaque;
    ASSERT_TRUE(QVValueCreateCustom(type, 0, &opaque));

    // Clearing the state first ties the later check for a pending error to this creation alone.
    QVErrorReset();
    QVStringRef message_template = String("[%{thing}]");
    QVErrorRef error;
    ASSERT_TRUE(QVErrorCreateWithMessageS(
        &error, kQVGenericErrorTypeInfo, message_template, "thing", opaque, nullptr));
    // The placeholder becomes empty and creation still succeeds: a value that cannot be described
    // must not prevent an error from being reported.
    EXPECT_EQ(Text(QVErrorGetMessage(error)), "[]");
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(error);
    QVValueRelease(message_template);
    QVValueRelease(opaque);
    QVValueRelease(type);
}

TEST(QVError, CreateFromKeyValueListSkipsNullValues)
{
    QVStringRef reason = String("disk full");
    QVErrorRef error;
    // A null value skips only its own pair and does not end the list, so "reason" after it is
    // still read and the array holds one entry.
    ASSERT_TRUE(QVErrorCreateS(&error, kQVGenericErrorTypeInfo, "unused", nullptr, "reason", reason,
        nullptr));
    EXPECT_EQ(Text(QVErrorGetMessage(error)), "disk full");
    QVArrayRef info = QVErrorGetInfo(error);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(QVArrayGetCount(info), 1u);
    QVValueRef stored;
    ASSERT_TRUE(QVArrayFetchValue(info, true, QVNAME("reason"), &stored));
    // The array holds the very string that was passed in, not a copy of it.
    EXPECT_EQ(stored, reason);
    EXPECT_FALSE(QVArrayIsMutable(info)) << "an error's information does not change";
    QVValueRelease(error);

    QVStringRef message_template = String("<%{reason}>");
    // A template given explicitly takes the place of the type's own "%{reason}", and the
    // information is still used to fill it.
    ASSERT_TRUE(QVErrorCreateWithMessageS(&error, kQVGenericErrorTypeInfo, message_template,
        "reason", reason, nullptr));
    EXPECT_EQ(Text(QVErrorGetMessage(error)), "<disk full>");
    QVValueRelease(error);
    QVValueRelease(message_template);
    QVValueRelease(reason);
}

TEST(QVError, ThrowHelpersFillTheirTemplates)
{
    QVStringRef reason = String("not today");
    EXPECT_FALSE(QVErrorThrowGeneric(reason));
    // CaughtMessage also takes the error out of the pending slot, so each throw in this test
    // starts from an empty one.
    EXPECT_EQ(CaughtMessage(), "not today");
    EXPECT_FALSE(QVErrorThrowUnimplemented(reason));
    EXPECT_EQ(CaughtMessage(), "not today");

    QVStringRef message_template = String("%{what} is %{how}");
    QVStringRef how = String("late");
    EXPECT_FALSE(
        QVErrorThrowGenericWithMessage(message_template, "what", reason, "how", how, nullptr));
    EXPECT_EQ(CaughtMessage(), "not today is late");
    // No value is given for "what", so its place is left empty and the message begins with the
    // space that follows it.
    EXPECT_FALSE(QVErrorCreateAndThrowWithMessage(
        kQVUnimplementedErrorTypeInfo, message_template, "how", how, nullptr));
    EXPECT_EQ(CaughtMessage(), " is late");
    EXPECT_FALSE(QVErrorCreateAndThrow(kQVGenericErrorTypeInfo, "reason", how, nullptr));
    EXPECT_EQ(CaughtMessage(), "late");

    QVTypeInfoRef unbound;
    // The type is created from a name alone and bound to nothing, and the error message is filled
    // with that name.
    ASSERT_TRUE(QVNamedTypeInfoCreate(QVNAME("com.example.Unbound"), &unbound));
    EXPECT_FALSE(QVErrorThrowUnboundType(unbound));
    EXPECT_EQ(CaughtMessage(), "attempt to use unbound named type com.example.Unbound");
    QVValueRelease(unbound);
    QVValueRelease(how);
    QVValueRelease(message_template);
    QVValueRelease(reason);
}

TEST(QVError, BacktraceKeepsFramesInOrderAndRetainsTargets)
{
    QVErrorRef error = GenericError("deep");
    EXPECT_EQ(QVErrorGetDepth(error), 0u);
    // Asking for a level that does not exist is allowed and gives a null target and row 0, so
    // callers can read without checking the depth.
    EXPECT_EQ(QVErrorGetTargetAtLevel(error, 0), nullptr);
    EXPECT_EQ(QVErrorGetRowAtLevel(error, 0), 0u);

    QVStringRef first = String("first");
    QVStringRef second = String("second");
    // Each unwind adds a frame after the earlier ones, so level 0 is the frame recorded first.
    ASSERT_TRUE(QVErrorUnwind(error, first, 10, 2));
    ASSERT_TRUE(QVErrorUnwind(error, second, 20, 4));
    ASSERT_TRUE(QVErrorUnwind(error, first, 30, 6));
    EXPECT_EQ(QVErrorGetDepth(error), 3u);
    // The same target appears in two frames and each frame holds its own reference: 1 for the test
    // plus 2.
    EXPECT_EQ(QVValueGetRetainCount(first), 3u);

    const struct {
        QVValueRef target;
        uint32_t row;
        uint32_t column;
    } expected[] = { { first, 10, 2 }, { second, 20, 4 }, { first, 30, 6 }, { nullptr, 0, 0 } };
    // The loop runs one level past the depth of 3, to check the null and zero answers on a filled
    // backtrace too.
    for (uint32_t level = 0; level < 4; ++level) {
        EXPECT_EQ(QVErrorGetTargetAtLevel(error, level), expected[level].target) << level;
        EXPECT_EQ(QVErrorGetRowAtLevel(error, level), expected[level].row) << level;
        EXPECT_EQ(QVErrorGetColumnAtLevel(error, level), expected[level].column) << level;
    }

    // Destroying the error must release the target of every frame, which brings both strings back
    // to the test's own reference.
    QVValueRelease(error);
    EXPECT_EQ(QVValueGetRetainCount(first), 1u);
    EXPECT_EQ(QVValueGetRetainCount(second), 1u);
    QVValueRelease(first);
    QVValueRelease(second);
}

TEST(QVError, GenericValueOperations)
{
    QVErrorRef a = GenericError("one");
    QVErrorRef b = GenericError("two");
    QVStringRef reason = String("x");
    QVErrorRef c;
    ASSERT_TRUE(QVErrorCreateS(&c, kQVUnimplementedErrorTypeInfo, "reason", reason, nullptr));

    EXPECT_EQ(QVValueGetTypeCode(a), kQVValueTypeCodeError);
    // Equality looks at the type and not at the message, so "one" equals "two". The hash has to
    // agree for equal values, which a constant 0 does.
    EXPECT_TRUE(QVValueIsEqualTo(a, b)) << "errors of one type are equal";
    EXPECT_FALSE(QVValueIsEqualTo(a, c));
    EXPECT_EQ(QVValueHash(a), 0u);
    EXPECT_EQ(QVValueGetTypeInfo(a), kQVGenericErrorTypeInfo);
    QVStringRef description;
    ASSERT_TRUE(QVValueCopyDescription(a, &description));
    // An error describes itself by its expanded message.
    EXPECT_EQ(Text(description), "one");
    QVValueRelease(description);

    QVValueRelease(a);
    QVValueRelease(b);
    QVValueRelease(c);
    QVValueRelease(reason);
}

TEST(QVError, FailedCreationLeavesOutOfMemoryPendingAndLeaksNothing)
{
    QVStringRef reason = String("r");
    QVStringRef message_template = String("%{reason} and %{other}");
    // Two keys and two placeholders make the creation go through both the storing of information
    // and the formatting, so the injected failures reach more than one stage.
    auto create = [&](QVErrorRef* r_error) {
        return QVErrorCreateWithMessageS(r_error, kQVGenericErrorTypeInfo, message_template,
            "reason", reason, "other", reason, nullptr);
    };
    // One run first, so that the value pools hold the blocks a run takes and
    // the live-block count shows real leaks only.
    QVErrorRef warm_up;
    ASSERT_TRUE(create(&warm_up));
    QVValueRelease(warm_up);

    bool created = false;
    // Each round fails a later allocation. Once nth exceeds the number that a creation makes,
    // nothing fails, creation succeeds and the loop ends; the limit of 200 only keeps a creation
    // that never succeeds from looping forever.
    for (uint64_t nth = 1; !created && nth < 200; ++nth) {
        // Any error still pending would hold blocks, so it is dropped before the live blocks are
        // counted.
        QVErrorReset();
        int64_t live = QVMemoryTestLiveBlocks();
        QVMemoryTestFailAllocation(nth);
        QVErrorRef error = nullptr;
        created = create(&error);
        bool failed = QVMemoryTestAllocationFailed();
        // Injection is switched off before the checks, so that none of them meets the failure
        // meant for the creation.
        QVMemoryTestFailAllocation(0);
        if (created) {
            EXPECT_FALSE(failed);
            EXPECT_EQ(Text(QVErrorGetMessage(error)), "r and r");
            QVValueRelease(error);
            break;
        }
        EXPECT_TRUE(failed) << nth;
        // A failed creation must not hand out a half-built error; the caller's null stays as it
        // was.
        EXPECT_EQ(error, nullptr) << nth;
        ASSERT_TRUE(QVErrorIsPending()) << nth;
        // Catching here also empties the pending slot, so the block count that follows covers only
        // what the failed creation left behind.
        EXPECT_EQ(CaughtMessage(), "out of memory") << nth;
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << nth;
    }
    EXPECT_TRUE(created);
    QVValueRelease(message_template);
    QVValueRelease(reason);
}

TEST(QVError, ThrowThatCannotBuildItsErrorLeavesOutOfMemory)
{
    QVStringRef reason = String("lost");
    QVErrorReset();
    // The very first allocation fails, so the generic error never comes into being. The throw must
    // still return false with some error pending, since callers rely on finding one.
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVErrorThrowGeneric(reason));
    QVMemoryTestFailAllocation(0);
    EXPECT_EQ(CaughtMessage(), "out of memory");
    QVValueRelease(reason);
}

TEST(QVSError, DescriptionOfTheLastSystemError)
{
    QVSErrorReset();
    // Code 0 means no error, and its description is an empty string rather than a failure.
    EXPECT_EQ(QVSErrorGetCode(), 0u);
    QVStringRef description;
    ASSERT_TRUE(QVSErrorGetDescription(nullptr, &description));
    EXPECT_TRUE(QVStringIsEmpty(description));
    QVValueRelease(description);

    // A failed system call leaves its code; the description is the system
    // message text for it, as the system gives it (with its line break).
    EXPECT_EQ(GetFileAttributesW(u"/no/such/file"), INVALID_FILE_ATTRIBUTES);
    // The code is read straight after the failed call, before another system call can replace it.
    EXPECT_EQ(QVSErrorGetCode(), uint32_t(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(QVSErrorGetDescription(nullptr, &description));
    EXPECT_EQ(Text(description), "The file could not be found.\r\n");
    // Fetching the description must leave the code as it was, so that callers can ask for the two
    // in either order.
    EXPECT_EQ(QVSErrorGetCode(), uint32_t(ERROR_FILE_NOT_FOUND));
    QVValueRelease(description);
    QVSErrorReset();
}

// The statement runs in a child process, so finalising the error family there leaves it intact for
// the other tests. The empty pattern accepts whatever the child prints; only its death is checked.
TEST(QVErrorDeathTest, OutOfMemoryBeforeInitialisationAborts)
{
    // In the child only: without the error family there is nothing to throw.
    EXPECT_DEATH(
        {
            QVErrorFinalize();
            QVErrorThrowOutOfMemory();
        },
        "");
}
