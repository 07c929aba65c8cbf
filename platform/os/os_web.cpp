// Platform: what is the browser's own: the page's clock, frames at the page's animation frames,
// a window that is the page's canvas, and being asked by the page to end. Files live in the
// page's memory, by the calls of os_posix.cpp; the page's own script is web/shell.html.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "os/os.h"

namespace platform::os {
namespace {

EM_JS(int, HasAnimationFrames, (), { return typeof requestAnimationFrame == 'function'; });

// Control goes back to the browser, which shows the frame, takes in keys and comes back at its
// next animation frame (0 ms), at the display's refresh and not at all while the tab is hidden,
// after `ms` milliseconds, or (below 0) as soon as it has handled what waits: a message to
// itself, which no timer's least delay holds back. A run that ends once woken ends by throwing its
// exit status out of the wake: caught here, in the browser's call of ours, where an awaited promise
// would leave it rejected, which some browsers report as an error whatever the page says.
// clang-format off
EM_JS(void, WaitInPage, (double ms), {
    Asyncify.handleSleep(wakeUp => {
        const wake = () => {
            try {
                wakeUp();
            } catch (e) {
                if (!(e instanceof ExitStatus)) throw e;
            }
        };
        if (ms > 0) {
            setTimeout(wake, ms);
        } else if (ms == 0) {
            requestAnimationFrame(wake);
        } else {
            const channel = new MessageChannel();
            channel.port1.onmessage = wake;
            channel.port2.postMessage(0);
        }
    });
});
// clang-format on

// Whether a frame went into the page since the program last slept.
bool framePut = false;
// When the program last had control back from the browser (its start, or a wake).
double awake = 0;
// Long enough to go on with before a turn: a fast computer's start-up never takes one, and a
// task this long on a slow phone is still well short of a long one (50 ms).
constexpr double kTurnAfterMs = 25;

}  // namespace

void Start()
{
    awake = MonotonicMs();
}

void Stop() {}

// The program's main returns to no one once it has slept (the browser called it, long ago): the
// page learns that it ended, and how, from here.
void Ending(int status)
{
    emscripten_force_exit(status);
}

double MonotonicMs()
{
    return emscripten_get_now();
}

void SleepUntil(double ms)
{
    // After a frame went into the page, the next animation frame; a frame that put nothing
    // waits by the game's own clock instead, since asking for animation frames keeps the browser
    // making frames, a cost of its own, when nothing on the page changes.
    if (HasAnimationFrames()) {
        const bool put = framePut;
        framePut = false;
        WaitInPage(put ? 0 : std::max(1.0, ms - MonotonicMs()));
        awake = MonotonicMs();
        return;
    }
    // Outside a page (the tests, under Node): a plain sleep, never ending early.
    for (double left; (left = ms - MonotonicMs()) > 0;)
        emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
}

std::string DataFolder()
{
    return "";  // the page keeps nothing: the player downloads what is to be kept
}

void TakeTurns()
{
    if (!HasAnimationFrames() || MonotonicMs() - awake < kTurnAfterMs) return;
    WaitInPage(-1);
    awake = MonotonicMs();
}

// Nothing outside the page signals the program: the page ends it through its window's close
// request (lanepop_close, below).
void OnEnd(void (*)()) {}
void HoldEnd() {}
void ReleaseEnd() {}

DisplayFacts AskDisplay(SDL_Window*)
{
    DisplayFacts facts;
    // SDL shows a window surface by putting it into the canvas: our own scaling, no WebGL.
    facts.gpu = false;
    return facts;
}

const char* OnlyVideoDriver()
{
    return nullptr;
}

std::string NoDisplay()
{
    return std::string("the display: the page has no canvas for the game (") + SDL_GetError() + ")";
}

std::string DisplayName()
{
    return "";
}

bool PageShowsWindow()
{
    return true;
}

// The picture goes from the program's memory into the page's canvas as it is, through a view
// of that memory, with no copy of ours: one putImageData a box; the page hears which boxes
// (onPut). Memory that grows leaves the old view empty, so the view is made again whenever the
// memory or the picture moved.
// clang-format off
EM_JS(void, PutPixels, (const uint32_t* rgba, int width, int height, const Box* boxes, int count), {
    let page = Module['lanepopPage'];
    if (!page || page.memory !== HEAPU8.buffer || page.at !== rgba) {
        const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
        page = Module['lanepopPage'] = {
            context: Module['canvas'].getContext('2d', {alpha: false}),
            memory: HEAPU8.buffer,
            at: rgba,
            picture: new ImageData(pixels, width, height),
        };
    }
    const put = [];
    for (let i = 0; i < count; i++) {
        const b = (boxes >> 2) + 4 * i;
        const x = HEAP32[b], y = HEAP32[b + 1], w = HEAP32[b + 2] - x, h = HEAP32[b + 3] - y;
        page.context.putImageData(page.picture, 0, 0, x, y, w, h);
        put.push(x, y, w, h);
    }
    if (Module['onPut']) Module['onPut'](put);
});
// clang-format on

void PutInPage(const uint32_t* rgba, int width, int height, const Box* boxes, int count)
{
    PutPixels(rgba, width, height, boxes, count);
    framePut = true;
}

// clang-format off
EM_JS(void, TellPause, (int paused), {
    if (Module['onPause']) Module['onPause'](!!paused);
});
// clang-format on

void ShowPause(bool paused)
{
    TellPause(paused);
}

// clang-format off
EM_JS(void, TellMuted, (int muted), {
    if (Module['onMute']) Module['onMute'](!!muted);
});
// clang-format on

void ShowMuted(bool muted)
{
    TellMuted(muted);
}

// clang-format off
EM_JS(void, TellWatching, (int moment, int length, double speed, int standing), {
    if (Module['onWatch']) Module['onWatch'](moment, length, speed, !!standing);
});
EM_JS(void, TellGoOn, (const int32_t* state, int count), {
    if (Module['onGoOn']) Module['onGoOn'](Array.from(HEAP32.subarray(state >> 2, (state >> 2) + count)));
});
// clang-format on

void ShowWatching(int32_t moment, int32_t length, double speed, bool standing)
{
    TellWatching(moment, length, speed, standing);
}

bool StartsOverInProcess()
{
    return false;
}

void GoOnInNewRun(const int32_t* state, int count)
{
    TellGoOn(state, count);
}

void QuietSoundLibraries() {}

}  // namespace platform::os
