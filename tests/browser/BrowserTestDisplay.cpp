/*
 * Starts an Xvfb server as a child process, learns through a pipe which display number it took,
 * and puts that number in DISPLAY before any test runs. QVBrowserTestRun sets the order: gtest
 * reads its arguments, the server comes up, the environment is added, the tests run, and the
 * process leaves through _exit. Defining QV_BROWSER_DISPLAY_WITHOUT_MAIN drops main, so that a
 * program can call QVBrowserTestRun with an environment of its own.
 */
#include "BrowserTestDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

bool QVBrowserTestStartDisplay(std::string& r_failure)
{
    int ends[2];
    if (pipe(ends) != 0) {
        r_failure = "no pipe for Xvfb's display number";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        r_failure = "Xvfb could not be started";
        return false;
    }
    if (pid == 0) {
        // The server also goes if this program dies without closing.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ends[0]);
        std::string fd = std::to_string(ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
            "tcp", "-terminate", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, read returns 0 as soon as Xvfb exits, and
    // the loop below need not run to its limit.
    close(ends[1]);
    std::string number;
    pollfd poll_fd { ends[0], POLLIN, 0 };
    // Xvfb writes its display number and a line feed once it listens.
    for (int waited = 0; waited < 20000;) {
        int ready = poll(&poll_fd, 1, 100);
        waited += 100;
        if (ready <= 0)
            continue;
        char c;
        ssize_t got = read(ends[0], &c, 1);
        if (got <= 0)
            break;
        if (c == '\n')
            break;
        number.push_back(c);
    }
    close(ends[0]);
    if (number.empty()) {
        r_failure = "Xvfb did not give its display within 20 s";
        kill(pid, SIGKILL);
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

int QVBrowserTestRun(int argc, char** argv, testing::Environment* environment)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string failure;
    // Listing the tests opens no browser, so it works without a display.
    if (!GTEST_FLAG_GET(list_tests) && !QVBrowserTestStartDisplay(failure)) {
        std::fprintf(stderr, "browser tests: %s\n", failure.c_str());
        return 1;
    }
    if (environment != nullptr)
        ::testing::AddGlobalTestEnvironment(environment);
    int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    // The kit's thread still holds the display: leave without unwinding it.
    _exit(result);
}

#ifndef QV_BROWSER_DISPLAY_WITHOUT_MAIN
int main(int argc, char** argv)
{
    return QVBrowserTestRun(argc, argv, nullptr);
}
#endif
