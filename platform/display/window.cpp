// Platform: the game's window: opened full screen (or as a window when asked), switched between
// the two at any moment, and what its close button does.
#include "display/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/letterbox.h"
#include "display/video.h"
#include "internal.h"
#include "os/os.h"
#include "system.h"

namespace platform {
namespace {

struct WindowState
{
    SDL_Window* window = nullptr;
    std::string title;
    bool pointerHidden = false;
    bool fullScreen = true;
    os::DisplayFacts facts;
    int canvasWidth = 0, canvasHeight = 0;
} state;

// SDL falls back by itself on video drivers that show nothing (with no display it picks its
// "offscreen" one). Those count only when the player named them in SDL_VIDEODRIVER.
bool ShowsSomething(const char* driver)
{
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    for (std::string rest = asked ? asked : ""; !rest.empty();) {
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == driver) return true;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return false;
}

SDL_Rect DisplayBounds(bool usable)
{
    const int display = std::max(0, SDL_GetWindowDisplayIndex(state.window));
    SDL_Rect r{0, 0, state.canvasWidth, state.canvasHeight};
    if (usable)
        SDL_GetDisplayUsableBounds(display, &r);
    else
        SDL_GetDisplayBounds(display, &r);
    return r;
}

// Puts the window into the mode asked for. Without a window manager nothing answers a
// full-screen request (SDL would wait a tenth of a second for an answer) and nothing draws
// borders: a borderless window the size of the screen is full screen there.
void ApplyMode()
{
    if (os::PageShowsWindow()) return;
    SDL_Window* w = state.window;
    if (state.fullScreen) {
        if (state.facts.windowManager) {
            SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        const SDL_Rect all = DisplayBounds(false);
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowResizable(w, SDL_FALSE);
        SDL_SetWindowSize(w, all.w, all.h);
        SDL_SetWindowPosition(w, all.x, all.y);
        return;
    }
    SDL_SetWindowFullscreen(w, 0);
    const SDL_Rect usable = DisplayBounds(true);
    const WindowSize size = WindowedSize(usable.w, usable.h, state.canvasWidth, state.canvasHeight);
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowResizable(w, SDL_TRUE);
    SDL_SetWindowSize(w, size.width, size.height);
    SDL_SetWindowPosition(w, usable.x + (usable.w - size.width) / 2,
                          usable.y + (usable.h - size.height) / 2);
}

}  // namespace

namespace internal {

std::string OnTheDisplay(const std::string& what)
{
    const std::string name = os::DisplayName();
    return "the display" + (name.empty() ? "" : " " + name) + ": " + what;
}

SDL_Window* OpenGameWindow(int canvasWidth, int canvasHeight, DisplayFacts* facts)
{
    const char* only = os::OnlyVideoDriver();
    if (only) SDL_SetHint(SDL_HINT_VIDEODRIVER, only);
    const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (only) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!opened || !ShowsSomething(SDL_GetCurrentVideoDriver())) {
        SDL_SetError("%s", os::NoDisplay().c_str());
        return nullptr;
    }
    state.canvasWidth = canvasWidth;
    state.canvasHeight = canvasHeight;
    // Made hidden at the desktop's size and place, and shown once in its mode.
    SDL_DisplayMode desktop{};
    int w = canvasWidth, h = canvasHeight;
    if (!os::PageShowsWindow() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        w = desktop.w;
        h = desktop.h;
    }
    state.window = SDL_CreateWindow(state.title.c_str(), 0, 0, w, h,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!state.window) {
        SDL_SetError("%s", OnTheDisplay(SDL_GetError()).c_str());
        return nullptr;
    }
    state.facts = os::AskDisplay(state.window);
    *facts = state.facts;
    return state.window;
}

void ShowGameWindow()
{
    ApplyMode();
    SDL_ShowWindow(state.window);
    SDL_StopTextInput();
    if (state.pointerHidden) SDL_ShowCursor(SDL_DISABLE);
}

void CloseGameWindow()
{
    if (state.window) SDL_DestroyWindow(state.window);
    state.window = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SwitchDisplayMode()
{
    state.fullScreen = !state.fullScreen;
    if (state.window) ApplyMode();
    // Whether or not the window's size changes, what it shows must be painted again.
    RepaintWholeWindow();
}

void CloseRequested()
{
    if (state.fullScreen || !state.window) return;
    EndProgram(0);
}

void SleepAnswerClose(int ms)
{
    // The system's own sleep (os.h), not SDL's: in a page, only the game's code may sleep there.
    const double end = os::MonotonicMs() + ms;
    for (double now; (now = os::MonotonicMs()) < end;) {
        if (state.fullScreen || !state.window) {
            os::SleepUntil(end);
            continue;
        }
        // Other events stay queued for the key queries; only a close request is taken out.
        SDL_PumpEvents();
        SDL_Event quit;
        if (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) CloseRequested();
        os::SleepUntil(std::min(end, now + 10));
    }
}

void ResetWindowState()
{
    CloseGameWindow();
    state = WindowState{};
}

}  // namespace internal

void SetAppTitle(const std::string& title)
{
    state.title = title;
    if (state.window) SDL_SetWindowTitle(state.window, title.c_str());
}

void HidePointer()
{
    state.pointerHidden = true;
    if (state.window) SDL_ShowCursor(SDL_DISABLE);
}

void SetFullScreen(bool on)
{
    if (on != state.fullScreen) internal::SwitchDisplayMode();
}

bool FullScreen()
{
    return state.fullScreen;
}

}  // namespace platform
