// Measures a program's start-up from outside, on a running X server (DISPLAY):
//
//   vantro_startup_probe [--settle-ms N] [--timeout-ms N] [--verbose] -- PROGRAM [ARGUMENT...]
//
// It starts PROGRAM and watches the server:
//  - every new top-level window gets a DAMAGE object at once (X DAMAGE extension), so no
//    drawing into it can be missed;
//  - "mapped": the first top-level window mapped whose _NET_WM_PID is the started process or
//    its child (so PROGRAM may be a wrapper such as /usr/bin/time that starts the real one);
//  - "painted": the first damage to that window after it was mapped, that is the program's first
//    drawing of its content (Qt draws nothing before the window is exposed, and the server
//    itself draws nothing there: Qt's windows have no background);
//  - "settled": the last damage before the window stayed unchanged for --settle-ms.
// Then the window's process is ended (SIGTERM, SIGKILL if it lingers), PROGRAM is waited for,
// and one line is printed: "mapped_ms=... painted_ms=... settled_ms=... maxrss_kib=...
// cpu_ms=...". The times count from just before PROGRAM is started; maxrss_kib is the peak
// resident memory, and cpu_ms the processor time (user and system) used until the end, of
// PROGRAM and what it waited for, as wait4() reports them. --verbose prints every damaged
// rectangle of the window, with its time, on standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start, Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - start).count();
}

// Windows may vanish between an event and a request about them: ignore such errors.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces, so look after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

// The _NET_WM_PID of `window`, or -1.
pid_t windowProcess(Display* display, Window window, Atom netWmPid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: vantro_startup_probe [--settle-ms N] [--timeout-ms N] [--verbose] -- "
                 "PROGRAM [ARGUMENT...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int settleMs = 300;
    int timeoutMs = 30'000;
    bool verbose = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--verbose") {
            verbose = true;
            continue;
        }
        if (first + 1 >= argc)
            usage();
        if (argument == "--settle-ms")
            settleMs = std::atoi(argv[++first]);
        else if (argument == "--timeout-ms")
            timeoutMs = std::atoi(argv[++first]);
        else
            usage();
    }
    if (first >= argc)
        usage();

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("startup_probe: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", argv[first],
                     std::strerror(errno));
        _exit(127);
    }

    std::map<Window, Damage> damages;
    Window target = None;
    pid_t targetProcess = -1;
    Clock::time_point mapped{};
    Clock::time_point painted{};
    Clock::time_point lastPaint{};
    bool havePaint = false;
    bool failed = false;
    const char* failure = "";

    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const Clock::time_point now = Clock::now();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                const Window window = event.xcreatewindow.window;
                damages[window] = XDamageCreate(display, window, XDamageReportRawRectangles);
            } else if (event.type == MapNotify && event.xmap.event == root && target == None) {
                const pid_t owner = windowProcess(display, event.xmap.window, netWmPid);
                if (owner > 0 && (owner == child || parentOf(owner) == child)) {
                    target = event.xmap.window;
                    targetProcess = owner;
                    mapped = now;
                    if (verbose)
                        std::fprintf(stderr, "mapped at %.1f ms\n", millisecondsSince(start, now));
                }
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                if (target != None && damage->drawable == target) {
                    if (verbose)
                        std::fprintf(stderr, "damage at %.1f ms: %dx%d+%d+%d of %dx%d\n",
                                     millisecondsSince(start, now), damage->area.width,
                                     damage->area.height, damage->area.x, damage->area.y,
                                     damage->geometry.width, damage->geometry.height);
                    if (!havePaint)
                        painted = now;
                    havePaint = true;
                    lastPaint = now;
                }
            }
        }
        const Clock::time_point now = Clock::now();
        if (havePaint && millisecondsSince(lastPaint, now) >= settleMs)
            break;
        if (millisecondsSince(start, now) >= timeoutMs) {
            failed = true;
            failure = target == None ? "no window was mapped in time" : "nothing was drawn in time";
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startup_probe: the program ended before it was shown\n");
            return 1;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 5);
    }

    // End the window's process; a wrapper around it then ends by itself.
    const pid_t victim = targetProcess > 0 ? targetProcess : child;
    kill(victim, SIGTERM);
    rusage usage{};
    int status = 0;
    for (int waited = 0;; waited += 10) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (waited == 3'000) {
            kill(victim, SIGKILL);
            kill(child, SIGKILL);
        }
        usleep(10'000);
    }
    for (const auto& [window, damage] : damages)
        XDamageDestroy(display, damage);
    XCloseDisplay(display);

    if (failed) {
        std::fprintf(stderr, "startup_probe: %s\n", failure);
        return 1;
    }
    const double cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("mapped_ms=%.1f painted_ms=%.1f settled_ms=%.1f maxrss_kib=%ld cpu_ms=%.1f\n",
                millisecondsSince(start, mapped), millisecondsSince(start, painted),
                millisecondsSince(start, lastPaint), usage.ru_maxrss, cpuMs);
    return 0;
}
