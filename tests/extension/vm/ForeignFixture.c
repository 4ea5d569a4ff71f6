/* A small native library that the foreign handler tests bind and call. */

#include <stdarg.h>
#include <stdint.h>

int32_t fixture_add(int32_t a, int32_t b)
{
    return a + b;
}

double fixture_scale(double value, double factor)
{
    return value * factor;
}

void fixture_divide(int32_t dividend, int32_t divisor, int32_t* r_quotient, int32_t* r_remainder)
{
    *r_quotient = dividend / divisor;
    *r_remainder = dividend % divisor;
}

void fixture_increment(uint32_t* x_counter)
{
    *x_counter += 1;
}

static int32_t s_found = 99;

/* Fills the out pointer only for key 1. */
void fixture_find(int32_t key, int32_t** r_found)
{
    if (key == 1) *r_found = &s_found;
}

int32_t fixture_read(const int32_t* pointer)
{
    return *pointer;
}

/* The sum of count variadic ints (which narrower integers are promoted to). */
int32_t fixture_sum_ints(int32_t count, ...)
{
    va_list arguments;
    va_start(arguments, count);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += va_arg(arguments, int32_t);
    va_end(arguments);
    return sum;
}

/* The sum of count variadic doubles (which floats are promoted to). */
double fixture_sum_doubles(int32_t count, ...)
{
    va_list arguments;
    va_start(arguments, count);
    double sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += va_arg(arguments, double);
    va_end(arguments);
    return sum;
}

/* Calls back into the caller's function. */
int32_t fixture_apply(int32_t (*callback)(int32_t, int32_t), int32_t a, int32_t b)
{
    return callback(a, b);
}

/* Whether two pointers (value references, to the caller) are the same. */
uint8_t fixture_same(const void* a, const void* b)
{
    return a == b;
}

/* Whether the number is even: a C bool result, false as often as true. */
_Bool fixture_is_even(int32_t value)
{
    return value % 2 == 0;
}
