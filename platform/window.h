// Platform: the game's one window, full screen or not; used by the platform's own files only.
#pragma once

#include <string>

struct SDL_Window;

namespace platform::internal {

// What the display tells us before we choose how to show the canvas.
struct DisplayFacts
{
    bool gpu = true;            // rendering on it would not be a software rasteriser
    bool windowManager = true;  // something answers full-screen requests and draws borders
};

// The display the environment names, as the player knows it (":0", "wayland-0"), or empty.
std::string DisplayName();

// Starts SDL's video and makes the window, hidden, for a canvas of canvasWidth x canvasHeight.
// Null (with SDL's error set) when there is no display that shows anything.
SDL_Window* OpenGameWindow(int canvasWidth, int canvasHeight, DisplayFacts* facts);
// Shows it in the mode chosen with SetFullScreen, once what draws into it exists: a GL renderer
// makes the window anew, which would lose the place it was shown at.
void ShowGameWindow();
void CloseGameWindow();

// F11 or Alt+Enter (input.cpp): full screen to window or back, at once.
void SwitchDisplayMode();
// The window's close button (input.cpp): ends the program with status 0 in window mode and is
// ignored in full screen.
void CloseRequested();
// Sleeps, still ending the program at once if the window's close button is pressed meanwhile.
void SleepAnswerClose(int ms);

// Back to a fresh process: no window, full screen asked for, no title.
void ResetWindowState();

}  // namespace platform::internal
