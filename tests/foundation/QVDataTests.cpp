// Tests of the foundation (QVData).

#include <gtest/gtest.h>
