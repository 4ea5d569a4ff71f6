// Tests of the foundation (QVNumber).

#include <gtest/gtest.h>
