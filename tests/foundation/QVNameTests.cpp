// Tests of the foundation (QVName).

#include <gtest/gtest.h>
