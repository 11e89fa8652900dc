// Times a window program's start on an X display: starts the command, watches the screen and
// prints when the first window was mapped, when the first picture appeared (the first pixel
// that is not black on a black root: what a person sees first), when the screen was filled
// (a hundredth of a 640 x 480 screen lit), and the command's peak memory, after it has been
// kept showing for a moment and then ended. Run it on a display of its own (Xvfb -br).
//
//   first_picture [--hold MS] [--timeout MS] -- COMMAND [ARG ...]
// prints one line: window_ms=... picture_ms=... filled_ms=... peak_mb=...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool AnyWindowMapped(Display* display, Window root)
{
    Window rootBack, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootBack, &parent, &children, &count)) return false;
    bool mapped = false;
    for (unsigned i = 0; i < count && !mapped; ++i) {
        XWindowAttributes a;
        mapped = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable;
    }
    if (children) XFree(children);
    return mapped;
}

// Pixels of the screen that are not black.
long LitPixels(Display* display, Window root, int width, int height)
{
    XImage* image = XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    long lit = 0;
    for (int y = 0; y < height; ++y) {
        if (image->bits_per_pixel == 32) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < width; ++x) lit += (row[x] & 0xFFFFFF) != 0;
        } else {
            for (int x = 0; x < width; ++x) lit += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return lit;
}

// A window may go away between listing it and asking about it: not an error here.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int holdMs = 500, timeoutMs = 10000;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strcmp(argv[at], "--hold") == 0 && at + 1 < argc) holdMs = std::atoi(argv[++at]);
        else if (std::strcmp(argv[at], "--timeout") == 0 && at + 1 < argc) timeoutMs = std::atoi(argv[++at]);
        else {
            std::fprintf(stderr, "usage: first_picture [--hold MS] [--timeout MS] -- COMMAND [ARG ...]\n");
            return 2;
        }
    }
    if (at + 1 >= argc) {
        std::fprintf(stderr, "first_picture: no command given\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_picture: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XSetErrorHandler(IgnoreXError);
    // The windows of an earlier run may still be going away.
    for (int tries = 0; LitPixels(display, root, width, height) != 0; ++tries) {
        if (tries == 200) {
            std::fprintf(stderr, "first_picture: the screen is not black before the start (start Xvfb with -br)\n");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long filledThreshold = 640 * 480 / 100;

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvp(argv[at + 1], argv + at + 1);
        std::perror("first_picture: exec");
        _exit(127);
    }
    double windowMs = -1, pictureMs = -1, filledMs = -1;
    int status = 0;
    bool ended = false;
    while (MillisecondsSince(start) < timeoutMs) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        if (windowMs < 0 && AnyWindowMapped(display, root)) windowMs = MillisecondsSince(start);
        if (windowMs >= 0) {
            const long lit = LitPixels(display, root, width, height);
            const double now = MillisecondsSince(start);
            if (lit > 0 && pictureMs < 0) pictureMs = now;
            if (lit >= filledThreshold) {
                filledMs = now;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        kill(child, SIGTERM);
    }
    struct rusage usage {};
    if (!ended) wait4(child, &status, 0, &usage);
    else getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("window_ms=%.1f picture_ms=%.1f filled_ms=%.1f peak_mb=%.1f\n", windowMs, pictureMs, filledMs,
                usage.ru_maxrss / 1024.0);
    XCloseDisplay(display);
    return pictureMs < 0 ? 1 : 0;
}
