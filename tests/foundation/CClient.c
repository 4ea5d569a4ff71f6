/* A C program that uses the foundation through libfoundation.so. */

#include "foundation.h"

#include <stdio.h>

static int failures = 0;

static void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "foundation_c_client: failed: %s\n", what);
        failures += 1;
    }
}

int main(void)
{
    if (!QVFoundationInitialize()) {
        fprintf(stderr, "foundation_c_client: the foundation did not initialise\n");
        return 1;
    }

    QVBooleanRef yes;
    check(QVBooleanCreateWithBool(true, &yes), "create a boolean");
    check(yes == kQVTrue, "true is kQVTrue");
    check(QVValueIsEqualTo(yes, kQVTrue), "true equals true");
    check(!QVValueIsEqualTo(yes, kQVFalse), "true differs from false");
    QVValueRelease(yes);

    QVFoundationFinalize();
    return failures == 0 ? 0 : 1;
}
