/* A C program that uses the foundation through libfoundation.so. */

#include "foundation.h"

#include <stdio.h>

/* Failures are counted, not fatal, so one run reports each failed check; main turns the count into
   the exit status. */
static int failures = 0;

/* The calls under test are made in the argument itself, so they run, and fill their out
   parameters, before the result is looked at. */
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
    /* This compares pointers: creating a boolean gives the shared constant, yet the reference
       still has to be released. */
    check(yes == kQVTrue, "true is kQVTrue");
    check(QVValueIsEqualTo(yes, kQVTrue), "true equals true");
    check(!QVValueIsEqualTo(yes, kQVFalse), "true differs from false");
    QVValueRelease(yes);

    /* Strings from C strings and from UTF-16, compared exactly and caselessly. */
    QVStringRef hello = NULL;
    QVStringRef shout = NULL;
    /* Two UTF-16 code units, a capital omega and an x, with no terminator, hence the explicit
       length of 2 below. */
    static const QVChar omega[] = { 0x03A9, 'x' };
    QVStringRef wide = NULL;
    check(QVStringCreateWithCString("Hello, world", &hello), "create a string");
    check(QVStringCreateWithCString("HELLO, WORLD", &shout), "create another string");
    check(QVStringCreateWithChars(omega, 2, &wide), "create a UTF-16 string");
    check(QVStringGetLength(hello) == 12, "length in code units");
    check(!QVStringIsEqualTo(hello, shout, kQVStringCompareExact), "exact comparison tells case");
    check(QVStringIsEqualTo(hello, shout, kQVStringCompareCaseless), "caseless comparison ignores case");
    /* Strings that compare equal under an option must hash alike under it, or hashed lookups would
       miss them. */
    check(QVStringHash(hello, kQVStringCompareCaseless) == QVStringHash(shout, kQVStringCompareCaseless),
          "caseless hashes agree");
    check(!QVStringIsNative(wide), "omega needs UTF-16");
    /* The first difference is at the second character, where e (0x65) is above E (0x45), so the
       result is positive. */
    check(QVStringCompareTo(hello, shout, kQVStringCompareExact) > 0, "lower case sorts after upper case");

    QVStringRef description = NULL;
    check(QVValueCopyDescription(hello, &description), "describe a string");
    check(QVStringIsEqualTo(description, QVSTR("\"Hello, world\""), kQVStringCompareExact),
          "a string's description is quoted");

    QVStringRef formatted = NULL;
    check(QVStringFormat(&formatted, "%d %@", 3, wide), "format with %@");
    /* The digit 3, a space, the omega and the x make 4 units, so %@ inserts a string without the
       quotes of its description. */
    check(QVStringGetLength(formatted) == 4, "formatted length");

    /* Each object is released while the foundation is still running, before it is finalized. */
    QVValueRelease(formatted);
    QVValueRelease(description);
    QVValueRelease(wide);
    QVValueRelease(shout);
    QVValueRelease(hello);

    QVFoundationFinalize();
    return failures == 0 ? 0 : 1;
}
