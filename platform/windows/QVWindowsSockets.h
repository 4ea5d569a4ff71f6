// The platform's socket layer: fills the socket services' table and the
// socket record's close hook.
#pragma once

void QVWindowsSocketsInstall();

#include <stdint.h>

// The window that socket events reach as WM_USER messages (null: none, and
// the no-user-interface wait selects on the sockets instead). The windows
// layer sets it when it makes its socket window.
void QVWindowsSocketsSetWindow(void* window);

// A socket event of the socket window: the native socket, the event (FD_READ,
// FD_WRITE, FD_ACCEPT, FD_CONNECT, FD_CLOSE) and its error. True when it
// was handled (always, as the window procedure expects).
bool QVWindowsSocketsHandleNotification(uintptr_t native, uint32_t event, uint32_t error);
