// Tests of the foundation (QVLocale).

#include <gtest/gtest.h>
