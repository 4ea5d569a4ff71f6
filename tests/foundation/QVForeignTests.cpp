// Tests of the foundation (QVForeign).

#include <gtest/gtest.h>
