// Platform: the display: the window, full screen or not, that shows the canvas
// (canvas/canvas.h), and the frame cycle that shows each frame and paces the next.
#pragma once

#include <string>

namespace platform {

// Sets the window title; may come before or after OpenDisplay.
void SetAppTitle(const std::string& title);

// Full screen (the default) or a window. Chosen before OpenDisplay, it is how the display
// opens; afterwards it switches at once, as F11 and Alt+Enter do at any moment. In window mode
// the window's close button ends the program with status 0; in full screen it is ignored.
void SetFullScreen(bool on);
bool FullScreen();

// Opens the display full screen at the desktop's own resolution (or as a window, see above),
// with a width x height canvas drawn 1:1 and scaled to fit. Forgets pending key hits. On failure
// prints one line on standard error and returns false.
bool OpenDisplay(int width, int height);
void CloseDisplay();

// Hides the mouse pointer over the window.
void HidePointer();

// Shows the frame at once (where the display waits for its vertical blank, at the next one),
// then waits until shortly before the next frame is due, so that the keys the game reads next
// are as fresh as they can be. No more than 60 frames a second over time (a frame after a late
// one may come sooner, to keep the schedule); with the manual clock of the tests it never waits.
void Present();

}  // namespace platform
