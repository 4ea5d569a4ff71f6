// Tests of the foundation (QVStream).

#include <gtest/gtest.h>
