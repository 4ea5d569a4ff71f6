// Engine-wide flags and counters that the script engine reads and sets. They
// are plain globals: everything that touches them runs on the main thread.
#pragma once

#include "QVDirectGlobal.h"
#include <stdint.h>

// Set by "exit to top", by "quit" and by the queued quit event; every
// statement runner stops after the statement in progress while it is set. The
// main loop clears it at each iteration.
extern QV_DIRECT_GLOBAL uint8_t QVExitToTopFlag;

// The global property "explicitvariables": while set, the parser refuses
// words that name no declared variable.
extern uint8_t QVExplicitVariablesFlag;

// Speculative parses in progress. While it is above 0 neither script error
// list records anything, so a reading that is tried and abandoned leaves no
// trace. Raise and lower it in pairs (QVSpeculativeParse does).
extern int32_t QVSpeculativeParseCount;

// Raises the speculative-parse counter for the lifetime of the object.
class QVSpeculativeParse {
public:
    QVSpeculativeParse() { QVSpeculativeParseCount += 1; }
    ~QVSpeculativeParse() { QVSpeculativeParseCount -= 1; }
    QVSpeculativeParse(const QVSpeculativeParse&) = delete;
    QVSpeculativeParse& operator=(const QVSpeculativeParse&) = delete;
};
