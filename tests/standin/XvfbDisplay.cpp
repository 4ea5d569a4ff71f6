/*
 * Starts a private Xvfb server as a child process and acts on it as an ordinary X client, reading
 * pixels, injecting input through XTEST and standing in for a window manager or a system tray. The
 * constructor forks the server, learns its display number over a pipe and opens the one
 * connection, m_peer, that the other methods share; the destructor closes it and then stops the
 * server. Requests that change something end in XSync, so the server has processed them by the
 * time the method returns, though the program under test may not have reacted yet.
 */
#include "XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kStartMilliseconds = 15000;
constexpr int kStopMilliseconds = 5000;

int64_t Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

// Each failure leaves a text in m_failure and no connection. A server that was already forked is
// still stopped by the destructor.
QVXvfbDisplay::QVXvfbDisplay(int width, int height)
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        m_failure = "no pipe";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = fork();
    if (m_pid == 0) {
        // The server ends with the process that started it, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Both pipe ends vanish at exec, so only this duplicate survives, and its number is what
        // -displayfd receives.
        int fd = dup(pipe_ends[1]); // without close-on-exec
        std::string fd_text = std::to_string(fd);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-br",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early gives end of file
    // here instead of using up the whole time limit.
    close(pipe_ends[1]);
    if (m_pid < 0) {
        close(pipe_ends[0]);
        m_failure = "cannot start Xvfb";
        return;
    }
    std::string number;
    int64_t deadline = Now() + kStartMilliseconds;
    // The number can arrive in pieces and is complete only at its newline: "9" and then "9\n"
    // become ":99". A timeout, poll error or end of file leaves it without one, which the check
    // after the loop catches.
    while (number.empty() || number.back() != '\n') {
        int left = int(deadline - Now());
        struct pollfd wait = { pipe_ends[0], POLLIN, 0 };
        if (left <= 0 || poll(&wait, 1, left) <= 0) break;
        char buffer[32];
        ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, size_t(got));
    }
    close(pipe_ends[0]);
    if (number.empty() || number.back() != '\n') {
        m_failure = "Xvfb did not give its display within the limit";
        return;
    }
    number.pop_back();
    m_name = ":" + number;
    m_peer = XOpenDisplay(m_name.c_str());
    if (m_peer == nullptr) m_failure = "cannot open the display " + m_name;
}

// Polls every 10 ms after SIGTERM and turns to SIGKILL after five seconds; the blocking wait then
// reaps the child so no zombie remains.
QVXvfbDisplay::~QVXvfbDisplay()
{
    if (m_peer != nullptr) XCloseDisplay(m_peer);
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int64_t deadline = Now() + kStopMilliseconds;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(10000);
    }
}

// Returns width * height pixels row by row, as 0xAARRGGBB with alpha forced to FF. Without a
// connection or an image they stay 0, which no pixel really read can equal.
std::vector<uint32_t> QVXvfbDisplay::Read(int x, int y, int width, int height, bool settle)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    if (m_peer == nullptr) return pixels;
    if (settle) Sync();
    // The rectangle must lie within the screen, or the server answers with a BadMatch error.
    XImage* image = XGetImage(m_peer, DefaultRootWindow(m_peer), x, y, unsigned(width),
        unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            pixels[size_t(row) * width + column]
                = uint32_t(XGetPixel(image, column, row) & 0xFFFFFF) | 0xFF000000u;
    XDestroyImage(image);
    return pixels;
}

void QVXvfbDisplay::Move(int x, int y)
{
    // The last argument is a delay, and CurrentTime is 0, so the event happens at once.
    XTestFakeMotionEvent(m_peer, 0, x, y, CurrentTime);
    XSync(m_peer, False);
}

void QVXvfbDisplay::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(m_peer, button, down, CurrentTime);
    XSync(m_peer, False);
}

void QVXvfbDisplay::Key(unsigned long symbol, bool down)
{
    // XTEST presses physical keys, so the symbol is mapped to a keycode and no modifier is added:
    // a capital letter needs Shift pressed by the caller.
    KeyCode code = XKeysymToKeycode(m_peer, symbol);
    XTestFakeKeyEvent(m_peer, code, down, CurrentTime);
    XSync(m_peer, False);
}

// Translating from the root to itself leaves the point as it is but yields the root's direct child
// there, or 0 over bare background.
unsigned long QVXvfbDisplay::WindowAt(int x, int y)
{
    Window root = DefaultRootWindow(m_peer), child = 0;
    int child_x, child_y;
    XTranslateCoordinates(m_peer, root, root, x, y, &child_x, &child_y, &child);
    return child;
}

unsigned long QVXvfbDisplay::Topmost()
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(m_peer, DefaultRootWindow(m_peer), &root, &parent, &children, &count) == 0)
        return 0;
    // The children come bottom first.
    for (unsigned index = count; index-- > 0 && found == 0;) {
        // From a count of 3 this visits 2, 1, 0; unmapped windows are passed over. The loop ends
        // through found rather than a return so that the list is freed.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_peer, children[index], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[index];
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Only asks the program to close: true means the message was sent, not that the window is gone.
bool QVXvfbDisplay::Close(unsigned long window)
{
    if (window == 0) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_peer, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_peer, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window.
    XSendEvent(m_peer, window, False, NoEventMask, &event);
    XSync(m_peer, False);
    return true;
}

bool QVXvfbDisplay::Configure(unsigned long window, int new_x, int new_y, int width, int height)
{
    if (window == 0) return false;
    XMoveResizeWindow(m_peer, window, new_x, new_y, unsigned(width), unsigned(height));
    XSync(m_peer, False);
    return true;
}

bool QVXvfbDisplay::RequestClose(int x, int y)
{
    return Close(WindowAt(x, y));
}

bool QVXvfbDisplay::Configure(int x, int y, int new_x, int new_y, int width, int height)
{
    return Configure(WindowAt(x, y), new_x, new_y, width, height);
}

bool QVXvfbDisplay::CloseTopmost()
{
    return Close(Topmost());
}

bool QVXvfbDisplay::ConfigureTopmost(int new_x, int new_y, int width, int height)
{
    return Configure(Topmost(), new_x, new_y, width, height);
}

// Override-redirect keeps a window manager from placing or framing the window. The caller passes
// the returned id to Uncover.
unsigned long QVXvfbDisplay::Cover(int x, int y, int width, int height)
{
    if (m_peer == nullptr) return 0;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(m_peer, DefaultScreen(m_peer));
    Window cover = XCreateWindow(m_peer, DefaultRootWindow(m_peer), x, y, unsigned(width),
        unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_peer, cover);
    XSync(m_peer, False);
    return cover;
}

void QVXvfbDisplay::Uncover(unsigned long window)
{
    if (m_peer == nullptr || window == 0) return;
    XDestroyWindow(m_peer, window);
    XSync(m_peer, False);
}

void QVXvfbDisplay::Focus(unsigned long window)
{
    // The window must be viewable, since X refuses focus to one that is not.
    if (m_peer == nullptr || window == 0) return;
    XSetInputFocus(m_peer, window, RevertToParent, CurrentTime);
    XSync(m_peer, False);
}

unsigned long QVXvfbDisplay::BecomeTray(int x, int y)
{
    if (m_peer == nullptr) return 0;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(m_peer, DefaultScreen(m_peer));
    Window tray = XCreateWindow(m_peer, DefaultRootWindow(m_peer), x, y, 120, 40, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_peer, tray);
    char name[32];
    snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(m_peer));
    // Programs find the tray as the owner of this selection, named _NET_SYSTEM_TRAY_S0 on screen
    // 0, and send their dock requests to that window.
    XSetSelectionOwner(m_peer, XInternAtom(m_peer, name, False), tray, CurrentTime);
    XSync(m_peer, False);
    return tray;
}

// Returns the icon window from the first dock request (opcode 0 in l[1], window in l[2]), or 0
// when time runs out. Other events read on the way are discarded. The queue is checked before each
// sleep, so a limit of 0 still looks once.
unsigned long QVXvfbDisplay::TakeDockRequest(unsigned long tray, int milliseconds)
{
    if (m_peer == nullptr) return 0;
    const Atom opcode = XInternAtom(m_peer, "_NET_SYSTEM_TRAY_OPCODE", False);
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        while (XPending(m_peer) > 0) {
            XEvent event;
            XNextEvent(m_peer, &event);
            if (event.type == ClientMessage && event.xclient.window == tray
                && event.xclient.message_type == opcode && event.xclient.data.l[1] == 0)
                return static_cast<unsigned long>(event.xclient.data.l[2]);
        }
        usleep(10000);
    }
    return 0;
}

void QVXvfbDisplay::Embed(unsigned long tray, unsigned long icon, int x, int y)
{
    if (m_peer == nullptr) return;
    // The position is relative to the tray window, not the screen.
    XReparentWindow(m_peer, icon, tray, x, y);
    XMapWindow(m_peer, icon);
    XSync(m_peer, False);
}

void QVXvfbDisplay::Sync()
{
    if (m_peer == nullptr) return;
    // XSync covers this connection's requests only, so the pause is what gives the program time to
    // draw.
    usleep(20000);
    XSync(m_peer, False);
}
