// Tests of the foundation (QVBridges).

#include <gtest/gtest.h>
