// Tests of chunk position resolution in strict and non-strict modes.

#include "QVChunkIndex.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

// Checks how one-based chunk positions, where negative ones count back from the end, become a
// zero-based start and a count. Two table-driven tests cover ranges and single indexes under
// lenient and strict options. The others check when the total is asked for and how characters
// differ from code units. Counter travels as the context pointer into Count, which reports a
// chosen total and records each call, so a test controls the total and sees whether the resolver
// needed it.
struct Counter {
    uint32_t total;
    int calls = 0;
};

uint32_t Count(void* context, const QVRange*)
{
    Counter* counter = static_cast<Counter*>(context);
    counter->calls += 1;
    return counter->total;
}

} // namespace

TEST(QVChunkResolve, Ranges)
{
    struct Case {
        QVChunkResolveOptions options;
        int32_t first, last;
        uint32_t total;
        bool ok;
        uint32_t start, count;
    };
    // The start is the first position less one, so lenient 2..20 of 10 gives start 1 and count 19,
    // not cut to the total. A reversed lenient range such as 5..3 gives an empty range at start 4.
    // In strict mode with a total of 3, -4 becomes position 0, which needs the before-first
    // option, while -5 becomes -1 and fails even with both options.
    const Case cases[] = {
        { kQVChunkResolveLenient, 0, 3, 10, true, 0, 3 },
        { kQVChunkResolveLenient, -1, -1, 10, true, 9, 1 },
        { kQVChunkResolveLenient, 5, 3, 10, true, 4, 0 },
        { kQVChunkResolveLenient, 2, 20, 10, true, 1, 19 },
        { kQVChunkResolveStrict, 0, 2, 3, false, 0, 0 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowBeforeFirst, 0, 2, 3, true, 0, 2 },
        { kQVChunkResolveStrict, 3, 4, 3, false, 0, 0 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowAfterLast, 3, 4, 3, true, 2, 2 },
        { kQVChunkResolveStrict, 3, 2, 3, false, 0, 0 },
        // Every reversed range is rejected alike in strict mode.
        { kQVChunkResolveStrict, 3, 1, 3, false, 0, 0 },
        { kQVChunkResolveStrict, -4, 1, 3, false, 0, 0 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowBeforeFirst, -4, 1, 3, true, 0, 1 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowBeforeFirst | kQVChunkResolveAllowAfterLast, -5, 1, 3, false, 0, 0 },
        { kQVChunkResolveStrict, 1, 3, 3, true, 0, 3 },
    };
    for (const Case& test : cases) {
        Counter counter { test.total };
        // The outputs start at 99, a value no case expects, so an output left unwritten on success
        // shows up.
        uint32_t start = 99, count = 99;
        bool ok = QVChunkResolveRange(test.options, test.first, test.last, Count, &counter,
                                      nullptr, &start, &count);
        EXPECT_EQ(ok, test.ok) << test.first << ".." << test.last;
        if (ok && test.ok) {
            EXPECT_EQ(start, test.start) << test.first << ".." << test.last;
            EXPECT_EQ(count, test.count) << test.first << ".." << test.last;
        }
        // Two negative ends must share one count, since counting chunks can mean walking the whole
        // text.
        EXPECT_LE(counter.calls, 1);
    }
}

TEST(QVChunkResolve, Indexes)
{
    struct Case {
        QVChunkResolveOptions options;
        int32_t index;
        bool ok;
        uint32_t start, count;
    };
    // With a total of 3, position 4 is the only one past the end that an option can admit; 5 fails
    // with both options set.
    const Case cases[] = {
        { kQVChunkResolveStrict, 0, false, 0, 0 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowBeforeFirst, 0, true, 0, 0 },
        { kQVChunkResolveStrict, 4, false, 0, 0 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowAfterLast, 4, true, 3, 1 },
        { kQVChunkResolveStrict | kQVChunkResolveAllowBeforeFirst | kQVChunkResolveAllowAfterLast, 5, false, 0, 0 },
        { kQVChunkResolveStrict, -1, true, 2, 1 },
        { kQVChunkResolveStrict, 2, true, 1, 1 },
    };
    for (const Case& test : cases) {
        Counter counter { 3 };
        uint32_t start = 99, count = 99;
        bool ok = QVChunkResolveIndex(test.options, test.index, Count, &counter, nullptr, &start,
                                      &count);
        EXPECT_EQ(ok, test.ok) << test.index;
        if (ok && test.ok) {
            EXPECT_EQ(start, test.start) << test.index;
            EXPECT_EQ(count, test.count) << test.index;
        }
    }
}

TEST(QVChunkResolve, CountIsAskedOnlyWhenNeeded)
{
    // Positive lenient positions resolve without the total, so the calls stay at 0 until -1 needs
    // the end.
    Counter counter { 0xFFFFFFFFu };
    uint32_t start, count;
    ASSERT_TRUE(QVChunkResolveIndex(kQVChunkResolveLenient, 7, Count, &counter, nullptr, &start, &count));
    ASSERT_TRUE(QVChunkResolveRange(kQVChunkResolveLenient, 2, 5, Count, &counter, nullptr, &start, &count));
    EXPECT_EQ(counter.calls, 0);
    ASSERT_TRUE(QVChunkResolveIndex(kQVChunkResolveLenient, -1, Count, &counter, nullptr, &start, &count));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(start, 2147483646u); // the total is clamped to 2^31 - 1
}

TEST(QVChunkResolve, CharactersCountGraphemes)
{
    // The last two units, e and a combining acute accent, form one character. The 4 units are thus
    // 3 characters, and -1 gives start 2 by characters but 3 by code units.
    const QVChar units[] = { u'a', u'b', u'e', 0x0301 };
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithChars(units, 4, &string));
    uint32_t start, count;
    ASSERT_TRUE(QVChunkResolveCharIndex(string, nullptr, -1, kQVChunkResolveLenient, &start, &count));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(QVChunkResolveCodeunitIndex(string, nullptr, -1, kQVChunkResolveLenient, &start, &count));
    EXPECT_EQ(start, 3u);
    // The range asks for 10 units from offset 1, but only 3 remain. The result counts from the
    // start of the range, so it is 2 and not 3.
    QVRange sub = QVRangeMake(1, 10);
    ASSERT_TRUE(QVChunkResolveCodeunitIndex(string, &sub, -1, kQVChunkResolveLenient, &start, &count));
    EXPECT_EQ(start, 2u); // the sub-range has 3 units
    QVValueRelease(string);
}
