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
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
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
/* A window of NULL takes the thread's messages and those of its windows,
 * (HWND)-1 the thread messages alone, another handle that window's. A filter
 * of 0 and 0 takes every message. Messages come in the platform's order:
 * sent messages are delivered to their window procedures first, then posted
 * messages (thread messages among them, in posting order), input, WM_QUIT,
 * WM_PAINT for a visible window with an update region, WM_TIMER last. */
BOOL WINAPI PeekMessageW(LPMSG r_message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
/* Answers WAIT_OBJECT_0 + i for the first signalled handle (an ended process
 * or thread), WAIT_OBJECT_0 + count when a message arrived since the queue
 * was last looked at, WAIT_TIMEOUT or WAIT_FAILED. Waiting for all handles
 * is not offered. */
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                       DWORD milliseconds, DWORD wake_mask);

/* Windows, on the stand-in's desktop.
 *
 * The backend is chosen by QV_WIN32_BACKEND, read once when the first
 * window class is registered: "headless" (or nothing) keeps every window a
 * pixel surface on a virtual desktop of the stand-in's own (one monitor of
 * 1920 x 1080 at 96 DPI, its work area 40 pixels short for a task bar,
 * unless a test sets others), or "x11": the desktop is also shown on the X
 * display that DISPLAY names, its one monitor the display's screen; each
 * shown window is a window of the display at its frame rectangle, shaped
 * by its window region, showing what the desktop composes there (a layered
 * window blended with what the desktop has below it), and the display's
 * pointer, buttons, wheel and keys arrive as the raw input of the test
 * control, the window manager's moves, sizes and close requests as the
 * user's. A display that cannot be reached, or another value, is said once
 * on standard error and every class registration fails with
 * ERROR_NOT_SUPPORTED. QVWin32ResetDesktop chooses the backend afresh.
 *
 * A window keeps its class, procedure, styles, outer and client rectangles
 * (screen pixels), extra words, title, visibility, update region and a
 * 32-bit pixel surface of its client area. The desktop composites the
 * visible windows in z-order (topmost windows above the others): the frame
 * in one flat colour, the caption band in another, then the client pixels;
 * a layered window blends at its alpha (SetLayeredWindowAttributes) or from
 * its own premultiplied picture (UpdateLayeredWindow); a window region clips
 * both. WindowFromPoint and the snapshots of the test control read that
 * composition, so a transparent pixel of a layered window, a point outside a
 * window's region and a WS_EX_TRANSPARENT layered window let the point
 * through to the window below.
 *
 * The frame sizes are those of the platform at 96 DPI: a caption of 23
 * pixels (17 for a tool window), a sizing frame of 8, a fixed or dialog
 * frame of 3, a thin border of 1. Windows have no children here: a window is
 * always top-level, whatever its style.
 *
 * Sent messages to a window of the calling thread run its procedure at
 * once; from another thread they wait in the owner's queue until it next
 * retrieves messages, for at most 10 seconds (then 0, ERROR_TIMEOUT).
 * Input comes only from the test control (QVWin32Testing.h) or the timed
 * input file that QV_WIN32_INPUT names: it updates the asynchronous key and
 * button state at once and GetKeyState as each input message is taken, and
 * makes the messages the platform would (WM_SETCURSOR before each mouse
 * message, double-click messages for classes with CS_DBLCLKS, key messages
 * with repeat, previous-state and context bits, the system-key forms while
 * Alt is down without Control, a left Control before a right Alt on layouts
 * where it is AltGr). TranslateMessage turns key presses into characters
 * through the keyboard layout the test control chose ("us" by default):
 * dead keys, AltGr and Alt with keypad digits (decimal, or hexadecimal
 * after the keypad "+") compose as on the platform. */
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, ULONG_PTR, DWORD);
typedef struct HMENU__* HMENU;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HDC__* HDC;
typedef struct HRGN__* HRGN;
typedef struct HBITMAP__* HBITMAP;
typedef struct HMONITOR__* HMONITOR;
typedef struct HKL__* HKL;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;
typedef POINT* LPPOINT;

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW;
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;
typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS;
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;
typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);

#define MAKEINTRESOURCEA(id) ((LPSTR)(ULONG_PTR)(WORD)(id))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZE MAKEINTRESOURCEA(32640)
#define IDC_HELP MAKEINTRESOURCEA(32651)
#define COLOR_WINDOW 5
#define LOWORD(value) ((WORD)(((DWORD_PTR)(value)) & 0xFFFF))
#define HIWORD(value) ((WORD)((((DWORD_PTR)(value)) >> 16) & 0xFFFF))
#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | ((DWORD)((WORD)(high))) << 16))
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)MAKELONG(low, high))
#define MAKEWPARAM(low, high) ((WPARAM)(DWORD)MAKELONG(low, high))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define WHEEL_DELTA 120

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define PRF_CHECKVISIBLE 0x00000001L
#define PRF_NONCLIENT 0x00000002L
#define PRF_CLIENT 0x00000004L
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CHILDREN 0x00000010L
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWERBROADCAST 0x0218
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_CAPTURECHANGED 0x0215
#define WM_THEMECHANGED 0x031A
#define WM_APP 0x8000
#define HTCLIENT 1
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_SAVEBITS 0x0800
#define CS_DROPSHADOW 0x00020000

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define CW_USEDEFAULT ((int)0x80000000)

#define GWLP_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)

#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_BROADCAST ((HWND)0xFFFF)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_CHILD 5

#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_UPDATENOW 0x0100
#define RDW_FRAME 0x0400

#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
#define ULW_ALPHA 0x00000002
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_SWAPBUTTON 23
#define SM_CXSIZEFRAME 32
#define SM_CYSIZEFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CYSMCAPTION 51
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_REMOTESESSION 0x1000
#define SPI_GETWORKAREA 0x0030
#define MONITORINFOF_PRIMARY 0x00000001
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MDT_EFFECTIVE_DPI 0

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_SNAPSHOT 0x2C
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define KF_EXTENDED 0x0100
#define ERROR_TIMEOUT 1460
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CANNOT_FIND_WND_CLASS 1407

ATOM WINAPI RegisterClassW(const WNDCLASSW* window_class);
ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class);
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* window_class);
BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance);
/* Sends WM_NCCREATE and WM_CREATE (a failure of either, FALSE or -1,
 * destroys the window and answers NULL); CW_USEDEFAULT places the window
 * at a cascade position of the primary monitor's work area. A WS_VISIBLE
 * window is shown as ShowWindow(SW_SHOW) would. */
HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
/* WM_CLOSE destroys the window, WM_PAINT validates it, WM_NCHITTEST answers
 * HTCLIENT, WM_ACTIVATE gives an activated window the focus, WM_NCACTIVATE
 * draws the caption in the active (wParam TRUE) or inactive caption colour
 * and answers TRUE, WM_SYSKEYDOWN with Alt and F4 sends WM_CLOSE; the rest 0. */
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WINAPI CallWindowProcW(
    WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI PeekMessageA(
    LPMSG r_message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
/* Answers 0 for WM_QUIT; on the headless desktop a wait that finds nothing
 * for the idle limit (30 seconds, QVWin32SetIdleLimit) answers -1 with
 * ERROR_TIMEOUT, so that no loop waits for ever. */
BOOL WINAPI GetMessageW(LPMSG r_message, HWND window, UINT filter_min, UINT filter_max);
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageW(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);
void WINAPI PostQuitMessage(int exit_code);
LONG WINAPI GetMessageTime(void);
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
/* Milliseconds of the monotonic clock, moved on by QVWin32AdvanceTickCount. */
DWORD WINAPI GetTickCount(void);
typedef ULONG_PTR UINT_PTR;
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
BOOL WINAPI GetUpdateRect(HWND window, LPRECT r_rect, BOOL erase);
/* Copies the update region into the region given; answers its complexity. */
int WINAPI GetUpdateRgn(HWND window, HRGN x_region, BOOL erase);
BOOL WINAPI UpdateWindow(HWND window);
BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT r_paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC context);

BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsWindowUnicode(HWND window);
BOOL WINAPI IsWindowEnabled(HWND window);
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
/* A top-level window shown with SWP_SHOWWINDOW and SWP_NOREDRAW (and not
 * layered) is not asked to paint: its client area keeps the pixels the
 * desktop showed there, as a screen without composition would. */
BOOL WINAPI SetWindowPos(
    HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI GetWindowRect(HWND window, LPRECT r_rect);
BOOL WINAPI GetClientRect(HWND window, LPRECT r_rect);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT x_point);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT x_point);
HWND WINAPI WindowFromPoint(POINT point);
HWND WINAPI GetWindow(HWND window, UINT command);
HWND WINAPI GetDesktopWindow(void);
/* Child windows: WS_CHILD with a parent keeps its frame in the parent's
 * client coordinates; SetParent with null (or the desktop) makes a window
 * top-level again. The default WM_PRINTCLIENT copies what the window last
 * painted, and the default WM_PRINT with PRF_CHILDREN what its shown
 * children did, since the desktop keeps every window's pixels. */
HWND WINAPI GetParent(HWND window);
HWND WINAPI SetParent(HWND window, HWND new_parent);
BOOL WINAPI IsChild(HWND parent, HWND window);
LONG WINAPI GetWindowLongA(HWND window, int index);
/* A window's system menu: its items are the commands below, by command
 * only. EnableMenuItem answers the item's previous state (-1 for no such
 * item); GetSystemMenu with revert puts every item back to enabled and
 * answers NULL. Alt with F4 does nothing while Close is greyed. */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
/* The top-level windows, in z-order, whose class name and title are those
 * given (either compared without case; null matches any). Besides this
 * process's windows the desktop has the shell's: its task bar, of class
 * "Shell_TrayWnd" with an empty title, along the bottom of the primary
 * monitor below its work area, and its Start button, of class "Button"
 * titled "Start", at the task bar's left end. They show or hide through
 * ShowWindow and SetWindowPos (which move or size neither), answer
 * IsWindowVisible and GetWindowRect, and are shown again when the desktop
 * is reset. The shell draws them, not the desktop's composition: they are
 * kept as state only (headless and on a display alike, where the display's
 * own panels are left alone), never met by WindowFromPoint. Hiding them
 * leaves the work area as it is. */
HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title);
HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR title);
HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR title);
HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title);
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
/* Popup menus: items of text or separators, each with a state, a command
 * id, a submenu and item data, kept until DestroyMenu (which destroys the
 * submenus too). TrackPopupMenu(Ex) shows one menu at a time and waits for
 * the user's pick: with TPM_RETURNCMD it answers the picked command (0
 * when the menu is dismissed), otherwise it posts WM_COMMAND with it to the
 * owner and answers TRUE. No menu is drawn, headless or on a display: the
 * pick comes from the test control's answerer (QVWin32Testing.h) or from
 * the timed input's "<ms> menu <positions>" line, which waits until a menu
 * is tracked and picks by positions from 1, "/" leading into a submenu
 * ("2/1"; "0" dismisses). While it waits the thread's other messages are
 * dispatched; Escape, a button press, or no more timed input to come
 * dismiss the menu. A disabled item, a separator or an item with a submenu
 * is never picked. */
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020E
#define MF_STRING 0x0000
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MFT_STRING 0x0000
#define MFT_SEPARATOR 0x0800
#define MFS_ENABLED 0x0000
#define MFS_GRAYED 0x0003
#define MFS_DISABLED 0x0003
#define MIIM_STATE 0x0001
#define MIIM_ID 0x0002
#define MIIM_SUBMENU 0x0004
#define MIIM_TYPE 0x0010
#define MIIM_DATA 0x0020
#define MIIM_STRING 0x0040
#define MIIM_FTYPE 0x0100
#define TPM_LEFTALIGN 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_POPUP_ALREADY_ACTIVE 1446
#define ERROR_MENU_ITEM_NOT_FOUND 1456
typedef struct tagMENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;
HMENU WINAPI CreatePopupMenu(void);
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
int WINAPI GetMenuItemCount(HMENU menu);
BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
BOOL WINAPI InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOW info);
BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOW x_info);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
LONG WINAPI GetWindowLongW(HWND window, int index);
LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size);
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus(void);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI GetForegroundWindow(void);
BOOL WINAPI AdjustWindowRectEx(LPRECT x_rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI GetLayeredWindowAttributes(HWND window, COLORREF* r_key, BYTE* r_alpha, DWORD* r_flags);
/* Takes the window's picture (premultiplied, from the source context's
 * bitmap) and, when given, its position and size. */
BOOL WINAPI UpdateLayeredWindow(HWND window, HDC destination, POINT* position, SIZE* size,
    HDC source, POINT* source_point, COLORREF key, BLENDFUNCTION* blend, DWORD flags);
/* The window takes the region (in window coordinates) over; NULL removes it. */
int WINAPI SetWindowRgn(HWND window, HRGN region, BOOL redraw);

short WINAPI GetKeyState(int virtual_key);
short WINAPI GetAsyncKeyState(int virtual_key);
BOOL WINAPI GetKeyboardState(BYTE* r_state);
HKL WINAPI GetKeyboardLayout(DWORD thread_id);
BOOL WINAPI GetCursorPos(LPPOINT r_point);
BOOL WINAPI SetCursorPos(int x, int y);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
/* The cursor last set (null when none is). */
HCURSOR WINAPI GetCursor(void);
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;
/* An icon or cursor of the colour bitmap's pixels (a 32-bit bitmap with
 * alpha; premultiplied) and size; the mask must be a bitmap of the same
 * size. Both bitmaps stay the caller's. */
HICON WINAPI CreateIconIndirect(PICONINFO info);
/* Frees an icon or cursor made by CreateIconIndirect; FALSE for another
 * handle (the system's cursors are shared and never freed). */
BOOL WINAPI DestroyIcon(HICON icon);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
int WINAPI GetSystemMetrics(int index);
UINT WINAPI GetDoubleClickTime(void);
UINT WINAPI GetCaretBlinkTime(void);
BOOL WINAPI SystemParametersInfoA(UINT action, UINT parameter, LPVOID data, UINT flags);
BOOL WINAPI MessageBeep(UINT type);
BOOL WINAPI Beep(DWORD frequency, DWORD duration);

/* Monitors, in the order the test control gave them; each has its own DPI
 * (GetDpiForMonitor, which this stand-in offers from user32 itself). */
BOOL WINAPI EnumDisplayMonitors(HDC context, LPCRECT clip, MONITORENUMPROC procedure, LPARAM data);
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO r_information);
BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO r_information);
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);
LONG WINAPI GetDpiForMonitor(HMONITOR monitor, int kind, UINT* r_dpi_x, UINT* r_dpi_y);
BOOL WINAPI SetProcessDPIAware(void);
BOOL WINAPI IsProcessDPIAware(void);

/* Dialog boxes from templates in memory (DLGTEMPLATE and its items, each
 * item DWORD-aligned; classes by name or by the ordinals 0x0080 button,
 * 0x0081 edit and 0x0082 static). The dialog runs modally on the calling
 * thread: its procedure gets WM_INITDIALOG with the parameter, then the
 * test control's answerer (QVWin32SetDialogAnswerer) is asked; a dialog
 * that has not ended then is sent IDCANCEL, as closing it would, since a
 * desktop without a user answers nothing else. Positions and sizes are in
 * dialog units of 2 by 2 pixels. */
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define IDOK 1
#define IDCANCEL 2
/* A message box with an OK button only (MB_OK; the stand-in shows no
 * other buttons and answers IDOK). On a display it is a modal window of
 * its own, titled with the caption, the text drawn as a row of marks (the
 * stand-in's window contexts draw no glyphs) above an OK button that a
 * click, Return or a close request presses. Without a display, where
 * nobody could press it, the caption and the text go to the standard error
 * stream as one line, "caption: text", and IDOK is answered at once.
 * MessageBoxA takes the texts in the ANSI code page. */
#define MB_OK 0x00000000L
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define ES_PASSWORD 0x0020L
#define BS_DEFPUSHBUTTON 0x0001L
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
typedef intptr_t INT_PTR;
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
#pragma pack(push, 2)
typedef struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x, y, cx, cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x, y, cx, cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
/* The procedure's answer, or -1 when the template or a window could not
 * be made. */
INT_PTR WINAPI DialogBoxIndirectParamW(
    HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure, LPARAM parameter);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
/* The dialog's first item of the identifier, or null. */
HWND WINAPI GetDlgItem(HWND dialog, int id);
BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);

#ifdef __cplusplus
}
#endif
