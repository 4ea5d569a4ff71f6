// Tests of the property expression's adjective forms ("the long date", "the
// working screenrects", "the long name of ...") and folder properties ("the
// engine folder"): the composed id and function each reads as, and the
// error each malformed form records. The node is parsed directly, after
// "the", so that its own errors are kept.

#include "ScriptTestSupport.h"

#include "QVProperty.h"
#include "QVScriptPoint.h"

#include <string>

namespace {

struct AdjectiveCase {
    const char* text; // what follows "the"
    bool parsed;
    const char* dump; // the node, "-" when it failed
    const char* error; // the first parse error's number, "" for none
};

std::ostream& operator<<(std::ostream& stream, const AdjectiveCase& test)
{
    return stream << test.text;
}

class QVPropertyAdjectiveCases : public ScriptTest,
                                 public testing::WithParamInterface<AdjectiveCase> { };

TEST_P(QVPropertyAdjectiveCases, ComposesTheFormOrFails)
{
    const AdjectiveCase& test = GetParam();
    TestString text(test.text);
    TestHandlerPoint point(text.Get());
    QVProperty property;
    bool parsed = property.Parse(point.Point(), kQVParseFormThe) == kQVParseNormal;
    EXPECT_EQ(parsed, test.parsed);
    std::string dump;
    if (parsed) property.Dump(dump);
    EXPECT_EQ(parsed ? dump : std::string("-"), test.dump);
    std::string errors = ParseErrorText();
    EXPECT_EQ(errors.substr(0, errors.find(',')), test.error);
}

const AdjectiveCase kAdjectiveCases[] = {
    // Forms of the date and time functions: the adjective is the form code,
    // "english" adds 1000 and "system" 2000.
    { "long date", true, "(property 3 function 50)", "" },
    { "abbreviated time", true, "(property 2 function 238)", "" },
    { "internet date", true, "(property 4 function 50)", "" },
    { "long system date", true, "(property 2003 function 50)", "" },
    { "system date", true, "(property 2007 function 50)", "" },
    { "english time", true, "(property 1006 function 238)", "" },
    { "short english date", true, "(property 1001 function 50)", "" },
    { "long internet date", true, "(property 4 function 50)", "" },
    { "short monthnames", true, "(property 1 function 131)", "" },
    { "long seconds", true, "(property 3 function 192)", "" },
    { "detailed files", true, "(property 3 function 70)", "" },
    // Screens: only the working area, and "screenrects" is one line a screen.
    { "working screenrect", true, "(property 1008 function 187)", "" },
    { "working screenrects", true, "(property 1003 function 187)", "" },
    { "long screenrect", false, "-", "122" },
    { "internet time", false, "-", "122" },
    // Name, id and owner composed with the adjective, then an object path.
    { "short id of me", true, "(property 221 of (chunk of me))", "" },
    { "long name of me", true, "(property 219 of (chunk of me))", "" },
    // What cannot follow an adjective.
    { "long", false, "-", "146" },
    { "long abs", false, "-", "144" },
    { "long text of me", false, "-", "292" },
    { "long 12", false, "-", "145" },
    // The folder properties need the word "folder".
    { "engine folder", true, "(property 624)", "" },
    { "home directory", true, "(property 628)", "" },
    { "temporary", false, "-", "146" },
    { "desktop file", false, "-", "145" },
};

INSTANTIATE_TEST_SUITE_P(Forms, QVPropertyAdjectiveCases, testing::ValuesIn(kAdjectiveCases));

} // namespace
