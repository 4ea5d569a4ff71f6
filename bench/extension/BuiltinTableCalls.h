// A stand-in for the foreign handler services that binds and calls only the
// entries of the built-in foreign table, so that the benchmarks' loops over
// the built-in handlers run before the full foreign call code is installed.
#pragma once

void BenchInstallBuiltinTableCalls();
