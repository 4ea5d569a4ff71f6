// Tests of the foundation (QVStringEdit).

#include <gtest/gtest.h>
