#include "ScriptTestSupport.h"
#include <cstdio>
namespace {
class Probe : public ScriptTest {};
TEST_F(Probe, Print) {
    for (const char* t : {"date", "the max of 1", "abs(1, 2)"}) {
        ScriptTest::SetUp();
        auto r = ParseExpressionText(t);
        printf("[%s] -> [%s]\n", t, r.errors.c_str());
    }
}
}
