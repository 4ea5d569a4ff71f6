// Views of the name table for the foundation's own tests and benchmarks.
#pragma once

#include <cstdint>

// The number of buckets (a power of two, at least 1024) and of caseless classes.
uint32_t QVNameTableBucketCount();
uint32_t QVNameTableClassCount();
