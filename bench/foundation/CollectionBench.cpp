// Benchmarks of the foundation (Collection).

#include <benchmark/benchmark.h>
