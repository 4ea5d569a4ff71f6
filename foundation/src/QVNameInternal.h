// Views of the name table for the foundation's own tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of buckets (a power of two, at least 1024) and of caseless classes.
uint32_t QVNameTableBucketCount();
uint32_t QVNameTableClassCount();
// The buckets the table's block holds: a halved table keeps its block, and growth
// up to this count reuses it without allocating.
size_t QVNameTableAllocatedBucketCount();
