// The engine module's delimiters when no script is running: the defaults a
// fresh execution context has.

#include "QVEngineModule.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(QVStringRef string)
{
    std::string text;
    for (uint32_t index = 0; index < QVStringGetLength(string); index++)
        text += char(QVStringGetCharAtIndex(string, index));
    return text;
}

TEST(QVEngineModule, DelimitersWithoutARunningScriptAreTheDefaults)
{
    struct Case {
        void (*eval)(QVStringRef*);
        const char* expected;
    };
    const Case cases[] = {
        { QVEngineEvalTheColumnDelimiter, "\t" },
        { QVEngineEvalTheRowDelimiter, "\n" },
        { QVEngineEvalTheLineDelimiter, "\n" },
        { QVEngineEvalTheItemDelimiter, "," },
    };
    for (const Case& test : cases) {
        QVStringRef delimiter = nullptr;
        test.eval(&delimiter);
        ASSERT_NE(delimiter, nullptr);
        EXPECT_EQ(Text(delimiter), test.expected);
        QVValueRelease(delimiter);
    }
    // Outside a loaded extension's handler there is no resource folder.
    QVStringRef folder = nullptr;
    QVEngineEvalMyResourcesFolder(&folder);
    EXPECT_EQ(folder, nullptr);
}

} // namespace
