// The canvas module's native side: the custom types and their bases, the
// name tables, the error types' messages, the typed allocation and the
// foreign table entries that installing fills.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInstall.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVModulesTable.h"
#include "QVName.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasModule, PaintTypesTakeThePaintTypeAsTheirBase)
{
    EXPECT_TRUE(QVTypeInfoConforms(QVCanvasSolidPaintTypeInfo(), QVCanvasPaintTypeInfo()));
    EXPECT_TRUE(QVTypeInfoConforms(QVCanvasPatternTypeInfo(), QVCanvasPaintTypeInfo()));
    EXPECT_TRUE(QVTypeInfoConforms(QVCanvasGradientTypeInfo(), QVCanvasPaintTypeInfo()));
    // The point type is the counterexample: without it, a check that said yes to any pair of types
    // would pass.
    EXPECT_FALSE(QVTypeInfoConforms(QVCanvasPointTypeInfo(), QVCanvasPaintTypeInfo()));
    EXPECT_FALSE(QVErrorIsPending());

    // Each type is bound under its name.
    EXPECT_EQ(QVNamedTypeInfoGetName(QVCanvasRectangleTypeInfo()),
        QVNAME("com.tarnwick.canvas.Rectangle"));
    EXPECT_EQ(QVNamedTypeInfoGetName(QVCanvasTypeInfo()), QVNAME("com.tarnwick.canvas.Canvas"));
}

// One name to look up in one table. The code is signed so that -1 can stand for a miss, although
// the lookup itself writes an unsigned code.
struct Lookup {
    QVCanvasNameTable table;
    const char* name;
    int32_t code; // -1: no code
};

TEST(CanvasModule, NamesLookUpCaselesslyAndEmptySlotsHaveNone)
{
    const Lookup kCases[] = {
        { kQVCanvasNameTableBlendModes, "Source Over", 2 },
        { kQVCanvasNameTableBlendModes, "luminosity", 27 },
        { kQVCanvasNameTableBlendModes, "ink 3", -1 },
        { kQVCanvasNameTableBlendModes, "", -1 },
        { kQVCanvasNameTableEffectTypes, "OUTER GLOW", 4 },
        { kQVCanvasNameTableEffectProperties, "knockout", 6 },
        { kQVCanvasNameTableEffectSources, "center", 1 },
        { kQVCanvasNameTableGradientTypes, "sqrtxy", 6 },
        { kQVCanvasNameTableFillRules, "even odd", 1 },
        { kQVCanvasNameTableImageResizeQualities, "high", 3 },
        { kQVCanvasNameTableJoinStyles, "miter", 2 },
        { kQVCanvasNameTableCapStyles, "round", 1 },
        // "round" of the joins is not taken from the caps' table.
        { kQVCanvasNameTableJoinStyles, "square", -1 },
    };
    for (const Lookup& c : kCases) {
        // 99 is none of the expected codes, so a lookup that reports success without writing its
        // result is noticed.
        uint32_t code = 99;
        bool found = QVCanvasNameLookup(c.table, Text(c.name), &code);
        EXPECT_EQ(found, c.code >= 0) << c.name;
        if (found) {
            EXPECT_EQ(int32_t(code), c.code) << c.name;
        }
        // A miss is a plain false with no error raised, so a caller that wants a message must
        // throw its own, as setting a gradient's type by name does.
        EXPECT_FALSE(QVErrorIsPending());
    }

    QVAutoString name;
    // The reverse direction, from code to name. 26 lies just before "luminosity", which the cases
    // above find at 27.
    ASSERT_TRUE(QVCanvasNameForCode(kQVCanvasNameTableBlendModes, 26, name.Out()));
    EXPECT_EQ(Utf8(name), "color");
    // A legacy ink's slot and a code past the table have no name.
    EXPECT_FALSE(QVCanvasNameForCode(kQVCanvasNameTableBlendModes, 40, name.Out()));
    EXPECT_FALSE(QVCanvasNameForCode(kQVCanvasNameTableBlendModes, 54, name.Out()));
    // Each table has its own end: 3 is a valid code among the resize qualities, where it is
    // "high", but lies past the cap styles.
    EXPECT_FALSE(QVCanvasNameForCode(kQVCanvasNameTableCapStyles, 3, name.Out()));
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(CanvasModule, ErrorMessagesFillTheirFieldsInsideTheirQuotes)
{
    QVAutoString property = Text("foo");
    // The fields are passed as pairs of a key and a value, with nullptr ending the list. The call
    // returns false, so a failing function can return its result directly.
    EXPECT_FALSE(QVErrorCreateAndThrow(
        kQVCanvasEffectInvalidPropertyErrorTypeInfo, "property", property.Get(), nullptr));
    CaughtError error = CatchError();
    EXPECT_EQ(error.message, "Unrecognised effect property \"foo\".");
    EXPECT_EQ(QVErrorTypeInfoGetDomain(kQVCanvasEffectInvalidPropertyErrorTypeInfo),
        QVNAME("canvas"));
    EXPECT_EQ(QVNamedTypeInfoGetName(kQVCanvasSVGPathParseErrorTypeInfo),
        QVNAME("com.tarnwick.canvas.SVGPathParseError"));
}

TEST(CanvasModule, TypedAllocationOfNothingSucceeds)
{
    void* block = nullptr;
    // A request for zero bytes still gives a block that is not null and has to be deallocated, so
    // callers need no special case for an empty array.
    ASSERT_TRUE(QVMemoryAllocateTyped(0, &block));
    EXPECT_NE(block, nullptr);
    QVMemoryDeallocate(block);
}

TEST(CanvasModule, InstallingFillsTheTableAndItsEntriesCallThrough)
{
    // The entries are called straight from the table below, so they must be filled first; an
    // assertion is used because going on without them would call through empty slots.
    ASSERT_TRUE(QVCanvasInstall());
    // Every entry from the first type to the last canvas function.
    for (uint32_t index = 20; index <= 288; index++)
        EXPECT_TRUE(QVModulesIsForeignEntryFilled(index)) << index;

    const QVScriptForeignTableEntry* table = QVModulesGetForeignTable();
    QVTypeInfoRef type = nullptr;
    // An entry takes the address for its result and an array of addresses of its arguments. This
    // one has no parameters, so the array may be null.
    table[20](&type, nullptr);
    EXPECT_EQ(type, QVCanvasPointTypeInfo());
    QVValueRelease(type);

    // QVCanvasPointMake(3, 4, &point) through entry 48.
    float x = 3, y = 4;
    QVValueRef point = nullptr;
    // The array holds the address of each argument, and the third argument is itself the address
    // of point. It therefore needs a variable of its own, one level deeper than x and y.
    QVValueRef* point_slot = &point;
    void* arguments[] = { &x, &y, &point_slot };
    // The function returns a bool, so one byte receives it. It starts at 0 so that an entry which
    // writes nothing fails the check for 1.
    uint8_t result = 0;
    table[48](&result, arguments);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Describe(point), "(3, 4)");
    QVValueRelease(point);
}

} // namespace
