// Runs a program on a virtual X display of its own and gives it the user's
// input through XTEST, for the script cases whose stacks show on X11:
//
//   x11_drive --input FILE [--golden-dir DIR] [--report FILE] -- PROGRAM ARGS...
//
// The program runs with DISPLAY set to the server and QV_WIN32_BACKEND=x11,
// its standard streams and exit status passed through as the driver's own.
// The input file's lines run when they fall due, the times counting from
// the moment the program's first window shows: "<ms> move <x> <y>",
// "<ms> down|up|click <button>", "<ms> key <keysym name> down|up",
// "<ms> tap <keysym name>", and as a window manager would on the topmost
// window "<ms> configure <x> <y> <width> <height>" and "<ms> close" (or
// on the window at a point, "<ms> close <x> <y>");
// "<ms> shot <name>" compares the whole screen, once it stops changing,
// with DIR/<name>.png (QV_UPDATE_GOLDEN set writes it instead). Each
// mismatch or missing window is a line of the report file.

#include "TestPng.h"
#include "XvfbDisplay.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFirstWindowMilliseconds = 20000;
constexpr int kRunMilliseconds = 60000;

int64_t Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::vector<std::string> g_report;

bool ChildRunning(int pid, int& r_status)
{
    return waitpid(pid, &r_status, WNOHANG) == 0;
}

// The screen once two reads 100 ms apart agree (or two seconds pass).
std::vector<uint32_t> SettledScreen(QVXvfbDisplay& display)
{
    std::vector<uint32_t> previous = display.Read(0, 0, kWidth, kHeight);
    for (int tries = 0; tries < 20; tries++) {
        usleep(100000);
        std::vector<uint32_t> now = display.Read(0, 0, kWidth, kHeight);
        if (now == previous) return now;
        previous.swap(now);
    }
    return previous;
}

void Shot(QVXvfbDisplay& display, const std::string& folder, const std::string& name)
{
    std::vector<uint32_t> pixels = SettledScreen(display);
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t index = 0; index < pixels.size(); index++) {
        rgba[index * 4] = uint8_t(pixels[index] >> 16);
        rgba[index * 4 + 1] = uint8_t(pixels[index] >> 8);
        rgba[index * 4 + 2] = uint8_t(pixels[index]);
        rgba[index * 4 + 3] = 255;
    }
    std::string path = folder + "/" + name + ".png";
    if (getenv("QV_UPDATE_GOLDEN") != nullptr) {
        QVTestWritePng(path, kWidth, kHeight, rgba);
        return;
    }
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> golden;
    if (!QVTestReadPng(path, width, height, golden)) {
        g_report.push_back("shot " + name + ": no golden " + path);
        return;
    }
    size_t differing = 0;
    if (width == uint32_t(kWidth) && height == uint32_t(kHeight))
        for (size_t index = 0; index < rgba.size(); index += 4)
            if (memcmp(&rgba[index], &golden[index], 4) != 0) differing++;
    if (differing != 0 || width != uint32_t(kWidth) || height != uint32_t(kHeight)) {
        std::string actual = name + "-actual.png";
        QVTestWritePng(actual, kWidth, kHeight, rgba);
        g_report.push_back("shot " + name + ": " + std::to_string(differing)
            + " pixels differ from " + path + " (actual: " + actual + ")");
    }
}

bool RunLine(QVXvfbDisplay& display, const std::string& line, const std::string& golden_dir)
{
    std::istringstream words(line);
    std::string time, kind, first, second;
    words >> time >> kind >> first >> second;
    if (kind == "move") {
        int x = 0, y = 0;
        std::istringstream(first + " " + second) >> x >> y;
        display.Move(x, y);
    } else if (kind == "down" || kind == "up" || kind == "click") {
        unsigned button = unsigned(atoi(first.c_str()));
        if (kind != "up") display.Button(button, true);
        if (kind != "down") display.Button(button, false);
    } else if (kind == "key" || kind == "tap") {
        KeySym symbol = XStringToKeysym(first.c_str());
        if (symbol == NoSymbol) return false;
        if (kind == "tap" || second == "down") display.Key(symbol, true);
        if (kind == "tap" || second == "up") display.Key(symbol, false);
    } else if (kind == "configure") {
        int x = 0, y = 0, width = 0, height = 0;
        words.clear();
        std::istringstream(first + " " + second) >> x >> y;
        words >> width >> height;
        if (!display.ConfigureTopmost(x, y, width, height))
            g_report.push_back(line + ": no window");
    } else if (kind == "close") {
        bool closed = first.empty()
            ? display.CloseTopmost()
            : display.RequestClose(atoi(first.c_str()), atoi(second.c_str()));
        if (!closed) g_report.push_back(line + ": no window");
    } else if (kind == "shot") {
        Shot(display, golden_dir, first);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string input_path, golden_dir = ".", report_path;
    int index = 1;
    for (; index < argc && strcmp(argv[index], "--") != 0; index++) {
        std::string option = argv[index];
        if (index + 1 >= argc) break;
        if (option == "--input")
            input_path = argv[++index];
        else if (option == "--golden-dir")
            golden_dir = argv[++index];
        else if (option == "--report")
            report_path = argv[++index];
    }
    if (index >= argc - 1 || input_path.empty()) {
        fprintf(stderr,
            "usage: x11_drive --input FILE [--golden-dir DIR] [--report FILE] -- PROGRAM "
            "ARGS...\n");
        return 2;
    }
    std::vector<std::string> lines;
    {
        std::ifstream file(input_path);
        if (!file) {
            fprintf(stderr, "x11_drive: cannot read %s\n", input_path.c_str());
            return 2;
        }
        std::string line;
        while (std::getline(file, line)) {
            size_t start = line.find_first_not_of(" \t");
            if (start != std::string::npos && line[start] != '#')
                lines.push_back(line.substr(start));
        }
    }
    QVXvfbDisplay display(kWidth, kHeight);
    if (!display.Started()) {
        fprintf(stderr, "x11_drive: %s\n", display.Failure().c_str());
        return 2;
    }
    int pid = fork();
    if (pid == 0) {
        // The program ends with the driver.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("QV_WIN32_BACKEND", "x11", 1);
        execv(argv[index + 1], argv + index + 1);
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    int64_t deadline = Now() + kFirstWindowMilliseconds;
    while (!display.AnyWindowShown()) {
        if (!ChildRunning(pid, status)) {
            ended = true;
            break;
        }
        if (Now() > deadline) {
            g_report.push_back("no window showed within the limit");
            break;
        }
        usleep(10000);
    }
    int64_t start = Now();
    for (const std::string& line : lines) {
        if (ended) {
            g_report.push_back("the program ended before \"" + line + "\"");
            break;
        }
        long due = atol(line.c_str());
        while (Now() - start < due) {
            if (!ChildRunning(pid, status)) {
                ended = true;
                break;
            }
            usleep(5000);
        }
        if (ended) {
            g_report.push_back("the program ended before \"" + line + "\"");
            break;
        }
        if (!RunLine(display, line, golden_dir))
            g_report.push_back("cannot use the line \"" + line + "\"");
    }
    deadline = Now() + kRunMilliseconds;
    while (!ended) {
        if (!ChildRunning(pid, status)) break;
        if (Now() > deadline) {
            g_report.push_back("the program did not end within the limit");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    if (!report_path.empty()) {
        std::ofstream report(report_path);
        for (const std::string& each : g_report)
            report << each << "\n";
    } else {
        for (const std::string& each : g_report)
            fprintf(stderr, "x11_drive: %s\n", each.c_str());
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
