/* Test controls of the Windows stand-in, used only by tests. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the drive letter (A-Z, either case) to a POSIX folder; null restores "/". */
void QVWin32SetDriveRoot(char drive, const char* folder);
/* Maps the drives the text names, "X=folder" entries separated by ";" (the
 * form of QV_WIN32_DRIVE_ROOTS, which is read once before the first path). */
void QVWin32LoadDriveRoots(const char* roots);
/* Replaces the command line that GetCommandLineW answers; null restores the
 * process's own. */
void QVWin32SetCommandLine(const char16_t* command_line);
/* Maps a POSIX errno value to the platform error code that the stand-in sets. */
unsigned QVWin32ErrorFromErrno(int error_number);
/* Keeps the registry in this file; null restores the default place
 * (QV_WIN32_REGISTRY, else $HOME/.local/share/qv-win32/registry). */
void QVWin32SetRegistryFile(const char* path);
/* Makes ShellExecuteW call the hook with the verb and file and answer its
 * value, launching nothing; null restores the stand-in's own behaviour. */
void QVWin32SetShellOpenHook(intptr_t (*hook)(const char16_t* verb, const char16_t* file));

/* Makes GetVersionExA report this version (6.2 by default). */
void QVWin32SetVersion(unsigned major, unsigned minor);
/* Reads the DNS servers of GetNetworkParams from this file; null restores
 * /etc/resolv.conf. */
void QVWin32SetResolverFile(const char* path);
/* Makes GetAdaptersInfo list these adapters instead of the host's
 * interfaces: lines of "name address" (an adapter's further addresses are
 * further lines with its name); null restores the host's interfaces. */
void QVWin32SetAdapters(const char* lines);
/* Makes the device path "\\.\name" (any case) open the POSIX device at the
 * path (a pseudo-terminal in tests); a null path removes the name. */
void QVWin32SetDevice(const char* name, const char* path);
/* Makes the "ROOT" certificate store read this PEM file or every file of
 * this folder; null restores the system's certificates. */
void QVWin32SetRootStore(const char* path);

/* Makes CreateFiberEx refuse reserves above this many bytes (0: no limit),
 * as a system without the address space would. */
void QVWin32SetFiberReserveLimit(SIZE_T bytes);
/* The reserve of the fiber that runs (0 on the thread's own stack). */
SIZE_T QVWin32CurrentFiberReserve(void);

/* The headless desktop (winuser.h). */
typedef struct QVWin32Monitor {
    LONG left, top, right, bottom;
    LONG work_left, work_top, work_right, work_bottom;
    UINT dpi; /* 0 for 96 */
    BOOL primary; /* the first one marked; the first monitor when none is */
} QVWin32Monitor;
/* Replaces the monitors, in enumeration order; none restores the one
 * monitor of 1920 x 1080 at 96 DPI with its work area 40 pixels short.
 * Every top-level window gets WM_DISPLAYCHANGE posted (32 bits, the primary
 * monitor's size). The timed input's "<ms> monitor <width> <height> [dpi]"
 * makes one such monitor, its work area 40 pixels short. */
void QVWin32SetMonitors(const QVWin32Monitor* monitors, unsigned count);
/* Raw input, as a device would give it; a time of 0 is now (GetTickCount).
 * A key injected down while it is down repeats. Buttons: 1 left, 2 middle,
 * 3 right (as the user presses them: swapped buttons swap them). */
void QVWin32InjectMouseMove(int x, int y, DWORD time);
void QVWin32InjectButton(int button, BOOL down, DWORD time);
void QVWin32InjectWheel(BOOL horizontal, int delta, DWORD time);
void QVWin32InjectKey(unsigned virtual_key, BOOL extended, BOOL down, DWORD time);
/* Runs one line of the timed input's form at once (without its time), as
 * QV_WIN32_INPUT's lines run when they fall due: "<ms> move <x> <y>",
 * "<ms> down|up|click <button>", "<ms> key <vk> down|up [extended]",
 * "<ms> tap <vk>", "<ms> wheel|hwheel <delta>", and for the active window
 * as the user would drag or close it "<ms> size <width> <height>" (its
 * frame), "<ms> moveto <x> <y>", "<ms> close", "<ms> deactivate" (the user
 * turns to another program), "<ms> icon down|up|click <button>" (a press
 * of the notification area's first icon, told to its owner as the icon's
 * callback message), "<ms> theme" and "<ms> colors" (another visual
 * style or other system colours) and "<ms> monitor <width> <height> [dpi]"; the times count from the
 * moment the first window shows. FALSE for a line of another form.
 * QV_WIN32_INPUT's file may also have "<ms> shot <name>": once the desktop
 * has settled (no paint or input waiting, nothing changed for 100 ms), the
 * composed virtual screen is compared with <name>.png in the file's folder
 * (QV_UPDATE_GOLDEN set writes it instead); a difference is said on the
 * standard error and the desktop is left as <name>-actual.png; and
 * "<ms> menu <positions>", the pick of the popup menu shown then (winuser.h),
 * which waits until one is. */
BOOL QVWin32RunTimedInputLine(const char* line);
/* The user turns to another program: no window stays active, and every
 * top-level window hears WM_ACTIVATEAPP (FALSE); activating a window again
 * (a click, SetForegroundWindow) sends WM_ACTIVATEAPP (TRUE) first. The
 * timed input's "<ms> deactivate" does this. */
void QVWin32DeactivateApplication(void);
/* The user picks another visual style (theme TRUE) or other system colours:
 * every top-level window gets WM_THEMECHANGED or WM_SYSCOLORCHANGE posted.
 * The timed input's "<ms> theme" and "<ms> colors" do this. */
void QVWin32ChangeSystemLook(BOOL theme);
/* "us" (the default), "us-intl" (dead keys: ' " ` ~ ^) or "us-altgr" (the
 * right Alt is AltGr: AltGr with Q, E, 2 and 3 give @, the euro sign, the
 * superscripts two and three). FALSE for another name. */
BOOL QVWin32SetKeyboardLayout(const char* name);
/* Sets a toggle key's state (VK_CAPITAL, VK_NUMLOCK). */
void QVWin32SetToggle(unsigned virtual_key, BOOL on);
/* Swaps the buttons' messages: the right physical button gives the left
 * button's messages. GetAsyncKeyState still reads the physical buttons. */
void QVWin32SetSwapButtons(BOOL swap);
/* 500 milliseconds by default. */
void QVWin32SetDoubleClickTime(UINT milliseconds);
/* Moves GetTickCount (and timers) on. */
void QVWin32AdvanceTickCount(DWORD milliseconds);
/* How long GetMessageW waits for a message before it answers -1. */
void QVWin32SetIdleLimit(DWORD milliseconds);
/* Whether a display shows the desktop (QV_WIN32_BACKEND=x11 and its
 * display reached), so that a user sees its windows and answers them. */
BOOL QVWin32DesktopShown(void);
/* Whether input may still come: a display shows the desktop, or the timed
 * input has lines still to run. A loop that waits for the user gives up
 * when none is. */
BOOL QVWin32InputExpected(void);
/* Whether anything can still reach the calling thread's windows: a display
 * shows the desktop, timed input is still to come, a timer is set, a
 * message, paint or input waits for the thread, or the thread has a
 * message-only window (where other threads post). On the headless desktop
 * without them a window waits for ever. */
BOOL QVWin32InputCanArrive(void);
/* The composited desktop: pixels 0xAARRGGBB, rows top down. */
BOOL QVWin32ReadDesktop(int x, int y, int width, int height, uint32_t* r_pixels);
uint32_t QVWin32ReadDesktopPixel(int x, int y);
/* Starts (clearing what was kept) or stops keeping a line for each
 * Ellipse, Pie, Arc, SetWinMetaFileBits and PlayEnhMetaFile call with its
 * arguments, as "Arc(0, 0, 100, 100, 150, 50, 50, -50)". */
void QVWin32RecordGdiCalls(BOOL on);
/* Copies the kept lines (at most size - 1 bytes and a terminating 0),
 * forgets them and answers their whole length. */
size_t QVWin32TakeGdiCalls(char* r_text, size_t size);
/* The colour chooser's answerer: given the initial colour and the sixteen
 * custom colours (which it may change), TRUE with the chosen colour or
 * FALSE for a cancel; null cancels every chooser. */
typedef BOOL (*QVWin32ColorAnswerer)(COLORREF initial, COLORREF* x_custom, COLORREF* r_chosen);
void QVWin32SetColorAnswerer(QVWin32ColorAnswerer answerer);
/* The arguments of the last colour chooser (shown FALSE when none ran
 * since the last take). */
typedef struct QVWin32ColorDialogRecord {
    BOOL shown;
    HWND owner;
    COLORREF initial;
    DWORD flags;
} QVWin32ColorDialogRecord;
QVWin32ColorDialogRecord QVWin32TakeColorDialogRecord(void);
/* An icon or cursor made by CreateIconIndirect: its size, hot spot and
 * kind; with a buffer of at least width x height words, its pixels
 * (premultiplied 0xAARRGGBB, rows top down). FALSE for another handle (a
 * system cursor is its id, as LoadCursorA answers it). */
typedef struct QVWin32IconRecord {
    BOOL cursor;
    int width, height;
    int hot_x, hot_y;
} QVWin32IconRecord;
BOOL QVWin32DescribeIcon(HICON icon, QVWin32IconRecord* r_record, uint32_t* r_pixels);
/* An icon of the notification area, as Shell_NotifyIconW last left it, and
 * the number of calls that changed it; FALSE when the window has no icon of
 * the id. */
typedef struct QVWin32NotifyIconRecord {
    UINT callback_message;
    HICON icon;
    WCHAR tip[128];
    DWORD size; /* the cbSize the caller gave */
    unsigned changes;
    BOOL docked; /* shown in a display's system tray */
} QVWin32NotifyIconRecord;
BOOL QVWin32GetNotifyIcon(HWND window, UINT id, QVWin32NotifyIconRecord* r_record);
/* The drag image the drag-source helper last took (shown FALSE when none
 * since the last take): its size, offset from the pointer and key colour;
 * with a buffer of at least width x height words, its pixels as the bitmap
 * held them (0xAARRGGBB, rows top down). FALSE when there was none. */
typedef struct QVWin32DragImageRecord {
    BOOL shown;
    int width, height;
    int offset_x, offset_y;
    COLORREF key;
} QVWin32DragImageRecord;
BOOL QVWin32TakeDragImage(QVWin32DragImageRecord* r_record, uint32_t* r_pixels, size_t capacity);
/* The calls the drop-target helpers were made since the last take, in
 * order, as "enter x,y effect;", "over x,y effect;", "leave;" and
 * "drop x,y effect;" (the effect in decimal), the window of the last enter,
 * and how many helpers live now. With fail set, making a drop-target helper
 * fails (E_OUTOFMEMORY) until it is cleared. */
typedef struct QVWin32DropTargetHelperRecord {
    char calls[512];
    HWND window;
    int live;
    int made;
} QVWin32DropTargetHelperRecord;
void QVWin32TakeDropTargetHelperCalls(QVWin32DropTargetHelperRecord* r_record);
void QVWin32FailDropTargetHelpers(BOOL fail);
/* The user of the dialog boxes: called on the dialog's thread once its
 * procedure has taken WM_INITDIALOG, it may fill the items and send the
 * dialog its commands (WM_COMMAND with IDOK); null answers none, and every
 * dialog is cancelled. */
typedef void (*QVWin32DialogAnswerer)(HWND dialog, void* context);
void QVWin32SetDialogAnswerer(QVWin32DialogAnswerer answerer, void* context);
/* The user of the popup menus: called for each menu TrackPopupMenu shows
 * (with the point it shows at), it answers the command id picked, or 0 to
 * dismiss the menu; it may walk the menu with GetMenuItemInfoW. Null
 * restores the timed input's picks. */
typedef UINT (*QVWin32MenuAnswerer)(HMENU menu, int x, int y, void* context);
void QVWin32SetMenuAnswerer(QVWin32MenuAnswerer answerer, void* context);
/* Destroys every window and forgets the classes, monitors, focus, capture,
 * key state and layout. */
void QVWin32ResetDesktop(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* The OLE clipboard as another program leaves it: the data object (which
 * gains a reference; null empties the clipboard) becomes what
 * OleGetClipboard answers, and no data object of this process is current. */
struct IDataObject;
void QVWin32TestPlaceClipboard(IDataObject* data_object);
/* How many times OleSetClipboard has succeeded since the last reset; the
 * reset also empties the clipboard. */
unsigned QVWin32TestClipboardSetCount(void);
void QVWin32TestResetClipboard(void);
/* Converts what a display's client offers (count targets, each a name with
 * its bytes) to clipboard formats as a paste or a drop from it reads them,
 * handing each format to the callback, and then those formats back to
 * targets as the display's clients would be offered them. */
void QVWin32TestConvertTargets(unsigned count, const char* const* names, const unsigned char* const* bytes,
    const size_t* sizes, void (*take)(void* context, unsigned format, const unsigned char* bytes, size_t size),
    void* context);
#endif
