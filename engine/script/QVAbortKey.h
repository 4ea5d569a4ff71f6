// The abort-key query of the screen, as the script engine asks it between
// statements and before handler calls. The headless screen never sees the
// key, so the answer is the pending flag, which an embedder (or a test) sets
// to stand for a pressed key; reading it clears it.
#pragma once

#include <stdint.h>

extern uint8_t QVAbortKeyPending;

bool QVExecCheckAbortKey();
