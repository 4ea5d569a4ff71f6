// Benchmarks of the foundation (String).

#include <benchmark/benchmark.h>
