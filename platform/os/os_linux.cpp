// Platform: what is Linux's own: the monotonic clock and absolute sleeps, signals, the X
// server's facts and its lost connection, the environment's display, ALSA's silence. Files are
// os_posix.cpp's.
#include <SDL.h>
#include <SDL_syswm.h>

#include <errno.h>
#include <malloc.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/os.h"

namespace platform::os {
namespace {

bool NonEmpty(const char* s)
{
    return s && *s;
}

// Being told to end. The handler blocks both signals while it runs and writes out only once,
// however many signals come.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
void (*volatile finishOnEnd)() = nullptr;
volatile sig_atomic_t finished = 0;
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
struct sigaction before[kEndSignalCount];
int holds = 0;
sigset_t heldMask;

sigset_t EndSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndSignals) sigaddset(&set, s);
    return set;
}

void FinishOnce()
{
    if (finished) return;
    finished = 1;
    if (const auto finish = finishOnEnd) finish();
}

void OnSignal(int signal)
{
    FinishOnce();
    ::signal(signal, SIG_DFL);
    raise(signal);  // blocked until this handler returns, then it ends the process as asked
}

// A lost connection to the X server ends the game with a line of ours, not Xlib's. Xlib's
// connection is past use here: nothing may be called on it, and the handler must not return.
int LostDisplay(Display*)
{
    FinishOnce();
    static const char kLine[] = "lanepop: lost the connection to the display\n";
    const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)written;
    _exit(1);
}

// What SDL tries when the player names no driver, or what the player named.
std::string TriedDriver()
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (NonEmpty(asked)) {
        const std::string all = asked;
        return all.substr(0, all.find(','));
    }
    if (NonEmpty(SDL_getenv("WAYLAND_DISPLAY"))) return "wayland";
    return OnlyVideoDriver();
}

}  // namespace

void Start()
{
    // Freed memory is kept for reuse rather than given back: a large buffer made again (the
    // still of each pause) would otherwise pay for fresh pages, some milliseconds of them,
    // in the very frame that answers the key.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void Stop() {}

void Ending(int) {}

double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void SleepUntil(double ms)
{
    if (ms <= MonotonicMs()) return;
    const double whole = std::floor(ms / 1000.0);
    timespec t{};
    t.tv_sec = static_cast<time_t>(whole);
    t.tv_nsec = static_cast<long>((ms - whole * 1000.0) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void TakeTurns() {}

std::string DataFolder()
{
    // A relative $XDG_DATA_HOME is to be ignored, as if unset.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/lanepop";
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.local/share/lanepop" : "";
}

void OnEnd(void (*finish)())
{
    if (finish && !finishOnEnd) {
        struct sigaction on
        {
        };
        on.sa_handler = OnSignal;
        on.sa_mask = EndSignals();
        for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &on, &before[i]);
    } else if (!finish && finishOnEnd) {
        for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &before[i], nullptr);
    }
    finished = 0;
    finishOnEnd = finish;
}

void HoldEnd()
{
    if (holds++ > 0) return;
    const sigset_t block = EndSignals();
    sigprocmask(SIG_BLOCK, &block, &heldMask);
}

void ReleaseEnd()
{
    if (--holds > 0) return;
    sigprocmask(SIG_SETMASK, &heldMask, nullptr);
}

// Asks the X server through SDL's own Xlib, loaded at run time as SDL loads it. An X server
// renders with a GPU when it offers DRI3 (the open-source drivers) or NV-GLX (NVIDIA's);
// without either, GL would be a software rasteriser, far slower to start and to draw than our
// own scaling. A window manager owns the WM_Sn selection of its screen. Other video drivers
// than X11 (Wayland, KMS) are trusted to have both.
DisplayFacts AskDisplay(SDL_Window* window)
{
    DisplayFacts facts;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return facts;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return facts;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    using InternAtom = Atom (*)(Display*, const char*, int);
    using GetSelectionOwner = ::Window (*)(Display*, Atom);
    using SetIOErrorHandler = void* (*)(int (*)(Display*));
    if (const auto set =
            reinterpret_cast<SetIOErrorHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler")))
        set(LostDisplay);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    const auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
    const auto owner =
        reinterpret_cast<GetSelectionOwner>(SDL_LoadFunction(x11, "XGetSelectionOwner"));
    Display* d = info.info.x11.display;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        facts.gpu = query(d, "DRI3", &opcode, &event, &error) ||
                    query(d, "NV-GLX", &opcode, &event, &error);
    }
    if (intern && owner) {
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(d));
        facts.windowManager = owner(d, intern(d, selection.c_str(), False)) != None;
    }
    SDL_UnloadObject(x11);
    return facts;
}

// Unless the player named a video driver, SDL tries only what the environment names: an X
// display alone is not also looked for under Wayland (libwayland would print words of its own
// before ours), and with neither, only the console's own display is tried.
const char* OnlyVideoDriver()
{
    if (NonEmpty(SDL_getenv("SDL_VIDEODRIVER")) || NonEmpty(SDL_getenv("WAYLAND_DISPLAY")))
        return nullptr;
    return NonEmpty(SDL_getenv("DISPLAY")) ? "x11" : "kmsdrm";
}

std::string NoDisplay()
{
    const std::string driver = TriedDriver();
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (driver == "wayland")
        return "the display " + std::string(NonEmpty(wayland) ? wayland : "wayland-0") +
               ": no Wayland compositor there accepted the connection";
    if (driver == "x11" && NonEmpty(x))
        return "the display " + std::string(x) + ": no X server there accepted the connection";
    if (driver == "x11") return "the display: DISPLAY is not set";
    if (driver == "kmsdrm" && !NonEmpty(SDL_getenv("SDL_VIDEODRIVER")))
        return "the display: no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return "the display: SDL's video driver " + driver + " did not start";
}

bool PageShowsWindow()
{
    return false;
}

void PutInPage(const uint32_t*, int, int, const Box*, int) {}

void ShowPause(bool) {}

void ShowMuted(bool) {}

void ShowWatching(int32_t, int32_t, double, bool) {}

bool StartsOverInProcess()
{
    return true;
}

void GoOnInNewRun(const int32_t*, int) {}

std::string DisplayName()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* name =
        SDL_getenv(driver && std::strcmp(driver, "wayland") == 0 ? "WAYLAND_DISPLAY" : "DISPLAY");
    return NonEmpty(name) ? name : "";
}

// The ALSA library, which SDL loads at run time, writes its own errors on standard error
// when there is no sound card; a player would read them as a crash. Ours say it in one line.
// The library stays loaded, so that the silence stays set when SDL loads it in turn.
namespace {
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void QuietSoundLibraries()
{
    static void* alsa = SDL_LoadObject("libasound.so.2");
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (!alsa) return;
    if (const auto set =
            reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")))
        set(SilentAlsa);
}

}  // namespace platform::os
