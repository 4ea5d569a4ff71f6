// Benchmarks of the foundation (Name).

#include <benchmark/benchmark.h>
