// Tests of the foundation (QVArray).

#include <gtest/gtest.h>
