// Tests of the foundation (QVAllocationFailure).

#include <gtest/gtest.h>
