// Platform: the display, the 640 x 480 canvas and 2D drawing with persistent drawing state.
#pragma once

#include <memory>
#include <string>

namespace platform {

class Image;

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;

enum BlendMode { kBlendAlpha = 3, kBlendAdd = 4 };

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

// Drawing state: persists until changed and applies to every later rectangle, image and text.
void SetColour(int red, int green, int blue);  // each clamped to 0..255
void SetAlpha(float alpha);                    // clamped to 0..1
void SetScale(float x, float y);
void SetBlend(int mode);  // kBlendAlpha or kBlendAdd

// Fills the rectangle from (x, y), its size scaled about that corner; a negative width or
// height extends left or up.
void FillRect(float x, float y, float width, float height);

// Draws a frame of an image with its handle on (x, y), scaled or mirrored about the handle,
// each pixel multiplied by the colour / 255 and its alpha by the current alpha. A missing
// image or frame draws nothing.
void DrawImage(const Image* image, float x, float y, int frame);

// Text in the built-in 8 x 16 font, top-left corner at (x, y); the scale enlarges glyphs and
// spacing from that corner. Codes outside 32..127 are skipped.
void DrawText(const std::string& text, float x, float y);
// Width in pixels at scale 1: 8 for each drawable character, whatever the current scale.
int TextWidth(const std::string& text);

// The canvas as drawn so far, as an opaque image of one frame with its handle at its centre:
// a still of the screen that can be drawn again later. Null without a display.
std::unique_ptr<Image> CopyCanvas();

// Shows the frame at once (where the display waits for its vertical blank, at the next one),
// then waits until shortly before the next frame is due, so that the keys the game reads next
// are as fresh as they can be. No more than 60 frames a second over time (a frame after a late
// one may come sooner, to keep the schedule); with the manual clock of the tests it never waits.
void Present();
void ClearScreen();

}  // namespace platform
