/* Thread messages between threads and processes. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A thread has a message queue once it has called PeekMessageW or
 * MsgWaitForMultipleObjects; posting to a thread without one fails with
 * ERROR_INVALID_THREAD_ID, as on the platform. The process's queues are
 * served by its message port: a Unix socket named by the process id in a
 * private folder of the user's ($XDG_RUNTIME_DIR/qv-win32-ports, else
 * /tmp/qv-win32-ports-<uid>, made 0700 and refused when it is not a real
 * folder of this user's that only the user may enter). The port takes a
 * message, or a handle DuplicateHandle sends, only from a peer whose
 * credentials (SO_PEERCRED) are of this user and of a process this one holds
 * a handle of: one it started (CreateProcessW, ShellExecuteExW) or one whose
 * thread it opened (OpenThread), besides itself. A refused post fails with
 * ERROR_ACCESS_DENIED in the sender and reaches no queue, so no other user
 * or process can speak for the process this one started or opened. */
#define WM_NULL 0x0000
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define QS_POSTMESSAGE 0x0008
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_ALLINPUT 0x04FF
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;
/* Only thread messages exist: the window must be NULL (or (HWND)-1). A
 * filter of 0 and 0 takes every message. */
BOOL WINAPI PeekMessageW(LPMSG r_message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
/* Answers WAIT_OBJECT_0 + i for the first signalled handle (an ended process
 * or thread), WAIT_OBJECT_0 + count when a message arrived since the queue
 * was last looked at, WAIT_TIMEOUT or WAIT_FAILED. Waiting for all handles
 * is not offered. */
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                       DWORD milliseconds, DWORD wake_mask);

#ifdef __cplusplus
}
#endif
