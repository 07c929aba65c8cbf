// Platform: the game's one window, full screen or not; used by the platform's own files only.
#pragma once

#include <string>

#include "os/os.h"

struct SDL_Window;

namespace platform::internal {

using os::DisplayFacts;

// Starts SDL's video and makes the window, hidden, for a canvas of canvasWidth x canvasHeight.
// Null when there is no display that shows anything, with SDL's error set to what "cannot
// open " the display would say: which display, and why.
SDL_Window* OpenGameWindow(int canvasWidth, int canvasHeight, DisplayFacts* facts);
// Shows it in the mode chosen with SetFullScreen, once what draws into it exists: a GL renderer
// makes the window anew, which would lose the place it was shown at.
void ShowGameWindow();
// What went wrong on the display the game opened on, as "cannot open " would say it.
std::string OnTheDisplay(const std::string& what);
void CloseGameWindow();

// F11 or Alt+Enter (input/input.cpp): full screen to window or back, at once.
void SwitchDisplayMode();
// The window's close button (input/input.cpp): ends the program with status 0 in window mode and is
// ignored in full screen.
void CloseRequested();
// Sleeps, still ending the program at once if the window's close button is pressed meanwhile.
void SleepAnswerClose(int ms);

// Back to a fresh process: no window, full screen asked for, no title.
void ResetWindowState();

}  // namespace platform::internal
