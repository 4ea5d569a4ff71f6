// The abort-key query as the script engine asks it between statements and
// before handler calls: the screen's answer (the headless screen never sees
// the key). QVAbortKeyPending is the test control that stands for a pressed
// key; reading it clears it.
#pragma once

#include <stdint.h>

extern uint8_t QVAbortKeyPending;

bool QVExecCheckAbortKey();
