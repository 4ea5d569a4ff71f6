// Tests of the foundation (QVUnicode).

#include <gtest/gtest.h>
