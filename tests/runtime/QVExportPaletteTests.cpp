// The export commands' palette record: the optimized palette's size, the
// custom palette's colours from a list of them or a text, and their errors.

#include "QVExportPalette.h"

#include "EngineTestSupport.h"
#include "PathTestSupport.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first execution error the context ended with, 0 when it did not fail.
uint32_t ErrorOf(QVExecContext& context)
{
    // The status belongs to the context but the error list is shared, so both are checked: a code
    // counts only when this context ended in error.
    uint32_t code = context.GetStatus() == kQVExecStatusError && QVExecutionErrors().GetCount() != 0
        ? QVExecutionErrors().GetFirstCode()
        : 0;
    // Emptied after the code is read, as a code left here would come first in the list for the
    // next failing case.
    QVExecutionErrors().Clear();
    return code;
}

// The caller owns the string and releases it with QVValueRelease.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

} // namespace

TEST(QVExportPalette, OptimizedSizesFrom1To256)
{
    struct Case {
        // A pointer, so that null can mean no size was given, which is accepted and stores 256,
        // while a given 0 is refused.
        const uint32_t* size;
        uint32_t error;
        uint32_t kind;
        uint32_t stored;
    };
    const uint32_t zero = 0, one = 1, largest = 256, beyond = 257;
    const Case cases[] = {
        { nullptr, 0, kQVExportPaletteOptimized, 256 },
        { &one, 0, kQVExportPaletteOptimized, 1 },
        { &largest, 0, kQVExportPaletteOptimized, 256 },
        // Refused, the record keeps the default palette it had.
        { &zero, kQVExecErrorExportPaletteSize, kQVExportPaletteDefault, 0 },
        { &beyond, kQVExecErrorExportPaletteSize, kQVExportPaletteDefault, 0 },
    };
    for (const Case& test : cases) {
        // A new context and palette for each case: an earlier error status or stored size would
        // otherwise carry over into the checks.
        QVExecContext context;
        QVExportPalette palette;
        QVExportPaletteSetOptimized(context, test.size, palette);
        SCOPED_TRACE(test.size != nullptr ? std::to_string(*test.size) : "no size");
        EXPECT_EQ(ErrorOf(context), test.error);
        EXPECT_EQ(palette.kind, test.kind);
        EXPECT_EQ(palette.size, test.stored);
    }
}

TEST(QVExportPalette, CustomColoursAreTakenOverAndFreed)
{
    QVExecContext context;
    QVExportPalette palette;
    QVExportPaletteSetColors(context, nullptr, 0, palette);
    EXPECT_EQ(ErrorOf(context), kQVExecErrorExportPaletteColors);
    EXPECT_EQ(palette.kind, kQVExportPaletteDefault);

    std::unique_ptr<QVColor[]> colors(new QVColor[2] {});
    colors[1].red = 0xFFFF;
    // Noted before the move empties the unique_ptr; finding the same address in the palette
    // afterwards shows that the array was adopted and not copied.
    QVColor* given = colors.get();
    // The first context still has its error status, since ErrorOf clears only the list, so the
    // accepted call gets its own.
    QVExecContext taken;
    QVExportPaletteSetColors(taken, std::move(colors), 2, palette);
    EXPECT_EQ(ErrorOf(taken), 0u);
    EXPECT_EQ(palette.kind, kQVExportPaletteCustom);
    EXPECT_EQ(palette.colors.get(), given);
    EXPECT_EQ(palette.color_count, 2u);

    // An optimized palette set over a custom one lets its colours go.
    QVExportPaletteSetOptimized(taken, nullptr, palette);
    EXPECT_EQ(palette.colors, nullptr);
    // The count must drop with the array, or it would still promise two colours behind a null
    // pointer.
    EXPECT_EQ(palette.color_count, 0u);
    QVExportPaletteFree(taken, palette);
    EXPECT_EQ(palette.kind, kQVExportPaletteDefault);
}

TEST(QVExportPalette, ColoursFromATextOneALine)
{
    struct Case {
        const char* text;
        uint32_t error;
        uint32_t count;
        // Red of the last colour, in 16 bits: the 0x80 of "#808080" becomes 0x8080. Not looked at
        // when count is 0.
        uint16_t last_red;
    };
    // One bad line refuses the whole text: "red" before an unknown name is not kept, so the count
    // is 0 and not 1.
    const Case cases[] = {
        { "255,0,0\n0,0,255", 0, 2, 0 },
        // A final line break ends the last line, it adds none.
        { "0,0,255\nred\n", 0, 2, 0xFFFF },
        { "#808080", 0, 1, 0x8080 },
        { "", kQVExecErrorExportPaletteColors, 0, 0 },
        { "red\nno such colour\nblue", kQVExecErrorExportPaletteColors, 0, 0 },
        { "red\n\nblue", kQVExecErrorExportPaletteColors, 0, 0 },
        { "1,2", kQVExecErrorExportPaletteColors, 0, 0 },
    };
    // Colour names are the screen's.
    path_test::ScopedScreen screen(0);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        QVExecContext context;
        QVExportPalette palette;
        QVStringRef text = Text(test.text);
        QVExportPaletteSetColorsFromText(context, text, palette);
        QVValueRelease(text);
        EXPECT_EQ(ErrorOf(context), test.error);
        EXPECT_EQ(palette.color_count, test.count);
        EXPECT_EQ(palette.kind, test.error == 0 ? kQVExportPaletteCustom : kQVExportPaletteDefault);
        // With a count of 0 the unsigned index would wrap round, and a refused text leaves no
        // colours to read.
        if (test.count != 0) {
            EXPECT_EQ(palette.colors[test.count - 1].red, test.last_red);
        }
        // Reached after refused texts too, so freeing has to accept a palette that is still the
        // default.
        QVExportPaletteFree(context, palette);
    }
}
