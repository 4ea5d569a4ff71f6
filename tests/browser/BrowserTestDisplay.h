// A virtual X server for the whole test program: the kit's GTK thread keeps
// its connection for the life of the process, so the server is started
// once, before the tests, and ends by itself when the program's last
// connection closes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Starts the server and points DISPLAY at it; false (with why) when it did
// not come up within its limit.
bool QVBrowserTestStartDisplay(std::string& r_failure);

// The test program: the server started (1 when it does not start), the
// environment (if any) added, every test run; it leaves without unwinding,
// as the kit's thread still holds the display.
int QVBrowserTestRun(int argc, char** argv, testing::Environment* environment);

// Runs passes of the host's wait until the predicate holds, up to 45 s (a
// loaded machine running the sanitizer build is slow to start the kit's
// page process); false when it never did.
template <typename Done, typename Pass> bool QVBrowserTestWaitFor(Done done, Pass pass)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        pass();
    }
    return true;
}
