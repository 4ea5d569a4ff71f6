// Tests of the foundation (QVStringFormat).

#include <gtest/gtest.h>
