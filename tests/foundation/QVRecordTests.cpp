// Tests of the foundation (QVRecord).

#include <gtest/gtest.h>
