// Tests of the foundation (QVStringCompare).

#include <gtest/gtest.h>
