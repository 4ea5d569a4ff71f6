// The engine's globals that every statement and handler call reads. The
// engine's libraries are compiled position-independent but only ever linked
// into executables, which export nothing: marked hidden, such a global is
// read and written straight at its address instead of through the global
// offset table, one instruction less each time.
#pragma once

#define QV_DIRECT_GLOBAL __attribute__((visibility("hidden")))
