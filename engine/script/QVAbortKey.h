// The abort-key query as the script engine asks it between statements and
// before handler calls: the screen's answer (the headless screen never sees
// the key). QVAbortKeyPending is the test control that stands for a pressed
// key; reading it clears it.
#pragma once

#include "QVDirectGlobal.h"
#include "QVGlobals.h"
#include "QVScreen.h"

#include <stdint.h>

#include <bit>

extern QV_DIRECT_GLOBAL uint8_t QVAbortKeyPending;

// Test controls that stand for a key pressed once a script has run long
// enough, so that a sandboxed run of any script ends. While the budget is
// not 0 each check spends one of it; the check that would spend the last
// answers true, and so does every check after it until the budget is set
// again. While the deadline is not 0, every check at or after that time of
// the engine clock (the test clock, when one is set) answers true.
extern QV_DIRECT_GLOBAL uint32_t QVAbortCheckBudget;
extern QV_DIRECT_GLOBAL double QVAbortCheckDeadline;

// The checks past the test controls: the screen's answer. Every handler
// call and loop pass asks, so it stays inline.
inline bool QVExecCheckScreenAbortKey()
{
    QVScreen* screen = QVScreenGet();
    return screen != nullptr && screen->CheckAbortKey();
}
// The test controls' answer, once one of them is set.
bool QVExecCheckAbortTestControls();

// Asked between statements and before handler calls, so the common case (no
// test control set, no screen that polls) is inline.
inline bool QVExecCheckAbortKey()
{
    // One test of the three controls' bits and the count of screens that
    // poll, then the controls alone: a deadline of -0 takes the slower path,
    // which answers for it as for 0, and asks the screen last.
    uint64_t controls = QVAbortKeyPending | QVAbortCheckBudget
        | std::bit_cast<uint64_t>(QVAbortCheckDeadline);
    if ((controls | g_abortPollingScreens) == 0) [[likely]]
        return false;
    if (controls != 0) return QVExecCheckAbortTestControls();
    return QVExecCheckScreenAbortKey();
}
