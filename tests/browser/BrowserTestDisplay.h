// A virtual X server for the whole test program: the kit's GTK thread keeps
// its connection for the life of the process, so the server is started
// once, before the tests, and ends by itself when the program's last
// connection closes.
#pragma once

#include <string>

// Starts the server and points DISPLAY at it; false (with why) when it did
// not come up within its limit.
bool QVBrowserTestStartDisplay(std::string& r_failure);
