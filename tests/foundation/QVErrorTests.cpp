// Tests of the foundation (QVError).

#include <gtest/gtest.h>
