// Another instance's relaunch text arriving at the hidden window
// (WM_COPYDATA with 1027): its parameters, and the reply to the sender.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// The relaunch text as parameters: white space between them; a parameter
// beginning with a double quote runs to the next one (or the end) without
// the quotes, and an empty quoted one is dropped; a parameter written as a
// Windows path has slashes for its backslashes, any other keeps them.
std::vector<std::u16string> QVWin32SplitRelaunchText(const char16_t* text, uint32_t count);
// Whether the sender of a relaunch may speak for this program: a window of
// a process of this user running this executable.
bool QVWin32RelaunchSenderTrusted(uintptr_t sender_window);
// The reply to WM_COPYDATA: 0 refused (another kind of data, a sender not
// trusted, a "relaunch" not handled normally), 1 accepted (the result
// "background"), else the window to bring to the front.
intptr_t QVWin32HandleCopyData(uintptr_t sender_window, const void* copy_data);
