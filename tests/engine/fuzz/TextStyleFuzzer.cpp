// Feeds arbitrary text to the textStyle reader and to the single-word
// reader. What parses must format to a text that reads back as the same
// style (italic wins over oblique, which is the one word lost), and the
// text of that style must be stable; nothing may read past the text.
//
// Input: the text as little-endian UTF-16 code units.

#include "FuzzEngineSetup.h"

#include "QVTextStyle.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) abort();
}

QVStringRef Format(QVTextStyle style)
{
    QVStringRef text = nullptr;
    Check(QVTextStyleFormat(style, text));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    // Exactly the text's units: a read past them is a fault the address
    // sanitizer reports.
    std::vector<QVChar> units(size / 2);
    for (size_t index = 0; index < units.size(); index++)
        units[index] = QVChar(input[2 * index] | (input[2 * index + 1] << 8));
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(units.data(), uint32_t(units.size()), &text)) abort();

    QVTextStyleWord code = QVTextStyleWord::kNone;
    if (QVTextStyleParseWord(text, code)) {
        Check(code >= QVTextStyleWord::kBold && code <= QVTextStyleWord::kLink);
        QVTextStyle style = kQVTextStylePlain;
        QVTextStyleSetWord(style, code, true);
        Check(QVTextStyleHasWord(style, code));
        QVTextStyleSetWord(style, code, false);
        Check(!QVTextStyleHasWord(style, code));
    }

    QVTextStyle style = 0xFFFF;
    if (QVTextStyleParse(text, style)) {
        Check(style != 0 || units.empty());
        // What the reader makes has named indices and one box kind at most.
        Check(QVTextStyleGetWeight(style) <= 9 && QVTextStyleGetWidth(style) <= 9);
        Check((style & kQVTextStyleBox) == 0 || (style & kQVTextStyleThreeDBox) == 0);
        Check((style & 0x8000) == 0);
        if (style != 0) {
            QVStringRef formatted = Format(style);
            QVTextStyle again = 0;
            Check(QVTextStyleParse(formatted, again));
            QVTextStyle expected = style;
            if ((style & kQVTextStyleItalic) != 0) expected &= QVTextStyle(~kQVTextStyleOblique);
            Check(again == expected);
            QVStringRef reformatted = Format(again);
            Check(QVStringIsEqualTo(formatted, reformatted, kQVStringCompareExact));
            QVValueRelease(reformatted);
            QVValueRelease(formatted);
        }
    } else {
        Check(style == 0xFFFF);
    }
    QVValueRelease(text);
    return 0;
}
