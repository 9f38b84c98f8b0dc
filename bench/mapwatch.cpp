// mapwatch: starts a program on the X display and measures how long it takes
// from exec to its first top-level window being mapped, then its proportional
// set size a while later, then closes the window as a user would (the window
// manager's delete request) and waits for the process to end.
//
//   mapwatch [--pss-after-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
//
// Prints one line: "map_ms=<milliseconds> pss_kib=<KiB>" (pss_kib is 0 when
// --pss-after-ms is 0). Exits non-zero, printing the reason, when the program
// maps no window in time or ends early.
//
// Top-level windows are children of the root window on a server without a
// window manager (Xvfb as the benchmark runs it), so one SubstructureNotify
// selection on the root sees every map. A window counts when it is not
// override-redirect (menus, tooltips) and its _NET_WM_PID is the child's.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Options {
    int pssAfterMs = 1000;
    int timeoutMs = 20000;
    char** program = nullptr;
};

bool parse(int argc, char* argv[], Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 < argc) {
            options.program = argv + i + 1;
            return true;
        }
        if (arg == "--pss-after-ms" && i + 1 < argc)
            options.pssAfterMs = std::atoi(argv[++i]);
        else if (arg == "--timeout-ms" && i + 1 < argc)
            options.timeoutMs = std::atoi(argv[++i]);
        else
            return false;
    }
    return false;
}

long windowPid(Display* display, Window window)
{
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits for the next X event up to `deadline`; false when the time ran out.
bool nextEvent(Display* display, XEvent& event, SteadyClock::time_point deadline)
{
    while (!XPending(display)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display, &event);
    return true;
}

long pssKib(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

void requestClose(Display* display, Window window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
}

// Ends the child: a close request first, then a kill when it does not go.
void endChild(Display* display, Window window, pid_t pid)
{
    if (window != None)
        requestClose(display, window);
    const auto deadline = SteadyClock::now() + std::chrono::seconds(5);
    while (SteadyClock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: mapwatch [--pss-after-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "mapwatch: cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto started = SteadyClock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(options.program[0], options.program);
        std::perror("mapwatch: exec");
        _exit(127);
    }

    const auto deadline = started + std::chrono::milliseconds(options.timeoutMs);
    Window mapped = None;
    SteadyClock::time_point mappedAt;
    XEvent event;
    while (mapped == None) {
        if (!nextEvent(display, event, deadline)) {
            std::fprintf(stderr, "mapwatch: no window mapped within %d ms\n", options.timeoutMs);
            endChild(display, None, pid);
            return 1;
        }
        if (event.type != MapNotify || event.xmap.override_redirect)
            continue;
        if (windowPid(display, event.xmap.window) != pid)
            continue;
        mappedAt = SteadyClock::now();
        mapped = event.xmap.window;
    }

    long pss = 0;
    if (options.pssAfterMs > 0) {
        usleep(static_cast<useconds_t>(options.pssAfterMs) * 1000);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "mapwatch: the program ended before its memory was read\n");
            return 1;
        }
        pss = pssKib(pid);
    }
    endChild(display, mapped, pid);
    XCloseDisplay(display);

    const double ms = std::chrono::duration<double, std::milli>(mappedAt - started).count();
    std::printf("map_ms=%.2f pss_kib=%ld\n", ms, pss);
    return 0;
}
