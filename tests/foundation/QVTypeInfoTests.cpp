// Tests of the foundation (QVTypeInfo).

#include <gtest/gtest.h>
