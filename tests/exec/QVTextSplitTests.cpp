// Splitting text at a character or a delimiter string, exactly.

#include "QVTextSearch.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The caller owns the returned reference and releases it once the splits that read it are done.
QVStringRef Text(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string);
    return string;
}

// Uses up the pieces: each is released and the vector emptied, so the same vector can take the
// next split. The brackets make empty pieces visible, as in "[a][b][]" for "a,b,".
std::string Joined(std::vector<QVStringRef>& pieces)
{
    std::string joined;
    for (QVStringRef piece : pieces) {
        joined += "[";
        joined += QVStringGetCString(piece);
        joined += "]";
        QVValueRelease(piece);
    }
    pieces.clear();
    return joined;
}

TEST(QVTextSplit, AtACharacterAndAtAString)
{
    struct Case {
        const char* text;
        const char* delimiter;
        const char* pieces;
    };
    // A delimiter always separates two pieces, so empty text gives one empty piece and "," gives
    // two. In "x--y----z" delimiters are found at 1, 4 and 6, and the empty piece lies between the
    // last two.
    const Case cases[] = {
        { "a,b,c", ",", "[a][b][c]" },
        { "a,b,", ",", "[a][b][]" },
        { "", ",", "[]" },
        { ",", ",", "[][]" },
        { "A,a", "a", "[A,][]" },
        { "x--y----z", "--", "[x][y][][z]" },
        { "x-y", "--", "[x-y]" },
        { "abAB", "AB", "[ab][]" },
    };
    for (const Case& test : cases) {
        QVStringRef text = Text(test.text);
        QVStringRef delimiter = Text(test.delimiter);
        std::vector<QVStringRef> pieces;
        ASSERT_TRUE(QVTextSplitAtString(text, delimiter, pieces));
        EXPECT_EQ(Joined(pieces), test.pieces) << test.text << " at " << test.delimiter;
        // A delimiter of one character also goes through the character split, which must give the
        // same pieces as the string split.
        if (strlen(test.delimiter) == 1) {
            ASSERT_TRUE(QVTextSplitAtChar(text, QVChar(test.delimiter[0]), pieces));
            EXPECT_EQ(Joined(pieces), test.pieces) << test.text << " at " << test.delimiter;
        }
        QVValueRelease(text);
        QVValueRelease(delimiter);
    }
}

} // namespace
