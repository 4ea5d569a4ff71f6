// The screen's portable state: the input state the window system reports,
// the signal counts, the event-wait depth, the key-code case fold and the
// engine clock with its test control.

#include "QVScreen.h"

#include "QVSystemServices.h"

#include <time.h>

// Keeps the input state in plain globals and gives the time from the first source available: the
// test clock once set, then the installed services, then the system's real-time clock. A test
// clock moves only when set, advanced or stepped by a drawn frame.
uint16_t g_modifierState = 0;
uint16_t g_mouseButtonState = 0;
QVPoint g_mousePoint { 0, 0 };
QVObjectHandle g_clickStack;
QVPoint g_clickPoint { 0, 0 };
uint16_t g_signalCount1 = 0;
uint16_t g_signalCount2 = 0;
uint32_t g_waitDepth = 0;

namespace {

bool s_testClockSet = false;
double s_testClock = 0.0;
double s_testClockStep = 0.0;

} // namespace

uint32_t QVKeyCodeFoldCase(uint32_t code)
{
    // In this range only the low byte is folded: 0x1000041 ends in 0x41, 'A', and becomes
    // 0x1000061.
    if (code >= 0x1000000 && code <= 0x1FFFFFF) {
        uint32_t low = code & 0xFF;
        if (low >= 'A' && low <= 'Z') return (code & ~0xFFu) | (low + ('a' - 'A'));
        return code;
    }
    if (code >= 128) return code;
    if (code >= 'A' && code <= 'Z') return code + ('a' - 'A');
    return code;
}

double QVScreenGetCurrentTime()
{
    if (s_testClockSet) return s_testClock;
    if (QVServicesGet() != nullptr) return QVServicesGetCurrentTime();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void QVScreenSetTestClock(double now)
{
    s_testClockSet = true;
    s_testClock = now;
}

void QVScreenAdvanceTestClock(double seconds)
{
    s_testClock += seconds;
}

void QVScreenClearTestClock()
{
    s_testClockSet = false;
    // Dropping the step too means a test clock set later ignores drawn frames until a new step is
    // given.
    s_testClockStep = 0.0;
}

void QVScreenSetTestClockStep(double seconds)
{
    // A negative or NaN step becomes 0, so drawn frames cannot turn the clock back.
    s_testClockStep = seconds > 0.0 ? seconds : 0.0;
}

void QVScreenTestClockFrameDrawn()
{
    if (s_testClockSet) s_testClock += s_testClockStep;
}

bool QVScreenHasTestClock()
{
    return s_testClockSet;
}
