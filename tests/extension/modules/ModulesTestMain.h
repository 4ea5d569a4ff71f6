// The environment the library module tests run in: the foundation and the
// machine started once around them, the local time zone UTC.
#pragma once

#include <gtest/gtest.h>

testing::Environment* QVModulesTestEnvironment();
