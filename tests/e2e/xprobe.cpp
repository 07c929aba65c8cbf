// End-to-end helper: reads pixels of the X screen and sends a window a close request.
//   xprobe pixel X Y      prints the red, green and blue of the root window at (X, Y)
//   xprobe close NAME     asks the window titled NAME to close, as a window manager would
//   xprobe wait X Y R G B SECONDS
//                         waits until (X, Y) shows that colour (each channel within 4), polling
//                         every millisecond; status 1 when it does not within SECONDS
//   xprobe hash X Y W H [R G B]
//                         prints a hash of the pixels of that rectangle, or with a colour, of
//                         which of them show it (each channel within 8): the ink of a text
//   xprobe change SECONDS X Y [X Y ...]
//                         waits until the green or blue of any of the pixels differs from what
//                         it was at the start (red is left out: the game's warnings add red)
//   xprobe cover X Y W H SECONDS
//                         covers that rectangle with a black window for that long, then takes
//                         it away: what lay beneath must be painted again
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "find_window.h"

namespace {

bool ReadPixel(Display* d, int x, int y, int rgb[3])
{
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long p = XGetPixel(img, 0, 0);
    rgb[0] = static_cast<int>((p >> 16) & 0xff);
    rgb[1] = static_cast<int>((p >> 8) & 0xff);
    rgb[2] = static_cast<int>(p & 0xff);
    XDestroyImage(img);
    return true;
}

double Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xprobe: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    if (argc == 4 && std::strcmp(argv[1], "pixel") == 0) {
        int rgb[3];
        if (!ReadPixel(d, std::atoi(argv[2]), std::atoi(argv[3]), rgb)) return 1;
        std::printf("%d %d %d\n", rgb[0], rgb[1], rgb[2]);
        return 0;
    }
    if (argc == 8 && std::strcmp(argv[1], "wait") == 0) {
        const double until = Seconds() + std::atof(argv[7]);
        while (Seconds() < until) {
            int rgb[3];
            if (ReadPixel(d, std::atoi(argv[2]), std::atoi(argv[3]), rgb) &&
                std::abs(rgb[0] - std::atoi(argv[4])) <= 4 &&
                std::abs(rgb[1] - std::atoi(argv[5])) <= 4 &&
                std::abs(rgb[2] - std::atoi(argv[6])) <= 4)
                return 0;
            const timespec ms{0, 1000000};
            nanosleep(&ms, nullptr);
        }
        return 1;
    }
    if ((argc == 6 || argc == 9) && std::strcmp(argv[1], "hash") == 0) {
        const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        XImage* img =
            XGetImage(d, root, std::atoi(argv[2]), std::atoi(argv[3]), w, h, AllPlanes, ZPixmap);
        if (!img) return 1;
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned long p = XGetPixel(img, x, y) & 0xffffff;
                if (argc == 9) {
                    bool ink = true;
                    for (int c = 0; c < 3; ++c)
                        ink = ink && std::abs(static_cast<int>((p >> (16 - 8 * c)) & 0xff) -
                                              std::atoi(argv[6 + c])) <= 8;
                    p = ink;
                }
                hash = (hash ^ p) * 1099511628211ull;
            }
        }
        XDestroyImage(img);
        std::printf("%016llx\n", static_cast<unsigned long long>(hash));
        return 0;
    }
    if (argc >= 5 && argc % 2 == 1 && std::strcmp(argv[1], "change") == 0) {
        std::vector<int> at, was;
        for (int i = 3; i + 1 < argc; i += 2) {
            int rgb[3] = {0, 0, 0};
            ReadPixel(d, std::atoi(argv[i]), std::atoi(argv[i + 1]), rgb);
            at.insert(at.end(), {std::atoi(argv[i]), std::atoi(argv[i + 1])});
            was.insert(was.end(), {rgb[1], rgb[2]});
        }
        const double until = Seconds() + std::atof(argv[2]);
        while (Seconds() < until) {
            for (size_t k = 0; k < at.size(); k += 2) {
                int rgb[3];
                if (ReadPixel(d, at[k], at[k + 1], rgb) &&
                    (std::abs(rgb[1] - was[k]) > 8 || std::abs(rgb[2] - was[k + 1]) > 8))
                    return 0;
            }
            const timespec ms{0, 1000000};
            nanosleep(&ms, nullptr);
        }
        return 1;
    }
    if (argc == 7 && std::strcmp(argv[1], "cover") == 0) {
        XSetWindowAttributes a{};
        a.override_redirect = True;  // placed exactly there, whatever manages the windows
        a.background_pixel = BlackPixel(d, DefaultScreen(d));
        const Window cover = XCreateWindow(
            d, root, std::atoi(argv[2]), std::atoi(argv[3]),
            static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d, cover);
        XSync(d, False);
        const double until = Seconds() + std::atof(argv[6]);
        while (Seconds() < until) {
            const timespec ms{0, 10000000};
            nanosleep(&ms, nullptr);
        }
        XDestroyWindow(d, cover);
        XSync(d, False);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        const Window w = FindByName(d, root, argv[2]);
        if (!w) return 1;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: xprobe pixel X Y | xprobe close NAME | xprobe wait X Y R G B S | "
                 "xprobe hash X Y W H [R G B] | xprobe change S X Y [X Y ...] | "
                 "xprobe cover X Y W H S\n");
    return 2;
}
