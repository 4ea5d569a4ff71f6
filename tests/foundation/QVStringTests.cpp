// Tests of the foundation (QVString).

#include <gtest/gtest.h>
