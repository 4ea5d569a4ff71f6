// Tests of the foundation (QVListSet).

#include <gtest/gtest.h>
