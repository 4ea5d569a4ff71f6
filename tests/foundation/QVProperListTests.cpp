// Tests of the foundation (QVProperList).

#include <gtest/gtest.h>
