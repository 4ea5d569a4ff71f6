// The export commands' palette record: its kinds, the checks of a size and
// of a colour list, and the colours of a palette given as text.

#include "QVExportPalette.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVScreen.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <new>

// Fills a palette record as default, optimized or custom, and empties it again. The default setter
// is the common base: the other setters run it first, which frees earlier colours, and then write
// their own kind and fields, so nothing of a former kind remains. Colours given as text are parsed
// into a separate array that is handed to the custom setter at the end. Checks come before the
// first write, so a call that throws leaves the record unchanged.
void QVExportPaletteSetDefault(QVExecContext&, QVExportPalette& r_palette)
{
    r_palette.colors.reset();
    r_palette.color_count = 0;
    r_palette.size = 0;
    r_palette.kind = kQVExportPaletteDefault;
}

void QVExportPaletteSetOptimized(
    QVExecContext& context, const uint32_t* size, QVExportPalette& r_palette)
{
    uint32_t colors = size != nullptr ? *size : kQVExportPaletteLargestSize;
    // Sizes 1 and 256 pass, while 0 and 257 throw with the refused number attached.
    if (colors < 1 || colors > kQVExportPaletteLargestSize)
        return context.ThrowWithNumber(kQVExecErrorExportPaletteSize, colors);
    QVExportPaletteSetDefault(context, r_palette);
    r_palette.kind = kQVExportPaletteOptimized;
    r_palette.size = colors;
}

void QVExportPaletteSetColors(QVExecContext& context, std::unique_ptr<QVColor[]> colors,
    uint32_t count, QVExportPalette& r_palette)
{
    if (count == 0 || colors == nullptr) return context.Throw(kQVExecErrorExportPaletteColors);
    QVExportPaletteSetDefault(context, r_palette);
    r_palette.kind = kQVExportPaletteCustom;
    r_palette.colors = std::move(colors);
    r_palette.color_count = count;
}

void QVExportPaletteSetColorsFromText(
    QVExecContext& context, QVStringRef text, QVExportPalette& r_palette)
{
    QVScreen* screen = QVScreenGet();
    // The screen is required because its parser is what reads each colour.
    if (screen == nullptr || text == nullptr || QVStringGetLength(text) == 0)
        return context.Throw(kQVExecErrorExportPaletteColors, text);
    // One colour a line; a final line break ends the last line.
    QVRange* lines = nullptr;
    uint32_t count = 0;
    if (!QVStringBreakIntoChunks(text, '\n', kQVStringCompareExact, &lines, &count))
        return context.ThrowOutOfMemory();
    std::unique_ptr<QVColor[]> colors(new (std::nothrow) QVColor[count] {});
    bool parsed = colors != nullptr;
    // The loop ends at the first line that is no colour: with "red", "?" and "blue" it stops at
    // index 1, and the error then carries the whole text.
    for (uint32_t index = 0; parsed && index < count; ++index) {
        QVStringRef line = nullptr;
        if (!QVStringCopySubstring(text, lines[index], &line)) {
            QVMemoryDeleteArray(lines);
            return context.ThrowOutOfMemory();
        }
        parsed = screen->ParseColorNoName(line, colors[index]);
        QVValueRelease(line);
    }
    QVMemoryDeleteArray(lines);
    // A failed allocation also leaves parsed false, so it must be tested first or it would be
    // reported as a bad colour.
    if (colors == nullptr) return context.ThrowOutOfMemory();
    if (!parsed) return context.Throw(kQVExecErrorExportPaletteColors, text);
    QVExportPaletteSetColors(context, std::move(colors), count, r_palette);
}

void QVExportPaletteFree(QVExecContext& context, QVExportPalette& x_palette)
{
    QVExportPaletteSetDefault(context, x_palette);
}
