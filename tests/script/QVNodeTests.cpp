#include "ScriptTestSupport.h"
#include <cstdio>
namespace {
class Probe : public ScriptTest {};
TEST_F(Probe, Print) {
    const char* texts[] = {
 "2 + 3 * 4", "2 ^ 3 ^ 2", "10 - 4 - 3", "-x ^ 2", "a * -b", "not -x", "- -x", "(1, 2)",
 "x into y", "myFunc(1)", "myVar[1][k]", "(1 + 2", "()", "1 +", "* 2", "1 2", "(1 2)", "(1) not 2", "1 not 2",
 "1 and 2 or 3 and 4", "a & b && c", "1 < 2 = 3 < 4", "1 bitor 2 bitxor 3 bitand 4", "1 mod 2 div 3 wrap 4",
 "x \xC2\xB2 y", "2 * (3 + 4)", "((1))", "-(1)", "pi", "comma", "empty", "null",
 "the sqrt of 4 + 5", "sqrt(4 + 5)", "the date", "date()", "date", "the abs of", "abs", "abs(1, 2)",
 "average(1, 2, 3)", "the max of 1", "sum(1,)", "the templatebutton", "1.2.3", "0x1F", "\"a\" & \"b\"",
 "the itemdel", "itemdel", "the foo", "into", "x =< y", "there is a file x", "x is 1", "line 1 of x",
 "1 + + 2", "-2 ^ 2", "2 ^ -2", "a = b = c", "1 + 2 * 3 ^ 4 - 5", "f(a, b)", "f()", "f(1,,2)", "not not x",
 "x begins with y", "1 ,", ")", "1 )", "the", "", "- 1", "the the x", "the url x", "(1 + (2 * 3)) - 4",
 "abs(1", "abs(1 2)", "abs(1,2,3,4,5,6,7,8)", "\"open", "x /* no", "\xC3\x97", "\"s\" is a number",
    };
    for (const char* t : texts) {
        ScriptTest::SetUp();
        auto r = ParseExpressionText(t);
        printf("%-28s | %d | %-40s | %-30s | %s\n", t, r.parsed, r.dump.c_str(), r.errors.c_str(), r.rest.c_str());
    }
}
}
