// Tests of the foundation (QVUnicodeFilter).

#include <gtest/gtest.h>
