// Bench: what a player feels of the real game under an X server: how long a key takes to reach
// the screen, and how steady the frames come. Frames are seen as the X server's damage events
// on the game's window, so each is timed when the server put it on the screen, not when we
// happened to look.
//   latency_probe frames SECONDS   intervals between frames (run it on the title screen)
//   latency_probe keys PRESSES     starts a game with Space, then presses P at random moments
//                                  and times each until most of the window has changed (the
//                                  pause dims everything; resuming brightens it again)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "find_window.h"

namespace {

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_nsec / 1e6;
}

struct Probe
{
    Display* d = nullptr;
    Window window = 0;
    int damageEvent = 0;
    int width = 0, height = 0;

    // Waits up to `ms` for the next frame; its time, or a negative number when none came.
    // Damage that arrives within a millisecond of the first belongs to the same frame.
    double NextFrame(double ms)
    {
        const double until = NowMs() + ms;
        double first = -1;
        for (;;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != damageEvent + XDamageNotify) continue;
                const auto* de = reinterpret_cast<XDamageNotifyEvent*>(&e);
                XDamageSubtract(d, de->damage, None, None);
                if (first < 0) first = NowMs();
            }
            const double now = NowMs();
            const double end = first >= 0 ? std::min(until, first + 1.0) : until;
            if (now >= end) return first;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, std::max(1, static_cast<int>(end - now)));
        }
    }

    // Pixels along a dozen rows of the window, enough to tell "most of it" from a few sprites.
    std::vector<unsigned long> Sample()
    {
        std::vector<unsigned long> out;
        for (int k = 1; k <= 12; ++k) {
            XImage* img = XGetImage(d, window, 0, height * k / 13, width, 1, AllPlanes, ZPixmap);
            if (!img) continue;
            for (int x = 0; x < width; x += 4) out.push_back(XGetPixel(img, x, 0));
            XDestroyImage(img);
        }
        return out;
    }

    void Key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
    }
};

bool Differs(unsigned long a, unsigned long b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                     static_cast<int>((b >> shift) & 0xff)) > 24)
            return true;
    }
    return false;
}

// At least half of the pixels that were not black before differ now.
bool MostChanged(const std::vector<unsigned long>& before, const std::vector<unsigned long>& now)
{
    size_t lit = 0, changed = 0;
    for (size_t i = 0; i < before.size() && i < now.size(); ++i) {
        if ((before[i] & 0xffffff) == 0) continue;
        ++lit;
        changed += Differs(before[i], now[i]);
    }
    return lit > 0 && changed * 2 >= lit;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

void Report(const char* what, const std::vector<double>& v)
{
    if (v.empty()) {
        std::printf("%s: nothing measured\n", what);
        return;
    }
    std::printf("%s over %zu: median %.1f ms, p95 %.1f ms, p99 %.1f ms, max %.1f ms\n", what,
                v.size(), Percentile(v, 0.5), Percentile(v, 0.95), Percentile(v, 0.99),
                *std::max_element(v.begin(), v.end()));
}

int Frames(Probe& p, double seconds)
{
    std::vector<double> intervals;
    double last = -1;
    for (const double end = NowMs() + seconds * 1000; NowMs() < end;) {
        const double t = p.NextFrame(200);
        if (t < 0) continue;
        if (last >= 0) intervals.push_back(t - last);
        last = t;
    }
    Report("frame interval", intervals);
    return intervals.empty() ? 1 : 0;
}

int Keys(Probe& p, int presses)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> gap(150.0, 350.0);
    p.Key(XK_space);
    for (const double end = NowMs() + 1000; NowMs() < end;) p.NextFrame(50);
    std::vector<double> latencies, toPause, toPlay;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        for (const double end = NowMs() + gap(random); NowMs() < end;) p.NextFrame(end - NowMs());
        const auto before = p.Sample();
        p.Key(XK_p);
        const double pressed = NowMs();
        bool seen = false;
        while (!seen && NowMs() - pressed < 300) {
            const double t = p.NextFrame(300 - (NowMs() - pressed));
            if (t < 0) break;
            if (MostChanged(before, p.Sample())) {
                latencies.push_back(t - pressed);
                (latencies.size() % 2 ? toPause : toPlay).push_back(t - pressed);
                seen = true;
            }
        }
        if (!seen) {
            // The game ended by itself (a Scuttler reached the middle): start another.
            ++missed;
            if (latencies.size() % 2) latencies.pop_back(), toPause.pop_back();
            p.Key(XK_space);
            for (const double end = NowMs() + 6000; NowMs() < end;) p.NextFrame(50);
            p.Key(XK_space);
            for (const double end = NowMs() + 1000; NowMs() < end;) p.NextFrame(50);
        }
    }
    Report("key to screen", latencies);
    Report("  P in play, to the pause", toPause);
    Report("  P in the pause, to play", toPlay);
    if (missed) std::printf("(%d presses saw no change and were left out)\n", missed);
    return latencies.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "frames") != 0 && std::strcmp(argv[1], "keys") != 0)) {
        std::fprintf(stderr, "usage: latency_probe frames SECONDS | latency_probe keys PRESSES\n");
        return 2;
    }
    Probe p;
    p.d = XOpenDisplay(nullptr);
    if (!p.d) {
        std::fprintf(stderr, "latency_probe: no X display\n");
        return 1;
    }
    int error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(p.d, &p.damageEvent, &error) ||
        !XTestQueryExtension(p.d, &error, &error, &major, &minor)) {
        std::fprintf(stderr, "latency_probe: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    for (const double end = NowMs() + 10000; !p.window && NowMs() < end;) {
        p.window = FindByName(p.d, DefaultRootWindow(p.d), "Lanepop");
        if (!p.window) {
            const timespec ms{0, 20000000};
            nanosleep(&ms, nullptr);
        }
    }
    XWindowAttributes a{};
    if (!p.window || !XGetWindowAttributes(p.d, p.window, &a)) {
        std::fprintf(stderr, "latency_probe: no window titled Lanepop\n");
        return 1;
    }
    p.width = a.width;
    p.height = a.height;
    XDamageCreate(p.d, p.window, XDamageReportNonEmpty);
    XSync(p.d, False);
    for (const double end = NowMs() + 500; NowMs() < end;) p.NextFrame(50);
    const double n = std::atof(argv[2]);
    return std::strcmp(argv[1], "frames") == 0 ? Frames(p, n) : Keys(p, static_cast<int>(n));
}
