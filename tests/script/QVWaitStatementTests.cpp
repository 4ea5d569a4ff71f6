// The forms the wait statement reads: a duration and its unit, the
// condition forms, "messages" alone and "with messages", and its two parse
// errors.

#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVWaitStatement.h"

#include <string>

namespace {

class QVWaitStatementTest : public ScriptTest { };

struct WaitCase {
    const char* text;
    const char* dump; // null when the parse fails
    const char* error; // the statement's own error, at the start of a line of the list
};

TEST_F(QVWaitStatementTest, ReadsEachForm)
{
    const WaitCase kCases[] = {
        { "wait 30", "(wait 2 30 unit 237)", nullptr },
        { "wait 500 milliseconds", "(wait 2 500 unit 129)", nullptr },
        { "wait for 2 seconds with messages", "(wait 2 2 unit 192 with messages)", nullptr },
        { "wait 1 with", "(wait 2 1 unit 237 with messages)", nullptr },
        { "wait messages", "(wait 2 - unit 0 with messages)", nullptr },
        { "wait with messages", "(wait 7 - unit 0 with messages)", nullptr },
        { "wait until x > 1 with messages", "(wait 5 (> (var x) 1) unit 0 with messages)", nullptr },
        { "wait while x", "(wait 6 (var x) unit 0)", nullptr },
        { "wait", nullptr, "450," },
        { "wait until )", nullptr, "449," },
    };
    for (const WaitCase& test : kCases) {
        QVParseErrors().Clear();
        TestString text(test.text);
        TestHandlerPoint point(text.Get());
        QVTokenType type;
        ASSERT_EQ(point.Point().NextToken(type), kQVParseNormal);
        QVWaitStatement statement;
        QVParseResult result = statement.Parse(point.Point());
        if (test.dump != nullptr) {
            EXPECT_EQ(result, kQVParseNormal) << test.text << "\n" << ParseErrorText();
            std::string dump;
            statement.Dump(dump);
            EXPECT_EQ(dump, test.dump) << test.text;
        } else {
            EXPECT_EQ(result, kQVParseError) << test.text;
            EXPECT_NE(("\n" + ParseErrorText()).find(std::string("\n") + test.error),
                std::string::npos)
                << test.text << "\n" << ParseErrorText();
        }
    }
}

} // namespace
