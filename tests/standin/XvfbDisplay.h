// A virtual X server for the tests and benchmarks that need a display: it
// is started with "-displayfd" and a time limit, and ended (and waited for)
// when the object goes. A second connection of the test's own (Xlib) reads
// the screen back and injects input through XTEST.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

class QVXvfbDisplay {
public:
    // Starts the server on a screen of this size; Started() says whether it
    // came up within the limit, Failure() why not.
    QVXvfbDisplay(int width, int height);
    ~QVXvfbDisplay();
    QVXvfbDisplay(const QVXvfbDisplay&) = delete;
    QVXvfbDisplay& operator=(const QVXvfbDisplay&) = delete;

    bool Started() const { return m_peer != nullptr; }
    const std::string& Failure() const { return m_failure; }
    // ":N", as DISPLAY takes it.
    const std::string& Name() const { return m_name; }

    // The screen's pixels (0xFFRRGGBB), rows top down, once the server has
    // done every request so far (without the pause for other clients'
    // requests when settle is false).
    std::vector<uint32_t> Read(int x, int y, int width, int height, bool settle = true);
    // Input through XTEST, done at once on the server.
    void Move(int x, int y);
    void Button(unsigned button, bool down);
    // A key by its key symbol (X11/keysym.h).
    void Key(unsigned long symbol, bool down);
    // Asks the window at the point (the topmost of the server's) to close,
    // as a window manager's close button does; false when none is there.
    bool RequestClose(int x, int y);
    // Moves and sizes the window at the point as a window manager would.
    bool Configure(int x, int y, int new_x, int new_y, int width, int height);
    // The same on the topmost window the server shows.
    bool CloseTopmost();
    bool ConfigureTopmost(int new_x, int new_y, int width, int height);
    // Shows a white window of this connection over the area, above every
    // other, until Uncover takes it away (as another program's window
    // would come and go); 0 when none could be made.
    unsigned long Cover(int x, int y, int width, int height);
    void Uncover(unsigned long window);
    // Gives the keyboard focus to a window of this connection (as the user
    // turning to another program would).
    void Focus(unsigned long window);
    // Runs a system tray of this connection: a window at the point that
    // owns the tray's selection (0 when none could be made). A program's
    // request to dock an icon gives the icon's window (0 when none came
    // within the time); embedding shows it inside the tray at the offset.
    unsigned long BecomeTray(int x, int y);
    unsigned long TakeDockRequest(unsigned long tray, int milliseconds);
    void Embed(unsigned long tray, unsigned long icon, int x, int y);
    // Whether any window of a client shows.
    bool AnyWindowShown() { return Topmost() != 0; }
    // Waits until the server has done the requests of every client so far
    // (the peer's own and, by a round trip after a short pause, those a
    // program has flushed).
    void Sync();

private:
    unsigned long WindowAt(int x, int y);
    unsigned long Topmost();
    bool Close(unsigned long window);
    bool Configure(unsigned long window, int new_x, int new_y, int width, int height);
    int m_pid { -1 };
    std::string m_name;
    std::string m_failure;
    _XDisplay* m_peer { nullptr };
};
