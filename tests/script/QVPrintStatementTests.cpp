// The forms the print statement reads (cards, card areas, breaks, anchors,
// links and bookmarks) and the parse error each incomplete form reports.

#include "ScriptTestSupport.h"

#include "QVPrintStatement.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include <string>

namespace {

// Parses one print statement at a time, without running it, and checks either that it is accepted
// or which error number it leaves. For each case the shared parse error list is emptied, a script
// point is set on the text, and the statement reads on from there. The incomplete forms mostly cut
// a valid one short at successive words, so each number marks the place where reading stopped.
class QVPrintStatementTest : public ScriptTest { };

TEST_F(QVPrintStatementTest, ReadsEachFormAndNamesWhatAnIncompleteOneLacks)
{
    const struct {
        const char* text;
        const char* error; // null when the form parses
    } kCases[] = {
        { "print break", nullptr },
        { "print all cards", nullptr },
        { "print marked cards of this stack", nullptr },
        { "print 3 cards from 0,0 to 100,100", nullptr },
        { "print card 2 into rect 0,0,100,100", nullptr },
        { "print this card", nullptr },
        { "print anchor \"a\" at 10,20", nullptr },
        { "print link to anchor \"a\" with rect 0,0,10,10", nullptr },
        { "print link to url \"u\" with rectangle 0,0,10,10", nullptr },
        { "print link to \"u\" with rect 0,0,10,10", nullptr },
        { "print unicode bookmark \"t\" with level 1 at 0,0 initially closed", nullptr },
        { "print bookmark \"t\" initially open", nullptr },
        { "print all", "285," },
        { "print marked", "285," },
        { "print card 1 from", "286," },
        { "print card 1 into", "287," },
        { "print card 1 from 0,0", "288," },
        { "print card 1 from 0,0 to", "289," },
        { "print anchor", "486," },
        { "print anchor \"a\"", "487," },
        { "print anchor \"a\" at", "488," },
        { "print link \"a\"", "489," },
        { "print link to", "490," },
        { "print link to url \"u\"", "491," },
        { "print link to url \"u\" with rect", "492," },
        { "print bookmark", "499," },
        { "print bookmark \"t\" with 2", "500," },
        { "print bookmark \"t\" with level", "501," },
        { "print bookmark \"t\" at", "502," },
        { "print unicode title", "503," },
        { "print bookmark \"t\" initially", "504," },
    };
    for (const auto& test : kCases) {
        // Without this, a number left by an earlier case could satisfy the search below.
        QVParseErrors().Clear();
        TestString text(test.text);
        TestHandlerPoint point(text.Get());
        QVTokenType type;
        // Reads the word "print" itself, since Parse starts after the command's name.
        ASSERT_EQ(point.Point().NextToken(type), kQVParseNormal);
        QVPrintStatement statement;
        const QVParseResult result = statement.Parse(point.Point());
        if (test.error == nullptr) {
            EXPECT_EQ(result, kQVParseNormal) << test.text << "\n" << ParseErrorText();
        } else {
            EXPECT_EQ(result, kQVParseError) << test.text;
            // The form's own error, after the expression's where one fails.
            EXPECT_NE(("\n" + ParseErrorText()).find(std::string("\n") + test.error),
                std::string::npos)
                << test.text << "\n" << ParseErrorText();
        }
    }
}

} // namespace
